#pragma once
// Where the library delivers and fetches files: the embedded mailbox (a
// folder per login ID standing in for the VAN operator) or a real
// operator's SFTP or FTPS server. Kept under the library's own key,
// "Software\<program key>\Tarsel32\Operator".
#include <QString>

namespace tarsel {

struct OperatorSettings {
  enum Backend { Mailbox, Sftp, Ftps };
  Backend backend = Mailbox;
  QString mailboxDir;     // root of the mailboxes; <root>/<LoginID>/...
  QString host;
  int port = 0;           // 0: the protocol's own (22, 21)
  QString remoteDir;      // the folder on the server that holds <LoginID>/...
  QString caFile;         // FTPS: certificates to trust besides the system's
  QString knownHosts;     // SFTP: known_hosts file; empty: "known_hosts" in the application folder
  QString keyFile;        // SFTP: private key to log in with instead of the password
                          // (relative paths, here and above, name files in the application folder)
  int timeoutSeconds = 60;
  // Mailbox: how long a send-and-receive waits for the answer of the local
  // operator before it receives, so that one exchange shows the results.
  int answerWaitSeconds = 8;
};

QString OperatorKey(const QString& programKey);
OperatorSettings DefaultOperatorSettings(const QString& applicationDir);
OperatorSettings ReadOperatorSettings(const QString& programKey, const QString& applicationDir);
bool WriteOperatorSettings(const QString& programKey, const OperatorSettings& settings);
QString BackendName(OperatorSettings::Backend backend);  // "MAILBOX", "SFTP", "FTPS"

}  // namespace tarsel

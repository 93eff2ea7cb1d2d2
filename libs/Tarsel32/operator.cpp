/*
 * Reads and writes the operator settings under the program's library key plus "\Operator". Reading
 * starts from DefaultOperatorSettings and replaces a field only where the registry holds a usable
 * value. Writing stores the fields back one by one. BackendName supplies both the registry value
 * and the backend name in the log.
 */
#include "operator.h"

#include <algorithm>

#include "comm/ediconfig.h"
#include "platform/registry.h"

namespace tarsel {

using orvan::Registry;

QString OperatorKey(const QString& programKey) { return orvan::EdiLibraryKey(programKey) + QStringLiteral("\\Operator"); }

// Any backend other than SFTP and FTPS is named MAILBOX.
QString BackendName(OperatorSettings::Backend backend) {
  switch (backend) {
    case OperatorSettings::Sftp: return QStringLiteral("SFTP");
    case OperatorSettings::Ftps: return QStringLiteral("FTPS");
    default: return QStringLiteral("MAILBOX");
  }
}

OperatorSettings DefaultOperatorSettings(const QString& applicationDir) {
  OperatorSettings s;
  // Relative to the application folder, which a copy takes along.
  Q_UNUSED(applicationDir);
  s.mailboxDir = QStringLiteral("Mailbox");
  return s;
}

OperatorSettings ReadOperatorSettings(const QString& programKey, const QString& applicationDir) {
  const Registry reg = Registry::user();
  const QString key = OperatorKey(programKey);
  OperatorSettings s = DefaultOperatorSettings(applicationDir);
  // Matching ignores case and surrounding spaces; an empty or unknown value keeps the default
  // backend.
  const QString backend = reg.readString(key, QStringLiteral("Backend")).value_or(QString()).trimmed().toUpper();
  if (backend == QLatin1String("SFTP")) s.backend = OperatorSettings::Sftp;
  if (backend == QLatin1String("FTPS")) s.backend = OperatorSettings::Ftps;
  // An empty MailboxDir keeps "Mailbox"; the other strings become empty when missing.
  if (auto v = reg.readString(key, QStringLiteral("MailboxDir")); v && !v->trimmed().isEmpty()) s.mailboxDir = v->trimmed();
  s.host = reg.readString(key, QStringLiteral("Host")).value_or(QString()).trimmed();
  s.port = reg.readInteger(key, QStringLiteral("Port")).value_or(0);
  s.remoteDir = reg.readString(key, QStringLiteral("RemoteDir")).value_or(QString()).trimmed();
  s.caFile = reg.readString(key, QStringLiteral("CaFile")).value_or(QString()).trimmed();
  s.knownHosts = reg.readString(key, QStringLiteral("KnownHosts")).value_or(QString()).trimmed();
  s.keyFile = reg.readString(key, QStringLiteral("KeyFile")).value_or(QString()).trimmed();
  // A missing or non-positive Timeout keeps the default. AnswerWait accepts 0 and above and is
  // capped at 120 seconds, so 300 becomes 120.
  if (auto t = reg.readInteger(key, QStringLiteral("Timeout")); t && *t > 0) s.timeoutSeconds = *t;
  if (auto w = reg.readInteger(key, QStringLiteral("AnswerWait")); w && *w >= 0) s.answerWaitSeconds = std::min(*w, 120);
  return s;
}

bool WriteOperatorSettings(const QString& programKey, const OperatorSettings& s) {
  Registry reg = Registry::user();
  const QString key = OperatorKey(programKey);
  // The && chain stops at the first failed write and returns false; values written before it stay
  // written.
  return reg.writeString(key, QStringLiteral("Backend"), BackendName(s.backend)) &&
         reg.writeString(key, QStringLiteral("MailboxDir"), s.mailboxDir) &&
         reg.writeString(key, QStringLiteral("Host"), s.host) && reg.writeInteger(key, QStringLiteral("Port"), s.port) &&
         reg.writeString(key, QStringLiteral("RemoteDir"), s.remoteDir) &&
         reg.writeString(key, QStringLiteral("CaFile"), s.caFile) &&
         reg.writeString(key, QStringLiteral("KnownHosts"), s.knownHosts) &&
         reg.writeString(key, QStringLiteral("KeyFile"), s.keyFile) &&
         reg.writeInteger(key, QStringLiteral("Timeout"), s.timeoutSeconds);
}

}  // namespace tarsel

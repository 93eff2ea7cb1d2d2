#pragma once
// The loopback SSH server of the transport tests.
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

#include <pwd.h>
#include <unistd.h>

namespace orvan::test {

// A loopback SSH server offering SFTP to the user running the test, who
// logs in with a key made for the test. It ends itself after two minutes
// should the test not get to stop it.
class SftpServer {
 public:
  // `subsystem`: the command that serves SFTP instead of sshd's own.
  bool start(const QString& dir, QString* why, const QString& subsystem = QStringLiteral("internal-sftp")) {
    const QString sshd = QStandardPaths::findExecutable("sshd", {"/usr/sbin", "/usr/local/sbin"});
    const QString keygen = QStandardPaths::findExecutable("ssh-keygen");
    const QString timeout = QStandardPaths::findExecutable("timeout");
    if (sshd.isEmpty() || keygen.isEmpty() || timeout.isEmpty()) return fail(why, "sshd, ssh-keygen or timeout missing");
    // sshd insists on its privilege-separation folder when started as root.
    if (geteuid() == 0 && !QDir().mkpath("/run/sshd")) return fail(why, "cannot create /run/sshd");
    for (const QString& key : {dir + "/host_key", dir + "/user_key"}) {
      // PEM ECDSA keys: read by every libssh2 that libcurl may be built with.
      if (QProcess::execute(keygen, {"-q", "-t", "ecdsa", "-b", "256", "-m", "PEM", "-N", "", "-f", key}) != 0)
        return fail(why, "ssh-keygen failed");
    }
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return fail(why, "no free port");
    port_ = probe.serverPort();
    probe.close();
    QFile::copy(dir + "/user_key.pub", dir + "/authorized_keys");
    QFile hostPub(dir + "/host_key.pub");
    hostPub.open(QIODevice::ReadOnly);
    const QList<QByteArray> hostKey = hostPub.readAll().split(' ');
    knownHosts_ = dir + "/known_hosts";
    writeText(knownHosts_, "[127.0.0.1]:" + QByteArray::number(port_) + ' ' + hostKey.value(0) + ' ' + hostKey.value(1) + '\n');
    writeText(dir + "/sshd_config", QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2/host_key\n"
                                                   "AuthorizedKeysFile %2/authorized_keys\nPidFile %2/sshd.pid\n"
                                                   "StrictModes no\nPasswordAuthentication no\n"
                                                   "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                                                   "PermitRootLogin prohibit-password\nUsePAM no\n"
                                                   "Subsystem sftp %3\n")
                                        .arg(port_)
                                        .arg(dir, subsystem)
                                        .toUtf8());
    keyFile_ = dir + "/user_key";
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(timeout, {"120", sshd, "-D", "-e", "-f", dir + "/sshd_config"});
    QByteArray said;
    for (int i = 0; i < 100 && !said.contains("Server listening"); ++i) {
      if (process_.state() == QProcess::NotRunning) break;
      process_.waitForReadyRead(100);
      said += process_.readAll();
    }
    if (!said.contains("Server listening")) return fail(why, "sshd did not start: " + QString::fromLocal8Bit(said));
    return true;
  }
  ~SftpServer() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();  // timeout passes it on to sshd
      if (!process_.waitForFinished(5000)) process_.kill();
    }
  }
  int port() const { return port_; }
  const QString& knownHosts() const { return knownHosts_; }
  const QString& keyFile() const { return keyFile_; }
  static QString userName() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
  }

 private:
  static bool fail(QString* why, const QString& text) {
    *why = text;
    return false;
  }
  static void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
  }
  QProcess process_;
  int port_ = 0;
  QString knownHosts_, keyFile_;
};

}  // namespace orvan::test

#pragma once
// The evidence server: HTTPS on the loopback interface, one request per
// connection, answered by the store of the shared evidence core once the
// request proves that its sender holds the registered key.
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTimer>

#include "core.h"

namespace evidenceserver {

class Server : public QObject {
  Q_OBJECT

 public:
  // keysFile: "SENDERID=KEY" lines (an org.conf serves), read per request so
  // a key registered while the server runs counts at once. A connection that
  // sends nothing for idleSeconds is closed.
  Server(QString folder, QString keysFile, int idleSeconds, QObject* parent = nullptr);
  bool listen(const QSslConfiguration& tls, quint16 port, QString* error);
  quint16 port() const { return server_.serverPort(); }

 private:
  struct Connection {
    QByteArray buffer;
    bool proven = false;  // the head carried a good proof
    qsizetype whole = 0;  // once proven: the size of head and body
    bool answered = false;
    QTimer* idle = nullptr;
  };
  void onConnection();
  void onReadable(QSslSocket* socket);
  void reply(QSslSocket* socket, int status, const kelvox::Answer& answer);
  void answerPostAudit(const kelvox::Request& request);

  QSslServer server_;
  kelvox::Store store_;
  QString keysFile_;
  int idleMs_;
  kelvox::ReplayGuard replays_;
  QHash<QSslSocket*, Connection> connections_;
};

}  // namespace evidenceserver

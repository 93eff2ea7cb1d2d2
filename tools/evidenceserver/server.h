#pragma once
// The evidence server: HTTPS on the loopback interface, one request per
// connection, answered by the store of the shared evidence core.
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>

#include "core.h"

namespace evidenceserver {

class Server : public QObject {
  Q_OBJECT

 public:
  // keysFile: "SENDERID=KEY" lines (an org.conf serves), read per request so
  // a key registered while the server runs counts at once.
  Server(QString folder, QString keysFile, QObject* parent = nullptr);
  bool listen(const QSslConfiguration& tls, quint16 port, QString* error);
  quint16 port() const { return server_.serverPort(); }

 private:
  void onConnection();
  void onReadable(QSslSocket* socket);
  void reply(QSslSocket* socket, int status, const kelvox::Answer& answer);

  QSslServer server_;
  kelvox::Store store_;
  QHash<QSslSocket*, QByteArray> pending_;
};

}  // namespace evidenceserver

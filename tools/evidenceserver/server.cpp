#include "server.h"

#include <QSslSocket>

namespace evidenceserver {
Server::Server(QString folder, QString keysFile, QObject* parent)
    : QObject(parent), store_(std::move(folder), [keysFile](const QString& sender) {
        return kelvox::SenderKey(kelvox::ReadConfLines(keysFile), sender);
      }) {
  connect(&server_, &QTcpServer::pendingConnectionAvailable, this, &Server::onConnection);
}

bool Server::listen(const QSslConfiguration& tls, quint16 port, QString* error) {
  server_.setSslConfiguration(tls);
  // Loopback only: the server is for tests and demonstrations on this machine.
  if (server_.listen(QHostAddress::LocalHost, port)) return true;
  if (error) *error = server_.errorString();
  return false;
}

void Server::onConnection() {
  while (server_.hasPendingConnections()) {
    auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection());
    if (!socket) continue;
    pending_.insert(socket, {});
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadable(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
      pending_.remove(socket);
      socket->deleteLater();
    });
  }
}

void Server::onReadable(QSslSocket* socket) {
  QByteArray& buffer = pending_[socket];
  buffer += socket->readAll();
  const kelvox::HttpRequest parsed = kelvox::ParseHttpRequest(buffer);
  switch (parsed.state) {
    case kelvox::HttpRequest::Incomplete: return;
    case kelvox::HttpRequest::Refused: return reply(socket, 400, {});
    case kelvox::HttpRequest::NotFound: return reply(socket, 404, {});
    case kelvox::HttpRequest::Ready: return reply(socket, 200, store_.handle(parsed.request));
  }
}

void Server::reply(QSslSocket* socket, int status, const kelvox::Answer& answer) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
  if (status == 200) {
    head += QByteArray(kelvox::kCodeHeader) + ": " + answer.code.toLatin1() + "\r\n";
    head += QByteArray(kelvox::kParamsHeader) + ": " + kelvox::EncodeParams(answer.params) + "\r\n";
  }
  head += "Content-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(answer.data.size()) +
          "\r\nConnection: close\r\n\r\n";
  pending_[socket].clear();
  socket->write(head + answer.data);
  socket->disconnectFromHost();
}

}  // namespace evidenceserver

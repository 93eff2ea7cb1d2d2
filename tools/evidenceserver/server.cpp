#include "server.h"

#include <QSslSocket>

namespace evidenceserver {
namespace {

// Larger than any evidence upload (many files of 300 KB each).
constexpr qsizetype kLargestRequest = 256 * 1024 * 1024;

}  // namespace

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
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) {
    if (buffer.size() > 64 * 1024) reply(socket, 400, {});
    return;
  }
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
  QHash<QByteArray, QByteArray> headers;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const int colon = lines[i].indexOf(':');
    if (colon > 0) headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  bool ok = true;
  const qsizetype length = headers.value("content-length", "0").toLongLong(&ok);
  if (!ok || length < 0 || length > kLargestRequest) return reply(socket, 400, {});
  if (buffer.size() - (headEnd + 4) < length) return;  // the rest is on its way
  if (start.size() < 2 || start[0] != "POST" || start[1] != "/webapi") return reply(socket, 404, {});
  kelvox::Request request;
  request.sender = QString::fromLatin1(headers.value(QByteArray(kelvox::kSenderHeader).toLower()));
  request.params = kelvox::DecodeParams(headers.value(QByteArray(kelvox::kParamsHeader).toLower()));
  request.data = buffer.mid(headEnd + 4, length);
  reply(socket, 200, store_.handle(request));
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

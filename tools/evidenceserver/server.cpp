/*
 * Serves HTTPS requests on the loopback interface, one per connection, and keeps each connection's
 * bytes in a Connection record keyed by its socket. onConnection gives each socket an idle timer.
 * onReadable grows the buffer, reparses it and checks the sender's proof once the head is in, then
 * hands a complete request to the store. reply writes the only response and marks the connection
 * answered, so later bytes are discarded. Sender keys are reread from the keys file at each check,
 * and an UPLOAD of type KQ420 that ends in kDone also triggers the clearing response after the
 * reply.
 */
#include "server.h"

#include <QDateTime>
#include <QSslSocket>
#include <cstdio>

#include "clearing.h"

namespace evidenceserver {
namespace {

// The text starts with a space so it joins the status number directly; any status not listed reads
// as Bad Request.
const char* reason(int status) {
  switch (status) {
    case 200: return " OK";
    case 401: return " Unauthorized";
    case 404: return " Not Found";
    case 408: return " Request Timeout";
    case 413: return " Payload Too Large";
    default: return " Bad Request";
  }
}

}  // namespace

// store_ is declared before keysFile_, so its lambda copies keysFile before the member initializer
// moves it away. idleMs_ is in milliseconds: 30 seconds gives 30000.
Server::Server(QString folder, QString keysFile, int idleSeconds, QObject* parent)
    : QObject(parent),
      store_(std::move(folder),
             [keysFile](const QString& sender) { return kelvox::SenderKey(kelvox::ReadConfLines(keysFile), sender); }),
      keysFile_(std::move(keysFile)),
      idleMs_(idleSeconds * 1000) {
  connect(&server_, &QTcpServer::pendingConnectionAvailable, this, &Server::onConnection);
  // The TLS handshake counts against the same idle time as the request.
  server_.setHandshakeTimeout(idleMs_);
}

// The TLS configuration is set before listening so that accepted sockets use it; on failure error,
// if given, receives the server's message.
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
    Connection& c = connections_[socket];
    // The timer is a child of the socket, so it is deleted with it; its expiry aborts the
    // connection at once, without flushing.
    c.idle = new QTimer(socket);
    c.idle->setSingleShot(true);
    c.idle->setInterval(idleMs_);
    connect(c.idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    c.idle->start();
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadable(socket); });
    // Removing the entry here together with the socket is what keeps connections_ from growing.
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
      connections_.remove(socket);
      socket->deleteLater();
    });
  }
}

void Server::onReadable(QSslSocket* socket) {
  Connection& c = connections_[socket];
  if (c.answered) {
    // Whatever follows an answer is dropped unread into memory.
    socket->readAll();
    return;
  }
  // Every read restarts the idle timer, so the limit measures silence rather than the whole
  // transfer.
  c.idle->start();
  c.buffer += socket->readAll();
  // After the proof, parsing is skipped until the whole request is buffered: with bodyStart 200
  // and length 5000, whole is 5200, and reads return early until 5200 bytes are held.
  if (c.proven && c.buffer.size() < c.whole) return;
  const kelvox::HttpRequest parsed = kelvox::ParseHttpRequest(c.buffer);
  switch (parsed.state) {
    case kelvox::HttpRequest::Refused: return reply(socket, 400, {});
    case kelvox::HttpRequest::TooLarge: return reply(socket, 413, {});
    case kelvox::HttpRequest::NotFound: return reply(socket, 404, {});
    case kelvox::HttpRequest::Incomplete:
    case kelvox::HttpRequest::Ready: break;
  }
  // Until the head is complete there is nothing to judge.
  if (!parsed.headRead) return;
  if (!c.proven) {
    // Judged on the head alone, before any of the body is held: a sender
    // without its key gets nothing and changes nothing.
    const QString sender = kelvox::NormalisedId(parsed.request.sender);
    const std::optional<QString> key = kelvox::SenderKey(kelvox::ReadConfLines(keysFile_), sender);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray nonce = key ? kelvox::CheckProof(parsed.request, *key, now) : QByteArray();
    // A missing key, a failed proof or a nonce that replays_ has already seen all end in 401.
    if (nonce.isEmpty() || !replays_.firstUse(nonce, now)) return reply(socket, 401, {});
    c.proven = true;
    c.whole = parsed.bodyStart + parsed.request.length;
    // reserve lets the buffer take the full request without regrowing on each read.
    c.buffer.reserve(c.whole);
  }
  if (parsed.state != kelvox::HttpRequest::Ready) return;
  const kelvox::Answer answer = store_.handle(parsed.request);
  reply(socket, 200, answer);
  // The reply is already written, so the post-audit step never changes what the client receives.
  if (answer.code == QLatin1String(kelvox::kDone)) answerPostAudit(parsed.request);
}

// The key is looked up afresh because the keys file may change between calls; failures are
// reported on stderr only.
void Server::answerPostAudit(const kelvox::Request& request) {
  if (request.params.value(QStringLiteral("WYZ_METHOD")) != QLatin1String("UPLOAD") ||
      request.params.value(QStringLiteral("WYZ_FILE_TYPE")) != QLatin1String("KQ420"))
    return;
  // The clearing institution answers every post-audit answer it receives.
  const QString sender = kelvox::NormalisedId(request.sender);
  const std::optional<QString> key = kelvox::SenderKey(kelvox::ReadConfLines(keysFile_), sender);
  QString why;
  if (!key || !RespondToAuditAnswer(store_.root(), sender, *key, request.params.value(QStringLiteral("WYZ_FILE")), &why))
    std::fprintf(stderr, "evidenceserver: no response to %s: %s\n",
                 qPrintable(request.params.value(QStringLiteral("WYZ_FILE"))), qPrintable(why));
}

// Non-200 replies are called with an empty answer, so they carry no code or params headers and a
// Content-Length of 0.
void Server::reply(QSslSocket* socket, int status, const kelvox::Answer& answer) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + reason(status) + "\r\n";
  if (status == 200) {
    head += QByteArray(kelvox::kCodeHeader) + ": " + answer.code.toLatin1() + "\r\n";
    head += QByteArray(kelvox::kParamsHeader) + ": " + kelvox::EncodeParams(answer.params) + "\r\n";
  }
  head += "Content-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(answer.data.size()) +
          "\r\nConnection: close\r\n\r\n";
  Connection& c = connections_[socket];
  // Clearing the buffer and setting answered makes onReadable discard anything that arrives later.
  c.buffer = QByteArray();
  c.answered = true;
  socket->write(head + answer.data);
  // disconnectFromHost closes only after the written bytes have been sent.
  socket->disconnectFromHost();
}

}  // namespace evidenceserver

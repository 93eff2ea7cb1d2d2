/*
 * Builds the HTML page listing the NACF transfer batches a login has sent, and serves it over
 * plain HTTP on loopback. StatusServer buffers each connection's bytes in pending_ until the head
 * and declared body are in, then checks the path and method. NacfStatusPage then checks the
 * security key and login folder and calls NacfSentBatches. That scan reads every file under the
 * login's sent folder, splits it into NEHEAD blocks and reruns the bank answer with the given
 * refusals to get line and amount counts. WaitServing keeps the event loop running, so the server
 * answers while the caller waits.
 */
#include "statuspage.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "comm/nacfstatus.h"
#include "common/paths.h"
#include "forms/forms.h"
#include "recv/resultfile.h"
#include "send/nehead.h"
#include "transfer/bankanswer.h"
#include "transfer/transferforms.h"

namespace orvan::vanop {

namespace {

// Only the first 14 characters are parsed; a stamp that does not parse is shown unchanged.
QString stampText(const QString& stamp) {
  const QDateTime t = QDateTime::fromString(stamp.left(14), QStringLiteral("yyyyMMddHHmmss"));
  return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : stamp;
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// Groups digits with commas: 1234567 gives 1,234,567.
QString won(qint64 v) { return QLocale(QLocale::English).toString(v); }

// A login ID names a folder of the mailbox: nothing that could leave it.
bool plausibleLogin(const QString& id) {
  // One to thirty characters, with no slash and no leading dot, so neither .. nor a nested path
  // can be formed.
  static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,29}$"));
  return ok.match(id).hasMatch();
}

// Only the title is escaped here; callers must escape whatever they put into the body.
QByteArray page(const QString& title, const QString& body) {
  // The title is ours; the body is put in after, so nothing in it is substituted.
  const QString html = QStringLiteral(
                           "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\"><title>%1</title>"
                           "<style>body{font-family:'NanumGothic','NanumBarunGothic',sans-serif;margin:16px;"
                           "background:#f4f7f2;color:#1d2a1d}h1{font-size:20px;color:#fff;background:#2f7d32;"
                           "padding:10px 14px;margin:0 0 12px}p{margin:6px 0}table{border-collapse:collapse;"
                           "width:100%;background:#fff;font-size:11px}th{background:#dbe9d6;font-weight:normal}th,td{border:1px "
                           "solid #9bb59a;padding:3px 4px}td{white-space:nowrap}td.n{text-align:right}"
                           "td.w{white-space:normal}th,td.w{word-break:keep-all}"
                           "tr.sum td{font-weight:bold;background:#eef4ec}.err{color:#b00020;font-weight:bold}"
                           "</style></head><body><h1>%1</h1>")
                           .arg(escaped(title)) +
                       body + QStringLiteral("</body></html>\n");
  // Encoded as UTF-8 to match the declared charset.
  return html.toUtf8();
}

const QString kTitle = QStringLiteral("농협 이체 상황 조회");

}  // namespace

QList<NacfSentBatch> NacfSentBatches(const QString& loginDir, const AnswerOptions& options) {
  QList<NacfSentBatch> out;
  const SendForm* nacf = SendFormByName(kFormNacf);
  // Without the NACF form or its start record layout no block can be read, so the list is empty.
  if (!nacf || nacf->records.start.empty()) return out;
  const RecordLayout& start = *nacf->records.start.front();
  QDir sent(WithSeparator(loginDir) + QStringLiteral("sent"));
  // Each subfolder of sent is one sending, visited in name order; a .answered file in it marks it
  // as answered by the bank.
  for (const QString& stamp : sent.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString folder = sent.filePath(stamp) + QLatin1Char('/');
    const bool answered = QFileInfo::exists(folder + QStringLiteral(".answered"));
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
      QByteArray data;
      // Unreadable files are skipped rather than failing the whole list.
      if (!ReadSentFile(fi.absoluteFilePath(), data, nullptr)) continue;
      // Blocks open with a NEHEAD line; what follows it up to the next one
      // is the block's records.
      QList<QByteArray> recs = TextRecords(data);
      for (qsizetype i = 0; i < recs.size(); ++i) {
        if (!recs[i].startsWith("<<NEHEAD>>")) continue;
        qsizetype j = i + 1;
        while (j < recs.size() && !recs[j].startsWith("<<")) ++j;
        const QList<QByteArray> block = recs.mid(i + 1, j - i - 1);
        const QString sendName = ParsedRecord(NeHeadLayout(), recs[i]).trimmed("SendName");
        // Setting i to j-1 makes the loop's ++i land on the next << record: with records NEHEAD,
        // A, B, NEHEAD, C, the first block is A and B and the scan resumes at index 3.
        i = j - 1;
        if (block.isEmpty()) continue;
        const SentBlockForm form = SendFormOfBlock(block.first());
        // Blocks of other forms can share the files and are passed over.
        if (!form.recognised || form.form->name != kFormNacf) continue;
        TransferBankAnswer a;
        // The counts come from recomputing the bank's answer with options.refusals, not from a
        // stored answer; a block that cannot be answered is left out.
        if (!AnswerTransferBankBlock(kFormNacf, block, options.refusals, a, nullptr)) continue;
        const ParsedRecord head(start, block.first());
        NacfSentBatch b;
        b.sentAt = stampText(stamp);
        b.sendName = sendName;
        b.corCode = head.trimmed("CorCode");
        b.bankId = form.bankId;
        b.batchId = a.batchId;
        const QDate d = head.date("TrsDate");
        // An invalid date is shown as its raw text.
        b.trsDate = d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : head.trimmed("TrsDate");
        b.lines = a.lines;
        b.refused = a.refused;
        b.total = a.total;
        b.refusedWon = a.refusedWon;
        b.answered = answered;
        out << b;
      }
    }
  }
  return out;
}

StatusReply NacfStatusPage(const QString& applicationDir, const QByteArray& formBody, const AnswerOptions& options) {
  const NacfStatusForm form = ParseNacfStatusForm(formBody);
  const QString id = form.userId.trimmed();
  // The key is checked before the login, so a wrong key reveals nothing about which IDs exist.
  if (form.securityKey != kNacfSecurityKey)
    return {403, page(kTitle, QStringLiteral("<p class=\"err\">보안키가 맞지 않습니다. 조회할 수 없습니다.</p>"))};
  // An implausible ID becomes an empty folder path, which the next check refuses the same way as
  // an unknown ID.
  const QString loginDir = plausibleLogin(id) ? MailboxLoginDir(applicationDir, id) : QString();
  if (loginDir.isEmpty() || !QFileInfo(loginDir).isDir())
    return {403, page(kTitle, QStringLiteral("<p class=\"err\">등록되지 않은 사용자 ID입니다: %1</p>")
                                  .arg(escaped(id.isEmpty() ? QStringLiteral("(없음)") : id)))};

  const QList<NacfSentBatch> batches = NacfSentBatches(loginDir, options);
  QString body = QStringLiteral("<p>사용자 ID: <b>%1</b> &nbsp; 조회 시각: %2</p>")
                     .arg(escaped(id), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  if (batches.isEmpty()) {
    body += QStringLiteral("<p>접수된 농협 이체 자료가 없습니다.</p>");
    return {200, page(kTitle, body)};
  }
  body += QStringLiteral(
      "<table><tr><th>전송 일시</th><th>파일명</th><th>업체 코드</th><th>은행</th><th>의뢰 번호</th>"
      "<th>이체 일자</th><th>이체 건수</th><th>이체 금액</th><th>정상 건수</th><th>정상 금액</th>"
      "<th>불능 건수</th><th>불능 금액</th><th>처리 상태</th></tr>");
  // Line and amount totals cover every batch; processed and refused totals cover only answered
  // batches, as their cells do.
  int lines = 0, okLines = 0, refused = 0;
  qint64 total = 0, okWon = 0, refusedWon = 0;
  for (const NacfSentBatch& b : batches) {
    const QString state = !b.answered ? QStringLiteral("접수")
                          : b.refused ? QStringLiteral("처리완료 (불능 있음)")
                                      : QStringLiteral("처리완료");
    // Cells are put together, not substituted: a file name may hold "%1".
    // Until the bank has answered nothing is known of processed or refused lines.
    const QString dash = QStringLiteral("-");
    const QStringList cells{escaped(b.sentAt), escaped(b.sendName), escaped(b.corCode), escaped(b.bankId),
                            QString::number(b.batchId), escaped(b.trsDate), QString::number(b.lines), won(b.total),
                            b.answered ? QString::number(b.lines - b.refused) : dash,
                            b.answered ? won(b.total - b.refusedWon) : dash,
                            b.answered ? QString::number(b.refused) : dash, b.answered ? won(b.refusedWon) : dash,
                            state};
    body += QStringLiteral("<tr>");
    // Column 4 (batch number) and columns 6 to 11 (counts and amounts) are right-aligned; columns
    // 0 (time) and 12 (state) may wrap.
    for (qsizetype c = 0; c < cells.size(); ++c)
      body += (c == 4 || (c >= 6 && c <= 11) ? QStringLiteral("<td class=\"n\">")
               : c == 0 || c == 12           ? QStringLiteral("<td class=\"w\">")
                                             : QStringLiteral("<td>")) +
              cells[c] + QStringLiteral("</td>");
    body += QStringLiteral("</tr>");
    lines += b.lines;
    total += b.total;
    if (b.answered) {
      okLines += b.lines - b.refused;
      okWon += b.total - b.refusedWon;
      refused += b.refused;
      refusedWon += b.refusedWon;
    }
  }
  // The first six columns merge for the label, then come six numbers and an empty state cell,
  // thirteen in all, like the rows.
  body += QStringLiteral(
              "<tr class=\"sum\"><td colspan=\"6\">합계 %1건</td><td class=\"n\">%2</td><td class=\"n\">%3</td>"
              "<td class=\"n\">%4</td><td class=\"n\">%5</td><td class=\"n\">%6</td><td class=\"n\">%7</td>"
              "<td></td></tr></table>")
              .arg(batches.size())
              .arg(lines)
              .arg(won(total))
              .arg(okLines)
              .arg(won(okWon))
              .arg(refused)
              .arg(won(refusedWon));
  return {200, page(kTitle, body)};
}

// ---------------------------------------------------------------------------

namespace {

// The head must end within 16 KiB, and the body may hold at most 64 KiB.
constexpr qsizetype kMaxHead = 16 * 1024;
constexpr qsizetype kMaxBody = 64 * 1024;

QByteArray response(int status, const QByteArray& html) {
  // Any status not listed reads as Bad Request.
  const QByteArray reason = status == 200   ? "OK"
                            : status == 403 ? "Forbidden"
                            : status == 404 ? "Not Found"
                            : status == 405 ? "Method Not Allowed"
                            : status == 413 ? "Payload Too Large"
                                            : "Bad Request";
  return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
         "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(html.size()) +
         "\r\nConnection: close\r\n\r\n" + html;
}

}  // namespace

StatusServer::StatusServer(QString applicationDir, AnswerOptions options, QObject* parent)
    : QObject(parent), applicationDir_(std::move(applicationDir)), options_(std::move(options)) {
  server_ = new QTcpServer(this);
  // Each socket gets its own buffer in pending_, removed when it disconnects. Its 10-second limit
  // runs from acceptance and is never reset by reads. The timer is bound to the socket, so it does
  // nothing once the socket is gone.
  connect(server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* s = server_->nextPendingConnection()) {
      pending_.insert(s, {});
      connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
      connect(s, &QTcpSocket::disconnected, this, [this, s] {
        pending_.remove(s);
        s->deleteLater();
      });
      // A client that never finishes its request is not waited for.
      QTimer::singleShot(10000, s, [s] { s->abort(); });
    }
  });
}

bool StatusServer::listen(quint16 port, QString* why) {
  if (server_->listen(QHostAddress::LocalHost, port)) return true;
  if (why) *why = server_->errorString();
  return false;
}

quint16 StatusServer::port() const { return server_->serverPort(); }

void StatusServer::serve(QTcpSocket* socket) {
  // operator[] creates an empty buffer if the socket has none yet.
  QByteArray& buffer = pending_[socket];
  buffer += socket->readAll();
  auto reply = [socket](int status, const QByteArray& html) {
    socket->write(response(status, html));
    socket->disconnectFromHost();
  };
  // Nothing is parsed until the blank line ending the head arrives; a longer head without it gets
  // 413.
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) {
    if (buffer.size() > kMaxHead) reply(413, page(kTitle, QStringLiteral("<p class=\"err\">요청이 너무 깁니다.</p>")));
    return;
  }
  const QList<QByteArray> head = buffer.left(headEnd).split('\n');
  const QList<QByteArray> requestLine = head.value(0).trimmed().split(' ');
  qsizetype length = 0;
  // A missing Content-Length means no body, and if several appear the last one counts; an
  // unreadable or negative value becomes -1 and gets 400.
  for (qsizetype i = 1; i < head.size(); ++i) {
    const QByteArray line = head[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
      bool ok = false;
      length = line.mid(colon + 1).trimmed().toLongLong(&ok);
      if (!ok || length < 0) length = -1;
    }
  }
  if (length < 0 || length > kMaxBody) {
    reply(length < 0 ? 400 : 413, page(kTitle, QStringLiteral("<p class=\"err\">요청을 읽을 수 없습니다.</p>")));
    return;
  }
  // With the head ending at 100 and a length of 20, the request is complete at 124 bytes.
  if (buffer.size() < headEnd + 4 + length) return;  // the rest of the body is on its way
  const QByteArray method = requestLine.value(0);
  const QByteArray path = requestLine.value(1);
  // The query string is ignored when matching the path.
  if (path.split('?').value(0) != kNacfStatusPath.toLatin1()) {
    reply(404, page(kTitle, QStringLiteral("<p class=\"err\">없는 페이지입니다.</p>")));
    return;
  }
  // Only a POST carries the form with the user ID and security key.
  if (method != "POST") {
    reply(405, page(kTitle, QStringLiteral("<p class=\"err\">조회는 프로그램의 농협이체상황조회 화면에서 합니다.</p>")));
    return;
  }
  const StatusReply r = NacfStatusPage(applicationDir_, buffer.mid(headEnd + 4, length), options_);
  reply(r.status, r.html);
}

void WaitServing(int seconds) {
  QEventLoop loop;
  // Negative seconds count as zero; the local event loop lets sockets and timers run while
  // waiting.
  QTimer::singleShot(std::max(0, seconds) * 1000, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace orvan::vanop

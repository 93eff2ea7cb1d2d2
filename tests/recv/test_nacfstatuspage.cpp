// The local VAN operator's NACF transfer-status page: a NACF batch typed
// and sent through the windows is listed for its login as received, then as
// answered with its refused line; a wrong key or a login that is not a
// mailbox gets no list.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "comm/TfmEdi.h"
#include "comm/exchangetest.h"
#include "comm/nacfstatus.h"
#include "mailboxtest.h"
#include "statuspage.h"
#include "transfer/TfmTrans.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// Status code and body of one HTTP exchange; status stays 0 when no status arrived, as after the
// timeout in request.
struct Reply {
  int status = 0;
  QString html;
};

// Sends one request to the status page on the loopback address and waits in a local event loop
// until the reply finishes or ten seconds pass; "POST" sends body, any other method value sends a
// GET and ignores body.
Reply request(quint16 port, const QByteArray& method, const QByteArray& body) {
  QNetworkAccessManager net;
  QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/NHB/nhb_iche.jsp").arg(port)));
  // The content type goes on GET requests too, so the 405 case differs from the POST cases only in
  // its method.
  req.setHeader(QNetworkRequest::ContentTypeHeader, kNacfStatusContentType);
  QNetworkReply* r = method == "POST" ? net.post(req, body) : net.get(req);
  QEventLoop loop;
  QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // Bounds a hung server: the loop quits after 10000 ms even if finished never fires, and the
  // caller then sees status 0 rather than blocking.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  Reply out{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), QString::fromUtf8(r->readAll())};
  delete r;
  return out;
}

class NacfStatusPageTest : public MailboxTest {};

TEST_F(NacfStatusPageTest, ListsTheSentNacfBatchReceivedThenAnswered) {
  // One transfer institution whose SendName FS0001, CorCode and BankID later appear as the first
  // cells of the listed batch row.
  sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, BankNo, LocalBank, CorCode, Pass, "
                     "SendName, RecvName, BCode) VALUES ('1', 1, '본사 급여', '11', '123-456789-012', '001', "
                     "'1234567890', '1234', 'FS0001', 'FR0001', 'B1')"));
  ASSERT_TRUE(dm_->ReopenAllTables());
  auto batches = std::make_unique<TfmTrans>(*dm_);
  batches->show();
  QApplication::processEvents();
  batches->BtnInsertClick();
  batches->passBox()->setText(QStringLiteral("1234"));
  batches->trsDateBox()->setDate(today());
  batches->trsEndDateBox()->setDate(today());
  ASSERT_TRUE(batches->Save(true)) << prompter_.lastText().toStdString();
  // Trans holds only this batch, so the single ID is the one the page must list.
  const int batchId = scalar(QStringLiteral("SELECT ID FROM Trans")).toInt();
  std::vector<TypedLine> typed;
  // Three lines: 10,000 + 2,500 + 700 = 13,200 won, the sum the page shows.
  for (const char* won : {"10,000", "2,500", "700"})
    typed.push_back({{QStringLiteral("BankId"), QStringLiteral("04")},
                     {QStringLiteral("BankNo"), QStringLiteral("123456789012")},
                     {QStringLiteral("TrsWon"), QString::fromLatin1(won)},
                     {QStringLiteral("CodeD"), QStringLiteral("01")}});
  typeLines(*batches, typed);
  {
    auto edi = openEdi(kModeSend);
    edi->sendButton()->click();
    // The send must succeed before the page has anything to list; every prompt text is printed on
    // failure.
    ASSERT_EQ(edi->statusLabel()->text(), QStringLiteral("송신 성공.")) << prompter_.texts().join('\n').toStdString();
    edi->exitButton()->click();
  }

  vanop::AnswerOptions options;
  // Key 2 refuses the second line, the 2,500 won one, with code 0012; the same options go to the
  // server and to AnswerMailbox.
  options.refusals.insert(2, QStringLiteral("0012"));
  vanop::StatusServer server(home(), options);
  QString why;
  // Port 0 lets the server choose a free port, read back through server.port().
  ASSERT_TRUE(server.listen(0, &why)) << why.toStdString();
  // One form body serves both POSTs, so the two pages differ only by whether the mailbox was
  // answered in between.
  const QByteArray form = BuildNacfStatusRequest(QStringLiteral("-"), QString::fromLatin1(kLogin)).body;
  // Builds the run of numeric cells that precedes the status cell, one td of class n for each
  // text.
  auto cells = [](const QStringList& texts) {
    QString row;
    for (const QString& t : texts) row += QStringLiteral("<td class=\"n\">") + t + QStringLiteral("</td>");
    return row;
  };

  // Sent, not answered yet.
  Reply page = request(server.port(), "POST", form);
  ASSERT_EQ(page.status, 200) << page.html.toStdString();
  EXPECT_TRUE(page.html.contains(QStringLiteral("<td>FS0001</td><td>1234567890</td><td>11</td><td class=\"n\">%1</td>"
                                                "<td>2026-12-14</td>")
                                     .arg(batchId)))
      << page.html.toStdString();
  // Before the answer only the sent count 3 and sum 13,200 are filled; the four answered cells
  // show "-".
  EXPECT_TRUE(page.html.contains(cells({"3", "13,200", "-", "-", "-", "-"}) + QStringLiteral("<td class=\"w\">접수</td>")))
      << page.html.toStdString();

  // Answered: the refused second line shows.
  const vanop::MailboxRun answered =
      vanop::AnswerMailbox(mailbox(), options, vanop::NamerFromDatabase(dm_->databasePath()));
  ASSERT_TRUE(answered.problems.isEmpty()) << answered.problems.join(QLatin1Char('\n')).toStdString();
  page = request(server.port(), "POST", form);
  // After the answer: 3 sent for 13,200, 2 processed for 10,000 + 700 = 10,700, 1 refused for
  // 2,500.
  EXPECT_TRUE(page.html.contains(cells({"3", "13,200", "2", "10,700", "1", "2,500"}) +
                                 QStringLiteral("<td class=\"w\">처리완료 (불능 있음)</td>")))
      << page.html.toStdString();
  // The answered batch still appears in exactly one row.
  EXPECT_EQ(page.html.count(QStringLiteral("<td>FS0001</td>")), 1);

  // One request the page must refuse: its method and body, the expected HTTP status, and text the
  // refusal page must contain.
  struct Refused {
    const char* name;
    QByteArray method, body;
    int status;
    QString says;
  };
  const Refused refusedCases[] = {
      {"wrongKey", "POST", "USER_ID=ORV01&SEC_KEY=0000000000", 403, QStringLiteral("보안키가 맞지 않습니다")},
      {"keyWithTrailingZero", "POST", QByteArray("USER_ID=ORV01&SEC_KEY=5831902746") + '\0', 403,
       QStringLiteral("보안키가 맞지 않습니다")},
      {"unknownLogin", "POST", BuildNacfStatusRequest(QStringLiteral("-"), QStringLiteral("NOBODY")).body, 403,
       QStringLiteral("등록되지 않은 사용자 ID입니다")},
      {"loginOutsideTheMailbox", "POST",
       BuildNacfStatusRequest(QStringLiteral("-"), QStringLiteral("../Mailbox/ORV01")).body, 403,
       QStringLiteral("등록되지 않은 사용자 ID입니다")},
      {"noLogin", "POST", "SEC_KEY=5831902746", 403, QStringLiteral("등록되지 않은 사용자 ID입니다")},
      {"get", "GET", {}, 405, QStringLiteral("농협이체상황조회")},
  };
  for (const Refused& c : refusedCases) {
    SCOPED_TRACE(c.name);
    const Reply r = request(server.port(), c.method, c.body);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.html.contains(c.says)) << r.html.toStdString();
    // No refused request may show the batch row.
    EXPECT_FALSE(r.html.contains(QStringLiteral("FS0001")));
  }
}

}  // namespace

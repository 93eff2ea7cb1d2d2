// Statements on their road: the local VAN operator delivers a day's
// collection statement and notes statement to the institutions registered
// for them, "수 신" fetches and stores them; and every statement form the
// operator can write reads back whole.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QPushButton>
#include <gtest/gtest.h>

#include "comm/TfmEdi.h"
#include "comm/exchangetest.h"
#include "business/business.h"
#include "platform/cp949.h"
#include "reports/printing.h"
#include "statements/statementwindows.h"
#include "mailboxtest.h"
#include "statements/statementforms.h"
#include "statements/statementgenerator.h"
#include "vanoperator.h"

using namespace orvan;
using namespace orvan::test;

namespace {

class StatementRoadTest : public MailboxTest {
 protected:
  // Row count of the named table, with the name placed directly into the SQL text.
  qint64 count(const char* table) { return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong(); }
};

// Whatever the form, the figures the trailer states are those of the lines
// the reader stored.
TEST_F(StatementRoadTest, EveryGeneratedStatementReadsBackWithTheFiguresOfItsLines) {
  int n = 0;
  // Each form gets its own file name (ST1, ST2, and so on) and institution n. The four statement
  // tables are cleared first, so the checks see only that form's rows.
  for (const StatementForm& form : StatementForms()) {
    SCOPED_TRACE(form.name);
    for (const char* t : {"Recv", "RecvSub", "Note", "NoteSub"}) sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    const QString name = QStringLiteral("ST%1").arg(++n);
    // A form whose name contains bank, and whose last two characters begin with a digit, takes
    // those two characters as its bank. For example, a name ending in bank81 gives 81, and any
    // other form uses 03.
    const QString bank = QString::fromLatin1(form.name).right(2).at(0).isDigit() &&
                                 QString::fromLatin1(form.name).contains(QLatin1String("bank"))
                             ? QString::fromLatin1(form.name).right(2)
                             : QStringLiteral("03");
    // Notes forms register under part 4 and the others under part 3.
    institution(n, bank.toLatin1().constData(), name.toLatin1().constData(), QStringLiteral("내역"), "COR01",
                form.notes ? "4" : "3");
    // The statement is generated for yesterday, the date the movement dates are compared with
    // below.
    put(name, GenerateStatement(form, {QStringLiteral("COR01"), bank, {}, today().addDays(-1), 9, quint32(n)}));
    const RecvRunSummary s = run();
    ASSERT_EQ(s.applied, 1) << report_.refused.join(QLatin1Char('\n')).toStdString();
    if (form.notes) {
      // For notes, both header counts must equal the number of lines, and the header amount must
      // equal the lines' sum.
      EXPECT_EQ(scalar("SELECT RecNo || ':' || RcvNo || ':' || RcvWon FROM Note").toString(),
                scalar("SELECT count(*) || ':' || count(*) || ':' || sum(NoteWon) FROM NoteSub").toString());
    } else {
      EXPECT_EQ(scalar("SELECT RecNo FROM Recv").toLongLong(), count("RecvSub"));
      // Deposits are movement kind 11 (1 at bank 81; bank 21 tells them by
      // transaction kind 01), the closing balance that of the last line.
      EXPECT_EQ(scalar("SELECT InNo || ':' || InWon FROM Recv").toString(),
                scalar("SELECT count(*) || ':' || sum(ExWon) FROM RecvSub WHERE CodeJ IN ('11', '1') OR "
                       "(CodeJ IS NULL AND CodeD = '01')").toString());
      if (form.totals != StatementTotals::Plain100 && form.totals != StatementTotals::Bank21) {
        EXPECT_EQ(scalar("SELECT JanWon FROM Recv").toLongLong(),
                  scalar("SELECT ExJanWon FROM RecvSub ORDER BY ID DESC LIMIT 1").toLongLong());
      }
      // Bank 21 gives no movement dates.
      if (form.totals != StatementTotals::Bank21)
        EXPECT_EQ(scalar("SELECT count(*) FROM RecvSub WHERE ExDate = ?", {today().addDays(-1).toString(Qt::ISODate)})
                    .toLongLong(),
                count("RecvSub"));
    }
  }
}

TEST_F(StatementRoadTest, TheOperatorDeliversOnceADayAndReceiveStoresBoth) {
  // A collection institution (part 3, bank 03) and a notes institution (part 4, bank 27). Their
  // RecvName values name the delivered files.
  sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, BankNo, SendName, RecvName) VALUES "
      "('3', 1, '본사 집금', '03', 'COR0000001', '123-456789-01-234', 'SR0001', 'RC0001'), "
      "('4', 1, '본사 어음', '27', 'COR0000001', '', 'SN0001', 'RN0001')");
  const vanop::StatementDelivery first = vanop::DeliverStatements(mailbox(), dm_->databasePath(), today().addDays(-1));
  ASSERT_TRUE(first.problems.isEmpty()) << first.problems.join(QLatin1Char('\n')).toStdString();
  // One file per institution, written in this order.
  EXPECT_EQ(first.written, (QStringList{QStringLiteral("RC0001"), QStringLiteral("RN0001")}));
  // A second delivery for the same day writes nothing.
  EXPECT_TRUE(vanop::DeliverStatements(mailbox(), dm_->databasePath(), today().addDays(-1)).written.isEmpty());

  {
    // Opening the window in receive mode reads the delivered files. The scope closes the window
    // before the tables are checked.
    auto edi = openEdi(kModeReceive);
    EXPECT_FALSE(edi->statusIsError()) << edi->statusLabel()->text().toStdString();
    EXPECT_EQ(ediRow(*edi, 0).mid(0, 2), (QStringList{QStringLiteral("본사 집금"), QStringLiteral("RC0001")}));
    EXPECT_EQ(ediRow(*edi, 1).mid(0, 2), (QStringList{QStringLiteral("본사 어음"), QStringLiteral("RN0001")}));
    edi->exitButton()->click();
  }
  EXPECT_EQ(count("Recv"), 1);
  // The header's RecNo equals the number of stored lines.
  EXPECT_EQ(count("RecvSub"), scalar("SELECT RecNo FROM Recv").toLongLong());
  EXPECT_GT(count("RecvSub"), 0);
  // The institution's own account, hyphenated as its bank shows it.
  EXPECT_EQ(scalar("SELECT DISTINCT BankNo FROM RecvSub").toString(), QStringLiteral("123-456789-01-234"));
  EXPECT_EQ(count("Note"), 1);
  EXPECT_GT(count("NoteSub"), 0);

  // The windows show them, and they print to PDF and to the text export.
  for (const char* business : {"collection", "note"}) {
    SCOPED_TRACE(business);
    // Tables are reopened so the windows see the rows that receive wrote.
    ASSERT_TRUE(dm_->ReopenAllTables());
    std::unique_ptr<StatementWindow> w;
    if (QLatin1String(business) == QLatin1String("note")) w = std::make_unique<TfmNote>(*dm_);
    else w = std::make_unique<TfmRecv>(*dm_);
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->grid()->model()->rowCount(), 1);
    int lines = -1;
    // Instead of running the lines window modally, the runner records its row count. It is cleared
    // again right after the click.
    SetModalRunner([&](QWidget& window) {
      lines = static_cast<StatementLinesWindow&>(window).grid()->model()->rowCount();
    });
    w->BtnDetailClick();
    SetModalRunner(nullptr);
    EXPECT_EQ(lines, count(QLatin1String(business) == QLatin1String("note") ? "NoteSub" : "RecvSub"));
    for (const int kind : {int(FilePdf), int(FileText)}) {
      TFBPrintOption file;
      file.toPrinter = false;
      file.fileKind = kind;
      file.fileName = home() + QLatin1String(business) + (kind == FilePdf ? QStringLiteral(".pdf") : QStringLiteral(".txt"));
      ASSERT_TRUE(PrintCurrentBatch(*dm_, *BusinessByKey(QLatin1String(business)), file, {}))
          << prompter_.lastText().toStdString();
      QFile f(file.fileName);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      // For the PDF, only the file signature is checked.
      if (kind == FilePdf) {
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        continue;
      }
      // One title line plus one line per statement line, each ended by CRLF.
      EXPECT_EQ(bytes.count("\r\n"), lines + 1);
      // Every field is titled, the code names too, in the export's order.
      QStringList titles = cp949::decode(bytes.left(bytes.indexOf("\r\n"))).split(QLatin1Char(';'));
      for (QString& t : titles) t = t.trimmed();
      EXPECT_FALSE(titles.contains(QString())) << titles.join(QLatin1Char(';')).toStdString();
      const QStringList named = QLatin1String(business) == QLatin1String("note")
                                    ? QStringList{QStringLiteral("처리구분"), QStringLiteral("추심구분"),
                                                  QStringLiteral("지급은행명")}
                                    : QStringList{QStringLiteral("거래"), QStringLiteral("거래자금구분")};
      // Starting at -1 means a missing title (indexOf gives -1) fails the check. Each named title
      // must also stand after the one before it.
      int last = -1;
      for (const QString& n : named) {
        EXPECT_GT(titles.indexOf(n), last) << n.toStdString();
        last = titles.indexOf(n);
      }
    }
  }

  // The next day brings the next statements.
  EXPECT_EQ(vanop::DeliverStatements(mailbox(), dm_->databasePath(), today()).written.size(), 2);
}

}  // namespace

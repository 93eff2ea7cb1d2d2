// Collection and notes-receivable statements: hand-built files of every
// layout, written piece by piece from the layout tables, read through receive
// dispatch into Recv/RecvSub and Note/NoteSub.
#include <gtest/gtest.h>

#include "recvtest.h"
#include "statements/statementforms.h"
#include "testsupport.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// Shift-out and shift-in bytes that bracket double-byte text in host records; Shifted puts them
// around a name and counts both within the field width.
const QByteArray SO("\x0E");
const QByteArray SI("\x0F");

// Zero-pads a number on the left to the field width, so Nm(1500, 5) gives "01500". A number longer
// than the width is not cut, so callers keep values within their fields.
QByteArray Nm(qint64 v, int width) { return QByteArray::number(v).rightJustified(width, '0'); }
// Pads text with spaces on the right, so Tx("KIM", 8) gives "KIM" and five spaces. The width
// counts bytes, which is why Shifted counts the shift bytes and the encoded name as well.
QByteArray Tx(const QByteArray& text, int width) { return text + Sp(width - int(text.size())); }
// A Korean name as the host writes it: shift-out, the name, shift-in.
QByteArray Shifted(const char* name, int width) { return Tx(SO + cp(name) + SI, width); }

// Fixture that reads the four receive tables back as one pipe-joined string per row, so each case
// can compare a whole table against a list of expected strings in a fixed order.
class StatementsTest : public RecvTest {
 protected:
  // Collects the first column of every row, in the order the query returns them.
  QStringList rows(const QString& query) {
    QStringList out;
    QSqlQuery q = sql(query);
    while (q.next()) out << q.value(0).toString();
    return out;
  }
  // One string per Recv row, ordered by ID. IFNULL turns a missing date or time into an empty
  // field, so a layout without a time shows as "||" in the expected string.
  QStringList statements() {
    return rows(QStringLiteral(
        "SELECT BankID||'|'||CorCode||'|'||IFNULL(TrsDate,'')||'|'||IFNULL(WSDate,'')||'|'||IFNULL(WEDate,'')||'|'||"
        "IFNULL(WTime,'')||'|'||RecNo||'|'||RcvNo||'|'||RcvWon||'|'||InNo||'|'||InWon||'|'||OkInNo||'|'||OkInWon||"
        "'|'||JanWon||'|'||OutNo||'|'||OutWon||'|'||InXNo||'|'||InXWon||'|'||OutXNo||'|'||OutXWon FROM Recv ORDER BY ID"));
  }
  // The "RecvID:ID" prefix ties each movement to its statement, so "1:2" is the second movement
  // stored under statement 1.
  QStringList movements() {
    return rows(QStringLiteral(
        "SELECT RecvID||':'||ID||'|'||IFNULL(ExDate,'')||'|'||BankID||'|'||BankNo||'|'||IFNULL(CodeJ,'')||'|'||"
        "IFNULL(CodeD,'')||'|'||ExWon||'|'||ExJanWon||'|'||IFNULL(LocalBank,'')||'|'||IFNULL(CodeK,'')||'|'||"
        "IFNULL(InNo,'')||'|'||IFNULL(InName,'')||'|'||IFNULL(TaWon,'') FROM RecvSub ORDER BY RecvID, ID"));
  }
  // Note headers, one string per row, ordered by ID.
  QStringList noteStatements() {
    return rows(QStringLiteral(
        "SELECT ID||'|'||CodeA||'|'||CorCode||'|'||BankID||'|'||WDate||'|'||WsDate||'|'||WeDate||'|'||VANCODE||'|'||"
        "RecNo||'|'||RcvNo||'|'||RcvWon||'|'||OKNo||'|'||OKWon||'|'||CanNo||'|'||BanNo||'|'||BunNo||'|'||JunNo "
        "FROM Note ORDER BY ID"));
  }
  // Each note is prefixed "NoteID:ID". IFNULL keeps the change date, number and bank codes as
  // empty fields when they are not stored.
  QStringList notes() {
    return rows(QStringLiteral(
        "SELECT NoteID||':'||ID||'|'||BankID||'|'||BankNo||'|'||IFNULL(ExDate,'')||'|'||NoteNo||'|'||PenWon||'|'||"
        "NoteWon||'|'||IFNULL(GgDate,'')||'|'||NoteJong||'|'||CodeL||'|'||IFNULL(ChDate,'')||'|'||IFNULL(ChNo,'')||"
        "'|'||IFNULL(CodeM,'')||'|'||IFNULL(GBankID,'')||'|'||GLBank||'|'||BalName||'|'||SuName||'|'||SuCode1||'|'||"
        "SuCode2||'|'||SuCode3||'|'||SuCode4||'|'||GupCode||'|'||SsWon FROM NoteSub ORDER BY NoteID, ID"));
  }
  // Empties all four tables between cases. The expected strings in every case start again at
  // statement 1 and movement 1.
  void clear() {
    for (const char* t : {"Recv", "RecvSub", "Note", "NoteSub"}) sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
  }
};

// ---- collection statements ----

QByteArray header100(const char* bank, const char* trs, const char* ws, const char* we) {
  // Header of the 100-byte layout: transfer date, period start and end as eight-digit dates, then
  // a six-digit time that is stored as "09:30:15".
  return Rec({{"S", 1}, {" ", 1}, {"A", 1}, {"COR0000001", 10}, {bank, 2}, {trs, 8}, {ws, 8}, {we, 8},
              {"093015", 6}, {"1", 1}, {"VAN001", 6}, {Sp(46), 46}});
}
QByteArray line100(const char* mmdd, qint64 won, qint64 balance, const QByteArray& name, const char* inNo,
                   const char* amount = nullptr) {
  // The amount parameter replaces the zero-padded sum with raw text, so a case can put a letter
  // into the 13-byte amount field. For bank 03 the 14-digit account is stored hyphenated as
  // 123-456789-01-234. The last numeric field comes back in TaWon, which is 0 here.
  return Rec({{"D", 1}, {Tx("12345678901234", 15), 15}, {mmdd, 4}, {"11", 2}, {"01", 2},
              {amount ? QByteArray(amount) : Nm(won, 13), 13}, {Nm(balance, 14), 14}, {"001234", 6}, {"01", 2},
              {inNo, 16}, {name, 8}, {Nm(0, 13), 13}, {Sp(2), 2}});
}
QByteArray trailer100(const char* records, qint64 in, qint64 inWon) {
  // The record count is passed as text so a case can make it unreadable. Only the first
  // count-and-sum pair is filled and the rest are zeros.
  return Rec({{"E", 1}, {records, 7}, {Nm(in, 7), 7}, {Nm(inWon, 13), 13}, {Nm(0, 7), 7}, {Nm(0, 13), 13},
              {Nm(0, 7), 7}, {Nm(0, 13), 13}, {Nm(0, 7), 7}, {Nm(0, 13), 13}, {Sp(10), 10}});
}
// A statement closed on 4 January whose first movement is of 30 December.
QByteArray file100(const char* mmdd = "1230", const char* amount = nullptr, const char* records = "0000004",
                   const char* trs = "20270104") {
  // The period runs from 2026-12-28 to 2027-01-04, and a movement carries only MMDD. So 1230 is
  // stored as 2026-12-30 and 0103 as 2027-01-03. The default count "0000004" counts the header,
  // both lines and the trailer, yet RecNo is stored as 2, one per movement.
  return header100("03", trs, "20261228", "20270104") +
         line100(mmdd, 150000, 1150000, Shifted("홍길동", 8), "INNO000000000001", amount) +
         line100("0103", 50000, 1200000, Tx("KIM", 8), "INNO000000000002") + trailer100(records, 2, 200000);
}

QByteArray header80(const char* bank, const char* cor = "COR0000002", const char* time = "235959") {
  // Six-digit dates, so 261214 becomes 2026-12-14. The time parameter sets the stored time, and
  // 235959 is read as 23:59:59.
  return Rec({{"S", 1}, {" ", 1}, {"A", 1}, {cor, 10}, {bank, 2}, {"261214", 6}, {"261201", 6}, {"261213", 6},
              {time, 6}, {" ", 1}, {"VAN002", 6}, {Sp(32), 32}});
}
QByteArray trailer80(qint64 records, qint64 rcv, qint64 rcvWon, qint64 in, qint64 inWon, const QByteArray& ok,
                     qint64 jan) {
  // The 19-byte ok field is passed whole, a 7-digit count followed by a 12-digit sum, so a case
  // can fill it with figures that do not match the lines.
  return Rec({{"E", 1}, {Nm(records, 7), 7}, {Nm(rcv, 7), 7}, {Nm(rcvWon, 12), 12}, {Nm(in, 7), 7},
              {Nm(inWon, 12), 12}, {ok, 19}, {Nm(jan, 13), 13}});
}
QByteArray file80(qint64 won = 30000) {
  // One 80-byte movement. The five-digit account cannot be hyphenated and is kept as "12345". The
  // blank two-byte code is stored as empty. The won parameter lets the duplicate test send a
  // statement that differs only in its amount.
  return header80("03") +
         Rec({{"D", 1}, {Tx("12345", 15), 15}, {"1210", 4}, {"11", 2}, {Sp(2), 2}, {Nm(won, 10), 10},
              {Nm(530000, 11), 11}, {"0012", 4}, {"01", 2}, {"INNO00000003", 12}, {Shifted("이순신", 8), 8},
              {Nm(1000, 7), 7}}) +
         trailer80(3, 1, won, 1, won, Nm(1, 7) + Nm(won, 12), 530000);
}
// Banks 26 and 25 differ only from the depositor number on.
QByteArray line2625(const char* account, const QByteArray& rest) {
  // The 28-byte rest holds 10 + 8 + 10 bytes for bank 26: the depositor number, the name and the
  // cheque sum. For bank 25 it holds 18 + 10 bytes with no sum, so TaWon stays empty.
  return Rec({{"D", 1}, {Tx(account, 14), 14}, {"1212", 4}, {"11", 2}, {"02", 2}, {Nm(1000, 10), 10},
              {Nm(2000, 11), 11}, {"0100", 4}, {"02", 2}, {rest, 28}});
}
QByteArray line21(qint64 won, const char* sign, qint64 balance) {
  // This layout has no date field, so ExDate is empty. The line carries its own bank "88", which
  // is stored as BankID, and its 11-digit account comes out as 123-45-678901. A "-" in the sign
  // byte makes the stored balance negative: 120000 becomes -120000.
  return Rec({{"D", 1}, {"88", 2}, {"12345678901", 11}, {"01", 2}, {Nm(won, 11), 11}, {sign, 1},
              {Nm(balance, 12), 12}, {"001", 3}, {"IN21000000000001", 16}, {Shifted("세종", 8), 8}, {Nm(0, 11), 11}});
}
QByteArray header27(const char* from, const char* to) {
  // Header record "H" of bank 27, with no time, so WTime stays empty. The from and to values
  // become WSDate and WEDate.
  return Rec({{"H", 1}, {"27", 2}, {"COR00027", 8}, {"VAN027", 6}, {"261214", 6}, {from, 6}, {to, 6}, {Sp(43), 43}});
}
QByteArray line27(const char* kind, qint64 won, qint64 balance) {
  // The two-byte kind is stored as CodeJ; the case uses "11" and "12". CodeD stays empty, and
  // "001" and "K01" become LocalBank and CodeK.
  return Rec({{"D", 1}, {Tx("27001", 11), 11}, {"261205", 6}, {Nm(won, 11), 11}, {"001", 3}, {"K01", 3},
              {Sp(4), 4}, {Nm(balance, 12), 12}, {kind, 2}, {"IN27000000001", 13}, {" ", 1},
              {Shifted("가나다", 10), 10}, {" ", 1}});
}
QByteArray trailer27(qint64 records, qint64 c1, qint64 w1, qint64 c2, qint64 w2) {
  // Trailer record "T" with two count-and-sum pairs. The case's second statement has zero counts
  // and no lines.
  return Rec({{"T", 1}, {Nm(records, 6), 6}, {Nm(c1, 5), 5}, {Nm(w1, 13), 13}, {Nm(c2, 5), 5}, {Nm(w2, 13), 13},
              {Sp(35), 35}});
}
QByteArray line81(const char* account, qint64 won, qint64 balance) {
  // A movement line of bank 81. The account parameter lets one statement span two accounts, and
  // each line's balance is stored as given.
  return Rec({{"D", 1}, {Tx(account, 14), 14}, {"261202", 6}, {" ", 1}, {"1", 1}, {"01", 2}, {"K1", 2},
              {Nm(won, 11), 11}, {Nm(balance, 11), 11}, {"001", 3}, {Sp(7), 7}, {"IN8100001", 9},
              {Shifted("하나", 10), 10}});
}

// One layout's input and expectations. Statements and movements are expected rows in table order,
// and reported lists the Count of each report row, one per stored statement.
struct CollectionCase {
  const char* what;
  const char* bank;  // the naming institution's bank, which chooses the layout
  QByteArray file;
  QStringList statements, movements;
  QList<int> reported;
};

TEST_F(StatementsTest, EveryCollectionLayoutStoresItsStatementsAndMovements) {
  const CollectionCase cases[] = {
      {"100-byte: a December movement in a statement closed in January is of the year before", "03", file100(),
       {"03|COR0000001|2027-01-04|2026-12-28|2027-01-04|09:30:15|2|2|200000|2|200000|0|0|0|0|0|0|0|0|0"},
       {"1:1|2026-12-30|03|123-456789-01-234|11|01|150000|1150000|001234|01|INNO000000000001|홍길동|0",
        "1:2|2027-01-03|03|123-456789-01-234|11|01|50000|1200000|001234|01|INNO000000000002|KIM|0"},
       {2}},
      {"80-byte default: an account the bank cannot hyphenate is kept as received", "03", file80(),
       {"03|COR0000002|2026-12-14|2026-12-01|2026-12-13|23:59:59|1|1|30000|1|30000|1|30000|530000|0|0|0|0|0|0"},
       {"1:1|2026-12-10|03|12345|11||30000|530000|0012|01|INNO00000003|이순신|1000"},
       {1}},
      {"bank 26", "26",
       header80("26") + line2625("26001", "IN26000001" + Shifted("강감찬", 8) + Nm(500, 10)) +
           trailer80(3, 1, 1000, 1, 1000, Nm(1, 7) + Nm(1000, 12), 2000),
       {"26|COR0000002|2026-12-14|2026-12-01|2026-12-13|23:59:59|1|1|1000|1|1000|1|1000|2000|0|0|0|0|0|0"},
       {"1:1|2026-12-12|26|26001|11|02|1000|2000|0100|02|IN26000001|강감찬|500"},
       {1}},
      {"bank 25: longer depositor number and name, no cheque sum", "25",
       header80("25") + line2625("25001", "IN2500000000000001" + Shifted("유관순", 10)) +
           trailer80(3, 1, 1000, 1, 1000, Nm(1, 7) + Nm(1000, 12), 2000),
       {"25|COR0000002|2026-12-14|2026-12-01|2026-12-13|23:59:59|1|1|1000|1|1000|1|1000|2000|0|0|0|0|0|0"},
       {"1:1|2026-12-12|25|25001|11|02|1000|2000|0100|02|IN2500000000000001|유관순|"},
       {1}},
      {"bank 21: the line's own bank hyphenates its account, a negative balance", "21",
       Rec({{"S", 1}, {" ", 1}, {"A", 1}, {"COR00021", 8}, {"21", 2}, {"20261214", 8}, {"20261201", 8},
            {"20261213", 8}, {"120000", 6}, {Sp(35), 35}}) +
           line21(70000, "-", 120000) + line21(10000, " ", 5000) +
           Rec({{"E", 1}, {Nm(4, 5), 5}, {Nm(1, 5), 5}, {Nm(10000, 13), 13}, {Nm(1, 5), 5}, {Nm(70000, 13), 13},
                {Nm(0, 5), 5}, {Nm(0, 13), 13}, {Nm(0, 5), 5}, {Nm(0, 13), 13}}),
       {"21|COR00021|2026-12-14|2026-12-01|2026-12-13|12:00:00|2|2|80000|1|10000|0|0|0|1|70000|0|0|0|0"},
       {"1:1||88|123-45-678901||01|70000|-120000|001||IN21000000000001|세종|0",
        "1:2||88|123-45-678901||01|10000|5000|001||IN21000000000001|세종|0"},
       {2}},
      {"bank 27: credited sums and closing balance restart with each statement; -1 without lines", "27",
       header27("261201", "261213") + line27("11", 10000, 110000) + line27("12", 3000, 107000) +
           line27("11", 5000, 112000) + trailer27(5, 2, 15000, 1, 3000) + header27("261214", "261214") +
           trailer27(2, 0, 0, 0, 0),
       {"27|COR00027|2026-12-14|2026-12-01|2026-12-13||3|3|18000|2|15000|2|15000|112000|0|0|0|0|0|0",
        "27|COR00027|2026-12-14|2026-12-14|2026-12-14||0|0|0|0|0|0|0|-1|0|0|0|0|0|0"},
       {"1:1|2026-12-05|27|27001|11||10000|110000|001|K01|IN27000000001|가나다|",
        "1:2|2026-12-05|27|27001|12||3000|107000|001|K01|IN27000000001|가나다|",
        "1:3|2026-12-05|27|27001|11||5000|112000|001|K01|IN27000000001|가나다|"},
       {3, 0}},
      {"bank 04: eight-digit movement dates, credited repeats the deposits", "04",
       Rec({{"S", 1}, {" ", 1}, {"A", 1}, {"COR0000004", 10}, {"04", 2}, {"20261214", 8}, {"20261201", 8},
            {"20261213", 8}, {"101010", 6}, {"1", 1}, {"VAN004", 6}, {Sp(26), 26}}) +
           Rec({{"D", 1}, {Tx("04001", 15), 15}, {"20261211", 8}, {"11", 2}, {"03", 2}, {Nm(20000, 10), 10},
                {Nm(40000, 11), 11}, {"0400", 4}, {"01", 2}, {Shifted("주식회사", 20), 20}, {Sp(3), 3}}) +
           trailer80(3, 1, 20000, 1, 20000, Nm(9, 7) + Nm(99, 12), 40000),
       {"04|COR0000004|2026-12-14|2026-12-01|2026-12-13|10:10:10|1|1|20000|1|20000|1|20000|40000|0|0|0|0|0|0"},
       {"1:1|2026-12-11|04|04001|11|03|20000|40000|0400|01||주식회사|"},
       {1}},
      {"bank 81: the closing balance adds the last balance of each account", "81",
       Rec({{"S", 1}, {Sp(2), 2}, {"81", 2}, {"COR00081", 8}, {"261214", 6}, {"261201", 6}, {"261213", 6},
            {Sp(47), 47}}) +
           line81("81001", 1000, 5000) + line81("81001", 1000, 6000) + line81("81002", 1000, 7000) +
           Rec({{"E", 1}, {Nm(2, 6), 6}, {Nm(2000, 13), 13}, {Nm(1, 6), 6}, {Nm(1000, 13), 13}, {Nm(3, 6), 6},
                {Nm(3000, 13), 13}, {Nm(0, 6), 6}, {Nm(0, 13), 13}, {" ", 1}}),
       {"81|COR00081|2026-12-14|2026-12-01|2026-12-13||3|3|3000|2|2000|3|3000|13000|0|0|0|0|0|0"},
       {"1:1|2026-12-02|81|81001|1|01|1000|5000|001|K1|IN8100001|하나|",
        "1:2|2026-12-02|81|81001|1|01|1000|6000|001|K1|IN8100001|하나|",
        "1:3|2026-12-02|81|81002|1|01|1000|7000|001|K1|IN8100001|하나|"},
       {3}},
  };
  // Numbers each case's institution and file, so every case has its own file name and display
  // name.
  int n = 0;
  for (const CollectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the tables first, because each case's expected IDs begin at 1.
    clear();
    const QString name = QStringLiteral("RC%1").arg(++n);
    // Part "3" makes the institution a collection institution, and every report row is then
    // expected to have Kind 3 and this display name.
    institution(n, c.bank, name.toLatin1().constData(), QStringLiteral("집금%1").arg(n), "COR0000001", "3");
    put(name, c.file);
    const RecvRunSummary s = run();
    // Exactly one file is applied. If not, the refusal texts are printed to show why.
    EXPECT_EQ(s.applied, 1) << report_.refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(statements(), c.statements);
    EXPECT_EQ(movements(), c.movements);
    QList<int> reported;
    for (const TRecvInfo& r : report_.rows) {
      EXPECT_EQ(r.KiGwanName, QStringLiteral("집금%1").arg(n));
      EXPECT_EQ(r.Kind, 3);
      reported << r.Count;
    }
    EXPECT_EQ(reported, c.reported);
    // An applied file no longer sits in the receive area. A refused file stays there, which the
    // last test checks.
    EXPECT_FALSE(inRecv(name));
  }
}

TEST_F(StatementsTest, TheSameCollectionStatementTwiceIsStoredOnceAndADifferentOneAgain) {
  // The same 80-byte file is received twice under one institution.
  institution(1, "03", "RC80", QStringLiteral("집금"), "COR0000002", "3");
  put(QStringLiteral("RC80"), file80());
  run();
  put(QStringLiteral("RC80"), file80());
  // The repeat still counts as applied, but no second statement or movement is stored and one
  // already-received error is reported. That error's flag is false here, while the notes test
  // passes true.
  EXPECT_EQ(run().applied, 1);
  EXPECT_EQ(statements().size(), 1);
  EXPECT_EQ(movements().size(), 1);
  ASSERT_EQ(report_.errors.size(), 1);
  EXPECT_EQ(report_.errors.front(), AlreadyReceivedText(QStringLiteral("RC80"), false, 1));

  // Another amount is another statement, stored under the next number.
  put(QStringLiteral("RC80"), file80(31000));
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(rows(QStringLiteral("SELECT ID || ':' || RcvWon FROM Recv ORDER BY ID")),
            (QStringList{QStringLiteral("1:30000"), QStringLiteral("2:31000")}));
  EXPECT_EQ(movements().size(), 2);
}

// ---- notes ----

QByteArray notes100() {
  // Records "F" and "G" are a note's first and second records. The all-zero change date "00000000"
  // is stored as an empty ChDate. The branch name is written without shift bytes and comes back as
  // written.
  return Rec({{"S", 1}, {" ", 1}, {"A", 1}, {"COR0000005", 10}, {"03", 2}, {"20261214", 8}, {"20261201", 8},
              {"20261213", 8}, {"VAN005", 6}, {Sp(53), 53}}) +
         Rec({{"F", 1}, {Tx("12345678901234", 15), 15}, {"20261205", 8}, {"AB123456", 8}, {Nm(1000000, 13), 13},
              {Nm(1000000, 13), 13}, {"20270305", 8}, {"01", 2}, {"02", 2}, {"00000000", 8}, {"000123", 6},
              {Sp(14), 14}}) +
         Rec({{"G", 1}, {"1", 1}, {"04", 2}, {cp("강남지점"), 8}, {Shifted("발행인", 14), 14},
              {Shifted("수취인", 14), 14}, {"SC000001", 8}, {"SC000002", 8}, {"SC000003", 8}, {"SC000004", 8},
              {"GUP001", 6}, {Nm(1500, 5), 5}, {Sp(15), 15}}) +
         Rec({{"E", 1}, {Nm(4, 7), 7}, {Nm(1, 5), 5}, {Nm(1000000, 13), 13}, {Nm(0, 5), 5}, {Nm(0, 13), 13},
              {Nm(0, 5), 5}, {Nm(0, 5), 5}, {Nm(0, 5), 5}, {Nm(0, 5), 5}, {Sp(34), 34}});
}
QByteArray notes80(qint64 penWon = 2000000, qint64 paid = 1) {
  // penWon replaces the face amount in the first record, and paid sets the trailer's second pair.
  // With paid = 1 that pair is 1 and 2000000, stored as OKNo and OKWon; with paid = 0 it is 0 and
  // 0. Space-padded codes such as "S1      " are stored trimmed as "S1".
  return Rec({{"S", 1}, {" ", 1}, {"A", 1}, {"COR0000006", 10}, {"03", 2}, {"261214", 6}, {"261201", 6},
              {"261213", 6}, {"VAN006", 6}, {Sp(39), 39}}) +
         Rec({{"F", 1}, {Tx("12345", 15), 15}, {"261205", 6}, {"CD654321", 8}, {Nm(penWon, 13), 13},
              {Nm(2000000, 13), 13}, {"270105", 6}, {"01", 2}, {"03", 2}, {"261210", 6}, {"000777", 6}}) +
         Rec({{"G", 1}, {"2", 1}, {"20", 2}, {"POSTBR  ", 8}, {Shifted("갑을", 12), 12}, {Tx("PAYEE", 12), 12},
              {"S1      ", 8}, {"S2      ", 8}, {"S3      ", 8}, {"S4      ", 8}, {"GP01", 4}, {Nm(800, 5), 5},
              {" ", 1}}) +
         Rec({{"E", 1}, {Nm(4, 7), 7}, {Nm(1, 5), 5}, {Nm(2000000, 13), 13}, {Nm(paid, 5), 5},
              {Nm(paid * 2000000, 13), 13}, {Nm(0, 5), 5}, {Nm(0, 5), 5}, {Nm(0, 5), 5}, {Nm(0, 5), 5},
              {Sp(14), 14}});
}
QByteArray notes05() {
  // The bank 05 header carries one period date, 20261213. It is stored as both WsDate and WeDate
  // and also becomes the note's ExDate. The 11-digit account is kept unhyphenated, and the
  // 12-character note number is kept whole.
  return Rec({{"S", 1}, {Sp(2), 2}, {"05", 2}, {"COR0000007", 10}, {"20261214", 8}, {"20261213", 8}, {Sp(47), 47}}) +
         Rec({{"D", 1}, {Sp(8), 8}, {"G05", 3}, {Sp(9), 9}, {"01", 2}, {"1", 1}, {"NOTE12345678", 12},
              {Nm(3000000, 11), 11}, {Sp(6), 6}, {"270110", 6}, {Sp(5), 5}, {"SU000001", 8}, {"SU0002", 6}}) +
         Rec({{"G", 1}, {Sp(8), 8}, {"SU000003", 8}, {"SU04", 4}, {Shifted("정", 6), 6}, {"BRANCH05  ", 10},
              {"98765432101", 11}, {Shifted("발행회사", 14), 14}, {Sp(16), 16}}) +
         Rec({{"E", 1}, {Nm(4, 5), 5}, {Sp(16), 16}, {Nm(3000000, 11), 11}, {Nm(0, 5), 5}, {Nm(0, 11), 11},
              {Sp(29), 29}});
}

// Each notes layout yields one note header and one note built from both of its records.
TEST_F(StatementsTest, EveryNotesLayoutStoresItsNotesWithBothRecords) {
  const struct {
    const char* what;
    const char* bank;
    QByteArray file;
    QString statement, note;
  } cases[] = {
      {"100-byte", "03", notes100(),
       "1|A|COR0000005|03|2026-12-14|2026-12-01|2026-12-13|VAN005|1|1|1000000|0|0|0|0|0|0",
       "1:1|03|123-456789-01-234|2026-12-05|AB123456|1000000|1000000|2027-03-05|01|02||000123|1|04|강남지점|발행인|"
       "수취인|SC000001|SC000002|SC000003|SC000004|GUP001|1500"},
      {"80-byte default", "03", notes80(),
       "1|A|COR0000006|03|2026-12-14|2026-12-01|2026-12-13|VAN006|1|1|2000000|1|2000000|0|0|0|0",
       "1:1|03|12345|2026-12-05|CD654321|2000000|2000000|2027-01-05|01|03|2026-12-10|000777|2|20|POSTBR|갑을|PAYEE|"
       "S1|S2|S3|S4|GP01|800"},
      {"bank 05: the whole 12-character number, the statement's date, the 11-digit account kept", "05", notes05(),
       "1|G|COR0000007|05|2026-12-14|2026-12-13|2026-12-13|VELTA|1|1|3000000|0|0|0|0|0|0",
       "1:1|05|98765432101|2026-12-13|NOTE12345678|0|3000000|2027-01-10|1|01|||||BRANCH05|발행회사|정|SU000001|"
       "SU0002|SU000003|SU04|G05|0"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    const QString name = QStringLiteral("RN%1").arg(++n);
    // Part "4" makes the institution a notes institution, and the report row is then expected to
    // have Kind 4.
    institution(n, c.bank, name.toLatin1().constData(), QStringLiteral("어음%1").arg(n), "COR0000001", "4");
    put(name, c.file);
    EXPECT_EQ(run().applied, 1) << report_.refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(noteStatements(), QStringList{c.statement});
    EXPECT_EQ(notes(), QStringList{c.note});
    ASSERT_EQ(report_.rows.size(), 1u);
    EXPECT_EQ(report_.rows[0].Kind, 4);
    EXPECT_EQ(report_.rows[0].Count, 1);
    EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("어음%1").arg(n));
  }
}

TEST_F(StatementsTest, NotesReceivedAgainUpdateTheirStatementInPlace) {
  for (const auto& [bank, file, name] :
       {std::tuple{"03", notes80(), "RN80"}, std::tuple{"05", notes05(), "RN05"}}) {
    SCOPED_TRACE(bank);
    clear();
    // bank[1] - '0' gives institution 3 for "03" and 5 for "05".
    institution(bank[1] - '0', bank, name, QStringLiteral("어음"), "COR0000001", "4");
    put(QString::fromLatin1(name), file);
    run();
    // The notes from the first receipt are kept, so the repeat can be checked to leave them
    // exactly as they were.
    const QStringList before = notes();
    put(QString::fromLatin1(name), file);
    run();
    EXPECT_EQ(noteStatements().size(), 1);
    EXPECT_EQ(notes(), before);
    // An identical notes file adds and changes nothing and raises one already-received error with
    // the flag true.
    EXPECT_EQ(report_.errors, QStringList{AlreadyReceivedText(QString::fromLatin1(name), true, 1)});
  }
  // A changed note and figures overwrite what was there; nothing is added.
  clear();
  institution(9, "03", "RN80", QStringLiteral("어음"), "COR0000001", "4");
  put(QStringLiteral("RN80"), notes80());
  run();
  // Same note with a new face amount of 1500000 and no paid figures. The existing header and note
  // are overwritten: OKNo and OKWon drop to 0, and PenWon becomes 1500000 under the same IDs.
  put(QStringLiteral("RN80"), notes80(1500000, 0));
  run();
  EXPECT_TRUE(report_.errors.isEmpty());
  EXPECT_EQ(rows(QStringLiteral("SELECT ID||':'||OKNo||':'||OKWon FROM Note")), QStringList{QStringLiteral("1:0:0")});
  EXPECT_EQ(rows(QStringLiteral("SELECT NoteID||':'||ID||':'||PenWon FROM NoteSub")),
            QStringList{QStringLiteral("1:1:1500000")});
}

// ---- files that do not read ----

TEST_F(StatementsTest, AFileWithAValueThatDoesNotReadChangesNothingAndStays) {
  QByteArray noSecond = notes80();
  // Each notes record is 80 bytes, so cutting 160 bytes leaves the header and the note's first
  // record.
  noSecond.chop(2 * 80);  // the note's second record and the trailer
  // Each reason is a fragment of the refusal text. For example, record 2's amount starts at byte
  // 25 because 1 + 15 + 4 + 2 + 2 = 24 bytes come before it. The header's transfer date starts at
  // byte 16 and the movement date at byte 17. "20271304" has month 13, and the mid(100) case
  // starts with a D record.
  const struct {
    const char* what;
    const char* part;
    QByteArray file;
    const char* reason;
  } cases[] = {
      {"an amount with a letter", "3", file100("1230", "0000000150O00"), "레코드 2의 25번째 바이트부터 13바이트"},
      {"an unreadable record count", "3", file100("1230", nullptr, "00000X4"), "레코드 4의 2번째 바이트부터 7바이트"},
      {"a header date that does not exist", "3", file100("1230", nullptr, "0000004", "20271304"),
       "레코드 1의 16번째 바이트부터 8바이트"},
      {"a movement on 31 February", "3", file100("0231"), "레코드 2의 17번째 바이트부터 4바이트"},
      {"a statement without its trailer", "3", file100().left(3 * 100), "끝 레코드(E)가 없습니다"},
      {"a movement before any header", "3", file100().mid(100), "레코드 1: 시작 레코드(S) 없이 D 레코드가"},
      {"a note without its second record", "4", noSecond, "둘째 레코드가 없습니다"},
  };
  // A statement stored before stays as it was.
  institution(1, "03", "RCOK", QStringLiteral("집금"), "COR0000002", "3");
  // A good statement is stored first, and every refused file below must leave all four tables
  // exactly as this snapshot.
  put(QStringLiteral("RCOK"), file80());
  run();
  const QStringList kept = statements() + movements() + noteStatements() + notes();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QStringLiteral("BAD%1").arg(++n);
    // Institutions 11 onward, one per bad file, each with that case's part.
    institution(10 + n, "03", name.toLatin1().constData(), QStringLiteral("기관"), "COR0000002", c.part);
    put(name, c.file);
    const RecvRunSummary s = run();
    EXPECT_EQ(s.applied, 0);
    // A refused file is counted as kept and stays in the receive area.
    EXPECT_EQ(s.kept, 1);
    ASSERT_EQ(report_.refused.size(), 1);
    EXPECT_TRUE(report_.refused[0].contains(QString::fromUtf8(c.reason))) << report_.refused[0].toStdString();
    EXPECT_TRUE(inRecv(name));
    EXPECT_EQ(statements() + movements() + noteStatements() + notes(), kept);
    // The bad file is removed, so the next run sees only the next case's file.
    QFile::remove(recvDir_ + name);
  }
}

}  // namespace

// The text export of a batch's lines, byte for byte, and the file side of
// the print dispatch: the empty batch, the overwrite question, success and
// failure texts, and the line filter removed in every outcome.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "business/business.h"
#include "common/paths.h"
#include "platform/cp949.h"
#include "reporttest.h"

using namespace orvan;

namespace {

QByteArray enc(const char* text) { return cp949::encode(QString::fromUtf8(text)); }
QByteArray blanks(int n) { return QByteArray(n, ' '); }

class TextExport : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    file_ = home() + QStringLiteral("Orvan.txt");
    addBatch(10, QStringLiteral("05"), 3);
    // 12 bytes: cut to 10 at a whole character.
    addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 50000, 3, QStringLiteral("Y"), 0,
            QStringLiteral("700101-1234567"), QStringLiteral("가나다라마바"));
    // 11 bytes: the fifth syllable would be split, so it goes and a blank
    // takes its first byte.
    addLine(10, 2, QStringLiteral("20"), QStringLiteral("222-333333-444"), 1234567890, 3, QStringLiteral("N"), 123456789012,
            {}, QStringLiteral("A가나다라마"));
    reload();
    ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  }

  QList<QByteArray> exportedLines() {
    QFile f(file_);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "the last line ends with CR LF";
    lines.removeLast();
    for (QByteArray& l : lines) {
      EXPECT_TRUE(l.endsWith('\r'));
      l.chop(1);
    }
    return lines;
  }

  bool toFile(int data = DataAll) {
    TFBPrintOption o;
    o.toPrinter = false;
    o.fileName = file_;
    o.data = data;
    return PrintCurrentBatch(*dm_, *BusinessByKey(QStringLiteral("transfer")), o,
                             [](const report::Form&, const report::ReportData&) {
                               ADD_FAILURE() << "a file print shows no report";
                               return false;
                             });
  }

  QString file_;
};

TEST_F(TextExport, WritesTitlesAndLinesAtTheirDisplayWidthsInCp949) {
  ASSERT_TRUE(toFile());
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("파일 \"") + file_ + QStringLiteral("\"에 저장했습니다.")});
  const QList<QByteArray> lines = exportedLines();
  ASSERT_EQ(lines.size(), 3);

  // Titles without blanks, left-aligned in the widths 8, 20, 20, 8, 20, 10,
  // 24, 8, 13, 12, 16, 24, 10, 13, 10, 20.
  const QByteArray titles = enc("은행코드") + ';' + enc("은행명") + blanks(14) + ';' + enc("계좌번호") + blanks(12) + ';' +
                            enc("거래구분") + ';' + enc("거래구분명") + blanks(10) + ';' + enc("예금주명") + blanks(2) +
                            ';' + enc("주민번호") + blanks(16) + ';' + enc("이체일자") + ';' + enc("이체금액") + blanks(5) +
                            ';' + enc("인자내역") + blanks(4) + ';' + enc("구분자") + blanks(10) + ';' +
                            enc("납부자번호") + blanks(14) + ';' + enc("상태") + blanks(6) + ';' + enc("미처리금액") +
                            blanks(3) + ';' + enc("처리여부") + blanks(2) + ';' + enc("불능사유") + blanks(12);
  EXPECT_EQ(lines[0], titles);

  const int widths[] = {8, 20, 20, 8, 20, 10, 24, 8, 13, 12, 16, 24, 10, 13, 10, 20};
  for (int l = 1; l <= 2; ++l) {
    const QList<QByteArray> cells = lines[l].split(';');
    ASSERT_EQ(cells.size(), 16) << l;
    for (int k = 0; k < 16; ++k) EXPECT_EQ(cells[k].size(), widths[k]) << "line " << l << " field " << k;
    EXPECT_TRUE(cp949::isValid(lines[l])) << "no character is split";
  }
  const QList<QByteArray> first = lines[1].split(';');
  const QList<QByteArray> second = lines[2].split(';');
  EXPECT_EQ(first[0], "04" + blanks(6));
  EXPECT_EQ(first[2], "123-45-6789-012" + blanks(5));
  EXPECT_EQ(first[5], enc("가나다라마"));
  EXPECT_EQ(second[5], enc("A가나다라") + blanks(1));
  // Amounts as the grid shows them, right-aligned; the won sign is the
  // byte Korean code pages show as one. A wider amount gives up its sign,
  // then its separators, never a digit.
  EXPECT_EQ(first[8], blanks(6) + "\\50,000");
  EXPECT_EQ(second[8], "1,234,567,890");
  EXPECT_EQ(second[13], blanks(1) + "123456789012");
  EXPECT_EQ(first[6], "700101-1234567" + blanks(10));
  EXPECT_EQ(first[11], "P1" + blanks(22));
}

TEST_F(TextExport, OverwriteQuestionDecidesAndTheFilterIsRemoved) {
  const QString question = QStringLiteral("파일 \"%1\"가 이미 존재합니다.\r\r덮어 쓰시겠습니까 ?").arg(file_);
  {
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  prompter_.answer(No);
  EXPECT_FALSE(toFile(DataOk));
  EXPECT_EQ(prompter_.texts(), QStringList{question});
  QFile f(file_);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old");
  f.close();
  EXPECT_FALSE(dm_->tblTranSub().filtered());
  EXPECT_EQ(dm_->tblTranSub().rowCount(), 2);

  prompter_.answer(Yes);
  EXPECT_TRUE(toFile(DataOk));
  EXPECT_EQ(exportedLines().size(), 2) << "the titles and the one processed line";
  EXPECT_FALSE(dm_->tblTranSub().filtered());
  EXPECT_EQ(dm_->tblTranSub().rowCount(), 2);
}

TEST_F(TextExport, NothingToWriteAndFailuresAreReported) {
  sql(QStringLiteral("UPDATE TranSub SET CodeG = 'N' WHERE TransID = 10"));
  reload();
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  EXPECT_FALSE(toFile(DataOk));
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("출력할 내용이 없습니다.")});
  EXPECT_FALSE(QFile::exists(file_));

  // An amount whose digits alone are wider than its field is no export: the
  // file stays as it was.
  sql(QStringLiteral("UPDATE TranSub SET TrsWon = 12345678901234 WHERE TransID = 10 AND ID = 2"));
  reload();
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  {
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  prompter_.answer(Yes);
  EXPECT_FALSE(toFile());
  EXPECT_EQ(prompter_.texts().last(), QStringLiteral("파일 출력에 실패했습니다."));
  EXPECT_EQ(readFile(QStringLiteral("Orvan.txt")), QByteArray("old"));
  EXPECT_TRUE(cp949::decode(readFile(QFileInfo(paths().logFile()).fileName())).contains(QStringLiteral("2번째")));

  file_ = home() + QStringLiteral("missing/Orvan.txt");
  EXPECT_FALSE(toFile());
  EXPECT_EQ(prompter_.texts().last(), QStringLiteral("파일 출력에 실패했습니다."));
  EXPECT_FALSE(QFile::exists(file_));
  EXPECT_TRUE(QDir(home()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files).isEmpty());
}

// A batch whose export is far longer than the pieces it is written in: the
// file holds every line once and in order, and a line that cannot be
// exported near the end still leaves the old file whole, with no fresh file
// left beside it.
TEST_F(TextExport, ALongExportIsWrittenWholeOrNotAtAll) {
  constexpr int kLines = 1500;  // about 400 KB
  for (int i = 3; i <= kLines; ++i)
    addLine(10, i, QStringLiteral("04"), QStringLiteral("110-%1").arg(i), 1000 + i, 3, QStringLiteral("Y"));
  reload();
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  ASSERT_TRUE(toFile());
  const QList<QByteArray> lines = exportedLines();
  ASSERT_EQ(lines.size(), kLines + 1);
  for (int i = 3; i <= kLines; ++i)
    ASSERT_EQ(lines[i].split(';')[2], QByteArray("110-") + QByteArray::number(i) + blanks(16 - QByteArray::number(i).size()))
        << "line " << i;

  {
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  sql(QStringLiteral("UPDATE TranSub SET TrsWon = 12345678901234 WHERE TransID = 10 AND ID = ?"), {kLines - 1});
  reload();
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  prompter_.answer(Yes);
  EXPECT_FALSE(toFile());
  EXPECT_EQ(prompter_.texts().last(), QStringLiteral("파일 출력에 실패했습니다."));
  EXPECT_EQ(readFile(QStringLiteral("Orvan.txt")), QByteArray("old"));
  EXPECT_TRUE(QDir(home()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files).isEmpty());
}

}  // namespace

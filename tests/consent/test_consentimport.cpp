// Bulk consent registration over a grid of cells: the preview's checks,
// the import with its report, and a text file cut by the stored layout.
#include <QFile>
#include <gtest/gtest.h>

#include "common/paths.h"
#include "consent/consentimport.h"
#include "db/dbtest.h"
#include "platform/clock.h"
#include "platform/cp949.h"

using namespace orvan;
using namespace orvan::test;

namespace {

class ConsentImportFixture : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (!dm_) return;
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName, CorCode) "
                       "VALUES ('2', 1, '수납기관', '04', 'R', 'C001')"));
    sql(QStringLiteral("INSERT INTO TongRegister (Giganid, Bankcd, Bankno, NapbuNO, Status, NAME) "
                       "VALUES ('C001', '04', '1234567891', 'P2', 2, '기존')"));
  }
  static StringGrid grid(const QList<QStringList>& rows) {
    StringGrid g;
    g.rows << QStringList{"이름", "기관업체코드", "은행코드", "계좌번호", "납부자번호",
                          "실명번호", "고객신청일자", "자동납부일자", "지점코드", "실명번호검사"};
    g.rows << rows;
    return g;
  }
  QString stored(const char* payer) {
    return scalar(QStringLiteral("SELECT Status || '|' || Bankno || '|' || DisplayBankno || '|' || "
                                 "IFNULL(CAST(Autoichedate AS TEXT), '-') || '|' || CheckJumin || '|' || RequestDate "
                                 "FROM TongRegister WHERE NapbuNO = ?"),
                  {QString::fromLatin1(payer)})
        .toString();
  }
  ScopedClock clock_{QDateTime(QDate(2026, 12, 14), QTime(10, 30))};
};

using ConsentImportTest = OnBothEngines<ConsentImportFixture>;

TEST_P(ConsentImportTest, PreviewFindsFaultsAndAccountsToRecheck) {
  const StringGrid g = grid({
      {"홍길동", "C001", "4", "123-45-6789-010", "p1", "800101", "2026-12-01", "", "", "y"},
      {"김철수", "", "04", "123456789012", "P3", "", "", "", "", ""},        // no institution
      {"이영희", "C001", "04", "12AB56", "P4", "", "", "", "", ""},        // account to look at again
      {"박민수", "C001", "11", "3020000000001", "A1234567890123", "", "", "", "", ""},  // payer too long at NACF
      {"최민호", "C001", "04", "12345", "P5", "", "", "", "", ""},  // digits, but no account of bank 04
  });
  const ConsentImportCheck check = CheckConsentImport(*dm_, g, 0);
  EXPECT_EQ(check.dataRows, 5);
  ASSERT_EQ(check.errors.size(), 2) << check.errors.join('\n').toStdString();
  EXPECT_TRUE(check.errors[0].startsWith(QStringLiteral("[3행[김철수]: 2열]"))) << check.errors[0].toStdString();
  EXPECT_TRUE(check.errors[1].contains(QStringLiteral("5열]"))) << check.errors[1].toStdString();
  EXPECT_TRUE(check.errors[1].endsWith(QStringLiteral("= A1234567890123")));
  EXPECT_EQ(check.recheck,
            QStringList({QStringLiteral("[4행[이영희]: 4열]=12AB56"), QStringLiteral("[6행[최민호]: 4열]=12345")}));
  EXPECT_FALSE(check.canApply());
  EXPECT_EQ(check.status(), QStringLiteral(" 전체=[5],오류=[2]"));
  // Normalised as stored: the bank code to two digits, the account to digits.
  EXPECT_EQ(check.grid.cell(1, 2), QStringLiteral("04"));
  EXPECT_EQ(check.grid.cell(1, 3), QStringLiteral("123456789010"));

  // An account to re-check alone does not block the import.
  EXPECT_TRUE(CheckConsentImport(*dm_, grid({g.rows[3]}), 0).canApply());
}

TEST_P(ConsentImportTest, ImportStoresNewRowsAndReportsDuplicatesAndRefusals) {
  const ConsentImportCheck check = CheckConsentImport(
      *dm_,
      grid({
          {"홍길동", "C001", "04", "123-456-7890", "p1", "800101", "2026-12-01", "", "", "y"},
          {"기존", "C001", "04", "1234567891", "p2", "", "", "", "", ""},
          {"김철수", "", "04", "1234567892", "P3", "", "", "", "", ""},
          {"이영희", "C001", "04", "1234567893", "P4", "", "", "05", "123", "N"},
      }),
      0);
  const ConsentImportResult r = ImportConsentGrid(*dm_, check.grid, QStringLiteral("출금동의 등록/해지"),
                                                  QStringLiteral("a.xlsx"), QStringLiteral("엑셀"));
  EXPECT_EQ(r.stored, 2);
  ASSERT_EQ(r.report.size(), 4);
  EXPECT_EQ(r.report[0], QStringLiteral("[신규]행번호:[1]= 기관:C001, 은행:04, 계좌:1234567890, 납부자:P1"));
  EXPECT_EQ(r.report[1], QStringLiteral("-->[중복]행번호:[2]= 기관:C001, 은행:04, 계좌:1234567891, 납부자:P2"));
  EXPECT_TRUE(r.report[2].startsWith(QStringLiteral("행:[3]\r\n김철수\r\n\r\n04"))) << r.report[2].toStdString();
  // Status waiting, account digits, display form, withdrawal day, real-name check, application date
  // (an empty one became today in the preview).
  auto shown = [this](const char* payer) {
    return scalar(QStringLiteral("SELECT DisplayBankno FROM TongRegister WHERE NapbuNO = ?"),
                  {QString::fromLatin1(payer)})
        .toString();
  };
  EXPECT_EQ(stored("P1"), QString(QStringLiteral("0|1234567890|") + shown("P1") + QStringLiteral("|-|1|2026-12-01 00:00:00")));
  EXPECT_EQ(stored("P4"), QString(QStringLiteral("0|1234567893|") + shown("P4") + QStringLiteral("|5|0|2026-12-14 00:00:00")));
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TongRegister")).toInt(), 3);

  QFile report(r.reportPath);
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_EQ(cp949::decode(report.readAll()), r.report.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  EXPECT_EQ(prompter_.texts().last(), QStringLiteral("2 건의 자료가 변환되었습니다."));
  EXPECT_TRUE(prompter_.texts().first().startsWith(QStringLiteral("총 4 건의 자료입니다.")));
}

TEST_P(ConsentImportTest, TextFileIsCutByTheStoredLayout) {
  // The delivered layout: 1/6, 8/10, 18/2, 25/14, 39/14, 53/13, 66/8, 74/2, 88/6, 94/1.
  QByteArray line = QByteArray(94, ' ');
  auto put = [&line](int pos, const QByteArray& v) { line.replace(pos - 1, v.size(), v); };
  put(1, cp949::encode(QStringLiteral("홍길동")));
  put(8, "C001");
  put(18, "04");
  put(25, "1234567890");
  put(39, "P9");
  put(53, "800101");
  put(66, "20261201");
  put(94, "Y");
  writeFile(QStringLiteral("consents.txt"), line + "\r\n");
  StringGrid g;
  ASSERT_TRUE(ReadConsentTextFile(*dm_, QStringLiteral("출금동의"), home() + QStringLiteral("consents.txt"), g));
  ASSERT_EQ(g.rowCount(), 2);
  EXPECT_EQ(g.rows[1], (QStringList{"홍길동", "C001", "04", "1234567890", "P9", "800101", "20261201", "", "", "Y"}));
  EXPECT_FALSE(ReadConsentTextFile(*dm_, QStringLiteral("없는 양식"), home() + QStringLiteral("consents.txt"), g));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsentImportTest, BothEngines(), EngineName);

}  // namespace

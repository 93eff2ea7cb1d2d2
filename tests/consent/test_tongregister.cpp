// The consent register driven as a user would, with the scripted prompter
// answering its questions.
#include <QPlainTextEdit>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTableWidget>

#include "batches/batchwidgets.h"
#include "convert/TfmCatcPreview.h"
#include "consent/TfmCatcTongRegister.h"
#include "consent/TfmTongRegister.h"
#include "platform/cp949.h"
#include "db/accountno.h"
#include "db/dbtest.h"
#include "platform/clock.h"

using namespace orvan;
using namespace orvan::test;

namespace {

const QString kNoEvidence = QStringLiteral(
    "증빙자료 전송이 안된 자료가 발견 되었습니다.\r\n증빙자료 전송 후 출금 동의 신청 부탁드립니다.\r\n증빙자료 "
    "전송 면제 대상 업체인 경우 은행 정보 설정 화면에서 \r\n증빙자료 제출 구분을 변경하여 주시기 바랍니다.");

class TongRegisterTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName, CorCode, AUTHSENDTYPE) "
                       "VALUES ('2', 1, '면제기관', '04', 'R', 'C001', '면제'), "
                       "('2', 2, '제출기관', '26', 'R', 'C002', '제출')"));
  }
  void consent(const char* inst, const char* bank, const char* account, const char* payer, int status,
               const char* name = "홍길동", const char* jumin = "800101", QVariant resultCd = {}) {
    sql(QStringLiteral("INSERT INTO TongRegister (Giganid, Bankcd, Bankno, NapbuNO, Status, NAME, JuminNO, ResultCD) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {QString::fromLatin1(inst), QString::fromLatin1(bank), QString::fromLatin1(account),
         QString::fromLatin1(payer), status, QString::fromUtf8(name), QString::fromLatin1(jumin), resultCd});
  }
  int statusOf(const char* payer) {
    return scalar(QStringLiteral("SELECT Status FROM TongRegister WHERE NapbuNO = ?"), {QString::fromLatin1(payer)})
        .toInt();
  }
  static int rowOf(TfmTongRegister& w, const char* payer) {
    for (int r = 0; r < w.table().rowCount(); ++r)
      if (w.table().valueAt(r, QStringLiteral("NapbuNO")).toString() == QLatin1String(payer)) return r;
    return -1;
  }
  // Types a new consent into the panel.
  void type(TfmTongRegister& w, const QString& bank, const QString& account, const QString& payer,
            const QString& institution = QStringLiteral("C001")) {
    w.bankBox()->setText(bank);
    w.accountBox()->setText(account);
    w.nameBox()->setText(QStringLiteral("김철수"));
    w.payerBox()->setText(payer);
    w.institutionBox()->setCurrentIndex(qMax(0, w.institutionBox()->findData(institution)));
    // A number the bank's rule doubts is saved anyway.
    if (!IsAccountNoValid(bank, account)) prompter_.answer(Yes);
  }

  ScopedClock clock_{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
};

TEST_F(TongRegisterTest, SaveChecksInOrderWithThePayerNumberLimitsByBank) {
  struct Case {
    const char *bank, *account, *payer, *institution;
    const char* message;  // empty: saved
  };
  const Case cases[] = {
      {"", "1234567890", "P1", "C001", "은행명(은행코드) 항목이 누락되었습니다."},
      {"99", "1234567890", "P1", "C001", "은행코드가 적절하지 않습니다."},
      {"04", "", "P1", "C001", "계좌번호 항목이 누락되었습니다."},
      {"04", "1234567890", "", "C001", "납부자번호를 입력하세요"},
      {"11", "30200000000011", "A1234567890123", "C001", "납부자번호 최대길이는 13자리입니다"},
      {"04", "1234567890", "A123456789012345", "C001", "납부자번호 최대길이는 15자리입니다"},
      {"04", "1234567890", "P1", "", "기관업체를 선택하세요"},
      {"04", "1234567890", "A12345678901234", "C001", ""},
      {"26", "110123456789", "A1234567890123456789", "C001", ""},
  };
  TfmTongRegister w(*dm_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + "/" + c.payer);
    prompter_.clear();
    w.BtnInsertClick();
    ASSERT_TRUE(w.editing());
    type(w, QString::fromLatin1(c.bank), QString::fromLatin1(c.account), QString::fromLatin1(c.payer),
         QString::fromLatin1(c.institution));
    const bool saved = w.BtnSaveClick();
    if (*c.message) {
      EXPECT_FALSE(saved);
      EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(c.message));
      EXPECT_TRUE(w.editing());
      w.BtnCancelClick();
    } else {
      EXPECT_TRUE(saved) << prompter_.lastText().toStdString();
      EXPECT_FALSE(w.editing());
    }
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TongRegister")).toInt(), 2);
  EXPECT_EQ(scalar(QStringLiteral("SELECT Status || ':' || Autoichedate FROM TongRegister WHERE Bankcd = '04'"))
                .toString(),
            QStringLiteral("0:0"));
  EXPECT_EQ(w.allStates()->text(), QStringLiteral("전체(2)"));
  EXPECT_EQ(w.stateItem(0)->text(), QStringLiteral("등록대기(2)"));
}

TEST_F(TongRegisterTest, ADuplicateConsentIsRefusedAndNothingSaved) {
  consent("C001", "04", "1234567890", "P1", 2);
  TfmTongRegister w(*dm_);
  w.BtnInsertClick();
  type(w, QStringLiteral("04"), QStringLiteral("1234567890"), QStringLiteral("p1"));
  EXPECT_FALSE(w.BtnSaveClick());
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("출금동의 등록/해지[자료변환-중복 데이타 발견]\n\r기관:C001,은행:04,"
                                                 "계좌:1234567890,납부자:p1"));
  w.BtnCancelClick();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TongRegister")).toInt(), 1);
}

TEST_F(TongRegisterTest, AConsentBeingSentCannotBeEdited) {
  consent("C001", "04", "1234567890", "P1", 1, "이순신");
  TfmTongRegister w(*dm_);
  w.selectRows({rowOf(w, "P1")});
  w.BtnInsertClick();
  EXPECT_FALSE(w.editing());
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("이순신:상태가 '등록중/해지중' 데이타 입니다."));
}

TEST_F(TongRegisterTest, RegistrationNeedsEvidenceUploadedWithinSevenDaysUnlessExempt) {
  consent("C001", "04", "1234567890", "EXEMPT", 3);
  consent("C002", "26", "110123456789", "FRESH", 3);
  consent("C002", "26", "110123456790", "STALE", 3);
  auto evidence = [&](const char* account, const char* payer, const char* date) {
    sql(QStringLiteral("INSERT INTO Evidential (BANKCD, CUSTNO, CMSSERIALNO, ACCTNO, AUTHTYPE, AUTHFILE, SENDSTATE, "
                       "SENDDATE) VALUES ('26', 'C002', ?, ?, '1', 'f.jpg', '1', ?)"),
        {QString::fromLatin1(payer), QString::fromLatin1(account), QString::fromLatin1(date)});
  };
  evidence("110123456789", "FRESH", "20261208");  // six days ago
  evidence("110123456790", "STALE", "20261206");  // eight days ago
  TfmTongRegister w(*dm_);

  w.selectRows({rowOf(w, "EXEMPT"), rowOf(w, "FRESH")});
  prompter_.answer(Ok);
  w.BtnRegisterClick();
  EXPECT_EQ(prompter_.shown()[0].caption, QStringLiteral("등록신청"));
  EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("선택갯수 = [2] 일괄 신청하시겠습니까?"));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("일괄 등록신청되었습니다."));
  EXPECT_EQ(statusOf("EXEMPT"), 0);
  EXPECT_EQ(statusOf("FRESH"), 0);
  EXPECT_EQ(w.stateItem(0)->text(), QStringLiteral("등록대기(2)"));
  EXPECT_EQ(w.stateItem(3)->text(), QStringLiteral("등록오류(1)"));

  prompter_.clear();
  w.selectRows({rowOf(w, "STALE")});
  w.BtnRegisterClick();
  EXPECT_EQ(prompter_.texts(), QStringList{kNoEvidence});
  EXPECT_EQ(statusOf("STALE"), 3);

  // Nothing chosen: the selection hint.
  prompter_.clear();
  w.selectRows({});
  w.BtnTerminateClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("키보드(Shift)+방향키, 마우스+키보드(CTRL)키를 이용하여 선택하세요"));
}

TEST_F(TongRegisterTest, TerminationStopsAtAFullResidentNumber) {
  consent("C001", "04", "1234567890", "P1", 2, "홍길동", "8001011234567");
  consent("C001", "04", "1234567891", "P2", 2, "김철수", "800101");
  TfmTongRegister w(*dm_);
  w.selectRows({rowOf(w, "P1"), rowOf(w, "P2")});
  prompter_.answer(Ok);
  w.BtnTerminateClick();
  EXPECT_TRUE(prompter_.lastText().startsWith(QStringLiteral("선택 자료에 주민등록번호가 존재합니다.")));
  EXPECT_EQ(statusOf("P1"), 2);

  // The change cuts every full number to the birth date; then it goes.
  prompter_.clear();
  prompter_.answer(Yes);
  w.BtnJuminClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("주민등록번호 자료를 생년월일 변경하는 작업이 완료 되었습니다."));
  EXPECT_EQ(scalar(QStringLiteral("SELECT JuminNO FROM TongRegister WHERE NapbuNO = 'P1'")).toString(),
            QStringLiteral("800101"));
  w.selectRows({rowOf(w, "P1")});
  prompter_.clear();
  prompter_.answer(Ok);
  w.BtnTerminateClick();
  EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("이름 = [홍길동] 를 신청하시겠습니까?"));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("일괄 해지신청되었습니다."));
  EXPECT_EQ(statusOf("P1"), 4);
  EXPECT_EQ(statusOf("P2"), 2);
}

TEST_F(TongRegisterTest, GridShowsStatesResultTextsAndFiltersByState) {
  consent("C002", "26", "110123456789", "A", 2, "가", "800101", 2005);
  consent("C002", "12", "30200000000011", "B", 3, "나", "800101", 10);
  consent("C002", "26", "110123456790", "C", 3, "다", "800101", 10);
  consent("C002", "26", "110123456791", "D", 5, "라");
  TfmTongRegister w(*dm_);
  auto cell = [&](const char* payer, int column) {
    return w.grid()->model()->index(rowOf(w, payer), column).data().toString();
  };
  EXPECT_EQ(cell("A", 0), QStringLiteral("등록완료"));
  EXPECT_EQ(cell("B", 0), QStringLiteral("등록오류"));
  EXPECT_EQ(cell("D", 0), QStringLiteral("해지중"));
  EXPECT_EQ(cell("A", 9), QStringLiteral("[2005]정상처리-이중신청(동일 납부자번호&동일계좌)"));
  EXPECT_EQ(cell("B", 9), QStringLiteral("[10]해더식별코드"));
  EXPECT_EQ(cell("C", 9), QStringLiteral("[10]은행에 문의필요"));
  EXPECT_EQ(w.stateItem(3)->text(), QStringLiteral("등록오류(2)"));
  EXPECT_EQ(w.allStates()->text(), QStringLiteral("전체(4)"));

  w.chooseState(3);
  EXPECT_EQ(w.table().rowCount(), 2);
  EXPECT_FALSE(w.allStates()->isChecked());
  w.BtnSelectAllClick();
  EXPECT_EQ(w.countLabel()->text(), QStringLiteral("선택갯수:[2]/[2]"));
  w.chooseState(-1);
  EXPECT_EQ(w.table().rowCount(), 4);
  EXPECT_TRUE(w.allStates()->isChecked());
}

TEST_F(TongRegisterTest, BackToWaitingContinuousEntryAndSorting) {
  consent("C001", "04", "1234567890", "P0", 0, "대기중");
  consent("C001", "04", "1234567891", "P1", 3);
  consent("C001", "04", "1234567892", "P2", 7);
  TfmTongRegister w(*dm_);
  w.selectRows({rowOf(w, "P0"), rowOf(w, "P1")});
  w.BtnResetClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("대기중:데이타를 삭제하셔야 합니다."));
  EXPECT_EQ(statusOf("P1"), 3);
  w.selectRows({rowOf(w, "P1"), rowOf(w, "P2")});
  prompter_.answer(Ok);
  w.BtnResetClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("일괄 재신청되었습니다."));
  EXPECT_EQ(statusOf("P1"), 0);
  EXPECT_EQ(statusOf("P2"), 4);

  // Sorted by state, then account: the terminations come last.
  w.setSort(1);
  EXPECT_EQ(w.table().valueAt(2, QStringLiteral("NapbuNO")).toString(), QStringLiteral("P2"));

  // In continuous mode a saved new consent opens the next one.
  w.setContinuous(true);
  w.BtnInsertClick();
  type(w, QStringLiteral("04"), QStringLiteral("1234567893"), QStringLiteral("P3"));
  EXPECT_TRUE(w.BtnSaveClick()) << prompter_.lastText().toStdString();
  EXPECT_TRUE(w.editing());
  EXPECT_TRUE(w.payerBox()->text().isEmpty());
  w.BtnCancelClick();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TongRegister")).toInt(), 4);
}

TEST_F(TongRegisterTest, BulkRegistrationFromATextFileThroughThePreview) {
  consent("C001", "04", "1234567890", "P1", 2);
  // Two rows in the delivered layout, the first already registered.
  auto line = [](const char* account, const char* payer) {
    QByteArray l(94, ' ');
    auto put = [&l](int pos, const QByteArray& v) { l.replace(pos - 1, v.size(), v); };
    put(1, cp949::encode(QStringLiteral("홍길동")));
    put(8, "C001");
    put(18, "04");
    put(25, account);
    put(39, payer);
    put(53, "800101");
    return QByteArray(l + "\r\n");
  };
  writeFile(QStringLiteral("in.txt"), line("1234567890", "P1") + line("1234567899", "P9"));
  TfmTongRegister w(*dm_);
  int previews = 0;
  SetModalRunner([&](QWidget& window) {
    if (auto* d = qobject_cast<TfmCatcTongRegister*>(&window)) {
      d->BtnConvertClick();  // nothing chosen yet
      d->fileBox()->setText(home() + QStringLiteral("in.txt"));
      d->BtnConvertClick();
    } else if (auto* p = qobject_cast<TfmCatcPreview*>(&window)) {
      ++previews;
      EXPECT_EQ(p->grid()->rowCount(), 2);
      EXPECT_EQ(p->statusLabel()->text(), QStringLiteral(" 전체=[2],오류=[0]"));
      EXPECT_TRUE(p->errorsBox()->toPlainText().isEmpty());
      ASSERT_TRUE(p->applyButton()->isEnabled());
      p->applyButton()->click();
    }
  });
  w.BtnReadDataClick();
  SetModalRunner(nullptr);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(prompter_.texts().first(), QStringLiteral("파일을 선택하십시요!"));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("1 건의 자료가 변환되었습니다."));
  EXPECT_EQ(statusOf("P9"), 0);
  // The register shows the waiting rows and the new counts.
  EXPECT_EQ(w.table().rowCount(), 1);
  EXPECT_EQ(w.stateItem(0)->text(), QStringLiteral("등록대기(1)"));
  EXPECT_TRUE(readFile(QStringLiteral("Temp/출금동의신청.txt")).startsWith(cp949::encode(QStringLiteral("-->[중복]"))));
}

TEST_F(TongRegisterTest, SearchFindsByEveryFilledBox) {
  consent("C001", "04", "1234567890", "P1", 0, "홍길동");
  consent("C001", "04", "1234567891", "P2", 0, "홍길동");
  TfmTongRegister w(*dm_);
  TfmFindRegister f(w.table(), w.grid());
  f.box(0)->setText(QStringLiteral("홍길동"));
  f.box(3)->setText(QStringLiteral("P2"));
  EXPECT_TRUE(f.find(true));
  EXPECT_EQ(w.table().text(QStringLiteral("NapbuNO")), QStringLiteral("P2"));
  EXPECT_FALSE(f.find(false));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("더이상 조건에 해당하는 자료가 없습니다."));
  f.box(3)->setText(QStringLiteral("P3"));
  EXPECT_FALSE(f.find(true));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("조건에 해당하는 자료가 없습니다."));
}

TEST_F(TongRegisterTest, Screenshot) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  consent("C002", "26", "110123456789", "A", 2, "가나다", "800101", 2005);
  consent("C002", "12", "30200000000011", "B", 3, "라마바", "800101", 10);
  consent("C001", "04", "1234567890", "C", 0, "사아자", "800101");
  consent("C001", "04", "1234567891", "D", 5, "차카타", "800101");
  TfmTongRegister w(*dm_);
  w.show();
  w.selectRows({rowOf(w, "A"), rowOf(w, "C")});
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/consent_register.png")));

  TfmCatcTongRegister bulk(*dm_);
  bulk.fileBox()->setText(QStringLiteral("/home/user/consents.txt"));
  bulk.show();
  QApplication::processEvents();
  EXPECT_TRUE(bulk.grab().save(dir + QStringLiteral("/consent_bulk.png")));

  StringGrid g;
  g.rows << QStringList{"이름", "기관업체코드", "은행코드", "계좌번호", "납부자번호",
                        "실명번호", "고객신청일자", "자동납부일자", "지점코드", "실명번호검사"}
         << QStringList{"홍길동", "C001", "04", "123-456-7890", "P1", "800101", "2026-12-01", "", "", "Y"}
         << QStringList{"김철수", "", "04", "1234567892", "P3", "", "", "", "", ""}
         << QStringList{"이영희", "C001", "04", "12AB56", "P4", "", "", "", "", ""};
  const ConsentImportCheck check = CheckConsentImport(*dm_, g, 0);
  TfmCatcPreview preview({check.grid, check.errors, check.recheck, check.status()});
  preview.show();
  QApplication::processEvents();
  EXPECT_TRUE(preview.grab().save(dir + QStringLiteral("/consent_preview.png")));
}

}  // namespace

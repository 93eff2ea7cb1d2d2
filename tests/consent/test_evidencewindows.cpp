// The key dialog and the evidence window, offscreen with the scripted
// prompter; pictures of both when SCREENSHOT_DIR is set.
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "consent/TfmEvidentialAuthkey.h"
#include "consent/TfmEvidentialFile.h"
#include "consent/evidencetest.h"

namespace orvan {
namespace {

// Drives the key dialog and the evidence window through their accessors and slot methods, with
// messages and file choices going through the scripted prompter instead of real dialogs. The
// fixture registers two institutions and three consents: A1 with a 500-byte picture dated today,
// A2 with no evidence, and B1 with an evidence record given no data. After each action the tests
// check the grid, the EvidentialAuthKey and Evidential tables, and the files under home(); rowOf
// finds rows by payer number so the grid's row order is never relied on.
class EvidenceWindowTest : public test::EvidenceTest {
 protected:
  void SetUp() override {
    EvidenceTest::SetUp();
    institution(1, QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("제출"));
    institution(2, QStringLiteral("C002"), QStringLiteral("04"), QStringLiteral("일부면제"));
    a = consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("11122233"), QStringLiteral("A1"),
                QStringLiteral("8001011234567"), QStringLiteral("홍길동"));
    b = consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("44455566"), QStringLiteral("A2"),
                QStringLiteral("1234567890"), QStringLiteral("김철수"));
    c = consent(QStringLiteral("C002"), QStringLiteral("04"), QStringLiteral("77788899"), QStringLiteral("B1"),
                QStringLiteral("7505052345678"), QStringLiteral("이영희"));
    evidence(a, QStringLiteral("1"), QStringLiteral("C001_26_A1.jpg"), QByteArray(500, 'x'), QStringLiteral("1"),
             QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    evidence(c, QStringLiteral("4"), QStringLiteral("C002_04_B1.mp3"));
  }
  int rowOf(QTableWidget* g, const QString& payer) {
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->item(r, TfmEvidentialFile::colPayerNo)->text() == payer) return r;
    return -1;
  }
  SelectedConsent a, b, c;
};

TEST_F(EvidenceWindowTest, KeyDialogStoresTheKeyAndWritesTheConfigurationOnEveryClose) {
  {
    TfmEvidentialAuthkey d(*dm_);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("증빙자료 암호화키 등록"));
    EXPECT_EQ(d.sendIdEdit()->maxLength(), 10);
    EXPECT_EQ(d.authKeyEdit()->maxLength(), 64);
    // Lower case and a trailing space: the stored values come out upper case and trimmed.
    d.sendIdEdit()->setText(QStringLiteral("send01"));
    d.authKeyEdit()->setText(QStringLiteral("key1 "));
    d.okButton()->click();
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT SendId || '/' || AuthKey FROM EvidentialAuthKey")).toString(),
            QStringLiteral("SEND01/KEY1"));
  EXPECT_TRUE(readFile(QStringLiteral("conf/org.conf")).endsWith("SEND01=KEY1\r\n"));
  // A hand-written wyznet.conf must survive the dialog unchanged.
  const QByteArray wyznet("url=https://kept.example:8443/webapi\r\n");
  writeFile(QStringLiteral("conf/wyznet.conf"), wyznet);
  {
    // Cancel leaves the table and still writes the configuration.
    TfmEvidentialAuthkey d(*dm_);
    // The dialog opens showing the stored pair.
    EXPECT_EQ(d.sendIdEdit()->text(), QStringLiteral("SEND01"));
    EXPECT_EQ(d.authKeyEdit()->text(), QStringLiteral("KEY1"));
    d.authKeyEdit()->setText(QStringLiteral("key2"));
    d.cancelButton()->click();
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT AuthKey FROM EvidentialAuthKey")).toString(), QStringLiteral("KEY1"));
  EXPECT_TRUE(readFile(QStringLiteral("conf/org.conf")).endsWith("SEND01=KEY2\r\n"));
  EXPECT_EQ(readFile(QStringLiteral("conf/wyznet.conf")), wyznet);
  {
    // A blank key writes nothing.
    QFile::remove(home() + QStringLiteral("conf/org.conf"));
    TfmEvidentialAuthkey d(*dm_);
    d.authKeyEdit()->setText(QStringLiteral("  "));
    d.cancelButton()->click();
  }
  EXPECT_FALSE(QFile::exists(home() + QStringLiteral("conf/org.conf")));
}

TEST_F(EvidenceWindowTest, KeyDialogReportsAKeyItCouldNotStore) {
  TfmEvidentialAuthkey d(*dm_);
  // The table is dropped after the dialog has loaded, so only the store on OK fails.
  sql(QStringLiteral("DROP TABLE EvidentialAuthKey"));
  d.sendIdEdit()->setText(QStringLiteral("SEND01"));
  d.authKeyEdit()->setText(QStringLiteral("KEY1"));
  d.okButton()->click();
  // Exactly one message, of the Error kind, and org.conf is written regardless.
  ASSERT_EQ(prompter_.shown().size(), 1u);
  EXPECT_EQ(prompter_.shown().front().kind, MsgKind::Error);
  EXPECT_TRUE(readFile(QStringLiteral("conf/org.conf")).endsWith("SEND01=KEY1\r\n"));
}

TEST_F(EvidenceWindowTest, EvidenceWindowSearchesAttachesAndSaves) {
  // A file left in AUTHTEMP is cleared when the window is built.
  writeFile(QStringLiteral("AUTHTEMP/left.jpg"), "left over");
  TfmEvidentialFile w(*dm_);
  EXPECT_FALSE(QFile::exists(home() + QStringLiteral("AUTHTEMP/left.jpg")));
  EXPECT_EQ(w.institutionCombo()->itemText(0), QStringLiteral("전부"));
  // 전부 plus one entry for each of the two institutions.
  EXPECT_EQ(w.institutionCombo()->count(), 3);
  QTableWidget* g = w.grid();
  EXPECT_EQ(g->columnCount(), 13);
  // The changed-flag column exists but is hidden; later checks read it to see which rows were
  // edited.
  EXPECT_TRUE(g->isColumnHidden(TfmEvidentialFile::colChanged));

  w.btnSearchClick();
  ASSERT_EQ(g->rowCount(), 3);
  const int ra = rowOf(g, QStringLiteral("A1"));
  const int rc = rowOf(g, QStringLiteral("B1"));
  // Kind 1 reads 서면; the file check reads 파일정상 for A1's stored file, 파일없음 for B1's record without
  // data, and nothing for A2, which has no record.
  EXPECT_EQ(g->item(ra, TfmEvidentialFile::colKind)->text(), QStringLiteral("서면"));
  EXPECT_EQ(g->item(ra, TfmEvidentialFile::colState)->text(), QStringLiteral("사용전"));
  EXPECT_EQ(g->item(ra, TfmEvidentialFile::colFileCheck)->text(), QStringLiteral("파일정상"));
  EXPECT_EQ(g->item(rc, TfmEvidentialFile::colFileCheck)->text(), QStringLiteral("파일없음"));
  EXPECT_EQ(g->item(rowOf(g, QStringLiteral("A2")), TfmEvidentialFile::colFileCheck)->text(), QString());

  // Filters: one institution, the unregistered, a name.
  w.institutionCombo()->setCurrentIndex(2);
  // Picking an institution shows its code at once, before any search.
  EXPECT_EQ(w.corCodeLabel()->text(), QStringLiteral("C002"));
  w.btnSearchClick();
  EXPECT_EQ(g->rowCount(), 1);
  w.institutionCombo()->setCurrentIndex(0);
  // Button 1 keeps only consents without evidence, which leaves A2.
  w.registeredGroup()->button(1)->setChecked(true);
  w.btnSearchClick();
  ASSERT_EQ(g->rowCount(), 1);
  EXPECT_EQ(g->item(0, TfmEvidentialFile::colPayerNo)->text(), QStringLiteral("A2"));
  w.registeredGroup()->button(0)->setChecked(true);
  // The name part matches only 김철수, A2's holder.
  w.searchEdit()->setText(QStringLiteral("철"));
  w.btnSearchClick();
  ASSERT_EQ(g->rowCount(), 1);

  // A file before a kind is refused; a file over the kind's limit too.
  w.fileCellDoubleClick(0);
  EXPECT_EQ(prompter_.texts().last(), QStringLiteral("파일 등록 전에 종류를 선택 하여야 합니다."));
  w.kindCellClick(0);
  EXPECT_TRUE(w.kindCombo()->isVisibleTo(&w));
  // Combo index 1 is saved as AUTHTYPE 2, as the check after saving shows; choosing hides the
  // combo and flags the row as changed.
  w.kindChosen(1);  // 공인인증: 5120 bytes at most
  EXPECT_FALSE(w.kindCombo()->isVisibleTo(&w));
  EXPECT_EQ(g->item(0, TfmEvidentialFile::colChanged)->text(), QStringLiteral("1"));
  writeFile(QStringLiteral("pick/big.der"), QByteArray(5121, 'b'));
  prompter_.chooseFile(home() + QStringLiteral("pick/big.der"));
  w.fileCellDoubleClick(0);
  // One byte over the 5120-byte limit: the message names the limit and the file cell stays empty.
  EXPECT_EQ(prompter_.texts().last(), QStringLiteral("파일 사이즈가 큽니다.\r\n공인인증파일은 5K이하만 사용 가능 합니다."));
  EXPECT_EQ(g->item(0, TfmEvidentialFile::colFile)->text(), QString());
  writeFile(QStringLiteral("pick/cert.der"), QByteArray(5120, 'c'));
  prompter_.chooseFile(home() + QStringLiteral("pick/cert.der"));
  w.fileCellDoubleClick(0);
  // The chosen file is renamed from the consent's two codes and payer number, keeping its
  // extension: C001, 26, A2 and .der.
  EXPECT_EQ(g->item(0, TfmEvidentialFile::colFile)->text(), QStringLiteral("C001_26_A2.der"));

  // Saving copies the file into AUTHFILE under that name and records kind 2 with send state 0.
  w.btnSaveClick();
  EXPECT_EQ(prompter_.texts().last(), QStringLiteral("증빙 자료 등록이 완료 되었습니다."));
  EXPECT_EQ(readFile(QStringLiteral("AUTHFILE/C001_26_A2.der")), QByteArray(5120, 'c'));
  EXPECT_EQ(scalar(QStringLiteral("SELECT AUTHTYPE || AUTHFILE || SENDSTATE FROM Evidential WHERE CMSSERIALNO = 'A2'"))
                .toString(),
            QStringLiteral("2C001_26_A2.der0"));
  // The grid is searched again with the same filter and now shows A2's file as present.
  ASSERT_EQ(g->rowCount(), 1);
  EXPECT_EQ(g->item(0, TfmEvidentialFile::colFileCheck)->text(), QStringLiteral("파일정상"));

  // A changed kind alone keeps the state and the date of the upload.
  w.searchEdit()->clear();
  w.btnSearchClick();
  const int row = rowOf(g, QStringLiteral("A1"));
  w.kindCellClick(row);
  // Index 2 saves as AUTHTYPE 3; with no new file A1's send state of 1 stays.
  w.kindChosen(2);
  w.btnSaveClick();
  EXPECT_EQ(scalar(QStringLiteral("SELECT AUTHTYPE || SENDSTATE FROM Evidential WHERE CMSSERIALNO = 'A1'")).toString(),
            QStringLiteral("31"));
}

TEST_F(EvidenceWindowTest, TheKindComboGoesAwayWhenLeft) {
  TfmEvidentialFile w(*dm_);
  // Shown and made active, so focus really moves when another widget takes it.
  w.show();
  QApplication::setActiveWindow(&w);
  w.btnSearchClick();
  w.kindCellClick(0);
  QApplication::processEvents();
  ASSERT_TRUE(w.kindCombo()->isVisible());
  ASSERT_TRUE(w.kindCombo()->hasFocus());
  // Moving focus away is enough to hide the combo.
  w.searchEdit()->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(w.kindCombo()->isVisible());
  // Choosing afterwards changes nothing: the combo belongs to no row now.
  w.kindChosen(3);
  for (int r = 0; r < w.grid()->rowCount(); ++r)
    EXPECT_NE(w.grid()->item(r, TfmEvidentialFile::colChanged)->text(), QStringLiteral("1"));
}

TEST_F(EvidenceWindowTest, ASaveThatWouldTakeAnotherAccountsKeyTouchesNoFile) {
  // Same bank, institution and payer number as A1, another account.
  consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("99999999"), QStringLiteral("A1"),
          QStringLiteral("800101"), QStringLiteral("박민수"));
  TfmEvidentialFile w(*dm_);
  // With search field 2 and this account number, only the new consent is listed.
  w.searchCombo()->setCurrentIndex(2);
  w.searchEdit()->setText(QStringLiteral("99999999"));
  w.btnSearchClick();
  ASSERT_EQ(w.grid()->rowCount(), 1);
  w.kindCellClick(0);
  w.kindChosen(0);
  writeFile(QStringLiteral("pick/other.jpg"), "other");
  prompter_.chooseFile(home() + QStringLiteral("pick/other.jpg"));
  w.fileCellDoubleClick(0);
  // The window gives the new file the name A1's picture already has in AUTHFILE.
  ASSERT_EQ(w.grid()->item(0, TfmEvidentialFile::colFile)->text(), QStringLiteral("C001_26_A1.jpg"));
  w.btnSaveClick();
  // The save must not report success, must leave A1's 500 bytes in place and must add no
  // Evidential row to the two there.
  EXPECT_NE(prompter_.texts().last(), QStringLiteral("증빙 자료 등록이 완료 되었습니다."));
  EXPECT_EQ(readFile(QStringLiteral("AUTHFILE/C001_26_A1.jpg")), QByteArray(500, 'x'));
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Evidential")).toInt(), 2);
}

TEST_F(EvidenceWindowTest, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  // Stored before the dialog opens, so the picture shows a filled-in pair.
  SaveEvidenceKey(*dm_, QStringLiteral("SEND01"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
  {
    TfmEvidentialAuthkey d(*dm_);
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(dir + QStringLiteral("/evidence_key.png")));
    d.hide();
  }
  TfmEvidentialFile w(*dm_);
  w.show();
  w.btnSearchClick();
  // The picture is taken with the kind combo open on A2's row.
  w.kindCellClick(rowOf(w.grid(), QStringLiteral("A2")));
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/evidence_files.png")));
}

}  // namespace
}  // namespace orvan

// The settings, information, notice, memo and about windows, offscreen with
// the scripted prompter.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/TfmMain.h"
#include "comm/ediconfig.h"
#include "common/messages.h"
#include "common/paths.h"
#include "db/dbtest.h"
#include "maint/TfmAbout.h"
#include "maint/TfmConfig.h"
#include "db/engine.h"
#include "maint/TfmFileView.h"
#include "maint/TfmInfoDlg.h"
#include "maint/TfrmNotice.h"
#include "maint/memofile.h"
#include "platform/inifile.h"
#include "platform/registry.h"

using namespace orvan;
using orvan::test::DbTest;

namespace {

class MaintWindows : public DbTest {
 protected:
  void addInstitution(int id, const char* bank) {
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName) VALUES ('1', ?, ?, ?, 'R')"),
        {id, QStringLiteral("기관%1").arg(id), QString::fromLatin1(bank)});
  }
  QByteArray rawPassword() const {
    return IniFile(paths().iniPath).readRaw(QStringLiteral("General"), QStringLiteral("Password"));
  }
};

TEST_F(MaintWindows, PasswordChangeRules) {
  const QString wrongOld = QStringLiteral("\"기존비밀번호\"가 틀리게 입력되었습니다.");
  const QString mismatch = QStringLiteral("\"새 비밀번호\"와 \"확인 비밀번호\"가 틀리게 입력되었습니다.");
  const struct {
    const char *old, *fresh, *confirm;
    bool closes;
    QString message;
    const char* storedAfter;
  } cases[] = {
      {"old1", "new1", "new1", true, {}, "new1"},
      {"bad", "new1", "new1", false, wrongOld, "old1"},
      {"old1", "new1", "new2", false, mismatch, "old1"},
      {"", "", "", true, {}, "old1"},       // all three empty keep the password
      {"bad", "", "x", true, {}, "old1"},   // no new password: nothing is checked or changed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old + std::string("/") + c.fresh + "/" + c.confirm);
    WriteProgramPassword(QStringLiteral("old1"));
    prompter_.clear();
    TfmConfig d(dm_.get());
    d.edtOld()->setText(QString::fromUtf8(c.old));
    d.edtNew()->setText(QString::fromUtf8(c.fresh));
    d.edtConfirm()->setText(QString::fromUtf8(c.confirm));
    d.btnOk()->click();
    EXPECT_EQ(d.result() == QDialog::Accepted, c.closes);
    EXPECT_EQ(prompter_.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    EXPECT_TRUE(CheckProgramPassword(QString::fromUtf8(c.storedAfter)));
  }
  EXPECT_EQ(TfmConfig(dm_.get()).edtNew()->echoMode(), QLineEdit::Password);
}

TEST_F(MaintWindows, AnOldComplementedPasswordIsCheckedAndReplacedByTheNewHash) {
  IniFile(paths().iniPath).writeRaw(QStringLiteral("General"), QStringLiteral("Password"), QByteArray("\x9e\x9d"));  // "ab"
  TfmConfig d(dm_.get());
  d.edtOld()->setText(QStringLiteral("ab"));
  d.edtNew()->setText(QStringLiteral("새암호"));
  d.edtConfirm()->setText(QStringLiteral("새암호"));
  d.btnOk()->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(rawPassword().startsWith("utf8:$argon2id$"));
  EXPECT_TRUE(CheckProgramPassword(QStringLiteral("새암호")));
  EXPECT_FALSE(CheckProgramPassword(QStringLiteral("ab")));
}

TEST_F(MaintWindows, TheDatabasePageStoresTheServerAddressWithoutItsPassword) {
  struct Case {
    const char* typed;
    bool closes;
    const char* stored;  // the ini value after OK
  } cases[] = {
      {"postgresql://kim:secret@db.office/orvan", true, "postgresql://kim@db.office:5432/orvan"},
      {"http://db.office/orvan", false, "postgresql://kim@db.office:5432/orvan"},  // refused, nothing changed
      {"  ", true, ""},                                                           // back to the file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    prompter_.clear();
    TfmConfig d(dm_.get());
    d.edtDatabase()->setText(QString::fromUtf8(c.typed));
    d.btnOk()->click();
    EXPECT_EQ(d.result() == QDialog::Accepted, c.closes);
    EXPECT_EQ(prompter_.texts().isEmpty(), c.closes);
    EXPECT_EQ(IniFile(paths().iniPath).readString(QStringLiteral("General"), QStringLiteral("Database")),
              QString::fromUtf8(c.stored));
  }
  // Opened again, the page shows what is stored.
  WriteDatabaseSetting(QStringLiteral("postgresql://lee@db/orvan"));
  EXPECT_EQ(TfmConfig(dm_.get()).edtDatabase()->text(), QStringLiteral("postgresql://lee@db:5432/orvan"));
  WriteDatabaseSetting(QString());
}

TEST_F(MaintWindows, BankPagesShowOnlyWithTheirInstitutionsAndHiddenSwitchesStayUntouched) {
  WriteIniSwitch(QStringLiteral("JoheungNumber"), true);
  WriteIniSwitch(QStringLiteral("PeopleLocalOnly"), true);
  {
    TfmConfig d(dm_.get());
    EXPECT_EQ(d.pageCaptions(), (QStringList{QStringLiteral("비밀번호"), QStringLiteral("주택은행"), QStringLiteral("기타 설정"),
                                             QStringLiteral("데이터베이스")}));
    d.chkJoheung()->setChecked(false);  // even a box that somehow changes cannot store
    d.chkCms()->setChecked(true);
    d.btnOk()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(ReadIniSwitch(QStringLiteral("JoheungNumber")));
  EXPECT_TRUE(ReadIniSwitch(QStringLiteral("PeopleLocalOnly")));
  EXPECT_TRUE(ReadIniSwitch(QStringLiteral("UseNewCmsLayout")));
  EXPECT_TRUE(flags().useNewCmsLayout);

  addInstitution(1, "21");
  addInstitution(2, "04");
  prompter_.clear();
  TfmConfig d(dm_.get());
  EXPECT_EQ(d.pageCaptions(), (QStringList{QStringLiteral("비밀번호"), QStringLiteral("조흥은행"), QStringLiteral("국민은행"),
                                           QStringLiteral("주택은행"), QStringLiteral("기타 설정"), QStringLiteral("데이터베이스")}));
  EXPECT_TRUE(prompter_.texts().isEmpty()) << "loading the boxes says nothing";
  EXPECT_TRUE(d.chkJoheung()->isChecked());
  d.chkJoheung()->setChecked(false);
  d.chkPeople()->setChecked(false);
  EXPECT_EQ(prompter_.texts(),
            (QStringList{QStringLiteral("조흥은행이 제공하는 실명번호 검증 기능의 사용여부는 은행과 협의하여 설정해야 합니다."),
                         QStringLiteral("국민은행 계좌만 대상으로 작업할지의 여부는 은행과 협의하여 설정해야 합니다.")}));
  d.btnCancel()->click();
  EXPECT_TRUE(ReadIniSwitch(QStringLiteral("JoheungNumber")));
  TfmConfig again(dm_.get());
  again.chkJoheung()->setChecked(false);
  again.btnOk()->click();
  EXPECT_FALSE(ReadIniSwitch(QStringLiteral("JoheungNumber")));
  EXPECT_FALSE(flags().joheungNumber);
}

TEST_F(MaintWindows, InformationDialogShowsSettingsInstitutionsAndARunningClock) {
  InitEdiConfig();
  Registry::user().writeString(EdiUserInfoKey(), QStringLiteral("LoginID"), QStringLiteral("ORV01"));
  {
    TfmInfoDlg d(dm_.get());
    EXPECT_EQ(d.value(QStringLiteral("기관코드 설정")), QStringLiteral("설정되어 있지 않음"));
    EXPECT_EQ(d.value(QStringLiteral("CorvaneID")), QStringLiteral("ORV01"));
    EXPECT_EQ(d.value(QStringLiteral("비밀번호")), QStringLiteral("없음"));
    EXPECT_EQ(d.value(QStringLiteral("프로그램 경로")), paths().applicationDir);
    EXPECT_EQ(d.clockTimer()->interval(), 100);
    EXPECT_TRUE(d.clockTimer()->isActive());
  }
  addInstitution(1, "20");
  addInstitution(2, "04");
  TfmInfoDlg d(dm_.get());
  EXPECT_EQ(d.value(QStringLiteral("기관코드 설정")), QStringLiteral("2 개 설정되어 있음"));
}

TEST_F(MaintWindows, DeletingTheNoticeKeepsItsTextAndTheMainWindowThenHasNone) {
  writeFile(QStringLiteral("Result/Notice.inf"), test::cp("12월 31일은 휴무입니다."));
  auto* n = new TfrmNotice(NoticeFilePath());
  EXPECT_EQ(n->text()->toPlainText(), QStringLiteral("12월 31일은 휴무입니다."));
  prompter_.answer(No);
  n->btnDelete()->click();
  EXPECT_TRUE(NoticeFileExists());
  prompter_.answer(Yes);
  n->btnDelete()->click();
  EXPECT_FALSE(NoticeFileExists());
  EXPECT_EQ(n->text()->toPlainText(), QStringLiteral("12월 31일은 휴무입니다."));
  EXPECT_EQ(prompter_.texts(), (QStringList{QStringLiteral("삭제 ?"), QStringLiteral("삭제 ?")}));
  n->close();

  prompter_.clear();
  TfmMain main(dm_.get(), {});
  main.action(QStringLiteral("itmNotice"))->trigger();
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("공지사항 파일이 없습니다.")});
}

TEST_F(MaintWindows, MemoViewerLoadsReloadsAndPrints) {
  auto* v = new TfmFileView;
  EXPECT_EQ(v->windowTitle(), QStringLiteral("메모 파일 보기"));
  EXPECT_FALSE(v->btnPrint()->isEnabled());

  writeFile(QStringLiteral("memo.txt"), test::cp("첫째 줄\r\n둘째 줄\r\n"));
  prompter_.chooseFile(home() + QStringLiteral("memo.txt"));
  v->btnOpenClick();
  EXPECT_EQ(v->text()->toPlainText(), QStringLiteral("첫째 줄\n둘째 줄\n"));
  EXPECT_EQ(v->windowTitle(), QStringLiteral("메모 파일 보기 - ") + home() + QStringLiteral("memo.txt"));
  EXPECT_TRUE(v->btnPrint()->isEnabled());
  EXPECT_EQ(prompter_.fileRequests().back().directory, paths().applicationDir);

  // Activation reads the file again.
  writeFile(QStringLiteral("memo.txt"), test::cp("바뀐 내용"));
  v->FormActivate();
  EXPECT_EQ(v->text()->toPlainText(), QStringLiteral("바뀐 내용"));

  // Printing goes to the printer the print dialog confirms, titled by the file.
  const QString pdf = home() + QStringLiteral("memo.pdf");
  v->confirmPrint = [&](QPrinter& p, QWidget*) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
    return true;
  };
  v->btnPrintClick();
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  EXPECT_EQ(v->printer().docName(), home() + QStringLiteral("memo.txt"));

  // The notice file is named as such.
  writeFile(QStringLiteral("Result/Notice.inf"), test::cp("공지"));
  ASSERT_TRUE(v->LoadFile(NoticeFilePath()));
  EXPECT_EQ(v->windowTitle(), QStringLiteral("메모 파일 보기 - 공지사항"));

  // A file that cannot be read leaves the viewer empty with printing off.
  prompter_.chooseFile(home() + QStringLiteral("missing.txt"));
  v->btnOpenClick();
  EXPECT_TRUE(v->text()->toPlainText().isEmpty());
  EXPECT_FALSE(v->btnPrint()->isEnabled());
  EXPECT_EQ(v->windowTitle(), QStringLiteral("메모 파일 보기"));
  v->close();
}

// Notices come as rich text: the viewers show their text and formats,
// never their codes.
TEST(RichText, TheTextOfTheSubsetNoticesUse) {
  struct Case {
    const char* what;
    QByteArray rtf;
    QString text;
  } cases[] = {
      {"code page 949 escapes, tables and paragraphs",
       "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}}"
       "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\lang1042\\f0\\fs20 "
       "\\'b0\\'f8\\'c1\\'f6\\'bb\\'e7\\'c7\\'d7\\par\r\n\\tab 1.\\cf1\\b  \\'c1\\'a1\\'b0\\'cb\\cf0\\b0\\par\r\n}",
       QStringLiteral("공지사항\n\t1. 점검\n")},
      {"Unicode characters with their stand-ins skipped", "{\\rtf1\\uc1 A\\u54620?B\\u-10179\\'3f\\u56832?}",
       QStringLiteral("A한B") + QString::fromUtf16(u"\U0001F600")},
      {"two stand-in characters", "{\\rtf1\\uc2 x\\u44277\\'b0\\'f8y}", QStringLiteral("x공y")},
      {"escaped symbols", "{\\rtf1 a\\\\b\\{c\\}\\~d}", QStringLiteral("a\\b{c}") + QChar(0x00A0) + QStringLiteral("d")},
      {"ignorable and skipped destinations",
       "{\\rtf1{\\*\\generator Riched20 10.0;}{\\info{\\author me}}{\\stylesheet{\\s0 Normal;}}"
       "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}!}",
       QStringLiteral("link!")},
      {"a group keeps its format to itself", "{\\rtf1 a{\\b b}c}", QStringLiteral("abc")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(IsRichText(c.rtf));
    EXPECT_EQ(ReadRichText(c.rtf).plainText(), c.text);
  }
  EXPECT_FALSE(IsRichText("plain {\\rtf1} later"));

  const MemoDocument doc = ReadRichText(cases[0].rtf);
  const auto bold = std::find_if(doc.runs.begin(), doc.runs.end(), [](const MemoRun& r) { return r.bold; });
  ASSERT_NE(bold, doc.runs.end());
  EXPECT_EQ(bold->text, QStringLiteral(" 점검"));
  EXPECT_TRUE(bold->coloured);
  EXPECT_EQ(bold->colour, 0xFF0000u);
  EXPECT_EQ(bold->pointSize, 10);
  const MemoDocument grouped = ReadRichText("{\\rtf1 a{\\b b}c}");
  ASSERT_EQ(grouped.runs.size(), 3u);
  EXPECT_TRUE(grouped.runs[1].bold);
  EXPECT_FALSE(grouped.runs[2].bold);
}

TEST_F(MaintWindows, RichTextNoticesShowTheirTextInBothViewers) {
  writeFile(QStringLiteral("Result/Notice.inf"),
            "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0\\fcharset129 Gulim;}}\\f0\\b \\'b0\\'f8\\'c1\\'f6\\b0\\par "
            "\\'bc\\'db\\'bd\\'c5\\tab 16:00\\par}");
  const QString text = QStringLiteral("공지\n송신\t16:00\n");
  auto* n = new TfrmNotice(NoticeFilePath());
  EXPECT_EQ(n->findChild<QTextEdit*>()->toPlainText(), text);
  n->close();
  auto* v = new TfmFileView;
  ASSERT_TRUE(v->LoadFile(NoticeFilePath()));
  EXPECT_EQ(v->text()->toPlainText(), text);
  EXPECT_EQ(v->windowTitle(), QStringLiteral("메모 파일 보기 - 공지사항"));
  QTextCursor first(v->text()->document());
  first.movePosition(QTextCursor::Right);
  EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
  v->close();
}

TEST_F(MaintWindows, MemoViewerFontAppliesToTheWholeText) {
  auto* v = new TfmFileView;
  writeFile(QStringLiteral("memo.txt"), "abc");
  ASSERT_TRUE(v->LoadFile(home() + QStringLiteral("memo.txt")));
  v->chooseFont = [](QFont& f, QWidget*) {
    f = QFont(QStringLiteral("NanumMyeongjo"), 17);
    return true;
  };
  v->btnFontClick();
  EXPECT_EQ(v->text()->document()->defaultFont().pointSize(), 17);
  v->close();
}

TEST_F(MaintWindows, AboutBoxShowsTheTitleAndTheProductLine) {
  SetApplicationTitle(QStringLiteral("일반은행용 펌뱅킹 서비스"));
  TfmAbout a;
  EXPECT_EQ(a.windowTitle(), QStringLiteral("일반은행용 펌뱅킹 서비스"));
  EXPECT_EQ(a.findChild<QLabel*>(QStringLiteral("lblProduct"))->text(), QStringLiteral("Corvane - 일반은행용 펌뱅킹"));
  EXPECT_EQ(a.btnOk()->text(), QStringLiteral("  확 인"));
}

TEST_F(MaintWindows, TheMainWindowRunsTheBackupCommandAndIsUsableAfterwards) {
  QDir().mkpath(home() + QStringLiteral("usb"));
  TfmMain main(dm_.get(), {});
  prompter_.chooseFile(home() + QStringLiteral("usb"));
  main.action(QStringLiteral("itmBackup"))->trigger();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("자료 받기가 완료되었습니다."));
  EXPECT_EQ(QDir(home() + QStringLiteral("usb")).entryList(QDir::Files).size(), 1);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_TRUE(dm_->db().isOpen());
}

// Pictures for a person to look at: run only with SCREENSHOT_DIR set.
TEST_F(MaintWindows, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  SetApplicationTitle(QStringLiteral("일반은행용 펌뱅킹 서비스"));
  InitEdiConfig();
  Registry::user().writeString(EdiUserInfoKey(), QStringLiteral("LoginID"), QStringLiteral("ORV01"));
  addInstitution(1, "21");
  addInstitution(2, "04");
  auto shoot = [&](QWidget& w, const char* name) {
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
  };
  {
    TfmConfig d(dm_.get());
    d.edtOld()->setText(QStringLiteral("abcd"));
    shoot(d, "config_password.png");
    d.pages()->setCurrentIndex(1);
    shoot(d, "config_bank21.png");
  }
  {
    TfmInfoDlg d(dm_.get());
    shoot(d, "info.png");
  }
  // The VAN writes its notices as rich text.
  writeFile(QStringLiteral("Result/Notice.inf"),
            "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0\\fcharset129 Gulim;}}{\\colortbl ;\\red200\\green0\\blue0;}"
            "\\f0\\fs24\\b\\cf1 [" + test::cp("공지") + "]\\cf0\\b0\\fs20  " + test::cp("12월 31일은 휴무입니다.") +
            "\\par " + test::cp("송신은") + "\\tab\\ul " + test::cp("12월 30일 오후 4시") + "\\ulnone " +
            test::cp("까지 해 주십시오.") + "\\par}");
  {
    TfrmNotice n(NoticeFilePath());
    n.setAttribute(Qt::WA_DeleteOnClose, false);
    shoot(n, "notice.png");
  }
  {
    TfmFileView v;
    v.setAttribute(Qt::WA_DeleteOnClose, false);
    v.LoadFile(NoticeFilePath());
    shoot(v, "memo.png");
  }
  {
    TfmAbout a;
    shoot(a, "about.png");
  }
}

}  // namespace

// The GUI's wait window, message boxes, entry dialog and Enter navigation,
// driven as a user would: keys, clicks, and modal dialogs answered while
// they are open.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <deque>
#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

#include "db/schema.h"
#include "platform/cp949.h"
#include "widgets/fbenter.h"
#include "widgets/guardedapplication.h"
#include "widgets/guiprompter.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/userinput.h"
#include "widgets/userinputdialog.h"
#include "common/wait.h"
#include "widgets/waitwindow.h"
#include "testsupport.h"

using namespace orvan;
using orvan::test::AppFolderTest;

namespace {

// Plays steps on the modal dialogs as they come up, one step per timer turn.
// A dialog left without steps is rejected after a while, so that a fault
// shows as a failed expectation instead of a hung test.
class ModalScript : public QObject {
 public:
  using Step = std::function<void(QWidget*)>;

  // The timer polls for an open modal dialog every 10 ms. It fires inside the dialog's own event
  // loop, which is how steps reach a dialog while exec() is blocking.
  ModalScript() {
    connect(&timer_, &QTimer::timeout, this, &ModalScript::tick);
    timer_.start(10);
  }
  // Returns the script itself so that steps can be chained.
  ModalScript& then(Step s) {
    steps_.push_back(std::move(s));
    return *this;
  }
  int pending() const { return static_cast<int>(steps_.size()); }
  int abandoned() const { return abandoned_; }

 private:
  // Runs at most one step per tick. A modal open with no steps left is waited on for 300 ticks
  // (about 3 s), then rejected if it is a QDialog and counted in abandoned().
  void tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (steps_.empty()) {
      if (++idle_ < 300) return;
      idle_ = 0;
      ++abandoned_;
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      return;
    }
    idle_ = 0;
    // The step is popped before it runs. If the step opens a nested modal, ticks from the nested
    // loop will then see the next step instead of this one again.
    Step s = std::move(steps_.front());
    steps_.pop_front();
    s(modal);
  }

  QTimer timer_;
  std::deque<Step> steps_;
  int idle_ = 0;
  int abandoned_ = 0;
};

// The real dialogs, with the messages of a dialog recorded instead of shown.
class RecordingPrompter : public GuiPrompter {
 public:
  struct Shown {
    MsgKind kind;
    QString caption, text;
    bool dialogOpen;  // shown while an entry dialog was still on screen
  };
  // Records the message without showing it and always answers Ok. dialogOpen is true only when the
  // active modal is an entry dialog.
  Button message(MsgKind kind, const QString& caption, const QString& text, Buttons, Button) override {
    shown.push_back({kind, caption, text, qobject_cast<TfrmUserInput*>(QApplication::activeModalWidget()) != nullptr});
    return Ok;
  }
  std::vector<Shown> shown;
};

// Gives null when the modal is not an entry dialog, which the steps assert against.
TfrmUserInput* asDialog(QWidget* modal) { return qobject_cast<TfrmUserInput*>(modal); }

// Types an entry into the dialog and confirms it with the OK button, or
// with Enter in the edit.
ModalScript::Step enter(const QString& text, bool withEnterKey = false) {
  // Captures by value because the step runs later, from the timer. The edit is cleared first so
  // that the typed text replaces any preset value.
  return [=](QWidget* modal) {
    TfrmUserInput* d = asDialog(modal);
    ASSERT_NE(d, nullptr) << "no entry dialog open";
    d->edit()->clear();
    QTest::keyClicks(d->edit(), text);
    if (withEnterKey)
      QTest::keyClick(d->edit(), Qt::Key_Return);
    else
      QTest::mouseClick(d->okButton(), Qt::LeftButton);
  };
}

ModalScript::Step cancel() {
  return [](QWidget* modal) {
    TfrmUserInput* d = asDialog(modal);
    ASSERT_NE(d, nullptr) << "no entry dialog open";
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
  };
}

// Gathers every top-level wait window, so that tests can check the indicator never creates a
// second one.
QList<TfrmWaitMsg*> waitWindows() {
  QList<TfrmWaitMsg*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<TfrmWaitMsg*>(w)) out << m;
  return out;
}

class GuiServicesTest : public AppFolderTest {
 protected:
  // Every message from the code under test goes to recorder_, and every wait call goes to wait_.
  void SetUp() override {
    AppFolderTest::SetUp();
    setPrompter(&recorder_);
    setWaitIndicator(&wait_);
  }
  void TearDown() override {
    // The wait window is closed and the indicator detached before the fixture and wait_ are
    // destroyed.
    CloseWait();
    setWaitIndicator(nullptr);
    AppFolderTest::TearDown();
  }
  // Runs `body` (which opens modal dialogs) while the script answers them.
  template <typename F>
  void play(ModalScript& script, F body) {
    // body runs synchronously; the script's timer answers each dialog from within its exec().
    // Afterwards, no step may be left over and no dialog may have been rejected for idling.
    body();
    EXPECT_EQ(script.pending(), 0) << "steps left over: a dialog closed too early or never opened";
    EXPECT_EQ(script.abandoned(), 0) << "a dialog stayed open after the last step";
  }

  RecordingPrompter recorder_;
  GuiWait wait_;
};

// --- Wait window ----------------------------------------------------------

TEST_F(GuiServicesTest, WaitWindowLooksAndStaysOne) {
  ShowWait(QStringLiteral("자료 삭제 처리 중..."));
  TfrmWaitMsg* w = wait_.window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  // The window has a fixed 383×63 size and is centred on the primary screen.
  EXPECT_EQ(w->size(), QSize(383, 63));
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(w->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
  EXPECT_FALSE(w->iconLabel()->pixmap().isNull());
  EXPECT_EQ(w->messageLabel()->text(), QStringLiteral("자료 삭제 처리 중..."));
  EXPECT_TRUE(w->messageLabel()->alignment() & Qt::AlignHCenter);
  EXPECT_FALSE(w->progressBar()->isVisible());
  EXPECT_FALSE(w->percentLabel()->isVisible());
  EXPECT_FALSE(w->progressBar()->isTextVisible());

  // Switching to progress reuses the same window and shows the bar and the percentage label.
  ShowProgress(QStringLiteral("이체금액 변경 처리 중..."), 0, 4);
  EXPECT_EQ(wait_.window(), w);
  EXPECT_TRUE(w->progressBar()->isVisible());
  EXPECT_TRUE(w->percentLabel()->isVisible());
  EXPECT_TRUE(w->messageLabel()->alignment() & Qt::AlignLeft);
  EXPECT_TRUE(w->percentLabel()->alignment() & Qt::AlignRight);
  // The message sits above the bar, the percentage beside the message.
  EXPECT_LE(w->messageLabel()->geometry().bottom(), w->progressBar()->geometry().top());
  EXPECT_LE(w->messageLabel()->geometry().right(), w->percentLabel()->geometry().left());

  // Going back to a plain wait hides the bar again and still leaves a single window.
  ShowWait(QStringLiteral("다시 기다림"));
  EXPECT_FALSE(w->progressBar()->isVisible());
  EXPECT_EQ(waitWindows().size(), 1);
}

// Worked numbers: 1 of 0..4 shows "25 %". 2 of 0..3 shows "67 %", rounded. Count mode shows
// value/maximum, and a range of 5..10 starts at "5/10". A range of 0..0 stays at "0 %".
TEST_F(GuiServicesTest, ProgressLabelsAndBar) {
  struct Case {
    int minimum, maximum;
    bool count;
    int steps;
    QString startLabel, label;
    int value;
  } cases[] = {
      {0, 4, false, 1, QStringLiteral("0 %"), QStringLiteral("25 %"), 1},
      {0, 3, false, 2, QStringLiteral("0 %"), QStringLiteral("67 %"), 2},
      {0, 3, true, 1, QStringLiteral("0/3"), QStringLiteral("1/3"), 1},
      {5, 10, true, 5, QStringLiteral("5/10"), QStringLiteral("10/10"), 10},
      {0, 123456, true, 1, QStringLiteral("0/123456"), QStringLiteral("1/123456"), 1},
      {0, 0, false, 1, QStringLiteral("0 %"), QStringLiteral("0 %"), 0},  // nothing to do: no busy bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label.toStdString());
    ShowProgress(QStringLiteral("진행"), c.minimum, c.maximum, c.count);
    TfrmWaitMsg* w = wait_.window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->percentLabel()->text(), c.startLabel);
    EXPECT_EQ(w->progressBar()->minimum(), c.minimum);
    EXPECT_EQ(w->progressBar()->value(), c.minimum);
    // A maximum equal to the minimum would make QProgressBar show a busy bar, so the range must
    // stay wider than empty, even for 0..0.
    EXPECT_GT(w->progressBar()->maximum(), w->progressBar()->minimum());
    for (int i = 0; i < c.steps; ++i) StepProgress();
    EXPECT_EQ(w->percentLabel()->text(), c.label);
    EXPECT_EQ(w->progressBar()->value(), c.value);
    // The label is never narrower than its text.
    EXPECT_GE(w->percentLabel()->width(), w->percentLabel()->fontMetrics().horizontalAdvance(c.label));
  }
  EXPECT_EQ(waitWindows().size(), 1);
}

TEST_F(GuiServicesTest, CloseWaitFreesWindowAndRestoresCursor) {
  // Two override cursors are pushed; CloseWait is expected to pop both, leaving no override at
  // all.
  ShowProgress(QStringLiteral("진행"), 0, 10);
  QPointer<TfrmWaitMsg> first = wait_.window();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CloseWait();
  EXPECT_TRUE(first.isNull());
  EXPECT_FALSE(wait_.exists());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  QApplication::restoreOverrideCursor();  // a caller's own restore afterwards stays harmless
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Once the window is closed, stepping, hiding and reshowing must not bring it back; only a new
  // ShowWait does.
  StepProgress();
  HideWait();
  ReshowWait();
  EXPECT_TRUE(waitWindows().isEmpty());

  ShowWait(QStringLiteral("새 창"));
  EXPECT_TRUE(wait_.exists());
  EXPECT_EQ(waitWindows().size(), 1);
}

// A prompter that notes whether the wait window was on screen while it was asked.
class ProbePrompter : public ScriptedPrompter {
 public:
  Button message(MsgKind kind, const QString& caption, const QString& text, Buttons buttons,
                 Button defaultButton) override {
    // Notes whether the wait window was visible at the moment a message was asked.
    waitVisible.push_back(waitIndicator()->isVisible());
    return ScriptedPrompter::message(kind, caption, text, buttons, defaultButton);
  }
  std::vector<bool> waitVisible;
};

// Both messages are asked with the wait window hidden. A yes/no question brings it back
// afterwards, while an info box closes it for good.
TEST_F(GuiServicesTest, MessagesNeverHideBehindTheWaitWindow) {
  ProbePrompter probe;
  setPrompter(&probe);
  ShowWait(QStringLiteral("작업 중"));
  probe.answer(Yes);
  EXPECT_TRUE(AskYesNo(QStringLiteral("계속할까요?")));
  EXPECT_TRUE(wait_.isVisible()) << "a question shows the wait window again";
  InfoBox(QStringLiteral("끝"));
  EXPECT_FALSE(wait_.exists()) << "a box closes the wait window";
  EXPECT_EQ(probe.waitVisible, (std::vector<bool>{false, false}));
}

TEST_F(GuiServicesTest, WaitWindowIsDraggedByAnyPoint) {
  ShowWait(QStringLiteral("끌기"));
  TfrmWaitMsg* w = wait_.window();
  ASSERT_NE(w, nullptr);
  const QPoint start = w->pos();
  // Pressed over the message label: the labels let the press through to the window.
  const QPoint local = w->messageLabel()->geometry().center();
  ASSERT_EQ(w->childAt(local), nullptr);
  auto send = [&](QEvent::Type type, QPoint globalPos, Qt::MouseButtons buttons) {
    // Press and release carry the left button; a move carries NoButton as its own button but still
    // reports the left button held.
    QMouseEvent e(type, w->mapFromGlobal(globalPos), globalPos,
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  const QPoint g = w->mapToGlobal(local);
  send(QEvent::MouseButtonPress, g, Qt::LeftButton);
  send(QEvent::MouseMove, g + QPoint(30, 20), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, g + QPoint(30, 20), Qt::NoButton);
  // A drag of (30, 20) from any point moves the window by exactly that offset.
  EXPECT_EQ(w->pos(), start + QPoint(30, 20));
}

// --- Message boxes ---------------------------------------------------------

TEST_F(GuiServicesTest, MessageBoxesHaveKoreanButtonsAndTheRightIcon) {
  // A real GuiPrompter is used here, so a genuine modal QMessageBox comes up for the script to
  // inspect.
  GuiPrompter gui;
  setPrompter(&gui);
  struct Case {
    MsgKind kind;
    Buttons buttons;
    Button preselected;
    QStringList texts;      // in the order they are added
    QString click;          // empty: Escape
    Button expected;
    QMessageBox::Icon icon;
  } cases[] = {
      {MsgKind::Information, Ok, Ok, {QStringLiteral("확인")}, QStringLiteral("확인"), Ok, QMessageBox::Information},
      {MsgKind::Plain, Ok, Ok, {QStringLiteral("확인")}, QString(), Ok, QMessageBox::NoIcon},
      {MsgKind::Warning, Ok, Ok, {QStringLiteral("확인")}, QStringLiteral("확인"), Ok, QMessageBox::Warning},
      {MsgKind::Error, Ok, Ok, {QStringLiteral("확인")}, QStringLiteral("확인"), Ok, QMessageBox::Critical},
      {MsgKind::Question, Yes | No, No, {QStringLiteral("예"), QStringLiteral("아니오")}, QStringLiteral("예"), Yes,
       QMessageBox::Question},
      {MsgKind::Question, Yes | No, Yes, {QStringLiteral("예"), QStringLiteral("아니오")}, QString(), No,
       QMessageBox::Question},
      {MsgKind::Question, Ok | Cancel, Cancel, {QStringLiteral("확인"), QStringLiteral("취소")}, QString(), Cancel,
       QMessageBox::Question},
      {MsgKind::Question, Ok | Cancel, Cancel, {QStringLiteral("확인"), QStringLiteral("취소")},
       QStringLiteral("확인"), Ok, QMessageBox::Question},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.join('/').toStdString() + " click " + c.click.toStdString());
    struct Seen {
      QMessageBox::Icon icon = QMessageBox::NoIcon;
      QStringList buttons;
      QString preselected, caption, text;
      Qt::WindowModality modality = Qt::NonModal;
    } seen;
    ModalScript script;
    // Records what the box shows, then clicks the button whose text matches c.click, or presses
    // Escape when c.click is empty. Escape gives No for Yes/No, Cancel for Ok/Cancel, and Ok for a
    // lone Ok.
    script.then([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      seen.icon = box->icon();
      for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
      if (box->defaultButton()) seen.preselected = box->defaultButton()->text();
      seen.caption = box->windowTitle();
      seen.text = box->text();
      seen.modality = box->windowModality();
      // return b->click() stops the step right after the click, so the Escape below is not sent as
      // well.
      for (QAbstractButton* b : box->buttons())
        if (!c.click.isEmpty() && b->text() == c.click) return b->click();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    Button got = NoButton;
    play(script, [&] {
      got = prompter().message(c.kind, QStringLiteral("제목"), QStringLiteral("첫 줄\r\r둘째 줄"), c.buttons,
                               c.preselected);
    });
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(seen.icon, c.icon);
    QStringList sortedSeen = seen.buttons, sortedWanted = c.texts;
    sortedSeen.sort();
    sortedWanted.sort();
    EXPECT_EQ(sortedSeen, sortedWanted);
    // Indexed by the Button value: 확인 sits at 1, 취소 at 2, 예 at 4 and 아니오 at 8.
    const char* names[] = {"", "확인", "취소", "", "예", "", "", "", "아니오"};
    EXPECT_EQ(seen.preselected, QString::fromUtf8(names[c.preselected]));
    EXPECT_EQ(seen.caption, QStringLiteral("제목"));
    // Each "\r" in the message text is expected to appear as "\n" in the box.
    EXPECT_EQ(seen.text, QStringLiteral("첫 줄\n\n둘째 줄"));
    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
  }
}

TEST_F(GuiServicesTest, InfoBoxCarriesTheApplicationTitleAndMarkupStaysText) {
  GuiPrompter gui;
  setPrompter(&gui);
  QString caption, shown;
  ModalScript script;
  script.then([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    shown = box->text();
    // The box uses plain text, so a message in angle brackets is shown as it is and not read as
    // markup.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    box->button(QMessageBox::Ok)->click();
  });
  play(script, [] { InfoBox(QStringLiteral("<출금동의등록이 안된 목록>")); });
  EXPECT_EQ(caption, ApplicationTitle());
  EXPECT_EQ(shown, QStringLiteral("<출금동의등록이 안된 목록>"));
}

// --- Entry dialog ------------------------------------------------------------

TEST_F(GuiServicesTest, AskTextRefusesAnEmptyEntry) {
  // An empty entry keeps the dialog open and shows no message. Enter in the edit accepts the
  // dialog just as the OK button does.
  QString value = QStringLiteral("1000");
  ModalScript script;
  script
      .then([](QWidget* modal) {
        TfrmUserInput* d = asDialog(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("이체금액 입력"));
        EXPECT_EQ(d->label()->text(), QStringLiteral("이체금액 :"));
        EXPECT_EQ(d->edit()->text(), QStringLiteral("1000"));
        EXPECT_EQ(d->edit()->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(d->okButton()->text(), QStringLiteral(" 확 인"));
        EXPECT_EQ(d->cancelButton()->text(), QStringLiteral(" 취 소"));
        EXPECT_TRUE(d->okButton()->isDefault());
      })
      .then(enter(QString()))
      .then([](QWidget* modal) {
        ASSERT_NE(asDialog(modal), nullptr) << "an empty entry closed the dialog";
      })
      .then(enter(QStringLiteral("2500"), /*withEnterKey=*/true));
  bool ok = false;
  play(script, [&] { ok = AskText(QStringLiteral("이체금액 입력"), QStringLiteral("이체금액"), value); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(value, QStringLiteral("2500"));
  EXPECT_TRUE(recorder_.shown.empty());

  ModalScript second;
  second.then(cancel());
  // Cancel returns false and empties the value, even though it held "2500" before.
  play(second, [&] { ok = AskText(QStringLiteral("이체금액 입력"), QStringLiteral("이체금액"), value); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(value.isEmpty());
}

TEST_F(GuiServicesTest, ProgramPasswordDialog) {
  // Stores the password that the dialog entries below are checked against.
  WriteProgramPassword(QStringLiteral("pw1234"));
  struct Case {
    // Per case: the entries typed, the expected result, and how many "wrong password" warnings
    // appear. After three wrong entries the dialog gives up and returns false; the comparison is
    // case-sensitive.
    QStringList entries;
    bool confirmed;
    int wrongMessages;
  } cases[] = {
      {{QStringLiteral("pw1234")}, true, 0},
      {{QStringLiteral("x"), QStringLiteral("pw1234")}, true, 1},
      {{QString(), QStringLiteral("PW1234"), QStringLiteral("pw123")}, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.join(',').toStdString());
    recorder_.shown.clear();
    ModalScript script;
    script.then([](QWidget* modal) {
      TfrmUserInput* d = asDialog(modal);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->windowTitle(), QStringLiteral("비밀번호 확인"));
      EXPECT_EQ(d->label()->text(), QStringLiteral("비밀번호"));
      // The edit echoes in password mode, so the three typed characters show as asterisks.
      QTest::keyClicks(d->edit(), QStringLiteral("abc"));
      EXPECT_EQ(d->edit()->displayText(), QStringLiteral("***"));
    });
    for (int i = 0; i < c.entries.size(); ++i) {
      // Odd-numbered entries confirm with Enter and even-numbered ones with the OK button, so both
      // paths are covered.
      script.then(enter(c.entries[i], i % 2 == 1));
      if (i + 1 < c.entries.size())
        script.then([](QWidget* modal) {
          TfrmUserInput* d = asDialog(modal);
          ASSERT_NE(d, nullptr) << "a wrong entry closed the dialog too early";
          // The wrong entry is selected, so that typing replaces it.
          EXPECT_EQ(d->edit()->selectedText(), d->edit()->text());
        });
    }
    // ok starts at the opposite of the expected result, so a call that never returns cannot pass
    // by accident.
    bool ok = !c.confirmed;
    play(script, [&] { ok = ConfirmProgramPassword(); });
    EXPECT_EQ(ok, c.confirmed);
    ASSERT_EQ(static_cast<int>(recorder_.shown.size()), c.wrongMessages);
    for (const auto& s : recorder_.shown) {
      EXPECT_EQ(s.text, QStringLiteral("비밀번호가 다릅니다."));
      EXPECT_EQ(s.kind, MsgKind::Warning);
      EXPECT_EQ(s.caption, ApplicationTitle());
      EXPECT_TRUE(s.dialogOpen) << "the message belongs in front of the dialog";
    }
  }
}

// The edit takes at most 4 characters. "12" is too short and gives the one warning; the empty
// entry is refused with no message; "123456" is cut down to "1234".
TEST_F(GuiServicesTest, VerificationCodeDialog) {
  ModalScript script;
  script.then([](QWidget* modal) {
          TfrmUserInput* d = asDialog(modal);
          ASSERT_NE(d, nullptr);
          EXPECT_EQ(d->windowTitle(), QStringLiteral("국민은행의 복기부호 입력"));
          EXPECT_EQ(d->label()->text(), QStringLiteral("관리번호 : 0012"));
          EXPECT_EQ(d->edit()->maxLength(), 4);
        })
      .then(enter(QStringLiteral("12")))
      .then(enter(QString()))
      .then(enter(QStringLiteral("123456"), true));  // the edit takes four characters only
  QString value;
  bool ok = false;
  play(script, [&] { ok = AskVerificationCode(QStringLiteral("국민은행"), QStringLiteral("0012"), value); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(value, QStringLiteral("1234"));
  ASSERT_EQ(recorder_.shown.size(), 1u);
  EXPECT_EQ(recorder_.shown[0].text, QStringLiteral("4 글자를 입력해야 합니다."));
}

// An entry dialog hides the wait window while it is open. OK shows the window again, while Cancel
// leaves it hidden but still existing.
TEST_F(GuiServicesTest, EntryDialogHidesTheWaitWindow) {
  ShowProgress(QStringLiteral("복기부호 처리"), 0, 2);
  bool visibleDuringDialog = true;
  ModalScript script;
  script.then([&](QWidget*) { visibleDuringDialog = wait_.isVisible(); }).then(enter(QStringLiteral("abcd")));
  QString value;
  play(script, [&] { AskVerificationCode(QStringLiteral("국민은행"), QStringLiteral("1"), value); });
  EXPECT_FALSE(visibleDuringDialog);
  EXPECT_TRUE(wait_.isVisible()) << "OK shows the wait window again";

  ModalScript cancelled;
  cancelled.then(cancel());
  play(cancelled, [&] { AskVerificationCode(QStringLiteral("국민은행"), QStringLiteral("1"), value); });
  EXPECT_FALSE(wait_.isVisible());
  EXPECT_TRUE(wait_.exists());
}

// --- Enter navigation of the editor forms --------------------------------------

class EditorForm : public TfmFB_Enter {
 public:
  EditorForm() {
    auto* l = new QVBoxLayout(this);
    // The order the widgets are added in gives the focus chain that Enter and Shift+Enter follow.
    for (QWidget* w : std::initializer_list<QWidget*>{first = new QLineEdit, combo = new QComboBox,
                                                      button = new QPushButton(QStringLiteral("저장")),
                                                      grid = new QTableView, memo = new QPlainTextEdit,
                                                      last = new QLineEdit})
      l->addWidget(w);
    // The combo is editable so that Enter could add an item; the test checks afterwards that none
    // was added.
    combo->setEditable(true);
    model.setRowCount(2);
    model.setColumnCount(2);
    grid->setModel(&model);
    grid->setCurrentIndex(model.index(0, 0));
  }
  QLineEdit* first;
  QComboBox* combo;
  QPushButton* button;
  QTableView* grid;
  QPlainTextEdit* memo;
  QLineEdit* last;
  QStandardItemModel model;
};

class EnterNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    form.show();
    // Key clicks only reach the focus widget once the window is active.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  // Presses the key on whatever has the focus.
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), key, mods);
  }
  EditorForm form;
};

// Return and keypad Enter both move the focus forward, and Enter on a button moves on without
// clicking it. Shift+Enter moves backward, and after the last control the focus wraps to the
// first.
TEST_F(EnterNavigation, EnterWalksThroughTheControls) {
  QSignalSpy clicked(form.button, &QPushButton::clicked);
  form.first->setFocus();
  press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.combo);
  press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(QApplication::focusWidget(), form.button);
  press(Qt::Key_Return);  // a button moves on too; Space presses it
  EXPECT_EQ(QApplication::focusWidget(), form.grid);
  EXPECT_EQ(clicked.count(), 0);

  form.last->setFocus();
  press(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), form.memo);
  EXPECT_TRUE(form.memo->toPlainText().isEmpty()) << "Shift+Enter leaving the control is swallowed";
  form.button->setFocus();
  press(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), form.combo);

  form.last->setFocus();
  press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.first) << "after the last control comes the first again";
  EXPECT_EQ(form.combo->count(), 0);
}

// A grid keeps its Enter, which activates the current cell and keeps the focus there. A memo keeps
// its Enter as a line break.
TEST_F(EnterNavigation, GridsAndMemosKeepTheirEnter) {
  QSignalSpy activated(form.grid, &QAbstractItemView::activated);
  form.grid->setFocus();
  press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.grid);
  EXPECT_EQ(activated.count(), 1);

  form.memo->setFocus();
  QTest::keyClicks(form.memo, QStringLiteral("ab"));
  press(Qt::Key_Return);
  QTest::keyClicks(form.memo, QStringLiteral("cd"));
  EXPECT_EQ(QApplication::focusWidget(), form.memo);
  EXPECT_EQ(form.memo->toPlainText(), QStringLiteral("ab\ncd"));
}

// A dialog opened with the form as its parent must still let Enter press its default button
// instead of moving the focus.
TEST_F(EnterNavigation, DialogsOpenedFromTheFormKeepTheirDefaultButton) {
  InputRequest req;
  req.caption = QStringLiteral("이체금액 입력");
  req.label = QStringLiteral("이체금액 :");
  TfrmUserInput dialog(req, &form);
  ModalScript script;
  script.then(enter(QStringLiteral("700"), /*withEnterKey=*/true));
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.value(), QStringLiteral("700"));
  EXPECT_EQ(script.pending(), 0);
}

// --- A look at the real thing (runs when SCREENSHOT_DIR is set) --------------

TEST_F(GuiServicesTest, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  // Only runs when SCREENSHOT_DIR is set; otherwise the test is skipped.
  if (dir.isEmpty()) GTEST_SKIP() << "set SCREENSHOT_DIR to write the pictures";
  QDir().mkpath(dir);
  const QFont oldFont = QApplication::font();
  // A fixed font keeps the pictures comparable; the old font is restored at the end.
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  auto save = [&](QWidget* w, const QString& name) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name)) << name.toStdString();
  };

  ShowWait(QStringLiteral("자료 삭제 처리 중..."));
  save(wait_.window(), QStringLiteral("wait_message.png"));
  ShowProgress(QStringLiteral("이체금액 변경 처리 중..."), 0, 250, true);
  for (int i = 0; i < 97; ++i) StepProgress();
  save(wait_.window(), QStringLiteral("wait_progress_count.png"));
  ShowProgress(QStringLiteral("송신 자료 작성 중..."), 0, 8);
  for (int i = 0; i < 3; ++i) StepProgress();
  save(wait_.window(), QStringLiteral("wait_progress_percent.png"));
  CloseWait();

  auto shoot = [&](const QString& name, const QString& typed) {
    return [=](QWidget* modal) {
      TfrmUserInput* d = asDialog(modal);
      ASSERT_NE(d, nullptr);
      if (!typed.isEmpty()) QTest::keyClicks(d->edit(), typed);
      save(d, name);
      // Each picture is taken with the dialog still open, then the dialog is rejected so that the
      // next call can open its own.
      d->reject();
    };
  };
  QString value = QStringLiteral("15000");
  ModalScript script;
  script.then(shoot(QStringLiteral("input_asktext.png"), QString()))
      .then(shoot(QStringLiteral("input_password.png"), QStringLiteral("secret")))
      .then(shoot(QStringLiteral("input_verification.png"), QStringLiteral("12")));
  play(script, [&] {
    AskText(QStringLiteral("이체금액 입력"), QStringLiteral("이체금액"), value);
    ConfirmProgramPassword();
    AskVerificationCode(QStringLiteral("국민은행"), QStringLiteral("0000012345"), value);
  });

  GuiPrompter gui;
  setPrompter(&gui);
  ModalScript boxes;
  auto shootBox = [&](const QString& name) {
    return [=](QWidget* modal) {
      save(modal, name);
      if (auto* box = qobject_cast<QMessageBox*>(modal)) box->defaultButton()->click();
    };
  };
  boxes.then(shootBox(QStringLiteral("box_info.png"))).then(shootBox(QStringLiteral("box_question.png")));
  play(boxes, [&] {
    InfoBox(QStringLiteral("송신할 자료가 없습니다.\r\r송신 대기 중인 의뢰 자료를 확인하십시오."));
    AskYesNo(QStringLiteral("선택된 3 개의 자료를 삭제하시겠습니까?"));
  });
  QApplication::setFont(oldFont);
}

// The program's last guard: whatever a handler lets escape is logged and
// reported, the event counts as unhandled and the program goes on.
class EventGuardTest : public AppFolderTest {};

class Thrower : public QObject {
 public:
  std::function<void()> fault;
  // Runs the configured fault only for QEvent::User, then hands the event on as usual.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) fault();
    return QObject::event(e);
  }
};

// Each kind of escaped failure is expected to give one message, starting with the fixed prefix and
// ending with the error text. Throwing a non-exception value gives the generic "unknown error"
// text. The object name and the text are also expected in the log.
TEST_F(EventGuardTest, AnEscapedFailureIsLoggedAndReportedAndTheEventLoopGoesOn) {
  const struct {
    const char* kind;
    std::function<void()> fault;
    QString shown;
  } cases[] = {
      {"database", [] { throw DbError(DbError::Engine, QStringLiteral("database is locked")); },
       QStringLiteral("database is locked")},
      {"file", [] { throw std::runtime_error("Send/FBTXT: No space left on device"); },
       QStringLiteral("Send/FBTXT: No space left on device")},
      {"anything else", [] { throw 42; }, QStringLiteral("알 수 없는 오류")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    prompter_.clear();
    Thrower t;
    t.setObjectName(QStringLiteral("btnSend"));
    t.fault = c.fault;
    QEvent e(QEvent::User);
    // DeliverGuarded returns false when the handler throws, so the event counts as unhandled.
    EXPECT_FALSE(DeliverGuarded(&t, &e, [&] { return qApp->notify(&t, &e); }));
    ASSERT_EQ(prompter_.texts().size(), 1);
    EXPECT_TRUE(prompter_.lastText().startsWith(QStringLiteral("처리 중 오류가 발생하였습니다.")));
    EXPECT_TRUE(prompter_.lastText().endsWith(c.shown));
    // The log file is read back and decoded from CP949 before it is searched.
    const QString log = cp949::decode(readFile(QFileInfo(paths().logFile()).fileName()));
    EXPECT_TRUE(log.contains(QStringLiteral("btnSend"))) << log.toStdString();
    EXPECT_TRUE(log.contains(c.shown)) << log.toStdString();
  }
  // An event that fails nothing passes through untouched.
  Thrower quiet;
  // A fault that does nothing must produce no message at all.
  quiet.fault = [] {};
  QEvent e(QEvent::User);
  prompter_.clear();
  DeliverGuarded(&quiet, &e, [&] { return qApp->notify(&quiet, &e); });
  EXPECT_TRUE(prompter_.texts().isEmpty());
}

}  // namespace

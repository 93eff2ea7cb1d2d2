/*
 * Carries out the Prompter calls with Qt dialogs: message builds a QMessageBox from the requested
 * button flags with Korean labels, input runs TfrmUserInput and chooseFile runs the toolkit's file
 * dialogs, each parented by dialogParent. InstallGuiServices installs one static prompter and wait
 * indicator for the process and loads the toolkit's Korean texts once.
 */
#include "widgets/guiprompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include "widgets/guiservices.h"
#include "widgets/userinputdialog.h"
#include "common/wait.h"
#include "widgets/waitwindow.h"

namespace orvan {
namespace {

// Ties each Button flag to the standard button that shows it and to that button's label.
struct ButtonInfo {
  Button button;
  QMessageBox::StandardButton standard;
  const char* text;
};

const ButtonInfo kButtons[] = {
    {Ok, QMessageBox::Ok, "확인"},
    {Cancel, QMessageBox::Cancel, "취소"},
    {Yes, QMessageBox::Yes, "예"},
    {No, QMessageBox::No, "아니오"},
};

// What closing the box without a button (Escape, the window's close box)
// means: the most cautious button of the set.
Button escapeOf(Buttons buttons) {
  // For Yes|No the escape is No, for Ok|Cancel it is Cancel, and Ok alone escapes as Ok.
  if (buttons & Cancel) return Cancel;
  if (buttons & No) return No;
  return Ok;
}

}  // namespace

QString DisplayText(const QString& text) {
  QString t = text;
  // CR LF first, then a lone CR, so "a\r\nb" gets one break, not two.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

QWidget* GuiPrompter::dialogParent() {
  QWidget* w = QApplication::activeModalWidget();
  if (!w) w = QApplication::activeWindow();
  // When the wait window is on top it is passed over and the box gets no parent.
  if (qobject_cast<TfrmWaitMsg*>(w)) return nullptr;
  return w;
}

QMessageBox::Icon GuiPrompter::iconFor(MsgKind kind) {
  switch (kind) {
    case MsgKind::Information: return QMessageBox::Information;
    case MsgKind::Warning: return QMessageBox::Warning;
    case MsgKind::Error: return QMessageBox::Critical;
    case MsgKind::Question: return QMessageBox::Question;
    case MsgKind::Plain: break;
  }
  return QMessageBox::NoIcon;
}

Button GuiPrompter::message(MsgKind kind, const QString& caption, const QString& text, Buttons buttons,
                            Button defaultButton) {
  // A set with none of the four buttons still gets Ok, so the box always has a button.
  if ((buttons & (Ok | Cancel | Yes | No)) == 0) buttons = Ok;
  QMessageBox box(iconFor(kind), caption, DisplayText(text), QMessageBox::NoButton, dialogParent());
  box.setObjectName(QStringLiteral("OrvanMessageBox"));
  // Texts such as "<주의 사항>" are not markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  for (const ButtonInfo& b : kButtons) {
    if (!(buttons & b.button)) continue;
    box.addButton(b.standard)->setText(QString::fromUtf8(b.text));
  }
  for (const ButtonInfo& b : kButtons) {
    if (b.button == defaultButton && (buttons & b.button)) box.setDefaultButton(b.standard);
    if (b.button == escapeOf(buttons)) box.setEscapeButton(b.standard);
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (const ButtonInfo& b : kButtons)
    if (clicked && clicked == box.button(b.standard)) return b.button;
  // When no button was clicked, as after Escape or the close box, the cautious button escapeOf
  // picks is reported.
  return escapeOf(buttons);
}

std::optional<QString> GuiPrompter::input(const InputRequest& request) {
  TfrmUserInput dlg(request, dialogParent());
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.value();
}

std::optional<QString> GuiPrompter::chooseFile(const FileRequest& request) {
  QWidget* parent = dialogParent();
  QString path;
  switch (request.mode) {
    case FileRequest::OpenFile:
    case FileRequest::SaveFile: {
      QString start = request.directory;
      // A file name alone is the start; with a folder the two are joined, so "C:/data" and "a.txt"
      // start at "C:/data/a.txt".
      if (!request.fileName.isEmpty())
        start = start.isEmpty() ? request.fileName : QDir(start).filePath(request.fileName);
      path = request.mode == FileRequest::OpenFile
                 ? QFileDialog::getOpenFileName(parent, request.caption, start, request.filter)
                 : QFileDialog::getSaveFileName(parent, request.caption, start, request.filter);
      break;
    }
    case FileRequest::Folder:
      path = QFileDialog::getExistingDirectory(parent, request.caption, request.directory);
      break;
  }
  // A cancelled chooser returns an empty path, which becomes no answer.
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void InstallGuiServices() {
  static GuiPrompter guiPrompter;
  static GuiWait guiWait;
  setPrompter(&guiPrompter);
  setWaitIndicator(&guiWait);
  // Qt's own dialogs (file chooser, print, font) and standard buttons speak
  // Korean as the program does, where the translations are installed.
  static QTranslator* qtTexts = nullptr;
  // Loaded at most once and only with an application to own it; a failed load leaves the
  // translator uninstalled but kept, so it is not tried again.
  if (!qtTexts && qApp) {
    qtTexts = new QTranslator(qApp);
    if (qtTexts->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(qtTexts);
  }
}

}  // namespace orvan

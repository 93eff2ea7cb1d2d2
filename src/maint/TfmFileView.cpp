/*
 * Implements the read-only file viewer and the routine that puts a memo document into a text box.
 * A load runs ReadMemoDocument, then ShowMemoDocument, then sets the caption. The remembered path
 * in file_ supplies the open button's start folder, the reload on window activation and the print
 * job. The print action is switched off at the start of each load or file choice and is switched
 * back on only by a successful load. Font, page setup and print confirmation go through the
 * replaceable function members the constructor fills.
 */
#include "maint/TfmFileView.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/paths.h"
#include "maint/memofile.h"
#include "platform/prompter.h"

namespace orvan {
namespace {
const QString kCaption = QStringLiteral("메모 파일 보기");
}

// A single run whose format equals a default MemoRun is shown as plain text in one call. Anything
// else, including an empty run list, clears the box and inserts each run with a format built only
// from the attributes the run sets, so unset ones keep the box's defaults.
void ShowMemoDocument(QTextEdit& box, const MemoDocument& document) {
  if (document.runs.size() == 1 && document.runs.front().sameFormat(MemoRun())) {
    box.setPlainText(document.runs.front().text);
    return;
  }
  box.clear();
  QTextCursor cursor(box.document());
  for (const MemoRun& run : document.runs) {
    QTextCharFormat f;
    if (run.bold) f.setFontWeight(QFont::Bold);
    if (run.italic) f.setFontItalic(true);
    if (run.underline) f.setFontUnderline(true);
    if (run.pointSize > 0) f.setFontPointSize(run.pointSize);
    // The alpha byte is forced on, so a run colour of 0x0000FF gives opaque blue rather than a
    // fully transparent colour.
    if (run.coloured) f.setForeground(QColor::fromRgb(QRgb(0xFF000000u | run.colour)));
    cursor.insertText(run.text, f);
  }
}

TfmFileView::TfmFileView(QWidget* parent) : QDialog(parent), printer_(std::make_unique<QPrinter>()) {
  setObjectName(QStringLiteral("fmFileView"));
  setWindowTitle(kCaption);
  // The dialog deletes itself when closed, so a caller must not use its pointer after that.
  setAttribute(Qt::WA_DeleteOnClose);
  bar_ = new QToolBar(this);
  bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnOpen_ = bar_->addAction(QStringLiteral("화일선택"), this, &TfmFileView::btnOpenClick);
  btnFont_ = bar_->addAction(QStringLiteral("글꼴설정"), this, &TfmFileView::btnFontClick);
  btnSetup_ = bar_->addAction(QStringLiteral("인쇄설정"), this, &TfmFileView::btnSetupClick);
  btnPrint_ = bar_->addAction(QStringLiteral("출 력"), this, &TfmFileView::btnPrintClick);
  bar_->addSeparator();
  btnClose_ = bar_->addAction(QStringLiteral("닫 기"), this, &QDialog::close);
  btnPrint_->setEnabled(false);
  text_ = new QTextEdit(this);
  text_->setObjectName(QStringLiteral("reMemo"));
  text_->setReadOnly(true);
  text_->setLineWrapMode(QTextEdit::NoWrap);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar_);
  layout->addWidget(text_);
  resize(720, 520);

  // Each default wraps a toolkit dialog and reports whether the user accepted it; chooseFont
  // writes the new font back only on acceptance.
  chooseFont = [](QFont& font, QWidget* parent) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok) font = chosen;
    return ok;
  };
  setUpPrinter = [](QPrinter& printer, QWidget* parent) {
    QPageSetupDialog d(&printer, parent);
    return d.exec() == QDialog::Accepted;
  };
  confirmPrint = [](QPrinter& printer, QWidget* parent) {
    QPrintDialog d(&printer, parent);
    return d.exec() == QDialog::Accepted;
  };
}

TfmFileView::~TfmFileView() = default;

// Printing is turned off first, so a failed read leaves it off. On failure the box, the remembered
// path and the caption are reset together, so FormActivate stops retrying a file that could not be
// read.
bool TfmFileView::LoadFile(const QString& path) {
  btnPrint_->setEnabled(false);
  const std::optional<MemoDocument> content = ReadMemoDocument(path);
  if (!content) {
    text_->clear();
    file_.clear();
    setWindowTitle(kCaption);
    return false;
  }
  ShowMemoDocument(*text_, *content);
  // Moves the view to the top of the file instead of leaving it where the last insert ended.
  text_->moveCursor(QTextCursor::Start);
  file_ = path;
  showFile(path);
  btnPrint_->setEnabled(true);
  return true;
}

// Both paths are made absolute and upper-cased before the comparison, so the notice file is
// recognised whatever its relative form or letter case; any other file shows its path as given.
void TfmFileView::showFile(const QString& path) {
  // The VAN's notice file is named for what it is.
  const bool notice = QFileInfo(path).absoluteFilePath().toUpper() == QFileInfo(NoticeFilePath()).absoluteFilePath().toUpper();
  setWindowTitle(notice ? QStringLiteral("메모 파일 보기 - 공지사항") : QStringLiteral("메모 파일 보기 - ") + path);
}

void TfmFileView::btnOpenClick() {
  btnPrint_->setEnabled(false);
  FileRequest req;
  req.mode = FileRequest::OpenFile;
  // Starts in the folder of the file last shown, or in the application folder while nothing is
  // loaded.
  req.directory = file_.isEmpty() ? paths().applicationDir : QFileInfo(file_).absolutePath();
  req.filter = QStringLiteral("*.* (*)");
  const std::optional<QString> chosen = prompter().chooseFile(req);
  // A cancelled or empty choice turns printing back on only if a file is still loaded.
  if (!chosen || chosen->isEmpty()) {
    btnPrint_->setEnabled(!file_.isEmpty());
    return;
  }
  LoadFile(*chosen);
}

void TfmFileView::FormActivate() {
  // An activation that finds the file unreadable empties the view through LoadFile's failure path.
  if (!file_.isEmpty()) LoadFile(file_);
}

bool TfmFileView::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

void TfmFileView::btnFontClick() {
  QFont font = text_->font();
  if (!chooseFont(font, this)) return;
  text_->setFont(font);
  // Also set as the document's default font, because printing renders the document rather than the
  // widget.
  text_->document()->setDefaultFont(font);
}

void TfmFileView::btnSetupClick() { setUpPrinter(*printer_, this); }

void TfmFileView::btnPrintClick() {
  // Nothing is printed when no file is loaded or the print dialog is refused; the file's path
  // becomes the print job's name.
  if (file_.isEmpty() || !confirmPrint(*printer_, this)) return;
  printer_->setDocName(file_);
  text_->document()->print(printer_.get());
}

}  // namespace orvan

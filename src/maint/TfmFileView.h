#pragma once
// "메모 파일 보기": any text file, read-only, with a font of the user's
// choice and printing. The file is read again whenever the window becomes
// active, so a file another program writes shows its current content.
#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QPrinter;
class QTextEdit;
class QToolBar;

namespace orvan {

struct MemoDocument;

// Shows a memo or notice in a box: rich text with its formats, plain text
// as it stands.
void ShowMemoDocument(QTextEdit& box, const MemoDocument& document);

class TfmFileView : public QDialog {
  Q_OBJECT

 public:
  explicit TfmFileView(QWidget* parent = nullptr);
  ~TfmFileView() override;

  // The toolkit's dialogs, replaceable so that tests can answer them.
  std::function<bool(QFont& font, QWidget* parent)> chooseFont;
  std::function<bool(QPrinter& printer, QWidget* parent)> setUpPrinter;
  std::function<bool(QPrinter& printer, QWidget* parent)> confirmPrint;

  // Loads the file as "화일선택" does with a chosen file; false (the box
  // emptied, printing off) when it cannot be read.
  bool LoadFile(const QString& path);
  void btnOpenClick();
  void btnFontClick();
  void btnSetupClick();
  void btnPrintClick();
  // What becoming the active window does.
  void FormActivate();

  const QString& fileName() const { return file_; }
  QTextEdit* text() const { return text_; }
  QAction* btnPrint() const { return btnPrint_; }
  QPrinter& printer() { return *printer_; }

 protected:
  bool event(QEvent* e) override;

 private:
  void showFile(const QString& path);

  QString file_;
  QTextEdit* text_ = nullptr;
  QToolBar* bar_ = nullptr;
  QAction* btnOpen_ = nullptr;
  QAction* btnFont_ = nullptr;
  QAction* btnSetup_ = nullptr;
  QAction* btnPrint_ = nullptr;
  QAction* btnClose_ = nullptr;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace orvan

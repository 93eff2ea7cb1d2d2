#pragma once
// The help window: the user guide the program ships beside itself (an HTML
// file with its pictures in the folder "Help"), with the guide's own
// contents links, backwards and forwards, and search in the page.
#include <QWidget>

class QLineEdit;
class QTextBrowser;

namespace orvan {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows the guide of the file; false when it cannot be read.
  bool showFile(const QString& path);
  QTextBrowser* browser() const { return browser_; }
  QLineEdit* searchBox() const { return search_; }
  // The next place of the search text from the cursor on; false when none.
  bool findNext();

 private:
  QTextBrowser* browser_ = nullptr;
  QLineEdit* search_ = nullptr;
};

}  // namespace orvan

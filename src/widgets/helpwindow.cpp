/*
 * Builds a top-level help window: history buttons and a search box above a QTextBrowser that
 * follows the guide's links itself. Back and forward follow the browser's history signals, and
 * findNext searches from the cursor, wrapping to the top once.
 */
#include "widgets/helpwindow.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

namespace orvan {

// Qt::Window makes it a window of its own even when it has a parent.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("도움말"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(6, 6, 6, 6);
  auto* bar = new QHBoxLayout;
  auto* back = new QPushButton(QStringLiteral("◀ 뒤로"), this);
  auto* forward = new QPushButton(QStringLiteral("앞으로 ▶"), this);
  auto* home = new QPushButton(QStringLiteral("처음"), this);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("edSearch"));
  search_->setPlaceholderText(QStringLiteral("찾을 낱말"));
  auto* find = new QPushButton(QStringLiteral("찾기"), this);
  bar->addWidget(back);
  bar->addWidget(forward);
  bar->addWidget(home);
  bar->addStretch(1);
  bar->addWidget(new QLabel(QStringLiteral("찾기:"), this));
  bar->addWidget(search_, 0);
  bar->addWidget(find);
  root->addLayout(bar);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  browser_->setOpenLinks(true);
  // Links are not handed to the desktop's browser.
  browser_->setOpenExternalLinks(false);
  root->addWidget(browser_, 1);
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
  connect(home, &QPushButton::clicked, browser_, &QTextBrowser::home);
  connect(find, &QPushButton::clicked, this, [this] { findNext(); });
  connect(search_, &QLineEdit::returnPressed, this, [this] { findNext(); });
  // Nothing to go back or forward to until the history signals say so.
  back->setEnabled(false);
  forward->setEnabled(false);
  resize(920, 720);
}

bool HelpWindow::showFile(const QString& path) {
  QFile f(path);
  // The file is opened only to learn that it can be read; the browser loads it itself.
  if (!f.open(QIODevice::ReadOnly)) return false;
  f.close();
  // The guide is HTML whatever its file is called; its pictures are found
  // beside it, and its contents links and "처음" go back into it.
  browser_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), QTextDocument::HtmlResource);
  if (!browser_->documentTitle().isEmpty()) setWindowTitle(QStringLiteral("도움말 - ") + browser_->documentTitle());
  return true;
}

bool HelpWindow::findNext() {
  const QString text = search_->text().trimmed();
  // A blank search finds nothing and leaves the cursor where it is.
  if (text.isEmpty()) return false;
  if (browser_->find(text)) return true;
  // From the top once more before giving up.
  QTextCursor c = browser_->textCursor();
  c.movePosition(QTextCursor::Start);
  browser_->setTextCursor(c);
  return browser_->find(text);
}

}  // namespace orvan

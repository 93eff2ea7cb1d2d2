/*
 * Supplies the small widgets the batch windows share: a code-keyed combo box that keeps a stored
 * code missing from its list, a masked date box, a command toolbar, find-dialog buttons, modal
 * showing and enabled-state following. CommandBar routes its buttons, key short-cuts and a
 * mirrored context menu through each button's enabled state, so disabling one button switches off
 * every way of reaching its command. RunModal lets one installed runner replace all modal showing;
 * without it, dialogs use exec and other windows run a local event loop that ends when they hide
 * or close.
 */
#include "batches/batchwidgets.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include "common/messages.h"
#include "db/table.h"

namespace orvan {

ComboCodeBox::ComboCodeBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  // activated fires only when the user picks an entry, not on setCurrentIndex, so a kept unlisted
  // code survives loading and is dropped only by a real choice.
  connect(this, &QComboBox::activated, this, [this] { unlisted_.clear(); });
}

// With nothing selected (index -1), the result is the kept unlisted code, or empty when there is
// none.
QString ComboCodeBox::code() const { return currentIndex() >= 0 ? currentData().toString() : unlisted_; }

void ComboCodeBox::setCode(const QString& code) {
  const int i = findData(code.trimmed());
  // findData matches item data, not shown text; a missing code gives -1, which clears the
  // selection.
  setCurrentIndex(i);
  // A stored code that this list lacks is kept until the user picks another,
  // so saving the record does not blank it.
  unlisted_ = i < 0 ? code.trimmed() : QString();
}

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QStringLiteral("9999-99-99;_"));
  setMaximumWidth(110);
}

// The mask keeps its separators in the text with no digit typed, so a blank box is one without any
// digit rather than one with empty text.
bool DateBox::isBlank() const {
  for (QChar c : text())
    if (c.isDigit()) return false;
  return true;
}

QDate DateBox::date() const {
  if (isBlank()) return {};
  // A partly typed or impossible date, such as 2024-13-01, yields an invalid QDate, just as a
  // blank box does.
  return QDate::fromString(text(), QStringLiteral("yyyy-MM-dd"));
}

// An invalid date empties the box.
void DateBox::setDate(const QDate& d) { setText(d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString()); }

CommandBar::CommandBar(QWidget* scope, QWidget* parent) : QToolBar(parent), scope_(scope) {
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
}

QToolButton* CommandBar::add(const QString& objectName, const QString& caption, const QKeySequence& keys,
                             std::function<void()> handler, bool checkable) {
  auto* b = new QToolButton(this);
  b->setObjectName(objectName);
  b->setText(caption);
  b->setCheckable(checkable);
  b->setMinimumWidth(56);  // twelve commands fit the frame at its minimum width
  b->setFocusPolicy(Qt::NoFocus);
  addWidget(b);
  buttons_ << b;
  // The command list is what buildContextMenu mirrors, in the order the buttons were added.
  commands_ << Command{b, handler, nullptr, keys};
  connect(b, &QToolButton::clicked, this, [b, handler] {
    if (b->isEnabled() && handler) handler();
  });
  if (!keys.isEmpty()) {
    // The short-cut lives on scope_ with WidgetWithChildrenShortcut, so its keys work only while
    // focus is inside that window; it goes through click() so a checkable button toggles as it
    // would under the mouse.
    auto* s = new QShortcut(keys, scope_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, [b] {
      if (b->isEnabled()) b->click();
    });
  }
  return b;
}

QToolButton* CommandBar::addMenu(const QString& objectName, const QString& caption, QMenu* menu,
                                 const QKeySequence& keys) {
  auto* b = new QToolButton(this);
  b->setObjectName(objectName);
  b->setText(caption);
  b->setMenu(menu);
  b->setPopupMode(QToolButton::InstantPopup);
  b->setMinimumWidth(56);  // twelve commands fit the frame at its minimum width
  b->setFocusPolicy(Qt::NoFocus);
  addWidget(b);
  buttons_ << b;
  // A menu command has no handler of its own; each item added by addMenuItem carries one.
  commands_ << Command{b, nullptr, menu, keys};
  if (!keys.isEmpty()) {
    auto* s = new QShortcut(keys, scope_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, [b] {
      if (b->isEnabled()) b->showMenu();
    });
  }
  return b;
}

QAction* CommandBar::addMenuItem(QToolButton* button, QMenu* menu, const QString& caption, const QKeySequence& keys,
                                 std::function<void()> handler) {
  QAction* a = menu->addAction(caption);
  // Items are gated by their owning button, so disabling the button silences every item and its
  // keys as well.
  connect(a, &QAction::triggered, this, [button, handler] {
    if (button->isEnabled() && handler) handler();
  });
  if (!keys.isEmpty()) {
    a->setShortcut(keys);
    a->setShortcutVisibleInContextMenu(true);
    auto* s = new QShortcut(keys, scope_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, [button, handler] {
      if (button->isEnabled() && handler) handler();
    });
    a->setShortcutContext(Qt::WidgetShortcut);  // the QShortcut above serves the keys
  }
  return a;
}

QToolButton* CommandBar::button(const QString& objectName) const {
  for (QToolButton* b : buttons_)
    if (b->objectName() == objectName) return b;
  return nullptr;
}

void CommandBar::trigger(const QString& objectName) {
  // An unknown name or a disabled button does nothing.
  if (QToolButton* b = button(objectName); b && b->isEnabled()) b->click();
}

QMenu* CommandBar::buildContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  QList<QPair<QAction*, QToolButton*>> mirrored;
  for (const Command& c : commands_) {
    QAction* a = nullptr;
    if (c.menu) {
      // A menu command puts the bar's own QMenu in as a submenu, so its items and their gating are
      // shared with the toolbar.
      a = menu->addMenu(c.menu);
      a->setText(c.button->text());
    } else {
      a = menu->addAction(c.button->text());
      a->setCheckable(c.button->isCheckable());
      if (!c.keys.isEmpty()) {
        // Shown only: the window's own short-cuts serve the keys.
        a->setShortcut(c.keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcutVisibleInContextMenu(true);
      }
      QToolButton* b = c.button;
      connect(a, &QAction::triggered, this, [b] {
        if (b->isEnabled()) b->click();
      });
    }
    mirrored << qMakePair(a, c.button);
  }
  // Enabled and checked states are copied each time the menu opens, so it shows the buttons as
  // they are then, not as they were at build time.
  connect(menu, &QMenu::aboutToShow, menu, [mirrored] {
    for (const auto& [a, b] : mirrored) {
      a->setEnabled(b->isEnabled());
      if (b->isCheckable()) a->setChecked(b->isChecked());
    }
  });
  return menu;
}

namespace {
ModalRunner& modalRunner() {
  // Empty until SetModalRunner installs one, so RunModal falls back to its own showing.
  static ModalRunner r;
  return r;
}

// Ends a local loop when the window it runs for is hidden or closed.
class HideWatcher : public QObject {
 public:
  HideWatcher(QWidget* w, QEventLoop* loop) : loop_(loop) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide || e->type() == QEvent::Close) loop_->quit();
    // Returning false lets the window still receive the hide or close event.
    return false;
  }

 private:
  QEventLoop* loop_;
};
}  // namespace

void AddFindButtons(QDialog* d, QBoxLayout* layout, const std::function<void()>& first,
                    const std::function<void()>& next) {
  auto* buttons = new QHBoxLayout;
  auto* b1 = new QPushButton(QStringLiteral("처음부터"), d);
  auto* b2 = new QPushButton(QStringLiteral("계속검색"), d);
  auto* b3 = new QPushButton(QStringLiteral("닫  기"), d);
  b1->setObjectName(QStringLiteral("BtnFirst"));
  b2->setObjectName(QStringLiteral("BtnNext"));
  b3->setObjectName(QStringLiteral("BtnClose"));
  for (QPushButton* b : {b1, b2, b3}) {
    // With auto-default off, Enter in a search field presses none of these buttons.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  QObject::connect(b1, &QPushButton::clicked, d, first);
  QObject::connect(b2, &QPushButton::clicked, d, next);
  QObject::connect(b3, &QPushButton::clicked, d, &QDialog::reject);
  // Ctrl+F searches from the start, Ctrl+N continues, Ctrl+X closes, matching the three buttons.
  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), d, d, first);
  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), d, d, next);
  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_X), d, d, &QDialog::reject);
  layout->addLayout(buttons);
}

bool ShowFound(DbTable& table, int row, bool fromStart) {
  // A negative row comes from FindRow finding nothing; the message differs between a search from
  // the start and a continued one.
  if (row < 0) {
    InfoBox(fromStart ? QStringLiteral("조건에 해당하는 자료를 찾을 수 없습니다.") : QStringLiteral("더 이상 찾을 수 없습니다."));
    return false;
  }
  table.moveTo(row);
  return true;
}

void SetModalRunner(ModalRunner runner) { modalRunner() = std::move(runner); }

void RunModal(QWidget& window) {
  if (modalRunner()) {
    modalRunner()(window);
    return;
  }
  if (auto* d = qobject_cast<QDialog*>(&window)) {
    d->exec();
    return;
  }
  window.setWindowModality(Qt::ApplicationModal);
  window.show();
  QEventLoop loop;
  HideWatcher watch(&window, &loop);
  // The loop starts only if showing left the window visible; otherwise nothing would ever quit it.
  if (window.isVisible()) loop.exec();
}

namespace {
class EnabledFollower : public QObject {
 public:
  EnabledFollower(QWidget* follower, QObject* parent) : QObject(parent), follower_(follower) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) follower_->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
    return false;
  }

 private:
  QWidget* follower_;
};
}  // namespace

void FollowEnabled(QWidget* leader, QWidget* follower) {
  follower->setEnabled(leader->isEnabled());
  // The filter is parented to the leader, so it is deleted with it; the follower is matched once
  // first because only later changes send EnabledChange.
  leader->installEventFilter(new EnabledFollower(follower, leader));
}

}  // namespace orvan

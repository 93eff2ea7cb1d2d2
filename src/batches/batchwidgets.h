#pragma once
// Small widgets the batch editors share: a code combo the data module
// fills, a date box that may be empty, and the toolbar whose buttons, keys
// and right-click menu run a command only while its button is enabled.
#include <QComboBox>
#include <QDate>
#include <QKeySequence>
#include <QLineEdit>
#include <QList>
#include <QToolBar>
#include <functional>

#include "db/fbdm.h"

class QBoxLayout;
class QDialog;
class QMenu;
class QToolButton;

namespace orvan {

class DbTable;

// A combo of code names whose values are the codes.
class ComboCodeBox : public QComboBox, public CodeBox {
  Q_OBJECT

 public:
  explicit ComboCodeBox(QWidget* parent = nullptr);
  void clearItems() override {
    clear();
    unlisted_.clear();
  }
  void addItem(const QString& name, const QString& value) override { QComboBox::addItem(name, value); }
  void setValueMode(bool on) override { valueMode_ = on; }
  int itemCount() const override { return count(); }
  QString code() const;
  // Selects the item of the code; no item is selected for an unknown code,
  // which code() still gives back until the user chooses an item.
  void setCode(const QString& code);

 private:
  bool valueMode_ = true;
  QString unlisted_;
};

// "yyyy-MM-dd" typed into a mask; an empty or impossible date reads invalid.
class DateBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit DateBox(QWidget* parent = nullptr);
  QDate date() const;
  void setDate(const QDate& d);
  bool isBlank() const;
};

// The toolbar of an editor window.
class CommandBar : public QToolBar {
  Q_OBJECT

 public:
  // Keys work anywhere inside `scope`.
  explicit CommandBar(QWidget* scope, QWidget* parent = nullptr);

  // A button running `handler` when clicked or by its keys.
  QToolButton* add(const QString& objectName, const QString& caption, const QKeySequence& keys,
                   std::function<void()> handler, bool checkable = false);
  // A drop-down button: its menu is shown by a click or its keys.
  QToolButton* addMenu(const QString& objectName, const QString& caption, QMenu* menu,
                       const QKeySequence& keys = {});
  // An item of a drop-down menu whose keys work while the button is enabled.
  QAction* addMenuItem(QToolButton* button, QMenu* menu, const QString& caption, const QKeySequence& keys,
                       std::function<void()> handler);
  QToolButton* button(const QString& objectName) const;
  const QList<QToolButton*>& buttons() const { return buttons_; }
  // Runs the button's command as a click would (nothing while disabled).
  void trigger(const QString& objectName);

  // The right-click menu mirroring the buttons; extra actions are appended by
  // the caller. Each item takes its button's enabled state on opening.
  QMenu* buildContextMenu(QWidget* parent);

 private:
  struct Command {
    QToolButton* button;
    std::function<void()> handler;
    QMenu* menu;
    QKeySequence keys;  // shown beside the right-click menu's item
  };
  QWidget* scope_;
  QList<QToolButton*> buttons_;
  QList<Command> commands_;
};

// The buttons of the search dialogs: "처음부터" (Ctrl+F), "계속검색" (Ctrl+N)
// and "닫  기" (Ctrl+X), appended to the dialog's layout.
void AddFindButtons(QDialog* dialog, QBoxLayout* layout, const std::function<void()>& first,
                    const std::function<void()>& next);

// A search result: the found row becomes current, or the box says there is
// none ("조건에 해당하는 자료를..." from the start, "더 이상..." when continuing).
bool ShowFound(DbTable& table, int row, bool fromStart);

// Shows a modal window and returns when it closes. Tests replace the runner
// to drive the window while it is "open".
using ModalRunner = std::function<void(QWidget& window)>;
void SetModalRunner(ModalRunner runner);  // empty restores the real one
void RunModal(QWidget& window);

// Keeps `follower` enabled exactly while `leader` is: a list beside the
// bound box the shared windows switch with their modes.
void FollowEnabled(QWidget* leader, QWidget* follower);

}  // namespace orvan

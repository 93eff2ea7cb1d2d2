#pragma once
// Base of the editor windows: Enter walks through the controls like Tab
// (Shift+Enter backwards), as the users of data-entry screens expect.
// Grids and memos keep their Enter.
#include <QWidget>
#include <optional>
#include <vector>

class QAbstractItemView;
class QLineEdit;

namespace orvan {

class DbTable;

class TfmFB_Enter : public QWidget {
  Q_OBJECT

 public:
  explicit TfmFB_Enter(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~TfmFB_Enter() override;

  // True when Enter on this control is the control's own key.
  static bool keepsEnter(const QWidget* control, const QWidget* form);

  // Table helpers over a grid that shows the table row for row.
  // The amount of the selected rows (or the current one) set to one entry.
  static void ChangeSelectedAmounts(DbTable& table, QAbstractItemView* grid,
                                    const QString& amountField = QStringLiteral("IcheMoney"));
  // The selected rows (or the current one) deleted after the question.
  void DeleteSelectedRows(DbTable& table, QAbstractItemView* grid);
  // From the current row on, the first row whose bank is unknown or whose
  // account the bank does not accept becomes current.
  static void FindNextAccountError(DbTable& table, const QString& bankField = QStringLiteral("BankCode"),
                                   const QString& accountField = QStringLiteral("BankNo"));
  // The table rows selected in the grid, in ascending order.
  static std::vector<int> SelectedRows(const QAbstractItemView* grid);

  // Limits a box to what the column holds, as the user types or pastes: a
  // text to the column's CP949 bytes (or `limit` bytes when fewer), an
  // amount to digits of whole won (`limit` digits, else 15). What does not
  // fit is refused, never cut, so the box shows what will be stored; a
  // refused paste is answered with `refusal` (a text column's own message
  // when empty). Text set by the program (a stored value) is shown whole.
  static void LimitToColumn(QLineEdit* box, const DbTable& table, const QString& field, int limit = 0,
                            const QString& refusal = {});
  // Whole won as typed: digits with optional thousands separators, at most
  // 15 of them; nothing when the text is anything else. An empty text is 0.
  static std::optional<qint64> EnteredAmount(const QString& text);

 protected:
  // Key preview: sees the key before the control with the focus does.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* neighbour(QWidget* from, bool forward) const;
};

}  // namespace orvan

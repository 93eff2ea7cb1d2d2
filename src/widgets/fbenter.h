#pragma once
// Base of the editor windows: Enter walks through the controls like Tab
// (Shift+Enter backwards), as the users of data-entry screens expect.
// Grids and memos keep their Enter.
#include <QWidget>
#include <vector>

class QAbstractItemView;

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

 protected:
  // Key preview: sees the key before the control with the focus does.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* neighbour(QWidget* from, bool forward) const;
};

}  // namespace orvan

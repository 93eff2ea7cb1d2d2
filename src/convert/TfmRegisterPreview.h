#pragma once
// The waiting withdrawal lines whose payer consent is not registered
// ("출금이체 자료중 출금동의 안된 자료"), shown before a send: "송신" goes on,
// "취소" stops; the list can be saved as a workbook.
#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QTableWidget;

namespace orvan {

class TfmRegisterPreview : public QDialog {
  Q_OBJECT

 public:
  // rows: institution code, bank, account, payer number.
  explicit TfmRegisterPreview(const QList<QStringList>& rows, QWidget* parent = nullptr);
  // "엑셀로 저장": the list in a new workbook, shown to the user.
  bool SaveToSheet();
  QTableWidget* grid() const { return grid_; }
  QLabel* statusPanel() const { return status_; }

 private:
  QList<QStringList> rows_;
  QTableWidget* grid_;
  QLabel* status_;
};

}  // namespace orvan

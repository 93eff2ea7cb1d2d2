#pragma once
// The preview ("미리보기") of a source file cut into a conversion layout's
// columns, accepted with "적용" or left with "취소".
#include <QDialog>
#include <vector>

#include "convert/records.h"

class QPlainTextEdit;
class QTableWidget;

namespace orvan {

class TfmCatcPreview : public QDialog {
  Q_OBJECT

 public:
  // Mode 2: the items of the layout that are present, as columns.
  TfmCatcPreview(int mode, const QString& fileName, const QStringList& itemNames, const std::vector<ItemSpan>& items,
                 QWidget* parent = nullptr);
  QTableWidget* grid() const { return grid_; }
  QPlainTextEdit* errorsBox() const { return errors_; }
  QPlainTextEdit* recheckBox() const { return recheck_; }

 private:
  QTableWidget* grid_;
  QPlainTextEdit* errors_;
  QPlainTextEdit* recheck_;
};

}  // namespace orvan

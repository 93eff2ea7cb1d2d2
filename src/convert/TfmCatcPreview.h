#pragma once
// The preview ("미리보기") of what an import would read: a source file cut
// into a conversion layout's columns (mode 2), or rows already checked by
// the consent import (modes 0 and 1) with their faults; accepted with
// "적용" (only without faults) or left with "취소".
#include <QDialog>
#include <vector>

#include "common/codes.h"
#include "convert/records.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace orvan {

class TfmCatcPreview : public QDialog {
  Q_OBJECT

 public:
  // Mode 2: the items of the layout that are present, as columns.
  TfmCatcPreview(int mode, const QString& fileName, const QStringList& itemNames, const std::vector<ItemSpan>& items,
                 QWidget* parent = nullptr);
  // Modes 0 and 1: the checked rows, the titles in the grid's first row.
  struct Checked {
    StringGrid grid;
    QStringList errors;   // "오류 내용"
    QStringList recheck;  // "계좌 재확인 필요"
    QString status;       // " 전체=[n],오류=[m]"
  };
  explicit TfmCatcPreview(const Checked& checked, QWidget* parent = nullptr);
  QTableWidget* grid() const { return grid_; }
  QPlainTextEdit* errorsBox() const { return errors_; }
  QPlainTextEdit* recheckBox() const { return recheck_; }
  QLabel* statusLabel() const { return status_; }
  QPushButton* applyButton() const { return apply_; }
  // "파일로 저장" under each box: the box's lines in a text file the user
  // names, then opened for reading. False when nothing was saved.
  QPushButton* saveErrorsButton() const { return saveErrors_; }
  QPushButton* saveRecheckButton() const { return saveRecheck_; }
  bool SaveBox(const QPlainTextEdit* box);

 private:
  explicit TfmCatcPreview(QWidget* parent);
  QTableWidget* grid_;
  QPlainTextEdit* errors_;
  QPlainTextEdit* recheck_;
  QLabel* status_;
  QPushButton* apply_;
  QPushButton* saveErrors_ = nullptr;
  QPushButton* saveRecheck_ = nullptr;
};

}  // namespace orvan

#pragma once
// The conversion layout dialog of every business ("자금이체 자료변환",
// "CMS신청 자료변환" and their kin, one row of LayoutKinds each): named
// layouts of the business's layout table edited against a sample of the
// chosen file, and the start of a conversion. From the main menu it only
// manages layouts.
#include <QDialog>
#include <vector>

#include "convert/layoutkinds.h"
#include "convert/records.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTableWidget;

namespace orvan {

class CommandBar;
class DbTable;
class TFbDM;

class LayoutDialog : public QDialog {
  Q_OBJECT

 public:
  LayoutDialog(TFbDM& dm, const LayoutKind& kind, QWidget* parent = nullptr);

  const LayoutKind& kind() const { return kind_; }
  // Conversion disabled: the dialog only keeps layouts.
  void setManagementOnly(bool on);
  // 1 after the user accepted a conversion, else 0.
  int resultTag() const { return tag_; }
  const QString& fileName() const { return fileName_; }
  // The current layout with the starts and sizes of the grid.
  ConversionLayout layout() const;

  // Commands; each does nothing while its button is disabled.
  void BtnNewClick();
  void BtnEditClick();
  void BtnDeleteClick();
  bool BtnSaveClick();
  void BtnCancelClick();
  void BtnFileClick();
  void BtnConvertClick();
  // Choosing a file as the file button does after the user picked it.
  void LoadSample(const QString& fileName);
  // Ctrl-selection in the sample's first line: start and size of the
  // current item (byte offsets of the first record).
  void TakeSelection(int startByte, int byteCount);

  CommandBar* commands() const { return bar_; }
  QTableWidget* itemGrid() const { return grid_; }
  QPlainTextEdit* sampleBox() const { return sample_; }
  QListWidget* layoutList() const { return list_; }
  QLineEdit* nameBox() const { return name_; }
  QLineEdit* recLenBox() const { return recLen_; }
  // The drop-down of "화일선택" when the window built on the dialog chooses
  // its files itself (Accept::Custom); null otherwise.
  QMenu* fileMenu() const { return fileMenu_; }
  bool entering() const;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // "자료변환" of a dialog whose window decides (Accept::Custom).
  virtual void convertCustom() {}
  // After a layout was saved.
  virtual void afterSave() {}
  void setBrowse();

 private:
  void setEntry();
  void fillList();
  void fillGrid();
  void refreshRow(int row);
  void refreshSampleColumn();
  int cell(int row, int col) const;  // empty 0, not a number -1
  bool chooseFile();
  QList<QByteArray> sampleRecords(const QString& fileName) const;

  TFbDM& dm_;
  const LayoutKind& kind_;
  DbTable& table_;
  bool managementOnly_ = false;
  int tag_ = 0;
  QString fileName_;
  QByteArray firstRecord_;
  bool filling_ = false;

  CommandBar* bar_;
  QMenu* fileMenu_ = nullptr;
  QPlainTextEdit* sample_;
  QListWidget* list_;
  QLineEdit* name_;
  QLineEdit* recLen_;
  QTableWidget* grid_;
};

}  // namespace orvan

#pragma once
// The card-member companies ("기업 구매/역구매카드 업체정보") as the card
// company delivered them: listed and sorted, the current one shown whole in
// a read-only panel, searched, deleted, printed or exported. They are never
// typed in here.
#include <QMap>

#include "batches/fieldsearch.h"
#include "reports/report.h"
#include "widgets/fbenter.h"

class QLineEdit;
class QMenu;
class QTableView;

namespace orvan {

class CommandBar;
class DbTable;
class DbTableModel;
class TFbDM;

// The company search ("검색").
class TfmFindCoInfo : public FieldSearchDialog {
  Q_OBJECT

 public:
  TfmFindCoInfo(TFbDM& dm, DbTable& companies, QWidget* parent = nullptr);
};

// The company list report, over every company whatever row is current.
report::Form CoInfoReportForm();
class CoInfoReportData : public report::ReportData {
 public:
  explicit CoInfoReportData(const DbTable& companies) : companies_(companies) {}
  int rowCount() const override;
  QString lineText(int row, const QString& field) const override;
  QString batchText(const QString&) const override { return {}; }
  QString figure(const QString&) const override { return {}; }

 private:
  const DbTable& companies_;
};
// The columns of the company export, in order.
const QStringList& CoInfoExportFields();

class TfmCoInfo : public TfmFB_Enter {
  Q_OBJECT

 public:
  explicit TfmCoInfo(TFbDM& dm, QWidget* parent = nullptr);
  ~TfmCoInfo() override;

  void BtnFindClick();
  void BtnPrintClick();
  void BtnDeleteClick();
  void BtnExitClick();
  void TitleClick(int column);

  CommandBar* commands() const { return bar_; }
  QTableView* grid() const { return grid_; }
  QMenu* contextMenu() const { return popup_; }
  // A box of the read-only panel, by column ("BankName" beside "BankID").
  QLineEdit* panelBox(const QString& column) const { return panel_.value(column); }

 private:
  void showCompany();
  void applyButtons();

  TFbDM& dm_;
  DbTable& companies_;
  CommandBar* bar_ = nullptr;
  QMenu* popup_ = nullptr;
  QTableView* grid_ = nullptr;
  DbTableModel* model_ = nullptr;
  QMap<QString, QLineEdit*> panel_;
  QStringList fields_;
};

}  // namespace orvan

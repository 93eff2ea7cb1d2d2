/*
 * Shows the transfers the bank reported in a modal dialog with two grids: the TradeIche table
 * above and the TradeIcheSub table below, both taken from the data module. The constructor
 * refreshes TradeIche and moves it to its first record before binding the grids through MakeGrid.
 * Moving the selection in the upper grid moves TradeIche's current record. The print button
 * previews the transfer report, whose data is read from the data module at click time.
 */
#include "trade/TfmTradeIcheList.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "batches/batchwindow.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "reports/reportpreview.h"
#include "trade/tradeprint.h"

namespace orvan {

TfmTradeIcheList::TfmTradeIcheList(TFbDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("TfmTradeIcheList"));
  setWindowTitle(QStringLiteral("외환매매정보 - 자금 이체/상환 내역"));
  DbTable& iche = dm.table(QStringLiteral("TradeIche"));
  DbTable& sub = dm.table(QStringLiteral("TradeIcheSub"));
  // After the refresh the dialog opens on the first transfer batch; when the table is empty no
  // move is made.
  iche.refresh();
  if (!iche.isEmpty()) iche.first();

  GridSpec top;
  top.objectName = QStringLiteral("GridTradeIche");
  top.fields = {QStringLiteral("GubunK"),     QStringLiteral("ExeDate"), QStringLiteral("CorCode"),
                QStringLiteral("CorNo"),      QStringLiteral("ContractNo"), QStringLiteral("TotCnt"),
                QStringLiteral("TotWon")};
  top.headings = {QStringLiteral("거래구분"),         QStringLiteral("거래일자"), QStringLiteral("업체번호"),
                  QStringLiteral("주계약자법인번호"), QStringLiteral("구매자금계약번호"), QStringLiteral("건 수"),
                  QStringLiteral("금     액")};
  top.widths = {90, 95, 110, 140, 140, 60, 120};
  transfers_ = MakeGrid(this, iche, top, transferModel_);
  // Single selection keeps exactly one transfer batch chosen, which matches the one current record
  // the table can hold.
  transfers_->setSelectionMode(QAbstractItemView::SingleSelection);

  GridSpec bottom;
  bottom.objectName = QStringLiteral("GridTradeIcheSub");
  bottom.fields = {QStringLiteral("GuBun"),     QStringLiteral("GumaeNo"),   QStringLiteral("MainSaupNo"),
                   QStringLiteral("OutBankNo"), QStringLiteral("InBanKNo"),  QStringLiteral("ErrorCode"),
                   QStringLiteral("EtcInfo"),   QStringLiteral("SubSaupNo"), QStringLiteral("OutWon"),
                   QStringLiteral("InWon"),     QStringLiteral("Commission")};
  bottom.headings = {QStringLiteral("거래구분"),     QStringLiteral("구매정보번호"), QStringLiteral("주계약자 사업자번호"),
                     QStringLiteral("출금계좌번호"), QStringLiteral("입금계좌번호"), QStringLiteral("에러상태"),
                     QStringLiteral("업 체 명"),     QStringLiteral("부계약자 사업자번호"), QStringLiteral("출 금 금 액"),
                     QStringLiteral("입 금 금 액"),  QStringLiteral("수 수 료")};
  bottom.widths = {80, 110, 130, 110, 110, 70, 140, 130, 110, 110, 90};
  lines_ = MakeGrid(this, sub, bottom, lineModel_);

  // The table is moved only when the grid row differs from its current record, so a selection that
  // already matches the record causes no second move.
  connect(transfers_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [&iche](const QModelIndex& i) {
    if (i.isValid() && i.row() != iche.recNo()) iche.moveTo(i.row());
  });

  auto* print = new QPushButton(QStringLiteral("출 력"), this);
  print->setObjectName(QStringLiteral("BtnPrint"));
  auto* close = new QPushButton(QStringLiteral("     닫 기     "), this);
  close->setObjectName(QStringLiteral("BtnClose"));
  connect(print, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(print);
  buttons->addWidget(close);

  auto* root = new QVBoxLayout(this);
  // Stretch factors 1 and 2 give the lines grid two thirds of any extra height and the transfer
  // grid one third.
  root->addWidget(transfers_, 1);
  root->addWidget(lines_, 2);
  root->addLayout(buttons);
  resize(1100, 600);
}

// The report form and its data are built on each click, so the preview shows the tables as they
// are at that moment.
void TfmTradeIcheList::BtnPrintClick() { PreviewReport(TradeTransferReportForm(), TradeTransferReportData(dm_), this); }

}  // namespace orvan

/*
 * Specialises the shared batch window for purchase-fund loan batches stored in CHBTrade. The
 * constructor sets up the batch grid and hands it to build. buildHeader makes the two date boxes,
 * keeps them in dates_ and lays them out beside the institution and password boxes.
 * newBatchDefaults fills a new batch, and checkBatch tests the dates read back from those boxes.
 * The remaining overrides create the lines window, the search dialog and the result view on the
 * same data module, with this window as parent.
 */
#include "loan/TfmCHBTrade.h"

#include <QGridLayout>

#include "batches/batchwidgets.h"
#include "business/business.h"
#include "common/messages.h"
#include "db/table.h"
#include "loan/TfmCHBTradeSub.h"
#include "loan/loanops.h"
#include "platform/clock.h"

namespace orvan {

TfmFindCHBTrade::TfmFindCHBTrade(TFbDM& dm, DbTable& batches, QWidget* parent)
    : FieldSearchDialog(dm, batches, LoanBusiness().part,
                        {{QStringLiteral("기관구분"), QStringLiteral("KiGwanID"), Institution},
                         {QStringLiteral("자료작성일자"), QStringLiteral("InfoDate"), Dates},
                         {QStringLiteral("처리요청일자"), QStringLiteral("ProcDate"), Dates},
                         {QStringLiteral("수신일자"), QStringLiteral("RecvDate"), Dates}},
                        parent) {
  setObjectName(QStringLiteral("TfmFindCHBTrade"));
}

TfmCHBTradeRes::TfmCHBTradeRes(TFbDM& dm, QWidget* parent)
    : BatchResultView(LoanOperations(dm), QStringLiteral("구매자금대출 결과 보기"), parent, QStringLiteral(" 닫 기")) {
  setObjectName(QStringLiteral("TfmCHBTradeRes"));
}

TfmCHBTrade::TfmCHBTrade(TFbDM& dm, QWidget* parent)
    : BatchWindow(dm, LoanBusiness(), LoanBatchRules(), QStringLiteral("기업구매자금 대출 정보 - 의뢰인 정보"),
                  QStringLiteral("CHBTrade"), parent) {
  setObjectName(QStringLiteral("TfmCHBTrade"));
  GridSpec grid;
  grid.objectName = QStringLiteral("GridCHBTrade");
  grid.fields = {QStringLiteral("BankName"), QStringLiteral("InfoDate"), QStringLiteral("ProcDate"),
                 QStringLiteral("RecvDate"), QStringLiteral("TxTotCnt"), QStringLiteral("TxTotWon"),
                 QStringLiteral("Stat")};
  grid.headings = {QStringLiteral("은 행 명"), QStringLiteral("화일전송일"), QStringLiteral("거래(처리)일"),
                   QStringLiteral("수신일자"), QStringLiteral("건 수"),     QStringLiteral("금    액"),
                   QStringLiteral("상  태")};
  grid.widths = {120, 95, 95, 95, 60, 140, 80};
  // Each column first sorts by itself; the two inserts below then point BankName and Stat at the
  // stored BankID and State columns.
  for (const QString& f : grid.fields) grid.orders.insert(f, f);
  grid.orders.insert(QStringLiteral("BankName"), QStringLiteral("BankID"));
  grid.orders.insert(QStringLiteral("Stat"), QStringLiteral("State"));
  build(grid);
}

// QMap::value gives nullptr for any other column, and for both columns before buildHeader has run.
DateBox* TfmCHBTrade::dateBox(const QString& column) const { return dates_.value(column); }

void TfmCHBTrade::buildHeader(QGridLayout& g, QWidget& box) {
  // Both boxes go into dates_ before they are placed, so dateBox, checkBatch and the place calls
  // below find them by column name.
  for (const char* c : {"InfoDate", "ProcDate"}) {
    auto* d = new DateBox(&box);
    d->setObjectName(QStringLiteral("ed") + QString::fromLatin1(c));
    dates_.insert(QString::fromLatin1(c), d);
    bind(d, QString::fromLatin1(c));
  }
  place(g, 0, 0, QStringLiteral("기 관 구 분"), kiGwanBox());
  place(g, 0, 2, QStringLiteral("비 밀 번 호"), passBox());
  place(g, 1, 0, QStringLiteral("자료 작성일"), dates_[QStringLiteral("InfoDate")]);
  place(g, 1, 2, QStringLiteral("처리요청일"), dates_[QStringLiteral("ProcDate")]);
  for (int c : {1, 3}) g.setColumnStretch(c, 1);
}

void TfmCHBTrade::newBatchDefaults(DbTable& batches) {
  // "21" is the same bank ID that AnswerLoanBlock writes into its answer.
  batches.setValue(QStringLiteral("BankID"), QStringLiteral("21"));
  batches.setValue(QStringLiteral("InfoDate"), Today());
  batches.setValue(QStringLiteral("ProcDate"), Today());
  for (const char* c : {"TxTotCnt", "TxTotWon", "TotCnt", "TotWon"}) batches.setValue(QString::fromLatin1(c), 0);
}

// Checks the dates shown in the header boxes, not the table's values; both boxes are dereferenced,
// so buildHeader must have run first.
EntryCheck TfmCHBTrade::checkBatch() {
  return CheckLoanBatchDates(dateBox(QStringLiteral("InfoDate"))->date(), dateBox(QStringLiteral("ProcDate"))->date());
}

// The flag is ignored: every save shows the same box.
void TfmCHBTrade::saved(bool) { InfoBox(QStringLiteral("저장되었습니다.")); }

std::unique_ptr<QWidget> TfmCHBTrade::linesWindow() { return std::make_unique<TfmCHBTradeSub>(dm_, this); }

std::unique_ptr<QDialog> TfmCHBTrade::searchDialog() { return std::make_unique<TfmFindCHBTrade>(dm_, batches_, this); }

std::unique_ptr<QDialog> TfmCHBTrade::resultView() { return std::make_unique<TfmCHBTradeRes>(dm_, this); }

}  // namespace orvan

/*
 * Specializes the shared batch window for e-receivable batches at bank "21". The constructor fixes
 * the institution bank and the grid. buildHeader creates the date and comment editors, binds each
 * to its column and files it in boxes_, where dateBox and commentBox find it again. Those lookups,
 * and checkBatch which uses them, work only after the header has been built. New batches get fixed
 * defaults, checkBatch validates the dates and then fills MoBankNo in the batches table, and the
 * three factories return the lines window, the batch search and the result view.
 */
#include "receivable/TfmCTrade.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSqlQuery>

#include "batches/batchdialogs.h"
#include "batches/batchwidgets.h"
#include "business/business.h"
#include "common/conversions.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/clock.h"
#include "receivable/TfmCTradeSub.h"
#include "receivable/receivableops.h"
#include "trade/tradeops.h"

namespace orvan {

// Searches the batches table within the receivable part; each entry is a caption, the column it
// filters and how that column is matched.
TfmFindCTrade::TfmFindCTrade(TFbDM& dm, DbTable& batches, QWidget* parent)
    : FieldSearchDialog(dm, batches, ReceivableBusiness().part,
                        {{QStringLiteral("기관구분"), QStringLiteral("KiGwanID"), Institution},
                         {QStringLiteral("화일전송일"), QStringLiteral("InfoDate"), Dates},
                         {QStringLiteral("거래(처리)일"), QStringLiteral("ProcDate"), Dates},
                         {QStringLiteral("수신일자"), QStringLiteral("RecvDate"), Dates}},
                        parent) {
  setObjectName(QStringLiteral("TfmFindCTrade"));
}

TfmCTrade::TfmCTrade(TFbDM& dm, QWidget* parent)
    : BatchWindow(dm, ReceivableBusiness(), ReceivableBatchRules(), QStringLiteral("조흥전자외상매출"),
                  QStringLiteral("CTrade"), parent) {
  setObjectName(QStringLiteral("TfmCTrade"));
  // Trade information shares the work kind at another bank.
  institutionBank = QStringLiteral("21");
  GridSpec grid;
  grid.objectName = QStringLiteral("GridCTrade");
  grid.fields = {QStringLiteral("BankName"), QStringLiteral("InfoDate"),  QStringLiteral("ProcDate"),
                 QStringLiteral("RecvDate"), QStringLiteral("TxtTotCnt"), QStringLiteral("TxtTotWon"),
                 QStringLiteral("Stat")};
  grid.headings = {QStringLiteral("은 행 명"), QStringLiteral("화일전송일"), QStringLiteral("거래(처리)일"),
                   QStringLiteral("수신일자"), QStringLiteral("건 수"),     QStringLiteral("금    액"),
                   QStringLiteral("상  태")};
  grid.widths = {120, 95, 95, 95, 60, 140, 80};
  // Every column sorts by itself unless overridden next: the shown bank name sorts by BankID and
  // the status text by State.
  for (const QString& f : grid.fields) grid.orders.insert(f, f);
  grid.orders.insert(QStringLiteral("BankName"), QStringLiteral("BankID"));
  grid.orders.insert(QStringLiteral("Stat"), QStringLiteral("State"));
  build(grid);
}

DateBox* TfmCTrade::dateBox(const QString& column) const { return qobject_cast<DateBox*>(boxes_.value(column)); }
QLineEdit* TfmCTrade::commentBox() const { return qobject_cast<QLineEdit*>(boxes_.value(QStringLiteral("Comment"))); }

void TfmCTrade::buildHeader(QGridLayout& g, QWidget& box) {
  // Names each editor "ed" plus its column, files it in boxes_ and binds it, so the lookups above
  // and the binding share one key.
  auto make = [&](QWidget* w, const QString& column) {
    w->setObjectName(QStringLiteral("ed") + column);
    boxes_.insert(column, w);
    bind(w, column);
    return w;
  };
  for (const char* c : {"InfoDate", "ProcDate"}) make(new DateBox(&box), QString::fromLatin1(c));
  make(new QLineEdit(&box), QStringLiteral("Comment"));
  place(g, 0, 0, QStringLiteral("기 관 구 분"), kiGwanBox());
  place(g, 0, 2, QStringLiteral("비 밀 번 호"), passBox());
  place(g, 1, 0, QStringLiteral("화일 전송일"), boxes_[QStringLiteral("InfoDate")]);
  place(g, 1, 2, QStringLiteral("거래(처리)일"), boxes_[QStringLiteral("ProcDate")]);
  place(g, 2, 0, QStringLiteral("비    고"), boxes_[QStringLiteral("Comment")], 3);
  // Columns 1 and 3 take the spare width; columns 0 and 2 keep their natural size.
  for (int c : {1, 3}) g.setColumnStretch(c, 1);
}

// A new batch starts at bank "21", with today's date as the transfer date and the next workday
// that is not a Sunday as the processing date, and with zero count and zero total.
void TfmCTrade::newBatchDefaults(DbTable& batches) {
  batches.setValue(QStringLiteral("BankID"), QStringLiteral("21"));
  batches.setValue(QStringLiteral("InfoDate"), Today());
  batches.setValue(QStringLiteral("ProcDate"), NextWorkdayNoSunday());
  batches.setValue(QStringLiteral("TxtTotCnt"), 0);
  batches.setValue(QStringLiteral("TxtTotWon"), 0);
}

EntryCheck TfmCTrade::checkBatch() {
  // The same dates and messages as trade information, which shares the
  // institutions' work kind.
  const EntryCheck dates =
      CheckTradeBatchDates(dateBox(QStringLiteral("InfoDate"))->date(), dateBox(QStringLiteral("ProcDate"))->date());
  // A failed date check is returned as it is, before MoBankNo is touched.
  if (!dates.ok()) return dates;
  // The header record carries the institution's own account.
  QSqlQuery q = ExecSql(dm_.db(), QStringLiteral("SELECT BankNo FROM KiGwan WHERE Part = ? AND KiGwanID = ?"),
                        {ops_.business().part, kiGwanBox()->currentData()});
  // An institution without a KiGwan row in this part leaves MoBankNo empty rather than failing the
  // check; the lookup uses the institution chosen in the institution box.
  batches_.setValue(QStringLiteral("MoBankNo"), q.next() ? q.value(0).toString().trimmed() : QString());
  return {};
}

std::unique_ptr<QWidget> TfmCTrade::linesWindow() { return std::make_unique<TfmCTradeSub>(dm_, this); }

std::unique_ptr<QDialog> TfmCTrade::searchDialog() { return std::make_unique<TfmFindCTrade>(dm_, batches_, this); }

std::unique_ptr<QDialog> TfmCTrade::resultView() {
  // The trade result view's captions over the receivable claims.
  auto view = std::make_unique<BatchResultView>(ReceivableOperations(dm_), QStringLiteral("매매정보 결과 보기"), this,
                                                QStringLiteral(" 닫 기"));
  view->setObjectName(QStringLiteral("TfmTradeRes"));
  return view;
}

}  // namespace orvan

/*
 * The card batch window and its search and result dialogs. TfmPurchase narrows the shared batch
 * table to its own kind with a Gubun filter while it is open, and clears that filter after its
 * closeEvent. The overrides plug into BatchWindow: buildHeader makes and binds the date and
 * comment boxes, newBatchDefaults fills a fresh batch, checkBatch validates the dates and copies
 * the institution's account, and the three factories create the lines window, the search and the
 * result view on demand.
 */
#include "purchase/TfmPurchase.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSqlQuery>

#include "batches/batchwidgets.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/clock.h"
#include "purchase/TfmPurchaseSub.h"

namespace orvan {

// The kind's part restricts the search to institutions of that kind.
TfmFindPrc::TfmFindPrc(TFbDM& dm, DbTable& batches, const QString& part, QWidget* parent)
    : FieldSearchDialog(dm, batches, part,
                        {{QStringLiteral("기관구분"), QStringLiteral("KiGwanID"), Institution},
                         {QStringLiteral("은 행 명"), QStringLiteral("BankID"), Bank},
                         {QStringLiteral("계좌번호"), QStringLiteral("MoBankNo"), Equals},
                         {QStringLiteral("작성일자"), QStringLiteral("InfoDate"), Dates},
                         {QStringLiteral("요청일자"), QStringLiteral("ProcDate"), Dates}},
                        parent) {
  setObjectName(QStringLiteral("TfmFindPrc"));
}

TfmPurchaseRes::TfmPurchaseRes(TFbDM& dm, QWidget* parent)
    : BatchResultView(PurchaseOperations(dm), QStringLiteral("자금이체 결과 보기"), parent, QStringLiteral(" 닫 기")) {
  setObjectName(QStringLiteral("TfmPurchaseRes"));
}

TfmPurchase::TfmPurchase(TFbDM& dm, const QString& gubun, QWidget* parent)
    : BatchWindow(dm, PurchaseBusiness(), PurchaseBatchRules(), PurchaseKindOf(gubun).caption,
                  QStringLiteral("Purchase"), parent),
      kind_(PurchaseKindOf(gubun)) {
  setObjectName(QStringLiteral("TfmPurchase"));
  // The institution choices follow the same part the search dialog uses.
  institutionPart_ = kind_.part;
  // The window shows only the batches of its kind while it is open.
  batches_.setFilter(QStringLiteral("Gubun = ?"), {kind_.gubun});
  batches_.setFiltered(true);
  batches_.first();
  GridSpec grid;
  grid.objectName = QStringLiteral("GridPurchase");
  grid.fields = {QStringLiteral("BankName"), QStringLiteral("MoBankNo"), QStringLiteral("InfoDate"),
                 QStringLiteral("ProcDate"), QStringLiteral("RecvDate"), QStringLiteral("Stat"),
                 QStringLiteral("TxTotCnt"), QStringLiteral("TxTotWon")};
  grid.headings = {QStringLiteral("은 행 명"),   QStringLiteral("계 좌 번 호"), QStringLiteral("자료작성일"),
                   QStringLiteral("처리요청일"), QStringLiteral("수신일자"),    QStringLiteral("상 태"),
                   QStringLiteral("건 수"),      QStringLiteral("금  액")};
  grid.widths = {120, 150, 95, 95, 95, 80, 60, 120};
  // Each column first sorts by itself. The next two inserts replace that, so the bank name sorts
  // by BankID and Stat by State.
  for (const QString& f : grid.fields) grid.orders.insert(f, f);
  grid.orders.insert(QStringLiteral("BankName"), QStringLiteral("BankID"));
  grid.orders.insert(QStringLiteral("Stat"), QStringLiteral("State"));
  build(grid);
}

void TfmPurchase::closeEvent(QCloseEvent* event) {
  BatchWindow::closeEvent(event);
  // The base handler runs first. The filter is cleared afterwards, so the table shows every batch
  // again once this window is gone.
  batches_.clearFilter();
}

// Gives nullptr for a column that is not in boxes_ or whose widget is not a DateBox.
DateBox* TfmPurchase::dateBox(const QString& column) const { return qobject_cast<DateBox*>(boxes_.value(column)); }
QLineEdit* TfmPurchase::commentBox() const { return qobject_cast<QLineEdit*>(boxes_.value(QStringLiteral("Comment"))); }

void TfmPurchase::buildHeader(QGridLayout& g, QWidget& box) {
  // Names each box "ed" plus its column, records it for dateBox and commentBox, and binds it to
  // that column.
  auto make = [&](QWidget* w, const QString& column, const char* prefix) {
    w->setObjectName(QLatin1String(prefix) + column);
    boxes_.insert(column, w);
    bind(w, column);
    return w;
  };
  for (const char* c : {"InfoDate", "ProcDate"}) make(new DateBox(&box), QString::fromLatin1(c), "ed");
  make(new QLineEdit(&box), QStringLiteral("Comment"), "ed");
  place(g, 0, 0, QStringLiteral("기 관 구 분"), kiGwanBox());
  place(g, 0, 2, QStringLiteral("비 밀 번 호"), passBox());
  place(g, 1, 0, QStringLiteral("자료 작성일"), boxes_[QStringLiteral("InfoDate")]);
  place(g, 1, 2, QStringLiteral("처리 요청일"), boxes_[QStringLiteral("ProcDate")]);
  // The trailing 3 lets the comment box reach across the columns to the right of its label.
  place(g, 2, 0, QStringLiteral("비    고"), boxes_[QStringLiteral("Comment")], 3);
  for (int c : {1, 3}) g.setColumnStretch(c, 1);
}

void TfmPurchase::newBatchDefaults(DbTable& batches) {
  // Gubun must match the filter set in the constructor, or the new batch would drop out of the
  // window's own list.
  batches.setValue(QStringLiteral("Gubun"), kind_.gubun);
  batches.setValue(QStringLiteral("InfoDate"), Today());
  batches.setValue(QStringLiteral("ProcDate"), Today());
  batches.setValue(QStringLiteral("TxTotCnt"), 0);
  batches.setValue(QStringLiteral("TxTotWon"), 0);
}

EntryCheck TfmPurchase::checkBatch() {
  const EntryCheck dates =
      CheckPurchaseBatchDates(dateBox(QStringLiteral("InfoDate"))->date(), dateBox(QStringLiteral("ProcDate"))->date());
  // Date errors are returned before any query runs.
  if (!dates.ok()) return dates;
  // The institution's account is the batch's paying account.
  try {
    QSqlQuery q = ExecSql(dm_.db(), QStringLiteral("SELECT BankNo FROM KiGwan WHERE KiGwanID = ? AND Part = ?"),
                          {kiGwanBox()->currentData(), kind_.part});
    // The account is trimmed before it is stored. If no institution row matches, MoBankNo keeps
    // its previous value.
    if (q.next()) batches_.setValue(QStringLiteral("MoBankNo"), q.value(0).toString().trimmed());
  } catch (const DbError& e) {
    // A database error is reported against the institution field (KiGwanID).
    return EntryCheck::fail(e.text(), QStringLiteral("KiGwanID"));
  }
  return {};
}

// A new window is made on each call. The caller owns it through the unique_ptr, and its parent is
// this window.
std::unique_ptr<QWidget> TfmPurchase::linesWindow() { return std::make_unique<TfmPurchaseSub>(dm_, kind_, this); }

std::unique_ptr<QDialog> TfmPurchase::searchDialog() {
  return std::make_unique<TfmFindPrc>(dm_, batches_, kind_.part, this);
}

std::unique_ptr<QDialog> TfmPurchase::resultView() { return std::make_unique<TfmPurchaseRes>(dm_, this); }

}  // namespace orvan

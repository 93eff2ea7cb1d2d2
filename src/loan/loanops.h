#pragma once
// What purchase-fund loan batches bring to the shared batch operations and
// windows: totals of the loan amounts (kept twice, as sent and as asked),
// copies dated today, the result figures, the three lists of an invoice
// and the checks of a batch and of an invoice being saved. An invoice the
// bank answered with "0000" was processed.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

#include "batches/batchops.h"

namespace orvan {

const BusinessDescriptor& LoanBusiness();
const BatchRules& LoanBatchRules();
BatchOperations LoanOperations(TFbDM& dm);

// The lists of an invoice, value and text in list order. The approval
// "3. 지급거절" is stored as "4"; a refusal reason as its number ("1" to
// "7"), none as empty.
const QList<QPair<QString, QString>>& LoanInvoiceKinds();
const QList<QPair<QString, QString>>& LoanApprovals();
const QList<QPair<QString, QString>>& LoanRefusalReasons();

// Which boxes an approval opens: the loan boxes for a loan asked for ("2"),
// the refusal list for a refused payment ("4"), and the refusal text for
// the seventh reason only.
bool LoanBoxesOpen(const QString& sungIn);
bool RefusalListOpen(const QString& sungIn);
bool RefusalTextOpen(const QString& sungIn, const QString& notCode);

// A batch being saved: both dates given and the same.
EntryCheck CheckLoanBatchDates(const QDate& infoDate, const QDate& procDate);

// An invoice as typed: numbers and texts trimmed, amounts as read (an empty
// amount box reads 0), dates invalid when not given.
struct LoanLineEntry {
  QString mainNo, subNo, taxNo, goodsName, sungIn, notCode, loanAccount, payAccount;
  qint64 taxMoney = 0, rfndPrice = 0, loanPrice = 0;
  QDate taxDt, rfndFDt, rfndTDt, tranDt, loanDue;
};
// The save checks of an invoice in their order; `ask` puts a Yes/No
// question and says whether the answer was Yes.
EntryCheck CheckLoanLineEntry(const LoanLineEntry& e, const QDate& today,
                              const std::function<bool(const QString&)>& ask);

// An account as the loan boxes show it: the bank's hyphens, bank "21".
QString LoanAccountShown(const QString& typed);

// The print selections: "정상자료" the received invoices the bank processed
// ("0000"), "불능자료" those it answered with another code.
QString LoanLineFilter(int data);

}  // namespace orvan

#pragma once
// What trade-information batches bring to the shared batch operations and
// windows: totals of the payment amounts, copies dated for the next working
// day, the result figures, and the checks of a batch and of an invoice line
// being saved. A line the bank answered with "0000" was processed.
#include <QDate>
#include <QList>
#include <QString>

#include "batches/batchops.h"

namespace orvan {

const BusinessDescriptor& TradeBusiness();
const BatchRules& TradeBatchRules();
BatchOperations TradeOperations(TFbDM& dm);

// The kinds of trade ("거 래 구 분"), value and name in list order.
const QList<QPair<QString, QString>>& TradeKinds();

// A batch being saved: the file date and the trade date are given, and the
// trade date is not before the file date.
EntryCheck CheckTradeBatchDates(const QDate& infoDate, const QDate& procDate);

// The batch an invoice line belongs to, as the lines window keeps it.
struct TradeLineBatch {
  int id = 0;
  QDate infoDate, procDate;
};
// An invoice line as typed; amounts as read, their boxes' texts to tell an
// empty box from 0.
struct TradeLineEntry {
  QString mainNo, subNo;
  QString taxMoneyText, moneyText;
  qint64 taxMoney = 0, money = 0;
  QDate taxDate, tranDate, exeDate;
};
// The save checks of a line in their order.
EntryCheck CheckTradeLineEntry(const TradeLineBatch& batch, const TradeLineEntry& e);

// Business and invoice numbers as they are kept: without "-" and blanks.
QString PlainTradeNumber(const QString& typed);

// Whether the bank reported transfers or repayments against the batch.
bool HasTradeTransfers(TFbDM& dm, int tradeId);

// The print selections: "정상자료" the received lines the bank processed
// ("0000"), "불능자료" the received lines it answered with another code.
QString TradeLineFilter(int data);

}  // namespace orvan

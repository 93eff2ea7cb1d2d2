#pragma once
// What purchase and reverse-purchase card batches bring to the shared batch
// operations and windows: totals of the transfer amounts, copies refused
// while resident numbers are held, receive cancel, the result figures, the
// checks of a batch and of a line being saved, the company look-up by
// real-name number and the print selections. A line the bank answered with
// a blank code or "0000" was processed.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "batches/batchops.h"

namespace orvan {

const BusinessDescriptor& PurchaseBusiness();
const BatchRules& PurchaseBatchRules();
BatchOperations PurchaseOperations(TFbDM& dm);

// The two kinds one window serves: Gubun "1" purchase, "2" reverse purchase.
struct PurchaseKind {
  QString gubun;    // "1" / "2"
  QString name;     // "구매" / "역구매"
  QString part;     // KiGwan.Part of its institutions: "8" / "9"
  QString caption;  // of its batch window
};
const PurchaseKind& PurchaseKindOf(const QString& gubun);

// A batch being saved: with both dates set, neither is a Sunday and the
// requested day is not before the day the data was made.
EntryCheck CheckPurchaseBatchDates(const QDate& infoDate, const QDate& procDate);

// A card line as typed.
struct PurchaseLineEntry {
  QString bank;     // of the line
  QString account;  // as typed
  qint64 amount = 0;
  QString saupNo;   // as typed; the checks keep it without "-"
  QDate icheDate;
};
// The save checks of a line in their order; a question goes through the
// prompter and a confirmed one lets the entry pass. `batchBank` is the bank
// of the batch, whose cut-off day decides on resident numbers.
EntryCheck CheckPurchaseLineEntry(TFbDM& dm, const QString& batchBank, PurchaseLineEntry& e);

// A card-member company found by its real-name number (with or without "-").
struct CardCompany {
  QString comp, bankNo, bankId, joinNo;
};
std::optional<CardCompany> FindCardCompany(TFbDM& dm, const QString& saupNo);

// The print selections: "정상자료" the received lines the bank processed,
// "불능자료" those it refused.
QString PurchaseLineFilter(int data);
// The columns of the text export, in order.
const QStringList& PurchaseExportFields();

}  // namespace orvan

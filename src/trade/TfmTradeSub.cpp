/*
 * Builds the lines window of a trade batch on the shared LinesWindow: the line search, the grid
 * spec, the header edits, a "자료변환" command that imports lines from a file, defaults for new lines
 * and the line check. batch_ captures, at construction, the current batch's id and its two dates;
 * checkLine passes it to CheckTradeLineEntry. lastMainNo_ follows the MainNo of the current line,
 * and taxDate_, tradeDate_ and tranDate_ keep the dates of the last line that passed the check.
 * newLineDefaults copies both into each new line.
 */
#include "trade/TfmTradeSub.h"

#include <QGridLayout>
#include <QLineEdit>

#include "batches/batchwidgets.h"
#include "convert/layoutdialog.h"
#include "convert/layoutkinds.h"
#include "business/business.h"
#include "common/messages.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "platform/clock.h"
#include "trade/tradeconvert.h"

namespace orvan {

TfmFindTradeSub::TfmFindTradeSub(TFbDM& dm, DbTable& lines, QWidget* parent)
    : FieldSearchDialog(dm, lines, TradeBusiness().part,
                        {{QStringLiteral("계산서번호"), QStringLiteral("TaxNo"), Contains},
                         {QStringLiteral("발 급 일"), QStringLiteral("TaxDate"), Dates},
                         {QStringLiteral("구매매출일"), QStringLiteral("TradeDate"), Dates},
                         {QStringLiteral("결제일자"), QStringLiteral("TranDate"), Dates},
                         {QStringLiteral("물 품 명"), QStringLiteral("GoodsName"), Contains},
                         {QStringLiteral("기타정보"), QStringLiteral("EtcInfo"), Contains}},
                        parent) {
  setObjectName(QStringLiteral("TfmFindTradeSub"));
}

TfmTradeSub::TfmTradeSub(TFbDM& dm, QWidget* parent)
    : LinesWindow(dm, TradeBusiness(), TradeBatchRules(), QStringLiteral("매매 정보 - 거래인 정보"),
                  QStringLiteral("TradeSub"), parent) {
  setObjectName(QStringLiteral("TfmTradeSub"));
  // Read once: the batch and its dates stay fixed for the life of the window, even if the batches
  // table moves later.
  batch_.id = batchId();
  batch_.infoDate = ops_.batches().value(QStringLiteral("InfoDate")).toDate();
  batch_.procDate = ops_.batches().value(QStringLiteral("ProcDate")).toDate();
  // Until a line passes the check, new lines get today's date in all three date fields.
  taxDate_ = tradeDate_ = tranDate_ = Today();
  GridSpec grid;
  grid.objectName = QStringLiteral("GridTradeSub");
  // A single list of field and heading pairs keeps the two in step; the 19 widths below must
  // follow the same order.
  const QList<QPair<const char*, QString>> columns = {
      {"MainNo", QStringLiteral("주사업자번호")},  {"SubNo", QStringLiteral("부사업자번호")},
      {"TaxNo", QStringLiteral("세금계산서번호")}, {"TaxDate", QStringLiteral("발급일")},
      {"TradeDate", QStringLiteral("구매/매출일")}, {"TaxMoney", QStringLiteral("발급액")},
      {"Money", QStringLiteral("대금지급금액")},   {"TranDate", QStringLiteral("대금결제일자")},
      {"GoodsName", QStringLiteral("물품명")},      {"EtcInfo", QStringLiteral("기타정보")},
      {"ProcNo", QStringLiteral("실행번호")},       {"ProcMoney", QStringLiteral("실행금액")},
      {"ProcLimitDate", QStringLiteral("실행기한")}, {"InBankNo", QStringLiteral("입금계좌")},
      {"Interest", QStringLiteral("이자금액")},     {"ExeDate", QStringLiteral("일괄실행일자")},
      {"HName", QStringLiteral("처리구분")},        {"Result", QStringLiteral("처리내용")},
      {"Stat", QStringLiteral("상태")}};
  for (const auto& [field, heading] : columns) {
    grid.fields << QString::fromLatin1(field);
    grid.headings << heading;
  }
  grid.widths = {100, 100, 120, 90, 90, 100, 100, 90, 140, 110, 90, 100, 90, 110, 90, 90, 90, 160, 70};
  // Only these nine columns sort by themselves, and HName and Stat sort by their code columns; the
  // other columns get no order entry.
  for (const char* f : {"MainNo", "Money", "ProcNo", "SubNo", "TaxDate", "TaxMoney", "TaxNo", "TradeDate", "TranDate"})
    grid.orders.insert(QString::fromLatin1(f), QString::fromLatin1(f));
  grid.orders.insert(QStringLiteral("HName"), QStringLiteral("CodeH"));
  grid.orders.insert(QStringLiteral("Stat"), QStringLiteral("State"));
  build(grid);
  // A new line starts with the business number of the line that was current.
  auto remember = [this] {
    // Skipped while a line is being entered or when no line is current, so only the MainNo of an
    // existing line is remembered.
    if (!entering() && lines_.recNo() >= 0) lastMainNo_ = lines_.text(QStringLiteral("MainNo"));
  };
  connect(&lines_, &DbTable::currentChanged, this, remember);
  // Called once here, so a window that opens on an existing line already has its MainNo to offer.
  remember();
}

void TfmTradeSub::addCommands(CommandBar& bar) {
  bar.add(QStringLiteral("BtnConvert"), QStringLiteral("자료변환"), QKeySequence(Qt::CTRL | Qt::Key_O),
          [this] { BtnConvertClick(); });
}

// Does nothing during entry, and it imports only when the dialog ends with result tag 1; the
// layout is copied out of the dialog before the import runs into batch_.id.
void TfmTradeSub::BtnConvertClick() {
  if (entering()) return;
  LayoutDialog dialog(dm_, CatchTradeLayouts(), this);
  RunModal(dialog);
  if (dialog.resultTag() != 1) return;
  const ConversionLayout layout = dialog.layout();
  importLines([&] { ImportTradeLines(dm_, batch_.id, layout, dialog.fileName()); });
}

void TfmTradeSub::buildHeader(QGridLayout& g, QWidget& box) {
  QLineEdit* mainNo = addEdit(box, QStringLiteral("MainNo"), 0);
  QLineEdit* subNo = addEdit(box, QStringLiteral("SubNo"), 0);
  QLineEdit* taxNo = addEdit(box, QStringLiteral("TaxNo"), 15);
  // Numbers are kept without "-" and blanks, whichever way they were typed.
  for (QLineEdit* e : {mainNo, subNo, taxNo}) reformat(e, [](const QString& s) { return s; }, PlainTradeNumber);
  place(g, 0, 0, QStringLiteral("주 사업자번호"), mainNo);
  place(g, 0, 2, QStringLiteral("부 사업자번호"), subNo);
  place(g, 0, 4, QStringLiteral("세금계산서 번호"), taxNo);
  place(g, 1, 0, QStringLiteral("세금계산서발급일"), addEdit(box, QStringLiteral("TaxDate"), 10));
  place(g, 1, 2, QStringLiteral("구매 / 매출일"), addEdit(box, QStringLiteral("TradeDate"), 10));
  place(g, 1, 4, QStringLiteral("세금계산서발급액"), addEdit(box, QStringLiteral("TaxMoney"), 15));
  place(g, 2, 0, QStringLiteral("대금지급금액"), addEdit(box, QStringLiteral("Money"), 15));
  place(g, 2, 2, QStringLiteral("대금결제일자"), addEdit(box, QStringLiteral("TranDate"), 10));
  place(g, 2, 4, QStringLiteral("물  품  명"), addEdit(box, QStringLiteral("GoodsName"), 0));
  place(g, 3, 0, QStringLiteral("기 타 정 보"), addEdit(box, QStringLiteral("EtcInfo"), 0));
  place(g, 3, 2, QStringLiteral("일괄실행일자"), addEdit(box, QStringLiteral("ExeDate"), 10));
  place(g, 3, 4, QStringLiteral("처 리 구 분"), addEdit(box, QStringLiteral("HName"), 0, true));
  // Columns 1, 3 and 5 share any extra width equally, while the placement columns 0, 2 and 4 take
  // none.
  for (int c : {1, 3, 5}) g.setColumnStretch(c, 1);
}

// Puts the remembered dates back to today, so any dates kept from earlier saves are dropped.
void TfmTradeSub::firstShown() { taxDate_ = tradeDate_ = tranDate_ = Today(); }

void TfmTradeSub::newLineDefaults() {
  // When lastMainNo_ is empty, MainNo is left as the new line already has it.
  if (!lastMainNo_.isEmpty()) lines_.setValue(QStringLiteral("MainNo"), lastMainNo_);
  lines_.setValue(QStringLiteral("TaxDate"), taxDate_);
  lines_.setValue(QStringLiteral("TradeDate"), tradeDate_);
  lines_.setValue(QStringLiteral("TranDate"), tranDate_);
}

// values is changed in place: the three numbers are replaced by their PlainTradeNumber form both
// in values and in their edits, so what is saved matches what is shown.
EntryCheck TfmTradeSub::checkLine(QVariantHash& values) {
  auto date = [&](const char* f) {
    // Dates are parsed as trimmed ISO text; empty or malformed text gives an invalid QDate, which
    // is passed to the check as it is.
    return QDate::fromString(values.value(QString::fromLatin1(f)).toString().trimmed(), Qt::ISODate);
  };
  for (const char* f : {"MainNo", "SubNo", "TaxNo"}) {
    const QString plain = PlainTradeNumber(values.value(QString::fromLatin1(f)).toString());
    values.insert(QString::fromLatin1(f), plain);
    edit(QString::fromLatin1(f))->setText(plain);
  }
  TradeLineEntry e;
  e.mainNo = values.value(QStringLiteral("MainNo")).toString();
  e.subNo = values.value(QStringLiteral("SubNo")).toString();
  // The check gets the typed money text from the edits and the numbers from values; toLongLong
  // yields 0 for text that does not convert.
  e.taxMoneyText = edit(QStringLiteral("TaxMoney"))->text();
  e.moneyText = edit(QStringLiteral("Money"))->text();
  e.taxMoney = values.value(QStringLiteral("TaxMoney")).toLongLong();
  e.money = values.value(QStringLiteral("Money")).toLongLong();
  e.taxDate = date("TaxDate");
  e.tranDate = date("TranDate");
  e.exeDate = date("ExeDate");
  const EntryCheck check = CheckTradeLineEntry(batch_, e);
  // Dates are remembered only when the check passes, so a rejected line does not change the next
  // line's defaults; TradeDate is not part of the check but is stored with the others.
  if (check.ok()) {
    taxDate_ = e.taxDate;
    tradeDate_ = date("TradeDate");
    tranDate_ = e.tranDate;
  }
  return check;
}

std::unique_ptr<QDialog> TfmTradeSub::searchDialog() { return std::make_unique<TfmFindTradeSub>(dm_, lines_, this); }

}  // namespace orvan

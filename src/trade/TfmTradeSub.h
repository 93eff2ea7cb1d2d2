#pragma once
// The lines window of a trade-information batch ("매매 정보 - 거래인 정보"):
// tax invoices entered one by one with their checks, copied, deleted,
// switched between not-to-be-sent and waiting, searched and walked to the
// next unprocessed one. Only what differs from the shared lines window is here.
#include "batches/fieldsearch.h"
#include "batches/lineswindow.h"
#include "trade/tradeops.h"

namespace orvan {

// The line search ("검색").
class TfmFindTradeSub : public FieldSearchDialog {
  Q_OBJECT

 public:
  TfmFindTradeSub(TFbDM& dm, DbTable& lines, QWidget* parent = nullptr);
};

class TfmTradeSub : public LinesWindow {
  Q_OBJECT

 public:
  // For the batch that is current in the batches table.
  explicit TfmTradeSub(TFbDM& dm, QWidget* parent = nullptr);

  // "자료변환": the trade line import.
  void BtnConvertClick();

 protected:
  void addCommands(CommandBar& bar) override;
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void newLineDefaults() override;
  EntryCheck checkLine(QVariantHash& values) override;
  std::unique_ptr<QDialog> searchDialog() override;
  void firstShown() override;

 private:
  TradeLineBatch batch_;
  QString lastMainNo_;
  QDate taxDate_, tradeDate_, tranDate_;  // the dates of the last saved line
};

}  // namespace orvan

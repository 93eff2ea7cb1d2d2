/*
 * Extends the shared lines window for CMS request lines. The constructor ties the window to the
 * current batch and lays out its grid, and buildHeader lays out the entry boxes. The overrides
 * supply defaults for new and copied lines, the check of each line and the search dialog, and the
 * command bar gains a conversion button that runs the CMS import. Both the import and checkLine
 * use batch_, so batch_ must be filled in the constructor before either can run.
 */
#include "cms/TfmCMSSub.h"

#include <QGridLayout>
#include <QLineEdit>

#include "batches/batchwidgets.h"
#include "cms/cmsconvert.h"
#include "convert/layoutdialog.h"
#include "common/messages.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "platform/clock.h"
#include "transfer/TfmTranSub.h"

namespace orvan {

TfmCMSSub::TfmCMSSub(TFbDM& dm, QWidget* parent)
    : LinesWindow(dm, CmsBusiness(), CmsBatchRules(), QStringLiteral("수납(CMS) 신청 - 거래인 정보"),
                  QStringLiteral("CmsSub"), parent) {
  setObjectName(QStringLiteral("TfmCMSSub"));
  // batch_ is filled once here from the current batch's id and trimmed BankID, and both checkLine
  // and BtnConvertClick read it.
  batch_.id = batchId();
  batch_.bank = ops_.batches().text(QStringLiteral("BankID")).trimmed();
  GridSpec grid;
  grid.objectName = QStringLiteral("GridCMSSub");
  grid.fields = {QStringLiteral("BankName"), QStringLiteral("BankNo"), QStringLiteral("ExName"),
                 QStringLiteral("Jumin"),    QStringLiteral("TrsDate"), QStringLiteral("FName"),
                 QStringLiteral("RecvDate"), QStringLiteral("Stat")};
  grid.headings = {QStringLiteral("은행명"),   QStringLiteral("계 좌 번 호"), QStringLiteral("예금주명"),
                   QStringLiteral("실명번호"), QStringLiteral("신청일자"),    QStringLiteral("구분"),
                   QStringLiteral("수신일자"), QStringLiteral("상 태")};
  // One width per field, matched index by index with fields and headings, so the three lists stay
  // the same length.
  grid.widths = {110, 160, 110, 130, 95, 70, 95, 70};
  // Pairs a shown column with a table column: BankName goes with BankID, FName with CodeF and Stat
  // with State, while TrsDate and RecvDate pair with themselves.
  grid.orders = {{QStringLiteral("BankName"), QStringLiteral("BankID")}, {QStringLiteral("FName"), QStringLiteral("CodeF")},
                 {QStringLiteral("TrsDate"), QStringLiteral("TrsDate")}, {QStringLiteral("RecvDate"), QStringLiteral("RecvDate")},
                 {QStringLiteral("Stat"), QStringLiteral("State")}};
  build(grid);
}

void TfmCMSSub::addCommands(CommandBar& bar) {
  bar.add(QStringLiteral("BtnConvert"), QStringLiteral("자료변환"), QKeySequence(Qt::CTRL | Qt::Key_O),
          [this] { BtnConvertClick(); });
}

void TfmCMSSub::BtnConvertClick() {
  // No import starts while a line is being entered.
  if (entering()) return;
  LayoutDialog dialog(dm_, CatchCmsLayouts(), this);
  RunModal(dialog);
  // Any tag other than 1 leaves without importing anything.
  if (dialog.resultTag() != 1) return;
  const ConversionLayout layout = dialog.layout();
  // highestLineId() is passed so the imported lines get ids after the last existing line of the
  // batch.
  importLines([&] { ImportCmsLines(dm_, batch_, layout, dialog.fileName(), highestLineId()); });
}

void TfmCMSSub::buildHeader(QGridLayout& g, QWidget& box) {
  place(g, 0, 0, QStringLiteral("은행코드"), addBankBoxes(box, QStringLiteral("BankID")));
  place(g, 0, 2, QStringLiteral("계좌번호"), addEdit(box, QStringLiteral("BankNo"), 20));
  place(g, 0, 4, QStringLiteral("신청구분"), addCodeBoxes(box, QStringLiteral("CodeF"), QStringLiteral("F"), &cbCodeF_));
  place(g, 1, 0, QStringLiteral("거래구분"), addCodeBoxes(box, QStringLiteral("CodeD"), QStringLiteral("D"), &cbCodeD_));
  place(g, 1, 2, QStringLiteral("자동납부일"), addEdit(box, QStringLiteral("AutoDate"), 2));
  place(g, 1, 4, QStringLiteral("취급점코드"), addEdit(box, QStringLiteral("ChyCode"), 6));
  place(g, 2, 0, QStringLiteral("신청일자"), addDate(box, QStringLiteral("TrsDate")));
  place(g, 2, 2, QStringLiteral("실명번호"), addEdit(box, QStringLiteral("Jumin"), 24));
  place(g, 2, 4, QStringLiteral("예금주명"), addEdit(box, QStringLiteral("ExName"), 14));
  place(g, 3, 0, QStringLiteral("납부자번호"), addEdit(box, QStringLiteral("NapbuNo"), 24));
  place(g, 3, 2, QStringLiteral("처리여부"), addEdit(box, QStringLiteral("GName"), 0, true));
  place(g, 3, 4, QStringLiteral("불능코드"), addEdit(box, QStringLiteral("HName"), 0, true));
  // Only columns 1, 3 and 5 take the spare width.
  for (int c : {1, 3, 5}) g.setColumnStretch(c, 1);
  // The account is typed without "-" and shown with the bank's hyphens after.
  reformat(edit(QStringLiteral("BankNo")), StripHyphens, [this](const QString& t) {
    // The hyphen pattern follows the bank in the BankID box at formatting time; both that code and
    // the typed text are trimmed first.
    return HyphenateAccountNo(edit(QStringLiteral("BankID"))->text().trimmed(), t.trimmed());
  });
}

void TfmCMSSub::newLineDefaults() {
  // A new line starts as transaction kind 10 and application kind 1, dated today.
  lines_.setValue(QStringLiteral("CodeD"), QStringLiteral("10"));
  lines_.setValue(QStringLiteral("CodeF"), QStringLiteral("1"));
  lines_.setValue(QStringLiteral("TrsDate"), Today());
}

// Only the date is reset on a copied line, so the copy is dated today.
void TfmCMSSub::copiedLineDefaults() { lines_.setValue(QStringLiteral("TrsDate"), Today()); }

EntryCheck TfmCMSSub::checkLine(QVariantHash& values) {
  CmsLineEntry e;
  e.bank = values.value(QStringLiteral("BankID")).toString();
  e.account = values.value(QStringLiteral("BankNo")).toString();
  e.autoDate = values.value(QStringLiteral("AutoDate")).toString();
  e.jumin = values.value(QStringLiteral("Jumin")).toString();
  e.trsDate = values.value(QStringLiteral("TrsDate")).toDate();
  const EntryCheck check = CheckCmsLineEntry(dm_, batch_, e);
  // After CheckCmsLineEntry, the bank and account held in e are written back to both the boxes and
  // values, so what is shown matches what is saved. AutoDate is trimmed only in values.
  edit(QStringLiteral("BankID"))->setText(e.bank);
  edit(QStringLiteral("BankNo"))->setText(e.account);
  values.insert(QStringLiteral("BankID"), e.bank);
  values.insert(QStringLiteral("BankNo"), e.account);
  values.insert(QStringLiteral("AutoDate"), e.autoDate.trimmed());
  return check;
}

// The search reuses the transfer lines dialog on this window's lines table.
std::unique_ptr<QDialog> TfmCMSSub::searchDialog() { return std::make_unique<TfmFindTrsSub>(dm_, lines_, this); }

}  // namespace orvan

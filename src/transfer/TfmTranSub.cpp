/*
 * Builds the lines window of one fund-transfer batch. The constructor copies the bank, date and
 * kind (CodeA) of the current batches row into batch_, and checkLine hands batch_ to
 * CheckLineEntry for each line entered. For kind "B" batches whose bank has SENDVERSION 1,
 * FormShow shows a consent checkbox. Checking that box, or importing lines while it is checked,
 * turns on dm_'s consent status, resets its counters and re-reads the grid; updateStatus then puts
 * dm_'s warning text in the status bar. closing, which the destructor calls, turns both dm_
 * consent flags off so they do not outlive this window.
 */
#include "transfer/TfmTranSub.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>

#include "batches/batchwidgets.h"
#include "common/messages.h"
#include "convert/layoutdialog.h"
#include "convert/sheetshow.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "platform/prompter.h"
#include "transfer/transconvert.h"
#include "transfer/transops.h"

namespace orvan {

// Only names the dialog; the search itself runs over this window's lines table.
TfmFindTrsSub::TfmFindTrsSub(TFbDM& dm, DbTable& lines, QWidget* parent) : LineSearchDialog(dm, lines, parent) {
  setObjectName(QStringLiteral("TfmFindTrsSub"));
}

// batch_ is read once, from the batches row that is current when the window is built; later edits
// to that row are not seen by checkLine.
TfmTranSub::TfmTranSub(TFbDM& dm, QWidget* parent)
    : LinesWindow(dm, TransferBusiness(), TransferBatchRules(), QStringLiteral("자금 이체 - 거래인 정보"),
                  QStringLiteral("TranSub"), parent) {
  setObjectName(QStringLiteral("TfmTranSub"));
  DbTable& b = ops_.batches();
  batch_.id = batchId();
  batch_.bank = b.text(QStringLiteral("BankID")).trimmed();
  // The batch date is kept as eight digits (year, month, day), or empty when TrsDate is not a
  // valid date.
  batch_.date8 = b.value(QStringLiteral("TrsDate")).toDate().toString(QStringLiteral("yyyyMMdd"));
  batch_.codeA = b.text(QStringLiteral("CodeA")).trimmed();
  GridSpec grid;
  grid.objectName = QStringLiteral("GridTranSub");
  // fields, headings and widths are parallel lists: entry i of each describes the same grid
  // column, so index 3 is BankNo ("계 좌 번 호") in all three.
  grid.fields = {QStringLiteral("cStatus"), QStringLiteral("Stat"),    QStringLiteral("BankName"), QStringLiteral("BankNo"),
                 QStringLiteral("ExName"),  QStringLiteral("NapbuNo"), QStringLiteral("Jumin"),    QStringLiteral("TrsWon"),
                 QStringLiteral("RecvDate"), QStringLiteral("GuBunJa"), QStringLiteral("HName")};
  grid.headings = {QStringLiteral("출금동의"), QStringLiteral("상 태"),   QStringLiteral("은 행 명"), QStringLiteral("계 좌 번 호"),
                   QStringLiteral("예금주명"), QStringLiteral("납부자"),   QStringLiteral("실명번호"), QStringLiteral("이체금액"),
                   QStringLiteral("수신일자"), QStringLiteral("구분자"),   QStringLiteral("불능사유")};
  // 124 is the smallest width of the account column; the line below only ever widens it, when the
  // current font needs more for a 20-character account.
  grid.widths = {60, 60, 100, 124, 80, 100, 110, 110, 84, 80, 120};
  // The longest account number (20 characters) shows whole.
  grid.widths[3] = std::max(grid.widths[3], fontMetrics().horizontalAdvance(QStringLiteral("000-000000-00-000000")) + 16);
  // Each pair names a shown field and the column it sorts by; clicking "은 행 명" sorts by BankID, "상
  // 태" by State.
  grid.orders = {{QStringLiteral("BankName"), QStringLiteral("BankID")}, {QStringLiteral("TrsWon"), QStringLiteral("TrsWon")},
                 {QStringLiteral("RecvDate"), QStringLiteral("RecvDate")}, {QStringLiteral("Stat"), QStringLiteral("State")},
                 {QStringLiteral("GuBunJa"), QStringLiteral("Gubunja")}};
  build(grid);
}

// Inside a destructor the virtual call reaches this class's own closing, so dm_'s consent flags
// are cleared whenever the window goes away.
TfmTranSub::~TfmTranSub() { closing(); }

// One "자료변환" menu button with two items: the .prn import through ConvertLines and the spreadsheet
// export of the lines.
void TfmTranSub::addCommands(CommandBar& bar) {
  auto* convert = new QMenu(this);
  QToolButton* button = bar.addMenu(QStringLiteral("BtnConvert"), QStringLiteral("자료변환"), convert);
  bar.addMenuItem(button, convert, QStringLiteral("데이타 읽기(*.prn)"), {}, [this] { ConvertLines(); });
  bar.addMenuItem(button, convert, QStringLiteral("엑셀로 내보내기"), {}, [this] { ExportLinesToSheet(5); });
}

// The aboutToShow connection re-checks entering() each time the menu opens, so export is offered
// only while no line is being entered.
void TfmTranSub::addMenuItems(QMenu& menu) {
  menu.addSeparator();
  QAction* exportItem = menu.addAction(QStringLiteral("엑셀로 내보내기"));
  connect(&menu, &QMenu::aboutToShow, this, [this, exportItem] { exportItem->setEnabled(!entering()); });
  connect(exportItem, &QAction::triggered, this, [this] { ExportLinesToSheet(5); });
}

// The labels sit in columns 0, 2 and 4 and their boxes in 1, 3 and 5, which are the columns
// stretched at the end.
void TfmTranSub::buildHeader(QGridLayout& g, QWidget& box) {
  place(g, 0, 0, QStringLiteral("은 행 코 드"), addBankBoxes(box, QStringLiteral("BankId")));
  place(g, 0, 2, QStringLiteral("계 좌 번 호"), addEdit(box, QStringLiteral("BankNo"), 20));
  place(g, 0, 4, QStringLiteral("실명번호"), addEdit(box, QStringLiteral("Jumin"), 24));
  // The day box is added by hand rather than through place so it stays left-aligned and at most 50
  // pixels wide instead of filling its column.
  QLineEdit* day = addEdit(box, QStringLiteral("TrsDate"), 2);
  day->setMaximumWidth(50);
  g.addWidget(new QLabel(QStringLiteral("이  체  일"), &box), 1, 0);
  g.addWidget(day, 1, 1, Qt::AlignLeft);
  place(g, 1, 2, QStringLiteral("인 자 내 역"), addEdit(box, QStringLiteral("Ninja"), 12));
  place(g, 1, 4, QStringLiteral("처 리 여 부"), addEdit(box, QStringLiteral("GName"), 0, true));
  place(g, 2, 0, QStringLiteral("이 체 금 액"), addEdit(box, QStringLiteral("TrsWon"), 10));
  place(g, 2, 2, QStringLiteral("미처리 금액"), addEdit(box, QStringLiteral("MiWon"), 0, true));
  place(g, 2, 4, QStringLiteral("거 래 구 분"), addCodeBoxes(box, QStringLiteral("CodeD"), QStringLiteral("D"), &cbCodeD_));
  place(g, 3, 0, QStringLiteral("구  분  자"), addEdit(box, QStringLiteral("GuBunJa"), 16));
  place(g, 3, 2, QStringLiteral("불 능 사 유"), addEdit(box, QStringLiteral("HName"), 0, true));
  place(g, 3, 4, QStringLiteral("예 금 주 명"), addEdit(box, QStringLiteral("ExName"), 10));
  place(g, 4, 0, QStringLiteral("납부자 번호"), addEdit(box, QStringLiteral("NapbuNo"), 24));
  // The box stays hidden until FormShow finds that the bank offers the consent check.
  chkConsent_ = new QCheckBox(QStringLiteral("출금 동의 등록여부 검사 "), &box);
  chkConsent_->setObjectName(QStringLiteral("chkConsent"));
  chkConsent_->setVisible(false);
  // clicked fires only on the user's click, not on setChecked, so the setChecked calls in
  // ConvertLines and ConsentBoxClicked never re-enter ConsentBoxClicked.
  connect(chkConsent_, &QCheckBox::clicked, this, &TfmTranSub::ConsentBoxClicked);
  g.addWidget(chkConsent_, 4, 2, 1, 2);
  for (int c : {1, 3, 5}) g.setColumnStretch(c, 1);
  // Editing the account and the resident number shows them without "-".
  reformat(edit(QStringLiteral("BankNo")), StripHyphens, [this](const QString& t) {
    return HyphenateAccountNo(edit(QStringLiteral("BankId"))->text().trimmed(), t.trimmed());
  });
  reformat(edit(QStringLiteral("Jumin")), StripHyphens, FormatJumin);
}

// Only kind "B" batches look the bank up; for any other kind, consentAvailable_ stays false, the
// box stays hidden and dm_.ConsentCheckApplies is left as it was.
void TfmTranSub::FormShow() {
  if (batch_.codeA == QLatin1String("B")) {
    QSqlQuery q(dm_.db());
    q.prepare(QStringLiteral("SELECT SENDVERSION FROM BANKCODE WHERE ID = ?"));
    q.addBindValue(batch_.bank);
    int version = 0;
    // When the query fails or finds no row, version stays 0 and the check is unavailable; with
    // several rows, the last one read wins, and non-numeric text counts as 0.
    if (q.exec())
      while (q.next()) version = q.value(0).toString().trimmed().toInt();
    consentAvailable_ = version == 1;
    chkConsent_->setVisible(consentAvailable_);
    dm_.ConsentCheckApplies = consentAvailable_;
  }
  // Only a batch whose status text is "수신완료" gets the offer, and the question defaults to No.
  if (ops_.batches().text(QStringLiteral("Stat")) == QStringLiteral("수신완료")) {
    if (prompter().message(MsgKind::Question, QStringLiteral("엑셀로 확인"), QStringLiteral("수신자료를 엑셀로 내보내시겠습니까?"),
                           Yes | No, No) == Yes)
      ExportLinesToSheet(5);
  }
}

// The typed values are copied into a LineEntry for CheckLineEntry; whatever e holds afterwards is
// written back, so any change the check makes to bank or account shows in the edits and is stored.
EntryCheck TfmTranSub::checkLine(QVariantHash& values) {
  LineEntry e;
  e.bank = values.value(QStringLiteral("BankId")).toString();
  e.account = values.value(QStringLiteral("BankNo")).toString();
  e.jumin = values.value(QStringLiteral("Jumin")).toString();
  e.day = values.value(QStringLiteral("TrsDate")).toString();
  e.codeD = values.value(QStringLiteral("CodeD")).toString();
  e.napbuNo = values.value(QStringLiteral("NapbuNo")).toString();
  e.amount = values.value(QStringLiteral("TrsWon")).toLongLong();
  const EntryCheck check = CheckLineEntry(dm_, batch_, e);
  // Only the bank and account edits are refreshed on screen; jumin, day and CodeD go back into
  // values alone.
  edit(QStringLiteral("BankId"))->setText(e.bank);
  edit(QStringLiteral("BankNo"))->setText(e.account);
  values.insert(QStringLiteral("BankId"), e.bank);
  values.insert(QStringLiteral("BankNo"), e.account);
  values.insert(QStringLiteral("Jumin"), e.jumin);
  // Day and CodeD are stored trimmed; bank, account and jumin are stored exactly as e holds them.
  values.insert(QStringLiteral("TrsDate"), e.day.trimmed());
  values.insert(QStringLiteral("CodeD"), e.codeD.trimmed());
  // The values are written back before the result is returned, whether or not the check passed.
  return check;
}

void TfmTranSub::ConvertLines() {
  // No import while a line is being entered.
  if (entering()) return;
  LayoutDialog dialog(dm_, CatchTrsLayouts(), this);
  RunModal(dialog);
  // Anything but result tag 1 leaves the batch untouched.
  if (dialog.resultTag() != 1) return;
  const ConversionLayout layout = dialog.layout();
  // The consent status is not computed line by line while the lines arrive.
  const bool consentOn = consentAvailable_ && chkConsent_->isChecked();
  // The box is unchecked and the display switched off only when the check was actually on, so the
  // restore below runs for exactly those cases.
  if (consentOn) {
    chkConsent_->setChecked(false);
    dm_.ShowConsentStatus = false;
  }
  // The lambda captures by reference; dialog is still alive here, so its file name is read from it
  // while the import runs.
  importLines([&] { RunTransferImport(dm_, batch_, layout, dialog.fileName(), highestLineId(), OpenWithDesktop); });
  // After the import, the counters are reset and every row's display fields are invalidated, so
  // the consent status is computed afresh for old and new lines alike.
  if (consentOn) {
    chkConsent_->setChecked(true);
    dm_.ShowConsentStatus = true;
    dm_.ResetConsentCounters();
    lines_.invalidateDisplayFields();
    lines_.refresh();
    dm_.CheckUnconsentedLines();
  }
  // Runs even when the consent check was off, so the status bar always reflects the state after
  // the import.
  updateStatus();
}

std::unique_ptr<QDialog> TfmTranSub::searchDialog() { return std::make_unique<TfmFindTrsSub>(dm_, lines_, this); }

void TfmTranSub::closing() {
  dm_.ShowConsentStatus = false;
  dm_.ConsentCheckApplies = false;
}

// Nothing happens when the bank has no consent check; otherwise every click clears the previous
// warning first.
void TfmTranSub::ConsentBoxClicked(bool checked) {
  if (!consentAvailable_) return;
  dm_.ConsentWarning.clear();
  if (checked) {
    if (prompter().message(MsgKind::Question, QStringLiteral("검사"), QStringLiteral("출금동의 등록여부를 검사하시겠습니까?"),
                           Yes | No, No) == Yes) {
      dm_.ShowConsentStatus = true;
      dm_.ResetConsentCounters();
      lines_.invalidateDisplayFields();
      lines_.refresh();
      dm_.CheckUnconsentedLines();
    } else {
      // Declining the question takes the tick back off; this setChecked does not emit clicked
      // again.
      chkConsent_->setChecked(false);
    }
  }
  updateStatus();
}

// Reading cStatus for each visible row makes those rows compute their consent status, filling
// dm_'s counters and warning before the warning is shown.
void TfmTranSub::updateStatus() {
  if (dm_.ShowConsentStatus) {
    // The visible rows compute their status as they are drawn.
    const int top = grid()->rowAt(0), bottom = grid()->rowAt(grid()->viewport()->height() - 1);
    // rowAt returns -1 below the last row, so a grid shorter than its viewport reads up to its
    // last row; if rows 40 to 59 are on screen, exactly those 20 are read.
    const int last = bottom < 0 ? grid()->model()->rowCount() - 1 : bottom;
    const int status = lines_.col(QStringLiteral("cStatus"));
    // top is -1 on an empty grid, hence the max with 0; the loop is also bounded by
    // lines_.rowCount() in case the view's model holds more rows.
    for (int r = std::max(0, top); r <= last && r < lines_.rowCount(); ++r) lines_.valueAt(r, status);
  }
  setStatusText(dm_.ConsentWarning);
}

}  // namespace orvan

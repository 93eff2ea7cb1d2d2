/*
 * Windows for fund-transfer groups. TfmGBank edits the group rows, TfmGBankSub edits the lines of
 * the open group, and search and result dialogs come with them. Both windows build on the shared
 * batch and lines windows, supplying grid columns, header fields, defaults and entry checks that
 * the base classes call. A group is copied whole under a new unique name. Lines can be imported
 * from a .prn file through a chosen conversion layout. TfmGBankSub reads the group's bank and file
 * kind once, when it is built, and uses them for code checks and imports.
 */
#include "transfer/TfmGBank.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QToolButton>

#include "batches/batchwidgets.h"
#include "business/business.h"
#include "common/messages.h"
#include "common/userinput.h"
#include "convert/layoutdialog.h"
#include "convert/layoutkinds.h"
#include "convert/sheetshow.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "transfer/TfmTranSub.h"
#include "transfer/groups.h"
#include "transfer/transconvert.h"
#include "transfer/transrules.h"

namespace orvan {

// This is the search dialog over the group rows, working on the groups table passed in.
TfmFindGBank::TfmFindGBank(TFbDM& dm, DbTable& groups, QWidget* parent)
    : BatchSearchDialog(dm, groups, GroupBusiness().part, true, {}, parent) {
  setObjectName(QStringLiteral("TfmFindGBank"));
}

// This is the result view, built on the group operations.
TfmGBankRes::TfmGBankRes(TFbDM& dm, QWidget* parent)
    : BatchResultView(GroupOperations(dm), QStringLiteral("자금이체 그룹 관리 결과 보기"), parent) {
  setObjectName(QStringLiteral("TfmGBankRes"));
}

// This is the window over group rows. It only supplies the grid, the header fields, the defaults
// and the checks, and hides printing.
TfmGBank::TfmGBank(TFbDM& dm, QWidget* parent)
    : BatchWindow(dm, GroupBusiness(), GroupBatchRules(), QStringLiteral("자금 이체 그룹 관리 - 의뢰인 정보"),
                  QStringLiteral("GBank"), parent) {
  setObjectName(QStringLiteral("TfmGBank"));
  GridSpec grid;
  grid.objectName = QStringLiteral("GridGBank");
  grid.fields = {QStringLiteral("GName"), QStringLiteral("AName"),    QStringLiteral("BankName"), QStringLiteral("BankNo"),
                 QStringLiteral("Stat"),  QStringLiteral("TxTotCnt"), QStringLiteral("TxTotWon")};
  grid.headings = {QStringLiteral("그  룹  명"), QStringLiteral("파일구분"), QStringLiteral("은  행  명"),
                   QStringLiteral("계  좌  번  호"), QStringLiteral("상  태"), QStringLiteral("건  수"),
                   QStringLiteral("금    액")};
  grid.widths = {180, 90, 130, 150, 85, 70, 140};
  // Each order pairs a grid column with the column it sorts by: BankName sorts by BankID and Stat
  // by State. Columns left out here, such as AName and BankNo, get no order entry.
  grid.orders = {{QStringLiteral("GName"), QStringLiteral("GName")},     {QStringLiteral("BankName"), QStringLiteral("BankID")},
                 {QStringLiteral("Stat"), QStringLiteral("State")},      {QStringLiteral("TxTotCnt"), QStringLiteral("TxTotCnt")},
                 {QStringLiteral("TxTotWon"), QStringLiteral("TxTotWon")}};
  // Printing is hidden after build() because build() creates the command bar. The print button is
  // found through the action that holds it, and that action is hidden.
  build(grid);
  // Groups are templates: nothing of them is printed or answered.
  if (QToolButton* print = commands()->button(QStringLiteral("BtnPrint")))
    for (QAction* a : commands()->actions())
      if (commands()->widgetForAction(a) == print) a->setVisible(false);
}

// Lays out the group header. Labels go in the even columns and editors in the odd columns, which
// take the spare width. bind ties each editor to its column of the group row.
void TfmGBank::buildHeader(QGridLayout& g, QWidget& box) {
  edGName_ = new QLineEdit(&box);
  edGName_->setObjectName(QStringLiteral("edGName"));
  // The group name is limited to 20 characters.
  edGName_->setMaxLength(20);
  cbCodeB_ = new ComboCodeBox(&box);
  cbCodeB_->setObjectName(QStringLiteral("cbCodeB"));
  cbCodeA_ = new ComboCodeBox(&box);
  cbCodeA_->setObjectName(QStringLiteral("cbCodeA"));
  bind(edGName_, QStringLiteral("GName"));
  bind(cbCodeB_, QStringLiteral("CodeB"));
  bind(cbCodeA_, QStringLiteral("CodeA"));
  place(g, 0, 0, QStringLiteral("기 관 구 분"), kiGwanBox());
  place(g, 0, 2, QStringLiteral("비 밀 번 호"), passBox());
  place(g, 0, 4, QStringLiteral("그  룹  명"), edGName_);
  place(g, 1, 0, QStringLiteral("처 리 결 과"), cbCodeB_);
  place(g, 1, 2, QStringLiteral("화 일 구 분"), cbCodeA_);
  g.setColumnStretch(1, 1);
  g.setColumnStretch(3, 1);
  g.setColumnStretch(5, 1);
}

// Code boxes A and B list codes per bank. They are refilled for the new bank and then given back
// the codes they held before.
void TfmGBank::bankChanged(const QString& bank) {
  const QString a = cbCodeA_->code(), b = cbCodeB_->code();
  dm_.FillCodeBox(bank, QStringLiteral("A"), *cbCodeA_);
  dm_.FillCodeBox(bank, QStringLiteral("B"), *cbCodeB_);
  cbCodeA_->setCode(a);
  cbCodeB_->setCode(b);
}

// These are the values a new group row starts with; the user can change them before saving.
void TfmGBank::newBatchDefaults(DbTable& groups) {
  groups.setValue(QStringLiteral("GName"), QStringLiteral("새 그룹"));
  groups.setValue(QStringLiteral("CodeA"), QStringLiteral("A"));
  groups.setValue(QStringLiteral("CodeB"), QStringLiteral("1"));
  groups.setValue(QStringLiteral("VANCODE"), QStringLiteral("VELTA"));
  groups.setValue(QStringLiteral("ReTrs"), QStringLiteral("1"));
}

// A group name must be non-blank and unused by any other group. The group's own ID is excluded, so
// saving an unchanged name passes. A database error is reported and fails the check without a
// message of its own, putting focus on GName.
EntryCheck TfmGBank::checkBatch() {
  const QString name = edGName_->text().trimmed();
  if (name.isEmpty()) return EntryCheck::fail(QStringLiteral("그룹명을 입력하십시오."), QStringLiteral("GName"));
  try {
    if (GroupNameUsed(dm_.db(), name, batches_.toInt(QStringLiteral("ID"))))
      return EntryCheck::fail(QStringLiteral("그룹명이 중복됩니다.\r다른 이름을 사용하십시오."), QStringLiteral("GName"));
  } catch (const DbError& e) {
    ReportError(e);
    return EntryCheck::fail(QString(), QStringLiteral("GName"));
  }
  return {};
}

// A group has no failed lines to copy: its one copy takes the whole group
// under a new name.
void TfmGBank::addCopyCommands(CommandBar& bar) {
  // This is the only copy command Ctrl+Y triggers; it runs CopyAllClick, which ends in copyBatch.
  bar.add(QStringLiteral("BtnCopy"), QStringLiteral("복 사"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { CopyAllClick(); });
}

// Asks for a name until one is non-blank and unused by every group (-1 excludes none). Cancelling
// or a database error ends without copying. The second argument is ignored.
void TfmGBank::copyBatch(int groupId, bool) {
  QString name = QStringLiteral("새 그룹");
  for (;;) {
    if (!AskText(QStringLiteral("새 그룹명 입력"), QStringLiteral("그룹명"), name)) return;
    try {
      if (!name.trimmed().isEmpty() && !GroupNameUsed(dm_.db(), name, -1)) break;
    } catch (const DbError& e) {
      ReportError(e);
      return;
    }
    // The same message also follows a blank name, and the loop then asks again with the text left
    // as entered.
    InfoBox(QStringLiteral("같은 이름의 그룹이 이미 존재합니다."));
  }
  CopyGroup(dm_, groupId, name);
}

// The lines window is parented to this window, so it works on the group currently selected here.
std::unique_ptr<QWidget> TfmGBank::linesWindow() { return std::make_unique<TfmGBankSub>(dm_, this); }

std::unique_ptr<QDialog> TfmGBank::searchDialog() { return std::make_unique<TfmFindGBank>(dm_, batches_, this); }

std::unique_ptr<QDialog> TfmGBank::resultView() { return std::make_unique<TfmGBankRes>(dm_, this); }

TfmGBankSub::TfmGBankSub(TFbDM& dm, QWidget* parent)
    : LinesWindow(dm, GroupBusiness(), GroupBatchRules(), QStringLiteral("자금 이체 그룹 관리 - 거래인 정보"),
                  QStringLiteral("GBankSub"), parent) {
  setObjectName(QStringLiteral("TfmGBankSub"));
  // bank_ and codeA_ are taken from the group current when this window opens and are not
  // refreshed. checkLine and ConvertLines use them.
  bank_ = ops_.batches().text(QStringLiteral("BankID")).trimmed();
  codeA_ = ops_.batches().text(QStringLiteral("CodeA")).trimmed();
  GridSpec grid;
  grid.objectName = QStringLiteral("GridGBankSub");
  grid.fields = {QStringLiteral("BankName"), QStringLiteral("BankNo"),  QStringLiteral("ExName"), QStringLiteral("Jumin"),
                 QStringLiteral("TrsDate"),  QStringLiteral("TrsWon"), QStringLiteral("DName")};
  grid.headings = {QStringLiteral("은 행 명"), QStringLiteral("계 좌 번 호"), QStringLiteral("예금주명"),
                   QStringLiteral("납부자/실명번호"), QStringLiteral("이체일"), QStringLiteral("이체금액"),
                   QStringLiteral("거래구분")};
  grid.widths = {110, 170, 90, 130, 60, 120, 120};
  grid.orders = {{QStringLiteral("BankName"), QStringLiteral("BankID")}, {QStringLiteral("TrsWon"), QStringLiteral("TrsWon")}};
  build(grid);
}

TfmGBankSub::~TfmGBankSub() = default;

// Adds a "자료변환" menu whose single item reads lines from a .prn file through ConvertLines.
void TfmGBankSub::addCommands(CommandBar& bar) {
  auto* convert = new QMenu(this);
  QToolButton* button = bar.addMenu(QStringLiteral("BtnConvert"), QStringLiteral("자료변환"), convert);
  bar.addMenuItem(button, convert, QStringLiteral("데이타 읽기(*.prn)"), {}, [this] { ConvertLines(); });
}

void TfmGBankSub::ConvertLines() {
  // No import starts while a line is being entered.
  if (entering()) return;
  LayoutDialog dialog(dm_, CatchTrsLayouts(), this);
  RunModal(dialog);
  // The import goes on only when the dialog closes with tag 1; any other ending leaves the lines
  // unchanged.
  if (dialog.resultTag() != 1) return;
  const ConversionLayout layout = dialog.layout();
  LineBatch group;
  group.id = batchId();
  group.bank = bank_;
  group.codeA = codeA_;
  // Imported lines are numbered after highestLineId(), so stored lines keep their IDs. The group's
  // bank and CodeA go with them.
  importLines([&] {
    RunTransferImport(dm_, group, layout, dialog.fileName(), highestLineId(), OpenWithDesktop, GroupImportTarget());
  });
}

void TfmGBankSub::buildHeader(QGridLayout& g, QWidget& box) {
  place(g, 0, 0, QStringLiteral("은 행 코 드"), addBankBoxes(box, QStringLiteral("BankId")));
  place(g, 0, 2, QStringLiteral("계 좌 번 호"), addEdit(box, QStringLiteral("BankNo"), 20));
  place(g, 0, 4, QStringLiteral("납부자 / 실명번호"), addEdit(box, QStringLiteral("Jumin"), 24));
  // The transfer day takes at most two characters. It is placed by hand, not through place(), so
  // it stays narrow at the left of its cell.
  QLineEdit* day = addEdit(box, QStringLiteral("TrsDate"), 2);
  day->setMaximumWidth(50);
  g.addWidget(new QLabel(QStringLiteral("이  체  일"), &box), 1, 0);
  g.addWidget(day, 1, 1, Qt::AlignLeft);
  place(g, 1, 2, QStringLiteral("인 자 내 역"), addEdit(box, QStringLiteral("Ninja"), 12));
  place(g, 1, 4, QStringLiteral("이 체 금 액"), addEdit(box, QStringLiteral("TrsWon"), 10));
  place(g, 2, 0, QStringLiteral("거 래 구 분"), addCodeBoxes(box, QStringLiteral("CodeD"), QStringLiteral("D"), &cbCodeD_));
  place(g, 2, 2, QStringLiteral("구  분  자"), addEdit(box, QStringLiteral("GuBunJa"), 16));
  place(g, 2, 4, QStringLiteral("예 금 주 명"), addEdit(box, QStringLiteral("ExName"), 10));
  for (int c : {1, 3, 5}) g.setColumnStretch(c, 1);
  // BankNo is handled in two forms: without hyphens, and hyphenated for the bank code that BankId
  // holds at that moment.
  reformat(edit(QStringLiteral("BankNo")), StripHyphens, [this](const QString& t) {
    return HyphenateAccountNo(edit(QStringLiteral("BankId"))->text().trimmed(), t.trimmed());
  });
}

// Checks a line before it is stored. On success it writes the trimmed bank, day and code, and the
// hyphenated account when valid, back into values.
EntryCheck TfmGBankSub::checkLine(QVariantHash& values) {
  const QString bank = values.value(QStringLiteral("BankId")).toString().trimmed();
  if (bank.isEmpty()) return EntryCheck::fail(QStringLiteral("은행코드 항목이 누락되었습니다."), QStringLiteral("BankId"));
  // The bank must be one listed in BankCode; blanks were already refused above.
  if (!ExecSql(dm_.db(), QStringLiteral("SELECT 1 FROM BankCode WHERE ID = ?"), {bank}).next())
    return EntryCheck::fail(QStringLiteral("등록되어 있지 않은 은행코드입니다."), QStringLiteral("BankId"));
  const QString day = values.value(QStringLiteral("TrsDate")).toString().trimmed();
  if (!day.isEmpty()) {
    bool ok = false;
    // The day is optional. When given, it must be a whole number from 1 to 31, so "0", "32" and
    // "1a" all fail.
    const int d = day.toInt(&ok);
    if (!ok || d < 1 || d > 31)
      return EntryCheck::fail(QStringLiteral("이체일 데이타는 1부터 31까지만 가능합니다."), QStringLiteral("TrsDate"));
  }
  const QString codeD = values.value(QStringLiteral("CodeD")).toString().trimmed();
  if (codeD.isEmpty()) return EntryCheck::fail(QStringLiteral("거래구분 항목이 누락되었습니다."), QStringLiteral("CodeD"));
  // The transaction-kind code must exist for the group's bank, bank_, or as a common code with
  // BankID '00'. The line's own bank is not used here.
  if (!ExecSql(dm_.db(), QStringLiteral("SELECT 1 FROM FBCodes WHERE Kind = 'D' AND TRIM(ID) = ? AND BankID IN (?, '00')"),
               {codeD, bank_})
           .next())
    return EntryCheck::fail(QStringLiteral("등록되어 있지 않은 거래구분코드입니다."), QStringLiteral("CodeD"));
  const QString account = StripHyphens(values.value(QStringLiteral("BankNo")).toString().trimmed());
  if (account.isEmpty()) return EntryCheck::fail(QStringLiteral("계좌번호를 입력하지 않았습니다."), QStringLiteral("BankNo"));
  // A valid account is stored hyphenated and shown that way in the editor. An invalid one is kept
  // as entered if the user agrees; if not, focus goes to BankNo with no further message.
  if (IsAccountNoValid(bank, account)) {
    const QString formed = HyphenateAccountNo(bank, account);
    edit(QStringLiteral("BankNo"))->setText(formed);
    values.insert(QStringLiteral("BankNo"), formed);
  } else if (!AskYesNo(QStringLiteral("계좌번호가 적절하지 않습니다.\r\r계속 진행하시겠습니까 ?"))) {
    return EntryCheck::fail(QString(), QStringLiteral("BankNo"));
  }
  // The trimmed values replace the ones entered.
  values.insert(QStringLiteral("BankId"), bank);
  values.insert(QStringLiteral("TrsDate"), day);
  values.insert(QStringLiteral("CodeD"), codeD);
  return {};
}

// Searches the lines of the open group through the shared line search dialog.
std::unique_ptr<QDialog> TfmGBankSub::searchDialog() {
  return std::make_unique<TfmFindTrsSub>(dm_, ops_.lines(), this);
}

}  // namespace orvan

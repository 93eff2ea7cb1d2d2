/*
 * Builds the fund-transfer batch window over the Trans rows: the grid of batches, the header boxes
 * bound to batch columns, and a "그 룹" menu listing the saved GBank groups. Picking a group runs
 * GroupClick, which builds a batch from that group through BatchFromGroup with the bulk controls
 * disabled and then returns to browsing. The window also supplies the defaults of a new batch, the
 * date check before a save, CalcBackCode after a save from the button, and the factories for the
 * lines window, search dialog and result view.
 */
#include "transfer/TfmTrans.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QToolButton>

#include "batches/batchwidgets.h"
#include "business/business.h"
#include "db/fbdm.h"
#include "common/messages.h"
#include "db/table.h"
#include "platform/clock.h"
#include "transfer/TfmTranSub.h"
#include "transfer/transops.h"
#include "transfer/transrules.h"

namespace orvan {

// The search offers two date columns: "이체일자" searches TrsDate and "수신일자" searches RecvDate.
TfmFindTrs::TfmFindTrs(TFbDM& dm, DbTable& batches, QWidget* parent)
    : BatchSearchDialog(dm, batches, TransferBusiness().part, true,
                        {{QStringLiteral("이체일자"), QStringLiteral("TrsDate")},
                         {QStringLiteral("수신일자"), QStringLiteral("RecvDate")}},
                        parent) {
  setObjectName(QStringLiteral("TfmFindTrs"));
}

// The result view reads through the transfer operations built on dm.
TfmTransRes::TfmTransRes(TFbDM& dm, QWidget* parent)
    : BatchResultView(TransferOperations(dm), QStringLiteral("자금이체 결과 보기"), parent) {
  setObjectName(QStringLiteral("TfmTransRes"));
}

TfmTrans::TfmTrans(TFbDM& dm, QWidget* parent)
    : BatchWindow(dm, TransferBusiness(), TransferBatchRules(), QStringLiteral("자금 이체 - 의뢰인 정보"),
                  QStringLiteral("Trans"), parent) {
  setObjectName(QStringLiteral("TfmTrans"));
  GridSpec grid;
  grid.objectName = QStringLiteral("GridTrans");
  // fields, headings and widths are parallel: entry i of each describes the same column.
  grid.fields = {QStringLiteral("AName"),    QStringLiteral("BankName"),   QStringLiteral("BankNo"),
                 QStringLiteral("TrsDate"),  QStringLiteral("TrsEndDate"), QStringLiteral("RecvDate"),
                 QStringLiteral("Stat"),     QStringLiteral("TxTotCnt"),   QStringLiteral("TxTotWon")};
  grid.headings = {QStringLiteral("파일구분"), QStringLiteral("은 행 명"), QStringLiteral("계 좌 번 호"),
                   QStringLiteral("의뢰일자"), QStringLiteral("종료일자"), QStringLiteral("수신일자"),
                   QStringLiteral("상 태"),    QStringLiteral("건 수"),    QStringLiteral("금  액")};
  grid.widths = {90, 130, 150, 95, 95, 95, 85, 70, 140};
  // Each pair names a shown field and the column it sorts by; "파일구분" shows AName but sorts by
  // CodeA.
  grid.orders = {{QStringLiteral("AName"), QStringLiteral("CodeA")},       {QStringLiteral("BankName"), QStringLiteral("BankID")},
                 {QStringLiteral("TrsDate"), QStringLiteral("TrsDate")},   {QStringLiteral("TrsEndDate"), QStringLiteral("TrsEndDate")},
                 {QStringLiteral("RecvDate"), QStringLiteral("RecvDate")}, {QStringLiteral("Stat"), QStringLiteral("State")},
                 {QStringLiteral("TxTotCnt"), QStringLiteral("TxTotCnt")}, {QStringLiteral("TxTotWon"), QStringLiteral("TxTotWon")}};
  build(grid);
}

// The group button also answers Ctrl+G; the menu is filled once, here, so it lists the groups as
// they stand when the commands are built.
void TfmTrans::addCommands(CommandBar& bar) {
  groupMenu_ = new QMenu(QStringLiteral("그 룹"), this);
  bar.addMenu(QStringLiteral("BtnGroup"), QStringLiteral("그 룹"), groupMenu_, QKeySequence(Qt::CTRL | Qt::Key_G));
  // Listing the button in browseButtons lets the base class enable it with the other browse
  // commands; GroupClick checks that enabled state before acting.
  browseButtons << QStringLiteral("BtnGroup");
  buildGroupMenu();
}

// The five boxes are created first and then bound to their batch columns in one loop.
void TfmTrans::buildHeader(QGridLayout& g, QWidget& box) {
  edTrsDate_ = new DateBox(&box);
  edTrsEndDate_ = new DateBox(&box);
  cbCodeB_ = new ComboCodeBox(&box);
  cbCodeA_ = new ComboCodeBox(&box);
  edComment_ = new QLineEdit(&box);
  const QList<QPair<QWidget*, QString>> boxes = {{edTrsDate_, QStringLiteral("TrsDate")}, {edTrsEndDate_, QStringLiteral("TrsEndDate")},
                                                 {cbCodeB_, QStringLiteral("CodeB")},     {cbCodeA_, QStringLiteral("CodeA")},
                                                 {edComment_, QStringLiteral("Comment")}};
  for (const auto& [w, column] : boxes) {
    // qobject_cast picks the name prefix: "ed" for a QLineEdit or anything derived from one, "cb"
    // otherwise, so edComment_ becomes "edComment" and cbCodeA_ becomes "cbCodeA".
    w->setObjectName((qobject_cast<QLineEdit*>(w) ? QStringLiteral("ed") : QStringLiteral("cb")) + column);
    bind(w, column);
  }
  place(g, 0, 0, QStringLiteral("기 관 구 분"), kiGwanBox());
  place(g, 0, 2, QStringLiteral("비 밀 번 호"), passBox());
  place(g, 0, 4, QStringLiteral("이 체 일 자"), edTrsDate_);
  place(g, 0, 6, QStringLiteral("이체종료일자"), edTrsEndDate_);
  place(g, 1, 0, QStringLiteral("처 리 결 과"), cbCodeB_);
  place(g, 1, 2, QStringLiteral("파 일 구 분"), cbCodeA_);
  place(g, 1, 4, QStringLiteral("비    고"), edComment_, 3);
  g.setColumnStretch(1, 1);
  g.setColumnStretch(3, 1);
}

void TfmTrans::buildGroupMenu() {
  // Clearing first lets the menu be rebuilt without duplicating items.
  groupMenu_->clear();
  QSqlQuery q(dm_.db());
  bool any = false;
  if (q.exec(QStringLiteral("SELECT ID, GName, TxTotCnt FROM GBank ORDER BY ID"))) {
    while (q.next()) {
      any = true;
      const int id = q.value(0).toInt();
      // The tab right-aligns the count in a menu item.
      QAction* a = groupMenu_->addAction(q.value(1).toString().trimmed() + QStringLiteral("     \t") +
                                         QString::number(q.value(2).toLongLong()) + QStringLiteral("건"));
      // Each action carries its group ID both in its data and in the lambda, which calls
      // GroupClick with it.
      a->setData(id);
      connect(a, &QAction::triggered, this, [this, id] { GroupClick(id); });
    }
  }
  // A failed query and an empty GBank table both leave one "없 음" item, which is connected to
  // nothing.
  if (!any) groupMenu_->addAction(QStringLiteral("없 음"));
}

void TfmTrans::bankChanged(const QString& bank) {
  // The lists change with the bank; the codes shown stay.
  const QString a = cbCodeA_->code(), b = cbCodeB_->code();
  // Both lists are refilled for the new bank before the saved codes are set back.
  dm_.FillCodeBox(bank, QStringLiteral("A"), *cbCodeA_);
  dm_.FillCodeBox(bank, QStringLiteral("B"), *cbCodeB_);
  cbCodeA_->setCode(a);
  cbCodeB_->setCode(b);
}

// These values are put into the new batches row before the user edits it: kind "C", today's date,
// and fixed text for TrsNo, CodeB, VANCODE and ReTrs.
void TfmTrans::newBatchDefaults(DbTable& batches) {
  batches.setValue(QStringLiteral("CodeA"), QStringLiteral("C"));
  batches.setValue(QStringLiteral("TrsDate"), Today());
  batches.setValue(QStringLiteral("TrsNo"), QStringLiteral("1"));
  batches.setValue(QStringLiteral("CodeB"), QStringLiteral("1"));
  batches.setValue(QStringLiteral("VANCODE"), QStringLiteral("VELTA"));
  batches.setValue(QStringLiteral("ReTrs"), QStringLiteral("1"));
}

// The start and end dates from the boxes are judged against today by CheckBatchDates.
EntryCheck TfmTrans::checkBatch() { return CheckBatchDates(edTrsDate_->date(), edTrsEndDate_->date(), Today()); }

void TfmTrans::saved(bool fromButton) {
  // Only a save made from the button recomputes the verification code; other saves return at once.
  if (!fromButton) return;
  try {
    CalcBackCode(dm_);
  } catch (const DbError& e) {
    ReportError(e);  // the batch is saved; its verification code waits for the next save
  }
}

std::unique_ptr<QWidget> TfmTrans::linesWindow() { return std::make_unique<TfmTranSub>(dm_, this); }

std::unique_ptr<QDialog> TfmTrans::searchDialog() { return std::make_unique<TfmFindTrs>(dm_, batches_, this); }

std::unique_ptr<QDialog> TfmTrans::resultView() { return std::make_unique<TfmTransRes>(dm_, this); }

void TfmTrans::GroupClick(int groupId) {
  // A menu action that fires while the group button is disabled does nothing.
  if (!commands()->button(QStringLiteral("BtnGroup"))->isEnabled()) return;
  // Bulk controls are off while the group's lines are copied into a new batch, then the window is
  // set back to browse mode.
  enableBulk(false);
  BatchFromGroup(dm_, groupId);
  enableBulk(true);
  setBrowse();
}

}  // namespace orvan

/*
 * Builds the CMS batch window and its search and result dialogs on top of the shared batch
 * classes. TfmCMS hands the CMS business and its batch rules to BatchWindow and describes the
 * grid's columns, headings, widths and sort columns. It also creates the header editors bound to
 * batch columns, fills defaults for a new batch, checks the start and end dates, and creates the
 * lines window, search dialog and result view when asked. The header editors are kept in boxes_ by
 * column name, and the typed accessors read them back from there.
 */
#include "cms/TfmCMS.h"

#include <QGridLayout>
#include <QLineEdit>

#include "batches/batchwidgets.h"
#include "business/business.h"
#include "cms/TfmCMSSub.h"
#include "cms/cmsops.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "platform/clock.h"

namespace orvan {

TfmFindCMS::TfmFindCMS(TFbDM& dm, DbTable& batches, QWidget* parent)
    : BatchSearchDialog(dm, batches, CmsBusiness().part, false,
                        {{QStringLiteral("의뢰일자"), QStringLiteral("TrsDate")},
                         {QStringLiteral("거래개시일자"), QStringLiteral("TrsStartDate")},
                         {QStringLiteral("거래종료일자"), QStringLiteral("TrsEndDate")}},
                        parent) {
  setObjectName(QStringLiteral("TfmFindCMS"));
}

TfmCMSRes::TfmCMSRes(TFbDM& dm, QWidget* parent)
    : BatchResultView(CmsOperations(dm), QStringLiteral("CMS신청 결과 보기"), parent, QStringLiteral(" 확 인")) {
  setObjectName(QStringLiteral("TfmCMSRes"));
}

TfmCMS::TfmCMS(TFbDM& dm, QWidget* parent)
    : BatchWindow(dm, CmsBusiness(), CmsBatchRules(), QStringLiteral("수납(CMS) 신청 - 의뢰인 정보"),
                  QStringLiteral("Cms"), parent) {
  setObjectName(QStringLiteral("TfmCMS"));
  GridSpec grid;
  grid.objectName = QStringLiteral("GridCMS");
  grid.fields = {QStringLiteral("AName"),    QStringLiteral("BankName"), QStringLiteral("GyRo"),
                 QStringLiteral("TrsDate"),  QStringLiteral("SetDate"),  QStringLiteral("RecvDate"),
                 QStringLiteral("Stat"),     QStringLiteral("TxNewSCnt"), QStringLiteral("TxDelSCnt"),
                 QStringLiteral("TxEditSCnt")};
  grid.headings = {QStringLiteral("파일구분"), QStringLiteral("은 행 명"), QStringLiteral("지 로 번 호"),
                   QStringLiteral("의뢰일자"), QStringLiteral("등록일자"), QStringLiteral("수신일자"),
                   QStringLiteral("상  태"),   QStringLiteral("신규"),     QStringLiteral("해지"),
                   QStringLiteral("변경")};
  grid.widths = {100, 130, 110, 95, 95, 95, 85, 60, 60, 60};
  // Each grid column sorts by itself unless remapped: the file kind sorts by CodeA, the bank by
  // BankID, the status text by State, and GyRo cannot be sorted.
  for (const QString& f : grid.fields) grid.orders.insert(f, f);
  grid.orders.insert(QStringLiteral("AName"), QStringLiteral("CodeA"));
  grid.orders.insert(QStringLiteral("BankName"), QStringLiteral("BankID"));
  grid.orders.insert(QStringLiteral("Stat"), QStringLiteral("State"));
  grid.orders.remove(QStringLiteral("GyRo"));
  build(grid);
}

ComboCodeBox* TfmCMS::codeBox(const QString& column) const {
  // qobject_cast gives null for a column with no box or with another widget type, so callers must
  // name a column buildHeader made with that type.
  return qobject_cast<ComboCodeBox*>(boxes_.value(column));
}
DateBox* TfmCMS::dateBox(const QString& column) const { return qobject_cast<DateBox*>(boxes_.value(column)); }
QLineEdit* TfmCMS::edit(const QString& column) const { return qobject_cast<QLineEdit*>(boxes_.value(column)); }

void TfmCMS::buildHeader(QGridLayout& g, QWidget& box) {
  auto make = [&](QWidget* w, const QString& column) {
    // The object name is cb or ed plus the column name, so CodeA becomes cbCodeA and TrsDate
    // becomes edTrsDate.
    w->setObjectName((qobject_cast<ComboCodeBox*>(w) ? QStringLiteral("cb") : QStringLiteral("ed")) + column);
    boxes_.insert(column, w);
    bind(w, column);
    return w;
  };
  for (const char* c : {"CodeA", "CodeB", "CodeC"}) make(new ComboCodeBox(&box), QString::fromLatin1(c));
  for (const char* c : {"TrsDate", "TrsStartDate", "TrsEndDate"}) make(new DateBox(&box), QString::fromLatin1(c));
  for (const char* c : {"GyRo", "WillCnt", "Comment"}) make(new QLineEdit(&box), QString::fromLatin1(c));
  place(g, 0, 0, QStringLiteral("기 관 구 분"), kiGwanBox());
  place(g, 0, 2, QStringLiteral("화 일 구 분"), boxes_[QStringLiteral("CodeA")]);
  place(g, 0, 4, QStringLiteral("비 밀 번 호"), passBox());
  place(g, 1, 0, QStringLiteral("처 리 결 과"), boxes_[QStringLiteral("CodeB")]);
  place(g, 1, 2, QStringLiteral("이 체 시 기"), boxes_[QStringLiteral("CodeC")]);
  place(g, 1, 4, QStringLiteral("의 뢰 일 자"), boxes_[QStringLiteral("TrsDate")]);
  place(g, 2, 0, QStringLiteral("거래개시일자"), boxes_[QStringLiteral("TrsStartDate")]);
  place(g, 2, 2, QStringLiteral("거래종료일자"), boxes_[QStringLiteral("TrsEndDate")]);
  place(g, 2, 4, QStringLiteral("지 로 번 호"), boxes_[QStringLiteral("GyRo")]);
  place(g, 3, 0, QStringLiteral("임의해지건수"), boxes_[QStringLiteral("WillCnt")]);
  place(g, 3, 2, QStringLiteral("비    고"), boxes_[QStringLiteral("Comment")], 3);
  // Columns 1, 3 and 5 share the extra width equally.
  for (int c : {1, 3, 5}) g.setColumnStretch(c, 1);
}

void TfmCMS::bankChanged(const QString&) {
  // The request kinds are the same at every bank: always those of bank "00".
  for (const char* kind : {"A", "B", "C"}) {
    ComboCodeBox* box = codeBox(QStringLiteral("Code") + QLatin1String(kind));
    // The shown code is put back after the refill, so the choice survives a bank change.
    const QString shown = box->code();
    dm_.FillCodeBox(QStringLiteral("00"), QString::fromLatin1(kind), *box);
    box->setCode(shown);
  }
}

void TfmCMS::newBatchDefaults(DbTable& batches) {
  const QDate today = Today();
  batches.setValue(QStringLiteral("CodeA"), QStringLiteral("A"));
  // A new batch starts with its request, start and end dates all set to today.
  for (const char* c : {"TrsDate", "TrsStartDate", "TrsEndDate"}) batches.setValue(QString::fromLatin1(c), today);
  batches.setValue(QStringLiteral("CodeB"), QStringLiteral("1"));
  batches.setValue(QStringLiteral("CodeC"), QStringLiteral("1"));
  batches.setValue(QStringLiteral("VANCODE"), QStringLiteral("VELTA"));
  // The new, cancel and change counters start at zero.
  for (const char* c : {"TxNewSCnt", "TxDelSCnt", "TxEditSCnt"}) batches.setValue(QString::fromLatin1(c), 0);
}

EntryCheck TfmCMS::checkBatch() {
  // The check reads the dates shown in the editors, not the stored batch values.
  return CheckCmsBatchDates(dateBox(QStringLiteral("TrsStartDate"))->date(), dateBox(QStringLiteral("TrsEndDate"))->date());
}

// Each call creates a new window parented to this one; ownership passes to the caller.
std::unique_ptr<QWidget> TfmCMS::linesWindow() { return std::make_unique<TfmCMSSub>(dm_, this); }

std::unique_ptr<QDialog> TfmCMS::searchDialog() { return std::make_unique<TfmFindCMS>(dm_, batches_, this); }

std::unique_ptr<QDialog> TfmCMS::resultView() { return std::make_unique<TfmCMSRes>(dm_, this); }

}  // namespace orvan

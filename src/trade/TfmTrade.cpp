/*
 * Builds the trade batch window on the shared BatchWindow: the list grid, header boxes that
 * include a kind list paired with a one-character code box, defaults for a new batch, the date
 * check, and factories for the lines window, search and result view. buildHeader records every
 * header box it makes in boxes_, keyed by batch column, and the typed accessors read them back
 * from there. Whenever the current batch changes, followTransfers enables "거래내역" according to
 * whether that batch has transfers. BtnResultListClick checks this again before it opens the
 * transfer list modally, and it flushes all tables once the list has closed.
 */
#include "trade/TfmTrade.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "batches/batchwidgets.h"
#include "business/business.h"
#include "common/conversions.h"
#include "common/messages.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "platform/clock.h"
#include "trade/TfmTradeIcheList.h"
#include "trade/TfmTradeSub.h"
#include "trade/tradeops.h"

namespace orvan {

namespace {
// Keeps a box enabled exactly while another one is: the kind's code box
// beside the list the batch window switches with its modes.
class EnabledFollower : public QObject {
 public:
  // follower_ is only pointed to, not owned; the filter object is parented to the watched box, so
  // it is destroyed along with that box.
  EnabledFollower(QWidget* follower, QObject* parent) : QObject(parent), follower_(follower) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Copying the watched box's enabled state, rather than toggling, keeps the two boxes in step
    // even if the change event arrives more than once.
    if (event->type() == QEvent::EnabledChange) follower_->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
    // Returning false lets the event reach the watched box as usual; the filter only observes.
    return false;
  }

 private:
  QWidget* follower_;
};
}  // namespace

// Each criterion pairs a caption with a column of the batches table and a match kind: an
// institution choice, a date range or a substring.
TfmFindTrade::TfmFindTrade(TFbDM& dm, DbTable& batches, QWidget* parent)
    : FieldSearchDialog(dm, batches, TradeBusiness().part,
                        {{QStringLiteral("기관구분"), QStringLiteral("KiGwanID"), Institution},
                         {QStringLiteral("정보제공일"), QStringLiteral("InfoDate"), Dates},
                         {QStringLiteral("처리일자"), QStringLiteral("ProcDate"), Dates},
                         {QStringLiteral("수신일자"), QStringLiteral("RecvDate"), Dates},
                         {QStringLiteral("법인번호"), QStringLiteral("CorNo"), Contains},
                         {QStringLiteral("계약번호"), QStringLiteral("ContractNo"), Contains}},
                        parent) {
  setObjectName(QStringLiteral("TfmFindTrade"));
}

TfmTradeRes::TfmTradeRes(TFbDM& dm, QWidget* parent)
    : BatchResultView(TradeOperations(dm), QStringLiteral("매매정보 결과 보기"), parent, QStringLiteral(" 닫 기")) {
  setObjectName(QStringLiteral("TfmTradeRes"));
}

TfmTrade::TfmTrade(TFbDM& dm, QWidget* parent)
    : BatchWindow(dm, TradeBusiness(), TradeBatchRules(), QStringLiteral("매매 정보 - 의뢰인 정보"),
                  QStringLiteral("Trade"), parent) {
  setObjectName(QStringLiteral("TfmTrade"));
  GridSpec grid;
  grid.objectName = QStringLiteral("GridTrade");
  grid.fields = {QStringLiteral("GubunName"), QStringLiteral("BankName"), QStringLiteral("InfoDate"),
                 QStringLiteral("ProcDate"),  QStringLiteral("RecvDate"), QStringLiteral("TxTotCnt"),
                 QStringLiteral("TxTotWon"),  QStringLiteral("Stat"),     QStringLiteral("CorNo"),
                 QStringLiteral("ContractNo")};
  grid.headings = {QStringLiteral("거래구분"), QStringLiteral("은 행 명"), QStringLiteral("화일전송일"),
                   QStringLiteral("거래(처리)일"), QStringLiteral("수신일자"), QStringLiteral("건 수"),
                   QStringLiteral("금    액"),  QStringLiteral("상  태"),   QStringLiteral("법인번호"),
                   QStringLiteral("계약번호")};
  grid.widths = {110, 120, 95, 95, 95, 60, 120, 80, 130, 120};
  // Every column first sorts by itself; the three overrides below make display-name columns sort
  // by their code columns, so clicking "은 행 명" orders by BankID rather than by the name text.
  for (const QString& f : grid.fields) grid.orders.insert(f, f);
  grid.orders.insert(QStringLiteral("GubunName"), QStringLiteral("Gubun"));
  grid.orders.insert(QStringLiteral("BankName"), QStringLiteral("BankID"));
  grid.orders.insert(QStringLiteral("Stat"), QStringLiteral("State"));
  browseButtons = {QStringLiteral("BtnResultList")};
  build(grid);
  // Moving to another batch tells whether it has transfers to list.
  connect(&batches_, &DbTable::currentChanged, this, [this] { followTransfers(); });
}

// Each accessor returns null when the column was never stored or holds another widget type:
// value() gives null for a missing key, and qobject_cast gives null on a type mismatch.
DateBox* TfmTrade::dateBox(const QString& column) const { return qobject_cast<DateBox*>(boxes_.value(column)); }
QLineEdit* TfmTrade::edit(const QString& column) const { return qobject_cast<QLineEdit*>(boxes_.value(column)); }
ComboCodeBox* TfmTrade::kindBox() const { return qobject_cast<ComboCodeBox*>(boxes_.value(QStringLiteral("Gubun"))); }

void TfmTrade::addCommands(CommandBar& bar) {
  bar.add(QStringLiteral("BtnResultList"), QStringLiteral("거래내역"), {}, [this] { BtnResultListClick(); });
}

void TfmTrade::buildHeader(QGridLayout& g, QWidget& box) {
  // Gives the box an object name of prefix plus column, records it in boxes_ for the accessors and
  // for the place calls below, and binds it to that batch column.
  auto make = [&](QWidget* w, const QString& column, const char* prefix) {
    w->setObjectName(QLatin1String(prefix) + column);
    boxes_.insert(column, w);
    bind(w, column);
    return w;
  };
  auto* kinds = new ComboCodeBox(&box);
  for (const auto& [value, name] : TradeKinds()) kinds->addItem(name, value);
  make(kinds, QStringLiteral("Gubun"), "cb");
  // The kind's code beside its list, as clerks type "1" to "3": either one
  // sets the other.
  auto* kindCode = new QLineEdit(&box);
  kindCode->setObjectName(QStringLiteral("edGubun"));
  kindCode->setMaxLength(1);
  kindCode->setMaximumWidth(32);
  // The list drives the code box on any index change, but the code box drives the list only on
  // textEdited, which setText does not emit, so the two links never feed back into each other.
  connect(kinds, &QComboBox::currentIndexChanged, kindCode, [kinds, kindCode] { kindCode->setText(kinds->code()); });
  connect(kindCode, &QLineEdit::textEdited, kinds, [kinds](const QString& t) { kinds->setCode(t.trimmed()); });
  // Copies the starting state once, because the filter installed next only reacts to later
  // changes.
  kindCode->setEnabled(kinds->isEnabled());
  kinds->installEventFilter(new EnabledFollower(kindCode, kinds));
  auto* kindPair = new QWidget(&box);
  auto* kindRow = new QHBoxLayout(kindPair);
  kindRow->setContentsMargins(0, 0, 0, 0);
  kindRow->addWidget(kindCode);
  kindRow->addWidget(kinds, 1);
  // These boxes go through make so that they are in boxes_ before the place calls read
  // boxes_[...]; operator[] on a missing key would insert and return a null.
  for (const char* c : {"InfoDate", "ProcDate"}) make(new DateBox(&box), QString::fromLatin1(c), "ed");
  for (const char* c : {"CorNo", "ContractNo", "Comment"}) make(new QLineEdit(&box), QString::fromLatin1(c), "ed");
  place(g, 0, 0, QStringLiteral("기 관 구 분"), kiGwanBox());
  place(g, 0, 2, QStringLiteral("비 밀 번 호"), passBox());
  place(g, 0, 4, QStringLiteral("거 래 구 분"), kindPair);
  place(g, 1, 0, QStringLiteral("화일 전송일"), boxes_[QStringLiteral("InfoDate")]);
  place(g, 1, 2, QStringLiteral("거래(처리)일"), boxes_[QStringLiteral("ProcDate")]);
  place(g, 2, 0, QStringLiteral("법 인 번 호"), boxes_[QStringLiteral("CorNo")]);
  place(g, 2, 2, QStringLiteral("계 약 번 호"), boxes_[QStringLiteral("ContractNo")]);
  place(g, 3, 0, QStringLiteral("비    고"), boxes_[QStringLiteral("Comment")], 5);
  // Columns 1, 3 and 5 share any extra width equally, while columns 0, 2 and 4, the ones passed to
  // place, take none.
  for (int c : {1, 3, 5}) g.setColumnStretch(c, 1);
}

// A new batch starts as kind "1", dated today for InfoDate and NextWorkdayNoSunday() for ProcDate,
// with a count and an amount of zero.
void TfmTrade::newBatchDefaults(DbTable& batches) {
  batches.setValue(QStringLiteral("Gubun"), QStringLiteral("1"));
  batches.setValue(QStringLiteral("InfoDate"), Today());
  batches.setValue(QStringLiteral("ProcDate"), NextWorkdayNoSunday());
  batches.setValue(QStringLiteral("TxTotCnt"), 0);
  batches.setValue(QStringLiteral("TxTotWon"), 0);
}

// The dates come from the boxes rather than the table, so this relies on buildHeader having
// created both date boxes.
EntryCheck TfmTrade::checkBatch() {
  return CheckTradeBatchDates(dateBox(QStringLiteral("InfoDate"))->date(), dateBox(QStringLiteral("ProcDate"))->date());
}

// Every save shows the same message; the bool argument is not read.
void TfmTrade::saved(bool) {
  InfoBox(QStringLiteral("저장되었습니다.\r\r외환은행 앞 송신시 화일전송일 17:00 까지 매매정보를 송신하시기 바랍니다."));
}

// Leaves the button as it was when there is no command bar yet, while a batch is being entered, or
// when no batch is current (recNo below 0).
void TfmTrade::followTransfers() {
  QToolButton* b = commands() ? commands()->button(QStringLiteral("BtnResultList")) : nullptr;
  if (!b || entering() || batches_.recNo() < 0) return;
  b->setEnabled(HasTradeTransfers(dm_, batches_.toInt(QStringLiteral("ID"))));
}

void TfmTrade::BtnResultListClick() {
  QToolButton* b = commands()->button(QStringLiteral("BtnResultList"));
  // A direct call while the button is disabled does nothing; the test below runs again because the
  // transfers are looked up afresh here.
  if (!b->isEnabled()) return;
  if (batches_.recNo() < 0 || !HasTradeTransfers(dm_, batches_.toInt(QStringLiteral("ID")))) {
    InfoBox(QStringLiteral("해당 거래 내역서가 없습니다."));
    return;
  }
  // Bulk actions stay off while the list is open; the inner block destroys the dialog before the
  // tables are flushed and bulk actions come back.
  enableBulk(false);
  {
    TfmTradeIcheList list(dm_, this);
    RunModal(list);
  }
  dm_.FlushAllTables();
  enableBulk(true);
}

// Each factory returns a new window parented to this one, handed over as a unique_ptr.
std::unique_ptr<QWidget> TfmTrade::linesWindow() { return std::make_unique<TfmTradeSub>(dm_, this); }

std::unique_ptr<QDialog> TfmTrade::searchDialog() { return std::make_unique<TfmFindTrade>(dm_, batches_, this); }

std::unique_ptr<QDialog> TfmTrade::resultView() { return std::make_unique<TfmTradeRes>(dm_, this); }

}  // namespace orvan

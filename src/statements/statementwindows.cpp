/*
 * Builds list-and-detail browsers for received statements from one StatementView description per
 * business ("collection" and "note"). StatementWindow shows the business's master table in a grid,
 * and its command buttons are enabled only while that table has rows. From the current header it
 * opens StatementLinesWindow over the line table, StatementResultView over that header's count and
 * amount fields, a search dialog, printing and deletion. follow() keeps each grid and its
 * DbTable's current record in step, so every command acts on the table's recNo. Window factories
 * are registered under "Recv" and "Note" during static initialisation.
 */
#include "statements/statementwindows.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "batches/batchops.h"
#include "batches/batchrules.h"
#include "batches/batchwidgets.h"
#include "business/business.h"
#include "common/conversions.h"
#include "common/messages.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "db/tablemodel.h"
#include "reports/TfmPrintOption.h"
#include "reports/printing.h"
#include "reports/reportpreview.h"
#include "widgets/businesswindows.h"

namespace orvan {

namespace {

using Kind = FieldSearchDialog::Kind;

// Fields, headings and widths line up by index: each column pair adds a Latin-1 field name and a
// UTF-8 heading at the same position. The width count is not checked against the column count. The
// orders map gives a field its sort string, and a field with no entry there cannot be sorted from
// the grid.
GridSpec grid(const char* name, std::initializer_list<std::pair<const char*, const char*>> columns,
              std::initializer_list<std::pair<const char*, const char*>> orders, QList<int> widths) {
  GridSpec g;
  g.objectName = QString::fromLatin1(name);
  for (const auto& [field, heading] : columns) {
    g.fields << QString::fromLatin1(field);
    g.headings << QString::fromUtf8(heading);
  }
  for (const auto& [field, order] : orders) g.orders.insert(QString::fromLatin1(field), QString::fromLatin1(order));
  g.widths = std::move(widths);
  return g;
}

// Describes the "collection" business: the header grid, the line grid, the detail panel, the
// search fields for each grid, and the rows of the result view.
StatementView collectionView() {
  StatementView v;
  v.business = QStringLiteral("collection");
  v.caption = QStringLiteral("집금 내역");
  v.detailCaption = QStringLiteral("상세 집금 내역");
  v.resultCaption = QStringLiteral("집금 내역 결과 보기");
  v.list = grid("GridRecv",
                {{"CorCode", "업체 코드"}, {"BankName", "은 행 명"}, {"TrsDate", "의뢰일자"}, {"WSDate", "개시일자"},
                 {"WEDate", "종료일자"}, {"RcvNo", "총거래건수"}, {"RcvWon", "총거래금액"}, {"JanWon", "거래후잔액"}},
                {{"CorCode", "CorCode"}, {"TrsDate", "TrsDate"}, {"WSDate", "WSDate"}, {"WEDate", "WEDate"},
                 {"RcvNo", "RcvNo"}, {"RcvWon", "RcvWon"}, {"JanWon", "JanWon"}},
                {100, 120, 95, 95, 95, 90, 130, 130});
  // Line sort strings hold two fields separated by ';', which sortBy splits into a two-key order.
  // For example, "RecvID;ExWon" sorts by RecvID and then by ExWon.
  v.lines = grid("GridRecvSub",
                 {{"BankName", "은 행 명"}, {"BankNo", "계 좌 번 호"}, {"JName", "거  래"}, {"DName", "거래구분"},
                  {"InName", "입금인"}, {"ExWon", "거래금액"}, {"ExJanWon", "거래후잔액"}},
                 {{"ExWon", "RecvID;ExWon"}, {"ExJanWon", "RecvID;ExJanWon"}}, {110, 150, 80, 90, 110, 120, 130});
  // Panel pairs are caption first and field second, the reverse of the grid column pairs above.
  const std::pair<const char*, const char*> panel[] = {
      {"거 래 일 자", "ExDate"},    {"은  행  명", "BankName"},  {"계 좌 번 호", "BankNo"},     {"거  래  인", "ExName"},
      {"거      래", "JName"},      {"거 래 구 분", "DName"},    {"거 래 금 액", "ExWon"},      {"거래후잔액", "ExJanWon"},
      {"거 래 지 점", "LocalBank"}, {"거래자금구분", "KName"},   {"입금인번호", "InNo"},        {"입금인성명", "InName"},
      {"타점금액합계", "TaWon"}};
  for (const auto& [caption, field] : panel) v.panel << qMakePair(QString::fromUtf8(caption), QString::fromLatin1(field));
  v.listSearch = {{QStringLiteral("은 행 명"), QStringLiteral("BankID"), Kind::Bank},
                  {QStringLiteral("의뢰일자"), QStringLiteral("TrsDate"), Kind::Dates}};
  v.lineSearch = {{QStringLiteral("은 행 명"), QStringLiteral("BankID"), Kind::Bank},
                  {QStringLiteral("계좌번호"), QStringLiteral("BankNo"), Kind::Contains},
                  {QStringLiteral("거래일자"), QStringLiteral("ExDate"), Kind::Dates},
                  {QStringLiteral("거 래 인"), QStringLiteral("ExName"), Kind::Contains},
                  {QStringLiteral("입 금 인"), QStringLiteral("InName"), Kind::Contains}};
  // Each figure is a caption, a count field and an amount field, read from the current header
  // record.
  v.figures = {{QStringLiteral("전 체 거 래"), QStringLiteral("RcvNo"), QStringLiteral("RcvWon")},
               {QStringLiteral("입      금"), QStringLiteral("InNo"), QStringLiteral("InWon")},
               {QStringLiteral("정 상 입 금"), QStringLiteral("OkInNo"), QStringLiteral("OkInWon")}};
  return v;
}

// Describes the "note" business in the same shape as collectionView, with more panel entries and
// figures.
StatementView noteView() {
  StatementView v;
  v.business = QStringLiteral("note");
  v.caption = QStringLiteral("받을어음 내역");
  v.detailCaption = QStringLiteral("받을어음 상세 내역");
  v.resultCaption = QStringLiteral("받을 어음 결과 보기");
  v.list = grid("GridNote",
                {{"CorCode", "업 체 코 드"}, {"BankName", "은   행   명"}, {"WDate", "작업일자"}, {"WsDate", "개시일자"},
                 {"WeDate", "종료일자"}, {"RcvNo", "수탁총장수"}, {"RcvWon", "수탁총금액"}},
                {{"CorCode", "CorCode"}, {"WDate", "WDate"}, {"RcvNo", "RcvNo"}, {"RcvWon", "RcvWon"}},
                {100, 120, 95, 95, 95, 90, 130});
  v.lines = grid("GridNoteSub",
                 {{"ExDate", "거래일자"}, {"BankName", "은 행 명"}, {"NoteNo", "어음번호"}, {"PenWon", "등록금액"},
                  {"NoteWon", "어음금액"}, {"LName", "처리구분"}, {"BalName", "어음발행인"}, {"GgDate", "지급일자"}},
                 {{"ExDate", "NoteID;ExDate"}, {"NoteNo", "NoteID;NoteNo"}, {"PenWon", "NoteID;PenWon"},
                  {"NoteWon", "NoteID;NoteWon"}, {"GgDate", "NoteID;GgDate"}},
                 {95, 110, 110, 120, 120, 90, 130, 95});
  const std::pair<const char*, const char*> panel[] = {
      {"거 래 일 자", "ExDate"},   {"은  행  명", "BankName"},  {"계 좌 번 호", "BankNo"},    {"어 음 번 호", "NoteNo"},
      {"등 록 금 액", "PenWon"},   {"어 음 금 액", "NoteWon"},  {"지 급 일 자", "GgDate"},    {"어 음 종 류", "NoteJong"},
      {"처 리 구 분", "LName"},    {"처 리 일 자", "ChDate"},   {"처 리 통 번", "ChNo"},      {"추 심 구 분", "MName"},
      {"지 급 은 행", "GBankName"}, {"지 급 점 명", "GLBank"},  {"어음발행인", "BalName"},    {"수 탁 자 명", "SuName"},
      {"수탁자코드1", "SuCode1"},  {"수탁자코드2", "SuCode2"},  {"수탁자코드3", "SuCode3"},   {"수탁자코드4", "SuCode4"},
      {"취급점코드", "GupCode"},   {"추심수수료", "SsWon"}};
  for (const auto& [caption, field] : panel) v.panel << qMakePair(QString::fromUtf8(caption), QString::fromLatin1(field));
  v.listSearch = {{QStringLiteral("은 행 명"), QStringLiteral("BankID"), Kind::Bank},
                  {QStringLiteral("작업일자"), QStringLiteral("WDate"), Kind::Dates}};
  v.lineSearch = {{QStringLiteral("은 행 명"), QStringLiteral("BankID"), Kind::Bank},
                  {QStringLiteral("거래일자"), QStringLiteral("ExDate"), Kind::Dates},
                  {QStringLiteral("어음발행인"), QStringLiteral("BalName"), Kind::Contains},
                  {QStringLiteral("지급일자"), QStringLiteral("GgDate"), Kind::Dates}};
  // A figure whose amount is {} shows only a count, because StatementResultView skips empty field
  // names.
  v.figures = {{QStringLiteral("총   수   탁"), QStringLiteral("RcvNo"), QStringLiteral("RcvWon")},
               {QStringLiteral("정 상 등 록"), QStringLiteral("OKNo"), QStringLiteral("OKWon")},
               {QStringLiteral("취        소"), QStringLiteral("CanNo"), {}},
               {QStringLiteral("반 환 등 록"), QStringLiteral("BanNo"), {}},
               {QStringLiteral("분 할 등 록"), QStringLiteral("BunNo"), {}},
               {QStringLiteral("분 할 정 정"), QStringLiteral("JunNo"), {}}};
  return v;
}

// Opens the table only if it is not already open and returns the same reference, so it can be used
// inside member initialisers.
DbTable& opened(DbTable& t) {
  if (!t.isOpen()) t.open();
  return t;
}

// Only the business key "note" selects the TfmNote prefix; any other key falls back to TfmRecv.
// The suffix is appended as given, so "Sub" gives "TfmNoteSub".
QString objectNameOf(const StatementView& v, const char* suffix) {
  return (v.business == QLatin1String("note") ? QStringLiteral("TfmNote") : QStringLiteral("TfmRecv")) +
         QLatin1String(suffix);
}
QString findNameOf(const StatementView& v, const char* suffix) {
  return (v.business == QLatin1String("note") ? QStringLiteral("TfmFindNote") : QStringLiteral("TfmFindRecv")) +
         QLatin1String(suffix);
}

// The grid follows the table's current row and moves it.
void follow(QTableView* grid, DbTableModel* model, DbTable& table, QObject* owner, std::function<void()> moved) {
  // This flag stops a feedback loop: while sync moves the grid's current index, the
  // currentRowChanged handler must not move the table back. It is held by shared_ptr because both
  // lambdas capture it by value and outlive this function.
  auto syncing = std::make_shared<bool>(false);
  // The table is captured by reference, so it must outlive the connections made on owner below.
  auto sync = [=, &table] {
    *syncing = true;
    const int r = table.recNo();
    // With no current record (recNo -1) or a row outside the model, the grid index is left alone.
    // NoUpdate moves the current index without touching the selection, so a multi-row selection
    // survives.
    if (r >= 0 && r < model->rowCount())
      grid->selectionModel()->setCurrentIndex(model->index(r, 0), QItemSelectionModel::NoUpdate);
    *syncing = false;
    // The callback runs after the flag is cleared, on every table move and also on the initial
    // sync.
    if (moved) moved();
  };
  QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, owner,
                   [=, &table](const QModelIndex& i) {
                     if (*syncing || !i.isValid()) return;
                     // If the table is already on the clicked row, moveTo is skipped and sync runs
                     // directly, so the callback still fires.
                     if (i.row() == table.recNo()) sync();
                     else table.moveTo(i.row());
                   });
  QObject::connect(&table, &DbTable::currentChanged, owner, sync);
  // The initial sync makes the grid and any panel reflect the table's record at construction time.
  sync();
}

void sortBy(DbTable& table, const QString& order) {
  // An empty order string leaves the table's current order unchanged.
  if (!order.isEmpty()) table.setOrder(order.split(QLatin1Char(';')));
}

}  // namespace

// The view is built once on first call, and every window of this business shares the same
// reference.
const StatementView& CollectionView() {
  static const StatementView v = collectionView();
  return v;
}
const StatementView& NoteView() {
  static const StatementView v = noteView();
  return v;
}

// ---- result view ----

StatementResultView::StatementResultView(const StatementView& view, const DbTable& headers, QWidget* parent)
    : QDialog(parent) {
  // Gives the dialog a name such as "TfmRecvRes".
  setObjectName(objectNameOf(view, "Res"));
  setWindowTitle(view.resultCaption);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("건   수"), this), 0, 1, Qt::AlignCenter);
  g->addWidget(new QLabel(QStringLiteral("금     액"), this), 0, 2, Qt::AlignCenter);
  int row = 1;
  for (const StatementView::Figure& f : view.figures) {
    g->addWidget(new QLabel(f.caption, this), row, 0);
    for (int column = 0; column < 2; ++column) {
      const QString field = column == 0 ? f.count : f.amount;
      if (field.isEmpty()) continue;
      // With no current header record, every figure shows 0.
      const qint64 n = headers.recNo() >= 0 ? headers.value(field).toLongLong() : 0;
      // The count column shows a plain number, while the amount column uses FormatMoney followed
      // by the " 원" suffix.
      auto* cell = new QLabel(column == 0 ? QString::number(n) : FormatMoney(n) + QStringLiteral(" 원"), this);
      cell->setObjectName(QStringLiteral("lb") + field);
      cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      cell->setFrameShape(QFrame::StyledPanel);
      cell->setMinimumWidth(column == 0 ? 80 : 150);
      g->addWidget(cell, row, column + 1);
      // Cells are keyed "caption|column", so figure("입      금", 1) reads the InWon label. The
      // caption must match exactly, internal spaces included, and a repeated caption overwrites
      // the earlier entry.
      cells_.insert(f.caption + QLatin1Char('|') + QString::number(column), cell);
    }
    ++row;
  }
  auto* ok = new QPushButton(QStringLiteral(" 확 인"), this);
  ok->setObjectName(QStringLiteral("BtnOk"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  v->addWidget(ok, 0, Qt::AlignRight);
}

QString StatementResultView::figure(const QString& row, int column) const {
  const QLabel* l = cells_.value(row + QLatin1Char('|') + QString::number(column));
  // A skipped empty field or an unknown caption/column gives an empty string.
  return l ? l->text() : QString();
}

// ---- the lines ----

StatementLinesWindow::StatementLinesWindow(TFbDM& dm, const StatementView& view, QWidget* parent)
    : TfmFB_Enter(parent, Qt::Window), dm_(dm), view_(view),
      lines_(opened(dm.table(BusinessByKey(view.business)->lineTable))) {
  // lines_ is bound to the business's line table, which the member initialiser has already opened
  // through opened().
  setObjectName(objectNameOf(view, "Sub"));
  setWindowTitle(view.detailCaption);
  resize(960, 640);
  auto* root = new QVBoxLayout(this);
  bar_ = new CommandBar(this, this);
  bar_->add(QStringLiteral("BtnFind"), QStringLiteral("   검 색   "), QKeySequence(Qt::CTRL | Qt::Key_F),
            [this] { BtnFindClick(); });
  bar_->add(QStringLiteral("BtnExit"), QStringLiteral("닫 기"), QKeySequence(Qt::CTRL | Qt::Key_F4),
            [this] { BtnExitClick(); });
  root->addWidget(bar_);
  // MakeGrid also receives model_, which follow and TitleClick read afterwards, so the grid must
  // be built before either is used.
  grid_ = MakeGrid(this, lines_, view.lines, model_);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &StatementLinesWindow::TitleClick);
  root->addWidget(grid_, 1);

  auto* box = new QGroupBox(this);
  auto* g = new QGridLayout(box);
  // Panel entries fill three caption/value column pairs, top to bottom. The note panel's 22
  // entries give (22+2)/3 = 8 rows, so entry 9 lands at row 1, grid columns 2 and 3. The
  // collection panel's 13 entries give 5 rows, leaving 3 in the last pair.
  const int perColumn = (view.panel.size() + 2) / 3;
  for (int i = 0; i < view.panel.size(); ++i) {
    const auto& [caption, field] = view.panel[i];
    auto* value = new QLabel(box);
    value->setObjectName(QStringLiteral("lb") + field);
    value->setFrameShape(QFrame::StyledPanel);
    value->setMinimumWidth(150);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    g->addWidget(new QLabel(caption, box), i % perColumn, (i / perColumn) * 2);
    g->addWidget(value, i % perColumn, (i / perColumn) * 2 + 1);
    // Labels are keyed by field name; if the same field appeared twice, only the last label would
    // be refreshed.
    panel_.insert(field, value);
  }
  root->addWidget(box);
  // showLine runs on every move of the line table, so the panel always shows the current line.
  follow(grid_, model_, lines_, this, [this] { showLine(); });
}

StatementLinesWindow::~StatementLinesWindow() = default;

void StatementLinesWindow::showLine() {
  const int r = lines_.recNo();
  for (auto it = panel_.begin(); it != panel_.end(); ++it) {
    // A field the table does not have (negative col) or the absence of a current record blanks the
    // label.
    const int c = lines_.col(it.key());
    it.value()->setText(r >= 0 && c >= 0 ? lines_.displayText(r, c) : QString());
  }
}

QString StatementLinesWindow::panelText(const QString& field) const {
  const QLabel* l = panel_.value(field);
  return l ? l->text() : QString();
}

void StatementLinesWindow::BtnFindClick() {
  // Checking the button's enabled state makes shortcuts and triggers do nothing while the button
  // is disabled.
  if (!bar_->button(QStringLiteral("BtnFind"))->isEnabled()) return;
  FieldSearchDialog dialog(dm_, lines_, {}, view_.lineSearch, this);
  dialog.setObjectName(findNameOf(view_, "Sub"));
  // When onSearch is set, it receives the configured dialog instead of the dialog being run
  // modally here.
  if (onSearch) onSearch(dialog);
  else RunModal(dialog);
}

void StatementLinesWindow::BtnExitClick() { close(); }

void StatementLinesWindow::TitleClick(int column) {
  // Rejects header clicks outside the model's field list.
  if (column < 0 || column >= model_->fields().size()) return;
  sortBy(lines_, view_.lines.orders.value(model_->fields().at(column)));
}

// ---- the list ----

StatementWindow::StatementWindow(TFbDM& dm, const StatementView& view, QWidget* parent)
    : TfmFB_Enter(parent), dm_(dm), view_(view), headers_(opened(dm.table(BusinessByKey(view.business)->masterTable))) {
  setObjectName(objectNameOf(view, ""));
  setWindowTitle(view.caption);
  // Opens the line table as well, so it is already open when details are shown.
  opened(dm.table(business().lineTable));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  bar_ = new CommandBar(this, this);
  bar_->add(QStringLiteral("BtnDetail"), QStringLiteral("세부정보"), QKeySequence(Qt::CTRL | Qt::Key_Return),
            [this] { BtnDetailClick(); });
  // The keypad Enter key is distinct from Return, so it gets its own shortcut to the detail
  // command. The shortcut works only while focus is inside this window.
  auto* padEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this, nullptr, nullptr,
                                 Qt::WidgetWithChildrenShortcut);
  // Going through trigger keeps the disabled-button check in BtnDetailClick.
  connect(padEnter, &QShortcut::activated, this, [this] { bar_->trigger(QStringLiteral("BtnDetail")); });
  bar_->add(QStringLiteral("BtnFind"), QStringLiteral("검 색"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { BtnFindClick(); });
  bar_->add(QStringLiteral("BtnResult"), QStringLiteral("결과보기"), {}, [this] { BtnResultClick(); });
  bar_->add(QStringLiteral("BtnPrint"), QStringLiteral("출 력"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { BtnPrintClick(); });
  bar_->add(QStringLiteral("BtnDelete"), QStringLiteral("삭 제"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { BtnDeleteClick(); });
  bar_->add(QStringLiteral("BtnExit"), QStringLiteral("닫 기"), QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { BtnExitClick(); });
  root->addWidget(bar_);

  // The statement's number closes the grid, as orvanctl names it.
  GridSpec numbered = view.list;
  // Appends ID to a copy of the view's grid spec, so the shared view stays unchanged. The ID
  // column sorts by itself.
  numbered.fields << QStringLiteral("ID");
  numbered.headings << QStringLiteral("번 호");
  numbered.widths << 60;
  numbered.orders.insert(QStringLiteral("ID"), QStringLiteral("ID"));
  grid_ = MakeGrid(this, headers_, numbered, model_);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &StatementWindow::TitleClick);
  // Double-clicking a row also goes through trigger, so it does nothing while the detail command
  // is disabled.
  connect(grid_, &QTableView::doubleClicked, this, [this] { bar_->trigger(QStringLiteral("BtnDetail")); });
  root->addWidget(grid_, 1);
  // The context menu offers the same commands as the bar.
  popup_ = bar_->buildContextMenu(this);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popup_->popup(grid_->viewport()->mapToGlobal(p)); });
  follow(grid_, model_, headers_, this, {});
  // Statements received while the window is open enable what they allow.
  connect(&headers_, &DbTable::wasReset, this, [this] { followEmpty(); });
  connect(&headers_, &DbTable::rowInserted, this, [this] { followEmpty(); });
  connect(&headers_, &DbTable::rowRemoved, this, [this] { followEmpty(); });
  followEmpty();
}

StatementWindow::~StatementWindow() = default;

// Looks up the descriptor from view_.business on each call.
const BusinessDescriptor& StatementWindow::business() const { return *BusinessByKey(view_.business); }

void StatementWindow::followEmpty() {
  // BtnExit is not in this list, so it stays enabled on an empty table.
  const bool any = !headers_.isEmpty();
  for (const char* b : {"BtnDetail", "BtnFind", "BtnResult", "BtnPrint", "BtnDelete"})
    bar_->button(QString::fromLatin1(b))->setEnabled(any);
}

void StatementWindow::BtnDetailClick() {
  // Also returns when there is no current header record.
  if (!bar_->button(QStringLiteral("BtnDetail"))->isEnabled() || headers_.recNo() < 0) return;
  // The lines window lives on the stack and is destroyed when RunModal returns.
  StatementLinesWindow lines(dm_, view_, this);
  RunModal(lines);
}

void StatementWindow::BtnFindClick() {
  if (!bar_->button(QStringLiteral("BtnFind"))->isEnabled()) return;
  FieldSearchDialog dialog(dm_, headers_, {}, view_.listSearch, this);
  dialog.setObjectName(findNameOf(view_, ""));
  RunModal(dialog);
}

void StatementWindow::BtnResultClick() {
  if (!bar_->button(QStringLiteral("BtnResult"))->isEnabled() || headers_.recNo() < 0) return;
  StatementResultView view(view_, headers_, this);
  RunModal(view);
}

void StatementWindow::BtnPrintClick() {
  if (!bar_->button(QStringLiteral("BtnPrint"))->isEnabled() || headers_.recNo() < 0) return;
  // Cancelling the options dialog aborts printing.
  if (!ShowPrintOptionsNoData()) return;
  TFBPrintOption options = PrintOptions();
  // Whatever the user chose, printing always covers all data.
  options.data = DataAll;
  PrintCurrentBatch(dm_, business(), options, [this](const report::Form& form, const report::ReportData& data) {
    // The printer is read from PrintOptions() again at preview time.
    return PreviewReport(form, data, this, PrintOptions().printer);
  });
}

void StatementWindow::BtnDeleteClick() {
  if (!bar_->button(QStringLiteral("BtnDelete"))->isEnabled() || headers_.isEmpty()) return;
  std::vector<int> rows = SelectedRows(grid_);
  // With no selection, only the current row is deleted.
  if (rows.empty()) rows.push_back(headers_.recNo());
  if (!AskYesNo(QStringLiteral("선택한 %1 개의 자료를 삭제하시겠습니까?\r\r삭제 처리한 자료는 다시 복구할 수 없습니다.\r")
                    .arg(rows.size())))
    return;
  std::vector<int> ids;
  // IDs are collected before deleting, because row positions shift as records go.
  for (int r : rows) ids.push_back(headers_.valueAt(r, QStringLiteral("ID")).toInt());
  // Disabling the bar and the grid blocks further commands and row moves while the deletion runs.
  bar_->setEnabled(false);
  grid_->setEnabled(false);
  // The statements and their lines go in one transaction: a failure leaves
  // every one of them as it was.
  BatchOperations(dm_, business(), BatchRules{}).deleteBatches(ids);
  bar_->setEnabled(true);
  grid_->setEnabled(true);
  grid_->clearSelection();
  // The table may now be empty, so the button states are recomputed.
  followEmpty();
}

void StatementWindow::BtnExitClick() {
  // When the window is hosted in an MDI sub-window, the frame is closed rather than only the inner
  // widget.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

void StatementWindow::TitleClick(int column) {
  if (column < 0 || column >= model_->fields().size()) return;
  const QString field = model_->fields().at(column);
  // The ID column sorts by itself; other columns use the view's list orders, and a column without
  // an entry leaves the order unchanged.
  sortBy(headers_, field == QLatin1String("ID") ? field : view_.list.orders.value(field));
}

// Each concrete window only binds StatementWindow to one of the two shared views.
TfmRecv::TfmRecv(TFbDM& dm, QWidget* parent) : StatementWindow(dm, CollectionView(), parent) {}
TfmNote::TfmNote(TFbDM& dm, QWidget* parent) : StatementWindow(dm, NoteView(), parent) {}

namespace {
// Registration runs during static initialisation; a null data module makes the factory return
// nullptr instead of a window.
const BusinessWindowRegistration recvRegistration("Recv", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmRecv(*dm, parent) : nullptr;
});
const BusinessWindowRegistration noteRegistration("Note", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmNote(*dm, parent) : nullptr;
});
}  // namespace

}  // namespace orvan

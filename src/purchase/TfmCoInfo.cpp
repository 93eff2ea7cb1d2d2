/*
 * Lists the card-member companies of the shared company table in a grid, shows the current row in
 * a read-only panel, and lets the user search, print or export, and delete them. The constructor
 * opens or refreshes the table, clears its filter and moves to the first row before building the
 * widgets, so the window starts over all companies. The table's current row and the grid's
 * selection follow each other. The table's currentChanged signal calls showCompany, which selects
 * the grid row. The grid's currentRowChanged moves the table. Each side skips the move when the
 * row already matches, which keeps them from calling each other back and forth. After a delete,
 * applyButtons and showCompany bring the buttons and panel in line with the rows that are left.
 */
#include "purchase/TfmCoInfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>
#include <QTableView>
#include <QVBoxLayout>

#include "batches/batchwidgets.h"
#include "batches/batchwindow.h"
#include "batches/formstorage.h"
#include "common/messages.h"
#include "common/wait.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "db/tablemodel.h"
#include "reports/TfmPrintOption.h"
#include "reports/printing.h"
#include "reports/reportforms.h"
#include "reports/reportpreview.h"
#include "reports/textexport.h"

namespace orvan {

// Builds a search with an empty part over five columns. The third value of each entry (Bank,
// Contains, Dates) picks how that criterion matches.
TfmFindCoInfo::TfmFindCoInfo(TFbDM& dm, DbTable& companies, QWidget* parent)
    : FieldSearchDialog(dm, companies, QString(),
                        {{QStringLiteral("은 행 명"), QStringLiteral("BankID"), Bank},
                         {QStringLiteral("계좌번호"), QStringLiteral("BankNo"), Contains},
                         {QStringLiteral("업 체 명"), QStringLiteral("Comp"), Contains},
                         {QStringLiteral("예 금 주"), QStringLiteral("Depositor"), Contains},
                         {QStringLiteral("작성일자"), QStringLiteral("WorkDate"), Dates}},
                        parent) {
  setObjectName(QStringLiteral("TfmFindCoInfo"));
}

namespace {
report::ColumnSpec column(const char* title, const char* field, double weight, bool right = false) {
  // Title text is taken as UTF-8 and the field as Latin-1. The last member is left empty.
  return {QString::fromUtf8(title), QString::fromLatin1(field), weight, right, {}};
}
}  // namespace

report::Form CoInfoReportForm() {
  report::ListFormSpec s;
  s.name = QStringLiteral("TfmCoInfoRep");
  s.title = QStringLiteral("기업 구매/역구매카드 업체정보");
  // The seven weights add up to 100 (14+20+10+12+16+10+18).
  s.columns = {column("실명번호", "SaupNo", 14),  column("업 체 명", "Comp", 20),   column("대표자명", "Owner", 10),
               column("은 행 명", "BankName", 12), column("계좌번호", "BankNo", 16), column("예 금 주", "Depositor", 10),
               column("가맹점/카드 번호", "JoinNo", 18)};
  return report::ListForm(s);
}

// Counts every row of the table, so the report covers all companies whatever row is current.
int CoInfoReportData::rowCount() const { return companies_.rowCount(); }

QString CoInfoReportData::lineText(int row, const QString& field) const {
  const int c = companies_.col(field);
  // A field the table lacks gives an empty cell instead of a failed lookup.
  return c < 0 ? QString() : companies_.displayText(row, c);
}

const QStringList& CoInfoExportFields() {
  // A function-local static, built on the first call and shared after that. Its order differs from
  // the grid's: Comp comes first and SaupNo fifth.
  static const QStringList fields{QStringLiteral("Comp"),   QStringLiteral("Owner"),     QStringLiteral("BankName"),
                                  QStringLiteral("BankNo"), QStringLiteral("SaupNo"),    QStringLiteral("JoinNo"),
                                  QStringLiteral("Depositor"), QStringLiteral("ZipCD"), QStringLiteral("Addr")};
  return fields;
}

TfmCoInfo::TfmCoInfo(TFbDM& dm, QWidget* parent) : TfmFB_Enter(parent), dm_(dm), companies_(dm.tblCoInfo()) {
  setObjectName(QStringLiteral("TfmCoInfo"));
  setWindowTitle(QStringLiteral("기업 구매/역구매카드 업체정보"));
  // What a receive or orvanctl stored since the table was last read.
  if (!companies_.isOpen())
    companies_.open();
  else
    companies_.refresh();
  // Clears any filter left by an earlier search, so the list starts complete.
  companies_.clearFilter();
  companies_.first();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  bar_ = new CommandBar(this, this);
  bar_->add(QStringLiteral("BtnFind"), QStringLiteral("검 색"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { BtnFindClick(); });
  bar_->add(QStringLiteral("BtnPrint"), QStringLiteral("자료출력"), QKeySequence(Qt::CTRL | Qt::Key_P),
            [this] { BtnPrintClick(); });
  bar_->add(QStringLiteral("BtnDelete"), QStringLiteral("삭 제"), QKeySequence(Qt::CTRL | Qt::Key_D),
            [this] { BtnDeleteClick(); });
  bar_->add(QStringLiteral("BtnExit"), QStringLiteral("닫 기"), QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { BtnExitClick(); });
  root->addWidget(bar_);

  GridSpec spec;
  spec.objectName = QStringLiteral("GridCoInfo");
  spec.fields = {QStringLiteral("SaupNo"), QStringLiteral("Comp"),      QStringLiteral("Owner"),
                 QStringLiteral("BankName"), QStringLiteral("BankNo"),  QStringLiteral("Depositor"),
                 QStringLiteral("JoinNo"), QStringLiteral("ZipCD"),     QStringLiteral("Addr")};
  spec.headings = {QStringLiteral("실명번호"), QStringLiteral("업체명"),           QStringLiteral("대표자명"),
                   QStringLiteral("은행명"),   QStringLiteral("계좌번호"),         QStringLiteral("예금주"),
                   QStringLiteral("가맹점/카드 번호"), QStringLiteral("우편번호"), QStringLiteral("주    소")};
  spec.widths = {120, 170, 90, 110, 150, 100, 150, 70, 250};
  // Kept so that TitleClick can map a header section back to its column name.
  fields_ = spec.fields;
  grid_ = MakeGrid(this, companies_, spec, model_);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmCoInfo::TitleClick);
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    // The recNo check stops the loop with showCompany, which selects the grid row after the table
    // moves.
    if (i.isValid() && i.row() != companies_.recNo()) companies_.moveTo(i.row());
  });
  root->addWidget(grid_, 1);

  auto* box = new QGroupBox(QStringLiteral("업체 정보"), this);
  auto* g = new QGridLayout(box);
  const QList<QPair<const char*, QString>> boxes = {
      {"SaupNo", QStringLiteral("실  명  번  호")}, {"Comp", QStringLiteral("업     체     명")},
      {"Owner", QStringLiteral("대  표  자  명")},  {"ZipCD", QStringLiteral("우  편  번  호")},
      {"Addr", QStringLiteral("주            소")}, {"BankID", QStringLiteral("은 행 코 드")},
      {"BankNo", QStringLiteral("계 좌 번 호")},     {"Depositor", QStringLiteral("예 금 주 명")},
      {"JoinNo", QStringLiteral("가맹점/카드 번호")}, {"SendDate", QStringLiteral("전 송 일 자")},
      {"WorkDate", QStringLiteral("작 성 일 자")}};
  int i = 0;
  for (const auto& [field, caption] : boxes) {
    auto* e = new QLineEdit(box);
    e->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    panel_.insert(QString::fromLatin1(field), e);
    // Two fields per row: the label goes in column 0 or 2 and the box in 1 or 3. For example,
    // BankID is entry 5, so row = 5/2 = 2 and col = (5%2)*2 = 2, which puts its box pair in column
    // 3. WorkDate is entry 10 and sits alone on row 5.
    const int row = i / 2, col = (i % 2) * 2;
    g->addWidget(new QLabel(caption, box), row, col);
    if (QLatin1String(field) == QLatin1String("BankID")) {
      // The code with the bank's name beside it.
      auto* name = new QLineEdit(box);
      name->setObjectName(QStringLiteral("edBankName"));
      name->setReadOnly(true);
      name->setFocusPolicy(Qt::NoFocus);
      // BankName gets a panel entry but no label of its own, so the panel ends with twelve boxes
      // for eleven captions.
      panel_.insert(QStringLiteral("BankName"), name);
      auto* pair = new QWidget(box);
      auto* h = new QHBoxLayout(pair);
      h->setContentsMargins(0, 0, 0, 0);
      e->setMaximumWidth(40);
      h->addWidget(e);
      h->addWidget(name, 1);
      g->addWidget(pair, row, col + 1);
    } else {
      g->addWidget(e, row, col + 1);
    }
    ++i;
  }
  // Only the box columns stretch; the label columns keep their natural width.
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  root->addWidget(box);

  popup_ = bar_->buildContextMenu(this);
  connect(&companies_, &DbTable::currentChanged, this, [this] { showCompany(); });
  // Uses the same "CoInfo" key the destructor saves under.
  RestoreGridLayout(grid_, QStringLiteral("CoInfo"));
  showCompany();
  applyButtons();
}

TfmCoInfo::~TfmCoInfo() { SaveGridLayout(grid_, QStringLiteral("CoInfo")); }

void TfmCoInfo::showCompany() {
  const int row = companies_.recNo();
  for (auto it = panel_.cbegin(); it != panel_.cend(); ++it) {
    const int c = companies_.col(it.key());
    // When there is no current row (recNo below zero) or the table has no such column, the box is
    // emptied so stale text does not remain.
    it.value()->setText(row < 0 || c < 0 ? QString() : companies_.displayText(row, c));
  }
  if (row >= 0 && grid_->currentIndex().row() != row) grid_->selectRow(row);
}

void TfmCoInfo::applyButtons() {
  const bool any = !companies_.isEmpty();
  // BtnExit is left out, so closing stays possible on an empty table.
  for (const char* b : {"BtnFind", "BtnPrint", "BtnDelete"}) bar_->button(QString::fromLatin1(b))->setEnabled(any);
}

void TfmCoInfo::BtnFindClick() {
  // Public and callable without the button, so it repeats the button's enabled check.
  if (!bar_->button(QStringLiteral("BtnFind"))->isEnabled()) return;
  TfmFindCoInfo find(dm_, companies_, this);
  RunModal(find);
}

void TfmCoInfo::BtnPrintClick() {
  // Returns when the options dialog does not go ahead. The emptiness check after it still runs
  // because the table may have changed while the dialog was open.
  if (!bar_->button(QStringLiteral("BtnPrint"))->isEnabled() || !ShowPrintOptionsNoData()) return;
  const TFBPrintOption& o = PrintOptions();
  if (companies_.isEmpty()) {
    InfoBox(QStringLiteral("출력할 내용이 없습니다."));
    return;
  }
  const CoInfoReportData data(companies_);
  if (o.toPrinter) {
    PreviewReport(CoInfoReportForm(), data, this, o.printer);
    return;
  }
  QString error;
  bool ok = false;
  if (o.fileKind == FilePdf) {
    ok = report::WritePdf(CoInfoReportForm(), data, o.fileName, &error);
  } else {
    QList<ExportField> fields;
    // Every export field is passed with width 0 and an empty third member.
    for (const QString& f : CoInfoExportFields()) fields << ExportField{f, 0, {}};
    ok = ExportLinesToText(o.fileName, companies_, fields, &error);
  }
  if (!ok && !error.isEmpty()) ReportError(error);
}

void TfmCoInfo::BtnDeleteClick() {
  if (!bar_->button(QStringLiteral("BtnDelete"))->isEnabled() || companies_.isEmpty()) return;
  std::vector<int> rows = SelectedRows(grid_);
  // With no selection, the current row alone is deleted.
  if (rows.empty()) rows.push_back(companies_.recNo());
  if (!AskYesNo(QStringLiteral("선택한 %1 개의 자료를 삭제하시겠습니까?\r\r삭제 처리한 자료는 다시 복구할 수 없습니다.\r")
                    .arg(rows.size())))
    return;
  bar_->setEnabled(false);
  // The range 0..rows.size() matches the one StepProgress call per removed row.
  ShowProgress(QStringLiteral("선택된 자료 삭제중..."), 0, int(rows.size()), true);
  try {
    companies_.removeRows(rows, [] { StepProgress(); });
  } catch (const std::exception& e) {
    CloseWait();
    // After a failed removal, the table is reread so the grid shows which rows are really gone.
    companies_.refresh();
    ReportError(e);
  }
  CloseWait();
  bar_->setEnabled(true);
  // Old selection indexes would point at shifted rows after the removal.
  grid_->clearSelection();
  applyButtons();
  showCompany();
}

void TfmCoInfo::BtnExitClick() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

void TfmCoInfo::TitleClick(int column) {
  static const QStringList sortable{QStringLiteral("SaupNo"), QStringLiteral("Comp"),   QStringLiteral("Owner"),
                                    QStringLiteral("BankNo"), QStringLiteral("Depositor"), QStringLiteral("JoinNo"),
                                    QStringLiteral("ZipCD"),  QStringLiteral("Addr")};
  const int logical = column;
  // The header section is used directly as an index into fields_. BankName is not in the sortable
  // list, so clicking section 3 does nothing, while section 1 sorts by Comp.
  if (logical < 0 || logical >= fields_.size() || !sortable.contains(fields_[logical])) return;
  companies_.setOrder({fields_[logical]});
}

}  // namespace orvan

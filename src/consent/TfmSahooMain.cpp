/*
 * A modal window that lists the clearing institution's post-audit requests, either unprocessed or
 * all. Two fetch buttons pull requests or responses under a named work lock. "파일관리" or a
 * double-click opens TfmSahooSub for the selected request, and "동의자료정보전송" sends that request's
 * answer. The list reloads on show, on a condition change, and after each fetch and send, keeping
 * the selected request by its id. StartupPostAuditCheck runs the same request fetch at start-up
 * and opens the window when the fetch result is "0000".
 */
#include "consent/TfmSahooMain.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/messages.h"
#include "common/wait.h"
#include "common/worklock.h"
#include "consent/TfmSahooSub.h"
#include "consent/postaudit.h"
#include "db/schema.h"
#include "widgets/celltips.h"

namespace orvan {

TfmSahooMain::TfmSahooMain(TFbDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("fmSahooMain"));
  setWindowTitle(QStringLiteral("사후증빙자료관리"));
  setModal(true);

  cbCondition_ = new QComboBox(this);
  cbCondition_->setObjectName(QStringLiteral("cbCondition"));
  cbCondition_->addItems({QStringLiteral("미처리 자료"), QStringLiteral("전체 자료")});

  grid_ = new QTableWidget(0, columnCount, this);
  grid_->setObjectName(QStringLiteral("grdSahooMain"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("순번"), QStringLiteral("사후점검요청일"), QStringLiteral("은행명"),
                                    QStringLiteral("이용기관코드"), QStringLiteral("건수"),
                                    QStringLiteral("동의자료전송일"), QStringLiteral("사후점검처리상태")});
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->horizontalHeader()->setStretchLastSection(true);
  ShowCutCellsAsToolTips(grid_);
  // A double-click first makes the clicked cell current, so btnFilesClick opens the item window of
  // that row.
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { btnFilesClick(); });

  // This helper builds a named button and connects its click to the given member slot; the close
  // button is built separately because it connects to QDialog::accept.
  const auto button = [this](const QString& caption, const char* name, void (TfmSahooMain::*slot)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  auto* btnSearch = button(QStringLiteral("자료조회"), "btnSearch", &TfmSahooMain::loadList);
  auto* btnReceive = button(QStringLiteral("자료수신"), "btnReceive", &TfmSahooMain::btnReceiveClick);
  auto* btnResponse = button(QStringLiteral("전송자료응답수신"), "btnResponse", &TfmSahooMain::btnResponseClick);
  auto* btnFiles = button(QStringLiteral("파일관리"), "btnFiles", &TfmSahooMain::btnFilesClick);
  auto* btnSend = button(QStringLiteral("동의자료정보전송"), "btnSend", &TfmSahooMain::btnSendClick);
  auto* btnClose = new QPushButton(QStringLiteral("닫기"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("조회 조건"), this));
  top->addWidget(cbCondition_);
  top->addStretch();
  top->addWidget(btnSearch);
  top->addWidget(btnReceive);
  top->addWidget(btnResponse);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("요청을 고르고 파일관리에서 증빙 파일을 등록한 뒤 동의자료정보전송을 누릅니다."), this));
  bottom->addStretch();
  bottom->addWidget(btnFiles);
  bottom->addWidget(btnSend);
  bottom->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_);
  layout->addLayout(bottom);
  resize(900, 420);
  // The signal is connected last and the list is not loaded here. Loading waits for showEvent.
  connect(cbCondition_, &QComboBox::currentIndexChanged, this, &TfmSahooMain::loadList);
}

// The list is reloaded every time the window is shown, not only the first time.
void TfmSahooMain::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  loadList();
}

int TfmSahooMain::selectedRequest() const {
  const int row = grid_->currentRow();
  const auto* item = row >= 0 ? grid_->item(row, colId) : nullptr;
  // The id is read back from the colId text. No current row, or text that is not a number, gives
  // 0, which callers treat as no selection.
  return item ? item->text().toInt() : 0;
}

void TfmSahooMain::loadList() {
  // The selected id is taken before the rows are cleared so that the selection can be restored
  // afterwards.
  const int keep = selectedRequest();
  std::vector<PostAuditRequest> requests;
  try {
    // Condition index 0 ("미처리 자료") asks for unprocessed requests only.
    requests = ListPostAuditRequests(dm_, cbCondition_->currentIndex() == 0);
  } catch (const DbError& e) {
    ReportError(e);
    return;
  }
  grid_->setRowCount(0);
  grid_->setRowCount(int(requests.size()));
  // The first row is the default. For example, if the kept id 42 is found at row 3, row 3 is
  // selected instead.
  int current = requests.empty() ? -1 : 0;
  for (int r = 0; r < int(requests.size()); ++r) {
    const PostAuditRequest& q = requests[size_t(r)];
    // The bank code is shown when no bank name is known.
    const QString values[columnCount] = {QString::number(q.id), q.date,    q.bankName.isEmpty() ? q.bank : q.bankName,
                                         q.custNo,              q.subCnt,  q.sendDate,
                                         PostAuditStateText(q.state)};
    for (int c = 0; c < columnCount; ++c) grid_->setItem(r, c, new QTableWidgetItem(values[c]));
    if (q.id == keep) current = r;
  }
  grid_->resizeColumnsToContents();
  if (current >= 0) grid_->setCurrentCell(current, colId);
  // An empty result gives this message on every load, including the one triggered by showing the
  // window.
  if (requests.empty()) PlainBox(QStringLiteral("조건에 맞는 자료가 없습니다."));
}

void TfmSahooMain::fetch(const QString& type, const QString& waitText) {
  // The lock name is the same one StartupPostAuditCheck uses, so the two fetches exclude each
  // other. holder receives who holds the lock for the warning text.
  WorkLock lock(QStringLiteral("사후점검 자료 수신"));
  QString holder;
  if (!lock.tryLock(&holder)) {
    WarnBox(WorkLockBusyText(holder));
    return;
  }
  try {
    // A refused fetch returns before the wait message is shown, so nothing needs closing.
    if (!PostAuditFetchAllowed(dm_)) return;
    ShowWait(waitText);
    FetchPostAuditFiles(dm_, type);
  } catch (const DbError& e) {
    // The wait message may already be up when the fetch throws, so it is closed before the error
    // box appears.
    CloseWait();
    ReportError(e);
    return;
  }
  CloseWait();
  // The list is reloaded only after a fetch that did not throw.
  loadList();
}

void TfmSahooMain::btnReceiveClick() {
  fetch(QLatin1String(kPostAuditRequestType), QStringLiteral("사후점검자료 확인중 입니다."));
}

void TfmSahooMain::btnResponseClick() {
  fetch(QLatin1String(kPostAuditResponseType), QStringLiteral("사후점검자료 응답 확인 중 입니다."));
}

void TfmSahooMain::btnFilesClick() {
  const int id = selectedRequest();
  // Without a selected request, nothing opens.
  if (id == 0) return;
  TfmSahooSub sub(dm_, id, this);
  sub.exec();
}

void TfmSahooMain::btnSendClick() {
  const int id = selectedRequest();
  if (id == 0) return;
  try {
    SendPostAuditAnswer(dm_, id);
  } catch (const DbError& e) {
    CloseWait();
    ReportError(e);
  }
  // The list reloads even after an error, so the state column shows what the database now holds.
  loadList();
}

void ShowSahooMain(TFbDM& dm, QWidget* parent) {
  TfmSahooMain w(dm, parent);
  w.exec();
}

bool StartupPostAuditCheck(TFbDM& dm, QWidget* parent) {
  // Returns false without any message when the lock is busy, when fetching is not allowed, or when
  // the result is not "0000". Errors are reported first and then return false.
  QString result;
  // A scheduled exchange or orvanctl at work now fetches them itself; the
  // requests wait on the server for the next look.
  WorkLock lock(QStringLiteral("사후점검 자료 수신"));
  // No holder is asked for, so a busy lock at start-up is silent.
  if (!lock.tryLock()) return false;
  try {
    if (!PostAuditFetchAllowed(dm)) return false;
    ShowWait(QStringLiteral("사후점검자료 확인중 입니다."));
    result = FetchPostAuditFiles(dm, QLatin1String(kPostAuditRequestType));
  } catch (const DbError& e) {
    CloseWait();
    ReportError(e);
    return false;
  }
  CloseWait();
  // Only the result "0000" leads to the notice and the window.
  if (result != QLatin1String("0000")) return false;
  InfoBox(QStringLiteral("금결원으로 부터 요청된 사후점검 자료가 존재합니다.\r\n사후점검 자료 관리로 이동합니다."));
  // The call blocks until the window closes, and only then returns true.
  ShowSahooMain(dm, parent);
  return true;
}

}  // namespace orvan

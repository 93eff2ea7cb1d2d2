/*
 * Runs the send/receive dialog: a four-column grid of what was sent or received, a status line and
 * send, cancel and close buttons. On its first showing, FormActivate is queued through a zero
 * timer. It takes the work lock and the office lock, checks transfer dates, has the session
 * prepare the send files and may ask for consent confirmation. exchange then runs the session's
 * communication and, in send-receive mode, the processing of received files. While the session
 * works on the same thread, it reports back through the TEdiReport overrides, which add rows or
 * set the status and then repaint without taking user input. busy_ marks work in progress, and
 * while it is set the window refuses to close.
 */
#include "comm/TfmEdi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/messages.h"
#include "convert/TfmRegisterPreview.h"
#include "db/fbdm.h"
#include "platform/clock.h"

namespace orvan {
namespace {

// Pixel widths of the institution, information name, count and remark columns; gridWidth adds them
// up to fix the grid's width.
constexpr int kColumnWidths[] = {129, 77, 55, 221};
constexpr int kRowHeight = 18;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Lets the window repaint and run timers during long synchronous work. User input stays queued, so
// a click cannot start another step halfway through one.
void processPending() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The grid starts with one empty row, which ShowRecvInfoRemark fills before it appends any. A
// column without a given width gets 100, and a heading without an alignment is centred.
QTableWidget* makeGrid(QWidget* parent, const QStringList& headings, const QList<int>& widths,
                       const QList<Qt::Alignment>& headingAlignment) {
  auto* grid = new QTableWidget(1, static_cast<int>(headings.size()), parent);
  grid->setObjectName(QStringLiteral("Grid"));
  for (int c = 0; c < headings.size(); ++c) {
    auto* h = new QTableWidgetItem(headings[c]);
    h->setTextAlignment(headingAlignment.value(c, kCentre));
    grid->setHorizontalHeaderItem(c, h);
    grid->setColumnWidth(c, widths.value(c, 100));
  }
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
  grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid->horizontalHeader()->setFixedHeight(kRowHeight + 2);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setWordWrap(false);
  grid->setTextElideMode(Qt::ElideRight);
  // Texts sit 2 points in from the cell sides.
  grid->setStyleSheet(QStringLiteral("QTableWidget::item { padding-left: 2px; padding-right: 2px; }"));
  return grid;
}

// Frame on both sides plus the vertical scroll bar, which is always shown, plus every column. For
// example, a frame of 1 and a scroll bar of 17 give 2 + 17 + 482 = 501.
int gridWidth(const QTableWidget* grid) {
  int w = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < grid->columnCount(); ++c) w += grid->columnWidth(c);
  return w;
}

}  // namespace

// The session receives this window as its report target before any widget exists, so it must not
// report from its constructor: Grid and the labels are still null at that point.
TfmEdi::TfmEdi(TFbDM& dm, int mode, bool testMode, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("fmEdi"));
  setWindowTitle(QStringLiteral("송수신"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  session_ = std::make_unique<TEdiSession>(dm, *this, mode, testMode);

  TitleLabel = new QLabel(QStringLiteral("송신 자료 내역 :"), this);
  TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
  Grid = makeGrid(this,
                  {QStringLiteral("기  관  구  분"), QStringLiteral("정 보 명"), QStringLiteral("건 수"),
                   QStringLiteral("비    고")},
                  {kColumnWidths[0], kColumnWidths[1], kColumnWidths[2], kColumnWidths[3]},
                  {kCentre, kCentre, kCentre, kLeft});
  // With the width fixed to the columns and the horizontal scroll bar off, the whole grid is
  // visible without horizontal scrolling.
  Grid->setFixedWidth(gridWidth(Grid));
  Grid->setMinimumHeight(kRowHeight * 12);
  // A reason (not sent, not processed) is longer than its column: the whole
  // text on a double click, besides the tool tip.
  connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    const QTableWidgetItem* remark = Grid->item(row, 3);
    // Only rows that RecvInfoIsProblem flags and that have a remark open the box. Nothing opens
    // while busy_ is set, so a modal box cannot appear in the middle of an exchange.
    if (remark && RecvInfoIsProblem(remark->data(Qt::UserRole).toInt()) && !remark->text().isEmpty() && !busy_)
      InfoBox(remark->text());
  });

  StatusLabel = new QLabel(QStringLiteral("처리 준비중..."), this);
  StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
  StatusLabel->setMinimumWidth(260);
  StatusLabel->setWordWrap(true);
  btnSend = new QPushButton(QStringLiteral(" 송 신"), this);
  btnSend->setObjectName(QStringLiteral("btnSend"));
  btnStop = new QPushButton(QStringLiteral(" 취 소"), this);
  btnStop->setObjectName(QStringLiteral("btnStop"));
  btnExit = new QPushButton(QStringLiteral(" 닫 기"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  // Without auto-default, a focused button does not become the default, so Enter does not press
  // send or close by accident.
  for (QPushButton* b : {btnSend, btnStop, btnExit}) {
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
  }
  // The close button stays hidden until exchange swaps it in for cancel.
  btnExit->hide();
  connect(btnSend, &QPushButton::clicked, this, &TfmEdi::btnSendClick);
  // Both go through close(), which closeEvent refuses while busy_ is set.
  connect(btnStop, &QPushButton::clicked, this, &QDialog::close);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::close);

  auto* bottom = new QFrame(this);
  bottom->setObjectName(QStringLiteral("BottomPanel"));
  bottom->setFrameShape(QFrame::StyledPanel);
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(8, 6, 8, 6);
  bottomLayout->addWidget(StatusLabel, 1);
  bottomLayout->addWidget(btnSend);
  // Cancel and close share one place: only one of them shows at a time.
  auto* closeSlot = new QGridLayout;
  closeSlot->setContentsMargins(0, 0, 0, 0);
  closeSlot->addWidget(btnStop, 0, 0);
  closeSlot->addWidget(btnExit, 0, 0);
  bottomLayout->addLayout(closeSlot);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(4);
  layout->addWidget(TitleLabel);
  layout->addWidget(Grid, 1);
  layout->addWidget(bottom);
  // The dialog takes the layout's size hint as its fixed size, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfmEdi::~TfmEdi() = default;

int TfmEdi::Mode() const { return session_->Mode; }

void TfmEdi::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres the dialog on its screen's available area on every showing, not only the first.
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  // Message boxes and the consent list re-activate the window; the flow
  // must run only for its first showing.
  if (!opened_) {
    opened_ = true;
    QTimer::singleShot(0, this, &TfmEdi::FormActivate);
  }
}

// Refuses to close while busy_ is set; reject below applies the same rule to Escape, which goes to
// reject rather than to close.
void TfmEdi::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfmEdi::reject() {
  if (!busy_) QDialog::reject();
}

// clearContents deletes the items but keeps the rows. Setting the count to 1 leaves one empty row,
// which the next ShowRecvInfoRemark reuses.
void TfmEdi::ClearRows() {
  Grid->clearContents();
  Grid->setRowCount(1);
}

// Each cell gets a new item whose tool tip holds the full text, since the shown text may be
// elided. An invalid colour keeps the palette's colour.
void TfmEdi::setCell(int row, int column, const QString& text, Qt::Alignment alignment, const QColor& colour) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(alignment);
  if (colour.isValid()) item->setForeground(colour);
  item->setToolTip(text);
  Grid->setItem(row, column, item);
}

void TfmEdi::ShowRecvInfo(const TRecvInfo& info) { ShowRecvInfoRemark(info, RecvInfoRemark(info)); }

// Fills the last row when its first cell is empty and appends a row otherwise. After ClearRows the
// count is 1 and row 0 is empty, so the first info lands in row 0. The second finds row 0 filled,
// so row becomes 1, the count becomes 2 and it writes row 1.
void TfmEdi::ShowRecvInfoRemark(const TRecvInfo& info, const QString& remark) {
  int row = Grid->rowCount() - 1;
  const QTableWidgetItem* first = Grid->item(row, 0);
  if (first && !first->text().isEmpty()) Grid->setRowCount(++row + 1);
  const QColor colour = RecvInfoIsProblem(info.Kind) ? QColor(Qt::red) : QColor();
  setCell(row, 0, info.KiGwanName, kCentre, colour);
  setCell(row, 1, info.InfoName, kCentre, colour);
  // A negative count leaves the count cell blank.
  setCell(row, 2, info.Count < 0 ? QString() : QString::number(info.Count), kRight, colour);
  setCell(row, 3, remark, kLeft, colour);
  Grid->item(row, 3)->setData(Qt::UserRole, info.Kind);  // what a double click asks
  Grid->scrollToItem(Grid->item(row, 0));
  processPending();
}

// Clears the error flag and the red style that ShowError sets, so statusIsError tells which of the
// two ran last.
void TfmEdi::ShowStatus(const QString& text) {
  statusError_ = false;
  StatusLabel->setStyleSheet(QString());
  StatusLabel->setText(text);
  processPending();
}

void TfmEdi::ShowError(const QString& text) {
  statusError_ = true;
  StatusLabel->setStyleSheet(QStringLiteral("color: red;"));
  StatusLabel->setText(text);
  processPending();
}

// A failed query is reported and counts as not confirmed. An empty result returns true without any
// dialog. Otherwise each line becomes one row of four values in the preview.
bool TfmEdi::ConfirmUnconsentedLines() {
  QList<UnconsentedLine> lines;
  try {
    lines = FindUnconsentedLines(dm_.db());
  } catch (const std::exception& e) {
    ReportError(e);
    return false;
  }
  if (lines.isEmpty()) return true;
  QList<QStringList> rows;
  for (const UnconsentedLine& l : lines) rows.append({l.giganId, l.bankCode, l.bankNo, l.napbuNo});
  TfmRegisterPreview d(rows, this);
  return d.exec() == QDialog::Accepted;
}

// Order matters: both locks, then the date checks (send modes only), then send preparation. A
// return after the locks are taken keeps them, and the lock_ member's comment says they are held
// until the close.
void TfmEdi::FormActivate() {
  TEdiSession& s = *session_;
  const bool sends = s.Mode == kModeSend || s.Mode == kModeSendReceive;
  // A scheduled exchange (orvanctl exchange), a backup or a reorganise may
  // be at work on the same folder.
  QString holder;
  // A lock held elsewhere leaves only cancel, so the window can still be closed.
  if (!lock_.tryLock(&holder)) {
    btnSend->setEnabled(false);
    ShowError(WorkLockBusyText(holder) + QStringLiteral(". 끝난 뒤에 다시 하십시오."));
    return;
  }
  if (!officeLock_.tryLock(&holder)) {
    // Releases the first lock so that a failed second lock leaves neither held by this window.
    lock_.unlock();
    btnSend->setEnabled(false);
    ShowError(OfficeLockBusyText(holder));
    return;
  }
  // When the date checks refuse, nothing is shown from here; only the send button is disabled.
  if (sends && !s.CheckTransferDates()) {
    btnSend->setEnabled(false);
    return;
  }
  // StartTime is set only after every check has passed.
  s.StartTime = Now();
  ClearRows();
  setWindowTitle(s.Caption);

  if (sends) {
    TitleLabel->setText(QStringLiteral("송신 자료 내역 : "));
    btnSend->setText(s.Mode == kModeSend ? QStringLiteral(" 송 신") : QStringLiteral(" 송수신"));
    btnExit->hide();
    btnSend->setEnabled(false);
    btnStop->setEnabled(false);
    // busy_ covers the preparation, so repaints from processPending cannot lead to a close halfway
    // through.
    busy_ = true;
    const bool files = s.PrepareSendFiles();
    busy_ = false;
    if (files) {
      btnSend->setEnabled(true);
      btnStop->setEnabled(true);
      btnSend->setFocus();
      ShowStatus(s.Mode == kModeSend ? QStringLiteral("\"송신\" 버튼을 누르세요.")
                                     : QStringLiteral("\"송수신\" 버튼을 누르세요."));
      // The buttons are already enabled when the consent list shows. A refusal clears the listed
      // files and disables send, which leaves only cancel.
      if (s.NeedsConsentConfirmation() && !ConfirmUnconsentedLines()) {
        ClearRows();
        btnSend->setEnabled(false);
        ShowStatus(QStringLiteral("송신취소 되었습니다."));
      }
      return;
    }
    btnStop->setEnabled(true);
    btnStop->setFocus();
    // Send-only mode with nothing to send stops here. Send-receive mode asks first and, on yes,
    // becomes receive-only for the rest of the window's life.
    if (s.Mode != kModeSendReceive) return;
    if (!AskYesNo(QStringLiteral("송신할 자료가 없습니다.\r\r수신 처리만 수행하시겠습니까 ?"), true)) return;
    s.Mode = kModeReceive;
  }
  // Reached directly in receive mode, and from send-receive mode after a yes with nothing to send.
  runReceive();
}

void TfmEdi::runReceive() {
  TitleLabel->setText(QStringLiteral("수신 자료 내역 : "));
  exchange(true);
}

// Received files are processed after the send only in send-receive mode.
void TfmEdi::btnSendClick() { exchange(session_->Mode == kModeSendReceive); }

// The send and cancel buttons stay hidden afterwards, so one window runs one exchange. An
// exception is reported, not passed on, and the close button is enabled again on every path.
void TfmEdi::exchange(bool receiveAfter) {
  btnSend->hide();
  btnStop->hide();
  btnExit->show();
  btnExit->setEnabled(false);
  busy_ = true;
  try {
    // Received files are processed only when Communicate returns true; the grid is cleared first
    // so that it lists what was received instead of what was sent.
    if (session_->Communicate() && receiveAfter) {
      TitleLabel->setText(QStringLiteral("수신 자료 내역 : "));
      ClearRows();
      session_->ProcessReceivedFiles();
    }
  } catch (const std::exception& e) {
    ReportError(e);
  }
  busy_ = false;
  btnExit->setEnabled(true);
  btnExit->setFocus();
}

}  // namespace orvan

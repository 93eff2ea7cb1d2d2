#pragma once
// The send/receive window: every exchange with the VAN runs through it.
// The creator sets the mode and shows it modally; the window runs its
// opening flow once, lists what the writers and readers report and closes
// only when nothing is running.
#include <QDialog>
#include <memory>

#include "comm/exchange.h"
#include "comm/recvinfo.h"
#include "common/worklock.h"
#include "db/officelock.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace orvan {

class TFbDM;

class TfmEdi : public QDialog, public TEdiReport {
  Q_OBJECT

 public:
  TfmEdi(TFbDM& dm, int mode, bool testMode, QWidget* parent = nullptr);
  ~TfmEdi() override;

  int Mode() const;
  TEdiSession& session() { return *session_; }

  // TEdiReport
  void ShowRecvInfo(const TRecvInfo& info) override;
  void ShowRecvInfoRemark(const TRecvInfo& info, const QString& remark) override;
  void ShowStatus(const QString& text) override;
  void ShowError(const QString& text) override;
  void ShowFailure(const QString& text, const QString& reason) override { ShowError(FailureText(text, reason)); }
  void ClearRows();

  // The list of unconsented withdrawal lines; true when confirmed with OK
  // (or when there is none).
  bool ConfirmUnconsentedLines();

  // The opening flow; runs once, when the window is first shown.
  void FormActivate();
  void btnSendClick();

  QLabel* titleLabel() const { return TitleLabel; }
  QLabel* statusLabel() const { return StatusLabel; }
  QTableWidget* grid() const { return Grid; }
  QPushButton* sendButton() const { return btnSend; }
  QPushButton* stopButton() const { return btnStop; }
  QPushButton* exitButton() const { return btnExit; }
  bool statusIsError() const { return statusError_; }
  bool busy() const { return busy_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void runReceive();
  void exchange(bool receiveAfter);
  void setCell(int row, int column, const QString& text, Qt::Alignment alignment, const QColor& colour);

  TFbDM& dm_;
  std::unique_ptr<TEdiSession> session_;
  WorkLock lock_{QStringLiteral("송수신")};  // held from the opening to the close
  OfficeLock officeLock_{QStringLiteral("송수신")};  // the same for the clerks of a shared server
  bool opened_ = false;
  bool busy_ = false;
  bool statusError_ = false;

  QLabel* TitleLabel = nullptr;
  QTableWidget* Grid = nullptr;
  QLabel* StatusLabel = nullptr;
  QPushButton* btnSend = nullptr;
  QPushButton* btnStop = nullptr;
  QPushButton* btnExit = nullptr;
};

}  // namespace orvan

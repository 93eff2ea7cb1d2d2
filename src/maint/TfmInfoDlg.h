#pragma once
// "사용 환경 정보": the communication settings, the paths, the number of
// institutions and the current time, refreshed every 100 ms.
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace orvan {

class TFbDM;

class TfmInfoDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClockIntervalMs = 100;
  explicit TfmInfoDlg(TFbDM* dm, QWidget* parent = nullptr);

  // The value shown beside a label; empty for an unknown label.
  QString value(const QString& label) const;
  QTimer* clockTimer() const { return timer_; }
  QPushButton* btnOk() const { return btnOk_; }

 private:
  QList<QPair<QString, QLabel*>> values_;
  QLabel* clock_ = nullptr;
  QTimer* timer_ = nullptr;
  QPushButton* btnOk_ = nullptr;
};

}  // namespace orvan

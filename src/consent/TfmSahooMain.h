#pragma once
// The post-audit window: the clearing institution's requests with their
// state, the fetch of requests and responses, the item window of a request
// and the answer sent back.
#include <QDialog>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace orvan {

class TFbDM;

class TfmSahooMain : public QDialog {
  Q_OBJECT

 public:
  enum Column { colId, colDate, colBankName, colCustNo, colCount, colSendDate, colState, columnCount };

  explicit TfmSahooMain(TFbDM& dm, QWidget* parent = nullptr);

  QComboBox* conditionCombo() const { return cbCondition_; }
  QTableWidget* grid() const { return grid_; }
  // The request of the selected row; 0 when none.
  int selectedRequest() const;

  // "자료조회" (also on show and when the condition changes).
  void loadList();
  // "자료수신" and "전송자료응답수신".
  void btnReceiveClick();
  void btnResponseClick();
  // "파일관리".
  void btnFilesClick();
  // "동의자료정보전송".
  void btnSendClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fetch(const QString& type, const QString& waitText);

  TFbDM& dm_;
  QComboBox* cbCondition_ = nullptr;
  QTableWidget* grid_ = nullptr;
};

// Opens the window modally (the menu entry and the start-up check).
void ShowSahooMain(TFbDM& dm, QWidget* parent);
// The start-up check: when requests may be fetched, fetches them and, when
// any arrived, says so and opens the window. True when it opened.
bool StartupPostAuditCheck(TFbDM& dm, QWidget* parent);

}  // namespace orvan

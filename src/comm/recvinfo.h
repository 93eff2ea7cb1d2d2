#pragma once
// What the send-file writers and the receive readers tell the send/receive
// window about each file, and the window as they see it. Headless runs
// (orvanctl) supply a report of their own that prints instead of drawing.
#include <QString>
#include <functional>

namespace orvan {

class TFbDM;

// Report kinds of rows that are no received file: a ready batch that no
// send file carries, a received file that could not be processed. Both
// rows carry their reason as the remark and are shown in red.
inline constexpr int kRecvInfoNotSent = -2;
inline constexpr int kRecvInfoNotProcessed = -3;
// A result of an applied file that matched no line, named in the remark.
inline constexpr int kRecvInfoUnmatched = -4;

struct TRecvInfo {
  QString KiGwanName;  // institution name
  QString InfoName;    // information name: the file name
  int Kind = 0;        // 1 fund transfer, 2 CMS, ... -1 not a file to receive
  int Count = -1;      // records; negative shows nothing
};

class TEdiReport {
 public:
  virtual ~TEdiReport() = default;
  virtual void ShowRecvInfo(const TRecvInfo& info) = 0;
  // A row whose remark is given rather than chosen by the kind: a ready
  // batch that no send file carries (with the reason), a received file
  // moved aside.
  virtual void ShowRecvInfoRemark(const TRecvInfo& info, const QString& /*remark*/) { ShowRecvInfo(info); }
  virtual void ShowStatus(const QString& text) = 0;
  virtual void ShowError(const QString& text) = 0;  // shown in red
  // A failure with the transport library's reason for it; a report that has
  // no room for reasons shows the text alone.
  virtual void ShowFailure(const QString& text, const QString& /*reason*/) { ShowError(text); }
};

// The status line of a failure: the text, then the reason unless it says
// nothing more.
QString FailureText(const QString& text, const QString& reason);

// The remark column of the window for a report.
QString RecvInfoRemark(const TRecvInfo& info);
// The institution column of a row: "알수없음" for a blank name. The window
// adds a row only below a row whose first cell is filled.
QString RecvInfoInstitution(const QString& kiGwanName);
// A row that reports a problem (not sent, not processed), shown in red.
bool RecvInfoIsProblem(int kind);

// Receive processing is built by the receive subsystem, which installs it
// at program start; the exchange only calls it. Returns false when the
// processing failed or left a received file unprocessed.
using ReceiveProcessor = std::function<bool(TFbDM& dm, TEdiReport& report)>;
void SetReceiveProcessor(ReceiveProcessor processor);
// False, with an error report, when no processor is installed.
bool RunReceiveProcessor(TFbDM& dm, TEdiReport& report);
bool HasReceiveProcessor();

}  // namespace orvan

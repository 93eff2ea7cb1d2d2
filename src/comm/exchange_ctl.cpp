// orvanctl send and receive: the send/receive window's flow without a
// window, for the application folder. Statuses go to standard output
// exactly as the window would show them; the exit status says whether the
// send (receive) succeeded.
#include <QFileInfo>

#include "common/ctlcommand.h"
#include "common/paths.h"
#include "comm/edilib.h"
#include "comm/exchange.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "platform/prompter.h"

namespace orvan {
namespace {

class PrintingReport : public TEdiReport {
 public:
  PrintingReport(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}
  void ShowRecvInfo(const TRecvInfo& info) override { ShowRecvInfoRemark(info, RecvInfoRemark(info)); }
  void ShowRecvInfoRemark(const TRecvInfo& info, const QString& remark) override {
    if (RecvInfoIsProblem(info.Kind)) ++problems_;
    out_ << info.KiGwanName << '\t' << info.InfoName << '\t'
         << (info.Count < 0 ? QString() : QString::number(info.Count)) << '\t' << remark << '\n';
    out_.flush();
  }
  // Send steps of businesses that share a checking text announce it each;
  // the window shows it once, and so does the printout.
  void ShowStatus(const QString& text) override {
    if (text == lastStatus_) return;
    lastStatus_ = text;
    line(text);
  }
  void ShowError(const QString& text) override {
    ++problems_;
    lastStatus_.clear();
    line(text);
  }
  // The status stays as the window shows it; the reason goes to the error
  // output, where a scheduled run's log keeps it.
  void ShowFailure(const QString& text, const QString& reason) override {
    ShowError(text);
    if (FailureText(text, reason) != text) {
      err_ << "orvanctl: " << reason.trimmed() << '\n';
      err_.flush();
    }
  }

 private:
  void line(const QString& text) {
    out_ << text << '\n';
    out_.flush();
  }
  QTextStream& out_;
  QTextStream& err_;
  QString lastStatus_;

 public:
  // Errors shown and rows in red so far.
  int problems_ = 0;
};

struct ExchangeArgs {
  bool test = false;
  Button uncertain = Cancel;  // what became of a send never recorded
  bool ok = true;
};

ExchangeArgs parseArgs(CtlContext& ctx, const char* command) {
  ExchangeArgs a;
  for (const QString& arg : ctx.args) {
    if (arg == QLatin1String("--test")) {
      a.test = true;
    } else if (qstrcmp(command, "send") == 0 && arg == QLatin1String("--resend-uncertain")) {
      a.uncertain = Yes;
    } else if (qstrcmp(command, "send") == 0 && arg == QLatin1String("--uncertain-were-sent")) {
      a.uncertain = No;
    } else {
      ctx.err << "usage: orvanctl " << command
              << (qstrcmp(command, "send") == 0 ? " [--test] [--resend-uncertain | --uncertain-were-sent]\n"
                                                : " [--test]\n");
      a.ok = false;
    }
  }
  return a;
}

void answerQuestions(CtlContext& ctx, TEdiSession& s, const ExchangeArgs& args) {
  if (args.test) s.AskTestMode = [] { return true; };
  // A send that may already be at the bank goes again only when told so.
  s.AskUncertainSend = [&ctx, answer = args.uncertain](const QString& text) {
    ctx.err << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << '\n';
    if (answer == Cancel)
      ctx.err << "orvanctl: run again with --resend-uncertain or --uncertain-were-sent once you know\n";
    return answer;
  };
}

int exchange(CtlContext& ctx, int mode, const char* command) {
  const ExchangeArgs args = parseArgs(ctx, command);
  if (!args.ok) return 2;
  std::unique_ptr<TFbDM> dm = OpenCtlDatabase(ctx);
  if (!dm) return 1;
  PrintingReport report(ctx.out, ctx.err);
  TEdiSession s(*dm, report, mode, args.test);
  answerQuestions(ctx, s, args);

  if (mode == kModeSend) {
    if (!s.CheckTransferDates() || !s.PrepareSendFiles()) return 1;
    if (s.NeedsConsentConfirmation()) {
      const QList<UnconsentedLine> lines = FindUnconsentedLines(dm->db());
      if (!lines.isEmpty()) {
        QString text;
        for (const UnconsentedLine& l : lines)
          text += QStringList{l.giganId, l.bankCode, l.bankNo, l.napbuNo}.join(QLatin1Char('\t')) + QLatin1Char('\n');
        if (prompter().message(MsgKind::Question, QStringLiteral("출금이체 자료중 출금동의 안된 자료"), text,
                               Ok | Cancel, Ok) != Ok) {
          report.ShowStatus(QStringLiteral("송신취소 되었습니다."));
          return 1;
        }
      }
    }
    s.Communicate();
    return s.sent() && s.sendRecorded() && s.parkedFiles() == 0 ? 0 : 1;
  }
  // Nothing fetched is no failure when what an interrupted receive left was applied now.
  if (!s.Communicate()) return s.appliedLeftovers() && s.parkedFiles() == 0 ? 0 : 1;
  // Printed lines stay: the leftovers were listed once when they were moved.
  return s.ProcessReceivedFiles(false) && s.parkedFiles() == 0 ? 0 : 1;
}

}  // namespace

// Send, then receive, each as its own command would, under the work lock
// that orvanctl takes for both. Nothing
// to send or to receive is no failure here: a timer runs this whether or not
// anything is waiting. The send is never retried blindly: a send left
// uncertain stops it as it stops `orvanctl send`.
int CtlExchange(CtlContext& ctx) {
  if (!ctx.args.isEmpty()) {
    ctx.err << "usage: orvanctl exchange\n";
    return 2;
  }
  std::unique_ptr<TFbDM> dm = OpenCtlDatabase(ctx);
  if (!dm) return 1;
  PrintingReport report(ctx.out, ctx.err);
  bool ok = true;
  {
    TEdiSession s(*dm, report, kModeSend, false);
    s.ListsParkedFiles = false;  // the receive below lists them
    answerQuestions(ctx, s, ExchangeArgs{});
    // Unconsented collection lines wait for the user at the window.
    if (s.CheckTransferDates() && s.PrepareSendFiles()) {
      if (s.NeedsConsentConfirmation() && !FindUnconsentedLines(dm->db()).isEmpty()) {
        report.ShowError(QStringLiteral("출금동의 안된 출금이체 자료가 있어 송신하지 않았습니다. 송신 창에서 확인하십시오."));
      } else {
        s.Communicate();
        ok = s.sent() && s.sendRecorded();
      }
    }
    ok = ok && report.problems_ == 0;
  }
  TEdiSession r(*dm, report, kModeReceive, false);
  const int before = report.problems_;
  if (r.Communicate())
    ok = r.ProcessReceivedFiles(false) && ok;
  else
    ok = ok && report.problems_ == before && LastEdiResult() >= 0;
  ok = ok && r.parkedFiles() == 0;
  return ok ? 0 : 1;
}

int CtlSend(CtlContext& ctx) { return exchange(ctx, kModeSend, "send"); }
int CtlReceive(CtlContext& ctx) { return exchange(ctx, kModeReceive, "receive"); }

}  // namespace orvan

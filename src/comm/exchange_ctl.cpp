// orvanctl send and receive: the send/receive window's flow without a
// window, for the application folder. Statuses go to standard output
// exactly as the window would show them; the exit status says whether the
// send (receive) succeeded.
#include <QFileInfo>

#include "common/ctlcommand.h"
#include "common/paths.h"
#include "comm/exchange.h"
#include "db/fbdm.h"
#include "platform/prompter.h"

namespace orvan {
namespace {

class PrintingReport : public TEdiReport {
 public:
  explicit PrintingReport(QTextStream& out) : out_(out) {}
  void ShowRecvInfo(const TRecvInfo& info) override { ShowRecvInfoRemark(info, RecvInfoRemark(info)); }
  void ShowRecvInfoRemark(const TRecvInfo& info, const QString& remark) override {
    out_ << info.KiGwanName << '\t' << info.InfoName << '\t'
         << (info.Count < 0 ? QString() : QString::number(info.Count)) << '\t' << remark << '\n';
    out_.flush();
  }
  void ShowStatus(const QString& text) override { line(text); }
  void ShowError(const QString& text) override { line(text); }

 private:
  void line(const QString& text) {
    out_ << text << '\n';
    out_.flush();
  }
  QTextStream& out_;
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

// The database must be there already: an exchange on a fresh empty one
// would only hide a wrong application folder.
std::unique_ptr<TFbDM> openDatabase(CtlContext& ctx) {
  const QString file = paths().dataDir + TFbDM::kDatabaseFile;
  if (!QFileInfo::exists(file)) {
    ctx.err << "orvanctl: no database at " << file << " (run orvanctl init first)\n";
    return nullptr;
  }
  return std::make_unique<TFbDM>(paths().dataDir);
}

int exchange(CtlContext& ctx, int mode, const char* command) {
  const ExchangeArgs args = parseArgs(ctx, command);
  if (!args.ok) return 2;
  std::unique_ptr<TFbDM> dm = openDatabase(ctx);
  if (!dm) return 1;
  PrintingReport report(ctx.out);
  TEdiSession s(*dm, report, mode, args.test);
  if (args.test) s.AskTestMode = [] { return true; };
  // A send that may already be at the bank goes again only when told so.
  s.AskUncertainSend = [&ctx, answer = args.uncertain](const QString& text) {
    ctx.err << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << '\n';
    if (answer == Cancel)
      ctx.err << "orvanctl: run again with --resend-uncertain or --uncertain-were-sent once you know\n";
    return answer;
  };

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
    return s.sent() && s.sendRecorded() ? 0 : 1;
  }
  if (!s.Communicate()) return 1;
  // Printed lines stay: the leftovers were listed once when they were moved.
  return s.ProcessReceivedFiles(false) ? 0 : 1;
}

}  // namespace

int CtlSend(CtlContext& ctx) { return exchange(ctx, kModeSend, "send"); }
int CtlReceive(CtlContext& ctx) { return exchange(ctx, kModeReceive, "receive"); }

}  // namespace orvan

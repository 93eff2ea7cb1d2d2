// orvanctl print: the print of a batch window without a window, for
// scheduled runs and tests. The report goes to a PDF file instead of the
// preview; the text export is the window's own, its questions answered by
// the console (an existing file is kept unless --overwrite says otherwise).
#include <QFileInfo>

#include "business/business.h"
#include "common/ctlcommand.h"
#include "common/paths.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "platform/prompter.h"
#include "reports/printing.h"

namespace orvan {
namespace {

// Answers the overwrite question with Yes, everything else as the console.
class OverwritingPrompter : public ConsolePrompter {
 public:
  // Overrides only the message prompt. A question that offers Yes is answered Yes without asking,
  // so the text export's overwrite question replaces the file. Every other message goes to the
  // console prompter as usual.
  Button message(MsgKind kind, const QString& caption, const QString& text, Buttons buttons,
                 Button defaultButton) override {
    if (kind == MsgKind::Question && (buttons & Yes)) return Yes;
    return ConsolePrompter::message(kind, caption, text, buttons, defaultButton);
  }
};

// Writes the problem and the usage text to the error stream and returns 2, which keeps bad
// arguments apart from the exit code 1 of a failed run.
int usage(CtlContext& ctx, const QString& problem) {
  ctx.err << "orvanctl print: " << problem << "\n"
          << "usage: orvanctl print --batch ID [--business trans|cms|trade|receivable|loan|purchase|collection|note] [--style full|summary|list]\n"
             "                      [--data all|ok|failed] (--pdf FILE | --text FILE) [--overwrite]\n";
  return 2;
}

}  // namespace

int CtlPrint(CtlContext& ctx) {
  int batchId = 0;
  QString business = QStringLiteral("transfer");
  TFBPrintOption options;
  QString pdf, text;
  bool overwrite = false;
  const QStringList& a = ctx.args;
  // Every argument except --overwrite takes the next one as its value. For example, "--style
  // summary --pdf out.pdf" sets style 1 and the PDF name.
  for (int i = 0; i < a.size(); ++i) {
    const QString& arg = a[i];
    if (arg == QLatin1String("--overwrite")) {
      overwrite = true;
      continue;
    }
    // A value-taking flag given as the last argument ends the run with the usage text before
    // anything is read past the end.
    if (i + 1 >= a.size()) return usage(ctx, arg + QStringLiteral(" needs a value"));
    const QString value = a[++i];
    if (arg == QLatin1String("--batch")) {
      bool ok = false;
      batchId = value.toInt(&ok);
      // Zero and negative numbers are refused, which keeps 0 free as the "not given" mark checked
      // after the loop.
      if (!ok || batchId <= 0) return usage(ctx, QStringLiteral("not a batch number: ") + value);
    } else if (arg == QLatin1String("--business")) {
      const QStringList known = {QStringLiteral("trans"), QStringLiteral("cms"), QStringLiteral("trade"),
                                 QStringLiteral("receivable"), QStringLiteral("loan"), QStringLiteral("purchase"),
                                 QStringLiteral("collection"), QStringLiteral("note")};
      if (!known.contains(value)) return usage(ctx, QStringLiteral("unknown business ") + value);
      // "trans" is the only short key and maps to the descriptor key "transfer", which is also the
      // default when --business is absent.
      business = value == QLatin1String("trans") ? QStringLiteral("transfer") : value;
    } else if (arg == QLatin1String("--style")) {
      // The style and data numbers are list positions that match PrintStyle and PrintData.
      // "summary" gives 1 (StyleSummary) and "failed" gives 2 (DataFailed); an unknown word gives
      // -1 and the usage text.
      options.style = QStringList{QStringLiteral("full"), QStringLiteral("summary"), QStringLiteral("list")}.indexOf(value);
      if (options.style < 0) return usage(ctx, QStringLiteral("unknown style ") + value);
    } else if (arg == QLatin1String("--data")) {
      options.data = QStringList{QStringLiteral("all"), QStringLiteral("ok"), QStringLiteral("failed")}.indexOf(value);
      if (options.data < 0) return usage(ctx, QStringLiteral("unknown data choice ") + value);
    } else if (arg == QLatin1String("--pdf")) {
      pdf = value;
    } else if (arg == QLatin1String("--text")) {
      text = value;
    } else {
      return usage(ctx, QStringLiteral("unknown argument ") + arg);
    }
  }
  if (batchId == 0) return usage(ctx, QStringLiteral("--batch is required"));
  // Exactly one output is required: both empty or both given compare equal and are refused.
  if (pdf.isEmpty() == text.isEmpty()) return usage(ctx, QStringLiteral("give one of --pdf and --text"));
  // Both outputs keep an existing file unless told otherwise, as the text
  // export's question does in the window.
  if (!pdf.isEmpty() && !overwrite && QFileInfo::exists(pdf)) {
    ctx.err << "orvanctl print: " << pdf << " exists; give --overwrite to replace it\n";
    return 1;
  }

  const BusinessDescriptor* descriptor = BusinessByKey(business);
  // The business needs both a descriptor and a registered print.
  if (!descriptor || !BatchPrintOf(business)) {
    ctx.err << "orvanctl print: the business " << business << " is not part of this program\n";
    return 1;
  }
  const std::unique_ptr<TFbDM> opened = OpenCtlDatabase(ctx);
  if (!opened) return 1;
  TFbDM& dm = *opened;
  if (!dm.ReopenAllTables()) {
    ctx.err << "orvanctl print: the database cannot be opened\n";
    return 1;
  }
  DbTable& batches = dm.table(descriptor->masterTable);
  // Locating the ID makes that batch the master table's current record, which is what
  // PrintCurrentBatch prints.
  if (!batches.locate({QStringLiteral("ID")}, {batchId})) {
    ctx.err << "orvanctl print: there is no batch " << batchId << "\n";
    return 1;
  }

  // With --pdf the print takes the printer path, whose viewer below writes the PDF instead of
  // previewing. With --text it takes the file path, where fileKind keeps its FileText default, so
  // the lines are exported. The file name is read only on that path.
  options.toPrinter = !pdf.isEmpty();
  options.fileName = QFileInfo(text).absoluteFilePath();
  OverwritingPrompter overwriting;
  ConsolePrompter console;
  // With --overwrite the scoped prompter gets the overwriting prompter, so the export's question
  // is answered Yes; otherwise it gets the console. Both are declared before it and so outlive it.
  ScopedPrompter scoped(overwrite ? static_cast<Prompter&>(overwriting) : console);
  const bool done = PrintCurrentBatch(dm, *descriptor, options, [&](const report::Form& form, const report::ReportData& data) {
    QString error;
    if (report::WritePdf(form, data, pdf, &error)) return true;
    ctx.err << "orvanctl print: " << error << '\n';
    return false;
  });
  // Only a written PDF's name is echoed to standard output.
  if (done && !pdf.isEmpty()) ctx.out << pdf << '\n';
  // Exit 0 when the print was done and 1 otherwise, including a batch with nothing to print.
  return done ? 0 : 1;
}

}  // namespace orvan

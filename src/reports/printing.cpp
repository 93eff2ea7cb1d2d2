/*
 * Keeps the process-wide print options and a registry of what each business prints, and runs the
 * print of one batch from them. Registrations add or replace entries by business key.
 * PrintCurrentBatch looks up the entry, filters the line table for the data choice through a
 * scoped LineFilter, and then takes one of two paths. It either hands the built form and a
 * TableReportData over the live tables to the caller's viewer, or writes the report as a PDF or
 * the lines as text to the chosen file. TableReportData reads straight from the tables, so the
 * filter has to stay set until the report is shown or written.
 */
#include "reports/printing.h"

#include <QFileInfo>
#include <stdexcept>
#include <vector>

#include "batches/batchops.h"
#include "business/business.h"
#include "common/files.h"
#include "common/messages.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "reports/reportforms.h"

namespace orvan {
namespace {

// A function-local static, so registrations made from static BatchPrintRegistration objects in
// other files find the vector constructed, whatever the order of static initialisation.
std::vector<BatchPrint>& registry() {
  static std::vector<BatchPrint> prints;
  return prints;
}

// The business's line filter for one print; the lines are unfiltered again
// when it ends, however it ends.
class LineFilter {
 public:
  // An empty condition, as for the "all" choice, leaves the table as it is, and the destructor
  // then clears nothing.
  LineFilter(DbTable& lines, const QString& condition) : lines_(lines) {
    if (condition.isEmpty()) return;
    lines_.setFilter(condition);
    lines_.setFiltered(true);
    set_ = true;
  }
  ~LineFilter() {
    if (set_) lines_.clearFilter();
  }
  LineFilter(const LineFilter&) = delete;
  LineFilter& operator=(const LineFilter&) = delete;

 private:
  DbTable& lines_;
  bool set_ = false;
};

}  // namespace

TFBPrintOption& PrintOptions() {
  static TFBPrintOption options;
  return options;
}

void RegisterBatchPrint(BatchPrint print) {
  for (BatchPrint& p : registry())
    if (p.business == print.business) {
      p = std::move(print);
      return;
    }
  registry().push_back(std::move(print));
}

const BatchPrint* BatchPrintOf(const QString& business) {
  for (const BatchPrint& p : registry())
    if (p.business.compare(business, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

TableReportData::TableReportData(const DbTable& lines, const DbTable& batches, QMap<QString, QString> figures)
    : lines_(lines), batches_(batches), figures_(std::move(figures)) {}

int TableReportData::rowCount() const { return lines_.rowCount(); }

QString TableReportData::lineText(int row, const QString& field) const {
  const int c = lines_.col(field);
  // An unknown field gives an empty text instead of failing, so a form may name fields that some
  // tables lack.
  return c < 0 ? QString() : lines_.displayText(row, c);
}

QString TableReportData::batchText(const QString& field) const {
  const int c = batches_.col(field);
  // Also empty when the master has no current record, that is when recNo is below zero.
  return c < 0 || batches_.recNo() < 0 ? QString() : batches_.displayText(batches_.recNo(), c);
}

QString SelectionName(int data) {
  // Any value other than DataOk and DataFailed, DataAll included, names the whole selection.
  return data == DataOk ? QStringLiteral("정상자료") : data == DataFailed ? QStringLiteral("불능자료") : QStringLiteral("전체자료");
}

// For example, label "Total" and column 1 give "Total|1", the key a status row's figure uses.
QString FigureKey(const QString& label, int column) { return label + QLatin1Char('|') + QString::number(column); }

QMap<QString, QString> FigureTexts(const QList<FigureRow>& rows) {
  QMap<QString, QString> out;
  for (const FigureRow& r : rows) {
    out.insert(FigureKey(r.label, 0), FormatCount(r.count));
    out.insert(FigureKey(r.label, 1), FormatWon(r.amount));
  }
  return out;
}

report::Form ReportFor(const BatchPrint& print, int style) {
  // The list style takes the separate list form as it is. The others take the full form with the
  // summary always on, and with column header and detail only for StyleFull, so StyleSummary
  // prints page header, summary and footer.
  if (style == StyleList) return print.listReport();
  report::Form form = print.fullReport();
  form.enable(report::kSummaryBand, true);
  form.enable(report::kColumnHeaderBand, style == StyleFull);
  form.enable(report::kDetailBand, style == StyleFull);
  return form;
}

bool PrintCurrentBatch(TFbDM& dm, const BusinessDescriptor& business, const TFBPrintOption& options,
                       const ReportViewer& viewer) {
  const BatchPrint* print = BatchPrintOf(business.key);
  // A business without a registered print is a programming fault, so this throws instead of
  // returning false.
  if (!print) throw std::logic_error("no print is registered for " + business.key.toStdString());
  DbTable& batches = dm.table(business.masterTable);
  DbTable& lines = dm.table(business.lineTable);
  // With no current batch nothing is printed and false comes back without a message.
  if (batches.recNo() < 0) return false;

  const QString condition = options.data == DataOk ? print->okFilter
                            : options.data == DataFailed ? print->failedFilter
                                                         : QString();
  LineFilter filter(lines, condition);
  // Both the printer path and a PDF file render the report; only a text file exports the raw
  // lines.
  const bool asReport = options.toPrinter || options.fileKind == FilePdf;
  // Empty lines stop the list style and the text export with a message, while full and summary
  // reports still print their batch boxes and figures. For example, DataFailed with no failed
  // lines still prints a summary, but a list says there is nothing to print.
  if ((options.style == StyleList || !asReport) && lines.isEmpty()) {
    InfoBox(QStringLiteral("출력할 내용이 없습니다."));
    return false;
  }

  // The result dialog's figures go into the summary band of every style but the list.
  auto reportData = [&](int style) {
    QMap<QString, QString> figures;
    // The figures are asked for with the ID of the current master record. The selection name is
    // added for every style, list included.
    if (style != StyleList && print->figures) figures = print->figures(dm, batches.toInt(QStringLiteral("ID")));
    figures.insert(kSelectionFigure, SelectionName(options.data));
    return TableReportData(lines, batches, figures);
  };
  // The printer path returns the viewer's answer and asks no overwrite question.
  if (options.toPrinter) return viewer(ReportFor(*print, options.style), reportData(options.style));

  const QString& file = options.fileName;
  // If the user declines to overwrite an existing file, the function returns false and writes
  // nothing.
  if (QFileInfo::exists(file) &&
      !AskYesNo(QStringLiteral("파일 \"%1\"가 이미 존재합니다.\r\r덮어 쓰시겠습니까 ?").arg(file)))
    return false;
  QString error;
  // The kind is the user's visible choice, whatever the name ends in.
  const bool written = asReport ? report::WritePdf(ReportFor(*print, options.style), reportData(options.style), file, &error)
                              : ExportLinesToText(file, lines, print->exportFields, &error);
  // The detailed reason goes to the log; the user sees only a general failure box.
  if (!written) {
    WriteLog(file + QStringLiteral(": ") + error, true);
    ErrorBox(QStringLiteral("파일 출력에 실패했습니다."));
    return false;
  }
  InfoBox(QStringLiteral("파일 \"") + file + QStringLiteral("\"에 저장했습니다."));
  return true;
}

}  // namespace orvan

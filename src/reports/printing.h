#pragma once
// Printing a batch: the process-wide print options, what each business
// brings to its print (line filters, the field list of the text export, its
// full and list report forms, the figures of its result view), and the one
// dispatch every batch window and orvanctl run.
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

#include "reports/report.h"
#include "reports/textexport.h"

namespace orvan {

struct BusinessDescriptor;
struct FigureRow;
class DbTable;
class TFbDM;

enum PrintStyle { StyleFull = 0, StyleSummary = 1, StyleList = 2 };
enum PrintData { DataAll = 0, DataOk = 1, DataFailed = 2 };

// The choices of the last confirmed print options dialog.
enum FileKind { FileText = 0, FilePdf = 1 };
struct TFBPrintOption {
  bool toPrinter = true;
  QString printer;  // the printer the preview prints to; empty: the default
  QString fileName;
  int fileKind = FileText;  // what file output writes: the text export or the report
  int style = StyleFull;
  int data = DataAll;
};
TFBPrintOption& PrintOptions();

struct BatchPrint {
  QString business;  // the descriptor's key
  // Conditions on the line table for "정상자료" and "불능자료".
  QString okFilter, failedFilter;
  QList<ExportField> exportFields;
  std::function<report::Form()> fullReport, listReport;
  // The figures of the result view of a batch, keyed as the full report's
  // status rows name them.
  std::function<QMap<QString, QString>(TFbDM&, int batchId)> figures;
};

void RegisterBatchPrint(BatchPrint print);
// Null when the business prints nothing.
const BatchPrint* BatchPrintOf(const QString& business);

struct BatchPrintRegistration {
  explicit BatchPrintRegistration(BatchPrint (*describe)()) { RegisterBatchPrint(describe()); }
};

// What a report shows: the rows of the line table object as it stands, the
// batch current in its master, and the figures.
class TableReportData : public report::ReportData {
 public:
  TableReportData(const DbTable& lines, const DbTable& batches, QMap<QString, QString> figures = {});
  int rowCount() const override;
  QString lineText(int row, const QString& field) const override;
  QString batchText(const QString& field) const override;
  QString figure(const QString& key) const override { return figures_.value(key); }

 private:
  const DbTable& lines_;
  const DbTable& batches_;
  QMap<QString, QString> figures_;
};

// Figures of result-view rows as a report shows them: "label|0" the count,
// "label|1" the amount with the won sign.
QMap<QString, QString> FigureTexts(const QList<FigureRow>& rows);
QString FigureKey(const QString& label, int column);
// The figure naming the lines a report holds ("정상자료", "불능자료",
// "전체자료"), for a form that says which selection it shows.
inline const QString kSelectionFigure = QStringLiteral("Selection");
QString SelectionName(int data);

// The report as built for the options: the full form with its bands
// switched for the style, or the list form.
report::Form ReportFor(const BatchPrint& print, int style);

// Shows a report; the windows preview it, orvanctl writes it to a PDF file.
// False when it could not be shown.
using ReportViewer = std::function<bool(const report::Form&, const report::ReportData&)>;

// Prints the batch current in the business's batch table with the options:
// the lines filtered for the data choice, the report to the viewer or, as
// the file kind says, the lines to the text file or the report to a PDF
// file (asking before a file is overwritten). The line
// filter is as before afterwards, whatever happened. True when something
// was printed or written.
bool PrintCurrentBatch(TFbDM& dm, const BusinessDescriptor& business, const TFBPrintOption& options,
                       const ReportViewer& viewer);

}  // namespace orvan

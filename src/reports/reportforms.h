#pragma once
// The two shapes every batch report takes, built from a table of what goes
// where: the full report (page header, the title band "SummaryBand" with
// the batch's fields and the status figures, the column header
// "StandardColumnHeader", the detail "StandardDetail", the page footer) and
// the list report (one column header band carrying title and page number,
// one detail row). A business describes its forms with these specs and
// gets positions, boxes and rules laid out alike for all of them.
#include <QList>
#include <QString>
#include <QStringList>

#include "reports/report.h"

namespace orvan::report {

// A line column: its title and field; `fallback` prints instead when the
// field is blank ("납부자번호 / 실명번호": the payer number, else the
// resident number). Widths are weights shared out over the page.
struct ColumnSpec {
  QString title;
  QString field;
  double weight = 1;
  bool rightAligned = false;
  QString fallback;
};

// A labelled box of the title band holding a batch field.
struct BatchFieldSpec {
  QString label;
  QString field;
};

// A row of the status block: its label and the figure key of each column;
// an empty key leaves the cell blank.
struct StatusRowSpec {
  QString label;
  QStringList figures;
};

struct FullFormSpec {
  QString name, title;
  QList<BatchFieldSpec> batchFields;
  QStringList statusColumns;  // titles over the figure columns
  QList<StatusRowSpec> statusRows;
  QList<QList<ColumnSpec>> rows;  // the rows of column titles and of line fields
};

struct ListFormSpec {
  QString name, title;
  QList<ColumnSpec> columns;
  QString company = QStringLiteral("Corvane 펌뱅킹 서비스");
};

// Band names the print dispatch switches.
inline const QString kSummaryBand = QStringLiteral("SummaryBand");
inline const QString kColumnHeaderBand = QStringLiteral("StandardColumnHeader");
inline const QString kDetailBand = QStringLiteral("StandardDetail");

Form FullForm(const FullFormSpec& spec);
Form ListForm(const ListFormSpec& spec);

// The text of a line column as it prints.
QString ColumnText(const ColumnSpec& column, const ReportData& data, int row);

}  // namespace orvan::report

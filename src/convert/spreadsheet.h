#pragma once
// Spreadsheet exchange: tables and queries written to new workbooks with the
// program's fixed titles, and sheets read into a grid of texts.
#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlQuery;

namespace orvan {

class Sheet;

class DbTable;

// What a table export writes for a mode: the fields in column order with
// their titles, and the columns given the whole-number format.
struct TableExportMode {
  QStringList fields;
  QStringList titles;
  QList<int> wholeNumberColumns;  // 0-based
};
// 1 = consent register, 5 = fund-transfer lines; nullptr for another mode.
const TableExportMode* TableExportModeOf(int mode);

// Writes every row of the open table into a new workbook: row 1 the titles,
// then one row per table row. Texts stay text cells (leading zeros and
// hyphens kept); amounts are numbers shown with the won sign. Throws
// SheetError; a half-written file is removed. Returns the rows written.
int ExportTable(int mode, DbTable& table, const QString& fileName);
// The same with the fields and titles given.
int ExportTable(const TableExportMode& mode, DbTable& table, const QString& fileName);
// Every column of a line table that the grids title, under its title.
TableExportMode LineTableExportMode(const QString& lineTable);

// Writes the rows of an executed query: the banner in A1, titles in row 2,
// rows from row 3. Mode 1 formats the banner and titles the columns with the
// query's names; mode 2 uses the fixed titles of the unregistered-consent
// list. A value equal to its column's title is left out.
int ExportQuery(int mode, QSqlQuery& query, const QString& banner, const QString& fileName);
// The same for rows of texts already read (mode 2: the four columns of the
// unregistered-consent list).
int ExportRows(int mode, const QString& banner, const QList<QStringList>& rows, const QString& fileName);

// The workbook of the consent application template: the instructions as a
// banner over the template query's example row.
QString ConsentTemplateBanner();
int ExportConsentTemplate(const QSqlDatabase& db, const QString& fileName);

// The rows of a sheet laid out in a grid of `columns` columns. A title row is
// the first row whose first cell, trimmed, is "이름": it becomes grid row 0
// and the rows after it follow. Without one, grid row 0 stays for the
// caller's titles and the sheet's rows start at grid row 1. Rows whose first
// cell is blank are left empty.
struct SheetGrid {
  bool titled = false;
  QList<QStringList> rows;  // each exactly `columns` long
};
SheetGrid ImportSheet(const QString& fileName, int columns);
// The same on rows already read.
SheetGrid LayOutSheet(const Sheet& sheet, int columns);
SheetGrid LayOutSheet(const QList<QStringList>& rows, int columns);

// The progress text of both directions.
QString SheetProgressText(int rows);

}  // namespace orvan

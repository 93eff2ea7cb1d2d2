#pragma once
// Reads the cells of a spreadsheet or delimited text file as texts, the way
// the spreadsheet shows them: whole numbers without a decimal point, dates as
// yyyy-MM-dd. The file kind follows the ending (.xlsx, .xls, .csv, else the
// content decides between a zip workbook and text).
#include <QList>
#include <QString>
#include <QStringList>

namespace orvan {

// Rows of the active sheet from the first row to the last used one; a row's
// list ends at its last used cell. Throws SheetError.
QList<QStringList> ReadSheetFile(const QString& fileName);

QList<QStringList> ReadXlsx(const QString& fileName);
QList<QStringList> ReadXls(const QString& fileName);
// UTF-8 (with or without a byte-order mark) when the bytes are valid UTF-8,
// CP949 otherwise; comma-separated with double quotes around fields that
// hold commas, quotes or line breaks.
QList<QStringList> ReadCsv(const QString& fileName);
QList<QStringList> ParseCsv(const QByteArray& bytes);

// A spreadsheet serial day (1900 system, or 1904 when set) as yyyy-MM-dd.
QString SerialDateText(double serial, bool from1904 = false);

}  // namespace orvan

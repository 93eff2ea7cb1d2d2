#pragma once
// A banded report described as data: the page, the bands from page header
// to page footer, and in each band labels, data-bound texts, boxes and
// rules placed in millimetres. A report form is a table of these, not a
// painted widget; the renderer lays the bands out over the pages of any
// paged device (the PDF writer, a printer, the preview).
//
// Page header and page footer print on every page (so the first page opens
// with the header and the last one closes with the footer), the title band
// once before the lines, the column header at the top of the lines on every
// page, the detail band once per line. A report without lines still prints
// its page header, title band and footer.
#include <QMap>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;

namespace orvan::report {

// What a report prints: the lines (after the business's filter), the batch
// they belong to and the figures of the business's result view.
class ReportData {
 public:
  virtual ~ReportData() = default;
  virtual int rowCount() const = 0;
  // The text a line's field shows (as the grid shows it).
  virtual QString lineText(int row, const QString& field) const = 0;
  virtual QString batchText(const QString& field) const = 0;
  virtual QString figure(const QString& key) const = 0;
};

// Where an item is being printed.
struct PrintContext {
  const ReportData& data;
  int row;   // the line of a detail band; -1 elsewhere
  int page;  // from 1
};

struct Item {
  enum Kind {
    Label,       // fixed text
    LineField,   // a field of the current line
    BatchField,  // a field of the batch
    Figure,      // a figure of the result view
    PageNumber,  // "- n -"
    Box,         // a frame
    Rule,        // a horizontal line along the top of the rectangle
  };
  Kind kind = Label;
  QRectF mm;          // within the band
  QString text;       // Label: the text; others: the field or figure key
  double points = 0;  // 0: the report's base size
  bool bold = false;
  bool italic = false;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  bool framed = false;  // a box around the text
  // Replaces the text when the item prints.
  std::function<QString(const PrintContext&)> onPrint;
};

enum class BandKind { PageHeader, Title, ColumnHeader, Detail, PageFooter };

struct Band {
  QString name;
  BandKind kind = BandKind::Detail;
  double height = 0;  // mm
  bool enabled = true;
  std::vector<Item> items;
  // Asked before the band prints; false skips it this time.
  std::function<bool(const PrintContext&)> beforePrint;
};

struct Form {
  QString name;   // "TfmTranReport"
  QString title;  // shown as the document title
  QPageSize::PageSizeId pageSize = QPageSize::A4;
  QMarginsF marginsMm{12.7, 10.0, 12.7, 20.0};  // left, top, right, bottom
  QString fontFamily = QStringLiteral("굴림");
  double basePoints = 10;
  std::vector<Band> bands;

  Band* band(const QString& name);
  const Band* band(const QString& name) const;
  // The band must exist: a misspelt name is a programming fault.
  void enable(const QString& name, bool on);
};

// The family a form's base font stands for on this system: Korean fonts
// whose text extracts with real blanks are preferred.
QString PrintFamily(const QString& formFamily);

// Lays the form out on the device, which must be new (no page begun);
// returns the number of pages. The device's page size and margins are set
// from the form.
int Render(const Form& form, const ReportData& data, QPagedPaintDevice& device);

// The form rendered to a PDF file; the file is replaced whole or left as it
// was. False with the reason in *error.
bool WritePdf(const Form& form, const ReportData& data, const QString& fileName, QString* error = nullptr);

// A ReportData of fixed values, for forms printed without a database.
class FixedData : public ReportData {
 public:
  QStringList fields;
  std::vector<QStringList> rows;
  QMap<QString, QString> batch, figures;
  int rowCount() const override { return static_cast<int>(rows.size()); }
  QString lineText(int row, const QString& field) const override;
  QString batchText(const QString& field) const override { return batch.value(field); }
  QString figure(const QString& key) const override { return figures.value(key); }
};

}  // namespace orvan::report

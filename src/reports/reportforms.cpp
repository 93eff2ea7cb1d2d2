/*
 * Builds the standard report forms from specs. FullForm gives a page header with the title and
 * service lines, and a summary title band of labelled batch boxes and a status table of figures.
 * It adds a column header of framed title rows, a detail band with the matching line fields, and a
 * page-number footer. ListForm puts the heading, page number and column titles into its column
 * header, so they repeat on every page, above one detail row. Positions are millimetres across the
 * paintable width of the form's default page and margins, and each column's width is its share of
 * the row's total weight.
 */
#include "reports/reportforms.h"

#include <QPageLayout>

namespace orvan::report {
namespace {

// Heights in millimetres; kSmall alone is in points.
constexpr double kRowTitle = 6.0;   // a row of column titles
constexpr double kRowLine = 5.5;    // a row of line fields
constexpr double kBoxRow = 6.5;     // a labelled box of the title band
constexpr double kSmall = 9;        // points of titles and fields

double pageWidth(const Form& form) {
  // The same layout Painter builds, so widths here match the rendered page: A4's 210 mm less 12.7
  // mm on each side gives 184.6 mm.
  const QPageLayout layout(QPageSize(form.pageSize), QPageLayout::Portrait, form.marginsMm, QPageLayout::Millimeter);
  return layout.paintRect(QPageLayout::Millimeter).width();
}

Item label(const QRectF& mm, const QString& text, double points = kSmall, bool bold = false,
           Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  Item i;
  i.kind = Item::Label;
  i.mm = mm;
  i.text = text;
  i.points = points;
  i.bold = bold;
  i.align = align;
  return i;
}

Item pageNumber(const QRectF& mm, Qt::Alignment align) {
  Item i;
  i.kind = Item::PageNumber;
  i.mm = mm;
  i.points = kSmall;
  i.align = align;
  return i;
}

Band band(const QString& name, BandKind kind) {
  Band b;
  b.name = name;
  b.kind = kind;
  return b;
}

Form blankForm(const QString& name, const QString& title) {
  Form f;
  f.name = name;
  f.title = title;
  return f;
}

Item rule(double y, double width) {
  Item i;
  i.kind = Item::Rule;
  i.mm = QRectF(0, y, width, 0);
  return i;
}

// The page header of a full report and the title part of a list report's
// column header: the title left, the service lines right.
void addHeading(std::vector<Item>& items, const QString& title, const QString& company, double width) {
  // The title takes the left 60% at 18 points bold, and two 5 mm lines sit right-aligned in the
  // other 40%.
  items.push_back(label(QRectF(0, 0, width * 0.6, 11), title, 18, true));
  Item e = label(QRectF(width * 0.6, 0, width * 0.4, 5), QStringLiteral("eCommerce"), 9, false,
                 Qt::AlignRight | Qt::AlignVCenter);
  e.italic = true;
  items.push_back(e);
  items.push_back(label(QRectF(width * 0.6, 5, width * 0.4, 5), company, 9, false, Qt::AlignRight | Qt::AlignVCenter));
}

// Column positions of one row: the weights shared out over the width.
QList<QRectF> placeColumns(const QList<ColumnSpec>& row, double y, double height, double width) {
  double total = 0;
  for (const ColumnSpec& c : row) total += c.weight;
  QList<QRectF> rects;
  double x = 0;
  for (const ColumnSpec& c : row) {
    // Each column gets its weight's share. For example, weights 1, 2 and 1 over 184.6 mm give
    // 46.15, 92.3 and 46.15 mm.
    const double w = width * c.weight / total;
    rects << QRectF(x, y, w, height);
    x += w;
  }
  return rects;
}

void addTitles(std::vector<Item>& items, const QList<ColumnSpec>& row, double y, double width) {
  const QList<QRectF> rects = placeColumns(row, y, kRowTitle, width);
  for (int i = 0; i < row.size(); ++i) {
    Item t = label(rects[i], row[i].title, kSmall, false, Qt::AlignCenter);
    t.framed = true;
    items.push_back(t);
  }
}

void addFields(std::vector<Item>& items, const QList<ColumnSpec>& row, double y, double width) {
  const QList<QRectF> rects = placeColumns(row, y, kRowLine, width);
  for (int i = 0; i < row.size(); ++i) {
    Item f;
    f.kind = Item::LineField;
    f.mm = rects[i];
    f.text = row[i].field;
    f.points = kSmall;
    f.align = (row[i].rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    // A column with a fallback prints through ColumnText. The column is captured by value because
    // the form outlives the spec row.
    if (!row[i].fallback.isEmpty()) {
      const ColumnSpec column = row[i];
      f.onPrint = [column](const PrintContext& ctx) { return ColumnText(column, ctx.data, ctx.row); };
    }
    items.push_back(f);
  }
}

Band summaryBand(const FullFormSpec& spec, double width) {
  Band b = band(kSummaryBand, BandKind::Title);
  double y = 2;
  b.items.push_back(label(QRectF(0, y, width, 7), QStringLiteral("의뢰인 정보"), 11, true));
  y += 8;
  // Two columns of labelled boxes.
  const double half = width / 2;
  const double labelWidth = 30;
  // Half the fields, rounded up, go in the left column. For example, 5 fields give 3 on the left
  // and 2 on the right.
  const int perColumn = int((spec.batchFields.size() + 1) / 2);
  for (int i = 0; i < spec.batchFields.size(); ++i) {
    const double x = i < perColumn ? 0 : half + 2;
    const double top = y + (i % perColumn) * kBoxRow;
    // Both branches give the same width: half the page less 2 mm and the label. For a 184.6 mm
    // page this is 92.3 − 2 − 30 = 60.3 mm.
    const double boxWidth = (i < perColumn ? half - 2 : half - 2) - labelWidth;
    Item l = label(QRectF(x, top, labelWidth, kBoxRow), spec.batchFields[i].label, kSmall, false, Qt::AlignCenter);
    l.framed = true;
    b.items.push_back(l);
    Item v;
    v.kind = Item::BatchField;
    v.mm = QRectF(x + labelWidth, top, boxWidth, kBoxRow);
    v.text = spec.batchFields[i].field;
    v.points = kSmall;
    v.framed = true;
    b.items.push_back(v);
  }
  y += perColumn * kBoxRow + 4;
  b.items.push_back(label(QRectF(0, y, width, 7), QStringLiteral("상태 정보"), 11, true));
  y += 8;
  const double rowLabel = 34;
  // The room after the 34 mm row label is shared by the columns and capped at 45 mm; the max with
  // 1 avoids a division by zero. For example, 3 columns give (184.6 − 34) / 3 ≈ 50.2, capped to
  // 45.
  const double cell = std::min(45.0, (width - rowLabel) / std::max<qsizetype>(1, spec.statusColumns.size()));
  for (int c = 0; c < spec.statusColumns.size(); ++c) {
    Item t = label(QRectF(rowLabel + c * cell, y, cell, kBoxRow), spec.statusColumns[c], kSmall, false,
                   Qt::AlignCenter);
    t.framed = true;
    b.items.push_back(t);
  }
  y += kBoxRow;
  for (const StatusRowSpec& row : spec.statusRows) {
    Item l = label(QRectF(0, y, rowLabel, kBoxRow), row.label, kSmall, false, Qt::AlignCenter);
    l.framed = true;
    b.items.push_back(l);
    for (int c = 0; c < spec.statusColumns.size(); ++c) {
      Item f;
      f.kind = Item::Figure;
      f.mm = QRectF(rowLabel + c * cell, y, cell, kBoxRow);
      // A status row with fewer figure keys than columns gets no key in its last cells.
      f.text = c < row.figures.size() ? row.figures[c] : QString();
      f.points = kSmall;
      f.align = Qt::AlignRight | Qt::AlignVCenter;
      f.framed = true;
      b.items.push_back(f);
    }
    y += kBoxRow;
  }
  // The band ends 4 mm below the last status row.
  b.height = y + 4;
  return b;
}

}  // namespace

QString ColumnText(const ColumnSpec& column, const ReportData& data, int row) {
  const QString text = data.lineText(row, column.field);
  // The fallback field is read only when the main field is blank or holds only whitespace.
  if (!column.fallback.isEmpty() && text.trimmed().isEmpty()) return data.lineText(row, column.fallback);
  return text;
}

Form FullForm(const FullFormSpec& spec) {
  Form f = blankForm(spec.name, spec.title);
  const double width = pageWidth(f);

  Band header = band(QStringLiteral("PageHeader"), BandKind::PageHeader);
  addHeading(header.items, spec.title, QStringLiteral("Corvane 펌뱅킹 서비스"), width);
  // The rule lies 1 mm below the 11 mm title, inside a 14 mm band.
  header.items.push_back(rule(12, width));
  header.height = 14;
  f.bands.push_back(header);

  f.bands.push_back(summaryBand(spec, width));

  Band columns = band(kColumnHeaderBand, BandKind::ColumnHeader);
  columns.items.push_back(rule(0, width));
  // Titles start 1 mm below the top rule, and a closing rule sits 1 mm under the last row. For
  // example, two rows end at y = 13, with the rule at 14 and a height of 15.
  double y = 1;
  for (const QList<ColumnSpec>& row : spec.rows) {
    addTitles(columns.items, row, y, width);
    y += kRowTitle;
  }
  columns.items.push_back(rule(y + 1, width));
  columns.height = y + 2;
  f.bands.push_back(columns);

  Band detail = band(kDetailBand, BandKind::Detail);
  // Detail rows mirror the title rows, so one line may span several rows. For example, two rows
  // give y = 11.5, the rule at 12 and a height of 12.5.
  y = 0.5;
  for (const QList<ColumnSpec>& row : spec.rows) {
    addFields(detail.items, row, y, width);
    y += kRowLine;
  }
  detail.items.push_back(rule(y + 0.5, width));
  detail.height = y + 1;
  f.bands.push_back(detail);

  Band footer = band(QStringLiteral("PageFooter"), BandKind::PageFooter);
  // The page number is centred 4 mm down in a 10 mm footer.
  footer.items.push_back(pageNumber(QRectF(0, 4, width, 6), Qt::AlignCenter));
  footer.height = 10;
  f.bands.push_back(footer);
  return f;
}

Form ListForm(const ListFormSpec& spec) {
  Form f = blankForm(spec.name, spec.title);
  const double width = pageWidth(f);

  Band columns = band(kColumnHeaderBand, BandKind::ColumnHeader);
  addHeading(columns.items, spec.title, spec.company, width);
  // The list form has no footer, so its page number sits in the repeating heading, under the
  // company line.
  columns.items.push_back(pageNumber(QRectF(width * 0.6, 10, width * 0.4, 5), Qt::AlignRight | Qt::AlignVCenter));
  columns.items.push_back(rule(16, width));
  addTitles(columns.items, spec.columns, 17, width);
  columns.items.push_back(rule(17 + kRowTitle + 1, width));
  // 17 + 6 + 2 = 25 mm, 1 mm below the rule at 24.
  columns.height = 17 + kRowTitle + 2;
  f.bands.push_back(columns);

  Band detail = band(kDetailBand, BandKind::Detail);
  // A single row of fields; the band's 6 mm holds no rule between lines.
  addFields(detail.items, spec.columns, 0.25, width);
  detail.height = kRowLine + 0.5;
  f.bands.push_back(detail);
  return f;
}

}  // namespace orvan::report

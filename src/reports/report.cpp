/*
 * Renders a Form onto a paged device. Render builds a one-shot Painter that sets the device's page
 * layout from the form and sorts the enabled bands by kind. It then walks them: page headers at
 * the top of each page, titles once, then for each line the column header where a page begins
 * followed by the detail band, and footers pinned above the bottom margin. Item positions stay in
 * millimetres relative to their band's top and become device pixels only when drawn. WritePdf
 * streams this rendering into an atomically replaced file.
 */
#include "reports/report.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

#include "platform/atomicfile.h"

namespace orvan::report {

Band* Form::band(const QString& name) {
  for (Band& b : bands)
    if (b.name == name) return &b;
  return nullptr;
}

// The const overload reuses the non-const search and hands back a const pointer, so the cast
// changes nothing that is visible.
const Band* Form::band(const QString& name) const { return const_cast<Form*>(this)->band(name); }

void Form::enable(const QString& name, bool on) {
  Band* b = band(name);
  if (!b) throw std::logic_error("report " + this->name.toStdString() + " has no band " + name.toStdString());
  b->enabled = on;
}

QString FixedData::lineText(int row, const QString& field) const {
  const int c = fields.indexOf(field);
  // A row or field out of range, or a row shorter than the field list, gives an empty text.
  if (row < 0 || row >= rowCount() || c < 0 || c >= rows[row].size()) return {};
  return rows[row][c];
}

QString PrintFamily(const QString& formFamily) {
  // NanumGothic extracts its blanks as control characters from a PDF; the
  // others give real blanks, which copying text out of a report needs.
  static const QString chosen = [] {
    const QStringList families = QFontDatabase::families();
    for (const char* f : {"NanumBarunGothic", "NanumMyeongjo", "NanumGothic"})
      if (families.contains(QLatin1String(f))) return QString::fromLatin1(f);
    return QString();
  }();
  if (chosen.isEmpty()) return formFamily;
  return chosen;
}

namespace {

class Painter {
 public:
  Painter(const Form& form, const ReportData& data, QPagedPaintDevice& device)
      : form_(form), data_(data), device_(device) {
    const QPageLayout layout(QPageSize(form.pageSize), QPageLayout::Portrait, form.marginsMm,
                             QPageLayout::Millimeter);
    if (!device.setPageLayout(layout)) throw std::runtime_error("the page layout of the report is refused");
    if (!painter_.begin(&device)) throw std::runtime_error("the report cannot be painted on its device");
    // Separate scales for X and Y, since a device's two resolutions may differ. At 600 dpi, for
    // example, one millimetre is about 23.62 pixels.
    pxPerMm_ = device.logicalDpiY() / 25.4;
    pxPerMmX_ = device.logicalDpiX() / 25.4;
    // The paintable height in millimetres, inside the margins. For A4 (297 mm) with 10 mm top and
    // 20 mm bottom margins this is 267.
    pageHeight_ = device.pageLayout().paintRect(QPageLayout::Millimeter).height();
    family_ = PrintFamily(form.fontFamily);
  }

  int run() {
    std::vector<const Band*> headers, titles, footers;
    const Band* columns = nullptr;
    const Band* detail = nullptr;
    // Only the last enabled column header and the last enabled detail band are used, while all
    // page headers, titles and footers are kept in form order.
    for (const Band& b : form_.bands) {
      if (!b.enabled) continue;
      switch (b.kind) {
        case BandKind::PageHeader: headers.push_back(&b); break;
        case BandKind::Title: titles.push_back(&b); break;
        case BandKind::ColumnHeader: columns = &b; break;
        case BandKind::Detail: detail = &b; break;
        case BandKind::PageFooter: footers.push_back(&b); break;
      }
    }
    double footerHeight = 0;
    for (const Band* b : footers) footerHeight += b->height;
    // The body may fill down to the footers' combined height above the paintable bottom. For
    // example, 267 mm with a 10 mm footer gives a limit of 257.
    const double limit = pageHeight_ - footerHeight;
    double bodyTop = 0;

    auto startPage = [&] {
      y_ = 0;
      for (const Band* b : headers) print(*b, -1);
      bodyTop = y_;
    };
    auto endPage = [&] {
      y_ = limit;
      for (const Band* b : footers) print(*b, -1);
    };
    auto room = [&](double height) {
      // A band taller than a page prints cut rather than on no page at all.
      if (y_ + height <= limit + 1e-6 || y_ <= bodyTop) return;
      // Footers go onto the page being left before newPage. The page number is raised before
      // startPage, so the new headers show the new number.
      endPage();
      device_.newPage();
      ++page_;
      startPage();
    };

    startPage();
    for (const Band* b : titles) {
      room(b->height);
      print(*b, -1);
    }
    const double columnHeight = columns ? columns->height : 0;
    bool columnsShown = false;
    const int rows = detail ? data_.rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
      const int pageBefore = page_;
      // On a fresh page the first line must fit together with the column header, so a header never
      // ends a page alone. If room broke the page, the header is due again.
      room(detail->height + (columnsShown ? 0 : columnHeight));
      if (page_ != pageBefore) columnsShown = false;
      if (!columnsShown && columns) print(*columns, -1);
      columnsShown = true;
      print(*detail, row);
    }
    // With no lines the column header still prints once below the titles.
    if (!columnsShown && columns) {
      room(columnHeight);
      print(*columns, -1);
    }
    // The last page's footers print at the limit, wherever the body ended.
    endPage();
    painter_.end();
    // page_ starts at 1 and rises once per break, so this is the page count.
    return page_;
  }

 private:
  QRectF px(const QRectF& mm) const {
    // Converts millimetres to pixels, moving the rectangle down by y_, the top of the band now
    // printing.
    return QRectF(mm.x() * pxPerMmX_, (mm.y() + y_) * pxPerMm_, mm.width() * pxPerMmX_, mm.height() * pxPerMm_);
  }

  const QFont& font(const Item& item) {
    const double points = item.points > 0 ? item.points : form_.basePoints;
    // Fonts are cached by size, bold and italic; the family is fixed for the painter's lifetime.
    const QString key = QStringLiteral("%1|%2|%3").arg(points).arg(item.bold).arg(item.italic);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
      QFont f(family_);
      f.setPointSizeF(points);
      f.setBold(item.bold);
      f.setItalic(item.italic);
      // The Korean fonts draw no glyph for a blank, and text extractors
      // take their narrow advance for no blank at all; a little more room
      // makes the blanks of labels and page numbers copy out of a PDF.
      f.setWordSpacing(0.22 * points * device_.logicalDpiY() / 72.0);
      it = fonts_.insert(key, f);
    }
    return *it;
  }

  QString textOf(const Item& item, const PrintContext& ctx) const {
    if (item.onPrint) return item.onPrint(ctx);
    switch (item.kind) {
      case Item::Label: return item.text;
      // Line fields print only in a detail band; elsewhere the row is -1 and they stay empty.
      case Item::LineField: return ctx.row >= 0 ? data_.lineText(ctx.row, item.text) : QString();
      case Item::BatchField: return data_.batchText(item.text);
      case Item::Figure: return data_.figure(item.text);
      case Item::PageNumber: return QStringLiteral("- %1 -").arg(ctx.page);
      default: return {};
    }
  }

  void print(const Band& band, int row) {
    const PrintContext ctx{data_, row, page_};
    // A band that beforePrint refuses is skipped whole: y_ does not advance, so it takes no room.
    if (band.beforePrint && !band.beforePrint(ctx)) return;
    // The pen is 0.2 mm but never under one pixel; at 600 dpi this is about 4.7 pixels.
    const double thin = std::max(1.0, 0.2 * pxPerMm_);
    QPen pen(Qt::black, thin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    for (const Item& item : band.items) {
      const QRectF r = px(item.mm);
      switch (item.kind) {
        // Boxes and rules draw no text and ignore framed.
        case Item::Box: painter_.drawRect(r); continue;
        case Item::Rule: painter_.drawLine(r.topLeft(), r.topRight()); continue;
        default: break;
      }
      if (item.framed) painter_.drawRect(r);
      const QString text = textOf(item, ctx);
      // An empty text still leaves its frame drawn above.
      if (text.isEmpty()) continue;
      painter_.setFont(font(item));
      // A 1 mm inset on each side keeps the text off the frame lines.
      const double inset = 1.0 * pxPerMmX_;
      painter_.drawText(r.adjusted(inset, 0, -inset, 0), static_cast<int>(item.align) | Qt::TextSingleLine, text);
    }
    // The band's declared height moves the position on, even when its items reach beyond it.
    y_ += band.height;
  }

  const Form& form_;
  const ReportData& data_;
  QPagedPaintDevice& device_;
  QPainter painter_;
  double pxPerMm_ = 1, pxPerMmX_ = 1;
  double pageHeight_ = 0;
  double y_ = 0;
  int page_ = 1;
  QString family_;
  QHash<QString, QFont> fonts_;
};

}  // namespace

int Render(const Form& form, const ReportData& data, QPagedPaintDevice& device) {
  return Painter(form, data, device).run();
}

bool WritePdf(const Form& form, const ReportData& data, const QString& fileName, QString* error) {
  // Straight into the fresh file: a report of a million lines runs to
  // hundreds of megabytes, more than it should ever hold in memory.
  AtomicFileWriter file(fileName);
  QFile out;
  // The QFile writes to the atomic writer's descriptor without owning it, so closing out leaves
  // the descriptor with the writer.
  if (!file.ok() || !out.open(file.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
    if (error) *error = file.error();
    return false;
  }
  {
    // The writer lives only in this block, so it is gone before the flush below. Its 600 dpi
    // resolution is the scale Painter computes its pixels from.
    QPdfWriter writer(&out);
    writer.setResolution(600);
    writer.setTitle(form.title);
    writer.setCreator(QStringLiteral("Orvan"));
    Render(form, data, writer);
  }
  const bool written = out.flush() && out.error() == QFileDevice::NoError;
  out.close();
  // The target is replaced only after a clean flush and a commit; otherwise the old file stays.
  // The error comes from out when writing failed, and from the atomic writer when the commit
  // failed.
  if (written && file.commit()) return true;
  if (error) *error = written ? file.error() : out.errorString();
  return false;
}

}  // namespace orvan::report

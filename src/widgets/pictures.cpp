/*
 * Maps the picture bundle file from the program's folder into the resource system under a root of
 * its own and reads pictures from it by plain name; ProgramMark draws the program's icon in code.
 */
#include "widgets/pictures.h"

#include <QColor>

#include <QPen>

#include <QPainterPath>

#include <QPainter>

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QResource>

namespace orvan {
namespace {

// Counts up on each load, so every registration gets a new root and a reload never meets an
// earlier one.
QAtomicInt gNextRoot;

// Picture names are plain identifiers; anything else could reach outside the bundle's root.
bool isPictureName(const QString& name) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+$"));
  return re.match(name).hasMatch();
}

}  // namespace

bool PictureBundle::load(const QString& applicationDir) {
  // A bundle already loaded is unregistered first, so a failed load leaves none.
  unload();
  const QString file = QDir(applicationDir).filePath(kPictureBundleFile);
  if (!QFileInfo(file).isFile()) return false;
  const QString root = QStringLiteral("/ZuDezuzu/%1").arg(gNextRoot.fetchAndAddRelaxed(1));
  if (!QResource::registerResource(file, root)) return false;
  file_ = file;
  root_ = root;
  return true;
}

void PictureBundle::unload() {
  if (root_.isEmpty()) return;
  QResource::unregisterResource(file_, root_);
  file_.clear();
  root_.clear();
}

QString PictureBundle::resourcePath(const QString& name) const {
  // With no bundle, or a name such as "../x", the path is empty and has and picture report
  // nothing.
  if (root_.isEmpty() || !isPictureName(name)) return {};
  return QLatin1Char(':') + root_ + QLatin1Char('/') + name;
}

bool PictureBundle::has(const QString& name) const {
  const QString path = resourcePath(name);
  return !path.isEmpty() && QFileInfo(path).isFile();
}

QImage PictureBundle::picture(const QString& name) const {
  if (!has(name)) return {};
  // The decoded image owns its pixels, so it outlives the bundle's mapping.
  QImageReader reader(resourcePath(name));
  return reader.read();
}

QImage ProgramMark(int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The mark is drawn on a 32-unit grid scaled to size; at size 64 each unit is 2 pixels.
  const qreal u = size / 32.0;
  QPainterPath tile;
  tile.addRoundedRect(QRectF(0, 0, size, size), 7 * u, 7 * u);
  p.fillPath(tile, QColor(0x1f, 0x4e, 0x8c));
  p.setPen(QPen(Qt::white, 3 * u));
  p.drawEllipse(QRectF(7 * u, 7 * u, 18 * u, 18 * u));
  p.setPen(QPen(QColor(0xf0, 0xa0, 0x30), 3 * u, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(12 * u, 20 * u), QPointF(24 * u, 8 * u));
  p.end();
  return img;
}

}  // namespace orvan

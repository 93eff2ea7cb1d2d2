// drawpictures: writes the picture bundle's PNGs and its .qrc, or lays the
// written PNGs out on a contact sheet to look at them as the user will.
//
//   drawpictures                      redraw resources/pictures/*.png and resources/ZuDezuzu.qrc
//   drawpictures --sheet sheet.png    compose a contact sheet from resources/pictures
//   drawpictures --icons DIR          draw the program's mark for the desktop's icon theme
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

#include "artwork.h"
#include "widgets/pictures.h"

namespace {

// Prints the message to standard error under the tool's name and returns 1, so every failing
// branch of main can end with `return fail(...)` and use that as its exit status.
int fail(const QString& message) {
  std::fprintf(stderr, "drawpictures: %s\n", qPrintable(message));
  return 1;
}

// Writes through QSaveFile, so an earlier .qrc stays as it was unless commit succeeds; a failed
// open or commit gives false. Each entry's alias is the bare picture name, and its path is
// relative to the .qrc's own folder. For example, a .qrc in resources/ with pictures in
// resources/pictures lists "pictures/<name>.png".
bool writeQrc(const QString& qrcPath, const QString& picturesDir, const QList<drawpictures::Picture>& pictures) {
  QSaveFile f(qrcPath);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  const QString relative = QFileInfo(qrcPath).absoluteDir().relativeFilePath(picturesDir);
  QTextStream out(&f);
  out << "<!-- Written by tools/drawpictures; the aliases are the names the program asks for. -->\n";
  out << "<RCC>\n  <qresource prefix=\"/\">\n";
  for (const auto& pic : pictures)
    out << "    <file alias=\"" << pic.name << "\">" << relative << '/' << pic.name << ".png</file>\n";
  out << "  </qresource>\n</RCC>\n";
  // QTextStream buffers its output, so it must be flushed before commit, or the tail of the list
  // would be missing from the committed file.
  out.flush();
  return f.commit();
}

}  // namespace

int main(int argc, char** argv) {
  // The tool never shows a window. The offscreen platform lets QGuiApplication start where no
  // display exists, while a platform already chosen in the environment is left alone.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser args;
  args.setApplicationDescription(QStringLiteral("Draws the picture bundle of the start panel and the splash."));
  args.addHelpOption();
  const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Folder of the PNGs."), QStringLiteral("dir"),
                                  QStringLiteral(ORVAN_RESOURCES_DIR "/pictures"));
  const QCommandLineOption qrcOpt(QStringLiteral("qrc"), QStringLiteral("Resource list to write."),
                                  QStringLiteral("file"), QStringLiteral(ORVAN_RESOURCES_DIR "/ZuDezuzu.qrc"));
  const QCommandLineOption sheetOpt(QStringLiteral("sheet"),
                                    QStringLiteral("Compose a contact sheet of the PNGs in --out instead of drawing."),
                                    QStringLiteral("png"));
  const QCommandLineOption fontsOpt(QStringLiteral("fonts"), QStringLiteral("Folder of the Nanum fonts."),
                                    QStringLiteral("dir"), QStringLiteral(ORVAN_FONTS_DIR));
  const QCommandLineOption iconsOpt(QStringLiteral("icons"),
                                    QStringLiteral("Draw the program's mark as orvan-SIZE.png into the folder instead."),
                                    QStringLiteral("dir"));
  args.addOptions({outOpt, qrcOpt, sheetOpt, fontsOpt, iconsOpt});
  args.process(app);

  // --icons is handled before fonts are loaded and before --out is read, so drawing the mark needs
  // neither. Seven files, orvan-16.png through orvan-256.png, go into the folder as given. The
  // folder is not created here, and the first save that fails ends the run with status 1.
  if (args.isSet(iconsOpt)) {
    const QString dir = args.value(iconsOpt);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
      const QString path = dir + QStringLiteral("/orvan-%1.png").arg(size);
      // PNG is lossless, and the low quality value only makes Qt's PNG writer compress harder; the
      // pixels are unchanged.
      if (!orvan::ProgramMark(size).save(path, "PNG", 9)) return fail(QStringLiteral("cannot write ") + path);
    }
    return 0;
  }

  QString error;
  // Fonts are loaded before both the sheet path and the drawing path; a failure ends the run with
  // the reason LoadFonts put into error.
  if (!drawpictures::LoadFonts(args.value(fontsOpt), &error)) return fail(error);
  // Made absolute so the relative path computed in writeQrc and the folder printed at the end do
  // not depend on how --out was spelled.
  const QString outDir = QDir(args.value(outOpt)).absolutePath();

  if (args.isSet(sheetOpt)) {
    QHash<QString, QImage> pictures;
    // Only regular files matching *.png are read, each keyed by its complete base name, so
    // "a.b.png" is keyed "a.b". Any file that does not decode ends the run before a sheet is
    // written.
    for (const QFileInfo& fi : QDir(outDir).entryInfoList({QStringLiteral("*.png")}, QDir::Files)) {
      QImage img(fi.absoluteFilePath());
      if (img.isNull()) return fail(QStringLiteral("unreadable ") + fi.absoluteFilePath());
      pictures.insert(fi.completeBaseName(), img);
    }
    QStringList missing;
    const QImage sheet = drawpictures::ContactSheet(pictures, &missing);
    // The sheet is saved even when pictures are missing, so the partial sheet can still be looked
    // at; the missing names are then reported with status 1.
    if (!sheet.save(args.value(sheetOpt))) return fail(QStringLiteral("cannot write ") + args.value(sheetOpt));
    if (!missing.isEmpty()) return fail(QStringLiteral("missing pictures: ") + missing.join(QLatin1String(", ")));
    return 0;
  }

  // mkpath also creates parent folders and succeeds when the folder already exists.
  if (!QDir().mkpath(outDir)) return fail(QStringLiteral("cannot create ") + outDir);
  const QList<drawpictures::Picture> pictures = drawpictures::DrawAll();
  for (const auto& pic : pictures) {
    const QString path = outDir + QLatin1Char('/') + pic.name + QStringLiteral(".png");
    // Each image is converted to non-premultiplied 32-bit ARGB before saving, so every PNG is
    // written from the same pixel format whatever DrawAll returned.
    if (!pic.image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG", 9))
      return fail(QStringLiteral("cannot write ") + path);
  }
  // The .qrc is written only after every PNG has saved, because any failing save returns before
  // this point.
  if (!writeQrc(args.value(qrcOpt), outDir, pictures)) return fail(QStringLiteral("cannot write ") + args.value(qrcOpt));
  // pictures.size() is a qsizetype; it is cast to long long so it matches %lld on every platform.
  std::printf("%lld pictures in %s\n", static_cast<long long>(pictures.size()), qPrintable(outDir));
  return 0;
}

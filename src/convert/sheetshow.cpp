/*
 * Hands exported workbooks to the user. OpenWithDesktop uses a replaceable opener held in a
 * function-local static and falls back to QDesktopServices when that opener is empty. ShowWorkbook
 * tries to open the file first, and otherwise asks where to save it and copies it there.
 * WriteAndShowWorkbook picks a fresh path under Temp, runs the writer under a wait cursor, and
 * then shows the result.
 */
#include "convert/sheetshow.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include "common/messages.h"
#include "common/paths.h"
#include "platform/clock.h"
#include "platform/prompter.h"

namespace orvan {

namespace {
// Built on first use; an empty std::function here means the desktop opens files.
FileOpener& opener() {
  static FileOpener o;
  return o;
}
}  // namespace

void SetFileOpener(FileOpener o) { opener() = std::move(o); }

bool OpenWithDesktop(const QString& path) {
  if (opener()) return opener()(path);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString NewWorkbookPath(const QString& stem) {
  const QString dir = paths().applicationDir + QStringLiteral("Temp/");
  QDir().mkpath(dir);
  const QString base = dir + stem + QLatin1Char('-') + Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString path = base + QStringLiteral(".xlsx");
  // A second export of the same stem in the same second gets the suffix -2, then -3, and so on.
  for (int n = 2; QFile::exists(path); ++n) path = base + QStringLiteral("-%1.xlsx").arg(n);
  return path;
}

bool ShowWorkbook(const QString& path) {
  if (OpenWithDesktop(path)) return true;
  FileRequest request;
  request.mode = FileRequest::SaveFile;
  request.caption = QStringLiteral("엑셀 파일 저장");
  request.filter = QStringLiteral("Excel 통합 문서 (*.xlsx)");
  request.fileName = QFileInfo(path).fileName();
  const std::optional<QString> target = prompter().chooseFile(request);
  if (!target) return false;
  // The target is removed first because QFile::copy does not overwrite an existing file.
  QFile::remove(*target);
  if (!QFile::copy(path, *target)) {
    ReportError(QStringLiteral("파일 출력에 실패했습니다."));
    return false;
  }
  return true;
}

bool WriteAndShowWorkbook(const QString& stem, const std::function<void(const QString& path)>& write) {
  const QString path = NewWorkbookPath(stem);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    write(path);
  } catch (const std::exception& e) {
    // The cursor is restored on both paths, before the error dialog and before the workbook is
    // shown.
    QGuiApplication::restoreOverrideCursor();
    ReportError(e);
    return false;
  }
  QGuiApplication::restoreOverrideCursor();
  return ShowWorkbook(path);
}

}  // namespace orvan

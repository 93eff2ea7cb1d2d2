#include "maint/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include "common/files.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/wait.h"
#include "maint/dbarchive.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/prompter.h"

namespace orvan {
namespace {

FreeSpaceProbe& probe() {
  static FreeSpaceProbe p;
  return p;
}

// Every question about media preselects Cancel: a program without a user
// (orvanctl) ends instead of asking for ever.
const QString kBackupCancelled = QStringLiteral("자료 백업 처리가 취소되었습니다.");
const QString kRestoreCancelled = QStringLiteral("자료 복구 작업이 취소되었습니다.");

QString cannotCreate(const QString& file, bool removable) {
  return removable ? QStringLiteral("파일 %1를 생성할 수 없습니다.\r\r디스켓이 기록 가능한 상태인지 확인하여 주십시오.").arg(file)
                   : QStringLiteral("파일 %1를 생성할 수 없습니다.\r\r확인하여 주십시오.").arg(file);
}

// A failed backup, restore or reorganise: the clerk reads what happened and
// what to do; the engine's and the archive library's own words, which name
// no remedy, go to the log beside it.
void reportFailure(const QString& what, const QString& remedy, const QString& detail) {
  WriteLog(what + QStringLiteral(" (") + detail + QLatin1Char(')'), true);
  ErrorBox(what + QStringLiteral("\r\n") + remedy);
}

const QString kDataKept = QStringLiteral("\r\n\r\n기존 자료는 그대로 보존되어 있습니다.");
const QString kChooseOther = QStringLiteral("다른 백업 파일을 선택하여 주십시오.") + kDataKept;
const QString kFreeRoom = QStringLiteral("디스크의 여유 공간과 쓰기 권한을 확인한 뒤 다시 실행하여 주십시오.");

// Whether a folder's medium has less room than `needed` bytes: a failed
// write there is then told as a full disk rather than a damaged file.
bool shortOfRoom(const QString& folder, qint64 needed) {
  const qint64 room = FreeSpaceOf(folder);
  return room >= 0 && room < needed;
}

QString volumeName(const QString& base, int n) { return base + QStringLiteral(".%1").arg(n, 3, 10, QLatin1Char('0')); }

qint64 sizeOf(const QString& file) {
  QFileInfo fi(file);
  return fi.exists() ? fi.size() : 0;
}

// Copies `count` bytes of `in` from its current position; false on any
// short read or write.
bool copyBytes(QFile& in, QFile& out, qint64 count) {
  char buf[1 << 16];
  while (count > 0) {
    const qint64 got = in.read(buf, qMin<qint64>(count, sizeof buf));
    if (got <= 0 || out.write(buf, got) != got) return false;
    count -= got;
  }
  return out.flush();
}

// Writes `count` bytes of `in` from `offset` into `file`; a file that cannot
// be written is offered again, under the name the user knows it by
// (`shown`, when the file is a temporary one), until the user cancels.
bool writePiece(QFile& in, qint64 offset, qint64 count, const QString& file, bool removable,
                const QString& shown = {}) {
  for (;;) {
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && in.seek(offset) && copyBytes(in, out, count)) return true;
    out.close();
    QFile::remove(file);
    if (AskButtons(cannotCreate(shown.isEmpty() ? file : shown, removable), Ok | Cancel, Cancel) != Ok) return false;
  }
}

// The staging folder of a restore or reorganise: cleared before, removed after.
class Stage {
 public:
  explicit Stage(const QString& dataDir) : dir_(WithSeparator(dataDir) + QStringLiteral("Temp/")) {
    QDir(dir_).removeRecursively();
    QDir().mkpath(dir_);
  }
  ~Stage() { QDir(dir_).removeRecursively(); }
  QString sub(const QString& name) const {
    QDir().mkpath(dir_ + name);
    return dir_ + name + QLatin1Char('/');
  }
  const QString& path() const { return dir_; }

 private:
  QString dir_;
};

// The work folders a backup, restore or reorganise that was killed left
// behind: a backup's copies and archive beside the program's data, a
// restore's or reorganise's stage in the data folder. Only called while the
// work lock is held (or by a lone caller), so none of them is still in use.
void clearAbandonedWorkFolders(const QString& dataDir) {
  const QString app = paths().applicationDir;
  if (!app.isEmpty())
    for (const QString& name : QDir(app).entryList({QStringLiteral("backup-??????")}, QDir::Dirs | QDir::Hidden))
      QDir(app + name).removeRecursively();
  QDir(WithSeparator(dataDir) + QStringLiteral("Temp/")).removeRecursively();
}

// Joins ".001", ".002", … and ".end" into `archive`. Volumes lying side by
// side are taken in turn; otherwise the user changes the medium between them.
bool joinVolumes(const QString& base, const QString& archive) {
  QFile out(archive);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    reportFailure(QStringLiteral("나누어 저장된 백업 파일을 합칠 수 없습니다."), kFreeRoom + kDataKept,
                  archive + QStringLiteral(": ") + out.errorString());
    return false;
  }
  auto append = [&](const QString& file) {
    QFile in(file);
    if (in.open(QIODevice::ReadOnly) && copyBytes(in, out, in.size())) return true;
    const QString detail =
        file + QStringLiteral(": ") + (in.error() != QFile::NoError ? in.errorString() : out.errorString());
    if (in.error() != QFile::NoError)
      reportFailure(QStringLiteral("백업 파일 %1을(를) 읽을 수 없습니다.").arg(QFileInfo(file).fileName()),
                    QStringLiteral("디스크 또는 파일에 이상이 있는지 확인하여 주십시오.") + kDataKept, detail);
    else
      reportFailure(QStringLiteral("나누어 저장된 백업 파일을 합칠 수 없습니다."), kFreeRoom + kDataKept, detail);
    return false;
  };
  auto cancel = [&] {
    out.close();
    QFile::remove(archive);
    InfoBox(kRestoreCancelled);
    return false;
  };
  const QString last = base + QStringLiteral(".end");
  for (int n = 1;; ++n) {
    const QString vol = volumeName(base, n);
    while (!QFileInfo::exists(vol))
      if (AskButtons(QStringLiteral("자료를 읽을 수 없습니다."), Ok | Cancel, Cancel) != Ok) return cancel();
    if (!append(vol)) return false;
    const QString next = volumeName(base, n + 1);
    while (QFileInfo::exists(vol) && !QFileInfo::exists(next) && !QFileInfo::exists(last))
      if (AskButtons(QStringLiteral("다음 디스켓을 넣으십시오."), Ok | Cancel, Cancel) != Ok) return cancel();
    if (!QFileInfo::exists(next) && QFileInfo::exists(last)) return append(last);
  }
}

// Pours `source` into a fresh blank database in the stage; the new file's
// path on success.
QString rebuildFrom(const QString& source, const Stage& stage) {
  ShowWait(QStringLiteral("초기 자료를 생성중입니다."));
  QString why;
  const QString fresh = stage.sub(QStringLiteral("new"));
  const QStringList names = ExtractDatabaseArchive(BlankDatabaseArchivePath(), fresh, &why);
  if (!names.contains(LiveDatabaseName())) {
    if (shortOfRoom(fresh, QFileInfo(BlankDatabaseArchivePath()).size() * 4))
      reportFailure(QStringLiteral("초기 자료를 만들 디스크 공간이 부족합니다."), kFreeRoom + kDataKept, why);
    else
      reportFailure(QStringLiteral("초기 자료 파일(BlankDb.bin)을 읽을 수 없습니다."),
                    QStringLiteral("프로그램을 다시 설치한 뒤 실행하여 주십시오.") + kDataKept,
                    BlankDatabaseArchivePath() + QStringLiteral(": ") + why);
    return {};
  }
  ShowProgress(QStringLiteral("자료 복사중..."), 0, TableCount(source), false);
  if (!PourDatabase(source, fresh + LiveDatabaseName(), [] { StepProgress(); }, &why)) {
    reportFailure(QStringLiteral("자료를 새 데이터베이스로 옮기지 못했습니다."), kFreeRoom + kDataKept, why);
    return {};
  }
  return fresh + LiveDatabaseName();
}

bool swapIn(const QString& rebuilt, const QString& dataDir, const Stage& stage, DatabaseHolder& holder,
            CommitWatch& watch, bool quietWhenChanged = false) {
  QString why;
  if (SwapInDatabase(rebuilt, dataDir, stage.sub(QStringLiteral("old")), holder, &why, &watch)) return true;
  if (quietWhenChanged && watch.changed()) return false;
  if (watch.changed())
    reportFailure(QStringLiteral("작업하는 동안 다른 프로그램이 자료를 바꾸었습니다."),
                  QStringLiteral("송수신이나 다른 작업이 끝난 뒤 다시 실행하여 주십시오.") + kDataKept, why);
  else
    reportFailure(QStringLiteral("자료를 새 자료로 바꾸지 못했습니다."),
                  QStringLiteral("다른 펌뱅킹 창, orvanctl 또는 예약된 송수신이 자료를 쓰고 있지 않은지 확인한 뒤 "
                                 "다시 실행하여 주십시오.") + kDataKept,
                  why);
  return false;
}

QString liveDatabase(const QString& dataDir) { return WithSeparator(dataDir) + LiveDatabaseName(); }

}  // namespace

void SetFreeSpaceProbe(FreeSpaceProbe p) { probe() = std::move(p); }

qint64 FreeSpaceOf(const QString& folder) {
  if (probe()) return probe()(folder);
  if (!QFileInfo(folder).isDir()) return -1;
  QStorageInfo info(folder);
  return info.isValid() && info.isReady() ? info.bytesAvailable() : -1;
}

QString BackupDateText() { return Today().toString(QStringLiteral("yyMMdd")); }

QString BackupFileName() { return QStringLiteral("FB") + BackupDateText() + QStringLiteral(".zip"); }

bool IsBackupFileName(const QString& name) {
  const QString n = name.toUpper();
  if (n.size() != 12 || !n.startsWith(QLatin1String("FB"))) return false;
  for (int i = 2; i < 8; ++i)
    if (n[i] < QLatin1Char('0') || n[i] > QLatin1Char('9')) return false;
  return n.endsWith(QLatin1String(".ZIP")) || n.endsWith(QLatin1String(".001"));
}

QString AskFileToOpen(const QString& caption, const QString& filter) {
  FileRequest req;
  req.mode = FileRequest::OpenFile;
  req.caption = caption;
  req.directory = paths().applicationDir;
  req.filter = filter;
  return prompter().chooseFile(req).value_or(QString());
}

QString BlankDatabaseArchivePath() { return paths().resourceDir + QStringLiteral("BlankDb.bin"); }

bool BackupDatabase(const QString& dataDir, const QString& folder) {
  QString target = folder;
  if (target.isEmpty()) {
    FileRequest req;
    req.mode = FileRequest::Folder;
    req.caption = QStringLiteral("자료를 저장할 폴더 선택");
    auto chosen = prompter().chooseFile(req);
    if (!chosen || chosen->isEmpty()) return false;
    target = *chosen;
  }
  target = WithSeparator(target);
  ShowWait(QStringLiteral("자료 백업을 준비중입니다"));
  clearAbandonedWorkFolders(dataDir);
  const QString date = BackupDateText();
  const QString base = target + QStringLiteral("FB") + date;
  const QString single = base + QStringLiteral(".zip");

  // The copies and the archive are made beside the program's data, never
  // on the target medium.
  const QString work = paths().applicationDir.isEmpty() ? QDir::tempPath() + QLatin1Char('/') : paths().applicationDir;
  QTemporaryDir tmp(work + QStringLiteral("backup-XXXXXX"));
  if (!tmp.isValid()) {
    reportFailure(QStringLiteral("백업 작업 폴더를 만들 수 없습니다."), kFreeRoom, work + QStringLiteral(": ") + tmp.errorString());
    return false;
  }
  ShowWait(QStringLiteral("자료 압축 처리중..."));
  QStringList copies;
  QString why;
  for (const QString& name :
       QDir(dataDir).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
    const QString copy = tmp.filePath(name);
    if (!SnapshotDatabase(WithSeparator(dataDir) + name, copy, &why)) {
      reportFailure(QStringLiteral("자료를 백업하기 위해 복사하지 못했습니다."), kFreeRoom, why);
      return false;
    }
    copies << copy;
  }
  const QString archive = tmp.filePath(QStringLiteral("backup.zip"));
  if (!WriteDatabaseArchive(copies, archive, &why)) {
    reportFailure(QStringLiteral("자료를 압축하지 못했습니다."), kFreeRoom, why);
    return false;
  }
  for (const QString& c : copies) QFile::remove(c);

  ShowWait(QStringLiteral("압축된 자료를 저장하고 있습니다"));
  QFile in(archive);
  if (!in.open(QIODevice::ReadOnly)) {
    reportFailure(QStringLiteral("압축된 백업 자료를 읽을 수 없습니다."), kFreeRoom, archive + QStringLiteral(": ") + in.errorString());
    return false;
  }
  const qint64 size = in.size();
  const qint64 room = FreeSpaceOf(target);
  if (room >= 0 && room + sizeOf(single) >= size) {
    // Written beside its name and renamed over it: the day's earlier backup
    // stays until the new one is complete.
    const QString part = single + QStringLiteral(".part");
    for (;;) {
      if (!writePiece(in, 0, size, part, false, single)) {
        InfoBox(kBackupCancelled);
        return false;
      }
      QFile::remove(single);
      if (QFile::rename(part, single)) return true;
      QFile::remove(part);
      if (AskButtons(cannotCreate(single, false), Ok | Cancel, Cancel) != Ok) {
        InfoBox(kBackupCancelled);
        return false;
      }
    }
  }

  // Volumes: each fills the room its medium has.
  qint64 left = size;
  int n = 0;
  QString last;
  while (left > 0) {
    ++n;
    const QString vol = volumeName(base, n);
    qint64 free = 0;
    for (;;) {
      // The day's earlier single archive keeps its room until the new backup
      // is whole: a cancel on the way leaves it as the day's backup.
      free = FreeSpaceOf(target);
      if (free >= 0) free += sizeOf(vol);
      if (free > 0) break;
      const QString ask = free < 0 ? QStringLiteral("디스켓을 넣어 주십시오.")
                                   : QStringLiteral("디스켓의 여유 공간이 부족합니다.\r\r다른 디스켓을 넣어 주십시오.");
      if (AskButtons(ask, Ok | Cancel, Cancel) != Ok) {
        InfoBox(kBackupCancelled);
        return false;
      }
    }
    const qint64 piece = qMin(free, left);
    if (!writePiece(in, size - left, piece, vol, true)) {
      InfoBox(kBackupCancelled);
      return false;
    }
    left -= piece;
    last = vol;
  }
  const QString final = base + (n == 1 ? QStringLiteral(".zip") : QStringLiteral(".end"));
  if (!QFile::rename(last, final)) {
    QFile::remove(final);
    if (!QFile::rename(last, final)) {
      ReportError(cannotCreate(final, true));
      return false;
    }
  }
  // Complete: an earlier single archive of the day on this medium is stale.
  if (n > 1) QFile::remove(single);
  return true;
}

bool RestoreDatabase(const QString& dataDir, DatabaseHolder& holder, const QString& file) {
  const QString chosen =
      !file.isEmpty() ? file
                      : AskFileToOpen(QStringLiteral("백업 파일 선택"),
                                      QStringLiteral("펌뱅킹 백업 파일 (FB*.*);;일반 백업 파일 (FB*.zip);;다중 백업 파일 (FB*.001)"));
  if (chosen.isEmpty()) return false;
  const QFileInfo fi(chosen);
  if (!IsBackupFileName(fi.fileName())) {
    InfoBox(QStringLiteral("백업 파일의 형식이 올바르지 않습니다."));
    return false;
  }
  if (!QFileInfo::exists(BlankDatabaseArchivePath())) return false;
  const QString folder = WithSeparator(fi.absolutePath());
  const QString base = folder + fi.fileName().left(8);
  QString archive = fi.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0 ? fi.absoluteFilePath()
                                                                                          : base + QStringLiteral(".zip");
  clearAbandonedWorkFolders(dataDir);
  Stage stage(dataDir);
  // Whatever is committed while the archive is read would be lost by the swap.
  CommitWatch watch(liveDatabase(dataDir));
  if (!QFileInfo::exists(archive) && fi.suffix() == QLatin1String("001")) {
    ShowWait(QStringLiteral("자료를 읽어 들이고 있습니다"));
    archive = stage.path() + QStringLiteral("joined.zip");
    if (!joinVolumes(base, archive)) return false;
  } else if (!QFileInfo(archive).isFile()) {
    InfoBox(QStringLiteral("자료를 읽을수가 없습니다.\r파일 또는 디스크에 이상이 있는지 확인하여 주십시오."));
    return false;
  }

  ShowWait(QStringLiteral("압축을 해제하고 있습니다"));
  QString why;
  const QString restored = stage.sub(QStringLiteral("restore"));
  const QStringList names = ExtractDatabaseArchive(archive, restored, &why);
  if (names.isEmpty()) {
    if (shortOfRoom(restored, QFileInfo(archive).size() * 2))
      reportFailure(QStringLiteral("백업 파일을 풀 디스크 공간이 부족합니다."), kFreeRoom + kDataKept, why);
    else
      reportFailure(QStringLiteral("백업 파일이 손상되었거나 펌뱅킹 백업 파일이 아니어서 풀 수 없습니다."), kChooseOther,
                    why);
    return false;
  }
  if (!names.contains(LiveDatabaseName())) {
    reportFailure(QStringLiteral("백업 파일에 펌뱅킹 자료가 들어 있지 않습니다."), kChooseOther,
                  archive + QStringLiteral(": ") + LiveDatabaseName() + QStringLiteral(" 파일이 없습니다."));
    return false;
  }
  if (!CheckOrvanDatabase(restored + LiveDatabaseName(), &why)) {
    reportFailure(QStringLiteral("백업 파일의 자료가 펌뱅킹 자료가 아니거나 이 프로그램에서 읽을 수 없는 형식입니다."),
                  kChooseOther, archive + QStringLiteral(": ") + why);
    return false;
  }
  const QString rebuilt = rebuildFrom(restored + LiveDatabaseName(), stage);
  if (rebuilt.isEmpty()) return false;
  ShowWait(QStringLiteral("기존 자료를 삭제하고 있습니다"));
  return swapIn(rebuilt, dataDir, stage, holder, watch);
}

bool ReorganiseDatabase(const QString& dataDir, DatabaseHolder& holder) {
  if (!QFileInfo::exists(BlankDatabaseArchivePath())) return false;
  ShowWait(QStringLiteral("자료 재정리를 준비중입니다."));
  clearAbandonedWorkFolders(dataDir);
  // A copy that something committed after is poured again from the start;
  // a database that never holds still for long is left as it is.
  constexpr int kAttempts = 3;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    Stage stage(dataDir);
    CommitWatch watch(liveDatabase(dataDir));
    const QString copy = stage.sub(QStringLiteral("copy")) + LiveDatabaseName();
    QString why;
    if (!SnapshotDatabase(liveDatabase(dataDir), copy, &why)) {
      reportFailure(QStringLiteral("자료를 재정리하기 위해 복사하지 못했습니다."), kFreeRoom + kDataKept, why);
      return false;
    }
    const QString rebuilt = rebuildFrom(copy, stage);
    if (rebuilt.isEmpty()) return false;
    if (swapIn(rebuilt, dataDir, stage, holder, watch, attempt < kAttempts)) {
      ShowWait(QStringLiteral("자료 재정리를 마무리중입니다."));
      return true;
    }
    if (!watch.changed()) return false;
  }
  return false;
}

}  // namespace orvan

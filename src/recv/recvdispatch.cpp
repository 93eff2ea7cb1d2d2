#include "recv/recvdispatch.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include "business/business.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/wait.h"
#include "comm/ediconfig.h"
#include "comm/sendjournal.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "forms/forms.h"
#include "platform/clock.h"

namespace orvan {

namespace {

struct KiGwanRow {
  QString part, bankId, recvName, consentName, name;
  qint64 id = 0;
};

std::vector<KiGwanRow> readInstitutions(TFbDM& dm) {
  const QSqlDatabase db = dm.db();
  const bool consent = ColumnExists(db, QStringLiteral("KiGwan"), QStringLiteral("TREGISTERIN"));
  QSqlQuery q = ExecSql(db, QStringLiteral("SELECT Part, BankID, RecvName, %1, KiGwanName, KiGwanID FROM KiGwan ORDER BY Part, KiGwanID")
                                .arg(consent ? QStringLiteral("TREGISTERIN") : QStringLiteral("''")));
  std::vector<KiGwanRow> rows;
  while (q.next())
    rows.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                    q.value(3).toString().trimmed(), q.value(4).toString(), q.value(5).toLongLong()});
  return rows;
}

int sendVersionOf(TFbDM& dm, const QString& bankId) {
  if (!ColumnExists(dm.db(), QStringLiteral("BankCode"), QStringLiteral("SENDVERSION"))) return 0;
  QSqlQuery q = ExecSql(dm.db(), QStringLiteral("SELECT SENDVERSION FROM BankCode WHERE ID = ?"), {bankId});
  return q.next() ? q.value(0).toString().trimmed().toInt() : 0;
}

// Plain files of the folder by upper-cased name: names are compared as the
// program always has, without regard to case.
QHash<QString, QString> plainFiles(const QString& dir) {
  QHash<QString, QString> out;
  for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
    out.insert(fi.fileName().toUpper(), fi.fileName());
  return out;
}

std::vector<RecvFile> kindList(const RecvKind& kind, const std::vector<KiGwanRow>& rows, const QString& dir,
                               const QHash<QString, QString>& files) {
  std::vector<RecvFile> list;
  for (const KiGwanRow& r : rows) {
    if (!kind.consentNames && r.part != kind.part) continue;
    if (kind.bankFilter != QLatin1String("FF") && r.bankId != kind.bankFilter) continue;
    const QString wanted = (kind.consentNames ? r.consentName : r.recvName).toUpper();
    if (wanted.isEmpty()) continue;
    auto it = files.constFind(wanted);
    if (it == files.constEnd()) continue;
    // Every institution naming the file may have batches in it; the first
    // row names the file in the report.
    bool listed = false;
    for (RecvFile& f : list)
      if (f.name == it.value()) {
        f.kiGwanIds << r.id;
        listed = true;
      }
    if (listed) continue;
    RecvFile file{dir + it.value(), it.value(), r.part, r.bankId, 0, r.name};
    file.kiGwanIds << r.id;
    list.push_back(file);
  }
  if (kind.fixedNameBank.size() && !kind.consentNames) {
    auto it = files.constFind(kind.fixedName);
    if (it != files.constEnd())
      list.insert(list.begin(), RecvFile{dir + it.value(), it.value(), kind.part, kind.fixedNameBank, 0, {}});
  }
  return list;
}

// Moves the file into Old/ under its name with the time stamp (a further
// suffix when that is taken); a failure leaves it where it was.
bool archiveFile(const QString& dir, const QString& name, QString* error) {
  const QString stamped = name + QLatin1Char('_') + Now().toString(QStringLiteral("yyyyMMddHHmmss"));
  return !ArchiveFile(dir + name, dir + QStringLiteral("Old/"), stamped, {}, true, error).isEmpty();
}

QString withSlash(QString dir) {
  dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

void refreshTables(TFbDM& dm, const QSet<QString>& tables) {
  if (tables.isEmpty()) return;
  DbTable::noteExternalWrite();
  // Masters first: a master whose current row moves reloads its details
  // itself, and a 100,000-line detail is worth loading once, not twice.
  std::vector<std::pair<int, DbTable*>> open;
  for (const QString& name : tables) {
    DbTable& t = dm.table(name);
    if (!t.isOpen()) continue;
    int depth = 0;
    for (const DbTable* m = t.master(); m && depth < 16; m = m->master()) ++depth;
    open.emplace_back(depth, &t);
  }
  std::stable_sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<quint64> loads;
  for (const auto& [depth, t] : open) loads.push_back(t->loadCount());
  for (size_t i = 0; i < open.size(); ++i)
    if (open[i].second->loadCount() == loads[i]) open[i].second->refresh();
}

}  // namespace

void ReportUnmatched(TEdiReport& report, const RecvFile& file, const QStringList& unmatched) {
  // A file of a hundred thousand lines could answer another batch
  // altogether: the window names the first ones, the log every one.
  constexpr int kShown = 50;
  for (int i = 0; i < unmatched.size(); ++i) {
    WriteLog(file.name + QStringLiteral(": ") + unmatched[i], true);
    if (i < kShown)
      report.ShowRecvInfoRemark({RecvInfoInstitution(file.kiGwanName), file.name, kRecvInfoUnmatched, -1}, unmatched[i]);
  }
  if (unmatched.size() > kShown)
    report.ShowRecvInfoRemark({RecvInfoInstitution(file.kiGwanName), file.name, kRecvInfoUnmatched,
                               int(unmatched.size() - kShown)},
                              QStringLiteral("그 밖에 맞는 거래인이 없는 결과 %1건은 로그 파일에 있습니다")
                                  .arg(unmatched.size() - kShown));
}

static QByteArray fingerprintOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw RecvFileError(QStringLiteral("파일을 열 수 없습니다 (%1)").arg(f.errorString()));
  return SendJournal::Fingerprint(f.readAll());
}

int RecvProbe::firstLineLength() {
  if (firstLine_) return *firstLine_;
  QFile f(file.path);
  if (!f.open(QIODevice::ReadOnly)) throw RecvFileError(QStringLiteral("파일을 열 수 없습니다 (%1)").arg(f.errorString()));
  QByteArray line = f.readLine(4096);
  if (line.endsWith('\n')) line.chop(1);
  if (line.endsWith('\r')) line.chop(1);
  firstLine_ = int(line.size());
  return *firstLine_;
}

std::vector<RecvKind> RecvRoutingTable() {
  std::vector<RecvKind> table;
  for (const ReceiveStep& step : ReceiveSteps()) {
    const BusinessReceive& r = step.receive;
    RecvKind kind;
    kind.id = r.id;
    kind.part = r.part;
    kind.bankFilter = r.bankFilter;
    kind.checkingText = r.checkingText;
    kind.processingText = r.processingText;
    kind.consentNames = r.consentNames;
    kind.fixedName = r.fixedName;
    kind.fixedNameBank = r.fixedNameBank;
    kind.readsBankVersion = r.readsBankVersion;
    kind.refresh = step.business->refreshAfterReceive;
    table.push_back(std::move(kind));
  }
  return table;
}

bool ProcessRecvFiles(TFbDM& dm, TEdiReport& report, RecvRunSummary* summary) {
  return ProcessRecvFilesIn(paths().recvDir, dm, report, summary);
}

bool ProcessRecvFilesIn(const QString& recvDir, TFbDM& dm, TEdiReport& report, RecvRunSummary* summary) {
  RecvRunSummary local;
  RecvRunSummary& sum = summary ? *summary : local;
  sum = {};
  const QString dir = withSlash(recvDir);
  const QHash<QString, QString> files = plainFiles(dir);
  if (files.isEmpty()) return true;

  report.ShowStatus(QStringLiteral("수신 처리를 준비중입니다."));
  std::vector<KiGwanRow> institutions;
  try {
    institutions = readInstitutions(dm);
  } catch (const DbError& e) {
    CloseWait();
    report.ShowError(QStringLiteral("수신 자료 처리 실패. 기관 정보를 읽을 수 없습니다: %1").arg(e.text()));
    return false;
  }

  SendJournal journal(dm);
  QHash<QString, QByteArray> applied;  // file name -> fingerprint, forgotten once archived
  QSet<QString> claimed;  // upper-cased names already taken by a list
  QSet<QString> kept;     // names left in the receive directory
  QSet<QString> refresh;  // tables of the businesses whose files were applied
  for (const RecvKind& kind : RecvRoutingTable()) {
    if (!kind.checkingText.isEmpty()) report.ShowStatus(kind.checkingText);
    std::vector<RecvFile> list = kindList(kind, institutions, dir, files);
    if (!list.empty() && !kind.processingText.isEmpty()) report.ShowStatus(kind.processingText);
    for (RecvFile& file : list) {
      // A name that several institution rows give is one file: read it once.
      const QString key = file.name.toUpper();
      if (claimed.contains(key)) continue;
      claimed.insert(key);

      // A row of its own, so the name and the reason outlast the statuses
      // that follow.
      auto refuse = [&](const QString& reason) {
        report.ShowRecvInfoRemark({RecvInfoInstitution(file.kiGwanName), file.name, kRecvInfoNotProcessed, -1},
                                  QStringLiteral("처리 안됨: %1 - 수신 디렉토리에 남겨 두었습니다.").arg(reason));
        kept.insert(file.name);
        ++sum.kept;
      };
      try {
        if (kind.readsBankVersion) file.sendVersion = sendVersionOf(dm, file.bankId);
        RecvProbe probe(&dm, file);
        const ReceivedForm* form = ReceivedFormFor(kind.id, probe);
        if (!form || !form->reader) {
          refuse(QStringLiteral("이 수신 양식은 아직 처리할 수 없습니다"));
        } else if (const QByteArray fp = fingerprintOf(file.path); journal.WasApplied(fp)) {
          // Applied by a run that stopped before archiving it: archived now, not applied twice.
          applied.insert(file.name, fp);
          report.ShowStatus(QStringLiteral("%1: 이미 처리된 파일이므로 보관만 합니다.").arg(file.name));
        } else {
          RecvContext ctx{dm, PublishedLoginID(), Today(), {}, {}, {}};
          {
            // On disk before the file is archived as processed.
            DurableCommits durable(dm.db());
            DbTransaction tx(dm.db());
            form->reader(ctx, file);
            journal.NoteApplied(fp, file.name);
            tx.commit();
          }
          applied.insert(file.name, fp);
          for (const QString& t : kind.refresh) refresh.insert(t);
          for (const TRecvInfo& info : ctx.reports) report.ShowRecvInfo(info);
          for (const QString& note : ctx.notes) report.ShowError(note);
          ReportUnmatched(report, file, ctx.unmatched);
          ++sum.applied;
        }
      } catch (const RecvFileError& e) {
        refuse(e.reason());
      } catch (const DbError& e) {
        refuse(QStringLiteral("데이터베이스 오류 (%1)").arg(e.text()));
      }
      StepProgress();
    }
  }

  // Open grids on the batches show what was received.
  refreshTables(dm, refresh);
  dm.FlushAllTables();
  if (kept.isEmpty())
    report.ShowStatus(QStringLiteral("수신 자료 처리 완료."));
  else
    report.ShowError(QStringLiteral("수신 자료 처리 실패. 처리하지 못한 파일 %1개는 수신 디렉토리에 남겨 두었습니다.")
                         .arg(kept.size()));

  // Everything else goes to the archive, also the files no list claimed,
  // from the last name to the first.
  QStringList names;
  for (const QString& n : files) names << n;
  names.sort();
  for (auto it = names.crbegin(); it != names.crend(); ++it) {
    if (kept.contains(*it)) continue;
    QString error;
    if (archiveFile(dir, *it, &error)) {
      ++sum.archived;
      if (applied.contains(*it)) {
        try {
          journal.Forget(applied.value(*it));
        } catch (const DbError&) {
          // Kept: a file of the same content would only be archived, not applied.
        }
      }
    }
    else
      report.ShowError(QStringLiteral("%1: Old 디렉토리에 보관하지 못해 수신 디렉토리에 남겨 두었습니다 (%2)")
                           .arg(*it, error));
  }
  CloseWait();
  return true;
}

void InstallReceiveProcessing() {
  // A file left unprocessed makes the run a failure for headless callers.
  SetReceiveProcessor([](TFbDM& dm, TEdiReport& report) {
    RecvRunSummary summary;
    return ProcessRecvFiles(dm, report, &summary) && summary.kept == 0;
  });
}

}  // namespace orvan

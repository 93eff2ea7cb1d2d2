/*
 * Runs a company-file import into a batch's lines. RunLineImport reads the records under a wait
 * window through ReadImportRecords, sets up the step from ShowImportProgress and hands each record
 * to ImportLines. ImportLines cuts each record with the caller's RecordCutter and inserts it
 * inside one transaction. Cutters use ImportDate, ImportAmount, WithoutHyphens and the ImportCodes
 * lookups on single items. Entries for orvanctl go into one list held by ctlImports, which
 * CtlLineImportOf and CtlLineImportBusinesses read; BatchCtlLineImport builds the usual entry,
 * which checks the master row before the importer runs and recounts the batch afterwards.
 */
#include "convert/lineimport.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <vector>

#include "batches/batchops.h"
#include "business/business.h"
#include "common/conversions.h"
#include "common/messages.h"
#include "common/wait.h"
#include "convert/workbook.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "db/table.h"

namespace orvan {

LineImport ImportLines(TFbDM& dm, const LineImportTarget& target, const ConversionLayout& layout,
                       const QList<QByteArray>& records, const RecordCutter& cut, const std::function<void()>& step) {
  LineImport result;
  const TableDef* def = FindTableDef(target.table);
  // An unknown lines table is thrown before any transaction is opened, so nothing is written.
  if (!def) throw DbError(DbError::Engine, QStringLiteral("no table: ") + target.table);
  QSqlDatabase db = dm.db();
  DbTransaction transaction(db);
  // Numbering goes on after every stored line, whatever the caller counted.
  QSqlQuery last = ExecSql(db, QStringLiteral("SELECT MAX(ID) FROM %1 WHERE %2 = ?").arg(target.table, target.link),
                           {target.batchId});
  // The larger of the caller's number and the stored maximum wins: with the caller at 40 and lines
  // up to 45 stored, the next line gets ID 46. A batch with no lines yields NULL, which is read as
  // 0.
  result.highestLineId = std::max(target.highestLineId, last.next() ? last.value(0).toInt() : 0);
  for (const QByteArray& record : records) {
    RecordOutcome line = cut(record, layout);
    // A refusal stops at this record; the lines stored before it are still committed below.
    if (line.refused) {
      result.refused = true;
      result.refusal = line.reason;
      break;
    }
    // A record with error-list entries is counted in left and skipped without touching the
    // numbering, and the progress step still moves.
    if (!line.listed.isEmpty()) {
      result.listed << line.listed;
      ++result.left;
      if (step) step();
      continue;
    }
    // The three prepends leave the order link, ID, State, then the cutter's columns, so the bind
    // index below matches the column list.
    line.values.prepend({QStringLiteral("State"), 1});
    line.values.prepend({QStringLiteral("ID"), result.highestLineId + 1});
    line.values.prepend({target.link, target.batchId});
    QStringList columns;
    for (const auto& [column, value] : line.values) columns << column;
    try {
      // The placeholders are one "?" plus ",?" for each further column: five columns give
      // "?,?,?,?,?".
      SqlStatement insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                                  .arg(target.table, columns.join(QLatin1Char(',')),
                                       QStringLiteral(",?").repeated(columns.size() - 1)));
      for (int i = 0; i < line.values.size(); ++i) {
        // Columns the table definition knows are converted with ToStored; any other value is bound
        // as the cutter gave it.
        const Column* c = def->column(line.values[i].first);
        insert.bind(i, c ? ToStored(*c, line.values[i].second) : line.values[i].second);
      }
      insert.step();
    } catch (const DbError& e) {
      result.failure = e.text();
      break;
    }
    // The number moves only after a successful insert, so a skipped or failed record leaves no gap
    // in the IDs.
    ++result.highestLineId;
    ++result.stored;
    if (step) step();
  }
  transaction.commit();
  DbTable::noteExternalWrite(target.table);
  return result;
}

std::optional<QList<QByteArray>> ReadImportRecords(const QString& fileName, int recLen) {
  // On success the wait window stays up; RunLineImport closes it.
  ShowWait(QStringLiteral("자료 변환 처리 준비중입니다."));
  try {
    return ReadRecords(fileName, recLen);
  } catch (const SheetError& e) {
    CloseWait();
    ReportError(QString::fromStdString(e.what()));
    return std::nullopt;
  }
}

std::function<void()> ShowImportProgress(int records) {
  // Up to a thousand records the window counts each one; beyond, it moves
  // in steps of a thousandth and shows the percentage, as a repaint per
  // record would cost more than the record.
  const int every = std::max(1, (records + 999) / 1000);
  // For example, 2500 records give every = 3 and a maximum of 834 steps: the 833 multiples of
  // three up to 2499, plus the last record, which taken == records catches.
  ShowProgress(QStringLiteral("자료 변환 처리중..."), 0, (records + every - 1) / every, every == 1);
  return [records, every, taken = 0]() mutable {
    if (++taken % every == 0 || taken == records) StepProgress();
  };
}

LineImport RunLineImport(TFbDM& dm, const LineImportTarget& target, const ConversionLayout& layout,
                         const QString& fileName, const RecordCutter& cut) {
  LineImport result;
  result.highestLineId = target.highestLineId;
  // Closer closes the wait window on every return path, the early one for an unreadable file
  // included.
  struct Closer {
    ~Closer() { CloseWait(); }
  } closer;
  const std::optional<QList<QByteArray>> records = ReadImportRecords(fileName, layout.recLen);
  if (!records) return result;
  try {
    result = ImportLines(dm, target, layout, *records, cut, ShowImportProgress(int(records->size())));
  } catch (const DbError& e) {
    CloseWait();
    ReportError(e);
    // On a database error no line counts as stored, and the caller's highest line number comes
    // back with the error text as failure.
    return LineImport{0, target.highestLineId, {}, false, e.text()};
  }
  CloseWait();
  // The count box follows the failure or refusal box in every case and gives the lines that were
  // stored.
  if (!result.failure.isEmpty()) ErrorBox(QStringLiteral("자료 변환 처리에 실패했습니다."));
  else if (!result.refusal.isEmpty()) WarnBox(result.refusal);
  InfoBox(QStringLiteral("총 %1 건의 자료가 변환되었습니다.").arg(result.stored));
  return result;
}

std::optional<QDate> ImportDate(QString item) {
  item = item.trimmed();
  item.remove(QLatin1Char('-'));
  // Any length other than six or eight after the hyphens are removed is no date; a ten-character
  // item with two hyphens becomes eight characters.
  if (item.size() != 6 && item.size() != 8) return std::nullopt;
  // Six digits are a two-digit year, as the received files write it.
  const QDate d = ParseFileDate(item.toLatin1(), item.size() == 8);
  // A result of 1990-01-01 from ParseFileDate is taken as no date, so that day itself is never
  // accepted.
  if (d == QDate(1990, 1, 1)) return std::nullopt;
  return d;
}

std::optional<qint64> ImportAmount(QString item) {
  // Separators and backslashes go before trimming, so "1,234,000" is checked as "1234000".
  item.remove(QLatin1Char(','));
  item.remove(QLatin1Char('\\'));
  item = item.trimmed();
  // Only an empty item is 0; a sign, an inner blank or a letter fails the pattern below.
  if (item.isEmpty()) return 0;
  static const QRegularExpression digits(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
  // Fifteen digits of won are beyond any line; more would not stay exact.
  const qsizetype whole = item.contains(QLatin1Char('.')) ? item.indexOf(QLatin1Char('.')) : item.size();
  if (!digits.match(item).hasMatch() || whole > 15) return std::nullopt;
  return TextToAmount(item);
}

QString WithoutHyphens(QString item) {
  item.remove(QLatin1Char('-'));
  item.remove(QLatin1Char(' '));
  return item.trimmed();
}

ImportCodes::ImportCodes(TFbDM& dm, const QString& batchBank) {
  // A bank code listed twice keeps the later name, as QHash::insert replaces the earlier one.
  QSqlQuery banks = ExecSql(dm.db(), QStringLiteral("SELECT ID, Name FROM BankCode"));
  while (banks.next()) bankNames_.insert(banks.value(0).toString().trimmed(), banks.value(1).toString().trimmed());
  // Kind and ID are joined without a separator, which is the key isCode builds.
  QSqlQuery codes = ExecSql(dm.db(), QStringLiteral("SELECT Kind, ID FROM FBCodes WHERE BankID IN (?, '00')"),
                            {batchBank.trimmed()});
  while (codes.next()) codes_.insert(codes.value(0).toString().trimmed() + codes.value(1).toString().trimmed());
}

namespace {
std::vector<CtlLineImport>& ctlImports() {
  // A function-local list is built on first use, so registrations running from other files' static
  // initializers find it ready.
  static std::vector<CtlLineImport> imports;
  return imports;
}
}  // namespace

void RegisterCtlLineImport(CtlLineImport import) { ctlImports().push_back(std::move(import)); }

CtlLineImport BatchCtlLineImport(const QString& businessKey, const BusinessDescriptor& (*describe)(),
                                 const BatchRules& (*rules)(), const QString& layoutTable, BatchLineImporter importer) {
  return {businessKey, layoutTable,
          [describe, rules, importer](TFbDM& dm, int batchId, const ConversionLayout& layout, const QString& file,
                                      LineImport& done, QString* why) {
            const BusinessDescriptor& business = describe();
            QSqlQuery q = ExecSql(dm.db(), QStringLiteral("SELECT State, BankID FROM %1 WHERE ID = ?")
                                               .arg(business.masterTable),
                                  {batchId});
            // why must not be null: each refusal writes through it.
            if (!q.next()) {
              *why = QStringLiteral("no %1 batch %2").arg(business.key).arg(batchId);
              return false;
            }
            // A batch at State 2 or above is refused before the importer is called.
            if (q.value(0).toInt() >= 2) {
              *why = QStringLiteral("batch %1 has been sent; its lines stay as they are").arg(batchId);
              return false;
            }
            const QString bank = q.value(1).toString().trimmed();
            BatchOperations ops(dm, business, rules());
            // The importer starts after the highest line number the business's operations report,
            // and the batch is recounted once the importer returns, whatever it stored.
            done = importer(dm, batchId, bank, ops.highestLineId(batchId), layout, file);
            ops.recount(batchId);
            return true;
          }};
}

const CtlLineImport* CtlLineImportOf(const QString& business) {
  // The first registration with the key wins; the pointer points into the list and holds only
  // while no further registration grows it.
  for (const CtlLineImport& i : ctlImports())
    if (i.business == business) return &i;
  return nullptr;
}

QStringList CtlLineImportBusinesses() {
  QStringList keys;
  for (const CtlLineImport& i : ctlImports()) keys << i.business;
  // Sorted for listing; a key registered twice appears twice.
  keys.sort();
  return keys;
}

}  // namespace orvan

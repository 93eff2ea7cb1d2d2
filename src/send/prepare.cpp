/*
 * Prepares the send files of every batch business. PrepareSendFiles empties the send and result
 * directories, then walks SendBusinesses in order; each business is handled either by its
 * installed own step or by runBusiness. For each master row, runBusiness reads the batch's lines,
 * picks the bank's send form, lets its writer make the bytes and appends them to the file the
 * batch's SendName names. Rowids of written masters and lines gather in written_, and
 * attributeNewRows credits those recorded since the previous append to the file last appended, in
 * byFile_. Batches that cannot be written go to unsent_ and onto the report with their reason.
 */
#include "send/prepare.h"

#include <QFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

#include "common/files.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/wait.h"
#include "comm/ediconfig.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "business/business.h"
#include "forms/forms.h"

namespace orvan {
namespace {

// Exact name first; on a miss, the first key equal to it ignoring case, and an invalid QVariant
// when none matches.
QVariant valueOf(const QVariantHash& row, const QString& name) {
  auto it = row.constFind(name);
  if (it != row.constEnd()) return it.value();
  for (auto i = row.constBegin(); i != row.constEnd(); ++i)
    if (i.key().compare(name, Qt::CaseInsensitive) == 0) return i.value();
  return {};
}

// Reads the rows of one table with their rowids, every column by the name
// the database gives it.
class RowReader {
 public:
  // Every column, or those of `only` that the table has.
  RowReader(const QSqlDatabase& db, const QString& table, const QString& condition, const QStringList& order,
            const QStringList& only = {}) {
    // rowid is selected first, so the column at index i of names_ is statement column i + 1; the
    // other names are quoted as identifiers.
    const QSqlRecord rec = db.record(table);
    QStringList select{QStringLiteral("rowid")};
    for (int i = 0; i < rec.count(); ++i) {
      if (!only.isEmpty() && !only.contains(rec.fieldName(i), Qt::CaseInsensitive)) continue;
      names_ << rec.fieldName(i);
      select << QLatin1Char('"') + rec.fieldName(i) + QLatin1Char('"');
    }
    // The table name and condition enter the SQL as given; values come only through bind, by
    // position from 0, in the order of the condition's placeholders.
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(select.join(QLatin1Char(',')), table);
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
    st_ = std::make_unique<SqlStatement>(db, sql);
  }
  void bind(const QVariantList& values) {
    st_->reset(true);
    for (int i = 0; i < values.size(); ++i) st_->bind(i, values[i]);
  }
  bool next() { return st_->step(); }
  qint64 rowid() const { return st_->intValue(0); }
  // Every row is a copy of one hash with all the names, its values then
  // replaced in the copy's own order: a copy takes the names' hashes with
  // it, and a batch may hold a hundred thousand lines.
  QVariantHash row() const {
    // Built on the first row: columnOf_[k] is the statement column of the k-th key in shape_'s
    // iteration order, e.g. names {A, B} iterated as B, A give columnOf_ {2, 1}.
    if (shape_.isEmpty()) {
      for (const QString& n : names_) shape_.insert(n, QVariant());
      for (auto it = shape_.cbegin(); it != shape_.cend(); ++it) columnOf_.push_back(names_.indexOf(it.key()) + 1);
    }
    QVariantHash h = shape_;
    int i = 0;
    for (auto it = h.begin(); it != h.end(); ++it) it.value() = st_->value(columnOf_[i++]);
    return h;
  }

 private:
  QStringList names_;
  std::unique_ptr<SqlStatement> st_;
  mutable QVariantHash shape_;
  mutable std::vector<int> columnOf_;
};

// ("a = ?", "") gives "a = ?"; ("x = ?", "y > 0") gives "(x = ?) AND (y > 0)".
QString andConditions(const QString& a, const QString& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return QLatin1Char('(') + a + QStringLiteral(") AND (") + b + QLatin1Char(')');
}

// The name becomes a file of the send directory; anything but a plain
// file name would write elsewhere, into a folder, or fail for every batch.
QString sendNameProblem(const QString& name, const QString& sendDir) {
  // A name the general check accepts is still refused when the send directory holds a folder of
  // that name; an empty result means the name is accepted.
  if (QString problem = SendFileNameProblem(name); !problem.isEmpty()) return problem;
  if (QFileInfo(sendDir + name).isDir())
    return QStringLiteral("송신명 \"%1\"은(는) 송신 디렉토리의 폴더 이름입니다.").arg(name);
  return {};
}

struct InstalledSteps {
  QHash<QString, SendOwnStep> ownSteps;
};

// Writers are installed by the business folders while the program's static
// objects are built, before any descriptor may be read.
InstalledSteps& installed() {
  // A function-local static is built on first use, so installing from other static objects does
  // not depend on the order in which files' statics are built.
  static InstalledSteps steps;
  return steps;
}

bool knownKey(const QString& key) {
  for (const SendStep& s : SendSteps())
    if (s.send.key == key) return true;
  return false;
}

// The names of a code kind for a bank: the bank's own codes first, then
// those of bank "00", then any bank's.
QHash<QString, QString> codeNames(const QSqlDatabase& db, const QString& bankId, const QString& kind) {
  // Rows come ordered bank, then "00", then the rest by BankID, and only the first name of each
  // trimmed ID is kept: an ID named by both "00" and bankId gets bankId's name.
  QHash<QString, QString> names;
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("SELECT ID, Name FROM FBCodes WHERE Kind = ? ORDER BY "
                                       "CASE WHEN BankID = ? THEN 0 WHEN BankID = ? THEN 1 ELSE 2 END, BankID"),
                        {kind, bankId, QStringLiteral("00")});
  while (q.next()) {
    const QString id = q.value(0).toString().trimmed();
    if (!names.contains(id)) names.insert(id, q.value(1).toString());
  }
  return names;
}

}  // namespace

// One entry per send step, in SendSteps order; the step's part overrides its business's part, and
// the own step is looked up by send key, empty when none is installed.
std::vector<SendBusiness> SendBusinesses() {
  std::vector<SendBusiness> table;
  const InstalledSteps& steps = installed();
  for (const SendStep& step : SendSteps()) {
    const BusinessSend& s = step.send;
    SendBusiness b;
    b.business = step.business->key;
    b.key = s.key;
    b.name = s.name;
    b.part = s.part.isEmpty() ? step.business->part : s.part;
    b.masterTable = step.business->masterTable;
    b.lineTable = step.business->lineTable;
    b.masterCondition = s.masterCondition;
    b.masterValues = s.masterValues;
    b.lineCondition = s.lineCondition;
    b.lineValues = s.lineValues;
    b.lineColumns = s.lineColumns;
    b.checkingStatus = s.checkingStatus;
    b.writingStatus = s.writingStatus;
    b.locatesBank = s.locatesBank;
    b.ownStep = steps.ownSteps.value(s.key);
    table.push_back(std::move(b));
  }
  return table;
}

// An empty step removes the installed one; false only when descriptors exist and none has the key.
bool InstallSendOwnStep(const QString& key, SendOwnStep step) {
  // Before main() the descriptors may not all be there: the key is taken on trust.
  if (!Businesses().empty() && !knownKey(key)) return false;
  if (step)
    installed().ownSteps.insert(key, std::move(step));
  else
    installed().ownSteps.remove(key);
  return true;
}

QHash<QString, QString> SendCodeNames(const QSqlDatabase& db, const QString& bankId, const QString& kind) {
  return codeNames(db, bankId, kind);
}

TSendPreparation::TSendPreparation(TFbDM& dm, TEdiReport& report) : dm_(dm), report_(report) {}

// Everything from a previous run is cleared first, so the same object can prepare again.
bool TSendPreparation::PrepareSendFiles() {
  written_.clear();
  byFile_.clear();
  lastFile_.clear();
  attributed_.clear();
  unsent_.clear();
  writtenBatches_ = 0;
  SendVersion = 0;
  HasCollectionTransfer = false;
  report_.ShowStatus(QStringLiteral("송신 처리 준비중입니다."));
  // Dropping the recorded rows on failure means no row counts as sent.
  auto fail = [this] {
    written_.clear();
    byFile_.clear();
    report_.ShowError(QStringLiteral("송신 자료 생성 실패."));
    return false;
  };
  // The directories are emptied below: only ones the settings accept.
  if (!ApplyEdiConfig()) return fail();
  sendDir_ = paths().sendDir;
  resultDir_ = paths().resultDir;
  loginId_ = PublishedLoginID();
  if (sendDir_.isEmpty() || resultDir_.isEmpty()) return fail();

  bool countedBankBatches = false;
  try {
    // Clearing happens inside the try, so a database error while preparing any business ends the
    // run through fail.
    if (!ClearFolder(sendDir_) || !ClearFolder(resultDir_)) return fail();
    for (const SendBusiness& b : SendBusinesses())
      if (!runBusiness(b, countedBankBatches)) return fail();
  } catch (const DbError& e) {
    ReportError(e);
    return fail();
  }
  // Rows recorded after the last append are credited to that file here, since no later append does
  // it.
  attributeNewRows();
  // Success means at least one file in the send directory; otherwise the message separates batches
  // found but no file made (a bank-locating business had masters) from nothing to send.
  if (CountFiles(sendDir_) > 0) return true;
  report_.ShowStatus(countedBankBatches ? QStringLiteral("생성된 송신 파일이 없습니다.")
                                          : QStringLiteral("송신할 자료가 없습니다."));
  return false;
}

bool TSendPreparation::runBusiness(const SendBusiness& b, bool& countedBankBatches) {
  // An own step replaces everything below; its false ends the whole preparation.
  if (b.ownStep) return b.ownStep(*this);
  const QSqlDatabase db = dm_.db();
  // A business whose master table does not exist is skipped, not failed.
  if (!TableExists(db, b.masterTable)) return true;
  if (!b.checkingStatus.isEmpty()) report_.ShowStatus(b.checkingStatus);

  const TableDef* masterDef = FindTableDef(b.masterTable);
  struct Master {
    qint64 rowid;
    QVariantHash row;
  };
  std::vector<Master> masters;
  {
    // The reader lives in this block, so its statement is gone before the per-batch snapshots
    // begin.
    RowReader r(db, b.masterTable, b.masterCondition, masterDef ? masterDef->order : QStringList());
    r.bind(b.masterValues);
    while (r.next()) masters.push_back({r.rowid(), r.row()});
  }
  if (masters.empty()) return true;
  if (b.locatesBank) countedBankBatches = true;

  // Whether any batch of the business can be written at all.
  bool formWriters = false;
  // True when any send form of this business has a writer, whatever its bank.
  for (const SendForm& f : SendForms())
    if (f.business == b.business && f.writer) formWriters = true;

  // A business without lines and without its own step sends row by row
  // (the consent requests): one summary row says they are waiting.
  if (!formWriters && b.lineTable.isEmpty()) {
    // One summary entry covers all masters, with their number as the count.
    ReportUnsent({b.name,
                  b.masterTable,
                  {},
                  b.name,
                  {},
                  static_cast<int>(masters.size()),
                  QStringLiteral("%1 송신 파일을 만드는 기능이 아직 없어 송신하지 않았습니다.").arg(b.name)});
    return true;
  }
  if (!b.writingStatus.isEmpty()) report_.ShowStatus(b.writingStatus);

  const TableDef* lineDef = FindTableDef(b.lineTable);
  const bool hasLines = lineDef && TableExists(db, b.lineTable);
  QString lineCondition;
  if (hasLines) {
    QStringList link;
    // The link placeholders come first and are bound from lineDef->masterColumns in order, then
    // b.lineValues fill the placeholders of b.lineCondition; the two lists must keep that order.
    for (const QString& c : lineDef->linkColumns) link << c + QStringLiteral(" = ?");
    lineCondition = andConditions(link.join(QStringLiteral(" AND ")), b.lineCondition);
  }

  for (Master& m : masters) {
    // The batch's lines are read in one snapshot: the pass that counts them
    // and the writer's passes see the same rows.
    DbTransaction snapshot(db);
    SendBatchRows batch;
    batch.master = std::move(m.row);
    const QString name = kiGwanName(valueOf(batch.master, QStringLiteral("KiGwanID")), b.part);
    batch.master.insert(QStringLiteral("KiGwanName"), name);
    const QString sendName = valueOf(batch.master, QStringLiteral("SendName")).toString().trimmed();
    const QVariant id = valueOf(batch.master, QStringLiteral("ID"));
    std::shared_ptr<QueryLineSource> lines;
    if (hasLines) {
      QVariantList values;
      for (const QString& c : lineDef->masterColumns) values << valueOf(batch.master, c);
      values << b.lineValues;
      lines = std::make_shared<QueryLineSource>(db, b.lineTable, lineCondition, values, lineDef->order, b.lineColumns);
      batch.lines.source = lines;
    }
    // Counted before the checks so that an unsent batch reports its line count.
    const int count = batch.lines.lineCount();
    auto unsent = [&](const QString& reason) {
      ReportUnsent({b.name, b.masterTable, id, name, sendName, count, reason});
      StepProgress();
    };
    if (!formWriters) {
      unsent(QStringLiteral("%1 송신 파일을 만드는 기능이 아직 없어 송신하지 않았습니다.").arg(b.name));
      continue;
    }
    // A bad name skips this batch only; the bytes are never made.
    if (const QString problem = sendNameProblem(sendName, sendDir_); !problem.isEmpty()) {
      unsent(QStringLiteral("%1 의뢰(ID %2): %3").arg(b.name, id.toString(), problem));
      continue;
    }
    const QString bankId = valueOf(batch.master, QStringLiteral("BankID")).toString().trimmed();
    // batch.bank stays empty when the business does not locate banks or BankCode has no such row.
    if (b.locatesBank) batch.bank = bankRow(bankId);
    const SendForm* form = SendFormFor(b.business, {bankId, batch.bank});
    const SendBatchWriter writer = form ? form->writer : SendBatchWriter{};
    if (!writer) {
      unsent(QStringLiteral("%1 의뢰(ID %2): 은행 %3의 %1 송신 양식은 아직 지원하지 않습니다. 이 의뢰는 송신 파일에 "
                            "쓰지 않았습니다.")
                 .arg(b.name, id.toString(), bankId));
      continue;
    }

    WrittenBlock out;
    QString reason;
    // A writer's refusal marks only this batch unsent, with the writer's reason.
    if (!writer(*this, batch, out, &reason)) {
      unsent(reason);
      continue;
    }
    QString error;
    // A failed append ends the whole preparation, unlike a refused batch.
    if (!AppendToSendFile(sendName, out.bytes, &error)) {
      ReportError(error);
      return false;
    }
    SentRows& rec = written_;
    // Rowids are recorded only after the bytes are in the file.
    rec.add(b.masterTable, m.rowid);
    if (lines && out.linesWritten) {
      std::vector<qint64>& into = rec.rows[b.lineTable];
      into.reserve(into.size() + out.linesWritten->size());
      for (int i : *out.linesWritten)
        if (i >= 0 && i < count) into.push_back(lines->rowid(i));
    } else if (lines && count > 0) {
      std::vector<qint64>& into = rec.rows[b.lineTable];
      into.reserve(into.size() + size_t(count));
      for (int i = 0; i < count; ++i) into.push_back(lines->rowid(i));
    }
    ++writtenBatches_;
    // When several batches carry a version, the last one written wins.
    if (out.sendVersion) SendVersion = *out.sendVersion;
    if (out.hasCollectionTransfer) HasCollectionTransfer = true;
    report_.ShowRecvInfo({name, sendName, out.kind, out.count});
    // A partly written batch reports its left-out lines as unsent: count 5 with 3 written reports
    // 2.
    if (!out.leftOut.isEmpty() && out.linesWritten)
      ReportUnsent({b.name, b.masterTable, id, name, sendName, count - static_cast<int>(out.linesWritten->size()),
                    out.leftOut});
    StepProgress();
  }
  return true;
}

void TSendPreparation::attributeNewRows() {
  for (auto it = written_.rows.constBegin(); it != written_.rows.constEnd(); ++it) {
    // attributed_[table] is how many of that table's recorded rowids are credited already: with 3
    // credited and 5 recorded, rows 3 and 4 go to lastFile_. Before any append nothing is
    // credited, yet the counter still advances.
    size_t& done = attributed_[it.key()];
    if (!lastFile_.isEmpty())
      for (size_t i = done; i < it.value().size(); ++i) byFile_[lastFile_].add(it.key(), it.value()[i]);
    done = it.value().size();
  }
}

bool TSendPreparation::AppendToSendFile(const QString& sendName, const QByteArray& bytes, QString* error) {
  if (const QString problem = sendNameProblem(sendName, sendDir_); !problem.isEmpty()) {
    if (error) *error = problem;
    return false;
  }
  attributeNewRows();  // what was recorded since the last append went into that file
  lastFile_ = sendName;
  QFile f(sendDir_ + sendName);
  // Opened for appending, so batches sharing a SendName share one file; a short write counts as
  // failure.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush()) {
    if (error) *error = QStringLiteral("%1 송신 파일을 만들 수 없습니다. (%2)").arg(f.fileName(), f.errorString());
    return false;
  }
  return true;
}

void TSendPreparation::ReportUnsent(const UnsentBatch& batch) {
  unsent_.append(batch);
  // The unsent batch appears among the sent ones, marked kRecvInfoNotSent, with the reason as
  // remark.
  report_.ShowRecvInfoRemark({RecvInfoInstitution(batch.kiGwanName), batch.sendName, kRecvInfoNotSent, batch.count},
                             QStringLiteral("송신 안됨: ") + batch.reason);
}

QVariantHash TSendPreparation::bankRow(const QString& bankId) {
  QVariantHash row;
  // Only the first matching row is used; an unknown bank gives an empty hash.
  QSqlQuery q = ExecSql(dm_.db(), QStringLiteral("SELECT * FROM BankCode WHERE ID = ?"), {bankId});
  if (q.next()) {
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) row.insert(rec.fieldName(i), rec.value(i));
  }
  return row;
}

QString TSendPreparation::kiGwanName(const QVariant& kiGwanId, const QString& part) {
  // An invalid or null ID returns an empty name without a query; without a part, the first row by
  // Part, KiGwanID and rowid names it.
  if (!kiGwanId.isValid() || kiGwanId.isNull()) return {};
  // Institution numbers are unique only within a work kind.
  QSqlQuery q = part.isEmpty()
                    ? ExecSql(dm_.db(),
                              QStringLiteral("SELECT KiGwanName FROM KiGwan WHERE KiGwanID = ? ORDER BY Part, KiGwanID, rowid"),
                              {kiGwanId})
                    : ExecSql(dm_.db(),
                              QStringLiteral("SELECT KiGwanName FROM KiGwan WHERE KiGwanID = ? AND Part = ? ORDER BY rowid"),
                              {kiGwanId, part});
  return q.next() ? q.value(0).toString() : QString();
}

}  // namespace orvan

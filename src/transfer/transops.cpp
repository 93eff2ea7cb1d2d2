#include "transfer/transops.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "common/messages.h"
#include "common/userinput.h"
#include "common/wait.h"
#include "transfer/transrules.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "platform/clock.h"

namespace orvan {

namespace {

QSqlQuery run(TFbDM& dm, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q(dm.db());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw DbError(DbError::Engine, q.lastError().text());
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) throw DbError(DbError::Engine, q.lastError().text());
  return q;
}

qint64 scalar(TFbDM& dm, const QString& sql, const QVariantList& values) {
  QSqlQuery q = run(dm, sql, values);
  return q.next() ? q.value(0).toLongLong() : 0;
}

int currentId(DbTable& t) { return t.toInt(QStringLiteral("ID")); }

// After a write that the table objects did not make, or a rollback: the
// batches and lines are read again from the database.
void reread(TFbDM& dm) {
  DbTable::noteExternalWrite();
  DbTable& batch = dm.tblTrans();
  if (batch.state() == DbTable::Edit || batch.state() == DbTable::Insert) batch.cancel();
  batch.refresh();
  dm.tblTranSub().refresh();
}

// Runs a multi-step write in one transaction; on failure the tables are
// read again and the error is reported.
template <typename F>
bool inTransaction(TFbDM& dm, F&& work) {
  try {
    DbTransaction tx(dm.db());
    work();
    tx.commit();
    DbTable::noteExternalWrite();
    return true;
  } catch (const std::exception& e) {
    CloseWait();
    reread(dm);
    ReportError(e);
    return false;
  }
}

// Detaches the lines' display fields while lines are appended in bulk and
// attaches them again however the operation ends.
class DetachedLineFields {
 public:
  explicit DetachedLineFields(TFbDM& dm) : dm_(dm) { dm.tblTranSub().setCalcHandler(nullptr); }
  ~DetachedLineFields() { dm_.AttachCalcHandlers(); }

 private:
  TFbDM& dm_;
};

const char* kCopiedBatchFields[] = {"KiGwanID", "CodeA",     "CorCode", "BankID",  "Pass",     "BankNo",
                                    "TrsNo",    "CodeB",     "ReTrs",   "LocalBank", "VANCODE", "BackCode",
                                    "TxTotCnt", "TxTotWon",  "SendName", "RecvName", "BCode"};
const char* kGroupBatchFields[] = {"KiGwanID", "CodeA", "CorCode", "BankID",   "Pass",     "BankNo",
                                   "CodeB",    "ReTrs", "LocalBank", "VANCODE", "State",   "TxTotCnt",
                                   "TxTotWon", "SendName", "RecvName", "BCode"};

}  // namespace

bool RecountBatch(TFbDM& dm) {
  DbTable& batch = dm.tblTrans();
  if (batch.recNo() < 0) return false;
  try {
    const int id = currentId(batch);
    const qint64 waiting =
        scalar(dm, QStringLiteral("SELECT Count(TransID) FROM TranSub WHERE TransID = ? AND State = 1"), {id});
    QSqlQuery q = run(dm, QStringLiteral("SELECT Count(*) Cnt, Sum(TrsWon) Won FROM TranSub WHERE TransID = ?"), {id});
    const qint64 cnt = q.next() ? q.value(0).toLongLong() : 0;
    const qint64 won = q.value(1).toLongLong();
    q.finish();
    int state = batch.toInt(QStringLiteral("State"));
    if (cnt == 0)
      state = -1;
    else if (waiting > 0)
      state = 1;
    else if (state < 2)
      state = 0;
    batch.edit();
    batch.setValue(QStringLiteral("State"), state);
    batch.setValue(QStringLiteral("TxTotCnt"), static_cast<int>(cnt));
    batch.setValue(QStringLiteral("TxTotWon"), won);
    batch.post();
  } catch (const DbError& e) {
    batch.cancel();
    ReportError(e);
    return false;
  }
  const bool ok = CalcBackCode(dm);
  dm.FlushAllTables();
  return ok;
}

bool DeleteBatches(TFbDM& dm, const std::vector<int>& batchIds) {
  ShowProgress(QStringLiteral("선택된 자료 삭제중..."), 0, static_cast<int>(batchIds.size()));
  bool ok = inTransaction(dm, [&] {
    for (int id : batchIds) {
      run(dm, QStringLiteral("DELETE FROM TranSub WHERE TransID = ?"), {id});
      run(dm, QStringLiteral("DELETE FROM Trans WHERE ID = ?"), {id});
      StepProgress();
    }
  });
  if (ok) reread(dm);
  dm.FlushAllTables();
  CloseWait();
  return ok;
}

bool ToggleBatchState(TFbDM& dm) {
  DbTable& batch = dm.tblTrans();
  if (batch.recNo() < 0) return false;
  const int state = batch.toInt(QStringLiteral("State"));
  if (state != 0 && state != 1) return false;
  const QString question = state == 0 ? QStringLiteral("\"송신불가\"를 \"송신대기\"로 변환하시겠습니까 ?")
                                      : QStringLiteral("\"송신대기\"를 \"송신불가\"로 변환하시겠습니까 ?");
  if (!AskYesNo(question)) return false;
  const int id = currentId(batch);
  bool ok = inTransaction(dm, [&] {
    run(dm, QStringLiteral("UPDATE TranSub SET State = ? WHERE (State = ?) AND (TransID = ?)"), {1 - state, state, id});
    batch.edit();
    batch.setValue(QStringLiteral("State"), 1 - state);
    batch.post();
  });
  if (ok) dm.tblTranSub().refresh();
  dm.FlushAllTables();
  return ok;
}

bool BatchHasResidentNumbers(TFbDM& dm, int batchId) {
  return scalar(dm,
                QStringLiteral("SELECT count(*) FROM TranSub WHERE TransID = ? AND "
                               "trim(substr(coalesce(Jumin, ''), 13, 2)) <> ''"),
                {batchId}) > 0;
}

CopyOutcome CopyBatch(TFbDM& dm, bool failedOnly) {
  CopyOutcome out;
  DbTable& batch = dm.tblTrans();
  if (batch.recNo() < 0) return out;
  const int srcId = currentId(batch);
  const QString bank = batch.text(QStringLiteral("BankID")).trimmed();
  const QDate today = Today();
  // The bank's cut-off alone: a full-length number stands for any line's.
  if (JuminBanned(bank, QStringLiteral("0000000000000"), today.toString(QStringLiteral("yyyyMMdd"))) &&
      BatchHasResidentNumbers(dm, srcId)) {
    InfoBox(QStringLiteral("복사하려는 원본 데이터에 주민등록번호가 존재합니다.\r\n원본 데이터의 주민등록번호를 변경 후 "
                           "복사 가능합니다.\r\n(복사메뉴 - 주민번호변경)"));
    return out;
  }
  const int srcState = batch.toInt(QStringLiteral("State"));
  const QString srcCodeA = batch.text(QStringLiteral("CodeA"));
  const QString srcComment = batch.text(QStringLiteral("Comment"));
  std::vector<std::pair<QString, QVariant>> copied;
  for (const char* f : kCopiedBatchFields) copied.emplace_back(QString::fromLatin1(f), batch.value(QString::fromLatin1(f)));
  const int newState = failedOnly ? 1 : (srcState < 2 ? srcState : 1);

  DetachedLineFields detached(dm);
  ShowWait(QStringLiteral("자료를 복사하고 있습니다."));
  out.copied = inTransaction(dm, [&] {
    struct Line {
      QVariantList v;  // BankId, BankNo, CodeD, TrsWon, TrsDate, ExName, Jumin, Ninja, GuBunJa, State, ID, CodeG, MiWon
    };
    std::vector<Line> lines;
    QString sql = QStringLiteral(
        "SELECT BankId, BankNo, CodeD, TrsWon, TrsDate, ExName, Jumin, Ninja, GuBunJa, State, ID, CodeG, MiWon "
        "FROM TranSub WHERE TransID = ?");
    if (failedOnly) sql += QStringLiteral(" AND coalesce(CodeG, '') <> '' AND CodeG <> 'Y'");
    sql += QStringLiteral(" ORDER BY ID");
    {
      QSqlQuery q = run(dm, sql, {srcId});
      while (q.next()) {
        Line l;
        for (int i = 0; i < 13; ++i) l.v << q.value(i);
        lines.push_back(std::move(l));
      }
    }
    out.newId = dm.NextKey(QStringLiteral("Trans"));
    batch.append();
    batch.setValue(QStringLiteral("ID"), out.newId);
    for (const auto& [name, v] : copied) batch.setValue(name, v);
    batch.setValue(QStringLiteral("TrsDate"), today);
    batch.setValue(QStringLiteral("TrsEndDate"), today);
    batch.setValue(QStringLiteral("TotCnt"), 0);
    batch.setValue(QStringLiteral("TotWon"), qint64(0));
    batch.setValue(QStringLiteral("State"), newState);
    batch.setValue(QStringLiteral("Comment"),
                   QString((failedOnly ? QStringLiteral("불능 자료 복사 - ") : QStringLiteral("전체 자료 복사 - ")) + srcComment));
    batch.post();

    if (!lines.empty()) ShowProgress(QStringLiteral("자료 복사 처리중..."), 0, static_cast<int>(lines.size()));
    QSqlQuery ins(dm.db());
    ins.prepare(QStringLiteral(
        "INSERT INTO TranSub (TransID, ID, BankId, BankNo, CodeD, TrsWon, TrsDate, ExName, Jumin, Ninja, GuBunJa, State) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    qint64 total = 0;
    for (const Line& l : lines) {
      const QString lineBank = l.v[0].toString();
      const QString merged = MergedBankCode(lineBank, today, srcCodeA);
      out.merged2126 = out.merged2126 || (merged != lineBank && merged == QLatin1String("88"));
      out.merged05 = out.merged05 || (merged != lineBank && merged == QLatin1String("81"));
      qint64 won = l.v[3].toLongLong();
      if (failedOnly && l.v[11].toString().trimmed() == QLatin1String("Z") && l.v[12].toLongLong() > 0)
        won = l.v[12].toLongLong();
      const int lineState = l.v[9].toInt();
      const QVariantList values = {out.newId, l.v[10], merged, l.v[1], l.v[2], won, l.v[4], l.v[5], l.v[6],
                                   l.v[7],    l.v[8],  failedOnly ? 1 : (lineState < 2 ? lineState : 1)};
      for (int i = 0; i < values.size(); ++i) ins.bindValue(i, values[i]);
      if (!ins.exec()) throw DbError(DbError::Engine, ins.lastError().text());
      total += won;
      StepProgress();
    }
    out.lines = static_cast<int>(lines.size());
    if (failedOnly) {
      batch.edit();
      batch.setValue(QStringLiteral("TxTotCnt"), out.lines);
      batch.setValue(QStringLiteral("TxTotWon"), total);
      batch.post();
    }
  });
  if (out.copied) {
    dm.AttachCalcHandlers();
    CalcBackCode(dm);
  }
  dm.FlushAllTables();
  dm.tblTranSub().refresh();
  CloseWait();
  if (out.copied && out.merged2126) InfoBox(QStringLiteral("은행코드 21,26은 조흥/신한은행 통합으로 88로 자동으로 바뀌었습니다."));
  if (out.copied && out.merged05) InfoBox(QStringLiteral("은행코드 05는 외환/하나은행 통합으로 81로 자동으로 바뀌었습니다."));
  return out;
}

bool BatchFromGroup(TFbDM& dm, int groupId) {
  QSqlQuery g = run(dm, QStringLiteral("SELECT * FROM GBank WHERE ID = ?"), {groupId});
  if (!g.next()) return false;
  const QSqlRecord group = g.record();
  g.finish();
  DbTable& batch = dm.tblTrans();
  const QDate today = Today();
  DetachedLineFields detached(dm);
  ShowWait(QStringLiteral("그룹 자료를 복사하고 있습니다."));
  bool ok = inTransaction(dm, [&] {
    const int newId = dm.NextKey(QStringLiteral("Trans"));
    batch.append();
    batch.setValue(QStringLiteral("ID"), newId);
    for (const char* f : kGroupBatchFields) {
      const QString name = QString::fromLatin1(f);
      const QVariant v = group.value(name);
      if (!v.isNull()) batch.setValue(name, v);
    }
    batch.setValue(QStringLiteral("TrsDate"), today);
    batch.setValue(QStringLiteral("TrsEndDate"), today);
    batch.setValue(QStringLiteral("TrsNo"), QStringLiteral("1"));
    batch.setValue(QStringLiteral("TotCnt"), 0);
    batch.setValue(QStringLiteral("TotWon"), qint64(0));
    batch.setValue(QStringLiteral("Comment"),
                   QString(QStringLiteral("그룹 자료 - ") + group.value(QStringLiteral("GName")).toString().trimmed()));
    batch.post();
    // Field by field where the names match; the group's own lines stay.
    const QSqlRecord to = dm.db().record(QStringLiteral("TranSub"));
    const QSqlRecord from = dm.db().record(QStringLiteral("GBankSub"));
    QStringList names, picks;
    for (int i = 0; i < to.count(); ++i) {
      const QString n = to.fieldName(i);
      if (n.compare(QLatin1String("TransID"), Qt::CaseInsensitive) == 0 || from.indexOf(n) < 0) continue;
      names << QLatin1Char('"') + n + QLatin1Char('"');
    }
    picks = names;
    run(dm,
        QStringLiteral("INSERT INTO TranSub (TransID, %1) SELECT ?, %2 FROM GBankSub WHERE TransID = ?")
            .arg(names.join(QLatin1Char(',')), picks.join(QLatin1Char(','))),
        {newId, groupId});
  });
  if (ok) {
    dm.AttachCalcHandlers();
    CalcBackCode(dm);
  }
  dm.FlushAllTables();
  dm.tblTranSub().refresh();
  CloseWait();
  return ok;
}

bool ReceiveCancel(TFbDM& dm) {
  DbTable& batch = dm.tblTrans();
  if (batch.recNo() < 0) return false;
  if (!AskYesNo(QStringLiteral("이 기능은 수신완료된 자료를 재수신하기 위하여 수신처리 이전의 상태로 되돌리는 기능입니다.\r"
                               "부득이한 경우 이외에는 사용하지 마십시오.\r\r계속 진행하시겠습니까 ?\r")))
    return false;
  if (batch.toInt(QStringLiteral("State")) != 3) {
    InfoBox(QStringLiteral("수신처리된 자료가 아닙니다."));
    return false;
  }
  if (!ConfirmProgramPassword()) return false;
  const int id = currentId(batch);
  const QString comment = batch.text(QStringLiteral("Comment"));
  bool ok = inTransaction(dm, [&] {
    batch.edit();
    batch.setValue(QStringLiteral("State"), 2);
    batch.setValue(QStringLiteral("RecvDate"), QVariant());
    for (const char* f : {"TotCnt", "OkCnt", "FailCnt"}) batch.setValue(QString::fromLatin1(f), 0);
    for (const char* f : {"TotWon", "OkWon", "FailWon"}) batch.setValue(QString::fromLatin1(f), qint64(0));
    batch.setValue(QStringLiteral("Comment"), comment.trimmed().isEmpty() ? QStringLiteral("수신취소")
                                                                          : QString(comment + QStringLiteral(" - 수신취소")));
    batch.post();
    run(dm, QStringLiteral("UPDATE TranSub SET MiWon = 0, CodeG = '', CodeH = '', State = 2 WHERE TransID = ?"), {id});
  });
  if (ok) dm.tblTranSub().refresh();
  dm.FlushAllTables();
  return ok;
}

bool ResidentNumbersToBirthDates(TFbDM& dm) {
  DbTable& batch = dm.tblTrans();
  if (batch.recNo() < 0) return false;
  if (!AskYesNo(QStringLiteral("선택한 자료의 주민등록번호를 생년월일로 변경하시겠습니까?\r\n변경한 자료는 다시 복구할 수 "
                               "없습니다.")))
    return false;
  const int id = currentId(batch);
  try {
    if (!BatchHasResidentNumbers(dm, id)) {
      InfoBox(QStringLiteral("해당 데이터의 거래인에 주민등록번호가 존재하지 않습니다."));
      return false;
    }
    run(dm,
        QStringLiteral("UPDATE TranSub SET Jumin = substr(Jumin, 1, 6) WHERE TransID = ? AND "
                       "trim(substr(coalesce(Jumin, ''), 13, 2)) <> ''"),
        {id});
  } catch (const DbError&) {
    InfoBox(QStringLiteral("주민등록번호 자료를 생년월일 변경하는 작업 중 오류가 발생 하였습니다."));
    return false;
  }
  DbTable::noteExternalWrite(QStringLiteral("TranSub"));
  dm.tblTranSub().refresh();
  dm.FlushAllTables();
  InfoBox(QStringLiteral("주민등록번호 자료를 생년월일 변경하는 작업이 완료 되었습니다."));
  return true;
}

BatchResults ReadBatchResults(TFbDM& dm) {
  BatchResults r;
  DbTable& batch = dm.tblTrans();
  if (batch.recNo() < 0) return r;
  const int id = currentId(batch);
  const QString part = QStringLiteral("SELECT %1 k, Count(*) Cnt, Sum(TrsWon) Won FROM TranSub WHERE TransID = ? AND %2");
  const QStringList conditions = {
      QStringLiteral("State = 0"), QStringLiteral("State = 1"), QStringLiteral("State = 2"), QStringLiteral("State = 3"),
      QStringLiteral("State = 3 AND CodeG IN ('Y', '1')"),
      QStringLiteral("State = 3 AND coalesce(CodeG, '') NOT IN ('Y', '1')")};
  QStringList parts;
  QVariantList values;
  for (int i = 0; i < conditions.size(); ++i) {
    parts << part.arg(i).arg(conditions[i]);
    values << id;
  }
  QSqlQuery q = run(dm, parts.join(QStringLiteral(" UNION ALL ")), values);
  while (q.next()) {
    const int k = q.value(0).toInt();
    r.count[k] = q.value(1).toLongLong();
    r.won[k] = q.value(2).toLongLong();
  }
  r.totCnt = batch.value(QStringLiteral("TotCnt")).toLongLong();
  r.totWon = batch.money(QStringLiteral("TotWon"));
  r.okCnt = batch.value(QStringLiteral("OkCnt")).toLongLong();
  r.okWon = batch.money(QStringLiteral("OkWon"));
  r.failCnt = batch.value(QStringLiteral("FailCnt")).toLongLong();
  r.failWon = batch.money(QStringLiteral("FailWon"));
  return r;
}

namespace {

bool within(const QVariant& v, const QDate& from, const QDate& to) {
  if (!from.isValid() && !to.isValid()) return true;
  const QDate d = v.toDate();
  if (!d.isValid()) return false;
  return (!from.isValid() || d >= from) && (!to.isValid() || d <= to);
}

}  // namespace

int FindBatchRow(const DbTable& t, const BatchCriteria& c, int from) {
  const int kigwan = t.col(QStringLiteral("KiGwanID")), bank = t.col(QStringLiteral("BankID")),
            account = t.col(QStringLiteral("BankNo")), trs = t.col(QStringLiteral("TrsDate")),
            recv = t.col(QStringLiteral("RecvDate"));
  for (int r = std::max(0, from); r < t.rowCount(); ++r) {
    if (c.kiGwanId.isValid() && !c.kiGwanId.isNull() && t.valueAt(r, kigwan).toInt() != c.kiGwanId.toInt()) continue;
    if (!c.bank.isEmpty() && t.valueAt(r, bank).toString().trimmed() != c.bank) continue;
    if (!c.account.isEmpty() && t.valueAt(r, account).toString().trimmed() != c.account.trimmed()) continue;
    if (!within(t.valueAt(r, trs), c.trsFrom, c.trsTo)) continue;
    if (!within(t.valueAt(r, recv), c.recvFrom, c.recvTo)) continue;
    return r;
  }
  return -1;
}

int FindLineRow(const DbTable& t, const LineCriteria& c, int from) {
  const int bank = t.col(QStringLiteral("BankId")), account = t.col(QStringLiteral("BankNo")),
            holder = t.col(QStringLiteral("ExName")), jumin = t.col(QStringLiteral("Jumin"));
  const QString wantAccount = StripHyphens(c.account.trimmed());
  for (int r = std::max(0, from); r < t.rowCount(); ++r) {
    if (!c.bank.isEmpty() && t.valueAt(r, bank).toString().trimmed() != c.bank) continue;
    if (!wantAccount.isEmpty() && StripHyphens(t.valueAt(r, account).toString().trimmed()) != wantAccount) continue;
    if (!c.holder.trimmed().isEmpty() && t.valueAt(r, holder).toString().trimmed() != c.holder.trimmed()) continue;
    if (!c.jumin.trimmed().isEmpty() && t.valueAt(r, jumin).toString().trimmed() != c.jumin.trimmed()) continue;
    return r;
  }
  return -1;
}

int FindUnprocessedLine(const DbTable& t, int from) {
  const int g = t.col(QStringLiteral("CodeG"));
  for (int r = std::max(0, from + 1); r < t.rowCount(); ++r)
    if (t.valueAt(r, g).toString().trimmed() == QLatin1String("N")) return r;
  return -1;
}

}  // namespace orvan

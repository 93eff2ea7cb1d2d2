/*
 * Fills in the rules that fund-transfer batches give the shared batch operations, and builds a new
 * transfer batch from a saved group. TransferBatchRules builds transferRules once, and
 * TransferOperations pairs those rules with the registered "transfer" descriptor over a TFbDM. The
 * rules' callbacks call back into the transfer rules: copied lines get merged bank codes,
 * ResidentNumberCopyRefusal can refuse a copy, and each change of lines recomputes the
 * verification code through CalcBackCode. BatchFromGroup writes the batch row and copies the
 * group's lines in one transaction, then recomputes the code, flushes the tables and closes the
 * wait notice.
 */
#include "transfer/transops.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "business/business.h"
#include "common/messages.h"
#include "common/wait.h"
#include "db/engine.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/clock.h"
#include "transfer/transrules.h"

namespace orvan {

namespace {

BatchRules transferRules() {
  BatchRules r;
  r.amountColumn = QStringLiteral("TrsWon");
  // Totals kept on the batch row, each an SQL aggregate over the batch's lines: the line count and
  // the sum of the line amounts.
  r.lineTotals = {{QStringLiteral("TxTotCnt"), QStringLiteral("Count(*)")},
                  {QStringLiteral("TxTotWon"), QStringLiteral("Sum(TrsWon)")}};
  // CodeG holds each line's result, and "N" is the code of a line not yet processed.
  r.resultColumn = QStringLiteral("CodeG");
  r.unprocessedCode = QStringLiteral("N");
  // '1' is processed as well as 'Y' (the result view and the report count
  // both as done): copying it would send the transfer a second time.
  r.failedCondition = QStringLiteral("coalesce(CodeG, '') NOT IN ('', 'Y', '1')");
  r.residentColumn = QStringLiteral("Jumin");
  r.copiedBatchColumns = {QStringLiteral("KiGwanID"), QStringLiteral("CodeA"),    QStringLiteral("CorCode"),
                          QStringLiteral("BankID"),   QStringLiteral("Pass"),     QStringLiteral("BankNo"),
                          QStringLiteral("TrsNo"),    QStringLiteral("CodeB"),    QStringLiteral("ReTrs"),
                          QStringLiteral("LocalBank"), QStringLiteral("VANCODE"), QStringLiteral("BackCode"),
                          QStringLiteral("TxTotCnt"), QStringLiteral("TxTotWon"), QStringLiteral("SendName"),
                          QStringLiteral("RecvName"), QStringLiteral("BCode")};
  r.copyDateColumns = {QStringLiteral("TrsDate"), QStringLiteral("TrsEndDate")};
  r.copyZeroColumns = {QStringLiteral("TotCnt"), QStringLiteral("TotWon")};
  r.copiedLineColumns = {QStringLiteral("BankId"), QStringLiteral("BankNo"), QStringLiteral("CodeD"),
                         QStringLiteral("TrsWon"), QStringLiteral("TrsDate"), QStringLiteral("ExName"),
                         QStringLiteral("Jumin"),  QStringLiteral("Ninja"),  QStringLiteral("GuBunJa")};
  // Both line-column lists are the same nine columns.
  r.lineCopyColumns = r.copiedLineColumns;
  r.copyRefusal = ResidentNumberCopyRefusal;
  // Runs once per copied line. It replaces a merged bank code and writes a note into slot 0 for a
  // change to "88" or slot 1 for the other merger, so each later line of the same kind overwrites
  // the same slot.
  r.adjustCopiedLine = [](CopiedLine& l) {
    const QString bank = l.values.value(QStringLiteral("BankId")).toString();
    // The merger is judged by today, not by the source batch's transfer date.
    const QString merged = MergedBankCode(bank, Today(), l.batch.value(QStringLiteral("CodeA")).toString());
    if (merged != bank) {
      l.values.insert(QStringLiteral("BankId"), merged);
      if (merged == QLatin1String("88"))
        l.notes[0] = QStringLiteral("은행코드 21,26은 조흥/신한은행 통합으로 88로 자동으로 바뀌었습니다.");
      else
        l.notes[1] = QStringLiteral("은행코드 05는 외환/하나은행 통합으로 81로 자동으로 바뀌었습니다.");
    }
    // A partly processed line is sent again for what is left of it.
    const qint64 left = l.source.value(QStringLiteral("MiWon")).toLongLong();
    // Applies only when just the failed lines are copied. A line with result "Z" and MiWon above
    // zero is sent for MiWon: TrsWon 100000 with MiWon 30000 copies as 30000, and with MiWon 0 the
    // full TrsWon stays.
    if (l.failedOnly && l.source.value(QStringLiteral("CodeG")).toString().trimmed() == QLatin1String("Z") && left > 0)
      l.values.insert(QStringLiteral("TrsWon"), left);
  };
  // The callback's result is CalcBackCode's, which is false when the code could not be computed.
  r.afterLinesChanged = [](TFbDM& dm) { return CalcBackCode(dm); };
  // Receive cancel zeroes these batch figures, clears RecvDate, and resets each line to MiWon 0,
  // empty CodeG and CodeH, and State 2.
  r.receiveCancelZeroed = {QStringLiteral("TotCnt"), QStringLiteral("TotWon"),  QStringLiteral("OkCnt"),
                           QStringLiteral("OkWon"),  QStringLiteral("FailCnt"), QStringLiteral("FailWon")};
  r.receiveCancelCleared = {QStringLiteral("RecvDate")};
  r.receiveCancelLineValues = {{QStringLiteral("MiWon"), 0},
                               {QStringLiteral("CodeG"), QString()},
                               {QStringLiteral("CodeH"), QString()},
                               {QStringLiteral("State"), 2}};
  // Unlike failedCondition, a null or empty CodeG counts here on the not-succeeded side.
  r.lineFigures = StateLineFigures(QStringLiteral("CodeG IN ('Y', '1')"),
                                   QStringLiteral("coalesce(CodeG, '') NOT IN ('Y', '1')"));
  r.batchFigures = ReportedBatchFigures();
  r.institutionColumns = {QStringLiteral("Pass"),    QStringLiteral("BankID"),   QStringLiteral("BankNo"),
                          QStringLiteral("LocalBank"), QStringLiteral("CorCode"), QStringLiteral("SendName"),
                          QStringLiteral("RecvName"), QStringLiteral("BCode")};
  return r;
}

// Group columns copied into the new batch. Compared with copiedBatchColumns this list adds State
// and omits TrsNo and BackCode: BatchFromGroup sets TrsNo itself, and CalcBackCode recomputes
// BackCode afterwards.
const char* kGroupBatchFields[] = {"KiGwanID", "CodeA", "CorCode", "BankID",   "Pass",     "BankNo",
                                   "CodeB",    "ReTrs", "LocalBank", "VANCODE", "State",   "TxTotCnt",
                                   "TxTotWon", "SendName", "RecvName", "BCode"};

}  // namespace

QString ResidentNumberCopyRefusal(BatchOperations& ops, const QSqlRecord& batch) {
  // The bank's cut-off alone: a full-length number stands for any line's.
  const QString bank = batch.value(QStringLiteral("BankID")).toString().trimmed();
  // The bank-and-date test runs first, and the lines are queried only when it holds, because &&
  // short-circuits. A non-empty return is the refusal text.
  if (JuminBanned(bank, QStringLiteral("0000000000000"), Today().toString(QStringLiteral("yyyyMMdd"))) &&
      ops.hasResidentNumbers(batch.value(QStringLiteral("ID")).toInt()))
    return QStringLiteral("복사하려는 원본 데이터에 주민등록번호가 존재합니다.\r\n원본 데이터의 주민등록번호를 변경 후 "
                          "복사 가능합니다.\r\n(복사메뉴 - 주민번호변경)");
  return QString();
}

const BusinessDescriptor& TransferBusiness() {
  return RegisteredBusiness(QStringLiteral("transfer"));
}

const BatchRules& TransferBatchRules() {
  // Built on the first call and shared after that; C++ makes the initialisation of a
  // function-local static thread-safe.
  static const BatchRules rules = transferRules();
  return rules;
}

BatchOperations TransferOperations(TFbDM& dm) { return BatchOperations(dm, TransferBusiness(), TransferBatchRules()); }

// Returns false with no message when no GBank row has the ID. Otherwise success depends on the
// transaction alone, not on the later code recomputation.
bool BatchFromGroup(TFbDM& dm, int groupId) {
  QSqlQuery g = ExecSql(dm.db(), QStringLiteral("SELECT * FROM GBank WHERE ID = ?"), {groupId});
  if (!g.next()) return false;
  const QSqlRecord group = g.record();
  // Releases the group query before the writes that follow.
  g.finish();
  BatchOperations ops = TransferOperations(dm);
  DbTable& batch = ops.batches();
  QString dateNote;
  // CopyTransferDate may fill dateNote, which is shown only on success and after the wait notice
  // has closed.
  const QDate today = CopyTransferDate(&dateNote);
  ShowWait(QStringLiteral("그룹 자료를 복사하고 있습니다."));
  const bool ok = ops.inTransaction([&] {
    // One new key serves as the batch ID and as the TransID of every copied line.
    const int newId = dm.NextKey(TransferBusiness().keySequence);
    batch.append();
    batch.setValue(QStringLiteral("ID"), newId);
    for (const char* f : kGroupBatchFields) {
      const QString name = QString::fromLatin1(f);
      const QVariant v = group.value(name);
      // A null group value is skipped, so the appended row keeps its default for that column.
      if (!v.isNull()) batch.setValue(name, v);
    }
    batch.setValue(QStringLiteral("TrsDate"), today);
    batch.setValue(QStringLiteral("TrsEndDate"), today);
    // A fresh batch starts as transfer number "1" with zero totals.
    batch.setValue(QStringLiteral("TrsNo"), QStringLiteral("1"));
    batch.setValue(QStringLiteral("TotCnt"), 0);
    batch.setValue(QStringLiteral("TotWon"), qint64(0));
    batch.setValue(QStringLiteral("Comment"),
                   QString(QStringLiteral("그룹 자료 - ") + group.value(QStringLiteral("GName")).toString().trimmed()));
    batch.post();
    // Field by field where the names match; the group's own lines stay.
    const QStringList from = TableColumnNames(dm.db(), QStringLiteral("GBankSub"));
    QStringList names;
    // Copies every TranSub column that GBankSub also has, matched case-insensitively, except
    // TransID, which takes the new ID through the first placeholder. For example, TranSub
    // (TransID, ID, BankId, TrsWon) and GBankSub (TransID, BankId, TrsWon, Memo) copy "BankId" and
    // "TrsWon".
    for (const QString& n : TableColumnNames(dm.db(), QStringLiteral("TranSub"))) {
      if (n.compare(QLatin1String("TransID"), Qt::CaseInsensitive) == 0 || !from.contains(n, Qt::CaseInsensitive)) continue;
      names << QLatin1Char('"') + n + QLatin1Char('"');
    }
    ExecSql(dm.db(),
            QStringLiteral("INSERT INTO TranSub (TransID, %1) SELECT ?, %1 FROM GBankSub WHERE TransID = ?")
                .arg(names.join(QLatin1Char(','))),
            {newId, groupId});
  });
  // The result of CalcBackCode is ignored, and ok still reflects only the copy.
  if (ok) CalcBackCode(dm);
  // The tables are flushed and the wait notice closed on failure too.
  dm.FlushAllTables();
  CloseWait();
  if (ok && !dateNote.isEmpty()) InfoBox(dateNote);
  return ok;
}

}  // namespace orvan

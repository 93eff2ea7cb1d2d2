/*
 * Turns a company's fixed-length records into transfer lines of a batch or a group.
 * ImportTransferRecords cuts each record into items with the layout and checks every item,
 * collecting one error entry per fault. It inserts the records without faults through one prepared
 * statement inside one transaction. RunTransferImport wraps that with reading the file and showing
 * progress, then writes the error list to ErrorListPath and shows the closing count and merger
 * notices.
 */
#include "transfer/transconvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include "common/messages.h"
#include "common/paths.h"
#include "common/wait.h"
#include "convert/layoutkinds.h"
#include "convert/lineimport.h"
#include "convert/workbook.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/atomicfile.h"
#include "platform/cp949.h"
#include "platform/prompter.h"

namespace orvan {

const QStringList& TransferItemNames() { return CatchTrsLayouts().items; }

QString ErrorListPath() { return paths().applicationDir + QStringLiteral("Temp/ErrorList.Txt"); }

namespace {

// Keeps ASCII digits only: "004-12 3" gives "004123", and a text without digits gives an empty
// one.
QString digitsOf(const QString& s) {
  QString out;
  for (QChar c : s)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
  return out;
}

// "1,000" and "\1000" as whole won: digits only once the separators and
// the won sign are gone, as a bank's own files hold them; "nan", "1e9",
// "-5" or "12.5" are no amounts and go to the error list.
bool readAmount(QString text, qint64& amount) {
  // Commas and backslashes are dropped wherever they stand, before trimming, so " 1,000 " reads as
  // 1000.
  text.remove(QLatin1Char(','));
  text.remove(QLatin1Char('\\'));
  text = text.trimmed();
  // At most 15 digits, which stays far inside qint64; an empty text, a sign, a point or a letter
  // is refused.
  if (text.isEmpty() || text.size() > 15) return false;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  amount = text.toLongLong();
  return true;
}

}  // namespace

TransferImport ImportTransferRecords(TFbDM& dm, const LineBatch& batch, const ConversionLayout& layout,
                                     const QList<QByteArray>& records, int highestLineId,
                                     const std::function<void()>& step, const TransferImportTarget& target) {
  TransferImport result;
  result.highestLineId = highestLineId;
  const ImportCodes codes(dm, batch.bank);
  // The merger rules are judged against the batch's own date, read from its eight-digit form.
  const QDate batchDate = QDate::fromString(batch.date8, QStringLiteral("yyyyMMdd"));
  const bool group = target.groupChecks;
  const TableDef* def = FindTableDef(target.table);
  const QStringList columns{QStringLiteral("TransID"), QStringLiteral("ID"),     QStringLiteral("State"),
                            QStringLiteral("BankId"),  QStringLiteral("BankNo"), QStringLiteral("CodeD"),
                            QStringLiteral("TrsWon"),  QStringLiteral("TrsDate"), QStringLiteral("ExName"),
                            QStringLiteral("Jumin"),   QStringLiteral("Ninja"),  QStringLiteral("GuBunJa"),
                            QStringLiteral("NapbuNo")};
  // Column definitions in insert order. A name the table does not define yields a null entry, and
  // that value is then bound without conversion.
  std::vector<const Column*> cols;
  for (const QString& c : columns) cols.push_back(def->column(c));

  QSqlDatabase db = dm.db();
  DbTransaction transaction(db);
  // One statement serves every record: "?" followed by ",?" repeated 12 times gives the 13
  // placeholders of the column list.
  SqlStatement insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                              .arg(def->name, columns.join(QLatin1Char(',')),
                                   QStringLiteral(",?").repeated(columns.size() - 1)));
  for (const QByteArray& record : records) {
    // The ID is taken before any check, so a rejected record uses up a number and leaves a gap.
    const int lineId = ++result.highestLineId;
    ++result.processed;
    const QString recordText = cp949::decode(record);
    int faults = 0;
    // Each fault adds its own entry, so a record with three bad items adds three lines to the
    // error list.
    auto fault = [&](const QString& label) {
      result.errors.append(recordText + label);
      ++faults;
    };
    auto item = [&](int k) { return ItemText(record, layout.item(k)); };

    QString bank = digitsOf(item(ItemBank));
    // A one-digit bank code is padded, so "4" becomes "04" before the merger and code checks.
    if (bank.size() == 1) bank.prepend(QLatin1Char('0'));
    // A group is no transfer yet: its banks are merged when a batch is built from it.
    const QString merged = group ? bank : MergedBankCode(bank, batchDate, batch.codeA);
    // A changed code records which merger happened: a result of 88 sets merged88, and any other
    // changed code sets merged81.
    if (merged != bank) {
      (merged == QLatin1String("88") ? result.merged88 : result.merged81) = true;
      bank = merged;
    }
    if (!codes.isBank(bank))
      fault(bank == QLatin1String("88") ? QStringLiteral("  은행코드 오류 -  신규 신한은행 코드[88] 추가 요망.")
                                        : QStringLiteral("  은행코드에러"));

    QString account = digitsOf(item(ItemAccount));
    if (account.isEmpty()) {
      fault(QStringLiteral("  계좌번호 오류"));
    } else if (IsAccountNoValid(bank, account)) {
      account = HyphenateAccountNo(bank, account);
    } else {
      const QString question = QStringLiteral("계좌번호 오류입니다. 계속 진행하시겠습니까 ?\r\r은행코드 : %1 (%2)\r계좌번호 : %3")
                                   .arg(codes.bankName(bank), bank, account);
      if (!AskYesNo(question)) fault(QStringLiteral("  계좌번호 오류"));
    }

    QString kind = item(ItemKind).trimmed();
    // A one-character kind such as "5" becomes "05", except in batches of bank 23, which keep it
    // as given.
    if (batch.bank != QLatin1String("23") && kind.size() == 1) kind.prepend(QLatin1Char('0'));
    // A group line must have a kind; a batch line may leave it empty. Any kind that is given must
    // be a known D code.
    if ((group && kind.isEmpty()) || (!kind.isEmpty() && !codes.isCode(u'D', kind))) fault(QStringLiteral("  거래구분"));

    qint64 amount = 0;
    if (!readAmount(item(ItemAmount), amount)) fault(QStringLiteral("  이체금액"));

    const QString day = item(ItemDay).trimmed();
    // An empty day passes; otherwise it must read as a whole number from 1 to 31, so "0", "32" or
    // "1a" are faults.
    if (!day.isEmpty()) {
      bool ok = false;
      const int d = day.toInt(&ok);
      if (!ok || d < 1 || d > 31) fault(QStringLiteral("  이체일자"));
    }

    const QString holder = item(ItemHolder).trimmed();
    QString jumin = item(ItemJumin);
    jumin.remove(QLatin1Char('-'));
    // Hyphens are removed before formatting, and a blank number is stored as an empty text.
    jumin = jumin.trimmed().isEmpty() ? QString() : FormatJumin(jumin);
    if (!group && JuminBanned(batch.bank, jumin, batch.date8)) fault(QStringLiteral("  실명번호"));
    const QString ninja = item(ItemNinja).trimmed();
    const QString tag = item(ItemTag).trimmed();
    const QString payer = item(ItemPayer).trimmed();
    if (!group && bank == QLatin1String("88") && batch.codeA == QLatin1String("B") &&
        (payer.isEmpty() || payer.size() > 20))
      fault(QStringLiteral(" 납부자 번호 필수입력(최대 20자리 이내):신한은행(통합)"));

    // Only records without faults are inserted. A row the database refuses resets the statement
    // and is listed with the reason, and the loop goes on.
    if (faults == 0) {
      const QVariantList values{batch.id, lineId, 1,    bank,   account, kind,  amount,
                                day,      holder, jumin, ninja, tag,     payer};
      try {
        for (int i = 0; i < values.size(); ++i) insert.bind(i, cols[i] ? ToStored(*cols[i], values[i]) : values[i]);
        insert.step();
        insert.reset(false);
        ++result.stored;
      } catch (const DbError& e) {
        insert.reset(true);
        result.errors.append(recordText + QStringLiteral("  저장 실패: ") + e.text());
      }
    }
    // The progress callback runs once per record, rejected or not, so it reaches the record count.
    if (step) step();
  }
  // Commits only after the whole loop; a DbError thrown before this point skips the commit.
  transaction.commit();
  DbTable::noteExternalWrite(def->name);
  result.completed = true;
  return result;
}

TransferImport RunTransferImport(TFbDM& dm, const LineBatch& batch, const ConversionLayout& layout,
                                 const QString& fileName, int highestLineId,
                                 const std::function<void(const QString&)>& openFile,
                                 const TransferImportTarget& target) {
  TransferImport result;
  result.highestLineId = highestLineId;
  // Its destructor closes the wait display on every way out, including the early return for an
  // unreadable file.
  struct Closer {
    ~Closer() { CloseWait(); }
  } closer;
  const std::optional<QList<QByteArray>> records = ReadImportRecords(fileName, layout.recLen);
  // No records means an empty result with completed false, and nothing is shown here.
  if (!records) return result;
  try {
    result = ImportTransferRecords(dm, batch, layout, *records, highestLineId,
                                   ShowImportProgress(int(records->size())), target);
  } catch (const DbError& e) {
    CloseWait();
    ReportError(e);
    // After a database failure nothing is counted and completed stays false; highestLineId comes
    // back as it was passed in.
    return TransferImport{0, 0, {}, false, false, highestLineId, false};
  }
  CloseWait();
  if (!result.errors.isEmpty()) {
    const QString path = ErrorListPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray text;
    // Each entry is encoded in CP949 and ends with CRLF.
    for (const QString& e : result.errors) text += cp949::encode(e) + "\r\n";
    QFile f(path);
    // A write that falls short counts as a failure, just like a failed open, and the offer to view
    // the list is then skipped.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
      ReportError(QStringLiteral("파일 출력에 실패했습니다."));
    } else {
      f.close();
      const QString question = QStringLiteral("총 %1 건의 자료에서 오류가 발견되었습니다.\r오류 내역은 파일 \"%2\" 에 저장되었습니다.\r\r"
                                              "오류 내역을 지금 보시겠습니까 ?")
                                   .arg(result.errors.size())
                                   .arg(QDir::toNativeSeparators(path));
      if (AskYesNo(question) && openFile) openFile(path);
    }
  }
  // The count includes every record read, rejected ones as well, not only the stored lines.
  InfoBox(QStringLiteral("총 %1 건의 자료가 변환되었습니다.").arg(result.processed));
  if (result.merged88) InfoBox(QStringLiteral("은행코드 21,26은 조흥/신한은행 통합으로 88로 자동으로 바뀌었습니다."));
  if (result.merged81) InfoBox(QStringLiteral("은행코드 05는 외환/하나은행 통합으로 81로 자동으로 바뀌었습니다."));
  return result;
}

}  // namespace orvan

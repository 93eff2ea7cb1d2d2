/*
 * Turns the records of a company's own file into card lines for one batch. PurchaseRecordCutter
 * returns a function applied to each record. It reads items by layout number and normalises bank,
 * account and numbers. A bad bank, account or real-name number puts the record on the error list,
 * and a bad date, amount or instalment term makes the function return a refused line.
 * ImportPurchaseLines looks up the batch bank, reads the file and runs the shared ImportLines with
 * that cutter and a progress window. It then shows the failure or refusal, writes any error list
 * and reports the processed count. A registration offers the same import to batch control, by
 * batch id.
 */
#include "purchase/purchaseconvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <memory>

#include "common/fixedwidth.h"
#include "common/messages.h"
#include "common/wait.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "platform/cp949.h"
#include "purchase/purchaseops.h"
#include "transfer/transconvert.h"
#include "transfer/transrules.h"

namespace orvan {

RecordCutter PurchaseRecordCutter(TFbDM& dm, const QString& batchBank, const QString& gubun) {
  // The code tables are loaded once per cutter and shared, through the shared pointer, by every
  // copy of the returned function.
  auto codes = std::make_shared<ImportCodes>(dm, batchBank);
  return [codes, batchBank, gubun](const QByteArray& record, const ConversionLayout& layout) {
    RecordOutcome line;
    auto item = [&](int k) { return ItemText(record, layout.item(k)); };
    const QString whole = cp949::decode(record);
    // Each error-list entry is the whole decoded record followed by a reason label, so the list
    // shows every bad record as it stood in the file.
    auto list = [&](const char* label) { line.listed << whole + QString::fromUtf8(label); };
    line.set(QStringLiteral("Gubun"), gubun);
    line.set(QStringLiteral("Comp"), item(PurchaseItemComp).trimmed());

    QString bank = item(PurchaseItemBank).trimmed();
    // A one-character bank code is padded, so "4" becomes "04". A bank the tables do not hold is
    // listed but still stored on the line.
    if (bank.size() == 1) bank.prepend(QLatin1Char('0'));
    if (!codes->isBank(bank)) list("  은행코드에러");
    line.set(QStringLiteral("BankID"), bank);

    QString account = item(PurchaseItemAccount).trimmed();
    account.remove(QLatin1Char('-'));
    // An empty or non-digit account is listed without asking. For a known bank other than 88, an
    // account that fails IsAccountNoValid makes the program ask the user, and answering No lists
    // it too.
    if (account.isEmpty() || !IsDigits(account.toLatin1())) {
      list("  계좌번호");
    } else if (codes->isBank(bank) && bank != QLatin1String("88") && !IsAccountNoValid(bank, account) &&
               !AskYesNo(QStringLiteral("계좌번호 오류입니다. 계속 진행하시겠습니까 ?\r\r은행코드 : %1 (%2)\r계좌번호 : %3")
                             .arg(codes->bankName(bank), bank, account))) {
      list("  계좌번호");
    }
    line.set(QStringLiteral("BankNo"), account);

    QString saupNo = item(PurchaseItemSaupNo);
    saupNo = saupNo.remove(QLatin1Char('-')).trimmed();
    QString day = item(PurchaseItemIcheDate).trimmed();
    // Both the real-name number and the transfer day have hyphens removed before JuminBanned
    // checks them against the batch's bank.
    if (JuminBanned(batchBank, saupNo, QString(day).remove(QLatin1Char('-')))) list("  실명번호");
    line.set(QStringLiteral("SaupNo"), saupNo);
    // The card number loses its hyphens and is reformatted by FormatBizNo before it is stored.
    line.set(QStringLiteral("JoinNo"), Text(FormatBizNo(Bytes(WithoutHyphens(item(PurchaseItemJoinNo))))));

    const struct {
      int item;
      const char* column;
      QString reason;
      bool amount;
    } checked[] = {
        {PurchaseItemIcheDate, "IcheDate", QStringLiteral("는 적절하지 않은 이체일자 데이타입니다."), false},
        {PurchaseItemSetDate, "SetDate", QStringLiteral("는 적절하지 않은 대금결제일 데이타입니다."), false},
        {PurchaseItemAmt, "Amt", QStringLiteral("는 적절하지 않은 이체금액 데이타입니다."), true},
        {PurchaseItemJooruAmt, "JooruAmt", QStringLiteral("는 적절하지 않은 주류금액 데이타입니다."), true},
        {PurchaseItemNJooruAmt, "NJooruAmt", QStringLiteral("는 적절하지 않은 비주류금액 데이타입니다."), true},
        {PurchaseItemLimitAmt, "LimitAmt", QStringLiteral("는 적절하지 않은 한도잔액 데이타입니다."), true},
    };
    // Dates and amounts are checked in table order. The first one that does not parse refuses the
    // record with its text and reason, and the fields after it are not read.
    for (const auto& c : checked) {
      const QString text = item(c.item).trimmed();
      if (c.amount) {
        const std::optional<qint64> won = ImportAmount(text);
        if (!won) {
          line.refuse(text, c.reason);
          return line;
        }
        line.set(QString::fromLatin1(c.column), *won);
      } else {
        const std::optional<QDate> d = ImportDate(text);
        if (!d) {
          line.refuse(text, c.reason);
          return line;
        }
        line.set(QString::fromLatin1(c.column), *d);
      }
    }
    // An instalment term is a number of months or nothing; what else the
    // file holds would be stored as 0.
    const QString term = item(PurchaseItemAllotTerm).trimmed();
    // A blank term stores nothing. For a non-blank term, "12" stores 12, while "1a", "-1" or "100"
    // refuses the record; 0 to 99 fits the two-digit AllotTerm field.
    if (!term.isEmpty()) {
      bool ok = false;
      const int months = term.toInt(&ok);
      if (!ok || months < 0 || months > 99) {
        line.refuse(term, QStringLiteral("는 적절하지 않은 할부기간 데이타입니다."));
        return line;
      }
      line.set(QStringLiteral("AllotTerm"), months);
    }
    QString cms = item(PurchaseItemCMSCd).trimmed();
    // A blank CMS code is stored as "0".
    line.set(QStringLiteral("CMSCd"), cms.isEmpty() ? QStringLiteral("0") : cms);
    line.set(QStringLiteral("Comment"), item(PurchaseItemComment).trimmed());
    line.set(QStringLiteral("ExcGbn"), item(PurchaseItemExcGbn).trimmed());
    line.set(QStringLiteral("CorpGbn"), item(PurchaseItemCorpGbn).trimmed());
    return line;
  };
}

LineImport ImportPurchaseLines(TFbDM& dm, int batchId, const QString& gubun, const ConversionLayout& layout,
                               const QString& fileName, const std::function<void(const QString&)>& openFile) {
  LineImport result;
  // Closer closes the wait window on every exit, including the early return when the file cannot
  // be read.
  struct Closer {
    ~Closer() { CloseWait(); }
  } closer;
  try {
    // The bank comes from the Purchase row with this id and gubun. When no row matches, the cutter
    // gets an empty bank.
    QSqlQuery b = ExecSql(dm.db(), QStringLiteral("SELECT BankID FROM Purchase WHERE ID = ? AND Gubun = ?"), {batchId, gubun});
    const QString bank = b.next() ? b.value(0).toString().trimmed() : QString();
    b.finish();
    const std::optional<QList<QByteArray>> records = ReadImportRecords(fileName, layout.recLen);
    // An unreadable file returns the empty result and skips every message box below.
    if (!records) return result;
    // New lines go into PurchaseSub, linked to the batch through PurchaseID.
    const LineImportTarget target{QStringLiteral("PurchaseSub"), QStringLiteral("PurchaseID"), batchId, 0};
    result = ImportLines(dm, target, layout, *records, PurchaseRecordCutter(dm, bank, gubun),
                         ShowImportProgress(int(records->size())));
  } catch (const DbError& e) {
    CloseWait();
    ReportError(e);
    result.failure = e.text();
    return result;
  }
  CloseWait();
  // A failure shows only the failure box. The refusal warning appears only when the run did not
  // fail.
  if (!result.failure.isEmpty()) ErrorBox(QStringLiteral("자료 변환 처리에 실패했습니다."));
  else if (!result.refusal.isEmpty()) WarnBox(result.refusal);
  if (!result.listed.isEmpty()) {
    const QString path = ErrorListPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray text;
    for (const QString& e : result.listed) text += cp949::encode(e) + "\r\n";
    QFile f(path);
    // The error list overwrites the file at ErrorListPath, one CP949 line with CRLF per entry. A
    // failed open or a short write is reported, and then the list is not offered.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
      ReportError(QStringLiteral("파일 출력에 실패했습니다."));
    } else {
      f.close();
      const QString question = QStringLiteral("총 %1 건의 자료에서 오류가 발견되었습니다.\r오류 내역은 파일 \"%2\" 에 저장되었습니다.\r\r")
                                   .arg(result.listed.size())
                                   .arg(QDir::toNativeSeparators(path));
      if (AskYesNo(question) && openFile) openFile(path);
    }
  }
  // The count shown is stored plus left, and it appears even when records were refused or listed.
  InfoBox(QStringLiteral("총 %1 건의 자료가 변환되었습니다.").arg(result.stored + result.left));
  return result;
}

namespace {
const CtlLineImportRegistration ctlImport([] {
  return BatchCtlLineImport(QStringLiteral("purchase"), PurchaseBusiness, PurchaseBatchRules, QStringLiteral("CatchPrc"),
                            [](TFbDM& dm, int id, const QString&, int, const ConversionLayout& layout,
                               const QString& file) {
                              // Batch control gives only the id, so gubun is read from the batch
                              // row. The lowest Gubun is used, or "1" when no row is found.
                              QSqlQuery q = ExecSql(dm.db(), QStringLiteral("SELECT Gubun FROM Purchase WHERE ID = ? ORDER BY Gubun LIMIT 1"), {id});
                              const QString gubun = q.next() ? q.value(0).toString().trimmed() : QStringLiteral("1");
                              q.finish();
                              return ImportPurchaseLines(dm, id, gubun, layout, file);
                            });
});
}  // namespace

}  // namespace orvan

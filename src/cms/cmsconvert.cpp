/*
 * Turns each record of a company file into a CMS request line for one batch and hands the run to
 * the shared line import. CmsRecordCutter returns a closure that reads the items through the
 * layout, then checks and normalizes them in a fixed order into a RecordOutcome. The first item
 * that fails refuses the record with its value and a reason. ImportCmsLines gives that closure the
 * CmsSub target, and a registration makes the same import reachable by name without the window.
 */
#include "cms/cmsconvert.h"

#include <memory>

#include "common/fixedwidth.h"
#include "common/messages.h"
#include "db/accountno.h"
#include "db/table.h"
#include "platform/clock.h"
#include "transfer/transrules.h"

namespace orvan {

RecordCutter CmsRecordCutter(TFbDM& dm, const CmsLineBatch& batch) {
  // The code lookups are built once per cutter, and every record shares them through the pointer
  // the closure holds; batch is copied into the closure.
  auto codes = std::make_shared<ImportCodes>(dm, batch.bank);
  return [codes, batch](const QByteArray& record, const ConversionLayout& layout) {
    RecordOutcome line;
    auto item = [&](int k) { return ItemText(record, layout.item(k)); };

    const QString bank = item(CmsItemBank);
    if (!codes->isBank(bank)) {
      line.refuse(bank, QStringLiteral("는 등록되어 있지 않은 은행코드 데이타입니다."));
      return line;
    }
    line.set(QStringLiteral("BankID"), bank);

    QString account = item(CmsItemAccount).trimmed();
    account.remove(QLatin1Char('-'));
    // Hyphens are dropped before the check, so "123-45" passes as 12345, while an empty or
    // lettered value is refused.
    if (account.isEmpty() || !IsDigits(account.toLatin1())) {
      line.refuse(account, QStringLiteral("는 적절하지 않은 계좌번호 데이타입니다."));
      return line;
    }
    // For bank code 88 the account check and hyphenation are skipped, and the digits stay as
    // entered.
    if (bank != QLatin1String("88")) {
      if (IsAccountNoValid(bank, account)) {
        account = HyphenateAccountNo(bank, account);
      } else if (!AskYesNo(QStringLiteral("계좌번호 오류입니다. 계속 진행하시겠습니까 ?\r\r은행코드 : %1 (%2)\r계좌번호 : %3")
                               .arg(codes->bankName(bank), bank, account))) {
        // Answering no refuses the record without a message of its own; answering yes keeps the
        // digits unhyphenated.
        line.refuseSilently();
        return line;
      }
    }
    line.set(QStringLiteral("BankNo"), account);

    const QString codeF = item(CmsItemCodeF).trimmed();
    if (!codes->isCode(u'F', codeF)) {
      line.refuse(codeF, QStringLiteral("는 등록되어 있지 않은 신청구분코드 데이타입니다."));
      return line;
    }
    line.set(QStringLiteral("CodeF"), codeF);

    QString codeD = item(CmsItemCodeD).trimmed();
    // A one-digit transaction kind is padded, so 5 is checked and stored as 05.
    if (codeD.size() == 1) codeD.prepend(QLatin1Char('0'));
    if (!codes->isCode(u'D', codeD)) {
      line.refuse(codeD, QStringLiteral("는 등록되어 있지 않은 거래구분코드 데이타입니다."));
      return line;
    }
    line.set(QStringLiteral("CodeD"), codeD);

    const QString autoDate = item(CmsItemAutoDate).trimmed();
    // An empty withdrawal day stays unset. Otherwise it must be a whole number from 1 to 31, so 0,
    // 32 or "1a" is refused.
    if (!autoDate.isEmpty()) {
      bool ok = false;
      const int day = autoDate.toInt(&ok);
      if (!ok || day < 1 || day > 31) {
        line.refuse(autoDate, QStringLiteral("는 적절하지 않은 자동납부일자 데이타입니다."));
        return line;
      }
      line.set(QStringLiteral("AutoDate"), autoDate);
    }

    line.set(QStringLiteral("ChyCode"), item(CmsItemBranch));

    QString applied = item(CmsItemTrsDate).trimmed();
    // Slashes are removed so that a slashed date and a plain digit date reach ImportDate alike.
    applied.remove(QLatin1Char('/'));
    // The resident-number rule needs a day: a record without one is judged
    // by today's rule rather than let through.
    QDate trsDate = Today();
    if (!applied.isEmpty()) {
      const std::optional<QDate> d = ImportDate(applied);
      if (!d) {
        line.refuse(applied, QStringLiteral("는 적절하지 않은 신청일자 데이타입니다."));
        return line;
      }
      trsDate = *d;
      // TrsDate is stored only when the record gives a date; otherwise today serves only the
      // resident-number check.
      line.set(QStringLiteral("TrsDate"), trsDate);
    }

    const QString jumin = item(CmsItemJumin).trimmed();
    // The check uses the batch's bank, not the record's, with the day passed as yyyyMMdd.
    if (!jumin.isEmpty() && JuminBanned(batch.bank, jumin, trsDate.toString(QStringLiteral("yyyyMMdd")))) {
      line.refuse(jumin, QStringLiteral("는 적절하지 않은 실명번호 데이타입니다.\r\n실명번호의 주민등록번호는 생년월일로 대체 되었습니다."));
      return line;
    }
    line.set(QStringLiteral("Jumin"), jumin);
    line.set(QStringLiteral("ExName"), item(CmsItemHolder).trimmed());
    line.set(QStringLiteral("NapbuNo"), item(CmsItemPayer).trimmed());
    return line;
  };
}

LineImport ImportCmsLines(TFbDM& dm, const CmsLineBatch& batch, const ConversionLayout& layout,
                          const QString& fileName, int highestLineId) {
  try {
    const LineImportTarget target{QStringLiteral("CmsSub"), QStringLiteral("CMSId"), batch.id, highestLineId};
    return RunLineImport(dm, target, layout, fileName, CmsRecordCutter(dm, batch));
  } catch (const DbError& e) {
    // The code tables could not be read: nothing was imported.
    ReportError(e);
    // Returns zero and the unchanged highestLineId with the false flag and the error text.
    return LineImport{0, highestLineId, {}, false, e.text()};
  }
}

namespace {
const CtlLineImportRegistration ctlImport([] {
  // Registered under "cms". The stored batch id and bank form the CmsLineBatch for the same
  // import.
  return BatchCtlLineImport(QStringLiteral("cms"), CmsBusiness, CmsBatchRules, QStringLiteral("CatchCms"),
                            [](TFbDM& dm, int id, const QString& bank, int highest, const ConversionLayout& layout,
                               const QString& file) { return ImportCmsLines(dm, {id, bank}, layout, file, highest); });
});
}  // namespace

}  // namespace orvan

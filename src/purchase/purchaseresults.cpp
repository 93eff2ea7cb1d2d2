/*
 * Reads the bank's card result files and its company-information files into the database. Each
 * reader first splits the file into 198-byte records and checks that every H block is closed by a
 * T, then hands the records in order to an applier that keeps per-block state: CardApplier matches
 * or creates the Purchase batch at each H, updates or inserts PurchaseSub lines at each D and
 * writes the totals and a report entry at each T, while CompanyApplier updates or adds CoInfo
 * rows. The layouts are built once on first use and also describe both forms as FormRecords.
 */
#include "purchase/purchaseresults.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

#include "business/business.h"
#include "common/conversions.h"
#include "common/fixedwidth.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "purchase/purchaseforms.h"
#include "recv/receivedbatch.h"
#include "recv/resultfile.h"

namespace orvan {
namespace {

using N = Notation;

// Throws, so a refusal abandons the rest of the file; the readers call checkBlocks before applying
// any record.
[[noreturn]] void refuse(const QString& reason) { throw RecvFileError(reason); }

// The header is laid out in full, while the line and trailer start from the send layouts and
// override only the listed fields, e.g. the D record's code becomes the literal GM101.
PurchaseResultLayouts makeResultLayouts() {
  const PurchaseLayouts& s = PurchaseSendLayouts();
  PurchaseResultLayouts l;
  l.header = RecordLayout("card result header", kPurchaseRecordLength,
                          {{1, 5, N::A, "Code"},
                           {6, 1, N::Literal, "H"},
                           {7, 2, N::N, "BankID"},
                           {9, 7, N::A, "CorCode"},
                           {16, 6, N::A, "Filler"},
                           {22, 8, N::Date8, "Date1"},
                           {30, 6, N::A, "Time"},
                           {36, 8, N::Date8, "Date2"},
                           {44, 24, N::A, "Logins"},
                           {68, 131, N::A, "Kind"}});
  // Positions are 1-based with widths, so Amt occupies bytes 68 to 80; the header's last field, 68
  // plus 131, ends exactly at byte 198.
  l.line = s.line->derive("card result line", {{1, 5, N::Literal, "GM101"},
                                               {7, 6, N::N, "Seq"},
                                               {21, 2, N::N, "AllotTerm"},
                                               {68, 13, N::N, "Amt"},
                                               {89, 1, N::Blanks},
                                               {90, 4, N::A, "Result"},
                                               {94, 12, N::N, "AppNo"},
                                               {106, 13, N::N, "JooruAmt"},
                                               {119, 13, N::N, "NJooruAmt"},
                                               {148, 13, N::N, "LimitAmt"},
                                               {181, 8, N::A, "ExcGbn"},
                                               {189, 3, N::A, "CorpGbn"}});
  l.trailer = s.trailer->derive("card result trailer", {{1, 5, N::A, "Code"}, {13, 6, N::N, "Count"}, {19, 13, N::N, "Sum"}});
  return l;
}

// All three company layouts are written out in full, each covering 198 bytes; e.g. the header's
// widths 5+1+15+8+6+8+155 add up to 198.
CompanyInfoLayouts makeCompanyLayouts() {
  CompanyInfoLayouts l;
  l.header = RecordLayout("company header", kPurchaseRecordLength,
                          {{1, 5, N::A, "Code"},
                           {6, 1, N::Literal, "H"},
                           {7, 15, N::Blanks},
                           {22, 8, N::Date8, "SendDate"},
                           {30, 6, N::Blanks},
                           {36, 8, N::Date8, "WorkDate"},
                           {44, 155, N::Blanks}});
  l.company = RecordLayout("company", kPurchaseRecordLength,
                           {{1, 5, N::Literal, "GM901"},
                            {6, 1, N::Literal, "D"},
                            {7, 1, N::A, "Change"},
                            {8, 13, N::A, "SaupNo"},
                            {21, 30, N::A, "Comp"},
                            {51, 16, N::A, "Owner"},
                            {67, 6, N::N, "ZipCD"},
                            {73, 50, N::A, "Addr"},
                            {123, 12, N::A, "Tel"},
                            {135, 2, N::N, "BankID"},
                            {137, 14, N::A, "BankNo"},
                            {151, 16, N::A, "Depositor"},
                            {167, 16, N::A, "JoinNo"},
                            {183, 16, N::Blanks}});
  l.trailer = RecordLayout("company trailer", kPurchaseRecordLength,
                           {{1, 5, N::A, "Code"}, {6, 1, N::Literal, "T"}, {7, 6, N::N, "Count"}, {13, 186, N::Blanks}});
  return l;
}

// The records of a file, every one checked for its length and CR LF first.
std::vector<NumberedRecord> readRecords(const RecvFile& file) {
  return FixedLengthRecords(ReadResultFile(file), kPurchaseRecordLength);
}

// The sixth byte, position 6 of every layout, holds the H, D or T marker; readRecords has already
// checked each record's length, so index 5 exists.
char typeOf(const NumberedRecord& r) { return r.bytes.at(5); }

// Every header is closed by its trailer before the next header or the end:
// a block without one was cut off.
void checkBlocks(const std::vector<NumberedRecord>& records, const char* kind) {
  // `open` holds the record number of the header still waiting for its trailer, and 0 while none
  // is open.
  int open = 0;
  bool any = false;
  for (const NumberedRecord& r : records) {
    const char t = typeOf(r);
    if (t == 'H') {
      // E.g. records H, D, H: the second H refuses the file, naming itself and the first H; D
      // records outside any block are not refused here.
      if (open) refuse(QStringLiteral("레코드 %1: 레코드 %2의 H 레코드에 T 레코드가 없습니다 (파일이 잘렸습니다)").arg(r.number).arg(open));
      open = r.number;
      any = true;
    } else if (t == 'T') {
      if (!open) refuse(QStringLiteral("레코드 %1: H 레코드 없이 T 레코드가 있습니다").arg(r.number));
      open = 0;
    }
  }
  if (open) refuse(QStringLiteral("레코드 %1의 H 레코드에 T 레코드가 없습니다 (파일이 잘렸습니다)").arg(open));
  // A file with no header at all, including an empty one, is refused under the given kind's name.
  if (!any) refuse(QStringLiteral("%1 H 레코드가 없습니다").arg(QString::fromUtf8(kind)));
}

QVariant stored(const QDate& d) {
  // An invalid date becomes a null variant of string type, so the bound column is written as NULL
  // rather than as empty text.
  return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(QMetaType::fromType<QString>());
}

// A date of the file, or none for blanks and zeros.
QDate dateOf(const ResultFields& r, const char* key) {
  const QByteArray b = r.bytes(key);
  // Blanks fail the digit test; "00000000" passes it but QDate::fromString gives an invalid date,
  // so zeros also come back as none.
  if (!IsDigits(b)) return {};
  return QDate::fromString(QString::fromLatin1(b), QStringLiteral("yyyyMMdd"));
}

// A number that must be one when given: blanks read as none, anything else
// that is not digits refuses the file.
QVariant optionalKey(const ResultFields& r, const char* key) {
  // Only spaces read as a null 64-bit variant; anything else goes through r.key.
  if (r.bytes(key).trimmed().isEmpty()) return QVariant(QMetaType::fromType<qlonglong>());
  return QVariant(r.key(key));
}

QString plain(QString s) { return s.remove(QLatin1Char('-')).trimmed(); }

QString lineKey(const QString& saupNo, const QString& joinNo, const QString& bank, const QString& bankNo,
                const QString& setDate, qint64 amt) {
  // Hyphens are dropped from the real-name number and the rest trimmed, then the parts are joined
  // with the 0x1F separator so fields cannot run into each other; e.g. ("123-45", " J1", "04",
  // "111", "", 5000) gives 12345␟J1␟04␟111␟␟5000.
  return QStringList{plain(saupNo), joinNo.trimmed(), bank.trimmed(), bankNo.trimmed(), setDate, QString::number(amt)}
      .join(QLatin1Char('\x1f'));
}

class CardApplier {
 public:
  // Batches made from an answer are created under the purchase business and take over only the
  // four institution columns set below.
  CardApplier(RecvContext& ctx, const RecvFile& file)
      : ctx_(ctx), file_(file), db_(ctx.dm.db()), batches_(ctx, RegisteredBusiness(QStringLiteral("purchase"))),
        l_(PurchaseResultLayoutsOf()) {
    batches_.setInstitutionColumns(
        {QStringLiteral("CorCode"), QStringLiteral("Pass"), QStringLiteral("SendName"), QStringLiteral("RecvName")});
  }

  // Records are handled strictly in file order; D records whose code is not GM101 and any other
  // type byte are passed over.
  void apply(const std::vector<NumberedRecord>& records) {
    for (const NumberedRecord& r : records) {
      switch (typeOf(r)) {
        case 'H': header(ResultFields(l_.header, r)); break;
        case 'D':
          if (r.bytes.startsWith("GM101")) line(ResultFields(l_.line, r));
          break;
        case 'T': trailer(ResultFields(l_.trailer, r)); break;
        default: break;
      }
    }
  }

 private:
  void header(const ResultFields& r) {
    // A trimmed Kind of "1" means purchase (8); any other value is taken as reverse purchase (9).
    kind_ = r.trimmed("Kind") == QLatin1String("1") ? 8 : 9;
    gubun_ = kind_ == 8 ? QStringLiteral("1") : QStringLiteral("2");
    // Every H starts a new block, so the figures and line-matching state of the previous block are
    // dropped here.
    okCnt_ = okWon_ = failCnt_ = failWon_ = 0;
    matched_.clear();
    byContent_.clear();
    nextLine_ = 0;
    const QString bank = r.trimmed("BankID"), corCode = r.trimmed("CorCode");
    ReceivedBatches::Institution inst;
    // The institution is looked up by Part 8 or 9, bank and trimmed CorCode; with several rows the
    // lowest KiGwanID wins.
    QSqlQuery k = ExecSql(db_,
                          QStringLiteral("SELECT * FROM KiGwan WHERE Part = ? AND BankID = ? AND TRIM(CorCode) = ? "
                                         "ORDER BY KiGwanID LIMIT 1"),
                          {kind_ == 8 ? QStringLiteral("8") : QStringLiteral("9"), bank, corCode});
    if (k.next()) {
      const QSqlRecord rec = k.record();
      for (int i = 0; i < rec.count(); ++i) inst.row.insert(rec.fieldName(i), k.value(i));
      inst.id = inst.row.value(QStringLiteral("KiGwanID")).toLongLong();
      inst.name = inst.row.value(QStringLiteral("KiGwanName")).toString();
    }
    // Each block names its own institution; one the table does not hold is
    // reported under the row that named the file.
    name_ = inst.found() ? inst.name : file_.kiGwanName;
    const QDate d1 = dateOf(r, "Date1"), d2 = dateOf(r, "Date2");
    // The two dates are found whichever way round the bank echoes them.
    QSqlQuery q = ExecSql(db_,
                          QStringLiteral("SELECT ID FROM Purchase WHERE TRIM(COALESCE(Gubun, '')) = ? AND "
                                         "TRIM(COALESCE(CorCode, '')) = ? AND State IN (2, 3) AND "
                                         "((COALESCE(InfoDate, '') = ? AND COALESCE(ProcDate, '') = ?) OR "
                                         "(COALESCE(InfoDate, '') = ? AND COALESCE(ProcDate, '') = ?)) "
                                         "ORDER BY CASE State WHEN 2 THEN 0 ELSE 1 END, ID DESC LIMIT 1"),
                          {gubun_, corCode, key(d1), key(d2), key(d2), key(d1)});
    if (q.next()) {
      batch_ = q.value(0).toLongLong();
      create_ = false;
      // The matched batch is marked received at its header, before any line is applied, and its
      // lines are then indexed for matching.
      ExecSql(db_, QStringLiteral("UPDATE Purchase SET State = 3 WHERE ID = ? AND Gubun = ?"), {batch_, gubun_});
      indexLines();
      return;
    }
    // A batch made from the answer takes the earlier date as its own date
    // and the later as the day it asked for, as the window requires.
    const QDate info = d1.isValid() && d2.isValid() ? std::min(d1, d2) : (d1.isValid() ? d1 : d2);
    const QDate proc = d1.isValid() && d2.isValid() ? std::max(d1, d2) : info;
    // A batch whose institution is not in KiGwan is created with KiGwanID 0.
    QVariantHash fields{{QStringLiteral("KiGwanID"), inst.found() ? inst.id : 0},
                        {QStringLiteral("CorCode"), corCode},
                        {QStringLiteral("BankID"), bank},
                        {QStringLiteral("Gubun"), gubun_},
                        {QStringLiteral("InfoDate"), stored(info)},
                        {QStringLiteral("ProcDate"), stored(proc)}};
    batch_ = batches_.create(r.record(), inst, std::nullopt, fields);
    create_ = true;
  }

  static QString key(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

  // Rowids are grouped by content key in ID order, so identical send lines are answered in the
  // order they were sent.
  void indexLines() {
    QSqlQuery q = ExecSql(db_,
                          QStringLiteral("SELECT rowid, SaupNo, JoinNo, BankID, BankNo, SetDate, Amt FROM PurchaseSub "
                                         "WHERE PurchaseID = ? AND Gubun = ? ORDER BY ID"),
                          {batch_, gubun_});
    while (q.next())
      byContent_[lineKey(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                         DateOf(q.value(5)).isValid() ? key(DateOf(q.value(5))) : QString(),
                         NumberOf(q.value(6)).value_or(0))]
          .append(q.value(0).toLongLong());
  }

  void line(const ResultFields& r) {
    // Between a trailer and the next header no batch is open and the record changes nothing.
    if (batch_ < 0) return;
    const QString result = r.text("Result").trimmed();
    // Twelve digits, kept whole as a 64-bit number.
    const QVariant appNo = optionalKey(r, "AppNo");
    const qint64 amt = r.count("Amt");
    const QDate setDate = dateOf(r, "SetDate");
    const bool processed = PurchaseResultProcessed(result);
    // In a created batch lines get consecutive IDs from 1 in file order, State 3 and the bank's
    // result, with every other column read from the answer record.
    if (create_) {
      const QVariant allot = optionalKey(r, "AllotTerm");
      ++nextLine_;
      ExecSql(db_,
              QStringLiteral("INSERT INTO PurchaseSub (PurchaseID, Gubun, ID, AllotTerm, SaupNo, JoinNo, BankID, BankNo, "
                             "Amt, IcheDate, SetDate, State, Result, AppNo, JooruAmt, NJooruAmt, CMSCd, LimitAmt, Comment, "
                             "ExcGbn, CorpGbn) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 3, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {batch_, gubun_, nextLine_, allot, r.trimmed("SaupNo"), r.trimmed("JoinNo"), r.trimmed("BankID"),
               r.trimmed("BankNo"), amt, stored(dateOf(r, "IcheDate")), stored(setDate), result, appNo,
               r.count("JooruAmt"), r.count("NJooruAmt"), r.trimmed("CMSCd"), r.count("LimitAmt"), r.text("Comment"),
               r.trimmed("ExcGbn"), r.trimmed("CorpGbn")});
    } else {
      const QString k = lineKey(r.text("SaupNo"), r.text("JoinNo"), r.text("BankID"), r.text("BankNo"), key(setDate), amt);
      qint64 rowid = -1;
      // The first rowid with this key not yet answered in this block is taken; e.g. two identical
      // send lines answered three times get one answer each, and the third is reported unmatched.
      for (qint64 candidate : byContent_.value(k))
        if (!matched_.contains(candidate)) {
          rowid = candidate;
          break;
        }
      if (rowid < 0) {
        // An unmatched record is listed in ctx_.unmatched and also left out of the OK and fail
        // figures.
        ctx_.unmatched << QStringLiteral("레코드 %1: 실명번호 %2, 은행 %3, 계좌 %4, 금액 %5 - 맞는 송신 거래인이 없어 "
                                         "반영하지 않았습니다")
                              .arg(r.record())
                              .arg(r.trimmed("SaupNo"), r.trimmed("BankID"), r.trimmed("BankNo"))
                              .arg(amt);
        return;
      }
      matched_.insert(rowid, true);
      ExecSql(db_, QStringLiteral("UPDATE PurchaseSub SET State = 3, Result = ?, AppNo = ? WHERE rowid = ?"),
              {result, appNo, rowid});
    }
    // Processed means a blank or "0000" code, the same rule the print filters and figures use.
    if (processed) {
      ++okCnt_;
      okWon_ += amt;
    } else {
      ++failCnt_;
      failWon_ += amt;
    }
  }

  void trailer(const ResultFields& r) {
    if (batch_ < 0) return;
    const qint64 cnt = r.count("Count"), won = r.count("Sum");
    // TotCnt and TotWon come from the trailer, the OK and fail figures from the lines applied in
    // this block; TxTot columns are filled from the trailer only when the count is zero or NULL,
    // as in a batch made from the answer, and both CASE tests read TxTotCnt as it was before this
    // update.
    ExecSql(db_,
            QStringLiteral("UPDATE Purchase SET State = 3, RecvDate = ?, TotCnt = ?, TotWon = ?, OKCnt = ?, OKWon = ?, "
                           "FailCnt = ?, FailWon = ?, "
                           "TxTotWon = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotWon END, "
                           "TxTotCnt = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotCnt END "
                           "WHERE ID = ? AND Gubun = ?"),
            {ctx_.today.toString(QStringLiteral("yyyy-MM-dd")), cnt, won, okCnt_, okWon_, failCnt_, failWon_, won, cnt,
             batch_, gubun_});
    // One report entry per block, with the institution name chosen at its header, kind 8 or 9 and
    // the trailer's count.
    ctx_.reports.push_back({name_, file_.name, kind_, int(cnt)});
    // Closes the block, so stray D or T records before the next H change nothing.
    batch_ = -1;
  }

  RecvContext& ctx_;
  const RecvFile& file_;
  QSqlDatabase db_;
  ReceivedBatches batches_;
  const PurchaseResultLayouts& l_;
  int kind_ = 8;
  QString gubun_, name_;
  qint64 batch_ = -1;
  bool create_ = false;
  qint64 nextLine_ = 0;
  qint64 okCnt_ = 0, okWon_ = 0, failCnt_ = 0, failWon_ = 0;
  // Content key to the block's line rowids, filled only for a batch that was found rather than
  // created.
  QHash<QString, QList<qint64>> byContent_;
  // Rowids already answered in the current block, so each send line takes at most one answer.
  QHash<qint64, bool> matched_;
};

void readCardResults(RecvContext& ctx, const RecvFile& file) {
  const std::vector<NumberedRecord> records = readRecords(file);
  // The block check covers the whole file before the applier writes anything.
  checkBlocks(records, "구매카드 자금이체 결과");
  CardApplier(ctx, file).apply(records);
}

class CompanyApplier {
 public:
  CompanyApplier(RecvContext& ctx, const RecvFile& file) : ctx_(ctx), file_(file), db_(ctx.dm.db()), l_(CompanyInfoLayoutsOf()) {}

  void apply(const std::vector<NumberedRecord>& records) {
    for (const NumberedRecord& r : records) {
      switch (typeOf(r)) {
        case 'H': header(ResultFields(l_.header, r)); break;
        case 'D':
          // Only GM901 D records carry a company; other D records are passed over.
          if (r.bytes.startsWith("GM901")) company(ResultFields(l_.company, r));
          break;
        case 'T':
          // A trailer writes nothing to CoInfo; it only reports its Count under kind 10 with the
          // name set at the header.
          ctx_.reports.push_back({name_, file_.name, 10, int(ResultFields(l_.trailer, r).count("Count"))});
          break;
        default: break;
      }
    }
  }

 private:
  void header(const ResultFields& r) {
    sendDate_ = dateOf(r, "SendDate");
    workDate_ = dateOf(r, "WorkDate");
    // The name starts afresh with every file: the card-member institution,
    // else the row that named the file.
    name_ = file_.kiGwanName;
    // With several institutions receiving under that name, the lowest Part and then the lowest
    // KiGwanID wins; with none, the file's name stays.
    QSqlQuery q = ExecSql(db_, QStringLiteral("SELECT KiGwanName FROM KiGwan WHERE TRIM(RecvName) = 'JH901' ORDER BY Part, KiGwanID LIMIT 1"));
    if (q.next()) name_ = q.value(0).toString();
  }

  void company(const ResultFields& r) {
    const QString change = r.text("Change").trimmed();
    // Change codes other than 1, 2 and 3 are skipped without a report.
    if (change != QLatin1String("1") && change != QLatin1String("2") && change != QLatin1String("3")) return;
    const QVariant zip = optionalKey(r, "ZipCD");
    const QString saupNo = r.trimmed("SaupNo"), bank = r.trimmed("BankID"), bankNo = r.trimmed("BankNo");
    const QVariantList all{saupNo, r.trimmed("Comp"), r.trimmed("Owner"), zip, r.trimmed("Addr"), r.trimmed("Tel"),
                           bank, bankNo, r.trimmed("Depositor"), r.trimmed("JoinNo"), stored(sendDate_),
                           stored(workDate_)};
    qint64 rowid = -1;
    if (change == QLatin1String("1")) {
      // A company sent again as new is the same company: it is brought up to
      // date, so a look-up by its number finds it once.
      rowid = find(QStringLiteral("TRIM(COALESCE(SaupNo, '')) = ? AND TRIM(COALESCE(BankNo, '')) = ?"), {saupNo, bankNo});
      if (rowid >= 0) {
        ExecSql(db_,
                QStringLiteral("UPDATE CoInfo SET SaupNo = ?, Comp = ?, Owner = ?, ZipCD = ?, Addr = ?, Tel = ?, BankID = ?, "
                               "BankNo = ?, Depositor = ?, JoinNo = ?, SendDate = ?, WorkDate = ? WHERE rowid = ?"),
                QVariantList(all) << rowid);
        return;
      }
    } else if (change == QLatin1String("2")) {
      // Code 2 finds the row by bank and account and rewrites only its real-name number.
      rowid = find(QStringLiteral("TRIM(COALESCE(BankID, '')) = ? AND TRIM(COALESCE(BankNo, '')) = ?"), {bank, bankNo});
      if (rowid >= 0) {
        ExecSql(db_, QStringLiteral("UPDATE CoInfo SET SaupNo = ? WHERE rowid = ?"), {saupNo, rowid});
        return;
      }
    } else {
      // Code 3 finds the row by real-name number and rewrites only its bank and account.
      rowid = find(QStringLiteral("TRIM(COALESCE(SaupNo, '')) = ?"), {saupNo});
      if (rowid >= 0) {
        ExecSql(db_, QStringLiteral("UPDATE CoInfo SET BankID = ?, BankNo = ? WHERE rowid = ?"), {bank, bankNo, rowid});
        return;
      }
    }
    // Whatever the code, a company with no matching row is inserted in full.
    ExecSql(db_,
            QStringLiteral("INSERT INTO CoInfo (SaupNo, Comp, Owner, ZipCD, Addr, Tel, BankID, BankNo, Depositor, JoinNo, "
                           "SendDate, WorkDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            all);
  }

  qint64 find(const QString& where, const QVariantList& values) {
    // The condition text is spliced into the statement while the values are bound; with several
    // matches the lowest rowid is returned, and -1 with none.
    QSqlQuery q = ExecSql(db_, QStringLiteral("SELECT rowid FROM CoInfo WHERE %1 ORDER BY rowid LIMIT 1").arg(where), values);
    return q.next() ? q.value(0).toLongLong() : -1;
  }

  RecvContext& ctx_;
  const RecvFile& file_;
  QSqlDatabase db_;
  const CompanyInfoLayouts& l_;
  QDate sendDate_, workDate_;
  QString name_;
};

void readCompanyInfo(RecvContext& ctx, const RecvFile& file) {
  const std::vector<NumberedRecord> records = readRecords(file);
  checkBlocks(records, "업체정보");
  CompanyApplier(ctx, file).apply(records);
}

}  // namespace

bool PurchaseResultProcessed(const QString& code) {
  const QString c = code.trimmed();
  // The same rule as kProcessed in SQL; e.g. "    " is processed and "0012" refused.
  return c.isEmpty() || c == QLatin1String("0000");
}

const PurchaseResultLayouts& PurchaseResultLayoutsOf() {
  // Built once on first call; the returned reference stays valid for the run, which FormRecords
  // relies on when it keeps pointers into it.
  static const PurchaseResultLayouts l = makeResultLayouts();
  return l;
}

const CompanyInfoLayouts& CompanyInfoLayoutsOf() {
  static const CompanyInfoLayouts l = makeCompanyLayouts();
  return l;
}

// Plain functions convert to RecvReader; each call reads one file with a fresh applier, so no
// state is kept between files.
RecvReader PurchaseResultReader() { return readCardResults; }
RecvReader CompanyInfoReader() { return readCompanyInfo; }

// One start, one data and one end layout, all 198 bytes long, pointing into the static layouts.
FormRecords PurchaseResultRecords() {
  const PurchaseResultLayouts& l = PurchaseResultLayoutsOf();
  FormRecords r;
  r.length = kPurchaseRecordLength;
  r.start = {&l.header};
  r.data = {&l.line};
  r.end = {&l.trailer};
  return r;
}

FormRecords CompanyInfoRecords() {
  const CompanyInfoLayouts& l = CompanyInfoLayoutsOf();
  FormRecords r;
  r.length = kPurchaseRecordLength;
  r.start = {&l.header};
  r.data = {&l.company};
  r.end = {&l.trailer};
  return r;
}

}  // namespace orvan

/*
 * Reads a bank's answer file for loan batches into CHBTrade and CHBTradeSub. The result layouts
 * are the send layouts with some fields re-read: numbers as N, the refusal-digits bytes as CodeH,
 * and the trailer's zero area as the bank's ok and fail figures. They are built once. readRecords
 * cuts the file into 148-byte records and pairs each "221" with the "222" after it, refusing a
 * broken file before anything is written. Applier then walks the records in order: a header finds
 * or creates the batch and indexes its stored invoices, each pair updates a matching invoice or
 * inserts a new one, and the trailer stores the totals and closes the batch.
 */
#include "loan/loanresults.h"

#include <QSet>
#include <QSqlQuery>
#include <optional>

#include "common/fixedwidth.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "loan/loanforms.h"
#include "platform/cp949.h"
#include "recv/receivedbatch.h"
#include "recv/resultfile.h"

namespace orvan {
namespace {

using N = Notation;

// Throws, so every caller can rely on control never returning from a refusal.
[[noreturn]] void refuse(const QString& reason) { throw RecvFileError(reason); }

LoanResultLayouts makeLayouts() {
  const LoanLayouts& s = LoanSendLayouts();
  LoanResultLayouts l;
  l.header = s.header->derive("loan result header", {{91, 2, N::N, "KiGwanID"}, {93, 5, N::N, "ID"}});
  l.bill = s.bill->derive("loan result bill", {{4, 9, N::N, "Seq"}});
  l.loan = s.loan->derive("loan result payment", {{4, 9, N::N, "Seq"}, {122, 4, N::A, "CodeH"}});
  // The 38 zero bytes of the send trailer are read as four figures: 28 + 6 = 34, 34 + 13 = 47, 47
  // + 6 = 53 and 53 + 13 = 66, ending where the blanks begin.
  l.trailer = s.trailer->derive("loan result trailer", {{3, 6, N::N, "Records"},
                                                        {9, 6, N::N, "Count"},
                                                        {15, 13, N::N, "Sum"},
                                                        {28, 6, N::N, "OkCnt"},
                                                        {34, 13, N::N, "OkWon"},
                                                        {47, 6, N::N, "FailCnt"},
                                                        {53, 13, N::N, "FailWon"},
                                                        {66, 83, N::Blanks}});
  return l;
}

// Eight blanks, or digits that make no real date such as month 13, give no date rather than an
// error.
std::optional<QDate> dateOf(const ResultFields& r, const char* key) {
  const QByteArray b = r.bytes(key);
  if (!IsDigits(b)) return std::nullopt;
  const QDate d = QDate::fromString(QString::fromLatin1(b), QStringLiteral("yyyyMMdd"));
  if (!d.isValid()) return std::nullopt;
  return d;
}
QString iso(const std::optional<QDate>& d) { return d ? d->toString(QStringLiteral("yyyy-MM-dd")) : QString(); }
// With no date this stores a null string, so the column becomes NULL rather than ''.
QVariant stored(const std::optional<QDate>& d) {
  return d ? QVariant(iso(d)) : QVariant(QMetaType::fromType<QString>());
}

// A business number as the file holds it, N(13): its decimal text without
// the zeros in front.
QString numberText(const ResultFields& r, const char* key) { return QString::number(r.key(key)); }
// Hyphens, spaces and leading zeros are removed, so "0012-3" becomes "123", and a number of all
// zeros becomes empty. This puts stored numbers in the form numberText(r, key) gives for the file.
QString numberText(const QString& stored) {
  QString digits = stored;
  digits.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
  while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  return digits == QLatin1String("0") ? QString() : digits;
}
// A file number that reads 0 is keyed as empty, matching a stored number that is empty or all
// zeros.
QString numberKey(const QString& fromFile) { return fromFile == QLatin1String("0") ? QString() : fromFile; }
// A list choice the file holds as N(2) ("02", "07"), as the window keeps it
// ("2", "7"); zeros or blanks for none.
QString choice(const ResultFields& r, const char* key) {
  QString t = r.trimmed(key);
  while (t.startsWith(QLatin1Char('0'))) t.remove(0, 1);
  return t;
}

// What the send form makes of the invoice's keys, so that a stored invoice
// is found by what the bank echoes: the invoice number in 12 bytes, the
// goods name in 30, each cut at a whole character.
QString fitted(const QString& text, int width) { return Text(FitText(cp949::encode(text.trimmed()), width, true)).trimmed(); }
// The 0x1f separator keeps fields apart, so "12" + "3" and "1" + "23" give different keys.
QString invoiceKey(const QString& mainNo, const QString& subNo, const QString& taxNo, const QString& taxGubun,
                   const QString& taxDt, const QString& goods) {
  return QStringList{mainNo, subNo, taxNo, taxGubun, taxDt, goods}.join(QLatin1Char('\x1f'));
}

struct Record {
  NumberedRecord first, second;  // the second only for an invoice
};

// An invoice's two records belong together: a file that ends after the
// first, or puts anything else after it, is refused before anything is
// written.
std::vector<Record> readRecords(const QByteArray& data) {
  std::vector<NumberedRecord> records = FixedLengthRecords(data, kLoanRecordLength);
  std::vector<Record> out;
  const size_t count = records.size();
  for (size_t i = 0; i < count; ++i) {
    Record r{std::move(records[i]), {}};
    // A "22" must be kind 1 here, because kind 2 is only ever taken as the partner of a kind 1. A
    // lone "222" is therefore refused, while records of any other type pass through on their own.
    if (r.first.bytes.startsWith("22")) {
      if (r.first.bytes.at(2) != '1')
        refuse(QStringLiteral("레코드 %1: 22 레코드의 구분 '%2'이(가) 1이 아닙니다")
                   .arg(r.first.number)
                   .arg(QString::fromLatin1(r.first.bytes.mid(2, 1))));
      if (i + 1 == count)
        refuse(QStringLiteral("레코드 %1(22)의 다음 레코드가 없습니다 (파일이 잘렸습니다)").arg(r.first.number));
      // `++i` uses up the partner, so the loop skips it next time round.
      r.second = std::move(records[++i]);
      if (!r.second.bytes.startsWith("222"))
        refuse(QStringLiteral("레코드 %1: 대출 정보 레코드(222)가 와야 할 자리입니다").arg(r.second.number));
    }
    out.push_back(std::move(r));
  }
  return out;
}

class Applier {
 public:
  // Institution lookups on received batches use these columns.
  Applier(RecvContext& ctx, const RecvFile& file, const BusinessDescriptor& business)
      : ctx_(ctx), file_(file), db_(ctx.dm.db()), batches_(ctx, business), l_(LoanResultLayoutsOf()) {
    batches_.setInstitutionColumns({QStringLiteral("CorCode"), QStringLiteral("Pass"), QStringLiteral("SendName"),
                                    QStringLiteral("RecvName"), QStringLiteral("BCode")});
  }

  // Records whose type is not "12", "22" or "32" are passed over.
  void apply(const std::vector<Record>& records) {
    for (const Record& r : records) {
      const QByteArray type = r.first.bytes.left(2);
      if (type == "12") header(r.first);
      else if (type == "22") invoice(r.first, r.second);
      else if (type == "32") trailer(r.first);
    }
  }

 private:
  // All per-batch state is reset here, so a file with several header-to-trailer blocks handles
  // each block on its own.
  void header(const NumberedRecord& rec) {
    const ResultFields r(l_.header, rec);
    const QString bank = r.trimmed("BankID"), corCode = r.trimmed("CorCode");
    const std::optional<QDate> infoDate = dateOf(r, "InfoDate"), procDate = dateOf(r, "ProcDate");
    // Blanks name batch 0, which no batch holds; anything else must be the
    // number the batch went out under.
    const qint64 number = r.bytes("ID").trimmed().isEmpty() ? 0 : r.key("ID");
    const ReceivedBatches::Institution inst = batches_.institutionOfBank(bank, corCode);
    name_ = inst.name;
    create_ = false;
    invoices_.clear();
    used_.clear();
    // An existing batch is matched on all five of number, institution, CorCode and both dates. A
    // missing date is compared as '' on both sides.
    QSqlQuery q = ExecSql(db_,
                          QStringLiteral("SELECT ID FROM CHBTrade WHERE ID = ? AND COALESCE(KiGwanID, 0) = ? AND "
                                         "TRIM(COALESCE(CorCode, '')) = ? AND COALESCE(InfoDate, '') = ? AND "
                                         "COALESCE(ProcDate, '') = ?"),
                          {number, inst.found() ? inst.id : 0, corCode, iso(infoDate), iso(procDate)});
    if (q.next()) {
      batch_ = q.value(0).toLongLong();
      ExecSql(db_, QStringLiteral("UPDATE CHBTrade SET State = 3 WHERE ID = ?"), {batch_});
      loadInvoices();
    } else {
      const QVariantHash fields{{QStringLiteral("KiGwanID"), inst.found() ? inst.id : 0},
                                {QStringLiteral("CorCode"), corCode},
                                {QStringLiteral("BankID"), bank},
                                {QStringLiteral("InfoDate"), stored(infoDate)},
                                {QStringLiteral("ProcDate"), stored(procDate)}};
      // The batch keeps the number the bank echoes when it is free, so the
      // same answer received again finds it.
      batch_ = batches_.create(rec.number, inst, number > 0 ? std::optional<qint64>(number) : std::nullopt, fields);
      create_ = true;
    }
    // New lines are numbered after the highest line ID of the batch, so inserts never reuse an
    // existing ID.
    QSqlQuery max =
        ExecSql(db_, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM CHBTradeSub WHERE CHBTradeID = ?"), {batch_});
    nextLine_ = max.next() ? max.value(0).toLongLong() + 1 : 1;
  }

  // The stored fields are brought into the form the file gives: bare numbers, fitted texts, and
  // the date cut to its first ten characters to match iso(). Rows with the same key are kept in
  // line order.
  void loadInvoices() {
    QSqlQuery q = ExecSql(db_,
                          QStringLiteral("SELECT rowid, MainNo, SubNo, TaxNo, TaxGubun, TaxDt, GoodsName FROM CHBTradeSub "
                                         "WHERE CHBTradeID = ? ORDER BY ID"),
                          {batch_});
    while (q.next())
      invoices_[invoiceKey(numberText(q.value(1).toString()), numberText(q.value(2).toString()),
                           fitted(q.value(3).toString(), 12), q.value(4).toString().trimmed(),
                           q.value(5).toString().left(10), fitted(q.value(6).toString(), 30))]
          .push_back(q.value(0).toLongLong());
  }

  void invoice(const NumberedRecord& first, const NumberedRecord& second) {
    // With no open batch, before the first header or after a trailer, the pair is ignored.
    if (batch_ < 0) return;
    const ResultFields a(l_.bill, first), b(l_.loan, second);
    const QString mainNo = numberKey(numberText(a, "MainNo")), subNo = numberKey(numberText(a, "SubNo"));
    const QString taxNo = a.trimmed("TaxNo"), taxGubun = a.trimmed("TaxGubun"), goods = Text(a.bytes("GoodsName")).trimmed();
    const std::optional<QDate> taxDt = dateOf(a, "TaxDt");
    // Every amount is read before anything is written: an unreadable one
    // refuses the file.
    const QVariantList values{stored(dateOf(a, "RfndFDt")),
                              stored(dateOf(a, "RfndTDt")),
                              a.key("RfndPrice"),
                              a.key("TaxMoney"),
                              stored(dateOf(b, "TranDt")),
                              b.trimmed("DaeChulBNo"),
                              b.key("DaeChulPrice"),
                              stored(dateOf(b, "DaeChulLstDt")),
                              b.trimmed("JiGubBNo"),
                              choice(b, "SungIn"),
                              choice(b, "NotCode"),
                              b.trimmed("CodeH")};
    if (!create_) {
      const auto it = invoices_.constFind(invoiceKey(mainNo, subNo, taxNo, taxGubun, iso(taxDt), goods));
      if (it != invoices_.constEnd())
        for (qint64 rowid : *it) {
          // Each stored row takes at most one answer. Two identical invoices in the file update
          // two rows; if only one row matches, the second invoice is inserted.
          if (used_.contains(rowid)) continue;
          used_.insert(rowid);
          // The refusal text the user typed stays: the bank returns only its
          // code, and the answer must not erase what it did not return.
          QVariantList v = values;
          v << rowid;
          ExecSql(db_,
                  QStringLiteral("UPDATE CHBTradeSub SET RfndFDt = ?, RfndTDt = ?, RfndPrice = ?, TaxMoney = ?, "
                                 "TranDt = ?, DaeChulBNo = ?, DaeChulPrice = ?, DaeChulLstDt = ?, JiGubBNo = ?, "
                                 "SungIn = ?, NotCode = ?, CodeH = ?, Result = '', State = 3 WHERE rowid = ?"),
                  v);
          return;
        }
    }
    // Inserted lines also get State 3, and an empty NotRslt and Result.
    QVariantList v{batch_, nextLine_++, mainNo, subNo, taxNo, taxGubun, stored(taxDt), goods};
    v << values;
    ExecSql(db_,
            QStringLiteral("INSERT INTO CHBTradeSub (CHBTradeID, ID, MainNo, SubNo, TaxNo, TaxGubun, TaxDt, GoodsName, "
                           "RfndFDt, RfndTDt, RfndPrice, TaxMoney, TranDt, DaeChulBNo, DaeChulPrice, DaeChulLstDt, "
                           "JiGubBNo, SungIn, NotCode, CodeH, NotRslt, Result, State) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', 3)"),
            v);
  }

  void trailer(const NumberedRecord& rec) {
    if (batch_ < 0) return;
    const ResultFields r(l_.trailer, rec);
    const qint64 cnt = r.key("Count"), won = r.key("Sum");
    const qint64 okCnt = r.key("OkCnt"), okWon = r.key("OkWon"), failCnt = r.key("FailCnt"), failWon = r.key("FailWon");
    // The batch totals take the bank's Count and Sum. TxTotCnt and TxTotWon are filled from them
    // only while TxTotCnt is zero or NULL, so figures that were already sent stay.
    ExecSql(db_,
            QStringLiteral("UPDATE CHBTrade SET State = 3, RecvDate = ?, TotCnt = ?, TotWon = ?, OkCnt = ?, OkWon = ?, "
                           "FailCnt = ?, FailWon = ?, "
                           "TxTotWon = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotWon END, "
                           "TxTotCnt = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotCnt END WHERE ID = ?"),
            {ctx_.today.toString(QStringLiteral("yyyy-MM-dd")), cnt, won, okCnt, okWon, failCnt, failWon, won, cnt,
             batch_});
    ctx_.reports.push_back({name_, file_.name, 1, int(cnt)});
    // Closing the batch makes any pairs that follow before the next header be ignored.
    batch_ = -1;
  }

  RecvContext& ctx_;
  const RecvFile& file_;
  QSqlDatabase db_;
  ReceivedBatches batches_;
  const LoanResultLayouts& l_;
  // -1 means no batch is open; a header sets it and the trailer clears it.
  qint64 batch_ = -1, nextLine_ = 1;
  bool create_ = false;
  QString name_;
  QHash<QString, std::vector<qint64>> invoices_;
  QSet<qint64> used_;
};

void readResult(RecvContext& ctx, const RecvFile& file) {
  const BusinessDescriptor& business = RegisteredBusiness(QStringLiteral("loan"));
  // The whole file is read and paired before the Applier is made, so a file refused by readRecords
  // writes nothing.
  const std::vector<Record> records = readRecords(ReadResultFile(file));
  Applier(ctx, file, business).apply(records);
}

}  // namespace

const LoanResultLayouts& LoanResultLayoutsOf() {
  static const LoanResultLayouts l = makeLayouts();
  return l;
}

RecvReader LoanResultReader() { return readResult; }

// The receive side gets the record length and which layouts start, carry and end a block. The
// pointers refer to the static layouts.
FormRecords LoanResultRecords() {
  const LoanResultLayouts& l = LoanResultLayoutsOf();
  FormRecords r;
  r.length = kLoanRecordLength;
  r.start = {&l.header};
  r.data = {&l.bill, &l.loan};
  r.end = {&l.trailer};
  return r;
}

}  // namespace orvan

/*
 * Reads the bank's receivable result file, cuts it into 148-byte records and writes each answer
 * into CTrade and CTradeSub. Applier walks the records in file order. A header "10" picks the
 * batch it answers, or creates one. Each claim "20" sets the Result of one stored claim, and a
 * trailer "30" stores the batch's figures and closes it. Claims are matched by number, maturity
 * date and account digits through a map loaded once per header, and used_ keeps two results off
 * one row.
 */
#include "receivable/receivableresults.h"

#include <QSet>
#include <QSqlQuery>
#include <optional>

#include "common/fixedwidth.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "receivable/receivableforms.h"
#include "recv/receivedbatch.h"
#include "recv/resultfile.h"

namespace orvan {
namespace {

using N = Notation;

// Each result layout starts from its send layout. Result and blanks replace the claim's blanks,
// and the figures replace the trailer's. The trailer fields lie end to end: 22+6=28, 28+13=41,
// 41+6=47, 47+13=60, then 89 blanks.
ReceivableResultLayouts makeLayouts() {
  const ReceivableLayouts& s = ReceivableSendLayouts();
  ReceivableResultLayouts l;
  l.header = s.header->derive("receivable result header", {});
  l.claim = s.claim->derive("receivable result claim", {{91, 4, N::A, "Result"}, {95, 14, N::Blanks}});
  l.trailer = s.trailer->derive("receivable result trailer", {{22, 6, N::N, "OkCnt"},
                                                              {28, 13, N::N, "OkWon"},
                                                              {41, 6, N::N, "FailCnt"},
                                                              {47, 13, N::N, "FailWon"},
                                                              {60, 89, N::Blanks}});
  return l;
}

// A date the file holds, or none for blanks, zeros or no date.
std::optional<QDate> dateOf(const ResultFields& r, const char* key) {
  const QByteArray b = r.bytes(key);
  // Blanks fail IsDigits. All zeros pass it but are no valid date, and neither is a month 13; both
  // give none.
  if (!IsDigits(b)) return std::nullopt;
  const QDate d = QDate::fromString(QString::fromLatin1(b), QStringLiteral("yyyyMMdd"));
  if (!d.isValid()) return std::nullopt;
  return d;
}
QString iso(const std::optional<QDate>& d) { return d ? d->toString(QStringLiteral("yyyy-MM-dd")) : QString(); }
QVariant stored(const std::optional<QDate>& d) {
  // No date binds a null string variant, so the column gets SQL NULL rather than empty text.
  return d ? QVariant(iso(d)) : QVariant(QMetaType::fromType<QString>());
}

// Accounts are compared as their digits: the window keeps them hyphenated by
// the bank's rules, the send form writes them without hyphens.
QString accountKey(const QString& account) { return StripHyphens(account).remove(QLatin1Char(' ')).trimmed(); }
// Parts are joined by the 0x1f separator so their boundaries cannot shift between keys. The end
// date must be the same text on both sides: claim() passes iso(), and loadClaims passes the stored
// column text.
QString claimKey(const QString& no, const QString& endDate, const QString& account) {
  return no.trimmed() + QLatin1Char('\x1f') + endDate + QLatin1Char('\x1f') + accountKey(account);
}

class Applier {
 public:
  // Unlike the default list, LocalBank is not taken from the institution into a created batch.
  Applier(RecvContext& ctx, const RecvFile& file, const BusinessDescriptor& business)
      : ctx_(ctx), file_(file), db_(ctx.dm.db()), batches_(ctx, business), l_(ReceivableResultLayoutsOf()) {
    batches_.setInstitutionColumns({QStringLiteral("CorCode"), QStringLiteral("Pass"), QStringLiteral("SendName"),
                                    QStringLiteral("RecvName"), QStringLiteral("BCode")});
  }

  // Records are dispatched by their first two bytes; other types are skipped.
  void apply(const std::vector<NumberedRecord>& records) {
    for (const NumberedRecord& r : records) {
      const QByteArray type = r.bytes.left(2);
      if (type == "10") header(r);
      else if (type == "20") claim(r);
      else if (type == "30") trailer(r);
    }
    // The count covers the whole file, across every batch in it.
    if (unmatched_ > 0)
      ctx_.notes << QStringLiteral("%1: 외상채권 결과 %2건은 의뢰의 외상채권과 맞지 않아 반영하지 않았습니다.")
                        .arg(file_.name)
                        .arg(unmatched_);
  }

 private:
  // A header resets the per-batch state, so claims of an earlier batch in the same file cannot
  // match here.
  void header(const NumberedRecord& rec) {
    const ResultFields r(l_.header, rec);
    const QString bank = r.trimmed("BankID"), corCode = r.trimmed("CorCode");
    const std::optional<QDate> infoDate = dateOf(r, "InfoDate"), procDate = dateOf(r, "ProcDate");
    const ReceivedBatches::Institution inst = batches_.institutionOfBank(bank, corCode);
    name_ = inst.name;
    create_ = false;
    claims_.clear();
    used_.clear();
    // The company is compared too: two companies of the bank may send on
    // the same dates. The batch that went out takes the answer, the latest
    // first.
    QSqlQuery q = ExecSql(db_,
                          QStringLiteral("SELECT ID FROM CTrade WHERE TRIM(COALESCE(BankID, '')) = ? AND "
                                         "TRIM(COALESCE(CorCode, '')) = ? AND COALESCE(InfoDate, '') = ? AND "
                                         "COALESCE(ProcDate, '') = ? "
                                         "ORDER BY CASE State WHEN 2 THEN 0 WHEN 3 THEN 1 ELSE 2 END, ID DESC LIMIT 1"),
                          {bank, corCode, iso(infoDate), iso(procDate)});
    // A blank file date binds "", which matches a NULL column through COALESCE. The ORDER BY
    // prefers State 2, then 3, then any other state.
    if (q.next()) {
      batch_ = q.value(0).toLongLong();
      // The found batch is set to 3 whatever its state, before its claims load.
      ExecSql(db_, QStringLiteral("UPDATE CTrade SET State = 3 WHERE ID = ?"), {batch_});
      loadClaims();
    } else {
      const QVariantHash fields{{QStringLiteral("KiGwanID"), inst.found() ? inst.id : 0},
                                {QStringLiteral("CorCode"), corCode},
                                {QStringLiteral("BankID"), bank},
                                {QStringLiteral("InfoDate"), stored(infoDate)},
                                {QStringLiteral("ProcDate"), stored(procDate)}};
      // The receivable sequence: keys of the trade sequence would collide
      // with the receivable batches made in the window.
      batch_ = batches_.create(rec.number, inst, std::nullopt, fields);
      // From here on, claims of this header are inserted as they come, not matched.
      create_ = true;
    }
    QSqlQuery max = ExecSql(db_, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM CTradeSub WHERE CTradeID = ?"), {batch_});
    // Line IDs continue after the batch's highest: a maximum of 5 gives 6, and an empty or new
    // batch gives 1. They are used only for inserts.
    nextLine_ = max.next() ? max.value(0).toLongLong() + 1 : 1;
  }

  // The batch's claims by what the bank echoes, read once: a search per
  // result line would take time in the square of the lines.
  void loadClaims() {
    QSqlQuery q = ExecSql(db_,
                          QStringLiteral("SELECT rowid, YSangNo, EndDate, ResultBankNo, State FROM CTradeSub "
                                         "WHERE CTradeID = ? ORDER BY ID"),
                          {batch_});
    while (q.next()) {
      const int state = q.value(4).toInt();
      // Only claims in State 2 or 3 can take a result; rows are read in ID order, so equal keys
      // are used first to last.
      if (state != 2 && state != 3) continue;
      // A claim waiting for its answer comes before one answered already
      // (the same file received again).
      Claims& c = claims_[claimKey(q.value(1).toString(), q.value(2).toString(), q.value(3).toString())];
      (state == 2 ? c.waiting : c.answered).push_back(q.value(0).toLongLong());
    }
  }

  void claim(const NumberedRecord& rec) {
    // A claim outside a header-trailer pair is dropped without counting as unmatched.
    if (batch_ < 0) return;
    const ResultFields r(l_.claim, rec);
    const QString no = r.text("YSangNo"), gubun = r.trimmed("Gubun");
    const qint64 amount = r.key("YSangWon");
    const std::optional<QDate> endDate = dateOf(r, "EndDate");
    const QString result = r.trimmed("Result"), account = r.trimmed("ResultBankNo");
    // The account is stored hyphenated again, the form loadClaims' key strips.
    if (create_) {
      ExecSql(db_,
              QStringLiteral("INSERT INTO CTradeSub (CTradeID, ID, YSangNo, Gubun, YSangWon, SaNo, YSangBankNo, EndDate, "
                             "Result, ResultBankNo, State) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 3)"),
              {batch_, nextLine_++, no.trimmed(), gubun, amount, r.trimmed("SaNo"), r.trimmed("YSangBankNo"),
               stored(endDate), result, HyphenateAccountNo(QStringLiteral("21"), account)});
      return;
    }
    const auto it = claims_.find(claimKey(no, iso(endDate), account));
    if (it != claims_.end()) {
      // Waiting rows are tried before answered ones, each list in ID order. A row already in used_
      // is passed over, so two identical results fill two claims.
      for (std::vector<qint64>* list : {&it->waiting, &it->answered})
        for (qint64 rowid : *list)
          if (!used_.contains(rowid)) {
            used_.insert(rowid);
            ExecSql(db_, QStringLiteral("UPDATE CTradeSub SET Result = ?, State = 3 WHERE rowid = ?"), {result, rowid});
            return;
          }
    }
    // Reached when no key matches or every matching row already took a result.
    ++unmatched_;
    ctx_.unmatched << QStringLiteral("레코드 %1: 외상채권번호 %2, 금액 %3 - 맞는 외상채권이 없어 반영하지 않았습니다")
                          .arg(rec.number)
                          .arg(no.trimmed())
                          .arg(amount);
  }

  void trailer(const NumberedRecord& rec) {
    if (batch_ < 0) return;
    const ResultFields r(l_.trailer, rec);
    // The trailer counts the header and itself among its records.
    const qint64 records = r.key("Count"), won = r.key("Sum");
    // The trailer's count includes the header and the trailer: 12 records store TotCnt 10.
    const qint64 okCnt = r.key("OkCnt"), okWon = r.key("OkWon"), failCnt = r.key("FailCnt"), failWon = r.key("FailWon");
    // TxtTotCnt and TxtTotWon are filled only when TxtTotCnt is 0 or NULL, as in a batch created
    // from the file.
    ExecSql(db_,
            QStringLiteral("UPDATE CTrade SET State = 3, RecvDate = ?, TotCnt = ?, TotWon = ?, OkCnt = ?, OkWon = ?, "
                           "FailCnt = ?, FailWon = ?, "
                           "TxtTotWon = CASE WHEN COALESCE(TxtTotCnt, 0) = 0 THEN ? ELSE TxtTotWon END, "
                           "TxtTotCnt = CASE WHEN COALESCE(TxtTotCnt, 0) = 0 THEN ? ELSE TxtTotCnt END WHERE ID = ?"),
            {ctx_.today.toString(QStringLiteral("yyyy-MM-dd")), records - 2, won, okCnt, okWon, failCnt, failWon, won,
             records, batch_});
    ctx_.reports.push_back({name_, file_.name, 1, int(records - 2)});
    // Closes the batch, so claims after the trailer are ignored until the next header.
    batch_ = -1;
  }

  struct Claims {
    std::vector<qint64> waiting, answered;
  };
  RecvContext& ctx_;
  const RecvFile& file_;
  QSqlDatabase db_;
  ReceivedBatches batches_;
  const ReceivableResultLayouts& l_;
  // batch_ is -1 outside a header-trailer pair; nextLine_ is the next CTradeSub ID for inserts.
  qint64 batch_ = -1, nextLine_ = 1;
  bool create_ = false;
  QString name_;
  QHash<QString, Claims> claims_;
  // Rowids that already took a result in the current batch.
  QSet<qint64> used_;
  int unmatched_ = 0;
};

void readResult(RecvContext& ctx, const RecvFile& file) {
  const BusinessDescriptor& business = RegisteredBusiness(QStringLiteral("receivable"));
  const std::vector<NumberedRecord> records = FixedLengthRecords(ReadResultFile(file), kReceivableRecordLength);
  // A new Applier for each file, so its counts and state never carry into the next file.
  Applier(ctx, file, business).apply(records);
}

}  // namespace

const ReceivableResultLayouts& ReceivableResultLayoutsOf() {
  // Built on the first call and shared afterwards, including with the writer of these records.
  static const ReceivableResultLayouts l = makeLayouts();
  return l;
}

RecvReader ReceivableResultReader() { return readResult; }

// One layout each for start, data and end records of the 148-byte form.
FormRecords ReceivableResultRecords() {
  const ReceivableResultLayouts& l = ReceivableResultLayoutsOf();
  FormRecords r;
  r.length = kReceivableRecordLength;
  r.start = {&l.header};
  r.data = {&l.claim};
  r.end = {&l.trailer};
  return r;
}

}  // namespace orvan

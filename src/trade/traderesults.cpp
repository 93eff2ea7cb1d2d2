/*
 * Reads the bank's answer file to trade-information batches and writes it into the Trade,
 * TradeSub, TradeIche and TradeIcheSub tables. readResult first has readRecords split the file
 * into fixed-length records. That step refuses the whole file, by throwing, when a family digit is
 * bad or a pair lacks its second record, and it does so before any record is applied. An Applier
 * then walks the records in file order. Each header resets its running state and finds or creates
 * the batch row that the following records update, and each trailer stores totals and closes that
 * batch. Incoming lines are matched against stored rows before any insert, so the same answer
 * received again does not double them.
 */
#include "trade/traderesults.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

#include "common/conversions.h"
#include "common/fixedwidth.h"
#include "db/fbdm.h"
#include "db/engine.h"
#include "db/sqlstatement.h"
#include "platform/cp949.h"
#include "recv/receivedbatch.h"
#include "recv/resultfile.h"
#include "trade/tradeforms.h"

namespace orvan {
namespace {

using N = Notation;

// Every refusal ends the reading by throwing RecvFileError, with a reason that names the 1-based
// record number.
[[noreturn]] void refuse(const QString& reason) { throw RecvFileError(reason); }

// The header, invoice, payment and trailer layouts are derived from the send layouts, overriding
// only the tail positions the answer fills differently and adding the family digit at position 78.
// The other layouts are defined outright. Type "31" exists in both family 1 and families 2 and 3,
// so the family digit decides which layout such a record is parsed with.
TradeResultLayouts makeLayouts() {
  const TradeLayouts& s = TradeSendLayouts();
  const LayoutField family{78, 1, N::A, "Family"};
  TradeResultLayouts l;
  l.header = s.header->derive("trade result header", {{70, 8, N::Blanks}, family});
  l.invoice = s.invoice->derive("trade result invoice", {{74, 4, N::Blanks}, family});
  l.payment = s.payment->derive("trade result payment", {{51, 15, N::A, "EtcInfo"}, {74, 4, N::Blanks}, family});
  // CodeH holds the answer code and Result its text. Blanks or "0000" in CodeH count as processed
  // (see result()).
  l.result = RecordLayout("trade result", kTradeRecordLength,
                          {{1, 2, N::Literal, "31"}, {3, 5, N::A, "Seq"}, {8, 4, N::A, "CodeH"}, {12, 66, N::A, "Result"},
                           family});
  // Type 32 carries the bank's processing figures. When its CodeH is not blank, it is read with
  // the plain result layout instead (see processed()).
  l.processed = RecordLayout("trade processed result", kTradeRecordLength,
                             {{1, 2, N::Literal, "32"},
                              {3, 5, N::A, "Seq"},
                              {8, 4, N::A, "CodeH"},
                              {12, 12, N::N, "ProcNo"},
                              {24, 15, N::N, "ProcMoney"},
                              {39, 8, N::Date8, "ProcLimitDate"},
                              {47, 11, N::A, "InBankNo"},
                              {58, 15, N::N, "Interest"},
                              {73, 5, N::Blanks},
                              family});
  l.trailer = s.trailer->derive("trade result trailer", {{30, 48, N::Blanks}, family});
  l.transferHeader = RecordLayout("trade transfer header", kTradeRecordLength,
                                  {{1, 2, N::Literal, "11"},
                                   {3, 5, N::A, "Seq"},
                                   {8, 12, N::A, "CorCode"},
                                   {20, 8, N::Date8, "ExeDate"},
                                   {28, 13, N::A, "CorNo"},
                                   {41, 13, N::A, "ContractNo"},
                                   {54, 24, N::Blanks},
                                   family});
  l.transfer = RecordLayout("trade transfer", kTradeRecordLength,
                            {{1, 2, N::Literal, "31"},
                             {3, 5, N::A, "Seq"},
                             {8, 4, N::A, "ErrorCode"},
                             {12, 11, N::A, "OutBankNo"},
                             {23, 15, N::N, "OutWon"},
                             {38, 10, N::N, "Commission"},
                             {48, 15, N::N, "InWon"},
                             {63, 11, N::A, "InBankNo"},
                             {74, 4, N::Blanks},
                             family});
  // This is the second record of a transfer pair. Its Seq is nine bytes wide, where the first
  // record's is five.
  l.transferDetail = RecordLayout("trade transfer detail", kTradeRecordLength,
                                  {{1, 2, N::Literal, "32"},
                                   {3, 9, N::A, "Seq"},
                                   {12, 11, N::A, "GumaeNo"},
                                   {23, 10, N::A, "MainSaupNo"},
                                   {33, 10, N::A, "SubSaupNo"},
                                   {43, 20, N::A, "EtcInfo"},
                                   {63, 15, N::Blanks},
                                   family});
  return l;
}

// Holds one record of the file, without its CR LF.
struct Record {
  int number = 0;  // 1-based, for the reasons of a refusal
  QByteArray bytes;
  QByteArray type() const { return bytes.left(2); }
  // The family digit is the last byte. readRecords has already checked that it is '0' to '9', so
  // this returns 0 to 9.
  int family() const { return bytes.at(kTradeRecordLength - 1) - '0'; }
};

// Texts as the bank returns them: "name" drops the shift bytes the host
// form put around Korean runs.
QString nameOf(const ParsedRecord& r, const char* key) { return Text(StripShiftCodes(r.bytes(key))).trimmed(); }
// Returns the field's text trimmed, without the shift-byte stripping that nameOf does.
QString textOf(const ParsedRecord& r, const char* key) { return r.trimmed(key); }
// A number field that does not parse counts as 0.
qint64 amountOf(const ParsedRecord& r, const char* key) { return r.number(key).value_or(0); }

// A date the file holds, or none for blanks, zeros or no date: the send
// form writes zeros for a date that is not set, and the answer must match
// such a line again instead of storing a made-up date.
std::optional<QDate> dateOf(const ParsedRecord& r, const char* key) {
  // For example, "20240315" gives 2024-03-15. "00000000" passes IsDigits but is not a valid date,
  // so it gives none, and so do blanks.
  const QByteArray b = r.bytes(key);
  if (!IsDigits(b)) return std::nullopt;
  const QDate d = QDate::fromString(QString::fromLatin1(b), QStringLiteral("yyyyMMdd"));
  if (!d.isValid()) return std::nullopt;
  return d;
}
// A date is stored as ISO text. No date gives a null string value, so the column stays NULL.
QVariant stored(const std::optional<QDate>& d) {
  return d ? QVariant(d->toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(QMetaType::fromType<QString>());
}
// This is the key compared with COALESCE(column, ''). No date becomes '', so it matches a NULL
// column.
QString matchKey(const std::optional<QDate>& d) { return d ? d->toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// Every record has its CR LF and its family digit, and every record that
// takes the one after it has one, before anything is written.
std::vector<Record> readRecords(const QByteArray& data) {
  // The length check comes first, so the slicing below can rely on whole records.
  CheckFixedLengthRecords(data, kTradeRecordLength);
  std::vector<Record> out;
  // Each record is followed by two bytes of CR LF, so record i starts at i * (length + 2).
  const qsizetype step = kTradeRecordLength + 2;
  for (qsizetype i = 0; i < data.size() / step; ++i) {
    Record r{int(i + 1), data.mid(i * step, kTradeRecordLength)};
    const char f = r.bytes.at(kTradeRecordLength - 1);
    if (f < '0' || f > '9')
      refuse(QStringLiteral("레코드 %1의 %2번째 바이트 '%3'이(가) 자료 구분 숫자가 아닙니다")
                 .arg(r.number)
                 .arg(kTradeRecordLength)
                 .arg(cp949::decode(QByteArray(1, f))));
    out.push_back(std::move(r));
  }
  // This pairing must follow the same family and type rules as Applier::apply, which reads
  // records[++i] without a bounds check. This pass is what keeps that index in range.
  for (size_t i = 0; i < out.size(); ++i) {
    const Record& r = out[i];
    const bool pair = (r.family() == 1 && r.type() == "21") || ((r.family() == 2 || r.family() == 3) && r.type() == "31");
    if (!pair) continue;
    if (i + 1 == out.size())
      refuse(QStringLiteral("레코드 %1(%2)의 다음 레코드가 없습니다 (파일이 잘렸습니다)").arg(r.number).arg(QString::fromLatin1(r.type())));
    // The partner is skipped so it is never itself taken as the start of another pair, matching
    // how apply consumes it.
    ++i;  // the pair's second record is read with it
  }
  return out;
}

// Applies the records in file order. trade_, iche_ and line_ are the keys of the batch or line
// that later records belong to, with -1 meaning none. family_ says which family's records are
// accepted now. Records that arrive without a fitting header are dropped by the guard at the top
// of each handler.
class Applier {
 public:
  Applier(RecvContext& ctx, const RecvFile& file, const BusinessDescriptor& business)
      : ctx_(ctx), file_(file), db_(ctx.dm.db()), batches_(ctx, business), l_(TradeResultLayoutsOf()) {
    batches_.setInstitutionColumns({QStringLiteral("CorCode"), QStringLiteral("Pass"), QStringLiteral("SendName"),
                                    QStringLiteral("RecvName"), QStringLiteral("BCode")});
  }

  // Any type not listed for its family is skipped. The second record of a pair is consumed here
  // through ++i.
  void apply(const std::vector<Record>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
      const Record& r = records[i];
      const int family = r.family();
      const QByteArray type = r.type();
      if (family == 1) {
        if (type == "11") tradeHeader(r);
        else if (type == "21") invoice(r, records[++i]);
        else if (type == "31") result(ParsedRecord(l_.result, r.bytes));
        else if (type == "32") processed(r);
        else if (type == "44") tradeTrailer(r);
      } else if (family == 2 || family == 3) {
        if (type == "11") transferHeader(r);
        else if (type == "31") transfer(r, records[++i]);
        else if (type == "44") transferTrailer(r);
      }
    }
    // The note is added once for the whole file, after every record has been applied.
    if (unlinked_ > 0)
      ctx_.notes << QStringLiteral("%1: 자금 이체/상환 내역 %2건은 해당 매매정보 의뢰가 없어 의뢰와 연결하지 않고 "
                                   "보관했습니다.")
                        .arg(file_.name)
                        .arg(unlinked_);
  }

 private:
  // Every header calls this. trade_ and iche_ are left alone because each header sets its own.
  void reset(int family) {
    family_ = family;
    create_ = false;
    line_ = -1;
    lastMoney_ = okCnt_ = okWon_ = failCnt_ = failWon_ = 0;
    matchedRefusals_.clear();
  }

  // Opens a family-1 batch. It finds the stored batch with the same Gubun, numbers and dates, or
  // creates one, and sets trade_ to it.
  void tradeHeader(const Record& rec) {
    reset(1);
    ParsedRecord r(l_.header, rec.bytes);
    const QString bank = r.text("BankID").trimmed();
    const QString corCode = r.trimmed("CorCode");
    const ReceivedBatches::Institution inst = batches_.institutionOfBank(bank, corCode);
    name_ = inst.name;
    const QString gubun = r.text("Gubun").trimmed();
    const QString corNo = r.trimmed("CorNo"), contractNo = r.trimmed("ContractNo");
    // Missing dates become '' here, so they match a stored NULL.
    const QString infoDate = matchKey(dateOf(r, "InfoDate")), procDate = matchKey(dateOf(r, "ProcDate"));
    // A batch and its copies carry the same keys: the answer goes to the
    // one that went out, the latest first.
    QSqlQuery q = ExecSql(db_,
                          QStringLiteral("SELECT ID FROM Trade WHERE TRIM(COALESCE(Gubun, '')) = ? AND "
                                         "%1 = ? AND %2 = ? AND "
                                         "COALESCE(InfoDate, '') = ? AND COALESCE(ProcDate, '') = ? "
                                         "ORDER BY CASE State WHEN 2 THEN 0 WHEN 3 THEN 1 ELSE 2 END, ID DESC LIMIT 1")
                              .arg(padded(QStringLiteral("CorNo")), padded(QStringLiteral("ContractNo"))),
                          {gubun, pad13(corNo), pad13(contractNo), infoDate, procDate});
    // An existing batch is marked answered (State 3). create_ stays false, so invoice() looks for
    // stored lines before inserting.
    if (q.next()) {
      trade_ = q.value(0).toLongLong();
      ExecSql(db_, QStringLiteral("UPDATE Trade SET State = 3 WHERE ID = ?"), {trade_});
      return;
    }
    // No batch is stored, so one is created from the header. KiGwanID is 0 when the bank's
    // institution is not found. create_ makes every following line an insert.
    QVariantHash fields{{QStringLiteral("KiGwanID"), inst.found() ? inst.id : 0},
                        {QStringLiteral("CorCode"), corCode},
                        {QStringLiteral("BankID"), bank},
                        {QStringLiteral("Gubun"), gubun},
                        {QStringLiteral("InfoDate"), stored(dateOf(r, "InfoDate"))},
                        {QStringLiteral("ProcDate"), stored(dateOf(r, "ProcDate"))},
                        {QStringLiteral("CorNo"), corNo},
                        {QStringLiteral("ContractNo"), contractNo}};
    trade_ = batches_.create(rec.number, inst, std::nullopt, fields);
    create_ = true;
  }

  // The send form writes company and contract numbers as N(13), without
  // hyphens and with zeros before them; they are compared in that form.
  static QString padded(const QString& column) {
    // This SQL brings a column to the N(13) form: it trims, strips hyphens and spaces, left-pads
    // with zeros and keeps the last 13 characters. For example, "123-45-67890" becomes
    // "0001234567890".
    return QStringLiteral("substr('0000000000000' || REPLACE(REPLACE(TRIM(COALESCE(%1, '')), '-', ''), ' ', ''), -13)")
        .arg(column);
  }
  // rightJustified does not truncate, so a file value longer than 13 stays longer and cannot equal
  // the 13-character SQL form.
  static QString pad13(const QString& s) { return s.rightJustified(13, QLatin1Char('0')); }

  // Handles one family-1 line, made of an invoice record and its payment record. It updates the
  // matching stored line or inserts a new one, and in both cases it sets line_.
  void invoice(const Record& first, const Record& second) {
    if (family_ != 1 || trade_ < 0) return;
    ParsedRecord a(l_.invoice, first.bytes), b(l_.payment, second.bytes);
    const QString mainNo = textOf(a, "MainNo"), subNo = textOf(a, "SubNo"), taxNo = textOf(a, "TaxNo");
    const std::optional<QDate> taxDate = dateOf(a, "TaxDate"), tradeDate = dateOf(a, "TradeDate"),
                               tranDate = dateOf(b, "TranDate"), exeDate = dateOf(b, "ExeDate");
    const qint64 taxMoney = amountOf(a, "TaxMoney"), money = amountOf(b, "Money");
    const QString goods = nameOf(b, "GoodsName"), etc = nameOf(b, "EtcInfo");
    // The amount is kept so that the result or processed record that follows can add it to the ok
    // or fail totals.
    lastMoney_ = money;
    if (!create_) {
      // Stored lines are compared in normalized form: MainNo and SubNo lose hyphens and spaces and
      // are zero-padded to 10, so "123-45" compares as "0000012345". The file's values are padded
      // the same way.
      QSqlQuery q = ExecSql(
          db_,
          QStringLiteral("SELECT rowid FROM TradeSub WHERE TradeID = ? AND "
                         "substr('0000000000' || REPLACE(REPLACE(TRIM(COALESCE(MainNo, '')), '-', ''), ' ', ''), -10) = ? AND "
                         "substr('0000000000' || REPLACE(REPLACE(TRIM(COALESCE(SubNo, '')), '-', ''), ' ', ''), -10) = ? AND "
                         "REPLACE(REPLACE(TRIM(COALESCE(TaxNo, '')), '-', ''), ' ', '') = ? AND "
                         "COALESCE(TaxDate, '') = ? AND COALESCE(TradeDate, '') = ? AND COALESCE(TranDate, '') = ? AND "
                         "COALESCE(TaxMoney, 0) = ? AND COALESCE(Money, 0) = ? ORDER BY ID LIMIT 1"),
          {trade_, mainNo.rightJustified(10, QLatin1Char('0')), subNo.rightJustified(10, QLatin1Char('0')), taxNo,
           matchKey(taxDate), matchKey(tradeDate), matchKey(tranDate), taxMoney, money});
      // ExeDate is overwritten only when the answer carries a date, so a stored date survives a
      // blank one.
      if (q.next()) {
        line_ = q.value(0).toLongLong();
        QString sql = QStringLiteral("UPDATE TradeSub SET GoodsName = ?, EtcInfo = ?, State = 3");
        QVariantList values{goods, etc};
        if (exeDate) {
          sql += QStringLiteral(", ExeDate = ?");
          values << stored(exeDate);
        }
        values << line_;
        ExecSql(db_, sql + QStringLiteral(" WHERE rowid = ?"), values);
        return;
      }
    }
    // A new line follows the batch's lines: numbering from a counter would
    // take numbers its stored lines already hold.
    QSqlQuery max = ExecSql(db_, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM TradeSub WHERE TradeID = ?"), {trade_});
    // IDs are numbered per batch: a batch whose stored lines end at 5 gets 6, and an empty one
    // gets 1. line_ holds the rowid, which result() and processed() update by.
    const qint64 id = max.next() ? max.value(0).toLongLong() + 1 : 1;
    line_ = InsertReturningKey(db_,
                               QStringLiteral("INSERT INTO TradeSub (TradeID, ID, MainNo, SubNo, TaxNo, TaxDate, TradeDate, "
                                              "TaxMoney, Money, TranDate, GoodsName, EtcInfo, ExeDate, State) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 3)"),
                               {trade_, id, mainNo, subNo, taxNo, stored(taxDate), stored(tradeDate), taxMoney, money,
                                stored(tranDate), goods, etc, stored(exeDate)},
                               QStringLiteral("rowid"));
  }

  // Only the line set by the last invoice pair is updated. A result with no line before it in the
  // current batch is dropped.
  void result(const ParsedRecord& r) {
    if (family_ != 1 || line_ < 0) return;
    QString code = r.trimmed("CodeH");
    // A blank code or "0000" counts as processed, and a blank code is stored as "0000". Any other
    // code counts as a failure.
    const bool processed = code.isEmpty() || code == QLatin1String("0000");
    if (code.isEmpty()) code = QStringLiteral("0000");
    QString text = nameOf(r, "Result");
    // When the bank sends no text, the text is looked up in the code table for the stored code.
    if (text.isEmpty()) text = ctx_.dm.CodeName(QStringLiteral("05"), QStringLiteral("H"), code);
    ExecSql(db_, QStringLiteral("UPDATE TradeSub SET CodeH = ?, Result = ?, State = 3 WHERE rowid = ?"), {code, text, line_});
    count(processed);
  }

  // Handles a type-32 record for the current line: either its processing figures, or a result when
  // it carries a code.
  void processed(const Record& rec) {
    if (family_ != 1 || line_ < 0) return;
    ParsedRecord r(l_.processed, rec.bytes);
    // A type-32 record with a code is reparsed with the result layout, which puts Seq and CodeH at
    // the same positions, and is counted there.
    if (!r.trimmed("CodeH").isEmpty()) {
      result(ParsedRecord(l_.result, rec.bytes));
      return;
    }
    // ProcNo is stored as the decimal text of its number, so leading zeros are lost:
    // "000000001234" becomes "1234". ProcNo, ProcMoney and Interest become 0 when they do not
    // parse.
    ExecSql(db_,
            QStringLiteral("UPDATE TradeSub SET CodeH = '0000', ProcNo = ?, ProcMoney = ?, ProcLimitDate = ?, "
                           "InBankNo = ?, Interest = ?, State = 3 WHERE rowid = ?"),
            {QString::number(amountOf(r, "ProcNo")), amountOf(r, "ProcMoney"), stored(dateOf(r, "ProcLimitDate")),
             textOf(r, "InBankNo"), amountOf(r, "Interest"), line_});
    count(true);
  }

  // Each result adds one count and lastMoney_ to either the ok totals or the fail totals. For
  // example, ok lines of 10000 and 5000 and one failed line of 3000 give OkCnt 2, OkWon 15000,
  // FailCnt 1 and FailWon 3000.
  void count(bool processed) {
    if (processed) {
      ++okCnt_;
      okWon_ += lastMoney_;
    } else {
      ++failCnt_;
      failWon_ += lastMoney_;
    }
  }

  void tradeTrailer(const Record& rec) {
    if (family_ != 1 || trade_ < 0) return;
    ParsedRecord r(l_.trailer, rec.bytes);
    const qint64 cnt = amountOf(r, "Count"), won = amountOf(r, "Sum");
    // TotCnt and TotWon come from the trailer's Count and Sum, and the ok and fail figures come
    // from counting. TxTotCnt and TxTotWon take the trailer figures only when TxTotCnt is 0 or
    // NULL, as on a batch created from this answer, so figures already stored are kept.
    ExecSql(db_,
            QStringLiteral("UPDATE Trade SET State = 3, RecvDate = ?, TotCnt = ?, TotWon = ?, OkCnt = ?, OkWon = ?, "
                           "FailCnt = ?, FailWon = ?, "
                           "TxTotWon = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotWon END, "
                           "TxTotCnt = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotCnt END WHERE ID = ?"),
            {ctx_.today.toString(QStringLiteral("yyyy-MM-dd")), cnt, won, okCnt_, okWon_, failCnt_, failWon_, won, cnt,
             trade_});
    // Each trailer adds one report entry, in both families.
    ctx_.reports.push_back({name_, file_.name, 1, int(cnt)});
    // Clearing the batch makes any family-1 record that follows before the next header get
    // ignored.
    trade_ = -1;
    family_ = 0;
  }

  // Families 2 and 3 share this handler. The family digit is stored as Gubun, "2" or "3", so a
  // transfer batch and a repayment batch of one contract become separate TradeIche rows.
  void transferHeader(const Record& rec) {
    ParsedRecord r(l_.transferHeader, rec.bytes);
    reset(rec.family());
    const QString corCode = r.trimmed("CorCode"), corNo = r.trimmed("CorNo"), contractNo = r.trimmed("ContractNo");
    const QString gubun = QString::number(rec.family());
    const std::optional<QDate> exeDate = dateOf(r, "ExeDate");
    // The transfers belong to the trade batch of that company and contract
    // the bank answered last; with none stored they are kept apart (-1), so
    // the next receipt finds them instead of storing them again.
    QSqlQuery t = ExecSql(db_,
                          QStringLiteral("SELECT ID, KiGwanID FROM Trade WHERE TRIM(COALESCE(CorCode, '')) = ? AND "
                                         "%1 = ? AND %2 = ? "
                                         "ORDER BY CASE State WHEN 3 THEN 0 WHEN 2 THEN 1 ELSE 2 END, ID DESC LIMIT 1")
                              .arg(padded(QStringLiteral("CorNo")), padded(QStringLiteral("ContractNo"))),
                          {corCode, pad13(corNo), pad13(contractNo)});
    // Transfers with no trade batch keep TradeID -1 and are counted in the note that apply() adds.
    qint64 trade = -1;
    name_.clear();
    if (t.next()) {
      trade = t.value(0).toLongLong();
      name_ = batches_.institution(t.value(1).toLongLong()).name;
    } else {
      ++unlinked_;
    }
    // This lookup compares the trimmed values as read, without padding, and also matches TradeID
    // -1. An unlinked batch received a second time is therefore found again.
    QSqlQuery q = ExecSql(db_,
                          QStringLiteral("SELECT ID FROM TradeIche WHERE TradeID = ? AND TRIM(COALESCE(CorCode, '')) = ? AND "
                                         "TRIM(COALESCE(CorNo, '')) = ? AND TRIM(COALESCE(ContractNo, '')) = ? AND "
                                         "TRIM(COALESCE(Gubun, '')) = ? AND COALESCE(ExeDate, '') = ? ORDER BY ID LIMIT 1"),
                          {trade, corCode, corNo, contractNo, gubun, matchKey(exeDate)});
    if (q.next()) {
      iche_ = q.value(0).toLongLong();
      return;
    }
    // TradeIche IDs are numbered over the whole table: MAX(ID) + 1, or 1 when the table is empty.
    QSqlQuery max = ExecSql(db_, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM TradeIche"));
    iche_ = max.next() ? max.value(0).toLongLong() + 1 : 1;
    ExecSql(db_,
            QStringLiteral("INSERT INTO TradeIche (ID, TradeID, CorCode, CorNo, ContractNo, TotCnt, TotWon, ExeDate, Gubun) "
                           "VALUES (?, ?, ?, ?, ?, 0, 0, ?, ?)"),
            {iche_, trade, corCode, corNo, contractNo, stored(exeDate), gubun});
    create_ = true;
  }

  // Handles one transfer pair: the money record and its detail record. It skips the pair when an
  // equal one is already stored and inserts it otherwise.
  void transfer(const Record& first, const Record& second) {
    if ((family_ != 2 && family_ != 3) || iche_ < 0) return;
    ParsedRecord a(l_.transfer, first.bytes), b(l_.transferDetail, second.bytes);
    const QString error = QString::fromLatin1(a.bytes("ErrorCode"));
    const QString outBank = textOf(a, "OutBankNo"), inBank = textOf(a, "InBankNo");
    const QString mainSaup = textOf(b, "MainSaupNo"), subSaup = textOf(b, "SubSaupNo");
    // Any non-blank byte in the four-byte ErrorCode marks the transfer as refused.
    const bool refused = !(error.trimmed().isEmpty() && error.size() == 4);
    if (!create_ && refused) {
      // A refused transfer keeps only its code: it is found again among the
      // stored refusals of the same code, each matched once.
      QSqlQuery q = ExecSql(db_,
                            QStringLiteral("SELECT rowid FROM TradeIcheSub WHERE TradeIcheID = ? AND ErrorCode = ? AND "
                                           "TRIM(COALESCE(MainSaupNo, '')) = '' ORDER BY ID"),
                            {iche_, error.trimmed()});
      // Each stored refusal is matched at most once. For example, with two stored refusals of one
      // code and three of that code in the file, the first two are matched and the third is
      // inserted.
      while (q.next())
        if (!matchedRefusals_.contains(q.value(0).toLongLong())) {
          matchedRefusals_.insert(q.value(0).toLongLong());
          return;
        }
    } else if (!create_) {
      // An accepted transfer in an existing batch is skipped when a stored one has the same
      // MainSaupNo, SubSaupNo and bank numbers.
      QSqlQuery q = ExecSql(db_,
                            QStringLiteral("SELECT 1 FROM TradeIcheSub WHERE TradeIcheID = ? AND "
                                           "TRIM(COALESCE(MainSaupNo, '')) = ? AND TRIM(COALESCE(SubSaupNo, '')) = ? AND "
                                           "TRIM(COALESCE(InBanKNo, '')) = ? AND TRIM(COALESCE(OutBankNo, '')) = ?"),
                            {iche_, mainSaup, subSaup, inBank, outBank});
      if (q.next()) return;
    }
    // IDs are numbered per transfer batch: MAX(ID) + 1, or 1 when the batch has no lines.
    QSqlQuery max = ExecSql(db_, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM TradeIcheSub WHERE TradeIcheID = ?"), {iche_});
    const qint64 id = max.next() ? max.value(0).toLongLong() + 1 : 1;
    if (!refused) {
      ExecSql(db_,
              QStringLiteral("INSERT INTO TradeIcheSub (ID, TradeIcheID, OutBankNo, OutWon, Commission, InWon, InBanKNo, "
                             "GumaeNo, MainSaupNo, SubSaupNo, EtcInfo, GuBun) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {id, iche_, outBank, amountOf(a, "OutWon"), amountOf(a, "Commission"), amountOf(a, "InWon"), inBank,
               textOf(b, "GumaeNo"), mainSaup, subSaup, nameOf(b, "EtcInfo"), TradeTransferKindText(family_)});
    } else {
      // A refusal is stored with its code only. It is marked as used so that a later refusal of
      // the same code in this batch cannot be matched to it and dropped.
      matchedRefusals_.insert(InsertReturningKey(
          db_, QStringLiteral("INSERT INTO TradeIcheSub (ID, TradeIcheID, ErrorCode) VALUES (?, ?, ?)"),
          {id, iche_, error.trimmed()}, QStringLiteral("rowid")));
    }
  }

  // Transfer batches end with the family-1 trailer layout, which is read for its Count and Sum.
  void transferTrailer(const Record& rec) {
    if ((family_ != 2 && family_ != 3) || iche_ < 0) return;
    ParsedRecord r(l_.trailer, rec.bytes);
    const qint64 cnt = amountOf(r, "Count"), won = amountOf(r, "Sum");
    // Only the totals are stored here; transfer batches keep no ok or fail counts.
    ExecSql(db_, QStringLiteral("UPDATE TradeIche SET TotCnt = ?, TotWon = ? WHERE ID = ?"), {cnt, won, iche_});
    ctx_.reports.push_back({name_, file_.name, 1, int(cnt)});
    iche_ = -1;
    family_ = 0;
  }

  RecvContext& ctx_;
  const RecvFile& file_;
  QSqlDatabase db_;
  ReceivedBatches batches_;
  const TradeResultLayouts& l_;
  // This is the family of the open batch, or 0 after a trailer, which makes every handler ignore
  // records until the next header.
  int family_ = 0;
  // True when the open batch was created from this file, in which case its lines are inserted
  // without looking for stored ones.
  bool create_ = false;
  qint64 trade_ = -1, iche_ = -1, line_ = -1;
  // lastMoney_ is the Money of the last invoice pair. The four counters build the ok and fail
  // totals of the open family-1 batch.
  qint64 lastMoney_ = 0, okCnt_ = 0, okWon_ = 0, failCnt_ = 0, failWon_ = 0;
  QString name_;
  // Counts the transfer headers that matched no trade batch, over the whole file.
  int unlinked_ = 0;
  QSet<qint64> matchedRefusals_;  // stored refusals of the current transfer batch already accounted for
};

// readRecords parses and checks the whole file before the Applier is built, so a refused file has
// no record applied.
void readResult(RecvContext& ctx, const RecvFile& file) {
  const BusinessDescriptor& business = RegisteredBusiness(QStringLiteral("trade"));
  const std::vector<Record> records = readRecords(ReadResultFile(file));
  Applier(ctx, file, business).apply(records);
}

}  // namespace

// The layouts are built once, on first use, as a function-local static, and are then shared by the
// reader and TradeResultRecords.
const TradeResultLayouts& TradeResultLayoutsOf() {
  static const TradeResultLayouts l = makeLayouts();
  return l;
}

// Family 3 gets the repayment text, and any other family gets the fund-transfer text.
QString TradeTransferKindText(int family) {
  return family == 3 ? QStringLiteral("상환") : QStringLiteral("자금이체");
}

RecvReader TradeResultReader() { return readResult; }

// Describes the file for the forms layer: two start kinds (the family-1 header and the transfer
// header), six data kinds, and one trailer shared by all families.
FormRecords TradeResultRecords() {
  const TradeResultLayouts& l = TradeResultLayoutsOf();
  FormRecords r;
  r.length = kTradeRecordLength;
  r.start = {&l.header, &l.transferHeader};
  r.data = {&l.invoice, &l.payment, &l.result, &l.processed, &l.transfer, &l.transferDetail};
  r.end = {&l.trailer};
  return r;
}

}  // namespace orvan

/*
 * Reads two kinds of fund-transfer result files into Trans and TranSub: NACF results in 198-byte
 * records and name inquiry results in 78-byte records. Each reader splits the file into S, D..., E
 * blocks through blocksOf, parsing every record with its fixed layout, and only after the whole
 * file has parsed does it apply each block through ReceivedBatches and SQL. A batch is matched to
 * an existing Trans row, or created when there is none, and its lines are matched, created or
 * reported as unmatched. Malformed input throws RecvFileError through refuse, and each applied
 * block adds one entry to ctx_.reports. The same layouts are also offered as FormRecords.
 */
#include "transfer/bankresults.h"

#include <QHash>
#include <QSqlQuery>
#include <optional>
#include <vector>

#include "business/business.h"
#include "common/conversions.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "platform/cp949.h"
#include "recv/receivedbatch.h"
#include "recv/resultfile.h"
#include "send/recordlayout.h"
#include "transfer/transferresults.h"

namespace orvan {
namespace {

using N = Notation;

// Every refusal throws, so a caller never continues past it.
[[noreturn]] void refuse(const QString& reason) { throw RecvFileError(reason); }

// An invalid date gives an empty string.
QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// Carries the record number along with the layout, so field errors can name the record they come
// from.
class Fields : public ResultFields {
 public:
  Fields(const RecordLayout& layout, const QByteArray& rec, int record) : ResultFields(layout, {record, rec}) {}
  // Digits with blanks around; a blank field is none. Anything else would
  // store a wrong sum.
  qint64 amount(const char* k) const {
    if (parsed_.trimmed(k).isEmpty()) return 0;
    if (auto n = parsed_.number(k)) return *n;
    refuseField(k, QStringLiteral("금액이 아닙니다"));
  }
};

// Uses the compiler's overflow check; a sum that would not fit in 64 bits refuses the file and
// names the record.
qint64 added(qint64 a, qint64 b, int record) {
  qint64 r = 0;
  if (__builtin_add_overflow(a, b, &r)) refuse(QStringLiteral("레코드 %1: 금액의 합계가 너무 큽니다").arg(record));
  return r;
}

// A file in S, D..., E blocks; any other record kind refuses it, for these
// answers carry no records of other kinds.
template <typename Block, typename OnHeader, typename OnLine, typename OnTrailer>
std::vector<Block> blocksOf(const std::vector<NumberedRecord>& records, OnHeader onHeader, OnLine onLine,
                            OnTrailer onTrailer) {
  // open is true between an S and its E: S D D E S D E gives two blocks of 2 and 1 lines, while S
  // D S refuses at the second S.
  std::vector<Block> blocks;
  bool open = false;
  for (const NumberedRecord& r : records) {
    const char kind = r.bytes.at(0);
    if (kind == 'S') {
      if (open) refuse(QStringLiteral("레코드 %1: 끝 레코드(E) 없이 새 시작 레코드(S)가 나옵니다").arg(r.number));
      blocks.emplace_back();
      onHeader(blocks.back(), r);
      open = true;
    } else if (kind == 'D' || kind == 'E') {
      if (!open)
        refuse(QStringLiteral("레코드 %1: 시작 레코드(S) 없이 %2 레코드가 나옵니다").arg(r.number).arg(QLatin1Char(kind)));
      if (kind == 'D') {
        onLine(blocks.back(), r);
      } else {
        onTrailer(blocks.back(), r);
        open = false;
      }
    } else {
      refuse(QStringLiteral("레코드 %1: 구분 '%2'은(는) 이 결과 파일의 레코드가 아닙니다")
                 .arg(r.number)
                 .arg(cp949::decode(r.bytes.left(1))));
    }
  }
  // An empty file, or one whose last block has no E, is refused.
  if (blocks.empty()) refuse(QStringLiteral("시작 레코드(S)가 없습니다"));
  if (open) refuse(QStringLiteral("끝 레코드(E)가 없습니다 (파일이 잘렸습니다)"));
  return blocks;
}

const BusinessDescriptor& transferBusiness() {
  // Looked up each time a reader is built; an unregistered business refuses the file.
  const BusinessDescriptor* business = BusinessByKey(QStringLiteral("transfer"));
  if (!business) refuse(QStringLiteral("자금이체 업무가 등록되어 있지 않습니다"));
  return *business;
}

// A file belongs to the institutions whose rows name it.
void checkInstitution(const RecvFile& file, int record, qint64 kiGwanId) {
  // An empty institution list accepts every institution.
  if (file.kiGwanIds.isEmpty() || file.kiGwanIds.contains(kiGwanId)) return;
  refuse(QStringLiteral("레코드 %1: 기관번호 %2의 자료는 이 파일(%3)을 받는 기관의 자료가 아닙니다")
             .arg(record)
             .arg(kiGwanId)
             .arg(file.name));
}

// ---------------------------------------------------------------------------
// NACF results.

const RecordLayout& nacfHeader() {
  // Each layout is built once, on first use; positions are 1-based, so the last field, 121 blanks
  // from byte 78, ends at byte 198.
  static const RecordLayout l("NACF result header", 198,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 3, N::A, "Head"},
                                  {5, 3, N::N, "BankID"},
                                  {8, 1, N::A, "One"},
                                  {9, 10, N::A, "CorCode"},
                                  {19, 3, N::A, "Kind"},
                                  {22, 8, N::Date8, "TrsEndDate"},
                                  {30, 8, N::Date8, "TrsDate"},
                                  {38, 4, N::A, "Ones"},
                                  {42, 16, N::A, "BankNo"},
                                  {58, 15, N::A, "Company"},
                                  {73, 5, N::A, "ID"},
                                  {78, 121, N::Blanks},
                              });
  return l;
}

const RecordLayout& nacfLine() {
  static const RecordLayout l("NACF result line", 198,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 7, N::N, "Seq"},
                                  {9, 10, N::A, "CorCode"},
                                  {19, 5, N::A, "Kinds"},
                                  {24, 3, N::N, "BankID"},
                                  {27, 16, N::A, "BankNo"},
                                  {43, 13, N::N, "TrsWon"},
                                  {56, 13, N::N, "Processed"},
                                  {69, 26, N::A, "Names"},
                                  {95, 20, N::A, "NapbuNo"},
                                  {115, 40, N::A, "Checks"},
                                  {155, 1, N::A, "CodeG"},
                                  {156, 4, N::A, "CodeH"},
                                  {160, 39, N::Blanks},
                              });
  return l;
}

// Eight pairs of a count and an amount; the bank's processed requests are
// in pairs 1, 2, 4, 5 and 7, the failed ones in 3, 6 and 8.
constexpr const char* kPairCount[8] = {"OkCnt", "Cnt2", "FailCnt", "Cnt4", "Cnt5", "Cnt6", "Cnt7", "Cnt8"};
// Entry i of the three arrays belongs to pair i; pair 3 ("FailCnt", "FailWon") is marked failed.
constexpr const char* kPairWon[8] = {"OkWon", "Won2", "FailWon", "Won4", "Won5", "Won6", "Won7", "Won8"};
constexpr bool kPairFailed[8] = {false, false, true, false, false, true, false, true};

const RecordLayout& nacfTrailer() {
  static const RecordLayout l("NACF result trailer", 198,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::N, "CountPlus2"},
                                  {9, 7, N::N, kPairCount[0]},   {16, 15, N::N, kPairWon[0]},
                                  {31, 7, N::N, kPairCount[1]},  {38, 15, N::N, kPairWon[1]},
                                  {53, 7, N::N, kPairCount[2]},  {60, 15, N::N, kPairWon[2]},
                                  {75, 7, N::N, kPairCount[3]},  {82, 15, N::N, kPairWon[3]},
                                  {97, 7, N::N, kPairCount[4]},  {104, 15, N::N, kPairWon[4]},
                                  {119, 7, N::N, kPairCount[5]}, {126, 15, N::N, kPairWon[5]},
                                  {141, 7, N::N, kPairCount[6]}, {148, 15, N::N, kPairWon[6]},
                                  {163, 7, N::N, kPairCount[7]}, {170, 15, N::N, kPairWon[7]},
                                  {185, 14, N::Blanks},
                              });
  return l;
}

// One data record as read.
struct NacfLine {
  int record = 0;
  QString bankId, bankNo, napbuNo, codeG, codeH;
  qint64 trsWon = 0, processed = 0;
};

// One block as read: header values, its lines, and the trailer's count and ok and fail sums.
struct NacfBlock {
  int record = 0;
  qint64 id = -1;
  QString corCode, bankId, bankNo, codeA;
  QDate trsDate;
  std::vector<NacfLine> lines;
  qint64 reportCount = 0, ok = 0, okWon = 0, fail = 0, failWon = 0;
};

class NacfReader {
 public:
  // The institution list, the batches helper and today's date text are set up once per file.
  NacfReader(RecvContext& ctx, const RecvFile& file)
      : ctx_(ctx), file_(file), db_(ctx.dm.db()), batches_(ctx, transferBusiness()), today_(dateText(ctx.today)) {}

  void read() {
    // All blocks are parsed, and any refusal thrown, before apply writes anything.
    std::vector<NacfBlock> blocks = blocksOf<NacfBlock>(
        FixedLengthRecords(ReadResultFile(file_), 198), [](NacfBlock& b, const NumberedRecord& r) { header(b, r); },
        [](NacfBlock& b, const NumberedRecord& r) { b.lines.push_back(line(r)); },
        [](NacfBlock& b, const NumberedRecord& r) { trailer(b, r); });
    for (const NacfBlock& b : blocks) apply(b);
  }

 private:
  static void header(NacfBlock& b, const NumberedRecord& r) {
    Fields f(nacfHeader(), r.bytes, r.number);
    b.record = r.number;
    b.id = f.key("ID");
    b.corCode = f.trimmed("CorCode");
    // The three-digit bank code keeps its last two characters, so "011" becomes "11".
    b.bankId = f.text("BankID").right(2);
    b.bankNo = f.trimmed("BankNo");
    // Byte index 18 is position 19, the first byte of Kind: '2' marks a "B" batch, anything else
    // "C".
    b.codeA = r.bytes.at(18) == '2' ? QStringLiteral("B") : QStringLiteral("C");
    b.trsDate = f.date("TrsDate");
  }

  static NacfLine line(const NumberedRecord& r) {
    Fields f(nacfLine(), r.bytes, r.number);
    NacfLine l;
    l.record = r.number;
    l.bankId = f.text("BankID").right(2);
    l.bankNo = f.trimmed("BankNo");
    l.trsWon = f.amount("TrsWon");
    l.processed = f.amount("Processed");
    l.napbuNo = f.trimmed("NapbuNo");
    l.codeG = f.text("CodeG");
    l.codeH = f.text("CodeH");
    return l;
  }

  static void trailer(NacfBlock& b, const NumberedRecord& r) {
    Fields f(nacfTrailer(), r.bytes, r.number);
    // CountPlus2 counts the S and E records as well, so 5 data lines are written as 7.
    b.reportCount = f.key("CountPlus2") - 2;
    for (int i = 0; i < 8; ++i) {
      // Each pair is added either to ok or to fail by kPairFailed, with overflow checked on every
      // addition.
      qint64& count = kPairFailed[i] ? b.fail : b.ok;
      qint64& won = kPairFailed[i] ? b.failWon : b.okWon;
      count = added(count, f.count(kPairCount[i]), r.number);
      won = added(won, f.amount(kPairWon[i]), r.number);
    }
    // A trailer that counts other lines than the block holds is a cut or
    // mixed file.
    if (b.reportCount != qint64(b.lines.size()))
      refuse(QStringLiteral("레코드 %1: 끝 레코드의 건수 %2와 자료 레코드 %3건이 다릅니다")
                 .arg(r.number)
                 .arg(b.reportCount)
                 .arg(b.lines.size()));
  }

  // An existing batch is matched on ID, trimmed company code and account without hyphens, so
  // "123-45" in the file matches "12345" in Trans.
  void apply(const NacfBlock& b) {
    const QString account = StripHyphens(b.bankNo);
    QSqlQuery q = ExecSql(db_,
                          QStringLiteral("SELECT KiGwanID, State FROM Trans WHERE ID = ? AND TRIM(CorCode) = ? AND "
                                         "REPLACE(BankNo, '-', '') = ?"),
                          {b.id, b.corCode, account});
    qint64 batch = b.id;
    qint64 kiGwanId = -1;
    bool create = false;
    if (q.next()) {
      kiGwanId = q.value(0).toLongLong();
      // A matched batch whose State is below 2 was never sent, and that refuses the file.
      if (q.value(1).toInt() < 2)
        refuse(QStringLiteral("레코드 %1: 의뢰번호 %2의 이체 의뢰는 아직 송신하지 않았습니다").arg(b.record).arg(b.id));
      checkInstitution(file_, b.record, kiGwanId);
    } else {
      // The institution whose company code and bank the header names, not
      // any first one: the batch is that institution's.
      const ReceivedBatches::Institution inst = batches_.institutionOfBank(b.bankId, b.corCode);
      if (!inst.found())
        refuse(QStringLiteral("레코드 %1: 은행 %2, 이용기관 코드 %3의 자금이체 기관이 등록되어 있지 않습니다")
                   .arg(b.record)
                   .arg(b.bankId, b.corCode));
      checkInstitution(file_, b.record, inst.id);
      kiGwanId = inst.id;
      // A batch created here holds no lines, so its lines are appended rather than matched.
      batch = batches_.create(b.record, inst, b.id,
                              {{QStringLiteral("CodeA"), b.codeA},
                               {QStringLiteral("CorCode"), b.corCode},
                               {QStringLiteral("BankID"), b.bankId},
                               {QStringLiteral("BankNo"), ResultAccountIfValid(b.bankId, b.bankNo)},
                               {QStringLiteral("TrsDate"), b.trsDate}});
      create = true;
    }
    // State 3 is set before the lines are applied and again, with RecvDate, afterwards.
    ExecSql(db_, QStringLiteral("UPDATE Trans SET State = 3 WHERE ID = ?"), {batch});

    qint64 total = 0;
    for (const NacfLine& l : b.lines) {
      total = added(total, l.trsWon, l.record);
      if (create)
        createLine(batch, l);
      else
        updateLine(batch, l);
    }
    // Both CASE tests read TxTotCnt as it was before this UPDATE, so an existing batch keeps its
    // sent totals and a new one takes the file's.
    ExecSql(db_,
            QStringLiteral("UPDATE Trans SET State = 3, RecvDate = ?, "
                           "TxTotWon = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotWon END, "
                           "TxTotCnt = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotCnt END WHERE ID = ?"),
            {today_, total, b.reportCount, batch});
    // TotWon copies TxTotWon as the UPDATE above left it; the ok and fail values come from the
    // trailer sums.
    ExecSql(db_,
            QStringLiteral("UPDATE Trans SET TotCnt = ?, TotWon = TxTotWon, OkCnt = ?, OkWon = ?, FailCnt = ?, "
                           "FailWon = ? WHERE ID = ?"),
            {b.reportCount, b.ok, b.okWon, b.fail, b.failWon, batch});
    ctx_.reports.push_back({batches_.institution(kiGwanId).name, file_.name, 1, int(b.reportCount)});
  }

  void createLine(qint64 batch, const NacfLine& l) {
    // The line columns are resolved once per reader, on the first created line.
    if (!columns_)
      columns_ = batches_.lineColumns({QStringLiteral("BankId"), QStringLiteral("BankNo"), QStringLiteral("TrsWon"),
                                       QStringLiteral("NapbuNo"), QStringLiteral("MiWon"), QStringLiteral("CodeG"),
                                       QStringLiteral("CodeH")});
    // Numbered 1, 2, 3 ... after the lines the batch holds.
    batches_.appendLine(*columns_, batch, std::nullopt,
                        {l.bankId, ResultAccountIfValid(l.bankId, l.bankNo), l.trsWon, l.napbuNo,
                         l.trsWon - l.processed, l.codeG, l.codeH});
  }

  void updateLine(qint64 batch, const NacfLine& l) {
    const QVariantList key{batch, l.bankId, StripHyphens(l.bankNo), l.trsWon, l.napbuNo};
    // A line waiting for its answer is taken first; once answered it leaves
    // that search, so the same result twice in a file takes the next line.
    const QString find = QStringLiteral("SELECT rowid FROM TranSub WHERE TransID = ? AND BankId = ? AND "
                                        "REPLACE(BankNo, '-', '') = ? AND TrsWon = ? AND COALESCE(TRIM(NapbuNo), '') = ? "
                                        "AND State = ? ORDER BY ID LIMIT 1");
    // The key is copied and the wanted State appended: 2 looks for a line still waiting, and 3
    // below for one already answered.
    QSqlQuery q = ExecSql(db_, find, QVariantList(key) << 2);
    if (q.next()) {
      const qint64 rowid = q.value(0).toLongLong();
      ExecSql(db_,
              QStringLiteral("UPDATE TranSub SET RecvDate = ?, CodeG = ?, CodeH = ?, MiWon = ?, State = 3 "
                             "WHERE rowid = ?"),
              {today_, l.codeG, l.codeH, l.trsWon - l.processed, rowid});
      return;
    }
    // Two identical result lines for two identical sent lines answer both: the first takes the
    // lower ID, and the second finds the other still at State 2.
    q = ExecSql(db_, find, QVariantList(key) << 3);
    if (q.next()) {
      // Answered before: only what is still empty is filled in.
      const qint64 rowid = q.value(0).toLongLong();
      ExecSql(db_,
              QStringLiteral("UPDATE TranSub SET "
                             "RecvDate = CASE WHEN COALESCE(RecvDate, '') = '' THEN ? ELSE RecvDate END, "
                             "CodeG = CASE WHEN COALESCE(TRIM(CodeG), '') = '' THEN ? ELSE CodeG END, "
                             "CodeH = CASE WHEN COALESCE(TRIM(CodeH), '') = '' THEN ? ELSE CodeH END, "
                             "MiWon = CASE WHEN COALESCE(MiWon, 0) > 0 THEN MiWon ELSE ? END WHERE rowid = ?"),
              {today_, l.codeG, l.codeH, l.trsWon - l.processed, rowid});
      return;
    }
    // A line with no match is listed in ctx_.unmatched rather than refused, and the rest of the
    // file goes on.
    ctx_.unmatched << QStringLiteral("레코드 %1: 은행 %2, 계좌 %3, 금액 %4 - 맞는 송신 거래인이 없어 반영하지 않았습니다")
                          .arg(l.record)
                          .arg(l.bankId, l.bankNo)
                          .arg(l.trsWon);
  }

  RecvContext& ctx_;
  const RecvFile& file_;
  QSqlDatabase db_;
  ReceivedBatches batches_;
  QString today_;
  std::optional<ReceivedBatches::LineColumns> columns_;
};

// ---------------------------------------------------------------------------
// The name inquiry.

const RecordLayout& inquiryHeader() {
  // KiGwanID and ID sit at positions 72 and 74, and the header's dates are six-digit.
  static const RecordLayout l("name inquiry header", 78,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 1, N::A, "WorkKind"},
                                  {3, 1, N::A, "CodeA"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 2, N::N, "BankID"},
                                  {16, 6, N::Date6, "TrsDate"},
                                  {22, 6, N::Date6, "TrsEndDate"},
                                  {28, 15, N::A, "BankNo"},
                                  {43, 8, N::A, "Pass"},
                                  {51, 1, N::A, "TrsNo"},
                                  {52, 1, N::A, "CodeB"},
                                  {53, 1, N::A, "ReTrs"},
                                  {54, 4, N::A, "LocalBank"},
                                  {58, 6, N::A, "VANCODE"},
                                  {64, 8, N::Blanks},
                                  {72, 2, N::N, "KiGwanID"},
                                  {74, 5, N::N, "ID"},
                              });
  return l;
}

const RecordLayout& inquiryLine() {
  static const RecordLayout l("name inquiry line", 78,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 2, N::A, "CodeD"},
                                  {21, 11, N::N, "TrsWon"},
                                  {32, 2, N::A, "TrsDate"},
                                  {34, 1, N::A, "CodeG"},
                                  {35, 4, N::A, "CodeH"},
                                  {39, 10, N::A, "ExName"},
                                  {49, 10, N::A, "CodeName"},
                                  {59, 14, N::A, "Jumin"},
                                  {73, 6, N::N, "ID"},
                              });
  return l;
}

const RecordLayout& inquiryTrailer() {
  static const RecordLayout l("name inquiry trailer", 78,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::N, "CountPlus2"},
                                  {9, 7, N::N, "Count"},
                                  {16, 13, N::N, "Total"},
                                  {29, 50, N::A, "Rest"},
                              });
  return l;
}

// One name inquiry data record; exName keeps the bank's raw bytes.
struct InquiryLine {
  int record = 0;
  qint64 id = 0;
  QString bankId, bankNo, codeD, trsDay, codeG, codeH, codeName, jumin;
  QByteArray exName;
  qint64 trsWon = 0;
};

// One inquiry block: the header's batch fields, its lines and the trailer count.
struct InquiryBlock {
  int record = 0;
  qint64 id = 0, kiGwanId = 0;
  QVariantHash fields;
  std::vector<InquiryLine> lines;
  qint64 count = 0;
};

class InquiryReader {
 public:
  InquiryReader(RecvContext& ctx, const RecvFile& file)
      : ctx_(ctx), file_(file), db_(ctx.dm.db()), batches_(ctx, transferBusiness()), today_(dateText(ctx.today)) {}

  void read() {
    std::vector<InquiryBlock> blocks = blocksOf<InquiryBlock>(
        FixedLengthRecords(ReadResultFile(file_), 78), [](InquiryBlock& b, const NumberedRecord& r) { header(b, r); },
        [](InquiryBlock& b, const NumberedRecord& r) { b.lines.push_back(line(r)); },
        [](InquiryBlock& b, const NumberedRecord& r) {
          Fields f(inquiryTrailer(), r.bytes, r.number);
          b.count = f.key("Count");
          // This trailer is checked on its Count field, not on CountPlus2 as in NACF.
          if (b.count != qint64(b.lines.size()))
            refuse(QStringLiteral("레코드 %1: 끝 레코드의 건수 %2와 자료 레코드 %3건이 다릅니다")
                       .arg(r.number)
                       .arg(b.count)
                       .arg(b.lines.size()));
        });
    for (const InquiryBlock& b : blocks) apply(b);
  }

 private:
  static void header(InquiryBlock& b, const NumberedRecord& r) {
    Fields f(inquiryHeader(), r.bytes, r.number);
    b.record = r.number;
    b.kiGwanId = f.key("KiGwanID");
    b.id = f.key("ID");
    // The two-digit bank code is kept whole and also used to judge the account.
    const QString bank = f.text("BankID");
    // CodeA is always "C" for a batch created from an inquiry.
    b.fields = {{QStringLiteral("CodeA"), QStringLiteral("C")},
                {QStringLiteral("CorCode"), f.trimmed("CorCode")},
                {QStringLiteral("BankID"), bank},
                {QStringLiteral("TrsDate"), f.date("TrsDate")},
                {QStringLiteral("TrsEndDate"), f.date("TrsEndDate")},
                {QStringLiteral("BankNo"), ResultAccountIfValid(bank, f.trimmed("BankNo"))}};
    for (const char* key : {"Pass", "TrsNo", "CodeB", "ReTrs", "LocalBank", "VANCODE"})
      b.fields.insert(QString::fromLatin1(key), f.trimmed(key));
  }

  static InquiryLine line(const NumberedRecord& r) {
    Fields f(inquiryLine(), r.bytes, r.number);
    InquiryLine l;
    l.record = r.number;
    l.id = f.key("ID");
    l.bankId = f.text("BankID");
    l.bankNo = f.trimmed("BankNo");
    l.codeD = f.text("CodeD");
    l.trsWon = f.amount("TrsWon");
    l.trsDay = f.trimmed("TrsDate");
    l.codeG = f.text("CodeG");
    l.codeH = f.text("CodeH");
    l.exName = f.bytes("ExName");  // as the bank wrote it
    l.codeName = f.trimmed("CodeName");
    l.jumin = f.trimmed("Jumin");
    return l;
  }

  void apply(const InquiryBlock& b) {
    // The institution comes from the header's own number here, not from the bank and company code
    // as in NACF.
    const ReceivedBatches::Institution inst = batches_.institution(b.kiGwanId);
    if (!inst.found())
      refuse(QStringLiteral("레코드 %1: 기관번호 %2의 자금이체 기관이 등록되어 있지 않습니다").arg(b.record).arg(b.kiGwanId));
    checkInstitution(file_, b.record, b.kiGwanId);
    QSqlQuery q = ExecSql(db_, QStringLiteral("SELECT State FROM Trans WHERE ID = ? AND KiGwanID = ?"), {b.id, b.kiGwanId});
    qint64 batch = b.id;
    if (q.next()) {
      // A batch already on its way to the bank: the names come too late to
      // change what was sent, and its states and results stay as they are.
      if (q.value(0).toInt() >= 2) {
        ctx_.notes << QStringLiteral("레코드 %1: 자금이체 의뢰(ID %2)는 이미 송신했거나 결과를 받아, 늦게 온 성명 "
                                     "조회 결과를 반영하지 않았습니다.")
                          .arg(b.record)
                          .arg(b.id);
        // A skipped block is still reported, with its line count.
        ctx_.reports.push_back({inst.name, file_.name, 1, int(b.count)});
        return;
      }
      // A batch already present is set to kind "C" and confirmed, but its lines are still updated
      // below.
      ExecSql(db_, QStringLiteral("UPDATE Trans SET CodeA = 'C', Confirm = 1 WHERE ID = ?"), {batch});
    } else {
      batch = batches_.create(b.record, inst, b.id, b.fields);
      // Not ready to send until the file's lines are confirmed.
      ExecSql(db_, QStringLiteral("UPDATE Trans SET State = 0, Confirm = 1 WHERE ID = ?"), {batch});
    }

    qint64 total = 0;
    for (const InquiryLine& l : b.lines) {
      total = added(total, l.trsWon, l.record);
      applyLine(batch, l);
    }
    // After the lines, the batch moves to State 1 with the received date; totals are filled in
    // only when TxTotCnt was 0 or empty.
    ExecSql(db_,
            QStringLiteral("UPDATE Trans SET State = 1, RecvDate = ?, "
                           "TxTotWon = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotWon END, "
                           "TxTotCnt = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotCnt END WHERE ID = ?"),
            {today_, total, b.count, batch});
    ctx_.reports.push_back({inst.name, file_.name, 1, int(b.count)});
  }

  void applyLine(qint64 batch, const InquiryLine& l) {
    // Only a CodeG of exactly "Y" counts as confirmed.
    const bool confirmed = l.codeG == QLatin1String("Y");
    // Lines are matched on the file's own line ID; a missing one is appended under that same ID.
    QSqlQuery q = ExecSql(db_, QStringLiteral("SELECT rowid FROM TranSub WHERE TransID = ? AND ID = ?"), {batch, l.id});
    qint64 rowid = -1;
    if (q.next()) {
      rowid = q.value(0).toLongLong();
    } else {
      if (!columns_)
        columns_ = batches_.lineColumns({QStringLiteral("BankId"), QStringLiteral("BankNo"), QStringLiteral("CodeD"),
                                         QStringLiteral("TrsWon"), QStringLiteral("TrsDate"), QStringLiteral("Jumin")});
      rowid = batches_.appendLine(*columns_, batch, l.id,
                                  {l.bankId, l.bankNo, codeOf(l), l.trsWon, l.trsDay, l.jumin});
    }
    // A confirmed line takes State 1 and the name the bank sent; any other keeps State 0 with the
    // bank's codes.
    if (confirmed)
      ExecSql(db_, QStringLiteral("UPDATE TranSub SET State = 1, ExName = ? WHERE rowid = ?"),
              {cp949::decode(l.exName), rowid});
    else
      ExecSql(db_, QStringLiteral("UPDATE TranSub SET State = 0, CodeG = ?, CodeH = ? WHERE rowid = ?"),
              {l.codeG, l.codeH, rowid});
  }

  // "UP" stands for a code the bank names by its code-table name.
  QString codeOf(const InquiryLine& l) {
    // The name table is loaded once per reader; when several codes share a name, the first in
    // BankID, Kind, ID order is kept, and an unknown name yields an empty code.
    if (l.codeD != QLatin1String("UP")) return l.codeD;
    if (!codeNames_) {
      codeNames_.emplace();
      QSqlQuery q = ExecSql(db_, QStringLiteral("SELECT ID, Name FROM FBCodes WHERE Kind = 'D' ORDER BY BankID, Kind, ID"));
      while (q.next()) {
        const QString n = q.value(1).toString().trimmed();
        if (!codeNames_->contains(n)) codeNames_->insert(n, q.value(0).toString().trimmed());
      }
    }
    return codeNames_->value(l.codeName);
  }

  RecvContext& ctx_;
  const RecvFile& file_;
  QSqlDatabase db_;
  ReceivedBatches batches_;
  QString today_;
  std::optional<ReceivedBatches::LineColumns> columns_;
  std::optional<QHash<QString, QString>> codeNames_;
};

}  // namespace

RecvReader NacfResultReader() {
  // Each call builds a new reader for the one file.
  return [](RecvContext& ctx, const RecvFile& file) { NacfReader(ctx, file).read(); };
}

// One start, one data and one end layout, all 198 bytes long.
FormRecords NacfResultRecords() {
  FormRecords r;
  r.length = 198;
  r.start = {&nacfHeader()};
  r.data = {&nacfLine()};
  r.end = {&nacfTrailer()};
  return r;
}

RecvReader NameInquiryReader() {
  return [](RecvContext& ctx, const RecvFile& file) { InquiryReader(ctx, file).read(); };
}

// One start, one data and one end layout, all 78 bytes long.
FormRecords NameInquiryRecords() {
  FormRecords r;
  r.length = 78;
  r.start = {&inquiryHeader()};
  r.data = {&inquiryLine()};
  r.end = {&inquiryTrailer()};
  return r;
}

}  // namespace orvan

#include "cms/cmsresults.h"

#include <QHash>
#include <QSqlQuery>

#include "cms/cmsforms.h"
#include "common/fixedwidth.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "recv/receivedbatch.h"
#include "recv/resultfile.h"
#include "transfer/transferresults.h"

namespace orvan {
namespace {

using N = Notation;

[[noreturn]] void refuse(const QString& reason) { throw RecvFileError(reason); }

// The answers are the send records with the bank's fields in the places the
// request leaves blank, derived from the send descriptions so that both
// sides keep the same positions. Byte 3 of the header carries the batch kind.
struct ResultLayouts {
  RecordLayout header, line, trailer;
};

RecordLayout header(const QString& form, const char* name, std::initializer_list<LayoutField> more) {
  return CmsLayoutsOf(form).start->derive(name, {{2, 1, N::A, "WorkKind"}, {3, 1, N::A, "CodeA"}}).derive(name, more);
}

ResultLayouts makeLayouts(const QString& form) {
  const CmsLayouts& s = CmsLayoutsOf(form);
  if (form == kCmsGeneral100)
    return {header(form, "CMS 100-byte result header", {{42, 8, N::Date8, "SetDate"}}),
            s.data->derive("CMS 100-byte result line", {{38, 1, N::A, "CodeG"}, {39, 4, N::A, "CodeH"}}),
            s.end->derive("CMS 100-byte result trailer", {{37, 7, N::N, "OkCnt"},
                                                          {44, 7, N::N, "NoCnt"},
                                                          {51, 7, N::N, "NewCnt"},
                                                          {58, 7, N::N, "DelCnt"},
                                                          {65, 7, N::N, "EditCnt"}})};
  if (form == kCmsNew100)
    return {header(form, "CMS new 100-byte result header", {{25, 8, N::Date8, "SetDate"}, {33, 58, N::Blanks}}),
            s.data->derive("CMS new 100-byte result line", {{41, 1, N::A, "CodeG"}, {42, 4, N::A, "CodeH"}}),
            s.end->derive("CMS new 100-byte result trailer",
                          {{23, 7, N::N, "OkCnt"}, {30, 7, N::N, "NoCnt"}, {37, 7, N::N, "NewCnt"}, {44, 7, N::N, "DelCnt"}})};
  const RecordLayout trailer = s.end->derive("CMS 80-byte result trailer", {{33, 7, N::N, "OkCnt"},
                                                                             {40, 6, N::N, "NoCnt"},
                                                                             {46, 6, N::N, "NewCnt"},
                                                                             {52, 6, N::N, "DelCnt"},
                                                                             {58, 6, N::N, "EditCnt"}});
  const std::initializer_list<LayoutField> answer{{34, 1, N::A, "CodeG"}, {35, 4, N::A, "CodeH"}};
  if (form == kCmsBank04)
    return {header(form, "CMS bank 04 result header", {{41, 8, N::Date8, "SetDate"}}),
            s.data->derive("CMS bank 04 result line", answer), trailer};
  if (form == kCmsBank07)
    return {header(form, "CMS 80-byte result header", {{35, 6, N::Date6, "SetDate"}}),
            s.data->derive("CMS bank 07 result line", answer), trailer};
  return {header(form, "CMS 80-byte result header", {{35, 6, N::Date6, "SetDate"}}),
          s.data->derive("CMS 80-byte result line", answer).derive("CMS 80-byte result line", {{39, 24, N::A, "Jumin"}}),
          trailer};
}

// How a result form reads and applies its records; the forms differ in these only.
struct ResultForm {
  const QString* name;
  bool byLineId = false;         // 100-byte: a line is found by its number or created
  bool oneDate = false;          // new layout: one date stands for all three
  bool juminAsIdNumber = false;  // resident number formatted 6-7; else trimmed
  bool accountIfValid = false;   // hyphenated when the account library accepts it
  bool payerNumber = false;      // the line carries NapbuNo, matched with the content
  bool payerAsItStands = false;  // bank 07 stores the 24 bytes untrimmed
  bool blankFlagAccepted = false;  // bank 07: a created line without a flag was accepted
};

const ResultForm kForms[] = {
    // A line the answer creates shows its account as every other line does.
    {.name = &kCmsNew100, .byLineId = true, .oneDate = true, .juminAsIdNumber = true, .accountIfValid = true},
    {.name = &kCmsGeneral100, .byLineId = true, .juminAsIdNumber = true, .accountIfValid = true},
    {.name = &kCmsGeneral80, .accountIfValid = true},
    {.name = &kCmsBank07,
     .juminAsIdNumber = true,
     .accountIfValid = true,
     .payerNumber = true,
     .payerAsItStands = true,
     .blankFlagAccepted = true},
    {.name = &kCmsBank04, .juminAsIdNumber = true, .accountIfValid = true, .payerNumber = true},
};

const ResultForm* formNamed(const QString& name) {
  for (const ResultForm& f : kForms)
    if (*f.name == name) return &f;
  return nullptr;
}

const ResultLayouts& layoutsOf(const ResultForm& form) {
  static const std::vector<ResultLayouts> all = [] {
    std::vector<ResultLayouts> v;
    for (const ResultForm& f : kForms) v.push_back(makeLayouts(*f.name));
    return v;
  }();
  return all[size_t(&form - kForms)];
}

QString idNumber(const QString& text) { return Text(FormatBizNo(Bytes(text.trimmed()))); }
QString plain(QString s) { return s.remove(QLatin1Char('-')).trimmed(); }

struct Header {
  int record = 0;
  qint64 id = -1, kigwanId = -1;
  QVariantHash fields;  // Cms columns of a batch created from the header
};

struct Line {
  int record = 0;
  qint64 id = -1;
  QString bankId, bankNo, codeF, codeD, autoDate, chyCode, codeG, codeH, jumin, exName, napbuNo;
  QDate trsDate;
  bool hasCodeD = false;
};

struct Trailer {
  qint64 records = 0;  // as the bank counts them, header and trailer included
  QList<QPair<QString, qint64>> counts;  // Cms column and count
  qint64 newS = 0, delS = 0, editS = 0;
  bool hasEdit = false;
};

struct Block {
  Header h;
  std::vector<Line> lines;
  Trailer t;
};

// The trailer's counts are the bank's account of the lines above it; a
// trailer that does not add up to them would store figures no line bears
// out, so the whole file is refused.
void checkTrailer(const ResultFields& f, const std::vector<Line>& lines, int record) {
  const qint64 total = qint64(lines.size());
  qint64 ofKind[4] = {0, 0, 0, 0};  // requests by kind 1 new, 2 cancel, 3 change
  for (const Line& l : lines) {
    const int kind = l.codeF.toInt();
    if (kind >= 1 && kind <= 3) ++ofKind[kind];
  }
  struct Kind {
    const char* requested;
    const char* processed;
    int kind;
    const char* name;
  };
  static const Kind kinds[] = {{"NewSCnt", "NewCnt", 1, "신규"}, {"DelSCnt", "DelCnt", 2, "해지"}, {"EditSCnt", "EditCnt", 3, "변경"}};
  for (const Kind& k : kinds) {
    if (!f.has(k.requested)) continue;
    const qint64 requested = f.count(k.requested);
    if (requested != ofKind[k.kind])
      refuse(QStringLiteral("레코드 %1: 끝 레코드의 %2 의뢰 건수 %3와 %2 자료 레코드 %4건이 맞지 않습니다")
                 .arg(record)
                 .arg(QString::fromUtf8(k.name))
                 .arg(requested)
                 .arg(ofKind[k.kind]));
    if (f.has(k.processed) && f.count(k.processed) > requested)
      refuse(QStringLiteral("레코드 %1: 끝 레코드의 %2 처리 건수 %3이(가) %2 의뢰 건수 %4보다 많습니다")
                 .arg(record)
                 .arg(QString::fromUtf8(k.name))
                 .arg(f.count(k.processed))
                 .arg(requested));
  }
  const qint64 ok = f.count("OkCnt"), no = f.count("NoCnt");
  if (ok > total || no > total || ok + no != total)
    refuse(QStringLiteral("레코드 %1: 끝 레코드의 정상 건수 %2와 불능 건수 %3의 합이 자료 레코드 %4건과 맞지 않습니다")
               .arg(record)
               .arg(ok)
               .arg(no)
               .arg(total));
}

Block parseBlock(const ResultForm& form, const ResultLayouts& l, const ResultBlock& b) {
  Block out;
  {
    ResultFields f(l.header, b.start);
    Header& h = out.h;
    h.record = b.start.number;
    h.kigwanId = f.key("KiGwanID");
    h.id = f.key("ID");
    QVariantHash& v = h.fields;
    v.insert(QStringLiteral("CodeA"), f.text("CodeA").left(1));
    v.insert(QStringLiteral("CorCode"), f.trimmed("CorCode"));
    v.insert(QStringLiteral("BankID"), f.text("BankID"));
    for (const char* c : {"CodeB", "CodeC"})
      if (f.has(c)) v.insert(QString::fromLatin1(c), f.text(c).left(1));
    for (const char* c : {"GyRo", "Pass", "VANCODE"})
      if (f.has(c)) v.insert(QString::fromLatin1(c), f.trimmed(c));
    for (const char* c : {"TrsDate", "TrsStartDate", "TrsEndDate", "SetDate"})
      if (f.has(c)) v.insert(QString::fromLatin1(c), f.date(c));
    if (form.oneDate)
      for (const char* c : {"TrsStartDate", "TrsEndDate"}) v.insert(QString::fromLatin1(c), f.date("TrsDate"));
  }
  for (const NumberedRecord& r : b.data) {
    ResultFields f(l.line, r);
    Line line;
    line.record = r.number;
    line.bankId = f.text("BankID");
    // As the file has it: a match compares digits, and only a line created
    // from the file takes the account in the form the bank's rules give it.
    line.bankNo = f.trimmed("BankNo");
    line.codeF = f.text("CodeF").left(1);
    line.hasCodeD = f.has("CodeD");
    if (line.hasCodeD) line.codeD = f.text("CodeD");
    line.autoDate = f.text("AutoDate");
    line.chyCode = f.text("ChyCode");
    line.trsDate = f.date("TrsDate");
    line.codeG = f.text("CodeG").left(1);
    line.codeH = f.text("CodeH");
    // The bank returns the number where the request had it: after the "$"
    // that marks a whole registration number, else from the first byte.
    QString jumin = f.has("Jumin04") ? f.trimmed("Jumin04") : f.trimmed("Jumin");
    if (jumin.startsWith(QLatin1Char('$'))) jumin.remove(0, 1);
    line.jumin = form.juminAsIdNumber ? idNumber(jumin) : jumin;
    if (f.has("ExName")) line.exName = f.trimmed("ExName");
    if (form.payerNumber) line.napbuNo = form.payerAsItStands ? ParsedRecord(l.line, r.bytes).text("NapbuNo") : f.trimmed("NapbuNo");
    if (form.byLineId) line.id = f.key("ID");
    out.lines.push_back(std::move(line));
  }
  {
    ResultFields f(l.trailer, b.end);
    Trailer& t = out.t;
    // A record count that cannot be read counts the header and trailer only.
    t.records = f.count("CountPlus2", 2);
    const qint64 lines = qint64(out.lines.size());
    if (t.records - 2 != lines)
      refuse(QStringLiteral("레코드 %1: 끝 레코드의 레코드 수 %2와 자료 레코드 %3건이 맞지 않습니다")
                 .arg(b.end.number)
                 .arg(t.records)
                 .arg(lines));
    for (const char* c : {"NewSCnt", "DelSCnt", "EditSCnt", "WillCnt", "OkCnt", "NoCnt", "NewCnt", "DelCnt", "EditCnt"})
      if (f.has(c)) t.counts.append({QString::fromLatin1(c), f.count(c)});
    t.newS = f.count("NewSCnt");
    t.delS = f.count("DelSCnt");
    t.hasEdit = f.has("EditSCnt");
    t.editS = f.count("EditSCnt");
    checkTrailer(f, out.lines, b.end.number);
  }
  return out;
}

class Applier {
 public:
  Applier(const ResultForm& form, const BusinessDescriptor& business, RecvContext& ctx, const RecvFile& file)
      : form_(form),
        ctx_(ctx),
        file_(file),
        db_(ctx.dm.db()),
        batches_(ctx, business),
        update_(db_, QStringLiteral("UPDATE CmsSub SET CodeG = ?, CodeH = ?, State = 3, RecvDate = ? WHERE rowid = ?")),
        today_(ctx.today.toString(QStringLiteral("yyyy-MM-dd"))) {
    batches_.setInstitutionColumns({QStringLiteral("BankNo"), QStringLiteral("CorCode"), QStringLiteral("Pass"),
                                    QStringLiteral("SendName"), QStringLiteral("RecvName"), QStringLiteral("BCode")});
    lineColumns_ = batches_.lineColumns({QStringLiteral("BankID"), QStringLiteral("BankNo"), QStringLiteral("CodeF"),
                                         QStringLiteral("CodeD"), QStringLiteral("AutoDate"), QStringLiteral("ChyCode"),
                                         QStringLiteral("TrsDate"), QStringLiteral("CodeG"), QStringLiteral("CodeH"),
                                         QStringLiteral("Jumin"), QStringLiteral("ExName"), QStringLiteral("NapbuNo")});
  }

  void apply(const std::vector<Block>& blocks) {
    for (const Block& b : blocks) {
      QString name;
      const qint64 batch = findBatch(b.h, name);
      if (!created_) loadLines(batch);
      for (const Line& l : b.lines) applyLine(batch, l);
      applyTrailer(batch, b.t);
      ctx_.reports.push_back({name, file_.name, 2, int(b.t.records - 2)});
    }
  }

 private:
  qint64 findBatch(const Header& h, QString& name) {
    created_ = false;
    const ReceivedBatches::Institution inst = batches_.institution(h.kigwanId);
    // An institution the company has not registered is a file that came to
    // the wrong place: it stays until the institution is there.
    if (!inst.found())
      refuse(QStringLiteral("레코드 %1: 기관번호 %2의 수납신청 기관이 등록되어 있지 않습니다").arg(h.record).arg(h.kigwanId));
    if (!file_.kiGwanIds.isEmpty() && !file_.kiGwanIds.contains(h.kigwanId))
      refuse(QStringLiteral("레코드 %1: 기관번호 %2의 자료는 이 파일(%3)을 받는 기관의 자료가 아닙니다")
                 .arg(h.record)
                 .arg(h.kigwanId)
                 .arg(file_.name));
    name = inst.name;
    if (const std::optional<qint64> held = batches_.findSent(h.record, h.id, h.kigwanId)) {
      ExecSql(db_, QStringLiteral("UPDATE Cms SET State = 3 WHERE ID = ?"), {*held});
      return *held;
    }
    created_ = true;
    QVariantHash fields = h.fields;
    fields.insert(QStringLiteral("BankNo"), QString());
    return batches_.create(h.record, inst, h.id, fields);
  }

  // The content a result line is matched by: the fields the bank repeats
  // from the request, hyphens and blanks aside.
  QString contentKey(const QString& bankId, const QString& bankNo, const QString& codeF, const QString& jumin,
                     const QString& napbuNo) const {
    QString key = bankId.trimmed() + QLatin1Char('|') + plain(bankNo) + QLatin1Char('|') + codeF.trimmed() +
                  QLatin1Char('|') + plain(jumin);
    if (form_.payerNumber) key += QLatin1Char('|') + napbuNo.trimmed();
    return key;
  }
  QString contentKey(const Line& l) const { return contentKey(l.bankId, l.bankNo, l.codeF, l.jumin, l.napbuNo); }

  void loadLines(qint64 batch) {
    lines_ = BatchLines{};
    SqlStatement q(db_, QStringLiteral("SELECT rowid, ID, State, BankID, BankNo, CodeF, Jumin, NapbuNo FROM CmsSub "
                                       "WHERE CMSId = ? ORDER BY ID"));
    q.bindInt(0, batch);
    while (q.step())
      lines_.add(q.intValue(0), q.intValue(1), int(q.intValue(2)),
                 form_.byLineId ? QString()
                                : contentKey(q.textValue(3), q.textValue(4), q.textValue(5), q.textValue(6),
                                             q.textValue(7)));
    lines_.sentFromHere = SentFromHere(db_, QStringLiteral("Cms"), batch);
  }

  // The first line of the content still waiting for its result, in the
  // batch's order; -1 when none waits. `answered` tells whether one of that
  // content already took a result.
  int waitingLine(const Line& l, bool* answered) const {
    *answered = false;
    int waiting = -1;
    lines_.forEachOfContent(contentKey(l), [&](int i) {
      const int state = lines_.rows[size_t(i)].state;
      if (state == 3) *answered = true;
      if (state == 2) waiting = i;
      return state == 2;
    });
    return waiting;
  }

  void applyLine(qint64 batch, const Line& l) {
    if (form_.byLineId) {
      if (!created_) {
        const auto it = lines_.byId.constFind(l.id);
        if (it != lines_.byId.constEnd()) {
          update(lines_.rows[size_t(it.value())].rowid, l.codeG, l.codeH);
          return;
        }
        // The bank answers the lines it was sent; a number the batch sent
        // from here does not have is a result for something never asked.
        if (lines_.sentFromHere)
          refuse(QStringLiteral("레코드 %1: 의뢰번호 %2의 의뢰에는 거래인 번호 %3이(가) 없습니다")
                     .arg(l.record)
                     .arg(batch)
                     .arg(l.id));
      }
      create(batch, l, l.id, l.codeG, l.codeH);
      return;
    }
    if (created_) {
      // A batch this file created takes every line, numbered 1, 2, 3 ...
      const bool accepted = form_.blankFlagAccepted && l.codeG.trimmed().isEmpty();
      create(batch, l, std::nullopt, accepted ? QStringLiteral("Y") : l.codeG, accepted ? QStringLiteral("0000") : l.codeH);
      return;
    }
    bool answered = false;
    const int index = waitingLine(l, &answered);
    if (index >= 0) {
      update(lines_.rows[size_t(index)].rowid, l.codeG, l.codeH);
      lines_.rows[size_t(index)].state = 3;
    } else if (!answered) {
      // A result a received line already took (the file fetched again) is no mismatch.
      ctx_.unmatched << QStringLiteral("레코드 %1: 은행 %2, 계좌 %3, 신청구분 %4%5 - 맞는 송신 거래인이 없어 반영하지 않았습니다")
                            .arg(l.record)
                            .arg(l.bankId.trimmed(), l.bankNo.trimmed(), l.codeF.trimmed(),
                                 form_.payerNumber ? QStringLiteral(", 납부자번호 ") + l.napbuNo.trimmed() : QString());
    }
  }

  void update(qint64 rowid, const QString& codeG, const QString& codeH) {
    update_.reset(false);
    update_.bindText(0, codeG);
    update_.bindText(1, codeH);
    update_.bindText(2, today_);
    update_.bindInt(3, rowid);
    update_.step();
  }

  void create(qint64 batch, const Line& l, std::optional<qint64> id, const QString& codeG, const QString& codeH) {
    batches_.appendLine(lineColumns_, batch, id,
                        {l.bankId, form_.accountIfValid ? ResultAccountIfValid(l.bankId, l.bankNo) : l.bankNo, l.codeF,
                         l.hasCodeD ? QVariant(l.codeD) : QVariant(), l.autoDate, l.chyCode,
                         l.trsDate, codeG, codeH, l.jumin, l.exName, l.napbuNo});
  }

  void applyTrailer(qint64 batch, const Trailer& t) {
    QStringList sets{QStringLiteral("State = 3"), QStringLiteral("RecvDate = ?"), QStringLiteral("TotCnt = ?")};
    QVariantList values{today_, t.records - 2};
    for (const auto& [column, count] : t.counts) {
      sets << column + QStringLiteral(" = ?");
      values << count;
    }
    // The request counts the batch went out with are kept once known; every
    // expression reads the row as it was before this update.
    const QString keep = QStringLiteral("%1 = CASE WHEN COALESCE(TxNewSCnt, 0) = 0 THEN ? ELSE %1 END");
    sets << keep.arg(QStringLiteral("TxNewSCnt")) << keep.arg(QStringLiteral("TxDelSCnt"));
    values << t.newS << t.delS;
    if (t.hasEdit) {
      sets << keep.arg(QStringLiteral("TxEditSCnt"));
      values << t.editS;
    }
    values << batch;
    ExecSql(db_, QStringLiteral("UPDATE Cms SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))), values);
  }

  const ResultForm& form_;
  RecvContext& ctx_;
  const RecvFile& file_;
  QSqlDatabase db_;
  ReceivedBatches batches_;
  ReceivedBatches::LineColumns lineColumns_ = 0;
  SqlStatement update_;
  QString today_;
  bool created_ = false;
  // The stored lines of the current batch while its block is applied.
  BatchLines lines_;
};

void readResult(const ResultForm& form, RecvContext& ctx, const RecvFile& file) {
  const BusinessDescriptor* business = BusinessByKey(QStringLiteral("cms"));
  if (!business) refuse(QStringLiteral("수납신청 업무가 등록되어 있지 않습니다"));
  const QByteArray data = ReadResultFile(file);
  const ResultLayouts& layouts = layoutsOf(form);
  QStringList skipped;
  std::vector<Block> blocks;
  // Every block is read before the first is applied.
  for (const ResultBlock& b : SplitResultBlocks(data, layouts.header.length, &skipped))
    blocks.push_back(parseBlock(form, layouts, b));
  Applier(form, *business, ctx, file).apply(blocks);
  for (const QString& s : skipped) ctx.notes << file.name + QStringLiteral(": ") + s;
}

}  // namespace

RecvReader CmsResultReader(const QString& name) {
  const ResultForm* form = formNamed(name);
  if (!form) return {};
  return [form](RecvContext& ctx, const RecvFile& file) { readResult(*form, ctx, file); };
}

FormRecords CmsResultRecords(const QString& name) {
  FormRecords out;
  const ResultForm* form = formNamed(name);
  if (!form) return out;
  const ResultLayouts& l = layoutsOf(*form);
  out.length = l.header.length;
  out.start = {&l.header};
  out.data = {&l.line};
  out.end = {&l.trailer};
  return out;
}

}  // namespace orvan

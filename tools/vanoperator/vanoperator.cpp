/*
 * Answers the files a login sent into the embedded mailbox as a bank would, and produces other
 * bank-side files for that mailbox. AnswerMailbox walks each unanswered exchange folder under
 * sent/ and inflates ".gz" files. It answers consent requests through the consent namer and passes
 * everything else to AnswerSendFile, which cuts a file into blocks at its header lines and hands
 * each to AnswerSendBlock. AnswerSendBlock either dispatches to a business's own answerer or
 * rewrites S/D/E records in the registry's answer form. The namers map each answer to an inbox
 * file name through read-only queries on the program's database; answers are appended to inbox
 * files and the exchange is marked. Name-inquiry answers, daily statements, the watching heartbeat
 * and the mailbox folder lookup share the same inbox and database helpers.
 */
#include "vanoperator.h"
#include "platform/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <optional>
#include <zlib.h>

#include "common/fixedwidth.h"
#include "consent/consentforms.h"
#include "comm/ediconfig.h"
#include "platform/appdir.h"
#include "platform/cp949.h"
#include "platform/registry.h"
#include "business/business.h"
#include "send/nehead.h"
#include "platform/clock.h"
#include "purchase/purchaseanswer.h"
#include "purchase/purchaseforms.h"
#include "trade/tradeanswer.h"
#include "transfer/bankanswer.h"
#include "transfer/transferforms.h"
#include "transfer/transferresults.h"
#include "db/accountno.h"
#include "receivable/receivableanswer.h"
#include "receivable/receivableforms.h"
#include "loan/loananswer.h"
#include "loan/loanforms.h"
#include "trade/tradeforms.h"
#include "statements/statementgenerator.h"

namespace orvan::vanop {

namespace {

// Splits on LF and drops a trailing CR, so CRLF and LF files give the same records. Trailing empty
// lines are removed so a final line break does not become an empty last record, which would fail
// the end-record check; empty lines in the middle stay. Example: "S\r\nD\r\nE\r\n\r\n" gives three
// records.
QList<QByteArray> splitRecords(const QByteArray& data) {
  QList<QByteArray> out = data.split('\n');
  for (QByteArray& r : out)
    if (r.endsWith('\r')) r.chop(1);
  while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
  return out;
}

// Puts a value into a field of a record by the result description.
void place(QByteArray& record, const RecordLayout& layout, const char* key, const QByteArray& value) {
  // A key the layout lacks leaves the record unchanged, so one trailer code can fill forms that
  // have only some of the count fields.
  const LayoutField* f = layout.find(key);
  if (!f) return;
  // Numeric notations are zero-padded; every other notation goes through PadText.
  const bool digits = f->notation == Notation::N || f->notation == Notation::Number || f->notation == Notation::Zeros;
  const QByteArray fitted = digits ? PadZero(value, f->len, false) : PadText(value, f->len, true);
  // Layout positions are 1-based, hence the -1.
  record.replace(f->pos - 1, f->len, fitted);
}

qint64 numberIn(const QByteArray& record, const RecordLayout& layout, const char* key) {
  // A field that is missing or unreadable counts as 0 in every count and sum built from it.
  return ParsedRecord(layout, record).number(key).value_or(0);
}

// The form of a send block, from its start record, and the form its answer
// is written in.
const ReceivedForm* answerFormOf(const QByteArray& start, AnsweredBlock& out, QString* why) {
  // Fills bankId, sentForm and part into `out` before the checks below, so a block refused as
  // unanswered still carries them. Null is returned in three cases: no send form matches, the form
  // is registered as unanswered, or no answer form is found.
  const SentBlockForm sent = SendFormOfBlock(start);
  if (!sent.form) {
    *why = QStringLiteral("시작 레코드(길이 %1)가 어느 송신 양식에도 맞지 않습니다").arg(start.size());
    return nullptr;
  }
  out.bankId = sent.bankId;
  out.sentForm = sent.form->name;
  out.part = PartOf(sent.form->business);
  if (!sent.form->unanswered.isEmpty()) {
    *why = QStringLiteral("은행 %1의 %2").arg(sent.bankId, sent.form->unanswered);
    return nullptr;
  }
  const ReceivedForm* answer = sent.recognised ? AnswerFormOf(*sent.form) : nullptr;
  if (!answer) *why = QStringLiteral("은행 %1의 %2 양식에 답할 결과 양식이 없습니다").arg(sent.bankId, sent.form->name);
  return answer;
}

std::optional<QByteArray> gunzip(const QByteArray& data) {
  z_stream z{};
  // A window of 15 plus 16 makes zlib accept only a gzip header and trailer.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
  QByteArray out;
  char buffer[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  z.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  // Inflates in 64 KiB steps and keeps whatever each step produced, until inflate returns anything
  // other than Z_OK. Only Z_STREAM_END counts as success, so truncated or damaged input yields
  // nullopt rather than partial data. Inflation stops after the first gzip stream.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

bool writeInbox(const QString& path, const QByteArray& data, QString* why) {
  // Appends rather than replaces, so an answer still waiting in the inbox from an earlier exchange
  // is kept. The whole file is rewritten atomically. If an existing file cannot be read, nothing
  // is written.
  QByteArray all;
  if (QFileInfo::exists(path)) {
    QFile old(path);
    if (!old.open(QIODevice::ReadOnly)) {
      *why = old.errorString();
      return false;
    }
    all = old.readAll();
  }
  all += data;
  QDir().mkpath(QFileInfo(path).absolutePath());
  return orvan::WriteFileAtomically(path, all, why);
}

}  // namespace

namespace {

// The figures and records every business's answer shares.
void take(AnsweredBlock& out, BlockAnswer& a, const QString& business, const QString& form) {
  out.bankId = a.bankId;
  out.corCode = a.corCode;
  out.part = PartOf(business);
  out.sentForm = out.answerForm = form;
  out.lines = a.lines;
  out.refused = a.refused;
  out.total = a.total;
  out.refusedWon = a.refusedWon;
  // Moves the records out of `a`, so its result is empty afterwards. Callers override fields such
  // as part or bankId after this.
  out.result = std::move(a.result);
}

}  // namespace

bool AnswerSendBlock(const QByteArray& records, const AnswerOptions& options, AnsweredBlock& out, QString* why) {
  QString reason;
  const QList<QByteArray> recs = splitRecords(records);
  // A send form that opens its block with another record than S.
  const SentBlockForm sentForm = recs.isEmpty() ? SentBlockForm{} : SendFormOfBlock(recs.first());
  // Transfer blocks are told first so that a transfer form whose start record begins with "11" is
  // not taken for a trade block below.
  const bool transferBlock = sentForm.recognised && sentForm.form->business == QLatin1String("transfer");
  if (transferBlock && !sentForm.form->unanswered.isEmpty()) {
    if (why) *why = QStringLiteral("은행 %1의 %2").arg(sentForm.bankId, sentForm.form->unanswered);
    return false;
  }
  if (!recs.isEmpty() && recs.first().startsWith("11") && !transferBlock) {
    // A trade-information block: its records are not of the S/D/E kind.
    TradeAnswer trade;
    if (!AnswerTradeBlock(recs, options.refusals, options.tradeTransfers, trade, why)) return false;
    take(out, trade, QStringLiteral("trade"), kTradeForm);
    return true;
  }
  // Transfer forms with their own bank answerer. take() copies the answer's bankId; it is then
  // replaced with the bank read from the send form.
  if (transferBlock && AnswersTransferBankForm(sentForm.form->name)) {
    TransferBankAnswer bank;
    if (!AnswerTransferBankBlock(sentForm.form->name, recs, options.refusals, bank, why)) return false;
    take(out, bank, sentForm.form->business, sentForm.form->name);
    out.bankId = sentForm.bankId;
    out.answerForm = bank.answerForm;
    out.kigwanId = bank.kigwanId;
    out.batchId = bank.batchId;
    return true;
  }
  // E-receivable and loan blocks answer in their own 148-byte records,
  // told by their header as the form registry reads it.
  const SentBlockForm own = recs.isEmpty() ? SentBlockForm{} : SendFormOfBlock(recs.first());
  // Receivable and loan forms are chosen by the registry name of the start record.
  if (own.recognised && own.form->name == kReceivableForm) {
    ReceivableAnswer a;
    if (!AnswerReceivableBlock(recs, options.refusals, a, why)) return false;
    take(out, a, own.form->business, kReceivableForm);
    return true;
  }
  if (own.recognised && own.form->name == kLoanForm) {
    LoanAnswer a;
    if (!AnswerLoanBlock(recs, options.refusals, a, why)) return false;
    take(out, a, own.form->business, kLoanForm);
    return true;
  }
  // Card blocks are recognised by their "GM100" first record. Their part comes from the card
  // answer, and company information is kept only when cardCompanies is set.
  if (!recs.isEmpty() && recs.first().startsWith("GM100")) {
    // A card block: answered in the card records, with the companies.
    PurchaseAnswer card;
    if (!AnswerPurchaseBlock(recs, options.refusals, Today(), card, why)) return false;
    take(out, card, QStringLiteral("purchase"), kPurchaseForm);
    out.part = card.part;
    if (options.cardCompanies) out.companies = std::move(card.companies);
    return true;
  }
  // The generic path needs at least a start record beginning with S and an end record beginning
  // with E.
  if (recs.size() < 2 || !recs.first().startsWith('S') || !recs.last().startsWith('E')) {
    if (why) *why = QStringLiteral("시작 레코드와 끝 레코드가 없습니다");
    return false;
  }
  const ReceivedForm* answer = answerFormOf(recs.first(), out, &reason);
  if (!answer) {
    if (why) *why = reason;
    return false;
  }
  out.answerForm = answer->name;
  const FormRecords& r = answer->records;
  // Only the first layout of each record kind in the answer form is used.
  const RecordLayout& headerLayout = *r.start.front();
  const RecordLayout& lineLayout = *r.data.front();
  const RecordLayout& trailerLayout = *r.end.front();

  QByteArray header = recs.first();
  // The answer rewrites the sent records in place, so each must have exactly the answer form's
  // record length.
  if (header.size() != r.length) {
    if (why) *why = QStringLiteral("시작 레코드의 길이가 양식과 다릅니다");
    return false;
  }
  // Byte index 1 is copied to index 2. For example, a header beginning "STx" answers as "STT".
  header[2] = header[1];  // the batch kind moves to byte 3 in the answer
  // Both numbers are read from the rewritten header with the answer form's layout. A missing field
  // gives 0, not -1.
  out.kigwanId = int(numberIn(header, headerLayout, "KiGwanID"));
  out.batchId = numberIn(header, headerLayout, "ID");
  out.result = header + "\r\n";

  // The 1-based place of each data record, which is the key into options.refusals.
  int place1 = 0;
  qint64 okWon = 0;
  // Accepted requests by kind (CodeF 1, 2, 3), for the forms that count them.
  int accepted[4] = {0, 0, 0, 0};
  for (int i = 1; i + 1 < recs.size(); ++i) {
    QByteArray rec = recs[i];
    // Any record between the first and last that is not a D record of the form's length fails the
    // whole block.
    if (!rec.startsWith('D') || rec.size() != r.length) {
      if (why) *why = QStringLiteral("자료 레코드 %1의 형식이 양식과 다릅니다").arg(i + 1);
      return false;
    }
    ++place1;
    const qint64 won = numberIn(rec, lineLayout, "TrsWon");
    // A refused line gets CodeG "N", its error code in CP949 as CodeH, its whole amount as MiWon
    // and 0 processed. An accepted line gets "Y", "0000", MiWon 0 and its full amount processed.
    // Example: place 2 refused with code "1234" on 50000 won gives N, 1234, MiWon 50000, Processed
    // 0.
    const auto refusal = options.refusals.constFind(place1);
    const bool refused = refusal != options.refusals.constEnd();
    place(rec, lineLayout, "CodeG", refused ? "N" : "Y");
    place(rec, lineLayout, "CodeH", refused ? cp949::encode(refusal.value()) : QByteArray("0000"));
    place(rec, lineLayout, "MiWon", QByteArray::number(refused ? won : 0));
    place(rec, lineLayout, "Processed", QByteArray::number(refused ? 0 : won));
    ++out.lines;
    out.total += won;
    if (refused) {
      ++out.refused;
      out.refusedWon += won;
    } else {
      okWon += won;
      // CodeF is read from the accepted line; only kinds 1 to 3 are counted, and slot 0 is never
      // used.
      const qint64 kind = numberIn(rec, lineLayout, "CodeF");
      if (kind >= 1 && kind <= 3) ++accepted[kind];
    }
    out.result += rec + "\r\n";
  }

  QByteArray trailer = recs.last();
  if (trailer.size() != r.length) {
    if (why) *why = QStringLiteral("끝 레코드의 길이가 양식과 다릅니다");
    return false;
  }
  // The trailer's counts are recomputed from the data lines, not copied from the sent trailer.
  // Example: lines of 10000, 20000 and 30000 with place 2 refused give Count 3, Total 60000, OkCnt
  // 2, OkWon 40000, FailCnt 1, FailWon 20000, NoCnt 1. FailCnt2 and FailWon2 are always 0.
  place(trailer, trailerLayout, "Count", QByteArray::number(out.lines));
  place(trailer, trailerLayout, "Total", QByteArray::number(out.total));
  place(trailer, trailerLayout, "OkCnt", QByteArray::number(out.lines - out.refused));
  place(trailer, trailerLayout, "OkWon", QByteArray::number(okWon));
  place(trailer, trailerLayout, "FailCnt", QByteArray::number(out.refused));
  place(trailer, trailerLayout, "FailWon", QByteArray::number(out.refusedWon));
  place(trailer, trailerLayout, "FailCnt2", "0");
  place(trailer, trailerLayout, "FailWon2", "0");
  place(trailer, trailerLayout, "NoCnt", QByteArray::number(out.refused));
  place(trailer, trailerLayout, "NewCnt", QByteArray::number(accepted[1]));
  place(trailer, trailerLayout, "DelCnt", QByteArray::number(accepted[2]));
  place(trailer, trailerLayout, "EditCnt", QByteArray::number(accepted[3]));
  out.result += trailer + "\r\n";
  return true;
}

std::vector<AnsweredBlock> AnswerSendFile(const QByteArray& file, const AnswerOptions& options, QStringList* problems,
                                          const QString& fileName) {
  std::vector<AnsweredBlock> out;
  // A block starts at either header line; card blocks have their own.
  const QByteArray tag = "<<NEHEAD>>";
  // Earliest position at or after `from` of either header tag, or -1 when neither follows.
  auto nextBlock = [&](qsizetype from) {
    const qsizetype a = file.indexOf(tag, from), b = file.indexOf(kPurchaseHeaderTag, from);
    return a < 0 ? b : (b < 0 ? a : std::min(a, b));
  };
  qsizetype at = nextBlock(0);
  if (at < 0) {
    if (problems) *problems << QStringLiteral("NEHEAD 헤더가 없습니다");
    return out;
  }
  while (at >= 0) {
    const qsizetype lineEnd = file.indexOf('\n', at);
    // A header line with no line break after it ends the scan, and no block is taken from it.
    if (lineEnd < 0) break;
    const qsizetype next = nextBlock(lineEnd + 1);
    const QByteArray headLine = file.mid(at, lineEnd - at).trimmed();
    // A block's records run from the line after its header to the next header, or to the end of
    // the file.
    const QByteArray records = file.mid(lineEnd + 1, (next < 0 ? file.size() : next) - (lineEnd + 1));
    AnsweredBlock block;
    if (headLine.startsWith(kPurchaseHeaderTag)) {
      // Card headers carry no send name, so the send file's name without ".gz" stands in for it.
      QString name = fileName;
      if (name.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive)) name.chop(3);
      block.sendName = name;
    } else {
      block.sendName = ParsedRecord(NeHeadLayout(), headLine).trimmed("SendName");
    }
    QString why;
    // A block that cannot be answered is described under its send name; the file's other blocks
    // are still answered.
    if (AnswerSendBlock(records, options, block, &why))
      out.push_back(std::move(block));
    else if (problems)
      *problems << QStringLiteral("%1: %2").arg(block.sendName, why);
    at = next;
  }
  return out;
}

namespace {

// The first value of a read-only query on the program's database; empty
// when the database or the row is not there.
QString lookUp(const QString& databasePath, const QString& sql, const QVariantList& values) {
  // Each call uses a fresh connection name so calls never share a connection. The inner scope
  // destroys the QSqlDatabase handle before removeDatabase, as Qt requires. A database that does
  // not open, a failed query or no row all give an empty string, which callers read as an unknown
  // institution.
  const QString connection = QStringLiteral("vanoperator-") + QUuid::createUuid().toString(QUuid::Id128);
  QString value;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(databasePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery q(db);
      q.prepare(sql);
      for (const QVariant& v : values) q.addBindValue(v);
      if (q.exec() && q.next()) value = q.value(0).toString().trimmed();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return value;
}

bool isConsentRequest(const QString& fileName) {
  // Consent request files are told only by this name prefix, in any letter case.
  return fileName.startsWith(QLatin1String("Register_"), Qt::CaseInsensitive);
}

}  // namespace

ResultNamer NamerFromDatabase(const QString& databasePath) {
  // Three lookups, each taking the lowest KiGwanID on ties. Company information takes the first
  // institution of the part. A block without a number is matched by bank, company code and send
  // name. Otherwise the match is by number and send name, with the send name compared without
  // case.
  return [databasePath](const AnsweredBlock& b) {
    if (b.anyInstitution)
      return lookUp(databasePath, QStringLiteral("SELECT RecvName FROM KiGwan WHERE Part = ? ORDER BY KiGwanID"), {b.part});
    // Only an institution of the block's business that sends under this
    // name is answered: another business's block could carry the same number.
    if (b.kigwanId < 0)
      return lookUp(databasePath,
                    QStringLiteral("SELECT RecvName FROM KiGwan WHERE Part = ? AND BankID = ? AND TRIM(CorCode) = ? "
                                   "AND UPPER(TRIM(SendName)) = UPPER(?) ORDER BY KiGwanID"),
                    {b.part, b.bankId, b.corCode.trimmed(), b.sendName.trimmed()});
    return lookUp(databasePath,
                  QStringLiteral("SELECT RecvName FROM KiGwan WHERE Part = ? AND KiGwanID = ? "
                                 "AND UPPER(TRIM(SendName)) = UPPER(?)"),
                  {b.part, b.kigwanId, b.sendName.trimmed()});
  };
}

ConsentNamer ConsentNamerFromDatabase(const QString& databasePath) {
  return [databasePath](const QString& institution) {
    // Institutions with a blank TREGISTERIN are skipped; among the rest, the lowest Part and then
    // KiGwanID wins.
    return lookUp(databasePath,
                  QStringLiteral("SELECT TREGISTERIN FROM KiGwan WHERE TRIM(CorCode) = ? "
                                 "AND TRIM(COALESCE(TREGISTERIN, '')) <> '' ORDER BY Part, KiGwanID"),
                  {institution.trimmed()});
  };
}

MailboxRun AnswerMailbox(const QString& loginDir, const AnswerOptions& options, const ResultNamer& namer,
                         const ConsentNamer& consentNamer) {
  MailboxRun run;
  const QString root = WithSeparator(loginDir);
  QDir sent(root + QStringLiteral("sent"));
  // Exchange folders are taken in name order, so time-stamped exchanges are answered oldest first.
  for (const QString& stamp : sent.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString folder = sent.filePath(stamp) + QLatin1Char('/');
    const QString marker = folder + QStringLiteral(".answered");
    if (QFileInfo::exists(marker)) continue;
    // Answers to the same inbox name within one exchange are concatenated. `order` keeps the names
    // in their first-seen order, so the files are written in a fixed order.
    QHash<QString, QByteArray> answers;  // inbox name -> result records
    QStringList order;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
      QFile f(fi.absoluteFilePath());
      if (!f.open(QIODevice::ReadOnly)) {
        run.problems << QStringLiteral("%1: %2").arg(fi.fileName(), f.errorString());
        continue;
      }
      QByteArray data = f.readAll();
      if (fi.suffix().compare(QLatin1String("gz"), Qt::CaseInsensitive) == 0) {
        const std::optional<QByteArray> plain = gunzip(data);
        if (!plain) {
          run.problems << QStringLiteral("%1: 압축을 풀 수 없습니다").arg(fi.fileName());
          continue;
        }
        data = *plain;
      }
      // Without a consent namer, "Register_" files go through AnswerSendFile like any other send
      // file.
      if (consentNamer && isConsentRequest(fi.fileName())) {
        ConsentAnswer answer;
        QString why;
        if (!AnswerConsentRequest(data, options.refusals, answer, &why)) {
          run.problems << QStringLiteral("%1: %2").arg(fi.fileName(), why);
          continue;
        }
        const QString name = consentNamer(answer.institution);
        if (name.isEmpty()) {
          run.problems << QStringLiteral("%1: 기관코드 %2의 출금동의 결과 파일명을 알 수 없습니다")
                              .arg(fi.fileName(), answer.institution);
          continue;
        }
        if (!answers.contains(name)) order << name;
        answers[name] += answer.result;
        ++run.blocks;
        continue;
      }
      for (AnsweredBlock& b : AnswerSendFile(data, options, &run.problems, fi.fileName())) {
        // Company information goes to the first institution of part "A". When there is none, it is
        // dropped without a problem being noted.
        if (!b.companies.isEmpty()) {
          // Delivered only where an institution receives company information.
          AnsweredBlock companies;
          companies.part = QStringLiteral("A");
          companies.anyInstitution = true;
          const QString name = namer(companies);
          if (!name.isEmpty()) {
            if (!answers.contains(name)) order << name;
            answers[name] += b.companies;
          }
        }
        const QString name = namer(b);
        // A block whose institution is unknown is noted and not counted; the exchange is still
        // marked below.
        if (name.isEmpty()) {
          run.problems << QStringLiteral("%1: 기관번호 %2의 수신 파일명을 알 수 없습니다").arg(b.sendName).arg(b.kigwanId);
          continue;
        }
        if (!answers.contains(name)) order << name;
        answers[name] += b.result;
        ++run.blocks;
      }
    }
    for (const QString& name : order) {
      QString why;
      if (writeInbox(root + QStringLiteral("inbox/") + name, answers.value(name), &why))
        run.written << name;
      else
        run.problems << QStringLiteral("%1: %2").arg(name, why);
    }
    // The marker is written even when some files or blocks failed, so those are not tried again.
    // Its content is the run's block count so far, which includes earlier exchanges of this run.
    QFile mark(marker);
    if (mark.open(QIODevice::WriteOnly)) mark.write(QByteArray::number(run.blocks) + '\n');
    ++run.exchanges;
  }
  return run;
}

bool ReadSentFile(const QString& path, QByteArray& data, QString* why) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (why) *why = f.errorString();
    return false;
  }
  data = f.readAll();
  // Only the ".gz" suffix, in any case, decides whether the data is inflated.
  if (QFileInfo(path).suffix().compare(QLatin1String("gz"), Qt::CaseInsensitive) != 0) return true;
  std::optional<QByteArray> plain = gunzip(data);
  if (!plain) {
    if (why) *why = QStringLiteral("압축을 풀 수 없습니다");
    return false;
  }
  data = std::move(*plain);
  return true;
}

void MarkWatching(const QString& loginDir, int intervalSeconds) {
  QDir().mkpath(loginDir);
  // loginDir must already end with a separator, since the name is appended directly. The content
  // is "<seconds since epoch> <interval>\n", for example "... 30\n" for a 30-second interval. The
  // file is written atomically, so a reader never sees half a line.
  WriteFileAtomically(loginDir + QStringLiteral("operator.watching"),
                      QByteArray::number(QDateTime::currentSecsSinceEpoch()) + ' ' +
                          QByteArray::number(intervalSeconds) + '\n');
}

QString MailboxLoginDir(const QString& applicationDir, const QString& loginId) {
  const QString app = WithSeparator(applicationDir);
  QString root = app + QStringLiteral("Mailbox");
  const QString key = EdiLibraryKey() + QStringLiteral("\\Operator");
  // A blank MailboxDir value is ignored. A relative value is resolved against the application
  // folder, so "Box" becomes the application folder plus "Box". The login ID is trimmed, and the
  // result ends with '/'.
  if (auto v = Registry::user().readString(key, QStringLiteral("MailboxDir")); v && !v->trimmed().isEmpty()) {
    root = v->trimmed();
    if (QDir::isRelativePath(root)) root = app + root;
  }
  return WithSeparator(root) + loginId.trimmed() + QLatin1Char('/');
}

namespace {

// The rows of a read-only query on the program's database.
QList<QVariantHash> rowsOf(const QString& databasePath, const QString& sql, const QVariantList& values) {
  // Uses the same connection handling as lookUp. Each row maps column names to values. A failed
  // open or query yields an empty list, just as no rows would.
  const QString connection = QStringLiteral("vanoperator-") + QUuid::createUuid().toString(QUuid::Id128);
  QList<QVariantHash> rows;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(databasePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery q(db);
      q.prepare(sql);
      for (const QVariant& v : values) q.addBindValue(v);
      if (q.exec())
        while (q.next()) {
          QVariantHash row;
          const QSqlRecord r = q.record();
          for (int i = 0; i < r.count(); ++i) row.insert(r.fieldName(i), q.value(i));
          rows << row;
        }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return rows;
}

}  // namespace

bool AnswerNameInquiry(const QString& databasePath, qint64 batchId, const QHash<int, QString>& refusals,
                       QByteArray& out, QString* why) {
  const QList<QVariantHash> batch =
      rowsOf(databasePath, QStringLiteral("SELECT * FROM Trans WHERE ID = ?"), {batchId});
  if (batch.isEmpty()) {
    if (why) *why = QStringLiteral("자금이체 의뢰(ID %1)가 없습니다").arg(batchId);
    return false;
  }
  const QVariantHash& m = batch.first();
  // Only lines in State 0 or 1 are answered, in ID order. Their place in this order is the refusal
  // key.
  const QList<QVariantHash> lines = rowsOf(
      databasePath, QStringLiteral("SELECT * FROM TranSub WHERE TransID = ? AND State IN (0, 1) ORDER BY ID"), {batchId});
  const FormRecords r = TransferResultRecords(kFormFb790);
  QVariantHash head;
  // Header fields are copied from the batch row. WorkKind and CodeA are set to "C", and the
  // account loses its hyphens.
  for (const char* key : {"CorCode", "BankID", "TrsDate", "TrsEndDate", "Pass", "TrsNo", "CodeB", "ReTrs",
                          "LocalBank", "VANCODE", "KiGwanID", "ID"})
    head.insert(QString::fromLatin1(key), m.value(QString::fromLatin1(key)));
  head.insert(QStringLiteral("WorkKind"), QStringLiteral("C"));
  head.insert(QStringLiteral("CodeA"), QStringLiteral("C"));
  head.insert(QStringLiteral("BankNo"), StripHyphens(m.value(QStringLiteral("BankNo")).toString()));
  FormatFault fault;
  QByteArray file;
  // Formats one record and adds CRLF. The first formatting failure stops the answer with the batch
  // named in the reason.
  auto add = [&](const RecordLayout& layout, const QVariantHash& values) {
    if (!FormatRecord(layout, values, file, &fault)) {
      if (why) *why = DescribeFormatFault(QStringLiteral("자금이체 의뢰(ID %1)").arg(batchId), fault);
      return false;
    }
    file += "\r\n";
    return true;
  };
  if (!add(*r.start.front(), head)) return false;
  qint64 total = 0;
  int place1 = 0;
  for (const QVariantHash& l : lines) {
    ++place1;
    const auto refusal = refusals.constFind(place1);
    const bool refused = refusal != refusals.constEnd();
    QString name = l.value(QStringLiteral("ExName")).toString().trimmed();
    // A holder without a name gets a made-up name built from the line's ID, so accepted lines
    // always carry a name.
    if (name.isEmpty()) name = QStringLiteral("예금주%1").arg(l.value(QStringLiteral("ID")).toLongLong());
    const qint64 won = l.value(QStringLiteral("TrsWon")).toLongLong();
    total += won;
    const QVariantHash values{
        {QStringLiteral("BankID"), l.value(QStringLiteral("BankId"))},
        {QStringLiteral("BankNo"), StripHyphens(l.value(QStringLiteral("BankNo")).toString())},
        {QStringLiteral("CodeD"), l.value(QStringLiteral("CodeD"))},
        {QStringLiteral("TrsWon"), won},
        {QStringLiteral("TrsDate"), l.value(QStringLiteral("TrsDate"))},
        {QStringLiteral("CodeG"), refused ? QStringLiteral("N") : QStringLiteral("Y")},
        {QStringLiteral("CodeH"), refused ? refusal.value() : QStringLiteral("0000")},
        {QStringLiteral("ExName"), refused ? QString() : name},
        {QStringLiteral("CodeName"), QString()},
        {QStringLiteral("Jumin"), l.value(QStringLiteral("Jumin"))},
        {QStringLiteral("ID"), l.value(QStringLiteral("ID"))},
    };
    if (!add(*r.data.front(), values)) return false;
  }
  // CountPlus2 also counts the start and end records: 3 lines give Count 3 and CountPlus2 5. Total
  // includes the refused lines' amounts.
  if (!add(*r.end.front(), {{QStringLiteral("CountPlus2"), place1 + 2},
                            {QStringLiteral("Count"), place1},
                            {QStringLiteral("Total"), total},
                            {QStringLiteral("Rest"), QString()}}))
    return false;
  // `out` is assigned only once every record has been formatted.
  out = file;
  return true;
}

bool PutNameInquiry(const QString& loginDir, const QString& databasePath, qint64 batchId,
                    const QHash<int, QString>& refusals, QString* why) {
  QByteArray records;
  if (!AnswerNameInquiry(databasePath, batchId, refusals, records, why)) return false;
  // Appended to any FB790 file already waiting in the inbox.
  return writeInbox(WithSeparator(loginDir) + QStringLiteral("inbox/FB790"), records, why);
}

StatementDelivery DeliverStatements(const QString& loginDir, const QString& databasePath, const QDate& day,
                                    int lines) {
  StatementDelivery out;
  struct Row {
    QString part, bank, corCode, account, recvName;
    int id = 0;
  };
  std::vector<Row> rows;
  const QString connection = QStringLiteral("vanoperator-") + QUuid::createUuid().toString(QUuid::Id128);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(databasePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery q(db);
      // Collection (Part 3) and notes (Part 4) institutions. Account numbers lose their hyphens.
      if (q.exec(QStringLiteral("SELECT Part, BankID, CorCode, BankNo, RecvName, KiGwanID FROM KiGwan "
                                "WHERE Part IN ('3', '4') ORDER BY Part, KiGwanID")))
        while (q.next())
          rows.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                          q.value(2).toString().trimmed(), q.value(3).toString().remove(QLatin1Char('-')).trimmed(),
                          q.value(4).toString().trimmed(), q.value(5).toInt()});
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);

  const QString root = WithSeparator(loginDir);
  // The journal holds one "yyyyMMdd RECVNAME" line per delivery. A substring match against it
  // prevents a second delivery on the same day.
  const QString journal = root + QStringLiteral(".statements");
  QByteArray delivered;
  {
    QFile f(journal);
    if (f.open(QIODevice::ReadOnly)) delivered = f.readAll();
  }
  const QByteArray today = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
  for (const Row& r : rows) {
    // An institution without a receive name cannot be delivered to, so it is skipped silently.
    if (r.recvName.isEmpty()) continue;
    const QByteArray mark = today + ' ' + r.recvName.toUpper().toLatin1() + '\n';
    if (delivered.contains(mark)) continue;
    RecvFile file{root + r.recvName, r.recvName, r.part, r.bank, 0, {}};
    RecvProbe probe(nullptr, file);
    // The probe is told to assume a 78-byte first line. Part 3 is looked up as a collection form
    // and any other part as a note form.
    probe.assumeFirstLineLength(78);
    const ReceivedForm* form = ReceivedFormFor(r.part == QLatin1String("3") ? QStringLiteral("collection")
                                                                           : QStringLiteral("note"),
                                               probe);
    const StatementForm* sf = form ? StatementFormByName(form->name) : nullptr;
    if (!sf) {
      out.problems << QStringLiteral("%1: 은행 %2의 내역 양식이 없습니다").arg(r.recvName, r.bank);
      continue;
    }
    // Note forms get a fifth of the lines, at least one: 20 gives 4, and 3 gives 1. The last value
    // combines the Julian day times 31 with the institution's ID, with unsigned wraparound, so the
    // same day and institution give the same value on every run.
    StatementRequest req{r.corCode, r.bank, r.account, day, sf->notes ? qMax(1, lines / 5) : lines,
                         quint32(day.toJulianDay()) * 31u + quint32(r.id)};
    QString why;
    if (!writeInbox(root + QStringLiteral("inbox/") + r.recvName, GenerateStatement(*sf, req), &why)) {
      out.problems << QStringLiteral("%1: %2").arg(r.recvName, why);
      continue;
    }
    // A delivery is recorded only after its inbox file was written.
    delivered += mark;
    out.written << r.recvName;
  }
  // The journal is rewritten only when something new was delivered. If that write fails, the
  // problem is noted and those statements may be delivered again on the same day.
  if (!out.written.isEmpty()) {
    QString why;
    if (!orvan::WriteFileAtomically(journal, delivered, &why)) out.problems << why;
  }
  return out;
}

}  // namespace orvan::vanop

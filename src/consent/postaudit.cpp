/*
 * Turns the post-audit files fetched through the evidence library into rows of SahooMain and
 * SahooSub, and builds and uploads the answer file for one request. Received files are read whole,
 * cut into 400-byte records and applied in one database transaction, so a file changes everything
 * or nothing. A file that fails to apply is moved to AUTHKEEP/. Evidence for an item is first
 * copied into AUTHTEMP/ by AttachPostAuditFile and moved into AUTHFILE/ by SavePostAuditItems.
 * BuildPostAuditAnswer reads it from AUTHFILE/ when the answer is built, so the save has to come
 * before the send.
 */
#include "consent/postaudit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "common/ctlcommand.h"
#include "common/files.h"
#include "common/fixedwidth.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/wait.h"
#include "consent/evidence.h"
#include "consent/evidencelib.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/atomicfile.h"
#include "platform/clock.h"
#include "platform/cp949.h"

namespace orvan {
namespace {

// Each answer item starts with a head of this many bytes, padded with blanks after its 126 bytes
// of fields, and its evidence file follows.
constexpr int kItemHead = 400;
constexpr qint64 kLargestRecordedSize = 9999999;  // what N(7) can hold

// Added to every message about an item that blocks sending, telling the user where to correct it.
const QString kRecheck = QStringLiteral("\r\n증빙 자료 파일 관리에서 확인하여 다시 등록하여 주시기 바랍니다.");

QString appDir() { return WithSeparator(paths().applicationDir); }
QString withoutHyphens(const QString& s) { return QString(s).remove(QLatin1Char('-')); }

QByteArray blanks(int n) { return QByteArray(n, ' '); }
// text() encodes to the code page and fits the result to n bytes; number() pads the decimal digits
// with zeros to n bytes.
QByteArray text(const QString& s, int n) { return FitText(cp949::encode(s), n, true); }
QByteArray number(qint64 v, int n) { return PadZero(QByteArray::number(v), n, false); }
// A stored code or count written as a number: "0" when it is not one.
QByteArray codeNumber(const QString& code, int n) {
  // A number is formatted and padded, so surrounding blanks don't matter. For example, " 12 " with
  // n = 3 gives "012", while "ab" or "-5" gives "000".
  bool ok = false;
  const qint64 v = code.trimmed().toLongLong(&ok);
  return number(ok && v >= 0 ? v : 0, n);
}

// Bytes from..to (1-based, inclusive) of a record, decoded and trimmed.
QString field(const QByteArray& record, int from, int to) {
  // from and to are 1-based and inclusive, so field(rec, 11, 30) takes the 20 bytes at 0-based
  // offsets 10 to 29.
  return cp949::decode(record.mid(from - 1, to - from + 1)).trimmed();
}
int numberField(const QByteArray& record, int from, int to) {
  bool ok = false;
  const int v = field(record, from, to).toInt(&ok);
  return ok ? v : 0;
}

// Replaces any character other than letters, digits, "_", "." and "-" with "_". For example, " 12
// 34/5" becomes "12_34_5" after trimming.
QString safeNamePart(const QString& s) {
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
  return QString(s.trimmed()).replace(unsafe, QStringLiteral("_"));
}

// The whole file or nothing: a short read is a refusal.
bool readWhole(const QString& path, QByteArray* bytes, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = f.errorString();
    return false;
  }
  *bytes = f.readAll();
  // A read that ends short of the size the file reports, for example because the file changed
  // while it was being read, counts as a failure and does not give a partial file.
  if (f.error() != QFileDevice::NoError || bytes->size() != f.size()) {
    *error = QStringLiteral("파일을 끝까지 읽지 못했습니다: ") + f.errorString();
    return false;
  }
  return true;
}

// For example, 1000 bytes give two records, and the last 200 bytes are dropped.
QList<QByteArray> records(const QByteArray& bytes) {
  QList<QByteArray> out;
  // Bytes short of a whole record at the end are not a record.
  for (qsizetype at = 0; at + kPostAuditRecord <= bytes.size(); at += kPostAuditRecord)
    out << bytes.mid(at, kPostAuditRecord);
  return out;
}

// Request file layout. An "H" record carries the customer at bytes 11-30, the date at 31-38, the
// VAN id at 39-68, the bank at 70-71 and the item count at 72-81. A "D" record carries the
// sequence at 2-11 and the rest of the item after it. Records of any other kind are skipped.
void applyRequests(QSqlDatabase db, const QList<QByteArray>& recs, PostAuditApplied& r) {
  QSqlQuery top = ExecSql(db, QStringLiteral("select max(Sahooid) from SahooMain"));
  // max() over an empty table gives NULL, which toInt turns into 0, so the first request gets
  // number 1.
  int id = top.next() ? top.value(0).toInt() : 0;
  bool open = false;
  for (const QByteArray& rec : recs) {
    const char kind = rec.at(0);
    if (kind == 'H') {
      // Each request of the file gets its own number: sharing one would
      // make the table's key refuse every request after the first.
      ++id;
      open = true;
      bool numeric = false;
      // A count that is not a number is stored as "0" rather than as the raw text.
      const qint64 count = field(rec, 72, 81).toLongLong(&numeric);
      const QString subCnt = QString::number(numeric ? count : 0);
      ExecSql(db,
              QStringLiteral("insert into SahooMain (Sahooid, CustNo, SahooDate, VanId, BankCd, SubCnt, SahooState) "
                             "values (?, ?, ?, ?, ?, ?, '0')"),
              {id, field(rec, 11, 30), field(rec, 31, 38), field(rec, 39, 68), field(rec, 70, 71), subCnt});
      ++r.requests;
    } else if (kind == 'D') {
      // Throwing here makes ApplyPostAuditFile roll back the whole file, including any requests
      // already inserted from it.
      if (!open) throw DbError(DbError::BadValue, QStringLiteral("요청 머리 레코드 앞에 요청 자료가 있습니다."));
      ExecSql(db,
              QStringLiteral("insert into SahooSub (Sahooid, SahooSeq, SahooGubn, SaupNo, CustNo, cmsserialno, BankNo, "
                             "AcctNo) values (?, ?, ?, ?, ?, ?, ?, ?)"),
              {id, numberField(rec, 2, 11), field(rec, 12, 12), field(rec, 13, 22), field(rec, 23, 42),
               field(rec, 53, 82), field(rec, 84, 85), field(rec, 86, 105)});
      ++r.items;
    }
  }
}

// Response file layout. The first record's customer, date and bank pick the request, and the
// newest Sahooid wins when several match. "T" records set the request's state, and "D" records set
// each item's return code from bytes 127-130.
void applyResponse(QSqlDatabase db, const QList<QByteArray>& recs, PostAuditApplied& r) {
  if (recs.isEmpty()) return;
  const QByteArray& first = recs.first();
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("select Sahooid from SahooMain where CustNo = ? and SahooDate = ? and BankCd = ? "
                                       "order by Sahooid desc"),
                        {field(first, 11, 30), field(first, 31, 38), field(first, 70, 71)});
  // A response that matches no request is not an error: the file is committed with nothing changed
  // and matched stays false.
  if (!q.next()) return;
  const int id = q.value(0).toInt();
  r.matched = true;
  for (const QByteArray& rec : recs) {
    const char kind = rec.at(0);
    if (kind == 'T') {
      // The acceptance flag is the byte after the trailer's code and count.
      const QString state = rec.mid(30, 1) == "Y" ? QStringLiteral("3") : QStringLiteral("2");
      ExecSql(db, QStringLiteral("update SahooMain set SahooState = ? where Sahooid = ?"), {state, id});
    } else if (kind == 'D') {
      ExecSql(db, QStringLiteral("update SahooSub set ReturnCode = ? where Sahooid = ? and SahooSeq = ?"),
              {field(rec, 127, 130), id, numberField(rec, 2, 11)});
      ++r.items;
    }
  }
}

}  // namespace

// A blank state reads as "0". An unknown code is shown as it is.
QString PostAuditStateText(const QString& state) {
  const QString s = state.trimmed();
  if (s.isEmpty() || s == QLatin1String("0")) return QStringLiteral("요청자료수신");
  if (s == QLatin1String("1")) return QStringLiteral("자료전송");
  if (s == QLatin1String("2")) return QStringLiteral("전송자료오류");
  if (s == QLatin1String("3")) return QStringLiteral("정상처리완료");
  return s;
}

QString PostAuditGubnText(const QString& gubn) {
  if (gubn.trimmed() == QLatin1String("1")) return QStringLiteral("사후점검요청");
  if (gubn.trimmed() == QLatin1String("2")) return QStringLiteral("고객열람요청");
  return gubn.trimmed();
}

QString PostAuditReturnText(const QString& code) {
  const QString c = code.trimmed();
  if (c.isEmpty()) return {};
  return c == QLatin1String("0000") ? QStringLiteral("정상자료") : QStringLiteral("오류자료");
}

bool PostAuditFileNameAllowed(const QString& name) {
  // The ".." test refuses a name even when the dots are inside it, as in "a..b", not only when
  // ".." is a whole path part.
  if (!IsPlainEvidenceFileName(name) || name.contains(QStringLiteral(".."))) return false;
  for (const QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) return false;
  return !QDir::isAbsolutePath(name);
}

PostAuditApplied ApplyPostAuditFile(TFbDM& dm, const QString& path, const QString& type) {
  PostAuditApplied r;
  QByteArray bytes;
  if (!readWhole(path, &bytes, &r.error)) return r;
  const QList<QByteArray> recs = records(bytes);
  QSqlDatabase db = dm.db();
  try {
    // Both the inserts and the updates run in this one transaction. Any DbError or other
    // std::exception lands in the catch and undoes the file.
    if (!db.transaction()) throw DbError(DbError::Engine, db.lastError().text());
    if (type == QLatin1String(kPostAuditRequestType))
      applyRequests(db, recs, r);
    else
      applyResponse(db, recs, r);
    if (!db.commit()) throw DbError(DbError::Engine, db.lastError().text());
  } catch (const std::exception& e) {
    db.rollback();
    // A fresh result is returned, so the counts gathered before the failure are dropped along with
    // the rolled-back rows.
    const PostAuditApplied refused{false, QString::fromStdString(e.what())};
    return refused;
  }
  // Called only after a commit, so that open tables know the database changed outside them.
  DbTable::noteExternalWrite();
  r.ok = true;
  return r;
}

QString PostAuditKeptDir() { return appDir() + QStringLiteral("AUTHKEEP/"); }

QString FetchPostAuditFiles(TFbDM& dm, const QString& type) {
  // A stale file in AUTHTEMP/ could be taken for a download. If the folder can't be emptied,
  // nothing is fetched.
  if (!ClearFolder(EvidenceTempDir())) return {};
  QDir().mkpath(EvidenceTempDir());
  const QString sender = ReadEvidenceKey(dm).sendId;
  if (sender.isEmpty()) return {};
  QString result;
  // Each pass asks the server for the first waiting file again. The bound stops the loop after 101
  // files even if the server keeps answering.
  for (int i = 0; i < kMostPostAuditFiles; ++i) {
    const QString name = EvidenceSearch(type, appDir(), sender);
    // "ERR04=" means no file is waiting, and it ends the loop just as a library or transport
    // failure does.
    if (name.startsWith(QLatin1String("ERR"))) break;
    if (!PostAuditFileNameAllowed(name)) {
      // The name is logged percent-encoded, so control characters in it can't reach the log as
      // they are.
      WriteLog(QStringLiteral("사후점검 파일 이름 거부: ") + name.toUtf8().toPercentEncoding(), true);
      break;
    }
    if (EvidenceDownload(name, EvidenceTempDir(), appDir(), sender).startsWith(QLatin1String("ERR"))) break;
    const QString path = EvidenceTempDir() + name;
    const PostAuditApplied applied = ApplyPostAuditFile(dm, path, type);
    // Once any file has applied, the result stays "0000" even if later files fail.
    if (applied.ok) {
      result = QStringLiteral("0000");
      continue;
    }
    // The server has handed the file over: it is kept here for a second look.
    QDir().mkpath(PostAuditKeptDir());
    // The timestamp prefix keeps failed files with the same name apart. An older file at exactly
    // that name is removed first so that the rename can succeed.
    const QString kept = PostAuditKeptDir() + Now().toString(QStringLiteral("yyyyMMddHHmmss_")) + name;
    QFile::remove(kept);
    QFile::rename(path, kept);
    WriteLog(QStringLiteral("사후점검 파일 ") + name + QStringLiteral(" 반영 실패(") + kept +
                 QStringLiteral("에 보관): ") + applied.error,
             true);
  }
  return result;
}

bool PostAuditFetchAllowed(TFbDM& dm) {
  if (EvidenceSetupStatus(appDir()) != QLatin1String("0")) return false;
  // Fetching needs the library set up ("0" status) and a positive count from the evidence type
  // query for "1".
  return dm.EvidenceTypeQuery(QStringLiteral("AuthType"), QStringLiteral("1")).toInt() > 0;
}

int PendingPostAuditRequests(TFbDM& dm) {
  // coalesce makes a NULL state count as waiting, just like '' and '0'. '2' is a refused answer,
  // which also waits.
  QSqlQuery q = ExecSql(dm.db(), QStringLiteral("select count(*) from SahooMain where coalesce(SahooState, '') in ('', '0', '2')"));
  return q.next() ? q.value(0).toInt() : 0;
}

std::vector<PostAuditRequest> ListPostAuditRequests(TFbDM& dm, bool unfinishedOnly) {
  QString sql = QStringLiteral(
      "select S.Sahooid, S.CustNo, S.SahooDate, S.VanId, S.BankCd, S.SubCnt, S.SahooState, S.SendDate, B.Name "
      "from SahooMain S LEFT JOIN BankCode B ON S.Bankcd = B.id");
  // This is a string comparison: '', '0', '1' and '2' pass and '3' does not. Unlike
  // PendingPostAuditRequests, it also keeps sent requests in state '1'.
  if (unfinishedOnly) sql += QStringLiteral(" where coalesce(S.SahooState, '') < '3'");
  sql += QStringLiteral(" order by S.Sahooid desc");
  // LEFT JOIN keeps requests whose bank code is missing from BankCode, with an empty bank name.
  QSqlQuery q = ExecSql(dm.db(), sql);
  std::vector<PostAuditRequest> out;
  while (q.next()) {
    PostAuditRequest r;
    r.id = q.value(0).toInt();
    r.custNo = q.value(1).toString().trimmed();
    r.date = q.value(2).toString().trimmed();
    r.vanId = q.value(3).toString().trimmed();
    r.bank = q.value(4).toString().trimmed();
    r.subCnt = q.value(5).toString().trimmed();
    r.state = q.value(6).toString().trimmed();
    r.sendDate = q.value(7).toString().trimmed();
    r.bankName = q.value(8).toString().trimmed();
    out.push_back(r);
  }
  return out;
}

std::vector<PostAuditItem> ListPostAuditItems(TFbDM& dm, int requestId, bool unregisteredOnly) {
  QString sql = QStringLiteral(
      "select S.Sahooid, S.SahooSeq, S.SahooGubn, S.SaupNo, S.CustNo, S.cmsserialno, S.BankNo, S.AcctNo, S.AuthDate, "
      "S.AuthType, S.AuthFile, S.ReturnCode, B.Name from SahooSub S LEFT JOIN BankCode B ON S.BankNo = B.id "
      "where S.Sahooid = ?");
  // An unregistered item is one whose evidence date, type and file are all blank. NULL counts as
  // blank.
  if (unregisteredOnly)
    sql += QStringLiteral(" and coalesce(S.AuthDate, '') = '' and coalesce(S.AuthType, '') = '' and "
                          "coalesce(S.AuthFile, '') = ''");
  sql += QStringLiteral(" order by S.SahooSeq");
  QSqlQuery q = ExecSql(dm.db(), sql, {requestId});
  std::vector<PostAuditItem> out;
  while (q.next()) {
    PostAuditItem i;
    i.id = q.value(0).toInt();
    i.seq = q.value(1).toInt();
    i.gubn = q.value(2).toString().trimmed();
    i.saupNo = q.value(3).toString().trimmed();
    i.custNo = q.value(4).toString().trimmed();
    i.payerNo = q.value(5).toString().trimmed();
    i.bank = q.value(6).toString().trimmed();
    i.account = q.value(7).toString().trimmed();
    i.authDate = q.value(8).toString().trimmed();
    i.authType = q.value(9).toString().trimmed();
    i.authFile = q.value(10).toString().trimmed();
    i.returnCode = q.value(11).toString().trimmed();
    i.bankName = q.value(12).toString().trimmed();
    out.push_back(i);
  }
  return out;
}

QString PostAuditAnswerFileName(const PostAuditRequest& request) {
  // For example, date "20XX0101" and customer "A 1/2" give "FB042020XX0101_A_1_2.dat".
  return QStringLiteral("FB0420") + safeNamePart(request.date) + QLatin1Char('_') + safeNamePart(request.custNo) +
         QStringLiteral(".dat");
}

QByteArray BuildPostAuditAnswer(const PostAuditRequest& request, const std::vector<PostAuditItem>& items,
                                QString* error) {
  // The header's fields, each padded or cut to its width, come to 81 bytes, and blanks fill the
  // rest of the first 1024-byte unit.
  QByteArray out = "H";
  out += "FB0420";
  out += "VKQ";
  out += text(request.custNo, 20);
  out += text(request.date, 8);
  out += text(request.vanId, 30);
  out += codeNumber(request.bank, 3);
  out += codeNumber(request.subCnt, 10);
  out += blanks(kPostAuditUnit - int(out.size()));

  // The sort is stable, so items with the same sequence keep the order in which they were passed.
  std::vector<PostAuditItem> ordered = items;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const PostAuditItem& a, const PostAuditItem& b) { return a.seq < b.seq; });
  for (const PostAuditItem& item : ordered) {
    QByteArray file;
    QString why;
    // A missing, unreadable or oversized file stops the whole answer. The 7-digit size field can't
    // record anything larger than kLargestRecordedSize.
    if (item.authFile.isEmpty() || !readWhole(EvidenceFilesDir() + item.authFile, &file, &why) ||
        file.size() > kLargestRecordedSize) {
      if (error) *error = item.authFile + QStringLiteral(": ") + why;
      return {};
    }
    const qsizetype start = out.size();
    out += "D";
    out += number(item.seq, 10);
    out += text(item.gubn, 1);
    out += text(item.saupNo, 10);
    out += text(item.custNo, 20);
    out += blanks(10);
    out += text(withoutHyphens(item.payerNo), 30);
    out += codeNumber(item.bank, 3);
    out += text(withoutHyphens(item.account), 20);
    out += text(item.authDate, 8);
    out += text(item.authType, 1);
    out += "Y";
    out += text(QFileInfo(item.authFile).suffix(), 4);
    out += number(file.size(), 7);
    // The head is padded to 400 bytes and the file bytes follow it. The item is then padded to a
    // multiple of 1024 bytes from its own start.
    out += blanks(kItemHead - int(out.size() - start));
    out += file;
    // For example, a 1000-byte file makes a 1400-byte item: 1400 % 1024 = 376, so 648 blanks are
    // added, giving 2048. A 624-byte file makes exactly 1024, and the outer % turns the would-be
    // 1024 blanks into 0.
    out += blanks(int((kPostAuditUnit - (out.size() - start) % kPostAuditUnit) % kPostAuditUnit));
  }
  const qsizetype trailer = out.size();
  out += "T";
  out += "FB0420";
  out += codeNumber(request.subCnt, 10);
  // The trailer's 17 bytes are padded to one full unit, so the whole answer is always a multiple
  // of 1024 bytes.
  out += blanks(kPostAuditUnit - int(out.size() - trailer));
  return out;
}

bool SendPostAuditAnswer(TFbDM& dm, int requestId) {
  PostAuditRequest request;
  bool found = false;
  // The loop goes through every request rather than looking the id up directly. An unknown id
  // returns false without any message.
  for (const PostAuditRequest& r : ListPostAuditRequests(dm, false))
    if (r.id == requestId) {
      request = r;
      found = true;
    }
  if (!found) return false;
  ClearFolder(EvidenceTempDir());
  QDir().mkpath(EvidenceTempDir());
  const EvidenceKey key = ReadEvidenceKey(dm);
  if (key.key.isEmpty()) {
    InfoBox(QStringLiteral("기관의 증빙키가 등록 되어 있지 않습니다.\r\n환경설정에서 증빙키를 입력하여 주시기 바랍니다."));
    return false;
  }
  if (!CheckEvidenceSetup()) return false;
  // From here on, every early return closes the wait window before it shows its message.
  ShowWait(QStringLiteral("사후점검자료 전송중입니다."));
  const std::vector<PostAuditItem> items = ListPostAuditItems(dm, requestId, false);
  for (const PostAuditItem& item : items) {
    QString problem;
    // Every item is checked before anything is written, and the first item with a blank date,
    // blank type or missing AUTHFILE/ file stops the send.
    if (item.authDate.isEmpty())
      problem = QStringLiteral("증빙 요청일자가 입력이 안된 자료가 확인 되었습니다.") + kRecheck;
    else if (item.authType.isEmpty())
      problem = QStringLiteral("증빙 파일 종류가 선택이 안된 자료가 확인 되었습니다.") + kRecheck;
    else if (item.authFile.isEmpty() || !QFileInfo(EvidenceFilesDir() + item.authFile).isFile())
      problem = QStringLiteral("파일이 존재하지 않는 자료가 확인 되었습니다.") + kRecheck;
    if (!problem.isEmpty()) {
      CloseWait();
      InfoBox(problem);
      return false;
    }
  }
  const QString name = PostAuditAnswerFileName(request);
  QString why;
  const QByteArray answer = BuildPostAuditAnswer(request, items, &why);
  // An empty result means BuildPostAuditAnswer refused an item. The file is written atomically, so
  // a half-written answer is never uploaded.
  if (answer.isEmpty() || !WriteFileAtomically(EvidenceTempDir() + name, answer, &why)) {
    CloseWait();
    WriteLog(QStringLiteral("사후점검 응답 파일 작성 실패: ") + why, true);
    PlainBox(QStringLiteral("파일을 저장하는 중 오류가 발생 하였습니다."));
    return false;
  }
  // Any code other than exactly "0000", including the pre-exchange step codes "1" to "7", counts
  // as a failed upload, and the state is left unchanged.
  if (EvidenceUpload(QLatin1String(kPostAuditAnswerType), name, EvidenceTempDir(), key.sendId, appDir()) !=
      QLatin1String("0000")) {
    CloseWait();
    InfoBox(QStringLiteral("증빙자료 전송에 실패 하였습니다.\r\n고객센터에 문의하십시오."));
    return false;
  }
  // The server holds the answer now: a failure to note it is reported, and
  // sending again is harmless.
  try {
    // State '1' and today's SendDate mark the request as sent. Until a response file moves it to
    // '2' or '3', it is no longer counted as pending.
    ExecSql(dm.db(), QStringLiteral("update SahooMain set SendDate = ?, SahooState = '1' where Sahooid = ?"),
            {Today().toString(QStringLiteral("yyyyMMdd")), requestId});
    DbTable::noteExternalWrite();
  } catch (const std::exception& e) {
    CloseWait();
    ReportFailedStep(QStringLiteral("사후점검자료 전송 후 상태 저장"), e);
    return false;
  }
  CloseWait();
  InfoBox(QStringLiteral("자료 송신이 완료 되었습니다.\r\n10분 후 응답 수신하여 정상 여부를 확인 부탁드립니다."));
  return true;
}

// For example, item 3 of request 7 begins with "S7-3_" followed by the customer number.
QString PostAuditEvidenceFileName(const PostAuditItem& item, const QString& extension) {
  // The "S" + request + "-" + item start never matches a consent's evidence
  // name (which starts with its institution code and "_"), and request and
  // item alone make it unique.
  return EvidenceFileName(QStringLiteral("S%1-%2_").arg(item.id).arg(item.seq) + item.custNo, item.bank,
                          item.payerNo, extension);
}

QString AttachPostAuditFile(const EvidenceKind& kind, const QString& chosen, const PostAuditItem& item) {
  const QFileInfo info(chosen);
  // The size limit of the chosen evidence kind is checked before any copy is made. A non-empty
  // problem text is shown and refuses the file.
  const QString problem = EvidenceSizeProblem(kind, info.size());
  if (!problem.isEmpty()) {
    PlainBox(problem);
    return {};
  }
  const QString suffix = info.suffix();
  // A file without a suffix gets a name without an extension. Otherwise the extension keeps its
  // leading dot.
  const QString name = PostAuditEvidenceFileName(item, suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
  QString why;
  if (!QDir().mkpath(EvidenceTempDir()) || !CopyEvidenceFile(chosen, EvidenceTempDir() + name, &why)) {
    PlainBox(QStringLiteral("파일을 복사하지 못했습니다.\r\n") + chosen + QStringLiteral("\r\n") + why);
    return {};
  }
  return name;
}

int SavePostAuditItems(TFbDM& dm, const std::vector<PostAuditItem>& changed) {
  int saved = 0;
  QDir().mkpath(EvidenceFilesDir());
  for (const PostAuditItem& item : changed) {
    const QString staged = EvidenceTempDir() + item.authFile;
    // An item with no staged file, for example one whose file is already in AUTHFILE/ or one whose
    // file was cleared, is still updated.
    if (!item.authFile.isEmpty() && QFileInfo(staged).isFile()) {
      QString why;
      if (!CopyEvidenceFile(staged, EvidenceFilesDir() + item.authFile, &why)) {
        PlainBox(QStringLiteral("파일을 저장하지 못했습니다.\r\n") + item.authFile + QStringLiteral("\r\n") + why);
        // There is no transaction around the loop, so the items already counted stay saved when a
        // later copy fails.
        return saved;
      }
    }
    ExecSql(dm.db(),
            QStringLiteral("update SahooSub set AuthDate = ?, AuthType = ?, AuthFile = ? where Sahooid = ? and "
                           "SahooSeq = ?"),
            {item.authDate, item.authType, item.authFile, item.id, item.seq});
    DbTable::noteExternalWrite();
    ++saved;
  }
  return saved;
}

int CtlPostAudit(CtlContext& ctx) {
  // The only accepted form is the single argument "fetch". Anything else prints usage and exits
  // with 2.
  if (ctx.args != QStringList{QStringLiteral("fetch")}) {
    ctx.err << "usage: orvanctl postaudit fetch\n";
    return 2;
  }
  std::unique_ptr<TFbDM> dm = OpenCtlDatabase(ctx);
  if (!dm) return 1;
  try {
    if (PostAuditFetchAllowed(*dm)) {
      // Requests are fetched before responses, so a response can match a request that arrived in
      // the same run.
      for (const char* type : {kPostAuditRequestType, kPostAuditResponseType}) {
        const bool any = FetchPostAuditFiles(*dm, QLatin1String(type)) == QLatin1String("0000");
        ctx.out << type << '\t' << (any ? "수신" : "없음") << '\n';
      }
    } else {
      ctx.out << "사후점검 자료 수신 대상이 아닙니다 (증빙 라이브러리 설정 또는 일부면제 기관 없음).\n";
    }
    const int waiting = PendingPostAuditRequests(*dm);
    ctx.out << "응답 대기 요청\t" << waiting << '\n';
    ctx.out.flush();
    // The pending count is reported even when fetching was not allowed, so status 3 can still come
    // from requests stored earlier.
    return waiting > 0 ? kCtlPostAuditWaiting : 0;
  } catch (const std::exception& e) {
    ctx.err << "orvanctl: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace orvan

// The banks' consent result files. A file is applied whole inside the
// dispatcher's transaction: any record that cannot be read refuses the file,
// which then changes nothing and stays in the receive directory.
#include <QFile>
#include <QSqlQuery>

#include "common/fixedwidth.h"
#include "consent/consentforms.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "recv/recvdispatch.h"
#include "recv/resultfile.h"

namespace orvan {
namespace {

// The two request kinds as the bank turns them round in its answer.
bool isResultKind(const QByteArray& kind) { return kind == "1E" || kind == "9C"; }

// Digits without their leading zeros ("0" for zeros only); empty when the
// text is not a number. Compared as text, an account of any length matches.
QString numberText(const QString& digits) {
  if (digits.isEmpty()) return {};
  for (QChar c : digits)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
  int i = 0;
  while (i + 1 < digits.size() && digits[i] == QLatin1Char('0')) ++i;
  return digits.mid(i);
}

struct Group {
  bool open = false;
  bool accepted = false;
  QString institution, name;
  int lines = 0;    // data records of the group
  int updated = 0;  // consent rows they changed
};

QString acceptedName(const QSqlDatabase& db, const QString& institution, const QString& fileName,
                     const QString& bank) {
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("SELECT KiGwanName FROM KiGwan WHERE TRIM(CorCode) = ? "
                                       "AND UPPER(TRIM(TREGISTERIN)) = ? "
                                       "ORDER BY CASE WHEN TRIM(BankID) = ? THEN 0 ELSE 1 END, Part, KiGwanID"),
                        {institution, fileName.trimmed().toUpper(), bank});
  return q.next() ? q.value(0).toString() : QString();
}

// The request sent the NACF codes 10-15 as "11" or "12": a consent kept
// under any code of the family takes the answer.
QVariantList bankFamily(const QString& bank) {
  if (bank == QLatin1String("11")) return {QStringLiteral("11"), QStringLiteral("10")};
  if (bank == QLatin1String("12"))
    return {QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15")};
  return {bank};
}

struct Consent {
  qint64 rowid = 0;  // 0: none
  QVariant status;
};

Consent findConsent(const QSqlDatabase& db, const Group& g, const QString& bank, const QString& account,
                    const QString& payer) {
  for (const QVariant& code : bankFamily(bank)) {
    QSqlQuery q = ExecSql(db,
                          QStringLiteral("SELECT rowid, Status FROM TongRegister WHERE Giganid = ? AND Bankcd = ? "
                                         "AND Bankno = ? AND NapbuNO = ?"),
                          {g.institution, code, account, payer});
    if (q.next()) return {q.value(0).toLongLong(), q.value(1)};
  }
  return {};
}

// Whether the consent's state is one a request of that kind leads to or
// comes from: waiting, sent, accepted or refused, of registration (0-3) or
// of termination (4-7).
bool requestedAs(const QVariant& status, bool registration) {
  bool ok = false;
  const int s = status.toInt(&ok);
  if (!ok || status.isNull()) return false;
  return registration ? (s >= 0 && s <= 3) : (s >= 4 && s <= 7);
}

}  // namespace

void ReadConsentResult(RecvContext& ctx, const RecvFile& file) {
  QFile f(file.path);
  if (!f.open(QIODevice::ReadOnly)) throw RecvFileError(QStringLiteral("파일을 열 수 없습니다 (%1)").arg(f.errorString()));
  const QByteArray data = f.readAll();
  if (!isResultKind(data.mid(1, 2)))
    throw RecvFileError(QStringLiteral("출금동의 결과 파일이 아닙니다 (2-3번째 자리가 \"1E\", \"9C\"가 아닙니다)"));

  const QSqlDatabase db = ctx.dm.db();
  const QString receivedAt = Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  const QList<QByteArray> records = TextRecords(data);
  Group g;
  for (int i = 0; i < records.size(); ++i) {
    const QByteArray& rec = records[i];
    const int no = i + 1;
    auto bad = [no](const QString& why) { return RecvFileError(QStringLiteral("%1번째 레코드: %2").arg(no).arg(why)); };
    if (rec.size() != kConsentRecordLength)
      throw bad(QStringLiteral("길이가 %1바이트입니다 (%2바이트여야 합니다)").arg(rec.size()).arg(kConsentRecordLength));
    const char type = rec.at(0);
    if (type == 'S') {
      if (g.open) throw bad(QStringLiteral("앞 기관의 끝 레코드가 없습니다"));
      const ParsedRecord s(ConsentResultStart(), rec);
      if (!isResultKind(s.bytes("Kind"))) throw bad(QStringLiteral("시작 레코드의 구분이 \"1E\", \"9C\"가 아닙니다"));
      g = Group{};
      g.open = true;
      g.institution = s.trimmed("Giganid").left(10);
      g.name = acceptedName(db, g.institution, file.name, s.trimmed("Bank"));
      g.accepted = !g.name.isEmpty();
      // Another institution's answers in the file this company's consents
      // come in: applying around them would leave its consents waiting
      // unseen, so the file stays until it is sorted out.
      if (!g.accepted)
        throw bad(QStringLiteral("기관코드 %1의 출금동의 결과는 이 파일(%2)을 받는 기관의 결과가 아닙니다")
                      .arg(g.institution, file.name));
    } else if (type == 'D') {
      if (!g.open) throw bad(QStringLiteral("시작 레코드 없는 자료 레코드입니다"));
      ++g.lines;
      const ParsedRecord d(ConsentResultData(), rec);
      const QString bank = QString::fromLatin1(DigitsOnly(d.bytes("Bankcd")));
      QString account = d.trimmed("Bankno");
      account = IsNacf(bank) ? account.left(14) : QString::fromLatin1(DigitsOnly(cp949::encode(account)));
      const std::optional<qint64> code = d.number("ResultCD");
      if (!code) throw bad(QStringLiteral("결과코드 \"%1\"이(가) 숫자가 아닙니다").arg(d.text("ResultCD")));
      const QString payer = d.trimmed("NapbuNO");
      const QString request = d.text("Request");
      if (request != QLatin1String("1") && request != QLatin1String("2"))
        throw bad(QStringLiteral("신청구분 \"%1\"은(는) 등록(1)도 해지(2)도 아닙니다").arg(request));
      const bool registration = request == QLatin1String("1");
      Consent consent = findConsent(db, g, bank, account, payer);
      if (consent.rowid == 0) {
        // The account may have been stored with or without a leading zero.
        const QString number = numberText(account);
        if (number.isEmpty()) throw bad(QStringLiteral("계좌번호 \"%1\"이(가) 숫자가 아닙니다").arg(account));
        consent = findConsent(db, g, bank, number, payer);
        if (consent.rowid == 0) consent = findConsent(db, g, bank, QLatin1Char('0') + number, payer);
      }
      if (consent.rowid == 0) {
        ctx.unmatched << QStringLiteral("%1번째 레코드: 기관 %2, 은행 %3, 계좌 %4, 납부자번호 %5 - 맞는 출금동의가 없어 "
                                        "반영하지 않았습니다")
                             .arg(no)
                             .arg(g.institution, bank, account, payer);
        continue;
      }
      // An answer of the other kind than the request would turn a
      // registration into a termination, or back.
      if (!requestedAs(consent.status, registration))
        throw bad(QStringLiteral("%1 결과이지만 은행 %2, 계좌 %3, 납부자번호 %4의 출금동의는 %5 신청한 것이 아닙니다 (상태 %6)")
                      .arg(registration ? QStringLiteral("등록") : QStringLiteral("해지"), bank, account, payer,
                           registration ? QStringLiteral("등록") : QStringLiteral("해지"),
                           consent.status.isNull() ? QStringLiteral("없음") : consent.status.toString()));
      const qint64 rowid = consent.rowid;
      const bool ok = d.text("Accepted") == QLatin1String("Y") || *code == 2005;
      const int status = registration ? (ok ? 2 : 3) : (ok ? 6 : 7);
      ExecSql(db,
              QStringLiteral("UPDATE TongRegister SET ResultYN = ?, Status = ?, ResultCD = ?, Receivedate = ? "
                             "WHERE rowid = ?"),
              {ok ? 1 : 0, status, *code, receivedAt, rowid});
      ++g.updated;
    } else if (type == 'E') {
      if (!g.open) throw bad(QStringLiteral("시작 레코드 없는 끝 레코드입니다"));
      const ParsedRecord e(ConsentResultEnd(), rec);
      const std::optional<qint64> count = e.number("Records");
      if (!count || *count != g.lines + 2)
        throw bad(QStringLiteral("끝 레코드의 레코드 수 \"%1\"이(가) 실제 %2건과 다릅니다")
                      .arg(e.text("Records"))
                      .arg(g.lines + 2));
      ctx.reports.push_back({g.name, file.name, kConsentReportKind, g.updated});
      g = Group{};
    }
  }
  if (g.open) throw RecvFileError(QStringLiteral("마지막 기관의 끝 레코드가 없습니다"));
  DbTable::noteExternalWrite(QStringLiteral("TongRegister"));
}

bool AnswerConsentRequest(const QByteArray& file, const QHash<int, QString>& refusals, ConsentAnswer& out,
                          QString* why) {
  auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  QList<QByteArray> records = TextRecords(file);
  if (!records.isEmpty() && (records.first().startsWith("<<NEHEAD>>") || records.first().startsWith("<<SMHEAD>>")))
    records.removeFirst();
  if (records.size() < 2 || !records.first().startsWith('S') || !records.last().startsWith('E'))
    return fail(QStringLiteral("출금동의 신청 파일의 시작 레코드와 끝 레코드가 없습니다"));
  out = ConsentAnswer{};
  for (int i = 0; i < records.size(); ++i) {
    QByteArray rec = records[i];
    if (rec.size() != kConsentRecordLength)
      return fail(QStringLiteral("%1번째 레코드의 길이가 출금동의 양식과 다릅니다").arg(i + 1));
    if (i == 0) {
      const ParsedRecord s(ConsentRequestStart(), rec);
      const QByteArray kind = s.bytes("Kind");
      if (kind != "E1" && kind != "C9") return fail(QStringLiteral("시작 레코드의 구분이 출금동의 신청이 아닙니다"));
      std::swap(rec[1], rec[2]);
      out.institution = s.trimmed("Giganid");
      out.bank = s.trimmed("Bank");
    } else if (i + 1 < records.size()) {
      if (!rec.startsWith('D')) return fail(QStringLiteral("%1번째 레코드가 자료 레코드가 아닙니다").arg(i + 1));
      ++out.lines;
      const auto refusal = refusals.constFind(out.lines);
      const bool refused = refusal != refusals.constEnd();
      if (refused) ++out.refused;
      const LayoutField* flag = ConsentResultData().find("Accepted");
      const LayoutField* code = ConsentResultData().find("ResultCD");
      rec.replace(flag->pos - 1, flag->len, refused ? "N" : "Y");
      rec.replace(code->pos - 1, code->len,
                  PadZero(refused ? refusal.value().toLatin1() : QByteArray("0"), code->len, false));
    }
    out.result += rec + "\r\n";
  }
  return true;
}

}  // namespace orvan

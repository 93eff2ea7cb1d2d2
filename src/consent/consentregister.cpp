/*
 * Rules and bulk actions over the consent register TongRegister, whose Status runs 0..7: 0–3 are
 * the registration states (waiting, in progress, done, error) and 4–7 the same for termination.
 * CheckConsentBeforeSave vets one entry field by field and tells the dialog which box to focus.
 * ConsentRowsById loads a selection, which RequestRegistration, RequestTermination and
 * ResetToWaiting then move to a new state through applyStates in one transaction. That move also
 * clears the send and result columns of an earlier round. Registration first requires fresh
 * uploaded evidence for every row unless the institution is exempt; CountByState and the label
 * helpers feed the state filter.
 */
#include "consent/consentregister.h"

#include <QSqlQuery>
#include <functional>

#include "common/fixedwidth.h"
#include "common/messages.h"
#include "common/wait.h"
#include "consent/evidence.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "transfer/transrules.h"

namespace orvan {
namespace {

const QString kSelectionHint = QStringLiteral("키보드(Shift)+방향키, 마우스+키보드(CTRL)키를 이용하여 선택하세요");

// Shows the message, points the caller at the offending box and returns false, so checks can end
// with a single return.
bool fail(ConsentBox* focus, ConsentBox box, const QString& text) {
  InfoBox(text);
  if (focus) *focus = box;
  return false;
}

// The OK/Cancel question of a request, captioned with the request.
bool confirmRequest(const QString& caption, const std::vector<ConsentRow>& rows) {
  // One row is named in the question; several are counted instead.
  const QString text = rows.size() == 1
                           ? QStringLiteral("이름 = [%1] 를 신청하시겠습니까?").arg(rows.front().name)
                           : QStringLiteral("선택갯수 = [%1] 일괄 신청하시겠습니까?").arg(rows.size());
  return prompter().message(MsgKind::Question, caption, text, Ok | Cancel, Ok) == Ok;
}

}  // namespace

QString RegisterStateText(const QVariant& status) {
  static const char* const texts[] = {"등록대기", "등록중", "등록완료", "등록오류",
                                      "해지대기", "해지중", "해지완료", "해지오류"};
  bool ok = false;
  const int s = status.toString().trimmed().toInt(&ok);
  // Null, non-numeric or out-of-range states all read as unregistered; " 4" trims to 4 and gives
  // "해지대기".
  if (status.isNull() || !ok || s < 0 || s > 7) return QStringLiteral("미등록");
  return QString::fromUtf8(texts[s]);
}

int PayerNumberLimit(const QString& bank) {
  bool ok = false;
  const int n = bank.trimmed().toInt(&ok);
  // Bank codes 10 to 15 allow 13 characters, code "04" allows 15, and every other bank allows 20;
  // e.g. "11" gives 13.
  if (ok && n >= 10 && n <= 15) return 13;
  if (bank.trimmed() == QLatin1String("04")) return 15;
  return 20;
}

bool ConsentExists(TFbDM& dm, const QString& institution, const QString& bank, const QString& payerNo,
                   const QString& account) {
  // Matches all four values exactly, so callers must pass them as stored: account digits only (no
  // hyphens) and the payer upper-cased.
  return ExecSql(dm.db(),
                 QStringLiteral("SELECT napbuno FROM TongRegister WHERE Giganid = ? AND bankcd = ? AND bankno = ? "
                                "AND napbuno = ?"),
                 {institution, bank, account, payerNo})
      .next();
}

bool CheckConsentBeforeSave(TFbDM& dm, const ConsentEntry& e, bool isNew, const QString& caption,
                            ConsentBox* focus) {
  if (focus) *focus = ConsentBox::None;
  const QString bank = e.bank.trimmed();
  // The checks run in this order and the first failure alone is shown and focused, so reordering
  // them changes which box the user is sent to.
  if (bank.isEmpty()) return fail(focus, ConsentBox::Bank, QStringLiteral("은행명(은행코드) 항목이 누락되었습니다."));
  if (!ExecSql(dm.db(), QStringLiteral("SELECT 1 FROM BankCode WHERE ID = ?"), {bank}).next())
    return fail(focus, ConsentBox::Bank, QStringLiteral("은행코드가 적절하지 않습니다."));
  if (e.account.trimmed().isEmpty())
    return fail(focus, ConsentBox::Account, QStringLiteral("계좌번호 항목이 누락되었습니다."));
  if (JuminBanned(dm.BankOfInstitution(e.institution.trimmed()), e.jumin.trimmed(),
                  Today().toString(QStringLiteral("yyyyMMdd"))))
    return fail(focus, ConsentBox::Jumin,
                QStringLiteral("실명번호의 주민등록번호는 생년월일로 대체 되었습니다.\r\n확인 후 수정해 주시기 바랍니다."));
  const QString payer = e.payer.trimmed();
  if (payer.isEmpty()) return fail(focus, ConsentBox::Payer, QStringLiteral("납부자번호를 입력하세요"));
  const int limit = PayerNumberLimit(bank);
  if (payer.size() > limit)
    return fail(focus, ConsentBox::Payer, QStringLiteral("납부자번호 최대길이는 %1자리입니다").arg(limit));
  if (e.institution.trimmed().isEmpty())
    return fail(focus, ConsentBox::Institution, QStringLiteral("기관업체를 선택하세요"));
  // An account the bank's rules reject is only a warning: the user may save anyway, and No is the
  // default answer.
  if (!IsAccountNoValid(bank, e.account) &&
      !AskYesNo(QStringLiteral("계좌번호가 적절하지 않습니다.\r\r그냥 저장하시겠습니까?"), false)) {
    if (focus) *focus = ConsentBox::Account;
    return false;
  }
  // Only a new entry is checked for duplicates; the duplicate message leaves the focus at None.
  if (isNew && ConsentExists(dm, e.institution.trimmed(), bank, payer.toUpper(), StripHyphens(e.account.trimmed()))) {
    PlainBox(caption + QStringLiteral("[자료변환-중복 데이타 발견]") + QStringLiteral("\n\r") + QStringLiteral("기관:") +
             e.institution.trimmed() + QStringLiteral(",은행:") + bank + QStringLiteral(",계좌:") + e.account.trimmed() +
             QStringLiteral(",납부자:") + payer);
    return false;
  }
  return true;
}

std::vector<ConsentRow> ConsentRowsById(TFbDM& dm, const std::vector<qint64>& rowids) {
  std::vector<ConsentRow> rows;
  for (qint64 id : rowids) {
    QSqlQuery q = ExecSql(dm.db(),
                          QStringLiteral("SELECT NAME, Giganid, Bankcd, Bankno, NapbuNO, JuminNO, Status "
                                         "FROM TongRegister WHERE rowid = ?"),
                          {id});
    // A rowid that no longer exists is skipped, so the result can be shorter than the input; the
    // order of the input is kept.
    if (!q.next()) continue;
    rows.push_back({id, q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                    q.value(2).toString().trimmed(), q.value(3).toString().trimmed(), q.value(4).toString().trimmed(),
                    q.value(5).toString().trimmed(), q.value(6).isNull() ? -1 : q.value(6).toInt()});
  }
  return rows;
}

bool ConsentEvidenceUploaded(TFbDM& dm, const ConsentRow& row) {
  QSqlQuery k = ExecSql(dm.db(), QStringLiteral("SELECT BankID, AUTHSENDTYPE FROM KiGwan WHERE TRIM(CorCode) = ?"),
                        {row.institution});
  // An institution whose evidence submission type is exempt needs no uploaded evidence.
  if (k.next() && k.value(1).toString().trimmed() == QStringLiteral("면제")) return true;
  // Uploaded later than the day seven days back: older evidence is stale.
  const QString since = Today().addDays(-7).toString(QStringLiteral("yyyyMMdd"));
  const QStringList banks = EvidenceBankGroup(row.bank);
  // The bank group's codes are bound after the four fixed values, one placeholder each, matching
  // the IN list built below.
  QVariantList values{row.payer, StripHyphens(row.account), row.institution, since};
  for (const QString& b : banks) values << b;
  return ExecSql(dm.db(),
                 QStringLiteral("SELECT 1 FROM Evidential WHERE CMSSERIALNO = ? AND ACCTNO = ? AND CUSTNO = ? "
                                "AND SENDSTATE = '1' AND SENDDATE > ? AND BANKCD IN (") +
                     QStringList(banks.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                 values)
      .next();
}

bool NoFullResidentNumber(const std::vector<ConsentRow>& rows) {
  for (const ConsentRow& r : rows)
    if (r.jumin.trimmed().size() > 12) {
      InfoBox(QStringLiteral("선택 자료에 주민등록번호가 존재합니다.\r\n주민번호변경 버튼을 사용하여 "
                             "주민등록번호를 생년월일로 변경 후 사용 가능합니다."));
      return false;
    }
  return true;
}

namespace {

bool applyStates(TFbDM& dm, const std::vector<ConsentRow>& rows, const std::function<int(int)>& stateOf) {
  try {
    DbTransaction tx(dm.db());
    int done = 0;
    for (const ConsentRow& r : rows) {
      // Clearing the send and receive dates and the result flag and code keeps an earlier round's
      // result from showing against the new state.
      ExecSql(dm.db(),
              QStringLiteral("UPDATE TongRegister SET Status = ?, Receivedate = NULL, Senddate = NULL, "
                             "ResultYN = NULL, ResultCD = NULL WHERE rowid = ?"),
              {stateOf(r.status), r.rowid});
      ShowWait(QStringLiteral("자료 변환 중...현재 %1건 처리").arg(done++));
    }
    // All rows change in one transaction: any failure leaves every row as it was.
    tx.commit();
    CloseWait();
    DbTable::noteExternalWrite();
    return true;
  } catch (const DbError& e) {
    CloseWait();
    if (e.kind() == DbError::KeyViolation)
      InfoBox(QStringLiteral("코드가 중복됩니다."));
    else if (e.kind() == DbError::RequiredMissing)
      InfoBox(QStringLiteral("필수항목이 누락되었습니다."));
    else
      ReportFailedStep(QStringLiteral("진행상태 변경"), e);
    return false;
  }
}

}  // namespace

bool SetSelectedState(TFbDM& dm, const std::vector<ConsentRow>& rows, int state) {
  return applyStates(dm, rows, [state](int) { return state; });
}

bool ResetToWaiting(TFbDM& dm, const std::vector<ConsentRow>& rows) {
  if (rows.empty()) {
    InfoBox(kSelectionHint);
    return false;
  }
  // A consent still waiting for registration cannot be reset; it has to be deleted instead.
  for (const ConsentRow& r : rows)
    if (r.status == 0) {
      InfoBox(r.name + QStringLiteral(":데이타를 삭제하셔야 합니다."));
      return false;
    }
  if (!confirmRequest(QStringLiteral("등록신청"), rows)) return false;
  if (!NoFullResidentNumber(rows)) return false;
  // Termination states (4–7) go back to 4 and all others (including -1) to 0; e.g. 6 becomes 4 and
  // 3 becomes 0.
  const bool ok = applyStates(dm, rows, [](int status) { return status >= 4 ? 4 : 0; });
  InfoBox(ok ? QStringLiteral("일괄 재신청되었습니다.") : QStringLiteral("재신청이  실패 되었습니다."));
  return ok;
}

QString ConsentLabel(const QString& name, const QString& payer, const QString& bank, const QString& account) {
  return QStringLiteral("%1 (납부자번호 %2, %3 %4)").arg(name.isEmpty() ? QStringLiteral("이름 없음") : name, payer, bank, account);
}

QString MissingEvidenceText(const QStringList& consents) {
  QString text = QStringLiteral("증빙자료 전송이 안된 자료가 발견 되었습니다.\r\n증빙자료 전송 후 출금 동의 신청 "
                                "부탁드립니다.\r\n증빙자료 전송 면제 대상 업체인 경우 은행 정보 설정 화면에서 "
                                "\r\n증빙자료 제출 구분을 변경하여 주시기 바랍니다.");
  if (consents.isEmpty()) return text;
  constexpr int kShown = 10;
  text += QStringLiteral("\r\n\r\n증빙자료가 전송되지 않은 자료 %1건:").arg(consents.size());
  // At most ten consents are listed; with 13, ten are shown followed by "외 3건".
  for (int i = 0; i < consents.size() && i < kShown; ++i) text += QStringLiteral("\r\n  ") + consents[i];
  if (consents.size() > kShown) text += QStringLiteral("\r\n  외 %1건").arg(consents.size() - kShown);
  return text;
}

bool RequestRegistration(TFbDM& dm, const std::vector<ConsentRow>& rows) {
  if (rows.empty()) {
    InfoBox(kSelectionHint);
    return false;
  }
  bool registered = false;
  QStringList missing;
  // Every row is checked for evidence before anything is asked, so one missing upload stops the
  // whole request.
  for (const ConsentRow& r : rows) {
    if (r.status == 2) registered = true;
    if (!ConsentEvidenceUploaded(dm, r)) missing << ConsentLabel(r.name, r.payer, r.bank, r.account);
  }
  if (!missing.isEmpty()) {
    InfoBox(MissingEvidenceText(missing));
    return false;
  }
  // Registered consents in the selection only prompt; Yes cancels the request, and No, the
  // default, goes on.
  if (registered && prompter().message(MsgKind::Question, QStringLiteral("작업을 취소 하시겠습니까?"),
                                       QStringLiteral("등록 완료건이 존재합니다"), Yes | No, No) == Yes)
    return false;
  if (!confirmRequest(QStringLiteral("등록신청"), rows)) return false;
  if (!NoFullResidentNumber(rows)) return false;
  const bool ok = SetSelectedState(dm, rows, 0);
  InfoBox(ok ? QStringLiteral("일괄 등록신청되었습니다.") : QStringLiteral("등록신청이  실패 되었습니다."));
  return ok;
}

bool RequestTermination(TFbDM& dm, const std::vector<ConsentRow>& rows) {
  if (rows.empty()) {
    InfoBox(kSelectionHint);
    return false;
  }
  if (!confirmRequest(QStringLiteral("해지신청"), rows)) return false;
  // Termination asks for no evidence; it only confirms and refuses full resident numbers.
  if (!NoFullResidentNumber(rows)) return false;
  const bool ok = SetSelectedState(dm, rows, 4);
  InfoBox(ok ? QStringLiteral("일괄 해지신청되었습니다.") : QStringLiteral("해지신청이  실패 되었습니다."));
  return ok;
}

ConsentCounts CountByState(TFbDM& dm) {
  ConsentCounts c;
  QSqlQuery q = ExecSql(dm.db(), QStringLiteral("SELECT Status, COUNT(*) FROM TongRegister GROUP BY Status"));
  while (q.next()) {
    const int n = q.value(1).toInt();
    // total counts every row, including null and out-of-range states, so it can exceed the sum of
    // byState.
    c.total += n;
    if (q.value(0).isNull()) continue;
    const int s = q.value(0).toInt();
    if (s >= 0 && s <= 7) c.byState[s] = n;
  }
  return c;
}

QString StateFilterLabel(int state, const ConsentCounts& counts) {
  static const char* const names[] = {"등록대기(", "등록  중(", "등록완료(", "등록오류(",
                                      "해지대기(", "해지  중(", "해지완료(", "해지오류("};
  // state must be 0..7, because it indexes names and byState directly.
  return QString::fromUtf8(names[state]) + QString::number(counts.byState[state]) + QLatin1Char(')');
}

QString AllStatesLabel(const ConsentCounts& counts) {
  return QStringLiteral("전체(%1)").arg(counts.total);
}

bool ChangeResidentNumbers(TFbDM& dm) {
  if (!AskYesNo(QStringLiteral("출금동의 자료의 주민등록번호를 생년월일로 변경하시겠습니까?\r\n변경한 자료는 다시 "
                               "복구할 수 없습니다.\r\n(저장된 전체 자료가 변경 됩니다.)")))
    return false;
  // Characters 13–14 that are not blank mark a value longer than 12 characters, the same limit
  // NoFullResidentNumber uses.
  const QString condition = QStringLiteral(" WHERE TRIM(SUBSTR(JuminNO, 13, 2)) <> ''");
  try {
    // The lookup comes first so an empty match gets its own message instead of a silent update.
    if (!ExecSql(dm.db(), QStringLiteral("SELECT 1 FROM TongRegister") + condition).next()) {
      InfoBox(QStringLiteral("해당 데이터의 거래인에 주민등록번호가 존재하지 않습니다."));
      return false;
    }
    DbTransaction tx(dm.db());
    // Every matching row keeps only its first six characters, e.g. a 14-character value with a
    // hyphen keeps the six before it; this cannot be undone.
    ExecSql(dm.db(), QStringLiteral("UPDATE TongRegister SET JuminNO = SUBSTR(JuminNO, 1, 6)") + condition);
    tx.commit();
    DbTable::noteExternalWrite();
  } catch (const DbError&) {
    InfoBox(QStringLiteral("주민등록번호 자료를 생년월일 변경하는 작업 중 오류가 발생 하였습니다."));
    return false;
  }
  InfoBox(QStringLiteral("주민등록번호 자료를 생년월일 변경하는 작업이 완료 되었습니다."));
  return true;
}

}  // namespace orvan

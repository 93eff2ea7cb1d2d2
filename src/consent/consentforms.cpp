/*
 * Defines the fixed-width records of the withdrawal-consent request file and the bank's result
 * file, and registers a send form and a received form built from them. Each layout function builds
 * a function-local static on its first call. Derived layouts call their base function, so a base
 * is always built before anything derived from it. The three result layouts take the request
 * layouts and change only the fields where the bank's answer differs. ConsentResultText turns a
 * result code into display text, using the bank to choose the fallback text.
 */
#include "consent/consentforms.h"

#include <QHash>

#include "common/fixedwidth.h"
#include "forms/forms.h"
#include "send/nehead.h"

namespace orvan {

using N = Notation;

// The evidence-sending institutions' header: the NEHEAD record with its own
// kind letters and the payment-information mark after it.
const RecordLayout& ConsentSmHeadLayout() {
  static const RecordLayout l = [] {
    // Takes the NEHEAD layout and replaces the fields at positions 1, 11 and 12, then extends the
    // record to 74 positions and adds a 13-position literal field at 62.
    RecordLayout d = NeHeadLayout().derive(
        "consent SMHEAD", {{1, 10, N::Literal, "<<SMHEAD>>"}, {11, 1, N::Literal, "3"}, {12, 1, N::Literal, "B"}});
    d.length = 74;
    d.fields.push_back({62, 13, N::Literal, "001PAYINFO"});
    return d;
  }();
  return l;
}

// The bank field is "Bank", not "BankID": the start record has no literal
// that tells it from a fund-transfer start record of the same length, so it
// must not be offered to the search for the form of a transfer block.
const RecordLayout& ConsentRequestStart() {
  // Fields are given as start position and width, counted from 1. They run without gaps from
  // position 1 to 98: the last blank field covers 43..98.
  static const RecordLayout l("consent request start", kConsentRecordLength,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 2, N::A, "Kind"},
                                  {4, 10, N::A, "Giganid"},
                                  {14, 2, N::A, "Bank"},
                                  {16, 8, N::Date8, "Today"},
                                  {24, 1, N::Literal, "1"},
                                  {25, 8, N::Date8, "ProcessDate"},
                                  {33, 10, N::A, "SendKigwan"},
                                  {43, 56, N::Blanks},
                              });
  return l;
}

const RecordLayout& ConsentRequestData() {
  // The fields again cover positions 1..98 without gaps. Positions 44..48 are blanks here because
  // the result layout places its answer fields there.
  static const RecordLayout l("consent request data", kConsentRecordLength,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 7, N::Number, "Line", "일련번호"},
                                  {9, 2, N::N, "Bankcd"},
                                  {11, 16, N::A, "Bankno"},
                                  {27, 1, N::A, "Request"},
                                  {28, 2, N::A, "Autoichedate"},
                                  {30, 6, N::N, "BanksubCD"},
                                  {36, 8, N::Date8, "RequestDate"},
                                  {44, 5, N::Blanks},
                                  {49, 1, N::A, "JuminCheck"},
                                  {50, 13, N::A, "JuminNO"},
                                  {63, 20, N::A, "NapbuNO"},
                                  {83, 16, N::Blanks},
                              });
  return l;
}

const RecordLayout& ConsentRequestEnd() {
  // Positions 23..50 are zero-filled and 51..98 are blank.
  static const RecordLayout l("consent request end", kConsentRecordLength,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::Number, "Records", "레코드 수"},
                                  {9, 7, N::Number, "Registrations", "등록 건수"},
                                  {16, 7, N::Number, "Terminations", "해지 건수"},
                                  {23, 28, N::Zeros},
                                  {51, 48, N::Blanks},
                              });
  return l;
}

// The bank answers with the records it was sent, the request's kind turned
// round ("E1" comes back "1E", "C9" as "9C").
const RecordLayout& ConsentResultStart() {
  // Only the kind field at 2..3 is redefined; every other start-record field stays as in the
  // request.
  static const RecordLayout l = ConsentRequestStart().derive("consent result start", {{2, 2, N::A, "Kind"}});
  return l;
}

const RecordLayout& ConsentResultData() {
  // The request's blanks at 44..48 become the accept flag at 44 and the four-position ResultCD at
  // 45..48.
  static const RecordLayout l =
      ConsentRequestData().derive("consent result data", {{44, 1, N::A, "Accepted"}, {45, 4, N::N, "ResultCD"}});
  return l;
}

const RecordLayout& ConsentResultEnd() {
  // Same as the request end record, under its own name.
  static const RecordLayout l = ConsentRequestEnd().derive("consent result end", {});
  return l;
}

std::vector<const RecordLayout*> AllConsentLayouts() {
  return {&ConsentSmHeadLayout(), &ConsentRequestStart(), &ConsentRequestData(), &ConsentRequestEnd(),
          &ConsentResultStart(),  &ConsentResultData(),   &ConsentResultEnd()};
}

// For example, k = 3 gives "Register_3".
QString ConsentRequestFileName(int k) { return QStringLiteral("Register_%1").arg(k); }

QString ConsentResultText(const QString& code, const QString& bank) {
  const QString c = code.trimmed();
  // An empty or all-blank code gives empty text.
  if (c.isEmpty()) return {};
  bool ok = false;
  const int n = c.toInt(&ok);
  // Any numeric code equal to zero, such as "0000", counts as normal processing.
  if (ok && n == 0) return QStringLiteral("정상처리");
  static const QHash<int, QString> texts{
      {101, QStringLiteral("수취인계좌 없음")},
      {102, QStringLiteral("수취인계좌 부적")},
      {103, QStringLiteral("수취인계좌번호내의 점번호 틀림")},
      {104, QStringLiteral("수취인계좌 잔액증명서 발급")},
      {105, QStringLiteral("수취인계좌 통장정리후 거래가능")},
      {106, QStringLiteral("수취인계좌 입금한도 초과")},
      {107, QStringLiteral("실명번호 불일치")},
      {108, QStringLiteral("총금액 상위")},
      {201, QStringLiteral("통장분실 재발행계좌")},
      {202, QStringLiteral("법적제한계좌")},
      {203, QStringLiteral("가명계좌")},
      {204, QStringLiteral("해약계좌")},
      {205, QStringLiteral("잡좌")},
      {300, QStringLiteral("실명 미확인")},
      {400, QStringLiteral("기타 수취불가")},
      {444, QStringLiteral("입금상대은행 장애")},
      {1000, QStringLiteral("잔액부족")},
      {1001, QStringLiteral("예금주 성명 오류")},
      {1002, QStringLiteral("연체계좌,한도초과")},
      {1003, QStringLiteral("지급정지 계좌")},
      {1004, QStringLiteral("일부출금")},
      {1005, QStringLiteral("미처리")},
      {1006, QStringLiteral("이체일오류")},
      {1008, QStringLiteral("은행Systme Error")},
      {1009, QStringLiteral("거래일자 오류")},
      {1010, QStringLiteral("계정과목 오류")},
      {1011, QStringLiteral("이체금액 오류")},
      {1012, QStringLiteral("계좌번호 오류")},
      {1013, QStringLiteral("해당원장 없음")},
      {1014, QStringLiteral("계좌상태 오류")},
      {2000, QStringLiteral("신청구분 오류")},
      {2001, QStringLiteral("납부자번호 오류")},
      {2002, QStringLiteral("대상납부자 없음(자동이체 미등록)")},
      {2003, QStringLiteral("해지신청시 계좌번호 불일치")},
      {2004, QStringLiteral("신규신청 불가")},
      {2005, QStringLiteral("정상처리-이중신청(동일 납부자번호&동일계좌)")},
      {2006, QStringLiteral("징수기관 임의해지")},
      {2007, QStringLiteral("자동이체 해지되었음(영업점해지)")},
      {2008, QStringLiteral("자동이체 해지되었음(업체 해지)")},
      {2015, QStringLiteral("이중신청(동일 납부자번호&상이계좌)")},
  };
  static const QHash<int, QString> nacfFormatErrors{
      {10, QStringLiteral("해더식별코드")},
      {11, QStringLiteral("해더기관코드")},
      {12, QStringLiteral("해더의뢰일자")},
      {15, QStringLiteral("해더은행코드")},
      {16, QStringLiteral("해더화일구분/처리결과통보구분")},
      {20, QStringLiteral("데이타레코드식별코드")},
      {23, QStringLiteral("데이타처리순번")},
      {25, QStringLiteral("데이타은행코드")},
      {26, QStringLiteral("REC신청구분/실명번호체크여부")},
      {33, QStringLiteral("END전송레코드수/신규등록의뢰건수/해지등록의뢰건수")},
  };
  const QString bracket = QLatin1Char('[') + c + QLatin1Char(']');
  // Known codes keep their trimmed form in the brackets, so "1000" becomes "[1000]잔액부족".
  if (ok && texts.contains(n)) return bracket + texts.value(n);
  // Unknown codes for an NACF bank use the format-error table. For example, "0010" becomes
  // "[0010]해더식별코드", and a code missing from that table, or a non-numeric one, leaves only the
  // bracketed code. Any other bank gets "[code]은행에 문의필요".
  if (IsNacf(bank.trimmed())) return bracket + (ok ? nacfFormatErrors.value(n) : QString());
  return bracket + QStringLiteral("은행에 문의필요");
}

namespace {

void registerForms() {
  // The send form has one start, one data and one end layout of the consent record length, and
  // names the received form that answers it.
  SendForm send;
  send.name = QStringLiteral("consent.register");
  send.business = QStringLiteral("consent");
  send.recordLength = kConsentRecordLength;
  send.answeredBy = {QStringLiteral("consent.result")};
  send.records.length = kConsentRecordLength;
  send.records.start = {&ConsentRequestStart()};
  send.records.data = {&ConsentRequestData()};
  send.records.end = {&ConsentRequestEnd()};
  // Written by the business's own step, one file per institution.
  RegisterSendForm(std::move(send));

  // The received form parses the bank's answer with the result layouts and hands the records to
  // ReadConsentResult.
  ReceivedForm result;
  result.name = QStringLiteral("consent.result");
  result.kind = QStringLiteral("consent");
  result.records.length = kConsentRecordLength;
  result.records.start = {&ConsentResultStart()};
  result.records.data = {&ConsentResultData()};
  result.records.end = {&ConsentResultEnd()};
  result.reader = ReadConsentResult;
  RegisterReceivedForm(std::move(result));
}

// The namespace-scope object passes registerForms to FormRegistration, which decides when it runs.
const FormRegistration formRegistration(registerForms);

}  // namespace
}  // namespace orvan

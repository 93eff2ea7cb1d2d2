/*
 * Holds the fixed table of layout kinds. Each accessor builds its kind once, in a function-local
 * static, on first call and returns a reference to it, so a LayoutDialog can keep `const
 * LayoutKind&` safely. row() fills the fields every kind has; other fields keep LayoutKind's
 * defaults unless a lambda sets them, as for the CMS and consent kinds. LayoutKinds collects all
 * seven in one fixed order.
 */
#include "convert/layoutkinds.h"

namespace orvan {

namespace {

// The dialog and table names are Latin-1 C strings. accept defaults to Immediate, so "자료변환"
// accepts at once, without a preview.
LayoutKind row(const char* dialog, const QString& caption, const char* table, const QStringList& items, int ruler,
               LayoutKind::Accept accept = LayoutKind::Accept::Immediate) {
  LayoutKind k;
  k.dialog = QString::fromLatin1(dialog);
  k.caption = caption;
  k.table = QString::fromLatin1(table);
  k.items = items;
  k.ruler = ruler;
  k.accept = accept;
  return k;
}

}  // namespace

// Accept::Preview makes "자료변환" show TfmCatcPreview in mode 2 before accepting.
const LayoutKind& CatchTrsLayouts() {
  static const LayoutKind k = row(
      "TfmCatchTRS", QStringLiteral("자금이체 자료변환"), "CatchTrs",
      {QStringLiteral("은 행 코 드"), QStringLiteral("계 좌 번 호"), QStringLiteral("거 래 구 분"), QStringLiteral("이 체 금 액"),
       QStringLiteral("이 체 일 자"), QStringLiteral("예 금 주 명"), QStringLiteral("실 명 번 호"), QStringLiteral("인 자 내 역"),
       QStringLiteral("구  분  자"), QStringLiteral("납 부 자 번 호 ")},
      80, LayoutKind::Accept::Preview);
  return k;
}

const LayoutKind& CatchCmsLayouts() {
  // The lambda lets one extra field be set on a kind that is still built once.
  static const LayoutKind k = [] {
    LayoutKind r = row("TfmCatchCMS", QStringLiteral("CMS신청 자료변환"), "CatchCms",
                       {QStringLiteral("은 행 코 드"), QStringLiteral("계 좌 번 호"), QStringLiteral("신 청 구 분"),
                        QStringLiteral("거 래 구 분"), QStringLiteral("자동납부일자"), QStringLiteral("취급점 코드"),
                        QStringLiteral("신 청 일 자"), QStringLiteral("실 명 번 호"), QStringLiteral("예 금 주 명"),
                        QStringLiteral("납부자 번호")},
                       80);
    r.managedFromMenu = true;
    return r;
  }();
  return k;
}

const LayoutKind& CatchTradeLayouts() {
  static const LayoutKind k =
      row("TfmCatchTrade", QStringLiteral("매매정보 자료변환"), "CatchTrade",
          {QStringLiteral("주 사업자번호"), QStringLiteral("부 사업자번호"), QStringLiteral("세금계산서 번호"),
           QStringLiteral("발    급    일"), QStringLiteral("구매 / 매출일"), QStringLiteral("발    급    액"),
           QStringLiteral("대금 지급 금액"), QStringLiteral("대금 결제 일자"), QStringLiteral("물    품    명"),
           QStringLiteral("기  타  정  보"), QStringLiteral("일괄실행일자")},
          80);
  return k;
}

const LayoutKind& CatchCTradeLayouts() {
  static const LayoutKind k = row("TfmCatchCTrade", QStringLiteral("전자외상매출"), "CatchCTrade",
                                  {QStringLiteral("외상채권번호"), QStringLiteral("결제구분"), QStringLiteral("외상채권금액"),
                                   QStringLiteral("사업자번호"), QStringLiteral("외상채권계좌번호"), QStringLiteral("만 기 일 자 "),
                                   QStringLiteral("결제계좌번호")},
                                  80);
  return k;
}

// A 100-position ruler also gives the dialog its 1000-pixel width.
const LayoutKind& CatchCHBTradeLayouts() {
  static const LayoutKind k =
      row("TfmCatchCHBTrade", QStringLiteral("구매자금대출정보 자료변환"), "CatchCHBTrade",
          {QStringLiteral("구매사사업자번호"), QStringLiteral("판매사사업자번호"), QStringLiteral("세금계산서번호"),
           QStringLiteral("세금계산서구분"), QStringLiteral("세금계산서작성일"), QStringLiteral("총공급가액"),
           QStringLiteral("대표품목"), QStringLiteral("환어음발행일"), QStringLiteral("환어음제시일"), QStringLiteral("환어음금액"),
           QStringLiteral("구매대금지급일"), QStringLiteral("대출계좌번호"), QStringLiteral("대출금액"),
           QStringLiteral("대출상환만기일"), QStringLiteral("지급계좌번호"), QStringLiteral("승인구분"),
           QStringLiteral("거절사유코드")},
          100);
  return k;
}

const LayoutKind& CatchPrcLayouts() {
  // This kind has the same caption as the CatchTrs kind but its own dialog name and table.
  static const LayoutKind k =
      row("TfmCatchPRC", QStringLiteral("자금이체 자료변환"), "CatchPrc",
          {QStringLiteral("업   체  명"), QStringLiteral("은 행 코 드"), QStringLiteral("계 좌 번 호"), QStringLiteral("실 명 번 호"),
           QStringLiteral("가맹점/카드번호"), QStringLiteral("이 체 일 자"), QStringLiteral("대금 결제일"),
           QStringLiteral("할 부 기 간"), QStringLiteral("이 체 금 액"), QStringLiteral("주 류 금 액"),
           QStringLiteral("비주류 금액"), QStringLiteral("C M S 코 드"), QStringLiteral("한 도 잔 액"),
           QStringLiteral("고객사용영역"), QStringLiteral("거래선 구분"), QStringLiteral("업 체 구 분")},
          100);
  return k;
}

const LayoutKind& ConsentLayouts() {
  static const LayoutKind k = [] {
    // Accept::Custom gives "화일선택" a menu and hands "자료변환" to convertCustom in the window built on
    // the dialog.
    LayoutKind r = row("TfmCatcTongRegister", QStringLiteral("출금동의신청-일괄등록"), "TongRegisterConv",
                       {QStringLiteral("이름"), QStringLiteral("기관업체코드"), QStringLiteral("은행코드"),
                        QStringLiteral("계좌번호"), QStringLiteral("납부자번호"), QStringLiteral("실명번호"),
                        QStringLiteral("고객신청일자"), QStringLiteral("자동납부일자"), QStringLiteral("지점코드"),
                        QStringLiteral("실명번호검사")},
                       100, LayoutKind::Accept::Custom);
    // The save warning strips spaces from these titles, so "시 작" reads "시작".
    r.columnTitles = {QStringLiteral(" "), QStringLiteral("시 작"), QStringLiteral("크 기"), QStringLiteral("내      용")};
    r.deleteQuestion = QStringLiteral("선택된 설정 내역을 삭제하시겠습니까?");
    // Non-numeric starts, sizes and lengths are saved as 0. Names must be unique, samples are
    // padded to 100 bytes, and the sample begins after the "이름" line whenever the record length is
    // 0 or less.
    r.lenientNumbers = true;
    r.uniqueNames = true;
    r.sampleWidth = 100;
    r.sampleAfterTitle = true;
    return r;
  }();
  return k;
}

const std::vector<const LayoutKind*>& LayoutKinds() {
  // Built on the first call, which also constructs all seven kinds.
  static const std::vector<const LayoutKind*> all{&CatchTrsLayouts(),    &CatchCmsLayouts(),     &CatchTradeLayouts(),
                                                  &CatchCTradeLayouts(), &CatchCHBTradeLayouts(), &CatchPrcLayouts(),
                                                  &ConsentLayouts()};
  return all;
}

}  // namespace orvan

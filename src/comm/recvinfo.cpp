/*
 * Maps report kinds to the window's remark text and problem flag, keeps the single installed
 * receive processor that the exchange calls, and composes failure status lines from a text and a
 * reason.
 */
#include "comm/recvinfo.h"

namespace orvan {

QString RecvInfoInstitution(const QString& kiGwanName) {
  return kiGwanName.trimmed().isEmpty() ? QStringLiteral("알수없음") : kiGwanName;
}

bool RecvInfoIsProblem(int kind) {
  // Kind -1 (not a file to receive) is no problem row; only -2, -3 and -4 are.
  return kind == kRecvInfoNotSent || kind == kRecvInfoNotProcessed || kind == kRecvInfoUnmatched;
}

QString RecvInfoRemark(const TRecvInfo& info) {
  switch (info.Kind) {
    case 1: {
      // The upper-casing lets "fb780" match as well as "FB780".
      const QString name = info.InfoName.toUpper();
      if (name == QLatin1String("FB780") || name == QLatin1String("FB790")) return QStringLiteral("자금 이체 성명 조회");
      return QStringLiteral("자금 이체");
    }
    case 2: return QStringLiteral("수납(CMS) 신청");
    case 3: return QStringLiteral("집금 내역");
    case 4: return QStringLiteral("받을 어음");
    case 5: return QStringLiteral("매매 정보");
    case 7: return QStringLiteral("자금 대출");
    case 8: return QStringLiteral("구매자금이체");
    case 9: return QStringLiteral("역구매자금이체");
    case 10: return QStringLiteral("업체 정보");
    case 11: return QStringLiteral("출금동의신청");
    // Kind 6, 0 and any other unlisted value fall to default and give an empty remark.
    case -1: return QStringLiteral("수신 대상 파일 아님");
    default: return {};
  }
}

namespace {
ReceiveProcessor& processor() {
  // A function-local static, so SetReceiveProcessor and RunReceiveProcessor share one processor
  // for the program's life; it stays empty until set.
  static ReceiveProcessor p;
  return p;
}
}  // namespace

void SetReceiveProcessor(ReceiveProcessor p) { processor() = std::move(p); }

bool RunReceiveProcessor(TFbDM& dm, TEdiReport& report) {
  if (!processor()) {
    report.ShowError(QStringLiteral("수신 처리 기능이 설치되어 있지 않습니다."));
    return false;
  }
  return processor()(dm, report);
}

bool HasReceiveProcessor() { return bool(processor()); }

QString FailureText(const QString& text, const QString& reason) {
  const QString r = reason.trimmed();
  // Example: text "Send failed" with reason " timeout " gives "Send failed 사유: timeout"; a blank
  // reason, or one already inside the text, leaves the text unchanged.
  if (r.isEmpty() || text.contains(r)) return text;
  return text + QStringLiteral(" 사유: ") + r;
}

}  // namespace orvan

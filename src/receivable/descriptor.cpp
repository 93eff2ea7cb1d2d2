// Electronic receivables: sales on credit assigned through the bank.
#include "business/business.h"

namespace orvan {
namespace {

BusinessDescriptor describe() {
  // Its institutions share the trade information's work kind, at bank "21".
  BusinessDescriptor d = BatchBusiness(QStringLiteral("receivable"), QStringLiteral("외상매출"), QStringLiteral("5"),
                                       QStringLiteral("CTrade"), QStringLiteral("CTradeSub"), QStringLiteral("CTradeID"));
  d.entries = {{8, 8, 40, 0, QStringLiteral("조흥전자외상매출"), {}, QStringLiteral("CTrade"),
                QStringLiteral("MainCTrade1"), QStringLiteral("MainCTrade2")}};
  d.sends = {ReadyBatches(QStringLiteral("CTrade"), d.name, 50, QStringLiteral("외상매출 자료 확인중입니다."),
                          QStringLiteral("외상매출 파일생성중입니다."))};
  d.receives = {ReceiveKind(QStringLiteral("receivable"), 80, QStringLiteral("외상매출 자료 확인중입니다."),
                            QStringLiteral("외상매출 자료 처리중입니다."), QStringLiteral("21"))};
  return d;
}

const BusinessRegistration registration(describe);

}  // namespace
}  // namespace orvan

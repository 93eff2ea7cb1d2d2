// Purchase-fund loans: loans against purchases reported to the bank.
#include "business/business.h"

namespace orvan {
namespace {

BusinessDescriptor describe() {
  // Kind "7" matches the kind writeBatch gives its written blocks. Batches live in CHBTrade and
  // their lines in CHBTradeSub, linked by CHBTradeID.
  BusinessDescriptor d =
      BatchBusiness(QStringLiteral("loan"), QStringLiteral("자금대출"), QStringLiteral("7"), QStringLiteral("CHBTrade"),
                    QStringLiteral("CHBTradeSub"), QStringLiteral("CHBTradeID"));
  d.entries = {{16, 16, 50, 0, QStringLiteral("조흥기업구매자금대출"), {}, QStringLiteral("CHBTrade"),
                QStringLiteral("MainGUMAE1"), QStringLiteral("MainGUMAE2")}};
  d.sends = {ReadyBatches(QStringLiteral("CHBTrade"), d.name, 60, QStringLiteral("자금대출 자료 확인중입니다."),
                          QStringLiteral("자금대출 파일 생성중입니다."))};
  d.receives = {ReceiveKind(QStringLiteral("loan"), 70, QStringLiteral("구매자금대출 자료 확인중입니다."),
                            QStringLiteral("구매자금대출 자료 처리중입니다."))};
  return d;
}

// The registration receives describe itself, not a descriptor already built.
const BusinessRegistration registration(describe);

}  // namespace
}  // namespace orvan

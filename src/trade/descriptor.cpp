// Trade information: foreign-exchange deals reported to the bank.
#include "business/business.h"

namespace orvan {
namespace {

BusinessDescriptor describe() {
  // Starts from the shared batch business description, then sets exactly one entry, one send kind
  // and one receive kind.
  BusinessDescriptor d = BatchBusiness(QStringLiteral("trade"), QStringLiteral("매매정보"), QStringLiteral("5"),
                                       QStringLiteral("Trade"), QStringLiteral("TradeSub"), QStringLiteral("TradeID"));
  d.entries = {{4, 4, 30, 0, QStringLiteral("외환매매정보"), {}, QStringLiteral("Trade"), QStringLiteral("MainTrade1"),
                QStringLiteral("MainTrade2")}};
  d.sends = {ReadyBatches(QStringLiteral("Trade"), d.name, 40, QStringLiteral("매매정보 자료 확인중입니다."),
                          QStringLiteral("매매정보 파일 생성중입니다."))};
  d.receives = {ReceiveKind(QStringLiteral("trade"), 60, QStringLiteral("매매정보 자료 확인중입니다."),
                            QStringLiteral("매매정보 자료 처리중입니다."), QStringLiteral("05"))};
  return d;
}

// Constructed at static initialisation, which hands describe to the business registration.
const BusinessRegistration registration(describe);

}  // namespace
}  // namespace orvan

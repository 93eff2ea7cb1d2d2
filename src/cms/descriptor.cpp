// CMS requests: the payers of automatic withdrawals registered, changed and
// terminated at the bank.
#include "business/business.h"

namespace orvan {
namespace {

// Builds the CMS business from the defaults BatchBusiness gives for the batch table Cms, its line
// table CmsSub and the key CMSId. It then replaces the entries with one menu entry, the sends with
// one ReadyBatches step and the receives with one kind.
BusinessDescriptor describe() {
  BusinessDescriptor d = BatchBusiness(QStringLiteral("cms"), QStringLiteral("수납신청"), QStringLiteral("2"),
                                       QStringLiteral("Cms"), QStringLiteral("CmsSub"), QStringLiteral("CMSId"));
  d.entries = {{2, 2, 20, 0, QStringLiteral("수납(CMS)신청"), {}, QStringLiteral("Cms"), QStringLiteral("MainCMS1"),
                QStringLiteral("MainCMS2")}};
  BusinessSend send = ReadyBatches(QStringLiteral("Cms"), d.name, 30, QStringLiteral("수납신청 자료 확인중입니다."),
                                   QStringLiteral("수납신청 파일 생성중입니다."));
  // This flag is the only change made to the step that ReadyBatches returns.
  send.locatesBank = true;
  d.sends = {send};
  d.receives = {ReceiveKind(QStringLiteral("cms"), 30, QStringLiteral("수납신청 자료 확인중입니다."),
                            QStringLiteral("수납신청 자료 처리중입니다."))};
  return d;
}

// A namespace-scope object, so its constructor runs with describe during static initialisation,
// before main.
const BusinessRegistration registration(describe);

}  // namespace
}  // namespace orvan

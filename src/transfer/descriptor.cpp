// Fund transfers: batches of payments and collections to many accounts.
#include "business/business.h"

namespace orvan {
namespace {

BusinessDescriptor describe() {
  BusinessDescriptor d = BatchBusiness(QStringLiteral("transfer"), QStringLiteral("자금이체"), QStringLiteral("1"),
                                       QStringLiteral("Trans"), QStringLiteral("TranSub"), QStringLiteral("TransID"));
  d.entries = {
      {1, 1, 10, 0, QStringLiteral("자금이체"), {}, QStringLiteral("Trans"), QStringLiteral("MainTran1"),
       QStringLiteral("MainTran2")},
      {1, 65, 90, 2, QStringLiteral("자금이체 그룹관리"), {}, QStringLiteral("GBank"), {}, {}},
  };
  BusinessSend send = ReadyBatches(QStringLiteral("Trans"), d.name, 20, QStringLiteral("자금이체 자료 확인중입니다."),
                                   QStringLiteral("자금이체 파일 생성중입니다."));
  // What the transfer forms read of a line; a hundred thousand lines are read
  // into memory before the file is written, so the rest stays in the table.
  send.lineColumns = {QStringLiteral("TransID"), QStringLiteral("ID"),     QStringLiteral("BankId"),
                      QStringLiteral("BankNo"),  QStringLiteral("NapbuNo"), QStringLiteral("Jumin"),
                      QStringLiteral("TrsWon"),  QStringLiteral("State"),   QStringLiteral("CodeD"),
                      QStringLiteral("TrsDate"), QStringLiteral("Ninja"),   QStringLiteral("EtcD")};
  send.locatesBank = true;
  d.sends = {send};
  BusinessReceive recv = ReceiveKind(QStringLiteral("transfer"), 20, QStringLiteral("자금이체 자료 확인중입니다."),
                                     QStringLiteral("자금이체 자료 처리중입니다."));
  // The bank's cumulative result file of the 80-byte form.
  recv.fixedName = QStringLiteral("FB790");
  recv.fixedNameBank = QStringLiteral("20");
  recv.readsBankVersion = true;
  d.receives = {recv};
  return d;
}

const BusinessRegistration registration(describe);

}  // namespace
}  // namespace orvan

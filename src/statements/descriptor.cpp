// Received statements: the banks' collection statements and notes
// receivable, fetched only; nothing of them is sent.
#include "business/business.h"

namespace orvan {
namespace {

BusinessDescriptor collections() {
  BusinessDescriptor d = BatchBusiness(QStringLiteral("collection"), QStringLiteral("집금내역"), QStringLiteral("3"),
                                       QStringLiteral("Recv"), QStringLiteral("RecvSub"), QStringLiteral("RecvID"));
  d.sentTransitions.clear();
  d.entries = {{64, 64, 70, 1, QStringLiteral("집급내역"), {}, QStringLiteral("Recv"), QStringLiteral("MainRecv1"),
                QStringLiteral("MainRecv2")}};
  d.receives = {ReceiveKind(QStringLiteral("collection"), 40, QStringLiteral("집금내역 자료 확인중입니다."),
                            QStringLiteral("집금내역 자료 처리중입니다."))};
  return d;
}

BusinessDescriptor notes() {
  BusinessDescriptor d = BatchBusiness(QStringLiteral("note"), QStringLiteral("받을어음"), QStringLiteral("4"),
                                       QStringLiteral("Note"), QStringLiteral("NoteSub"), QStringLiteral("NoteID"));
  d.sentTransitions.clear();
  d.entries = {{128, 128, 80, 1, QStringLiteral("받을어음"), {}, QStringLiteral("Note"), QStringLiteral("MainNote1"),
                QStringLiteral("MainNote2")}};
  d.receives = {ReceiveKind(QStringLiteral("note"), 50, QStringLiteral("받을어음 자료 확인중입니다."),
                            QStringLiteral("받을어음 자료 처리중입니다."))};
  return d;
}

const BusinessRegistration collectionRegistration(collections);
const BusinessRegistration noteRegistration(notes);

}  // namespace
}  // namespace orvan

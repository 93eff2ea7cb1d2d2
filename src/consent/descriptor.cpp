// Withdrawal consents: the payers' consents to automatic withdrawal with
// their evidence, requested from and confirmed by the banks.
#include "business/business.h"
#include "forms/forms.h"
#include "db/fbdm.h"
#include "consent/consentforms.h"
#include "send/prepare.h"

namespace orvan {
namespace {

BusinessDescriptor describe() {
  BusinessDescriptor d;
  d.key = QStringLiteral("consent");
  d.name = QStringLiteral("출금동의신청");
  d.masterTable = QStringLiteral("TongRegister");
  d.keySequence = QStringLiteral("TongRegister");
  d.stateText = ConsentText;
  BusinessSend send;
  send.key = QStringLiteral("TongRegister");
  send.name = d.name;
  send.order = 10;  // ahead of every business that withdraws
  send.masterCondition = QStringLiteral("Status IN (?, ?)");
  send.masterValues = {0, 4};
  d.sends = {send};
  BusinessReceive recv;
  recv.id = QStringLiteral("consent");
  recv.order = 10;
  recv.consentNames = true;
  d.receives = {recv};
  // Waiting registrations and terminations go on to "in progress"; their
  // evidence files are then sent.
  d.sentTransitions = {{QStringLiteral("TongRegister"), QStringLiteral("Status"), {0, 4}, QVariant()},
                       {QStringLiteral("Evidential"), QStringLiteral("sendstate"), {QStringLiteral("1")},
                        QStringLiteral("2")}};
  // The register reads its own table object again when it opens.
  return d;
}

const BusinessRegistration registration(describe);
// The request files are written per institution, not per batch; installed
// once the business is known.
[[maybe_unused]] const bool ownStep = InstallSendOwnStep(QStringLiteral("TongRegister"), WriteConsentRequests);

}  // namespace
}  // namespace orvan

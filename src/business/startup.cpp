/*
 * Makes the start-up choices about business selection using two registry keys.
 * RunBusinessSelection first makes sure the FIRST key exists and shows the selection when STARTING
 * is YES, empty or forced by the argument, then records NO. Next it makes sure the Option key
 * exists, defaults VALUE to 0, and shows the selection again when the mask is 0.
 */
#include "business/startup.h"

#include "business/business.h"
#include "common/messages.h"

#include <QVariant>

namespace orvan {

std::optional<qint32> ReadBusinessMask(const Registry& reg) {
  if (!reg.keyExists(kOptionKey)) return std::nullopt;
  // When the key exists but has no VALUE, the result is 0, not nullopt.
  return reg.readInteger(kOptionKey, QStringLiteral("VALUE")).value_or(0);
}

bool WriteBusinessMask(Registry& reg, qint32 mask) {
  return reg.writeInteger(kOptionKey, QStringLiteral("VALUE"), mask);
}

StartupSelection RunBusinessSelection(Registry& reg, bool menuSetArgument,
                                      const std::function<void()>& showBusinessSelection) {
  StartupSelection s;
  // The flags in s tell the caller which step failed; a failed key leaves the mask at 0.
  if (!reg.createKey(kFirstKey)) return s;
  s.firstKeyOpened = true;
  auto starting = reg.readString(kFirstKey, QStringLiteral("STARTING"));
  if (!starting) {
    reg.writeString(kFirstKey, QStringLiteral("STARTING"), QStringLiteral("YES"));
    starting = QStringLiteral("YES");
  }
  // A missing STARTING was just written as YES, so a first start shows the selection.
  if (starting->toUpper() == QLatin1String("YES") || starting->isEmpty() || menuSetArgument) {
    showBusinessSelection();
    reg.writeString(kFirstKey, QStringLiteral("STARTING"), QStringLiteral("NO"));
  }

  if (!reg.createKey(kOptionKey)) return s;
  s.optionKeyOpened = true;
  auto value = reg.readInteger(kOptionKey, QStringLiteral("VALUE"));
  if (!value) {
    reg.writeInteger(kOptionKey, QStringLiteral("VALUE"), 0);
    value = 0;
  }
  s.mask = *value;
  if (s.mask == 0) {
    PlainBox(QStringLiteral("업무 설정이 되어 있지 않습니다.\r 사용하실 업무를 선택하세요!"));
    showBusinessSelection();
    // The mask is read again from the registry after the callback; if it is still missing, it is
    // 0.
    s.mask = reg.readInteger(kOptionKey, QStringLiteral("VALUE")).value_or(0);
  }
  return s;
}

}  // namespace orvan

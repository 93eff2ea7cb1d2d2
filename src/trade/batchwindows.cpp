// The trade-information batch window, opened from the menu and the start panel.
#include "trade/TfmTrade.h"
#include "widgets/businesswindows.h"

namespace orvan {
namespace {

const BusinessWindowRegistration registration("Trade", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmTrade(*dm, parent) : nullptr;
});

}  // namespace
}  // namespace orvan

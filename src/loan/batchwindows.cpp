// The purchase-fund loan batch window, opened from the menu and the start panel.
#include "loan/TfmCHBTrade.h"
#include "widgets/businesswindows.h"

namespace orvan {
namespace {

const BusinessWindowRegistration registration("CHBTrade", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmCHBTrade(*dm, parent) : nullptr;
});

}  // namespace
}  // namespace orvan

// The e-receivable batch window, opened from the menu and the start panel.
#include "receivable/TfmCTrade.h"
#include "widgets/businesswindows.h"

namespace orvan {
namespace {

const BusinessWindowRegistration registration("CTrade", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmCTrade(*dm, parent) : nullptr;
});

}  // namespace
}  // namespace orvan

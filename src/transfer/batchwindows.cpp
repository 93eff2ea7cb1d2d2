// The fund-transfer batch window, opened from the menu and the start panel.
#include "transfer/TfmGBank.h"
#include "transfer/TfmTrans.h"
#include "widgets/businesswindows.h"

namespace orvan {
namespace {

const BusinessWindowRegistration registration("Trans", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmTrans(*dm, parent) : nullptr;
});
const BusinessWindowRegistration groups("GBank", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmGBank(*dm, parent) : nullptr;
});

}  // namespace
}  // namespace orvan

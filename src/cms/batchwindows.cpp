// The CMS request batch window, opened from the menu and the start panel.
#include "cms/TfmCMS.h"
#include "widgets/businesswindows.h"

namespace orvan {
namespace {

const BusinessWindowRegistration registration("Cms", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmCMS(*dm, parent) : nullptr;
});

}  // namespace
}  // namespace orvan

// The card windows, opened from the menu and the start panel: one batch
// window per kind, and the card-member companies.
#include "purchase/TfmCoInfo.h"
#include "purchase/TfmPurchase.h"
#include "widgets/businesswindows.h"

namespace orvan {
namespace {

const BusinessWindowRegistration purchase("Purchase1", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmPurchase(*dm, QStringLiteral("1"), parent) : nullptr;
});
const BusinessWindowRegistration reverse("Purchase2", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmPurchase(*dm, QStringLiteral("2"), parent) : nullptr;
});
const BusinessWindowRegistration companies("CoInfo", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmCoInfo(*dm, parent) : nullptr;
});

}  // namespace
}  // namespace orvan

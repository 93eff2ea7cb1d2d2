/*
 * Registers a factory making TfmTrans for BusinessWindow::Trans; dm is captured by reference, so
 * it must outlive every window opened.
 */
#include "batches/batchwindows.h"

#include "app/TfmMain.h"
#include "batches/TfmTrans.h"

namespace orvan {

void RegisterBatchWindows(TFbDM& dm) {
  TfmMain::RegisterBusinessWindow(BusinessWindow::Trans, [&dm](QWidget* parent) { return new TfmTrans(dm, parent); });
}

}  // namespace orvan

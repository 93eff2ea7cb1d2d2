#pragma once
// Registers the batch editors with the main window.
namespace orvan {

class TFbDM;

void RegisterBatchWindows(TFbDM& dm);

}  // namespace orvan

#pragma once
// The windows of the businesses, registered by the folders that build them
// under the window key of their descriptor entries; the main window opens
// them by key and knows none of them.
#include <QString>
#include <functional>

class QWidget;

namespace orvan {

class TFbDM;

// Makes the window; the data module is null when the frame runs without one.
using BusinessWindowFactory = std::function<QWidget*(TFbDM* dm, QWidget* parent)>;

// An empty factory unregisters the key.
void RegisterBusinessWindow(const QString& window, BusinessWindowFactory factory);
BusinessWindowFactory BusinessWindowFactoryOf(const QString& window);

// A business folder defines one of these at namespace scope.
struct BusinessWindowRegistration {
  BusinessWindowRegistration(const char* window, BusinessWindowFactory factory) {
    RegisterBusinessWindow(QString::fromLatin1(window), std::move(factory));
  }
};

}  // namespace orvan

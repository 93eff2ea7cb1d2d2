/*
 * A process-wide table maps window keys to factories; registering a key again replaces its
 * factory.
 */
#include "widgets/businesswindows.h"

#include <QHash>

namespace orvan {
namespace {

// Built on first use, so registrations made by other files' static objects find it ready.
QHash<QString, BusinessWindowFactory>& factories() {
  static QHash<QString, BusinessWindowFactory> f;
  return f;
}

}  // namespace

void RegisterBusinessWindow(const QString& window, BusinessWindowFactory factory) {
  if (factory)
    factories().insert(window, std::move(factory));
  else
    factories().remove(window);
}

BusinessWindowFactory BusinessWindowFactoryOf(const QString& window) { return factories().value(window); }

}  // namespace orvan

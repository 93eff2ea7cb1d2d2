/*
 * Routes every event the application delivers through DeliverGuarded, which catches any exception,
 * standard or not, so the event loop keeps running; report logs the receiver's class, object name
 * and event type, then shows one error box.
 */
#include "widgets/guardedapplication.h"

#include <QEvent>
#include <exception>

#include "common/files.h"
#include "common/messages.h"

namespace orvan {
namespace {

void report(QObject* receiver, QEvent* event, const QString& why) {
  // Set while the error box is open; an exception from an event handled inside that box's own loop
  // is logged but opens no second box.
  static bool reporting = false;
  const QString where = receiver ? QString::fromLatin1(receiver->metaObject()->className()) +
                                       (receiver->objectName().isEmpty() ? QString() : QLatin1Char(' ') + receiver->objectName())
                                 : QStringLiteral("-");
  WriteLog(QStringLiteral("처리되지 않은 오류 (%1, 이벤트 %2): %3").arg(where).arg(event ? int(event->type()) : 0).arg(why),
           true);
  if (reporting) return;
  reporting = true;
  ErrorBox(QStringLiteral("처리 중 오류가 발생하였습니다.\r\n작업을 중단하였습니다.\r\n\r\n") + why);
  reporting = false;
}

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverGuarded(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

bool DeliverGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (const std::exception& e) {
    report(receiver, event, QString::fromUtf8(e.what()));
  } catch (...) {
    report(receiver, event, QStringLiteral("알 수 없는 오류"));
  }
  // Reached only after a catch: the failed event counts as not handled.
  return false;
}

}  // namespace orvan

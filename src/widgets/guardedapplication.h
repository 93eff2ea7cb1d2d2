#pragma once
// The program's application object. An exception that a window action lets
// escape would otherwise end the process inside the toolkit; here it is
// logged and reported, and the event loop goes on.
#include <QApplication>
#include <functional>

namespace orvan {

class GuardedApplication : public QApplication {
  Q_OBJECT

 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Delivers one event through `deliver`; an exception is written to the log
// with the receiver and reported in a message box (one at a time: a failure
// while the box is up is only logged), and the event counts as not handled.
bool DeliverGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);

}  // namespace orvan

#pragma once
// What every fuzz target needs: a Qt core application, a private folder and
// messages that go nowhere.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/prompter.h"

namespace orvan::fuzz {

// Answers every message with its default and shows nothing.
class SilentPrompter : public ConsolePrompter {
 public:
  Button message(MsgKind, const QString&, const QString&, Buttons, Button defaultButton) override {
    return defaultButton;
  }
};

struct Environment {
  Environment() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    app = new QCoreApplication(argc, argv);
    setPrompter(&prompter);
  }
  QCoreApplication* app;
  SilentPrompter prompter;
  QTemporaryDir dir;
};

inline Environment& environment() {
  static Environment e;
  return e;
}

inline QString writeInput(const QString& name, const uint8_t* data, size_t size) {
  const QString path = environment().dir.path() + QLatin1Char('/') + name;
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(reinterpret_cast<const char*>(data), qint64(size));
  return path;
}

}  // namespace orvan::fuzz

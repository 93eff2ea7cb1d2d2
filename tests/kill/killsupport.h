#pragma once
// What the kill tests share: how many times to kill, and the staged
// orvanctl started on a test's application folder.
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include "comm/exchangetest.h"

namespace orvan::test {

inline int KillTrials() {
  return qEnvironmentVariableIsSet("ORVAN_KILL_TRIALS") ? qEnvironmentVariableIntValue("ORVAN_KILL_TRIALS") : 25;
}

// Started, not waited for; the caller owns the process.
inline QProcess* StartOrvanctl(const QString& home, const QStringList& args) {
  auto* p = new QProcess;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ORVAN_HOME"), home);
  env.insert(QStringLiteral("ORVAN_REGISTRY"), home + QStringLiteral("registry.json"));
  p->setProcessEnvironment(env);
  p->setWorkingDirectory(home);
  p->start(stageDir() + QStringLiteral("/orvanctl"), args);
  EXPECT_TRUE(p->waitForStarted(30000));
  return p;
}

}  // namespace orvan::test

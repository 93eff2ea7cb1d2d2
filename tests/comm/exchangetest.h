#pragma once
// The send tests' database with the transport library from the staged
// folder and the embedded mailbox of login "ORV01".
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <memory>

#include "app/ctl.h"

#include "comm/edilib.h"
#include "comm/recvinfo.h"
#include "send/sendtest.h"

namespace orvan::test {

inline QString stageDir() {
  return qEnvironmentVariable("ORVAN_STAGE_DIR", QCoreApplication::applicationDirPath() + "/../Orvan");
}

struct CtlRun {
  int rc;
  QString out, err;
};

// Runs an orvanctl command in this process. The command opens the database
// itself and one process holds one data module, so `dm` is closed meanwhile
// and opened again on `dataDir` afterwards.
inline CtlRun RunCtlInstead(std::unique_ptr<TFbDM>& dm, const QString& dataDir, const QStringList& args) {
  dm.reset();
  QString out, err;
  QTextStream o(&out), e(&err);
  const int rc = RunCtl(args, o, e);
  o.flush();
  e.flush();
  dm = std::make_unique<TFbDM>(dataDir);
  return {rc, out, err};
}

class ExchangeTest : public SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    SetEdiLibraryDirectory(stageDir());
    QString error;
    ASSERT_TRUE(EdiLibraryAvailable(&error)) << error.toStdString();
    ClearEdiResult();
  }
  void TearDown() override {
    SetEdiLibraryDirectory({});
    SetReceiveProcessor({});
    SendTest::TearDown();
  }
  QString mailbox() const { return home() + "Mailbox/ORV01/"; }
  void waiting(const QString& name, const QByteArray& data) { writeFile("Mailbox/ORV01/inbox/" + name, data); }
  // Every file the mailbox got, by name, over all exchanges.
  QStringList delivered() const {
    QStringList out;
    for (const QString& d : QDir(mailbox() + "sent").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      out << files(mailbox() + "sent/" + d);
    return out;
  }
  QByteArray deliveredBytes(const QString& name) const {
    for (const QString& d : QDir(mailbox() + "sent").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      if (QFile::exists(mailbox() + "sent/" + d + "/" + name)) return read(mailbox() + "sent/" + d + "/" + name);
    return {};
  }
  void readyBatch() {
    addBatch(1, "FB0001");
    addLine(1, 1, 1500000);
    addLine(1, 2, 250000);
  }
};

}  // namespace orvan::test

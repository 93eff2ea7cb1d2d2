#pragma once
// A receive directory, the communication settings of a login whose
// transport library runs against its embedded mailbox, the real receive
// processing and the send/receive window, on a fixed business day: the
// stage for a batch's whole road.
#include <QCoreApplication>
#include <QDir>
#include <QTableWidget>
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <utility>
#include <vector>

#include "batches/batchwidgets.h"
#include "batches/batchwindow.h"
#include "batches/lineswindow.h"
#include "comm/TfmEdi.h"
#include "comm/ediconfig.h"
#include "comm/edilib.h"
#include "platform/registry.h"
#include "recvtest.h"
#include "vanoperator.h"

namespace orvan::test {

class MailboxTest : public RecvTest {
 protected:
  static constexpr const char* kLogin = "ORV01";
  static QDate today() { return QDate(2026, 12, 14); }  // a Monday, a business day

  void SetUp() override {
    RecvTest::SetUp();
    InitEdiConfig();
    Registry::user().writeString(EdiUserInfoKey(), QStringLiteral("LoginID"), QString::fromLatin1(kLogin));
    Registry::user().writeInteger(EdiUserInfoKey(), QStringLiteral("MessageCheck"), 0);
    ASSERT_TRUE(ApplyEdiConfig());
    SetEdiLibraryDirectory(stageDir());
    QString error;
    ASSERT_TRUE(EdiLibraryAvailable(&error)) << error.toStdString();
    ClearEdiResult();
    InstallReceiveProcessing();
  }
  void TearDown() override {
    SetModalRunner(nullptr);
    SetReceiveProcessor({});
    SetEdiLibraryDirectory({});
    RecvTest::TearDown();
  }

  QString mailbox() const { return vanop::MailboxLoginDir(home(), QString::fromLatin1(kLogin)); }
  static QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }
  static QStringList foldersIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }
  // The send/receive window of a mode, shown and through its opening flow.
  std::unique_ptr<TfmEdi> openEdi(int mode) {
    auto w = std::make_unique<TfmEdi>(*dm_, mode, false);
    w->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return w;
  }
  static QStringList ediRow(const TfmEdi& w, int row) {
    QStringList cells;
    for (int c = 0; c < 4; ++c) {
      const QTableWidgetItem* it = w.grid()->item(row, c);
      cells << (it ? it->text() : QString());
    }
    return cells;
  }

  // Types each line into the lines window the batch window opens ("거래인"),
  // box by box as a user would, and saves it.
  using TypedLine = std::vector<std::pair<QString, QString>>;  // column, text
  void typeLines(BatchWindow& batches, const std::vector<TypedLine>& lines) {
    SetModalRunner([&](QWidget& window) {
      auto& s = static_cast<LinesWindow&>(window);
      s.show();
      QApplication::processEvents();
      for (const TypedLine& line : lines) {
        s.BtnInsertClick();
        for (const auto& [column, text] : line) s.edit(column)->setText(text);
        s.edit(QStringLiteral("ExName"))->setText(QStringLiteral("김철수"));
        QStringList texts;
        for (const auto& entry : line) texts << entry.second;
        EXPECT_TRUE(s.BtnSaveClick()) << texts.join(QLatin1Char(' ')).toStdString() << ": "
                                      << prompter_.lastText().toStdString();
      }
      s.close();
    });
    batches.BtnYouClick();
    SetModalRunner(nullptr);
  }

  ScopedClock clock_{QDateTime(today(), QTime(10, 0))};
};

}  // namespace orvan::test

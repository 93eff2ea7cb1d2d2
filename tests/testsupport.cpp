/*
 * Test helpers. cp turns text into CP949 bytes. AppFolderTest gives each test a fresh temporary
 * folder as the program's home and registry, and sets its own prompter. writeFile and readFile
 * work on paths relative to that folder. PrintTo makes gtest print Qt strings and bytes readably.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/paths.h"
#include "platform/cp949.h"

namespace orvan::test {

QByteArray cp(const QString& text) { return cp949::encode(text); }
QByteArray cp(const char* utf8) { return cp949::encode(QString::fromUtf8(utf8)); }

void AppFolderTest::SetUp() {
  dir_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir_->isValid());
  qputenv("ORVAN_HOME", dir_->path().toUtf8());
  qputenv("ORVAN_REGISTRY", (dir_->path() + QStringLiteral("/registry.json")).toUtf8());
  InitPaths(home(), QStringLiteral("Orvan"));
  setPrompter(&prompter_);
}

void AppFolderTest::TearDown() {
  setPrompter(nullptr);
  qunsetenv("ORVAN_HOME");
  qunsetenv("ORVAN_REGISTRY");
}

QString AppFolderTest::home() const { return dir_->path() + QLatin1Char('/'); }

void AppFolderTest::writeFile(const QString& relative, const QByteArray& bytes) {
  QString path = home() + relative;
  // Parent folders are made first, so a path such as "a/b/c.txt" can be written into an empty
  // home.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray AppFolderTest::readFile(const QString& relative) const {
  QFile f(home() + relative);
  // A missing or unreadable file reads as empty bytes, the same as an empty file.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace orvan::test

QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Bytes print as space-separated hex, e.g. "AB" shows as bytes(41 42).
void PrintTo(const QByteArray& b, std::ostream* os) { *os << "bytes(" << b.toHex(' ').toStdString() << ')'; }
QT_END_NAMESPACE

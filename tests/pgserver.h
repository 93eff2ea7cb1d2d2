#pragma once
// A PostgreSQL server of the test program's own: a temporary cluster on a
// Unix socket in a private folder, started at its first use and stopped
// when the program ends, run as an unprivileged user when the tests run as
// root (the server refuses root). Every test takes a fresh database of it.
#include <QString>
#include <QStringList>

namespace orvan::test {

class TestServer {
 public:
  // The running server; nullptr when there is none, with the reason in
  // absentReason() (the server package is not installed: a test skips) or
  // startError() (it is installed but would not start: a test fails).
  static TestServer* get();
  static QString absentReason();
  static QString startError();

  // A new empty database; its address for the data module.
  QString newDatabase();
  // The address of an existing database of the server.
  QString address(const QString& database) const;
  // Runs a statement on the server's maintenance database; false with the
  // error in *error.
  bool admin(const QString& sql, QString* error = nullptr);
  const QString& binDir() const { return bin_; }
  const QString& socketDir() const { return base_; }

 private:
  TestServer() = default;
  bool start(QString* error);
  void stop();

  QString bin_;
  QString base_;
  int pid_ = -1;
  int serial_ = 0;
  friend struct TestServerHolder;
};

}  // namespace orvan::test

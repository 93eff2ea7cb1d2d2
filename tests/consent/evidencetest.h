/*
 * Gives the evidence tests a database fixture with builders for institutions, consents and
 * evidence rows, and a way to register the sender key. Each test points the evidence library at
 * the ORVAN_STAGE_DIR folder and clears that setting again on teardown. `consent` returns the
 * SelectedConsent that `evidence` then takes to fill its key columns, so consents are built before
 * their evidence. `states` and `filesIn` read the results back.
 */
#pragma once
// A database with institutions, consents and their evidence, a registered
// key and the library's configuration, for the evidence tests.
#include <QDir>
#include <QFile>

#include "consent/evidence.h"
#include "consent/evidencelib.h"
#include "db/dbtest.h"

namespace orvan::test {

class EvidenceTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    SetEvidenceLibraryDirectory(qEnvironmentVariable("ORVAN_STAGE_DIR"));
  }
  void TearDown() override {
    // Cleared before the database teardown, so the next test never inherits the folder.
    SetEvidenceLibraryDirectory({});
    DbTest::TearDown();
  }
  void institution(int id, const QString& corCode, const QString& bank, const QString& authSendType) {
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName, CorCode, AUTHSENDTYPE) "
                       "VALUES ('9', ?, ?, ?, 'R', ?, ?)"),
        {id, QString(QStringLiteral("기관") + corCode), bank, corCode, authSendType});
  }
  SelectedConsent consent(const QString& inst, const QString& bank, const QString& account, const QString& payer,
                          const QString& jumin, const QString& name = QStringLiteral("홍길동")) {
    sql(QStringLiteral("INSERT INTO TongRegister (Giganid, Bankcd, Bankno, NapbuNO, Status, NAME, JuminNO) "
                       "VALUES (?, ?, ?, ?, 0, ?, ?)"),
        {inst, bank, account, payer, name, jumin});
    // Built from the same arguments as the row, so its values match TongRegister exactly.
    return SelectedConsent{inst, bank, account, payer, jumin};
  }
  // An evidence row; with bytes, its file in AUTHFILE/.
  void evidence(const SelectedConsent& c, const QString& kind, const QString& file, const QByteArray& bytes = {},
                const QString& state = QStringLiteral("0"), const QString& date = {}) {
    sql(QStringLiteral("INSERT INTO Evidential (BANKCD, CUSTNO, CMSSERIALNO, ACCTNO, AUTHTYPE, AUTHFILE, SENDSTATE, SENDDATE) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {c.bank, c.institution, QString(c.payerNo).remove(QLatin1Char('-')), QString(c.account).remove(QLatin1Char('-')),
         kind, file, state, date});
    // A default QByteArray is null and writes no file; a non-null empty array writes an empty
    // file.
    if (!bytes.isNull()) writeFile(QStringLiteral("AUTHFILE/") + file, bytes);
  }
  void registerKey(const QString& id = QStringLiteral("SEND01"), const QString& key = QStringLiteral("KEY1")) {
    // The key is kept both in the database and in the library's configuration file; the test fails
    // at once if the file cannot be written.
    SaveEvidenceKey(*dm_, id, key);
    ASSERT_TRUE(WriteEvidenceConf(id, key));
  }
  QStringList states() {
    QStringList out;
    // One "serial:state:date" string per row, with an empty date for NULL, ordered by institution
    // and then by payer.
    QSqlQuery q = sql(QStringLiteral("SELECT CMSSERIALNO || ':' || SENDSTATE || ':' || IFNULL(SENDDATE, '') FROM "
                                     "Evidential ORDER BY CUSTNO, CMSSERIALNO"));
    while (q.next()) out << q.value(0).toString();
    return out;
  }
  // The bytes of every file of a folder under the application folder.
  QStringList filesIn(const QString& relative) const {
    // Returns only the file names, sorted by name, under a folder relative to `home()`.
    return QDir(home() + relative).entryList(QDir::Files, QDir::Name);
  }
};

}  // namespace orvan::test

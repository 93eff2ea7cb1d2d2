// Every result reader with a database behind it: each form's reader applies
// the bytes as a received file inside a transaction that is then rolled
// back. A reader may refuse a file; it may not crash, hang or overflow.
#include <QSqlQuery>

#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "forms/forms.h"
#include "fuzzsupport.h"
#include "recv/recvdispatch.h"

using namespace orvan;

namespace {

struct Database {
  Database() {
    fuzz::Environment& env = fuzz::environment();
    InitPaths(env.dir.path() + QLatin1Char('/'), QStringLiteral("Orvan"));
    dm = std::make_unique<TFbDM>(env.dir.path() + QStringLiteral("/Data/"));
    InitializeDatabase(*dm);
    // Institutions of every bank a form names, and sent batches for them to answer.
    QSqlQuery q(dm->db());
    int id = 1;
    for (const char* bank : {"03", "04", "05", "20", "21", "22", "24", "26", "45", "81", "88"}) {
      q.prepare(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName, SendName) "
                               "VALUES ('1', ?, '기관', ?, 'C123456789', ?, ?)"));
      q.addBindValue(id);
      q.addBindValue(QString::fromLatin1(bank));
      q.addBindValue(QStringLiteral("FR%1").arg(id, 3, 10, QLatin1Char('0')));
      q.addBindValue(QStringLiteral("FS%1").arg(id, 3, 10, QLatin1Char('0')));
      q.exec();
      q.prepare(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, BankID, CodeA, State, TrsDate, SendName, RecvName) "
                               "VALUES (?, ?, ?, 'C', 2, '2026-12-14', 'FS', 'FR')"));
      q.addBindValue(17 + id);
      q.addBindValue(id);
      q.addBindValue(QString::fromLatin1(bank));
      q.exec();
      for (int line = 1; line <= 3; ++line) {
        q.prepare(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, TrsWon, State) VALUES (?, ?, '04', "
                                 "'1002333444551', 10000, 2)"));
        q.addBindValue(17 + id);
        q.addBindValue(line);
        q.exec();
      }
      banks << QString::fromLatin1(bank);
      ++id;
    }
  }
  std::unique_ptr<TFbDM> dm;
  QStringList banks;
};

Database& database() {
  static Database d;
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Database& d = database();
  const QString path = fuzz::writeInput(QStringLiteral("FR001"), data, size);
  for (const ReceivedForm& form : ReceivedForms()) {
    if (!form.reader) continue;
    for (int i = 0; i < d.banks.size(); ++i) {
      if (!form.when.banks.isEmpty() && !form.when.banks.contains(d.banks[i])) continue;
      RecvFile file{path, QStringLiteral("FR001"), QStringLiteral("1"), d.banks[i], 0, QStringLiteral("기관")};
      RecvContext ctx{*d.dm, QStringLiteral("ORV01"), QDate(2026, 12, 15), {}, {}};
      try {
        DbTransaction tx(d.dm->db());
        form.reader(ctx, file);
        // Never committed: every input starts from the same database.
      } catch (const RecvFileError&) {
      } catch (const DbError&) {
      }
      break;  // one bank of the form is enough
    }
  }
  return 0;
}

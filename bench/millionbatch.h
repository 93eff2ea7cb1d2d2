#pragma once
// Databases of one big batch each, for the million-line benchmarks: a
// fund-transfer batch (Trans 17) or a CMS request batch (Cms 45) with any
// number of waiting lines, plus an empty batch that sorts first so that
// opening the data module does not already read the big one. The database
// is made through the data layer's own schema; the lines go in through one
// prepared statement in one transaction, the quickest way to a big batch.
// Each kind also comes with the bank's answer to the batch, every tenth
// line refused, in the 80-byte layout the receive reads.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <memory>

#include "common/paths.h"
#include "comm/ediconfig.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "transferanswer.h"
#include "db/table.h"
#include "platform/registry.h"

namespace orvan::bench {

enum class BatchKind { Transfer, Cms };

// The folder layout every program run expects, under `home`.
inline void UseHome(const QString& home) {
  qputenv("ORVAN_HOME", home.toUtf8());
  qputenv("ORVAN_REGISTRY", (home + QStringLiteral("/registry.json")).toUtf8());
  InitPaths(home + QLatin1Char('/'), QStringLiteral("Orvan"));
  InitEdiConfig();
  Registry::user().writeString(EdiUserInfoKey(), QStringLiteral("LoginID"), QStringLiteral("ORV01"));
  ApplyEdiConfig();
  QDir().mkpath(paths().sendDir);
  QDir().mkpath(home + QStringLiteral("/Recv/Old"));
}

inline std::unique_ptr<TFbDM> OpenData(const QString& home) {
  auto dm = std::make_unique<TFbDM>(home + QStringLiteral("/Data/"));
  dm->keyGen().setSleeper([](int) {});
  InitializeDatabase(*dm);
  return dm;
}

inline QByteArray CmsAccount(int i) { return "11" + Digits(i, 10); }
inline QByteArray CmsJumin(int i) { return "800101-" + Digits(1000000 + i, 7); }
inline char CmsKind(int i) { return char('1' + i % 3); }

// Builds the database of `kind` with `lines` waiting lines under `home`.
inline void BuildBatch(const QString& home, BatchKind kind, int lines) {
  UseHome(home);
  std::unique_ptr<TFbDM> dm = OpenData(home);
  QSqlDatabase db = dm->db();
  const QString names[] = {QStringLiteral("홍길동"), QStringLiteral("김철수"), QStringLiteral("이영희")};
  if (kind == BatchKind::Transfer) {
    ExecSql(db, QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName) "
                               "VALUES ('1', 3, '급여', '26', 'C123456789', 'FRBIG')"));
    ExecSql(db, QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, BankID, TrsDate, State) "
                               "VALUES (1, 3, 'C', '26', '2026-12-14', -1)"));
    ExecSql(db, QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, Pass, TrsDate, TrsEndDate, "
                               "BankNo, TrsNo, CodeB, ReTrs, VANCODE, State, SendName, BCode) VALUES (17, 3, 'C', "
                               "'C123456789', '26', 'pw', '2026-12-14', '2026-12-14', '123-45-678', '1', '2', '1', "
                               "'VELTA', 1, 'FB0001', 'B1')"));
    DbTransaction tx(db);
    SqlStatement st(db, QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, Jumin, "
                                       "TrsWon, State, CodeD, TrsDate, Ninja, GuBunJa) "
                                       "VALUES (17, ?, '20', ?, ?, ?, '800101', ?, 1, '40', '14', '급여', ?)"));
    for (int i = 1; i <= lines; ++i) {
      const QByteArray a = TransferAccount(i);
      st.bindInt(0, i);
      st.bindText(1, QString::fromLatin1(a.left(4) + '-' + a.mid(4)));
      st.bindText(2, names[i % 3]);
      st.bindText(3, i % 7 ? QStringLiteral("P%1").arg(i) : QString());
      st.bindInt(4, 1000 + i);
      st.bindText(5, QStringLiteral("T%1").arg(i));
      st.step();
      st.reset(false);
    }
    tx.commit();
  } else {
    ExecSql(db, QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName) "
                               "VALUES ('2', 3, '수납', '26', 'CMS0001', 'CMBIG')"));
    ExecSql(db, QStringLiteral("INSERT INTO Cms (ID, KiGwanID, CodeA, BankID, TrsDate, State) "
                               "VALUES (1, 3, 'A', '26', '2024-03-15', -1)"));
    ExecSql(db, QStringLiteral("INSERT INTO Cms (ID, KiGwanID, CodeA, CorCode, BankID, TrsDate, TrsStartDate, "
                               "TrsEndDate, CodeB, CodeC, State, SendName, BCode) VALUES (45, 3, 'A', 'CMS0001', "
                               "'26', '2024-03-15', '2024-03-15', '2024-03-15', '1', '1', 1, 'CS0003', 'B1')"));
    DbTransaction tx(db);
    SqlStatement st(db, QStringLiteral("INSERT INTO CmsSub (CMSId, ID, BankID, BankNo, CodeF, CodeD, Jumin, ExName, "
                                       "TrsDate, State) VALUES (45, ?, '04', ?, ?, '10', ?, ?, '2024-03-15', 1)"));
    for (int i = 1; i <= lines; ++i) {
      const QByteArray a = CmsAccount(i);
      st.bindInt(0, i);
      st.bindText(1, QString::fromLatin1(a.left(3) + '-' + a.mid(3)));
      st.bindText(2, QString(QLatin1Char(CmsKind(i))));
      st.bindText(3, QString::fromLatin1(CmsJumin(i)));
      st.bindText(4, names[i % 3]);
      st.step();
      st.reset(false);
    }
    tx.commit();
  }
}

// The bank's answer to the batch of `lines` lines, as the receive finds it
// in its folder (file name: the institution's receive name).
inline QByteArray Answer(BatchKind kind, int lines) {
  if (kind == BatchKind::Transfer) return TransferAnswer(lines);
  QByteArray f = "SAA" "CMS0001   " "26" "240315" "240320" "250319" "1" "240318" "2" "1234567" "pw12    " "VELTA " "03" "000045"
      "        \r\n";
  qint64 ofKind[4] = {0, 0, 0, 0}, done[4] = {0, 0, 0, 0}, ok = 0;
  for (int i = 1; i <= lines; ++i) {
    const bool refused = i % 10 == 0;
    const int k = CmsKind(i) - '0';
    ++ofKind[k];
    if (!refused) {
      ++ok;
      ++done[k];
    }
    f += "D04" + CmsAccount(i).leftJustified(15, ' ') + CmsKind(i) + "10" "05" "1234" "240315" +
         (refused ? "N0012" : "Y0000") + CmsJumin(i).leftJustified(24, ' ') + QByteArray(16, ' ') + "\r\n";
  }
  f += "E" + Digits(lines + 2, 7) + Digits(ofKind[1], 6) + Digits(ofKind[2], 6) + Digits(ofKind[3], 6) +
       Digits(0, 6) + Digits(ok, 7) + Digits(lines - ok, 6) + Digits(done[1], 6) + Digits(done[2], 6) +
       Digits(done[3], 6) + QByteArray(15, ' ') + "\r\n";
  return f;
}

inline QString AnswerFileName(BatchKind kind) {
  return kind == BatchKind::Transfer ? QStringLiteral("FRBIG") : QStringLiteral("CMBIG");
}

}  // namespace orvan::bench

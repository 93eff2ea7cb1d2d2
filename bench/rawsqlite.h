#pragma once
// The hot paths written the shortest way the machine allows: the SQLite C
// interface with prepared statements in one transaction, records formatted
// into a byte buffer, text converted by iconv. What the program's own paths
// cost beyond this is overhead; the benchmarks report their time as a ratio
// to these, measured in the same run on a copy of the same database.
#include <iconv.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace orvan::bench::raw {

class Db {
 public:
  explicit Db(const QString& path) {
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path.toStdString());
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
  }
  ~Db() { sqlite3_close_v2(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  void exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
      const std::string why = msg ? msg : "?";
      sqlite3_free(msg);
      throw std::runtime_error(why);
    }
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    return st;
  }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// UTF-8 to code page 949, cut to `width` bytes and padded with blanks (a
// double-byte character that would split is left out).
class Cp949 {
 public:
  Cp949() : cd_(iconv_open("CP949", "UTF-8")) {}
  ~Cp949() { iconv_close(cd_); }
  void put(char* out, size_t width, const char* text, size_t len) {
    char buf[256];
    char* in = const_cast<char*>(text);
    char* o = buf;
    size_t inLeft = len, outLeft = sizeof buf;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    iconv(cd_, &in, &inLeft, &o, &outLeft);
    size_t n = size_t(o - buf), used = 0;
    while (used < n && used < width) {
      const size_t step = (static_cast<unsigned char>(buf[used]) & 0x80) ? 2 : 1;
      if (used + step > width) break;
      used += step;
    }
    std::memcpy(out, buf, used);
    std::memset(out + used, ' ', width - used);
  }

 private:
  iconv_t cd_;
};

inline void putDigits(char* out, int width, long long v) {
  for (int i = width - 1; i >= 0; --i, v /= 10) out[i] = char('0' + v % 10);
}

inline void putText(char* out, size_t width, const unsigned char* text, int len) {
  size_t n = 0;
  for (int i = 0; i < len && n < width; ++i)
    if (text[i] != '-') out[n++] = char(text[i]);
  std::memset(out + n, ' ', width - n);
}

template <class F>
double millis(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The ready lines of a transfer batch as 80-byte records between a header
// and a trailer, written to `file`, the lines marked sent; the time in ms.
inline double PrepareTransferBatch(const QString& database, int batch, const QString& file) {
  return millis([&] {
    Db db(database);
    Cp949 cp;
    db.exec("BEGIN IMMEDIATE");
    sqlite3_stmt* sel = db.prepare(
        "SELECT ID, BankId, BankNo, ExName, NapbuNo, TrsWon FROM TranSub WHERE TransID = ? AND State = 1 ORDER BY ID");
    sqlite3_stmt* mark = db.prepare("UPDATE TranSub SET State = 2 WHERE TransID = ? AND ID = ?");
    sqlite3_bind_int(sel, 1, batch);
    sqlite3_bind_int(mark, 1, batch);
    std::vector<char> out;
    out.reserve(size_t(1) << 23);
    char rec[82];
    std::memset(rec, ' ', 80);
    rec[0] = 'H';
    rec[80] = '\r';
    rec[81] = '\n';
    out.insert(out.end(), rec, rec + 82);
    long long count = 0, total = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
      const int id = sqlite3_column_int(sel, 0);
      const long long won = sqlite3_column_int64(sel, 5);
      std::memset(rec, ' ', 80);
      rec[0] = 'D';
      putDigits(rec + 1, 6, ++count);
      putText(rec + 7, 2, sqlite3_column_text(sel, 1), sqlite3_column_bytes(sel, 1));
      putText(rec + 9, 15, sqlite3_column_text(sel, 2), sqlite3_column_bytes(sel, 2));
      putDigits(rec + 24, 13, won);
      cp.put(rec + 37, 20, reinterpret_cast<const char*>(sqlite3_column_text(sel, 3)), size_t(sqlite3_column_bytes(sel, 3)));
      putText(rec + 57, 13, sqlite3_column_text(sel, 4), sqlite3_column_bytes(sel, 4));
      putDigits(rec + 70, 10, id);
      out.insert(out.end(), rec, rec + 82);
      total += won;
      sqlite3_bind_int(mark, 2, id);
      sqlite3_step(mark);
      sqlite3_reset(mark);
    }
    std::memset(rec, ' ', 80);
    rec[0] = 'T';
    putDigits(rec + 1, 7, count);
    putDigits(rec + 8, 13, total);
    out.insert(out.end(), rec, rec + 82);
    sqlite3_finalize(sel);
    sqlite3_finalize(mark);
    std::FILE* f = std::fopen(QFile::encodeName(file).constData(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fflush(f);
    fsync(fileno(f));
    std::fclose(f);
    db.exec("COMMIT");
    benchmark::DoNotOptimize(total);
  });
}

// The answer of a transfer batch: every "D" record's line found by its
// number (10 digits at `idAt`), its result flag at `flagAt` and code after
// it stored, the batch marked received; one transaction; the time in ms.
inline double ReceiveTransferAnswer(const QString& database, int batch, const QByteArray& answer, int idAt, int flagAt) {
  return millis([&] {
    Db db(database);
    db.exec("BEGIN IMMEDIATE");
    sqlite3_stmt* upd = db.prepare("UPDATE TranSub SET State = 3, CodeG = ?, CodeH = ? WHERE TransID = ? AND ID = ?");
    sqlite3_bind_int(upd, 3, batch);
    const char* p = answer.constData();
    const char* end = p + answer.size();
    long long applied = 0;
    while (p < end) {
      const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      if (!eol) eol = end;
      if (*p == 'D' && eol - p > idAt + 10) {
        long long id = 0;
        for (int i = 0; i < 10; ++i) id = id * 10 + (p[idAt + i] - '0');
        sqlite3_bind_text(upd, 1, p + flagAt, 1, SQLITE_STATIC);
        sqlite3_bind_text(upd, 2, p + flagAt + 1, 4, SQLITE_STATIC);
        sqlite3_bind_int64(upd, 4, id);
        sqlite3_step(upd);
        sqlite3_reset(upd);
        applied += sqlite3_changes(db.get());
      }
      p = eol + 1;
    }
    sqlite3_finalize(upd);
    sqlite3_stmt* done = db.prepare("UPDATE Trans SET State = 3 WHERE ID = ?");
    sqlite3_bind_int(done, 1, batch);
    sqlite3_step(done);
    sqlite3_finalize(done);
    db.exec("COMMIT");
    benchmark::DoNotOptimize(applied);
  });
}

// `n` transfer lines of batch `batch` inserted with one prepared statement;
// the time in ms.
inline double InsertTransferLines(const QString& database, int batch, int n) {
  return millis([&] {
    Db db(database);
    db.exec("BEGIN IMMEDIATE");
    sqlite3_stmt* ins = db.prepare(
        "INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, TrsWon, State, CodeD, CodeG, CodeH) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)");
    const char* names[] = {"홍길동", "김철수", "이영희"};
    char account[32], payer[32];
    for (int i = 1; i <= n; ++i) {
      std::snprintf(account, sizeof account, "110-%d", 100000 + i);
      std::snprintf(payer, sizeof payer, "P%d", i);
      sqlite3_bind_int(ins, 1, batch);
      sqlite3_bind_int(ins, 2, i);
      sqlite3_bind_text(ins, 3, i % 2 ? "04" : "88", 2, SQLITE_STATIC);
      sqlite3_bind_text(ins, 4, account, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 5, names[i % 3], -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 6, payer, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(ins, 7, 10000 + i);
      sqlite3_bind_text(ins, 8, "40", 2, SQLITE_STATIC);
      sqlite3_bind_text(ins, 9, i % 10 ? "Y" : "N", 1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 10, i % 10 ? "0000" : "0001", 4, SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    db.exec("COMMIT");
  });
}

// A consistent copy of the database file (checkpointed first), for the raw
// path to work on the same rows as the real one.
inline void CopyDatabase(const QString& from, const QString& to) {
  {
    Db db(from);
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  QFile::remove(to);
  QFile::remove(to + QStringLiteral("-wal"));
  QFile::remove(to + QStringLiteral("-shm"));
  QFile::copy(from, to);
}

// The counters a real path reports beside its time: the raw time and the
// ratio of its own mean iteration to it.
inline void ReportRatio(benchmark::State& state, double realMsPerIteration, double rawMs) {
  state.counters["raw_ms"] = rawMs;
  state.counters["ratio"] = rawMs > 0 ? realMsPerIteration / rawMs : 0;
}

}  // namespace orvan::bench::raw

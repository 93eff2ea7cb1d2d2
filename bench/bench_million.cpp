// Batches of a million lines, fund transfers and CMS requests: preparing the
// send file, receiving the bank's answer, opening the lines window and
// scrolling to its end, the text export, the spreadsheet export and the PDF
// of the list report. Every operation reports its time and the memory it
// took beside it.
//
// The peak memory of a process (getrusage's ru_maxrss) never goes down, so
// one process cannot measure one operation after another. The databases are
// built once here; each operation then runs once in a program of its own
// (this one, started again with --op), which takes its baseline after start
// and before the data module opens, runs the operation, and prints the time
// and the growth of its peak. "peak_MB" is that growth: what the operation
// holds at its worst, the data module's opening included. "rss_MB" is the
// whole process's peak, Qt and the libraries with it.
//
// Prepare and receive also run on a batch of a tenth of the size; "x_tenth"
// is the big batch's time over the small one's (10 is linear growth).
// ORVAN_MILLION_LINES sets the big size (default 1,000,000).
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

#include "business/business.h"
#include "cms/TfmCMSSub.h"
#include "convert/spreadsheet.h"
#include "millionbatch.h"
#include "recv/recvdispatch.h"
#include "reports/printing.h"
#include "send/prepare.h"
#include "transfer/TfmTranSub.h"

using namespace orvan;
using orvan::bench::BatchKind;

namespace {

int bigLines() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue("ORVAN_MILLION_LINES", &ok);
  return ok && n > 0 ? n : 1000000;
}

long maxRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

QString kindName(BatchKind k) { return k == BatchKind::Transfer ? QStringLiteral("transfer") : QStringLiteral("cms"); }
int bigBatch(BatchKind k) { return k == BatchKind::Transfer ? 17 : 45; }

// ---- The operations, each run once in a program of its own. ----

struct Quiet : TEdiReport {
  int rows = 0, errors = 0;
  QString error;
  void ShowRecvInfo(const TRecvInfo&) override { ++rows; }
  void ShowRecvInfoRemark(const TRecvInfo& info, const QString&) override {
    if (info.Kind >= 0) ++rows;
    else ++errors;
  }
  void ShowStatus(const QString&) override {}
  void ShowError(const QString& text) override {
    ++errors;
    error = text;
  }
};

struct Outcome {
  double ms = 0;
  double extraMs = -1;  // the scroll to the end, for the window
  QString failure;
};

double since(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

Outcome runOp(const QString& op, BatchKind kind, const QString& home, int lines) {
  Outcome out;
  bench::UseHome(home);
  std::unique_ptr<TFbDM> dm = bench::OpenData(home);
  const BusinessDescriptor& business = *BusinessByKey(kindName(kind));
  DbTable& batches = dm->table(business.masterTable);
  DbTable& lineTable = dm->table(business.lineTable);
  QElapsedTimer t;
  if (op == QLatin1String("prepare")) {
    Quiet report;
    t.start();
    TSendPreparation prep(*dm, report);
    if (!prep.PrepareSendFiles() || !dm->MarkSent(prep.written())) out.failure = QStringLiteral("prepare: ") + report.error;
    out.ms = since(t);
    if (prep.written().count(business.lineTable) != lines) out.failure = QStringLiteral("lines missing from the file");
    return out;
  }
  if (op == QLatin1String("receive")) {
    Quiet report;
    t.start();
    ProcessRecvFilesIn(home + QStringLiteral("/Recv/"), *dm, report);
    out.ms = since(t);
    if (report.rows != 1 || report.errors != 0) out.failure = QStringLiteral("the answer was not applied ") + report.error;
    return out;
  }
  // The rest works on the big batch as the windows do: chosen in the batch
  // table, its lines following.
  dm->ReopenAllTables();
  t.start();
  if (!batches.locate({QStringLiteral("ID")}, {bigBatch(kind)})) {
    out.failure = QStringLiteral("no big batch");
    return out;
  }
  if (op == QLatin1String("window")) {
    std::unique_ptr<LinesWindow> w;
    if (kind == BatchKind::Transfer) w = std::make_unique<TfmTranSub>(*dm);
    else w = std::make_unique<TfmCMSSub>(*dm);
    w->show();
    QApplication::processEvents();
    out.ms = since(t);
    QAbstractItemModel* model = w->grid()->model();
    if (model->rowCount() != lines) out.failure = QStringLiteral("the window shows %1 lines").arg(model->rowCount());
    QElapsedTimer s;
    s.start();
    w->grid()->setCurrentIndex(model->index(model->rowCount() - 1, 0));
    w->grid()->scrollToBottom();
    QApplication::processEvents();
    out.extraMs = since(s);
    if (lineTable.recNo() != lines - 1) out.failure = QStringLiteral("the last line is not current");
    w->close();
    return out;
  }
  const QString file = home + QStringLiteral("/out.") + op;
  if (op == QLatin1String("sheet")) {
    const int rows = kind == BatchKind::Transfer ? ExportTable(5, lineTable, file)
                                                 : ExportTable(LineTableExportMode(business.lineTable), lineTable, file);
    out.ms = since(t);
    if (rows != lines) out.failure = QStringLiteral("%1 rows exported").arg(rows);
    return out;
  }
  TFBPrintOption o;
  o.toPrinter = false;
  o.fileName = file;
  o.fileKind = op == QLatin1String("pdf") ? FilePdf : FileText;
  o.style = op == QLatin1String("pdf") ? StyleList : StyleFull;
  const bool done = PrintCurrentBatch(*dm, business, o, [](const report::Form&, const report::ReportData&) { return false; });
  out.ms = since(t);
  if (!done || QFileInfo(file).size() == 0) out.failure = QStringLiteral("nothing written");
  if (op == QLatin1String("text") && QFileInfo(file).size() < qint64(lines) * 100)
    out.failure = QStringLiteral("the text export is short");
  return out;
}

void prepareFor(const QString& op, BatchKind kind, const QString& home, int lines);

int childMain(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList a = app.arguments();
  const QString op = a.value(2);
  const BatchKind kind = a.value(3) == QLatin1String("cms") ? BatchKind::Cms : BatchKind::Transfer;
  const QString home = a.value(4);
  const int lines = a.value(5).toInt();
  if (op == QLatin1String("build")) {
    bench::BuildBatch(home, kind, lines);
    return 0;
  }
  if (op == QLatin1String("setup")) {
    prepareFor(a.value(6), kind, home, lines);
    return 0;
  }
  const long before = maxRssKb();
  Outcome o;
  try {
    o = runOp(op, kind, home, lines);
  } catch (const std::exception& e) {
    o.failure = QString::fromUtf8(e.what());
  }
  const long after = maxRssKb();
  std::printf("RESULT %.3f %.3f %ld %ld %s\n", o.ms, o.extraMs, after - before, after,
              o.failure.toUtf8().replace('\n', ' ').constData());
  std::fflush(stdout);
  return 0;
}

// ---- The benchmarks. ----
// A program started from this one begins with this one's peak (the kernel
// carries it over the start of a new program), so this one stays small:
// the databases and answers are made by programs of their own too, and
// every operation's baseline, taken once its program has started, lies
// above what it inherited.

QByteArray runChild(const QStringList& args, QByteArray* errors = nullptr) {
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--op")} + args);
  p.waitForFinished(-1);
  if (errors) *errors = p.readAllStandardError();
  return p.readAllStandardOutput();
}

struct Built {
  std::unique_ptr<QTemporaryDir> dir;
  QString home;
};

const Built& fixture(BatchKind kind, int lines) {
  static std::map<std::pair<int, int>, Built> built;
  Built& b = built[{static_cast<int>(kind), lines}];
  if (!b.dir) {
    b.dir = std::make_unique<QTemporaryDir>();
    b.home = b.dir->path() + QStringLiteral("/home");
    QDir().mkpath(b.home);
    runChild({QStringLiteral("build"), kindName(kind), b.home, QString::number(lines)});
  }
  return b;
}

// A copy of the fixture's folder for an operation that writes.
QString copyHome(const QString& from, const QString& to) {
  QDir().mkpath(to + QStringLiteral("/Data"));
  for (const QString& sub : {QString(), QStringLiteral("/Data")}) {
    const QDir d(from + sub);
    for (const QString& f : d.entryList(QDir::Files)) QFile::copy(d.filePath(f), to + sub + QLatin1Char('/') + f);
  }
  return to;
}

void prepareFor(const QString& op, BatchKind kind, const QString& home, int lines) {
  if (op != QLatin1String("receive")) return;
  // The batch as the send left it, and the answer in the receive folder.
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("million-setup"));
    db.setDatabaseName(home + QStringLiteral("/Data/Orvan.db"));
    db.open();
    QSqlQuery q(db);
    const bool transfer = kind == BatchKind::Transfer;
    q.exec(transfer ? QStringLiteral("UPDATE Trans SET State = 2 WHERE ID = 17")
                    : QStringLiteral("UPDATE Cms SET State = 2 WHERE ID = 45"));
    q.exec(transfer ? QStringLiteral("UPDATE TranSub SET State = 2") : QStringLiteral("UPDATE CmsSub SET State = 2"));
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("million-setup"));
  QFile f(home + QStringLiteral("/Recv/") + bench::AnswerFileName(kind));
  f.open(QIODevice::WriteOnly);
  f.write(bench::Answer(kind, lines));
}

std::map<QString, double> g_times;  // "transfer/prepare/100000" -> ms

void runInChild(benchmark::State& state, const QString& op, BatchKind kind, int lines) {
  const Built& b = fixture(kind, lines);
  QTemporaryDir scratch;
  const bool writes = op == QLatin1String("prepare") || op == QLatin1String("receive");
  const QString home = writes ? copyHome(b.home, scratch.path()) : b.home;
  if (writes) {
    QDir().mkpath(home + QStringLiteral("/Recv/Old"));
    runChild({QStringLiteral("setup"), kindName(kind), home, QString::number(lines), op});
  }
  for (auto _ : state) {
    QByteArray errors;
    const QList<QByteArray> words =
        runChild({op, kindName(kind), home, QString::number(lines)}, &errors).trimmed().split(' ');
    const int at = static_cast<int>(words.indexOf("RESULT"));
    if (at < 0 || words.size() < at + 5) {
      state.SkipWithError(QByteArray("the operation did not finish: " + errors.right(400)).constData());
      break;
    }
    const double ms = words[at + 1].toDouble();
    const double extra = words[at + 2].toDouble();
    const QByteArray failure = words.mid(at + 5).join(' ');
    if (!failure.isEmpty()) {
      state.SkipWithError(failure.constData());
      break;
    }
    state.SetIterationTime(ms / 1000);
    state.counters["peak_MB"] = words[at + 3].toDouble() / 1024;
    state.counters["rss_MB"] = words[at + 4].toDouble() / 1024;
    state.counters["lines"] = lines;
    if (extra >= 0) state.counters["scroll_ms"] = extra;
    const QString key = kindName(kind) + QLatin1Char('/') + op;
    g_times[key + QLatin1Char('/') + QString::number(lines)] = ms;
    const auto tenth = g_times.find(key + QLatin1Char('/') + QString::number(lines / 10));
    if (tenth != g_times.end() && tenth->second > 0) state.counters["x_tenth"] = ms / tenth->second;
  }
}

void registerAll() {
  const int big = bigLines();
  for (BatchKind kind : {BatchKind::Transfer, BatchKind::Cms}) {
    const std::string k = kindName(kind).toStdString();
    auto add = [&](const char* op, int lines) {
      benchmark::RegisterBenchmark(("Million/" + k + "/" + op + "/" + std::to_string(lines)).c_str(),
                                   [op, kind, lines](benchmark::State& s) {
                                     runInChild(s, QString::fromLatin1(op), kind, lines);
                                   })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->UseManualTime();
    };
    add("prepare", big / 10);
    add("prepare", big);
    add("receive", big / 10);
    add("receive", big);
    add("window", big / 10);
    add("window", big);
    add("text", big);
    add("sheet", big);
    add("pdf", big);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc > 1 && std::string(argv[1]) == "--op") return childMain(argc, argv);
  QCoreApplication app(argc, argv);
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

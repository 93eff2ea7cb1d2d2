// orvanctl import and export: a company's file converted into the lines of
// a fund-transfer batch with a stored layout, and a batch's lines written to
// a workbook, for scheduled runs.
#include <QFileInfo>
#include <QSqlQuery>

#include "batches/batchops.h"
#include "common/ctlcommand.h"
#include "common/paths.h"
#include "convert/spreadsheet.h"
#include "convert/workbook.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "transfer/transconvert.h"
#include "transfer/transops.h"

namespace orvan {

namespace {

std::unique_ptr<TFbDM> openDatabase(CtlContext& ctx) {
  std::unique_ptr<TFbDM> dm = OpenCtlDatabase(ctx);
  if (dm && !dm->ReopenAllTables()) {
    ctx.err << "orvanctl: the database cannot be opened\n";
    return nullptr;
  }
  return dm;
}

// "--name VALUE" pairs and the remaining words.
struct Args {
  QHash<QString, QString> options;
  QStringList words;
  bool ok = true;
};
Args parse(const QStringList& args, const QStringList& names) {
  Args a;
  for (int i = 0; i < args.size(); ++i) {
    if (names.contains(args[i])) {
      if (i + 1 >= args.size()) {
        a.ok = false;
      } else {
        a.options.insert(args[i], args[i + 1]);
        ++i;
      }
    } else if (args[i].startsWith(QLatin1String("--"))) {
      a.ok = false;
    } else {
      a.words << args[i];
    }
  }
  return a;
}

// The batch's row current in the batches table; false when there is none.
bool findBatch(TFbDM& dm, CtlContext& ctx, const QString& idText, int& id) {
  bool ok = false;
  id = idText.toInt(&ok);
  if (!ok || !dm.tblTrans().locate({QStringLiteral("ID")}, {id})) {
    ctx.err << "orvanctl: no fund-transfer batch " << idText << '\n';
    return false;
  }
  return true;
}

}  // namespace

int CtlImport(CtlContext& ctx) {
  const Args a = parse(ctx.args, {QStringLiteral("--layout"), QStringLiteral("--batch")});
  if (!a.ok || a.words.size() != 1 || !a.options.contains(QStringLiteral("--layout")) ||
      !a.options.contains(QStringLiteral("--batch"))) {
    ctx.err << "usage: orvanctl import --layout NAME FILE --batch ID\n";
    return 2;
  }
  std::unique_ptr<TFbDM> dm = openDatabase(ctx);
  if (!dm) return 1;
  int id = 0;
  if (!findBatch(*dm, ctx, a.options.value(QStringLiteral("--batch")), id)) return 1;
  const ConversionLayout layout = FindLayout(dm->table(QStringLiteral("CatchTrs")), a.options.value(QStringLiteral("--layout")));
  if (layout.id == 0) {
    ctx.err << "orvanctl: no conversion layout named " << a.options.value(QStringLiteral("--layout")) << '\n';
    return 1;
  }
  DbTable& batches = dm->tblTrans();
  const int state = batches.toInt(QStringLiteral("State"));
  if (state >= 2) {
    ctx.err << "orvanctl: batch " << id << " has been sent; its lines stay as they are\n";
    return 1;
  }
  LineBatch batch{id, batches.text(QStringLiteral("BankID")).trimmed(),
                  batches.value(QStringLiteral("TrsDate")).toDate().toString(QStringLiteral("yyyyMMdd")),
                  batches.text(QStringLiteral("CodeA")).trimmed()};
  BatchOperations ops(*dm, TransferBusiness(), TransferBatchRules());
  // Questions take their default answer: an account the library refuses is
  // listed, not stored.
  const TransferImport r = RunTransferImport(*dm, batch, layout, a.words.first(), ops.highestLineId(id));
  ops.recount(id);
  batches.locate({QStringLiteral("ID")}, {id});
  CalcBackCode(*dm);
  ctx.out << "records " << r.processed << "\nstored " << r.stored << "\nerrors " << r.errors.size() << '\n';
  if (!r.errors.isEmpty()) ctx.out << "error list " << ErrorListPath() << '\n';
  return r.completed ? 0 : 1;
}

int CtlExport(CtlContext& ctx) {
  const Args a = parse(ctx.args, {QStringLiteral("--batch")});
  if (!a.ok || a.words.size() != 1 || !a.options.contains(QStringLiteral("--batch"))) {
    ctx.err << "usage: orvanctl export --batch ID FILE.xlsx\n";
    return 2;
  }
  std::unique_ptr<TFbDM> dm = openDatabase(ctx);
  if (!dm) return 1;
  int id = 0;
  if (!findBatch(*dm, ctx, a.options.value(QStringLiteral("--batch")), id)) return 1;
  try {
    const int rows = ExportTable(5, dm->tblTranSub(), a.words.first());
    ctx.out << "lines " << rows << '\n';
  } catch (const std::exception& e) {
    ctx.err << "orvanctl: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace orvan

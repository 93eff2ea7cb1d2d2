// orvanctl import and export: a company's file converted into the lines of
// a fund-transfer batch with a stored layout, and a batch's lines written to
// a workbook, for scheduled runs.
#include <QFileInfo>
#include <QSqlQuery>

#include "batches/batchops.h"
#include "business/business.h"
#include "common/ctlcommand.h"
#include "common/paths.h"
#include "convert/lineimport.h"
#include "convert/spreadsheet.h"
#include "convert/workbook.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "transfer/transconvert.h"
#include "transfer/transops.h"

namespace orvan {

namespace {

// A null from OpenCtlDatabase is passed through with no message of its own here, while a database
// whose tables cannot all be reopened is reported and dropped, so callers only test for null and
// exit with 1.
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
// An argument listed in names takes the next argument as its value, even one starting with "--",
// and a repeated name keeps its last value because insert replaces. A listed name with nothing
// after it, or any other word starting with "--", clears ok, but parsing goes on. For example,
// "--batch 7 pay.csv" gives options {--batch: 7} and words [pay.csv].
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
  // When the ID text is not a number the lookup is skipped. On success the batch row is left
  // current in tblTrans, and CtlImport relies on this when it reads State, BankID, TrsDate and
  // CodeA.
  if (!ok || !dm.tblTrans().locate({QStringLiteral("ID")}, {id})) {
    ctx.err << "orvanctl: no fund-transfer batch " << idText << '\n';
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Another business's import, through the run its folder registered.
int importOther(CtlContext& ctx, const CtlLineImport& import, const Args& a) {
  bool ok = false;
  // Only the form of the ID is checked here: no batch row is looked up before import.run is
  // called.
  const int id = a.options.value(QStringLiteral("--batch")).toInt(&ok);
  if (!ok) {
    ctx.err << "orvanctl: no " << import.business << " batch " << a.options.value(QStringLiteral("--batch")) << '\n';
    return 1;
  }
  std::unique_ptr<TFbDM> dm = openDatabase(ctx);
  if (!dm) return 1;
  // Each business looks up its layout in its own table, and an id of 0 means no layout of that
  // name was found.
  const ConversionLayout layout = FindLayout(dm->table(import.layoutTable), a.options.value(QStringLiteral("--layout")));
  if (layout.id == 0) {
    ctx.err << "orvanctl: no conversion layout named " << a.options.value(QStringLiteral("--layout")) << '\n';
    return 1;
  }
  LineImport done;
  QString why;
  try {
    // a.words holds exactly one word because CtlImport checked it before calling here. A false
    // return with its reason and a thrown exception both end with exit code 1.
    if (!import.run(*dm, id, layout, a.words.first(), done, &why)) {
      ctx.err << "orvanctl: " << why << '\n';
      return 1;
    }
  } catch (const std::exception& e) {
    ctx.err << "orvanctl: " << e.what() << '\n';
    return 1;
  }
  ctx.out << "stored " << done.stored << '\n';
  if (!done.refusal.isEmpty()) ctx.out << "refused " << done.refusal << '\n';
  if (!done.failure.isEmpty()) ctx.out << "failed " << done.failure << '\n';
  // The run exits with 1 when anything was refused or failed, even if some lines were stored.
  return done.refused || !done.failure.isEmpty() ? 1 : 0;
}

}  // namespace

int CtlImport(CtlContext& ctx) {
  const Args a = parse(ctx.args, {QStringLiteral("--layout"), QStringLiteral("--batch"), QStringLiteral("--business")});
  const QString business = a.options.value(QStringLiteral("--business"), QStringLiteral("transfer"));
  // An unknown business leaves other null, and the check below turns that into the usage message.
  const CtlLineImport* other = business == QLatin1String("transfer") ? nullptr : CtlLineImportOf(business);
  // Usage errors return 2, which keeps them apart from the runtime failures that return 1.
  if (!a.ok || a.words.size() != 1 || !a.options.contains(QStringLiteral("--layout")) ||
      !a.options.contains(QStringLiteral("--batch")) || (business != QLatin1String("transfer") && !other)) {
    ctx.err << "usage: orvanctl import --layout NAME FILE --batch ID [--business transfer|"
            << CtlLineImportBusinesses().join(QLatin1Char('|')) << "]\n";
    return 2;
  }
  if (other) return importOther(ctx, *other, a);
  std::unique_ptr<TFbDM> dm = openDatabase(ctx);
  if (!dm) return 1;
  int id = 0;
  if (!findBatch(*dm, ctx, a.options.value(QStringLiteral("--batch")), id)) return 1;
  // Transfer layouts come from the CatchTrs table.
  const ConversionLayout layout = FindLayout(dm->table(QStringLiteral("CatchTrs")), a.options.value(QStringLiteral("--layout")));
  if (layout.id == 0) {
    ctx.err << "orvanctl: no conversion layout named " << a.options.value(QStringLiteral("--layout")) << '\n';
    return 1;
  }
  DbTable& batches = dm->tblTrans();
  const int state = batches.toInt(QStringLiteral("State"));
  // A State of 2 or more counts as sent, and the import stops before any line is touched.
  if (state >= 2) {
    ctx.err << "orvanctl: batch " << id << " has been sent; its lines stay as they are\n";
    return 1;
  }
  // The batch's bank, date and company code are copied once, with the date as eight digits in
  // year, month, day order.
  LineBatch batch{id, batches.text(QStringLiteral("BankID")).trimmed(),
                  batches.value(QStringLiteral("TrsDate")).toDate().toString(QStringLiteral("yyyyMMdd")),
                  batches.text(QStringLiteral("CodeA")).trimmed()};
  BatchOperations ops(*dm, TransferBusiness(), TransferBatchRules());
  // Questions take their default answer: an account the library refuses is
  // listed, not stored.
  const TransferImport r = RunTransferImport(*dm, batch, layout, a.words.first(), ops.highestLineId(id));
  // Once the import has run, the batch's counts are recalculated and its row is located again, so
  // that CalcBackCode works on this batch's row whatever the import left current.
  ops.recount(id);
  batches.locate({QStringLiteral("ID")}, {id});
  CalcBackCode(*dm);
  ctx.out << "records " << r.processed << "\nstored " << r.stored << "\nerrors " << r.errors.size() << '\n';
  if (!r.errors.isEmpty()) ctx.out << "error list " << ErrorListPath() << '\n';
  // The exit code follows r.completed alone: errors listed in the error file do not by themselves
  // make it 1.
  return r.completed ? 0 : 1;
}

int CtlExport(CtlContext& ctx) {
  const Args a = parse(ctx.args, {QStringLiteral("--batch"), QStringLiteral("--business")});
  const QString business = a.options.value(QStringLiteral("--business"), QStringLiteral("transfer"));
  const BusinessDescriptor* descriptor = BusinessByKey(business);
  // Only a known business whose descriptor names both a line table and a link column can be
  // exported, and any other key gets the usage message.
  const bool batches = descriptor && !descriptor->lineTable.isEmpty() && !descriptor->linkColumn.isEmpty();
  if (!a.ok || a.words.size() != 1 || !a.options.contains(QStringLiteral("--batch")) || !batches) {
    ctx.err << "usage: orvanctl export --batch ID [--business KEY] FILE.xlsx\n";
    return 2;
  }
  std::unique_ptr<TFbDM> dm = openDatabase(ctx);
  if (!dm) return 1;
  int id = 0;
  if (business != QLatin1String("transfer")) {
    // Another business's lines with the titles of its line table.
    bool ok = false;
    id = a.options.value(QStringLiteral("--batch")).toInt(&ok);
    // The batch must exist as a row in the business's master table before its line table is
    // written out.
    if (!ok || !dm->table(descriptor->masterTable).locate({QStringLiteral("ID")}, {id})) {
      ctx.err << "orvanctl: no " << business << " batch " << a.options.value(QStringLiteral("--batch")) << '\n';
      return 1;
    }
    try {
      const int rows = ExportTable(LineTableExportMode(descriptor->lineTable), dm->table(descriptor->lineTable),
                                   a.words.first());
      ctx.out << "lines " << rows << '\n';
    } catch (const std::exception& e) {
      ctx.err << "orvanctl: " << e.what() << '\n';
      return 1;
    }
    return 0;
  }
  // For transfers, findBatch makes the batch current in tblTrans before tblTranSub is exported; a
  // missing batch returns 1 before any file is written.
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

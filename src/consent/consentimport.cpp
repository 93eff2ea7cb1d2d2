/*
 * Checks and imports bulk consent rows for the register table TongRegister, and loads a consent
 * text file into a grid by a layout stored in TongRegisterConv. CheckConsentImport works on a copy
 * of the grid: it normalises each cell through ImportFieldValidator, writes the normalised value
 * back, and sorts faults into errors (which block the import) and account rechecks (which do not).
 * ImportConsentGrid then takes a grid, normally the checked one, and appends each row that is not
 * already registered with status 0. It writes a per-row report to Temp/출금동의신청.txt in CP949. Row 0
 * of every grid holds the titles and is skipped by both passes.
 */
#include "consent/consentimport.h"

#include <QDir>
#include <QSqlQuery>

#include "common/files.h"
#include "common/fixedwidth.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/wait.h"
#include "consent/consentregister.h"
#include "convert/layoutkinds.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/atomicfile.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "send/recordlayout.h"
#include "transfer/transrules.h"

namespace orvan {
namespace {

// Returns the first column of the query's rows, trimmed and sorted; used to give the validator the
// known institution codes and bank IDs.
QStringList sortedColumn(TFbDM& dm, const QString& sql) {
  QStringList out;
  QSqlQuery q = ExecSql(dm.db(), sql);
  while (q.next()) out << q.value(0).toString().trimmed();
  out.sort();
  return out;
}

// Joins numbers with commas, e.g. {3, 4} gives "3,4"; used to list the 1-based column numbers of a
// faulty row.
QString joined(const QList<int>& numbers) {
  QStringList s;
  for (int n : numbers) s << QString::number(n);
  return s.join(QLatin1Char(','));
}

// Grid column indexes, in the order of the source titles; columnCount (10) is the width every row
// is padded to.
enum Column { cName, cInstitution, cBank, cAccount, cPayer, cJumin, cDate, cDay, cBranch, cCheck, columnCount };

}  // namespace

const QStringList& consentSourceTitles() { return ConsentLayouts().items; }

QString ConsentImportCheck::status() const {
  return QStringLiteral(" 전체=[%1],오류=[%2]").arg(dataRows).arg(errors.size());
}

ConsentImportCheck CheckConsentImport(TFbDM& dm, const StringGrid& source, int mode) {
  ConsentImportCheck out;
  out.grid = source;
  const QStringList corCodes = sortedColumn(dm, QStringLiteral("SELECT CorCode FROM KiGwan"));
  const QStringList bankIds = sortedColumn(dm, QStringLiteral("SELECT ID FROM BankCode"));
  ImportFieldValidator validator(corCodes, bankIds);
  const QString today = Today().toString(QStringLiteral("yyyyMMdd"));
  for (int r = 1; r < out.grid.rowCount(); ++r) {
    QStringList& row = out.grid.rows[r];
    while (row.size() < columnCount) row << QString();
    ++out.dataRows;
    // r + 1 is the sheet's row number, because grid row 0 holds the titles; grid row 1 is reported
    // as "2행".
    const QString label = QStringLiteral("[%1행[%2]: ").arg(r + 1).arg(row[cName].trimmed());
    // A row without an institution is only looked at for the key columns.
    const bool whole = !row[cInstitution].trimmed().isEmpty();
    QList<int> columns;
    QStringList texts;
    bool bankOk = false;
    // A whole row runs from column 0 to cCheck; a row without an institution runs only from
    // cInstitution through cPayer (institution, bank, account, payer), so its name and later
    // columns go unchecked.
    for (int c = whole ? 0 : 1; c <= (whole ? cCheck : cPayer); ++c) {
      QString normal;
      // mode == 1 makes the validator take text-file fields as they stand; the normalised value
      // always replaces the cell, valid or not, so the grid holds what would be stored.
      bool ok = validator.validate(mode == 1, c, row[c], normal);
      row[c] = normal;
      // cBank comes before cAccount in the loop, so bankOk is already known when the account is
      // checked.
      if (c == cBank) bankOk = ok;
      // Digits alone are not an account: the bank's own rules (length,
      // check digit) are asked as the transfer import asks them.
      if (ok && mode == 0 && c == cAccount && bankOk && !IsAccountNoValid(validator.currentBank(), normal)) ok = false;
      if (ok) continue;
      // In mode 0 a bad account goes to recheck, not errors, so it does not block canApply; its
      // line lists the faults found so far plus the account column, e.g. a bad bank (3) and then
      // the account give "3,4열".
      if (c == cAccount && mode == 0) {
        QList<int> so = columns;
        so << c + 1;
        out.recheck << label + joined(so) + QStringLiteral("열]=") + normal;
        continue;
      }
      columns << c + 1;
      texts << normal;
    }
    // The resident-number rule runs for every row and mode, after the column loop, using the bank
    // of the row's institution; a banned number adds column 7.
    if (JuminBanned(dm.BankOfInstitution(row[cInstitution].trimmed()), row[cJumin].trimmed(), today)) {
      columns << cJumin + 1;
      texts << row[cJumin];
    }
    if (!columns.isEmpty()) {
      // The label is fitted to 30 bytes in CP949, where a Hangul character takes two bytes, before
      // it is decoded back.
      const QByteArray head = PadText(cp949::encode(label + joined(columns) + QStringLiteral("열]")), 30, true);
      out.errors << cp949::decode(head) + QStringLiteral("= ") + texts.join(QLatin1Char(','));
    }
  }
  return out;
}

ConsentImportResult ImportConsentGrid(TFbDM& dm, const StringGrid& grid, const QString& caption,
                                      const QString& fileName, const QString& layoutName) {
  ConsentImportResult result;
  WriteLog(caption + QStringLiteral(" 자료변환시작") + QStringLiteral(", FileName ") + fileName);
  ShowWait(QStringLiteral("자료 변환 중...현재 %1건 처리").arg(0));
  DbTable table(dm.db().connectionName(), QStringLiteral("TongRegister"));
  table.open();
  for (int r = 1; r < grid.rowCount(); ++r) {
    // Cells are read from the grid passed in, trimmed, so the caller should pass the checked grid
    // whose cells are already normalised.
    auto cell = [&](int c) { return grid.cell(r, c).trimmed(); };
    const QString institution = cell(cInstitution), bank = cell(cBank);
    // The account keeps only its digits, and the payer is upper-cased, before the duplicate
    // lookup, because ConsentExists compares values exactly.
    const QString account = QString::fromLatin1(DigitsOnly(cp949::encode(cell(cAccount))));
    const QString payer = cell(cPayer).toUpper();
    const QString key = QStringLiteral("= 기관:%1, 은행:%2, 계좌:%3, 납부자:%4").arg(institution, bank, account, payer);
    if (ConsentExists(dm, institution, bank, payer, account)) {
      // Row numbers in this report are grid indexes (the first data row is 1), unlike the check's
      // sheet numbers.
      result.report << QStringLiteral("-->[중복]행번호:[%1]").arg(r) + key;
      continue;
    }
    try {
      table.append();
      table.setValue(QStringLiteral("NAME"), cell(cName));
      table.setValue(QStringLiteral("Giganid"), institution);
      table.setValue(QStringLiteral("Bankcd"), bank);
      table.setValue(QStringLiteral("Bankno"), account);
      table.setValue(QStringLiteral("DisplayBankno"), account.isEmpty() ? QString() : HyphenateAccountNo(bank, account));
      table.setValue(QStringLiteral("NapbuNO"), payer);
      table.setValue(QStringLiteral("JuminNO"), cell(cJumin));
      const QDate requested = DateOf(cell(cDate));
      table.setValue(QStringLiteral("RequestDate"),
                     requested.isValid() ? QDateTime(requested, QTime(0, 0)) : Now());
      if (!cell(cDay).isEmpty()) table.setValue(QStringLiteral("Autoichedate"), cell(cDay).toInt());
      table.setValue(QStringLiteral("BanksubCD"), cell(cBranch));
      table.setValue(QStringLiteral("CheckJumin"), cell(cCheck).toUpper() == QLatin1String("Y"));
      // Status 0 makes the new consent wait for registration, so the next send preparation will
      // request it.
      table.setValue(QStringLiteral("Status"), 0);
      table.post();
      result.report << QStringLiteral("[신규]행번호:[%1]").arg(r) + key;
      ShowWait(QStringLiteral("자료 변환 중...현재 %1건 처리").arg(++result.stored));
    } catch (const std::exception&) {
      // A failed append or post is cancelled so the next row's append starts from a clean table
      // state; the report line then lists every cell of the row on its own line.
      if (table.state() == DbTable::Insert) table.cancel();
      QString line = QStringLiteral("행:[%1]").arg(r);
      for (int c = 0; c < columnCount; ++c) line += QStringLiteral("\r\n") + grid.cell(r, c);
      result.report << line;
    }
  }
  table.close();
  WriteLog(caption + QStringLiteral(" 자료변환") + QStringLiteral(", Name ") + layoutName + QStringLiteral(", Cnt ") +
           QString::number(result.stored) + QStringLiteral(", Error ") + QString::number(result.report.size()));
  CloseWait();
  DbTable::noteExternalWrite(QStringLiteral("TongRegister"));
  if (!result.report.isEmpty()) {
    const QString dir = paths().applicationDir + QStringLiteral("Temp/");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("출금동의신청.txt");
    QString error;
    // A report file that cannot be written is only reported, and reportPath stays empty; the rows
    // already stored are kept.
    if (WriteFileAtomically(path, cp949::encode(result.report.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")),
                            &error)) {
      result.reportPath = path;
      InfoBox(QStringLiteral("총 %1 건의 자료입니다.\r\r자세한 내역은 파일 \"%2\"를 참조하시기 바랍니다.")
                  .arg(result.report.size())
                  .arg(path));
    } else {
      ReportError(QStringLiteral("%1 파일을 저장할 수 없습니다. (%2)").arg(path, error));
    }
  }
  InfoBox(QStringLiteral("%1 건의 자료가 변환되었습니다.").arg(result.stored));
  return result;
}

bool ReadConsentTextFile(TFbDM& dm, const QString& layoutName, const QString& path, StringGrid& grid) {
  QStringList columns{QStringLiteral("LEN")};
  for (int i = 1; i <= 10; ++i) columns << QStringLiteral("FIELD%1S").arg(i) << QStringLiteral("FIELD%1N").arg(i);
  // Columns come back as LEN, then a start and a size per field, so field i is at value 1 + 2i
  // (start) and 2 + 2i (size).
  QSqlQuery q = ExecSql(dm.db(),
                        QStringLiteral("SELECT %1 FROM TongRegisterConv WHERE NAME = ?").arg(columns.join(QLatin1Char(','))),
                        {layoutName});
  if (!q.next()) return false;
  const QStringList& titles = consentSourceTitles();
  StringGrid layout;
  // The layout grid has a heading row, then one row per source column with its title, start and
  // size, in the order of consentSourceTitles.
  layout.rows << QStringList{QStringLiteral(" "), QStringLiteral("시 작"), QStringLiteral("크 기")};
  for (int i = 0; i < 10; ++i)
    layout.rows << QStringList{titles[i], q.value(1 + 2 * i).toString(),
                               q.value(2 + 2 * i).toString()};
  return LoadFixedWidthIntoGrid(1, path, layout, grid);
}

}  // namespace orvan

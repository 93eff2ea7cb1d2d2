// Workbooks written by the exports and read back by our reader and by an
// independent one (openpyxl), hand-made .xlsx parts, .xls and .csv files.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include "batches/batchtest.h"
#include "convert/sheetreader.h"
#include "convert/spreadsheet.h"
#include "convert/workbook.h"
#include "platform/cp949.h"

namespace orvan::test {
namespace {

// Runs a python snippet with Debian's interpreter; its standard output.
QString python(const QString& script, const QStringList& args = {}) {
  // Failures are EXPECTs, not ASSERTs, so the caller still gets whatever output there was; the
  // interpreter gets sixty seconds.
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A zip written entry by entry, for hand-made workbooks.
void writeZip(const QString& file, const QList<QPair<const char*, QByteArray>>& entries) {
  // ZIP_TRUNCATE discards what the file held, so calling this again on the same path replaces the
  // workbook.
  int error = 0;
  zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  // libzip reads the buffers it was given (freep 0, so not copied) only at zip_close; keep holds
  // every entry's bytes until then.
  std::vector<QByteArray> keep;
  for (const auto& [name, data] : entries) {
    keep.push_back(data);
    zip_source_t* s = zip_source_buffer(z, keep.back().constData(), keep.back().size(), 0);
    // ZIP_FL_OVERWRITE replaces an entry of the same name instead of failing.
    ASSERT_GE(zip_file_add(z, name, s, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

class SheetTest : public BatchTest {
 protected:
  QString file(const QString& name) const { return home() + name; }
};

// Three lines in batch 7: leading zeros, hyphenated accounts and a 19-digit payer number must come
// back as text.
TEST_F(SheetTest, LinesExportKeepsTextCellsAndReadsBackTheSame) {
  addBatch(7, QStringLiteral("04"), 1);
  sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, Jumin, TrsWon, State) VALUES "
                     "(7, 1, '04', '012-34-5678-901', '홍길동', '00123', '800101-1234567', 50000, 1),"
                     "(7, 2, '11', '301-0000-0001-11', '김영희', '', '', 1234567, 3),"
                     "(7, 3, '81', '00000000001234', '', '0000000000000000007', '', 0, 0)"));
  reload();
  DbTable& lines = dm_->tblTranSub();
  dm_->tblTrans().locate({QStringLiteral("ID")}, {7});
  ASSERT_EQ(lines.rowCount(), 3);
  const QString out = file(QStringLiteral("lines.xlsx"));
  // All 3 lines are exported; the sheet gets a title row plus 3 data rows.
  EXPECT_EQ(ExportTable(5, lines, out), 3);

  const QList<QStringList> rows = ReadXlsx(out).dense();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0], TableExportModeOf(5)->titles);
  EXPECT_EQ(rows[1].value(1), QStringLiteral("04"));
  EXPECT_EQ(rows[1].value(2), dm_->BankName(QStringLiteral("04")));
  EXPECT_EQ(rows[1].value(3), QStringLiteral("012-34-5678-901"));
  EXPECT_EQ(rows[1].value(5), QStringLiteral("00123"));
  EXPECT_EQ(rows[1].value(7), QStringLiteral("50000"));
  EXPECT_EQ(rows[2].value(7), QStringLiteral("1234567"));
  // These stay text: as numbers they would lose their leading zeros, and 19 digits are more than a
  // double holds exactly.
  EXPECT_EQ(rows[3].value(3), QStringLiteral("00000000001234"));
  EXPECT_EQ(rows[3].value(5), QStringLiteral("0000000000000000007"));
  EXPECT_EQ(rows[3].value(7), QStringLiteral("0"));

  // An independent reader sees the same: sheet, titles, text cells, formats.
  const QString seen = python(QStringLiteral(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb.active\n"
      "print(wb.sheetnames[0], ws.max_row)\n"
      "print('|'.join(c.value for c in ws[1]))\n"
      "for a in ('D2', 'F2', 'D4', 'F4', 'H2'):\n"
      "  c = ws[a]\n"
      "  print(a, c.data_type, repr(c.value), c.number_format)\n"), {out});
  // openpyxl sees the sheet Corvane with 4 rows, the id cells as strings ("s") formatted "0_ ",
  // and the amount as a number in a won format.
  EXPECT_EQ(seen,
            QStringLiteral("Corvane 4\n"
                           "출금동의|은행코드|은행명|계좌번호|이름|납부자번호|주민번호|이체금액|상태|불능사유\n"
                           "D2 s '012-34-5678-901' 0_ \n"
                           "F2 s '00123' 0_ \n"
                           "D4 s '00000000001234' 0_ \n"
                           "F4 s '0000000000000000007' 0_ \n"
                           "H2 n 50000 \"₩\"#,##0\n"));
}

// The register window's own DbTable on TongRegister is exported, not one of dm_'s tables.
TEST_F(SheetTest, ConsentRegisterExport) {
  sql(QStringLiteral("INSERT INTO TongRegister (Giganid, Bankcd, Bankno, NapbuNO, Status, NAME, JuminNO, Senddate, "
                     "ResultCD, DisplayBankno) VALUES ('0000012345', '04', '01234567890123', '0099', 2, '홍길동', "
                     "'800101', '2026-12-01 10:00:00', 0, '012345-67-890123')"));
  // The register window keeps its own table object on the table.
  DbTable t(dm_->db().connectionName(), QStringLiteral("TongRegister"));
  t.open();
  const QString out = file(QStringLiteral("consents.xlsx"));
  EXPECT_EQ(ExportTable(1, t, out), 1);
  const QList<QStringList> rows = ReadXlsx(out).dense();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], TableExportModeOf(1)->titles);
  // Columns 1 to 6 carry the name, code, bank, the displayed account (not Bankno), payer number
  // and resident number.
  EXPECT_EQ(rows[1].mid(1, 6), (QStringList{QStringLiteral("홍길동"), QStringLiteral("0000012345"), QStringLiteral("04"),
                                            QStringLiteral("012345-67-890123"), QStringLiteral("0099"),
                                            QStringLiteral("800101")}));
  // Only the date part of Senddate is fixed; the form of the time is not checked.
  EXPECT_TRUE(rows[1].value(7).startsWith(QStringLiteral("2026-12-01")));
}

TEST_F(SheetTest, QueryExportsWriteBannerAndTitlesEvenWithoutRows) {
  QSqlQuery q(dm_->db());
  // WHERE 0 yields no rows, yet the export still writes the banner and the titles and returns 0.
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT Giganid, Bankcd, Bankno, NapbuNO FROM TongRegister WHERE 0")));
  const QString empty = file(QStringLiteral("empty.xlsx"));
  EXPECT_EQ(ExportQuery(2, q, QStringLiteral("<출금동의등록이 안된 목록>"), empty), 0);
  const QList<QStringList> rows = ReadXlsx(empty).dense();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], QStringList{QStringLiteral("<출금동의등록이 안된 목록>")});
  EXPECT_EQ(rows[1], (QStringList{QStringLiteral("업체기관코드"), QStringLiteral("은행코드"), QStringLiteral("계좌번호"),
                                  QStringLiteral("납부자번호")}));

  // The template: a merged, coloured banner; titles from the query's names;
  // a value equal to its title is left out; text keeps its zeros.
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT '홍길동' AS 이름, '000001' AS 기관코드, 42 AS 번호 "
                                    "UNION ALL SELECT '이름', '0012', 7")));
  // Padded to 120 characters so the coloured ranges up to character 103 fall inside the banner.
  QString banner = QStringLiteral("<주의 사항>");
  while (banner.size() < 120) banner += QLatin1Char('x');
  const QString tmpl = file(QStringLiteral("template.xlsx"));
  EXPECT_EQ(ExportQuery(1, q, banner, tmpl), 2);
  // The second row of the query repeats the first title, so its first cell is left out, while
  // '0012' keeps its zeros.
  const QList<QStringList> t = ReadXlsx(tmpl).dense();
  ASSERT_EQ(t.size(), 4);
  EXPECT_EQ(t[0].value(0), banner);
  EXPECT_EQ(t[1], (QStringList{QStringLiteral("이름"), QStringLiteral("기관코드"), QStringLiteral("번호")}));
  EXPECT_EQ(t[2], (QStringList{QStringLiteral("홍길동"), QStringLiteral("000001"), QStringLiteral("42")}));
  EXPECT_EQ(t[3], (QStringList{QString(), QStringLiteral("0012"), QStringLiteral("7")}));
  const QString seen = python(QStringLiteral(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "print(ws.title, [str(r) for r in ws.merged_cells.ranges], ws.row_dimensions[1].height)\n"
      "print(ws['A1'].font.b, ws['A1'].font.sz, ws['A1'].fill.fgColor.rgb, ws['J2'].fill.fgColor.rgb)\n"
      "print(ws['B3'].data_type, ws['C3'].data_type)\n"), {tmpl});
  // The banner is merged across the query's 3 columns, row 1 is 300 high, A1 is bold size 8 on a
  // yellow fill, and J2 carries a grey fill.
  EXPECT_EQ(seen, QStringLiteral("Corvane ['A1:C1'] 300.0\nTrue 8.0 FFFFFF99 FFC0C0C0\ns n\n"));
  // The coloured parts of the banner: characters 1-8 and 82-91 blue, 92-103 red.
  const QString runs = python(QStringLiteral(
      "import sys, zipfile, re, html\n"
      "x = zipfile.ZipFile(sys.argv[1]).read('xl/sharedStrings.xml').decode()\n"
      "for r in re.findall(r'<r>(.*?)</r>', x, re.S):\n"
      "  c = re.search(r'<color rgb=\"(\\w+)\"', r)\n"
      "  t = re.search(r'<t[^>]*>(.*?)</t>', r, re.S).group(1)\n"
      "  print(c.group(1) if c else '-', len(html.unescape(t)))\n"), {tmpl});
  // Run lengths 8, 73, 10, 12 and 17 add up to the 120 characters: 1-8 blue, 9-81 plain, 82-91
  // blue, 92-103 red, 104-120 plain.
  EXPECT_EQ(runs, QStringLiteral("FF0000FF 8\n- 73\nFF0000FF 10\nFFFF0000 12\n- 17\n"));
}

// LayOutSheet with 2 columns: a title row found anywhere becomes grid row 0 with the data after
// it; without one, grid row 0 is blank and the data starts at row 1.
TEST(SheetLayout, TitleRowRule) {
  const QStringList title{QStringLiteral(" 이름 "), QStringLiteral("은행")};
  const QStringList a{QStringLiteral("홍"), QStringLiteral("04")}, b{QStringLiteral("김"), QStringLiteral("11")};
  const QStringList blankFirst{QString(), QStringLiteral("x")};
  struct Case {
    const char* what;
    QList<QStringList> sheet;
    bool titled;
    QList<QStringList> grid;
  } cases[] = {
      {"title in row 3: title in grid row 0, data after it",
       {{QStringLiteral("안내")}, {}, title, a, b}, true, {title.mid(0, 2), a, b}},
      {"no title: rows from grid row 1, the last one included", {a, b}, false, {{QString(), QString()}, a, b}},
      {"a row with a blank first cell stays empty", {a, blankFirst, b}, false,
       {{QString(), QString()}, a, {QString(), QString()}, b}},
      {"empty sheet", {}, false, {{QString(), QString()}}},
  };
  for (const Case& c : cases) {
    // Every grid row has exactly the 2 columns asked for.
    const SheetGrid g = LayOutSheet(c.sheet, 2);
    EXPECT_EQ(g.titled, c.titled) << c.what;
    EXPECT_EQ(g.rows, c.grid) << c.what;
  }
}

// activeTab 1 picks the second sheet, Data, whose target is an absolute path; sheet1's 9 must not
// appear.
TEST_F(SheetTest, HandMadeWorkbookPartsAreRead) {
  const QByteArray workbook =
      "<workbook xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main' "
      "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'>"
      "<bookViews><workbookView activeTab='1'/></bookViews>"
      "<sheets><sheet name='Other' sheetId='1' r:id='rId1'/><sheet name='Data' sheetId='2' r:id='rId2'/></sheets>"
      "</workbook>";
  const QByteArray rels =
      "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
      "<Relationship Id='rId1' Type='x' Target='worksheets/sheet1.xml'/>"
      "<Relationship Id='rId2' Type='x' Target='/xl/worksheets/data.xml'/></Relationships>";
  // Item 1 is two runs plus a phonetic part; the runs join to 홍길동 and the phonetic text is
  // dropped.
  const QByteArray shared = QStringLiteral(
      "<sst xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'>"
      "<si><t>이름</t></si>"
      "<si><r><t>홍</t></r><r><rPr><b/></rPr><t>길동</t></r><rPh><t>ホン</t></rPh></si></sst>").toUtf8();
  // xf 1 uses built-in format 14 and xf 2 a custom date, both read as dates; xf 3's literal "d"
  // prefix is not a date, so 12 stays 12.
  const QByteArray styles =
      "<styleSheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'>"
      "<numFmts><numFmt numFmtId='164' formatCode='yyyy\\-mm\\-dd'/><numFmt numFmtId='165' formatCode='\"d\"0'/></numFmts>"
      "<cellXfs><xf numFmtId='0'/><xf numFmtId='14'/><xf numFmtId='164'/><xf numFmtId='165'/></cellXfs></styleSheet>";
  const QByteArray sheet = QStringLiteral(
      "<worksheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'><sheetData>"
      "<row r='1'><c r='A1' t='s'><v>0</v></c><c r='C1' t='inlineStr'><is><t>계좌번호</t></is></c></row>"
      "<row r='3'><c r='A3' t='s'><v>1</v></c><c r='B3'><v>1234567</v></c><c r='C3' s='1'><v>39773</v></c>"
      "<c r='D3' s='2'><v>45000</v></c><c r='E3' s='3'><v>12</v></c><c r='F3'><v>0.25</v></c>"
      "<c r='G3' t='str'><f>A3</f><v>홍길동</v></c><c r='H3' t='b'><v>1</v></c></row>"
      "</sheetData></worksheet>").toUtf8();
  const QString f = file(QStringLiteral("hand.xlsx"));
  writeZip(f, {{"xl/workbook.xml", workbook},
               {"xl/_rels/workbook.xml.rels", rels},
               {"xl/sharedStrings.xml", shared},
               {"xl/styles.xml", styles},
               {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r='1'><c r='A1'><v>9</v></c></row></sheetData></worksheet>"},
               {"xl/worksheets/data.xml", sheet}});
  const QList<QStringList> rows = ReadSheetFile(f).dense();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], (QStringList{QStringLiteral("이름"), QString(), QStringLiteral("계좌번호")}));
  EXPECT_TRUE(rows[1].isEmpty());
  // Absent row 2 reads as empty and the gap at B1 as an empty cell; serials 39773 and 45000 become
  // 2008-11-21 and 2023-03-15, the formula gives its cached value, and boolean 1 gives TRUE.
  EXPECT_EQ(rows[2], (QStringList{QStringLiteral("홍길동"), QStringLiteral("1234567"), QStringLiteral("2008-11-21"),
                                  QStringLiteral("2023-03-15"), QStringLiteral("12"), QStringLiteral("0.25"),
                                  QStringLiteral("홍길동"), QStringLiteral("TRUE")}));

  // Damaged or foreign files are refused, never read as empty.
  writeZip(f, {{"xl/workbook.xml", "<workbook><sheets>"}});
  EXPECT_THROW(ReadXlsx(f), SheetError);
  // The sheet refers to shared string 1 of an empty table.
  writeZip(f, {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels},
               {"xl/sharedStrings.xml", "<sst/>"}, {"xl/worksheets/data.xml", sheet}});
  EXPECT_THROW(ReadXlsx(f), SheetError);  // shared string 1 of none
  // Text that is no zip at all.
  writeFile(QStringLiteral("plain.xlsx"), "not a zip");
  EXPECT_THROW(ReadXlsx(file(QStringLiteral("plain.xlsx"))), SheetError);
}

TEST_F(SheetTest, CsvInUtf8OrCp949AndLegacyXls) {
  // UTF-8 with a byte-order mark, a quoted comma, a doubled quote, mixed CRLF and LF line ends,
  // and a line of only empty cells that reads back as an empty row.
  writeFile(QStringLiteral("u.csv"), QStringLiteral("\xFEFF이름,계좌\r\n\"홍, 길동\",\"012-3\"\"4\"\r\n,\n김,0045\n").toUtf8());
  // 똠 is among the syllables CP949 adds to EUC-KR, so this file reads right only when decoded as
  // CP949.
  writeFile(QStringLiteral("k.csv"), cp949::encode(QStringLiteral("이름,계좌\r\n똠방,0045\r\n")));
  EXPECT_EQ(ReadSheetFile(file(QStringLiteral("u.csv"))).dense(),
            (QList<QStringList>{{QStringLiteral("이름"), QStringLiteral("계좌")},
                                {QStringLiteral("홍, 길동"), QStringLiteral("012-3\"4")},
                                {},
                                {QStringLiteral("김"), QStringLiteral("0045")}}));
  EXPECT_EQ(ReadSheetFile(file(QStringLiteral("k.csv"))).dense(),
            (QList<QStringList>{{QStringLiteral("이름"), QStringLiteral("계좌")},
                                {QStringLiteral("똠방"), QStringLiteral("0045")}}));

  const QString xls = file(QStringLiteral("old.xls"));
  python(QStringLiteral(
             "import sys, xlwt, datetime\n"
             "wb = xlwt.Workbook(encoding='utf-8')\n"
             "ws = wb.add_sheet('Corvane')\n"
             "ws.write(2, 0, '이름'); ws.write(2, 1, '계좌번호')\n"
             "ws.write(3, 0, '홍길동'); ws.write(3, 1, '012-34'); ws.write(3, 2, 50000)\n"
             "ws.write(3, 3, datetime.date(2008, 11, 21), xlwt.easyxf(num_format_str='yyyy-mm-dd'))\n"
             "wb.save(sys.argv[1])\n"),
         {xls});
  // The title sits in row 3 of the sheet; with 4 columns the title row is padded with blanks and
  // the date cell comes back as 2008-11-21.
  const SheetGrid g = ImportSheet(xls, 4);
  EXPECT_TRUE(g.titled);
  ASSERT_EQ(g.rows.size(), 2);
  EXPECT_EQ(g.rows[0], (QStringList{QStringLiteral("이름"), QStringLiteral("계좌번호"), QString(), QString()}));
  EXPECT_EQ(g.rows[1], (QStringList{QStringLiteral("홍길동"), QStringLiteral("012-34"), QStringLiteral("50000"),
                                    QStringLiteral("2008-11-21")}));
}

// What reading a sheet in a child process came to: the refusal's text, or
// the rows of the grid, and how far the child's resident memory rose above
// where it stood before it read.
struct ChildRead {
  // refused tells a refusal from a read; text is the refusal or the grid's row count, and growthKb
  // stays -1 when the child gave no answer.
  bool refused = false;
  QString text;
  long growthKb = -1;
};

// Under AddressSanitizer the address space is the shadow's and freed
// memory sits in its quarantine: neither a cap nor a measurement of the
// read's own memory means anything there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasured = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif
#else
constexpr bool kMemoryMeasured = true;
#endif

// The child reads and writes one answer, "read" or "refused" or "out of memory", a tab and text,
// then a newline and the growth; the parent reads to end of file, then reaps it.
ChildRead readInChild(const QString& file, int columns) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    // The peak starts from here: the parent's own peak is not the read's.
    const int clear = ::open("/proc/self/clear_refs", O_WRONLY);
    if (clear >= 0) {
      (void)!::write(clear, "5", 1);
      ::close(clear);
    }
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    // rlim_t(3) << 30 caps the child's address space at 3 GiB.
    if (kMemoryMeasured) {
      // A regression must not take the machine with it.
      rlimit cap{rlim_t(3) << 30, rlim_t(3) << 30};
      ::setrlimit(RLIMIT_AS, &cap);
    }
    QByteArray out;
    try {
      // LayOutSheet runs as well, so the reply carries the grid's row count.
      const SheetGrid g = LayOutSheet(ReadSheetFile(file), columns);
      out = "read\t" + QByteArray::number(g.rows.size());
    } catch (const SheetError& e) {
      out = QByteArray("refused\t") + e.what();
    } catch (const std::bad_alloc&) {
      // An allocation refused under the cap is reported as neither read nor refused.
      out = "out of memory\t";
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is in kilobytes on Linux; the growth is the peak after the read minus the peak
    // before.
    out += '\n' + QByteArray::number(qint64(after.ru_maxrss - before.ru_maxrss));
    (void)!::write(fds[1], out.constData(), size_t(out.size()));
    ::_exit(0);
  }
  ::close(fds[1]);
  QByteArray got;
  char buffer[4096];
  // End of file comes when the child exits and its write end closes.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ChildRead r;
  const QList<QByteArray> parts = got.split('\n');
  // A crashed or killed child writes nothing, so its raw wait status is reported and growthKb
  // stays -1.
  if (parts.size() != 2) {
    r.text = QStringLiteral("the child ended without an answer (status %1)").arg(status);
    return r;
  }
  r.refused = parts[0].startsWith("refused\t");
  // The text after the first tab: the refusal, or the grid's row count.
  r.text = QString::fromUtf8(parts[0].mid(parts[0].indexOf('\t') + 1));
  r.growthKb = parts[1].toLong();
  return r;
}

// Small files that would unfold into gigabytes if every blank cell before a
// used one, or every string item, were kept: each is read or refused with a
// message that names the bound, and the memory of the read stays small.
TEST_F(SheetTest, HostileSheetsAreReadOrRefusedWithinAMemoryBound) {
  // A one-sheet workbook; each case swaps in its own shared strings and rows.
  const QByteArray workbook =
      "<workbook xmlns:r='r'><sheets><sheet name='a' r:id='rId1'/></sheets></workbook>";
  const QByteArray rels =
      "<Relationships><Relationship Id='rId1' Target='worksheets/sheet1.xml'/></Relationships>";
  auto xlsx = [&](const QString& name, const QByteArray& shared, const QByteArray& rows) {
    const QString f = file(name);
    writeZip(f, {{"xl/workbook.xml", workbook},
                 {"xl/_rels/workbook.xml.rels", rels},
                 {"xl/sharedStrings.xml", shared},
                 {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}});
    return f;
  };
  // Column XFD is column 16384, so keeping every blank before the cell would make 20000 × 16384 =
  // 327,680,000 cells.
  QByteArray lastColumn;  // one cell per row, in column XFD
  for (int r = 1; r <= 20000; ++r)
    lastColumn += "<row r='" + QByteArray::number(r) + "'><c r='XFD" + QByteArray::number(r) + "' t='s'><v>0</v></c></row>";
  // 8,000,000 empty items, eight times the 1,000,000 bound in the expected refusal.
  QByteArray manyItems = "<sst>";
  for (int i = 0; i < 8000000; ++i) manyItems += "<si/>";
  manyItems += "</sst>";
  // 1001 values a line over 2000 lines make 2,002,000 cells, just over the 2,000,000 bound.
  QByteArray line = "1";
  for (int c = 1; c < 1001; ++c) line += ",1";
  writeFile(QStringLiteral("cells.csv"), QByteArray(line + "\n").repeated(2000));  // 2,002,000 cells

  const QByteArray one = "<sst><si><t>x</t></si></sst>";
  struct Case {
    const char* what;
    QString file;
    const char* refusal;  // empty: read
  } cases[] = {
      {"one cell per row in the last column", xlsx(QStringLiteral("xfd.xlsx"), one, lastColumn), ""},
      {"eight million shared strings", xlsx(QStringLiteral("sst.xlsx"), manyItems, "<row r='1'><c r='A1' t='s'><v>0</v></c></row>"),
       "공유 문자열이 1000000개를 넘어"},
      {"a cell in the sheet's last row", xlsx(QStringLiteral("far.xlsx"), one, "<row r='1048576'><c r='A1048576' t='s'><v>0</v></c></row>"),
       "한 번에 읽을 수 있는 것은 300000행까지"},
      {"a cell past the last column", xlsx(QStringLiteral("wide.xlsx"), one, "<row r='1'><c r='XFE1' t='s'><v>0</v></c></row>"),
       "마지막 열(XFD)을 넘는"},
      {"two million delimited cells", file(QStringLiteral("cells.csv")), "셀이 2000000개를 넘어"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read in a child so a regression that runs out of memory ends only the child, capped at 3
    // GiB.
    const ChildRead r = readInChild(c.file, 10);
    if (*c.refusal) {
      EXPECT_TRUE(r.refused) << r.text.toStdString();
      EXPECT_TRUE(r.text.contains(QString::fromUtf8(c.refusal))) << r.text.toStdString();
    } else {
      EXPECT_FALSE(r.refused) << r.text.toStdString();
      EXPECT_EQ(r.text, QStringLiteral("1"));  // no row starts with a name: the grid keeps its title row only
    }
    if (!kMemoryMeasured) continue;
    // The peak must stay under 256 MiB, given in kilobytes as 256 × 1024.
    EXPECT_GE(r.growthKb, 0);
    EXPECT_LT(r.growthKb, 256 * 1024);
  }
}

// A legacy file that makes the .xls library read past its buffers (found by
// fuzzing) is refused like any unreadable file; this process goes on.
TEST(LegacySheet, AFileThatBreaksTheReaderIsRefused) {
  // The same file the confinement test uses; here only the refusal is checked.
  const QString hostile = QStringLiteral(ORVAN_CONVERT_FILES "overread.xls");
  ASSERT_TRUE(QFile::exists(hostile));
  EXPECT_THROW(ReadSheetFile(hostile), SheetError);
}

}  // namespace
}  // namespace orvan::test

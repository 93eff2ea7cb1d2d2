// The conversion windows driven offscreen: the layout dialog in both of its
// roles, a conversion from the lines window, the spreadsheet export of the
// lines, and orvanctl's import and export. With SCREENSHOT_DIR set, pictures
// of the dialogs for a person to look at.
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "app/TfmMain.h"
#include "batches/batchtest.h"
#include "business/business.h"
#include "business/startup.h"
#include "platform/registry.h"
#include "batches/batchwidgets.h"
#include "convert/TfmCatcPreview.h"
#include "convert/layoutdialog.h"
#include "convert/TfmRegisterPreview.h"
#include "convert/spreadsheet.h"
#include "comm/exchange.h"
#include "convert/sheetreader.h"
#include "convert/sheetshow.h"
#include "platform/cp949.h"
#include "transfer/TfmTranSub.h"
#include "transfer/transconvert.h"

namespace orvan::test {
namespace {

// Fixture over BatchTest whose file opener records each path in opened_ and reports success. Any
// export that would open a workbook leaves a path that the test can read back instead.
class ConvertWindowTest : public BatchTest {
 protected:
  // The base set-up runs first. The opener installed after it returns true, so callers treat the
  // open as done.
  void SetUp() override {
    BatchTest::SetUp();
    SetFileOpener([this](const QString& path) {
      opened_ << path;
      return true;
    });
  }
  // The opener is reset to an empty function before the base tears down, so no installed opener
  // keeps a pointer to this fixture once it is gone.
  void TearDown() override {
    SetFileOpener({});
    BatchTest::TearDown();
  }
  // Finds a command button by its Latin-1 object name in the dialog's command bar and reports
  // whether it can be clicked.
  static bool enabled(LayoutDialog& d, const char* button) {
    return d.commands()->button(QString::fromLatin1(button))->isEnabled();
  }
  // A layout "급여" of bank 1/2, account 3/14, amount 17/10 over lines.
  void addLayout() {
    // Field6 takes 6 bytes from byte 27. The conversion test reads this item back as the last
    // value of each stored line. reload() follows so the loaded tables see the new row.
    sql(QStringLiteral("INSERT INTO CatchTrs (Name, RecLen, Field1S, Field1N, Field2S, Field2N, Field4S, Field4N, "
                       "Field6S, Field6N) VALUES ('급여', 0, 1, 2, 3, 14, 17, 10, 27, 6)"));
    reload();
  }
  // Writes three CR LF records in CP949, where a Hangul syllable takes 2 bytes. Bank "04" fills
  // bytes 1-2 and the 14-byte account fills 3-16. The amount fills 17-26, and the 3-syllable name
  // fills the 6 bytes from 27. The second record's bank is "4" and a space. The third has a blank
  // account and an amount with a comma and a letter, and it is the record that is not stored.
  QString sampleFile() {
    writeFile(QStringLiteral("pay.prn"),
              cp949::encode(QStringLiteral("04123456789012  0000050000홍길동\r\n"
                                           "4 123456789012  0000001000김철수\r\n"
                                           "04              1,2a0     이영희\r\n")));
    return home() + QStringLiteral("pay.prn");
  }
  // Writes the cell text directly. The grid's own change handling then checks the row and fills
  // column 3, as the value-check test shows.
  static void setCell(LayoutDialog& d, int row, int col, const QString& text) { d.itemGrid()->item(row, col)->setText(text); }

  // Every path handed to the file opener, in order. Tests check its size to tell whether an export
  // reached the opener.
  QStringList opened_;
};

// The dialog in its management-only role, starting over an empty layout table.
TEST_F(ConvertWindowTest, LayoutDialogKeepsLayoutsAndChecksTheirValues) {
  LayoutDialog d(*dm_, CatchTrsLayouts());
  // Management only keeps Convert off even after a layout is saved, as checked below.
  d.setManagementOnly(true);
  d.show();
  // Without a layout only New and Close work.
  for (const char* b : {"BtnEdit", "BtnDelete", "BtnConvert", "BtnFile", "BtnSave"}) EXPECT_FALSE(enabled(d, b)) << b;
  EXPECT_TRUE(enabled(d, "BtnNew"));

  // New enters editing, and while editing the layout list is disabled.
  d.BtnNewClick();
  EXPECT_TRUE(d.entering());
  EXPECT_FALSE(d.layoutList()->isEnabled());
  d.nameBox()->setText(QStringLiteral("급여"));
  setCell(d, 0, 1, QStringLiteral("1"));
  // "x" is not a number, so column 3 of the row shows the error text at once. Saving is refused
  // with a message naming the item and its size column, and entry stays on.
  setCell(d, 0, 2, QStringLiteral("x"));
  EXPECT_EQ(d.itemGrid()->item(0, 3)->text(), QStringLiteral("설정값 오류 !!"));
  EXPECT_FALSE(d.BtnSaveClick());
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("\"은행코드\"의 \"크기\" 설정값이 적절하지 않습니다."));
  EXPECT_TRUE(d.entering());
  setCell(d, 0, 2, QStringLiteral("2"));
  setCell(d, 1, 1, QStringLiteral("3"));
  // With bank 1/2 and the account starting at byte 3, the blank size is saved as 0. The stored row
  // therefore reads Name/RecLen/Field1S/Field1N/Field2S/Field2N = 급여/0/1/2/3/0.
  setCell(d, 1, 2, QString());  // empty counts as 0
  ASSERT_TRUE(d.BtnSaveClick());
  EXPECT_EQ(scalar(QStringLiteral("SELECT Name || '/' || RecLen || '/' || Field1S || '/' || Field1N || '/' || Field2S || '/' || "
                                  "Field2N FROM CatchTrs")).toString(),
            QStringLiteral("급여/0/1/2/3/0"));
  // Management only: conversion stays off with a layout there.
  EXPECT_FALSE(enabled(d, "BtnConvert"));
  // File stays on, so a sample can still be loaded in this role.
  EXPECT_TRUE(enabled(d, "BtnFile"));

  // A sample shows what the items cut out; a Ctrl-selection sets the item.
  d.LoadSample(sampleFile());
  // Column 3 shows the bytes each item cuts from the first sample record: bank 1/2 gives "04".
  EXPECT_EQ(d.itemGrid()->item(0, 3)->text(), QStringLiteral("04"));
  d.BtnEditClick();
  // Row 5 is the sixth item. A selection of 6 bytes at offset 26 sets it, and the cut shows the
  // name at bytes 27-32 of the first record, so the offset counts from 0.
  d.itemGrid()->setCurrentCell(5, 1);
  d.TakeSelection(26, 6);
  EXPECT_EQ(d.itemGrid()->item(5, 3)->text(), QStringLiteral("홍길동"));
  // Enter walks start, size, the next item's start, and wraps at the end.
  const std::pair<int, int> walk[] = {{5, 2}, {6, 1}, {6, 2}, {7, 1}};
  for (const auto& [row, col] : walk) {
    QTest::keyClick(d.itemGrid(), Qt::Key_Return);
    EXPECT_EQ(std::make_pair(d.itemGrid()->currentRow(), d.itemGrid()->currentColumn()), std::make_pair(row, col));
  }
  // Row 9 is the last of the 10 items, so Enter on its size wraps to the first item's start.
  d.itemGrid()->setCurrentCell(9, 2);
  QTest::keyClick(d.itemGrid(), Qt::Key_Return);
  EXPECT_EQ(std::make_pair(d.itemGrid()->currentRow(), d.itemGrid()->currentColumn()), std::make_pair(0, 1));
  d.reject();  // Esc ends the entry, not the dialog
  EXPECT_FALSE(d.entering());
  EXPECT_TRUE(d.isVisible());
  // Esc discards the entry, so item six's start goes back to the saved 0.
  EXPECT_EQ(d.itemGrid()->item(5, 1)->text(), QStringLiteral("0"));

  // Yes answers the delete confirmation, which removes the only layout from the table.
  prompter_.answer(Yes);
  d.BtnDeleteClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("삭제하시겠습니까 ?"));
  EXPECT_EQ(count(QStringLiteral("CatchTrs")), 0);
}

// Runs a whole conversion from the lines window. The layout dialog and the preview are both modal
// and are answered through the modal runner.
TEST_F(ConvertWindowTest, ConversionFromTheLinesWindowAddsTheLines) {
  addBatch(10, QStringLiteral("04"), 1);
  addLine(10, 4, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 9, 1);
  addLayout();
  // Makes batch 10 the current batch row, the one the lines window opens on.
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  const QString file = sampleFile();
  QStringList previewTitles;
  int previewRows = 0;
  // Each modal window goes to this runner instead of being executed. The layout dialog converts
  // with the sample chosen as the file. The preview records its column titles and row count, then
  // accepts.
  SetModalRunner([&](QWidget& w) {
    if (auto* d = qobject_cast<LayoutDialog*>(&w)) {
      d->show();
      EXPECT_TRUE(d->commands()->button(QStringLiteral("BtnConvert"))->isEnabled());
      prompter_.chooseFile(file);
      d->BtnConvertClick();
    } else if (auto* p = qobject_cast<TfmCatcPreview*>(&w)) {
      for (int c = 0; c < p->grid()->columnCount(); ++c) previewTitles << p->grid()->horizontalHeaderItem(c)->text();
      previewRows = p->grid()->rowCount();
      p->accept();
    }
  });
  prompter_.answer(No);  // do not open the error list
  TfmTranSub s(*dm_);
  s.show();
  s.ConvertLines();
  // One title appears for each of the four items the layout sets (fields 1, 2, 4 and 6).
  EXPECT_EQ(previewTitles, (QStringList{QStringLiteral("은 행 코 드"), QStringLiteral("계 좌 번 호"),
                                        QStringLiteral("이 체 금 액"), QStringLiteral("예 금 주 명")}));
  // All three records are previewed, the unreadable one included.
  EXPECT_EQ(previewRows, 3);
  // Lines 5 and 6 added after the line there; the third record is listed.
  EXPECT_EQ(count(QStringLiteral("TranSub"), QStringLiteral("TransID = 10")), 3);
  // The second record's bank "4 " is stored as 04, and the amounts lose their leading zeros:
  // 0000050000 becomes 50000.
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || ':' || BankId || ':' || TrsWon || ':' || ExName, ' ') FROM "
                                  "(SELECT * FROM TranSub WHERE ID > 4 ORDER BY ID)")).toString(),
            QStringLiteral("5:04:50000:홍길동 6:04:1000:김철수"));
  // The lines grid now shows the batch's 3 lines: the one that was there and the two added.
  EXPECT_EQ(s.grid()->model()->rowCount(), 3);
  EXPECT_TRUE(prompter_.texts().contains(QStringLiteral("총 3 건의 자료가 변환되었습니다.")));
  // Declining the error list leaves the file opener unused.
  EXPECT_TRUE(opened_.isEmpty());
  // The window is left enabled once the conversion returns.
  EXPECT_TRUE(s.isEnabled());
  // The next typed line continues after the imported ones.
  EXPECT_EQ(s.highestLineId(), 6);
}

// What tells the layout dialogs of the businesses apart is their row.
TEST_F(ConvertWindowTest, LayoutDialogsOfEveryBusinessDifferByTheirRow) {
  // One row per layout kind. It holds the dialog's object name and caption, the count and last
  // title of its items, the ruler width and whether converting shows a preview.
  struct Case {
    const LayoutKind& kind;
    const char* objectName;
    QString caption;
    int items;
    QString lastItem;
    // Columns of the byte ruler above the sample: 80 or 100.
    int ruler;
    // In this table only the transfer layouts preview before accepting.
    bool previews;
  } cases[] = {
      {CatchTrsLayouts(), "TfmCatchTRS", QStringLiteral("자금이체 자료변환"), 10, QStringLiteral("납 부 자 번 호 "), 80, true},
      {CatchCmsLayouts(), "TfmCatchCMS", QStringLiteral("CMS신청 자료변환"), 10, QStringLiteral("납부자 번호"), 80, false},
      {CatchTradeLayouts(), "TfmCatchTrade", QStringLiteral("매매정보 자료변환"), 11, QStringLiteral("일괄실행일자"), 80, false},
      {CatchCTradeLayouts(), "TfmCatchCTrade", QStringLiteral("전자외상매출"), 7, QStringLiteral("결제계좌번호"), 80, false},
      {CatchCHBTradeLayouts(), "TfmCatchCHBTrade", QStringLiteral("구매자금대출정보 자료변환"), 17,
       QStringLiteral("거절사유코드"), 100, false},
      {CatchPrcLayouts(), "TfmCatchPRC", QStringLiteral("자금이체 자료변환"), 16, QStringLiteral("업 체 구 분"), 100, false},
  };
  // The same sample serves every kind. With RecLen 4, the first record is its first four bytes,
  // "0412".
  const QString file = sampleFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectName);
    // One layout whose last item is the third and fourth byte, 4 bytes a record.
    sql(QStringLiteral("INSERT INTO %1 (Name, RecLen, Field%2S, Field%2N) VALUES ('시험', 4, 3, 2)")
            .arg(c.kind.table)
            .arg(c.items));
    reload();
    LayoutDialog d(*dm_, c.kind);
    d.show();
    EXPECT_EQ(d.objectName(), QString::fromLatin1(c.objectName));
    EXPECT_EQ(d.windowTitle(), c.caption);
    // ASSERT ends this case on a wrong row count, since the next line indexes the last row.
    ASSERT_EQ(d.itemGrid()->rowCount(), c.items);
    EXPECT_EQ(d.itemGrid()->item(c.items - 1, 0)->text(), c.lastItem);
    // RulerUnits holds one digit per column, so its length is the ruler width.
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("RulerUnits"))->text().size(), c.ruler);
    // RulerTens ends in nine spaces and the tens digit of the width. That digit is 8 for 80, and 0
    // for 100, since 100 / 10 % 10 is 0.
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("RulerTens"))->text().right(10),
              QStringLiteral("         ") + QString::number(c.ruler / 10 % 10));
    // item() counts from 1 here: item(c.items) is the last item, with the start written to
    // Field%2S.
    EXPECT_EQ(d.layout().item(c.items).start, 3);
    EXPECT_EQ(d.layout().recLen, 4);

    // "자료변환": the file asked for (a cancel leaves the dialog as it was),
    // then a preview only where the row asks for one.
    int previews = 0;
    // Only previews are answered. Counting them shows which kinds ask for one.
    SetModalRunner([&](QWidget& w) {
      if (auto* p = qobject_cast<TfmCatcPreview*>(&w)) {
        ++previews;
        p->accept();
      }
    });
    // A cancelled file request leaves resultTag 0 and the dialog open.
    prompter_.cancelFile();
    d.BtnConvertClick();
    EXPECT_EQ(d.resultTag(), 0);
    EXPECT_TRUE(d.isVisible());
    // With a file chosen, the conversion accepts the dialog, sets resultTag 1 and keeps the file
    // name for the caller.
    prompter_.chooseFile(file);
    d.BtnConvertClick();
    // Cleared before the loop ends, because the runner holds a reference to this iteration's
    // previews counter.
    SetModalRunner(nullptr);
    EXPECT_EQ(previews, c.previews ? 1 : 0);
    EXPECT_EQ(d.resultTag(), 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.fileName(), file);
    EXPECT_EQ(d.itemGrid()->item(c.items - 1, 3)->text(), QStringLiteral("12"));  // bytes 3 and 4 of "0412"
  }
}

// The main menu's CMS entry opens the layout dialog in its managing role. A layout can be edited
// but not converted, and no file is asked for.
TEST_F(ConvertWindowTest, TheMainMenuKeepsCmsLayoutsWithoutConverting) {
  sql(QStringLiteral("INSERT INTO CatchCms (Name, RecLen) VALUES ('본점', 0)"));
  reload();
  Registry reg = Registry::user();
  reg.writeString(kFirstKey, QStringLiteral("STARTING"), QStringLiteral("NO"));
  WriteBusinessMask(reg, 3);
  const QString stage = qEnvironmentVariable("ORVAN_STAGE_DIR");
  QFile::copy(stage + QStringLiteral("/ZuDezuzu.rcc"), home() + QStringLiteral("ZuDezuzu.rcc"));
  TfmMain w(dm_.get(), {});
  w.FormCreate();
  // The command is found by object name, and its text is the CMS dialog caption from the table
  // above.
  QAction* entry = w.action(QStringLiteral("itmTfmCatchCMS"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), QStringLiteral("CMS신청 자료변환"));
  bool shown = false;
  // The dialog is modal, so the checks run inside the runner while it is up.
  SetModalRunner([&](QWidget& window) {
    auto* d = qobject_cast<LayoutDialog*>(&window);
    ASSERT_NE(d, nullptr);
    shown = true;
    EXPECT_EQ(d->objectName(), QStringLiteral("TfmCatchCMS"));
    EXPECT_EQ(d->layoutList()->count(), 1);
    EXPECT_TRUE(enabled(*d, "BtnEdit"));
    EXPECT_FALSE(enabled(*d, "BtnConvert"));
    // Calling the convert handler directly still gives resultTag 0. The empty file requests
    // checked after the menu run show that no file was asked for.
    d->BtnConvertClick();
    EXPECT_EQ(d->resultTag(), 0);
  });
  entry->trigger();
  // Cleared so that no later modal reaches a runner that refers to this test's locals.
  SetModalRunner(nullptr);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(prompter_.fileRequests().empty());
}

// A received batch offers, when shown, to check its lines in a workbook. Yes exports the lines and
// hands the workbook to the opener.
TEST_F(ConvertWindowTest, LinesExportAndTheOfferForAReceivedBatch) {
  addBatch(11, QStringLiteral("04"), 3);
  // With a receive date on batch 11, its status reads 수신완료. The assert checks this before the
  // window is shown.
  sql(QStringLiteral("UPDATE Trans SET RecvDate = '2026-12-14' WHERE ID = 11"));
  addLine(11, 1, QStringLiteral("04"), QStringLiteral("012-45-6789-012"), 500000, 3, QStringLiteral("Y"));
  addLine(11, 2, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 700, 3, QStringLiteral("N"));
  reload();
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {11}));
  TfmTranSub s(*dm_);
  ASSERT_EQ(dm_->tblTrans().text(QStringLiteral("Stat")), QStringLiteral("수신완료"));
  // Yes accepts the offer, so the export goes through the recording opener.
  prompter_.answer(Yes);
  s.FormShow();
  ASSERT_FALSE(prompter_.shown().empty());
  // If the caption differs, every prompt text is printed to show what was asked instead.
  EXPECT_EQ(prompter_.shown().front().caption, QStringLiteral("엑셀로 확인")) << prompter_.texts().join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(opened_.size(), 1);
  // A title row and the two lines. Column 3 holds the account and column 7 the amount, so 700 is
  // the second line's amount.
  const QList<QStringList> rows = ReadXlsx(opened_[0]).dense();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1].value(3), QStringLiteral("012-45-6789-012"));
  EXPECT_EQ(rows[2].value(7), QStringLiteral("700"));

  // Without a program for workbooks the user saves it where they choose.
  SetFileOpener([](const QString&) { return false; });
  prompter_.chooseFile(home() + QStringLiteral("mine.xlsx"));
  EXPECT_TRUE(s.ExportLinesToSheet(5));
  EXPECT_EQ(ReadXlsx(home() + QStringLiteral("mine.xlsx")).dense(), rows);
}

// Runs the staged orvanctl program as a separate process over this fixture's home directory.
TEST_F(ConvertWindowTest, OrvanctlImportsAndExports) {
  addBatch(10, QStringLiteral("04"), 1);
  addLayout();
  const QString file = sampleFile();
  dm_.reset();  // orvanctl opens the database itself
  const QString program = QString::fromLocal8Bit(qgetenv("ORVAN_STAGE_DIR")) + QStringLiteral("/orvanctl");
  // ASSERT, since every run below needs the program.
  ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
  // Starts the program and waits up to 60 s, then returns its exit code. Standard output is
  // decoded as UTF-8 only when out is given. A timeout is recorded as a failure, but the exit code
  // is still returned.
  auto run = [&](const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode();
  };
  QString out;
  // Import into batch 10 with the 급여 layout. It exits 0 and reports 3 records read, 2 stored, 2
  // errors and the error list's path.
  EXPECT_EQ(run({QStringLiteral("import"), QStringLiteral("--layout"), QStringLiteral("급여"), file, QStringLiteral("--batch"),
                 QStringLiteral("10")}, &out), 0);
  EXPECT_EQ(out, QStringLiteral("records 3\nstored 2\nerrors 2\nerror list %1\n").arg(ErrorListPath()));
  // An unknown layout name exits 1.
  EXPECT_EQ(run({QStringLiteral("import"), QStringLiteral("--layout"), QStringLiteral("없음"), file, QStringLiteral("--batch"),
                 QStringLiteral("10")}), 1);
  // Leaving out --layout and --batch gives exit code 2, not the 1 of an unknown layout.
  EXPECT_EQ(run({QStringLiteral("import"), file}), 2);
  const QString xlsx = home() + QStringLiteral("out.xlsx");
  // Export writes the batch's 2 imported lines to a workbook and reports their count.
  EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("--batch"), QStringLiteral("10"), xlsx}, &out), 0);
  EXPECT_EQ(out, QStringLiteral("lines 2\n"));
  const QList<QStringList> rows = ReadXlsx(xlsx).dense();
  ASSERT_EQ(rows.size(), 3);
  // Column 3 of the first line is the account from the first record.
  EXPECT_EQ(rows[1].value(3), QStringLiteral("123-45-6789-012"));
  // A batch that does not exist exits 1.
  EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("--batch"), QStringLiteral("99"), xlsx}), 1);
}

// The same commands take the batches of the other businesses: each imports
// by its own layouts and rules and exports its lines under its titles.
TEST_F(ConvertWindowTest, OrvanctlImportsAndExportsOtherBusinesses) {
  // Two CMS batches that differ only in State: 20 has 1 and 21 has 2.
  sql(QStringLiteral("INSERT INTO Cms (ID, KiGwanID, BankID, TrsDate, State, TotCnt) VALUES (20, 3, '26', "
                     "'2026-12-14', 1, 0), (21, 3, '26', '2026-12-14', 2, 0)"));
  // CMS layout 본점: bank 1/2 and account 3/14, then items of 1 byte at 17, 2 bytes at 18 and 10
  // bytes at 20.
  sql(QStringLiteral("INSERT INTO CatchCms (Name, RecLen, Field1S, Field1N, Field2S, Field2N, Field3S, Field3N, "
                     "Field4S, Field4N, Field9S, Field9N) VALUES ('본점', 0, 1, 2, 3, 14, 17, 1, 18, 2, 20, 10)"));
  sql(QStringLiteral("INSERT INTO Trade (ID, KiGwanID, BankID, InfoDate, ProcDate, State) VALUES (30, 2, '05', "
                     "'2026-12-01', '2026-12-02', 1)"));
  // Items line up with invoice(): 12+12+10+8+8+10+10+8+12+6+8 bytes, so item 11 ends at byte 104
  // and CR LF follows.
  sql(QStringLiteral("INSERT INTO CatchTrade (Name, RecLen, Field1S, Field1N, Field2S, Field2N, Field3S, Field3N, "
                     "Field4S, Field4N, Field5S, Field5N, Field6S, Field6N, Field7S, Field7N, Field8S, Field8N, "
                     "Field9S, Field9N, Field10S, Field10N, Field11S, Field11N) VALUES ('본점', 0, 1, 12, 13, 12, "
                     "25, 10, 35, 8, 43, 8, 51, 10, 61, 10, 71, 8, 79, 12, 91, 6, 97, 8)"));
  writeFile(QStringLiteral("cms.txt"), cp949::encode(QStringLiteral("04123456789012  110김철수\r\n"
                                                                    "99123456789012  110박민수\r\n")));
  // Builds one trade record with the given date as its fourth item. The seventh item, 900000, is
  // what the recount sums.
  auto invoice = [](const char* taxDate) -> QByteArray {
    return QByteArray("123-45-67890" "2208112345  " "T-0001    ") + taxDate +
           QByteArray("20261202" "1000000   " "900000    " "20261220" "CHAIR       " "A1    " "20261221\r\n");
  };
  // Two identical records, so the recount below gives 2 lines and 2 × 900000 = 1800000.
  writeFile(QStringLiteral("trade.txt"), invoice("20261201") + invoice("20261201"));
  dm_.reset();  // orvanctl opens the database itself
  const QString program = QString::fromLocal8Bit(qgetenv("ORVAN_STAGE_DIR")) + QStringLiteral("/orvanctl");
  auto run = [&](const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode();
  };
  // Every import uses layout 본점 and a file in the home directory, with the business and batch
  // given.
  auto import = [&](const char* business, const char* file, int batch, QString* out = nullptr) {
    return run({QStringLiteral("import"), QStringLiteral("--business"), QLatin1String(business),
                QStringLiteral("--layout"), QStringLiteral("본점"), home() + QLatin1String(file), QStringLiteral("--batch"),
                QString::number(batch)},
               out);
  };
  QString out;
  // The refused record ends the run: what came before stays, and it fails.
  EXPECT_EQ(import("cms", "cms.txt", 20, &out), 1);
  // Only the start of the output is checked, since text follows "refused ".
  EXPECT_TRUE(out.startsWith(QStringLiteral("stored 1\nrefused "))) << out.toStdString();
  EXPECT_EQ(import("trade", "trade.txt", 30, &out), 0);
  EXPECT_EQ(out, QStringLiteral("stored 2\n"));
  EXPECT_EQ(import("cms", "cms.txt", 21, &out), 1);  // sent: its lines stay
  EXPECT_EQ(import("cms", "cms.txt", 99), 1);
  // The business "consent" gives exit 2, like the import without a layout above.
  EXPECT_EQ(import("consent", "cms.txt", 20), 2);

  // The database is reopened only to check what the runs left, then closed again before the next
  // run.
  dm_ = std::make_unique<TFbDM>(home() + QStringLiteral("Data/"));
  // Batch 20 keeps the one record stored before the refusal, and batch 21 got none.
  EXPECT_EQ(count(QStringLiteral("CmsSub"), QStringLiteral("CMSId = 20")), 1);
  EXPECT_EQ(count(QStringLiteral("CmsSub"), QStringLiteral("CMSId = 21")), 0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT TxTotCnt || ' ' || TxTotWon FROM Trade WHERE ID = 30")).toString(),
            QStringLiteral("2 1800000"));  // recounted
  dm_.reset();

  const QString xlsx = home() + QStringLiteral("trade.xlsx");
  EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("--business"), QStringLiteral("trade"), QStringLiteral("--batch"),
                 QStringLiteral("30"), xlsx},
                &out),
            0);
  EXPECT_EQ(out, QStringLiteral("lines 2\n"));
  const QList<QStringList> rows = ReadXlsx(xlsx).dense();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].value(0), QStringLiteral("주사업자번호"));
  // The invoice number written as "T-0001" comes back as "T0001" in the export.
  EXPECT_EQ(rows[1].value(2), QStringLiteral("T0001"));
  EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("--business"), QStringLiteral("trade"), QStringLiteral("--batch"),
                 QStringLiteral("31"), xlsx}),
            1);
  // Reopened so dm_ is set again when the test ends, as it was at the start.
  dm_ = std::make_unique<TFbDM>(home() + QStringLiteral("Data/"));
}

// FindUnconsentedLines lists the waiting batch's lines with no matching consent. The preview shows
// them and saves them to a workbook.
TEST_F(ConvertWindowTest, UnregisteredConsentsAreListedAndSaved) {
  // Lines of a waiting withdrawal batch; a completed consent without a payer
  // number covers the first, whose payer number is missing.
  addBatch(12, QStringLiteral("26"), 1, today(), QStringLiteral("B"));
  sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, NapbuNo, TrsWon, State) VALUES "
                     "(12, 1, '26', '110-22-333333', NULL, 10, 1), (12, 2, '26', '110-22-333334', '0007', 10, 1)"));
  sql(QStringLiteral("INSERT INTO TongRegister (Giganid, Bankcd, Bankno, NapbuNO, Status, DisplayBankno) VALUES "
                     "('1234567890', '26', '11022333333', '', 2, '110-22-333333'), "
                     "('1234567890', '26', '11022333334', '0007', 1, '110-22-333334')"));
  QList<QStringList> rows;
  // Each found line becomes one row: institution code, bank, displayed account and payer number.
  for (const UnconsentedLine& l : FindUnconsentedLines(dm_->db())) rows.append({l.giganId, l.bankCode, l.bankNo, l.napbuNo});
  ASSERT_EQ(rows, (QList<QStringList>{{QStringLiteral("1234567890"), QStringLiteral("26"), QStringLiteral("110-22-333334"),
                                       QStringLiteral("0007")}}));
  TfmRegisterPreview d(rows);
  // The status panel counts the rows it was given.
  EXPECT_EQ(d.statusPanel()->text(), QStringLiteral("출금동의등록이 안된 자료(건): 1"));
  EXPECT_EQ(d.grid()->item(0, 2)->text(), QStringLiteral("110-22-333334"));
  // The workbook gets a banner row, the four titles and then the rows.
  ASSERT_TRUE(d.SaveToSheet());
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(ReadXlsx(opened_[0]).dense(),
            (QList<QStringList>{{QStringLiteral("<출금동의등록이 안된 목록>")},
                                {QStringLiteral("업체기관코드"), QStringLiteral("은행코드"), QStringLiteral("계좌번호"),
                                 QStringLiteral("납부자번호")},
                                rows[0]}));
}

TEST_F(ConvertWindowTest, ConsentTemplateFromTheMainMenu) {
  const QString f = home() + QStringLiteral("template.xlsx");
  // The workbook holds a banner row, the title row and one example row.
  EXPECT_EQ(ExportConsentTemplate(dm_->db(), f), 1);
  const QList<QStringList> rows = ReadXlsx(f).dense();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].value(0), ConsentTemplateBanner());
  // The ten characters from index 81 of the banner start the list of required items.
  EXPECT_EQ(ConsentTemplateBanner().mid(81, 10), QStringLiteral("필수 입력 항목 :"));
  EXPECT_EQ(rows[1].value(0), QStringLiteral("이름"));
  EXPECT_EQ(rows[1].value(9), QStringLiteral("실명번호검사"));
  // The example row has 10 columns, the eighth and ninth empty.
  EXPECT_EQ(rows[2], (QStringList{QStringLiteral("홍길동"), QStringLiteral("000001"), QStringLiteral("11"),
                                  QStringLiteral("1234567890"), QStringLiteral("790312"), QStringLiteral("790312       "),
                                  QStringLiteral("2008-11-21"), QString(), QString(), QStringLiteral("Y")}));
  // Read back as the consent import reads it: the title row found.
  EXPECT_TRUE(LayOutSheet(rows, 10).titled);
}

// The main-menu command writes the template and hands it to the recording file opener.
TEST_F(ConvertWindowTest, TheMainMenuCommandShowsTheTemplate) {
  Registry reg = Registry::user();
  reg.writeString(kFirstKey, QStringLiteral("STARTING"), QStringLiteral("NO"));
  WriteBusinessMask(reg, 1);
  const QString stage = qEnvironmentVariable("ORVAN_STAGE_DIR");
  QFile::copy(stage + QStringLiteral("/ZuDezuzu.rcc"), home() + QStringLiteral("ZuDezuzu.rcc"));
  TfmMain w(dm_.get(), {});
  w.FormCreate();
  w.action(QStringLiteral("itmConsentTemplate"))->trigger();
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(ReadXlsx(opened_[0]).dense().value(2).value(0), QStringLiteral("홍길동"));
}

TEST_F(ConvertWindowTest, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  // Without a target folder the test is skipped rather than failed.
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  // A fixed font keeps the pictures independent of the system font.
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  addLayout();
  LayoutDialog d(*dm_, CatchTrsLayouts());
  d.show();
  d.LoadSample(sampleFile());
  d.itemGrid()->setCurrentCell(5, 1);
  // Lets the dialog lay out and paint before grab() takes its picture.
  QApplication::processEvents();
  EXPECT_TRUE(d.grab().save(dir + QStringLiteral("/convert_layout.png")));
  // Previews the sample with the transfer item names and the layout's items.
  TfmCatcPreview p(2, sampleFile(), TransferItemNames(), d.layout().items);
  p.show();
  QApplication::processEvents();
  EXPECT_TRUE(p.grab().save(dir + QStringLiteral("/convert_preview.png")));
  TfmRegisterPreview r({{QStringLiteral("1234567890"), QStringLiteral("26"), QStringLiteral("110-22-333334"), QStringLiteral("0007")}});
  r.show();
  QApplication::processEvents();
  EXPECT_TRUE(r.grab().save(dir + QStringLiteral("/register_preview.png")));

  // The CMS and trade layout dialogs over a fixed-width sample.
  sql(QStringLiteral("INSERT INTO CatchCms (Name, RecLen, Field1S, Field1N, Field2S, Field2N, Field3S, Field3N, Field9S, "
                     "Field9N) VALUES ('CMS 신청', 40, 1, 2, 3, 14, 17, 1, 18, 10)"));
  sql(QStringLiteral("INSERT INTO CatchTrade (Name, RecLen, Field1S, Field1N, Field4S, Field4N, Field6S, Field6N, "
                     "Field9S, Field9N) VALUES ('세금계산서', 50, 1, 10, 11, 8, 19, 10, 29, 12)"));
  reload();
  // Encodes each text and pads or cuts it to length bytes. The records carry no line ends, so
  // RecLen (40 or 50) alone splits them.
  auto records = [](const QStringList& texts, int length) {
    QByteArray all;
    for (const QString& t : texts) all += cp949::encode(t).leftJustified(length, ' ', true);
    return all;
  };
  writeFile(QStringLiteral("cms.dat"), records({QStringLiteral("04123456789012  1홍길동"),
                                                QStringLiteral("26110123456789  2김철수")}, 40));
  writeFile(QStringLiteral("trade.dat"), records({QStringLiteral("1234567890202612010001000000사무용 의자"),
                                                  QStringLiteral("2208112345202612150000550000복사 용지")}, 50));
  const std::pair<const LayoutKind*, const char*> shots[] = {{&CatchCmsLayouts(), "cms.dat"},
                                                             {&CatchTradeLayouts(), "trade.dat"}};
  for (const auto& [kind, sample] : shots) {
    LayoutDialog k(*dm_, *kind);
    k.show();
    k.LoadSample(home() + QString::fromLatin1(sample));
    k.itemGrid()->setCurrentCell(1, 1);
    QApplication::processEvents();
    // Each picture is named after its kind's dialog field.
    EXPECT_TRUE(k.grab().save(dir + QStringLiteral("/layout_%1.png").arg(kind->dialog)));
  }
}

}  // namespace
}  // namespace orvan::test

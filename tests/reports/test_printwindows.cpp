// The print options dialog and the print of the fund-transfer batch window:
// the dialog's rules, the options it stores, and the window's print to a
// file and to the preview, from which the report is saved as PDF.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "batches/batchwidgets.h"
#include "common/paths.h"
#include "reports/TfmPrintOption.h"
#include "reports/reportpreview.h"
#include "platform/cp949.h"
#include "reporttest.h"
#include "transfer/TfmTrans.h"

using namespace orvan;

namespace {

// Fixture that resets the shared PrintOptions() before and after each test, so that choices stored
// by one test's OK never reach another.
class PrintWindows : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    PrintOptions() = TFBPrintOption{};
  }
  void TearDown() override {
    PrintOptions() = TFBPrintOption{};
    ReportTest::TearDown();
  }
};

TEST_F(PrintWindows, OptionsDialogFollowsThePrinterAndTheOutputChoice) {
  {
    TfmPrintOption none(QString(), true);
    EXPECT_EQ(none.windowTitle(), QStringLiteral("프린터 출력 설정"));
    EXPECT_EQ(none.printerLabel()->text(), QStringLiteral("설치된 프린터 없음 - 미리보기와 PDF 저장"));
    EXPECT_FALSE(none.printerButton()->isEnabled());
    // With no printer, output to a file is chosen at the start.
    EXPECT_TRUE(none.fileChoice()->isChecked());
    EXPECT_TRUE(none.fileBox()->isEnabled());
    EXPECT_EQ(none.fileBox()->text(), paths().applicationDir + QStringLiteral("Orvan.txt"));
    EXPECT_FALSE(none.choices().toPrinter);
    // The preview (and its "PDF로 저장") needs no printer.
    ASSERT_TRUE(none.printerChoice()->isEnabled());
    none.printerChoice()->setChecked(true);
    EXPECT_TRUE(none.choices().toPrinter);
    // The printer side is still allowed and leaves the printer name empty, which leads to the
    // preview.
    EXPECT_TRUE(none.choices().printer.isEmpty());
    EXPECT_FALSE(none.printerButton()->isEnabled());
    EXPECT_TRUE(none.styleBox()->isEnabled());
  }
  // With a named printer, the defaults are the full style and all data.
  TfmPrintOption d(QStringLiteral("Office-Laser"), true);
  EXPECT_EQ(d.printerLabel()->text(), QStringLiteral("Office-Laser"));
  EXPECT_EQ(d.styleBox()->currentText(), QStringLiteral("전체출력 - 요약 내역과 목록 출력"));
  EXPECT_EQ(d.dataBox()->currentText(), QStringLiteral("전체자료 - 모든 자료를 출력"));
  const struct {
    QRadioButton* choice;
    bool printerSide;
  } steps[] = {{d.printerChoice(), true}, {d.fileChoice(), false}, {d.printerChoice(), true}};
  for (const auto& s : steps) {
    s.choice->setChecked(true);
    EXPECT_EQ(d.printerButton()->isEnabled(), s.printerSide);
    EXPECT_EQ(d.styleBox()->isEnabled(), s.printerSide);
    EXPECT_EQ(d.fileBox()->isEnabled(), !s.printerSide);
    EXPECT_EQ(d.fileButton()->isEnabled(), !s.printerSide);
  }

  d.fileChoice()->setChecked(true);
  // prompter_ answers the next file request; BtnFileClick must record the caption and put the
  // answer in the box.
  prompter_.chooseFile(home() + QStringLiteral("out.txt"));
  d.BtnFileClick();
  ASSERT_EQ(prompter_.fileRequests().size(), 1u);
  EXPECT_EQ(prompter_.fileRequests()[0].caption, QStringLiteral("출력 내용을 저장할 파일 선택"));
  EXPECT_EQ(d.fileBox()->text(), home() + QStringLiteral("out.txt"));
}

TEST_F(PrintWindows, OkStoresTheChoicesAndCancelKeepsTheOld) {
  TfmPrintOption d(QStringLiteral("Office-Laser"), true);
  d.styleBox()->setCurrentIndex(StyleList);
  d.dataBox()->setCurrentIndex(DataFailed);
  // Reject leaves the stored options as SetUp reset them, so the style is still StyleFull.
  d.reject();
  EXPECT_EQ(PrintOptions().style, StyleFull);

  d.BtnOkClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(PrintOptions().toPrinter);
  EXPECT_EQ(PrintOptions().style, StyleList);
  EXPECT_EQ(PrintOptions().data, DataFailed);

  // Without the data choice every line prints.
  TfmPrintOption noData(QStringLiteral("Office-Laser"), false);
  // isVisibleTo is needed because the dialog is never shown; without the data box, the index
  // picked below is ignored and DataAll is stored.
  EXPECT_FALSE(noData.dataBox()->isVisibleTo(&noData));
  noData.dataBox()->setCurrentIndex(DataOk);
  noData.BtnOkClick();
  EXPECT_EQ(PrintOptions().data, DataAll);
}

TEST_F(PrintWindows, TransferWindowPrintsToFileAndToThePreview) {
  addBatch(10, QStringLiteral("05"), 3);
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 50000, 3, QStringLiteral("Y"), 0, {},
          QStringLiteral("홍길동"));
  addLine(10, 2, QStringLiteral("20"), QStringLiteral("222-333333-444"), 70000, 3, QStringLiteral("N"), 70000, {},
          QStringLiteral("김영희"));
  // Reloads so that the window's tables see the rows just inserted.
  reload();
  TfmTrans w(*dm_);
  // Makes batch 10 the current row that BtnPrintClick prints.
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  const QString text = home() + QStringLiteral("failed.txt");
  const QString pdf = home() + QStringLiteral("preview.pdf");
  int previews = 0;
  // Takes the place of each modal window's run. The first print goes to a file because no preview
  // has run yet and the text file does not exist. The second print finds the file and picks the
  // printer side, which opens the preview.
  SetModalRunner([&](QWidget& window) {
    if (auto* options = qobject_cast<TfmPrintOption*>(&window)) {
      const bool toFile = previews == 0 && !QFile::exists(text);
      if (!toFile) {
        options->printerChoice()->setChecked(true);
      } else {
        options->fileChoice()->setChecked(true);
        options->fileBox()->setText(text);
      }
      // Both prints ask for failed data only.
      options->dataBox()->setCurrentIndex(DataFailed);
      options->BtnOkClick();
    } else if (auto* preview = qobject_cast<ReportPreview*>(&window)) {
      ++previews;
      // Resizes, shows and processes events so that the preview has laid out its pages before
      // pages() and grab() are called.
      preview->resize(900, 700);
      preview->show();
      QApplication::processEvents();
      EXPECT_EQ(preview->pages(), 1);
      const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
      if (!dir.isEmpty()) EXPECT_TRUE(preview->grab().save(dir + QStringLiteral("/report_preview.png")));
      // SavePdfClick asks prompter_ for a name and gets this path back.
      prompter_.chooseFile(pdf);
      EXPECT_TRUE(preview->SavePdfClick());
      preview->close();
    } else {
      ADD_FAILURE() << "unexpected window " << window.metaObject()->className();
    }
  });
  w.BtnPrintClick();
  EXPECT_EQ(prompter_.texts().value(0), QStringLiteral("파일 \"") + text + QStringLiteral("\"에 저장했습니다."));
  // The refused line is the only data line, so the file holds two CRLF-terminated lines.
  EXPECT_EQ(readFile(QStringLiteral("failed.txt")).count("\r\n"), 2) << "the titles and the refused line";
  // The filter for failed data must be removed after the print.
  EXPECT_FALSE(dm_->tblTranSub().filtered());

  w.BtnPrintClick();
  // The second print must have opened exactly one preview.
  EXPECT_EQ(previews, 1);
  const QString page = pdfPages(pdf).value(0);
  EXPECT_TRUE(page.contains(QStringLiteral("김영희")));
  EXPECT_FALSE(page.contains(QStringLiteral("홍길동")));
  EXPECT_FALSE(dm_->tblTranSub().filtered());

  // File output writes the kind the dialog shows, whatever the name ends
  // in: the report as PDF for a user without a printer, else the text export.
  const QString asFile = home() + QStringLiteral("report.pdf");
  // Both kinds write to the same .pdf name, so only the chosen kind decides what is written.
  for (const int kind : {int(FileText), int(FilePdf)}) {
    SCOPED_TRACE(kind);
    // Removing the file first keeps an earlier output from being taken for this one.
    QFile::remove(asFile);
    SetModalRunner([&](QWidget& window) {
      auto* options = qobject_cast<TfmPrintOption*>(&window);
      ASSERT_NE(options, nullptr);
      options->fileChoice()->setChecked(true);
      options->fileKindBox()->setCurrentIndex(kind);
      options->fileBox()->setText(asFile);
      options->BtnOkClick();
    });
    prompter_.clear();
    w.BtnPrintClick();
    EXPECT_EQ(prompter_.texts().value(0), QStringLiteral("파일 \"") + asFile + QStringLiteral("\"에 저장했습니다."));
    const QByteArray written = readFile(QStringLiteral("report.pdf"));
    // Only the PDF kind starts with the PDF header; the text kind writes text despite the .pdf
    // name.
    EXPECT_EQ(written.startsWith("%PDF"), kind == FilePdf);
    // Text output is CP949 bytes, so it is decoded before searching.
    const QString shown = kind == FilePdf ? pdfPages(asFile).join(QString()) : cp949::decode(written);
    EXPECT_TRUE(shown.contains(QStringLiteral("김영희")));
    // This runner leaves the data box as the dialog shows it, and both lines are expected in the
    // output.
    EXPECT_TRUE(shown.contains(QStringLiteral("홍길동")));
  }
}

// The file kind and the printer are choices the dialog shows and keeps.
TEST_F(PrintWindows, TheFileKindAndThePrinterAreVisibleChoices) {
  // The file kind starts as text and stays disabled while the printer side is chosen.
  TfmPrintOption d(QStringLiteral("Office-Laser"), true);
  EXPECT_EQ(d.fileKindBox()->currentIndex(), int(FileText));
  EXPECT_FALSE(d.fileKindBox()->isEnabled());
  d.fileChoice()->setChecked(true);
  EXPECT_TRUE(d.fileKindBox()->isEnabled());
  // Text output has no style, so the style box stays off until the PDF kind is picked.
  EXPECT_FALSE(d.styleBox()->isEnabled());
  // The PDF kind takes the report's style and a name of its kind.
  d.fileKindBox()->setCurrentIndex(FilePdf);
  EXPECT_TRUE(d.styleBox()->isEnabled());
  // Changing the kind swaps the default file name's extension.
  EXPECT_EQ(d.fileBox()->text(), paths().applicationDir + QStringLiteral("Orvan.pdf"));
  prompter_.chooseFile(home() + QStringLiteral("out.pdf"));
  d.BtnFileClick();
  EXPECT_TRUE(prompter_.fileRequests().back().filter.startsWith(QStringLiteral("PDF 파일 (*.pdf)")));
  d.fileKindBox()->setCurrentIndex(FileText);
  // Going back to text renames the chosen file from out.pdf to out.txt.
  EXPECT_EQ(d.fileBox()->text(), home() + QStringLiteral("out.txt"));

  // The printer chosen in the set-up dialog is the one the options keep.
  d.printerChoice()->setChecked(true);
  QString offered;
  // Replaces the printer set-up dialog; it receives the current printer, and a returned name
  // becomes the new choice.
  d.choosePrinter = [&](const QString& current, QWidget*) -> std::optional<QString> {
    offered = current;
    return QStringLiteral("Office-Color");
  };
  d.BtnPrinterClick();
  EXPECT_EQ(offered, QStringLiteral("Office-Laser"));
  EXPECT_EQ(d.printerLabel()->text(), QStringLiteral("Office-Color"));
  d.fileKindBox()->setCurrentIndex(FilePdf);
  d.BtnOkClick();
  // OK stores both the printer picked through the hook and the PDF kind.
  EXPECT_EQ(PrintOptions().printer, QStringLiteral("Office-Color"));
  EXPECT_EQ(PrintOptions().fileKind, int(FilePdf));
  // A cancelled set-up keeps the printer.
  d.choosePrinter = [](const QString&, QWidget*) -> std::optional<QString> { return std::nullopt; };
  d.BtnPrinterClick();
  EXPECT_EQ(d.printerLabel()->text(), QStringLiteral("Office-Color"));
}

// The dialog as a person sees it: run only with SCREENSHOT_DIR set.
TEST_F(PrintWindows, OptionsPicture) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  // Skips the test when SCREENSHOT_DIR is not set, so ordinary runs save no picture.
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  // A fixed font makes the picture the same from one machine to the next.
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  TfmPrintOption d(QStringLiteral("Office-Laser"), true);
  d.show();
  QApplication::processEvents();
  EXPECT_TRUE(d.grab().save(dir + QStringLiteral("/print_options.png")));
}

}  // namespace

// orvanctl print: arguments, the report to PDF and the lines to a text file,
// in process and once through the staged program, which has no windows.
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>

#include "app/ctl.h"
#include "reporttest.h"

using namespace orvan;

namespace {

struct CtlRun {
  int rc;
  QString out, err;
};

// Fixture that seeds transfer batch 10 with two lines and CMS batch 20 with one line; each run()
// gives the database to the command and reopens it afterwards, so the tests can check what the
// command wrote.
class PrintCtl : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    addBatch(10, QStringLiteral("05"), 3);
    addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 50000, 3, QStringLiteral("Y"), 0, {},
            QStringLiteral("홍길동"));
    addLine(10, 2, QStringLiteral("20"), QStringLiteral("222-333333-444"), 70000, 3, QStringLiteral("N"), 70000, {},
            QStringLiteral("김영희"));
    // CMS batch 20 has nothing failed, so a failed-only list of it has no lines and the command
    // refuses it.
    addCmsBatch(20, 1);
    addCmsLine(20, 1, QStringLiteral("1"), 1, {}, QStringLiteral("신규가"));
  }

  // Runs "print" in process with the given arguments and returns the exit code with everything
  // written to both streams.
  CtlRun run(const QStringList& args) {
    dm_.reset();  // the command opens the database itself
    QString out, err;
    QTextStream o(&out), e(&err);
    const int rc = RunCtl(QStringList{QStringLiteral("print")} + args, o, e);
    // Flushes both streams so the strings hold all the text before they are copied into the
    // result.
    o.flush();
    e.flush();
    // Reopens the same data folder so that dm_ is live again for later runs and for TearDown.
    dm_ = std::make_unique<TFbDM>(home() + QStringLiteral("Data/"));
    return {rc, out, err};
  }
};

TEST_F(PrintCtl, WritesTheReportOrTheLines) {
  const QString pdf = home() + QStringLiteral("batch.pdf");
  CtlRun r = run({"--batch", "10", "--style", "list", "--data", "failed", "--pdf", pdf});
  ASSERT_EQ(r.rc, 0) << r.err.toStdString();
  QString page = pdfPages(pdf).value(0);
  EXPECT_TRUE(page.contains(QStringLiteral("김영희")));
  EXPECT_FALSE(page.contains(QStringLiteral("홍길동")));

  // An existing report is kept unless told otherwise, as the text export is.
  r = run({"--batch", "20", "--business", "cms", "--style", "summary", "--pdf", pdf});
  // Exit code 1 with a hint about --overwrite, and the page must still equal the earlier list, so
  // the file was not touched.
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("--overwrite"))) << r.err.toStdString();
  EXPECT_EQ(pdfPages(pdf).value(0), page);
  r = run({"--batch", "20", "--business", "cms", "--style", "summary", "--pdf", pdf, "--overwrite"});
  ASSERT_EQ(r.rc, 0) << r.err.toStdString();
  page = pdfPages(pdf).value(0);
  EXPECT_TRUE(page.contains(QStringLiteral("수 납 신 청 내 역")));
  // Compares against squeezed text, so each run of blanks in the label counts as one space.
  EXPECT_TRUE(page.contains(QStringLiteral("송 신 대 기 1 1 0 0")));
  EXPECT_FALSE(page.contains(QStringLiteral("신규가")));

  // Each style of a transfer batch: the summary has figures and no lines,
  // the full report both.
  for (const auto& [style, lines] : {std::pair{"summary", false}, std::pair{"full", true}}) {
    // Both styles must show the ₩50,000 figure, but only the full style shows the line's name.
    r = run({"--batch", "10", "--style", style, "--pdf", pdf, "--overwrite"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    page = pdfPages(pdf).value(0);
    EXPECT_TRUE(page.contains(QStringLiteral("₩50,000"))) << style;
    EXPECT_EQ(page.contains(QStringLiteral("홍길동")), lines) << style;
  }

  const QString text = home() + QStringLiteral("lines.txt");
  r = run({"--batch", "10", "--data", "ok", "--text", text});
  ASSERT_EQ(r.rc, 0) << r.err.toStdString();
  // Each line ends in CRLF; with --data ok the file holds the titles and the one processed line,
  // which makes two.
  EXPECT_EQ(readFile(QStringLiteral("lines.txt")).count("\r\n"), 2);
  // An existing file is kept unless told otherwise.
  r = run({"--batch", "10", "--text", text});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(readFile(QStringLiteral("lines.txt")).count("\r\n"), 2);
  r = run({"--batch", "10", "--text", text, "--overwrite"});
  EXPECT_EQ(r.rc, 0) << r.err.toStdString();
  // Without --data every line prints: the titles plus both lines makes three.
  EXPECT_EQ(readFile(QStringLiteral("lines.txt")).count("\r\n"), 3);
}

// Exit code 2 covers each argument error: no batch, no output, both outputs, an unknown style or
// business, and a batch that is not a number. Exit code 1 covers a missing batch and an empty
// list.
TEST_F(PrintCtl, RefusesWhatItCannotPrint) {
  const QString pdf = home() + QStringLiteral("x.pdf");
  const struct {
    QStringList args;
    int rc;
  } cases[] = {
      {{"--pdf", pdf}, 2},
      {{"--batch", "10"}, 2},
      {{"--batch", "10", "--pdf", pdf, "--text", pdf}, 2},
      {{"--batch", "10", "--style", "wide", "--pdf", pdf}, 2},
      {{"--batch", "10", "--business", "nothing", "--pdf", pdf}, 2},
      {{"--batch", "x", "--pdf", pdf}, 2},
      {{"--batch", "99", "--pdf", pdf}, 1},
      // Nothing failed in batch 20, and a list of nothing is not printed.
      {{"--batch", "20", "--business", "cms", "--style", "list", "--data", "failed", "--pdf", pdf}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args).rc, c.rc) << c.args.join(' ').toStdString();
    // No refused run may create the PDF, not even an empty one.
    EXPECT_FALSE(QFile::exists(pdf)) << c.args.join(' ').toStdString();
  }
}

TEST_F(PrintCtl, TheStagedProgramPrintsWithoutADisplay) {
  const QString program = qEnvironmentVariable("ORVAN_STAGE_DIR") + QStringLiteral("/orvanctl");
  ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
  // Closes the fixture's database so that the child process can open it.
  dm_.reset();
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Removing the platform choice and DISPLAY makes the run fail if the program needs a window
  // system.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("DISPLAY"));
  p.setProcessEnvironment(env);  // ORVAN_HOME and ORVAN_REGISTRY point into the test's folder
  const QString pdf = home() + QStringLiteral("staged.pdf");
  p.start(program, {QStringLiteral("print"), QStringLiteral("--batch"), QStringLiteral("10"), QStringLiteral("--pdf"), pdf});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(pdfPages(pdf).value(0).contains(QStringLiteral("정 상 처 리 1 ₩50,000")));
}

}  // namespace

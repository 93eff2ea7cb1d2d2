#pragma once
// Batches of both printing businesses in a fresh database, and the text a
// PDF gives back, with runs of blanks made one so that a label's spacing
// does not depend on where the text extractor breaks it.
#include <QProcess>
#include <QRegularExpression>

#include "batches/batchtest.h"
#include "business/business.h"
#include "reports/printing.h"

namespace orvan::test {

class ReportTest : public BatchTest {
 protected:
  static QString squeeze(QString s) { return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")); }

  // pdftotext's reading of the file, squeezed, pages split at form feeds.
  static QStringList pdfPages(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    for (QString& page : pages) page = squeeze(page);
    return pages;
  }

  void addCmsBatch(int id, int state) {
    sql(QStringLiteral("INSERT INTO Cms (ID, KiGwanID, CodeA, CorCode, BankID, BankNo, TrsDate, TrsStartDate, "
                       "TrsEndDate, SetDate, GyRo, State, CodeB) VALUES (?, 1, 'A', '1234567890', '05', "
                       "'123-456789-012', '2026-12-14', '2026-12-14', '2027-12-14', '2026-12-15', '7654321', ?, '1')"),
        {id, state});
  }
  void addCmsLine(int batch, int id, const QString& kind, int state, const QString& codeG, const QString& name,
                  const QString& napbu = {}) {
    sql(QStringLiteral("INSERT INTO CmsSub (CMSId, ID, BankID, BankNo, CodeF, CodeD, AutoDate, ChyCode, TrsDate, "
                       "CodeG, CodeH, Jumin, ExName, State, GuBunJa, NapbuNo) VALUES (?, ?, '04', '111-22-3333', ?, "
                       "'10', '25', '000123', '2026-12-14', ?, '', '800101', ?, ?, 'TAG', ?)"),
        {batch, id, kind, codeG, name, state, napbu});
  }

  // Prints the current batch of the business with the options, the report
  // written to `pdf`.
  bool print(const QString& business, const TFBPrintOption& options, const QString& pdf) {
    return PrintCurrentBatch(*dm_, *BusinessByKey(business), options,
                             [&](const report::Form& form, const report::ReportData& data) {
                               QString error;
                               const bool ok = report::WritePdf(form, data, pdf, &error);
                               EXPECT_TRUE(ok) << error.toStdString();
                               return ok;
                             });
  }
};

}  // namespace orvan::test

// What CMS request batches print: the lines the bank registered or refused,
// the text export's fields, the full report "수 납 신 청 내 역" with the
// batch and its figures by state and request kind, and the list.
#include <QSqlQuery>

#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "reports/printing.h"
#include "reports/reportforms.h"

namespace orvan {
namespace {

using report::ColumnSpec;

// Report titles; the inner spacing is part of the printed text.
const QString kTitle = QStringLiteral("수 납 신 청 내 역");
const QString kAll = QStringLiteral("전 체 건 수");
const QString kNew = QStringLiteral("신  규");
const QString kEnd = QStringLiteral("해  지");
const QString kChange = QStringLiteral("수  정");
// The status rows with the line states they count (-1: the rows computed
// apart).
const std::pair<const char*, int> kStatusRows[] = {{"송 신 불 가", 0}, {"송 신 대 기", 1}, {"송 신 완 료", 2},
                                                   {"수 신 완 료", 3}, {"정 상 처 리", -1}, {"미   처   리", -1}};

// A plain column has no second field. The title is decoded as UTF-8 and the field name as Latin-1.
ColumnSpec column(const char* title, const char* field, double weight) {
  return {QString::fromUtf8(title), QString::fromLatin1(field), weight, false, {}};
}
// Prints NapbuNo with Jumin as the second field of the same cell.
ColumnSpec payer(double weight) {
  return {QStringLiteral("납부자번호 / 실명번호"), QStringLiteral("NapbuNo"), weight, false, QStringLiteral("Jumin")};
}

report::Form fullReport() {
  report::FullFormSpec s;
  s.name = QStringLiteral("TfmCmsReport");
  s.title = kTitle;
  const std::pair<const char*, const char*> fields[] = {
      {"기 관 구 분", "KiGwanName"}, {"은 행 명", "BankName"},         {"지 로 번 호", "GyRo"},
      {"의 뢰 일 자", "TrsDate"},    {"등 록 일 자", "SetDate"},        {"거래개시일자", "TrsStartDate"},
      {"거래종료일자", "TrsEndDate"}, {"화 일 구 분", "AName"},         {"상      태", "Stat"},
      {"수 신 일 자", "RecvDate"}};
  for (const auto& [label, field] : fields)
    s.batchFields << report::BatchFieldSpec{QString::fromUtf8(label), QString::fromLatin1(field)};
  // The first status column is the total (kind 0), then kinds 1 to 3 in order.
  s.statusColumns = {kAll, kNew, kEnd, kChange};
  // Index 1 is the waiting row and index 4 the processed row. If kStatusRows is reordered, these
  // indices must change with it.
  for (int i = 0; i < int(std::size(kStatusRows)); ++i) {
    const QString l = QString::fromUtf8(kStatusRows[i].first);
    report::StatusRowSpec row{l, {FigureKey(l, 0)}};
    // Waiting and processed lines are also shown by request kind.
    if (i == 1 || i == 4)
      for (int kind = 1; kind <= 3; ++kind) row.figures << FigureKey(l, kind);
    s.statusRows << row;
  }
  // Each line prints as two rows of columns.
  s.rows = {{column("은 행 명", "BankName", 14), column("계  좌  번  호", "BankNo", 22), column("신 청 구 분", "FName", 12),
             column("거 래 구 분", "DName", 12), column("수 신 일 자", "RecvDate", 14), column("상   태", "Stat", 12)},
            {column("예금주명", "ExName", 14), payer(22), column("납부일", "AutoDate", 7), column("신 청 일 자", "TrsDate", 12),
             column("구분자", "GuBunJa", 14), column("처리 여부", "GName", 9), column("불 능 사 유", "HName", 14)}};
  return report::FullForm(s);
}

report::Form listReport() {
  report::ListFormSpec s;
  s.name = QStringLiteral("TfmCmsReportList");
  s.title = kTitle;
  s.columns = {column("은 행 명", "BankName", 14), column("계  좌  번  호", "BankNo", 22), column("예금주명", "ExName", 14),
               payer(20),  column("신청구분", "FName", 10), column("처 리 여 부", "GName", 10)};
  return report::ListForm(s);
}

// The figures of the CMS result view: lines by state, the waiting and the
// processed ones by request kind, and the received ones not processed.
QMap<QString, QString> figures(TFbDM& dm, int batchId) {
  // Holds the counts by internal key: "state<N>" for states, and a row label followed by CodeF for
  // the per-kind counts.
  QMap<QString, qint64> n;
  auto count = [&](const QString& sql, const std::function<QString(const QSqlQuery&)>& key) {
    QSqlQuery q = ExecSql(dm.db(), sql, {batchId});
    while (q.next()) n[key(q)] += q.value(1).toLongLong();
  };
  const QString waiting = QString::fromUtf8(kStatusRows[1].first);
  const QString ok = QString::fromUtf8(kStatusRows[4].first);
  count(QStringLiteral("SELECT State, Count(*) FROM CmsSub WHERE CMSId = ? GROUP BY State"),
        [](const QSqlQuery& q) { return QStringLiteral("state%1").arg(q.value(0).toInt()); });
  count(QStringLiteral("SELECT CodeF, Count(*) FROM CmsSub WHERE CMSId = ? AND State = 1 GROUP BY CodeF"),
        [&](const QSqlQuery& q) { return waiting + q.value(0).toString().trimmed(); });
  // Counts every line with CodeG 'Y', whatever its state.
  count(QStringLiteral("SELECT CodeF, Count(*) FROM CmsSub WHERE CMSId = ? AND CodeG = 'Y' GROUP BY CodeF"),
        [&](const QSqlQuery& q) { return ok + q.value(0).toString().trimmed(); });
  QMap<QString, QString> out;
  // Only rows tied to a real state take a plain state count here. The two rows marked -1 are
  // filled below.
  for (const auto& [label, state] : kStatusRows)
    if (state >= 0) out.insert(FigureKey(QString::fromUtf8(label), 0), FormatCount(n.value(QStringLiteral("state%1").arg(state))));
  qint64 okTotal = 0;
  for (int kind = 1; kind <= 3; ++kind) {
    out.insert(FigureKey(waiting, kind), FormatCount(n.value(waiting + QString::number(kind))));
    out.insert(FigureKey(ok, kind), FormatCount(n.value(ok + QString::number(kind))));
    // Only kinds 1 to 3 add to the processed total, so a 'Y' line with any other CodeF is left out
    // of it.
    okTotal += n.value(ok + QString::number(kind));
  }
  out.insert(FigureKey(ok, 0), FormatCount(okTotal));
  // The unprocessed figure is the received lines minus the processed total. For example, 10
  // received and 7 processed gives 3.
  out.insert(FigureKey(QString::fromUtf8(kStatusRows[5].first), 0), FormatCount(n.value(QStringLiteral("state3")) - okTotal));
  return out;
}

BatchPrint describe() {
  BatchPrint p;
  p.business = QStringLiteral("cms");
  p.okFilter = QStringLiteral("CodeG = 'Y'");
  // Failed lines are those whose CodeG is neither blank nor 'Y', and NULL counts as blank.
  p.failedFilter = QStringLiteral("coalesce(CodeG, '') NOT IN ('', 'Y')");
  // Widths and titles: the columns' sizes and headings.
  for (const char* name : {"BankID", "BankName", "BankNo", "CodeF", "FName", "CodeD", "DName", "AutoDate", "ChyCode",
                           "ExName", "Jumin", "TrsDate", "GuBunJa", "NapbuNo", "RecvDate", "Stat", "GName", "HName"})
    p.exportFields << ExportField{QString::fromLatin1(name)};
  p.fullReport = fullReport;
  p.listReport = listReport;
  p.figures = figures;
  return p;
}

// A namespace-scope object, so it is constructed during static initialization and hands describe
// to BatchPrintRegistration before main runs.
const BatchPrintRegistration registration(describe);

}  // namespace
}  // namespace orvan

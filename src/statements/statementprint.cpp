// What the statements print: the full report of a statement with its
// figures as received and its lines, the list, and the text export's
// fields. The dispatch is the one every batch business prints through;
// statements have no line filters.
#include <QSqlQuery>

#include "batches/batchops.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "reports/printing.h"
#include "reports/reportforms.h"

namespace orvan {
namespace {

using report::ColumnSpec;

// Column spec for the report tables. The final member is left empty, and right = true aligns
// amounts to the right.
ColumnSpec column(const char* title, const char* field, double weight, bool right = false) {
  return {QString::fromUtf8(title), QString::fromLatin1(field), weight, right, {}};
}

// Titles of the code names the export writes; the table's columns have
// their own headings.
QString titleOf(const char* field) {
  // Only the coded columns get an export title here. For any other field, QMap::value returns an
  // empty QString.
  static const QMap<QString, QString> titles = {
      {QStringLiteral("JName"), QStringLiteral("거래")},         {QStringLiteral("KName"), QStringLiteral("거래자금구분")},
      {QStringLiteral("LName"), QStringLiteral("처리구분")},     {QStringLiteral("MName"), QStringLiteral("추심구분")},
      {QStringLiteral("GBankName"), QStringLiteral("지급은행명")}};
  return titles.value(QString::fromLatin1(field));
}

struct Figure {
  const char* label;
  const char* count;
  const char* amount;  // null: a count alone
};

// The figures of the header row as received; no sum is made of the lines.
std::function<QMap<QString, QString>(TFbDM&, int)> figuresOf(const char* table, std::vector<Figure> figures) {
  // The figures are read from the statement's own header row, selected by ID, as count/amount
  // column pairs. A count-only figure selects the literal 0 in its amount slot, so figure i always
  // sits at columns 2i and 2i+1. For kNoteFigures the list reads "RcvNo, RcvWon, OKNo, OKWon,
  // CanNo, 0, …".
  return [table, figures](TFbDM& dm, int id) {
    QStringList columns;
    for (const Figure& f : figures) {
      columns << QString::fromLatin1(f.count);
      columns << (f.amount ? QString::fromLatin1(f.amount) : QStringLiteral("0"));
    }
    QSqlQuery q = ExecSql(dm.db(), QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                                       .arg(columns.join(QStringLiteral(", ")), QLatin1String(table)),
                          {id});
    QList<FigureRow> rows;
    // When no row has the ID, every FigureRow keeps its defaults, and the labels still appear.
    const bool found = q.next();
    for (size_t i = 0; i < figures.size(); ++i) {
      FigureRow r;
      r.label = QString::fromUtf8(figures[i].label);
      if (found) {
        r.count = q.value(int(2 * i)).toLongLong();
        r.amount = q.value(int(2 * i + 1)).toLongLong();
      }
      rows << r;
    }
    QMap<QString, QString> texts = FigureTexts(rows);
    // The amount text is removed for count-only figures, matching the empty amount key that
    // statusRows gives those rows.
    for (const Figure& f : figures)
      if (!f.amount) texts.remove(FigureKey(QString::fromUtf8(f.label), 1));
    return texts;
  };
}

// One status row per figure: the count cell is keyed by FigureKey(label, 0) and the amount cell by
// FigureKey(label, 1). A figure with no amount column gets an empty key.
void statusRows(report::FullFormSpec& s, const std::vector<Figure>& figures) {
  s.statusColumns = {QStringLiteral("건   수"), QStringLiteral("금     액")};
  for (const Figure& f : figures) {
    const QString label = QString::fromUtf8(f.label);
    s.statusRows << report::StatusRowSpec{label, {FigureKey(label, 0), f.amount ? FigureKey(label, 1) : QString()}};
  }
}

// Labels, count columns and amount columns of the Recv and Note header rows. A null amount marks a
// count-only figure.
const std::vector<Figure> kCollectionFigures = {
    {"전 체 거 래", "RcvNo", "RcvWon"}, {"입      금", "InNo", "InWon"}, {"정 상 입 금", "OkInNo", "OkInWon"}};
const std::vector<Figure> kNoteFigures = {{"총   수   탁", "RcvNo", "RcvWon"}, {"정 상 등 록", "OKNo", "OKWon"},
                                          {"취        소", "CanNo", nullptr}, {"반 환 등 록", "BanNo", nullptr},
                                          {"분 할 등 록", "BunNo", nullptr}, {"분 할 정 정", "JunNo", nullptr}};

// Print description of the collection business. It lists the export fields of RecvSub lines, a
// full report with the Recv header fields and a two-row line layout, a shorter list report, and
// the Recv figures.
BatchPrint collection() {
  BatchPrint p;
  p.business = QStringLiteral("collection");
  for (const char* name : {"ExDate", "BankID", "BankName", "BankNo", "JName", "DName", "KName", "ExName", "ExWon",
                           "ExJanWon", "LocalBank", "InNo", "InName", "TaWon"})
    p.exportFields << ExportField{QString::fromLatin1(name), 0, titleOf(name)};
  p.fullReport = [] {
    report::FullFormSpec s;
    s.name = QStringLiteral("TfmRecvReport");
    s.title = QStringLiteral("집 금 내 역");
    const std::pair<const char*, const char*> fields[] = {
        {"업 체 코 드", "CorCode"}, {"은  행  명", "BankName"}, {"의 뢰 일 자", "TrsDate"},
        {"개 시 일 자", "WSDate"},  {"종 료 일 자", "WEDate"},  {"거래후잔액", "JanWon"}};
    for (const auto& [label, field] : fields)
      s.batchFields << report::BatchFieldSpec{QString::fromUtf8(label), QString::fromLatin1(field)};
    statusRows(s, kCollectionFigures);
    // Each inner list is one printed row per line; the numbers are the columns' relative widths.
    s.rows = {{column("거래일자", "ExDate", 11), column("은 행 명", "BankName", 12), column("계 좌 번 호", "BankNo", 17),
               column("거  래", "JName", 10), column("거래구분", "DName", 10), column("거래지점", "LocalBank", 8)},
              {column("입금인번호", "InNo", 16), column("입 금 인", "InName", 12), column("거 래 금 액", "ExWon", 15, true),
               column("거래후잔액", "ExJanWon", 15, true), column("타점금액합계", "TaWon", 13, true)}};
    return report::FullForm(s);
  };
  p.listReport = [] {
    report::ListFormSpec s;
    s.name = QStringLiteral("TfmRecvReportList");
    s.title = QStringLiteral("집 금 내 역");
    s.columns = {column("거래일자", "ExDate", 11),   column("계 좌 번 호", "BankNo", 17),
                 column("거  래", "JName", 10),      column("입 금 인", "InName", 12),
                 column("거 래 금 액", "ExWon", 15, true), column("거래후잔액", "ExJanWon", 15, true)};
    return report::ListForm(s);
  };
  p.figures = figuresOf("Recv", kCollectionFigures);
  return p;
}

// Print description of the notes business, built the same way from Note/NoteSub. Its six note
// figures include four that are counts only.
BatchPrint note() {
  BatchPrint p;
  p.business = QStringLiteral("note");
  for (const char* name : {"ExDate", "BankID", "BankName", "BankNo", "NoteNo", "PenWon", "NoteWon", "GgDate",
                           "NoteJong", "LName", "ChDate", "ChNo", "MName", "GBankID", "GBankName", "GLBank", "BalName",
                           "SuName", "SuCode1", "SuCode2", "SuCode3", "SuCode4", "GupCode", "SsWon"})
    p.exportFields << ExportField{QString::fromLatin1(name), 0, titleOf(name)};
  p.fullReport = [] {
    report::FullFormSpec s;
    s.name = QStringLiteral("TfmNoteReport");
    s.title = QStringLiteral("받 을 어 음 내 역");
    const std::pair<const char*, const char*> fields[] = {
        {"업 체 코 드", "CorCode"}, {"은  행  명", "BankName"}, {"작 업 일 자", "WDate"},
        {"개 시 일 자", "WsDate"},  {"종 료 일 자", "WeDate"}};
    for (const auto& [label, field] : fields)
      s.batchFields << report::BatchFieldSpec{QString::fromUtf8(label), QString::fromLatin1(field)};
    statusRows(s, kNoteFigures);
    s.rows = {{column("거래일자", "ExDate", 11), column("어음번호", "NoteNo", 13), column("등 록 금 액", "PenWon", 14, true),
               column("어 음 금 액", "NoteWon", 14, true), column("지급일자", "GgDate", 11), column("처리구분", "LName", 10)},
              {column("계 좌 번 호", "BankNo", 17), column("어음발행인", "BalName", 15), column("수 탁 자", "SuName", 15),
               column("지급은행", "GBankName", 12), column("지 급 점", "GLBank", 10), column("추심수수료", "SsWon", 10, true)}};
    return report::FullForm(s);
  };
  p.listReport = [] {
    report::ListFormSpec s;
    s.name = QStringLiteral("TfmNoteReportList");
    s.title = QStringLiteral("받 을 어 음 내 역");
    s.columns = {column("거래일자", "ExDate", 11),     column("어음번호", "NoteNo", 13),
                 column("어 음 금 액", "NoteWon", 15, true), column("지급일자", "GgDate", 11),
                 column("처리구분", "LName", 10),     column("어음발행인", "BalName", 16)};
    return report::ListForm(s);
  };
  p.figures = figuresOf("Note", kNoteFigures);
  return p;
}

// The registrations run at static initialisation and hand the two factory functions to the batch
// print dispatch.
const BatchPrintRegistration collectionRegistration(collection);
const BatchPrintRegistration noteRegistration(note);

}  // namespace
}  // namespace orvan

/*
 * Lays out a search dialog from a list of criteria and finds a row of the table that matches every
 * filled one. The constructor adds one row per criterion: a caption plus a widget chosen by its
 * kind. Each widget is kept in a map keyed by column name; date pairs use the column plus '<' for
 * the start and '>' for the end. Each search rebuilds the row conditions from what the widgets
 * hold at that moment. FindRow scans from a start row, and ShowFound receives the result.
 * findFirst starts at row 0; findNext starts after the table's current record.
 */
#include "batches/fieldsearch.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "batches/batchops.h"
#include "batches/batchwidgets.h"
#include "db/fbdm.h"
#include "db/table.h"

namespace orvan {

FieldSearchDialog::FieldSearchDialog(TFbDM& dm, DbTable& table, const QString& part, const QList<Criterion>& criteria,
                                     QWidget* parent)
    : QDialog(parent), table_(table), criteria_(criteria) {
  setWindowTitle(QStringLiteral("검색"));
  auto* g = new QGridLayout;
  int row = 0;
  for (const Criterion& c : criteria_) {
    g->addWidget(new QLabel(c.caption, this), row, 0);
    switch (c.kind) {
      // Only one institution box is kept, so find reads kigwan_ for every Institution criterion.
      case Institution: {
        kigwan_ = new QComboBox(this);
        kigwan_->setObjectName(QStringLiteral("cbKiGwan"));
        // The blank first entry means no filter; the later entries carry KiGwanID as item data.
        kigwan_->addItem(QString());
        QSqlQuery q(dm.db());
        q.prepare(QStringLiteral("SELECT KiGwanName, KiGwanID FROM KiGwan WHERE Part = ? ORDER BY KiGwanID"));
        q.addBindValue(part);
        // A failed query leaves only the blank entry and reports nothing.
        if (q.exec())
          while (q.next()) kigwan_->addItem(q.value(0).toString(), q.value(1));
        g->addWidget(kigwan_, row, 1, 1, 3);
        break;
      }
      case Equals:
      case Contains: {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("ed") + c.column);
        // Equals and Contains share texts_, keyed by column, so each column gets one text box.
        texts_.insert(c.column, e);
        g->addWidget(e, row, 1, 1, 3);
        break;
      }
      case Bank: {
        auto* banks = new QComboBox(this);
        banks->setObjectName(QStringLiteral("cb") + c.column);
        banks->addItem(QString());
        QSqlQuery q(dm.db());
        if (q.exec(QStringLiteral("SELECT Name, ID FROM BankCode ORDER BY ID")))
          while (q.next()) banks->addItem(q.value(0).toString(), q.value(1).toString().trimmed());
        banks_.insert(c.column, banks);
        g->addWidget(banks, row, 1, 1, 3);
        break;
      }
      case Dates: {
        auto* from = new DateBox(this);
        auto* to = new DateBox(this);
        // These suffixes match dateBox(column, to): '<' is the start box and '>' is the end box.
        dates_.insert(c.column + u'<', from);
        dates_.insert(c.column + u'>', to);
        g->addWidget(from, row, 1);
        g->addWidget(new QLabel(QStringLiteral("~"), this), row, 2);
        g->addWidget(to, row, 3);
        break;
      }
    }
    ++row;
  }
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  AddFindButtons(this, v, [this] { findFirst(); }, [this] { findNext(); });
}

// Conditions are rebuilt on every call, so edits made between findFirst and findNext take effect.
// A blank box or choice makes its condition accept every row.
bool FieldSearchDialog::find(int from, bool fromStart) {
  std::vector<RowCondition> conditions;
  for (const Criterion& c : criteria_) {
    switch (c.kind) {
      case Institution:
        conditions.push_back(NumberEquals(table_, c.column,
                                          kigwan_->currentIndex() > 0 ? kigwan_->currentData() : QVariant()));
        break;
      case Contains: {
        // The column index is resolved once here and captured by value, so the lambda does no name
        // lookup per row.
        const int col = table_.col(c.column);
        const QString want = texts_.value(c.column)->text().trimmed();
        conditions.push_back([col, want](const DbTable& t, int r) {
          // The match is case-sensitive. For example, want "ab" matches the stored "  xabc "
          // because its trimmed form "xabc" contains "ab".
          return want.isEmpty() || t.valueAt(r, col).toString().trimmed().contains(want);
        });
        break;
      }
      case Bank: {
        const int col = table_.col(c.column);
        QComboBox* box = banks_.value(c.column);
        // The blank entry leaves want empty, which accepts every row.
        const QString want = box->currentIndex() > 0 ? box->currentData().toString() : QString();
        conditions.push_back([col, want](const DbTable& t, int r) {
          return want.isEmpty() || t.valueAt(r, col).toString().trimmed() == want;
        });
        break;
      }
      case Equals:
        conditions.push_back(TextEquals(table_, c.column, texts_.value(c.column)->text()));
        break;
      case Dates:
        conditions.push_back(DateWithin(table_, c.column, dateBox(c.column, false)->date(), dateBox(c.column, true)->date()));
        break;
    }
  }
  return ShowFound(table_, FindRow(table_, conditions, from), fromStart);
}

bool FieldSearchDialog::findFirst() { return find(0, true); }
// Searching starts one past the current record so the row just found is skipped; with current row
// 4 the scan begins at 5.
bool FieldSearchDialog::findNext() { return find(table_.recNo() + 1, false); }

}  // namespace orvan

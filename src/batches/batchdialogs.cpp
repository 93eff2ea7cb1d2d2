/*
 * Builds the three batch-window dialogs on top of the row-matching helpers in batchops. Each
 * search dialog turns its boxes into RowCondition closures and hands them to FindRow, starting at
 * row 0 or after the table's current record, and ShowFound then makes the match current. The batch
 * search's combo boxes cascade: a new institution refills the banks and then the accounts, and a
 * new bank refills the accounts. Each of those queries is narrowed to the business's part and to
 * the choices above it. The result view reads BatchOperations::results for the current batch once,
 * at construction, and files every figure label under a block|row|column key so that figure() can
 * read it back.
 */
#include "batches/batchdialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "batches/batchops.h"
#include "batches/batchwidgets.h"
#include "business/business.h"
#include "db/fbdm.h"
#include "db/table.h"

namespace orvan {

// ---------------------------------------------------------------- batch search

BatchSearchDialog::BatchSearchDialog(TFbDM& dm, DbTable& batches, const QString& part, bool withAccount,
                                     const QList<DateRange>& dates, QWidget* parent)
    : QDialog(parent), dm_(dm), batches_(batches), part_(part), ranges_(dates) {
  setWindowTitle(QStringLiteral("검색"));
  auto* g = new QGridLayout;
  kigwan_ = new QComboBox(this);
  bank_ = new QComboBox(this);
  // The empty first item means "any institution"; every filter below tests currentIndex() > 0, so
  // index 0 never narrows a query or a search.
  kigwan_->addItem(QString());
  // Only the business's own institutions: another work kind's never owns
  // one of these batches, and its ID may repeat one of this kind's.
  QSqlQuery q(dm.db());
  q.prepare(QStringLiteral("SELECT KiGwanName, KiGwanID FROM KiGwan WHERE Part = ? ORDER BY KiGwanID"));
  q.addBindValue(part_);
  if (q.exec())
    while (q.next()) kigwan_->addItem(q.value(0).toString(), q.value(1));
  int row = 0;
  // The caption goes in column 0 and the box spans columns 1 to 3, with row advancing each time,
  // so the date ranges below share the grid: from in 1, "~" in 2, to in 3.
  auto place = [&](const QString& caption, QWidget* box) {
    g->addWidget(new QLabel(caption, this), row, 0);
    g->addWidget(box, row++, 1, 1, 3);
  };
  place(QStringLiteral("기관구분"), kigwan_);
  place(QStringLiteral("은 행 명"), bank_);
  if (withAccount) {
    account_ = new QComboBox(this);
    place(QStringLiteral("계좌번호"), account_);
  }
  for (const DateRange& r : dates) {
    auto* from = new DateBox(this);
    auto* to = new DateBox(this);
    // dates_ holds two boxes per range, in range order, so range i's boxes sit at 2*i and 2*i+1;
    // find() and dateBox() both rely on this.
    dates_ << from << to;
    g->addWidget(new QLabel(r.caption, this), row, 0);
    g->addWidget(from, row, 1);
    g->addWidget(new QLabel(QStringLiteral("~"), this), row, 2);
    g->addWidget(to, row++, 3);
  }
  // Banks are refilled before accounts because fillAccounts reads bank_'s current index, which
  // fillBanks has just reset.
  connect(kigwan_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    fillBanks();
    fillAccounts();
  });
  connect(bank_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { fillAccounts(); });
  // The initial fill uses the empty institution, so it lists every bank and account of the part.
  fillBanks();
  fillAccounts();
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  AddFindButtons(this, v, [this] { findFirst(); }, [this] { findNext(); });
}

void BatchSearchDialog::fillBanks() {
  // The blocker keeps clear() and addItem from firing bank_'s currentIndexChanged, which would run
  // fillAccounts against a half-built list; the callers run fillAccounts themselves afterwards.
  const QSignalBlocker block(bank_);
  bank_->clear();
  bank_->addItem(QString());
  QString sql = QStringLiteral("SELECT DISTINCT b.Name, k.BankID FROM KiGwan k JOIN BankCode b ON b.ID = k.BankID "
                               "WHERE k.Part = ?");
  QVariantList values{part_};
  // Bind values are collected in placeholder order: with an institution chosen, the query gets
  // part_ first and then the KiGwanID.
  if (kigwan_->currentIndex() > 0) {
    sql += QStringLiteral(" AND k.KiGwanID = ?");
    values << kigwan_->currentData();
  }
  QSqlQuery q(dm_.db());
  q.prepare(sql + QStringLiteral(" ORDER BY k.BankID"));
  for (const QVariant& v : values) q.addBindValue(v);
  if (q.exec())
    while (q.next()) bank_->addItem(q.value(0).toString(), q.value(1));
}

void BatchSearchDialog::fillAccounts() {
  // Returns at once when the dialog was built without an account box.
  if (!account_) return;
  account_->clear();
  account_->addItem(QString());
  // Institution numbers are unique only within a work kind.
  QStringList where{QStringLiteral("Part = ?")};
  QVariantList values{part_};
  if (kigwan_->currentIndex() > 0) {
    where << QStringLiteral("KiGwanID = ?");
    values << kigwan_->currentData();
  }
  if (bank_->currentIndex() > 0) {
    where << QStringLiteral("BankID = ?");
    values << bank_->currentData();
  }
  QSqlQuery q(dm_.db());
  q.prepare(QStringLiteral("SELECT DISTINCT BankNo FROM KiGwan WHERE ") + where.join(QStringLiteral(" AND ")) +
            QStringLiteral(" ORDER BY BankNo"));
  for (const QVariant& v : values) q.addBindValue(v);
  // Blank account numbers are skipped, so they never show up as a second empty choice beside the
  // "any" item.
  if (q.exec())
    while (q.next())
      if (!q.value(0).toString().trimmed().isEmpty()) account_->addItem(q.value(0).toString());
}

bool BatchSearchDialog::find(int from, bool fromStart) {
  // An invalid QVariant or an empty string makes NumberEquals and TextEquals accept every row, so
  // an unselected box adds no restriction.
  std::vector<RowCondition> c{
      NumberEquals(batches_, QStringLiteral("KiGwanID"), kigwan_->currentIndex() > 0 ? kigwan_->currentData() : QVariant()),
      TextEquals(batches_, QStringLiteral("BankID"), bank_->currentIndex() > 0 ? bank_->currentData().toString() : QString())};
  if (account_ && account_->currentIndex() > 0) c.push_back(TextEquals(batches_, QStringLiteral("BankNo"), account_->currentText()));
  // Each DateRange's column is tested against its own pair of boxes; DateWithin accepts every row
  // when both dates of a pair are unset.
  for (int i = 0; i < ranges_.size(); ++i)
    c.push_back(DateWithin(batches_, ranges_[i].column, dates_[2 * i]->date(), dates_[2 * i + 1]->date()));
  return ShowFound(batches_, FindRow(batches_, c, from), fromStart);
}

bool BatchSearchDialog::findFirst() { return find(0, true); }
// Searching resumes at the row after the current record; a negative recNo gives a start at or
// below 0, which FindRow clamps to row 0.
bool BatchSearchDialog::findNext() { return find(batches_.recNo() + 1, false); }

// ---------------------------------------------------------------- line search

LineSearchDialog::LineSearchDialog(TFbDM& dm, DbTable& lines, QWidget* parent) : QDialog(parent), dm_(dm), lines_(lines) {
  setWindowTitle(QStringLiteral("검색"));
  auto* form = new QGridLayout;
  bank_ = new QComboBox(this);
  // Unlike the batch search, this lists every bank code rather than only the business's banks.
  bank_->addItem(QString());
  QSqlQuery q(dm.db());
  if (q.exec(QStringLiteral("SELECT Name FROM BankCode ORDER BY ID")))
    while (q.next()) bank_->addItem(q.value(0).toString());
  account_ = new QLineEdit(this);
  holder_ = new QLineEdit(this);
  jumin_ = new QLineEdit(this);
  const QList<QPair<QString, QWidget*>> rows = {{QStringLiteral("은  행  명"), bank_},
                                                {QStringLiteral("계 좌 번 호"), account_},
                                                {QStringLiteral("예 금 주 명"), holder_},
                                                {QStringLiteral("납부자 / 실명번호"), jumin_}};
  for (int i = 0; i < rows.size(); ++i) {
    form->addWidget(new QLabel(rows[i].first, this), i, 0);
    form->addWidget(rows[i].second, i, 1);
  }
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  AddFindButtons(this, v, [this] { findFirst(); }, [this] { findNext(); });
}

bool LineSearchDialog::find(int from, bool fromStart) {
  QString bank;
  // Lines store a bank code, so the chosen name is looked up; with no choice bank stays empty,
  // which TextEquals treats as "any".
  if (!bank_->currentText().isEmpty()) {
    QSqlQuery q(dm_.db());
    q.prepare(QStringLiteral("SELECT ID FROM BankCode WHERE Name = ?"));
    q.addBindValue(bank_->currentText());
    // A name without a code matches no line.
    bank = q.exec() && q.next() ? q.value(0).toString().trimmed() : QStringLiteral("\x01");
  }
  // AccountEquals compares with hyphens stripped, so an entered "123-45" matches a stored "12345".
  const std::vector<RowCondition> c{TextEquals(lines_, QStringLiteral("BankId"), bank),
                                    AccountEquals(lines_, QStringLiteral("BankNo"), account_->text()),
                                    TextEquals(lines_, QStringLiteral("ExName"), holder_->text()),
                                    TextEquals(lines_, QStringLiteral("Jumin"), jumin_->text())};
  return ShowFound(lines_, FindRow(lines_, c, from), fromStart);
}

bool LineSearchDialog::findFirst() { return find(0, true); }
bool LineSearchDialog::findNext() { return find(lines_.recNo() + 1, false); }

// ---------------------------------------------------------------- result view

BatchResultView::BatchResultView(BatchOperations ops, const QString& title, QWidget* parent, const QString& closeCaption)
    : QDialog(parent) {
  setWindowTitle(title);
  DbTable& batches = ops.batches();
  // With no current batch (negative recNo), results are read for ID 0.
  const BatchResults r = ops.results(batches.recNo() >= 0 ? batches.toInt(QStringLiteral("ID")) : 0);
  // When the rules name no amount column, the amount heading and every amount cell are left out.
  const bool amounts = !ops.rules().amountColumn.isEmpty();
  auto block = [&](int index, const QString& caption, const QList<FigureRow>& rows) {
    auto* box = new QGroupBox(caption, this);
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("건   수"), box), 0, 1, Qt::AlignRight);
    if (amounts) g->addWidget(new QLabel(QStringLiteral("금     액"), box), 0, 2, Qt::AlignRight);
    for (int i = 0; i < rows.size(); ++i) {
      auto* label = new QLabel(rows[i].label, box);
      // Rows marked part are indented by the width of two Hangul characters, so they read as
      // sub-rows of the row above.
      if (rows[i].part) label->setIndent(label->fontMetrics().horizontalAdvance(QStringLiteral("가가")));
      g->addWidget(label, i + 1, 0);
      for (int column = 0; column < (amounts ? 2 : 1); ++column) {
        auto* l = new QLabel(column == 0 ? FormatCount(rows[i].count) : FormatWon(rows[i].amount), box);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(column == 0 ? 80 : 140);
        g->addWidget(l, i + 1, column + 1);
        // The label is used verbatim, spaces included: row "총   의   뢰", column 0 of block 1 gives
        // the key "1|총   의   뢰|0". If two rows of a block share a label, the later row's cell
        // replaces the earlier one.
        cells_.insert(QStringLiteral("%1|%2|%3").arg(index).arg(rows[i].label).arg(column), l);
      }
    }
    return box;
  };
  auto* v = new QVBoxLayout(this);
  v->addWidget(block(0, QStringLiteral(" 상태별 자료 "), r.lines));
  v->addWidget(block(1, QStringLiteral(" 최종 수신된 자료 내역 "), r.reported));
  auto* close = new QPushButton(closeCaption, this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  v->addWidget(close, 0, Qt::AlignRight);
}

QString BatchResultView::figure(int block, const QString& row, int column) const {
  // An unknown key gives a null pointer from value(), so figure() returns an empty string.
  QLabel* l = cells_.value(QStringLiteral("%1|%2|%3").arg(block).arg(row).arg(column));
  return l ? l->text() : QString();
}

}  // namespace orvan

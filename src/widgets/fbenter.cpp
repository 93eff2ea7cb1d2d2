#include "widgets/fbenter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimer>
#include <QValidator>
#include <algorithm>

#include "common/conversions.h"
#include "common/files.h"
#include "common/messages.h"
#include "common/userinput.h"
#include "common/wait.h"
#include "db/accountno.h"
#include "db/schema.h"
#include "db/table.h"

namespace orvan {

TfmFB_Enter::TfmFB_Enter(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  qApp->installEventFilter(this);
}

TfmFB_Enter::~TfmFB_Enter() { qApp->removeEventFilter(this); }

bool TfmFB_Enter::keepsEnter(const QWidget* control, const QWidget* form) {
  // A grid's cell editor sits inside the grid, so look at the whole parent chain.
  for (const QWidget* w = control; w && w != form; w = w->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w))
      return true;
  }
  return false;
}

QWidget* TfmFB_Enter::neighbour(QWidget* from, bool forward) const {
  QWidget* w = from;
  // The focus chain is a ring; walking once round is enough.
  for (;;) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == from) return nullptr;
    if (!isAncestorOf(w) || w->focusProxy()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(window()) && w->isEnabled())
      return w;
  }
}

bool TfmFB_Enter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;
  // Only the first delivery, to the control with the focus; a key that a grid
  // ignored travels on to the grid's parents and must stay untouched there.
  QWidget* focus = QApplication::focusWidget();
  if (watched != focus || !focus || !isAncestorOf(focus)) return false;
  if (keepsEnter(focus, this)) return false;
  const bool forward = !(key->modifiers() & Qt::ShiftModifier);
  if (QWidget* next = neighbour(focus, forward))
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

namespace {

// The grid stops repainting while a loop walks the table.
class FrozenGrid {
 public:
  explicit FrozenGrid(QAbstractItemView* grid) : grid_(grid) {
    if (grid_) grid_->setUpdatesEnabled(false);
  }
  ~FrozenGrid() {
    if (grid_) grid_->setUpdatesEnabled(true);
  }

 private:
  QAbstractItemView* grid_;
};

// A whole amount of won in digits: what a float parser also takes ("inf",
// "1e9", twenty digits) would set every selected line to nothing.
bool readsAsAmount(const QString& text) {
  QString t = text.trimmed();
  t.remove(QLatin1Char(','));
  if (t.isEmpty() || t.size() > 15) return false;
  for (QChar c : t)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

constexpr int kAmountDigits = 15;

// How many characters a change put in: what lies between the common start
// and the common end of the two texts.
qsizetype inserted(const QString& before, const QString& after) {
  qsizetype head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  qsizetype tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  return after.size() - head - tail;
}

// Refuses, as it is typed or pasted, a text its column cannot hold. A
// length limit of the line edit would cut a paste without a word; this
// leaves the box as it was.
class ColumnValidator : public QValidator {
 public:
  ColumnValidator(QLineEdit* box, bool amount, int limit, QString refusal)
      : QValidator(box), box_(box), amount_(amount), limit_(limit), refusal_(std::move(refusal)), shown_(box->text()) {
    // While a change is validated the box already holds it; what it showed
    // before is kept here (set by the program or typed and accepted).
    connect(box, &QLineEdit::textChanged, this, [this](const QString& t) { shown_ = t; });
  }

  State validate(QString& input, int&) const override {
    if (fitsLimit(input)) return Acceptable;
    // A text the program puts in (an amount shown with separators) is
    // validated too, before the box says it changed; only what the user
    // typed or pasted is told about, so that opening or leaving a window
    // shows no box.
    if (!box_->isModified()) return Invalid;
    // One key too many simply does nothing, as at any length limit; a paste
    // or a longer run is told why. The box is told after it put its text
    // back, and once however often it asks.
    if (inserted(shown_, input) > 1 && !pending_) {
      pending_ = true;
      QPointer<ColumnValidator> self(const_cast<ColumnValidator*>(this));
      QTimer::singleShot(0, box_, [self] {
        if (!self) return;
        self->pending_ = false;
        InfoBox(self->refusal_);
      });
    }
    return Invalid;
  }

 private:
  bool fitsLimit(const QString& input) const {
    if (!amount_) return ByteLength(input) <= limit_;
    if (input.size() > limit_) return false;
    for (QChar c : input)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
  }

  QLineEdit* box_;
  bool amount_;
  int limit_;
  QString refusal_;
  QString shown_;
  mutable bool pending_ = false;
};

}  // namespace

void TfmFB_Enter::LimitToColumn(QLineEdit* box, const DbTable& table, const QString& field, int limit,
                                const QString& refusal) {
  const int c = table.col(field);
  if (!box || c < 0 || c >= table.columnCount()) return;
  const Column& column = table.columns()[c];
  const bool amount = column.type == ColType::Money;
  if (!amount && (column.type != ColType::Text || column.size <= 0)) {
    if (limit > 0) box->setMaxLength(limit);
    return;
  }
  const int n = amount ? (limit > 0 ? std::min(limit, kAmountDigits) : kAmountDigits)
                       : (limit > 0 ? std::min(limit, column.size) : column.size);
  Column shown = column;
  shown.size = n;
  box->setMaxLength(32767);  // the validator limits; a length limit would cut
  box->setValidator(new ColumnValidator(box, amount, n,
                                        !refusal.isEmpty() ? refusal
                                        : amount           ? QStringLiteral("금액이 적절하지 않습니다.")
                                                           : TooLongMessage(shown)));
}

std::optional<qint64> TfmFB_Enter::EnteredAmount(const QString& text) {
  if (text.trimmed().isEmpty()) return qint64(0);
  if (!readsAsAmount(text)) return std::nullopt;
  return TextToAmount(text);
}

std::vector<int> TfmFB_Enter::SelectedRows(const QAbstractItemView* grid) {
  std::vector<int> rows;
  if (!grid || !grid->selectionModel()) return rows;
  for (const QModelIndex& i : grid->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TfmFB_Enter::ChangeSelectedAmounts(DbTable& table, QAbstractItemView* grid, const QString& amountField) {
  if (table.isEmpty()) return;
  QString entry = table.text(amountField);
  if (!AskText(QStringLiteral("이체금액 입력"), QStringLiteral("이체금액"), entry)) return;
  if (!readsAsAmount(entry)) {
    InfoBox(QStringLiteral("이체금액이 적절하지 않습니다."));
    return;
  }
  const qint64 amount = TextToAmount(entry);
  std::vector<int> rows = SelectedRows(grid);
  const bool selection = !rows.empty();
  if (!selection) rows.push_back(table.recNo());
  // Row ids: a post may move a row when the order runs over the amount.
  std::vector<qint64> ids;
  for (int r : rows) ids.push_back(table.rowId(r));
  FrozenGrid frozen(grid);
  if (selection) ShowProgress(QStringLiteral("이체금액 변경 처리 중..."), 0, static_cast<int>(ids.size()), true);
  try {
    DbTransaction tx(table.database());
    for (qint64 id : ids) {
      table.moveTo(table.rowOfRowId(id));
      table.edit();
      table.setValue(amountField, amount);
      table.post();
      if (selection) StepProgress();
    }
    tx.commit();
  } catch (const std::exception& e) {
    table.cancel();
    table.refresh();
    CloseWait();
    ReportError(e);
    return;
  }
  if (selection) {
    grid->clearSelection();
    CloseWait();
  }
}

void TfmFB_Enter::DeleteSelectedRows(DbTable& table, QAbstractItemView* grid) {
  if (table.isEmpty()) return;
  std::vector<int> rows = SelectedRows(grid);
  const int n = rows.empty() ? 1 : static_cast<int>(rows.size());
  WriteLog(windowTitle() + QStringLiteral(" 자료삭제 ") + QString::number(n) + QStringLiteral(" 건"));
  if (!AskYesNo(QStringLiteral("선택된 %1 개의 자료를 삭제하시겠습니까?").arg(n))) return;
  try {
    if (rows.empty()) {
      table.remove();
    } else {
      ShowWait(QStringLiteral("자료 삭제 처리 중..."));
      table.removeRows(rows);
      CloseWait();
    }
  } catch (const std::exception& e) {
    CloseWait();
    table.refresh();
    ReportError(e);
  }
  if (grid) grid->clearSelection();
}

void TfmFB_Enter::FindNextAccountError(DbTable& table, const QString& bankField, const QString& accountField) {
  if (table.isEmpty()) return;
  QSqlQuery known(table.database());
  known.prepare(QStringLiteral("SELECT 1 FROM BankCode WHERE ID = ?"));
  const int bankCol = table.col(bankField), accountCol = table.col(accountField);
  for (int r = std::max(0, table.recNo()); r < table.rowCount(); ++r) {
    const QString bank = table.valueAt(r, bankCol).toString().trimmed();
    known.addBindValue(bank);
    // A failed lookup is no bank error of the line: it is told as what it is.
    if (!known.exec()) {
      ReportError(known.lastError().text());
      return;
    }
    const bool bankOk = known.next();
    known.finish();
    if (!bankOk || !IsAccountNoValid(bank, table.valueAt(r, accountCol).toString().trimmed())) {
      table.moveTo(r);
      InfoBox(bankOk ? QStringLiteral("계좌번호 오류가 발견되었습니다.") : QStringLiteral("은행코드 오류가 발견되었습니다."));
      return;
    }
  }
  InfoBox(QStringLiteral("커서 이후의 계좌번호 오류가 발견되지 않았습니다."));
}

}  // namespace orvan

#pragma once
// The dialogs of the batch windows: the batch search, the line search and
// the result view, each laid out from what the business gives them.
#include <QDialog>
#include <QList>
#include <QMap>

#include "batches/batchops.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace orvan {

class DateBox;
class DbTable;
class TFbDM;

// The batch search ("검색"): institution, bank of the business's
// institutions, optionally their account, and date ranges. "처음부터" starts
// at the first batch, "계속검색" after the current one; the first batch that
// satisfies every given criterion becomes current.
class BatchSearchDialog : public QDialog {
  Q_OBJECT

 public:
  struct DateRange {
    QString caption;
    QString column;
  };
  BatchSearchDialog(TFbDM& dm, DbTable& batches, const QString& part, bool withAccount,
                    const QList<DateRange>& dates, QWidget* parent = nullptr);
  bool findFirst();
  bool findNext();
  QComboBox* kiGwanBox() const { return kigwan_; }
  QComboBox* bankBox() const { return bank_; }
  QComboBox* accountBox() const { return account_; }  // null without one
  DateBox* dateBox(int which) const { return dates_.value(which); }  // from and to of each range in turn

 private:
  void fillBanks();
  void fillAccounts();
  bool find(int from, bool fromStart);

  TFbDM& dm_;
  DbTable& batches_;
  QString part_;
  QList<DateRange> ranges_;
  QComboBox* kigwan_;
  QComboBox* bank_;
  QComboBox* account_ = nullptr;
  QList<DateBox*> dates_;
};

// The line search ("검색"): bank, account, holder and payer or resident
// number; a line matches when every given criterion holds.
class LineSearchDialog : public QDialog {
  Q_OBJECT

 public:
  LineSearchDialog(TFbDM& dm, DbTable& lines, QWidget* parent = nullptr);
  bool findFirst();
  bool findNext();
  QComboBox* bankBox() const { return bank_; }
  QLineEdit* accountBox() const { return account_; }
  QLineEdit* holderBox() const { return holder_; }
  QLineEdit* juminBox() const { return jumin_; }

 private:
  bool find(int from, bool fromStart);

  TFbDM& dm_;
  DbTable& lines_;
  QComboBox* bank_;
  QLineEdit* account_;
  QLineEdit* holder_;
  QLineEdit* jumin_;
};

// The result view of the batch current in the business's table: its lines
// by state and the figures the bank reported.
class BatchResultView : public QDialog {
  Q_OBJECT

 public:
  BatchResultView(BatchOperations ops, const QString& title, QWidget* parent = nullptr,
                  const QString& closeCaption = QStringLiteral("닫  기"));
  // The figure shown in a row of a block (0 by state, 1 as reported) and
  // column (0 count, 1 amount).
  QString figure(int block, const QString& row, int column) const;

 private:
  QMap<QString, QLabel*> cells_;
};

}  // namespace orvan

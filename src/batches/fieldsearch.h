#pragma once
// A search dialog ("검색") laid out from a list of criteria on the columns of
// a table object: the institution of the business, texts the column must
// contain, and inclusive date ranges. "처음부터" starts at the first row,
// "계속검색" after the current one; the first row satisfying every filled
// criterion becomes current.
#include <QDialog>
#include <QList>
#include <QMap>

class QComboBox;
class QLineEdit;

namespace orvan {

class DateBox;
class DbTable;
class TFbDM;

class FieldSearchDialog : public QDialog {
  Q_OBJECT

 public:
  enum Kind {
    Institution,  // KiGwanID equal, chosen among the institutions of the work kind
    Contains,     // the trimmed column value contains the trimmed text
    Dates,        // from-to, both inclusive, either may be empty
    Equals,       // the trimmed column value is the trimmed text
    Bank,         // the column equals the code of the bank chosen by name
  };
  struct Criterion {
    QString caption;
    QString column;
    Kind kind;
  };
  FieldSearchDialog(TFbDM& dm, DbTable& table, const QString& part, const QList<Criterion>& criteria,
                    QWidget* parent = nullptr);

  bool findFirst();
  bool findNext();
  QComboBox* kiGwanBox() const { return kigwan_; }  // null without one
  QLineEdit* textBox(const QString& column) const { return texts_.value(column); }
  DateBox* dateBox(const QString& column, bool to) const { return dates_.value(column + (to ? u'>' : u'<')); }
  QComboBox* bankBox(const QString& column) const { return banks_.value(column); }

 private:
  bool find(int from, bool fromStart);

  DbTable& table_;
  QList<Criterion> criteria_;
  QComboBox* kigwan_ = nullptr;
  QMap<QString, QLineEdit*> texts_;
  QMap<QString, DateBox*> dates_;
  QMap<QString, QComboBox*> banks_;
};

}  // namespace orvan

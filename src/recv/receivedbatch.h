#pragma once
// The batch a received result file answers. A header names its batch by
// number and institution; the batch is found among those held or, when the
// database does not hold it (it was sent from another installation, or the
// database was restored from before it), created from the file, so that its
// results are kept too. Works on the master and line tables of any business
// through its descriptor; readers call it inside the transaction of their
// file.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <memory>
#include <optional>
#include <vector>

#include "business/business.h"
#include "recv/recvdispatch.h"

class QSqlDatabase;

namespace orvan {

class SqlStatement;
struct Column;

// The Comment of a batch created on receipt.
extern const QString kCreatedOnReceipt;

// Whether the batch went out from here, not made on the receipt of an
// earlier answer: only such a batch knows every line it asked for.
bool SentFromHere(const QSqlDatabase& db, const QString& masterTable, qint64 batch);

// The stored lines of one batch, read once while its result file is
// applied: found by line number, or by content (what the bank echoes) in the
// batch's order. A search per result line that no index serves would take
// time in the square of the lines.
struct BatchLines {
  struct Stored {
    qint64 rowid;
    int state;
    int nextSame = -1;  // the next line of the same content, in the batch's order
  };
  struct Chain {
    int first = -1, last = -1;
  };
  std::vector<Stored> rows;
  QHash<qint64, int> byId;
  // A chain through rows rather than a list per key: one allocation less for
  // each of a hundred thousand lines.
  QHash<QString, Chain> byContent;
  bool sentFromHere = true;

  void reserve(qsizetype lines) {
    rows.reserve(size_t(lines));
    byId.reserve(lines);
    byContent.reserve(lines);
  }
  // A line; without an id it is found by its row only, with an empty key
  // not by content.
  int add(qint64 rowid, std::optional<qint64> id, int state, const QString& contentKey = {}) {
    const int index = int(rows.size());
    rows.push_back({rowid, state});
    if (id) byId.insert(*id, index);
    if (!contentKey.isNull()) {
      Chain& chain = byContent[contentKey];
      if (chain.last >= 0)
        rows[size_t(chain.last)].nextSame = index;
      else
        chain.first = index;
      chain.last = index;
    }
    return index;
  }
  // Calls f(index) for the lines of the content in the batch's order until
  // it returns true.
  template <typename F>
  void forEachOfContent(const QString& key, F&& f) const {
    const auto it = byContent.constFind(key);
    if (it == byContent.constEnd()) return;
    for (int i = it->first; i >= 0; i = rows[size_t(i)].nextSame)
      if (f(i)) return;
  }
};

class ReceivedBatches {
 public:
  ReceivedBatches(RecvContext& ctx, const BusinessDescriptor& business);
  ~ReceivedBatches();

  // An institution row of the business's work kind.
  struct Institution {
    qint64 id = -1;  // -1: no such row
    QString name;
    QVariantHash row;  // KiGwan columns by name
    bool found() const { return id >= 0; }
  };
  Institution institution(qint64 kiGwanId);
  // The first by number of the bank and company code (trimmed).
  Institution institutionOfBank(const QString& bankId, const QString& corCode);

  // The held batch of that number and institution, or the one created
  // earlier from an answer naming them. A batch that went out (State 2 or
  // 3) takes the answer; one held but never sent refuses the file
  // (RecvFileError naming the record). Empty when none is held.
  std::optional<qint64> findSent(int record, qint64 id, qint64 kiGwanId);

  // Creates a batch from a header's fields (master columns), in State 3,
  // with the Comment kCreatedOnReceipt; the institution's values of
  // `institutionColumns` replace those of the file where it has them. The
  // batch takes `wantedId` when no batch holds that number, else the next
  // key, and a note says so. Returns the batch's ID.
  qint64 create(int record, const Institution& institution, std::optional<qint64> wantedId, QVariantHash fields);

  // The line columns a reader gives for the lines it appends, in the order
  // of its values; prepared once, for a created batch may hold a hundred
  // thousand lines.
  using LineColumns = int;
  LineColumns lineColumns(const QStringList& columns);
  // Appends a line to a batch: its link, State 3, receive date today and the
  // given values of `columns`. Without a number the line takes the next of
  // the lines this object appended to that batch (1, 2, 3 ...). Returns the
  // line's rowid.
  qint64 appendLine(LineColumns columns, qint64 batch, std::optional<qint64> lineId, const QVariantList& values);

  // KiGwan columns a created batch takes from its institution by default.
  static QStringList defaultInstitutionColumns();
  void setInstitutionColumns(QStringList columns) { institutionColumns_ = std::move(columns); }

 private:
  Institution readInstitution(const QString& where, const QVariantList& values);
  QString renumberedComment(qint64 id) const;
  struct LineInsert {
    std::shared_ptr<SqlStatement> statement;
    std::vector<const Column*> columns;  // the link, ID, State, RecvDate, then the reader's
  };

  RecvContext& ctx_;
  const BusinessDescriptor& business_;
  QStringList institutionColumns_;
  QHash<qint64, qint64> appended_;  // lines appended by number, per batch
  std::vector<LineInsert> inserts_;
};

}  // namespace orvan

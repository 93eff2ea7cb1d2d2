/*
 * Each cut-off pairs a whole-second time test with a count of today's waiting (State 1) batches.
 * The && runs the query only once the time test holds, and the first match shows its message and
 * returns false. Kinds other than 3 and 12 pass without any query.
 */
#include "transfer/cutoffs.h"

#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include "business/business.h"
#include "common/messages.h"
#include "db/sqlstatement.h"
#include "platform/clock.h"

namespace orvan {

namespace {
// Counts today's State 1 batches of the given bank whose institution row belongs to the transfer
// part. An empty codeA adds no CodeA filter, so batches of every code count.
bool waitingBatchToday(const QSqlDatabase& db, const QString& bank, const QString& codeA) {
  QString sql = QStringLiteral(
      "SELECT COUNT(*) FROM Trans t JOIN KiGwan k ON k.KiGwanID = t.KiGwanID AND k.Part = ? "
      "WHERE t.TrsDate = ? AND t.State = 1 AND k.BankID = ?");
  QVariantList values{PartOf(QStringLiteral("transfer")), Today().toString(QStringLiteral("yyyy-MM-dd")), bank};
  if (!codeA.isEmpty()) {
    sql += QStringLiteral(" AND t.CodeA = ?");
    values << codeA;
  }
  // A failed query throws: it must not let a late batch through.
  QSqlQuery q = ExecSql(db, sql, values);
  return q.next() && q.value(0).toInt() > 0;
}
}  // namespace

bool SameDayCutoffOk(int kind, const QSqlDatabase& db) {
  // Whole seconds: the cut-off blocks from 16:00:01, so 16:00:00 and any
  // fraction of it still pass.
  const QTime exact = Now().time();
  const QTime now(exact.hour(), exact.minute(), exact.second());
  if (kind == 3) {
    if (now > QTime(16, 0, 0) && waitingBatchToday(db, QStringLiteral("03"), {})) {
      PlainBox(QStringLiteral(
          "자금이체정보에 기업은행 당일이체자료가 존재합니다.\r\n기업은행의 경우 당일이체자료 송신제한시간이 오후 "
          "4시00분입니다.\r\n송신제한시간 이내에 송신해 주시기 바랍니다."));
      return false;
    }
    return true;
  }
  if (kind == 12) {
    // Greater-or-equal here, unlike the strict test of kind 3, so at exactly 15:00:00 a waiting
    // "B" batch already blocks.
    if (now >= QTime(15, 0, 0) && waitingBatchToday(db, QStringLiteral("12"), QStringLiteral("B"))) {
      PlainBox(QStringLiteral(
          "자금이체 정보에 당일수납이체 데이타가 존재 합니다. \r\n회원조합은 당일수납이체시 오후 3시까지 송신 "
          "가능하므로 데이타를 삭제 또는 수정후 송신하십시오"));
      return false;
    }
    // No time test: a waiting "C" batch of today blocks at any hour, even before the "B" cut-off.
    if (waitingBatchToday(db, QStringLiteral("12"), QStringLiteral("C"))) {
      PlainBox(QStringLiteral(
          "자금이체 정보에 당일지급이체 데이타가 존재 합니다. \r\n회원조합은 지급 이체시에는  이체일 당일에는 "
          "송신이 불가합니다.(이체일 전일 오후 8시까지 해야함) 데이타를 삭제 또는 수정후 송신하십시오"));
      return false;
    }
  }
  return true;
}

}  // namespace orvan

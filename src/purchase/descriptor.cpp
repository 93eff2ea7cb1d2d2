// Purchase cards and reverse purchase cards: one batch table for both, told
// apart by Gubun, with a work kind each and the card companies' data.
#include "business/business.h"

namespace orvan {
namespace {

BusinessDescriptor describe() {
  BusinessDescriptor d =
      BatchBusiness(QStringLiteral("purchase"), QStringLiteral("구매카드 자금이체"), QStringLiteral("8"),
                    QStringLiteral("Purchase"), QStringLiteral("PurchaseSub"), QStringLiteral("PurchaseID"));
  const QString submenu = QStringLiteral("조흥기업구매/역구매카드");
  d.entries = {
      {32, 66, 60, 0, QStringLiteral("기업구매"), submenu, QStringLiteral("Purchase1"), QStringLiteral("MainPurchase1"),
       QStringLiteral("MainPurchase2")},
      {32, 67, 61, 0, QStringLiteral("기업역구매카드"), submenu, QStringLiteral("Purchase2"),
       QStringLiteral("MainPurchase_N1"), QStringLiteral("MainPurchase_N2")},
  };
  const QString checking = QStringLiteral("기업 구매/역구매카드 자금이체 자료 확인중입니다.");
  const QString writing = QStringLiteral("기업 구매/역구매카드 자금이체 파일 생성중입니다.");
  BusinessSend cards = ReadyBatches(QStringLiteral("Purchase1"), QStringLiteral("구매카드 자금이체"), 70, checking, writing);
  BusinessSend reverse =
      ReadyBatches(QStringLiteral("Purchase2"), QStringLiteral("역구매카드 자금이체"), 80, checking, writing);
  cards.masterCondition = reverse.masterCondition = QStringLiteral("(State = ?) and (Gubun = ?)");
  cards.masterValues = {1, QStringLiteral("1")};
  reverse.masterValues = {1, QStringLiteral("2")};
  reverse.part = QStringLiteral("9");
  d.sends = {cards, reverse};
  BusinessReceive results =
      ReceiveKind(QStringLiteral("purchase"), 90, QStringLiteral("기업 구매/역구매카드 자금이체 자료 확인중입니다."),
                  QStringLiteral("기업 구매/역구매카드 자금이체 처리중입니다."));
  BusinessReceive companies =
      ReceiveKind(QStringLiteral("company"), 100, QStringLiteral("기업 구매/역구매카드 업체정보 자료 확인중입니다."),
                  QStringLiteral("기업 구매/역구매카드 업체정보 처리중입니다."));
  // Reverse-purchase institutions name their own result files, which the
  // same reader takes: the header tells the kind.
  // The check was announced once for both.
  BusinessReceive reverseResults = results;
  reverseResults.order = 95;
  reverseResults.part = QStringLiteral("9");
  reverseResults.checkingText.clear();
  companies.part = QStringLiteral("A");
  d.receives = {results, reverseResults, companies};
  d.refreshAfterReceive << QStringLiteral("CoInfo");
  return d;
}

const BusinessRegistration registration(describe);

}  // namespace
}  // namespace orvan

#pragma once
// The bank's 80-byte answer to the benchmarks' fund-transfer batches: line i
// pays 1000 + i won into account TransferAccount(i), every tenth refused.
#include <QByteArray>

namespace orvan::bench {

inline QByteArray Digits(qint64 v, int n) { return QByteArray::number(v).rightJustified(n, '0'); }
inline QByteArray TransferAccount(int i) { return "1002" + QByteArray::number(100000000 + i); }

// The default form's answer (lines found by their numbers) or bank 05's
// (lines found by bank, account and amount).
inline QByteArray TransferAnswer(int lines, bool bank05 = false) {
  const QByteArray sp8(8, ' ');
  QByteArray f = "SAAC123456789" + QByteArray(bank05 ? "05" : "26") + "261210" "261210" "100200300400   " + sp8 +
                 "112    VELTA " + (bank05 ? QByteArray("SALARY  0300017") : QByteArray("0300017") + sp8) + "\r\n";
  qint64 total = 0, fail = 0, failWon = 0;
  for (int i = 1; i <= lines; ++i) {
    const qint64 won = 1000 + i;
    const bool refused = i % 10 == 0;
    total += won;
    if (refused) {
      ++fail;
      failWon += won;
    }
    f += "D20" + TransferAccount(i).leftJustified(15, ' ') + "10" + Digits(won, 11) + "10" +
         (refused ? "N0001" : "Y0000") + Digits(refused ? won : 0, 10) + QByteArray(14, ' ') +
         Digits(bank05 ? 0 : i, 10) + "      \r\n";
  }
  f += "E" + Digits(lines + 2, 7) + Digits(lines, 7) + Digits(total, 13) + Digits(lines - fail, 7) +
       Digits(total - failWon, 13) + Digits(fail, 7) + Digits(failWon, 13) + "          \r\n";
  return f;
}

}  // namespace orvan::bench

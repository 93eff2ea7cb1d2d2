/*
 * Writes the fixed-width send blocks of fund transfers. Each form is a set of record layouts: one
 * start, one or more data layouts picked per line by a condition, and one end, all found through
 * LayoutsOf. WriteTransferBlockAs gathers the batch's context and its ready lines, picks the
 * sub-form for banks 21 and 03, and hands each block to writeBlock. writeBlock formats the start,
 * each line and the end into the caller's buffer behind room for the header it writes last, while
 * accumulating the check value the form's end record needs. Per-line values sit in a fixed array
 * and are made only where a data layout reads them.
 */
#include "transfer/transferforms.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <QHash>
#include <unordered_map>

#include "common/fixedwidth.h"
#include "forms/forms.h"
#include "platform/cp949.h"
#include "send/nehead.h"

namespace orvan {
namespace {

using N = Notation;

// ---------------------------------------------------------------------------
// Record descriptions. Keys name the value a field takes: column names where
// the column goes out as it is (hyphens already removed from account and
// resident numbers), derived names otherwise.

const RecordLayout& general100Start() {
  // The record is 98 bytes; writeBlock appends CRLF, which makes the 100 bytes of the form. Fields
  // are given by 1-based position and width, and the last one runs from 79 to 98.
  static const RecordLayout l("100-byte general start", 98,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 2, N::A, "WorkTypeC"},
                                  {4, 1, N::Literal, "Y"},
                                  {5, 10, N::A, "CorCode"},
                                  {15, 2, N::N, "BankID"},
                                  {17, 8, N::Date8, "TrsDate"},
                                  {25, 8, N::Date8, "TrsEndDate"},
                                  {33, 15, N::A, "BankNo"},
                                  {48, 8, N::A, "Pass"},
                                  {56, 1, N::A, "TrsNo"},
                                  {57, 1, N::A, "CodeB"},
                                  {58, 1, N::A, "ReTrs"},
                                  {59, 6, N::A, "LocalBank"},
                                  {65, 6, N::A, "VANCODE"},
                                  {71, 2, N::Number, "KiGwanID", "기관번호"},
                                  {73, 6, N::Number, "ID", "의뢰번호"},
                                  {79, 20, N::A, "EtcHOrSalary"},
                              });
  return l;
}

const RecordLayout& general100Data() {
  // TrsDate here is the line's day of the month in two places, not a full date. JuminMark is "C"
  // or a blank, set by the bank's ChkJumin.
  static const RecordLayout l("100-byte general data", 98,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 2, N::N, "CodeD"},
                                  {21, 11, N::Number, "TrsWon", "이체금액"},
                                  {32, 2, N::N, "TrsDate"},
                                  {34, 16, N::Blanks},
                                  {50, 10, N::A, "Ninja"},
                                  {60, 1, N::A, "JuminMark"},
                                  {61, 13, N::A, "Jumin"},
                                  {74, 16, N::A, "NapbuNo"},
                                  {90, 9, N::Number, "ID", "거래인번호"},
                              });
  return l;
}

const RecordLayout& general100End() {
  // CountPlus2 is the number of written lines + 2, and Total is the sum of their amounts.
  static const RecordLayout l("100-byte general end", 98,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::Number, "CountPlus2", "레코드 수"},
                                  {9, 7, N::Number, "Count", "이체 건수"},
                                  {16, 13, N::Number, "Total", "이체 합계금액"},
                                  {29, 40, N::Blanks},
                                  {69, 8, N::A, "BackCode"},
                                  {77, 22, N::A, "EtcE"},
                              });
  return l;
}

const RecordLayout& savings100Start() {
  // Dates take six digits here, where the general form uses eight, and the three literals at 51 to
  // 53 replace the general form's TrsNo, CodeB and ReTrs.
  static const RecordLayout l("100-byte savings-bank start", 98,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 2, N::A, "WorkType"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 2, N::N, "BankID"},
                                  {16, 6, N::Date6, "TrsDate"},
                                  {22, 6, N::Date6, "TrsEndDate"},
                                  {28, 15, N::A, "BankNo"},
                                  {43, 8, N::A, "Pass"},
                                  {51, 1, N::Literal, "1"},
                                  {52, 1, N::Literal, "1"},
                                  {53, 1, N::Literal, "2"},
                                  {54, 4, N::A, "LocalBank"},
                                  {58, 6, N::Blanks},
                                  {64, 2, N::Number, "KiGwanID", "기관번호"},
                                  {66, 5, N::Number, "ID", "의뢰번호"},
                                  {71, 28, N::Blanks},
                              });
  return l;
}

const RecordLayout& savings100Data() {
  // The passbook text goes out full width in 14 bytes at 63, and the line ID takes 11 digits at
  // 52.
  static const RecordLayout l("100-byte savings-bank data", 98,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 2, N::N, "CodeD"},
                                  {21, 11, N::Number, "TrsWon", "이체금액"},
                                  {32, 2, N::N, "TrsDate"},
                                  {34, 15, N::Blanks},
                                  {49, 1, N::Literal, "R"},
                                  {50, 2, N::Blanks},
                                  {52, 11, N::Number, "ID", "거래인번호"},
                                  {63, 14, N::A, "NinjaFullWidth"},
                                  {77, 2, N::Blanks},
                                  {79, 20, N::A, "NapbuNoTrimmed"},
                              });
  return l;
}

const RecordLayout& savings100End() {
  // The general end with zeros over 29 to 68 and blanks over 77 to 98.
  static const RecordLayout l =
      general100End().derive("100-byte savings-bank end", {{29, 40, N::Zeros}, {77, 22, N::Blanks}});
  return l;
}

const RecordLayout& general80Start() {
  // 78 bytes plus CRLF make the 80-byte record; the last field ends at 71 + 8 - 1 = 78.
  static const RecordLayout l("80-byte general start", 78,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 2, N::A, "WorkType"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 2, N::N, "BankID"},
                                  {16, 6, N::Date6, "TrsDate"},
                                  {22, 6, N::Date6, "TrsEndDate"},
                                  {28, 15, N::A, "BankNo"},
                                  {43, 8, N::A, "Pass"},
                                  {51, 1, N::A, "TrsNo"},
                                  {52, 1, N::A, "CodeB"},
                                  {53, 1, N::A, "ReTrs"},
                                  {54, 4, N::A, "LocalBank"},
                                  {58, 6, N::A, "VANCODE"},
                                  {64, 2, N::Number, "KiGwanID", "기관번호"},
                                  {66, 5, N::Number, "ID", "의뢰번호"},
                                  {71, 8, N::Blanks},
                              });
  return l;
}

const RecordLayout& general80Data() {
  // PayerTrimmed at 49 holds the payer number when the bank's send version is "1", and the
  // resident number otherwise.
  static const RecordLayout l("80-byte general data", 78,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 2, N::N, "CodeD"},
                                  {21, 11, N::Number, "TrsWon", "이체금액"},
                                  {32, 2, N::N, "TrsDate"},
                                  {34, 15, N::Blanks},
                                  {49, 14, N::A, "PayerTrimmed"},
                                  {63, 10, N::Number, "ID", "거래인번호"},
                                  {73, 4, N::A, "Ninja"},
                                  {77, 2, N::A, "EtcD"},
                              });
  return l;
}

const RecordLayout& general80DataBank23() {
  // Bank 23 writes CodeD in notation A rather than N; imports for bank 23 leave a one-character
  // kind unpadded.
  static const RecordLayout l = general80Data().derive("80-byte general data, bank 23", {{19, 2, N::A, "CodeD"}});
  return l;
}

const RecordLayout& general80End() {
  static const RecordLayout l("80-byte general end", 78,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::Number, "CountPlus2", "레코드 수"},
                                  {9, 7, N::Number, "Count", "이체 건수"},
                                  {16, 13, N::Number, "Total", "이체 합계금액"},
                                  {29, 40, N::Zeros},
                                  {69, 8, N::A, "BackCode"},
                                  {77, 2, N::A, "EtcE"},
                              });
  return l;
}

const RecordLayout& bank20Start() {
  // The general start with 64 to 71 blanked and the institution number and request ID moved to 72
  // and 74.
  static const RecordLayout l = general80Start().derive(
      "bank 20 start",
      {{64, 8, N::Blanks}, {72, 2, N::Number, "KiGwanID", "기관번호"}, {74, 5, N::Number, "ID", "의뢰번호"}});
  return l;
}

const RecordLayout& bank20Data() {
  // Code20 and Name20 come from lineValues: codes other than 31, 32 and 40 go out as UJ, UM or UP
  // with a name.
  static const RecordLayout l("bank 20 data", 78,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 2, N::A, "Code20"},
                                  {21, 11, N::Number, "TrsWon", "이체금액"},
                                  {32, 2, N::N, "TrsDate"},
                                  {34, 15, N::Blanks},
                                  {49, 10, N::A, "Name20"},
                                  {59, 14, N::A, "PayerPlain"},
                                  {73, 6, N::Number, "ID", "거래인번호"},
                              });
  return l;
}

const RecordLayout& bank20DataJuminFirst() {
  // Used when the login ID is BK02405: the resident number comes first at 49, and the name moves
  // to 63.
  static const RecordLayout l =
      bank20Data().derive("bank 20 data, resident number first", {{49, 14, N::A, "Jumin"}, {63, 10, N::A, "Name20"}});
  return l;
}

const RecordLayout& bank20End() {
  // Check20 is the six-character text of check20Text; EtcE shrinks to four bytes to make room for
  // it.
  static const RecordLayout l =
      general80End().derive("bank 20 end", {{29, 40, N::Blanks}, {69, 6, N::A, "Check20"}, {75, 4, N::A, "EtcE"}});
  return l;
}

const RecordLayout& bank04Start() {
  // Eight-digit dates shift every later field by two places compared with the general 80-byte
  // start.
  static const RecordLayout l("bank 04 start", 78,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 2, N::A, "WorkType"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 2, N::N, "BankID"},
                                  {16, 8, N::Date8, "TrsDate"},
                                  {24, 8, N::Date8, "TrsEndDate"},
                                  {32, 15, N::A, "BankNo"},
                                  {47, 8, N::A, "Pass"},
                                  {55, 1, N::A, "TrsNo"},
                                  {56, 1, N::A, "CodeB"},
                                  {57, 1, N::A, "ReTrs"},
                                  {58, 4, N::A, "LocalBank"},
                                  {62, 6, N::A, "VANCODE"},
                                  {68, 4, N::Blanks},
                                  {72, 2, N::Number, "KiGwanID", "기관번호"},
                                  {74, 5, N::Number, "ID", "의뢰번호"},
                              });
  return l;
}

const RecordLayout& bank04Data() {
  // CodeD04 is a single character, the second of the code, and the amount starts at 20 because
  // there is no day field.
  static const RecordLayout l("bank 04 data", 78,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 1, N::A, "CodeD04"},
                                  {20, 11, N::Number, "TrsWon", "이체금액"},
                                  {31, 15, N::Blanks},
                                  {46, 13, N::A, "Jumin"},
                                  {59, 16, N::A, "NapbuNo"},
                                  {75, 4, N::A, "Ninja"},
                              });
  return l;
}

const RecordLayout& bank04Data0J() {
  // Picked for code 0J: the host-converted passbook text fills 14 bytes at 46, the payer number 15
  // bytes at 60, and 75 to 78 are blank.
  static const RecordLayout l = bank04Data().derive(
      "bank 04 data, code 0J", {{46, 14, N::A, "NinjaHost"}, {60, 15, N::A, "NapbuNo"}, {75, 4, N::Blanks}});
  return l;
}

const RecordLayout& bank04End() {
  // Count takes 5 digits and total 11, both narrower than in the general end.
  static const RecordLayout l("bank 04 end", 78,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::Number, "CountPlus2", "레코드 수"},
                                  {9, 5, N::Number, "Count", "이체 건수"},
                                  {14, 11, N::Number, "Total", "이체 합계금액"},
                                  {25, 48, N::Zeros},
                                  {73, 4, N::A, "BackCode"},
                                  {77, 2, N::Blanks},
                              });
  return l;
}

const RecordLayout& bank05Start() {
  // WorkTypeC becomes "C2" under the salary rule, and EtcHOrSalary then writes SALARY in place of
  // the batch's EtcH.
  static const RecordLayout l = general80Start().derive("bank 05 start", {{2, 2, N::A, "WorkTypeC"},
                                                                          {64, 8, N::A, "EtcHOrSalary"},
                                                                          {72, 2, N::Number, "KiGwanID", "기관번호"},
                                                                          {74, 5, N::Number, "ID", "의뢰번호"}});
  return l;
}

const RecordLayout& bank05Data() {
  // The payer field takes the place of the line number as well.
  static const RecordLayout l = general80Data().derive("bank 05 data", {{49, 24, N::A, "PayerPlain"}});
  return l;
}

const RecordLayout& bank81Start() {
  // A fixed 5829 stands in the password field; the same number enters the Check81 sum in
  // writeBlock.
  static const RecordLayout l = general80Start().derive("bank 81 start", {{43, 8, N::Literal, "5829"}});
  return l;
}

const RecordLayout& bank81Data() {
  // The payer field stays 14 wide, so 63 to 72 keep the line ID of the general data layout.
  static const RecordLayout l = general80Data().derive("bank 81 data", {{49, 14, N::A, "PayerPlain"}});
  return l;
}

const RecordLayout& bank81End() {
  // Check81 is the last four digits of the sum made in writeBlock.
  static const RecordLayout l = general80End().derive("bank 81 end", {{69, 8, N::A, "Check81"}});
  return l;
}

// Bank 21 forms. 21-A and 21-B share their records but for a few fields.
const RecordLayout& bank21AStart() {
  // WorkType21A is "C2" for CodeA "C" and "B2" otherwise. The institution number and request ID
  // sit at 43 and 45, inside the general form's password place.
  static const RecordLayout l("bank 21 form A start", 78,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 2, N::A, "WorkType21A"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 2, N::N, "BankID"},
                                  {16, 6, N::Date6, "TrsDate"},
                                  {22, 6, N::Date6, "TrsEndDate"},
                                  {28, 15, N::A, "BankNo"},
                                  {43, 2, N::Number, "KiGwanID", "기관번호"},
                                  {45, 6, N::Number, "ID", "의뢰번호"},
                                  {51, 1, N::Literal, "0"},
                                  {52, 1, N::A, "CodeB"},
                                  {53, 1, N::A, "ReTrs"},
                                  {54, 4, N::N, "LocalBank"},
                                  {58, 6, N::Literal, "JH"},
                                  {64, 8, N::A, "CorCode"},
                                  {72, 7, N::A, "ShortRecvName"},
                              });
  return l;
}

const RecordLayout& bank21AData() {
  // 49 to 72 hold the trimmed payer number in 24 bytes, over the general form's payer and line ID
  // places.
  static const RecordLayout l("bank 21 form A data", 78,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 2, N::N, "CodeD"},
                                  {21, 11, N::Number, "TrsWon", "이체금액"},
                                  {32, 2, N::N, "TrsDate"},
                                  {34, 1, N::Blanks},
                                  {35, 14, N::Zeros},
                                  {49, 24, N::A, "NapbuNoTrimmed"},
                                  {73, 4, N::A, "Ninja"},
                                  {77, 2, N::A, "EtcD"},
                              });
  return l;
}

const RecordLayout& bank21BStart() {
  // Form B changes form A's start only in its work type, the TrsNo at 51 and the login ID at 64.
  static const RecordLayout l = bank21AStart().derive(
      "bank 21 form B start", {{2, 2, N::Literal, "B2"}, {51, 1, N::A, "TrsNo"}, {64, 8, N::A, "LoginID"}});
  return l;
}

const RecordLayout& bank21BData() {
  static const RecordLayout l = bank21AData().derive("bank 21 form B data", {{49, 24, N::A, "PayerPlain"}});
  return l;
}

const RecordLayout& bank21CStart() {
  // GroupCode and JuminGroup are filled per block from the extras of WriteTransferBlockAs;
  // startValues gives an empty code and "N" otherwise.
  static const RecordLayout l("bank 21 form C start", 78,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 1, N::Literal, "Y"},
                                  {3, 2, N::Literal, "C2"},
                                  {5, 8, N::A, "CorCode"},
                                  {13, 2, N::N, "BankID"},  // always 21
                                  {15, 8, N::Date8, "TrsDate"},
                                  {23, 8, N::Date8, "TrsEndDate"},
                                  {31, 15, N::A, "BankNo"},
                                  {46, 1, N::A, "CodeB"},
                                  {47, 1, N::A, "GroupCode"},
                                  {48, 1, N::A, "DateKind"},
                                  {49, 1, N::A, "JuminGroup"},
                                  {50, 6, N::Literal, "JH"},
                                  {56, 8, N::A, "LoginID"},
                                  {64, 7, N::A, "ShortRecvName"},
                                  {71, 2, N::Number, "KiGwanID", "기관번호"},
                                  {73, 6, N::Number, "ID", "의뢰번호"},
                              });
  return l;
}

const RecordLayout& bank21CData() {
  // Neither kind nor day: the amount starts at 19, NinjaUpper fills 12 bytes and Jumin21C fills
  // 16.
  static const RecordLayout l("bank 21 form C data", 78,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 11, N::Number, "TrsWon", "이체금액"},
                                  {30, 1, N::Blanks},
                                  {31, 15, N::Zeros},
                                  {46, 12, N::A, "NinjaUpper"},
                                  {58, 16, N::A, "Jumin21C"},
                                  {74, 5, N::Number, "ID", "거래인번호"},
                              });
  return l;
}

const RecordLayout& bank21CEnd() {
  // The general end with 69 to 78 blank.
  static const RecordLayout l =
      general80End().derive("bank 21 form C end", {{69, 10, N::Blanks}});
  return l;
}

// Bank 03: three sub-forms by the batch's kind, each ending in the running
// check code.
const RecordLayout& bank03AStart() {
  // Records of this sub-form are told apart by a leading "11", "22" or "33" rather than S, D and
  // E.
  static const RecordLayout l("bank 03 kind A start", 78,
                              {
                                  {1, 2, N::Literal, "11"},
                                  {3, 2, N::N, "BankID"},
                                  {5, 2, N::Literal, "82"},
                                  {7, 6, N::Date6, "TrsEndDate"},
                                  {13, 6, N::Blanks},
                                  {19, 14, N::A, "BankNo"},
                                  {33, 1, N::Blanks},
                                  {34, 7, N::A, "CorCode"},
                                  {41, 10, N::Blanks},
                                  {51, 2, N::Number, "KiGwanID", "기관번호"},
                                  {53, 5, N::Number, "ID", "의뢰번호"},
                                  {58, 21, N::Blanks},
                              });
  return l;
}

const RecordLayout& bank03AData() {
  // LineNo is the running number that writeBlock sets before each line is formatted.
  static const RecordLayout l("bank 03 kind A data", 78,
                              {
                                  {1, 2, N::Literal, "22"},
                                  {3, 2, N::N, "BankID"},
                                  {5, 2, N::Literal, "82"},
                                  {7, 6, N::Number, "LineNo", "일련번호"},
                                  {13, 14, N::A, "BankNo"},
                                  {27, 11, N::Number, "TrsWon", "이체금액"},
                                  {38, 10, N::A, "ExName"},
                                  {48, 29, N::Blanks},
                                  {77, 1, N::Literal, "0"},
                                  {78, 1, N::Blanks},
                              });
  return l;
}

const RecordLayout& bank03AEnd() {
  // Check03 comes from folding the amounts and the end date; see foldInto.
  static const RecordLayout l("bank 03 kind A end", 78,
                              {
                                  {1, 2, N::Literal, "33"},
                                  {3, 2, N::N, "BankID"},
                                  {5, 2, N::Literal, "82"},
                                  {7, 7, N::Number, "Count", "이체 건수"},
                                  {14, 13, N::Number, "Total", "이체 합계금액"},
                                  {27, 40, N::Zeros},
                                  {67, 6, N::Blanks},
                                  {73, 4, N::A, "Check03"},
                                  {77, 2, N::Blanks},
                              });
  return l;
}

const RecordLayout& bank03BData() {
  // The payer takes 24 bytes at 49 and covers the place of the line ID.
  static const RecordLayout l = general80Data().derive(
      "bank 03 kind B data", {{34, 15, N::Blanks}, {49, 24, N::A, "PayerPlain"}});
  return l;
}

const RecordLayout& bank03BEnd() {
  // Check03 is four digits written into the eight-byte field in notation AR.
  static const RecordLayout l = general80End().derive("bank 03 kind B end", {{69, 8, N::AR, "Check03"}});
  return l;
}

const RecordLayout& bank03OtherStart() {
  // The end date comes before the send date here, both in eight digits.
  static const RecordLayout l("bank 03 other kinds start", 78,
                              {
                                  {1, 1, N::Literal, "A"},
                                  {2, 5, N::Zeros},
                                  {7, 2, N::N, "BankID"},
                                  {9, 8, N::N, "CorCode"},
                                  {17, 2, N::Literal, "21"},
                                  {19, 8, N::Date8, "TrsEndDate"},
                                  {27, 8, N::Date8, "TrsDate"},
                                  {35, 20, N::Blanks},
                                  {55, 14, N::A, "BankNo"},
                                  {69, 2, N::Number, "KiGwanID", "기관번호"},
                                  {71, 5, N::Number, "ID", "의뢰번호"},
                                  {76, 3, N::Blanks},
                              });
  return l;
}

const RecordLayout& bank03OtherData() {
  // LineNo takes five digits, and the amount and holder name follow the account directly.
  static const RecordLayout l("bank 03 other kinds data", 78,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 5, N::Number, "LineNo", "일련번호"},
                                  {7, 2, N::N, "BankID"},
                                  {9, 14, N::A, "BankNo"},
                                  {23, 11, N::Number, "TrsWon", "이체금액"},
                                  {34, 10, N::A, "ExName"},
                                  {44, 17, N::Blanks},
                                  {61, 5, N::Zeros},
                                  {66, 13, N::Blanks},
                              });
  return l;
}

const RecordLayout& bank03OtherEnd() {
  // Check03 here folds only the end date, because LayoutsOf gives this sub-form Bank03FoldDate.
  static const RecordLayout l("bank 03 other kinds end", 78,
                              {
                                  {1, 1, N::Literal, "T"},
                                  {2, 5, N::Literal, "99999"},
                                  {7, 5, N::Number, "Count", "이체 건수"},
                                  {12, 13, N::Number, "Total", "이체 합계금액"},
                                  {25, 49, N::Zeros},
                                  {74, 4, N::A, "Check03"},
                                  {78, 1, N::Blanks},
                              });
  return l;
}

const RecordLayout& bank07Start() {
  // 178 bytes plus CRLF make 180; the bank ID takes three places in this form.
  static const RecordLayout l("bank 07 start", 178,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 2, N::A, "WorkType"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 3, N::N, "BankID"},
                                  {17, 8, N::Date8, "TrsDate"},
                                  {25, 8, N::Date8, "TrsEndDate"},
                                  {33, 16, N::A, "BankNo"},
                                  {49, 23, N::A, "Pass"},
                                  {72, 3, N::Literal, "000"},
                                  {75, 1, N::A, "CodeB"},
                                  {76, 16, N::Blanks},
                                  {92, 6, N::A, "VANCODE"},
                                  {98, 1, N::Blanks},
                                  {99, 2, N::Number, "KiGwanID", "기관번호"},
                                  {101, 5, N::Number, "ID", "의뢰번호"},
                                  {106, 73, N::Blanks},
                              });
  return l;
}

const RecordLayout& bank07Data() {
  // CodeD01 is "1" for code 01 and "0" for any other code. Payer07 is the payer number, or under a
  // send version other than "1" the resident number when the payer number is empty.
  static const RecordLayout l("bank 07 data", 178,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 7, N::Number, "LineNo", "일련번호"},
                                  {9, 3, N::N, "BankID"},
                                  {12, 16, N::A, "BankNo"},
                                  {28, 1, N::A, "CodeD01"},
                                  {29, 15, N::Number, "TrsWon", "이체금액"},
                                  {44, 15, N::Zeros},
                                  {59, 5, N::Blanks},
                                  {64, 16, N::A, "Ninja"},
                                  {80, 1, N::A, "ChkJuminYN"},
                                  {81, 13, N::A, "Jumin"},
                                  {94, 12, N::Blanks},
                                  {106, 24, N::A, "Payer07"},
                                  {130, 49, N::Blanks},
                              });
  return l;
}

const RecordLayout& bank07End() {
  // The counts and the total are wider here (9, 9 and 17) than in the 80-byte ends.
  static const RecordLayout l("bank 07 end", 178,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 9, N::Number, "CountPlus2", "레코드 수"},
                                  {11, 9, N::Number, "Count", "이체 건수"},
                                  {20, 17, N::Number, "Total", "이체 합계금액"},
                                  {37, 52, N::Zeros},
                                  {89, 8, N::A, "BackCode"},
                                  {97, 82, N::A, "EtcE"},
                              });
  return l;
}

const RecordLayout& nacfStart() {
  // NacfKind is "221" for CodeA "B" and "111" otherwise; CorCode is written twice, at 9 and at 63.
  static const RecordLayout l("NACF start", 198,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 3, N::Literal, "999"},
                                  {5, 3, N::N, "BankID"},
                                  {8, 1, N::Literal, "1"},
                                  {9, 10, N::A, "CorCode"},
                                  {19, 3, N::A, "NacfKind"},
                                  {22, 8, N::Date8, "TrsEndDate"},
                                  {30, 8, N::Date8, "TrsDate"},
                                  {38, 4, N::Literal, "1111"},
                                  {42, 16, N::A, "BankNo"},
                                  {58, 5, N::Blanks},
                                  {63, 10, N::A, "CorCode"},
                                  {73, 5, N::A, "ID"},
                                  {78, 121, N::Blanks},
                              });
  return l;
}

const RecordLayout& nacfData() {
  // LineCheck is four digits computed per line in writeBlock; BatchCorCode repeats the batch's
  // CorCode on every line.
  static const RecordLayout l("NACF data", 198,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 7, N::Number, "LineNo", "일련번호"},
                                  {9, 10, N::A, "BatchCorCode"},
                                  {19, 1, N::Literal, "1"},
                                  {20, 1, N::A, "NacfLineKind"},
                                  {21, 3, N::A, "CodeDNacf"},
                                  {24, 3, N::N, "BankID"},
                                  {27, 16, N::A, "BankNo"},
                                  {43, 13, N::Number, "TrsWon", "이체금액"},
                                  {56, 13, N::Zeros},
                                  {69, 12, N::A, "Ninja"},
                                  {81, 14, N::A, "JuminNacf"},
                                  {95, 20, N::A, "NapbuNo"},
                                  {115, 35, N::Blanks},
                                  {150, 4, N::N, "LineCheck"},
                                  {154, 45, N::Blanks},
                              });
  return l;
}

const RecordLayout& nacfEnd() {
  // Counts and sums are split into bank 11, bank 12 and other banks; FileCheck is computed over
  // the whole block in writeBlock.
  static const RecordLayout l("NACF end", 198,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::Number, "CountPlus2", "레코드 수"},
                                  {9, 7, N::Number, "Count", "이체 건수"},
                                  {16, 15, N::Number, "Total", "이체 합계금액"},
                                  {31, 7, N::Number, "Count11", "은행 11 건수"},
                                  {38, 15, N::Number, "Won11", "은행 11 금액"},
                                  {53, 7, N::Number, "Count12", "은행 12 건수"},
                                  {60, 15, N::Number, "Won12", "은행 12 금액"},
                                  {75, 7, N::Number, "CountOther", "타행 건수"},
                                  {82, 15, N::Number, "WonOther", "타행 금액"},
                                  {97, 4, N::NL, "FileCheck"},
                                  {101, 98, N::Blanks},
                              });
  return l;
}

// ---------------------------------------------------------------------------

// Batch- and line-level conditions that pick a data layout.
constexpr const char* kLoginBK02405 = "LoginBK02405";
constexpr const char* kCodeD0J = "CodeD0J";
constexpr const char* kBank23 = "Bank23";

// Tries the exact key first, then a case-insensitive search; a missing column gives an invalid
// QVariant. The map is keyed by the literal's address, so each literal is turned into a QString
// once per thread.
QVariant col(const QVariantHash& row, const char* name) {
  // The names are literals: each becomes a QString once.
  thread_local std::unordered_map<const char*, QString> keys;
  auto k = keys.find(name);
  if (k == keys.end()) k = keys.emplace(name, QString::fromLatin1(name)).first;
  const QString& key = k->second;
  auto it = row.constFind(key);
  if (it != row.constEnd()) return it.value();
  // SQL column names are not case-sensitive, and the schema spells some
  // differently between tables (TranSub.BankId, Trans.VANCODE).
  for (auto i = row.constBegin(); i != row.constEnd(); ++i)
    if (i.key().compare(key, Qt::CaseInsensitive) == 0) return i.value();
  return {};
}

QString str(const QVariantHash& row, const char* name) { return col(row, name).toString(); }
QByteArray bytes(const QVariantHash& row, const char* name) { return BytesOf(col(row, name)); }
// Drops every hyphen: an account "123-45-6" goes out as "123456".
QByteArray noHyphens(const QVariantHash& row, const char* name) { return StripChar(bytes(row, name), '-'); }

// Full-width passbook text of the savings-bank form.
QByteArray fullWidthNinja(const QByteArray& ninja) {
  // Cut to 14 bytes without leaving half of a double-byte character, widened, then cut to 14 bytes
  // and cleared of a split character once more.
  QByteArray t = CutSplitDoubleByte(ninja.trimmed().left(14)).trimmed();
  t = ToFullWidth(t).left(14);
  return CutSplitDoubleByte(t).trimmed();
}

// Per-batch facts set once in WriteTransferBlockAs and read by the start record and by every line
// of the batch.
struct BatchContext {
  QString bankId;
  bool salaryRule = false;  // CodeA "F" at bank 05
  // The bank's SENDVERSION is "1": the payer fields take the payer number rather than the resident
  // number.
  bool sendVersion1 = false;
  // From the bank's ChkJumin: JuminMark becomes "C" and ChkJuminYN becomes "Y".
  bool chkJumin = false;
  bool juminCheck = false;  // the NACF bank's own switch
  // CodeA is "B": it sets the NACF kinds and decides a ByCodeA collection flag.
  bool codeAB = false;
  bool loginBK02405 = false;
  // Raw bytes of the batch's CorCode, repeated on each NACF data line.
  QByteArray corCode;
  // Texts only some forms write, made only for those.
  bool fullWidthNinja = false;
  // Set only when a data layout of the chosen form has that key, so other forms never pay for the
  // conversion.
  bool hostNinja = false;
};

// "FR021" -> "021": the receive name's short form of the bank 21 forms.
QString shortRecvName(const QString& recvName) { return recvName.size() == 5 ? recvName.mid(2, 3) : recvName; }

// WorkType is the first character of CodeA followed by 2: "B" gives "B2", and an empty CodeA gives
// " 2". DateKind is "4" when TrsDate and TrsEndDate differ and "1" otherwise. GroupCode and
// JuminGroup are defaults that the extras of writeBlock replace.
QVariantHash startValues(const TransferBatch& b, const BatchContext& c) {
  const QVariantHash& m = b.master;
  const QString codeA = str(m, "CodeA");
  const QString first = codeA.isEmpty() ? QStringLiteral(" ") : codeA.left(1);
  const QDate from = DateOf(col(m, "TrsDate")), to = DateOf(col(m, "TrsEndDate"));
  return {
      {QStringLiteral("WorkType"), QString(first + QLatin1Char('2'))},
      {QStringLiteral("WorkTypeC"), QString((c.salaryRule ? QStringLiteral("C") : first) + QLatin1Char('2'))},
      {QStringLiteral("WorkType21A"), codeA.trimmed() == QLatin1String("C") ? QStringLiteral("C2") : QStringLiteral("B2")},
      {QStringLiteral("CorCode"), col(m, "CorCode")},
      {QStringLiteral("BankID"), c.bankId},
      {QStringLiteral("TrsDate"), col(m, "TrsDate")},
      {QStringLiteral("TrsEndDate"), col(m, "TrsEndDate")},
      {QStringLiteral("BankNo"), noHyphens(m, "BankNo")},
      {QStringLiteral("Pass"), col(m, "Pass")},
      {QStringLiteral("TrsNo"), col(m, "TrsNo")},
      {QStringLiteral("CodeB"), col(m, "CodeB")},
      {QStringLiteral("ReTrs"), col(m, "ReTrs")},
      {QStringLiteral("LocalBank"), col(m, "LocalBank")},
      {QStringLiteral("VANCODE"), col(m, "VANCODE")},
      {QStringLiteral("KiGwanID"), col(m, "KiGwanID")},
      {QStringLiteral("ID"), col(m, "ID")},
      {QStringLiteral("EtcHOrSalary"), c.salaryRule ? QVariant(QStringLiteral("SALARY")) : col(m, "EtcH")},
      {QStringLiteral("LoginID"), b.loginId},
      {QStringLiteral("ShortRecvName"), shortRecvName(str(m, "RecvName"))},
      {QStringLiteral("DateKind"), from != to ? QStringLiteral("4") : QStringLiteral("1")},
      {QStringLiteral("NacfKind"), c.codeAB ? QStringLiteral("221") : QStringLiteral("111")},
      {QStringLiteral("GroupCode"), QString()},
      {QStringLiteral("JuminGroup"), QStringLiteral("N")},
  };
}

// The columns of a line the forms read, by position.
enum LineColumn { kLineCodeD, kLineNinja, kLineJumin, kLineNapbuNo, kLineTrsDate, kLineBankId, kLineBankNo,
                  // Positions into lineColumns(); the enum and the name list must keep the same
                  // order.
                  kLineTrsWon, kLineId, kLineEtcD, kLineExName };

const std::vector<QString>& lineColumns() {
  static const std::vector<QString> names{QStringLiteral("CodeD"),  QStringLiteral("Ninja"),  QStringLiteral("Jumin"),
                                          QStringLiteral("NapbuNo"), QStringLiteral("TrsDate"), QStringLiteral("BankId"),
                                          QStringLiteral("BankNo"), QStringLiteral("TrsWon"), QStringLiteral("ID"),
                                          QStringLiteral("EtcD"),   QStringLiteral("ExName")};
  return names;
}

// The values a data record can take, in the order of lineKeys().
enum LineValue { kValBankID, kValBankNo, kValCodeD, kValCodeD04, kValCode20, kValName20, kValTrsWon, kValTrsDate,
                 // Indices into LineValues and into lineKeys() alike; kLineValueCount sizes both
                 // the array and the LineNeeds bitset.
                 kValNinja, kValNinjaFullWidth, kValNinjaHost, kValJuminMark, kValJumin, kValNapbuNo,
                 kValNapbuNoTrimmed, kValPayerTrimmed, kValPayerPlain, kValId, kValEtcD, kValLoginBK02405,
                 kValCodeD0J, kValBank23, kValNinjaUpper, kValJumin21C, kValCodeD01, kValChkJuminYN, kValPayer07,
                 kValBatchCorCode, kValNacfLineKind, kValCodeDNacf, kValJuminNacf, kValExName, kValLineNo,
                 kValLineCheck, kLineValueCount };
using LineValues = std::array<QVariant, kLineValueCount>;

// Keys in LineValue order; a layout field's key finds its slot here by indexOf.
const KeyedValues& lineKeys() {
  static const KeyedValues keys({QStringLiteral("BankID"), QStringLiteral("BankNo"), QStringLiteral("CodeD"),
                                 QStringLiteral("CodeD04"), QStringLiteral("Code20"), QStringLiteral("Name20"),
                                 QStringLiteral("TrsWon"), QStringLiteral("TrsDate"), QStringLiteral("Ninja"),
                                 QStringLiteral("NinjaFullWidth"), QStringLiteral("NinjaHost"),
                                 QStringLiteral("JuminMark"), QStringLiteral("Jumin"), QStringLiteral("NapbuNo"),
                                 QStringLiteral("NapbuNoTrimmed"), QStringLiteral("PayerTrimmed"),
                                 QStringLiteral("PayerPlain"), QStringLiteral("ID"), QStringLiteral("EtcD"),
                                 QString::fromLatin1(kLoginBK02405), QString::fromLatin1(kCodeD0J),
                                 QString::fromLatin1(kBank23), QStringLiteral("NinjaUpper"),
                                 QStringLiteral("Jumin21C"), QStringLiteral("CodeD01"), QStringLiteral("ChkJuminYN"),
                                 QStringLiteral("Payer07"), QStringLiteral("BatchCorCode"),
                                 QStringLiteral("NacfLineKind"), QStringLiteral("CodeDNacf"),
                                 QStringLiteral("JuminNacf"), QStringLiteral("ExName"), QStringLiteral("LineNo"),
                                 QStringLiteral("LineCheck")});
  return keys;
}

// ASCII letters in capitals; a trail byte of a double-byte character may
// look like a letter and is left alone.
QByteArray asciiUpper(const QByteArray& text) {
  // Working on the decoded text raises letters only, leaving a trail byte that looks like a letter
  // untouched.
  QString t = cp949::decode(text);
  for (QChar& ch : t)
    if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ch = QChar(ch.unicode() - 'a' + 'A');
  return cp949::encode(t);
}

// The resident number field of the bank 21 payment form: "C" and a
// 13-character number, otherwise "R" and the first ten characters.
QByteArray jumin21C(const QByteArray& stored) {
  // "800101-1234567" gives "C8001011234567", "12345678901" gives "R1234567890", and a blank number
  // gives an empty field.
  const QByteArray t = stored.trimmed();
  if (t.isEmpty()) return {};
  const QByteArray plain = StripChar(t, '-');
  return plain.size() == 13 ? "C" + plain : "R" + plain.left(10);
}

// Held by position, not in a hash: a batch may have a hundred thousand lines.
// The values the data layouts of a form read, their conditions and the
// checks: only these are made for each line.
using LineNeeds = std::bitset<kLineValueCount>;

// TrsWon, BankID and BankNo are always made, since amounts are summed and the checks read bank and
// account. Keys that lineKeys() does not hold, such as fixed text, are skipped.
LineNeeds lineNeeds(const TransferLayouts& layouts) {
  LineNeeds need;
  need.set(kValTrsWon).set(kValBankID).set(kValBankNo);
  auto add = [&need](const char* key) {
    if (const int k = lineKeys().indexOf(QString::fromLatin1(key)); k >= 0) need.set(size_t(k));
  };
  for (const TransferDataLayout& d : layouts.data) {
    // A non-empty condition names a LineValue, which must be made so that dataLayoutFor can read
    // it.
    if (*d.condition) add(d.condition);
    for (const LayoutField& f : d.layout->fields) add(f.key);
  }
  return need;
}

// A value is computed only when its bit in need is set; the others stay invalid QVariants. A
// source column is read only when some wanted value uses it.
LineValues lineValues(const TransferBatch& b, const BatchContext& c, const LineView& line, const LineNeeds& need) {
  LineValues v;
  const auto wants = [&need](std::initializer_list<LineValue> keys) {
    for (LineValue k : keys)
      if (need.test(size_t(k))) return true;
    return false;
  };
  const QString codeD = line.value(kLineCodeD).toString().trimmed();
  // Bank 20: codes other than 31, 32 and 40 go out as UJ, UM or UP with a name.
  const bool x = codeD != QLatin1String("31") && codeD != QLatin1String("32") && codeD != QLatin1String("40");
  const bool ujum = codeD == QLatin1String("UJ") || codeD == QLatin1String("UM");
  const QByteArray ninja =
      wants({kValName20, kValNinja, kValNinjaFullWidth, kValNinjaHost, kValNinjaUpper}) ? line.bytes(kLineNinja)
                                                                                          : QByteArray();
  const QByteArray juminStored =
      wants({kValJumin, kValPayerTrimmed, kValPayerPlain, kValJumin21C, kValPayer07, kValJuminNacf})
          ? line.bytes(kLineJumin)
          : QByteArray();
  const QByteArray jumin = StripChar(juminStored, '-');
  const QByteArray napbu = wants({kValNapbuNo, kValNapbuNoTrimmed, kValPayerTrimmed, kValPayerPlain, kValPayer07})
                               ? line.bytes(kLineNapbuNo)
                               : QByteArray();
  const QByteArray napbuPlain = StripChar(napbu, '-');
  const QByteArray codeDBytes = BytesOf(codeD);

  const auto set = [&](LineValue k, auto&& make) {
    if (need.test(size_t(k))) v[size_t(k)] = make();
  };
  set(kValBankID, [&] { return QVariant(QString::fromLatin1(line.bytes(kLineBankId).trimmed())); });
  set(kValBankNo, [&] { return QVariant(StripChar(line.bytes(kLineBankNo), '-')); });
  set(kValCodeD, [&] { return QVariant(codeDBytes); });
  set(kValCodeD04, [&] { return QVariant(codeD.size() > 1 ? codeD.mid(1, 1) : codeD); });
  set(kValCode20, [&] { return QVariant(x ? (ujum ? codeD.toLatin1() : QByteArray("UP")) : codeDBytes); });
  set(kValName20, [&] {
    return QVariant(!x ? QByteArray() : ujum ? ninja : BytesOf(b.codeDNames.value(codeD)));
  });
  set(kValTrsWon, [&] { return line.value(kLineTrsWon); });
  set(kValTrsDate, [&] {
    const QVariant day = line.value(kLineTrsDate);
    // A QDate writes its day of the month without padding, so the 5th gives "5"; any other value
    // is written as stored, trimmed.
    return QVariant(day.typeId() == QMetaType::QDate ? QByteArray::number(day.toDate().day())
                                                     : BytesOf(day).trimmed());
  });
  set(kValNinja, [&] { return QVariant(ninja); });
  set(kValNinjaFullWidth, [&] { return c.fullWidthNinja ? QVariant(fullWidthNinja(ninja)) : QVariant(); });
  set(kValNinjaHost,
      [&] { return c.hostNinja ? QVariant(ToShiftedDoubleByte(FitText(ninja, 6, true))) : QVariant(); });
  set(kValJuminMark, [&] { return QVariant(c.chkJumin ? QStringLiteral("C") : QStringLiteral(" ")); });
  set(kValJumin, [&] { return QVariant(jumin); });
  set(kValNapbuNo, [&] { return QVariant(napbu); });
  set(kValNapbuNoTrimmed, [&] { return QVariant(napbu.trimmed()); });
  set(kValPayerTrimmed, [&] { return QVariant(c.sendVersion1 ? napbu.trimmed() : jumin); });
  set(kValPayerPlain, [&] { return QVariant(c.sendVersion1 ? napbuPlain : jumin); });
  set(kValId, [&] { return line.value(kLineId); });
  set(kValEtcD, [&] { return line.value(kLineEtcD); });
  set(kValLoginBK02405, [&] { return QVariant(c.loginBK02405); });
  set(kValCodeD0J, [&] { return QVariant(codeD.toUpper() == QLatin1String("0J")); });
  set(kValBank23, [&] { return QVariant(c.bankId == QLatin1String("23")); });
  set(kValNinjaUpper, [&] { return QVariant(asciiUpper(FitText(ninja, 12, true))); });
  set(kValJumin21C, [&] { return QVariant(jumin21C(juminStored)); });
  set(kValCodeD01, [&] { return QVariant(codeD == QLatin1String("01") ? QStringLiteral("1") : QStringLiteral("0")); });
  set(kValChkJuminYN, [&] { return QVariant(c.chkJumin ? QStringLiteral("Y") : QStringLiteral("N")); });
  set(kValPayer07, [&] {
    // Bank 07: the payer number, or without one the resident number.
    QByteArray payer07 = c.sendVersion1 ? napbu.trimmed() : napbuPlain.trimmed();
    // Only under a send version other than "1" does an empty payer number fall back to the
    // resident number.
    if (!c.sendVersion1 && payer07.isEmpty()) payer07 = jumin.trimmed();
    return QVariant(FitText(payer07, 20, true).trimmed());
  });
  set(kValBatchCorCode, [&] { return QVariant(c.corCode); });
  set(kValNacfLineKind, [&] { return QVariant(c.codeAB ? QStringLiteral("2") : QStringLiteral("1")); });
  set(kValCodeDNacf, [&] { return QVariant(codeD.isEmpty() ? QByteArray("999") : codeDBytes); });
  set(kValJuminNacf, [&] {
    // A flag and 13 characters either way, 14 bytes in all: "1" and the padded number when the
    // bank's JUMINCHECK is set, otherwise "0" and 13 blanks.
    return QVariant(c.juminCheck ? QByteArray("1" + PadText(jumin, 13, true)) : QByteArray("0" + QByteArray(13, ' ')));
  });
  set(kValExName, [&] { return line.value(kLineExName); });
  return v;
}

// The line value each data layout's condition reads (-1: none or unknown),
// found once per batch rather than once per line.
std::vector<int> conditionSlots(const TransferLayouts& layouts) {
  // One slot per data layout, in the same order as layouts.data, so dataLayoutFor can index it by
  // i.
  std::vector<int> indices;
  for (const TransferDataLayout& d : layouts.data)
    indices.push_back(*d.condition ? lineKeys().indexOf(QString::fromLatin1(d.condition)) : -1);
  return indices;
}

// Returns the first data layout whose condition is empty or reads true for this line. Conditioned
// layouts come first in LayoutsOf, so a bank 20 line with LoginBK02405 true takes the
// resident-number-first layout and every other line the plain one. If every layout's condition is
// false, the last layout is used.
const RecordLayout& dataLayoutFor(const TransferLayouts& layouts, const std::vector<int>& conditions,
                                  const LineValues& values) {
  for (size_t i = 0; i < layouts.data.size(); ++i) {
    const TransferDataLayout& d = layouts.data[i];
    if (!*d.condition) return *d.layout;
    if (conditions[i] >= 0 && values[static_cast<size_t>(conditions[i])].toBool()) return *d.layout;
  }
  return *layouts.data.back().layout;
}

// The places in `lines` of the ready lines, in line ID order.
std::vector<int> readyLines(const SendLines& lines) {
  // Each line's ID is read once: a batch holds up to a hundred thousand lines.
  std::vector<std::pair<qint64, int>> ready;
  // One pass over State and ID of every line; the places kept are indices into lines.
  ready.reserve(size_t(lines.lineCount()));
  static const std::vector<QString> columns{QStringLiteral("State"), QStringLiteral("ID")};
  lines.visit(columns, [&](const LineView& line, int i) {
    const QVariant state = line.value(0);
    // A null State counts as ready. Any other value must read as 1; a value that cannot be read as
    // a number becomes -99 and is skipped.
    if (!state.isNull() && NumberOf(state).value_or(-99) != 1) return true;
    ready.emplace_back(NumberOf(line.value(1)).value_or(0), i);
    return true;
  });
  auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
  // Sorting is skipped when the IDs already come in order; the stable sort keeps equal IDs in
  // their stored order.
  if (!std::is_sorted(ready.begin(), ready.end(), byId)) std::stable_sort(ready.begin(), ready.end(), byId);
  std::vector<int> out;
  out.reserve(ready.size());
  for (const auto& r : ready) out.push_back(r.second);
  return out;
}

QString batchName(const TransferBatch& b) { return QStringLiteral("자금이체 의뢰(ID %1)").arg(str(b.master, "ID")); }

// Names the batch, and when a line is given also its ID, in front of the format fault.
QString faultMessage(const TransferBatch& b, const LineView* line, const FormatFault& f) {
  QString who = batchName(b);
  if (line) who += QStringLiteral(" 거래인(ID %1)").arg(line->value(kLineId).toString());
  return DescribeFormatFault(who, f);
}

// Sets the message when error is non-null and always returns false, so a caller can return its
// result directly.
bool refuse(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

// A mod B of the bank 20 end record, in its six-character field.
QByteArray check20Text(qint64 a, qint64 b) {
  // a mod b as digits, zero-padded to six: 1234 gives a six-character text, and a result of seven
  // or more digits keeps its last six.
  const QByteArray t = QByteArray::number(a % b);
  return t.size() < 7 ? PadZero(t, 6, false) : t.right(6);
}

// The last four digits of a longer number: 92146 gives "2146"; a shorter one is zero-padded to
// four.
QByteArray check81Text(qint64 value) {
  const QByteArray t = QByteArray::number(value);
  return t.size() > 4 ? t.right(4) : PadZero(t, 4, false);
}

// The sub-forms, known only to this file: the registry names the bank's
// form and the writer chooses among its sub-forms batch by batch.
// Made on first use: the registry reads them while the program's static
// objects are still being made.
const QString& kForm21A() { static const QString s = QStringLiteral("transfer.bank21.a"); return s; }
const QString& kForm21B() { static const QString s = QStringLiteral("transfer.bank21.b"); return s; }
const QString& kForm21C() { static const QString s = QStringLiteral("transfer.bank21.c"); return s; }
const QString& kForm03A() { static const QString s = QStringLiteral("transfer.bank03.a"); return s; }
const QString& kForm03B() { static const QString s = QStringLiteral("transfer.bank03.b"); return s; }
const QString& kForm03Other() { static const QString s = QStringLiteral("transfer.bank03.other"); return s; }

// The codes of the bank 21 payment form, in the order of its blocks.
constexpr std::array<QLatin1StringView, 4> kCodes21C{QLatin1StringView("01"), QLatin1StringView("02"),
                                                     QLatin1StringView("03"), QLatin1StringView("06")};


// The sub-form of a bank 21 batch; empty when the batch fits none.
QString form21Of(const TransferBatch& b, const std::vector<int>& ready) {
  // Only the first ready line's code is read; the callback returns false after it. A numeric code
  // of 30 or more picks form A whatever CodeA is; otherwise "C" picks C and "B" picks B. So "31"
  // gives A, while "02" with CodeA "C" gives C. A non-numeric code such as "0J" leaves code at -1,
  // and CodeA alone decides.
  qint64 code = -1;
  if (!ready.empty()) {
    const std::vector<int> first{ready.front()};
    b.lines.visit(lineColumns(), &first, [&code](const LineView& line, int) {
      bool ok = false;
      const qint64 n = line.value(kLineCodeD).toString().trimmed().toLongLong(&ok);
      if (ok) code = n;
      return false;
    });
  }
  const QString codeA = str(b.master, "CodeA").trimmed();
  if (code >= 30) return kForm21A();
  if (codeA == QLatin1String("C")) return kForm21C();
  if (codeA == QLatin1String("B")) return kForm21B();
  return {};
}

// CodeA "A" and "B" have sub-forms of their own; every other CodeA, an empty one included, takes
// the other sub-form.
QString form03Of(const TransferBatch& b) {
  const QString codeA = str(b.master, "CodeA").trimmed();
  if (codeA == QLatin1String("A")) return kForm03A();
  if (codeA == QLatin1String("B")) return kForm03B();
  return kForm03Other();
}

// The bank 03 check code: the last four digits of a text added into it
// digit by digit, each without carry.
void foldInto(std::array<int, 4>& code, const QByteArray& text) {
  // Adds the last four digits of the text place by place, each mod 10 and without carry; missing
  // places and non-digits count as 0. Starting from {8,9,0,1}, amount 1234 gives {9,1,3,5}.
  for (int k = 1; k <= 4; ++k) {
    const int at = static_cast<int>(text.size()) - k;
    const char ch = at >= 0 ? text[at] : '0';
    const int digit = ch >= '0' && ch <= '9' ? ch - '0' : 0;
    code[size_t(4 - k)] = (code[size_t(4 - k)] + digit) % 10;
  }
}

// {9,1,3,5} gives "9135".
QByteArray codeText(const std::array<int, 4>& code) {
  QByteArray t;
  for (int d : code) t.append(char('0' + d));
  return t;
}

// The first four decimals of (v mod m) / m.
QByteArray fourDigits(qint64 v, qint64 m) {
  // Long division to four decimals: fourDigits(5, 1111) runs 50, 500, 5000 and 5560 through the
  // loop and gives "0045". A negative remainder is moved into range first. v stays below m, so v *
  // 10 stays small.
  v %= m;
  if (v < 0) v += m;
  QByteArray out;
  for (int i = 0; i < 4; ++i) {
    v *= 10;
    out.append(char('0' + v / m));
    v %= m;
  }
  return out;
}

// The last character of the trimmed text: "123-4" gives 4, and an empty text or a trailing
// non-digit gives 0.
int digitValue(const QByteArray& text) {
  const QByteArray t = text.trimmed();
  const char ch = t.isEmpty() ? '0' : t.back();
  return ch >= '0' && ch <= '9' ? ch - '0' : 0;
}

// One block: NEHEAD, start, the given lines, end. Appends to `out` only when
// the whole block could be written.
struct BlockResult {
  // Summed over every block of a batch, since the bank 21 payment form writes one block per group.
  int count = 0;
  qint64 total = 0;
  std::vector<int> written;
};

// Writes one block into out and adds its count, total and line places to r only when the end
// record and the header also succeed. Otherwise it cuts out back to blockStart and sets error.
bool writeBlock(const TransferLayouts& layouts, const TransferBatch& batch, const BatchContext& c,
                const std::vector<int>& lines, const QVariantHash& startExtras, QByteArray& out, BlockResult& r,
                QString* error) {
  const QVariantHash& m = batch.master;
  FormatFault fault;
  // The block goes straight into `out` behind room for its header line,
  // which counts the records once they are written; a refusal takes the
  // block out again. A batch of a million lines is not copied.
  const qsizetype blockStart = out.size();
  const auto refuseBlock = [&](const QString& message) {
    out.truncate(blockStart);
    return refuse(error, message);
  };
  // Room for the header. The replace below overwrites head.size() bytes in place, so the header
  // must fill exactly this room.
  out.append(kNeHeadLength + 2, ' ');
  // body is out itself, so every record is appended straight after the reserved room.
  QByteArray& body = out;
  QVariantHash start = startValues(batch, c);
  // The extras replace the defaults of startValues, which sets GroupCode and JuminGroup of the
  // bank 21 payment groups.
  for (auto it = startExtras.constBegin(); it != startExtras.constEnd(); ++it) start.insert(it.key(), it.value());
  if (!FormatRecord(*layouts.start, start, body, &fault)) return refuseBlock(faultMessage(batch, nullptr, fault));
  body.append("\r\n");

  using Check = TransferLayouts::Check;
  int n = 0;
  qint64 total = 0;
  qint64 check20A = 0, check20B = 0, check81S = 0;
  std::array<int, 4> code03{8, 9, 0, 1};
  const QDate endDate = DateOf(col(m, "TrsEndDate"));
  // An unreadable end date counts as day 0 in the NACF line checks.
  const qint64 endDay = endDate.isValid() ? endDate.day() : 0;
  qint64 nacfR = 0;
  qint64 bankCount[3] = {0, 0, 0}, bankWon[3] = {0, 0, 0};  // 11, 12, others
  const std::vector<int> conditions = conditionSlots(layouts);
  const LineNeeds need = lineNeeds(layouts);
  std::vector<int> written;
  QString lineFault;
  // The callback visits only the given places; returning false on a format fault stops the visit,
  // and lineFault carries the message out.
  batch.lines.visit(lineColumns(), &lines, [&](const LineView& line, int i) {
    LineValues values = lineValues(batch, c, line, need);
    // Formatting refuses an amount that is not a whole number; until then it counts as 0.
    const qint64 won = NumberOf(values[kValTrsWon]).value_or(0);
    // The 1-based place among written lines, set before formatting: the third line written gets 3.
    values[kValLineNo] = n + 1;
    if (layouts.check == Check::NacfDigits) {
      const QString bank = values[kValBankID].toString();
      // For an NACF bank, the account's last digit goes into nacfR and into the line check. For
      // any other bank, the bank code's number goes into nacfR instead. With end day 15, an
      // account ending in 7 and 1000 won, the check is fourDigits(1022, 1111), which gives "9198".
      if (IsNacf(bank)) {
        const int a = digitValue(values[kValBankNo].toByteArray());
        nacfR += a;
        values[kValLineCheck] = fourDigits(endDay + a + won, 1111);
      } else {
        nacfR += NumberOf(bank).value_or(0);
        values[kValLineCheck] = fourDigits(endDay + won, 1111);
      }
      // Slot 0 for bank 11, 1 for bank 12, 2 for every other bank, matching the three pairs of the
      // NACF end record.
      const int slot = bank == QLatin1String("11") ? 0 : bank == QLatin1String("12") ? 1 : 2;
      ++bankCount[slot];
      bankWon[slot] += won;
    }
    // Start of this record in body; the bank 81 check reads from it.
    const qsizetype before = body.size();
    if (!FormatRecord(dataLayoutFor(layouts, conditions, values), lineKeys(), values.data(), body, &fault)) {
      lineFault = faultMessage(batch, &line, fault);
      return false;
    }
    // Counted only after a line is formatted, so a refused line adds nothing to n or total.
    ++n;
    total += won;
    if (layouts.check == Check::DigitSums) {
      // check20A sums the digits of every account and check20B those of every amount; the end
      // record writes A mod B.
      check20A += DigitSum(PadZero(values[kValBankNo].toByteArray(), 15, true));
      check20B += DigitSum(PadZero(QByteArray::number(won), 11, false));
    }
    // Bytes 4 to 10 of this data record, the start of the account, as a digit sum times the
    // amount, divided by 100 in whole numbers. A sum of 28 and 50000 won add 14000 to check81S.
    if (layouts.check == Check::PasswordTotal) check81S += DigitSum(body.mid(before + 3, 7)) * won / 100;
    if (layouts.check == Check::Bank03FoldAmounts) foldInto(code03, QByteArray::number(won));
    body.append("\r\n");
    written.push_back(i);
    return true;
  });
  // A refused line refuses the whole block, and earlier lines are cut out with it.
  if (!lineFault.isEmpty()) return refuseBlock(lineFault);

  // The fields every end layout may read; each form's check value is added below.
  QVariantHash end{
      {QStringLiteral("CountPlus2"), n + 2},    {QStringLiteral("Count"), n},
      {QStringLiteral("Total"), total},         {QStringLiteral("BackCode"), col(m, "BackCode")},
      {QStringLiteral("EtcE"), col(m, "EtcE")},   {QStringLiteral("BankID"), c.bankId},
  };
  if (layouts.check == Check::DigitSums) {
    // The bank's check divides by the digit sum of the amounts, so a batch
    // without any amount has no check value to give.
    if (check20B == 0)
      return refuseBlock(QStringLiteral("%1에 금액이 있는 거래인이 없어 은행 검증값을 만들 수 없습니다. 이 의뢰는 송신 "
                                   "파일에 쓰지 않았습니다.")
                        .arg(batchName(batch)));
    end.insert(QStringLiteral("Check20"), check20Text(check20A, check20B));
  }
  if (layouts.check == Check::PasswordTotal) {
    const qint64 mmdd = endDate.isValid() ? endDate.month() * 100 + endDate.day() : 0;
    // With MMdd 315, 2 lines, total 100000 and check81S 14000 the sum is 92146, written as "2146".
    // An unreadable end date counts as 0.
    end.insert(QStringLiteral("Check81"), check81Text(mmdd + 5829 + n + total - check81S));
  }
  if (layouts.check == Check::Bank03FoldAmounts || layouts.check == Check::Bank03FoldDate) {
    // After the amounts, the end date's MMdd is folded in as well, or "0000" when it cannot be
    // read. Bank03FoldDate folds the date alone.
    foldInto(code03, endDate.isValid() ? endDate.toString(QStringLiteral("MMdd")).toLatin1() : QByteArray("0000"));
    end.insert(QStringLiteral("Check03"), codeText(code03));
  }
  if (layouts.check == Check::NacfDigits) {
    end.insert(QStringLiteral("Count11"), bankCount[0]);
    end.insert(QStringLiteral("Won11"), bankWon[0]);
    end.insert(QStringLiteral("Count12"), bankCount[1]);
    end.insert(QStringLiteral("Won12"), bankWon[1]);
    end.insert(QStringLiteral("CountOther"), bankCount[2]);
    end.insert(QStringLiteral("WonOther"), bankWon[2]);
    // The divisor grows with the block: 3 lines divide by 1114.
    end.insert(QStringLiteral("FileCheck"), fourDigits(nacfR + n + total, n + 1111));
  }
  if (!FormatRecord(*layouts.end, end, body, &fault)) return refuseBlock(faultMessage(batch, nullptr, fault));
  body.append("\r\n");

  QByteArray head;
  // The header is made last because its length counts the start, the lines and the end, n + 2
  // records.
  if (!AppendNeHead(head, batch.loginId, str(m, "SendName"), str(m, "BCode"),
                    NeHeadBlockLength(layouts.start->length, n + 2), &fault))
    return refuseBlock(faultMessage(batch, nullptr, fault));
  out.replace(blockStart, head.size(), head);
  // The totals are added only here, once the whole block has succeeded, so a refused block leaves
  // r unchanged.
  r.count += n;
  r.total += total;
  r.written.insert(r.written.end(), written.begin(), written.end());
  return true;
}

// The groups of the bank 21 payment form, each written as a block of its
// own: by code, and with JoheungNumber first the lines with a resident
// number, then those without.
struct Group21C {
  // Places in lines of one group, its two-character code from kCodes21C, and whether its lines
  // carry a resident number.
  std::vector<int> lines;
  QString code;
  bool withJumin = false;
};

// The code of each ready line among the codes of the payment form (-1 for
// another code) and whether it carries a resident number, read in one pass.
struct Lines21C {
  // Each entry is an index into kCodes21C, or -1 for a code outside it. withJumin follows the same
  // order.
  std::vector<int> codeOf;  // by place in `ready`
  std::vector<bool> withJumin;
  std::vector<int> outside;  // places of the lines of other codes
};

// One visit over the ready lines records each line's code slot and whether its resident number is
// non-blank.
Lines21C lines21C(const TransferBatch& b, const std::vector<int>& ready) {
  Lines21C out;
  out.codeOf.reserve(ready.size());
  out.withJumin.reserve(ready.size());
  b.lines.visit(lineColumns(), &ready, [&out](const LineView& line, int place) {
    const QString code = line.value(kLineCodeD).toString().trimmed();
    const auto it = std::find(kCodes21C.begin(), kCodes21C.end(), code);
    out.codeOf.push_back(it == kCodes21C.end() ? -1 : int(it - kCodes21C.begin()));
    out.withJumin.push_back(!line.bytes(kLineJumin).trimmed().isEmpty());
    if (it == kCodes21C.end()) out.outside.push_back(place);
    return true;
  });
  return out;
}

std::vector<Group21C> groups21C(const Lines21C& l, const std::vector<int>& ready, bool joheungNumber) {
  std::vector<Group21C> groups;
  // With joheungNumber, two passes: first the lines with a resident number, then those without.
  // Without it, one pass that ignores the number.
  const std::vector<bool> passes = joheungNumber ? std::vector<bool>{true, false} : std::vector<bool>{false};
  for (bool withJumin : passes)
    for (size_t k = 0; k < kCodes21C.size(); ++k) {
      Group21C g;
      g.code = kCodes21C[k];
      g.withJumin = withJumin;
      // j walks ready, and codeOf and withJumin were filled in the same order.
      for (size_t j = 0; j < ready.size() && j < l.codeOf.size(); ++j) {
        if (l.codeOf[j] != int(k)) continue;
        if (joheungNumber && l.withJumin[j] != withJumin) continue;
        g.lines.push_back(ready[j]);
      }
      // Empty groups are dropped. With lines of code 01 that have a number and lines of code 02
      // that do not, joheungNumber gives the blocks (01, Y) and (02, N).
      if (!g.lines.empty()) groups.push_back(std::move(g));
    }
  return groups;
}

}  // namespace

// Data layouts are listed in the order they are tried, conditioned ones before the plain one. An
// unknown form gives the empty none, whose start is null; callers test start to refuse the form.
const TransferLayouts& LayoutsOf(const QString& form) {
  using C = TransferLayouts::Check;
  using H = TransferLayouts::Collection;
  static const QHash<QString, TransferLayouts> written = {
      {kFormGeneral100, {&general100Start(), {{"", &general100Data()}}, &general100End()}},
      {kFormSavings100, {&savings100Start(), {{"", &savings100Data()}}, &savings100End()}},
      {kFormGeneral80, {&general80Start(), {{kBank23, &general80DataBank23()}, {"", &general80Data()}}, &general80End()}},
      {kFormBank20,
       {&bank20Start(), {{kLoginBK02405, &bank20DataJuminFirst()}, {"", &bank20Data()}}, &bank20End(), C::DigitSums}},
      {kFormBank04, {&bank04Start(), {{kCodeD0J, &bank04Data0J()}, {"", &bank04Data()}}, &bank04End()}},
      {kFormBank05, {&bank05Start(), {{"", &bank05Data()}}, &general80End()}},
      {kFormBank81, {&bank81Start(), {{"", &bank81Data()}}, &bank81End(), C::PasswordTotal}},
      {kForm21A(), {&bank21AStart(), {{"", &bank21AData()}}, &general80End(), C::None, H::Always}},
      {kForm21B(), {&bank21BStart(), {{"", &bank21BData()}}, &general80End(), C::None, H::Always}},
      {kForm21C(), {&bank21CStart(), {{"", &bank21CData()}}, &bank21CEnd(), C::None, H::Never}},
      {kForm03A(), {&bank03AStart(), {{"", &bank03AData()}}, &bank03AEnd(), C::Bank03FoldAmounts}},
      {kForm03B(), {&general80Start(), {{"", &bank03BData()}}, &bank03BEnd(), C::Bank03FoldAmounts, H::Always}},
      {kForm03Other(), {&bank03OtherStart(), {{"", &bank03OtherData()}}, &bank03OtherEnd(), C::Bank03FoldDate}},
      {kFormBank07, {&bank07Start(), {{"", &bank07Data()}}, &bank07End()}},
      {kFormNacf, {&nacfStart(), {{"", &nacfData()}}, &nacfEnd(), C::NacfDigits, H::Never}},
  };
  static const TransferLayouts none{};
  auto it = written.constFind(form);
  return it == written.constEnd() ? none : it.value();
}

// Banks 21 and 03 stand for their three sub-forms. Any other form gives itself if it has layouts,
// and nothing otherwise.
QStringList TransferSubForms(const QString& form) {
  if (form == kFormBank21) return {kForm21B(), kForm21A(), kForm21C()};
  if (form == kFormBank03) return {kForm03B(), kForm03A(), kForm03Other()};
  if (!LayoutsOf(form).start) return {};
  return {form};
}

const QStringList& WrittenTransferForms() {
  static const QStringList names{kFormGeneral100, kFormSavings100, kFormGeneral80, kFormBank20, kFormBank04,
                                 kFormBank05,     kFormBank81,     kFormBank21,    kFormBank03, kFormBank07,
                                 kFormNacf};
  return names;
}

// Layouts are shared: general80Start serves the general form and bank 03 kind B, and general80End
// serves banks 05, 21 A and 21 B. Pointers are therefore kept once each.
std::vector<const RecordLayout*> AllTransferLayouts() {
  std::vector<const RecordLayout*> all;
  auto add = [&all](const RecordLayout* r) {
    if (std::find(all.begin(), all.end(), r) == all.end()) all.push_back(r);
  };
  for (const QString& name : WrittenTransferForms())
    for (const QString& sub : TransferSubForms(name)) {
      const TransferLayouts& l = LayoutsOf(sub);
      add(l.start);
      add(l.end);
      for (const TransferDataLayout& d : l.data) add(d.layout);
    }
  return all;
}

// The send form registered for the batch's bank ID and bank row; when none matches, the empty name
// is refused as unsupported.
bool WriteTransferBlock(const TransferBatch& batch, QByteArray& out, TransferBlockInfo* info, QString* error) {
  const QString bankId = str(batch.master, "BankID").trimmed();
  const SendForm* form = SendFormFor(QStringLiteral("transfer"), {bankId, batch.bank});
  return WriteTransferBlockAs(form ? form->name : QString(), batch, out, info, error);
}

bool WriteTransferBlockAs(const QString& form, const TransferBatch& batch, QByteArray& out, TransferBlockInfo* info,
                          QString* error) {
  const QVariantHash& m = batch.master;
  BatchContext c;
  c.bankId = str(m, "BankID").trimmed();
  // The salary rule needs both a CodeA starting with "F" and bank 05; either alone leaves the
  // usual work type and EtcH.
  c.salaryRule = str(m, "CodeA").startsWith(QLatin1Char('F')) && IsBank05(c.bankId);
  const QString sendVersion = str(batch.bank, "SENDVERSION").trimmed();
  c.sendVersion1 = sendVersion == QLatin1String("1");
  c.chkJumin = col(batch.bank, "ChkJumin").toBool();
  c.juminCheck = col(batch.bank, "JUMINCHECK").toBool();
  c.codeAB = str(m, "CodeA").trimmed() == QLatin1String("B");
  c.loginBK02405 = batch.loginId == QLatin1String("BK02405");
  c.corCode = bytes(m, "CorCode");

  // Worked out before the sub-form, because form21Of reads the first ready line's code.
  const std::vector<int> ready = readyLines(batch.lines);
  QString sub = form;
  if (form == kFormBank21) {
    sub = form21Of(batch, ready);
    if (sub.isEmpty())
      return refuse(error, QStringLiteral("%1: 은행 21의 자금이체는 지급 구분(CodeA) \"B\"나 \"C\"이거나 첫 "
                                          "거래인의 자금구분코드가 30 이상이어야 합니다. 이 의뢰는 송신 파일에 "
                                          "쓰지 않았습니다.")
                               .arg(batchName(batch)));
  } else if (form == kFormBank03) {
    sub = form03Of(batch);
  }
  const TransferLayouts& layouts = LayoutsOf(sub);
  // A sub-form without a start layout, or an empty form name, is refused with the bank ID in the
  // message.
  if (!layouts.start)
    return refuse(error,
                  QStringLiteral("%1: 은행 %2의 자금이체 송신 양식은 아직 지원하지 않습니다. 이 의뢰는 송신 파일에 "
                                 "쓰지 않았습니다.")
                      .arg(batchName(batch), c.bankId));
  // Checks every data layout of the chosen sub-form, so the conversion is set up when any of them
  // reads the key.
  auto dataUses = [&layouts](const char* key) {
    return std::any_of(layouts.data.begin(), layouts.data.end(),
                       [key](const TransferDataLayout& d) { return d.layout->find(key) != nullptr; });
  };
  c.fullWidthNinja = dataUses("NinjaFullWidth");
  c.hostNinja = dataUses("NinjaHost");

  BlockResult r;
  // Blocks go straight into `out`; a refusal leaves it as it was.
  const qsizetype outStart = out.size();
  QByteArray& blocks = out;
  QString leftOut;
  if (sub == kForm21C()) {
    const Lines21C coded = lines21C(batch, ready);
    const std::vector<int>& outside = coded.outside;
    // With joheungNumber, a single line of another code refuses the whole batch. Without it, such
    // lines are left out, and leftOut reports how many.
    if (batch.joheungNumber && !outside.empty())
      return refuse(error, batchName(batch) + QStringLiteral(": 작성한 데이타 중에 자금구분코드가 \"01,02,03,06\" 가 "
                                                             "아닌\r잘못된 코드가 들어 있습니다. 확인하신후 다시 "
                                                             "송신하세요"));
    for (const Group21C& g : groups21C(coded, ready, batch.joheungNumber)) {
      // The block's group code is the code's second character: "01" gives "1".
      const QString code = g.code.size() > 1 ? g.code.mid(1, 1) : g.code;
      const QVariantHash extras{{QStringLiteral("GroupCode"), code},
                                {QStringLiteral("JuminGroup"), g.withJumin ? QStringLiteral("Y") : QStringLiteral("N")}};
      if (!writeBlock(layouts, batch, c, g.lines, extras, blocks, r, error)) {
        // A refused group also removes the groups of this batch written before it.
        out.truncate(outStart);
        return false;
      }
    }
    if (!outside.empty())
      leftOut = QStringLiteral("%1: 자금구분코드가 \"01,02,03,06\"이 아닌 거래인 %2건은 송신 파일에 쓰지 않았습니다.")
                    .arg(batchName(batch))
                    .arg(outside.size());
  } else if (!writeBlock(layouts, batch, c, ready, {}, blocks, r, error)) {
    return false;
  }

  if (info) {
    info->form = form;
    info->count = r.count;
    info->total = r.total;
    using H = TransferLayouts::Collection;
    // Always and Never decide by form; ByCodeA decides by CodeA "B".
    info->hasCollectionTransfer = layouts.collection == H::Always || (layouts.collection == H::ByCodeA && c.codeAB);
    info->sendVersion = sendVersion;
    info->writtenLines = std::move(r.written);
    info->leftOut = leftOut;
  }
  // A success clears any message left from an earlier call.
  if (error) error->clear();
  return true;
}

}  // namespace orvan

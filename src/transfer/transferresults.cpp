/*
 * Reads a bank's fund-transfer result file and writes its answers into the Trans batches and their
 * TranSub lines. TransferResultReader picks a ResultForm by form name; the form names the record
 * layouts, mostly derived from the send layouts, and flags for how lines are numbered, found and
 * stored. Parser goes through the whole file first, splitting it into Blocks of header, line
 * references and trailer, and refuses it when records come out of order or a trailer's counts and
 * sums disagree with its lines, so a file refused there writes nothing. Applier then finds or
 * creates each block's batch and updates its lines, by line number through one prepared statement
 * where it can and otherwise by bank, account and amount.
 */
#include "transfer/transferresults.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <optional>

#include "common/conversions.h"
#include "common/fixedwidth.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "recv/receivedbatch.h"
#include "recv/resultfile.h"
#include "platform/cp949.h"
#include "transfer/bankresults.h"
#include "transfer/transferforms.h"

namespace orvan {

namespace {

using N = Notation;

// The result forms are the send forms with the bank's answer in the
// positions the send file leaves blank; they are derived from the send
// descriptions so that both sides keep the same positions.
const RecordLayout& sendStart(const QString& f) { return *LayoutsOf(f).start; }
// The last of the send form's data layouts; the bank 20 login variant below takes the first one
// instead.
const RecordLayout& sendData(const QString& f) { return *LayoutsOf(f).data.back().layout; }
const RecordLayout& sendEnd(const QString& f) { return *LayoutsOf(f).end; }

// The record descriptions a result form reads.
struct TransferResultLayouts {
  // Record length without the two bytes that follow each record: the parser steps by length + 2,
  // so 98 puts a record every 100 bytes and 78 one every 80.
  int length = 0;
  // The layouts are function-local statics, so these pointers stay valid for the whole program
  // once the layout function has run.
  const RecordLayout* header = nullptr;
  const RecordLayout* line = nullptr;
  const RecordLayout* lineAlt = nullptr;  // bank 20 under login BK02405; bank 21 grouped
  const RecordLayout* trailer = nullptr;
  const RecordLayout* headerAlt = nullptr;  // bank 21 grouped
};

// Byte 3 of a result header carries the batch kind.
RecordLayout resultHeader(const RecordLayout& start, const char* name) {
  // Positions count from 1: WorkKind takes byte 2 and CodeA byte 3 of the send header's layout,
  // the rest of it kept.
  return start.derive(name, {{2, 1, N::A, "WorkKind"}, {3, 1, N::A, "CodeA"}});
}

// The four result totals follow one another from byte 29: processed count (7 digits, to 35),
// processed amount (13, to 48), failed count (7, to 55) and failed amount (13, to 68).
RecordLayout resultTotals(const RecordLayout& end, const char* name) {
  return end.derive(name,
                    {{29, 7, N::N, "OkCnt"}, {36, 13, N::N, "OkWon"}, {49, 7, N::N, "FailCnt"}, {56, 13, N::N, "FailWon"}});
}

// The bank's answer in the 15 bytes an 80-byte data record leaves blank.
RecordLayout resultLine80(const RecordLayout& data, const char* name) {
  // CodeG takes byte 34, CodeH bytes 35 to 38 and MiWon bytes 39 to 48, which are the 15 bytes
  // named above.
  return data.derive(name, {{34, 1, N::A, "CodeG"}, {35, 4, N::A, "CodeH"}, {39, 10, N::N, "MiWon"}});
}

const TransferResultLayouts& standard100() {
  // Built once, on the first call of standard100, and kept for the program's life like every
  // layout below.
  static const RecordLayout header = resultHeader(sendStart(kFormGeneral100), "100-byte result header");
  // The 100-byte line gives MiWon 11 digits where the 80-byte one gives 10, so its answer runs
  // from byte 34 to byte 49.
  static const RecordLayout line = sendData(kFormGeneral100)
                                       .derive("100-byte result line", {{34, 1, N::A, "CodeG"},
                                                                        {35, 4, N::A, "CodeH"},
                                                                        {39, 11, N::N, "MiWon"}});
  static const RecordLayout trailer = resultTotals(sendEnd(kFormGeneral100), "100-byte result trailer");
  // The 100-byte form has no alternative line or grouped header, so both of those slots are null.
  static const TransferResultLayouts l{98, &header, &line, nullptr, &trailer, nullptr};
  return l;
}

const RecordLayout& default80Line() {
  // The same record name is derived twice: first with the answer fields, then with Payer laid over
  // bytes 49 to 62.
  static const RecordLayout line = resultLine80(sendData(kFormGeneral80), "80-byte result line")
                                       .derive("80-byte result line", {{49, 14, N::A, "Payer"}});
  return line;
}

const RecordLayout& default80Trailer() {
  // Shared by the 80-byte default, bank 05, bank 21 and bank 03 family 2, so all of them check the
  // same total positions.
  static const RecordLayout trailer = resultTotals(sendEnd(kFormGeneral80), "80-byte result trailer");
  return trailer;
}

const TransferResultLayouts& default80() {
  static const RecordLayout header = resultHeader(sendStart(kFormGeneral80), "80-byte result header");
  // Its line and trailer come from the shared accessors, so bank 05 and bank 21 read lines exactly
  // as this form does.
  static const TransferResultLayouts l{78, &header, &default80Line(), nullptr, &default80Trailer(), nullptr};
  return l;
}

const TransferResultLayouts& bank202224() {
  static const RecordLayout header = resultHeader(sendStart(kFormBank20), "bank 20 result header");
  // Bank 20 lines carry a two-byte CodeD at 19, then CodeName at bytes 49 to 58 and Payer at 59 to
  // 72.
  static const RecordLayout line =
      resultLine80(sendData(kFormBank20), "bank 20 result line")
          .derive("bank 20 result line", {{19, 2, N::A, "CodeD"}, {49, 10, N::A, "CodeName"}, {59, 14, N::A, "Payer"}});
  // Built on the first send data layout instead of the last; Payer and CodeName swap places, Payer
  // at bytes 49 to 62 and CodeName at 63 to 72.
  static const RecordLayout lineBK =
      resultLine80(*LayoutsOf(kFormBank20).data.front().layout, "bank 20 result line, login BK02405")
          .derive("bank 20 result line, login BK02405",
                  {{19, 2, N::A, "CodeD"}, {49, 14, N::A, "Payer"}, {63, 10, N::A, "CodeName"}});
  static const RecordLayout trailer = resultTotals(sendEnd(kFormBank20), "bank 20 result trailer");
  // lineAlt is the login variant; Parser picks it through loginLine and the login id, never by the
  // record's contents.
  static const TransferResultLayouts l{78, &header, &line, &lineBK, &trailer, nullptr};
  return l;
}

const TransferResultLayouts& bank04() {
  static const RecordLayout header = resultHeader(sendStart(kFormBank04), "bank 04 result header");
  // Bank 04 lines hold the answer three bytes earlier than the 80-byte default: CodeG at 31, CodeH
  // at 32 to 35, MiWon at 36 to 45.
  static const RecordLayout line = sendData(kFormBank04)
                                       .derive("bank 04 result line", {{31, 1, N::A, "CodeG"},
                                                                       {32, 4, N::A, "CodeH"},
                                                                       {36, 10, N::N, "MiWon"}});
  // Counts of 5 digits and amounts of 11; the second failure pair at 57 and 62 is added to the
  // first in trailerBy when splitFailures is set.
  static const RecordLayout trailer = sendEnd(kFormBank04)
                                          .derive("bank 04 result trailer", {{25, 5, N::N, "OkCnt"},
                                                                             {30, 11, N::N, "OkWon"},
                                                                             {41, 5, N::N, "FailCnt"},
                                                                             {46, 11, N::N, "FailWon"},
                                                                             {57, 5, N::N, "FailCnt2"},
                                                                             {62, 11, N::N, "FailWon2"}});
  static const TransferResultLayouts l{78, &header, &line, nullptr, &trailer, nullptr};
  return l;
}

const TransferResultLayouts& bank05() {
  // Salary is read from bytes 64 to 71; header() sets CodeA to "F" when it holds SALARY.
  static const RecordLayout header = resultHeader(sendStart(kFormBank05), "bank 05 result header")
                                         .derive("bank 05 result header", {{64, 8, N::A, "Salary"}});
  static const TransferResultLayouts l{78, &header, &default80Line(), nullptr, &default80Trailer(), nullptr};
  return l;
}

// Bank 21 has no send form of ours to derive from; the positions are the
// bank's. Plain and grouped headers are told apart by byte 2.
const TransferResultLayouts& bank21() {
  // Byte 2 of the plain header is read as Grouped; header() tests the same byte directly before
  // choosing between this layout and the grouped one.
  static const RecordLayout header("bank 21 result header", 78,
                                   {
                                       {1, 1, N::Literal, "S"},
                                       {2, 1, N::A, "Grouped"},
                                       {3, 1, N::A, "CodeA"},
                                       {4, 10, N::A, "CorCode"},
                                       {14, 2, N::N, "BankID"},
                                       {16, 6, N::Date6, "TrsDate"},
                                       {22, 6, N::Date6, "TrsEndDate"},
                                       {28, 15, N::A, "BankNo"},
                                       {43, 2, N::N, "KiGwanID"},
                                       {45, 6, N::N, "ID"},
                                       {51, 1, N::A, "TrsNo"},
                                       {52, 1, N::A, "CodeB"},
                                       {53, 1, N::A, "ReTrs"},
                                       {54, 4, N::A, "LocalBank"},
                                       {58, 21, N::Blanks},
                                   });
  // Byte 2 must be the literal "Y", and the dates take eight digits here against six in the plain
  // header.
  static const RecordLayout grouped("bank 21 grouped result header", 78,
                                    {
                                        {1, 1, N::Literal, "S"},
                                        {2, 1, N::Literal, "Y"},
                                        {3, 2, N::Blanks},
                                        {5, 8, N::A, "CorCode"},
                                        {13, 2, N::N, "BankID"},
                                        {15, 8, N::Date8, "TrsDate"},
                                        {23, 8, N::Date8, "TrsEndDate"},
                                        {31, 15, N::A, "BankNo"},
                                        {46, 1, N::A, "CodeB"},
                                        {47, 1, N::A, "GroupKind"},
                                        {48, 23, N::Blanks},
                                        {71, 2, N::N, "KiGwanID"},
                                        {73, 6, N::N, "ID"},
                                    });
  // A grouped line carries its own ID in five digits at 74 and a Jumin field at 59 to 73, which
  // line() formats with ResultIdNumber.
  static const RecordLayout groupedLine("bank 21 grouped result line", 78,
                                        {
                                            {1, 1, N::Literal, "D"},
                                            {2, 2, N::N, "BankID"},
                                            {4, 15, N::A, "BankNo"},
                                            {19, 11, N::N, "TrsWon"},
                                            {30, 1, N::A, "CodeG"},
                                            {31, 4, N::A, "CodeH"},
                                            {35, 11, N::N, "MiWon"},
                                            {46, 12, N::A, "Ninja"},
                                            {58, 1, N::Blanks},
                                            {59, 15, N::A, "Jumin"},
                                            {74, 5, N::N, "ID"},
                                        });
  // Plain headers read the default 80-byte lines; headerAlt and lineAlt are the grouped pair,
  // taken when byte 2 of a header is "Y".
  static const TransferResultLayouts l{78, &header, &default80Line(), &groupedLine, &default80Trailer(), &grouped};
  return l;
}

// Bank 07 answers in its own 178-byte records: the amount processed where
// the send file has zeros, the flag and code after it.
const TransferResultLayouts& bank07() {
  // BankID has three digits here; header() and line() keep only its last two characters, so "004"
  // is stored as "04".
  static const RecordLayout header("bank 07 result header", 178,
                                   {
                                       {1, 1, N::Literal, "S"},
                                       {2, 1, N::A, "WorkKind"},
                                       {3, 1, N::A, "CodeA"},
                                       {4, 10, N::A, "CorCode"},
                                       {14, 3, N::N, "BankID"},
                                       {17, 8, N::Date8, "TrsDate"},
                                       {25, 8, N::Date8, "TrsEndDate"},
                                       {33, 16, N::A, "BankNo"},
                                       {49, 23, N::A, "Pass"},
                                       {72, 3, N::A, "TrsNo"},
                                       {75, 1, N::A, "CodeB"},
                                       {76, 16, N::Blanks},
                                       {92, 6, N::A, "VANCODE"},
                                       {98, 1, N::Blanks},
                                       {99, 2, N::N, "KiGwanID"},
                                       {101, 5, N::N, "ID"},
                                       {106, 73, N::Blanks},
                                   });
  // Processed is the amount the bank did transfer; with TrsWon 50000 and Processed 30000, line
  // numbers give MiWon 20000.
  static const RecordLayout line("bank 07 result line", 178,
                                 {
                                     {1, 1, N::Literal, "D"},
                                     {2, 7, N::N, "Seq"},
                                     {9, 3, N::N, "BankID"},
                                     {12, 16, N::A, "BankNo"},
                                     {28, 1, N::A, "CodeD"},
                                     {29, 15, N::N, "TrsWon"},
                                     {44, 15, N::N, "Processed"},
                                     {59, 1, N::A, "CodeG"},
                                     {60, 4, N::A, "CodeH"},
                                     {64, 16, N::A, "Ninja"},
                                     {80, 26, N::Blanks},
                                     {106, 24, N::A, "Payer"},
                                     {130, 49, N::A, "EtcD"},
                                 });
  // The counts take 9 digits and the amounts 17; trailerBy reads Count, Total and the four result
  // figures from this layout.
  static const RecordLayout trailer("bank 07 result trailer", 178,
                                    {
                                        {1, 1, N::Literal, "E"},
                                        {2, 9, N::N, "CountPlus2"},
                                        {11, 9, N::N, "Count"},
                                        {20, 17, N::N, "Total"},
                                        {37, 9, N::N, "OkCnt"},
                                        {46, 17, N::N, "OkWon"},
                                        {63, 9, N::N, "FailCnt"},
                                        {72, 17, N::N, "FailWon"},
                                        {89, 90, N::Blanks},
                                    });
  static const TransferResultLayouts l{178, &header, &line, nullptr, &trailer, nullptr};
  return l;
}

// Bank 45 answers in 100-byte records whose header and trailer stand where
// the 80-byte ones do.
const TransferResultLayouts& savings45() {
  // Its header and trailer keep the 80-byte positions but fill out to 98 bytes, the blanks from
  // byte 71 making up the rest.
  static const RecordLayout header("bank 45 result header", 98,
                                   {
                                       {1, 1, N::Literal, "S"},
                                       {2, 1, N::A, "WorkKind"},
                                       {3, 1, N::A, "CodeA"},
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
                                       {64, 2, N::N, "KiGwanID"},
                                       {66, 5, N::N, "ID"},
                                       {71, 28, N::Blanks},
                                   });
  // TrsDate is only a two-byte day here, and the line number is an 11-digit ID at bytes 52 to 62.
  static const RecordLayout line("bank 45 result line", 98,
                                 {
                                     {1, 1, N::Literal, "D"},
                                     {2, 2, N::N, "BankID"},
                                     {4, 15, N::A, "BankNo"},
                                     {19, 2, N::A, "CodeD"},
                                     {21, 11, N::N, "TrsWon"},
                                     {32, 2, N::A, "TrsDate"},
                                     {34, 1, N::A, "CodeG"},
                                     {35, 4, N::A, "CodeH"},
                                     {39, 10, N::N, "MiWon"},
                                     {49, 3, N::Blanks},
                                     {52, 11, N::N, "ID"},
                                     {63, 14, N::A, "Ninja"},
                                     {77, 2, N::Blanks},
                                     {79, 20, N::A, "NapbuNo"},
                                 });
  // Matches resultTotals' positions for the four result figures, so it checks like the 80-byte
  // trailer with a longer blank tail.
  static const RecordLayout trailer("bank 45 result trailer", 98,
                                    {
                                        {1, 1, N::Literal, "E"},
                                        {2, 7, N::N, "CountPlus2"},
                                        {9, 7, N::N, "Count"},
                                        {16, 13, N::N, "Total"},
                                        {29, 7, N::N, "OkCnt"},
                                        {36, 13, N::N, "OkWon"},
                                        {49, 7, N::N, "FailCnt"},
                                        {56, 13, N::N, "FailWon"},
                                        {69, 30, N::Blanks},
                                    });
  static const TransferResultLayouts l{98, &header, &line, nullptr, &trailer, nullptr};
  return l;
}

// Bank 03 answers in three record families that may share one file.
// Family 2 is the 80-byte default with the payer field over the line number.
const TransferResultLayouts& bank03Family2() {
  // Payer widens to 24 bytes, from 49 to 72, covering the positions the other forms use for a line
  // number.
  static const RecordLayout line = default80Line().derive("bank 03 result line, family 2", {{49, 24, N::A, "Payer"}});
  // Shares the 80-byte default's header object rather than building its own, so both forms read
  // headers alike.
  static const TransferResultLayouts l{78, default80().header, &line, nullptr, &default80Trailer(), nullptr};
  return l;
}

const TransferResultLayouts& bank03Family1() {
  // Family 1 opens with "1"; its header has only an end date, six digits at 7, and the batch
  // identifiers at 51 and 53.
  static const RecordLayout header("bank 03 result header, family 1", 78,
                                   {
                                       {1, 1, N::Literal, "1"},
                                       {2, 1, N::A, "Kind"},
                                       {3, 2, N::N, "BankID"},
                                       {5, 2, N::A, "Code"},
                                       {7, 6, N::Date6, "TrsEndDate"},
                                       {13, 6, N::Blanks},
                                       {19, 14, N::A, "BankNo"},
                                       {33, 1, N::Blanks},
                                       {34, 7, N::A, "CorCode"},
                                       {41, 10, N::Blanks},
                                       {51, 2, N::N, "KiGwanID"},
                                       {53, 5, N::N, "ID"},
                                       {58, 21, N::Blanks},
                                   });
  // A family 1 line has no MiWon field, so line03 leaves it 0 and kBank03Family1 keeps the stored
  // amount instead.
  static const RecordLayout line("bank 03 result line, family 1", 78,
                                 {
                                     {1, 1, N::Literal, "2"},
                                     {2, 1, N::A, "Kind"},
                                     {3, 2, N::N, "BankID"},
                                     {5, 2, N::A, "Code"},
                                     {7, 6, N::N, "Seq"},
                                     {13, 14, N::A, "BankNo"},
                                     {27, 11, N::N, "TrsWon"},
                                     {38, 34, N::A, "Rest"},
                                     {72, 1, N::A, "CodeG"},
                                     {73, 4, N::A, "CodeH"},
                                     {77, 2, N::Blanks},
                                 });
  // The family 1 trailer has no Total field of its own name conflict: Count and Total come first,
  // then the four result figures.
  static const RecordLayout trailer("bank 03 result trailer, family 1", 78,
                                    {
                                        {1, 1, N::Literal, "3"},
                                        {2, 5, N::A, "Kind"},
                                        {7, 7, N::N, "Count"},
                                        {14, 13, N::N, "Total"},
                                        {27, 7, N::N, "OkCnt"},
                                        {34, 13, N::N, "OkWon"},
                                        {47, 7, N::N, "FailCnt"},
                                        {54, 13, N::N, "FailWon"},
                                        {67, 12, N::A, "Rest"},
                                    });
  static const TransferResultLayouts l{78, &header, &line, nullptr, &trailer, nullptr};
  return l;
}

const TransferResultLayouts& bank03Family3() {
  // Family 3 opens with "A" and gives the end date before the transfer date, both in eight digits.
  static const RecordLayout header("bank 03 result header, family 3", 78,
                                   {
                                       {1, 1, N::Literal, "A"},
                                       {2, 5, N::A, "Rest"},
                                       {7, 2, N::N, "BankID"},
                                       {9, 8, N::A, "CorCode"},
                                       {17, 2, N::A, "Code"},
                                       {19, 8, N::Date8, "TrsEndDate"},
                                       {27, 8, N::Date8, "TrsDate"},
                                       {35, 20, N::Blanks},
                                       {55, 14, N::A, "BankNo"},
                                       {69, 2, N::N, "KiGwanID"},
                                       {71, 5, N::N, "ID"},
                                       {76, 3, N::Blanks},
                                   });
  // Family 3 lines carry a five-digit MiWon at 61, which line03 reads because this layout has the
  // field.
  static const RecordLayout line("bank 03 result line, family 3", 78,
                                 {
                                     {1, 1, N::Literal, "D"},
                                     {2, 5, N::N, "Seq"},
                                     {7, 2, N::N, "BankID"},
                                     {9, 14, N::A, "BankNo"},
                                     {23, 11, N::N, "TrsWon"},
                                     {34, 20, N::A, "Rest"},
                                     {54, 1, N::A, "CodeG"},
                                     {55, 4, N::A, "CodeH"},
                                     {59, 2, N::Blanks},
                                     {61, 5, N::N, "MiWon"},
                                     {66, 13, N::Blanks},
                                 });
  // The figures of family 3 sit after a 13-byte gap, with counts of 5 digits and amounts of 13.
  static const RecordLayout trailer("bank 03 result trailer, family 3", 78,
                                    {
                                        {1, 1, N::Literal, "T"},
                                        {2, 5, N::A, "Rest"},
                                        {7, 5, N::N, "Count"},
                                        {12, 13, N::N, "Total"},
                                        {25, 13, N::A, "Gap"},
                                        {38, 5, N::N, "OkCnt"},
                                        {43, 13, N::N, "OkWon"},
                                        {56, 5, N::N, "FailCnt"},
                                        {61, 13, N::N, "FailWon"},
                                        {74, 5, N::A, "Tail"},
                                    });
  static const TransferResultLayouts l{78, &header, &line, nullptr, &trailer, nullptr};
  return l;
}

// IdThenContent tries the line number and then bank, account and amount; ContentOnly uses only the
// latter; IdOrCreate tries the number and creates the line when it is not found.
enum class LineSearch { IdThenContent, ContentOnly, IdOrCreate };

// Declared ahead so that Block can point at a bank 03 family's rules.
struct ResultForm;

// What a header record gives for finding or creating its batch.
struct Header {
  // The header's record number, counted from 1, used in refusal messages.
  int record = 0;
  bool grouped = false;
  // -1 when the form lets identifiers be missing and the field does not read as a key; findBatch
  // then matches by content.
  qint64 id = -1, kigwanId = -1;
  QString codeA, corCode, bankId, bankNo;
  // matchDate is the transfer date, or the end date when the transfer date is all zeros.
  QDate matchDate, endDate;
  QString groupKind;
  // Set only for grouped headers; each line of the group takes its day as TrsDate.
  QDate groupDate;
  // Copied from the form so that findBatch can skip the end-date query without the form at hand.
  bool noEndDateMatch = false;
  QVariantHash fields;  // Trans columns of a batch created from the header
};

// One data record read in full, as applyLine and createLine need it.
struct Line {
  int record = 0;
  qint64 id = -1;
  QString bankId, bankNo, codeD, trsDay, codeG, codeH, ninja, jumin, napbuNo, payer, etcD, codeName;
  // trsWon is the line's amount and miWon the part left unprocessed, both in whole units as read
  // from the record.
  qint64 trsWon = 0, miWon = 0;
};

// Figures of an end record, each already checked against the block's lines by trailerBy.
struct Trailer {
  int record = 0;
  qint64 tot = 0, totWon = 0, ok = 0, okWon = 0, fail = 0, failWon = 0;
};

// A line as the file is held until it is applied: its record and what
// applying it by number takes. The texts are read from the record again
// when a line needs them, so a file of a million lines costs little more
// than its bytes.
struct LineRef {
  int record = 0;  // from 1; the record stands at (record - 1) * (length + 2)
  // -1 when the line carries no number or it did not read as one.
  qint64 id = -1;
  // Kept here so the update by number needs no second read of the record.
  qint64 miWon = 0;
};

struct Block {
  Header h;
  std::vector<LineRef> lines;
  // Added in record order as lines come in; a wrap sets sumOverflows instead of refusing at once,
  // so the refusal can name the trailer.
  qint64 sum = 0;  // of the lines' amounts, for the end record's total
  bool sumOverflows = false;
  Trailer t;
  // Set when the trailer is read; a D or E after it, or the end of the file before it, refuses the
  // file.
  bool closed = false;
  const ResultForm* rules = nullptr;  // the block's own rules (bank 03 families); null: the form's
};

// Every refusal throws, so no caller in this file goes on past a rejected record.
[[noreturn]] void refuse(const QString& reason) { throw RecvFileError(reason); }

// Sums of money that would wrap round could match a forged total.
qint64 added(qint64 a, qint64 b, int record) {
  // __builtin_add_overflow returns true when the exact sum does not fit in r.
  qint64 r = 0;
  if (__builtin_add_overflow(a, b, &r))
    refuse(QStringLiteral("레코드 %1: 금액의 합계가 너무 큽니다").arg(record));
  return r;
}

// Field readers with the record number for the reason of a refusal, and
// the amounts of the fund-transfer records.
class Fields : public ResultFields {
 public:
  // Pairs the layout with the record's number and bytes so every field reader can name the record
  // when it refuses.
  Fields(const RecordLayout& layout, const QByteArray& rec, int record) : ResultFields(layout, {record, rec}) {}

  // A field that does not read as a number gives -1, the value the rest of the code takes as no
  // identifier.
  qint64 keyOrMinus1(const char* k) const { return parsed_.number(k).value_or(-1); }
  // N(n): digits, blank-padded; a blank field is no amount. Anything else
  // (a sign, an exponent, letters) would store a wrong total.
  qint64 amount(const char* k) const {
    // A field of blanks only counts as zero, so "          " gives 0 and adds nothing to the
    // totals.
    if (parsed_.bytes(k).trimmed().isEmpty()) return 0;
    if (auto n = parsed_.number(k)) return *n;
    // Reached for anything that is neither blanks nor a number; the file is refused naming the
    // field.
    refuseField(k, QStringLiteral("금액이 아닙니다"));
  }
};

// Key and Count read the ID field through the reader of that name, KeyOrMinus1 gives -1 on an
// unreadable field, and None leaves the line without a number.
enum class LineNumber { None, Key, Count, KeyOrMinus1 };

// How a result form reads and applies its records; the forms differ in these
// only.
struct ResultForm {
  // Points at the form-name constant; resultForm compares its text with the requested name.
  const QString* name;
  // A function rather than a table so the static layouts are built only when a form is first used.
  const TransferResultLayouts& (*layouts)();
  // When set, header() and line numbers use keyOrMinus1, and a header without identifiers is
  // matched by bank, CorCode and dates.
  bool idsMayBeMissing = false;  // identifiers read as key or -1, with the content match
  LineSearch search = LineSearch::ContentOnly;
  // Bound into the update's CASE: false leaves the line's RecvDate as it was.
  bool recvDateOnUpdate = false;
  LineNumber lineNumber = LineNumber::None;
  bool codeDAfterZero = false;    // bank 04: "0" and the one-byte kind
  bool salaryMarksCodeA = false;  // bank 05: "SALARY" in the header makes CodeA "F"
  bool groupedHeaders = false;    // bank 21: byte 2 "Y" opens a grouped batch
  bool payerAsIdNumber = false;   // bank 21 plain lines
  bool splitFailures = false;     // bank 04: the failures in two count and amount fields
  bool loginLine = false;         // bank 20: another line layout under login BK02405
  bool codeByName = false;        // bank 20: a created "UP" line takes the code of its name
  // A line number the batch sent from here does not have refuses the file:
  // the bank answers the lines it was sent, by the numbers they went with.
  bool onlySentNumbers = false;
  bool bankInThreeDigits = false;  // bank 07: the bank code's last two characters
  bool processedAmount = false;    // bank 07: MiWon is the amount less the amount processed
  // Bank 07: the payer field holds the line number, unless the bank's send
  // version puts the payer number there; a line is taken by number only
  // when its account and amount agree as well.
  bool payerIsLineId = false;
  bool noEndDateMatch = false;  // a header's content match does not try the end date
  bool keepMiWon = false;       // an updated line keeps its amount left unprocessed
  bool families03 = false;      // bank 03: three record families in one file
};

// Fields left out keep their defaults, so bank 21, 04 and 05 find lines by content only and give
// them no number; designated initializers must follow the declaration order of ResultForm.
const ResultForm kResultForms[] = {
    {.name = &kFormGeneral100,
     .layouts = standard100,
     .search = LineSearch::IdOrCreate,
     .lineNumber = LineNumber::Key,
     .onlySentNumbers = true},
    {.name = &kFormGeneral80,
     .layouts = default80,
     .idsMayBeMissing = true,
     .search = LineSearch::IdThenContent,
     .recvDateOnUpdate = true,
     .lineNumber = LineNumber::KeyOrMinus1},
    {.name = &kFormBank20,
     .layouts = bank202224,
     .search = LineSearch::IdOrCreate,
     .lineNumber = LineNumber::Count,
     .loginLine = true,
     .codeByName = true},
    {.name = &kFormBank21, .layouts = bank21, .groupedHeaders = true, .payerAsIdNumber = true},
    {.name = &kFormBank04, .layouts = bank04, .codeDAfterZero = true, .splitFailures = true},
    {.name = &kFormBank05, .layouts = bank05, .salaryMarksCodeA = true},
    {.name = &kFormBank07,
     .layouts = bank07,
     .idsMayBeMissing = true,
     .search = LineSearch::IdThenContent,
     .recvDateOnUpdate = true,
     .bankInThreeDigits = true,
     .processedAmount = true,
     .payerIsLineId = true},
    {.name = &kFormBank03,
     .layouts = bank03Family2,
     .idsMayBeMissing = true,
     .noEndDateMatch = true,
     .families03 = true},
    {.name = &kFormSavings100,
     .layouts = savings45,
     .idsMayBeMissing = true,
     .search = LineSearch::IdThenContent,
     .recvDateOnUpdate = true,
     .lineNumber = LineNumber::KeyOrMinus1},
};

// A linear search of the table by form name; null for a name it does not hold, which
// TransferResultReader turns into an empty reader.
const ResultForm* resultForm(const QString& name) {
  for (const ResultForm& f : kResultForms)
    if (*f.name == name) return &f;
  return nullptr;
}

// The bank 03 families: lines found by content; family 1 leaves the amount
// unprocessed as it was, family 2 sets no receive date on an update.
const ResultForm kBank03Family1{.name = &kFormBank03,
                                .layouts = bank03Family1,
                                .recvDateOnUpdate = true,
                                .keepMiWon = true};
// Unlike family 1, family 3 carries MiWon, so an update writes it.
const ResultForm kBank03Family3{.name = &kFormBank03, .layouts = bank03Family3, .recvDateOnUpdate = true};

// A grouped bank-21 batch: its lines are found by number or created.
ResultForm groupedRules(const ResultForm& form) {
  // Grouped lines each carry a Key ID, so they are found by number or created; their Jumin field
  // is formatted instead of the payer.
  ResultForm g = form;
  g.search = LineSearch::IdOrCreate;
  g.lineNumber = LineNumber::Key;
  g.payerAsIdNumber = false;
  return g;
}

class Parser {
 public:
  // The login is compared once here; only forms with loginLine set ever use the result.
  Parser(const ResultForm& form, const QString& loginId, int sendVersion)
      : form_(form),
        layouts_(form.layouts()),
        bk02405_(loginId == QLatin1String("BK02405")),
        sendVersion_(sendVersion) {}

 private:
  // Notes on records passed over, added to the context's notes after the file has been applied.
  QStringList skipped_;

 public:

  const QStringList& skipped() const { return skipped_; }

  // Splits the file into blocks and checks each one before anything is written; bank 03 files go
  // to parse03 for their three families.
  std::vector<Block> parse(const QByteArray& data) {
    if (form_.families03) return parse03(data);
    const int L = layouts_.length;
    CheckFixedLengthRecords(data, L);
    // For 78-byte records the step is 80, so a file of 8000 bytes holds 100 records.
    const qsizetype step = L + 2;
    const qsizetype records = data.size() / step;

    std::vector<Block> blocks;
    blocks.reserve(1);
    for (qsizetype i = 0; i < records; ++i) {
      // A view of the record in the file's bytes, which outlive the parse.
      const QByteArray rec = QByteArray::fromRawData(data.constData() + i * step, L);
      const int n = int(i + 1);
      // The first byte tells the record kind: S opens a block, D is a line and E closes it.
      const char kind = rec.at(0);
      if (kind == 'S') {
        Header h = header(rec, n);
        // A header while a block is still open refuses the file unless both are grouped headers of
        // the same batch.
        if (!blocks.empty() && !blocks.back().closed) {
          // A grouped batch may restate its header with another transaction kind.
          if (!(h.grouped && blocks.back().h.grouped && blocks.back().h.id == h.id))
            refuse(QStringLiteral("레코드 %1: 끝 레코드(E) 없이 새 시작 레코드(S)가 나옵니다").arg(n));
          // The restated header changes only the kind its later lines take; the block stays open
          // and keeps collecting lines.
          blocks.back().h.groupKind = h.groupKind;
          continue;
        }
        blocks.push_back({});
        blocks.back().h = std::move(h);
      } else if (kind == 'D' || kind == 'E') {
        if (blocks.empty() || blocks.back().closed)
          refuse(QStringLiteral("레코드 %1: 시작 레코드(S) 없이 %2 레코드가 나옵니다").arg(n).arg(QLatin1Char(kind)));
        Block& b = blocks.back();
        if (kind == 'D') {
          // Reserved once, for the first block, with every record still to come; 1000 records with
          // the first line at index 1 reserve 999 entries.
          if (blocks.size() == 1 && b.lines.empty()) b.lines.reserve(size_t(records - i));  // mostly one batch
          // Only the numbers and amounts are read now; the texts are read again from the record
          // when the line is applied.
          add(b, lineNumbersOf(b.h, rec, n));
        } else {
          // trailerBy refuses the file when the totals disagree, so a block is closed only after
          // it checks.
          b.t = trailer(b, rec, n);
          b.closed = true;
        }
      } else {
        // A record of another kind is passed over and told: the trailer's
        // totals still guard every data record the file holds.
        skipped_ << QStringLiteral("레코드 %1의 구분 '%2'은(는) 결과 파일의 레코드가 아니어서 건너뛰었습니다")
                        .arg(n)
                        .arg(cp949::decode(rec.left(1)));
      }
    }
    // A file with no S record at all is refused even when it had records of other kinds.
    if (blocks.empty()) refuse(QStringLiteral("시작 레코드(S)가 없습니다"));
    if (!blocks.back().closed) refuse(QStringLiteral("끝 레코드(E)가 없습니다 (파일이 잘렸습니다)"));
    return blocks;
  }

  // The whole line of a reference, read from its record again.
  qsizetype offsetOf(const LineRef& r) const { return qsizetype(r.record - 1) * (layouts_.length + 2); }

  // mid copies the record's bytes; bank 03 family blocks read through line03, all others through
  // line().
  Line lineOf(const Block& b, const QByteArray& data, const LineRef& r) {
    const QByteArray rec = data.mid(offsetOf(r), layouts_.length);
    return b.rules ? line03(*b.rules, rec, r.record) : line(b.h, rec, r.record);
  }

  // The record description of a block's lines (not of grouped blocks).
  const RecordLayout& lineLayout(const Block& b) const {
    // A family block's line layout comes from its own rules, not from the form's.
    if (b.rules) return *b.rules->layouts().line;
    // Grouped blocks never come here: apply passes no layout for them and reads their lines in
    // full.
    return form_.loginLine && bk02405_ ? *layouts_.lineAlt : *layouts_.line;
  }

 private:
  // Keeps only what applying the line by number needs, so holding a block costs little beyond the
  // file's bytes.
  static void add(Block& b, const Line& l) {
    b.lines.push_back({l.record, l.id, l.miWon});
    if (__builtin_add_overflow(b.sum, l.trsWon, &b.sum)) b.sumOverflows = true;
  }

  // Reads the batch identifiers, the match fields and the Trans columns of a batch created from
  // this header.
  Header header(const QByteArray& rec, int n) {
    Header h;
    h.record = n;
    // rec.at(1) is byte 2 of the record, the Grouped field of the bank 21 plain header.
    h.grouped = form_.groupedHeaders && rec.at(1) == 'Y';
    const RecordLayout& layout = h.grouped ? *layouts_.headerAlt : *layouts_.header;
    Fields f(layout, rec, n);
    // Forms that may leave identifiers blank read them as -1, so findBatch can fall back to
    // matching by content.
    if (form_.idsMayBeMissing) {
      h.id = f.keyOrMinus1("ID");
      h.kigwanId = f.keyOrMinus1("KiGwanID");
    } else {
      h.id = f.key("ID");
      h.kigwanId = f.key("KiGwanID");
    }
    // A grouped batch always takes CodeA "C"; its header has no CodeA field.
    h.codeA = h.grouped ? QStringLiteral("C") : f.text("CodeA");
    if (form_.salaryMarksCodeA && f.trimmed("Salary") == QLatin1String("SALARY")) h.codeA = QStringLiteral("F");
    h.corCode = f.trimmed("CorCode");
    h.bankId = f.text("BankID");
    // Bank 07 writes three digits, of which the stored bank code keeps the last two.
    if (form_.bankInThreeDigits) h.bankId = h.bankId.right(2);
    h.bankNo = f.trimmed("BankNo");
    h.endDate = f.date("TrsEndDate");
    h.noEndDateMatch = form_.noEndDateMatch;
    // The match date is the transfer date unless the bank left it zero.
    h.matchDate = f.bytes("TrsDate") == QByteArray(f.bytes("TrsDate").size(), '0') ? h.endDate : f.date("TrsDate");
    if (h.grouped) {
      // GroupKind is one byte; prefixed with "0", a "1" becomes "01", the CodeD its lines take.
      h.groupKind = QStringLiteral("0") + f.text("GroupKind");
      h.groupDate = h.endDate;
    }
    // What a batch created from this header holds, by Trans column.
    h.fields.insert(QStringLiteral("CodeA"), h.codeA);
    // Only the fields this layout has are copied, so each bank's header fills the Trans columns it
    // carries.
    for (const char* key : {"CorCode", "Pass", "TrsNo", "CodeB", "ReTrs", "LocalBank", "VANCODE"})
      if (f.has(key)) h.fields.insert(QString::fromLatin1(key), f.trimmed(key));
    for (const char* key : {"TrsDate", "TrsEndDate"})
      if (f.has(key)) h.fields.insert(QString::fromLatin1(key), f.date(key));
    h.fields.insert(QStringLiteral("BankID"), h.bankId);
    // The account is hyphenated when it is valid for the bank, otherwise stored trimmed.
    h.fields.insert(QStringLiteral("BankNo"), ResultAccountIfValid(h.bankId, h.bankNo));
    return h;
  }

  const RecordLayout& lineLayoutOf(const Header& h) const {
    // The alternative line is taken for bank 20 under login BK02405 and for the lines of a grouped
    // bank 21 header.
    return (form_.loginLine && bk02405_) || h.grouped ? *layouts_.lineAlt : *layouts_.line;
  }

  // What the checks of the whole file take from a line: its number and
  // amounts, each refusing the file when it is not one.
  void lineNumbers(const Header& h, const Fields& f, Line& l) const {
    // Read first so an amount that does not parse refuses the file before the line number is
    // looked at.
    l.trsWon = f.amount("TrsWon");
    // With processedAmount, MiWon is what the bank did not transfer, TrsWon less the Processed
    // field.
    l.miWon = form_.processedAmount ? l.trsWon - f.amount("Processed") : f.amount("MiWon");
    // A grouped line always carries a key, whatever the form's own setting.
    switch (h.grouped ? LineNumber::Key : form_.lineNumber) {
      case LineNumber::Key: l.id = f.key("ID"); break;
      case LineNumber::Count: l.id = f.count("ID"); break;
      case LineNumber::KeyOrMinus1: l.id = f.keyOrMinus1("ID"); break;
      case LineNumber::None: break;
    }
    // For bank 07 with a send version other than 1 the Payer field is the line number; with
    // version 1 it holds the payer number and the line keeps no number.
    if (form_.payerIsLineId && sendVersion_ != 1) l.id = f.keyOrMinus1("Payer");
  }

  // A line's numbers only: its texts are read again when it is applied.
  Line lineNumbersOf(const Header& h, const QByteArray& rec, int n) const {
    Line l;
    l.record = n;
    // Uses the same layout choice as the full reader, so the number read here is the one line()
    // would read.
    lineNumbers(h, Fields(lineLayoutOf(h), rec, n), l);
    return l;
  }

  // The full line, read when it is applied: codes, texts and the numbers again through
  // lineNumbers.
  Line line(const Header& h, const QByteArray& rec, int n) {
    Line l;
    l.record = n;
    Fields f(lineLayoutOf(h), rec, n);
    l.bankId = f.text("BankID");
    if (form_.bankInThreeDigits) l.bankId = l.bankId.right(2);
    l.bankNo = f.trimmed("BankNo");
    l.codeG = f.text("CodeG");
    l.codeH = f.text("CodeH");
    lineNumbers(h, f, l);
    // Whatever the layout carries; the conversions that differ follow.
    auto take = [&f](const char* key, QString& out, bool trim) {
      if (f.has(key)) out = trim ? f.trimmed(key) : f.text(key);
    };
    take("CodeD", l.codeD, false);
    take("TrsDate", l.trsDay, true);
    take("Ninja", l.ninja, true);
    take("Jumin", l.jumin, true);
    take("NapbuNo", l.napbuNo, false);
    take("Payer", l.payer, true);
    take("EtcD", l.etcD, true);
    take("CodeName", l.codeName, true);
    // Bank 04's kind is one byte, read from the CodeD04 field and prefixed with "0".
    if (form_.codeDAfterZero) l.codeD = QStringLiteral("0") + f.text("CodeD04");
    if (h.grouped) {
      // Grouped lines take the header's kind as CodeD and the header's day as the transfer day.
      l.jumin = ResultIdNumber(l.jumin);
      l.codeD = h.groupKind;
      // The day is written with two digits: day 5 becomes "05"; no valid group date leaves the day
      // empty.
      l.trsDay = h.groupDate.isValid() ? QStringLiteral("%1").arg(h.groupDate.day(), 2, 10, QLatin1Char('0')) : QString();
    } else if (form_.payerAsIdNumber) {
      // Plain bank 21 lines carry an identifying number in the payer field, formatted before it is
      // stored.
      l.payer = ResultIdNumber(l.payer);
    }
    return l;
  }

  // Bank 03: family 1 ("1", "2", "3"), family 2 ("S", "D", "E") and family 3
  // ("A", "D", "T"); a "D" belongs to family 3 from an "A" up to the next
  // "S", "E" or "T".
  std::vector<Block> parse03(const QByteArray& data) {
    // Like parse, but each line is read in full at once, and blocks carry the rules of their
    // family.
    const int L = layouts_.length;
    CheckFixedLengthRecords(data, L);
    const qsizetype step = L + 2;
    const qsizetype records = data.size() / step;
    std::vector<Block> blocks;
    // True from an A record until the next S, E or T; it decides whether a D belongs to family 3
    // or family 2.
    bool family3 = false;
    // Zero when the last header read well; otherwise its record number, for the refusal.
    int unreadable = 0;  // the record of a header whose identifiers cannot be read
    for (qsizetype i = 0; i < records; ++i) {
      // mid copies each record here, unlike the raw view in parse.
      const QByteArray rec = data.mid(i * step, L);
      const int n = int(i + 1);
      const char kind = rec.at(0);
      if (kind == 'S' || kind == 'E' || kind == 'T') family3 = false;
      if (kind == 'A') family3 = true;
      const bool opens = kind == '1' || kind == 'A' || kind == 'S';
      const bool line = kind == '2' || kind == 'D';
      const bool closes = kind == '3' || kind == 'E' || kind == 'T';
      if (!opens && !line && !closes) {
        skipped_ << QStringLiteral("레코드 %1의 구분 '%2'은(는) 결과 파일의 레코드가 아니어서 건너뛰었습니다")
                        .arg(n)
                        .arg(cp949::decode(rec.left(1)));
        continue;
      }
      // After a header whose identifiers could not be read, only another header may follow; a line
      // or trailer there refuses the file.
      if (unreadable && !opens)
        refuse(QStringLiteral("레코드 %1: 의뢰번호를 읽을 수 없는 시작 레코드(레코드 %2) 뒤의 자료는 어느 의뢰의 "
                              "것인지 알 수 없습니다")
                   .arg(n)
                   .arg(unreadable));
      if (opens) {
        if (!blocks.empty() && !blocks.back().closed)
          refuse(QStringLiteral("레코드 %1: 끝 레코드 없이 새 시작 레코드가 나옵니다").arg(n));
        unreadable = 0;
        Block b;
        if (kind == 'S') {
          b.h = header(rec, n);
        } else {
          // "1" opens family 1 and "A" family 3; "S" opens family 2, which keeps the form's own
          // rules.
          b.rules = kind == '1' ? &kBank03Family1 : &kBank03Family3;
          b.h = header03(*b.rules, kind, rec, n);
          // A header of family 1 or 3 without readable identifiers opens no block; the loop goes
          // on to see what follows it.
          if (b.h.id < 0 || b.h.kigwanId < 0) {
            unreadable = n;
            continue;
          }
        }
        blocks.push_back(std::move(b));
        continue;
      }
      // The opener of the current block decides what may follow: 1 needs 2 and 3, A needs D and T,
      // S needs D and E.
      const char expected = blocks.empty() ? 0 : blocks.back().rules == &kBank03Family1 ? '1'
                                                 : blocks.back().rules == &kBank03Family3 ? 'A'
                                                                                          : 'S';
      const char lineKind = expected == '1' ? '2' : 'D';
      const char closeKind = expected == '1' ? '3' : expected == 'A' ? 'T' : 'E';
      // A D must agree with family3: in "A D T S D E" the first D belongs to the A block and the
      // second to the S block, since S clears family3.
      const bool fits = line ? kind == lineKind && (kind != 'D' || family3 == (expected == 'A')) : kind == closeKind;
      if (blocks.empty() || blocks.back().closed || !fits)
        refuse(QStringLiteral("레코드 %1: 구분 '%2' 레코드가 맞는 시작 레코드 없이 나옵니다").arg(n).arg(QLatin1Char(kind)));
      Block& b = blocks.back();
      if (line) {
        // Both readers give the full line, whose record, number and amount add() keeps.
        add(b, b.rules ? line03(*b.rules, rec, n) : this->line(b.h, rec, n));
      } else {
        // Family blocks check their totals against their own trailer layout.
        b.t = b.rules ? trailerBy(*b.rules->layouts().trailer, b, rec, n) : trailer(b, rec, n);
        b.closed = true;
      }
    }
    // A file ending right after an unreadable header is refused too.
    if (unreadable) refuse(QStringLiteral("레코드 %1: 시작 레코드의 의뢰번호를 읽을 수 없습니다").arg(unreadable));
    if (blocks.empty()) refuse(QStringLiteral("시작 레코드가 없습니다"));
    if (!blocks.back().closed) refuse(QStringLiteral("끝 레코드가 없습니다 (파일이 잘렸습니다)"));
    return blocks;
  }

  // Both identifiers may read as -1 here; parse03 drops the header and refuses when anything but a
  // new header follows.
  Header header03(const ResultForm& rules, char kind, const QByteArray& rec, int n) {
    Header h;
    h.record = n;
    Fields f(*rules.layouts().header, rec, n);
    h.id = f.keyOrMinus1("ID");
    h.kigwanId = f.keyOrMinus1("KiGwanID");
    h.corCode = f.trimmed("CorCode");
    h.bankId = f.text("BankID");
    h.bankNo = f.trimmed("BankNo");
    h.endDate = f.date("TrsEndDate");
    h.fields.insert(QStringLiteral("CorCode"), h.corCode);
    h.fields.insert(QStringLiteral("BankID"), h.bankId);
    h.fields.insert(QStringLiteral("TrsEndDate"), h.endDate);
    // Only family 3 headers carry a transfer date.
    if (kind == 'A') h.fields.insert(QStringLiteral("TrsDate"), f.date("TrsDate"));
    h.fields.insert(QStringLiteral("BankNo"), ResultAccountIfValid(h.bankId, h.bankNo));
    return h;
  }

  // Bank 03 family 1 and 3 lines, and family 2 lines too when the block has family rules; no line
  // number is read.
  Line line03(const ResultForm& rules, const QByteArray& rec, int n) {
    Line l;
    l.record = n;
    Fields f(*rules.layouts().line, rec, n);
    l.bankId = f.text("BankID");
    l.bankNo = f.trimmed("BankNo");
    l.trsWon = f.amount("TrsWon");
    l.codeG = f.text("CodeG");
    l.codeH = f.text("CodeH");
    // Family 1 lines have no MiWon field and keep 0.
    if (f.has("MiWon")) l.miWon = f.amount("MiWon");
    return l;
  }

  Trailer trailer(const Block& b, const QByteArray& rec, int n) {
    if (b.h.grouped) {  // the grouped trailer carries no figures of its own
      Trailer t;
      t.record = n;
      return t;
    }
    return trailerBy(*layouts_.trailer, b, rec, n);
  }

  // With lines of 1000, 2000 and 3000, the trailer must say 3 and 6000, and its processed and
  // failed figures must add up to them, for example 2 and 3000 with 1 and 3000.
  Trailer trailerBy(const RecordLayout& layout, const Block& b, const QByteArray& rec, int n) {
    Trailer t;
    t.record = n;
    Fields f(layout, rec, n);
    t.tot = f.count("Count");
    t.totWon = f.amount("Total");
    t.ok = f.count("OkCnt");
    t.okWon = f.amount("OkWon");
    t.fail = f.count("FailCnt");
    t.failWon = f.amount("FailWon");
    // Bank 04's two failure fields are added into one count and one amount before the checks
    // below.
    if (form_.splitFailures) {
      t.fail = added(t.fail, f.count("FailCnt2"), n);
      t.failWon = added(t.failWon, f.amount("FailWon2"), n);
    }
    // A sum of the lines that wrapped round cannot be compared, so the file is refused here,
    // naming the trailer record.
    if (b.sumOverflows) refuse(QStringLiteral("레코드 %1: 금액의 합계가 너무 큽니다").arg(n));
    const qint64 sum = b.sum;
    const qint64 lines = qint64(b.lines.size());
    if (t.tot != lines)
      refuse(QStringLiteral("레코드 %1: 끝 레코드의 총 건수 %2와 자료 레코드 %3건이 다릅니다").arg(n).arg(t.tot).arg(lines));
    if (t.totWon != sum)
      refuse(QStringLiteral("레코드 %1: 끝 레코드의 총 금액 %2와 자료 금액 합계 %3이 다릅니다").arg(n).arg(t.totWon).arg(sum));
    // The processed and failed sums are added with the overflow check, so wrapping figures cannot
    // pass as the total.
    if (added(t.ok, t.fail, n) != t.tot || added(t.okWon, t.failWon, n) != t.totWon)
      refuse(QStringLiteral("레코드 %1: 처리 건수·금액과 불능 건수·금액의 합이 총계와 다릅니다").arg(n));
    return t;
  }

  const ResultForm& form_;
  const TransferResultLayouts& layouts_;
  bool bk02405_;
  int sendVersion_;
};

// The text form the Trans and TranSub dates are compared and stored in; an invalid date gives an
// empty string.
QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// Bank " 04", account "123-45-678" and amount 5000 give "04|12345678|5000", so hyphens and blanks
// do not stop a match.
QString contentKey(const QString& bank, const QString& account, qint64 won) {
  return bank.trimmed() + QLatin1Char('|') + StripHyphens(account.trimmed()) + QLatin1Char('|') + QString::number(won);
}

// Writes one parsed file into the database block by block, holding the current batch and, when
// needed, its stored lines.
class Applier {
 public:
  // The two updates are prepared once for the whole file and only rebound for each line.
  Applier(const ResultForm& form, const BusinessDescriptor& business, RecvContext& ctx, const RecvFile& file)
      : form_(form),
        ctx_(ctx),
        file_(file),
        db_(ctx.dm.db()),
        batches_(ctx, business),
        lineColumns_(batches_.lineColumns({QStringLiteral("BankId"), QStringLiteral("BankNo"), QStringLiteral("CodeD"),
                                           QStringLiteral("TrsWon"), QStringLiteral("TrsDate"), QStringLiteral("NapbuNo"),
                                           QStringLiteral("Jumin"), QStringLiteral("MiWon"), QStringLiteral("CodeG"),
                                           QStringLiteral("CodeH"), QStringLiteral("Ninja"), QStringLiteral("EtcD")})),
        update_(db_, QStringLiteral("UPDATE TranSub SET MiWon = CASE WHEN ? THEN MiWon ELSE ? END, CodeG = ?, "
                                    "CodeH = ?, State = 3, RecvDate = CASE WHEN ? THEN ? ELSE RecvDate END "
                                    "WHERE rowid = ?")),
        updateByKey_(db_, QStringLiteral("UPDATE TranSub SET MiWon = CASE WHEN ? THEN MiWon ELSE ? END, CodeG = ?, "
                                         "CodeH = ?, State = 3, RecvDate = CASE WHEN ? THEN ? ELSE RecvDate END "
                                         "WHERE TransID = ? AND ID = ?")),
        today_(dateText(ctx.today)) {}

  // Blocks are applied in file order; each batch's lines come before its totals are written.
  void apply(std::vector<Block>& blocks, Parser& parser, const QByteArray& data) {
    for (Block& b : blocks) {
      // A grouped block with the same ID as the active group adds to that batch instead of finding
      // another.
      const bool continues = b.h.grouped && group_.active && group_.id == b.h.id;
      if (!continues) {
        // The previous group's report entry is written before the batch changes.
        reportGroup();
        batch_ = findBatch(b.h);
        // The batch is marked with state 3 before its lines are applied.
        ExecSql(db_, QStringLiteral("UPDATE Trans SET State = 3 WHERE ID = ?"), {batch_});
        // The stored lines are read only when a result is not found by its
        // number: a file that answers by number updates each line by key.
        lines_.reset();
        // Whether the batch was sent from here is looked up again only when a line number is
        // missing.
        sentFromHere_.reset();
        group_ = {};
        if (b.h.grouped) {
          group_.active = true;
          group_.id = b.h.id;
          group_.name = name_;
        }
      }
      // Bank 03 family blocks use their own rules, grouped blocks the grouped variant, the rest
      // the form itself.
      const ResultForm rules = b.rules ? *b.rules : b.h.grouped ? groupedRules(form_) : form_;
      // Updating by number is tried only for a batch found in the database, not grouped, whose
      // form searches by number and does not take the line number from the payer field.
      const bool byKey = !created_ && !b.h.grouped && rules.search != LineSearch::ContentOnly && !rules.payerIsLineId;
      const RecordLayout* layout = b.h.grouped ? nullptr : &parser.lineLayout(b);
      const LayoutField* fieldG = layout ? layout->find("CodeG") : nullptr;
      const LayoutField* fieldH = layout ? layout->find("CodeH") : nullptr;
      for (const LineRef& r : b.lines) {
        // The fast path reads CodeG and CodeH straight from the file's bytes; when no row of that
        // number is updated, the line is read in full and applied the usual way.
        if (byKey && fieldG && fieldH && r.id >= 0 &&
            updateLineByKey(rules, r, resultText(data, parser.offsetOf(r), *fieldG),
                            resultText(data, parser.offsetOf(r), *fieldH)))
          continue;
        const Line l = parser.lineOf(b, data, r);
        applyLine(rules, l);
        if (b.h.grouped) {
          ++group_.count;
          group_.total = added(group_.total, l.trsWon, b.t.record);
          // In a group, only CodeG "Y" counts as processed; every other answer counts as failed.
          if (l.codeG == QLatin1String("Y")) {
            ++group_.ok;
            group_.okWon = added(group_.okWon, l.trsWon, b.t.record);
          } else {
            ++group_.fail;
            group_.failWon = added(group_.failWon, l.trsWon, b.t.record);
          }
        }
      }
      if (b.h.grouped) {
        // A grouped batch's totals come from its lines; TxTotCnt and TxTotWon rise only when the
        // stored count is below the count received.
        ExecSql(db_,
                QStringLiteral("UPDATE Trans SET State = 3, RecvDate = ?, TotCnt = ?, TotWon = ?, OkCnt = ?, OkWon = ?, "
                               "FailCnt = ?, FailWon = ?, "
                               "TxTotWon = CASE WHEN COALESCE(TxTotCnt, 0) < ? THEN ? ELSE TxTotWon END, "
                               "TxTotCnt = CASE WHEN COALESCE(TxTotCnt, 0) < ? THEN ? ELSE TxTotCnt END WHERE ID = ?"),
                {today_, group_.count, group_.total, group_.ok, group_.okWon, group_.fail, group_.failWon,
                 group_.count, group_.total, group_.count, group_.count, batch_});
      } else {
        const Trailer& t = b.t;
        // The totals come from the checked trailer; TxTotCnt and TxTotWon are set only when the
        // batch had none or zero.
        ExecSql(db_,
                QStringLiteral("UPDATE Trans SET State = 3, RecvDate = ?, TotCnt = ?, TotWon = ?, OkCnt = ?, OkWon = ?, "
                               "FailCnt = ?, FailWon = ?, "
                               "TxTotWon = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotWon END, "
                               "TxTotCnt = CASE WHEN COALESCE(TxTotCnt, 0) = 0 THEN ? ELSE TxTotCnt END WHERE ID = ?"),
                {today_, t.tot, t.totWon, t.ok, t.okWon, t.fail, t.failWon, t.totWon, t.tot, batch_});
        // One report entry per block, named by the institution and carrying the trailer's count.
        ctx_.reports.push_back({name_, file_.name, 1, int(t.tot)});
      }
    }
    // Writes the entry of a group the file ends with.
    reportGroup();
  }

 private:
  // Running figures of a grouped batch, whose trailer carries none of its own.
  struct Group {
    bool active = false;
    qint64 id = -1;
    QString name;
    qint64 count = 0, total = 0, ok = 0, okWon = 0, fail = 0, failWon = 0;
  };

  // A file belongs to the institutions whose rows name it: a header of
  // another institution would write into batches the file has no say over.
  void checkInstitution(int record, qint64 kiGwanId) const {
    // A file whose rows name no institution takes a header of any institution.
    if (file_.kiGwanIds.isEmpty() || file_.kiGwanIds.contains(kiGwanId)) return;
    refuse(QStringLiteral("레코드 %1: 기관번호 %2의 자료는 이 파일(%3)을 받는 기관의 자료가 아닙니다")
               .arg(record)
               .arg(kiGwanId)
               .arg(file_.name));
  }

  // A group that applied no line adds no entry; either way the group is ended.
  void reportGroup() {
    if (group_.active && group_.count > 0) ctx_.reports.push_back({group_.name, file_.name, 1, int(group_.count)});
    group_.active = false;
  }

  // The batch the header answers; one the database does not hold is created
  // from the header, and its lines from the file's lines.
  qint64 findBatch(const Header& h) {
    // Reset for every header so a batch found in the database is never treated as one created from
    // the file.
    created_ = false;
    // With both identifiers the batch is looked up by number; without them, by bank, CorCode,
    // account and dates.
    if (h.id >= 0 && h.kigwanId >= 0) {
      const ReceivedBatches::Institution inst = batches_.institution(h.kigwanId);
      // An institution the company has not registered is a file that came
      // to the wrong place: it stays until the institution is there.
      if (!inst.found())
        refuse(QStringLiteral("레코드 %1: 기관번호 %2의 자금이체 기관이 등록되어 있지 않습니다").arg(h.record).arg(h.kigwanId));
      name_ = inst.name;
      checkInstitution(h.record, h.kigwanId);
      // A batch sent from here with that number is answered; otherwise one is created with the
      // header's number.
      if (const std::optional<qint64> held = batches_.findSent(h.record, h.id, h.kigwanId)) return *held;
      created_ = true;
      return batches_.create(h.record, inst, h.id, h.fields);
    }
    // Identifiers left blank: the institution and the batch by content.
    const ReceivedBatches::Institution inst = batches_.institutionOfBank(h.bankId, h.corCode);
    if (!inst.found())
      refuse(QStringLiteral("레코드 %1: 은행 %2, 이용기관 코드 %3의 자금이체 기관이 등록되어 있지 않습니다")
                 .arg(h.record)
                 .arg(h.bankId, h.corCode));
    name_ = inst.name;
    checkInstitution(h.record, inst.id);
    const QString base = QStringLiteral("SELECT ID FROM Trans WHERE BankID = ? AND TRIM(CorCode) = ? AND ");
    // State 2 is tried before state 3, so a batch waiting for its answer is preferred to one
    // answered already.
    for (int state : {2, 3}) {
      QSqlQuery q = ExecSql(db_,
                            base + QStringLiteral("REPLACE(BankNo, '-', '') = ? AND TRIM(CodeA) = ? AND TrsDate = ? "
                                                  "AND State = ? ORDER BY ID LIMIT 1"),
                            {h.bankId, h.corCode, StripHyphens(h.bankNo), h.codeA, dateText(h.matchDate), state});
      if (q.next()) return q.value(0).toLongLong();
    }
    // The end-date query looks only at state 2 batches and is skipped for bank 03.
    if (!h.noEndDateMatch) {
      QSqlQuery q = ExecSql(db_, base + QStringLiteral("TrsEndDate = ? AND State = 2 ORDER BY ID LIMIT 1"),
                            {h.bankId, h.corCode, dateText(h.endDate)});
      if (q.next()) return q.value(0).toLongLong();
    }
    // Created with the match date as TrsDate, so the same file received again finds this batch by
    // content.
    QVariantHash fields = h.fields;
    fields.insert(QStringLiteral("TrsDate"), h.matchDate);
    created_ = true;
    return batches_.create(h.record, inst, std::nullopt, fields);
  }

  // A result field of a line's record, right blanks dropped, as the reader
  // of the whole line gives it.
  static QString resultText(const QByteArray& data, qsizetype at, const LayoutField& f) {
    // pos counts from 1, so a field at byte 34 starts 33 bytes into the record.
    const char* p = data.constData() + at + f.pos - 1;
    int n = f.len;
    while (n > 0 && (p[n - 1] == ' ' || (p[n - 1] >= '\t' && p[n - 1] <= '\r'))) --n;
    bool ascii = true;
    for (int i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(p[i]) < 0x80;
    // Pure ASCII needs no decoding; anything else is decoded as CP949 over the whole field and
    // trimmed after.
    if (ascii) return QString::fromLatin1(p, n);
    QString t = cp949::decode(QByteArray(p, f.len));
    qsizetype end = t.size();
    while (end > 0 && t.at(end - 1).isSpace()) --end;
    t.truncate(end);
    return t;
  }

  // The line of that number in the current batch, updated through one
  // statement prepared for the file; false when the batch has no such line.
  bool updateLineByKey(const ResultForm& rules, const LineRef& r, const QString& codeG, const QString& codeH) {
    // Bound in the order of the statement's placeholders: keepMiWon, MiWon, CodeG, CodeH, the
    // receive-date flag, today, batch and line number.
    updateByKey_.reset(false);
    updateByKey_.bindInt(0, rules.keepMiWon ? 1 : 0);
    updateByKey_.bindInt(1, r.miWon);
    updateByKey_.bindText(2, codeG);
    updateByKey_.bindText(3, codeH);
    updateByKey_.bindInt(4, rules.recvDateOnUpdate ? 1 : 0);
    updateByKey_.bindText(5, today_);
    updateByKey_.bindInt(6, batch_);
    updateByKey_.bindInt(7, r.id);
    updateByKey_.step();
    // No row changed means the batch has no line of that number; apply then reads the whole line
    // and searches again.
    if (updateByKey_.changes() == 0) return false;
    // Lines read already (a result before this one was looked for by
    // content) learn the new state.
    if (lines_)
      if (auto it = lines_->byId.constFind(r.id); it != lines_->byId.constEnd()) lines_->rows[size_t(*it)].state = 3;
    return true;
  }

  // Loaded on the first search by content and kept until the next batch.
  BatchLines& lines() {
    if (!lines_) lines_ = loadLines(batch_);
    return *lines_;
  }

  // Asked once per batch, only when a line number the batch lacks must be judged.
  bool sentFromHere() {
    if (!sentFromHere_) sentFromHere_ = SentFromHere(db_, QStringLiteral("Trans"), batch_);
    return *sentFromHere_;
  }

  // Counts the rows first to reserve room, then keeps each row's rowid, number, state and content
  // key in ID order.
  BatchLines loadLines(qint64 batch) {
    BatchLines out;
    SqlStatement count(db_, QStringLiteral("SELECT COUNT(*) FROM TranSub WHERE TransID = ?"));
    count.bindInt(0, batch);
    if (count.step()) out.reserve(count.intValue(0));
    SqlStatement q(db_, QStringLiteral("SELECT rowid, ID, BankId, BankNo, TrsWon, State FROM TranSub WHERE TransID = ? "
                                       "ORDER BY ID"));
    q.bindInt(0, batch);
    while (q.step())
      out.add(q.intValue(0), q.intValue(1), int(q.intValue(5)),
              contentKey(q.textValue(2), q.textValue(3), q.intValue(4)));
    return out;
  }

  // Gives the index of the stored row the line answers, or -1.
  int findLine(const ResultForm& rules, const Line& l) {
    BatchLines& lines_ = lines();
    if (rules.search != LineSearch::ContentOnly && l.id >= 0) {
      auto it = lines_.byId.constFind(l.id);
      // With payerIsLineId the row found by number is taken only when its bank, account and amount
      // also agree.
      if (it != lines_.byId.constEnd() && (!rules.payerIsLineId || hasContent(it.value(), l))) return it.value();
    }
    // IdOrCreate never matches by content: an unknown number makes a new line.
    if (rules.search == LineSearch::IdOrCreate) return -1;
    int found = -1;
    lines_.forEachOfContent(contentKey(l.bankId, l.bankNo, l.trsWon), [&](int index) {
      // Only rows still in state 2 are taken, so two results of the same bank, account and amount
      // answer two different rows.
      if (lines_.rows[size_t(index)].state != 2) return false;
      found = index;
      return true;
    });
    return found;
  }

  // True when the row at index is among the rows of the line's bank, account and amount.
  bool hasContent(int index, const Line& l) {
    bool same = false;
    lines().forEachOfContent(contentKey(l.bankId, l.bankNo, l.trsWon), [&](int i) { return same = i == index; });
    return same;
  }

  // True when a row of the same bank, account and amount was answered already, so a file fetched
  // again raises no warning.
  bool answeredBefore(const Line& l) {
    bool answered = false;
    BatchLines& lines_ = lines();
    lines_.forEachOfContent(contentKey(l.bankId, l.bankNo, l.trsWon), [&](int index) {
      return answered = lines_.rows[size_t(index)].state == 3;
    });
    return answered;
  }

  void applyLine(const ResultForm& rules, const Line& l) {
    // A batch created from this file takes every line in the file's order,
    // numbered 1, 2, 3 ... unless its lines carry their own numbers.
    if (created_ && rules.search != LineSearch::IdOrCreate) {
      createLine(l, std::nullopt);
      return;
    }
    // Searching loads the batch's lines, so lines_ holds them when a row is found below.
    const int index = findLine(rules, l);
    if (index >= 0) {
      update_.reset(false);
      update_.bindInt(0, rules.keepMiWon ? 1 : 0);
      update_.bindInt(1, l.miWon);
      update_.bindText(2, l.codeG);
      update_.bindText(3, l.codeH);
      update_.bindInt(4, rules.recvDateOnUpdate ? 1 : 0);
      update_.bindText(5, today_);
      // The row's rowid lets the update skip the search the database would make by number.
      update_.bindInt(6, lines_->rows[index].rowid);
      update_.step();
      // The row is marked answered so a later result with the same content goes to another row.
      lines_->rows[index].state = 3;
      return;
    }
    // Forms that search by content leave an unmatched line out and only warn.
    if (rules.search != LineSearch::IdOrCreate) {
      // A result that a received line already took (the file fetched again)
      // is no mismatch worth a warning.
      if (!answeredBefore(l))
        ctx_.unmatched << QStringLiteral("레코드 %1: 은행 %2, 계좌 %3, 금액 %4%5 - 맞는 송신 거래인이 없어 반영하지 않았습니다")
                              .arg(l.record)
                              .arg(l.bankId.trimmed(), l.bankNo.trimmed())
                              .arg(l.trsWon)
                              .arg(l.id >= 0 ? QStringLiteral(", 거래인 번호 %1").arg(l.id) : QString());
      return;
    }
    // For the 100-byte form, a number missing from a batch sent from here refuses the file; a
    // batch not sent from here takes the line.
    if (rules.onlySentNumbers && !created_ && sentFromHere())
      refuse(QStringLiteral("레코드 %1: 의뢰번호 %2의 이체 의뢰에는 거래인 번호 %3이(가) 없습니다")
                 .arg(l.record)
                 .arg(batch_)
                 .arg(l.id));
    // The line keeps the number it came with.
    createLine(l, l.id);
  }

  void createLine(const Line& l, std::optional<qint64> id) {
    QString codeD = l.codeD;
    QString napbu = l.napbuNo, jumin = l.jumin;
    // Bank 20 lines of kind "UP" are stored with the code whose name the line carries, empty when
    // no code has that name.
    if (form_.codeByName && codeD == QLatin1String("UP")) codeD = codeOfName(l.codeName);
    // The 14 bytes that carry the payer number or the resident number, by
    // the bank's send version.
    if (!l.payer.isEmpty()) (file_.sendVersion == 1 ? napbu : jumin) = l.payer;
    const qint64 rowid = batches_.appendLine(
        lineColumns_, batch_, id,
        {l.bankId, ResultAccountIfValid(l.bankId, l.bankNo), codeD, l.trsWon, l.trsDay, napbu, jumin, l.miWon, l.codeG,
         l.codeH, l.ninja, l.etcD});
    // Lines not read yet are read with this one when needed.
    if (lines_) lines_->add(rowid, id, 3);
  }

  // Reads all D codes once per file; for a name held by several codes the first by bank, kind and
  // ID wins.
  QString codeOfName(const QString& name) {
    if (!codeNames_) {
      codeNames_.emplace();
      QSqlQuery q = ExecSql(db_, QStringLiteral("SELECT ID, Name FROM FBCodes WHERE Kind = 'D' ORDER BY BankID, Kind, ID"));
      while (q.next()) {
        const QString n = q.value(1).toString().trimmed();
        if (!codeNames_->contains(n)) codeNames_->insert(n, q.value(0).toString().trimmed());
      }
    }
    return codeNames_->value(name.trimmed());
  }

  const ResultForm& form_;
  RecvContext& ctx_;
  const RecvFile& file_;
  QSqlDatabase db_;
  ReceivedBatches batches_;
  ReceivedBatches::LineColumns lineColumns_;
  SqlStatement update_;
  SqlStatement updateByKey_;
  QString today_;
  qint64 batch_ = -1;
  bool created_ = false;  // the current batch was created from this file
  QString name_;
  std::optional<BatchLines> lines_;
  std::optional<bool> sentFromHere_;
  Group group_;
  std::optional<QHash<QString, QString>> codeNames_;
};

// Parses the whole file before the Applier writes anything, then adds the notes of skipped
// records.
void readResult(const ResultForm& form, RecvContext& ctx, const RecvFile& file) {
  const BusinessDescriptor* business = BusinessByKey(QStringLiteral("transfer"));
  // Without the transfer business the file is refused before it is read.
  if (!business) refuse(QStringLiteral("자금이체 업무가 등록되어 있지 않습니다"));
  const QByteArray data = ReadResultFile(file);
  Parser parser(form, ctx.loginId, file.sendVersion);
  std::vector<Block> blocks = parser.parse(data);
  Applier(form, *business, ctx, file).apply(blocks, parser, data);
  for (const QString& s : parser.skipped()) ctx.notes << file.name + QStringLiteral(": ") + s;
}

}  // namespace

RecvReader TransferResultReader(const QString& name) {
  if (name == kFormNacf) return NacfResultReader();
  if (name == kFormFb790) return NameInquiryReader();
  const ResultForm* form = resultForm(name);
  // An empty reader for a form name this file has no rules for.
  if (!form) return {};
  return [form](RecvContext& ctx, const RecvFile& file) { readResult(*form, ctx, file); };
}

// The record layouts of a result form, so the form's records can be shown or checked elsewhere.
FormRecords TransferResultRecords(const QString& name) {
  if (name == kFormNacf) return NacfResultRecords();
  if (name == kFormFb790) return NameInquiryRecords();
  FormRecords out;
  const ResultForm* form = resultForm(name);
  if (!form) return out;
  const TransferResultLayouts& l = form->layouts();
  out.length = l.length;
  // Null slots, such as the grouped header of forms other than bank 21, are left out.
  for (const RecordLayout* r : {l.header, l.headerAlt})
    if (r) out.start.push_back(r);
  for (const RecordLayout* r : {l.line, l.lineAlt})
    if (r) out.data.push_back(r);
  out.end.push_back(l.trailer);
  // Bank 03 lists its other two families after the 80-byte default of family 2.
  if (form->families03)
    for (const TransferResultLayouts* f : {&bank03Family1(), &bank03Family3()}) {
      out.start.push_back(f->header);
      out.data.push_back(f->line);
      out.end.push_back(f->trailer);
    }
  return out;
}

// A valid account is stored hyphenated for its bank; any other is stored as trimmed.
QString ResultAccountIfValid(const QString& bank, const QString& account) {
  const QString a = account.trimmed();
  return IsAccountNoValid(bank.trimmed(), a) ? HyphenateAccountNo(bank.trimmed(), a) : a;
}

// Trims the text and formats it through FormatBizNo, working on its bytes.
QString ResultIdNumber(const QString& text) { return Text(FormatBizNo(Bytes(text.trimmed()))); }

}  // namespace orvan

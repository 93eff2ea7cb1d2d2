/*
 * Describes the fixed-width records of received collection and notes-receivable statement files,
 * eleven forms in all, as field tables. Each form has a header, a line layout, an optional second
 * record per line and a trailer. Each field gives a 1-based start, a length, a notation and a
 * column key or literal. make() builds the forms once, on the first call to StatementForms.
 * StatementFormByName finds a form by name, and StatementRecords turns a form into FormRecords
 * that point into that lasting vector. AlreadyReceivedText builds the message for a file that was
 * already received.
 */
#include "statements/statementforms.h"

namespace orvan {
namespace {

using N = Notation;

// Keys in capitals are the table's columns; keys in lower case are read by
// the trailer rules ("records" is the record count of the statement,
// "count1"/"won1" and "count2"/"won2" the parts some banks add up, "sign"
// the sign of bank 21's balance).
std::vector<StatementForm> make() {
  // Forms are pushed in a fixed order; StatementFormByName returns the first name match.
  std::vector<StatementForm> v;

  // Collection statements, 100-byte files (98-byte records).
  {
    // The only collection form with 98-byte records. Its totals rule is Plain100, while bank 26,
    // bank 25 and the 80-byte general form keep the default.
    StatementForm f{"collection.general100"};
    f.length = 98;
    f.totals = StatementTotals::Plain100;
    // The fields tile the record with no gap: 1+1=2, 2+1=3, 3+1=4, 4+10=14, and so on up to
    // 53+46=99, one past byte 98.
    f.header = RecordLayout("collection 100 header", 98,
                            {{1, 1, N::Literal, "S"}, {2, 1, N::Blanks}, {3, 1, N::A, "CodeA"}, {4, 10, N::A, "CorCode"},
                             {14, 2, N::A, "BankID"}, {16, 8, N::Date8, "TrsDate"}, {24, 8, N::Date8, "WSDate"},
                             {32, 8, N::Date8, "WEDate"}, {40, 6, N::N, "WTime"}, {46, 1, N::A, "ReTrs"},
                             {47, 6, N::A, "VANCODE"}, {53, 46, N::Blanks}});
    // Ends at 97+2=99, so the line fills the 98 bytes exactly. The first byte must be the literal
    // D.
    f.line = RecordLayout("collection 100 line", 98,
                          {{1, 1, N::Literal, "D"}, {2, 15, N::A, "BankNo"}, {17, 4, N::N, "ExDate"},
                           {21, 2, N::A, "CodeJ"}, {23, 2, N::A, "CodeD"}, {25, 13, N::N, "ExWon"},
                           {38, 14, N::N, "ExJanWon"}, {52, 6, N::A, "LocalBank"}, {58, 2, N::A, "CodeK"},
                           {60, 16, N::A, "InNo"}, {76, 8, N::A, "InName"}, {84, 13, N::N, "TaWon"},
                           {97, 2, N::Blanks}});
    // records is lower case because the trailer rules read it rather than the table. Fields end at
    // 89+10=99.
    f.trailer = RecordLayout("collection 100 trailer", 98,
                             {{1, 1, N::Literal, "E"}, {2, 7, N::N, "records"}, {9, 7, N::N, "InNo"},
                              {16, 13, N::N, "InWon"}, {29, 7, N::N, "OutNo"}, {36, 13, N::N, "OutWon"},
                              {49, 7, N::N, "InXNo"}, {56, 13, N::N, "InXWon"}, {69, 7, N::N, "OutXNo"},
                              {76, 13, N::N, "OutXWon"}, {89, 10, N::Blanks}});
    // Moved into v, since f is not used again in this block.
    v.push_back(std::move(f));
  }

  // The 80-byte default header and trailer, also those of banks 26 and 25.
  const RecordLayout header80("collection 80 header", 78,
                              {{1, 1, N::Literal, "S"}, {2, 1, N::Blanks}, {3, 1, N::A, "CodeA"},
                               {4, 10, N::A, "CorCode"}, {14, 2, N::A, "BankID"}, {16, 6, N::Date6, "TrsDate"},
                               {22, 6, N::Date6, "WSDate"}, {28, 6, N::Date6, "WEDate"}, {34, 6, N::N, "WTime"},
                               {40, 1, N::A, "ReTrs"}, {41, 6, N::A, "VANCODE"}, {47, 32, N::Blanks}});
  // Shared by bank 26, bank 25 and general80, and the base that bank 04 derives from. The last
  // field ends at 66+13=79, one past byte 78.
  const RecordLayout trailer80("collection 80 trailer", 78,
                               {{1, 1, N::Literal, "E"}, {2, 7, N::N, "records"}, {9, 7, N::N, "RcvNo"},
                                {16, 12, N::N, "RcvWon"}, {28, 7, N::N, "InNo"}, {35, 12, N::N, "InWon"},
                                {47, 7, N::N, "OkInNo"}, {54, 12, N::N, "OkInWon"}, {66, 13, N::N, "JanWon"}});
  // Banks 26 and 25 share the line up to the branch's fund kind.
  const RecordLayout line2625("collection bank 26 line", 78,
                              {{1, 1, N::Literal, "D"}, {2, 14, N::A, "BankNo"}, {16, 4, N::N, "ExDate"},
                               {20, 2, N::A, "CodeJ"}, {22, 2, N::A, "CodeD"}, {24, 10, N::N, "ExWon"},
                               {34, 11, N::N, "ExJanWon"}, {45, 4, N::A, "LocalBank"}, {49, 2, N::A, "CodeK"},
                               {51, 10, N::A, "InNo"}, {61, 8, N::A, "InName"}, {69, 10, N::N, "TaWon"}});
  {
    // Uses the shared 80-byte header, line and trailer unchanged, with default totals.
    StatementForm f{"collection.bank26"};
    f.length = 78;
    f.header = header80;
    f.line = line2625;
    f.trailer = trailer80;
    v.push_back(std::move(f));
  }
  {
    // The only collection form with lineOwnBank set: its line carries BankID at byte 2, and a
    // lower-case sign at byte 28 for the trailer rules. Counts in its trailer are 5 digits rather
    // than 7.
    StatementForm f{"collection.bank21"};
    f.length = 78;
    f.totals = StatementTotals::Bank21;
    f.lineOwnBank = true;
    f.header = RecordLayout("collection bank 21 header", 78,
                            {{1, 1, N::Literal, "S"}, {2, 1, N::Blanks}, {3, 1, N::A, "CodeA"}, {4, 8, N::A, "CorCode"},
                             {12, 2, N::A, "BankID"}, {14, 8, N::Date8, "TrsDate"}, {22, 8, N::Date8, "WSDate"},
                             {30, 8, N::Date8, "WEDate"}, {38, 6, N::N, "WTime"}, {44, 35, N::Blanks}});
    // Ends at 68+11=79, so all 78 bytes are covered.
    f.line = RecordLayout("collection bank 21 line", 78,
                          {{1, 1, N::Literal, "D"}, {2, 2, N::A, "BankID"}, {4, 11, N::A, "BankNo"},
                           {15, 2, N::A, "CodeD"}, {17, 11, N::N, "ExWon"}, {28, 1, N::A, "sign"},
                           {29, 12, N::N, "ExJanWon"}, {41, 3, N::A, "LocalBank"}, {44, 16, N::A, "InNo"},
                           {60, 8, N::A, "InName"}, {68, 11, N::N, "TaWon"}});
    // The widths add up to 78: fields end at 66+13=79.
    f.trailer = RecordLayout("collection bank 21 trailer", 78,
                             {{1, 1, N::Literal, "E"}, {2, 5, N::N, "records"}, {7, 5, N::N, "InNo"},
                              {12, 13, N::N, "InWon"}, {25, 5, N::N, "OutNo"}, {30, 13, N::N, "OutWon"},
                              {43, 5, N::N, "InXNo"}, {48, 13, N::N, "InXWon"}, {61, 5, N::N, "OutXNo"},
                              {66, 13, N::N, "OutXWon"}});
    v.push_back(std::move(f));
  }
  {
    // The two derived fields span 51+18=69 and 69+10=79, the same bytes 51 to 78 that the bank 26
    // line gives to InNo, InName and TaWon.
    StatementForm f{"collection.bank25"};
    f.length = 78;
    f.header = header80;
    f.line = line2625.derive("collection bank 25 line", {{51, 18, N::A, "InNo"}, {69, 10, N::A, "InName"}});
    f.trailer = trailer80;
    v.push_back(std::move(f));
  }
  {
    // headerType H and trailerType T match the literals in its own header and trailer, where the
    // other forms use S and E. Its trailer gives two lower-case count and amount pairs for the
    // Bank27 rule.
    StatementForm f{"collection.bank27"};
    f.length = 78;
    f.headerType = 'H';
    f.trailerType = 'T';
    f.totals = StatementTotals::Bank27;
    // BankID comes before CorCode here, the reverse of the S-type headers. The blanks end at
    // 36+43=79.
    f.header = RecordLayout("collection bank 27 header", 78,
                            {{1, 1, N::Literal, "H"}, {2, 2, N::A, "BankID"}, {4, 8, N::A, "CorCode"},
                             {12, 6, N::A, "VANCODE"}, {18, 6, N::Date6, "TrsDate"}, {24, 6, N::Date6, "WSDate"},
                             {30, 6, N::Date6, "WEDate"}, {36, 43, N::Blanks}});
    // ExDate is a 6-digit date, where most collection lines hold a 4-digit number. Blanks at 36,
    // 67 and 78 keep every byte covered.
    f.line = RecordLayout("collection bank 27 line", 78,
                          {{1, 1, N::Literal, "D"}, {2, 11, N::A, "BankNo"}, {13, 6, N::Date6, "ExDate"},
                           {19, 11, N::N, "ExWon"}, {30, 3, N::A, "LocalBank"}, {33, 3, N::A, "CodeK"},
                           {36, 4, N::Blanks}, {40, 12, N::N, "ExJanWon"}, {52, 2, N::A, "CodeJ"},
                           {54, 13, N::A, "InNo"}, {67, 1, N::Blanks}, {68, 10, N::A, "InName"}, {78, 1, N::Blanks}});
    // records is 6 digits, then count1/won1 and count2/won2. Blanks end at 44+35=79.
    f.trailer = RecordLayout("collection bank 27 trailer", 78,
                             {{1, 1, N::Literal, "T"}, {2, 6, N::N, "records"}, {8, 5, N::N, "count1"},
                              {13, 13, N::N, "won1"}, {26, 5, N::N, "count2"}, {31, 13, N::N, "won2"},
                              {44, 35, N::Blanks}});
    v.push_back(std::move(f));
  }
  {
    // Shares the 8-digit dates and S header shape of the 100-byte form, but in 78 bytes. Blanks
    // end at 53+26=79.
    StatementForm f{"collection.bank04"};
    f.length = 78;
    f.totals = StatementTotals::Bank04;
    f.header = RecordLayout("collection bank 04 header", 78,
                            {{1, 1, N::Literal, "S"}, {2, 1, N::Blanks}, {3, 1, N::A, "CodeA"}, {4, 10, N::A, "CorCode"},
                             {14, 2, N::A, "BankID"}, {16, 8, N::Date8, "TrsDate"}, {24, 8, N::Date8, "WSDate"},
                             {32, 8, N::Date8, "WEDate"}, {40, 6, N::N, "WTime"}, {46, 1, N::A, "ReTrs"},
                             {47, 6, N::A, "VANCODE"}, {53, 26, N::Blanks}});
    // Has no InNo and gives InName 20 bytes, ending at 56+20=76 before three blanks.
    f.line = RecordLayout("collection bank 04 line", 78,
                          {{1, 1, N::Literal, "D"}, {2, 15, N::A, "BankNo"}, {17, 8, N::Date8, "ExDate"},
                           {25, 2, N::A, "CodeJ"}, {27, 2, N::A, "CodeD"}, {29, 10, N::N, "ExWon"},
                           {39, 11, N::N, "ExJanWon"}, {50, 4, N::A, "LocalBank"}, {54, 2, N::A, "CodeK"},
                           {56, 20, N::A, "InName"}, {76, 3, N::Blanks}});
    // Blanks at 47 for 19 bytes end at 66, covering the span that trailer80 gives OkInNo (47, 7)
    // and OkInWon (54, 12), and leaving JanWon at 66.
    f.trailer = trailer80.derive("collection bank 04 trailer", {{47, 19, N::Blanks}});
    v.push_back(std::move(f));
  }
  {
    // Bank81 totals read count1/won1 and count2/won2, and this trailer has no records field.
    StatementForm f{"collection.bank81"};
    f.length = 78;
    f.totals = StatementTotals::Bank81;
    // Two blanks after S put BankID at 4 and CorCode at 6. Blanks end at 32+47=79.
    f.header = RecordLayout("collection bank 81 header", 78,
                            {{1, 1, N::Literal, "S"}, {2, 2, N::Blanks}, {4, 2, N::A, "BankID"}, {6, 8, N::A, "CorCode"},
                             {14, 6, N::Date6, "TrsDate"}, {20, 6, N::Date6, "WSDate"}, {26, 6, N::Date6, "WEDate"},
                             {32, 47, N::Blanks}});
    // The last field ends at 69+10=79. Blank gaps at 22 and 53 keep the layout contiguous.
    f.line = RecordLayout("collection bank 81 line", 78,
                          {{1, 1, N::Literal, "D"}, {2, 14, N::A, "BankNo"}, {16, 6, N::Date6, "ExDate"},
                           {22, 1, N::Blanks}, {23, 1, N::A, "CodeJ"}, {24, 2, N::A, "CodeD"}, {26, 2, N::A, "CodeK"},
                           {28, 11, N::N, "ExWon"}, {39, 11, N::N, "ExJanWon"}, {50, 3, N::A, "LocalBank"},
                           {53, 7, N::Blanks}, {60, 9, N::A, "InNo"}, {69, 10, N::A, "InName"}});
    // Six-digit counts and 13-digit amounts alternate, ending with a single blank at byte 78.
    f.trailer = RecordLayout("collection bank 81 trailer", 78,
                             {{1, 1, N::Literal, "E"}, {2, 6, N::N, "count1"}, {8, 13, N::N, "won1"},
                              {21, 6, N::N, "count2"}, {27, 13, N::N, "won2"}, {40, 6, N::N, "OkInNo"},
                              {46, 13, N::N, "OkInWon"}, {59, 6, N::N, "OutNo"}, {65, 13, N::N, "OutWon"},
                              {78, 1, N::Blanks}});
    v.push_back(std::move(f));
  }
  {
    // The fallback 80-byte collection form. Its line keeps bytes 23-24 blank where bank 26 reads
    // CodeD, and its BankNo is 15 bytes rather than 14.
    StatementForm f{"collection.general80"};
    f.length = 78;
    f.header = header80;
    // Ends at 72+7=79.
    f.line = RecordLayout("collection 80 line", 78,
                          {{1, 1, N::Literal, "D"}, {2, 15, N::A, "BankNo"}, {17, 4, N::N, "ExDate"},
                           {21, 2, N::A, "CodeJ"}, {23, 2, N::Blanks}, {25, 10, N::N, "ExWon"},
                           {35, 11, N::N, "ExJanWon"}, {46, 4, N::A, "LocalBank"}, {50, 2, N::A, "CodeK"},
                           {52, 12, N::A, "InNo"}, {64, 8, N::A, "InName"}, {72, 7, N::N, "TaWon"}});
    f.trailer = trailer80;
    v.push_back(std::move(f));
  }

  // Notes-receivable statements.
  const RecordLayout notesTrailer98("notes 100 trailer", 98,
                                    {{1, 1, N::Literal, "E"}, {2, 7, N::N, "records"}, {9, 5, N::N, "RcvNo"},
                                     {14, 13, N::N, "RcvWon"}, {27, 5, N::N, "OKNo"}, {32, 13, N::N, "OKWon"},
                                     {45, 5, N::N, "CanNo"}, {50, 5, N::N, "BanNo"}, {55, 5, N::N, "BunNo"},
                                     {60, 5, N::N, "JunNo"}, {65, 34, N::Blanks}});
  {
    // notes marks this as a notes-receivable form. lineType F matches the literal F that starts
    // each line, where collection lines start with D.
    StatementForm f{"note.general100"};
    f.notes = true;
    f.length = 98;
    f.lineType = 'F';
    f.totals = StatementTotals::Notes;
    // The header has a WDate/WsDate/WeDate triple and no WTime, unlike the collection headers.
    // Blanks end at 46+53=99.
    f.header = RecordLayout("notes 100 header", 98,
                            {{1, 1, N::Literal, "S"}, {2, 1, N::Blanks}, {3, 1, N::A, "CodeA"}, {4, 10, N::A, "CorCode"},
                             {14, 2, N::A, "BankID"}, {16, 8, N::Date8, "WDate"}, {24, 8, N::Date8, "WsDate"},
                             {32, 8, N::Date8, "WeDate"}, {40, 6, N::A, "VANCODE"}, {46, 53, N::Blanks}});
    // Two blank-free date pairs and amounts fill up to byte 84, then 14 blanks end at 85+14=99.
    f.line = RecordLayout("notes 100 note", 98,
                          {{1, 1, N::Literal, "F"}, {2, 15, N::A, "BankNo"}, {17, 8, N::Date8, "ExDate"},
                           {25, 8, N::A, "NoteNo"}, {33, 13, N::N, "PenWon"}, {46, 13, N::N, "NoteWon"},
                           {59, 8, N::Date8, "GgDate"}, {67, 2, N::A, "NoteJong"}, {69, 2, N::A, "CodeL"},
                           {71, 8, N::Date8, "ChDate"}, {79, 6, N::A, "ChNo"}, {85, 14, N::Blanks}});
    // Has no literal: its first byte is read as kind. Because it has fields, StatementRecords
    // lists it as a second data record after each line. Fields end at 84+15=99.
    f.second = RecordLayout("notes 100 note, second record", 98,
                            {{1, 1, N::A, "kind"}, {2, 1, N::A, "CodeM"}, {3, 2, N::A, "GBankID"},
                             {5, 8, N::A, "GLBank"}, {13, 14, N::A, "BalName"}, {27, 14, N::A, "SuName"},
                             {41, 8, N::A, "SuCode1"}, {49, 8, N::A, "SuCode2"}, {57, 8, N::A, "SuCode3"},
                             {65, 8, N::A, "SuCode4"}, {73, 6, N::A, "GupCode"}, {79, 5, N::N, "SsWon"},
                             {84, 15, N::Blanks}});
    // notesTrailer98 is also the base that the 80-byte notes trailer is built from.
    f.trailer = notesTrailer98;
    v.push_back(std::move(f));
  }
  {
    // Keeps the default lineType, since its line starts with D. The trailer rule is Notes05 rather
    // than Notes.
    StatementForm f{"note.bank05"};
    f.notes = true;
    f.length = 78;
    f.totals = StatementTotals::Notes05;
    // BankID at 4 and CorCode at 6 after two blanks. Blanks end at 32+47=79.
    f.header = RecordLayout("notes bank 05 header", 78,
                            {{1, 1, N::Literal, "S"}, {2, 2, N::Blanks}, {4, 2, N::A, "BankID"}, {6, 10, N::A, "CorCode"},
                             {16, 8, N::Date8, "WDate"}, {24, 8, N::Date8, "WsDate"}, {32, 47, N::Blanks}});
    // The fields run from 1 to 73+6=79, covering all 78 bytes with blank gaps between them.
    f.line = RecordLayout("notes bank 05 note", 78,
                          {{1, 1, N::Literal, "D"}, {2, 8, N::Blanks}, {10, 3, N::A, "GupCode"}, {13, 9, N::Blanks},
                           {22, 2, N::A, "CodeL"}, {24, 1, N::A, "NoteJong"}, {25, 12, N::A, "NoteNo"},
                           {37, 11, N::N, "NoteWon"}, {48, 6, N::Blanks}, {54, 6, N::Date6, "GgDate"},
                           {60, 5, N::Blanks}, {65, 8, N::A, "SuCode1"}, {73, 6, N::A, "SuCode2"}});
    // Moves SuCode3, SuCode4, SuName, GLBank, BankNo and BalName to the second record. Fields end
    // at 63+16=79.
    f.second = RecordLayout("notes bank 05 note, second record", 78,
                            {{1, 1, N::A, "kind"}, {2, 8, N::Blanks}, {10, 8, N::A, "SuCode3"}, {18, 4, N::A, "SuCode4"},
                             {22, 6, N::A, "SuName"}, {28, 10, N::A, "GLBank"}, {38, 11, N::A, "BankNo"},
                             {49, 14, N::A, "BalName"}, {63, 16, N::Blanks}});
    // records is 5 digits, and bytes 7 to 22 are blank. The last field ends at 50+29=79.
    f.trailer = RecordLayout("notes bank 05 trailer", 78,
                             {{1, 1, N::Literal, "E"}, {2, 5, N::N, "records"}, {7, 16, N::Blanks},
                              {23, 11, N::N, "RcvWon"}, {34, 5, N::N, "OKNo"}, {39, 11, N::N, "OKWon"},
                              {50, 29, N::Blanks}});
    v.push_back(std::move(f));
  }
  {
    // The 80-byte counterpart of note.general100, with 6-digit dates and the same Notes totals.
    StatementForm f{"note.general80"};
    f.notes = true;
    f.length = 78;
    f.lineType = 'F';
    f.totals = StatementTotals::Notes;
    // Blanks end at 40+39=79.
    f.header = RecordLayout("notes 80 header", 78,
                            {{1, 1, N::Literal, "S"}, {2, 1, N::Blanks}, {3, 1, N::A, "CodeA"}, {4, 10, N::A, "CorCode"},
                             {14, 2, N::A, "BankID"}, {16, 6, N::Date6, "WDate"}, {22, 6, N::Date6, "WsDate"},
                             {28, 6, N::Date6, "WeDate"}, {34, 6, N::A, "VANCODE"}, {40, 39, N::Blanks}});
    // The fields end at 73+6=79, with no trailing blanks.
    f.line = RecordLayout("notes 80 note", 78,
                          {{1, 1, N::Literal, "F"}, {2, 15, N::A, "BankNo"}, {17, 6, N::Date6, "ExDate"},
                           {23, 8, N::A, "NoteNo"}, {31, 13, N::N, "PenWon"}, {44, 13, N::N, "NoteWon"},
                           {57, 6, N::Date6, "GgDate"}, {63, 2, N::A, "NoteJong"}, {65, 2, N::A, "CodeL"},
                           {67, 6, N::Date6, "ChDate"}, {73, 6, N::A, "ChNo"}});
    // Ends with one blank at byte 78. BalName and SuName shrink to 12 bytes from the 100-byte
    // form's 14.
    f.second = RecordLayout("notes 80 note, second record", 78,
                            {{1, 1, N::A, "kind"}, {2, 1, N::A, "CodeM"}, {3, 2, N::A, "GBankID"},
                             {5, 8, N::A, "GLBank"}, {13, 12, N::A, "BalName"}, {25, 12, N::A, "SuName"},
                             {37, 8, N::A, "SuCode1"}, {45, 8, N::A, "SuCode2"}, {53, 8, N::A, "SuCode3"},
                             {61, 8, N::A, "SuCode4"}, {69, 4, N::A, "GupCode"}, {73, 5, N::N, "SsWon"},
                             {78, 1, N::Blanks}});
    // Copies the 98-byte notes trailer and shortens its final blanks from 34 to 14 bytes:
    // 65+14=79, so the copy fits 78 bytes with every counted field unchanged.
    RecordLayout t = notesTrailer98;
    t.name = "notes 80 trailer";
    t.length = 78;
    t.fields.back().len = 14;
    f.trailer = t;
    v.push_back(std::move(f));
  }
  return v;
}

}  // namespace

// A function-local static, built on the first call. Pointers into it, as StatementRecords and
// StatementFormByName hand out, stay valid for the rest of the program.
const std::vector<StatementForm>& StatementForms() {
  static const std::vector<StatementForm> forms = make();
  return forms;
}

// An exact, case-sensitive match against the form names. Returns nullptr when none matches, which
// registerForms checks before reading records.
const StatementForm* StatementFormByName(const QString& name) {
  for (const StatementForm& f : StatementForms())
    if (name == QLatin1String(f.name)) return &f;
  return nullptr;
}

// Holds pointers into form, so form must outlive the result; this holds for forms from
// StatementForms. Collection forms get one data record; notes forms, whose second record has
// fields, get two.
FormRecords StatementRecords(const StatementForm& form) {
  FormRecords r;
  r.length = form.length;
  r.start = {&form.header};
  r.data = {&form.line};
  if (!form.second.fields.empty()) r.data.push_back(&form.second);
  r.end = {&form.trailer};
  return r;
}

// The first arg call fills %1 with the file and %2 with the kind chosen by notes; the second fills
// %3 with id.
QString AlreadyReceivedText(const QString& file, bool notes, qint64 id) {
  return QStringLiteral("%1: 이미 받은 %2(번호 %3)과(와) 같아 다시 저장하지 않았습니다.")
      .arg(file, notes ? QStringLiteral("받을어음 내역") : QStringLiteral("집금 내역"))
      .arg(id);
}

}  // namespace orvan

// Consent request files written by send preparation, the banks' consent
// result files read back, and the road between them through the local VAN
// operator's answer. Expected records are built from the layout tables
// piece by piece, never from the writer.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "consent/consentforms.h"
#include "recv/recvtest.h"
#include "send/prepare.h"
#include "send/sendtest.h"

using namespace orvan;
using namespace orvan::test;

namespace {

constexpr const char* kInstA = "1000000001";  // exempt from evidence, bank 04
constexpr const char* kInstB = "2000000002";  // sends evidence, bank 26

// The dialog text expected when a consent of an institution that submits evidence has none
// uploaded.
const QString kNoEvidence = QStringLiteral(
    "증빙자료 전송이 안된 자료가 발견 되었습니다.\r\n증빙자료 전송 후 출금 동의 신청 부탁드립니다.\r\n증빙자료 "
    "전송 면제 대상 업체인 경우 은행 정보 설정 화면에서 \r\n증빙자료 제출 구분을 변경하여 주시기 바랍니다.");
// The single message expected when an institution has no request receiver set.
const QString kNoSettings = QStringLiteral("환경설정(기관코드설정)에서 출금동의신청 관련 내용을 입력하세요!");

class ConsentFilesTest : public SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    // Both banks take consent files (version 1); only bank 04 has its real-name check on, which is
    // why only its data record carries "Y" and the birth number.
    sql(QStringLiteral("UPDATE BankCode SET SENDVERSION = '1', JUMINCHECK = 1 WHERE ID = '04'"));
    sql(QStringLiteral("UPDATE BankCode SET SENDVERSION = '1', JUMINCHECK = 0 WHERE ID = '26'"));
    recvDir_ = home() + QStringLiteral("Recv/");
    QDir().mkpath(recvDir_ + QStringLiteral("Old"));
  }

  // The name is "기관" plus the last character of the code, so kInstA becomes "기관1", and the BCode
  // is "BC" plus the bank, as in "BC04". `requestName` is stored in TREGISTEROUT and `resultName`
  // in TREGISTERIN. The request name appears upper-cased in the header: "tro01" is written as
  // "TRO01".
  void institution(int id, const char* corCode, const char* bank, const QString& authSendType,
                   const QString& sendKigwan, const QString& requestName, const QString& resultName) {
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName, CorCode, BCode, "
                       "TREGISTERIN, TREGISTEROUT, REGISTER_SENDKIGWAN, AUTHSENDTYPE) "
                       "VALUES ('2', ?, ?, ?, 'R', ?, ?, ?, ?, ?, ?)"),
        {id, QString(QStringLiteral("기관") + QString::fromLatin1(corCode).right(1)), QString::fromLatin1(bank),
         QString::fromLatin1(corCode), QString(QStringLiteral("BC") + QString::fromLatin1(bank)), resultName, requestName,
         sendKigwan, authSendType});
  }
  void standardInstitutions() {
    institution(11, kInstA, "04", QStringLiteral("면제"), QStringLiteral("SK04"), QStringLiteral("tro01"),
                QStringLiteral("TRI01"));
    institution(12, kInstB, "26", QStringLiteral("제출"), QStringLiteral("SK26"), QStringLiteral("TRO02"),
                QStringLiteral("TRI02"));
  }
  void consent(const char* inst, const char* bank, const char* account, const char* payer, int status,
               const char* jumin = "", int autoDay = 0, const char* bankSub = "", const QVariant& requested = {}) {
    // A NULL RequestDate by default makes the writer use today's date.
    sql(QStringLiteral("INSERT INTO TongRegister (Giganid, Bankcd, Bankno, NapbuNO, Status, NAME, JuminNO, "
                       "Autoichedate, BanksubCD, RequestDate) VALUES (?, ?, ?, ?, ?, '홍길동', ?, ?, ?, ?)"),
        {QString::fromLatin1(inst), QString::fromLatin1(bank), QString::fromLatin1(account),
         QString::fromLatin1(payer), status, QString::fromLatin1(jumin), autoDay, QString::fromLatin1(bankSub),
         requested});
  }
  void evidence(const char* inst, const char* bank, const char* account, const char* payer, const char* state) {
    sql(QStringLiteral("INSERT INTO Evidential (BANKCD, CUSTNO, CMSSERIALNO, ACCTNO, AUTHTYPE, AUTHFILE, SENDSTATE, "
                       "SENDDATE) VALUES (?, ?, ?, ?, '1', 'f.jpg', ?, '20261212')"),
        {QString::fromLatin1(bank), QString::fromLatin1(inst), QString::fromLatin1(payer),
         QString::fromLatin1(account), QString::fromLatin1(state)});
  }
  QString consentState(const char* payer) {
    // Packs "Status:ResultYN:ResultCD:" followed by s or - for the send date and r or - for the
    // receive date. For example "2:1:0:-r" is status 2, flag 1, code 0, with no send date and a
    // receive date.
    return scalar(QStringLiteral("SELECT Status || ':' || IFNULL(ResultYN, '') || ':' || IFNULL(ResultCD, '') || ':' "
                                 "|| CASE WHEN Senddate IS NULL THEN '-' ELSE 's' END || "
                                 "CASE WHEN Receivedate IS NULL THEN '-' ELSE 'r' END "
                                 "FROM TongRegister WHERE NapbuNO = ?"),
                  {QString::fromLatin1(payer)})
        .toString();
  }
  QString evidenceState(const char* payer) {
    return scalar(QStringLiteral("SELECT SENDSTATE FROM Evidential WHERE CMSSERIALNO = ?"), {QString::fromLatin1(payer)})
        .toString();
  }
  RecvRunSummary receive(CapturedReport& report) {
    RecvRunSummary s;
    // Runs every file in the receive folder and expects the run as a whole to succeed, even when
    // it refuses a file.
    EXPECT_TRUE(ProcessRecvFilesIn(recvDir_, *dm_, report, &s));
    return s;
  }
  void put(const QString& name, const QByteArray& bytes) {
    // WriteOnly truncates, so each call replaces an earlier file of the same name.
    QFile f(recvDir_ + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QString recvDir_;
  // Monday, before the consent cut-off.
  ScopedClock clock_{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
};

// Zero-filled counters and amounts of a given width.
QByteArray Z(int n) { return QByteArray(n, '0'); }

TEST_F(ConsentFilesTest, OneFilePerInstitutionWithItsHeaderAndOnlyTheWaitingRowsOnce) {
  standardInstitutions();
  // Institution A waits at two banks: its rows go into its one file once.
  consent(kInstA, "04", "1234567890", "P1234567890123456", 0, "8001011", 0, "", QStringLiteral("2026-12-01"));
  // Status 4 is written as a termination (kind "2"), with day 5 as "05" and branch 123 as
  // "000123".
  consent(kInstA, "11", "3020000000001", "P2", 4, "", 5, "123");
  // Status 2 is past waiting, so it is neither written nor stamped.
  consent(kInstA, "04", "999", "DONE", 2);  // registered already: not sent
  consent(kInstB, "26", "110123456789", "BP1", 0, "900101");
  evidence(kInstB, "26", "110123456789", "BP1", "1");
  consent(kInstB, "26", "777", "OLD", 2);
  evidence(kInstB, "26", "777", "OLD", "1");  // uploaded, but its consent is not in this send

  TSendPreparation prep(*dm_, report_);
  ASSERT_TRUE(prep.PrepareSendFiles()) << report_.texts().join('\n').toStdString();
  EXPECT_TRUE(prompter_.shown().empty()) << prompter_.texts().join('\n').toStdString();
  // One file per institution, numbered in institution order.
  ASSERT_EQ(files(paths().sendDir), QStringList({"Register_1", "Register_2"}));

  // Exempt: the usual header; 4 records of 100 bytes follow it.
  const QByteArray fileA =
      Rec({{"<<NEHEAD>>", 10}, {"1", 1}, {"N", 1}, {"0000000400", 10}, {Sp(10), 10}, {"ORV01     ", 10},
           {"TRO01 ", 6}, {"001", 3}, {"BC04      ", 10}}) +
      Rec({{"S", 1}, {"E1", 2}, {kInstA, 10}, {"04", 2}, {"20261214", 8}, {"1", 1}, {"20261214", 8},
           {"SK04      ", 10}, {Sp(56), 56}}) +
      // Bank 04 checks real names; an institution of bank 04 sends at most 15 payer characters.
      Rec({{"D", 1}, {"0000001", 7}, {"04", 2}, {"1234567890      ", 16}, {"1", 1}, {"  ", 2}, {"000000", 6},
           {"20261201", 8}, {Sp(5), 5}, {"Y", 1}, {"8001011      ", 13}, {"P12345678901234     ", 20},
           {Sp(16), 16}}) +
      // A termination at a NACF bank, with its withdrawal day and branch; no application date: today.
      Rec({{"D", 1}, {"0000002", 7}, {"11", 2}, {"3020000000001   ", 16}, {"2", 1}, {"05", 2}, {"000123", 6},
           {"20261214", 8}, {Sp(5), 5}, {"N", 1}, {Sp(13), 13}, {"P2                  ", 20}, {Sp(16), 16}}) +
      Rec({{"E", 1}, {"0000004", 7}, {"0000001", 7}, {"0000001", 7}, {Z(28), 28}, {Sp(48), 48}});
  EXPECT_EQ(read(paths().sendDir + QStringLiteral("Register_1")), fileA);

  // Sends evidence: its own header; bank 26 goes as the 88 group.
  const QByteArray fileB =
      Rec({{"<<SMHEAD>>", 10}, {"3", 1}, {"B", 1}, {"0000000300", 10}, {Sp(10), 10}, {"ORV01     ", 10},
           {"TRO02 ", 6}, {"001", 3}, {"BC26      ", 10}, {"001PAYINFO   ", 13}}) +
      Rec({{"S", 1}, {"C9", 2}, {kInstB, 10}, {"88", 2}, {"20261214", 8}, {"1", 1}, {"20261214", 8},
           {"SK26      ", 10}, {Sp(56), 56}}) +
      Rec({{"D", 1}, {"0000001", 7}, {"26", 2}, {"110123456789    ", 16}, {"1", 1}, {"  ", 2}, {"000000", 6},
           {"20261214", 8}, {Sp(5), 5}, {"N", 1}, {"900101       ", 13}, {"BP1                 ", 20},
           {Sp(16), 16}}) +
      Rec({{"E", 1}, {"0000003", 7}, {"0000001", 7}, {"0000000", 7}, {Z(28), 28}, {Sp(48), 48}});
  EXPECT_EQ(read(paths().sendDir + QStringLiteral("Register_2")), fileB);

  ASSERT_EQ(report_.rows.size(), 2u);
  EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("기관1"));
  EXPECT_EQ(report_.rows[0].InfoName, QStringLiteral("TRO01"));
  EXPECT_EQ(report_.rows[0].Kind, 11);
  EXPECT_EQ(report_.rows[0].Count, 2);
  // A report row counts data lines only: 2 for A and 1 for B.
  EXPECT_EQ(report_.rows[1].Count, 1);

  // Written rows are stamped; the send then moves exactly them on.
  EXPECT_EQ(consentState("P1234567890123456"), QStringLiteral("0:::s-"));
  EXPECT_EQ(consentState("DONE"), QStringLiteral("2:::--"));
  ASSERT_TRUE(dm_->MarkSent(prep.written()));
  EXPECT_EQ(consentState("P1234567890123456"), QStringLiteral("1:::s-"));
  EXPECT_EQ(consentState("P2"), QStringLiteral("5:::s-"));
  EXPECT_EQ(consentState("BP1"), QStringLiteral("1:::s-"));
  EXPECT_EQ(consentState("DONE"), QStringLiteral("2:::--"));
  EXPECT_EQ(evidenceState("BP1"), QStringLiteral("2"));
  EXPECT_EQ(evidenceState("OLD"), QStringLiteral("1"));
}

TEST_F(ConsentFilesTest, MissingEvidenceStopsBeforeAnythingOfThatInstitutionIsWritten) {
  standardInstitutions();
  consent(kInstA, "04", "1234567890", "PA", 0);
  consent(kInstB, "26", "110123456789", "BP1", 0);
  evidence(kInstB, "26", "110123456789", "BP1", "1");
  consent(kInstB, "26", "110123456790", "BP2", 0);
  evidence(kInstB, "26", "110123456790", "BP2", "0");  // registered, never uploaded
  consent(kInstB, "26", "110123456791", "BP3", 0);     // no evidence at all

  TSendPreparation prep(*dm_, report_);
  // Preparation still succeeds, because institution A's file is complete.
  EXPECT_TRUE(prep.PrepareSendFiles());
  // Every consent that holds the file back is named, not only the first.
  EXPECT_EQ(prompter_.texts(), QStringList{kNoEvidence + QStringLiteral("\r\n\r\n증빙자료가 전송되지 않은 자료 2건:"
                                                                        "\r\n  홍길동 (납부자번호 BP2, 26 110123456790)"
                                                                        "\r\n  홍길동 (납부자번호 BP3, 26 110123456791)")});
  // A's complete file goes; nothing of B is written, stamped or marked.
  EXPECT_EQ(files(paths().sendDir), QStringList{"Register_1"});
  // B's sendable consent is not stamped either, because the whole institution is held back.
  EXPECT_EQ(consentState("BP1"), QStringLiteral("0:::--"));
  ASSERT_TRUE(dm_->MarkSent(prep.written()));
  EXPECT_EQ(consentState("PA"), QStringLiteral("1:::s-"));
  EXPECT_EQ(consentState("BP1"), QStringLiteral("0:::--"));
  EXPECT_EQ(evidenceState("BP1"), QStringLiteral("1"));
}

// Evidence kept under another code of the consent's bank passes the send
// check and is moved on with the consent.
TEST_F(ConsentFilesTest, EvidenceUnderAnotherCodeOfTheBankPassesTheSendCheck) {
  standardInstitutions();
  // Evidence kept under bank code 88 and under 21 is matched to a consent at bank 26.
  for (const char* kept : {"88", "21"}) {
    SCOPED_TRACE(kept);
    // Tables, sent files and prompts are cleared, so each pass writes Register_1 afresh.
    for (const char* t : {"TongRegister", "Evidential"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    for (const QString& f : files(paths().sendDir)) QFile::remove(paths().sendDir + f);
    prompter_.clear();
    consent(kInstB, "26", "110123456789", "BP1", 0, "900101");
    evidence(kInstB, kept, "110123456789", "BP1", "1");
    TSendPreparation prep(*dm_, report_);
    ASSERT_TRUE(prep.PrepareSendFiles());
    EXPECT_TRUE(prompter_.shown().empty()) << prompter_.texts().join('\n').toStdString();
    EXPECT_EQ(files(paths().sendDir), QStringList{"Register_1"});
    ASSERT_TRUE(dm_->MarkSent(prep.written()));
    EXPECT_EQ(consentState("BP1"), QStringLiteral("1:::s-"));
    EXPECT_EQ(evidenceState("BP1"), QStringLiteral("2"));
  }
}

TEST_F(ConsentFilesTest, InstitutionsThatCannotSendWriteNoFile) {
  // No request receiver set: told once. A bank that does not take consent
  // files (send version 0): passed over without a word.
  institution(13, "3000000003", "04", QStringLiteral("면제"), QString(), QStringLiteral("TRO03"),
              QStringLiteral("TRI03"));
  institution(14, "4000000004", "20", QStringLiteral("면제"), QStringLiteral("SK20"), QStringLiteral("TRO04"),
              QStringLiteral("TRI04"));
  consent("3000000003", "04", "1234567890", "PC", 0);
  consent("4000000004", "20", "1234567890", "PD", 0);

  // A send version of 0 makes institution 14's bank skip consent files without a message.
  sql(QStringLiteral("UPDATE BankCode SET SENDVERSION = '0' WHERE ID = '20'"));
  TSendPreparation prep(*dm_, report_);
  // With nothing written, preparation reports failure and ends with the "nothing to send" text.
  EXPECT_FALSE(prep.PrepareSendFiles());
  EXPECT_EQ(prompter_.texts(), QStringList{kNoSettings});
  EXPECT_EQ(files(paths().sendDir), QStringList());
  EXPECT_TRUE(files(paths().sendDir).isEmpty());
  EXPECT_TRUE(prep.written().isEmpty());
  EXPECT_EQ(report_.last().text, QStringLiteral("송신할 자료가 없습니다."));
}

// Result records as the bank returns them.
QByteArray ResultStart(const char* inst, const char* kind = "1E", const char* bank = "04") {
  // Defaults to a consent-result start record ("1E") of bank 04.
  return Rec({{"S", 1}, {kind, 2}, {inst, 10}, {bank, 2}, {"20261214", 8}, {"1", 1}, {"20261214", 8},
              {"SK04      ", 10}, {Sp(56), 56}});
}
QByteArray ResultLine(int n, const char* bank, const char* account16, const char* kind, const char* flag,
                      const char* code, const char* payer20) {
  // The record number is padded to 7 digits (3 becomes "0000003"), followed by a one-character
  // kind (1 for registration, 2 for termination), the Y/N flag and a 4-character result code.
  return Rec({{"D", 1}, {QByteArray::number(n).rightJustified(7, '0'), 7}, {bank, 2}, {account16, 16}, {kind, 1},
              {"  ", 2}, {"000000", 6}, {"20261214", 8}, {flag, 1}, {code, 4}, {Sp(14), 14}, {payer20, 20},
              {Sp(16), 16}});
}
QByteArray ResultEnd(int records) {
  // The total record count, counting the start and end records themselves.
  return Rec({{"E", 1}, {QByteArray::number(records).rightJustified(7, '0'), 7}, {"0000000", 7}, {"0000000", 7},
              {Z(28), 28}, {Sp(48), 48}});
}

TEST_F(ConsentFilesTest, ResultsSetFinalStatesAndCodesPerGroup) {
  standardInstitutions();
  consent(kInstA, "04", "1234567890", "P1", 1);
  // The stored leading zero still matches "1234567891" in the file.
  consent(kInstA, "04", "01234567891", "P2", 1);  // kept with a leading zero
  consent(kInstA, "04", "555", "P3", 5);
  consent(kInstA, "04", "556", "P4", 1);
  consent(kInstA, "04", "557", "P5", 5);
  // A consent held at bank 13 is matched by a result line of bank 12.
  consent(kInstA, "13", "30200000000011", "P6", 1);  // a NACF member bank, requested as "12"
  consent(kInstB, "26", "666", "Q1", 1);

  const QByteArray file =
      ResultStart(kInstA) +
      ResultLine(1, "04", "1234567890      ", "1", "Y", "0000", "P1                  ") +
      // Refused in the flag but 2005: a double application of the same consent, accepted.
      ResultLine(2, "04", "1234567891      ", "1", "N", "2005", "P2                  ") +
      ResultLine(3, "04", "555             ", "2", "N", "2003", "P3                  ") +
      ResultLine(4, "04", "556             ", "1", "N", "1012", "P4                  ") +
      ResultLine(5, "04", "557             ", "2", "Y", "0000", "P5                  ") +
      ResultLine(6, "04", "888             ", "1", "Y", "0000", "NOBODY              ") +
      ResultLine(7, "12", "30200000000011  ", "1", "Y", "0000", "P6                  ") +
      ResultEnd(9);
  put(QStringLiteral("TRI01"), file);

  CapturedReport report;
  const RecvRunSummary s = receive(report);
  // `applied` counts files, not lines.
  EXPECT_EQ(s.applied, 1) << report.refused.join('\n').toStdString();
  // The code "0000" is stored as 0. Accepted registrations become 2 and refused ones 3; accepted
  // terminations become 6 and refused ones 7.
  EXPECT_EQ(consentState("P1"), QStringLiteral("2:1:0:-r"));
  EXPECT_EQ(consentState("P2"), QStringLiteral("2:1:2005:-r"));
  EXPECT_EQ(consentState("P3"), QStringLiteral("7:0:2003:-r"));
  EXPECT_EQ(consentState("P4"), QStringLiteral("3:0:1012:-r"));
  EXPECT_EQ(consentState("P5"), QStringLiteral("6:1:0:-r"));
  EXPECT_EQ(consentState("P6"), QStringLiteral("2:1:0:-r"));
  // Institution B's consent is untouched, because this file names only A.
  EXPECT_EQ(consentState("Q1"), QStringLiteral("1:::--"));
  // The line that matches no consent is named.
  ASSERT_EQ(report.unmatched.size(), 1);
  // "7번째" counts the start record, so the sixth data line is the seventh record.
  EXPECT_TRUE(report.unmatched[0].startsWith(
      QStringLiteral("TRI01: 7번째 레코드: 기관 1000000001, 은행 04, 계좌 888, 납부자번호 NOBODY - 맞는 출금동의가 없어")))
      << report.unmatched[0].toStdString();
  ASSERT_EQ(report.rows.size(), 2u);
  EXPECT_EQ(report.rows[0].KiGwanName, QStringLiteral("기관1"));
  EXPECT_EQ(report.rows[0].InfoName, QStringLiteral("TRI01"));
  EXPECT_EQ(report.rows[0].Kind, 11);
  // 6 of the 7 data lines matched a consent.
  EXPECT_EQ(report.rows[0].Count, 6);
  // An applied file no longer stays in the receive folder.
  EXPECT_FALSE(QFileInfo::exists(recvDir_ + QStringLiteral("TRI01")));
}

TEST_F(ConsentFilesTest, AMalformedResultFileChangesNothingAndStays) {
  standardInstitutions();
  consent(kInstA, "04", "1234567890", "P1", 1);
  consent(kInstA, "11", "3020000000001", "N1", 1);
  consent(kInstA, "04", "1234567899", "T1", 5);  // a termination sent
  const QByteArray good = ResultLine(1, "04", "1234567890      ", "1", "Y", "0000", "P1                  ");
  struct Case {
    const char* name;
    QByteArray file;
    const char* reason;
  };
  const Case cases[] = {
      {"count disagrees", ResultStart(kInstA) + good + ResultEnd(4), "레코드 수"},
      {"code not a number", ResultStart(kInstA) + good +
                                ResultLine(2, "04", "1234567890      ", "1", "N", "00A1", "P1                  ") +
                                ResultEnd(4),
       "결과코드"},
      {"account not a number", ResultStart(kInstA) + good +
                                   ResultLine(2, "11", "302-0000-0000   ", "1", "Y", "0000", "N1                  ") +
                                   ResultEnd(4),
       "계좌번호"},
      {"short record", ResultStart(kInstA) + good.left(50) + "\r\n" + ResultEnd(3), "길이"},
      {"no end record", ResultStart(kInstA) + good, "끝 레코드"},
      {"not a consent result", ResultStart(kInstA, "E1") + good + ResultEnd(3), "1E"},
      // Institution B does not name this file: its consents would stay waiting unseen.
      {"a group of another institution",
       ResultStart(kInstA) + good + ResultEnd(3) + ResultStart(kInstB, "9C", "88") +
           ResultLine(1, "26", "666             ", "1", "Y", "0000", "Q1                  ") + ResultEnd(3),
       "기관코드 2000000002의 출금동의 결과는 이 파일(TRI01)을 받는 기관의 결과가 아닙니다"},
      // One byte of the request kind must not turn a registration into a termination, or back.
      {"a termination answer to a registration", ResultStart(kInstA) + good +
           ResultLine(2, "04", "1234567890      ", "2", "Y", "0000", "P1                  ") + ResultEnd(4),
       "해지 결과이지만 은행 04, 계좌 1234567890, 납부자번호 P1의 출금동의는 해지 신청한 것이 아닙니다"},
      {"a registration answer to a termination", ResultStart(kInstA) + good +
           ResultLine(2, "04", "1234567899      ", "1", "Y", "0000", "T1                  ") + ResultEnd(4),
       "등록 결과이지만 은행 04, 계좌 1234567899, 납부자번호 T1의 출금동의는 등록 신청한 것이 아닙니다 (상태 5)"},
      {"a request kind of neither", ResultStart(kInstA) + good +
           ResultLine(2, "04", "1234567899      ", "9", "Y", "0000", "T1                  ") + ResultEnd(4),
       "신청구분 \"9\"은(는) 등록(1)도 해지(2)도 아닙니다"},
  };
  // Every case must leave the file in place, count as kept, give exactly one refusal naming its
  // reason, and change no consent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(QStringLiteral("TRI01"), c.file);
    CapturedReport report;
    const RecvRunSummary s = receive(report);
    EXPECT_EQ(s.applied, 0);
    EXPECT_EQ(s.kept, 1);
    ASSERT_EQ(report.refused.size(), 1);
    EXPECT_TRUE(report.refused[0].contains(QString::fromUtf8(c.reason))) << report.refused[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(recvDir_ + QStringLiteral("TRI01")));
    EXPECT_EQ(consentState("P1"), QStringLiteral("1:::--"));
    EXPECT_EQ(consentState("T1"), QStringLiteral("5:::--"));
  }
}

TEST_F(ConsentFilesTest, RequestAnsweredByTheOperatorIsReadBack) {
  standardInstitutions();
  consent(kInstA, "04", "1234567890", "PA", 0);
  consent(kInstA, "04", "1234567891", "PB", 4);
  TSendPreparation prep(*dm_, report_);
  ASSERT_TRUE(prep.PrepareSendFiles());
  ASSERT_TRUE(dm_->MarkSent(prep.written()));

  ConsentAnswer answer;
  QString why;
  ASSERT_TRUE(AnswerConsentRequest(read(paths().sendDir + QStringLiteral("Register_1")), {{2, QStringLiteral("2003")}},
                                   answer, &why))
      << why.toStdString();
  EXPECT_EQ(answer.institution, QString::fromLatin1(kInstA));
  EXPECT_EQ(answer.lines, 2);
  EXPECT_EQ(answer.refused, 1);
  put(QStringLiteral("TRI01"), answer.result);
  CapturedReport report;
  EXPECT_EQ(receive(report).applied, 1) << report.refused.join('\n').toStdString();
  // Both consents carry the send date from MarkSent and the receive date from the result.
  EXPECT_EQ(consentState("PA"), QStringLiteral("2:1:0:sr"));
  EXPECT_EQ(consentState("PB"), QStringLiteral("7:0:2003:sr"));

  // Anything else is not answered as a consent file.
  EXPECT_FALSE(AnswerConsentRequest(ResultStart(kInstA) + ResultEnd(2), {}, answer, &why));
}

TEST(ConsentResultText, CodesOfEveryBankAndTheNacfFormatErrors) {
  struct Case {
    const char *code, *bank, *text;
  };
  const Case cases[] = {
      {"", "04", ""},
      {"0", "04", "정상처리"},
      {"2005", "26", "[2005]정상처리-이중신청(동일 납부자번호&동일계좌)"},
      {"1008", "11", "[1008]은행Systme Error"},
      {"10", "12", "[10]해더식별코드"},
      {"33", "11", "[33]END전송레코드수/신규등록의뢰건수/해지등록의뢰건수"},
      {"10", "26", "[10]은행에 문의필요"},
      {"99", "11", "[99]"},
      {"9999", "04", "[9999]은행에 문의필요"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConsentResultText(QString::fromLatin1(c.code), QString::fromLatin1(c.bank)), QString::fromUtf8(c.text))
        << c.code << " at " << c.bank;
}

TEST(ConsentLayouts, EveryRecordTilesItsLength) {
  // An empty string means the fields cover the record's length exactly; otherwise it holds the
  // layout's complaint.
  for (const RecordLayout* l : AllConsentLayouts()) EXPECT_EQ(CheckTiling(*l), QString()) << l->name;
}

}  // namespace

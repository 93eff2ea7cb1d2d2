// Consents on their whole road: entered in the register, their evidence
// uploaded, requested, sent through the send/receive window over the real
// transport library into the embedded mailbox, answered there by the local
// VAN operator with one line refused, received, and seen in the register.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

#include "comm/TfmEdi.h"
#include "comm/ediconfig.h"
#include "comm/edilib.h"
#include "comm/exchangetest.h"
#include "common/paths.h"
#include "consent/TfmTongRegister.h"
#include "consent/evidence.h"
#include "consent/evidencelib.h"
#include "db/accountno.h"
#include "platform/registry.h"
#include "mailboxtest.h"
#include "recvtest.h"
#include "vanoperator.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// Fixture that adds to the mailbox setup a bank-04 institution for consents and the evidence
// settings that the register window's upload reads.
class ConsentRoadTest : public MailboxTest {
 protected:
  // The order matters: the base setup comes first, and the institution and key rows must be in
  // place before ReopenAllTables so the windows opened later see them.
  void SetUp() override {
    MailboxTest::SetUp();
    // A fatal failure in the base setup leaves nothing to build on, so the rest of the setup is
    // skipped.
    if (HasFatalFailure()) return;
    SetEvidenceLibraryDirectory(stageDir());
    sql(QStringLiteral("UPDATE BankCode SET SENDVERSION = '1' WHERE ID = '04'"));
    // CorCode C000000001 is what the register's institution box is searched for, TREGISTEROUT
    // TRO01 is the file the send window must list, and TREGISTERIN TRI01 is the answer the
    // operator must write.
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName, CorCode, BCode, "
                       "TREGISTERIN, TREGISTEROUT, REGISTER_SENDKIGWAN, AUTHSENDTYPE) VALUES ('2', 1, ?, '04', "
                       "'CR0001', 'C000000001', 'BC04', 'TRI01', 'TRO01', 'SK04', '제출')"),
        {QStringLiteral("수납기관")});
    SaveEvidenceKey(*dm_, QStringLiteral("SEND01"), QStringLiteral("KEY1"));
    // The same sender and key go both into the database and into the evidence configuration file.
    ASSERT_TRUE(WriteEvidenceConf(QStringLiteral("SEND01"), QStringLiteral("KEY1")));
    ASSERT_TRUE(dm_->ReopenAllTables());
  }
  void TearDown() override {
    // The evidence directory is cleared before the base teardown so no later test inherits this
    // stage directory.
    SetEvidenceLibraryDirectory({});
    MailboxTest::TearDown();
  }
  // Returns "Status:ResultCD", with IFNULL turning a missing result into an empty tail. For
  // example, "0:" is read before any answer and "7:2003" after the refusal.
  QString state(const char* payer) {
    return scalar(QStringLiteral("SELECT Status || ':' || IFNULL(ResultCD, '') FROM TongRegister WHERE NapbuNO = ?"),
                  {QString::fromLatin1(payer)})
        .toString();
  }
  // A linear scan of the window's table that returns -1 when the payer is absent. Rows are picked
  // by payer because the test does not rely on the grid's order.
  static int rowOf(TfmTongRegister& w, const char* payer) {
    for (int r = 0; r < w.table().rowCount(); ++r)
      if (w.table().valueAt(r, QStringLiteral("NapbuNO")).toString() == QLatin1String(payer)) return r;
    return -1;
  }

};

TEST_F(ConsentRoadTest, EnteredUploadedRequestedSentAnsweredAndReceived) {
  const char* const payers[] = {"P1", "P2", "P3"};
  {
    // This register window lives only in this block and is gone before the send step begins.
    TfmTongRegister w(*dm_);
    for (int i = 0; i < 3; ++i) {
      w.BtnInsertClick();
      // With i from 0 to 2 this gives accounts 123456789010, 123456789011 and 123456789012.
      const QString account = QStringLiteral("12345678901%1").arg(i);
      w.bankBox()->setText(QStringLiteral("04"));
      w.accountBox()->setText(account);
      w.nameBox()->setText(QStringLiteral("김철수"));
      w.payerBox()->setText(QString::fromLatin1(payers[i]));
      w.institutionBox()->setCurrentIndex(w.institutionBox()->findData(QStringLiteral("C000000001")));
      // An account that fails the check makes the save ask for confirmation, so a Yes is queued in
      // advance to keep the save going.
      if (!IsAccountNoValid(QStringLiteral("04"), account)) prompter_.answer(Yes);
      ASSERT_TRUE(w.BtnSaveClick()) << prompter_.lastText().toStdString();
      // Each payer gets an evidence row with SENDSTATE 0. The upload is expected to raise it to 1
      // and the send to 2.
      sql(QStringLiteral("INSERT INTO Evidential (BANKCD, CUSTNO, CMSSERIALNO, ACCTNO, AUTHTYPE, AUTHFILE, SENDSTATE) "
                         "VALUES ('04', 'C000000001', ?, ?, '1', ?, '0')"),
          {QString::fromLatin1(payers[i]), account, QStringLiteral("C000000001_04_%1.jpg").arg(payers[i])});
      // The 200-byte file carries the same name as the AUTHFILE column, so the upload finds a file
      // for every row.
      writeFile(QStringLiteral("AUTHFILE/C000000001_04_%1.jpg").arg(payers[i]), QByteArray(200, 'j'));
    }
    // The third was registered long ago and is now to be terminated.
    sql(QStringLiteral("UPDATE TongRegister SET Status = 2 WHERE NapbuNO = 'P3'"));
    // The state filter is chosen again after the direct SQL change to P3, before rows are picked
    // by payer.
    w.chooseState(-1);

    // Evidence first, then the requests.
    w.selectRows({rowOf(w, "P1"), rowOf(w, "P2"), rowOf(w, "P3")});
    w.BtnEvidenceUploadClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(SENDSTATE) FROM Evidential")).toString(),
              QStringLiteral("1,1,1"));
    // Cleared so lastText below can only come from the register request.
    prompter_.clear();
    w.selectRows({rowOf(w, "P1"), rowOf(w, "P2")});
    // The confirmation is answered Ok in advance. P1 and P2 are registered together, and P3 is
    // terminated on its own.
    prompter_.answer(Ok);
    w.BtnRegisterClick();
    EXPECT_EQ(prompter_.lastText(), QStringLiteral("일괄 등록신청되었습니다."));
    w.selectRows({rowOf(w, "P3")});
    prompter_.answer(Ok);
    w.BtnTerminateClick();
    EXPECT_EQ(prompter_.lastText(), QStringLiteral("일괄 해지신청되었습니다."));
  }
  // After the requests and before any send, P1 reads "0:" and the terminated P3 reads "4:", both
  // with no result code.
  EXPECT_EQ(state("P1"), QStringLiteral("0:"));
  EXPECT_EQ(state("P3"), QStringLiteral("4:"));

  // The send carries the request file and marks exactly what it carried.
  {
    TfmEdi edi(*dm_, kModeSend, false);
    edi.show();
    // Five rounds of events let the window finish the work it starts on opening before the grid is
    // read.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(edi.grid()->rowCount(), 1);
    EXPECT_EQ(edi.grid()->item(0, 1)->text(), QStringLiteral("TRO01"));
    // One file, TRO01, with three lines: the two registrations and the one termination.
    EXPECT_EQ(edi.grid()->item(0, 2)->text(), QStringLiteral("3"));
    edi.sendButton()->click();
    EXPECT_EQ(edi.statusLabel()->text(), QStringLiteral("송신 성공.")) << prompter_.texts().join('\n').toStdString();
    edi.exitButton()->click();
  }
  // The send moves P1 from 0 to 1, P3 from 4 to 5, and every evidence row from 1 to 2.
  EXPECT_EQ(state("P1"), QStringLiteral("1:"));
  EXPECT_EQ(state("P3"), QStringLiteral("5:"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(SENDSTATE) FROM Evidential")).toString(),
            QStringLiteral("2,2,2"));

  // The operator refuses the termination (the third line).
  vanop::AnswerOptions options;
  options.refusals.insert(3, QStringLiteral("2003"));
  const vanop::MailboxRun answered =
      vanop::AnswerMailbox(mailbox(), options, vanop::NamerFromDatabase(dm_->databasePath()),
                           vanop::ConsentNamerFromDatabase(dm_->databasePath()));
  ASSERT_TRUE(answered.problems.isEmpty()) << answered.problems.join('\n').toStdString();
  ASSERT_EQ(answered.written, QStringList{"TRI01"});

  {
    TfmEdi edi(*dm_, kModeReceive, false);
    edi.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(edi.statusIsError()) << edi.statusLabel()->text().toStdString();
    ASSERT_GE(edi.grid()->rowCount(), 1);
    EXPECT_EQ(edi.grid()->item(0, 0)->text(), QStringLiteral("수납기관"));
    EXPECT_EQ(edi.grid()->item(0, 1)->text(), QStringLiteral("TRI01"));
    // The received row lists the institution name, TRI01 and its three lines.
    EXPECT_EQ(edi.grid()->item(0, 2)->text(), QStringLiteral("3"));
    edi.exitButton()->click();
  }
  // The accepted registrations end as "2:0". The refused termination ends as "7:2003", keeping the
  // operator's code.
  EXPECT_EQ(state("P1"), QStringLiteral("2:0"));
  EXPECT_EQ(state("P2"), QStringLiteral("2:0"));
  EXPECT_EQ(state("P3"), QStringLiteral("7:2003"));

  // A fresh register window reads the answered rows from the database.
  TfmTongRegister w(*dm_);
  const QAbstractItemModel* m = w.grid()->model();
  EXPECT_EQ(m->index(rowOf(w, "P1"), 0).data().toString(), QStringLiteral("등록완료"));
  EXPECT_EQ(m->index(rowOf(w, "P1"), 9).data().toString(), QStringLiteral("정상처리"));
  EXPECT_EQ(m->index(rowOf(w, "P3"), 0).data().toString(), QStringLiteral("해지오류"));
  // Column 9 shows a refusal as its code in brackets, followed by a message.
  EXPECT_EQ(m->index(rowOf(w, "P3"), 9).data().toString(), QStringLiteral("[2003]해지신청시 계좌번호 불일치"));
}

}  // namespace

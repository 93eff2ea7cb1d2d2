// Evidence files, their state texts, the library's configuration and the
// upload through the real library against its embedded store.
#include <QFileInfo>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include "consent/consentregister.h"
#include "consent/evidencetest.h"
#include "core.h"
#include "platform/clock.h"
#include "platform/registry.h"

namespace orvan {
namespace {

using test::EvidenceTest;

int mode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QByteArray blanks(int n) { return QByteArray(n, ' '); }
QByteArray pad(const QByteArray& s, int n) { return s + blanks(n - int(s.size())); }

// A data record's 400-byte head, field by field from the record table.
QByteArray head(const char* seq10, const char* business, const QByteArray& jumin13, const QByteArray& payer30,
                const char* bank3, const QByteArray& account20, const char* kind, const QByteArray& ext4,
                const char* size7) {
  QByteArray h = QByteArray("D") + seq10 + blanks(30) + "20261213" + business + pad(jumin13, 13) +
                 pad("C001", 20) + "N" + blanks(10) + pad(payer30, 30) + bank3 + pad(account20, 20) + kind +
                 pad(ext4, 4) + size7 + blanks(241);
  EXPECT_EQ(h.size(), 400);
  return h;
}

class EvidenceFileTest : public EvidenceTest {
 protected:
  void SetUp() override {
    EvidenceTest::SetUp();
    clock_ = std::make_unique<ScopedClock>(QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7)));
  }
  void TearDown() override {
    clock_.reset();
    EvidenceTest::TearDown();
  }
  std::unique_ptr<ScopedClock> clock_;
};

TEST_F(EvidenceFileTest, SubmittedFilesFillTheirRecordsToWholeKilobytes) {
  institution(1, QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("제출"));
  const QByteArray f624(624, 'a'), f625(625, 'b'), f1648(1648, 'c');
  std::vector<SelectedConsent> rows{
      consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("123-45"), QStringLiteral("P-1"),
              QStringLiteral("1234567890")),
      consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("222"), QStringLiteral("P2"),
              QStringLiteral("8001011234567")),
      consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("333"), QStringLiteral("P3"),
              QStringLiteral("800101")),
  };
  evidence(rows[0], QStringLiteral("1"), QStringLiteral("C001_26_P-1.jpeg"), f624);
  evidence(rows[1], QStringLiteral("4"), QStringLiteral("C001_26_P2.mp3"), f625);
  evidence(rows[2], QStringLiteral("6"), QStringLiteral("C001_26_P3.pdf"), f1648);

  QStringList lines;
  const QString name = BuildEvidenceFile(*dm_, QStringLiteral("26"), QStringLiteral("0"), 3, QStringLiteral("C001"),
                                         QStringLiteral("SEND01"), rows, lines);
  EXPECT_EQ(name, QStringLiteral("FB01101213090807_C001.dat"));
  const QByteArray header = QByteArray("H") + "FB0110" + "VKQ" + pad("C001", 20) + "20261213" + pad("SEND01", 30) +
                            "026" + "0000000003" + blanks(943);
  // 400 + 624 = 1024 exactly; 400 + 625 = 1025 -> 2048 (1023 blanks);
  // 400 + 1648 = 2048 with no blanks.
  const QByteArray expected =
      header + head("0000000001", "1", "1234567890", "P1", "026", "12345", "1", "jpeg", "0000624") + f624 +
      head("0000000002", "0", "8001011234567", "P2", "026", "222", "4", "mp3", "0000625") + f625 + blanks(1023) +
      head("0000000003", "0", "800101", "P3", "026", "333", "6", "pdf", "0001648") + f1648 +
      QByteArray("T") + "FB0110" + "0000000003" + blanks(1007);
  EXPECT_EQ(readFile(QStringLiteral("AUTHTEMP/") + name), expected);
  EXPECT_EQ(lines, (QStringList{QString::fromLatin1(pad("P1", 30) + pad("12345", 20) + pad("26", 5) + pad("C001", 20)),
                                QString::fromLatin1(pad("P2", 30) + pad("222", 20) + pad("26", 5) + pad("C001", 20)),
                                QString::fromLatin1(pad("P3", 30) + pad("333", 20) + pad("26", 5) + pad("C001", 20))}));
}

TEST_F(EvidenceFileTest, PartlyExemptInstitutionsSendTheRecordWithoutTheFile) {
  institution(1, QStringLiteral("C001"), QStringLiteral("11"), QStringLiteral("일부면제"));
  // A consent at bank 12 of an institution at 11: one NACF bank.
  const SelectedConsent c = consent(QStringLiteral("C001"), QStringLiteral("12"), QStringLiteral("999"),
                                    QStringLiteral("P9"), QStringLiteral("1234567890123"));
  evidence(c, QStringLiteral("5"), {});
  QStringList lines;
  const QString name = BuildEvidenceFile(*dm_, QStringLiteral("11"), QStringLiteral("1"), 1, QStringLiteral("C001"),
                                         QStringLiteral("SEND01"), {c}, lines);
  ASSERT_FALSE(name.isEmpty());
  const QByteArray expected = QByteArray("H") + "FB0110" + "VKQ" + pad("C001", 20) + "20261213" + pad("SEND01", 30) +
                              "011" + "0000000001" + blanks(943) +
                              head("0000000001", "0", "1234567890123", "P9", "012", "999", "5", "", "0000000") +
                              blanks(624) + QByteArray("T") + "FB0110" + "0000000001" + blanks(1007);
  EXPECT_EQ(readFile(QStringLiteral("AUTHTEMP/") + name), expected);
}

TEST_F(EvidenceFileTest, AnUnreadableEvidenceFileGivesNoUploadFile) {
  institution(1, QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("제출"));
  const SelectedConsent c = consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("1"),
                                    QStringLiteral("P1"), QStringLiteral("800101"));
  evidence(c, QStringLiteral("1"), QStringLiteral("gone.jpg"));
  QStringList lines;
  EXPECT_TRUE(BuildEvidenceFile(*dm_, QStringLiteral("26"), QStringLiteral("0"), 1, QStringLiteral("C001"),
                                QStringLiteral("SEND01"), {c}, lines)
                  .isEmpty());
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("파일을 저장하는 중 오류가 발생 하였습니다.")});
  EXPECT_TRUE(filesIn(QStringLiteral("AUTHTEMP")).isEmpty());
  EXPECT_TRUE(lines.isEmpty());
}

TEST(EvidenceStateText, SevenDaysCountFromTheStartOfTheUploadDay) {
  const struct {
    QDateTime now;
    const char* state;
    const char* date;
    const char* shown;
  } cases[] = {
      {QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0)), "1", "20261206", "사용전"},  // seven days to the second
      {QDateTime(QDate(2026, 12, 13), QTime(0, 0, 1)), "1", "20261206", "전송전"},
      {QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0)), "2", "20261206", "사용후"},
      {QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0)), "2", "20261205", "전송전"},  // eight days
      {QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0)), "1", "20261213", "사용전"},
      {QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0)), "1", "", "전송전"},
      {QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0)), "0", "20261213", "전송전"},
      {QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0)), "", "20261213", "전송전"},
      {QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0)), "1", "2026-12-1", "전송전"},
  };
  for (const auto& c : cases) {
    ScopedClock clock(c.now);
    EXPECT_EQ(EvidenceStateText(QString::fromLatin1(c.state), QString::fromLatin1(c.date)), QString::fromUtf8(c.shown))
        << c.now.toString().toStdString() << " " << c.state << " " << c.date;
  }
}

TEST(EvidenceKinds, SizeLimitsAndFileNames) {
  const EvidenceKind* paper = EvidenceKindByName(QStringLiteral("서면"));
  const EvidenceKind* cert = EvidenceKindByCode(QStringLiteral("2"));
  ASSERT_TRUE(paper && cert);
  EXPECT_EQ(EvidenceSizeProblem(*paper, 307200), QString());
  EXPECT_EQ(EvidenceSizeProblem(*paper, 307201),
            QStringLiteral("파일 사이즈가 큽니다.\r\n서면파일은 300K이하만 사용 가능 합니다."));
  EXPECT_EQ(EvidenceSizeProblem(*cert, 5120), QString());
  EXPECT_EQ(EvidenceSizeProblem(*cert, 5121),
            QStringLiteral("파일 사이즈가 큽니다.\r\n공인인증파일은 5K이하만 사용 가능 합니다."));
  EXPECT_EQ(EvidenceKindByName(QStringLiteral("팩스")), nullptr);
  EXPECT_EQ(EvidenceKindFilter(*paper), QStringLiteral("서면파일 (*.jpg *.jpeg *.gif *.tif)"));
  EXPECT_EQ(SubmissionCode(QStringLiteral("면제")), QStringLiteral("2"));
  EXPECT_EQ(SubmissionCode(QStringLiteral("일부면제")), QStringLiteral("1"));
  EXPECT_EQ(SubmissionCode(QStringLiteral("")), QStringLiteral("0"));
  // Two banks of one payer number keep two files; nothing leaves the folder.
  EXPECT_EQ(EvidenceFileName(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("P-1"), QStringLiteral(".jpg")),
            QStringLiteral("C001_26_P-1.jpg"));
  EXPECT_EQ(EvidenceFileName(QStringLiteral("C001"), QStringLiteral("11"), QStringLiteral("../x y"), QStringLiteral(".wav")),
            QStringLiteral("C001_11_.._x_y.wav"));
  EXPECT_LE(EvidenceFileName(QStringLiteral("C123456789"), QStringLiteral("26"), QString(20, QLatin1Char('9')),
                             QStringLiteral(".jpeg"))
                .size(),
            40);
}

// The longest institution code and payer number with a long extension still
// fit the 40 characters of the row's file name, and two such names that
// differ only at the end stay apart.
TEST(EvidenceKinds, LongNamesAreShortenedToTheColumnAndStayUnique) {
  const QString payer = QString(19, QLatin1Char('9'));
  struct Case {
    const char* extension;
    bool shortened;
  } cases[] = {{".jpg", false}, {".jpeg", false}, {".record", true}, {".evidencefile", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const QString ext = QString::fromLatin1(c.extension);
    const QString a = EvidenceFileName(QStringLiteral("C123456789"), QStringLiteral("26"), payer + QLatin1Char('1'), ext);
    const QString b = EvidenceFileName(QStringLiteral("C123456789"), QStringLiteral("26"), payer + QLatin1Char('2'), ext);
    EXPECT_LE(a.size(), 40);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("C123456789_26_99")));
    EXPECT_EQ(!a.contains(payer + QLatin1Char('1')), c.shortened) << a.toStdString();
    EXPECT_EQ(a, EvidenceFileName(QStringLiteral("C123456789"), QStringLiteral("26"), payer + QLatin1Char('1'), ext));
    EXPECT_TRUE(a.endsWith(c.shortened ? ext.left(8) : ext));
  }
}

// The configuration files of the library.
class EvidenceConfTest : public EvidenceTest {};

TEST_F(EvidenceConfTest, NewFilesAreWrittenForTheOwnerWithVerificationOn) {
  ASSERT_TRUE(WriteEvidenceConf(QStringLiteral(" send01 "), QStringLiteral("abc ")));
  EXPECT_EQ(readFile(QStringLiteral("conf/wyznet.conf")),
            QByteArray("url=file:EvidenceStore\r\ntest_url=file:EvidenceStore\r\n"));
  EXPECT_EQ(readFile(QStringLiteral("conf/org.conf")),
            "timeout=60\r\nlog_level=3\r\nauto_rollback=0\r\nlog_dir=" + home().toUtf8() +
                "conf/log\r\nlog_except=\r\nverify_cert=1\r\nverify_host=1\r\nSEND01=ABC\r\n");
  EXPECT_TRUE(QFileInfo(home() + QStringLiteral("conf/log")).isDir());
  EXPECT_EQ(mode(home() + QStringLiteral("conf")), 0700);
  EXPECT_EQ(mode(home() + QStringLiteral("conf/org.conf")), 0600);
  EXPECT_EQ(mode(home() + QStringLiteral("conf/wyznet.conf")), 0600);
}

TEST_F(EvidenceConfTest, ASenderIdThatWouldChangeAnotherLineIsRefused) {
  const char* const refused[][2] = {{"", "KEY"},        {"  ", "KEY"},       {"A=B", "KEY"}, {"timeout", "KEY"},
                                    {"log_level", "1"}, {"#SEND", "KEY"},    {"SEND01", "K\nverify_cert=0"}};
  for (const auto& r : refused) {
    EXPECT_FALSE(WriteEvidenceConf(QString::fromLatin1(r[0]), QString::fromLatin1(r[1]))) << r[0];
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("conf/org.conf"))) << r[0];
  }
}

TEST_F(EvidenceConfTest, ExistingFilesChangeOnlyInTheSendersKey) {
  Registry::user().writeString(QStringLiteral("Software\\Orvan\\Evidence"), QStringLiteral("URL"),
                               QStringLiteral("https://evidence.example:8443/webapi"));
  const QByteArray wyznet("url=https://kept.example:8443/webapi\n");
  const QByteArray org("timeout=30\nverify_cert=1\n# ours\nSEND01=ABC\nOTHER=XYZ\n");
  writeFile(QStringLiteral("conf/wyznet.conf"), wyznet);
  writeFile(QStringLiteral("conf/org.conf"), org);
  ASSERT_TRUE(WriteEvidenceConf(QStringLiteral("send01"), QStringLiteral("abc")));
  EXPECT_EQ(readFile(QStringLiteral("conf/org.conf")), org);  // same key: not rewritten
  ASSERT_TRUE(WriteEvidenceConf(QStringLiteral("SEND01"), QStringLiteral("NEW")));
  EXPECT_EQ(readFile(QStringLiteral("conf/org.conf")),
            QByteArray("timeout=30\r\nverify_cert=1\r\n# ours\r\nSEND01=NEW\r\nOTHER=XYZ\r\n"));
  ASSERT_TRUE(WriteEvidenceConf(QStringLiteral("SEND02"), QStringLiteral("K2")));
  EXPECT_TRUE(readFile(QStringLiteral("conf/org.conf")).endsWith("OTHER=XYZ\r\nSEND02=K2\r\n"));
  EXPECT_EQ(readFile(QStringLiteral("conf/wyznet.conf")), wyznet);

  // A fresh installation takes the registered server address.
  QFile::remove(home() + QStringLiteral("conf/wyznet.conf"));
  ASSERT_TRUE(WriteEvidenceConf(QStringLiteral("SEND01"), QStringLiteral("NEW")));
  EXPECT_EQ(readFile(QStringLiteral("conf/wyznet.conf")),
            QByteArray("url=https://evidence.example:8443/webapi\r\ntest_url=https://evidence.example:8443/webapi\r\n"));
}

// The upload command against the library's embedded store.
class EvidenceUploadTest : public EvidenceTest {
 protected:
  void SetUp() override {
    EvidenceTest::SetUp();
    institution(1, QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("제출"));
    institution(2, QStringLiteral("C002"), QStringLiteral("26"), QStringLiteral("면제"));
    institution(3, QStringLiteral("C003"), QStringLiteral("11"), QStringLiteral("일부면제"));
    a = consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("100-1"), QStringLiteral("A1"),
                QStringLiteral("800101"));
    b = consent(QStringLiteral("C002"), QStringLiteral("26"), QStringLiteral("200"), QStringLiteral("B1"),
                QStringLiteral("800101"));
    c = consent(QStringLiteral("C003"), QStringLiteral("12"), QStringLiteral("300"), QStringLiteral("C1"),
                QStringLiteral("1234567890"));
    // A payer number with a double-byte character: the state update reads
    // its line by byte positions.
    d = consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("400"), QStringLiteral("가2"),
                QStringLiteral("800101"));
    // An institution's consent at a bank other than the institution's own.
    e = consent(QStringLiteral("C001"), QStringLiteral("20"), QStringLiteral("500"), QStringLiteral("A3"),
                QStringLiteral("800101"));
    evidence(e, QStringLiteral("6"), QStringLiteral("C001_20_A3.pdf"), QByteArray(10, 'z'));
    evidence(a, QStringLiteral("1"), QStringLiteral("C001_26_A1.jpg"), QByteArray(700, 'x'));
    evidence(c, QStringLiteral("5"), {});
    evidence(d, QStringLiteral("2"), QStringLiteral("C001_26_A2.der"), QByteArray(100, 'y'));
  }
  // The upload files the store holds, opened with the key.
  QByteArrayList received(const QString& root, const QString& key = QStringLiteral("KEY1")) {
    QByteArrayList out;
    const QString dir = root + QStringLiteral("/SEND01/received/KQ110/");
    for (const QString& n : QDir(dir).entryList(QDir::Files, QDir::Name)) {
      QFile f(dir + n);
      EXPECT_TRUE(f.open(QIODevice::ReadOnly));
      out << kelvox::Open(f.readAll(), key, QStringLiteral("SEND01")).value_or("not opened");
    }
    return out;
  }
  SelectedConsent a, b, c, d, e;
};

const QString kDone = QStringLiteral(
    "증빙 자료 전송이 완료 되었습니다.\r\n30분 후에 출금 동의 자료를 전송하여야\r\n출금 동의 자료와 증빙 자료 확인시 오류가 "
    "발생 하지 않습니다.\r\n전송하신 증빙자료는 7일 이내에 1회만 사용 가능합니다.");

TEST_F(EvidenceUploadTest, UploadsOneFilePerInstitutionAndMarksTheEvidence) {
  registerKey();
  writeFile(QStringLiteral("AUTHTEMP/stale.dat"), "old");
  ScopedClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)));
  ASSERT_TRUE(UploadSelectedEvidence(*dm_, {a, b, c, d, e}));
  EXPECT_EQ(prompter_.texts(),
            (QStringList{QStringLiteral("C002 기관코드는 증빙자료 면제 업체로 등록되어 있어 전송하지 않고 넘어갑니다."), kDone}));
  EXPECT_EQ(filesIn(QStringLiteral("AUTHTEMP")),
            (QStringList{QStringLiteral("FB01101213100000_C001.dat"), QStringLiteral("FB01101213100000_C003.dat")}));
  // What the store holds opens to exactly the upload files built.
  EXPECT_EQ(received(home() + QStringLiteral("EvidenceStore")),
            (QByteArrayList{readFile(QStringLiteral("AUTHTEMP/FB01101213100000_C001.dat")),
                            readFile(QStringLiteral("AUTHTEMP/FB01101213100000_C003.dat"))}));
  const QByteArray c001 = readFile(QStringLiteral("AUTHTEMP/FB01101213100000_C001.dat"));
  ASSERT_EQ(c001.size(), 1024 + 2048 + 1024 + 1024 + 1024);
  EXPECT_EQ(c001.mid(4096 + 124, 3), QByteArray("020"));  // the third consent's own bank
  // The payer number and account are matched without "-"; the exempt
  // institution's consent has no evidence row to mark.
  EXPECT_EQ(states(), (QStringList{QStringLiteral("A1:1:20261213"), QStringLiteral("A3:1:20261213"),
                                   QStringLiteral("가2:1:20261213"), QStringLiteral("C1:1:20261213")}));
}

// A bank's former codes are one bank: evidence kept under 88 or 21 for a
// consent at 26 is sent, marked, and counts for the registration request.
TEST_F(EvidenceUploadTest, EvidenceUnderAnotherCodeOfTheBankIsSentMarkedAndCounted) {
  registerKey();
  ScopedClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)));
  for (const char* kept : {"88", "21"}) {
    SCOPED_TRACE(kept);
    sql(QStringLiteral("DELETE FROM Evidential"));
    const SelectedConsent at26 = consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("600"),
                                         QStringLiteral("A6"), QStringLiteral("800101"));
    SelectedConsent stored = at26;
    stored.bank = QString::fromLatin1(kept);
    evidence(stored, QStringLiteral("1"), QStringLiteral("C001_%1_A6.jpg").arg(kept), QByteArray(50, 'x'));
    const ConsentRow row{0, QStringLiteral("홍길동"), at26.institution, at26.bank, at26.account, at26.payerNo,
                         at26.juminNo, 0};
    EXPECT_FALSE(ConsentEvidenceUploaded(*dm_, row));
    ASSERT_TRUE(UploadSelectedEvidence(*dm_, {at26}));
    EXPECT_EQ(states(), QStringList{QStringLiteral("A6:1:20261213")});
    EXPECT_TRUE(ConsentEvidenceUploaded(*dm_, row));
    sql(QStringLiteral("DELETE FROM TongRegister WHERE NapbuNO = 'A6'"));
  }
}

// The database busy past its wait after the evidence reached the server:
// the program says so and leaves the evidence unmarked, to be sent again.
TEST_F(EvidenceUploadTest, ALockedDatabaseAfterTheUploadLeavesTheEvidenceUnmarkedAndSaysSo) {
  registerKey();
  ScopedClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)));
  {
    test::DatabaseTrouble trouble(*dm_);
    trouble.lockWrites();
    EXPECT_FALSE(UploadSelectedEvidence(*dm_, {a, d}));
  }
  ASSERT_FALSE(prompter_.texts().isEmpty());
  EXPECT_TRUE(prompter_.texts().last().startsWith(
      QStringLiteral("증빙자료 전송 후 전송상태 저장 중 오류가 발생하였습니다.")))
      << prompter_.texts().last().toStdString();
  EXPECT_EQ(received(home() + QStringLiteral("EvidenceStore")).size(), 1);
  EXPECT_EQ(states(), (QStringList{QStringLiteral("A1:0:"), QStringLiteral("A3:0:"), QStringLiteral("가2:0:"),
                                   QStringLiteral("C1:0:")}));
}

TEST_F(EvidenceUploadTest, NothingSelectedOrAllExemptStillCompletes) {
  registerKey();
  ASSERT_TRUE(UploadSelectedEvidence(*dm_, {}));
  EXPECT_EQ(prompter_.texts(), QStringList{kDone});
  ASSERT_TRUE(UploadSelectedEvidence(*dm_, {b}));
  EXPECT_EQ(prompter_.texts().last(), kDone);
  EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("EvidenceStore/SEND01/received")));
}

TEST_F(EvidenceUploadTest, StopsAtTheFirstProblemAndChangesNothing) {
  const QString notReady = QStringLiteral(
      "증빙 파일 종류가 선택이 안된 자료가 확인 되었습니다.\r\n증빙 자료 파일 관리에서 확인하여 다시 등록하여 주시기 바랍니다.");
  const QString noFile = QStringLiteral(
      "파일이 존재하지 않는 자료가 확인 되었습니다.\r\n증빙 자료 파일 관리에서 확인하여 다시 등록하여 주시기 바랍니다.");
  const SelectedConsent noEvidence = consent(QStringLiteral("C003"), QStringLiteral("11"), QStringLiteral("5"),
                                             QStringLiteral("C5"), QStringLiteral("800101"));
  const struct {
    const char* why;
    std::function<void()> arrange;
    std::vector<SelectedConsent> rows;
    QString message;
  } cases[] = {
      {"no key registered", [] {}, {a},
       QStringLiteral("기관의 증빙키가 등록 되어 있지 않습니다.\r\n환경설정에서 증빙키를 입력하여 주시기 바랍니다.")},
      {"library missing", [this] { registerKey(); SetEvidenceLibraryDirectory(home() + QStringLiteral("none")); }, {a},
       QStringLiteral("송신 관련 libKelvox.so 파일이 존재 하지 않습니다.\r\n고객센터에 문의하십시오.")},
      {"wyznet.conf missing", [this] { registerKey(); QFile::remove(home() + QStringLiteral("conf/wyznet.conf")); }, {a},
       QStringLiteral("송신 관련 wyznet.conf 파일이 정상 생성 되지 않았습니다.\r\n환경설정에서 증빙자료 암호화키 등록을 "
                      "확인해 주시기 바랍니다.")},
      {"org.conf missing", [this] { registerKey(); QFile::remove(home() + QStringLiteral("conf/org.conf")); }, {a},
       QStringLiteral("송신 관련 org.conf 파일이 정상 생성 되지 않았습니다.\r\n환경설정에서 증빙자료 암호화키 등록을 "
                      "확인해 주시기 바랍니다.")},
      // The second institution is not ready: the first one's file is not sent either.
      {"no evidence row", [this] { registerKey(); }, {a, noEvidence}, notReady},
      {"evidence file gone", [this] { registerKey(); QFile::remove(home() + QStringLiteral("AUTHFILE/C001_26_A2.der")); },
       {c, d}, noFile},
      {"server refuses", [this] {
         registerKey();
         writeFile(QStringLiteral("conf/wyznet.conf"), "test_url=https://127.0.0.1:1/webapi\r\n");
       }, {a}, QStringLiteral("증빙자료 전송에 실패 하였습니다.\r\n고객센터에 문의하십시오.")},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.why);
    sql(QStringLiteral("DELETE FROM EvidentialAuthKey"));
    QDir(home() + QStringLiteral("conf")).removeRecursively();
    SetEvidenceLibraryDirectory(qEnvironmentVariable("ORVAN_STAGE_DIR"));
    writeFile(QStringLiteral("AUTHFILE/C001_26_A2.der"), QByteArray(100, 'y'));
    k.arrange();
    const int before = int(prompter_.texts().size());
    EXPECT_FALSE(UploadSelectedEvidence(*dm_, k.rows));
    EXPECT_EQ(prompter_.texts().mid(before), QStringList{k.message});
    EXPECT_EQ(states(), (QStringList{QStringLiteral("A1:0:"), QStringLiteral("A3:0:"), QStringLiteral("가2:0:"),
                                     QStringLiteral("C1:0:")}));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("EvidenceStore/SEND01/received")));
  }
}

}  // namespace
}  // namespace orvan

namespace orvan {
namespace {

// The wrappers' codes for each step that can fail, against the embedded store.
class EvidenceLibraryCodesTest : public test::EvidenceTest {};

TEST_F(EvidenceLibraryCodesTest, EachFailingStepHasItsCode) {
  const QString dir = home();
  EXPECT_EQ(EvidenceSetupStatus(dir), QStringLiteral("2"));
  registerKey();
  EXPECT_EQ(EvidenceSetupStatus(dir), QStringLiteral("0"));
  writeFile(QStringLiteral("AUTHTEMP/up.dat"), "upload");
  writeFile(QStringLiteral("EvidenceStore/SEND01/waiting/KQ421/ANS.dat"), "answer");

  EXPECT_EQ(EvidenceUpload(QStringLiteral("KQ110"), QStringLiteral("up.dat"), dir + QStringLiteral("AUTHTEMP"),
                           QStringLiteral("SEND01"), dir),
            QStringLiteral("0000"));
  EXPECT_EQ(EvidenceUpload(QStringLiteral("KQ110"), QStringLiteral("up.dat"), dir + QStringLiteral("AUTHTEMP"),
                           QStringLiteral("NOBODY"), dir),
            QStringLiteral("2"));
  EXPECT_EQ(EvidenceUpload(QStringLiteral("KQ110"), QStringLiteral("gone.dat"), dir + QStringLiteral("AUTHTEMP"),
                           QStringLiteral("SEND01"), dir),
            QStringLiteral("7"));
  EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ410"), dir, QStringLiteral("SEND01")), QStringLiteral("ERR04=1004"));
  EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ421"), dir, QStringLiteral("NOBODY")), QStringLiteral("ERR01"));
  EXPECT_EQ(EvidenceDownload(QStringLiteral("NONE.dat"), dir + QStringLiteral("AUTHTEMP"), dir, QStringLiteral("SEND01")),
            QStringLiteral("ERR04=1005"));
  EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ421"), dir, QStringLiteral("SEND01")), QStringLiteral("ANS.dat"));
  // The answer cannot be saved into a folder that does not exist; it stays
  // at the server and comes down next time.
  EXPECT_EQ(EvidenceDownload(QStringLiteral("ANS.dat"), dir + QStringLiteral("missing/folder"), dir,
                             QStringLiteral("SEND01")),
            QStringLiteral("ERR05"));
  EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ421"), dir, QStringLiteral("SEND01")), QStringLiteral("ANS.dat"));
  EXPECT_EQ(EvidenceDownload(QStringLiteral("ANS.dat"), dir + QStringLiteral("AUTHTEMP"), dir, QStringLiteral("SEND01")),
            QStringLiteral("0000"));
  EXPECT_EQ(readFile(QStringLiteral("AUTHTEMP/ANS.dat")), QByteArray("answer"));
  EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ421"), dir, QStringLiteral("SEND01")), QStringLiteral("ERR04=1004"));
  writeFile(QStringLiteral("EvidenceStore/SEND01/waiting/KQ421/ANS.dat"), "answer");

  // A name from the server is saved only inside the folder.
  for (const char* name : {"../ANS.dat", "..", "a/b", "a\\b", ""})
    EXPECT_FALSE(IsPlainEvidenceFileName(QString::fromLatin1(name))) << name;
  EXPECT_TRUE(IsPlainEvidenceFileName(QStringLiteral("FB0420_..dat")));
  EXPECT_EQ(EvidenceDownload(QStringLiteral("../ANS.dat"), dir + QStringLiteral("AUTHTEMP"), dir,
                             QStringLiteral("SEND01")),
            QStringLiteral("ERR02"));

  QFile::remove(dir + QStringLiteral("conf/org.conf"));
  EXPECT_EQ(EvidenceSetupStatus(dir), QStringLiteral("3"));
  EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ410"), dir, QStringLiteral("SEND01")), QStringLiteral("ERR00"));
  SetEvidenceLibraryDirectory(dir + QStringLiteral("none"));
  EXPECT_EQ(EvidenceSetupStatus(dir), QStringLiteral("1"));
  registerKey();
  EXPECT_EQ(EvidenceUpload(QStringLiteral("KQ110"), QStringLiteral("up.dat"), dir + QStringLiteral("AUTHTEMP"),
                           QStringLiteral("SEND01"), dir),
            QStringLiteral("1"));
  EXPECT_EQ(EvidenceDownload(QStringLiteral("ANS.dat"), dir + QStringLiteral("AUTHTEMP"), dir, QStringLiteral("SEND01")),
            QStringLiteral("ERR00"));
}

}  // namespace
}  // namespace orvan

// The evidence client library: its sealed files, its store and its C entry
// points against a local store folder. The HTTPS road is tested with the
// evidence server in tests/consent.
#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include "core.h"
#include "kelvox.h"
#include "testsupport.h"

namespace orvan {
namespace {

using kelvox::Answer;
using kelvox::Request;

// Seal must hide and bind at once: the plain bytes may not show in its output, and Open gives them
// back only when key, sender and every sealed byte match; any other case yields an empty optional.
TEST(KelvoxSeal, OpensOnlyWithTheSameKeyAndSenderAndUnchangedBytes) {
  // The Korean word puts multi-byte UTF-8 first, and the 5000 filler bytes make the text long
  // enough that its first 100 bytes form a real pattern to search for.
  const QByteArray plain = QByteArray("증빙") + QByteArray(5000, '\x01');
  const QByteArray sealed = kelvox::Seal(plain, QStringLiteral(" abc123 "), QStringLiteral("send01"));
  ASSERT_FALSE(sealed.isEmpty());
  // The first 100 plain bytes (the six-byte word and 94 filler bytes) appear nowhere in the
  // output, so the content is not carried in the clear.
  EXPECT_EQ(sealed.indexOf(plain.left(100)), -1);
  // The program stores keys and IDs trimmed in capitals; both forms open.
  EXPECT_EQ(kelvox::Open(sealed, QStringLiteral("ABC123"), QStringLiteral("SEND01")), plain);

  // A single bit turned in the middle of the sealed data must be enough for Open to refuse the
  // file.
  QByteArray flipped = sealed;
  flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
  // Each row is one wrong way to open; `why` names it in the failure message.
  const struct {
    const char* why;
    QByteArray data;
    QString key, sender;
  } refused[] = {
      {"wrong key", sealed, QStringLiteral("ABC124"), QStringLiteral("SEND01")},
      {"another sender", sealed, QStringLiteral("ABC123"), QStringLiteral("SEND02")},
      {"changed byte", flipped, QStringLiteral("ABC123"), QStringLiteral("SEND01")},
      {"cut short", sealed.left(sealed.size() - 1), QStringLiteral("ABC123"), QStringLiteral("SEND01")},
      {"not sealed", plain, QStringLiteral("ABC123"), QStringLiteral("SEND01")},
  };
  // Each refusal must be an empty optional: no bytes at all, not even wrong ones.
  for (const auto& c : refused) EXPECT_FALSE(kelvox::Open(c.data, c.key, c.sender)) << c.why;
  // Two seals of one file differ (fresh salt and nonce).
  EXPECT_NE(kelvox::Seal(plain, QStringLiteral("ABC123"), QStringLiteral("SEND01")), sealed);
}

// A file sealed under the older derivation is kept as fixed bytes, so any change that stops such
// files opening fails here.
TEST(KelvoxSeal, FilesOfTheOlderKeyDerivationStillOpen) {
  // Sealed by an earlier release: PBKDF2-SHA256, 20,000 iterations.
  const QByteArray old = QByteArray::fromHex(
      "4b565831000102030405060708090a0b0c0d0e0f6465666768696a6b6c6d6e6f"
      "19359540a23f829f551c28fbd6bacf227375f6beaf07962455bc36dc");
  // The old file opens with the same key and sender as new ones.
  EXPECT_EQ(kelvox::Open(old, QStringLiteral("ABC123"), QStringLiteral("SEND01")), QByteArray("old evidence"));
  // A key one character off is refused, so the older derivation still depends on the key.
  EXPECT_FALSE(kelvox::Open(old, QStringLiteral("ABC124"), QStringLiteral("SEND01")));
  // New files take the current derivation, and one cannot pass for the other.
  QByteArray sealed = kelvox::Seal("new evidence", QStringLiteral("ABC123"), QStringLiteral("SEND01"));
  // The first four bytes name the format, and new seals carry "KVX2".
  EXPECT_TRUE(sealed.startsWith("KVX2"));
  // Relabelling a new file with the older header must not make it open: the header cannot be
  // swapped to have a file read by the other rules.
  sealed.replace(0, 4, "KVX1");
  EXPECT_FALSE(kelvox::Open(sealed, QStringLiteral("ABC123"), QStringLiteral("SEND01")));
}

// Settings and sender keys share one key=value list; SenderKey returns a key only for a name that
// is no known setting and whose value is not empty.
TEST(KelvoxConf, SenderKeysAreTheLinesThatAreNoSetting) {
  const QMap<QString, QString> lines{{QStringLiteral("TIMEOUT"), QStringLiteral("60")},
                                     {QStringLiteral("VERIFY_CERT"), QStringLiteral("1")},
                                     {QStringLiteral("SEND01"), QStringLiteral("key1")},
                                     {QStringLiteral("EMPTY"), QString()}};
  // The sender is trimmed and capitalised before lookup, and the key comes back in capitals: "
  // send01" finds SEND01, whose "key1" is returned as "KEY1".
  EXPECT_EQ(kelvox::SenderKey(lines, QStringLiteral(" send01")), QStringLiteral("KEY1"));
  // "timeout" capitalises to TIMEOUT, a setting, so it gives no key although its line has a value.
  EXPECT_FALSE(kelvox::SenderKey(lines, QStringLiteral("timeout")));
  EXPECT_FALSE(kelvox::SenderKey(lines, QStringLiteral("EMPTY")));
  EXPECT_FALSE(kelvox::SenderKey(lines, QStringLiteral("SEND02")));
}

// store() builds a new Store on every call, so whatever one call leaves for the next must live in
// the files under home()/store.
class KelvoxStoreTest : public test::AppFolderTest {
 protected:
  kelvox::Store store() const {
    // The requests say "send01" while this lookup knows only "SEND01", so the store must
    // capitalise the sender before asking; any other sender has no key and is answered 1001 below.
    return kelvox::Store(home() + QStringLiteral("store"), [](const QString& sender) -> std::optional<QString> {
      if (sender == QLatin1String("SEND01")) return QStringLiteral("KEY1");
      return std::nullopt;
    });
  }
  // An empty type or file name leaves that parameter out entirely, as the SEARCH, DOWNLOAD and
  // RECEIVED requests below need.
  static Request request(const QString& method, const QString& type, const QString& file, QByteArray data = {}) {
    Request r;
    r.sender = QStringLiteral("send01");
    r.params = {{QStringLiteral("WYZ_TXNAME"), QStringLiteral("FILE")}, {QStringLiteral("WYZ_METHOD"), method}};
    if (!type.isEmpty()) r.params.insert(QStringLiteral("WYZ_FILE_TYPE"), type);
    if (!file.isEmpty()) r.params.insert(QStringLiteral("WYZ_FILE"), file);
    r.data = std::move(data);
    return r;
  }
};

TEST_F(KelvoxStoreTest, KeepsOnlyUploadsThatOpenWithTheSendersKey) {
  const QByteArray plain("H FB0110 upload");
  const QByteArray good = kelvox::Seal(plain, QStringLiteral("KEY1"), QStringLiteral("SEND01"));
  const Answer ok = store().handle(request(QStringLiteral("UPLOAD"), QStringLiteral("KQ110"), QStringLiteral("a.dat"), good));
  EXPECT_EQ(ok.code, QStringLiteral("0000"));
  // The stored file equals the sealed upload: the store keeps the sealed bytes, under a sender
  // folder in capitals.
  EXPECT_EQ(readFile(QStringLiteral("store/SEND01/received/KQ110/a.dat")), good);

  Request stranger = request(QStringLiteral("UPLOAD"), QStringLiteral("KQ110"), QStringLiteral("b.dat"), good);
  stranger.sender = QStringLiteral("SEND02");
  Request noTx = request(QStringLiteral("UPLOAD"), QStringLiteral("KQ110"), QStringLiteral("b.dat"), good);
  noTx.params.remove(QStringLiteral("WYZ_TXNAME"));
  // Codes: 1001 for a sender without a key, 1002 for bytes that do not open with the sender's key,
  // 1003 for a malformed request.
  const struct {
    const char* why;
    Request r;
    const char* code;
  } cases[] = {
      {"unknown sender", stranger, "1001"},
      {"wrong key", request(QStringLiteral("UPLOAD"), QStringLiteral("KQ110"), QStringLiteral("b.dat"),
                            kelvox::Seal(plain, QStringLiteral("KEY2"), QStringLiteral("SEND01"))), "1002"},
      {"plain file", request(QStringLiteral("UPLOAD"), QStringLiteral("KQ110"), QStringLiteral("b.dat"), plain), "1002"},
      {"path in the name", request(QStringLiteral("UPLOAD"), QStringLiteral("KQ110"), QStringLiteral("../b.dat"), good), "1003"},
      {"path in the type", request(QStringLiteral("UPLOAD"), QStringLiteral("../x"), QStringLiteral("b.dat"), good), "1003"},
      {"no data", request(QStringLiteral("UPLOAD"), QStringLiteral("KQ110"), QStringLiteral("b.dat")), "1003"},
      {"unknown method", request(QStringLiteral("DELETE"), QStringLiteral("KQ110"), QStringLiteral("b.dat"), good), "1003"},
      {"no transaction name", noTx, "1003"},
  };
  // Each case is handled by a fresh Store, so no refusal depends on an earlier one.
  for (const auto& c : cases) EXPECT_EQ(store().handle(c.r).code, QString::fromLatin1(c.code)) << c.why;
  // No refusal left a file, neither at the normal place nor at the store's top level.
  EXPECT_FALSE(QFile::exists(home() + QStringLiteral("store/SEND01/received/KQ110/b.dat")));
  EXPECT_FALSE(QFile::exists(home() + QStringLiteral("store/b.dat")));
}

// The waiting files are written in plain text, yet each download is opened with KEY1 below, so the
// store seals them for the sender as it hands them out.
TEST_F(KelvoxStoreTest, HandsWaitingFilesOutOnceInNameOrder) {
  // R2 is written before R1, so the order handed out must come from the names, not from the order
  // the files were made.
  writeFile(QStringLiteral("store/SEND01/waiting/KQ410/R2.dat"), "second");
  writeFile(QStringLiteral("store/SEND01/waiting/KQ410/R1.dat"), "first");
  // A file of another type; SEARCH for KQ410 must never offer it.
  writeFile(QStringLiteral("store/SEND01/waiting/KQ421/A1.dat"), "answer");
  QStringList got;
  // Each round searches for the next waiting file, downloads it and acknowledges it with RECEIVED;
  // 1004 means nothing of that type is left.
  for (;;) {
    const Answer found = store().handle(request(QStringLiteral("SEARCH"), QStringLiteral("KQ410"), {}));
    if (found.code != QLatin1String("0000")) {
      EXPECT_EQ(found.code, QStringLiteral("1004"));
      break;
    }
    const QString name = found.params.value(QStringLiteral("WYZ_FILE"));
    const Answer file = store().handle(request(QStringLiteral("DOWNLOAD"), {}, name));
    ASSERT_EQ(file.code, QStringLiteral("0000"));
    got << name + QLatin1Char('=') +
               QString::fromLatin1(kelvox::Open(file.data, QStringLiteral("KEY1"), QStringLiteral("SEND01")).value_or("?"));
    // The cap ends the loop if the store kept offering the same file.
    ASSERT_LT(got.size(), 6);
    // Until the client says it has the file, the file stays waiting.
    if (got.size() == 1) continue;
    EXPECT_EQ(store().handle(request(QStringLiteral("RECEIVED"), {}, name)).code, QStringLiteral("0000"));
  }
  // R1 twice (once unacknowledged, once acknowledged), then R2.
  EXPECT_EQ(got, (QStringList{QStringLiteral("R1.dat=first"), QStringLiteral("R1.dat=first"),
                              QStringLiteral("R2.dat=second")}));
  // An acknowledged file can be neither downloaded nor acknowledged again: 1005.
  EXPECT_EQ(store().handle(request(QStringLiteral("DOWNLOAD"), {}, QStringLiteral("R1.dat"))).code, QStringLiteral("1005"));
  EXPECT_EQ(store().handle(request(QStringLiteral("RECEIVED"), {}, QStringLiteral("R1.dat"))).code, QStringLiteral("1005"));
  // Acknowledging moves the file, still in plain text, to delivered.
  EXPECT_EQ(readFile(QStringLiteral("store/SEND01/delivered/KQ410/R2.dat")), QByteArray("second"));
}

// The C entry points over a local store, with the codes callers test.
class KelvoxLibraryTest : public test::AppFolderTest {
 protected:
  // wyznet.conf points both URLs at the folder EvidenceStore under the application folder, and
  // org.conf mixes settings with the one sender line SEND01=KEY1, as SenderKey expects.
  void SetUp() override {
    AppFolderTest::SetUp();
    writeFile(QStringLiteral("conf/wyznet.conf"), "url=file:EvidenceStore\r\ntest_url=file:EvidenceStore\r\n");
    writeFile(QStringLiteral("conf/org.conf"),
              "timeout=60\r\nlog_level=3\r\nauto_rollback=0\r\nlog_dir=" + home().toUtf8() +
                  "conf/log\r\nlog_except=\r\nverify_cert=1\r\nverify_host=1\r\nSEND01=KEY1\r\n");
    writeFile(QStringLiteral("AUTHTEMP/FB0110.dat"), "upload bytes");
  }
  QByteArray dir() const { return home().toUtf8(); }
  // Every transaction needs a positive handle, the sender set by Cms_Init_TX, then TXNAME and
  // METHOD; each call answers 1 on success, and the caller ends with Cms_Final.
  int32_t begin(const char* method) {
    const int32_t h = Cms_Init(dir().constData(), "test");
    EXPECT_GT(h, 0);
    EXPECT_EQ(Cms_Init_TX(h, "SEND01"), 1);
    EXPECT_EQ(Cms_Set(h, "WYZ_TXNAME", "FILE"), 1);
    EXPECT_EQ(Cms_Set(h, "WYZ_METHOD", method), 1);
    return h;
  }
};

TEST_F(KelvoxLibraryTest, UploadsSearchesAndDownloadsThroughTheLocalStore) {
  int32_t h = begin("UPLOAD");
  // Until Cms_TX has run, the handle reports 9003.
  EXPECT_STREQ(Cms_ResCode(h), "9003");
  Cms_Set(h, "WYZ_FILE_TYPE", "KQ110");
  Cms_Set(h, "WYZ_FILE", "FB0110.dat");
  const QByteArray path = (home() + QStringLiteral("AUTHTEMP/FB0110.dat")).toUtf8();
  // The last argument 1 asks for the file to be sealed before it goes out; the stored copy opens
  // with KEY1 below.
  ASSERT_EQ(Cms_SetFile_Encrypt(h, "WYZ_FILE_DATA", path.constData(), 1), 1);
  EXPECT_EQ(Cms_TX(h), 1);
  EXPECT_STREQ(Cms_ResCode(h), "0000");
  Cms_Final(h);
  EXPECT_EQ(kelvox::Open(readFile(QStringLiteral("EvidenceStore/SEND01/received/KQ110/FB0110.dat")),
                         QStringLiteral("KEY1"), QStringLiteral("SEND01")),
            QByteArray("upload bytes"));
  // Each transaction adds a line of method, type, file and result code to a log named by today's
  // date in log_dir.
  EXPECT_TRUE(readFile(QStringLiteral("conf/log/kelvox_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                       QStringLiteral(".log"))
                  .contains("UPLOAD KQ110 FB0110.dat -> 0000"));

  writeFile(QStringLiteral("EvidenceStore/SEND01/waiting/KQ410/REQ1.dat"), "request");
  h = begin("SEARCH");
  Cms_Set(h, "WYZ_FILE_TYPE", "KQ410");
  Cms_TX(h);
  EXPECT_STREQ(Cms_ResCode(h), "0000");
  EXPECT_STREQ(Cms_Response(h, "WYZ_FILE", 0), "REQ1.dat");
  Cms_Final(h);
  h = begin("DOWNLOAD");
  Cms_Set(h, "WYZ_FILE", "REQ1.dat");
  Cms_TX(h);
  const QByteArray target = (home() + QStringLiteral("AUTHTEMP/REQ1.dat")).toUtf8();
  // Cms_SaveFile_Encrypt writes the opened plain bytes and returns their count: 7, the length of
  // "request".
  EXPECT_EQ(Cms_SaveFile_Encrypt(h, "WYZ_FILE_DATA", target.constData(), 1), 7);
  Cms_Final(h);
  EXPECT_EQ(readFile(QStringLiteral("AUTHTEMP/REQ1.dat")), QByteArray("request"));
  h = begin("SEARCH");
  Cms_Set(h, "WYZ_FILE_TYPE", "KQ410");
  Cms_TX(h);
  // After the download no file of type KQ410 is found any more: 1004.
  EXPECT_STREQ(Cms_ResCode(h), "1004");
  Cms_Final(h);
}

// The order of the checks shows: an unknown handle gives -1, a call out of order or a bad argument
// -2, a missing file -3, and an existing file offered without sealing -4.
TEST_F(KelvoxLibraryTest, RefusesWhatItCannotDo) {
  // Each entry point's failure values.
  EXPECT_EQ(Cms_Init_TX(9999, "SEND01"), -1);
  EXPECT_EQ(Cms_Set(9999, "A", "B"), -1);
  EXPECT_EQ(Cms_TX(9999), -1);
  EXPECT_STREQ(Cms_ResCode(9999), "");
  const int32_t h = Cms_Init(dir().constData(), "test");
  ASSERT_GT(h, 0);
  EXPECT_EQ(Cms_TX(h), -2);
  // Before a sender is set, even a missing file gives -2: the handle's state is checked before the
  // path.
  EXPECT_EQ(Cms_SetFile_Encrypt(h, "WYZ_FILE_DATA", "/nonexistent", 1), -2);
  EXPECT_EQ(Cms_Init_TX(h, "SEND02"), -2);
  // A setting's name is no sender, although org.conf has a line for it.
  EXPECT_EQ(Cms_Init_TX(h, "TIMEOUT"), -2);
  // The lower-case sender is accepted, matching SenderKey.
  ASSERT_EQ(Cms_Init_TX(h, "send01"), 1);
  EXPECT_EQ(Cms_Set(h, "", "x"), -2);
  EXPECT_EQ(Cms_SetFile_Encrypt(h, "WYZ_FILE_DATA", "/nonexistent/file", 1), -3);
  const QByteArray path = (home() + QStringLiteral("AUTHTEMP/FB0110.dat")).toUtf8();
  EXPECT_EQ(Cms_SetFile_Encrypt(h, "WYZ_FILE_DATA", path.constData(), 0), -4);
  // Saving a file before any transaction has run gives -2.
  EXPECT_EQ(Cms_SaveFile_Encrypt(h, "WYZ_FILE_DATA", path.constData(), 1), -2);
  Cms_Set(h, "WYZ_TXNAME", "FILE");
  Cms_Set(h, "WYZ_METHOD", "SEARCH");
  Cms_Set(h, "WYZ_FILE_TYPE", "KQ410");
  // Cms_TX returns 1 because the store answered; the answer itself, 1004, is read from the result
  // code.
  EXPECT_EQ(Cms_TX(h), 1);
  EXPECT_STREQ(Cms_ResCode(h), "1004");
  Cms_Final(h);
  // After Cms_Final the handle is unknown again.
  EXPECT_STREQ(Cms_ResCode(h), "");

  // A configuration that names no usable server.
  for (const char* wyz : {"url=ftp://host/x\r\n", "test_url=\r\n", "url=http://127.0.0.1:8443/webapi\r\n"}) {
    writeFile(QStringLiteral("conf/wyznet.conf"), wyz);
    EXPECT_EQ(Cms_Init(dir().constData(), "test"), -1) << wyz;
  }
  QFile::remove(home() + QStringLiteral("conf/wyznet.conf"));
  // Without wyznet.conf, Cms_Init fails as for an unusable URL.
  EXPECT_EQ(Cms_Init(dir().constData(), "test"), -1);
}

TEST_F(KelvoxLibraryTest, AnUnreachableServerIsNotAnAnswer) {
  // Only test_url is written and Cms_Init with "test" accepts it, so in that mode this is the
  // entry it reads.
  writeFile(QStringLiteral("conf/wyznet.conf"), "test_url=https://127.0.0.1:1/webapi\r\n");
  const int32_t h = begin("SEARCH");
  Cms_Set(h, "WYZ_FILE_TYPE", "KQ410");
  // No store answered, so Cms_TX gives -3 and the code is 9001, not an answer such as 1004.
  EXPECT_EQ(Cms_TX(h), -3);
  EXPECT_STREQ(Cms_ResCode(h), "9001");
  Cms_Final(h);
}

}  // namespace
}  // namespace orvan

namespace orvan {
namespace {

// ParseHttpRequest judges the bytes received so far: Ready, Incomplete (wait for more), Refused,
// TooLarge or NotFound.
TEST(KelvoxHttp, TheServerReadsOnlyWholeWellFormedRequests) {
  const QByteArray head = "POST /webapi HTTP/1.1\r\nHost: x\r\nX-Wyz-Sender: send01\r\n"
                          "X-Wyz-Params: WYZ_METHOD=UPLOAD&WYZ_FILE=a%20b.dat\r\n";
  const QByteArray whole = head + "Content-Length: 5\r\n\r\nabcde";
  const kelvox::HttpRequest ready = kelvox::ParseHttpRequest(whole);
  ASSERT_EQ(ready.state, kelvox::HttpRequest::Ready);
  EXPECT_EQ(ready.request.sender, QStringLiteral("send01"));
  // Parameter values are percent-decoded: "a%20b.dat" becomes "a b.dat".
  EXPECT_EQ(ready.request.params.value(QStringLiteral("WYZ_FILE")), QStringLiteral("a b.dat"));
  EXPECT_EQ(ready.request.data, QByteArray("abcde"));

  const struct {
    const char* why;
    QByteArray bytes;
    kelvox::HttpRequest::State state;
  } cases[] = {
      {"head not finished", head, kelvox::HttpRequest::Incomplete},
      {"body not finished", head + "Content-Length: 6\r\n\r\nabcde", kelvox::HttpRequest::Incomplete},
      {"no length: no body", head + "\r\n", kelvox::HttpRequest::Ready},
      {"negative length", head + "Content-Length: -1\r\n\r\n", kelvox::HttpRequest::Refused},
      {"length not a number", head + "Content-Length: 5x\r\n\r\nabcde", kelvox::HttpRequest::Refused},
      {"length too large", head + "Content-Length: 999999999999\r\n\r\n", kelvox::HttpRequest::TooLarge},
      {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n", kelvox::HttpRequest::Refused},
      {"endless head", "POST /webapi HTTP/1.1\r\n" + QByteArray(kelvox::kLargestHead + 1, 'x'),
       kelvox::HttpRequest::TooLarge},
      {"another path", "POST /other HTTP/1.1\r\nContent-Length: 0\r\n\r\n", kelvox::HttpRequest::NotFound},
      {"another method", "GET /webapi HTTP/1.1\r\n\r\n", kelvox::HttpRequest::NotFound},
      {"garbage", "\r\n\r\n", kelvox::HttpRequest::NotFound},
  };
  // A length too large and an endless head are TooLarge, kept apart from malformed requests, which
  // are Refused.
  for (const auto& c : cases) EXPECT_EQ(kelvox::ParseHttpRequest(c.bytes).state, c.state) << c.why;

  // The head is judged before the body arrives: sender, values, proof and
  // declared length are there while the body is still on its way.
  const kelvox::HttpRequest early =
      kelvox::ParseHttpRequest(head + "X-Wyz-Proof: 1.ab.cd\r\nContent-Length: 300\r\n\r\nabc");
  EXPECT_EQ(early.state, kelvox::HttpRequest::Incomplete);
  // headRead is set while the body is Incomplete, so a server can check proof and length before
  // reading the 300 bytes.
  EXPECT_TRUE(early.headRead);
  EXPECT_EQ(early.request.proof, QByteArray("1.ab.cd"));
  EXPECT_EQ(early.request.length, 300);
  EXPECT_EQ(early.request.sender, QStringLiteral("send01"));
}

// A proof ties sender, method, file, type and body length to a time; CheckProof returns the
// proof's nonce when all hold and an empty array otherwise.
TEST(KelvoxProof, HoldsOnlyForTheSameKeyRequestAndTime) {
  Request r{QStringLiteral("SEND01"),
            {{QStringLiteral("WYZ_METHOD"), QStringLiteral("DOWNLOAD")}, {QStringLiteral("WYZ_FILE"), QStringLiteral("A.dat")}},
            {},
            {},
            0};
  const qint64 now = 1'800'000'000;
  r.proof = kelvox::MakeProof(r, QStringLiteral("KEY1"), now);
  // The key is trimmed and capitalised, and 30 seconds later is still inside the window.
  const QByteArray nonce = kelvox::CheckProof(r, QStringLiteral(" key1 "), now + 30);
  EXPECT_EQ(nonce.size(), 32);

  auto changed = [&r](const std::function<void(Request&)>& change) {
    Request c = r;
    change(c);
    return c;
  };
  QByteArray flipped = r.proof;
  // The last character is swapped between '0' and '1', so it always changes.
  flipped[flipped.size() - 1] = flipped.endsWith('0') ? '1' : '0';
  const struct {
    const char* why;
    Request request;
    QString key;
    qint64 now;
  } refused[] = {
      {"wrong key", r, QStringLiteral("KEY2"), now},
      {"another sender", changed([](Request& c) { c.sender = QStringLiteral("SEND02"); }), QStringLiteral("KEY1"), now},
      {"another method", changed([](Request& c) { c.params[QStringLiteral("WYZ_METHOD")] = QStringLiteral("RECEIVED"); }),
       QStringLiteral("KEY1"), now},
      {"another file", changed([](Request& c) { c.params[QStringLiteral("WYZ_FILE")] = QStringLiteral("B.dat"); }),
       QStringLiteral("KEY1"), now},
      {"another type", changed([](Request& c) { c.params[QStringLiteral("WYZ_FILE_TYPE")] = QStringLiteral("KQ410"); }),
       QStringLiteral("KEY1"), now},
      {"another length", changed([](Request& c) { c.length = 1; }), QStringLiteral("KEY1"), now},
      {"too old", r, QStringLiteral("KEY1"), now + kelvox::kProofWindow + 1},
      {"from the future", r, QStringLiteral("KEY1"), now - kelvox::kProofWindow - 1},
      {"no proof", changed([](Request& c) { c.proof.clear(); }), QStringLiteral("KEY1"), now},
      {"changed digit", changed([&](Request& c) { c.proof = flipped; }), QStringLiteral("KEY1"), now},
      {"upper-case digits", changed([](Request& c) { c.proof = c.proof.toUpper(); }), QStringLiteral("KEY1"), now},
      {"time with a sign", changed([](Request& c) { c.proof.prepend('+'); }), QStringLiteral("KEY1"), now},
      {"garbage", changed([](Request& c) { c.proof = "..."; }), QStringLiteral("KEY1"), now},
  };
  // Every refusal is the same empty result, whatever went wrong.
  for (const auto& c : refused) EXPECT_TRUE(kelvox::CheckProof(c.request, c.key, c.now).isEmpty()) << c.why;

  // The form on the wire is fixed: client and server of different releases
  // must agree on it.
  Request search{QStringLiteral("send01"),
                 {{QStringLiteral("WYZ_METHOD"), QStringLiteral("SEARCH")},
                  {QStringLiteral("WYZ_FILE_TYPE"), QStringLiteral("KQ410")}},
                 {},
                 "1800000000.0123456789abcdef0123456789abcdef."
                 "15734069c3f73cfd3245c5190614c2c6ecca3d3cccfdde93d7757f048f896e58",
                 0};
  // A proof fixed as text must still check, and the nonce returned is its middle field.
  EXPECT_EQ(kelvox::CheckProof(search, QStringLiteral("KEY1"), 1'800'000'000),
            QByteArray("0123456789abcdef0123456789abcdef"));

  // A proof counts once; a nonce is forgotten only after its proof expired.
  kelvox::ReplayGuard guard;
  EXPECT_TRUE(guard.firstUse(nonce, now));
  // At exactly now plus the window the nonce is still remembered, so the same proof is refused.
  EXPECT_FALSE(guard.firstUse(nonce, now + kelvox::kProofWindow));
  // Another nonce is unaffected.
  EXPECT_TRUE(guard.firstUse("other", now));
}

}  // namespace
}  // namespace orvan

// The NACF transfer-status window against a local web server that keeps
// every request byte it gets: what is posted, what is shown, and that a
// window without a login ID asks nothing.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <functional>

#include "comm/ediconfig.h"
#include "platform/registry.h"
#include "testsupport.h"
#include "webstatus/Tfrm_NacfStat.h"

using namespace orvan;

namespace {

// Pumps the event loop in 20 ms slices, since sockets and the web engine only progress there.
// done() is checked once more after the deadline so the result reflects the last pump.
bool waitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// head stops before the blank line's CR LF pair; body is exactly Content-Length bytes.
struct Recorded {
  QByteArray head;  // request line and header lines, up to the blank line
  QByteArray body;
};

// Answers every complete request with the page it is given and keeps the
// request as it came off the wire.
class RecordingServer {
 public:
  // Listening on port 0 lets the system pick a free port, which host() reports. Each connection
  // gets a heap buffer that lives until that socket disconnects.
  explicit RecordingServer(QByteArray page) : page_(std::move(page)) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        auto* buffer = new QByteArray;
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
          *buffer += s->readAll();
          // Without the header terminator more bytes are needed, so the handler waits for the next
          // readyRead.
          const qsizetype end = buffer->indexOf("\r\n\r\n");
          if (end < 0) return;
          qsizetype length = 0;
          for (const QByteArray& line : buffer->left(end).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
          // end + 4 skips the CR LF CR LF; the reply waits until the whole body has arrived.
          if (buffer->size() < end + 4 + length) return;
          requests_.push_back({buffer->left(end), buffer->mid(end + 4, length)});
          buffer->clear();
          // Each reply closes its connection, so every request the engine sends arrives on a fresh
          // socket and buffer.
          s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                   QByteArray::number(page_.size()) + "\r\nConnection: close\r\n\r\n" + page_);
          s->disconnectFromHost();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
          delete buffer;
          s->deleteLater();
        });
      }
    });
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
  }
  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }
  const std::vector<Recorded>& requests() const { return requests_; }
  // Requests for the status page; the engine may also ask for an icon.
  std::vector<Recorded> posts() const {
    std::vector<Recorded> out;
    for (const Recorded& r : requests_)
      if (r.head.startsWith("POST ")) out.push_back(r);
    return out;
  }

 private:
  QTcpServer server_;
  QByteArray page_;
  std::vector<Recorded> requests_;
};

// The page's body colour is the one darkShare looks for, and the large font makes the text a small
// share of the view.
const QByteArray kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head>"
    "<body style=\"margin:0;background:#1b5e20;color:#fff;font-size:40px\">"
    "<h1>\xEB\x86\x8D\xED\x98\x91 \xEC\x9D\xB4\xEC\xB2\xB4 \xEC\x83\x81\xED\x99\xA9</h1></body></html>";

class NacfStatWindowTest : public test::AppFolderTest {
 protected:
  // InitEdiConfig runs after the base SetUp so the configuration is read from the fixture's
  // folder.
  void SetUp() override {
    test::AppFolderTest::SetUp();
    InitEdiConfig();
  }
  // The window reads this login when it is constructed, so it must be written before the window is
  // created.
  static void setLogin(const QString& id) {
    Registry::user().writeString(EdiUserInfoKey(), QStringLiteral("LoginID"), id);
  }
};

// The window posts from its constructor, so requested() is already true. "A&B C" must arrive
// form-encoded as A%26B+C.
TEST_F(NacfStatWindowTest, PostsTheEncodedFormAndShowsThePage) {
  setLogin(QStringLiteral("A&B C"));
  RecordingServer server(kPage);
  QPointer<Tfrm_NacfStat> w = new Tfrm_NacfStat(nullptr, server.host());
  ASSERT_TRUE(w->requested());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("농협이체상황조회"));
  QSignalSpy loaded(w->view(), &QWebEngineView::loadFinished);
  w->show();
  ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }, 30000)) << "the page never finished loading";
  EXPECT_TRUE(loaded.first().first().toBool());

  const std::vector<Recorded> posts = server.posts();
  ASSERT_EQ(posts.size(), 1u);
  const Recorded& r = posts.front();
  // Every header line ends with CR LF: no bare line feed, carriage return
  // or zero byte anywhere in the head.
  const QList<QByteArray> lines = r.head.split('\n');
  // head ends without the last header's CR LF, so its final piece is skipped. Equal CR and LF
  // counts also rule out a bare carriage return.
  for (int i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(lines[i].endsWith('\r')) << lines[i].toStdString();
  EXPECT_FALSE(r.head.contains('\0'));
  EXPECT_EQ(r.head.count('\r'), r.head.count('\n'));
  // trimmed() drops the trailing CR so header values compare cleanly.
  QList<QByteArray> headers = r.head.split('\n');
  for (QByteArray& h : headers) h = h.trimmed();
  EXPECT_EQ(headers.first(), QByteArray("POST /NHB/nhb_iche.jsp HTTP/1.1"));
  QList<QByteArray> contentTypes;
  QByteArray host, length;
  for (const QByteArray& h : headers) {
    const QByteArray name = h.left(h.indexOf(':')).toLower();
    if (name == "content-type") contentTypes << h;
    if (name == "host") host = h.mid(h.indexOf(':') + 1).trimmed();
    if (name == "content-length") length = h.mid(h.indexOf(':') + 1).trimmed();
  }
  // Exactly one Content-Type header is allowed, not a duplicate.
  EXPECT_EQ(contentTypes, QList<QByteArray>{"Content-Type: application/x-www-form-urlencoded"});
  EXPECT_EQ(host, server.host().toLatin1());
  EXPECT_EQ(r.body, QByteArray("USER_ID=A%26B+C&SEC_KEY=5831902746"));
  // The declared length must equal the body the server actually received.
  EXPECT_EQ(length, QByteArray::number(r.body.size()));

  // What the window shows is the page: mostly its green background (not
  // white, not an empty black surface).
  QImage shot;
  // Samples every fourth pixel in both directions and counts pixels within 11 of the page colour
  // on each channel. It divides by the number of samples; a 600×400 view gives 150 × 100 = 15000.
  // A fresh grab on each call lets the wait below catch rendering that lags loadFinished.
  auto darkShare = [&] {
    shot = w->view()->grab().toImage();
    if (shot.isNull()) return 0.0;
    qint64 dark = 0;
    for (int y = 0; y < shot.height(); y += 4)
      for (int x = 0; x < shot.width(); x += 4)
        if (const QRgb p = shot.pixel(x, y);
            qAbs(qRed(p) - 0x1b) < 12 && qAbs(qGreen(p) - 0x5e) < 12 && qAbs(qBlue(p) - 0x20) < 12)
          ++dark;
    return double(dark) / double(((shot.height() + 3) / 4) * ((shot.width() + 3) / 4));
  };
  EXPECT_TRUE(waitUntil([&] { return darkShare() > 0.6; }, 15000)) << "share of the page's colour: " << darkShare();
  if (const QByteArray dir = qgetenv("SCREENSHOT_DIR"); !dir.isEmpty())
    shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("nacf_status_test.png")));
  // The QPointer is still set here, so the window is deleted explicitly.
  delete w;
}

// Two windows post independently: the server sees two POSTs with the same body, and both windows
// stay open.
TEST_F(NacfStatWindowTest, EachWindowAsksOnItsOwn) {
  setLogin(QStringLiteral("ORV01"));
  RecordingServer server(kPage);
  std::unique_ptr<Tfrm_NacfStat> a(new Tfrm_NacfStat(nullptr, server.host()));
  std::unique_ptr<Tfrm_NacfStat> b(new Tfrm_NacfStat(nullptr, server.host()));
  a->show();
  b->show();
  ASSERT_TRUE(waitUntil([&] { return server.posts().size() == 2; }, 30000));
  for (const Recorded& r : server.posts()) EXPECT_EQ(r.body, QByteArray("USER_ID=ORV01&SEC_KEY=5831902746"));
  EXPECT_TRUE(a->isVisible());
  EXPECT_TRUE(b->isVisible());
}

// Without a login the constructor shows one message, sends nothing and schedules its own deletion.
// The QPointer therefore becomes null once events run.
TEST_F(NacfStatWindowTest, NoLoginIdSaysSoOnceAndAsksNothing) {
  RecordingServer server(kPage);
  QPointer<Tfrm_NacfStat> w = new Tfrm_NacfStat(nullptr, server.host());
  EXPECT_FALSE(w->requested());
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("통신환경 설정에 상용자 ID가 등록되지 않았습니다.")});
  // The window closes itself and is gone once its creation is over.
  EXPECT_TRUE(waitUntil([&] { return w.isNull(); }, 5000));
  // The condition is never true, so this simply waits 1.5 s for any late request before checking
  // that none came.
  waitUntil([] { return false; }, 1500);
  EXPECT_TRUE(server.requests().empty());
}

// A page calling window.close() must close and delete the window. The final delete does nothing
// when the pointer is already null.
TEST_F(NacfStatWindowTest, APageThatClosesItselfClosesTheWindow) {
  setLogin(QStringLiteral("ORV01"));
  RecordingServer server("<!DOCTYPE html><html><body><script>window.close();</script></body></html>");
  QPointer<Tfrm_NacfStat> w = new Tfrm_NacfStat(nullptr, server.host());
  w->show();
  EXPECT_TRUE(waitUntil([&] { return w.isNull(); }, 30000));
  delete w.data();
}

}  // namespace

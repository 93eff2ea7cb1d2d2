#include "webstatus/Tfrm_NacfStat.h"

#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include "comm/ediconfig.h"
#include "comm/nacfstatus.h"
#include "common/messages.h"
#include "widgets/businesswindows.h"

namespace orvan {

void PrepareWebEngine() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  auto add = [&flags](const QByteArray& flag) {
    if (flags.contains(flag)) return;
    if (!flags.isEmpty()) flags += ' ';
    flags += flag;
  };
  if (geteuid() == 0) {
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    add("--no-sandbox");
  }
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) add("--disable-gpu");
  if (!flags.isEmpty()) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

Tfrm_NacfStat::Tfrm_NacfStat(QWidget* parent, const QString& host) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("frm_NacfStat"));
  setWindowTitle(QStringLiteral("농협이체상황조회"));
  setAttribute(Qt::WA_DeleteOnClose);
  setGeometry(281, 154, 661, 775);
  FormCreate(host);
}

void Tfrm_NacfStat::FormCreate(const QString& host) {
  loginId_ = ReadEdiLoginID();
  if (loginId_.isEmpty()) {
    InfoBox(QStringLiteral("통신환경 설정에 상용자 ID가 등록되지 않았습니다."));
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  // The browser engine starts only for a window that asks something.
  PrepareWebEngine();
  web = new QWebEngineView(this);
  web->setObjectName(QStringLiteral("web"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(web);
  // The page may ask to be closed (window.close()); the window goes with it.
  connect(web->page(), &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
  const NacfStatusRequest r = BuildNacfStatusRequest(host.isEmpty() ? NacfStatusHost() : host, loginId_);
  QWebEngineHttpRequest request(r.url, QWebEngineHttpRequest::Post);
  request.setHeader("Content-Type", kNacfStatusContentType);
  request.setPostData(r.body);
  web->load(request);
  requested_ = true;
}

namespace {

// The main window opens it by this key; a window that asked nothing is
// already on its way out and is not handed back.
const BusinessWindowRegistration registration("NacfStat", [](TFbDM*, QWidget* parent) -> QWidget* {
  auto* w = new Tfrm_NacfStat(parent);
  return w->requested() ? w : nullptr;
});

}  // namespace

}  // namespace orvan

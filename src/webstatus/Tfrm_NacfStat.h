#pragma once
// "농협이체상황조회": the VAN operator's page of the company's NACF
// transfers, asked for with the user's login ID and shown as it comes.
// Nothing of the page is read or kept. Each use of the menu entry makes a
// window of its own, beside the main window until it is closed.
#include <QWidget>

class QWebEngineView;

namespace orvan {

class Tfrm_NacfStat : public QWidget {
  Q_OBJECT

 public:
  // The login ID is read now; without one the window says so, asks
  // nothing and closes itself once the caller's event handling returns.
  // `host` overrides where the page is asked for (tests); empty takes the
  // setting.
  explicit Tfrm_NacfStat(QWidget* parent = nullptr, const QString& host = {});

  // False when no request was made (no login ID): the window is closing.
  bool requested() const { return requested_; }
  QString loginId() const { return loginId_; }
  QWebEngineView* view() const { return web; }  // null when nothing was asked

 private:
  void FormCreate(const QString& host);

  QWebEngineView* web = nullptr;
  QString loginId_;
  bool requested_ = false;
};

// The browser engine's start-up switches for where it runs: without the
// sandbox as root (the engine refuses otherwise) and without the GPU on a
// display that has none. Only switches the user has not set are added; to
// be called before the first page is made.
void PrepareWebEngine();

}  // namespace orvan

#pragma once
// The operator's NACF transfer-status page: the form the program posts
// (login ID and security key) answered with the NACF transfer batches that
// login has sent into the mailbox, in Korean, with counts, amounts and how
// far each got. A small HTTP server on the loopback serves it while the
// operator watches the mailbox.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include "vanoperator.h"

class QTcpServer;
class QTcpSocket;

namespace orvan::vanop {

struct StatusReply {
  int status = 200;  // HTTP status
  QByteArray html;   // UTF-8
};

// One NACF batch as the page lists it.
struct NacfSentBatch {
  QString sentAt;    // the exchange's time stamp folder
  QString sendName;  // from the block's header line
  QString corCode, bankId;
  qint64 batchId = -1;
  QString trsDate;  // YYYY-MM-DD, as the start record gives it
  int lines = 0, refused = 0;
  qint64 total = 0, refusedWon = 0;
  bool answered = false;  // the operator has answered the exchange
};

// Every NACF block the login sent, oldest exchange first; refusals as the
// operator answers them.
QList<NacfSentBatch> NacfSentBatches(const QString& loginDir, const AnswerOptions& options);

// The page for a posted form body; the login's mailbox is looked up under
// the application folder.
StatusReply NacfStatusPage(const QString& applicationDir, const QByteArray& formBody, const AnswerOptions& options);

class StatusServer : public QObject {
  Q_OBJECT

 public:
  StatusServer(QString applicationDir, AnswerOptions options, QObject* parent = nullptr);
  // On the loopback; port 0 takes a free one. False with the reason.
  bool listen(quint16 port, QString* why = nullptr);
  quint16 port() const;

 private:
  void serve(QTcpSocket* socket);

  QString applicationDir_;
  AnswerOptions options_;
  QTcpServer* server_ = nullptr;
  QHash<QTcpSocket*, QByteArray> pending_;
};

// Waits the given seconds while the status server (and anything else of the
// event loop) keeps answering.
void WaitServing(int seconds);

}  // namespace orvan::vanop

#pragma once
// The clearing institution's side of post-audit requests, as the local
// evidence server plays it: requests queued for a sender, the answers it
// uploads checked, and a response queued for each answer.
#include <QMap>
#include <QString>
#include <vector>

namespace evidenceserver {

struct AuditItem {
  QString payerNo, account, bank, gubn = QStringLiteral("1"), saupNo, custNo;
};
struct AuditRequest {
  QString custNo, date, vanId, bank;
  std::vector<AuditItem> items;
};

// The request file (400-byte records: head, items numbered from 1).
QByteArray AuditRequestFile(const AuditRequest& request);
// Puts a request where the sender's next search finds it (written aside and
// moved in whole). The file's name, empty with *error set on failure.
QString QueueAuditRequest(const QString& root, const QString& sender, const AuditRequest& request, QString* error);

// Items the clearing institution refuses in the answers of a sender, by
// item number: "<root>/<sender>/clearing/refuse", "number=code" lines.
bool SetAuditRefusals(const QString& root, const QString& sender, const QMap<int, QString>& codes, QString* error);
QMap<int, QString> AuditRefusals(const QString& root, const QString& sender);

// The outcome of checking one answer (plain bytes).
struct AnswerCheck {
  bool readable = false;          // head, items and trailer in their places
  QString custNo, date, vanId, bank;
  QMap<int, QString> codes;       // item number -> response code
};
// Reads an answer: every item must carry its file ("Y", an extension and
// a size its bytes fill); an item without one gets "E002", a refused
// item its chosen code, the others "0000".
AnswerCheck CheckAuditAnswer(const QByteArray& answer, const QMap<int, QString>& refusals);
// The response file: the head of the request, one record per item with its
// code, and a trailer whose flag is "Y" when every item is "0000".
QByteArray AuditResponseFile(const AnswerCheck& check);
// Opens the sealed answer held under received/KQ420/<name> with the key,
// checks it and queues the response. False with *error when the answer
// cannot be opened or read (nothing queued).
bool RespondToAuditAnswer(const QString& root, const QString& sender, const QString& key, const QString& name,
                          QString* error);

}  // namespace evidenceserver

/*
 * Builds and reads the fixed-width files of a post-audit exchange and keeps them in a per-sender
 * folder. Records are 400 bytes of CP949 text, and their fields are placed at 1-based byte
 * positions. Requests and responses are assembled from blank records, while answers are read in
 * 1024-byte units. A request is queued into waiting/KQ410, and refusal codes live in
 * clearing/refuse. An uploaded answer under received/KQ420 is opened with the sender's key,
 * checked against those refusals, and its response is queued into waiting/KQ421. Queuing writes
 * into a staging folder first and then renames the file into place.
 */
#include "clearing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core.h"
#include "platform/atomicfile.h"
#include "platform/cp949.h"

namespace evidenceserver {
namespace {

// kRecord is the length of every built record and of each answer item's header; kUnit is the block
// size that the answer's head, items and trailer each fill.
constexpr int kRecord = 400;
constexpr int kUnit = 1024;

// Left-aligned text or zero-filled number in a field of n bytes.
QByteArray text(const QString& s, int n) {
  // The text is encoded to CP949 before it is cut, so n counts bytes, not characters. Example:
  // text("AB", 4) gives "AB  ".
  QByteArray b = orvan::cp949::encode(s.trimmed()).left(n);
  return b + QByteArray(n - b.size(), ' ');
}
// Truncation keeps the first n digits. Examples: number(7, 3) gives "007", and number(12345, 3)
// gives "123".
QByteArray number(qint64 v, int n) { return QByteArray::number(v).rightJustified(n, '0', true); }
QByteArray blankRecord(char kind) {
  QByteArray r(kRecord, ' ');
  r[0] = kind;
  return r;
}
// from is the 1-based position used in the record layouts, so place(head, 11, x) writes from index
// 10. The record keeps its 400 bytes as long as the value fits.
void place(QByteArray& record, int from, const QByteArray& value) { record.replace(from - 1, value.size(), value); }
// from and to are inclusive and 1-based, counted from the record that starts at offset at. For
// example, field(answer, 0, 11, 30) reads 20 bytes.
QString field(const QByteArray& bytes, qsizetype at, int from, int to) {
  return orvan::cp949::decode(bytes.mid(at + from - 1, to - from + 1)).trimmed();
}

QString senderDir(const QString& root, const QString& sender) {
  // Every file of a sender lives under root/<NormalisedId(sender)>/. The trailing slash lets
  // callers append sub-paths directly.
  return QDir(root).absolutePath() + QLatin1Char('/') + kelvox::NormalisedId(sender) + QLatin1Char('/');
}

// Keeps ASCII letters and digits and turns everything else into '_', so the value can go into a
// file name: "a b-1" becomes "a_b_1".
QString safe(const QString& s) {
  QString out;
  for (const QChar c : s.trimmed()) out += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
  return out;
}

// A waiting file appears whole: written beside the waiting folder, then
// moved in.
QString queue(const QString& root, const QString& sender, const QString& type, const QString& name,
              const QByteArray& bytes, QString* error) {
  const QString dir = senderDir(root, sender);
  const QString staging = dir + QStringLiteral("clearing/staging/");
  const QString waiting = dir + QStringLiteral("waiting/") + type + QLatin1Char('/');
  if (!QDir().mkpath(staging) || !QDir().mkpath(waiting)) {
    if (error) *error = QStringLiteral("cannot create ") + waiting;
    return {};
  }
  // The file is written whole in staging, so the rename only ever places a complete file where
  // searches look.
  if (!orvan::WriteFileAtomically(staging + name, bytes, error)) return {};
  // The old file is removed first because QFile::rename does not overwrite an existing target.
  QFile::remove(waiting + name);
  if (!QFile::rename(staging + name, waiting + name)) {
    if (error) *error = QStringLiteral("cannot move into ") + waiting;
    return {};
  }
  return name;
}

// Local time to the millisecond, which sets apart repeated requests for the same date and
// customer.
QString stamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")); }

}  // namespace

// The head record holds the customer at 11–30, the date at 31–38, the VAN ID at 39–68, the bank at
// 69–71 and the item count at 72–81. A bank of "4" is written "004", and a bank that is not a
// number becomes "000". Each item is a D record numbered from 1 at 2–11. No trailer is added.
QByteArray AuditRequestFile(const AuditRequest& request) {
  QByteArray head = blankRecord('H');
  place(head, 11, text(request.custNo, 20));
  place(head, 31, text(request.date, 8));
  place(head, 39, text(request.vanId, 30));
  place(head, 69, number(request.bank.toInt(), 3));
  place(head, 72, number(qint64(request.items.size()), 10));
  QByteArray out = head;
  int seq = 0;
  for (const AuditItem& item : request.items) {
    QByteArray d = blankRecord('D');
    place(d, 2, number(++seq, 10));
    place(d, 12, text(item.gubn, 1));
    place(d, 13, text(item.saupNo, 10));
    // An item without its own customer or bank takes the request's value.
    place(d, 23, text(item.custNo.isEmpty() ? request.custNo : item.custNo, 20));
    place(d, 53, text(item.payerNo, 30));
    place(d, 83, number((item.bank.isEmpty() ? request.bank : item.bank).toInt(), 3));
    place(d, 86, text(item.account, 20));
    out += d;
  }
  return out;
}

QString QueueAuditRequest(const QString& root, const QString& sender, const AuditRequest& request, QString* error) {
  const QString name = QStringLiteral("KQ410_") + safe(request.date) + QLatin1Char('_') + safe(request.custNo) +
                       QLatin1Char('_') + stamp() + QStringLiteral(".dat");
  return queue(root, sender, QStringLiteral("KQ410"), name, AuditRequestFile(request), error);
}

// Replaces the whole list. An empty map writes an empty file, which leaves the sender with no
// refusals.
bool SetAuditRefusals(const QString& root, const QString& sender, const QMap<int, QString>& codes, QString* error) {
  const QString dir = senderDir(root, sender) + QStringLiteral("clearing/");
  if (!QDir().mkpath(dir)) {
    if (error) *error = QStringLiteral("cannot create ") + dir;
    return false;
  }
  QByteArray lines;
  for (auto it = codes.begin(); it != codes.end(); ++it)
    lines += QByteArray::number(it.key()) + '=' + it.value().toLatin1() + "\n";
  return orvan::WriteFileAtomically(dir + QStringLiteral("refuse"), lines, error);
}

// A missing file gives an empty map. Lines without '=', lines starting with '=', and lines whose
// number does not parse are skipped; a later line for the same number replaces an earlier one.
QMap<int, QString> AuditRefusals(const QString& root, const QString& sender) {
  QMap<int, QString> out;
  QFile f(senderDir(root, sender) + QStringLiteral("clearing/refuse"));
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const int eq = line.indexOf('=');
    bool ok = false;
    const int seq = line.left(eq).trimmed().toInt(&ok);
    if (eq > 0 && ok) out.insert(seq, QString::fromLatin1(line.mid(eq + 1).trimmed()));
  }
  return out;
}

AnswerCheck CheckAuditAnswer(const QByteArray& answer, const QMap<int, QString>& refusals) {
  AnswerCheck c;
  // Anything shorter than a head unit plus a trailer unit, or without the expected head prefix,
  // comes back with readable false.
  if (answer.size() < 2 * kUnit || !answer.startsWith("HFB0420VKQ")) return c;
  c.custNo = field(answer, 0, 11, 30);
  c.date = field(answer, 0, 31, 38);
  c.vanId = field(answer, 0, 39, 68);
  c.bank = field(answer, 0, 69, 71);
  // Items begin in the second unit, right after the head.
  qsizetype at = kUnit;
  while (at < answer.size() && answer.at(at) == 'D') {
    if (at + kRecord > answer.size()) return c;
    bool ok = false;
    const int seq = field(answer, at, 2, 11).toInt(&ok);
    // The size sits at 120–126. An item takes its 400-byte header plus its file bytes, rounded up
    // to whole units: a size of 1000 takes 1400, rounded to 2048; a size of 0 takes 1024.
    const qint64 size = field(answer, at, 120, 126).toLongLong();
    const qint64 whole = ((kRecord + size + kUnit - 1) / kUnit) * kUnit;
    if (!ok || at + whole > answer.size()) return c;
    // The byte at position 115 must be "Y", the extension at 116–119 must not be empty, and the
    // size must be positive.
    const bool hasFile = answer.mid(at + 114, 1) == "Y" && !field(answer, at, 116, 119).isEmpty() && size > 0;
    // A missing file gives E002 even when the item is also refused; otherwise the item gets its
    // refusal code, or "0000". A repeated item number keeps the last code.
    c.codes.insert(seq, !hasFile ? QStringLiteral("E002") : refusals.value(seq, QStringLiteral("0000")));
    at += whole;
  }
  // Exactly one unit must remain after the last item, and it must start with the trailer prefix.
  // Otherwise readable stays false, even though codes is already filled.
  if (at + kUnit != answer.size() || !answer.mid(at).startsWith("TFB0420")) return c;
  c.readable = true;
  return c;
}

// Items come in ascending number order, each with its code at 127–130. The trailer holds "FB0421"
// at 2–7, the count at 8–17 and the flag at 31. With no items, the flag is "Y".
QByteArray AuditResponseFile(const AnswerCheck& check) {
  QByteArray head = blankRecord('H');
  place(head, 11, text(check.custNo, 20));
  place(head, 31, text(check.date, 8));
  place(head, 39, text(check.vanId, 30));
  place(head, 69, number(check.bank.toInt(), 3));
  place(head, 72, number(check.codes.size(), 10));
  QByteArray out = head;
  bool all = true;
  for (auto it = check.codes.begin(); it != check.codes.end(); ++it) {
    QByteArray d = blankRecord('D');
    place(d, 2, number(it.key(), 10));
    place(d, 127, text(it.value(), 4));
    out += d;
    all = all && it.value() == QLatin1String("0000");
  }
  QByteArray t = blankRecord('T');
  place(t, 2, "FB0421");
  place(t, 8, number(check.codes.size(), 10));
  place(t, 31, all ? "Y" : "N");
  return out + t;
}

bool RespondToAuditAnswer(const QString& root, const QString& sender, const QString& key, const QString& name,
                          QString* error) {
  QFile f(senderDir(root, sender) + QStringLiteral("received/KQ420/") + name);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  const std::optional<QByteArray> plain = kelvox::Open(f.readAll(), key, kelvox::NormalisedId(sender));
  if (!plain) {
    if (error) *error = QStringLiteral("the answer does not open with the sender's key");
    return false;
  }
  // Refusals are read when the answer is handled, so codes set before the upload apply to that
  // answer.
  const AnswerCheck check = CheckAuditAnswer(*plain, AuditRefusals(root, sender));
  if (!check.readable) {
    if (error) *error = QStringLiteral("the answer is not laid out as expected");
    return false;
  }
  const QString response = QStringLiteral("KQ421_") + safe(check.date) + QLatin1Char('_') + safe(check.custNo) +
                           QLatin1Char('_') + stamp() + QStringLiteral(".dat");
  // queue returns an empty name on failure, which becomes false here.
  return !queue(root, sender, QStringLiteral("KQ421"), response, AuditResponseFile(check), error).isEmpty();
}

}  // namespace evidenceserver

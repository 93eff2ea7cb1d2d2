/*
 * Reads a received result file and cuts it into checked records, refusing the whole file with
 * RecvFileError at the first fault so that the dispatcher keeps it unapplied. ReadResultFile gives
 * the bytes, and CheckFixedLengthRecords validates the encoding and the CR LF at each record's
 * end. FixedLengthRecords and SplitResultBlocks rely on that check to cut the records with plain
 * arithmetic; SplitResultBlocks also groups them into S, D and E blocks. ResultFields reads the
 * named fields of one record by a layout and names the record and byte position when it refuses.
 */
#include "recv/resultfile.h"

#include <QFile>

#include "common/conversions.h"
#include "platform/cp949.h"
#include "recv/recvdispatch.h"

namespace orvan {

namespace {

[[noreturn]] void refuse(const QString& reason) { throw RecvFileError(reason); }

}  // namespace

QByteArray ReadResultFile(const RecvFile& file) {
  QFile f(file.path);
  if (!f.open(QIODevice::ReadOnly)) refuse(QStringLiteral("파일을 열 수 없습니다 (%1)").arg(f.errorString()));
  return f.readAll();
}

void CheckFixedLengthRecords(const QByteArray& data, int length) {
  if (data.isEmpty()) refuse(QStringLiteral("파일에 자료가 없습니다"));
  if (!cp949::isValid(data)) refuse(QStringLiteral("한글 코드(CP949)가 아닌 바이트가 있습니다"));
  // Each record is its bytes plus CR LF, e.g. length 100 gives step 102, so in a 306-byte file
  // bytes 100-101, 202-203 and 304-305 must be CR LF.
  const qsizetype step = length + 2;
  const qsizetype records = data.size() / step;
  for (qsizetype i = 0; i < records; ++i)
    if (data[i * step + length] != '\r' || data[i * step + length + 1] != '\n')
      refuse(QStringLiteral("레코드 %1의 길이가 %2바이트가 아닙니다").arg(i + 1).arg(length));
  // Checked only after every whole record, so a bad record ending is reported by its own number:
  // with length 100, a 250-byte file passes records 1 and 2, then leaves 46 bytes and refuses
  // record 3 as cut.
  if (data.size() % step != 0)
    refuse(QStringLiteral("마지막 레코드(%1)가 %2바이트보다 짧습니다 (파일이 잘렸습니다)").arg(records + 1).arg(length));
}

QList<QByteArray> TextRecords(const QByteArray& data) {
  QList<QByteArray> out = data.split('\n');
  for (QByteArray& r : out)
    if (r.endsWith('\r')) r.chop(1);
  while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
  return out;
}

std::vector<NumberedRecord> FixedLengthRecords(const QByteArray& data, int length) {
  CheckFixedLengthRecords(data, length);
  const qsizetype step = length + 2;
  std::vector<NumberedRecord> out;
  out.reserve(size_t(data.size() / step));
  for (qsizetype i = 0; i < data.size() / step; ++i) out.push_back({int(i + 1), data.mid(i * step, length)});
  return out;
}

std::vector<ResultBlock> SplitResultBlocks(const QByteArray& data, int length, QStringList* skipped) {
  CheckFixedLengthRecords(data, length);
  const qsizetype step = length + 2;
  const qsizetype records = data.size() / step;
  std::vector<ResultBlock> blocks;
  bool open = false;
  for (qsizetype i = 0; i < records; ++i) {
    NumberedRecord rec{int(i + 1), data.mid(i * step, length)};
    const char kind = rec.bytes.at(0);
    if (kind == 'S') {
      // A start record while a block is open is refused, so blocks never nest and every block
      // reaches its E.
      if (open) refuse(QStringLiteral("레코드 %1: 끝 레코드(E) 없이 새 시작 레코드(S)가 나옵니다").arg(rec.number));
      blocks.push_back({});
      blocks.back().start = std::move(rec);
      open = true;
    } else if (kind == 'D' || kind == 'E') {
      if (!open)
        refuse(QStringLiteral("레코드 %1: 시작 레코드(S) 없이 %2 레코드가 나옵니다").arg(rec.number).arg(QLatin1Char(kind)));
      if (kind == 'D') {
        blocks.back().data.push_back(std::move(rec));
      } else {
        blocks.back().end = std::move(rec);
        open = false;
      }
    } else if (skipped) {
      // The end record's counts still guard every data record the file holds.
      *skipped << QStringLiteral("레코드 %1의 구분 '%2'은(는) 결과 파일의 레코드가 아니어서 건너뛰었습니다")
                      .arg(rec.number)
                      .arg(cp949::decode(rec.bytes.left(1)));
    }
  }
  if (blocks.empty()) refuse(QStringLiteral("시작 레코드(S)가 없습니다"));
  if (open) refuse(QStringLiteral("끝 레코드(E)가 없습니다 (파일이 잘렸습니다)"));
  return blocks;
}

QString ResultFields::text(const char* key) const {
  QString s = parsed_.text(key);
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  s.truncate(n);
  return s;
}

void ResultFields::refuseField(const char* k, const QString& what) const {
  const LayoutField* f = layout_.find(k);
  refuse(QStringLiteral("레코드 %1의 %2번째 바이트부터 %3바이트 '%4'이(가) %5")
             .arg(record_)
             .arg(f ? f->pos : 0)
             .arg(f ? f->len : 0)
             .arg(parsed_.text(k), what));
}

qint64 ResultFields::key(const char* k) const {
  if (auto n = parsed_.number(k)) return *n;
  // refuseField never returns, so no value is needed after it.
  refuseField(k, QStringLiteral("숫자가 아닙니다"));
}

QDate ResultFields::date(const char* k) const {
  const LayoutField* f = layout_.find(k);
  // The second argument is false only for a field the layout marks as Date6; an unknown key passes
  // true.
  return ParseFileDate(parsed_.bytes(k), !f || f->notation != Notation::Date6);
}

}  // namespace orvan

#pragma once
// A bank's result file as blocks of fixed-length records: a start record
// "S", data records "D" and an end record "E" per block, each record ended
// by CR LF. The file is checked whole before a reader applies anything:
// its bytes, every record's length and the order of the records.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "send/recordlayout.h"

namespace orvan {

struct RecvFile;

struct NumberedRecord {
  int number = 0;  // 1-based place in the file, for the reasons of a refusal
  QByteArray bytes;
};

struct ResultBlock {
  NumberedRecord start;
  std::vector<NumberedRecord> data;
  NumberedRecord end;
};

// The bytes of a received file; throws RecvFileError when it cannot be read.
QByteArray ReadResultFile(const RecvFile& file);
// Throws RecvFileError for an empty or cut file, bytes that are not CP949,
// or a record of another length than `length` bytes before its CR LF.
void CheckFixedLengthRecords(const QByteArray& data, int length);
// The records of such a file, checked first as above, numbered from 1.
std::vector<NumberedRecord> FixedLengthRecords(const QByteArray& data, int length);

// The lines of a file without their CR LF (or LF) and without the empty
// lines its end may carry; nothing is checked.
QList<QByteArray> TextRecords(const QByteArray& data);

// The blocks of a file of `length`-byte records. Throws RecvFileError for an
// empty or cut file, bytes that are not CP949, a record of another length,
// or records out of order; a record of another kind is passed over and
// told in `skipped`.
std::vector<ResultBlock> SplitResultBlocks(const QByteArray& data, int length, QStringList* skipped);

// A record read by its description, with the record's number in the reason
// when a field that must be a number is not one.
class ResultFields {
 public:
  ResultFields(const RecordLayout& layout, const NumberedRecord& record)
      : parsed_(layout, record.bytes), layout_(layout), record_(record.number) {}

  bool has(const char* key) const { return parsed_.has(key); }
  QString text(const char* key) const;  // right blanks dropped
  QString trimmed(const char* key) const { return parsed_.trimmed(key); }
  // A key must be a number: anything else refuses the file.
  qint64 key(const char* key) const;
  // A count that cannot be read is `otherwise`.
  qint64 count(const char* key, qint64 otherwise = 0) const { return parsed_.number(key).value_or(otherwise); }
  QDate date(const char* key) const;
  QByteArray bytes(const char* key) const { return parsed_.bytes(key); }
  int record() const { return record_; }

 protected:
  // Refuses the file: the field's bytes, "is not" `what` ("숫자가 아닙니다").
  [[noreturn]] void refuseField(const char* key, const QString& what) const;

  ParsedRecord parsed_;
  const RecordLayout& layout_;
  int record_;
};

}  // namespace orvan

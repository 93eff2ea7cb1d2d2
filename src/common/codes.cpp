/*
 * Checks and normalises imported consent fields, and splits fixed-width files into text grids.
 * FindCorCode and ContainsSorted use binary search, so their lists must be sorted in the order
 * QString compares. ImportFieldValidator::validate keeps one piece of state between calls: the
 * bank last given as a BankCode. That bank limits the length of a later PayerNo, so a row's bank
 * must be validated before its payer number.
 */
#include "common/codes.h"

#include "common/fixedwidth.h"
#include "platform/clock.h"
#include "platform/cp949.h"

#include <QFile>

#include <algorithm>

namespace orvan {

bool ContainsSorted(const QStringList& sorted, const QString& value) {
  return std::binary_search(sorted.cbegin(), sorted.cend(), value);
}

// For "123" the candidates are "123", "0123", "00123" and so on. A candidate still absent once it
// is over 10 CP949 bytes ends the search and leaves the code unchanged.
bool FindCorCode(QString& code, const QStringList& sortedCorCodes) {
  QString c = code;
  for (;;) {
    if (ContainsSorted(sortedCorCodes, c)) {
      code = c;
      return true;
    }
    if (cp949::byteLength(c) > 10) return false;
    c.prepend(QLatin1Char('0'));
  }
}

bool ImportFieldValidator::validate(bool skip, int kind, const QString& text, QString& out) {
  out = text.trimmed();
  // Skipped fields still come out trimmed.
  if (skip) return true;
  // The limits below count CP949 bytes, so a Hangul syllable counts two.
  const QByteArray b = cp949::encode(out);
  const int len = static_cast<int>(b.size());
  switch (kind) {
    case Name:
      return len >= 1 && len <= 50;
    case InstitutionCode:
      return len >= 1 && len <= 10 && FindCorCode(out, corCodes_);
    case BankCode: {
      if (len < 1 || len > 2) return false;
      // The raw text becomes the current bank before the checks below, so a rejected code still
      // governs the next PayerNo.
      currentBank_ = out;
      // A single digit gets a leading zero, so "3" is looked up as "03". "00" fails the
      // greater-than-zero test.
      QString code = len == 1 ? QLatin1Char('0') + out : out;
      if (!IsDigits(code.toLatin1()) || code.toInt() <= 0 || !ContainsSorted(bankIds_, code)) return false;
      currentBank_ = code;
      out = code;
      return true;
    }
    case AccountNo: {
      if (len < 1 || len > 16) return false;
      QByteArray digits = StripChar(StripChar(b, '-'), ' ');
      if (!IsDigits(digits)) return false;
      out = QString::fromLatin1(digits);
      return true;
    }
    case PayerNo: {
      if (len < 1 || len > 20 || HasDoubleByte(b)) return false;
      bool ok = false;
      int bank = currentBank_.toInt(&ok);
      // Banks 10 to 15 allow at most 13 bytes, bank "04" at most 15, and any other bank 20.
      if (ok && bank >= 10 && bank <= 15 && len > 13) return false;
      if (currentBank_ == QLatin1String("04") && len > 15) return false;
      return true;
    }
    case RealNameNo: {
      if (out.isEmpty()) return true;
      QByteArray noHyphen = StripChar(b, '-');
      if (noHyphen.size() > 13) return false;
      QByteArray digits = StripChar(noHyphen, ' ');
      if (!IsDigits(digits)) return false;
      out = QString::fromLatin1(digits);
      return true;
    }
    case ApplicationDate: {
      QByteArray d = StripChar(b, '-');
      if (d.isEmpty()) d = Today().toString(QStringLiteral("yyyyMMdd")).toLatin1();
      if (d.size() != 8 || !IsDigits(d)) return false;
      QDate date = QDate::fromString(QString::fromLatin1(d), QStringLiteral("yyyyMMdd"));
      if (!date.isValid()) return false;
      out = date.toString(QStringLiteral("yyyy-MM-dd"));
      return true;
    }
    case WithdrawalDay: {
      if (len > 2) return false;
      QByteArray digits = DigitsOnly(b);
      // Non-digits are dropped first, so "a5" gives "5". An empty field gives an empty day, which
      // is accepted because it reads as 0.
      if (digits.toInt() >= 32) return false;
      out = QString::fromLatin1(digits);
      return true;
    }
    case BranchCode:
      return len <= 3;
    case RealNameCheck: {
      QString u = out.toUpper();
      if (!u.isEmpty() && u != QLatin1String("Y") && u != QLatin1String("N")) return false;
      out = u;
      return true;
    }
    default:
      return false;
  }
}

bool LoadFixedWidthIntoGrid(int mode, const QString& path, const StringGrid& layout, StringGrid& target) {
  struct Field {
    int start, length;
  };
  QList<Field> fields;
  QStringList header;
  for (int r = 1; r < layout.rowCount(); ++r) {
    QString start = layout.cell(r, 1).trimmed();
    int length = layout.cell(r, 2).trimmed().toInt();
    // In mode 2 a layout row without a start or a length adds neither a caption nor a column. In
    // other modes it still adds a column, which may stay empty.
    if (mode == 2 && (start.isEmpty() || length == 0)) continue;
    header << layout.cell(r, 0);
    fields << Field{start.toInt(), length};
  }
  target.rows.clear();
  target.rows << header;

  QFile f(path);
  // A file that cannot be opened still counts as loaded, and the target keeps only its header row.
  if (!f.open(QIODevice::ReadOnly)) return true;
  QList<QByteArray> lines;
  for (QByteArray line : f.readAll().split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    lines << line;
  }
  int first = 0;
  for (int i = 0; i < lines.size() && i < 10; ++i) {
    const QByteArray& l = lines[i];
    if (l.left(4).trimmed() == cp949::encode(QStringLiteral("이름")) ||
        l.left(2).trimmed() == cp949::encode(QStringLiteral("동")) ||
        l.left(2).trimmed() == cp949::encode(QStringLiteral("은"))) {
      first = i + 1;
      break;
    }
  }
  for (int i = first; i < lines.size(); ++i) {
    QByteArray line = lines[i].left(255);
    if (line.trimmed().isEmpty()) continue;
    QStringList row;
    for (const Field& fd : fields) {
      // Starts are 1-based: start 5 with length 3 takes bytes 5 to 7 of the line, which is first
      // cut to 255 bytes. A start of 0, or one that is not a number, gives an empty cell.
      QByteArray part = fd.start > 0 ? line.mid(fd.start - 1, fd.length) : QByteArray();
      row << cp949::decode(part).trimmed();
    }
    target.rows << row;
  }
  return true;
}

}  // namespace orvan

/*
 * Builds and reads the form behind the NACF transfer-status lookup: whether any institution banks
 * with the NACF, which host serves the status page, byte-level form encoding in both directions,
 * and the request body and its parsing. BuildNacfStatusRequest turns the login ID into CP949 bytes
 * before FormEncode, and ParseNacfStatusForm runs FormDecode before CP949 decoding, so the two
 * mirror each other.
 */
#include "comm/nacfstatus.h"

#include <QSqlQuery>
#include <QVariant>

#include "comm/ediconfig.h"
#include "db/sqlstatement.h"
#include "platform/cp949.h"
#include "platform/registry.h"

namespace orvan {

bool HasNacfInstitution(const QSqlDatabase& db) {
  QSqlQuery q = ExecSql(db, QStringLiteral("SELECT BankID FROM KiGwan WHERE BankID IN (?, ?)"),
                        {QStringLiteral("12"), QStringLiteral("11")});
  // One matching row is enough; the first next() already answers.
  return q.next();
}

QString NacfStatusHost() {
  const Registry reg = Registry::user();
  const QString key = EdiLibraryKey() + QStringLiteral("\\Operator");
  // A StatusHost of blanks only is treated as unset because of the trim.
  const QString set = reg.readString(key, QStringLiteral("StatusHost")).value_or(QString()).trimmed();
  if (!set.isEmpty()) return set;
  const QString local = QStringLiteral("127.0.0.1:%1").arg(kLocalNacfStatusPort);
  // With the mailbox, the Host value is never read.
  if (EdiOperatorIsMailbox()) return local;
  const QString server = reg.readString(key, QStringLiteral("Host")).value_or(QString()).trimmed();
  return server.isEmpty() ? local : server;
}

QByteArray FormEncode(const QByteArray& bytes) {
  static const char hex[] = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += char(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // High nibble, then low nibble, in uppercase hex: a '&' (0x26) becomes "%26", a byte 0xC7
      // becomes "%C7".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

QByteArray FormDecode(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

NacfStatusRequest BuildNacfStatusRequest(const QString& host, const QString& loginId) {
  NacfStatusRequest r;
  r.url = QUrl(QStringLiteral("http://") + host.trimmed() + kNacfStatusPath);
  r.body = "USER_ID=" + FormEncode(cp949::encode(loginId)) + "&SEC_KEY=" + FormEncode(kNacfSecurityKey);
  return r;
}

NacfStatusForm ParseNacfStatusForm(const QByteArray& body) {
  NacfStatusForm f;
  // A pair without '=' gives a name with an empty value; a field that appears twice keeps its last
  // value.
  for (const QByteArray& pair : body.split('&')) {
    const qsizetype eq = pair.indexOf('=');
    const QByteArray name = FormDecode(eq < 0 ? pair : pair.left(eq));
    const QByteArray value = eq < 0 ? QByteArray() : FormDecode(pair.mid(eq + 1));
    if (name == "USER_ID") f.userId = cp949::decode(value);
    if (name == "SEC_KEY") f.securityKey = value;
  }
  return f;
}

}  // namespace orvan

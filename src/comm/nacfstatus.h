#pragma once
// The NACF transfer-status query: the form the program posts to the VAN
// operator's status page, and where that page is. The window that shows the
// reply lives apart (it needs a browser engine); the local VAN operator reads
// the same form.
#include <QByteArray>
#include <QString>
#include <QUrl>

class QSqlDatabase;

namespace orvan {

inline const QString kNacfStatusPath = QStringLiteral("/NHB/nhb_iche.jsp");
// Every installation sends the same key; the operator checks it.
inline const QByteArray kNacfSecurityKey = QByteArrayLiteral("5831902746");
inline const QByteArray kNacfStatusContentType = QByteArrayLiteral("application/x-www-form-urlencoded");
// Where the local VAN operator serves the page when nothing else is set.
inline constexpr int kLocalNacfStatusPort = 18790;

// Whether an institution of any business banks with the NACF ("11" or
// "12"): only such a company may look its transfers up. A failed query
// throws.
bool HasNacfInstitution(const QSqlDatabase& db);

// The operator's web server as "host" or "host:port": the value `StatusHost`
// under the transport library's Operator key when set; with the embedded
// mailbox the local operator ("127.0.0.1:18790"); otherwise the operator's
// server (its `Host`), on the default port.
QString NacfStatusHost();

// application/x-www-form-urlencoded of bytes: letters, digits and "*-._"
// stay, a blank becomes "+", every other byte "%XX".
QByteArray FormEncode(const QByteArray& bytes);
// The inverse; a "%" not followed by two hex digits stays as it is.
QByteArray FormDecode(const QByteArray& text);

struct NacfStatusRequest {
  QUrl url;
  QByteArray body;  // exactly what is posted, no terminating byte
};
// The login ID travels form-encoded in CP949, so "&", "=" or a blank in it
// cannot cut the form.
NacfStatusRequest BuildNacfStatusRequest(const QString& host, const QString& loginId);

// The two fields of a posted form (CP949 decoded); missing fields are empty.
struct NacfStatusForm {
  QString userId;
  QByteArray securityKey;
};
NacfStatusForm ParseNacfStatusForm(const QByteArray& body);

}  // namespace orvan

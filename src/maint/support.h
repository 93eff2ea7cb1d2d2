#pragma once
// Packages for the support desk: the database or any file behind one header
// line, put into the send directory as "FBZIP" or "FBTXT" and sent through
// the transport library to the desk's receiver "HELP005".
#include <QByteArray>
#include <QString>

namespace orvan {

class TFbDM;

inline constexpr int kSupportHeadLength = 61;

// The header line with its CR LF: the byte count that follows it, the
// login ID, "FBZIP" (database) or "FBTXT" (file), the receiver. Empty when
// the count does not fit its ten digits.
QByteArray SupportHeader(qint64 byteCount, const QString& loginId, bool database);

// Writes the header and the file's bytes into `package` (replacing it);
// false with the reason.
bool WriteSupportPackage(const QString& source, const QString& package, const QString& loginId, bool database,
                         QString* error);

// The database package: a consistent copy of every database of the data
// folder, without the evidence key, archived behind the header, owner-only.
bool WriteDatabaseSupportPackage(const QString& dataDir, const QString& package, const QString& loginId,
                                 QString* error);

// "DB 자료 보내기" and "파일 보내기": true when the library sent the package.
// Without a file, SendFileToSupport asks for one.
bool SendDatabaseToSupport(const QString& dataDir);
bool SendFileToSupport(const QString& file = {});

}  // namespace orvan

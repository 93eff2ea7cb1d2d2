#pragma once
// The consent request files sent to the banks and the banks' consent result
// files: their records as data, the writer run first in every send
// preparation, the reader run first in every receive, and the texts of the
// banks' result codes.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "send/recordlayout.h"

namespace orvan {

class TFbDM;
class TSendPreparation;
struct RecvContext;
struct RecvFile;

inline constexpr int kConsentRecordLength = 98;
inline constexpr int kConsentReportKind = 11;  // "출금동의신청" in the send/receive window

// Header of a file of an institution that sends evidence (74 bytes).
const RecordLayout& ConsentSmHeadLayout();
// The request records; the result records are these with the bank's
// acceptance flag and result code in the blanks of the data record.
const RecordLayout& ConsentRequestStart();
const RecordLayout& ConsentRequestData();
const RecordLayout& ConsentRequestEnd();
const RecordLayout& ConsentResultStart();
const RecordLayout& ConsentResultData();
const RecordLayout& ConsentResultEnd();
std::vector<const RecordLayout*> AllConsentLayouts();

// "[code]" and the bank's text for a consent result code; "[0]정상처리" is
// "정상처리" alone; an empty code gives an empty text. The bank is the
// consent's bank: the NACF banks have format-error codes of their own.
QString ConsentResultText(const QString& code, const QString& bank);

// The name of the k-th consent request file of a send.
QString ConsentRequestFileName(int k);

// Writes the request files of every institution with consents waiting for
// registration (0) or termination (4) into the send directory, reports each
// file and records the consents and evidence rows written. False only for
// a fault that abandons preparation (a file that cannot be written, a
// database error).
bool WriteConsentRequests(TSendPreparation& prep);

// Applies one consent result file; throws RecvFileError for a file that
// must not be applied (nothing of it is then kept).
void ReadConsentResult(RecvContext& ctx, const RecvFile& file);

// The bank's answer to a request file, as the local VAN operator writes it:
// every line accepted with code 0000, or the lines given (1 = first data
// line of the file) refused with their codes. Empty with `why` for bytes that
// are not a consent request file.
struct ConsentAnswer {
  QString institution;  // from the start record
  QString bank;         // from the start record
  int lines = 0, refused = 0;
  QByteArray result;    // S, D..., E records with CR LF
};
bool AnswerConsentRequest(const QByteArray& file, const QHash<int, QString>& refusals, ConsentAnswer& out,
                          QString* why);

}  // namespace orvan

#pragma once
// Orvan's only road to the evidence client library Kelvox: each operation
// finds the library by name, runs one transaction and reports the library's
// result in the codes its callers test ("0000" = done; "ERR..." for search
// and download failures).
#include <QString>

namespace orvan {

// The library's file name, looked for in the application folder's library
// place (see EvidenceLibraryPath).
QString EvidenceLibraryFileName();
// Where the library is looked for before the usual places (tests point it
// at the staged folder); empty restores the default.
void SetEvidenceLibraryDirectory(const QString& dir);
// The library file found, empty when there is none.
QString EvidenceLibraryPath();

// "0000" done; another code as the server gave it; a failing step before the
// exchange "1" (library), "2" (transaction), "3" to "6" (the four settings in
// order), "7" (the file).
QString EvidenceUpload(const QString& type, const QString& name, const QString& folder, const QString& sender,
                       const QString& directory);
// The name of the first file of the type waiting for the sender; "ERR04=" +
// code when the server refuses (no file waiting), "ERR00" library, "ERR01"
// transaction, "ERR02" a setting.
QString EvidenceSearch(const QString& type, const QString& directory, const QString& sender);
// Saves the named file as folder + name: "0000", "ERR05" when it cannot be
// saved, "ERR04=" + code, "ERR00", "ERR01", "ERR02" as for the search.
QString EvidenceDownload(const QString& name, const QString& folder, const QString& directory,
                         const QString& sender);
// A name that stays in the folder it is saved to: no path, not "." or "..".
// The search refuses any other name from the server ("ERR04=9002"), the
// download refuses to save one ("ERR02").
bool IsPlainEvidenceFileName(const QString& name);
// "1" library missing, "2" conf/wyznet.conf missing, "3" conf/org.conf
// missing, else "0".
QString EvidenceSetupStatus(const QString& directory);

}  // namespace orvan

#pragma once
// Backing the database up into one zip archive, "FB" + yymmdd + ".zip", or
// into volumes ".001", ".002", … ".end" where the medium is too small;
// restoring from such an archive; reorganising the database by pouring it
// into a fresh blank one. The data folder is only ever replaced as a whole
// by a database proven sound (see dbarchive.h).
#include <QString>
#include <functional>

namespace orvan {

class DatabaseHolder;

// The free room of the medium holding a folder, in bytes; negative when the
// folder's medium is not there. Tests play removable media through it.
using FreeSpaceProbe = std::function<qint64(const QString& folder)>;
void SetFreeSpaceProbe(FreeSpaceProbe probe);  // empty: the file system's
qint64 FreeSpaceOf(const QString& folder);

// "yymmdd" of today, and the archive's name for a backup made today.
QString BackupDateText();
QString BackupFileName();
// "FB" + six digits + ".zip" or ".001", in any case, 12 characters.
bool IsBackupFileName(const QString& name);

// The file chooser of the commands, opening in the application folder;
// empty when cancelled.
QString AskFileToOpen(const QString& caption, const QString& filter);

// Where the blank database archive is looked for: beside the program.
QString BlankDatabaseArchivePath();

// With a folder, writes there without asking; without one, asks for it.
// A single archive is written beside its final name and renamed over it, so
// a failed backup never destroys the previous one.
bool BackupDatabase(const QString& dataDir, const QString& folder = {});

// Without a file, asks for one. The archive (or the joined volumes) is
// extracted into a staging folder and proven sound, poured into a fresh
// blank database and swapped in; the holder closes the live database before
// and opens it afterwards. Any failure leaves the data as it was.
bool RestoreDatabase(const QString& dataDir, DatabaseHolder& holder, const QString& file = {});

// Pours the live database into a fresh blank one and swaps it in; a failure
// leaves the old database in place. False without a message when the blank
// database archive is missing.
bool ReorganiseDatabase(const QString& dataDir, DatabaseHolder& holder);

}  // namespace orvan

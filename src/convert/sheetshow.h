#pragma once
// Hands a finished workbook to the user: opened with the desktop's program
// for it, or, where none is set up, saved where the user chooses.
#include <QString>
#include <functional>

namespace orvan {

// Opens a file with its program; false when nothing could open it.
using FileOpener = std::function<bool(const QString& path)>;
// Tests replace the desktop; an empty opener restores it.
void SetFileOpener(FileOpener opener);
bool OpenWithDesktop(const QString& path);

// A new file name for an exported workbook under the program's Temp folder.
QString NewWorkbookPath(const QString& stem);
// Shows the workbook; false when it was neither opened nor saved.
bool ShowWorkbook(const QString& path);
// Writes a new workbook with the hourglass shown and shows it; a failure
// reaches the user. `write` throws on failure.
bool WriteAndShowWorkbook(const QString& stem, const std::function<void(const QString& path)>& write);

}  // namespace orvan

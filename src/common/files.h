#pragma once
// File, folder and log operations. Failures go to the application's error
// handler and give false; they never stop the program.
#include <QString>
#include <QStringList>

namespace orvan {

// Names of the plain files of the folder matching the mask ("*.*" = all),
// hidden files left out, in name order.
int ListFiles(const QString& folder, const QString& mask, QStringList& list);
int CountFiles(const QString& folder);
bool ClearFolder(const QString& folder);
// Why a name cannot be a file of the send directory (empty when it can):
// a path, a name the file system refuses, or the name of a folder the
// program keeps there.
QString SendFileNameProblem(const QString& name);

// Puts a file into the folder `dir` as base + ending, or, when that name is
// taken, as base + "_2" + ending, "_3" and so on: an archive never replaces
// a file it holds. The file is copied beside its place and renamed into it,
// and with `move` removed only then. Returns the name it got; empty with the
// reason in *error when it could not be archived (the source stays).
QString ArchiveFile(const QString& from, const QString& dir, const QString& base, const QString& ending, bool move,
                    QString* error);

// Copies (or moves) every plain file matching the mask; with `stamp` the
// target name gets "_" + yyyymmddhhnnss. A file is removed from the source
// only after its copy is complete, so a failed copy never loses it.
bool CopyFiles(const QString& source, const QString& target, const QString& mask, bool move, bool stamp);

// Files the program makes are its user's alone from their first byte (the
// database and its journals, backups, settings, keys): the process's file
// creation mask, set before anything is created.
void KeepNewFilesPrivate();
// The places that hold secrets, as they stand now: the data folder and its
// databases, backups in the application folder, the ini file, and the
// evidence configuration folder with its files. Whatever there is readable
// by others is made owner-only, with a line in the log for each; returns
// what was tightened.
QStringList TightenPrivateFiles();

// One line in the monthly log: "YYYYMMDD hh:mm" then " Err --> " or "     --> ".
void WriteLog(const QString& text, bool isError = false);

}  // namespace orvan

#pragma once

#include <QString>

// Where the program finds and writes its files.
namespace Paths {

// The folder "beside the application": the executable's folder when it holds KLVData, else
// the installed share folder. Tests may point it elsewhere.
QString dataRoot();
void setDataRootForTesting(const QString &folder);

// Where files written "beside the application" go: the data root when it is writable, else
// the user's application data folder.
QString writableRoot();

// A file "beside the application" for reading: the writable copy when there is one, else the
// shipped file. relative is a path like "KLVData/KLVBiology.txt".
QString readablePath(const QString &relative);
// The same file for writing (its folder is created).
QString writablePath(const QString &relative);

// The local patient database file "KLVDatabase.rsd" in the user's data folder.
QString localDatabasePath();

// The user's preferences folder (created when missing).
QString prefsFolder();

// Reduces text from outside to one safe file-name component: no folder separators, no
// control characters, no leading dots, not empty ("untitled").
QString safeFileComponent(const QString &name);
// A bare file name (no folder part, no "..") that stays inside folder: the full path, or an
// empty text when name is not one.
QString childPath(const QString &folder, const QString &name);

} // namespace Paths

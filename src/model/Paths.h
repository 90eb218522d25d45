#pragma once

#include <QString>

// Where the program finds and writes its files.
namespace Paths {

// The folder "beside the application" that the shipped reference data lie in: the
// executable's folder when it holds KLVData (a build folder), else the installed share folder
// ("share/kalvora" beside the program's "bin"), else a "kalvora" folder holding KLVData in the
// desktop's shared data folders. Only read from. Tests may point it elsewhere.
QString dataRoot();
// The choice dataRoot makes, for a program in exeDir and the shared data folders given (in
// their order); exeDir when none holds the data.
QString findDataRoot(const QString &exeDir, const QStringList &sharedFolders);
void setDataRootForTesting(const QString &folder);

// The user's application data folder (QStandardPaths::AppDataLocation, ~/.local/share/Kalvora,
// created when missing): every file the program writes "beside the application" goes here,
// never into the build or install folder, where a rebuild or an upgrade would delete it.
// Empty when there is none.
QString userDataFolder();

// A file "beside the application" for reading: the user's copy when one is there (whatever it
// is, so a broken copy is reported rather than passed over), else the shipped file. relative
// is a path like "KLVData/KLVBiology.txt".
QString readablePath(const QString &relative);
// The same file in the user's folder, for writing (its folder is created).
QString writablePath(const QString &relative);

// Names of what the program keeps "beside the application".
inline QString patientsFolderName()
{
    return QStringLiteral("KLVPatients");
}
inline QString localDatabaseName()
{
    return QStringLiteral("KLVDatabase.rsd");
}
// The default local database file, in the user's folder.
QString localDatabaseFile();

// The user's preferences folder (created when missing).
QString prefsFolder();

// The most a file-name component may have (bytes of UTF-8).
constexpr int kMaxComponentBytes = 255;

// Reduces text from outside to one safe file-name component: no folder separators, no
// control characters, no leading dots, not empty ("untitled"), at most kMaxComponentBytes.
QString safeFileComponent(const QString &name);
// A name cut to kMaxComponentBytes of UTF-8 on a character boundary; the extension (from the
// last dot, when it is short) is kept.
QString fitFileComponent(const QString &name);
// A bare file name (no folder part, no "..", no NUL) that stays inside folder: the full path,
// or an empty text when name is not one.
QString childPath(const QString &folder, const QString &name);

} // namespace Paths

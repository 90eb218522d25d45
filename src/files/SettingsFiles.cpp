#include "files/SettingsFiles.h"

#include "model/Module1.h"
#include "model/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString settingsPath(const QString &name)
{
    const QString folder = Paths::prefsFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return QDir(folder).filePath(name);
}

// The one load of the three records: the record's LoadFile reads and reports; when it read
// nothing the record takes its defaults, written to a new file only where nothing is there.
template<typename Record> bool loadSettings(const QString &path, Record &record)
{
    if (path.isEmpty())
        return false;
    if (record.LoadFile(path))
        return true;
    record.Init();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        record.SaveFile(path);
    return false;
}

// A save rewrites a file that is there. A folder or other thing in its place, or a file this
// user may not read, was reported by the load and is left alone: the defaults the program
// went on with must not replace settings it merely could not read.
template<typename Record> bool saveSettings(const QString &path, Record &record)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return false;
    return record.SaveFile(path);
}

} // namespace

namespace Module1 {

QString PreferencesPath()
{
    return settingsPath(QStringLiteral("KLVPreferences"));
}

QString RVPreferencesPath()
{
    return settingsPath(QStringLiteral("KLVRVPreferences"));
}

QString WindowsStatesPath()
{
    return settingsPath(WindowsStateClass::fileName());
}

bool LoadPreferences()
{
    return loadSettings(PreferencesPath(), gPrefs);
}

bool SavePreferences()
{
    return saveSettings(PreferencesPath(), gPrefs);
}

bool LoadRVPreferences()
{
    return loadSettings(RVPreferencesPath(), gRVPrefs);
}

bool SaveRVPreferences()
{
    return saveSettings(RVPreferencesPath(), gRVPrefs);
}

bool LoadWindowsStates()
{
    return loadSettings(WindowsStatesPath(), gWindowsStates);
}

bool SaveWindowsStates()
{
    return saveSettings(WindowsStatesPath(), gWindowsStates);
}

} // namespace Module1

#include "files/SettingsFiles.h"

#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString settingsPath(const QString &name)
{
    const QString folder = Paths::prefsFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return QDir(folder).filePath(name);
}

bool saveWindowsStatesTo(const QString &path)
{
    QString error;
    if (Module1::gWindowsStates.SaveFile(path, &error))
        return true;
    Msg::show(QStringLiteral("The KLV Window States file could not be saved."),
              error + QStringLiteral(" The file already there was kept."), Msg::Icon::Warning);
    return false;
}

// The common load: read when the file opens; otherwise defaults, written to a new file when
// none is there.
template<typename Record, typename ReadFile, typename WriteFile>
bool loadSettings(const QString &path, Record &record, ReadFile readFile, WriteFile writeFile)
{
    if (path.isEmpty())
        return false;
    if (readFile(path))
        return true;
    record.Init();
    if (!QFileInfo::exists(path))
        writeFile(path);
    return false;
}

template<typename WriteFile> bool saveSettings(const QString &path, WriteFile writeFile)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return writeFile(path);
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
    return loadSettings(
        PreferencesPath(), gPrefs, [](const QString &p) { return gPrefs.LoadFile(p); },
        [](const QString &p) { return gPrefs.SaveFile(p); });
}

bool SavePreferences()
{
    return saveSettings(PreferencesPath(), [](const QString &p) { return gPrefs.SaveFile(p); });
}

bool LoadRVPreferences()
{
    return loadSettings(
        RVPreferencesPath(), gRVPrefs, [](const QString &p) { return gRVPrefs.LoadFile(p); },
        [](const QString &p) { return gRVPrefs.SaveFile(p); });
}

bool SaveRVPreferences()
{
    return saveSettings(RVPreferencesPath(), [](const QString &p) { return gRVPrefs.SaveFile(p); });
}

bool LoadWindowsStates()
{
    const auto readFile = [](const QString &p) {
        QFile file(p);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QDataStream s(&file);
        // A damaged file is reported by the record, which keeps its values.
        gWindowsStates.Read(s);
        return true;
    };
    return loadSettings(WindowsStatesPath(), gWindowsStates, readFile, saveWindowsStatesTo);
}

bool SaveWindowsStates()
{
    return saveSettings(WindowsStatesPath(), saveWindowsStatesTo);
}

} // namespace Module1

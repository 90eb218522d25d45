#include "files/SettingsFiles.h"

#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/SecretStore.h"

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

// Why nothing is kept; the store's reason when it cannot keep anything.
QString storeReason(const QString &whenAnswering)
{
    const QString why = SecretStore::unavailableReason();
    return why.isEmpty() ? whenAnswering : why;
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

QString passwordsNotKeptText(const QStringList &names)
{
    const bool one = names.size() == 1;
    const QString which = one ? names.first()
                              : names.mid(0, names.size() - 1).join(QStringLiteral(", "))
            + QStringLiteral(" and ") + names.last();
    return QStringLiteral("the %1 %2 could not be kept: %3. %4 only until Kalvora quits and "
                          "must be typed again in KLV Preferences after the next start; "
                          "Kalvora never writes a password into its settings files.")
        .arg(which, one ? QStringLiteral("password") : QStringLiteral("passwords"),
             storeReason(one ? QStringLiteral("the credential store did not take it")
                             : QStringLiteral("the credential store did not take them")),
             one ? QStringLiteral("It lasts") : QStringLiteral("They last"));
}

void WarnPasswordsNotKept()
{
    const PrefsClass &p = gPrefs;
    QStringList texts;
    const QStringList lost = p.PasswordsNotKept();
    if (!lost.isEmpty())
        texts << QStringLiteral("A password that stood in the clear in the preferences file "
                                "was taken out of it, but ")
                + passwordsNotKeptText(lost);
    if (p.smtpAuthenticate && !p.smtpServer.trimmed().isEmpty()
        && !p.smtpUsername.trimmed().isEmpty() && p.smtpPassword.isEmpty())
        texts << SecretStore::notKeptText(QStringLiteral("SMTP password"))
                + QStringLiteral(", so the e-mail cannot log in to the mail server %1 as \"%2\". "
                                 "Type the password in KLV Preferences, SMTP Settings.")
                      .arg(p.smtpServer.trimmed(), p.smtpUsername.trimmed());
    if (!texts.isEmpty())
        Msg::show(texts.join(QStringLiteral("\n\n")), QString(), Msg::Icon::Warning);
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

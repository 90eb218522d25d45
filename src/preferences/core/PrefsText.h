#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// The computable parts of the preferences window: the texts it shows and the checks of what
// it reads back.
namespace PrefsText {

// A VersionCode as hundreds, tens and units joined by points: 155 reads "1.5.5", 1000 reads
// "10.0.0". A negative code reads as its digits with a leading minus.
QString versionText(qint32 version);

// The database status line for a location (0 local file, 1 server) and the connection state;
// nothing for any other location (the line keeps its text). Never holds a password.
std::optional<QString> connectionStatus(qint32 location, bool localConnected, bool serverConnected,
                                        const QString &username, const QString &address,
                                        const QString &connectionId);

// The item to select for a rule name: the last item equal to it (letter case ignored), else 0.
int holidayMenuIndex(const QStringList &items, const QString &holidays);

// The tip of the local database file field: what it takes, and where the default file lies
// (the user's data folder, shown as a full path).
QString databaseFileTip();

// The whole number at the start of a text: optional blanks and sign, digits and an optional
// fraction (dropped); 0 when the text does not begin with a number. Held within 32 bits.
qint32 leadingWholeNumber(const QString &text);

// A time-out in seconds as the field shows it ("###", but a stored 0 shows as "0").
QString timeoutText(qint32 seconds);

// Why a patients folder cannot be used, or nothing when it can: an empty text (the default
// folder) is fine, anything else must be an existing folder this user may write into.
std::optional<QString> patientsFolderProblem(const QString &folder);

// Why a file-name preference is refused, or nothing: it must be a bare name inside its folder
// (no folder separator, no "..", no NUL). An empty name is refused too.
std::optional<QString> bareFileNameProblem(const QString &name);

// Why the port of a server ("database", "SMTP") is refused, or nothing: blanks around it
// aside, it must be a whole number from 1 to 65535; an empty text (the service's default
// port) is fine.
std::optional<QString> portProblem(const QString &service, const QString &port);

// The TLS modes the server connection offers, in menu order; the index of a mode (anything
// unknown counts as "prefer", index 0).
const QStringList &sslModes();
int sslModeIndex(const QString &mode);

// Writes the preferences file through Module1::SavePreferences and reports a failure exactly
// once: the save's own message when it gave one, else "An error ocurred while saving
// Preferences.".
bool savePreferencesReportedOnce();

} // namespace PrefsText

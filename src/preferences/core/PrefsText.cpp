/*
 * Turns stored preference values into display text and menu positions, and checks typed values
 * before use. The checks share one convention: an empty optional means the value is accepted,
 * otherwise it holds the message to show. Nothing is kept between calls except a constant list of
 * modes. Saving is the one step that touches shared state, since it swaps the message handler for
 * the length of the save.
 */
#include "preferences/core/PrefsText.h"

#include "files/SettingsFiles.h"
#include "model/Msg.h"
#include "model/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace PrefsText {

QString versionText(qint32 version)
{
    // Division truncates toward zero, so for -155 the parts come out as -1, -5 and -5; the sign is
    // taken once and each part made absolute, giving "-1.5.5". Hundreds are not capped: 1234 gives
    // "12.3.4".
    const qint32 major = version / 100;
    const qint32 minor = (version - 100 * major) / 10;
    const qint32 patch = version - 100 * major - 10 * minor;
    const QString sign = version < 0 ? QStringLiteral("-") : QString();
    return sign + QStringLiteral("%1.%2.%3").arg(qAbs(major)).arg(qAbs(minor)).arg(qAbs(patch));
}

std::optional<QString> connectionStatus(qint32 location, bool localConnected, bool serverConnected,
                                        const QString &username, const QString &address,
                                        const QString &connectionId)
{
    if (location == 0)
        return localConnected ? QStringLiteral("Local connection")
                              : QStringLiteral("No local connection");
    if (location == 1) {
        if (!serverConnected)
            return QStringLiteral("No remote connection");
        return QStringLiteral("Remote connection: username = ") + username + QStringLiteral(" @ ")
            + address + QStringLiteral(", ID = ") + connectionId;
    }
    return std::nullopt;
}

int holidayMenuIndex(const QStringList &items, const QString &holidays)
{
    int index = 0;
    // There is no early exit, so a later duplicate overrides an earlier match.
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).compare(holidays, Qt::CaseInsensitive) == 0)
            index = i;
    }
    return index;
}

QString databaseFileTip()
{
    QString tip = QStringLiteral("The absolute path of the local database file. Leave blank to "
                                 "use the default file \"%1\" in your data folder")
                      .arg(Paths::localDatabaseName());
    const QString file = Paths::localDatabaseFile();
    // Appended after arg() has run, so a percent sign in the path is left as it is.
    if (!file.isEmpty())
        tip += QStringLiteral(": ") + QDir::toNativeSeparators(file);
    return tip + u'.';
}

qint32 leadingWholeNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    // One more than the largest qint32, so that "-2147483648" survives negation; a positive
    // 2147483648 is cut to 2147483647 at the end.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    // Digits of other scripts end the scan, because subtracting '0' is valid only for ASCII ones.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        // Capping at every step keeps the product far inside 64 bits however many digits follow.
        value = qMin(limit, value * 10 + (text.at(i).unicode() - u'0'));
        ++i;
    }
    if (negative)
        value = -value;
    return qint32(qBound(qint64(std::numeric_limits<qint32>::min()), value,
                         qint64(std::numeric_limits<qint32>::max())));
}

QString timeoutText(qint32 seconds)
{
    return QString::number(seconds);
}

std::optional<QString> patientsFolderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QFileInfo info(folder);
    // Checked first, because a relative path would otherwise be tested against the current working
    // directory.
    if (!info.isAbsolute())
        return QStringLiteral("The patients folder must be given as a full path: ") + folder;
    if (!info.exists() || !info.isDir())
        return QStringLiteral("The patients folder does not exist: ") + folder;
    if (!info.isWritable())
        return QStringLiteral("The patients folder cannot be written to: ") + folder;
    return std::nullopt;
}

std::optional<QString> bareFileNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("A file name is needed.");
    // Two dots are refused anywhere, so "a..b" fails as well as "..".
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)) || name == QLatin1String(".")
        || name.contains(QLatin1String("..")))
        return QStringLiteral("\"%1\" is not a plain file name. Give the name of a file "
                              "inside its folder, without a folder path.")
            .arg(name);
    return std::nullopt;
}

std::optional<QString> portProblem(const QString &service, const QString &port)
{
    const QString digits = port.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    // Five digits at most keeps toInt from overflowing; "70000" gets this far and fails the range
    // test. The digit loop also refuses "+80", which toInt would take.
    bool ok = digits.size() <= 5;
    for (const QChar c : digits)
        ok = ok && c >= u'0' && c <= u'9';
    const int value = ok ? digits.toInt() : 0;
    if (value >= 1 && value <= 65535)
        return std::nullopt;
    return QStringLiteral("The %1 port \"%2\" is not a port number.").arg(service, port);
}

const QStringList &sslModes()
{
    static const QStringList modes {QStringLiteral("prefer"), QStringLiteral("require"),
                                    QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

int sslModeIndex(const QString &mode)
{
    const int index = int(sslModes().indexOf(mode.trimmed().toLower()));
    // indexOf gives -1 for an unknown mode, which must not reach a menu as an index.
    return index < 0 ? 0 : index;
}

bool savePreferencesReportedOnce()
{
    // Counts the messages the save gives itself, passing each on.
    int shown = 0;
    // Declared before the call because the handler captures it by reference and setHandler fills
    // it only on return.
    Msg::Handler previous;
    previous = Msg::setHandler([&shown, &previous](const Msg::Request &r) {
        ++shown;
        return previous ? previous(r) : r.defaultButton;
    });
    const bool ok = Module1::SavePreferences();
    // Put back before anything else: the handler refers to locals of this function, and the
    // fallback message below must go to the usual handler.
    Msg::setHandler(previous);
    if (!ok && shown == 0)
        Msg::show(QStringLiteral("An error ocurred while saving Preferences."));
    return ok;
}

} // namespace PrefsText

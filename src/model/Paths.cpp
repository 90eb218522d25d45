/*
 * Finds the folders the program reads from and writes to, and makes names fit for files in them.
 * Reads go through readablePath(), where an entry in the user's folder hides the one of the same
 * relative name under the data root; writablePath() gives places in the user's folder alone. An
 * empty string from writablePath() or childPath() means failure, so callers must test for it
 * before using the path.
 */
#include "model/Paths.h"

#include "model/StreamIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &overrideRoot()
{
    static QString root;
    return root;
}

#ifndef KALVORA_SHARE_FROM_BIN
#define KALVORA_SHARE_FROM_BIN "../share/kalvora"
#endif

// An extension longer than this is part of the name, not a type.
constexpr int kMaxExtensionBytes = 16;
} // namespace

namespace Paths {

// The first folder holding a KLVData directory wins: the program's own, then the installed share
// folder, then the shared ones in list order. With none found, exeDir comes back unchecked.
QString findDataRoot(const QString &exeDir, const QStringList &sharedFolders)
{
    const auto holdsData = [](const QString &folder) {
        return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/KLVData")).isDir();
    };
    if (holdsData(exeDir))
        return exeDir;
    // The installed layout: the share folder as seen from the program's folder.
    const QString installed
        = QDir::cleanPath(exeDir + QLatin1Char('/') + QLatin1String(KALVORA_SHARE_FROM_BIN));
    // An empty exeDir would turn the relative part into a path from the file system root.
    if (!exeDir.isEmpty() && holdsData(installed))
        return installed;
    for (const QString &shared : sharedFolders) {
        const QString folder = QDir::cleanPath(shared + QStringLiteral("/kalvora"));
        if (!shared.isEmpty() && holdsData(folder))
            return folder;
    }
    return exeDir;
}

QString dataRoot()
{
    if (!overrideRoot().isEmpty())
        return overrideRoot();
    return findDataRoot(QCoreApplication::applicationDirPath(),
                        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
}

void setDataRootForTesting(const QString &folder)
{
    overrideRoot() = folder;
}

QString userDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return QDir::cleanPath(folder);
}

QString readablePath(const QString &relative)
{
    const QString user = userDataFolder();
    if (!user.isEmpty()) {
        const QString copy = user + QLatin1Char('/') + relative;
        // exists() follows a link and is false for a dangling one, so isSymLink() keeps a broken
        // link in the user's folder from falling back to the data root.
        const QFileInfo info(copy);
        if (info.exists() || info.isSymLink())
            return copy;
    }
    return dataRoot() + QLatin1Char('/') + relative;
}

QString writablePath(const QString &relative)
{
    const QString user = userDataFolder();
    if (user.isEmpty())
        return QString();
    const QString path = user + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString localDatabaseFile()
{
    const QString user = userDataFolder();
    return user.isEmpty() ? QString() : user + QLatin1Char('/') + localDatabaseName();
}

QString prefsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return folder;
}

QString fitFileComponent(const QString &name)
{
    if (name.toUtf8().size() <= kMaxComponentBytes)
        return name;
    QString stem = name;
    QString extension;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 belongs to the name. For an overlong name ending in ".txt", 4 bytes are set
    // aside and only the stem is cut.
    if (dot > 0 && name.mid(dot).toUtf8().size() <= kMaxExtensionBytes) {
        stem = name.left(dot);
        extension = name.mid(dot);
    }
    const int room = kMaxComponentBytes - int(extension.toUtf8().size());
    return StreamIO::decodeText(StreamIO::utf8Cut(stem, room)) + extension;
}

QString safeFileComponent(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.category() == QChar::Other_Control || c == QChar(0))
            out.append(QLatin1Char('_'));
        else
            out.append(c);
    }
    out = out.trimmed();
    // Leading dots would hide the file or leave "..": "../a" is ".._a" by now and ends as "_a",
    // while "..." ends empty and becomes "untitled".
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    if (out.isEmpty())
        out = QStringLiteral("untitled");
    return fitFileComponent(out);
}

QString childPath(const QString &folder, const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return QString();
    const QString base = QDir(folder).absolutePath();
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
    // The slash in the test matters: for base "/a/b" it keeps "/a/bc" from passing as a child.
    if (!path.startsWith(base + QLatin1Char('/')))
        return QString();
    return path;
}

} // namespace Paths

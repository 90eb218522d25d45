#include "model/Paths.h"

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

bool isWritableFolder(const QString &folder)
{
    QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}
} // namespace

namespace Paths {

QString dataRoot()
{
    if (!overrideRoot().isEmpty())
        return overrideRoot();
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (!exeDir.isEmpty() && QFileInfo(exeDir + QStringLiteral("/KLVData")).isDir())
        return exeDir;
    const QString share = QDir::cleanPath(exeDir + QStringLiteral("/../share/kalvora"));
    if (QFileInfo(share).isDir())
        return share;
    return exeDir;
}

void setDataRootForTesting(const QString &folder)
{
    overrideRoot() = folder;
}

QString writableRoot()
{
    const QString root = dataRoot();
    if (isWritableFolder(root))
        return root;
    QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(user);
    return user;
}

QString readablePath(const QString &relative)
{
    const QString writable = writableRoot() + QLatin1Char('/') + relative;
    if (QFileInfo::exists(writable))
        return writable;
    return dataRoot() + QLatin1Char('/') + relative;
}

QString writablePath(const QString &relative)
{
    const QString path = writableRoot() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString localDatabasePath()
{
    // Always the user's data folder: a rebuild or an upgrade must never delete the patients.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/KLVDatabase.rsd");
}

QString prefsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return folder;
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
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    if (out.isEmpty())
        out = QStringLiteral("untitled");
    return out.left(200);
}

QString childPath(const QString &folder, const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return QString();
    const QString base = QDir(folder).absolutePath();
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
    if (!path.startsWith(base + QLatin1Char('/')))
        return QString();
    return path;
}

} // namespace Paths

#pragma once

// Things that stand where a file should be, and a file system that runs full, for the tests of
// the readers and the atomic save.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileFaults {

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

inline bool makeLink(const QString &target, const QString &link)
{
    return QFile::link(target, link);
}

// Puts a thing of kind "folder", "fifo", "link to fifo", "dangling link" or "oversized" (a
// sparse regular file of a gigabyte) at path.
inline bool makeThing(const QString &kind, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == QLatin1String("oversized")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30);
    }
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("fifo"))
        return makeFifo(path);
    if (kind == QLatin1String("link to fifo"))
        return makeFifo(path + QStringLiteral(".fifo"))
            && makeLink(path + QStringLiteral(".fifo"), path);
    if (kind == QLatin1String("dangling link"))
        return makeLink(path + QStringLiteral(".gone"), path);
    return false;
}

// What path is now: "folder", "fifo", "link", "file" or "" when nothing is there.
inline QString kindOf(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("fifo");
    return S_ISREG(info.st_mode) ? QStringLiteral("file") : QStringLiteral("other");
}

// A small tmpfs mounted on a folder while it lives (needs root and a kernel that lets this
// process mount); unmounted again on destruction, so no test leaves a mount behind.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString &folder, int kilobytes = 256) : m_folder(folder)
    {
        if (::geteuid() != 0) {
            m_whyNot = QStringLiteral("not running as root");
            return;
        }
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData())
            != 0) {
            m_whyNot
                = QStringLiteral("mount failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }

    // Takes every free block with a filler file; true when the file system is full after it.
    bool fill()
    {
        QFile filler(m_folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        for (int i = 0; i < 1 << 20; ++i) {
            if (filler.write(block) != block.size())
                return true;
        }
        return false;
    }

private:
    QString m_folder;
    QString m_whyNot;
    bool m_mounted = false;
};

// Files of this process may not grow past bytes while it lives. A write beyond fails with
// "File too large" because the program ignores SIGXFSZ from its start (FileIO); the test
// leaves the signal alone. Output of the test itself should go to a pipe, as under ctest, not
// to a file.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
            return;
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_saved {};
    bool m_set = false;
};

// The system's text for a file size limit, as a failed save reports it.
inline QString fileTooLargeText()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

// The "kind" rows of a save test: targets a save must never replace, for makeThing.
inline void addNonRegularTargets()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link to fifo";
    QTest::newRow("dangling link") << "dangling link";
    QTest::newRow("name holding NUL") << "nul";
}

} // namespace FileFaults

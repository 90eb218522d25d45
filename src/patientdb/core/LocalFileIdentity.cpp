#include "patientdb/core/LocalFileIdentity.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#endif

namespace {

// SQLite's deadman-switch byte of the -shm: every connection that uses the log holds a shared
// lock on it (os_unix.c, 120 + 8).
constexpr off_t kShmConnectionsByte = 128;

} // namespace

LocalFileIdentity::~LocalFileIdentity()
{
    clear();
}

LocalFileIdentity::Id LocalFileIdentity::idOf(const QString &path, Stamp *stamp)
{
    Id id;
#ifdef Q_OS_UNIX
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return id;
    id = {quint64(info.st_dev), quint64(info.st_ino), true};
    if (stamp) {
        stamp->size = qint64(info.st_size);
        stamp->modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        stamp->changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    }
#else
    Q_UNUSED(path);
    Q_UNUSED(stamp);
#endif
    return id;
}

bool LocalFileIdentity::note(const QString &path, qint64 dataVersion, bool ownWritesKnown)
{
    clear();
    m_file = idOf(path, &m_stamp);
    if (!m_file.valid)
        return false;
    m_path = path;
    m_wal = idOf(path + QStringLiteral("-wal"));
    m_shm = idOf(path + QStringLiteral("-shm"));
#ifdef Q_OS_UNIX
    // Kept open until our connection is closed (see clear()).
    if (m_wal.valid && m_shm.valid)
        m_shmDescriptor = ::open(QFile::encodeName(path + QStringLiteral("-shm")).constData(),
                                 O_RDONLY | O_CLOEXEC);
#endif
#ifdef Q_OS_LINUX
    m_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watch >= 0
        && inotify_add_watch(m_watch, QFile::encodeName(path).constData(), IN_MODIFY) < 0) {
        ::close(m_watch);
        m_watch = -1;
    }
#endif
    m_dataVersion = dataVersion;
    m_sharedBefore = logSharedWithOthers();
    m_ownWritesKnown = ownWritesKnown;
    return true;
}

void LocalFileIdentity::clear()
{
#ifdef Q_OS_UNIX
    if (m_watch >= 0)
        ::close(m_watch);
    if (m_shmDescriptor >= 0)
        ::close(m_shmDescriptor);
#endif
    m_watch = -1;
    m_shmDescriptor = -1;
    m_path.clear();
    m_file = m_wal = m_shm = Id();
    m_stamp = Stamp();
    m_written = false;
    m_sharedBefore = false;
    m_dataVersion = 0;
    m_ownWritesKnown = false;
}

void LocalFileIdentity::ownWritesDone()
{
    if (!noted())
        return;
    writtenSinceMark();
    m_written = false;
    idOf(m_path, &m_stamp);
}

bool LocalFileIdentity::writtenSinceMark()
{
#ifdef Q_OS_LINUX
    if (m_watch >= 0) {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t size = ::read(m_watch, buffer, sizeof buffer);
            if (size <= 0)
                break;
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & (IN_MODIFY | IN_Q_OVERFLOW))
                    m_written = true;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return m_written;
    }
#endif
    Stamp now;
    idOf(m_path, &now);
    if (!(now == m_stamp))
        m_written = true;
    return m_written;
}

bool LocalFileIdentity::logSharedWithOthers() const
{
#ifdef Q_OS_UNIX
    if (m_shmDescriptor < 0)
        return true;
    // Our own process's locks never conflict with the test lock, so only others' show.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShmConnectionsByte;
    lock.l_len = 1;
    if (::fcntl(m_shmDescriptor, F_GETLK, &lock) != 0)
        return true;
    return lock.l_type != F_UNLCK;
#else
    return true;
#endif
}

LocalFileIdentity::Change
LocalFileIdentity::change(const std::function<std::optional<qint64>()> &readDataVersion)
{
    if (!noted())
        return Change::None;
    const Id now = idOf(m_path);
    if (!now.valid)
        return Change::Gone;
    if (!(now == m_file))
        return Change::Replaced;
    // Without a log of ours nothing of it can land in the file: SQLite itself sees a file
    // rewritten under its rollback journal by the file's change counter.
    if (!m_wal.valid || !m_ownWritesKnown)
        return Change::None;
    const std::optional<qint64> dataVersion = readDataVersion();
    const bool written = writtenSinceMark();
    // A checkpoint follows the commit that filled the log, and may end after the other
    // program was last seen: writes of a program seen at the last look count as its own.
    const bool shared = logSharedWithOthers();
    const bool othersWrote = shared || m_sharedBefore || dataVersion != m_dataVersion;
    m_sharedBefore = shared;
    if (dataVersion)
        m_dataVersion = *dataVersion;
    if (!written)
        return Change::None;
    if (othersWrote) {
        m_written = false;
        return Change::None;
    }
    return Change::Rewritten;
}

void LocalFileIdentity::removeNotedLog()
{
    if (!noted())
        return;
    for (const auto &[suffix, id] :
         {std::pair {QStringLiteral("-wal"), m_wal}, std::pair {QStringLiteral("-shm"), m_shm}}) {
        const QString file = m_path + suffix;
        if (id.valid && idOf(file) == id)
            QFile::remove(file);
    }
}

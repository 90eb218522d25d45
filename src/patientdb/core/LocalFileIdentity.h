#pragma once

#include <QString>
#include <functional>
#include <optional>

// The local database file as our connection opened it. Before each write the layer asks
// whether the file at its path is still that one, and whether a program other than SQLite
// wrote into it meanwhile (a backup copied over it in place). In either case our connection's
// log belongs to another content and must never be checkpointed into the file at the path.
class LocalFileIdentity
{
public:
    enum class Change {
        None, // the file our connection has open, changed only through SQLite
        Gone, // no file at the path: deleted or moved away
        Replaced, // another file at the path (renamed or written there as a new file)
        Rewritten, // the same file, rewritten by a program that is not SQLite
    };

    LocalFileIdentity() = default;
    ~LocalFileIdentity();
    LocalFileIdentity(const LocalFileIdentity &) = delete;
    LocalFileIdentity &operator=(const LocalFileIdentity &) = delete;

    // Notes the file at path, just opened by our connection, and its write-ahead log beside
    // it when it has one (-wal and -shm); dataVersion is the connection's PRAGMA data_version.
    // ownWritesKnown: every checkpoint of our connection calls ownWritesDone(); without that a
    // file rewritten in place is never told. False when there is no file to note.
    bool note(const QString &path, qint64 dataVersion, bool ownWritesKnown);
    // Forgets the file. Only once our connection is closed: closing our descriptor of the
    // -shm drops every lock this process holds on it, SQLite's too.
    void clear();
    bool noted() const { return !m_path.isEmpty(); }
    // Our own connection wrote into the file (a checkpoint of its log): the writes seen so
    // far are SQLite's.
    void ownWritesDone();
    // What became of the file since it was noted; dataVersion reads it as for note() (nothing
    // when it cannot be read), and is asked only for a file with a log. A file written in
    // place is told only when no other program used its log since the last look and none
    // committed meanwhile: another program's checkpoints write the file too, and cannot be
    // told from a copy laid over it.
    Change change(const std::function<std::optional<qint64>()> &dataVersion);
    // Removes the -wal and -shm at the path when they are still the ones noted.
    void removeNotedLog();

private:
    struct Id
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool valid = false;
        bool operator==(const Id &) const = default;
    };
    // Size and times of the file, for where writes cannot be watched.
    struct Stamp
    {
        qint64 size = -1;
        qint64 modified = 0; // ns
        qint64 changed = 0; // ns
        bool operator==(const Stamp &) const = default;
    };
    static Id idOf(const QString &path, Stamp *stamp = nullptr);
    bool writtenSinceMark();
    bool logSharedWithOthers() const;

    QString m_path;
    Id m_file;
    Id m_wal;
    Id m_shm;
    Stamp m_stamp;
    int m_watch = -1; // inotify instance watching the file for writes
    int m_shmDescriptor = -1; // to ask who holds the log's locks
    bool m_ownWritesKnown = false;
    bool m_written = false; // written since our own last checkpoint
    bool m_sharedBefore = false; // another program used the log at the last look
    qint64 m_dataVersion = 0; // at the last look
};

#pragma once

#include "model/Msg.h"
#include "model/StreamIO.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <functional>
#include <optional>

// Whole-file reads and atomic writes shared by every file of the program.
namespace FileIO {

// Largest file a whole-file read accepts (bytes). The program's own files are kilobytes; the
// largest plan document the reader accepts (a million data points) stays below it.
constexpr qint64 kMaxReadBytes = 16 * 1024 * 1024;

// Why a file gave nothing.
enum class ReadError {
    None,
    Missing, // nothing at that path
    BadName, // the name holds a NUL character
    NotAFile, // a folder, FIFO, device or socket
    Unreadable, // there but it cannot be opened or read
    TooLarge, // larger than the cap
};

// Opens path for reading when it is a regular file; a FIFO or a device is refused without
// waiting on it. reason gets a sentence for the message ("It is not a regular file.").
bool openForReading(QFile &file, const QString &path, ReadError *error = nullptr,
                    QString *reason = nullptr);

// The bytes of a regular file of at most maxBytes; nothing otherwise (see openForReading).
std::optional<QByteArray> readAll(const QString &path, ReadError *error = nullptr,
                                  QString *reason = nullptr, qint64 maxBytes = kMaxReadBytes);
// At most maxBytes from the device's position to its end; nothing when it holds more.
std::optional<QByteArray> readCapped(QIODevice &device, qint64 maxBytes = kMaxReadBytes);

// Text as UTF-8, or Latin-1 where the bytes are not UTF-8, with CR and CRLF made LF.
QString decodeLines(const QByteArray &bytes);

// A TAB or line end inside a field would shift the later fields or start a new line.
QString fieldText(const QString &text);

// The file a save to path replaces: path itself when nothing is there or it is a regular
// file. A symbolic link to a regular file is followed, so its target is replaced atomically
// and the link stays. Empty, with the reason, when the name holds NUL or names anything else
// (a folder, FIFO, device, a link to one of them or to nothing): a save never replaces those.
QString saveTarget(const QString &path, QString *reason = nullptr);

// Makes a write past the process's file size limit (ulimit -f) fail with "File too large",
// reported like any other failed save, instead of the signal (SIGXFSZ) ending the program.
// Called once at start-up, before anything is written.
void ignoreFileSizeSignal();

// Writes every byte to the file and flushes it: false when any byte did not reach the device
// (a full disk, a file size limit), which a write below the buffer's size only shows here.
bool writeAll(QFileDevice &file, const QByteArray &bytes);

// The one atomic save: write fills a buffer, which goes to a temporary file beside the
// target; the temporary replaces the target only when every byte reached the disk. Otherwise
// the old file stays and errorText gets the reason. See saveTarget for what may be replaced.
bool saveAtomically(const QString &path, const std::function<bool(QIODevice &)> &write,
                    QString *errorText = nullptr);
bool saveBytes(const QString &path, const QByteArray &bytes, QString *errorText = nullptr);
// The same for a big-endian binary record stream.
bool saveBinary(const QString &path, const std::function<void(QDataStream &)> &write,
                QString *errorText = nullptr);
// Copies a regular file of any size to target the same way.
bool copyAtomically(const QString &source, const QString &target, QString *errorText = nullptr);

// Whether fileName (without its folder) has the form of the temporary file an atomic save
// writes beside its target, which a save killed before it committed leaves behind: the
// target's name, a dot and six ASCII letters (QSaveFile's "<name>.XXXXXX"). Lists of files to
// choose from skip these. A name ending in ".txt" or ".klv" never has this form.
bool isSaveTemporary(const QString &fileName);

// The warning for a file that is there but cannot be read (a folder, a FIFO, no permission):
// text, then the reason and goingOn (how the program goes on without it) as its details.
void reportUnreadable(const QString &text, const QString &reason, const QString &goingOn);

// The settings records (preferences, record-and-verify preferences, window positions) share
// the tail below; name is the record's name in its messages ("KLV Preferences").
void reportSettingsDamaged(const QString &name);
void reportSettingsUnreadable(const QString &name, const QString &reason);
void reportSettingsNotSaved(const QString &name, const QString &reason);

// Reads a record's layout (readLayout, a member of Record) from a big-endian stream into a
// copy and keeps it only when the whole layout was read; a damaged or short file beeps, is
// reported and leaves the record as it was (false). foundClearPassword tells whether the
// file held a password in the clear.
template<class Record>
bool readSettingsRecord(Record &record, QDataStream &s, bool *foundClearPassword,
                        bool (Record::*readLayout)(QDataStream &, bool *), const QString &name)
{
    if (foundClearPassword)
        *foundClearPassword = false;
    s.setByteOrder(QDataStream::BigEndian);
    StreamIO::prepare(s);
    Record next = record;
    bool clearPassword = false;
    if (!(next.*readLayout)(s, &clearPassword)) {
        reportSettingsDamaged(name);
        return false;
    }
    record = next;
    if (foundClearPassword)
        *foundClearPassword = clearPassword;
    return true;
}

// Writes a record (its Write) atomically; a failed save is reported and keeps the old file.
template<class Record>
bool saveSettingsRecord(Record &record, const QString &path, const QString &name,
                        QString *errorText = nullptr)
{
    QString error;
    if (saveBinary(
            path, [&record](QDataStream &s) { record.Write(s); }, &error))
        return true;
    if (errorText)
        *errorText = error;
    reportSettingsNotSaved(name, error);
    return false;
}

// Loads a record from its file: true when the file was read, also when it proved damaged
// (reported by the read; the record keeps its values). False when it is missing (nothing is
// said) or cannot be read (a folder, a FIFO, no permission: reported here). A file holding a
// password in the clear is rewritten at once without it.
template<class Record>
bool loadSettingsRecord(Record &record, const QString &path,
                        bool (Record::*readLayout)(QDataStream &, bool *), const QString &name)
{
    ReadError error = ReadError::None;
    QString reason;
    const std::optional<QByteArray> bytes = readAll(path, &error, &reason);
    if (!bytes) {
        if (error != ReadError::Missing)
            reportSettingsUnreadable(name, reason);
        return false;
    }
    QDataStream s(*bytes);
    bool clearPassword = false;
    readSettingsRecord(record, s, &clearPassword, readLayout, name);
    if (clearPassword)
        saveSettingsRecord(record, path, name);
    return true;
}

} // namespace FileIO

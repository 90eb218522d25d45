/*
 * Reads whole files, and writes them so that the target is replaced completely or not at all.
 * Reading starts at openForReading, which lets only regular files through and sorts failures into
 * a ReadError and a sentence for the user; readAll adds a size cap. Writing ends in commitWith:
 * saveBinary goes through saveAtomically, which gathers the bytes in memory for saveBytes, while
 * copyAtomically streams in chunks. The report functions show messages; the others hand their
 * reason back to the caller.
 */
#include "model/FileIO.h"

#include "model/Msg.h"
#include "model/StreamIO.h"

#include <QBuffer>
#include <QDataStream>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FileIO {

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;

const QString kNotAFile = QStringLiteral("It is not a regular file.");

// Fills whichever outputs the caller gave and returns false, so that a failing check can be a
// single return statement.
bool fail(ReadError kind, const QString &text, ReadError *error, QString *reason)
{
    if (error)
        *error = kind;
    if (reason)
        *reason = text;
    return false;
}

#ifdef Q_OS_UNIX
QString systemError(int code)
{
    return QStringLiteral("It could not be read: %1.")
        .arg(QString::fromLocal8Bit(std::strerror(code)));
}
#endif

// Flushes the write buffer. A short write leaves the rest in the buffer with no reason ("Unknown
// error"); writing the rest then fails with the system's own (a full disk, a file size limit).
bool flushBuffer(QFileDevice &file)
{
    qint64 left = file.bytesToWrite();
    while (!file.flush()) {
        const qint64 now = file.bytesToWrite();
        // Another try is made only while the buffer shrinks, which is what ends the loop. An empty
        // buffer after a failed flush leaves nothing to retry and counts as a failure.
        if (now == 0 || now >= left)
            return false;
        left = now;
    }
    return true;
}

// Writes into a temporary file beside target, which replaces target only when fill returned
// true and every byte reached the disk.
bool commitWith(const QString &path, const std::function<bool(QSaveFile &)> &fill,
                QString *errorText)
{
    QString reason;
    // Links are resolved first, so the file behind a link is replaced and the link itself stays.
    const QString target = saveTarget(path, &reason);
    if (target.isEmpty()) {
        if (errorText)
            *errorText = reason;
        return false;
    }
    QSaveFile file(target);
    if (file.open(QIODevice::WriteOnly)) {
        // The order matters: commit puts the new file in place, so it runs only once fill has
        // succeeded and the file shows no error.
        if (fill(file) && file.error() == QFileDevice::NoError && file.commit())
            return true;
        // Taken before the cancel, so that it tells why the write failed.
        reason = file.errorString();
        file.cancelWriting();
    } else {
        reason = file.errorString();
    }
    if (errorText)
        *errorText = reason;
    return false;
}

} // namespace

bool openForReading(QFile &file, const QString &path, ReadError *error, QString *reason)
{
    // Reset first, so a variable reused from an earlier call shows None after a success. The
    // reason is not touched in that case.
    if (error)
        *error = ReadError::None;
    if (path.isEmpty())
        return fail(ReadError::Missing, QStringLiteral("No file was named."), error, reason);
    if (path.contains(QChar(0)))
        return fail(ReadError::BadName, QStringLiteral("Its name holds a NUL character."), error,
                    reason);
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(native.constData(), &info) != 0) {
        // Copied at once, as later library calls may change errno.
        const int code = errno;
        // ENOTDIR means that a part of the path is not a folder, so the file cannot exist either.
        // Other codes, such as a lack of permission, leave open whether something is there.
        if (code == ENOENT || code == ENOTDIR)
            return fail(ReadError::Missing, QStringLiteral("It does not exist."), error, reason);
        return fail(ReadError::Unreadable, systemError(code), error, reason);
    }
    // Checked before the open as well, because opening a FIFO or a device can have effects of its
    // own.
    if (!S_ISREG(info.st_mode))
        return fail(ReadError::NotAFile, kNotAFile, error, reason);
    // Non-blocking, so a FIFO swapped in after the check cannot hold the open; fstat then
    // looks at what was actually opened.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        // The file can vanish between stat and open; that still counts as missing.
        return fail(code == ENOENT ? ReadError::Missing : ReadError::Unreadable, systemError(code),
                    error, reason);
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(ReadError::NotAFile, kNotAFile, error, reason);
    }
    // Non-blocking mode was wanted for the open alone, so it is taken off again before anything is
    // read.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(path);
    // With AutoCloseHandle the descriptor belongs to file once this succeeds. Until then it has to
    // be closed by hand, as the failing branches do.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(ReadError::Unreadable,
                    QStringLiteral("It could not be read: %1.").arg(file.errorString()), error,
                    reason);
    }
    return true;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return fail(ReadError::Missing, QStringLiteral("It does not exist."), error, reason);
    if (!info.isFile())
        return fail(ReadError::NotAFile, kNotAFile, error, reason);
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(ReadError::Unreadable,
                    QStringLiteral("It could not be read: %1.").arg(file.errorString()), error,
                    reason);
    return true;
#endif
}

std::optional<QByteArray> readCapped(QIODevice &device, qint64 maxBytes)
{
    QByteArray bytes;
    // One byte past the cap tells a file at the cap from a larger one.
    while (bytes.size() <= maxBytes) {
        // With a cap of 10 at most 11 bytes are asked for in all: 11 received means too large, 10
        // fits.
        const QByteArray chunk = device.read(qMin(kChunkBytes, maxBytes + 1 - bytes.size()));
        // An empty chunk is the end of the data or a read error. The two look alike here, so the
        // caller has to check the device's error, as readAll does.
        if (chunk.isEmpty())
            break;
        bytes.append(chunk);
    }
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> readAll(const QString &path, ReadError *error, QString *reason,
                                  qint64 maxBytes)
{
    QFile file;
    if (!openForReading(file, path, error, reason))
        return std::nullopt;
    const QString tooLarge = QStringLiteral("It is larger than any file of its kind can be.");
    // Turns a large file away without reading it. The reported size is not enough, since a file
    // can grow meanwhile and some system files report 0, so readCapped counts the bytes too.
    if (file.size() > maxBytes) {
        fail(ReadError::TooLarge, tooLarge, error, reason);
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = readCapped(file, maxBytes);
    if (!bytes) {
        fail(ReadError::TooLarge, tooLarge, error, reason);
        return std::nullopt;
    }
    // Without this test a read that broke off would pass for a shorter file.
    if (file.error() != QFileDevice::NoError) {
        fail(ReadError::Unreadable,
             QStringLiteral("It could not be read: %1.").arg(file.errorString()), error, reason);
        return std::nullopt;
    }
    return bytes;
}

QString decodeLines(const QByteArray &bytes)
{
    QString text = StreamIO::decodeText(bytes);
    // The pairs go first; if lone returns were replaced before them, each "\r\n" would become two
    // line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString fieldText(const QString &text)
{
    QString out = text;
    // A tab or line end inside a text would split the field or its line when read back. Each
    // becomes one space, so the length stays the same.
    for (QChar &c : out) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return out;
}

QString saveTarget(const QString &path, QString *reason)
{
    // The empty path is the sign of refusal, so callers test for that and not for the reason.
    const auto refuse = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return QString();
    };
    if (path.isEmpty())
        return refuse(QStringLiteral("No file was named."));
    // The system would see the name cut at the NUL and write another file.
    if (path.contains(QChar(0)))
        return refuse(QStringLiteral("Its name holds a NUL character."));
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // The canonical path is empty when the link's target does not exist, so a dangling link is
        // refused too.
        const QString target = info.canonicalFilePath();
        if (target.isEmpty() || !QFileInfo(target).isFile())
            return refuse(QStringLiteral("It is a link to something that is not a regular file."));
        return target;
    }
    // A path where nothing exists yet is accepted, as the save then creates the file.
    if (info.exists() && !info.isFile())
        return refuse(kNotAFile);
    return path;
}

void ignoreFileSizeSignal()
{
#ifdef SIGXFSZ
    // Going over the file size limit raises this signal, which by default ends the process. Once
    // it is ignored, the write fails with an error code instead and takes the usual path to a
    // message. The setting holds for the whole process.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
#endif
}

bool writeAll(QFileDevice &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as a failure too, since the loop would otherwise repeat without getting any
        // further.
        if (n <= 0) {
            flushBuffer(file); // for the reason, when the buffer fell short
            return false;
        }
        done += n;
    }
    // The writes may have reached only the buffer, so success is known after the flush.
    return flushBuffer(file) && file.error() == QFileDevice::NoError;
}

bool saveBytes(const QString &path, const QByteArray &bytes, QString *errorText)
{
    return commitWith(
        path, [&bytes](QSaveFile &file) { return writeAll(file, bytes); }, errorText);
}

bool saveAtomically(const QString &path, const std::function<bool(QIODevice &)> &write,
                    QString *errorText)
{
    QByteArray bytes;
    // The content is completed in memory before any file is opened, so a write function that fails
    // halfway leaves the target alone.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer)) {
        if (errorText)
            *errorText = QStringLiteral("The data could not be written.");
        return false;
    }
    buffer.close();
    return saveBytes(path, bytes, errorText);
}

bool saveBinary(const QString &path, const std::function<void(QDataStream &)> &write,
                QString *errorText)
{
    return saveAtomically(
        path,
        [&](QIODevice &device) {
            QDataStream s(&device);
            // A fixed byte order makes the file the same on machines of either kind.
            s.setByteOrder(QDataStream::BigEndian);
            write(s);
            // The write function returns nothing, so the stream's status is the one sign that it
            // failed.
            return s.status() == QDataStream::Ok;
        },
        errorText);
}

bool copyAtomically(const QString &source, const QString &target, QString *errorText)
{
    QFile in;
    QString reason;
    // The source is opened before the target's temporary file is made, so a missing source leaves
    // nothing behind.
    if (!openForReading(in, source, nullptr, &reason)) {
        if (errorText)
            *errorText = reason;
        return false;
    }
    bool readFailed = false;
    const bool ok = commitWith(
        target,
        [&](QSaveFile &out) {
            for (;;) {
                const QByteArray chunk = in.read(kChunkBytes);
                if (chunk.isEmpty())
                    break;
                if (!writeAll(out, chunk))
                    return false;
            }
            // The loop also ends on a read error. Returning false then keeps a copy that was cut
            // short from replacing the target.
            readFailed = in.error() != QFileDevice::NoError;
            return !readFailed;
        },
        errorText);
    // commitWith took its text from the output file, which knows nothing of a failed read, so the
    // input's reason replaces it.
    if (readFailed && errorText)
        *errorText = QStringLiteral("It could not be read: %1.").arg(in.errorString());
    return ok;
}

bool isSaveTemporary(const QString &fileName)
{
    // QSaveFile names its file after the target, with ".XXXXXX" replaced by letters.
    constexpr qsizetype kRandom = 6;
    // Position of the dot before the last six characters. "a.AbCdEf" has 8, so the dot is at 1 and
    // the name passes; ".AbCdEf" gives 0 and is refused, as no target name is left before the dot.
    const qsizetype dot = fileName.size() - kRandom - 1;
    if (dot < 1 || fileName.at(dot) != QLatin1Char('.'))
        return false;
    for (qsizetype i = dot + 1; i < fileName.size(); ++i) {
        const char16_t c = fileName.at(i).unicode();
        // Plain ASCII letters only: one digit among the six rules the name out.
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

void reportSettingsDamaged(const QString &name)
{
    Msg::beep();
    Msg::show(QStringLiteral("The %1 file appears to be damaged.").arg(name), QString(),
              Msg::Icon::Warning);
}

void reportUnreadable(const QString &text, const QString &reason, const QString &goingOn)
{
    // Both parts have to be whole sentences with their own full stops, since only a space joins
    // them.
    Msg::show(text, reason + QLatin1Char(' ') + goingOn, Msg::Icon::Warning);
}

void reportSettingsUnreadable(const QString &name, const QString &reason)
{
    reportUnreadable(QStringLiteral("The %1 file could not be read.").arg(name), reason,
                     QStringLiteral("Kalvora goes on with the default settings."));
}

void reportSettingsNotSaved(const QString &name, const QString &reason)
{
    // The added sentence relies on the save having gone through commitWith, which leaves the
    // target alone on failure.
    Msg::show(QStringLiteral("The %1 file could not be saved.").arg(name),
              reason + QStringLiteral(" The file already there was kept."), Msg::Icon::Warning);
}

} // namespace FileIO

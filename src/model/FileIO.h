#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <optional>

// Whole-file reads and atomic writes shared by the records' files.
namespace FileIO {

// The bytes of a file; nothing when it cannot be opened or read.
std::optional<QByteArray> readAll(const QString &path);

// Text as UTF-8, or Latin-1 where the bytes are not UTF-8, with CR and CRLF made LF.
QString decodeLines(const QByteArray &bytes);

// A TAB or line end inside a field would shift the later fields or start a new line.
QString fieldText(const QString &text);

// Writes through a temporary file that replaces path only when write returned true and the
// data reached the disk; otherwise the old file stays. errorText gets the reason.
bool saveAtomically(const QString &path, const std::function<bool(QIODevice &)> &write,
                    QString *errorText = nullptr);

// The same for a big-endian binary record stream.
bool saveBinary(const QString &path, const std::function<void(QDataStream &)> &write,
                QString *errorText = nullptr);

} // namespace FileIO

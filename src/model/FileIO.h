#pragma once

#include "model/Msg.h"
#include "model/StreamIO.h"

#include <QByteArray>
#include <QDataStream>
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

// Reads a settings record's layout (readLayout, a member of Record) into a copy and keeps it
// only when the whole layout was read; a damaged or short file is reported with damagedText
// and leaves the record as it was. foundClearPassword tells whether the file held a password
// in the clear.
template<class Record>
void readSettingsRecord(Record &record, QDataStream &s, bool *foundClearPassword,
                        bool (Record::*readLayout)(QDataStream &, bool *), const char *damagedText)
{
    if (foundClearPassword)
        *foundClearPassword = false;
    StreamIO::prepare(s);
    Record next = record;
    bool clearPassword = false;
    if (!(next.*readLayout)(s, &clearPassword)) {
        Msg::beep();
        Msg::show(QString::fromLatin1(damagedText), QString(), Msg::Icon::Warning);
        return;
    }
    record = next;
    if (foundClearPassword)
        *foundClearPassword = clearPassword;
}

// Writes a settings record atomically; a failed save is reported with notSavedText.
template<class Record>
bool saveSettingsRecord(Record &record, const QString &path, const char *notSavedText)
{
    QString error;
    if (saveBinary(
            path, [&record](QDataStream &s) { record.Write(s); }, &error))
        return true;
    Msg::show(QString::fromLatin1(notSavedText), error, Msg::Icon::Warning);
    return false;
}

// Loads a big-endian settings record. Its Read tells when the file held a password in the
// clear; such a file is rewritten at once without it.
template<class Record> bool loadSettingsRecord(Record &record, const QString &path)
{
    const std::optional<QByteArray> bytes = readAll(path);
    if (!bytes)
        return false;
    QDataStream s(*bytes);
    s.setByteOrder(QDataStream::BigEndian);
    bool clearPassword = false;
    record.Read(s, &clearPassword);
    if (clearPassword)
        record.SaveFile(path);
    return true;
}

} // namespace FileIO

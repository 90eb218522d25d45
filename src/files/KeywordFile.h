#pragma once

#include "model/FileIO.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A keyword data file of the folder "KLVData": TAB-separated text, a tag in field 1 of line 1,
// then keyword lines whose field 1 is the key and fields 2 and up its values (fields counted
// from 1). Lines that no reader asks for (comments, headings, blank lines) play no part.
//
// Text is UTF-8, or Latin-1 where the bytes are not UTF-8; lines end in CR, LF or CRLF.
class KeywordFile
{
public:
    enum class Status {
        Read, // the tag was right and the lines are buffered
        NotFound, // nothing at that path: nothing to report
        Unreadable, // there, but no regular file (a folder, a FIFO) or it cannot be read
        Damaged, // wrong tag (also an empty file) or too large to be one of these files
    };

    // Reads the whole file and checks field 1 of line 1 against tag. Shows no message; reason
    // gets a sentence on what is wrong with a file that is Unreadable.
    Status read(const QString &path, const QString &tag, QString *reason = nullptr);
    // The same for text already in memory (a missing file is never Damaged).
    Status readBytes(const QByteArray &bytes, const QString &tag);
    // read(), telling the user of a damaged file: a beep and "The <shownName> file appears to
    // be damaged.". True when the lines are buffered. A missing file is not reported, nor is an
    // unreadable one: unreadable gets what is wrong with it (and stays empty otherwise), for
    // the caller to word.
    bool readAndReport(const QString &path, const QString &tag, const QString &shownName,
                       QString *unreadable = nullptr);
    // The warning for a file that readAndReport did not load: missingWarning when unreadable
    // is empty, else unreadableWarning with unreadable and then goingOn as its details.
    static void warnNotLoaded(const QString &missingWarning, const QString &unreadableWarning,
                              const QString &unreadable, const QString &goingOn);

    // Lines 2 to the end; element 0 is line 2. Never empty after a read: a file of one line
    // buffers one empty line.
    const QStringList &lines() const { return m_lines; }
    // Sets Module1::gBufferNumLines to the last buffered index and Module1::gBufferOffset to 0.
    void setBufferBounds() const;

    // Field n of the first line keyed key, or "0" when there is none or the field is empty or
    // absent; n = 1 gives the key itself. The answer of Module1::GetKeyWordValue over the
    // whole buffer, found through an index instead of a scan.
    QString value(const QString &key, int n) const;
    double number(const QString &key, int n) const { return toNumber(value(key, n)); }
    qint32 integer(const QString &key, int n) const { return toInt32(number(key, n)); }
    // True when the number is not zero ("0.5" and "-1" are true).
    bool flag(const QString &key, int n) const { return number(key, n) != 0; }
    // The count in field 2 of a count line, never more than the buffered lines (a count can
    // name no more entries than the file has lines), 0 when missing or not positive.
    qint32 count(const QString &key) const;
    // The whole first line keyed key, or an empty text.
    QString line(const QString &key) const;

    // Decimal text to a real: the leading number of the text (blanks before it skipped, "."
    // the only decimal point, an exponent allowed), 0 when there is none or it is not finite.
    static double toNumber(const QString &text);
    // A real to a 32-bit integer: the fraction is dropped (towards zero), clamped to the range.
    static qint32 toInt32(double value);
    // Field n (from 1) of a TAB-separated line, or an empty text when the line has fewer.
    static QString field(const QString &line, int n);

    // Largest file accepted (bytes), the cap of every whole-file read: the reference files are
    // a few kilobytes.
    static constexpr qint64 kMaxBytes = FileIO::kMaxReadBytes;

    // The folder "KLVData" beside the application, or an empty text when it is not a folder.
    static QString dataFolder();
    // The readable file name inside "KLVData" (a writable copy first), or an empty text when
    // name is no bare file name.
    static QString dataFile(const QString &name);

private:
    QStringList m_lines;
    QHash<QString, int> m_firstLine; // key -> index of its first line
};

namespace Module1 {

// Field n (from 1) of the first line keyed key among elements gBufferOffset to
// gBufferNumLines of lines; "0" when there is none or the field is empty or absent.
// Bounds outside the list are narrowed to it.
QString GetKeyWordValue(const QStringList &lines, const QString &key, qint32 n);

} // namespace Module1

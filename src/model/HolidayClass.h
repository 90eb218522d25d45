#pragma once

#include "model/MyDateClass.h"

#include <QDataStream>
#include <QList>
#include <QString>
#include <QTextStream>
#include <array>

// A holiday list: dated entries and the month names the calendar shows.
class HolidayClass
{
public:
    qint32 numDays = 0; // entries as of the last Init, Read or skip-day change
    QList<MyDateClass> dateList; // file order or order of adding; duplicates allowed
    std::array<QString, 14> monthName; // 1..12 January..December; 0 is "?", 13 stays empty

    // No entries, default month names (from Module1::gMonthName, which must be filled).
    void Init();

    // Fills the list from a holiday rule file, stream at its first line; the month names the
    // file does not set are kept. A first line without the header gives an empty list and
    // false: the beep and the message are shown unless damagedMessage is given, which then
    // receives the message text instead.
    bool Read(QTextStream &stream, QString *damagedMessage = nullptr);
    // Writes the whole list as a holiday rule file.
    void Write(QTextStream &stream) const;

    // The user holidays block of the plan document: the skip-day (rule 8) entries only.
    void WriteBinary(QDataStream &stream) const;
    // Appends the block's valid skip days; version is the document's. The list is not emptied
    // first and numDays is left alone. False when the block ran past the end of the data (the
    // stream says so) or its count is above kMaxSkipDays (damage; nothing is read).
    bool ReadBinary(QDataStream &stream, qint32 version);
    // More skip days than one a day for a century is no plan's.
    static constexpr qint32 kMaxSkipDays = 100 * 366;

    // "The KLV holidays file appears to be damaged. '<line>' 0"
    static QString damagedFileMessage(const QString &firstLine);
};

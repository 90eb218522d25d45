/*
 * Keeps a holiday list in two stored forms. Read and Write handle the tab-separated rule file with
 * all entries and the month names, while ReadBinary and WriteBinary handle a block that carries
 * skip days only. Read replaces the entries, whereas ReadBinary appends to them, so a rule file
 * has to be read before the block is added. Both readers drop entries with values out of range and
 * go on with the next one.
 */
#include "model/HolidayClass.h"

#include "model/FileIO.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/StreamIO.h"

#include <algorithm>
#include <limits>

namespace {

const QLatin1String kHeader("KLV Holidays");
constexpr QChar kTab(u'\t');
// Documents from this version on carry the year of each skip day.
constexpr qint32 kSkipDayYearVersion = 109;

// The integer a field begins with (leading blanks and a sign allowed), 0 when none; digits
// past the range of Int32 saturate.
qint32 leadingInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The value is held at 2147483648, one past the largest Int32, as soon as it gets there.
    // Further digits then can't overflow the 64-bit sum, and a minus sign still reaches the
    // smallest Int32 exactly, while the clamp below brings a positive value down to 2147483647.
    qint64 value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > std::numeric_limits<qint32>::max())
            value = qint64(std::numeric_limits<qint32>::max()) + 1;
        ++i;
    }
    if (negative)
        value = -value;
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

// Field k (1-based) of a tab-separated line; empty past the last tab.
QStringView field(const QList<QStringView> &fields, int k)
{
    return k >= 1 && k <= fields.size() ? fields[k - 1] : QStringView();
}

} // namespace

void HolidayClass::Init()
{
    numDays = 0;
    dateList.clear();
    // Index 13 is left untouched, and a name absent from the global list becomes empty.
    for (int i = 0; i <= 12; ++i)
        monthName[i] = i < Module1::gMonthName.size() ? Module1::gMonthName[i] : QString();
}

QString HolidayClass::damagedFileMessage(const QString &firstLine)
{
    // A file that is no text at all can have a very long first line.
    QString shown = firstLine.left(255);
    return QStringLiteral("The KLV holidays file appears to be damaged. '") + shown
        + QStringLiteral("' 0");
}

bool HolidayClass::Read(QTextStream &stream, QString *damagedMessage)
{
    // Emptied before the header is checked, so a damaged file leaves no old entries behind. The
    // month names stay as they were.
    dateList.clear();
    numDays = 0;

    // Accept LF, CRLF and a lone CR.
    QString text = stream.readAll();
    // CRLF goes first; replacing CR alone first would turn each CRLF into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    // The lines and their fields are views into text, so text must stay alive and unchanged until
    // the loop ends. What is kept is copied with toString.
    const QList<QStringView> lines = QStringView(text).split(u'\n');

    const QStringView first = lines.isEmpty() ? QStringView() : lines.first();
    // The header may stand anywhere in the first line and in any case, so characters before it do
    // no harm.
    if (!first.contains(kHeader, Qt::CaseInsensitive)) {
        const QString message = damagedFileMessage(first.toString());
        if (damagedMessage) {
            *damagedMessage = message;
        } else {
            Msg::beep();
            Msg::show(message, QString(), Msg::Icon::Warning);
        }
        return false;
    }

    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QStringView line = lines[n];
        if (line.startsWith(QLatin1String("//")))
            continue;
        const QList<QStringView> fields = line.split(kTab);
        const QStringView key = field(fields, 1);
        // A month line such as "m3", tab, name sets monthName[3]. A line whose key starts with "m"
        // is never taken as a holiday, even when its number or name is unusable.
        if (key.startsWith(u'm', Qt::CaseInsensitive)) {
            QString digits = key.toString();
            digits.remove(QChar(u'm'), Qt::CaseInsensitive);
            const qint32 month = leadingInt(digits);
            const QStringView name = field(fields, 2);
            if (month >= 1 && month <= 12 && !name.isEmpty())
                monthName[month] = name.toString();
            continue;
        }
        MyDateClass entry;
        // Missing or non-numeric fields read as 0. A line with 0, 11, 4, 5, 1 gives year 0, month
        // 11, day 4, schedule 5 and enabled 1: the 4th Thursday of November, every year.
        entry.year = leadingInt(field(fields, 1));
        entry.month = leadingInt(field(fields, 2));
        entry.day = leadingInt(field(fields, 3));
        entry.schedule = leadingInt(field(fields, 4));
        entry.enabled = leadingInt(field(fields, 5));
        entry.name = field(fields, 6).toString();
        entry.comment = field(fields, 7).toString();
        // Blank lines end here too, since their month reads as 0. The day is checked only against
        // 31, not against the length of the month, and year and enabled are taken as they are.
        if (entry.month < 1 || entry.month > 12 || entry.day < 1 || entry.day > 31
            || entry.schedule < kHolidayFixedDate || entry.schedule > kHolidaySkipDay)
            continue;
        dateList.append(entry);
    }
    numDays = qint32(dateList.size());
    return true;
}

void HolidayClass::Write(QTextStream &stream) const
{
    const auto line = [&stream](const QString &text) { stream << text << '\n'; };
    // The header has to be the first line, because Read looks for it nowhere else.
    line(kHeader);
    line(QStringLiteral("// lines like this one beginning with double slashes are comments"));
    line(QStringLiteral("// localized month names: <keyword> <tab> MONTHNAME"));
    for (int i = 1; i <= 12; ++i)
        line(QStringLiteral("m") + QString::number(i) + kTab + FileIO::fieldText(monthName[i]));
    line(QStringLiteral("// the basic form of each tab delimited holiday entry line is:"));
    line(QStringLiteral("// YEAR <tab> MONTH <tab> DAY <tab> MODIFIER <tab> CLOSED <tab> NAME "
                        "<tab> COMMENT <cr>"));
    line(QStringLiteral("//"));
    line(QStringLiteral("// if YEAR=0 then the holiday occurs on this date every year"));
    line(QStringLiteral("// if MODIFIER=0 then MONTH & DAY represent an absolute date"));
    line(QStringLiteral("// if MODIFIER<>0 then DAY encodes the nth WEEKDAY of MONTH and "
                        "MODIFIER=WEEKDAY"));
    line(QStringLiteral("// where WEEKDAY = (Sunday=1,Monday=2,...,Saturday=7) and n =5 is the "
                        "last weekday of a month"));
    // Joined with real tabs to show the layout; the leading slashes make Read skip it.
    line(QStringList {QStringLiteral("// e.g. 0"), QStringLiteral("11"), QStringLiteral("4"),
                      QStringLiteral("5"), QStringLiteral("1"),
                      QStringLiteral("represents the 4th thursday in Nov every year")}
             .join(kTab));
    line(QStringLiteral("// if CLOSED=0 this holiday is disabled"));
    line(QStringLiteral("// if CLOSED=1 the RadOnc dept is closed for patient treatments"));
    line(QStringLiteral("// if CLOSED=2 the RadOnc dept is open for patient treatments"));
    line(QStringLiteral("//"));
    line(QStringLiteral("// data begins here:"));
    for (const MyDateClass &e : dateList) {
        // The order must match the field numbers in Read, which knows the columns by position
        // alone.
        line(QStringList {QString::number(e.year), QString::number(e.month), QString::number(e.day),
                          QString::number(e.schedule), QString::number(e.enabled),
                          FileIO::fieldText(e.name), FileIO::fieldText(e.comment)}
                 .join(kTab));
    }
}

void HolidayClass::WriteBinary(QDataStream &stream) const
{
    // The count precedes the entries in the stream, so the skip days are counted in a pass of
    // their own. Both loops must use the same test, or a reader would lose its place in whatever
    // follows the block.
    qint32 count = 0;
    for (const MyDateClass &e : dateList)
        if (e.schedule == kHolidaySkipDay)
            ++count;
    StreamIO::writeInt32(stream, count);
    for (const MyDateClass &e : dateList) {
        if (e.schedule != kHolidaySkipDay)
            continue;
        // The year is always written, so the block belongs in documents of version
        // kSkipDayYearVersion or later.
        StreamIO::writeInt32(stream, e.year);
        StreamIO::writeInt32(stream, e.month);
        StreamIO::writeInt32(stream, e.day);
        StreamIO::writeInt32(stream, e.schedule);
        StreamIO::writeInt32(stream, e.enabled);
        StreamIO::writePString(stream, e.name);
        StreamIO::writePString(stream, e.comment);
    }
}

bool HolidayClass::ReadBinary(QDataStream &stream, qint32 version)
{
    const qint32 count = StreamIO::readInt32(stream);
    // A negative count passes this test and reads as an empty block.
    if (!StreamIO::ok(stream) || count > kMaxSkipDays)
        return false;
    // The count is not trusted: the loop ends at the end of the data.
    for (qint32 i = 0; i < count; ++i) {
        MyDateClass e;
        // Older documents have no year field, so nothing may be read for it; the entry gets 0,
        // which means every year.
        e.year = version >= kSkipDayYearVersion ? StreamIO::readInt32(stream) : 0;
        e.month = StreamIO::readInt32(stream);
        e.day = StreamIO::readInt32(stream);
        e.schedule = StreamIO::readInt32(stream);
        e.enabled = StreamIO::readInt32(stream);
        e.name = StreamIO::readPString(stream);
        e.comment = StreamIO::readPString(stream);
        // Entries appended before the data ran out stay in the list.
        if (!StreamIO::ok(stream))
            return false;
        // Tested only after the whole entry is read, so a rejected one still leaves the stream at
        // the start of the next.
        if (e.month >= 1 && e.month <= 12 && e.day >= 1 && e.day <= 31
            && e.schedule == kHolidaySkipDay)
            dateList.append(e);
    }
    return true;
}

/*
 * Works out the plan's start, how its courses lie against each other in time, and the colours and
 * font used to show this. Each course becomes a period of whole day numbers, so times of day play
 * no part in the comparison. The sequence code from that comparison is the input for the text and
 * colour lookups.
 */
#include "scheduling/PlanCalendar.h"

#include "model/Module1.h"
#include "model/PlotDefaults.h"

namespace {

// Calendar day number of a date (days since the epoch of the date type).
qint64 dayNumber(const DateTime &d)
{
    return DateTime::fromTotalSeconds(0).daysTo(d);
}

struct Period
{
    qint64 start, end; // day numbers, both included
};

Period periodOf(const RegimenClass &c)
{
    const qint64 start = dayNumber(c.startDate);
    // Both ends count: start 100 with numDays 5 gives 100..104. A course without days still
    // occupies its start day.
    return {start, c.numDays >= 1 ? start + c.numDays - 1 : start};
}

} // namespace

namespace Module1 {

double CalcMinStartDay(qint32 leaveOut)
{
    DateTime date;
    // The first pass wants included courses; the second, run only when the first finds none, drops
    // that condition.
    const auto pass = [&](bool needInclude) {
        bool found = false;
        for (int i = 0; i < int(gCourse.size()); ++i) {
            const RegimenClass &c = gCourse[i];
            if (i == leaveOut || c.simulation || c.planComplete || (needInclude && !c.include))
                continue;
            // found guards the first comparison, as date holds no course's start until then.
            if (!found || c.startDate < date)
                date = c.startDate;
            found = true;
        }
        return found;
    };
    // Today only when no course qualifies: reading the clock and time zone costs more than the
    // whole search.
    if (!pass(true) && !pass(false))
        date = DateTime::now();
    date.setNoon();
    return date.TotalSeconds();
}

qint32 CalcCourseSequence(const std::array<RegimenClass, 8> &courses, int index)
{
    if (index < 0 || index >= int(courses.size()) || !courses[index].include)
        return kSequential;
    const Period a = periodOf(courses[index]);
    bool meets = false;
    for (int j = 0; j < int(courses.size()); ++j) {
        if (j == index || !courses[j].include)
            continue;
        const Period b = periodOf(courses[j]);
        // The result depends on which course is asked about. With A on 100..130 and B on 110..120,
        // A is overlapping, while B, lying wholly within A, is concomitant.
        if (a.start < b.start) {
            meets = meets || a.end >= b.start;
        } else if (a.start <= b.end) {
            // Lying within one other course settles the answer at once; a mere overlap must wait,
            // since a later course may still contain this one.
            if (a.end <= b.end)
                return kConcomitant;
            meets = true;
        }
    }
    return meets ? kOverlapping : kSequential;
}

qint32 CalcCourseSequence(int index)
{
    return CalcCourseSequence(gCourse, index);
}

QString GetCourseSequence(qint32 code)
{
    switch (code) {
    case kSequential:
        return QStringLiteral("Sequential");
    case kOverlapping:
        return QStringLiteral("Overlapping");
    case kConcomitant:
        return QStringLiteral("Concomitant");
    default:
        return QStringLiteral("?");
    }
}

QColor GetCourseSequenceColor(qint32 code)
{
    switch (code) {
    case kOverlapping:
        return gDarkRedC;
    case kConcomitant:
        return gBrightRedC;
    default:
        return gBlackC;
    }
}

QString GetCalendarFont()
{
    if (FontAvailable(gCalendarFontName))
        return gCalendarFontName;
    return QStringLiteral("System");
}

qint32 GetCalendarLabelSize()
{
    const qint32 i = gCalendarFontSizeIndex;
    // Index 0 falls through to the standard size, and the size check keeps a shorter table from
    // being overrun.
    if (i >= 1 && i <= 11 && i < gFontSizes.size())
        return gFontSizes[i];
    return 10;
}

} // namespace Module1

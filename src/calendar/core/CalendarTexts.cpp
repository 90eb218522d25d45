/*
 * Turns the plan held in Module1's globals into the words, colours and widths that the calendar
 * window displays, and keeps no state of its own. A list cell is made in two steps:
 * courseListSource picks a number, date or ready text out of a course, and courseListText formats
 * it by column alone, so a caller can compare two sources before doing any formatting. Row and
 * course indexes count from 0 and are shown from 1. In the list functions, an index outside the
 * eight courses gives a blank or neutral result instead of reaching the arrays.
 */
#include "calendar/core/CalendarTexts.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "radiobiology/FractionatedBED.h"
#include "scheduling/TreatmentDays.h"

#include <QFontDatabase>
#include <algorithm>

namespace CalendarCore {

namespace {

// The position in this table is the column number used by the switches of courseListSource and
// courseListText, so inserting or moving a row means renumbering both. The widths add up to 934.
const struct
{
    const char *heading;
    int width;
} kColumns[kListColumns] = {
    // clang-format off
    {"#", 30},
    {"Course Title", 188},
    {"Incl.", 30},
    {"Modality", 70},
    {"Total Dose", 80},
    {"# Frac.", 60},
    {"Dose/Frac.", 80},
    {"Start Date", 105},
    {"End Date", 105},
    {"# Days", 65},
    {"Days/Wk", 70},
    {"Gap", 51},
    // clang-format on
};

const QColor kStripe(240, 240, 240);
const QColor kGreyText(128, 128, 128);

// Guards the indexing of gCourse and gCourseColor below; the bound must not exceed the length of
// either.
bool validCourse(int i)
{
    return i >= 0 && i < 8;
}

} // namespace

QString patientLine()
{
    const PatientClass &p = Module1::gPatient;
    return QStringLiteral("Patient name: ") + p.name + QStringLiteral(" , ID: ") + p.ID
        + QStringLiteral(" , Site: ") + p.site + QStringLiteral(", Doctor: ")
        + Module1::gDoctorName;
}

// With imr set, index 0 of an included course named "Boost" gives "1. Boost". Without it the
// number and the include flag are ignored.
QString courseStripText(bool imr, int courseNum, const RegimenClass &course)
{
    if (!imr)
        return course.name;
    const QString number = QString::number(courseNum + 1);
    return course.include ? number + QStringLiteral(". ") + course.name
                          : number + QStringLiteral(". not included");
}

QStringList courseListHeadings()
{
    QStringList headings;
    for (const auto &c : kColumns)
        headings << QString::fromLatin1(c.heading);
    return headings;
}

int courseListColumnWidth(int column)
{
    return (column >= 0 && column < kListColumns) ? kColumns[column].width : 0;
}

QString courseListText(int course, int column)
{
    // Without this check an invalid course would pass on an empty source, and column 0 would read
    // "0" instead of staying blank.
    if (!validCourse(course))
        return QString();
    return courseListText(column, courseListSource(course, column));
}

// Fills just the members its column needs and leaves the rest at their defaults, so comparing two
// sources sees no unrelated change. Column 2 and unknown columns return the empty source.
ListCellSource courseListSource(int course, int column)
{
    ListCellSource source;
    if (!validCourse(course))
        return source;
    const RegimenClass &c = Module1::gCourse[course];
    switch (column) {
    case 0:
        source.number = course + 1;
        break;
    case 1:
        source.text = c.include ? c.name : QStringLiteral("not included");
        break;
    case 3: {
        // The type comes from a document: a code without a name reads "?".
        const qsizetype type = c.type;
        source.text = (type >= 0 && type < Module1::gCourseName.size()) ? Module1::gCourseName[type]
                                                                        : QStringLiteral("?");
        break;
    }
    case 4:
        source.number = c.totalDose;
        break;
    case 5:
        source.number = Module1::GetNumFractions(c);
        break;
    case 6:
        source.number = Module1::GetDosePerFraction(c);
        break;
    case 7:
        source.date = c.startDate;
        break;
    case 8:
        // The date is set even when a replacement text follows; courseListText prefers the text
        // whenever there is one.
        source.date = c.endDate;
        if (Module1::PastScheduleBound(c))
            source.text = Module1::PastBoundEndText();
        break;
    case 9:
        source.number = c.numDays;
        if (Module1::PastScheduleBound(c))
            source.text = Module1::PastBoundDaysText();
        break;
    case 10:
        source.number = c.TxDaysPerWk;
        break;
    case 11:
        source.number = c.gap;
        break;
    default:
        break;
    }
    return source;
}

QString courseListText(int column, const ListCellSource &source)
{
    switch (column) {
    case 0:
        return QString::number(qint64(source.number));
    case 1:
    case 3:
        return source.text;
    case 4:
        return Format(source.number, QStringLiteral("#####.0"));
    case 5:
        return Format(source.number, QStringLiteral("###"));
    case 6:
        return Format(source.number, QStringLiteral("####.0"));
    case 7:
        return source.date.shortDate();
    case 8:
        return source.text.isEmpty() ? source.date.shortDate() : source.text;
    case 9:
        if (!source.text.isEmpty())
            return source.text;
        // A day count without replacement text is formatted like columns 10 and 11.
        [[fallthrough]];
    case 10:
    case 11:
        return Format(source.number, QStringLiteral("###"));
    default:
        return QString();
    }
}

// With imr set, an included course colours its whole row and an excluded one its number cell
// alone: excluded row 2 has its course colour in column 0 and white, the even stripe, elsewhere.
QColor courseListBackground(int row, int column, bool imr)
{
    const QColor stripe = (row % 2 == 0) ? Module1::gWhiteC : kStripe;
    if (!imr)
        return stripe;
    if (!validCourse(row))
        return QColor();
    if (Module1::gCourse[row].include || column == 0)
        return Module1::gCourseColor[row];
    return stripe;
}

QColor courseListTextColour(int row, int column, bool imr)
{
    if (!imr)
        return kGreyText;
    if (!validCourse(row))
        return Module1::gBlackC;
    return (Module1::gCourse[row].include || column == 0) ? Module1::gBlackC : kGreyText;
}

bool courseListBold(int row)
{
    return row == Module1::gCourseNum;
}

qint32 steppedFractions(qint32 count, bool up, bool large)
{
    // Both ends are clamped after the step: 3 less 5 gives 1, and 998 plus 5 gives 999.
    const qint32 step = large ? 5 : 1;
    // Never 0: a course without fractions has no schedule and no dose.
    return std::clamp<qint32>(up ? count + step : count - step, 1, 999);
}

QStringList installedFonts()
{
    return QFontDatabase::families();
}

QString openHolidaysCaption()
{
    return QStringLiteral("Open Holidays '") + Module1::gHolidaysFileName
        + QStringLiteral(".txt' ...");
}

int holidayMenuIndex(const QStringList &entries, const QString &name, bool last)
{
    // With the entries "none", "US" and "us.txt", the name "US.txt" matches 1 and 2, so the result
    // is 1, or 2 when last is set. A name without the ending does not match an entry that has it.
    const QString bare
        = name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? name.chopped(4) : name;
    int found = 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].compare(name, Qt::CaseInsensitive) != 0
            && entries[i].compare(bare, Qt::CaseInsensitive) != 0)
            continue;
        if (!last)
            return i;
        found = i;
    }
    return found;
}

} // namespace CalendarCore

/*
 * Works out what a patient list window shows and returns plain texts, cells and colours.
 * QueryFilter turns menu rows and typed days into a PlanRows filter; stored rows become cells
 * through RowCells or RowCell, where a course cell's tag holds its start time and, by its sign,
 * whether planning is complete. The colour functions read that tag, so the sign must mean the same
 * where it is written and where it is read. BuildOutlook runs its own query and keeps its last
 * result, to reuse the entries of unchanged rows on the next call.
 */
#include "patientdb/core/PatientList.h"

#include "model/DateTime.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "model/PersonsListClass.h"
#include "model/PrefsClass.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace PatientList {

namespace {

// The look-ahead of "All Days" and the outlook's last day, counted from the first day.
constexpr int kAllDaysAhead = 364;
// Positions in LastDayRows(), where "All Days" is row 0 and "Enter Manually" row 1. Reordering
// that list means changing these constants with it.
constexpr int kFirstLookAheadRow = 2; // "1"
constexpr int kLastLookAheadRow = 32; // "31"
constexpr int kFirstDayEnterManually = 3;
constexpr int kLastDayEnterManually = 1;

QString isoDate(const QDate &day)
{
    return DateTime::fromDate(day, 12).isoDate();
}

// The number N of a look-ahead row "1" .. "31"; nothing for the other rows.
std::optional<int> lookAheadDays(int row)
{
    if (row < kFirstLookAheadRow || row > kLastLookAheadRow)
        return std::nullopt;
    // Row 2 gives 1 and row 32 gives 31, the number the row displays.
    return row - 1;
}

QColor gray()
{
    return QColor(Module1::gGray, Module1::gGray, Module1::gGray);
}

// Ignores letter case and nothing else: a trailing space makes two names differ.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

const QStringList &Headings()
{
    static const QStringList headings = [] {
        QStringList h {QStringLiteral("Patient"), QStringLiteral("ID"),
                       QStringLiteral("Site"),    QStringLiteral("Vers."),
                       QStringLiteral("Doctor"),  QStringLiteral("Resident"),
                       QStringLiteral("Planner")};
        // Seven headings precede these eight, so they fill columns 7 to 14 and "Email" and "cc"
        // land on kEmailColumn and kCCColumn.
        for (int k = 0; k < 8; ++k)
            h << QStringLiteral("Start Date");
        h << QStringLiteral("Email") << QStringLiteral("cc");
        return h;
    }();
    return headings;
}

const QList<int> &ColumnWidths()
{
    // One width for each of the kColumns columns in heading order; the eight of 140 belong to the
    // course columns.
    static const QList<int> widths
        = {100, 75, 75, 35, 70, 70, 70, 140, 140, 140, 140, 140, 140, 140, 140, 40, 500};
    return widths;
}

const QStringList &FirstDayRows()
{
    // The position of a row is its firstDayIndex: QueryFilter, LookAheadShown and LastDayText test
    // these numbers, not the texts.
    static const QStringList rows {kAllCourses, QStringLiteral("Today"),
                                   QStringLiteral("This Month"), QStringLiteral("Enter Manually")};
    return rows;
}

const QStringList &LastDayRows()
{
    static const QStringList rows = [] {
        QStringList r {kAllDays, QStringLiteral("Enter Manually")};
        for (int n = 1; n <= 31; ++n)
            r << QString::number(n);
        return r;
    }();
    return rows;
}

std::optional<PlanRows::ListFilter> QueryFilter(const FilterState &state, const QString &doctorRow,
                                                const QString &residentRow,
                                                const QString &plannerRow, const QDate &today)
{
    PlanRows::ListFilter filter;
    // An empty row text (an index past a shortened menu) sets no condition.
    if (state.doctorIndex > 0)
        filter.doctor = doctorRow;
    if (state.residentIndex > 0)
        filter.resident = residentRow;
    if (state.plannerIndex > 0)
        filter.planner = plannerRow;
    // With "All Courses" the last-day choice has no effect: the filter carries neither date, even
    // if a last day was typed.
    if (state.firstDayIndex == 0)
        return filter;

    switch (state.firstDayIndex) {
    // Only the start moves to the first of the month; a look-ahead still counts from today. On 20
    // May with look-ahead 5 the window is 1 May to 25 May.
    case 2:
        filter.firstDay = QDate(today.year(), today.month(), 1);
        break;
    case kFirstDayEnterManually:
        filter.firstDay = PlanRows::ParseTypedDate(state.firstDay);
        // Checked before the last day is parsed, so when both texts are unreadable only the first
        // one is looked at.
        if (!filter.firstDay)
            return std::nullopt;
        break;
    // "Today" (row 1), and also an index outside the menu.
    default:
        filter.firstDay = today;
        break;
    }

    if (state.lastDayIndex == kLastDayEnterManually) {
        const std::optional<QDate> last = PlanRows::ParseTypedDate(state.lastDay);
        if (!last)
            return std::nullopt;
        filter.lastDay = *last;
    } else if (const std::optional<int> n = lookAheadDays(state.lastDayIndex)) {
        // Counted from today also after a typed first day, as the field and the label say.
        filter.lastDay = today.addDays(*n);
    } else {
        // "All Days" (row 0), and also an index outside the menu, so a set first day comes with a
        // last day in every case.
        filter.lastDay = today.addDays(kAllDaysAhead);
    }
    return filter;
}

QString FirstDayFieldText(int row, const QDate &today)
{
    if (row == kFirstDayEnterManually)
        return isoDate(today);
    // A row outside the menu gives an empty text, since value() does not fail on a bad index.
    return FirstDayRows().value(row);
}

QString LastDayFieldText(int row, const QDate &today)
{
    if (row == kLastDayEnterManually)
        return isoDate(today);
    if (const std::optional<int> n = lookAheadDays(row))
        return isoDate(today.addDays(*n));
    return row == 0 ? kAllDays : QString();
}

// A range instead of a test for nonzero, so that -1 or an index past the menu hides the look-ahead
// too.
bool LookAheadShown(int firstDayIndex)
{
    return firstDayIndex >= 1 && firstDayIndex <= kFirstDayEnterManually;
}

QString LastDayText(const FilterState &state)
{
    // "All Days" and "Enter Manually" carry no number, so no unit stands beside them.
    if (!lookAheadDays(state.lastDayIndex))
        return QString();
    switch (state.firstDayIndex) {
    case 1:
    case kFirstDayEnterManually:
        return QStringLiteral("days from today");
    case 2:
        return QStringLiteral("days");
    default:
        return QString();
    }
}

namespace {

// The slots of a row's course entries in the order of their columns: by start date with the
// list's exchange sort, which is not a stable one (dates d2, d2, d1 in slot order A, B, C give
// C, B, A).
struct Entries
{
    // Slot numbers of the row, not column numbers. Only the first count elements mean anything;
    // the rest stay 0, which would read as slot 0.
    std::array<int, 8> slot {};
    int count = 0;
};

Entries courseEntries(const PlanRows::ListRow &row)
{
    Entries e;
    // Leaving out invalid dates here also means the sort below compares valid ones only.
    for (int k = 0; k < 8; ++k)
        if (row.included(k) && row.course[k].date.isValid())
            e.slot[e.count++] = k;
    // Pass i swaps each smaller date it meets into place i. For d2, d2, d1 in A, B, C the first
    // pass swaps A with C, and the second leaves B and A alone because they are equal. Another
    // sort could put equal dates in other columns. With no entry or one entry the loop does not
    // run.
    for (int i = 0; i + 1 < e.count; ++i)
        for (int j = i; j < e.count; ++j)
            if (row.course[e.slot[j]].date < row.course[e.slot[i]].date)
                std::swap(e.slot[i], e.slot[j]);
    return e;
}

Cell courseCell(const PlanRows::CourseSlot &entry)
{
    const DateTime start = DateTime::fromDate(entry.date, 12);
    // The minus sign of a complete plan does two things: DaysAhead then gives no day colour, and
    // CellTextColor turns the text green.
    return {start.shortDate() + QLatin1Char(' ') + entry.name,
            entry.planComplete ? -start.TotalSeconds() : start.TotalSeconds()};
}

} // namespace

Row RowCells(const PlanRows::ListRow &row)
{
    // Starts with empty cells of tag 0, which is what the course columns past the last entry keep.
    Row cells(kColumns);
    for (int column :
         {0, 1, 2, 3, kDoctorColumn, kResidentColumn, kPlannerColumn, kEmailColumn, kCCColumn})
        cells[column] = RowCell(row, column);
    // Sorted once for the whole row; asking RowCell for each course column would sort again every
    // time.
    const Entries entries = courseEntries(row);
    for (int k = 0; k < entries.count; ++k)
        cells[kFirstCourseColumn + k] = courseCell(row.course[entries.slot[k]]);
    return cells;
}

Cell RowCell(const PlanRows::ListRow &row, int column)
{
    switch (column) {
    case 0:
        return {row.name};
    case 1:
        return {row.ID};
    case 2:
        return {row.site};
    case 3:
        return {row.revision};
    case kDoctorColumn:
        return {row.doctor};
    case kResidentColumn:
        return {row.resident};
    case kPlannerColumn:
        return {row.planner};
    case kEmailColumn:
        return {row.emailOK ? QStringLiteral("yes") : QStringLiteral("no")};
    case kCCColumn:
        return {row.emailCC};
    default:
        break;
    }
    // Columns 7 to 14 give k 0 to 7. A column below or beyond the table ends up outside that range
    // and gets an empty cell.
    const int k = column - kFirstCourseColumn;
    if (k < 0 || k >= 8)
        return {};
    const Entries entries = courseEntries(row);
    return k < entries.count ? courseCell(row.course[entries.slot[k]]) : Cell();
}

bool RowAllowsEmail(const Row &row)
{
    // Must match the word RowCell writes, letter case included. A row too short to have the column
    // counts as no.
    return row.value(kEmailColumn).text == QLatin1String("yes");
}

int DaysAhead(double tag, const QDate &today)
{
    // A NaN would pass the test for a negative tag, hence the check for finite values. A complete
    // plan stops here by its sign.
    if (!std::isfinite(tag) || tag < 0 || !today.isValid())
        return -1;
    const qint64 days = DateTime::fromDate(today, 12).daysTo(DateTime::fromTotalSeconds(tag));
    // The range is tested on the 64-bit value, before it is narrowed to int.
    return days >= 0 && days <= 6 ? int(days) : -1;
}

QColor GetCellColor(int row, int column, int rowCount, double tag, const QDate &today)
{
    if (column > 2 && row >= 0 && row < rowCount) {
        const int days = DaysAhead(tag, today);
        // A plan still open that starts three days after today takes gDayColor[3]; one starting
        // seven days after keeps the stripe.
        if (days >= 0)
            return Module1::gDayColor[days];
    }
    // Rows at or past rowCount are striped as well, so the stripes can go on below the last
    // patient.
    return row % 2 == 0 ? Module1::gWhiteC : gray();
}

QColor CellTextColor(int row, int column, int rowCount, double tag)
{
    if (column >= 5 && row >= 0 && row < rowCount && tag < 0)
        return Module1::gDarkGreenC;
    return Module1::gBlackC;
}

QDate OutlookStart(const QDate &today)
{
    if (Module1::gAuto2WeekOutlook)
        return today;
    const QDate manual = DateTime::fromTotalSeconds(Module1::g2WeekOutlookStartDate).date();
    // A manual start that gives no valid day falls back to today, so the outlook still has a first
    // day to count from.
    return manual.isValid() ? manual : today;
}

QString OutlookHeading(const QDate &day)
{
    const DateTime noon = DateTime::fromDate(day, 12);
    // The weekday number is taken as counting from 1, the list of names from 0.
    return Module1::gLongWeekDays.value(noon.dayOfWeek() - 1) + QLatin1Char(' ') + noon.shortDate();
}

namespace {

// A row's entries in the outlook: the day (from its start) and the cell of each of its courses
// within it.
using OutlookEntries = QList<QPair<int, Cell>>;

// The outlook last made, with the rows it was made of and their entries: a list read again
// shares the rows that did not change, so only the rows that changed are looked at again.
struct KeptOutlook
{
    // The kept entries store offsets from this day, so they are of no use for another start.
    QDate start;
    PlanRows::ListedRows rows;
    Outlook outlook;
    ChunkedList<OutlookEntries> cells; // of those rows, row for row
};

// The result depends on the row and the start alone, which is what lets BuildOutlook keep it for
// as long as both stay the same.
OutlookEntries cellsOf(const PlanRows::ListRow &row, const QDate &start)
{
    OutlookEntries cells;
    for (int k = 0; k < 8; ++k) {
        const PlanRows::CourseSlot &slot = row.course[k];
        // A slot without a readable date (a row another program wrote) is left out.
        if (!row.included(k) || !slot.date.isValid())
            continue;
        const qint64 offset = start.daysTo(slot.date);
        // From 1 May, a course on 14 May has offset 13 and is kept, one on 15 May has 14 and is
        // dropped. BuildOutlook uses the offset as an array index unchecked, so nothing outside 0
        // to 13 may get through.
        if (offset < 0 || offset >= kOutlookDays)
            continue;
        Cell cell;
        // The name and the course name, the space only between two texts.
        cell.text = slot.name.isEmpty() || row.name.isEmpty()
            ? row.name + slot.name
            : row.name + QLatin1Char(' ') + slot.name;
        cell.tag = slot.planComplete ? -1 : 1;
        cells.append({int(offset), cell});
    }
    return cells;
}

std::optional<KeptOutlook> &keptOutlook()
{
    // Made at the first call and shared by later ones; BuildOutlook reads and replaces the
    // contents through the returned reference.
    static KeptCaches::Cache<std::optional<KeptOutlook>> outlook("two-week outlook");
    return outlook.contents();
}

} // namespace

std::optional<Outlook> BuildOutlook(const QDate &start)
{
    PlanRows::ListFilter filter;
    filter.firstDay = start;
    // The last day is itself listed, hence one less than the number of days.
    filter.lastDay = start.addDays(kOutlookDays - 1);
    const std::optional<PlanRows::ListedRows> rows
        = PlanRows::ListPatients(filter, QStringLiteral("UpdateWeekLists"));
    // Leaves before the kept outlook is touched, so a failed query does not cost the next call its
    // cache.
    if (!rows)
        return std::nullopt;

    Outlook outlook;
    // Days and headings are made anew on every call; the cache supplies only the rows under them.
    for (int i = 0; i < kOutlookDays; ++i) {
        outlook[i].day = start.addDays(i);
        outlook[i].heading = OutlookHeading(outlook[i].day);
    }
    std::optional<KeptOutlook> &kept = keptOutlook();
    if (kept && kept->start == start && kept->rows == *rows) {
        for (int i = 0; i < kOutlookDays; ++i)
            outlook[i].rows = kept->outlook[i].rows;
        return outlook;
    }
    // With the caches on, the entries of each row are kept for the next outlook of that start:
    // the rows the list begins and ends with as before keep theirs, the others are made again.
    ChunkedList<OutlookEntries> cells;
    if (kept && kept->start == start) {
        const qsizetype head = kept->rows.sharedPrefix(*rows);
        // The limit keeps the shared end from counting rows already in the shared beginning, so
        // the number of entries removed below cannot go negative.
        const qsizetype tail
            = kept->rows.sharedSuffix(*rows, std::min(kept->rows.size(), rows->size()) - head);
        cells = kept->cells;
        // From A, B, C, D to A, X, C, D the head is 1 and the tail 2: one entry, B's, is removed
        // at 1, and the loop then inserts X's there.
        cells.remove(head, kept->rows.size() - tail - head);
        // Must go upwards: each insertion at i relies on the entries before it being final
        // already.
        for (qsizetype i = head; i < rows->size() - tail; ++i)
            cells.insert(i, cellsOf(*rows->at(i), start));
    } else {
        for (const PlanRows::ListedRow &listed : *rows)
            cells.append(cellsOf(*listed, start));
    }
    // Within a day the cells follow the order of the list, and two courses of one patient on that
    // day follow slot order.
    for (const OutlookEntries &entries : std::as_const(cells))
        for (const auto &[offset, cell] : entries)
            outlook[offset].rows.append(cell);
    // The entries are moved out here and must not be read afterwards; the outlook is copied
    // because it is still to be returned.
    if (KeptCaches::enabled())
        kept = KeptOutlook {start, *rows, outlook, std::move(cells)};
    return outlook;
}

QColor OutlookBackground(int list)
{
    if (list >= 0 && list <= 6)
        return Module1::gDayColor[list];
    // The second week darkens by 8 a list: 240, 232 ... 192.
    const int level = std::clamp(Module1::gGray - 8 * std::clamp(list - 7, 0, 6), 0, 255);
    return QColor(level, level, level);
}

QColor OutlookTextColor(double tag)
{
    return tag < 0 ? Module1::gDarkGreenC : Module1::gBlackC;
}

QString DailyMailText(const PrefsClass &prefs, const DateTime &now, bool mailSent)
{
    if (!prefs.emailEnable)
        return QStringLiteral("Scheduled email: disabled in preferences");
    // An hour outside the day is pulled to its nearest end, so 24 counts as 23. With hour 7 at
    // 09:30 the next mail is tomorrow at 7; at 06:00 it is today's, unless it was already sent.
    DateTime next = DateTime::fromDate(now.date(), std::clamp(prefs.emailTime, 0, 23));
    // The hour itself, to the second, is still today's.
    if (mailSent || next < now)
        next = next.addDays(1);
    return QStringLiteral("Next scheduled email: ") + next.shortTime() + QStringLiteral(" on ")
        + next.longDate();
}

std::optional<QString> DatabaseIDText(int location, bool localConnected, bool serverConnected,
                                      const QString &address, const QString &user,
                                      const QString &id, const QString &fallbackFile)
{
    if (location == kLocalDatabase)
        return localConnected
            ? QStringLiteral("Connected to local database on this computer.")
            : QStringLiteral(
                "The database is not responding, try reconnecting in KLV preferences.");
    // Must come before the general server case, which would otherwise report only that the server
    // is not responding and not name the file that takes the plans.
    if (location == kRemoteDatabase && !serverConnected && localConnected
        && !fallbackFile.isEmpty())
        return QStringLiteral("SQL server not reached: plans go to the local file ") + fallbackFile
            + QLatin1Char('.');
    if (location == kRemoteDatabase)
        return serverConnected
            ? QStringLiteral("Connected to SQL server at ") + address + QStringLiteral(" as ")
                + user + QStringLiteral(", ID = ") + id + QLatin1Char('.')
            : QStringLiteral("The SQL server is not responding, try reconnecting to the server "
                             "in KLV preferences.");
    return std::nullopt;
}

bool WantsEmail(const PersonsListClass &staff, const QString &allEntry, const QString &name,
                QString *address)
{
    QString found;
    bool wants = false;
    // Tested before the staff are searched, so a member with the same name as the all-entry is not
    // looked up.
    if (sameName(name, allEntry)) {
        wants = true;
    } else {
        // The first match decides: a later member of the same name is not considered, even if the
        // first has email switched off.
        const auto person
            = std::find_if(staff.persons.cbegin(), staff.persons.cend(),
                           [&name](const PersonClass &p) { return sameName(p.name, name); });
        if (person != staff.persons.cend()) {
            found = person->address;
            wants = person->email;
        }
    }
    // Written in every case: emptied for the all-entry or an unknown name, and filled for a member
    // who does not want email, so the return value must be checked too.
    if (address)
        *address = found;
    return wants;
}

bool DoctorWantsEmail(const QString &name, QString *address)
{
    return WantsEmail(Module1::gDoctors, kAllDoctors, name, address);
}

bool ResidentWantsEmail(const QString &name, QString *address)
{
    return WantsEmail(Module1::gResidents, kAllResidents, name, address);
}

bool PlannerWantsEmail(const QString &name, QString *address)
{
    return WantsEmail(Module1::gPlanners, kAllPlanners, name, address);
}

SendToItem SendToItemFor(const QString &kind, const QString &allEntry, bool wantsEmail,
                         const QString &name)
{
    // Gives, for example, "Planner X does not want email" as a disabled item. WantsEmail returns
    // true for the all-entry, so with its answer that entry does not end up here.
    if (!wantsEmail)
        return {kind + QLatin1Char(' ') + name + QStringLiteral(" does not want email"), false};
    // The same comparison as WantsEmail's, so wording and check agree.
    if (sameName(name, allEntry))
        return {QStringLiteral("Send to ") + allEntry, true};
    return {QStringLiteral("Send to ") + kind + QLatin1Char(' ') + name, true};
}

} // namespace PatientList

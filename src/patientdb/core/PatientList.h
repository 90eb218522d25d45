#pragma once

#include "patientdb/core/PlanRows.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class DateTime;
class PersonsListClass;
class PrefsClass;

// The patient database window without its widgets: the filter state and the query it makes,
// the list's cells with their tags and colours, the two-week outlook, the status lines and
// the e-mail items' wording. Dates are days (QDate); "today" is always passed in.
namespace PatientList {

// The all-entries of the staff filters, the first rows of their menus.
inline const QString kAllDoctors = QStringLiteral("All Doctors");
inline const QString kAllResidents = QStringLiteral("All Residents");
inline const QString kAllPlanners = QStringLiteral("All Planners");
inline const QString kAllCourses = QStringLiteral("All Courses");
inline const QString kAllDays = QStringLiteral("All Days");

// The list's columns: 0..6 patient, ID, site, version, doctor, resident, planner; 7..14 the
// course entries in date order; 15 "Email"; 16 "cc".
inline constexpr int kColumns = 17;
inline constexpr int kDoctorColumn = 4;
inline constexpr int kResidentColumn = 5;
inline constexpr int kPlannerColumn = 6;
inline constexpr int kFirstCourseColumn = 7;
inline constexpr int kEmailColumn = kColumns - 2;
inline constexpr int kCCColumn = kColumns - 1;
const QStringList &Headings();
const QList<int> &ColumnWidths(); // pixels

// "All Courses", "Today", "This Month", "Enter Manually".
const QStringList &FirstDayRows();
// "All Days", "Enter Manually", "1" .. "31" (33 rows).
const QStringList &LastDayRows();

// The window's filter state (values after Init).
struct FilterState
{
    int doctorIndex = 0;
    QString doctorName = kAllDoctors;
    int residentIndex = 0;
    QString residentName = kAllResidents;
    int plannerIndex = 0;
    QString plannerName = kAllPlanners;
    int firstDayIndex = 0;
    QString firstDay = kAllCourses;
    int lastDayIndex = 0;
    QString lastDay = kAllDays;
};

// The query of the list. The staff conditions are the texts of the rows chosen in the three
// menus (ignored while their index is 0, and when the row text is empty: an index past a
// shortened menu), never the names in the fields; they match without regard to letter case.
// The date window: first day by firstDayIndex (none for 0), last day by lastDayIndex (a
// look-ahead counts from today also after a typed first day), both ends listed: look-ahead
// N lists through today + N (the date the look-ahead field shows), "All Days" through
// today + 364, a typed day through that day.
// A typed first or last day that is not a date (YYYY-MM-DD) is reported (naming it) and gives
// nothing: the list is then not rebuilt.
std::optional<PlanRows::ListFilter> QueryFilter(const FilterState &state, const QString &doctorRow,
                                                const QString &residentRow,
                                                const QString &plannerRow, const QDate &today);

// The text a first-day or look-ahead menu row writes into its field: the row's text, or a
// date as YYYY-MM-DD ("Enter Manually": today; look-ahead N: today + N).
QString FirstDayFieldText(int row, const QDate &today);
QString LastDayFieldText(int row, const QDate &today);
// The look-ahead menu, field and label are shown while the first day is not "All Courses".
bool LookAheadShown(int firstDayIndex);
// The label beside the look-ahead menu: empty, "days", or "days from today" (also after a
// typed first day: the look-ahead always counts from today, as the field and the query do).
QString LastDayText(const FilterState &state);

// One cell of the list or of an outlook day list. The tag of a course cell is its start date
// at 12:00 in total seconds, negated when its planning is complete; an outlook row's tag is
// -1 (complete) or 1. A cell without a tag reads as 0.
struct Cell
{
    QString text;
    double tag = 0;
    bool operator==(const Cell &) const = default;
};
using Row = QList<Cell>; // kColumns cells

// The cells of one stored row: courses in start-date order by the list's exchange sort (two
// equal dates keep slot order unless an earlier date is swapped past them: d2, d2, d1 in slot
// order A, B, C gives C, B, A), "yes"/"no" for e-mail. An included slot without a readable
// date is left out.
Row RowCells(const PlanRows::ListRow &row);
// One cell of them (an empty one outside the columns).
Cell RowCell(const PlanRows::ListRow &row, int column);
// The row's "Email" column reads "yes": the patient allows e-mail about the plan.
bool RowAllowsEmail(const Row &row);

// A whole list as the page and the e-mail read it.
struct Table
{
    QStringList headings;
    QList<Row> rows;
    bool operator==(const Table &) const = default;
};

// Background of a list cell: row stripes white / grey 240; a course cell (column > 2) of an
// existing row whose tag is not negative and whose day is 0 to 6 days after today takes the
// day colour of that number.
QColor GetCellColor(int row, int column, int rowCount, double tag, const QDate &today);
// Text colour of a list cell: dark green for a negative tag in column 5 or later of an
// existing row, else black.
QColor CellTextColor(int row, int column, int rowCount, double tag);
// The day colour index (0..6) of a tag, or -1.
int DaysAhead(double tag, const QDate &today);

// The two-week outlook.
inline constexpr int kOutlookDays = 14;
struct OutlookDay
{
    QDate day;
    QString heading; // weekday name, one space, short date
    QList<Cell> rows; // patient name [+ " " + course name], tag -1 / 1
};
using Outlook = std::array<OutlookDay, kOutlookDays>;
// The first day: today in automatic mode, else the manual start date.
QDate OutlookStart(const QDate &today);
QString OutlookHeading(const QDate &day);
// The fourteen days from start, from one query of the columns it shows (no staff filter).
// A failed select (reported by the layer) gives nothing.
std::optional<Outlook> BuildOutlook(const QDate &start);
// Backgrounds: the day colours for lists 0..6, then greys from 240 down by 8 for lists 7..13.
QColor OutlookBackground(int list);
// Dark green for a negative tag, else black.
QColor OutlookTextColor(double tag);

// "Next scheduled email: <short time> on <long date>" or "Scheduled email: disabled in
// preferences".
QString DailyMailText(const PrefsClass &prefs, const DateTime &now, bool mailSent);
// The connection line for a database location; nothing for an unknown location (the line is
// left as it was). fallbackFile: the name of the local file that takes the plans while the
// server failed at start-up (empty when it does not stand in).
std::optional<QString> DatabaseIDText(int location, bool localConnected, bool serverConnected,
                                      const QString &address, const QString &user,
                                      const QString &id, const QString &fallbackFile = QString());

// The e-mail check of a staff kind: true for the all-entry (address empty); else the e-mail
// switch of the first member of that name (letter case ignored), with its address; false
// when nobody has it.
bool WantsEmail(const PersonsListClass &staff, const QString &allEntry, const QString &name,
                QString *address = nullptr);
bool DoctorWantsEmail(const QString &name, QString *address = nullptr);
bool ResidentWantsEmail(const QString &name, QString *address = nullptr);
bool PlannerWantsEmail(const QString &name, QString *address = nullptr);

// The wording and state of a send-to item of the Email menu. kind: "Doctor", "Resident",
// "Planner". Plain text: the menu escapes "&" in it.
struct SendToItem
{
    QString text;
    bool enabled = false;
};
SendToItem SendToItemFor(const QString &kind, const QString &allEntry, bool wantsEmail,
                         const QString &name);

} // namespace PatientList

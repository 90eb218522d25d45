#pragma once

#include "patientdb/core/PatientList.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

class DateTime;

// The HTML of the schedule e-mail and of the patient notice, drawn from a table in the
// patient list's row format (17 columns; the last two, "Email" and "cc", are never drawn).
// Lines end with CR. Every text taken from the data is HTML-escaped.
namespace ScheduleHtml {

// The list as the e-mail reads it: headings, rows of cells with their tags, and the column
// widths in pixels (a width missing from the list takes the layout's).
struct ScheduleList
{
    PatientList::Table table;
    QList<int> widths;
};


// "#RRGGBB", upper-case hexadecimal.
QString ColorToHTML(const QColor &color);

// One table row ending with CR: the headings for a row below 0, else that row of the list
// (nothing for a row past its end). Cell
// backgrounds by GetCellColor for today; a course cell (column 7 on) with a negative tag is
// written in dark green.
QString DrawHTMLRow(const ScheduleList &list, int row, const QDate &today);

// The schedule for one staff member: the greeting naming them, the heading row and every row
// whose "Email" column reads "yes", in list order. No line end after "</HTML>".
QString DrawHTML(const ScheduleList &list, const QString &name, const DateTime &now);

// The notice about one patient: the same document with the heading row and that row only
// (drawn whatever its "Email" column reads).
QString DrawPatientHTML(const ScheduleList &list, int row, const QString &name,
                        const DateTime &now);

} // namespace ScheduleHtml

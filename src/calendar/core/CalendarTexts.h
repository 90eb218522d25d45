#pragma once

#include "model/DateTime.h"

#include <QColor>
#include <QString>
#include <QStringList>

class RegimenClass;

// The texts and colours the calendar window shows, without widgets.
namespace CalendarCore {

// "Patient name: <name> , ID: <id> , Site: <site>, Doctor: <doctor>", unchanged fields.
QString patientLine();

// The strip under the course buttons: "<n>. <name>", "<n>. not included", or in ESC mode the
// equivalent course's name alone.
QString courseStripText(bool imr, int courseNum, const RegimenClass &course);

// The course list: columns, headings and widths.
constexpr int kListColumns = 12;
QStringList courseListHeadings();
int courseListColumnWidth(int column);
// The text of a cell of course i's row (column 2, the tick box, has none).
QString courseListText(int course, int column);
// What that text is made from: the number or date it shows, or the text itself. The text is
// a function of the source and the column alone, so a cell whose source stayed the same
// reads the same.
struct ListCellSource
{
    double number = 0;
    DateTime date;
    QString text;
    bool operator==(const ListCellSource &) const = default;
};
ListCellSource courseListSource(int course, int column);
QString courseListText(int column, const ListCellSource &source);
// Cell colours and style. Row and course index are the same (rows are never reordered).
QColor courseListBackground(int row, int column, bool imr);
QColor courseListTextColour(int row, int column, bool imr);
bool courseListBold(int row);

// The fraction count after an arrow step (5 with Control held, else 1), within 1..999.
qint32 steppedFractions(qint32 count, bool up, bool large);

// The Font menu's items after "System": the installed families.
QStringList installedFonts();
// "Open Holidays '<name>.txt' ...".
QString openHolidaysCaption();

// The entry of the name (letter case ignored; a name ending in ".txt" also names the entry
// without it, as the menus list a rule file): the first match, or the last when last is set;
// 0 ("none") when none matches.
int holidayMenuIndex(const QStringList &entries, const QString &name, bool last);

} // namespace CalendarCore

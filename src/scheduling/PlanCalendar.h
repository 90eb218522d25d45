#pragma once

#include "model/RegimenClass.h"

#include <QColor>
#include <QString>
#include <array>
#include <functional>

namespace Module1 {

// The plan's start date: the earliest start among the included courses that are neither
// simulations nor complete (else among all such courses, else today), at 12:00, in seconds.
// leaveOut is a course index to pass over, -1 for none.
double CalcMinStartDay(qint32 leaveOut);

// SequenceKind of course index against the other included courses of courses.
qint32 CalcCourseSequence(const std::array<RegimenClass, 8> &courses, int index);
// The same over the plan's courses (gCourse).
qint32 CalcCourseSequence(int index);

// "Sequential", "Overlapping", "Concomitant"; "?" for any other code.
QString GetCourseSequence(qint32 code);
QColor GetCourseSequenceColor(qint32 code);

// What the course calendar window registers so the core can bring it up to date without
// knowing its widgets. Unset members are skipped; without `visible` the window counts as
// hidden.
struct CalendarWndwHooks
{
    std::function<bool()> visible;
    std::function<void()> buildCalendarCourseList; // rebuilds only while gCalendarListDirty
    std::function<void()> updateFields;
    std::function<void()> updateButtons;
    std::function<void()> updateMenus;
    std::function<void()> refresh; // redraw the whole window, background included
};
// Installs the hooks and returns the ones before.
CalendarWndwHooks SetCalendarWndwHooks(CalendarWndwHooks hooks);

// Brings a visible calendar window up to date after a change of the plan; a hidden one is
// left alone. A call from inside the refresh does nothing.
void UpdateCalendarWndw();

// gCalendarFontName when installed, else "System".
QString GetCalendarFont();
// Points: 10 for the standard size (and for an index outside the size menu), else the menu's.
qint32 GetCalendarLabelSize();

} // namespace Module1

#pragma once

#include "model/RegimenClass.h"

#include <QColor>
#include <QString>
#include <array>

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

// gCalendarFontName when installed, else "System".
QString GetCalendarFont();
// Points: 10 for the standard size (and for an index outside the size menu), else the menu's.
qint32 GetCalendarLabelSize();

} // namespace Module1

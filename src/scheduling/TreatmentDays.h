#pragma once

#include "model/RegimenClass.h"

#include <QtGlobal>

namespace Module1 {

// No day search looks further than this many days (ten years): holiday rules that close
// every treatment day must not hang the program.
constexpr qint64 kMaxScheduleDays = 3653;

// Treatment days per week as the searches use it: below 1 counts as 5, above 7 as 7.
qint32 TxDaysPerWeek(qint32 perWeek);

// The next treatment date of the course strictly after date (seconds of the date type) under
// a pattern of perWeek days a week; the time of day is kept. When no treatable day lies
// within kMaxScheduleDays, the date that many days on.
double GetNextTxDay(const RegimenClass &course, double date, qint32 perWeek);

// The course's last day: its start plus numDays - 1, at the start's time of day.
DateTime lastCourseDay(const RegimenClass &course);
// Where course starts when it follows previous back to back: its first treatment day after
// previous's last day, under previous's days a week (at least 5); the time of day is kept.
DateTime nextCourseStart(const RegimenClass &previous, const RegimenClass &course);

// Lays the course's fractions from its start date into fractionDate (entries 1..199) and
// returns the days from the start to the last fraction day, both included. A course that
// finds no further treatment day within kMaxScheduleDays of its start ends there.
qint32 CalcNumDays(RegimenClass &course);

// Sets numDays by the course type (fractionated courses through CalcNumDays).
void CalcCourseDays(RegimenClass &course);

// The fractions of a fractionated course all fall within kMaxScheduleDays days from its start,
// both counted; courses of the other modalities are not laid day by day and always fit.
bool FitsSchedule(const RegimenClass &course);

} // namespace Module1

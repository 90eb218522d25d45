#pragma once

#include "model/RegimenClass.h"

#include <QString>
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

// Whether the course takes more than kMaxScheduleDays days by its numDays as computed: a
// fractionated course whose fractions run past them (or that finds no treatment day, ending on
// the search's bound), an LDR course by its fractions' time and the gaps between them. A
// permanent implant's days are its decay, no treatment days: never.
bool PastScheduleBound(const RegimenClass &course);

// What a course past the bound shows in place of its end date ("over 10 years") and of its
// count of days ("> 3653"): the bound is where the search stopped, no day of the course.
QString PastBoundEndText();
QString PastBoundDaysText();
// The course's count of days as lists and pages show it: PastBoundDaysText() past the bound.
QString CourseDaysText(const RegimenClass &course);

// The course's days computed afresh (CalcCourseDays on a copy) stay within kMaxScheduleDays.
bool FitsSchedule(const RegimenClass &course);

// The one rule for every edit, paste or made course: the course after it fits, or it was past
// the bound before and the edit left what its days depend on as it was (a course that no holiday
// lets fit can still take another dose).
bool ScheduleAccepts(const RegimenClass &before, const RegimenClass &after);

} // namespace Module1

#pragma once

#include <QtGlobal>

// The plan's recalculation, without widgets. The plan window's methods of the same names
// delegate here; the windows hear what it changed through one notice (model/PlanNotices.h).
class RegimenClass;

namespace PlanCore {

// Recalculates the whole plan: UpdateCalendar, CalcTreatmentBED, UpdateBED, then the
// calculator's equivalent course against the new totals; then posts kRecalculated, announced
// when the run (or the batch around it) ends. A call made while a run is under way does
// nothing.
void HandleTRChanged();
// True while HandleTRChanged runs.
bool IsRecalculating();

// Every course's days, repopulation and repair corrections and BED, then the plan totals
// (gAcuteBED, gLateBED, gAcutePC, gLateRC, gKLV) over the courses that count for the plan
// (included, not simulation), and gMinStartDate, gMaxEndDate.
void CalcTreatmentBED();

// Makes course index (0..7) the active course, takes it (TakeActiveCourse) and recalculates,
// all in one notice. An index outside 0..7, or a call during a run, changes nothing.
void SetActiveCourse(qint32 index);
// The active course taken as a whole, made active or set from outside its fields: its total
// dose worked out from its fractions (an implant's from its rate), as its fields show it, then
// CourseFields posted. The caller recalculates.
void TakeActiveCourse();
// The active course, element gCourseNum of gCourse; null while gCourseNum is outside 0..7.
RegimenClass *ActiveCourse();

// The calendar pass: course lengths, gaps, start and end dates at 12:00, sequence codes.
void UpdateCalendar();
// Refreshes every course's numDays from its type, fractions and start date.
void RefreshCourseDays();
// Rewrites every course's endDate from its start and numDays and sets gTotalDays, the span
// from the first start to the last end of the counting courses (0 when none counts).
void CalcTotalDays();
// Whether a course counts in the plan's totals: included and no simulation.
bool CourseCounts(const RegimenClass &c);
// Whether any course of the plan counts.
bool AnyCourseCounts();
// The latest end date of the counting courses other than leaveOut (-1 for none), at 12:00,
// in seconds; the date of second 0 at 12:00 when none counts.
double CalcMaxEndDay(qint32 leaveOut);
// The counting course other than leaveOut (-1 for none) whose last day (start + numDays - 1)
// is the latest, the lowest index of equal ones; null when none counts.
const RegimenClass *latestEndingCourse(qint32 leaveOut);

// The plan-wide totals of the read-out: CalcTotalDays, then gTotalDose, gTotalAcutePC,
// gTotalLatePC and gTotalNumFractions over the counting courses.
void UpdateBED();

} // namespace PlanCore

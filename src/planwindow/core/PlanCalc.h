#pragma once

#include <QtGlobal>

// The plan's recalculation, without widgets. The plan window's methods of the same names
// delegate here; the chain reaches the windows that show plan results through their hooks
// (model/WindowHooks.h), each at its place in the order, and skips the ones not set.
class RegimenClass;

namespace PlanCore {

// Recalculates the whole plan and refreshes every dependent window, in this order: marks the
// calendar changed, the plan window's updateDpF2, UpdateCalendar, updateBtns, updateGARatio,
// CalcTreatmentBED, UpdateBED, the calculator's calcAltRegimen and updateAlt,
// Module1::UpdateCalendarWndw, UpdateDocuments, Module1::UpdatePlots. A call made while a run
// is under way (from a hook) does nothing.
void HandleTRChanged();
// True while HandleTRChanged runs.
bool IsRecalculating();

// Every course's days, repopulation and repair corrections and BED, then the plan totals
// (gAcuteBED, gLateBED, gAcutePC, gLateRC, gKLV) over the courses that count for the plan
// (included, not simulation), and gMinStartDate, gMaxEndDate.
void CalcTreatmentBED();

// Makes course index (0..7) the active course, rewrites the window's fields and
// recalculates. An index outside 0..7, or a call during a run, changes nothing.
void SetActiveCourse(qint32 index);
// The active course, element gCourseNum of gCourse; null while gCourseNum is outside 0..7.
RegimenClass *ActiveCourse();

// After a title edit: refreshes the calendar's course list, fields and buttons and redraws it
// (not its holiday menu) when the calendar is visible and shows the plan's courses; otherwise
// nothing changes, not even gCalendarListDirty.
void UpdateCalendarCourse();

// The calendar pass, run only while gCalendarChanged is set (it clears it): course lengths,
// gaps, start and end dates at 12:00, sequence codes.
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
// gTotalLatePC and gTotalNumFractions over the counting courses; then the plan window's
// updateBED hook.
void UpdateBED();

// Whether a previewed document (gWhichPreview) depends on the plan window: every document
// but the patient database list (3) and the graphs (4).
bool PreviewFollowsPlan(qint32 whichPreview);
// Validates and repaints the preview when it is visible and shows such a document.
void UpdateDocuments();

} // namespace PlanCore

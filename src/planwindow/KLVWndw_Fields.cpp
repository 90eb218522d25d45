#include "planwindow/KLVWndw.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

// The active course's value fields: entry, lock rule, displays and arrows.

void KLVWndw::CourseTDLock_Action() { }
void KLVWndw::CourseNumFLock_Action() { }
void KLVWndw::CourseRxFLock_Action() { }
void KLVWndw::CourseTimeLock_Action() { }
void KLVWndw::CourseDRLock_Action() { }
void KLVWndw::CourseTD_TextChange() { }
void KLVWndw::CourseNumF_TextChange() { }
void KLVWndw::CourseRxF_TextChange() { }
void KLVWndw::CourseDoseRxPct_TextChange() { }
void KLVWndw::CourseDoseRate_TextChange() { }
void KLVWndw::CourseTime_TextChange() { }
void KLVWndw::CourseRBE_TextChange() { }
void KLVWndw::CourseDoseTxPct_TextChange() { }
void KLVWndw::CourseTDArrows_Up() { }
void KLVWndw::CourseTDArrows_Down() { }
void KLVWndw::CourseNumFArrows_Up() { }
void KLVWndw::CourseNumFArrows_Down() { }
void KLVWndw::CourseRxFArrows_Up() { }
void KLVWndw::CourseRxFArrows_Down() { }
void KLVWndw::CourseTimeArrows_Up() { }
void KLVWndw::CourseTimeArrows_Down() { }
void KLVWndw::CourseDRArrows_Up() { }
void KLVWndw::CourseDRArrows_Down() { }
void KLVWndw::CourseRBEArrows_Up() { }
void KLVWndw::CourseRBEArrows_Down() { }
void KLVWndw::CourseDoseRxPctArrows_Up() { }
void KLVWndw::CourseDoseRxPctArrows_Down() { }
void KLVWndw::CourseDoseTxPctArrows_Up() { }
void KLVWndw::CourseDoseTxPctArrows_Down() { }
void KLVWndw::UpdateTD() { }
void KLVWndw::UpdateNF() { }
void KLVWndw::UpdateDpF() { }
void KLVWndw::UpdateDpF2() { }
void KLVWndw::UpdateTime() { }
void KLVWndw::UpdateDoseRate() { }
void KLVWndw::UpdateRBE() { }
void KLVWndw::UpdateDoseRxPct() { }
void KLVWndw::UpdateDoseTxPct() { }
void KLVWndw::UpdateThalf() { }
void KLVWndw::UpdateCourseTitle() { }
void KLVWndw::UpdateCourseEBRTTotalDose() { }
void KLVWndw::UpdateCourseLDRTotalDose() { }
void KLVWndw::UpdateCoursePermTotalDose() { }
void KLVWndw::UpdateLockBtns() { }

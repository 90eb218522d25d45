#include "planwindow/KLVWndw.h"
#include "planwindow/PlanCalc.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

// Course selection, modality and schedule controls, the course and totals lists, the
// course title and the editor refresh.

void KLVWndw::CourseBIDCheckBox_Action() { }
void KLVWndw::BevelButton0_Action() { }
void KLVWndw::BevelButton1_Action() { }
void KLVWndw::BevelButton2_Action() { }
void KLVWndw::BevelButton3_Action() { }
void KLVWndw::BevelButton4_Action() { }
void KLVWndw::BevelButton5_Action() { }
void KLVWndw::BevelButton6_Action() { }
void KLVWndw::BevelButton7_Action() { }
void KLVWndw::CourseIncludeCheckBox_Action() { }
void KLVWndw::CourseSimCheckBox_Action() { }
void KLVWndw::CoursePlanCheckBox_Action() { }
void KLVWndw::CourseTitle_TextChange() { }
void KLVWndw::CourseTypeMenu_Change() { }
void KLVWndw::CourseIsotopeMenu_Change() { }
void KLVWndw::CourseTxDaysPerWkMenu_Change() { }
void KLVWndw::CourseListBox_Change() { }
bool KLVWndw::CourseTitlePopupArrow_ConstructContextualMenu(QMenu *)
{
    return true;
}
bool KLVWndw::CourseTitlePopupArrow_ContextualMenuAction(QAction *)
{
    return false;
}

void KLVWndw::CourseListBox_Open()
{
    BuildCourseList();
}

void KLVWndw::TotalsListBox_Open()
{
    BuildCourseTotals();
}
void KLVWndw::InstallEditorHooks() { }
void KLVWndw::UpdateBtns() { }
void KLVWndw::UpdateCourseBtns() { }
void KLVWndw::SetCourseType(qint32) { }
void KLVWndw::SetCourseIsotope(qint32) { }
qint32 KLVWndw::GetIsotopeMenuIndex(qint32) const
{
    return 0;
}
void KLVWndw::SetSimulation(bool) { }

void KLVWndw::UpdateAllTreatment()
{
    if (PlanCore::Hooks().updateAllTreatment)
        PlanCore::Hooks().updateAllTreatment();
}

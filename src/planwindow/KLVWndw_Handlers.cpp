/*
 * Generates the window's control handlers from lists of control names: each list is expanded with
 * a small macro that pastes a fixed suffix onto a name and supplies the body. The bodies made this
 * way do no work, and each context menu pair answers true for the construction and false for the
 * action. The open handlers of the two list boxes are written out by hand, since they pass on to
 * the builders of the course list and the totals. The definition macros are dropped straight after
 * use, while the lists stay defined to the end of the file.
 */
#include "planwindow/KLVWndw.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

// The control handlers of the course editor, the biology panel and the patient header. They
// are bound to their controls; their work is still to come. The biology panel's handlers are
// in KLVWndw_Biology.cpp.

#define KLV_OTHER_ACTIONS(X)                                                                       \
    X(PatientInfoBtn)                                                                              \
    X(PatientMaleBtn) X(PatientFemaleBtn) X(CourseBIDCheckBox) X(CourseTDLock) X(CourseNumFLock)   \
        X(CourseRxFLock) X(CourseTimeLock) X(CourseDRLock) X(BevelButton0) X(BevelButton1)         \
            X(BevelButton2) X(BevelButton3) X(BevelButton4) X(BevelButton5) X(BevelButton6)        \
                X(BevelButton7) X(CourseIncludeCheckBox) X(ESCBtn) X(CourseSimCheckBox)            \
                    X(CoursePlanCheckBox) X(GraphBtn) X(ToleranceBtn) X(MakeupBtn) X(ResetBtn)     \
                        X(HelpBtn) X(PrintBtn) X(CalendarBtn) X(PreviewBtn) X(SaveBtn)             \
                            X(PatientDatabaseBtn)
// A name in this list must have a matching member declared in KLVWndw, since a member defined
// outside its class without a declaration does not compile. PatientName, for example, needs
// PatientName_TextChange.
#define KLV_OTHER_TEXTCHANGES(X)                                                                   \
    X(PatientName)                                                                                 \
    X(PatientID) X(PatientSite) X(PatientMisc) X(PatientRevision) X(DoctorName) X(ResidentName)    \
        X(PlannerName) X(CourseTitle) X(CourseTD) X(CourseNumF) X(CourseRxF) X(CourseDoseRxPct)    \
            X(CourseDoseRate) X(CourseTime) X(CourseRBE) X(CourseDoseTxPct)
#define KLV_OTHER_CHANGES(X)                                                                       \
    X(CourseTypeMenu) X(CourseIsotopeMenu) X(CourseTxDaysPerWkMenu) X(CourseListBox)
// One name here makes two handlers, so the eight names give sixteen definitions, from
// CourseTDArrows_Up to CourseDoseTxPctArrows_Down.
#define KLV_OTHER_ARROWS(X)                                                                        \
    X(CourseTDArrows)                                                                              \
    X(CourseNumFArrows) X(CourseRxFArrows) X(CourseTimeArrows) X(CourseDRArrows)                   \
        X(CourseRBEArrows) X(CourseDoseRxPctArrows) X(CourseDoseTxPctArrows)

// The ## joins the name to the suffix before the code is compiled, so ESCBtn becomes
// KLVWndw::ESCBtn_Action.
#define KLV_ACTION_DEF(name)                                                                       \
    void KLVWndw::name##_Action() { }
KLV_OTHER_ACTIONS(KLV_ACTION_DEF)
#undef KLV_ACTION_DEF

#define KLV_TEXTCHANGE_DEF(name)                                                                   \
    void KLVWndw::name##_TextChange() { }
KLV_OTHER_TEXTCHANGES(KLV_TEXTCHANGE_DEF)
#undef KLV_TEXTCHANGE_DEF

#define KLV_CHANGE_DEF(name)                                                                       \
    void KLVWndw::name##_Change() { }
KLV_OTHER_CHANGES(KLV_CHANGE_DEF)
#undef KLV_CHANGE_DEF

#define KLV_ARROW_DEF(name)                                                                        \
    void KLVWndw::name##_Up() { }                                                                  \
    void KLVWndw::name##_Down() { }
KLV_OTHER_ARROWS(KLV_ARROW_DEF)
#undef KLV_ARROW_DEF

#define KLV_POPUP_DEF(name)                                                                        \
    bool KLVWndw::name##_ConstructContextualMenu(QMenu *)                                          \
    {                                                                                              \
        return true;                                                                               \
    }                                                                                              \
    bool KLVWndw::name##_ContextualMenuAction(QAction *)                                           \
    {                                                                                              \
        return false;                                                                              \
    }
KLV_POPUPS(KLV_POPUP_DEF)
#undef KLV_POPUP_DEF

void KLVWndw::CourseListBox_Open()
{
    BuildCourseList();
}

// The totals are a list control of their own, laid out under the course list with the same column
// widths, so they have their own open handler and builder.
void KLVWndw::TotalsListBox_Open()
{
    BuildCourseTotals();
}

#include "planwindow/KLVWndw.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

// The control handlers of the course editor, the biology panel and the patient header. They
// are bound to their controls; their work is still to come.

#define KLV_ACTION_DEF(name)                                                                       \
    void KLVWndw::name##_Action() { }
KLV_ACTIONS(KLV_ACTION_DEF)
#undef KLV_ACTION_DEF

#define KLV_TEXTCHANGE_DEF(name)                                                                   \
    void KLVWndw::name##_TextChange() { }
KLV_TEXTCHANGES(KLV_TEXTCHANGE_DEF)
#undef KLV_TEXTCHANGE_DEF

#define KLV_CHANGE_DEF(name)                                                                       \
    void KLVWndw::name##_Change() { }
KLV_CHANGES(KLV_CHANGE_DEF)
#undef KLV_CHANGE_DEF

#define KLV_ARROW_DEF(name)                                                                        \
    void KLVWndw::name##_Up() { }                                                                  \
    void KLVWndw::name##_Down() { }
KLV_ARROWS(KLV_ARROW_DEF)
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

#define KLV_PAINT_DEF(name)                                                                        \
    void KLVWndw::name##_Paint(QPainter &) { }
KLV_CANVASES(KLV_PAINT_DEF)
#undef KLV_PAINT_DEF

void KLVWndw::CourseListBox_Open()
{
    BuildCourseList();
}

void KLVWndw::TotalsListBox_Open()
{
    BuildCourseTotals();
}

/*
 * Connects the menu bar to the window: looks up menu entries by name, keeps the Edit items' texts
 * and states up to date, and runs the handler bound to a chosen item. A choice arrives in
 * handleMenuItem, which searches the list filled by AddMenuHandlers, calls the member function
 * found there and then refreshes the Edit items. The Edit handlers work on the active course and
 * share one course clipboard with its valid flag; after changing a course they call
 * UpdateAllTreatment and then HandleTRChanged.
 */
#include "planwindow/KLVWndw.h"

#include "files/PlanFiles.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "planwindow/core/CourseEdit.h"
#include "scheduling/TreatmentDays.h"
#include "widgets/MenuBar.h"

#include <QAction>
#include <QMenu>

namespace {

using Handler = bool (KLVWndw::*)();

struct MenuBinding
{
    QString name;
    Handler handler;
};

// A static inside a function is built on first use, so the list is ready whenever it is asked for.
// Windows share it, which works because a handler is called on the window that got the choice.
QList<MenuBinding> &bindings()
{
    static QList<MenuBinding> list;
    return list;
}

} // namespace

// The name serves as the method name and, through #name, as the lookup key, so the two cannot
// drift apart. A menu that is not found gives a null action.
#define KLV_MENU_DEF(name)                                                                         \
    QAction *KLVWndw::name() const                                                                 \
    {                                                                                              \
        QMenu *menu = KLVMenuBar::instance()->menu(QStringLiteral(#name));                         \
        return menu ? menu->menuAction() : nullptr;                                                \
    }
KLV_MENUS(KLV_MENU_DEF)
#undef KLV_MENU_DEF
#define KLV_ITEM_DEF(name)                                                                         \
    QAction *KLVWndw::name() const                                                                 \
    {                                                                                              \
        return KLVMenuBar::instance()->item(QStringLiteral(#name));                                \
    }
KLV_MENU_ITEMS(KLV_ITEM_DEF)
#undef KLV_ITEM_DEF

void KLVWndw::AddMenuHandlers()
{
    // A filled list is kept, so calling this again adds nothing.
    if (!bindings().isEmpty())
        return;
    bindings() = {
        {QStringLiteral("FileNew"), &KLVWndw::_FileNew_Action},
        {QStringLiteral("FileExport"), &KLVWndw::_FileExport_Action},
        {QStringLiteral("FileOpen"), &KLVWndw::_FileOpen_Action},
        {QStringLiteral("FileSave"), &KLVWndw::_FileSave_Action},
        {QStringLiteral("FileSaveAs"), &KLVWndw::_FileSaveAs_Action},
        {QStringLiteral("EditClearCourse"), &KLVWndw::_EditClearCourse_Action},
        {QStringLiteral("EditCutCourse"), &KLVWndw::_EditCutCourse_Action},
        {QStringLiteral("EditCopyCourse"), &KLVWndw::_EditCopyCourse_Action},
        {QStringLiteral("EditPasteCourse"), &KLVWndw::_EditPasteCourse_Action},
    };
}

bool KLVWndw::handleMenuItem(const QString &name, int)
{
    for (const MenuBinding &b : std::as_const(bindings())) {
        if (b.name == name) {
            const bool handled = (this->*b.handler)();
            // Copy and Cut enable "Paste Course", also for its shortcut.
            Event_EnableMenuItems();
            return handled;
        }
    }
    // No binding matched, and the caller learns that the item was not handled here.
    return false;
}

void KLVWndw::updateMenus()
{
    Event_EnableMenuItems();
}

void KLVWndw::Event_EnableMenuItems()
{
    // Courses count from 0 inside and from 1 in the menu: gCourseNum 0 gives "Course #1".
    const QString label = QStringLiteral("Course #") + Format(Module1::gCourseNum + 1, "##");
    if (QAction *a = EditCutCourse())
        a->setText(QStringLiteral("Cut ") + label);
    if (QAction *a = EditCopyCourse())
        a->setText(QStringLiteral("Copy ") + label);
    if (QAction *a = EditPasteCourse()) {
        a->setText(QStringLiteral("Paste ") + label);
        a->setEnabled(Module1::gRegimenClipboardValid);
    }
    if (QAction *a = EditClearCourse())
        a->setText(QStringLiteral("Clear ") + label);
}

bool KLVWndw::_FileNew_Action()
{
    DoNew();
    return true;
}

bool KLVWndw::_FileExport_Action()
{
    DoExport();
    return true;
}

bool KLVWndw::_FileOpen_Action()
{
    DoOpenFile();
    return true;
}

bool KLVWndw::_FileSave_Action()
{
    Module1::DoSave();
    return true;
}

bool KLVWndw::_FileSaveAs_Action()
{
    Module1::DoSaveAs();
    return true;
}

// ---- course clipboard ------------------------------------------------------------------------

namespace {

RegimenClass &activeCourse()
{
    // gCourseNum is kept in 0..7; clamp so a damaged value cannot index out of the plan.
    return Module1::gCourse[size_t(qBound(0, int(Module1::gCourseNum), 7))];
}

} // namespace

bool KLVWndw::_EditCopyCourse_Action()
{
    activeCourse().Copy(Module1::gRegimenClipboard, true);
    Module1::gRegimenClipboardValid = true;
    return true;
}

bool KLVWndw::_EditCutCourse_Action()
{
    // The copy must come before Init, or the clipboard would receive the course in its reset
    // state.
    activeCourse().Copy(Module1::gRegimenClipboard, true);
    Module1::gRegimenClipboardValid = true;
    activeCourse().Init(qBound(0, int(Module1::gCourseNum), 7));
    UpdateAllTreatment();
    HandleTRChanged();
    return true;
}

bool KLVWndw::_EditPasteCourse_Action()
{
    if (!Module1::gRegimenClipboardValid)
        return false;
    // The paste is tried on a copy, so a schedule that ScheduleAccepts turns down leaves the
    // active course unchanged. The answer is still true then, because the item counts as handled;
    // false is kept for a clipboard that holds no course.
    RegimenClass pasted = activeCourse();
    Module1::gRegimenClipboard.Copy(pasted, false);
    if (!Module1::ScheduleAccepts(activeCourse(), pasted)) {
        CourseEdit::TellTooLong();
        return true;
    }
    activeCourse() = pasted;
    UpdateAllTreatment();
    HandleTRChanged();
    return true;
}

bool KLVWndw::_EditClearCourse_Action()
{
    activeCourse().Init(qBound(0, int(Module1::gCourseNum), 7));
    UpdateAllTreatment();
    HandleTRChanged();
    return true;
}

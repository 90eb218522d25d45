/*
 * Runs the window's Email and Options commands and keeps their menu items in step with its state.
 * handleMenuItem finds the handler by item name, while Event_EnableMenuItems looks up the same
 * names in the shared menu bar and sets check marks, wording and availability from
 * Module1::gAuto2WeekOutlook and the staff filters. The two outlook handlers change that flag and
 * redraw the day lists.
 */
#include "patientdb/PatientDatabaseWndw.h"

#include "model/Module1.h"
#include "model/Msg.h"
#include "widgets/MenuBar.h"

#include <QAction>
#include <QMenu>

// The window's Email and Options menus.

namespace {

// An item among the direct children of a menu, by name.
QAction *childItem(const QMenu *menu, const QString &name)
{
    // Accepting null lets lookups be chained: a missing Options menu gives a null submenu and then
    // null items, with no test in between.
    if (!menu)
        return nullptr;
    for (QAction *a : menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Searches the top-level menus only; items below them are found with childItem.
QMenu *barMenu(const QString &name)
{
    for (QMenu *menu : PatientDatabaseMenuBar::instance()->menus())
        if (menu->objectName() == name)
            return menu;
    return nullptr;
}

void applySendTo(QAction *item, const PatientList::SendToItem &wording)
{
    if (!item)
        return;
    // The wording can contain a typed staff name, and Qt would take an "&" in it as the mark of a
    // shortcut letter.
    item->setText(MenuBar::escapeText(wording.text));
    item->setEnabled(wording.enabled);
}

} // namespace

// Returns true once a handler has run and false for a name not in the table.
bool PatientDatabaseWndw::handleMenuItem(const QString &name, int)
{
    using Handler = bool (PatientDatabaseWndw::*)();
    // Names are compared with case, and their spelling differs: "EmailSendToDoctor" has a capital
    // T, "EmailSendtoResident" and "EmailSendtoPlanner" do not.
    static const struct
    {
        const char *name;
        Handler handler;
    } handlers[] = {
        // clang-format off
        {"EmailSendDailyNow", &PatientDatabaseWndw::_EmailSendDailyNow_Action},
        {"EmailSendToDoctor", &PatientDatabaseWndw::_EmailSendToDoctor_Action},
        {"EmailSendtoResident", &PatientDatabaseWndw::_EmailSendtoResident_Action},
        {"EmailSendtoPlanner", &PatientDatabaseWndw::_EmailSendtoPlanner_Action},
        {"WeekOutlookAutomatic", &PatientDatabaseWndw::_WeekOutlookAutomatic_Action},
        {"WeekOutlookManual", &PatientDatabaseWndw::_WeekOutlookManual_Action},
        // clang-format on
    };
    for (const auto &h : handlers)
        if (name == QLatin1String(h.name))
            return (this->*(h.handler))();
    return false;
}

void PatientDatabaseWndw::Event_EnableMenuItems()
{
    const QAction *submenu
        = childItem(barMenu(QStringLiteral("OptionsMenu")), QStringLiteral("Options2WeekOutlook"));
    const QMenu *outlook = submenu ? submenu->menu() : nullptr;
    QAction *automatic = childItem(outlook, QStringLiteral("WeekOutlookAutomatic"));
    QAction *manual = childItem(outlook, QStringLiteral("WeekOutlookManual"));
    // Both items are needed, as they are set as a pair from one flag: exactly one of them is
    // checked.
    if (automatic && manual) {
        automatic->setCheckable(true);
        manual->setCheckable(true);
        automatic->setChecked(Module1::gAuto2WeekOutlook);
        manual->setChecked(!Module1::gAuto2WeekOutlook);
    }

    const QMenu *email = barMenu(QStringLiteral("EmailMenu"));
    if (!email)
        return;
    using namespace PatientList;
    // Uses the name in the filter, not the menu's row. EmailDoctorBtn_Action sends with the same
    // name, so the item describes the mail it would start.
    applySendTo(childItem(email, QStringLiteral("EmailSendToDoctor")),
                SendToItemFor(QStringLiteral("Doctor"), kAllDoctors,
                              DoctorWantsEmail(filters.doctorName), filters.doctorName));
    applySendTo(childItem(email, QStringLiteral("EmailSendtoResident")),
                SendToItemFor(QStringLiteral("Resident"), kAllResidents,
                              ResidentWantsEmail(filters.residentName), filters.residentName));
    applySendTo(childItem(email, QStringLiteral("EmailSendtoPlanner")),
                SendToItemFor(QStringLiteral("Planner"), kAllPlanners,
                              PlannerWantsEmail(filters.plannerName), filters.plannerName));
}

bool PatientDatabaseWndw::_WeekOutlookAutomatic_Action()
{
    // Set before the redraw, so that the lists are built under the new mode.
    Module1::gAuto2WeekOutlook = true;
    UpdateWeekLists();
    return true;
}

bool PatientDatabaseWndw::_WeekOutlookManual_Action()
{
    Module1::gAuto2WeekOutlook = false;
    // The calendar takes the start from a click with Ctrl (Command on macOS) held.
    Msg::show(QStringLiteral("OSKey-click a date in the course calendar window to choose the "
                             "start of the manual 2 week outlook. On Windows, the OSKey is the "
                             "key with the Windows flag; on Macintosh, it is the Command key."),
              QStringLiteral("On this computer, hold Ctrl (Command on macOS) while you click "
                             "the date."));
    // The lists are redrawn within this call too; the handler itself sets no start date.
    UpdateWeekLists();
    return true;
}

/*
 * Works one control at a time on a newly built window over a newly built plan and compares what a
 * mouse click leaves behind with what an accessibility action leaves behind. The data slot crosses
 * a table of controls with the actions that suit them, and the test slot runs each pair three
 * times: clicked, left alone and acted on. Every run passes through worked, which calls
 * freshSetup, lets a callback work the control and has outcomeOf turn the result into lists of
 * strings. The plan lives in globals and the windows are shared instances, so the runs are
 * comparable only because freshSetup resets both first.
 */
#include "common/DocumentBytes.h"
#include "common/NamedGlobals.h"
#include "common/StaffLists.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "calendar/CalendarWndw.h"
#include "dialogs/BiologyWndw.h"
#include "dialogs/MakeupWndw.h"
#include "esc/ESCWndw.h"
#include "files/KLVDocument.h"
#include "model/Module1.h"
#include "model/PlanNotices.h"
#include "patientdb/PatientWndw.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanCore.h"
#include "preferences/KLVPrefsWndw1.h"
#include "widgets/Shell.h"
#include "widgets/SmallControls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <optional>

// A button or pop-up menu worked through its accessibility action (as a screen reader, voice
// control or a switch works it) does to the plan and the window exactly what a click does. The
// windows it opens fill the shared menu bars: the file's name keeps it after TestMenuBars, which
// checks the bars as first built.
class TestScreenReaderActions : public QObject
{
    Q_OBJECT

    // The plan and its settings, then every control the window shows.
    struct Outcome
    {
        // One "name=value" string for each recorded global, then the whole document in hex. Kept
        // as separate strings, so that a failed comparison points at the entry that differs.
        QStringList plan;
        QStringList shown;
    };

    // The course list's row worked: the third course's (the first is current).
    static constexpr int kListRow = 2;
    // Not an action name of Qt. The test recognises it and calls selectRow on the list's table
    // instead of passing it to doAction.
    static inline const QString kSelectRow = QStringLiteral("SelectRow");

    // Names are matched exactly and anything unmatched gives the calculator. A misspelled window
    // in a row therefore looks for its control there.
    static QWidget *windowOf(const QString &name)
    {
        if (name == QLatin1String("plan"))
            return KLVWndw::instance();
        if (name == QLatin1String("calendar"))
            return Shell::make(Shell::Window::Calendar);
        if (name == QLatin1String("biology")) {
            // Set before instance() is called, so the window comes up with course 1 as the active
            // course.
            Module1::gActiveCourse = &Module1::gCourse[0];
            return BiologyWndw::instance();
        }
        if (name == QLatin1String("makeup"))
            return MakeupWndw::instance();
        if (name == QLatin1String("preferences"))
            return KLVPrefsWndw1::instance();
        if (name == QLatin1String("patient"))
            return PatientWndw::instance();
        return Shell::make(Shell::Window::Calculator);
    }

    // exists() is asked first so that a window that is not there is not brought up by instance()
    // just to be deleted. Deleting through QObject uses its public virtual destructor, so this
    // compiles whatever access the window class gives its own.
    template<class Window> static void remove()
    {
        if (Window::exists())
            delete static_cast<QObject *>(Window::instance());
    }

    // The plan window is not in this list, because freshSetup and cleanupTestCase close it through
    // PlanWindowDriver. Another window added to windowOf needs a line here too, or it would carry
    // its state from one run into the next.
    static void removeWindows()
    {
        remove<BiologyWndw>();
        remove<MakeupWndw>();
        remove<KLVPrefsWndw1>();
        remove<PatientWndw>();
        remove<CalendarWndw>();
        remove<ESCWndw>();
    }

    // Fresh windows on a plan of three courses, course 1 current; the window under test shown.
    static QWidget *freshSetup(const QString &window)
    {
        removeWindows();
        if (!PlanWindowDriver::closeWindow() || !PlanWindowDriver::openWindow())
            return nullptr;
        // The window reopened the plan it kept when it closed: the globals start afresh.
        Module1::InitGlobals();
        // All eight courses are initialised though only three are filled in below, so nothing that
        // an earlier run did to the others is left over.
        for (int i = 0; i < 8; ++i)
            Module1::gCourse[i].Init(i);
        // Gives each course values of its own: 5 fractions from 3 March 2025, 10 from 10 March and
        // 15 from 17 March. Because they differ, a control that works on the wrong course shows up
        // in the recorded plan.
        for (int i = 0; i < 3; ++i) {
            RegimenClass &c = Module1::gCourse[i];
            c.include = true;
            c.numFractions = 5 + 5 * i;
            c.startDate = DateTime::fromYMD(2025, 3, 3 + 7 * i, 12, 0, 0);
        }
        // Staff to choose from the staff pop-up arrows.
        Module1::gDoctors = Module1::gResidents = Module1::gPlanners
            = staffListOf({QStringLiteral("Dr. Ng"), QStringLiteral("Adams")});
        // Comes after the courses and staff lists are filled, so the active course and the notices
        // refer to finished data. The plan window is already open by now, while the other windows
        // are fetched only after this point.
        PlanCore::SetActiveCourse(0);
        PlanCore::HandleTRChanged();
        PlanNotices::post(PlanNotices::kAll);
        QWidget *w = windowOf(window);
        w->show();
        w->activateWindow();
        // A window that does not get exposed in time gives nullptr, which worked turns into an
        // empty result and the test into a failure.
        if (!QTest::qWaitForWindowExposed(w))
            return nullptr;
        // Events queued by showing the window are handled now, so they do not get mixed up with
        // the effects of the control.
        QCoreApplication::processEvents();
        return w;
    }

    // Entries are compared by position and as text, so only values that come out alike in two
    // identical runs may be added here. A time or a pointer would make every row fail.
    static Outcome outcomeOf(const QWidget *window)
    {
        Outcome out;
        for (const NamedGlobals::Entry &e : NamedGlobals::entries()) {
            // The database connection is made when it is made, whatever a button did.
            const QLatin1String name(e.name);
            if (name.startsWith(QLatin1String("gREALSQL"))
                || name.startsWith(QLatin1String("gConnection")))
                continue;
            out.plan << QLatin1String(e.name) + QLatin1Char('=')
                    + NamedGlobals::value(QLatin1String(e.name)).toString();
        }
        // The document's bytes are a second view of the plan, built from it as a whole rather than
        // global by global. Hex keeps them readable in a failure message.
        out.plan << QStringLiteral("document=")
                + QString::fromLatin1(DocumentBytes::of(KLVDocument::fromPlan()).toHex());
        out.shown << QStringLiteral("window visible=%1").arg(window->isVisible());
        // The cast gives null for every other window, so this entry appears only in the
        // preferences rows.
        if (const auto *prefs = qobject_cast<const KLVPrefsWndw1 *>(window))
            out.shown << QStringLiteral("preferences edited=%1").arg(prefs->isPrefsDirty());
        // What the window shows: its controls that are not hidden.
        const auto shown
            = [window](const QWidget *control) { return control->isVisibleTo(window); };
        // isVisibleTo asks whether the control would show if the window did, so the lists stay
        // filled even when the action has hidden the window itself. Controls on a stacked page
        // that is not current are left out.
        for (const QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (shown(b))
                out.shown << b->objectName()
                        + QStringLiteral(" checked=%1 enabled=%2")
                              .arg(b->isChecked())
                              .arg(b->isEnabled());
        // The edit field inside an editable combo box is skipped, as the combo box is recorded by
        // its index below.
        for (const QLineEdit *f : window->findChildren<QLineEdit *>())
            if (shown(f) && !qobject_cast<QComboBox *>(f->parent()))
                out.shown << f->objectName() + QStringLiteral(" text=") + f->text();
        for (const QComboBox *m : window->findChildren<QComboBox *>())
            if (shown(m))
                out.shown << m->objectName() + QStringLiteral(" index=%1").arg(m->currentIndex());
        // Records row numbers rather than item pointers, which differ between two windows. With
        // only the third course selected the entry ends in "selected=2".
        for (const QTreeWidget *list : window->findChildren<QTreeWidget *>()) {
            if (!shown(list))
                continue;
            QStringList rows;
            for (QTreeWidgetItem *item : list->selectedItems())
                rows << QString::number(list->indexOfTopLevelItem(item));
            out.shown << list->objectName() + QStringLiteral(" selected=") + rows.join(u',');
        }
        return out;
    }

    // The outcome of working the control of a fresh window with act.
    static std::optional<Outcome> worked(const QString &window, const QString &control,
                                         const std::function<void(QWidget *)> &act)
    {
        // Each call pays for a complete new setup, which is what lets the caller compare two
        // results. An empty result means that the setup failed or that no child has this object
        // name, not that the control did nothing.
        QWidget *w = freshSetup(window);
        if (!w)
            return std::nullopt;
        // Searched at every depth below the window. The loop that follows climbs from the control
        // to the window and switches each stacked widget on the way, so nested pages are all
        // brought to the front.
        auto *button = w->findChild<QWidget *>(control);
        if (!button)
            return std::nullopt;
        // A control on a page of its own is worked with its page shown.
        for (QWidget *page = button; page->parentWidget(); page = page->parentWidget())
            if (auto *pages = qobject_cast<QStackedWidget *>(page->parentWidget()))
                pages->setCurrentWidget(page);
        // The window must still exist when this returns, since its state is read next. An action
        // may hide the window, but a control that deletes it cannot be given a row.
        act(button);
        // Lets posted events and queued signals arrive before the outcome is read, so updates that
        // a control defers are counted too.
        QCoreApplication::processEvents();
        return outcomeOf(w);
    }

private slots:
    // The first window opens on whatever plan was kept before the test: one setup first, so
    // every row starts from the plan the setup keeps.
    void initTestCase() { QVERIFY(freshSetup(QStringLiteral("plan"))); }

    void cleanupTestCase()
    {
        // Same order as in freshSetup: the other windows go before the plan window closes.
        removeWindows();
        QVERIFY(PlanWindowDriver::closeWindow());
    }

    // Qt Test finds this slot by its _data suffix and calls it first, then runs the test slot once
    // for each row it added.
    void actionDoesWhatAClickDoes_data();
    void actionDoesWhatAClickDoes();
};

// Each control gets one row per action, named after window, control and action, as in "makeup
// AcuteBtn Press" and "makeup AcuteBtn Toggle". Every row makes its own reference click, so rows
// do not depend on each other.
void TestScreenReaderActions::actionDoesWhatAClickDoes_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action");

    // A menu's action opens it, Down and Return choose; arrows are increased and decreased; a
    // pop-up arrow's menu, shown or pressed open, takes Down and Return too.
    // A course list's row is selected through the list's table or toggled through its cell.
    enum Kind { Push, Toggled, Menu, Arrows, Popup, List };
    // The kind only picks the actions and is not passed on. The test slot recognises controls by
    // class and by the ending of their names, so a new arrow or pop-up needs a name ending in
    // Arrows, Popup or PopupArrow to get the check that a click changes something.
    struct Row
    {
        const char *window;
        const char *control;
        Kind kind;
    };
    // clang-format off
    static const Row rows[] = {
        {"plan",       "PatientMaleBtn",        Toggled},
        {"plan",       "PatientFemaleBtn",      Toggled},
        {"plan",       "ProlifCheckBox",        Toggled},
        {"plan",       "AcuteBtn",              Toggled},
        {"plan",       "LateBtn",               Toggled},
        {"plan",       "GenericBtn",            Toggled},
        {"plan",       "Use2ABCheckBox",        Toggled},
        {"plan",       "UseTangentCheckBox",    Toggled},
        {"plan",       "CourseBIDCheckBox",     Toggled},
        {"plan",       "CourseTDLock",          Toggled},
        {"plan",       "CourseNumFLock",        Toggled},
        {"plan",       "CourseRxFLock",         Toggled},
        {"plan",       "CourseTimeLock",        Toggled},
        {"plan",       "CourseDRLock",          Toggled},
        {"plan",       "BevelButton0",          Toggled},
        {"plan",       "BevelButton1",          Toggled},
        {"plan",       "BevelButton2",          Toggled},
        {"plan",       "BevelButton3",          Toggled},
        {"plan",       "BevelButton4",          Toggled},
        {"plan",       "BevelButton5",          Toggled},
        {"plan",       "BevelButton6",          Toggled},
        {"plan",       "BevelButton7",          Toggled},
        {"plan",       "CourseIncludeCheckBox", Toggled},
        {"plan",       "CourseSimCheckBox",     Toggled},
        {"plan",       "CoursePlanCheckBox",    Toggled},
        {"calendar",   "TRButton",              Toggled},
        {"calendar",   "ERButton",              Toggled},
        {"calendar",   "OKButton",              Push},
        {"calendar",   "BevelButton0",          Toggled},
        {"calendar",   "BevelButton1",          Toggled},
        {"calendar",   "BevelButton2",          Toggled},
        {"calendar",   "BevelButton3",          Toggled},
        {"calendar",   "BevelButton4",          Toggled},
        {"calendar",   "BevelButton5",          Toggled},
        {"calendar",   "BevelButton6",          Toggled},
        {"calendar",   "BevelButton7",          Toggled},
        {"calendar",   "CourseBIDCheckBox",     Toggled},
        {"calendar",   "CourseIncludeCheckBox", Toggled},
        {"calendar",   "CourseSimCheckBox",     Toggled},
        {"calendar",   "AutoCalcBtn",           Push},
        {"calendar",   "daybox0",               Toggled},
        {"calendar",   "daybox1",               Toggled},
        {"calendar",   "daybox3",               Toggled},
        {"calendar",   "daybox6",               Toggled},
        {"calendar",   "ResetDaysBtn",          Push},
        {"calculator", "AltBIDCheckBox",        Toggled},
        {"calculator", "AltMatchTRCheckBox",    Toggled},
        {"calculator", "AltStartDayCheckBox",   Toggled},
        {"biology",    "LQUseKCheckBox",        Toggled},
        {"biology",    "LQUseLateRepairCheckBox", Toggled},
        {"makeup",     "AcuteBtn",              Toggled},
        {"makeup",     "LateBtn",               Toggled},
        {"preferences", "autoDeleteCheckbox",   Toggled},
        {"preferences", "SaveLocalCheckBox",    Toggled},
        {"preferences", "smtpAuthenticateBox",  Toggled},
        {"preferences", "emailEnableBox",       Toggled},
        {"preferences", "UpdatesCheckbox",      Toggled},
        {"preferences", "daybox0",              Toggled},
        {"preferences", "daybox6",              Toggled},
        {"patient",    "emailOK",               Toggled},
        {"plan",       "BioModelMenu",          Menu},
        {"plan",       "LQModeMenu",            Menu},
        {"plan",       "ABMenu",                Menu},
        {"plan",       "CourseTypeMenu",        Menu},
        {"plan",       "CourseTxDaysPerWkMenu", Menu},
        {"calendar",   "HolidaysMenu",          Menu},
        {"calendar",   "CourseTxDaysPerWkMenu", Menu},
        {"preferences", "TxDaysPerWkMenu",      Menu},
        {"plan",       "AlphaBetaArrows",       Arrows},
        {"plan",       "CourseNumFArrows",      Arrows},
        {"plan",       "CourseRxFArrows",       Arrows},
        {"plan",       "CourseRBEArrows",       Arrows},
        {"plan",       "CourseDoseRxPctArrows", Arrows},
        {"plan",       "CourseDoseTxPctArrows", Arrows},
        {"calendar",   "CourseNumFArrows",      Arrows},
        {"calendar",   "YearArrows",            Arrows},
        {"calculator", "AltNumFracArrows",      Arrows},
        {"calculator", "AltRBEArrows",          Arrows},
        {"calculator", "AltDoseTxPctArrows",    Arrows},
        {"calculator", "AltDoseRxPctArrows",    Arrows},
        {"makeup",     "NumFracArrows",         Arrows},
        {"plan",       "PatientSitePopup",      Popup},
        {"plan",       "DoctorPopupArrow",      Popup},
        {"plan",       "UserPopupArrow",        Popup},
        {"plan",       "ResidentPopupArrow",    Popup},
        {"plan",       "CourseTitlePopupArrow", Popup},
        {"calculator", "AltTitlePopupArrow",    Popup},
        {"plan",       "CourseListBox",         List},
        {"calendar",   "CourseListBox",         List},
    };
    // clang-format on
    for (const Row &r : rows) {
        const QString name
            = QStringLiteral("%1 %2 ").arg(QLatin1String(r.window), QLatin1String(r.control));
        QStringList actions;
        switch (r.kind) {
        case Push:
            actions = {QAccessibleActionInterface::pressAction()};
            break;
        case Toggled:
            // Both actions are held to the same single click: for a check box, press and toggle
            // must each flip it once.
            actions = {QAccessibleActionInterface::pressAction(),
                       QAccessibleActionInterface::toggleAction()};
            break;
        case Menu:
        case Popup:
            actions = {QAccessibleActionInterface::pressAction(),
                       QAccessibleActionInterface::showMenuAction()};
            break;
        case Arrows:
            // The action also decides where the reference click lands: the upper part of the
            // arrows for increase, the lower part for decrease.
            actions = {QAccessibleActionInterface::increaseAction(),
                       QAccessibleActionInterface::decreaseAction()};
            break;
        case List:
            actions = {kSelectRow, QAccessibleActionInterface::toggleAction()};
            break;
        }
        for (const QString &action : actions)
            QTest::newRow(qPrintable(name + action))
                << QString::fromLatin1(r.window) << QString::fromLatin1(r.control) << action;
    }
}

void TestScreenReaderActions::actionDoesWhatAClickDoes()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, action);

    // A menu opened: the next row chosen in it by keys.
    const auto choose = [](QWidget *control) {
        // Does nothing for a control that is not a combo box or whose list is not open, so it can
        // be called after any action. If the action fails to open a menu that the click opened, no
        // row is chosen and the outcomes differ.
        auto *menu = qobject_cast<QComboBox *>(control);
        if (!menu || !menu->view()->isVisible())
            return;
        QTest::keyClick(menu->view(), Qt::Key_Down);
        QTest::keyClick(menu->view(), Qt::Key_Return);
    };
    // A pop-up arrow's menu runs its own loop: the first item is chosen from within it, down
    // its sub-menus, and whatever is still open is closed, so that the loop ends.
    const auto chooseInPopup = [](QWidget *control) {
        if (!qobject_cast<PopupArrow *>(control))
            return;
        // Has to be set up before the click or action, because that call does not return until the
        // menu closes. The timer then fires inside the menu's own loop. Having the control as
        // context drops the timer if the control is destroyed first.
        QTimer::singleShot(0, control, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // A plain first item gets Down and Return. An item with a sub-menu gets Down and
            // Right, then the sub-menu is treated the same way, for at most four levels. If the
            // open pop-up is not a QMenu, or none is open, no keys are sent.
            for (int depth = 0; menu && depth < 4; ++depth) {
                QTest::keyClick(menu, Qt::Key_Down);
                QAction *item = menu->activeAction();
                if (!item || !item->menu()) {
                    QTest::keyClick(menu, Qt::Key_Return);
                    break;
                }
                QTest::keyClick(menu, Qt::Key_Right);
                menu = item->menu();
            }
            // Closes one pop-up per turn, as closing a sub-menu can leave its parent open. The
            // limit of eight keeps a pop-up that refuses to close from hanging the test.
            for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
                QApplication::activePopupWidget()->close();
        });
    };
    // Where a click does what the action does.
    const auto clickPoint = [&action](QWidget *b) {
        // A check box or radio takes the click on its box and caption, at its left.
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
            return QPoint(6, b->height() / 2);
        // Paired arrows are one widget, so the height decides which is hit. At a height of 20,
        // increase clicks at y = 5 and decrease at y = 15.
        if (action == QAccessibleActionInterface::increaseAction())
            return QPoint(b->width() / 2, b->height() / 4);
        if (action == QAccessibleActionInterface::decreaseAction())
            return QPoint(b->width() / 2, b->height() * 3 / 4);
        return b->rect().center();
    };
    const std::optional<Outcome> clicked = worked(window, control, [&](QWidget *b) {
        // Called for every control, before the click, and does nothing unless the control is a
        // PopupArrow.
        chooseInPopup(b);
        if (auto *list = qobject_cast<QTreeWidget *>(b)) {
            // visualRect is in the viewport's coordinates, so the click goes to the viewport and
            // not to the list itself, whose frame would shift it.
            const QRect row = list->visualRect(list->model()->index(kListRow, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
            return;
        }
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, clickPoint(b));
        choose(b);
    });
    // Also fails when the plan window could not be closed and reopened, or when the window was not
    // exposed in time.
    QVERIFY2(clicked, "the window or the control was not found");
    // The painted controls and the lists are rows only where a click changes something.
    const auto untouched = worked(window, control, [](QWidget *) {});
    QVERIFY(untouched);
    // Without this, a click that missed its target and an action that did nothing would compare as
    // equal and the row would pass. Other controls are not held to it: clicking a radio button
    // that is already checked, for one, rightly changes nothing.
    if (control.endsWith(QLatin1String("Arrows")) || control.endsWith(QLatin1String("Popup"))
        || control.endsWith(QLatin1String("PopupArrow"))
        || control == QLatin1String("CourseListBox"))
        QVERIFY2(untouched->plan != clicked->plan || untouched->shown != clicked->shown,
                 "a click on the control changed nothing");
    const std::optional<Outcome> acted = worked(window, control, [&](QWidget *b) {
        // The interface belongs to Qt's accessibility cache, so it is not deleted here. Null is
        // allowed for: no action is then performed, and the comparison below shows the difference
        // wherever the click had an effect.
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(b);
        chooseInPopup(b);
        // The table is tried before the action interface, since a row is reached through the
        // list's table and not through an action on the list as a whole.
        if (QAccessibleTableInterface *table = reader ? reader->tableInterface() : nullptr) {
            if (action == kSelectRow) {
                // The result is not looked at. The click was already shown to change something for
                // the course lists, so a refused selection fails the comparison.
                table->selectRow(kListRow);
            } else if (QAccessibleInterface *cell = table->cellAt(kListRow, 0)) {
                // Goes through the cell in the first column of the same row that the mouse click
                // used.
                if (cell->actionInterface())
                    cell->actionInterface()->doAction(action);
            }
        } else if (reader && reader->actionInterface())
            reader->actionInterface()->doAction(action);
        choose(b);
    });
    QVERIFY(acted);
    // The plan is compared first and a failure ends the row there, so a difference in the controls
    // is reported only when the plans agree.
    QCOMPARE(acted->plan, clicked->plan);
    QCOMPARE(acted->shown, clicked->shown);
}

// The class uses Q_OBJECT inside a .cpp file, so its moc file has to be included after the class
// definition, as done below.
KALVORA_TEST(TestScreenReaderActions)
#include "tst_screen_reader_actions.moc"

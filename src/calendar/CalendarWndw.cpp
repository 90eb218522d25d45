/*
 * Runs the calendar window: it connects the controls to their actions, shows one course and keeps
 * four month grids in step with the plan. Input passes eventFilter first, which raises a control's
 * user-action flag; handlers such as those of the mode buttons go on only when their flag is up,
 * and lower it again. Plan changes arrive in planChanged, which refreshes the controls and then
 * repaints just the grids that would look different. For this there are two sets of day cells:
 * calendarDay, built when a grid is painted, and m_builtCells, built aside for comparison.
 */
#include "calendar/CalendarWndw.h"

#include "calendar/core/CalendarDrawing.h"
#include "calendar/core/CalendarPage.h"
#include "calendar/core/CalendarTexts.h"
#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCore.h"
#include "planwindow/core/PlanDocuments.h"
#include "printing/core/PageProducers.h"
#include "scheduling/PlanCalendar.h"
#include "widgets/ChangedOnly.h"
#include "widgets/MenuBar.h"
#include "widgets/Shell.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/NumericInput.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

using FlagBinding = UserActionFlags::FlagBinding<CalendarWndw>;

// clang-format off
const FlagBinding kFlagBindings[] = {
    {"TRButton", &CalendarWndw::TRDirty},
    {"ERButton", &CalendarWndw::ERDirty},
    {"OKButton", &CalendarWndw::OKDirty},
    {"BevelButton0", &CalendarWndw::course0BtnDirty},
    {"BevelButton1", &CalendarWndw::course1BtnDirty},
    {"BevelButton2", &CalendarWndw::course2BtnDirty},
    {"BevelButton3", &CalendarWndw::course3BtnDirty},
    {"BevelButton4", &CalendarWndw::course4BtnDirty},
    {"BevelButton5", &CalendarWndw::course5BtnDirty},
    {"BevelButton6", &CalendarWndw::course6BtnDirty},
    {"BevelButton7", &CalendarWndw::course7BtnDirty},
    {"CourseBIDCheckBox", &CalendarWndw::courseBIDDirty},
    {"CourseIncludeCheckBox", &CalendarWndw::courseIncludeDirty},
    {"CourseSimCheckBox", &CalendarWndw::courseSimDirty},
    {"AutoCalcBtn", &CalendarWndw::autoCalcBtnDirty},
    {"HolidaysMenu", &CalendarWndw::holidaysMenuDirty},
    {"CourseListBox", &CalendarWndw::courseListDirty},
    {"CourseTxDaysPerWkMenu", &CalendarWndw::courseTxDaysPerWkDirty},
    {"daybox0", &CalendarWndw::day0Dirty},
    {"daybox1", &CalendarWndw::day1Dirty},
    {"daybox2", &CalendarWndw::day2Dirty},
    {"daybox3", &CalendarWndw::day3Dirty},
    {"daybox4", &CalendarWndw::day4Dirty},
    {"daybox5", &CalendarWndw::day5Dirty},
    {"daybox6", &CalendarWndw::day6Dirty},
    {"ResetDaysBtn", &CalendarWndw::resetBtnDirty},
    {"YearField", &CalendarWndw::yearDirty},
};
// clang-format on

} // namespace

CalendarWndw::CalendarWndw()
{
    setObjectName(QStringLiteral("CalendarWndw"));
    // bindEvents dereferences the controls its accessors find, so CreateControls has to run before
    // it. Event_Open comes last, as it fills controls that must exist by then.
    Layout();
    CreateControls();
    bindEvents();

    WindowHooks::calendar().position = WindowFrame::positionHooks(this, false);
    {
        using namespace PlanNotices;
        // The parts are given as all but the listed ones, so a part newly added to PlanNotices is
        // included until it is listed here.
        PlanListener::listen(this, &CalendarWndw::planChanged, PlanListener::WhileHidden::Collect,
                             ~Parts(PatientList | ShownDocument | PlotSettings | Tolerance
                                    | PageSetup | Database | PlotSize));
    }

    Printing::PageProducer page;
    // The producer is stored outside the window, so it holds a guarded pointer and draws nothing
    // once the window is gone. TRCalendar is read when the page is drawn, not now, so the page
    // follows the mode of that moment.
    page.drawPage = [w = QPointer<CalendarWndw>(this)](QPainter *g, int x, int y, int width,
                                                       int height, int, int) {
        if (w)
            w->DrawPage(g, x, y, width, height, w->TRCalendar);
    };
    Printing::registerPageProducer(Printing::kCalendarWindow, Printing::kCalendarDocument, page,
                                   true);
    Event_Open();
}

CalendarWndw::~CalendarWndw()
{
    // The page producer and the position hooks were registered for this object and are kept
    // elsewhere; both are withdrawn here, so that neither is used after the window is gone.
    Printing::unregisterPageProducers(Printing::kCalendarWindow);
    WindowHooks::calendar() = {};
}

// Each accessor finds its control by object name once and keeps the pointer, so the name in
// CAL_CONTROLS must be the control's objectName exactly. A null result is not kept: a call made
// before the control exists simply searches again the next time.
#define CAL_ACCESSOR_DEF(name, type)                                                               \
    type *CalendarWndw::name() const                                                               \
    {                                                                                              \
        if (!m_##name)                                                                             \
            m_##name = m_content->findChild<type *>(QStringLiteral(#name));                        \
        return m_##name;                                                                           \
    }
CAL_CONTROLS(CAL_ACCESSOR_DEF)
#undef CAL_ACCESSOR_DEF

void CalendarWndw::bindEvents()
{
    // The lambda drops the checked argument of clicked, which the members do not take. Unlike
    // toggled, clicked is not emitted by setChecked, so code that sets a button's state does not
    // start its action.
    const auto click = [this](QAbstractButton *b, void (CalendarWndw::*member)()) {
        connect(b, &QAbstractButton::clicked, this, [this, member] { (this->*member)(); });
    };
    click(TRButton(), &CalendarWndw::TRButton_Action);
    click(ERButton(), &CalendarWndw::ERButton_Action);
    click(OKButton(), &CalendarWndw::OKButton_Action);
    click(KLVWndwBtn(), &CalendarWndw::KLVWndwBtn_Action);
    click(SaveBtn(), &CalendarWndw::SaveBtn_Action);
    click(MonthBack(), &CalendarWndw::MonthBack_Action);
    click(MonthFwd(), &CalendarWndw::MonthFwd_Action);
    click(CurrentMonthBtn(), &CalendarWndw::CurrentMonthBtn_Action);
    click(AutoFitBtn(), &CalendarWndw::AutoFitBtn_Action);
    click(AutoCalcBtn(), &CalendarWndw::AutoCalcBtn_Action);
    click(ClearHolidaysBtn(), &CalendarWndw::ClearHolidaysBtn_Action);
    click(PrintTRBtn(), &CalendarWndw::PrintTRBtn_Action);
    click(PreviewBtn(), &CalendarWndw::PreviewBtn_Action);
    click(CourseIncludeCheckBox(), &CalendarWndw::CourseIncludeCheckBox_Action);
    click(CourseSimCheckBox(), &CalendarWndw::CourseSimCheckBox_Action);
    click(CourseBIDCheckBox(), &CalendarWndw::CourseBIDCheckBox_Action);
    click(ResetDaysBtn(), &CalendarWndw::ResetDaysBtn_Action);
    // The position in this list is the course index handed to BevelButton_Action, so the order
    // must stay 0 to 7; i is captured by value, giving each button its own number.
    const QList<BevelButton *> courses {BevelButton0(), BevelButton1(), BevelButton2(),
                                        BevelButton3(), BevelButton4(), BevelButton5(),
                                        BevelButton6(), BevelButton7()};
    for (int i = 0; i < courses.size(); ++i)
        connect(courses[i], &QAbstractButton::clicked, this, [this, i] { BevelButton_Action(i); });
    // Here too the position is what daybox_Action receives, and the same order pairs the boxes
    // with the weekday names further down: daybox0 is Sunday, daybox6 Saturday.
    const QList<QCheckBox *> days {daybox0(), daybox1(), daybox2(), daybox3(),
                                   daybox4(), daybox5(), daybox6()};
    for (int i = 0; i < days.size(); ++i)
        connect(days[i], &QAbstractButton::clicked, this, [this, i] { daybox_Action(i); });
    connect(CourseNumFArrows(), &UpDownArrows::up, this, &CalendarWndw::CourseNumFArrows_Up);
    connect(CourseNumFArrows(), &UpDownArrows::down, this, &CalendarWndw::CourseNumFArrows_Down);
    connect(YearArrows(), &UpDownArrows::up, this, &CalendarWndw::YearArrows_Up);
    connect(YearArrows(), &UpDownArrows::down, this, &CalendarWndw::YearArrows_Down);
    // textChanged, and likewise the currentIndexChanged and itemSelectionChanged connected below,
    // also report changes made by code; the flags raised in eventFilter are what marks a change as
    // the user's.
    connect(YearField(), &QLineEdit::textChanged, this, &CalendarWndw::YearField_TextChange);
    connect(YearField(), &QLineEdit::editingFinished, this, &CalendarWndw::YearField_EditEnded);
    connect(CourseTxDaysPerWkMenu(), &QComboBox::currentIndexChanged, this,
            &CalendarWndw::CourseTxDaysPerWkMenu_Change);
    connect(HolidaysMenu(), &QComboBox::currentIndexChanged, this,
            &CalendarWndw::HolidaysMenu_Change);
    connect(CourseListBox(), &QTreeWidget::itemSelectionChanged, this,
            &CalendarWndw::CourseListBox_Change);
    // The signal names an item while the action works by row, hence the look-up.
    connect(CourseListBox(), &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item, int column) {
                CourseListBox_CellAction(CourseListBox()->indexOfTopLevelItem(item), column);
            });
    CourseNameCanvas()->paint = [this](QPainter &g) { CourseNameCanvas_Paint(g); };
    const QList<Canvas *> grids {Calendar1(), Calendar2(), Calendar3(), Calendar4()};
    for (int k = 0; k < grids.size(); ++k) {
        Canvas *canvas = grids[k];
        canvas->paint = [this, k, canvas](QPainter &g) {
            Module1::gCalendarDirty = true;
            BuildCalendar(k, months.month[k], months.year[k], TRCalendar);
            // Recorded between building and drawing, from the very cells that are drawn:
            // refreshDrawnParts compares against this to tell whether the grid on the screen is
            // out of date.
            m_paintedGrids[k] = drawnGrid(calendarDay, CalendarCore::gridStyle(), k);
            // Tells refreshDrawnParts that a recorded grid has changed, so that its last
            // comparison no longer holds.
            ++m_gridPaints;
            DrawCalendar(g, 0, 0, canvas->width(), k, months.month[k], months.year[k], true);
        };
    }

    // Names for the controls without a caption of their own, from the labels beside them.
    static const char *const weekdays[]
        = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < days.size(); ++i)
        days[i]->setAccessibleName(QString::fromLatin1(weekdays[i]));
    StaticText1()->setBuddy(YearField());
    YearField()->setAccessibleName(QStringLiteral("Year:"));
    StaticText4()->setBuddy(HolidaysMenu());
    HolidaysMenu()->setAccessibleName(QStringLiteral("Holidays:"));
    CourseTxDaysLabel()->setBuddy(CourseTxDaysPerWkMenu());
    CourseTxDaysPerWkMenu()->setAccessibleName(QStringLiteral("Tx days/week:"));
    CourseListBox()->setAccessibleName(QStringLiteral("Courses"));
}

// Sees events before the watched object does, and answering true keeps them from it. The order
// matters: events that would bypass the flags are dropped first, grid and list presses are dealt
// with next, and only what is left can raise a flag through the table.
bool CalendarWndw::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (UserActionFlags::changesWithoutFlag(watched, event))
        return true;
    // The second press of a quick pair comes as a double click: it counts as a press.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (press) {
        const QList<Canvas *> grids {Calendar1(), Calendar2(), Calendar3(), Calendar4()};
        // The cast gives null for an object that is not a Canvas; with the four grids created,
        // null is not in the list and k is -1.
        const int k = grids.indexOf(qobject_cast<Canvas *>(watched));
        if (k >= 0) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            calendarMouseDown(k, at.x(), at.y(), mouse->modifiers());
            return true;
        }
    }
    QTreeWidget *courseList = CourseListBox(); // null while the controls are created
    // An item view receives its mouse events on the viewport, not on the view itself.
    if (courseList && watched == courseList->viewport()) {
        // The list never saw the press that belongs to this release, so it must not get the
        // release alone. The mark is taken down at once, so it holds for one release.
        if (type == QEvent::MouseButtonRelease && m_swallowListRelease) {
            m_swallowListRelease = false;
            return true;
        }
        if (press) {
            // A press on a tick toggles the course's inclusion instead of selecting the row.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Below the last row the index is invalid and its row is -1, for which topLevelItem
            // gives null; both are tested before the item is used.
            const QModelIndex index = CourseListBox()->indexAt(mouse->position().toPoint());
            QTreeWidgetItem *item = CourseListBox()->topLevelItem(index.row());
            if (index.isValid() && index.column() == 2 && item && CourseListBox()->isEnabled()) {
                // Raised by hand, because the press is swallowed here and never reaches the flag
                // table below.
                courseListDirty = true;
                {
                    // Unblocked, setCheckState would emit itemChanged, whose connection calls
                    // CourseListBox_CellAction as well, and one press would be handled twice. Only
                    // the widget's signals are held back; the model still tells the view to redraw
                    // the tick.
                    const QSignalBlocker block(CourseListBox());
                    item->setCheckState(
                        2, item->checkState(2) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                }
                m_swallowListRelease = true;
                CourseListBox_CellAction(index.row(), 2);
                return true;
            }
        }
        if (type == QEvent::MouseButtonDblClick)
            return true; // a row is selected by its first press
    }
    if (UserActionFlags::isUserAction(event)) {
        QObject *control = watched;
        if (const FlagBinding *b = UserActionFlags::targetBinding(kFlagBindings, control)) {
            // The flag goes up before the control gets the event, so it already stands when the
            // resulting signal reaches the handler.
            this->*(b->flag) = true;
            // A key for which PosNumeric answers true stops here and never reaches the year field;
            // the flag is up by then.
            if (type == QEvent::KeyPress && control == YearField()
                && Module1::PosNumeric(*static_cast<QKeyEvent *>(event)))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- lifecycle -----------------------------------------------------------------------------

void CalendarWndw::Init()
{
    MenuBar *bar = CalendarMenuBar::instance();
    // The shared bar keeps one set of members: rebuilt for each new window.
    bar->clearFamily(QStringLiteral("FontFontName"));
    // System takes index 0 and moves the installed fonts up by one: fonts[0] is member 1, fonts[4]
    // member 5. Code that turns a member's index back into a font has to take the one off again.
    bar->addFamilyMember(QStringLiteral("FontFontName"), QStringLiteral("System"), 0);
    const QStringList fonts = CalendarCore::installedFonts();
    for (int i = 0; i < fonts.size(); ++i)
        bar->addFamilyMember(QStringLiteral("FontFontName"), fonts[i], i + 1);
    bar->clearFamily(QStringLiteral("SizeFontSize"));
    bar->addFamilyMember(QStringLiteral("SizeFontSize"), QStringLiteral("Standard"), 0);
    // Starts at 1 because Standard stands in for entry 0; from there on a member's index is also
    // its index in gFontSizes.
    for (int i = 1; i < Module1::gFontSizes.size(); ++i)
        bar->addFamilyMember(QStringLiteral("SizeFontSize"),
                             QString::number(Module1::gFontSizes[i]), i);
    for (QAction *a : bar->family(QStringLiteral("FontFontName"))->actions())
        a->setCheckable(true);
    for (QAction *a : bar->family(QStringLiteral("SizeFontSize"))->actions())
        a->setCheckable(true);

#define CAL_CLEAR(name) name = false;
    // Goes through the same list of flags by macro, so a flag added to CAL_FLAGS is cleared here
    // without a further edit.
    CAL_FLAGS(CAL_CLEAR)
#undef CAL_CLEAR
    TRCalendar = true;
    // Needs TRCalendar set and gives pCourse its value, so it stands between the mode above and
    // the first use of pCourse below.
    ValidateCourse();
    clickedDay = pCourse->startDate;
    clickedDayValid = false;
    dayClicked = false;
    CalendarCore::initCells(calendarDay);
    CalendarCore::initCells(m_builtCells);
    // With both marks down, the next refreshDrawnParts builds the cells and compares the grids
    // whatever it remembers from before.
    m_built = false;
    m_checked = false;
}

void CalendarWndw::Event_Open()
{
    // Comes first, since it sets the mode and pCourse and clears the flags before the menu, the
    // list and the other controls are filled.
    Init();
    BuildHolidaysMenu();
    InitCourseList();
    today = DateTime::now();
    months.setFirst(today.month(), today.year());
    UpdateControls();
}

void CalendarWndw::planChanged(PlanNotices::Parts parts)
{
    // Another plan: the frame marks its shown course's start again, as in a window made now.
    if (parts & PlanNotices::NewPlan) {
        // Must be false before ValidateCourse runs, which moves clickedDay to the course's start
        // only while no day has been clicked.
        dayClicked = false;
        clickedDayValid = false;
        ValidateCourse();
    }
    BuildCalendarCourseList();
    UpdateFields();
    UpdateButtons();
    UpdateMenus();
    refreshDrawnParts();
    UpdateGridDescriptions();
    UpdatePatientInfo();
}

void CalendarWndw::closeEvent(QCloseEvent *event)
{
    Event_Close();
    QMainWindow::closeEvent(event);
}

void CalendarWndw::Event_Close()
{
    Module1::gWindowsStates.CalendarWndwTop = y();
    Module1::gWindowsStates.CalendarWndwLeft = x();
}

// update() alone would leave the painting to the event loop; repaint() does it before this
// returns.
void CalendarWndw::UpdateWindow()
{
    update();
    repaint();
}

void CalendarWndw::refreshDrawnParts()
{
    // Only a grid that would look different is repainted: its cells are built aside (those of
    // the window answer the clicks as the grids were painted) and compared with the ones it
    // was last painted from. They are built again only when what they are built from changed,
    // and compared again only when they, a paint or the drawing's other arguments changed.
    const QList<Canvas *> grids {Calendar1(), Calendar2(), Calendar3(), Calendar4()};
    CalendarCore::GridInputs inputs = CalendarCore::gridInputs(months, TRCalendar, today);
    if (!m_built || inputs != m_builtInputs) {
        for (int k = 0; k < grids.size(); ++k) {
            Module1::gCalendarDirty = true;
            // The same building as in a grid's paint, but into m_builtCells: filling calendarDay
            // here would let clicks be answered from days that are not yet on the screen.
            CalendarCore::BuildCalendar(m_builtCells, k, months.month[k], months.year[k],
                                        TRCalendar, today);
        }
        m_builtInputs = std::move(inputs);
        m_built = true;
        // Stands for the contents of m_builtCells in the check below, which then need not be
        // compared cell by cell to see that they were rebuilt.
        ++m_builds;
    }
    const DateTime now = DateTime::now();
    // Holds what the outcome of the comparison depends on, with the two counters standing for its
    // two sides. Only the date of now goes in: calls on one day with nothing changed give equal
    // checks and skip the loop, while the first call after midnight compares again.
    GridCheck check {m_builds, m_gridPaints, CalendarCore::gridStyle(), now.date(), clickedDay};
    for (int k = 0; k < grids.size(); ++k)
        check.widths[k] = grids[k]->width();
    if (!m_checked || !(check == m_lastCheck)) {
        // update() only schedules a paint, and that paint records the grid and counts itself. If
        // the kept check says 5 paints and two grids are then repainted, the next call finds 7 and
        // compares once more, this time with what is really shown.
        for (int k = 0; k < grids.size(); ++k)
            if (!CalendarCore::drawsAs(m_paintedGrids[k], m_builtCells, check.style,
                                       check.widths[k], k, months.month[k], months.year[k], true,
                                       clickedDay, now))
                grids[k]->update();
        m_lastCheck = std::move(check);
        m_checked = true;
    }
    UpdateCourseName();
}

// Has to describe the drawing with the same values that refreshDrawnParts hands to drawsAs, such
// as width, month, year and clicked day; otherwise the comparison would set two different drawings
// side by side.
CalendarCore::DrawnGrid CalendarWndw::drawnGrid(const CalendarCore::DayCells &cells,
                                                const CalendarCore::GridStyle &style, int k) const
{
    const QList<Canvas *> grids {Calendar1(), Calendar2(), Calendar3(), Calendar4()};
    return CalendarCore::drawnGrid(cells, style, grids[k]->width(), k, months.month[k],
                                   months.year[k], true, clickedDay, DateTime::now());
}

void CalendarWndw::UpdateControls()
{
    UpdateButtons();
    UpdateFields();
}

void CalendarWndw::UpdatePatientInfo()
{
    ChangedOnly::setText(PatientNameText(), CalendarCore::patientLine());
}

void CalendarWndw::ValidateCourse()
{
    // Points into the plan's own data and is no copy, so a change made through pCourse changes the
    // plan. The course number is held to the eight entries: 9 would show entry 7, and -1 entry 0.
    pCourse
        = TRCalendar ? &Module1::gCourse[std::clamp(Module1::gCourseNum, 0, 7)] : &Module1::gAlt;
    // Until a day is clicked the frame marks the shown course's start, also when the plan was
    // read after the window was made (a document handed to a new process opens once the
    // windows are up) or another course is shown.
    if (!dayClicked) {
        clickedDay = pCourse->startDate;
        // With the hour fixed, starts at different times of one day give the same clickedDay, and
        // the grids are not compared again for the hour alone.
        clickedDay.setNoon();
    }
}

// The index matters only for the two families filled in Init, where it is the number each member
// was added with; the file items ignore it. A name not listed here gives false.
bool CalendarWndw::handleMenuItem(const QString &name, int index)
{
    if (name == QLatin1String("FileOpenHolidays"))
        return _FileOpenHolidays_Action();
    if (name == QLatin1String("FileSaveHolidays"))
        return _FileSaveHolidays_Action();
    if (name == QLatin1String("FontFontName"))
        return _FontFontName_Action(index);
    if (name == QLatin1String("SizeFontSize"))
        return _SizeFontSize_Action(index);
    return false;
}

// ---- mode and bottom buttons ---------------------------------------------------------------

void CalendarWndw::TRButton_Action()
{
    // A click signal that no user event announced ends here. The flag is lowered before anything
    // else, so one user action is carried out once.
    if (!TRDirty)
        return;
    TRDirty = false;
    TRCalendar = true;
    // Chooses pCourse by TRCalendar, so it runs after the mode is set and before the updates that
    // show the course.
    ValidateCourse();
    UpdateButtons();
    UpdateCalendars();
}

// The counterpart of TRButton_Action: with TRCalendar false, ValidateCourse points pCourse at
// gAlt, whatever the course number is.
void CalendarWndw::ERButton_Action()
{
    if (!ERDirty)
        return;
    ERDirty = false;
    TRCalendar = false;
    ValidateCourse();
    UpdateButtons();
    UpdateCalendars();
}

void CalendarWndw::OKButton_Action()
{
    if (!OKDirty)
        return;
    OKDirty = false;
    // Hiding sends no close event and destroys nothing: the window keeps its course, its months
    // and its page producer, and can be shown again as it was.
    hide();
}

void CalendarWndw::KLVWndwBtn_Action()
{
    // Neither this button nor SaveBtn has an entry in kFlagBindings, so there is no flag to test
    // or to lower.
    Shell::showInFront(Shell::Window::Plan);
}

void CalendarWndw::SaveBtn_Action()
{
    PlanDocuments::SavePatientToDatabase();
}

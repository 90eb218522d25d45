/*
 * Builds the window's controls from three tables of fixed positions. Layout makes the frame and
 * the content widget, and CreateControls then feeds the tables one after the other to create(),
 * which turns rows into widgets and collects those reachable by keyboard in m_tabs. The order of
 * the rows therefore matters twice: group boxes stand before the rows that name them, and the tab
 * order follows the rows. Layout has to run before CreateControls, because create() passes
 * m_content on for every control.
 */
#include "calendar/CalendarWndw.h"

#include "calendar/CalendarListDelegate.h"
#include "calendar/core/CalendarTexts.h"
#include "widgets/ControlTable.h"
#include "widgets/FixedRowList.h"
#include "widgets/KeptGroupBox.h"
#include "widgets/MenuBar.h"
#include "widgets/SmallControls.h"
#include "widgets/WindowFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// One string for all eight course buttons, whose rows stand in two separate runs of the first
// table.
constexpr const char *kCourseTip = "When this button is enabled, the buttons, menus and edit "
                                   "fields below apply to the indicated course.";

} // namespace

using namespace ControlTable;

using K = Kind;

void CalendarWndw::Layout()
{
    setWindowTitle(QStringLiteral("KLV Course Calendar"));
    // The menu bar is one shared instance; Event_EnableMenuItems fetches the same one to bring its
    // entries up to date.
    CalendarMenuBar::instance()->install(this);
    // The positions in the tables are meant for this area of 1000 by 660. The group boxes end at x
    // = 20 + 963 = 983, and the lowest buttons at y = 618 + 24 = 642, so there is little room left
    // at the right and bottom edges.
    m_content = WindowFrame::setContent(this, 1000, 660, true);
    WindowFrame::setCloseAndMinimiseButtons(this);
}

void CalendarWndw::CreateControls()
{
    // The first table comes first because it holds GroupBox1, which rows of the second table name
    // as their group.
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    // Chained once, after the last table, since m_tabs is complete only then.
    chainTabOrder(m_tabs);
}

// Holds the course area. Positions of grouped controls count from the window's content, not from
// their group: GroupBox1 starts at y = 316 and is 270 high, so it ends at 586, and its course
// buttons at y = 498 lie inside. Counted from the box itself they would fall below its edge.
// Moving a group therefore means moving each of its rows too.
void CalendarWndw::_CreateControls0()
{
    // The course buttons are 105 wide and start 118 or 119 apart, from x = 32 to x = 861, so the
    // eighth ends at 966, within the box's right edge at 983. The day boxes start at x = 734 and
    // follow every 20 pixels.
    static const ControlDef s[] = {
        // clang-format off
        {"GroupBox1", K::GroupBox, nullptr, 20, 316, 963, 270, "", 12, 0, nullptr, nullptr},
        {"TRButton", K::Radio, "GroupBox1", 846, 323, 55, 20, "IMR", 12, 0, nullptr, nullptr},
        {"ERButton", K::Radio, "GroupBox1", 909, 323, 60, 20, "ESC", 12, 0, nullptr, nullptr},
        {"BevelButton0", K::Bevel, "GroupBox1", 32, 498, 105, 22, "Course 1", 12, kBold, kCourseTip, nullptr},
        {"BevelButton1", K::Bevel, "GroupBox1", 150, 498, 105, 22, "Course 2", 12, kBold, kCourseTip, nullptr},
        {"BevelButton2", K::Bevel, "GroupBox1", 268, 498, 105, 22, "Course 3", 12, kBold, kCourseTip, nullptr},
        {"BevelButton3", K::Bevel, "GroupBox1", 387, 498, 105, 22, "Course 4", 12, kBold, kCourseTip, nullptr},
        {"CourseNumFLabel", K::Label, "GroupBox1", 318, 553, 75, 20, "# Fractions:", 12, 0, nullptr, nullptr},
        {"CourseBIDCheckBox", K::Check, "GroupBox1", 451, 553, 51, 20, "BID", 12, 0, "When checked, the fractions will be delivered twice daily (BID).", nullptr},
        {"Separator1", K::Separator, "GroupBox1", 835, 323, 5, 20, "", 0, 0, nullptr, nullptr},
        {"CourseNameCanvas", K::Canvas, "GroupBox1", 32, 528, 341, 20, "", 0, 0, nullptr, nullptr},
        {"CourseIncludeCheckBox", K::Check, "GroupBox1", 33, 553, 75, 20, "Include", 12, 0, "Checking this box includes this course in schedules and includes BEDn from this course in the calculation of total BED.", nullptr},
        {"BevelButton4", K::Bevel, "GroupBox1", 505, 498, 105, 22, "Course 5", 12, kBold, kCourseTip, nullptr},
        {"BevelButton5", K::Bevel, "GroupBox1", 624, 498, 105, 22, "Course 6", 12, kBold, kCourseTip, nullptr},
        {"BevelButton6", K::Bevel, "GroupBox1", 742, 498, 105, 22, "Course 7", 12, kBold, kCourseTip, nullptr},
        {"BevelButton7", K::Bevel, "GroupBox1", 861, 498, 105, 22, "Course 8", 12, kBold, kCourseTip, nullptr},
        {"CourseSimCheckBox", K::Check, "GroupBox1", 208, 553, 95, 20, "Simulation", 12, 0, "When a course is marked as a simulation it is included in scheduling functions but is not included in the calculation of total BED.", nullptr},
        {"CourseListBox", K::List, "GroupBox1", 35, 348, 934, 142, "", 10, 0, nullptr, nullptr},
        {"CourseTxDaysPerWkMenu", K::Menu, "GroupBox1", 614, 553, 50, 20, "1|2|3|4|5|6|7", 12, 0, "Select the number of treatment days per week.", nullptr},
        {"CourseTxDaysLabel", K::Label, "GroupBox1", 512, 553, 95, 20, "Tx days/week:", 12, kRight, nullptr, nullptr},
        {"PatientNameText", K::Label, "GroupBox1", 35, 326, 790, 15, "Patient name:", 10, kBold, nullptr, nullptr},
        {"CourseNumF", K::Label, "GroupBox1", 401, 553, 25, 20, "000", 12, 0, nullptr, nullptr},
        {"CourseSequence", K::Label, "GroupBox1", 113, 553, 90, 20, "Concomitant", 12, 0, nullptr, nullptr},
        {"StaticText5", K::Label, "GroupBox1", 670, 554, 60, 18, "Tx days:", 12, kRight, nullptr, nullptr},
        {"daybox0", K::Check, "GroupBox1", 734, 553, 20, 20, "", 12, 0, nullptr, nullptr},
        {"daybox1", K::Check, "GroupBox1", 754, 553, 20, 20, "", 12, 0, nullptr, nullptr},
        {"daybox2", K::Check, "GroupBox1", 774, 553, 20, 20, "", 12, 0, nullptr, nullptr},
        {"daybox3", K::Check, "GroupBox1", 794, 553, 20, 20, "", 12, 0, nullptr, nullptr},
        {"daybox4", K::Check, "GroupBox1", 814, 553, 20, 20, "", 12, 0, nullptr, nullptr},
        {"daybox5", K::Check, "GroupBox1", 834, 553, 20, 20, "", 12, 0, nullptr, nullptr},
        // clang-format on
    };
    // The count is taken from the array, so rows can be added or removed without changing a number
    // elsewhere.
    create(s, int(std::size(s)));
}

// Carries on in the middle of the row of day boxes: daybox5 ends the first table at x = 834 and
// daybox6 opens this one at 854. Calling the tables in another order would break the tab order
// between the two.
void CalendarWndw::_CreateControls1()
{
    // The day letters share the x positions of the day boxes, so daybox0 stands under the first S
    // and daybox6 under the last. The canvases are 225 wide because DrawCalendar sets its day
    // headings 32 pixels apart, and seven columns take 224; a wider canvas would not spread the
    // headings.
    static const ControlDef s[] = {
        // clang-format off
        {"daybox6", K::Check, "GroupBox1", 854, 553, 20, 20, "", 12, 0, nullptr, nullptr},
        {"StaticText6", K::Label, "GroupBox1", 734, 534, 20, 18, "S", 10, kCentre, nullptr, nullptr},
        {"StaticText7", K::Label, "GroupBox1", 754, 534, 20, 18, "M", 10, kCentre, nullptr, nullptr},
        {"StaticText8", K::Label, "GroupBox1", 774, 534, 20, 18, "T", 10, kCentre, nullptr, nullptr},
        {"StaticText9", K::Label, "GroupBox1", 794, 534, 20, 18, "W", 10, kCentre, nullptr, nullptr},
        {"StaticText10", K::Label, "GroupBox1", 814, 534, 20, 18, "T", 10, kCentre, nullptr, nullptr},
        {"StaticText11", K::Label, "GroupBox1", 834, 534, 20, 18, "F", 10, kCentre, nullptr, nullptr},
        {"StaticText12", K::Label, "GroupBox1", 854, 534, 20, 18, "S", 10, kCentre, nullptr, nullptr},
        {"ResetDaysBtn", K::Bevel, "GroupBox1", 886, 553, 80, 20, "Std. Week", 12, 0, "Resets Tx days to the standard week as defined in preferences.", nullptr},
        {"CourseNumFArrows", K::Arrows, "GroupBox1", 431, 552, 13, 23, "", 0, 0, nullptr, nullptr},
        {"GroupBox2", K::GroupBox, nullptr, 20, 8, 963, 44, "", 12, 0, nullptr, nullptr},
        {"MonthBack", K::Bevel, "GroupBox2", 30, 20, 80, 22, "Month <", 12, kDefaultSize, nullptr, nullptr},
        {"MonthFwd", K::Bevel, "GroupBox2", 385, 20, 80, 22, "> Month", 12, kDefaultSize, nullptr, nullptr},
        {"YearArrows", K::Arrows, "GroupBox2", 575, 21, 13, 23, "", 0, 0, nullptr, nullptr},
        {"StaticText1", K::Label, "GroupBox2", 480, 21, 37, 20, "Year:", 12, 0, nullptr, nullptr},
        {"CurrentMonthBtn", K::Bevel, "GroupBox2", 122, 20, 120, 22, "Near Future", 12, 0, nullptr, nullptr},
        {"ClearHolidaysBtn", K::Bevel, "GroupBox2", 606, 20, 140, 22, "Clear Skip Days", 12, 0, nullptr, nullptr},
        {"HolidaysMenu", K::Menu, "GroupBox2", 830, 21, 143, 20, "", 12, kDefaultSize, nullptr, nullptr},
        {"StaticText4", K::Label, "GroupBox2", 760, 21, 65, 20, "Holidays:", 12, 0, nullptr, nullptr},
        {"YearField", K::Field, "GroupBox2", 519, 21, 50, 22, "", 12, 0, nullptr, nullptr},
        {"AutoFitBtn", K::Bevel, "GroupBox2", 254, 20, 120, 22, "Fit to Patient", 12, 0, nullptr, nullptr},
        {"Calendar1", K::Canvas, nullptr, 20, 61, 225, 225, "", 0, 0, nullptr, nullptr},
        {"Calendar2", K::Canvas, nullptr, 267, 61, 225, 225, "", 0, 0, nullptr, nullptr},
        {"Calendar3", K::Canvas, nullptr, 514, 61, 225, 225, "", 0, 0, nullptr, nullptr},
        {"OKButton", K::Push, nullptr, 900, 620, 80, 20, "Hide", 12, 0, "Hides this window.", nullptr},
        {"Calendar4", K::Canvas, nullptr, 758, 61, 225, 225, "", 0, 0, nullptr, nullptr},
        {"PrintTRBtn", K::Push, nullptr, 20, 620, 80, 20, "Print", 12, 0, nullptr, nullptr},
        {"Month1Holidays", K::Label, nullptr, 20, 291, 225, 15, "Untitled", 10, 0, nullptr, nullptr},
        {"Month2Holidays", K::Label, nullptr, 267, 291, 225, 15, "Untitled", 10, 0, nullptr, nullptr},
        {"Month3Holidays", K::Label, nullptr, 514, 291, 225, 15, "Untitled", 10, 0, nullptr, nullptr},
        // clang-format on
    };
    create(s, int(std::size(s)));
}

// Holds the hints and buttons of the bottom rows. The kind chosen for a button also decides its
// keyboard access: AutoCalcBtn and SaveBtn are Push and join the tab order, while KLVWndwBtn and
// PreviewBtn are Bevel and stay out of it.
void CalendarWndw::_CreateControls2()
{
    static const ControlDef s[] = {
        // clang-format off
        {"Month4Holidays", K::Label, nullptr, 758, 292, 225, 15, "Untitled", 10, 0, nullptr, nullptr},
        {"StaticText2", K::Label, nullptr, 588, 590, 393, 15, "Shift-click on a calendar day to mark it as a non treatment \"skip over\" day.", 10, 0, nullptr, nullptr},
        {"AutoCalcBtn", K::Push, nullptr, 174, 620, 180, 20, "Auto Sequence Courses", 12, 0, "Automatically schedules included courses in sequential order.", nullptr},
        {"StaticText3", K::Label, nullptr, 35, 590, 538, 15, "Select a course and then click the calendar day the course starts.", 10, 0, nullptr, nullptr},
        {"KLVWndwBtn", K::Bevel, nullptr, 610, 618, 110, 24, "Kalvora", 12, 0, "Opens the Kalvora window.", "PlanIcon16.png"},
        {"SaveBtn", K::Push, nullptr, 730, 620, 160, 20, "Save to Database", 12, kBold, "Saves the current patient in the SQL database.", nullptr},
        {"PreviewBtn", K::Bevel, nullptr, 445, 618, 155, 24, "Document Preview", 12, 0, "Opens the document preview window and sets the displayed document to be the Course Calendar.", "PageIcon16.png"},
        // clang-format on
    };
    create(s, int(std::size(s)));
}

// Makes one widget for each row and takes the kinds that need a special class from ownKind. It may
// be called repeatedly, as it only appends to m_tabs.
void CalendarWndw::create(const ControlDef *defs, int count)
{
    // Handed to makeControl to supply this window's own classes for group boxes and the list; a
    // null result means that the row's kind has none.
    const auto ownKind
        = [](const ControlDef &s, QWidget *parent, const QString &text) -> QWidget * {
        if (s.kind == K::GroupBox)
            return new KeptGroupBox(text, parent);
        if (s.kind != K::List)
            return nullptr;
        QTreeWidget *list = new FixedRowList(parent);
        setUpFixedList(list, CalendarCore::kListColumns);
        // With header clicks and sorting both off, the course rows stay in the order in which they
        // were added.
        list->header()->setSectionsClickable(false);
        list->setSortingEnabled(false);
        // setItemDelegate does not take ownership, so the list is given as parent and deletes the
        // delegate along with itself.
        list->setItemDelegate(new CalendarListDelegate(list));
        list->setHeaderLabels(CalendarCore::courseListHeadings());
        // courseListHeadings and courseListColumnWidth both have to cover columns 0 to
        // kListColumns - 1; a new column needs an entry in each.
        for (int c = 0; c < CalendarCore::kListColumns; ++c)
            list->setColumnWidth(c, CalendarCore::courseListColumnWidth(c));
        return list;
    };
    for (int i = 0; i < count; ++i) {
        const ControlDef &s = defs[i];
        QWidget *w = makeControl(s, m_content, this, ownKind);
        // The grids answer to the mouse only, and a click on a day does not put the keyboard focus
        // on the canvas.
        if (s.kind == K::Canvas)
            w->setFocusPolicy(Qt::NoFocus);
        // Bevel buttons, arrows, canvases and labels are left out. The first table thus begins the
        // chain with TRButton, ERButton and CourseBIDCheckBox, in the order of the rows and not of
        // their places on screen.
        if (s.kind == K::Radio || s.kind == K::Field || s.kind == K::Check || s.kind == K::Menu
            || s.kind == K::List || s.kind == K::Push)
            m_tabs.append(w);
    }
}

#pragma once

#include "widgets/SingleInstance.h"

#include "calendar/core/CalendarDrawing.h"
#include "calendar/core/CalendarGrid.h"
#include "calendar/core/CalendarTexts.h"
#include "widgets/MenuHandler.h"
#include "widgets/PlanListener.h"

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>

namespace ControlTable {
struct ControlDef;
}
class BevelButton;
class Canvas;
class UpDownArrows;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class RegimenClass;

// The window's controls, in creation order: name and class.
// clang-format off
#define CAL_CONTROLS(X) \
    X(GroupBox1, QGroupBox) X(TRButton, QRadioButton) X(ERButton, QRadioButton) \
    X(BevelButton0, BevelButton) X(BevelButton1, BevelButton) X(BevelButton2, BevelButton) \
    X(BevelButton3, BevelButton) X(CourseNumFLabel, QLabel) X(CourseBIDCheckBox, QCheckBox) \
    X(Separator1, QFrame) X(CourseNameCanvas, Canvas) X(CourseIncludeCheckBox, QCheckBox) \
    X(BevelButton4, BevelButton) X(BevelButton5, BevelButton) X(BevelButton6, BevelButton) \
    X(BevelButton7, BevelButton) X(CourseSimCheckBox, QCheckBox) X(CourseListBox, QTreeWidget) \
    X(CourseTxDaysPerWkMenu, QComboBox) X(CourseTxDaysLabel, QLabel) X(PatientNameText, QLabel) \
    X(CourseNumF, QLabel) X(CourseSequence, QLabel) X(StaticText5, QLabel) \
    X(daybox0, QCheckBox) X(daybox1, QCheckBox) X(daybox2, QCheckBox) X(daybox3, QCheckBox) \
    X(daybox4, QCheckBox) X(daybox5, QCheckBox) X(daybox6, QCheckBox) \
    X(StaticText6, QLabel) X(StaticText7, QLabel) X(StaticText8, QLabel) X(StaticText9, QLabel) \
    X(StaticText10, QLabel) X(StaticText11, QLabel) X(StaticText12, QLabel) \
    X(ResetDaysBtn, BevelButton) X(CourseNumFArrows, UpDownArrows) X(GroupBox2, QGroupBox) \
    X(MonthBack, BevelButton) X(MonthFwd, BevelButton) X(YearArrows, UpDownArrows) \
    X(StaticText1, QLabel) X(CurrentMonthBtn, BevelButton) X(ClearHolidaysBtn, BevelButton) \
    X(HolidaysMenu, QComboBox) X(StaticText4, QLabel) X(YearField, QLineEdit) \
    X(AutoFitBtn, BevelButton) X(Calendar1, Canvas) X(Calendar2, Canvas) X(Calendar3, Canvas) \
    X(OKButton, QPushButton) X(Calendar4, Canvas) X(PrintTRBtn, QPushButton) \
    X(Month1Holidays, QLabel) X(Month2Holidays, QLabel) X(Month3Holidays, QLabel) \
    X(Month4Holidays, QLabel) X(StaticText2, QLabel) X(AutoCalcBtn, QPushButton) \
    X(StaticText3, QLabel) X(KLVWndwBtn, BevelButton) X(SaveBtn, QPushButton) \
    X(PreviewBtn, BevelButton)

// The user-action flags.
#define CAL_FLAGS(X) \
    X(yearDirty) X(ERDirty) X(TRDirty) X(OKDirty) \
    X(course0BtnDirty) X(course1BtnDirty) X(course2BtnDirty) X(course3BtnDirty) \
    X(courseBIDDirty) X(courseIncludeDirty) X(autoCalcBtnDirty) \
    X(course7BtnDirty) X(course6BtnDirty) X(course5BtnDirty) X(course4BtnDirty) \
    X(courseSimDirty) X(holidaysMenuDirty) X(courseListDirty) X(courseTxDaysPerWkDirty) \
    X(day0Dirty) X(day1Dirty) X(day2Dirty) X(day3Dirty) X(day4Dirty) X(day5Dirty) X(day6Dirty) \
    X(resetBtnDirty)
// clang-format on

// The course calendar window: four months of treatment days per course. Created hidden on first
// use; closing it ends it (the next use builds a new one). It installs its hooks
// (WindowHooks::calendar) and its printed page when it is created.
class CalendarWndw : public QMainWindow, public MenuHandler, public SingleInstance<CalendarWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<CalendarWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;
    void updateMenus() override { Event_EnableMenuItems(); }

    // Accessors, one per control, named as the control.
#define CAL_ACCESSOR(name, type) type *name() const;
    CAL_CONTROLS(CAL_ACCESSOR)
#undef CAL_ACCESSOR

#define CAL_FLAG(name) bool name = false;
    CAL_FLAGS(CAL_FLAG)
#undef CAL_FLAG

    // The shown months, the day cells and the window's state.
    CalendarCore::MonthGrids months;
    CalendarCore::DayCells calendarDay;
    DateTime today; // when the window opened
    DateTime clickedDay; // the last plain click; the shown course's start until one
    bool clickedDayValid = false;
    bool dayClicked = false; // a plain click on a day has set clickedDay
    RegimenClass *pCourse = nullptr; // the shown course
    // True while the window shows the plan's courses, false while it shows the equivalent
    // single course.
    bool TRCalendar = true;

    // Lifecycle (CalendarWndw.cpp).
    void Init();
    void Event_Open();
    void Event_Close();
    void UpdateWindow();
    // Repaints what the window draws itself from the plan: the month grids and the course
    // strip. Its controls repaint themselves when their state changes.
    void refreshDrawnParts();
    // What the window shows of each part of the plan: the course list, fields, buttons,
    // holiday menu, the drawn grids and the patient line. A hidden window is handed what it
    // missed when it is shown.
    void planChanged(PlanNotices::Parts parts);
    void UpdateControls();
    void UpdatePatientInfo();
    void ValidateCourse();

    // Month grids (CalendarWndw_Grids.cpp).
    void NextMonth();
    void PrevMonth();
    void ValidateMonths();
    void UpdateYear();
    void UpdateCalendars();
    // Each grid's name (its month) and description (what it shows) for screen readers.
    void UpdateGridDescriptions();
    void BuildCalendar(int k, qint32 month, qint32 year, bool imr);
    void DrawCalendar(QPainter &g, int x, int y, int width, int k, qint32 month, qint32 year,
                      bool showClicked);
    void UpdateCourseDays();
    void ValidateStartDate();
    void Handle2WeekOutlookChange();
    void DoAutoSequence();
    // The printed page (the page producer's drawing).
    void DrawPage(QPainter *g, int x, int y, int width, int height, bool imr);
    // One click on grid k (0..3) at (x, y) with the modifier keys held.
    void calendarMouseDown(int k, int x, int y, Qt::KeyboardModifiers modifiers);

    // Course controls and list (CalendarWndw_Courses.cpp).
    void UpdateButtons();
    void UpdateFields();
    void UpdateNF();
    void UpdateCourseName();
    void UpdateDayBoxes();
    void HandleTxDaysChange();
    void InitCourseList();
    // The course list's rows from the plan, each cell written only when it changed.
    void BuildCalendarCourseList();

    // Menus and holiday files (CalendarWndw_Menus.cpp).
    void Event_EnableMenuItems();
    void UpdateMenus();
    void BuildHolidaysMenu();
    void UpdateHolidaysMenu();
    void HandleHolidayChange();
    // Saves the rules in force; false when cancelled or failed.
    bool DoSaveHolidaysFile(const QString &suggestedName);
    bool _FileOpenHolidays_Action();
    bool _FileSaveHolidays_Action();
    bool _FontFontName_Action(int index);
    bool _SizeFontSize_Action(int index);

    // Handlers.
    void TRButton_Action();
    void ERButton_Action();
    void OKButton_Action();
    void KLVWndwBtn_Action();
    void SaveBtn_Action();
    void MonthBack_Action();
    void MonthFwd_Action();
    void CurrentMonthBtn_Action();
    void AutoFitBtn_Action();
    void AutoCalcBtn_Action();
    void ClearHolidaysBtn_Action();
    void PrintTRBtn_Action();
    void PreviewBtn_Action();
    void YearArrows_Up();
    void YearArrows_Down();
    void YearField_TextChange();
    void YearField_EditEnded(); // focus left the year field
    void BevelButton_Action(int course);
    void CourseIncludeCheckBox_Action();
    void CourseSimCheckBox_Action();
    void CourseBIDCheckBox_Action();
    void CourseNumFArrows_Up();
    void CourseNumFArrows_Down();
    void CourseTxDaysPerWkMenu_Change();
    void daybox_Action(int day);
    void ResetDaysBtn_Action();
    void HolidaysMenu_Change();
    void CourseListBox_Change();
    void CourseListBox_CellAction(int row, int column);
    void CourseNameCanvas_Paint(QPainter &g);

    // The save dialog of Save Holidays: the chosen path, empty when cancelled. Tests replace it.
    std::function<QString(const QString &folder, const QString &suggestedName)> saveDialog;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CalendarWndw();
    ~CalendarWndw() override;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void create(const ControlTable::ControlDef *defs, int count);
    void bindEvents();
    void stepFractions(bool up);

    // What grid k draws from cells with the window's months and clicked day.
    CalendarCore::DrawnGrid drawnGrid(const CalendarCore::DayCells &cells,
                                      const CalendarCore::GridStyle &style, int k) const;
    // What the course strip draws with this text.
    QString stripKey(const QString &text) const;

    // What a cell of the course list was last written with.
    struct ListCell
    {
        CalendarCore::ListCellSource source; // what text was made from
        QString text;
        QColor background, foreground;
        bool bold = false;
        bool written = false; // false: nothing yet, write every attribute
    };

    QWidget *m_content = nullptr;
    // The controls, found by name on first use.
#define CAL_POINTER(name, type) mutable QPointer<type> m_##name;
    CAL_CONTROLS(CAL_POINTER)
#undef CAL_POINTER
    QList<QWidget *> m_tabs;
    std::array<CalendarCore::DrawnGrid, 4> m_paintedGrids; // each grid's drawing at its last paint
    // The grids' cells built aside to compare with the painted ones, and what they were built
    // from: they are built again only when that changed.
    CalendarCore::DayCells m_builtCells;
    CalendarCore::GridInputs m_builtInputs;
    bool m_built = false;
    quint64 m_builds = 0, m_gridPaints = 0; // counts of those builds and of the grids' paints
    // What the grids were last compared with their paints by: while it stays the same, so
    // does the outcome.
    struct GridCheck
    {
        quint64 builds = 0, paints = 0;
        CalendarCore::GridStyle style;
        QDate today;
        DateTime clickedDay;
        std::array<int, 4> widths {};
        bool operator==(const GridCheck &) const = default;
    };
    GridCheck m_lastCheck;
    bool m_checked = false;
    QString m_paintedStrip; // the course strip's key at its last paint
    std::array<std::array<ListCell, CalendarCore::kListColumns>, 8> m_listCells;
    QFont m_listFont; // the list's plain font at its last build
    bool m_swallowListRelease = false;
    bool m_applyingTypedYear = false; // the refresh of a typed year leaves the field as typed
};

/*
 * Shows the active course in the window's controls and list, and writes the user's edits of them
 * back to the course. The Update methods carry course state to the controls, while the action
 * methods change the course, run the recalculation and refresh. TRCalendar picks between the
 * plan's courses and the equivalent single course, which differ in what can be edited and in which
 * recalculation some edits run. Most action handlers use a dirty flag to tell a user's action from
 * a programmatic change, and clear it before acting. Edits that alter the treatment schedule are
 * bracketed by a ScheduleGuard, made before the first write to the course.
 */
#include "calendar/CalendarWndw.h"

#include "calendar/core/CalendarTexts.h"
#include "esc/core/ESCSolver.h"
#include "esc/core/ESCTexts.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "planwindow/core/CourseEdit.h"
#include "planwindow/core/PlanCore.h"
#include "radiobiology/FractionatedBED.h"
#include "scheduling/HolidayFiles.h"
#include "scheduling/PlanCalendar.h"
#include "scheduling/TreatmentDays.h"
#include "widgets/ChangedOnly.h"
#include "widgets/LayoutFont.h"
#include "widgets/SmallControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

// The course band (buttons, check boxes, fractions, treatment week) and the course list.

void CalendarWndw::UpdateButtons()
{
    // Must come before the first use of pCourse, here and in the other methods that read the
    // course.
    ValidateCourse();
    const QList<BevelButton *> courses {BevelButton0(), BevelButton1(), BevelButton2(),
                                        BevelButton3(), BevelButton4(), BevelButton5(),
                                        BevelButton6(), BevelButton7()};
    // The button whose index equals gCourseNum is checked and the others are unchecked: with
    // gCourseNum 3 only BevelButton3 is down.
    for (int n = 0; n < courses.size(); ++n)
        ChangedOnly::setChecked(courses[n], n == Module1::gCourseNum);
    ChangedOnly::setChecked(CourseBIDCheckBox(), pCourse->BID);
    {
        // A days-per-week count from a document outside 1..7 shows its nearest entry.
        const QSignalBlocker block(CourseTxDaysPerWkMenu());
        // Entry i stands for i + 1 days, so 5 days selects index 4. A stored 0 selects index 0 and
        // a stored 9 selects index 6. The course itself is not corrected here.
        CourseTxDaysPerWkMenu()->setCurrentIndex(std::clamp(pCourse->TxDaysPerWk, 1, 7) - 1);
    }
    ChangedOnly::setChecked(TRButton(), TRCalendar);
    ChangedOnly::setChecked(ERButton(), !TRCalendar);
    UpdateDayBoxes();

    // The two branches set the same controls, so switching modes leaves nothing behind from the
    // other one. For the single course, include is shown ticked and simulation unticked, both
    // disabled, whatever the course holds.
    if (TRCalendar) {
        setWindowTitle(QString::fromLatin1(PlanCore::kIMRTitle) + QStringLiteral(" Calendar"));
        // The course editor's rules, as the plan window's own fractions field follows them.
        const bool fractions = CourseEdit::NumFractionsEnabled(*pCourse);
        CourseNumF()->setEnabled(fractions);
        CourseNumFArrows()->setEnabled(fractions);
        ChangedOnly::setChecked(CourseIncludeCheckBox(), pCourse->include);
        CourseIncludeCheckBox()->setEnabled(true);
        ChangedOnly::setChecked(CourseSimCheckBox(), pCourse->simulation);
        CourseSimCheckBox()->setEnabled(true);
        ChangedOnly::setText(CourseSequence(), Module1::GetCourseSequence(pCourse->sequence));
        ChangedOnly::setColour(CourseSequence(), QPalette::WindowText,
                               Module1::GetCourseSequenceColor(pCourse->sequence));
    } else {
        setWindowTitle(QString::fromLatin1(ESCCore::kWindowTitle) + QStringLiteral(" Calendar"));
        CourseNumF()->setEnabled(true);
        CourseNumFArrows()->setEnabled(true);
        ChangedOnly::setChecked(CourseIncludeCheckBox(), true);
        CourseIncludeCheckBox()->setEnabled(false);
        ChangedOnly::setChecked(CourseSimCheckBox(), false);
        CourseSimCheckBox()->setEnabled(false);
        ChangedOnly::setText(CourseSequence(), QString());
        ChangedOnly::setColour(CourseSequence(), QPalette::WindowText, Module1::gBlackC);
    }
    // Choosing among courses and automatic calculation apply only to the plan's courses, so these
    // controls and the list are disabled for the single course.
    AutoCalcBtn()->setEnabled(TRCalendar);
    for (BevelButton *b : courses)
        b->setEnabled(TRCalendar);
    CourseListBox()->setEnabled(TRCalendar);
}

void CalendarWndw::UpdateFields()
{
    UpdatePatientInfo();
    UpdateCourseName();
    UpdateNF();
    UpdateYear();
    const QList<QLabel *> labels {Month1Holidays(), Month2Holidays(), Month3Holidays(),
                                  Month4Holidays()};
    const QString family = Module1::GetCalendarFont();
    for (int k = 0; k < labels.size(); ++k) {
        QFont font = labels[k]->font();
        // "System" is not used as a family name; it selects the application's own font family. The
        // label's size and style stay as they were.
        font.setFamily(family == QLatin1String("System") ? QGuiApplication::font().family()
                                                         : family);
        if (labels[k]->font() != font)
            labels[k]->setFont(font);
        const QString text = Module1::GetHolidays(months.month[k], months.year[k]);
        ChangedOnly::setText(labels[k], text);
        ChangedOnly::setToolTip(labels[k], text); // a long list is cut at the label's width
    }
}

void CalendarWndw::UpdateNF()
{
    ValidateCourse();
    // The plan window's own text is preferred, so both windows show the same count. Without that
    // hook, or for the single course, the count is formatted from the course.
    if (TRCalendar && WindowHooks::plan().numFractionsText) {
        ChangedOnly::setText(CourseNumF(), WindowHooks::plan().numFractionsText());
    } else {
        ChangedOnly::setText(CourseNumF(),
                             Format(Module1::GetNumFractions(*pCourse), QStringLiteral("###")));
    }
}

void CalendarWndw::UpdateCourseName()
{
    ValidateCourse();
    const QString text = CalendarCore::courseStripText(TRCalendar, Module1::gCourseNum, *pCourse);
    // The key is not stored here but in CourseNameCanvas_Paint. Until that paint happens, further
    // calls ask for a repaint again, which Qt merges into one.
    if (stripKey(text) != m_paintedStrip)
        CourseNameCanvas()->update();
    ChangedOnly::setAccessibleDescription(CourseNameCanvas(), text);
}

QString CalendarWndw::stripKey(const QString &text) const
{
    // Joins everything variable that the strip draws: an opaque red course with the text "abc"
    // gives "#ffff0000 abc". Anything new the strip draws from the course must be added here, or
    // its change will not cause a repaint. The caller must have validated pCourse.
    return pCourse->bColor.name(QColor::HexArgb) + QLatin1Char(' ') + text;
}

void CalendarWndw::CourseNameCanvas_Paint(QPainter &g)
{
    ValidateCourse();
    // The text is made again from the current state, so the key recorded next describes what is
    // really painted, even if the course changed after the repaint was requested.
    const QString text = CalendarCore::courseStripText(TRCalendar, Module1::gCourseNum, *pCourse);
    m_paintedStrip = stripKey(text);
    g.fillRect(CourseNameCanvas()->rect(), pCourse->bColor);
    g.setFont(layoutFont(12));
    g.setPen(Module1::gBlackC);
    // drawText takes the baseline as its y, so adding the ascent places the top of the text about
    // 2 pixels below the canvas edge.
    g.drawText(4, g.fontMetrics().ascent() + 2, text);
}

void CalendarWndw::UpdateDayBoxes()
{
    ValidateCourse();
    const QList<QCheckBox *> days {daybox0(), daybox1(), daybox2(), daybox3(),
                                   daybox4(), daybox5(), daybox6()};
    for (int n = 0; n < days.size(); ++n)
        ChangedOnly::setChecked(days[n], pCourse->dayEnabled[n]);
}

void CalendarWndw::HandleTxDaysChange()
{
    // The start date is validated before either recalculation. The plan's path ends with
    // HandleTRChanged; the single course is first calculated again into gAlt, and only then is the
    // change announced.
    ValidateStartDate();
    if (TRCalendar) {
        PlanCore::HandleTRChanged();
        return;
    }
    ESCCore::CalcAltRegimen(Module1::gAlt);
    ESCCore::HandleESCChanged();
}

// ---- course controls -----------------------------------------------------------------------

void CalendarWndw::BevelButton_Action(int course)
{
    bool *flags[] = {&course0BtnDirty, &course1BtnDirty, &course2BtnDirty, &course3BtnDirty,
                     &course4BtnDirty, &course5BtnDirty, &course6BtnDirty, &course7BtnDirty};
    // The range test must stand first: it stops an index outside 0..7 from reading beyond the flag
    // array.
    if (course < 0 || course > 7 || !*flags[course])
        return;
    *flags[course] = false;
    // The button's own state is set by UpdateButtons, not by the click.
    UpdateButtons();
    PlanCore::SetActiveCourse(course);
}

void CalendarWndw::CourseIncludeCheckBox_Action()
{
    // Without the flag the box may have changed with no user action behind it, so it is set back
    // from the course and nothing is stored.
    if (!courseIncludeDirty) {
        UpdateButtons();
        return;
    }
    courseIncludeDirty = false;
    ValidateCourse();
    // The course's value is flipped rather than read from the box; UpdateButtons then makes the
    // box follow the course.
    pCourse->include = !pCourse->include;
    UpdateButtons();
    PlanCore::HandleTRChanged();
    UpdateWindow();
}

void CalendarWndw::CourseSimCheckBox_Action()
{
    if (!courseSimDirty) {
        UpdateButtons();
        return;
    }
    courseSimDirty = false;
    ValidateCourse();
    // When the hook is installed, the new value is handed to it and HandleTRChanged is not called
    // from here. Otherwise this method stores the value and runs the recalculation itself.
    if (const auto setSimulation = WindowHooks::plan().setSimulation) {
        setSimulation(*pCourse, !pCourse->simulation);
    } else {
        pCourse->simulation = !pCourse->simulation;
        PlanCore::HandleTRChanged();
    }
    UpdateButtons();
    UpdateWindow();
}

void CalendarWndw::CourseBIDCheckBox_Action()
{
    if (!courseBIDDirty) {
        UpdateButtons();
        return;
    }
    courseBIDDirty = false;
    ValidateCourse();
    CourseEdit::ScheduleGuard schedule(*pCourse);
    pCourse->BID = !pCourse->BID;
    // The number of days is derived again after BID flips and before keep(), so that both changes
    // belong to the same guarded edit.
    pCourse->numDays = Module1::CalcNumDays(*pCourse);
    if (!schedule.keep()) {
        UpdateButtons(); // the box shows the course's again
        return;
    }
    UpdateButtons();
    if (!TRCalendar)
        WindowHooks::call(WindowHooks::esc().invalidatePreset); // the preset no longer applies
    PlanCore::HandleTRChanged();
    UpdateWindow();
}

void CalendarWndw::stepFractions(bool up)
{
    ValidateCourse();
    const bool large = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    // The step starts from the course's stored count, not from the field's text. Holding Ctrl asks
    // for the large step.
    const qint32 count
        = CalendarCore::steppedFractions(Module1::GetNumFractions(*pCourse), up, large);
    const QString text = Format(count, QStringLiteral("###"));
    // The step and the lock rule the owning window's field handler applies are one edit.
    CourseEdit::ScheduleGuard schedule(*pCourse);
    CourseNumF()->setText(text);
    const WindowHooks::PlanWindow plan = WindowHooks::plan();
    if (TRCalendar && plan.numFractionsText && plan.typeNumFractions) {
        // The count is the course's own whatever its lock; the plan window's field handler
        // then applies the lock as if the count had been typed there (under the fractions
        // lock it stores nothing more).
        Module1::SetNumFractions(*pCourse, count);
        // Going from 25 to 26, the plan window's field still reads "25", so "26" is typed there
        // and its handler runs.
        if (plan.numFractionsText() != text)
            plan.typeNumFractions(text);
        else
            PlanCore::HandleTRChanged(); // no text change would run the handler
        // The recalculation above already ran with the new count. When keep() returns false it is
        // run again, from the course as it then stands.
        if (!schedule.keep())
            HandleTxDaysChange();
        return;
    }
    if (!TRCalendar) {
        // The calculator's own field handler takes the count as typed there: it stores it,
        // drops the preset that no longer applies and solves the course again.
        const WindowHooks::ESCWindow esc = WindowHooks::esc();
        // If a hook is absent or the calculator's field already reads the new count, typing would
        // achieve nothing, so control falls through to the direct store below.
        if (esc.numFractionsText && esc.typeNumFractions && esc.numFractionsText() != text) {
            esc.typeNumFractions(text);
            if (!schedule.keep())
                HandleTxDaysChange();
            return;
        }
    }
    Module1::SetNumFractions(*pCourse, count);
    // Here keep() comes before the recalculation, so its result needs no test: HandleTRChanged
    // works from the course as the guard leaves it.
    schedule.keep();
    PlanCore::HandleTRChanged();
}

void CalendarWndw::CourseNumFArrows_Up()
{
    stepFractions(true);
}

void CalendarWndw::CourseNumFArrows_Down()
{
    stepFractions(false);
}

void CalendarWndw::CourseTxDaysPerWkMenu_Change()
{
    if (!courseTxDaysPerWkDirty)
        return;
    courseTxDaysPerWkDirty = false;
    ValidateCourse();
    CourseEdit::ScheduleGuard schedule(*pCourse);
    // Index 0..6 becomes 1..7 days, so index 4 stores 5. An empty selection has index -1, which is
    // clamped to 0 and stores 1 day.
    Module1::SetCourseFrac(*pCourse, std::clamp(CourseTxDaysPerWkMenu()->currentIndex(), 0, 6) + 1);
    pCourse->numDays = Module1::CalcNumDays(*pCourse);
    if (!schedule.keep())
        UpdateButtons(); // the menu shows the course's again
    HandleTxDaysChange();
    UpdateWindow();
}

void CalendarWndw::daybox_Action(int day)
{
    bool *flags[]
        = {&day0Dirty, &day1Dirty, &day2Dirty, &day3Dirty, &day4Dirty, &day5Dirty, &day6Dirty};
    // An index outside 0..6 must leave before the flag array is read.
    if (day < 0 || day > 6)
        return;
    if (!*flags[day]) {
        UpdateDayBoxes();
        return;
    }
    *flags[day] = false;
    ValidateCourse();
    CourseEdit::ScheduleGuard schedule(*pCourse);
    pCourse->SetDayEnabled(day, !pCourse->dayEnabled[day]);
    // The result can be ignored because the boxes are refreshed and the recalculation runs either
    // way, both from the course as it now is.
    schedule.keep();
    UpdateDayBoxes();
    HandleTxDaysChange();
}

void CalendarWndw::ResetDaysBtn_Action()
{
    if (!resetBtnDirty)
        return;
    resetBtnDirty = false;
    ValidateCourse();
    CourseEdit::ScheduleGuard schedule(*pCourse);
    pCourse->InitTxDays();
    schedule.keep();
    UpdateDayBoxes();
    {
        // The day boxes and this menu both show the treatment week, so a reset refreshes both.
        // Blocking the signals keeps the menu's update from being reported as another change.
        const QSignalBlocker block(CourseTxDaysPerWkMenu());
        CourseTxDaysPerWkMenu()->setCurrentIndex(std::clamp(pCourse->TxDaysPerWk, 1, 7) - 1);
    }
    HandleTxDaysChange();
}

// ---- course list ---------------------------------------------------------------------------

void CalendarWndw::InitCourseList()
{
    // Row i must stay course i: BuildCalendarCourseList writes rows by position, and
    // CourseListBox_Change takes the row's position as the course number. Sorting would break
    // both.
    CourseListBox()->setSortingEnabled(false);
    // Every row has the same fonts' height, so a changed cell need not measure its row.
    CourseListBox()->setUniformRowHeights(true);
}

void CalendarWndw::BuildCalendarCourseList()
{
    QTreeWidget *list = CourseListBox();
    {
        // The rows are written with the list's signals blocked; the selection is cleared after.
        const QSignalBlocker block(list);
        // The eight rows are made once and then reused; later builds only update their cells.
        if (list->topLevelItemCount() != 8) {
            list->clear();
            for (int i = 0; i < 8; ++i) {
                auto *item = new QTreeWidgetItem;
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                // The course number travels with the row; CourseListBox_CellAction reads it back
                // to find the course.
                item->setData(0, Qt::UserRole, i);
                for (int c = 4; c < CalendarCore::kListColumns; ++c)
                    item->setData(
                        c, Qt::TextAlignmentRole,
                        QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)));
                list->addTopLevelItem(item);
            }
            // The remembered cells must be dropped together with the old rows, or the new empty
            // items would be taken as already written and stay blank.
            m_listCells = {};
        }
        // Each attribute is written only when it changes: a write is a model change the view
        // repaints, and most cells stay the same from one edit to the next. What was written
        // is kept beside the list, as plain values, to compare with.
        const QFont plain = layoutFont(10);
        const bool fontChanged = plain != m_listFont;
        m_listFont = plain;
        for (int i = 0; i < 8; ++i) {
            QTreeWidgetItem *item = list->topLevelItem(i);
            const bool bold = CalendarCore::courseListBold(i);
            for (int c = 0; c < CalendarCore::kListColumns; ++c) {
                ListCell &shown = m_listCells[i][c];
                // Column 2 carries the include check box instead of text; its state is written
                // after this loop.
                if (c != 2) {
                    CalendarCore::ListCellSource source = CalendarCore::courseListSource(i, c);
                    // Two comparisons save work in turn: an unchanged source avoids making the
                    // text, and an unchanged text avoids the model write when different sources
                    // read the same.
                    if (!shown.written || source != shown.source) {
                        QString text = CalendarCore::courseListText(c, source);
                        if (!shown.written || text != shown.text) {
                            item->setData(c, Qt::DisplayRole, text);
                            shown.text = std::move(text);
                        }
                        shown.source = std::move(source);
                    }
                }
                const QColor back = CalendarCore::courseListBackground(i, c, TRCalendar);
                if (!shown.written || back != shown.background) {
                    // An invalid colour means no background of its own: the empty QVariant removes
                    // an earlier brush and the list's default shows again.
                    item->setData(c, Qt::BackgroundRole,
                                  back.isValid() ? QVariant(QBrush(back)) : QVariant());
                    shown.background = back;
                }
                const QColor fore = CalendarCore::courseListTextColour(i, c, TRCalendar);
                if (!shown.written || fore != shown.foreground) {
                    item->setData(c, Qt::ForegroundRole, QBrush(fore));
                    shown.foreground = fore;
                }
                if (!shown.written || fontChanged || bold != shown.bold) {
                    QFont f = plain;
                    f.setBold(bold);
                    f.setUnderline(c == 0 && bold);
                    item->setData(c, Qt::FontRole, f);
                    shown.bold = bold;
                }
                shown.written = true;
            }
            const Qt::CheckState check = Module1::gCourse[i].include ? Qt::Checked : Qt::Unchecked;
            // An item without a check state draws no box, yet checkState reports Unchecked for it.
            // The null test therefore makes sure an excluded course gets its box on a new row. The
            // item itself is compared, not a remembered value, since the user can tick it
            // directly.
            if (item->data(2, Qt::CheckStateRole).isNull() || item->checkState(2) != check)
                item->setCheckState(2, check);
        }
    }
    // No row stays selected: the active course shows by its bold row.
    const bool flag = courseListDirty;
    // The flag is down while the selection is cleared, so this is not taken for a user's action.
    // It is restored afterwards because CourseListBox_Change also clears it, and a pending user
    // action would be lost.
    courseListDirty = false;
    list->clearSelection();
    list->setCurrentItem(nullptr);
    courseListDirty = flag;
}

void CalendarWndw::CourseListBox_Change()
{
    courseListDirty = false;
    // The window itself only ever clears the selection: a selected row is the user's choice,
    // also one made through the list's accessibility interface, which comes with no press.
    const QList<QTreeWidgetItem *> selected = CourseListBox()->selectedItems();
    // Clearing the selection during a rebuild ends here, so a rebuild does not change the active
    // course.
    if (selected.isEmpty())
        return;
    const int n = CourseListBox()->indexOfTopLevelItem(selected.first());
    if (n < 0 || n > 7)
        return;
    PlanCore::SetActiveCourse(n);
    UpdateWindow();
}

void CalendarWndw::CourseListBox_CellAction(int row, int column)
{
    // Check states written by the program arrive without the flag and must not be stored back as
    // edits.
    if (!courseListDirty)
        return;
    courseListDirty = false;
    QTreeWidgetItem *item = CourseListBox()->topLevelItem(row);
    if (!item || column != 2)
        return;
    const int c = item->data(0, Qt::UserRole).toInt();
    if (c < 0 || c > 7)
        return;
    // The item has already taken its new state, so the state is copied rather than flipped as in
    // CourseIncludeCheckBox_Action. The course changed is the row's own, which need not be the
    // active one.
    Module1::gCourse[c].include = item->checkState(2) == Qt::Checked;
    PlanCore::HandleTRChanged();
}

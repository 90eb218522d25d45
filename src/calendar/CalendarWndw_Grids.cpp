/*
 * Moves the four month grids, paints them, and turns clicks on their days into start dates, skip
 * days or an outlook start. The shared state is months, which says what the grids show, and the
 * calendarDay cells, which are built, drawn and hit-tested by grid number. A handler changes
 * months or a course first; UpdateCalendars then asks for the repaint and passes the change on to
 * PlanCore. Flags such as yearDirty and clickedDayValid are cleared by the method that acts on
 * them, so one request is carried out once.
 */
#include "calendar/CalendarWndw.h"

#include "calendar/core/CalendarDrawing.h"
#include "calendar/core/CalendarPage.h"
#include "calendar/core/CalendarTexts.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "planwindow/core/PlanCore.h"
#include "printing/core/PageProducers.h"
#include "widgets/ChangedOnly.h"
#include "widgets/Printing.h"
#include "widgets/Shell.h"
#include "widgets/SmallControls.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/NumericInput.h"

#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>

// The month grids: navigation, painting, day clicks, sequencing and the printed page.

void CalendarWndw::NextMonth()
{
    months.NextMonth();
}

void CalendarWndw::PrevMonth()
{
    months.PrevMonth();
}

void CalendarWndw::ValidateMonths()
{
    months.ValidateMonths();
}

void CalendarWndw::UpdateYear()
{
    // With "20" typed, months already hold a year pinned into the range, and writing that year
    // here would replace the "20" before the user can go on.
    if (m_applyingTypedYear)
        return;
    const QString year = Format(months.year[0], QStringLiteral("####"));
    ChangedOnly::setText(YearField(), year);
}

void CalendarWndw::UpdateCalendars()
{
    // update() only queues a repaint, so the grids are not painted inside this loop.
    for (Canvas *c : {Calendar1(), Calendar2(), Calendar3(), Calendar4()})
        c->update();
    PlanCore::HandleTRChanged();
}

void CalendarWndw::UpdateGridDescriptions()
{
    // Before the first build m_builtInputs and m_builtCells hold nothing to describe. The text
    // comes from this pair, not from the live calendarDay, so both halves belong to the same
    // build.
    if (!m_built)
        return;
    // The position in this list is the grid number k given to gridDescription, so the order must
    // stay Calendar1 to Calendar4.
    const QList<Canvas *> grids {Calendar1(), Calendar2(), Calendar3(), Calendar4()};
    for (int k = 0; k < grids.size(); ++k) {
        const QString shown = CalendarCore::gridDescription(m_builtInputs, m_builtCells, k);
        // The first line of the description is the month title, which alone serves as the short
        // name.
        ChangedOnly::setAccessibleName(grids[k], shown.section(QLatin1Char('\n'), 0, 0));
        ChangedOnly::setAccessibleDescription(grids[k], shown);
    }
}

void CalendarWndw::BuildCalendar(int k, qint32 month, qint32 year, bool imr)
{
    // The flag is tested but not cleared here: clearing it after one grid would keep the others
    // from being built.
    if (!Module1::gCalendarDirty)
        return;
    // pCourse points into the model and owns nothing, so a write through it changes the plan
    // itself. The index is held to 0..7; a gCourseNum of 9 gives gCourse[7].
    pCourse = imr ? &Module1::gCourse[std::clamp(Module1::gCourseNum, 0, 7)] : &Module1::gAlt;
    CalendarCore::BuildCalendar(calendarDay, k, month, year, imr, today);
}

void CalendarWndw::DrawCalendar(QPainter &g, int x, int y, int width, int k, qint32 month,
                                qint32 year, bool showClicked)
{
    ValidateCourse();
    CalendarCore::DrawCalendar(g, calendarDay, x, y, width, k, month, year, showClicked, clickedDay,
                               DateTime::now());
}

void CalendarWndw::MonthBack_Action()
{
    PrevMonth();
    UpdateYear();
    UpdateCalendars();
}

void CalendarWndw::MonthFwd_Action()
{
    NextMonth();
    UpdateYear();
    UpdateCalendars();
}

void CalendarWndw::CurrentMonthBtn_Action()
{
    DateTime now = DateTime::now();
    now.setNoon();
    months.setFirst(now.month(), now.year());
    UpdateCalendars();
    UpdateYear();
}

void CalendarWndw::YearArrows_Up()
{
    months.setFirst(months.month[0], CalendarCore::PinYear(months.year[0] + 1));
    // UpdateCalendars is not called here. The raised flag lets YearField_TextChange do that work
    // when the new year reaches the field, so the flag has to be set before UpdateYear writes it.
    yearDirty = true;
    UpdateYear();
}

void CalendarWndw::YearArrows_Down()
{
    months.setFirst(months.month[0], CalendarCore::PinYear(months.year[0] - 1));
    yearDirty = true;
    UpdateYear();
}

void CalendarWndw::YearField_TextChange()
{
    qint32 value = 0;
    if (!Module1::IsPosInteger(YearField()->text(), value)) {
        Msg::beep();
        return;
    }
    if (!yearDirty)
        return;
    // Lowered before the update below, so a further text change does not run the recalculation
    // again.
    yearDirty = false;
    YearField()->update();
    months.setFirst(months.month[0], CalendarCore::PinYear(value));
    {
        // The recalculation refreshes the window's fields: the one being typed in stays.
        const QScopedValueRollback typing(m_applyingTypedYear, true);
        UpdateCalendars();
    }
    UpdateWindow();
}

void CalendarWndw::YearField_EditEnded()
{
    // A typed year the grids do not show (outside 1904..2040, or no whole number) gives way to
    // the year they show once the edit ends, as the other number fields show what they hold;
    // while typing it stays, so that "2025" can be typed through "2", "20" and "202".
    if (YearField()->text() == Format(months.year[0], QStringLiteral("####")))
        return;
    yearDirty = false; // the year written back is no edit
    UpdateYear();
}

// ---- day clicks ----------------------------------------------------------------------------

void CalendarWndw::calendarMouseDown(int k, int x, int y, Qt::KeyboardModifiers modifiers)
{
    const int i = CalendarCore::hitCell(calendarDay, k, x, y);
    // A negative index means the click hit no cell; only the refresh at the end then runs.
    if (i >= 0) {
        CalendarDayClass &cell = calendarDay[i];
        switch (CalendarCore::clickKind(modifiers)) {
        case CalendarCore::ClickKind::SkipDay:
            CalendarCore::toggleSkipDay(cell);
            HandleHolidayChange();
            break;
        case CalendarCore::ClickKind::OutlookStart:
            Module1::g2WeekOutlookStartDate = cell.d.TotalSeconds();
            Handle2WeekOutlookChange();
            break;
        case CalendarCore::ClickKind::StartDate:
            clickedDay = cell.d;
            // DrawCalendar marks the clicked day by exact equality of TotalSeconds, so the time of
            // day matters as well as the date.
            clickedDay.setNoon();
            clickedDayValid = true;
            dayClicked = true;
            UpdateCourseDays();
            break;
        }
    }
    UpdateCalendars();
}

void CalendarWndw::UpdateCourseDays()
{
    if (!clickedDayValid)
        return;
    // Uses up the click: a second call without a new one returns above and leaves the start date
    // alone.
    clickedDayValid = false;
    ValidateCourse();
    CalendarCore::setStartDate(*pCourse, clickedDay);
    PlanCore::HandleTRChanged();
}

void CalendarWndw::ValidateStartDate()
{
    ValidateCourse();
    CalendarCore::revalidateStartDate(*pCourse);
}

void CalendarWndw::Handle2WeekOutlookChange()
{
    if (!Module1::gAuto2WeekOutlook)
        PlanNotices::post(PlanNotices::Outlook);
}

// ---- sequencing ----------------------------------------------------------------------------

void CalendarWndw::DoAutoSequence()
{
    CalendarCore::autoSequence(Module1::gCourse);
    ValidateCourse();
    // UpdateCalendars itself ends in HandleTRChanged, so a hidden window skips only the repaint,
    // not the recalculation.
    if (isVisible())
        UpdateCalendars();
    else
        PlanCore::HandleTRChanged();
}

void CalendarWndw::AutoCalcBtn_Action()
{
    if (!autoCalcBtnDirty)
        return;
    autoCalcBtnDirty = false;
    if (TRCalendar)
        DoAutoSequence();
    UpdateWindow();
}

void CalendarWndw::AutoFitBtn_Action()
{
    CalendarCore::fitToPatient(months);
    UpdateCalendars();
    UpdateYear();
}

// ---- the printed page ----------------------------------------------------------------------

void CalendarWndw::DrawPage(QPainter *g, int x, int y, int width, int height, bool imr)
{
    CalendarCore::DrawPage(g, x, y, width, height, imr, calendarDay, months, today);
    ValidateCourse();
}

void CalendarWndw::PrintTRBtn_Action()
{
    Module1::DoPrint(this);
}

void CalendarWndw::PreviewBtn_Action()
{
    Shell::showInFront(Shell::Window::Preview);
    // The notice goes out only when the shown document really changes; the preview window comes to
    // the front in either case.
    if (Module1::gWhichPreview != Printing::kCalendarDocument) {
        Module1::gWhichPreview = Printing::kCalendarDocument;
        PlanNotices::post(PlanNotices::ShownDocument);
    }
}

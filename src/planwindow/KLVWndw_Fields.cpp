#include "planwindow/KLVWndw.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "planwindow/core/CourseEdit.h"
#include "planwindow/core/PlanCore.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelParameters.h"
#include "widgets/ChangedOnly.h"
#include "widgets/SmallControls.h"
#include "widgets/core/NumericInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>

#include <optional>

// The active course's value fields: entry, lock rule, displays and arrows.

using CourseEdit::Outcome;
using CourseEdit::Shown;

namespace {

bool controlHeld()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

void setText(QLineEdit *field, double value, const char *mask)
{
    ChangedOnly::setText(field, Format(value, QLatin1String(mask)));
}

// Also while disabled: a locked field shows the value held constant, which the style's pale
// grey would leave illegible on the darker course colours.
void setTextColour(QWidget *w, const QColor &colour)
{
    ChangedOnly::setColour(w, QPalette::Text, colour);
}

// The dose per fraction against the transition dose DT.
void showRxFracColour(KLVWndw *w, const RegimenClass &c)
{
    switch (CourseEdit::RxFracColour(c, Module1::GetDTDose(Module1::gAcuteEffects))) {
    case CourseEdit::DoseColour::Warning:
        setTextColour(w->CourseRxF(), QColor(0xC0, 0x40, 0x40));
        break;
    case CourseEdit::DoseColour::Normal:
        setTextColour(w->CourseRxF(), Module1::gBlackC);
        break;
    case CourseEdit::DoseColour::Unchanged:
        break;
    }
}

void show(KLVWndw *w, const QList<Shown> &fields)
{
    for (Shown s : fields) {
        switch (s) {
        case Shown::TotalDose:
            w->UpdateTD();
            break;
        case Shown::NumFractions:
            w->UpdateNF();
            break;
        case Shown::RxFrac:
            w->UpdateDpF();
            break;
        case Shown::Time:
            w->UpdateTime();
            break;
        case Shown::DoseRate:
            w->UpdateDoseRate();
            break;
        }
    }
}

// After a refused edit the dose fields show the course as it is again (only they can make a
// course too long), all but typed, whose text stays while it is typed; showing them is not an
// edit.
void showRestoredDoses(KLVWndw *w, const QLineEdit *typed = nullptr)
{
    w->ClearFieldFlags();
    const struct
    {
        QLineEdit *(KLVWndw::*field)() const;
        void (KLVWndw::*display)();
    } doses[] = {{&KLVWndw::CourseTD, &KLVWndw::UpdateTD},
                 {&KLVWndw::CourseNumF, &KLVWndw::UpdateNF},
                 {&KLVWndw::CourseRxF, &KLVWndw::UpdateDpF},
                 {&KLVWndw::CourseDoseRate, &KLVWndw::UpdateDoseRate},
                 {&KLVWndw::CourseTime, &KLVWndw::UpdateTime}};
    for (const auto &d : doses)
        if ((w->*d.field)() != typed)
            (w->*d.display)();
    w->UpdateDpF2();
}

struct FieldSpec
{
    QLineEdit *(KLVWndw::*field)() const;
    bool KLVWndw::*flag;
    // nullptr: an invalid text stays while it is typed (the percentages, see
    // percentageEditEnded)
    void (KLVWndw::*restore)();
    bool (*accepts)(double value) = nullptr; // the valid numbers the course takes; null: all
};

// The common text change: validate, then act only on the user's edit.
template<typename Rule>
void fieldChanged(KLVWndw *w, const FieldSpec &spec, bool integer, Rule rule)
{
    RegimenClass *course = PlanCore::ActiveCourse();
    QLineEdit *field = (w->*spec.field)();
    if (!course || !field)
        return;
    const QString text = field->text();
    double value = 0;
    qint32 count = 0;
    bool valid = integer ? Module1::IsPosInteger(text, count) : Module1::IsPosNumeric(text, value);
    // A stored value the program shows again is no entry to refuse (a document's 0.5 %).
    if (valid && spec.accepts && w->*spec.flag && !spec.accepts(integer ? double(count) : value))
        valid = false;
    if (!valid) {
        Msg::beep();
        if (spec.restore) {
            // The stored value comes back as it is: showing it is not an edit.
            w->*spec.flag = false;
            (w->*spec.restore)();
        }
        return;
    }
    if (!(w->*spec.flag))
        return;
    // The displays of this edit must not count as edits of the other fields either.
    w->ClearFieldFlags();
    if (spec.restore)
        field->update();
    CourseEdit::ScheduleGuard schedule(*course);
    if (schedule.partOfAStep()) {
        w->m_entryStart.reset(); // a step is an edit of its own
    } else if (!w->m_entryStart || w->m_entryStart->field != field
               || w->m_entryStart->courseNum != Module1::gCourseNum) {
        w->m_entryStart = KLVWndw::EntryStart {field, Module1::gCourseNum, *course};
    }
    const Outcome outcome = integer ? rule(*course, double(count)) : rule(*course, value);
    if (!outcome.recalculate)
        return;
    if (!schedule.fits()) {
        schedule.restore();
        if (!schedule.partOfAStep()) {
            // A typed count may pass through one that does not fit ("1" on the way to "180"
            // cGy under the total dose lock): the text stays while it is typed, and the end of
            // the edit refuses it with the message. Meanwhile the course, its BED and every
            // window hold what it held when the typing began, not the values of the key before.
            *course = w->m_entryStart->course;
            showRestoredDoses(w, field);
            w->HandleTRChanged();
            w->m_tooLongEntry = field;
            return;
        }
        // A step is refused at once.
        CourseEdit::TellTooLong();
        showRestoredDoses(w);
        w->HandleTRChanged();
        return;
    }
    show(w, outcome.show);
    w->HandleTRChanged();
}

// An arrow stores the stepped value and has the field's change handler take it as typed.
template<typename Step>
void arrowStep(KLVWndw *w, bool KLVWndw::*flag, void (KLVWndw::*display)(), Step step)
{
    RegimenClass *course = PlanCore::ActiveCourse();
    if (!course)
        return;
    // The step and the lock rule its field's handler applies are one edit of the schedule.
    CourseEdit::ScheduleGuard schedule(*course);
    w->m_entryStart.reset();
    step(*course, controlHeld());
    w->*flag = true;
    (w->*display)();
    // At a limit the text stays the same and no handler ran: the flag must not outlive the click.
    w->*flag = false;
    if (!schedule.keep()) {
        showRestoredDoses(w);
        w->HandleTRChanged();
    }
}

// Steps one real course value: small and large (Control) steps within its limits.
template<typename Member>
void arrowReal(KLVWndw *w, bool up, Member member, double step, double largeStep, double low,
               double high, bool KLVWndw::*flag, void (KLVWndw::*display)())
{
    arrowStep(w, flag, display, [=](RegimenClass &c, bool large) {
        c.*member = CourseEdit::Stepped(c.*member, up, large ? largeStep : step, low, high);
    });
}

// The enabled and visible states of the value rows' controls while UpdateLockBtns decides
// them: the last state given to a control wins and is applied once at the end. A control
// enabled for its row and then disabled for the lock would otherwise change twice, and be
// repainted, on every recalculation.
struct RowStates
{
    struct State
    {
        QWidget *control;
        std::optional<bool> enabled, visible;
    };
    QList<State> states;

    State &of(QWidget *control)
    {
        for (State &s : states)
            if (s.control == control)
                return s;
        states.append({control, {}, {}});
        return states.last();
    }
    void apply() const
    {
        for (const State &s : states) {
            if (s.enabled)
                s.control->setEnabled(*s.enabled);
            if (s.visible)
                s.control->setVisible(*s.visible);
        }
    }
};
RowStates *gPendingStates = nullptr;

void setRowEnabled(QWidget *control, bool enable)
{
    if (gPendingStates)
        gPendingStates->of(control).enabled = enable;
    else
        control->setEnabled(enable);
}

void setRowVisible(QWidget *control, bool visible)
{
    if (gPendingStates)
        gPendingStates->of(control).visible = visible;
    else
        control->setVisible(visible);
}

void enableRow(std::initializer_list<QWidget *> controls, bool enable)
{
    for (QWidget *c : controls) {
        setRowEnabled(c, enable);
        setRowVisible(c, enable);
    }
}

} // namespace

void KLVWndw::ClearFieldFlags()
{
    m_tooLongEntry = nullptr; // what is written next replaces the refused text
    courseTDDirty = false;
    courseNFDirty = false;
    CourseRxFDirty = false;
    courseDoseRxPctDirty = false;
    courseDRDirty = false;
    courseTimeDirty = false;
    courseRBEDirty = false;
    courseDoseTxPctDirty = false;
}

// ---- lock buttons --------------------------------------------------------------------------

void KLVWndw::lockChosen()
{
    UpdateLockBtns();
    // A lock recalculates nothing, but the calendar offers the fraction count exactly when
    // this window does.
    PlanNotices::post(PlanNotices::Courses);
}

void KLVWndw::CourseTDLock_Action()
{
    if (!courseTDLockDirty)
        return;
    courseTDLockDirty = false;
    if (RegimenClass *c = PlanCore::ActiveCourse())
        c->EBRTLockedField = kLockTotalDose;
    lockChosen();
}

void KLVWndw::CourseNumFLock_Action()
{
    if (!courseNFLockDirty)
        return;
    courseNFLockDirty = false;
    if (RegimenClass *c = PlanCore::ActiveCourse())
        c->EBRTLockedField = kLockNumFractions;
    lockChosen();
}

void KLVWndw::CourseRxFLock_Action()
{
    if (!CourseRxFLockDirty)
        return;
    CourseRxFLockDirty = false;
    if (RegimenClass *c = PlanCore::ActiveCourse()) {
        switch (c->type) {
        case kEBRT:
        case kSRS:
        case kHDR:
        case kSBRT:
            c->EBRTLockedField = kLockDosePerFraction;
            break;
        case kLDR:
            c->LDRLockedField = kLockDosePerFraction;
            break;
        default:
            break;
        }
    }
    lockChosen();
}

void KLVWndw::CourseTimeLock_Action()
{
    if (!courseTimeLockDirty)
        return;
    courseTimeLockDirty = false;
    if (RegimenClass *c = PlanCore::ActiveCourse())
        c->LDRLockedField = kLockTime;
    lockChosen();
}

void KLVWndw::CourseDRLock_Action()
{
    if (!courseDRLockDirty)
        return;
    courseDRLockDirty = false;
    if (RegimenClass *c = PlanCore::ActiveCourse())
        c->LDRLockedField = kLockDoseRate;
    lockChosen();
}

// ---- entry fields --------------------------------------------------------------------------

void KLVWndw::CourseTD_TextChange()
{
    fieldChanged(this, {&KLVWndw::CourseTD, &KLVWndw::courseTDDirty, &KLVWndw::UpdateTD}, false,
                 [](RegimenClass &c, double v) { return CourseEdit::TotalDoseEdited(c, v); });
}

void KLVWndw::CourseNumF_TextChange()
{
    fieldChanged(
        this, {&KLVWndw::CourseNumF, &KLVWndw::courseNFDirty, &KLVWndw::UpdateNF}, true,
        [](RegimenClass &c, double n) { return CourseEdit::NumFractionsEdited(c, qint32(n)); });
}

void KLVWndw::CourseRxF_TextChange()
{
    fieldChanged(this, {&KLVWndw::CourseRxF, &KLVWndw::CourseRxFDirty, &KLVWndw::UpdateDpF}, false,
                 [](RegimenClass &c, double v) { return CourseEdit::RxFracEdited(c, v); });
}

// Below 1 % a percentage is refused, 0 too: the calculator gives the same answer to the same
// entry.
void KLVWndw::CourseDoseRxPct_TextChange()
{
    fieldChanged(this,
                 {&KLVWndw::CourseDoseRxPct, &KLVWndw::courseDoseRxPctDirty, nullptr,
                  &CourseEdit::PercentAccepted},
                 false,
                 [](RegimenClass &c, double v) { return CourseEdit::DoseRxPctEdited(c, v); });
}

void KLVWndw::CourseDoseRate_TextChange()
{
    fieldChanged(this,
                 {&KLVWndw::CourseDoseRate, &KLVWndw::courseDRDirty, &KLVWndw::UpdateDoseRate},
                 false, [](RegimenClass &c, double v) { return CourseEdit::DoseRateEdited(c, v); });
}

void KLVWndw::CourseTime_TextChange()
{
    fieldChanged(this, {&KLVWndw::CourseTime, &KLVWndw::courseTimeDirty, &KLVWndw::UpdateTime},
                 false, [](RegimenClass &c, double v) { return CourseEdit::TimeEdited(c, v); });
}

void KLVWndw::CourseRBE_TextChange()
{
    fieldChanged(this, {&KLVWndw::CourseRBE, &KLVWndw::courseRBEDirty, &KLVWndw::UpdateRBE}, false,
                 [](RegimenClass &c, double v) { return CourseEdit::RBEEdited(c, v); });
}

void KLVWndw::CourseDoseTxPct_TextChange()
{
    fieldChanged(this,
                 {&KLVWndw::CourseDoseTxPct, &KLVWndw::courseDoseTxPctDirty, nullptr,
                  &CourseEdit::PercentAccepted},
                 false,
                 [](RegimenClass &c, double v) { return CourseEdit::DoseTxPctEdited(c, v); });
}

void KLVWndw::scheduleEntryEnded(QLineEdit *field)
{
    if (m_entryStart && m_entryStart->field == field)
        m_entryStart.reset();
    if (!field || field != m_tooLongEntry)
        return;
    m_tooLongEntry = nullptr;
    // The course went back when the text was refused; the field gives way to its value.
    showRestoredDoses(this);
    CourseEdit::TellTooLong();
}

void KLVWndw::percentageEditEnded(QLineEdit *field)
{
    const RegimenClass *c = PlanCore::ActiveCourse();
    if (!c)
        return;
    const bool rx = field == CourseDoseRxPct();
    const double stored = rx ? c->doseRxPct : c->doseTxPct;
    double value = 0;
    if (Module1::IsPosNumeric(field->text(), value) && value == stored)
        return;
    // A refused text gives way to the course's percentage once the edit ends, as the other
    // fields show their value at once; while typing it stays, so that a number can be typed
    // through an empty field.
    (rx ? courseDoseRxPctDirty : courseDoseTxPctDirty) = false;
    rx ? UpdateDoseRxPct() : UpdateDoseTxPct();
}

// ---- entry arrows --------------------------------------------------------------------------

void KLVWndw::CourseTDArrows_Up()
{
    arrowReal(this, true, &RegimenClass::totalDose, 20, 100, 0, 99999.9, &KLVWndw::courseTDDirty,
              &KLVWndw::UpdateTD);
}

void KLVWndw::CourseTDArrows_Down()
{
    arrowReal(this, false, &RegimenClass::totalDose, 20, 100, 0, 99999.9, &KLVWndw::courseTDDirty,
              &KLVWndw::UpdateTD);
}

static void fractionsArrow(KLVWndw *w, bool up)
{
    arrowStep(w, &KLVWndw::courseNFDirty, &KLVWndw::UpdateNF, [up](RegimenClass &c, bool large) {
        Module1::SetNumFractions(
            c, CourseEdit::SteppedFractions(Module1::GetNumFractions(c), up, large));
    });
}

void KLVWndw::CourseNumFArrows_Up()
{
    fractionsArrow(this, true);
}

void KLVWndw::CourseNumFArrows_Down()
{
    fractionsArrow(this, false);
}

void KLVWndw::CourseRxFArrows_Up()
{
    arrowReal(this, true, &RegimenClass::RxFrac, 1, 5, 0, 9999.9, &KLVWndw::CourseRxFDirty,
              &KLVWndw::UpdateDpF);
}

void KLVWndw::CourseRxFArrows_Down()
{
    arrowReal(this, false, &RegimenClass::RxFrac, 1, 5, 0, 9999.9, &KLVWndw::CourseRxFDirty,
              &KLVWndw::UpdateDpF);
}

void KLVWndw::CourseTimeArrows_Up()
{
    arrowReal(this, true, &RegimenClass::time, 1, 5, 0, 999, &KLVWndw::courseTimeDirty,
              &KLVWndw::UpdateTime);
}

void KLVWndw::CourseTimeArrows_Down()
{
    arrowReal(this, false, &RegimenClass::time, 1, 5, 0, 999, &KLVWndw::courseTimeDirty,
              &KLVWndw::UpdateTime);
}

static void doseRateArrow(KLVWndw *w, bool up)
{
    // A permanent implant's initial dose rate moves in tenths.
    const RegimenClass *c = PlanCore::ActiveCourse();
    const bool perm = c && c->type == kPerm;
    arrowReal(w, up, &RegimenClass::doseRate, perm ? 0.1 : 1, perm ? 0.5 : 5, 0, 9999,
              &KLVWndw::courseDRDirty, &KLVWndw::UpdateDoseRate);
}

void KLVWndw::CourseDRArrows_Up()
{
    doseRateArrow(this, true);
}

void KLVWndw::CourseDRArrows_Down()
{
    doseRateArrow(this, false);
}

void KLVWndw::CourseRBEArrows_Up()
{
    arrowReal(this, true, &RegimenClass::RBE, 0.1, 0.5, 0, 999, &KLVWndw::courseRBEDirty,
              &KLVWndw::UpdateRBE);
}

void KLVWndw::CourseRBEArrows_Down()
{
    arrowReal(this, false, &RegimenClass::RBE, 0.1, 0.5, 0, 999, &KLVWndw::courseRBEDirty,
              &KLVWndw::UpdateRBE);
}

void KLVWndw::CourseDoseRxPctArrows_Up()
{
    arrowReal(this, true, &RegimenClass::doseRxPct, 1, 5, 1, 200, &KLVWndw::courseDoseRxPctDirty,
              &KLVWndw::UpdateDoseRxPct);
}

void KLVWndw::CourseDoseRxPctArrows_Down()
{
    arrowReal(this, false, &RegimenClass::doseRxPct, 1, 5, 1, 200, &KLVWndw::courseDoseRxPctDirty,
              &KLVWndw::UpdateDoseRxPct);
}

void KLVWndw::CourseDoseTxPctArrows_Up()
{
    arrowReal(this, true, &RegimenClass::doseTxPct, 1, 5, 1, 200, &KLVWndw::courseDoseTxPctDirty,
              &KLVWndw::UpdateDoseTxPct);
}

void KLVWndw::CourseDoseTxPctArrows_Down()
{
    arrowReal(this, false, &RegimenClass::doseTxPct, 1, 5, 1, 200, &KLVWndw::courseDoseTxPctDirty,
              &KLVWndw::UpdateDoseTxPct);
}

// ---- displays ------------------------------------------------------------------------------

void KLVWndw::UpdateTD()
{
    if (const RegimenClass *c = PlanCore::ActiveCourse())
        setText(CourseTD(), c->totalDose, "#####.0");
}

void KLVWndw::UpdateNF()
{
    if (const RegimenClass *c = PlanCore::ActiveCourse())
        setText(CourseNumF(), Module1::GetNumFractions(*c), "###");
}

void KLVWndw::UpdateDpF()
{
    const RegimenClass *c = PlanCore::ActiveCourse();
    if (!c)
        return;
    showRxFracColour(this, *c);
    setText(CourseRxF(), c->RxFrac, "####.0");
    // The text's handler has run by now: the label shows the dose after the edit.
    UpdateDpF2();
}

void KLVWndw::UpdateDpF2()
{
    const RegimenClass *c = PlanCore::ActiveCourse();
    if (!c)
        return;
    CourseRxF2Label()->setText(QStringLiteral("Dose/frac = ")
                               + Format(Module1::GetDosePerFraction(*c), QStringLiteral("####.0"))
                               + QStringLiteral(" cGy"));
    // Every recalculation runs this: the colour follows an edit of the field itself, whose
    // text is not rewritten, and a change of DT.
    showRxFracColour(this, *c);
}

void KLVWndw::UpdateTime()
{
    if (const RegimenClass *c = PlanCore::ActiveCourse())
        setText(CourseTime(), c->time, "###.00");
}

void KLVWndw::UpdateDoseRate()
{
    if (const RegimenClass *c = PlanCore::ActiveCourse())
        setText(CourseDoseRate(), c->doseRate, "###.00");
}

void KLVWndw::UpdateRBE()
{
    if (const RegimenClass *c = PlanCore::ActiveCourse())
        setText(CourseRBE(), c->RBE, "##.00");
}

void KLVWndw::UpdateDoseRxPct()
{
    if (const RegimenClass *c = PlanCore::ActiveCourse())
        setText(CourseDoseRxPct(), c->doseRxPct, "###.0");
}

void KLVWndw::UpdateDoseTxPct()
{
    if (const RegimenClass *c = PlanCore::ActiveCourse())
        setText(CourseDoseTxPct(), c->doseTxPct, "###.0");
}

void KLVWndw::UpdateThalf()
{
    if (const RegimenClass *c = PlanCore::ActiveCourse())
        CourseThalfText()->setText(CourseEdit::ThalfText(c->isotope));
}

void KLVWndw::UpdateCourseTitle()
{
    if (const RegimenClass *c = PlanCore::ActiveCourse())
        ChangedOnly::setText(CourseTitle(), c->name);
}

void KLVWndw::UpdateCourseEBRTTotalDose()
{
    if (RegimenClass *c = PlanCore::ActiveCourse())
        c->totalDose = CourseEdit::FractionatedTotalDose(*c);
    UpdateTD();
}

void KLVWndw::UpdateCourseLDRTotalDose()
{
    UpdateCourseEBRTTotalDose();
}

void KLVWndw::UpdateCoursePermTotalDose()
{
    if (RegimenClass *c = PlanCore::ActiveCourse())
        c->totalDose = CourseEdit::PermTotalDose(*c);
    UpdateTD();
}

// ---- field enabling ------------------------------------------------------------------------

void KLVWndw::EnableCourseTD(bool enable)
{
    // The label and the field stay visible.
    CourseTD()->setReadOnly(!enable);
    setRowEnabled(CourseTD(), enable);
    enableRow({CourseTDArrows(), CourseTDLock()}, enable);
}

void KLVWndw::EnableCourseNumF(bool enable, bool enableLock, bool enableBID)
{
    enableRow({CourseNumFLabel(), CourseNumF(), CourseNumFArrows()}, enable);
    enableRow({CourseNumFLock()}, enableLock);
    enableRow({CourseBIDCheckBox()}, enableBID);
}

void KLVWndw::EnableCourseRxF(bool enable)
{
    enableRow({CourseRxFLabel(), CourseRxF(), CourseRxFArrows(), CourseRxFLock()}, enable);
}

void KLVWndw::EnableCourseDoseRate(bool enable, bool enableLock)
{
    enableRow({CourseDRLabel(), CourseDoseRate(), CourseDRArrows()}, enable);
    enableRow({CourseDRLock()}, enableLock);
}

void KLVWndw::EnableCourseTime(bool enable)
{
    enableRow({CourseTimeLabel(), CourseTime(), CourseTimeArrows(), CourseTimeLock()}, enable);
}

void KLVWndw::UpdateLockBtns()
{
    const RegimenClass *c = PlanCore::ActiveCourse();
    CourseEdit::Rows rows;
    if (!c || !CourseEdit::RowsFor(c->type, rows))
        return;
    RowStates states;
    gPendingStates = &states;
    const auto applyStates = qScopeGuard([&states] {
        gPendingStates = nullptr;
        states.apply();
    });
    for (QWidget *w :
         {static_cast<QWidget *>(CourseRadionuclideLabel()),
          static_cast<QWidget *>(CourseIsotopeMenu()), static_cast<QWidget *>(CourseThalfText())})
        w->setVisible(rows.radionuclide);
    // The fractions lock and BID go with the total dose row, the dose rate lock with time.
    EnableCourseTD(rows.totalDose);
    EnableCourseNumF(rows.numFractions, rows.totalDose, rows.totalDose);
    EnableCourseRxF(rows.rxFrac);
    EnableCourseDoseRate(rows.doseRate, rows.time);
    EnableCourseTime(rows.time);
    CourseTxDaysLabel()->setVisible(rows.schedule);
    CourseTxDaysPerWkMenu()->setVisible(rows.schedule);

    const bool warn = CourseEdit::FractionsWarning(*c);
    ChangedOnly::setColour(CourseNumF(), QPalette::Base,
                           warn ? Module1::gLightRedC
                                : Module1::gCourseColor[size_t(Module1::gCourseNum)]);
    setTextColour(CourseNumF(), warn ? Module1::gWhiteC : Module1::gBlackC);
    // The fields that have no colour of their own, locked or showing a computed total.
    for (QLineEdit *field : {CourseTD(), CourseDoseRate(), CourseTime()})
        setTextColour(field, Module1::gBlackC);

    struct LockRow
    {
        qint32 code;
        QRadioButton *lock;
        QLineEdit *field;
        UpDownArrows *arrows;
    };
    const qint32 locked = CourseEdit::LockInUse(*c);
    if (locked < 0)
        return;
    const bool ldr = c->type == kLDR;
    const LockRow family[2][3]
        = {{{kLockTotalDose, CourseTDLock(), CourseTD(), CourseTDArrows()},
            {kLockNumFractions, CourseNumFLock(), CourseNumF(), CourseNumFArrows()},
            {kLockDosePerFraction, CourseRxFLock(), CourseRxF(), CourseRxFArrows()}},
           {{kLockDosePerFraction, CourseRxFLock(), CourseRxF(), CourseRxFArrows()},
            {kLockDoseRate, CourseDRLock(), CourseDoseRate(), CourseDRArrows()},
            {kLockTime, CourseTimeLock(), CourseTime(), CourseTimeArrows()}}};
    for (const LockRow &row : family[ldr ? 1 : 0]) {
        // The buttons form one exclusive group: checking the locked one clears the others.
        row.lock->setChecked(row.code == locked);
        setRowEnabled(row.field, row.code != locked);
        setRowEnabled(row.arrows, row.code != locked);
    }
}

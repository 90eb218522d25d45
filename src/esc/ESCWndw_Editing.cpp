/*
 * Turns the user's edits in the window into changes of the course Module1::gAlt and has the course
 * solved again. A field or menu handler acts only while its control's flag is set, stores the new
 * value, and calls CalcAltRegimen before HandleESCChanged, so that what is shown comes from the
 * solved course. Typed numbers share one path driven by a table with a row for each field, and the
 * arrows enter that same path by writing the field's text. Edits that can stretch the schedule run
 * under a ScheduleGuard, which puts the course back when it no longer fits. The preset in force is
 * held by name and dropped by edits that depart from it.
 */
#include "esc/ESCWndw.h"

#include "dialogs/BiologyWndw.h"
#include "esc/core/ESCPresets.h"
#include "esc/core/ESCSolver.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "planwindow/core/CourseEdit.h"
#include "planwindow/core/PlanCore.h"
#include "printing/core/PageProducers.h"
#include "radiobiology/Radiobiology.h"
#include "scheduling/PlanCalendar.h"
#include "widgets/Printing.h"
#include "widgets/Shell.h"
#include "widgets/SmallControls.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/NumericInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

// One typed number of the course: its field, flag, validation, display and arrow steps.
struct ESCWndw::NumericField
{
    // Field and flag are pointers to members, so one routine serves every row by reaching them
    // through the window at hand.
    QLineEdit *(ESCWndw::*edit)() const;
    bool ESCWndw::*flag;
    bool integer;
    // The lambdas behind get and set capture nothing: they read and write gAlt at the moment of
    // the call, so the table holds no copy that could grow stale.
    double (*get)();
    void (*set)(double value);
    void (ESCWndw::*display)();
    bool showStoredWhenInvalid; // else the typed text stays until the edit ends
    // False for the target BED and both percentages: editing those leaves the preset in force.
    bool resetsPreset;
    bool (*accepts)(double value); // the valid numbers the course takes; null: all
    bool targetField; // stored only while the target is typed
    int own; // OwnField
    // The step is small for a plain arrow and large with Control. Floor and ceiling bound the
    // arrows alone; typed text is not compared with them.
    double small, large, floor, ceiling;
};

// clang-format off
const ESCWndw::NumericField &ESCWndw::numericField(int own)
{
    using W = ESCWndw;
    using Module1::gAlt;
    // The rows stand in the order of OwnField because the index picks the row: kOwnRBE is 2 and
    // must find the AltRBE row. A new field needs its row at the place of its enum value, and the
    // same value in own.
    static const W::NumericField fields[] = {
        {&W::AltNumFractions, &W::altNFDirty, true, [] { return double(gAlt.numFractions); }, [](double v) { gAlt.numFractions = qint32(v); }, &W::UpdateAltNF, true, true, nullptr, false, kOwnNF, 1, 5, 1, 999},
        {&W::AltTime, &W::altTimeDirty, false, [] { return gAlt.time; }, [](double v) { gAlt.time = v; }, &W::UpdateAltTime, true, true, nullptr, false, kOwnTime, 1, 5, 0, 9999},
        {&W::AltRBE, &W::altRBEDirty, false, [] { return gAlt.RBE; }, [](double v) { gAlt.RBE = v; }, &W::UpdateAltRBE, true, true, nullptr, false, kOwnRBE, 0.1, 0.5, 0, 9999},
        {&W::AltTargetBED, &W::altTargetBEDDirty, false, [] { return gAlt.targetBED; }, [](double v) { gAlt.targetBED = v; }, &W::UpdateAltTargetBED, true, false, nullptr, true, kOwnTargetBED, 1, 5, 0, 9999},
        {&W::AltDoseRxPct, &W::altDoseRxPctDirty, false, [] { return gAlt.doseRxPct; }, [](double v) { gAlt.doseRxPct = v; }, &W::UpdateAltDoseRxPct, false, false, &CourseEdit::PercentAccepted, false, kOwnRxPct, 1, 5, 1, 200},
        {&W::AltDoseTxPct, &W::altDoseTxPctDirty, false, [] { return gAlt.doseTxPct; }, [](double v) { gAlt.doseTxPct = v; }, &W::UpdateAltDoseTxPct, false, false, &CourseEdit::PercentAccepted, false, kOwnTxPct, 1, 5, 1, 200},
    };
    // An index out of range gives the nearest row instead of reading past the table: -1 gives the
    // fractions, 6 the last row.
    return fields[qBound(0, own, int(std::size(fields)) - 1)];
}
// clang-format on

// ---- typed numbers -------------------------------------------------------------------------

void ESCWndw::numericTextChange(const NumericField &field)
{
    // Only a user's edit is validated: a refresh writes stored values and never beeps.
    if (m_refreshing || !(this->*field.flag))
        return;
    QLineEdit *edit = (this->*field.edit)();
    double value = 0;
    bool valid;
    if (field.integer) {
        qint32 n = 0;
        valid = Module1::IsPosInteger(edit->text(), n);
        value = n;
    } else {
        valid = Module1::IsPosNumeric(edit->text(), value);
    }
    // Below 1 % a percentage is refused, 0 too: the plan window gives the same answer.
    if (valid && field.accepts && !field.accepts(value))
        valid = false;
    // The flag stays set on this path, so the edit still counts as the user's when the next key
    // comes. The guard is needed because display() writes the field, which would otherwise bring
    // its change back in here.
    if (!valid) {
        Msg::beep();
        if (field.showStoredWhenInvalid) {
            const RefreshGuard guard(m_refreshing);
            (this->*field.display)();
        }
        return;
    }
    this->*field.flag = false;
    if (field.showStoredWhenInvalid)
        edit->repaint();
    // Made before the value is stored, since restore() has to bring back the schedule from before
    // this edit.
    CourseEdit::ScheduleGuard schedule(Module1::gAlt);
    // With 25 fractions stored, typing 200 over them stores 2, 20 and 200 in turn while the start
    // stays 25, because last equals the stored value at each key. If one more digit makes the
    // course too long, 25 comes back. A value changed elsewhere in between differs from last, so a
    // new entry begins.
    if (schedule.partOfAStep())
        m_entryStart.reset(); // a step is an edit of its own
    else if (!m_entryStart || m_entryStart->own != field.own || m_entryStart->last != field.get())
        m_entryStart = EntryStart {field.own, field.get(), 0};
    if (!field.targetField || !Module1::gAlt.matchTR)
        field.set(value);
    if (!schedule.fits()) {
        // restore() gives back only the value after the key before, so the entry's first value is
        // set over it. An arrow step holds no entry, and the restored value stands.
        schedule.restore();
        if (m_entryStart)
            field.set(m_entryStart->value);
        m_entryStart.reset();
        refuseTooLong();
        return;
    }
    // Read back from the course rather than taken from the text: with a matched target nothing was
    // stored.
    if (m_entryStart)
        m_entryStart->last = field.get();
    if (field.resetsPreset)
        InvalidatePreset();
    afterEdit(field.own);
}

// On true the caller must return at once: the course has been solved and shown again already, and
// the preset stays in force because InvalidatePreset comes after this check.
bool ESCWndw::refusedTooLong(CourseEdit::ScheduleGuard &schedule)
{
    if (schedule.fits())
        return false;
    schedule.restore();
    refuseTooLong();
    return true;
}

void ESCWndw::refuseTooLong()
{
    // afterEdit has not run yet, so m_typedField is still -1 and the field typed in is rewritten
    // too. The message waits until the window shows the course that stands.
    CalcAltRegimen();
    HandleESCChanged();
    repaint();
    CourseEdit::TellTooLong();
}

void ESCWndw::percentageEditEnded(QLineEdit *edit)
{
    // Whatever is not the isodose field is first taken for the other percentage; the next test
    // turns away a control that is neither.
    const NumericField &field = numericField(edit == AltDoseRxPct() ? kOwnRxPct : kOwnTxPct);
    if ((this->*field.edit)() != edit)
        return;
    // Compared as numbers, not as text, so another spelling of the stored percentage is left as
    // typed.
    double value = 0;
    if (Module1::IsPosNumeric(edit->text(), value) && value == field.get())
        return;
    // A refused text gives way to the course's percentage once the edit ends; while typing it
    // stays, so that a number can be typed through an empty field.
    this->*field.flag = false;
    const RefreshGuard guard(m_refreshing);
    (this->*field.display)();
}

void ESCWndw::afterEdit(int own)
{
    // The field typed in keeps its text: the notice rewrites the others.
    m_typedField = own;
    CalcAltRegimen();
    HandleESCChanged();
    // Back to none, or later refreshes would go on skipping this field.
    m_typedField = -1;
    repaint();
}

void ESCWndw::stepArrow(const NumericField &field, bool up)
{
    const bool large = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    // The step and its field's change are one edit of the schedule.
    const CourseEdit::ScheduleGuard schedule(Module1::gAlt);
    // An arrow ends any typing entry, so a refused step does not fall back to where the typing
    // began.
    m_entryStart.reset();
    if (!field.targetField || !Module1::gAlt.matchTR) {
        // With Control held, 198 % goes up to 203 and is cut to 200, and 3 % goes down to -2 and
        // is raised to 1. A value already above the ceiling steps down by the plain step, without
        // first dropping to the ceiling.
        double value = field.get() + (up ? 1 : -1) * (large ? field.large : field.small);
        if (up && value > field.ceiling)
            value = field.ceiling;
        if (!up && value < field.floor)
            value = field.floor;
        field.set(value);
    }
    // The flag makes the text written by display() count as a user's edit: the field's change
    // handler then checks, solves and refreshes. m_refreshing must not be raised here, or that
    // handler would do nothing.
    this->*field.flag = true;
    (this->*field.display)();
}

void ESCWndw::AltNumFractions_TextChange()
{
    numericTextChange(numericField(kOwnNF));
}
void ESCWndw::AltTime_TextChange()
{
    numericTextChange(numericField(kOwnTime));
}
void ESCWndw::AltRBE_TextChange()
{
    numericTextChange(numericField(kOwnRBE));
}
void ESCWndw::AltTargetBED_TextChange()
{
    numericTextChange(numericField(kOwnTargetBED));
}
void ESCWndw::AltDoseRxPct_TextChange()
{
    numericTextChange(numericField(kOwnRxPct));
}
void ESCWndw::AltDoseTxPct_TextChange()
{
    numericTextChange(numericField(kOwnTxPct));
}

void ESCWndw::AltNumFracArrows_Up()
{
    stepArrow(numericField(kOwnNF), true);
}
void ESCWndw::AltNumFracArrows_Down()
{
    stepArrow(numericField(kOwnNF), false);
}
void ESCWndw::AltTimeArrows_Up()
{
    stepArrow(numericField(kOwnTime), true);
}
void ESCWndw::AltTimeArrows_Down()
{
    stepArrow(numericField(kOwnTime), false);
}
void ESCWndw::AltRBEArrows_Up()
{
    stepArrow(numericField(kOwnRBE), true);
}
void ESCWndw::AltRBEArrows_Down()
{
    stepArrow(numericField(kOwnRBE), false);
}
void ESCWndw::AltTargetBEDArrows_Up()
{
    stepArrow(numericField(kOwnTargetBED), true);
}
void ESCWndw::AltTargetBEDArrows_Down()
{
    stepArrow(numericField(kOwnTargetBED), false);
}
void ESCWndw::AltDoseTxPctArrows_Up()
{
    stepArrow(numericField(kOwnTxPct), true);
}
void ESCWndw::AltDoseTxPctArrows_Down()
{
    stepArrow(numericField(kOwnTxPct), false);
}
void ESCWndw::AltDoseRxPctArrows_Up()
{
    stepArrow(numericField(kOwnRxPct), true);
}
void ESCWndw::AltDoseRxPctArrows_Down()
{
    stepArrow(numericField(kOwnRxPct), false);
}

// ---- title ---------------------------------------------------------------------------------

void ESCWndw::AltTitle_TextChange()
{
    if (m_refreshing || !altTitleDirty)
        return;
    altTitleDirty = false;
    // Only the name changes, so the course is not solved again.
    Module1::gAlt.name = AltTitle()->text();
    InvalidatePreset();
    HandleESCChanged();
}

void ESCWndw::AltTitlePopupArrow_ConstructContextualMenu(QMenu *base)
{
    static const struct
    {
        const char *group;
        QList<const char *> titles;
    } groups[] = {
        // clang-format off
        {"External Beam", {"3D Conformal", "Arc", "Cone Down", "Electron", "EBRT", "IGRT", "IMRT", "Proton"}},
        {"Boosts", {"Boost 1", "Boost 2", "Concomitant Boost", "CyberKnife Boost", "Electron Boost", "IMRT Boost"}},
        {"Radiosurgery", {"Radiosurgery", "CyberKnife", "GammaKnife", "BrainLab"}},
        {"Brachytherapy", {"HDR", "LDR", "Mammosite", "Permanent Implant"}},
        {"Machines", {"Clinac", "CyberKnife", "GammaKnife", "Mevatron", "Synergy", "Theratron", "Tomotherapy", "Trilogy"}},
        // clang-format on
    };
    // A title may stand in two groups; the action carries just its text, so either entry gives the
    // same name.
    for (const auto &g : groups) {
        QMenu *sub = base->addMenu(QString::fromLatin1(g.group));
        for (const char *title : g.titles)
            sub->addAction(QString::fromLatin1(title));
    }
}

bool ESCWndw::AltTitlePopupArrow_ContextualMenuAction(QAction *item)
{
    if (!altTitleDisclosureDirty || !item)
        return false;
    altTitleDisclosureDirty = false;
    // Marks the coming change as the user's: setText runs AltTitle_TextChange, which stores the
    // name and drops the preset.
    altTitleDirty = true;
    AltTitle()->setText(item->text());
    repaint();
    return false;
}

// ---- pop-up menus and check boxes ----------------------------------------------------------

void ESCWndw::AltCourseTypemenu_Change()
{
    // The row is -1 while the menu has no current entry, and such a change is ignored.
    const int row = AltCourseTypemenu()->currentIndex();
    if (m_refreshing || !altCourseTypeDirty || row < 0)
        return;
    altCourseTypeDirty = false;
    CourseEdit::ScheduleGuard schedule(Module1::gAlt);
    // A row that the map does not know falls back to kEBRT.
    SetCourseType(Module1::gAlt, Module1::gCourseMenuToType.value(row, kEBRT));
    if (refusedTooLong(schedule))
        return;
    InvalidatePreset();
    CalcAltRegimen();
    HandleESCChanged();
    repaint();
}

void ESCWndw::AltIsotopeMenu_Change()
{
    const int row = AltIsotopeMenu()->currentIndex();
    if (m_refreshing || !altIsotopeDirty || row < 0)
        return;
    altIsotopeDirty = false;
    // The row itself is handed on as the isotope, so the order of the menu's entries carries
    // meaning.
    CourseEdit::SetCourseIsotope(Module1::gAlt, row);
    InvalidatePreset();
    CalcAltRegimen();
    HandleESCChanged();
    repaint();
}

void ESCWndw::AltTxDaysPerWkMenu_Change()
{
    const int row = AltTxDaysPerWkMenu()->currentIndex();
    if (m_refreshing || !altTxDaysPerWkDirty || row < 0)
        return;
    altTxDaysPerWkDirty = false;
    CourseEdit::ScheduleGuard schedule(Module1::gAlt);
    // Row 0 stands for one day a week, so row 4 gives 5.
    Module1::SetCourseFrac(Module1::gAlt, row + 1);
    if (refusedTooLong(schedule))
        return;
    InvalidatePreset();
    CalcAltRegimen();
    HandleESCChanged();
    repaint();
}

void ESCWndw::AltBIDCheckBox_Action()
{
    if (!altBIDDirty)
        return;
    altBIDDirty = false;
    CourseEdit::ScheduleGuard schedule(Module1::gAlt);
    // The stored value is flipped; the box's own state is not read.
    Module1::gAlt.BID = !Module1::gAlt.BID;
    if (refusedTooLong(schedule))
        return;
    InvalidatePreset();
    CalcAltRegimen();
    HandleESCChanged();
    repaint();
}

void ESCWndw::AltMatchTRCheckBox_Action()
{
    if (!altMatchTRDirty)
        return;
    altMatchTRDirty = false;
    // The switch takes the box's new state, so a click always does what the box shows.
    Module1::gAlt.matchTR = AltMatchTRCheckBox()->isChecked();
    // This switch and the calendar one below leave the preset in force.
    CalcAltRegimen();
    HandleESCChanged();
    repaint();
}

void ESCWndw::AltStartDayCheckBox_Action()
{
    if (!altStartDirty)
        return;
    altStartDirty = false;
    // The switch takes the box's new state, so a click always does what the box shows.
    Module1::gAlt.autoStart = AltStartDayCheckBox()->isChecked();
    CalcAltRegimen();
    HandleESCChanged();
    repaint();
}

// ---- buttons -------------------------------------------------------------------------------

void ESCWndw::AltBiologyBtn_Action()
{
    // The dialog must find its course set before it opens. exec() blocks until it closes, and the
    // flag cleared beforehand then tells whether a solve is due.
    Module1::gActiveCourse = &Module1::gAlt;
    Module1::gBiologyDirty = false;
    BiologyWndw::instance(this)->exec();
    if (!Module1::gBiologyDirty)
        return;
    CalcAltRegimen();
    HandleESCChanged();
    repaint();
}

void ESCWndw::PrintBtn_Action()
{
    Module1::DoPrint(this);
}

void ESCWndw::KLVWndwBtn_Action()
{
    Shell::showInFront(Shell::Window::Plan);
}

void ESCWndw::OKButton_Action()
{
    hide();
}

void ESCWndw::PreviewBtn_Action()
{
    Shell::showInFront(Shell::Window::Preview);
    // The notice goes out only when the shown document really changes.
    if (Module1::gWhichPreview != Printing::kESCDocument) {
        Module1::gWhichPreview = Printing::kESCDocument;
        PlanNotices::post(PlanNotices::ShownDocument);
    }
}

// ---- presets -------------------------------------------------------------------------------

void ESCWndw::UpdateAltPresetMenu()
{
    // Clearing and filling the menu moves its current row; the guard keeps AltPresetMenu_Change
    // from taking that for a pick.
    const RefreshGuard guard(m_refreshing);
    QComboBox *menu = AltPresetMenu();
    menu->clear();
    menu->addItem(QStringLiteral("none"));
    // The smaller of the two counts, so the loop cannot index past the list. With no presets the
    // menu holds just "none" and gPresetName is left as it was.
    const qint32 count = qMin<qint32>(Module1::gNumPresets, Module1::gPresets.size());
    if (count <= 0)
        return;
    int selected = 0;
    for (qint32 i = 0; i < count; ++i) {
        const QString &name = Module1::gPresets[i].menuName;
        menu->addItem(name);
        // Case is ignored, and among equal names the last one wins. Without a match row 0, "none",
        // stays selected.
        if (name.compare(gPresetName, Qt::CaseInsensitive) == 0)
            selected = menu->count() - 1;
    }
    menu->setCurrentIndex(selected);
    // Takes the menu's own spelling, so a name that matched nothing becomes "none".
    SetPresetName(menu->currentText());
}

void ESCWndw::SetPresetName(const QString &name)
{
    gPresetName = name;
}

void ESCWndw::GetPresetData()
{
    if (const PresetClass *preset = ESCCore::findPreset(gPresetName))
        InstallPresetData(*preset);
}

void ESCWndw::InvalidatePreset()
{
    // The leading space keeps this from matching a preset that is itself called "none".
    SetPresetName(QStringLiteral(" none"));
    UpdateAltPresetMenu();
}

void ESCWndw::InstallPresetData(const PresetClass &preset)
{
    // The namespace must be spelled out, since the member of the same name hides the function that
    // fills the course.
    if (ESCCore::InstallPresetData(Module1::gAlt, preset)) {
        const RefreshGuard guard(m_refreshing);
        UpdateAltRBE();
    }
}

void ESCWndw::AltPresetMenu_Change()
{
    if (m_refreshing || !altPresetMenuDirty)
        return;
    altPresetMenuDirty = false;
    // The name comes first because GetPresetData looks the preset up by it. When none is found the
    // course keeps its values, and is still solved and shown.
    SetPresetName(AltPresetMenu()->currentText());
    GetPresetData();
    CalcAltRegimen();
    HandleESCChanged();
    repaint();
}

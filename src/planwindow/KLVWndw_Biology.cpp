/*
 * Moves values between the biology panel's controls and the model state in Module1, for whichever
 * of the acute and late effects is current. A user's edit reaches a handler with a dirty flag set;
 * the handler clears the flag, stores the value, refreshes the dependent controls and ends in
 * HandleTRChanged. The Update functions go the other way, and as setting a control from code can
 * raise the same handler, the flag is what tells the two apart. State must therefore be stored and
 * flags cleared before the controls are refreshed. The read-outs take their texts from PlanCore,
 * and painting records what was last drawn.
 */
#include "planwindow/KLVWndw.h"

#include "dialogs/BiologyWndw.h"
#include "model/Format.h"
#include "model/KLVClass.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCore.h"
#include "radiobiology/ModelParameters.h"
#include "widgets/ChangedOnly.h"
#include "widgets/SmallControls.h"
#include "widgets/WindowFrame.h"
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

#include <cmath>

namespace {

// Stands for "no tissue set" as a stored name and is also the text of row 0 in ABMenu, so code
// that selects row 0 and code that stores this name mean the same state.
const QString kNone = QStringLiteral("none");

// Slot of the current effect in m_droppedSetName: 0 for acute, 1 for late. GetNamedData uses the
// same numbering for an effect passed to it.
int effectIndex()
{
    return Module1::gAcuteEffects ? 0 : 1;
}

bool controlHeld()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

// Writes a value shown by code; a value that is not finite shows as 0.
QString twoDecimals(double value)
{
    return Format(std::isfinite(value) ? value : 0.0, QStringLiteral("##.00"));
}

// Shows a value in a field, leaving a text the user is typing alone while it already reads
// as that value (the recalculation rewrites the fields on every keystroke) unless format.
void showValue(QLineEdit *field, double value, bool format)
{
    const QString text = twoDecimals(value);
    // setText would move the cursor to the end and drop the selection, so an equal text is not
    // written again.
    if (field->text() == text)
        return;
    double typed = 0;
    // With a stored value of 3, a typed "3" or "3.0" stays as it is, because both read as exactly
    // 3. With format set, the two-decimal text replaces it.
    if (!format && Module1::IsNumeric(field->text(), &typed) && typed == value)
        return;
    field->setText(text);
}

// One step of an arrow pair: up clamps at the top only, down at the bottom only.
double stepped(double value, bool up, double step, double bigStep, double low, double high)
{
    // With step 0.1 and limits 0.1 to 30, going up from 29.95 gives 30 and going down from 0.15
    // gives 0.1. A value of 35 goes down to 34.9, not to 30, because the upper limit is not
    // applied on the way down.
    const double d = controlHeld() ? bigStep : step;
    // A value that is not finite cannot be stepped, so counting starts at the lower limit: up
    // gives low plus one step, down gives low.
    if (!std::isfinite(value))
        value = low;
    if (up)
        return std::min(value + d, high);
    return std::max(value - d, low);
}

// The value as shown with two decimals, so the stored value is the one the field shows.
double roundedTo2(double value)
{
    // For example 3.333 stepped up by 0.1 is 3.433, and 343.3 rounds to 343, so 3.43 is stored.
    return std::round(value * 100.0) / 100.0;
}

} // namespace

// ---- hooks ---------------------------------------------------------------------------------

void KLVWndw::InstallBiologyHooks()
{
    // An alpha/beta edit that ended outside the set's range has dropped the set for good.
    // Event_Open runs once per window, so this connection is made once.
    connect(AlphaBetaField(), &QLineEdit::editingFinished, this,
            [this] { m_droppedSetName[effectIndex()].clear(); });
    // Lets code that knows only the plan hooks run the range check on this window.
    WindowHooks::plan().validateABRatio = WindowFrame::hook(this, &KLVWndw::ValidateABRatio);
}

// ---- model, effect and tissue sets ---------------------------------------------------------

void KLVWndw::SetBioModel(int model)
{
    // Stored before the updates, because UpdateBioModel, UpdateLQMode and UpdateABMenu read gModel
    // to choose the row and the enabled state.
    Module1::gModel = model;
    UpdateBioModel();
    UpdateLQMode();
    UpdateBtns();
    UpdateABMenu();
    UpdateAllTreatment();
    HandleTRChanged();
}

void KLVWndw::UpdateBioModel()
{
    // A model number without a row in the menu leaves the selection as it was.
    if (Module1::gModel >= 0 && Module1::gModel < BioModelMenu()->count())
        BioModelMenu()->setCurrentIndex(Module1::gModel);
}

void KLVWndw::UpdateAcuteBtns()
{
    // Model 0 enables the two buttons and model 1 disables them. Under another number they keep
    // their enabled state, while the checks below are still set from the stored effect.
    if (Module1::gModel == 0 || Module1::gModel == 1) {
        AcuteBtn()->setEnabled(Module1::gModel == 0);
        LateBtn()->setEnabled(Module1::gModel == 0);
    }
    AcuteBtn()->setChecked(Module1::gAcuteEffects);
    LateBtn()->setChecked(!Module1::gAcuteEffects);
}

void KLVWndw::UpdateRepopBtns()
{
    // The same rule as for the effect buttons: model 0 enables, model 1 disables, another number
    // changes only the checks.
    if (Module1::gModel == 0 || Module1::gModel == 1) {
        ProlifCheckBox()->setEnabled(Module1::gModel == 0);
        GenericBtn()->setEnabled(Module1::gModel == 0);
    }
    ProlifCheckBox()->setChecked(Module1::gInclProlif);
    GenericBtn()->setChecked(Module1::gGenericProlif);
}

// Rebuilds the tissue set rows for the current effect and selects the stored name. It can also
// change the stored name: when valid data holds no set of that name, the name becomes kNone.
void KLVWndw::UpdateABMenu()
{
    if (Module1::gModel == 0 || Module1::gModel == 1) {
        ABMenu()->setEnabled(Module1::gModel == 0);
        ABMenuTitle()->setEnabled(Module1::gModel == 0);
    }
    QComboBox *menu = ABMenu();
    QStringList items {kNone};
    const bool acute = Module1::gAcuteEffects;
    const QString name = GetName(acute);
    // Row 0 is kNone, which stays chosen when no set matches.
    int chosen = 0;
    if (Module1::gFileDataValid) {
        for (const KLVClass &set : acute ? Module1::gAcute : Module1::gLate) {
            items << set.name;
            // The new row is the last one so far: the second set makes three items with kNone in
            // front, so its row is 2.
            if (set.name == name)
                chosen = int(items.size()) - 1;
        }
    }
    // Refilled only when the rows differ: every recalculation comes through here.
    QStringList shown;
    for (int i = 0; i < menu->count(); ++i)
        shown << menu->itemText(i);
    if (shown != items) {
        // Clearing and filling moves the current row, which can raise ABMenu_Change; that handler
        // ignores the move while abMenuDirty is clear.
        menu->clear();
        menu->addItems(items);
    }
    if (!Module1::gFileDataValid) {
        // Without valid set data no row is selected, and the stored name is kept so that a later
        // call with valid data can still find it.
        menu->setCurrentIndex(-1);
        return;
    }
    menu->setCurrentIndex(chosen);
    SetName(menu->itemText(chosen), acute);
}

void KLVWndw::SetName(const QString &name, bool acute)
{
    (acute ? Module1::gAcuteName : Module1::gLateName) = name;
}

QString KLVWndw::GetName(bool acute) const
{
    return acute ? Module1::gAcuteName : Module1::gLateName;
}

// Loads the set whose name is stored for the effect, so SetName has to come first. The ratio, DT,
// gamma/alpha and the allowed ratio range go to that effect; the rest goes to the courses through
// InstallNamedData. Invalid data or an unknown name changes nothing.
void KLVWndw::GetNamedData(bool acute)
{
    if (!Module1::gFileDataValid)
        return;
    const QList<KLVClass> &sets = acute ? Module1::gAcute : Module1::gLate;
    const QString name = GetName(acute);
    for (const KLVClass &set : sets) {
        if (set.name != name)
            continue;
        Module1::SetABRatio(set.abRatio, acute);
        Module1::SetDTDose(set.DT, acute);
        Module1::SetGARatio(set.gaRatio, acute);
        (acute ? gABAcuteMin : gABLateMin) = set.abRatioMin;
        (acute ? gABAcuteMax : gABLateMax) = set.abRatioMax;
        // A freshly loaded set replaces one dropped earlier, which ValidateABRatio must no longer
        // bring back.
        m_droppedSetName[acute ? 0 : 1].clear();
        InstallNamedData(set);
        return;
    }
}

// Writes the set's values into the eight courses and gAlt. These fields have no separate acute and
// late copies, so the courses hold the values of whichever set was installed last.
void KLVWndw::InstallNamedData(const KLVClass &set)
{
    auto install = [&set](RegimenClass &c) {
        c.Alpha = set.alpha;
        c.Tpot = set.Tpot;
        c.Thalf = set.Thalf;
        c.k = set.k;
        c.Tk = set.Tk;
        c.useK = set.useK;
        c.KLVdPower = set.KLVdPower;
        c.KLVTNPower = set.KLVTNPower;
        c.LateRepair = set.LateRepair;
        c.useLateRepair = set.useLateRepair;
    };
    for (int i = 0; i < 8; ++i)
        install(Module1::gCourse[i]);
    install(Module1::gAlt);
    // A set that uses k switches generic proliferation on; one that does not leaves the setting as
    // it is. The buttons are refreshed because the setting changed without a click.
    if (set.useK) {
        Module1::gGenericProlif = true;
        UpdateBtns();
    }
}

// Keeps the set name honest against the stored ratio: a ratio outside the set's range drops the
// name, and a later one inside brings it back. It reads the ratio from Module1, so a new value has
// to be stored before the call.
void KLVWndw::ValidateABRatio()
{
    const bool acute = Module1::gAcuteEffects;
    const int e = effectIndex();
    const double ab = Module1::GetABRatio(acute);
    const double low = acute ? gABAcuteMin : gABLateMin;
    const double high = acute ? gABAcuteMax : gABLateMax;
    // Both ends belong to the range. A ratio that is not a number fails both comparisons and
    // counts as outside.
    const bool inside = ab >= low && ab <= high;
    if (!inside) {
        // Kept while the user goes on typing: "10" passes through "1".
        if (GetName(acute) != kNone)
            m_droppedSetName[e] = GetName(acute);
        SetName(kNone, acute);
        // Cleared before the row is changed, since otherwise ABMenu_Change would take row 0 for
        // the user's choice and erase the dropped name just saved.
        abMenuDirty = false;
        if (ABMenu()->count() > 0)
            ABMenu()->setCurrentIndex(0);
        return;
    }
    // Dropping a set leaves its limits in place, so this test still uses the range of the set
    // being brought back. With a range of 8 to 12, going from 10 to 1 drops the name and going on
    // to 11 restores it. Only the name has to return, as dropping it did not touch the course
    // values.
    if (!m_droppedSetName[e].isEmpty() && GetName(acute) == kNone) {
        SetName(m_droppedSetName[e], acute);
        m_droppedSetName[e].clear();
        abMenuDirty = false;
        UpdateABMenu();
    }
}

// Gives the current effect a ratio without a set: 10 for acute, 3 for late. The range shrinks to
// that single value, and clearing the dropped name keeps an earlier set from returning when the
// ratio falls inside it.
void KLVWndw::SetDefaultAB()
{
    const bool acute = Module1::gAcuteEffects;
    const double ab = acute ? 10.0 : 3.0;
    SetName(kNone, acute);
    Module1::SetABRatio(ab, acute);
    (acute ? gABAcuteMin : gABLateMin) = ab;
    (acute ? gABAcuteMax : gABLateMax) = ab;
    m_droppedSetName[effectIndex()].clear();
}

void KLVWndw::BioModelMenu_Change()
{
    if (!bioModelDirty)
        return;
    // Cleared before SetBioModel, which sets this same menu again and could otherwise come back
    // here.
    bioModelDirty = false;
    SetBioModel(BioModelMenu()->currentIndex());
}

// A click left in a value field marks it; the values shown next for another effect or a new
// set are not the user's edit and must not be stored back rounded to two decimals.
static void clearValueMarks(KLVWndw *w)
{
    w->abRatioDirty = false;
    w->DTDirty = false;
    w->gaRatioDirty = false;
}

// Shared by the two effect buttons. The effect is stored before the refreshes because they all
// read gAcuteEffects. Ratio, DT and gamma/alpha of both effects stay stored as they are; the
// fields merely switch to the other ones.
static void changeEffect(KLVWndw *w, bool acute)
{
    clearValueMarks(w);
    Module1::gAcuteEffects = acute;
    w->UpdateLQMode();
    w->UpdateABMenu();
    w->UpdateAB();
    w->UpdateDT();
    w->UpdateGARatio();
    w->UpdateABState();
    w->HandleTRChanged();
}

void KLVWndw::AcuteBtn_Action()
{
    if (!acuteDirty)
        return;
    acuteDirty = false;
    changeEffect(this, true);
}

void KLVWndw::LateBtn_Action()
{
    if (!lateDirty)
        return;
    lateDirty = false;
    changeEffect(this, false);
}

void KLVWndw::ABMenu_Change()
{
    if (!abMenuDirty)
        return;
    abMenuDirty = false;
    clearValueMarks(this);
    const bool acute = Module1::gAcuteEffects;
    SetName(ABMenu()->currentText(), acute);
    m_droppedSetName[effectIndex()].clear();
    // Two flags are at work: abMenuDirty lets the new name be stored, and namedDataDirty also lets
    // the set's values be loaded. With the first alone, the name changes and the numbers stay.
    if (namedDataDirty) {
        namedDataDirty = false;
        // Choosing kNone removes the name and keeps the ratio and course values of the set used
        // before.
        if (GetName(acute) != kNone)
            GetNamedData(acute);
    }
    UpdateABState();
    UpdateAB();
    UpdateBtns();
    UpdateAllTreatment();
    HandleTRChanged();
}

void KLVWndw::ProlifCheckBox_Action()
{
    if (!proliferationDirty) {
        // Without the flag the box is put back to the stored setting, so it cannot show a state
        // the model does not hold.
        UpdateRepopBtns();
        return;
    }
    proliferationDirty = false;
    // The stored setting is flipped rather than read from the box, and the box is then set to
    // match it.
    Module1::gInclProlif = !Module1::gInclProlif;
    UpdateRepopBtns();
    HandleTRChanged();
}

void KLVWndw::GenericBtn_Action()
{
    if (!genericDirty) {
        // As for proliferation, an unmarked change is undone from the stored setting.
        UpdateRepopBtns();
        return;
    }
    genericDirty = false;
    Module1::gGenericProlif = !Module1::gGenericProlif;
    UpdateRepopBtns();
    HandleTRChanged();
}

void KLVWndw::StdBiologyBtn_Action()
{
    RegimenClass *course = PlanCore::ActiveCourse();
    if (!course)
        return;
    Module1::gActiveCourse = course;
    // exec returns when the dialog closes, so with the flag cleared here, a set flag afterwards
    // means something was changed in between. A dialog closed without a change causes no
    // recalculation.
    Module1::gBiologyDirty = false;
    BiologyWndw::instance(this)->exec();
    if (Module1::gBiologyDirty)
        HandleTRChanged();
}

// ---- alpha/beta and LQ-L values ------------------------------------------------------------

void KLVWndw::UpdateAB()
{
    showValue(AlphaBetaField(), Module1::GetABRatio(Module1::gAcuteEffects), m_formatBiologyFields);
}

void KLVWndw::UpdateDT()
{
    showValue(DTField(), Module1::GetDTDose(Module1::gAcuteEffects), m_formatBiologyFields);
}

// Shows a gamma/alpha computed at each call from the ratio, DT and DT factor, so it has to be
// called after any of these changes.
void KLVWndw::UpdateGARatio()
{
    const bool a = Module1::gAcuteEffects;
    showValue(GARatioField(),
              Module1::CalcGammaOverAlpha(Module1::GetABRatio(a), Module1::GetDTDose(a),
                                          Module1::GetDTkFactor(a), a),
              m_formatBiologyFields);
}

void KLVWndw::UpdateUse2ABBtn()
{
    Use2ABCheckBox()->setChecked(Module1::GetUse2AB(Module1::gAcuteEffects));
}

void KLVWndw::UpdateUseTangentBtn()
{
    UseTangentCheckBox()->setChecked(Module1::GetUseTangent(Module1::gAcuteEffects));
}

void KLVWndw::UpdateLQMode()
{
    if (Module1::gModel == 0 || Module1::gModel == 1)
        LQModeMenu()->setEnabled(Module1::gModel == 0);
    // The mode is kept per effect, so switching between acute and late can move this menu. A mode
    // without a row leaves the selection alone.
    const qint32 mode = Module1::GetLQMode(Module1::gAcuteEffects);
    if (mode >= 0 && mode < LQModeMenu()->count())
        LQModeMenu()->setCurrentIndex(mode);
}

// Stores the mode for the current effect alone, then refreshes what depends on it.
// LQModeMenu_Change has cleared its flag by then, so setting the menu again in UpdateLQMode does
// not lead back here.
void KLVWndw::SetLQMode(qint32 mode)
{
    (Module1::gAcuteEffects ? Module1::gLQModeAcute : Module1::gLQModeLate) = mode;
    UpdateLQMode();
    UpdateABState();
    UpdateBtns();
    UpdateABMenu();
    UpdateAllTreatment();
    HandleTRChanged();
}

// Decides which ratio and LQ-L controls can be used, from the model, the effect's LQ mode and its
// two tie settings. It has to run after any of these changes. A model other than 0 or 1 leaves
// everything as it is, and an LQ mode other than 0 or 1 leaves the LQ-L rows alone.
void KLVWndw::UpdateABState()
{
    const bool acute = Module1::gAcuteEffects;
    const qint32 mode = Module1::GetLQMode(acute);
    auto enable = [](std::initializer_list<QWidget *> ws, bool on) {
        for (QWidget *w : ws)
            w->setEnabled(on);
    };
    const bool knownMode = mode == 0 || mode == 1;
    const bool lql = mode == 1;
    // The tangent box and the gamma/alpha row keep under KLV what the effect's LQ mode gives
    // them, so the panel shows the same for a plan whether it was switched to KLV or opened.
    const auto enableTangentRows = [&] {
        enable({UseTangentCheckBox()}, lql);
        enable({GARatioCanvas(), GARatioField(), GARatioArrows()},
               lql && !Module1::GetUseTangent(acute));
    };
    if (Module1::gModel == 0) {
        enable({AlphaBetaCanvas(), AlphaBetaLabel(), AlphaBetaField(), AlphaBetaArrows()}, true);
        if (knownMode) {
            enable({Use2ABCheckBox(), Use2ABCanvas()}, lql);
            // DT can be edited in mode 1 while it is not tied to the ratio. With the tie on,
            // AlphaBetaField_TextChange computes it, so the row is disabled.
            enable({DTCanvas(), DTField(), DTArrows()}, lql && !Module1::GetUse2AB(acute));
            enableTangentRows();
        }
    } else if (Module1::gModel == 1) {
        enable({AlphaBetaCanvas(), AlphaBetaLabel(), AlphaBetaField(), AlphaBetaArrows(),
                Use2ABCheckBox(), Use2ABCanvas(), DTCanvas(), DTField(), DTArrows()},
               false);
        if (knownMode)
            enableTangentRows();
    }
}

void KLVWndw::AlphaBetaField_TextChange()
{
    double value = 0;
    // Tested before the flag, so an unusable text is replaced by the stored value whether or not
    // the user's mark is set.
    if (!Module1::IsPosNumeric(AlphaBetaField()->text(), value)) {
        Msg::beep();
        // The mark goes first: the value shown again is rounded and must not be applied.
        abRatioDirty = false;
        UpdateAB();
        return;
    }
    if (!abRatioDirty)
        return;
    abRatioDirty = false;
    const bool acute = Module1::gAcuteEffects;
    Module1::SetABRatio(value, acute);
    // Follows SetABRatio because the check reads the stored ratio, not the text.
    ValidateABRatio();
    if (Module1::GetUse2AB(acute)) {
        // Store the tied DT here and show it without the DT field's own recalculation, so
        // that one edit runs the chain once.
        Module1::SetDTDose(Module1::CalcDT(value), acute);
        UpdateDT();
    }
    // Gamma/alpha depends on both the ratio and DT, so it is shown after a tied DT has been
    // stored.
    UpdateGARatio();
    HandleTRChanged();
}

void KLVWndw::DTField_TextChange()
{
    double value = 0;
    if (!Module1::IsPosNumeric(DTField()->text(), value)) {
        Msg::beep();
        // Cleared before UpdateDT, whose new text can raise this handler again; the rounded text
        // must not overwrite the stored DT.
        DTDirty = false;
        UpdateDT();
        return;
    }
    if (!DTDirty)
        return;
    DTDirty = false;
    Module1::SetDTDose(value, Module1::gAcuteEffects);
    UpdateGARatio();
    HandleTRChanged();
}

void KLVWndw::GARatioField_TextChange()
{
    double value = 0;
    if (!Module1::IsPosNumeric(GARatioField()->text(), value)) {
        Msg::beep();
        // The same order as in the DT field, for the same reason.
        gaRatioDirty = false;
        UpdateGARatio();
        return;
    }
    if (!gaRatioDirty)
        return;
    gaRatioDirty = false;
    Module1::SetGARatio(value, Module1::gAcuteEffects);
    HandleTRChanged();
}

// Stores the stepped ratio, sets the mark and lets the changed text run AlphaBetaField_TextChange,
// so an arrow click takes the same path as typing: range check, tied DT, gamma/alpha and
// recalculation.
static void abArrow(KLVWndw *w, bool up)
{
    const bool a = Module1::gAcuteEffects;
    // From 3.00 an arrow goes to 3.10, or to 3.50 with Control held, within 0.1 to 30.
    Module1::SetABRatio(roundedTo2(stepped(Module1::GetABRatio(a), up, 0.1, 0.5, 0.1, 30)), a);
    w->abRatioDirty = true;
    w->UpdateAB();
    // A text that already read the value raised no change: apply it all the same, so the
    // value is recalculated and no mark is left set.
    if (w->abRatioDirty)
        w->AlphaBetaField_TextChange();
}

void KLVWndw::AlphaBetaArrows_Up()
{
    // The name is cleared after the step, because the range check inside abArrow may have just
    // saved it.
    abArrow(this, true);
    // Only typing keeps a set through a passing value outside its range.
    m_droppedSetName[effectIndex()].clear();
}

void KLVWndw::AlphaBetaArrows_Down()
{
    abArrow(this, false);
    m_droppedSetName[effectIndex()].clear();
}

static void dtArrow(KLVWndw *w, bool up)
{
    const bool a = Module1::gAcuteEffects;
    // The same steps and limits as for the ratio: 29.80 with Control held gives 30.30, which is
    // cut to 30.
    Module1::SetDTDose(roundedTo2(stepped(Module1::GetDTDose(a), up, 0.1, 0.5, 0.1, 30)), a);
    w->DTDirty = true;
    w->UpdateDT();
    if (w->DTDirty)
        w->DTField_TextChange();
    w->UpdateGARatio();
}

void KLVWndw::DTArrows_Up()
{
    dtArrow(this, true);
}

void KLVWndw::DTArrows_Down()
{
    dtArrow(this, false);
}

static void gaArrow(KLVWndw *w, bool up)
{
    const bool a = Module1::gAcuteEffects;
    // The step starts from the computed gamma/alpha, the number the field shows.
    const double ga = Module1::CalcGammaOverAlpha(Module1::GetABRatio(a), Module1::GetDTDose(a),
                                                  Module1::GetDTkFactor(a), a);
    // The steps are finer here: 0.04 going down with Control held would be -0.01 and stops at
    // 0.01.
    Module1::SetGARatio(roundedTo2(stepped(ga, up, 0.01, 0.05, 0.01, 10)), a);
    w->gaRatioDirty = true;
    w->UpdateGARatio();
    if (w->gaRatioDirty)
        w->GARatioField_TextChange();
}

void KLVWndw::GARatioArrows_Up()
{
    gaArrow(this, true);
}

void KLVWndw::GARatioArrows_Down()
{
    gaArrow(this, false);
}

void KLVWndw::Use2ABCheckBox_Action()
{
    if (!use2abDirty) {
        UpdateUse2ABBtn();
        return;
    }
    use2abDirty = false;
    // A reference, so the flip changes the tie of the current effect and leaves the other one
    // alone.
    bool &tie = Module1::gAcuteEffects ? Module1::gUse2ABAcute : Module1::gUse2ABLate;
    tie = !tie;
    UpdateUse2ABBtn();
    UpdateDT();
    UpdateGARatio();
    UpdateABState();
    HandleTRChanged();
}

void KLVWndw::UseTangentCheckBox_Action()
{
    if (!useTangentDirty) {
        UpdateUseTangentBtn();
        return;
    }
    useTangentDirty = false;
    bool &tangent = Module1::gAcuteEffects ? Module1::gUseTangentAcute : Module1::gUseTangentLate;
    // Flipped before the refreshes, since UpdateABState enables the gamma/alpha row only while the
    // tangent setting is off.
    tangent = !tangent;
    UpdateUseTangentBtn();
    UpdateGARatio();
    UpdateABState();
    HandleTRChanged();
}

void KLVWndw::LQModeMenu_Change()
{
    if (!lqModelDirty)
        return;
    // Cleared first because SetLQMode sets this menu again.
    lqModelDirty = false;
    SetLQMode(LQModeMenu()->currentIndex());
}

// ---- read-outs -----------------------------------------------------------------------------

void KLVWndw::UpdateBED()
{
    // Only a read-out that changed is repainted.
    const PlanCore::BEDReadoutTexts readout = PlanCore::GetBEDReadout();
    // m_shownReadout is written when the canvas is painted, not here, so a changed read-out keeps
    // asking for a repaint until it has been drawn.
    if (readout != m_shownReadout)
        BEDCanvas()->update();
    // What it shows, for screen readers: the title, the value, the second line.
    QString shown = readout.title + QLatin1Char('\n') + readout.mainText + readout.mainSubscript;
    if (!readout.secondText.isEmpty() || !readout.secondSubscript.isEmpty())
        shown += QLatin1Char('\n') + readout.secondText + readout.secondSubscript;
    ChangedOnly::setAccessibleName(BEDCanvas(), readout.title);
    ChangedOnly::setAccessibleDescription(BEDCanvas(), shown);
    UpdateFormula();
    BuildCourseList();
    AbsDoseInNumDays()->setText(PlanCore::GetAbsDoseText());
}

void KLVWndw::UpdateFormula()
{
    // Most edits leave the formula as it was; only a new one is repainted.
    const QString formula = PlanCore::GetCurrentFormula();
    // Comes before the early return because DrawFormula also writes m_shownFormula: a formula
    // painted first would compare equal below and its description would be missed.
    ChangedOnly::setAccessibleDescription(StdFormula(), formula);
    if (formula == m_shownFormula)
        return;
    m_shownFormula = formula;
    StdFormula()->update();
}

void KLVWndw::UpdateBED2(QPainter &g)
{
    const PlanCore::BEDReadoutTexts t = PlanCore::GetBEDReadout();
    // Recorded from the same texts that are drawn below, so UpdateBED compares against what is
    // really on the canvas.
    m_shownReadout = t;
    const int w = BEDCanvas()->width();
    const int h = BEDCanvas()->height();
    const int m = h / 2;
    const QFont base = g.font();
    // Sizes in the layouts' points, one point per pixel as every control of the window.
    auto sized = [&](int points, bool bold) {
        QFont f = base;
        f.setPixelSize(points);
        f.setBold(bold);
        f.setItalic(false);
        return f;
    };
    auto draw
        = [&](const QFont &f, const QColor &colour, int x, int baseline, const QString &text) {
              g.setFont(f);
              g.setPen(colour);
              g.drawText(x, baseline, text);
          };
    const QFont titleFont = sized(12, true);
    const QFontMetrics titleM(titleFont);
    draw(titleFont, Qt::black, (w - titleM.horizontalAdvance(t.title)) / 2, 8 + titleM.ascent(),
         t.title);

    const QFont mainFont = sized(20, true), mainSubFont = sized(18, true);
    const QFontMetrics mainM(mainFont), mainSubM(mainSubFont);
    const int mainWidth = mainM.horizontalAdvance(t.mainText);
    // Value and subscript are centred as one piece: with a canvas 200 wide, a value of 60 and a
    // subscript of 20, the value starts at 60 and the subscript at 120.
    const int x1 = (w - mainWidth - mainSubM.horizontalAdvance(t.mainSubscript)) / 2;
    draw(mainFont, t.valueColour, x1, m + mainM.ascent() / 2, t.mainText);
    // The subscript hangs lower: with ascents of 18 and 16 the baselines lie 9 and 16 pixels below
    // the middle.
    draw(mainSubFont, t.valueColour, x1 + mainWidth, m + mainSubM.ascent(), t.mainSubscript);

    if (!t.secondText.isEmpty() || !t.secondSubscript.isEmpty()) {
        const QFont secondFont = sized(12, false), secondSubFont = sized(10, false);
        const QFontMetrics secondM(secondFont), secondSubM(secondSubFont);
        // Puts the bottom of the subscript 8 pixels above the canvas edge. With a height of 100, a
        // line height of 12 and an ascent of 9, the baseline is at 89.
        const int b = h - 8 - secondSubM.height() + secondSubM.ascent();
        const int secondWidth = secondM.horizontalAdvance(t.secondText);
        const int x2 = (w - secondWidth - secondSubM.horizontalAdvance(t.secondSubscript)) / 2;
        draw(secondFont, Qt::black, x2, b - secondM.height() + secondM.ascent(), t.secondText);
        draw(secondSubFont, Qt::black, x2 + secondWidth, b, t.secondSubscript);
    }
    g.setFont(base);
}

void KLVWndw::DrawFormula(QPainter &g)
{
    const QString formula = PlanCore::GetCurrentFormula();
    m_shownFormula = formula;
    QFont f = g.font();
    f.setPixelSize(9);
    f.setBold(false);
    f.setItalic(false);
    const int room = StdFormula()->width() - 1;
    // One line only: a formula wider than the canvas is condensed to fit, never wrapped.
    const int natural = QFontMetrics(f).horizontalAdvance(formula);
    // A formula 300 wide in a room of 240 gets a stretch of 80 percent. The test for natural above
    // 0 prevents a division by zero when the canvas has no width and the formula is empty.
    if (natural > room && natural > 0)
        f.setStretch(std::max(1, room * 100 / natural));
    // Measured again with the condensed font, which may still be too wide; the text is then cut
    // with an ellipsis.
    const QFontMetrics m(f);
    g.setFont(f);
    g.setPen(Qt::black);
    g.drawText(0, m.ascent(),
               m.horizontalAdvance(formula) > room ? m.elidedText(formula, Qt::ElideRight, room)
                                                   : formula);
}

void KLVWndw::BEDCanvas_Paint(QPainter &g)
{
    UpdateBED2(g);
}

void KLVWndw::StdFormula_Paint(QPainter &g)
{
    DrawFormula(g);
}

// The LQ-L symbols are drawn as text, grey while the canvas is disabled.
static void drawSymbol(QWidget *canvas, QPainter &g, const QString &symbol)
{
    g.setPen(canvas->isEnabled() ? QColor(0, 0, 0) : QColor(160, 160, 160));
    g.drawText(canvas->rect(), Qt::AlignLeft | Qt::AlignVCenter, symbol);
}

void KLVWndw::AlphaBetaCanvas_Paint(QPainter &g)
{
    drawSymbol(AlphaBetaCanvas(), g, QStringLiteral("\u03b1/\u03b2"));
}

void KLVWndw::Use2ABCanvas_Paint(QPainter &g)
{
    drawSymbol(Use2ABCanvas(), g, QStringLiteral("2\u03b1/\u03b2"));
}

void KLVWndw::DTCanvas_Paint(QPainter &g)
{
    drawSymbol(DTCanvas(), g, QStringLiteral("DT"));
}

void KLVWndw::GARatioCanvas_Paint(QPainter &g)
{
    drawSymbol(GARatioCanvas(), g, QStringLiteral("\u03b3/\u03b1"));
}

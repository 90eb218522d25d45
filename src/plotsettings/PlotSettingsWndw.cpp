/*
 * Ties the dialog's controls to the global plot settings, mostly through tables that pair a
 * control's name with the variable it edits. The event filter puts a control's name in m_dirty
 * when the user presses a key or mouse button on it; the change handler that follows stores the
 * new value only if it finds that mark, and clears it, so values written by code are not taken for
 * edits. Stored values redraw the plot through a posted notice, and tissue values also recalculate
 * the plan. Opening takes a snapshot before the controls are filled, and Cancel restores it.
 */
#include "plotsettings/PlotSettingsWndw.h"

#include "model/Format.h"
#include "model/IsoEffectClass.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCalc.h"
#include "plotsettings/ColourSwatch.h"
#include "radiobiology/ModelParameters.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"
#include "widgets/core/NumericInput.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

using PlotSettingsCore::Field;
using PlotSettingsCore::Filter;
using PlotSettingsCore::Verdict;

namespace {

// clang-format off
// Each check box and the switch it inverts.
const struct CheckSetting { const char *box; bool *setting; } kChecks[] = {
    {"AcuteCheckBox",        &Module1::gPlotAcute},
    {"LateCheckBox",         &Module1::gPlotLate},
    {"AlphaCheckBox",        &Module1::gPlotAlpha},
    {"BetaCheckBox",         &Module1::gPlotBeta},
    {"LQCheckBox",           &Module1::gPlotLQ},
    {"LQLCheckBox",          &Module1::gPlotLQL},
    {"LQLXCheckBox",         &Module1::gPlotLQLX},
    {"LegendCheckBox",       &Module1::gPlotLegend},
    {"DataCheckBox",         &Module1::gPlotDataPoints},
    {"nCheckBox",            &Module1::gPlotN},
    {"picCheckBox",          &Module1::gPlotPic},
    {"DRFCheckBox",          &Module1::gPlotDRF},
    {"DpFCheckBox",          &Module1::gPlotDpF},
    {"xmajorCheckBox",       &Module1::gPlotXmajor},
    {"xminorCheckBox",       &Module1::gPlotXminor},
    {"ymajorCheckBox",       &Module1::gPlotYmajor},
    {"yminorCheckBox",       &Module1::gPlotYminor},
    {"XBEDCheckBox",         &Module1::gPlotNTCPasBED},
    {"AcuteHeavyCheckbox",   &Module1::gAcuteHeavy},
    {"LateHeavyCheckbox",    &Module1::gLateHeavy},
    {"Acute2HeavyCheckbox",  &Module1::gAcute2Heavy},
    {"Late2HeavyCheckbox",   &Module1::gLate2Heavy},
    {"AcuteDashedCheckbox",  &Module1::gAcuteDashed},
    {"LateDashedCheckbox",   &Module1::gLateDashed},
    {"Acute2DashedCheckbox", &Module1::gAcute2Dashed},
    {"Late2DashedCheckbox",  &Module1::gLate2Dashed},
    {"BEDHeavy0", &Module1::gBEDHeavy[0]}, {"BEDHeavy1", &Module1::gBEDHeavy[1]},
    {"BEDHeavy2", &Module1::gBEDHeavy[2]}, {"BEDHeavy3", &Module1::gBEDHeavy[3]},
    {"BEDHeavy4", &Module1::gBEDHeavy[4]}, {"BEDHeavy5", &Module1::gBEDHeavy[5]},
    {"BEDHeavy6", &Module1::gBEDHeavy[6]}, {"BEDHeavy7", &Module1::gBEDHeavy[7]},
    {"BEDHeavy8", &Module1::gBEDHeavy[8]}, {"BEDHeavy9", &Module1::gBEDHeavy[9]},
    {"BEDDashed0", &Module1::gBEDDashed[0]}, {"BEDDashed1", &Module1::gBEDDashed[1]},
    {"BEDDashed2", &Module1::gBEDDashed[2]}, {"BEDDashed3", &Module1::gBEDDashed[3]},
    {"BEDDashed4", &Module1::gBEDDashed[4]}, {"BEDDashed5", &Module1::gBEDDashed[5]},
    {"BEDDashed6", &Module1::gBEDDashed[6]}, {"BEDDashed7", &Module1::gBEDDashed[7]},
    {"BEDDashed8", &Module1::gBEDDashed[8]}, {"BEDDashed9", &Module1::gBEDDashed[9]},
};

// Each radio button, its switch and the value it gives it.
const struct RadioSetting { const char *button; bool *setting; bool value; } kRadios[] = {
    {"XRangeAuto",   &Module1::gPlotAutoX, true},
    {"XRangeManual", &Module1::gPlotAutoX, false},
    {"YRangeAuto",   &Module1::gPlotAutoY, true},
    {"YRangeManual", &Module1::gPlotAutoY, false},
};

// Each swatch, the colour it shows and the colour picker's prompt.
const struct SwatchSetting { const char *swatch; QColor *setting; const char *prompt; } kSwatches[] = {
    {"AcuteColor",    &Module1::gAcuteColor,      "Color for acute reactions"},
    {"Acute2Color",   &Module1::gAcute2Color,     "Color for acute reduced dose reactions"},
    {"LateColor",     &Module1::gLateColor,       "Color for late reactions"},
    {"Late2Color",    &Module1::gLate2Color,      "Color for late reduced dose reactions"},
    {"GridColor",     &Module1::gMajorGridColor,  "Color for major grid"},
    {"DarkGridColor", &Module1::gMinorGridColor,  "Color for minor grid"},
    {"BEDColor0", &Module1::gBEDColor[0], "Color for BED curve"},
    {"BEDColor1", &Module1::gBEDColor[1], "Color for BED curve"},
    {"BEDColor2", &Module1::gBEDColor[2], "Color for BED curve"},
    {"BEDColor3", &Module1::gBEDColor[3], "Color for BED curve"},
    {"BEDColor4", &Module1::gBEDColor[4], "Color for BED curve"},
    {"BEDColor5", &Module1::gBEDColor[5], "Color for BED curve"},
    {"BEDColor6", &Module1::gBEDColor[6], "Color for BED curve"},
    {"BEDColor7", &Module1::gBEDColor[7], "Color for BED curve"},
    {"BEDColor8", &Module1::gBEDColor[8], "Color for BED curve"},
    {"BEDColor9", &Module1::gBEDColor[9], "Color for BED curve"},
};

// The arrows beside each field.
const struct { const char *arrows; Field field; } kArrows[] = {
    {"FirstFArrows", Field::FirstF},         {"NumFArrows", Field::NumF},
    {"xmajorIncrArrows", Field::XmajorIncr}, {"LateFArrows", Field::LateF},
    {"LowBEDArrows", Field::LowBED},         {"HiBEDArrows", Field::HiBED},
    {"PlotDivisionsArrows", Field::PlotDivisions}, {"NumYLogsArrows", Field::NumYLogs},
    {"AlphaArrows", Field::Alpha},           {"AlphaBetaArrows", Field::AlphaBeta},
    {"DTArrows", Field::DT},                 {"DTkArrows", Field::DTk},
    {"NumXLogsArrows", Field::NumXLogs},
    {"SrcLeftArrows", Field::SrcLeft},       {"SrcTopArrows", Field::SrcTop},
    {"SrcWidthArrows", Field::SrcWidth},     {"SrcHeightArrows", Field::SrcHeight},
    {"DestLeftArrows", Field::DestLeft},     {"DestTopArrows", Field::DestTop},
    {"DestWidthArrows", Field::DestWidth},   {"DestHeightArrows", Field::DestHeight},
};
// clang-format on

bool keySwallowed(Filter filter, const QKeyEvent &key)
{
    // True means that the field must not get the key: eventFilter then stops the event before the
    // line edit sees it.
    switch (filter) {
    case Filter::PosInteger:
        return Module1::PosInteger(key);
    case Filter::PosNumeric:
        return Module1::PosNumeric(key);
    case Filter::AllNumeric:
        return Module1::AllNumeric(key);
    }
    // Reached only by a value outside the three filters, for which no key is let through.
    return true;
}

// The fields whose stored value is part of the tissue model: for these afterStore also refreshes
// the gamma label and recalculates the plan.
bool isBiology(Field f)
{
    return f == Field::Alpha || f == Field::AlphaBeta || f == Field::DT || f == Field::DTk;
}

// Posts a notice instead of calling the plot window, so the dialog needs no pointer to it.
void redrawPlot()
{
    PlanNotices::post(PlanNotices::PlotSettings);
}

} // namespace

// The picker is a function-local static handed out by reference: assigning to the result replaces
// it for all later picks. It starts empty, which pickColour tests for.
PlotSettingsWndw::ColourPicker &PlotSettingsWndw::colourPicker()
{
    static ColourPicker picker;
    return picker;
}

int PlotSettingsWndw::ShowModal(QWidget *parent)
{
    PlotSettingsWndw *dialog = instance(parent);
    const int result = dialog->exec(); // destroys the dialog as it closes
    // The dialog pointer is dead from here on; redrawPlot is a free function and needs nothing
    // from it.
    redrawPlot();
    return result;
}

PlotSettingsWndw::PlotSettingsWndw(QWidget *parent) : QDialog(parent)
{
    // The order matters: bindHandlers looks the controls up by name and dereferences them, so they
    // must exist by then, and Event_Open fills them once all is connected.
    Layout();
    CreateControls();
    bindHandlers();
    Event_Open();
}

// The base class deletes the child widgets after m_dirty, m_fields and m_editStart have been
// destroyed. An editingFinished sent at that point would read dead hashes.
PlotSettingsWndw::~PlotSettingsWndw()
{
    // The controls outlive this part of the object: nothing they emit or filter may reach it.
    for (QObject *c : findChildren<QObject *>()) {
        c->disconnect(this);
        c->removeEventFilter(this);
    }
}

// Null for a field without an entry in m_fields. updateField accepts that, but arrowClick
// dereferences the result, so a field listed in kArrows needs its line edit there too.
QLineEdit *PlotSettingsWndw::field(Field f) const
{
    return m_fields.value(int(f));
}

void PlotSettingsWndw::bindHandlers()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        // The hash is keyed by the Field value as an int. The lambdas capture f by value, since
        // the iterator is gone when a signal arrives.
        const Field f = Field(it.key());
        connect(it.value(), &QLineEdit::textChanged, this, [this, f] { fieldTextChange(f); });
        connect(it.value(), &QLineEdit::editingFinished, this,
                [this, f] { fieldEditingFinished(f); });
    }
    for (const auto &a : kArrows) {
        auto *arrows = control<UpDownArrows>(a.arrows);
        const Field f = a.field;
        connect(arrows, &UpDownArrows::up, this, [this, f] { arrowClick(f, true); });
        connect(arrows, &UpDownArrows::down, this, [this, f] { arrowClick(f, false); });
    }
    for (const auto &c : kChecks) {
        QCheckBox *box = control<QCheckBox>(c.box);
        connect(box, &QCheckBox::toggled, this, [this, box] { checkAction(box); });
    }
    for (const auto &r : kRadios) {
        QRadioButton *button = control<QRadioButton>(r.button);
        connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
            // Choosing one button of a pair also makes the other emit toggled, with false. Only
            // the button going on carries the value to store.
            if (on)
                radioAction(button);
        });
    }
    for (const auto &s : kSwatches) {
        const QString name = QLatin1String(s.swatch);
        // A swatch has one callback rather than a signal, so this assignment replaces any earlier
        // one.
        control<ColourSwatch>(s.swatch)->pressed = [this, name] { pickColour(name); };
    }
    connect(control<QCheckBox>("DataIndexEnableCheckBox"), &QCheckBox::toggled, this,
            &PlotSettingsWndw::DataIndexEnableCheckBox_Action);
    connect(control<QComboBox>("DataIndexMenu"), &QComboBox::currentIndexChanged, this,
            &PlotSettingsWndw::DataIndexMenu_Change);
    // The two colour buttons act as the mouse goes down.
    connect(control<QPushButton>("DefaultColors"), &QPushButton::pressed, this,
            &PlotSettingsWndw::ResetColors);
    connect(control<QPushButton>("AllBlack"), &QPushButton::pressed, this,
            &PlotSettingsWndw::SetAllBlack);
    const struct
    {
        const char *button;
        void (PlotSettingsWndw::*action)();
    } buttons[] = {
        {"OKButton", &PlotSettingsWndw::OKButton_Action},
        {"CancelButton", &PlotSettingsWndw::CancelButton_Action},
        {"DefaultButton", &PlotSettingsWndw::DefaultButton_Action},
        {"DataIndexCopy", &PlotSettingsWndw::DataIndexCopy_Action},
        {"DataIndexRecover", &PlotSettingsWndw::DataIndexRecover_Action},
        {"DataIndexReset", &PlotSettingsWndw::DataIndexReset_Action},
        {"PictureButton", &PlotSettingsWndw::PictureButton_Action},
        {"PictureSaveSettings", &PlotSettingsWndw::PictureSaveSettings_Action},
        {"PictureLoadSettings", &PlotSettingsWndw::PictureLoadSettings_Action},
        {"InitPictureBtn", &PlotSettingsWndw::InitPictureBtn_Action},
        {"DataButton", &PlotSettingsWndw::DataButton_Action},
    };
    // clicked carries a bool that these handlers do not take; Qt allows a slot with fewer
    // parameters than its signal.
    for (const auto &b : buttons)
        connect(control<QPushButton>(b.button), &QPushButton::clicked, this, b.action);
}

// ---- life cycle ------------------------------------------------------------------------------

void PlotSettingsWndw::Event_Open()
{
    Init();
    m_saved = PlotSettingsCore::PushSettings();
    // UpdateAll leaves the swatches out, hence the separate fillSwatches after it. UpdateColors
    // would fill them too, but would also post a redraw that opening does not need.
    UpdateAll();
    fillSwatches(); // each swatch shows its colour as it opens
}

void PlotSettingsWndw::Init()
{
    m_dirty.clear();
    // UpdateAll does not touch this label: it is set here on opening and again by checkAction when
    // gPlotNTCPasBED changes.
    UpdateXaxisLabel();
}

// Makes the controls show the settings after these changed behind them. Field texts are written
// under m_refreshing, the buttons and the menu with their signals blocked, so nothing shown here
// is stored back. The swatches and the x axis label are not included.
void PlotSettingsWndw::UpdateAll()
{
    UpdateBtns();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        updateField(Field(it.key()));
    UpdateDTState();
    UpdateGamma();
    // The menu shows the set that Draw, Copy and Recover act on.
    const qint32 index = PlotSettingsCore::ClampPlotDataIndex();
    QComboBox *menu = control<QComboBox>("DataIndexMenu");
    // A menu opened and closed without a choice leaves its mark in m_dirty. With signals on,
    // setCurrentIndex could then run DataIndexMenu_Change as if the user had chosen this entry.
    const QSignalBlocker block(menu);
    menu->setCurrentIndex(index);
}

void PlotSettingsWndw::UpdateBtns()
{
    // The rollback puts back the former value on leaving, not plain false, so a refresh nested in
    // another one does not end the outer guard early.
    const QScopedValueRollback<bool> guard(m_refreshing, true);
    for (const auto &c : kChecks) {
        QCheckBox *box = control<QCheckBox>(c.box);
        const QSignalBlocker block(box);
        box->setChecked(*c.setting);
    }
    // Only the button being set is blocked. In an exclusive group Qt may switch its partner off as
    // a result; the toggled(false) this emits is dropped by the handler in bindHandlers.
    for (const auto &r : kRadios) {
        QRadioButton *button = control<QRadioButton>(r.button);
        const QSignalBlocker block(button);
        // Both buttons of a pair read the same switch: with gPlotAutoX false, XRangeAuto compares
        // false with true and is off, XRangeManual compares false with false and is on.
        button->setChecked(*r.setting == r.value);
    }
    UpdateDataIndexEnableCheckBox();
}

// This box is not in kChecks because its target moves: it shows the enable flag of the set chosen
// in the menu, and has to be read again whenever the choice or that flag changes.
void PlotSettingsWndw::UpdateDataIndexEnableCheckBox()
{
    const qint32 index = PlotSettingsCore::ClampPlotDataIndex();
    QCheckBox *box = control<QCheckBox>("DataIndexEnableCheckBox");
    const QSignalBlocker block(box);
    box->setChecked(Module1::gIsoEffectPlotData[index].enable);
}

void PlotSettingsWndw::UpdateColors()
{
    fillSwatches();
    redrawPlot();
}

void PlotSettingsWndw::fillSwatches()
{
    for (const auto &s : kSwatches)
        control<ColourSwatch>(s.swatch)->setFill(*s.setting);
}

// The ratio is computed from the stored settings, not from the field texts, so a new value must be
// stored before this is called.
void PlotSettingsWndw::UpdateGamma()
{
    control<QLabel>("GARatioField")
        ->setText(Format(PlotSettingsCore::Gamma(), QStringLiteral("##.00000")));
}

// DT can be edited only while GetUse2AB is false for the current gAcuteEffects. While it is true
// the three controls are locked, and afterStore renews the DT text after a change of AlphaBeta.
void PlotSettingsWndw::UpdateDTState()
{
    const bool free = !Module1::GetUse2AB(Module1::gAcuteEffects);
    for (const char *n : {"DTCanvas", "DTField", "DTArrows"})
        findChild<QWidget *>(QLatin1String(n))->setEnabled(free);
}

void PlotSettingsWndw::UpdateXaxisLabel()
{
    QLabel *label = control<QLabel>("XAxisLabel");
    label->setText(
        PlotSettingsCore::XAxisLabel(Module1::gWhichPlot, Module1::gPlotNTCPasBED, label->text()));
}

void PlotSettingsWndw::UpdateWindow()
{
    // repaint() paints at once, where update() would wait for the event loop; arrowClick ends with
    // it so that each step is seen even when clicks follow quickly.
    repaint();
}

// ---- text fields and arrows ------------------------------------------------------------------

void PlotSettingsWndw::updateField(Field f)
{
    QLineEdit *edit = field(f);
    if (!edit)
        return;
    // The rounded text is only shown: its change handler stores nothing.
    const QScopedValueRollback<bool> guard(m_refreshing, true);
    edit->setText(PlotSettingsCore::fieldText(f));
}

void PlotSettingsWndw::fieldTextChange(Field f)
{
    // Text written by updateField comes through here as well and must stop before it is checked or
    // stored.
    if (m_refreshing)
        return;
    double value = 0;
    const QString name = field(f)->objectName();
    // Values are stored while the user types, so the setting from before the first change is kept
    // aside. Typing 250 over 100 can store 2 and 25 on the way; m_editStart still holds 100,
    // because an existing entry is not overwritten.
    if (m_dirty.contains(name) && !m_editStart.contains(int(f)))
        m_editStart.insert(int(f), PlotSettingsCore::fieldValue(f));
    switch (PlotSettingsCore::checkText(f, field(f)->text(), value)) {
    // Nothing is stored, but the mark and the remembered start stay, so the next key carries on
    // the same edit.
    case Verdict::Incomplete:
        return;
    case Verdict::Reject:
        Msg::beep();
        // The field goes back to the last stored value, which may be an earlier stage of this
        // edit. The setText inside re-enters this method and ends at the m_refreshing test.
        updateField(f);
        if (f == Field::DT || f == Field::DTk)
            UpdateGamma();
        return;
    case Verdict::Accept:
        break;
    }
    // A range that would run backwards waits for more keys ("1" on the way to 100); the end
    // of the edit refuses it.
    if (PlotSettingsCore::reversedRange(f, value))
        return;
    // Text that arrived without a key or mouse press on the field has been checked by now but is
    // not stored.
    if (!m_dirty.contains(name))
        return;
    // One mark allows one store; the next key press sets it again in eventFilter before the text
    // changes.
    m_dirty.remove(name);
    PlotSettingsCore::storeFieldValue(f, value);
    afterStore(f);
}

void PlotSettingsWndw::fieldEditingFinished(Field f)
{
    double value = 0;
    // With no change recorded, the current setting serves as the one to return to. It has to be
    // read before the entry is removed, and the entry goes now so that the next edit records its
    // own start.
    const double before = m_editStart.value(int(f), PlotSettingsCore::fieldValue(f));
    m_editStart.remove(int(f));
    if (PlotSettingsCore::checkText(f, field(f)->text(), value) != Verdict::Accept) {
        // A number left unfinished ("0." where 0 is refused) shows the setting again.
        updateField(f);
        return;
    }
    // A range that runs upwards needs no store here, as fieldTextChange stored the value while it
    // was typed. A held-back one is refused: with a lower end of 50, an upper end of 100 retyped
    // as 1 comes back as 100.
    if (const std::optional<QString> problem = PlotSettingsCore::reversedRange(f, value))
        refuseRange(f, before, *problem);
}

// Unlike the rest of the dialog, a range that does not run upwards is refused with a message:
// the plots would draw an empty frame from it. The setting from before the edit comes back.
void PlotSettingsWndw::refuseRange(Field f, double kept, const QString &problem)
{
    // The setting may have moved during the edit, so leaving it alone is not enough. With a lower
    // end of 50 and an upper end of 100, typing 60 stores 60; deleting the 0 leaves 6, which is
    // held back. Kept is then 100 while the setting is 60.
    PlotSettingsCore::storeFieldValue(f, kept);
    // fieldTextChange returns before clearing the mark when it holds a range back, so it is
    // cleared here.
    m_dirty.remove(field(f)->objectName());
    updateField(f);
    redrawPlot();
    // Last: the box takes the focus, which ends the edit once more, now on the kept value.
    Msg::show(problem, QStringLiteral("The value was not taken."), Msg::Icon::Warning);
}

// Steps from the stored setting, not from the text, so a half-typed number is dropped when the
// result is written to the field. No mark is needed, since the arrows' signals call this directly.
void PlotSettingsWndw::arrowClick(Field f, bool up)
{
    const bool control = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    // The result comes rounded to the field's pattern: the plot and the plan use what it shows.
    const double value
        = PlotSettingsCore::arrowResult(f, PlotSettingsCore::fieldValue(f), up, control);
    // A click ends any typing in progress: if the step is refused, the value to keep is the
    // setting just before the click, not the one before the typing.
    m_editStart.remove(int(f));
    if (const std::optional<QString> problem = PlotSettingsCore::reversedRange(f, value)) {
        refuseRange(f, PlotSettingsCore::fieldValue(f), *problem);
        return;
    }
    PlotSettingsCore::storeFieldValue(f, value);
    m_dirty.remove(field(f)->objectName());
    updateField(f);
    afterStore(f);
    UpdateWindow();
}

// What a stored value of a field brings about besides itself.
void PlotSettingsWndw::afterStore(Field f)
{
    const bool acute = Module1::gAcuteEffects;
    if (isBiology(f)) {
        UpdateGamma();
        // In this mode the DT shown can change with AlphaBeta, and the user cannot correct it in
        // the locked field, so its text is read again.
        if (f == Field::AlphaBeta && Module1::GetUse2AB(acute))
            updateField(Field::DT);
    }
    redrawPlot();
    if (!isBiology(f))
        return;
    // The plan window shows the tissue typed here, and the plan is recalculated with it.
    const PlanNotices::Batch batch;
    // The batch above lives to the end of the method and so spans the hook, the notice and the
    // recalculation. Alpha and DTk skip the hook and the notice and only recalculate.
    if (f == Field::AlphaBeta)
        WindowHooks::call(WindowHooks::plan().validateABRatio);
    if (f == Field::AlphaBeta || f == Field::DT)
        PlanNotices::post(PlanNotices::TissueFields);
    recalculatePlan();
}

void PlotSettingsWndw::recalculatePlan()
{
    PlanCore::HandleTRChanged();
}

// ---- check boxes, radio buttons and the curve menu -------------------------------------------

void PlotSettingsWndw::checkAction(QCheckBox *box)
{
    const QString name = box->objectName();
    if (m_refreshing || !m_dirty.contains(name)) {
        UpdateBtns(); // a change that came from no click shows the setting again
        return;
    }
    m_dirty.remove(name);
    for (const auto &c : kChecks) {
        if (name != QLatin1String(c.box))
            continue;
        // The box's new state: a click or a key toggles it once from what UpdateBtns showed.
        *c.setting = box->isChecked();
        // The axis label depends on this switch, and UpdateBtns does not renew it.
        if (c.setting == &Module1::gPlotNTCPasBED)
            UpdateXaxisLabel();
    }
    UpdateBtns();
    redrawPlot();
}

void PlotSettingsWndw::radioAction(QRadioButton *button)
{
    const QString name = button->objectName();
    // A button that went on without its own mark stores nothing; UpdateBtns moves the choice back
    // to what the setting says.
    if (m_refreshing || !m_dirty.contains(name)) {
        UpdateBtns();
        return;
    }
    m_dirty.remove(name);
    // The value comes from the table, not from the button's state: choosing YRangeManual writes
    // false to gPlotAutoY.
    for (const auto &r : kRadios)
        if (name == QLatin1String(r.button))
            *r.setting = r.value;
    UpdateBtns();
    redrawPlot();
}

void PlotSettingsWndw::DataIndexMenu_Change()
{
    QComboBox *menu = control<QComboBox>("DataIndexMenu");
    if (!m_dirty.contains(menu->objectName())) {
        // Putting the index back would emit currentIndexChanged and enter this method again.
        const QSignalBlocker block(menu);
        menu->setCurrentIndex(PlotSettingsCore::ClampPlotDataIndex());
        return;
    }
    m_dirty.remove(menu->objectName());
    // The menu's row is used directly as the index into gIsoEffectPlotData, so the entries must
    // stand in the order of the sets.
    Module1::gPlotDataIndex = menu->currentIndex();
    UpdateDataIndexEnableCheckBox();
    redrawPlot();
}

void PlotSettingsWndw::DataIndexEnableCheckBox_Action()
{
    QCheckBox *box = control<QCheckBox>("DataIndexEnableCheckBox");
    // A toggle without a mark is undone by showing the set's flag again, as checkAction does for
    // the boxes in kChecks.
    if (!m_dirty.contains(box->objectName())) {
        UpdateDataIndexEnableCheckBox();
        return;
    }
    m_dirty.remove(box->objectName());
    const qint32 index = PlotSettingsCore::ClampPlotDataIndex();
    Module1::gIsoEffectPlotData[index].enable = box->isChecked();
    UpdateDataIndexEnableCheckBox();
    redrawPlot();
}

// ---- curve sets ------------------------------------------------------------------------------

void PlotSettingsWndw::DataIndexCopy_Action()
{
    const qint32 index = PlotSettingsCore::ClampPlotDataIndex();
    PlotSettingsCore::SavePlotData();
    // Set after SavePlotData, so the flag ends up on whatever the save wrote into the set.
    Module1::gIsoEffectPlotData[index].enable = true;
    UpdateDataIndexEnableCheckBox();
    redrawPlot();
}

void PlotSettingsWndw::DataIndexRecover_Action()
{
    // On false the controls and the plan are left as they are, and only the message appears.
    if (!PlotSettingsCore::RecoverPlotData()) {
        Msg::show(PlotSettingsCore::EmptySetMessage(Module1::gPlotDataIndex));
        return;
    }
    // UpdateAll does not fill the swatches, so UpdateColors has to follow; the redraw it posts
    // covers both.
    UpdateAll();
    UpdateColors();
    // The course and tissue biology came back: the plan window shows it and recalculates.
    const PlanNotices::Batch batch;
    // The same steps, in the same order, as afterStore takes for a new AlphaBeta.
    WindowHooks::call(WindowHooks::plan().validateABRatio);
    PlanNotices::post(PlanNotices::TissueFields);
    recalculatePlan();
}

void PlotSettingsWndw::DataIndexReset_Action()
{
    PlotSettingsCore::ResetAllSets();
    // Of the dialog's controls only this box shows something held in a set, so nothing else needs
    // refreshing.
    UpdateDataIndexEnableCheckBox();
    redrawPlot();
}

// ---- background picture and data points ------------------------------------------------------

void PlotSettingsWndw::PictureButton_Action()
{
    WindowHooks::call(PlotSettingsCore::fileActions().loadPicture);
    redrawPlot();
}

void PlotSettingsWndw::PictureSaveSettings_Action()
{
    WindowHooks::call(PlotSettingsCore::fileActions().savePictureSettings);
}

void PlotSettingsWndw::PictureLoadSettings_Action()
{
    WindowHooks::call(PlotSettingsCore::fileActions().loadPictureSettings);
    // Until this call the controls still show the values from before the load.
    UpdateAll();
    redrawPlot();
}

void PlotSettingsWndw::InitPictureBtn_Action()
{
    PlotSettingsCore::InitBkgPicture();
    UpdateAll();
    redrawPlot();
}

void PlotSettingsWndw::DataButton_Action()
{
    WindowHooks::call(PlotSettingsCore::fileActions().loadDataPoints);
    redrawPlot();
}

// ---- colours ---------------------------------------------------------------------------------

void PlotSettingsWndw::pickColour(const QString &swatch)
{
    for (const auto &s : kSwatches) {
        if (swatch != QLatin1String(s.swatch))
            continue;
        const QString prompt = QString::fromLatin1(s.prompt);
        std::optional<QColor> chosen;
        if (colourPicker()) {
            chosen = colourPicker()(*s.setting, prompt);
        } else {
            // The dialog returns an invalid colour when cancelled. Leaving chosen empty then makes
            // both kinds of picker report a cancel in the same way.
            const QColor c = QColorDialog::getColor(*s.setting, this, prompt);
            if (c.isValid())
                chosen = c;
        }
        // A picker that was set from outside may also return an invalid colour; that counts as a
        // cancel, and the setting, swatch and plot stay unchanged.
        if (!chosen || !chosen->isValid())
            return;
        *s.setting = chosen->toRgb();
        control<ColourSwatch>(s.swatch)->setFill(*s.setting);
        redrawPlot();
        return;
    }
}

void PlotSettingsWndw::ResetColors()
{
    PlotSettingsCore::ResetColors();
    UpdateColors();
}

void PlotSettingsWndw::SetAllBlack()
{
    PlotSettingsCore::SetAllBlack();
    UpdateColors();
}

// ---- dialog buttons --------------------------------------------------------------------------

void PlotSettingsWndw::OKButton_Action()
{
    // Accepted edits are already in the settings, so there is nothing left to write.
    closeDialog(true);
}

void PlotSettingsWndw::CancelButton_Action()
{
    // The settings come back first, because the refresh, the redraw and the recalculation below
    // all read them.
    PlotSettingsCore::PopSettings(m_saved);
    UpdateAll();
    redrawPlot();
    // The biology is back as it was: the plan window shows it and recalculates.
    const PlanNotices::Batch batch;
    WindowHooks::call(WindowHooks::plan().validateABRatio);
    PlanNotices::post(PlanNotices::TissueFields);
    recalculatePlan();
    // Closing comes last: the steps above still use the controls, and closing ends the dialog's
    // life.
    closeDialog(false);
}

void PlotSettingsWndw::DefaultButton_Action()
{
    PlotSettingsCore::SetDefaults();
    UpdateAll();
    redrawPlot();
}

void PlotSettingsWndw::closeDialog(bool ok)
{
    // Has to be set before done(), since closeEvent refuses any close while it is false.
    m_closing = true;
    // done() is called directly because reject() is overridden to do nothing; Cancel could not
    // close the dialog through it.
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void PlotSettingsWndw::reject()
{
    // Escape and the window system's close close nothing; only OK and Cancel do.
}

void PlotSettingsWndw::closeEvent(QCloseEvent *event)
{
    // ignore() tells Qt that the close is refused, and the window stays open.
    if (!m_closing)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void PlotSettingsWndw::keyPressEvent(QKeyEvent *event)
{
    // QDialog would press the default button on Return or Enter and call reject() on Escape.
    // Accepting the event without the base class prevents that and keeps the key from going on to
    // the parent. A line edit has already ended its edit on Return before the key arrives here.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// ---- user-action flags -----------------------------------------------------------------------

bool PlotSettingsWndw::eventFilter(QObject *watched, QEvent *event)
{
    // An event for which this is true is dropped before it can set a mark or reach the control.
    if (UserActionFlags::changesWithoutFlag(watched, event))
        return true;
    const QEvent::Type type = event->type();
    // Only presses set marks. The filter sees a press before the control does, so the mark is in
    // place when the control emits its change signal.
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const QString name = watched->objectName();
    if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
        // A mouse press counts as well, since text can be pasted with the mouse alone. The mark is
        // set before the key is filtered, so a swallowed key leaves it too.
        m_dirty.insert(name);
        if (type == QEvent::KeyPress) {
            const Field f = PlotSettingsCore::fieldNamed(name);
            const auto &key = *static_cast<QKeyEvent *>(event);
            // Count is the answer for a name that belongs to no field. It has no definition to
            // look up, so such an edit gets its keys unfiltered.
            if (f != Field::Count && keySwallowed(PlotSettingsCore::fieldDef(f).filter, key))
                return true;
        }
        Q_UNUSED(edit);
    } else if (qobject_cast<QAbstractButton *>(watched) || qobject_cast<QComboBox *>(watched)) {
        if (type == QEvent::MouseButtonPress)
            m_dirty.insert(name);
        else {
            // Only the keys that change the control are its user's action.
            const int key = static_cast<QKeyEvent *>(event)->key();
            // In a combo box arrows and letters can choose an entry, so there any key counts. On a
            // button only Space does: a mark left by Tab would let a later change made by code
            // pass for a click.
            if (key == Qt::Key_Space || qobject_cast<QComboBox *>(watched))
                m_dirty.insert(name);
        }
    }
    // Marking does not consume the event: it goes on to the control, whose change handler then
    // finds the mark.
    return QDialog::eventFilter(watched, event);
}

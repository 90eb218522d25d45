/*
 * Shows and edits the regimen held in Module1::gAlt, with its figures and warnings taken from
 * ESCCore. User input passes through eventFilter, which sets the control's dirty flag, and then
 * through the widget's own signal to a handler connected in bindEvents. Changes of the plan come
 * back through planChanged, which rewrites the menus, the visibility of controls and then the
 * values. Those rewrites run under a guard on m_refreshing and leave out the field named by
 * m_typedField. The banner is painted separately: refreshBanner marks what changed, and the canvas
 * calls UpdateAlt2 to draw it.
 */
#include "esc/ESCWndw.h"

#include "esc/KeptPanelStyle.h"
#include "esc/core/ESCBanner.h"
#include "esc/core/ESCPage.h"
#include "esc/core/ESCSolver.h"
#include "esc/core/ESCTexts.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "planwindow/core/CourseEdit.h"
#include "radiobiology/Radiobiology.h"
#include "widgets/ChangedOnly.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/NumericInput.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Text and base colour go together, so that a warning pair such as white on light red is replaced
// as a pair and no white text stays on a white field.
void setFieldColours(QWidget *w, const QColor &text, const QColor &base)
{
    ChangedOnly::setColour(w, QPalette::Text, text);
    ChangedOnly::setColour(w, QPalette::Base, base);
}

} // namespace

// The order matters: the kept style and bindEvents need the widgets that CreateControls makes, and
// Event_Open writes into them, so it comes last. The signals are connected by then, so changes
// made while opening already reach the handlers.
ESCWndw::ESCWndw()
{
    setObjectName(QStringLiteral("ESCWndw"));
    Layout();
    CreateControls();
    m_targetBEDStyle = KeptPanelStyle::install(AltTargetBED());
    bindEvents();

    {
        using namespace PlanNotices;
        // The mask is a complement: the window hears of the parts that are not listed. Notices
        // that arrive while it is hidden are collected, so its fields can lag behind gAlt until
        // they are caught up.
        m_notices
            = PlanListener::listen(this, &ESCWndw::planChanged, PlanListener::WhileHidden::Collect,
                                   ~Parts(PatientList | Outlook | ShownDocument | PlotSettings
                                          | Tolerance | PageSetup | Database | PlotSize));
    }
    WindowHooks::ESCWindow &hooks = WindowHooks::esc();
    hooks.invalidatePreset = WindowFrame::hook(this, &ESCWndw::InvalidatePreset);
    // The hook may outlive the window, so it holds a QPointer and answers with an empty string
    // once the window is gone.
    hooks.numFractionsText = [w = QPointer<ESCWndw>(this)] {
        if (!w)
            return QString();
        // Collected notices are delivered first; otherwise a hidden window would hand out the
        // fraction count of its last refresh.
        w->m_notices->catchUp();
        return w->AltNumFractions()->text();
    };
    // altNFDirty goes along with the text because typing from outside does not pass through the
    // field's events, where eventFilter would set the flag.
    hooks.typeNumFractions = [w = QPointer<ESCWndw>(this)](const QString &text) {
        if (w)
            UserActionFlags::typeInto(w->AltNumFractions(), w->altNFDirty, text);
    };
    hooks.position = WindowFrame::positionHooks(this, false);
    ESCCore::RegisterESCPage();

    Event_Open();
}

ESCWndw::~ESCWndw()
{
    // The hook set is one shared object and is emptied as a whole, which presumes a single ESCWndw
    // at a time.
    WindowHooks::esc() = {};
    ESCCore::UnregisterESCPage();
}

#define ESC_ACCESSOR_DEF(name, type)                                                               \
    type *ESCWndw::name() const                                                                    \
    {                                                                                              \
        return m_##name;                                                                           \
    }
// Expands to one getter per entry of ESC_CONTROLS: the entry for AltTitle defines
// ESCWndw::AltTitle(), which returns m_AltTitle. A control added to that list gets its accessor
// here without further code.
ESC_CONTROLS(ESC_ACCESSOR_DEF)
#undef ESC_ACCESSOR_DEF

// ---- events --------------------------------------------------------------------------------

void ESCWndw::bindEvents()
{
    // textChanged also fires when the program sets a text, unlike textEdited, so these handlers
    // run during showAlt as well. The dirty flags and m_refreshing are what tells a user's entry
    // from a refresh.
    connect(AltTitle(), &QLineEdit::textChanged, this, [this] { AltTitle_TextChange(); });
    connect(AltNumFractions(), &QLineEdit::textChanged, this,
            [this] { AltNumFractions_TextChange(); });
    connect(AltTime(), &QLineEdit::textChanged, this, [this] { AltTime_TextChange(); });
    connect(AltRBE(), &QLineEdit::textChanged, this, [this] { AltRBE_TextChange(); });
    connect(AltTargetBED(), &QLineEdit::textChanged, this, [this] { AltTargetBED_TextChange(); });
    connect(AltDoseRxPct(), &QLineEdit::textChanged, this, [this] { AltDoseRxPct_TextChange(); });
    connect(AltDoseTxPct(), &QLineEdit::textChanged, this, [this] { AltDoseTxPct_TextChange(); });
    for (QLineEdit *edit : {AltDoseRxPct(), AltDoseTxPct()})
        connect(edit, &QLineEdit::editingFinished, this,
                [this, edit] { percentageEditEnded(edit); });
    // Return or loss of focus ends an entry; the start kept for it is dropped, so that the next
    // entry in either field begins afresh.
    for (QLineEdit *edit : {AltNumFractions(), AltTime()})
        connect(edit, &QLineEdit::editingFinished, this, [this] { m_entryStart.reset(); });

    // currentIndexChanged is emitted for setCurrentIndex too, so UpdateAltCourseBtns triggers the
    // menu handlers whenever it moves a row.
    connect(AltPresetMenu(), &QComboBox::currentIndexChanged, this,
            [this] { AltPresetMenu_Change(); });
    connect(AltCourseTypemenu(), &QComboBox::currentIndexChanged, this,
            [this] { AltCourseTypemenu_Change(); });
    connect(AltIsotopeMenu(), &QComboBox::currentIndexChanged, this,
            [this] { AltIsotopeMenu_Change(); });
    connect(AltTxDaysPerWkMenu(), &QComboBox::currentIndexChanged, this,
            [this] { AltTxDaysPerWkMenu_Change(); });

    // clicked: a user's toggle only, never a value written by the program.
    connect(AltBIDCheckBox(), &QCheckBox::clicked, this, [this] { AltBIDCheckBox_Action(); });
    connect(AltMatchTRCheckBox(), &QCheckBox::clicked, this,
            [this] { AltMatchTRCheckBox_Action(); });
    connect(AltStartDayCheckBox(), &QCheckBox::clicked, this,
            [this] { AltStartDayCheckBox_Action(); });
    connect(AltBiologyBtn(), &QPushButton::clicked, this, [this] { AltBiologyBtn_Action(); });
    connect(PrintBtn(), &QPushButton::clicked, this, [this] { PrintBtn_Action(); });
    connect(KLVWndwBtn(), &QPushButton::clicked, this, [this] { KLVWndwBtn_Action(); });
    connect(OKButton(), &QPushButton::clicked, this, [this] { OKButton_Action(); });
    connect(PreviewBtn(), &QPushButton::clicked, this, [this] { PreviewBtn_Action(); });

    // Pairs the arrows with their member functions, so that a new pair of arrows needs one row
    // here and no further connect.
    const struct
    {
        UpDownArrows *arrows;
        void (ESCWndw::*up)();
        void (ESCWndw::*down)();
    } arrows[] = {
        {AltNumFracArrows(), &ESCWndw::AltNumFracArrows_Up, &ESCWndw::AltNumFracArrows_Down},
        {AltTimeArrows(), &ESCWndw::AltTimeArrows_Up, &ESCWndw::AltTimeArrows_Down},
        {AltRBEArrows(), &ESCWndw::AltRBEArrows_Up, &ESCWndw::AltRBEArrows_Down},
        {AltTargetBEDArrows(), &ESCWndw::AltTargetBEDArrows_Up, &ESCWndw::AltTargetBEDArrows_Down},
        {AltDoseTxPctArrows(), &ESCWndw::AltDoseTxPctArrows_Up, &ESCWndw::AltDoseTxPctArrows_Down},
        {AltDoseRxPctArrows(), &ESCWndw::AltDoseRxPctArrows_Up, &ESCWndw::AltDoseRxPctArrows_Down},
    };
    for (const auto &a : arrows) {
        // The member pointer is copied into the lambda, because the table is a local that no
        // longer exists when an arrow is pressed.
        connect(a.arrows, &UpDownArrows::up, this, [this, f = a.up] { (this->*f)(); });
        connect(a.arrows, &UpDownArrows::down, this, [this, f = a.down] { (this->*f)(); });
    }

    AltTitlePopupArrow()->construct
        = [this](QMenu *menu) { AltTitlePopupArrow_ConstructContextualMenu(menu); };
    // This arrow has no row in eventFilter's table, so its flag is set here on the press, before
    // an item of its menu can be triggered.
    connect(AltTitlePopupArrow(), &PopupArrow::pressed, this,
            [this] { altTitleDisclosureDirty = true; });
    connect(AltTitlePopupArrow(), &PopupArrow::triggered, this,
            [this](QAction *item) { AltTitlePopupArrow_ContextualMenuAction(item); });

    AltBEDCanvas()->paint = [this](QPainter &g) { UpdateAlt2(&g); };
}

// Marks the control as changed by the user before the widget itself sees the event, so the flag is
// already set when the resulting signal runs its handler. Returning true stops the event; the
// other paths pass it on to QMainWindow.
bool ESCWndw::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (UserActionFlags::changesWithoutFlag(watched, event))
        return true;
    // The second press of a quick pair comes as a double click; an edit from the Edit menu
    // is the user's as much as its key.
    if (!UserActionFlags::isUserAction(event))
        return QMainWindow::eventFilter(watched, event);

    enum class Filter { None, Numeric, Integer };
    const struct
    {
        // Each row ties a control to its flag, by pointer to member, and to the key filter of its
        // field. A new editable control needs a row here and a reset in Init.
        QWidget *control;
        bool ESCWndw::*flag;
        Filter filter;
    } bindings[] = {
        {AltBIDCheckBox(), &ESCWndw::altBIDDirty, Filter::None},
        {AltCourseTypemenu(), &ESCWndw::altCourseTypeDirty, Filter::None},
        {AltIsotopeMenu(), &ESCWndw::altIsotopeDirty, Filter::None},
        {AltMatchTRCheckBox(), &ESCWndw::altMatchTRDirty, Filter::None},
        {AltNumFractions(), &ESCWndw::altNFDirty, Filter::Integer},
        {AltPresetMenu(), &ESCWndw::altPresetMenuDirty, Filter::None},
        {AltRBE(), &ESCWndw::altRBEDirty, Filter::Numeric},
        {AltTargetBED(), &ESCWndw::altTargetBEDDirty, Filter::Numeric},
        {AltTime(), &ESCWndw::altTimeDirty, Filter::Numeric},
        {AltTitle(), &ESCWndw::altTitleDirty, Filter::None},
        {AltTxDaysPerWkMenu(), &ESCWndw::altTxDaysPerWkDirty, Filter::None},
        {AltStartDayCheckBox(), &ESCWndw::altStartDirty, Filter::None},
        {AltDoseRxPct(), &ESCWndw::altDoseRxPctDirty, Filter::Numeric},
        {AltDoseTxPct(), &ESCWndw::altDoseTxPctDirty, Filter::Numeric},
    };
    for (const auto &b : bindings) {
        if (b.control != watched)
            continue;
        // Every key sets the flag, also one the field's filter swallows; a key on a check box
        // or pop-up menu changes it as a click does.
        this->*(b.flag) = true;
        // Filters apply to key presses alone, which also makes the cast to QKeyEvent valid. A true
        // result from PosNumeric or PosInteger means the key is to be swallowed.
        if (type == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((b.filter == Filter::Numeric && Module1::PosNumeric(*key))
                || (b.filter == Filter::Integer && Module1::PosInteger(*key)))
                return true;
        }
        // A control has one row in the table, so the search can end at the first match.
        break;
    }
    // The arrows set their field's flag through their press signal (the handlers).
    return QMainWindow::eventFilter(watched, event);
}

// ---- shell ---------------------------------------------------------------------------------

void ESCWndw::Init()
{
    // Clears the fourteen flags bound in eventFilter and altTitleDisclosureDirty, so that nothing
    // counts as a user's change when the window opens.
    altBIDDirty = altCourseTypeDirty = altIsotopeDirty = altMatchTRDirty = altNFDirty = false;
    altPresetMenuDirty = altRBEDirty = altTargetBEDDirty = altTimeDirty = altTitleDirty = false;
    altTitleDisclosureDirty = altTxDaysPerWkDirty = altStartDirty = false;
    altDoseRxPctDirty = altDoseTxPctDirty = false;
}

void ESCWndw::Event_Open()
{
    // Flags are cleared before the menus are filled, and the regimen is calculated before
    // UpdateAltCourseBtns reads it.
    Init();
    UpdateAltPresetMenu();
    CalcAltRegimen();
    UpdateAltCourseBtns();
}

void ESCWndw::closeEvent(QCloseEvent *event)
{
    // geometry() excludes the window frame, so the stored top and left are those of the client
    // area, not of the title bar.
    const QRect g = geometry();
    Module1::gWindowsStates.ESCWndwTop = g.top();
    Module1::gWindowsStates.ESCWndwLeft = g.left();
    QMainWindow::closeEvent(event);
}

bool ESCWndw::handleMenuItem(const QString &name, int)
{
    // The result tells the caller whether the item was handled here; other names give false.
    if (name == QLatin1String("EditCopyCourse"))
        return _EditCopyCourse_Action();
    return false;
}

bool ESCWndw::_EditCopyCourse_Action()
{
    Module1::gAlt.Copy(Module1::gRegimenClipboard, true);
    // Set after the copy, so the clipboard locks the number of fractions whatever lock gAlt
    // carried.
    Module1::gRegimenClipboard.EBRTLockedField = kLockNumFractions;
    Module1::gRegimenClipboardValid = true;
    return true;
}

// ---- solver and propagation ----------------------------------------------------------------

void ESCWndw::CalcAltRegimen()
{
    ESCCore::CalcAltRegimen(Module1::gAlt);
}

void ESCWndw::SetCourseType(RegimenClass &course, qint32 type)
{
    ESCCore::SetCourseType(course, type);
    // The new course type may bring another RBE. The guard covers just this write, whose
    // textChanged would otherwise look like an entry.
    const RefreshGuard guard(m_refreshing);
    UpdateAltRBE();
}

void ESCWndw::HandleESCChanged()
{
    ESCCore::HandleESCChanged();
}

// ---- display and enabling ------------------------------------------------------------------

void ESCWndw::planChanged(PlanNotices::Parts parts)
{
    // clang-format off
    if (parts & PlanNotices::Presets) UpdateAltPresetMenu();
    // These two run for whichever part was reported; the preset menu alone waits for its own part.
    UpdateAltCourseBtns();
    showAlt();
    // clang-format on
}

// Brings the values in line with gAlt but skips the field being typed in. Without that, a 1 typed
// as the RBE would turn into 1.00 under the cursor before the user could go on to 1.25.
void ESCWndw::showAlt()
{
    const RefreshGuard guard(m_refreshing);
    const auto rewrite = [this](OwnField field) { return field != m_typedField; };
    const bool updateNF = rewrite(kOwnNF), updateTime = rewrite(kOwnTime),
               updateRBE = rewrite(kOwnRBE), updateTargetBED = rewrite(kOwnTargetBED),
               updateRxPct = rewrite(kOwnRxPct), updateTxPct = rewrite(kOwnTxPct);
    const RegimenClass &alt = Module1::gAlt;
    const bool klv = Module1::gModel == kModelKLV;
    ChangedOnly::setText(TargetLabel(),
                         klv ? QStringLiteral("Target KLV:") : QStringLiteral("Target BED:"));
    ChangedOnly::setText(AltMatchTRCheckBox(),
                         klv ? QStringLiteral("Match IMR KLV") : QStringLiteral("Match IMR BED"));
    // The label has just been set for the model, so its text is read back here and the spoken name
    // changes between KLV and BED with it.
    ChangedOnly::setAccessibleName(AltTargetBED(), TargetLabel()->text());

    // Every modality sets both colours, so no warning outlives the modality that raised it.
    ChangedOnly::setColour(AltTotalDose(), QPalette::WindowText,
                           ESCCore::totalDoseWarning(alt) ? ESCCore::kWarningRed
                                                          : Module1::gBlackC);
    // The colours are handled here as well as in UpdateAltNF, since that call is skipped while the
    // count is being typed and the SRS warning has to follow the typing.
    if (alt.type == kSRS)
        setFieldColours(AltNumFractions(),
                        ESCCore::fractionsWarning(alt) ? Module1::gWhiteC : Module1::gBlackC,
                        ESCCore::fractionsWarning(alt) ? Module1::gLightRedC : Module1::gWhiteC);
    else if (alt.type != kSBRT)
        setFieldColours(AltNumFractions(), Module1::gBlackC, Module1::gWhiteC);

    EnableAltTargetBED();
    if (updateTargetBED)
        UpdateAltTargetBED();
    ChangedOnly::setText(AltTotalDose(), ESCCore::totalDoseText(alt));
    const ESCCore::BannerTexts banner = ESCCore::bannerTexts(alt);
    const QString description = banner.title + QLatin1Char('\n') + banner.value + banner.label;
    // The banner is painted, not made of widgets, so its texts are given to screen readers as a
    // description: the title, then value and label on a second line.
    ChangedOnly::setAccessibleDescription(AltBEDCanvas(), description);
    refreshBanner(banner);
    ChangedOnly::setChecked(AltBIDCheckBox(), alt.BID);
    if (updateNF)
        UpdateAltNF();
    UpdateAltThalf();
    UpdateAltDpF();
    if (updateRxPct)
        UpdateAltDoseRxPct();
    if (updateTxPct)
        UpdateAltDoseTxPct();
    UpdateAltDoseRate();
    if (updateTime)
        UpdateAltTime();
    if (updateRBE)
        UpdateAltRBE();
    UpdateAltDays();
    EnablePC();
    UpdateAltPC();
}

void ESCWndw::UpdateAltCourseBtns()
{
    const RefreshGuard guard(m_refreshing);
    const RegimenClass &alt = Module1::gAlt;
    ChangedOnly::setText(AltTitle(), alt.name);
    // A type without an entry in the map falls back to the first row.
    AltCourseTypemenu()->setCurrentIndex(Module1::gCourseTypeToMenu.value(alt.type, 0));
    AltIsotopeMenu()->setCurrentIndex(CourseEdit::GetIsotopeMenuIndex(alt.isotope));
    // A count outside 1..7 selects no row rather than a wrong one.
    const int daysRow = alt.TxDaysPerWk - 1;
    // Rows count from zero: 5 days select row 4, while 0 or 8 give -1 and leave the menu blank.
    AltTxDaysPerWkMenu()->setCurrentIndex(daysRow >= 0 && daysRow < 7 ? daysRow : -1);
    UpdateAltMatchTR();
    UpdateAltStartDay();
    EnableAltTargetBED();
    UpdateAltThalf();
    EnablePC();

    // The start values suit a type without an isotope, and each case states just its differences.
    // LDR keeps the fraction count but drops BID and days and adds dose rate and time; a permanent
    // implant is left with isotope and dose rate.
    bool isotope = false, numF = true, bid = true, dpf = true, rate = false, time = false,
         days = true;
    switch (alt.type) {
    case kHDR:
        isotope = true;
        break;
    case kLDR:
        isotope = true;
        bid = false;
        rate = time = true;
        days = false;
        break;
    case kPerm:
        isotope = true;
        numF = bid = dpf = false;
        rate = true;
        days = false;
        break;
    default:
        break;
    }
    AltIsotopeMenu()->setVisible(isotope);
    AltThalfText()->setVisible(isotope);
    EnableAltNumF(numF, bid);
    EnableAltDpF(dpf);
    AltDRLabel()->setVisible(rate);
    AltDoseRate()->setVisible(rate);
    AltTimeLabel()->setVisible(time);
    AltTime()->setVisible(time);
    AltTimeArrows()->setVisible(time);
    AltTxDaysLabel()->setVisible(days);
    AltTxDaysPerWkMenu()->setVisible(days);
}

void ESCWndw::UpdateAltNF()
{
    const RegimenClass &alt = Module1::gAlt;
    // The warning is evaluated here for whatever type gAlt has, and the colours return to black on
    // white once it no longer applies.
    const bool warn = ESCCore::fractionsWarning(alt);
    setFieldColours(AltNumFractions(), warn ? Module1::gWhiteC : Module1::gBlackC,
                    warn ? Module1::gLightRedC : Module1::gWhiteC);
    ChangedOnly::setText(AltNumFractions(), Format(alt.numFractions, QStringLiteral("-###")));
}

void ESCWndw::UpdateAltTime()
{
    ChangedOnly::setText(AltTime(), Format(Module1::gAlt.time, QStringLiteral("###.00")));
}

void ESCWndw::UpdateAltRBE()
{
    ChangedOnly::setText(AltRBE(), Format(Module1::gAlt.RBE, QStringLiteral("##.00")));
}

void ESCWndw::UpdateAltTargetBED()
{
    const QString text = ESCCore::targetText(Module1::gAlt);
    if (m_targetBEDStyle)
        m_targetBEDStyle->setText(AltTargetBED(), text);
    else
        ChangedOnly::setText(AltTargetBED(), text);
}

void ESCWndw::UpdateAltDoseRxPct()
{
    ChangedOnly::setText(AltDoseRxPct(), Format(Module1::gAlt.doseRxPct, QStringLiteral("###.0")));
}

void ESCWndw::UpdateAltDoseTxPct()
{
    ChangedOnly::setText(AltDoseTxPct(), Format(Module1::gAlt.doseTxPct, QStringLiteral("###.0")));
}

void ESCWndw::UpdateAltDoseRate()
{
    ChangedOnly::setText(AltDoseRate(), Format(Module1::gAlt.doseRate, QStringLiteral("###.00")));
}

void ESCWndw::UpdateAltDpF()
{
    const RegimenClass &alt = Module1::gAlt;
    // The colour is set on each refresh, so the red goes away with the warning. It marks the
    // prescribed dose per fraction; the second text has no warning colour.
    const QColor colour = ESCCore::rxFractionWarning(alt) ? ESCCore::kWarningRed : Module1::gBlackC;
    ChangedOnly::setColour(AltDosePerFraction(), QPalette::Text, colour);
    ChangedOnly::setPlainText(AltDosePerFraction(), ESCCore::rxFractionText(alt));
    ChangedOnly::setPlainText(AltDpF2Label(), ESCCore::doseFractionText(alt));
}

void ESCWndw::UpdateAltDays()
{
    ChangedOnly::setText(AltDaysText(), ESCCore::daysText(Module1::gAlt));
}

void ESCWndw::UpdateAltThalf()
{
    ChangedOnly::setText(AltThalfText(), CourseEdit::ThalfText(Module1::gAlt.isotope));
}

void ESCWndw::UpdateAltPC()
{
    ChangedOnly::setText(AltPC(), ESCCore::correctionText(Module1::gAlt));
}

void ESCWndw::UpdateAltMatchTR()
{
    ChangedOnly::setChecked(AltMatchTRCheckBox(), Module1::gAlt.matchTR);
}

void ESCWndw::UpdateAltStartDay()
{
    ChangedOnly::setChecked(AltStartDayCheckBox(), Module1::gAlt.autoStart);
}

void ESCWndw::EnableAltTargetBED()
{
    // With matching on, the target is not the user's to type, so the field and its arrows are
    // disabled together.
    const bool typed = !Module1::gAlt.matchTR;
    AltTargetBED()->setEnabled(typed);
    AltTargetBEDArrows()->setEnabled(typed);
}

void ESCWndw::EnablePC()
{
    // Without proliferation in the model the correction is greyed out, though UpdateAltPC still
    // writes its text.
    AltPC()->setEnabled(Module1::gInclProlif);
}

void ESCWndw::EnableAltNumF(bool showNumF, bool showBID)
{
    AltNumFLabel()->setVisible(showNumF);
    // The casts give the list a single element type, as the two controls are of different classes.
    for (QWidget *w :
         {static_cast<QWidget *>(AltNumFractions()), static_cast<QWidget *>(AltNumFracArrows())}) {
        w->setEnabled(showNumF);
        w->setVisible(showNumF);
    }
    AltBIDCheckBox()->setEnabled(showBID);
    AltBIDCheckBox()->setVisible(showBID);
}

void ESCWndw::EnableAltDpF(bool showDpF)
{
    AltDpfLabel()->setVisible(showDpF);
    AltDosePerFraction()->setVisible(showDpF);
    AltDpF2Label()->setVisible(showDpF);
    GroupBox1()->setVisible(showDpF);
}

void ESCWndw::refreshBanner(const ESCCore::BannerTexts &texts)
{
    Canvas *canvas = AltBEDCanvas();
    // m_banner compares the new texts with what it last showed and returns the region that
    // differs. An empty region means no repaint, which keeps the banner still when a notice
    // changes other values.
    const QRegion changed = m_banner.show(texts, canvas->width(), canvas->height());
    if (!changed.isEmpty())
        canvas->update(changed);
}

void ESCWndw::UpdateAlt2(QPainter *g)
{
    if (!g)
        return;
    const Canvas *canvas = AltBEDCanvas();
    // The texts are computed afresh from gAlt at paint time, and drawing is confined to the region
    // the canvas is repainting. A change of gAlt therefore appears only where refreshBanner or the
    // system asked for a repaint.
    m_banner.draw(*g, ESCCore::bannerTexts(Module1::gAlt), canvas->width(), canvas->height(),
                  canvas->paintRegion());
}

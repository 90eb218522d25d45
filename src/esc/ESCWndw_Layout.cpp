/*
 * Builds the window's frame and its controls from static tables. Layout makes m_content, which has
 * to exist before CreateControls fills it. CreateControls runs both tables through create(), which
 * makes the widgets and gathers the tab stops in m_tabs, and only then looks each control up by
 * its object name. Those names tie everything together: the member pointers, tool tips and label
 * pairs all depend on the spelling in the tables.
 */
#include "esc/ESCWndw.h"
#include "esc/core/ESCTexts.h"

#include "widgets/ControlTable.h"
#include "widgets/KeptGroupBox.h"
#include "widgets/MenuBar.h"
#include "widgets/SmallControls.h"
#include "widgets/WindowFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Tool tips by control.
const struct
{
    // The object name given in the control tables. A name that no control bears trips the assert
    // in CreateControls; where asserts are compiled out, that tip is skipped.
    const char *control;
    const char *tip;
} kToolTips[] = {
    // clang-format off
    {"AltTitlePopupArrow", "Select a title or enter manually in the title edit field."},
    {"AltPresetMenu", "These presets save time by automatically configuring the ESC calculator for common calculations. The settings are defined in the KLVPresets file. New presets can be added to the file using a spreadsheet such as Excel."},
    {"AltTotalDose", "The total dose of the equivalent single course."},
    {"AltBIDCheckBox", "When checked, the fractions will be delivered twice daily (BID)."},
    {"AltCourseTypemenu", "Select the modality to be used to deliver the treatment."},
    {"AltDoseRate", "The dose rate for LDR brachytherapy."},
    {"AltIsotopeMenu", "Select the radionuclide used for the brachytherapy treatment."},
    {"AltTxDaysPerWkMenu", "Select the number of treatment days per week."},
    {"AltMatchTRCheckBox", "When checked, the target BED for this calculator will automatically match the BED calculated for the Integrated Multicourse Regimen (IMR) of the Kalvora window. Uncheck this control to manually enter a different target BED."},
    {"AltThalfText", "The radionuclide halflife (or avg life for permanent implants)."},
    {"AltTargetBED", "Enter the desired BED or set the neighboring checkbox to automatically match the BED of the integrated multicourse regimen (IMR) of the Kalvora window. "},
    {"AltTitle", "The name of this course (e.g. CyberKnife, etc...)"},
    {"AltNumFractions", "The number of fractions in the equivalent single course regimen."},
    {"AltTime", "The implant duration for LDR brachytherapy."},
    {"AltRBE", "The relative biological effect for the modality."},
    {"AltStartDayCheckBox", "When checked, the ESC treatment start date will match the earliest start date of the IMR. Uncheck this control to manually enter a different ESC start date from the calendar."},
    {"AltBiologyBtn", "Press this button to reveal additional repopulation parameters and settings for the KLV calculation."},
    {"AltDoseTxPct", "BED will be calculated to this % of the prescribed (Rx) dose. To calculate BED to the Rx target volume set this field to 100%. If a critical site receives a dose different from the Rx dose (e.g. cord dose is 105% of the Rx dose) enter the difference here to calculate BED to the critical site."},
    {"AltDoseRxPct", "The % isodose line to which the prescribed dose per fraction (in cGy) is being delivered. For most calculations simply set this field to 100%."},
    {"PrintBtn", "Prints the equivalent single course document."},
    {"KLVWndwBtn", "Opens the Kalvora window."},
    {"OKButton", "Closes the ESC window."},
    {"PreviewBtn", "Opens the document preview window and sets the window to display the ESC document."},
    // clang-format on
};

// The labels that name a field, for screen readers.
const struct
{
    // Both are object names. A pair with a missing side is passed over without an assert, so a
    // misspelling here shows only as a field without its accessible name.
    const char *field;
    const char *label;
} kBuddies[] = {
    // clang-format off
    {"AltTargetBED", "TargetLabel"},
    {"AltPresetMenu", "StaticText2"},
    {"AltTitle", "StaticText1"},
    {"AltCourseTypemenu", "StaticText5"},
    {"AltIsotopeMenu", "StaticText6"},
    {"AltTxDaysPerWkMenu", "AltTxDaysLabel"},
    {"AltNumFractions", "AltNumFLabel"},
    {"AltDoseTxPct", "AltTxPctLabel"},
    {"AltDoseRxPct", "AltRxPctLabel"},
    {"AltTime", "AltTimeLabel"},
    {"AltRBE", "AltRBELabel"},
    {"AltDosePerFraction", "AltDpfLabel"},
    // clang-format on
};

} // namespace

using namespace ControlTable;
using K = Kind;

// Sets up the frame alone and adds no controls.
void ESCWndw::Layout()
{
    setWindowTitle(QString::fromLatin1(ESCCore::kWindowTitle));
    ESCMenuBar::instance()->install(this);
    // The tables count on this area: GroupBox2 starts at x 20 and is 426 wide, ending at 446,
    // which leaves the same 20 free on the right of the 466. A change of size here needs the
    // tables changed with it.
    m_content = WindowFrame::setContent(this, 466, 680, true);
    // Close and minimise buttons, no maximise.
    WindowFrame::setCloseAndMinimiseButtons(this);
}

// Meant to run once for a window: a second run would create each control again and append its tab
// stop to m_tabs a second time.
void ESCWndw::CreateControls()
{
    // This order matters, because rows of the second table name GroupBox2 as their parent, and the
    // first table creates it.
    _CreateControls0();
    _CreateControls1();
// Looks a control up by the name and type listed in ESC_CONTROLS. A table row whose name is
// spelled differently, or whose kind yields another class, leaves the pointer null and trips the
// assert. So a new control needs both an entry in that list and a row in one of the tables.
#define ESC_MEMBER_FIND(name, type)                                                                \
    m_##name = m_content->findChild<type *>(QStringLiteral(#name));                                \
    Q_ASSERT(m_##name);
    // Done after both tables have run, since a control not yet made would not be found. The search
    // covers children at any depth, so those inside the group boxes are reached from m_content
    // too.
    ESC_CONTROLS(ESC_MEMBER_FIND)
#undef ESC_MEMBER_FIND
    for (const auto &t : kToolTips) {
        // Searched as a plain QWidget, since the tips belong to controls of many classes.
        QWidget *w = m_content->findChild<QWidget *>(QLatin1String(t.control));
        Q_ASSERT(w);
        if (w)
            w->setToolTip(QString::fromUtf8(t.tip));
    }
    for (const auto &b : kBuddies) {
        auto *field = m_content->findChild<QWidget *>(QLatin1String(b.field));
        auto *label = m_content->findChild<QLabel *>(QLatin1String(b.label));
        // The buddy links label and field, while the accessible name is a copy of the label's text
        // at this moment, for instance "Target BED:". A label whose text is changed later does not
        // carry the change over to its field's name.
        if (field && label) {
            label->setBuddy(field);
            field->setAccessibleName(label->text());
        }
    }
    // Comes last because it needs the tab stops from both tables.
    ControlTable::applyTabOrder(m_tabs);
}

// Creates the outer box with the labels, menus and result areas, and the first of the typed
// fields.
void ESCWndw::_CreateControls0()
{
    // A row gives name, kind, parent, x, y, width, height, tab number, text, font size, style and
    // picture. Positions count from the content area even for nested controls: AltDosePerFraction
    // lies at x 164 inside GroupBox1, which starts at 156, so it sits 8 in from the box's edge. A
    // parent's row stands before its children's. The bar splits a menu's entries, and their order
    // must stay: the handlers work from the row, so the days menu reads row 4 as 5 days.
    static const ControlDef s[] = {
        // clang-format off
        {"GroupBox2", K::GroupBox, nullptr, 20, 118, 426, 506, 0, "", 0, 0, nullptr},
        {"StaticText1", K::Label, "GroupBox2", 32, 250, 115, 20, 0, "Title:", 12, 0, nullptr},
        {"AltTitlePopupArrow", K::Arrow, "GroupBox2", 428, 256, 10, 13, 1, "", 0, 0, nullptr},
        {"StaticText2", K::Label, "GroupBox2", 32, 220, 115, 20, 2, "ESC Presets:", 12, 0, nullptr},
        {"AltPresetMenu", K::Menu, "GroupBox2", 156, 220, 280, 20, 3, "", 12, 0, nullptr},
        {"AltDaysText", K::Label, "GroupBox2", 310, 400, 128, 20, 4, "", 10, 0, nullptr},
        {"AltNumFLabel", K::Label, "GroupBox2", 32, 400, 115, 20, 5, "# Fractions:", 12, 0, nullptr},
        {"StaticText3", K::Label, "GroupBox2", 32, 370, 115, 20, 7, "Total dose:", 12, 0, nullptr},
        {"AltTotalDose", K::Label, "GroupBox2", 156, 370, 213, 20, 8, "0000 cGy", 12, 0, nullptr},
        {"AltBIDCheckBox", K::Check, "GroupBox2", 243, 400, 55, 20, 9, "BID", 12, 0, nullptr},
        {"AltDpfLabel", K::Label, "GroupBox2", 32, 510, 115, 20, 10, "Rx fraction:", 14, kBold, nullptr},
        {"AltCourseTypemenu", K::Menu, "GroupBox2", 156, 280, 105, 20, 11, "EBRT|SBRT|SRS|HDR|LDR|Perm", 12, 0, nullptr},
        {"AltDRLabel", K::Label, "GroupBox2", 245, 562, 118, 20, 12, "Dose rate (cGy/hr):", 12, kRight, nullptr},
        {"AltTimeLabel", K::Label, "GroupBox2", 32, 562, 115, 20, 14, "Time/fraction (hr):", 12, 0, nullptr},
        {"StaticText5", K::Label, "GroupBox2", 32, 280, 115, 20, 15, "Modality:", 12, 0, nullptr},
        {"AltDoseRate", K::Label, "GroupBox2", 372, 562, 65, 20, 16, "0", 12, 0, nullptr},
        {"AltIsotopeMenu", K::Menu, "GroupBox2", 156, 310, 105, 20, 17, "Co-60|Pd-103|I-125|Cs-137|Ir-192|Au-198|Rn-222|Ra-226", 12, 0, nullptr},
        {"StaticText6", K::Label, "GroupBox2", 32, 310, 115, 20, 18, "Radionuclide:", 12, 0, nullptr},
        {"AltRBELabel", K::Label, "GroupBox2", 32, 594, 115, 20, 19, "RBE:", 12, 0, nullptr},
        {"AltTxDaysPerWkMenu", K::Menu, "GroupBox2", 156, 340, 105, 20, 21, "1|2|3|4|5|6|7", 12, 0, nullptr},
        {"AltTxDaysLabel", K::Label, "GroupBox2", 32, 340, 115, 20, 22, "Tx days/week:", 12, 0, nullptr},
        {"AltMatchTRCheckBox", K::Check, "GroupBox2", 295, 130, 120, 20, 23, "Match IMR BED", 12, 0, nullptr},
        {"TargetLabel", K::Label, "GroupBox2", 32, 130, 115, 20, 24, "Target BED:", 12, 0, nullptr},
        {"AltThalfText", K::Label, "GroupBox2", 279, 310, 101, 20, 26, "73.8 days", 10, 0, nullptr},
        {"GroupBox1", K::GroupBox, "GroupBox2", 156, 490, 280, 60, 27, "", 0, 0, nullptr},
        {"AltDosePerFraction", K::TextArea, "GroupBox1", 164, 500, 264, 26, 0, "0000 cGy", 14, 0, nullptr},
        {"AltDpF2Label", K::TextArea, "GroupBox1", 164, 526, 264, 17, 1, "(Dose/frac=000.0 cGy)", 10, 0, nullptr},
        {"AltTargetBED", K::Field, "GroupBox2", 156, 130, 60, 20, 28, "000.00", 12, 0, nullptr},
        {"AltTitle", K::Field, "GroupBox2", 156, 250, 265, 20, 29, "", 12, 0, nullptr},
        {"AltNumFractions", K::Field, "GroupBox2", 156, 400, 60, 20, 30, "", 12, 0, nullptr},
        // clang-format on
    };
    create(s, int(std::size(s)));
}

// Creates the remaining fields, the arrows and, directly on the content area, the bottom row of
// buttons and the canvas.
void ESCWndw::_CreateControls1()
{
    // The arrows are placed by their field: a field at x 156 and 60 wide ends at 216, and its
    // arrows start 7 further on at 223. They are 23 high against the field's 20 and start one
    // higher, as AltNumFracArrows at y 399 does beside AltNumFractions at 400. Moving a field
    // therefore means moving its arrows and label as well.
    static const ControlDef s[] = {
        // clang-format off
        {"AltTime", K::Field, "GroupBox2", 156, 562, 60, 20, 31, "", 12, 0, nullptr},
        {"AltRBE", K::Field, "GroupBox2", 156, 594, 60, 20, 32, "", 12, 0, nullptr},
        {"StaticText8", K::Label, "GroupBox2", 32, 190, 115, 20, 33, "Biological model:", 12, 0, nullptr},
        {"AltPCLabel", K::Label, "GroupBox2", 32, 160, 115, 20, 34, "Repopulation:", 12, 0, nullptr},
        {"AltPC", K::Label, "GroupBox2", 156, 160, 57, 20, 35, "", 12, 0, nullptr},
        {"AltStartDayCheckBox", K::Check, "GroupBox2", 295, 160, 147, 20, 36, "Match IMR Calendar", 12, 0, nullptr},
        {"AltBiologyBtn", K::Bevel, "GroupBox2", 156, 190, 280, 20, 37, "Repopulation Settings...", 12, 0, nullptr},
        {"AltNumFracArrows", K::Arrows, "GroupBox2", 223, 399, 13, 23, 0, "", 0, 0, nullptr},
        {"AltTimeArrows", K::Arrows, "GroupBox2", 223, 561, 13, 23, 0, "", 0, 0, nullptr},
        {"AltRBEArrows", K::Arrows, "GroupBox2", 223, 593, 13, 23, 0, "", 0, 0, nullptr},
        {"AltTargetBEDArrows", K::Arrows, "GroupBox2", 223, 129, 13, 23, 0, "", 0, 0, nullptr},
        {"AltTxPctLabel1", K::Label, "GroupBox2", 245, 429, 79, 20, 38, "% of the Rx", 10, 0, nullptr},
        {"AltDoseTxPctArrows", K::Arrows, "GroupBox2", 223, 429, 13, 23, 39, "", 0, 0, nullptr},
        {"AltDoseTxPct", K::Field, "GroupBox2", 156, 430, 60, 20, 40, "", 12, 0, nullptr},
        {"AltTxPctLabel", K::Label, "GroupBox2", 32, 430, 115, 20, 41, "Calculate BED to:", 12, 0, nullptr},
        {"AltDoseRxPctArrows", K::Arrows, "GroupBox2", 223, 459, 13, 23, 43, "", 0, 0, nullptr},
        {"AltDoseRxPct", K::Field, "GroupBox2", 156, 460, 60, 20, 44, "", 12, 0, nullptr},
        {"AltRxPctLabel", K::Label, "GroupBox2", 32, 460, 115, 20, 45, "Rx to % isodose:", 12, 0, nullptr},
        {"PrintBtn", K::Push, nullptr, 20, 638, 80, 20, 1, "Print", 12, 0, nullptr},
        {"KLVWndwBtn", K::Bevel, nullptr, 254, 636, 110, 24, 2, "Kalvora", 12, 0, "PlanIcon16.png"},
        {"OKButton", K::Push, nullptr, 376, 638, 70, 20, 3, "Hide", 12, 0, nullptr},
        {"PreviewBtn", K::Bevel, nullptr, 111, 636, 130, 24, 4, "Doc. Preview", 12, 0, "PageIcon16.png"},
        {"AltBEDCanvas", K::Canvas, nullptr, 20, 22, 426, 84, 5, "", 0, 0, "BeveledBlue426x84.png"},
        // clang-format on
    };
    create(s, int(std::size(s)));
}

// Makes the widgets of one table in row order and adds to m_tabs, which goes on growing from one
// call to the next.
void ESCWndw::create(const ControlDef *defs, int count)
{
    // Makes the kinds that this window builds in its own way. A null result leaves the control to
    // makeControl.
    const auto ownKind
        = [](const ControlDef &s, QWidget *parent, const QString &text) -> QWidget * {
        // The large box stands on the window background; the small one inside it does not.
        if (s.kind == K::GroupBox && QLatin1String(s.name) == QLatin1String("GroupBox2"))
            return new KeptGroupBox(text, parent);
        // GroupBox1 comes through here as well, so it gets the ordinary group box.
        if (s.kind != K::TextArea)
            return nullptr;
        // A text area serves as a read-out: read-only, without frame, scroll bars or wrapping, so
        // that a long text is cut at the edge instead of breaking onto a second line.
        auto *t = new QTextEdit(parent);
        t->setReadOnly(true);
        t->setFrameShape(QFrame::NoFrame);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setLineWrapMode(QTextEdit::NoWrap);
        // Qt's usual margin of 4 on each side would leave 9 of the 17 pixels of AltDpF2Label's
        // height for its text.
        t->document()->setDocumentMargin(0);
        t->setPlainText(text);
        // The result box's pale green.
        QPalette p = t->palette();
        // Base is the role a text edit fills its background with. The palette is a copy, so it has
        // to be set back on the widget to take effect.
        p.setColor(QPalette::Base,
                   QLatin1String(s.name) == QLatin1String("AltDosePerFraction")
                       ? QColor(232, 255, 246)
                       : QColor(233, 255, 246));
        t->setPalette(p);
        return t;
    };
    for (int i = 0; i < count; ++i) {
        const ControlDef &s = defs[i];
        // m_content is passed as the common root; the row's own parent name decides where the
        // control ends up.
        QWidget *w = makeControl(s, m_content, this, ownKind);
        if (s.kind == K::Canvas) {
            // A click on the banner must not take the focus from the field being typed in.
            w->setFocusPolicy(Qt::NoFocus);
            // An opaque backdrop covers the canvas: nothing beneath it needs painting.
            const QImage &backdrop = static_cast<Canvas *>(w)->backdrop;
            // The attribute promises Qt that the widget paints all of its pixels, so nothing is
            // cleared beforehand. With a missing or partly transparent backdrop that promise would
            // not hold and old pixels could show through, so it is not made then.
            if (!backdrop.isNull() && !backdrop.hasAlphaChannel())
                w->setAttribute(Qt::WA_OpaquePaintEvent);
        }
        // Arrows, bevel buttons, labels and the canvas are left out of the tab list. The read-only
        // text areas are in it, so their text can be reached from the keyboard.
        if (s.kind == K::Field || s.kind == K::Check || s.kind == K::Menu || s.kind == K::Push
            || s.kind == K::TextArea)
            m_tabs.append({s.tab, w});
    }
}

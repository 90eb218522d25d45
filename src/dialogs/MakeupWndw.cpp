/*
 * Lets the user choose a reaction type, an intended course, a makeup course and a fraction count,
 * shows the resulting BED figures, and passes the choices to MakeupCore for the calculation. The
 * choices live in m_choices; the controls are filled from it and write to it only after
 * eventFilter has flagged a user action. Choices cascade downwards: a new reaction type picks the
 * intended course again, and a new intended course resets the makeup course and the fraction
 * count. The dialog closes itself after a successful calculation and otherwise stays open.
 */
#include "dialogs/MakeupWndw.h"

#include "model/Format.h"
#include "model/Msg.h"
#include "widgets/LayoutFont.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"
#include "widgets/core/NumericInput.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {

// Each kind needs its own case in the constructor's switch; without one the widget pointer would
// still be null when its name is set.
enum class Kind { Text, Radio, Label, Menu, Field, Arrows, Push };

// One control of the fixed layout. The text is the caption of a label, radio or push button and
// the "|"-separated rows of a menu; the other kinds ignore it. The name matters beyond the layout:
// control() and eventFilter both find their widgets by it.
struct Def
{
    const char *name;
    Kind kind;
    int left, top, width, height;
    const char *text;
    const char *tip;
    int size; // points, 0 the system size
    bool bold;
};

// The row's index is used directly as the course index, so the row reading "1" stands for course
// 0. The rows must stay in course order.
constexpr const char *kRows = "1|2|3|4|5|6|7|8";

// clang-format off
const Def kControls[] = {
    {"TextArea1", Kind::Text, 20, 15, 270, 283, "", nullptr, 10, false},
    {"StaticText11", Kind::Label, 308, 27, 214, 20, "1. Calulate a makeup course for:", nullptr, 12, false},
    {"AcuteBtn", Kind::Radio, 544, 14, 65, 20, "Acute", "Calculate the makeup course to match the intended BED for acute reactions.", 12, false},
    {"StaticText10", Kind::Label, 621, 27, 68, 20, "reactions.", nullptr, 12, false},
    {"LateBtn", Kind::Radio, 544, 40, 65, 20, "Late", "Calculate the makeup course to match the intended BED for late reactions.", 12, false},
    {"IntendedLabel", Kind::Label, 308, 78, 225, 15, "2. The intended regimen is course:", nullptr, 12, false},
    {"IntendedCourseMenu", Kind::Menu, 544, 77, 50, 20, kRows, "Select which course to use for the intended regimen.", 12, false},
    {"IntendedCourseInfo", Kind::Label, 601, 76, 88, 20, "30 x 200.0 cGy", nullptr, 10, false},
    {"IntendedBEDLabel", Kind::Label, 324, 108, 198, 18, "Acute intended BED:", nullptr, 10, false},
    {"IntendedBEDText", Kind::Label, 543, 108, 51, 18, "0000", nullptr, 10, false},
    {"DeliveredBEDLabel", Kind::Label, 324, 138, 198, 18, "Acute BED already delivered:", nullptr, 10, false},
    {"DeliveredBEDText", Kind::Label, 543, 138, 51, 18, "0000", nullptr, 10, false},
    {"MakeupBEDLabel", Kind::Label, 324, 168, 198, 18, "Acute BED to makeup:", nullptr, 10, true},
    {"MakeupBEDText", Kind::Label, 543, 168, 51, 18, "0000", nullptr, 10, true},
    {"StaticText1", Kind::Label, 308, 198, 215, 18, "3. Put the makeup in IMR course:", nullptr, 12, false},
    {"MakeupCourseMenu", Kind::Menu, 544, 198, 50, 20, kRows, "Select which course to use for the makeup.", 12, false},
    {"NumFLabel", Kind::Label, 308, 228, 215, 20, "4. # Fractions in makeup course:", nullptr, 12, false},
    {"NumFractions", Kind::Field, 544, 228, 50, 22, "", "The number of fractions to be used in the makeup course.", 12, false},
    {"NumFracArrows", Kind::Arrows, 601, 228, 13, 23, "", nullptr, 0, false},
    {"DefaultBtn", Kind::Push, 20, 310, 80, 20, "Default", "Resets the calculator to the initial defaults determined from the IMR table.", 0, false},
    {"CancelBtn", Kind::Push, 393, 310, 80, 20, "Cancel", "Exits without calculating.", 0, false},
    {"OKBtn", Kind::Push, 489, 310, 191, 20, "Calculate Makeup Course", "Calculates the makeup, installs it in the selected course, and then exits.", 0, false},
};
// clang-format on

const char *const kParagraphs[] = {
    "This tool assists in setting the target BED of the ESC calculator for simple single course "
    "makeup calculations and copies the ESC result into the selected IMR makeup course. ",
    "Enter the originally intended single course regimen (e.g. as IMR course #1) but do NOT "
    "\"include\" this course in the BED calculation. The originally intended BED (acute and "
    "late) are, however, calculated and displayed in the BEDn column of the IMR spreadsheet for "
    "the intended course. Click on the intended BEDn cell (acute or late or both) to tag it as "
    "the default intended BED. Tagged cells will highlight.",
    "Enter all treatments that have thus far been delivered  as subsequent course(s) (e.g. "
    "beginning with IMR course #2) and mark these course(s) as \"included\". This will "
    "calculate the cumulative BED for whatever has actually been delivered. Be sure that all "
    "other courses including the destination course for the makeup are NOT included (ie their "
    "\"include\" controls are unchecked) before calculating the makeup course. ",
    "For more complex makeup calculations use the ESC Calculator directly.",
};

} // namespace

MakeupWndw::MakeupWndw(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MakeupWndw"));
    setWindowTitle(QStringLiteral("Makeup"));
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself when it closes, so it must be created with new, and a pointer to
    // it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(700, 350);

    // The widgets are created in table order, which is also their default tab order. All of them
    // must exist before the lookups by name that follow the loop.
    for (const Def &d : kControls) {
        const QString text = QString::fromUtf8(d.text);
        QWidget *w = nullptr;
        switch (d.kind) {
        case Kind::Text: {
            auto *t = new QTextEdit(this);
            t->setReadOnly(true);
            t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            QStringList paragraphs;
            for (const char *p : kParagraphs)
                paragraphs << QString::fromUtf8(p);
            t->setPlainText(paragraphs.join(QStringLiteral("\n\n")));
            w = t;
            break;
        }
        case Kind::Radio:
            w = new QRadioButton(text, this);
            break;
        case Kind::Label:
            w = new QLabel(text, this);
            break;
        case Kind::Menu: {
            auto *m = new QComboBox(this);
            // Rows are added before the signals are connected, so the change of index from none to
            // 0 calls no handler.
            m->addItems(text.split(QLatin1Char('|')));
            w = m;
            break;
        }
        case Kind::Field:
            w = new QLineEdit(this);
            break;
        case Kind::Arrows:
            w = new UpDownArrows(this);
            break;
        case Kind::Push: {
            auto *b = new QPushButton(text, this);
            b->setAutoDefault(false);
            w = b;
            break;
        }
        }
        w->setObjectName(QLatin1String(d.name));
        w->setGeometry(d.left, d.top, d.width, d.height);
        // Size 0 selects the application's font, and the bold setting is then not used.
        w->setFont(d.size > 0 ? layoutFont(d.size, d.bold) : QApplication::font());
        if (d.tip)
            w->setToolTip(QString::fromUtf8(d.tip));
        // The filter goes on labels and buttons too; it raises a flag only for the five names it
        // compares.
        w->installEventFilter(this);
    }
    // Auto-default is off for the push buttons, so the default stays on this one whichever button
    // has the focus.
    control<QPushButton>("OKBtn")->setDefault(true);
    // Ties a label to its control for the keyboard and gives the control the label's text as its
    // accessible name. Both names must be in the table.
    auto buddy = [this](const char *label, const char *to) {
        control<QLabel>(label)->setBuddy(control<QWidget>(to));
        control<QWidget>(to)->setAccessibleName(control<QLabel>(label)->text());
    };
    buddy("IntendedLabel", "IntendedCourseMenu");
    buddy("StaticText1", "MakeupCourseMenu");
    buddy("NumFLabel", "NumFractions");

    // Switching one radio button also toggles its partner. When Late is pressed, the Acute
    // button's signal arrives here with acuteDirty clear and is ignored, while the Late handler
    // finds lateDirty set and makes the change.
    connect(control<QRadioButton>("AcuteBtn"), &QRadioButton::toggled, this, [this] {
        if (!acuteDirty)
            return;
        acuteDirty = false;
        m_choices.makeupAcute = true;
        HandleReactionsChanged();
    });
    connect(control<QRadioButton>("LateBtn"), &QRadioButton::toggled, this, [this] {
        if (!lateDirty)
            return;
        lateDirty = false;
        m_choices.makeupAcute = false;
        HandleReactionsChanged();
    });
    connect(control<QComboBox>("IntendedCourseMenu"), &QComboBox::currentIndexChanged, this,
            [this](int row) {
                // A change of row that no press announced is ignored, so filling the menu from
                // m_choices does not reset the choices that depend on it.
                if (!intendedCourseDirty)
                    return;
                intendedCourseDirty = false;
                m_choices.intendedCourseNum = row;
                HandleIntendedChanged();
            });
    connect(control<QComboBox>("MakeupCourseMenu"), &QComboBox::currentIndexChanged, this,
            [this](int row) {
                if (!makeupCourseDirty)
                    return;
                makeupCourseDirty = false;
                m_choices.makeupCourseNum = row;
                // The BED figures depend on the reaction type and the intended course, not on the
                // destination, so no label needs refreshing here.
                UpdateWindow();
            });
    connect(control<QLineEdit>("NumFractions"), &QLineEdit::textChanged, this,
            &MakeupWndw::NumFractions_TextChange);
    auto *arrows = control<UpDownArrows>("NumFracArrows");
    connect(arrows, &UpDownArrows::up, this, [this] { arrow(true); });
    connect(arrows, &UpDownArrows::down, this, [this] { arrow(false); });
    connect(control<QPushButton>("DefaultBtn"), &QPushButton::clicked, this,
            &MakeupWndw::DefaultBtn_Action);
    connect(control<QPushButton>("CancelBtn"), &QPushButton::clicked, this, &QDialog::reject);
    connect(control<QPushButton>("OKBtn"), &QPushButton::clicked, this, &MakeupWndw::OKBtn_Action);

    // The open event.
    Init();
    // The controls are filled once the handlers are connected. The text set for the fraction count
    // does reach its handler, but with NFDirty clear it is not taken as the user's entry.
    UpdateBtns();
    UpdateFields();
    UpdateWindow();
}

MakeupWndw::~MakeupWndw() { }

bool MakeupWndw::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Events picked out here are swallowed before anything else, so the control cannot change its
    // value without a flag being set.
    if (UserActionFlags::changesWithoutFlag(watched, event))
        return true;
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress
        && type != UserActionFlags::menuEditEvent())
        return QDialog::eventFilter(watched, event);
    // The flag is raised before the control receives the event, because the change signal follows
    // from that event and looks for it.
    const QString name = watched->objectName();
    if (name == QLatin1String("AcuteBtn"))
        acuteDirty = true;
    else if (name == QLatin1String("LateBtn"))
        lateDirty = true;
    else if (name == QLatin1String("IntendedCourseMenu"))
        intendedCourseDirty = true;
    else if (name == QLatin1String("MakeupCourseMenu"))
        makeupCourseDirty = true;
    else if (name == QLatin1String("NumFractions")) {
        NFDirty = true;
        // The type test protects the cast, as mouse and menu events come this way as well. A key
        // that PosInteger claims is dropped and never reaches the field.
        if (type == QEvent::KeyPress && Module1::PosInteger(*static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Resets the flags and the choices but touches no control; the constructor and the Default button
// follow it with the three update methods.
void MakeupWndw::Init()
{
    acuteDirty = lateDirty = NFDirty = makeupCourseDirty = intendedCourseDirty = false;
    m_choices = MakeupCore::Init();
}

// setText emits textChanged when the text differs, so this call can run NumFractions_TextChange
// before it returns. The state of NFDirty at the call decides whether that handler stores the
// value.
void MakeupWndw::UpdateNF()
{
    control<QLineEdit>("NumFractions")
        ->setText(Format(m_choices.makeupFractions, QStringLiteral("-###")));
}

// Refreshes everything that depends on the reaction type and the intended course: buttons, menus,
// captions, figures and the Calculate button. The fraction field is left to UpdateNF.
void MakeupWndw::UpdateBtns()
{
    const bool acute = m_choices.makeupAcute;
    {
        // The blockers last until the end of this inner block. Without them a flag left by an
        // earlier press could make the refresh count as a choice and start the cascade again from
        // within itself.
        const QSignalBlocker a(control<QRadioButton>("AcuteBtn")),
            l(control<QRadioButton>("LateBtn"));
        // Both calls are needed: Qt does not let the checked button of an exclusive group be
        // unchecked directly, so when switching to Late it is the second call that clears Acute.
        control<QRadioButton>("AcuteBtn")->setChecked(acute);
        control<QRadioButton>("LateBtn")->setChecked(!acute);
        const QSignalBlocker i(control<QComboBox>("IntendedCourseMenu")),
            m(control<QComboBox>("MakeupCourseMenu"));
        control<QComboBox>("IntendedCourseMenu")->setCurrentIndex(m_choices.intendedCourseNum);
        control<QComboBox>("MakeupCourseMenu")->setCurrentIndex(m_choices.makeupCourseNum);
    }
    control<QLabel>("IntendedCourseInfo")
        ->setText(MakeupCore::IntendedCourseInfo(m_choices.intendedCourseNum));
    // One set of figures feeds the three texts and the enabling test, so what is shown and what is
    // allowed agree.
    const MakeupCore::Figures f = MakeupCore::CalcFigures(acute, m_choices.intendedCourseNum);
    makeupBED = f.makeup;
    const QString kind = acute ? QStringLiteral("Acute") : QStringLiteral("Late");
    control<QLabel>("IntendedBEDLabel")->setText(kind + QStringLiteral(" intended BED:"));
    control<QLabel>("DeliveredBEDLabel")->setText(kind + QStringLiteral(" BED already delivered:"));
    control<QLabel>("MakeupBEDLabel")->setText(kind + QStringLiteral(" BED to makeup:"));
    const QString mask = QStringLiteral("-####.00");
    control<QLabel>("IntendedBEDText")->setText(Format(f.intended, mask));
    control<QLabel>("DeliveredBEDText")->setText(Format(f.delivered, mask));
    control<QLabel>("MakeupBEDText")->setText(Format(f.makeup, mask));
    control<QPushButton>("OKBtn")->setEnabled(
        MakeupCore::CanCalculate(f, m_choices.makeupFractions));
}

void MakeupWndw::UpdateFields()
{
    UpdateNF();
}

// Serves changes that leave the labels as they are, such as another fraction count. The figures
// are worked out again from m_choices, so it does not depend on UpdateBtns having run first.
void MakeupWndw::UpdateWindow()
{
    // The fraction count enables Calculate too.
    control<QPushButton>("OKBtn")->setEnabled(MakeupCore::CanCalculate(
        MakeupCore::CalcFigures(m_choices.makeupAcute, m_choices.intendedCourseNum),
        m_choices.makeupFractions));
    update();
}

// Expects the new intended course to be in m_choices already, since the fraction count is derived
// from it. A makeup course or count chosen earlier is replaced.
void MakeupWndw::HandleIntendedChanged()
{
    m_choices.makeupCourseNum = MakeupCore::InitMakeupCourse();
    m_choices.makeupFractions = MakeupCore::InitNumFractions(m_choices.intendedCourseNum);
    UpdateBtns();
    UpdateFields();
    UpdateWindow();
}

void MakeupWndw::HandleReactionsChanged()
{
    // The intended course is chosen for the new reaction type first; the rest of the cascade
    // starts from it.
    m_choices.intendedCourseNum = MakeupCore::InitIntendedCourse(m_choices.makeupAcute);
    HandleIntendedChanged();
}

// An unacceptable text is replaced at once by the last stored count. That replacement calls this
// method a second time, nested in the first, where the text is tested again and nothing is stored
// because the flag is already clear.
void MakeupWndw::NumFractions_TextChange()
{
    qint32 value = 0;
    if (!Module1::IsPosInteger(control<QLineEdit>("NumFractions")->text(), value)) {
        Msg::beep();
        NFDirty = false;
        UpdateNF();
        return;
    }
    // Reached for valid texts that the dialog wrote itself; m_choices already holds their value.
    if (!NFDirty)
        return;
    NFDirty = false;
    m_choices.makeupFractions = value;
    UpdateWindow();
}

void MakeupWndw::arrow(bool up)
{
    // Reads the modifier keys at the moment of the click; Control asks for the large step.
    const bool large = QApplication::keyboardModifiers() & Qt::ControlModifier;
    m_choices.makeupFractions = MakeupCore::SteppedFractions(m_choices.makeupFractions, up, large);
    // The arrows are a separate control, so no press on the field has set this flag. It is set by
    // hand to let the new text pass through the same handler as a typed count.
    NFDirty = true;
    UpdateNF();
    // Called here as well because no signal comes when the step leaves the text unchanged.
    UpdateWindow();
}

// Repeats the opening sequence, so the four choices return to what MakeupCore::Init gives for the
// plan as it is now.
void MakeupWndw::DefaultBtn_Action()
{
    Init();
    UpdateBtns();
    UpdateFields();
    UpdateWindow();
}

// Only a completed calculation closes the dialog. The two solver failures share one warning and
// leave the choices in place for another try.
void MakeupWndw::OKBtn_Action()
{
    const MakeupCore::Result result = MakeupCore::CalculateMakeup(m_choices);
    switch (result) {
    case MakeupCore::Result::Done:
        // Closing triggers the dialog's deletion, so nothing may be done with its controls after
        // this call.
        accept();
        return;
    case MakeupCore::Result::Unsolved:
    case MakeupCore::Result::NoSolver:
        Msg::show(QStringLiteral("The makeup course could not be calculated."),
                  QStringLiteral("The plan has not been changed."), Msg::Icon::Warning);
        return;
    default:
        // Declined, or nothing to make up: the dialog stays for another choice.
        UpdateBtns();
        return;
    }
}

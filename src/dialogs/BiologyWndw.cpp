/*
 * Edits the active course in place while the dialog is open, so Cancel works by putting back
 * snapshots instead of by holding changes back. A key or mouse press seen by eventFilter sets a
 * flag for its control, and the change handler that follows stores a value only if it finds that
 * flag, which separates the user's edits from the dialog's own refreshes. UpdateAll carries values
 * the other way, from the course to the controls. OK, Cancel and Escape all end in closeDialog,
 * which keeps or restores the course and then decides whether the plan must be recalculated.
 */
#include "dialogs/BiologyWndw.h"

#include "model/Module1.h"
#include "model/Msg.h"
#include "planwindow/core/PlanCalc.h"
#include "radiobiology/ModelParameters.h"
#include "widgets/LayoutFont.h"
#include "widgets/UserActionFlags.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/NumericInput.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

using BiologyCore::Field;

namespace {

// One fixed label. The buddy is an object name looked up while the labels are built, so it must
// match the name given to the edit field; a name that is not found just leaves the label without a
// buddy.
struct LabelDef
{
    const char *name;
    int left, top, width, height;
    const char *text;
    const char *buddy; // the field it names, or nullptr
};

// clang-format off
const LabelDef kLabels[] = {
    {"StaticText1", 20, 9, 46, 20, "Title:", "courseName"},
    {"StaticText11", 36, 60, 100, 20, "Alpha (1/Gy):", "LQAlphaField"},
    {"StaticText12", 314, 58, 275, 30, "constant for the linear component of the LQ dose response curve (log cell kill per Gy).", nullptr},
    {"StaticText17", 36, 92, 100, 20, "Tpot (days):", "LQTpotField"},
    {"StaticText20", 314, 95, 300, 15, "Potential doubling time", nullptr},
    {"StaticText18", 36, 124, 100, 20, "T 1/2 (hrs):", "LQThalfField"},
    {"StaticText19", 314, 126, 300, 15, "Half time for repair", nullptr},
    {"StaticText14", 36, 156, 100, 20, "k (Gy/day):", "LQkField"},
    {"StaticText13", 314, 159, 300, 15, "Generic repopulation rate parameter", nullptr},
    {"StaticText35", 36, 188, 100, 20, "Tk (days):", "LQTkField"},
    {"StaticText36", 314, 191, 300, 15, "Repopulation kick-in delay", nullptr},
    {"StaticText16", 36, 220, 100, 20, "Rest (days):", "LQTgapField"},
    {"StaticText15", 314, 223, 300, 15, "Days between brachytherapy fractions", nullptr},
    {"StaticText39", 36, 252, 117, 20, "Late repair (1/yr):", "LQLateRepairField"},
    {"StaticText40", 314, 255, 300, 15, "Fractional repair of late effects per year", nullptr},
    {"StaticText38", 36, 320, 100, 20, "DTk:", "DTkField"},
    {"StaticText37", 314, 317, 267, 30, "Slope modifier when gamma is constrained to be the tangent to the LQ curve at DT (usually = 1.0)", nullptr},
    {"StaticText31", 34, 419, 100, 20, "Power of d", "KLVdPower"},
    {"StaticText32", 314, 421, 300, 15, "Raise d to this power (default = 1.538)", nullptr},
    {"StaticText33", 34, 450, 100, 20, "Power of T/N", "KLVTNPower"},
    {"StaticText34", 314, 453, 300, 15, "Raise T/N to this power (default = -0.169)", nullptr},
};

// Position and tip of each numeric field. Each field that BiologyCore::fieldDefs lists needs a row
// here, because UpdateAll visits that whole list and field() returns null for one that was never
// created.
const struct { Field field; int left, top; const char *tip; } kFieldPlaces[] = {
    {Field::Alpha, 165, 60, "Alpha is the initial slope of the cell survival curve."},
    {Field::Tpot, 165, 92, "Tpot is the potential doubling time of the tumor."},
    {Field::Thalf, 165, 124, "The half time for repair in hours."},
    {Field::k, 165, 156, "A generic repopulation rate parameter expressed in equivalent Gy per day."},
    {Field::Tk, 165, 188, "The \"kick-in\" delay for repopulation."},
    {Field::Tgap, 165, 220, "The number of days between brachytherapy fractions."},
    {Field::LateRepair, 165, 252, nullptr},
    {Field::DTk, 165, 319, nullptr},
    {Field::KLVdPower, 163, 418, "A parameter used for NSD calculations."},
    {Field::KLVTNPower, 163, 450, "A parameter used for NSD calculations."},
};
// clang-format on

} // namespace

BiologyWndw::BiologyWndw(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BiologyWndw"));
    setWindowTitle(QStringLiteral("LQ and KLV Parameters"));
    WindowFrame::setModalDialogFrame(this, 640, 539);

    // Group boxes first, so the controls placed in window coordinates sit above them.
    const struct
    {
        const char *name;
        int top, height;
        const char *title;
    } groups[] = {{"GroupBox1", 33, 251, "LQ"},
                  {"GroupBox5", 290, 92, "LQ-L"},
                  {"GroupBox4", 391, 92, "KLV"}};
    for (const auto &g : groups) {
        auto *box = new QGroupBox(QString::fromLatin1(g.title), this);
        box->setObjectName(QLatin1String(g.name));
        box->setGeometry(20, g.top, 600, g.height);
    }
    m_courseName = new QLineEdit(QStringLiteral("Course #"), this);
    m_courseName->setObjectName(QStringLiteral("courseName"));
    m_courseName->setGeometry(76, 11, 300, 20);
    m_courseName->setFrame(false);
    m_courseName->setEnabled(false);
    m_courseName->setFocusPolicy(Qt::NoFocus);
    m_courseName->installEventFilter(this);
    // The setText in ValidateCourse also arrives here; with the flag clear, the name is not
    // written back to the course. Clearing the flag on use makes one press good for one change.
    connect(m_courseName, &QLineEdit::textChanged, this, [this] {
        if (!nameDirty || !pCourse)
            return;
        nameDirty = false;
        pCourse->name = m_courseName->text();
    });
    for (const auto &p : kFieldPlaces) {
        auto *f = new QLineEdit(this);
        f->setObjectName(QLatin1String(BiologyCore::fieldDef(p.field).control));
        f->setGeometry(p.left, p.top, 60, 20);
        if (p.tip)
            f->setToolTip(QString::fromUtf8(p.tip));
        f->installEventFilter(this);
        m_fields.insert(int(p.field), f);
        // Captured by value, so each handler keeps its own field after the loop has moved on.
        const Field which = p.field;
        connect(f, &QLineEdit::textChanged, this, [this, which] { fieldTextChange(which); });
    }
    m_useK = new QCheckBox(QStringLiteral("Auto"), this);
    m_useK->setObjectName(QStringLiteral("LQUseKCheckBox"));
    m_useK->setGeometry(236, 156, 66, 20);
    m_useLateRepair = new QCheckBox(QStringLiteral("Enable"), this);
    m_useLateRepair->setObjectName(QStringLiteral("LQUseLateRepairCheckBox"));
    m_useLateRepair->setGeometry(235, 252, 66, 20);
    for (QCheckBox *box : {m_useK, m_useLateRepair})
        box->installEventFilter(this);
    connect(m_useK, &QCheckBox::toggled, this, [this] {
        // The course's value is flipped, not copied from the box, and UpdateAll then sets the box
        // from the course. A toggle without a flag therefore changes nothing in the course, and
        // the refresh turns the tick back.
        if (useKDirty && pCourse) {
            useKDirty = false;
            pCourse->useK = !pCourse->useK;
        }
        UpdateAll();
    });
    connect(m_useLateRepair, &QCheckBox::toggled, this, [this] {
        if (useLateRepairDirty && pCourse) {
            useLateRepairDirty = false;
            pCourse->useLateRepair = !pCourse->useLateRepair;
        }
        UpdateAll();
    });
    for (const LabelDef &l : kLabels) {
        auto *label = new QLabel(QString::fromUtf8(l.text), this);
        label->setObjectName(QLatin1String(l.name));
        label->setGeometry(l.left, l.top, l.width, l.height);
        if (l.height > 20) {
            // Two lines in 30 pixels: the layout's 12 pixel type, not the larger system font.
            label->setWordWrap(true);
            label->setFont(layoutFont(11));
        }
        // The fields must already exist at this point, since the buddy is found by name among the
        // dialog's children. The label's text also becomes the field's accessible name.
        if (l.buddy)
            if (auto *w = findChild<QWidget *>(QLatin1String(l.buddy))) {
                label->setBuddy(w);
                w->setAccessibleName(label->text());
            }
    }
    m_useK->setAccessibleName(QStringLiteral("Auto"));
    const struct
    {
        const char *name;
        int left, width;
        const char *text;
    } buttons[] = {{"DefaultBtn", 20, 80, "Default"},
                   {"CopyToAllBtn", 241, 158, "Copy to All Courses"},
                   {"PushButton2", 448, 80, "Cancel"},
                   {"PushButton1", 540, 80, "OK"}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setObjectName(QLatin1String(b.name));
        button->setGeometry(b.left, 499, b.width, 20);
        // Return is swallowed by the fields' filters; no button takes it.
        button->setAutoDefault(false);
    }
    connect(findChild<QPushButton *>(QStringLiteral("DefaultBtn")), &QPushButton::clicked, this,
            &BiologyWndw::DefaultBtn_Action);
    connect(findChild<QPushButton *>(QStringLiteral("CopyToAllBtn")), &QPushButton::clicked, this,
            &BiologyWndw::CopyToAllBtn_Action);
    connect(findChild<QPushButton *>(QStringLiteral("PushButton2")), &QPushButton::clicked, this,
            &BiologyWndw::PushButton2_Action);
    connect(findChild<QPushButton *>(QStringLiteral("PushButton1")), &QPushButton::clicked, this,
            &BiologyWndw::PushButton1_Action);

    // The open event.
    Init();
    // The snapshot for Cancel is taken once Init has set pCourse and before the user can change
    // anything. Taken later, it would contain edits that Cancel is meant to undo.
    if (pCourse)
        m_saved = BiologyCore::PushBio(*pCourse);
    UpdateAll();
}

BiologyWndw::~BiologyWndw() { }

void BiologyWndw::Init()
{
    m_dirty.clear();
    useKDirty = useLateRepairDirty = nameDirty = false;
    ValidateCourse();
}

// Points the dialog at whatever course is active now and recolours the fields to match. It runs at
// opening and again on each activation. Without an active course the controls keep their look, and
// the other methods return early on the null pointer.
void BiologyWndw::ValidateCourse()
{
    pCourse = Module1::gActiveCourse;
    if (!pCourse)
        return;
    // The alternative course is recognised by its address, not by its number. It gets white, as
    // does a course number outside the colour table; the test for a negative n comes before the
    // cast to size_t, which would turn -1 into a huge index.
    const bool alt = pCourse == &Module1::gAlt;
    const qint32 n = Module1::gCourseNum;
    const QColor colour = alt || n < 0 || n >= qint32(Module1::gCourseColor.size())
        ? Module1::gWhiteC
        : Module1::gCourseColor[size_t(n)];
    const QString sheet = QStringLiteral("background-color: %1; color: black;").arg(colour.name());
    m_courseName->setStyleSheet(sheet);
    // The DTk field stays white whichever course is active; the others take the course colour.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setStyleSheet(it.key() == int(Field::DTk)
                                      ? QStringLiteral("background-color: white; color: black;")
                                      : sheet);
    m_courseName->setText(pCourse->name);
}

void BiologyWndw::UpdateAll()
{
    if (!pCourse)
        return;
    int count = 0;
    const BiologyCore::FieldDef *defs = BiologyCore::fieldDefs(count);
    for (int i = 0; i < count; ++i)
        updateField(defs[i].field);
    // Without the blockers setChecked would enter the toggled handlers, which call this method
    // again and, if a press had left a flag set, would flip the course's value during a mere
    // refresh.
    const QSignalBlocker a(m_useK), b(m_useLateRepair);
    m_useK->setChecked(pCourse->useK);
    m_useLateRepair->setChecked(pCourse->useLateRepair);
}

// Shows the stored value unless the field already reads as that value. Skipping the write also
// keeps the cursor where the user is typing, as setText moves it to the end.
void BiologyWndw::updateField(Field f)
{
    if (!pCourse)
        return;
    QLineEdit *edit = field(f);
    const double stored = BiologyCore::fieldValue(*pCourse, f);
    // A text that already reads the stored value is left as typed.
    double typed = 0;
    if (BiologyCore::acceptText(f, edit->text(), typed) && typed == stored)
        return;
    // The rounded text is shown, never stored, whatever flag a press left set.
    const QScopedValueRollback<bool> guard(m_refreshing, true);
    // setText emits textChanged before it returns, so fieldTextChange runs while the guard is
    // still up and leaves at its first test.
    edit->setText(BiologyCore::fieldText(*pCourse, f));
}

// Takes a text through four tests in order: refresh under way, incomplete, unacceptable, not
// flagged. Only a text that passes them all reaches the course.
void BiologyWndw::fieldTextChange(Field f)
{
    if (!pCourse || m_refreshing)
        return;
    double value = 0;
    // This must come before acceptText, or a number that is only half typed would be met with a
    // beep and replaced by the stored value.
    if (BiologyCore::isIncomplete(f, field(f)->text()))
        return;
    if (!BiologyCore::acceptText(f, field(f)->text(), value)) {
        Msg::beep();
        // The flag is dropped before the stored value is shown again, so the rejected entry leaves
        // nothing pending.
        m_dirty[int(f)] = false;
        updateField(f);
        return;
    }
    // value() returns false for a field that has never been pressed and, unlike the index
    // operator, adds no entry.
    if (!m_dirty.value(int(f)))
        return;
    m_dirty[int(f)] = false;
    BiologyCore::storeFieldValue(*pCourse, f, value);
}

// Runs before the control itself handles the event, so the flag is already set when the resulting
// change signal arrives. The flag records a press, not a change: it stays set if the press alters
// nothing.
bool BiologyWndw::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress
        && type != UserActionFlags::menuEditEvent())
        return QDialog::eventFilter(watched, event);
    if (watched == m_courseName)
        nameDirty = true;
    else if (watched == m_useK)
        useKDirty = true;
    else if (watched == m_useLateRepair)
        useLateRepairDirty = true;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (it.value() != watched)
            continue;
        m_dirty[it.key()] = true;
        // Only a key press may be cast to QKeyEvent; mouse and menu events stop at setting the
        // flag. Returning true drops a key that the numeric filter claims, and anySign selects the
        // filter that also suits negative values.
        if (type == QEvent::KeyPress) {
            const auto &key = *static_cast<QKeyEvent *>(event);
            if (BiologyCore::fieldDef(Field(it.key())).anySign ? Module1::AllNumeric(key)
                                                               : Module1::PosNumeric(key))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BiologyWndw::changeEvent(QEvent *event)
{
    // The event comes both when the window gains and when it loses activation; only the gain
    // rereads the active course, which may have been switched meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        ValidateCourse();
        UpdateAll();
    }
    QDialog::changeEvent(event);
}

void BiologyWndw::DefaultBtn_Action()
{
    if (!pCourse)
        return;
    // The defaults go straight into the course; Cancel can still undo them from the snapshot taken
    // at opening.
    BiologyCore::SetDefaults(*pCourse);
    UpdateAll();
}

void BiologyWndw::CopyToAllBtn_Action()
{
    if (!pCourse)
        return;
    // Only the first copy takes this snapshot. A second one would record courses already
    // overwritten by the first, and Cancel could no longer bring the originals back.
    if (!m_copied)
        m_beforeCopy = BiologyCore::PushAllCourses();
    BiologyCore::CopyToAllCourses(*pCourse);
    m_copied = true;
    Msg::show(QString::fromLatin1(BiologyCore::kCopiedMessage));
}

void BiologyWndw::PushButton1_Action()
{
    closeDialog(true);
}

void BiologyWndw::PushButton2_Action()
{
    closeDialog(false);
}

// Escape and the window's close button arrive here. The base version would close the dialog
// without restoring the course.
void BiologyWndw::reject()
{
    closeDialog(false);
}

void BiologyWndw::closeDialog(bool ok)
{
    // Compared before the Cancel branch restores anything, so it tells whether the factors moved
    // while the dialog was open, even if they are about to be put back.
    const bool dtkChanged = Module1::GetDTkFactor(true) != m_saved.DTkAcute
        || Module1::GetDTkFactor(false) != m_saved.DTkLate;
    if (ok) {
        Module1::gBiologyDirty = true;
    } else {
        // Cancel also puts back the courses a copy changed: the plan is left as the dialog
        // found it, not with other courses' BED changed behind the user's back.
        if (m_copied)
            BiologyCore::PopAllCourses(m_beforeCopy);
        // The active course's own snapshot goes last, because the one taken at the copy may
        // already hold edits to it. If alpha was 0.3 at opening, was changed to 0.4 and then
        // copied, the first restore can bring back 0.4 and this one returns it to 0.3.
        if (pCourse)
            BiologyCore::PopBio(*pCourse, m_saved);
        UpdateAll();
        Module1::gBiologyDirty = false;
    }
    const bool editsAlt = pCourse == &Module1::gAlt;
    // Decided after the courses have their final values, so a recalculation works from what is
    // being kept. The dialog is finished only after that.
    if (BiologyCore::planRecalcOnClose(ok, editsAlt, m_copied, dtkChanged))
        PlanCore::HandleTRChanged(); // also runs the calculator's solve and refresh
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

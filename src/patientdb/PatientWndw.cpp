/*
 * Edits four values of the patient in Module1::gPatient directly while the dialog is open, with
 * copies kept for Cancel. A user's event first passes eventFilter, which raises a flag for the
 * control; the control's change signal then runs a handler that lowers the flag and writes the
 * record. A change with no such event before it is not taken for an edit. The handlers also
 * refresh m_left, so that changeEvent can tell this dialog's edits from a patient replaced
 * elsewhere. However the dialog is closed, the notices go out once.
 */
#include "patientdb/PatientWndw.h"

#include "model/Module1.h"
#include "model/PlanNotices.h"
#include "printing/core/PageProducers.h"
#include "widgets/ControlTable.h"
#include "widgets/UserActionFlags.h"
#include "widgets/WindowFrame.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <limits>

namespace {

using ControlTable::ControlDef;
using K = ControlTable::Kind;

// In keyboard order: the group's members first (counted within the group), then the rest.
// Positions are in the window's coordinates, also inside the group.
// clang-format off
const ControlDef kControls[] = {
    {"GroupBox1", K::GroupBox, nullptr, 20, 87, 485, 152, "Email Settings for this Patient", 12, 0, nullptr, nullptr},
    {"StaticText5", K::Label, "GroupBox1", 40, 141, 334, 20, "When emailing the doctor, send cc notifications to:", 12, 0, nullptr, nullptr},
    {"EmailCC", K::TextArea, "GroupBox1", 40, 165, 445, 52, "", 12, 0, "Other persons to cc when email regarding this patient is sent to their doctor.", nullptr},
    {"emailOK", K::Check, "GroupBox1", 40, 113, 445, 20, "Allow email regarding this patient to be sent to doctors and planners", 12, 0, "When checked, doctors and planners will receive email regarding this patient's treatment progress and upcoming course changes. Patient email is enabled by default.", nullptr},
    {"OKBtn", K::Push, nullptr, 425, 258, 80, 20, "OK", 12, 0, "Keeps changes and exits.", nullptr},
    {"CancelBtn", K::Push, nullptr, 333, 258, 80, 20, "Cancel", 12, 0, "Undoes changes and exits.", nullptr},
    {"DefaultBtn", K::Push, nullptr, 20, 258, 80, 20, "Default", 12, 0, "Clears all the fields.", nullptr},
    {"StaticText1", K::Label, nullptr, 20, 14, 100, 20, "Disease stage:", 12, 0, nullptr, nullptr},
    {"StaticText3", K::Label, nullptr, 20, 46, 100, 20, "Tx protocol:", 12, 0, nullptr, nullptr},
    {"Stage", K::Field, nullptr, 130, 13, 375, 22, "", 12, 0, "Disease stage.", nullptr},
    {"Protocol", K::Field, nullptr, 130, 45, 375, 22, "", 12, 0, "Treatment protocol.", nullptr},
};
// clang-format on

} // namespace

PatientWndw::PatientWndw(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PatientWndw"));
    setWindowTitle(QStringLiteral("KLV Patient Info"));
    WindowFrame::setModalDialogFrame(this, 525, 300);

    // Makes the multi-line field here and answers null for every other kind of control.
    const auto ownKind = [this](const ControlDef &d, QWidget *parent, const QString &) {
        QWidget *w = nullptr;
        if (d.kind == K::TextArea) {
            auto *area = new QPlainTextEdit(parent);
            // Tab goes on to the next control instead of putting a tab character into the copy
            // list.
            area->setTabChangesFocus(true);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Clicks and drops arrive on the viewport.
            area->viewport()->installEventFilter(this);
            w = area;
        }
        return w;
    };
    for (const ControlDef &d : kControls)
        ControlTable::makeControl(d, this, this, ownKind);
    // Looked up by object name and then used unchecked, so a name changed in the table has to
    // change here as well.
    m_stage = control<QLineEdit>("Stage");
    m_protocol = control<QLineEdit>("Protocol");
    m_emailCC = control<QPlainTextEdit>("EmailCC");
    m_emailOK = control<QCheckBox>("emailOK");
    // Any length: a longer record text would be cut short on its next edit.
    for (QLineEdit *field : {m_stage, m_protocol})
        field->setMaxLength(std::numeric_limits<int>::max());
    const struct
    {
        const char *label;
        QWidget *field;
    } buddies[]
        = {{"StaticText1", m_stage}, {"StaticText3", m_protocol}, {"StaticText5", m_emailCC}};
    // The accessible name lets a screen reader say the label's words for a field that has none of
    // its own.
    for (const auto &b : buddies) {
        auto *label = control<QLabel>(b.label);
        label->setBuddy(b.field);
        b.field->setAccessibleName(label->text());
    }
    control<QPushButton>("OKBtn")->setDefault(true);

    // Connected before the first fill: the signals sent by that fill reach handlers whose flags
    // Init has just cleared, so they write nothing back.
    connect(m_stage, &QLineEdit::textChanged, this, &PatientWndw::Stage_TextChange);
    connect(m_protocol, &QLineEdit::textChanged, this, &PatientWndw::Protocol_TextChange);
    connect(m_emailCC, &QPlainTextEdit::textChanged, this, &PatientWndw::EmailCC_TextChange);
    connect(m_emailOK, &QCheckBox::toggled, this, &PatientWndw::emailOK_Action);
    connect(control<QPushButton>("OKBtn"), &QPushButton::clicked, this, &PatientWndw::OKBtn_Action);
    connect(control<QPushButton>("CancelBtn"), &QPushButton::clicked, this,
            &PatientWndw::CancelBtn_Action);
    connect(control<QPushButton>("DefaultBtn"), &QPushButton::clicked, this,
            &PatientWndw::DefaultBtn_Action);

    // Comes last, since filling needs the field pointers set above.
    Event_Open();
}

PatientWndw::~PatientWndw() { }

// Runs at the end of construction and again for another patient, so it has to renew all that
// belongs to the former one: flags, saved values, controls and m_left.
void PatientWndw::Event_Open()
{
    Init();
    PushPatient();
    UpdateFields();
    UpdateBtns();
    UpdateWindow();
    m_left = Module1::gPatient;
}

void PatientWndw::changeEvent(QEvent *event)
{
    // Another plan opened while this was open: start afresh on it, so that Cancel never
    // writes the previous patient's values into it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()
        && m_left != Module1::gPatient)
        Event_Open();
    QDialog::changeEvent(event);
}

void PatientWndw::Init()
{
    stageDirty = protocolDirty = emailccDirty = emailOKDirty = false;
}

// Must run before any edit, as the edits go straight into the record. Just the four values edited
// here are kept, so Cancel leaves the rest of the record alone.
void PatientWndw::PushPatient()
{
    const PatientClass &p = Module1::gPatient;
    saveStage = p.stage;
    saveProtocol = p.protocol;
    saveEmailCC = p.emailcc;
    saveemailOK = p.emailOK;
}

void PatientWndw::PopPatient()
{
    PatientClass &p = Module1::gPatient;
    p.stage = saveStage;
    p.protocol = saveProtocol;
    p.emailcc = saveEmailCC;
    p.emailOK = saveemailOK;
}

// Setting the text also clears a field's undo history, so Undo cannot bring back what stood there
// before.
void PatientWndw::UpdateFields()
{
    const PatientClass &p = Module1::gPatient;
    m_stage->setText(p.stage);
    m_protocol->setText(p.protocol);
    m_emailCC->setPlainText(p.emailcc);
}

void PatientWndw::UpdateBtns()
{
    // Blocked: a press that never became a click leaves the box's flag set, and the next
    // change made here would then invert the record.
    const QSignalBlocker blocker(m_emailOK);
    m_emailOK->setChecked(Module1::gPatient.emailOK);
}

void PatientWndw::UpdateWindow()
{
    repaint();
}

// Takes note of the event and passes it on, so the flag is already up when the control handles the
// event and sends its change signal.
bool PatientWndw::eventFilter(QObject *watched, QEvent *event)
{
    // Presses (the second of a quick pair comes as a double click), keys, Edit menu edits, and
    // composed characters and dropped text, which change a field without a key press.
    const QEvent::Type type = event->type();
    if (UserActionFlags::isUserAction(event) || type == QEvent::InputMethod
        || type == QEvent::Drop) {
        if (watched == m_stage)
            stageDirty = true;
        else if (watched == m_protocol)
            protocolDirty = true;
        else if (watched == m_emailCC || watched == m_emailCC->viewport())
            emailccDirty = true;
        else if (watched == m_emailOK)
            emailOKDirty = true; // also the space bar, the box's own key
    }
    return QDialog::eventFilter(watched, event);
}

// One user action pays for one change: typing "II" gives two key presses, each raising the flag,
// and two writes, each lowering it.
void PatientWndw::Stage_TextChange()
{
    if (!stageDirty)
        return;
    stageDirty = false;
    Module1::gPatient.stage = m_stage->text();
    // Without this the dialog's own edit would look like another patient at the next activation,
    // and the values kept for Cancel would be overwritten.
    m_left = Module1::gPatient;
}

void PatientWndw::Protocol_TextChange()
{
    if (!protocolDirty)
        return;
    protocolDirty = false;
    Module1::gPatient.protocol = m_protocol->text();
    m_left = Module1::gPatient;
}

void PatientWndw::EmailCC_TextChange()
{
    if (!emailccDirty)
        return;
    emailccDirty = false;
    Module1::gPatient.emailcc = m_emailCC->toPlainText();
    m_left = Module1::gPatient;
}

// Turns the record's value over instead of reading the box, so the two must agree before the
// click. With the record true and the box checked, a click unchecks the box, the record becomes
// false, and UpdateBtns finds the box already right.
void PatientWndw::emailOK_Action()
{
    if (!emailOKDirty)
        return;
    emailOKDirty = false;
    Module1::gPatient.emailOK = !Module1::gPatient.emailOK;
    UpdateBtns();
    m_left = Module1::gPatient;
}

// Nothing is left to store, as each edit is in the record by now.
void PatientWndw::OKBtn_Action()
{
    done(QDialog::Accepted);
}

void PatientWndw::CancelBtn_Action()
{
    // The record goes back first, because the controls are filled from it.
    PopPatient();
    UpdateFields();
    UpdateBtns();
    UpdateWindow();
    done(QDialog::Rejected);
}

// Changes the record at once but not the saved values, so Cancel still undoes it. The e-mail
// switch is turned on, not cleared.
void PatientWndw::DefaultBtn_Action()
{
    PatientClass &p = Module1::gPatient;
    p.stage.clear();
    p.protocol.clear();
    p.emailcc.clear();
    p.emailOK = true;
    UpdateFields();
    UpdateBtns();
    UpdateWindow();
    m_left = p;
}

// Ends in done() and not in QDialog::reject(), so the saved values are put back first.
void PatientWndw::reject()
{
    CancelBtn_Action();
}

void PatientWndw::done(int result)
{
    if (!m_closed) {
        // Set before the notices are posted, so a further done() cannot post them again.
        m_closed = true;
        Event_Close();
    }
    QDialog::done(result);
}

void PatientWndw::Event_Close()
{
    // The open plan's patient and the patient list's row as now stored.
    PlanNotices::post(PlanNotices::Patient | PlanNotices::PatientList);
}

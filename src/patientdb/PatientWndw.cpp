#include "patientdb/PatientWndw.h"

#include "app/widgets/LayoutFont.h"
#include "model/Module1.h"
#include "printing/core/PageProducers.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <limits>

namespace {

enum class Kind { Group, Label, Field, Area, Check, Push };

struct Def
{
    const char *name;
    Kind kind;
    bool inGroup; // a member of GroupBox1, placed in window coordinates all the same
    int left, top, width, height;
    const char *text;
    const char *tip;
};

constexpr int kGroupLeft = 20, kGroupTop = 87;

// In keyboard order: the group's members first (counted within the group), then the rest.
// clang-format off
const Def kControls[] = {
    {"GroupBox1", Kind::Group, false, kGroupLeft, kGroupTop, 485, 152, "Email Settings for this Patient", nullptr},
    {"StaticText5", Kind::Label, true, 40, 141, 334, 20, "When emailing the doctor, send cc notifications to:", nullptr},
    {"EmailCC", Kind::Area, true, 40, 165, 445, 52, "", "Other persons to cc when email regarding this patient is sent to their doctor."},
    {"emailOK", Kind::Check, true, 40, 113, 445, 20, "Allow email regarding this patient to be sent to doctors and planners", "When checked, doctors and planners will receive email regarding this patient's treatment progress and upcoming course changes. Patient email is enabled by default."},
    {"OKBtn", Kind::Push, false, 425, 258, 80, 20, "OK", "Keeps changes and exits."},
    {"CancelBtn", Kind::Push, false, 333, 258, 80, 20, "Cancel", "Undoes changes and exits."},
    {"DefaultBtn", Kind::Push, false, 20, 258, 80, 20, "Default", "Clears all the fields."},
    {"StaticText1", Kind::Label, false, 20, 14, 100, 20, "Disease stage:", nullptr},
    {"StaticText3", Kind::Label, false, 20, 46, 100, 20, "Tx protocol:", nullptr},
    {"Stage", Kind::Field, false, 130, 13, 375, 22, "", "Disease stage."},
    {"Protocol", Kind::Field, false, 130, 45, 375, 22, "", "Treatment protocol."},
};
// clang-format on

bool samePatient(const PatientClass &a, const PatientClass &b)
{
    return a.name == b.name && a.ID == b.ID && a.site == b.site && a.stage == b.stage
        && a.misc == b.misc && a.protocol == b.protocol && a.gender == b.gender
        && a.emailcc == b.emailcc && a.revision == b.revision && a.emailOK == b.emailOK;
}

} // namespace

PatientWndw::PatientWndw(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PatientWndw"));
    setWindowTitle(QStringLiteral("KLV Patient Info"));
    setWindowModality(Qt::WindowModal);
    // No close box, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(525, 300);

    QGroupBox *group = nullptr;
    for (const Def &d : kControls) {
        QWidget *parentWidget = d.inGroup ? static_cast<QWidget *>(group) : this;
        const QString text = QString::fromUtf8(d.text);
        QWidget *w = nullptr;
        switch (d.kind) {
        case Kind::Group:
            group = new QGroupBox(text, this);
            w = group;
            break;
        case Kind::Label:
            w = new QLabel(text, parentWidget);
            break;
        case Kind::Field: {
            auto *field = new QLineEdit(parentWidget);
            // Any length: a longer record text would be cut short on its next edit.
            field->setMaxLength(std::numeric_limits<int>::max());
            w = field;
            break;
        }
        case Kind::Area: {
            auto *area = new QPlainTextEdit(parentWidget);
            area->setTabChangesFocus(true);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Clicks and drops arrive on the viewport.
            area->viewport()->installEventFilter(this);
            w = area;
            break;
        }
        case Kind::Check:
            w = new QCheckBox(text, parentWidget);
            break;
        case Kind::Push: {
            auto *button = new QPushButton(text, parentWidget);
            // Return always goes to OK, whichever button has the focus.
            button->setAutoDefault(false);
            w = button;
            break;
        }
        }
        w->setObjectName(QLatin1String(d.name));
        const QPoint origin = d.inGroup ? QPoint(kGroupLeft, kGroupTop) : QPoint();
        w->setGeometry(d.left - origin.x(), d.top - origin.y(), d.width, d.height);
        w->setFont(layoutFont(12));
        if (d.tip)
            w->setToolTip(QString::fromUtf8(d.tip));
    }
    m_stage = control<QLineEdit>("Stage");
    m_protocol = control<QLineEdit>("Protocol");
    m_emailCC = control<QPlainTextEdit>("EmailCC");
    m_emailOK = control<QCheckBox>("emailOK");
    for (QWidget *w : {static_cast<QWidget *>(m_stage), static_cast<QWidget *>(m_protocol),
                       static_cast<QWidget *>(m_emailCC), static_cast<QWidget *>(m_emailOK)})
        w->installEventFilter(this);
    const struct
    {
        const char *label;
        QWidget *field;
    } buddies[]
        = {{"StaticText1", m_stage}, {"StaticText3", m_protocol}, {"StaticText5", m_emailCC}};
    for (const auto &b : buddies) {
        auto *label = control<QLabel>(b.label);
        label->setBuddy(b.field);
        b.field->setAccessibleName(label->text());
    }
    control<QPushButton>("OKBtn")->setDefault(true);

    connect(m_stage, &QLineEdit::textChanged, this, &PatientWndw::Stage_TextChange);
    connect(m_protocol, &QLineEdit::textChanged, this, &PatientWndw::Protocol_TextChange);
    connect(m_emailCC, &QPlainTextEdit::textChanged, this, &PatientWndw::EmailCC_TextChange);
    connect(m_emailOK, &QCheckBox::toggled, this, &PatientWndw::emailOK_Action);
    connect(control<QPushButton>("OKBtn"), &QPushButton::clicked, this, &PatientWndw::OKBtn_Action);
    connect(control<QPushButton>("CancelBtn"), &QPushButton::clicked, this,
            &PatientWndw::CancelBtn_Action);
    connect(control<QPushButton>("DefaultBtn"), &QPushButton::clicked, this,
            &PatientWndw::DefaultBtn_Action);

    Event_Open();
}

PatientWndw::~PatientWndw() { }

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
        && !samePatient(m_left, Module1::gPatient))
        Event_Open();
    QDialog::changeEvent(event);
}

void PatientWndw::Init()
{
    stageDirty = protocolDirty = emailccDirty = emailOKDirty = false;
}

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

bool PatientWndw::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    // Composed characters and dropped text change a field without a key press.
    case QEvent::InputMethod:
    case QEvent::Drop:
        if (watched == m_stage)
            stageDirty = true;
        else if (watched == m_protocol)
            protocolDirty = true;
        else if (watched == m_emailCC || watched == m_emailCC->viewport())
            emailccDirty = true;
        else if (watched == m_emailOK)
            emailOKDirty = true; // also the space bar, the box's own key
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void PatientWndw::Stage_TextChange()
{
    if (!stageDirty)
        return;
    stageDirty = false;
    Module1::gPatient.stage = m_stage->text();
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

void PatientWndw::emailOK_Action()
{
    if (!emailOKDirty)
        return;
    emailOKDirty = false;
    Module1::gPatient.emailOK = !Module1::gPatient.emailOK;
    UpdateBtns();
    m_left = Module1::gPatient;
}

void PatientWndw::OKBtn_Action()
{
    done(QDialog::Accepted);
}

void PatientWndw::CancelBtn_Action()
{
    PopPatient();
    UpdateFields();
    UpdateBtns();
    UpdateWindow();
    done(QDialog::Rejected);
}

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

void PatientWndw::reject()
{
    CancelBtn_Action();
}

void PatientWndw::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        Event_Close();
    }
    QDialog::done(result);
}

void PatientWndw::Event_Close()
{
    // The patient list's preview follows the database window only.
    Module1::UpdateDocuments(Printing::kPatientDatabaseWindow);
}

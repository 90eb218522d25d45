#include "patientdb/PatientDatabaseWndw.h"

#include "email/core/EmailLookAhead.h"
#include "email/core/SmtpClient.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PrefsClass.h"
#include "model/SecretStore.h"
#include "patientdb/TaggedList.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QTimer>
#include <climits>

// The window's staff e-mail: the hourly tick, the send commands and the SMTP client's events.

namespace {

// The number the port text begins with (blanks before it skipped); 0 when it begins with
// none, which the client takes as 25. A number too large for a port stays out of range, so
// the client reports it instead of connecting elsewhere.
int portNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype digits = 0;
    while (digits < t.size() && t.at(digits).isDigit() && t.at(digits).unicode() < 128)
        ++digits;
    if (digits == 0)
        return 0;
    bool ok = false;
    const int port = t.left(digits).toInt(&ok);
    return ok ? port : INT_MAX;
}

// A tick that comes while a send command is still composing waits this long (ms).
constexpr int kTickRetryMs = 1000;

} // namespace

void PatientDatabaseWndw::bindEmail()
{
    SmtpClient *client = socket1();
    connect(client, &SmtpClient::connectionEstablished, this,
            &PatientDatabaseWndw::socket1_ConnectionEstablished);
    connect(client, &SmtpClient::sendProgress, this,
            [this](qint64 sent, qint64 remaining) { socket1_SendProgress(sent, remaining); });
    connect(client, &SmtpClient::messageSent, this, &PatientDatabaseWndw::socket1_MessageSent);
    connect(client, &SmtpClient::mailSent, this, &PatientDatabaseWndw::socket1_MailSent);
    connect(client, &SmtpClient::serverError, this, &PatientDatabaseWndw::socket1_ServerError);
    connect(client, &SmtpClient::error, this, &PatientDatabaseWndw::socket1_Error);
    connect(client, &SmtpClient::recipientDropped, this,
            &PatientDatabaseWndw::socket1_RecipientDropped);
    connect(EmailTimer(), &QTimer::timeout, this, &PatientDatabaseWndw::EmailTimer_Action);

    StaffEmail::Hooks &hooks = m_email.hooks;
    hooks.send = [this](const EmailMessage &m) { queueMail(m); };
    hooks.columnWidths = [this] {
        QList<int> widths;
        const TaggedList *list = PatientDBListBox();
        for (int c = 0; c < list->columnCount(); ++c)
            widths << list->columnWidth(c);
        return widths;
    };
    // Each staff member's list is one query; the loop runs between them.
    hooks.lookAhead = [this](const EmailLookAhead::StaffFilter &filter, const QDate &today) {
        yieldToEvents();
        return EmailLookAhead::BuildEmailDBList(filter, today);
    };
}

void PatientDatabaseWndw::yieldToEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- the hourly tick and the commands ------------------------------------------------------

void PatientDatabaseWndw::EmailTimer_Action()
{
    if (m_emailRunning) {
        // A send command is composing and letting the loop run: tick once it is done.
        EmailTimer()->start(kTickRetryMs);
        return;
    }
    {
        const QScopedValueRollback running(m_emailRunning, true);
        m_sendBegins = true;
        m_email.EmailTimer_Action();
    }
    EmailTimer()->start(StaffEmail::msecsToNextHour(DateTime::now()));
    UpdateDailyMail();
    // The tick's statements may have found the connection gone.
    updateDatabaseLine();
}

void PatientDatabaseWndw::UpdateDailyMail()
{
    const DateTime now = m_email.hooks.clock ? m_email.hooks.clock() : DateTime::now();
    DailyMail()->setText(PatientList::DailyMailText(Module1::gPrefs, now, Module1::gMailSent));
}

// One e-mail command at a time: a command that comes while another is composing (and letting
// the loop run) is dropped.
void PatientDatabaseWndw::runEmailCommand(const std::function<void()> &command)
{
    if (m_emailRunning)
        return;
    const QScopedValueRollback running(m_emailRunning, true);
    m_sendBegins = true;
    command();
}

bool PatientDatabaseWndw::_EmailSendDailyNow_Action()
{
    runEmailCommand([this] { m_email.SendDailyNow(); });
    return true;
}

bool PatientDatabaseWndw::_EmailSendToDoctor_Action()
{
    EmailDoctorBtn_Action();
    return true;
}

bool PatientDatabaseWndw::_EmailSendtoResident_Action()
{
    EmailResidentBtn_Action();
    return true;
}

bool PatientDatabaseWndw::_EmailSendtoPlanner_Action()
{
    EmailPlannerBtn_Action();
    return true;
}

void PatientDatabaseWndw::EmailDoctorBtn_Action()
{
    runEmailCommand([this] { m_email.DoSendEmailToDoctor(filters.doctorName, listTable()); });
}

void PatientDatabaseWndw::EmailResidentBtn_Action()
{
    runEmailCommand([this] { m_email.DoSendEmailToResident(filters.residentName, listTable()); });
}

void PatientDatabaseWndw::EmailPlannerBtn_Action()
{
    runEmailCommand([this] { m_email.DoSendEmailToPlanner(filters.plannerName, listTable()); });
}

void PatientDatabaseWndw::SendEmailBtn_Action()
{
    runEmailCommand([this] { m_email.DoSendDBPatient(listTable(), selectedRow()); });
}

// ---- the SMTP client -----------------------------------------------------------------------

void PatientDatabaseWndw::setUpSmtpClient()
{
    const PrefsClass &prefs = Module1::gPrefs;
    SmtpClient *client = socket1();
    client->setServer(prefs.smtpServer);
    client->setPort(portNumber(prefs.smtpPort));
    if (prefs.smtpAuthenticate) {
        client->setUserName(prefs.smtpUsername);
        client->setPassword(prefs.smtpPassword.isEmpty()
                                ? SecretStore::password(SecretStore::Secret::SmtpPassword)
                                : prefs.smtpPassword);
    } else {
        // No user name: no login (the password stays as it was).
        client->setUserName(QString());
    }
}

void PatientDatabaseWndw::queueMail(const EmailMessage &m)
{
    if (m_sendBegins) {
        m_sendBegins = false;
        m_notSent = 0;
    }
    setUpSmtpClient();
    socket1()->append(m);
    ProgressBar1()->show();
    socket1()->send();
    yieldToEvents();
}

void PatientDatabaseWndw::showEmailStatus(const QString &text)
{
    QLabel *label = emailStatus();
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
    label->setToolTip(text);
    label->setAccessibleDescription(text);
}

void PatientDatabaseWndw::socket1_ConnectionEstablished(const QString &greeting)
{
    showEmailStatus(greeting);
}

bool PatientDatabaseWndw::socket1_SendProgress(qint64 bytesSent, qint64 bytesRemaining)
{
    showEmailStatus(QStringLiteral("bytes sent = ") + QString::number(bytesSent)
                    + QStringLiteral(", bytes remaining = ") + QString::number(bytesRemaining));
    return false;
}

void PatientDatabaseWndw::socket1_MessageSent(const EmailMessage &m)
{
    showEmailStatus(QStringLiteral("message sent to ") + m.to.join(QStringLiteral(", ")));
}

void PatientDatabaseWndw::socket1_MailSent()
{
    ProgressBar1()->hide();
}

void PatientDatabaseWndw::socket1_ServerError(int code, const QString &replyText,
                                              const EmailMessage &)
{
    Msg::show(
        StaffEmail::refusalText(code, replyText, socket1()->userName(), socket1()->hasPassword()),
        QString(), Msg::Icon::Warning);
}

void PatientDatabaseWndw::socket1_Error(const QString &what, int notSent)
{
    ProgressBar1()->hide();
    m_notSent += notSent;
    showEmailStatus(QStringLiteral("E-mail failed: ") + SmtpClient::failureText(what, m_notSent));
}

void PatientDatabaseWndw::socket1_RecipientDropped(const QString &text, const EmailMessage &)
{
    Msg::show(QStringLiteral("Error: ") + text, QString(), Msg::Icon::Warning);
}

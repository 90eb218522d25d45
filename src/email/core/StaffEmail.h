#pragma once

#include "email/core/EmailLookAhead.h"
#include "email/core/EmailMessage.h"
#include "model/DateTime.h"
#include "patientdb/core/PatientList.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class PersonsListClass;

// The staff e-mail of the patient database without its window: the hourly tick and the daily
// run, the schedules sent from the window's list, the patient notices and the copy messages.
// Finished messages go to the sink (the window's SMTP client); questions go through Msg::ask.
// The run builds its own lists and never touches the window's.
class StaffEmail
{
public:
    enum class Kind { Doctor, Resident, Planner };

    using Sink = std::function<void(const EmailMessage &)>;
    using LookAhead = std::function<std::optional<QList<PatientList::Row>>(
        const EmailLookAhead::StaffFilter &, const QDate &today)>;

    // What the e-mail needs from outside; an unset hook takes its default.
    struct Hooks
    {
        Sink send; // default: the message is dropped
        std::function<DateTime()> clock; // default: DateTime::now
        std::function<QList<int>()> columnWidths; // the list's widths; default: the layout's
        std::function<void()> autoDelete; // default: PlanRows::AutoDeletePatients
        LookAhead lookAhead; // default: EmailLookAhead::BuildEmailDBList
    };
    Hooks hooks;

    StaffEmail() = default;
    explicit StaffEmail(Hooks h) : hooks(std::move(h)) { }

    // The hourly tick: the automatic deletion when the preferences ask for it, then, with
    // the scheduled e-mail on, the daily run at the first tick inside the set hour
    // (gMailSent); a tick in any other hour clears gMailSent.
    enum class Tick { EmailOff, OtherHour, AlreadySent, Sent };
    Tick EmailTimer_Action();
    // Milliseconds from now to the next full hour (1 .. 3 600 000): the window fires its
    // precise single-shot timer after this and arms it again at each tick, so every hour,
    // the set one included, gets its tick even when a timer ran late or the clock moved.
    static int msecsToNextHour(const DateTime &now);

    // "Send Next Scheduled Mail Now": today's run at once, whatever the hour and emailEnable;
    // gMailSent is left alone.
    void SendDailyNow();
    // The run for a weekday digit ("1" Sunday .. "7" Saturday): each doctor, resident and
    // planner who takes e-mail on that day and has patients in the look-ahead gets the
    // schedule and a mailSent stamp; for a doctor, each listed patient with a copy list and
    // e-mail consent gets a copy message, in list order.
    void DoScheduledEmail(const QString &weekdayDigit);
    // The weekday digit of a day.
    static QString weekdayDigit(const DateTime &day);

    // The send buttons and the Email menu's send items: the schedule of the visible list to
    // the chosen person after a question; for the all-entry, each member who takes e-mail is
    // asked for in list order and gets the same visible list.
    void DoSendEmailTo(Kind kind, const QString &choice, const PatientList::Table &visible);
    void DoSendEmailToDoctor(const QString &choice, const PatientList::Table &visible);
    void DoSendEmailToResident(const QString &choice, const PatientList::Table &visible);
    void DoSendEmailToPlanner(const QString &choice, const PatientList::Table &visible);

    // "Send Email" of the selected patient (row; -1 none): after one question, a notice to
    // each of the row's doctor, resident and planner who takes e-mail and, with a copy list,
    // one copy message in the doctor's name when the doctor takes e-mail. A patient without
    // e-mail consent gets nothing.
    void DoSendDBPatient(const PatientList::Table &visible, int row);

    // One schedule of a table to an address, the name in its greeting.
    void SendEmailTo(const QString &name, const QString &address, const PatientList::Table &table);
    // One notice of a row of a table.
    void SendPatientEmailTo(const PatientList::Table &table, int row, const QString &name,
                            const QString &address);
    // One plain-text copy message; nothing when the copy list holds no address.
    void SendCCMessageTo(const QString &to, const QString &copyList, const QString &text);
    // The same with the copy list already split (EmailCompose::SplitCopyList).
    void SendCCMessageTo(const QString &to, const QStringList &copies, const QString &text);

    // The alert of a server's refusal (SmtpClient::serverError): "Error: " and the reply; a
    // refused login (535) says the login as userName failed, and when no password was given,
    // that none is kept and why.
    static QString refusalText(int code, const QString &replyText, const QString &userName,
                               bool passwordGiven);

    // The staff list, all-entry and list column of a kind.
    static PersonsListClass &staff(Kind kind);
    static const QString &allEntry(Kind kind);
    static int roleColumn(Kind kind);
    // The e-mail look-up of a person's name (never true for the all-entry text itself).
    static bool personWantsEmail(Kind kind, const QString &name, QString *address);

private:
    DateTime now() const;
    QList<int> widths() const;
    void send(const EmailMessage &message) const;
    void runList(Kind kind, const QString &weekdayDigit, const DateTime &stamp);
};

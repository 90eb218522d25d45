/*
 * Decides which staff members get which patient list by e-mail, and builds and hands over the
 * messages. Two paths lead here: the timer's daily run, which goes through doctors, residents and
 * planners without asking, and the window's commands, which ask before sending. Both end in
 * send(), which passes the finished message to a hook. The three staff kinds share one code path
 * through a small table of their list, all-entry, column and e-mail test. A global flag keeps the
 * daily run to once within its hour.
 */
#include "email/core/StaffEmail.h"

#include "email/core/EmailCompose.h"
#include "email/core/ScheduleHtml.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PersonsListClass.h"
#include "model/PrefsClass.h"
#include "model/SecretStore.h"
#include "patientdb/core/PlanRows.h"

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Yes / No with the caution icon; true for Yes.
bool confirm(const QString &question)
{
    Msg::Request request;
    request.text = question;
    request.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    request.defaultButton = 0;
    request.cancelButton = 1;
    request.icon = Msg::Icon::Warning;
    return Msg::ask(request) == 0;
}

QString cellText(const PatientList::Row &row, int column)
{
    return row.value(column).text;
}

} // namespace

// ---- hooks ---------------------------------------------------------------------------------

DateTime StaffEmail::now() const
{
    // A hook replaces the real clock when set; widths() works the same way.
    return hooks.clock ? hooks.clock() : DateTime::now();
}

QList<int> StaffEmail::widths() const
{
    return hooks.columnWidths ? hooks.columnWidths() : PatientList::ColumnWidths();
}

void StaffEmail::send(const EmailMessage &message) const
{
    // Without a hook the message is dropped silently, and callers are not told.
    if (hooks.send)
        hooks.send(message);
}

// ---- staff kinds ---------------------------------------------------------------------------

namespace {

// What differs between the staff kinds. The list is held by reference, so changes made through
// staff() reach the global list itself.
struct KindEntry
{
    PersonsListClass &staff;
    const QString &allEntry;
    int roleColumn;
    bool (*wantsEmail)(const QString &name, QString *address); // true for the all-entry
};

// Doctor leaves the switch and is returned after it, which also gives the function a result for a
// value outside the three.
KindEntry kindEntry(StaffEmail::Kind kind)
{
    switch (kind) {
    case StaffEmail::Kind::Resident:
        return {Module1::gResidents, PatientList::kAllResidents, PatientList::kResidentColumn,
                PatientList::ResidentWantsEmail};
    case StaffEmail::Kind::Planner:
        return {Module1::gPlanners, PatientList::kAllPlanners, PatientList::kPlannerColumn,
                PatientList::PlannerWantsEmail};
    case StaffEmail::Kind::Doctor:
        break;
    }
    return {Module1::gDoctors, PatientList::kAllDoctors, PatientList::kDoctorColumn,
            PatientList::DoctorWantsEmail};
}

} // namespace

PersonsListClass &StaffEmail::staff(Kind kind)
{
    return kindEntry(kind).staff;
}

const QString &StaffEmail::allEntry(Kind kind)
{
    return kindEntry(kind).allEntry;
}

int StaffEmail::roleColumn(Kind kind)
{
    return kindEntry(kind).roleColumn;
}

bool StaffEmail::personWantsEmail(Kind kind, const QString &name, QString *address)
{
    // The kind's own test says true for the all-entry, which is no person. It is turned into false
    // here, with the address cleared, so callers can treat a true result as one real recipient.
    if (sameName(name, allEntry(kind))) {
        if (address)
            address->clear();
        return false;
    }
    return kindEntry(kind).wantsEmail(name, address);
}

// ---- the hourly tick and the daily run -----------------------------------------------------

StaffEmail::Tick StaffEmail::EmailTimer_Action()
{
    // Runs before the e-mail switch is looked at, so patients are also deleted automatically while
    // e-mail is off.
    if (Module1::gPrefs.autoDelete) {
        if (hooks.autoDelete)
            hooks.autoDelete();
        else
            PlanRows::AutoDeletePatients();
    }
    if (!Module1::gPrefs.emailEnable)
        return Tick::EmailOff;
    const DateTime time = now();
    // Any tick outside the chosen hour arms the next run. With hour 7, the tick at 6 clears the
    // flag, the first at 7 sends, another at 7 finds it set, and the one at 8 clears it for the
    // next day.
    if (time.hour() != Module1::gPrefs.emailTime) {
        Module1::gMailSent = false;
        return Tick::OtherHour;
    }
    if (Module1::gMailSent)
        return Tick::AlreadySent;
    DoScheduledEmail(weekdayDigit(time));
    // The hour counts as done whatever the run sent.
    Module1::gMailSent = true;
    return Tick::Sent;
}

int StaffEmail::msecsToNextHour(const DateTime &now)
{
    // The clock's whole seconds lag the true time, so this never ends before the hour.
    const int intoHour = now.minute() * 60 + now.second();
    return (3600 - intoHour) * 1000;
}

// Ignores the e-mail switch, the hour and the sent flag, and leaves the flag as it is, so the
// scheduled run of the day still takes place.
void StaffEmail::SendDailyNow()
{
    DoScheduledEmail(weekdayDigit(now()));
}

QString StaffEmail::weekdayDigit(const DateTime &day)
{
    // Works on a copy set to noon, so the result depends on the date and not on the time of day.
    DateTime noon = day;
    noon.setNoon();
    return QString::number(noon.dayOfWeek());
}

void StaffEmail::DoScheduledEmail(const QString &weekdayDigit)
{
    // runList() searches each person's mail days for this text, so anything but a single character
    // sends nothing.
    if (weekdayDigit.size() != 1)
        return;
    // Taken once, so all three lists look ahead from the same date even when the run passes
    // midnight.
    const DateTime stamp = now();
    runList(Kind::Doctor, weekdayDigit, stamp);
    runList(Kind::Resident, weekdayDigit, stamp);
    runList(Kind::Planner, weekdayDigit, stamp);
}

// Sends each member of one kind who has mail on this day the list of their own patients. A
// doctor's patients with a copy list lead to one further message each.
void StaffEmail::runList(Kind kind, const QString &weekdayDigit, const DateTime &stamp)
{
    PersonsListClass &list = staff(kind);
    // By index, with the size read each time: a sink may run the event loop.
    for (qsizetype i = 0; i < list.persons.size(); ++i) {
        // A copy, because the list may change while the message is being sent.
        const PersonClass person = list.persons.at(i);
        if (!person.email || person.mailDays.isEmpty() || !person.mailDays.contains(weekdayDigit))
            continue;

        // Only the field of this kind is filled; the others keep their default.
        EmailLookAhead::StaffFilter filter;
        switch (kind) {
        case Kind::Doctor:
            filter.doctor = person.name;
            break;
        case Kind::Resident:
            filter.resident = person.name;
            break;
        case Kind::Planner:
            filter.planner = person.name;
            break;
        }
        const std::optional<QList<PatientList::Row>> rows = hooks.lookAhead
            ? hooks.lookAhead(filter, stamp.date())
            : EmailLookAhead::BuildEmailDBList(filter, stamp.date());
        // No result and an empty result are treated alike: nothing is sent and the member's
        // mailSent stays as it was.
        if (!rows || rows->isEmpty())
            continue;

        const PatientList::Table table {PatientList::Headings(), *rows};
        SendEmailTo(person.name, person.address, table);
        // The index is tested again since the list may have become shorter during the send.
        if (i < list.persons.size())
            list.persons[i].mailSent = stamp.TotalSeconds();

        // Copy messages go out in the doctor's name, so residents and planners are done here.
        if (kind != Kind::Doctor)
            continue;
        for (const PatientList::Row &row : table.rows) {
            const QString copyList = cellText(row, PatientList::kCCColumn);
            // Not for a patient whose e-mail switch is off (Email "no"): no e-mail about that
            // patient may go out, a copy message neither.
            if (copyList.isEmpty() || !PatientList::RowAllowsEmail(row))
                continue;
            SendCCMessageTo(person.address, copyList,
                            EmailCompose::scheduledCopyText(person.name, person.address,
                                                            cellText(row, 0), stamp));
        }
    }
}

// ---- sends from the window's list ----------------------------------------------------------

void StaffEmail::DoSendEmailTo(Kind kind, const QString &choice, const PatientList::Table &visible)
{
    QString address;
    // True for a person who takes e-mail and also for the all-entry, so one test lets both
    // through.
    if (!kindEntry(kind).wantsEmail(choice, &address))
        return;
    // For a single person there is one question, and the list goes out exactly as the window shows
    // it.
    if (!sameName(choice, allEntry(kind))) {
        if (confirm(EmailCompose::scheduleQuestion(choice, address)))
            SendEmailTo(choice, address, visible);
        return;
    }

    // Every member who takes e-mail is offered the list as shown.
    const PersonsListClass &list = staff(kind);
    // The size is read on each round because the question may let the list change. Every member is
    // asked about separately, and a No skips that member only.
    for (qsizetype i = 0; i < list.persons.size(); ++i) {
        const QString name = list.persons.at(i).name;
        // The first member of a name decides for every member of that name.
        if (!personWantsEmail(kind, name, &address))
            continue;
        if (confirm(EmailCompose::scheduleQuestion(name, address)))
            SendEmailTo(name, address, visible);
    }
}

void StaffEmail::DoSendEmailToDoctor(const QString &choice, const PatientList::Table &visible)
{
    DoSendEmailTo(Kind::Doctor, choice, visible);
}

void StaffEmail::DoSendEmailToResident(const QString &choice, const PatientList::Table &visible)
{
    DoSendEmailTo(Kind::Resident, choice, visible);
}

void StaffEmail::DoSendEmailToPlanner(const QString &choice, const PatientList::Table &visible)
{
    DoSendEmailTo(Kind::Planner, choice, visible);
}

// Sends a notice about one row to its doctor, resident and planner, as far as they take e-mail,
// plus one message for the copy list. It goes through the three kinds twice: first to word the
// question, then, after a Yes, to send.
void StaffEmail::DoSendDBPatient(const PatientList::Table &visible, int row)
{
    // Covers a missing selection, such as -1, and a row beyond the end.
    if (row < 0 || row >= visible.rows.size())
        return;
    // A copy of the row, so the texts used after the question are the ones it was asked about.
    const PatientList::Row cells = visible.rows.at(row);
    // No e-mail about a patient whose e-mail switch is off: the button is disabled for such a
    // row, and the command refuses it all the same.
    if (!PatientList::RowAllowsEmail(cells))
        return;
    const QString patient = cellText(cells, 0);
    const QStringList copies = EmailCompose::SplitCopyList(cellText(cells, PatientList::kCCColumn));
    const Kind kinds[] = {Kind::Doctor, Kind::Resident, Kind::Planner};

    QString recipients;
    // Joins the parts with " and ": two persons and a copy list read "A at address and B at
    // address and cc C, D".
    auto append = [&recipients](const QString &part) {
        if (!recipients.isEmpty())
            recipients += QStringLiteral(" and ");
        recipients += part;
    };
    bool doctorTakesEmail = false;
    for (const Kind kind : kinds) {
        const QString name = cellText(cells, roleColumn(kind));
        QString address;
        if (!personWantsEmail(kind, name, &address))
            continue;
        append(name + QStringLiteral(" at ") + address);
        if (kind == Kind::Doctor)
            doctorTakesEmail = true;
    }
    // The copy message goes out in the doctor's name only.
    if (doctorTakesEmail && !copies.isEmpty())
        append(QStringLiteral("cc ") + copies.join(QStringLiteral(", ")));
    // The question is asked even when nobody takes e-mail; the recipients text is then empty.
    if (!confirm(EmailCompose::noticeQuestion(patient, recipients)))
        return;

    // Looked up again: the lists may have changed while the question was open.
    QString doctorAddress;
    // Reset because the doctor may have stopped taking e-mail meanwhile, and then the copy message
    // must stay away as well.
    doctorTakesEmail = false;
    for (const Kind kind : kinds) {
        const QString name = cellText(cells, roleColumn(kind));
        QString address;
        if (!personWantsEmail(kind, name, &address))
            continue;
        // Gets the whole table and the row number, since the drawing needs the headings and widths
        // too.
        SendPatientEmailTo(visible, row, name, address);
        if (kind == Kind::Doctor) {
            doctorTakesEmail = true;
            doctorAddress = address;
        }
    }
    if (doctorTakesEmail && !copies.isEmpty())
        SendCCMessageTo(doctorAddress, copies,
                        EmailCompose::noticeCopyText(patient,
                                                     cellText(cells, PatientList::kDoctorColumn),
                                                     doctorAddress, now()));
}

// ---- single messages -----------------------------------------------------------------------

void StaffEmail::SendEmailTo(const QString &name, const QString &address,
                             const PatientList::Table &table)
{
    const ScheduleHtml::ScheduleList list {table, widths()};
    send(EmailCompose::htmlMessage(address, ScheduleHtml::DrawHTML(list, name, now())));
}

void StaffEmail::SendPatientEmailTo(const PatientList::Table &table, int row, const QString &name,
                                    const QString &address)
{
    const ScheduleHtml::ScheduleList list {table, widths()};
    send(EmailCompose::htmlMessage(address, ScheduleHtml::DrawPatientHTML(list, row, name, now())));
}

void StaffEmail::SendCCMessageTo(const QString &to, const QString &copyList, const QString &text)
{
    SendCCMessageTo(to, EmailCompose::SplitCopyList(copyList), text);
}

void StaffEmail::SendCCMessageTo(const QString &to, const QStringList &copies, const QString &text)
{
    // The doctor's address alone is no reason to send; without a copy address there is no message.
    if (copies.isEmpty())
        return;
    send(EmailCompose::copyMessage(to, copies, text));
}

QString StaffEmail::refusalText(int code, const QString &replyText, const QString &userName,
                                bool passwordGiven)
{
    // 535: "Authentication credentials invalid", the one reply to a refused AUTH.
    if (code != 535)
        return QStringLiteral("Error: ") + replyText;
    QString text = QStringLiteral("Error: the login to the mail server as \"%1\" failed: %2")
                       .arg(userName, replyText);
    // Separates a password the server turned down from one that was not there, because the user
    // has to check the first and type in the second.
    if (passwordGiven) {
        text += QStringLiteral("\n\nCheck the SMTP user name and password in KLV Preferences, "
                               "SMTP Settings.");
    } else {
        text += QStringLiteral("\n\n") + SecretStore::notKeptText(QStringLiteral("SMTP password"))
            + QStringLiteral(". Type it in KLV Preferences, SMTP Settings.");
    }
    return text;
}

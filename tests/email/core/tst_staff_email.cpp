/*
 * Drives StaffEmail through its public calls, with the sending, the clock, the look-ahead and the
 * deletion replaced by hooks that record into the test object. A test puts staff, preferences and
 * the sent flag into the Module1 globals, gives the patients as list rows, makes the call, and
 * compares the messages as one-line texts built by describe(). Since those globals are shared,
 * init() sets them up before each test and each data row, and a test changes them only afterwards.
 * The last two tests leave the look-ahead and deletion hooks unset and work on rows stored in a
 * database.
 */
#include "MailRecorder.h"
#include "common/TestMain.h"
#include "patientdb/core/DatabaseFixture.h"

#include "email/core/EmailCompose.h"
#include "email/core/MailFormat.h"
#include "email/core/StaffEmail.h"
#include "model/Module1.h"
#include "model/PersonsListClass.h"
#include "patientdb/core/PlanRows.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The hourly tick and the daily run with a fake clock, the sends from the window's list, the
// patient notices and the copy messages, through a recording sink.
class TestStaffEmail : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tickDecision_data();
    void tickDecision();
    void msecsToNextHour_data();
    void msecsToNextHour();
    void timerKeepsEverySetHour_data();
    void timerKeepsEverySetHour();
    void dailyRunOverTheStaffLists();
    void copyListSplit_data();
    void copyListSplit();
    void noLineBreakInAnyHeader();
    void composedLineBreaksStillGoOut();
    void sendToOnePerson();
    void sendToAllEntry_data();
    void sendToAllEntry();
    void patientNotice_data();
    void patientNotice();
    void noticeCopyText();
    // The rows supply the "engine" column that the test fetches, so the same run is repeated for
    // each engine listed.
    void dailyRunFromDatabase_data() { addEngineRows(); }
    void dailyRunFromDatabase();
    void emailOffStillDeletes_data() { addEngineRows(); }
    void emailOffStillDeletes();

private:
    // Builds a StaffEmail whose hooks point at the members below, so the result must not outlive
    // the test object.
    StaffEmail mail();

    // Replaced in init(), so messages, questions and prepared answers start empty in each test and
    // data row.
    MailRecorder m_mail;
    // The time that the hooks report. A test may move it between two calls on the same StaffEmail.
    DateTime m_clock;
    QList<PatientList::Row> m_patients; // what the fake look-ahead lists from
    QList<EmailLookAhead::StaffFilter> m_filters; // each look-ahead asked for
    // Counts the calls of the deletion hook; nothing is deleted when the hooks come from mail().
    int m_deletions = 0;
    DatabaseFixture m_db;
};

KALVORA_TEST(TestStaffEmail)

Q_DECLARE_METATYPE(QList<StaffEmail::Tick>)

namespace {

// A weekday that the default mail days include, so a test that does not care about the day still
// gets its schedules.
const QDate kMonday(2024, 3, 4);

// The defaults describe a person who takes e-mail on the days "23456". The tick rows show that
// these include Monday and Tuesday but not Sunday.
PersonClass person(const QString &name, const QString &address, bool email = true,
                   const QString &mailDays = QStringLiteral("23456"))
{
    PersonClass p;
    p.name = name;
    p.address = address;
    p.email = email;
    p.mailDays = mailDays;
    return p;
}

// The list holds its count in a separate field, so both are set together here. Setting persons
// alone would leave numPersons at its old value.
void setStaff(PersonsListClass &list, const QList<PersonClass> &persons)
{
    list.persons = persons;
    list.numPersons = qint32(persons.size());
}

// An unset filter matches every stored name, even an empty one. A set filter ignores letter case,
// so "Dr A" also finds a row stored as "dr a".
bool matches(const std::optional<QString> &wanted, const QString &stored)
{
    return !wanted || wanted->compare(stored, Qt::CaseInsensitive) == 0;
}

// A message in one line: "schedule a@x: P1 P2", "notice a@x for Dr A", "copy a@x cc c1|c2".
QString describe(const EmailMessage &m, const QStringList &patients)
{
    // The two kinds of message are told apart by the body: a copy message is plain text only,
    // while a schedule or notice has an HTML body.
    if (m.htmlBody.isEmpty())
        return QStringLiteral("copy ") + m.to.join(QLatin1Char(',')) + QStringLiteral(" cc ")
            + m.cc.join(QLatin1Char('|'));
    // The recipient's name is read from the HTML text itself, so the expected lines also check the
    // greeting. Without such a greeting the name comes out empty and the comparison fails.
    static const QRegularExpression greeting(QStringLiteral(" for (.*) by the "));
    const QString name = greeting.match(m.htmlBody).captured(1);
    // Only the names given in patients can show up here, so a test also passes the names it
    // expects to be absent, such as P4 or N1.
    return QStringLiteral("html ") + m.to.join(QLatin1Char(',')) + QStringLiteral(" for ") + name
        + QStringLiteral(": ") + patientsIn(m.htmlBody, patients).join(QLatin1Char(' '));
}

QStringList describeAll(const QList<EmailMessage> &sent, const QStringList &patients)
{
    QStringList lines;
    for (const EmailMessage &m : sent)
        lines << describe(m, patients);
    return lines;
}

// The text must fit the format exactly, for example "2024-03-04 04:59:59", because the parts are
// taken from the parsed date and time without a check.
DateTime at(const QString &text)
{
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return DateTime::fromDate(t.date(), t.time().hour(), t.time().minute(), t.time().second());
}

} // namespace

// The hooks capture this and not the values, so a StaffEmail made once sees later changes of
// m_clock and m_patients. The tick tests depend on that.
StaffEmail TestStaffEmail::mail()
{
    StaffEmail::Hooks hooks;
    hooks.send = m_mail.sink();
    hooks.clock = [this] { return m_clock; };
    hooks.autoDelete = [this] { ++m_deletions; };
    // The date argument is ignored, so the rows in m_patients count as due whatever the clock
    // says. The limits of the date range are tested in dailyRunFromDatabase.
    hooks.lookAhead = [this](const EmailLookAhead::StaffFilter &filter, const QDate &) {
        // Recorded before any row is matched, so a person without patients still leaves a filter
        // behind. dailyRunOverTheStaffLists uses this to see who was asked about.
        m_filters << filter;
        QList<PatientList::Row> rows;
        // Cells 4, 5 and 6 of a row hold the doctor, the resident and the planner, and all three
        // filters must match. Consent is not looked at here, so leaving out a row without it is up
        // to StaffEmail.
        for (const PatientList::Row &row : m_patients)
            if (matches(filter.doctor, row[4].text) && matches(filter.resident, row[5].text)
                && matches(filter.planner, row[6].text))
                rows << row;
        // The optional is filled even when no row matched, so an empty list is passed on as a
        // valid answer.
        return std::optional<QList<PatientList::Row>>(rows);
    };
    return StaffEmail(hooks);
}

// Runs before every test function and again before every data row. The globals come first, because
// the preferences set at the end must stand on top of their starting values.
void TestStaffEmail::init()
{
    QVERIFY(m_db.dir.isValid());
    Module1::InitGlobals();
    DatabaseLayer::Init();
    // The new recorder is put in place before install(), so that install() works on the object the
    // test will read.
    m_mail = MailRecorder();
    m_mail.install();
    m_patients.clear();
    m_filters.clear();
    m_deletions = 0;
    // Five seconds into hour 4, the hour given to emailTime below. A test that leaves the clock
    // alone therefore ticks in the sending hour.
    m_clock = DateTime::fromDate(kMonday, 4, 0, 5);
    PrefsClass &p = Module1::gPrefs;
    p.emailFromAddress = QStringLiteral("klv@clinic.org");
    p.clinicName = QStringLiteral("North Clinic");
    p.emailEnable = true;
    p.emailTime = 4;
}

void TestStaffEmail::cleanup()
{
    m_db.finish();
}

// Each row gives the sent flag before the ticks, the tick times, one outcome per tick, the number
// of messages and the flag at the end.
void TestStaffEmail::tickDecision_data()
{
    using T = StaffEmail::Tick;
    QTest::addColumn<bool>("emailEnable");
    QTest::addColumn<bool>("autoDelete");
    QTest::addColumn<bool>("sentBefore");
    QTest::addColumn<QString>("mailDays");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QList<StaffEmail::Tick>>("outcomes");
    QTest::addColumn<int>("schedules");
    QTest::addColumn<bool>("sentAfter");

    // Only the hour is compared, so 04:00:00 and 04:59:59 both belong to emailTime 4. The flag
    // left by the first tick is what stops the second.
    QTest::newRow("two ticks in the set hour: only the first runs")
        << true << false << false << "23456"
        << QStringList {"2024-03-04 04:00:00", "2024-03-04 04:59:59"}
        << QList<T> {T::Sent, T::AlreadySent} << 1 << true;
    // The tick at 05:10 is needed between the two days: it clears the flag, and without that the
    // tick at 04:10 on the next day would find it set and give AlreadySent.
    QTest::newRow("a tick in another hour clears the flag, the next day's hour runs again")
        << true << false << false << "23456"
        << QStringList {"2024-03-04 04:10:00", "2024-03-04 05:10:00", "2024-03-05 04:10:00"}
        << QList<T> {T::Sent, T::OtherHour, T::Sent} << 2 << true;
    // One second before the set hour still counts as another hour, and a flag left from an earlier
    // run is cleared.
    QTest::newRow("another hour sends nothing and clears the flag")
        << true << false << true << "23456" << QStringList {"2024-03-04 03:59:59"}
        << QList<T> {T::OtherHour} << 0 << false;
    QTest::newRow("the flag set in the hour: nothing more that hour")
        << true << false << true << "23456" << QStringList {"2024-03-04 04:00:00"}
        << QList<T> {T::AlreadySent} << 0 << true;
    // Sent means that the run was made, not that a message went out. With no one due on Sunday the
    // flag is set all the same, so the hour is not tried again.
    QTest::newRow("Sunday with the default days: the run sends nothing, the hour is done")
        << true << false << false << "23456" << QStringList {"2024-03-03 04:00:00"}
        << QList<T> {T::Sent} << 0 << true;
    QTest::newRow("Sunday with every day")
        << true << false << false << "1234567" << QStringList {"2024-03-03 04:00:00"}
        << QList<T> {T::Sent} << 1 << true;
    QTest::newRow("Saturday with every day")
        << true << false << false << "1234567" << QStringList {"2024-03-09 04:00:00"}
        << QList<T> {T::Sent} << 1 << true;
    // With e-mail off the tick does not look at the hour. The tick at 05:00 would otherwise clear
    // the flag, and here it must stay true.
    QTest::newRow("e-mail off: nothing, the flag kept")
        << false << false << true << "1234567"
        << QStringList {"2024-03-04 04:00:00", "2024-03-04 05:00:00"}
        << QList<T> {T::EmailOff, T::EmailOff} << 0 << true;
    // The outcome speaks of the mail only. The deletion hook still has to run three times here,
    // once per tick.
    QTest::newRow("e-mail off, auto deletion on")
        << false << true << false << "1234567"
        << QStringList {"2024-03-04 03:00:00", "2024-03-04 04:00:00", "2024-03-04 05:00:00"}
        << QList<T> {T::EmailOff, T::EmailOff, T::EmailOff} << 0 << false;
    // One tick before the hour, one that sends and one after the send: each path must reach the
    // deletion, so three calls are expected against one schedule.
    QTest::newRow("auto deletion on every tick, the sending one too")
        << true << true << false << "23456"
        << QStringList {"2024-03-04 03:00:00", "2024-03-04 04:00:00", "2024-03-04 04:30:00"}
        << QList<T> {T::OtherHour, T::Sent, T::AlreadySent} << 1 << true;
}

void TestStaffEmail::tickDecision()
{
    QFETCH(bool, emailEnable);
    QFETCH(bool, autoDelete);
    QFETCH(bool, sentBefore);
    QFETCH(QString, mailDays);
    QFETCH(QStringList, ticks);
    QFETCH(QList<StaffEmail::Tick>, outcomes);
    QFETCH(int, schedules);
    QFETCH(bool, sentAfter);
    Module1::gPrefs.emailEnable = emailEnable;
    Module1::gPrefs.autoDelete = autoDelete;
    // Set directly, to stand for what an earlier tick left behind.
    Module1::gMailSent = sentBefore;
    // One doctor with one patient and no copy list makes one message per run, so the number of
    // messages sent equals the number of runs that found someone due.
    setStaff(Module1::gDoctors,
             {person(QStringLiteral("Dr A"), QStringLiteral("a@x"), true, mailDays)});
    m_patients = {listRow(QStringLiteral("P1"), QStringLiteral("Dr A"), {}, {})};

    // One object serves all the ticks of a row, as it would behind a running timer, and only the
    // clock moves between them.
    StaffEmail email = mail();
    QList<StaffEmail::Tick> got;
    for (const QString &tick : ticks) {
        m_clock = at(tick);
        got << email.EmailTimer_Action();
    }
    QCOMPARE(got, outcomes);
    QCOMPARE(m_mail.sent.size(), schedules);
    // Deletion follows its own preference at every tick, whatever the outcome was: three ticks
    // give 3 with it on and 0 with it off.
    QCOMPARE(m_deletions, autoDelete ? int(ticks.size()) : 0);
    QCOMPARE(Module1::gMailSent, sentAfter);
}

// The wait is counted from the clock reading to the next full hour. At 04:30:15 that leaves 29
// minutes 45 seconds, which is 1785 seconds or 1785000 ms.
void TestStaffEmail::msecsToNextHour_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("msecs");
    // Exactly on the hour the wait is a full hour and not 0, since a wait of 0 would make the
    // timer fire again at once.
    QTest::newRow("on the hour: a whole hour") << "2024-03-04 04:00:00" << 3600000;
    QTest::newRow("one second before the hour") << "2024-03-04 03:59:59" << 1000;
    QTest::newRow("inside the hour") << "2024-03-04 04:30:15" << 1785000;
    // The next hour may lie on the next day: 30 seconds are left until 00:00.
    QTest::newRow("before midnight") << "2024-03-04 23:59:30" << 30000;
}

void TestStaffEmail::msecsToNextHour()
{
    QFETCH(QString, now);
    QFETCH(int, msecs);
    QCOMPARE(StaffEmail::msecsToNextHour(at(now)), msecs);
}

void TestStaffEmail::timerKeepsEverySetHour_data()
{
    QTest::addColumn<int>("jitterMs"); // how much each timer fires after (+) or before (-) time
    QTest::newRow("on time") << 0;
    // After a tick at 04:00:00.000 the next comes at 04:59:59.700, still in hour 4. The clock then
    // reads 04:59:59, the wait is 1000 - 300 ms, and the tick at 05:00:00.400 covers hour 5.
    QTest::newRow("each tick 300 ms early") << -300;
    QTest::newRow("each tick 2.5 s late") << 2500;
    // Close to the largest delay that can work: a tick at 04:59:00 waits one minute plus 59 and
    // comes at 05:59:00, so each hour is still hit once. A full hour of delay would begin to skip
    // hours.
    QTest::newRow("each tick 59 minutes late") << 59 * 60 * 1000;
}

void TestStaffEmail::timerKeepsEverySetHour()
{
    // The window's single-shot timer armed with msecsToNextHour at every tick, over three days
    // with a clock that reads whole seconds of a true time in milliseconds.
    QFETCH(int, jitterMs);
    // Every day is a mail day here, so a missing schedule can only come from a missed or repeated
    // tick.
    setStaff(
        Module1::gDoctors,
        {person(QStringLiteral("Dr A"), QStringLiteral("a@x"), true, QStringLiteral("1234567"))});
    m_patients = {listRow(QStringLiteral("P1"), QStringLiteral("Dr A"), {}, {})};
    StaffEmail email = mail();
    // The start is not on a full hour and has 300 ms that the clock cannot show, so the wait is
    // computed from a reading slightly behind the true time.
    const qint64 start = DateTime::fromDate(kMonday, 3, 17, 42).seconds() * 1000 + 300;
    // Midnight after the third day, not included. The set hour 4 lies in the span three times,
    // which gives the 3 sends expected below.
    const qint64 end = DateTime::fromDate(kMonday.addDays(3), 0).seconds() * 1000;
    QSet<qint64> hoursTicked;
    int sent = 0;
    // Each pass is one firing of the timer. The step is at the end of the body because the next
    // wait depends on the clock read in this pass.
    for (qint64 trueMs = start; trueMs < end;) {
        // The whole-number division drops the milliseconds before the value becomes a double, so
        // the clock never reads ahead of the true time.
        m_clock = DateTime::fromTotalSeconds(double(trueMs / 1000));
        // Seconds divided by 3600 number the hours without a break across midnight, so equal hours
        // on different days stay apart. A second tick in the same hour adds nothing to the set.
        hoursTicked.insert(m_clock.seconds() / 3600);
        if (email.EmailTimer_Action() == StaffEmail::Tick::Sent)
            ++sent;
        trueMs += StaffEmail::msecsToNextHour(m_clock) + jitterMs;
    }
    QCOMPARE(sent, 3);
    QCOMPARE(m_mail.sent.size(), 3);
    // Every hour from the first full one to the end had its tick.
    const qint64 firstHour = start / 1000 / 3600 + 1;
    // The hour of the start is left out because it had begun before the timer was armed. The hours
    // checked run from 04:00 on the first day to 23:00 on the third.
    for (qint64 h = firstHour; h < end / 1000 / 3600; ++h)
        QVERIFY2(hoursTicked.contains(h), qPrintable(QStringLiteral("hour %1 had no tick").arg(h)));
}

void TestStaffEmail::dailyRunOverTheStaffLists()
{
    // The menu command at 13:00 with the scheduled e-mail off still runs; the flag stays.
    Module1::gPrefs.emailEnable = false;
    m_clock = DateTime::fromDate(kMonday, 13, 0, 5);
    // Three of the four doctors must get nothing, each for one reason: Dr Off has e-mail off
    // though every day is allowed, Dr Empty has no patients, and Dr Never has no mail days.
    setStaff(Module1::gDoctors,
             {person(QStringLiteral("Dr A"), QStringLiteral("a@x")),
              person(QStringLiteral("Dr Off"), QStringLiteral("off@x"), false, "1234567"),
              person(QStringLiteral("Dr Empty"), QStringLiteral("empty@x")),
              person(QStringLiteral("Dr Never"), QStringLiteral("never@x"), true, QString())});
    setStaff(Module1::gResidents, {person(QStringLiteral("Res R"), QStringLiteral("r@x"))});
    setStaff(Module1::gPlanners, {person(QStringLiteral("Plan Q"), QStringLiteral("q@x"))});
    // P3 is matched in spite of its lower-case doctor name. P4 lacks consent and must be missing
    // from both the doctor's and the planner's list, its copy too. P5 and P6 have copy lists, but
    // their doctors are skipped.
    m_patients = {
        listRow(QStringLiteral("P1"), QStringLiteral("Dr A"), QStringLiteral("Res R"), {}, true,
                QStringLiteral("c1@x")),
        listRow(QStringLiteral("P2"), QStringLiteral("Dr A"), {}, QStringLiteral("Plan Q")),
        listRow(QStringLiteral("P3"), QStringLiteral("dr a"), {}, {}, true,
                QStringLiteral("c3@x, c3b@x")),
        listRow(QStringLiteral("P4"), QStringLiteral("Dr A"), {}, QStringLiteral("Plan Q"), false,
                QStringLiteral("c4@x")),
        listRow(QStringLiteral("P5"), QStringLiteral("Dr Off"), {}, {}, true,
                QStringLiteral("c5@x")),
        listRow(QStringLiteral("P6"), QStringLiteral("Dr Never"), {}, {}, true,
                QStringLiteral("c6@x")),
    };

    mail().SendDailyNow();
    const QStringList patients {"P1", "P2", "P3", "P4", "P5", "P6"};
    // The order is part of the check: doctors, then residents, then planners, with the copies
    // right after the schedule of their doctor. P1 is also in the resident's schedule, yet its
    // copy goes out just once.
    QCOMPARE(
        describeAll(m_mail.sent, patients),
        (QStringList {"html a@x for Dr A: P1 P2 P3", "copy a@x cc c1@x", "copy a@x cc c3@x|c3b@x",
                      "html r@x for Res R: P1", "html q@x for Plan Q: P2"}));
    QVERIFY(m_mail.copies().at(0).plainBody.contains(QStringLiteral(" for patient P1 by the ")));
    QVERIFY(m_mail.copies().at(1).plainBody.contains(QStringLiteral(" for patient P3 by the ")));
    // The full text is compared because it joins values from several places: the clock, the
    // doctor's name and address, the patient and the clinic name. 13:00:05 is written as 1:00:05
    // PM.
    QCOMPARE(m_mail.copies().at(0).plainBody,
             QStringLiteral(
                 "An email was generated and sent to Doctor Dr A on Monday, March 4, 2024 at "
                 "1:00:05 PM regarding a scheduled treatment change for patient P1 by the North "
                 "Clinic KLV automated patient tracking system. You are receiving this message "
                 "because your address is in the email cc list for this patient. Please "
                 "contact Doctor Dr A (a@x) for further information."));

    // The clock stands still during the run, so everyone who was sent a schedule carries the same
    // stamp. The others keep 0, Dr Empty included, who was asked about but had nothing to get.
    const double stamp = m_clock.TotalSeconds();
    QCOMPARE(Module1::gDoctors.persons[0].mailSent, stamp);
    QCOMPARE(Module1::gDoctors.persons[1].mailSent, 0.0);
    QCOMPARE(Module1::gDoctors.persons[2].mailSent, 0.0);
    QCOMPARE(Module1::gDoctors.persons[3].mailSent, 0.0);
    QCOMPARE(Module1::gResidents.persons[0].mailSent, stamp);
    QCOMPARE(Module1::gPlanners.persons[0].mailSent, stamp);
    // A run from the menu does not count as the hourly one. Were the flag set here, a later tick
    // in the set hour could take its own run as done.
    QCOMPARE(Module1::gMailSent, false);

    // Each list is asked with its own filter: Dr A, Dr Empty, Res R, Plan Q.
    QCOMPARE(m_filters.size(), 4);
    // Dr Off left no filter between Dr A and Dr Empty, so a doctor with e-mail off is passed over
    // before the look-ahead. The total of 4 shows the same for Dr Never.
    QCOMPARE(m_filters[1].doctor, std::optional<QString>(QStringLiteral("Dr Empty")));
    QVERIFY(!m_filters[1].resident && !m_filters[1].planner);
    QCOMPARE(m_filters[2].resident, std::optional<QString>(QStringLiteral("Res R")));
    QVERIFY(!m_filters[2].doctor && !m_filters[2].planner);
    QCOMPARE(m_filters[3].planner, std::optional<QString>(QStringLiteral("Plan Q")));

    // These hold for schedules and copies alike. A schedule also has a plain body, a short fixed
    // note beside the HTML.
    for (const EmailMessage &m : m_mail.sent) {
        QCOMPARE(m.fromAddress, QStringLiteral("klv@clinic.org"));
        QCOMPARE(m.subject, QStringLiteral("Upcoming Patients"));
        QCOMPARE(m.headers,
                 (QList<QPair<QString, QString>> {
                     {QStringLiteral("X-Mailer"), QStringLiteral("KLV SMTP")}}));
        QCOMPARE(m.plainBody.isEmpty(), false);
        if (!m.htmlBody.isEmpty())
            QCOMPARE(m.plainBody, QStringLiteral("This is an HTML email"));
    }
    // The daily run must not put up a question, as the hourly tick makes it with no one there to
    // answer.
    QVERIFY(m_mail.questions.isEmpty());
}

// Commas, carriage returns, line feeds, tabs and blanks around an address must all disappear, and
// the addresses keep their order.
void TestStaffEmail::copyListSplit_data()
{
    QTest::addColumn<QString>("copyList");
    QTest::addColumn<QStringList>("cc");
    QTest::newRow("comma and blank, then CR LF")
        << "a@x.org, b@y.org\r\nc@z.org" << QStringList {"a@x.org", "b@y.org", "c@z.org"};
    QTest::newRow("a line feed alone separates")
        << "a@x.org\nb@y.org" << QStringList {"a@x.org", "b@y.org"};
    QTest::newRow("a carriage return alone separates")
        << "a@x.org\rb@y.org" << QStringList {"a@x.org", "b@y.org"};
    // Separators in a row, and one at the end, make pieces that are blank; these must not become
    // empty addresses.
    QTest::newRow("empty pieces skipped")
        << "a@x.org,,\r\n\r\n b@y.org ," << QStringList {"a@x.org", "b@y.org"};
    QTest::newRow("separators only: no copy message") << " , \r\n\t" << QStringList {};
}

void TestStaffEmail::copyListSplit()
{
    QFETCH(QString, copyList);
    QFETCH(QStringList, cc);
    // The split is checked on its own first and then through SendCCMessageTo, so a failure tells
    // whether the splitting or the message is at fault.
    QCOMPARE(EmailCompose::SplitCopyList(copyList), cc);
    mail().SendCCMessageTo(QStringLiteral("dr@x.org"), copyList, QStringLiteral("text"));
    // Without a single address to copy, nothing is sent, not even to the doctor named as the
    // receiver.
    if (cc.isEmpty()) {
        QVERIFY(m_mail.sent.isEmpty());
        return;
    }
    QCOMPARE(m_mail.sent.size(), 1);
    const EmailMessage &m = m_mail.sent.first();
    QCOMPARE(m.to, QStringList {QStringLiteral("dr@x.org")});
    QCOMPARE(m.cc, cc);
    QCOMPARE(m.plainBody, QStringLiteral("text"));
    QVERIFY(m.htmlBody.isEmpty());
}

void TestStaffEmail::noLineBreakInAnyHeader()
{
    // A line break inside a header value would end that header and let the rest be read as a new
    // one, here a Bcc line. Subject, sender, name and address each carry a break in this test.
    Module1::gPrefs.emailSubject = QStringLiteral("Upcoming\r\nBcc: evil@x.org");
    Module1::gPrefs.emailFromAddress = QStringLiteral("klv@clinic.org\r\n");
    setStaff(Module1::gDoctors,
             {person(QStringLiteral("Dr A\r\nX-Evil: 1"), QStringLiteral("a@x\nBcc: b@evil"))});
    // The patient's doctor must be spelled just like the staff entry, break included, or the
    // look-ahead would not match and no message would be left to check.
    m_patients = {listRow(QStringLiteral("P1"), QStringLiteral("Dr A\r\nX-Evil: 1"), {}, {}, true,
                          QStringLiteral("c1@x"))};
    mail().SendDailyNow();
    // The schedule and its copy. Without this count the loop below would pass on an empty list.
    QCOMPARE(m_mail.sent.size(), 2);
    for (const EmailMessage &m : m_mail.sent) {
        QStringList fields {m.fromAddress, m.subject};
        fields << m.to << m.cc;
        // Header names are checked as well as values, since a break in either would split the
        // header.
        for (const auto &h : m.headers)
            fields << h.first << h.second;
        for (const QString &field : fields)
            QVERIFY2(!field.contains(QLatin1Char('\r')) && !field.contains(QLatin1Char('\n')),
                     qPrintable(field));
    }
    // CR and LF each become one blank, which gives the two blanks here. The rest of the text
    // stays, now harmless as part of the subject.
    QCOMPARE(m_mail.sent.first().subject, QStringLiteral("Upcoming  Bcc: evil@x.org"));
}

// Line breaks typed into the preferences or a staff address are blanked when composing, so
// the client, which refuses them, still sends the schedule and the copy.
void TestStaffEmail::composedLineBreaksStillGoOut()
{
    Module1::gPrefs.emailSubject = QStringLiteral("Upcoming\r\nPatients");
    // One break lies inside the display name and two follow the address. The first must leave a
    // blank between the words, and the last two must not show in the From header.
    Module1::gPrefs.emailFromAddress = QStringLiteral("KLV\nClinic <klv@clinic.org>\r\n");
    setStaff(Module1::gDoctors,
             {person(QStringLiteral("Dr A"), QStringLiteral("Dr\nA <a@x.org>"))});
    m_patients = {listRow(QStringLiteral("P1"), QStringLiteral("Dr A"), {}, {}, true,
                          QStringLiteral("c1@x.org"))};
    mail().SendDailyNow();
    QCOMPARE(describeAll(m_mail.sent, {"P1"}),
             (QStringList {"html Dr A <a@x.org> for Dr A: P1", "copy Dr A <a@x.org> cc c1@x.org"}));
    for (const EmailMessage &m : m_mail.sent) {
        // The composed message goes through the step that builds the headers and the envelope. An
        // empty refusal means it would be sent, and an empty dropped list means no address was
        // lost on the way.
        const MailFormat::Prepared p = MailFormat::prepare(m);
        QVERIFY2(p.refusal.isEmpty(), qPrintable(p.refusal));
        QVERIFY2(p.dropped.isEmpty(), qPrintable(p.dropped.value(0)));
        QVERIFY(p.headers.contains("Subject: Upcoming  Patients"));
        QVERIFY(p.headers.contains("From: \"KLV Clinic\" <klv@clinic.org>"));
        // The envelope takes the bare address while the To field keeps the display name. Both
        // messages are addressed to the doctor first, so the check holds for the copy too.
        QCOMPARE(p.envelopeTo.first(), QByteArray("a@x.org"));
    }
}

void TestStaffEmail::sendToOnePerson()
{
    setStaff(Module1::gDoctors,
             {person(QStringLiteral("Dr A"), QStringLiteral("a@x")),
              person(QStringLiteral("Dr Off"), QStringLiteral("off@x"), false)});
    // B1 belongs to another doctor and N1 has no consent. What is sent depends on the list shown
    // and the consent, not on whose patient it is.
    const PatientList::Table visible
        = listTable({listRow(QStringLiteral("A1"), QStringLiteral("Dr A"), {}, {}),
                     listRow(QStringLiteral("B1"), QStringLiteral("Dr B"), {}, {}),
                     listRow(QStringLiteral("N1"), QStringLiteral("Dr A"), {}, {}, false)});
    StaffEmail email = mail();

    // Typed in another letter case: the name as typed, the list's address, the list as shown.
    email.DoSendEmailToDoctor(QStringLiteral("dr a"), visible);
    QCOMPARE(m_mail.questions, QStringList {"Email a patient schedule to dr a at a@x?"});
    QCOMPARE(describeAll(m_mail.sent, {"A1", "B1", "N1"}),
             QStringList {"html a@x for dr a: A1 B1"});

    // In the prepared answers 1 stands for No and 0 for Yes. The question is asked, but the number
    // of messages stays at 1.
    m_mail.answers = {1};
    email.DoSendEmailToDoctor(QStringLiteral("Dr A"), visible);
    QCOMPARE(m_mail.sent.size(), 1);

    // Neither a person with e-mail off nor an unknown name leads to a question. The count stays at
    // 2, from the two calls for Dr A.
    email.DoSendEmailToDoctor(QStringLiteral("Dr Off"), visible);
    email.DoSendEmailToDoctor(QStringLiteral("Dr Unknown"), visible);
    QCOMPARE(m_mail.questions.size(), 2);
    QCOMPARE(m_mail.sent.size(), 1);
}

// The answers are used in the order of the questions. The kind is stored as an int and turned back
// into StaffEmail::Kind in the test.
void TestStaffEmail::sendToAllEntry_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("sent");

    const int doctor = int(StaffEmail::Kind::Doctor);
    const int resident = int(StaffEmail::Kind::Resident);
    const int planner = int(StaffEmail::Kind::Planner);
    // Every recipient gets the list shown, its rows with e-mail consent.
    const QString shown = QStringLiteral(": A1 B1 A2 O1");
    // Dr C has no row in the list and is asked about all the same, because the choice is made from
    // the staff list.
    QTest::newRow("doctors: yes to each, each gets the list shown")
        << doctor << QList<int> {0, 0, 0}
        << QStringList {"Email a patient schedule to Dr A at a@x?",
                        "Email a patient schedule to Dr B at b@x?",
                        "Email a patient schedule to Dr C at c@x?"}
        << QStringList {"html a@x for Dr A" + shown, "html b@x for Dr B" + shown,
                        "html c@x for Dr C" + shown};
    // A No skips that one person only; the loop goes on to the people after them.
    QTest::newRow("doctors: no to the first, yes to the next")
        << doctor << QList<int> {1, 0, 0}
        << QStringList {"Email a patient schedule to Dr A at a@x?",
                        "Email a patient schedule to Dr B at b@x?",
                        "Email a patient schedule to Dr C at c@x?"}
        << QStringList {"html b@x for Dr B" + shown, "html c@x for Dr C" + shown};
    // One question for two residents on the staff list: Res Off takes no e-mail and is passed over
    // without being asked about.
    QTest::newRow("residents") << resident << QList<int> {0}
                               << QStringList {"Email a patient schedule to Res R at r@x?"}
                               << QStringList {"html r@x for Res R" + shown};
    QTest::newRow("planners") << planner << QList<int> {0, 0}
                              << QStringList {"Email a patient schedule to Plan Q at q@x?",
                                              "Email a patient schedule to Plan Z at z@x?"}
                              << QStringList {"html q@x for Plan Q" + shown,
                                              "html z@x for Plan Z" + shown};
}

void TestStaffEmail::sendToAllEntry()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, sent);
    // Never offered: a member named as the all-entry, one without e-mail. Offered all the same:
    // one without patients of their own in the list.
    setStaff(Module1::gDoctors,
             {person(QStringLiteral("Dr A"), QStringLiteral("a@x")),
              person(QStringLiteral("All Doctors"), QStringLiteral("all@x")),
              person(QStringLiteral("Dr B"), QStringLiteral("b@x")),
              person(QStringLiteral("Dr Off"), QStringLiteral("off@x"), false),
              person(QStringLiteral("Dr C"), QStringLiteral("c@x"))});
    setStaff(Module1::gResidents,
             {person(QStringLiteral("Res R"), QStringLiteral("r@x")),
              person(QStringLiteral("Res Off"), QStringLiteral("roff@x"), false)});
    setStaff(Module1::gPlanners,
             {person(QStringLiteral("Plan Q"), QStringLiteral("q@x")),
              person(QStringLiteral("Plan Z"), QStringLiteral("z@x"))});
    // The rows mix doctors, letter cases and a person without e-mail, to show that none of this
    // narrows the list sent. Only N1 drops out, for lack of consent.
    const PatientList::Table visible = listTable({
        listRow(QStringLiteral("A1"), QStringLiteral("Dr A"), QStringLiteral("Res Off"),
                QStringLiteral("Plan Q")),
        listRow(QStringLiteral("B1"), QStringLiteral("Dr B"), {}, QStringLiteral("plan q")),
        listRow(QStringLiteral("A2"), QStringLiteral("dr a"), QStringLiteral("Res R"), {}),
        listRow(QStringLiteral("O1"), QStringLiteral("Dr Off"), QStringLiteral("res r"), {}),
        listRow(QStringLiteral("N1"), QStringLiteral("Dr A"), QStringLiteral("Res R"),
                QStringLiteral("Plan Q"), false),
    });
    m_mail.answers = answers;
    const auto k = StaffEmail::Kind(kind);
    // The name passed is the list's own entry for everyone, taken from allEntry() so that the test
    // follows its wording for each kind.
    mail().DoSendEmailTo(k, StaffEmail::allEntry(k), visible);
    QCOMPARE(m_mail.questions, questions);
    // The names are given in another order than the rows. The expected "A1 B1 A2 O1" therefore
    // shows that the order comes from the message, as in the list shown.
    QCOMPARE(describeAll(m_mail.sent, {"A1", "A2", "B1", "N1", "O1"}), sent);
}

// Every row works on the same two patients, Ada and Ben. The columns vary who takes e-mail, the
// copy list, the consent and the answer to the question.
void TestStaffEmail::patientNotice_data()
{
    // The index into the list shown, where -1 means that no row is selected.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("consent");
    QTest::addColumn<QString>("doctorSwitch"); // "on", "off" or "unlisted"
    QTest::addColumn<bool>("residentEmail");
    QTest::addColumn<bool>("plannerEmail");
    QTest::addColumn<QString>("copyList");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("sent");

    const QString cc = QStringLiteral("c1@x, c2@x\r\nc3@x");
    // Each receiver gets a notice of their own, while the copy is a single message to the doctor
    // with all three addresses. The question lists them joined by commas, whatever separators were
    // typed.
    QTest::newRow("doctor and planner, copy list: two notices, doctor's first, then the copy")
        << 0 << true << "on" << false << true << cc << 0
        << QStringList {"Email the course schedule of Ada to Dr A at a@x and Plan Q at q@x and "
                        "cc c1@x, c2@x, c3@x?"}
        << QStringList {"html a@x for Dr A: Ada", "html q@x for Plan Q: Ada",
                        "copy a@x cc c1@x|c2@x|c3@x"};
    QTest::newRow("every one, no copy list")
        << 0 << true << "on" << true << true << QString() << 0
        << QStringList {"Email the course schedule of Ada to Dr A at a@x and Res R at r@x and "
                        "Plan Q at q@x?"}
        << QStringList {"html a@x for Dr A: Ada", "html r@x for Res R: Ada",
                        "html q@x for Plan Q: Ada"};
    QTest::newRow("answer No: nothing sent")
        << 0 << true << "on" << false << true << cc << 1
        << QStringList {"Email the course schedule of Ada to Dr A at a@x and Plan Q at q@x and "
                        "cc c1@x, c2@x, c3@x?"}
        << QStringList {};
    // The copy names the doctor as the contact and is addressed to them, so it falls away with the
    // doctor's notice. The question must then leave out the copy list too.
    QTest::newRow("doctor does not take e-mail: no copy in the doctor's name")
        << 0 << true << "off" << false << true << cc << 0
        << QStringList {"Email the course schedule of Ada to Plan Q at q@x?"}
        << QStringList {"html q@x for Plan Q: Ada"};
    // Not being on the list gives no address to send the copy to. The planner's notice is not
    // affected.
    QTest::newRow("doctor not on the list: no copy to an empty address")
        << 0 << true << "unlisted" << false << true << cc << 0
        << QStringList {"Email the course schedule of Ada to Plan Q at q@x?"}
        << QStringList {"html q@x for Plan Q: Ada"};
    // The question and the message must show the same cleaned list, so that the user agrees to
    // just what is sent.
    QTest::newRow("copy list with blanks and empty pieces: asked and sent the same")
        << 0 << true << "on" << false << false << QStringLiteral(" c1@x ,,\r\n\r\n c2@x ,") << 0
        << QStringList {"Email the course schedule of Ada to Dr A at a@x and cc c1@x, c2@x?"}
        << QStringList {"html a@x for Dr A: Ada", "copy a@x cc c1@x|c2@x"};
    QTest::newRow("copy list of separators only: the notice alone")
        << 0 << true << "on" << false << false << QStringLiteral(" ,\r\n") << 0
        << QStringList {"Email the course schedule of Ada to Dr A at a@x?"}
        << QStringList {"html a@x for Dr A: Ada"};
    QTest::newRow("nobody takes e-mail: the question, then nothing")
        << 0 << true << "off" << false << false << QString() << 0
        << QStringList {"Email the course schedule of Ada to ?"} << QStringList {};
    // Consent is checked before the question, so even with all three taking e-mail nothing is put
    // to the user.
    QTest::newRow("no e-mail consent: nothing asked or sent")
        << 0 << false << "on" << true << true << cc << 0 << QStringList {} << QStringList {};
    QTest::newRow("no row selected: nothing asked or sent")
        << -1 << true << "on" << true << true << cc << 0 << QStringList {} << QStringList {};
    // Ben has no resident or planner, so only the doctor is named, and Ada's row must not leak
    // into the notice.
    QTest::newRow("second row: its own patient")
        << 1 << true << "on" << false << false << QString() << 0
        << QStringList {"Email the course schedule of Ben to Dr A at a@x?"}
        << QStringList {"html a@x for Dr A: Ben"};
}

void TestStaffEmail::patientNotice()
{
    QFETCH(int, row);
    QFETCH(bool, consent);
    QFETCH(QString, doctorSwitch);
    QFETCH(bool, residentEmail);
    QFETCH(bool, plannerEmail);
    QFETCH(QString, copyList);
    QFETCH(int, answer);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, sent);
    // For "unlisted" the doctors' list is left as init() set it up, so the name Dr A in the row
    // finds no entry.
    if (doctorSwitch != QLatin1String("unlisted"))
        setStaff(Module1::gDoctors,
                 {person(QStringLiteral("Dr A"), QStringLiteral("a@x"),
                         doctorSwitch == QLatin1String("on"))});
    setStaff(Module1::gResidents,
             {person(QStringLiteral("Res R"), QStringLiteral("r@x"), residentEmail)});
    setStaff(Module1::gPlanners,
             {person(QStringLiteral("Plan Q"), QStringLiteral("q@x"), plannerEmail)});
    const PatientList::Table visible
        = listTable({listRow(QStringLiteral("Ada"), QStringLiteral("Dr A"), QStringLiteral("Res R"),
                             QStringLiteral("Plan Q"), consent, copyList),
                     listRow(QStringLiteral("Ben"), QStringLiteral("Dr A"), {}, {})});
    // A single answer is enough, since a notice asks one question for all its receivers together.
    m_mail.answers = {answer};
    mail().DoSendDBPatient(visible, row);
    QCOMPARE(m_mail.questions, questions);
    QCOMPARE(describeAll(m_mail.sent, {"Ada", "Ben"}), sent);
    // Both patients are in the list shown, but the names compared above allow only one in the
    // notice. The count fixes its table at two opened rows, so it must not grow with the list.
    for (const EmailMessage &m : m_mail.schedules())
        QCOMPARE(m.htmlBody.count(QStringLiteral("<TR>\r")), 2);
}

// This text differs from the daily one: it speaks of the treatment schedule and not of a change.
// 16:05:09 must come out as 4:05:09 PM, with no zero before the hour but with zeros in the minutes
// and seconds.
void TestStaffEmail::noticeCopyText()
{
    setStaff(Module1::gDoctors, {person(QStringLiteral("Dr A"), QStringLiteral("a@x"))});
    m_clock = DateTime::fromDate(kMonday, 16, 5, 9);
    const PatientList::Table visible = listTable({listRow(
        QStringLiteral("Ada"), QStringLiteral("Dr A"), {}, {}, true, QStringLiteral("c1@x"))});
    mail().DoSendDBPatient(visible, 0);
    QCOMPARE(m_mail.copies().size(), 1);
    QCOMPARE(m_mail.copies().first().plainBody,
             QStringLiteral("This email was generated on Monday, March 4, 2024 at 4:05:09 PM "
                            "regarding the treatment schedule of patient Ada by the North "
                            "Clinic KLV patient tracking system. You are receiving this message "
                            "because your address is in the email cc list for the patient. "
                            "Please contact Doctor Dr A (a@x) for further information."));
}

void TestStaffEmail::dailyRunFromDatabase()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    // Stores a patient whose one real course begins the given number of days after kMonday. The
    // result of StoreRow is returned so that the caller can stop the test on a failed write.
    auto store = [](const QString &name, const QString &doctor, int day, const QString &cc) {
        PlanRows::PatientRow row;
        row.name = name;
        // The first letters A, B, O and L differ, so each row gets an ID of its own.
        row.ID = name.left(1);
        row.filename = name + QStringLiteral(".klv");
        row.doctor = doctor;
        row.emailCC = cc;
        // The mail is made from the stored columns, so an image that holds no plan must not get in
        // the way.
        row.image = QByteArrayLiteral("not a plan");
        // Every slot is first marked as not included and dated far back, then slot 0 is filled
        // below. In the other order the loop would wipe the real course.
        for (PlanRows::CourseSlot &slot : row.course) {
            slot.name = QString::fromLatin1(PlanRows::kNotIncluded);
            slot.date = kMonday.addDays(-100);
        }
        row.course[0] = {QStringLiteral("Lung"), kMonday.addDays(day), false};
        return PlanRows::StoreRow(row);
    };
    QVERIFY(store(QStringLiteral("Ada"), QStringLiteral("Dr A"), 8, QStringLiteral("c@x")));
    QVERIFY(store(QStringLiteral("Ben"), QStringLiteral("Dr B"), 0, QString()));
    QVERIFY(store(QStringLiteral("Old"), QStringLiteral("Dr A"), -1, QStringLiteral("o@x")));
    QVERIFY(store(QStringLiteral("Late"), QStringLiteral("Dr B"), 9, QString()));
    setStaff(Module1::gDoctors,
             {person(QStringLiteral("Dr A"), QStringLiteral("a@x")),
              person(QStringLiteral("Dr B"), QStringLiteral("b@x"))});
    // With 7 days set, the course on day 8 is still listed and the one on day 9 is not. At the
    // near end day 0 counts and day -1 does not, so Ada and Ben remain.
    Module1::gPrefs.numDays = 7;

    // Only sending and the clock are replaced. Without a look-ahead hook the patients come from
    // the rows just stored, through the real query.
    StaffEmail::Hooks hooks;
    hooks.send = m_mail.sink();
    hooks.clock = [this] { return m_clock; };
    StaffEmail email(hooks);
    // Relies on init() for the clock at 04:00:05, the set hour 4 and a sent flag that is not set.
    QCOMPARE(email.EmailTimer_Action(), StaffEmail::Tick::Sent);
    QCOMPARE(describeAll(m_mail.sent, {"Ada", "Ben", "Old", "Late"}),
             (QStringList {"html a@x for Dr A: Ada", "copy a@x cc c@x", "html b@x for Dr B: Ben"}));
    // A run that works must leave no database message behind, even with images that hold no plan.
    QVERIFY(m_db.messages.isEmpty());
}

void TestStaffEmail::emailOffStillDeletes()
{
    // The real automatic deletion on a tick with the scheduled e-mail off.
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    PlanRows::PatientRow row;
    row.name = QStringLiteral("Gone");
    row.filename = QStringLiteral("Gone.klv");
    row.image = QByteArrayLiteral("not a plan");
    // The dates count back from the real today, while m_clock stands in March 2024. The 45 days
    // exceed the limit of 30 only when measured against the real date.
    for (PlanRows::CourseSlot &slot : row.course) {
        slot.name = QString::fromLatin1(PlanRows::kNotIncluded);
        slot.date = DateTime::now().date().addDays(-45);
    }
    QVERIFY(PlanRows::StoreRow(row));
    Module1::gPrefs.emailEnable = false;
    Module1::gPrefs.autoDelete = true;
    Module1::gPrefs.autoDeleteDays = 30;
    // Starts out set so that the check at the end can tell a kept flag from one that was cleared.
    Module1::gMailSent = true;

    StaffEmail::Hooks hooks;
    hooks.send = m_mail.sink();
    hooks.clock = [this] { return m_clock; };
    // Must come before the tick. It keeps the log line out of the output, and it also makes the
    // test fail if the line never appears.
    QTest::ignoreMessage(QtInfoMsg,
                         QRegularExpression(QStringLiteral("automatic deletion removed")));
    // No autoDelete hook is set, so the tick runs the real deletion, and it reports EmailOff
    // although a patient was removed.
    QCOMPARE(StaffEmail(hooks).EmailTimer_Action(), StaffEmail::Tick::EmailOff);
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Patients")), 0);
    QCOMPARE(Module1::gMailSent, true);
    QVERIFY(m_mail.sent.isEmpty());
}

#include "tst_staff_email.moc"

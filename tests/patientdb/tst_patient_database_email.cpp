/*
 * Drives the patient database window as a user would and reads back from a test mail sink what was
 * delivered, so a check covers the way from stored rows through the schedule and the client's
 * queue to the envelope and body. init gives each test a fresh token that goes into its staff and
 * copy addresses, and waitForMail asks the sink for that token, which lets tests share one sink.
 * The usual order is engine, stored plans, window, click, then mail or status line. Server
 * preferences have to be in place before the click, because the client takes them over when a send
 * starts. Tests without a sink point the client at an empty, closed or silent server and read the
 * status line instead.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "email/core/MailRecorder.h"
#include "email/core/SmtpFixture.h"
#include "files/PlanFiles.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/SecretStore.h"
#include "patientdb/DatabaseWindowFixture.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "patientdb/TaggedList.h"
#include "patientdb/core/DatabaseFixture.h"
#include "patientdb/core/PlanRows.h"
#include "planwindow/PlanWindowDriver.h"
#include "printing/PrintingGuiFixtures.h"
#include "widgets/MenuBar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <climits>

// The staff e-mail sent from the patient database window through its SMTP client to the
// loopback test server: the daily run, the send buttons, the patient notices, refusals and a
// server that is down, and the hourly tick with a fake clock.

using namespace DatabaseWindowFixture;

namespace {

// An upper bound and not a delay: the waits that use it end as soon as their condition holds, so a
// passing test does not pay for the length.
constexpr int kMailWaitMs = 60000; // generous: the programs run side by side

// A staff member who takes mail on every day, whatever today is.
PersonClass mailer(const QString &name, bool email, const QString &address)
{
    PersonClass p = person(name, email, address);
    p.mailDays = QStringLiteral("1234567");
    return p;
}

// Gives the text of the first part whose content type is exactly the one asked for. With no such
// part it gives an empty string, so the caller's comparison fails with readable output.
QString partText(const QJsonObject &mail, const QString &contentType)
{
    for (const QJsonValue &v : mail.value(QLatin1String("parts")).toArray()) {
        const QJsonObject part = v.toObject();
        if (part.value(QLatin1String("content_type")).toString() == contentType) {
            QString text = part.value(QLatin1String("text")).toString();
            // Lines end with CR in the document; the transport may make them CRLF or LF.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
            // CRLF has to be replaced before the lone LF. The other way round, "a\r\nb" would
            // become "a\r\rb" and show a blank line that nobody sent.
            text.replace(u'\n', u'\r');
            return text;
        }
    }
    return QString();
}

// The envelope recipients, which decide where a message is delivered, and not the To and Cc
// headers. The tests check both, since the two can differ.
QStringList recipients(const QJsonObject &mail)
{
    return SmtpFixture::strings(mail.value(QLatin1String("rcpt_tos")));
}

// Holds each name storePlans stores, also those that belong in no schedule of the daily run, so
// that checkSchedule notices a row too many as well as a row too few.
const QStringList kPatients = {"Ada", "Bea", "Cal", "Old", "Nix", "Zed"};

} // namespace

// m_db comes with the window driver. Its answer chooses the button that replies to the window's
// questions, 0 for the first, and its messages collect the texts shown, so a test can check a
// question without a dialog on the screen.
class TestPatientDatabaseEmail : public QObject, private DatabaseWindowFixture::WindowDriver
{
    Q_OBJECT
private:
    QString m_token; // in every address of a test, so it finds its own mail in the sink

    // With the token "ab12cd34", who "one" gives a mailbox named "one-ab12cd34". The same who
    // gives another address in the next test, so mail left over from one test is not counted in
    // another.
    QString address(const char *who) const
    {
        return QStringLiteral("%1-%2@kalvora.test").arg(QLatin1String(who), m_token);
    }

    // Who takes e-mail and who has patients, the names saying which.
    void staffLists()
    {
        // The order counts. The daily run's mails are checked by position, doctors before
        // residents before planners, and tests reach Dr One as persons[0] and Pl Idle as
        // persons[1]. In the doctors menu row 0 is the entry for all, so Dr One is row 1 and Dr
        // Two row 2.
        Module1::gDoctors.persons
            = {mailer("Dr One", true, address("one")), mailer("Dr Two", true, address("two")),
               mailer("Dr Off", false, address("off"))};
        Module1::gResidents.persons = {mailer("Res A", true, address("resa"))};
        Module1::gPlanners.persons
            = {mailer("Pl X", true, address("plx")), mailer("Pl Idle", true, address("idle"))};
    }
    // Look-ahead today .. today + 8 (numDays 7).
    void storePlans(const QString &adaCopies)
    {
        // What the daily run makes of these: Ada has a course today, Bea on day 3 and Cal on day
        // 5, so all three are in. Old's course is 40 days back, Nix's doctor takes no mail and Zed
        // has not agreed to e-mail. That leaves Ada and Bea for Dr One and for Res A, Cal for Dr
        // Two, Ada and Cal for Pl X: four schedules. Old, Nix and Zed carry copy addresses too, so
        // a copy message for one of them would show up as an extra mail.
        const QList<PlanRows::PatientRow> rows = {
            storedRow("Ada", "Dr One", "Res A", "Pl X", {{0, "Primary"}, {10, "Boost"}}, true,
                      adaCopies),
            storedRow("Bea", "Dr One", "Res A", "", {{3, "Primary"}}, true, QString()),
            storedRow("Cal", "Dr Two", "", "Pl X", {{5, "Primary"}}, true, QString()),
            storedRow("Old", "Dr Two", "Res A", "Pl X", {{-40, "Old"}}, true, address("old")),
            storedRow("Nix", "Dr Off", "", "", {{1, "Primary"}}, true, address("nix")),
            storedRow("Zed", "Dr One", "", "", {{2, "Primary"}}, false, address("zed")),
        };
        for (const PlanRows::PatientRow &row : rows)
            QVERIFY(PlanRows::StoreRow(row));
    }
    // Separated by a comma and a line break, as a list typed on two lines is. The window has to
    // split it and drop the break before the addresses reach a header.
    QString twoCopies() const { return address("family") + ",\r\n" + address("gp"); }
    QString expand(QString text) const
    {
        // Needed because Qt Test calls a data function before init has made the token for its
        // rows. The rows therefore hold "{family}" and "{gp}", and the test fills in the addresses
        // once the token exists.
        for (const char *who : {"family", "gp"})
            text.replace(QStringLiteral("{%1}").arg(QLatin1String(who)), address(who));
        return text;
    }

    // The preferences of the TLS listener without a login; the window's client trusts the
    // listener's certificate.
    void smtpPrefs()
    {
        PrefsClass &p = Module1::gPrefs;
        p.smtpServer = SmtpFixture::env("KALVORA_TEST_SMTP_HOST");
        p.smtpPort = SmtpFixture::env("KALVORA_TEST_SMTP_PORT");
        // Off by default; a test that wants a login switches it on after init and stores the
        // password in the credential store itself.
        p.smtpAuthenticate = false;
        p.smtpUsername.clear();
        p.smtpPassword.clear();
        // The sender, subject and clinic name come back in checkSchedule as fixed texts, so a
        // change here needs the same change there.
        p.emailFromAddress = QStringLiteral("kalvora@kalvora.test");
        p.emailSubject = QStringLiteral("Upcoming Patients");
        p.clinicName = QStringLiteral("North Clinic");
        p.numDays = 7;
    }
    // Hides the driver's function of the same name. The client is reached through the window, so
    // the certificate file is set each time a window is made and before anything is sent; without
    // it the client could not verify the listener's certificate.
    bool freshWindow()
    {
        if (!WindowDriver::freshWindow())
            return false;
        w()->socket1()->setCaFile(SmtpFixture::env("KALVORA_TEST_SMTP_CAFILE"));
        return true;
    }
    // Waits until the client has finished and the sink holds count messages of this test.
    QList<QJsonObject> waitForMail(int count)
    {
        // The result of the wait is dropped on purpose: after a timeout the caller gets what has
        // arrived, and its own size check then prints the real number. Waiting for the client to
        // be idle as well lets a surplus message be noticed, which a bare count would return too
        // early to see.
        QList<QJsonObject> mails;
        (void)QTest::qWaitFor(
            [&] {
                mails = SmtpFixture::receivedFor(m_token);
                return mails.size() >= count && !w()->socket1()->busy();
            },
            kMailWaitMs);
        return mails;
    }
    // Reads the tip because the label itself may show a shortened text when the line is too
    // narrow.
    QString statusText() const { return PatientDatabaseWndw::instance()->emailStatus()->toolTip(); }
    // A failed check in here returns from this helper alone; the test is marked as failed but goes
    // on with its next line.
    void checkSchedule(const QJsonObject &mail, const QString &to, const QString &name,
                       const QStringList &rows)
    {
        QCOMPARE(recipients(mail), QStringList {to});
        QCOMPARE(mail.value("mail_from").toString(), QStringLiteral("kalvora@kalvora.test"));
        QCOMPARE(SmtpFixture::header(mail, "Subject"), QStringLiteral("Upcoming Patients"));
        QCOMPARE(SmtpFixture::header(mail, "X-Mailer"), QStringLiteral("KLV SMTP"));
        // The plain part holds this one sentence; the schedule itself is in the HTML part, where
        // the following checks look.
        QCOMPARE(partText(mail, "text/plain").trimmed(), QStringLiteral("This is an HTML email"));
        const QString html = partText(mail, "text/html");
        // The words on both sides tie the name to the schedule's own heading and bring in the
        // clinic name from the preferences.
        QVERIFY2(html.contains(" for " + name + " by the North Clinic "), qPrintable(html));
        // Compares the whole list in order, so a patient who should have been left out fails it
        // just as one who is absent does.
        QCOMPARE(patientsIn(html, kPatients), rows);
        // The heading row and one row a patient.
        QCOMPARE(html.count(QStringLiteral("<TR>")), rows.size() + 1);
    }

private slots:
    void initTestCase() { QVERIFY(openPlanWindow()); }
    void cleanupTestCase() { QVERIFY(closeWindows()); }
    // The preferences and staff lists are globals that outlive a test, so whatever the last one
    // changed, such as an address, a port or the login, is set again here.
    void init()
    {
        m_token = SmtpFixture::newToken().left(8);
        // The tick sets this flag after its run and then sends no more, so a flag left on by one
        // test would silence the next.
        Module1::gMailSent = false;
        Module1::gPrefs.emailEnable = false;
        Module1::gPrefs.autoDelete = false;
        staffLists();
        smtpPrefs();
        m_db.messages.clear();
        m_db.answer = 0;
    }

    // Without any server: the port as the preferences give it, the login only when asked for,
    // and the failure in the status line.
    void clientSetUpFromThePreferences_data()
    {
        // The expected port is the number the text begins with: blanks around it are skipped, "465
        // (SSL)" gives 465, and a text that begins with no number gives 0, which leaves the choice
        // to the client. A number beyond the range of int stops at its upper end.
        QTest::addColumn<QString>("portText");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("authenticate");
        QTest::newRow("default port") << "25" << 25 << false;
        QTest::newRow("submission port, login") << "587" << 587 << true;
        QTest::newRow("blanks around") << " 2525 " << 2525 << false;
        QTest::newRow("empty: the client's 25") << "" << 0 << false;
        QTest::newRow("no number: the client's 25") << "smtp" << 0 << true;
        QTest::newRow("number first") << "465 (SSL)" << 465 << false;
        QTest::newRow("too large, kept out of range") << "99999999999" << INT_MAX << false;
    }
    void clientSetUpFromThePreferences()
    {
        QFETCH(QString, portText);
        QFETCH(int, port);
        QFETCH(bool, authenticate);
        USE_ENGINE(m_db, QStringLiteral("local"));
        storePlans(QString());
        PrefsClass &p = Module1::gPrefs;
        p.smtpServer.clear(); // nothing goes out
        p.smtpPort = portText;
        p.smtpAuthenticate = authenticate;
        p.smtpUsername = QStringLiteral("klv-user");
        // Stored so that there is a password that could leak: the check near the end makes sure
        // the failure text does not contain it.
        SecretStore::setPassword(SecretStore::Secret::SmtpPassword, QStringLiteral("s3cret-pw"));
        QVERIFY(freshWindow());
        // A new window's client knows no server yet; the preferences reach it with the first send.
        QVERIFY(w()->socket1()->server().isEmpty() && w()->socket1()->port() == 0);
        PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1); // Dr One
        // The spy has to exist before the click, since with no server set the failure may be
        // signalled during the click itself.
        QSignalSpy failed(w()->socket1(), &SmtpClient::error);
        QTest::mouseClick(w()->EmailDoctorBtn(), Qt::LeftButton);
        // Checked without a wait: the click has handed the port and the user name to the client by
        // the time it returns.
        QCOMPARE(w()->socket1()->port(), port);
        QCOMPARE(w()->socket1()->userName(), authenticate ? p.smtpUsername : QString());
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kMailWaitMs);
        QCOMPARE(statusText(),
                 QStringLiteral("E-mail failed: No mail server is set. 1 message was not sent."));
        QVERIFY(w()->ProgressBar1()->isHidden());
        QVERIFY(!statusText().contains(QStringLiteral("s3cret-pw")));
        // The store outlives the test, so the password is taken out again before the next one
        // runs.
        SecretStore::clearMemory();
    }

    void dailyRunFromTheMenu()
    {
        SMTP_REQUIRE_SINK();
        USE_ENGINE(m_db, QStringLiteral("local"));
        storePlans(twoCopies());
        QVERIFY(freshWindow());
        PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 2); // Dr Two: Cal and Old
        clickRow(rowOf("Old"));
        // Dr Two's list with Old selected is kept for comparison after the run, which has to build
        // a schedule for each recipient without disturbing the filter, the rows or the selection
        // on the screen.
        const QStringList shown = listedNames();
        const int selected = w()->selectedRow();
        QCOMPARE(shown, (QStringList {"Cal", "Old"}));

        chooseMenuItem("EmailSendDailyNow");
        if (w()->ProgressBar1()->isVisible()) // a look at the bar while it shows
            w()->grab().save(QDir::temp().filePath("kalvora_patient_database_sending.png"));
        // Five is one schedule each for Dr One, Dr Two, Res A and Pl X, and one copy message for
        // Ada. Dr Off takes no mail and Pl Idle has no patients.
        const QList<QJsonObject> mails = waitForMail(5);
        QCOMPARE(mails.size(), 5);
        // The daily run asks no question, unlike the send buttons.
        QVERIFY(m_db.messages.isEmpty());
        // One schedule a staff member with patients, in list order; the doctor's copy
        // message follows the doctor's schedule.
        checkSchedule(mails[0], address("one"), "Dr One", {"Ada", "Bea"});
        const QJsonObject &copy = mails[1];
        // One message goes to the doctor and both copy addresses together, so its envelope has
        // three recipients while To names the doctor alone.
        QCOMPARE(recipients(copy),
                 (QStringList {address("one"), address("family"), address("gp")}));
        QCOMPARE(SmtpFixture::header(copy, "To"), address("one"));
        // The comma and line break of the stored list have become a comma and a blank.
        QCOMPARE(SmtpFixture::header(copy, "Cc"), address("family") + ", " + address("gp"));
        QCOMPARE(copy.value("content_type").toString(), QStringLiteral("text/plain"));
        QVERIFY(partText(copy, "text/plain")
                    .contains("regarding a scheduled treatment change for patient Ada by the "
                              "North Clinic KLV automated patient tracking system."));
        // The window lists Cal and Old for Dr Two, but the mail has Cal alone, because the
        // schedule goes by the look-ahead days and not by the list shown.
        checkSchedule(mails[2], address("two"), "Dr Two", {"Cal"});
        checkSchedule(mails[3], address("resa"), "Res A", {"Ada", "Bea"});
        checkSchedule(mails[4], address("plx"), "Pl X", {"Ada", "Cal"});

        // The window's list is as it was; the bar is gone and the line tells the last send.
        QCOMPARE(listedNames(), shown);
        QCOMPARE(w()->selectedRow(), selected);
        QCOMPARE(w()->DoctorField()->text(), QStringLiteral("Dr Two"));
        QTRY_VERIFY(w()->ProgressBar1()->isHidden());
        QCOMPARE(statusText(), "message sent to " + address("plx"));
        // A run started by hand leaves the flag off, so the scheduled run of the day is still due.
        QVERIFY(!Module1::gMailSent);
        // The time of sending is noted for a person who got mail; Pl Idle, who got none, keeps 0.
        QVERIFY(Module1::gDoctors.persons[0].mailSent > 0);
        QCOMPARE(Module1::gPlanners.persons[1].mailSent, 0.0);
        screenshot(QStringLiteral("kalvora_patient_database_email.png"));
    }

    void doctorSendAfterConfirmation_data()
    {
        QTest::addColumn<bool>("menu"); // the Email menu's item, else the button
        QTest::addColumn<int>("answer"); // 0 Yes, 1 No
        QTest::newRow("button, Yes") << false << 0;
        QTest::newRow("menu item, Yes") << true << 0;
        QTest::newRow("button, No") << false << 1;
    }
    void doctorSendAfterConfirmation()
    {
        QFETCH(bool, menu);
        QFETCH(int, answer);
        SMTP_REQUIRE_SINK();
        USE_ENGINE(m_db, QStringLiteral("local"));
        storePlans(QString());
        // The login goes over TLS with the password from the credential store.
        PrefsClass &p = Module1::gPrefs;
        p.smtpAuthenticate = true;
        p.smtpUsername = SmtpFixture::user();
        SecretStore::setPassword(SecretStore::Secret::SmtpPassword, SmtpFixture::password());
        QVERIFY(freshWindow());
        PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1); // Dr One
        QCOMPARE(listedNames(), (QStringList {"Ada", "Bea", "Zed"}));
        // Set just before the click and put back right after it, because the question is asked and
        // answered while the click is being handled.
        m_db.answer = answer;
        if (menu)
            chooseMenuItem("EmailSendToDoctor");
        else
            QTest::mouseClick(w()->EmailDoctorBtn(), Qt::LeftButton);
        m_db.answer = 0;
        QCOMPARE(m_db.messages,
                 QStringList {"Email a patient schedule to Dr One at " + address("one") + "?"});
        // After No there is nothing to wait for: an empty queue and an idle client right after the
        // click show that no message was started.
        if (answer != 0) {
            QCOMPARE(w()->socket1()->queued(), 0);
            QVERIFY(!w()->socket1()->busy() && w()->ProgressBar1()->isHidden());
            SecretStore::clearMemory();
            return;
        }
        const QList<QJsonObject> mails = waitForMail(1);
        QCOMPARE(mails.size(), 1);
        // The list as shown, its rows with e-mail consent.
        checkSchedule(mails[0], address("one"), "Dr One", {"Ada", "Bea"});
        // These values are what the sink saw of the session, so they show that the login took
        // place and was made over an encrypted connection.
        QVERIFY(mails[0].value("tls").toBool());
        QVERIFY(mails[0].value("authenticated").toBool());
        QCOMPARE(mails[0].value("auth_user").toString(), SmtpFixture::user());
        QTRY_VERIFY(w()->ProgressBar1()->isHidden());
        QCOMPARE(statusText(), "message sent to " + address("one"));
        // Still the question alone: a send that succeeds is reported in the status line and not in
        // a message.
        QCOMPARE(m_db.messages.size(), 1);
        SecretStore::clearMemory();
    }

    void patientSendsNoticesAndCopy_data()
    {
        // "{who}" stands for the test's address of who.
        QTest::addColumn<QString>("copyList");
        QTest::addColumn<QString>("asked"); // the copy list in the question
        QTest::addColumn<QString>("copies"); // the Cc recipients delivered to
        QTest::addColumn<QStringList>("shown"); // after the question
        QTest::newRow("two copy addresses") << "{family},\r\n{gp}"
                                            << "{family}, {gp}"
                                            << "{family}, {gp}" << QStringList();
        // The question repeats the stored list with the bad entry in it. The message then goes to
        // the valid address alone, and the error naming the other entry comes after the question.
        QTest::newRow("a copy address that is not one")
            << "{family}, not an address"
            << "{family}, not an address"
            << "{family}"
            << QStringList {"Error: The copy address \"not an address\" is not valid and was "
                            "not used."};
    }
    void patientSendsNoticesAndCopy()
    {
        QFETCH(QString, copyList);
        QFETCH(QString, asked);
        QFETCH(QString, copies);
        QFETCH(QStringList, shown);
        SMTP_REQUIRE_SINK();
        USE_ENGINE(m_db, QStringLiteral("local"));
        copyList = expand(copyList);
        asked = expand(asked);
        copies = expand(copies);
        storePlans(copyList);
        QVERIFY(freshWindow());
        clickRow(rowOf("Ada"));
        QVERIFY(w()->SendEmailBtn()->isEnabled());
        QTest::mouseClick(w()->SendEmailBtn(), Qt::LeftButton);
        // Taking the first message with value gives an empty text if none was shown, so the
        // comparison fails and prints instead of reading past the end.
        QCOMPARE(m_db.messages.value(0),
                 "Email the course schedule of Ada to Dr One at " + address("one")
                     + " and Res A at " + address("resa") + " and Pl X at " + address("plx")
                     + " and cc " + asked + "?");
        // Three notices, one for each of Ada's doctor, resident and planner, and one copy message.
        const QList<QJsonObject> mails = waitForMail(4);
        QCOMPARE(mails.size(), 4);
        const char *staff[][2] = {{"one", "Dr One"}, {"resa", "Res A"}, {"plx", "Pl X"}};
        for (int i = 0; i < 3; ++i) {
            // A notice: the heading row and the patient's row, naming its own recipient.
            checkSchedule(mails[i], address(staff[i][0]), staff[i][1], {"Ada"});
            QVERIFY(partText(mails[i], "text/html").contains("<TITLE>KLV Update</TITLE>"));
        }
        const QJsonObject &copy = mails[3];
        // The split turns "a, b" into two recipients and a single address into one, so both rows
        // are checked by the same line.
        QCOMPARE(recipients(copy), QStringList {address("one")} + copies.split(", "));
        QCOMPARE(SmtpFixture::header(copy, "Cc"), copies);
        QVERIFY(partText(copy, "text/plain")
                    .contains("regarding the treatment schedule of patient Ada by the North "
                              "Clinic KLV patient tracking system."));
        QVERIFY(partText(copy, "text/plain")
                    .trimmed()
                    .endsWith("Please contact Doctor Dr One (" + address("one")
                              + ") for further information."));
        QTRY_VERIFY(w()->ProgressBar1()->isHidden());
        QCOMPARE(m_db.messages.mid(1), shown);
        // No filter was chosen, so the six stored rows are listed, and sending for one patient has
        // not changed that.
        QCOMPARE(listedNames().size(), 6);
    }

    void refusedRecipientShowsTheReply()
    {
        SMTP_REQUIRE_SINK();
        USE_ENGINE(m_db, QStringLiteral("local"));
        storePlans(QString());
        // Replaces Dr One's address for this test; init builds the staff lists afresh before the
        // next.
        Module1::gDoctors.persons[0].address = SmtpFixture::refusedAddress();
        QVERIFY(freshWindow());
        PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1); // Dr One
        // The client's signal is awaited here and not the sink, since a refused message does not
        // arrive there. The signal comes once even though the recipient was refused.
        QSignalSpy done(w()->socket1(), &SmtpClient::mailSent);
        QTest::mouseClick(w()->EmailDoctorBtn(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kMailWaitMs);
        // The question first, then the server's own reply passed on as an error.
        QCOMPARE(m_db.messages.size(), 2);
        QCOMPARE(m_db.messages[1],
                 "Error: 550 5.1.1 <" + SmtpFixture::refusedAddress()
                     + ">: Recipient address rejected");
        QTRY_VERIFY(w()->ProgressBar1()->isHidden());
        QVERIFY(!statusText().startsWith(QStringLiteral("message sent")));
    }

    void serverDownShowsTheFailure()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        storePlans(QString());
        QTcpServer closed;
        // Port 0 lets the system choose a free port. The number has to be read before close,
        // because a closed server reports 0.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        Module1::gPrefs.smtpServer = QStringLiteral("127.0.0.1");
        Module1::gPrefs.smtpPort = QString::number(closed.serverPort());
        closed.close(); // nothing listens there now
        QVERIFY(freshWindow());
        PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1); // Dr One
        QSignalSpy failed(w()->socket1(), &SmtpClient::error);
        QTest::mouseClick(w()->EmailDoctorBtn(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kMailWaitMs);
        QCOMPARE(statusText(),
                 "E-mail failed: Could not connect to the mail server 127.0.0.1 (port "
                     + Module1::gPrefs.smtpPort + "). 1 message was not sent.");
        // The line shows what fits and the whole text in its tip.
        QLabel *line = w()->emailStatus();
        QVERIFY(line->text().startsWith(QStringLiteral("E-mail failed: ")));
        // The label's own text is cut to the width there is, while the tip compared above holds
        // the sentence in full.
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
        QVERIFY(w()->ProgressBar1()->isHidden());
        QCOMPARE(m_db.messages.size(), 1); // the question only
        screenshot(QStringLiteral("kalvora_patient_database_email_failed.png"));
    }

    // A server that fails at once ends the client's run before the next message is queued; the
    // status line still counts every message of the send.
    void failedSendCountsEveryMessage_data()
    {
        // The three servers fail at different points: after the connection is made, before it is
        // made, and while the client waits for the greeting.
        QTest::addColumn<QString>("server");
        QTest::newRow("a listener that closes at once") << "closing";
        QTest::newRow("a closed port") << "closed";
        QTest::newRow("a server that never greets") << "silent";
    }
    void failedSendCountsEveryMessage()
    {
        QFETCH(QString, server);
        USE_ENGINE(m_db, QStringLiteral("local"));
        storePlans(twoCopies()); // four schedules and one copy message
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> held;
        connect(&listener, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = listener.nextPendingConnection()) {
                // A closed connection ends the session at once. A held one stays open and says
                // nothing, so the client waits for a greeting until its time is up. The held
                // sockets belong to the listener and go with it.
                if (server == QLatin1String("closing"))
                    s->abort();
                else
                    held << s;
            }
        });
        Module1::gPrefs.smtpServer = QStringLiteral("127.0.0.1");
        // Read before the listener may be closed below, for the same reason of a closed server
        // reporting 0.
        Module1::gPrefs.smtpPort = QString::number(listener.serverPort());
        if (server == QLatin1String("closed"))
            listener.close(); // nothing listens there now
        QVERIFY(freshWindow());
        // Shortens the wait for the silent server to 1000 ms; the other two fail without a
        // timeout.
        if (server == QLatin1String("silent"))
            w()->socket1()->setConnectTimeout(1000);

        chooseMenuItem("EmailSendDailyNow");
        QTRY_VERIFY2_WITH_TIMEOUT(
            statusText().endsWith(QStringLiteral(" 5 messages were not sent.")),
            qPrintable(statusText()), kMailWaitMs);
        QVERIFY2(statusText().startsWith(QStringLiteral("E-mail failed: ")),
                 qPrintable(statusText()));
        // The status line can be complete while the client is still ending its run, so the queue
        // is looked at after the client is idle.
        QTRY_VERIFY(!w()->socket1()->busy());
        QCOMPARE(w()->socket1()->queued(), 0);
        QVERIFY(w()->ProgressBar1()->isHidden());
        QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));

        // The next send counts its own messages only.
        PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1); // Dr One
        // If the five messages of the run before were still counted, the line would say 6 here
        // instead of 1.
        QTest::mouseClick(w()->EmailDoctorBtn(), Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(statusText().endsWith(QStringLiteral(" 1 message was not sent.")),
                                  qPrintable(statusText()), kMailWaitMs);
        QTRY_VERIFY(!w()->socket1()->busy());
    }

    // The hourly tick with the clock at the set hour: one run, then none for the rest of
    // the hour; the timer is armed for the next full hour each time.
    void tickAtTheSetHourSendsOnce()
    {
        SMTP_REQUIRE_SINK();
        USE_ENGINE(m_db, QStringLiteral("local"));
        storePlans(twoCopies());
        Module1::gPrefs.emailEnable = true;
        Module1::gPrefs.emailTime = 4;
        QVERIFY(freshWindow());
        // Five seconds past four, inside the hour set in emailTime, on whatever day the test runs.
        const DateTime setHour = DateTime::fromDate(today(), 4, 0, 5);
        // The clock has to be in place before the timer is started, since the tick asks it whether
        // the hour has come.
        w()->staffEmail().hooks.clock = [setHour] { return setHour; };
        const QStringList shown = listedNames();
        QTimer *timer = w()->EmailTimer();
        QVERIFY(timer->isSingleShot() && timer->timerType() == Qt::PreciseTimer);

        timer->start(0); // the hour has come
        // start(0) sets the interval to 0, so a value above 0 can come only from the tick arming
        // the timer again. That makes it the sign that the tick has run.
        QTRY_VERIFY(timer->interval() > 0);
        // With this flag set, the second tick below finds the day's run done.
        QVERIFY(Module1::gMailSent);
        QCOMPARE(waitForMail(5).size(), 5);
        QVERIFY(timer->isActive() && timer->interval() <= 3600000);
        // Today's run is done, so the line names tomorrow as the next date.
        QVERIFY(w()->DailyMail()->text().contains(setHour.addDays(1).longDate()));
        QCOMPARE(listedNames(), shown);

        timer->start(0); // a second tick within the hour
        QTRY_VERIFY(timer->interval() > 0);
        QCOMPARE(w()->socket1()->queued(), 0);
        QVERIFY(!w()->socket1()->busy());
        // Still five: the second tick within the hour added nothing.
        QCOMPARE(SmtpFixture::receivedFor(m_token).size(), 5);
        QVERIFY(m_db.messages.isEmpty());
    }

private:
    // Saves a picture for a person to look at and checks the status line by measure: its text fits
    // the label, the progress bar lies inside the window, and the line covers none of its
    // neighbours.
    void screenshot(const QString &file)
    {
        const QImage shot = w()->grab().toImage();
        QVERIFY(!shot.isNull());
        shot.save(QDir::temp().filePath(file));
        QLabel *line = w()->emailStatus();
        QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->width(),
                 qPrintable(line->text()));
        // The font may be up to two pixels taller than the label before this counts as cut off.
        QVERIFY(line->fontMetrics().height() <= line->height() + 2);
        const QRect content(QPoint(0, 0), w()->centralWidget()->size());
        QVERIFY(content.contains(w()->ProgressBar1()->geometry()));
        for (QWidget *other : {static_cast<QWidget *>(w()->ProgressBar1()),
                               static_cast<QWidget *>(w()->LastDayText()),
                               static_cast<QWidget *>(w()->LastDayMenu()),
                               static_cast<QWidget *>(w()->Separator1())})
            QVERIFY2(!other->geometry().intersects(line->geometry()),
                     qPrintable(other->objectName()));
    }
};

// The moc output included below is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
KALVORA_TEST(TestPatientDatabaseEmail)

#include "tst_patient_database_email.moc"

#include "common/DocumentBytes.h"
#include "common/FileFaults.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "AppTestUtil.h"
#include "app/App.h"
#include "app/LaunchWndw.h"
#include "app/core/VersionCheck.h"
#include "calendar/CalendarWndw.h"
#include "esc/ESCWndw.h"
#include "files/KLVDocument.h"
#include "files/SettingsFiles.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/SecretStore.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "patientdb/TaggedList.h"
#include "patientdb/core/DatabaseFixture.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"
#include "planwindow/KLVWndw.h"
#include "plots/PlotWndw.h"
#include "printing/PreviewWndw.h"
#include "widgets/MenuBar.h"
#include "widgets/core/Pictures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileOpenEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

// The start-up on a first run: an empty preferences folder and no reference data.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstStart();
    void documentRequestWaitsForStartup();
    void secondStartFindsItsFiles();
    void storedPlansWaitForTheDatabaseWindow_data();
    void storedPlansWaitForTheDatabaseWindow();
    void damagedPreferencesFile();
    void unreadableReferenceFilesSayWhatIsWrong();
    void passwordsNotKeptAreNamedAtStart();
    void programSurvivesFileSizeLimit();
    void commandLineDocumentsThatHoldNoPlan();

private:
    QTemporaryDir m_root;
    QStringList m_progress;
    QStringList m_messages;
    QList<Msg::Request> m_requests;
    int m_networkChecks = 0;
    int m_pendingAtRequest = 0;
};

void TestStartup::initTestCase()
{
    QVERIFY(m_root.isValid());
    buildMenuBars();
    Paths::setDataRootForTesting(m_root.path());
    QDir prefs(Paths::prefsFolder());
    QVERIFY(prefs.removeRecursively());
    QVERIFY(QDir().mkpath(prefs.path()));
    QVERIFY(QDir(Paths::userDataFolder()).removeRecursively());
    VersionCheck::setNetworkProbe([this] {
        ++m_networkChecks;
        return true;
    });
    connect(App::instance(), &App::progressMessage, this,
            [this](const QString &m) { m_progress << m; });
}

void TestStartup::cleanupTestCase()
{
    VersionCheck::setNetworkProbe(nullptr);
    Paths::setDataRootForTesting(QString());
    Pictures::clear();
    Msg::setHandler(nullptr);
}

void TestStartup::firstStart()
{
    m_pendingAtRequest = 0;
    Msg::clearHistory();
    Msg::setHandler([this](const Msg::Request &r) {
        m_messages << r.text;
        // A document asked for while the start-up runs (here at its first warning).
        if (m_messages.size() == 1) {
            App::instance()->Event_OpenDocument(m_root.filePath(QStringLiteral("plan.klv")));
            // The desktop's own request arrives as an event.
            QFileOpenEvent event(m_root.filePath(QStringLiteral("other.klv")));
            QCoreApplication::sendEvent(App::instance(), &event);
            m_pendingAtRequest = App::instance()->pendingDocuments();
        }
        return 0;
    });
    // A plan an earlier version saved beside the application.
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("KLVPatients")));
    const QString earlier = m_root.filePath(QStringLiteral("KLVPatients/Earlier.klv"));
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("earlier plan") == 12);
    }
    App::instance()->Event_Open();
    QVERIFY(!App::instance()->startingUp());
    // It was copied into the user's folder at start-up and left where it was.
    QVERIFY(QFile::exists(Paths::userDataFolder() + QStringLiteral("/KLVPatients/Earlier.klv")));
    QVERIFY(QFile::exists(earlier));

    // No settings file was found, so no message says one was.
    QCOMPARE(m_progress,
             (QStringList {"Creating new database file", "Creating new patients table",
                           "Creating new doctors table", "Creating new residents table",
                           "Creating new planners table", "Loading help files",
                           "Loading biology data", "Loading preset data", "Loading holidays",
                           "Loading doctors", "Loading residents", "Loading planners"}));
    // The two reference files are missing: two warnings, in this order, and nothing else.
    const QStringList warnings {
        "WARNING: The file KLVBiology in the KLVData folder could not be found.",
        "WARNING: The file KLVPresets in the KLVData folder could not be found."};
    QStringList shown;
    for (const QString &m : m_messages) {
        if (!m.contains("could not be found") || m.startsWith("WARNING"))
            shown << m;
    }
    QCOMPARE(shown.filter("WARNING"), warnings);
    // The documents asked for during the start-up (neither exists) are opened after it, in
    // the order of the requests.
    QCOMPARE(shown.filter("plan document"),
             (QStringList {"The plan document \"plan.klv\" could not be read.",
                           "The plan document \"other.klv\" could not be read."}));
    QVERIFY2(shown.size() == 4, qPrintable(shown.join(" | ")));

    // A missing settings file is written with the defaults; it then counts as loaded.
    QVERIFY(QFile::exists(Paths::prefsFolder() + QStringLiteral("/KLVPreferences")));
    QVERIFY(QFile::exists(Paths::prefsFolder() + QStringLiteral("/KLVRVPreferences")));
    QVERIFY(Module1::gPrefsLoaded);
    QVERIFY(Module1::gRVPrefsLoaded);
    // The window positions file is written anew too, but was not read: defaults.
    QCOMPARE(Module1::gWindowsStatesLoaded, false);
    QVERIFY(QFile::exists(Paths::prefsFolder() + QStringLiteral("/KLVWindowsStates")));
    QCOMPARE(Module1::gWindowsStates.KLVWndwTop, 44);
    QCOMPARE(Module1::gWindowsStates.KLVWndwLeft, 1);
    QVERIFY(!Module1::gREALSQLServerConnected);
    QCOMPARE(Module1::gKLVHelp.fileName, QStringLiteral("ReadMe.txt"));
    QVERIFY(!Module1::gKLVHelp.valid);

    // The progress window is hidden but kept.
    QVERIFY(LaunchWndw::exists());
    QVERIFY(!LaunchWndw::instance()->isVisible());
    QCOMPARE(LaunchWndw::instance()->windowTitle(), QStringLiteral("KLV"));
    QCOMPARE(LaunchWndw::instance()->size(), QSize(500, 225));

    // Plan, calendar and equivalent course windows are up, the plan window in front.
    QVERIFY(KLVWndw::instance()->isVisible());
    QVERIFY(CalendarWndw::instance()->isVisible());
    QVERIFY(ESCWndw::instance()->isVisible());
    QVERIFY(PatientDatabaseWndw::exists() && !PatientDatabaseWndw::instance()->isVisible());
    QVERIFY(PreviewWndw::exists() && !PreviewWndw::instance()->isVisible());
    QVERIFY(PlotWndw::exists() && !PlotWndw::instance()->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(KLVWndw::instance()));

    // The update check is off by default: no network access at all.
    QCOMPARE(m_networkChecks, 0);
    QVERIFY(!Module1::gPrefs.checkForUpdates);
}

void TestStartup::documentRequestWaitsForStartup()
{
    // Asked for at the first warning: it waited, and was handed on once the start-up was done.
    QVERIFY(!m_messages.isEmpty());
    QCOMPARE(m_pendingAtRequest, 2);
    QCOMPARE(App::instance()->pendingDocuments(), 0);
    // After the start-up a request goes straight through.
    App::instance()->Event_OpenDocument(m_root.filePath(QStringLiteral("other.klv")));
    QCOMPARE(App::instance()->pendingDocuments(), 0);
}

void TestStartup::secondStartFindsItsFiles()
{
    // The shipped reference data, and preferences that ask for the update check.
    const QString source = qEnvironmentVariable("KALVORA_SOURCE_DIR");
    Paths::setDataRootForTesting(source.isEmpty() ? QString() : source + QStringLiteral("/data"));
    Module1::gPrefs.checkForUpdates = true;
    QVERIFY(Module1::SavePreferences());
    // No network: the start-up check says so although it reports nothing else.
    m_networkChecks = 0;
    VersionCheck::setNetworkProbe([this] {
        ++m_networkChecks;
        return false;
    });
    m_progress.clear();
    m_messages.clear();
    Msg::setHandler([this](const Msg::Request &r) {
        m_messages << r.text;
        return 0;
    });
    App::instance()->Event_Open();

    QCOMPARE(m_progress,
             (QStringList {"Preferences file found", "RV Preferences file found",
                           "KLVDatabase.rsd found", "Loading help files", "Loading biology data",
                           "Loading preset data", "Loading holidays", "Loading doctors",
                           "Loading residents", "Loading planners", "Windows states file found"}));
    QVERIFY(Module1::gPrefs.checkForUpdates);
    QVERIFY(Module1::gKLVHelp.valid);
    QVERIFY(Module1::gFileDataValid);
    QVERIFY(Module1::gNumPresets > 0);
    QCOMPARE(m_networkChecks, 1);
    QCOMPARE(m_messages,
             QStringList {"Could not check for updates due to an error while trying "
                          "to connect to the world wide web."});
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(KLVWndw::instance()));
    Module1::gPrefs.checkForUpdates = false;
    Module1::SavePreferences();
}

void TestStartup::storedPlansWaitForTheDatabaseWindow_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("window shown through the Window menu") << true;
    QTest::newRow("list printed while the window is hidden") << false;
}

// A start on a database file that holds plans: the plan window comes up without the stored
// plans read, and the database window lists every one once it is shown or its list printed.
void TestStartup::storedPlansWaitForTheDatabaseWindow()
{
    QFETCH(bool, shown);
    constexpr int kPlans = 3;
    const QDate today = QDate::currentDate();
    QVERIFY(DatabaseLayer::currentEngine().has_value());
    std::optional<PlanRows::PatientRow> row = PlanRows::RowFromPlan(today);
    QVERIFY(row);
    QStringList stored;
    for (int i = 0; i < kPlans; ++i) {
        row->name = QStringLiteral("Stored %1").arg(i);
        row->filename = row->name + QStringLiteral(".klv");
        for (PlanRows::CourseSlot &slot : row->course)
            slot = {QString::fromLatin1(PlanRows::kNotIncluded), today.addDays(-400), false};
        row->course[0] = {QStringLiteral("Boost"), today, false};
        QVERIFY(PlanRows::StoreRow(*row));
        stored << row->name;
    }
    // A new run: no database window yet, the file connected anew.
    delete static_cast<QObject *>(PatientDatabaseWndw::instance());
    DatabaseLayer::CloseConnections();
    Module1::InitGlobals();
    App::instance()->Event_Open();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(KLVWndw::instance()));

    PatientDatabaseWndw *w = PatientDatabaseWndw::instance();
    QVERIFY(!w->isVisible());
    QCOMPARE(w->PatientDBListBox()->model()->rowCount(), 0);
    QCOMPARE(w->DayListBox(0)->model()->rowCount(), 0);

    QStringList listed;
    if (shown) {
        QAction *item = KLVMenuBar::instance()->item(QStringLiteral("WindowPatientDatabase"));
        QVERIFY(item);
        item->trigger();
        QVERIFY(w->isVisible());
        for (int r = 0; r < w->PatientDBListBox()->rowCount(); ++r)
            listed << w->PatientDBListBox()->text(r, 0);
    } else {
        for (const PatientList::Row &cells : w->listTable().rows)
            listed << cells.value(0).text;
        QVERIFY(!w->isVisible());
    }
    QCOMPARE(listed, stored);
    QStringList starting;
    for (int r = 0; r < w->DayListBox(0)->rowCount(); ++r)
        starting << w->DayListBox(0)->text(r, 0);
    QCOMPARE(starting.size(), kPlans);
    QCOMPARE(starting.first(), QStringLiteral("Stored 0 Boost"));

    w->hide();
    for (const QString &name : stored)
        QVERIFY(
            DatabaseLayer::MySQLExecute(QStringLiteral("DELETE FROM Patients WHERE Filename = ?"),
                                        {name + QStringLiteral(".klv")}));
    // Deleted behind the kept list's back: it is read afresh.
    KeptCaches::resetAll();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(KLVWndw::instance()));
}

void TestStartup::damagedPreferencesFile()
{
    // A preferences file of another program: the damage message, the defaults stay, and the
    // start-up goes on to show its windows.
    const QString path = Paths::prefsFolder() + QStringLiteral("/KLVPreferences");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("\x00\x00\x00\x9bNot a Kalvora file at all", 28));
    }
    Module1::InitGlobals();
    m_messages.clear();
    Msg::setHandler([this](const Msg::Request &r) {
        m_messages << r.text;
        return 0;
    });
    // A plan an earlier version saved beside the application.
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("KLVPatients")));
    const QString earlier = m_root.filePath(QStringLiteral("KLVPatients/Earlier.klv"));
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("earlier plan") == 12);
    }
    App::instance()->Event_Open();
    QVERIFY(!App::instance()->startingUp());
    // It was copied into the user's folder at start-up and left where it was.
    QVERIFY(QFile::exists(Paths::userDataFolder() + QStringLiteral("/KLVPatients/Earlier.klv")));
    QVERIFY(QFile::exists(earlier));
    QVERIFY2(m_messages.contains(QStringLiteral("The KLV Preferences file appears to be damaged.")),
             qPrintable(m_messages.join(" | ")));
    PrefsClass defaults;
    defaults.Init();
    QCOMPARE(Module1::gPrefs.TxDaysPerWk, defaults.TxDaysPerWk);
    QCOMPARE(Module1::gPrefs.checkForUpdates, defaults.checkForUpdates);
    QVERIFY(KLVWndw::instance()->isVisible());
}

// A folder where the tissue biology file should be and a FIFO for the presets file: each
// warning says what is wrong instead of "could not be found", and the start-up goes on.
void TestStartup::unreadableReferenceFilesSayWhatIsWrong()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    Paths::setDataRootForTesting(root.path());
    QVERIFY(FileFaults::makeThing(QStringLiteral("folder"),
                                  root.filePath(QStringLiteral("KLVData/KLVBiology.txt"))));
    QVERIFY(FileFaults::makeThing(QStringLiteral("fifo"),
                                  root.filePath(QStringLiteral("KLVData/KLVPresets.txt"))));
    Module1::InitGlobals();
    m_requests.clear();
    Msg::setHandler([this](const Msg::Request &r) {
        m_requests << r;
        return 0;
    });
    App::instance()->Event_Open();
    QVERIFY(!App::instance()->startingUp());
    Paths::setDataRootForTesting(m_root.path());

    QList<Msg::Request> warnings;
    for (const Msg::Request &r : m_requests)
        if (r.text.startsWith(QLatin1String("WARNING")))
            warnings << r;
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings[0].text,
             QStringLiteral("WARNING: The file KLVBiology in the KLVData "
                            "folder could not be read."));
    QCOMPARE(warnings[1].text,
             QStringLiteral("WARNING: The file KLVPresets in the KLVData "
                            "folder could not be read."));
    for (const Msg::Request &r : warnings)
        QVERIFY2(r.informative.startsWith(QLatin1String("It is not a regular file.")),
                 qPrintable(r.informative));
    QVERIFY(!Module1::gFileDataValid);
    QCOMPARE(Module1::gNumPresets, 0);
    QVERIFY(KLVWndw::instance()->isVisible());
}

// Preferences that log in to the SQL server and the mail server, read in a new run whose
// credential store holds neither password: the start says that none is kept and why, and
// that the server refused the login, not that it could not be reached.
void TestStartup::passwordsNotKeptAreNamedAtStart()
{
    if (!DatabaseFixture::serverConfigured()) {
        if (DatabaseFixture::serverRequired())
            QFAIL("the PostgreSQL test server is required but not configured");
        QSKIP("No PostgreSQL test server: KALVORA_TEST_PG_HOST and its siblings are not set");
    }
    Module1::InitGlobals();
    DatabaseFixture::serverPrefs();
    PrefsClass &p = Module1::gPrefs;
    p.smtpAuthenticate = true;
    p.smtpServer = QStringLiteral("mail.clinic.test");
    p.smtpUsername = QStringLiteral("mailer");
    p.smtpPassword = QStringLiteral("Smtp-secret-77");
    p.databasePassword = qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD");
    QVERIFY(Module1::SavePreferences());
    // A new run: nothing of the passwords is left in memory.
    SecretStore::clearMemory();
    Module1::InitGlobals();
    m_messages.clear();
    Msg::setHandler([this](const Msg::Request &r) {
        m_messages << r.text;
        return 0;
    });
    App::instance()->Event_Open();
    const QString all = m_messages.join(QStringLiteral(" | "));
    QCOMPARE(Module1::gPrefs.databaseLocation, qint32(kRemoteDatabase));
    QVERIFY(!Module1::gREALSQLServerConnected);

    const QStringList smtp = m_messages.filter(QStringLiteral("No SMTP password is kept"));
    QCOMPARE(smtp.size(), 1);
    QVERIFY2(smtp.first().contains(SecretStore::unavailableReason()), qPrintable(smtp.first()));
    QVERIFY2(smtp.first().contains(QStringLiteral("mail.clinic.test")), qPrintable(smtp.first()));
    const QStringList login
        = m_messages.filter(QStringLiteral("Kalvora could not log in to the SQL server as \"%1\"")
                                .arg(qEnvironmentVariable("KALVORA_TEST_PG_USER")));
    QCOMPARE(login.size(), 1);
    QVERIFY2(login.first().contains(QStringLiteral("no password supplied")), qPrintable(all));
    QVERIFY2(login.first().contains(QStringLiteral("No password for the server is kept (")
                                    + SecretStore::unavailableReason()),
             qPrintable(login.first()));
    QVERIFY2(m_messages.contains(QStringLiteral(
                 "Kalvora could not log in to the SQL server. Until you reconnect in KLV "
                 "preferences, plans are stored in the local database file.")),
             qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("could not be reached")), qPrintable(all));
    for (const QString &secret :
         {QStringLiteral("Smtp-secret-77"), qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD")})
        QVERIFY(!all.contains(secret));

    DatabaseLayer::CloseConnections();
    Module1::InitGlobals();
    QVERIFY(Module1::SavePreferences());
}

namespace {

// This environment with the home and the settings and data folders in home.
QProcessEnvironment environmentAt(const QTemporaryDir &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local")));
    return environment;
}

// Starts the program with arguments and waits for its end; what went wrong, or empty.
QString runToItsEnd(QProcess &program, const QStringList &arguments)
{
    program.start(QStringLiteral(KALVORA_PROGRAM), arguments);
    if (!program.waitForStarted())
        return program.errorString();
    if (!program.waitForFinished(240000)) {
        program.kill();
        program.waitForFinished();
        return QStringLiteral("the program did not end");
    }
    return QString();
}

} // namespace

// The program itself, started under a file size limit smaller than any of its settings files:
// every save fails with "File too large" and says so, and the program runs to its end instead
// of being killed by the limit's signal.
void TestStartup::programSurvivesFileSizeLimit()
{
    constexpr rlim_t kLimit = 64; // bytes
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess program;
    program.setProcessEnvironment(environmentAt(home));
    rlimit limit {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    limit.rlim_cur = kLimit;
    program.setChildProcessModifier([limit] {
        // A fresh start: the signal as the system gives it, not as this test program has it.
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(SIGXFSZ, &byDefault, nullptr);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    const QString ran = runToItsEnd(program, {QStringLiteral("--startup-report")});
    QVERIFY2(ran.isEmpty(), qPrintable(ran));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("the program was killed: ") + err));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(err.contains(QStringLiteral("message: The KLV Preferences file could not be saved. ")
                          + FileFaults::fileTooLargeText()),
             qPrintable(err));
    // Nothing was left half written.
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        QVERIFY2(file.size() <= qint64(kLimit), qPrintable(file.filePath()));
        QVERIFY2(!file.fileName().startsWith(QStringLiteral("KLVPreferences")),
                 qPrintable(file.filePath()));
    }
}

// The program started on a plan and then on files that hold none: a file of zeros, a picture
// named as a plan document and a plan holding a value no field accepts. Each is refused with a
// message, and the window goes on showing the plan opened first, under its name.
void TestStartup::commandLineDocumentsThatHoldNoPlan()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const auto write = [&home](const QString &name, const QByteArray &bytes) {
        const QString path = home.filePath(name);
        return writeBytes(path, bytes) ? path : QString();
    };
    const auto document = [](double halfLife) {
        KLVDocument doc = KLVDocument::fromPlan();
        doc.patient.name = QStringLiteral("First Patient");
        doc.course[2].Thalf = halfLife;
        return DocumentBytes::of(doc);
    };
    const QByteArray picture = DocumentBytes::pngPicture();
    QVERIFY(!picture.isEmpty());
    const QStringList refused {"zeros.klv", "picture.klv", "damaged.klv"};
    const QStringList arguments {QStringLiteral("--startup-report"),
                                 write(QStringLiteral("First.klv"), document(1.5)),
                                 write(refused[0], QByteArray(4096, '\0')),
                                 write(refused[1], picture), write(refused[2], document(-3))};
    QVERIFY(!arguments.contains(QString()));

    QProcess program;
    program.setProcessEnvironment(environmentAt(home));
    const QString ran = runToItsEnd(program, arguments);
    QVERIFY2(ran.isEmpty(), qPrintable(ran));
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(out.contains(QStringLiteral("title: Kalvora: First.klv\n")), qPrintable(out));
    for (const QString &name : refused)
        QVERIFY2(
            err.contains(
                QStringLiteral("message: The plan document \"%1\" could not be read. ").arg(name)),
            qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("course 3 has a repair half-time (T 1/2) of -3 hrs")),
             qPrintable(err));
}

KALVORA_TEST(TestStartup)
#include "tst_startup.moc"

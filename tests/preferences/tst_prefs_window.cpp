/*
 * Drives the preferences dialog with clicks and keys, then checks the global record
 * Module1::gPrefs, the messages, the files written and the database connection. init puts a record
 * of unusual values in place and clears what earlier tests left; open shows the dialog, and
 * closeWith presses a foot button and completes the dialog's deletion. Some controls write to the
 * record at once, others wait for a read-back, which OK, Save Preferences, Connect and the
 * location menu perform. cleanup removes a dialog still open and closes the connections. Tests
 * that need a PostgreSQL server are skipped or fail without one.
 */
#include "common/ClosedPort.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "files/SettingsFiles.h"
#include "files/StaffFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/PlanNotices.h"
#include "model/SecretStore.h"
#include "model/Version.h"
#include "model/WindowHooks.h"
#include "patientdb/core/DatabaseFixture.h"
#include "patientdb/core/DatabaseLayer.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanDocuments.h"
#include "preferences/KLVPrefsWndw1.h"
#include "preferences/StaffCells.h"
#include "preferences/StaffListPage.h"
#include "preferences/core/MemoryStaffTables.h"
#include "preferences/core/PrefsText.h"
#include "scheduling/HolidayFiles.h"
#include "scheduling/HolidayRules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// Every field of a preferences record as "name=value", so two records compare field by field
// and a difference names its field.
QStringList fields(const PrefsClass &p)
{
    // The order matters: defaultsResetOnePage walks three of these lists by index, so an entry has
    // to stand for the same field in each of them.
    QStringList f;
    const auto add = [&f](const char *name, const QVariant &v) {
        f << QString::fromLatin1(name) + QLatin1Char('=') + v.toString();
    };
    add("version", p.version);
    add("databaseLocation", p.databaseLocation);
    add("databaseFile", p.databaseFile);
    add("databaseName", p.databaseName);
    add("databaseHost", p.databaseHost);
    add("databasePort", p.databasePort);
    add("databaseUsername", p.databaseUsername);
    add("databasePassword", p.databasePassword);
    add("databaseTimeOut", p.databaseTimeOut);
    add("databaseSSLMode", p.databaseSSLMode);
    add("autoDelete", p.autoDelete);
    add("autoDeleteDays", p.autoDeleteDays);
    add("saveLocalPatient", p.saveLocalPatient);
    add("smtpServer", p.smtpServer);
    add("smtpPort", p.smtpPort);
    add("smtpUsername", p.smtpUsername);
    add("smtpPassword", p.smtpPassword);
    add("smtpAuthenticate", p.smtpAuthenticate);
    add("emailFromAddress", p.emailFromAddress);
    add("emailSubject", p.emailSubject);
    add("emailEnable", p.emailEnable);
    add("emailTime", p.emailTime);
    add("numDays", p.numDays);
    add("doctorsSQL", p.doctorsSQL);
    add("residentsSQL", p.residentsSQL);
    add("plannersSQL", p.plannersSQL);
    add("clinicName", p.clinicName);
    add("billingCode", p.billingCode);
    add("patientsFolder", p.patientsFolder);
    add("holidays", p.holidays);
    add("toleranceFile", p.toleranceFile);
    add("TxDaysPerWk", p.TxDaysPerWk);
    add("checkForUpdates", p.checkForUpdates);
    add("updatesTimeout", p.updatesTimeout);
    // All seven flags share one name, so a difference does not tell the day, and one entry in a
    // list of reset fields covers the whole week.
    for (int i = 0; i < 7; ++i)
        add("dayEnabled", p.dayEnabled[i]);
    return f;
}

// A record unlike the defaults in every field, so a reset or a stray copy shows.
PrefsClass unusualPrefs()
{
    PrefsClass p;
    // Init comes first, so a field not assigned below, such as databaseLocation, keeps the value
    // Init gives it.
    p.Init();
    p.version = 155;
    p.databaseFile = QStringLiteral("/nowhere/KLVDatabase.rsd");
    p.databaseName = QStringLiteral("clinicdb");
    p.databaseHost = QStringLiteral("10.1.2.3");
    p.databasePort = QStringLiteral("6543");
    p.databaseUsername = QStringLiteral("dbuser");
    p.databasePassword = QStringLiteral("db-secret-1");
    p.databaseTimeOut = QStringLiteral("9");
    p.databaseSSLMode = QStringLiteral("require");
    p.autoDelete = true;
    p.autoDeleteDays = 45;
    p.saveLocalPatient = true;
    p.smtpServer = QStringLiteral("mail.clinic.test");
    p.smtpPort = QStringLiteral("587");
    p.smtpUsername = QStringLiteral("mailer");
    p.smtpPassword = QStringLiteral("smtp-secret-1");
    p.smtpAuthenticate = true;
    p.emailFromAddress = QStringLiteral("klv@clinic.test");
    p.emailSubject = QStringLiteral("Next week");
    p.emailEnable = true;
    p.emailTime = 6;
    p.numDays = 3;
    p.doctorsSQL = p.residentsSQL = p.plannersSQL = true;
    p.clinicName = QStringLiteral("North Clinic");
    p.billingCode = QStringLiteral("12345");
    p.holidays = QStringLiteral("UK");
    p.toleranceFile = QStringLiteral("Other.txt");
    p.TxDaysPerWk = 4;
    p.checkForUpdates = true;
    p.updatesTimeout = 12;
    // Days 0, 1, 3 and 5 are on. This differs from the work week of days 1 to 5, and it gives the
    // tests both ticked and unticked boxes to look at.
    p.dayEnabled = {true, true, false, true, false, true, false};
    return p;
}

// Selects the whole text of a field and types text over it (an empty text: Backspace).
void typeText(QWidget *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // keyClicks sends no key at all for an empty text, so the selected content would stay without
    // this Backspace.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Chooses a pop-up menu's item with the keyboard, as a user may.
void chooseItem(QComboBox *menu, int index)
{
    menu->setFocus();
    // Home goes to item 0 whatever was chosen before, and each Down moves on by one, so index 3
    // takes one Home and three Downs. The items in between become current on the way, and the
    // dialog sees those changes too.
    QTest::keyClick(menu, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
}

void clickBox(QAbstractButton *box)
{
    // A checkbox reacts only on its indicator and caption. The click therefore goes 8 pixels from
    // the left edge at half height, not to the centre, which may be blank beside a short caption.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
}

void clickButton(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Every file under folder that holds text in UTF-8, Latin-1 or UTF-16 (either byte order).
QStringList filesHolding(const QString &folder, const QString &text)
{
    // Takes the UTF-16 units as raw bytes, two for each, in this machine's byte order; swapped
    // gets the other order. On a little-endian machine the letter A is 41 00 here and 00 41 there.
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray swapped = utf16;
    for (int i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    QStringList found;
    // Hidden and system files count and sub-folders are followed, so a text written to a dot file
    // or deep in the tree is found too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = fileBytes(path);
        // One match in any of the four forms is enough. For plain ASCII text the UTF-8 and Latin-1
        // bytes are the same.
        if (bytes.contains(text.toUtf8()) || bytes.contains(text.toLatin1())
            || bytes.contains(utf16) || bytes.contains(swapped))
            found << path;
    }
    return found;
}

// The mail days stay as Init sets them, which is the 23456 in the expected texts of the staff
// tests.
PersonClass doctor(const QString &name, const QString &address)
{
    PersonClass p;
    p.Init();
    p.name = name;
    p.email = true;
    p.address = address;
    return p;
}

// A home of the test's own and a data root beside it with "KLVStaff", so staff lists and the
// preferences file are saved into temporary folders. The preferences file is there to be
// replaced, and the three lists are kept in their files.
class StaffPlace
{
public:
    StaffPlace()
    {
        // Needed before a list is saved, since the user's own KLVStaff is made only when the data
        // root has one.
        QDir(m_root.path()).mkpath(QStringLiteral("KLVStaff"));
        Paths::setDataRootForTesting(m_root.path());
        // Members are constructed in the order of their declaration, so the temporary home is in
        // force before the path is asked for.
        const QString prefs = Module1::PreferencesPath();
        QDir().mkpath(QFileInfo(prefs).absolutePath());
        // A separate default record goes to the file; gPrefs stays as init left it, apart from the
        // three switches below.
        PrefsClass onFile;
        onFile.Init();
        m_ready = onFile.SaveFile(prefs);
        // unusualPrefs has turned these on, which would send the lists to tables.
        Module1::gPrefs.doctorsSQL = Module1::gPrefs.residentsSQL = Module1::gPrefs.plannersSQL
            = false;
        // Drops records that an earlier test left in the global lists.
        for (PersonsListClass *list :
             {&Module1::gDoctors, &Module1::gResidents, &Module1::gPlanners})
            list->Init();
    }
    // The data root is let go first; m_root removes its folder afterwards in its own destructor.
    ~StaffPlace() { Paths::setDataRootForTesting(QString()); }
    StaffPlace(const StaffPlace &) = delete;
    StaffPlace &operator=(const StaffPlace &) = delete;

    // The constructor has no return value to report a failure with, so each test asks this right
    // after making the place.
    bool isReady() const { return m_ready && m_home.isValid() && m_root.isValid(); }

private:
    TemporaryHome m_home;
    QTemporaryDir m_root;
    bool m_ready = false;
};

// A save of a record with both passwords, where no credential store keeps them.
QString savedWithoutPasswords()
{
    // The text after the opening words comes from Module1, with SMTP named before database. The
    // wording itself is checked in saveSaysWhichPasswordsAreNotKept.
    return QStringLiteral("Preferences saved, but ")
        + Module1::passwordsNotKeptText({QStringLiteral("SMTP"), QStringLiteral("database")});
}

// Ends the calling test when no server is set up: with a failure if one is required, otherwise
// with a skip. It is a macro because QFAIL and QSKIP return from the function they stand in, and
// from a helper they would return only to the test. The do-while form makes it a single statement
// that takes a semicolon.
#define REQUIRE_SERVER()                                                                           \
    do {                                                                                           \
        if (!DatabaseFixture::serverConfigured()) {                                                \
            if (DatabaseFixture::serverRequired())                                                 \
                QFAIL("the PostgreSQL test server is required but not configured");                \
            QSKIP("No PostgreSQL test server: KALVORA_TEST_PG_HOST and its siblings are not set"); \
        }                                                                                          \
    } while (false)

// The whole question, compared word for word in the staff tests; okAsksAndSaves checks only how it
// begins.
const char kQuestion[] = "The current preference settings are limited to this instance of KLV "
                         "unless they are saved. Do you want to save the current settings to "
                         "make changes permanent?";

} // namespace

class TestPrefsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensShowingTheRecord();
    void cancelRestoresEverything();
    void okAsksAndSaves_data();
    void okAsksAndSaves();
    void staffEditSavedWithThePreferences_data();
    void staffEditSavedWithThePreferences();
    void cancelReadsTheRestoredSourceAgain_data();
    void cancelReadsTheRestoredSourceAgain();
    void defaultsResetOnePage_data();
    void defaultsResetOnePage();
    void pageListChoosesAndKeepsThePage();
    void versionText_data();
    void versionText();
    void readBackConvertsNumbers_data();
    void readBackConvertsNumbers();
    void updatesTimeoutRefusesBadText();
    void lastWeekdayLeftGivesWorkWeek();
    void fileNamesMustBeBare_data();
    void fileNamesMustBeBare();
    void patientsFolderMustBeUsable_data();
    void patientsFolderMustBeUsable();
    void portMustBeAPortNumber_data();
    void portMustBeAPortNumber();
    void failedSaveReportedOnce();
    void tlsModeShownAndReadBack_data();
    void tlsModeShownAndReadBack();
    void closingAnnouncesThePreferences_data();
    void closingAnnouncesThePreferences();
    void connectionChangeReconnectsAndCancelRestores();
    void locationChoiceKeepsTypedFields_data();
    void locationChoiceKeepsTypedFields();
    void refusedLoginSaysSo_data();
    void refusedLoginSaysSo();
    void saveSaysWhichPasswordsAreNotKept_data();
    void saveSaysWhichPasswordsAreNotKept();
    void passwordsStayOutOfFiles();
    void serverPasswordComesFromTheStore();
    void captionsFitAndPagesDrawn();
    void menuCommandOpensWithinPlanWindow();
    void chosenHolidayFileHoldsForNewPlans_data();
    void chosenHolidayFileHoldsForNewPlans();
    void databaseFileTipNamesTheDefaultFile();

private:
    KLVPrefsWndw1 *open();
    void closeWith(const char *button);

    // Made once and kept for all tests. Dialogs opened through open() belong to it; in
    // menuCommandOpensWithinPlanWindow the plan window is the parent instead.
    QWidget *m_parent = nullptr;
    // Turns null when the dialog is deleted, so cleanup and the tests can see whether it is still
    // there.
    QPointer<KLVPrefsWndw1> m_window;
    QStringList m_messages;
    // What the message handler returns to a question: 0 means Yes and 1 means No to the question
    // on OK.
    int m_answer = 0;
    // Counts since init. The handler that counts is set once in initTestCase and stays for all
    // tests.
    int m_beeps = 0;
};

void TestPrefsWindow::initTestCase()
{
    m_parent = new QWidget;
    m_parent->resize(900, 700);
    m_parent->show();
    // The parent has to be on screen before dialogs are opened over it and sent mouse and key
    // events.
    QVERIFY(QTest::qWaitForWindowExposed(m_parent));
    Msg::setBeepHandler([this] { ++m_beeps; });
}

void TestPrefsWindow::init()
{
    m_messages.clear();
    m_answer = 0;
    m_beeps = 0;
    // Returns m_answer as it stands when the message comes, so a test may set it after init, up to
    // the click that asks.
    Msg::setHandler([this](const Msg::Request &r) {
        m_messages << r.text;
        return m_answer;
    });
    // A password kept by an earlier test could otherwise turn up in this one.
    SecretStore::clearMemory();
    // The record is global and the tests change it, so each starts from a new copy.
    Module1::gPrefs = unusualPrefs();
    Module1::gPrefsLoaded = true;
    // The page the dialog opens on. Tests that need another one set it before calling open().
    Module1::gPrefsListIndex = 0;
    WindowHooks::clearWindows();
}

void TestPrefsWindow::cleanup()
{
    // A test that ended early leaves its dialog open. Deleting it as a QWidget works because that
    // destructor is virtual, and the QPointer then becomes null by itself.
    if (m_window)
        delete static_cast<QWidget *>(m_window.data());
    // The next test has to start unconnected; opensShowingTheRecord expects the status No local
    // connection.
    DatabaseLayer::CloseConnections();
    WindowHooks::clearWindows();
    Msg::setHandler(nullptr);
}

KLVPrefsWndw1 *TestPrefsWindow::open()
{
    m_window = KLVPrefsWndw1::instance(m_parent);
    // Returns at once, unlike exec(), so the test can go on working the dialog.
    m_window->open();
    // Only a warning, because QVERIFY returns without a value and so cannot stand in a function
    // that returns a pointer.
    if (!QTest::qWaitForWindowExposed(m_window))
        qWarning("the preferences window was not shown");
    return m_window;
}

void TestPrefsWindow::closeWith(const char *button)
{
    clickButton(m_window->control<QPushButton>(button));
    // The dialog's deletion is a posted event that would wait for the event loop. Sending it now
    // makes exists() and m_window right as soon as this function returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPrefsWindow::opensShowingTheRecord()
{
    KLVPrefsWndw1 *w = open();
    QVERIFY(!w->isSizeGripEnabled());
    QCOMPARE(w->size(), QSize(800, 600));
    QCOMPARE(w->windowTitle(), QStringLiteral("KLV Preferences"));
    QCOMPARE(w->control<QLineEdit>("databaseHost")->text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(w->control<QLineEdit>("databasePassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(w->control<QLineEdit>("smtpPassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(w->control<QLineEdit>("smtpServer")->text(), QStringLiteral("mail.clinic.test"));
    QCOMPARE(w->control<QLineEdit>("autoDeleteDays")->text(), QStringLiteral("45"));
    QCOMPARE(w->control<QLineEdit>("updatesTimeout")->text(), QStringLiteral("12"));
    QCOMPARE(w->control<QPlainTextEdit>("databaseFile")->toPlainText(),
             QStringLiteral("/nowhere/KLVDatabase.rsd"));
    // The menus show stored numbers as text: hour 6 appears as 06:00 and 3 days as 3.
    QCOMPARE(w->control<QComboBox>("EmailTimeMenu")->currentText(), QStringLiteral("06:00"));
    QCOMPARE(w->control<QComboBox>("EmailDaysMenu")->currentText(), QStringLiteral("3"));
    QCOMPARE(w->control<QComboBox>("TxDaysPerWkMenu")->currentText(), QStringLiteral("4"));
    QCOMPARE(w->control<QComboBox>("databaseSSLMenu")->currentText(), QStringLiteral("require"));
    QCOMPARE(w->control<QComboBox>("HolidaysMenu")->currentText(), QStringLiteral("UK"));
    // Item 0 is none, which cancelRestoresEverything relies on when it chooses index 0.
    QCOMPARE(w->control<QComboBox>("HolidaysMenu")->itemText(0), QStringLiteral("none"));
    QCOMPARE(w->control<QLabel>("HolidaysText")->text(), QStringLiteral("UK"));
    QVERIFY(w->control<QCheckBox>("emailEnableBox")->isChecked());
    // From the pattern in unusualPrefs: day 0 is on and day 2 is off.
    QVERIFY(w->control<QCheckBox>("daybox0")->isChecked());
    QVERIFY(!w->control<QCheckBox>("daybox2")->isChecked());
    QCOMPARE(w->control<QLabel>("VersionText")->text(), QStringLiteral("1.5.5"));
    QCOMPARE(w->control<QLabel>("Connection")->text(), QStringLiteral("No local connection"));
    // Neither Return nor Escape closes the window.
    QTest::keyClick(w, Qt::Key_Escape);
    QTest::keyClick(w, Qt::Key_Return);
    QVERIFY(m_window && m_window->isVisible());
    // Opening the dialog and pressing two keys may not have changed a single value.
    QCOMPARE(fields(Module1::gPrefs), fields(unusualPrefs()));
}

// Changes controls of several pages, makes the dialog read them back into the record, and expects
// Cancel to undo all of it, including the connection.
void TestPrefsWindow::cancelRestoresEverything()
{
    QTemporaryDir dir;
    // Connect really opens this file, so it has to lie in a folder that exists.
    Module1::gPrefs.databaseFile = dir.filePath(QStringLiteral("KLVDatabase.rsd"));
    // A copy taken after the path was changed and before the dialog opens, to compare with at the
    // end.
    const PrefsClass opening = Module1::gPrefs;
    KLVPrefsWndw1 *w = open();
    typeText(w->control<QLineEdit>("smtpServer"), QStringLiteral("other.server.test"));
    typeText(w->control<QLineEdit>("databasePassword"), QStringLiteral("typed-secret"));
    clickBox(w->control<QCheckBox>("emailEnableBox"));
    // This box, like the time and holiday menus below, writes to the record at once. The TLS mode
    // and the tolerance file are looked at only after Connect has read the fields back.
    QVERIFY(!Module1::gPrefs.emailEnable);
    clickBox(w->control<QCheckBox>("autoDeleteCheckbox"));
    clickBox(w->control<QCheckBox>("daybox2"));
    chooseItem(w->control<QComboBox>("EmailTimeMenu"), 9);
    QCOMPARE(Module1::gPrefs.emailTime, 9);
    chooseItem(w->control<QComboBox>("TxDaysPerWkMenu"), 6);
    chooseItem(w->control<QComboBox>("HolidaysMenu"), 0);
    QCOMPARE(Module1::gPrefs.holidays, QStringLiteral("none"));
    chooseItem(w->control<QComboBox>("databaseSSLMenu"), 3);
    typeText(w->control<QLineEdit>("toleranceFile"), QStringLiteral("Typed.txt"));
    clickButton(w->control<QPushButton>("DatabaseConnectBtn")); // reads the fields back
    QCOMPARE(Module1::gPrefs.databaseSSLMode, QStringLiteral("verify-full"));
    QCOMPARE(Module1::gPrefs.toleranceFile, QStringLiteral("Typed.txt"));
    // Typed after the read-back, because this field reaches the record while it is being typed.
    typeText(w->control<QLineEdit>("updatesTimeout"), QStringLiteral("77"));
    QCOMPARE(Module1::gPrefs.updatesTimeout, 77);
    QVERIFY(Module1::gREALSQLConnected);
    DatabaseLayer::CloseConnections(); // Cancel connects the file again: its TLS mode changed
    closeWith("CancelButton");
    QVERIFY(!KLVPrefsWndw1::exists());
    QCOMPARE(fields(Module1::gPrefs), fields(opening));
    // The connections were closed just before, so an open one can come only from Cancel.
    QVERIFY(Module1::gREALSQLConnected);
    // Cancel throws the changes away without a question and without any other message.
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1String(" | "))));
}

void TestPrefsWindow::okAsksAndSaves_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes saves") << 0 << true;
    QTest::newRow("No keeps the file") << 1 << false;
}

void TestPrefsWindow::okAsksAndSaves()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    const QString path = Module1::PreferencesPath();
    QFile::remove(path);
    PrefsClass onFile;
    // A file of default values, so that after the answer No it can be told from what was typed.
    onFile.Init();
    QVERIFY(onFile.SaveFile(path));

    KLVPrefsWndw1 *w = open();
    typeText(w->control<QLineEdit>("clinicName"), QStringLiteral("South Clinic"));
    chooseItem(w->control<QComboBox>("HolidaysMenu"), 1); // a user change asks on OK
    // Taken from the record, since the name of item 1 depends on the holiday files listed in the
    // menu.
    const QString chosen = Module1::gPrefs.holidays;
    QVERIFY(w->isPrefsDirty());
    m_answer = answer;
    closeWith("OKButton");
    QVERIFY(!KLVPrefsWndw1::exists());
    // value(0) gives an empty text when no message came, so the check fails with a readable result
    // and does not read past the end.
    QVERIFY2(m_messages.value(0).startsWith(
                 QStringLiteral("The current preference settings are limited to this instance")),
             qPrintable(m_messages.value(0)));
    // Yes brings a second message about the save; after No the question remains the only one.
    QCOMPARE(m_messages.size(), saved ? 2 : 1);
    // No credential store in the tests: the record's two passwords are not kept.
    if (saved)
        QCOMPARE(m_messages.at(1), savedWithoutPasswords());
    // The typed name is in the record either way; No only keeps it out of the file.
    QCOMPARE(Module1::gPrefs.clinicName, QStringLiteral("South Clinic"));

    // Loaded into a record of its own, so the file is compared and not what is in memory.
    PrefsClass read;
    read.Init();
    QVERIFY(read.LoadFile(path));
    QCOMPARE(read.clinicName, saved ? QStringLiteral("South Clinic") : onFile.clinicName);
    QCOMPARE(read.holidays, saved ? chosen : onFile.holidays);
}

void TestPrefsWindow::staffEditSavedWithThePreferences_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("added"); // a doctor added and named, else an address typed
    QTest::addColumn<int>("answer"); // to the question on OK
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("onFile"); // the doctors file afterwards
    // These texts have the form of StaffCells::described: name, mail yes or no, mail days,
    // address.
    const QString old = "Dr Old|yes|23456|old@example.org";
    // An added doctor has mail off and no mail days, and gets an address made of the name and a
    // fixed suffix.
    const QString added = "Dr Typed|no||Dr Typed" + PersonsListClass::placeholderSuffix();
    const QString typed = "Dr Old|yes|23456|typed@example.org";
    // Save Preferences writes all three lists and reports them in one message. OK writes only the
    // list that was changed, so its rows expect the doctors message instead.
    const QString all = "The KLVDoctors, KLVResidents and KLVPlanners name lists have been "
                        "sucessfully updated.";
    const QString doctors = "The KLVDoctors name list has been sucessfully updated.";
    // No credential store in the tests: the record's two passwords are not kept.
    const QString saved = savedWithoutPasswords();
    QTest::newRow("Save Preferences, doctor added")
        << "SaveButton" << true << 0 << QStringList {saved, all} << QStringList {old, added};
    QTest::newRow("Save Preferences, address typed")
        << "SaveButton" << false << 0 << QStringList {saved, all} << QStringList {typed};
    QTest::newRow("OK, Yes, doctor added")
        << "OKButton" << true << 0 << QStringList {kQuestion, saved, doctors}
        << QStringList {old, added};
    QTest::newRow("OK, Yes, address typed")
        << "OKButton" << false << 0 << QStringList {kQuestion, saved, doctors}
        << QStringList {typed};
    // The file keeps the old entry alone, although the list in memory still holds the added
    // doctor.
    QTest::newRow("OK, No, doctor added")
        << "OKButton" << true << 1 << QStringList {kQuestion} << QStringList {old};
}

// What was typed into a staff cell, its editor still open, goes with the foot buttons; a
// list changed and not saved is saved when OK's question is answered Yes.
void TestPrefsWindow::staffEditSavedWithThePreferences()
{
    QFETCH(QString, button);
    QFETCH(bool, added);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, onFile);
    // Has to live until the end of the test, because its destructor lets the data root go.
    StaffPlace place;
    QVERIFY(place.isReady());
    Module1::gDoctors.persons = {doctor("Dr Old", "old@example.org")};
    // Puts the unedited list on file, so the last comparison shows whether the edit was written.
    QVERIFY(Module1::SaveDoctors());
    // Page 3 is the doctors page, which is entry 0 of staffPages().
    Module1::gPrefsListIndex = 3;
    KLVPrefsWndw1 *w = open();
    QTableWidget *list = w->staffPages().at(0)->list();
    if (added) {
        // The button opens the editor in the new row, so the name can be typed without a further
        // click.
        clickButton(w->findChild<QAbstractButton *>("addDoctorBtn"));
        QVERIFY(StaffCells::typeAndLeaveOpen(list, "Dr Typed"));
    } else {
        // Row 0 is Dr Old and column 3 holds the address; one click opens its editor.
        StaffCells::clickCell(list, 0, 3);
        QVERIFY(StaffCells::typeAndLeaveOpen(list, "typed@example.org"));
    }
    m_answer = answer;
    // The temporary byte array lives until the call has returned, so the pointer into it stays
    // valid for closeWith.
    closeWith(button.toLatin1().constData());
    QCOMPARE(m_messages, messages);
    // The edit has to be in memory whatever the answer was; only the file depends on it.
    const QStringList inMemory = StaffCells::described(Module1::gDoctors.persons);
    QVERIFY2(inMemory.join(' ').contains(added ? "Dr Typed" : "typed@example.org"),
             qPrintable(inMemory.join(" / ")));
    // Emptied before loading, so what is compared next comes from the file.
    Module1::gDoctors.Init();
    Module1::LoadDoctors();
    QCOMPARE(StaffCells::described(Module1::gDoctors.persons), onFile);
}

void TestPrefsWindow::cancelReadsTheRestoredSourceAgain_data()
{
    QTest::addColumn<bool>("inTable"); // where the doctors list is kept at opening
    QTest::newRow("kept in its file, switched to the table") << false;
    QTest::newRow("kept in its table (not connected), switched to the file") << true;
}

// Cancel puts the list's switch back and with it the list of that source, so no later save
// writes the other source's list over it.
void TestPrefsWindow::cancelReadsTheRestoredSourceAgain()
{
    QFETCH(bool, inTable);
    StaffPlace place;
    QVERIFY(place.isReady());
    // Remembered so that the global table source can be put back.
    const std::shared_ptr<StaffTables> before = PersonsListClass::staffTables();
    auto tables = std::make_shared<MemoryStaffTables>();
    PersonsListClass::setStaffTables(tables);
    // The table and the file hold different doctors, so the list itself tells which source was
    // read.
    tables->rows["Doctors"] = {doctor("Dr Table", "table@example.org")};
    Module1::gDoctors.persons = {doctor("Dr File", "file@example.org")};
    QVERIFY(Module1::SaveDoctors());
    // Set only after SaveDoctors, which writes to the file while the switch is off. With the
    // switch on, Dr File would go to the table.
    Module1::gPrefs.doctorsSQL = inTable;
    Module1::LoadDoctors();
    const QStringList opening = StaffCells::described(Module1::gDoctors.persons);
    Module1::gPrefsListIndex = 3;
    KLVPrefsWndw1 *w = open();
    QTest::mouseClick(w->staffPages().at(0)->sqlCheckBox(), Qt::LeftButton);
    QCOMPARE(Module1::gPrefs.doctorsSQL, !inTable);
    // The click has already loaded the other source's list. Without this check the last comparison
    // could pass although nothing had changed.
    QVERIFY(StaffCells::described(Module1::gDoctors.persons) != opening);
    closeWith("CancelButton");
    // Put back ahead of the closing comparisons, since a failed one returns at once.
    PersonsListClass::setStaffTables(before);
    QCOMPARE(Module1::gPrefs.doctorsSQL, inTable);
    QCOMPARE(StaffCells::described(Module1::gDoctors.persons), opening);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1String(" | "))));
}

void TestPrefsWindow::defaultsResetOnePage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("reset"); // the fields that take their defaults
    // The names are the ones fields() writes. A preference added there also has to go into the
    // group of the page that resets it, or the test expects it to stay unchanged.
    const QStringList database {QStringLiteral("databaseLocation"),
                                "databaseFile",
                                "databaseName",
                                "databaseHost",
                                "databasePort",
                                "databaseUsername",
                                "databasePassword",
                                "databaseTimeOut",
                                "databaseSSLMode",
                                "autoDelete",
                                "autoDeleteDays",
                                "saveLocalPatient"};
    const QStringList smtp {QStringLiteral("smtpServer"), "smtpPort", "smtpUsername",
                            "smtpPassword", "smtpAuthenticate"};
    const QStringList email {QStringLiteral("emailFromAddress"), "emailSubject", "emailEnable",
                             "emailTime"};
    // numDays belongs to this group, so the defaults of the scheduled email page leave it alone.
    const QStringList localization {QStringLiteral("numDays"),
                                    "clinicName",
                                    "billingCode",
                                    "patientsFolder",
                                    "holidays",
                                    "toleranceFile",
                                    "TxDaysPerWk",
                                    "checkForUpdates",
                                    "updatesTimeout",
                                    "dayEnabled"};
    QTest::newRow("database") << 0 << database;
    QTest::newRow("smtp") << 1 << smtp;
    QTest::newRow("scheduled email") << 2 << email;
    QTest::newRow("doctors") << 3 << QStringList {QStringLiteral("doctorsSQL")};
    QTest::newRow("residents") << 4 << QStringList {QStringLiteral("residentsSQL")};
    QTest::newRow("planners") << 5 << QStringList {QStringLiteral("plannersSQL")};
    QTest::newRow("localization") << 6 << localization;
    const QStringList all
        = QStringList {QStringLiteral("version"), "doctorsSQL", "residentsSQL", "plannersSQL"}
        + database + smtp + email + localization;
    // Outside 0 to 6 no single page is meant and the whole record takes its defaults. version is
    // reset only in this row and the next, as it belongs to no page.
    QTest::newRow("no page chosen") << -1 << all;
    QTest::newRow("page beyond the list") << 7 << all;
}

void TestPrefsWindow::defaultsResetOnePage()
{
    QFETCH(int, page);
    QFETCH(QStringList, reset);
    Module1::gPrefsListIndex = page;
    KLVPrefsWndw1 *w = open();
    clickButton(w->control<QPushButton>("DefaultBtn"));

    PrefsClass defaults;
    defaults.Init();
    const QStringList now = fields(Module1::gPrefs);
    const QStringList before = fields(unusualPrefs());
    const QStringList fresh = fields(defaults);
    // The three lists come from the same function, so they have the same length and order. With
    // page 1, for example, smtpPort must have its default while databasePort must still be 6543.
    for (int i = 0; i < now.size(); ++i) {
        // Takes what stands before the first equals sign, so a value that contains one does no
        // harm.
        const QString name = now.at(i).section(QLatin1Char('='), 0, 0);
        const QString &expected = reset.contains(name) ? fresh.at(i) : before.at(i);
        QVERIFY2(now.at(i) == expected,
                 qPrintable(QStringLiteral("%1, expected %2").arg(now.at(i), expected)));
    }
    // No built-in account.
    QVERIFY(defaults.databaseUsername.isEmpty() && defaults.databasePassword.isEmpty());
    QVERIFY(defaults.smtpUsername.isEmpty() && defaults.smtpPassword.isEmpty());
    // After a full reset the label shows the program's own version and no longer the 155 of the
    // record.
    if (page < 0 || page > 6)
        QCOMPARE(w->control<QLabel>("VersionText")->text(), PrefsText::versionText(VersionCode));
    // The reset by the button does not count as a change that OK has to ask about.
    QVERIFY(!w->isPrefsDirty());
    // The fields have to follow the reset record, or the next read-back would bring the old values
    // back.
    QCOMPARE(w->control<QLineEdit>("databaseUsername")->text(), Module1::gPrefs.databaseUsername);
}

void TestPrefsWindow::pageListChoosesAndKeepsThePage()
{
    KLVPrefsWndw1 *w = open();
    auto *list = w->control<QListWidget>("ListBox1");
    auto *panel = w->control<QStackedWidget>("PagePanel1");
    QCOMPARE(panel->currentIndex(), 0);
    // Seven rows of 64 pixels, every caption within the list's width.
    QCOMPARE(list->count(), 7);
    for (int row = 0; row < list->count(); ++row) {
        QCOMPARE(list->visualItemRect(list->item(row)).height(), 64);
        QFont bold = QApplication::font();
        bold.setPixelSize(12);
        bold.setBold(true);
        QVERIFY(QFontMetrics(bold).horizontalAdvance(list->item(row)->text())
                <= list->viewport()->width());
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(5)).center());
    QCOMPARE(panel->currentIndex(), 5);
    QCOMPARE(Module1::gPrefsListIndex, 5);
    // Beside the rows: the page stays.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 480));
    // Seven rows of 64 pixels take up 448, so the click at height 480 meets no row. Neither the
    // page nor the selection may be lost by it.
    QCOMPARE(panel->currentIndex(), 5);
    QCOMPARE(list->currentRow(), 5);
    QVERIFY(!list->selectedItems().isEmpty());
    // This field is on page 1, so it is hidden while page 5 is shown.
    QVERIFY(!w->control<QLineEdit>("smtpServer")->isVisible());
    // Cancel puts the record back, but the chosen page is not part of it. The page is kept in
    // Module1::gPrefsListIndex and outlives the dialog.
    closeWith("CancelButton");
    w = open();
    QCOMPARE(w->control<QStackedWidget>("PagePanel1")->currentIndex(), 5);
    QCOMPARE(w->control<QListWidget>("ListBox1")->currentRow(), 5);
}

void TestPrefsWindow::versionText_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("expected");
    // The conversion itself is tested in more detail with PrefsText; these rows show that the
    // label uses it.
    QTest::newRow("155") << 155 << QStringLiteral("1.5.5");
    QTest::newRow("300") << 300 << QStringLiteral("3.0.0");
    QTest::newRow("1000") << 1000 << QStringLiteral("10.0.0");
}

void TestPrefsWindow::versionText()
{
    QFETCH(int, version);
    QFETCH(QString, expected);
    // Set before open, because the label is filled from the record when the dialog opens.
    Module1::gPrefs.version = version;
    KLVPrefsWndw1 *w = open();
    QCOMPARE(w->control<QLabel>("VersionText")->text(), expected);
}

void TestPrefsWindow::readBackConvertsNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    // The results match those of PrefsText::leadingWholeNumber. No lower limit is applied, so -5
    // is stored as it is.
    QTest::newRow("fraction dropped") << QStringLiteral("45.9") << 45;
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    QTest::newRow("negative") << QStringLiteral("-5") << -5;
    QTest::newRow("empty") << QString() << 0;
}

void TestPrefsWindow::readBackConvertsNumbers()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    KLVPrefsWndw1 *w = open();
    typeText(w->control<QLineEdit>("autoDeleteDays"), typed);
    QCOMPARE(Module1::gPrefs.autoDeleteDays, 45); // plain fields wait for the read-back
    closeWith("OKButton");
    QCOMPARE(Module1::gPrefs.autoDeleteDays, stored);
}

void TestPrefsWindow::updatesTimeoutRefusesBadText()
{
    KLVPrefsWndw1 *w = open();
    auto *field = w->control<QLineEdit>("updatesTimeout");
    // Typed key by key, and the record takes the whole part: a fraction is accepted in the field
    // but not stored.
    typeText(field, QStringLiteral("45.9"));
    QCOMPARE(Module1::gPrefs.updatesTimeout, 45);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Would leave the field empty, which it refuses: it beeps and shows the number in the record,
    // so 45 appears and not 45.9.
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(m_beeps > 0);
    QCOMPARE(field->text(), QStringLiteral("45"));
    // Puts the cursor behind 45, where x and the minus sign would be added if the field took them.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral("x-"));
    QCOMPARE(field->text(), QStringLiteral("45"));
    QCOMPARE(Module1::gPrefs.updatesTimeout, 45);
}

void TestPrefsWindow::lastWeekdayLeftGivesWorkWeek()
{
    Module1::gPrefs.dayEnabled = {false, false, false, true, false, false, false};
    // Page 6 is the localization page, where the weekday boxes are.
    Module1::gPrefsListIndex = 6;
    KLVPrefsWndw1 *w = open();
    // Day 3 is the only one on, so this click would leave a week without any day.
    clickBox(w->control<QCheckBox>("daybox3"));
    // Days 1 to 5 on, 0 and 6 off. The dialog puts this in place of the empty week, in the record
    // as well as in the boxes.
    const std::array<bool, 7> workWeek {false, true, true, true, true, true, false};
    QVERIFY(Module1::gPrefs.dayEnabled == workWeek);
    // The boxes daybox0 to daybox6 are named after their index in dayEnabled.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(w->control<QCheckBox>(qPrintable(QStringLiteral("daybox%1").arg(i)))->isChecked(),
                 workWeek[i]);
}

void TestPrefsWindow::fileNamesMustBeBare_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    // A name with any folder part in it is refused, whether the path is relative or absolute.
    QTest::newRow("bare name") << QStringLiteral("Mine.txt") << true;
    QTest::newRow("sub-folder") << QStringLiteral("sub/Mine.txt") << false;
    QTest::newRow("parent folder") << QStringLiteral("../Mine.txt") << false;
    QTest::newRow("absolute path") << QStringLiteral("/etc/Mine.txt") << false;
}

void TestPrefsWindow::fileNamesMustBeBare()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    KLVPrefsWndw1 *w = open();
    typeText(w->control<QLineEdit>("toleranceFile"), typed);
    closeWith("OKButton");
    // A refused name leaves the record with Other.txt, the value from unusualPrefs.
    QCOMPARE(Module1::gPrefs.toleranceFile, taken ? typed : QStringLiteral("Other.txt"));
    // A refusal gives one message. An accepted name gives none, so typing in this field alone does
    // not bring up the question on OK.
    QCOMPARE(m_messages.size(), taken ? 0 : 1);
}

void TestPrefsWindow::patientsFolderMustBeUsable_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("taken");
    QTest::newRow("existing folder") << QStringLiteral("folder") << true;
    QTest::newRow("empty: the default") << QStringLiteral("empty") << true;
    QTest::newRow("missing folder") << QStringLiteral("missing") << false;
    QTest::newRow("a file") << QStringLiteral("file") << false;
}

void TestPrefsWindow::patientsFolderMustBeUsable()
{
    QFETCH(QString, which);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QString typed;
    if (which == QLatin1String("folder"))
        typed = dir.path();
    else if (which == QLatin1String("missing"))
        typed = dir.filePath(QStringLiteral("not there"));
    else if (which == QLatin1String("file")) {
        typed = dir.filePath(QStringLiteral("plain.txt"));
        QVERIFY(writeBytes(typed, "x"));
    }
    // A value that no row types, so a folder that was kept can be told from one that was taken.
    Module1::gPrefs.patientsFolder = QStringLiteral("/kept/folder");
    KLVPrefsWndw1 *w = open();
    typeText(w->control<QPlainTextEdit>("patientsFolder"), typed);
    clickButton(w->control<QPushButton>("DatabaseConnectBtn")); // a read-back
    QCOMPARE(Module1::gPrefs.patientsFolder, taken ? typed : QStringLiteral("/kept/folder"));
    QCOMPARE(m_messages.size(), taken ? 0 : 1);
    // After a refusal the field shows the kept folder again, so field and record agree in every
    // row.
    QCOMPARE(w->control<QPlainTextEdit>("patientsFolder")->toPlainText(),
             Module1::gPrefs.patientsFolder);
}

void TestPrefsWindow::portMustBeAPortNumber_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    const QString database = QStringLiteral("databasePort");
    // Taken are whole numbers from 1 to 65535, with blanks around them allowed, and the empty
    // text. A text that only begins with a number, such as 5432 x, is refused and not cut down to
    // 5432.
    QTest::newRow("database: a port") << database << QStringLiteral("5433") << true;
    QTest::newRow("database: the last port") << database << QStringLiteral("65535") << true;
    // The record keeps the blanks, as the test compares it with the text exactly as typed.
    QTest::newRow("database: blanks around it") << database << QStringLiteral(" 5433 ") << true;
    QTest::newRow("database: empty, the server's default") << database << QString() << true;
    QTest::newRow("database: letters and a sign")
        << database << QStringLiteral("ab-99999") << false;
    QTest::newRow("database: beyond the last port") << database << QStringLiteral("99999") << false;
    QTest::newRow("database: port 0") << database << QStringLiteral("0") << false;
    QTest::newRow("database: negative") << database << QStringLiteral("-1") << false;
    QTest::newRow("database: a fraction") << database << QStringLiteral("5432.5") << false;
    QTest::newRow("database: a word after it") << database << QStringLiteral("5432 x") << false;
    const QString smtp = QStringLiteral("smtpPort");
    QTest::newRow("SMTP: port 25") << smtp << QStringLiteral("25") << true;
    QTest::newRow("SMTP: submission port") << smtp << QStringLiteral("465") << true;
    QTest::newRow("SMTP: empty, port 25") << smtp << QString() << true;
    QTest::newRow("SMTP: a letter after it") << smtp << QStringLiteral("25x") << false;
    // Blanks may stand around a port but not inside it, so this is not read as 25.
    QTest::newRow("SMTP: a blank inside") << smtp << QStringLiteral(" 2 5") << false;
    QTest::newRow("SMTP: beyond the last port") << smtp << QStringLiteral("70000") << false;
    QTest::newRow("SMTP: port 0") << smtp << QStringLiteral("0") << false;
}

// A port that is no port number is refused with a message naming it, and the port kept
// stays in the record and in the field; the connection never falls back to another port.
void TestPrefsWindow::portMustBeAPortNumber()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    // A pointer to a member lets one body test both ports: gPrefs.*pref reads whichever field the
    // row names.
    QString PrefsClass::*pref
        = field == QLatin1String("smtpPort") ? &PrefsClass::smtpPort : &PrefsClass::databasePort;
    const QString kept = Module1::gPrefs.*pref;
    // Guards the rows themselves. If one typed the port already stored, 6543 or 587, taking and
    // refusing it would look the same.
    QVERIFY(kept != typed);
    const QByteArray name = field.toLatin1();
    // The SMTP fields are on page 1 and the database fields on page 0.
    const int page = field == QLatin1String("smtpPort") ? 1 : 0;
    KLVPrefsWndw1 *w = open();
    auto *list = w->control<QListWidget>("ListBox1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(page)).center());
    QVERIFY(w->control<QLineEdit>(name.constData())->isVisible());
    typeText(w->control<QLineEdit>(name.constData()), typed);
    closeWith("OKButton"); // a read-back
    QCOMPARE(Module1::gPrefs.*pref, taken ? typed : kept);
    QCOMPARE(m_messages.size(), taken ? 0 : 1);
    // The message has to quote the refused text exactly as it was typed, in double quotes.
    if (!taken)
        QVERIFY2(m_messages.first().contains(QLatin1Char('"') + typed + QLatin1Char('"')),
                 qPrintable(m_messages.first()));
    // The field shows the port kept; reading it back again repeats no refusal.
    w = open();
    QCOMPARE(w->control<QLineEdit>(name.constData())->text(), Module1::gPrefs.*pref);
    closeWith("OKButton");
    QCOMPARE(Module1::gPrefs.*pref, taken ? typed : kept);
    // The messages are not cleared in between, so an unchanged count means that the second OK
    // added none.
    QCOMPARE(m_messages.size(), taken ? 0 : 1);
}

void TestPrefsWindow::tlsModeShownAndReadBack_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("stored");
    // The dialog opens with require, item 1. The three rows choose items 3, 0 and 2, so each of
    // them is a real change.
    QTest::newRow("OK takes verify-full")
        << 3 << QStringLiteral("OKButton") << QStringLiteral("verify-full");
    QTest::newRow("OK takes prefer") << 0 << QStringLiteral("OKButton") << QStringLiteral("prefer");
    QTest::newRow("Cancel keeps require")
        << 2 << QStringLiteral("CancelButton") << QStringLiteral("require");
}

void TestPrefsWindow::tlsModeShownAndReadBack()
{
    QFETCH(int, item);
    QFETCH(QString, button);
    QFETCH(QString, stored);
    KLVPrefsWndw1 *w = open();
    auto *menu = w->control<QComboBox>("databaseSSLMenu");
    QCOMPARE(menu->currentText(), QStringLiteral("require"));
    QCOMPARE(menu->count(), 4);
    chooseItem(menu, item);
    closeWith(qPrintable(button));
    QCOMPARE(Module1::gPrefs.databaseSSLMode, stored);
}

void TestPrefsWindow::failedSaveReportedOnce()
{
    // Saving fails when there is no file to replace, so removing it brings the failure about.
    QFile::remove(Module1::PreferencesPath());
    KLVPrefsWndw1 *w = open();
    clickButton(w->control<QPushButton>("SaveButton"));
    // Counted, not just looked for, because showing the same message twice would also be wrong.
    QCOMPARE(m_messages.count(QStringLiteral("An error ocurred while saving Preferences.")), 1);
    QVERIFY(!m_messages.contains(QStringLiteral("Preferences saved.")));
    // The dialog stays open after the failed save, so what was typed is still there for another
    // try.
    QVERIFY(m_window && m_window->isVisible());
}

void TestPrefsWindow::closingAnnouncesThePreferences_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("OK") << QStringLiteral("OKButton");
    QTest::newRow("Cancel") << QStringLiteral("CancelButton");
}

// The database window and the plots follow the preferences' notice, sent once the dialog has
// stored or put back what was typed.
void TestPrefsWindow::closingAnnouncesThePreferences()
{
    QFETCH(QString, button);
    QStringList heard;
    KLVPrefsWndw1 *w = open();
    typeText(w->control<QLineEdit>("emailSubject"), QStringLiteral("Typed subject"));
    // Connected after the typing, so only notices sent by closing the dialog are heard.
    const QMetaObject::Connection c
        = QObject::connect(&PlanNotices::Notices::instance(), &PlanNotices::Notices::planChanged,
                           [&heard](PlanNotices::Parts parts) {
                               // Reads the record at the moment of the notice. If the notice came
                               // before the record was stored or put back, the other subject would
                               // be noted.
                               if (parts & PlanNotices::Preferences)
                                   heard << Module1::gPrefs.emailSubject;
                           });
    closeWith(qPrintable(button));
    // The lambda refers to the local list heard, so the connection may not outlive this function.
    QObject::disconnect(c);
    const QString subject = button == QLatin1String("OKButton") ? QStringLiteral("Typed subject")
                                                                : QStringLiteral("Next week");
    // Exactly one entry is expected, so a second notice about the preferences would fail the test
    // as well.
    QCOMPARE(heard, QStringList {subject});
}

void TestPrefsWindow::connectionChangeReconnectsAndCancelRestores()
{
    DatabaseFixture fixture;
    if (!DatabaseFixture::serverConfigured()) {
        if (DatabaseFixture::serverRequired())
            QFAIL("the PostgreSQL test server is required but not configured");
        QSKIP("No PostgreSQL test server: KALVORA_TEST_PG_HOST and its siblings are not set");
    }
    // createServerDatabase gives back an error text, so an empty one means success.
    QVERIFY2(DatabaseFixture::createServerDatabase().isEmpty(), "test database not made");
    // Local at opening.
    PrefsClass &p = Module1::gPrefs;
    // p refers to the global record, so these lines set what the dialog opens with, and p later
    // shows what it has read back.
    p.databaseLocation = kLocalDatabase;
    p.databaseFile = fixture.localFile();
    // With no password in the record, the server can be reached only with the one typed below.
    p.databasePassword.clear();
    p.databaseSSLMode = QStringLiteral("prefer");
    p.doctorsSQL = p.residentsSQL = p.plannersSQL = false;
    // The connect function returns its result, and the flag from which the connection state is
    // read has to be set from it here.
    Module1::gREALSQLConnected = DatabaseLayer::ConnectToLocalDatabase();
    QVERIFY(Module1::gREALSQLConnected);
    // Copied once the local settings are complete, as the state Cancel has to restore.
    const PrefsClass opening = p;

    KLVPrefsWndw1 *w = open();
    QCOMPARE(w->control<QLabel>("Connection")->text(), QStringLiteral("Local connection"));
    typeText(w->control<QLineEdit>("databaseHost"), qEnvironmentVariable("KALVORA_TEST_PG_HOST"));
    typeText(w->control<QLineEdit>("databasePort"), qEnvironmentVariable("KALVORA_TEST_PG_PORT"));
    typeText(w->control<QLineEdit>("databaseUsername"),
             qEnvironmentVariable("KALVORA_TEST_PG_USER"));
    typeText(w->control<QLineEdit>("databasePassword"),
             qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD"));
    typeText(w->control<QLineEdit>("databaseName"), DatabaseFixture::serverDatabase());
    typeText(w->control<QLineEdit>("databaseTimeout"), QStringLiteral("5"));
    // Connect takes the typed settings; the location is still the local file.
    clickButton(w->control<QPushButton>("DatabaseConnectBtn"));
    // Still the local connection: server settings that were typed do not change the location by
    // themselves.
    QVERIFY(Module1::gREALSQLConnected);
    QCOMPARE(p.databaseHost, qEnvironmentVariable("KALVORA_TEST_PG_HOST"));
    // The server, chosen in the menu.
    chooseItem(w->control<QComboBox>("DatabaseMenu"), 1);
    QCOMPARE(p.databaseLocation, qint32(kRemoteDatabase));
    QVERIFY2(Module1::gREALSQLServerConnected, qPrintable(m_messages.join(QLatin1String(" | "))));
    // Going over to the server ends the local connection, so only one of the two flags is set.
    QVERIFY(!Module1::gREALSQLConnected);
    const QString status = w->control<QLabel>("Connection")->text();
    QVERIFY2(status.startsWith(QStringLiteral("Remote connection: username = ")),
             qPrintable(status));
    // The status line names the user, but the password may not appear in it.
    QVERIFY(!status.contains(qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD")));
    QVERIFY(w->grab().save(picturePath(QStringLiteral("prefs_remote.png"))));
    // Cancel goes back to the local file.
    closeWith("CancelButton");
    QCOMPARE(fields(Module1::gPrefs), fields(opening));
    QVERIFY(Module1::gREALSQLConnected);
    QVERIFY(!Module1::gREALSQLServerConnected);
    // Besides the two flags, the database layer itself has to be back on the local engine.
    QCOMPARE(DatabaseLayer::currentEngine(), std::optional(DatabaseLayer::Engine::Local));
}

void TestPrefsWindow::locationChoiceKeepsTypedFields_data()
{
    QTest::addColumn<int>("from"); // the location at opening
    QTest::newRow("local file to server") << int(kLocalDatabase);
    QTest::newRow("server to local file") << int(kRemoteDatabase);
}

// What was typed into the server fields is read before the location menu reconnects, as
// Connect does: the connect uses it, and the fields still show it afterwards.
void TestPrefsWindow::locationChoiceKeepsTypedFields()
{
    QFETCH(int, from);
    DatabaseFixture fixture;
    REQUIRE_SERVER();
    QVERIFY2(DatabaseFixture::createServerDatabase().isEmpty(), "test database not made");
    PrefsClass &p = Module1::gPrefs;
    p.databaseLocation = from;
    p.databaseFile = fixture.localFile();
    // Stored server settings that reach nothing.
    p.databaseHost = QStringLiteral("127.0.0.1");
    // Nothing answers on this port, so a server connection made later in the test shows that the
    // typed settings were used.
    p.databasePort = QString::number(closedPort());
    p.databaseUsername = QStringLiteral("stored-user");
    p.databasePassword = QStringLiteral("stored-pw");
    p.databaseTimeOut = QStringLiteral("2");
    p.databaseName = QStringLiteral("storeddb");
    p.databaseSSLMode = QStringLiteral("prefer");
    p.doctorsSQL = p.residentsSQL = p.plannersSQL = false;
    // Only the local start is connected beforehand. With the server as the start nothing is open,
    // as its stored settings lead nowhere.
    if (from == kLocalDatabase)
        Module1::gREALSQLConnected = DatabaseLayer::ConnectToLocalDatabase();

    KLVPrefsWndw1 *w = open();
    // clang-format off
    const QList<std::pair<const char *, QString>> typed {
        {"databaseHost",     qEnvironmentVariable("KALVORA_TEST_PG_HOST")},
        {"databasePort",     qEnvironmentVariable("KALVORA_TEST_PG_PORT")},
        {"databaseUsername", qEnvironmentVariable("KALVORA_TEST_PG_USER")},
        {"databasePassword", qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD")},
        {"databaseTimeout",  QStringLiteral("5")},
        {"databaseName",     DatabaseFixture::serverDatabase()},
    };
    // clang-format on
    for (const auto &[field, text] : typed)
        typeText(w->control<QLineEdit>(field), text);
    // Item 0 is the local file and item 1 the server, so this chooses the one not in use at
    // opening.
    chooseItem(w->control<QComboBox>("DatabaseMenu"), from == kLocalDatabase ? 1 : 0);

    const QString all = m_messages.join(QLatin1String(" | "));
    QCOMPARE(p.databaseLocation, qint32(from == kLocalDatabase ? 1 : 0));
    for (const auto &[field, text] : typed)
        QVERIFY2(w->control<QLineEdit>(field)->text() == text, field);
    // The indexes follow the order of the list typed above, so an entry put in the middle of it
    // would shift them.
    QCOMPARE(p.databaseHost, typed.at(0).second);
    QCOMPARE(p.databasePort, typed.at(1).second);
    QCOMPARE(p.databaseUsername, typed.at(2).second);
    QCOMPARE(p.databasePassword, typed.at(3).second);
    QCOMPARE(p.databaseTimeOut, typed.at(4).second);
    QCOMPARE(p.databaseName, typed.at(5).second);
    const QString status = w->control<QLabel>("Connection")->text();
    if (from == kLocalDatabase) {
        // The server as typed, reached at once.
        QVERIFY2(Module1::gREALSQLServerConnected, qPrintable(all));
        QVERIFY2(status.startsWith(QStringLiteral("Remote connection: username = ")
                                   + typed.at(2).second),
                 qPrintable(status));
    } else {
        QVERIFY2(Module1::gREALSQLConnected, qPrintable(all));
        QCOMPARE(status, QStringLiteral("Local connection"));
    }
    // No message may speak of the SQL server: the stored settings are not tried, and the typed
    // ones work.
    QVERIFY2(m_messages.filter(QStringLiteral("SQL server")).isEmpty(), qPrintable(all));
}

void TestPrefsWindow::refusedLoginSaysSo_data()
{
    QTest::addColumn<QString>("password"); // typed into the field
    QTest::addColumn<QString>("serverSays");
    QTest::addColumn<QString>("advice");
    // clang-format off
    QTest::newRow("wrong password") << "Wrong-Secret-4711" << "password authentication failed"
                                    << "Check the user name and password in KLV Preferences";
    // The reason in brackets is asked from SecretStore, so the row holds whatever keeps the store
    // from being used on this machine.
    QTest::newRow("no password kept")
        << "" << "no password supplied"
        << QStringLiteral("No password for the server is kept (") + SecretStore::unavailableReason()
            + QStringLiteral(").");
    // clang-format on
}

// Connect with a password the server refuses, or none at all: the message says the login
// failed, and when none was given, that none is kept and why; the password is never shown.
void TestPrefsWindow::refusedLoginSaysSo()
{
    QFETCH(QString, password);
    QFETCH(QString, serverSays);
    QFETCH(QString, advice);
    DatabaseFixture fixture;
    REQUIRE_SERVER();
    // Fills the record for the test server. The store is cleared after this call, so no password
    // is left there that could serve in place of the typed one.
    DatabaseFixture::serverPrefs();
    SecretStore::clearMemory(); // the store keeps none
    Module1::gPrefs.doctorsSQL = Module1::gPrefs.residentsSQL = Module1::gPrefs.plannersSQL = false;
    KLVPrefsWndw1 *w = open();
    typeText(w->control<QLineEdit>("databasePassword"), password);
    clickButton(w->control<QPushButton>("DatabaseConnectBtn"));

    QVERIFY(!Module1::gREALSQLServerConnected);
    QCOMPARE(w->control<QLabel>("Connection")->text(), QStringLiteral("No remote connection"));
    // One refused login brings one message and no second one about the failed connection.
    QCOMPARE(m_messages.size(), 1);
    const QString shown = m_messages.first();
    QVERIFY2(shown.startsWith(QStringLiteral("Kalvora could not log in to the SQL server as \"")
                              + qEnvironmentVariable("KALVORA_TEST_PG_USER")
                              + QStringLiteral("\": ")),
             qPrintable(shown));
    QVERIFY2(shown.contains(serverSays), qPrintable(shown));
    QVERIFY2(shown.contains(advice), qPrintable(shown));
    // Every string contains the empty text, so this check has a meaning only when a password was
    // typed.
    if (!password.isEmpty())
        QVERIFY(!shown.contains(password));
}

void TestPrefsWindow::saveSaysWhichPasswordsAreNotKept_data()
{
    QTest::addColumn<QString>("database"); // typed into the password fields
    QTest::addColumn<QString>("smtp");
    QTest::addColumn<QString>("named"); // how the message names the lost ones
    // clang-format off
    QTest::newRow("both") << "Db-pw-31" << "Smtp-pw-31" << "the SMTP and database passwords";
    QTest::newRow("database") << "Db-pw-32" << "" << "the database password";
    QTest::newRow("SMTP") << "" << "Smtp-pw-33" << "the SMTP password";
    // An empty name marks the row where nothing is lost and the plain success message is expected.
    QTest::newRow("none") << "" << "" << "";
    // clang-format on
}

// Without a credential store a typed password lasts for this run only: Save Preferences says
// which could not be kept and why, instead of "Preferences saved.", and writes none of them.
void TestPrefsWindow::saveSaysWhichPasswordsAreNotKept()
{
    QFETCH(QString, database);
    QFETCH(QString, smtp);
    QFETCH(QString, named);
    // The save needs a file to replace; without it the failure message would come and say nothing
    // of passwords.
    PrefsClass onFile;
    onFile.Init();
    QVERIFY(onFile.SaveFile(Module1::PreferencesPath()));
    KLVPrefsWndw1 *w = open();
    // An empty text also matters here: it removes the password that unusualPrefs has set, so only
    // the row's own passwords are in play.
    typeText(w->control<QLineEdit>("databasePassword"), database);
    typeText(w->control<QLineEdit>("smtpPassword"), smtp);
    clickButton(w->control<QPushButton>("SaveButton"));

    const QString shown = m_messages.value(0);
    if (named.isEmpty()) {
        QCOMPARE(shown, QStringLiteral("Preferences saved."));
    } else {
        const QString reason = SecretStore::unavailableReason();
        // Checked first, since with an empty reason the next check would pass for a message that
        // gives none.
        QVERIFY(!reason.isEmpty());
        QVERIFY2(shown.startsWith(QStringLiteral("Preferences saved, but ") + named
                                  + QStringLiteral(" could not be kept: ") + reason
                                  + QStringLiteral(". ")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("only until Kalvora quits")), qPrintable(shown));
    }
    // The save counts as done although the passwords were not written, so OK has nothing to ask
    // about.
    QVERIFY(!w->isPrefsDirty());
    for (const QString &secret : {database, smtp}) {
        // An empty text would be found in every message and file, so there is nothing to look for.
        if (secret.isEmpty())
            continue;
        QVERIFY(!shown.contains(secret));
        // Searches the whole home folder and not just the preferences file, in the four encodings
        // that filesHolding knows.
        QVERIFY2(filesHolding(QDir::homePath(), secret).isEmpty(),
                 qPrintable(filesHolding(QDir::homePath(), secret).join(QLatin1String(", "))));
    }
    // For this run they still serve.
    QCOMPARE(Module1::gPrefs.databasePassword, database);
    QCOMPARE(Module1::gPrefs.smtpPassword, smtp);
}

void TestPrefsWindow::passwordsStayOutOfFiles()
{
    // The process id sets these texts apart from those of an earlier run, whose leftover files
    // could otherwise match.
    const QString dbPassword = QStringLiteral("Db-pw-%1").arg(QCoreApplication::applicationPid());
    const QString smtpPassword
        = QStringLiteral("Smtp-pw-%1").arg(QCoreApplication::applicationPid());
    const QString rvPassword = QStringLiteral("Rv-pw-%1").arg(QCoreApplication::applicationPid());
    PrefsClass onFile;
    onFile.Init();
    QVERIFY(onFile.SaveFile(Module1::PreferencesPath()));
    Module1::gRVPrefs.Init();
    QFile::remove(Module1::RVPreferencesPath());
    QVERIFY(Module1::gRVPrefs.SaveFile(Module1::RVPreferencesPath()));
    // Set only after the plain SaveFile, so the password meets a file for the first time in
    // SaveRVPreferences, the call under test here.
    Module1::gRVPrefs.databasePassword = rvPassword;
    QVERIFY(Module1::SaveRVPreferences());

    KLVPrefsWndw1 *w = open();
    typeText(w->control<QLineEdit>("databasePassword"), dbPassword);
    typeText(w->control<QLineEdit>("smtpPassword"), smtpPassword);
    clickButton(w->control<QPushButton>("SaveButton"));
    // Kept for this run only, and said so.
    QVERIFY2(m_messages.contains(savedWithoutPasswords()),
             qPrintable(m_messages.join(QLatin1String(" | "))));
    closeWith("OKButton");

    const QString home = QDir::homePath();
    for (const QString &secret : {dbPassword, smtpPassword, rvPassword})
        QVERIFY2(filesHolding(home, secret).isEmpty(),
                 qPrintable(filesHolding(home, secret).join(QLatin1String(", "))));
    // The store gives back each of the three passwords separately, so none has replaced another.
    QCOMPARE(SecretStore::password(SecretStore::Secret::DatabasePassword), dbPassword);
    QCOMPARE(SecretStore::password(SecretStore::Secret::SmtpPassword), smtpPassword);
    QCOMPARE(SecretStore::password(SecretStore::Secret::RVDatabasePassword), rvPassword);

    // A new run reads them from the store, not the file.
    Module1::gPrefs = PrefsClass();
    // gPrefs has just been replaced by a new record, so the passwords checked next can come only
    // from this load.
    QVERIFY(Module1::LoadPreferences());
    QCOMPARE(Module1::gPrefs.databasePassword, dbPassword);
    QCOMPARE(Module1::gPrefs.smtpPassword, smtpPassword);
}

void TestPrefsWindow::serverPasswordComesFromTheStore()
{
    DatabaseFixture fixture;
    if (!DatabaseFixture::serverConfigured()) {
        if (DatabaseFixture::serverRequired())
            QFAIL("the PostgreSQL test server is required but not configured");
        QSKIP("No PostgreSQL test server: KALVORA_TEST_PG_HOST and its siblings are not set");
    }
    DatabaseFixture::serverPrefs(); // the server's settings, its password in no field
    // Emptied so that the password found in it later is the one typed and saved here.
    SecretStore::clearMemory();
    PrefsClass onFile;
    onFile.Init();
    QVERIFY(onFile.SaveFile(Module1::PreferencesPath()));
    KLVPrefsWndw1 *w = open();
    typeText(w->control<QLineEdit>("databasePassword"),
             qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD"));
    clickButton(w->control<QPushButton>("SaveButton"));
    closeWith("OKButton");

    // A new run: the record from the file, the password from the store only.
    Module1::gPrefs = PrefsClass();
    QVERIFY(Module1::LoadPreferences());
    QCOMPARE(Module1::gPrefs.databaseLocation, qint32(kRemoteDatabase));
    // Connects from the loaded record alone, with no dialog and nothing typed.
    DatabaseLayer::ResetDatabaseConnection();
    QVERIFY2(Module1::gREALSQLServerConnected, qPrintable(m_messages.join(QLatin1String(" | "))));
    // Without the stored password the server refuses.
    DatabaseLayer::CloseConnections();
    // The password has to go from the store and from the record as well, since either could supply
    // it.
    SecretStore::clearMemory();
    Module1::gPrefs.databasePassword.clear();
    m_messages.clear();
    DatabaseLayer::ResetDatabaseConnection();
    QVERIFY(!Module1::gREALSQLServerConnected);
}

void TestPrefsWindow::captionsFitAndPagesDrawn()
{
    KLVPrefsWndw1 *w = open();
    auto *list = w->control<QListWidget>("ListBox1");
    auto *panel = w->control<QStackedWidget>("PagePanel1");
    for (int page = 0; page < 7; ++page) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(page)).center());
        QCOMPARE(panel->currentIndex(), page);
        const QImage shot = w->grab().toImage();
        // The pictures are for a person to look at; the checks below measure the controls
        // themselves.
        QVERIFY(shot.save(picturePath(QStringLiteral("prefs_page%1.png").arg(page))));
        // Every caption of the page and of the foot fits its control, and no two controls of
        // the page overlap (the staff pages are laid out by their own class).
        QList<QWidget *> shown = panel->currentWidget()->findChildren<QWidget *>(
            QString(), Qt::FindDirectChildrenOnly);
        if (page < 3 || page > 5) {
            // j starts behind i, so each pair is compared once and no control with itself.
            for (int i = 0; i < shown.size(); ++i)
                for (int j = i + 1; j < shown.size(); ++j)
                    QVERIFY2(!shown.at(i)->geometry().intersects(shown.at(j)->geometry()),
                             qPrintable(shown.at(i)->objectName() + QStringLiteral(" overlaps ")
                                        + shown.at(j)->objectName()));
        }
        // Added after the overlap check, because they are not direct children of the page. Their
        // positions are counted from another parent and could not be compared with those of the
        // page's controls.
        for (const char *foot : {"VersionLabel1", "DefaultBtn", "SaveButton", "VersionLabel",
                                 "CancelButton", "OKButton"})
            shown << w->findChild<QWidget *>(QLatin1String(foot));
        for (QWidget *c : std::as_const(shown)) {
            QString text;
            // The room for the text is the control's width less a fixed part: 22 pixels for a
            // checkbox and 8 for a button. A checkbox 100 pixels wide has 78 for its caption.
            int room = c->width();
            // A label that wraps its text matches none of these branches. Its text stays empty
            // here and it is passed over, as one line's width says nothing about it.
            if (auto *label = qobject_cast<QLabel *>(c); label && !label->wordWrap())
                text = label->text();
            else if (auto *box = qobject_cast<QCheckBox *>(c))
                text = box->text(), room -= 22; // the box's indicator and gap
            else if (auto *button = qobject_cast<QPushButton *>(c))
                text = button->text(), room -= 8;
            if (text.isEmpty())
                continue;
            // Measured with the control's own font, which need not be that of the application.
            const int needed = c->fontMetrics().horizontalAdvance(text);
            QVERIFY2(needed <= room,
                     qPrintable(QStringLiteral("%1 \"%2\" needs %3 of %4 pixels")
                                    .arg(c->objectName(), text)
                                    .arg(needed)
                                    .arg(room)));
        }
    }
}

void TestPrefsWindow::menuCommandOpensWithinPlanWindow()
{
    QVERIFY(PlanWindowDriver::openWindow());
    // Set after the plan window is open, so nothing that happens while it opens can change the
    // values checked below.
    Module1::gPrefs = unusualPrefs();
    init(); // this test's message answers again
    QVERIFY(App::instance()->FilePreferences_Action());
    QVERIFY(KLVPrefsWndw1::exists());
    // open() is not used in this test, so the pointer that closeWith and cleanup work with is set
    // by hand.
    m_window = KLVPrefsWndw1::instance();
    QCOMPARE(m_window->parentWidget(), static_cast<QWidget *>(KLVWndw::instance()));
    // Window modal means that the dialog blocks its parent window and not the whole application.
    QCOMPARE(m_window->windowModality(), Qt::WindowModal);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->control<QLineEdit>("smtpServer")->text(),
             QStringLiteral("mail.clinic.test"));
    closeWith("OKButton");
    QVERIFY(!KLVPrefsWndw1::exists());
    // cleanup removes a dialog left open but not the plan window, so the test closes that itself.
    QVERIFY(PlanWindowDriver::closeWindow());
}

void TestPrefsWindow::chosenHolidayFileHoldsForNewPlans_data()
{
    QTest::addColumn<QString>("fileName");
    // The name in the menu, which is also the one stored in the record. Only the lower-case ending
    // .txt is cut off; the other names are listed in full.
    QTest::addColumn<QString>("listed");
    // clang-format off
    QTest::newRow("ending in capitals") << "Testland.TXT"   << "Testland.TXT";
    QTest::newRow("lower-case ending")  << "Testland.txt"   << "Testland";
    QTest::newRow("no ending")          << "Testland"       << "Testland";
    QTest::newRow("another ending")     << "Testland.rules" << "Testland.rules";
    // clang-format on
}

// The holiday file chosen in the menu is the one a new plan works with: Christmas is closed.
void TestPrefsWindow::chosenHolidayFileHoldsForNewPlans()
{
    QFETCH(QString, fileName);
    QFETCH(QString, listed);
    const TemporaryHome home; // the user's holiday folder of this test alone
    QFile file(Module1::HolidaysSaveFolder() + u'/' + fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Between the tabs stand month 12, day 25 and the name, which are what the checks at the end
    // ask for.
    file.write("KLV Holidays\n0\t12\t25\t0\t1\tChristmas\t\n");
    file.close();

    KLVPrefsWndw1 *w = open();
    auto *menu = w->control<QComboBox>("HolidaysMenu");
    const int index = menu->findText(listed);
    // findText gives -1 for a missing name, and index 0 is none, so a listed file has an index
    // above 0.
    QVERIFY2(index > 0, qPrintable(listed + QStringLiteral(" is not in the holiday menu")));
    chooseItem(menu, index);
    QCOMPARE(Module1::gPrefs.holidays, listed);
    QCOMPARE(w->control<QLabel>("HolidaysText")->text(), listed);
    m_answer = 1; // OK asks to save: No
    closeWith("OKButton");
    QVERIFY(!KLVPrefsWndw1::exists());

    // Starts a new plan, which has to take its holiday file from the preferences just accepted.
    PlanDocuments::ResetPlan();
    QCOMPARE(Module1::gHolidaysFileName, listed);
    QCOMPARE(Module1::GetHolidays(12, 2025), QStringLiteral("Christmas"));
    // The work week is set here because unusualPrefs has day 4 off, which is Thursday when Sunday
    // is 0.
    Module1::gPrefs.dayEnabled = {false, true, true, true, true, true, false};
    QCOMPARE(Module1::IsNationalHoliday(12, 25, 2025), qint32(kClosedHoliday)); // a Thursday
    // The loaded holidays are global, so they are dropped again for the tests that follow.
    Module1::LoadHolidays(QStringLiteral("none"));
}

// The default database file lies in the user's data folder, not beside the program.
void TestPrefsWindow::databaseFileTipNamesTheDefaultFile()
{
    KLVPrefsWndw1 *w = open();
    const QString tip = w->control<QPlainTextEdit>("databaseFile")->toolTip();
    // The tip shows the path with the platform's own separators, so the expected path is converted
    // in the same way.
    QVERIFY2(tip.contains(QDir::toNativeSeparators(Paths::localDatabaseFile())), qPrintable(tip));
    QVERIFY2(!tip.contains(QLatin1String("application")), qPrintable(tip));
}

KALVORA_TEST(TestPrefsWindow)
#include "tst_prefs_window.moc"

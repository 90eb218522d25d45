/*
 * Checks the two settings records: their defaults, copying, binary layout, old versions, damaged
 * files, saving, and how their passwords stay out of the file. Expected bytes are put together by
 * be32, pstr, oldPrefsBytes and oldRVBytes without the classes under test, so an error shared by
 * Write and Read cannot hide. The marked records start from values unlike the defaults, and
 * fieldsOf turns a record into a map so that two of them can be compared by field name. Messages,
 * beeps and stored passwords outlast a single test; init empties them before each row, with the
 * store held in memory only.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/SettingsFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PrefsClass.h"
#include "model/RVPrefsClass.h"
#include "model/SecretStore.h"
#include "model/Version.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QVariant>
#include <QtEndian>
#include <unistd.h>

namespace {

using Fields = QMap<QString, QVariant>;

// Maps each field's name to its value, so that records can be compared whole and differences
// named. A field left out here escapes the copy, round-trip, damage and default checks, so a new
// one belongs here and, with a value unlike its default, in markedPrefs.
Fields fieldsOf(const PrefsClass &p)
{
    Fields f;
    f["holidays"] = p.holidays;
    f["version"] = p.version;
    f["databaseHost"] = p.databaseHost;
    f["databasePort"] = p.databasePort;
    f["databaseUsername"] = p.databaseUsername;
    f["databasePassword"] = p.databasePassword;
    f["databaseLocation"] = p.databaseLocation;
    f["smtpUsername"] = p.smtpUsername;
    f["smtpPassword"] = p.smtpPassword;
    f["smtpServer"] = p.smtpServer;
    f["smtpAuthenticate"] = p.smtpAuthenticate;
    f["smtpPort"] = p.smtpPort;
    f["emailTime"] = p.emailTime;
    f["numDays"] = p.numDays;
    f["emailFromAddress"] = p.emailFromAddress;
    f["databaseTimeOut"] = p.databaseTimeOut;
    f["emailEnable"] = p.emailEnable;
    f["doctorsSQL"] = p.doctorsSQL;
    f["residentsSQL"] = p.residentsSQL;
    f["plannersSQL"] = p.plannersSQL;
    f["emailSubject"] = p.emailSubject;
    f["clinicName"] = p.clinicName;
    f["saveLocalPatient"] = p.saveLocalPatient;
    f["billingCode"] = p.billingCode;
    f["autoDelete"] = p.autoDelete;
    f["autoDeleteDays"] = p.autoDeleteDays;
    f["patientsFolder"] = p.patientsFolder;
    for (int i = 0; i < 7; ++i)
        f[QStringLiteral("dayEnabled%1").arg(i)] = p.dayEnabled[i];
    f["checkForUpdates"] = p.checkForUpdates;
    f["TxDaysPerWk"] = p.TxDaysPerWk;
    f["updatesTimeout"] = p.updatesTimeout;
    f["databaseFile"] = p.databaseFile;
    f["databaseName"] = p.databaseName;
    f["toleranceFile"] = p.toleranceFile;
    return f;
}

// Same purpose for the smaller record; the count check at the end of initDefaults relies on
// markedRV differing from the defaults in each of these keys.
Fields fieldsOf(const RVPrefsClass &p)
{
    Fields f;
    f["version"] = p.version;
    f["databaseHost"] = p.databaseHost;
    f["databasePort"] = p.databasePort;
    f["databaseUsername"] = p.databaseUsername;
    f["databasePassword"] = p.databasePassword;
    f["databaseLocation"] = p.databaseLocation;
    f["emailTime"] = p.emailTime;
    f["emailFromAddress"] = p.emailFromAddress;
    f["databaseTimeOut"] = p.databaseTimeOut;
    f["emailEnable"] = p.emailEnable;
    f["emailSubject"] = p.emailSubject;
    f["numDays"] = p.numDays;
    f["databaseName"] = p.databaseName;
    return f;
}

// Lists the keys whose values differ, sorted so that a test can compare the result with its own
// sorted list. Both maps come from the same fieldsOf overload and so have the same keys; walking
// the first is enough.
template<typename R> QStringList changedFields(const R &before, const R &after)
{
    const Fields a = fieldsOf(before), b = fieldsOf(after);
    QStringList out;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (b.value(it.key()) != it.value())
            out << it.key();
    out.sort();
    return out;
}

// A record whose every field differs from its default.
PrefsClass markedPrefs()
{
    PrefsClass p;
    p.holidays = "Canada";
    p.version = 99;
    p.databaseHost = "db.clinic.test";
    p.databasePort = "6543";
    p.databaseUsername = "planner";
    p.databasePassword = "db-s3cret";
    p.databaseLocation = kRemoteDatabase;
    p.smtpUsername = "mailer";
    p.smtpPassword = "smtp-s3cret";
    p.smtpServer = "mail.clinic.test";
    p.smtpAuthenticate = true;
    p.smtpPort = "587";
    p.emailTime = 13;
    p.numDays = 11;
    p.emailFromAddress = "klv@clinic.test";
    p.databaseTimeOut = "40";
    p.emailEnable = true;
    p.doctorsSQL = true;
    p.residentsSQL = true;
    p.plannersSQL = true;
    p.emailSubject = "Tomorrow";
    // The É takes two bytes in UTF-8, so these 14 characters are written with a length byte of 15.
    p.clinicName = "Clinique Émile";
    p.saveLocalPatient = true;
    p.billingCode = "77301";
    p.autoDelete = true;
    p.autoDeleteDays = 90;
    p.patientsFolder = "/srv/plans";
    // Sunday and Saturday on, the rest off: the exact reverse of the Monday to Friday default, so
    // a reset changes all seven entries.
    p.dayEnabled = {true, false, false, false, false, false, true};
    p.checkForUpdates = true;
    p.TxDaysPerWk = 4;
    p.updatesTimeout = 12;
    p.databaseFile = "/srv/klv.sqlite";
    p.databaseName = "klvdb";
    p.toleranceFile = "Tol2.txt";
    return p;
}

// A reset has to change each field, version included, so keep new values unlike the defaults;
// numDays is 3 here against 7, for example.
RVPrefsClass markedRV()
{
    RVPrefsClass r;
    r.version = 99;
    r.databaseHost = "rv.clinic.test";
    r.databasePort = "104";
    r.databaseUsername = "rvuser";
    r.databasePassword = "rv-s3cret";
    r.databaseLocation = kRemoteDatabase;
    r.emailTime = 9;
    r.emailFromAddress = "rv@clinic.test";
    r.databaseTimeOut = "33";
    r.emailEnable = true;
    r.emailSubject = "RV";
    r.numDays = 3;
    r.databaseName = "rvdb";
    return r;
}

// Runs Write into memory with no file involved. The bytes carry VersionCode even for a record
// marked 99, as the version rows of the layout tests show.
template<typename R> QByteArray written(R &record)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QDataStream s(&buf);
    record.Write(s);
    return bytes;
}

// Runs Read straight on the bytes, without LoadFile, so no file is rewritten. clear comes back
// false when the bytes hold no password in the clear; tests that do not ask leave it null.
template<typename R> void readBytes(R &record, const QByteArray &bytes, bool *clear = nullptr)
{
    QDataStream s(bytes);
    record.Read(s, clear);
}

// The four bytes of a number, highest first, the order QDataStream uses by default: 13 gives 00 00
// 00 0d.
QByteArray be32(qint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// A string as one length byte and then its UTF-8 bytes, so 587 becomes 03 35 38 37. The length
// counts bytes, not characters, and must stay at 255 or below to fit.
QByteArray pstr(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return char(utf8.size()) + utf8;
}

// The strings of a layout from offset on, as far as the bytes go.
QStringList stringsFrom(const QByteArray &bytes, int offset)
{
    QStringList out;
    int at = offset;
    // Each pass moves on by at least the length byte, so an empty string yields an empty entry and
    // the loop still ends. For a cut last string, mid gives what is left.
    while (at < bytes.size()) {
        const int n = quint8(bytes.at(at));
        out << QString::fromUtf8(bytes.mid(at + 1, n));
        at += 1 + n;
    }
    return out;
}

// A preferences file as an older program wrote it, built from the version gates alone.
struct OldPrefs
{
    qint32 version = VersionCode;
    QString title = QStringLiteral("KLV Preferences");
    qint32 txDaysPerWk = 3;
    qint32 updatesTimeout = 45;
    QString smtpPassword;
    QString databasePassword;
};

// Builds the whole preferences layout for o.version. Tests vary the members of OldPrefs; the other
// values are constants that the tests repeat. The gates are seventeen spares instead of one from
// 110, eight more strings from 111, the week from 118 and another eight strings from 134. Version
// 117 thus has seventeen spares and sixteen strings but no week.
QByteArray oldPrefsBytes(const OldPrefs &o)
{
    QByteArray b = pstr(o.title);
    b += be32(o.version);
    b += be32(1); // databaseLocation
    b += be32(6); // emailTime
    b += be32(10); // numDays
    b += be32(21); // autoDeleteDays
    b += be32(o.txDaysPerWk);
    b += be32(o.updatesTimeout);
    // Spares hold junk: the reader must not look at them.
    for (int i = 0, n = o.version > 109 ? 17 : 1; i < n; ++i)
        b += be32(0x7f7f7f7f);
    // Eight spare Doubles of eight bytes. With seventeen Int32 before them and the usual title,
    // the flags start at byte 44 + 68 + 64 = 176; with the single one of version 109, at 112.
    b += QByteArray(64, '\x55');
    const char flags[8] = {1, 0, 1, 1, 0, 0, 1, 0}; // smtpAuthenticate .. checkForUpdates
    b += QByteArray(flags, 8);
    if (o.version >= 118) {
        const char week[8] = {0, 1, 0, 1, 0, 1, 1, 0}; // Sunday .. Saturday, spare
        b += QByteArray(week, 8);
    }
    b += pstr("2525") + pstr("smtp.old.test") + pstr("olduser") + pstr(o.smtpPassword);
    b += pstr("10.0.0.9") + pstr("5433") + pstr("olddb") + pstr(o.databasePassword);
    if (o.version > 110)
        b += pstr("UK") + pstr("from@old.test") + pstr("25") + pstr("Old subject")
            + pstr("Old Clinic") + pstr("11111") + pstr("junk") + pstr("/old/plans");
    if (o.version >= 134) {
        b += pstr("/old/klv.db") + pstr("oldname") + pstr("OldTol.txt");
        for (int i = 0; i < 5; ++i)
            b += pstr("junk");
    }
    return b;
}

// The other settings file, at version 150 throughout. Four spare Int32 put the flags at byte 15 +
// 16 + 16 + 64 = 111 for the title RV Preferences. The address and subject come after the eight
// spare strings, so a reader that miscounts the spares shows it there.
QByteArray oldRVBytes(const QString &title, const QString &password)
{
    QByteArray b = pstr(title);
    b += be32(150) + be32(1) + be32(8) + be32(5);
    for (int i = 0; i < 4; ++i)
        b += be32(-1);
    b += QByteArray(64, '\x33');
    b += char(1);
    b += QByteArray(7, '\x01');
    b += pstr("rv.old.test") + pstr("4431") + pstr("rvold") + pstr(password) + pstr("20")
        + pstr("rvname");
    for (int i = 0; i < 8; ++i)
        b += pstr("junk");
    b += pstr("rvfrom@old.test") + pstr("RV subject");
    return b;
}

int countMessages(const QString &text)
{
    int n = 0;
    for (const Msg::Request &r : Msg::history())
        n += r.text == text ? 1 : 0;
    return n;
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a slot ending in _data with the
// one of the same name without it. initTestCase and cleanupTestCase wrap the whole run, while init
// comes before each row.
class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void initDefaults();
    void defaultGroups_data();
    void defaultGroups();
    void setDayEnabledNeverEmptiesTheWeek_data();
    void setDayEnabledNeverEmptiesTheWeek();
    void copyTakesEveryFieldFromTheArgument();
    void prefsRoundTrip();
    void prefsLayout_data();
    void prefsLayout();
    void prefsStringOrder();
    void prefsOlderVersions_data();
    void prefsOlderVersions();
    void prefsFixesTreatmentWeekAndTimeout();
    void titleIgnoresLetterCase();
    void damagedFileChangesNothing_data();
    void damagedFileChangesNothing();
    void rvRoundTripAndCopy();
    void rvLayout_data();
    void rvLayout();
    void clearPasswordMovesToStore_data();
    void clearPasswordMovesToStore();
    void fileWithoutClearPasswordIsNotRewritten();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void memoryStoreKeepsPasswordsForTheRun();
    void writeTellsWhichPasswordsAreNotKept_data();
    void writeTellsWhichPasswordsAreNotKept();
    void startWarnsOfPasswordsNotKept_data();
    void startWarnsOfPasswordsNotKept();

private:
    Msg::Handler oldHandler;
    int beeps = 0;
};

void TestPreferences::initTestCase()
{
    useTestPaths();
    // Keeps the tests away from the user's own credential store; passwords then live in this
    // process and setPassword reports them as not kept.
    SecretStore::setMemoryOnly(true);
    // Answers each message box with its default button, so no test waits for a click; the request
    // still ends up in Msg::history.
    oldHandler = Msg::setHandler([](const Msg::Request &r) { return r.defaultButton; });
    Msg::setBeepHandler([this] { ++beeps; });
}

void TestPreferences::init()
{
    // A password left by an earlier row would be read back by the next one and make an empty slot
    // look filled.
    SecretStore::clearMemory();
    Msg::clearHistory();
    beeps = 0;
}

void TestPreferences::cleanupTestCase()
{
    Msg::setHandler(oldHandler);
    // The handler captured this, so it must not outlive the test object.
    Msg::setBeepHandler({});
    SecretStore::clearMemory();
}

void TestPreferences::initDefaults()
{
    // Starting from marked values shows that Init overwrites them, not merely that a fresh object
    // looks right.
    PrefsClass p = markedPrefs();
    p.Init();
    QCOMPARE(p.version, VersionCode);
    QCOMPARE(p.CalcEnabledDays(), 5);
    QCOMPARE(p.TxDaysPerWk, 5);
    QVERIFY(!p.dayEnabled[0] && !p.dayEnabled[6]);
    // No built-in account for the database.
    QCOMPARE(p.databaseUsername, QString());
    QCOMPARE(p.databasePassword, QString());
    QCOMPARE(p.databaseLocation, qint32(kLocalDatabase));
    QCOMPARE(p.databasePort, QStringLiteral("5432"));
    QCOMPARE(p.emailSubject, QStringLiteral("Upcoming Patients"));
    QCOMPARE(p.toleranceFile, QStringLiteral("KLVTolerance.txt"));

    RVPrefsClass r = markedRV();
    r.Init();
    QCOMPARE(r.version, VersionCode);
    QCOMPARE(r.databaseUsername, QString());
    QCOMPARE(r.databasePassword, QString());
    QCOMPARE(r.databasePort, QStringLiteral("4430"));
    QCOMPARE(r.emailSubject, QString()); // unlike the preferences record
    QCOMPARE(r.numDays, 7);
    // As many differences as there are fields: Init changed each one, and markedRV holds no
    // default by accident.
    QCOMPARE(changedFields(markedRV(), r).size(), fieldsOf(r).size());
}

// Each row names one reset and the complete list of fields it changes; a field too many fails as
// surely as one missing.
void TestPreferences::defaultGroups_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("fields");

    QStringList week;
    for (int i = 0; i < 7; ++i)
        week << QStringLiteral("dayEnabled%1").arg(i);
    QTest::newRow("database") << "InitDatabaseSettings"
                              << QStringList {
                                     "databaseHost",     "databasePort",     "databaseUsername",
                                     "databasePassword", "databaseTimeOut",  "databaseName",
                                     "databaseFile",     "databaseLocation", "saveLocalPatient",
                                     "autoDelete",       "autoDeleteDays"};
    QTest::newRow("smtp") << "InitSMTPSettings"
                          << QStringList {"smtpPort", "smtpServer", "smtpUsername", "smtpPassword",
                                          "smtpAuthenticate"};
    QTest::newRow("scheduled e-mail leaves numDays")
        << "InitScheduledEmailSettings"
        << QStringList {"emailTime", "emailEnable", "emailFromAddress", "emailSubject"};
    QTest::newRow("localisation takes numDays")
        << "InitLocalizationSettings"
        << (QStringList {"holidays", "numDays", "clinicName", "billingCode", "toleranceFile",
                         "patientsFolder", "checkForUpdates", "updatesTimeout", "TxDaysPerWk"}
            + week);
    QTest::newRow("doctors") << "InitDoctors" << QStringList {"doctorsSQL"};
    QTest::newRow("residents") << "InitResidents" << QStringList {"residentsSQL"};
    QTest::newRow("planners") << "InitPlanners" << QStringList {"plannersSQL"};
    // All keys must differ, so this row also fails when markedPrefs gives a field its default
    // value.
    QTest::newRow("all, version too") << "Init" << fieldsOf(PrefsClass()).keys();
}

void TestPreferences::defaultGroups()
{
    QFETCH(QString, group);
    QFETCH(QStringList, fields);

    const PrefsClass before = markedPrefs();
    PrefsClass p = before;
    if (group == "InitDatabaseSettings")
        p.InitDatabaseSettings();
    else if (group == "InitSMTPSettings")
        p.InitSMTPSettings();
    else if (group == "InitScheduledEmailSettings")
        p.InitScheduledEmailSettings();
    else if (group == "InitLocalizationSettings")
        p.InitLocalizationSettings();
    else if (group == "InitDoctors")
        p.InitDoctors();
    else if (group == "InitResidents")
        p.InitResidents();
    else if (group == "InitPlanners")
        p.InitPlanners();
    else
        p.Init();
    fields.sort();
    QCOMPARE(changedFields(before, p), fields);
}

void TestPreferences::setDayEnabledNeverEmptiesTheWeek_data()
{
    QTest::addColumn<QList<bool>>("start");
    QTest::addColumn<QList<int>>("cleared");
    QTest::addColumn<QList<bool>>("expected");

    const QList<bool> workWeek {false, true, true, true, true, true, false};
    QTest::newRow("Monday to Thursday cleared: Friday alone")
        << workWeek << QList<int> {1, 2, 3, 4}
        << QList<bool> {false, false, false, false, false, true, false};
    QTest::newRow("Friday cleared too: Monday to Friday again")
        << workWeek << QList<int> {1, 2, 3, 4, 5} << workWeek;
    // Sunday, Tuesday and Saturday are on. Clearing 0 and 2 leaves Saturday; clearing 6 would
    // leave none, so the Monday to Friday week comes in, with Tuesday on again though it was just
    // cleared.
    QTest::newRow("Saturday alone cleared: Monday to Friday, not the old week")
        << QList<bool> {true, false, true, false, false, false, true} << QList<int> {0, 2, 6}
        << workWeek;
}

void TestPreferences::setDayEnabledNeverEmptiesTheWeek()
{
    QFETCH(QList<bool>, start);
    QFETCH(QList<int>, cleared);
    QFETCH(QList<bool>, expected);

    PrefsClass p;
    p.Init();
    // Written straight to the array, because a start week set through SetDayEnabled could trigger
    // the refill on the way.
    for (int i = 0; i < 7; ++i)
        p.dayEnabled[i] = start[i];
    // One call per day: the refill comes with the call that would empty the week, so the order of
    // the days matters. Had it come earlier, the later calls would clear days out of the fresh
    // week.
    for (int day : cleared)
        p.SetDayEnabled(day, false);
    for (int i = 0; i < 7; ++i)
        QVERIFY2(p.dayEnabled[i] == expected[i], qPrintable(QStringLiteral("weekday %1").arg(i)));
    QCOMPARE(p.CalcEnabledDays(), qint32(expected.count(true)));
}

void TestPreferences::copyTakesEveryFieldFromTheArgument()
{
    PrefsClass source = markedPrefs();
    PrefsClass copy;
    copy.Init();
    copy.Copy(source);
    QCOMPARE(fieldsOf(copy), fieldsOf(source));

    // The weekday array is copied, not shared.
    source.dayEnabled[6] = false;
    // True in the marked record and false by default, so this also fails if Copy worked in the
    // wrong direction.
    QVERIFY(copy.dayEnabled[6]);
}

void TestPreferences::prefsRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KLVPreferences");
    PrefsClass source = markedPrefs();
    QVERIFY(source.SaveFile(path));
    QCOMPARE(source.version, VersionCode);

    const QByteArray bytes = fileBytes(path);
    // The file leaves the password slots empty; the comparison of all fields below can still
    // succeed because LoadFile fetches both passwords from the store that SaveFile filled.
    QVERIFY(!bytes.contains("db-s3cret"));
    QVERIFY(!bytes.contains("smtp-s3cret"));

    PrefsClass back;
    back.Init();
    QVERIFY(back.LoadFile(path));
    QCOMPARE(fieldsOf(back), fieldsOf(source));
    QCOMPARE(fileBytes(path), bytes); // nothing to migrate, nothing rewritten
    QVERIFY(Msg::history().isEmpty());
}

// Each offset is the sum of what stands before it: the title takes 1 + 15 bytes, so version is at
// 16, and six more numbers of four bytes lead to updatesTimeout at 40.
void TestPreferences::prefsLayout_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("title") << 0 << QByteArray("\x0fKLV Preferences");
    QTest::newRow("version") << 16 << be32(VersionCode);
    QTest::newRow("databaseLocation") << 20 << be32(1);
    QTest::newRow("emailTime") << 24 << be32(13);
    QTest::newRow("numDays") << 28 << be32(11);
    QTest::newRow("autoDeleteDays") << 32 << be32(90);
    QTest::newRow("TxDaysPerWk") << 36 << be32(4);
    QTest::newRow("updatesTimeout") << 40 << be32(12);
    // 17 times 4 plus 8 times 8 is 132, which brings the flags to 44 + 132 = 176.
    QTest::newRow("17 spare Int32 and 8 spare Doubles are zero") << 44 << QByteArray(132, '\0');
    // smtpAuthenticate, emailEnable, doctorsSQL, residentsSQL, plannersSQL, saveLocalPatient,
    // autoDelete, checkForUpdates
    QTest::newRow("flags") << 176 << QByteArray("\x01\x00\x01\x00\x00\x01\x01\x01", 8);
    QTest::newRow("weekdays and spare true")
        << 184 << QByteArray("\x01\x00\x01\x01\x00\x00\x01\x01", 8);
    // The literal is split because a hex escape takes in all hex digits after it: \x03587 would be
    // read as one character code.
    QTest::newRow("first string smtpPort") << 192
                                           << QByteArray("\x03"
                                                         "587");
}

void TestPreferences::prefsLayout()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);

    PrefsClass p = markedPrefs();
    // A mix of true and false makes swapped flags show; in the marked record all eight are on.
    p.emailEnable = false;
    p.residentsSQL = false;
    p.plannersSQL = false;
    p.dayEnabled = {true, false, true, true, false, false, true};
    const QByteArray bytes = written(p);
    QCOMPARE(bytes.mid(offset, expected.size()).toHex(' '), expected.toHex(' '));
}

void TestPreferences::prefsStringOrder()
{
    PrefsClass p = markedPrefs();
    const QByteArray bytes = written(p);
    // Entries 3 and 7, counted from 0, are the password slots and stay empty though both passwords
    // are set. The eight basic strings are followed by eight local ones, three file ones and five
    // spares, 24 in all.
    const QStringList expected {"587",
                                "mail.clinic.test",
                                "mailer",
                                "",
                                "db.clinic.test",
                                "6543",
                                "planner",
                                "",
                                "Canada",
                                "klv@clinic.test",
                                "40",
                                "Tomorrow",
                                "Clinique Émile",
                                "77301",
                                "none",
                                "/srv/plans",
                                "/srv/klv.sqlite",
                                "klvdb",
                                "Tol2.txt",
                                "none",
                                "none",
                                "none",
                                "none",
                                "none"};
    // The parse runs to the last byte, so this also shows the file ends after the last spare.
    QCOMPARE(stringsFrom(bytes, 192), expected);
}

void TestPreferences::prefsOlderVersions_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("hasWeek");
    QTest::addColumn<bool>("hasLocalStrings");
    QTest::addColumn<bool>("hasFileStrings");

    // Versions stand on both sides of each gate, 109 and 110, 110 and 111, 117 and 118, 133 and
    // 134, so a comparison off by one fails in one of the rows.
    QTest::newRow("109: one spare Int32") << 109 << false << false << false;
    QTest::newRow("110: seventeen spares, no local strings") << 110 << false << false << false;
    QTest::newRow("111: local strings") << 111 << false << true << false;
    QTest::newRow("117: still no week") << 117 << false << true << false;
    QTest::newRow("118: week") << 118 << true << true << false;
    QTest::newRow("133: no file strings") << 133 << true << true << false;
    QTest::newRow("134: full layout") << 134 << true << true << true;
    QTest::newRow("this version") << VersionCode << true << true << true;
}

void TestPreferences::prefsOlderVersions()
{
    QFETCH(int, version);
    QFETCH(bool, hasWeek);
    QFETCH(bool, hasLocalStrings);
    QFETCH(bool, hasFileStrings);

    OldPrefs o;
    o.version = version;
    // The record starts marked, not default, so that a value kept, one read from the file and one
    // reset can be told apart below.
    const PrefsClass before = markedPrefs();
    PrefsClass p = before;
    readBytes(p, oldPrefsBytes(o));
    QVERIFY(Msg::history().isEmpty());

    QCOMPARE(p.version, version);
    QCOMPARE(p.databaseLocation, 1);
    QCOMPARE(p.emailTime, 6);
    QCOMPARE(p.numDays, 10);
    QCOMPARE(p.autoDeleteDays, 21);
    QCOMPARE(p.TxDaysPerWk, 3);
    QCOMPARE(p.updatesTimeout, 45);
    // The flags sit after the spares: a wrong spare count misreads them.
    QCOMPARE(p.smtpAuthenticate, true);
    QCOMPARE(p.emailEnable, false);
    QCOMPARE(p.doctorsSQL, true);
    QCOMPARE(p.residentsSQL, true);
    QCOMPARE(p.plannersSQL, false);
    QCOMPARE(p.saveLocalPatient, false);
    QCOMPARE(p.autoDelete, true);
    QCOMPARE(p.checkForUpdates, false);

    const std::array<bool, 7> fileWeek {false, true, false, true, false, true, true};
    const std::array<bool, 7> workWeek {false, true, true, true, true, true, false};
    // Before 118 the file says nothing about weekdays and Read sets Monday to Friday, rather than
    // keeping the marked Sunday and Saturday.
    QVERIFY(p.dayEnabled == (hasWeek ? fileWeek : workWeek));

    QCOMPARE(p.smtpPort, QStringLiteral("2525"));
    QCOMPARE(p.smtpServer, QStringLiteral("smtp.old.test"));
    QCOMPARE(p.smtpUsername, QStringLiteral("olduser"));
    QCOMPARE(p.databaseHost, QStringLiteral("10.0.0.9"));
    QCOMPARE(p.databasePort, QStringLiteral("5433"));
    QCOMPARE(p.databaseUsername, QStringLiteral("olddb"));

    // Unlike the weekdays, these strings keep what the record had when the file does not hold
    // them: at version 110 holidays stays Canada, from 111 it becomes UK.
    QCOMPARE(p.holidays, hasLocalStrings ? QStringLiteral("UK") : before.holidays);
    QCOMPARE(p.emailFromAddress,
             hasLocalStrings ? QStringLiteral("from@old.test") : before.emailFromAddress);
    QCOMPARE(p.databaseTimeOut, hasLocalStrings ? QStringLiteral("25") : before.databaseTimeOut);
    QCOMPARE(p.emailSubject, hasLocalStrings ? QStringLiteral("Old subject") : before.emailSubject);
    QCOMPARE(p.clinicName, hasLocalStrings ? QStringLiteral("Old Clinic") : before.clinicName);
    QCOMPARE(p.billingCode, hasLocalStrings ? QStringLiteral("11111") : before.billingCode);
    QCOMPARE(p.patientsFolder,
             hasLocalStrings ? QStringLiteral("/old/plans") : before.patientsFolder);

    // These three are emptied, not kept, when the file is older than 134. The marked record has
    // text in each, so keeping it would fail.
    QCOMPARE(p.databaseFile, hasFileStrings ? QStringLiteral("/old/klv.db") : QString());
    QCOMPARE(p.databaseName, hasFileStrings ? QStringLiteral("oldname") : QString());
    QCOMPARE(p.toleranceFile, hasFileStrings ? QStringLiteral("OldTol.txt") : QString());
}

// Zero and negative treatment days both become 5 and a timeout of 0 becomes 30, while a timeout of
// 1 stays as it is: a low value alone does not trigger the default.
void TestPreferences::prefsFixesTreatmentWeekAndTimeout()
{
    OldPrefs o;
    o.txDaysPerWk = 0;
    o.updatesTimeout = 0;
    PrefsClass p;
    p.Init();
    readBytes(p, oldPrefsBytes(o));
    QCOMPARE(p.TxDaysPerWk, 5);
    QCOMPARE(p.updatesTimeout, 30);

    o.txDaysPerWk = -7;
    o.updatesTimeout = 1;
    readBytes(p, oldPrefsBytes(o));
    QCOMPARE(p.TxDaysPerWk, 5);
    QCOMPARE(p.updatesTimeout, 1);
}

void TestPreferences::titleIgnoresLetterCase()
{
    OldPrefs o;
    o.title = "klv PREFERENCES";
    PrefsClass p;
    p.Init();
    readBytes(p, oldPrefsBytes(o));
    QVERIFY(Msg::history().isEmpty());
    QCOMPARE(p.holidays, QStringLiteral("UK"));
}

void TestPreferences::damagedFileChangesNothing_data()
{
    QTest::addColumn<bool>("rv");
    QTest::addColumn<QByteArray>("bytes");

    OldPrefs o;
    const QByteArray good = oldPrefsBytes(o);
    // Changed after good is built, so good keeps the right title and serves for the cut files
    // below.
    o.title = "KLV Preferencez";
    QTest::newRow("preferences: wrong title") << false << oldPrefsBytes(o);
    QTest::newRow("preferences: the other settings file")
        << false << oldRVBytes("RV Preferences", "");
    QTest::newRow("preferences: empty file") << false << QByteArray();
    // Byte 100 lies among the seventeen spare Int32, which run from 44 to 111.
    QTest::newRow("preferences: ends in the numbers") << false << good.left(100);
    // The last string is one length byte and junk; two bytes fewer leave it with a length of 4 and
    // only ju. All wanted values have gone by then, and the record must still stay as it was.
    QTest::newRow("preferences: ends in the last string") << false << good.left(good.size() - 2);

    const QByteArray goodRV = oldRVBytes("RV Preferences", "");
    QTest::newRow("rv: title of the preferences file") << true << oldRVBytes("KLV Preferences", "");
    QTest::newRow("rv: empty file") << true << QByteArray();
    QTest::newRow("rv: ends in the flags") << true << goodRV.left(115);
    QTest::newRow("rv: ends in the last string") << true << goodRV.left(goodRV.size() - 1);
}

// Read must take in the whole file before it changes the record: even a cut in the last string
// leaves the marked values. It reports the damage with one beep and one message, and countMessages
// together with the history size rules out a second message of other wording.
void TestPreferences::damagedFileChangesNothing()
{
    QFETCH(bool, rv);
    QFETCH(QByteArray, bytes);

    if (rv) {
        RVPrefsClass r = markedRV();
        readBytes(r, bytes);
        QCOMPARE(fieldsOf(r), fieldsOf(markedRV()));
        QCOMPARE(countMessages("The RV Preferences file appears to be damaged."), 1);
    } else {
        PrefsClass p = markedPrefs();
        readBytes(p, bytes);
        QCOMPARE(fieldsOf(p), fieldsOf(markedPrefs()));
        QCOMPARE(countMessages("The KLV Preferences file appears to be damaged."), 1);
    }
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(beeps, 1);
}

void TestPreferences::rvRoundTripAndCopy()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KLVRVPreferences");
    RVPrefsClass source = markedRV();
    QVERIFY(source.SaveFile(path));
    QCOMPARE(source.version, VersionCode);
    QVERIFY(!fileBytes(path).contains("rv-s3cret"));

    RVPrefsClass back;
    back.Init();
    QVERIFY(back.LoadFile(path));
    // The password is among the fields compared and missing from the file, so it came back from
    // the store.
    QCOMPARE(fieldsOf(back), fieldsOf(source));

    RVPrefsClass copy;
    copy.Init();
    copy.Copy(markedRV());
    QCOMPARE(fieldsOf(copy), fieldsOf(markedRV()));
}

void TestPreferences::rvLayout_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");

    // The title is one character shorter than in the other file, 1 + 14 bytes, so version is at
    // 15. Three more numbers lead to the spares at 31, and 4 times 4 plus 8 times 8 puts the flags
    // at 111.
    QTest::newRow("title") << 0 << QByteArray("\x0eRV Preferences");
    QTest::newRow("version") << 15 << be32(VersionCode);
    QTest::newRow("databaseLocation") << 19 << be32(1);
    QTest::newRow("emailTime") << 23 << be32(9);
    QTest::newRow("numDays") << 27 << be32(3);
    QTest::newRow("4 spare Int32 and 8 spare Doubles are zero") << 31 << QByteArray(80, '\0');
    // The explicit length is needed, since a literal with zero bytes would otherwise end at the
    // first of them.
    QTest::newRow("emailEnable and 7 spare false") << 111 << QByteArray("\x01\0\0\0\0\0\0\0", 8);
    QTest::newRow("first string databaseHost") << 119 << QByteArray("\x0erv.clinic.test");
}

void TestPreferences::rvLayout()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);

    RVPrefsClass r = markedRV();
    const QByteArray bytes = written(r);
    QCOMPARE(bytes.mid(offset, expected.size()).toHex(' '), expected.toHex(' '));
    // The address and subject stand after the eight spares, not with the other strings; entry 3 is
    // the empty password slot.
    const QStringList strings {"rv.clinic.test", "104",  "rvuser",         "",     "33",   "rvdb",
                               "none",           "none", "none",           "none", "none", "none",
                               "none",           "none", "rv@clinic.test", "RV"};
    QCOMPARE(stringsFrom(bytes, 119), strings);
}

void TestPreferences::clearPasswordMovesToStore_data()
{
    QTest::addColumn<bool>("rv");
    QTest::newRow("preferences") << false;
    QTest::newRow("record-and-verify") << true;
}

// LoadFile finds a password in the file, puts it in the store and saves the file anew with the
// slot empty, all in one call. The change of version from 150 to VersionCode shows the rewrite.
void TestPreferences::clearPasswordMovesToStore()
{
    QFETCH(bool, rv);

    QTemporaryDir dir;
    const QString path = dir.filePath(rv ? "KLVRVPreferences" : "KLVPreferences");
    OldPrefs o;
    o.version = 150;
    o.smtpPassword = "old-smtp-pw";
    o.databasePassword = "old-db-pw";
    QVERIFY(
        writeBytes(path, rv ? oldRVBytes("RV Preferences", "old-rv-pw") : oldPrefsBytes(o)));

    if (rv) {
        RVPrefsClass r;
        r.Init();
        QVERIFY(r.LoadFile(path));
        QCOMPARE(r.databasePassword, QStringLiteral("old-rv-pw"));
        QCOMPARE(r.version, VersionCode); // rewritten at once
        QCOMPARE(SecretStore::password(SecretStore::Secret::RVDatabasePassword),
                 QStringLiteral("old-rv-pw"));
    } else {
        PrefsClass p;
        p.Init();
        QVERIFY(p.LoadFile(path));
        QCOMPARE(p.smtpPassword, QStringLiteral("old-smtp-pw"));
        QCOMPARE(p.databasePassword, QStringLiteral("old-db-pw"));
        QCOMPARE(p.version, VersionCode);
        QCOMPARE(SecretStore::password(SecretStore::Secret::SmtpPassword),
                 QStringLiteral("old-smtp-pw"));
        QCOMPARE(SecretStore::password(SecretStore::Secret::DatabasePassword),
                 QStringLiteral("old-db-pw"));
    }

    const QByteArray bytes = fileBytes(path);
    // The passwords written above all begin with old- and no other string in these files contains
    // that, so the search finds a password and nothing else.
    QVERIFY2(!bytes.contains("old-"), "a password is still in the file");
    const QStringList strings = stringsFrom(bytes, rv ? 119 : 192);
    if (rv) {
        QCOMPARE(strings.at(3), QString());
    } else {
        QCOMPARE(strings.at(3), QString());
        QCOMPARE(strings.at(7), QString());
    }

    // Read again as on the next start: the passwords come from the store.
    if (rv) {
        RVPrefsClass r;
        r.Init();
        // Starts as true so that the check proves the reader sets it to false.
        bool clear = true;
        readBytes(r, bytes, &clear);
        QVERIFY(!clear);
        QCOMPARE(r.databasePassword, QStringLiteral("old-rv-pw"));
        QCOMPARE(r.databaseUsername, QStringLiteral("rvold"));
    } else {
        PrefsClass p;
        p.Init();
        bool clear = true;
        readBytes(p, bytes, &clear);
        QVERIFY(!clear);
        QCOMPARE(p.smtpPassword, QStringLiteral("old-smtp-pw"));
        QCOMPARE(p.databasePassword, QStringLiteral("old-db-pw"));
        QCOMPARE(p.toleranceFile, QStringLiteral("OldTol.txt"));
    }
    QVERIFY(Msg::history().isEmpty());
}

// A password in the clear causes a rewrite, an old version number does not: version stays 150 and
// the bytes stay the same, though a stored password is filled into the record.
void TestPreferences::fileWithoutClearPasswordIsNotRewritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KLVPreferences");
    OldPrefs o;
    o.version = 150;
    const QByteArray bytes = oldPrefsBytes(o);
    QVERIFY(writeBytes(path, bytes));
    SecretStore::setPassword(SecretStore::Secret::DatabasePassword, "stored-pw");

    PrefsClass p;
    p.Init();
    QVERIFY(p.LoadFile(path));
    QCOMPARE(p.version, 150);
    QCOMPARE(p.databasePassword, QStringLiteral("stored-pw"));
    QCOMPARE(p.smtpPassword, QString());
    QCOMPARE(fileBytes(path), bytes);

    // A missing file is reported to the caller and changes nothing.
    PrefsClass q = markedPrefs();
    QVERIFY(!q.LoadFile(dir.filePath("absent")));
    QCOMPARE(fieldsOf(q), fieldsOf(markedPrefs()));
    QVERIFY(Msg::history().isEmpty());
}

void TestPreferences::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<bool>("rv");
    QTest::addColumn<bool>("readOnlyFolder");

    QTest::newRow("preferences, read-only folder") << false << true;
    QTest::newRow("preferences, no room for the temporary name") << false << false;
    QTest::newRow("rv, read-only folder") << true << true;
    QTest::newRow("rv, no room for the temporary name") << true << false;
}

void TestPreferences::failedSaveKeepsOldFile()
{
    QFETCH(bool, rv);
    QFETCH(bool, readOnlyFolder);

    QTemporaryDir tmp;
    const QString folder = tmp.filePath("prefs");
    QVERIFY(QDir().mkpath(folder));
    // A 250-byte name is legal, but the save's temporary file beside it would not be.
    const QString name = readOnlyFolder ? QStringLiteral("KLVPreferences") : QString(250, 'K');
    const QString path = folder + '/' + name;
    const QByteArray old("the previous settings");
    QVERIFY(writeBytes(path, old));

    if (readOnlyFolder) {
        // Read and execute let the folder be listed and its files opened, but without write
        // permission nothing can be added or replaced in it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Root passes over permission bits, so the save would succeed there; the row is skipped,
        // after write permission is back so that the temporary folder can be deleted.
        if (::access(folder.toLocal8Bit().constData(), W_OK) == 0) {
            QFile::setPermissions(
                folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this user writes into read-only folders");
        }
    }

    bool saved;
    if (rv) {
        RVPrefsClass r = markedRV();
        saved = r.SaveFile(path);
    } else {
        PrefsClass p = markedPrefs();
        saved = p.SaveFile(path);
    }
    // Listed and unlocked before the checks, because a failing check leaves the method at once and
    // a folder still read-only could not be emptied. Hidden files are included to catch a leftover
    // temporary file.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QVERIFY(!saved);
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(left, QStringList {name});
    QCOMPARE(countMessages(rv ? "The RV Preferences file could not be saved."
                              : "The KLV Preferences file could not be saved."),
             1);
}

void TestPreferences::memoryStoreKeepsPasswordsForTheRun()
{
    using SecretStore::Secret;
    QVERIFY(SecretStore::isMemoryOnly());
    QCOMPARE(SecretStore::password(Secret::SmtpPassword), QString());
    // False means not kept beyond the run, not lost: the value can be read back below. Setting an
    // empty text later takes the password away again.
    QVERIFY(!SecretStore::setPassword(Secret::SmtpPassword, "a")); // memory only
    QVERIFY(!SecretStore::setPassword(Secret::DatabasePassword, "b"));
    QCOMPARE(SecretStore::password(Secret::SmtpPassword), QStringLiteral("a"));
    QCOMPARE(SecretStore::password(Secret::DatabasePassword), QStringLiteral("b"));
    QCOMPARE(SecretStore::password(Secret::RVDatabasePassword), QString());
    SecretStore::setPassword(Secret::SmtpPassword, QString());
    QCOMPARE(SecretStore::password(Secret::SmtpPassword), QString());
    SecretStore::clearMemory();
    QCOMPARE(SecretStore::password(Secret::DatabasePassword), QString());
    // Both records have a password for a database; the same key would let one overwrite the other.
    QVERIFY(SecretStore::keyName(Secret::DatabasePassword)
            != SecretStore::keyName(Secret::RVDatabasePassword));
}

void TestPreferences::writeTellsWhichPasswordsAreNotKept_data()
{
    QTest::addColumn<QString>("smtp");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QStringList>("notKept");
    // clang-format off
    QTest::newRow("both") << "s-pw" << "d-pw" << QStringList {"SMTP", "database"};
    // An empty password is not named, because there is nothing to keep.
    QTest::newRow("SMTP") << "s-pw" << "" << QStringList {"SMTP"};
    QTest::newRow("database") << "" << "d-pw" << QStringList {"database"};
    QTest::newRow("none") << "" << "" << QStringList();
    // clang-format on
}

// Without a credential store a password lasts for the run only; the record says which.
void TestPreferences::writeTellsWhichPasswordsAreNotKept()
{
    QFETCH(QString, smtp);
    QFETCH(QString, database);
    QFETCH(QStringList, notKept);
    PrefsClass p;
    p.Init();
    QVERIFY(p.PasswordsNotKept().isEmpty()); // nothing written yet
    p.smtpPassword = smtp;
    p.databasePassword = database;
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        p.Write(s);
    }
    // Write fills the list, with SMTP before database, the same order in which the sentence below
    // names them.
    QCOMPARE(p.PasswordsNotKept(), notKept);
    QCOMPARE(SecretStore::unavailableReason(),
             QStringLiteral("no credential store is used in this run"));
    const QString text = Module1::passwordsNotKeptText({"SMTP", "database"});
    QVERIFY2(text.startsWith(QStringLiteral("the SMTP and database passwords could not be kept: "
                                            "no credential store is used in this run. They last "
                                            "only until Kalvora quits")),
             qPrintable(text));
}

void TestPreferences::startWarnsOfPasswordsNotKept_data()
{
    QTest::addColumn<bool>("clearInFile"); // an old file holding the database password
    QTest::addColumn<bool>("smtpLogin"); // the SMTP login set, its password not kept
    QTest::addColumn<QStringList>("starts"); // how each warning begins
    QTest::newRow("nothing needed") << false << false << QStringList();
    QTest::newRow("SMTP login without password")
        << false << true
        << QStringList {"No SMTP password is kept (no credential store is used in this run), so "
                        "the e-mail cannot log in to the mail server mail.clinic.test as "
                        "\"mailer\"."};
    // The login is off here, so the warning comes from the move alone; LoadFile has already
    // emptied the slot by then.
    QTest::newRow("clear password moved out of the file")
        << true << false
        << QStringList {"A password that stood in the clear in the preferences file was taken "
                        "out of it, but the database password could not be kept: no credential "
                        "store is used in this run."};
}

// At start, once the preferences are read: a password they need that no store keeps is named,
// with the reason, in one warning; nothing is said when none is needed.
void TestPreferences::startWarnsOfPasswordsNotKept()
{
    QFETCH(bool, clearInFile);
    QFETCH(bool, smtpLogin);
    QFETCH(QStringList, starts);
    QTemporaryDir dir;
    const QString path = dir.filePath("KLVPreferences");
    OldPrefs o;
    o.version = 150;
    if (clearInFile)
        o.databasePassword = "old-db-pw";
    QVERIFY(writeBytes(path, oldPrefsBytes(o)));
    Module1::gPrefs.Init();
    QVERIFY(Module1::gPrefs.LoadFile(path));
    // The old file has smtpAuthenticate on and its own server and user, so these are set after
    // loading; before it, LoadFile would overwrite them.
    Module1::gPrefs.smtpAuthenticate = smtpLogin;
    Module1::gPrefs.smtpServer = QStringLiteral("mail.clinic.test");
    Module1::gPrefs.smtpUsername = QStringLiteral("mailer");
    Msg::clearHistory();
    Module1::WarnPasswordsNotKept();
    QCOMPARE(Msg::history().size(), starts.isEmpty() ? 0 : 1);
    for (const QString &start : starts) {
        const QString shown = Msg::history().first().text;
        QVERIFY2(shown.startsWith(start), qPrintable(shown));
        // The message names the kind of password but must not show the password itself.
        QVERIFY(!shown.contains(QStringLiteral("old-db-pw")));
        QVERIFY(Msg::history().first().icon == Msg::Icon::Warning);
    }
    // gPrefs is global, so its values are reset for whatever uses it next.
    Module1::gPrefs.Init();
}

// The moc include must follow here because a class with Q_OBJECT is defined in a .cpp file, not in
// a header.
KALVORA_TEST(TestPreferences)
#include "tst_prefs.moc"

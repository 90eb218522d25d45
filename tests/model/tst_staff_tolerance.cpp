/*
 * Checks the text forms of staff lists and tolerance entries: the exact bytes written, what reads
 * back, and how bad input and failing devices, folders or tables are met. Before each test init()
 * sets up temporary folders, a fake staff table and counting handlers for messages and beeps, and
 * cleanup() takes these shared hooks away again. Staff tests go through Read and Write on a
 * buffer, through Load and Save on two KLVStaff folders, or through the fake table. Tolerance
 * tests stay in memory and pass lines between the writers and ReadItemLine or ReadLabelLine.
 */
#include "common/FileFaults.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/FileIO.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/PersonsListClass.h"
#include "model/ToleranceClass.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>
#include <sys/resource.h>

namespace {

// The title line and the comment line that open a written staff file. The comment line matters to
// an empty list: with it the file reads back as no persons, while a title with nothing after it
// reads as one empty person.
const QByteArray kStaffHeader = "KLV Names\n"
                                "// a list in the form NAME <tab> EMAIL(T or F) <tab> MAILDAYS "
                                "<tab> ADDRESS\n";

// Init() runs before the four values are set, so that members not covered by the arguments, such
// as mailSent, have their start values.
PersonClass person(const QString &name, bool email, const QString &days, const QString &address)
{
    PersonClass p;
    p.Init();
    p.name = name;
    p.email = email;
    p.mailDays = days;
    p.address = address;
    return p;
}

// The list keeps its count apart from the persons, so both are set here. A test that changes
// persons by hand has to keep numPersons equal to its size.
PersonsListClass listOf(const QList<PersonClass> &persons)
{
    PersonsListClass list;
    list.Init();
    list.persons = persons;
    list.numPersons = qint32(persons.size());
    return list;
}

// "name|email|days|address" per person, joined by ";"
QString summary(const PersonsListClass &list)
{
    // Goes by persons and not by numPersons, so tests check the count on its own. Separators
    // inside a value are not escaped; test values must not contain "|" or ";", or two different
    // lists could give the same text.
    QStringList out;
    for (const PersonClass &p : list.persons)
        out << p.name + QLatin1Char('|') + (p.email ? "T" : "F") + QLatin1Char('|') + p.mailDays
                + QLatin1Char('|') + p.address;
    return out.join(QLatin1Char(';'));
}

// The bytes of a file, "<missing>" when there is none (an empty file reads empty).
QByteArray bytesOrMissing(const QString &path)
{
    // Any failed open gives "<missing>", not just an absent file, so a test that expects real
    // bytes also fails when the file cannot be read.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// A device that takes no byte.
class FailingDevice : public QIODevice
{
protected:
    // -1 is the error value of QIODevice, unlike 0, which would only mean that no byte was moved
    // this time.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// Staff tables in memory, recording what reached them.
class FakeTables : public StaffTables
{
public:
    // No value stands for a failed query. An empty list is something else: a query that worked and
    // found no persons.
    std::optional<QList<PersonClass>> rows;
    // Compared with stored.size() + 1, so -1 never matches. With 3, two persons are stored, then 2
    // + 1 == 3 and the call fails. A failed call stores nothing, so the count stands still and a
    // further call would fail too.
    int failAtCall = -1; // storePerson call (from 1) that fails
    // Filled by reads and stores alike, before the outcome is known, so its size counts attempts.
    // An empty list proves that a request was stopped before it got to the tables.
    QStringList tablesAsked;
    QList<PersonClass> stored;

    std::optional<QList<PersonClass>> readPersons(const QString &table) override
    {
        tablesAsked << table;
        return rows;
    }
    bool storePerson(const QString &table, const PersonClass &p) override
    {
        tablesAsked << table;
        if (int(stored.size()) + 1 == failAtCall)
            return false;
        stored << p;
        return true;
    }
};

// The sample entry of the tolerance tests. Doses are held in cGy and written in Gy, so 5000 here
// is 50.000 on the line. The labels are left at their defaults, so this entry needs no label line
// until a test changes one, and unused4 is negative to show that a sign survives.
ToleranceClass kidney()
{
    ToleranceClass t;
    t.organ = QStringLiteral("Kidney");
    t.endpoint = QStringLiteral("Clinical nephritis");
    t.abRatio = 3;
    t.alpha = {0.35, 0.35, 0.35};
    t.TD5_5 = {5000, 3000, 2300};
    t.TD50_5 = {0, 4000, 2800};
    t.LateRepair = 0.5;
    t.useLateRepair = true;
    t.DT = 6;
    t.DTk = 1;
    t.unused1 = 1;
    t.unused2 = 2;
    t.unused3 = 3;
    t.unused4 = -4;
    return t;
}

// The item line of kidney() for entry 12, with 21 fields split by tabs: key, organ, alpha/beta,
// three alphas (4 to 6), three TD5/5 (7 to 9), three TD50/5 (10 to 12), late repair and its switch
// (13, 14), DT, DTk, four spares (17 to 20) and the end point last. The tests below count fields
// from 1 in this order.
const QString kKidneyItem12 = QStringLiteral(
    "item12\tKidney\t3.00\t0.3500\t0.3500\t0.3500\t50.000\t30.000\t23.000\t0.000\t40.000\t28.000"
    "\t0.50\t1\t6.00\t1.0000\t1.0\t2.0\t3.0\t-4.0\tClinical nephritis");

// Gives one line for an entry with default labels and two when a label was changed, the item line
// first.
QStringList linesOf(const ToleranceClass &t, qint32 n)
{
    QString text;
    QTextStream out(&text);
    t.WriteEntry(out, n);
    out.flush();
    QStringList lines = text.split(QLatin1Char('\n'));
    // The text ends with a line end, so the split leaves an empty last piece that is not a line.
    // Without this step the line counts in the tests would be one too high.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A failed QCOMPARE returns from this function only; the calling test is marked as failed but runs
// on. volume and index are not compared, since the lines do not carry them; toleranceRoundTrip()
// checks those itself.
void compareEntries(const ToleranceClass &a, const ToleranceClass &b)
{
    QCOMPARE(a.organ, b.organ);
    QCOMPARE(a.endpoint, b.endpoint);
    QCOMPARE_NEAR(a.abRatio, b.abRatio, 1e-12);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE_NEAR(a.alpha[i], b.alpha[i], 1e-12);
        QCOMPARE_NEAR(a.TD5_5[i], b.TD5_5[i], 1e-12);
        QCOMPARE_NEAR(a.TD50_5[i], b.TD50_5[i], 1e-12);
        QCOMPARE(a.TD5_comment[i], b.TD5_comment[i]);
        QCOMPARE(a.TD50_comment[i], b.TD50_comment[i]);
    }
    QCOMPARE_NEAR(a.LateRepair, b.LateRepair, 1e-12);
    QCOMPARE(a.useLateRepair, b.useLateRepair);
    QCOMPARE_NEAR(a.DT, b.DT, 1e-12);
    QCOMPARE_NEAR(a.DTk, b.DTk, 1e-12);
    QCOMPARE_NEAR(a.unused1, b.unused1, 1e-12);
    QCOMPARE_NEAR(a.unused2, b.unused2, 1e-12);
    QCOMPARE_NEAR(a.unused3, b.unused3, 1e-12);
    QCOMPARE_NEAR(a.unused4, b.unused4, 1e-12);
}

} // namespace

// Qt Test runs each private slot as a test, with init() and cleanup() around it. A slot whose name
// ends in _data supplies the rows for the slot of the same name, and init() and cleanup() then run
// around every row.
class TestStaffTolerance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Made anew for each test, so no user file carries over to the next. cleanup() has to drop it
    // before init() makes another, because make_unique would build the new one while the old one
    // still lives.
    std::unique_ptr<TemporaryHome> m_home;
    Msg::Handler m_oldHandler;
    // Set back to 0 in init(), so a test or data row sees only its own beeps.
    int m_beeps = 0;
    // Shared with PersonsListClass through setStaffTables(). The test keeps this end to set the
    // rows and to look at what was asked and stored.
    std::shared_ptr<FakeTables> m_tables;

    // The shipped folder beside the application, and the user's, where saves go.
    QString staffFolder() const { return m_root.path() + QStringLiteral("/KLVStaff"); }
    QString doctorsFile() const { return staffFolder() + QStringLiteral("/KLVDoctors.txt"); }
    QString userStaffFolder() const
    {
        // Asked from Paths and not built by hand, so that the tests look in the place where Save
        // really writes.
        return Paths::userDataFolder() + QStringLiteral("/KLVStaff");
    }
    QString userDoctorsFile() const
    {
        return userStaffFolder() + QStringLiteral("/KLVDoctors.txt");
    }

private slots:
    void init();
    void cleanup();

    // Staff list file
    void staffFileText();
    void staffRoundTrip();
    void staffRead_data();
    void staffRead();
    void damagedStaffFileEmptiesList();
    void staffFieldsCannotSplitLines();
    void placeholderAddressIsUndeliverable();
    void writeReportsDeviceFailure();

    // Load and Save through "KLVStaff"
    void saveAndLoadThroughFolder();
    void saveReplacesWholeFile();
    void saveWithoutFolderFailsAndCreatesNothing();
    void loadWithoutFolderOrFileKeepsList();
    void saveRejectsNamesOutsideFolder();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void userCopyReadBeforeShipped();
    void oversizedListReadsAsDamaged();
    void saveOverFolderFails();

    // Staff tables seam
    void loadFromTable();
    void tableOperationsWithoutDatabase();
    void updateStopsAtFirstFailure();
    void addUserChecksIndex();
    void onlyFixedTableNamesReachDatabase();

    // Tolerance entry lines
    void toleranceItemLineText();
    void toleranceLabelLineText();
    void toleranceNumberPatterns_data();
    void toleranceNumberPatterns();
    void toleranceRoundTrip();
    void labelLineWrittenForAnyCustomLabel_data();
    void labelLineWrittenForAnyCustomLabel();
    void toleranceTextsCannotMoveFields();
    void toleranceItemAccepted_data();
    void toleranceItemAccepted();
    void toleranceItemRejected_data();
    void toleranceItemRejected();
    void toleranceLabelLineRead_data();
    void toleranceLabelLineRead();
    void toleranceBinaryReadDoesNothing();
};

// Runs before every test and every data row. The handlers and tables set here are shared by the
// whole process, so each one needs its counterpart in cleanup().
void TestStaffTolerance::init()
{
    QVERIFY(m_root.isValid());
    // m_root lives as long as the test object, so a KLVStaff folder from an earlier test would
    // still be there and change what Load finds and whether Save may write.
    QDir(staffFolder()).removeRecursively();
    Paths::setDataRootForTesting(m_root.path());
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_home->isValid());
    // Each message is answered with its default button, so no test waits for a click. The messages
    // can still be counted through Msg::history(), which is cleared below.
    m_oldHandler = Msg::setHandler([](const Msg::Request &r) { return r.defaultButton; });
    m_beeps = 0;
    Msg::setBeepHandler([this] { ++m_beeps; });
    Msg::clearHistory();
    m_tables = std::make_shared<FakeTables>();
    PersonsListClass::setStaffTables(m_tables);
}

void TestStaffTolerance::cleanup()
{
    PersonsListClass::setStaffTables(nullptr);
    Msg::setHandler(m_oldHandler);
    // The handler set in init() holds a pointer to this object, so it must not stay behind when
    // the object is gone.
    Msg::setBeepHandler({});
    Paths::setDataRootForTesting(QString());
    m_home.reset();
}

void TestStaffTolerance::staffFileText()
{
    const PersonsListClass list = listOf({person("Ann Smith", true, "23456", "ann@clinic.example"),
                                          person("Bob Jones", false, "", "")});
    // Flags are written as the words true and false, and empty fields keep their tabs: Bob has no
    // mail days and no address, so his line ends in two tabs after the flag.
    const QByteArray expected = kStaffHeader
        + "Ann Smith\ttrue\t23456\tann@clinic.example\n"
          "Bob Jones\tfalse\t\t\n";
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(list.Write(buffer));
    QCOMPARE(buffer.data(), expected);

    PersonsListClass empty;
    empty.Init();
    QCOMPARE(empty.FileText(), kStaffHeader);
}

void TestStaffTolerance::staffRoundTrip()
{
    // A name with letters outside ASCII shows that the bytes written and the way they are decoded
    // agree.
    PersonsListClass list
        = listOf({person(QString::fromUtf8("Dr. Zoë Müller"), true, "2", "z@x.example"),
                  person("Lee", false, "7135", "lee@x.example")});
    list.persons[0].mailSent = 3.7e9;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(list.Write(buffer));
    // The buffer is closed and opened again so that reading starts at its first byte and not where
    // writing stopped.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);

    PersonsListClass back;
    back.Init();
    back.Read(buffer);
    QCOMPARE(summary(back), summary(list));
    QCOMPARE(back.numPersons, 2);
    QCOMPARE(back.persons[0].mailSent, 0.0); // not kept in the file
    QVERIFY(Msg::history().isEmpty());

    PersonsListClass empty;
    empty.Init();
    // Reading into a filled list replaces it: the two persons from above are gone and the count
    // goes from 2 to 0, with nothing added.
    back.ReadText(empty.FileText());
    QCOMPARE(back.numPersons, 0);
    QVERIFY(back.persons.isEmpty());
}

void TestStaffTolerance::staffRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("damaged");

    const QByteArray h = kStaffHeader;
    // Taken from the class, so these rows hold whatever the suffix is.
    // placeholderAddressIsUndeliverable() checks its form.
    const QString sfx = PersonsListClass::placeholderSuffix();
    QTest::newRow("empty file is damaged") << QByteArray() << "" << true;
    QTest::newRow("wrong title is damaged")
        << QByteArray("KLV Holidays\nAnn\tt\t2\ta@b\n") << "" << true;
    QTest::newRow("title letter case ignored")
        << QByteArray("klv NAMES\nAnn\tt\t2\ta@b\n") << "Ann|T|2|a@b" << false;
    // Nothing follows the title, and that nothing is read as one line with four empty fields: no
    // name, flag off, no days, and the suffix alone as address. In the rows with persons the last
    // line end adds nobody.
    QTest::newRow("title alone gives one empty person")
        << QByteArray("KLV Names\n") << "|F||" + sfx << false;
    QTest::newRow("title without line end") << QByteArray("KLV Names") << "|F||" + sfx << false;
    // A blank line is not skipped but becomes an empty person between the two others, so the list
    // has three entries. Only lines that start with "//" are passed over.
    QTest::newRow("blank line between persons")
        << h + "Ann\ttrue\t23456\ta@b\n\nBob\tfalse\t2\tb@c\n"
        << "Ann|T|23456|a@b;|F||" + sfx + ";Bob|F|2|b@c" << false;
    QTest::newRow("comments anywhere") << h + "// one\nAnn\ttrue\t2\ta@b\n//two\tx\n"
                                       << "Ann|T|2|a@b" << false;
    QTest::newRow("name only") << h + "Ann\n"
                               << "Ann|F||Ann" + sfx << false;
    QTest::newRow("flags that mean yes")
        << h + "A\tYes\t1\ta\nB\t1\t1\tb\nC\ty\t1\tc\nD\tTRUE\t1\td\n"
        << "A|T|1|a;B|T|1|b;C|T|1|c;D|T|1|d" << false;
    // Any text that is not a known yes counts as no, the empty field included. Fields are not
    // trimmed: " yes" with a leading space is a no.
    QTest::newRow("flags that mean no")
        << h + "A\tNo\t1\ta\nB\tF\t1\tb\nC\t0\t1\tc\nD\t\t1\td\nE\t yes\t1\te\n"
        << "A|F|1|a;B|F|1|b;C|F|1|c;D|F|1|d;E|F|1|e" << false;
    QTest::newRow("fields after the fourth ignored") << h + "Ann\tt\t2\ta@b\textra\tmore\n"
                                                     << "Ann|T|2|a@b" << false;
    // Fields go by position alone: Ann is the name, Smith lands in the flag and counts as no, true
    // becomes the mail days and 2 the address.
    QTest::newRow("tab inside name ends it") << h + "Ann\tSmith\ttrue\t2\n"
                                             << "Ann|F|true|2" << false;
    QTest::newRow("mail days kept as written") << h + "Ann\tt\tMon-Fri\ta@b\n"
                                               << "Ann|T|Mon-Fri|a@b" << false;
    QTest::newRow("CRLF line ends")
        << QByteArray("KLV Names\r\n//c\r\nAnn\tt\t2\ta@b\r\nBob\tf\t3\tb@c\r\n")
        << "Ann|T|2|a@b;Bob|F|3|b@c" << false;
    QTest::newRow("CR line ends") << QByteArray("KLV Names\r//c\rAnn\tt\t2\ta@b\r") << "Ann|T|2|a@b"
                                  << false;
    // The byte FC alone is not valid UTF-8, so the text is taken as Latin-1. The next row holds
    // the same name as the UTF-8 pair C3 BC and must give the same result.
    QTest::newRow("Latin-1 text") << QByteArray("KLV Names\nM\xfcller\tt\t2\tm@x\n")
                                  << QString::fromUtf8("Müller|T|2|m@x") << false;
    QTest::newRow("UTF-8 text") << QByteArray("KLV Names\nM\xc3\xbcller\tt\t2\tm@x\n")
                                << QString::fromUtf8("Müller|T|2|m@x") << false;
}

// The list starts with a person named Old, so each row also shows that Read replaces the content,
// even when the file is damaged. Damage gives exactly one message and one beep; good files give
// neither.
void TestStaffTolerance::staffRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFETCH(bool, damaged);

    PersonsListClass list = listOf({person("Old", true, "2", "old@x")});
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    list.Read(buffer);
    QCOMPARE(summary(list), expected);
    QCOMPARE(list.numPersons, qint32(list.persons.size()));
    QCOMPARE(Msg::history().size(), damaged ? 1 : 0);
    QCOMPARE(m_beeps, damaged ? 1 : 0);
}

// The wrong title alone makes the file damaged. The person line below it is well formed, yet it is
// not taken over, and the old list is not kept either.
void TestStaffTolerance::damagedStaffFileEmptiesList()
{
    PersonsListClass list = listOf({person("Old", true, "2", "old@x")});
    list.ReadText("Names\nAnn\tt\t2\ta@b\n");
    QCOMPARE(list.numPersons, 0);
    QVERIFY(list.persons.isEmpty());
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("The KLV names file appears to be damaged."));
}

void TestStaffTolerance::staffFieldsCannotSplitLines()
{
    // Each tab, CR or LF becomes one space, so that a value cannot start a new field or line. CR
    // and LF are replaced one by one: "a@b\r\nc" turns into "a@b  c" with two spaces.
    const PersonsListClass list = listOf({person("Ann\tSmith\nBob", true, "2\r3", "a@b\r\nc")});
    QCOMPARE(list.FileText(), kStaffHeader + "Ann Smith Bob\ttrue\t2 3\ta@b  c\n");
    PersonsListClass back;
    back.ReadText(list.FileText());
    QCOMPARE(summary(back), QStringLiteral("Ann Smith Bob|T|2 3|a@b  c"));
}

// A person without an address gets one made of the name and the placeholder suffix. The top-level
// domain .invalid is reserved and never resolves, so mail to such an address cannot reach anybody.
void TestStaffTolerance::placeholderAddressIsUndeliverable()
{
    PersonsListClass list;
    list.ReadText(kStaffHeader + "Ann\ttrue\t23456\n");
    QCOMPARE(list.numPersons, 1);
    const QString address = list.persons[0].address;
    QVERIFY2(address.startsWith(QStringLiteral("Ann@")), qPrintable(address));
    QVERIFY2(address.endsWith(QStringLiteral(".invalid")), qPrintable(address));
    QCOMPARE(address.count(QLatin1Char('@')), 1);
}

// The device is open and refuses the bytes only in writeData(), so the false comes from the failed
// write and not from a closed device.
void TestStaffTolerance::writeReportsDeviceFailure()
{
    const PersonsListClass list = listOf({person("Ann", true, "2", "a@b")});
    FailingDevice device;
    device.open(QIODevice::WriteOnly);
    QVERIFY(!list.Write(device));
}

void TestStaffTolerance::saveAndLoadThroughFolder()
{
    // Save wants a KLVStaff folder to exist and fails when there is neither a shipped nor a user
    // one. The user folder is not made here, so Save has to create it itself.
    QVERIFY(QDir().mkpath(staffFolder()));
    const PersonsListClass list
        = listOf({person("Ann", true, "23456", "a@b"), person("Bob", false, "1", "b@c")});
    QVERIFY(list.Save("KLVDoctors.txt", false, "Doctors"));
    QCOMPARE(bytesOrMissing(userDoctorsFile()), list.FileText());
    // Nothing is written beside the application.
    QVERIFY(QDir(staffFolder()).isEmpty());
    // The table name is passed in both calls, but with false as the second argument it must not be
    // used.
    QVERIFY(m_tables->tablesAsked.isEmpty());

    PersonsListClass back;
    back.Init();
    back.Load("KLVDoctors.txt", false, "Doctors");
    QCOMPARE(summary(back), summary(list));
    QCOMPARE(back.numPersons, 2);
    QVERIFY(m_tables->tablesAsked.isEmpty());
}

// The second list is shorter than the first, so bytes left over from the first save would show
// behind the new end.
void TestStaffTolerance::saveReplacesWholeFile()
{
    QVERIFY(QDir().mkpath(staffFolder()));
    QVERIFY(listOf({person("A", true, "2", "a"), person("B", true, "2", "b"),
                    person("C", true, "2", "c")})
                .Save("KLVDoctors.txt", false, "Doctors"));
    const PersonsListClass shorter = listOf({person("B", false, "3", "b2")});
    QVERIFY(shorter.Save("KLVDoctors.txt", false, "Doctors"));
    QCOMPARE(bytesOrMissing(userDoctorsFile()), kStaffHeader + "B\tfalse\t3\tb2\n");
}

void TestStaffTolerance::saveWithoutFolderFailsAndCreatesNothing()
{
    const PersonsListClass list = listOf({person("Ann", true, "2", "a@b")});
    QVERIFY(!list.Save("KLVDoctors.txt", false, "Doctors"));
    QVERIFY(!QFileInfo::exists(staffFolder()));
    QVERIFY(!QFileInfo::exists(userStaffFolder()));

    // A plain file where the folder should be
    QVERIFY(writeBytes(staffFolder(), "not a folder"));
    QVERIFY(!list.Save("KLVDoctors.txt", false, "Doctors"));
    QCOMPARE(bytesOrMissing(staffFolder()), QByteArray("not a folder"));
    // Removed here because removeRecursively() in init() works on folders and would leave a plain
    // file of this name in place, where the next mkpath() would then fail.
    QFile::remove(staffFolder());
}

// A missing folder or file is not damage: the list stays as it was and no message appears. This
// differs from a file that is there but damaged, and from a failed table query, which both empty
// the list.
void TestStaffTolerance::loadWithoutFolderOrFileKeepsList()
{
    PersonsListClass list = listOf({person("Ann", true, "2", "a@b")});
    list.Load("KLVDoctors.txt", false, "Doctors");
    QCOMPARE(summary(list), QStringLiteral("Ann|T|2|a@b"));

    QVERIFY(QDir().mkpath(staffFolder()));
    list.Load("KLVDoctors.txt", false, "Doctors");
    QCOMPARE(summary(list), QStringLiteral("Ann|T|2|a@b"));
    QCOMPARE(list.numPersons, 1);
    QVERIFY(Msg::history().isEmpty());
}

// Seen from the shipped KLVStaff folder, "../outside.txt" is the file in m_root. Save must refuse
// the name and leave that file alone, and Load must not read it.
void TestStaffTolerance::saveRejectsNamesOutsideFolder()
{
    QVERIFY(QDir().mkpath(staffFolder()));
    QVERIFY(writeBytes(m_root.path() + "/outside.txt", "keep"));
    const PersonsListClass list = listOf({person("Ann", true, "2", "a@b")});
    QVERIFY(!list.Save("../outside.txt", false, "Doctors"));
    QCOMPARE(bytesOrMissing(m_root.path() + "/outside.txt"), QByteArray("keep"));

    PersonsListClass loaded = listOf({person("Old", false, "", "o")});
    // The file now holds a valid list, so a Load that followed the path would replace Old with X
    // and be noticed.
    QVERIFY(writeBytes(m_root.path() + "/outside.txt", kStaffHeader + "X\tt\t1\tx\n"));
    loaded.Load("../outside.txt", false, "Doctors");
    QCOMPARE(summary(loaded), QStringLiteral("Old|F||o"));
}

// The lines of 40 persons take 38 bytes each for numbers 0 to 9 and 40 bytes each for 10 to 39,
// 1580 in all. That is past the limit of 1024 even before the header is added.
void TestStaffTolerance::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<int>("persons");
    QTest::addColumn<int>("limit"); // bytes a file of this process may grow to
    QTest::newRow("list above the write buffer") << 2000 << 4096;
    // Below the file's buffer the bytes only meet the limit when they are flushed.
    QTest::newRow("list below the write buffer") << 40 << 1024;
}

void TestStaffTolerance::failedSaveKeepsOldFile()
{
    QFETCH(int, persons);
    QFETCH(int, limit);
    QVERIFY(QDir().mkpath(staffFolder()));
    const PersonsListClass old = listOf({person("Ann", true, "2", "a@b")});
    QVERIFY(old.Save("KLVDoctors.txt", false, "Doctors"));
    const QByteArray oldBytes = bytesOrMissing(userDoctorsFile());

    QList<PersonClass> many;
    for (int i = 0; i < persons; ++i)
        many << person(QStringLiteral("Person %1").arg(i), true, "23456",
                       QStringLiteral("p%1@clinic.example").arg(i));
    const PersonsListClass big = listOf(many);
    // Makes sure that the limit is really met. A text that fits would be saved without error, and
    // the test would say nothing.
    QVERIFY(big.FileText().size() > limit);

    // Files of this process may not grow past the limit for the moment: the write runs out
    // of room.
    QString error;
    // Starts as true, so that only the result of Save can make the check below pass. It stands
    // outside the braces because they end the life of the limit before files are read and results
    // reported.
    bool savedOk = true;
    {
        FileFaults::FileSizeLimit small {rlim_t(limit)};
        QVERIFY(small.isSet());
        savedOk = big.Save("KLVDoctors.txt", false, "Doctors", &error);
    }

    QVERIFY(!savedOk);
    // The system's reason, also when the bytes met the limit only at the flush.
    QVERIFY2(error.contains(FileFaults::fileTooLargeText()), qPrintable(error));
    QCOMPARE(bytesOrMissing(userDoctorsFile()), oldBytes);
    // Hidden files are listed too, so a half-written temporary file left beside the old one would
    // be seen.
    QCOMPARE(QDir(userStaffFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("KLVDoctors.txt")});
}

// The shipped file serves only while the user has none. Once both exist the user's is read,
// although the shipped one has not changed.
void TestStaffTolerance::userCopyReadBeforeShipped()
{
    QVERIFY(QDir().mkpath(staffFolder()));
    QVERIFY(writeBytes(doctorsFile(), kStaffHeader + "Shipped\tt\t2\ts@x\n"));
    PersonsListClass list;
    list.Init();
    list.Load("KLVDoctors.txt", false, "Doctors");
    QCOMPARE(summary(list), QStringLiteral("Shipped|T|2|s@x"));

    QVERIFY(QDir().mkpath(userStaffFolder()));
    QVERIFY(writeBytes(userDoctorsFile(), kStaffHeader + "Mine\tf\t3\tm@x\n"));
    list.Load("KLVDoctors.txt", false, "Doctors");
    QCOMPARE(summary(list), QStringLiteral("Mine|F|3|m@x"));
    QVERIFY(Msg::history().isEmpty());
}

void TestStaffTolerance::oversizedListReadsAsDamaged()
{
    // A list past the cap of every read is not read into memory: it is damaged.
    QByteArray bytes = kStaffHeader;
    // The title in front is valid, so size is the only reason left to call the list damaged. The
    // text passes the cap by the length of the header.
    bytes.append(QByteArray(FileIO::kMaxReadBytes, 'x'));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    PersonsListClass list = listOf({person("Old", false, "", "o")});
    list.Read(buffer);
    QVERIFY(list.persons.isEmpty());
    QCOMPARE(m_beeps, 1);
    QCOMPARE(Msg::history().size(), 1);
}

void TestStaffTolerance::saveOverFolderFails()
{
    // This makes a folder with the name of the list file, and a folder inside it so that it is not
    // empty. Save must report failure and not clear the content away to make room.
    QVERIFY(QDir().mkpath(userDoctorsFile() + "/inside"));
    const PersonsListClass list = listOf({person("Ann", true, "2", "a@b")});
    QVERIFY(!list.Save("KLVDoctors.txt", false, "Doctors"));
    QVERIFY(QFileInfo(userDoctorsFile() + "/inside").isDir());
}

// The file holds another person than the table, so the result tells which source was read. Zed
// stands before Ann in the rows, so sorting by name would show up as well.
void TestStaffTolerance::loadFromTable()
{
    PersonClass withMail = person("Ann", true, "23456", "a@b");
    withMail.mailSent = 1e9;
    m_tables->rows = QList<PersonClass> {person("Zed", false, "1", ""), withMail};
    QVERIFY(QDir().mkpath(staffFolder()));
    QVERIFY(writeBytes(doctorsFile(), kStaffHeader + "File\tt\t2\tf@x\n"));

    PersonsListClass list = listOf({person("Old", false, "", "o")});
    list.Load("KLVDoctors.txt", true, "Doctors");
    // Database order, an empty address stays empty, mailSent is not read.
    QCOMPARE(summary(list), QStringLiteral("Zed|F|1|;Ann|T|23456|a@b"));
    QCOMPARE(list.numPersons, 2);
    QCOMPARE(list.persons[1].mailSent, 0.0);
    QCOMPARE(m_tables->tablesAsked, QStringList {"Doctors"});

    // Saving to the table leaves the file alone.
    QVERIFY(list.Save("KLVDoctors.txt", true, "Doctors"));
    QCOMPARE(bytesOrMissing(doctorsFile()), kStaffHeader + "File\tt\t2\tf@x\n");
    QCOMPARE(m_tables->stored.size(), 2);

    // A failed query leaves the list empty.
    m_tables->rows.reset();
    list.Load("KLVDoctors.txt", true, "Doctors");
    QCOMPARE(list.numPersons, 0);
    QVERIFY(list.persons.isEmpty());
}

// With no tables set, storing a person fails and loading gives an empty list, both without a
// message.
void TestStaffTolerance::tableOperationsWithoutDatabase()
{
    PersonsListClass::setStaffTables(nullptr);
    PersonsListClass list = listOf({person("Ann", true, "2", "a@b")});
    QVERIFY(!list.Save("KLVResidents.txt", true, "Residents"));
    QVERIFY(!list.AddUserToDatabase(0, "Residents"));
    list.Load("KLVResidents.txt", true, "Residents");
    QCOMPARE(list.numPersons, 0);
    QVERIFY(list.persons.isEmpty());
    // An empty list has nothing to store.
    QVERIFY(list.Save("KLVResidents.txt", true, "Residents"));
    QVERIFY(Msg::history().isEmpty());
}

// P1 and P2 are stored before the third call fails, and they stay stored. The table was asked
// three times: two successes and the failure.
void TestStaffTolerance::updateStopsAtFirstFailure()
{
    QList<PersonClass> five;
    for (int i = 1; i <= 5; ++i)
        five << person(QStringLiteral("P%1").arg(i), true, "2", "p@x");
    const PersonsListClass list = listOf(five);
    m_tables->failAtCall = 3;
    QVERIFY(!list.UpdateDatabase("Planners"));
    QCOMPARE(m_tables->stored.size(), 2);
    QCOMPARE(m_tables->stored[1].name, QStringLiteral("P2"));
    QCOMPARE(m_tables->tablesAsked.size(), 3); // the last two are not attempted
}

// For a list of one person only index 0 is valid. 1, just past the end, and -1 are both turned
// down before the table is asked.
void TestStaffTolerance::addUserChecksIndex()
{
    const PersonsListClass list = listOf({person("Ann", true, "2", "a@b")});
    QVERIFY(!list.AddUserToDatabase(1, "Doctors"));
    QVERIFY(!list.AddUserToDatabase(-1, "Doctors"));
    QVERIFY(m_tables->tablesAsked.isEmpty());
    QVERIFY(list.AddUserToDatabase(0, "Doctors"));
    QCOMPARE(m_tables->stored.size(), 1);
}

// A table name is compared with a fixed set before StaffTables sees it. The fake has a row ready,
// so a Load that asked for Patients would give Ann; instead the list is emptied and nothing is
// asked.
void TestStaffTolerance::onlyFixedTableNamesReachDatabase()
{
    m_tables->rows = QList<PersonClass> {person("Ann", true, "2", "a@b")};
    PersonsListClass list = listOf({person("Ann", true, "2", "a@b")});
    QVERIFY(!list.Save("x.txt", true, "Doctors; DROP TABLE Patients"));
    list.Load("x.txt", true, "Patients");
    QVERIFY(list.persons.isEmpty());
    QVERIFY(m_tables->tablesAsked.isEmpty());

    // Letter case of a fixed name does not matter; the database sees the fixed name.
    list = listOf({person("Ann", true, "2", "a@b")});
    QVERIFY(list.Save("x.txt", true, "planners"));
    list.Load("x.txt", true, "PLANNERS");
    QCOMPARE(m_tables->tablesAsked, (QStringList {"Planners", "Planners"}));
    QCOMPARE(list.numPersons, 1);
}

void TestStaffTolerance::toleranceItemLineText()
{
    QString text;
    QTextStream out(&text);
    kidney().Write(out, 12);
    out.flush();
    QCOMPARE(text, kKidneyItem12 + QLatin1Char('\n'));
}

// The label line has the item line's 21 fields, with a "*" before the key, "na" in fields 3 to 6
// and the six labels in place of the doses. DTk has three decimals here, 1.000, but four on the
// item line, 1.0000.
void TestStaffTolerance::toleranceLabelLineText()
{
    ToleranceClass t = kidney();
    t.TD5_comment[2] = QStringLiteral("100%");
    t.TD50_comment[0] = QStringLiteral("one third");
    QString text;
    QTextStream out(&text);
    t.WriteComments(out, 12);
    out.flush();
    QCOMPARE(text,
             QStringLiteral("*item12\tKidney\tna\tna\tna\tna\t1/3\t2/3\t100%\tone third\t2/3"
                            "\tWhole\t0.50\t1\t6.00\t1.000\t1.0\t2.0\t3.0\t-4.0"
                            "\tClinical nephritis\n"));
}

void TestStaffTolerance::toleranceNumberPatterns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("column"); // field number from 1 on the item line
    QTest::addColumn<QString>("expected");

    QTest::newRow("TD 4500 cGy") << "TD5" << 4500.0 << 7 << "45.000";
    // 4512.34 cGy is 45.1234 Gy and keeps three decimals, 45.123, so steps finer than 0.1 cGy are
    // lost in the file.
    QTest::newRow("TD hundredths of cGy rounded") << "TD5" << 4512.34 << 7 << "45.123";
    QTest::newRow("TD integer digits kept") << "TD5" << 123456.0 << 7 << "1234.560";
    QTest::newRow("alpha/beta 3") << "ab" << 3.0 << 3 << "3.00";
    QTest::newRow("negative alpha/beta") << "ab" << -2.5 << 3 << "-2.50";
    QTest::newRow("DTk four decimals") << "DTk" << 1.23456 << 16 << "1.2346";
    QTest::newRow("spare one decimal") << "unused4" << 0.0 << 20 << "0.0";
    // ReadItemLine turns down "nan" and "inf", so a value that is not finite is written as 0;
    // otherwise the entry could not be read back.
    QTest::newRow("NaN written as 0") << "DT" << qQNaN() << 15 << "0.00";
    QTest::newRow("infinity written as 0") << "LateRepair" << qInf() << 13 << "0.00";
}

void TestStaffTolerance::toleranceNumberPatterns()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(int, column);
    QFETCH(QString, expected);

    ToleranceClass t = kidney();
    if (field == "TD5")
        t.TD5_5[0] = value;
    else if (field == "ab")
        t.abRatio = value;
    else if (field == "DTk")
        t.DTk = value;
    else if (field == "unused4")
        t.unused4 = value;
    else if (field == "DT")
        t.DT = value;
    else if (field == "LateRepair")
        t.LateRepair = value;
    const QStringList fields = t.ItemLine(1).split(QLatin1Char('\t'));
    // The count is checked before the field is picked, so a missing or extra tab is reported as
    // such and not as a wrong number.
    QCOMPARE(fields.size(), 21);
    QCOMPARE(fields.at(column - 1), expected);
}

void TestStaffTolerance::toleranceRoundTrip()
{
    ToleranceClass t = kidney();
    // The first dose does not survive whole: 4512.34 becomes 45.123 Gy and reads as 4512.3. The
    // second, 0.1 cGy, is the smallest step the file can hold, 0.001 Gy, and comes back unchanged.
    t.TD5_5 = {4512.34, 0.1, 7000};
    t.TD5_comment = {QStringLiteral("a third"), QStringLiteral("2/3"), QStringLiteral("all")};
    t.useLateRepair = false;
    const QStringList lines = linesOf(t, 3);
    QCOMPARE(lines.size(), 2);

    ToleranceClass back;
    QVERIFY(back.ReadItemLine(lines[0], 3));
    QVERIFY(back.ReadLabelLine(lines[1], 3));
    ToleranceClass expected = t;
    expected.TD5_5[0] = 4512.3; // 0.1 cGy through the file
    compareEntries(back, expected);
    QCOMPARE(back.volume, QString());
    QCOMPARE(back.index, 0);
}

void TestStaffTolerance::labelLineWrittenForAnyCustomLabel_data()
{
    QTest::addColumn<int>("column"); // 0..2 TD5/5, 3..5 TD50/5, -1 none
    QTest::addColumn<QString>("label");

    QTest::newRow("all defaults") << -1 << "";
    QTest::newRow("first TD5 label") << 0 << "one third";
    QTest::newRow("whole TD5 label") << 2 << "100 %";
    QTest::newRow("TD50 label only") << 4 << "half";
    QTest::newRow("letter case differs") << 5 << "whole";
}

// The test ties NeedsLabelLine() to what WriteEntry really writes. With no label line, the fresh
// entry must already have the default labels, or the comparison at the end would fail.
void TestStaffTolerance::labelLineWrittenForAnyCustomLabel()
{
    QFETCH(int, column);
    QFETCH(QString, label);

    ToleranceClass t = kidney();
    if (column >= 0 && column < 3)
        t.TD5_comment[column] = label;
    else if (column >= 3)
        t.TD50_comment[column - 3] = label;
    QCOMPARE(t.NeedsLabelLine(), column >= 0);

    const QStringList lines = linesOf(t, 1);
    QCOMPARE(lines.size(), column >= 0 ? 2 : 1);
    ToleranceClass back;
    QVERIFY(back.ReadItemLine(lines[0], 1));
    if (lines.size() > 1)
        QVERIFY(back.ReadLabelLine(lines[1], 1));
    QCOMPARE(back.TD5_comment, t.TD5_comment);
    QCOMPARE(back.TD50_comment, t.TD50_comment);
}

// Both lines must keep 21 fields whatever the texts contain, since reading goes by position. The
// dose checked at the end is field 7, behind the organ, so a tab let through there would have
// moved it.
void TestStaffTolerance::toleranceTextsCannotMoveFields()
{
    ToleranceClass t = kidney();
    t.organ = QStringLiteral("Spinal\tcord");
    t.endpoint = QStringLiteral("Myelitis\r\nnecrosis");
    t.TD50_comment[1] = QStringLiteral("two\tthirds");
    const QStringList lines = linesOf(t, 2);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].split(QLatin1Char('\t')).size(), 21);
    QCOMPARE(lines[1].split(QLatin1Char('\t')).size(), 21);

    ToleranceClass back;
    QVERIFY(back.ReadItemLine(lines[0], 2));
    QVERIFY(back.ReadLabelLine(lines[1], 2));
    QCOMPARE(back.organ, QStringLiteral("Spinal cord"));
    QCOMPARE(back.endpoint, QStringLiteral("Myelitis  necrosis"));
    QCOMPARE(back.TD50_comment[1], QStringLiteral("two thirds"));
    QCOMPARE_NEAR(back.TD5_5[0], 5000.0, 1e-12);
}

void TestStaffTolerance::toleranceItemAccepted_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("organ");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<double>("alpha0");
    QTest::addColumn<double>("td50");
    QTest::addColumn<bool>("useLateRepair");

    const QString kidneyLine = kKidneyItem12;
    // Puts another text in one field, counted from 1, and joins the line again. A text that
    // contains a tab therefore makes the line one field longer, which the rejected rows use.
    auto with = [&](int field, const QString &text) {
        QStringList f = kidneyLine.split(QLatin1Char('\t'));
        f[field - 1] = text;
        return f.join(QLatin1Char('\t'));
    };
    QTest::newRow("as written") << kidneyLine << "Kidney"
                                << "Clinical nephritis" << 0.35 << 0.0 << true;
    QTest::newRow("CRLF line end") << kidneyLine + "\r\n"
                                   << "Kidney"
                                   << "Clinical nephritis" << 0.35 << 0.0 << true;
    QTest::newRow("CR line end") << kidneyLine + "\r"
                                 << "Kidney"
                                 << "Clinical nephritis" << 0.35 << 0.0 << true;
    QTest::newRow("empty end point reads 0") << with(21, "") << "Kidney"
                                             << "0" << 0.35 << 0.0 << true;
    QTest::newRow("empty organ reads 0") << with(2, "") << "0"
                                         << "Clinical nephritis" << 0.35 << 0.0 << true;
    QTest::newRow("no digit before the point") << with(4, ".3500") << "Kidney"
                                               << "Clinical nephritis" << 0.35 << 0.0 << true;
    QTest::newRow("empty number reads 0") << with(4, "") << "Kidney"
                                          << "Clinical nephritis" << 0.0 << 0.0 << true;
    // Field 10 is the first TD50/5: 45.5 Gy on the line becomes 4550 cGy in the entry.
    QTest::newRow("TD 45.5 Gy") << with(10, "45.5") << "Kidney"
                                << "Clinical nephritis" << 0.35 << 4550.0 << true;
    // The switch is read as a number: zero in any spelling is off, and any other number, also -1
    // or 2, is on.
    QTest::newRow("switch 0 is false") << with(14, "0") << "Kidney"
                                       << "Clinical nephritis" << 0.35 << 0.0 << false;
    QTest::newRow("switch 0.0 is false") << with(14, "0.0") << "Kidney"
                                         << "Clinical nephritis" << 0.35 << 0.0 << false;
    QTest::newRow("switch -1 is true") << with(14, "-1") << "Kidney"
                                       << "Clinical nephritis" << 0.35 << 0.0 << true;
    QTest::newRow("switch 2 is true") << with(14, "2") << "Kidney"
                                      << "Clinical nephritis" << 0.35 << 0.0 << true;
}

void TestStaffTolerance::toleranceItemAccepted()
{
    QFETCH(QString, line);
    QFETCH(QString, organ);
    QFETCH(QString, endpoint);
    QFETCH(double, alpha0);
    QFETCH(double, td50);
    QFETCH(bool, useLateRepair);

    ToleranceClass t;
    QVERIFY(t.ReadItemLine(line, 12));
    QCOMPARE(t.organ, organ);
    QCOMPARE(t.endpoint, endpoint);
    QCOMPARE_NEAR(t.alpha[0], alpha0, 1e-12);
    QCOMPARE_NEAR(t.TD50_5[0], td50, 1e-12);
    QCOMPARE(t.useLateRepair, useLateRepair);
    // Fields 9 and 20 are not changed by any row, so these two checks show that a special text
    // elsewhere has not shifted its neighbours.
    QCOMPARE_NEAR(t.TD5_5[2], 2300.0, 1e-12);
    QCOMPARE_NEAR(t.unused4, -4.0, 1e-12);
    // The item line carries no labels.
    QCOMPARE(t.TD5_comment, ToleranceClass::defaultLabels());
}

void TestStaffTolerance::toleranceItemRejected_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("n");

    const QString kidneyLine = kKidneyItem12;
    auto with = [&](int field, const QString &text) {
        QStringList f = kidneyLine.split(QLatin1Char('\t'));
        f[field - 1] = text;
        return f.join(QLatin1Char('\t'));
    };
    QTest::newRow("another entry's key") << kidneyLine << 1;
    // The key is compared as text and not as a number: item012 is not item12, although both would
    // give 12.
    QTest::newRow("leading zero in key") << with(1, "item012") << 12;
    QTest::newRow("label line as item line") << with(1, "*item12") << 12;
    QTest::newRow("tab inside organ") << with(2, "Spinal\tcord") << 12;
    QTest::newRow("field missing") << kidneyLine.section(QLatin1Char('\t'), 0, 19) << 12;
    QTest::newRow("empty line") << QString() << 12;
    QTest::newRow("text in a number field") << with(3, "three") << 12;
    QTest::newRow("number with text after it") << with(7, "45Gy") << 12;
    QTest::newRow("comma as decimal point") << with(4, "0,35") << 12;
    QTest::newRow("NaN") << with(5, "nan") << 12;
    QTest::newRow("infinity") << with(15, "inf") << 12;
    QTest::newRow("overflow") << with(16, "1e999") << 12;
    // 1e307 still fits a double, but in cGy it would be 1e309, above the largest double of about
    // 1.8e308. The check therefore has to cover the converted value and not only the number read.
    QTest::newRow("TD overflows in cGy") << with(12, "1e307") << 12;
    QTest::newRow("switch not a number") << with(14, "yes") << 12;
}

// A rejected line changes nothing. The organ comes early on the line, so when a later field such
// as the switch is bad, it must not have been stored already; the old values stay and alpha/beta
// keeps its initial 0.
void TestStaffTolerance::toleranceItemRejected()
{
    QFETCH(QString, line);
    QFETCH(int, n);

    ToleranceClass t;
    t.organ = QStringLiteral("Before");
    t.TD5_5[0] = 1234;
    QVERIFY(!t.ReadItemLine(line, n));
    QCOMPARE(t.organ, QStringLiteral("Before"));
    QCOMPARE(t.TD5_5[0], 1234.0);
    QCOMPARE(t.abRatio, 0.0);
}

void TestStaffTolerance::toleranceLabelLineRead_data()
{
    QTest::addColumn<QString>("labels"); // fields 7 to 12, TAB-separated
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected"); // the six labels joined by "|"

    QTest::newRow("custom labels") << "a\tb\tc\td\te\tf" << true << "a|b|c|d|e|f";
    // Five tabs make six empty labels. Each falls back to the default of its own place, 1/3, 2/3
    // and Whole, for TD5/5 and again for TD50/5.
    QTest::newRow("empty labels are defaults")
        << "\t\t\t\t\t" << true << "1/3|2/3|Whole|1/3|2/3|Whole";
    QTest::newRow("0 labels are defaults")
        << "0\tx\t0\t0\ty\t0" << true << "1/3|x|Whole|1/3|y|Whole";
    QTest::newRow("tab inside a label")
        << "a\tb\tc\td\te\tf\tg" << false << "1/3|2/3|Whole|1/3|2/3|Whole";
}

void TestStaffTolerance::toleranceLabelLineRead()
{
    QFETCH(QString, labels);
    QFETCH(bool, ok);
    QFETCH(QString, expected);

    // Six fields stand before the labels and nine after them, which makes 21 with six labels. The
    // line ends in CR LF to show that the line end does not become part of the end point.
    const QString line = "*item4\tKidney\tna\tna\tna\tna\t" + labels
        + "\t0.50\t1\t6.00\t1.000\t1.0\t2.0\t3.0\t-4.0\tClinical nephritis\r\n";
    ToleranceClass t;
    QCOMPARE(t.ReadLabelLine(line, 4), ok);
    QStringList got;
    for (const QString &s : t.TD5_comment)
        got << s;
    for (const QString &s : t.TD50_comment)
        got << s;
    QCOMPARE(got.join(QLatin1Char('|')), expected);
    // The same line is refused for entry 5, because its key is *item4.
    QVERIFY(!t.ReadLabelLine(line, 5));
}

// Read on a binary stream takes no byte and leaves the entry alone. Four bytes are on offer, so a
// read of even one would move the position away from 0.
void TestStaffTolerance::toleranceBinaryReadDoesNothing()
{
    QByteArray bytes("\x01\x02\x03\x04", 4);
    QDataStream in(bytes);
    ToleranceClass t = kidney();
    t.Read(in);
    QCOMPARE(in.device()->pos(), qint64(0));
    compareEntries(t, kidney());
}

// The moc output is included below because the Q_OBJECT class stands in this source file and not
// in a header.
KALVORA_TEST(TestStaffTolerance)
#include "tst_staff_tolerance.moc"

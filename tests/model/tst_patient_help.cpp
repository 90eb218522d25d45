/*
 * Checks how a patient record and a calendar cell are reset, and how help texts are found and
 * decoded. initTestCase puts the data root in a temporary folder, writeFile fills that folder, and
 * HelpClass::Load then looks names up there; cleanupTestCase takes the root away again. The folder
 * lives as long as the test object, so a file written by one test is still there for the next.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/CalendarDayClass.h"
#include "model/DateTime.h"
#include "model/HelpClass.h"
#include "model/Paths.h"
#include "model/PatientClass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TestPatientHelp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void patientInitClearsFullIdentity();

    void helpMissingFileLeavesInvalid();
    void helpEmptyFileIsValid();
    void helpMissingAfterFoundKeepsText();
    void helpText_data();
    void helpText();
    void helpNameWithFolderFindsNothing_data();
    void helpNameWithFolderFindsNothing();

    void calendarDayNewCell();
    void calendarDayInitKeepsLayout();

private:
    void writeFile(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_root;
};

void TestPatientHelp::initTestCase()
{
    useTestPaths();
    QVERIFY(m_root.isValid());
    // QFile creates no folders, so writeFile can reach KLVData/Inner.txt only if the folder is
    // made here.
    QDir(m_root.path()).mkpath(QStringLiteral("KLVData"));
    Paths::setDataRootForTesting(m_root.path());
}

void TestPatientHelp::cleanupTestCase()
{
    Paths::setDataRootForTesting(QString());
}

// Replaces a file under the data root. A failed check here returns from this helper only, so the
// calling test still runs on, already marked as failed.
void TestPatientHelp::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(m_root.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

void TestPatientHelp::patientInitClearsFullIdentity()
{
    PatientClass p;
    p.name = QStringLiteral("Doe, Jane");
    p.ID = QStringLiteral("12345");
    p.site = QStringLiteral("Prostate");
    p.stage = QStringLiteral("T2a");
    p.misc = QStringLiteral("boost");
    p.protocol = QStringLiteral("RTOG 0415");
    p.gender = QStringLiteral("F");
    p.emailcc = QStringLiteral("a@example.org");
    p.revision = QStringLiteral("B");
    p.emailOK = false;
    p.Init();
    for (const QString *s :
         {&p.name, &p.ID, &p.site, &p.stage, &p.misc, &p.protocol, &p.emailcc, &p.revision})
        QVERIFY2(s->isEmpty(), qPrintable(*s));
    // These two have defaults that are not empty or false; both were set to something else first
    // so that a skipped reset shows.
    QCOMPARE(p.gender, QStringLiteral("M"));
    QVERIFY(p.emailOK);
}

void TestPatientHelp::helpMissingFileLeavesInvalid()
{
    HelpClass h;
    h.Init();
    h.Load(QStringLiteral("NoSuchHelp.txt"));
    QVERIFY(!h.valid);
    QVERIFY(h.text.isEmpty());
    QCOMPARE(h.fileName, QStringLiteral("NoSuchHelp.txt"));
}

void TestPatientHelp::helpEmptyFileIsValid()
{
    writeFile(QStringLiteral("Empty.txt"), QByteArray());
    HelpClass h;
    h.Init();
    h.Load(QStringLiteral("Empty.txt"));
    QVERIFY(h.valid);
    QVERIFY(h.text.isEmpty());
}

// A failed Load leaves valid and text from the earlier one but still takes over the new name, so
// afterwards fileName is Gone.txt while text is that of ReadMe.txt. With Init before Load, valid
// speaks for the name just asked for.
void TestPatientHelp::helpMissingAfterFoundKeepsText()
{
    writeFile(QStringLiteral("ReadMe.txt"), "Kalvora help\n");
    HelpClass h;
    h.Init();
    h.Load(QStringLiteral("ReadMe.txt"));
    QVERIFY(h.valid);
    h.Load(QStringLiteral("Gone.txt"));
    QVERIFY(h.valid);
    QCOMPARE(h.text, QStringLiteral("Kalvora help\n"));
    QCOMPARE(h.fileName, QStringLiteral("Gone.txt"));
}

void TestPatientHelp::helpText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("LF") << QByteArray("one\ntwo\n\nthree") << "one\ntwo\n\nthree";
    // A CR LF pair counts as one line end: the four bytes between two and three become two
    // newlines, not four.
    QTest::newRow("CRLF") << QByteArray("one\r\ntwo\r\n\r\nthree") << "one\ntwo\n\nthree";
    QTest::newRow("CR") << QByteArray("one\rtwo\r\rthree") << "one\ntwo\n\nthree";
    QTest::newRow("mixed") << QByteArray("one\r\ntwo\r\nthree\n") << "one\ntwo\nthree\n";
    QTest::newRow("UTF-8") << QByteArray("M\xc3\xbcller \xce\xb1/\xce\xb2")
                           << QStringLiteral("M\u00fcller \u03b1/\u03b2");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbfHelp") << "Help";
    // The byte fc cannot occur in UTF-8, so the text is read as Latin-1, where fc is ü and b0 the
    // degree sign.
    QTest::newRow("Latin-1") << QByteArray("M\xfcller 5\xb0\r\n")
                             << QStringLiteral("M\u00fcller 5\u00b0\n");
}

void TestPatientHelp::helpText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    writeFile(QStringLiteral("ReadMe.txt"), bytes);
    HelpClass h;
    h.Init();
    h.Load(QStringLiteral("ReadMe.txt"));
    QVERIFY(h.valid);
    QCOMPARE(h.text, expected);
    QCOMPARE(h.fileName, QStringLiteral("ReadMe.txt"));
}

void TestPatientHelp::helpNameWithFolderFindsNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("sub folder") << "KLVData/Inner.txt";
    QTest::newRow("parent folder") << "../Outer.txt";
    QTest::newRow("absolute") << "/etc/hostname";
    QTest::newRow("folder itself") << "KLVData";
}

void TestPatientHelp::helpNameWithFolderFindsNothing()
{
    QFETCH(QString, name);
    // The file really exists, so the sub folder row finds nothing because of the folder in its
    // name, not for want of a file.
    writeFile(QStringLiteral("KLVData/Inner.txt"), "inner");
    HelpClass h;
    h.Init();
    h.Load(name);
    QVERIFY(!h.valid);
    QVERIFY(h.text.isEmpty());
    QCOMPARE(h.fileName, name);
}

void TestPatientHelp::calendarDayNewCell()
{
    CalendarDayClass cell;
    QCOMPARE(cell.fColor, QColor(0, 0, 0));
    // A default QColor is invalid and differs from black, so this shows that the entry was given a
    // colour.
    QCOMPARE(cell.cColor[8], QColor(0, 0, 0));
    QCOMPARE(cell.cColorCount, 0);

    cell.Init(5);
    QCOMPARE(cell.n, 5);
    QCOMPARE(cell.d.date(), QDate::currentDate());
    QCOMPARE(cell.d.hour(), 12);
    QCOMPARE(cell.d.minute(), 0);
    QCOMPARE(cell.d.second(), 0);
    QCOMPARE(cell.cColorCount, 1);
    QCOMPARE(cell.holiday, 0);
    QVERIFY(!cell.userHoliday);
    QVERIFY(!cell.enabled);
    QCOMPARE(QRect(cell.X, cell.Y, cell.width, cell.height), QRect(0, 0, 0, 0));
    QCOMPARE(cell.weekDay, 0);
    QCOMPARE(cell.week, 0);
    for (const QColor &c : cell.cColor)
        QCOMPARE(c, QColor(0, 0, 0));

    CalendarDayClass other;
    other.Init(6);
    // Init takes the day at noon rather than the clock time, so cells set up one after the other
    // on the same day compare equal.
    QCOMPARE(other.d, cell.d);
}

// Init resets the number, date, colour count and holiday marks but leaves place, size, week
// position and colours. cColor[2] survives although the count drops from 4 to 1, so entries past
// cColorCount may be stale.
void TestPatientHelp::calendarDayInitKeepsLayout()
{
    CalendarDayClass cell;
    cell.X = 10;
    cell.Y = 20;
    cell.width = 30;
    cell.height = 40;
    cell.enabled = true;
    cell.weekDay = 3;
    cell.week = 2;
    cell.bColor = QColor(1, 2, 3);
    cell.cColor[2] = QColor(4, 5, 6);
    cell.cColorCount = 4;
    cell.holiday = 2;
    cell.userHoliday = true;
    cell.d = DateTime::fromYMD(2001, 2, 3, 4, 5, 6);

    cell.Init(7);
    QCOMPARE(cell.n, 7);
    QCOMPARE(cell.d, DateTime::today12());
    QCOMPARE(cell.cColorCount, 1);
    QCOMPARE(cell.holiday, 0);
    QVERIFY(!cell.userHoliday);
    QCOMPARE(QRect(cell.X, cell.Y, cell.width, cell.height), QRect(10, 20, 30, 40));
    QVERIFY(cell.enabled);
    QCOMPARE(cell.weekDay, 3);
    QCOMPARE(cell.week, 2);
    QCOMPARE(cell.bColor, QColor(1, 2, 3));
    QCOMPARE(cell.cColor[2], QColor(4, 5, 6));
}

KALVORA_TEST(TestPatientHelp)
#include "tst_patient_help.moc"

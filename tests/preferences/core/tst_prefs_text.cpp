/*
 * Checks the text and number helpers of PrefsText with data-driven tests: a _data slot fills a
 * table of rows, and the slot of the same name runs once per row and compares the helper's result
 * with the expected value. The folder test works on a temporary directory, and the save test on
 * the preferences file found under the paths that initTestCase sets up. The save test also takes
 * over the global message handler and removes write permission from a folder, so it has to put
 * both back.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "files/SettingsFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "preferences/core/PrefsText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPrefsText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void versionText_data();
    void versionText();
    void connectionStatus_data();
    void connectionStatus();
    void holidayMenuIndex_data();
    void holidayMenuIndex();
    void leadingWholeNumber_data();
    void leadingWholeNumber();
    void patientsFolderProblem_data();
    void patientsFolderProblem();
    void bareFileNameProblem_data();
    void bareFileNameProblem();
    void sslModeIndex_data();
    void sslModeIndex();
    void failedSaveReportedOnce_data();
    void failedSaveReportedOnce();
};

void TestPrefsText::initTestCase()
{
    // Runs once before the other slots, so failedSaveReportedOnce asks for the preferences path
    // only after the test paths are in place.
    useTestPaths();
}

void TestPrefsText::versionText_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("expected");
    // The last two digits become the second and third part, and what is left becomes the first:
    // 155 gives 1.5.5, 1000 gives 10.0.0 and 42 gives 0.4.2.
    QTest::newRow("three digits") << 155 << QStringLiteral("1.5.5");
    QTest::newRow("round hundreds") << 300 << QStringLiteral("3.0.0");
    QTest::newRow("four digits") << 1000 << QStringLiteral("10.0.0");
    QTest::newRow("tens only") << 210 << QStringLiteral("2.1.0");
    QTest::newRow("below one hundred") << 42 << QStringLiteral("0.4.2");
    QTest::newRow("zero") << 0 << QStringLiteral("0.0.0");
}

void TestPrefsText::versionText()
{
    QFETCH(int, version);
    QFETCH(QString, expected);
    QCOMPARE(PrefsText::versionText(version), expected);
}

void TestPrefsText::connectionStatus_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("expected");
    // Location 0 is judged by the local flag and location 1 by the server flag. In these four rows
    // the two flags are opposite, so a mix-up shows.
    QTest::newRow("local connected")
        << 0 << true << false << true << QStringLiteral("Local connection");
    QTest::newRow("local not connected, server is")
        << 0 << false << true << true << QStringLiteral("No local connection");
    QTest::newRow("server connected")
        << 1 << false << true << true
        << QStringLiteral("Remote connection: username = u @ a, ID = 17");
    QTest::newRow("server not connected, local is")
        << 1 << true << false << true << QStringLiteral("No remote connection");
    // Both flags are true, yet the result is std::nullopt and not an empty text.
    QTest::newRow("unknown location keeps the line") << 2 << true << true << false << QString();
}

void TestPrefsText::connectionStatus()
{
    QFETCH(int, location);
    QFETCH(bool, local);
    QFETCH(bool, server);
    QFETCH(bool, shown);
    QFETCH(QString, expected);
    const auto status = PrefsText::connectionStatus(location, local, server, QStringLiteral("u"),
                                                    QStringLiteral("a"), QStringLiteral("17"));
    QCOMPARE(status.has_value(), shown);
    if (shown)
        QCOMPARE(*status, expected);
}

void TestPrefsText::holidayMenuIndex_data()
{
    QTest::addColumn<QString>("holidays");
    QTest::addColumn<int>("expected");
    // The result is a position in the list none, Canada, UK, USA: UK gives 2 and usa matches USA
    // at 3. A name not found gives 0, the same as none.
    QTest::newRow("listed") << QStringLiteral("UK") << 2;
    QTest::newRow("letter case ignored") << QStringLiteral("usa") << 3;
    QTest::newRow("not listed") << QStringLiteral("Mars") << 0;
    QTest::newRow("none") << QStringLiteral("none") << 0;
}

void TestPrefsText::holidayMenuIndex()
{
    QFETCH(QString, holidays);
    QFETCH(int, expected);
    const QStringList items {QStringLiteral("none"), QStringLiteral("Canada"), QStringLiteral("UK"),
                             QStringLiteral("USA")};
    QCOMPARE(PrefsText::holidayMenuIndex(items, holidays), expected);
}

void TestPrefsText::leadingWholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("whole") << QStringLiteral("60") << 60;
    // Reading stops at the first character that cannot continue a whole number, and a text without
    // a leading number gives 0.
    QTest::newRow("fraction dropped") << QStringLiteral("45.9") << 45;
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("negative") << QStringLiteral("-5") << -5;
    QTest::newRow("trailing text") << QStringLiteral("12 days") << 12;
    QTest::newRow("leading blanks") << QStringLiteral("  7") << 7;
    // Values outside int are held at its limits and do not wrap around.
    QTest::newRow("beyond 32 bits") << QStringLiteral("99999999999") << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    QTest::newRow("below 32 bits") << QStringLiteral("-99999999999") << int(-2147483647 - 1);
}

void TestPrefsText::leadingWholeNumber()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(PrefsText::leadingWholeNumber(text), expected);
}

void TestPrefsText::patientsFolderProblem_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty means the default") << QStringLiteral("empty") << false;
    QTest::newRow("writable folder") << QStringLiteral("folder") << false;
    QTest::newRow("missing folder") << QStringLiteral("missing") << true;
    QTest::newRow("a file") << QStringLiteral("file") << true;
    QTest::newRow("relative path") << QStringLiteral("relative") << true;
    QTest::newRow("read-only folder") << QStringLiteral("readonly") << true;
}

void TestPrefsText::patientsFolderProblem()
{
    QFETCH(QString, which);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    // Stays empty for the row named empty, which none of the branches below handles.
    QString path;
    if (which == QLatin1String("folder")) {
        path = dir.path();
    } else if (which == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("nothing here"));
    } else if (which == QLatin1String("file")) {
        path = dir.filePath(QStringLiteral("plain"));
        QVERIFY(writeBytes(path, "x"));
    } else if (which == QLatin1String("relative")) {
        path = QStringLiteral("KLVPatients");
    } else if (which == QLatin1String("readonly")) {
        path = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        // Root may write whatever the permission bits say. The refusal expected by this row could
        // then not come, so the row is skipped.
        if (QFileInfo(path).isWritable())
            QSKIP("this user may write into read-only folders (root)");
    }
    const auto problem = PrefsText::patientsFolderProblem(path);
    QCOMPARE(problem.has_value(), refused);
    // Gives write permission back before dir goes out of scope and removes its content.
    if (which == QLatin1String("readonly"))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestPrefsText::bareFileNameProblem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    // A bare name may hold blanks but neither kind of separator. The names . and .. are refused
    // too, since they mean folders, and so is an empty name, unlike an empty patients folder.
    QTest::newRow("bare name") << QStringLiteral("KLVTolerance.txt") << false;
    QTest::newRow("name with blanks") << QStringLiteral("My clinic.txt") << false;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("slash") << QStringLiteral("sub/KLVTolerance.txt") << true;
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << true;
    QTest::newRow("backslash") << QStringLiteral("..\\x.txt") << true;
    QTest::newRow("parent") << QStringLiteral("..") << true;
    QTest::newRow("dot") << QStringLiteral(".") << true;
}

void TestPrefsText::bareFileNameProblem()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QCOMPARE(PrefsText::bareFileNameProblem(name).has_value(), refused);
}

void TestPrefsText::sslModeIndex_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("expected");
    // The index is the position in the order prefer, require, verify-ca, verify-full, found
    // without regard to letter case.
    QTest::newRow("prefer") << QStringLiteral("prefer") << 0;
    QTest::newRow("require") << QStringLiteral("require") << 1;
    QTest::newRow("verify-ca") << QStringLiteral("verify-ca") << 2;
    QTest::newRow("verify-full, upper case") << QStringLiteral("VERIFY-FULL") << 3;
    QTest::newRow("unknown counts as prefer") << QStringLiteral("disable") << 0;
    QTest::newRow("empty counts as prefer") << QString() << 0;
}

void TestPrefsText::sslModeIndex()
{
    QFETCH(QString, mode);
    QFETCH(int, expected);
    QCOMPARE(PrefsText::sslModeIndex(mode), expected);
    // Ties the expected indexes 0 to 3 to a list of exactly four modes.
    QCOMPARE(PrefsText::sslModes().size(), 4);
}

void TestPrefsText::failedSaveReportedOnce_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("saved");
    QTest::newRow("file saved") << QStringLiteral("none") << true;
    QTest::newRow("file missing") << QStringLiteral("missing") << false;
    QTest::newRow("folder not writable") << QStringLiteral("readonly") << false;
}

void TestPrefsText::failedSaveReportedOnce()
{
    QFETCH(QString, fault);
    QFETCH(bool, saved);
    const QString path = Module1::PreferencesPath();
    QVERIFY(!path.isEmpty());
    const QString folder = QFileInfo(path).absolutePath();
    // Each row starts without a file. The rows other than missing then write a fresh one, because
    // the save under test fails when there is no file to replace.
    QFile::remove(path);
    Module1::gPrefs.Init();
    if (fault != QLatin1String("missing"))
        QVERIFY(Module1::gPrefs.SaveFile(path));
    if (fault == QLatin1String("readonly")) {
        // Write permission goes only after the file has been written, so here the file exists and
        // the save fails all the same.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(folder).isWritable())
            QSKIP("this user may write into read-only folders (root)");
    }
    QStringList shown;
    // The handler refers to the local list shown, so it is taken away right after the one call it
    // has to watch.
    Msg::setHandler([&shown](const Msg::Request &r) {
        shown << r.text;
        return 0;
    });
    const bool ok = PrefsText::savePreferencesReportedOnce();
    Msg::setHandler(nullptr);
    // Comes before the comparisons because a failed QCOMPARE returns at once and would leave the
    // folder read-only for later rows.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(ok, saved);
    QCOMPARE(shown.size(), saved ? 0 : 1);
    // Only this row checks the wording; for the read-only folder the number of messages is enough.
    if (fault == QLatin1String("missing"))
        QCOMPARE(shown.first(), QStringLiteral("An error ocurred while saving Preferences."));
}

KALVORA_TEST(TestPrefsText)
#include "tst_prefs_text.moc"

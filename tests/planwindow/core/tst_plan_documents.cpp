/*
 * Exercises the plan document functions on the global plan state in Module1, which the tests set
 * and read directly. A typical test fills the globals, turns them into document bytes by saving
 * them or through a builder for older versions, then resets the globals, so that a value seen
 * after loading can only have come from the document. Opening writes into the plan itself, while
 * scanning fills the separate gTemp buffers and must leave the plan alone; byte images of the plan
 * taken before and after prove this. The fixture gives each test run its own temporary data root
 * with a patients folder, a silent message handler and an empty message history, so the tests do
 * not depend on their order.
 */
#include "common/DocumentBytes.h"
#include "common/FileFaults.h"
#include "common/NamedGlobals.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/DocumentFixtures.h"
#include "files/KLVDocument.h"
#include "files/PlanFiles.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "planwindow/core/PlanCalc.h"
#include "planwindow/core/PlanDocuments.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelParameters.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace DocumentFixtures;

namespace {

// Opening with WriteOnly empties an existing file first, so a test can write the same path again.
// The file is closed when f goes out of scope, so its content is in place for the code under test
// once this returns.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Saves the Module1 globals as they stand at the moment of the call, so callers set the plan first
// and reset it afterwards. QBuffer writes straight into the byte array, so nothing has to be
// flushed before the return.
QByteArray currentDocument()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    Module1::SaveFile(&s);
    return bytes;
}

// What a new plan gives each setting it resets; every other plain setting keeps its value.
// The late effect is the one shown in the test, so only its tissue is reset.
QMap<QString, QVariant> newPlanTable()
{
    // clang-format off
    return {
        {"gInclProlif", false},
        {"gGenericProlif", true},
        {"gFileName", QString()},
        {"gPatient.name", QString()},
        {"gPatient.ID", QString()},
        {"gPatient.gender", QStringLiteral("M")},
        {"gPatient.emailOK", true},
        {"gDoctorName", QString()},
        {"gResidentName", QString()},
        {"gPlannerName", QString()},
        {"gPresetName", QStringLiteral("none")},
        {"gHolidaysFileName", QStringLiteral("Clinic")},
        {"gPlotAcute", true},
        {"gPlotLate", true},
        {"gPlotLowY", 0.0},
        {"gPlotHiY", 200.0},
        {"gPlotFirstX", 0},
        {"gPlotLastX", 50},
        {"gPlotLateFactor", 1.0},
        {"gPlotDivisions", 10},
        {"gPlotAutoY", true},
        {"gPlotAutoX", true},
        {"gPlotNTCPasBED", true},
        {"gModel", 0},
        {"gLQModeAcute", 0},
        {"gLQModeLate", 0},
        {"gDTkAcute", 1.0},
        {"gDTkLate", 1.0},
        {"gGARatioAcute", 5.0},
        {"gGARatioLate", 5.0},
        {"gUse2ABAcute", true},
        {"gUse2ABLate", true},
        {"gUseTangentAcute", true},
        {"gUseTangentLate", true},
        {"gFontName", QStringLiteral("System")},
        {"gFontSizeIndex", 0},
        {"gAuto2WeekOutlook", true},
        {"gLateName", QStringLiteral("none")},
        {"gABLate", 3.0},
    };
    // clang-format on
}

// Init() comes first so that the fields not assigned here have defined values. The skip schedule
// is what newPlanResets() looks for when it checks that such entries are gone.
MyDateClass skipDay(int year, int month, int day)
{
    MyDateClass e;
    e.Init();
    e.schedule = kHolidaySkipDay;
    e.year = year;
    e.month = month;
    e.day = day;
    return e;
}

} // namespace

// New plan, opening documents, the document scan, the BED table and the recent list.
class TestPlanDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    void init();
    void cleanup();

    void newPlanResets();
    void newPlanSetsItsSettingsAndKeepsTheRest_data();
    void newPlanSetsItsSettingsAndKeepsTheRest();
    void newPlanOutlookStartsToday();
    void newPlanKeepsTheOtherEffect();
    void openSetsNameAndTitle();
    void unreadableDocumentChangesNothing_data();
    void unreadableDocumentChangesNothing();
    void plansAtTheEditorsLimitsReopen_data();
    void plansAtTheEditorsLimitsReopen();
    void openPatientDocumentOnlyInsideTheFolder_data();
    void openPatientDocumentOnlyInsideTheFolder();
    void databaseImageIsNamedAfterItsPatient_data();
    void databaseImageIsNamedAfterItsPatient();

    void scanLeavesThePlanAndClearsItsBuffers();
    void scanOldVersions();
    void scanFailures();
    void scanKeepsRecordsAsStored_data();
    void scanKeepsRecordsAsStored();

    void exportLayout();
    void exportCellsAgainstTheModels();
    void exportIgnoresIsodosePercentages();
    void exportWriteFailure();

    void recentListOrderAndLimit();
    void recentListMissingFolder();

private:
    // Lives from init() to cleanup() and is null outside them. Qt Test runs the _data functions
    // before init(), so they must not call patientsFolder() or use this pointer.
    QTemporaryDir *m_dir = nullptr;
    QString patientsFolder() const { return m_dir->filePath(QStringLiteral("patients")); }
};

// Runs before each test function and again for each data row, so rows do not see one another's
// plan, files or messages. The directory has to exist before patientsFolder() is called, because
// that builds its path from m_dir.
void TestPlanDocuments::init()
{
    Module1::InitGlobals();
    // Answers each request with 0 at once, so a test does not wait for a user. Tests that expect a
    // message count the entries in the history instead.
    Msg::setHandler([](const Msg::Request &) { return 0; });
    Msg::clearHistory();
    m_dir = new QTemporaryDir;
    Paths::setDataRootForTesting(m_dir->path());
    QDir(m_dir->path()).mkdir(QStringLiteral("patients"));
    Module1::gPrefs.patientsFolder = patientsFolder();
}

// Runs after a failed test too. The data root is released before the directory is deleted, so it
// does not point to a folder that is gone; deleting the QTemporaryDir also removes the files in
// it.
void TestPlanDocuments::cleanup()
{
    Paths::setDataRootForTesting(QString());
    Msg::setHandler({});
    delete m_dir;
    m_dir = nullptr;
}

void TestPlanDocuments::newPlanResets()
{
    using namespace Module1;
    fillPlan();
    gFileName = QStringLiteral("old.klv");
    gCourseNum = 3;
    // Differs from the usual \"Clinic\" on purpose: the file name expected after the reset must
    // follow this preference and not a fixed default.
    gPrefs.holidays = QStringLiteral("KLVHolidays.txt");
    // A personal skip day that the reset has to drop. The check below looks for this schedule
    // only, so other entries may remain in the list.
    gUserHolidays.dateList.append(skipDay(2027, 1, 5));
    for (RegimenClass &c : gCourse)
        c.include = true;

    PlanDocuments::ResetPlan();

    QCOMPARE(gFileName, QString());
    QCOMPARE(PlanDocuments::PlanTitle(), QStringLiteral("Kalvora"));
    // The selected course is not part of the reset, so the index set above survives.
    QCOMPARE(gCourseNum, 3);
    QCOMPARE(gPatient.name, QString());
    QCOMPARE(gPatient.gender, QStringLiteral("M"));
    QCOMPARE(gDoctorName, QString());
    QCOMPARE(gPresetName, QStringLiteral("none"));
    QCOMPARE(gHolidaysFileName, QStringLiteral("KLVHolidays.txt"));
    for (const MyDateClass &e : gUserHolidays.dateList)
        QVERIFY(e.schedule != kHolidaySkipDay);
    QCOMPARE(gModel, 0);
    QVERIFY(!gInclProlif);
    QVERIFY(gGenericProlif);
    QCOMPARE(gPlotLastX, 50);
    // Only the first course stays included although all were switched on above. Names count from 1
    // and courseNum from 0, so gCourse[0] is \"Course #1\".
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(gCourse[i].include, i == 0);
        QCOMPARE(gCourse[i].name, QStringLiteral("Course #%1").arg(i + 1));
        QCOMPARE(gCourse[i].courseNum, i);
    }
    QCOMPARE(gAlt.name, QStringLiteral("Equivalent regimen"));
    QCOMPARE(gAlt.type, 0);
    // The three dose values must agree with each other: 30 fractions of 200 make 6000.
    QCOMPARE(gAlt.totalDose, 6000.0);
    QCOMPARE(gAlt.numFractions, 30);
    QCOMPARE(gAlt.RxFrac, 200.0);
    QCOMPARE(gAlt.doseRate, 0.0);
    QCOMPARE(gAlt.time, 0.0);
    QVERIFY(gAlt.matchTR);
    QVERIFY(gAlt.numDays > 0);
}

// Makes one row for each named setting. A setting that is not in newPlanTable() yields an invalid
// QVariant, which the test reads as \"must be kept\", so a setting newly added to the entries is
// covered without touching the table until a new plan is meant to change it.
void TestPlanDocuments::newPlanSetsItsSettingsAndKeepsTheRest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("reset"); // invalid: kept
    const QMap<QString, QVariant> table = newPlanTable();
    for (const NamedGlobals::Entry &e : NamedGlobals::entries()) {
        const QString name = QString::fromLatin1(e.name);
        if (name == QLatin1String("g2WeekOutlookStartDate"))
            continue; // follows the day the test runs
        QTest::newRow(e.name) << name << table.value(name);
    }
}

void TestPlanDocuments::newPlanSetsItsSettingsAndKeepsTheRest()
{
    QFETCH(QString, name);
    QFETCH(QVariant, reset);
    using namespace Module1;
    // The fixed values below must follow the scramble, which could otherwise overwrite them. The
    // table depends on both: the late effect has to be the shown one, and \"Clinic\" has to be the
    // preferred holiday file.
    NamedGlobals::scramble();
    gAcuteEffects = false;
    gPrefs.holidays = QStringLiteral("Clinic");
    // The start value has to differ from the expected one, or the row would pass even if
    // ResetPlan() never wrote the setting.
    if (reset.isValid())
        NamedGlobals::setAwayFrom(name, reset);
    // Read after all the preparation, so a kept setting is compared with what it held directly
    // before the reset.
    const QVariant before = NamedGlobals::value(name);

    PlanDocuments::ResetPlan();

    QCOMPARE(NamedGlobals::value(name), reset.isValid() ? reset : before);
}

void TestPlanDocuments::newPlanOutlookStartsToday()
{
    using namespace Module1;
    // Zero cannot match today's date in the last check, so a pass means that the reset wrote the
    // value.
    g2WeekOutlookStartDate = 0;
    PlanDocuments::ResetPlan();
    const DateTime start = DateTime::fromTotalSeconds(g2WeekOutlookStartDate);
    QCOMPARE(start.hour(), 12);
    QCOMPARE(start.minute(), 0);
    QCOMPARE(start.second(), 0);
    // Across midnight the reset may have seen the day before.
    const double today = DateTime::today12().TotalSeconds();
    QVERIFY(g2WeekOutlookStartDate == today || g2WeekOutlookStartDate == today - 86400);
}

void TestPlanDocuments::newPlanKeepsTheOtherEffect()
{
    using namespace Module1;
    // With the late effect shown, the reset changes the late ratio from 1.5 to 3.0 and its name to
    // \"none\". The acute values 7.5 and \"Skin\" belong to the hidden effect and stay, as does
    // the flag that chooses between them.
    gAcuteEffects = false;
    gABAcute = 7.5;
    gAcuteName = QStringLiteral("Skin");
    gABLate = 1.5;
    gLateName = QStringLiteral("Cord");
    PlanDocuments::ResetPlan();
    QCOMPARE(gABLate, 3.0);
    QCOMPARE(gLateName, QStringLiteral("none"));
    QCOMPARE(gABAcute, 7.5);
    QCOMPARE(gAcuteName, QStringLiteral("Skin"));
    QVERIFY(!gAcuteEffects);
}

void TestPlanDocuments::openSetsNameAndTitle()
{
    using namespace Module1;
    gPatient.name = QStringLiteral("Stored");
    const QString path = QDir(patientsFolder()).filePath(QStringLiteral("Stored_1.klv"));
    QVERIFY(writeFile(path, currentDocument()));
    // Clears the name that was just saved, so \"Stored\" can only come back through the file.
    PlanDocuments::ResetPlan();

    QVERIFY(PlanDocuments::OpenDocument(path));
    QCOMPARE(gPatient.name, QStringLiteral("Stored"));
    // The plan keeps the bare file name without its folder, and the title is built from it.
    QCOMPARE(gFileName, QStringLiteral("Stored_1.klv"));
    QCOMPARE(PlanDocuments::PlanTitle(), QStringLiteral("Kalvora: Stored_1.klv"));
}

void TestPlanDocuments::unreadableDocumentChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    // Tells the first two rows apart: both carry empty bytes, but only the second one puts a file
    // on disk.
    QTest::addColumn<bool>("create");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("not a document") << QByteArray("hello, this is text\n") << true;
    // Half of a real document begins like a valid one and then ends early, so reading can fail
    // after some fields have already been read. This is the case in which a partly loaded plan
    // could show.
    QByteArray cut = currentDocument();
    cut.truncate(cut.size() / 2);
    QTest::newRow("truncated document") << cut << true;
    QTest::newRow("4 096 zero bytes") << QByteArray(4096, '\0') << true;
    QTest::newRow("PNG signature")
        << QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000008") << true;
    const QByteArray negativeBytes = DocumentBytes::negativeHalfLife();
    // An empty result would silently turn this row into a second \"empty file\" row, so it is
    // ruled out before the row is added.
    QVERIFY(!negativeBytes.isEmpty());
    QTest::newRow("negative half-life") << negativeBytes << true;
}

void TestPlanDocuments::unreadableDocumentChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, create);
    using namespace Module1;
    fillPlan();
    gFileName = QStringLiteral("Current.klv");
    // Taken after the plan is filled and named. Comparing the whole byte image afterwards also
    // catches a change in fields that the test does not name.
    const QByteArray before = planBytes();
    const QString title = PlanDocuments::PlanTitle();
    const QString path = QDir(patientsFolder()).filePath(QStringLiteral("Bad.klv"));
    if (create)
        QVERIFY(writeFile(path, bytes));

    QVERIFY(!PlanDocuments::OpenDocument(path));
    QCOMPARE(gFileName, QStringLiteral("Current.klv"));
    QCOMPARE(PlanDocuments::PlanTitle(), title);
    QCOMPARE(planBytes(), before);
    // Exactly one message is expected per rejected document, the missing file included; init()
    // emptied the history before this row.
    QCOMPARE(Msg::history().size(), 1);
}

void TestPlanDocuments::plansAtTheEditorsLimitsReopen_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("highest");
    // The position in this array is the type number given to the row, so the order matters: index
    // 3 is LDR and index 4 the permanent implant, as exportCellsAgainstTheModels() also uses them.
    const char *const types[] = {"EBRT", "SRS", "HDR", "LDR", "permanent implant", "SBRT"};
    for (int type = 0; type < 6; ++type) {
        QTest::newRow(qPrintable(QStringLiteral("%1, lowest values").arg(types[type])))
            << type << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, highest values").arg(types[type])))
            << type << true;
    }
}

// Saves a plan full of extreme values, loads it into fresh globals and saves it again. Loading
// must succeed without a message, so a reader check stricter than the editor's limits would fail
// here.
void TestPlanDocuments::plansAtTheEditorsLimitsReopen()
{
    QFETCH(int, type);
    QFETCH(bool, highest);
    using namespace Module1;
    // The limits of the fields, their arrows and the biology dialog; the lowest ends also
    // take 0 for the alpha/beta ratios and transition doses of the biology panel.
    const auto extremes = [highest, type](RegimenClass &c) {
        c.type = type;
        c.include = true;
        c.totalDose = highest ? 99999.9 : 0;
        c.RxFrac = highest ? 9999.9 : 0;
        c.numFractions = highest ? 999 : 0;
        c.doseRate = highest ? 9999 : 0;
        c.time = highest ? 999 : 0;
        c.RBE = highest ? 999 : 0;
        c.Alpha = highest ? 99.999 : 0;
        c.Tpot = highest ? 999.999 : 0;
        c.Thalf = highest ? 99.999 : 0;
        c.k = highest ? 99.999 : 0;
        c.Tk = highest ? 99.99 : 0;
        c.Tgap = highest ? 999.99 : 0;
        c.LateRepair = highest ? 9.999 : 0;
        // The exponents are the fields whose lowest value is negative; the percentages below start
        // at 1 and not at 0.
        c.KLVdPower = highest ? 99.999 : -99.999;
        c.KLVTNPower = highest ? 99.999 : -99.999;
        c.doseRxPct = highest ? 999 : 1;
        c.doseTxPct = highest ? 999 : 1;
        // The two switches are set opposite to each other, so each is tested both on and off
        // across the two rows of a type.
        c.useK = highest;
        c.useLateRepair = !highest;
    };
    for (RegimenClass &c : gCourse)
        extremes(c);
    extremes(gAlt);
    for (bool acute : {true, false}) {
        SetABRatio(highest ? 99 : 0, acute);
        SetDTDose(highest ? 99 : 0, acute);
        SetGARatio(highest ? 99 : 0, acute);
    }
    gInclProlif = true;
    gGenericProlif = highest;
    gModel = highest ? 1 : 0;
    // Called before the save, so whatever it derives from the extreme values goes into the
    // document and has to be readable as well.
    PlanCore::HandleTRChanged();
    const QByteArray written = currentDocument();

    // Removes the extreme values from the globals, so the second save can only reproduce them if
    // LoadFile() restored them.
    InitGlobals();
    QDataStream in(written);
    QVERIFY(LoadFile(&in));
    // value(0) gives a default entry when the history is empty, so the failure text can be built
    // even when there is no message.
    QVERIFY2(Msg::history().isEmpty(), qPrintable(Msg::history().value(0).informative));
    // Equal bytes mean that no value was clamped, rounded or dropped on its way through the
    // reader.
    QCOMPARE(currentDocument(), written);
}

void TestPlanDocuments::openPatientDocumentOnlyInsideTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("not there") << QStringLiteral("Nobody.klv");
    QTest::newRow("parent folder") << QStringLiteral("../Outside.klv");
    // A placeholder: the temporary directory does not exist yet while the rows are made, so the
    // test replaces this with the real absolute path.
    QTest::newRow("absolute path") << QStringLiteral("<outside>");
    QTest::newRow("sub-folder") << QStringLiteral("sub/Inside.klv");
    QTest::newRow("empty") << QString();
    QTest::newRow("folder itself") << QStringLiteral(".");
}

void TestPlanDocuments::openPatientDocumentOnlyInsideTheFolder()
{
    QFETCH(QString, name);
    if (name == QStringLiteral("<outside>"))
        name = m_dir->filePath(QStringLiteral("Outside.klv"));
    using namespace Module1;
    gPatient.name = QStringLiteral("Elsewhere");
    const QByteArray doc = currentDocument();
    // Readable documents are placed at the outside and sub-folder paths, so those rows are refused
    // because of the name and not because the file is missing or damaged.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("Outside.klv")), doc));
    QDir(patientsFolder()).mkdir(QStringLiteral("sub"));
    QVERIFY(writeFile(QDir(patientsFolder()).filePath(QStringLiteral("sub/Inside.klv")), doc));

    PlanDocuments::ResetPlan();
    gFileName = QStringLiteral("Current.klv");
    QVERIFY(!PlanDocuments::OpenPatientDocument(name));
    QCOMPARE(gFileName, QStringLiteral("Current.klv"));
    // The reset left the name empty and the documents carry \"Elsewhere\", so an empty name shows
    // that nothing was loaded.
    QCOMPARE(gPatient.name, QString());

    // A bare name of the folder does open.
    QVERIFY(writeFile(QDir(patientsFolder()).filePath(QStringLiteral("Here.klv")), doc));
    QVERIFY(PlanDocuments::OpenPatientDocument(QStringLiteral("Here.klv")));
    QCOMPARE(gFileName, QStringLiteral("Here.klv"));
    QCOMPARE(gPatient.name, QStringLiteral("Elsewhere"));
}

// An empty expected name means that the row has no fixed result and is only held to the general
// rules for file names. In the row without fields, the name becomes \"Unknown\", today's date
// stands in for the ID, the site becomes \"unknown site\", and the revision is left out together
// with its underscore.
void TestPlanDocuments::databaseImageIsNamedAfterItsPatient_data()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("revision");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all fields") << "Doe"
                                << "123"
                                << "Prostate"
                                << "2"
                                << "Doe_123_Prostate_2.klv";
    QTest::newRow("empty fields") << ""
                                  << ""
                                  << ""
                                  << "" << QStringLiteral("Unknown_%1_unknown site.klv").arg(today);
    QTest::newRow("folder separators") << "../../etc/passwd"
                                       << "1/2"
                                       << "a\\b"
                                       << "" << QString();
    QTest::newRow("leading dots") << "..hidden"
                                  << "7"
                                  << "Lung"
                                  << "" << QString();
}

void TestPlanDocuments::databaseImageIsNamedAfterItsPatient()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, site);
    QFETCH(QString, revision);
    QFETCH(QString, expected);
    using namespace Module1;
    gPatient.name = name;
    gPatient.ID = id;
    gPatient.site = site;
    gPatient.revision = revision;
    // The image is made from the fields set above, before the reset clears them, just as a stored
    // document would carry them.
    const QByteArray image = currentDocument();
    PlanDocuments::ResetPlan();

    QVERIFY(PlanDocuments::OpenDatabaseImage(image));
    // The patient's name is loaded unchanged, even with slashes or leading dots; only the file
    // name derived from it has to be cleaned.
    QCOMPARE(gPatient.name, name);
    if (!expected.isEmpty())
        QCOMPARE(gFileName, expected);
    // The name must be the one the program would itself suggest for the plan now loaded.
    QCOMPARE(gFileName, DefaultDocumentName());
    // One component that stays inside the patients folder.
    QVERIFY(!gFileName.contains(QLatin1Char('/')));
    QVERIFY(!gFileName.contains(QLatin1Char('\\')));
    QVERIFY(!gFileName.startsWith(QLatin1Char('.')));
    QVERIFY(gFileName.endsWith(QStringLiteral(".klv")));
    QVERIFY(!Paths::childPath(patientsFolder(), gFileName).isEmpty());
    QCOMPARE(PlanDocuments::PlanTitle(), QStringLiteral("Kalvora: ") + gFileName);
    // The image is not left in the patients folder.
    QVERIFY(!QFileInfo::exists(
        QDir(patientsFolder()).filePath(QLatin1String(PlanDocuments::kTempImageName))));
}

// Saves one plan, makes a different one the open plan, and scans the first. The values differ on
// purpose: course 2 has 17 fractions in the file and 5 in the open plan, so a mix-up of plan and
// buffers would show.
void TestPlanDocuments::scanLeavesThePlanAndClearsItsBuffers()
{
    using namespace Module1;
    fillPlan();
    gPatient.name = QStringLiteral("Scanned");
    gPatient.ID = QStringLiteral("S-1");
    gDoctorName = QStringLiteral("Dr Scan");
    gCourse[2].numFractions = 17;
    gUserHolidays.dateList = {skipDay(2027, 4, 1), skipDay(2027, 4, 2)};
    const QString path = QDir(patientsFolder()).filePath(QStringLiteral("Scanned.klv"));
    QVERIFY(writeFile(path, currentDocument()));

    // A different open plan, and stale buffers.
    InitGlobals();
    gPatient.name = QStringLiteral("Open");
    gCourse[2].numFractions = 5;
    gUserHolidays.dateList = {skipDay(2028, 1, 1)};
    const QByteArray before = planBytes();
    gTempPatientID = QStringLiteral("stale");
    // A leftover entry that the scan must drop: kept, it would make three holidays instead of the
    // two in the file.
    gTempHolidays.dateList = {skipDay(2029, 9, 9)};

    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY(PlanDocuments::ScanDocument(path));
        QCOMPARE(gTempPatientName, QStringLiteral("Scanned"));
        QCOMPARE(gTempPatientID, QStringLiteral("S-1"));
        QCOMPARE(gTempDoctorName, QStringLiteral("Dr Scan"));
        QCOMPARE(gTempCourse[2].numFractions, 17);
        // Cleared first: the second pass does not collect the holidays again.
        QCOMPARE(gTempHolidays.dateList.size(), 2);
        QCOMPARE(gTempHolidays.dateList[0].month, 4);
    }
    QCOMPARE(planBytes(), before);
    QCOMPARE(gPatient.name, QStringLiteral("Open"));
}

void TestPlanDocuments::scanOldVersions()
{
    using namespace Module1;
    fillPlan();
    const QByteArray v104 = [] {
        Builder b(104);
        for (int i = 0; i < b.records.size(); ++i)
            b.records[i].numFractions = 40 + i;
        return b.bytes();
    }();
    const QByteArray v107 = Builder(107).bytes();
    // Both old documents are complete by now, so resetting the globals does not alter them.
    InitGlobals();
    const QByteArray before = planBytes();

    gTempPatientID = QStringLiteral("stale");
    gTempHolidays.dateList = {skipDay(2029, 9, 9)};
    gTempCourse[5].numFractions = 99;
    // QBuffer needs an array it may modify, and v104 is const.
    QByteArray copy = v104;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    QVERIFY(PlanDocuments::LoadFileScan(&s));
    // The scan closes the stream's device itself, so a caller cannot go on reading from it
    // afterwards.
    QVERIFY(!buffer.isOpen());
    // This version holds neither an ID nor holidays, so the stale values must be gone through
    // clearing and not through being overwritten.
    QCOMPARE(gTempPatientID, QString());
    QVERIFY(gTempHolidays.dateList.isEmpty());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(gTempCourse[i].numFractions, 40 + i);
    QCOMPARE(gTempCourse[5].numFractions, 30); // cleared, the document has no such record

    const QString path = QDir(patientsFolder()).filePath(QStringLiteral("v107.klv"));
    QVERIFY(writeFile(path, v107));
    QVERIFY(PlanDocuments::ScanDocument(path));
    QCOMPARE(gTempCourse[7].numFractions, 107); // the last of records 8..15
    // Slot 7 ends up with record 15, which is 7 + 8: the second eight records replace the first
    // eight in the buffers.
    QCOMPARE(gTempCourse[7].courseNum, 15);
    QCOMPARE(planBytes(), before);
}

void TestPlanDocuments::scanFailures()
{
    using namespace Module1;
    QVERIFY(!PlanDocuments::LoadFileScan(nullptr));

    const QByteArray before = planBytes();
    QByteArray cut = currentDocument();
    cut.truncate(cut.size() / 2);
    const QString damaged = QDir(patientsFolder()).filePath(QStringLiteral("Cut.klv"));
    QVERIFY(writeFile(damaged, cut));
    // A stale name shows that the buffers are cleared even when the scan fails, so a caller does
    // not see the previous patient's data.
    gTempPatientName = QStringLiteral("stale");
    QVERIFY(!PlanDocuments::ScanDocument(damaged));
    QCOMPARE(gTempPatientName, QString());

    // A code of 101 or below is no plan document (zeros, a picture): false, buffers cleared.
    for (const QByteArray &bytes : {QByteArray::fromHex("00000065"), QByteArray(4096, '\0'),
                                    QByteArray::fromHex("89504e470d0a1a0a")}) {
        // The code is the first four bytes, high byte first: 0x00000065 is 101, the zero bytes
        // give 0, and 0x89504e47 has its top bit set, so it is negative as a signed 32-bit number.
        const QString old = QDir(patientsFolder()).filePath(QStringLiteral("Old.klv"));
        QVERIFY(writeFile(old, bytes));
        gTempPatientName = QStringLiteral("stale");
        QVERIFY(!PlanDocuments::ScanDocument(old));
        QCOMPARE(gTempPatientName, QString());
        QCOMPARE(planBytes(), before);
    }

    // A FIFO or a device named like a document is refused at once, not waited on.
    const QString fifo = QDir(patientsFolder()).filePath(QStringLiteral("Pipe.klv"));
    // Opening a FIFO for reading normally blocks until someone writes to it, and /dev/zero never
    // ends, so these two checks would hang rather than fail if the scan tried to read them.
    QVERIFY(FileFaults::makeFifo(fifo));
    gTempPatientName = QStringLiteral("stale");
    QVERIFY(!PlanDocuments::ScanDocument(fifo));
    QCOMPARE(gTempPatientName, QString());
    QVERIFY(!PlanDocuments::ScanDocument(QStringLiteral("/dev/zero")));
    QCOMPARE(planBytes(), before);
}

void TestPlanDocuments::scanKeepsRecordsAsStored_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("103, exponents not stored") << 103;
    QTest::newRow("105, no patient ID") << 105;
    QTest::newRow("106") << 106;
    QTest::newRow("113") << 113;
    QTest::newRow("127") << 127;
    QTest::newRow("131") << 131;
    QTest::newRow("138") << 138;
    // The cast is needed because Qt Test requires the value to have exactly the type of its
    // column.
    QTest::newRow("current") << int(VersionCode);
}

// Builds a document of the given version, scans it, and expects the raw record values in the
// buffers, without the conversions the full reader applies to old versions.
void TestPlanDocuments::scanKeepsRecordsAsStored()
{
    using namespace Module1;
    QFETCH(int, version);
    fillPlan();
    gPatient.name = QStringLiteral("Scanned");
    gPatient.ID = QStringLiteral("S-7");
    gDoctorName = QStringLiteral("Dr Scan");
    gUserHolidays.dateList = {skipDay(2027, 4, 1)};
    // The builder takes the patient, doctor and holidays from the globals, so they are set before,
    // and the bytes are taken before InitGlobals() below.
    Builder b(version);
    for (int i = 0; i < b.records.size(); ++i) {
        b.records[i].numFractions = 60 + i;
        b.records[i].KLVdPower = 2.25; // the full reader puts the old exponent here up to 103
        b.records[i].startDate = DateTime::fromTotalSeconds(0); // and today here
    }
    // A damaged data-point count after the holidays; the scan stops before it.
    b.pointCount = KLVDocument::kMaxDataPoints + 1;
    const QByteArray bytes = b.bytes();
    // For versions above 125 the full reader is shown to reject these bytes, which proves that the
    // bad count is really there and that the scan succeeds only because it stops earlier.
    if (version > 125) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QDataStream s(&buffer);
        KLVDocument full;
        QVERIFY(full.read(s) != KLVDocument::ReadStatus::Ok);
    }

    InitGlobals();
    const QByteArray before = planBytes();
    const QString path = QDir(patientsFolder()).filePath(QStringLiteral("Scan.klv"));
    QVERIFY(writeFile(path, bytes));
    QVERIFY(PlanDocuments::ScanDocument(path));
    QCOMPARE(gTempPatientName, QStringLiteral("Scanned"));
    QCOMPARE(gTempDoctorName, QStringLiteral("Dr Scan"));
    // The patient ID is stored from version 106 and the holidays from 105. The row for 105
    // therefore expects one holiday but no ID, and the row for 103 neither.
    QCOMPARE(gTempPatientID, version > 105 ? QStringLiteral("S-7") : QString());
    QCOMPARE(gTempHolidays.dateList.size(), version > 104 ? 1 : 0);
    // A version may hold fewer than eight records, and only eight slots are compared here.
    const int records = std::min(int(b.records.size()), 8);
    for (int i = 0; i < records; ++i) {
        QCOMPARE(gTempCourse[i].numFractions, 60 + i);
        QCOMPARE(gTempCourse[i].KLVdPower, 2.25);
        QCOMPARE(gTempCourse[i].startDate.TotalSeconds(), 0.0);
        QCOMPARE(gTempCourse[i].courseNum, i);
    }
    QCOMPARE(planBytes(), before);
}

void TestPlanDocuments::exportLayout()
{
    const QStringList lines = PlanDocuments::BEDTableLines();
    // One header line and 50 rows for 1 to 50 fractions; likewise each line has one label and 50
    // doses in steps of 20, so header[k] is 20 x k and the last one is 1000.
    QCOMPARE(lines.size(), 51);
    const QStringList header = lines[0].split(QLatin1Char('\t'));
    QCOMPARE(header.size(), 51);
    QCOMPARE(header[0], QStringLiteral("NumF|DpF"));
    QCOMPARE(header[1], QStringLiteral("20.00"));
    QCOMPARE(header[2], QStringLiteral("40.00"));
    QCOMPARE(header[50], QStringLiteral("1000.00"));
    for (int n = 1; n <= 50; ++n) {
        const QStringList row = lines[n].split(QLatin1Char('\t'));
        QCOMPARE(row.size(), 51);
        QCOMPARE(row[0], QString::number(n));
        // A filled last cell shows that the row really reaches column 50 and does not just end in
        // tabs.
        QVERIFY(!row[50].isEmpty());
    }

    const QString path = m_dir->filePath(QLatin1String(PlanDocuments::kBEDExportName));
    // Existing text at the target shows that the export replaces the file: anything left over
    // would break the exact comparison below.
    QVERIFY(writeFile(path, "old contents"));
    QVERIFY(PlanDocuments::ExportBEDTable(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestPlanDocuments::exportCellsAgainstTheModels()
{
    using namespace Module1;
    gModel = 0;
    gInclProlif = false;
    gAcuteEffects = false;
    gLQModeLate = 0;
    gABLate = 3.0;
    // The table is made for the selected course, so the changes below go to gCourse[1] and not to
    // the first course.
    gCourseNum = 1;
    gCourse[1].Init(1);
    gCourse[1].type = 0;
    gCourse[1].RBE = 1.0;

    // EBRT: n d (1 + d / ab) in Gy, at the dose per fraction of the header.
    QStringList lines = PlanDocuments::BEDTableLines();
    auto cell = [&lines](int n, int k) { return lines[n].split(QLatin1Char('\t'))[k + 1]; };
    // 0.2 x 1.0667 is 0.2133, and the format writes no zero before the decimal point. The next two
    // are 60 x (1 + 2 / 3) = 100 and 500 x (1 + 10 / 3) = 2166.67.
    QCOMPARE(cell(1, 0), QStringLiteral(".21")); // 0.2 x (1 + 0.2 / 3)
    QCOMPARE(cell(30, 9), QStringLiteral("100.00")); // 30 x 2 Gy
    QCOMPARE(cell(50, 49), QStringLiteral("2166.67")); // 50 x 10 Gy

    // Acute tissue changes the values, not the layout.
    gAcuteEffects = true;
    gLQModeAcute = 0;
    gABAcute = 10.0;
    lines = PlanDocuments::BEDTableLines();
    // The same 60 Gy with a ratio of 10 instead of 3: 60 x (1 + 2 / 10) = 72.
    QCOMPARE(cell(30, 9), QStringLiteral("72.00"));

    // LDR: n times the one-fraction BED of the model.
    gCourse[1].type = 3;
    gCourse[1].doseRate = 60;
    gCourse[1].time = 10;
    lines = PlanDocuments::BEDTableLines();
    RegimenClass ref;
    ref.Init(0);
    gCourse[1].Copy(ref, true);
    // These are the values of the cell compared below: 4 fractions in column 14, which is 20 x 15
    // = 300 cGy, so 1200 in total.
    ref.numFractions = 4;
    ref.RxFrac = 300;
    ref.totalDose = 1200;
    const double ldr = 4 * CalcBEDLDR(ref, 10.0);
    // Makes sure that a real value is compared; two results of zero would agree without proving
    // anything.
    QVERIFY(ldr > 1.0);
    QCOMPARE(cell(4, 14), Format(ldr, QStringLiteral("####.00")));

    // A permanent implant does not depend on the row or column.
    gCourse[1].type = 4;
    gCourse[1].isotope = 125;
    gCourse[1].doseRate = 7;
    lines = PlanDocuments::BEDTableLines();
    const QString first = cell(1, 0);
    QVERIFY(!first.isEmpty());
    // Samples 48 cells: rows 1, 8, up to 50, and columns 0, 9, up to 45, so the first and last
    // rows are both included.
    for (int n = 1; n <= 50; n += 7)
        for (int k = 0; k < 50; k += 9)
            QCOMPARE(cell(n, k), first);

    // The table is computed on a copy: the plan is untouched.
    QCOMPARE(gCourse[1].type, 4);
    // The course still has its initial 30 fractions of 200, although the table went through 50
    // fractions of up to 1000.
    QCOMPARE(gCourse[1].numFractions, 30);
    QCOMPARE(gCourse[1].RxFrac, 200.0);
}

void TestPlanDocuments::exportIgnoresIsodosePercentages()
{
    using namespace Module1;
    gCourseNum = 0;
    // The reference table is taken before the percentages change. If 80 or 95 entered the
    // calculation, the second table would differ; the last check shows that the export did not
    // achieve this by changing the plan's own percentage.
    const QStringList plain = PlanDocuments::BEDTableLines();
    gCourse[0].doseRxPct = 80;
    gCourse[0].doseTxPct = 95;
    QCOMPARE(PlanDocuments::BEDTableLines(), plain);
    QCOMPARE(gCourse[0].doseRxPct, 80.0);
}

void TestPlanDocuments::exportWriteFailure()
{
    // The parent folder does not exist, so the file cannot be opened. The export must return false
    // with one message and must not create the path.
    const QString path = m_dir->filePath(QStringLiteral("no such folder/KLVBED.txt"));
    QVERIFY(!PlanDocuments::ExportBEDTable(path));
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(!QFileInfo::exists(path));
}

void TestPlanDocuments::recentListOrderAndLimit()
{
    const QDir folder(patientsFolder());
    // Lies 30 days back, so the entries made later with the current time are newer than all the
    // listed files and would come first if they were not filtered out.
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    // Written in an order unlike their times.
    for (int i = 0; i < 25; ++i) {
        // 7 and 25 share no factor, so the ages run 0, 7, 14, 21, 3 and so on without repeats. The
        // age is also the number in the file name, so P00 is the newest.
        const int age = (i * 7) % 25; // 0..24, each once
        const QString path
            = folder.filePath(QStringLiteral("P%1.klv").arg(age, 2, 10, QLatin1Char('0')));
        QVERIFY(writeFile(path, "x"));
        QFile f(path);
        // ReadWrite keeps the content and gives the open handle that setFileTime() needs. The time
        // is set after the write, which would otherwise replace it with the current one.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(base.addSecs(-3600 * age), QFileDevice::FileModificationTime));
    }
    // Newer than all of them, but not listed.
    for (const char *name : {".hidden.klv", "notes.txt", "P99.klv.bak"})
        QVERIFY(writeFile(folder.filePath(QLatin1String(name)), "x"));
    // A folder whose name ends like a document must not be listed either.
    QVERIFY(folder.mkdir(QStringLiteral("Folder.klv")));

    const QStringList recent = PlanDocuments::RecentPatientDocuments();
    // Of the 25 documents the 20 newest remain, newest first, so P20 to P24 are cut off.
    QCOMPARE(recent.size(), 20);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(recent[i], QStringLiteral("P%1.klv").arg(i, 2, 10, QLatin1Char('0')));
}

void TestPlanDocuments::recentListMissingFolder()
{
    QVERIFY(PlanDocuments::RecentDocumentsIn(m_dir->filePath(QStringLiteral("none"))).isEmpty());
    // Qt takes an empty path for the current directory, whose files must not appear here. The last
    // check covers a patients folder that exists but is empty.
    QVERIFY(PlanDocuments::RecentDocumentsIn(QString()).isEmpty());
    QVERIFY(PlanDocuments::RecentPatientDocuments().isEmpty());
}

// The moc output is included after this because the Q_OBJECT class is defined in this source file,
// and the generated code needs the full class definition before it.
KALVORA_TEST(TestPlanDocuments)
#include "tst_plan_documents.moc"

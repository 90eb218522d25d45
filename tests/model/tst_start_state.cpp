/*
 * Checks what InitGlobals leaves behind in the global settings, records and constant tables.
 * Before a case runs, init() fills those globals with foreign values and then calls InitGlobals,
 * so a pass shows that a value was assigned and not merely left over from static initialisation.
 * Plain settings go through NamedGlobals by name and are held against startTable(), while records,
 * lists and colours are compared directly. The cases share the globals and some write to them,
 * which works because init() runs the initialiser again before the next case or data row.
 */
#include "common/NamedGlobals.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "model/Module1.h"

#include <QColor>
#include <QSet>
#include <cmath>
#include <numbers>

using namespace Module1;

namespace {

// The value of every plain setting right after InitGlobals.
QList<QPair<QString, QVariant>> startTable()
{
    // clang-format off
    return {
        {"gModel", 0},
        {"gAcuteEffects", true},
        {"gInclProlif", false},
        {"gGenericProlif", true},
        {"gABAcute", 10.0},
        {"gABLate", 3.0},
        {"gLQModeAcute", 0},
        {"gLQModeLate", 0},
        {"gDTAcute", 20.0},
        {"gDTLate", 6.0},
        {"gUse2ABAcute", true},
        {"gUse2ABLate", true},
        {"gDTkAcute", 1.0},
        {"gDTkLate", 1.0},
        {"gGARatioAcute", 5.0},
        {"gGARatioLate", 5.0},
        {"gUseTangentAcute", true},
        {"gUseTangentLate", true},
        {"gAcuteName", QStringLiteral("none")},
        {"gLateName", QStringLiteral("none")},
        {"gPresetName", QStringLiteral("none")},
        {"gHolidaysFileName", QStringLiteral("USA")},
        {"gIgnoreHolidays", false},
        {"gTDindex", -1},
        {"gTDColumn", 5},
        {"gTDDosePerFraction", 180.0},
        {"gListNTTasBED", false},
        {"gCourseNum", 0},
        {"gAcuteBED", 0.0},
        {"gLateBED", 0.0},
        {"gAcutePC", 0.0},
        {"gLateRC", 0.0},
        {"gKLV", 0.0},
        {"gTotalAcutePC", 0.0},
        {"gTotalLatePC", 0.0},
        {"gTotalNumFractions", 0},
        {"gTotalDose", 0.0},
        {"gTotalDays", 0},
        {"gPatient.name", QString()},
        {"gPatient.ID", QString()},
        {"gPatient.gender", QStringLiteral("M")},
        {"gPatient.emailOK", true},
        {"gDoctorName", QString()},
        {"gPlannerName", QString()},
        {"gResidentName", QString()},
        {"gFileName", QString()},
        {"gUserCanceled", false},
        {"gCalendarDirty", false},
        {"gBiologyDirty", false},
        {"gFileDataValid", false},
        {"gNumAcute", 0},
        {"gNumLate", 0},
        {"gPrefsLoaded", false},
        {"gRVPrefsLoaded", false},
        {"gWindowsStatesLoaded", false},
        {"gPrefsListIndex", 0},
        {"gBufferNumLines", 0},
        {"gBufferOffset", 0},
        {"gREALSQLConnected", false},
        {"gREALSQLServerConnected", false},
        {"gConnectionID", QString()},
        {"gConnectionAddress", QString()},
        {"gConnectionUsername", QString()},
        {"gMailSent", false},
        {"gWhichPlot", 0},
        {"gPlotWidth", 500},
        {"gPlotHeight", 500},
        {"gPlotFirstX", 0},
        {"gPlotLastX", 50},
        {"gPlotXmajorIncr", 5},
        {"gPlotYmajorIncr", 0},
        {"gPlotAutoY", true},
        {"gPlotLowY", 0.0},
        {"gPlotHiY", 200.0},
        {"gPlotDivisions", 10},
        {"gPlotAutoX", false},
        {"gPlotXmajor", true},
        {"gPlotXminor", true},
        {"gPlotYmajor", true},
        {"gPlotYminor", true},
        {"gPlotLegend", true},
        {"gPlotAcute", true},
        {"gPlotLate", true},
        {"gPlotDRF", false},
        {"gPlotLateFactor", 1.0},
        {"gPlotDpF", false},
        {"gPlotLQ", true},
        {"gPlotLQL", true},
        {"gPlotLQLX", true},
        {"gPlotAlpha", true},
        {"gPlotBeta", true},
        {"gPlotN", false},
        {"gPlotDataPoints", false},
        {"gAcuteHeavy", false},
        {"gLateHeavy", false},
        {"gAcute2Heavy", false},
        {"gLate2Heavy", false},
        {"gAcuteDashed", false},
        {"gLateDashed", false},
        {"gAcute2Dashed", false},
        {"gLate2Dashed", false},
        {"gPlotNTCPasBED", true},
        {"gNumYLogs", 12},
        {"gNumXLogs", 2},
        {"gIsoEffectTDmax", 100.0},
        {"gIsoEffectDpFmax", 100.0},
        {"gPlotPic", false},
        {"gSrcLeft", 0},
        {"gSrcTop", 0},
        {"gSrcWidth", 500},
        {"gSrcHeight", 500},
        {"gDestLeft", 0.0},
        {"gDestTop", 0.0},
        {"gDestWidth", 1.0},
        {"gDestHeight", 1.0},
        {"gFontName", QStringLiteral("System")},
        {"gFontSizeIndex", 0},
        {"gWhichPreview", 0},
        {"gSaveLandscape", false},
        {"gPrintSettings", QString()},
        {"gPageLeft", 0},
        {"gPageRight", 0},
        {"gPageTop", 0},
        {"gPageBottom", 0},
        {"gLeftMargin", 0},
        {"gRightMargin", 0},
        {"gTopMargin", 0},
        {"gBottomMargin", 0},
        {"gCalendarFontName", QStringLiteral("System")},
        {"gCalendarFontSizeIndex", 0},
        {"gAuto2WeekOutlook", true},
        {"gSecondsPerDay", 86400.0},
        {"gD2R", 3.14159 / 180},
        {"gGray", 240},
        {"gRegimenClipboardValid", false},
        {"gPlotDataIndex", 0},
        {"gNumPresets", 0},
    };
    // clang-format on
}

// Checked on its own: it follows the day the test runs.
const QString kOutlookStart = QStringLiteral("g2WeekOutlookStartDate");

// What a run leaves in the records and tables, so a record the initialiser forgets shows.
void scrambleRecords()
{
    // Three days in an alternating pattern differ from the Monday to Friday week the courses must
    // start with. If the courses took their week from leftover preferences, they would show 3 days
    // here and not 5.
    gPrefs.TxDaysPerWk = 3;
    gPrefs.dayEnabled = {true, false, true, false, true, false, true};
    // One course from each array and the two single records stand for the rest. The values match
    // no expected start value: courseNum 6 against 3 or 0, and 11 fractions against 30.
    for (RegimenClass *c : {&gCourse[3], &gTempCourse[3], &gAlt, &gRegimenClipboard}) {
        c->courseNum = 6;
        c->name = QStringLiteral("left over");
        c->bColor = QColor(1, 2, 3);
        c->numFractions = 11;
    }
    // Start-up expects include to be false throughout gCourse, so one course is switched on to
    // prove the flag is cleared.
    gCourse[0].include = true;
    // These lists get lengths other than the expected ones, for example two points against nine.
    // An initialiser that appended to a list would leave the old entries in front and fail the
    // comparison.
    gXData = {5, 6};
    gYData = {0.5, 0.25};
    gCourseName = {QStringLiteral("X")};
    gCourseMenuToType = {9};
    // Start-up expects 16 sets with just set 0 enabled. Growing this list from 3 to 16 without
    // resetting it would keep set 2 enabled, which isoEffectSets() catches.
    gIsoEffectPlotData = QList<IsoEffectClass>(3);
    gIsoEffectPlotData[2].enable = true;
    // One holiday and one preset are added because both lists must be empty after start-up.
    gUserHolidays.dateList.append(MyDateClass());
    gPresets.append(PresetClass());
}

// Turns a colour into text such as "255, 255, 224", so a failed comparison prints readable
// numbers. Alpha is left out, whereas comparing two QColor values directly takes it into account.
QString rgb(const QColor &c)
{
    return QStringLiteral("%1, %2, %3").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

// The state right after InitGlobals and the constant tables it fills. Every case starts from
// scrambled globals, so a value the initialiser forgets shows.
class TestStartState : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test calls init() before each test function and again for each data row. InitGlobals
        // has to come last, because the two calls before it overwrite what it sets.
        NamedGlobals::scramble();
        scrambleRecords();
        InitGlobals();
    }

    void startValues_data();
    void startValues();
    void startTableCoversEverySetting();
    void planDatesAreTodayAtNoon();
    void degreesUseFiveDecimalPi();

    void menuMapsAreInverses_data();
    void menuMapsAreInverses();
    void menuIndexesBeyondTheTypesGiveEBRT();
    void unknownCourseTypesHaveNoName();
    void nameAndSizeTables();
    void dataPoints();
    void colourTables();

    void planCourses();
    void temporaryCoursesAreApartFromThePlan();
    void coursesKeepTheStartWeekWhenPreferencesChange();
    void equivalentCourse();
    void courseClipboard();
    void isoEffectSets();
    void holidayListsCarryMonthNames();
};

void TestStartState::startValues_data()
{
    // Makes one row per setting, tagged with the setting's name so that a failure points straight
    // at it. QVariant lets bool, integer, double and string values share a single column.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    for (const auto &[name, expected] : startTable())
        QTest::newRow(qPrintable(name)) << name << expected;
}

void TestStartState::startValues()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    // The expected value is passed along because a scrambled setting could happen to equal it, and
    // the comparison would then prove nothing. InitGlobals must run again afterwards, since the
    // run in init() came before this change.
    NamedGlobals::setAwayFrom(name, expected);
    InitGlobals();
    QCOMPARE(NamedGlobals::value(name), expected);
}

void TestStartState::startTableCoversEverySetting()
{
    // Walks from the NamedGlobals entries to the table, so a setting registered there without a
    // start value fails here by name. The outlook date is let through because its value depends on
    // the day, and planDatesAreTodayAtNoon() checks it.
    QSet<QString> listed;
    for (const auto &row : startTable())
        listed.insert(row.first);
    for (const NamedGlobals::Entry &e : NamedGlobals::entries()) {
        const QString name = QString::fromLatin1(e.name);
        QVERIFY2(listed.contains(name) || name == kOutlookStart,
                 qPrintable(name + QStringLiteral(" has no start value in the table")));
    }
}

void TestStartState::planDatesAreTodayAtNoon()
{
    // Across midnight the initialiser's day is the one before: run it again on today's.
    if (gMinStartDate.TotalSeconds() != DateTime::today12().TotalSeconds())
        InitGlobals();
    // Noon is a fixed moment, so exact equality holds however long the test takes within one day.
    // The hour, minute and second are checked separately, which pins down noon itself and not just
    // agreement with today12().
    QCOMPARE(gMinStartDate.TotalSeconds(), DateTime::today12().TotalSeconds());
    QCOMPARE(gMinStartDate.hour(), 12);
    QCOMPARE(gMinStartDate.minute(), 0);
    QCOMPARE(gMinStartDate.second(), 0);
    // An empty plan starts and ends at the same moment. The outlook start is kept as a count of
    // seconds, so it is compared with TotalSeconds() and not with the date object.
    QCOMPARE(gMaxEndDate.TotalSeconds(), gMinStartDate.TotalSeconds());
    QCOMPARE(g2WeekOutlookStartDate, gMinStartDate.TotalSeconds());
}

void TestStartState::degreesUseFiveDecimalPi()
{
    // 3.14159 / 180 is about 0.0174532778 and full pi gives about 0.0174532925, a difference of
    // roughly 1.47e-8. The tolerance of 1e-8 lies below that, so swapping in a more exact pi fails
    // the second and third checks.
    QCOMPARE(gD2R, 3.14159 / 180);
    QVERIFY(std::fabs(gD2R - std::numbers::pi / 180) > 1e-8);
    QCOMPARE_NEAR(gD2R, 0.017453277, 1e-8);
}

void TestStartState::menuMapsAreInverses_data()
{
    // A row pairs a menu position with the name it must lead to. The same number serves again as a
    // type code in the reverse check, which works because both run from 0 to 5.
    QTest::addColumn<int>("menu");
    QTest::addColumn<QString>("typeName");
    // The modality menus list the types in this order.
    QTest::newRow("menu 0") << 0 << "EBRT";
    QTest::newRow("menu 1") << 1 << "SBRT";
    QTest::newRow("menu 2") << 2 << "SRS";
    QTest::newRow("menu 3") << 3 << "HDR";
    QTest::newRow("menu 4") << 4 << "LDR";
    QTest::newRow("menu 5") << 5 << "Perm";
}

void TestStartState::menuMapsAreInverses()
{
    QFETCH(int, menu);
    QFETCH(QString, typeName);
    // Follows the chain from menu position to type code to name, then maps the code back. Checking
    // the name matters: two maps could undo each other perfectly and still put the wrong type at a
    // menu position.
    const qint32 type = gCourseMenuToType.at(menu);
    QCOMPARE(gCourseName.at(type), typeName);
    QCOMPARE(gCourseTypeToMenu.at(type), menu);
    // And the other way round, from the type code.
    QCOMPARE(gCourseMenuToType.at(gCourseTypeToMenu.at(menu)), menu);
}

void TestStartState::menuIndexesBeyondTheTypesGiveEBRT()
{
    QCOMPARE(gCourseMenuToType.size(), 16);
    QCOMPARE(gCourseTypeToMenu.size(), 16);
    // Six types are in use, and entries 6 to 15 pad both tables with 0. An index such as 9
    // therefore leads to menu position 0, the EBRT entry, and does not run off the end of the
    // list.
    for (int i = 6; i < 16; ++i) {
        QCOMPARE(gCourseMenuToType.at(i), 0);
        QCOMPARE(gCourseTypeToMenu.at(i), 0);
    }
}

void TestStartState::unknownCourseTypesHaveNoName()
{
    QCOMPARE(gCourseName.size(), 16);
    // The padding is a visible question mark and not an empty string, so a course with an unknown
    // type still shows something where its name belongs.
    for (int i = 6; i < 16; ++i)
        QCOMPARE(gCourseName.at(i), QStringLiteral("?"));
}

void TestStartState::nameAndSizeTables()
{
    // Index 0 is LQ, the mode both tissue settings start with, and the last entry is the
    // placeholder for an unknown mode. In the next table eight numbers are followed by six zeros,
    // making 14 entries.
    QCOMPARE(gLQModeName, (QList<QString> {"LQ", "LQ-L", "?"}));
    QCOMPARE(gIsotope, (QList<qint32> {60, 103, 125, 137, 192, 198, 222, 226, 0, 0, 0, 0, 0, 0}));
    // Months count from 1, so index 0 is a filler in both the length and the name table. February
    // is 28 here; a leap day has to be added by whoever reads the table.
    QCOMPARE(gMonthLen, (QList<qint32> {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}));
    QCOMPARE(gMonthName.size(), 13);
    QCOMPARE(gMonthName.at(0), QStringLiteral("?"));
    QCOMPARE(gMonthName.at(1), QStringLiteral("January"));
    QCOMPARE(gMonthName.at(12), QStringLiteral("December"));
    // Days count from 0 for Sunday. The letters T and S occur twice, so a day can be identified by
    // its index but not by its letter.
    QCOMPARE(gWeekDays, (QList<QString> {"S", "M", "T", "W", "T", "F", "S"}));
    QCOMPARE(gLongWeekDays.size(), 7);
    QCOMPARE(gLongWeekDays.at(0), QStringLiteral("Sunday"));
    QCOMPARE(gLongWeekDays.at(6), QStringLiteral("Saturday"));
    // The three size tables have 12 entries each, so an index valid in one is valid in the others:
    // index 5 gives 13, 15 and 11. Index 0 holds 0 in all three and is also where gFontSizeIndex
    // starts.
    QCOMPARE(gFontSizes, (QList<qint32> {0, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 30}));
    // Index 7 of the title sizes is larger than index 8.
    QCOMPARE(gTitleSizes, (QList<qint32> {0, 11, 12, 13, 14, 15, 16, 28, 20, 24, 28, 36}));
    QCOMPARE(gSubscriptSizes, (QList<qint32> {0, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24}));
}

void TestStartState::dataPoints()
{
    // Plan data: a document may have replaced them before the initialiser runs again.
    QCOMPARE(gXData, (QList<double> {0, 94.2, 184.3, 325.6, 506.8, 665.8, 829, 991.3, 1144.8}));
    QCOMPARE(gYData, (QList<double> {1, 0.8, 0.6, 0.28, 0.088, 0.019, 0.0059, 0.0018, 0.0005}));
}

void TestStartState::colourTables()
{
    QCOMPARE(rgb(gLightBlueC), QStringLiteral("156, 226, 209"));
    QCOMPARE(rgb(gClockBlueC), QStringLiteral("79, 129, 203"));
    QCOMPARE(rgb(gBlueC), QStringLiteral("96, 150, 255"));
    // Entries 0 to 6 match the weekday indexes, so entry 7 lies past the week and reads as black.
    // Likewise the plan's eight courses use course colours 0 to 7, and white and black follow.
    QCOMPARE(gDayColor[0], gLightRedC);
    QCOMPARE(gDayColor[6], gTanC);
    QCOMPARE(rgb(gDayColor[7]), QStringLiteral("0, 0, 0"));
    QCOMPARE(rgb(gCourseColor[0]), QStringLiteral("255, 255, 224"));
    QCOMPARE(rgb(gCourseColor[3]), QStringLiteral("255, 224, 224"));
    QCOMPARE(gCourseColor[8], gWhiteC);
    QCOMPARE(rgb(gCourseColor[9]), QStringLiteral("0, 0, 0"));
}

void TestStartState::planCourses()
{
    for (int i = 0; i < 8; ++i) {
        // courseNum counts from 0 but the name counts from 1, so course 3 is called "Course #4".
        // Code that derives one from the other must keep this offset.
        QCOMPARE(gCourse[i].courseNum, i);
        QCOMPARE(gCourse[i].name, QStringLiteral("Course #%1").arg(i + 1));
        QCOMPARE(gCourse[i].bColor, gCourseColor[i]);
    }
    // The loop compares one global with another, so a literal colour is checked as well to tie the
    // result to a known value.
    QCOMPARE(rgb(gCourse[3].bColor), QStringLiteral("255, 224, 224"));
}

void TestStartState::temporaryCoursesAreApartFromThePlan()
{
    QCOMPARE(gTempCourse[3].courseNum, 3);
    QCOMPARE(gTempCourse[3].name, QStringLiteral("Course #4"));
    QCOMPARE(gTempCourse[3].bColor, gCourseColor[3]);

    // A document scan fills the temporary courses; the plan's must not follow, nor the other
    // way round.
    gTempCourse[3].name = QStringLiteral("Scanned");
    // 12 differs from the start value of 30, so a record shared between the two arrays would show
    // up at once. The reverse direction then uses course 5, which is still untouched.
    gTempCourse[3].numFractions = 12;
    QCOMPARE(gCourse[3].name, QStringLiteral("Course #4"));
    QCOMPARE(gCourse[3].numFractions, 30);
    gCourse[5].totalDose = 1234;
    QCOMPARE(gTempCourse[5].totalDose, 6000.0);
}

void TestStartState::coursesKeepTheStartWeekWhenPreferencesChange()
{
    // Indexes 0 Sunday to 6 Saturday.
    const std::array<bool, 7> mondayToFriday = {false, true, true, true, true, true, false};
    // As when the preferences file is read after the initialiser.
    gPrefs.TxDaysPerWk = 3;
    // Monday, Wednesday and Friday make up the 3 days set just above. The courses must keep the
    // week they were given at start-up: had they read gPrefs when asked, they would now report
    // this pattern.
    gPrefs.dayEnabled = {false, true, false, true, false, true, false};
    for (const RegimenClass *c :
         {&gCourse[0], &gCourse[7], &gTempCourse[2], &gAlt, &gRegimenClipboard}) {
        QCOMPARE(c->TxDaysPerWk, 5);
        QCOMPARE(c->dayEnabled, mondayToFriday);
    }
}

// The equivalent regimen carries course number 0 like the first plan course, so the number does
// not tell the two apart; name and white background do. Its dose of 6000 over 30 fractions comes
// to 200 per fraction.
void TestStartState::equivalentCourse()
{
    QCOMPARE(gAlt.courseNum, 0);
    QCOMPARE(gAlt.name, QStringLiteral("Equivalent regimen"));
    QCOMPARE(rgb(gAlt.bColor), QStringLiteral("255, 255, 255"));
    QCOMPARE(gAlt.type, 0);
    QCOMPARE(gAlt.totalDose, 6000.0);
    QCOMPARE(gAlt.numFractions, 30);
    // Not included, like every course at start-up.
    QVERIFY(!gAlt.include);
    for (const RegimenClass &c : gCourse)
        QVERIFY(!c.include);
}

// At start-up the clipboard record looks just like a real first course, so its contents cannot
// show whether something was copied. That is why gRegimenClipboardValid is checked beside it.
void TestStartState::courseClipboard()
{
    QVERIFY(!gRegimenClipboardValid);
    QCOMPARE(gRegimenClipboard.courseNum, 0);
    QCOMPARE(gRegimenClipboard.name, QStringLiteral("Course #1"));
    QCOMPARE(rgb(gRegimenClipboard.bColor), QStringLiteral("255, 255, 224"));
    // Its own record: a copy into it leaves course 1 alone.
    gRegimenClipboard.name = QStringLiteral("Copied");
    QCOMPARE(gCourse[0].name, QStringLiteral("Course #1"));
}

void TestStartState::isoEffectSets()
{
    QCOMPARE(gIsoEffectPlotData.size(), 16);
    // The current index must point at the one enabled set, set 0. Moving either without the other
    // would select a set that is switched off.
    QCOMPARE(gPlotDataIndex, 0);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(gIsoEffectPlotData[i].enable, i == 0);
}

void TestStartState::holidayListsCarryMonthNames()
{
    // The three lists hold their own copy of the month names, numbered from 1 like gMonthName.
    // Clearing the dates must leave those names in place.
    for (const HolidayClass *h : {&gHolidays, &gUserHolidays, &gTempHolidays}) {
        QVERIFY(h->dateList.isEmpty());
        QCOMPARE(h->monthName[1], QStringLiteral("January"));
        QCOMPARE(h->monthName[12], QStringLiteral("December"));
    }
    QVERIFY(gPresets.isEmpty());
}

// The class is declared in a source file, so the moc output is included below it. Without that
// include the code behind Q_OBJECT would be missing at link time.
KALVORA_TEST(TestStartState)
#include "tst_start_state.moc"

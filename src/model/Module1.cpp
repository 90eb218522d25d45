#include "model/Module1.h"

#include "model/KeptCaches.h"
#include "model/PlanDefaults.h"
#include "model/PlotDefaults.h"

namespace Module1 {

PrefsClass gPrefs;
RVPrefsClass gRVPrefs;
WindowsStateClass gWindowsStates;
PatientClass gPatient;
HolidayClass gHolidays;
HolidayClass gUserHolidays;
HolidayClass gTempHolidays;
PersonsListClass gDoctors, gResidents, gPlanners;
std::array<RegimenClass, 8> gCourse;
std::array<RegimenClass, 8> gTempCourse;
QString gTempPatientName, gTempDoctorName, gTempPatientID;
RegimenClass gAlt;
RegimenClass gRegimenClipboard;
bool gRegimenClipboardValid = false;
QList<IsoEffectClass> gIsoEffectPlotData;
qint32 gPlotDataIndex = 0;
QList<PresetClass> gPresets;
qint32 gNumPresets = 0;
QPageLayout gPS;
QImage gBkgPicture;
QString gBkgPictureFolderItem;

qint32 gModel = 0;
bool gAcuteEffects = false;
bool gInclProlif = false;
bool gGenericProlif = false;
double gABAcute = 0, gABLate = 0;
qint32 gLQModeAcute = 0, gLQModeLate = 0;
double gDTAcute = 0, gDTLate = 0;
bool gUse2ABAcute = false, gUse2ABLate = false;
double gDTkAcute = 0, gDTkLate = 0;
double gGARatioAcute = 0, gGARatioLate = 0;
bool gUseTangentAcute = false, gUseTangentLate = false;
QString gAcuteName, gLateName;
QString gPresetName;
QString gHolidaysFileName;
bool gIgnoreHolidays = false;
qint32 gTDindex = 0;
qint32 gTDColumn = 0;
double gTDDosePerFraction = 0;
bool gListNTTasBED = false;
qint32 gCourseNum = 0;

double gAcuteBED = 0, gLateBED = 0;
double gAcutePC = 0, gLateRC = 0;
double gKLV = 0;
double gTotalAcutePC = 0, gTotalLatePC = 0;
qint32 gTotalNumFractions = 0;
DateTime gMinStartDate;
DateTime gMaxEndDate;
double gTotalDose = 0;
qint32 gTotalDays = 0;

QString gDoctorName, gPlannerName, gResidentName;
QString gFileName;
bool gUserCanceled = false;

bool gCalendarDirty = false;
bool gBiologyDirty = false;
bool gFileDataValid = false;
qint32 gNumAcute = 0, gNumLate = 0;
bool gPrefsLoaded = false, gRVPrefsLoaded = false, gWindowsStatesLoaded = false;
qint32 gPrefsListIndex = 0;
qint32 gBufferNumLines = 0, gBufferOffset = 0;

bool gREALSQLConnected = false;
bool gREALSQLServerConnected = false;
QString gConnectionID, gConnectionAddress, gConnectionUsername;
bool gMailSent = false;

qint32 gWhichPlot = 0;
qint32 gPlotWidth = 0, gPlotHeight = 0;
qint32 gPlotFirstX = 0, gPlotLastX = 0;
qint32 gPlotXmajorIncr = 0;
qint32 gPlotYmajorIncr = 0;
bool gPlotAutoY = false;
double gPlotLowY = 0, gPlotHiY = 0;
qint32 gPlotDivisions = 0;
bool gPlotAutoX = false;
bool gPlotXmajor = false, gPlotXminor = false, gPlotYmajor = false, gPlotYminor = false;
bool gPlotLegend = false;
bool gPlotAcute = false, gPlotLate = false;
bool gPlotDRF = false;
double gPlotLateFactor = 0;
bool gPlotDpF = false;
bool gPlotLQ = false, gPlotLQL = false, gPlotLQLX = false;
bool gPlotAlpha = false, gPlotBeta = false;
bool gPlotN = false;
bool gPlotDataPoints = false;
bool gAcuteHeavy = false, gLateHeavy = false, gAcute2Heavy = false, gLate2Heavy = false;
bool gAcuteDashed = false, gLateDashed = false, gAcute2Dashed = false, gLate2Dashed = false;
QColor gAcuteColor, gLateColor, gAcute2Color, gLate2Color, gMajorGridColor, gMinorGridColor;
std::array<QColor, 17> gBEDColor;
std::array<bool, 17> gBEDHeavy {};
std::array<bool, 17> gBEDDashed {};
bool gPlotNTCPasBED = false;
bool gToleranceShown = false;
qint32 gNumYLogs = 0;
qint32 gNumXLogs = 0;
double gIsoEffectTDmax = 0, gIsoEffectDpFmax = 0;
bool gPlotPic = false;
qint32 gSrcLeft = 0, gSrcTop = 0, gSrcWidth = 0, gSrcHeight = 0;
double gDestLeft = 0, gDestTop = 0, gDestWidth = 0, gDestHeight = 0;
QString gFontName;
qint32 gFontSizeIndex = 0;

qint32 gWhichPreview = 0;
bool gSaveLandscape = false;
QString gPrintSettings;
qint32 gPageLeft = 0, gPageRight = 0, gPageTop = 0, gPageBottom = 0;
qint32 gLeftMargin = 0, gRightMargin = 0, gTopMargin = 0, gBottomMargin = 0;

QString gCalendarFontName;
qint32 gCalendarFontSizeIndex = 0;
bool gAuto2WeekOutlook = false;
double g2WeekOutlookStartDate = 0;

double gSecondsPerDay = 86400;
double gD2R = 3.14159 / 180;
qint32 gGray = 240;

HelpClass gKLVHelp;
QList<KLVClass> gAcute, gLate;
QList<ToleranceClass> gTolerance;
bool gToleranceDataValid = false;
qint32 gNumTolerances = 0;
RegimenClass *gActiveCourse = nullptr;
QString gVersion;

QList<QString> gCourseName;
QList<qint32> gCourseMenuToType;
QList<qint32> gCourseTypeToMenu;
QList<QString> gLQModeName;
QList<qint32> gIsotope;
QList<qint32> gMonthLen;
QList<QString> gMonthName;
QList<QString> gWeekDays;
QList<QString> gLongWeekDays;
QList<qint32> gFontSizes, gTitleSizes, gSubscriptSizes;
QList<double> gXData, gYData;

QColor gBlackC, gDarkGrayC, gDarkRedC, gDarkGreenC, gDarkBlueC, gMediumGrayC, gLightGrayC,
    gBrightGrayC, gPaleGrayC, gWhiteC, gBrightRedC, gLightRedC, gLightBlueC, gBrightBlueC, gGoldC,
    gClockBlueC, gClockHandBlueC, gRedC, gOrangeC, gYellowC, gGreenC, gCyanC, gBlueC, gTanC;
std::array<QColor, 10> gCourseColor;
std::array<QColor, 8> gDayColor;

namespace {

void InitConstantTables()
{
    gXData = {0, 94.2, 184.3, 325.6, 506.8, 665.8, 829, 991.3, 1144.8};
    gYData = {1, 0.8, 0.6, 0.28, 0.088, 0.019, 0.0059, 0.0018, 0.0005};
    gTitleSizes = {0, 11, 12, 13, 14, 15, 16, 28, 20, 24, 28, 36};
    gFontSizes = {0, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 30};
    gSubscriptSizes = {0, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24};
    gCourseMenuToType = {0, 5, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    gCourseTypeToMenu = {0, 2, 3, 4, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    gCourseName = {QStringLiteral("EBRT"), QStringLiteral("SRS"),  QStringLiteral("HDR"),
                   QStringLiteral("LDR"),  QStringLiteral("Perm"), QStringLiteral("SBRT")};
    while (gCourseName.size() < 16)
        gCourseName.append(QStringLiteral("?"));
    gMonthLen = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    gLQModeName = {QStringLiteral("LQ"), QStringLiteral("LQ-L"), QStringLiteral("?")};
    gWeekDays = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"),
                 QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S")};
    gLongWeekDays
        = {QStringLiteral("Sunday"),    QStringLiteral("Monday"),   QStringLiteral("Tuesday"),
           QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
           QStringLiteral("Saturday")};
    gMonthName
        = {QStringLiteral("?"),         QStringLiteral("January"), QStringLiteral("February"),
           QStringLiteral("March"),     QStringLiteral("April"),   QStringLiteral("May"),
           QStringLiteral("June"),      QStringLiteral("July"),    QStringLiteral("August"),
           QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"),
           QStringLiteral("December")};
    gIsotope = {60, 103, 125, 137, 192, 198, 222, 226, 0, 0, 0, 0, 0, 0};
}

void InitNamedColors()
{
    gBlackC = QColor(0, 0, 0);
    gDarkGrayC = QColor(64, 64, 64);
    gDarkRedC = QColor(128, 0, 0);
    gDarkGreenC = QColor(0, 128, 0);
    gDarkBlueC = QColor(0, 0, 128);
    gMediumGrayC = QColor(128, 128, 128);
    gLightGrayC = QColor(192, 192, 192);
    gBrightGrayC = QColor(224, 224, 224);
    gPaleGrayC = QColor(244, 244, 244);
    gWhiteC = QColor(255, 255, 255);
    gBrightRedC = QColor(255, 64, 64);
    gLightRedC = QColor(255, 128, 128);
    gLightBlueC = QColor(156, 226, 209);
    gBrightBlueC = QColor(64, 64, 255);
    gGoldC = QColor(255, 175, 32);
    gClockBlueC = QColor(79, 129, 203);
    gClockHandBlueC = QColor(157, 178, 226);
    gRedC = QColor(255, 0, 0);
    gOrangeC = QColor(255, 127, 0);
    gYellowC = QColor(255, 255, 0);
    gGreenC = QColor(128, 255, 128);
    gCyanC = QColor(0, 255, 255);
    gBlueC = QColor(96, 150, 255);
    gTanC = QColor(229, 191, 146);
}

void InitDayAndCourseColors()
{
    gDayColor = {gLightRedC, gOrangeC, gYellowC, gGreenC, gCyanC, gBlueC, gTanC, QColor(0, 0, 0)};
    gCourseColor = {QColor(255, 255, 224), QColor(216, 255, 216), QColor(192, 224, 255),
                    QColor(255, 224, 224), QColor(229, 191, 146), QColor(200, 224, 192),
                    QColor(212, 255, 255), QColor(240, 200, 240), gWhiteC,
                    QColor(0, 0, 0)};
}

} // namespace

void InitGlobals()
{
    KeptCaches::resetAll();
    // Preferences first: every course initialised below copies their treatment week.
    gPrefs = PrefsClass();
    gPrefs.Init();
    // Plan settings that a new plan gives again; the start-up's own values follow.
    setPlanDefaults();
    // Display settings and the background picture
    gIgnoreHolidays = false;
    gPrefsLoaded = false;
    gPrefsListIndex = 0;
    gNumYLogs = 12;
    gNumXLogs = 2;
    gIsoEffectTDmax = 100;
    gIsoEffectDpFmax = 100;
    gBkgPictureFolderItem.clear();
    gBkgPicture = QImage();
    gSrcLeft = 0, gSrcTop = 0, gSrcWidth = 500, gSrcHeight = 500;
    gDestLeft = 0, gDestTop = 0, gDestWidth = 1, gDestHeight = 1;
    // Record-and-verify preferences and window positions
    gRVPrefs = RVPrefsClass();
    gRVPrefs.Init();
    gRVPrefsLoaded = false;
    gWindowsStates = WindowsStateClass();
    gWindowsStates.Init();
    gWindowsStatesLoaded = false;
    // Connections
    gConnectionID.clear();
    gConnectionAddress.clear();
    gConnectionUsername.clear();
    gREALSQLServerConnected = false;
    gREALSQLConnected = false;
    gMailSent = false;
    // Constants, tolerance choice and totals
    gD2R = 3.14159 / 180;
    gSecondsPerDay = 86400;
    gGray = 240;
    gTotalNumFractions = 0;
    gTDDosePerFraction = 180;
    gTDindex = -1;
    gTDColumn = 5;
    gTotalAcutePC = 0;
    gTotalLatePC = 0;
    // A new plan takes the holiday file of the preferences instead.
    gHolidaysFileName = QStringLiteral("USA");
    // Flags and plan results.
    gSaveLandscape = false;
    gCalendarDirty = false;
    gBiologyDirty = false;
    gFileDataValid = false;
    gAcuteBED = 0, gLateBED = 0, gAcutePC = 0, gLateRC = 0, gKLV = 0;
    // Biology: both effects' tissue (a new plan resets only the effect shown) and the
    // transition doses, which a new plan keeps.
    setDefaultTissue(true);
    setDefaultTissue(false);
    gDTAcute = 20;
    gDTLate = 6;
    gAcuteEffects = true;
    // Plot settings; the automatic x range starts off, where a new plan turns it on.
    gWhichPlot = 0;
    gPlotWidth = 500;
    gPlotHeight = 500;
    gPlotXmajorIncr = 5;
    gPlotXmajor = gPlotXminor = gPlotYmajor = gPlotYminor = true;
    gPlotDpF = false;
    gPlotAlpha = gPlotBeta = true;
    gPlotLQ = gPlotLQL = gPlotLQLX = true;
    gPlotN = false;
    gPlotLegend = true;
    gPlotDataPoints = false;
    gAcuteHeavy = gLateHeavy = gAcute2Heavy = gLate2Heavy = false;
    gPlotPic = false;
    gPlotDRF = false;
    gPlotAutoX = false;
    gListNTTasBED = false;
    gAcuteDashed = gLateDashed = gAcute2Dashed = gLate2Dashed = false;
    // Preview and page box
    gWhichPreview = 0;
    gPageLeft = gPageRight = gPageTop = gPageBottom = 0;
    gLeftMargin = gRightMargin = gTopMargin = gBottomMargin = 0;
    // Tissue set counts
    gNumAcute = 0;
    gNumLate = 0;
    // Plan dates: two separate dates of today at noon; the outlook starts on the same day
    // (a new plan gives today at noon directly).
    gMinStartDate = DateTime::now();
    gMinStartDate.setNoon();
    gMaxEndDate = gMinStartDate;
    g2WeekOutlookStartDate = gMinStartDate.TotalSeconds();
    // Calendar font, which a new plan keeps
    gCalendarFontName = QStringLiteral("System");
    gCalendarFontSizeIndex = 0;
    // Constant tables, the month names before the holiday lists that copy them
    InitConstantTables();
    // Holiday lists
    for (HolidayClass *h : {&gHolidays, &gUserHolidays, &gTempHolidays}) {
        *h = HolidayClass();
        h->Init();
    }
    // Staff lists
    for (PersonsListClass *p : {&gDoctors, &gResidents, &gPlanners}) {
        *p = PersonsListClass();
        p->Init();
    }
    gUserCanceled = false;
    // Not set at start-up, where storage starts cleared; reset here so tests start clean.
    gCourseNum = 0;
    gPlotYmajorIncr = 0;
    gActiveCourse = nullptr;
    gTotalDose = 0;
    gTotalDays = 0;
    // Named colours, before the plot defaults that copy them
    InitNamedColors();
    // Plot curve colours and line styles
    InitBEDPlotColors();
    InitBEDPlotHeavy();
    InitBEDPlotDashed();
    // Outlook and course colours, before the courses that take theirs
    InitDayAndCourseColors();
    // Courses and the scan buffer, each a separate record; none is included (a new plan
    // includes course 1).
    for (int i = 0; i < 8; ++i) {
        gCourse[i] = RegimenClass();
        gCourse[i].Init(i);
        gTempCourse[i] = RegimenClass();
        gTempCourse[i].Init(i);
    }
    // Isoeffect curve sets, the first one shown
    gIsoEffectPlotData.clear();
    for (int i = 0; i < 16; ++i)
        gIsoEffectPlotData.append(IsoEffectClass());
    gPlotDataIndex = 0;
    gIsoEffectPlotData[gPlotDataIndex].enable = true;
    // Course clipboard
    gRegimenClipboard = RegimenClass();
    gRegimenClipboard.Init(0);
    gRegimenClipboardValid = false;
    // Equivalent course, white (a new plan leaves it course 1's colour and gives it course 1's
    // doses).
    gAlt = RegimenClass();
    initEquivalentCourse();
    gAlt.bColor = gWhiteC;
    // Presets
    gNumPresets = 0;
    gPresets.clear();
    // Print settings and the reference file's line buffer
    gPrintSettings.clear();
    gBufferNumLines = 0;
    gBufferOffset = 0;
    // Page set-up
    gPS = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                      QMarginsF(36, 36, 36, 36), QPageLayout::Point);
}

} // namespace Module1

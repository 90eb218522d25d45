#pragma once

#include "model/CalendarDayClass.h"
#include "model/DateTime.h"
#include "model/HelpClass.h"
#include "model/HolidayClass.h"
#include "model/IsoEffectClass.h"
#include "model/KLVClass.h"
#include "model/PatientClass.h"
#include "model/PersonsListClass.h"
#include "model/PrefsClass.h"
#include "model/PresetClass.h"
#include "model/RVPrefsClass.h"
#include "model/RegimenClass.h"
#include "model/ToleranceClass.h"
#include "model/WindowsStateClass.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <array>

// The open plan and the program-wide state. Windows and computations read and write these
// directly; InitGlobals gives them their start-up values.
namespace Module1 {

// Resets every global to its start-up value (once at start-up; tests call it to start clean).
void InitGlobals();

// Shared records and objects
extern PrefsClass gPrefs;
extern RVPrefsClass gRVPrefs;
extern WindowsStateClass gWindowsStates;
extern PatientClass gPatient;
extern HolidayClass gHolidays;
extern HolidayClass gUserHolidays;
extern HolidayClass gTempHolidays;
extern PersonsListClass gDoctors, gResidents, gPlanners;
extern std::array<RegimenClass, 8> gCourse;
extern std::array<RegimenClass, 8> gTempCourse;
extern QString gTempPatientName, gTempDoctorName, gTempPatientID; // plan document scan
extern RegimenClass gAlt;
extern RegimenClass gRegimenClipboard;
extern bool gRegimenClipboardValid;
extern QList<IsoEffectClass> gIsoEffectPlotData; // 16 sets
extern qint32 gPlotDataIndex;
extern QList<PresetClass> gPresets;
extern qint32 gNumPresets;
extern QPageLayout gPS;
extern QImage gBkgPicture;
extern QString gBkgPictureFolderItem; // path of the background picture, empty for none

// The plan's model and biology
extern qint32 gModel; // BioModel: 0 LQ family, 1 KLV factor model
extern bool gAcuteEffects;
extern bool gInclProlif;
extern bool gGenericProlif;
extern double gABAcute, gABLate; // Gy
extern qint32 gLQModeAcute, gLQModeLate;
extern double gDTAcute, gDTLate; // Gy
extern bool gUse2ABAcute, gUse2ABLate;
extern double gDTkAcute, gDTkLate;
extern double gGARatioAcute, gGARatioLate;
extern bool gUseTangentAcute, gUseTangentLate;
extern QString gAcuteName, gLateName;
extern QString gPresetName;
extern QString gHolidaysFileName;
extern bool gIgnoreHolidays;
extern qint32 gTDindex;
extern qint32 gTDColumn;
extern double gTDDosePerFraction; // cGy
extern bool gListNTTasBED;
extern qint32 gCourseNum;

// Plan totals
extern double gAcuteBED, gLateBED;
extern double gAcutePC, gLateRC;
extern double gKLV;
extern double gTotalAcutePC, gTotalLatePC;
extern qint32 gTotalNumFractions;
extern DateTime gMinStartDate;
extern DateTime gMaxEndDate;
extern double gTotalDose;
extern qint32 gTotalDays;

// Patient, staff and document
extern QString gDoctorName, gPlannerName, gResidentName;
extern QString gFileName;
extern bool gUserCanceled;

// Program state flags and counters
extern bool gCalendarDirty;
extern bool gBiologyDirty;
extern bool gFileDataValid;
extern qint32 gNumAcute, gNumLate;
extern bool gPrefsLoaded, gRVPrefsLoaded, gWindowsStatesLoaded;
extern qint32 gPrefsListIndex;
extern qint32 gBufferNumLines, gBufferOffset;

// Patient database and e-mail state
extern bool gREALSQLConnected;
extern bool gREALSQLServerConnected;
extern QString gConnectionID, gConnectionAddress, gConnectionUsername;
extern bool gMailSent;

// Plot settings
extern qint32 gWhichPlot;
extern qint32 gPlotWidth, gPlotHeight;
extern qint32 gPlotFirstX, gPlotLastX;
extern qint32 gPlotXmajorIncr;
extern qint32 gPlotYmajorIncr;
extern bool gPlotAutoY;
extern double gPlotLowY, gPlotHiY;
extern qint32 gPlotDivisions;
extern bool gPlotAutoX;
extern bool gPlotXmajor, gPlotXminor, gPlotYmajor, gPlotYminor;
extern bool gPlotLegend;
extern bool gPlotAcute, gPlotLate;
extern bool gPlotDRF;
extern double gPlotLateFactor;
extern bool gPlotDpF;
extern bool gPlotLQ, gPlotLQL, gPlotLQLX;
extern bool gPlotAlpha, gPlotBeta;
extern bool gPlotN;
extern bool gPlotDataPoints;
extern bool gAcuteHeavy, gLateHeavy, gAcute2Heavy, gLate2Heavy;
extern bool gAcuteDashed, gLateDashed, gAcute2Dashed, gLate2Dashed;
extern QColor gAcuteColor, gLateColor, gAcute2Color, gLate2Color, gMajorGridColor, gMinorGridColor;
extern std::array<QColor, 17> gBEDColor; // 0..15 are the curves
extern std::array<bool, 17> gBEDHeavy;
extern std::array<bool, 17> gBEDDashed;
extern bool gPlotNTCPasBED;
// The tolerance window is shown: the NTCP plot takes its selected entry.
extern bool gToleranceShown;
extern qint32 gNumYLogs;
extern qint32 gNumXLogs;
extern double gIsoEffectTDmax, gIsoEffectDpFmax;
extern bool gPlotPic;
extern qint32 gSrcLeft, gSrcTop, gSrcWidth, gSrcHeight;
extern double gDestLeft, gDestTop, gDestWidth, gDestHeight;
extern QString gFontName;
extern qint32 gFontSizeIndex;

// Print and preview
extern qint32 gWhichPreview; // PreviewDocument
extern bool gSaveLandscape;
extern QString gPrintSettings;
extern qint32 gPageLeft, gPageRight, gPageTop, gPageBottom;
extern qint32 gLeftMargin, gRightMargin, gTopMargin, gBottomMargin;

// Calendar and two-week outlook
extern QString gCalendarFontName;
extern qint32 gCalendarFontSizeIndex;
extern bool gAuto2WeekOutlook;
extern double g2WeekOutlookStartDate; // seconds of the date type

// Constants
extern double gSecondsPerDay;
extern double gD2R; // 3.14159 / 180, kept at five decimals so stored angles match
extern qint32 gGray;

// Reference data and help, filled by the loaders
extern HelpClass gKLVHelp;
extern QList<KLVClass> gAcute, gLate;
extern QList<ToleranceClass> gTolerance;
extern bool gToleranceDataValid;
extern qint32 gNumTolerances;
extern RegimenClass *gActiveCourse; // the course the biology dialog edits (not owned)
extern QString gVersion;

// Constant tables
extern QList<QString> gCourseName; // 16
extern QList<qint32> gCourseMenuToType; // 16
extern QList<qint32> gCourseTypeToMenu; // 16
extern QList<QString> gLQModeName; // 3
extern QList<qint32> gIsotope; // 14
extern QList<qint32> gMonthLen; // 13
extern QList<QString> gMonthName; // 13
extern QList<QString> gWeekDays; // 7
extern QList<QString> gLongWeekDays; // 7
extern QList<qint32> gFontSizes, gTitleSizes, gSubscriptSizes; // 12 each
extern QList<double> gXData, gYData; // measured data points (cGy, surviving fraction)

// Named colours
extern QColor gBlackC, gDarkGrayC, gDarkRedC, gDarkGreenC, gDarkBlueC, gMediumGrayC, gLightGrayC,
    gBrightGrayC, gPaleGrayC, gWhiteC, gBrightRedC, gLightRedC, gLightBlueC, gBrightBlueC, gGoldC,
    gClockBlueC, gClockHandBlueC, gRedC, gOrangeC, gYellowC, gGreenC, gCyanC, gBlueC, gTanC;
extern std::array<QColor, 10> gCourseColor;
extern std::array<QColor, 8> gDayColor;

} // namespace Module1

/*
 * Gives tests access to a fixed table of Module1 globals by name, whatever their type. Each row of
 * the table pairs a name with a typed pointer to the live global, so reads give the present value
 * and writes change the program's own state. Reading goes through value and snapshot, which copy
 * into variants; changing goes through setAwayFrom and scramble, which pick the new value by type.
 * Nothing here restores what was there before, so a test that needs the old values must take a
 * snapshot first or run a reset afterwards.
 */
#pragma once

#include "model/Module1.h"

#include <QString>
#include <QVariant>
#include <variant>
#include <vector>

// The plain settings of Module1 by name, for tests of what a reset sets and what it keeps:
// scramble them all, reset, then compare one by one.
namespace NamedGlobals {

using Ref = std::variant<bool *, qint32 *, double *, QString *>;

// One row of the table. The pointer type held in ref decides how the global is read and changed,
// so a global of a fifth type needs a new alternative in Ref and a matching branch in setAwayFrom.
struct Entry
{
    const char *name;
    // Points at the global itself and owns nothing. A const Entry still lets the global be
    // written, since only the pointer is const.
    Ref ref;
};

// Built on the first call and kept until the program ends, so pointers to its rows stay valid. It
// stores addresses, not values, so it never goes stale when a global changes. Nothing checks that
// a name matches the pointer beside it: a new row must have both right, and a global without a row
// is left out of snapshot and scramble alike.
inline const std::vector<Entry> &entries()
{
    using namespace Module1;
    // clang-format off
    static const std::vector<Entry> list = {
        {"gModel", &gModel},
        {"gAcuteEffects", &gAcuteEffects},
        {"gInclProlif", &gInclProlif},
        {"gGenericProlif", &gGenericProlif},
        {"gABAcute", &gABAcute},
        {"gABLate", &gABLate},
        {"gLQModeAcute", &gLQModeAcute},
        {"gLQModeLate", &gLQModeLate},
        {"gDTAcute", &gDTAcute},
        {"gDTLate", &gDTLate},
        {"gUse2ABAcute", &gUse2ABAcute},
        {"gUse2ABLate", &gUse2ABLate},
        {"gDTkAcute", &gDTkAcute},
        {"gDTkLate", &gDTkLate},
        {"gGARatioAcute", &gGARatioAcute},
        {"gGARatioLate", &gGARatioLate},
        {"gUseTangentAcute", &gUseTangentAcute},
        {"gUseTangentLate", &gUseTangentLate},
        {"gAcuteName", &gAcuteName},
        {"gLateName", &gLateName},
        {"gPresetName", &gPresetName},
        {"gHolidaysFileName", &gHolidaysFileName},
        {"gIgnoreHolidays", &gIgnoreHolidays},
        {"gTDindex", &gTDindex},
        {"gTDColumn", &gTDColumn},
        {"gTDDosePerFraction", &gTDDosePerFraction},
        {"gListNTTasBED", &gListNTTasBED},
        {"gCourseNum", &gCourseNum},
        {"gAcuteBED", &gAcuteBED},
        {"gLateBED", &gLateBED},
        {"gAcutePC", &gAcutePC},
        {"gLateRC", &gLateRC},
        {"gKLV", &gKLV},
        {"gTotalAcutePC", &gTotalAcutePC},
        {"gTotalLatePC", &gTotalLatePC},
        {"gTotalNumFractions", &gTotalNumFractions},
        {"gTotalDose", &gTotalDose},
        {"gTotalDays", &gTotalDays},
        {"gPatient.name", &gPatient.name},
        {"gPatient.ID", &gPatient.ID},
        {"gPatient.gender", &gPatient.gender},
        {"gPatient.emailOK", &gPatient.emailOK},
        {"gDoctorName", &gDoctorName},
        {"gPlannerName", &gPlannerName},
        {"gResidentName", &gResidentName},
        {"gFileName", &gFileName},
        {"gUserCanceled", &gUserCanceled},
        {"gCalendarDirty", &gCalendarDirty},
        {"gBiologyDirty", &gBiologyDirty},
        {"gFileDataValid", &gFileDataValid},
        {"gNumAcute", &gNumAcute},
        {"gNumLate", &gNumLate},
        {"gPrefsLoaded", &gPrefsLoaded},
        {"gRVPrefsLoaded", &gRVPrefsLoaded},
        {"gWindowsStatesLoaded", &gWindowsStatesLoaded},
        {"gPrefsListIndex", &gPrefsListIndex},
        {"gBufferNumLines", &gBufferNumLines},
        {"gBufferOffset", &gBufferOffset},
        {"gREALSQLConnected", &gREALSQLConnected},
        {"gREALSQLServerConnected", &gREALSQLServerConnected},
        {"gConnectionID", &gConnectionID},
        {"gConnectionAddress", &gConnectionAddress},
        {"gConnectionUsername", &gConnectionUsername},
        {"gMailSent", &gMailSent},
        {"gWhichPlot", &gWhichPlot},
        {"gPlotWidth", &gPlotWidth},
        {"gPlotHeight", &gPlotHeight},
        {"gPlotFirstX", &gPlotFirstX},
        {"gPlotLastX", &gPlotLastX},
        {"gPlotXmajorIncr", &gPlotXmajorIncr},
        {"gPlotYmajorIncr", &gPlotYmajorIncr},
        {"gPlotAutoY", &gPlotAutoY},
        {"gPlotLowY", &gPlotLowY},
        {"gPlotHiY", &gPlotHiY},
        {"gPlotDivisions", &gPlotDivisions},
        {"gPlotAutoX", &gPlotAutoX},
        {"gPlotXmajor", &gPlotXmajor},
        {"gPlotXminor", &gPlotXminor},
        {"gPlotYmajor", &gPlotYmajor},
        {"gPlotYminor", &gPlotYminor},
        {"gPlotLegend", &gPlotLegend},
        {"gPlotAcute", &gPlotAcute},
        {"gPlotLate", &gPlotLate},
        {"gPlotDRF", &gPlotDRF},
        {"gPlotLateFactor", &gPlotLateFactor},
        {"gPlotDpF", &gPlotDpF},
        {"gPlotLQ", &gPlotLQ},
        {"gPlotLQL", &gPlotLQL},
        {"gPlotLQLX", &gPlotLQLX},
        {"gPlotAlpha", &gPlotAlpha},
        {"gPlotBeta", &gPlotBeta},
        {"gPlotN", &gPlotN},
        {"gPlotDataPoints", &gPlotDataPoints},
        {"gAcuteHeavy", &gAcuteHeavy},
        {"gLateHeavy", &gLateHeavy},
        {"gAcute2Heavy", &gAcute2Heavy},
        {"gLate2Heavy", &gLate2Heavy},
        {"gAcuteDashed", &gAcuteDashed},
        {"gLateDashed", &gLateDashed},
        {"gAcute2Dashed", &gAcute2Dashed},
        {"gLate2Dashed", &gLate2Dashed},
        {"gPlotNTCPasBED", &gPlotNTCPasBED},
        {"gNumYLogs", &gNumYLogs},
        {"gNumXLogs", &gNumXLogs},
        {"gIsoEffectTDmax", &gIsoEffectTDmax},
        {"gIsoEffectDpFmax", &gIsoEffectDpFmax},
        {"gPlotPic", &gPlotPic},
        {"gSrcLeft", &gSrcLeft},
        {"gSrcTop", &gSrcTop},
        {"gSrcWidth", &gSrcWidth},
        {"gSrcHeight", &gSrcHeight},
        {"gDestLeft", &gDestLeft},
        {"gDestTop", &gDestTop},
        {"gDestWidth", &gDestWidth},
        {"gDestHeight", &gDestHeight},
        {"gFontName", &gFontName},
        {"gFontSizeIndex", &gFontSizeIndex},
        {"gWhichPreview", &gWhichPreview},
        {"gSaveLandscape", &gSaveLandscape},
        {"gPrintSettings", &gPrintSettings},
        {"gPageLeft", &gPageLeft},
        {"gPageRight", &gPageRight},
        {"gPageTop", &gPageTop},
        {"gPageBottom", &gPageBottom},
        {"gLeftMargin", &gLeftMargin},
        {"gRightMargin", &gRightMargin},
        {"gTopMargin", &gTopMargin},
        {"gBottomMargin", &gBottomMargin},
        {"gCalendarFontName", &gCalendarFontName},
        {"gCalendarFontSizeIndex", &gCalendarFontSizeIndex},
        {"gAuto2WeekOutlook", &gAuto2WeekOutlook},
        {"g2WeekOutlookStartDate", &g2WeekOutlookStartDate},
        {"gSecondsPerDay", &gSecondsPerDay},
        {"gD2R", &gD2R},
        {"gGray", &gGray},
        {"gRegimenClipboardValid", &gRegimenClipboardValid},
        {"gPlotDataIndex", &gPlotDataIndex},
        {"gNumPresets", &gNumPresets},
    };
    // clang-format on
    return list;
}

// Scans from the top and returns the first row whose name matches exactly, case included. Members
// of a struct go by their dotted name, such as "gPatient.ID".
inline const Entry *find(const QString &name)
{
    for (const Entry &e : entries())
        if (name == QLatin1String(e.name))
            return &e;
    return nullptr;
}

// The global's value; an invalid variant for a name not in the list.
inline QVariant value(const QString &name)
{
    const Entry *e = find(name);
    if (!e)
        return QVariant();
    // The lambda is compiled once for each pointer type in Ref, so the variant carries the
    // global's own type: a bool stays a bool and does not become a number.
    return std::visit([](auto *p) { return QVariant::fromValue(*p); }, e->ref);
}

// The values are copies, so a map taken before a reset can be compared with one taken after it.
// Names are the keys and must differ, or two rows would share one entry.
inline QVariantMap snapshot()
{
    QVariantMap map;
    for (const Entry &e : entries())
        map.insert(QString::fromLatin1(e.name), value(QString::fromLatin1(e.name)));
    return map;
}

// Sets the global to a value other than the given one (of the global's own type).
inline void setAwayFrom(const Entry &e, const QVariant &from)
{
    // The new value depends on from alone, not on what the global holds now, so repeating the call
    // with the same from changes nothing more. With from as the value a reset should give, the
    // global surely differs from it beforehand.
    std::visit(
        [&from](auto *p) {
            using T = std::remove_pointer_t<decltype(p)>;
            // By type: true becomes false, 3 becomes 10, 10.0 becomes 17.5 and "A" becomes
            // "A~scrambled". The last branch takes qint32, the one type left.
            if constexpr (std::is_same_v<T, bool>)
                *p = !from.toBool();
            else if constexpr (std::is_same_v<T, QString>)
                *p = from.toString() + QStringLiteral("~scrambled");
            else if constexpr (std::is_same_v<T, double>)
                *p = from.toDouble() + 7.5;
            else
                *p = from.toInt() + 7;
        },
        e.ref);
}

// A name that is not in the table changes nothing and gives no sign of it.
inline void setAwayFrom(const QString &name, const QVariant &from)
{
    if (const Entry *e = find(name))
        setAwayFrom(*e, from);
}

// Moves every listed global off the value it holds. A reset that leaves one out shows only
// when the value held was the reset's own: check one global at a time with setAwayFrom.
inline void scramble()
{
    // Each global moves from its present value, so a second call flips every bool back to where it
    // began, while a number moves on by another step.
    for (const Entry &e : entries())
        setAwayFrom(e, value(QString::fromLatin1(e.name)));
}

} // namespace NamedGlobals

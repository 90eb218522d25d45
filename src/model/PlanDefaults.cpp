/*
 * Writes default plan settings into Module1's global variables, split so that the plot ranges, one
 * tissue or the equivalent course can be reset alone. setPlanDefaults itself touches neither the
 * tissue names and ratios nor gAlt.
 */
#include "model/PlanDefaults.h"

#include "model/Module1.h"

namespace Module1 {

void setPlotRangeDefaults()
{
    gPlotAcute = true;
    gPlotLate = true;
    gPlotLowY = 0.0;
    gPlotHiY = 200.0;
    gPlotFirstX = 0;
    gPlotLastX = 50;
    gPlotLateFactor = 1.0;
    gPlotDivisions = 10;
    gPlotAutoY = true;
}

void setPlanDefaults()
{
    gFileName.clear();
    gPatient.Init();
    gDoctorName.clear();
    gResidentName.clear();
    gPlannerName.clear();
    gPresetName = QStringLiteral("none");

    gInclProlif = false;
    gGenericProlif = true;

    // Shared with the plot settings' own defaults, so a range changed there changes here too;
    // gPlotNTCPasBED is not part of them.
    setPlotRangeDefaults();
    gPlotNTCPasBED = true;

    gModel = 0;
    gLQModeAcute = 0;
    gLQModeLate = 0;
    gDTkAcute = 1.0;
    gDTkLate = 1.0;
    gGARatioAcute = 5.0;
    gGARatioLate = 5.0;
    gUse2ABAcute = true;
    gUse2ABLate = true;
    gUseTangentAcute = true;
    gUseTangentLate = true;

    gFontName = QStringLiteral("System");
    gFontSizeIndex = 0;
    gAuto2WeekOutlook = true;
}

void setDefaultTissue(bool acute)
{
    if (acute) {
        gAcuteName = QStringLiteral("none");
        gABAcute = 10.0;
    } else {
        gLateName = QStringLiteral("none");
        gABLate = 3.0;
    }
}

void initEquivalentCourse()
{
    // The name is assigned after Init so that it is the one that stays.
    gAlt.Init(0);
    gAlt.name = QStringLiteral("Equivalent regimen");
}

} // namespace Module1

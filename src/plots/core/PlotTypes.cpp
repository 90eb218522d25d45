/*
 * Maps each plot type to the routine that draws it and calls the routine through that table. The
 * table is built on first use with the ten built-in plots; setPlotRoutine changes it, and the
 * other functions check the type's range before they index it. The names and the table are
 * separate lists that must keep the same order.
 */
#include "plots/core/PlotTypes.h"

#include "model/Module1.h"

#include <QPainter>
#include <array>

namespace PlotCore {

namespace {

std::array<PlotRoutine, kPlotTypes> &routines()
{
    static std::array<PlotRoutine, kPlotTypes> table = {
        &DrawESCPlot,
        &DrawBEDPlot,
        &DrawConstDosePerFrac,
        &DrawConstTotalDose,
        &DrawConstEffects,
        &DrawSurvivingFraction,
        &DrawESCLQLPlot,
        &DrawIsoEffectPlot,
        &DrawRecipIsoEffectPlot,
        &DrawNTCPPlot,
    };
    return table;
}

} // namespace

QStringList plotNames()
{
    // clang-format off
    return {
        QStringLiteral("Single Courses Equivalent to IMR"),
        QStringLiteral("Family of Equivalent BED Curves"),
        QStringLiteral("Constant Dose/Fraction"),
        QStringLiteral("Constant Total Dose"),
        QStringLiteral("Constant Acute and Late Reactions"),
        QStringLiteral("Single Fraction Dose-Response"),
        QStringLiteral("Single courses LQ-L vs LQ"),
        QStringLiteral("Log-log isoeffect"),
        QStringLiteral("Reciprocal isoeffect"),
        QStringLiteral("Normal Tissue Complication Probability"),
    };
    // clang-format on
}

void setPlotRoutine(qint32 type, PlotRoutine routine)
{
    // A type outside 0 to 9 is ignored, and an empty routine leaves an entry that hasPlotRoutine
    // reports as missing.
    if (type >= 0 && type < kPlotTypes)
        routines()[type] = std::move(routine);
}

bool hasPlotRoutine(qint32 type)
{
    return type >= 0 && type < kPlotTypes && bool(routines()[type]);
}

bool fillsItsRectangle(qint32 type)
{
    using Routine = void (*)(QPainter &, int, int, int, int);
    if (!hasPlotRoutine(type) || Module1::gWhiteC.alpha() != 255)
        return false;
    // Each of these begins with its frame, whose first step fills the rectangle.
    const Routine *routine = routines()[type].target<Routine>();
    return routine
        && (*routine == &DrawESCPlot || *routine == &DrawBEDPlot
            || *routine == &DrawConstDosePerFrac || *routine == &DrawConstTotalDose
            || *routine == &DrawConstEffects || *routine == &DrawESCLQLPlot);
}

void drawPlot(qint32 type, QPainter &g, int left, int top, int width, int height)
{
    if (!hasPlotRoutine(type) || width <= 0 || height <= 0)
        return;
    // Called through a copy, so a routine that replaces its own table entry does not destroy
    // itself while it runs.
    const PlotRoutine routine = routines()[type];
    g.save();
    routine(g, left, top, width, height);
    g.restore();
}

} // namespace PlotCore

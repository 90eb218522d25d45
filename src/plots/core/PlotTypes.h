#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class QPainter;

// The plots of the plot window by PlotType (gWhichPlot): each is a routine that draws the
// whole plot into a rectangle of a painter from the plan and the plot settings alone, the
// same on screen, in the preview and on paper. Further plots join by setPlotRoutine.
namespace PlotCore {

enum PlotType : qint32 {
    kSingleCourses = 0,
    kBedFamily = 1,
    kConstDosePerFraction = 2,
    kConstTotalDose = 3,
    kConstEffects = 4,
    kSurvivingFraction = 5,
    kLqAgainstLql = 6,
    kLogLogIsoeffect = 7,
    kReciprocalIsoeffect = 8,
    kNtcp = 9,
};
constexpr int kPlotTypes = 10;

using PlotRoutine = std::function<void(QPainter &g, int left, int top, int width, int height)>;

// The pop-up entries in PlotType order.
QStringList plotNames();
// Installs (or, with an empty routine, removes) the routine of a plot type.
void setPlotRoutine(qint32 type, PlotRoutine routine);
bool hasPlotRoutine(qint32 type);
// Draws the plot of the type; a type without a routine draws nothing. The painter's state is
// the same afterwards.
void drawPlot(qint32 type, QPainter &g, int left, int top, int width, int height);

// Whether the plot of the type paints every pixel of its rectangle opaquely (the plots against
// number of fractions over an opaque background colour), so what lay under it does not show.
bool fillsItsRectangle(qint32 type);

// The plots of this folder.
void DrawESCPlot(QPainter &g, int left, int top, int width, int height);
void DrawBEDPlot(QPainter &g, int left, int top, int width, int height);
void DrawConstDosePerFrac(QPainter &g, int left, int top, int width, int height);
void DrawConstTotalDose(QPainter &g, int left, int top, int width, int height);
void DrawConstEffects(QPainter &g, int left, int top, int width, int height);
void DrawESCLQLPlot(QPainter &g, int left, int top, int width, int height);
void DrawSurvivingFraction(QPainter &g, int left, int top, int width, int height);
void DrawIsoEffectPlot(QPainter &g, int left, int top, int width, int height);
void DrawRecipIsoEffectPlot(QPainter &g, int left, int top, int width, int height);
// Draws nothing without a valid tolerance entry or under the KLV model.
void DrawNTCPPlot(QPainter &g, int left, int top, int width, int height);

} // namespace PlotCore

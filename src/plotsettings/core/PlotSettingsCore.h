#pragma once

#include "plots/core/PlotPictures.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class IsoEffectClass;

// What the plot settings dialog does to the plot settings, without widgets: the snapshot that
// Cancel writes back, the Defaults button, the number fields (their text, what a typed text
// may hold, the arrows' steps and bounds), the curve sets and the colour buttons.
namespace PlotSettingsCore {

// The settings the dialog's Cancel puts back, taken when it opens. The biology of the current
// course and tissue is held whole (alpha, RBE, alpha/beta, DT and k), so Cancel leaves the
// plan as it was.
struct Snapshot
{
    bool plotAcute = true, plotLate = true;
    double plotLowY = 0, plotHiY = 200, plotLateFactor = 1;
    qint32 plotFirstX = 0, plotLastX = 50, plotDivisions = 10;
    bool plotAutoY = true;
    qint32 numYLogs = 12;
    bool plotAlpha = true, plotBeta = true, plotLQ = true, plotLQL = true, plotLQLX = true;
    bool plotLegend = true, plotDataPoints = false;
    double alpha = 0.3, RBE = 1; // of the current course
    double abRatio = 10, DT = 20, DTk = 1; // of the current tissue
    Module1::PictureSettings picture;
};

Snapshot PushSettings();
// Writes the snapshot back; alpha/beta goes before DT, so a DT tied to it follows.
void PopSettings(const Snapshot &saved);

// The Defaults button: the ranges, the acute and late switches, the factor and the divisions.
void SetDefaults();

// The number fields of the dialog.
enum class Field {
    FirstF,
    NumF,
    XmajorIncr,
    LateF,
    LowBED,
    HiBED,
    PlotDivisions,
    NumYLogs,
    Alpha,
    AlphaBeta,
    DT,
    DTk,
    NumXLogs,
    YaxisTDmax,
    XaxisDpFmax,
    SrcLeft,
    SrcTop,
    SrcWidth,
    SrcHeight,
    DestLeft,
    DestTop,
    DestWidth,
    DestHeight,
    Count
};

enum class Filter { PosInteger, PosNumeric, AllNumeric };

struct FieldDef
{
    Field field;
    const char *control; // the text field's name
    const char *mask; // display pattern
    Filter filter; // key filter; AllNumeric fields take a sign
    bool whole; // an Int32 setting
    double smallStep, controlStep; // arrow steps without and with the Control key; 0: no arrows
    double arrowMin, arrowMax; // the arrows' bounds
    double typedMin, typedMax; // what a typed value may be
    bool zeroRefused; // the plots divide by it
};

const FieldDef &fieldDef(Field field);
// The field whose text field has this name, or Field::Count.
Field fieldNamed(const QString &control);

// The setting a field shows and edits (alpha of the current course; the biology of the
// tissue that the plan window shows).
double fieldValue(Field field);
void storeFieldValue(Field field, double value);
// The setting in the field's pattern.
QString fieldText(Field field);
// A value as the field's pattern shows it, read back: what the field shows is what is used.
double shownValue(Field field, double value);

enum class Verdict {
    Accept, // stored
    Incomplete, // the start of a number that may still come right: wait for more keys
    Reject // beep, and the field shows its setting again
};
// What a typed text of the field is; value receives the number of an accepted text.
Verdict checkText(Field field, const QString &text, double &value);

// What is wrong when value stored in field would leave its axis's range running no way or
// backwards (first x not below last x, lower y not below upper y): the message naming the
// axis; nothing for a range that runs upwards or a field of no range.
std::optional<QString> reversedRange(Field field, double value);

// The setting after one arrow click from value, as its field shows it. Up tests the upper
// bound only, down the lower one; the step of the upper y value shrinks for small values.
double arrowResult(Field field, double value, bool up, bool control);

// gamma (1/Gy) of the current course and tissue, for the read-out; 0 when not finite.
double Gamma();

// The x-axis caption for a plot type; current for a type without one of its own.
QString XAxisLabel(qint32 whichPlot, bool ntcpAsBED, const QString &current);

// The selected curve set, forced into 0..15 and written back.
qint32 ClampPlotDataIndex();
// Copies the current course, tissue and curve settings into the selected set (not its enable).
void SavePlotData();
// Whether a set holds nothing stored (the values of a new set).
bool IsEmptySet(const IsoEffectClass &set);
// Brings the selected set back into the current course, tissue and curve settings. A set that
// was never stored changes nothing: false.
bool RecoverPlotData();
// Switches every set off; their values stay.
void ResetAllSets();
// The text that says the selected set holds nothing to bring back.
QString EmptySetMessage(qint32 index);

// The standard colours (Module1::InitBEDPlotColors) and the black ones for printing.
void ResetColors();
void SetAllBlack();

// The background picture placement: the whole picture (500 x 500 without one) into the whole
// plot area.
void InitBkgPicture();

// The plots' file commands the dialog's buttons run; the plot support installs them. An unset
// one does nothing.
struct FileActions
{
    std::function<void()> loadPicture;
    std::function<void()> savePictureSettings;
    std::function<void()> loadPictureSettings;
    std::function<void()> loadDataPoints;
};
FileActions &fileActions();

} // namespace PlotSettingsCore

/*
 * Holds the plot dialog's logic without any widgets: it reads and writes settings kept as globals
 * in Module1 and decides which typed or stepped values are allowed. kFields is the centre of it:
 * checkText, arrowResult and fieldText take their limits, steps and masks from its rows, while
 * storeFieldValue writes what it is given without checking limits. PushSettings and PopSettings
 * save and restore settings around a change, and SavePlotData and RecoverPlotData do the like for
 * the curve slot that gPlotDataIndex selects. Alpha and RBE belong to the current course, which
 * may be absent.
 */
#include "plotsettings/core/PlotSettingsCore.h"

#include "model/Format.h"
#include "model/IsoEffectClass.h"
#include "model/Module1.h"
#include "model/PlanDefaults.h"
#include "model/PlotDefaults.h"
#include "model/RegimenClass.h"
#include "radiobiology/CourseBED.h"
#include "radiobiology/ModelParameters.h"
#include "widgets/core/NumericInput.h"

#include <cmath>
#include <limits>

namespace PlotSettingsCore {

namespace {

// As a typed upper limit, infinity turns the check off, since no number is greater than it.
constexpr double kNone = std::numeric_limits<double>::infinity();
constexpr double kInt = 2147483647.0;

// clang-format off
// Typed bounds keep every count and range the plots loop over short; the arrows keep their own.
const FieldDef kFields[] = {
    {Field::FirstF,        "FirstF",         "###",      Filter::PosInteger, true,  1,     5,     0,     100,   0,     10000, false},
    {Field::NumF,          "NumF",           "###",      Filter::PosInteger, true,  1,     5,     1,     100,   0,     10000, false},
    {Field::XmajorIncr,    "xmajorIncr",     "###",      Filter::PosInteger, true,  1,     5,     1,     1000,  0,     10000, true},
    {Field::LateF,         "LateF",          "#.00",     Filter::PosNumeric, false, 0.01,  0.05,  0.01,  2.0,   0,     kNone, false},
    {Field::LowBED,        "LowBED",         "####.0",   Filter::PosNumeric, false, 1,     5,     0,     10000, 0,     1e6,   false},
    {Field::HiBED,         "HiBED",          "####.00",  Filter::PosNumeric, false, 1,     5,     0.01,  10000, 0,     1e6,   false},
    {Field::PlotDivisions, "PlotDivisions",  "###",      Filter::PosInteger, true,  1,     5,     2,     100,   0,     100,   true},
    {Field::NumYLogs,      "NumYLogs",       "##",       Filter::PosInteger, true,  1,     5,     1,     99,    0,     99,    true},
    {Field::Alpha,         "AlphaField",     "##.00000", Filter::PosNumeric, false, 0.01,  0.001, 0.001, 99,    0,     kNone, false},
    {Field::AlphaBeta,     "AlphaBetaField", "##.00000", Filter::PosNumeric, false, 0.01,  0.001, 0.001, 30,    0,     kNone, true},
    {Field::DT,            "DTField",        "##.000",   Filter::PosNumeric, false, 0.1,   0.5,   0.1,   99,    0,     kNone, false},
    {Field::DTk,           "DTkField",       "#.000",    Filter::PosNumeric, false, 0.01,  0.05,  0.01,  5,     0,     kNone, false},
    {Field::NumXLogs,      "NumXLogs",       "##",       Filter::PosInteger, true,  1,     5,     1,     99,    0,     99,    true},
    {Field::YaxisTDmax,    "YaxisTDmax",     "###.00",   Filter::PosNumeric, false, 0,     0,     0,     0,     0,     1e6,   true},
    {Field::XaxisDpFmax,   "XaxisDpFmax",    "###.00",   Filter::PosNumeric, false, 0,     0,     0,     0,     0,     1e6,   true},
    {Field::SrcLeft,       "SrcLeft",        "-####",    Filter::AllNumeric, true,  1,     5,     -1000, 1000,  -1e5,  1e5,   false},
    {Field::SrcTop,        "SrcTop",         "-####",    Filter::AllNumeric, true,  1,     5,     -1000, 1000,  -1e5,  1e5,   false},
    {Field::SrcWidth,      "SrcWidth",       "####",     Filter::PosInteger, true,  1,     5,     100,   2000,  0,     1e5,   true},
    {Field::SrcHeight,     "SrcHeight",      "####",     Filter::PosInteger, true,  1,     5,     100,   2000,  0,     1e5,   true},
    {Field::DestLeft,      "DestLeft",       "-##.000",  Filter::AllNumeric, false, 0.001, 0.005, -1,    1,     -100,  100,   false},
    {Field::DestTop,       "DestTop",        "-##.000",  Filter::AllNumeric, false, 0.001, 0.005, -1,    1,     -100,  100,   false},
    {Field::DestWidth,     "DestWidth",      "##.000",   Filter::PosNumeric, false, 0.001, 0.005, 0.1,   10,    0,     100,   false},
    {Field::DestHeight,    "DestHeight",     "##.000",   Filter::PosNumeric, false, 0.001, 0.005, 0.1,   10,    0,     100,   false},
};
// clang-format on
static_assert(std::size(kFields) == size_t(Field::Count));

// Picks the set of alpha/beta ratio, DT and DTk that the getters and setters work on. It is read
// afresh at each call, so a change of gAcuteEffects redirects the same fields to the other set.
bool acute()
{
    return Module1::gAcuteEffects;
}

// Gives null when gCourseNum is outside the list, so callers must test it before use. The pointer
// goes straight into gCourse: writing through it changes the stored course, and it must not be
// kept while that list grows or shrinks.
RegimenClass *course()
{
    const qint32 n = Module1::gCourseNum;
    if (n < 0 || n >= qint32(Module1::gCourse.size()))
        return nullptr;
    return &Module1::gCourse[size_t(n)];
}

// Cuts towards zero, so 3.9 gives 3 and -3.9 gives -3. The limit comes before the cast because
// converting an out-of-range double is undefined. Not-a-number would slip through the clamp, so
// storeFieldValue runs finiteOr0 first.
qint32 toInt(double value)
{
    return qint32(std::clamp(std::trunc(value), -kInt, kInt));
}

double finiteOr0(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

// Copies settings into a value that PopSettings can put back. The two methods mirror each other,
// so a setting added to one must be added to the other. Without a current course, alpha and RBE
// keep the defaults of Snapshot.
Snapshot PushSettings()
{
    using namespace Module1;
    Snapshot s;
    s.plotAcute = gPlotAcute;
    s.plotLate = gPlotLate;
    s.plotAlpha = gPlotAlpha;
    s.plotBeta = gPlotBeta;
    s.plotLQ = gPlotLQ;
    s.plotLQL = gPlotLQL;
    s.plotLQLX = gPlotLQLX;
    s.plotLegend = gPlotLegend;
    s.plotDataPoints = gPlotDataPoints;
    s.plotLowY = gPlotLowY;
    s.plotHiY = gPlotHiY;
    s.plotFirstX = gPlotFirstX;
    s.plotLastX = gPlotLastX;
    s.plotLateFactor = gPlotLateFactor;
    s.plotDivisions = gPlotDivisions;
    s.plotAutoY = gPlotAutoY;
    s.numYLogs = gNumYLogs;
    s.abRatio = GetABRatio(acute());
    s.DT = GetDTDose(acute());
    s.DTk = GetDTkFactor(acute());
    if (const RegimenClass *c = course()) {
        s.alpha = c->Alpha;
        s.RBE = c->RBE;
    }
    s.picture = CurrentPictureSettings();
    return s;
}

// The ratio, DT and DTk go to the effect selected now, and alpha and RBE to the course that is
// current now. The snapshot records neither choice, so both must be the same as when it was taken.
void PopSettings(const Snapshot &s)
{
    using namespace Module1;
    gPlotAcute = s.plotAcute;
    gPlotLate = s.plotLate;
    gPlotAlpha = s.plotAlpha;
    gPlotBeta = s.plotBeta;
    gPlotLQ = s.plotLQ;
    gPlotLQL = s.plotLQL;
    gPlotLQLX = s.plotLQLX;
    gPlotLegend = s.plotLegend;
    gPlotDataPoints = s.plotDataPoints;
    gPlotLowY = s.plotLowY;
    gPlotHiY = s.plotHiY;
    gPlotFirstX = s.plotFirstX;
    gPlotLastX = s.plotLastX;
    gPlotLateFactor = s.plotLateFactor;
    gPlotDivisions = s.plotDivisions;
    gPlotAutoY = s.plotAutoY;
    gNumYLogs = s.numYLogs;
    SetABRatio(s.abRatio, acute());
    SetDTDose(s.DT, acute());
    SetDTkFactor(s.DTk, acute());
    if (RegimenClass *c = course()) {
        c->Alpha = s.alpha;
        c->RBE = s.RBE;
    }
    ApplyPictureSettings(s.picture);
}

void SetDefaults()
{
    using namespace Module1;
    setPlotRangeDefaults();
    // Comes after the shared defaults so that the manual X range holds whatever they chose.
    gPlotAutoX = false;
}

// Uses the enum value as an index, so the rows of kFields must stand in the order of Field; the
// static_assert checks only their number. Field::Count and anything beyond it fall back to the
// first row, which keeps the returned reference valid.
const FieldDef &fieldDef(Field field)
{
    const size_t i = size_t(field);
    return kFields[i < std::size(kFields) ? i : 0];
}

// An exact, case-sensitive search. A name without a row gives Field::Count, for which fieldValue
// returns 0 and storeFieldValue does nothing.
Field fieldNamed(const QString &control)
{
    for (const FieldDef &d : kFields)
        if (control == QLatin1String(d.control))
            return d.field;
    return Field::Count;
}

double fieldValue(Field field)
{
    using namespace Module1;
    // clang-format off
    switch (field) {
    case Field::FirstF: return gPlotFirstX;
    case Field::NumF: return gPlotLastX;
    case Field::XmajorIncr: return gPlotXmajorIncr;
    case Field::LateF: return gPlotLateFactor;
    case Field::LowBED: return gPlotLowY;
    case Field::HiBED: return gPlotHiY;
    case Field::PlotDivisions: return gPlotDivisions;
    case Field::NumYLogs: return gNumYLogs;
    case Field::Alpha: return course() ? course()->Alpha : 0;
    case Field::AlphaBeta: return GetABRatio(acute());
    case Field::DT: return GetDTDose(acute());
    case Field::DTk: return GetDTkFactor(acute());
    case Field::NumXLogs: return gNumXLogs;
    case Field::YaxisTDmax: return gIsoEffectTDmax;
    case Field::XaxisDpFmax: return gIsoEffectDpFmax;
    case Field::SrcLeft: return gSrcLeft;
    case Field::SrcTop: return gSrcTop;
    case Field::SrcWidth: return gSrcWidth;
    case Field::SrcHeight: return gSrcHeight;
    case Field::DestLeft: return gDestLeft;
    case Field::DestTop: return gDestTop;
    case Field::DestWidth: return gDestWidth;
    case Field::DestHeight: return gDestHeight;
    case Field::Count: break;
    }
    // clang-format on
    return 0;
}

// Leaves the limits to checkText. Whole-number settings take the cut value: 7.9 stored to NumF
// becomes 7, while LateF keeps its decimals. Infinity and not-a-number are stored as 0.
void storeFieldValue(Field field, double value)
{
    using namespace Module1;
    value = finiteOr0(value);
    const qint32 whole = toInt(value);
    // clang-format off
    switch (field) {
    case Field::FirstF: gPlotFirstX = whole; break;
    case Field::NumF: gPlotLastX = whole; break;
    case Field::XmajorIncr: gPlotXmajorIncr = whole; break;
    case Field::LateF: gPlotLateFactor = value; break;
    case Field::LowBED: gPlotLowY = value; break;
    case Field::HiBED: gPlotHiY = value; break;
    case Field::PlotDivisions: gPlotDivisions = whole; break;
    case Field::NumYLogs: gNumYLogs = whole; break;
    case Field::Alpha:
        if (RegimenClass *c = course())
            c->Alpha = value;
        break;
    case Field::AlphaBeta: SetABRatio(value, acute()); break;
    case Field::DT: SetDTDose(value, acute()); break;
    case Field::DTk: SetDTkFactor(value, acute()); break;
    case Field::NumXLogs: gNumXLogs = whole; break;
    case Field::YaxisTDmax: gIsoEffectTDmax = value; break;
    case Field::XaxisDpFmax: gIsoEffectDpFmax = value; break;
    case Field::SrcLeft: gSrcLeft = whole; break;
    case Field::SrcTop: gSrcTop = whole; break;
    case Field::SrcWidth: gSrcWidth = whole; break;
    case Field::SrcHeight: gSrcHeight = whole; break;
    case Field::DestLeft: gDestLeft = value; break;
    case Field::DestTop: gDestTop = value; break;
    case Field::DestWidth: gDestWidth = value; break;
    case Field::DestHeight: gDestHeight = value; break;
    case Field::Count: break;
    }
    // clang-format on
}

QString fieldText(Field field)
{
    return Format(fieldValue(field), QString::fromLatin1(fieldDef(field).mask));
}

// Formats the value with the field's mask and reads it back, so the number kept is the number the
// user sees. With the mask #.00 of LateF, 0.834 comes back as 0.83. If the text cannot be read,
// the value is returned unchanged.
double shownValue(Field field, double value)
{
    double shown = 0;
    if (!Module1::IsAllNumeric(Format(value, QString::fromLatin1(fieldDef(field).mask)), shown))
        return value;
    return shown;
}

// Judges text that may still be half typed: Incomplete marks a start that can yet become a number.
// value is 0 for incomplete or unreadable text, but holds the parsed number even when the limits
// then reject it, so a caller must look at the verdict first.
Verdict checkText(Field field, const QString &text, double &value)
{
    const FieldDef &d = fieldDef(field);
    value = 0;
    const bool signs = d.filter == Filter::AllNumeric;
    if (text == QLatin1String(".")
        || (signs && (text == QLatin1String("-") || text == QLatin1String("-."))))
        return Verdict::Incomplete;
    bool ok = false;
    // Signed fields come first because SrcLeft and SrcTop are both signed and whole, and the
    // integer parser of the next branch is for positive numbers. Comparing with the truncated
    // value rules out fractions: -12 passes and -12.5 does not.
    if (signs) {
        ok = Module1::IsAllNumeric(text, value);
        if (ok && d.whole && value != std::trunc(value))
            ok = false;
    } else if (d.whole) {
        qint32 n = 0;
        ok = Module1::IsPosInteger(text, n);
        value = n;
    } else {
        ok = Module1::IsPosNumeric(text, value);
    }
    if (!ok) {
        value = 0;
        return Verdict::Reject;
    }
    if (value == 0 && d.zeroRefused) {
        // "0" and "0." may still become 0.5; a whole number cannot.
        return d.whole ? Verdict::Reject : Verdict::Incomplete;
    }
    // Both limits are themselves allowed: NumYLogs takes 99 and refuses 120. Typed limits can be
    // wider than those of the arrows: SrcWidth accepts a typed 1 on the way to 150, although its
    // arrows stop at 100.
    if (value < d.typedMin || value > d.typedMax)
        return Verdict::Reject;
    return Verdict::Accept;
}

// Tests the new value of one end against the stored value of the other and returns a message if
// the range fails. Fields that are not a range end pass. With gPlotHiY at 50, a LowBED of 80 is
// refused, and so is 50, because equal ends leave no range.
std::optional<QString> reversedRange(Field field, double value)
{
    using namespace Module1;
    // The dialog takes a range only when it runs upwards: every plot draws an empty frame from
    // one that does not.
    QString axis;
    double from = 0, to = 0;
    switch (field) {
    case Field::FirstF:
    case Field::NumF:
        axis = QStringLiteral("X axis");
        from = field == Field::FirstF ? value : gPlotFirstX;
        to = field == Field::NumF ? value : gPlotLastX;
        break;
    case Field::LowBED:
    case Field::HiBED:
        axis = QStringLiteral("Y axis");
        from = field == Field::LowBED ? value : gPlotLowY;
        to = field == Field::HiBED ? value : gPlotHiY;
        break;
    default:
        return std::nullopt;
    }
    if (to > from)
        return std::nullopt;
    const QString mask = QStringLiteral("-#.##");
    return QStringLiteral("The %1 cannot run from %2 to %3: its end must lie above its start.")
        .arg(axis, Format(from, mask), Format(to, mask));
}

double arrowResult(Field field, double value, bool up, bool control)
{
    const FieldDef &d = fieldDef(field);
    // YaxisTDmax and XaxisDpFmax have steps of 0, so their value comes back as it was.
    if (d.smallStep <= 0)
        return value;
    // The control step is not larger in every row: for Alpha it is 0.001 against 0.01, a finer
    // step.
    double step = control ? d.controlStep : d.smallStep;
    // HiBED steps get finer near zero. With the small step, 5 goes down to 4.9 and 0.5 down to
    // 0.49, but 0.5 goes up to 0.6, since the second division applies only downwards. The start
    // value decides, so 10 still goes down to 9.
    if (field == Field::HiBED) {
        if (value < 10)
            step /= 10;
        if (!up && value < 1)
            step /= 10;
    }
    double result = up ? value + step : value - step;
    // Each limit applies only in the direction of travel. A LowBED typed as 20000 steps down to
    // 19999 instead of jumping to 10000, while the up arrow brings it to 10000.
    if (up && result > d.arrowMax)
        result = d.arrowMax;
    if (!up && result < d.arrowMin)
        result = d.arrowMin;
    // Going through the mask also keeps binary rounding errors from adding up over many steps.
    return shownValue(field, result);
}

double Gamma()
{
    const bool a = acute();
    const double alpha = course() ? course()->Alpha : 0;
    return finiteOr0(Module1::CalcGamma(alpha, Module1::GetABRatio(a), Module1::GetDTDose(a),
                                        Module1::GetDTkFactor(a), a));
}

// An unknown plot number hands current back, so the label can stay as it is. ntcpAsBED matters
// only for plot 9.
QString XAxisLabel(qint32 whichPlot, bool ntcpAsBED, const QString &current)
{
    switch (whichPlot) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
        return QStringLiteral("Fractions:");
    case 5:
        return QStringLiteral("Dose (Gy):");
    case 7:
    case 8:
        return QStringLiteral("Dose/Fraction (Gy):");
    case 9:
        return ntcpAsBED ? QStringLiteral("BED Gy(a/b):") : QStringLiteral("Dose (Gy):");
    default:
        return current;
    }
}

// Forces the index into 0 to 15, writes it back to the global, and fills the list up to 16
// entries. Run it before taking a reference into gIsoEffectPlotData, since append can move the
// elements.
qint32 ClampPlotDataIndex()
{
    Module1::gPlotDataIndex = std::clamp(Module1::gPlotDataIndex, 0, 15);
    while (Module1::gIsoEffectPlotData.size() < 16)
        Module1::gIsoEffectPlotData.append(IsoEffectClass());
    return Module1::gPlotDataIndex;
}

// Overwrites the slot at the current index. Alpha, the ratio, DT and DTk are read first because
// beta, gamma, D0 and RE1 are computed from the copies in the slot.
void SavePlotData()
{
    using namespace Module1;
    const qint32 index = ClampPlotDataIndex();
    IsoEffectClass &set = gIsoEffectPlotData[index];
    const bool a = acute();
    set.courseNum = gCourseNum;
    const RegimenClass *c = course();
    set.BED = finiteOr0(GetBED(a));
    set.alpha = c ? c->Alpha : 0;
    set.abRatio = GetABRatio(a);
    // With alpha 0.3 and a ratio of 10, beta is 0.03. A ratio of 0 gives 0 instead of a division
    // by zero.
    set.beta = set.abRatio > 0 ? set.alpha / set.abRatio : 0;
    set.DT = GetDTDose(a);
    set.DTk = GetDTkFactor(a);
    set.gamma = finiteOr0(CalcGamma(set.alpha, set.abRatio, set.DT, set.DTk, a));
    set.gaRatio = finiteOr0(CalcGammaOverAlpha(set.abRatio, set.DT, set.DTk, a));
    double n = 0;
    // CalcD0 also hands back n through its last argument, so n must be read after this call.
    set.D0 = finiteOr0(CalcD0(set.alpha, set.abRatio, set.DT, set.DTk, a, n));
    set.n = finiteOr0(n);
    set.RBE = c ? c->RBE : 0;
    // For RBE 1, DT 6 and a ratio of 3 this gives 1 + 6 / 3 = 3.
    set.RE1 = set.abRatio > 0 ? set.RBE + set.DT / set.abRatio : set.RBE;
    TakePlotStyle(set);
}

// A slot counts as empty when it equals a newly made IsoEffectClass. Exact comparison of doubles
// works, since an unused slot holds the very same defaults. enable is not compared, so switching
// it on alone does not make a slot count as filled. A new stored member belongs in this list too.
bool IsEmptySet(const IsoEffectClass &s)
{
    const IsoEffectClass e;
    return s.abRatio == e.abRatio && s.DT == e.DT && s.gaRatio == e.gaRatio && s.RE1 == e.RE1
        && s.BED == e.BED && s.lateColor == e.lateColor && s.acuteColor == e.acuteColor
        && s.RBE == e.RBE && s.courseNum == e.courseNum && s.plotLQL == e.plotLQL
        && s.plotLQ == e.plotLQ && s.acuteHeavy == e.acuteHeavy && s.lateHeavy == e.lateHeavy
        && s.acuteDashed == e.acuteDashed && s.lateDashed == e.lateDashed && s.DTk == e.DTk
        && s.alpha == e.alpha && s.late2Color == e.late2Color && s.acute2Color == e.acute2Color
        && s.plotLQLX == e.plotLQLX && s.plotAlpha == e.plotAlpha && s.plotBeta == e.plotBeta
        && s.acute2Heavy == e.acute2Heavy && s.late2Heavy == e.late2Heavy
        && s.acute2Dashed == e.acute2Dashed && s.late2Dashed == e.late2Dashed
        && s.alphaColor == e.alphaColor && s.betaColor == e.betaColor
        && s.alphaHeavy == e.alphaHeavy && s.alphaDashed == e.alphaDashed
        && s.betaHeavy == e.betaHeavy && s.betaDashed == e.betaDashed && s.beta == e.beta
        && s.gamma == e.gamma && s.n == e.n && s.D0 == e.D0;
}

// The empty test comes before the first write to a setting, so a false result leaves the plot
// settings untouched. beta, gamma, n and D0 are not written back, as they follow from alpha, the
// ratio, DT and DTk. Alpha and RBE go to the course current now, even if the slot was saved from
// another one.
bool RecoverPlotData()
{
    using namespace Module1;
    const qint32 index = ClampPlotDataIndex();
    const IsoEffectClass &set = gIsoEffectPlotData[index];
    if (IsEmptySet(set))
        return false;
    const bool a = acute();
    RegimenClass *c = course();
    if (c)
        c->Alpha = set.alpha;
    SetABRatio(set.abRatio, a);
    SetDTDose(set.DT, a);
    SetDTkFactor(set.DTk, a);
    if (c)
        c->RBE = set.RBE;
    gLateColor = set.lateColor;
    gAcuteColor = set.acuteColor;
    gLate2Color = set.late2Color;
    gAcute2Color = set.acute2Color;
    gPlotLQ = set.plotLQ;
    gPlotLQL = set.plotLQL;
    gPlotLQLX = set.plotLQLX;
    gPlotAlpha = set.plotAlpha;
    gPlotBeta = set.plotBeta;
    gAcuteHeavy = set.acuteHeavy;
    gLateHeavy = set.lateHeavy;
    gAcute2Heavy = set.acute2Heavy;
    gLate2Heavy = set.late2Heavy;
    gAcuteDashed = set.acuteDashed;
    gLateDashed = set.lateDashed;
    gAcute2Dashed = set.acute2Dashed;
    gLate2Dashed = set.late2Dashed;
    // Entries 4 and 5 of the BED style arrays serve the alpha and beta curves.
    gBEDHeavy[4] = set.alphaHeavy;
    gBEDDashed[4] = set.alphaDashed;
    gBEDColor[4] = set.alphaColor;
    gBEDHeavy[5] = set.betaHeavy;
    gBEDDashed[5] = set.betaDashed;
    gBEDColor[5] = set.betaColor;
    return true;
}

// Only switches the curves off; the stored settings stay, and RecoverPlotData can still fetch
// them.
void ResetAllSets()
{
    ClampPlotDataIndex();
    for (qsizetype i = 0; i < 16; ++i)
        Module1::gIsoEffectPlotData[i].enable = false;
}

QString EmptySetMessage(qint32 index)
{
    return QStringLiteral("Curve %1 holds no stored settings, so nothing was recovered.")
        .arg(index);
}

void ResetColors()
{
    Module1::InitBEDPlotColors();
}

// The reduced-dose curves get a medium grey so they stay distinct from their black partners, and
// the minor grid, 176, is lighter than the major one, 128. The loop covers entries 0 to 15, more
// than the ten BED swatches in the dialog.
void SetAllBlack()
{
    using namespace Module1;
    gAcuteColor = gBlackC;
    gAcute2Color = gMediumGrayC;
    gLateColor = gBlackC;
    gLate2Color = gMediumGrayC;
    gMajorGridColor = QColor(128, 128, 128);
    gMinorGridColor = QColor(176, 176, 176);
    for (size_t i = 0; i <= 15; ++i)
        gBEDColor[i] = gBlackC;
}

// Maps the whole picture onto the whole plot: source sizes are in pixels, destination sizes are
// fractions of the plot, so 1 means full width or height. Without a picture, 500 by 500 keeps the
// source size above 0.
void InitBkgPicture()
{
    using namespace Module1;
    gSrcLeft = 0;
    gSrcTop = 0;
    if (!gBkgPicture.isNull()) {
        gSrcWidth = gBkgPicture.width();
        gSrcHeight = gBkgPicture.height();
    } else {
        gSrcWidth = 500;
        gSrcHeight = 500;
    }
    gDestLeft = 0;
    gDestTop = 0;
    gDestWidth = 1;
    gDestHeight = 1;
}

// Gives out one shared object, made on the first call; changes made through the reference are seen
// by later callers.
FileActions &fileActions()
{
    static FileActions actions;
    return actions;
}

} // namespace PlotSettingsCore

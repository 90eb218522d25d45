/*
 * Moves a whole plan between Module1's globals and a versioned big-endian binary document.
 * fromPlan and toPlan copy the globals to and from a KLVDocument, while write and read stream its
 * nine blocks in a fixed order. Loading starts from a copy of the open plan, so a group an older
 * document lacks can keep the open plan's values. The copy goes back to the globals only after
 * read returns Ok, which leaves the open plan untouched by a refused file. Saving writes the
 * current layout, whereas read steps through older ones by the version code.
 */
#include "files/KLVDocument.h"

#include "model/FileIO.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlotDefaults.h"
#include "model/StreamIO.h"
#include "model/Version.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <utility>

namespace {

// Version gates of the document: a group is present when the code is above the threshold.
constexpr qint32 kLastOldExponents = 103;
// As an example of these gates, a code 104 document goes straight from the courses to the next
// block, while a code 105 document has the user holidays in between.
constexpr qint32 kLastWithoutUserHolidays = 104;
constexpr qint32 kLastWithoutTextsB = 105;
constexpr qint32 kSixteenCourses = 107;
constexpr qint32 kLastWithoutTextsC = 112;
constexpr qint32 kLastWithoutIntsB = 113;
constexpr qint32 kLastWithoutBoolsB = 124;
constexpr qint32 kLastWithoutDataPoints = 125;
constexpr qint32 kLastWithoutBEDColors = 126;
constexpr qint32 kLastWithDefaultGrid = 127;
constexpr qint32 kLastWithoutBoolsC = 128;
constexpr qint32 kLastWithoutIntsC = 129;
constexpr qint32 kLastWithoutHeavyRun = 130;
constexpr qint32 kLastWithoutBoolsD = 131; // also the dashed run
constexpr qint32 kLastWithoutDoublesB = 135;
constexpr qint32 kLastWithoutIsoEffect = 136;
constexpr qint32 kLastWithoutIntsD = 137;
constexpr qint32 kLastWithoutBoolsE = 138;

// These record counts stand in for the stored count in old documents, which cannot be relied on
// there.
constexpr int kOldCourseRecords = 4;
constexpr int kVersion107CourseRecords = 16;
// Shared by the heavy flags, the dashed flags and the colours of the BED curves, in both writing
// and reading; changing it shifts everything after them in the stream.
constexpr int kBEDCurves = 16;

// Exponents of the KLV factor model that documents up to code 103 did not store.
constexpr double kOldKLVdPower = 1.538;
constexpr double kOldKLVTNPower = -0.169;

// Range checks of the values the rest of the program uses as indexes.
constexpr qint32 kLastCourseIndex = 7;
constexpr qint32 kLastBioModel = 1;
constexpr qint32 kLastPreviewDocument = 5;
constexpr qint32 kLastPlotType = 9;
constexpr qint32 kLastFontSizeIndex = 11;
constexpr qint32 kLastLQMode = 1;
// The tolerance column is the one range here that does not start at 0 or -1, so a stored 0 is out
// of range and becomes 5.
constexpr qint32 kFirstToleranceColumn = 5;
constexpr qint32 kLastToleranceColumn = 10;
constexpr qint32 kLastCourseType = kSBRT;
constexpr qint32 kLastLockedField = kLockTime;
constexpr qint32 kLastSequence = kConcomitant;

// Sizes of the smallest records, for the early test of a count against the data left.
constexpr qint64 kDataPointBytes = 16;

// An out-of-range value takes the fallback, not the nearest bound: 12 in the range 0 to 7 with
// fallback 0 gives 0, not 7.
qint32 inRangeOr(qint32 v, qint32 lo, qint32 hi, qint32 fallback)
{
    return v >= lo && v <= hi ? v : fallback;
}

// The phrases of a refused value, as the message says them.
QString notANumber(const QString &what)
{
    return what + QStringLiteral(" is not a number");
}

QString courseLabel(qint32 slot)
{
    // Slots count from 0 and the message from 1, so slot 2 reads "course 3"; a negative slot
    // stands for the equivalent course.
    return slot < 0 ? QStringLiteral("the equivalent single course")
                    : QStringLiteral("course %1").arg(slot + 1);
}

// Doubles of the document in their order, each named for the message; false, with the first
// that is not finite named in refused, when one is not (no field or dialog takes one).
bool readSettings(QDataStream &s, std::initializer_list<std::pair<double *, const char *>> fields,
                  QString &refused)
{
    // Fields before the refused one have already been overwritten, so a false return leaves the
    // document half read and fit only to be dropped. The state of the stream is not tested here;
    // read() does that after block 5.
    for (const auto &[field, name] : fields) {
        const double v = StreamIO::readDouble(s);
        if (!std::isfinite(v)) {
            refused = notANumber(QLatin1String(name));
            return false;
        }
        *field = v;
    }
    return true;
}

// One rule for one Double of a course. The member pointer lets a single loop check the whole
// table, so a new Double in RegimenClass needs a row here to be checked at all.
struct CourseValue
{
    double RegimenClass::*member;
    const char *name; // with its article, as the message says it
    const char *unit; // empty: none
    bool anySign; // results and signed fields; the others' editors take no value below 0
};

// Every Double of a course must be finite; the values that the course fields and the biology
// dialog edit must not be below 0 either, as those fields take no minus sign. The isodose
// percentages are repaired by the record's reader instead.
// clang-format off
const CourseValue kCourseValues[] = {
    {&RegimenClass::totalDose,  "a total dose",                     "cGy",    false},
    {&RegimenClass::RxFrac,     "an Rx fraction",                   "cGy",    false},
    {&RegimenClass::doseRate,   "a dose rate",                      "cGy/hr", false},
    {&RegimenClass::time,       "a time per fraction",              "hr",     false},
    {&RegimenClass::RBE,        "an RBE",                           "",       false},
    {&RegimenClass::Alpha,      "an alpha",                         "1/Gy",   false},
    {&RegimenClass::Tpot,       "a potential doubling time (Tpot)", "days",   false},
    {&RegimenClass::Thalf,      "a repair half-time (T 1/2)",       "hrs",    false},
    {&RegimenClass::k,          "a repopulation rate (k)",          "Gy/day", false},
    {&RegimenClass::Tk,         "a repopulation delay (Tk)",        "days",   false},
    {&RegimenClass::Tgap,       "a rest between fractions",         "days",   false},
    {&RegimenClass::LateRepair, "a late repair",                    "1/yr",   false},
    {&RegimenClass::KLVdPower,  "a power of d",                     "",       true},
    {&RegimenClass::KLVTNPower, "a power of T/N",                   "",       true},
    {&RegimenClass::doseRxPct,  "an Rx to % isodose",               "",       true},
    {&RegimenClass::doseTxPct,  "a Tx isodose",                     "",       true},
    {&RegimenClass::targetBED,  "a target BED",                     "Gy",     true},
    {&RegimenClass::Beta,       "a beta",                           "",       true},
    {&RegimenClass::KLV,        "a KLV value",                      "",       true},
    {&RegimenClass::NTCP,       "an NTCP",                          "",       true},
    {&RegimenClass::NTCP_N0,    "an NTCP N0",                       "",       true},
    {&RegimenClass::AcuteBED,   "an acute BED",                     "Gy",     true},
    {&RegimenClass::LateBED,    "a late BED",                       "Gy",     true},
    {&RegimenClass::AcutePC,    "an acute repopulation correction", "Gy",     true},
    {&RegimenClass::LateRC,     "a late repair correction",         "",       true},
};
// clang-format on

// A refused value as the message says it: as it stands while that stays short, else with three
// significant digits and a power of ten ("-4.34e+299"), never the hundreds of digits of damage.
QString readableValue(double value)
{
    const double magnitude = std::fabs(value);
    if (magnitude == 0 || (magnitude >= 1e-3 && magnitude < 1e6))
        return Format(value, QStringLiteral("-0.####"));
    // For 4.34e299 the logarithm is about 299.6, so the exponent is 299 and the mantissa 4.34.
    int exponent = int(std::floor(std::log10(magnitude)));
    // Scaled in two steps below 1e-300, where 10^-exponent itself would overflow.
    double mantissa = exponent < -300 ? magnitude * 1e300 * std::pow(10.0, -exponent - 300)
                                      : magnitude / std::pow(10.0, exponent);
    // The logarithm can round up to a whole number for a value just below a power of ten, which
    // makes the exponent one too high and the mantissa slightly less than 1.
    if (mantissa < 1) {
        mantissa *= 10;
        --exponent;
    }
    mantissa = std::round(mantissa * 100) / 100;
    // Rounding can carry the mantissa to 10: 99960000 starts as 9.996 with exponent 7, rounds to
    // 10.00 and ends as 1.00 with exponent 8.
    if (mantissa >= 10) {
        mantissa /= 10;
        ++exponent;
    }
    return Format(value < 0 ? -mantissa : mantissa, QStringLiteral("-0.00")) + QLatin1Char('e')
        + QLatin1Char(exponent < 0 ? '-' : '+') + Format(std::abs(exponent), QStringLiteral("00"));
}

QString notAccepted(const QString &label, const QString &name, double value, const char *unit)
{
    QString text = readableValue(value);
    // An empty unit adds neither text nor the space before it.
    if (*unit)
        text += QLatin1Char(' ') + QLatin1String(unit);
    return QStringLiteral("%1 has %2 of %3, which Kalvora does not accept").arg(label, name, text);
}

// The first value of a course that no editor would take, as the message says it; empty when
// there is none. slot is the course's index, -1 for the equivalent course.
QString refusedCourseValue(const RegimenClass &c, qint32 slot)
{
    const QString label = courseLabel(slot);
    // The table's order decides which of several bad values is reported, as the first one found
    // ends the search.
    for (const CourseValue &f : kCourseValues) {
        const double v = c.*f.member;
        const QString name = QLatin1String(f.name);
        // Tested before the sign, because a value that is not a number compares false with 0 and
        // would pass the next test.
        if (!std::isfinite(v))
            return QStringLiteral("%1 has %2 that is not a number").arg(label, name);
        if (!f.anySign && v < 0)
            return notAccepted(label, name, v, f.unit);
    }
    // The fraction count is an integer and so has no row in the table of Doubles; it is checked
    // here by the same rule.
    if (c.numFractions < 0)
        return notAccepted(label, QStringLiteral("a fraction count"), c.numFractions, "");
    return QString();
}

bool isFinite(const IsoEffectClass &set)
{
    // Unlike a course, a curve set is tested for finite values alone; its sign and range are not
    // looked at.
    for (double v : {set.abRatio, set.BED, set.DT, set.gaRatio, set.RBE, set.RE1, set.DTk,
                     set.alpha, set.beta, set.gamma, set.n, set.D0})
        if (!std::isfinite(v))
            return false;
    return true;
}

// A field that must be above 0 (a value that is not a number included) takes fallback.
double positiveOr(double v, double fallback)
{
    // Zero and negative values take the fallback as well, so a field repaired this way can be
    // divided by.
    return std::isfinite(v) && v > 0 ? v : fallback;
}

// A nullptr field is reserved: written as 0 (false) and skipped on reading.
void writeInts(QDataStream &s, std::initializer_list<const qint32 *> fields)
{
    // The order of the list is the order in the file, so writeInts and readInts calls for the same
    // group need the same fields in the same places, reserved ones included.
    for (const qint32 *f : fields)
        StreamIO::writeInt32(s, f ? *f : 0);
}

void readInts(QDataStream &s, std::initializer_list<qint32 *> fields)
{
    for (qint32 *f : fields) {
        // The value is read even for a reserved field, which moves the stream on; skipping the
        // read would shift every later field.
        const qint32 v = StreamIO::readInt32(s);
        if (f)
            *f = v;
    }
}

void writeBools(QDataStream &s, std::initializer_list<const bool *> fields)
{
    for (const bool *f : fields)
        StreamIO::writeBool(s, f ? *f : false);
}

void readBools(QDataStream &s, std::initializer_list<bool *> fields)
{
    for (bool *f : fields) {
        const bool v = StreamIO::readBool(s);
        if (f)
            *f = v;
    }
}

void writeTexts(QDataStream &s, std::initializer_list<const QString *> fields)
{
    for (const QString *f : fields)
        StreamIO::writePString(s, *f);
}

void readTexts(QDataStream &s, std::initializer_list<QString *> fields)
{
    for (QString *f : fields)
        *f = StreamIO::readPString(s);
}

// Bytes left after the stream's position, or -1 when the device cannot say.
qint64 bytesLeft(const QDataStream &s)
{
    const QIODevice *d = s.device();
    // A sequential device has no usable size, and the caller then leaves out its early length
    // test.
    if (!d || d->isSequential())
        return -1;
    return d->size() - d->pos();
}

void fixOldExponents(RegimenClass &c, qint32 version)
{
    // Runs after a record has been read, since the powers would otherwise be whatever the course
    // held before.
    if (version <= kLastOldExponents) {
        c.KLVdPower = kOldKLVdPower;
        c.KLVTNPower = kOldKLVTNPower;
    }
}

// Enumerations of a course that index tables elsewhere.
void clampCourse(RegimenClass &c)
{
    // These are repaired rather than refused: a type outside the known ones becomes EBRT and the
    // document still opens, whereas a bad dose stops the load.
    c.type = inRangeOr(c.type, 0, kLastCourseType, kEBRT);
    c.EBRTLockedField = inRangeOr(c.EBRTLockedField, 0, kLastLockedField, kLockTotalDose);
    c.LDRLockedField = inRangeOr(c.LDRLockedField, 0, kLastLockedField, kLockTotalDose);
    c.sequence = inRangeOr(c.sequence, 0, kLastSequence, kSequential);
}

// Text written into string slots that have no use; the reader takes the same number of strings and
// drops them.
const QString kReserved6Zeros = QStringLiteral("000000");
const QString kReservedNone = QStringLiteral("none");

} // namespace

// Takes a snapshot of the plan's globals. It serves for saving and also as the starting point of a
// load, so a field left out here would be saved with its default and, for documents that lack it,
// loaded with that default too.
KLVDocument KLVDocument::fromPlan()
{
    using namespace Module1;
    KLVDocument d;
    d.courseNum = gCourseNum;
    d.model = gModel;
    d.whichPreview = gWhichPreview;
    d.plotLastX = gPlotLastX;
    d.whichPlot = gWhichPlot;
    d.fontSizeIndex = gFontSizeIndex;
    d.plotWidth = gPlotWidth;
    d.plotHeight = gPlotHeight;
    d.plotFirstX = gPlotFirstX;
    d.plotDivisions = gPlotDivisions;
    d.calendarFontSizeIndex = gCalendarFontSizeIndex;
    d.numYLogs = gNumYLogs;
    d.tdColumn = gTDColumn;
    d.tdIndex = gTDindex;
    d.srcLeft = gSrcLeft;
    d.srcTop = gSrcTop;
    d.srcWidth = gSrcWidth;
    d.srcHeight = gSrcHeight;
    d.plotXmajorIncr = gPlotXmajorIncr;
    d.plotYmajorIncr = gPlotYmajorIncr;
    d.numXLogs = gNumXLogs;
    d.lqModeAcute = gLQModeAcute;
    d.lqModeLate = gLQModeLate;

    d.klv = gKLV;
    d.tdDosePerFraction = gTDDosePerFraction;
    d.abAcute = gABAcute;
    d.abLate = gABLate;
    d.plotLowY = gPlotLowY;
    d.plotHiY = gPlotHiY;
    d.plotLateFactor = gPlotLateFactor;
    d.twoWeekOutlookStartDate = g2WeekOutlookStartDate;
    d.destWidth = gDestWidth;
    d.destHeight = gDestHeight;
    d.destLeft = gDestLeft;
    d.destTop = gDestTop;
    d.dtAcute = gDTAcute;
    d.dtLate = gDTLate;
    d.isoEffectTDmax = gIsoEffectTDmax;
    d.isoEffectDpFmax = gIsoEffectDpFmax;
    d.dtkAcute = gDTkAcute;
    d.dtkLate = gDTkLate;
    d.gaRatioAcute = gGARatioAcute;
    d.gaRatioLate = gGARatioLate;

    d.plotAutoY = gPlotAutoY;
    d.acuteEffects = gAcuteEffects;
    d.inclProlif = gInclProlif;
    d.genericProlif = gGenericProlif;
    d.auto2WeekOutlook = gAuto2WeekOutlook;
    d.plotAcute = gPlotAcute;
    d.plotLate = gPlotLate;
    d.plotAlpha = gPlotAlpha;
    d.plotBeta = gPlotBeta;
    d.plotLQ = gPlotLQ;
    d.plotLQL = gPlotLQL;
    d.plotLegend = gPlotLegend;
    d.plotDataPoints = gPlotDataPoints;
    d.plotLQLX = gPlotLQLX;
    d.plotN = gPlotN;
    d.acute2Heavy = gAcute2Heavy;
    d.late2Heavy = gLate2Heavy;
    d.acuteHeavy = gAcuteHeavy;
    d.lateHeavy = gLateHeavy;
    d.acute2Dashed = gAcute2Dashed;
    d.late2Dashed = gLate2Dashed;
    d.acuteDashed = gAcuteDashed;
    d.lateDashed = gLateDashed;
    d.saveLandscape = gSaveLandscape;
    d.plotDRF = gPlotDRF;
    d.plotXmajor = gPlotXmajor;
    d.plotXminor = gPlotXminor;
    d.plotYmajor = gPlotYmajor;
    d.plotYminor = gPlotYminor;
    d.use2ABAcute = gUse2ABAcute;
    d.plotDpF = gPlotDpF;
    d.useTangentAcute = gUseTangentAcute;
    d.useTangentLate = gUseTangentLate;
    d.use2ABLate = gUse2ABLate;
    d.plotAutoX = gPlotAutoX;
    d.plotNTCPasBED = gPlotNTCPasBED;
    d.listNTTasBED = gListNTTasBED;
    d.bedHeavy = gBEDHeavy;
    d.bedDashed = gBEDDashed;

    d.acuteName = gAcuteName;
    d.lateName = gLateName;
    d.residentName = gResidentName;
    d.plannerName = gPlannerName;
    d.presetName = gPresetName;
    d.doctorName = gDoctorName;
    d.holidaysFileName = gHolidaysFileName;
    d.acuteColor = gAcuteColor;
    d.lateColor = gLateColor;
    d.late2Color = gLate2Color;
    d.acute2Color = gAcute2Color;
    d.majorGridColor = gMajorGridColor;
    d.minorGridColor = gMinorGridColor;
    d.bedColor = gBEDColor;
    d.fontName = gFontName;
    d.calendarFontName = gCalendarFontName;

    d.patient = gPatient;
    d.alt = gAlt;
    d.course = gCourse;
    d.userHolidays = gUserHolidays;
    d.xData = gXData;
    d.yData = gYData;
    // Exactly the sixteen sets a reader takes, so nothing follows the last of them.
    d.isoEffect = gIsoEffectPlotData.mid(0, kIsoEffectSets);
    // A plan with ten sets gets six default ones appended, and mid() above has cut off any beyond
    // the sixteenth, so the stored count is the same for each document.
    while (d.isoEffect.size() < kIsoEffectSets)
        d.isoEffect.append(IsoEffectClass());
    return d;
}

// Puts the document's fields back into the globals, the mirror of fromPlan: a field copied in only
// one direction is lost on a save or a load. Nothing is checked here, so the document should come
// from a read that returned Ok.
void KLVDocument::toPlan() const
{
    using namespace Module1;
    gCourseNum = courseNum;
    gModel = model;
    gWhichPreview = whichPreview;
    gPlotLastX = plotLastX;
    gWhichPlot = whichPlot;
    gFontSizeIndex = fontSizeIndex;
    gPlotWidth = plotWidth;
    gPlotHeight = plotHeight;
    gPlotFirstX = plotFirstX;
    gPlotDivisions = plotDivisions;
    gCalendarFontSizeIndex = calendarFontSizeIndex;
    gNumYLogs = numYLogs;
    gTDColumn = tdColumn;
    gTDindex = tdIndex;
    gSrcLeft = srcLeft;
    gSrcTop = srcTop;
    gSrcWidth = srcWidth;
    gSrcHeight = srcHeight;
    gPlotXmajorIncr = plotXmajorIncr;
    gPlotYmajorIncr = plotYmajorIncr;
    gNumXLogs = numXLogs;
    gLQModeAcute = lqModeAcute;
    gLQModeLate = lqModeLate;

    gKLV = klv;
    gTDDosePerFraction = tdDosePerFraction;
    gABAcute = abAcute;
    gABLate = abLate;
    gPlotLowY = plotLowY;
    gPlotHiY = plotHiY;
    gPlotLateFactor = plotLateFactor;
    g2WeekOutlookStartDate = twoWeekOutlookStartDate;
    gDestWidth = destWidth;
    gDestHeight = destHeight;
    gDestLeft = destLeft;
    gDestTop = destTop;
    gDTAcute = dtAcute;
    gDTLate = dtLate;
    gIsoEffectTDmax = isoEffectTDmax;
    gIsoEffectDpFmax = isoEffectDpFmax;
    gDTkAcute = dtkAcute;
    gDTkLate = dtkLate;
    gGARatioAcute = gaRatioAcute;
    gGARatioLate = gaRatioLate;

    gPlotAutoY = plotAutoY;
    gAcuteEffects = acuteEffects;
    gInclProlif = inclProlif;
    gGenericProlif = genericProlif;
    gAuto2WeekOutlook = auto2WeekOutlook;
    gPlotAcute = plotAcute;
    gPlotLate = plotLate;
    gPlotAlpha = plotAlpha;
    gPlotBeta = plotBeta;
    gPlotLQ = plotLQ;
    gPlotLQL = plotLQL;
    gPlotLegend = plotLegend;
    gPlotDataPoints = plotDataPoints;
    gPlotLQLX = plotLQLX;
    gPlotN = plotN;
    gAcute2Heavy = acute2Heavy;
    gLate2Heavy = late2Heavy;
    gAcuteHeavy = acuteHeavy;
    gLateHeavy = lateHeavy;
    gAcute2Dashed = acute2Dashed;
    gLate2Dashed = late2Dashed;
    gAcuteDashed = acuteDashed;
    gLateDashed = lateDashed;
    gSaveLandscape = saveLandscape;
    gPlotDRF = plotDRF;
    gPlotXmajor = plotXmajor;
    gPlotXminor = plotXminor;
    gPlotYmajor = plotYmajor;
    gPlotYminor = plotYminor;
    gUse2ABAcute = use2ABAcute;
    gPlotDpF = plotDpF;
    gUseTangentAcute = useTangentAcute;
    gUseTangentLate = useTangentLate;
    gUse2ABLate = use2ABLate;
    gPlotAutoX = plotAutoX;
    gPlotNTCPasBED = plotNTCPasBED;
    gListNTTasBED = listNTTasBED;
    gBEDHeavy = bedHeavy;
    gBEDDashed = bedDashed;

    gAcuteName = acuteName;
    gLateName = lateName;
    gResidentName = residentName;
    gPlannerName = plannerName;
    gPresetName = presetName;
    gDoctorName = doctorName;
    gHolidaysFileName = holidaysFileName;
    gAcuteColor = acuteColor;
    gLateColor = lateColor;
    gLate2Color = late2Color;
    gAcute2Color = acute2Color;
    gMajorGridColor = majorGridColor;
    gMinorGridColor = minorGridColor;
    gBEDColor = bedColor;
    gFontName = fontName;
    gCalendarFontName = calendarFontName;

    gPatient = patient;
    gAlt = alt;
    gCourse = course;
    gUserHolidays = userHolidays;
    gXData = xData;
    gYData = yData;
    gIsoEffectPlotData = isoEffect;
}

// Writes all groups without a gate, so VersionCode has to stay above the highest threshold, 138,
// for read() to step through the same layout. A new field takes a reserved place or goes into a
// new group with its own threshold, as anything else moves the fields behind it. The stream is
// tested once, at the end.
bool KLVDocument::write(QDataStream &s) const
{
    // Set before the first value, and the same in read(), so the bytes do not depend on the
    // machine.
    s.setByteOrder(QDataStream::BigEndian);
    StreamIO::prepare(s);
    // The document starts at the beginning of the device, wherever the caller left the position; a
    // sequential device cannot be moved and is written from where it stands.
    if (s.device() && !s.device()->isSequential())
        s.device()->seek(0);

    // Block 1
    StreamIO::writeInt32(s, VersionCode);

    // Block 2: every writer stores eight course records.
    const qint32 eight = qint32(course.size());
    // The count comes from the list itself, so it matches the number of records written in block
    // 6, which a reader of current documents takes from here.
    writeInts(s,
              {&courseNum, &model, &whichPreview, &eight, &plotLastX, &whichPlot, &fontSizeIndex});
    writeInts(s,
              {&plotWidth, &plotHeight, &plotFirstX, &plotDivisions, &calendarFontSizeIndex,
               &numYLogs, &tdColumn, &tdIndex});
    writeInts(s,
              {&srcLeft, &srcTop, &srcWidth, &srcHeight, &plotXmajorIncr, &plotYmajorIncr,
               &numXLogs, nullptr});
    // Six of these eight places are reserved; read() passes over them with the same number of null
    // fields.
    writeInts(s, {&lqModeAcute, &lqModeLate, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});

    // Block 3
    for (double v : {klv,
                     tdDosePerFraction,
                     abAcute,
                     abLate,
                     0.0,
                     plotLowY,
                     plotHiY,
                     plotLateFactor,
                     twoWeekOutlookStartDate,
                     destWidth,
                     destHeight,
                     destLeft,
                     destTop,
                     dtAcute,
                     dtLate,
                     0.0,
                     isoEffectTDmax,
                     isoEffectDpFmax,
                     dtkAcute,
                     dtkLate,
                     gaRatioAcute,
                     gaRatioLate,
                     0.0,
                     0.0})
        StreamIO::writeDouble(s, v);

    // Block 4
    writeBools(s,
               {&plotAutoY, &acuteEffects, &inclProlif, &genericProlif, &auto2WeekOutlook,
                &plotAcute, &plotLate, &patient.emailOK});
    writeBools(s,
               {&plotAlpha, &plotBeta, &plotLQ, &plotLQL, &plotLegend, &plotDataPoints, &plotLQLX,
                &plotN});
    writeBools(s,
               {&acute2Heavy, &late2Heavy, &acuteHeavy, &lateHeavy, &acute2Dashed, &late2Dashed,
                &acuteDashed, &lateDashed});
    writeBools(s,
               {&saveLandscape, &plotDRF, &plotXmajor, &plotXminor, &plotYmajor, &plotYminor,
                &use2ABAcute, &plotDpF});
    writeBools(s,
               {&useTangentAcute, &useTangentLate, &use2ABLate, &plotAutoX, &plotNTCPasBED,
                &listNTTasBED, nullptr, nullptr});
    for (int i = 0; i < kBEDCurves; ++i)
        StreamIO::writeBool(s, bedHeavy[i]);
    for (int i = 0; i < kBEDCurves; ++i)
        StreamIO::writeBool(s, bedDashed[i]);

    // Block 5
    writeTexts(s,
               {&acuteName, &lateName, &patient.revision, &residentName, &patient.name,
                &plannerName, &presetName, &doctorName});
    writeTexts(s,
               {&patient.ID, &holidaysFileName, &patient.site, &patient.stage, &patient.protocol,
                &patient.misc, &patient.gender, &patient.emailcc});
    for (const QColor &c :
         {acuteColor, lateColor, late2Color, acute2Color, majorGridColor, minorGridColor})
        StreamIO::writeColor(s, c);
    // Reserved places between the grid colours and the BED colours, written as plain strings since
    // read() takes them with readPString and drops them.
    StreamIO::writePString(s, kReserved6Zeros);
    StreamIO::writePString(s, kReserved6Zeros);
    for (int i = 0; i < kBEDCurves; ++i)
        StreamIO::writeColor(s, bedColor[i]);
    StreamIO::writePString(s, fontName);
    StreamIO::writePString(s, calendarFontName);
    for (int i = 0; i < 6; ++i)
        StreamIO::writePString(s, kReservedNone);

    // Block 6
    alt.Write(s);
    // The equivalent course comes first and is not part of the course count.
    for (const RegimenClass &c : course)
        c.Write(s);

    // Block 7
    userHolidays.WriteBinary(s);

    // Block 8
    StreamIO::writeInt32(s, qint32(xData.size()));
    for (qsizetype i = 0; i < xData.size(); ++i) {
        StreamIO::writeDouble(s, xData[i]);
        // x and y are stored in pairs, so a missing y is written as 0: with three x and two y
        // values the third point has y = 0. The count is that of x, and surplus y values are not
        // written.
        StreamIO::writeDouble(s, i < yData.size() ? yData[i] : 0.0);
    }

    // Block 9
    StreamIO::writeInt32(s, qint32(isoEffect.size()));
    for (const IsoEffectClass &set : isoEffect)
        set.Write(s);

    return StreamIO::ok(s);
}

// Reads a document in the writer's order over whatever this object already holds. Any result but
// Ok leaves it partly overwritten, so callers read into a separate document and drop it on
// failure. Truncated means the data ran out, Foreign that the version code is out of range, and
// Damaged or BadValue that the content breaks a rule; BadValue also fills refusedValue.
KLVDocument::ReadStatus KLVDocument::read(QDataStream &s, qint32 *versionOut)
{
    s.setByteOrder(QDataStream::BigEndian);
    StreamIO::prepare(s);
    if (s.device() && !s.device()->isSequential())
        s.device()->seek(0);

    // Block 1
    const qint32 v = StreamIO::readInt32(s);
    // Handed out before the checks, so a caller sees the code of a refused document as well.
    if (versionOut)
        *versionOut = v;
    if (!StreamIO::ok(s))
        return ReadStatus::Truncated;
    // Codes up to 101 held nothing; a file of zeros or a picture (whose first bytes read as a
    // negative code) starts the same way. Such a file is refused like any other that is no plan
    // document, so that it never passes for one under its own name.
    if (v < kFirstVersionCode || v > kMaxVersionCode)
        return ReadStatus::Foreign;

    // Block 2
    qint32 storedCourseCount = 0;
    readInts(s,
             {&courseNum, &model, &whichPreview, &storedCourseCount, &plotLastX, &whichPlot,
              &fontSizeIndex});
    if (v > kLastWithoutIntsB) {
        readInts(s,
                 {&plotWidth, &plotHeight, &plotFirstX, &plotDivisions, &calendarFontSizeIndex,
                  &numYLogs, &tdColumn, &tdIndex});
        // A stored count below 1 is replaced by 12; this applies only when the group is present,
        // so an older document keeps the value already held.
        if (numYLogs < 1)
            numYLogs = 12;
    }
    if (v > kLastWithoutIntsC)
        readInts(s,
                 {&srcLeft, &srcTop, &srcWidth, &srcHeight, &plotXmajorIncr, &plotYmajorIncr,
                  &numXLogs, nullptr});
    if (v > kLastWithoutIntsD) {
        readInts(s,
                 {&lqModeAcute, &lqModeLate, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    } else {
        // Set to 0 and not left alone like the other absent integers, so an older document does
        // not take over the LQ modes of the open plan.
        lqModeAcute = 0;
        lqModeLate = 0;
    }

    // Block 3. A value that is not finite refuses the document, also where a finite value out
    // of range is repaired (the tolerance dose, DTk): no field takes one, so it is damage.
    double reserved = 0;
    // Several reserved places can share one variable because its value is not used, but it is
    // still checked: a reserved value that is not finite refuses the document.
    if (!readSettings(s,
                      {{&klv, "the plan's KLV value"},
                       {&tdDosePerFraction, "the tolerance dose per fraction"},
                       {&abAcute, "the acute alpha/beta ratio"},
                       {&abLate, "the late alpha/beta ratio"},
                       {&reserved, "a reserved value"},
                       {&plotLowY, "the plot's lowest y value"},
                       {&plotHiY, "the plot's highest y value"},
                       {&plotLateFactor, "the plot's late factor"},
                       {&twoWeekOutlookStartDate, "the start of the two-week outlook"},
                       {&destWidth, "the width of the plot picture"},
                       {&destHeight, "the height of the plot picture"},
                       {&destLeft, "the left edge of the plot picture"},
                       {&destTop, "the top edge of the plot picture"},
                       {&dtAcute, "the acute transition dose (DT)"},
                       {&dtLate, "the late transition dose (DT)"},
                       {&reserved, "a reserved value"}},
                      refusedValue))
        return ReadStatus::BadValue;
    // A stored 0 or -5 becomes 180, so later code does not meet a tolerance dose per fraction of 0
    // or less.
    tdDosePerFraction = positiveOr(tdDosePerFraction, 180);
    // The version test comes first, so for codes up to 135 the second operand is not evaluated and
    // no bytes are taken from the stream.
    if (v > kLastWithoutDoublesB
        && !readSettings(s,
                         {{&isoEffectTDmax, "the isoeffect plot's highest total dose"},
                          {&isoEffectDpFmax, "the isoeffect plot's highest dose per fraction"},
                          {&dtkAcute, "the acute DTk"},
                          {&dtkLate, "the late DTk"},
                          {&gaRatioAcute, "the acute gamma/alpha ratio"},
                          {&gaRatioLate, "the late gamma/alpha ratio"},
                          {&reserved, "a reserved value"},
                          {&reserved, "a reserved value"}},
                         refusedValue))
        return ReadStatus::BadValue;
    // Outside the gate on purpose of the range rule: for an older document this checks the DTk
    // values carried over from the starting copy.
    dtkAcute = positiveOr(dtkAcute, 1);
    dtkLate = positiveOr(dtkLate, 1);

    // Block 4
    readBools(s,
              {&plotAutoY, &acuteEffects, &inclProlif, &genericProlif, &auto2WeekOutlook,
               &plotAcute, &plotLate, &patient.emailOK});
    if (v > kLastWithoutBoolsB)
        readBools(s,
                  {&plotAlpha, &plotBeta, &plotLQ, &plotLQL, &plotLegend, &plotDataPoints,
                   &plotLQLX, &plotN});
    if (v > kLastWithoutBoolsC)
        readBools(s,
                  {&acute2Heavy, &late2Heavy, &acuteHeavy, &lateHeavy, &acute2Dashed, &late2Dashed,
                   &acuteDashed, &lateDashed});
    if (v > kLastWithoutBoolsD)
        readBools(s,
                  {&saveLandscape, &plotDRF, &plotXmajor, &plotXminor, &plotYmajor, &plotYminor,
                   &use2ABAcute, &plotDpF});
    if (v > kLastWithoutBoolsE)
        readBools(s,
                  {&useTangentAcute, &useTangentLate, &use2ABLate, &plotAutoX, &plotNTCPasBED,
                   &listNTTasBED, nullptr, nullptr});
    // The order of these tests is the order in the file, not that of the versions. The heavy flags
    // are read from code 131 on, yet they lie behind a group read from code 139 on, so sorting the
    // tests by threshold would misread newer documents.
    if (v > kLastWithoutHeavyRun)
        for (int i = 0; i < kBEDCurves; ++i)
            bedHeavy[i] = StreamIO::readBool(s);
    if (v > kLastWithoutBoolsD)
        for (int i = 0; i < kBEDCurves; ++i)
            bedDashed[i] = StreamIO::readBool(s);

    // Block 5
    readTexts(s,
              {&acuteName, &lateName, &patient.revision, &residentName, &patient.name, &plannerName,
               &presetName, &doctorName});
    if (v > kLastWithoutTextsB)
        readTexts(s,
                  {&patient.ID, &holidaysFileName, &patient.site, &patient.stage, &patient.protocol,
                   &patient.misc, &patient.gender, &patient.emailcc});
    if (v > kLastWithoutTextsC) {
        for (QColor *c : {&acuteColor, &lateColor, &late2Color, &acute2Color})
            *c = Module1::HexToColor(StreamIO::readColorText(s));
        // Both grid colours are read for each code above 112, because they take up space in the
        // stream even when the defaults replace them. A code 120 document, for example, has its
        // two texts read and then gets the default greys.
        const QString majorText = StreamIO::readColorText(s);
        const QString minorText = StreamIO::readColorText(s);
        if (v > kLastWithDefaultGrid) {
            majorGridColor = Module1::HexToColor(majorText);
            minorGridColor = Module1::HexToColor(minorText);
        } else {
            majorGridColor = Module1::gBrightGrayC;
            minorGridColor = Module1::gPaleGrayC;
        }
        StreamIO::readPString(s);
        StreamIO::readPString(s);
        // Up to code 126 the font names follow directly after the two reserved strings; later
        // documents have the sixteen curve colours in between.
        if (v > kLastWithoutBEDColors)
            for (int i = 0; i < kBEDCurves; ++i)
                bedColor[i] = Module1::HexToColor(StreamIO::readColorText(s));
        fontName = StreamIO::readPString(s);
        calendarFontName = StreamIO::readPString(s);
        for (int i = 0; i < 6; ++i)
            StreamIO::readPString(s);
    }
    // The first test of the stream since the version code. It comes before block 6 so that a
    // document cut short earlier is refused before its course count drives the loop.
    if (!StreamIO::ok(s))
        return ReadStatus::Truncated;

    // Block 6
    // Code 107 stored sixteen records and older codes four, whatever the count said; later
    // documents store the plan's courses, never more than it holds.
    qint32 records = storedCourseCount;
    if (v == kSixteenCourses)
        records = kVersion107CourseRecords;
    else if (v < kSixteenCourses)
        records = kOldCourseRecords;
    else if (records > kMaxCourseRecords)
        return ReadStatus::Damaged;

    {
        // The record is read into a copy and stored only after it has passed the checks, so a
        // refused record never reaches alt. Starting from the present value lets a field that Read
        // does not set keep its content.
        RegimenClass r = alt;
        r.Read(s);
        if (!StreamIO::ok(s))
            return ReadStatus::Truncated;
        r.courseNum = 0;
        // Comes before the check below, which also looks at the two powers and should see the
        // values the course will really have.
        fixOldExponents(r, v);
        refusedValue = refusedCourseValue(r, -1);
        if (!refusedValue.isEmpty())
            return ReadStatus::BadValue;
        clampCourse(r);
        alt = r;
    }
    // Records past the eighth each replace the one before in course 7.
    for (qint32 k = 0; k < records; ++k) {
        // With the sixteen records of code 107, records 0 to 7 fill their own slots and 8 to 15
        // all go to slot 7, where record 15 remains. Reading the surplus is still needed to reach
        // the next block.
        const qint32 slot = qMin(k, kLastCourseIndex);
        RegimenClass r = course[slot];
        r.Read(s);
        if (!StreamIO::ok(s))
            return ReadStatus::Truncated;
        r.courseNum = slot;
        fixOldExponents(r, v);
        // A start date of 0 seconds counts as unset and becomes the present time, so loading such
        // a document on another day gives another start.
        if (r.startDate.TotalSeconds() == 0)
            r.startDate = DateTime::now();
        refusedValue = refusedCourseValue(r, slot);
        if (!refusedValue.isEmpty())
            return ReadStatus::BadValue;
        clampCourse(r);
        course[slot] = r;
    }

    // Block 7
    if (v > kLastWithoutUserHolidays) {
        userHolidays.Init();
        // A refusal while the stream is still good means bad content; otherwise the data simply
        // ran out.
        if (!userHolidays.ReadBinary(s, v))
            return StreamIO::ok(s) ? ReadStatus::Damaged : ReadStatus::Truncated;
        // An entry whose state is unknown counts as a closed holiday instead of refusing the
        // document.
        for (MyDateClass &e : userHolidays.dateList)
            e.enabled = inRangeOr(e.enabled, kHolidayDisabled, kHolidayOpen, kHolidayClosed);
    }

    // Block 8
    if (v > kLastWithoutDataPoints) {
        const qint32 n = StreamIO::readInt32(s);
        if (!StreamIO::ok(s))
            return ReadStatus::Truncated;
        // The limit is tested before any memory is reserved or multiplied out, so a damaged count
        // cannot ask for a huge list.
        if (n > kMaxDataPoints)
            return ReadStatus::Damaged;
        if (n > 0) {
            // Each point takes two doubles of 8 bytes: a count of 1000 needs 16000 bytes, and with
            // fewer left the document is refused before the loop starts. A length of -1 means
            // unknown and skips this test.
            const qint64 left = bytesLeft(s);
            if (left >= 0 && qint64(n) * kDataPointBytes > left)
                return ReadStatus::Truncated;
            QList<double> xs, ys;
            // The reservation is capped because the count may still be wrong when the length is
            // unknown; the lists grow by themselves past 4096.
            xs.reserve(qMin(n, 4096));
            ys.reserve(qMin(n, 4096));
            for (qint32 i = 0; i < n; ++i) {
                const double x = StreamIO::readDouble(s);
                const double y = StreamIO::readDouble(s);
                if (!StreamIO::ok(s))
                    return ReadStatus::Truncated;
                // Taken as damage, not as a point at 0.
                if (!std::isfinite(x) || !std::isfinite(y)) {
                    refusedValue = notANumber(QStringLiteral("data point %1").arg(i + 1));
                    return ReadStatus::BadValue;
                }
                xs.append(x);
                ys.append(y);
            }
            // Both lists are replaced together after the last point has passed, so they keep equal
            // lengths.
            xData = xs;
            yData = ys;
        }
    }

    // Block 9: the plan has room for sixteen sets; anything past them is not read.
    if (v > kLastWithoutIsoEffect) {
        const qint32 m = StreamIO::readInt32(s);
        if (!StreamIO::ok(s))
            return ReadStatus::Truncated;
        // A count of 20 reads sixteen sets; the four left over then fail the end test below and
        // the document is reported as damaged.
        const qint32 sets = qMin(m, qint32(isoEffect.size()));
        for (qint32 i = 0; i < sets; ++i) {
            IsoEffectClass set = isoEffect[i];
            set.Read(s);
            if (!StreamIO::ok(s))
                return ReadStatus::Truncated;
            if (!isFinite(set)) {
                refusedValue
                    = QStringLiteral("isoeffect curve set %1 holds a value that is not a number")
                          .arg(i + 1);
                return ReadStatus::BadValue;
            }
            // A course number outside 0 to 7 falls back to the first course, as this one is an
            // index and not a measured value.
            set.courseNum = inRangeOr(set.courseNum, 0, kLastCourseIndex, 0);
            isoEffect[i] = set;
        }
    }

    // Tested before the end test, so data that ran out is reported as truncated and not taken for
    // a complete document.
    if (!StreamIO::ok(s))
        return ReadStatus::Truncated;
    // The last block of the version ends the document: anything after it is damage.
    if (!s.atEnd())
        return ReadStatus::Damaged;
    // Runs only on the way to Ok, after the checks that can refuse the document, and cannot fail
    // itself.
    repairAfterRead();
    return ReadStatus::Ok;
}

void KLVDocument::repairAfterRead()
{
    // The gender is "M" or "F" whatever the document held.
    patient.gender = patient.gender.startsWith(QLatin1Char('M'), Qt::CaseInsensitive)
        ? QStringLiteral("M")
        : QStringLiteral("F");

    // Values that index tables elsewhere; one out of range takes its default.
    courseNum = inRangeOr(courseNum, 0, kLastCourseIndex, 0);
    model = inRangeOr(model, 0, kLastBioModel, 0);
    whichPreview = inRangeOr(whichPreview, 0, kLastPreviewDocument, 0);
    whichPlot = inRangeOr(whichPlot, 0, kLastPlotType, 0);
    fontSizeIndex = inRangeOr(fontSizeIndex, 0, kLastFontSizeIndex, 0);
    calendarFontSizeIndex = inRangeOr(calendarFontSizeIndex, 0, kLastFontSizeIndex, 0);
    lqModeAcute = inRangeOr(lqModeAcute, 0, kLastLQMode, 0);
    lqModeLate = inRangeOr(lqModeLate, 0, kLastLQMode, 0);
    tdColumn
        = inRangeOr(tdColumn, kFirstToleranceColumn, kLastToleranceColumn, kFirstToleranceColumn);
    // The range depends on the tolerance table loaded at this moment: with 30 rows 0 to 29 are
    // kept and 30 becomes -1, and with an empty table only -1 is left. The tolerance file
    // therefore has to be loaded before a plan is.
    tdIndex = inRangeOr(tdIndex, -1, qint32(Module1::gTolerance.size()) - 1, -1);
}

namespace {

// Gives the reason part of the message. The document is needed for BadValue, where refusedValue
// names the field; Truncated takes the default branch.
QString readFailureText(const KLVDocument &doc, KLVDocument::ReadStatus status)
{
    switch (status) {
    case KLVDocument::ReadStatus::Foreign:
        return QStringLiteral("It is not a Kalvora plan document.");
    case KLVDocument::ReadStatus::Damaged:
        return QStringLiteral("It is damaged.");
    case KLVDocument::ReadStatus::BadValue:
        return QStringLiteral("It is damaged: ") + doc.refusedValue + QLatin1Char('.');
    default:
        return QStringLiteral("It is damaged or incomplete.");
    }
}

void showReadFailure(const QString &fileName, const QString &reason)
{
    // The name is empty when a plan is read from a bare stream, and the message then goes without
    // it.
    const QString text = fileName.isEmpty()
        ? QStringLiteral("The plan document could not be read.")
        : QStringLiteral("The plan document \"%1\" could not be read.").arg(fileName);
    Msg::show(text, reason + QStringLiteral(" The open plan was left unchanged."),
              Msg::Icon::Warning);
}

// Reads a document over the open plan's values; false, with the message, when it would not
// open.
bool readWhole(QDataStream &s, const QString &fileName, KLVDocument &doc)
{
    // Replaces whatever the caller's document held, so each read starts from the open plan and old
    // documents are completed from it.
    doc = KLVDocument::fromPlan();
    const KLVDocument::ReadStatus status = doc.read(s);
    if (status == KLVDocument::ReadStatus::Ok)
        return true;
    showReadFailure(fileName, readFailureText(doc, status));
    return false;
}

// The single place where a document read from a stream reaches the globals: toPlan runs after the
// whole document has passed, so a failure halfway changes nothing in the plan.
bool loadFrom(QDataStream &s, const QString &fileName)
{
    KLVDocument doc;
    if (!readWhole(s, fileName, doc))
        return false;
    doc.toPlan();
    return true;
}

} // namespace

namespace Module1 {

bool SaveFile(QDataStream *stream)
{
    if (!stream)
        return false;
    // Takes the snapshot and writes it in one go, so the stream receives the plan as it is at the
    // time of the call. A null stream gives false without a message.
    return KLVDocument::fromPlan().write(*stream);
}

bool LoadFile(QDataStream *stream)
{
    if (!stream)
        return false;
    return loadFrom(*stream, QString());
}

bool SaveKLVFile(const QString &path)
{
    QString error;
    // The writer's result is passed on through the callback, so a failed write counts as a failed
    // save and leads to the message below. The plan is read from the globals while saving, not
    // beforehand.
    if (FileIO::saveAtomically(
            path,
            [](QIODevice &device) {
                QDataStream s(&device);
                return SaveFile(&s);
            },
            &error))
        return true;
    Msg::show(QStringLiteral("The plan document \"%1\" could not be saved.")
                  .arg(QFileInfo(path).fileName()),
              error + QStringLiteral(" The file already there was kept."), Msg::Icon::Warning);
    return false;
}

bool LoadKLVFile(const QString &path)
{
    // Declared before the stream, which uses the file as its device and has to be destroyed first.
    QFile file;
    QString reason;
    const QString name = QFileInfo(path).fileName();
    // A FIFO or a device in place of the document is refused, not waited on.
    if (!FileIO::openForReading(file, path, nullptr, &reason)) {
        showReadFailure(name, reason);
        return false;
    }
    QDataStream s(&file);
    return loadFrom(s, name);
}

// Tells whether a plan held in memory would open, by the same reading and with the same failure
// message as a real load. The document is dropped afterwards and toPlan is not called, so the open
// plan stays as it is.
bool CheckPlanImage(const QByteArray &image, const QString &name)
{
    // QBuffer takes a pointer to a byte array that is not const, hence the local copy; it has to
    // outlive the buffer and the stream.
    QByteArray bytes = image;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QDataStream s(&buffer);
    KLVDocument doc;
    return readWhole(s, name, doc);
}

} // namespace Module1

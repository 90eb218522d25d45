/*
 * Turns a solved course into the strings and warning flags of the calculator without changing it.
 * The functions read the course together with Module1's tissue, model and repopulation settings,
 * so their results go stale when either changes. bannerTexts gathers its strings in one comparable
 * value.
 */
#include "esc/core/ESCTexts.h"

#include "esc/core/ESCSolver.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "radiobiology/Radiobiology.h"
#include "scheduling/TreatmentDays.h"

namespace ESCCore {

QString daysText(const RegimenClass &course)
{
    // Past the schedule bound the day count is replaced by the bound's own end text, so this test
    // comes before numDays is formatted.
    if (Module1::PastScheduleBound(course))
        return QStringLiteral("in ") + Module1::PastBoundEndText();
    const QString n = Format(course.numDays, QStringLiteral("###"));
    QString text = course.type == kPerm ? n + QStringLiteral(" avg. day")
                                        : QStringLiteral("in ") + n + QStringLiteral(" day");
    if (course.numDays > 1)
        text += QLatin1Char('s');
    return text;
}

QString correctionText(const RegimenClass &course)
{
    if (!Module1::gInclProlif)
        return QStringLiteral("disabled");
    // The stored correction is a loss, so 3.2 is shown as -3.2.
    return Format(-course.GetPC(Module1::gAcuteEffects), QStringLiteral("-###.0"));
}

QString rxFractionText(const RegimenClass &course)
{
    return QStringLiteral("Rx = ") + Format(course.RxFrac, QStringLiteral("-####.0"))
        + QStringLiteral(" cGy");
}

QString doseFractionText(const RegimenClass &course)
{
    return QStringLiteral("(Dose/frac = ")
        + Format(Module1::GetDosePerFraction(course), QStringLiteral("-####.0"))
        + QStringLiteral(" cGy)");
}

QString totalDoseText(const RegimenClass &course)
{
    return Format(course.totalDose, QStringLiteral("-#####")) + QStringLiteral(" cGy");
}

QString targetText(const RegimenClass &course)
{
    return Format(TargetBED(course), QStringLiteral("-####.00"));
}

bool totalDoseWarning(const RegimenClass &course)
{
    // SRS is left out here, while the banner's warning below includes it.
    return (course.type == kEBRT || course.type == kSBRT) && course.numFractions < 5;
}

bool fractionsWarning(const RegimenClass &course)
{
    return (course.type == kSRS || course.type == kSBRT) && course.numFractions > 5;
}

bool rxFractionWarning(const RegimenClass &course)
{
    switch (course.type) {
    case kEBRT:
    case kSBRT:
    case kSRS:
    case kHDR:
        // RxFrac is in cGy and DT in Gy, hence the factor 100: with a DT of 6 the warning starts
        // at exactly 600 cGy. LDR and permanent courses never raise it.
        return course.RxFrac >= 100 * Module1::GetDTDose(Module1::gAcuteEffects);
    default:
        return false;
    }
}

BannerTexts bannerTexts(const RegimenClass &course)
{
    BannerTexts t;
    const bool acute = Module1::gAcuteEffects;
    double value = 0;
    // Under the KLV model the label stays empty, as no alpha/beta is shown. value keeps the number
    // in either case for the sign test below.
    if (Module1::gModel == kModelKLV) {
        t.title = QStringLiteral("KLV");
        value = course.KLV;
        t.value = QStringLiteral("KLV = ") + Format(value, QStringLiteral("-####.00"));
    } else {
        t.title = QStringLiteral("Biologically Effective Dose");
        value = course.GetBED(acute);
        t.value = Module1::GetLQModeName(acute, course.type)
            + (acute ? QStringLiteral(" Acute BED = ") : QStringLiteral(" Late BED = "))
            + Format(value, QStringLiteral("-####.00")) + QStringLiteral(" Gy");
        t.label = QStringLiteral("(")
            + Format(acute ? Module1::gABAcute : Module1::gABLate, QStringLiteral("##.0"))
            + QStringLiteral(")");
    }
    // A result below 0 is still shown, marked with a question mark.
    if (value < 0)
        t.value += QLatin1Char('?');
    t.warning = (course.type == kEBRT || course.type == kSRS || course.type == kSBRT)
        && course.numFractions < 5;
    return t;
}

} // namespace ESCCore

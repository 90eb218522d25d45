/*
 * Formats dose results held in the Module1 globals and course records into display strings, and
 * picks the colours that go with them. The helpers at the top each produce one piece of text or
 * one colour, and fall back to a neutral value when an index is outside its table. gModel chooses
 * the wording, formula and headings, with gAcuteEffects and gInclProlif refining the choice.
 * BuildCourseList repeats BuildCourseRow for eight courses, while BuildCourseTotals fills the same
 * columns from plan-wide totals. The texts show whatever the globals hold at the time, so a
 * recalculation has to come before the call.
 */
#include "planwindow/core/PlanTexts.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "planwindow/core/PlanCalc.h"
#include "radiobiology/CourseBED.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelParameters.h"
#include "scheduling/TreatmentDays.h"

#include <algorithm>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kOddRow(240, 240, 240);
const QColor kGrey(128, 128, 128);
const QColor kMarkRed(192, 0, 0);
const QColor kBelowCorrection(255, 64, 64);
const QColor kNegative(128, 32, 32);

const QString kLQFormula = QStringLiteral("LQ: BED=N*d*[RBE+(d/(a/b))]");

// "Acute BED = 72.00 Gy", with "?" after a negative value.
QString bedText(const QString &label, double bed)
{
    QString text = label + Format(bed, QStringLiteral("-####.00")) + QStringLiteral(" Gy");
    // The test is strict: a BED of -3.5 gets the mark, while 0 does not.
    if (bed < 0)
        text += QLatin1Char('?');
    return text;
}

QString abText(double ab)
{
    return QLatin1Char('(') + Format(ab, QStringLiteral("##.0")) + QLatin1Char(')');
}

QString modalityName(qint32 type)
{
    const auto &names = Module1::gCourseName;
    // The type indexes the name table directly, so both ends are checked; an unknown type shows as
    // "?" instead of reading outside the table.
    if (type >= 0 && type < names.size())
        return names[type];
    return QStringLiteral("?");
}

QColor courseColour(qint32 index)
{
    const auto &colours = Module1::gCourseColor;
    if (index >= 0 && index < qint32(colours.size()))
        return colours[index];
    // White matches the even-row background, so a course without a colour of its own still gets a
    // readable row.
    return kWhite;
}

// "72.00  LQ": the BED and, under the LQ model, the variant it is computed with.
QString bedCell(double bed, bool acute, qint32 type)
{
    QString text = Format(bed, QStringLiteral("####.00")) + QStringLiteral("  ");
    // Only the LQ model has variants to name. Under another model the cell ends with the two
    // spaces.
    if (Module1::gModel == kModelLQ)
        text += Module1::GetLQModeName(acute, type);
    return text;
}

} // namespace

namespace PlanCore {

// The selected effect fills the main line and the other effect the second one. Under KLV the
// second line and both subscripts stay empty, and with a model that is neither, every text stays
// empty.
BEDReadoutTexts GetBEDReadout()
{
    using namespace Module1;
    BEDReadoutTexts r;
    if (gModel == kModelLQ) {
        r.title = QStringLiteral("Biologically Effective Dose");
        const QString acute = bedText(QStringLiteral("Acute BED = "), gAcuteBED);
        const QString late = bedText(QStringLiteral("Late BED = "), gLateBED);
        const QString acuteAB = abText(gABAcute);
        const QString lateAB = abText(gABLate);
        // The same flag drives all four choices, so each BED keeps its own a/b subscript when the
        // two lines swap places.
        r.mainText = gAcuteEffects ? acute : late;
        r.mainSubscript = gAcuteEffects ? acuteAB : lateAB;
        r.secondText = gAcuteEffects ? late : acute;
        r.secondSubscript = gAcuteEffects ? lateAB : acuteAB;
    } else if (gModel == kModelKLV) {
        r.title = QStringLiteral("KLV");
        r.mainText = QStringLiteral("KLV = ") + Format(gKLV, QStringLiteral("-####.00"));
        if (gKLV < 0)
            r.mainText += QLatin1Char('?');
    }

    const double bed = GetBED(gAcuteEffects);
    // With proliferation included, the limit is the correction from GetPC for the selected effect
    // rather than zero. For a correction of 5, a BED of 4 takes the warning colour and a BED of
    // exactly 5 stays black.
    if (gInclProlif)
        r.valueColour = bed < GetPC(gAcuteEffects) ? kBelowCorrection : kBlack;
    else
        r.valueColour = bed < 0 ? kNegative : kBlack;
    return r;
}

void AppendProliferation(QString &formula)
{
    if (!Module1::gInclProlif)
        return;
    // The generic form uses a rate k and a kick-off time Tk; the other form is written with the
    // potential doubling time Tpot, 0.693 being ln 2 rounded.
    formula += Module1::gGenericProlif ? QStringLiteral("-k(T-Tk)")
                                       : QStringLiteral("-((0.693*T)/(a*Tpot))");
}

// The model is tested first, then the course type. The LQ branch collects its text in f so that
// the repopulation term can be added in one place, while the KLV branch returns directly and so
// never carries that term.
QString GetFormula(const RegimenClass &course)
{
    QString f;
    if (Module1::gModel == kModelLQ) {
        switch (course.type) {
        // This type shows the plain LQ formula without asking for the LQ variant; the types below
        // depend on GetLQMode for the selected effect.
        case kEBRT:
            f = kLQFormula;
            break;
        case kSRS:
        case kHDR:
        case kSBRT:
            switch (Module1::GetLQMode(Module1::gAcuteEffects)) {
            case kLQ:
                f = kLQFormula;
                break;
            case kLQL:
                f = QStringLiteral("LQ-L: BED=N*(DT*[RBE+(DT/(a/b))] + [(g/a)*(d-DT)]) for d > DT");
                break;
            default:
                break;
            }
            break;
        case kLDR:
            f = QStringLiteral("LQ: BED=R*T*[RBE+((g*R*T)/(a/b))] | "
                               "g=(2/uT)*(1-((1-exp(-uT))/uT)), u=0.693/Thalf repair");
            break;
        case kPerm:
            f = QStringLiteral("LQ: BED=(R0/L)*[RBE+(R0/((u+L)*(a/b)))] | "
                               "u=0.693/Thalf repair, L=0.693/Thalf decay");
            break;
        default:
            // Returning here skips AppendProliferation, which would otherwise give an unknown type
            // a lone repopulation term with no formula before it.
            return QString();
        }
        AppendProliferation(f);
        return f;
    }
    if (Module1::gModel == kModelKLV) {
        switch (course.type) {
        case kEBRT:
        case kSBRT:
        case kSRS:
        case kHDR:
            // The exponents are the course's own.
            return QStringLiteral("KLV=1e-3*N*d^")
                + Format(course.KLVdPower, QStringLiteral("-#.000")) + QStringLiteral("*(T/N)^")
                + Format(course.KLVTNPower, QStringLiteral("-#.000")) + QStringLiteral("*RBE");
        case kLDR:
            return QStringLiteral("KLV=4.76e-3*r^1.35*Teq*RBE where Teq=(1-e^-1.35LT)/(1.35*L)");
        case kPerm:
            return QStringLiteral("KLV=4.76e-3*r^1.35*Teq*RBE where Teq=1/(1.35*L)");
        default:
            return QString();
        }
    }
    return QString();
}

QString GetCurrentFormula()
{
    // An out-of-range selection falls back to course 0, which means gCourse must hold at least one
    // course.
    qint32 index = Module1::gCourseNum;
    if (index < 0 || index >= qint32(Module1::gCourse.size()))
        index = 0;
    return GetFormula(Module1::gCourse[index]);
}

QString GetAbsDoseText()
{
    QString text = Format(Module1::gTotalDose, QStringLiteral("#####")) + QStringLiteral(" cGy in ")
        + Format(Module1::gTotalDays, QStringLiteral("###")) + QStringLiteral(" day");
    // A count of 0 or 1 keeps the singular "day"; the plural starts at 2.
    if (Module1::gTotalDays > 1)
        text += QLatin1Char('s');
    return text;
}

QStringList CourseListHeadings()
{
    // The order of this list is the column numbering: the replacements below and the cell indices
    // in BuildCourseRow and BuildCourseTotals refer to these positions, so moving a heading means
    // changing all of them.
    QStringList h {
        QStringLiteral("#"),        QStringLiteral("Course Title"), QStringLiteral("Incl."),
        QStringLiteral("Modality"), QStringLiteral("Total Dose"),   QStringLiteral("# Frac."),
        QStringLiteral("Rx Frac."), QStringLiteral("Start Date"),   QStringLiteral("End Date"),
        QStringLiteral("# Days"),   QStringLiteral("A BEDn"),       QStringLiteral("L BEDn"),
        QStringLiteral("Repop."),   QStringLiteral("Gap")};
    if (Module1::gModel == kModelLQ) {
        h[12] = Module1::gAcuteEffects ? QStringLiteral("Repop.") : QStringLiteral("Repair");
    } else if (Module1::gModel == kModelKLV) {
        h[10] = QStringLiteral("KLVn");
        h[11] = QStringLiteral("na");
        h[12] = QStringLiteral("na");
    }
    return h;
}

CourseListRow BuildCourseRow(qint32 index)
{
    CourseListRow row;
    // An index without a course returns the default row: unchecked, with empty white cells and no
    // date tags. Its course tag is 0, the same as that of the first course.
    if (index < 0 || index >= qint32(Module1::gCourse.size()))
        return row;
    const RegimenClass &c = Module1::gCourse[index];
    row.course = index;
    row.checked = c.include;

    // Cell 2 gets no text because row.checked carries its state as a check box.
    auto &t = row.cells;
    t[0].text = Format(index + 1, QStringLiteral("#"));
    t[1].text = c.name;
    t[3].text = modalityName(c.type);
    t[4].text = Format(c.totalDose, QStringLiteral("#####.0"));
    t[5].text = Format(Module1::GetNumFractions(c), QStringLiteral("###"));
    t[6].text = Format(c.RxFrac, QStringLiteral("####.0"));
    t[7].text = c.startDate.shortDate();
    // A course that runs past the schedule bound shows the bound text in place of its end date.
    t[8].text = Module1::PastScheduleBound(c) ? Module1::PastBoundEndText() : c.endDate.shortDate();
    t[9].text = Module1::CourseDaysText(c);
    t[10].text = bedCell(c.AcuteBED, true, c.type);
    t[11].text = bedCell(c.LateBED, false, c.type);
    // The cell stays empty unless the LQ model includes proliferation. The acute correction is
    // shown as a loss, so a stored 3.5 appears as -3.50, while the late value keeps its sign and
    // has three decimals.
    if (Module1::gModel == kModelLQ && Module1::gInclProlif) {
        t[12].text = Module1::gAcuteEffects ? Format(-c.AcutePC, QStringLiteral("-###.00"))
                                            : Format(c.LateRC, QStringLiteral("##.000"));
    }
    t[13].text = Format(c.gap, QStringLiteral("###"));
    if (c.include) {
        row.startTag = c.startDate.TotalSeconds();
        row.endTag = c.endDate.TotalSeconds();
    }

    // Painting: the course colour where the course is included (and in the mark columns
    // where it is marked), else alternating white and light grey.
    const QColor stripe = index % 2 == 0 ? kWhite : kOddRow;
    const QColor colour = courseColour(index);
    // Only an included course that is not a simulation gets black text; the others are greyed.
    const QColor text = c.include && !c.simulation ? kBlack : kGrey;
    const bool active = index == Module1::gCourseNum;
    for (int col = 0; col < kCourseListColumns; ++col) {
        ListCell &cell = t[col];
        // A mark belongs to one BED column: 10 for an acute intent, 11 for a late one. A course
        // can have both.
        const bool marked = (col == 10 && c.AcuteIntended) || (col == 11 && c.LateIntended);
        // Column 0 has the course colour even when the course is excluded. For an excluded course
        // 3 with acute intent, columns 0 and 10 are coloured and the rest take the odd-row grey.
        cell.background = (col == 0 || c.include || marked) ? colour : stripe;
        cell.framed = marked;
        // The order of these tests matters: column 0 is black whatever the course's state, then a
        // mark turns red, except on an included simulation course, which keeps the grey text.
        if (col == 0)
            cell.textColour = kBlack;
        else if (marked && !(c.include && c.simulation))
            cell.textColour = kMarkRed;
        else
            cell.textColour = text;
        cell.bold = active;
        cell.underline = active && col == 0;
    }
    return row;
}

std::array<CourseListRow, 8> BuildCourseList()
{
    std::array<CourseListRow, 8> rows;
    // The row count is fixed by the array: courses beyond the eighth are not listed, and missing
    // ones give default rows.
    for (qint32 i = 0; i < qint32(rows.size()); ++i)
        rows[i] = BuildCourseRow(i);
    return rows;
}

std::array<ListCell, kCourseListColumns> BuildCourseTotals()
{
    using namespace Module1;
    // Cells start black on white without frame or bold, and only their texts are set here.
    std::array<ListCell, kCourseListColumns> t;
    t[1].text = QStringLiteral("Total");
    t[4].text = Format(gTotalDose, QStringLiteral("#####.0"));
    t[5].text = Format(gTotalNumFractions, QStringLiteral("###"));
    t[7].text = gMinStartDate.shortDate();
    // With no counting course the last end date is the date of second 0: nothing to show.
    if (AnyCourseCounts())
        t[8].text = gMaxEndDate.shortDate();
    t[9].text = Format(gTotalDays, QStringLiteral("###"));
    t[10].text = Format(gAcuteBED, QStringLiteral("####.00"));
    t[11].text = Format(gLateBED, QStringLiteral("####.00"));
    if (gModel == kModelLQ && gInclProlif) {
        t[12].text
            = Format(-(gAcuteEffects ? gTotalAcutePC : gTotalLatePC), QStringLiteral("-####.00"));
    }
    return t;
}

} // namespace PlanCore

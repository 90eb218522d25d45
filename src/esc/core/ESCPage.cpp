/*
 * Prints the calculator's course as a single page and registers that page with the printing layer.
 * The content comes from Module1's globals, read at the time of drawing. A running height P starts
 * below the page header and moves down with each line drawn, so the order of the statements is the
 * order on paper. Text is measured in the painter's current font, so each font change must come
 * before the lines it is meant for.
 */
#include "esc/core/ESCPage.h"

#include "esc/core/ESCSolver.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "plots/core/PlotStyle.h"
#include "printing/core/PageFrame.h"
#include "printing/core/PageGraphics.h"
#include "printing/core/PageProducers.h"
#include "radiobiology/Radiobiology.h"
#include "scheduling/TreatmentDays.h"

#include <QPainter>
#include <QRect>

namespace ESCCore {

namespace {

// Only these course types follow the selected LQ mode; DrawPage uses mode 0 for the others.
bool usesLQMode(qint32 type)
{
    return type == kSBRT || type == kSRS || type == kHDR;
}

} // namespace

void DrawPage(QPainter *g, int x, int y, int width, int height)
{
    using namespace Module1;
    using Printing::drawString;
    using Printing::setPageFont;
    using Printing::stringHeight;
    if (!g)
        return;
    const RegimenClass &alt = gAlt;
    g->fillRect(QRect(x, y, width, height), gWhiteC);
    SetPageMargins(x, y, width, height);
    DrawPageFooter(g, 1, 1);
    // The margins are read after SetPageMargins has received this page's rectangle; L and W then
    // fix the left edge and wrapping width of the text below.
    const int L = gLeftMargin;
    const int W = gRightMargin - gLeftMargin;
    int P = DrawPageHeader(g, L, gTopMargin, W);
    g->setPen(gBlackC);

    setPageFont(*g, 12);
    // The line height depends on the font just set, and leaves one line of space under the header.
    const int h12 = Printing::lineHeight(*g);
    P += h12;

    const bool acute = gAcuteEffects;
    const QString tissue
        = acute ? QStringLiteral("acute reactions") : QStringLiteral("late reactions");
    const QString setName = acute ? gAcuteName : gLateName;
    // This ratio appears twice, in the Alpha/Beta line and in the subscript of the target BED, so
    // both refer to the same tissue.
    const double ab = GetABRatio(acute);
    const double DT = GetDTDose(acute);
    const qint32 lqMode = GetLQMode(acute);

    // Draws a line at P wrapped to W (on one line it ran past narrow paper) and moves P below
    // it; returns its height.
    auto line = [&](const QString &text) {
        int h = 0;
        // Subscripted text has its own drawing and measuring calls, which must be used as a pair:
        // measuring the tags as plain text would give P a wrong step.
        if (text.contains(QLatin1String("<sub>"))) {
            Printing::drawSubscriptedString(*g, text, L, P, W);
            h = Printing::subscriptedHeight(*g, text, W);
        } else {
            drawString(*g, text, L, P, W);
            h = stringHeight(*g, text, W);
        }
        P += h;
        return h;
    };

    // Height of the last model line, used again below as the gap before the course section. It
    // stays 0 when neither model matches.
    int lastHeight = 0;
    if (gModel == kModelLQ) {
        const qint32 modeIndex = usesLQMode(alt.type) ? lqMode : 0;
        // The index is checked against the name list, so a value outside it prints "?" instead of
        // reading past the end.
        const QString modeName = modeIndex >= 0 && modeIndex < gLQModeName.size()
            ? gLQModeName[modeIndex]
            : QStringLiteral("?");
        line(QStringLiteral("Biological model = ") + modeName + QStringLiteral(" for ") + tissue
             + QLatin1Char(':'));
        QString b = QStringLiteral("Alpha/Beta = ") + Format(ab, QStringLiteral("##.00"))
            + QStringLiteral(" Gy");
        if (setName.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0)
            b += QStringLiteral("  (") + setName + QLatin1Char(')');
        lastHeight = line(b);
        // This extra line does not update lastHeight, so the gap after it is still the height of
        // the Alpha/Beta line.
        if (usesLQMode(alt.type) && lqMode == kLQL)
            line(QStringLiteral("D<sub>T</sub> = ") + Format(DT, QStringLiteral("##.0"))
                 + QStringLiteral(" Gy"));
    } else if (gModel == kModelKLV) {
        lastHeight = line(QStringLiteral("Biological model = KLV"));
    }

    setPageFont(*g, 10);
    P += lastHeight;

    const QString courseName = alt.type >= 0 && alt.type < gCourseName.size()
        ? gCourseName[alt.type]
        : QStringLiteral("?");
    line(QStringLiteral("Equivalent Single Course (ESC) Plan:"));
    line(QStringLiteral("Title = ") + alt.name);
    line(QStringLiteral("Modality = ") + courseName);
    if (alt.type == kHDR || alt.type == kLDR || alt.type == kPerm)
        line(QStringLiteral("Radionuclide = ") + GetIsotopeName(alt.isotope));
    line(QStringLiteral("RBE = ") + Format(alt.RBE, QStringLiteral("##.00")));
    const double T = TargetBED(alt);
    QString target = QStringLiteral("Target BED = ") + Format(T, QStringLiteral("-####.00"))
        + QStringLiteral(" Gy<sub>") + FormatForSubscript(ab) + QStringLiteral("</sub>");
    // A negative target is still printed with its value, and the question mark sets it apart.
    if (T < 0)
        target += QLatin1Char('?');
    line(target);
    line(QStringLiteral("Total dose = ") + Format(alt.totalDose, QStringLiteral("#####"))
         + QStringLiteral(" cGy"));
    line(QStringLiteral("Delivered dose/fraction = ")
         + Format(GetDosePerFraction(alt), QStringLiteral("####")) + QStringLiteral(" cGy"));
    line(QStringLiteral("Rx to the ") + Format(alt.doseRxPct, QStringLiteral("####"))
         + QStringLiteral(" % isodose line"));
    P += line(QStringLiteral("Calc BED to ") + Format(alt.doseTxPct, QStringLiteral("####"))
              + QStringLiteral(" % of the Rx"));

    // The extra argument applies to the Rx fraction and # Fractions lines; the later call without
    // it ends that setting.
    setPageFont(*g, 10, true);
    line(QStringLiteral("Rx fraction = ") + Format(alt.RxFrac, QStringLiteral("####"))
         + QStringLiteral(" cGy"));
    QString fractions
        = QStringLiteral("# Fractions = ") + Format(alt.numFractions, QStringLiteral("###"));
    if (alt.BID)
        fractions += QStringLiteral(" BID");
    fractions
        += QStringLiteral("  (time = ") + Module1::CourseDaysText(alt) + QStringLiteral(" days)");
    line(fractions);
    setPageFont(*g, 10);
    if (alt.type == kLDR) {
        line(QStringLiteral("Dose rate = ") + Format(alt.doseRate, QStringLiteral("####"))
             + QStringLiteral(" cGy/hr"));
        line(QStringLiteral("Duration = ") + Format(alt.time, QStringLiteral("####"))
             + QStringLiteral(" hr"));
    }
}

void RegisterESCPage()
{
    using namespace Printing;
    // The lambda captures nothing and ignores the last two integers, because there is one page and
    // DrawPage looks up the current course itself when called.
    registerPageProducer(kESCWindow, kESCDocument,
                         PageProducer {[](QPainter *g, int x, int y, int width, int height, int,
                                          int) { DrawPage(g, x, y, width, height); },
                                       {}},
                         true);
}

void UnregisterESCPage()
{
    // Removal goes by the window alone, so the key must be the one used when registering.
    Printing::unregisterPageProducers(Printing::kESCWindow);
}

} // namespace ESCCore

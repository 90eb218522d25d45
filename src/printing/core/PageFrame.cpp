#include "printing/core/PageFrame.h"

#include "model/DateTime.h"
#include "model/Module1.h"
#include "printing/core/PageGraphics.h"
#include "widgets/core/Pictures.h"

#include <QPainter>

namespace {

// Page units per inch.
constexpr double kUnitsPerInch = 72;

// The header's size: 12, or 8 where it is narrower than 5 inches (A5 upright, A6 either way),
// so that it takes a few lines and the page keeps room for the courses.
constexpr int kHeaderPoints = 12;
constexpr int kNarrowHeaderPoints = 8;
constexpr int kNarrowHeaderWidth = 360;

int headerPoints(int width)
{
    return width < kNarrowHeaderWidth ? kNarrowHeaderPoints : kHeaderPoints;
}

QString orBlank(const QString &value, const QString &blank)
{
    return value.isEmpty() ? blank : value;
}

} // namespace

namespace Printing {

void setPageMarginsAt(int x, int y, int width, int height, double hResolution, double vResolution)
{
    using namespace Module1;
    gPageLeft = toCoordinate(double(x) + hResolution * 0.3937);
    gPageRight = toCoordinate(double(x) + double(width) - hResolution * 0.19685);
    gPageTop = toCoordinate(double(y) + vResolution * 0.098425);
    gPageBottom = toCoordinate(double(y) + double(height) - vResolution * 0.098425);
    gTopMargin = gPageTop + 4;
    gBottomMargin = gPageBottom - 4;
    gLeftMargin = gPageLeft + 4;
    gRightMargin = gPageRight - 4;
}

QString footerVersionLine(int page, int pages, const QString &date, const QString &time)
{
    const QString &clinic = Module1::gPrefs.clinicName;
    QString line = QStringLiteral("Kalvora ") + Module1::gVersion;
    line += clinic.isEmpty() ? QStringLiteral(", clinic:  ________________")
                             : QStringLiteral(", ") + clinic;
    line += QStringLiteral(", ") + date + QLatin1Char(' ') + time;
    line += QStringLiteral(" page ") + QString::number(page);
    if (pages > 0)
        line += QStringLiteral(" of ") + QString::number(pages);
    return line;
}

QString footerPlannerLine()
{
    return QStringLiteral("calculation by: ")
        + orBlank(Module1::gPlannerName, QStringLiteral("________________"));
}

QString headerBillingText()
{
    return QStringLiteral("Billing code: ")
        + orBlank(Module1::gPrefs.billingCode, QStringLiteral("_______________"));
}

QString headerPatientText()
{
    // Straight from the record: an empty name is a blank to fill in, not "Unknown".
    return QStringLiteral("Patient name: ")
        + orBlank(Module1::gPatient.name, QStringLiteral("_______________________"))
        + QStringLiteral(", ID: ")
        + orBlank(Module1::gPatient.ID, QStringLiteral("_______________"));
}

QString headerDoctorText()
{
    QString text = QStringLiteral("Doctor: ")
        + orBlank(Module1::gDoctorName, QStringLiteral("_______________"));
    if (!Module1::gResidentName.isEmpty())
        text += QStringLiteral(", Resident: ") + Module1::gResidentName;
    return text;
}

} // namespace Printing

namespace Module1 {

void SetPageMargins(int x, int y, int width, int height)
{
    Printing::setPageMarginsAt(x, y, width, height, kUnitsPerInch, kUnitsPerInch);
}

int DrawPageFooter(QPainter *g, int page, int pages)
{
    using namespace Printing;
    if (!g)
        return gBottomMargin;
    const DateTime now = DateTime::now();

    const QImage logo = Pictures::image(kFooterLogo);
    if (!logo.isNull())
        g->drawImage(QRect(gLeftMargin, gBottomMargin - 32, 32, 32), logo);

    g->setPen(gBlackC);
    setPageFont(*g, 10);
    const int L = lineHeight(*g);
    const int A = ascent(*g);
    const int x0 = gLeftMargin + 36;
    const int w = qMax(1, gRightMargin - x0);

    const QString line1 = footerVersionLine(page, pages, now.shortDate(), now.shortTime());
    const int b1 = gBottomMargin - 2 - stringHeight(*g, line1, w) + A;
    drawString(*g, line1, x0, b1, w);

    const QString line2 = footerPlannerLine();
    const int b2 = b1 - stringHeight(*g, line2, w);
    drawString(*g, line2, x0, b2, w);
    return b2 - 2 * L;
}

int DrawPageHeader(QPainter *g, int left, int top, int width)
{
    using namespace Printing;
    if (!g)
        return top;
    g->setPen(gBlackC);
    const int points = headerPoints(width);
    setPageFont(*g, points, true);
    int y = top + ascent(*g);

    setPageFont(*g, points);
    const QString billing = headerBillingText();
    const int billingWidth = stringWidth(*g, billing);
    drawLine(*g, billing, QPoint(left + width - billingWidth - 2, y));

    setPageFont(*g, points, true);
    // A long patient line wraps before the billing code on its baseline, not over it, and
    // keeps "ID:" with its value.
    const QString patient
        = headerPatientText().replace(QStringLiteral(" ID: "), QStringLiteral(" ID:\u00a0"));
    int patientWidth = width - billingWidth - 12;
    if (patientWidth <= 0 || !wordsFit(g->font(), g->device(), patient, patientWidth)) {
        // Narrow paper: the billing code takes the first line alone and the patient line the
        // whole width below it, so that no word of it breaks or runs over the code.
        y += lineHeight(*g);
        patientWidth = width;
    }
    drawString(*g, patient, left, y, patientWidth);
    y += stringHeight(*g, patient, patientWidth);

    const QString doctor = headerDoctorText();
    drawString(*g, doctor, left, y, width);
    return y + stringHeight(*g, doctor, width);
}

QString GetPatientName()
{
    return gPatient.name.isEmpty() ? QStringLiteral("Unknown") : gPatient.name;
}

QString GetPatientID()
{
    return gPatient.ID.isEmpty() ? DateTime::now().isoDate() : gPatient.ID;
}

QString GetPatientSite()
{
    return gPatient.site.isEmpty() ? QStringLiteral("unknown site") : gPatient.site;
}

} // namespace Module1

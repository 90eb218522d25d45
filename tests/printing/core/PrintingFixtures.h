#pragma once

#include "common/PageRecorder.h"
#include "common/TestUtil.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCore.h"
#include "planwindow/core/PlanReport.h"
#include "printing/core/PageProducers.h"
#include "radiobiology/ModelParameters.h"
#include "scheduling/PlanCalendar.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace PrintingFixtures {

// Monday 2 March 2026 at 12:00, plus days.
inline DateTime day(int offset)
{
    return DateTime::fromYMD(2026, 3, 2, 12).addDays(offset);
}

// A clean plan with no course included, no holidays, no windows and no producers but the
// plan window's.
inline void resetPlan()
{
    // Held for the test: pages drawn a moment apart show the same minute in their footer.
    DateTime::holdClock(std::nullopt);
    DateTime::holdClock(DateTime::now());
    Module1::InitGlobals();
    Module1::gHolidays = HolidayClass();
    Module1::gUserHolidays = HolidayClass();
    WindowHooks::clearWindows();
    for (const QString &w :
         {Printing::kPlanWindow, Printing::kESCWindow, Printing::kCalendarWindow,
          Printing::kPatientDatabaseWindow, Printing::kPlotWindow, Printing::kHelpWindow})
        Printing::unregisterPageProducers(w);
    PlanCore::RegisterReportPages();
    Module1::gVersion = QStringLiteral("Version 1.6.0");
    for (RegimenClass &c : Module1::gCourse)
        c.startDate = day(0);
}

// A fractionated course of n fractions of d cGy starting on day `start`.
inline RegimenClass &setCourse(int i, qint32 type, int n, double dCGy, int start)
{
    RegimenClass &c = Module1::gCourse[i];
    c.type = type;
    c.include = true;
    c.numFractions = n;
    c.RxFrac = dCGy;
    c.totalDose = n * dCGy;
    c.startDate = day(start);
    return c;
}

// Includes the first `count` courses (EBRT, 25 x 200 cGy, a week apart) and recalculates.
inline void includeCourses(int count)
{
    for (int i = 0; i < count; ++i)
        setCourse(i, kEBRT, 25, 200, 7 * i);
    PlanCore::HandleTRChanged();
}

// The five-course plan of the report tests: LQ for acute tissue, alpha/beta 10 and 3, no
// repopulation, the plain LQ for every modality.
inline void setUpFiveCoursePlan()
{
    Module1::gModel = 0;
    Module1::gAcuteEffects = true;
    Module1::gABAcute = 10;
    Module1::gABLate = 3;
    Module1::gInclProlif = false;
    Module1::gLQModeAcute = Module1::gLQModeLate = kLQ;
    Module1::gAcuteName = Module1::gLateName = QStringLiteral("none");
    setCourse(0, kEBRT, 25, 200, 0).name = QStringLiteral("Pelvis");
    setCourse(1, kSBRT, 5, 800, 42).name = QStringLiteral("Node boost");
    RegimenClass &hdr = setCourse(2, kHDR, 4, 700, 56);
    hdr.name = QStringLiteral("Vaginal cuff");
    hdr.isotope = 192;
    setCourse(3, kSRS, 1, 1500, 70).name = QStringLiteral("Brain metastasis");
    setCourse(4, kEBRT, 10, 300, 84).name = QStringLiteral("Bone");
    PlanCore::HandleTRChanged();
}

// The PDF of a document drawn through the printing layer.
inline QByteArray renderPdf(const Printing::PageProducer &producer, int resolution = 1200)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(resolution);
    if (!Printing::renderToPdf(writer, producer))
        return {};
    buffer.close();
    return buffer.data();
}

// Runs a poppler tool on the PDF; fails the test when poppler-utils is missing.
inline QString popplerOutput(const QString &tool, const QStringList &options, const QByteArray &pdf)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    QProcess process;
    process.start(tool, options + QStringList {path, QStringLiteral("-")});
    if (!process.waitForStarted(10000)) {
        // Missing tools fail the test: the page texts are what it checks.
        QTest::qFail(qPrintable(tool + QStringLiteral(" (poppler-utils) cannot be run")), __FILE__,
                     __LINE__);
        return {};
    }
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        QTest::qFail(qPrintable(tool + QStringLiteral(" failed on the PDF")), __FILE__, __LINE__);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page of the PDF as pdftotext -layout lays it out.
inline QStringList pdfPages(const QByteArray &pdf)
{
    const QString text
        = popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, pdf);
    // The header keeps "ID:" with its value by a no-break space.
    QStringList pages
        = QString(text).replace(QChar(0xa0), QLatin1Char(' ')).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The cells of the line that starts with label (after blanks), split at runs of 2+ blanks.
inline QStringList rowCells(const QString &page, const QString &label)
{
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t == label)
            return {};
        // A long label may stand one blank from the first cell.
        if (t.startsWith(label + QLatin1Char(' ')))
            return t.mid(label.size())
                .trimmed()
                .split(QRegularExpression(QStringLiteral("\\s{2,}")), Qt::SkipEmptyParts);
    }
    return {};
}

// Saves each page as a PNG into the folder named by KALVORA_PAGE_PICTURES, when it is set,
// for a look by eye (at KALVORA_PAGE_DPI, 144 unless set).
inline void savePictures(const Printing::PageProducer &producer, const QString &stem)
{
    const QString folder = qEnvironmentVariable("KALVORA_PAGE_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    bool ok = false;
    const double asked = qEnvironmentVariable("KALVORA_PAGE_DPI").toDouble(&ok);
    const double dpi = ok && asked > 0 ? asked : 144;
    for (int page = 1; page <= producer.pageCount(); ++page)
        Printing::renderPageToImage(producer, page, dpi)
            .save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(stem).arg(page)));
}

// Pieces of one sub-scripted text: b drawn right after a, where a's advance ends, on another
// baseline. Their glyph boxes may overlap (the descender of "Gy" over the sub-script).
inline bool subscriptPieces(const PageRecorder::Text &a, const PageRecorder::Text &b)
{
    const double end = a.pos.x() + int(QFontMetricsF(a.font).horizontalAdvance(a.text));
    return std::abs(b.pos.x() - end) < 1 && a.pos.y() != b.pos.y();
}

// Pairs of texts whose ink boxes overlap by more than a unit, or that stand on one line
// closer than `clearance` units side by side, as "a | b" lines.
inline QStringList overlaps(const PageRecorder &page, double clearance = 0)
{
    const double side = clearance / 2 - 0.5;
    QStringList out;
    for (qsizetype i = 0; i < page.texts.size(); ++i) {
        const QRectF a = page.texts[i].box().adjusted(-side, 0.5, side, -0.5);
        if (a.isEmpty())
            continue;
        for (qsizetype j = i + 1; j < page.texts.size(); ++j) {
            const QRectF b = page.texts[j].box().adjusted(-side, 0.5, side, -0.5);
            if (a.intersects(b) && !(j == i + 1 && subscriptPieces(page.texts[i], page.texts[j])))
                out << page.texts[i].text + QStringLiteral(" | ") + page.texts[j].text;
        }
    }
    return out;
}

// Draws page `page` of the producer on a recorder in the page set-up's size.
inline void record(PageRecorder &recorder, const Printing::PageProducer &producer, int page)
{
    QPainter g(&recorder);
    const QSize size = Printing::pageSize();
    producer.drawPage(&g, 0, 0, size.width(), size.height(), page, producer.pageCount());
}

} // namespace PrintingFixtures

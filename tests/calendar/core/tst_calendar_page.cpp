/*
 * Draws the calendar page without the calendar window and judges it by what can be read back: text
 * from a PDF for the month titles, the holiday and the course legend, and pixels from a bitmap for
 * the coloured day cells. Before each test the shared plan is reset and the months are set to
 * begin with December 2024. The PDF tests fill the globals of Module1 first and draw last, since
 * the page takes its courses and names from there while it is drawn.
 */
#include "calendar/core/CalendarDrawing.h"
#include "calendar/core/CalendarFixtures.h"
#include "calendar/core/CalendarPage.h"
#include "common/TestMain.h"
#include "printing/core/PageProducers.h"
#include "scheduling/TreatmentDays.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace CalendarCore;
using CalFixture::noon;

class TestCalendarPage : public QObject
{
    Q_OBJECT
private:
    DayCells cells;
    MonthGrids grids;

    // The page drawn as a PDF file, read back as text.
    QString pdfText(bool imr)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("calendar.pdf"));
        {
            // The writer goes out of scope before pdftotext opens the same path, so the file is
            // finished by then.
            QPdfWriter writer(path);
            Printing::PageProducer producer;
            producer.drawPage = [&](QPainter *g, int x, int y, int w, int h, int, int) {
                DrawPage(g, x, y, w, h, imr, cells, grids, noon(2025, 3, 5));
            };
            // A failed rendering and a failed or slow pdftotext both end in an empty string, so a
            // test must also look for text that has to be there: a check for missing text alone
            // would pass.
            if (!Printing::renderToPdf(writer, producer))
                return QString();
        }
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(30000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void init()
    {
        useTestPaths();
        CalFixture::resetPlan();
        initCells(cells);
        grids.setFirst(12, 2024);
    }

    void pdfShowsTheMonthsAndTheLegend()
    {
        CalFixture::addRule(0, 1, 1, kHolidayFixedDate, kHolidayClosed, QStringLiteral("New Year"));
        RegimenClass &a = CalFixture::planCourse(0, 25, noon(2024, 12, 2));
        a.name = QStringLiteral("Primary");
        a.numDays = 33;
        RegimenClass &b = CalFixture::planCourse(2, 5, noon(2025, 1, 13));
        b.name = QStringLiteral("Boost");
        b.numDays = 5;
        // No holiday lets it fit: the search stopped at the bound, no day of the course.
        RegimenClass &c = CalFixture::planCourse(3, 5, noon(2025, 1, 20));
        c.name = QStringLiteral("Closed");
        // 3654, one day over the bound, has to print as "> 3653" and not as a number of days.
        c.numDays = qint32(Module1::kMaxScheduleDays + 1);
        const QString text = pdfText(true);
        QVERIFY2(!text.isEmpty(), "the page did not render or pdftotext failed");
        for (const char *title : {"December 2024", "January 2025", "February 2025", "March 2025"})
            QVERIFY2(text.contains(QLatin1String(title)), title);
        QVERIFY(text.contains(QStringLiteral("New Year")));
        QVERIFY(text.contains(QStringLiteral("1. Primary, 25 fractions in 33 days.")));
        QVERIFY(text.contains(QStringLiteral("3. Boost, 5 fractions in 5 days.")));
        QVERIFY(text.contains(QStringLiteral("4. Closed, 5 fractions in > 3653 days.")));
        // Index 1 was not planned and the numbers are index plus one, so the legend goes 1, 3, 4
        // with the gap kept.
        QVERIFY(!text.contains(QStringLiteral("2. ")));
    }

    void escPageHasOneLegendLine()
    {
        Module1::gAlt.Init(0);
        Module1::gAlt.name = QStringLiteral("ESC course");
        Module1::gAlt.numFractions = 1;
        Module1::gAlt.numDays = 1;
        // A course in the plan as well, to show that with false the legend takes gAlt and leaves
        // the plan out.
        CalFixture::planCourse(0, 5, noon(2024, 12, 2)).name = QStringLiteral("Primary");
        const QString text = pdfText(false);
        QVERIFY(text.contains(QStringLiteral("1. ESC course, 1 fractions in 1 days.")));
        QVERIFY(!text.contains(QStringLiteral("Primary")));
    }

    void monthNamesOfTheRuleFile()
    {
        Module1::gHolidays.monthName[3] = QStringLiteral("Mars");
        QCOMPARE(monthTitle(3, 2025), QStringLiteral("Mars 2025"));
    }

    // The fills of Part of the grid drawing, read from pixels of one cell drawn alone.
    void cellFills_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QPoint>>("points"); // inside the 33 x 33 cell
        QTest::addColumn<QList<int>>("colourSlots");
        QTest::newRow("two split on the rising diagonal")
            << 2 << QList<QPoint> {{3, 3}, {29, 29}} << QList<int> {0, 1};
        // Equal bands of a 33 pixel cell are 11 high, so rows 5, 16 and 28 fall in the first,
        // second and third.
        QTest::newRow("three bands")
            << 3 << QList<QPoint> {{5, 5}, {5, 16}, {5, 28}} << QList<int> {0, 1, 2};
        QTest::newRow("four quadrants")
            << 4 << QList<QPoint> {{5, 5}, {25, 5}, {5, 25}, {25, 25}} << QList<int> {0, 1, 2, 3};
        QTest::newRow("seven bands") << 7 << QList<QPoint> {{5, 2}, {5, 31}} << QList<int> {0, 6};
    }
    void cellFills()
    {
        QFETCH(int, count);
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<int>, colourSlots);
        CalendarDayClass cell;
        cell.width = cell.height = 33;
        cell.cColorCount = count;
        // Nine slots share eight colours, so slot 8 gets colour 0 again. The points read slots 0
        // to 6, where slot and colour number agree.
        for (int s = 0; s < 9; ++s)
            cell.cColor[s] = Module1::gCourseColor[s % 8];
        QImage image(40, 40, QImage::Format_RGB32);
        // A new QImage holds undefined pixels; on this ground a point that fillCell missed reads
        // as black.
        image.fill(Qt::black);
        {
            QPainter g(&image);
            fillCell(g, cell, 0, 0);
        }
        for (int i = 0; i < points.size(); ++i)
            QCOMPARE(QColor(image.pixel(points[i])), Module1::gCourseColor[colourSlots[i]]);
    }
};

KALVORA_TEST(TestCalendarPage)
#include "tst_calendar_page.moc"

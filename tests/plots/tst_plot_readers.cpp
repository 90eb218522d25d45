/*
 * Reads the plot window's canvas through Qt's accessibility interface, as a screen reader would,
 * and checks that its name and description keep up with the plot. One test sets up a course, shows
 * the window, then changes the plan and finally the plot chosen, reading the texts again after
 * each step.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "model/Module1.h"
#include "model/PlanNotices.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCore.h"
#include "plots/PlotWndw.h"
#include "scheduling/TreatmentDays.h"

#include <QAccessible>
#include <QComboBox>
#include <QTest>

// What a screen reader finds of the plot: its name and the texts it draws (title, axes and
// their numbers, legend), kept with the plan and the plot chosen.
class TestPlotReaders : public QObject
{
    Q_OBJECT

    static QWidget *canvas()
    {
        // Looked up anew on each call, so no pointer to the canvas outlives a closed window.
        return PlotWndw::instance()->findChild<QWidget *>(QStringLiteral("Canvas1"));
    }

    static QString readerText(QAccessible::Text text)
    {
        // Without an interface the text is empty, so a comparison fails instead of a null pointer
        // being used.
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(canvas());
        return reader ? reader->text(text) : QString();
    }

private slots:
    void cleanup()
    {
        if (PlotWndw::exists()) {
            PlotWndw::instance()->close();
            // Carries out pending deferred deletions at once, for all objects, so that a window
            // due for deletion does not last into the next test.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void plotDescribesWhatItDraws()
    {
        Module1::InitGlobals();
        WindowHooks::clearWindows();
        RegimenClass &c = Module1::gCourse[0];
        c.include = true;
        c.numFractions = 30;
        c.RxFrac = 200;
        // Kept in step by hand: 30 fractions of 200 cGy make 6000.
        c.totalDose = 6000;
        Module1::CalcCourseDays(c);
        PlanCore::HandleTRChanged();
        Module1::gWhichPlot = 2;
        PlotWndw *w = PlotWndw::instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Lets pending updates and paints run before the texts are read.
        QCoreApplication::processEvents();
        QCOMPARE(readerText(QAccessible::Name), QStringLiteral("Constant Dose/Fraction"));
        // One text per line. The checks compare whole lines, so alpha/beta = 3.0 is not found
        // inside a longer text.
        QString shown = readerText(QAccessible::Description);
        // The title, the axes' titles, the legend.
        for (const char *text :
             {"Dose/fraction = 200.0 cGy", "Number of Fractions",
              "Biologically Effective Dose (BED)", "alpha/beta = 10.0", "alpha/beta = 3.0"})
            QVERIFY2(shown.split(QLatin1Char('\n')).contains(QLatin1String(text)),
                     qPrintable(shown));

        // A change of the plan reaches it.
        c.RxFrac = 250;
        // 30 * 250 = 7500; the fraction count stays as it was.
        c.totalDose = 7500;
        Module1::gABAcute = 8;
        PlanCore::HandleTRChanged();
        QCoreApplication::processEvents();
        shown = readerText(QAccessible::Description);
        for (const char *text : {"Dose/fraction = 250.0 cGy", "alpha/beta = 8.0"})
            QVERIFY2(shown.split(QLatin1Char('\n')).contains(QLatin1String(text)),
                     qPrintable(shown));

        // So does another plot chosen.
        auto *menu = w->findChild<QComboBox *>(QStringLiteral("DocumentMenu"));
        QVERIFY(menu);
        menu->setCurrentIndex(3);
        QCoreApplication::processEvents();
        QCOMPARE(readerText(QAccessible::Name), QStringLiteral("Constant Total Dose"));
        // shown still holds the description from before the menu was used.
        QVERIFY(readerText(QAccessible::Description) != shown);
    }
};

KALVORA_TEST(TestPlotReaders)
#include "tst_plot_readers.moc"

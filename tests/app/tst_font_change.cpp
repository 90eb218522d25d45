#include "common/ShownPixels.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "plots/PlotWndw.h"
#include "plots/core/PlotTypes.h"
#include "scheduling/TreatmentDays.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QTest>

namespace {

QWidget *canvas()
{
    return PlotWndw::instance()->Canvas1();
}

// The plot drawn afresh at the canvas's size over its background, nothing kept from before.
QImage freshPlot()
{
    KeptCaches::resetAll();
    const QSize size = canvas()->size();
    QImage image(size.width() + 1, size.height(), QImage::Format_RGB32);
    image.fill(canvas()->palette().color(canvas()->backgroundRole()));
    {
        QPainter g(&image);
        PlotCore::drawPlot(Module1::gWhichPlot, g, 0, 0, size.width(), size.height());
    }
    return image.copy(QRect(QPoint(), size));
}

// Where the canvas's pixels on the screen differ from the fresh plot, once it had time to paint.
QString shownDiffersFromFresh()
{
    QCoreApplication::processEvents();
    const QImage fresh = freshPlot();
    (void)QTest::qWaitFor([&] { return shownPixels(canvas()) == fresh; }, 2000);
    return firstPixelDifference(shownPixels(canvas()), fresh);
}

} // namespace

// The application drops every kept text, layout and picture when its font changes, and the
// shown windows paint afresh.
class TestFontChange : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void shownPlotFollowsTheApplicationFont();
};

void TestFontChange::cleanup()
{
    if (PlotWndw::exists()) {
        PlotWndw::instance()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10));
}

void TestFontChange::shownPlotFollowsTheApplicationFont()
{
    Module1::InitGlobals();
    WindowHooks::clearWindows();
    Module1::gCourse[0].include = true;
    Module1::CalcCourseDays(Module1::gCourse[0]);
    Module1::gWhichPlot = PlotCore::kSingleCourses;
    Module1::gFontName = QStringLiteral("System"); // the plots take the application's font
    PlotWndw::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(PlotWndw::instance()));
    QCOMPARE(shownDiffersFromFresh(), QString());
    const QImage before = shownPixels(canvas());
    const std::uint64_t generation = KeptCaches::generation();

    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QVERIFY2(KeptCaches::generation() != generation, "the caches were not dropped");
    QCOMPARE(shownDiffersFromFresh(), QString());
    QVERIFY2(shownPixels(canvas()) != before, "the plot does not show the new font");
}

KALVORA_TEST(TestFontChange)
#include "tst_font_change.moc"

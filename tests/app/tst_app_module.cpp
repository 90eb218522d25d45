/*
 * Checks that refreshes leave alone what needs no change. One test counts the toggles of eight
 * course buttons as the current course moves; the other posts a notice to a plot window that is
 * absent, then hidden, and compares its update counters.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "model/Module1.h"
#include "model/PlanNotices.h"
#include "plots/PlotWndw.h"
#include "widgets/SmallControls.h"

#include <QToolButton>

// The application module's refreshes of window controls.
class TestAppModule : public QObject
{
    Q_OBJECT
private slots:
    void courseButtonFollowsCurrentCourse();
    void hiddenPlotWindowIsLeftAlone();
};

void TestAppModule::courseButtonFollowsCurrentCourse()
{
    QList<QToolButton *> buttons;
    QList<int> toggles(8, 0);
    for (int k = 0; k < 8; ++k) {
        auto *b = new QToolButton;
        b->setCheckable(true);
        connect(b, &QToolButton::toggled, this, [&toggles, k] { ++toggles[k]; });
        buttons << b;
    }
    Module1::gCourseNum = 2;
    buttons[2]->setChecked(true);
    buttons[5]->setChecked(true);
    // Drops the counts from the two presses above, so what remains is the refresh's own work:
    // button 5 released, button 2 untouched.
    toggles.fill(0);
    for (int k = 0; k < 8; ++k)
        Module1::Update1CourseBtn(buttons[k], k);
    // The current course's pressed button is not written again.
    QCOMPARE(toggles, (QList<int> {0, 0, 0, 0, 0, 1, 0, 0}));
    // Now both directions are needed: button 2 must be released and button 6 pressed.
    Module1::gCourseNum = 6;
    for (int k = 0; k < 8; ++k)
        Module1::Update1CourseBtn(buttons[k], k);
    int pressed = 0;
    for (int k = 0; k < 8; ++k)
        pressed += buttons[k]->isChecked() ? 1 : 0;
    QCOMPARE(pressed, 1);
    QVERIFY(buttons[6]->isChecked());
    Module1::Update1CourseBtn(nullptr, 0); // no button: nothing happens
    qDeleteAll(buttons);
    Module1::gCourseNum = 0;
}

void TestAppModule::hiddenPlotWindowIsLeftAlone()
{
    // No plot window: nothing is created.
    if (!PlotWndw::exists()) {
        PlanNotices::post(PlanNotices::kAll);
        QVERIFY(!PlotWndw::exists());
    }
    PlotWndw *plot = PlotWndw::instance();
    plot->hide();
    // Read after hide(), so updates run while the window was being made do not count.
    const int menus = plot->updateMenuRuns();
    const int plots = plot->updatePlotsRuns();
    PlanNotices::post(PlanNotices::kAll);
    QVERIFY(!plot->isVisible());
    QCOMPARE(plot->updateMenuRuns(), menus);
    QCOMPARE(plot->updatePlotsRuns(), plots);
}

KALVORA_TEST(TestAppModule)
#include "tst_app_module.moc"

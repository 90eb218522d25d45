/*
 * Checks ClipSegment against a fixed frame, one line per row. The function changes the line in
 * place, returns whether part of it lies in the frame, and reports the length cut off before the
 * entry point. The rows cover lines inside, crossing, touching and missing the frame, and one that
 * is not finite.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "plots/core/CurveClip.h"

#include <cmath>

using namespace Module1;

class TestCurveClip : public QObject
{
    Q_OBJECT

private slots:
    void clip_data()
    {
        QTest::addColumn<QLineF>("line");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QLineF>("clipped");
        QTest::addColumn<double>("before");
        // The frame is (0, 0) to (100, 50).
        // clang-format off
        QTest::newRow("inside") << QLineF(10, 10, 90, 40) << true << QLineF(10, 10, 90, 40) << 0.0;
        QTest::newRow("enters from the left") << QLineF(-50, 20, 50, 20) << true << QLineF(0, 20, 50, 20) << 50.0;
        QTest::newRow("leaves at the bottom") << QLineF(10, 10, 10, 1e9) << true << QLineF(10, 10, 10, 50) << 0.0;
        // The diagonal enters at the corner (0, 0), after 100 across and 100 down, so 100 times
        // the square root of 2 is cut off. It leaves where y reaches 50, at (50, 50).
        QTest::newRow("crosses") << QLineF(-100, -100, 200, 200) << true << QLineF(0, 0, 50, 50) << 100 * std::sqrt(2.0);
        QTest::newRow("outside above") << QLineF(0, -10, 100, -5) << false << QLineF() << 0.0;
        QTest::newRow("parallel outside") << QLineF(120, 0, 120, 50) << false << QLineF() << 0.0;
        // The frame's edge counts as inside, so a line along it is kept whole.
        QTest::newRow("on the edge") << QLineF(0, 0, 100, 0) << true << QLineF(0, 0, 100, 0) << 0.0;
        QTest::newRow("not finite") << QLineF(0, 0, qInf(), 10) << false << QLineF() << 0.0;
        // clang-format on
    }

    void clip()
    {
        QFETCH(QLineF, line);
        QFETCH(bool, inside);
        QFETCH(QLineF, clipped);
        QFETCH(double, before);
        // Starts at -1, a length no row expects, so a call that left it unset would fail the last
        // comparison.
        double lengthBefore = -1;
        QCOMPARE(ClipSegment(line, QRectF(0, 0, 100, 50), &lengthBefore), inside);
        // For a rejected line only the return value is checked; the line and the length are left
        // unexamined.
        if (!inside)
            return;
        QCOMPARE_NEAR(line.x1(), clipped.x1(), 1e-9);
        QCOMPARE_NEAR(line.y1(), clipped.y1(), 1e-9);
        QCOMPARE_NEAR(line.x2(), clipped.x2(), 1e-9);
        QCOMPARE_NEAR(line.y2(), clipped.y2(), 1e-9);
        QCOMPARE_NEAR(lengthBefore, before, 1e-9);
    }
};

KALVORA_TEST(TestCurveClip)
#include "tst_curve_clip.moc"

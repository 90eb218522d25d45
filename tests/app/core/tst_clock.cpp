/*
 * Checks the clock's computed geometry on a 128 x 128 canvas against fixed pixel positions,
 * without painting anything. Table rows pin exact corners and angles for chosen times; two loops
 * then test properties over many times, that afternoon hours match morning ones and that the
 * drawing stays on the canvas. Qt Test runs a _data slot to fill the table for the slot it is
 * named after, so column names and types must agree with the QFETCH lines.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/core/ClockGeometry.h"
#include "model/Module1.h"

#include <QLine>
#include <QPoint>
#include <QRect>
#include <array>

using Quad = std::array<QPoint, 4>;
// QVariant needs this to carry a Quad through a test column. The alias matters too, because the
// comma in the array type would split the macro's argument.
Q_DECLARE_METATYPE(Quad)

class TestClockGeometry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Module1::InitGlobals(); }
    void geometry_data();
    void geometry();
    void hourAngle_data();
    void hourAngle();
    void afternoonDrawsAsMorning();
    void drawingStaysOnTheCanvas();
};

void TestClockGeometry::geometry_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<Quad>("hourHand");
    QTest::addColumn<Quad>("minuteHand");
    QTest::addColumn<QPoint>("beta");
    QTest::addColumn<QPoint>("alpha");
    QTest::addColumn<QLine>("secondHand");

    // Measured from the centre (64, 63), the hour hand reaches 18 pixels right and 5 back, the
    // minute hand 34 up and 10 down, the second hand 48 up and 12 down. The hour and minute hands
    // extend 1 pixel either side of their axis.
    QTest::newRow("3:00:00") << 3 << 0 << 0
                             << Quad {QPoint(82, 64), QPoint(59, 64), QPoint(59, 62),
                                      QPoint(82, 62)}
                             << Quad {QPoint(65, 29), QPoint(65, 73), QPoint(63, 73),
                                      QPoint(63, 29)}
                             << QPoint(81, 53) << QPoint(54, 2) << QLine(64, 75, 64, 15);
    // Hour 0 is 0 degrees, hour 12 stays 360; with 3.14159/180 the cosine of 360 degrees
    // falls short of 1, so the beta picture sits one pixel lower.
    QTest::newRow("0:00:00") << 0 << 0 << 0
                             << Quad {QPoint(65, 45), QPoint(65, 68), QPoint(63, 68),
                                      QPoint(63, 45)}
                             << Quad {QPoint(65, 29), QPoint(65, 73), QPoint(63, 73),
                                      QPoint(63, 29)}
                             << QPoint(54, 25) << QPoint(54, 2) << QLine(64, 75, 64, 15);
}

void TestClockGeometry::geometry()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(Quad, hourHand);
    QFETCH(Quad, minuteHand);
    QFETCH(QPoint, beta);
    QFETCH(QPoint, alpha);
    QFETCH(QLine, secondHand);
    const ClockGeometry g = ClockGeometry::compute(128, 128, hour, minute, second);
    QCOMPARE(g.centre, QPoint(64, 63));
    QCOMPARE(g.hourHand, hourHand);
    QCOMPARE(g.minuteHand, minuteHand);
    QCOMPARE(g.betaCorner, beta);
    QCOMPARE(g.alphaCorner, alpha);
    QCOMPARE(g.secondHand, secondHand);
    QCOMPARE(g.outerCap, QRect(62, 61, 5, 5));
    QCOMPARE(g.innerCap, QRect(63, 62, 3, 3));
}

void TestClockGeometry::hourAngle_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPoint>("beta");
    // The hour hand moves half a degree a minute, cut to a whole number: 2 * 30 + 59 / 2 is 89.5
    // and gives 89, while 9 * 30 + 15 gives 285.
    QTest::newRow("2:59 stands at 89") << 2 << 59 << 89 << QPoint(81, 53);
    QTest::newRow("9:30 stands at 285") << 9 << 30 << 285 << QPoint(27, 46);
    QTest::newRow("12:00 stays 360") << 12 << 0 << 360 << QPoint(54, 26);
    QTest::newRow("0:00 is 0") << 0 << 0 << 0 << QPoint(54, 25);
}

void TestClockGeometry::hourAngle()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, angle);
    QFETCH(QPoint, beta);
    const ClockGeometry g = ClockGeometry::compute(128, 128, hour, minute, 0);
    QCOMPARE(g.hourAngle, angle);
    QCOMPARE(g.minuteAngle, minute * 6);
    QCOMPARE(g.betaCorner, beta);
}

void TestClockGeometry::afternoonDrawsAsMorning()
{
    // Hours 0 and 12 are outside the loop: on the hour their beta corners differ, (54, 25) against
    // (54, 26).
    for (int h = 1; h <= 11; ++h) {
        const ClockGeometry am = ClockGeometry::compute(128, 128, h, 17, 40);
        const ClockGeometry pm = ClockGeometry::compute(128, 128, h + 12, 17, 40);
        QCOMPARE(pm.hourHand, am.hourHand);
        QCOMPARE(pm.betaCorner, am.betaCorner);
    }
}

void TestClockGeometry::drawingStaysOnTheCanvas()
{
    // Every point the clock draws lies on its 128 x 128 canvas, at any second of the day.
    const QRect canvas(0, 0, 128, 128);
    for (int h = 0; h < 24; ++h) {
        // Steps of 7 give the 9 minutes from 0 to 56, so 216 times in all. The second varies with
        // both: 23:56 takes (161 + 56) % 60 = 37.
        for (int m = 0; m < 60; m += 7) {
            const ClockGeometry g = ClockGeometry::compute(128, 128, h, m, (h * 7 + m) % 60);
            for (const QPoint &p : g.hourHand)
                QVERIFY(canvas.contains(p));
            for (const QPoint &p : g.minuteHand)
                QVERIFY(canvas.contains(p));
            // The whole 20 x 20 square has to fit, so neither coordinate of its corner may exceed
            // 108.
            QVERIFY(canvas.contains(QRect(g.betaCorner, QSize(20, 20))));
            QVERIFY(canvas.contains(QRect(g.alphaCorner, QSize(20, 20))));
            QVERIFY(canvas.contains(g.secondHand.p1()) && canvas.contains(g.secondHand.p2()));
        }
    }
}

KALVORA_TEST(TestClockGeometry)
#include "tst_clock.moc"

/*
 * Checks the model parameters kept per tissue, namely alpha/beta, DT, DTk, gamma/alpha and the LQ
 * mode, and the survival-curve values derived from them. The accessors take a flag, true for acute
 * and false for late, and reach separate globals. A tied DT follows alpha/beta, gamma/alpha
 * follows from DT and DTk or from a stored ratio, and CalcD0 and CalcDQ build on that slope. The
 * globals are reset before each row, and some checks rely on the values this leaves.
 */
#include "CourseFixture.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include <cmath>

using namespace Module1;

class TestModelParameters : public QObject
{
    Q_OBJECT
private slots:
    void init() { InitGlobals(); }

    void accessorsKeepTissuesApart_data();
    void accessorsKeepTissuesApart();
    void tiedDTFollowsAlphaBeta_data();
    void tiedDTFollowsAlphaBeta();
    void untiedDTIsStored_data();
    void untiedDTIsStored();
    void gammaOverAlpha_data();
    void gammaOverAlpha();
    void survivalCurveQuantities_data();
    void survivalCurveQuantities();
    void dqOfNonPositiveN();
    void lqModeName_data();
    void lqModeName();
};

void TestModelParameters::accessorsKeepTissuesApart_data()
{
    QTest::addColumn<bool>("acute");
    QTest::newRow("acute") << true;
    QTest::newRow("late") << false;
}

void TestModelParameters::accessorsKeepTissuesApart()
{
    QFETCH(bool, acute);
    // The other tissue is written first and this one second, so a setter that ignored the flag
    // would replace 7.5 with 2.5 and fail the checks below.
    SetABRatio(7.5, !acute);
    SetDTkFactor(0.25, !acute);
    SetGARatio(9, !acute);
    SetABRatio(2.5, acute);
    SetDTkFactor(0.75, acute);
    SetGARatio(4, acute);
    QCOMPARE(GetABRatio(acute), 2.5);
    QCOMPARE(GetDTkFactor(acute), 0.75);
    QCOMPARE(GetGARatio(acute), 4.0);
    QCOMPARE(GetABRatio(!acute), 7.5);
    QCOMPARE(GetDTkFactor(!acute), 0.25);
    QCOMPARE(GetGARatio(!acute), 9.0);
    QCOMPARE(acute ? gABAcute : gABLate, 2.5);
    (acute ? gLQModeAcute : gLQModeLate) = 1;
    QCOMPARE(GetLQMode(acute), 1);
    // The other mode was not written, so it must still be the 0 left by InitGlobals.
    QCOMPARE(GetLQMode(!acute), 0);
}

void TestModelParameters::tiedDTFollowsAlphaBeta_data()
{
    accessorsKeepTissuesApart_data();
}

void TestModelParameters::tiedDTFollowsAlphaBeta()
{
    QFETCH(bool, acute);
    (acute ? gUse2ABAcute : gUse2ABLate) = true;
    (acute ? gDTAcute : gDTLate) = 13;
    // A tied DT is 2 x alpha/beta, here 2 x 4 = 8, so the 13 stored above must not come back.
    SetABRatio(4, acute);
    QCOMPARE(GetDTDose(acute), 8.0); // without any SetDTDose after the change
    SetDTDose(99, acute);
    QCOMPARE(acute ? gDTAcute : gDTLate, 8.0); // the value argument is discarded
    SetABRatio(1.5, acute);
    QCOMPARE(GetDTDose(acute), 3.0);
    QCOMPARE(CalcDT(10), 20.0);
}

void TestModelParameters::untiedDTIsStored_data()
{
    accessorsKeepTissuesApart_data();
}

void TestModelParameters::untiedDTIsStored()
{
    QFETCH(bool, acute);
    (acute ? gUse2ABAcute : gUse2ABLate) = false;
    SetABRatio(4, acute);
    SetDTDose(7.25, acute);
    // Untied, DT keeps 7.25 although 2 x 4 would be 8.
    QCOMPARE(GetDTDose(acute), 7.25);
    QCOMPARE(acute ? gDTAcute : gDTLate, 7.25);
    QCOMPARE(GetUse2AB(acute), false);
}

void TestModelParameters::gammaOverAlpha_data()
{
    QTest::addColumn<bool>("tangent");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("abRatio");
    QTest::addColumn<double>("DT");
    QTest::addColumn<double>("DTk");
    QTest::addColumn<double>("expected");

    // The tangent slope at DT is DTk (1 + 2 DT / (alpha/beta)), here 1 x (1 + 12 / 3) = 5.
    QTest::newRow("tangent, DTk 1") << true << 0.0 << 3.0 << 6.0 << 1.0 << 5.0;
    QTest::newRow("tangent, DTk 0.5") << true << 0.0 << 3.0 << 6.0 << 0.5 << 2.5;
    QTest::newRow("tangent, tied DT") << true << 0.0 << 10.0 << 20.0 << 1.0 << 5.0;
    QTest::newRow("stored ratio ignores the rest") << false << 3.5 << 3.0 << 6.0 << 2.0 << 3.5;
    QTest::newRow("stored ratio with alpha/beta 0") << false << 3.5 << 0.0 << 0.0 << 0.0 << 3.5;
    QTest::newRow("stored ratio 0") << false << 0.0 << 3.0 << 6.0 << 1.0 << 0.0;
    // No quadratic term: the tangent slope is alpha itself.
    QTest::newRow("tangent, alpha/beta 0 is finite") << true << 0.0 << 0.0 << 6.0 << 0.5 << 0.5;
    // The plain formula would give 1 + 12 / -2 = -5. For a ratio of 0 or less the quadratic term
    // is dropped instead, which leaves DTk.
    QTest::newRow("tangent, negative alpha/beta") << true << 0.0 << -2.0 << 6.0 << 1.0 << 1.0;
}

void TestModelParameters::gammaOverAlpha()
{
    QFETCH(bool, tangent);
    QFETCH(double, stored);
    QFETCH(double, abRatio);
    QFETCH(double, DT);
    QFETCH(double, DTk);
    QFETCH(double, expected);
    for (bool acute : {true, false}) {
        (acute ? gUseTangentAcute : gUseTangentLate) = tangent;
        SetGARatio(stored, acute);
        QCOMPARE(GetUseTangent(acute), tangent);
        QCOMPARE_NEAR(CalcGammaOverAlpha(abRatio, DT, DTk, acute), expected, 1e-12);
        // Gamma is alpha times the ratio, so a ratio of 5 gives 0.3 x 5 = 1.5.
        QCOMPARE_NEAR(CalcGamma(0.3, abRatio, DT, DTk, acute), 0.3 * expected, 1e-12);
    }
}

// Above DT the survival is S = n e^(-gamma D). From this D0 = 1 / gamma, ln n = gamma DT - alpha
// DT (1 + DT / (alpha/beta)) and Dq = D0 ln n. A gamma of 0 has no finite D0, and the rows expect
// 0 for both D0 and Dq then.
void TestModelParameters::survivalCurveQuantities_data()
{
    QTest::addColumn<bool>("tangent");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("abRatio");
    QTest::addColumn<double>("DT");
    QTest::addColumn<double>("D0");
    QTest::addColumn<double>("n");
    QTest::addColumn<double>("Dq");

    // gamma 1.5: ln n = -0.3 * 6 * 3 + 1.5 * 6 = 3.6, Dq = 3.6 / 1.5.
    QTest::newRow("tangent") << true << 0.0 << 0.3 << 3.0 << 6.0 << 1 / 1.5 << std::exp(3.6) << 2.4;
    // gamma 0.6: ln n = -0.3 * 6 * 3 + 0.6 * 6 = -1.8, below 1.
    QTest::newRow("stored ratio 2")
        << false << 2.0 << 0.3 << 3.0 << 6.0 << 1 / 0.6 << std::exp(-1.8) << -3.0;
    // The survival at DT, e^-930, underflows: D0 must still be 1 / gamma.
    QTest::newRow("survival at DT below the doubles")
        << false << 5.0 << 0.5 << 2.0 << 60.0 << 0.4 << std::exp(-780.0) << 0.0;
    QTest::newRow("alpha 0 has no final slope")
        << true << 0.0 << 0.0 << 3.0 << 6.0 << 0.0 << 1.0 << 0.0;
    QTest::newRow("stored ratio 0 has no final slope")
        << false << 0.0 << 0.3 << 3.0 << 6.0 << 0.0 << std::exp(-5.4) << 0.0;
    // No quadratic term: S = e^(-alpha DT), gamma = alpha DTk, n = 1.
    QTest::newRow("tangent, alpha/beta 0")
        << true << 0.0 << 0.3 << 0.0 << 6.0 << 1 / 0.3 << 1.0 << 0.0;
}

void TestModelParameters::survivalCurveQuantities()
{
    QFETCH(bool, tangent);
    QFETCH(double, stored);
    QFETCH(double, alpha);
    QFETCH(double, abRatio);
    QFETCH(double, DT);
    QFETCH(double, D0);
    QFETCH(double, n);
    QFETCH(double, Dq);
    gUseTangentLate = tangent;
    SetGARatio(stored, false);
    // CalcD0 hands n back through its last argument. An exponential is not negative, so a leftover
    // -1 shows that it was not written.
    double gotN = -1;
    const double gotD0 = CalcD0(alpha, abRatio, DT, 1, false, gotN);
    QCOMPARE_NEAR(gotD0, D0, 1e-11);
    QVERIFY2(std::isfinite(gotN), "n must be finite");
    if (n < 1e-300) // denormal: only finiteness and sign matter
        QVERIFY(gotN >= 0 && gotN < 1e-300);
    else
        QCOMPARE_NEAR(gotN, n, 1e-11);
    // In the underflow row e^-780 is below the smallest double and becomes 0, so ln n is of no use
    // and the Dq column is not read.
    if (n >= 1e-300)
        QCOMPARE_NEAR(CalcDQ(gotD0, gotN), Dq, 1e-11);
}

void TestModelParameters::dqOfNonPositiveN()
{
    // ln n does not exist for n of 0 or less, and the answer is 0 rather than NaN or infinity. For
    // n = e, ln n is 1 and Dq equals D0.
    QCOMPARE(CalcDQ(2.0, 0.0), 0.0);
    QCOMPARE(CalcDQ(2.0, -3.0), 0.0);
    QCOMPARE_NEAR(CalcDQ(2.0, std::exp(1.0)), 2.0, 1e-12);
}

void TestModelParameters::lqModeName_data()
{
    QTest::addColumn<bool>("acute");
    QTest::addColumn<int>("acuteMode");
    QTest::addColumn<int>("lateMode");
    QTest::addColumn<int>("courseType");
    QTest::addColumn<QString>("expected");

    // Both modes are set to LQ-L in these three rows, so "LQ" can come from the course type alone.
    QTest::newRow("EBRT is always LQ") << true << 1 << 1 << int(kEBRT) << "LQ";
    QTest::newRow("LDR is always LQ") << false << 1 << 1 << int(kLDR) << "LQ";
    QTest::newRow("implant is always LQ") << true << 1 << 1 << int(kPerm) << "LQ";
    // The two modes differ in the next three rows, so a lookup in the wrong tissue would give the
    // other name.
    QTest::newRow("SBRT follows the acute mode") << true << 1 << 0 << int(kSBRT) << "LQ-L";
    QTest::newRow("HDR follows the late mode") << false << 1 << 0 << int(kHDR) << "LQ";
    QTest::newRow("SRS, late LQ-L") << false << 0 << 1 << int(kSRS) << "LQ-L";
    QTest::newRow("type -1 follows the mode") << true << 0 << 0 << -1 << "LQ";
    // A type past the last one gives an empty name, while an unknown mode on a known type gives
    // "?".
    QTest::newRow("type 6 has no name") << true << 1 << 1 << 6 << "";
    QTest::newRow("mode 2 is the unknown name") << true << 2 << 0 << int(kSBRT) << "?";
    QTest::newRow("mode past the table") << true << 7 << 0 << int(kSBRT) << "?";
    QTest::newRow("negative mode") << true << -1 << 0 << int(kSRS) << "?";
}

void TestModelParameters::lqModeName()
{
    QFETCH(bool, acute);
    QFETCH(int, acuteMode);
    QFETCH(int, lateMode);
    QFETCH(int, courseType);
    QFETCH(QString, expected);
    gLQModeAcute = acuteMode;
    gLQModeLate = lateMode;
    QCOMPARE(GetLQModeName(acute, courseType), expected);
}

KALVORA_TEST(TestModelParameters)
#include "tst_model_parameters.moc"

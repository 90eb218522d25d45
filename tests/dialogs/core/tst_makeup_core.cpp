#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "dialogs/core/DialogFixtures.h"
#include "dialogs/core/MakeupCore.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCalc.h"
#include "radiobiology/ModelParameters.h"

#include <QTest>
#include <cmath>

// The make-up course without a window: defaults from the plan's marks, the figures, and the
// calculation through a stand-in for the calculator's solve.
class TestMakeupCore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultsFromMarks_data();
    void defaultsFromMarks();
    void fractionArrows_data();
    void fractionArrows();
    void calculateNeedsBEDAndFractions_data();
    void calculateNeedsBEDAndFractions();
    void makeupAfterInterruptionRestoresIntendedBED_data();
    void makeupAfterInterruptionRestoresIntendedBED();
    void overwritingIncludedCourseAsksFirst_data();
    void overwritingIncludedCourseAsksFirst();
    void unsolvedCourseLeavesPlanAlone();

private:
    int m_answer = 1;
    int m_solves = 0;
};

namespace {
using DialogFixtures::setCourse;

// The calculator's solve, reduced to plain LQ: the dose per fraction whose BED over gAlt's
// fractions is gAlt's target (the forward formula of the plan's LQ BED without repopulation).
void fakeSolve()
{
    RegimenClass &e = Module1::gAlt;
    const bool acute = Module1::gAcuteEffects;
    const double ab = Module1::GetABRatio(acute);
    const double n = e.numFractions;
    const double rbe = e.RBE > 0 ? e.RBE : 1;
    // n d (rbe + d / ab) = target, d in Gy, treated = prescribed x Tx / Rx.
    const double d = (-rbe + std::sqrt(rbe * rbe + 4 * e.targetBED / (n * ab))) * ab / 2;
    e.RxFrac = 100 * d * e.doseRxPct / e.doseTxPct;
    e.SetBED(e.targetBED, acute);
}
} // namespace

void TestMakeupCore::init()
{
    Module1::InitGlobals();
    Module1::gInclProlif = false;
    m_answer = 1;
    m_solves = 0;
    Msg::clearHistory();
    Msg::setHandler([this](const Msg::Request &) { return m_answer; });
    WindowHooks::esc().calcAltRegimen = [this] {
        ++m_solves;
        fakeSolve();
    };
}

void TestMakeupCore::cleanup()
{
    WindowHooks::clearWindows();
    Msg::setHandler({});
}

void TestMakeupCore::defaultsFromMarks_data()
{
    QTest::addColumn<QList<int>>("acuteMarks");
    QTest::addColumn<QList<int>>("lateMarks");
    QTest::addColumn<QList<int>>("included");
    QTest::addColumn<bool>("planAcute");
    QTest::addColumn<bool>("acute");
    QTest::addColumn<int>("intended");
    QTest::addColumn<int>("destination");
    QTest::addColumn<int>("fractions");
    using L = QList<int>;
    // Course i holds 10 (i + 1) fractions.
    QTest::newRow("nothing marked or included")
        << L {} << L {} << L {} << false << false << 7 << 7 << 80;
    QTest::newRow("only an acute mark") << L {2} << L {} << L {3} << false << true << 2 << 4 << 0;
    QTest::newRow("only late marks, lowest")
        << L {} << L {4, 1} << L {0} << true << false << 1 << 1 << 10;
    QTest::newRow("both kinds: plan decides")
        << L {5} << L {1} << L {} << true << true << 5 << 7 << 60;
    QTest::newRow("last included is the seventh")
        << L {0} << L {} << L {6} << true << true << 0 << 7 << 0;
    QTest::newRow("last included is the eighth")
        << L {0} << L {} << L {1, 7} << true << true << 0 << 7 << 0;
    QTest::newRow("included intended course not subtracted")
        << L {3} << L {} << L {0, 3} << true << true << 3 << 4 << 30;
}

void TestMakeupCore::defaultsFromMarks()
{
    QFETCH(QList<int>, acuteMarks);
    QFETCH(QList<int>, lateMarks);
    QFETCH(QList<int>, included);
    QFETCH(bool, planAcute);
    for (int i = 0; i < 8; ++i)
        setCourse(i, 10 * (i + 1), 200, included.contains(i));
    for (int i : acuteMarks)
        Module1::gCourse[size_t(i)].AcuteIntended = true;
    for (int i : lateMarks)
        Module1::gCourse[size_t(i)].LateIntended = true;
    Module1::gAcuteEffects = planAcute;
    const MakeupCore::Choices c = MakeupCore::Init();
    QTEST(c.makeupAcute, "acute");
    QTEST(int(c.intendedCourseNum), "intended");
    QTEST(int(c.makeupCourseNum), "destination");
    QTEST(int(c.makeupFractions), "fractions");
}

void TestMakeupCore::fractionArrows_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("large");
    QTest::addColumn<int>("to");
    QTest::newRow("0 up gives 1") << 0 << true << false << 1;
    QTest::newRow("0 down gives 1") << 0 << false << false << 1;
    QTest::newRow("ctrl up from 997 caps at 999") << 997 << true << true << 999;
    QTest::newRow("ctrl down from 3 floors at 1") << 3 << false << true << 1;
    QTest::newRow("typed 1500 up gives 999") << 1500 << true << false << 999;
    QTest::newRow("ctrl up") << 10 << true << true << 15;
}

void TestMakeupCore::fractionArrows()
{
    QFETCH(int, from);
    QFETCH(bool, up);
    QFETCH(bool, large);
    QTEST(int(MakeupCore::SteppedFractions(from, up, large)), "to");
}

void TestMakeupCore::calculateNeedsBEDAndFractions_data()
{
    QTest::addColumn<double>("intendedBED");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<int>("result");
    QTest::newRow("BED to make up exactly 0")
        << 0.0 << 5 << false << int(MakeupCore::Result::NothingToMakeUp);
    QTest::newRow("delivered exceeds intended")
        << -4.0 << 5 << false << int(MakeupCore::Result::NothingToMakeUp);
    QTest::newRow("no fractions") << 10.0 << 0 << false << int(MakeupCore::Result::NoFractions);
    QTest::newRow("one fraction") << 10.0 << 1 << true << int(MakeupCore::Result::Done);
}

void TestMakeupCore::calculateNeedsBEDAndFractions()
{
    QFETCH(double, intendedBED);
    QFETCH(int, fractions);
    QFETCH(bool, offered);
    Module1::gAcuteBED = 50;
    Module1::gCourse[0].AcuteBED = 50 + intendedBED;
    MakeupCore::Choices c;
    c.makeupAcute = true;
    c.intendedCourseNum = 0;
    c.makeupCourseNum = 5;
    c.makeupFractions = fractions;
    QCOMPARE(MakeupCore::CanCalculate(MakeupCore::CalcFigures(true, 0), fractions), offered);
    const RegimenClass before = Module1::gCourse[5];
    // The plan's recalculation would replace the figures; the call is what is checked.
    const int result = int(MakeupCore::CalculateMakeup(c, {}, {}));
    QTEST(result, "result");
    if (!offered) {
        QCOMPARE(m_solves, 0);
        QCOMPARE(Module1::gCourse[5].numFractions, before.numFractions);
        QCOMPARE(Module1::gCourse[5].include, before.include);
    }
    QVERIFY(std::isfinite(Module1::gCourse[5].RxFrac));
}

void TestMakeupCore::makeupAfterInterruptionRestoresIntendedBED_data()
{
    QTest::addColumn<bool>("acute");
    QTest::addColumn<double>("destRxPct");
    QTest::addColumn<double>("intendedRxPct");
    QTest::newRow("acute") << true << 100.0 << 100.0;
    QTest::newRow("late") << false << 100.0 << 100.0;
    QTest::newRow("destination held 80 %") << true << 80.0 << 100.0;
    QTest::newRow("intended at 90 %, destination at 80 %") << true << 80.0 << 90.0;
}

void TestMakeupCore::makeupAfterInterruptionRestoresIntendedBED()
{
    QFETCH(bool, acute);
    QFETCH(double, destRxPct);
    QFETCH(double, intendedRxPct);
    // Intended 30 x 200 cGy (not included); delivered 12 x 200 cGy, then a five-day break
    // and 6 x 200 cGy; the make-up goes into course 4.
    setCourse(0, 30, 200, false);
    Module1::gCourse[0].doseRxPct = intendedRxPct;
    setCourse(1, 12, 200, true);
    setCourse(2, 6, 200, true, 16 + 5);
    setCourse(3, 25, 180, false);
    Module1::gCourse[3].doseRxPct = destRxPct;
    (acute ? Module1::gCourse[0].AcuteIntended : Module1::gCourse[0].LateIntended) = true;
    PlanCore::HandleTRChanged();
    const double intended = Module1::gCourse[0].GetBED(acute);
    QVERIFY(intended > 0);

    MakeupCore::Choices c = MakeupCore::Init();
    QCOMPARE(c.makeupAcute, acute);
    QCOMPARE(int(c.intendedCourseNum), 0);
    QCOMPARE(int(c.makeupCourseNum), 3);
    QCOMPARE(int(c.makeupFractions), 12);
    QCOMPARE(MakeupCore::CalculateMakeup(c, {}, {}), MakeupCore::Result::Done);

    const RegimenClass &m = Module1::gCourse[3];
    QVERIFY(m.include);
    QCOMPARE(m.numFractions, 12);
    QCOMPARE(m.EBRTLockedField, 1);
    QCOMPARE(m.doseRxPct, intendedRxPct);
    QCOMPARE(m.RxFrac, Module1::gAlt.RxFrac);
    QCOMPARE(m.name, QStringLiteral("Makeup for ") + Module1::gCourse[0].name);
    QCOMPARE(Module1::gCourseNum, 3);
    QCOMPARE(Module1::gAcuteEffects, acute);
    QVERIFY(!Module1::gAlt.matchTR);
    QCOMPARE_NEAR(acute ? Module1::gAcuteBED : Module1::gLateBED, intended, 1e-6);
    QVERIFY(Msg::history().isEmpty());
}

void TestMakeupCore::overwritingIncludedCourseAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("replace") << 1 << true;
    QTest::newRow("cancel") << 0 << false;
}

void TestMakeupCore::overwritingIncludedCourseAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    m_answer = answer;
    setCourse(0, 30, 200, false);
    Module1::gCourse[0].AcuteIntended = true;
    setCourse(1, 10, 200, true);
    setCourse(7, 5, 300, true);
    PlanCore::HandleTRChanged();
    MakeupCore::Choices c = MakeupCore::Init();
    QCOMPARE(int(c.makeupCourseNum), 7);
    m_solves = 0;
    const auto result = MakeupCore::CalculateMakeup(c, {}, {});
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(result, replaced ? MakeupCore::Result::Done : MakeupCore::Result::Declined);
    QCOMPARE(Module1::gCourse[7].numFractions, replaced ? 15 : 5);
    QCOMPARE(m_solves > 0, replaced);
}

void TestMakeupCore::unsolvedCourseLeavesPlanAlone()
{
    setCourse(0, 30, 200, false);
    Module1::gCourse[0].AcuteIntended = true;
    setCourse(1, 10, 200, true);
    PlanCore::HandleTRChanged();
    WindowHooks::esc().calcAltRegimen = [] { Module1::gAlt.RxFrac = std::nan(""); };
    const RegimenClass before = Module1::gCourse[2];
    QCOMPARE(MakeupCore::CalculateMakeup(MakeupCore::Init(), {}, {}), MakeupCore::Result::Unsolved);
    QCOMPARE(Module1::gCourse[2].RxFrac, before.RxFrac);
    QCOMPARE(Module1::gCourse[2].include, before.include);
    WindowHooks::esc().calcAltRegimen = {};
    QCOMPARE(MakeupCore::CalculateMakeup(MakeupCore::Init(), {}, {}), MakeupCore::Result::NoSolver);
}

KALVORA_TEST(TestMakeupCore)
#include "tst_makeup_core.moc"

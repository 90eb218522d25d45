/*
 * Builds small plans in Module1's global courses, lets MakeupCore choose defaults and calculate a
 * make-up course, and compares the plan with what it should then hold. A typical test marks course
 * 0 as intended, includes some delivered courses, calls PlanCore::HandleTRChanged() to bring the
 * BEDs up to date, and then runs Init() and CalculateMakeup(). The calculation works through gAlt
 * and a replaceable solve function: simple tests use fakeSolve, later ones the real ESCCore
 * solver. Message answers and the solver are global hooks, set in init() and put back in
 * cleanup(). Failure tests compare the plan before and after.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "dialogs/core/DialogFixtures.h"
#include "dialogs/core/MakeupCore.h"
#include "esc/core/ESCSolver.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCalc.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/CourseBED.h"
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
    void makeupStartsAfterTheLastDeliveredCourse_data();
    void makeupStartsAfterTheLastDeliveredCourse();
    void unsolvedCourseLeavesPlanAlone();
    void solveWithoutDoseFails_data();
    void solveWithoutDoseFails();
    void makeupWithTheCalculatorReachesIntendedBED_data();
    void makeupWithTheCalculatorReachesIntendedBED();
    void makeupReachesTheIntendedBEDShown_data();
    void makeupReachesTheIntendedBEDShown();
    void makeupUnderEveryModelReachesOrSaysSo_data();
    void makeupUnderEveryModelReachesOrSaysSo();

private:
    // The reply given to every message box: 1 accepts replacing a course, 0 declines. Tests may
    // change it after init(), because the handler reads it when a message comes up.
    int m_answer = 1;
    // Solver calls so far, counted by the hooks that capture this object. It shows whether a
    // refused calculation got as far as the solver, and how many solves a successful one took.
    int m_solves = 0;
};

namespace {
using DialogFixtures::MakeupExample;
using DialogFixtures::makeupExamples;
using DialogFixtures::PlanBiology;
using DialogFixtures::PlanCourse;
using DialogFixtures::setCourse;
using DialogFixtures::setPlan;
using DialogFixtures::shownIntendedBED;
using DialogFixtures::shownPlanBED;

// The calculator's solve, reduced to plain LQ: the dose per fraction whose BED over gAlt's
// fractions is gAlt's target (the forward formula of the plan's LQ BED without repopulation).
void fakeSolve()
{
    RegimenClass &e = Module1::gAlt;
    const bool acute = Module1::gAcuteEffects;
    const double ab = Module1::GetABRatio(acute);
    // A double, so the division below is not done in integers. It must not be 0: a positive target
    // would then give an infinite dose.
    const double n = e.numFractions;
    const double rbe = e.RBE > 0 ? e.RBE : 1;
    // n d (rbe + d / ab) = target, d in Gy, treated = prescribed x Tx / Rx.
    const double d = (-rbe + std::sqrt(rbe * rbe + 4 * e.targetBED / (n * ab))) * ab / 2;
    // The factor 100 turns Gy into cGy, and the percentages turn the treated dose back into the
    // prescribed one. 2 Gy treated at Rx 90 % and Tx 100 % is prescribed as 180 cGy.
    e.RxFrac = 100 * d * e.doseRxPct / e.doseTxPct;
    // Keeps gAlt's own BED in step with the dose just found.
    e.SetBED(e.targetBED, acute);
}

// Course 0 as the intended course of a modality, not included, starting with the plan.
void setIntended(qint32 type)
{
    setCourse(0, 30, 200, false);
    RegimenClass &c = Module1::gCourse[0];
    switch (type) {
    case kHDR:
        c.isotope = kIr192;
        c.numFractions = 5;
        c.RxFrac = 700;
        break;
    case kLDR:
        c.isotope = kIr192;
        c.numFractions = 2;
        c.RxFrac = 2500;
        c.time = 40;
        break;
    case kPerm:
        c.isotope = kI125;
        c.doseRate = 7;
        break;
    default:
        break;
    }
    // Radionuclide, fractions, dose and time are in place before the type is set, so SetCourseType
    // works on the modality's own figures. The total follows last, from the fractions and dose
    // that stand after that call.
    ESCCore::SetCourseType(c, type);
    c.totalDose = c.numFractions * c.RxFrac;
}

// The calculator as another modality left it: its own radionuclide, time, biology and week.
void setCalculatorLastUse(qint32 type, qint32 isotope, double time)
{
    RegimenClass &e = Module1::gAlt;
    e.isotope = isotope;
    ESCCore::SetCourseType(e, type);
    // From here on the leftovers are written after SetCourseType, so nothing it sets can replace
    // them. A make-up that forgot to take one of these from the intended course would then be
    // solved with the wrong value.
    e.time = time;
    e.doseRate = 50;
    e.Alpha = 0.2;
    e.Tpot = 3;
    e.Thalf = 0.5;
    e.Tk = 21;
    e.BID = true;
}

// What a make-up may change in a course, for the check that a failed one changed nothing.
QString courseState(const RegimenClass &c)
{
    // Reals are written with 17 significant digits, enough to tell any two different doubles
    // apart, so comparing the strings finds even a change in the last bit.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(c.type)
        .arg(c.include)
        .arg(c.numFractions)
        .arg(c.RxFrac, 0, 'g', 17)
        .arg(c.doseRate, 0, 'g', 17)
        .arg(c.doseTxPct, 0, 'g', 17)
        .arg(c.startDate.TotalSeconds(), 0, 'g', 17)
        .arg(c.AcuteBED, 0, 'g', 17)
        .arg(c.LateBED, 0, 'g', 17);
}

QStringList planState()
{
    QStringList s;
    for (const RegimenClass &c : Module1::gCourse)
        s << courseState(c);
    // The plan's totals belong to the state too: a failed make-up may put the course back and
    // still leave totals calculated with it.
    s << QString::number(Module1::gAcuteBED, 'g', 17)
      << QString::number(Module1::gLateBED, 'g', 17);
    return s;
}
} // namespace

void TestMakeupCore::init()
{
    Module1::InitGlobals();
    // fakeSolve knows no repopulation, so the plan must be calculated without it or the two would
    // not meet.
    Module1::gInclProlif = false;
    m_answer = 1;
    m_solves = 0;
    Msg::clearHistory();
    Msg::setHandler([this](const Msg::Request &) { return m_answer; });
    // The hook is a reference to a stored function, so assigning to it replaces the solver for the
    // whole program until cleanup().
    MakeupCore::solve() = [this] {
        ++m_solves;
        fakeSolve();
    };
}

// Both hooks captured this test object, and other test classes run in the same program after it is
// gone. The solver goes back to the real one and the message handler to none.
void TestMakeupCore::cleanup()
{
    WindowHooks::clearWindows();
    MakeupCore::solve() = [] { ESCCore::CalcAltRegimen(Module1::gAlt); };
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
    // Course 2 has 30 fractions and the included course 3 has 40, so the rest would be -10 and is
    // held at 0. The destination is the course after the last included one.
    QTest::newRow("only an acute mark") << L {2} << L {} << L {3} << false << true << 2 << 4 << 0;
    // The plan is set to acute, but with late marks alone the late kind is taken. Of courses 4 and
    // 1 the lower one wins: 20 fractions less the 10 of course 0 leave 10. The destination may be
    // the intended course itself.
    QTest::newRow("only late marks, lowest")
        << L {} << L {4, 1} << L {0} << true << false << 1 << 1 << 10;
    QTest::newRow("both kinds: plan decides")
        << L {5} << L {1} << L {} << true << true << 5 << 7 << 60;
    // Course 7 is the last there is, so it is the destination both here and in the next row, where
    // it is already included.
    QTest::newRow("last included is the seventh")
        << L {0} << L {} << L {6} << true << true << 0 << 7 << 0;
    QTest::newRow("last included is the eighth")
        << L {0} << L {} << L {1, 7} << true << true << 0 << 7 << 0;
    // Course 3 is both intended and included. Its 40 fractions lose the 10 of course 0 only;
    // subtracting its own as well would leave nothing.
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
    // Called without a recalculation of the plan first: the defaults asked for here come from
    // marks, include flags and fraction counts, not from BEDs.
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
    // The large step is 5, so 1002 is cut to 999. In the same way 3 - 5 = -2 becomes 1 in the next
    // row, and 10 + 5 = 15 stays as it is.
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
    // The BED still to make up, not the intended course's whole BED: the test adds it to the 50 Gy
    // set as delivered. A value of -4 means 46 intended against 50 delivered.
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
    // The BEDs are written straight into the globals and no recalculation follows before the call,
    // since one would replace them with those of the empty plan.
    Module1::gAcuteBED = 50;
    Module1::gCourse[0].AcuteBED = 50 + intendedBED;
    MakeupCore::Choices c;
    c.makeupAcute = true;
    c.intendedCourseNum = 0;
    c.makeupCourseNum = 5;
    c.makeupFractions = fractions;
    // Whether the dialog offers the calculation must agree with what the calculation does, so both
    // are checked against the same row.
    QCOMPARE(MakeupCore::CanCalculate(MakeupCore::CalcFigures(true, 0), fractions), offered);
    const RegimenClass before = Module1::gCourse[5];
    // The plan's recalculation would replace the figures; the call is what is checked.
    const int result = int(MakeupCore::CalculateMakeup(c));
    QTEST(result, "result");
    // A refusal has to come before the solver runs and before the destination is touched.
    if (!offered) {
        QCOMPARE(m_solves, 0);
        QCOMPARE(Module1::gCourse[5].numFractions, before.numFractions);
        QCOMPARE(Module1::gCourse[5].include, before.include);
    }
    // Checked for refused rows as well: solving for 0 fractions would divide by zero and leave an
    // infinite dose in the plan.
    QVERIFY(std::isfinite(Module1::gCourse[5].RxFrac));
}

void TestMakeupCore::makeupAfterInterruptionRestoresIntendedBED_data()
{
    QTest::addColumn<bool>("acute");
    QTest::addColumn<double>("destRxPct");
    QTest::addColumn<double>("intendedRxPct");
    QTest::newRow("acute") << true << 100.0 << 100.0;
    QTest::newRow("late") << false << 100.0 << 100.0;
    // The old percentage of the destination must not survive. If the dose were solved at 100 % and
    // then stored beside the leftover 80 %, the treated dose would be wrong.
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
    // Twelve weekday fractions from day 0 end on day 15, Tuesday 17 March. Day 16 would be the
    // next treatment day, and five more days put the second part on day 21, Monday 23 March.
    setCourse(1, 12, 200, true);
    setCourse(2, 6, 200, true, 16 + 5);
    // The destination starts with other fractions, dose and percentage than the make-up should
    // get, so the checks at the end show that each was replaced.
    setCourse(3, 25, 180, false);
    Module1::gCourse[3].doseRxPct = destRxPct;
    (acute ? Module1::gCourse[0].AcuteIntended : Module1::gCourse[0].LateIntended) = true;
    PlanCore::HandleTRChanged();
    // Read after the recalculation, which fills in the BEDs, and before the make-up changes the
    // plan.
    const double intended = Module1::gCourse[0].GetBED(acute);
    QVERIFY(intended > 0);

    MakeupCore::Choices c = MakeupCore::Init();
    QCOMPARE(c.makeupAcute, acute);
    QCOMPARE(int(c.intendedCourseNum), 0);
    QCOMPARE(int(c.makeupCourseNum), 3);
    // 30 intended fractions less the 12 and 6 delivered.
    QCOMPARE(int(c.makeupFractions), 12);
    QCOMPARE(MakeupCore::CalculateMakeup(c), MakeupCore::Result::Done);

    const RegimenClass &m = Module1::gCourse[3];
    QVERIFY(m.include);
    QCOMPARE(m.numFractions, 12);
    QCOMPARE(m.EBRTLockedField, 1);
    // The prescription percentage comes from the intended course: with 90 % there and 80 % in the
    // destination, 90 % is expected.
    QCOMPARE(m.doseRxPct, intendedRxPct);
    // The dose is solved in gAlt and then carried over to the plan course unchanged.
    QCOMPARE(m.RxFrac, Module1::gAlt.RxFrac);
    QCOMPARE(m.name, QStringLiteral("Makeup for ") + Module1::gCourse[0].name);
    // A finished make-up also becomes the plan's current course, and the plan switches to the kind
    // of effect that was made up.
    QCOMPARE(Module1::gCourseNum, 3);
    QCOMPARE(Module1::gAcuteEffects, acute);
    QVERIFY(!Module1::gAlt.matchTR);
    QCOMPARE_NEAR(acute ? Module1::gAcuteBED : Module1::gLateBED, intended, 1e-6);
    // The destination was not included, so there was nothing to ask about.
    QVERIFY(Msg::history().isEmpty());
}

void TestMakeupCore::makeupStartsAfterTheLastDeliveredCourse_data()
{
    // Courses 1 and 2: fractions, first day (days after Monday 2 March 2026); course 1's
    // treatment days a week, course 2 a simulation.
    QTest::addColumn<int>("fractions1");
    QTest::addColumn<int>("day1");
    QTest::addColumn<int>("perWeek1");
    QTest::addColumn<int>("fractions2");
    QTest::addColumn<int>("day2");
    QTest::addColumn<bool>("simulation2");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QDate>("start");
    // 10 fractions from 2 March end on Friday 13 March; 5 from 16 March on Friday 20 March.
    QTest::newRow("after the later course")
        << 10 << 0 << 5 << 5 << 14 << false << 3 << QDate(2026, 3, 23);
    // The dates decide, not the course numbers: course 1 runs from 16 to 20 March, after course 2,
    // so its end sets the start.
    QTest::newRow("the later course has the lower number")
        << 5 << 14 << 5 << 10 << 0 << false << 3 << QDate(2026, 3, 23);
    QTest::newRow("a later simulation is not delivered")
        << 10 << 0 << 5 << 5 << 14 << true << 3 << QDate(2026, 3, 16);
    // Course 2 is about to be replaced, so its own dates must not push the make-up back. Only
    // course 1 counts, ending on Friday 13 March, and Monday is next.
    QTest::newRow("the destination is not delivered")
        << 10 << 0 << 5 << 5 << 14 << false << 2 << QDate(2026, 3, 16);
    // Four fractions at four a week end on Thursday 5 March; the next day is a treatment day
    // of the standard week.
    QTest::newRow("a shorter week counts as the standard week")
        << 4 << 0 << 4 << 0 << 0 << false << 3 << QDate(2026, 3, 6);
}

void TestMakeupCore::makeupStartsAfterTheLastDeliveredCourse()
{
    QFETCH(int, fractions1);
    QFETCH(int, day1);
    QFETCH(int, perWeek1);
    QFETCH(int, fractions2);
    QFETCH(int, day2);
    QFETCH(bool, simulation2);
    QFETCH(int, destination);
    QFETCH(QDate, start);
    setCourse(0, 30, 200, false);
    Module1::gCourse[0].AcuteIntended = true;
    setCourse(1, fractions1, 200, true, day1);
    Module1::gCourse[1].TxDaysPerWk = perWeek1;
    // With 0 fractions course 2 is left out of the plan altogether, which gives the row with a
    // single delivered course.
    setCourse(2, fractions2, 200, fractions2 > 0, day2);
    Module1::gCourse[2].simulation = simulation2;
    PlanCore::HandleTRChanged();

    MakeupCore::Choices c = MakeupCore::Init();
    c.makeupAcute = true;
    // The row where this is course 2 overwrites an included course; m_answer is still 1 from
    // init(), so the question is accepted.
    c.makeupCourseNum = destination;
    c.makeupFractions = 5;
    QCOMPARE(MakeupCore::CalculateMakeup(c), MakeupCore::Result::Done);
    // The hour is compared too: setCourse starts its courses at 12 o'clock, and the make-up has to
    // do the same.
    QCOMPARE(Module1::gCourse[size_t(destination)].startDate, DateTime::fromDate(start, 12));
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
    // With the last course included there is no free one after it, so the default destination is a
    // course that holds delivered treatment.
    setCourse(7, 5, 300, true);
    PlanCore::HandleTRChanged();
    MakeupCore::Choices c = MakeupCore::Init();
    QCOMPARE(int(c.makeupCourseNum), 7);
    // Counts from here on, so the last check sees the solves of this calculation alone.
    m_solves = 0;
    const auto result = MakeupCore::CalculateMakeup(c);
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(result, replaced ? MakeupCore::Result::Done : MakeupCore::Result::Declined);
    // When replaced, the course gets 30 - (10 + 5) = 15 fractions: its own 5 still count as
    // delivered when the default is worked out. When declined it keeps its 5.
    QCOMPARE(Module1::gCourse[7].numFractions, replaced ? 15 : 5);
    QCOMPARE(m_solves > 0, replaced);
}

void TestMakeupCore::unsolvedCourseLeavesPlanAlone()
{
    setCourse(0, 30, 200, false);
    Module1::gCourse[0].AcuteIntended = true;
    setCourse(1, 10, 200, true);
    PlanCore::HandleTRChanged();
    // A solver without a solution is shown by a dose that is not a number. Written into the plan,
    // it would spread to every total calculated from it.
    MakeupCore::solve() = [] { Module1::gAlt.RxFrac = std::nan(""); };
    const RegimenClass before = Module1::gCourse[2];
    QCOMPARE(MakeupCore::CalculateMakeup(MakeupCore::Init()), MakeupCore::Result::Unsolved);
    QCOMPARE(Module1::gCourse[2].RxFrac, before.RxFrac);
    QCOMPARE(Module1::gCourse[2].include, before.include);
    // An empty function is told apart from a solver that fails: the result is NoSolver, not
    // Unsolved.
    MakeupCore::solve() = {};
    QCOMPARE(MakeupCore::CalculateMakeup(MakeupCore::Init()), MakeupCore::Result::NoSolver);
}

void TestMakeupCore::solveWithoutDoseFails_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("dose");
    // Minus zero compares equal to zero, so a check for doses below 0 would let both this row and
    // the next one pass as solved.
    QTest::newRow("minus zero per fraction") << int(kEBRT) << -0.0;
    QTest::newRow("zero per fraction") << int(kEBRT) << 0.0;
    QTest::newRow("implant without a dose rate") << int(kPerm) << 0.0;
}

void TestMakeupCore::solveWithoutDoseFails()
{
    QFETCH(int, type);
    QFETCH(double, dose);
    setIntended(type);
    Module1::gCourse[0].AcuteIntended = true;
    setCourse(1, 10, 200, true);
    PlanCore::HandleTRChanged();
    // A solve that finds no dose: the rate of an implant, else the dose per fraction.
    MakeupCore::solve() = [dose] {
        RegimenClass &e = Module1::gAlt;
        (e.type == kPerm ? e.doseRate : e.RxFrac) = dose;
        // The BED is made to agree with the missing dose, so the failed solve is consistent in
        // itself.
        e.SetBED(0, true);
    };
    MakeupCore::Choices c = MakeupCore::Init();
    // The default can be 0 when more fractions were delivered than intended, and the call would
    // then stop at NoFractions before it reached the solver. The next line rules out
    // NothingToMakeUp in the same way.
    c.makeupFractions = 1;
    QVERIFY(MakeupCore::CalcFigures(true, 0).makeup > 0);
    const RegimenClass before = Module1::gCourse[2];
    const double planBED = Module1::gAcuteBED;
    QCOMPARE(MakeupCore::CalculateMakeup(c), MakeupCore::Result::Unsolved);
    const RegimenClass &m = Module1::gCourse[2];
    QCOMPARE(m.include, before.include);
    QCOMPARE(m.type, before.type);
    QCOMPARE(m.RxFrac, before.RxFrac);
    QCOMPARE(m.doseRate, before.doseRate);
    QCOMPARE(m.startDate, before.startDate);
    // The plan's total must be the old one as well, not one calculated with the empty make-up in
    // it.
    QCOMPARE(Module1::gAcuteBED, planBED);
}

void TestMakeupCore::makeupWithTheCalculatorReachesIntendedBED_data()
{
    QTest::addColumn<int>("intendedType");
    QTest::addColumn<int>("lastType");
    QTest::addColumn<int>("lastIsotope");
    QTest::addColumn<double>("lastTime");
    QTest::addColumn<bool>("repopulation");
    QTest::addColumn<int>("breakDays");
    QTest::addColumn<bool>("acute");
    QTest::addColumn<int>("fractions"); // 0: the dialog's default

    // An intended modality and what the calculator held before. The last type differs from the
    // intended one in each entry, so leftovers in gAlt are a real hazard. Fractions are given for
    // all but EBRT, because 18 delivered fractions exceed those of the other kinds and the default
    // would be 0.
    struct Intended
    {
        const char *name;
        int type, lastType, lastIsotope;
        double lastTime;
        int fractions;
    };
    // clang-format off
    const Intended kinds[] = {
        {"EBRT, calculator last LDR Pd-103",       kEBRT, kLDR,  kPd103, 0,  0},
        {"EBRT, calculator last HDR I-125",        kEBRT, kHDR,  kI125,  0,  0},
        {"HDR Ir-192, calculator last LDR Pd-103", kHDR,  kLDR,  kPd103, 0,  3},
        {"LDR Ir-192, calculator at start-up 0 h", kLDR,  kEBRT, kI125,  0,  1},
        {"LDR Ir-192, calculator last HDR I-125",  kLDR,  kHDR,  kI125,  10, 1},
        {"implant I-125, calculator last EBRT",    kPerm, kEBRT, kI125,  0,  1},
        {"implant I-125, calculator last LDR",     kPerm, kLDR,  kPd103, 24, 1},
    };
    // Each entry is combined with each kind above: 7 kinds and 4 settings make 28 rows.
    const struct { const char *name; bool repopulation; int breakDays; bool acute; } times[] = {
        {"repopulation off, acute",              false, 5,  true},
        {"repopulation on, 5-day break, acute",  true,  5,  true},
        {"repopulation on, 20-day break, acute", true,  20, true},
        {"repopulation on, 20-day break, late",  true,  20, false},
    };
    // clang-format on
    for (const Intended &k : kinds)
        for (const auto &t : times)
            QTest::addRow("%s; %s", k.name, t.name)
                << k.type << k.lastType << k.lastIsotope << k.lastTime << t.repopulation
                << t.breakDays << t.acute << k.fractions;
}

void TestMakeupCore::makeupWithTheCalculatorReachesIntendedBED()
{
    QFETCH(int, intendedType);
    QFETCH(int, lastType);
    QFETCH(int, lastIsotope);
    QFETCH(double, lastTime);
    QFETCH(bool, repopulation);
    QFETCH(int, breakDays);
    QFETCH(bool, acute);
    QFETCH(int, fractions);
    // The real solver takes the place of fakeSolve, which covers neither repopulation nor the
    // other modalities.
    MakeupCore::solve() = [] { ESCCore::CalcAltRegimen(Module1::gAlt); };
    Module1::gInclProlif = repopulation;
    Module1::gAcuteEffects = acute;
    setCalculatorLastUse(lastType, lastIsotope, lastTime);
    // Intended course 0; delivered 12 x 200 cGy, a break, then 6 x 200 cGy; make-up in 3.
    setIntended(intendedType);
    (acute ? Module1::gCourse[0].AcuteIntended : Module1::gCourse[0].LateIntended) = true;
    setCourse(1, 12, 200, true);
    // This first pass is needed for the end date of course 1, from which the start of course 2 is
    // counted. A second pass follows once all dates are set.
    PlanCore::HandleTRChanged();
    const DateTime firstEnd = Module1::gCourse[1].endDate;
    setCourse(2, 6, 200, true);
    // One day takes it past the last fraction and breakDays more make the gap.
    Module1::gCourse[2].startDate = firstEnd.addDays(1 + breakDays);
    // The destination starts out on the first day of the plan, so the make-up comes last only if
    // the calculation moves it there.
    Module1::gCourse[3].startDate = Module1::gCourse[1].startDate;
    PlanCore::HandleTRChanged();
    const DateTime start1 = Module1::gCourse[1].startDate, start2 = Module1::gCourse[2].startDate;

    MakeupCore::Choices c = MakeupCore::Init();
    QCOMPARE(int(c.makeupCourseNum), 3);
    if (fractions > 0)
        c.makeupFractions = fractions;
    // Taken before the calculation, because the make-up can change the intended course's own BED.
    // The plan is measured against this earlier figure.
    const MakeupCore::Figures f = MakeupCore::CalcFigures(acute, 0);
    // More than 1 Gy must be missing, so that a make-up which did nothing could not pass the check
    // within 1e-6 Gy.
    QVERIFY(f.makeup > 1);
    QCOMPARE(MakeupCore::CalculateMakeup(c), MakeupCore::Result::Done);
    QVERIFY(Msg::history().isEmpty());

    // The plan's own pass over the plan as written reaches the intended BED shown before.
    PlanCore::HandleTRChanged();
    const RegimenClass &intended = Module1::gCourse[0];
    const RegimenClass &m = Module1::gCourse[3];
    const double expected = f.intended;
    const double reached = Module1::GetBED(acute);
    QVERIFY2(std::abs(reached - expected) <= 1e-6,
             qPrintable(QStringLiteral("plan BED %1 Gy, intended %2 Gy, make-up course %3 Gy")
                            .arg(reached, 0, 'f', 9)
                            .arg(expected, 0, 'f', 9)
                            .arg(m.GetBED(acute), 0, 'f', 9)));
    // Type, RBE and radionuclide follow the intended course and not the calculator's last use,
    // such as Pd-103 before an I-125 implant.
    QCOMPARE(m.type, intended.type);
    QCOMPARE(m.RBE, intended.RBE);
    QCOMPARE(m.isotope, intended.isotope);
    QVERIFY(m.GetBED(acute) > 0);
    // Adding a course and recalculating must not shift the courses already delivered.
    QCOMPARE(Module1::gCourse[1].startDate, start1);
    QCOMPARE(Module1::gCourse[2].startDate, start2);
    // The make-up follows the last delivered course.
    QVERIFY(m.startDate > Module1::gCourse[2].endDate);
}

void TestMakeupCore::makeupReachesTheIntendedBEDShown_data()
{
    QTest::addColumn<PlanBiology>("biology");
    QTest::addColumn<QList<PlanCourse>>("courses");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<QString>("intendedShown");
    QTest::addColumn<QString>("deliveredShown");
    for (const MakeupExample &e : makeupExamples())
        QTest::newRow(e.name) << e.biology << e.courses << e.fractions << e.intendedShown
                              << e.deliveredShown;
}

void TestMakeupCore::makeupReachesTheIntendedBEDShown()
{
    QFETCH(PlanBiology, biology);
    QFETCH(QList<PlanCourse>, courses);
    QFETCH(int, fractions);
    QFETCH(QString, intendedShown);
    QFETCH(QString, deliveredShown);
    MakeupCore::solve() = [this] {
        ++m_solves;
        ESCCore::CalcAltRegimen(Module1::gAlt);
    };
    setPlan(biology, courses);
    const bool acute = biology.acute;
    // Both shown BEDs are checked before the make-up, so a change in the plan's own calculation
    // fails here and is not taken for a fault of the make-up. In the late repair example, 30 x 2
    // Gy at alpha/beta 3 gives 60 x (1 + 2 / 3) = 100.00.
    QCOMPARE(shownIntendedBED(acute), intendedShown);
    QCOMPARE(shownPlanBED(acute), deliveredShown);

    MakeupCore::Choices c = MakeupCore::Init();
    QCOMPARE(c.makeupAcute, acute);
    // The intended course is number 0 and the delivered ones follow it without a gap, so the first
    // free course has the number of courses in the list.
    QCOMPARE(int(c.makeupCourseNum), int(courses.size()));
    c.makeupFractions = fractions;
    const MakeupCore::Figures f = MakeupCore::CalcFigures(acute, 0);
    QCOMPARE(Format(f.intended, QStringLiteral("-####.00")), intendedShown); // the dialog's
    QCOMPARE(MakeupCore::CalculateMakeup(c), MakeupCore::Result::Done);

    // The plan's own pass over the plan as written.
    PlanCore::HandleTRChanged();
    QCOMPARE(shownPlanBED(acute), intendedShown);
    // The texts agree to two decimals only; this compares the unrounded values. The tolerance is
    // relative, so at 100 Gy it allows 1e-7 Gy.
    QCOMPARE_NEAR(Module1::GetBED(acute), f.intended, 1e-9);
    QVERIFY(Module1::gCourse[size_t(courses.size())].include);
}

void TestMakeupCore::makeupUnderEveryModelReachesOrSaysSo_data()
{
    QTest::addColumn<PlanBiology>("biology");
    QTest::addColumn<QList<PlanCourse>>("courses");
    QTest::addColumn<bool>("reachable");

    // Switching corrections on brings late repair of 0.5 per year with it; setPlan takes 0 as late
    // repair off.
    const auto biology = [](qint32 model, qint32 lqMode, bool corrections, bool generic) {
        PlanBiology b;
        b.model = model;
        b.lqMode = lqMode;
        b.corrections = corrections;
        b.generic = generic;
        b.lateRepair = corrections ? 0.5 : 0;
        return b;
    };
    // clang-format off
    const struct { const char *name; PlanBiology biology; } models[] = {
        {"KLV",                                        biology(kModelKLV, 0, false, true)},
        {"KLV, repopulation on",                       biology(kModelKLV, 0, true,  true)},
        {"LQ, generic repopulation, late repair",      biology(kModelLQ,  0, true,  true)},
        {"LQ, alpha/Tpot repopulation, late repair",   biology(kModelLQ,  0, true,  false)},
        {"LQ-L, generic repopulation, late repair",    biology(kModelLQ,  1, true,  true)},
        {"LQ-L, alpha/Tpot repopulation, late repair", biology(kModelLQ,  1, true,  false)},
    };
    // The intended course, and two delivered courses of that kind (fractions; 0: an EBRT
    // course of 3 x 200 cGy instead).
    const struct { const char *name; PlanCourse intended; int first, second; } kinds[] = {
        {"EBRT",                 {kEBRT, 30, 200},                  12, 6},
        {"SRS",                  {kSRS,  3,  800},                  1,  1},
        {"SBRT at 80 %",         {kSBRT, 5,  1000, 0,  kIr192, 80}, 2,  1},
        {"HDR Ir-192",           {kHDR,  5,  700},                  2,  1},
        {"LDR Ir-192 at 55 %",   {kLDR,  2,  50,   48, kIr192, 55}, 1,  0},
        {"implant I-125",        {kPerm, 1,  7,    0,  kI125},      0,  0},
    };
    // clang-format on
    for (const auto &m : models)
        for (const auto &k : kinds)
            for (const bool acute : {true, false}) {
                // A copy for each kind of effect, since the table of models is shared by all rows.
                PlanBiology b = m.biology;
                b.acute = acute;
                // Repeats the intended course with other fractions and another first day, keeping
                // its type, dose, radionuclide and percentage. A count of 0 gives 3 x 200 cGy
                // EBRT, for kinds where another course of the same sort would already deliver the
                // intended dose.
                const auto delivered = [&](int fractions, int day) {
                    PlanCourse c = fractions > 0 ? k.intended : PlanCourse {kEBRT, 3, 200};
                    c.fractions = fractions > 0 ? fractions : c.fractions;
                    c.day = day;
                    return c;
                };
                // Two courses with a break between.
                QTest::addRow("%s; %s; %s; a break", m.name, k.name, acute ? "acute" : "late")
                    << b
                    << QList<PlanCourse> {k.intended, delivered(k.first, 0),
                                          delivered(k.second, 28)}
                    << true;
                // The first course complete, the second overlapping it, a simulation beside.
                PlanCourse first = delivered(k.first, 0);
                // Completion is set on the first course alone. For EBRT its 12 fractions run from
                // day 0 to day 15, so the second course, starting on day 3, falls inside it.
                first.complete = true;
                // The simulation is the last course in the list, and setPlan includes it like the
                // delivered ones. The make-up therefore goes into course 4, and the simulation's
                // dose must not count towards it.
                PlanCourse simulation {kEBRT, 1, 200};
                simulation.simulation = true;
                QTest::addRow("%s; %s; %s; complete, overlapping, simulation", m.name, k.name,
                              acute ? "acute" : "late")
                    << b
                    << QList<PlanCourse> {k.intended, first, delivered(k.second, 3), simulation}
                    << true;
                // One fraction left at 0.9 Gy/d: the make-up's repopulation in the plan
                // outweighs the BED to make up.
                PlanBiology fast = b;
                fast.k = 0.9;
                // Gives the alpha/Tpot form the same loss as the generic one: 0.693 / (0.3 x 0.9)
                // is about 2.57 days, and 0.693 / (0.3 x 2.57) is again about 0.9 Gy/d. The 0.3
                // has to match the alpha of PlanBiology.
                fast.tpot = 0.693 / (0.3 * 0.9);
                PlanCourse most = k.intended;
                // One fraction fewer than intended, but at least one. For the single-fraction
                // implant that would deliver everything and leave nothing to make up, so 29 x 200
                // cGy EBRT takes its place below.
                most.fractions = std::max(k.intended.fractions - 1, 1);
                if (k.first == 0)
                    most = PlanCourse {kEBRT, 29, 200};
                QTest::addRow("%s; %s; %s; one fraction left", m.name, k.name,
                              acute ? "acute" : "late")
                    << fast << QList<PlanCourse> {k.intended, most} << true;
            }

    // Every delivered course complete: with the make-up in the plan the plan starts with it,
    // the delivered course loses no repopulation any more and lies above the intended BED.
    for (const auto &m : models) {
        // These rows are built for the LQ models only; they rest on repopulation that the
        // delivered course loses once it is complete.
        if (m.biology.model != kModelLQ)
            continue;
        PlanBiology b = m.biology;
        b.k = 0.9;
        b.tpot = 0.693 / (0.3 * 0.9); // the same 0.9 Gy/d
        // Without repopulation, plain LQ at alpha/beta 10 gives 58 x 1.2 = 69.6 Gy. The intended
        // course has 60 x 1.2 = 72 Gy less its repopulation, which falls below that, so no
        // positive dose can meet it.
        PlanCourse delivered {kEBRT, 29, 200};
        delivered.complete = true;
        QTest::addRow("%s; EBRT; acute; complete, out of reach", m.name)
            << b << QList<PlanCourse> {{kEBRT, 30, 200}, delivered} << false;
    }
}

void TestMakeupCore::makeupUnderEveryModelReachesOrSaysSo()
{
    QFETCH(PlanBiology, biology);
    QFETCH(QList<PlanCourse>, courses);
    QFETCH(bool, reachable);
    MakeupCore::solve() = [this] {
        ++m_solves;
        ESCCore::CalcAltRegimen(Module1::gAlt);
    };
    setPlan(biology, courses);
    const bool acute = biology.acute;
    MakeupCore::Choices c = MakeupCore::Init();
    QCOMPARE(int(c.makeupCourseNum), int(courses.size()));
    // Where more fractions were delivered than intended, the default is 0 and would end in
    // NoFractions. One fraction is then the smallest course that can be solved.
    c.makeupFractions = std::max(c.makeupFractions, 1);
    const MakeupCore::Figures f = MakeupCore::CalcFigures(acute, 0);
    // Makes sure the row has something to make up; otherwise the calculation would stop early and
    // the row would say nothing about the solver.
    QVERIFY2(
        f.makeup > 0,
        qPrintable(QStringLiteral("intended %1, delivered %2").arg(f.intended).arg(f.delivered)));
    // Taken after Init and the figures, right before the one call that may write to the plan.
    const QStringList before = planState();
    m_solves = 0;
    const MakeupCore::Result result = MakeupCore::CalculateMakeup(c);
    // A handful, the plan's own recalculation afterwards included.
    QVERIFY2(m_solves <= 20, qPrintable(QStringLiteral("%1 solves").arg(m_solves)));
    if (!reachable) {
        // Out of reach must be reported as Unsolved, with courses and totals equal to the last
        // digit. Trial make-ups written into the plan on the way have to be undone completely.
        QCOMPARE(result, MakeupCore::Result::Unsolved);
        QCOMPARE(planState(), before);
        return;
    }
    QCOMPARE(result, MakeupCore::Result::Done);
    // One more pass, so the result does not depend on totals that the calculation itself may have
    // left behind.
    PlanCore::HandleTRChanged();
    const double reached = Module1::GetBED(acute);
    // Both what the user reads and the unrounded value must match: equal texts could hide a
    // difference of up to almost 0.01 Gy.
    QVERIFY2(shownPlanBED(acute) == Format(f.intended, QStringLiteral("####.00"))
                 && nearlyEqual(reached, f.intended, 1e-9),
             qPrintable(QStringLiteral("plan BED %1, intended %2 (delivered %3), %4 solves")
                            .arg(reached, 0, 'f', 9)
                            .arg(f.intended, 0, 'f', 9)
                            .arg(f.delivered, 0, 'f', 9)
                            .arg(m_solves)));
}

KALVORA_TEST(TestMakeupCore)
#include "tst_makeup_core.moc"

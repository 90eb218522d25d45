/*
 * Checks the rules behind the biology dialog by calling the BiologyCore functions directly on the
 * global courses in Module1. The tests cover reading typed text, saving and restoring values
 * around an edit, copying one course's biology to the others, and deciding whether the plan is
 * recalculated when the dialog closes. The courses are shared global state, so init() resets them
 * before each test row and no row depends on what an earlier one left. Table rows carry their
 * expected results, which QTEST compares by column name.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "dialogs/core/BiologyCore.h"
#include "model/Module1.h"
#include "radiobiology/ModelParameters.h"

#include <QTest>

// The course biology dialog's rules without a window.
class TestBiologyCore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void fieldTexts_data();
    void fieldTexts();
    void cancelPutsBackTheOpeningValues();
    void copyToAllReachesEveryOtherCourse_data();
    void copyToAllReachesEveryOtherCourse();
    void recalculationOnClose_data();
    void recalculationOnClose();
};

using BiologyCore::Field;

void TestBiologyCore::init()
{
    Module1::InitGlobals();
}

void TestBiologyCore::fieldTexts_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    QTest::newRow("alpha as its mask writes it") << int(Field::Alpha) << ".300" << true << 0.3;
    QTest::newRow("power, negative, no leading digit")
        << int(Field::KLVTNPower) << "-.169" << true << -0.169;
    QTest::newRow("0 into k") << int(Field::k) << "0" << true << 0.0;
    QTest::newRow("negative Tpot refused") << int(Field::Tpot) << "-2" << false << -2.0;
    QTest::newRow("empty refused") << int(Field::Thalf) << "" << false << 0.0;
    QTest::newRow("letters refused") << int(Field::KLVdPower) << "1.5x" << false << 0.0;
}

void TestBiologyCore::fieldTexts()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    // A value that no row expects, so the check of value also proves that acceptText wrote to it.
    // Refused text writes too: "-2" leaves -2 and "1.5x" leaves 0.
    double value = 99;
    QTEST(BiologyCore::acceptText(Field(field), text, value), "accepted");
    QTEST(value, "value");
}

void TestBiologyCore::cancelPutsBackTheOpeningValues()
{
    RegimenClass &c = Module1::gCourse[2];
    c.Tk = 21.5;
    c.Alpha = 0.35;
    c.Tpot = 3.7;
    c.LateRepair = 0.25;
    c.useLateRepair = true;
    // The DTk factor is read and set through Module1, not as a field of the course, yet Cancel has
    // to bring it back as well. The edit to 1.4 below must end as 1.1 after PopBio.
    Module1::SetDTkFactor(1.1, true);
    const RegimenClass opening = c;
    const BiologyCore::Saved saved = BiologyCore::PushBio(c);
    BiologyCore::storeFieldValue(c, Field::Tpot, 9.25);
    BiologyCore::storeFieldValue(c, Field::LateRepair, 0.5);
    BiologyCore::storeFieldValue(c, Field::DTk, 1.4);
    c.useLateRepair = false;
    // Default comes after the typed edits, so PopBio has to undo both kinds of change in one go.
    BiologyCore::SetDefaults(c);
    QCOMPARE(c.Alpha, 0.3);
    QCOMPARE(c.KLVTNPower, -0.169);
    QCOMPARE(c.LateRepair, 0.5); // Default leaves late repair alone
    QVERIFY(!BiologyCore::unchanged(c, saved));
    BiologyCore::PopBio(c, saved);
    QVERIFY(BiologyCore::unchanged(c, saved));
    QCOMPARE(c.Tk, 21.5);
    QCOMPARE(c.Alpha, 0.35);
    QCOMPARE(c.Tpot, 3.7);
    QCOMPARE(c.Thalf, opening.Thalf);
    QCOMPARE(c.KLVdPower, opening.KLVdPower);
    QCOMPARE(c.LateRepair, 0.25);
    QVERIFY(c.useLateRepair);
    QCOMPARE(Module1::GetDTkFactor(true), 1.1);
}

void TestBiologyCore::copyToAllReachesEveryOtherCourse_data()
{
    QTest::addColumn<int>("edited"); // -1: the equivalent course
    QTest::newRow("plan course 3") << 3;
    QTest::newRow("equivalent course") << -1;
}

void TestBiologyCore::copyToAllReachesEveryOtherCourse()
{
    QFETCH(int, edited);
    // A reference, so the edits below reach the global course itself. With -1 no plan course is
    // the source and the loops below check all of them as targets.
    RegimenClass &c = edited < 0 ? Module1::gAlt : Module1::gCourse[size_t(edited)];
    BiologyCore::SetDefaults(c);
    c.Alpha = 0.41;
    c.LateRepair = 0.7;
    for (RegimenClass &other : Module1::gCourse) {
        if (&other == &c)
            continue;
        // Differs from the source's 0.7, so a copy that carried late repair along would show as
        // 0.7 in the final loop.
        other.LateRepair = 0.2;
    }
    BiologyCore::CopyToAllCourses(c);
    for (const RegimenClass &other : Module1::gCourse) {
        QCOMPARE(other.Alpha, 0.41);
        QCOMPARE(other.KLVdPower, 1.538);
        QVERIFY(other.useK);
        if (&other != &c)
            QCOMPARE(other.LateRepair, 0.2);
    }
    QCOMPARE(Module1::gAlt.Alpha, 0.41);
    QCOMPARE(Module1::gAlt.Tgap, 14.0);
}

void TestBiologyCore::recalculationOnClose_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("editsAlt");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("dtkChanged");
    QTest::addColumn<bool>("recalc");
    QTest::newRow("plan, OK: the opener recalculates") << true << false << true << true << false;
    // Cancel puts back the edited course alone; the copies already made to other courses stay, so
    // the plan's figures need a new calculation.
    QTest::newRow("plan, copy then Cancel") << false << false << true << false << true;
    QTest::newRow("plan, Cancel only") << false << false << false << false << false;
    QTest::newRow("calculator, copy then OK") << true << true << true << false << true;
    QTest::newRow("calculator, copy then Cancel") << false << true << true << false << true;
    // The DTk factor is shared with the plan, so accepting a new one from the calculator changes
    // plan figures even when nothing was copied.
    QTest::newRow("calculator, DTk then OK") << true << true << false << true << true;
    QTest::newRow("calculator, OK, own course only") << true << true << false << false << false;
}

void TestBiologyCore::recalculationOnClose()
{
    QFETCH(bool, ok);
    QFETCH(bool, editsAlt);
    QFETCH(bool, copied);
    QFETCH(bool, dtkChanged);
    QTEST(BiologyCore::planRecalcOnClose(ok, editsAlt, copied, dtkChanged), "recalc");
}

KALVORA_TEST(TestBiologyCore)
#include "tst_biology_core.moc"

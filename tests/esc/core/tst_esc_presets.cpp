/*
 * Checks how a preset is found by name, how its fields are copied into a course, and how the time
 * of an LDR course is searched so that a wanted dose rate meets the target. The search tests
 * compare searchLDRTime with CalcLDRDosePerFraction, the function that gives the dose for a known
 * time. The last test joins the parts: InstallPresetData sets the time from the preset's rate, and
 * CalcAltRegimen must then solve the course back to about that rate.
 */
#include "ESCFixtures.h"

#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "esc/core/ESCPresets.h"
#include "esc/core/ESCSolver.h"

#include <cmath>

using namespace ESCFixtures;

class TestESCPresets : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void modalityWords_data();
    void modalityWords();
    void installedFields_data();
    void installedFields();
    void firstOfEqualNamesInstalled();
    void ldrTimeSearch_data();
    void ldrTimeSearch();
    void ldrTimeSearchWithLateRepair();
    void ldrTimeIgnoresRepairThePlanDoesNotApply_data();
    void ldrTimeIgnoresRepairThePlanDoesNotApply();
};

void TestESCPresets::init()
{
    resetPlan();
}

// The word has to match as a whole but in either case: "sbrt" is found, "HDRR" is not taken for
// HDR. A word that names no type gives -1, as does the "0" of a missing field.
void TestESCPresets::modalityWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<qint32>("type");
    QTest::newRow("EBRT") << "EBRT" << qint32(kEBRT);
    QTest::newRow("SRS") << "SRS" << qint32(kSRS);
    QTest::newRow("HDR") << "HDR" << qint32(kHDR);
    QTest::newRow("LDR") << "LDR" << qint32(kLDR);
    QTest::newRow("Perm") << "Perm" << qint32(kPerm);
    QTest::newRow("SBRT") << "SBRT" << qint32(kSBRT);
    QTest::newRow("sbrt, any case") << "sbrt" << qint32(kSBRT);
    QTest::newRow("missing field") << "0" << -1;
    QTest::newRow("misspelt") << "HDRR" << -1;
}

void TestESCPresets::modalityWords()
{
    QFETCH(QString, word);
    QFETCH(qint32, type);
    QCOMPARE(ESCCore::presetCourseType(word), type);
}

void TestESCPresets::installedFields_data()
{
    QTest::addColumn<QString>("modality");
    QTest::addColumn<qint32>("isotope");
    QTest::addColumn<double>("presetRBE");
    QTest::addColumn<qint32>("type");
    QTest::addColumn<double>("rbe");
    QTest::addColumn<bool>("typeSet");
    QTest::newRow("Pd-103 with EBRT: the type's RBE")
        << "EBRT" << 103 << 0.0 << qint32(kEBRT) << 1.0 << true;
    QTest::newRow("Pd-103 with LDR") << "LDR" << 103 << 0.0 << qint32(kLDR) << 1.9 << true;
    QTest::newRow("preset RBE overrides") << "EBRT" << 103 << 1.1 << qint32(kEBRT) << 1.1 << true;
    QTest::newRow("SBRT after SRS: the SBRT type, its RBE")
        << "SBRT" << 125 << 0.0 << qint32(kSBRT) << 1.0 << true;
    // The return value tells whether the type was set. A word that is not recognised leaves SRS in
    // place, but the isotope is still installed and brings its RBE: 1.4 for I-125.
    QTest::newRow("misspelt word keeps the type, isotope RBE")
        << "SBRTT" << 125 << 0.0 << qint32(kSRS) << 1.4 << false;
    QTest::newRow("no modality, no isotope") << "0" << 0 << 0.0 << qint32(kSRS) << 2.5 << false;
}

void TestESCPresets::installedFields()
{
    QFETCH(QString, modality);
    QFETCH(qint32, isotope);
    QFETCH(double, presetRBE);
    QFETCH(qint32, type);
    QFETCH(double, rbe);
    QFETCH(bool, typeSet);
    // The course starts with a type and an RBE that no preset here installs, so SRS or 2.5 in a
    // result means that the field was kept.
    RegimenClass &alt = setAlt(kSRS, 7, 60);
    alt.RBE = 2.5;
    alt.isotope = 192;
    alt.BID = true;
    alt.doseRxPct = 80;
    PresetClass p;
    p.name = QStringLiteral("Boost");
    p.modality = modality;
    p.isotope = isotope;
    p.RBE = presetRBE;
    p.doseTxPct = 95;
    QCOMPARE(ESCCore::InstallPresetData(alt, p), typeSet);
    QCOMPARE(alt.type, type);
    QCOMPARE(alt.RBE, rbe);
    QCOMPARE(alt.isotope, isotope > 0 ? isotope : 192);
    QCOMPARE(alt.name, QStringLiteral("Boost"));
    QCOMPARE(alt.numFractions, 7); // 0 leaves it
    QVERIFY(!alt.BID); // always copied
    QCOMPARE(alt.doseRxPct, 80.0);
    QCOMPARE(alt.doseTxPct, 95.0);
}

void TestESCPresets::firstOfEqualNamesInstalled()
{
    PresetClass a, b;
    a.menuName = b.menuName = QStringLiteral("Twin");
    a.numFractions = 3;
    b.numFractions = 9;
    Module1::gPresets = {a, b};
    Module1::gNumPresets = 2;
    // Both entries match, and the 3 fractions of the first, not the 9 of the second, show that the
    // search goes from the front and stops at the first hit.
    const PresetClass *found = ESCCore::findPreset(QStringLiteral("Twin"));
    QVERIFY(found);
    QCOMPARE(found->numFractions, 3);
    QVERIFY(!ESCCore::findPreset(QStringLiteral(" none")));
    // A count beyond the list reads no entry that is not there.
    Module1::gNumPresets = 5;
    QVERIFY(!ESCCore::findPreset(QStringLiteral("missing")));
}

void TestESCPresets::ldrTimeSearch_data()
{
    QTest::addColumn<qint32>("model");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("target");
    QTest::newRow("LQ, 50 cGy/h") << qint32(kModelLQ) << 50.0 << 60.0;
    QTest::newRow("LQ, met at the first hour") << qint32(kModelLQ) << 1e6 << 60.0;
    QTest::newRow("LQ, never met") << qint32(kModelLQ) << 1e-6 << 60.0;
    QTest::newRow("LQ, no target") << qint32(kModelLQ) << 50.0 << 0.0;
    QTest::newRow("KLV, 50 cGy/h") << qint32(kModelKLV) << 50.0 << 1.0;
}

// The search ends where the rate is met (or at its bound) and sets time = dose / rate.
void TestESCPresets::ldrTimeSearch()
{
    QFETCH(qint32, model);
    QFETCH(double, rate);
    QFETCH(double, target);
    Module1::gModel = model;
    RegimenClass &alt = setAlt(kLDR, 2, target);
    const double time = ESCCore::searchLDRTime(alt, rate, target, 0, 10);
    QVERIFY(std::isfinite(time));
    // searchLDRTime gives two times: it leaves the one where it stopped in the course and returns
    // dose / rate. A caller that wants the second must store it itself.
    const double searched = alt.time; // where the search stopped
    QVERIFY2(searched <= 9999 + 10000 * 0.017 + 1e-6, qPrintable(QString::number(searched)));
    const double dose = Module1::CalcLDRDosePerFraction(alt, target, 0, 10);
    QCOMPARE_NEAR(time, dose / rate, 1e-12);
    if (target > 0 && rate == 50) {
        // Met within one fine step: the rate a step earlier was still too high (unless the
        // first hour already met it, where the fine search starts at 1.017 h).
        QVERIFY(rate >= dose / searched);
        if (searched < 1.02)
            return;
        RegimenClass before = alt;
        // The rate needed falls as the time grows. The search stops at the first fine step of
        // 0.017 h, about a minute, where it is no higher than the given rate, so one step back it
        // must still be higher.
        before.time = searched - 0.017;
        QVERIFY(rate < Module1::CalcLDRDosePerFraction(before, target, 0, 10) / before.time);
    }
    if (rate == 1e6)
        QCOMPARE_NEAR(searched, 1.017, 1e-12);
    // A rate that is too low for the target runs into the bound, 9999 + 10000 x 0.017 = 10169
    // hours, instead of searching on for ever.
    if (rate == 1e-6)
        QCOMPARE_NEAR(searched, 9999 + 10000 * 0.017, 1e-9);
}

// The search aims as the solver does, so a late target with repair comes out met.
void TestESCPresets::ldrTimeSearchWithLateRepair()
{
    Module1::gAcuteEffects = false;
    Module1::gInclProlif = true;
    RegimenClass &alt = setAlt(kLDR, 2, 60);
    alt.LateRC = 0.25;
    alt.time = ESCCore::searchLDRTime(alt, 50, 60, alt.LateRC, 3);
    // With a repair of 0.25 only 0.75 of the late BED counts, so a target of 60 needs 60 / 0.75 =
    // 80 before repair. The dose is taken at the returned time, not where the search stopped,
    // hence the wider tolerance.
    const double d = Module1::CalcLDRDosePerFraction(alt, 80, 0, 3);
    QCOMPARE_NEAR(alt.time, d / 50, 1e-3);
}

// LQ with repopulation on is left out, because there the plan does apply the repair.
void TestESCPresets::ldrTimeIgnoresRepairThePlanDoesNotApply_data()
{
    QTest::addColumn<qint32>("model");
    QTest::addColumn<bool>("prolif");
    QTest::addColumn<double>("target");
    QTest::newRow("LQ, repopulation off") << qint32(kModelLQ) << false << 60.0;
    QTest::newRow("KLV, repopulation off") << qint32(kModelKLV) << false << 10.0;
    QTest::newRow("KLV, repopulation on") << qint32(kModelKLV) << true << 10.0;
}

// Late effects, and a late repair of 1 left in the course by an earlier solve: where the plan
// does not correct the course for repair, the preset's time and the solved rate are those of
// a course without it.
void TestESCPresets::ldrTimeIgnoresRepairThePlanDoesNotApply()
{
    QFETCH(qint32, model);
    QFETCH(bool, prolif);
    QFETCH(double, target);
    Module1::gModel = model;
    Module1::gInclProlif = prolif;
    Module1::gAcuteEffects = false;
    RegimenClass &alt = setAlt(kLDR, 2, target);
    // The search writes to the course's time, so the reference value is found on a copy.
    RegimenClass fresh = alt;
    const double expected = ESCCore::searchLDRTime(fresh, 50, target, 0, 3);
    QVERIFY(expected > 1);

    // If the repair were applied here, the target would be divided by 1 - 1 = 0 and no time could
    // meet it.
    alt.LateRC = 1;
    QCOMPARE_NEAR(ESCCore::searchLDRTime(alt, 50, target, alt.LateRC, 3), expected, 1e-12);

    // As the calculator installs the preset and solves the course.
    PresetClass p;
    p.modality = QStringLiteral("LDR");
    p.numFractions = 2;
    p.doseRate = 50;
    // Back to EBRT with time 0, so that type and time must both come from the install. setAlt does
    // not touch LateRC, which is therefore set again.
    alt = setAlt(kEBRT, 2, target);
    alt.LateRC = 1;
    ESCCore::InstallPresetData(alt, p);
    QCOMPARE_NEAR(alt.time, expected, 1e-12);
    ESCCore::CalcAltRegimen(alt);
    // Only near 50: the time was worked out from the dose at the search's stopping point, and the
    // solve takes the dose at the slightly different final time.
    QVERIFY2(std::fabs(alt.doseRate - 50) < 1, qPrintable(QString::number(alt.doseRate)));
    const double solved = model == kModelKLV ? alt.KLV : alt.LateBED;
    QCOMPARE_NEAR(solved, target, 1e-9);
}

KALVORA_TEST(TestESCPresets)
#include "tst_esc_presets.moc"

/*
 * Reads the plan window through Qt's accessibility layer, the way assistive software would,
 * instead of reading widget or model state. initTestCase opens one window that the tests share,
 * and cleanupTestCase closes it. The course field test needs only that window. The read-out test
 * writes a known plan into the Module1 globals, has PlanCore recalculate, and then takes the BED
 * values back out of the description text. Since the plan lives in globals, the order matters:
 * model settings first, then oneCourse, then the queries.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "model/Module1.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanCore.h"
#include "radiobiology/ModelParameters.h"
#include "widgets/SmallControls.h"

#include <QAccessible>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

// What a screen reader finds of the plan window: the course fields by their labels, and the
// painted read-outs by the texts they show.
class TestPlanReaders : public QObject
{
    Q_OBJECT

    static KLVWndw *w() { return KLVWndw::instance(); }

    // A control without an accessible interface gives an empty string, so a missing one shows up
    // as a failed comparison and not as a crash.
    static QString readerText(QWidget *control, QAccessible::Text text)
    {
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(control);
        return reader ? reader->text(text) : QString();
    }

    // The Gy value the read-out's description gives after label ("Acute BED = "); NaN for none.
    static double describedValue(const QString &label)
    {
        const QString shown = readerText(w()->BEDCanvas(), QAccessible::Description);
        // The label is escaped so that its characters match literally. The number must have a
        // decimal point and be followed by " Gy": "72.00 Gy" is read as 72, while "72 Gy" would
        // give NaN and fail the near comparison.
        const QRegularExpression number(QRegularExpression::escape(label)
                                        + QStringLiteral("(-?[0-9]+\\.[0-9]+) Gy"));
        const QRegularExpressionMatch m = number.match(shown);
        return m.hasMatch() ? m.captured(1).toDouble() : qQNaN();
    }

    // Course 1 only: fractions of 200 cGy, acute a/b 10, late a/b 3, no repopulation.
    static void oneCourse(int fractions)
    {
        // Init runs on all eight courses before course 1 is filled in, since the model globals
        // outlive each call.
        for (int i = 0; i < 8; ++i)
            Module1::gCourse[i].Init(i);
        RegimenClass &c = Module1::gCourse[0];
        c.include = true;
        c.numFractions = fractions;
        c.RxFrac = 200;
        // The total is set by hand to agree with the fractions: 30 fractions of 200 cGy make 6000
        // cGy.
        c.totalDose = 200.0 * fractions;
        Module1::gABAcute = 10;
        Module1::gABLate = 3;
        Module1::gInclProlif = false;
        PlanCore::SetActiveCourse(0);
        // The recalculation must follow the assignments above, which only change globals. Pending
        // events are then handled so that the window is up to date before a caller queries it.
        PlanCore::HandleTRChanged();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { QVERIFY(PlanWindowDriver::openWindow()); }
    void cleanupTestCase() { QVERIFY(PlanWindowDriver::closeWindow()); }

    void courseFieldIsNamedByItsLabel_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        // clang-format off
        QTest::newRow("title")             << "CourseTitle"     << "Title:";
        QTest::newRow("total dose")        << "CourseTD"        << "Total dose (cGy):";
        QTest::newRow("fractions")         << "CourseNumF"      << "# Fractions:";
        QTest::newRow("Rx fraction")       << "CourseRxF"       << "Rx fraction (cGy):";
        QTest::newRow("Rx isodose")        << "CourseDoseRxPct" << "Rx to % isodose:";
        QTest::newRow("dose rate")         << "CourseDoseRate"  << "Dose rate (cGy/hr):";
        QTest::newRow("time per fraction") << "CourseTime"      << "Time/fraction (hr):";
        QTest::newRow("RBE")               << "CourseRBE"       << "RBE:";
        QTest::newRow("dose to")           << "CourseDoseTxPct" << "Calculate dose to:";
        // clang-format on
    }
    void courseFieldIsNamedByItsLabel()
    {
        QFETCH(QString, field);
        QFETCH(QString, name);
        auto *edit = w()->findChild<QLineEdit *>(field);
        // Stops the row here when no line edit has that object name, before the pointer is used.
        QVERIFY(edit);
        QCOMPARE(readerText(edit, QAccessible::Name), name);
    }

    void bedReadoutDescribesTheShownBED()
    {
        // 30 x 2 Gy: acute BED 60 (1 + 2/10) = 72, late BED 60 (1 + 2/3) = 100.
        Module1::gModel = kModelLQ;
        // Set before oneCourse, because the recalculation happens inside that call.
        Module1::gAcuteEffects = true;
        oneCourse(30);
        QCOMPARE(readerText(w()->BEDCanvas(), QAccessible::Name),
                 QStringLiteral("Biologically Effective Dose"));
        QCOMPARE_NEAR(describedValue(QStringLiteral("Acute BED = ")), 72.0, 1e-9);
        QCOMPARE_NEAR(describedValue(QStringLiteral("Late BED = ")), 100.0, 1e-9);
        // 35 x 2 Gy: 84 and 116.67.
        oneCourse(35);
        QCOMPARE_NEAR(describedValue(QStringLiteral("Acute BED = ")), 84.0, 1e-9);
        // The exact value is 70 (1 + 2/3) = 116.666..., but the number comes from the displayed
        // text, which is rounded to two decimals. That is why 116.67 holds to 1e-9.
        QCOMPARE_NEAR(describedValue(QStringLiteral("Late BED = ")), 116.67, 1e-9);
        // The formula line says what it shows too.
        QVERIFY(!readerText(w()->StdFormula(), QAccessible::Description).isEmpty());
        // Equality alone would also hold for two empty texts, which the check before this one
        // rules out.
        QCOMPARE(readerText(w()->StdFormula(), QAccessible::Description),
                 PlanCore::GetCurrentFormula());
    }
};

KALVORA_TEST(TestPlanReaders)
#include "tst_plan_readers.moc"

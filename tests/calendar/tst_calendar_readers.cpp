#include "CalendarWindowFixture.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "calendar/CalendarWndw.h"
#include "model/Module1.h"
#include "planwindow/core/PlanCore.h"
#include "widgets/SmallControls.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>

// What a screen reader finds of the calendar's month grids: each names its month and
// describes the days it shows, and follows the plan and the month shown.
class TestCalendarReaders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    static CalendarWndw *w() { return CalendarWndw::instance(); }

    static QString readerText(QWidget *control, QAccessible::Text text)
    {
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(control);
        return reader ? reader->text(text) : QString();
    }

    // Course 1 of fractions from Monday 3 March 2025 and course 2 of 3 from Monday 31 March,
    // treated Monday to Friday; April 2025 holds the rule file's holiday on the 18th.
    static void twoCourses(int fractions)
    {
        CalendarWindowFixture::planCourses(
            {{QString(), fractions, DateTime::fromYMD(2025, 3, 3, 12)},
             {QString(), 3, DateTime::fromYMD(2025, 3, 31, 12)}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(CalendarWindowFixture::open(
            m_root,
            {{QStringLiteral("Testland.txt"), "KLV Holidays\n0\t4\t18\t0\t1\tFounders Day\t\n"}},
            QStringLiteral("testland")));
    }
    void cleanupTestCase() { QVERIFY(CalendarWindowFixture::close()); }

    void gridsDescribeTheirMonths()
    {
        twoCourses(5);
        QCOMPARE(readerText(w()->Calendar1(), QAccessible::Name), QStringLiteral("March 2025"));
        QCOMPARE(readerText(w()->Calendar1(), QAccessible::Description),
                 QStringLiteral("March 2025\nCourse 1: 3, 4, 5, 6, 7\nCourse 2: 31"));
        QCOMPARE(readerText(w()->Calendar2(), QAccessible::Description),
                 QStringLiteral("April 2025\nCourse 2: 1, 2\nHolidays: 18"));
        QCOMPARE(readerText(w()->Calendar4(), QAccessible::Description),
                 QStringLiteral("June 2025"));

        // A change of the plan reaches the description.
        twoCourses(7);
        QCOMPARE(readerText(w()->Calendar1(), QAccessible::Description),
                 QStringLiteral("March 2025\nCourse 1: 3, 4, 5, 6, 7, 10, 11\nCourse 2: 31"));

        // So does the month shown.
        w()->MonthFwd_Action();
        QCoreApplication::processEvents();
        QCOMPARE(readerText(w()->Calendar1(), QAccessible::Name), QStringLiteral("April 2025"));
        QCOMPARE(readerText(w()->Calendar4(), QAccessible::Description),
                 QStringLiteral("July 2025"));
    }
};

KALVORA_TEST(TestCalendarReaders)
#include "tst_calendar_readers.moc"

/*
 * Checks the calendar's wording, colours and step rules as plain functions, with no window made.
 * The functions get an index or a course and take the rest from the globals of Module1, so the
 * tests write the patient, the courses or the active course there first and call afterwards; the
 * reset before each data row keeps one row's values from reaching the next. The expected strings
 * are exact to the space, and they pin what is shown for excluded courses, for ESC mode and for
 * values outside their range.
 */
#include "calendar/core/CalendarFixtures.h"
#include "calendar/core/CalendarTexts.h"
#include "common/TestMain.h"

#include <QTest>

using namespace CalendarCore;
using CalFixture::noon;

class TestCalendarTexts : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        useTestPaths();
        CalFixture::resetPlan();
    }

    void patientLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QString>("line");
        // Name and ID are followed by a space before the comma, the site is not, so an empty name
        // leaves two spaces and an empty site one.
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << "Patient name:  , ID:  , Site: , Doctor: ";
        QTest::newRow("filled") << "Doe"
                                << "42"
                                << "Lung"
                                << "Dr A"
                                << "Patient name: Doe , ID: 42 , Site: Lung, Doctor: Dr A";
        QTest::newRow("kept untrimmed") << " Doe "
                                        << "1"
                                        << "x"
                                        << "y"
                                        << "Patient name:  Doe  , ID: 1 , Site: x, Doctor: y";
    }
    void patientLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, site);
        QFETCH(QString, doctor);
        QFETCH(QString, line);
        Module1::gPatient.name = name;
        Module1::gPatient.ID = id;
        Module1::gPatient.site = site;
        Module1::gDoctorName = doctor;
        // Qualified because this slot has the same name and would hide the function.
        QCOMPARE(CalendarCore::patientLine(), line);
    }

    void courseStrip()
    {
        RegimenClass c;
        c.Init(2);
        c.name = QStringLiteral("Boost");
        c.include = true;
        QCOMPARE(courseStripText(true, 2, c), QStringLiteral("3. Boost"));
        c.include = false;
        QCOMPARE(courseStripText(true, 2, c), QStringLiteral("3. not included"));
        // With false the text has neither the number nor the note of exclusion, though include is
        // still false here.
        QCOMPARE(courseStripText(false, 2, c), QStringLiteral("Boost"));
    }

    void courseListColumns()
    {
        QCOMPARE(courseListHeadings(),
                 QStringList({"#", "Course Title", "Incl.", "Modality", "Total Dose", "# Frac.",
                              "Dose/Frac.", "Start Date", "End Date", "# Days", "Days/Wk", "Gap"}));
        int sum = 0;
        for (int c = 0; c < kListColumns; ++c)
            sum += courseListColumnWidth(c);
        // The widths are pinned by their sum: widening one column means narrowing another, or
        // changing this total.
        QCOMPARE(sum, 934);
    }

    void courseListTexts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        // Row numbers are index plus one: the course is planned at index 1.
        QTest::newRow("number") << 0 << "2";
        QTest::newRow("title") << 1 << "Primary";
        QTest::newRow("modality") << 3 << "HDR";
        QTest::newRow("total dose") << 4 << "4500.0";
        QTest::newRow("fractions") << 5 << "25";
        QTest::newRow("dose per fraction") << 6 << "180.0";
        // 2 March 2025: month first, without leading zeros.
        QTest::newRow("start") << 7 << "3/2/2025";
        QTest::newRow("days") << 9 << "33";
        QTest::newRow("days a week") << 10 << "5";
        QTest::newRow("a negative gap shows its sign") << 11 << "-3";
    }
    void courseListTexts()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        RegimenClass &c = CalFixture::planCourse(1, 25, noon(2025, 3, 2));
        c.name = QStringLiteral("Primary");
        c.type = kHDR;
        c.totalDose = 4500;
        c.RxFrac = 180;
        c.numDays = 33;
        c.gap = -3;
        QCOMPARE(courseListText(1, column), text);
    }

    void courseListDocumentValues()
    {
        RegimenClass &c = CalFixture::planCourse(0, 5, noon(2025, 3, 3));
        c.type = 99; // from a damaged document
        QCOMPARE(courseListText(0, 3), QStringLiteral("?"));
        // A type below the known ones is answered like one above them.
        c.type = -1;
        QCOMPARE(courseListText(0, 3), QStringLiteral("?"));
        c.include = false;
        QCOMPARE(courseListText(0, 1), QStringLiteral("not included"));
        // Row 8 is one past the eight courses, indexes 0 to 7, and gives no text.
        QCOMPARE(courseListText(8, 0), QString());
    }

    void courseListColours_data()
    {
        QTest::addColumn<bool>("imr");
        QTest::addColumn<bool>("included");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("courseColour");
        QTest::addColumn<bool>("greyText");
        QTest::newRow("included row") << true << true << 4 << true << false;
        // An excluded course keeps its colour in the number cell, while a cell such as column 4
        // takes the row's plain background and grey text.
        QTest::newRow("excluded number cell") << true << false << 0 << true << false;
        QTest::newRow("excluded other cell") << true << false << 4 << false << true;
        QTest::newRow("ESC mode") << false << true << 0 << false << true;
    }
    void courseListColours()
    {
        QFETCH(bool, imr);
        QFETCH(bool, included);
        QFETCH(int, column);
        QFETCH(bool, courseColour);
        QFETCH(bool, greyText);
        Module1::gCourse[3].include = included;
        // Comparing the match with the flag checks both ways: with false, the cell must not have
        // the course's colour.
        QCOMPARE(courseListBackground(3, column, imr) == Module1::gCourseColor[3], courseColour);
        if (!courseColour)
            QCOMPARE(courseListBackground(3, column, imr), QColor(240, 240, 240)); // odd row
        QCOMPARE(courseListTextColour(3, column, imr) == QColor(128, 128, 128), greyText);
        // Bold follows the active course: row 3 is bold here whether it is included or not.
        Module1::gCourseNum = 3;
        QVERIFY(courseListBold(3));
        QVERIFY(!courseListBold(2));
    }

    void fractionArrows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("result");
        QTest::newRow("up") << 30 << true << false << 31;
        QTest::newRow("up by five") << 30 << true << true << 35;
        // 997 + 5 is 1002, cut to 999; in the same way 3 - 5 is -2 and is raised to 1.
        QTest::newRow("997 with Control stops at 999") << 997 << true << true << 999;
        QTest::newRow("999 stays") << 999 << true << false << 999;
        QTest::newRow("down") << 30 << false << false << 29;
        QTest::newRow("3 with Control floors at 1") << 3 << false << true << 1;
        QTest::newRow("1 stays 1") << 1 << false << false << 1;
        // 0 - 1 is -1, which the floor lifts to 1, so a step down from 0 raises the count.
        QTest::newRow("0 from a document rises to 1") << 0 << false << false << 1;
    }
    void fractionArrows()
    {
        QFETCH(int, count);
        QFETCH(bool, up);
        QFETCH(bool, large);
        QFETCH(int, result);
        QCOMPARE(steppedFractions(count, up, large), result);
    }

    void openHolidaysCaptionNamesTheFile()
    {
        Module1::gHolidaysFileName = QStringLiteral("USA");
        QCOMPARE(openHolidaysCaption(), QStringLiteral("Open Holidays 'USA.txt' ..."));
    }

    // The menu's entries themselves come from the holiday files' own list (tst_holiday_files).
    void holidayMenuIndex()
    {
        // The entry "none" stands at both ends: an unknown name falls back to the one at 0, while
        // "NONE" asked with true finds the one at 3.
        const QStringList menu {"none", "Canada", "France", "none"};
        QCOMPARE(CalendarCore::holidayMenuIndex(menu, QStringLiteral("france"), false), 2);
        QCOMPARE(CalendarCore::holidayMenuIndex(menu, QStringLiteral("NONE"), true), 3);
        QCOMPARE(CalendarCore::holidayMenuIndex(menu, QStringLiteral("Mars"), false), 0);
        // A name given with its rule file's ending names the entry listed without it.
        QCOMPARE(CalendarCore::holidayMenuIndex(menu, QStringLiteral("Canada.txt"), false), 1);
        // The ending is recognised whatever its letter case, just as the name is.
        QCOMPARE(CalendarCore::holidayMenuIndex(menu, QStringLiteral("france.TXT"), false), 2);
        QCOMPARE(CalendarCore::holidayMenuIndex(menu, QStringLiteral("Mars.txt"), false), 0);
    }
};

KALVORA_TEST(TestCalendarTexts)
#include "tst_calendar_texts.moc"

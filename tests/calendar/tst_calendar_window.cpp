#include "CalendarWindowFixture.h"
#include "common/CachesSwitched.h"
#include "common/PaintCounts.h"
#include "common/QuickClicks.h"
#include "common/ScheduleBound.h"
#include "common/ShownPixels.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "calendar/CalendarWndw.h"
#include "esc/ESCWndw.h"
#include "files/KLVDocument.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/PlanNotices.h"
#include "model/WindowHooks.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanCore.h"
#include "printing/core/PageProducers.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelParameters.h"
#include "scheduling/HolidayFiles.h"
#include "scheduling/HolidayRules.h"
#include "scheduling/PlanCalendar.h"
#include "scheduling/TreatmentDays.h"
#include "widgets/MenuBar.h"
#include "widgets/Printing.h"
#include "widgets/SmallControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <utility>

namespace {

DateTime noon(int y, int m, int d)
{
    return DateTime::fromYMD(y, m, d, 12);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The text of a PDF file, only what lies on its pages.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QStringLiteral("pdftotext (poppler-utils) cannot be run");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The calendar as it draws afresh: no kept picture, its course list built again from nothing.
QImage drawnAfresh(CalendarWndw *calendar)
{
    return withoutCaches([calendar] {
        calendar->CourseListBox()->clear();
        calendar->planChanged(PlanNotices::kAll);
        return calendar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    });
}

// The centre of a course list cell, in the list's viewport.
QPoint cellPoint(QTreeWidget *list, int row, int column)
{
    return list->visualRect(list->model()->index(row, column)).center();
}

} // namespace

class TestCalendarWindow : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_root;
    CalendarWndw *w() { return CalendarWndw::instance(); }

    // The point of day `day` in grid k, in the grid canvas.
    QPoint dayPoint(int k, int day)
    {
        grid(k)->repaint(); // the cells are built when the grid paints
        for (int i = k * 42; i < k * 42 + 38; ++i) {
            const CalendarDayClass &c = w()->calendarDay[i];
            if (c.enabled && c.d.day() == day)
                return QPoint(c.X + 16, c.Y + 16);
        }
        return QPoint();
    }
    Canvas *grid(int k)
    {
        const QList<Canvas *> g {w()->Calendar1(), w()->Calendar2(), w()->Calendar3(),
                                 w()->Calendar4()};
        return g[k];
    }
    // The first Monday a week or more after today that is no holiday (Testland closes 17
    // March).
    static DateTime mondayAWeekAhead()
    {
        DateTime start = DateTime::today12().addDays(7);
        while (start.date().dayOfWeek() != Qt::Monday
               || Module1::IsAnyHoliday(Module1::gCourse[0], start) != 0)
            start = start.addDays(1);
        return start;
    }
    // The plan of one included course from start, the active course.
    static void oneCourseFrom(const DateTime &start)
    {
        for (int i = 0; i < 8; ++i)
            Module1::gCourse[i].Init(i);
        Module1::gCourse[0].include = true;
        Module1::gCourse[0].startDate = start;
        PlanCore::SetActiveCourse(0);
    }
    // The plan of three included courses in March 2025, the calendar on March.
    void threeCourses()
    {
        CalendarWindowFixture::planCourses({{QStringLiteral("Primary"), 5, noon(2025, 3, 3)},
                                            {QStringLiteral("Boost"), 10, noon(2025, 3, 10)},
                                            {QStringLiteral("HDR boost"), 15, noon(2025, 3, 17)}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(CalendarWindowFixture::open(
            m_root,
            {{QStringLiteral("Testland.txt"), "KLV Holidays\n0\t3\t17\t0\t1\tSpring Day\t\n"},
             {QStringLiteral("Otherland.txt"), "KLV Holidays\n0\t4\t1\t0\t1\tFounders Day\t\n"}},
            QStringLiteral("testland")));
    }
    void cleanupTestCase() { QVERIFY(CalendarWindowFixture::close()); }
    void init()
    {
        // A test that hid the window and failed before showing it again leaves it hidden.
        if (!w()->isVisible()) {
            w()->show();
            QVERIFY(QTest::qWaitForWindowExposed(w()));
        }
        threeCourses();
    }

    void layoutAndHooks()
    {
        QCOMPARE(w()->findChildren<QWidget *>().size() >= 67, true);
        QCOMPARE(w()->Month4Holidays()->geometry().top(), 292);
        QCOMPARE(w()->Calendar4()->mapTo(w()->centralWidget(), QPoint()), QPoint(758, 61));
        QCOMPARE(w()->CourseTxDaysPerWkMenu()->count(), 7);
        QVERIFY(!w()->OKButton()->isDefault() && !w()->OKButton()->autoDefault());
        QVERIFY(WindowHooks::calendar().position.geometry);
        QVERIFY(Printing::documentProducer(Printing::kCalendarDocument).isValid());
        // The holiday file of the folder is chosen by its name, letter case ignored.
        QCOMPARE(w()->HolidaysMenu()->currentText(), QStringLiteral("Testland"));
        QCOMPARE(Module1::GetHolidays(3, 2025), QStringLiteral("Spring Day"));
        QCOMPARE(w()->Month1Holidays()->text(), QStringLiteral("Spring Day"));
    }

    void screenshot()
    {
        const QImage shot = w()->grab().toImage();
        QVERIFY(!shot.isNull());
        shot.save(QDir::temp().filePath(QStringLiteral("kalvora_calendar.png")));
        // Course 1's first fraction day in the first grid shows its colour.
        const QPoint p = w()->Calendar1()->mapTo(w(), dayPoint(0, 4));
        QCOMPARE(QColor(shot.pixel(p * shot.devicePixelRatio())), Module1::gCourseColor[0]);
    }

    void plainClickSetsTheStart()
    {
        // Saturday 8 March: the course starts on Monday 10; the plan window follows.
        QTest::mouseClick(grid(0), Qt::LeftButton, Qt::NoModifier, dayPoint(0, 8));
        QCOMPARE(Module1::gCourse[0].startDate, noon(2025, 3, 10));
        QCOMPARE(KLVWndw::instance()->CourseListBox()->topLevelItem(0)->text(7),
                 noon(2025, 3, 10).shortDate());
        // Saturday 15 March with Monday 17 the closed holiday: Tuesday 18.
        QTest::mouseClick(grid(0), Qt::LeftButton, Qt::NoModifier, dayPoint(0, 15));
        QCOMPARE(Module1::gCourse[0].startDate, noon(2025, 3, 18));
    }

    void shiftClickTogglesASkipDay()
    {
        const DateTime start = Module1::gCourse[0].startDate;
        QTest::mouseClick(grid(0), Qt::LeftButton, Qt::ShiftModifier, dayPoint(0, 5));
        QVERIFY(Module1::IsUserHoliday(3, 5, 2025));
        QCOMPARE(Module1::gCourse[0].startDate, start);
        // The fraction of the 5th moved on: five fractions from the 3rd now end on the 10th.
        QCOMPARE(Module1::gCourse[0].numDays, 8);
        QTest::mouseClick(grid(0), Qt::LeftButton, Qt::ShiftModifier, dayPoint(0, 5));
        QVERIFY(!Module1::IsUserHoliday(3, 5, 2025));
    }

    void ctrlClickSetsTheOutlookStart()
    {
        const DateTime start = Module1::gCourse[0].startDate;
        QTest::mouseClick(grid(1), Qt::LeftButton, Qt::ControlModifier, dayPoint(1, 14));
        QCOMPARE(Module1::g2WeekOutlookStartDate, noon(2025, 4, 14).TotalSeconds());
        QCOMPARE(Module1::gCourse[0].startDate, start);
    }

    void courseButtonAndArrows()
    {
        QTest::mouseClick(w()->BevelButton2(), Qt::LeftButton);
        QCOMPARE(Module1::gCourseNum, 2);
        QVERIFY(w()->BevelButton2()->isChecked());
        PlanWindowDriver::clickArrow(w()->CourseNumFArrows(), true);
        QCOMPARE(Module1::gCourse[2].numFractions, 16);
        QCOMPARE(KLVWndw::instance()->CourseNumF()->text(), QStringLiteral("16"));
        QCOMPARE(w()->CourseNumF()->text(), QStringLiteral("16"));
        Module1::gCourse[2].numFractions = 2;
        KLVWndw::instance()->UpdateAllTreatment();
        PlanWindowDriver::clickArrow(w()->CourseNumFArrows(), false, Qt::ControlModifier);
        QCOMPARE(Module1::gCourse[2].numFractions, 1); // never 0
    }

    // The fraction arrows are offered exactly when the plan window offers its own, also right
    // after a lock was chosen there, and store the stepped count in the course itself: the
    // calendar, the plan window and the BED show the count the course holds, click after click.
    void fractionArrowsFollowTheLockAndStoreTheCount_data()
    {
        QTest::addColumn<QString>("firstLock"); // the plan window's lock button
        QTest::addColumn<QString>("lock"); // chosen before the two steps
        QTest::addColumn<bool>("up");
        QTest::addColumn<QList<int>>("counts"); // after each step
        QTest::addColumn<QList<double>>("totals"); // cGy
        QTest::addColumn<QList<double>>("rxFracs"); // cGy

        QTest::newRow("fractions lock, then the dose per fraction lock, up")
            << "CourseNumFLock"
            << "CourseRxFLock" << true << QList<int> {31, 32} << QList<double> {6200, 6400}
            << QList<double> {200, 200};
        QTest::newRow("fractions lock, then the total dose lock, down")
            << "CourseNumFLock"
            << "CourseTDLock" << false << QList<int> {29, 28} << QList<double> {6000, 6000}
            << QList<double> {6000.0 / 29, 6000.0 / 28};
        QTest::newRow("total dose lock, down")
            << "CourseTDLock"
            << "CourseTDLock" << false << QList<int> {29, 28} << QList<double> {6000, 6000}
            << QList<double> {6000.0 / 29, 6000.0 / 28};
        QTest::newRow("dose per fraction lock, up")
            << "CourseRxFLock"
            << "CourseRxFLock" << true << QList<int> {31, 32} << QList<double> {6200, 6400}
            << QList<double> {200, 200};
    }
    void fractionArrowsFollowTheLockAndStoreTheCount()
    {
        QFETCH(QString, firstLock);
        QFETCH(QString, lock);
        QFETCH(bool, up);
        QFETCH(QList<int>, counts);
        QFETCH(QList<double>, totals);
        QFETCH(QList<double>, rxFracs);
        KLVWndw *plan = KLVWndw::instance();
        RegimenClass &c = Module1::gCourse[0];
        c.numFractions = 30;
        c.RxFrac = 200;
        c.totalDose = 6000;
        c.EBRTLockedField = kLockTotalDose;
        plan->UpdateAllTreatment();
        PlanCore::HandleTRChanged();
        const auto clickLock = [&](const QString &name) {
            auto *radio = plan->content()->findChild<QRadioButton *>(name);
            QVERIFY2(radio && radio->isEnabled(), qPrintable(name));
            QTest::mouseClick(radio, Qt::LeftButton);
            QVERIFY(radio->isChecked());
            QCOMPARE(w()->CourseNumFArrows()->isEnabled(), plan->CourseNumFArrows()->isEnabled());
        };
        // What the windows show is the count the course holds.
        const auto showsTheCourse = [&] {
            const QString count = QString::number(c.numFractions);
            QCOMPARE(w()->CourseNumF()->text(), count);
            QCOMPARE(plan->CourseNumF()->text(), count);
            QCOMPARE(w()->CourseListBox()->topLevelItem(0)->text(5), count);
            // No repopulation in this plan: BED = n d (1 + d / (alpha/beta)), in Gy.
            const double d = c.RxFrac / 100;
            QCOMPARE_NEAR(c.AcuteBED, c.numFractions * d * (1 + d / Module1::GetABRatio(true)),
                          1e-9);
        };
        // Course 1 shown in the calendar, then a lock chosen in the plan window, then a step.
        QTest::mouseClick(w()->BevelButton0(), Qt::LeftButton);
        QCOMPARE(Module1::gCourseNum, 0);
        clickLock(firstLock);
        const bool offered = w()->CourseNumFArrows()->isEnabled();
        PlanWindowDriver::clickArrow(w()->CourseNumFArrows(), up);
        showsTheCourse();
        if (QTest::currentTestFailed())
            return;
        // The steps start from 30: a first step that was taken is undone.
        if (offered) {
            QCOMPARE(c.numFractions, counts[0]);
            PlanWindowDriver::clickArrow(w()->CourseNumFArrows(), !up);
        }
        QCOMPARE(c.numFractions, 30);
        c.RxFrac = 200;
        c.totalDose = 6000;
        plan->UpdateAllTreatment(true);
        PlanCore::HandleTRChanged();

        clickLock(lock);
        QVERIFY(w()->CourseNumFArrows()->isEnabled());
        for (int i = 0; i < counts.size(); ++i) {
            PlanWindowDriver::clickArrow(w()->CourseNumFArrows(), up);
            QCOMPARE(c.numFractions, counts[i]);
            QCOMPARE_NEAR(c.totalDose, totals[i], 1e-9);
            QCOMPARE_NEAR(c.RxFrac, rxFracs[i], 1e-9);
            showsTheCourse();
        }
    }

    // A step of the count or a change of the week that would stretch the course past ten years
    // is refused with a message: the course, the plan window and the calendar keep their values.
    void courseLongerThanTenYearsIsRefused_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("fraction arrow up, one day a week") << "arrow";
        QTest::newRow("one treatment day a week for 999 fractions") << "days";
        QTest::newRow("every day closed, fraction arrow up") << "closed";
    }
    void courseLongerThanTenYearsIsRefused()
    {
        QFETCH(QString, edit);
        KLVWndw *plan = KLVWndw::instance();
        RegimenClass &c = Module1::gCourse[0];
        const auto reopenHolidays
            = qScopeGuard([saved = Module1::gHolidays] { Module1::gHolidays = saved; });
        c.numFractions = edit == QLatin1String("closed") ? 30 : 999;
        if (edit == QLatin1String("closed"))
            closeEveryDay();
        if (edit == QLatin1String("arrow")) {
            c.numFractions = mostFractionsOnceAWeek(c);
            Module1::SetCourseFrac(c, 1);
        }
        c.totalDose = c.numFractions * c.RxFrac;
        plan->UpdateAllTreatment();
        PlanCore::HandleTRChanged();
        const RegimenClass before = c;
        const QString count = QString::number(before.numFractions);
        const QString end = w()->CourseListBox()->topLevelItem(0)->text(8);
        // Holidays that close every day leave the course past the bound: the list says so in
        // place of the day the search stopped at.
        const bool closed = edit == QLatin1String("closed");
        QCOMPARE(before.numDays <= Module1::kMaxScheduleDays, !closed);
        QCOMPARE(end == QLatin1String("over 10 years"), closed);
        QCOMPARE(w()->CourseListBox()->topLevelItem(0)->text(9) == QLatin1String("> 3653"), closed);
        Msg::clearHistory();
        if (edit != QLatin1String("days")) {
            PlanWindowDriver::clickArrow(w()->CourseNumFArrows(), true);
        } else {
            w()->CourseTxDaysPerWkMenu()->setFocus();
            QTest::keyClick(w()->CourseTxDaysPerWkMenu(), Qt::Key_Home);
        }
        QCOMPARE(Msg::history().size(), 1);
        QCOMPARE(Msg::history().first().text,
                 QStringLiteral("The course would need more than ten years of treatment days."));
        QCOMPARE(c.numFractions, before.numFractions);
        QCOMPARE(c.TxDaysPerWk, before.TxDaysPerWk);
        QCOMPARE(c.numDays, before.numDays);
        QCOMPARE(c.totalDose, before.totalDose);
        QCOMPARE(c.RxFrac, before.RxFrac);
        QCOMPARE(c.AcuteBED, before.AcuteBED);
        QCOMPARE(w()->CourseNumF()->text(), count);
        QCOMPARE(plan->CourseNumF()->text(), count);
        QCOMPARE(w()->CourseTxDaysPerWkMenu()->currentText(), QString::number(before.TxDaysPerWk));
        QCOMPARE(w()->CourseListBox()->topLevelItem(0)->text(5), count);
        QCOMPARE(w()->CourseListBox()->topLevelItem(0)->text(8), end);
    }

    void weekdayBoxFallsBackToTheStandardWeek()
    {
        RegimenClass &c = Module1::gCourse[0];
        for (int d = 0; d < 7; ++d)
            c.dayEnabled[d] = d == 1;
        c.numEnabledDays = 1;
        w()->UpdateButtons();
        QTest::mouseClick(w()->daybox1(), Qt::LeftButton);
        for (int d = 0; d < 7; ++d)
            QCOMPARE(w()->findChild<QCheckBox *>(QStringLiteral("daybox%1").arg(d))->isChecked(),
                     Module1::gPrefs.dayEnabled[d]);
    }

    void autoSequenceOverTheHoliday()
    {
        QTest::mouseClick(w()->AutoCalcBtn(), Qt::LeftButton);
        QCOMPARE(Module1::gCourse[0].startDate, noon(2025, 3, 3));
        // Course 1 ends Friday 7 March; course 2 takes 10 fractions from Monday 10, over the
        // closed 17th, to Monday 24; course 3 starts Tuesday 25.
        QCOMPARE(Module1::gCourse[1].startDate, noon(2025, 3, 10));
        QCOMPARE(Module1::gCourse[2].startDate, noon(2025, 3, 25));
    }

    void holidayFileChooseSaveReload()
    {
        QCOMPARE(w()->HolidaysMenu()->itemText(0), QStringLiteral("none"));
        PlanWindowDriver::chooseRowByMouse(w()->HolidaysMenu(), 0);
        QCOMPARE(Module1::gHolidaysFileName, QStringLiteral("none"));
        QCOMPARE(Module1::GetHolidays(3, 2025), QString());
        const int row = w()->HolidaysMenu()->findText(QStringLiteral("Testland"));
        PlanWindowDriver::chooseRowByMouse(w()->HolidaysMenu(), row);
        QCOMPARE(Module1::GetHolidays(3, 2025), QStringLiteral("Spring Day"));

        QString offered;
        w()->saveDialog = [&](const QString &folder, const QString &name) {
            offered = name;
            return QDir(folder).filePath(QStringLiteral("Mine.txt"));
        };
        QVERIFY(w()->handleMenuItem(QStringLiteral("FileSaveHolidays"), -1));
        QCOMPARE(offered, QStringLiteral("MyCountry.txt"));
        const QString saved = Module1::HolidaysSaveFolder() + QStringLiteral("/Mine.txt");
        QVERIFY(QFile::exists(saved));
        QVERIFY(!Module1::gUserCanceled);

        // Edited outside the program, then read again with Open Holidays.
        QVERIFY(writeFile(m_root.filePath(QStringLiteral("KLVHolidays/Testland.txt")),
                          "KLV Holidays\n0\t3\t20\t0\t1\tOther Day\t\n"));
        w()->updateMenus();
        QCOMPARE(CalendarMenuBar::instance()->item(QStringLiteral("FileOpenHolidays"))->text(),
                 QStringLiteral("Open Holidays 'Testland.txt' ..."));
        QVERIFY(w()->handleMenuItem(QStringLiteral("FileOpenHolidays"), -1));
        QCOMPARE(Module1::GetHolidays(3, 2025), QStringLiteral("Other Day"));
        QVERIFY(writeFile(m_root.filePath(QStringLiteral("KLVHolidays/Testland.txt")),
                          "KLV Holidays\n0\t3\t17\t0\t1\tSpring Day\t\n"));
        QVERIFY(w()->handleMenuItem(QStringLiteral("FileOpenHolidays"), -1));
    }

    void sizeMenu()
    {
        QVERIFY(w()->handleMenuItem(QStringLiteral("SizeFontSize"), 1));
        QCOMPARE(Module1::gCalendarFontSizeIndex, 1);
        QCOMPARE(Module1::GetCalendarLabelSize(), 9);
        QVERIFY(w()->handleMenuItem(QStringLiteral("SizeFontSize"), 0));
        QCOMPARE(Module1::GetCalendarLabelSize(), 10);
    }

    void printedPageToPdf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("calendar.pdf"));
        {
            QPdfWriter writer(path);
            QVERIFY(
                Printing::renderToPdf(writer, Printing::windowProducer(Printing::kCalendarWindow)));
        }
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char *title : {"March 2025", "April 2025", "May 2025", "June 2025"})
            QVERIFY2(text.contains(QLatin1String(title)), title);
        QVERIFY(text.contains(QStringLiteral("Spring Day")));
        QVERIFY(text.contains(QStringLiteral("2. Boost")));
    }

    void escMode()
    {
        QTest::mouseClick(w()->ERButton(), Qt::LeftButton);
        QVERIFY(!w()->TRCalendar);
        QCOMPARE(w()->pCourse, &Module1::gAlt);
        QVERIFY(!w()->CourseIncludeCheckBox()->isEnabled());
        QVERIFY(!w()->AutoCalcBtn()->isEnabled());
        QTest::mouseClick(w()->TRButton(), Qt::LeftButton);
        QVERIFY(w()->TRCalendar);
    }

    // A new or opened plan brings its own holiday rules into force for its recalculation,
    // also while the calendar is hidden.
    void holidayRulesOfTheNextPlanHoldWhileHidden_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("new plan") << false;
        QTest::newRow("opened plan") << true;
    }
    void holidayRulesOfTheNextPlanHoldWhileHidden()
    {
        QFETCH(bool, open);
        QTest::mouseClick(w()->OKButton(), Qt::LeftButton);
        QVERIFY(!w()->isVisible());
        const auto tenFractionsFrom10March = [] {
            RegimenClass &c = Module1::gCourse[0];
            c.include = true;
            c.numFractions = 10;
            c.startDate = noon(2025, 3, 10);
            KLVWndw::instance()->UpdateAllTreatment();
            PlanCore::HandleTRChanged();
        };
        tenFractionsFrom10March();
        // Under Testland Monday 17 March is closed: 10 March to Monday 24.
        QCOMPARE(Module1::gCourse[0].numDays, 15);

        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("otherland.klv"));
        const QString before = Module1::gPrefs.holidays;
        if (open) {
            Module1::gHolidaysFileName = QStringLiteral("Otherland");
            QVERIFY(Module1::SaveKLVFile(document));
            Module1::gHolidaysFileName = QStringLiteral("Testland");
            QVERIFY(KLVWndw::instance()->OpenFile(document));
        } else {
            Module1::gPrefs.holidays = QStringLiteral("Otherland");
            KLVWndw::instance()->DoNew();
            Module1::gPrefs.holidays = before;
            tenFractionsFrom10March();
        }
        QCOMPARE(Module1::gHolidaysFileName, QStringLiteral("Otherland"));
        QCOMPARE(Module1::GetHolidays(3, 2025), QString());
        QCOMPARE(Module1::GetHolidays(4, 2025), QStringLiteral("Founders Day"));
        // Otherland keeps 17 March: 10 March to Friday 21.
        QCOMPARE(Module1::gCourse[0].numDays, 12);

        // Shown again, the menu names the rules in force.
        w()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w()));
        QCOMPARE(w()->HolidaysMenu()->currentText(), QStringLiteral("Otherland"));
        const int row = w()->HolidaysMenu()->findText(QStringLiteral("Testland"));
        PlanWindowDriver::chooseRowByMouse(w()->HolidaysMenu(), row);
        QCOMPARE(Module1::GetHolidays(3, 2025), QStringLiteral("Spring Day"));
    }

    // Each typed digit rebuilds the grids; the field keeps what was typed while the edit goes
    // on, and shows the year of the grids once it ends.
    void typedYearShowsTheGridsYearOnceTheEditEnds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown");
        QTest::newRow("2025") << QStringLiteral("2025") << 2025;
        QTest::newRow("1999") << QStringLiteral("1999") << 1999;
        QTest::newRow("above the range") << QStringLiteral("3000") << 2040;
        QTest::newRow("below the range") << QStringLiteral("1850") << 1904;
        QTest::newRow("1900, below the range") << QStringLiteral("1900") << 1904;
        // "2", "20" and "20." are pinned to 1904; "20.5" is no year and changes nothing.
        QTest::newRow("not a whole number") << QStringLiteral("20.5") << 1904;
    }
    void typedYearShowsTheGridsYearOnceTheEditEnds()
    {
        QFETCH(QString, typed);
        QFETCH(int, shown);
        w()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w()));
        PlanWindowDriver::typeInto(w()->YearField(), typed);
        QCOMPARE(w()->YearField()->text(), typed);
        QCOMPARE(w()->months.year[0], shown);
        QCOMPARE(w()->months.month[0], 3);
        // Tab leaves the field: it shows the year the grids show.
        QTest::keyClick(w()->YearField(), Qt::Key_Tab);
        QVERIFY(!w()->YearField()->hasFocus());
        QCOMPARE(w()->YearField()->text(), QString::number(shown));
        QCOMPARE(w()->months.year[0], shown);
        QCOMPARE(w()->months.month[0], 3);
        // The next month button writes the year of the grids back.
        QTest::mouseClick(w()->MonthFwd(), Qt::LeftButton);
        QCOMPARE(w()->YearField()->text(), QString::number(shown));
    }

    // Print goes through the printing layer: the page in the paper the print dialog chose,
    // its footer on it, and a failure reported.
    void printButtonPrintsThePage_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape chosen in the dialog") << true;
    }
    void printButtonPrintsThePage()
    {
        QFETCH(bool, landscape);
        Module1::gPS = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                   QMarginsF(36, 36, 36, 36), QPageLayout::Point);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("calendar.pdf"));
        int dialogs = 0;
        QWidget *parent = nullptr;
        Printing::Dialogs before
            = Printing::setDialogs({[&](QPrinter &printer, QWidget *p) {
                                        ++dialogs;
                                        parent = p;
                                        printer.setOutputFormat(QPrinter::PdfFormat);
                                        printer.setOutputFileName(pdf);
                                        if (landscape)
                                            printer.setPageOrientation(QPageLayout::Landscape);
                                        return true;
                                    },
                                    {}});
        QTest::mouseClick(w()->PrintTRBtn(), Qt::LeftButton);
        Printing::setDialogs(std::move(before));
        QCOMPARE(dialogs, 1);
        QCOMPARE(parent, static_cast<QWidget *>(w()));
        // The set-up keeps its paper; the dialog's choice held for the job.
        QCOMPARE(Module1::gPS.orientation(), QPageLayout::Portrait);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("page 1 of 1")), qPrintable(text));
        for (const char *line : {"1. Primary", "2. Boost", "3. HDR boost", "June 2025"})
            QVERIFY2(text.contains(QLatin1String(line)), line);
    }
    void failedPrintIsReported()
    {
        Module1::gPS = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                   QMarginsF(36, 36, 36, 36), QPageLayout::Point);
        QTemporaryDir dir;
        Printing::Dialogs before = Printing::setDialogs(
            {[&](QPrinter &printer, QWidget *) {
                 printer.setOutputFormat(QPrinter::PdfFormat);
                 printer.setOutputFileName(dir.filePath(QStringLiteral("no such folder/c.pdf")));
                 return true;
             },
             {}});
        Msg::clearHistory();
        QTest::mouseClick(w()->PrintTRBtn(), Qt::LeftButton);
        Printing::setDialogs(std::move(before));
        QCOMPARE(Msg::history().size(), 1);
        QCOMPARE(Msg::history().first().text,
                 QStringLiteral("The page could not be printed: the printer did not open."));
    }

    // In ESC mode the calendar's edits of the equivalent course drop the calculator's preset,
    // except the treatment week's.
    void escEditsDropThePreset_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("BID") << QStringLiteral("BID") << true;
        QTest::newRow("fraction arrow up") << QStringLiteral("up") << true;
        QTest::newRow("fraction arrow down") << QStringLiteral("down") << true;
        QTest::newRow("weekday box") << QStringLiteral("day") << false;
    }
    void escEditsDropThePreset()
    {
        QFETCH(QString, edit);
        QFETCH(bool, dropped);
        PresetClass preset;
        preset.name = QStringLiteral("Palliative");
        preset.menuName = QStringLiteral("10 x 3 Gy");
        preset.modality = QStringLiteral("EBRT");
        preset.numFractions = 10;
        preset.totalDose = 3000;
        preset.dosePerFrac = 300;
        preset.TxDaysPerWk = 5;
        preset.RBE = 1;
        preset.doseTxPct = 100;
        preset.doseRxPct = 100;
        Module1::gPresets = {preset};
        Module1::gNumPresets = 1;
        ESCWndw *esc = ESCWndw::instance();
        esc->SetPresetName(preset.menuName);
        esc->UpdateAltPresetMenu();
        QCOMPARE(esc->AltPresetMenu()->currentText(), preset.menuName);
        Module1::gAlt.numFractions = 10;
        PlanNotices::post(PlanNotices::Calculator);

        QTest::mouseClick(w()->ERButton(), Qt::LeftButton);
        QVERIFY(!w()->TRCalendar);
        if (edit == QLatin1String("BID")) {
            QTest::mouseClick(w()->CourseBIDCheckBox(), Qt::LeftButton);
            QVERIFY(Module1::gAlt.BID);
        } else if (edit == QLatin1String("day")) {
            QTest::mouseClick(w()->daybox6(), Qt::LeftButton);
            QVERIFY(Module1::gAlt.dayEnabled[6]);
        } else {
            const bool up = edit == QLatin1String("up");
            PlanWindowDriver::clickArrow(w()->CourseNumFArrows(), up);
            QCOMPARE(Module1::gAlt.numFractions, up ? 11 : 9);
            QCOMPARE(esc->AltNumFractions()->text(),
                     up ? QStringLiteral("11") : QStringLiteral("9"));
            QCOMPARE(w()->CourseNumF()->text(), esc->AltNumFractions()->text());
        }
        QCOMPARE(esc->AltPresetMenu()->currentText(),
                 dropped ? QStringLiteral("none") : preset.menuName);

        QTest::mouseClick(w()->TRButton(), Qt::LeftButton);
        QVERIFY(w()->TRCalendar);
        Module1::gAlt.BID = false;
        Module1::gAlt.InitTxDays();
        Module1::gPresets.clear();
        Module1::gNumPresets = 0;
    }

    // A quick second press arrives as a double click; it counts as a press.
    void quickShiftClicksCancel()
    {
        const int entries = Module1::gUserHolidays.dateList.size();
        QTest::mouseClick(grid(0), Qt::LeftButton, Qt::ShiftModifier, dayPoint(0, 5));
        QVERIFY(Module1::IsUserHoliday(3, 5, 2025));
        QTest::mouseClick(grid(0), Qt::LeftButton, Qt::ShiftModifier, dayPoint(0, 5));
        QVERIFY(!Module1::IsUserHoliday(3, 5, 2025));
        QuickClicks::pair(grid(0), Qt::ShiftModifier, dayPoint(0, 5));
        QVERIFY(!Module1::IsUserHoliday(3, 5, 2025));
        QCOMPARE(Module1::gUserHolidays.dateList.size(), entries);
        QCOMPARE(Module1::gCourse[0].numDays, 5);
    }
    void quickClicksOnATickCancel()
    {
        QTreeWidget *list = w()->CourseListBox();
        QVERIFY(!Module1::gCourse[3].include);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(list, 3, 2));
        QVERIFY(Module1::gCourse[3].include);
        QCOMPARE(list->topLevelItem(3)->checkState(2), Qt::Checked);
        QuickClicks::pair(list->viewport(), Qt::NoModifier, cellPoint(list, 3, 2));
        QVERIFY(Module1::gCourse[3].include);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(list, 3, 2));
        QVERIFY(!Module1::gCourse[3].include);
        QCOMPARE(list->topLevelItem(3)->checkState(2), Qt::Unchecked);
    }

    // An edit of the plan changes the month grid whose days it changed and leaves the other
    // grids as they were, the window showing what it draws afresh; a recalculation that changes
    // nothing changes nothing shown.
    void editShowsTheGridsItChanged()
    {
        QCoreApplication::processEvents();
        const auto gridPictures = [this] {
            QList<QImage> pictures;
            for (int k = 0; k < 4; ++k)
                pictures << shownPixels(grid(k));
            return pictures;
        };
        const QList<QImage> before = gridPictures();
        QVERIFY(!before[0].isNull());
        // Course 1's two more days lie in March, the first grid.
        Module1::SetNumFractions(Module1::gCourse[0], 7);
        PlanCore::HandleTRChanged();
        QCoreApplication::processEvents();
        const QList<QImage> after = gridPictures();
        QVERIFY2(after[0] != before[0], "the first grid shows no new day");
        for (int k = 1; k < 4; ++k)
            QVERIFY2(after[k] == before[k], qPrintable(QStringLiteral("grid %1").arg(k)));
        QCOMPARE(w()->CourseListBox()->topLevelItem(0)->text(5), QStringLiteral("7"));
        const QImage shown = shownPixels(w());
        const QImage fresh = drawnAfresh(w());
        QVERIFY2(shown == fresh, qPrintable(firstPixelDifference(shown, fresh)));

        QCoreApplication::processEvents();
        const QImage settled = shownPixels(w());
        PlanCore::HandleTRChanged();
        QCoreApplication::processEvents();
        const QImage again = shownPixels(w());
        QVERIFY2(again == settled, qPrintable(firstPixelDifference(again, settled)));
    }

    // The course list measures its cells as the default delegate does, also after an edit
    // changed their texts.
    void courseListMeasuresItsCellsAsTheDefault()
    {
        QTreeWidget *list = w()->CourseListBox();
        const QStyledItemDelegate plain;
        const auto sameSizes = [&] {
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                for (int column = 0; column < list->columnCount(); ++column) {
                    const QModelIndex index = list->model()->index(row, column);
                    QStyleOptionViewItem option;
                    option.initFrom(list->viewport());
                    option.widget = list;
                    option.rect = list->visualRect(index);
                    if (list->itemDelegate()->sizeHint(option, index)
                        != plain.sizeHint(option, index))
                        return false;
                }
            return true;
        };
        QVERIFY(sameSizes());
        Module1::SetNumFractions(Module1::gCourse[0], 12);
        Module1::gCourse[1].name = QStringLiteral("A much longer name of the boost course");
        PlanCore::HandleTRChanged();
        QCoreApplication::processEvents();
        QVERIFY(sameSizes());
        QVERIFY(sameSizes());
    }

    // After an edit the window shows the course list as the default delegate draws all of it:
    // the cells repainted and those left as they were.
    void editedCourseListShowsAsRepaintedWhole()
    {
        QCoreApplication::processEvents();
        QWidget *viewport = w()->CourseListBox()->viewport();
        const QRect area(viewport->mapTo(w(), QPoint()), viewport->size());
        const auto onScreen = [&] {
            return w()
                ->screen()
                ->grabWindow(w()->winId(), area.x(), area.y(), area.width(), area.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const QImage before = onScreen();
        Module1::SetNumFractions(Module1::gCourse[0], 9);
        PlanCore::HandleTRChanged();
        QCoreApplication::processEvents();
        const QImage after = onScreen();
        QVERIFY(after != before);
        QTreeWidget *list = w()->CourseListBox();
        QAbstractItemDelegate *own = list->itemDelegate();
        QStyledItemDelegate plain;
        list->setItemDelegate(&plain);
        const QImage whole = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        list->setItemDelegate(own);
        QCOMPARE(after, whole);
    }

    // After each edit of the plan the window on the screen, repainted only where it changed,
    // shows what the window drawn afresh shows: its course list built again from nothing and
    // every part painted anew.
    void editedWindowShowsAsDrawnAfresh()
    {
        QCoreApplication::processEvents();
        const auto restore = qScopeGuard(
            [skipDays = Module1::gUserHolidays] { Module1::gUserHolidays = skipDays; });
        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("skip-day.klv"));
        KLVWndw *plan = KLVWndw::instance();
        QTreeWidget *list = w()->CourseListBox();
        const auto onScreen = [&] {
            return w()
                ->screen()
                ->grabWindow(w()->winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const QList<std::pair<QString, std::function<void()>>> edits {
            {"fractions typed in the plan window",
             [&] { PlanWindowDriver::typeInto(plan->CourseNumF(), QStringLiteral("9")); }},
            {"fraction arrow up",
             [&] { PlanWindowDriver::clickArrow(w()->CourseNumFArrows(), true); }},
            {"start date clicked in the grid",
             [&] {
                 QTest::mouseClick(grid(0), Qt::LeftButton, Qt::NoModifier, dayPoint(0, 12));
                 QCOMPARE(Module1::gCourse[0].startDate, noon(2025, 3, 12));
             }},
            {"start date in the next month",
             [&] {
                 QTest::mouseClick(grid(1), Qt::LeftButton, Qt::NoModifier, dayPoint(1, 7));
                 QCOMPARE(Module1::gCourse[0].startDate, noon(2025, 4, 7));
             }},
            {"skip day on a Sunday added by a recalculation elsewhere",
             [&] {
                 Module1::AddHolidayToList(2025, 3, 16, true);
                 PlanCore::HandleTRChanged();
             }},
            {"that skip day removed by a recalculation elsewhere",
             [&] {
                 Module1::AddHolidayToList(2025, 3, 16, false);
                 PlanCore::HandleTRChanged();
             }},
            {"course 2 excluded by its tick",
             [&] {
                 QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   cellPoint(list, 1, 2));
                 QVERIFY(!Module1::gCourse[1].include);
             }},
            {"course 3 chosen", [&] { QTest::mouseClick(w()->BevelButton2(), Qt::LeftButton); }},
            {"modality of course 3",
             [&] {
                 const int before = Module1::gCourse[2].type;
                 const int row = plan->CourseTypeMenu()->currentIndex() == 1 ? 2 : 1;
                 PlanWindowDriver::chooseRowByMouse(plan->CourseTypeMenu(), row);
                 QVERIFY(Module1::gCourse[2].type != before);
             }},
            {"fractions of course 3 typed",
             [&] { PlanWindowDriver::typeInto(plan->CourseNumF(), QStringLiteral("3")); }},
            {"course 3 excluded by its box",
             [&] { QTest::mouseClick(w()->CourseIncludeCheckBox(), Qt::LeftButton); }},
            {"course 2 included again by its tick",
             [&] {
                 QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   cellPoint(list, 1, 2));
                 QVERIFY(Module1::gCourse[1].include);
             }},
            {"skip day on a treatment day",
             [&] {
                 QTest::mouseClick(grid(0), Qt::LeftButton, Qt::ShiftModifier, dayPoint(0, 20));
             }},
            {"skip day on a Sunday, no course's day",
             [&] {
                 QTest::mouseClick(grid(0), Qt::LeftButton, Qt::ShiftModifier, dayPoint(0, 23));
                 QVERIFY(Module1::IsUserHoliday(3, 23, 2025));
             }},
            {"plan opened with a skip day on a Sunday",
             [&] {
                 Module1::AddHolidayToList(2025, 3, 30, true);
                 QVERIFY(Module1::SaveKLVFile(document));
                 Module1::AddHolidayToList(2025, 3, 30, false);
                 QVERIFY(plan->OpenFile(document));
                 QVERIFY(Module1::IsUserHoliday(3, 30, 2025));
             }},
            {"next month", [&] { QTest::mouseClick(w()->MonthFwd(), Qt::LeftButton); }},
            {"the equivalent course shown",
             [&] { QTest::mouseClick(w()->ERButton(), Qt::LeftButton); }},
            {"the plan shown again", [&] { QTest::mouseClick(w()->TRButton(), Qt::LeftButton); }},
        };
        for (const auto &[name, edit] : edits) {
            edit();
            if (QTest::currentTestFailed())
                return;
            QCoreApplication::processEvents();
            const QImage shown = onScreen();
            const QImage fresh = drawnAfresh(w());
            if (shown != fresh) {
                shown.save(QDir::temp().filePath(QStringLiteral("kalvora_calendar_shown.png")));
                fresh.save(QDir::temp().filePath(QStringLiteral("kalvora_calendar_fresh.png")));
            }
            QVERIFY2(shown == fresh, qPrintable(QStringLiteral("after: ") + name));
            QCoreApplication::processEvents();
        }
    }

    // A hidden calendar paints nothing on a recalculation; shown again, its grids show the
    // plan as it is then.
    void hiddenCalendarCatchesUpWhenShown()
    {
        QTest::mouseClick(w()->OKButton(), Qt::LeftButton);
        QVERIFY(!w()->isVisible());
        QCoreApplication::processEvents();
        // Counted: a hidden window does no display work.
        PaintCounts paints {w(), w()->Calendar1(), w()->CourseNameCanvas(),
                            w()->CourseListBox()->viewport()};
        // Course 1 now also treats March 12, a day of course 2.
        Module1::SetNumFractions(Module1::gCourse[0], 8);
        PlanCore::HandleTRChanged();
        QCoreApplication::processEvents();
        QCOMPARE(paints.of(w()), 0);
        QCOMPARE(paints.of(w()->Calendar1()), 0);
        QCOMPARE(paints.of(w()->CourseNameCanvas()), 0);
        QCOMPARE(paints.of(w()->CourseListBox()->viewport()), 0);

        w()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w()));
        QCOMPARE(w()->CourseListBox()->topLevelItem(0)->text(5), QStringLiteral("8"));
        const QPoint day12 = dayPoint(0, 12);
        QVERIFY(!day12.isNull());
        const int cell = CalendarCore::hitCell(w()->calendarDay, 0, day12.x(), day12.y());
        QVERIFY(cell >= 0);
        QCOMPARE(w()->calendarDay[cell].cColorCount, 2);
    }

    // Showing a hidden calendar shows the plan as it is now.
    void shownAgainShowsThePlanAsItIs()
    {
        QTest::mouseClick(w()->OKButton(), Qt::LeftButton);
        QVERIFY(!w()->isVisible());
        PlanCore::SetActiveCourse(3);
        Module1::gCourse[3].include = true;
        Module1::gCourse[3].name = QStringLiteral("Late boost");
        Module1::gCourse[3].BID = true;
        PlanCore::HandleTRChanged();
        w()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w()));
        QCOMPARE(w()->CourseNameCanvas()->accessibleDescription(), QStringLiteral("4. Late boost"));
        QVERIFY(w()->BevelButton3()->isChecked());
        QVERIFY(w()->CourseIncludeCheckBox()->isChecked());
        QVERIFY(w()->CourseBIDCheckBox()->isChecked());
        QCOMPARE(w()->CourseListBox()->topLevelItem(3)->checkState(2), Qt::Checked);
        QCOMPARE(w()->CourseListBox()->topLevelItem(3)->text(1), QStringLiteral("Late boost"));
    }

    // A document does not hold the fraction dates: an opened plan paints the days of a course
    // whose length is worked out by formula as a click on its start paints them, not the
    // days of the plan open before.
    void openedPlanPaintsTheDaysOfEveryCourse_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("fractions");
        QTest::newRow("LDR") << int(kLDR) << 2;
        QTest::newRow("permanent implant") << int(kPerm) << 29;
    }
    void openedPlanPaintsTheDaysOfEveryCourse()
    {
        QFETCH(int, type);
        QFETCH(int, fractions);
        // Course 3 included, of that modality, its start clicked on Wednesday 5 March 2025.
        RegimenClass &c = Module1::gCourse[2];
        c.type = type;
        c.numFractions = fractions;
        c.RxFrac = 1000;
        PlanCore::SetActiveCourse(2);
        QTest::mouseClick(grid(0), Qt::LeftButton, Qt::NoModifier, dayPoint(0, 5));
        QCOMPARE(c.startDate, noon(2025, 3, 5));
        const auto paintedDays = [this] {
            QList<int> days;
            w()->UpdateCalendars();
            grid(0)->repaint();
            for (int i = 0; i < 42; ++i) {
                const CalendarDayClass &cell = w()->calendarDay[i];
                for (int s = 0; cell.enabled && s < cell.cColorCount; ++s)
                    if (cell.cColor[s] == Module1::gCourse[2].bColor)
                        days << cell.d.day();
            }
            return days;
        };
        const QList<int> saved = paintedDays();
        QVERIFY(saved.contains(5));
        const auto dates = c.fractionDate;
        // The calendar's count is the course's, also for an implant's hidden field.
        QCOMPARE(w()->CourseNumF()->text(), QString::number(fractions));

        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("days.klv"));
        QVERIFY(Module1::SaveKLVFile(document));
        // The plan open before: the course a 30-fraction EBRT course from Monday 10 March.
        c.type = kEBRT;
        c.numFractions = 30;
        KLVWndw::instance()->UpdateAllTreatment();
        QTest::mouseClick(grid(0), Qt::LeftButton, Qt::NoModifier, dayPoint(0, 10));
        QVERIFY(paintedDays() != saved);
        QCOMPARE(w()->CourseNumF()->text(), QStringLiteral("30"));

        QVERIFY(KLVWndw::instance()->OpenFile(document));
        w()->months.setFirst(3, 2025);
        QCOMPARE(paintedDays(), saved);
        QVERIFY(c.fractionDate == dates);
        QCOMPARE(w()->CourseNumF()->text(), QString::number(fractions));
    }
    // A calendar made before the plan it shows was read (a document handed to a new process
    // opens once the windows are up) frames the shown course's start, not today.
    void clickedDayFrameOnTheShownCourseStart()
    {
        // The document's course 1 starts on the first Monday a week or more after today that
        // is no holiday.
        const DateTime start = mondayAWeekAhead();
        oneCourseFrom(start);
        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("later.klv"));
        QVERIFY(Module1::SaveKLVFile(document));
        // The plan the process starts with: its course begins today. The calendar is made then.
        Module1::gCourse[0].startDate = DateTime::today12();
        PlanCore::HandleTRChanged();
        delete static_cast<QObject *>(CalendarWndw::instance());
        CalendarWndw::instance();
        QVERIFY(KLVWndw::instance()->OpenFile(document));
        QCOMPARE(Module1::gCourse[0].startDate, start);
        w()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w()));
        QCoreApplication::processEvents();

        const QImage shot = w()->grab().toImage();
        // The colour of the clicked-day frame's left edge in a day's cell.
        const auto frameColour = [&](const DateTime &day) {
            const int k
                = (day.year() - w()->months.year[0]) * 12 + day.month() - w()->months.month[0];
            if (k < 0 || k > 3)
                return QColor();
            const QPoint centre = dayPoint(k, day.day());
            const QPoint edge(centre.x() - 15, centre.y());
            return QColor(shot.pixel(grid(k)->mapTo(w(), edge) * shot.devicePixelRatio()));
        };
        QCOMPARE(frameColour(start), Module1::gDarkRedC);
        const QColor today = frameColour(DateTime::today12());
        QVERIFY2(!today.isValid() || today != Module1::gDarkRedC, "today is framed as clicked");

        // A click on the Saturday before frames that day; the course starts on the Monday.
        const DateTime saturday = start.addDays(-2);
        const int k = (saturday.year() - w()->months.year[0]) * 12 + saturday.month()
            - w()->months.month[0];
        QTest::mouseClick(grid(k), Qt::LeftButton, Qt::NoModifier, dayPoint(k, saturday.day()));
        QCOMPARE(Module1::gCourse[0].startDate, start);
        QCoreApplication::processEvents();
        const QImage clicked = w()->grab().toImage();
        const QPoint edge = dayPoint(k, saturday.day()) - QPoint(15, 0);
        QCOMPARE(QColor(clicked.pixel(grid(k)->mapTo(w(), edge) * clicked.devicePixelRatio())),
                 Module1::gDarkRedC);
    }

    // File > New and File > Open of another plan start the clicked-day frame afresh: the
    // grids show what a window made on the new plan shows, its shown course's start framed,
    // not the day clicked for the plan before.
    void newAndOpenFrameTheNewPlansStart_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("File > New") << QStringLiteral("FileNew");
        QTest::newRow("File > Open of another plan") << QStringLiteral("FileOpen");
    }
    void newAndOpenFrameTheNewPlansStart()
    {
        QFETCH(QString, item);
        // The plan open starts on the first Monday a week or more after today that is no
        // holiday; the other plan's document a week later.
        const DateTime start = mondayAWeekAhead();
        oneCourseFrom(start.addDays(7));
        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("another.klv"));
        QVERIFY(Module1::SaveKLVFile(document));
        Module1::gCourse[0].startDate = start;
        PlanCore::HandleTRChanged();

        // A window on the months from today's; a click on the Saturday before the course
        // frames that day (the course stays on the Monday).
        const auto freshCalendar = [this] {
            delete static_cast<QObject *>(CalendarWndw::instance());
            w()->show();
            return QTest::qWaitForWindowExposed(w());
        };
        QVERIFY(freshCalendar());
        const auto gridOf = [this](const DateTime &day) {
            return (day.year() - w()->months.year[0]) * 12 + day.month() - w()->months.month[0];
        };
        const DateTime saturday = start.addDays(-2);
        const int k = gridOf(saturday);
        QVERIFY(k >= 0 && k <= 3);
        QTest::mouseClick(grid(k), Qt::LeftButton, Qt::NoModifier, dayPoint(k, saturday.day()));
        QCOMPARE(Module1::gCourse[0].startDate, start);
        const auto framedAsClicked = [this, &gridOf](const DateTime &day) {
            const int g = gridOf(day);
            if (g < 0 || g > 3)
                return false;
            const QPoint edge = dayPoint(g, day.day()) - QPoint(15, 0);
            const QImage shot = grid(g)->grab().toImage();
            return QColor(shot.pixel(edge * shot.devicePixelRatio())) == Module1::gDarkRedC;
        };
        QVERIFY(framedAsClicked(saturday));

        const auto keptDialog = WindowHooks::plan().openDialog;
        const auto restoreDialog
            = qScopeGuard([keptDialog] { WindowHooks::plan().openDialog = keptDialog; });
        WindowHooks::plan().openDialog = [document](const SaveDialogRequest &) { return document; };
        QVERIFY(KLVWndw::instance()->handleMenuItem(item, -1));
        if (item == QLatin1String("FileOpen"))
            QCOMPARE(Module1::gCourse[0].startDate, start.addDays(7));
        QCoreApplication::processEvents();
        const auto gridPictures = [this] {
            QList<QImage> pictures;
            for (int g = 0; g < 4; ++g)
                pictures << grid(g)->grab().toImage();
            return pictures;
        };
        const QList<QImage> shown = gridPictures();
        QVERIFY2(!framedAsClicked(saturday), "the day clicked for the plan before is framed");
        QVERIFY(freshCalendar());
        QVERIFY2(gridPictures() == shown, "the grids differ from those of a window made now");
    }
};

KALVORA_TEST(TestCalendarWindow)
#include "tst_calendar_window.moc"

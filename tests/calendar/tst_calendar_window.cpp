#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/MenuBar.h"
#include "app/widgets/SmallControls.h"
#include "calendar/CalendarWndw.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/WindowHooks.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanCore.h"
#include "printing/core/PageProducers.h"
#include "scheduling/HolidayFiles.h"
#include "scheduling/HolidayRules.h"
#include "scheduling/PlanCalendar.h"
#include "scheduling/TreatmentDays.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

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
    // The plan of three included courses in March 2025, the calendar on March.
    void threeCourses()
    {
        for (int i = 0; i < 8; ++i)
            Module1::gCourse[i].Init(i);
        const char *names[] = {"Primary", "Boost", "HDR boost"};
        for (int i = 0; i < 3; ++i) {
            RegimenClass &c = Module1::gCourse[i];
            c.include = true;
            c.name = QString::fromLatin1(names[i]);
            c.numFractions = 5 + 5 * i;
            c.startDate = noon(2025, 3, 3 + 7 * i);
        }
        PlanCore::SetActiveCourse(0);
        w()->months.setFirst(3, 2025);
        w()->UpdateCalendars();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        Msg::setBeepHandler([] {});
        QDir().mkpath(m_root.filePath(QStringLiteral("KLVHolidays")));
        QVERIFY(writeFile(m_root.filePath(QStringLiteral("KLVHolidays/Testland.txt")),
                          "KLV Holidays\n0\t3\t17\t0\t1\tSpring Day\t\n"));
        Paths::setDataRootForTesting(m_root.path());
        QVERIFY(PlanWindowDriver::openWindow());
        Module1::gHolidaysFileName = QStringLiteral("testland");
        // A fresh calendar window reads the folder it opens on.
        delete static_cast<QObject *>(CalendarWndw::instance());
        w()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w()));
    }
    void cleanupTestCase()
    {
        delete static_cast<QObject *>(CalendarWndw::instance());
        QVERIFY(PlanWindowDriver::closeWindow());
        Paths::setDataRootForTesting(QString());
        Msg::setBeepHandler(nullptr);
    }
    void init() { threeCourses(); }

    void layoutAndHooks()
    {
        QCOMPARE(w()->findChildren<QWidget *>().size() >= 67, true);
        QCOMPARE(w()->Month4Holidays()->geometry().top(), 292);
        QCOMPARE(w()->Calendar4()->mapTo(w()->centralWidget(), QPoint()), QPoint(758, 61));
        QCOMPARE(w()->CourseTxDaysPerWkMenu()->count(), 7);
        QVERIFY(!w()->OKButton()->isDefault() && !w()->OKButton()->autoDefault());
        QVERIFY(WindowHooks::calendar().visible && WindowHooks::calendar().visible());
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
};

KALVORA_TEST(TestCalendarWindow)
#include "tst_calendar_window.moc"

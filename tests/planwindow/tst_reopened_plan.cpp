#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/App.h"
#include "calendar/CalendarWndw.h"
#include "esc/ESCWndw.h"
#include "files/BiologyFile.h"
#include "files/PresetsFile.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/WindowHooks.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanCore.h"
#include "printing/core/PageProducers.h"
#include "radiobiology/Radiobiology.h"
#include "widgets/SmallControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// A plan edited in every window, saved, and opened by a new Kalvora started with the file: each
// window, and each printed page above its footer, must show what it showed when it was saved.
// The new program is this test program run again for childShowsTheOpenedPlan alone.

namespace {

const char kPlanVariable[] = "KALVORA_REOPEN_PLAN";
const char kPicturesVariable[] = "KALVORA_REOPEN_PICTURES";

struct Shown
{
    QString name;
    QWidget *window;
};

QList<Shown> windows()
{
    return {{QStringLiteral("plan window"), KLVWndw::instance()},
            {QStringLiteral("calendar"), CalendarWndw::instance()},
            {QStringLiteral("calculator"), ESCWndw::instance()}};
}

// The printed documents compared, by preview code.
const QList<std::pair<QString, qint32>> kDocuments {
    {QStringLiteral("plan page"), Printing::kPlanReportDocument},
    {QStringLiteral("calculator page"), Printing::kESCDocument},
    {QStringLiteral("calendar page"), Printing::kCalendarDocument}};

// Page 1 of a document on a letter page, cut above its footer (which tells the time).
QImage pageAboveFooter(qint32 document)
{
    const Printing::PageProducer producer = Printing::documentProducer(document);
    if (!producer.isValid())
        return QImage();
    QImage page(612, 792, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
        QPainter g(&page);
        producer.drawPage(&g, 0, 0, 612, 792, 1, producer.pageCount());
    }
    // The footer: a logo of 32 units and its two lines, above the bottom margin.
    return page.copy(0, 0, 612, qBound(1, int(Module1::gBottomMargin) - 40, 792));
}

// The focused control's rectangle in its window, or an empty one.
QRect focusRect(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        return QRect();
    // The focus frame is drawn around the control.
    return QRect(focus->mapTo(window, QPoint()), focus->size()).adjusted(-3, -3, 3, 3);
}

QImage blanked(QImage image, const QList<QRect> &rects)
{
    QPainter g(&image);
    for (const QRect &r : rects)
        if (!r.isEmpty())
            g.fillRect(r, Qt::black);
    return image;
}

QImage windowPicture(QWidget *window)
{
    QCoreApplication::processEvents();
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace

class TestReopenedPlan : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase();
    void newProcessShowsEveryWindowAsSaved();
    void childShowsTheOpenedPlan();

private:
    void editInEveryWindow();
};

void TestReopenedPlan::cleanupTestCase()
{
    if (qEnvironmentVariableIsSet(kPlanVariable))
        return;
    for (QWidget *other : QApplication::topLevelWidgets())
        if (other != KLVWndw::instance())
            other->hide();
    PlanWindowDriver::closeWindow();
    Msg::setHandler(nullptr);
}

// The edits a planner makes in the plan window, the calendar and the calculator.
void TestReopenedPlan::editInEveryWindow()
{
    KLVWndw *plan = KLVWndw::instance();
    CalendarWndw *calendar = CalendarWndw::instance();
    ESCWndw *esc = ESCWndw::instance();

    QTest::keyClicks(plan->PatientName(), QStringLiteral("Doe"));
    QTest::keyClicks(plan->PatientID(), QStringLiteral("77"));

    // Biology: LQ-L, then the KLV model.
    PlanWindowDriver::chooseRowByMouse(plan->LQModeMenu(), 1);
    PlanWindowDriver::chooseRowByMouse(plan->BioModelMenu(), 1);

    // Course 3: included, LDR of Rx fraction 1000, its start clicked in the calendar.
    PlanCore::SetActiveCourse(2);
    QTest::mouseClick(plan->CourseIncludeCheckBox(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, plan->CourseIncludeCheckBox()->height() / 2));
    QVERIFY(Module1::gCourse[2].include);
    PlanWindowDriver::chooseRowByMouse(plan->CourseTypeMenu(),
                                       Module1::gCourseTypeToMenu.value(kLDR));
    QTest::mouseClick(plan->CourseDRLock(), Qt::LeftButton);
    PlanWindowDriver::typeInto(plan->CourseRxF(), QStringLiteral("1000"));
    QCOMPARE(Module1::gCourse[2].RxFrac, 1000.0);
    calendar->UpdateCalendars();
    QCoreApplication::processEvents();
    calendar->Calendar2()->repaint(); // the cells are laid out when the grid paints
    QPoint day;
    for (int i = 42; i < 42 + 38 && day.isNull(); ++i) {
        const CalendarDayClass &c = calendar->calendarDay[i];
        if (c.enabled && c.d.day() == 13)
            day = QPoint(c.X + 16, c.Y + 16);
    }
    QVERIFY(!day.isNull());
    QTest::mouseClick(calendar->Calendar2(), Qt::LeftButton, Qt::NoModifier, day);

    // Course 1: HDR with the total dose locked, Rx 600 over 10 fractions, Rx down three times.
    PlanCore::SetActiveCourse(0);
    PlanWindowDriver::chooseRowByMouse(plan->CourseTypeMenu(),
                                       Module1::gCourseTypeToMenu.value(kHDR));
    QTest::mouseClick(plan->CourseTDLock(), Qt::LeftButton);
    PlanWindowDriver::typeInto(plan->CourseRxF(), QStringLiteral("600"));
    for (int i = 0; i < 3; ++i)
        PlanWindowDriver::clickArrow(plan->CourseRxFArrows(), false);
    QCOMPARE(Module1::gCourse[0].RxFrac, 597.0);
    QCOMPARE(Module1::gCourse[0].totalDose, 6000.0);

    // The calculator: LDR, titled "ESC", not matching the plan's BED.
    PlanWindowDriver::chooseRowByMouse(esc->AltCourseTypemenu(),
                                       Module1::gCourseTypeToMenu.value(kLDR));
    PlanWindowDriver::typeInto(esc->AltTitle(), QStringLiteral("ESC"));
    if (esc->AltMatchTRCheckBox()->isChecked())
        QTest::mouseClick(esc->AltMatchTRCheckBox(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, esc->AltMatchTRCheckBox()->height() / 2));
    QVERIFY(!Module1::gAlt.matchTR);
    PlanWindowDriver::typeInto(esc->AltTargetBED(), QStringLiteral("70.00"));

    // The last plain click in the calendar: course 1's first day, which stays framed.
    const DateTime first = Module1::gCourse[0].startDate;
    QPoint start;
    for (int k = 0; k < 4 && start.isNull(); ++k) {
        Canvas *grid = QList<Canvas *> {calendar->Calendar1(), calendar->Calendar2(),
                                        calendar->Calendar3(), calendar->Calendar4()}[k];
        grid->repaint();
        for (int i = 42 * k; i < 42 * k + 38 && start.isNull(); ++i) {
            const CalendarDayClass &c = calendar->calendarDay[i];
            if (c.enabled && c.d.date() == first.date()) {
                start = QPoint(c.X + 16, c.Y + 16);
                QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, start);
            }
        }
    }
    QVERIFY(!start.isNull());
    QCOMPARE(Module1::gCourse[0].startDate, first);
    plan->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(plan));
}

void TestReopenedPlan::newProcessShowsEveryWindowAsSaved()
{
    if (qEnvironmentVariableIsSet(kPlanVariable))
        QSKIP("the first program's part");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(PlanWindowDriver::openWindow([](const Msg::Request &r) { return r.defaultButton; }));
    // The windows a start-up shows, as it shows them.
    for (QWidget *w : {static_cast<QWidget *>(CalendarWndw::instance()),
                       static_cast<QWidget *>(ESCWndw::instance())}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    // The reference data a start-up reads.
    QString unreadable;
    QVERIFY(Module1::LoadBiology(&unreadable));
    QVERIFY(Module1::LoadAltPresets(&unreadable));
    KLVWndw::instance()->DoNew();
    editInEveryWindow();
    if (QTest::currentTestFailed())
        return;

    const QString path = dir.filePath(QStringLiteral("Doe_77.klv"));
    WindowHooks::plan().saveDialog = [path](const SaveDialogRequest &) { return path; };
    QVERIFY(KLVWndw::instance()->handleMenuItem(QStringLiteral("FileSave"), -1));
    WindowHooks::plan().saveDialog = {};
    QVERIFY(QFileInfo(path).isFile());

    QHash<QString, QImage> before;
    QHash<QString, QRect> focused;
    for (const Shown &s : windows()) {
        before[s.name] = windowPicture(s.window);
        focused[s.name] = focusRect(s.window);
    }
    for (const auto &[name, document] : kDocuments)
        before[name] = pageAboveFooter(document);

    // A new Kalvora of its own: its own home, so its settings and restored plan are fresh.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QLatin1String(kPlanVariable), path);
    env.insert(QLatin1String(kPicturesVariable), dir.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-class"), QStringLiteral("TestReopenedPlan"),
                 QStringLiteral("childShowsTheOpenedPlan")});
    QVERIFY(child.waitForStarted());
    const bool finished = child.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!finished)
        child.kill();
    QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));

    QHash<QString, QRect> childFocused;
    {
        QFile f(dir.filePath(QStringLiteral("focus.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QStringList parts = in.readLine().split(QLatin1Char('\t'));
            if (parts.size() == 5)
                childFocused[parts[0]]
                    = QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
        }
    }
    QStringList differing;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString &name = it.key();
        const QImage after(dir.filePath(name + QStringLiteral(".png")));
        const QList<QRect> masks {focused.value(name), childFocused.value(name)};
        const QImage a = blanked(it.value().convertToFormat(QImage::Format_ARGB32), masks);
        const QImage b = blanked(after.convertToFormat(QImage::Format_ARGB32), masks);
        const QString difference = firstPixelDifference(b, a);
        if (!difference.isEmpty()) {
            a.save(picturePath(QStringLiteral("reopened-before-") + name + ".png"));
            b.save(picturePath(QStringLiteral("reopened-after-") + name + ".png"));
            differing << name + QStringLiteral(": ") + difference;
        }
    }
    QVERIFY2(differing.isEmpty(),
             qPrintable(QStringLiteral("opened in a new process, ") + differing.join("; ")));
}

// Run by newProcessShowsEveryWindowAsSaved: starts as the program starts with the document
// handed over, then leaves each window's picture and each page beside the document.
void TestReopenedPlan::childShowsTheOpenedPlan()
{
    const QString path = qEnvironmentVariable(kPlanVariable);
    const QString folder = qEnvironmentVariable(kPicturesVariable);
    if (path.isEmpty() || folder.isEmpty())
        QSKIP("run by newProcessShowsEveryWindowAsSaved in a program of its own");
    QStringList messages;
    Msg::setHandler([&messages](const Msg::Request &r) {
        messages << r.text;
        return r.defaultButton;
    });
    App::instance()->Event_OpenDocument(path);
    App::instance()->Event_Open();
    QVERIFY(!App::instance()->startingUp());
    QCOMPARE(KLVWndw::instance()->windowTitle(), QStringLiteral("Kalvora: Doe_77.klv"));
    KLVWndw::instance()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(KLVWndw::instance()));

    QFile focus(QDir(folder).filePath(QStringLiteral("focus.txt")));
    QVERIFY(focus.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&focus);
    for (const Shown &s : windows()) {
        QVERIFY(windowPicture(s.window).save(QDir(folder).filePath(s.name + ".png")));
        const QRect r = focusRect(s.window);
        out << s.name << '\t' << r.x() << '\t' << r.y() << '\t' << r.width() << '\t' << r.height()
            << '\n';
    }
    for (const auto &[name, document] : kDocuments)
        QVERIFY(pageAboveFooter(document).save(QDir(folder).filePath(name + ".png")));
    Msg::setHandler(nullptr);
}

KALVORA_TEST(TestReopenedPlan)
#include "tst_reopened_plan.moc"

/*
 * Drives printing from the plan window, the preview, the calculator, the File menu and direct
 * calls of Module1::DoPrint, and compares the text of the pages that come out. A DialogAnswers
 * object has to exist before the print is triggered: it settles how the dialogs are answered and
 * afterwards gives their count, their parent, the pages and the paper size. Messages to the user
 * are read from Msg::history(). The tests share globals such as Module1::gWhichPreview as well as
 * the window instances, so init() resets printing and puts the plan window in front before each
 * run.
 */
#include "PrintingGuiFixtures.h"
#include "common/TestMain.h"

#include "app/HelpWndw.h"
#include "esc/ESCWndw.h"
#include "plots/PlotWndw.h"
#include "printing/PreviewWndw.h"
#include "widgets/MenuBar.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>

using namespace PrintingGuiFixtures;
using PlanWindowDriver::openWindow;

namespace {

KLVWndw *plan()
{
    return KLVWndw::instance();
}

// The footer's page number of each page: "1 of 2", "2 of 2", ...; "1" without a count.
QStringList pageNumbers(const QStringList &pages)
{
    // The count is an optional part of the capture: "page 2 of 3" yields "2 of 3", and "page 2"
    // yields "2". A page without a match adds an empty string, so the list keeps one entry for
    // each page and a missing footer shows up in the comparison.
    static const QRegularExpression number(QStringLiteral("page (\\d+(?: of \\d+)?)"));
    QStringList out;
    for (const QString &page : pages)
        out << number.match(page).captured(1);
    return out;
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void printsEveryPageOfTheDocument_data();
    void printsEveryPageOfTheDocument();
    void planPagesCarryTheirCourses();
    void cancelledDialogPrintsNothing();
    void printerThatDoesNotOpenIsReported();
    void printButtonPrintsThePlan();
    void calculatorPrintButtonPrintsItsPage();
    void windowWithoutPagesIsReported();
    void graphsPrintWithTheirWindowClosed();
    void fileMenuPrintsTheFrontWindow_data();
    void fileMenuPrintsTheFrontWindow();
    void readMePrintsThroughTheRegistry();
    void pageSetupRecordsTheOrientation_data();
    void pageSetupRecordsTheOrientation();
    void frontmostFollowsActivation();

private:
    void printFromWindow(const QString &window);
};

void TestPrinting::initTestCase()
{
    QVERIFY(openWindow());
}

void TestPrinting::cleanupTestCase()
{
    closeWindows();
}

void TestPrinting::init()
{
    resetPrinting();
    // A failure here makes Qt Test skip the test function, so no test runs with an unknown window
    // in front.
    QVERIFY(bringToFront(plan()));
}

void TestPrinting::cleanup()
{
    if (PreviewWndw::exists())
        PreviewWndw::instance()->close();
    // Deferred deletes normally wait for the event loop. Sending them here finishes off a closed
    // window before the next test asks for its instance.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Any name other than "plan window" and "preview" ends in the last branch, which prints with no
// window at all; the "none" rows rely on that. The preview goes through its own button, so the
// click is covered too. A failed QVERIFY leaves only this helper, and the caller's check for one
// print dialog then fails as well.
void TestPrinting::printFromWindow(const QString &window)
{
    if (window == QLatin1String("plan window")) {
        Module1::DoPrint(plan());
    } else if (window == QLatin1String("preview")) {
        QVERIFY(bringToFront(PreviewWndw::instance()));
        QTest::mouseClick(PreviewWndw::instance()->PrintBtn(), Qt::LeftButton);
    } else {
        Module1::DoPrint(nullptr);
    }
}

void TestPrinting::printsEveryPageOfTheDocument_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("document");
    QTest::addColumn<int>("courses");
    // The expected footers in page order; the length of the list is also the expected number of
    // pages.
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<bool>("comparison");

    const QStringList one {"1 of 1"};
    const QStringList two {"1 of 2", "2 of 2"};
    // clang-format off
    QTest::newRow("plan window, 1 course")          << "plan window" << 0 << 1 << one << false;
    QTest::newRow("plan window, 4 courses")         << "plan window" << 0 << 4 << one << false;
    // Four courses fill a page, so the fifth is the first to need a second one, and eight still
    // fit on two.
    QTest::newRow("plan window, 5 courses")         << "plan window" << 0 << 5 << two << false;
    QTest::newRow("plan window, 8 courses")         << "plan window" << 0 << 8 << two << false;
    // The plan window prints its report whatever document the preview is set to, so the totals are
    // expected here although the document is 5.
    QTest::newRow("plan window, comparison shown")  << "plan window" << 5 << 6 << two << false;
    QTest::newRow("preview, plan report")           << "preview"     << 0 << 6 << two << false;
    QTest::newRow("preview, comparison")            << "preview"     << 5 << 6 << two << true;
    QTest::newRow("preview, comparison of 4")       << "preview"     << 5 << 4 << one << true;
    // With no window given, the document code decides what is printed: 5 gives the comparison,
    // while 9 falls back to the plan report.
    QTest::newRow("no window, comparison")          << "none"        << 5 << 8 << two << true;
    QTest::newRow("no window, code 9 is the plan")  << "none"        << 9 << 5 << two << false;
    // clang-format on
}

void TestPrinting::printsEveryPageOfTheDocument()
{
    QFETCH(QString, window);
    QFETCH(int, document);
    QFETCH(int, courses);
    QFETCH(QStringList, numbers);
    QFETCH(bool, comparison);

    includeCourses(courses);
    Module1::gWhichPreview = document;
    DialogAnswers answers;
    printFromWindow(window);
    QCOMPARE(answers.printDialogs, 1);
    // value(0) gives a default entry when the history is empty, so the failure text can be built
    // even when the check passes.
    QVERIFY2(Msg::history().isEmpty(), qPrintable(Msg::history().value(0).text));
    const QStringList pages = answers.pages();
    QCOMPARE(pageNumbers(pages), numbers);
    for (const QString &page : pages) {
        // Only the plan report ends with the plan's totals.
        QCOMPARE(page.contains(QStringLiteral("Total acute BED")), !comparison);
        QVERIFY2(page.contains(QStringLiteral("Patient name:")), qPrintable(page));
    }
}

void TestPrinting::planPagesCarryTheirCourses()
{
    includeCourses(6);
    DialogAnswers answers;
    Module1::DoPrint(plan());
    answers.savePictures(QStringLiteral("printed-plan"));
    const QStringList pages = answers.pages();
    // QCOMPARE returns on a mismatch, so the indexes 0 and 1 used below exist.
    QCOMPARE(pages.size(), 2);
    // Courses 1 to 4 belong on the first page, 5 and 6 on the second. For i = 5 the first check
    // looks in pages[1] and the second makes sure that pages[0] does not name it. The search is by
    // plain text, so the count has to stay below ten: "Course 1" would also be found in "Course
    // 10".
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("Course %1").arg(i);
        QVERIFY2(pages[i <= 4 ? 0 : 1].contains(name), qPrintable(name));
        QVERIFY2(!pages[i <= 4 ? 1 : 0].contains(name), qPrintable(name));
    }
    // The page is the set-up's: Letter is 612 x 792 points.
    QCOMPARE(answers.paperSize(), QStringLiteral("612 x 792 pts"));
}

void TestPrinting::cancelledDialogPrintsNothing()
{
    includeCourses(6);
    DialogAnswers answers;
    // Set before the click, because the dialog is opened and answered while the click is being
    // handled.
    answers.accept = false;
    QTest::mouseClick(plan()->PrintBtn(), Qt::LeftButton);
    QCOMPARE(answers.printDialogs, 1);
    QVERIFY(!answers.printed());
    // Cancelling is the user's own choice and must not be reported as a failure.
    QVERIFY(Msg::history().isEmpty());
}

void TestPrinting::printerThatDoesNotOpenIsReported()
{
    includeCourses(6);
    DialogAnswers answers;
    // The folder in this path does not exist, so the file cannot be created and the printer fails
    // to open after the dialog was accepted. Six courses make two pages, hence "1 to 2" in the
    // text, and one message covers the whole range.
    answers.pdfPath = answers.folder() + QStringLiteral("/no such folder/printed.pdf");
    Module1::DoPrint(plan());
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("Pages 1 to 2 could not be printed: the printer did not open."));
    QVERIFY(!answers.printed());
}

void TestPrinting::printButtonPrintsThePlan()
{
    includeCourses(2);
    DialogAnswers answers;
    QTest::mouseClick(plan()->PrintBtn(), Qt::LeftButton);
    QCOMPARE(answers.printDialogs, 1);
    // The dialog belongs to the window printed.
    QCOMPARE(answers.printParent.data(), static_cast<QWidget *>(plan()));
    QCOMPARE(pageNumbers(answers.pages()), QStringList {"1 of 1"});
}

void TestPrinting::calculatorPrintButtonPrintsItsPage()
{
    ESCWndw *esc = ESCWndw::instance();
    // Only shown, not brought to the front: the button has to print its own window, whichever one
    // is active.
    esc->show();
    DialogAnswers answers;
    QTest::mouseClick(esc->PrintBtn(), Qt::LeftButton);
    QCOMPARE(answers.printDialogs, 1);
    QCOMPARE(answers.printParent.data(), static_cast<QWidget *>(esc));
    const QStringList pages = answers.pages();
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages.first().contains(QStringLiteral("Equivalent Single Course (ESC) Plan:")),
             qPrintable(pages.first()));
    esc->hide();
}

void TestPrinting::windowWithoutPagesIsReported()
{
    // A window whose pages are not registered (none made yet).
    Printing::unregisterPageProducers(Printing::kPlotWindow);
    // A plain widget is enough, since the pages are looked up by object name. The lookup comes
    // before the dialog, so the user is not asked for a printer when there is nothing to print.
    QWidget plots;
    plots.setObjectName(Printing::kPlotWindow);
    DialogAnswers answers;
    Module1::DoPrint(&plots);
    QCOMPARE(answers.printDialogs, 0);
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("There is no page to print for this window."));
}

// The preview prints the graphs page after the plot window has been closed.
void TestPrinting::graphsPrintWithTheirWindowClosed()
{
    QVERIFY(bringToFront(PlotWndw::instance()));
    PlotWndw::instance()->close();
    // Carries out a deletion left pending by close(), so that the print below really happens
    // without the plot window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!PlotWndw::exists());
    Module1::gWhichPreview = Printing::kGraphsDocument;
    DialogAnswers answers;
    printFromWindow(QStringLiteral("preview"));
    QVERIFY2(Msg::history().isEmpty(), qPrintable(Msg::history().value(0).text));
    QCOMPARE(answers.printDialogs, 1);
    const QStringList pages = answers.pages();
    QCOMPARE(pageNumbers(pages), QStringList {QStringLiteral("1 of 1")});
    QVERIFY2(pages.value(0).contains(QStringLiteral("Patient name:")), qPrintable(pages.value(0)));
}

void TestPrinting::fileMenuPrintsTheFrontWindow_data()
{
    QTest::addColumn<QString>("front");
    // The object name of the window whose pages are expected. It differs from the front window
    // only for the tool window, which has no pages of its own to offer.
    QTest::addColumn<QString>("printed");
    QTest::newRow("plan window") << "KLVWndw"
                                 << "KLVWndw";
    QTest::newRow("preview") << "PreviewWndw"
                             << "PreviewWndw";
    QTest::newRow("tool window over the plan") << "ToleranceWndw"
                                               << "KLVWndw";
}

void TestPrinting::fileMenuPrintsTheFrontWindow()
{
    QFETCH(QString, front);
    QFETCH(QString, printed);
    includeCourses(1);
    // Choosing the comparison makes the two possible results distinguishable: the plan report
    // contains the totals, the comparison does not.
    Module1::gWhichPreview = Printing::kCompareCoursesDocument;
    QDialog tool;
    tool.setObjectName(QStringLiteral("ToleranceWndw"));
    // The casts give the branches one pointer type, which the conditional operator needs because
    // the window classes differ.
    QWidget *window = front == QLatin1String("KLVWndw") ? static_cast<QWidget *>(plan())
        : front == QLatin1String("PreviewWndw") ? static_cast<QWidget *>(PreviewWndw::instance())
                                                : &tool;
    QVERIFY(bringToFront(window));
    DialogAnswers answers;
    // The item of the bar that the front window shows.
    MenuBar *bar = front == QLatin1String("KLVWndw")
        ? static_cast<MenuBar *>(KLVMenuBar::instance())
        : front == QLatin1String("PreviewWndw") ? static_cast<MenuBar *>(PreviewMenuBar::instance())
                                                : AppMenuBar::instance();
    bar->item(QStringLiteral("FilePrint"))->trigger();
    QCOMPARE(answers.printDialogs, 1);
    // Checked on its own because the next line dereferences it.
    QVERIFY(answers.printParent);
    QCOMPARE(answers.printParent->objectName(), printed);
    // The plan window prints its report, the preview its document.
    const bool report = printed == QLatin1String("KLVWndw");
    QCOMPARE(answers.pages().value(0).contains(QStringLiteral("Total acute BED")), report);
}

void TestPrinting::readMePrintsThroughTheRegistry()
{
    QStringList lines;
    // Enough lines to run past two pages, as the check for at least three pages below requires.
    for (int i = 1; i <= 170; ++i)
        lines << QStringLiteral("Line %1 of the read-me text").arg(i);
    // The text is set after Init(), so that a reset cannot remove it, and before the window is
    // asked for.
    Module1::gKLVHelp.Init();
    Module1::gKLVHelp.text = lines.join(QLatin1Char('\n'));
    Module1::gKLVHelp.valid = true;
    HelpWndw *help = HelpWndw::instance();
    QVERIFY(bringToFront(help));
    DialogAnswers answers;
    AppMenuBar::instance()->item(QStringLiteral("FilePrint"))->trigger();
    QCOMPARE(answers.printDialogs, 1);
    QCOMPARE(answers.printParent.data(), static_cast<QWidget *>(help));
    // One run of the page loop; the text starts its further pages itself.
    answers.savePictures(QStringLiteral("printed-read-me"));
    const QStringList pages = answers.pages();
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    // These footers carry no page count, so the expected list is "1", "2", "3" and so on, not "1
    // of 3".
    QStringList expected;
    for (int p = 1; p <= pages.size(); ++p)
        expected << QString::number(p);
    QCOMPARE(pageNumbers(pages), expected);
    for (int i = 1; i <= 170; ++i)
        QCOMPARE(pages.join(QString()).count(QStringLiteral("Line %1 of ").arg(i)), 1);
    help->close();
    // Retried while events are processed, since the window may be destroyed only some time after
    // close() returns.
    QTRY_VERIFY(!HelpWndw::exists());
    // Gone with its window: printing it again has nothing to print.
    QVERIFY(!Printing::windowProducer(Printing::kHelpWindow).isValid());
}

void TestPrinting::pageSetupRecordsTheOrientation_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("landscape accepted") << false << true << true;
    QTest::newRow("portrait accepted") << false << true << false;
    // Here gSaveLandscape starts as true and must still end as false: the orientation of the page
    // is recorded after a cancel too.
    QTest::newRow("cancelled") << false << false << false;
    QTest::newRow("landscape from the plan's File menu") << true << true << true;
}

void TestPrinting::pageSetupRecordsTheOrientation()
{
    QFETCH(bool, fromMenu);
    QFETCH(bool, accept);
    QFETCH(bool, landscape);
    PreviewWndw *preview = PreviewWndw::instance();
    QVERIFY(bringToFront(fromMenu ? static_cast<QWidget *>(plan()) : preview));
    // The opposite of what the dialog leaves, so the recording shows.
    Module1::gSaveLandscape = !landscape;
    DialogAnswers answers;
    answers.accept = accept;
    answers.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (fromMenu)
        KLVMenuBar::instance()->item(QStringLiteral("FilePageSetup"))->trigger();
    else
        QTest::mouseClick(preview->PageSetupBtn(), Qt::LeftButton);
    QCOMPARE(answers.pageSetupDialogs, 1);
    QCOMPARE(Module1::gSaveLandscape, landscape);
    QCOMPARE(Module1::gPS.orientation() == QPageLayout::Landscape, landscape);
    // The preview follows the page, also after a cancel.
    const QSize page = Printing::pageSize();
    // Each side is 72 less than the paper checked at the end: 612 - 72 = 540 and 792 - 72 = 720.
    // Landscape swaps the two.
    QCOMPARE(page, landscape ? QSize(720, 540) : QSize(540, 720));
    // A scroll bar is offered just when the page exceeds the canvas in its direction, and its
    // maximum is the part that does not fit: a page 720 wide on a canvas of 500 would scroll up to
    // 220. isHidden() is used because isVisible() also depends on whether the parent windows are
    // shown.
    QCOMPARE(!preview->ScrollBarH()->isHidden(), page.width() > preview->Canvas1()->width());
    if (!preview->ScrollBarH()->isHidden())
        QCOMPARE(preview->ScrollBarH()->maximum(), page.width() - preview->Canvas1()->width());
    QCOMPARE(!preview->ScrollBarV()->isHidden(), page.height() > preview->Canvas1()->height());
    if (!preview->ScrollBarV()->isHidden())
        QCOMPARE(preview->ScrollBarV()->maximum(), page.height() - preview->Canvas1()->height());
    QVERIFY(bringToFront(preview));
    // An empty string means no difference. The comparison is retried because the repaint may still
    // be waiting in the event loop.
    QTRY_COMPARE(differenceFromAFreshPage(preview), QString());
    // And prints on it.
    includeCourses(1);
    // The cancelled row left this false, and the print dialog would then be refused as well.
    answers.accept = true;
    Module1::DoPrint(preview);
    QCOMPARE(answers.paperSize(),
             landscape ? QStringLiteral("792 x 612 pts") : QStringLiteral("612 x 792 pts"));
}

void TestPrinting::frontmostFollowsActivation()
{
    PreviewWndw *preview = PreviewWndw::instance();
    QVERIFY(bringToFront(preview));
    QCOMPARE(Module1::GetFrontmostWindow(), static_cast<QWidget *>(preview));
    QVERIFY(bringToFront(plan()));
    QCOMPARE(Module1::GetFrontmostWindow(), static_cast<QWidget *>(plan()));
    // Puts the preview above the plan again, so that passing over the dialog has to yield the
    // preview and not the plan.
    QVERIFY(bringToFront(preview));
    // A dialog in front is passed over for the window behind it.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("BiologyWndw"));
    QVERIFY(bringToFront(&dialog));
    QCOMPARE(Module1::GetFrontmostWindow(), static_cast<QWidget *>(preview));
    // Hidden before the preview is, so that the last check has only hidden windows to pass over on
    // its way to the plan.
    dialog.hide();
    // A hidden window is passed over too.
    preview->hide();
    QCOMPARE(Module1::GetFrontmostWindow(), static_cast<QWidget *>(plan()));
}

KALVORA_TEST(TestPrinting)
#include "tst_printing.moc"

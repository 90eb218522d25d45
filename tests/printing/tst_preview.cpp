/*
 * Drives a print preview window through Qt Test, next to a plan window that is opened once and
 * stays open. A typical test includes some courses, stores a document code in the Module1 globals,
 * shows the preview, acts by mouse, key, wheel or posted notice, and then compares menus,
 * geometry, paint counts or pixels. The windows and the tests share those globals, so state is set
 * before the preview is shown, and pending events are run before paints are counted. Pixel checks
 * hold the page as shown against one drawn afresh. After each test the preview is destroyed, so
 * the next one starts with a new window.
 */
#include "PrintingGuiFixtures.h"
#include "common/CachesSwitched.h"
#include "common/PaintCounts.h"
#include "common/TestMain.h"

#include "model/KeptCaches.h"
#include "model/PlanNotices.h"

#include "planwindow/core/PlanCalc.h"
#include "plots/PlotWndw.h"
#include "printing/PreviewWndw.h"
#include "printing/core/PageProducers.h"
#include "widgets/MenuBar.h"
#include "widgets/SmallControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <functional>

using namespace PrintingGuiFixtures;
using PlanWindowDriver::chooseRowByMouse;
using PlanWindowDriver::openWindow;

namespace {

KLVWndw *plan()
{
    return KLVWndw::instance();
}

// Makes the window when there is none: after a close and its deferred deletion the next call gives
// a new, still hidden one. A pointer kept from before a close must not be used afterwards, and
// exists() is the way to ask without making a window.
PreviewWndw *preview()
{
    return PreviewWndw::instance();
}

// Gives the row texts from top to bottom; a menu without rows gives an empty list.
QStringList items(const QComboBox *menu)
{
    QStringList out;
    for (int i = 0; i < menu->count(); ++i)
        out << menu->itemText(i);
    return out;
}

// Gives the preview's page area a size in pixels (the window's content, below its menu bar).
void resizeContent(int width, int height)
{
    PreviewWndw *w = preview();
    // The window's height includes the menu bar, whose height differs between platforms, so it is
    // measured here. With a bar of 22 pixels, a content of 640 x 480 needs a window of 640 x 502.
    const int bar = w->height() - w->centralWidget()->height();
    w->resize(width, height + bar);
    // The size may settle only after events have run, hence the waiting compare. A failure returns
    // from this helper alone: the caller goes on, with the test already marked as failed.
    QTRY_COMPARE(w->centralWidget()->size(), QSize(width, height));
}

// Counts the canvas's paints while installed.
class PaintCounter
{
public:
    // The canvas's own paint function is copied before the body replaces it, so the wrapper can
    // count and then call it. Calling canvas->paint from the wrapper would call the wrapper again
    // without end. The lambda holds this object's address, so a counter must stay where it was
    // made.
    explicit PaintCounter(Canvas *canvas) : m_canvas(canvas), m_paint(canvas->paint)
    {
        canvas->paint = [this](QPainter &g) {
            ++paints;
            m_paint(g);
        };
    }
    // Puts the kept function back, without which the canvas would call into a destroyed counter.
    // The canvas must therefore outlive the counter, and two counters on one canvas must end in
    // reverse order.
    ~PaintCounter() { m_canvas->paint = m_paint; }
    int paints = 0;

private:
    Canvas *m_canvas;
    std::function<void(QPainter &)> m_paint;
};

// The canvas as shown.
QImage shown()
{
    // grab() renders the widget at once, which can itself add to a PaintCounter, so a count is
    // read before this is called. The image is in device pixels: on a screen of ratio 2 it has
    // twice the canvas's width and height.
    return preview()->Canvas1()->grab().toImage();
}

// Where the preview as shown first differs from a fresh picture of its page; empty when it
// shows that page.
QString freshPageDifference()
{
    return differenceFromAFreshPage(preview());
}

// An accepted edit of the active course's number of fractions, typed into the plan window,
// and the events it posts.
void editFractions(int fractions)
{
    // The edit goes in through the field without keys or focus, so the plan window need not be in
    // front. The course must hold the new number as soon as setText returns; what the edit posts,
    // such as the preview's repaint, runs in processEvents afterwards.
    KLVWndw *p = KLVWndw::instance();
    p->courseNFDirty = true;
    p->CourseNumF()->setText(QString::number(fractions));
    QCOMPARE(Module1::gCourse[Module1::gCourseNum].numFractions, fractions);
    QCoreApplication::processEvents();
}

// Saves a grab of the window for a look by eye, into KALVORA_PAGE_PICTURES when it is set.
void savePicture(QWidget *w, const QString &name)
{
    // An unset variable reads as an empty string, so an ordinary run writes no pictures.
    const QString folder = qEnvironmentVariable("KALVORA_PAGE_PICTURES");
    if (folder.isEmpty())
        return;
    // Makes the folder and its missing parents, since saving an image does not create them.
    QDir().mkpath(folder);
    w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Qt Test calls the private slots by name and in the order declared. showPreview is declared in a
// plain private section, so it is not taken for a test.
class TestPreviewWindow : public QObject
{
    Q_OBJECT
private slots:
    // The first pair runs once around the whole class; init and cleanup run around each test, and
    // around each data row of a test that has rows.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void controlsAtTheirPlaces();
    // A slot with the ending _data supplies the rows for the test of the same name, which then
    // runs once for each row.
    void resizeLaysOutThePageArea_data();
    void resizeLaysOutThePageArea();
    void fitsThePageAndTheScreen();
    void pageMenuCountsTheDocument_data();
    void pageMenuCountsTheDocument();
    void choosingAPageShowsIt();
    void wheelOverThePageMenuChangesNothing();
    void otherDocumentKeepsThePageWithinItsCount();
    void planThatShrinksMovesToItsLastPage();
    void activationShowsTheNewCount();
    void printItemNamesTheDocument_data();
    void printItemNamesTheDocument();
    void scrollingMovesThePage_data();
    void scrollingMovesThePage();
    void valueFromCodeDoesNotRepaintThePage();
    void scrollingShowsThePageAtEveryOffset();
    void planEditShowsTheNewPage();
    void planEditRepaintsOnlyThePage();
    void hiddenPreviewRendersNothingAndCatchesUp();
    void editDrawsWhatIsShownAsTheWholePage();
    void editsShowWhatAFreshPageShows_data();
    void editsShowWhatAFreshPageShows();
    void changeLaterInTheSameEventIsShown();
    void pageIsTheSameWithoutCaches_data();
    void pageIsTheSameWithoutCaches();
    void patientListIgnoresPlanEdits();
    void graphsPageOutlivesThePlotWindow();
    void graphsPageFollowsAHiddenPlotWindow();
    void previewButtonShowsThePlan();
    void positionIsStoredAndComesBack();

private:
    void showPreview(int document);
};

// The plan window opened here serves all the tests. If this check fails, Qt Test runs none of
// them.
void TestPreviewWindow::initTestCase()
{
    QVERIFY(openWindow());
}

void TestPreviewWindow::cleanupTestCase()
{
    closeWindows();
}

void TestPreviewWindow::init()
{
    resetPrinting();
}

void TestPreviewWindow::cleanup()
{
    // Asked first because preview() would otherwise make a window just to close it.
    if (PreviewWndw::exists())
        preview()->close();
    // Closing leaves the deletion to a posted DeferredDelete event, which an ordinary
    // processEvents call does not reliably deliver, so it is sent by hand. Otherwise the old
    // window, with its page and scroll position, could carry over into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!PreviewWndw::exists());
}

void TestPreviewWindow::showPreview(int document)
{
    // The code is stored before preview() is called, because the window takes the document to show
    // from this global. As in resizeContent, a failed check below ends only this helper.
    Module1::gWhichPreview = document;
    QVERIFY(bringToFront(preview()));
}

void TestPreviewWindow::controlsAtTheirPlaces()
{
    showPreview(0);
    PreviewWndw *w = preview();
    QCOMPARE(w->windowTitle(), QStringLiteral("KLV Document Preview"));
    QCOMPARE(w->menuBar()->objectName(), QStringLiteral("PreviewMenuBar"));
    QCOMPARE(w->centralWidget()->minimumSize(), QSize(590, 200));
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    // clang-format off
    const std::pair<QWidget *, QRect> places[] = {
        {w->PageMenu(),     QRect(485, 10, 55, 20)},
        {w->StaticText1(),  QRect(439, 10, 40, 20)},
        {w->NumPagesText(), QRect(548, 10, 49, 20)},
        {w->DocumentMenu(), QRect(286, 10, 144, 20)},
        {w->StaticText2(),  QRect(209, 10, 71, 20)},
        {w->PrintBtn(),     QRect(117, 10, 80, 20)},
        {w->PageSetupBtn(), QRect(15, 10, 90, 20)},
    };
    // clang-format on
    for (const auto &[control, place] : places)
        QCOMPARE(control->geometry(), place);
    // A row's index is also its document code, from 0 for the plan to 5 for the comparison. Other
    // tests pass a document constant as the row to choose and then find the same number in
    // gWhichPreview, so rows cannot be reordered on their own.
    QCOMPARE(items(w->DocumentMenu()),
             QStringList({"Kalvora", "ESC Calculator", "Course Calendar", "Patient Database",
                          "Graphs", "Compare Courses"}));
    QCOMPARE(w->StaticText1()->text(), QStringLiteral("Page:"));
    QCOMPARE(w->StaticText2()->text(), QStringLiteral("Document:"));
    QCOMPARE(w->PrintBtn()->text(), QStringLiteral("Print"));
    QCOMPARE(w->PageSetupBtn()->text(), QStringLiteral("Page Setup"));
    // Labels name the pop-ups for the keyboard and screen readers.
    QCOMPARE(w->StaticText1()->buddy(), static_cast<QWidget *>(w->PageMenu()));
    QCOMPARE(w->StaticText2()->buddy(), static_cast<QWidget *>(w->DocumentMenu()));
    // The scrolling tests build on these steps: a page key moves the value by 5 and an arrow key
    // by 1.
    QCOMPARE(w->ScrollBarV()->pageStep(), 5);
    QCOMPARE(w->ScrollBarV()->singleStep(), 1);
    // The bar takes the keyboard focus and the canvas takes none, so the page is scrolled by key
    // through the bar.
    QVERIFY(w->ScrollBarV()->focusPolicy() & Qt::TabFocus);
    QVERIFY(!w->Canvas1()->focusPolicy());
    // Five courses make the plan two pages long, so the picture shows the page menu with a choice
    // in it.
    includeCourses(5);
    savePicture(w, QStringLiteral("preview-plan-page-1"));
}

void TestPreviewWindow::resizeLaysOutThePageArea_data()
{
    // The canvas is what remains below a strip of 40 pixels and beside two bars of 15. For 640 x
    // 480 that is 640 - 15 = 625 wide and 480 - 40 - 15 = 425 high, and the horizontal bar starts
    // at 40 + 425 = 465. Its 15 pixels stay reserved even while it is hidden.
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QRect>("canvas");
    QTest::addColumn<QRect>("vertical");
    QTest::addColumn<QRect>("horizontal");
    // False in both rows: even the narrowest content, 590 wide, leaves a canvas of 575, more than
    // the page's 540.
    QTest::addColumn<bool>("sideways");
    // Letter at half-inch margins: 540 x 720 points.
    QTest::newRow("640 x 480") << QSize(640, 480) << QRect(0, 40, 625, 425)
                               << QRect(625, 40, 15, 425) << QRect(0, 465, 625, 15) << false;
    QTest::newRow("narrowest") << QSize(590, 300) << QRect(0, 40, 575, 245)
                               << QRect(575, 40, 15, 245) << QRect(0, 285, 575, 15) << false;
}

void TestPreviewWindow::resizeLaysOutThePageArea()
{
    QFETCH(QSize, content);
    QFETCH(QRect, canvas);
    QFETCH(QRect, vertical);
    QFETCH(QRect, horizontal);
    QFETCH(bool, sideways);
    showPreview(0);
    resizeContent(content.width(), content.height());
    PreviewWndw *w = preview();
    QCOMPARE(w->Canvas1()->geometry(), canvas);
    QCOMPARE(w->ScrollBarV()->geometry(), vertical);
    QCOMPARE(w->ScrollBarH()->geometry(), horizontal);
    QCOMPARE(w->ScrollBarH()->isVisible(), sideways);
    QCOMPARE(w->ScrollBarH()->isEnabled(), sideways);
    QCOMPARE(w->ScrollBarH()->value(), 0);
    QVERIFY(w->ScrollBarV()->isVisible());
    // One step of the value is one point of the page, and the range ends where the page's foot
    // meets the canvas's lower edge: 720 - 425 = 295 in the first row, 720 - 245 = 475 in the
    // second.
    QCOMPARE(w->ScrollBarV()->maximum(), 720 - canvas.height());
}

void TestPreviewWindow::fitsThePageAndTheScreen()
{
    showPreview(0);
    PreviewWndw *w = preview();
    // Starts from a different size, so the size checked below has to come from AdjustToPrinter.
    resizeContent(640, 480);
    w->AdjustToPrinter();
    const QRect free = QGuiApplication::screens().first()->availableGeometry();
    const int bar = w->height() - w->centralWidget()->height();
    // The page's 540 and the bar's 15 make 555, which the minimum width raises to 590. Of the
    // screen, 64 pixels are left free each way, and the height also leaves room for the menu bar.
    const int width = qMax(590, qMin(free.width() - 64, 540 + 15));
    // The 55 are the strip of 40 and the horizontal bar of 15. With 800 pixels free and a menu bar
    // of 22 the result is min(714, 775) = 714, so the canvas is 659 high, less than the page's
    // 720, and the vertical bar must show.
    const int height = qMax(200, qMin(free.height() - 64 - bar, 720 + 55));
    QTRY_COMPARE(w->centralWidget()->size(), QSize(width, height));
    // The canvas is the page where the screen allows; a bar only where it does not.
    QCOMPARE(w->ScrollBarH()->isVisible(), w->Canvas1()->width() < 540);
    QCOMPARE(w->ScrollBarV()->isVisible(), w->Canvas1()->height() < 720);
}

void TestPreviewWindow::pageMenuCountsTheDocument_data()
{
    // The plan puts four courses on its first page, so a fifth starts page 2. Code 9 names no
    // document: it is counted like the plan, and the document menu then shows row 0.
    QTest::addColumn<int>("courses");
    QTest::addColumn<int>("document");
    QTest::addColumn<QStringList>("pages");
    QTest::newRow("plan of 4 courses") << 4 << 0 << QStringList {"1"};
    QTest::newRow("plan of 5 courses") << 5 << 0 << QStringList {"1", "2"};
    QTest::newRow("comparison of 8 courses") << 8 << 5 << QStringList {"1", "2"};
    QTest::newRow("code 9 counts as the plan") << 6 << 9 << QStringList {"1", "2"};
    QTest::newRow("calendar is one page") << 6 << 2 << QStringList {"1"};
}

void TestPreviewWindow::pageMenuCountsTheDocument()
{
    QFETCH(int, courses);
    QFETCH(int, document);
    QFETCH(QStringList, pages);
    // Set before the preview is shown, so that the page count is already right when the window
    // first appears.
    includeCourses(courses);
    showPreview(document);
    QCOMPARE(items(preview()->PageMenu()), pages);
    // The text starts with a space because it stands right after the page menu, as in "1 of 2".
    QCOMPARE(preview()->NumPagesText()->text(), QStringLiteral(" of %1").arg(pages.size()));
    QCOMPARE(preview()->numPages, pages.size());
    QCOMPARE(preview()->DocumentMenu()->currentIndex(), document <= 5 ? document : 0);
}

void TestPreviewWindow::choosingAPageShowsIt()
{
    includeCourses(6);
    showPreview(0);
    const QImage first = shown();
    // Rows count from 0 and pages from 1, so row 1 is page 2.
    chooseRowByMouse(preview()->PageMenu(), 1);
    QCOMPARE(preview()->pageNum, 2);
    QVERIFY(!preview()->pageNumDirty);
    QTRY_VERIFY(shown() != first);
    savePicture(preview(), QStringLiteral("preview-plan-page-2"));
    // The page drawn is the plan's page 2 of 2.
    PageRecorder recorder;
    {
        // The inner block ends the painter before the recorder is searched, so the page is
        // complete by then. The two numbers passed are the page and the page count, which the
        // footer text repeats.
        QPainter g(&recorder);
        Module1::DoPrintWindow(&g, preview(), 2, 2);
    }
    QVERIFY(!recorder.find(QStringLiteral("Course 5")).isEmpty());
    QVERIFY(!recorder.find(QStringLiteral("page 2 of 2")).isEmpty());
}

void TestPreviewWindow::wheelOverThePageMenuChangesNothing()
{
    includeCourses(6);
    showPreview(0);
    QComboBox *menu = preview()->PageMenu();
    QCOMPARE(menu->currentIndex(), 0);
    // Without a press first, the menu would show page 2 while the page shown stayed 1.
    const QPoint at = menu->rect().center();
    // One notch of the wheel towards the user, an angle of -120, which would move an ordinary
    // QComboBox on by one row. sendEvent delivers it before returning, so the checks need no wait.
    QWheelEvent wheel(at, menu->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(menu, &wheel);
    QCOMPARE(menu->currentIndex(), 0);
    QCOMPARE(preview()->pageNum, 1);
}

void TestPreviewWindow::otherDocumentKeepsThePageWithinItsCount()
{
    includeCourses(6);
    showPreview(0);
    chooseRowByMouse(preview()->PageMenu(), 1);
    QCOMPARE(preview()->pageNum, 2);
    // The calculator's document has one page, so page 2 cannot stay and the preview falls back to
    // 1. Going on to the comparison, which has two pages for six courses, keeps page 1: the
    // earlier 2 is not remembered.
    chooseRowByMouse(preview()->DocumentMenu(), Printing::kESCDocument);
    QCOMPARE(Module1::gWhichPreview, qint32(Printing::kESCDocument));
    QCOMPARE(preview()->pageNum, 1);
    QCOMPARE(items(preview()->PageMenu()), QStringList {"1"});
    QCOMPARE(preview()->NumPagesText()->text(), QStringLiteral(" of 1"));
    chooseRowByMouse(preview()->DocumentMenu(), Printing::kCompareCoursesDocument);
    QCOMPARE(items(preview()->PageMenu()), QStringList({"1", "2"}));
    QCOMPARE(preview()->pageNum, 1);
    savePicture(preview(), QStringLiteral("preview-comparison"));
}

void TestPreviewWindow::planThatShrinksMovesToItsLastPage()
{
    includeCourses(6);
    showPreview(0);
    chooseRowByMouse(preview()->PageMenu(), 1);
    QCOMPARE(preview()->pageNum, 2);
    // An edit in the plan window: course 5 left out.
    QVERIFY(bringToFront(plan()));
    // Four courses fit on one page, so the count drops from 2 to 1 and the page shown has to
    // follow. The preview is still open behind the plan window and learns of the change without
    // being activated.
    includeCourses(4);
    QCOMPARE(preview()->pageNum, 1);
    QCOMPARE(items(preview()->PageMenu()), QStringList {"1"});
    QCOMPARE(preview()->NumPagesText()->text(), QStringLiteral(" of 1"));
}

void TestPreviewWindow::activationShowsTheNewCount()
{
    includeCourses(1);
    showPreview(0);
    preview()->hide();
    // Changed while the preview is hidden: no refresh reaches it.
    includeCourses(5);
    // The old count must still stand here; it shows that the new one below comes from bringing the
    // window back, not from the edit itself.
    QCOMPARE(items(preview()->PageMenu()), QStringList {"1"});
    QVERIFY(bringToFront(preview()));
    QCOMPARE(items(preview()->PageMenu()), QStringList({"1", "2"}));
    QCOMPARE(preview()->NumPagesText()->text(), QStringLiteral(" of 2"));
}

void TestPreviewWindow::printItemNamesTheDocument_data()
{
    QTest::addColumn<int>("document");
    QTest::addColumn<QString>("text");
    QTest::newRow("plan") << 0 << "Print Kalvora...";
    QTest::newRow("calculator") << 1 << "Print ESC Results...";
    QTest::newRow("calendar") << 2 << "Print Calendar...";
    QTest::newRow("patient list") << 3 << "Print Database Query...";
    QTest::newRow("graphs") << 4 << "Print...";
    QTest::newRow("comparison") << 5 << "Print...";
}

void TestPreviewWindow::printItemNamesTheDocument()
{
    QFETCH(int, document);
    QFETCH(QString, text);
    showPreview(0);
    chooseRowByMouse(preview()->DocumentMenu(), document);
    QMenu *file = PreviewMenuBar::instance()->menu(QStringLiteral("FileMenu"));
    // The item's text is brought up to date on this signal. Emitting it does so without opening
    // the menu, which would wait for input.
    emit file->aboutToShow();
    QCOMPARE(PreviewMenuBar::instance()->item(QStringLiteral("FilePrint"))->text(), text);
}

void TestPreviewWindow::scrollingMovesThePage_data()
{
    // A value of -1 means that any offset above 0 will do, because how far a drag or a wheel notch
    // scrolls depends on the style and the platform. The other rows follow from the bar's steps of
    // 5 and 1.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("value");
    QTest::newRow("click below the thumb") << "page click" << 5;
    QTest::newRow("drag the thumb") << "drag" << -1;
    QTest::newRow("arrow key") << "key down" << 1;
    QTest::newRow("page key") << "page down" << 5;
    QTest::newRow("wheel over the page") << "wheel" << -1;
}

void TestPreviewWindow::scrollingMovesThePage()
{
    QFETCH(QString, how);
    QFETCH(int, value);
    includeCourses(3);
    showPreview(0);
    resizeContent(640, 480);
    PreviewWndw *w = preview();
    QScrollBar *bar = w->ScrollBarV();
    QCOMPARE(bar->value(), 0);
    QTRY_COMPARE(freshPageDifference(), QString());
    const QImage before = shown();
    // Installed after the first picture is taken, so that grab does not count as a paint caused by
    // scrolling.
    PaintCounter counter(w->Canvas1());
    if (how == QLatin1String("page click")) {
        // The bar is 15 wide, so x = 7 is its middle. At a height of 425 the click lands at y =
        // 395, far below the thumb, which is at the top while the value is 0.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(7, bar->height() - 30));
    } else if (how == QLatin1String("drag")) {
        // The thumb's place is known only to the style. QScrollBar's own initStyleOption is
        // protected, so the option is filled in here with the values that decide where the thumb
        // lies.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        const QPoint thumb
            = bar->style()
                  ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar)
                  .center();
        QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
        // Ten moves of 10 pixels each, so that the bar sees a drag in progress before the release
        // at 100.
        for (int dy = 10; dy <= 100; dy += 10)
            QTest::mouseMove(bar, thumb + QPoint(0, dy));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(0, 100));
    } else if (how == QLatin1String("key down")) {
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Down);
    } else if (how == QLatin1String("page down")) {
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_PageDown);
    } else {
        const QPoint at(100, 100);
        // Sent to the canvas and not to the bar, so it also tests that the page area hands the
        // wheel on to the vertical bar.
        QWheelEvent wheel(at, w->Canvas1()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->Canvas1(), &wheel);
    }
    // Both branches wait for nothing: the bar must have moved by the time the input has been
    // delivered.
    if (value >= 0)
        QCOMPARE(bar->value(), value);
    else
        QVERIFY2(bar->value() > 0, qPrintable(QString::number(bar->value())));
    // The page followed the bar.
    QVERIFY(counter.paints > 0);
    QTRY_VERIFY(shown() != before);
    QCOMPARE(freshPageDifference(), QString());
    // The page moved up by the value: the row at the value is now the top row.
    const QImage after = shown();
    // The bar counts points and the images count device pixels, hence the factor. At value 5 and
    // ratio 2, the top 40 rows now shown must equal rows 10 to 49 of the earlier picture. The
    // offset ends at 295, so the strip of 20 points stays within the 425 captured before.
    const qreal ratio = after.devicePixelRatio();
    QCOMPARE(after.copy(0, 0, after.width(), int(20 * ratio)),
             before.copy(0, int(bar->value() * ratio), before.width(), int(20 * ratio)));
}

// A value set by code moves the bar but leaves the canvas as painted; only scrolling by the user
// repaints it. Code that sets the value and wants the page to follow must ask for the repaint
// itself.
void TestPreviewWindow::valueFromCodeDoesNotRepaintThePage()
{
    includeCourses(1);
    showPreview(0);
    resizeContent(640, 480);
    QTRY_VERIFY(!shown().isNull());
    // Runs the paints left over from showing and resizing, which would otherwise be counted below.
    QCoreApplication::processEvents();
    PaintCounter counter(preview()->Canvas1());
    preview()->ScrollBarV()->setValue(50);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);
}

// Step after step down the page, the preview shows the page at the bar's offset.
void TestPreviewWindow::scrollingShowsThePageAtEveryOffset()
{
    includeCourses(2);
    showPreview(0);
    resizeContent(640, 480);
    QTRY_COMPARE(freshPageDifference(), QString());
    QScrollBar *bar = preview()->ScrollBarV();
    bar->setFocus();
    // Forty page steps of 5 reach 200, short of the maximum of 295, so no step is cut off at the
    // end. The page is compared after every eighth key, at 40, 80, 120, 160 and 200.
    for (int i = 1; i <= 40; ++i) {
        QTest::keyClick(bar, Qt::Key_PageDown);
        if (i % 8 != 0)
            continue;
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 5 * i);
        QVERIFY2(freshPageDifference().isEmpty(),
                 qPrintable(QStringLiteral("at %1: ").arg(bar->value()) + freshPageDifference()));
    }
}

void TestPreviewWindow::planEditShowsTheNewPage()
{
    includeCourses(2);
    showPreview(0);
    QTRY_COMPARE(freshPageDifference(), QString());
    const QImage before = shownPage(preview());
    // The user types a new number of fractions for the active course.
    QVERIFY(bringToFront(plan()));
    // Goes through keys in the focused field, where editFractions sets the text directly.
    PlanWindowDriver::typeInto(plan()->CourseNumF(), QStringLiteral("30"));
    QCOMPARE(Module1::gCourse[Module1::gCourseNum].numFractions, 30);
    // Waits for a change first: the comparison with a fresh page alone would also pass if the edit
    // had altered nothing on it.
    QTRY_VERIFY(shownPage(preview()) != before);
    QTRY_COMPARE(freshPageDifference(), QString());
}

// An accepted edit paints the page once, as it now is; the controls, unchanged, stay as drawn.
void TestPreviewWindow::planEditRepaintsOnlyThePage()
{
    includeCourses(2);
    showPreview(0);
    QTRY_COMPARE(freshPageDifference(), QString());
    // Empties the queue before the counting starts, since a paint still due from showing the
    // window would spoil the exact counts.
    QCoreApplication::processEvents();
    PreviewWndw *w = preview();
    const PaintCounts paints {w->Canvas1(), w->PrintBtn(), w->PageMenu(), w->DocumentMenu(),
                              w->NumPagesText()};
    editFractions(30);
    QCOMPARE(freshPageDifference(), QString());
    // Exactly one, so an edit that led to two repaints of the page fails here as well as one that
    // led to none.
    QCOMPARE(paints.of(w->Canvas1()), 1);
    QCOMPARE(paints.of(w->PrintBtn()), 0);
    QCOMPARE(paints.of(w->PageMenu()), 0);
    QCOMPARE(paints.of(w->DocumentMenu()), 0);
    QCOMPARE(paints.of(w->NumPagesText()), 0);
}

// A hidden preview renders and paints nothing on an edit; shown again it shows the page of
// the plan as it is then.
void TestPreviewWindow::hiddenPreviewRendersNothingAndCatchesUp()
{
    includeCourses(2);
    showPreview(0);
    QTRY_COMPARE(freshPageDifference(), QString());
    QCoreApplication::processEvents();
    PreviewWndw *w = preview();
    w->hide();
    // The counts are taken after hide(), so whatever hiding itself causes is left out.
    const int renders = w->pageRenders();
    const int validated = w->validateRuns();
    const PaintCounts paints {w, w->Canvas1(), w->NumPagesText()};
    plan()->courseNFDirty = true;
    plan()->CourseNumF()->setText(QStringLiteral("30"));
    QCOMPARE(Module1::gCourse[Module1::gCourseNum].numFractions, 30);
    // Gives any work that was put off a chance to run before the counts are compared; without it
    // the checks could pass too early.
    QCoreApplication::processEvents();
    QCOMPARE(w->pageRenders(), renders);
    QCOMPARE(w->validateRuns(), validated);
    QCOMPARE(paints.of(w), 0);
    QCOMPARE(paints.of(w->Canvas1()), 0);

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_COMPARE(freshPageDifference(), QString());
}

// After an edit the preview draws the part of the page it shows, and scrolled further it
// shows the rest: each time the pixels of a new picture of the whole page.
void TestPreviewWindow::editDrawsWhatIsShownAsTheWholePage()
{
    includeCourses(2);
    showPreview(0);
    // Leaves a canvas 245 high over a page of 720, so about two thirds of the page are out of
    // sight during the edits.
    resizeContent(640, 300);
    QTRY_COMPARE(freshPageDifference(), QString());
    QCoreApplication::processEvents();
    PreviewWndw *w = preview();
    // Edit after edit, each drawing only what changed on the page kept.
    for (const int fractions : {30, 12, 7})
        editFractions(fractions);
    QVERIFY2(freshPageDifference().isEmpty(),
             qPrintable(QStringLiteral("the top of the page: ") + freshPageDifference()));
    QScrollBar *bar = w->ScrollBarV();
    bar->setFocus();
    // End moves the bar to 720 - 245 = 475, which brings up a part of the page that was hidden
    // while all three edits were made.
    QTest::keyClick(bar, Qt::Key_End);
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY2(freshPageDifference().isEmpty(),
             qPrintable(QStringLiteral("the foot of the page: ") + freshPageDifference()));
}

// Edit after edit the preview draws anew only what changed on its page, and shows each time
// the pixels of a picture of the whole page drawn afresh.
void TestPreviewWindow::editsShowWhatAFreshPageShows_data()
{
    QTest::addColumn<int>("document");
    QTest::newRow("plan report") << int(Printing::kPlanReportDocument);
    QTest::newRow("course comparison") << int(Printing::kCompareCoursesDocument);
}

void TestPreviewWindow::editsShowWhatAFreshPageShows()
{
    QFETCH(int, document);
    includeCourses(3);
    // The second course is edited.
    PlanCore::SetActiveCourse(1);
    showPreview(document);
    // The course table and the totals in sight.
    resizeContent(640, 600);
    QTRY_COMPARE(freshPageDifference(), QString());
    QCoreApplication::processEvents();
    PreviewWndw *w = preview();
    // What the canvas shows on the screen, as painted last.
    const auto onScreen = [w] {
        // Reads the pixels from the screen, where grab() would have the widget paint itself again
        // and so hide a region that was not repainted. The canvas's corner is mapped into the
        // window because grabWindow counts from the window's own corner.
        Canvas *canvas = w->Canvas1();
        const QPoint at = canvas->mapTo(w, QPoint());
        return w->screen()
            ->grabWindow(w->winId(), at.x(), at.y(), canvas->width(), canvas->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    KLVWndw *p = plan();
    QVERIFY(bringToFront(p));
    // The steps run in this order, each on the state left by the one before, and each has to
    // change something in sight. A step that typed the value already there would fail with
    // "nothing shown changed", so a new step must be checked against its neighbours.
    const QList<std::pair<QString, std::function<void()>>> edits = {
        {QStringLiteral("fractions typed"),
         [p] { PlanWindowDriver::typeInto(p->CourseNumF(), QStringLiteral("30")); }},
        {QStringLiteral("fewer fractions typed"),
         [p] { PlanWindowDriver::typeInto(p->CourseNumF(), QStringLiteral("7")); }},
        {QStringLiteral("dose per fraction typed"),
         [p] { PlanWindowDriver::typeInto(p->CourseRxF(), QStringLiteral("350")); }},
        {QStringLiteral("course left out"),
         [p] { QTest::mouseClick(p->CourseIncludeCheckBox(), Qt::LeftButton); }},
        {QStringLiteral("course taken in again"),
         [p] { QTest::mouseClick(p->CourseIncludeCheckBox(), Qt::LeftButton); }},
        {QStringLiteral("modality chosen"),
         [p] { PlanWindowDriver::chooseRowByMouse(p->CourseTypeMenu(), 1); }},
        {QStringLiteral("modality chosen back"),
         [p] { PlanWindowDriver::chooseRowByMouse(p->CourseTypeMenu(), 0); }},
        {QStringLiteral("fractions typed after all"),
         [p] { PlanWindowDriver::typeInto(p->CourseNumF(), QStringLiteral("12")); }},
    };
    for (const auto &[name, edit] : edits) {
        const QImage before = shownPage(w);
        edit();
        QTRY_VERIFY2(shownPage(w) != before,
                     qPrintable(name + QStringLiteral(": nothing shown changed")));
        QCoreApplication::processEvents();
        QVERIFY2(freshPageDifference().isEmpty(),
                 qPrintable(name + QStringLiteral(": ") + freshPageDifference()));
        // The canvas is wider than the page, 625 against 540 pixels, so this rectangle limits both
        // the screen's picture and the fresh page to the area being compared.
        const QRect onPage = shownPage(w).rect();
        // At 72 dots per inch a point is one pixel, so 72 times the ratio matches the screen: at
        // ratio 2, 144 dpi gives 1080 x 1440 pixels for the page. The crop starts at the top
        // because the bar has not been moved.
        const QImage page
            = Printing::renderPageToImage(Printing::documentProducer(Module1::gWhichPreview), 1,
                                          72 * w->devicePixelRatioF())
                  .convertToFormat(QImage::Format_RGB32)
                  .copy(onPage);
        // Waits because the screen may show a paint a little later than the widget has made it.
        QTRY_VERIFY2(firstPixelDifference(onScreen().copy(onPage), page).isEmpty(),
                     qPrintable(name + QStringLiteral(": the screen differs from a fresh page")));
    }
}

// The page is drawn as the plan stands when the event that changed it has ended, not as it
// stood when the preview was told.
void TestPreviewWindow::changeLaterInTheSameEventIsShown()
{
    includeCourses(2);
    showPreview(Printing::kPlanReportDocument);
    QTRY_COMPARE(freshPageDifference(), QString());
    QCoreApplication::processEvents();
    PreviewWndw *w = preview();
    const QImage before = shownPage(w);
    Module1::gPatient.name = QStringLiteral("Ada Lovelace");
    // Posted between the two changes on purpose. A preview that drew its page here would show the
    // new name with the old ID, and no second notice follows to correct that.
    PlanNotices::post(PlanNotices::Patient);
    Module1::gPatient.ID = QStringLiteral("A-1815");
    QTRY_VERIFY(shownPage(w) != before);
    QCoreApplication::processEvents();
    QVERIFY2(freshPageDifference().isEmpty(),
             qPrintable(QStringLiteral("the preview shows the page half changed: ")
                        + freshPageDifference()));
}

void TestPreviewWindow::pageIsTheSameWithoutCaches_data()
{
    // True switches the caches off for the later edits; false leaves them on but empties them
    // first.
    QTest::addColumn<bool>("off");
    QTest::newRow("caches off") << true;
    QTest::newRow("caches reset") << false;
}

// An edit shows the same pixels with the caches off, or just reset, as with them on.
void TestPreviewWindow::pageIsTheSameWithoutCaches()
{
    QFETCH(bool, off);
    const CachesSwitched caches(true);
    includeCourses(3);
    showPreview(Printing::kPlanReportDocument);
    resizeContent(640, 600);
    QTRY_COMPARE(freshPageDifference(), QString());
    PreviewWndw *w = preview();
    editFractions(30);
    QTRY_COMPARE(freshPageDifference(), QString());
    const QImage withCaches = shownPage(w);
    // Another value in between makes the later 30 a real change. Setting 30 twice in a row would
    // leave the page as it was and test nothing.
    editFractions(12);
    QTRY_VERIFY(shownPage(w) != withCaches);
    if (off)
        KeptCaches::setEnabledForTesting(false);
    else
        KeptCaches::resetAll();
    editFractions(30);
    QTRY_COMPARE(firstPixelDifference(shownPage(w), withCaches), QString());
    // And edit after edit.
    editFractions(7);
    QTRY_COMPARE(freshPageDifference(), QString());
    editFractions(30);
    QTRY_COMPARE(firstPixelDifference(shownPage(w), withCaches), QString());
}

// A preview of the patient list does no display work for a plan edit; a new patient list
// repaints it.
void TestPreviewWindow::patientListIgnoresPlanEdits()
{
    includeCourses(2);
    showPreview(Printing::kPatientDatabaseDocument);
    QTRY_COMPARE(freshPageDifference(), QString());
    QCoreApplication::processEvents();
    Canvas *canvas = preview()->Canvas1();
    const PaintCounts paints {canvas, preview()->NumPagesText(), preview()->PageMenu()};
    // Changes the plan while the preview shows a document that does not depend on it.
    includeCourses(3);
    QCoreApplication::processEvents();
    QCOMPARE(paints.of(canvas), 0);
    QCOMPARE(paints.of(preview()->NumPagesText()), 0);
    QCOMPARE(paints.of(preview()->PageMenu()), 0);
    // The same counters must now rise, which shows that the zeros above came from no painting and
    // not from counters that had stopped working.
    PlanNotices::post(PlanNotices::PatientList);
    QTRY_VERIFY(paints.of(canvas) > 0);
    QCOMPARE(freshPageDifference(), QString());
}

// Closing the plot window leaves its page: the preview still shows the header over the plot.
void TestPreviewWindow::graphsPageOutlivesThePlotWindow()
{
    // The plot window is really shown and then destroyed, so the graphs page has to be drawn
    // without it.
    QVERIFY(bringToFront(PlotWndw::instance()));
    PlotWndw::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!PlotWndw::exists());
    showPreview(Printing::kGraphsDocument);
    QTRY_COMPARE(freshPageDifference(), QString());
    // The header's lines lie in the top 80 points of the page.
    const QImage page = shown();
    const qreal ratio = page.devicePixelRatio();
    const QImage header = page.copy(0, 0, page.width(), int(80 * ratio));
    int ink = 0;
    // Adds one for each pixel darker than the middle of the lightness scale of 0 to 255. More than
    // 100 of them count as text; an empty white strip gives 0.
    for (int y = 0; y < header.height(); ++y)
        for (int x = 0; x < header.width(); ++x)
            ink += header.pixelColor(x, y).lightness() < 128;
    QVERIFY2(ink > 100, "the graphs page shows no header");
}

// A redraw of the hidden plot window (the tolerance window's axis switch) shows the graphs
// page as it now is.
void TestPreviewWindow::graphsPageFollowsAHiddenPlotWindow()
{
    // Makes the window without showing it; the check further down confirms that it stayed hidden
    // throughout.
    PlotWndw *plots = PlotWndw::instance();
    showPreview(Printing::kGraphsDocument);
    QTRY_COMPARE(freshPageDifference(), QString());
    QCoreApplication::processEvents();
    const QImage before = shownPage(preview());
    // Another plot than the one shown (a plan reopened at start-up brings its own).
    Module1::gWhichPlot = Module1::gWhichPlot == 3 ? 1 : 3;
    PlanNotices::post(PlanNotices::PlotSettings);
    QTRY_VERIFY(shownPage(preview()) != before);
    QCOMPARE(freshPageDifference(), QString());
    QVERIFY(!plots->isVisible());
    // cleanup deals with the preview alone, so the plot window made here is closed and deleted
    // here.
    plots->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPreviewWindow::previewButtonShowsThePlan()
{
    includeCourses(5);
    // Starts from another document, so the button has to switch back to the plan and not merely
    // open the window.
    Module1::gWhichPreview = Printing::kCalendarDocument;
    QVERIFY(bringToFront(plan()));
    QTest::mouseClick(plan()->PreviewBtn(), Qt::LeftButton);
    QVERIFY(preview()->isVisible());
    QCOMPARE(Module1::gWhichPreview, qint32(Printing::kPlanReportDocument));
    QCOMPARE(preview()->DocumentMenu()->currentIndex(), 0);
    QCOMPARE(items(preview()->PageMenu()), QStringList({"1", "2"}));
}

void TestPreviewWindow::positionIsStoredAndComesBack()
{
    showPreview(0);
    QRect g = preview()->geometry();
    g.moveTopLeft(QPoint(123, 145));
    preview()->setGeometry(g);
    // The move is reported by the window system, perhaps only after events have run, so the first
    // check waits. Once the top has arrived the left is there too, as both come from the same
    // move.
    QTRY_COMPARE(Module1::gWindowsStates.PreviewWndwTop, 145);
    QCOMPARE(Module1::gWindowsStates.PreviewWndwLeft, 123);
    preview()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!PreviewWndw::exists());
    // This call makes a new window, and its position is already restored before it is ever shown.
    QCOMPARE(preview()->geometry().topLeft(), QPoint(123, 145));
    // A stored top of 0 leaves the top alone; the left still applies.
    preview()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Stored after the old window is gone, since a living one writes its own position into the
    // same fields.
    Module1::gWindowsStates.PreviewWndwTop = 0;
    Module1::gWindowsStates.PreviewWndwLeft = 77;
    QCOMPARE(preview()->geometry().left(), 77);
    // The top must not be the 145 of the window before, whose stored value was replaced by 0.
    QVERIFY(preview()->geometry().top() != 145);
}

// The class is declared with Q_OBJECT in a .cpp file, so the file that moc makes for it is
// included below, after the full class definition.
KALVORA_TEST(TestPreviewWindow)
#include "tst_preview.moc"

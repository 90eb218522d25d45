#include "common/PaintCounts.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/MenuBar.h"
#include "app/Printing.h"
#include "files/PlanFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/WindowHooks.h"
#include "plots/PlotWndw.h"
#include "plots/core/PlotFrame.h"
#include "plots/core/PlotRefresh.h"
#include "plots/core/PlotTypes.h"
#include "printing/core/PageProducers.h"
#include "scheduling/TreatmentDays.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

PlotWndw *w()
{
    return PlotWndw::instance();
}

void closeWindow()
{
    if (PlotWndw::exists()) {
        PlotWndw::instance()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Makes the window's content area width x height.
void resizeContent(int width, int height)
{
    QWidget *content = w()->centralWidget();
    w()->resize(w()->size() + QSize(width, height) - content->size());
    QCoreApplication::processEvents();
}

QStringList checkedCaptions(const QString &menuName)
{
    QStringList out;
    w()->updateMenus();
    for (QAction *a : PlotMenuBar::instance()->menu(menuName)->actions())
        if (a->isChecked())
            out.append(a->text());
    return out;
}

// The plot drawn directly at the canvas's size over its background, on a picture wide enough
// that no frame is kept for it.
QImage drawnDirectly(qint32 type, QSize size)
{
    QImage image(size.width() + 1, size.height(), QImage::Format_RGB32);
    image.fill(w()->Canvas1()->palette().color(w()->Canvas1()->backgroundRole()));
    {
        QPainter g(&image);
        PlotCore::drawPlot(type, g, 0, 0, size.width(), size.height());
    }
    return image.copy(QRect(QPoint(), size));
}

QImage shownPlot()
{
    return w()->Canvas1()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// An edit of the plan's course: fewer fractions, lower totals.
void editPlan()
{
    RegimenClass &c = Module1::gCourse[0];
    c.numFractions = 25;
    Module1::CalcCourseDays(c);
    Module1::gAcuteBED = 60;
    Module1::gLateBED = 90;
}

int nonWhite(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) != QColor(Qt::white);
    return n;
}

} // namespace

class TestPlotWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { closeWindow(); }
    void opensHiddenWithItsControls();
    void codeSelectionIsNoChoice();
    void userChoosesAPlot_data();
    void userChoosesAPlot();
    void resizingFollowsTheWindow();
    void paintRecordsTheCanvasSize();
    void refreshWhileHiddenKeepsItHidden();
    void menusAreFilledOncePerWindow();
    void sizeMenu_data();
    void sizeMenu();
    void fontMenu();
    void settingsButton();
    void settingsFileButtons_data();
    void settingsFileButtons();
    void pageProducerLivesWithTheWindow();
    void printedPageShowsThePlot();
    void everyPlotOnTheCanvas_data();
    void everyPlotOnTheCanvas();
    void editKeepsThePixelsOfEveryPlot_data();
    void editKeepsThePixelsOfEveryPlot();
    void repaintKeepsTheFrame();
    void hiddenWindowPaintsNothingAndCatchesUp();
};

void TestPlotWindow::init()
{
    closeWindow();
    Module1::InitGlobals();
    WindowHooks::clearWindows();
    RegimenClass &c = Module1::gCourse[0];
    c.include = true;
    Module1::CalcCourseDays(c);
    Module1::gAcuteBED = 72;
    Module1::gLateBED = 100;
}

void TestPlotWindow::opensHiddenWithItsControls()
{
    Module1::gWhichPlot = 3;
    QVERIFY(!PlotWndw::exists());
    PlotWndw *win = w();
    QVERIFY(!win->isVisible());
    QCOMPARE(win->windowTitle(), QStringLiteral("Graphs"));
    QCOMPARE(win->centralWidget()->size(), QSize(490, 560));
    QCOMPARE(win->centralWidget()->minimumSize(), QSize(490, 560));
    QCOMPARE(win->DocumentMenu()->count(), 10);
    QCOMPARE(win->DocumentMenu()->itemText(0), QStringLiteral("Single Courses Equivalent to IMR"));
    QCOMPARE(win->DocumentMenu()->currentIndex(), 3);
    QCOMPARE(win->CanvasSize()->text(), QStringLiteral("450x450"));
    QCOMPARE(win->SettingsBtn()->text(), QStringLiteral("Settings..."));
    QVERIFY(bool(WindowHooks::plot().updatePlots));
}

void TestPlotWindow::codeSelectionIsNoChoice()
{
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    const int runs = w()->updatePlotsRuns();
    Module1::gWhichPlot = 2;
    w()->UpdateMenu();
    w()->DocumentMenu()->setCurrentIndex(4); // as code would, no press first
    QCOMPARE(Module1::gWhichPlot, 2);
    QCOMPARE(w()->updatePlotsRuns(), runs);
}

void TestPlotWindow::userChoosesAPlot_data()
{
    QTest::addColumn<int>("from");
    for (int i = 0; i < 9; ++i)
        QTest::newRow(qPrintable(PlotCore::plotNames()[i + 1])) << i;
}

void TestPlotWindow::userChoosesAPlot()
{
    QFETCH(int, from);
    Module1::gWhichPlot = from;
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    w()->DocumentMenu()->setFocus();
    QTest::keyClick(w()->DocumentMenu(), Qt::Key_Down);
    QCOMPARE(Module1::gWhichPlot, from + 1);
    QCOMPARE(w()->DocumentMenu()->currentIndex(), from + 1);
}

void TestPlotWindow::resizingFollowsTheWindow()
{
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    resizeContent(590, 610);
    QCOMPARE(w()->Canvas1()->size(), QSize(550, 500));
    QCOMPARE(w()->CanvasSize()->text(), QStringLiteral("550x500"));
    QCOMPARE(w()->CanvasSize()->y(), 610 - 17);
    QCOMPARE(w()->GroupBoxTop()->width(), 590 - 40);
    QCOMPARE(Module1::gWindowsStates.PlotWndwWidth, 590);
    QCOMPARE(Module1::gWindowsStates.PlotWndwHeight, 610);
    // Not below the minimum.
    resizeContent(300, 300);
    QCOMPARE(w()->Canvas1()->size(), QSize(450, 450));
}

void TestPlotWindow::paintRecordsTheCanvasSize()
{
    QCOMPARE(Module1::gPlotWidth, 500);
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    resizeContent(590, 610);
    w()->Canvas1()->grab();
    QCOMPARE(Module1::gPlotWidth, 550);
    QCOMPARE(Module1::gPlotHeight, 500);
}

void TestPlotWindow::refreshWhileHiddenKeepsItHidden()
{
    w()->UpdatePlots();
    QVERIFY(!w()->isVisible());
    const int runs = w()->updatePlotsRuns();
    Module1::UpdatePlots(); // only a shown window is refreshed
    QCOMPARE(w()->updatePlotsRuns(), runs);
    w()->show();
    Module1::UpdatePlots();
    QCOMPARE(w()->updatePlotsRuns(), runs + 1);
    QCOMPARE(w()->updateMenuRuns() > 0, true);
}

void TestPlotWindow::menusAreFilledOncePerWindow()
{
    const int fonts = int(QFontDatabase::families().size());
    for (int round = 0; round < 2; ++round) {
        w()->show();
        w()->hide();
        w()->show();
        w()->UpdateMenu();
        QMenu *font = PlotMenuBar::instance()->menu(QStringLiteral("FontMenu"));
        QMenu *size = PlotMenuBar::instance()->menu(QStringLiteral("SizeMenu"));
        QCOMPARE(font->actions().size(), fonts + 1);
        QCOMPARE(font->actions().first()->text(), QStringLiteral("System"));
        QCOMPARE(size->actions().size(), 12);
        QCOMPARE(size->actions().first()->text(), QStringLiteral("Standard"));
        QCOMPARE(size->actions().last()->text(), QStringLiteral("30"));
        closeWindow(); // a new window builds them afresh, not twice
        QCOMPARE(font->actions().size(), 1);
        QCOMPARE(font->actions().first()->text(), QStringLiteral("FontName"));
    }
}

void TestPlotWindow::sizeMenu_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("checked");
    QTest::newRow("Standard") << 0 << QStringLiteral("Standard");
    QTest::newRow("14") << 6 << QStringLiteral("14");
    QTest::newRow("30") << 11 << QStringLiteral("30");
}

void TestPlotWindow::sizeMenu()
{
    QFETCH(int, index);
    QFETCH(QString, checked);
    Module1::gFontSizeIndex = 3;
    w()->show();
    const int runs = w()->updatePlotsRuns();
    QVERIFY(w()->handleMenuItem(QStringLiteral("SizeFontSize"), index));
    QCOMPARE(Module1::gFontSizeIndex, index);
    QCOMPARE(checkedCaptions(QStringLiteral("SizeMenu")), QStringList {checked});
    QCOMPARE(w()->updatePlotsRuns(), runs + 1);
}

void TestPlotWindow::fontMenu()
{
    const QStringList fonts = QFontDatabase::families();
    QVERIFY(!fonts.isEmpty());
    w()->show();
    QVERIFY(w()->handleMenuItem(QStringLiteral("FontFontName"), 1));
    QCOMPARE(Module1::gFontName, fonts[0]);
    QVERIFY(checkedCaptions(QStringLiteral("FontMenu")).contains(MenuBar::escapeText(fonts[0])));
    QVERIFY(w()->handleMenuItem(QStringLiteral("FontFontName"), 0));
    QCOMPARE(Module1::gFontName, QStringLiteral("System"));
    QCOMPARE(checkedCaptions(QStringLiteral("FontMenu")), QStringList {QStringLiteral("System")});
    // An index beyond the menu falls back to the system font.
    QVERIFY(w()->handleMenuItem(QStringLiteral("FontFontName"), int(fonts.size()) + 5));
    QCOMPARE(Module1::gFontName, QStringLiteral("System"));
}

void TestPlotWindow::settingsButton()
{
    w()->show();
    const int runs = w()->updatePlotsRuns();
    // Answered as soon as the dialog's own event loop runs.
    QString shown;
    QWidget *parent = nullptr;
    QTimer::singleShot(0, w(), [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        shown = dialog->objectName();
        parent = dialog->parentWidget();
        auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("CancelButton"));
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    QTest::mouseClick(w()->SettingsBtn(), Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("PlotSettingsWndw"));
    QCOMPARE(parent, static_cast<QWidget *>(w()));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(w()->updatePlotsRuns() > runs);
}

void TestPlotWindow::settingsFileButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("data points") << QStringLiteral("DataButton");
    QTest::newRow("background picture") << QStringLiteral("PictureButton");
}

// The dialog's file buttons ask the program's open dialog and load what it names.
void TestPlotWindow::settingsFileButtons()
{
    QFETCH(QString, button);
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("survival.txt"));
    QFile file(data);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("// dose\tSF\n500\t0.1\n1000\t0.01\n");
    file.close();
    const QString picture = folder.filePath(QStringLiteral("backdrop.png"));
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(picture));

    int asked = 0;
    WindowHooks::plan().openDialog = [&](const SaveDialogRequest &) {
        ++asked;
        return button == QLatin1String("DataButton") ? data : picture;
    };
    WindowHooks::messages().ask = [](const Msg::Request &) { return 1; };
    w()->show();
    QTimer::singleShot(0, w(), [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("OKButton")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(w()->SettingsBtn(), Qt::LeftButton);
    WindowHooks::plan() = {};
    WindowHooks::messages() = {};
    QCOMPARE(asked, 1);
    if (button == QLatin1String("DataButton")) {
        QCOMPARE(Module1::gXData, QList<double>({500, 1000}));
        QCOMPARE(Module1::gYData, QList<double>({0.1, 0.01}));
    } else {
        QCOMPARE(Module1::gBkgPicture.size(), QSize(30, 20));
    }
}

void TestPlotWindow::pageProducerLivesWithTheWindow()
{
    w();
    QVERIFY(Printing::windowProducer(Printing::kPlotWindow).isValid());
    QVERIFY(Printing::documentProducer(Printing::kGraphsDocument).isValid());
    closeWindow();
    QVERIFY(!PlotWndw::exists());
    QVERIFY(!Printing::documentProducer(Printing::kGraphsDocument).isValid());
    QVERIFY(!WindowHooks::plot().updatePlots);
}

// The window prints one page, the plot on it at the canvas's last painted size.
void TestPlotWindow::printedPageShowsThePlot()
{
    Module1::gWhichPlot = 1;
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    w()->Canvas1()->grab();
    QCOMPARE(Module1::GetNumPages(w()), 1);
    const QImage page
        = Printing::renderPageToImage(Printing::windowProducer(Printing::kPlotWindow), 1, 72);
    QVERIFY(!page.isNull());
    page.save(picturePath(QStringLiteral("plot-page.png")));
    // The middle of the page lies inside the 450 x 450 plot and shows its curves and grid.
    const QImage middle = page.copy(page.width() / 2 - 100, page.height() / 2 - 100, 200, 200);
    QVERIFY2(nonWhite(middle) > 1000, "the page shows no plot");
}

void TestPlotWindow::everyPlotOnTheCanvas_data()
{
    QTest::addColumn<int>("type");
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8})
        QTest::newRow(qPrintable(PlotCore::plotNames()[type])) << type;
}

void TestPlotWindow::everyPlotOnTheCanvas()
{
    QFETCH(int, type);
    Module1::gWhichPlot = type;
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    w()->UpdateMenu();
    const QImage window = w()->grab().toImage();
    window.save(picturePath(QStringLiteral("plot-window-%1.png").arg(type)));
    const QImage canvas = w()->Canvas1()->grab().toImage();
    QVERIFY2(nonWhite(canvas) > 2000, "the canvas shows no plot");
    QCOMPARE(w()->DocumentMenu()->currentText(), PlotCore::plotNames()[type]);
}

void TestPlotWindow::editKeepsThePixelsOfEveryPlot_data()
{
    QTest::addColumn<int>("type");
    for (int type = 0; type < PlotCore::kPlotTypes; ++type)
        QTest::newRow(qPrintable(PlotCore::plotNames()[type])) << type;
}

// The canvas shows the pixels of the plot drawn directly, before an edit and after it, when
// what does not change comes from the paint before.
void TestPlotWindow::editKeepsThePixelsOfEveryPlot()
{
    QFETCH(int, type);
    Module1::gWhichPlot = type;
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    QCoreApplication::processEvents();
    const QSize size = w()->Canvas1()->size();
    const QImage before = shownPlot();
    QVERIFY2(before == drawnDirectly(type, size), "the plot differs before the edit");
    editPlan();
    Module1::UpdatePlots();
    QCoreApplication::processEvents();
    QVERIFY2(shownPlot() == drawnDirectly(type, size), "the plot differs after the edit");
}

// The canvas painted again on the screen puts down its kept frame rather than drawing it.
void TestPlotWindow::repaintKeepsTheFrame()
{
    Module1::gWhichPlot = PlotCore::kSingleCourses;
    // A fixed dose axis: the plan's totals move the curves only.
    Module1::gPlotAutoY = false;
    Module1::gPlotLowY = 0;
    Module1::gPlotHiY = 1000;
    Module1::gPlotDivisions = 10;
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    QCoreApplication::processEvents();
    const int before = PlotCore::keptFrameDraws();
    Module1::gPlotHiY = 900; // a new axis: the frame is drawn and kept
    w()->Canvas1()->repaint();
    const int draws = PlotCore::keptFrameDraws();
    QCOMPARE(draws, before + 1);
    Module1::gAcuteBED = 65;
    w()->Canvas1()->repaint();
    QCOMPARE(PlotCore::keptFrameDraws(), draws);
}

// A hidden plot window paints nothing on a refresh; shown again it shows the plan as it is.
void TestPlotWindow::hiddenWindowPaintsNothingAndCatchesUp()
{
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    QCoreApplication::processEvents();
    w()->hide();
    const PaintCounts paints {w(), w()->Canvas1()};
    editPlan();
    Module1::UpdatePlots();
    QCoreApplication::processEvents();
    QCOMPARE(paints.of(w()), 0);
    QCOMPARE(paints.of(w()->Canvas1()), 0);
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    QVERIFY(paints.of(w()->Canvas1()) > 0);
    QVERIFY2(shownPlot() == drawnDirectly(0, w()->Canvas1()->size()), "not the plan as it is");
}

KALVORA_TEST(TestPlotWindow)
#include "tst_plot_window.moc"

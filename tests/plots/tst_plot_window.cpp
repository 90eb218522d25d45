#include "common/CachesSwitched.h"
#include "common/PaintCounts.h"
#include "common/ShownPixels.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "files/PlanFiles.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "model/WindowHooks.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "plots/PlotWndw.h"
#include "plots/core/PlotPictures.h"
#include "plots/core/PlotTypes.h"
#include "printing/core/PageProducers.h"
#include "scheduling/TreatmentDays.h"
#include "widgets/MenuBar.h"
#include "widgets/Printing.h"
#include "widgets/Shell.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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

// Counts the notices of a change while it lives: what the preview, among the windows, hears.
struct NoticeCount
{
    NoticeCount()
    {
        m_connection = QObject::connect(&PlanNotices::Notices::instance(),
                                        &PlanNotices::Notices::planChanged,
                                        [this](PlanNotices::Parts) { ++count; });
    }
    ~NoticeCount() { QObject::disconnect(m_connection); }
    NoticeCount(const NoticeCount &) = delete;
    NoticeCount &operator=(const NoticeCount &) = delete;
    int count = 0;

private:
    QMetaObject::Connection m_connection;
};

// Shows the window and lets its first paints pass.
bool showSettled()
{
    w()->show();
    if (!QTest::qWaitForWindowExposed(w()))
        return false;
    QCoreApplication::processEvents();
    return true;
}

// Writes the files the file dialogs are answered with: a data-point file and a picture.
struct DialogFiles
{
    DialogFiles()
    {
        QFile file(data);
        if (file.open(QIODevice::WriteOnly))
            file.write("// dose\tSF\n500\t0.1\n1000\t0.01\n");
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.save(picture);
        QFile settings(savedSettings);
        if (settings.open(QIODevice::WriteOnly))
            settings.write("KLVPictureSettings\nUnknown\n7\n8\n90\n100\n1\n1\n0\n0\n");
    }
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("survival.txt"));
    const QString picture = folder.filePath(QStringLiteral("backdrop.png"));
    const QString savedSettings = folder.filePath(QStringLiteral("saved_KLVPictureSettings.txt"));
    const QString newSettings = folder.filePath(QStringLiteral("new_KLVPictureSettings.txt"));
};

// Clicks a button of the plot settings dialog that the window's Settings button opens, then
// its OK button.
void clickInSettings(const QString &button)
{
    QTimer::singleShot(0, w(), [button] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("OKButton")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(w()->SettingsBtn(), Qt::LeftButton);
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

// The plot drawn afresh, nothing kept from the paints before.
QImage freshPlot()
{
    KeptCaches::resetAll();
    return drawnDirectly(Module1::gWhichPlot, w()->Canvas1()->size());
}

// Where the canvas's pixels on the screen differ from the plot drawn afresh; empty when they
// are the same. The platform may ask for the paint a little later: it is waited for with a
// drawing that keeps no frame, before the fresh one drops every cache. A whole paint after it
// keeps the frame and what the canvas shows again, so the next change starts from them.
QString shownDiffersFromFresh()
{
    QWidget *canvas = w()->Canvas1();
    QCoreApplication::processEvents();
    const QImage direct = drawnDirectly(Module1::gWhichPlot, canvas->size());
    (void)QTest::qWaitFor([&] { return shownPixels(canvas) == direct; }, 2000);
    const QImage shown = shownPixels(canvas);
    const QImage fresh = freshPlot();
    const QString difference = firstPixelDifference(shown, fresh);
    if (!difference.isEmpty()) {
        shown.save(picturePath(QStringLiteral("plot-shown.png")));
        fresh.save(picturePath(QStringLiteral("plot-fresh.png")));
    }
    canvas->repaint();
    return difference;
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

// The course shown: 30 fractions of 200 cGy, the dose per fraction held, so typed numbers of
// fractions change the totals.
void showHeldDosePerFractionCourse(KLVWndw *plan)
{
    RegimenClass &course = Module1::gCourse[Module1::gCourseNum];
    course.type = kEBRT;
    course.include = true;
    course.numFractions = 30;
    course.RxFrac = 200;
    course.totalDose = 6000;
    course.EBRTLockedField = kLockDosePerFraction;
    Module1::CalcCourseDays(course);
    plan->UpdateAllTreatment();
    plan->HandleTRChanged();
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
    void frameHasCloseAndMinimiseOnly();
    void codeSelectionIsNoChoice();
    void userChoosesAPlot_data();
    void userChoosesAPlot();
    void accessibleChoiceDrawsThePlot();
    void menuNamesThePlotDrawn_data();
    void menuNamesThePlotDrawn();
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
    void settingsFileButtonsShowTheFileDialogs_data();
    void settingsFileButtonsShowTheFileDialogs();
    void pageOutlivesTheWindow();
    void printedPageShowsThePlot();
    void everyPlotOnTheCanvas_data();
    void everyPlotOnTheCanvas();
    void editKeepsThePixelsOfEveryPlot_data();
    void editKeepsThePixelsOfEveryPlot();
    void axisSettingsAndEditsShowTheFreshPlot_data();
    void axisSettingsAndEditsShowTheFreshPlot();
    void editShowsTheSamePixelsWithCachesOff_data();
    void editShowsTheSamePixelsWithCachesOff();
    void hiddenWindowPaintsNothingAndCatchesUp();
    void planEditsShowWhatAFreshPlotShows_data();
    void planEditsShowWhatAFreshPlotShows();
    void screenShowsWhatAFreshPlotShows_data();
    void screenShowsWhatAFreshPlotShows();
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
    QVERIFY(bool(WindowHooks::plot().position.geometry));
}

void TestPlotWindow::frameHasCloseAndMinimiseOnly()
{
    const Qt::WindowFlags flags = w()->windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint); // else the platform adds its own buttons
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));
}

// UpdateMenu selects the plot in the menu and does nothing else.
void TestPlotWindow::codeSelectionIsNoChoice()
{
    Module1::gWhichPreview = Printing::kGraphsDocument;
    QVERIFY(showSettled());
    const NoticeCount notices;
    PaintCounts paints {w()->Canvas1()};
    Module1::gWhichPlot = 2;
    w()->UpdateMenu();
    QCoreApplication::processEvents();
    QCOMPARE(w()->DocumentMenu()->currentIndex(), 2);
    QCOMPARE(Module1::gWhichPlot, 2);
    // No redraw: the count is the behaviour.
    QCOMPARE(paints.of(w()->Canvas1()), 0);
    QCOMPARE(notices.count, 0);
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

// A screen reader opens the menu through its accessible action and picks in the list: no
// press on the menu itself, and still the plot chosen is drawn.
void TestPlotWindow::accessibleChoiceDrawsThePlot()
{
    Module1::gWhichPlot = 1;
    Module1::gWhichPreview = Printing::kGraphsDocument;
    QVERIFY(showSettled());
    const NoticeCount notices;
    PaintCounts paints {w()->Canvas1()};
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(w()->DocumentMenu());
    QVERIFY(menu && menu->actionInterface());
    QVERIFY(menu->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
    menu->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QAbstractItemView *list = w()->DocumentMenu()->view();
    QTRY_VERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(w()->DocumentMenu()->currentIndex(), 2);
    QCOMPARE(Module1::gWhichPlot, 2);
    QCOMPARE(notices.count, 1);
    QTRY_VERIFY(paints.of(w()->Canvas1()) > 0);
}

void TestPlotWindow::menuNamesThePlotDrawn_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("graphs button, window shown") << QStringLiteral("button, shown");
    QTest::newRow("graphs button, window hidden") << QStringLiteral("button, hidden");
    QTest::newRow("redraw while hidden") << QStringLiteral("redraw, hidden");
}

// Whoever sets the plot, the menu names the plot that the canvas draws.
void TestPlotWindow::menuNamesThePlotDrawn()
{
    QFETCH(QString, how);
    Module1::gWhichPlot = 3;
    w()->UpdateMenu();
    if (how == QLatin1String("button, shown"))
        QVERIFY(showSettled());
    // As the tolerance window's Graphs button does.
    Module1::gPlotAutoX = Module1::gPlotAutoY = true;
    Module1::gWhichPlot = PlotCore::kNtcp;
    if (how.startsWith(QLatin1String("button")))
        Shell::showInFront(Shell::Window::Plots);
    PlanNotices::post(PlanNotices::PlotSettings);
    QCOMPARE(w()->isVisible(), how.startsWith(QLatin1String("button")));
    // A hidden window catches up when it is shown.
    if (!w()->isVisible())
        QVERIFY(showSettled());
    QCOMPARE(w()->DocumentMenu()->currentIndex(), int(PlotCore::kNtcp));
    QCOMPARE(w()->DocumentMenu()->currentText(),
             QStringLiteral("Normal Tissue Complication Probability"));
    QCOMPARE(Module1::gWhichPlot, int(PlotCore::kNtcp));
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
    // A hidden window does no display work: no refresh reaches it.
    const int runs = w()->updatePlotsRuns();
    PlanNotices::post(PlanNotices::kAll); // only a shown window is refreshed
    QCOMPARE(w()->updatePlotsRuns(), runs);
    QVERIFY(!w()->isVisible());
    QVERIFY(showSettled());
    editPlan();
    PlanNotices::post(PlanNotices::kAll);
    QCOMPARE(shownDiffersFromFresh(), QString());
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
    QVERIFY(showSettled());
    QVERIFY(w()->handleMenuItem(QStringLiteral("SizeFontSize"), index));
    QCOMPARE(Module1::gFontSizeIndex, index);
    QCOMPARE(checkedCaptions(QStringLiteral("SizeMenu")), QStringList {checked});
    QCOMPARE(shownDiffersFromFresh(), QString());
}

void TestPlotWindow::fontMenu()
{
    const QStringList fonts = QFontDatabase::families();
    QVERIFY(!fonts.isEmpty());
    QVERIFY(showSettled());
    QVERIFY(w()->handleMenuItem(QStringLiteral("FontFontName"), 1));
    QCOMPARE(Module1::gFontName, fonts[0]);
    QVERIFY(checkedCaptions(QStringLiteral("FontMenu")).contains(MenuBar::escapeText(fonts[0])));
    QCOMPARE(shownDiffersFromFresh(), QString());
    QVERIFY(w()->handleMenuItem(QStringLiteral("FontFontName"), 0));
    QCOMPARE(Module1::gFontName, QStringLiteral("System"));
    QCOMPARE(checkedCaptions(QStringLiteral("FontMenu")), QStringList {QStringLiteral("System")});
    // An index beyond the menu falls back to the system font.
    QVERIFY(w()->handleMenuItem(QStringLiteral("FontFontName"), int(fonts.size()) + 5));
    QCOMPARE(Module1::gFontName, QStringLiteral("System"));
}

void TestPlotWindow::settingsButton()
{
    Module1::gWhichPlot = PlotCore::kSingleCourses;
    QVERIFY(showSettled());
    // Changed behind the window's back: the settings dialog closed, the window shows it.
    Module1::gPlotXminor = !Module1::gPlotXminor;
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
    QCOMPARE(shownDiffersFromFresh(), QString());
}

void TestPlotWindow::settingsFileButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("filter");
    // clang-format off
    QTest::newRow("data points")           << "DataButton" << false
        << "Select a data points file" << "Open a tab delimited data points file..."
        << "text (*)";
    QTest::newRow("background picture")    << "PictureButton" << false
        << "Open a background picture" << "Open a background picture"
        << ImageTypes::NameFilter();
    QTest::newRow("save picture settings") << "PictureSaveSettings" << true
        << "Save Picture Settings File" << "Save plot background picture settings as..."
        << "text (*)";
    QTest::newRow("load picture settings") << "PictureLoadSettings" << false
        << "Open picture settings" << "Open picture settings"
        << "text (*)";
    // clang-format on
}

// The dialog's file buttons ask the program's open or save dialog and use what it names.
void TestPlotWindow::settingsFileButtons()
{
    QFETCH(QString, button);
    QFETCH(bool, save);
    const DialogFiles files;
    QList<SaveDialogRequest> opened, saved;
    WindowHooks::plan().openDialog = [&](const SaveDialogRequest &r) {
        opened << r;
        return button == QLatin1String("DataButton")   ? files.data
            : button == QLatin1String("PictureButton") ? files.picture
                                                       : files.savedSettings;
    };
    WindowHooks::plan().saveDialog = [&](const SaveDialogRequest &r) {
        saved << r;
        return files.newSettings;
    };
    WindowHooks::messages().ask = [](const Msg::Request &) { return 1; };
    w()->show();
    clickInSettings(button);
    WindowHooks::plan() = {};
    WindowHooks::messages() = {};
    QCOMPARE(opened.size(), save ? 0 : 1);
    QCOMPARE(saved.size(), save ? 1 : 0);
    const SaveDialogRequest r = save ? saved.value(0) : opened.value(0);
    QTEST(r.title, "title");
    QTEST(r.prompt, "prompt");
    QTEST(r.filter(), "filter");
    if (button == QLatin1String("DataButton")) {
        QCOMPARE(Module1::gXData, QList<double>({500, 1000}));
        QCOMPARE(Module1::gYData, QList<double>({0.1, 0.01}));
    } else if (button == QLatin1String("PictureButton")) {
        QCOMPARE(Module1::gBkgPicture.size(), QSize(30, 20));
    } else if (save) {
        QCOMPARE(r.suggestedName, QStringLiteral("Unknown_KLVPictureSettings.txt"));
        QVERIFY(QFile::exists(files.newSettings));
    } else {
        QCOMPARE(Module1::gSrcLeft, 7);
    }
}

void TestPlotWindow::settingsFileButtonsShowTheFileDialogs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("filters");
    const QStringList text {QStringLiteral("text (*)")};
    // clang-format off
    QTest::newRow("data points")           << "DataButton"          << "Select a data points file"
                                           << text;
    QTest::newRow("background picture")    << "PictureButton"       << "Open a background picture"
                                           << QStringList {ImageTypes::NameFilter()};
    QTest::newRow("save picture settings") << "PictureSaveSettings" << "Save Picture Settings File"
                                           << text;
    QTest::newRow("load picture settings") << "PictureLoadSettings" << "Open picture settings"
                                           << text;
    // clang-format on
}

// The buttons reach the file dialogs that the plan window shows, and the file typed there is
// used.
void TestPlotWindow::settingsFileButtonsShowTheFileDialogs()
{
    QFETCH(QString, button);
    QVERIFY(PlanWindowDriver::openWindow());
    const DialogFiles files;
    const bool save = button == QLatin1String("PictureSaveSettings");
    const QString answer = button == QLatin1String("DataButton") ? files.data
        : button == QLatin1String("PictureButton")               ? files.picture
        : save                                                   ? files.newSettings
                                                                 : files.savedSettings;
    QString title;
    QStringList filters;
    // Waits for the file dialog over the settings dialog; the guard ends the wait with the test.
    QObject guard;
    int tries = 0;
    std::function<void()> answerFileDialog = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++tries < 500)
                QTimer::singleShot(10, &guard, answerFileDialog);
            return;
        }
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(answer);
        QTest::keyClick(name, Qt::Key_Return);
    };
    QTimer::singleShot(0, &guard, answerFileDialog);
    w()->show();
    clickInSettings(button);
    PlanWindowDriver::closeWindow();
    Msg::setHandler(nullptr);
    QTEST(title, "title");
    QTEST(filters, "filters");
    if (button == QLatin1String("DataButton"))
        QCOMPARE(Module1::gXData, QList<double>({500, 1000}));
    else if (button == QLatin1String("PictureButton"))
        QCOMPARE(Module1::gBkgPicture.size(), QSize(30, 20));
    else if (save)
        QVERIFY(QFile::exists(files.newSettings));
    else
        QCOMPARE(Module1::gSrcLeft, 7);
}

// The graphs page draws from the plan and the plot settings alone: the preview shows it and
// printing prints it whether or not the window is open.
void TestPlotWindow::pageOutlivesTheWindow()
{
    w();
    QVERIFY(Printing::windowProducer(Printing::kPlotWindow).isValid());
    closeWindow();
    QVERIFY(!PlotWndw::exists());
    QVERIFY(!WindowHooks::plot().position.geometry);
    const Printing::PageProducer page = Printing::documentProducer(Printing::kGraphsDocument);
    QVERIFY(page.isValid());
    Module1::gWhichPreview = Printing::kGraphsDocument;
    QVERIFY(Printing::windowProducer(Printing::kPreviewWindow).isValid());
    QCOMPARE(Module1::GetNumPages(Printing::kPreviewWindow), 1);
    const QImage image = Printing::renderPageToImage(page, 1, 72);
    QVERIFY(!image.isNull());
    const QImage middle = image.copy(image.width() / 2 - 100, image.height() / 2 - 100, 200, 200);
    QVERIFY2(nonWhite(middle) > 1000, "the page shows no plot");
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
    PlanNotices::post(PlanNotices::kAll);
    QCoreApplication::processEvents();
    QVERIFY2(shownPlot() == drawnDirectly(type, size), "the plot differs after the edit");
}

void TestPlotWindow::axisSettingsAndEditsShowTheFreshPlot_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("top of the dose axis") << QStringLiteral("top");
    QTest::newRow("dose axis divisions") << QStringLiteral("divisions");
    QTest::newRow("minor grid colour") << QStringLiteral("minor colour");
    QTest::newRow("fractions numbered") << QStringLiteral("x step");
    QTest::newRow("the plan's totals") << QStringLiteral("plan");
}

// A change of a value that only the plot's drawing reads shows on the screen as the plot drawn
// afresh shows it, whether the frame kept from the paint before stays or not.
void TestPlotWindow::axisSettingsAndEditsShowTheFreshPlot()
{
    QFETCH(QString, change);
    Module1::gWhichPlot = PlotCore::kSingleCourses;
    // A fixed dose axis: the plan's totals move the curves only.
    Module1::gPlotAutoY = false;
    Module1::gPlotLowY = 0;
    Module1::gPlotHiY = 1000;
    Module1::gPlotDivisions = 10;
    QVERIFY(showSettled());
    QCOMPARE(shownDiffersFromFresh(), QString());
    const QImage before = shownPixels(w()->Canvas1());
    if (change == QLatin1String("top"))
        Module1::gPlotHiY = 900;
    else if (change == QLatin1String("divisions"))
        Module1::gPlotDivisions = 4;
    else if (change == QLatin1String("minor colour"))
        Module1::gMinorGridColor = QColor(200, 10, 30);
    else if (change == QLatin1String("x step"))
        Module1::gPlotXmajorIncr = 10;
    else
        Module1::gAcuteBED = 65;
    PlanNotices::post(PlanNotices::kAll);
    QCOMPARE(shownDiffersFromFresh(), QString());
    QVERIFY2(shownPixels(w()->Canvas1()) != before, "the change does not show");
}

void TestPlotWindow::editShowsTheSamePixelsWithCachesOff_data()
{
    QTest::addColumn<int>("type");
    for (int type : {int(PlotCore::kSingleCourses), int(PlotCore::kBedFamily),
                     int(PlotCore::kConstEffects), int(PlotCore::kNtcp)})
        QTest::newRow(qPrintable(PlotCore::plotNames()[type])) << type;
}

// Everything drawn and computed afresh on every paint gives the pixels that the kept frames,
// fonts and course days give.
void TestPlotWindow::editShowsTheSamePixelsWithCachesOff()
{
    QFETCH(int, type);
    const auto shownAfterAnEdit = [this, type](bool cachesOn) {
        closeWindow();
        init();
        const CachesSwitched caches(cachesOn);
        Module1::gWhichPlot = type;
        if (!showSettled())
            return QImage();
        editPlan();
        PlanNotices::post(PlanNotices::kAll);
        QCoreApplication::processEvents();
        const QString difference = shownDiffersFromFresh();
        if (!difference.isEmpty())
            qWarning("caches %s: %s", cachesOn ? "on" : "off", qPrintable(difference));
        return shownPixels(w()->Canvas1());
    };
    const QImage kept = shownAfterAnEdit(true);
    const QImage afresh = shownAfterAnEdit(false);
    QVERIFY(!kept.isNull());
    QCOMPARE(firstPixelDifference(afresh, kept), QString());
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
    PlanNotices::post(PlanNotices::kAll);
    QCoreApplication::processEvents();
    QCOMPARE(paints.of(w()), 0);
    QCOMPARE(paints.of(w()->Canvas1()), 0);
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    QVERIFY(paints.of(w()->Canvas1()) > 0);
    QVERIFY2(shownPlot() == drawnDirectly(0, w()->Canvas1()->size()), "not the plan as it is");
}

void TestPlotWindow::planEditsShowWhatAFreshPlotShows_data()
{
    QTest::addColumn<int>("type");
    for (int type :
         {int(PlotCore::kSingleCourses), int(PlotCore::kBedFamily), int(PlotCore::kConstEffects),
          int(PlotCore::kLqAgainstLql), int(PlotCore::kSurvivingFraction)})
        QTest::newRow(qPrintable(PlotCore::plotNames()[type])) << type;
}

// Edits typed and clicked in the plan window: after each the plot window shows what the plot
// drawn afresh, with nothing kept from the paints before, shows.
void TestPlotWindow::planEditsShowWhatAFreshPlotShows()
{
    QFETCH(int, type);
    QVERIFY(PlanWindowDriver::openWindow());
    KLVWndw *plan = KLVWndw::instance();
    Module1::gInclProlif = true;
    Module1::gWhichPlot = type;
    showHeldDosePerFractionCourse(plan);
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    QCoreApplication::processEvents();
    QImage previous;
    const auto compare = [&](const char *step) {
        QCoreApplication::processEvents();
        const QImage shown = shownPlot();
        // Every edit moves the single course curves: the comparison is never of the same
        // picture twice.
        if (type == PlotCore::kSingleCourses)
            QVERIFY2(shown != previous, step);
        previous = shown;
        const QImage fresh = freshPlot();
        if (shown != fresh)
            shown.save(picturePath(QStringLiteral("plot-edit-shown.png")));
        QVERIFY2(shown == fresh, step);
    };
    // The plot window shown last is active: the plan window is made active to be typed in.
    plan->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(plan));
    const auto typeFractions = [&](const QString &n) {
        PlanWindowDriver::typeInto(plan->CourseNumF(), n);
        QTest::keyClick(plan->CourseNumF(), Qt::Key_Return);
    };
    compare("shown");
    typeFractions(QStringLiteral("25"));
    compare("25 fractions");
    typeFractions(QStringLiteral("34"));
    compare("34 fractions");
    QTest::mouseClick(plan->CourseBIDCheckBox(), Qt::LeftButton);
    compare("twice a day");
    typeFractions(QStringLiteral("12"));
    compare("12 fractions twice a day");
    PlanWindowDriver::chooseRowByMouse(plan->CourseTypeMenu(), 5);
    compare("another modality");
    QTest::mouseClick(plan->CourseIncludeCheckBox(), Qt::LeftButton);
    compare("course left out");
    QTest::mouseClick(plan->CourseIncludeCheckBox(), Qt::LeftButton);
    compare("course included again");
    PlanWindowDriver::closeWindow();
    Msg::setHandler(nullptr);
}

void TestPlotWindow::screenShowsWhatAFreshPlotShows_data()
{
    QTest::addColumn<int>("type");
    for (int type : {int(PlotCore::kSingleCourses), int(PlotCore::kBedFamily),
                     int(PlotCore::kConstDosePerFraction), int(PlotCore::kConstEffects),
                     int(PlotCore::kLqAgainstLql)})
        QTest::newRow(qPrintable(PlotCore::plotNames()[type])) << type;
}

// After edits, settings, partial repaints, grabs, a resize and hiding, the window's own pixels
// of the canvas are those of the plot drawn afresh, also where a paint put down only what
// changed.
void TestPlotWindow::screenShowsWhatAFreshPlotShows()
{
    QFETCH(int, type);
    QVERIFY(PlanWindowDriver::openWindow());
    KLVWndw *plan = KLVWndw::instance();
    Module1::gWhichPlot = type;
    showHeldDosePerFractionCourse(plan);
    QVERIFY(showSettled());
    QVERIFY(!shownPixels(w()->Canvas1()).isNull());
    const auto compare = [&](const char *step) {
        const QString difference = shownDiffersFromFresh();
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QLatin1String(step) + QLatin1String(": ") + difference));
    };
    const auto typeFractions = [&](const QString &n) {
        PlanWindowDriver::typeInto(plan->CourseNumF(), n);
        QTest::keyClick(plan->CourseNumF(), Qt::Key_Return);
    };
    const auto settingsChanged = [] {
        PlanNotices::post(PlanNotices::kAll);
        QCoreApplication::processEvents();
    };
    plan->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(plan));
    compare("shown");
    for (const char *n : {"25", "34", "26", "2", "40", "33"}) {
        typeFractions(QString::fromLatin1(n));
        compare(n);
    }
    // A manual dose axis keeps the frame while the curves move.
    Module1::gPlotAutoY = false;
    Module1::gPlotLowY = 0;
    Module1::gPlotHiY = 3000;
    Module1::gPlotDivisions = 6;
    settingsChanged();
    compare("manual axis");
    for (const char *n : {"10", "45", "30"}) {
        typeFractions(QString::fromLatin1(n));
        compare(n);
    }
    Module1::gAcuteHeavy = true;
    Module1::gLateDashed = true;
    settingsChanged();
    compare("heavy and dashed");
    typeFractions(QStringLiteral("20"));
    compare("heavy and dashed, 20");
    Module1::gPlotLegend = false;
    settingsChanged();
    compare("no legend");
    Module1::gPlotLegend = true;
    settingsChanged();
    compare("legend again");
    Module1::gPlotLate = false;
    settingsChanged();
    compare("acute only");
    Module1::gPlotLate = true;
    settingsChanged();
    compare("both again");
    QTest::mouseClick(plan->CourseBIDCheckBox(), Qt::LeftButton);
    compare("twice a day");
    // Pixels painted in part, a grab and a hidden window between edits.
    w()->Canvas1()->repaint(QRect(100, 100, 60, 60));
    typeFractions(QStringLiteral("24"));
    compare("after a repaint in part");
    (void)w()->Canvas1()->grab();
    typeFractions(QStringLiteral("23"));
    compare("after a grab");
    w()->hide();
    typeFractions(QStringLiteral("22"));
    QVERIFY(showSettled());
    compare("shown again");
    resizeContent(560, 620);
    compare("resized");
    typeFractions(QStringLiteral("21"));
    compare("resized, 21");
    Module1::gFontSizeIndex = 3;
    settingsChanged();
    compare("another font size");
    typeFractions(QStringLiteral("19"));
    compare("another font size, 19");
    PlanWindowDriver::closeWindow();
    Msg::setHandler(nullptr);
}

KALVORA_TEST(TestPlotWindow)
#include "tst_plot_window.moc"

/*
 * Carries the application object from construction to shutdown. Open sets up message handling,
 * queues the documents named on the command line, hooks shutdown and then runs the start-up
 * sequence. The steps of that sequence go through RunStep, so an exception in one becomes a
 * warning and the next one still runs. Their order matters: preferences are loaded before the
 * version check reads them, and the document windows are made before their saved states are
 * installed. Documents asked for too early wait in m_pendingDocuments and are opened last.
 * Separately, a change of font or screens drops the kept caches and repaints the visible windows.
 */
#include "app/App.h"

#include "app/AppModule.h"
#include "app/LaunchWndw.h"
#include "app/WindowRegistry.h"
#include "calendar/CalendarWndw.h"
#include "esc/ESCWndw.h"
#include "files/BiologyFile.h"
#include "files/EarlierFiles.h"
#include "files/PresetsFile.h"
#include "files/SettingsFiles.h"
#include "files/StaffFiles.h"
#include "model/FileIO.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/PlanNotices.h"
#include "model/Version.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "patientdb/core/DatabaseLayer.h"
#include "planwindow/KLVWndw.h"
#include "plots/PlotWndw.h"
#include "printing/PreviewWndw.h"
#include "scheduling/HolidayFiles.h"
#include "widgets/AccessibleButtons.h"
#include "widgets/MenuBar.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Printing.h"
#include "widgets/Shell.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/Pictures.h"

#include <QFileOpenEvent>
#include <QFont>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <exception>

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    // A save past the file size limit fails and says so; the signal would end the program
    // with the plan unsaved.
    FileIO::ignoreFileSizeSignal();
    setApplicationName(QStringLiteral("Kalvora"));
    // No organisation name: the preferences folder is ~/.config/Kalvora.
    setApplicationVersion(VersionText());
    // The installed desktop entry, so the desktop shows its name and icon for our windows.
    setDesktopFileName(QStringLiteral("kalvora"));
    // Metric-compatible with Arial and Helvetica, so the pixel layouts fit.
    setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    // The router is a static function that finds the application through instance(), so it holds
    // no pointer to this object.
    MenuBar::setRouter(&App::RouteMenuItem);
    // A button worked by a screen reader or switch does what its click does.
    AccessibleButtons::install();
    // The two quitting callbacks capture this, so they must not outlive the object; the destructor
    // replaces the whole set with an empty one.
    Shell::install({.make = &WindowRegistry::make,
                    .quitting = [this] { return m_quitting; },
                    .setQuitting = [this](bool quitting) { m_quitting = quitting; },
                    .quit = [] { QApplication::quit(); },
                    .help = [] { Module1::DoHelp(); }});
    // The File menu's Print command prints the window most recently in front.
    Printing::trackWindowOrder();
    watchFontsAndScreens();
}

void App::watchFontsAndScreens()
{
    // The application font's change arrives as an event (App::event).
    connect(this, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        // The resolution signal belongs to each QScreen, so a screen plugged in later needs its
        // own connection.
        watchScreen(screen);
        dropKeptPictures();
    });
    connect(this, &QGuiApplication::screenRemoved, this, &App::dropKeptPictures);
    connect(this, &QGuiApplication::primaryScreenChanged, this, &App::dropKeptPictures);
    // Screens present before the connections above were made are not announced by screenAdded, so
    // they are watched here.
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
}

void App::watchScreen(QScreen *screen)
{
    // Qt drops this connection when the screen object is destroyed, so a removed screen needs no
    // disconnect.
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &App::dropKeptPictures);
}

void App::dropKeptPictures()
{
    // The caches go first, so that whatever the notice and the repaints below build again is made
    // for the new font or screen.
    KeptCaches::resetAll();
    // The plan report's pages may break elsewhere under another font: the preview counts again.
    PlanNotices::post(PlanNotices::Preferences);
    // No window may go on showing a picture made for the font or screen before.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->update();
}

App::~App()
{
    // Both hooks are cleared while this object is still whole; the callbacks given to Shell would
    // otherwise keep a dangling this.
    MenuBar::setRouter(nullptr);
    Shell::install({});
}

void App::Open()
{
    // The first argument is the program's own name and is left out.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    m_reportStartUp = arguments.contains(QStringLiteral("--startup-report"));
    MessageBoxes::install();
    if (m_reportStartUp) {
        // Set after MessageBoxes::install so that this handler is the one left in place. It
        // answers with the default button at once, so a report run never waits for a click.
        Msg::setHandler([](const Msg::Request &request) {
            std::fprintf(stderr, "message: %s %s\n", request.text.toUtf8().constData(),
                         request.informative.toUtf8().constData());
            return request.defaultButton;
        });
    }
#ifdef Q_OS_MACOS
    // The bar shown while no window of the program's own bars is in front.
    static QMenuBar *defaultBar = nullptr;
    // The bar is static and made once, so a second call of Open would not add the menus again.
    if (!defaultBar) {
        defaultBar = new QMenuBar(nullptr);
        for (QMenu *menu : AppMenuBar::instance()->menus())
            defaultBar->addMenu(menu);
    }
#else
    AppMenuBar::instance();
#endif
    // Qt emits aboutToQuit as the main event loop ends, so saving and closing happen however the
    // quit was asked for.
    connect(this, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
    // A klv document named on the command line opens once the start-up is done.
    for (const QString &argument : arguments) {
        // The ending is matched without regard to case, so "Plan.KLV" counts too. Other arguments,
        // such as --startup-report, are passed over, and the documents keep their order on the
        // command line.
        if (argument.endsWith(QStringLiteral(".klv"), Qt::CaseInsensitive))
            m_pendingDocuments.append(argument);
    }
    // The documents must be queued by now, because Event_Open ends by opening the queue.
    Event_Open();
    if (m_reportStartUp) {
        std::fputs(StartUpReport().toUtf8().constData(), stdout);
        std::fflush(stdout);
        // A quit asked for before the event loop runs has no effect, so it is put off with a zero
        // timer that fires once the loop is running.
        QTimer::singleShot(0, this, &App::FileQuit_Action);
    }
}

QString App::StartUpReport() const
{
    // exists() is asked first, so a plan window that was never made leaves the title empty instead
    // of being created by the report.
    const QString title = KLVWndw::exists() ? KLVWndw::instance()->windowTitle() : QString();
    // clang-format off
    const QList<std::pair<const char *, QString>> lines {
        {"title",           title},
        {"data root",       Paths::dataRoot()},
        {"user data",       Paths::userDataFolder()},
        {"preferences",     Paths::prefsFolder()},
        {"acute tissues",   QString::number(Module1::gNumAcute)},
        {"late tissues",    QString::number(Module1::gNumLate)},
        {"presets",         QString::number(Module1::gNumPresets)},
        {"tolerances",      QString::number(Module1::gNumTolerances)},
        {"holidays",        QString::number(Module1::gHolidays.dateList.size())},
        {"launch picture",  QString::number(Pictures::image(QStringLiteral("KLVNewLaunchBkg500x225.png")).width())},
        {"read-me",         QString::number(Module1::gKLVHelp.valid ? Module1::gKLVHelp.text.size() : 0)},
    };
    // clang-format on
    QString report;
    // Each pair becomes one line: the name "presets" with the value 12 gives "presets: 12" and a
    // line feed.
    for (const auto &[name, value] : lines)
        report += QLatin1String(name) + QStringLiteral(": ") + value + QLatin1Char('\n');
    return report;
}

void App::Init()
{
    m_quitting = false;
    DatabaseLayer::Init();
    setQuitOnLastWindowClosed(true);
}

void App::ShowMessage(const QString &message)
{
    LaunchWndw *launch = LaunchWndw::instance();
    launch->Message()->setText(message);
    // The start-up runs as one long call, so the window is told to draw here instead of waiting
    // for the event loop to get to it.
    launch->UpdateWindow();
    emit progressMessage(message);
}

// Only exceptions count as failures here. A step whose loader reports trouble by its return value
// must deal with that itself, as the biology and preset steps do. Nothing is rolled back: what a
// step did before it threw stays done.
void App::RunStep(const QString &what, const std::function<void()> &step)
{
    QString failure;
    try {
        step();
        return;
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // Catches what is not derived from std::exception and so carries no text to show.
        failure = QStringLiteral("An unexpected error occurred.");
    }
    Msg::show(QStringLiteral("Kalvora could not complete a start-up step (%1) and goes on "
                             "without it.")
                  .arg(what),
              failure, Msg::Icon::Warning);
}

void App::Event_Open()
{
    // With these two values Event_OpenDocument queues each request until both flags are changed at
    // the end.
    m_startingUp = true;
    m_startedUp = false;
    RunStep(QStringLiteral("start"), [this] { Init(); });
    RunStep(QStringLiteral("shared state"), [] { Module1::InitGlobals(); });
    // Comes ahead of the loading steps, so that what it copies is in place when they look for
    // their files.
    RunStep(QStringLiteral("earlier files"), [] { EarlierFiles::copyToUserFolder(); });
    RunStep(QStringLiteral("start-up window"), [] {
        LaunchWndw *launch = LaunchWndw::instance();
        launch->show();
        launch->raise();
        launch->UpdateWindow();
    });

    RunStep(QStringLiteral("preferences"), [this] {
        // When loading fails, the current preferences are written out instead, and the flag then
        // tells whether that save succeeded. The record-and-verify preferences below follow the
        // same pattern.
        Module1::gPrefsLoaded = Module1::LoadPreferences();
        if (Module1::gPrefsLoaded)
            ShowMessage(QStringLiteral("Preferences file found"));
        else
            Module1::gPrefsLoaded = Module1::SavePreferences();
    });
    RunStep(QStringLiteral("passwords"), [] { Module1::WarnPasswordsNotKept(); });
    RunStep(QStringLiteral("record-and-verify preferences"), [this] {
        Module1::gRVPrefsLoaded = Module1::LoadRVPreferences();
        if (Module1::gRVPrefsLoaded)
            ShowMessage(QStringLiteral("RV Preferences file found"));
        else
            Module1::gRVPrefsLoaded = Module1::SaveRVPreferences();
    });
    RunStep(QStringLiteral("patient database"), [this] {
        DatabaseLayer::ConnectAtStartUp([this](const QString &message) { ShowMessage(message); });
    });
    RunStep(QStringLiteral("help files"), [this] {
        ShowMessage(QStringLiteral("Loading help files"));
        // A fresh object replaces the old one, so nothing from an earlier load is left in the help
        // text.
        Module1::gKLVHelp = HelpClass();
        Module1::gKLVHelp.Init();
        Module1::gKLVHelp.Load(QStringLiteral("ReadMe.txt"));
    });
    RunStep(QStringLiteral("biology data"), [this] {
        ShowMessage(QStringLiteral("Loading biology data"));
        QString unreadable;
        // The loader fills in unreadable, which is handed on to the warning. A failed load does
        // not throw, so RunStep would not notice it.
        if (!Module1::LoadBiology(&unreadable))
            Module1::WarnBiologyNotLoaded(unreadable);
    });
    RunStep(QStringLiteral("preset data"), [this] {
        ShowMessage(QStringLiteral("Loading preset data"));
        QString unreadable;
        if (!Module1::LoadAltPresets(&unreadable))
            Module1::WarnPresetsNotLoaded(unreadable);
    });
    RunStep(QStringLiteral("holidays"), [this] {
        ShowMessage(QStringLiteral("Loading holidays"));
        // Only an empty list is filled, so holidays already present at this point are kept. The
        // doctors, residents and planners below are treated alike.
        if (Module1::gHolidays.dateList.isEmpty())
            Module1::UseHolidays(Module1::gHolidaysFileName);
    });
    RunStep(QStringLiteral("doctors"), [this] {
        ShowMessage(QStringLiteral("Loading doctors"));
        if (Module1::gDoctors.persons.isEmpty())
            Module1::LoadDoctors();
    });
    RunStep(QStringLiteral("residents"), [this] {
        ShowMessage(QStringLiteral("Loading residents"));
        if (Module1::gResidents.persons.isEmpty())
            Module1::LoadResidents();
    });
    RunStep(QStringLiteral("planners"), [this] {
        ShowMessage(QStringLiteral("Loading planners"));
        if (Module1::gPlanners.persons.isEmpty())
            Module1::LoadPlanners();
    });
    RunStep(QStringLiteral("window positions"), [this] {
        Module1::gWindowsStatesLoaded = Module1::LoadWindowsStates();
        if (Module1::gWindowsStatesLoaded)
            ShowMessage(QStringLiteral("Windows states file found"));
        else
            Module1::gWindowsStates.Init();
        // The six document windows, the plan window first (it opens the restored plan).
        KLVWndw::instance();
        ESCWndw::instance();
        CalendarWndw::instance();
        PatientDatabaseWndw::instance();
        PreviewWndw::instance();
        PlotWndw::instance();
        // Qt returns null when no screen is connected; the states are then installed without being
        // checked against a screen size.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            Module1::gWindowsStates.ValidateAll(screen->size(), screen->availableGeometry());
        // Must follow both the creation of the windows and the check against the screen.
        Module1::gWindowsStates.Install();
    });
    RunStep(QStringLiteral("start-up window"), [] { LaunchWndw::instance()->hide(); });
    RunStep(QStringLiteral("windows"), [] {
        WindowFrame::showInFront(KLVWndw::instance());
        WindowFrame::showInFront(CalendarWndw::instance());
        WindowFrame::showInFront(ESCWndw::instance());
        // The plan window is brought forward a second time so that it ends up above the calendar
        // and the calculator.
        WindowFrame::showInFront(KLVWndw::instance());
    });
    RunStep(QStringLiteral("version check"), [] {
        // Passing false keeps the start-up quiet when the running version is current.
        if (Module1::gPrefs.checkForUpdates)
            Module1::CheckForVersionUpdate(false);
    });
    // Both flags must change before the queue is opened; otherwise Event_OpenDocument would put
    // each path straight back into it.
    m_startingUp = false;
    m_startedUp = true;
    OpenPendingDocuments();
}

void App::Event_Close()
{
    Module1::SaveWindowsStates();
    CloseDatabasesStep();
}

void App::Event_OpenDocument(const QString &path)
{
    // Testing m_startedUp as well covers requests that arrive before Event_Open has begun, when
    // m_startingUp is still false.
    if (!m_startedUp || m_startingUp) {
        m_pendingDocuments.append(path);
        return;
    }
    KLVWndw::instance()->OpenFile(path);
}

void App::OpenPendingDocuments()
{
    // Bounded: a document opened here cannot queue more while the start-up is over.
    const QStringList pending = m_pendingDocuments;
    // Emptied before the loop and not after it, so a path queued while the documents open is kept
    // and not wiped out.
    m_pendingDocuments.clear();
    for (const QString &path : pending)
        Event_OpenDocument(path);
}

bool App::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        Event_OpenDocument(static_cast<QFileOpenEvent *>(event)->file());
        // Returning true marks the request as handled, also when the document was only queued.
        return true;
    }
    // The event still goes on to QApplication below, which does its own work for a font change.
    if (event->type() == QEvent::ApplicationFontChange)
        dropKeptPictures();
    return QApplication::event(event);
}

void App::CloseDatabasesStep()
{
    // Only our own connections are closed; another client's session is never ended.
    DatabaseLayer::CloseConnections();
}

#pragma once

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;
class QScreen;

// The one application object: start-up and shutdown, the desktop's open-document requests,
// the menu router and the application's own menu commands.
class App : public QApplication
{
    Q_OBJECT
public:
    App(int &argc, char **argv);
    ~App() override;
    static App *instance() { return qobject_cast<App *>(QCoreApplication::instance()); }

    // From main: message boxes, the application menu bar, the klv documents named on the
    // command line (opened once the start-up is done), the start-up, and the shutdown hook.
    // With the argument --startup-report the program starts as usual, prints what it opened
    // and loaded (StartUpReport) to standard output and quits; its messages go to standard
    // error instead of a box. Checks of an installed copy use it.
    void Open();
    // The plan window's title, the data root and what the start-up read from it, one
    // "name: value" line each.
    QString StartUpReport() const;

    // The start-up sequence, in its order, with its progress messages. No step stops it.
    void Event_Open();
    // Shutdown: saves the window positions and closes the database connections.
    void Event_Close();
    // Hands a klv document to the plan window; a request during start-up waits until the
    // start-up has finished.
    void Event_OpenDocument(const QString &path);

    // quitting false, no connections, quit when the last window closes.
    void Init();

    // True once the application has begun to quit, so windows close without asking.
    bool quitting() const { return m_quitting; }
    void setQuitting(bool q) { m_quitting = q; }
    // True from the start of the start-up sequence to its end.
    bool startingUp() const { return m_startingUp; }
    // Documents asked for that wait for the start-up to finish.
    int pendingDocuments() const { return int(m_pendingDocuments.size()); }

    // Offers a chosen menu item to the front window's handler, then to the application.
    static void RouteMenuItem(QAction *item);
    // The application's handlers by item name; false when it binds none of that name.
    bool HandleMenuItem(const QString &name, int index);

    // The application menu commands; each returns true.
    bool FileAbout_Action();
    bool FileNew_Action();
    bool FilePreferences_Action();
    bool FilePageSetup_Action();
    bool FilePrint_Action();
    bool WindowKLVPlan_Action();
    bool WindowCourseCalendar_Action();
    bool WindowDocumentPreview_Action();
    bool WindowESCCalculator_Action();
    bool WindowPatientDatabase_Action();
    bool FileAboutNorvant_Action();
    bool WindowBEDGraphs_Action();
    bool HelpReadMe_Action();
    bool HelpInternet_Action();
    bool HelpLocal_Action();
    bool HelpUpdates_Action();
    // The quit item: quits without asking.
    bool FileQuit_Action();

signals:
    // Each progress message of the start-up, as it is shown.
    void progressMessage(const QString &message);

protected:
    bool event(QEvent *event) override;

private:
    // Writes a progress message into the start-up window and draws it at once.
    void ShowMessage(const QString &message);
    // Runs one start-up step; a failure is reported and the start-up goes on.
    void RunStep(const QString &what, const std::function<void()> &step);
    void OpenPendingDocuments();
    // Texts, layouts and pictures are kept for one font and one set of screens: when either
    // changes, every cache is dropped and the shown windows paint afresh.
    void watchFontsAndScreens();
    void watchScreen(QScreen *screen);
    void dropKeptPictures();

    // Closes our own database connections (DatabaseLayer::CloseConnections).
    void CloseDatabasesStep();

    // The File menu's printing commands.
    void PageSetupStep();
    void PrintFrontWindowStep(); // prints the frontmost document window
    // The text field or text area with the keyboard focus runs a standard editing command.
    bool StandardEdit(const QString &name);

    // While a chosen menu item is handled: the window whose menu it is.
    QPointer<QWidget> m_menuWindow;
    bool m_quitting = false;
    bool m_startingUp = false;
    bool m_startedUp = false;
    bool m_reportStartUp = false;
    QStringList m_pendingDocuments;
};

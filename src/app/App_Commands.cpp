/*
 * Takes a chosen menu item to the code that carries it out. RouteMenuItem offers it to the window
 * whose menu it is and, when that window is hidden or declines, to HandleMenuItem, which looks the
 * name up in a table and leaves names it lacks to StandardEdit. While the application handles the
 * item, m_menuWindow holds the menu's window, so that editing and printing act on that window even
 * when another one is active.
 */
#include "app/App.h"

#include "app/AppModule.h"
#include "app/HelpWndw.h"
#include "app/KLVAboutWndw.h"
#include "app/NorvantWndw.h"
#include "calendar/CalendarWndw.h"
#include "esc/ESCWndw.h"
#include "model/Module1.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "planwindow/KLVWndw.h"
#include "plots/PlotWndw.h"
#include "preferences/KLVPrefsWndw1.h"
#include "printing/PreviewWndw.h"
#include "widgets/MenuBar.h"
#include "widgets/MenuHandler.h"
#include "widgets/Printing.h"
#include "widgets/UserActionFlags.h"
#include "widgets/WindowFrame.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <map>

void App::RouteMenuItem(QAction *item)
{
    if (!item)
        return;
    const QString name = item->objectName();
    // Only items in an action group carry an index, read from their data: a grouped item with data
    // 3 passes 3, an ungrouped one passes -1.
    const int index = item->actionGroup() ? item->data().toInt() : -1;
    // The window whose menu it is, also when another window is active.
    QWidget *window = MenuBar::windowOf(item);
    // The cast gives null both for a missing window and for one that is not a MenuHandler, and the
    // item then goes to the application.
    if (auto *handler = dynamic_cast<MenuHandler *>(window)) {
        if (window->isVisible() && handler->handleMenuItem(name, index))
            return;
    }
    if (App *app = instance()) {
        // The earlier value comes back at the end of the block, also after an exception or a
        // nested menu choice. The QPointer turns null by itself if the handler destroys the
        // window.
        const QScopedValueRollback menuWindow(app->m_menuWindow, QPointer<QWidget>(window));
        app->HandleMenuItem(name, index);
    }
}

bool App::HandleMenuItem(const QString &name, int)
{
    using Handler = bool (App::*)();
    // Built on the first call and kept. Names must match exactly, case included, so a new menu
    // command needs its item's object name here.
    static const std::map<QString, Handler> handlers {
        {QStringLiteral("FileAbout"), &App::FileAbout_Action},
        {QStringLiteral("FileNew"), &App::FileNew_Action},
        {QStringLiteral("FilePreferences"), &App::FilePreferences_Action},
        {QStringLiteral("FilePageSetup"), &App::FilePageSetup_Action},
        {QStringLiteral("FilePrint"), &App::FilePrint_Action},
        {QStringLiteral("WindowKLVPlan"), &App::WindowKLVPlan_Action},
        {QStringLiteral("WindowCourseCalendar"), &App::WindowCourseCalendar_Action},
        {QStringLiteral("WindowDocumentPreview"), &App::WindowDocumentPreview_Action},
        {QStringLiteral("WindowESCCalculator"), &App::WindowESCCalculator_Action},
        {QStringLiteral("WindowPatientDatabase"), &App::WindowPatientDatabase_Action},
        {QStringLiteral("FileAboutNorvant"), &App::FileAboutNorvant_Action},
        {QStringLiteral("WindowBEDGraphs"), &App::WindowBEDGraphs_Action},
        {QStringLiteral("HelpReadMe"), &App::HelpReadMe_Action},
        {QStringLiteral("HelpInternet"), &App::HelpInternet_Action},
        {QStringLiteral("HelpLocal"), &App::HelpLocal_Action},
        {QStringLiteral("HelpUpdates"), &App::HelpUpdates_Action},
        {QStringLiteral("FileQuit"), &App::FileQuit_Action},
    };
    const auto it = handlers.find(name);
    if (it != handlers.end())
        return (this->*(it->second))();
    // Names outside the table may be editing commands; false comes back when there is no suitable
    // field or the name is unknown there too.
    return StandardEdit(name);
}

bool App::FileAbout_Action()
{
    WindowFrame::showInFront(KLVAboutWndw::instance());
    return true;
}

bool App::FileNew_Action()
{
    WindowFrame::showInFront(KLVWndw::instance());
    return true;
}

bool App::FilePreferences_Action()
{
    KLVWndw *plan = KLVWndw::instance();
    // The preferences are modal to the plan window, so that window has to be on screen first.
    if (!plan->isVisible())
        WindowFrame::showInFront(plan);
    KLVPrefsWndw1 *prefs = KLVPrefsWndw1::instance(plan);
    // Window modality blocks the plan window but leaves unrelated windows usable.
    prefs->setWindowModality(Qt::WindowModal);
    prefs->open();
    prefs->raise();
    return true;
}

bool App::FilePageSetup_Action()
{
    PageSetupStep();
    return true;
}

bool App::FilePrint_Action()
{
    PrintFrontWindowStep();
    return true;
}

bool App::WindowKLVPlan_Action()
{
    WindowFrame::showInFront(KLVWndw::instance());
    return true;
}

bool App::WindowCourseCalendar_Action()
{
    WindowFrame::showInFront(CalendarWndw::instance());
    return true;
}

bool App::WindowDocumentPreview_Action()
{
    WindowFrame::showInFront(PreviewWndw::instance());
    return true;
}

bool App::WindowESCCalculator_Action()
{
    WindowFrame::showInFront(ESCWndw::instance());
    return true;
}

bool App::WindowPatientDatabase_Action()
{
    WindowFrame::showInFront(PatientDatabaseWndw::instance());
    return true;
}

bool App::FileAboutNorvant_Action()
{
    WindowFrame::showInFront(NorvantWndw::instance());
    return true;
}

bool App::WindowBEDGraphs_Action()
{
    WindowFrame::showInFront(PlotWndw::instance());
    return true;
}

bool App::HelpReadMe_Action()
{
    WindowFrame::showInFront(HelpWndw::instance());
    return true;
}

bool App::HelpInternet_Action()
{
    Module1::DoOnlineHelp();
    return true;
}

bool App::HelpLocal_Action()
{
    Module1::DoHelp();
    return true;
}

bool App::HelpUpdates_Action()
{
    // Passing true gives the user an answer even when the version is current, unlike the check at
    // start-up.
    Module1::CheckForVersionUpdate(true);
    return true;
}

bool App::FileQuit_Action()
{
    // Set before the windows close, so none of them asks.
    setQuitting(true);
    closeAllWindows();
    // Asked for explicitly, so the end of the program does not hang on the last window's closing.
    quit();
    return true;
}

bool App::StandardEdit(const QString &name)
{
    // Outside a routed menu choice m_menuWindow is null and the active window is used.
    QWidget *window = m_menuWindow ? m_menuWindow.data() : QApplication::activeWindow();
    // A window remembers its focus widget while inactive, so the right field is found even when
    // another window has the keyboard.
    QWidget *focus = window ? window->focusWidget() : QApplication::focusWidget();
    if (!focus)
        return false;
    QLineEdit *line = qobject_cast<QLineEdit *>(focus);
    // A spin box or combo box has the focus itself while a line edit inside it holds the text. A
    // combo box that cannot be edited has no line edit, and the command then ends in false.
    if (!line) {
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
            line = spin->findChild<QLineEdit *>();
        else if (auto *combo = qobject_cast<QComboBox *>(focus))
            line = combo->lineEdit();
    }
    // Undo, Cut, Paste and Clear chosen from the menu are the user's edit of the field, as
    // their keys are: its window sets the field's user-action flag first.
    const bool edits = name == QLatin1String("EditUndo") || name == QLatin1String("EditCut")
        || name == QLatin1String("EditPaste") || name == QLatin1String("EditClear");
    if (line) {
        // The flag is announced for the focus widget, which may be the spin box or combo box
        // around the line edit. Copy and Select All change nothing and are not announced, nor is
        // an edit of a read-only field.
        if (edits && !line->isReadOnly())
            UserActionFlags::announceMenuEdit(focus);
        // For EditClear, del() removes the selection or, without one, the character to the right
        // of the cursor; the text areas below remove only a selection.
        if (name == QLatin1String("EditUndo"))
            line->undo();
        else if (name == QLatin1String("EditCut"))
            line->cut();
        else if (name == QLatin1String("EditCopy"))
            line->copy();
        else if (name == QLatin1String("EditPaste"))
            line->paste();
        else if (name == QLatin1String("EditClear"))
            line->del();
        else if (name == QLatin1String("EditSelectAll"))
            line->selectAll();
        else
            return false;
        return true;
    }
    // A generic lambda, because QTextEdit and QPlainTextEdit offer the same editing calls but
    // share no base class that declares them.
    const auto runOnText = [&name, edits, focus](auto *edit) {
        if (edits && !edit->isReadOnly())
            UserActionFlags::announceMenuEdit(focus);
        if (name == QLatin1String("EditUndo"))
            edit->undo();
        else if (name == QLatin1String("EditCut"))
            edit->cut();
        else if (name == QLatin1String("EditCopy"))
            edit->copy();
        else if (name == QLatin1String("EditPaste"))
            edit->paste();
        else if (name == QLatin1String("EditClear")) {
            // The cursor changes the document directly and pays no heed to the widget's read-only
            // state, so that is tested here.
            if (!edit->isReadOnly())
                edit->textCursor().removeSelectedText();
        } else if (name == QLatin1String("EditSelectAll"))
            edit->selectAll();
        else
            return false;
        return true;
    };
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return runOnText(text);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return runOnText(plain);
    return false;
}

void App::PageSetupStep()
{
    Module1::DoPageSetup();
}

void App::PrintFrontWindowStep()
{
    // The window whose menu was chosen comes first.
    Module1::DoPrint(Module1::GetFrontmostWindow(m_menuWindow));
}

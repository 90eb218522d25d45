/*
 * Runs the life of the preferences window: opening, page switching, Defaults, Save, OK, Cancel and
 * closing. Edits go straight into Module1::gPrefs, while savePrefs holds the copy that Cancel
 * writes back. Opening resets the window's state, takes that copy and only then fills the lists
 * and controls. OK and Cancel both end in done, whose closing step reads the controls into gPrefs
 * once more, so the controls must already show the values that are to remain.
 */
#include "preferences/KLVPrefsWndw1.h"

#include "files/SettingsFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "preferences/StaffListPage.h"
#include "preferences/core/PrefsText.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStackedWidget>

KLVPrefsWndw1::KLVPrefsWndw1(QWidget *parent) : QDialog(parent)
{
    // The controls must exist before Event_Open, which looks them up by name and uses the page
    // list without a null check.
    Layout();
    CreateControls();
    Event_Open();
}

KLVPrefsWndw1::~KLVPrefsWndw1() { }

void KLVPrefsWndw1::Event_Open()
{
    // Init goes before PushPrefs because it empties savePrefs; the other way round, Cancel would
    // restore a blank record.
    Init();
    PushPrefs();
    UpdatePrefsMenus();
    InitPrefsLists();
    UpdatePrefsBtns();
    UpdateSQLBtns();
    UpdatePrefsStuff();
}

void KLVPrefsWndw1::Init()
{
    savePrefs = PrefsClass();
    prefsDirty = holidaysMenuDirty = databaseMenuDirty = false;
    emailTimeMenuDirty = emailDaysMenuDirty = smtpAuthenticateDirty = emailOKDirty = false;
    saveLocalDirty = autoDeleteDirty = checkUpdatesDirty = TxDaysPerWkDirty = false;
    updatesTimeoutDirty = databaseFileDirty = false;
    for (bool &flag : dayDirty)
        flag = false;
    // The baseline for Cancel: restoreConnection reconnects only if the restored settings differ
    // from this list.
    m_connectedWith = connectionSettings(Module1::gPrefs);
    const int page = Module1::gPrefsListIndex;
    m_shownPage = page;
    // While this is set, ListBox1_Change accepts an empty selection instead of selecting the shown
    // row again.
    m_settingPage = true;
    if (page >= 0 && page < m_pageList->count())
        m_pageList->setCurrentRow(page);
    else
        m_pageList->clearSelection();
    m_settingPage = false;
    // Called directly because the list sends no change signal when the row was already current,
    // and the panel must still follow.
    ListBox1_Change();
}

void KLVPrefsWndw1::PushPrefs()
{
    savePrefs.Copy(Module1::gPrefs);
}

void KLVPrefsWndw1::PopPrefs()
{
    Module1::gPrefs.Copy(savePrefs);
}

void KLVPrefsWndw1::UpdatePrefsMenus()
{
    BuildHolidaysMenu();
}

void KLVPrefsWndw1::InitPrefsLists()
{
    for (StaffListPage *page : std::as_const(m_staffPages)) {
        page->rememberOpening();
        page->InitList();
        page->SortList();
    }
}

void KLVPrefsWndw1::UpdateNameLists()
{
    for (StaffListPage *page : std::as_const(m_staffPages))
        page->UpdateList();
}

void KLVPrefsWndw1::UpdateSQLBtns()
{
    for (StaffListPage *page : std::as_const(m_staffPages))
        page->UpdateBtn();
}

void KLVPrefsWndw1::ClosePrefs()
{
    ReadPreferencesFields();
}

bool KLVPrefsWndw1::DoSavePrefs()
{
    ReadPreferencesFields();
    const bool ok = PrefsText::savePreferencesReportedOnce();
    UpdateVersion();
    if (ok) {
        // The file never holds a password: one the credential store did not take is lost at
        // quitting, which the user must hear now.
        const QStringList notKept = Module1::gPrefs.PasswordsNotKept();
        if (notKept.isEmpty())
            Msg::show(QStringLiteral("Preferences saved."));
        else
            Msg::show(QStringLiteral("Preferences saved, but ")
                          + Module1::passwordsNotKeptText(notKept),
                      QString(), Msg::Icon::Warning);
        // A failed save leaves the flag set, so OK still asks about the changes.
        prefsDirty = false;
    }
    return ok;
}

void KLVPrefsWndw1::ValidateChanges()
{
    QList<StaffListPage *> unsavedLists;
    for (StaffListPage *page : std::as_const(m_staffPages)) {
        if (page->hasUnsavedChanges())
            unsavedLists << page;
    }
    if (!prefsDirty && unsavedLists.isEmpty())
        return;
    // Cleared before the answer is known; after No the edits stay in gPrefs for this session.
    prefsDirty = false;
    Msg::Request question;
    question.text = QStringLiteral(
        "The current preference settings are limited to this instance of KLV unless they are "
        "saved. Do you want to save the current settings to make changes permanent?");
    question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    // An index into buttons, so dismissing the question counts as No; only answer 0 saves.
    question.cancelButton = 1;
    question.icon = Msg::Icon::Warning;
    if (Msg::ask(question) == 0) {
        DoSavePrefs();
        // A staff list lives in its own file or table, which the preferences file does not hold.
        for (StaffListPage *page : std::as_const(unsavedLists))
            page->DoSave();
    }
}

void KLVPrefsWndw1::UpdateVersion()
{
    control<QLabel>("VersionText")->setText(PrefsText::versionText(Module1::gPrefs.version));
}

void KLVPrefsWndw1::ListBox1_Change()
{
    const QList<QListWidgetItem *> selected = m_pageList->selectedItems();
    if (selected.isEmpty() && !m_settingPage && m_shownPage >= 0
        && m_shownPage < m_pageList->count()) {
        // A click beside the rows keeps the page shown.
        const QSignalBlocker blocker(m_pageList);
        m_pageList->setCurrentRow(m_shownPage);
        return;
    }
    // With nothing selected the row is -1: the panel keeps its page, and Defaults then takes its
    // default branch.
    const int row = selected.isEmpty() ? -1 : m_pageList->row(selected.first());
    m_shownPage = row;
    Module1::gPrefsListIndex = row;
    if (row >= 0)
        m_pagePanel->setCurrentIndex(row);
}

void KLVPrefsWndw1::DefaultBtn_Action()
{
    PrefsClass &p = Module1::gPrefs;
    switch (Module1::gPrefsListIndex) {
    case 0:
        p.InitDatabaseSettings();
        break;
    case 1:
        p.InitSMTPSettings();
        break;
    case 2:
        p.InitScheduledEmailSettings();
        break;
    case 3:
        p.InitDoctors();
        break;
    case 4:
        p.InitResidents();
        break;
    case 5:
        p.InitPlanners();
        break;
    case 6:
        p.InitLocalizationSettings();
        break;
    default:
        // Reached for row -1 and for rows from 7 up: the whole record is reset, not one page's
        // part.
        p.Init();
        break;
    }
    BuildHolidaysMenu();
    UpdatePrefsBtns();
    UpdateSQLBtns();
    UpdatePrefsStuff();
}

void KLVPrefsWndw1::SaveButton_Action()
{
    DoSavePrefs();
    DoSaveAllStaff(m_staffPages);
}

void KLVPrefsWndw1::OKButton_Action()
{
    UpdateNameLists();
    ValidateChanges();
    done(QDialog::Accepted);
}

void KLVPrefsWndw1::CancelButton_Action()
{
    // The settings go back first, since restoreConnection compares gPrefs with the settings last
    // connected with.
    PopPrefs();
    restoreConnection();
    // A list read from the other source while its switch was flipped is read again from the
    // source the switch is back on, so no later save writes it over that source.
    const bool connected = Module1::gREALSQLConnected || Module1::gREALSQLServerConnected;
    for (StaffListPage *page : std::as_const(m_staffPages))
        page->restoreSource(connected);
    // The buttons too: the e-mail switch is read back at closing.
    UpdatePrefsBtns();
    UpdateSQLBtns();
    // Must precede done: closing reads the text fields back, and stale text would overwrite the
    // restored settings.
    UpdatePrefsStuff();
    done(QDialog::Rejected);
}

// QDialog sends Escape and close requests here; the empty body keeps the window open, so Cancel's
// restoring steps cannot be bypassed.
void KLVPrefsWndw1::reject() { }

void KLVPrefsWndw1::done(int result)
{
    if (!m_closed) {
        // Set before Event_Close, so a repeated or nested call cannot run the closing step twice.
        m_closed = true;
        Event_Close();
    }
    QDialog::done(result);
}

void KLVPrefsWndw1::Event_Close()
{
    // Read before posting, so whoever handles the notice finds the final values in gPrefs.
    ClosePrefs();
    PlanNotices::post(PlanNotices::Preferences);
}

#pragma once

#include "model/PrefsClass.h"
#include "widgets/SingleInstance.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class StaffListPage;

// The preferences window, shown modally within the plan window, its parent. It edits
// Module1::gPrefs in place (Cancel puts back the copy taken at opening) and holds the three
// staff list pages. Closing discards it; the next use makes a new one.
class KLVPrefsWndw1 : public QDialog, public SingleInstance<KLVPrefsWndw1>
{
    Q_OBJECT
public:
    friend class SingleInstance<KLVPrefsWndw1>; // created hidden on first use

    template<class T> T *control(const char *name) const
    {
        return findChild<T *>(QLatin1String(name));
    }
    // Pages 3, 4 and 5 of the page panel.
    const QList<StaffListPage *> &staffPages() const { return m_staffPages; }
    bool isPrefsDirty() const { return prefsDirty; }

    // Buttons of the window's foot.
    void DefaultBtn_Action();
    void SaveButton_Action();
    void OKButton_Action();
    void CancelButton_Action();

    void UpdatePrefsBtns();
    void UpdatePrefsStuff();
    void ReadPreferencesFields();
    void UpdateNameLists();

    void reject() override; // Escape and the window's close request do nothing
    void done(int result) override; // OK and Cancel end here

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KLVPrefsWndw1(QWidget *parent = nullptr);
    ~KLVPrefsWndw1() override;

    // KLVPrefsWndw1_Layout.cpp
    void Layout();
    void CreateControls();
    void makePageList();
    void makeStaffPages();
    void connectControls();
    bool *userFlag(QObject *control);

    // KLVPrefsWndw1.cpp
    void Event_Open();
    void Event_Close();
    void Init();
    void PushPrefs();
    void PopPrefs();
    void InitPrefsLists();
    void UpdatePrefsMenus();
    void UpdateSQLBtns();
    void ClosePrefs();
    bool DoSavePrefs();
    void ValidateChanges();
    void UpdateVersion();
    void ListBox1_Change();

    // KLVPrefsWndw1_Fields.cpp
    void readFileNames();

    // KLVPrefsWndw1_Database.cpp
    void DatabaseMenu_Change();
    void DatabaseConnectBtn_Action();
    void databaseBrowseBtn_Action();
    void databaseFile_TextChange();
    void ResetDatabaseConnection();
    void restoreConnection();

    // KLVPrefsWndw1_Options.cpp
    void autoDeleteCheckbox_Action();
    void SaveLocalCheckBox_Action();
    void smtpAuthenticateBox_Action();
    void EmailTimeMenu_Change();
    void EmailDaysMenu_Change();
    void emailEnableBox_Action();
    void UpdatesCheckbox_Action();
    void TxDaysPerWkMenu_Change();
    void HolidaysMenu_Change();
    void BuildHolidaysMenu();
    void BrowseBtn_Action();
    void daybox_Action(int day);
    void UpdateDayBoxes();
    void updatesTimeout_TextChange();
    void UpdateUpdatesTimeout();

    // The settings a database connection is made from.
    static QStringList connectionSettings(const PrefsClass &prefs);

    QListWidget *m_pageList = nullptr;
    QStackedWidget *m_pagePanel = nullptr;
    QList<StaffListPage *> m_staffPages;
    QList<QCheckBox *> m_dayBoxes;
    int m_shownPage = 0; // the page list's row, kept while the user clicks beside the rows
    bool m_settingPage = false;
    bool m_closed = false;
    QStringList m_connectedWith; // settings of the connection made last in this window

    // User-action flags and the working copy.
    bool holidaysMenuDirty = false;
    bool prefsDirty = false;
    bool databaseMenuDirty = false;
    bool emailTimeMenuDirty = false;
    bool emailDaysMenuDirty = false;
    bool smtpAuthenticateDirty = false;
    bool emailOKDirty = false;
    bool saveLocalDirty = false;
    bool autoDeleteDirty = false;
    bool dayDirty[7] = {};
    bool checkUpdatesDirty = false;
    bool TxDaysPerWkDirty = false;
    PrefsClass savePrefs;
    bool updatesTimeoutDirty = false;
    bool databaseFileDirty = false;
};

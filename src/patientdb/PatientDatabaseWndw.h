#pragma once

#include "widgets/SingleInstance.h"

#include "email/core/StaffEmail.h"
#include "patientdb/core/PatientList.h"
#include "widgets/MenuHandler.h"
#include "widgets/PlanListener.h"

#include <QMainWindow>
#include <functional>

namespace ControlTable {
struct ControlDef;
}
class BevelButton;
class TaggedList;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class SmtpClient;
struct EmailMessage;
class QPainter;
class QSqlQuery;

// The window's controls, in creation order (also the focus order): name and class.
// clang-format off
#define PDB_CONTROLS(X) \
    X(PatientDBListBox, TaggedList) X(DoctorsMenu, QComboBox) X(StaticText2, QLabel) \
    X(LastDayMenu, QComboBox) X(StaticText3, QLabel) X(StaticText4, QLabel) \
    X(FirstDayMenu, QComboBox) X(LastDayText, QLabel) X(ListBtn, QPushButton) \
    X(OpenPatientBtn, QPushButton) X(DeleteBtn, QPushButton) \
    X(Day0ListBox, TaggedList) X(Day1ListBox, TaggedList) X(Day2ListBox, TaggedList) \
    X(Day3ListBox, TaggedList) X(Day4ListBox, TaggedList) X(Day5ListBox, TaggedList) \
    X(Day6ListBox, TaggedList) X(PrintBtn, QPushButton) \
    X(Day7ListBox, TaggedList) X(Day8ListBox, TaggedList) X(Day9ListBox, TaggedList) \
    X(Day10ListBox, TaggedList) X(Day11ListBox, TaggedList) X(Day12ListBox, TaggedList) \
    X(Day13ListBox, TaggedList) X(Separator1, QFrame) X(DoctorField, QLineEdit) \
    X(FirstDayField, QLineEdit) X(LastDayField, QLineEdit) \
    X(KLVWndwBtn, BevelButton) X(OKButton, QPushButton) X(PreviewBtn, BevelButton) \
    X(DatabaseID, QLabel) X(ProgressBar1, QProgressBar) X(emailStatus, QLabel) \
    X(PlannersMenu, QComboBox) X(PlannerField, QLineEdit) X(DailyMail, QLabel) \
    X(ResidentsMenu, QComboBox) X(ResidentField, QLineEdit) X(StaticText6, QLabel) \
    X(StaticText7, QLabel) X(StaticText1, QLabel) X(StaticText8, QLabel) \
    X(StaticText9, QLabel) X(StaticText10, QLabel) X(StaticText11, QLabel) \
    X(EmailDoctorBtn, BevelButton) X(EmailResidentBtn, BevelButton) \
    X(EmailPlannerBtn, BevelButton) X(SendEmailBtn, QPushButton)

// The user-action flags of the filter controls.
#define PDB_FLAGS(X) \
    X(doctorMenuDirty) X(doctorFieldDirty) X(residentMenuDirty) X(residentFieldDirty) \
    X(plannerMenuDirty) X(plannerFieldDirty) X(firstDayMenuDirty) X(firstDayFieldDirty) \
    X(lastDayMenuDirty) X(lastDayFieldDirty)
// clang-format on

// The patient database window: the stored plans with their filters, the two-week outlook and
// the hourly timer with the staff e-mail and its SMTP client. Created hidden at start-up, its list
// and outlook read when it is first shown or its list is asked for; closing it hides it (the
// timer and the state stay); shown again, it reads the database anew. It
// installs its hooks (WindowHooks::database) and its printed page when it is made.
class PatientDatabaseWndw : public QMainWindow,
                            public MenuHandler,
                            public SingleInstance<PatientDatabaseWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<PatientDatabaseWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;
    void updateMenus() override { Event_EnableMenuItems(); }

    // Accessors, one per control, named as the control.
#define PDB_ACCESSOR(name, type) type *name() const;
    PDB_CONTROLS(PDB_ACCESSOR)
#undef PDB_ACCESSOR
    // Single-shot, armed for the next full hour at each tick.
    QTimer *EmailTimer() const;
    // The program's one SMTP client; set up from the preferences at every send.
    SmtpClient *socket1() const;
    // The staff e-mail: its messages go to socket1; its hooks (clock, look-ahead) can be set.
    StaffEmail &staffEmail()
    {
        return m_email;
    }
    // Day list k (0..13) of the outlook.
    TaggedList *DayListBox(int k) const;

#define PDB_FLAG(name) bool name = false;
    PDB_FLAGS(PDB_FLAG)
#undef PDB_FLAG

    // The filter state: menu indexes and the texts last written into the fields.
    PatientList::FilterState filters;

    // Lifecycle and status (PatientDatabaseWndw.cpp).
    void Init();
    void Event_Open();
    void Event_Close();
    void UpdateControls();
    void UpdateWindow();
    void savePlan();

    // The list (PatientDatabaseWndw_List.cpp). With the outlook (a filter change), the outlook
    // is drawn again from the same read, so it never shows older days than the list beside it.
    void BuildPatientDBList(bool withOutlook = false);
    void PatientDBListBox_Change();
    // The list's headings and cells as the printed page and the e-mail read them (a list not
    // read yet is read first).
    PatientList::Table listTable();
    int selectedRow() const;
    // The stored plan's key of a list row: its name, ID, site and version.
    QString rowKey(int row) const;
    // Scans every plan document of the patients folder into the scan buffers (gTempPatientName
    // and its siblings hold the last one read); shows nothing.
    void BuildPatientList();
    // Refills list from the records left in records: one row per record, field i in column i.
    static void PopulateListBox(TaggedList *list, QSqlQuery &records);
    // The window's own drawing for printing: nothing (its page is the patient list's).
    void PrintPreview(QPainter *g);

    // Filters.
    void UpdateDoctorsMenu();
    void UpdateResidentsMenu();
    void UpdatePlannersMenu();
    void UpdateLastDayControls();
    void UpdateLastDayText();
    void DoctorsMenu_Change();
    void ResidentsMenu_Change();
    void PlannersMenu_Change();
    void DoctorField_TextChange();
    void ResidentField_TextChange();
    void PlannerField_TextChange();
    void FirstDayMenu_Change();
    void FirstDayField_TextChange();
    void LastDayMenu_Change();
    void LastDayField_TextChange();

    // The two-week outlook.
    void UpdateWeekLists();
    // What the window shows of each part of the plan: the list and controls after the stored
    // plans or the preferences changed, the outlook after the stored plans or its first day.
    // A hidden window lets the notices go: it reads everything afresh when shown.
    void planChanged(PlanNotices::Parts parts);

    // Actions and button states.
    void ListBtn_Action();
    void OpenPatientBtn_Action();
    void DeleteBtn_Action();
    void PrintBtn_Action();
    void KLVWndwBtn_Action();
    void OKButton_Action();
    void PreviewBtn_Action();
    void EmailDoctorBtn_Action();
    void EmailResidentBtn_Action();
    void EmailPlannerBtn_Action();
    void SendEmailBtn_Action();
    void EmailTimer_Action();
    // The SMTP client's events (PatientDatabaseWndw_Email.cpp).
    void socket1_ConnectionEstablished(const QString &greeting);
    bool socket1_SendProgress(qint64 bytesSent, qint64 bytesRemaining);
    void socket1_MessageSent(const EmailMessage &m);
    void socket1_MailSent();
    void socket1_ServerError(int code, const QString &replyText, const EmailMessage &m);
    // The messages not sent are counted over the whole send, whose fast failures may end one
    // run of the client after another.
    void socket1_Error(const QString &what, int notSent);
    void socket1_RecipientDropped(const QString &text, const EmailMessage &m);
    bool DoOpenDBPatient();
    bool DoDeleteDBPatient();
    // "Are you sure you want to delete the selected <what>?" with Delete and Cancel; true for
    // Delete. Offered to the window's commands; Delete from Database asks its own question.
    bool ConfirmDelete(const QString &what);
    void UpdateOpenBtn();
    void UpdateDeleteBtn();
    void UpdateEmailBtn();
    void UpdatePatientEmailBtn();

    // Menus (PatientDatabaseWndw_Menus.cpp).
    void Event_EnableMenuItems();
    bool _WeekOutlookAutomatic_Action();
    bool _WeekOutlookManual_Action();
    bool _EmailSendDailyNow_Action();
    bool _EmailSendToDoctor_Action();
    bool _EmailSendtoResident_Action();
    bool _EmailSendtoPlanner_Action();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PatientDatabaseWndw();
    ~PatientDatabaseWndw() override;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void create(const ControlTable::ControlDef *defs, int count);
    void bindEvents();
    // The list, the outlook and the status lines anew, the selected patient kept.
    void refreshShownWindow();
    // The list and the outlook read when they were left for later (Event_Open).
    void listPendingRows();
    // The connection status line (DatabaseID) from the connection as it is now.
    void updateDatabaseLine();
    // A staff menu rebuilt from its list with the remembered row selected.
    void rebuildStaffMenu(QComboBox *menu, bool &menuFlag, const QString &allEntry,
                          const PersonsListClass &staff, int index);
    // A change of a staff menu: the index stored, the row's text written into the field as
    // typed, the list rebuilt.
    void staffMenuChanged(QComboBox *menu, bool &menuFlag, int &index, QLineEdit *field,
                          bool &fieldFlag, void (PatientDatabaseWndw::*fieldChange)());
    // A staff field typed into: its text names the e-mail's recipient (the list stays).
    void staffFieldChanged(QLineEdit *field, bool &fieldFlag, QString &name);
    // Writes text into a field as the user would (its flag set); also runs the handler when
    // the text is already there, where no change signal comes.
    void writeAsTyped(QLineEdit *field, bool &fieldFlag, const QString &text,
                      void (PatientDatabaseWndw::*fieldChange)());
    // Writes text into a field from code: its flag is cleared first, so nothing acts.
    void writeFromCode(QLineEdit *field, bool &fieldFlag, const QString &text);
    void selectFromCode(QComboBox *menu, bool &menuFlag, int row);
    // The e-mail (PatientDatabaseWndw_Email.cpp): its hooks, the client's events bound, and
    // one finished message queued on the client set up from the preferences.
    void bindEmail();
    void runEmailCommand(const std::function<void()> &command);
    void setUpSmtpClient();
    void queueMail(const EmailMessage &m);
    // Lets the event loop run between the items of a long send (user input waits).
    void yieldToEvents();
    // The status line: the text elided to the label's width, the whole of it in the tip.
    void showEmailStatus(const QString &text);
    void UpdateDailyMail();

    QWidget *m_content = nullptr;
    QList<QWidget *> m_tabs;
    StaffEmail m_email;
    bool m_emailRunning = false; // a send command or tick is composing (and yielding)
    // The send of the last command or tick that queued a message: the messages of it not sent.
    int m_notSent = 0;
    bool m_sendBegins = false; // the next message queued begins a send
    // The list and the outlook have not been read since the window was made: it has not been
    // shown and nothing asked for its list.
    bool m_listPending = false;
    // The cells each outlook day shows, while they are the outlook's: a day whose cells stay
    // is not filled again.
    std::optional<std::array<QList<PatientList::Cell>, PatientList::kOutlookDays>> m_shownDays;
};

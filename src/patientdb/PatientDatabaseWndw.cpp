/*
 * Builds the patient database window, joins its controls to their handlers and decides when the
 * stored plans are read. The constructor creates and binds the controls, hands hooks to the rest
 * of the program and leaves the first read pending until the window is shown or its list is asked
 * for. Change signals come for the user and for code alike, so each filter control has a flag:
 * eventFilter sets it at a key or mouse press, writeFromCode and selectFromCode clear it before
 * they write. The controls are refilled from filters, and a ListReading spans the updates that
 * belong together.
 */
#include "patientdb/PatientDatabaseWndw.h"

#include "email/core/SmtpClient.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "patientdb/TaggedList.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PatientListPage.h"
#include "patientdb/core/PlanRows.h"
#include "widgets/MenuBar.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"
#include "widgets/WindowFrame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace {

using FlagBinding = UserActionFlags::FlagBinding<PatientDatabaseWndw>;

// clang-format off
const FlagBinding kFlagBindings[] = {
    {"DoctorsMenu", &PatientDatabaseWndw::doctorMenuDirty},
    {"DoctorField", &PatientDatabaseWndw::doctorFieldDirty},
    {"ResidentsMenu", &PatientDatabaseWndw::residentMenuDirty},
    {"ResidentField", &PatientDatabaseWndw::residentFieldDirty},
    {"PlannersMenu", &PatientDatabaseWndw::plannerMenuDirty},
    {"PlannerField", &PatientDatabaseWndw::plannerFieldDirty},
    {"FirstDayMenu", &PatientDatabaseWndw::firstDayMenuDirty},
    {"FirstDayField", &PatientDatabaseWndw::firstDayFieldDirty},
    {"LastDayMenu", &PatientDatabaseWndw::lastDayMenuDirty},
    {"LastDayField", &PatientDatabaseWndw::lastDayFieldDirty},
};
// clang-format on

} // namespace

// The order matters: bindEvents looks the controls up by name and uses them unchecked, so
// CreateControls has to come first, and Event_Open comes last because it fills those controls.
PatientDatabaseWndw::PatientDatabaseWndw()
{
    setObjectName(QStringLiteral("PatientDatabaseWndw"));
    Layout();
    CreateControls();
    bindEvents();
    // The outlook's items show the mode in force by their check mark.
    MenuBar *bar = PatientDatabaseMenuBar::instance();
    // A QAction shows a check mark only when it is checkable. A name the bar does not know is
    // skipped.
    for (const char *name : {"WeekOutlookAutomatic", "WeekOutlookManual"})
        if (QAction *item = bar->item(QLatin1String(name)))
            item->setCheckable(true);

    WindowHooks::DatabaseWindow &hooks = WindowHooks::database();
    hooks.savePlan = WindowFrame::hook(this, &PatientDatabaseWndw::savePlan);
    hooks.position = WindowFrame::positionHooks(this, false);
    // Shown again, the window reads everything afresh: what it missed meanwhile can go.
    PlanListener::listen(this, &PatientDatabaseWndw::planChanged, PlanListener::WhileHidden::Drop,
                         PlanNotices::Database | PlanNotices::Preferences | PlanNotices::Outlook);
    // The page's callback is held outside the window, hence the QPointer: once the window is gone
    // it gives an empty table instead of calling into a destroyed object.
    PatientListPage::registerPage([w = QPointer<PatientDatabaseWndw>(this)] {
        return w ? w->listTable() : PatientList::Table();
    });
    Event_Open();
}

// Takes back what the constructor handed out, so neither the printed page nor a hook calls a
// window that no longer exists.
PatientDatabaseWndw::~PatientDatabaseWndw()
{
    PatientListPage::unregisterPage();
    WindowHooks::database() = {};
}

// Each accessor searches m_content by object name at every call and keeps no pointer. A control
// must therefore carry exactly its name from PDB_CONTROLS and be of the class given there,
// otherwise the accessor returns null.
#define PDB_ACCESSOR_DEF(name, type)                                                               \
    type *PatientDatabaseWndw::name() const                                                        \
    {                                                                                              \
        return m_content->findChild<type *>(QStringLiteral(#name));                                \
    }
PDB_CONTROLS(PDB_ACCESSOR_DEF)
#undef PDB_ACCESSOR_DEF

QTimer *PatientDatabaseWndw::EmailTimer() const
{
    // The timer and the SMTP client are looked for among the window's own children, not below
    // m_content, so they must be created with the window as parent.
    return findChild<QTimer *>(QStringLiteral("EmailTimer"), Qt::FindDirectChildrenOnly);
}

SmtpClient *PatientDatabaseWndw::socket1() const
{
    return findChild<SmtpClient *>(QStringLiteral("socket1"), Qt::FindDirectChildrenOnly);
}

TaggedList *PatientDatabaseWndw::DayListBox(int k) const
{
    // Day 0 is Day0ListBox and day 13 is Day13ListBox; an index outside the outlook gives null,
    // which the caller has to expect.
    if (k < 0 || k >= PatientList::kOutlookDays)
        return nullptr;
    return m_content->findChild<TaggedList *>(QStringLiteral("Day%1ListBox").arg(k));
}

void PatientDatabaseWndw::bindEvents()
{
    // The lambdas drop the signal's argument (checked state, index or text), so the handlers take
    // none and read the control themselves.
    const auto click = [this](QAbstractButton *b, void (PatientDatabaseWndw::*member)()) {
        connect(b, &QAbstractButton::clicked, this, [this, member] { (this->*member)(); });
    };
    click(ListBtn(), &PatientDatabaseWndw::ListBtn_Action);
    click(OpenPatientBtn(), &PatientDatabaseWndw::OpenPatientBtn_Action);
    click(DeleteBtn(), &PatientDatabaseWndw::DeleteBtn_Action);
    click(PrintBtn(), &PatientDatabaseWndw::PrintBtn_Action);
    click(KLVWndwBtn(), &PatientDatabaseWndw::KLVWndwBtn_Action);
    click(OKButton(), &PatientDatabaseWndw::OKButton_Action);
    click(PreviewBtn(), &PatientDatabaseWndw::PreviewBtn_Action);
    click(EmailDoctorBtn(), &PatientDatabaseWndw::EmailDoctorBtn_Action);
    click(EmailResidentBtn(), &PatientDatabaseWndw::EmailResidentBtn_Action);
    click(EmailPlannerBtn(), &PatientDatabaseWndw::EmailPlannerBtn_Action);
    click(SendEmailBtn(), &PatientDatabaseWndw::SendEmailBtn_Action);
    bindEmail();

    const auto menu = [this](QComboBox *m, void (PatientDatabaseWndw::*member)()) {
        // This signal also comes when code moves the menu to another row; the handler can tell the
        // two apart by the menu's flag.
        connect(m, &QComboBox::currentIndexChanged, this, [this, member] { (this->*member)(); });
    };
    menu(DoctorsMenu(), &PatientDatabaseWndw::DoctorsMenu_Change);
    menu(ResidentsMenu(), &PatientDatabaseWndw::ResidentsMenu_Change);
    menu(PlannersMenu(), &PatientDatabaseWndw::PlannersMenu_Change);
    menu(FirstDayMenu(), &PatientDatabaseWndw::FirstDayMenu_Change);
    menu(LastDayMenu(), &PatientDatabaseWndw::LastDayMenu_Change);
    const auto field = [this](QLineEdit *f, void (PatientDatabaseWndw::*member)()) {
        connect(f, &QLineEdit::textChanged, this, [this, member] { (this->*member)(); });
    };
    field(DoctorField(), &PatientDatabaseWndw::DoctorField_TextChange);
    field(ResidentField(), &PatientDatabaseWndw::ResidentField_TextChange);
    field(PlannerField(), &PatientDatabaseWndw::PlannerField_TextChange);
    field(FirstDayField(), &PatientDatabaseWndw::FirstDayField_TextChange);
    field(LastDayField(), &PatientDatabaseWndw::LastDayField_TextChange);
    // A change of selection and a click in a cell refresh the buttons alike.
    connect(PatientDBListBox()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PatientDatabaseWndw::PatientDBListBox_Change);
    connect(PatientDBListBox(), &QAbstractItemView::clicked, this,
            &PatientDatabaseWndw::PatientDBListBox_Change);

    PatientDBListBox()->background = [](int row, int column, int rowCount, double tag) {
        // The date is asked for at each call, so the colours follow the day in a program left
        // running past midnight.
        return PatientList::GetCellColor(row, column, rowCount, tag, DateTime::now().date());
    };
    PatientDBListBox()->textColour = [](int row, int column, int rowCount, double tag) {
        return PatientList::CellTextColor(row, column, rowCount, tag);
    };
    for (int k = 0; k < PatientList::kOutlookDays; ++k) {
        // A day's background depends on its place in the outlook alone and is worked out once
        // here; the text colour depends on the row's tag and is worked out per call.
        const QColor colour = PatientList::OutlookBackground(k);
        DayListBox(k)->background = [colour](int, int, int, double) { return colour; };
        DayListBox(k)->textColour
            = [](int, int, int, double tag) { return PatientList::OutlookTextColor(tag); };
    }

    // Names for the controls without a caption of their own, from the labels above them.
    const struct
    {
        QLabel *label;
        QWidget *field;
        QWidget *menu;
    } named[] = {
        {StaticText1(), DoctorField(), DoctorsMenu()},
        {StaticText8(), ResidentField(), ResidentsMenu()},
        {StaticText9(), PlannerField(), PlannersMenu()},
        {StaticText10(), FirstDayField(), FirstDayMenu()},
        {StaticText11(), LastDayField(), LastDayMenu()},
    };
    for (const auto &n : named) {
        n.label->setBuddy(n.field);
        n.field->setAccessibleName(n.label->text());
        n.menu->setAccessibleName(n.label->text() + QStringLiteral(" menu"));
    }
    PatientDBListBox()->setAccessibleName(QStringLiteral("Patients"));
    for (int k = 0; k < PatientList::kOutlookDays; ++k)
        DayListBox(k)->setAccessibleName(QStringLiteral("Outlook day %1").arg(k + 1));
}

bool PatientDatabaseWndw::eventFilter(QObject *watched, QEvent *event)
{
    // An event that would change a control without its flag being set is swallowed here, before
    // the control sees it.
    if (UserActionFlags::changesWithoutFlag(watched, event))
        return true;
    const QEvent::Type type = event->type();
    // The filter sees the press before the control does, so the flag is already set when the
    // resulting change signal runs the handler. A key pressed in DoctorField, for example, sets
    // doctorFieldDirty first, and textChanged follows. The event itself is passed on.
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress
        || type == UserActionFlags::menuEditEvent()) {
        if (const FlagBinding *b = UserActionFlags::bindingFor(kFlagBindings, watched))
            this->*(b->flag) = true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- lifecycle -----------------------------------------------------------------------------

void PatientDatabaseWndw::Init()
{
    // The flags are cleared before the menus go back to row 0, because setCurrentIndex runs the
    // change handlers at once and they must not take this for the user's choice.
    filters = PatientList::FilterState();
#define PDB_CLEAR(name) name = false;
    PDB_FLAGS(PDB_CLEAR)
#undef PDB_CLEAR
    for (QComboBox *menu :
         {DoctorsMenu(), ResidentsMenu(), PlannersMenu(), FirstDayMenu(), LastDayMenu()})
        menu->setCurrentIndex(0);
}

void PatientDatabaseWndw::Event_Open()
{
    Init();
    // Made hidden at start-up: the list and the outlook, which read every stored plan, wait
    // until the window is shown or its list is asked for, so the start costs nothing of the
    // store's size.
    m_listPending = true;
    // With m_listPending set just before, this fills the controls and the database line but leaves
    // the outlook unread.
    UpdateControls();
}

void PatientDatabaseWndw::listPendingRows()
{
    if (!m_listPending)
        return;
    // Cleared before the reads, so a call that comes back here while they run returns at once
    // instead of starting them again.
    m_listPending = false;
    const PlanRows::ListReading reading;
    BuildPatientDBList();
    UpdateWeekLists();
}

void PatientDatabaseWndw::planChanged(PlanNotices::Parts parts)
{
    using namespace PlanNotices;
    // Declared ahead of the branches so that it lives through them all. Preferences alone reach
    // the outlook through UpdateControls, while Outlook alone leaves the patient list as it is.
    const PlanRows::ListReading reading;
    // clang-format off
    if (parts & (Database | Preferences)) { BuildPatientDBList(); UpdateControls(); }
    if (parts & (Database | Outlook))     UpdateWeekLists();
    // clang-format on
}

void PatientDatabaseWndw::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Shown again by the program (not restored by the window system): what other clients
    // stored meanwhile is listed, as after Update.
    if (!event->spontaneous()) {
        // Must be cleared before the refresh: while it is set, UpdateControls brings only the
        // database line up to date and passes over the outlook.
        m_listPending = false;
        refreshShownWindow();
    }
}

void PatientDatabaseWndw::refreshShownWindow()
{
    // The selected patient stays selected while it is listed.
    TaggedList *list = PatientDBListBox();
    // The selection is remembered by key, since the reread may move rows: a plan selected in row 3
    // is found again in row 4 when another has come in above it. If the key is no longer listed,
    // nothing is selected anew.
    const int row = selectedRow();
    const QString selected = row >= 0 ? rowKey(row) : QString();
    ListBtn_Action();
    if (selected.isEmpty())
        return;
    for (int r = 0; r < list->rowCount(); ++r) {
        if (rowKey(r) == selected) {
            const QModelIndex index = list->model()->index(r, 0);
            list->setCurrentIndex(index);
            list->scrollTo(index);
            return;
        }
    }
}

void PatientDatabaseWndw::closeEvent(QCloseEvent *event)
{
    // The close box hides the window: its state and its hourly timer stay.
    Event_Close();
    QMainWindow::closeEvent(event);
}

void PatientDatabaseWndw::Event_Close()
{
    // Only the copy in memory changes here; writing the settings file is a separate step.
    Module1::gWindowsStates.DatabaseWndwTop = y();
    Module1::gWindowsStates.DatabaseWndwLeft = x();
}

void PatientDatabaseWndw::changeEvent(QEvent *event)
{
    // The event comes both when the window gains and when it loses activation; the menus are set
    // for the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_EnableMenuItems();
    QMainWindow::changeEvent(event);
}

void PatientDatabaseWndw::UpdateWindow()
{
    // update only schedules a paint, while repaint draws a visible window before it returns.
    update();
    repaint();
}

void PatientDatabaseWndw::UpdateControls()
{
    // Carries filters into the controls, never the other way. Staff menus are rebuilt before their
    // fields are written, and the last-day controls are brought up to date before a row is
    // selected there. The e-mail buttons follow the names in filters, the others the selected row.
    UpdateDailyMail();

    UpdateDoctorsMenu();
    writeFromCode(DoctorField(), doctorFieldDirty, filters.doctorName);
    UpdateResidentsMenu();
    writeFromCode(ResidentField(), residentFieldDirty, filters.residentName);
    UpdatePlannersMenu();
    writeFromCode(PlannerField(), plannerFieldDirty, filters.plannerName);
    selectFromCode(FirstDayMenu(), firstDayMenuDirty, filters.firstDayIndex);
    writeFromCode(FirstDayField(), firstDayFieldDirty, filters.firstDay);
    UpdateLastDayControls();
    selectFromCode(LastDayMenu(), lastDayMenuDirty, filters.lastDayIndex);
    writeFromCode(LastDayField(), lastDayFieldDirty, filters.lastDay);
    UpdateLastDayText();

    UpdateOpenBtn();
    UpdateDeleteBtn();
    UpdateEmailBtn();
    UpdatePatientEmailBtn();
    // Last: it also brings the database line up to date.
    if (m_listPending)
        updateDatabaseLine();
    else
        UpdateWeekLists();
}

void PatientDatabaseWndw::updateDatabaseLine()
{
    const PrefsClass &prefs = Module1::gPrefs;
    // While the local file stands in for the server, the line names it; the tip gives its path.
    const QString fallback
        = DatabaseLayer::usingLocalFallback() ? DatabaseLayer::localDatabaseFile() : QString();
    // No value means that the label and its tip stay as they are. Without the fallback the path is
    // empty, which clears the tip.
    if (const std::optional<QString> line = PatientList::DatabaseIDText(
            prefs.databaseLocation, Module1::gREALSQLConnected, Module1::gREALSQLServerConnected,
            Module1::gConnectionAddress, Module1::gConnectionUsername, Module1::gConnectionID,
            QFileInfo(fallback).fileName())) {
        DatabaseID()->setText(*line);
        DatabaseID()->setToolTip(QDir::toNativeSeparators(fallback));
    }
    // Once a connection: its lists are read whole, as it can follow no change log.
    if (const QString notice = DatabaseLayer::TakeChangeLogNotice(); !notice.isEmpty())
        showEmailStatus(notice);
}

void PatientDatabaseWndw::writeFromCode(QLineEdit *field, bool &fieldFlag, const QString &text)
{
    // setText emits textChanged before it returns, so clearing the flag afterwards would be too
    // late: the handler would already have run with it set.
    fieldFlag = false;
    field->setText(text);
}

void PatientDatabaseWndw::selectFromCode(QComboBox *menu, bool &menuFlag, int row)
{
    // The same order as for a field, as currentIndexChanged is emitted inside setCurrentIndex.
    menuFlag = false;
    menu->setCurrentIndex(row);
}

void PatientDatabaseWndw::writeAsTyped(QLineEdit *field, bool &fieldFlag, const QString &text,
                                       void (PatientDatabaseWndw::*fieldChange)())
{
    fieldFlag = true;
    // Either way the handler runs once. If the field holds "abc" and "abc" is written, setText
    // emits nothing and the handler is called directly; for another text the signal bound in
    // bindEvents calls it.
    if (field->text() == text)
        (this->*fieldChange)();
    else
        field->setText(text);
}

void PatientDatabaseWndw::savePlan()
{
    PlanRows::SavePatientToDatabase();
    // The plan is stored in either case. A hidden window needs no reread, as showEvent does it
    // later; a minimised one still counts as visible and is reread here, since restoring it is a
    // spontaneous show that refreshes nothing.
    if (isVisible()) {
        const PlanRows::ListReading reading;
        BuildPatientDBList();
        UpdateWeekLists();
    }
}

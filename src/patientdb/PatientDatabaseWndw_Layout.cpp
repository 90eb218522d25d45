/*
 * Builds the window's frame and its controls, the hourly timer and the SMTP client. Layout has to
 * run first, because it sets m_content, the parent that create hands to each control.
 * CreateControls then passes two fixed tables through create, which makes one widget per row and
 * collects the ones for the keyboard in m_tabs. That list is chained once both tables are done.
 * The timer and the client get no connections here; bindEmail makes those, so it has to come after
 * CreateControls.
 */
#include "patientdb/PatientDatabaseWndw.h"

#include "email/core/SmtpClient.h"
#include "model/DateTime.h"
#include "patientdb/TaggedList.h"
#include "widgets/ControlTable.h"
#include "widgets/MenuBar.h"
#include "widgets/SmallControls.h"
#include "widgets/WindowFrame.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using namespace ControlTable;

using K = Kind;

namespace {

// Equal to the width given to the day lists in the table below. They stand 137 apart, which leaves
// a gap of 1: seven of them from x = 20 put the last at 20 + 6 * 137 = 842, ending at 978.
constexpr int kDayListWidth = 136;

} // namespace

// Sets m_content, a content area of 1000 by 670. The coordinates in both control tables are meant
// for that size, so a change here means going through the tables as well.
void PatientDatabaseWndw::Layout()
{
    setWindowTitle(QStringLiteral("KLV Patient Database"));
    PatientDatabaseMenuBar::instance()->install(this);
    m_content = WindowFrame::setContent(this, 1000, 670, true);
    WindowFrame::setCloseAndMinimiseButtons(this);
}

// Fills in what the tables can't express: menu rows, wrapping and the state of the progress bar.
// These steps need the widgets to exist, so they follow both table calls.
void PatientDatabaseWndw::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    // Chained only now because both tables append to m_tabs. The order is that of the table rows,
    // not of the places on screen: LastDayField, the last row of the first table, is followed by
    // OKButton from the second.
    chainTabOrder(m_tabs);

    // The position of a row has a meaning elsewhere: FirstDayMenu_Change takes row 3, and
    // LastDayMenu_Change row 1, as the choice that does not rebuild the list. Moving rows means
    // changing those tests too.
    FirstDayMenu()->addItems(PatientList::FirstDayRows());
    LastDayMenu()->addItems(PatientList::LastDayRows());
    // The label is 113 wide and 29 high, so a longer text set by UpdateLastDayText can break onto
    // a second line instead of being cut off.
    LastDayText()->setWordWrap(true);
    LastDayText()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // An equal minimum and maximum makes Qt show a busy bar without a percentage. It stays hidden
    // until queueMail shows it; socket1_MailSent and socket1_Error hide it again.
    ProgressBar1()->setRange(0, 0);
    ProgressBar1()->setValue(0);
    ProgressBar1()->setTextVisible(false);
    ProgressBar1()->hide();

    // Fires at the next full hour and is armed again at each tick, so no hour is missed
    // when a tick runs late or the clock moves.
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("EmailTimer"));
    // Each firing ends the timer, and EmailTimer_Action starts it again on both of its paths:
    // after 1000 ms while a send command is composing, otherwise for the next full hour.
    timer->setSingleShot(true);
    // Qt's default coarse timer may be off by 5 %, which is up to 3 minutes in an hour's wait,
    // enough to tick visibly beside the full hour.
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(StaffEmail::msecsToNextHour(DateTime::now()));
    // The window owns the client as its child. Server, port and login are left unset here, since
    // queueMail calls setUpSmtpClient before each message and so picks up changed preferences.
    auto *smtp = new SmtpClient(this);
    smtp->setObjectName(QStringLiteral("socket1"));
}

// A row gives name, kind, position and size, text, font size, style flags, help text and icon. The
// name becomes part of the behaviour for the patient list, which create recognises by it.
void PatientDatabaseWndw::_CreateControls0()
{
    static const ControlDef s[] = {
        // clang-format off
        {"PatientDBListBox", K::List, nullptr, 20, 278, 960, 235, "", 10, 0, nullptr, nullptr},
        {"DoctorsMenu", K::Menu, nullptr, 125, 566, 100, 20, "All Doctors", 10, 0, nullptr, nullptr},
        {"StaticText2", K::Label, nullptr, 512, 539, 30, 20, "and", 12, kCentre, nullptr, nullptr},
        {"LastDayMenu", K::Menu, nullptr, 723, 566, 120, 20, "", 10, 0, nullptr, nullptr},
        {"StaticText3", K::Label, nullptr, 672, 538, 45, 20, "until", 12, kCentre, nullptr, nullptr},
        {"StaticText4", K::Label, nullptr, 20, 539, 100, 20, "List patients for", 12, 0, nullptr, nullptr},
        {"FirstDayMenu", K::Menu, nullptr, 547, 566, 120, 20, "", 10, 0, nullptr, nullptr},
        {"LastDayText", K::Label, nullptr, 855, 568, 113, 29, "days from today", 10, 0, nullptr, nullptr},
        {"ListBtn", K::Push, nullptr, 111, 634, 80, 20, "Update", 12, 0, "Update the patient list.", nullptr},
        {"OpenPatientBtn", K::Push, nullptr, 768, 634, 120, 20, "Open Patient", 12, kBold, "Loads the selected patient from the SQL database into Kalvora.", nullptr},
        {"DeleteBtn", K::Push, nullptr, 202, 634, 160, 20, "Delete from Database", 12, 0, "Delete the selected patient from the SQL database. This cannot be undone.", nullptr},
        {"Day0ListBox", K::List, nullptr, 20, 14, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day1ListBox", K::List, nullptr, 157, 14, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day2ListBox", K::List, nullptr, 294, 14, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day3ListBox", K::List, nullptr, 431, 14, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day4ListBox", K::List, nullptr, 568, 14, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day5ListBox", K::List, nullptr, 705, 14, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day6ListBox", K::List, nullptr, 842, 14, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"PrintBtn", K::Push, nullptr, 20, 634, 80, 20, "Print", 12, 0, "Print the patient list.", nullptr},
        {"Day7ListBox", K::List, nullptr, 20, 135, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day8ListBox", K::List, nullptr, 157, 135, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day9ListBox", K::List, nullptr, 294, 135, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day10ListBox", K::List, nullptr, 431, 135, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day11ListBox", K::List, nullptr, 568, 135, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day12ListBox", K::List, nullptr, 705, 135, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Day13ListBox", K::List, nullptr, 842, 135, 136, 120, "date", 10, 0, nullptr, nullptr},
        {"Separator1", K::Separator, nullptr, 20, 619, 958, 5, "", 0, 0, nullptr, nullptr},
        {"DoctorField", K::Field, nullptr, 125, 538, 100, 22, "", 12, 0, nullptr, nullptr},
        {"FirstDayField", K::Field, nullptr, 547, 538, 120, 22, "", 12, 0, nullptr, nullptr},
        {"LastDayField", K::Field, nullptr, 723, 538, 120, 22, "", 12, 0, nullptr, nullptr},
        // clang-format on
    };
    create(s, int(std::size(s)));
}

// Continues the same window: its rows are created after those of the first table and so come later
// in the tab chain.
void PatientDatabaseWndw::_CreateControls1()
{
    static const ControlDef s[] = {
        // clang-format off
        {"KLVWndwBtn", K::Bevel, nullptr, 520, 632, 100, 24, "Kalvora", 12, 0, "Returns to the Kalvora window.", "PlanIcon16.png"},
        {"OKButton", K::Push, nullptr, 900, 634, 80, 20, "Hide", 12, 0, "Hides this window.", nullptr},
        {"PreviewBtn", K::Bevel, nullptr, 380, 632, 130, 24, "Doc. Preview", 12, 0, "Opens the document preview window and sets the displayed document to be the Patient Database.", "PageIcon16.png"},
        {"DatabaseID", K::Label, nullptr, 23, 259, 407, 15, "", 10, 0, nullptr, nullptr},
        {"ProgressBar1", K::Canvas, nullptr, 547, 595, 120, 12, "", 0, 0, nullptr, nullptr},
        // Out to the list's right edge, below the look-ahead text: addresses and byte counts.
        {"emailStatus", K::Label, nullptr, 682, 597, 298, 15, "", 10, 0, nullptr, nullptr},
        {"PlannersMenu", K::Menu, nullptr, 407, 566, 100, 20, "All Planners", 10, 0, nullptr, nullptr},
        {"PlannerField", K::Field, nullptr, 407, 538, 100, 22, "", 12, 0, nullptr, nullptr},
        {"DailyMail", K::Label, nullptr, 442, 259, 536, 15, "", 10, kRight, nullptr, nullptr},
        {"ResidentsMenu", K::Menu, nullptr, 266, 566, 100, 20, "All Residents", 10, 0, nullptr, nullptr},
        {"ResidentField", K::Field, nullptr, 266, 538, 100, 22, "", 12, 0, nullptr, nullptr},
        {"StaticText6", K::Label, nullptr, 230, 539, 30, 20, "and", 12, kCentre, nullptr, nullptr},
        {"StaticText7", K::Label, nullptr, 371, 539, 30, 20, "and", 12, kCentre, nullptr, nullptr},
        {"StaticText1", K::Label, nullptr, 125, 519, 100, 15, "Doctor", 10, kCentre, nullptr, nullptr},
        {"StaticText8", K::Label, nullptr, 266, 519, 100, 15, "Resident", 10, kCentre, nullptr, nullptr},
        {"StaticText9", K::Label, nullptr, 407, 519, 100, 15, "Planner", 10, kCentre, nullptr, nullptr},
        {"StaticText10", K::Label, nullptr, 547, 519, 120, 15, "courses that begin", 10, kCentre, nullptr, nullptr},
        {"StaticText11", K::Label, nullptr, 723, 519, 120, 15, "look ahead", 10, kCentre, nullptr, nullptr},
        {"EmailDoctorBtn", K::Bevel, nullptr, 125, 592, 100, 20, "Send Email", 10, 0, "Email the displayed patient list to the doctor.", nullptr},
        {"EmailResidentBtn", K::Bevel, nullptr, 266, 592, 100, 20, "Send Email", 10, 0, "Email the displayed patient list to the resident.", nullptr},
        {"EmailPlannerBtn", K::Bevel, nullptr, 407, 592, 100, 20, "Send Email", 10, 0, "Email the displayed patient list to the planner.", nullptr},
        {"SendEmailBtn", K::Push, nullptr, 636, 634, 120, 20, "Send Email", 12, 0, "Send email to the persons associated with the selected patient.", nullptr},
        // clang-format on
    };
    create(s, int(std::size(s)));
}

// Makes the widgets in row order and may be called repeatedly, as it only adds to m_tabs. It needs
// m_content to be set.
void PatientDatabaseWndw::create(const ControlDef *defs, int count)
{
    // Passed to makeControl to supply the widgets special to this window. A null result means that
    // the kind is not made here.
    const auto ownKind
        = [](const ControlDef &s, QWidget *parent, const QString &text) -> QWidget * {
        switch (s.kind) {
        case K::List: {
            // Both sorts of list share one kind, so the name decides. Any other list name gets the
            // single column of a day list.
            if (QLatin1String(s.name) == QLatin1String("PatientDBListBox")) {
                auto *list = new TaggedList(parent, PatientList::kColumns);
                list->setHeadings(PatientList::Headings());
                const QList<int> &widths = PatientList::ColumnWidths();
                // Bounded by both counts: with fewer widths than columns, the remaining columns
                // keep their default width instead of reading past the end.
                for (int c = 0; c < PatientList::kColumns && c < widths.size(); ++c)
                    list->setColumnWidth(c, widths[c]);
                // The user may drag the columns, and the mail code gets the current widths through
                // hooks.columnWidths, so what is set here is not final.
                list->header()->setSectionResizeMode(QHeaderView::Interactive);
                // A stretched last column would lose the width set above. Without it, columns
                // wider than the list in total bring up the horizontal scroll bar.
                list->header()->setStretchLastSection(false);
                list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                return list;
            }
            // A day list of the outlook: one column as wide as the list.
            auto *list = new TaggedList(parent, 1);
            // The table's text "date" is only a first heading; UpdateWeekLists replaces it with
            // that of the actual day.
            list->setHeadings({text});
            // The column follows the visible width, so it shrinks when the vertical scroll bar
            // appears. That is why the horizontal bar can stay off, with text that is too long
            // ending in an ellipsis.
            list->header()->setSectionResizeMode(QHeaderView::Stretch);
            list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            list->setColumnWidth(0, kDayListWidth);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            list->setTextElideMode(Qt::ElideRight);
            return list;
        }
        case K::Canvas: // no shared kind for the progress bar of the mail
            return new QProgressBar(parent);
        default:
            return nullptr;
        }
    };
    for (int i = 0; i < count; ++i) {
        const ControlDef &s = defs[i];
        QWidget *w = makeControl(s, m_content, this, ownKind);
        // Bevel buttons stay out of the chain along with labels, the separator and the progress
        // bar: SendEmailBtn, a push button, is in it, while EmailDoctorBtn is not.
        if (s.kind == K::Field || s.kind == K::Menu || s.kind == K::List || s.kind == K::Push)
            m_tabs.append(w);
    }
}

/*
 * Builds the preferences window from tables of controls and marks which changes come from the
 * user. CreateControls makes the page list, then a stack of seven pages in the order of the list's
 * rows, then the controls of each table, and connects the signals last. The object names in the
 * tables are the keys that tie the parts together: the label pairs, the signal connections and the
 * flag lookup find their controls by them. Once the window is up, eventFilter raises a control's
 * flag on user input before the control acts on it, so the handler can tell that change from one
 * made by code.
 */
#include "preferences/KLVPrefsWndw1.h"

#include "preferences/StaffListPage.h"
#include "preferences/core/PrefsText.h"
#include "widgets/ControlTable.h"
#include "widgets/LayoutFont.h"
#include "widgets/UserActionFlags.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/NumericInput.h"
#include "widgets/core/Pictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <limits>

namespace {

using ControlTable::ControlDef;
using K = ControlTable::Kind;
using ControlTable::kBold;
using ControlTable::kCentre;
using ControlTable::kDefaultSize;

// The top-left corner of the page stack in the window. A table entry at x 190, y 30 therefore lies
// 10 to the right of this corner and 10 below it. Moving the panel without moving the entries
// would shift every page against its frame.
constexpr int kPanelLeft = 180;
constexpr int kPanelTop = 20;
// Shared by the list items, the delegate's size hint and the caption's baseline, so all three
// change together. Seven rows of 64 take 448, which fits the list's height of 500; that matters
// because the list has no scroll bars.
constexpr int kPageRowHeight = 64;

// Window coordinates; a page's controls name their page as parent.
// clang-format off
const ControlDef kFrame[] = {
    {"VersionLabel1", K::Label, nullptr, 20, 534, 759, 15, "Changes to preference settings apply only to this instance of Kalvora until you click the \"Save Preferences\" button below.", 10, 0, nullptr, nullptr},
    {"DefaultBtn", K::Push, nullptr, 20, 563, 80, 20, "Defaults", 12, 0, nullptr, nullptr},
    {"SaveButton", K::Push, nullptr, 112, 563, 144, 20, "Save Preferences", 12, 0, nullptr, nullptr},
    {"VersionLabel", K::Label, nullptr, 273, 566, 45, 15, "Version:", 10, 0, nullptr, nullptr},
    {"VersionText", K::Label, nullptr, 324, 566, 81, 15, "", 10, 0, nullptr, nullptr},
    {"CancelButton", K::Push, nullptr, 607, 560, 80, 20, "Cancel", 12, 0, nullptr, nullptr},
    {"OKButton", K::Push, nullptr, 699, 560, 80, 20, "OK", 12, 0, nullptr, nullptr},
};

// Labels start at x 190 and their fields at x 324, mostly in rows 32 apart. Taller entries need
// more room: databaseFile is 54 high, from 60 to 114, so the next row starts at 124. The panel
// ends at y 520 (20 + 500) and x 780 (180 + 600), and an entry must stay inside that to be seen.
const ControlDef kDatabasePage[] = {
    {"StaticText43", K::Label, "Page0", 190, 30, 162, 20, "Database Settings:", 12, kBold, nullptr, nullptr},
    {"StaticText48", K::Label, "Page0", 190, 60, 120, 20, "Local database file:", 12, 0, nullptr, nullptr},
    {"databaseFile", K::TextArea, "Page0", 324, 60, 435, 54, "", 12, 0, nullptr, nullptr}, // its tip names the default file's folder
    {"databaseBrowseBtn", K::Push, "Page0", 190, 86, 100, 20, "Browse...", 12, kDefaultSize, nullptr, nullptr},
    {"StaticText49", K::Label, "Page0", 190, 124, 120, 20, "Remote database:", 12, 0, nullptr, nullptr},
    {"databaseName", K::Field, "Page0", 324, 124, 290, 20, "", 12, 0, "Name of the remote SQL server database. Leave blank to use the default name \"KLVDatabase\".", nullptr},
    {"StaticText5", K::Label, "Page0", 190, 156, 100, 20, "Server:", 12, 0, nullptr, nullptr},
    {"DatabaseMenu", K::Menu, "Page0", 324, 156, 290, 20, "Local (SQLite file)|Remote (PostgreSQL server)", 12, 0, "Choose a local database stored on this computer, or a remote database hosted on a networked computer. A remote database is essential if patient data is entered from more than one computer.", nullptr},
    {"StaticText1", K::Label, "Page0", 190, 188, 100, 20, "Host:", 12, 0, nullptr, nullptr},
    {"databaseHost", K::Field, "Page0", 324, 188, 185, 20, "127.0.0.1", 12, 0, "Enter the IP address of the computer on which the dtabase resides.", nullptr},
    {"StaticText2", K::Label, "Page0", 190, 220, 100, 20, "Port:", 12, 0, nullptr, nullptr},
    {"databasePort", K::Field, "Page0", 324, 220, 290, 20, "5432", 12, 0, "The database server's default port is 5432.", nullptr},
    {"StaticText3", K::Label, "Page0", 190, 252, 100, 20, "Username:", 12, 0, nullptr, nullptr},
    {"databaseUsername", K::Field, "Page0", 324, 252, 290, 20, "", 12, 0, "Your account on the database server; there is no default user name.", nullptr},
    {"StaticText4", K::Label, "Page0", 190, 284, 100, 20, "Password:", 12, 0, nullptr, nullptr},
    {"databasePassword", K::Field, "Page0", 324, 284, 290, 20, "", 12, 0, nullptr, nullptr},
    {"StaticText6", K::Label, "Page0", 190, 316, 100, 20, "Timeout (secs):", 12, 0, nullptr, nullptr},
    {"databaseTimeout", K::Field, "Page0", 324, 316, 290, 20, "", 12, 0, "The database server's default timeout is 15 seconds.", nullptr},
    {"StaticText8", K::Label, "Page0", 190, 348, 100, 20, "Housekeeping:", 12, 0, nullptr, nullptr},
    {"autoDeleteCheckbox", K::Check, "Page0", 324, 348, 207, 20, "Automatically delete patients", 12, 0, nullptr, nullptr},
    {"autoDeleteDays", K::Field, "Page0", 544, 348, 35, 20, "60", 12, 0, "The number of days to keep patients in the database after they have completed all courses.", nullptr},
    {"StaticText7", K::Label, "Page0", 592, 348, 144, 20, "days after final course.", 12, 0, nullptr, nullptr},
    {"StaticText38", K::Label, "Page0", 190, 380, 100, 20, "Patient files:", 12, 0, nullptr, nullptr},
    {"SaveLocalCheckBox", K::Check, "Page0", 324, 380, 436, 20, "Also create a local file in the patients folder when saving to database.", 12, 0, nullptr, nullptr},
    {"DatabaseConnectBtn", K::Push, "Page0", 190, 422, 80, 20, "Connect", 12, 0, nullptr, nullptr},
    // Two lines, so a long server status is never cut off.
    {"Connection", K::Label, "Page0", 324, 422, 435, 34, "", 12, 0, nullptr, nullptr},
    {"StaticText50", K::Label, "Page0", 190, 466, 120, 20, "Server TLS:", 12, 0, nullptr, nullptr},
    {"databaseSSLMenu", K::Menu, "Page0", 324, 466, 150, 20, "prefer|require|verify-ca|verify-full", 12, 0, "How the connection to the remote SQL server is secured: prefer uses TLS when the server offers it, require insists on TLS, verify-ca and verify-full also check the server's certificate (verify-full its name too).", nullptr},
};

// smtpPassword is declared here like any other field. CreateControls hides its text afterwards by
// looking the name up, so a renamed password field has to be renamed there too.
const ControlDef kSmtpPage[] = {
    {"StaticText41", K::Label, "Page1", 190, 30, 100, 20, "SMTP Settings:", 12, kBold, nullptr, nullptr},
    {"StaticText9", K::Label, "Page1", 190, 60, 100, 20, "Server:", 12, 0, nullptr, nullptr},
    {"smtpServer", K::Field, "Page1", 324, 60, 290, 20, "", 12, 0, "Enter your email server, e.g. \"smtp.example.com\".", nullptr},
    {"StaticText12", K::Label, "Page1", 190, 92, 100, 20, "Port:", 12, 0, nullptr, nullptr},
    {"smtpPort", K::Field, "Page1", 324, 92, 290, 20, "25", 12, 0, "The default email port is 25.", nullptr},
    {"StaticText10", K::Label, "Page1", 190, 124, 100, 20, "Username:", 12, 0, nullptr, nullptr},
    {"smtpUsername", K::Field, "Page1", 324, 124, 290, 20, "", 12, 0, "Your email username.", nullptr},
    {"StaticText11", K::Label, "Page1", 190, 156, 100, 20, "Password:", 12, 0, nullptr, nullptr},
    {"smtpPassword", K::Field, "Page1", 324, 156, 290, 20, "", 12, 0, nullptr, nullptr},
    {"StaticText42", K::Label, "Page1", 190, 188, 100, 20, "Authentication:", 12, 0, nullptr, nullptr},
    {"smtpAuthenticateBox", K::Check, "Page1", 324, 188, 144, 20, "Authenticate", 12, 0, "Enable this checkbox to allow email authentication using your username and password.", nullptr},
};

// The items of both menus stand in the order of their values, because the handlers store the
// item's index as the preference. "04:00" is item 4 and gives emailTime 4, and "0" is item 0 and
// gives numDays 0. An item put in at the front would shift the meaning of every stored value.
const ControlDef kEmailPage[] = {
    {"StaticText39", K::Label, "Page2", 190, 30, 135, 20, "Scheduled Email:", 12, kBold, nullptr, nullptr},
    {"StaticText15", K::Label, "Page2", 190, 60, 100, 20, "From:", 12, 0, nullptr, nullptr},
    {"emailFromAddress", K::Field, "Page2", 324, 60, 290, 20, "", 12, 0, "The email account to be used to send scheduled mail, e.g. \"clinic@example.org\".", nullptr},
    {"StaticText18", K::Label, "Page2", 190, 92, 100, 20, "Subject:", 12, 0, nullptr, nullptr},
    {"emailSubject", K::Field, "Page2", 324, 92, 290, 20, "", 12, 0, "The subject line for scheduled email, e.g. \"Upcoming Patients\".", nullptr},
    {"StaticText13", K::Label, "Page2", 190, 124, 100, 20, "Send at:", 12, 0, nullptr, nullptr},
    {"EmailTimeMenu", K::Menu, "Page2", 324, 124, 80, 20, "00:00|01:00|02:00|03:00|04:00|05:00|06:00|07:00|08:00|09:00|10:00|11:00|12:00|13:00|14:00|15:00|16:00|17:00|18:00|19:00|20:00|21:00|22:00|23:00", 12, 0, "The time of day to send scheduled email. Early morning around 4 am is a good time.", nullptr},
    {"StaticText17", K::Label, "Page2", 416, 124, 80, 20, "o'clock", 12, 0, nullptr, nullptr},
    {"StaticText14", K::Label, "Page2", 190, 156, 100, 20, "Look ahead:", 12, 0, nullptr, nullptr},
    {"EmailDaysMenu", K::Menu, "Page2", 324, 156, 80, 20, "0|1|2|3|4|5|6|7|8|9|10|11|12|13|14", 12, 0, "The number of days for scheduled email to look ahead for course changes.", nullptr},
    {"StaticText16", K::Label, "Page2", 416, 156, 80, 20, "days", 12, 0, nullptr, nullptr},
    {"StaticText40", K::Label, "Page2", 190, 188, 100, 20, "Email:", 12, 0, nullptr, nullptr},
    {"emailEnableBox", K::Check, "Page2", 324, 188, 86, 20, "Enable", 12, 0, "Scheduled email will be sent only if this checkbox is enabled.", nullptr},
};

// The parent is Page6 because the staff pages take places 3 to 5. HolidaysMenu starts empty, as
// BuildHolidaysMenu fills it. The digit in daybox0 to daybox6 is the day's index with Sunday as 0,
// the same index the flags and the preferences use. TxDaysPerWkMenu begins at 1, so its handler
// adds 1 to the item's index: "5" is item 4.
const ControlDef kLocalizationPage[] = {
    {"StaticText35", K::Label, "Page6", 190, 30, 100, 20, "Localization", 12, kBold, nullptr, nullptr},
    {"StaticText23", K::Label, "Page6", 190, 60, 100, 20, "Holidays:", 12, 0, nullptr, nullptr},
    {"HolidaysMenu", K::Menu, "Page6", 324, 60, 290, 20, "", 12, 0, "Select your country.", nullptr},
    {"HolidaysText", K::Label, "Page6", 626, 59, 148, 20, "USA", 10, 0, nullptr, nullptr},
    {"StaticText24", K::Label, "Page6", 190, 92, 100, 20, "Clinic:", 12, 0, nullptr, nullptr},
    {"clinicName", K::Field, "Page6", 324, 92, 290, 20, "", 12, 0, "The name of your clinic as it should appear on documents and email.", nullptr},
    {"StaticText26", K::Label, "Page6", 190, 124, 100, 20, "Patients folder:", 12, 0, nullptr, nullptr},
    {"patientsFolder", K::TextArea, "Page6", 324, 124, 435, 54, "", 12, 0, "The folder in which to save patient files. Leave blank to use the default.", nullptr},
    {"BrowseBtn", K::Push, "Page6", 190, 149, 100, 20, "Browse...", 12, 0, nullptr, nullptr},
    {"StaticText25", K::Label, "Page6", 190, 188, 100, 20, "Billing code:", 12, 0, nullptr, nullptr},
    {"billingCode", K::Field, "Page6", 324, 188, 290, 20, "77300", 12, 0, "The billing code for KLV calculations (e.g. 77300).", nullptr},
    {"StaticText28", K::Label, "Page6", 324, 221, 20, 18, "S", 10, kCentre, nullptr, nullptr},
    {"StaticText29", K::Label, "Page6", 344, 221, 20, 18, "M", 10, kCentre, nullptr, nullptr},
    {"StaticText30", K::Label, "Page6", 364, 221, 20, 18, "T", 10, kCentre, nullptr, nullptr},
    {"StaticText31", K::Label, "Page6", 384, 221, 20, 18, "W", 10, kCentre, nullptr, nullptr},
    {"StaticText32", K::Label, "Page6", 404, 221, 20, 18, "T", 10, kCentre, nullptr, nullptr},
    {"StaticText33", K::Label, "Page6", 424, 221, 20, 18, "F", 10, kCentre, nullptr, nullptr},
    {"StaticText34", K::Label, "Page6", 444, 221, 20, 18, "S", 10, kCentre, nullptr, nullptr},
    {"StaticText36", K::Label, "Page6", 190, 240, 100, 20, "Std. week:", 12, 0, nullptr, nullptr},
    {"daybox0", K::Check, "Page6", 324, 240, 20, 20, "", 12, 0, nullptr, nullptr},
    {"daybox1", K::Check, "Page6", 344, 240, 20, 20, "", 12, 0, nullptr, nullptr},
    {"daybox2", K::Check, "Page6", 364, 240, 20, 20, "", 12, 0, nullptr, nullptr},
    {"daybox3", K::Check, "Page6", 384, 240, 20, 20, "", 12, 0, nullptr, nullptr},
    {"daybox4", K::Check, "Page6", 404, 240, 20, 20, "", 12, 0, nullptr, nullptr},
    {"daybox5", K::Check, "Page6", 424, 240, 20, 20, "", 12, 0, nullptr, nullptr},
    {"daybox6", K::Check, "Page6", 444, 240, 20, 20, "", 12, 0, nullptr, nullptr},
    {"StaticText27", K::Label, "Page6", 469, 240, 305, 18, "(the conventional Tx week is M-F checked, S-S unchecked)", 10, 0, nullptr, nullptr},
    {"CourseTxDaysLabel", K::Label, "Page6", 190, 272, 97, 20, "Tx days/week:", 12, 0, nullptr, nullptr},
    {"TxDaysPerWkMenu", K::Menu, "Page6", 324, 272, 56, 20, "1|2|3|4|5|6|7", 12, 0, "Select the number of treatment days per week.", nullptr},
    {"StaticText37", K::Label, "Page6", 190, 304, 100, 20, "Updates:", 12, 0, nullptr, nullptr},
    {"UpdatesCheckbox", K::Check, "Page6", 324, 304, 290, 20, "Check internet for version update at startup", 12, 0, nullptr, nullptr},
    {"StaticText47", K::Label, "Page6", 624, 304, 97, 20, "Timeout (secs):", 12, 0, nullptr, nullptr},
    {"updatesTimeout", K::Field, "Page6", 726, 304, 40, 20, "", 12, 0, "Internet timeout in seconds.", nullptr},
    {"StaticText44", K::Label, "Page6", 190, 336, 100, 20, "NTT file:", 12, 0, nullptr, nullptr},
    {"toleranceFile", K::Field, "Page6", 324, 336, 290, 20, "KLVTolerance.txt", 12, 0, "The Normal Tissue Tolerance file name.", nullptr},
};

// Each field's label, for its accessible name.
const struct { const char *label; const char *field; } kBuddies[] = {
    {"StaticText48", "databaseFile"}, {"StaticText49", "databaseName"},
    {"StaticText5", "DatabaseMenu"}, {"StaticText1", "databaseHost"},
    {"StaticText2", "databasePort"}, {"StaticText3", "databaseUsername"},
    {"StaticText4", "databasePassword"}, {"StaticText6", "databaseTimeout"},
    {"StaticText8", "autoDeleteCheckbox"}, {"StaticText7", "autoDeleteDays"},
    {"StaticText38", "SaveLocalCheckBox"}, {"StaticText50", "databaseSSLMenu"},
    {"StaticText9", "smtpServer"}, {"StaticText12", "smtpPort"},
    {"StaticText10", "smtpUsername"}, {"StaticText11", "smtpPassword"},
    {"StaticText42", "smtpAuthenticateBox"},
    {"StaticText15", "emailFromAddress"}, {"StaticText18", "emailSubject"},
    {"StaticText13", "EmailTimeMenu"}, {"StaticText14", "EmailDaysMenu"},
    {"StaticText40", "emailEnableBox"},
    {"StaticText23", "HolidaysMenu"}, {"StaticText24", "clinicName"},
    {"StaticText26", "patientsFolder"}, {"StaticText25", "billingCode"},
    {"CourseTxDaysLabel", "TxDaysPerWkMenu"}, {"StaticText37", "UpdatesCheckbox"},
    {"StaticText47", "updatesTimeout"}, {"StaticText44", "toleranceFile"},
};
// clang-format on

const char *const kPageCaptions[]
    = {"Database Settings", "SMTP Settings", "Scheduled Email", "Doctors",
       "Residents",         "Planners",      "Localization"};
// Matched by row with kPageCaptions, and both follow the order in which the pages enter the stack.
// Row 3, for instance, is Doctors, and the first staff page is the fourth one added. A new page
// needs an entry in both arrays and a place in CreateControls at the same position.
const char *const kPageIcons[]
    = {"KLVServer.png", "Network.png",  "KLVAmpersand.png",   "KLVStaff.png",
       "KLVStaff.png",  "KLVStaff.png", "KLVLocalization.png"};

// The page list's rows: the page's icon with its caption centred below it.
class PageRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Gives every row the same height, which setUniformItemSizes in makePageList promises to the
    // view and which paint assumes when it places the caption.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), kPageRowHeight);
    }

    // Draws a row in two passes. The style first paints an item without content, so the selection
    // looks as it does in other lists; the icon and caption are then painted by hand, because the
    // style's own layout would set the icon beside the text. Both are centred on x 69, the middle
    // of a row 138 wide.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // A copy, because the caption and icon are to go missing from the style's pass only.
        QStyleOptionViewItem background = option;
        // Fills in text and icon from the model, so the clearing has to come after it; the other
        // way round, the style would draw the caption a second time.
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        const QWidget *view = option.widget;
        // The option need not name a widget, and then the application's style does the drawing.
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, view);

        // The view uses the same painter for other rows, so the font and pen set below must not
        // carry over to them.
        painter->save();
        const QRect cell = option.rect;
        const int row = index.row();
        // A row beyond the icon table is still drawn, with its caption only.
        if (row >= 0 && row < int(std::size(kPageIcons))) {
            const QImage icon = Pictures::image(QString::fromLatin1(kPageIcons[row]), true);
            // Half the icon's width is taken from the centre: an icon 32 wide starts at 69 - 16 =
            // 53 from the cell's left edge. A null image is passed over and leaves the caption
            // standing alone.
            if (!icon.isNull())
                painter->drawImage(cell.left() + 69 - icon.width() / 2, cell.top() + 8, icon);
        }
        // The same font serves for drawing and for measuring; with two different fonts the caption
        // would sit off centre.
        const QFont font = layoutFont(12, true);
        painter->setFont(font);
        const QFontMetrics metrics(font);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int width = metrics.horizontalAdvance(text);
        // drawText wants the baseline and not the top of the text. The part of the font below the
        // baseline and a margin of 4 are therefore taken from the row's height: with a height of
        // 15 and an ascent of 12 the baseline is 64 - 3 - 4 = 57.
        const int baseline = kPageRowHeight - (metrics.height() - metrics.ascent()) - 4;
        // On a selected row the style has already painted the highlight, so the caption needs the
        // colour that is readable on it.
        painter->setPen(option.state & QStyle::State_Selected
                            ? option.palette.color(QPalette::HighlightedText)
                            : option.palette.color(QPalette::Text));
        painter->drawText(cell.left() + 69 - width / 2, cell.top() + baseline, text);
        painter->restore();
    }
};

} // namespace

// The tables are laid out for 800 by 600: the OK button ends at x 699 + 80 = 779 and y 560 + 20 =
// 580, which leaves about 20 at the right and bottom edges. A smaller frame would cut off the
// bottom row.
void KLVPrefsWndw1::Layout()
{
    setObjectName(QStringLiteral("KLVPrefsWndw1"));
    setWindowTitle(QStringLiteral("KLV Preferences"));
    WindowFrame::setModalDialogFrame(this, 800, 600);
}

// Each stage here needs the one before it. The pages must exist before the tables, whose entries
// name them as parent; the controls must exist before they are looked up for password echo, labels
// and day boxes; and the day boxes must be gathered before connectControls goes through them by
// index.
void KLVPrefsWndw1::CreateControls()
{
    makePageList();
    m_pagePanel = new QStackedWidget(this);
    m_pagePanel->setObjectName(QStringLiteral("PagePanel1"));
    m_pagePanel->setGeometry(kPanelLeft, kPanelTop, 600, 500);
    const QString pageName = QStringLiteral("Page%1");
    // Page0 to Page2 are plain widgets, and these object names are what the parent column of the
    // tables refers to.
    for (int i = 0; i < 3; ++i) {
        auto *page = new QWidget(m_pagePanel);
        page->setObjectName(pageName.arg(i));
        page->setGeometry(0, 0, 600, 500);
        m_pagePanel->addWidget(page);
    }
    // Called between the plain pages and Localization so that the three staff pages land at stack
    // places 3, 4 and 5. Called later, they would no longer match the rows of the page list.
    makeStaffPages();
    auto *localization = new QWidget(m_pagePanel);
    localization->setObjectName(pageName.arg(6));
    localization->setGeometry(0, 0, 600, 500);
    m_pagePanel->addWidget(localization);

    // Makes the one kind of control this window builds itself, a TextArea. For the other kinds it
    // returns null and leaves the widget to ControlTable.
    const auto ownKind = [this](const ControlDef &d, QWidget *parent, const QString &) {
        QWidget *w = nullptr;
        if (d.kind == K::TextArea) {
            auto *area = new QPlainTextEdit(parent);
            // Tab moves on to the next control, as in the one-line fields, instead of being typed
            // into a path.
            area->setTabChangesFocus(true);
            // The text wraps at the widget's width by default, so a long path continues on the
            // next line and needs no sideways scrolling.
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            area->viewport()->installEventFilter(this); // its clicks arrive there
            w = area;
        }
        return w;
    };
    // The parameter is generic because each table is an array of a different length. Taken by
    // reference it keeps that length, which the loop needs to find the end.
    const auto make = [&](const auto &table) {
        for (const ControlDef &d : table)
            ControlTable::makeControl(d, this, this, ownKind);
    };
    make(kFrame);
    make(kDatabasePage);
    make(kSmtpPage);
    make(kEmailPage);
    make(kLocalizationPage);
    m_pagePanel->setCurrentIndex(0);
    // This tip is worked out at run time, so it cannot stand in the constant table with the
    // others.
    control<QPlainTextEdit>("databaseFile")->setToolTip(PrefsText::databaseFileTip());

    // This hides the characters on the screen only; text() still returns the password as typed.
    for (const char *name : {"databasePassword", "smtpPassword"})
        control<QLineEdit>(name)->setEchoMode(QLineEdit::Password);
    // Any length: a longer preference text would be cut short on its next read-back.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->setMaxLength(std::numeric_limits<int>::max());
    // The message can be longer than one line of the label, so it wraps and starts at the top,
    // where its second line has room.
    auto *status = control<QLabel>("Connection");
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status->setContentsMargins(0, 2, 0, 0); // the first line level with the Connect caption
    // Lets the user select and copy the message, for example to pass on a connection error.
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Both lookups are used without a test, so each pair in kBuddies must name controls made
    // above. The field takes over the label's text as it stands: databasePort is announced as
    // "Port:".
    for (const auto &b : kBuddies) {
        auto *label = control<QLabel>(b.label);
        QWidget *field = findChild<QWidget *>(QLatin1String(b.field));
        label->setBuddy(field);
        field->setAccessibleName(label->text());
    }
    static const char *const kDayNames[]
        = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // The boxes show no text, since the letters above them are separate labels, so each is given
    // its day's full name for screen readers. They are appended in day order, which makes
    // m_dayBoxes.at(i), dayDirty[i] and gPrefs.dayEnabled[i] speak of the same day; index 1 is
    // Monday in all three.
    for (int i = 0; i < 7; ++i) {
        auto *box = findChild<QCheckBox *>(QStringLiteral("daybox%1").arg(i));
        box->setAccessibleName(QString::fromLatin1(kDayNames[i]));
        m_dayBoxes << box;
    }
    // The arrow keys can then turn the pages as soon as the window opens.
    m_pageList->setFocus();
    // Comes last, so that signals sent while the controls are being set up reach no handler.
    connectControls();
}

// Makes the list that chooses the page. Its items carry only the captions; PageRowDelegate finds
// the icon by the row number, so the items must stay in the order of kPageCaptions.
void KLVPrefsWndw1::makePageList()
{
    m_pageList = new QListWidget(this);
    m_pageList->setObjectName(QStringLiteral("ListBox1"));
    m_pageList->setAccessibleName(QStringLiteral("Preference pages"));
    m_pageList->setGeometry(20, 20, 140, 500);
    m_pageList->setFont(layoutFont(12, true));
    m_pageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pageList->setDragEnabled(false);
    m_pageList->setUniformItemSizes(true);
    // The view does not take ownership of a delegate, so the list is made its parent and deletes
    // it in the end.
    m_pageList->setItemDelegate(new PageRowDelegate(m_pageList));
    for (const char *caption : kPageCaptions) {
        // Giving the list to the constructor appends the item, and the list then owns it.
        auto *item = new QListWidgetItem(QString::fromLatin1(caption), m_pageList);
        item->setTextAlignment(Qt::AlignCenter);
        // The width of 138 is twice the 69 on which the delegate centres the icon and caption.
        item->setSizeHint(QSize(138, kPageRowHeight));
    }
    // Keys arrive at the list itself but mouse presses at its viewport, so the filter has to watch
    // both.
    m_pageList->installEventFilter(this);
    m_pageList->viewport()->installEventFilter(this);
}

// Makes the three staff pages and hands each a copy of the same callbacks. Through these a page
// can refresh the window's name lists and buttons or mark the preferences as changed without
// knowing the window's class.
void KLVPrefsWndw1::makeStaffPages()
{
    StaffListPage::WindowCalls calls;
    calls.updateNameLists = [this] { UpdateNameLists(); };
    calls.updatePrefsBtns = [this] { UpdatePrefsBtns(); };
    calls.setPrefsDirty = [this] { prefsDirty = true; };
    // The order here is the order of the captions Doctors, Residents and Planners, and it also
    // becomes the order of m_staffPages.
    for (const auto kind : {StaffListPage::Kind::Doctors, StaffListPage::Kind::Residents,
                            StaffListPage::Kind::Planners}) {
        auto *page = new StaffListPage(kind, calls, m_pagePanel);
        page->setGeometry(0, 0, 600, 500);
        m_pagePanel->addWidget(page);
        m_staffPages << page;
    }
}

// Connects each control, found by name, to its handler. Checks and menus send toggled and
// currentIndexChanged for changes made by code as well, so these connections rely on the handlers
// to test the flag raised by eventFilter.
void KLVPrefsWndw1::connectControls()
{
    const auto button = [this](const char *name) { return control<QPushButton>(name); };
    const auto box = [this](const char *name) { return control<QCheckBox>(name); };
    const auto menu = [this](const char *name) { return control<QComboBox>(name); };
    connect(button("DefaultBtn"), &QPushButton::clicked, this, &KLVPrefsWndw1::DefaultBtn_Action);
    connect(button("SaveButton"), &QPushButton::clicked, this, &KLVPrefsWndw1::SaveButton_Action);
    connect(button("CancelButton"), &QPushButton::clicked, this,
            &KLVPrefsWndw1::CancelButton_Action);
    connect(button("OKButton"), &QPushButton::clicked, this, &KLVPrefsWndw1::OKButton_Action);
    connect(m_pageList, &QListWidget::itemSelectionChanged, this, &KLVPrefsWndw1::ListBox1_Change);

    connect(menu("DatabaseMenu"), &QComboBox::currentIndexChanged, this,
            &KLVPrefsWndw1::DatabaseMenu_Change);
    connect(button("DatabaseConnectBtn"), &QPushButton::clicked, this,
            &KLVPrefsWndw1::DatabaseConnectBtn_Action);
    connect(button("databaseBrowseBtn"), &QPushButton::clicked, this,
            &KLVPrefsWndw1::databaseBrowseBtn_Action);
    connect(control<QPlainTextEdit>("databaseFile"), &QPlainTextEdit::textChanged, this,
            &KLVPrefsWndw1::databaseFile_TextChange);
    connect(box("autoDeleteCheckbox"), &QCheckBox::toggled, this,
            &KLVPrefsWndw1::autoDeleteCheckbox_Action);
    connect(box("SaveLocalCheckBox"), &QCheckBox::toggled, this,
            &KLVPrefsWndw1::SaveLocalCheckBox_Action);
    connect(box("smtpAuthenticateBox"), &QCheckBox::toggled, this,
            &KLVPrefsWndw1::smtpAuthenticateBox_Action);
    connect(menu("EmailTimeMenu"), &QComboBox::currentIndexChanged, this,
            &KLVPrefsWndw1::EmailTimeMenu_Change);
    connect(menu("EmailDaysMenu"), &QComboBox::currentIndexChanged, this,
            &KLVPrefsWndw1::EmailDaysMenu_Change);
    connect(box("emailEnableBox"), &QCheckBox::toggled, this,
            &KLVPrefsWndw1::emailEnableBox_Action);
    connect(menu("HolidaysMenu"), &QComboBox::currentIndexChanged, this,
            &KLVPrefsWndw1::HolidaysMenu_Change);
    connect(button("BrowseBtn"), &QPushButton::clicked, this, &KLVPrefsWndw1::BrowseBtn_Action);
    // One handler serves all seven boxes, and the day is captured by value. Captured by reference,
    // i would no longer exist when a box is clicked.
    for (int i = 0; i < 7; ++i)
        connect(m_dayBoxes.at(i), &QCheckBox::toggled, this, [this, i] { daybox_Action(i); });
    connect(menu("TxDaysPerWkMenu"), &QComboBox::currentIndexChanged, this,
            &KLVPrefsWndw1::TxDaysPerWkMenu_Change);
    connect(box("UpdatesCheckbox"), &QCheckBox::toggled, this,
            &KLVPrefsWndw1::UpdatesCheckbox_Action);
    // textChanged is sent for text set by code too, unlike textEdited, so the handler also checks
    // what the program itself puts into the field.
    connect(control<QLineEdit>("updatesTimeout"), &QLineEdit::textChanged, this,
            &KLVPrefsWndw1::updatesTimeout_TextChange);
}

// Finds the flag that belongs to a control: first by the names in the table, then among the day
// boxes. Returns null for a control that has none, such as the Save button, so the caller must
// test the result. A new control whose handler tests a flag needs a row here, or the handler will
// ignore the user.
bool *KLVPrefsWndw1::userFlag(QObject *control)
{
    // clang-format off
    static const UserActionFlags::FlagBinding<KLVPrefsWndw1> kFlags[] = {
        {"DatabaseMenu", &KLVPrefsWndw1::databaseMenuDirty},
        {"databaseFile", &KLVPrefsWndw1::databaseFileDirty},
        {"autoDeleteCheckbox", &KLVPrefsWndw1::autoDeleteDirty},
        {"SaveLocalCheckBox", &KLVPrefsWndw1::saveLocalDirty},
        {"smtpAuthenticateBox", &KLVPrefsWndw1::smtpAuthenticateDirty},
        {"EmailTimeMenu", &KLVPrefsWndw1::emailTimeMenuDirty},
        {"EmailDaysMenu", &KLVPrefsWndw1::emailDaysMenuDirty},
        {"emailEnableBox", &KLVPrefsWndw1::emailOKDirty},
        {"HolidaysMenu", &KLVPrefsWndw1::holidaysMenuDirty},
        {"UpdatesCheckbox", &KLVPrefsWndw1::checkUpdatesDirty},
        {"TxDaysPerWkMenu", &KLVPrefsWndw1::TxDaysPerWkDirty},
        {"updatesTimeout", &KLVPrefsWndw1::updatesTimeoutDirty},
    };
    // clang-format on
    QObject *target = control;
    if (const auto *b = UserActionFlags::targetBinding(kFlags, target))
        return &(this->*(b->flag));
    // The cast gives null for anything but a check box, and since the list holds no null, indexOf
    // then returns -1.
    const int day = m_dayBoxes.indexOf(qobject_cast<QCheckBox *>(control));
    return day >= 0 ? &dayDirty[day] : nullptr;
}

// Sees an event before its control does. A click on autoDeleteCheckbox, for example, raises
// autoDeleteDirty at the press; the release toggles the box, and autoDeleteCheckbox_Action finds
// the flag up, lowers it and changes the preference. Returning true keeps the event from the
// control.
bool KLVPrefsWndw1::eventFilter(QObject *watched, QEvent *event)
{
    // Tested first, because an event stopped here must not raise a flag: no change would follow to
    // lower it.
    if (UserActionFlags::changesWithoutFlag(watched, event))
        return true;
    // Presses, keys, Edit menu edits, composed characters and dropped text.
    const QEvent::Type type = event->type();
    if (UserActionFlags::isUserAction(event) || type == QEvent::InputMethod
        || type == QEvent::Drop) {
        if (bool *flag = userFlag(watched))
            *flag = true;
        // A key that PosNumeric picks out is kept from the timeout field. Pasted or dropped text
        // arrives whole and not key by key, so updatesTimeout_TextChange still has to check the
        // complete text.
        if (type == QEvent::KeyPress
            && watched == findChild<QLineEdit *>(QStringLiteral("updatesTimeout"))
            && Module1::PosNumeric(*static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

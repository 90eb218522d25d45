/*
 * Builds the planning window from tables in which a row gives a control's name, kind, parent box,
 * place, tab number, text, flags and picture. Layout sets up the frame and the content widget, and
 * has to come before CreateControls, which hangs the controls on that widget. CreateControls runs
 * the five table methods, each of which passes its rows to create, and then looks controls up by
 * name to add tool tips and label buddies. On the way, create gathers the controls that belong in
 * the tab order in m_tabs, and applyTabOrder uses that list once it is complete.
 */
#include "planwindow/KLVWndw.h"

#include "planwindow/core/PlanTexts.h"
#include "widgets/ControlTable.h"
#include "widgets/FixedRowList.h"
#include "widgets/MenuBar.h"
#include "widgets/SmallControls.h"
#include "widgets/WindowFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QTreeWidget>

using namespace ControlTable;

namespace {

constexpr const char *kCourseTip = "When this button is enabled, the buttons, menus and edit "
                                   "fields below apply to the indicated course.";

// The course list's columns: heading and width (pixels); the totals row shares the widths.
const struct
{
    const char *heading;
    // The fourteen widths add up to 934, the width of both list controls in the tables below. A
    // column made wider should take its pixels from another one, or the columns no longer fit the
    // list.
    int width;
} kListColumns[] = {
    // clang-format off
    {"#", 30},
    {"Course Title", 178},
    {"Incl.", 30},
    {"Modality", 55},
    {"Total Dose", 65},
    {"# Frac.", 45},
    {"Rx Frac.", 65},
    {"Start Date", 90},
    {"End Date", 90},
    {"# Days", 45},
    {"Acute BEDn", 75},
    {"Late BEDn", 75},
    {"Repop.", 50},
    {"Gap", 41},
    // clang-format on
};
constexpr int kListColumnCount = int(std::size(kListColumns));

// Tool tips by control.
const struct
{
    // Has to equal the name in the control's ControlDef row letter for letter, as the lookup goes
    // by object name. A name that matches nothing stops a debug build at the assertion and is
    // passed over in a release build.
    const char *control;
    // Read as UTF-8. The 5 quoted for GARatioField follows from the LQ formula: with an effect of
    // alpha*D + beta*D^2 the slope is alpha + 2*beta*D, which at D = 2*alpha/beta gives alpha +
    // 4*alpha = 5*alpha, hence gamma/alpha = 5.
    const char *tip;
} kToolTips[] = {
    // clang-format off
    {"PatientPopupArrow", "Select a name from the list of recent patients or enter manually in the edit field."},
    {"PatientSitePopup", "Select a treatment site from this list or enter manually in the field on the left."},
    {"PatientName", "Enter the patient name here."},
    {"PatientID", "Enter the patient identifier here."},
    {"PatientSite", "The treatment site."},
    {"PatientMisc", "Enter any additional patient related information here."},
    {"PatientRevision", "Enter an optional version identifier (e.g. 1,2,2a,3b, etc...) for the plan here. The version identifier is incorporated into the patient filename so changing the version will result in a new file and new entry in the patient database. Note that previous versions of the patient must be manually deleted from the Patients folder and SQL database."},
    {"DoctorPopupArrow", "Select a doctor name or enter manually in the edit field."},
    {"UserPopupArrow", "Select a planner name or enter manually in the edit field."},
    {"ResidentPopupArrow", "Select a resident name or enter manually in the edit field."},
    {"DoctorName", "Enter the doctor name here."},
    {"ResidentName", "Enter the resident or another doctor name here."},
    {"PlannerName", "Enter the planner's name here."},
    {"ProlifCheckBox", "Enables cell repopulation correction using either the more generic k parameter method or the more complex Alpha, Tpot and Time parameters."},
    {"ABMenu", "Select the alpha/beta ratio and repopulation parameters from data for various tissues which is stored in the KLVData.txt file. See the help window for more information about this file and how you can modify it."},
    {"BioModelMenu", "Select between the linear-quadratic (LQ) and older KLV calculation models."},
    {"AcuteBtn", "Adjusts the LQ model for acute reactions."},
    {"LateBtn", "Adjusts the LQ model for late reactions."},
    {"GenericBtn", "Enables a simpler, more generic version of the LQ repopulation model based on a single parameter k."},
    {"AlphaBetaField", "The LQ alpha/beta ratio."},
    {"DTField", "The LQ-L transition dose DT in Gy."},
    {"Use2ABCheckBox", "Constrains the LQ-L transition dose DT to equal twice the alpha/beta ratio."},
    {"LQModeMenu", "Select between linear-quadratic (LQ) and linear-quadratic-linear (LQ-L) dose-response. To enable LQ-L calculations you must set the course modality to SBRT, SRS or HDR and also select LQ-L from this menu. All other course modalities (e.g. EBRT) ignore this menu setting and assume LQ response."},
    {"UseTangentCheckBox", "Constrains the LQ-L final slope (gamma) to be the tangent to the LQ formula at DT."},
    {"GARatioField", "The LQ-L gamma/alpha ratio. Note: when DT is constrained to be twice the alpha/beta ratio and the final slope gamma is also constrained to be the tangent at DT, then gamma/alpha = 5. This approximation is intended only for hypothetical modeling of dose response. It should not be used for any clinical purposes."},
    {"CourseBIDCheckBox", "When checked, the fractions will be delivered twice daily (BID)."},
    {"CourseTDLock", "Locks the total dose. When the total dose is locked, changing the dose per fraction field will therefore change the number of fractions in order to maintain the locked total dose."},
    {"CourseNumFLock", "Locks the number of fractions. When the number of fractions is locked, changing the dose per fraction field will therefore change the total dose and vice versa."},
    {"CourseRxFLock", "Locks the dose per fraction. When the dose per fraction is locked, changing the number of fractions field will therefore change the total dose and vice versa."},
    {"CourseTimeLock", "Locks the implant time. When the time is locked, changing the dose rate field will therefore change the total dose and vice versa."},
    {"CourseDRLock", "Locks the dose rate. When the dose rate is locked, changing the implant time field will therefore change the total dose and vice versa."},
    {"CourseTypeMenu", "Select the modality to be used to deliver the treatment."},
    {"CourseIsotopeMenu", "Select the radionuclide used for the brachytherapy treatment."},
    {"BevelButton0", kCourseTip},
    {"BevelButton1", kCourseTip},
    {"BevelButton2", kCourseTip},
    {"BevelButton3", kCourseTip},
    {"CourseIncludeCheckBox", "Checking this box includes this course in schedules and includes BEDn from this course in the calculation of total BED."},
    {"CourseTitlePopupArrow", "Select a course title or enter manually in the title edit field."},
    {"CourseTxDaysPerWkMenu", "Select the number of treatment days per week."},
    {"ESCBtn", "Opens the ESC window."},
    {"BevelButton4", kCourseTip},
    {"BevelButton5", kCourseTip},
    {"BevelButton6", kCourseTip},
    {"BevelButton7", kCourseTip},
    {"CourseSimCheckBox", "When a course is marked as a simulation it is included in scheduling functions but is not included in the calculation of total BED."},
    {"CoursePlanCheckBox", "When checked, indicates that the treatment plan for this course has been completed. For example, check this box to identify a previous treatment for calculation of recovery from late reactions."},
    {"CourseTitle", "The name of this course (e.g. Primary, Boost, etc...)"},
    {"CourseTD", "The total dose."},
    {"CourseNumF", "The number of fractions."},
    {"CourseRxF", "The dose per fraction."},
    {"CourseDoseRxPct", "The % isodose line to which the prescribed dose per fraction (in cGy) is being delivered. For most calculations simply set this field to 100%."},
    {"CourseDoseRate", "The dose rate."},
    {"CourseTime", "The implant duration in hours."},
    {"CourseRBE", "The Relative Biological Effect (RBE) for the modality and energy used in this course."},
    {"GraphBtn", "Opens the BED Graphs window."},
    {"ToleranceBtn", "Click to select normal tissue tolerance data."},
    {"CourseDoseTxPct", "BED will be calculated to this % of the prescribed (Rx) dose. To calculate BED to the Rx target volume set this field to 100%. If a critical site receives a dose different from the Rx dose (e.g. cord dose is 105% of the Rx dose) enter the difference here to calculate BED to the critical site."},
    {"MakeupBtn", "opens the makeup course calculator."},
    {"ResetBtn", "Resets the calculator to default values."},
    {"HelpBtn", "Opens a local copy of the user guide in your web browser. Note: the internet version of the user guide may contain more up-to-date information than your local version. You can access the internet version from the Help menu. "},
    {"PrintBtn", "Prints the calculation."},
    {"CalendarBtn", "Opens the Course Calendar window."},
    {"PreviewBtn", "Opens the document preview window and sets the displayed document to be the Kalvora."},
    {"SaveBtn", "Saves the current patient in the SQL database."},
    {"PatientDatabaseBtn", "Opens the Patient Database window."},
    // clang-format on
};

// The course fields and the labels beside them, which name them for screen readers.
const struct
{
    const char *label;
    const char *field;
} kCourseFieldLabels[] = {
    // clang-format off
    {"StaticText62",     "CourseTitle"},
    {"StaticText12",     "CourseTD"},
    {"CourseNumFLabel",  "CourseNumF"},
    {"CourseRxFLabel",   "CourseRxF"},
    {"CourseRxPctLabel", "CourseDoseRxPct"},
    {"CourseDRLabel",    "CourseDoseRate"},
    {"CourseTimeLabel",  "CourseTime"},
    {"CourseRBELabel",   "CourseRBE"},
    {"CourseTxPctLabel", "CourseDoseTxPct"},
    // clang-format on
};

} // namespace

using K = Kind;

// Sets up the window around the controls but makes none of them. The content widget stored here is
// the parent that create and the name lookups work from, so CreateControls cannot run before this
// method has set it.
void KLVWndw::Layout()
{
    setWindowTitle(QStringLiteral("Kalvora"));
    KLVMenuBar::instance()->install(this);
    // The tables place their controls inside these 1000 by 680 pixels: the widest group boxes end
    // at x = 980 and the lowest buttons at y = 668, so a larger layout needs larger figures here.
    m_content = WindowFrame::setContent(this, 1000, 680, true);
    // Close and minimise buttons, no maximise: without the customise hint the platform adds
    // its default buttons whatever the other hints say.
    WindowFrame::setCloseAndMinimiseButtons(this);
    // First placement: centred on the main screen; the saved position is applied later.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // The size hint is used because the window need not have its final size yet. With an
        // available area of 1920 by 1040 at the origin and a hint of 1000 by 700, the centre is
        // (959, 519) and the top left corner goes to (459, 169). The available area leaves out
        // task bars and docks. Without a primary screen the window is left where it is.
        const QSize size = sizeHint();
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

// Creates everything first and connects it afterwards, since tips, buddies and tab order need
// finished controls. It must run once per window: create appends to m_tabs, and a second run would
// add the controls again.
void KLVWndw::CreateControls()
{
    // The order of the five calls counts, because a box is created before the controls inside it.
    // GroupBox6 comes from the first table and gets further controls from the second; IMRGroupBox
    // comes from the second and is filled by it and the three after it.
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    _CreateControls3();
    _CreateControls4();
    for (const auto &t : kToolTips) {
        // findChild searches through all levels, so controls inside group boxes are reached from
        // the content widget. It returns the first match, which is why a control name may occur
        // only once in the tables.
        QWidget *w = m_content->findChild<QWidget *>(QLatin1String(t.control));
        Q_ASSERT(w);
        if (w)
            w->setToolTip(QString::fromUtf8(t.tip));
    }
    // A buddy ties a label to its field, and assistive software can then read "Total dose (cGy):"
    // when CourseTD has the focus. None of these label texts holds an ampersand, so the buddy
    // brings no shortcut key.
    for (const auto &b : kCourseFieldLabels) {
        auto *label = m_content->findChild<QLabel *>(QLatin1String(b.label));
        auto *field = m_content->findChild<QWidget *>(QLatin1String(b.field));
        Q_ASSERT(label && field);
        if (label && field)
            label->setBuddy(field);
    }
    applyTabOrder();
}

// Patient header, staff names and the first controls of the biology box. Positions count from the
// corner of the content widget and not from the parent box: PatientName stands at (148, 19) and
// its box at (20, 8), so it lies 128 pixels right of the box's corner and 11 below it. Moving a
// box therefore means changing the rows of its contents too. The number after the height is the
// tab number, which counts within one parent: PatientName has 11 in GroupBox10 and DoctorName has
// 6 in GroupBox1.
void KLVWndw::_CreateControls0()
{
    // A box must keep its place ahead of the rows that name it as parent, as GroupBox10 does here,
    // so that it exists when its contents are made.
    static const ControlDef s[] = {
        // clang-format off
        {"GroupBox10", K::GroupBox, nullptr, 20, 8, 670, 100, 0, "", 12, 0, nullptr},
        {"StaticText26", K::Label, "GroupBox10", 32, 19, 110, 20, 0, "Patient name:", 12, 0, nullptr},
        {"PatientPopupArrow", K::Arrow, "GroupBox10", 355, 25, 10, 10, 1, "", 0, 0, nullptr},
        {"StaticText42", K::Label, "GroupBox10", 382, 19, 89, 20, 2, "Patient ID:", 12, kRight, nullptr},
        {"PatientInfoBtn", K::Bevel, "GroupBox10", 603, 79, 75, 20, 3, "More...", 12, kDefaultSize, nullptr},
        {"PatientSitePopup", K::Arrow, "GroupBox10", 355, 54, 10, 10, 4, "", 0, 0, nullptr},
        {"StaticText1", K::Label, "GroupBox10", 32, 49, 110, 20, 5, "Treatment site:", 12, 0, nullptr},
        {"PatientMaleBtn", K::Radio, "GroupBox10", 148, 79, 75, 20, 6, "Male", 12, 0, nullptr},
        {"StaticText2", K::Label, "GroupBox10", 32, 79, 75, 20, 7, "Gender:", 12, 0, nullptr},
        {"PatientFemaleBtn", K::Radio, "GroupBox10", 231, 79, 75, 20, 8, "Female", 12, 0, nullptr},
        {"StaticText43", K::Label, "GroupBox10", 382, 79, 89, 20, 9, "Version:", 12, kRight, nullptr},
        {"StaticText63", K::Label, "GroupBox10", 382, 49, 89, 20, 10, "Misc:", 12, kRight, nullptr},
        {"PatientName", K::Field, "GroupBox10", 148, 19, 200, 20, 11, "", 12, 0, nullptr},
        {"PatientID", K::Field, "GroupBox10", 478, 19, 200, 20, 12, "", 12, 0, nullptr},
        {"PatientSite", K::Field, "GroupBox10", 148, 49, 200, 20, 13, "", 12, 0, nullptr},
        {"PatientMisc", K::Field, "GroupBox10", 478, 49, 200, 20, 14, "", 12, 0, nullptr},
        {"PatientRevision", K::Field, "GroupBox10", 478, 79, 100, 20, 15, "", 12, 0, nullptr},
        {"GroupBox1", K::GroupBox, nullptr, 710, 8, 270, 100, 1, "", 12, 0, nullptr},
        {"StaticText41", K::Label, "GroupBox1", 727, 79, 65, 20, 0, "Plan by:", 12, 0, nullptr},
        {"StaticText27", K::Label, "GroupBox1", 727, 19, 65, 20, 1, "Doctor:", 12, 0, nullptr},
        {"DoctorPopupArrow", K::Arrow, "GroupBox1", 953, 24, 10, 10, 2, "", 0, 0, nullptr},
        {"UserPopupArrow", K::Arrow, "GroupBox1", 953, 84, 10, 10, 3, "", 0, 0, nullptr},
        {"StaticText28", K::Label, "GroupBox1", 727, 49, 65, 20, 4, "Resident:", 12, 0, nullptr},
        {"ResidentPopupArrow", K::Arrow, "GroupBox1", 953, 54, 10, 10, 5, "", 0, 0, nullptr},
        {"DoctorName", K::Field, "GroupBox1", 797, 19, 150, 20, 6, "", 12, 0, nullptr},
        {"ResidentName", K::Field, "GroupBox1", 797, 49, 150, 20, 7, "", 12, 0, nullptr},
        {"PlannerName", K::Field, "GroupBox1", 797, 79, 150, 20, 8, "", 12, 0, nullptr},
        {"GroupBox6", K::GroupBox, nullptr, 20, 116, 960, 110, 2, "", 12, 0, nullptr},
        {"ProlifCheckBox", K::Check, "GroupBox6", 85, 187, 70, 20, 1, "Include", 12, 0, nullptr},
        {"ABMenu", K::Menu, "GroupBox6", 85, 157, 210, 20, 2, "", 12, 0, nullptr},
        // clang-format on
    };
    create(s, int(std::size(s)));
}

// The rest of the biology box and the start of the course box. The biology rows lie 30 pixels
// apart, at y = 127, 157 and 187. An arrow pair is 23 pixels high beside a field of 20 and starts
// one pixel above it, so AlphaBetaField at y = 127 has its arrows at y = 126. BEDCanvas measures
// 426 by 84, the same size as in its picture's name, and StdFormula begins at y = 211, just under
// the canvas's end at 210.
void KLVWndw::_CreateControls1()
{
    // Texts of menus list their entries with a bar between them, as in "LQ|LQ-L", so the order in
    // the text is the order of the entry indexes. IMRGroupBox takes its title from a shared
    // constant, and its row stands before the first control placed in it.
    static const ControlDef s[] = {
        // clang-format off
        {"ABMenuTitle", K::Label, "GroupBox6", 32, 157, 50, 20, 3, "Library:", 12, 0, nullptr},
        {"BioModelMenu", K::Menu, "GroupBox6", 85, 127, 135, 20, 4, "Linear Quadratic|KLV", 12, 0, nullptr},
        {"StaticText22", K::Label, "GroupBox6", 32, 127, 50, 20, 5, "Model:", 12, 0, nullptr},
        {"AcuteBtn", K::Radio, "GroupBox6", 470, 157, 65, 20, 6, "Acute", 12, 0, nullptr},
        {"LateBtn", K::Radio, "GroupBox6", 470, 187, 65, 20, 7, "Late", 12, 0, nullptr},
        {"GenericBtn", K::Check, "GroupBox6", 160, 187, 70, 20, 8, "Generic", 12, 0, nullptr},
        {"StaticText23", K::Label, "GroupBox6", 32, 187, 50, 20, 9, "Repop:", 12, 0, nullptr},
        {"StdBiologyBtn", K::Bevel, "GroupBox6", 235, 187, 59, 20, 10, "Set...", 12, kDefaultSize, nullptr},
        {"Separator1", K::Separator, "GroupBox6", 460, 128, 5, 85, 11, "", 0, 0, nullptr},
        {"BEDCanvas", K::Canvas, "GroupBox6", 540, 126, 426, 84, 12, "", 0, 0, "BeveledBlue426x84.tif"},
        {"StdFormula", K::Canvas, "GroupBox6", 540, 211, 426, 12, 13, "", 0, 0, nullptr},
        {"AlphaBetaCanvas", K::Canvas, "GroupBox6", 306, 126, 30, 20, 14, "", 0, 0, "alphaBeta.tif"},
        {"AlphaBetaLabel", K::Label, "GroupBox6", 470, 127, 65, 20, 15, "Reactions:", 12, 0, nullptr},
        {"AlphaBetaField", K::Field, "GroupBox6", 341, 127, 45, 20, 16, "", 12, 0, nullptr},
        {"DTField", K::Field, "GroupBox6", 341, 157, 45, 20, 18, "", 12, 0, nullptr},
        {"Use2ABCheckBox", K::Check, "GroupBox6", 408, 158, 20, 20, 19, "", 12, 0, nullptr},
        {"Use2ABCanvas", K::Canvas, "GroupBox6", 428, 158, 30, 20, 20, "", 0, 0, "twoAlphaBeta.tif"},
        {"DTCanvas", K::Canvas, "GroupBox6", 305, 157, 30, 20, 21, "", 0, 0, "DT.tif"},
        {"AlphaBetaArrows", K::Arrows, "GroupBox6", 392, 126, 13, 23, 0, "", 0, 0, nullptr},
        {"DTArrows", K::Arrows, "GroupBox6", 392, 156, 13, 23, 0, "", 0, 0, nullptr},
        {"LQModeMenu", K::Menu, "GroupBox6", 230, 127, 65, 20, 22, "LQ|LQ-L", 12, 0, nullptr},
        {"UseTangentCheckBox", K::Check, "GroupBox6", 408, 187, 50, 20, 23, "Tan", 12, 0, nullptr},
        {"GARatioField", K::Field, "GroupBox6", 341, 187, 45, 20, 24, "", 12, 0, nullptr},
        {"GARatioArrows", K::Arrows, "GroupBox6", 392, 186, 13, 23, 25, "", 0, 0, nullptr},
        {"GARatioCanvas", K::Canvas, "GroupBox6", 306, 186, 30, 20, 26, "", 0, 0, "gammaAlpha.tif"},
        {"Separator2", K::Separator, "GroupBox6", 299, 128, 5, 85, 27, "", 0, 0, nullptr},
        {"IMRGroupBox", K::GroupBox, nullptr, 20, 235, 960, 400, 3, PlanCore::kIMRTitle, 12, 0, nullptr},
        {"AbsDoseInNumDays", K::Label, "IMRGroupBox", 129, 258, 201, 22, 0, "0000 cGy", 12, 0, nullptr},
        {"StaticText12", K::Label, "IMRGroupBox", 32, 543, 130, 20, 1, "Total dose (cGy):", 12, 0, nullptr},
        {"CourseNumFLabel", K::Label, "IMRGroupBox", 32, 573, 81, 20, 2, "# Fractions:", 12, 0, nullptr},
        // clang-format on
    };
    create(s, int(std::size(s)));
}

void KLVWndw::_CreateControls2()
{
    // Button names count from 0 and their captions from 1, so BevelButton0 reads "Course 1", in
    // step with the zero-based course number used by the Edit menu. In CourseTxDaysPerWkMenu the
    // entry index is one less than the number of days: "5" has index 4.
    static const ControlDef s[] = {
        // clang-format off
        {"CourseRxFLabel", K::Label, "IMRGroupBox", 32, 603, 138, 20, 3, "Rx fraction (cGy):", 12, 0, nullptr},
        {"CourseTimeLabel", K::Label, "IMRGroupBox", 630, 543, 120, 20, 4, "Time/fraction (hr):", 12, kRight, nullptr},
        {"CourseDRLabel", K::Label, "IMRGroupBox", 630, 513, 120, 20, 5, "Dose rate (cGy/hr):", 12, kRight, nullptr},
        {"CourseBIDCheckBox", K::Check, "IMRGroupBox", 120, 573, 50, 20, 6, "BID", 12, 0, nullptr},
        {"CourseTDLock", K::Radio, "IMRGroupBox", 270, 543, 63, 20, 7, "Lock", 12, 0, nullptr},
        {"CourseNumFLock", K::Radio, "IMRGroupBox", 270, 573, 63, 20, 8, "Lock", 12, 0, nullptr},
        {"CourseRxFLock", K::Radio, "IMRGroupBox", 270, 603, 63, 20, 9, "Lock", 12, 0, nullptr},
        {"CourseTimeLock", K::Radio, "IMRGroupBox", 852, 543, 60, 20, 13, "Lock", 12, 0, nullptr},
        {"CourseDRLock", K::Radio, "IMRGroupBox", 852, 513, 60, 20, 14, "Lock", 12, 0, nullptr},
        {"CourseTypeMenu", K::Menu, "IMRGroupBox", 445, 481, 105, 20, 17, "EBRT|SBRT|SRS|HDR|LDR|Perm", 12, 0, nullptr},
        {"CourseIsotopeMenu", K::Menu, "IMRGroupBox", 445, 513, 105, 20, 18, "Co-60|Pd-103|I-125|Cs-137|Ir-192|Au-198|Rn-222|Ra-226", 12, 0, nullptr},
        {"CourseRBELabel", K::Label, "IMRGroupBox", 710, 573, 40, 20, 19, "RBE:", 12, kRight, nullptr},
        {"StaticText60", K::Label, "IMRGroupBox", 370, 481, 65, 20, 21, "Modality:", 12, kRight, nullptr},
        {"CourseRadionuclideLabel", K::Label, "IMRGroupBox", 347, 513, 88, 20, 22, "Radionuclide:", 12, kRight, nullptr},
        {"BevelButton0", K::Bevel, "IMRGroupBox", 32, 450, 105, 22, 23, "Course 1", 12, kBold, nullptr},
        {"BevelButton1", K::Bevel, "IMRGroupBox", 150, 450, 105, 22, 24, "Course 2", 12, kBold, nullptr},
        {"BevelButton2", K::Bevel, "IMRGroupBox", 268, 450, 105, 22, 25, "Course 3", 12, kBold, nullptr},
        {"BevelButton3", K::Bevel, "IMRGroupBox", 387, 450, 105, 22, 26, "Course 4", 12, kBold, nullptr},
        {"StaticText62", K::Label, "IMRGroupBox", 32, 481, 37, 20, 27, "Title:", 12, 0, nullptr},
        {"CourseIncludeCheckBox", K::Check, "IMRGroupBox", 624, 481, 80, 20, 28, "Include", 12, 0, nullptr},
        {"CourseThalfText", K::Label, "IMRGroupBox", 560, 513, 60, 20, 29, "73.8 days", 10, 0, nullptr},
        {"CourseTitlePopupArrow", K::Arrow, "IMRGroupBox", 350, 486, 10, 10, 30, "", 0, 0, nullptr},
        {"CourseTxDaysPerWkMenu", K::Menu, "IMRGroupBox", 179, 513, 60, 20, 31, "1|2|3|4|5|6|7", 12, 0, nullptr},
        {"CourseTxDaysLabel", K::Label, "IMRGroupBox", 32, 513, 97, 20, 32, "Tx days/week:", 12, 0, nullptr},
        {"CourseListBox", K::List, "IMRGroupBox", 32, 285, 934, 142, 33, "", 10, 0, nullptr},
        {"ESCBtn", K::Bevel, "IMRGroupBox", 647, 257, 210, 24, 34, "Equivalent Single Course", 12, 0, "CalculatorIcon16.png"},
        {"BevelButton4", K::Bevel, "IMRGroupBox", 505, 450, 105, 22, 35, "Course 5", 12, kBold, nullptr},
        {"BevelButton5", K::Bevel, "IMRGroupBox", 624, 450, 105, 22, 36, "Course 6", 12, kBold, nullptr},
        {"BevelButton6", K::Bevel, "IMRGroupBox", 742, 450, 105, 22, 37, "Course 7", 12, kBold, nullptr},
        {"BevelButton7", K::Bevel, "IMRGroupBox", 861, 450, 105, 22, 38, "Course 8", 12, kBold, nullptr},
        // clang-format on
    };
    create(s, int(std::size(s)));
}

// Course editor: the edit fields with their arrows, the totals row and the text area.
// TotalsListBox starts at y = 426 while CourseListBox ends at 285 + 142 = 427, so the two overlap
// by one pixel and leave no gap. InclText sits in GroupBox11, which is itself inside IMRGroupBox,
// yet its position still counts from the content widget.
void KLVWndw::_CreateControls3()
{
    static const ControlDef s[] = {
        // clang-format off
        {"AbsDoseLabel", K::Label, "IMRGroupBox", 26, 258, 95, 22, 39, "Absolute dose:", 12, kRight, nullptr},
        {"CourseSimCheckBox", K::Check, "IMRGroupBox", 742, 481, 105, 20, 40, "Simulation", 12, 0, nullptr},
        {"TotalsListBox", K::List, "IMRGroupBox", 32, 426, 934, 17, 41, "", 10, kDisabled, nullptr},
        {"GroupBox11", K::GroupBox, "IMRGroupBox", 342, 540, 280, 55, 42, "", 0, 0, nullptr},
        {"InclText", K::TextArea, "GroupBox11", 350, 551, 264, 38, 0, "", 10, 0, nullptr},
        {"CoursePlanCheckBox", K::Check, "IMRGroupBox", 861, 481, 110, 20, 43, "RTP complete", 12, 0, nullptr},
        {"CourseRxPctLabel", K::Label, "IMRGroupBox", 644, 603, 107, 20, 44, "Rx to % isodose:", 12, kRight, nullptr},
        {"CourseTitle", K::Field, "IMRGroupBox", 73, 481, 270, 20, 46, "", 12, 0, nullptr},
        {"CourseTD", K::Field, "IMRGroupBox", 179, 543, 60, 20, 47, "", 12, 0, nullptr},
        {"CourseNumF", K::Field, "IMRGroupBox", 179, 573, 60, 20, 48, "", 12, 0, nullptr},
        {"CourseRxF", K::Field, "IMRGroupBox", 179, 603, 60, 20, 49, "", 12, 0, nullptr},
        {"CourseDoseRxPct", K::Field, "IMRGroupBox", 760, 603, 60, 20, 50, "", 12, 0, nullptr},
        {"CourseDoseRate", K::Field, "IMRGroupBox", 761, 513, 60, 20, 51, "", 12, 0, nullptr},
        {"CourseTime", K::Field, "IMRGroupBox", 761, 543, 60, 20, 52, "", 12, 0, nullptr},
        {"CourseRBE", K::Field, "IMRGroupBox", 761, 573, 60, 20, 53, "", 12, 0, nullptr},
        {"GraphBtn", K::Bevel, "IMRGroupBox", 866, 257, 100, 24, 54, "Graphs", 12, 0, "PlotIcon16.png"},
        {"CourseSequence", K::Label, "IMRGroupBox", 246, 513, 100, 20, 55, "Concomitant", 12, 0, nullptr},
        {"ToleranceBtn", K::Bevel, "IMRGroupBox", 334, 257, 185, 24, 56, "Normal Tissue Tolerance...", 12, 0, nullptr},
        {"CourseTDArrows", K::Arrows, "IMRGroupBox", 246, 542, 13, 23, 0, "", 0, 0, nullptr},
        {"CourseNumFArrows", K::Arrows, "IMRGroupBox", 246, 572, 13, 23, 0, "", 0, 0, nullptr},
        {"CourseRxFArrows", K::Arrows, "IMRGroupBox", 246, 602, 13, 23, 0, "", 0, 0, nullptr},
        {"CourseTimeArrows", K::Arrows, "IMRGroupBox", 828, 542, 13, 23, 0, "", 0, 0, nullptr},
        {"CourseDRArrows", K::Arrows, "IMRGroupBox", 828, 512, 13, 23, 0, "", 0, 0, nullptr},
        {"CourseRBEArrows", K::Arrows, "IMRGroupBox", 828, 572, 13, 23, 0, "", 0, 0, nullptr},
        {"CourseDoseRxPctArrows", K::Arrows, "IMRGroupBox", 827, 602, 13, 23, 0, "", 0, 0, nullptr},
        {"CourseDoseTxPctArrows", K::Arrows, "IMRGroupBox", 532, 602, 13, 23, 57, "", 0, 0, nullptr},
        {"CourseDoseTxPct", K::Field, "IMRGroupBox", 465, 603, 60, 20, 58, "", 12, 0, nullptr},
        {"CourseTxPctLabel", K::Label, "IMRGroupBox", 341, 603, 116, 20, 59, "Calculate dose to:", 12, kRight, nullptr},
        {"CourseTxPctLabel1", K::Label, "IMRGroupBox", 554, 603, 79, 20, 60, "% of the Rx", 12, 0, nullptr},
        {"CourseRxF2Label", K::Label, "IMRGroupBox", 851, 603, 119, 20, 61, "Dose/frac=000.0 cGy", 10, 0, nullptr},
        // clang-format on
    };
    create(s, int(std::size(s)));
}

// The last control of the course box and the row of buttons along the bottom edge. These buttons
// have no parent box, and their tab numbers 4 to 10 carry on from 0 to 3 of the four outer boxes.
// Bevel buttons are 24 high and start at y = 644, push buttons are 20 high and start at y = 646,
// so both kinds have their middle at y = 656.
void KLVWndw::_CreateControls4()
{
    static const ControlDef s[] = {
        // clang-format off
        {"MakeupBtn", K::Bevel, "IMRGroupBox", 528, 257, 110, 24, 62, "Makeup...", 12, 0, "CalculatorIcon16.png"},
        {"ResetBtn", K::Push, nullptr, 880, 646, 100, 20, 4, "New Patient", 12, 0, nullptr},
        {"HelpBtn", K::Push, nullptr, 110, 646, 100, 20, 5, "User Guide", 12, 0, nullptr},
        {"PrintBtn", K::Push, nullptr, 20, 646, 80, 20, 6, "Print", 12, 0, nullptr},
        {"CalendarBtn", K::Bevel, nullptr, 387, 644, 155, 24, 7, "Course Calendar", 12, 0, "CalendarIcon16.png"},
        {"PreviewBtn", K::Bevel, nullptr, 222, 644, 155, 24, 8, "Document Preview", 12, 0, "PageIcon16.png"},
        {"SaveBtn", K::Push, nullptr, 720, 646, 150, 20, 9, "Save to Database", 12, kBold, nullptr},
        {"PatientDatabaseBtn", K::Bevel, nullptr, 552, 644, 155, 24, 10, "Patient Database", 12, 0, "DatabaseIcon16.png"},
        // clang-format on
    };
    create(s, int(std::size(s)));
}

// Turns table rows into widgets. makeControl does the general work and is given ownKind for the
// kinds this window builds itself, the lists and the text area. Calls add to m_tabs and do not
// clear it, which lets the five tables build up one list.
void KLVWndw::create(const ControlDef *defs, int count)
{
    // The return type is written out because the branches return different pointer types and a
    // null pointer, from which no common type could be deduced. The third argument is not needed
    // for these kinds and stays unnamed.
    const auto ownKind = [](const ControlDef &s, QWidget *parent, const QString &) -> QWidget * {
        switch (s.kind) {
        case K::List: {
            QTreeWidget *list = new FixedRowList(parent);
            setUpFixedList(list, kListColumnCount);
            // Comparing through QLatin1String compares the characters; two plain char pointers
            // would be compared by address. A list with another name is treated as a totals row.
            if (QLatin1String(s.name) == QLatin1String("CourseListBox")) {
                QStringList headings;
                for (const auto &column : kListColumns)
                    headings << QString::fromLatin1(column.heading);
                list->setHeaderLabels(headings);
            } else {
                // The hidden header still holds the column widths, so the loop below works for the
                // totals row too.
                list->setHeaderHidden(true);
                list->setFocusPolicy(Qt::NoFocus);
            }
            // Both lists get the same widths, so that a total stands under the column it belongs
            // to.
            for (int c = 0; c < kListColumnCount; ++c)
                list->setColumnWidth(c, kListColumns[c].width);
            return list;
        }
        case K::TextArea: {
            auto *t = new QTextEdit(parent);
            t->setReadOnly(true);
            t->setFrameShape(QFrame::NoFrame);
            // Scroll bars would take room from the 264 by 38 pixels the table gives this area.
            t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // A read-only text edit would otherwise still take the focus when clicked.
            t->setFocusPolicy(Qt::NoFocus);
            // Qt's default margin of 4 pixels on each side would cost 8 of the 38 pixels of
            // height.
            t->document()->setDocumentMargin(0);
            return t;
        }
        default:
            // A null result tells makeControl that this kind is not built here.
            return nullptr;
        }
    };
    for (int i = 0; i < count; ++i) {
        const ControlDef &s = defs[i];
        QWidget *w = makeControl(s, m_content, this, ownKind);
        // Controls the user types in or picks from, push buttons and an enabled list join the tab
        // order; labels, canvases, arrows and bevel buttons do not. Of the two lists,
        // CourseListBox passes and TotalsListBox, flagged kDisabled, does not. The flag is tested
        // as a bit, so it may be combined with others.
        if (s.kind == K::Field || s.kind == K::Check || s.kind == K::Radio || s.kind == K::Menu
            || (s.kind == K::Push) || (s.kind == K::List && !(s.flags & kDisabled)))
            m_tabs.append({s.tab, w});
    }
}

// The namespace has to be named in the call: inside the class, the member of the same name hides
// the free function brought in by the using directive.
void KLVWndw::applyTabOrder()
{
    ControlTable::applyTabOrder(m_tabs);
}

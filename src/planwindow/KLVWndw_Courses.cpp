/*
 * Keeps the controls of the course editor and the active course's record in step, in both
 * directions. A handler for a user's change first tests and lowers its dirty flag, then writes to
 * the course in Module1::gCourse and, for most settings, ends in HandleTRChanged() to have the
 * plan worked out again. The other way, UpdateAllTreatment() rewrites the value fields and
 * UpdateBtns() the buttons, menus and check boxes from the stored course. Setting a control from
 * the program leaves its flag down, which is how a handler tells a refresh from an edit. Changes
 * that bear on the schedule run inside a CourseEdit::ScheduleGuard.
 */
#include "planwindow/KLVWndw.h"

#include "model/Module1.h"
#include "planwindow/core/CourseEdit.h"
#include "planwindow/core/PlanCore.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/FractionatedBED.h"
#include "scheduling/PlanCalendar.h"
#include "scheduling/TreatmentDays.h"
#include "widgets/ChangedOnly.h"
#include "widgets/MenuBar.h"
#include "widgets/SmallControls.h"
#include "widgets/WindowFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>

// Course selection, modality and schedule controls, the course title and the editor
// refresh.

namespace {

// The active course; course 0 while gCourseNum is out of range.
RegimenClass &activeCourse()
{
    // The reference leads to the stored course, not to a copy. Callers test activeCourseValid()
    // first, or an edit made with no active course would land in course 0.
    RegimenClass *course = PlanCore::ActiveCourse();
    return course ? *course : Module1::gCourse[0];
}

bool activeCourseValid()
{
    return PlanCore::ActiveCourse() != nullptr;
}

void setBaseColour(QWidget *w, const QColor &colour)
{
    if (w)
        ChangedOnly::setColour(w, QPalette::Base, colour);
}

} // namespace

// ---- hooks and refreshes -------------------------------------------------------------------

void KLVWndw::UpdateCourseDays() { }

// The handlers below return at once while their flag is down, so after this call a press that
// never became an edit cannot turn a later refresh into one.
void KLVWndw::ClearCourseEditorFlags()
{
    ClearFieldFlags();
    for (bool *flag :
         {&courseTDLockDirty, &courseNFLockDirty, &CourseRxFLockDirty, &courseTimeLockDirty,
          &courseDRLockDirty, &courseTypeDirty, &courseIsotopeDirty, &courseBIDDirty,
          &courseTxDaysPerWkDirty, &courseIncludeDirty, &courseSimDirty, &coursePlanDirty,
          &courseListDirty, &courseTitleDirty, &courseTitleDisclosureDirty})
        *flag = false;
}

// With keepTotalDose set, UpdateTD() takes the place of the modality's own total dose update; the
// other fields are refreshed alike in both cases.
void KLVWndw::UpdateAllTreatment(bool keepTotalDose)
{
    // Every value field is rewritten from the plan: a press left in one of them must not turn
    // its rewritten text into an edit, applied rounded to the display.
    ClearFieldFlags();
    m_entryStart.reset();
    abRatioDirty = DTDirty = gaRatioDirty = false;
    UpdateBioModel();
    UpdateLQMode();
    UpdateDoseRxPct();
    UpdateDoseTxPct();
    UpdateRBE();
    UpdateABState();
    // The flag is up just for the three updates that follow and must come down again before the
    // rest of the refresh.
    m_formatBiologyFields = true;
    UpdateAB();
    UpdateDT();
    UpdateGARatio();
    m_formatBiologyFields = false;
    UpdateName();
    UpdateID();
    UpdateRevision();
    UpdateMisc();
    UpdateSite();
    UpdateGender();
    UpdateDoctorName();
    UpdateResidentName();
    UpdatePlannerName();
    // The updates above run even with no active course; those below choose their fields by the
    // course's type and need one.
    if (!activeCourseValid())
        return;
    // The total dose comes first in each branch. HDR goes with the external beam types here,
    // although SetCourseType() groups it with the isotope sources. LDR adds dose rate and time to
    // the fraction fields, and an unknown type leaves these fields as they are.
    switch (activeCourse().type) {
    case kEBRT:
    case kSBRT:
    case kSRS:
    case kHDR:
        keepTotalDose ? UpdateTD() : UpdateCourseEBRTTotalDose();
        UpdateNF();
        UpdateDpF();
        break;
    case kLDR:
        keepTotalDose ? UpdateTD() : UpdateCourseLDRTotalDose();
        UpdateNF();
        UpdateDpF();
        UpdateDoseRate();
        UpdateTime();
        break;
    case kPerm:
        keepTotalDose ? UpdateTD() : UpdateCoursePermTotalDose();
        UpdateDoseRate();
        // Hidden for an implant, but the calendar shows its count from this field.
        UpdateNF();
        break;
    default:
        break;
    }
}

void KLVWndw::UpdateBtns()
{
    UpdateAcuteBtns();
    UpdateABMenu();
    UpdateRepopBtns();
    UpdateCourseBtns();
    UpdateUse2ABBtn();
    UpdateUseTangentBtn();
}

void KLVWndw::UpdateCourseBtns()
{
    // This guard also covers the use of gCourseNum as an index into the colour table further down.
    if (!activeCourseValid())
        return;
    const RegimenClass &course = activeCourse();
    // The position in this array is the course index, so the order of the buttons must stay that
    // of gCourse.
    BevelButton *selectors[] = {BevelButton0(), BevelButton1(), BevelButton2(), BevelButton3(),
                                BevelButton4(), BevelButton5(), BevelButton6(), BevelButton7()};
    for (int k = 0; k < 8; ++k)
        Module1::Update1CourseBtn(selectors[k], k);

    // Courses count from 0 in the plan and from 1 on screen: gCourseNum 2 reads "Course 3".
    const QString label = QStringLiteral("Course ") + QString::number(Module1::gCourseNum + 1);
    QString incl;
    // The simulation case has to be tested before plain inclusion, which would match it too. A
    // simulation course that is not included gets the last text, since its exclusion already keeps
    // it out of the totals.
    if (course.include && course.simulation)
        incl = label
            + QStringLiteral(" is included as a simulation and will NOT be included in "
                             "scheduling, calculation of total dose or total BED.");
    else if (course.include)
        incl = QStringLiteral("BEDn from ") + label
            + QStringLiteral(" will be summed with BEDn from other included courses in the "
                             "calculation of total BED.");
    else
        incl = label
            + QStringLiteral(" is currently NOT included in scheduling or the calculation of "
                             "total BED. To include this course click the 'include' checkbox.");
    // Setting the text anew resets the cursor and scroll position, so it is done only when the
    // wording changes. The comparison is with the text last written here, so a write to InclText()
    // elsewhere would have to update m_shownInclText as well.
    if (incl != m_shownInclText) {
        InclText()->setPlainText(incl);
        m_shownInclText = incl;
    }

    const QColor colour = Module1::gCourseColor[size_t(Module1::gCourseNum)];
    for (QWidget *field : std::initializer_list<QWidget *> {
             CourseTD(), CourseRxF(), CourseDoseRate(), CourseTime(), CourseRBE(), CourseTitle(),
             CourseDoseRxPct(), CourseDoseTxPct(), InclText()})
        setBaseColour(field, colour);

    // A type outside the table gives row -1, which leaves the menu with no selection instead of
    // reading past the table's end.
    const auto &typeToMenu = Module1::gCourseTypeToMenu;
    const int typeRow
        = course.type >= 0 && course.type < typeToMenu.size() ? typeToMenu[course.type] : -1;
    CourseTypeMenu()->setCurrentIndex(typeRow);
    CourseIsotopeMenu()->setCurrentIndex(GetIsotopeMenuIndex(course.isotope));
    CourseBIDCheckBox()->setChecked(course.BID);

    CourseSequence()->setText(Module1::GetCourseSequence(course.sequence));
    ChangedOnly::setColour(CourseSequence(), QPalette::WindowText,
                           Module1::GetCourseSequenceColor(course.sequence));

    CourseSimCheckBox()->setChecked(course.simulation);
    CourseIncludeCheckBox()->setChecked(course.include);
    CoursePlanCheckBox()->setChecked(course.planComplete);

    // A count outside 1..7 selects no row rather than a wrong one.
    const int daysRow = course.TxDaysPerWk - 1;
    // For example, 5 days a week select row 4, while 0 days give -1 and clear the selection.
    // CourseTxDaysPerWkMenu_Change() does the reverse with row + 1.
    CourseTxDaysPerWkMenu()->setCurrentIndex(
        daysRow >= 0 && daysRow < CourseTxDaysPerWkMenu()->count() ? daysRow : -1);

    UpdateThalf();
    UpdateCourseTitle();
    UpdateLockBtns();
}

// ---- course operations ---------------------------------------------------------------------

void KLVWndw::SetCourseType(qint32 type)
{
    if (activeCourseValid())
        SetCourseType(activeCourse(), type);
}

void KLVWndw::SetCourseType(RegimenClass &course, qint32 type)
{
    // A change of type replaces the course's RBE, including one entered by hand: the isotope
    // sources take their isotope's value, everything else 1.0. The field is refreshed last, once
    // the new value is stored.
    course.type = type;
    switch (type) {
    case kHDR:
    case kLDR:
    case kPerm:
        course.RBE = Module1::GetIsotopeRBE(course.isotope);
        break;
    default: // EBRT, SRS, SBRT and unknown codes
        course.RBE = 1.0;
        break;
    }
    UpdateRBE();
}

void KLVWndw::SetCourseIsotope(qint32 menuIndex)
{
    if (activeCourseValid())
        SetCourseIsotope(activeCourse(), menuIndex);
}

void KLVWndw::SetCourseIsotope(RegimenClass &course, qint32 menuIndex)
{
    // Takes a menu row, not an isotope code, and refreshes no field itself;
    // CourseIsotopeMenu_Change() does that afterwards.
    CourseEdit::SetCourseIsotope(course, menuIndex);
}

qint32 KLVWndw::GetIsotopeMenuIndex(qint32 isotope) const
{
    return CourseEdit::GetIsotopeMenuIndex(isotope);
}

void KLVWndw::SetSimulation(bool simulation)
{
    if (activeCourseValid())
        SetSimulation(activeCourse(), simulation);
}

void KLVWndw::SetSimulation(RegimenClass &course, bool simulation)
{
    // Brings its own refresh and recalculation, so a caller such as CourseSimCheckBox_Action()
    // needs neither.
    course.simulation = simulation;
    UpdateBtns();
    HandleTRChanged();
}

// ---- course selectors, menus and check boxes -----------------------------------------------

#define KLV_COURSE_BUTTON(k)                                                                       \
    void KLVWndw::BevelButton##k##_Action()                                                        \
    {                                                                                              \
        if (!course##k##BtnDirty)                                                                  \
            return;                                                                                \
        course##k##BtnDirty = false;                                                               \
        PlanCore::SetActiveCourse(k);                                                              \
    }
// Each use defines one button's action: KLV_COURSE_BUTTON(2) gives BevelButton2_Action(), which
// tests course2BtnDirty and activates index 2, shown as "Course 3". The flag is lowered before the
// switch, so a repeated call during it does nothing.
KLV_COURSE_BUTTON(0)
KLV_COURSE_BUTTON(1)
KLV_COURSE_BUTTON(2)
KLV_COURSE_BUTTON(3)
KLV_COURSE_BUTTON(4)
KLV_COURSE_BUTTON(5)
KLV_COURSE_BUTTON(6)
KLV_COURSE_BUTTON(7)
#undef KLV_COURSE_BUTTON

void KLVWndw::CourseTypeMenu_Change()
{
    if (!courseTypeDirty)
        return;
    // Lowered before the checks below, so a change that is turned down does not leave the flag up
    // for the next refresh to trip over.
    courseTypeDirty = false;
    const int row = CourseTypeMenu()->currentIndex();
    // The counterpart of gCourseTypeToMenu in UpdateCourseBtns(); the two tables must agree, or
    // the menu would show another type than the one chosen.
    const auto &menuToType = Module1::gCourseMenuToType;
    if (row < 0 || row >= menuToType.size() || !activeCourseValid())
        return;
    // An LDR course's days are its fractions' time and gaps: the count may not fit them.
    CourseEdit::ScheduleGuard schedule(activeCourse()); // refused: the menu shows the course's
    SetCourseType(menuToType[row]);
    // The guard is made before the first change to the course and keep() follows the last one,
    // ahead of the refresh, so new schedule-related changes belong between the two.
    schedule.keep();
    // The rows the new modality shows were hidden before and hold no value of the course.
    UpdateAllTreatment();
    HandleTRChanged();
}

void KLVWndw::CourseIsotopeMenu_Change()
{
    if (!courseIsotopeDirty)
        return;
    courseIsotopeDirty = false;
    const int row = CourseIsotopeMenu()->currentIndex();
    if (row < 0 || !activeCourseValid())
        return;
    SetCourseIsotope(row);
    UpdateAllTreatment();
    HandleTRChanged();
}

void KLVWndw::CourseBIDCheckBox_Action()
{
    if (!courseBIDDirty)
        return;
    courseBIDDirty = false;
    if (!activeCourseValid())
        return;
    RegimenClass &course = activeCourse();
    CourseEdit::ScheduleGuard schedule(course); // refused: the box shows the course's again
    // The stored value is flipped and the box's own state is not read, so the two agree as long as
    // the box showed the stored value before the click. The day count follows because it is worked
    // out from the course as it now stands.
    course.BID = !course.BID;
    course.numDays = Module1::CalcNumDays(course);
    schedule.keep();
    HandleTRChanged();
}

void KLVWndw::CourseTxDaysPerWkMenu_Change()
{
    if (!courseTxDaysPerWkDirty)
        return;
    courseTxDaysPerWkDirty = false;
    const int row = CourseTxDaysPerWkMenu()->currentIndex();
    if (row < 0 || !activeCourseValid())
        return;
    RegimenClass &course = activeCourse();
    CourseEdit::ScheduleGuard schedule(course); // refused: the menu shows the course's again
    // Rows count from 0 and days from 1, so row 4 means 5 days a week. The new rate has to be in
    // the course before CalcNumDays() reads it.
    Module1::SetCourseFrac(course, row + 1);
    course.numDays = Module1::CalcNumDays(course);
    schedule.keep();
    UpdateAllTreatment();
    HandleTRChanged();
}

void KLVWndw::CourseIncludeCheckBox_Action()
{
    if (!courseIncludeDirty)
        return;
    courseIncludeDirty = false;
    if (!activeCourseValid())
        return;
    // Flips the same field as the tick in the course list, where CourseListBox_CellAction() copies
    // the tick's state instead.
    activeCourse().include = !activeCourse().include;
    HandleTRChanged();
}

void KLVWndw::CourseSimCheckBox_Action()
{
    if (!courseSimDirty)
        return;
    courseSimDirty = false;
    if (!activeCourseValid())
        return;
    SetSimulation(!activeCourse().simulation);
}

void KLVWndw::CoursePlanCheckBox_Action()
{
    if (!coursePlanDirty)
        return;
    coursePlanDirty = false;
    if (!activeCourseValid())
        return;
    activeCourse().planComplete = !activeCourse().planComplete;
    HandleTRChanged();
}

// ---- course title --------------------------------------------------------------------------

const QList<QPair<QString, QStringList>> &KLVWndw::CourseTitleGroups()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each pair holds a submenu's heading and its titles, in the order in which the popup
    // menu shows them.
    static const QList<QPair<QString, QStringList>> groups = {
        {QStringLiteral("Course #"),
         {QStringLiteral("Course #1"), QStringLiteral("Course #2"), QStringLiteral("Course #3"),
          QStringLiteral("Course #4"), QStringLiteral("Course #5"), QStringLiteral("Course #6"),
          QStringLiteral("Course #7"), QStringLiteral("Course #8")}},
        {QStringLiteral("External Beam"),
         {QStringLiteral("Primary"), QStringLiteral("3D Conformal"), QStringLiteral("Arc"),
          QStringLiteral("Cone Down"), QStringLiteral("Electron"), QStringLiteral("EBRT"),
          QStringLiteral("IGRT"), QStringLiteral("IMRT"), QStringLiteral("Proton")}},
        {QStringLiteral("Boosts"),
         {QStringLiteral("Boost 1"), QStringLiteral("Boost 2"), QStringLiteral("Concomitant Boost"),
          QStringLiteral("CyberKnife Boost"), QStringLiteral("Electron Boost"),
          QStringLiteral("IMRT Boost")}},
        {QStringLiteral("Radiosurgery"),
         {QStringLiteral("Radiosurgery"), QStringLiteral("CyberKnife"),
          QStringLiteral("GammaKnife"), QStringLiteral("BrainLab")}},
        {QStringLiteral("Brachytherapy"),
         {QStringLiteral("HDR"), QStringLiteral("LDR"), QStringLiteral("Mammosite"),
          QStringLiteral("Permanent Implant")}},
        {QStringLiteral("Planning"),
         {QStringLiteral("Simulation"), QStringLiteral("CT"), QStringLiteral("MR"),
          QStringLiteral("PET")}},
        {QStringLiteral("Misc"), {QStringLiteral("Hyperfractionation")}},
    };
    return groups;
}

void KLVWndw::CourseTitle_TextChange()
{
    if (!courseTitleDirty)
        return;
    courseTitleDirty = false;
    CourseTitle()->update();
    if (!activeCourseValid())
        return;
    RegimenClass &course = activeCourse();
    // Runs for each change of the text, so the name is stored while the user types. The list is
    // rebuilt here directly because this handler does not go through HandleTRChanged().
    course.name = CourseTitle()->text();
    BuildCourseList();
    PlanNotices::post(PlanNotices::Courses);
}

bool KLVWndw::CourseTitlePopupArrow_ConstructContextualMenu(QMenu *base)
{
    for (const auto &group : CourseTitleGroups()) {
        // A bare ampersand in a menu text marks a shortcut key, so the heading is escaped before
        // it is used.
        QMenu *sub = base->addMenu(MenuBar::escapeText(group.first));
        for (const QString &title : group.second)
            MenuBar::addDataItem(sub, title);
    }
    return true;
}

bool KLVWndw::CourseTitlePopupArrow_ContextualMenuAction(QAction *item)
{
    // CourseTitle_TextChange() stores a text only while courseTitleDirty is up, so that flag is
    // handed over together with the title field and the popup's own flag.
    return TakePopupChoice(courseTitleDisclosureDirty, courseTitleDirty, CourseTitle(), item);
}

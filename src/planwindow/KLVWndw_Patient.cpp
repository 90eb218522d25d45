/*
 * Carries patient and staff data between the plan window's fields and the Module1 globals, and
 * runs the commands that reset, open and export a plan. Text and gender handlers act while their
 * dirty flag is set: they clear it, store the value in the global and post a notice; the Update
 * methods bring the global back into the field. Pop-ups are filled by a Construct method and
 * answered by an Action method that works with such flags too. DoNew and OpenFile change the plan
 * first, then refresh this window and post last, under one PlanNotices::Batch.
 */
#include "planwindow/KLVWndw.h"

#include "dialogs/MakeupWndw.h"
#include "files/FileTypes.h"
#include "files/PlanFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "model/WindowHooks.h"
#include "patientdb/PatientWndw.h"
#include "planwindow/core/PlanCore.h"
#include "planwindow/core/PlanDocuments.h"
#include "tolerance/ToleranceWndw.h"
#include "widgets/MenuBar.h"
#include "widgets/Printing.h"
#include "widgets/Shell.h"
#include "widgets/WindowFrame.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

// Patient header, staff fields, navigation buttons and the plan file commands.

namespace {

// One top-level entry of the treatment site menu. Thorax becomes a submenu with Lung and Pleural
// Mesothelioma, while Breast, with no sites, is an item the user picks directly.
struct SiteGroup
{
    const char *title;
    QStringList sites; // empty: the title itself is the choice
};

using Shell::Window;

// Built on the first call and handed out by reference afterwards. The titles point at string
// literals, so they stay valid as long as the list does.
const QList<SiteGroup> &siteGroups()
{
    static const QList<SiteGroup> groups = {
        {"Head+Neck",
         {"Lip", "Oral Cavity", "Pharynx", "Oropharynx", "Hypopharynx", "Larynx",
          "Paranasal Sinuses", "Salivary Glands", "Thyroid Gland"}},
        {"Digestive System",
         {"Esophagus", "Stomach", "Small Intestine", "Colon", "Rectum", "Anal Canal", "Liver",
          "Gallbladder", "Extrahepatic Bile Ducts", "Ampulla of Vater", "Pancreas"}},
        {"Thorax", {"Lung", "Pleural Mesothelioma"}},
        {"Musculoskeletal", {"Bone", "Soft Tissue Sarcoma"}},
        {"Skin", {"Carcinoma of the Skin", "Melanoma of the Skin"}},
        {"Breast", {}},
        {"Gynecologic",
         {"Vulva", "Vagina", "Cervix Uteri", "Corpus Uteri", "Ovary", "Fallopian Tube",
          "Gestational Trophoblastic Tumor"}},
        {"Genitourinary",
         {"Penis", "Prostate", "Testis", "Kidney", "Renal Pelvis", "Ureter", "Urinary Bladder",
          "Urethra"}},
        {"Ophthalmic",
         {"Uveal Melanoma", "Retinoblastoma", "Eyelid Carcinoma", "Conjunctival Carcinoma",
          "Lacrimal Gland Carcinoma", "Conjunctival Melanoma", "Sarcoma of the Orbit"}},
        {"CNS", {"Brain", "Spinal Cord"}},
        {"Lymphomas", {"Hodgkin's Disease", "Non-Hodgkin's Lymphoma"}},
    };
    return groups;
}

// Menu order is list order. An empty list adds no item, and the pop-up methods that call this
// return true all the same.
void fillStaffMenu(QMenu *menu, const PersonsListClass &list)
{
    for (const PersonClass &person : list.persons)
        MenuBar::addDataItem(menu, person.name);
}

// Runs modally and returns the chosen path. An empty string means that the user cancelled or
// nothing was selected, which is what callers such as DoExport test for.
QString showSaveDialog(QWidget *parent, const SaveDialogRequest &request)
{
    QFileDialog dialog(parent, request.title, request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.type.name.isEmpty())
        dialog.setNameFilter(request.type.nameFilter());
    // Qt appends the default suffix when the typed name has none: with "txt", a typed "plan" comes
    // back as "plan.txt".
    if (!request.type.extension.isEmpty())
        dialog.setDefaultSuffix(request.type.extension);
    dialog.selectFile(request.suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// Counterpart of showSaveDialog with the same empty-string result on cancel. ExistingFile
// restricts the choice to one file that is already there.
QString showOpenDialog(QWidget *parent, const SaveDialogRequest &request)
{
    QFileDialog dialog(parent, request.title, request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(request.filter());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void KLVWndw::InstallFileDialogs()
{
    WindowHooks::PlanWindow &hooks = WindowHooks::plan();
    // The hooks are held outside this window and may outlive it. A QPointer turns null when the
    // window is destroyed, so a late call opens a dialog without a parent instead of using a
    // dangling pointer; a captured this would not.
    const QPointer<KLVWndw> w(this);
    hooks.saveDialog = [w](const SaveDialogRequest &r) { return showSaveDialog(w, r); };
    hooks.openDialog = [w](const SaveDialogRequest &r) { return showOpenDialog(w, r); };
}

// ---- patient fields and gender -------------------------------------------------------------

void KLVWndw::PatientName_TextChange()
{
    // A call that finds the flag clear changes nothing, so text written by UpdateName is not taken
    // for a user's edit. The other text handlers here keep the same rule with their own flags.
    if (!nameDirty)
        return;
    // Cleared before the post: should the notice lead back here through a field refresh, the
    // handler returns at once and does not post again.
    nameDirty = false;
    Module1::gPatient.name = PatientName()->text();
    PlanNotices::post(PlanNotices::Patient);
}

void KLVWndw::PatientID_TextChange()
{
    if (!idDirty)
        return;
    idDirty = false;
    Module1::gPatient.ID = PatientID()->text();
    PlanNotices::post(PlanNotices::Patient);
}

void KLVWndw::PatientSite_TextChange()
{
    // This flag is also handed to TakePopupChoice by the site pop-up, so typed text and a menu
    // choice share it.
    if (!patientSiteDirty)
        return;
    patientSiteDirty = false;
    Module1::gPatient.site = PatientSite()->text();
    PlanNotices::post(PlanNotices::Patient);
}

void KLVWndw::PatientMisc_TextChange()
{
    if (!miscDirty)
        return;
    miscDirty = false;
    Module1::gPatient.misc = PatientMisc()->text();
    PlanNotices::post(PlanNotices::Patient);
}

void KLVWndw::PatientRevision_TextChange()
{
    if (!revisionDirty)
        return;
    revisionDirty = false;
    Module1::gPatient.revision = PatientRevision()->text();
    PlanNotices::post(PlanNotices::Patient);
}

void KLVWndw::PatientMaleBtn_Action()
{
    if (!maleDirty)
        return;
    maleDirty = false;
    Module1::gPatient.gender = QStringLiteral("M");
    // Both buttons are set again from the stored letter before the notice goes out, so listeners
    // find the pair and gPatient.gender in agreement.
    UpdateGender();
    PlanNotices::post(PlanNotices::Patient);
}

void KLVWndw::PatientFemaleBtn_Action()
{
    if (!femaleDirty)
        return;
    femaleDirty = false;
    Module1::gPatient.gender = QStringLiteral("F");
    UpdateGender();
    PlanNotices::post(PlanNotices::Patient);
}

void KLVWndw::UpdateName()
{
    PatientName()->setText(Module1::gPatient.name);
}

void KLVWndw::UpdateID()
{
    PatientID()->setText(Module1::gPatient.ID);
}

void KLVWndw::UpdateRevision()
{
    PatientRevision()->setText(Module1::gPatient.revision);
}

void KLVWndw::UpdateMisc()
{
    PatientMisc()->setText(Module1::gPatient.misc);
}

void KLVWndw::UpdateSite()
{
    PatientSite()->setText(Module1::gPatient.site);
}

void KLVWndw::UpdateGender()
{
    const QString &gender = Module1::gPatient.gender;
    // The first letter decides, in either case: "M" and "male" check the male button. Other text,
    // an empty gender included, checks the female one.
    const bool male = gender.startsWith(QLatin1Char('M'), Qt::CaseInsensitive);
    // One of an exclusive pair: turning the right one on turns the other off.
    PatientMaleBtn()->setChecked(male);
    PatientFemaleBtn()->setChecked(!male);
}

// ---- recent patients, treatment site and "More..." -----------------------------------------

bool KLVWndw::PatientPopupArrow_ConstructContextualMenu(QMenu *base)
{
    // The items hold document names, not paths; DoOpenPatient looks up the path when one is
    // chosen.
    for (const QString &name : PlanDocuments::RecentPatientDocuments())
        MenuBar::addDataItem(base, name);
    return true;
}

bool KLVWndw::PatientPopupArrow_ContextualMenuAction(QAction *item)
{
    if (!patientDisclosureDirty)
        return false;
    // Cleared before the document is opened, because opening replaces the plan and refreshes the
    // window while this handler is still running.
    patientDisclosureDirty = false;
    // The result of the opening is dropped here; the method returns false whether or not the
    // document could be read.
    DoOpenPatient(MenuBar::dataText(item));
    return false;
}

bool KLVWndw::PatientSitePopup_ConstructContextualMenu(QMenu *base)
{
    for (const SiteGroup &group : siteGroups()) {
        const QString title = QString::fromLatin1(group.title);
        // A group without sites goes straight into the top menu, since a submenu for it would open
        // empty.
        if (group.sites.isEmpty()) {
            MenuBar::addDataItem(base, title);
            continue;
        }
        // Qt reads an ampersand in a menu title as a shortcut marker, hence the escaped text for a
        // title passed to addMenu directly.
        QMenu *sub = base->addMenu(MenuBar::escapeText(title));
        for (const QString &site : group.sites)
            MenuBar::addDataItem(sub, site);
    }
    return true;
}

bool KLVWndw::PatientSitePopup_ContextualMenuAction(QAction *item)
{
    // Two flags go along: the pop-up's own, and that of the text field which receives the choice
    // and whose handler stores it. The three staff pop-ups pass their pairs in the same order.
    return TakePopupChoice(sitePopupDirty, patientSiteDirty, PatientSite(), item);
}

void KLVWndw::PatientInfoBtn_Action()
{
    // exec() keeps control until the dialog closes, unlike Shell::showInFront used for the
    // calculator, plots and calendar windows.
    PatientWndw::instance(this)->exec();
}

// ---- staff fields and pop-ups --------------------------------------------------------------

void KLVWndw::DoctorName_TextChange()
{
    // Same flag rule as the patient fields, but the value goes to a staff global and the notice is
    // Staff, so listeners can tell the two kinds of change apart.
    if (!doctorDirty)
        return;
    doctorDirty = false;
    Module1::gDoctorName = DoctorName()->text();
    PlanNotices::post(PlanNotices::Staff);
}

void KLVWndw::ResidentName_TextChange()
{
    if (!residentDirty)
        return;
    residentDirty = false;
    Module1::gResidentName = ResidentName()->text();
    PlanNotices::post(PlanNotices::Staff);
}

void KLVWndw::PlannerName_TextChange()
{
    if (!plannerNameDirty)
        return;
    plannerNameDirty = false;
    Module1::gPlannerName = PlannerName()->text();
    PlanNotices::post(PlanNotices::Staff);
}

bool KLVWndw::DoctorPopupArrow_ConstructContextualMenu(QMenu *base)
{
    // The list is read each time the menu is built, so a change to the staff list shows at the
    // next opening.
    fillStaffMenu(base, Module1::gDoctors);
    return true;
}

bool KLVWndw::DoctorPopupArrow_ContextualMenuAction(QAction *item)
{
    return TakePopupChoice(doctorDisclosureDirty, doctorDirty, DoctorName(), item);
}

bool KLVWndw::ResidentPopupArrow_ConstructContextualMenu(QMenu *base)
{
    fillStaffMenu(base, Module1::gResidents);
    return true;
}

bool KLVWndw::ResidentPopupArrow_ContextualMenuAction(QAction *item)
{
    return TakePopupChoice(residentDisclosureDirty, residentDirty, ResidentName(), item);
}

bool KLVWndw::UserPopupArrow_ConstructContextualMenu(QMenu *base)
{
    fillStaffMenu(base, Module1::gPlanners);
    return true;
}

bool KLVWndw::UserPopupArrow_ContextualMenuAction(QAction *item)
{
    return TakePopupChoice(plannerDisclosureDirty, plannerNameDirty, PlannerName(), item);
}

void KLVWndw::UpdateDoctorName()
{
    DoctorName()->setText(Module1::gDoctorName);
}

void KLVWndw::UpdateResidentName()
{
    ResidentName()->setText(Module1::gResidentName);
}

void KLVWndw::UpdatePlannerName()
{
    PlannerName()->setText(Module1::gPlannerName);
}

// ---- navigation buttons --------------------------------------------------------------------

void KLVWndw::ESCBtn_Action()
{
    Shell::showInFront(Window::Calculator);
}

void KLVWndw::GraphBtn_Action()
{
    Shell::showInFront(Window::Plots);
}

void KLVWndw::ToleranceBtn_Action()
{
    ToleranceWndw::instance(this)->exec();
}

void KLVWndw::MakeupBtn_Action()
{
    MakeupWndw::instance(this)->exec();
}

void KLVWndw::HelpBtn_Action()
{
    Shell::help();
}

void KLVWndw::PrintBtn_Action()
{
    Module1::DoPrint(this);
}

void KLVWndw::CalendarBtn_Action()
{
    Shell::showInFront(Window::Calendar);
}

void KLVWndw::PreviewBtn_Action()
{
    Shell::showInFront(Window::Preview);
    // The window comes to the front in either case; the notice is posted just when another
    // document was selected, which spares listeners a refresh when document 0 is already chosen.
    if (Module1::gWhichPreview != 0) {
        Module1::gWhichPreview = 0;
        PlanNotices::post(PlanNotices::ShownDocument);
    }
}

void KLVWndw::PatientDatabaseBtn_Action()
{
    Shell::showInFront(Window::PatientDatabase);
}

// ---- plan documents ------------------------------------------------------------------------

void KLVWndw::ResetBtn_Action()
{
    Msg::Request request;
    request.text = QStringLiteral("You are about to reset the calculators to default "
                                  "conditions. Proceed?");
    request.icon = Msg::Icon::Warning;
    request.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    // Button numbers are positions in the list above: 0 is Yes and 1 is No. Reordering the list
    // means changing both of these and the comparison with 0 below.
    request.defaultButton = 0;
    request.cancelButton = 1;
    if (Msg::ask(request) == 0)
        DoNew();
}

void KLVWndw::SaveBtn_Action()
{
    PlanDocuments::SavePatientToDatabase();
}

// Replaces the plan without asking; the confirmation belongs to ResetBtn_Action, so another caller
// has to ask for itself.
void KLVWndw::DoNew()
{
    // The new plan reaches every window once.
    const PlanNotices::Batch batch;
    // Comes before the refreshes below, which would otherwise show the title, tissue and courses
    // of the old plan.
    PlanDocuments::ResetPlan();
    // A press left in a course control must not act on the new plan.
    ClearCourseEditorFlags();
    setWindowTitle(PlanDocuments::PlanTitle());
    // The window's alpha/beta range of the effect shown follows the reset tissue.
    SetDefaultAB();
    // Follows SetDefaultAB so that the menu is brought up to date with the range just set.
    UpdateABMenu();
    UpdateBtns();
    UpdateAllTreatment();
    // Made before the notice, so they show the new plan whole.
    Shell::make(Window::Calculator);
    Shell::make(Window::PatientDatabase);
    HandleTRChanged();
    // Posted last, while the batch is still in scope, so listeners are told after the plan and
    // this window have been brought up to date.
    PlanNotices::post(PlanNotices::kAll | PlanNotices::NewPlan);
}

void KLVWndw::DoOpenFile()
{
    SaveDialogRequest request;
    request.folder = Module1::GetPatientFolder();
    request.prompt = QStringLiteral("Open a .klv file...");
    request.title = QStringLiteral("Select a Kalvora file");
    request.type = FileTypes::Klv();
    const QString path = Module1::ShowOpenDialog(request);
    // An empty path means the dialog was cancelled, and the current plan stays untouched.
    if (!path.isEmpty())
        OpenFile(path);
}

bool KLVWndw::OpenFile(const QString &path)
{
    // Leaves before the batch is made, so an empty path causes neither a refresh nor a notice.
    if (path.isEmpty())
        return false;
    // A document that cannot be read leaves the plan, its name and the title as they were.
    // Read or not, the plan reaches every window once.
    const PlanNotices::Batch batch;
    const bool loaded = PlanDocuments::OpenDocument(path);
    // Title and course editor flags change on success alone; after a failed read they still belong
    // to the plan that stays.
    if (loaded) {
        setWindowTitle(PlanDocuments::PlanTitle());
        ClearCourseEditorFlags();
    }

    // From here on the steps run after a failed read too, so the window is redrawn from whatever
    // plan is now in force.
    namedDataDirty = false;
    UpdateBtns();
    // The totals as saved: a total kept by its lock is not worked out again from the rest.
    UpdateAllTreatment(true);
    HandleTRChanged();
    // The conditional binds more loosely than the bitwise or: success posts kAll with NewPlan
    // added, failure posts kAll by itself.
    PlanNotices::post(loaded ? PlanNotices::kAll | PlanNotices::NewPlan : PlanNotices::kAll);
    return loaded;
}

bool KLVWndw::DoOpenPatient(const QString &fileName)
{
    const QString path = PlanDocuments::PatientDocumentPath(fileName);
    // No path was found for the name, so false is returned without touching the plan. Otherwise
    // the result is that of OpenFile.
    if (path.isEmpty())
        return false;
    return OpenFile(path);
}

bool KLVWndw::LoadFileScan(QDataStream *stream)
{
    return PlanDocuments::LoadFileScan(stream);
}

void KLVWndw::DoExport()
{
    SaveDialogRequest request;
    request.folder = Module1::GetPatientFolder();
    request.suggestedName = QLatin1String(PlanDocuments::kBEDExportName);
    request.type = FileType(); // no filter
    const QString path = Module1::ShowSaveDialog(request);
    // Cancelling the dialog ends the command before a file is written.
    if (path.isEmpty())
        return;
    PlanDocuments::ExportBEDTable(path);
}

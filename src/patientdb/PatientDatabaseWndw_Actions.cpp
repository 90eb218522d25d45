/*
 * Carries out the window's button commands and decides which buttons are enabled. Opening and
 * deleting turn the selected row into the stored plan's key and pass that to PlanRows; a deletion
 * is followed by a reread of list and outlook, opening by an update of the connection line. The
 * button states are derived from the selection or from the names in filters, so they have to be
 * worked out again when either changes.
 */
#include "patientdb/PatientDatabaseWndw.h"

#include "files/PlanFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/WindowHooks.h"
#include "patientdb/TaggedList.h"
#include "patientdb/core/PlanRows.h"
#include "printing/core/PageProducers.h"
#include "widgets/Printing.h"
#include "widgets/Shell.h"
#include "widgets/SmallControls.h"
#include "widgets/WindowFrame.h"

#include <QPushButton>

// The bottom button row and the buttons' states.

void PatientDatabaseWndw::ListBtn_Action()
{
    // The list and the outlook of one Update read the server once.
    const PlanRows::ListReading reading;
    UpdateControls();
    BuildPatientDBList();
}

void PatientDatabaseWndw::OpenPatientBtn_Action()
{
    DoOpenDBPatient();
    updateDatabaseLine();
}

bool PatientDatabaseWndw::DoOpenDBPatient()
{
    const int row = selectedRow();
    if (row < 0)
        return false;
    const QString key = rowKey(row);
    // A missing row is reported there ("Could not get ..."), a document that cannot be read by
    // the reader, which names it: nothing more is said here.
    return PlanRows::OpenPatientFromDatabase(key, [](const QString &path) {
        // The plan window is made before its hook is fetched, since a window installs its hooks
        // when it is made. With no hook set the result is false.
        Shell::make(Shell::Window::Plan);
        const auto openFile = WindowHooks::plan().openFile;
        return openFile && openFile(path);
    });
}

void PatientDatabaseWndw::DeleteBtn_Action()
{
    // When nothing was deleted the rows still hold, so only the connection line is renewed.
    if (!DoDeleteDBPatient()) {
        updateDatabaseLine();
        return;
    }
    const PlanRows::ListReading reading;
    BuildPatientDBList();
    UpdateWeekLists();
}

bool PatientDatabaseWndw::DoDeleteDBPatient()
{
    const int row = selectedRow();
    if (row < 0)
        return false;
    return PlanRows::DoDeleteDBPatient(rowKey(row));
}

bool PatientDatabaseWndw::ConfirmDelete(const QString &what)
{
    Msg::Request request;
    request.text
        = QStringLiteral("Are you sure you want to delete the selected ") + what + QLatin1Char('?');
    request.informative = QStringLiteral("This action cannot be undone.");
    request.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    // Both numbers are positions in buttons, as is the answer: 0 is Delete, 1 is Cancel. Changing
    // the order there means changing all three.
    request.defaultButton = 0;
    request.cancelButton = 1;
    request.icon = Msg::Icon::Warning;
    return Msg::ask(request) == 0;
}

void PatientDatabaseWndw::PrintBtn_Action()
{
    Module1::DoPrint(this);
}

void PatientDatabaseWndw::KLVWndwBtn_Action()
{
    Shell::showInFront(Shell::Window::Plan);
}

void PatientDatabaseWndw::OKButton_Action()
{
    // hide sends no close event, so Event_Close does not record the position here.
    hide();
}

void PatientDatabaseWndw::PreviewBtn_Action()
{
    Shell::showInFront(Shell::Window::Preview);
    // The document is switched before the notice goes out, so listeners read the new one. If it is
    // already shown, the button just brings the preview forward.
    if (Module1::gWhichPreview != Printing::kPatientDatabaseDocument) {
        Module1::gWhichPreview = Printing::kPatientDatabaseDocument;
        PlanNotices::post(PlanNotices::ShownDocument);
    }
}

void PatientDatabaseWndw::UpdateOpenBtn()
{
    OpenPatientBtn()->setEnabled(selectedRow() >= 0);
}

void PatientDatabaseWndw::UpdateDeleteBtn()
{
    DeleteBtn()->setEnabled(selectedRow() >= 0);
}

void PatientDatabaseWndw::UpdateEmailBtn()
{
    EmailDoctorBtn()->setEnabled(PatientList::DoctorWantsEmail(filters.doctorName));
    EmailResidentBtn()->setEnabled(PatientList::ResidentWantsEmail(filters.residentName));
    EmailPlannerBtn()->setEnabled(PatientList::PlannerWantsEmail(filters.plannerName));
}

void PatientDatabaseWndw::UpdatePatientEmailBtn()
{
    // The row is tested first, so no cell is read without a selection. The comparison is exact:
    // "Yes" leaves the button disabled.
    const int row = selectedRow();
    SendEmailBtn()->setEnabled(row >= 0
                               && PatientDBListBox()->text(row, PatientList::kEmailColumn)
                                   == QLatin1String("yes"));
}

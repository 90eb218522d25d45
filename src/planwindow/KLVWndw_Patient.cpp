#include "planwindow/KLVWndw.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

// Patient header, staff fields, navigation buttons and the plan file commands.

void KLVWndw::PatientInfoBtn_Action() { }
void KLVWndw::PatientMaleBtn_Action() { }
void KLVWndw::PatientFemaleBtn_Action() { }
void KLVWndw::ESCBtn_Action() { }
void KLVWndw::GraphBtn_Action() { }
void KLVWndw::ToleranceBtn_Action() { }
void KLVWndw::MakeupBtn_Action() { }
void KLVWndw::ResetBtn_Action() { }
void KLVWndw::HelpBtn_Action() { }
void KLVWndw::PrintBtn_Action() { }
void KLVWndw::CalendarBtn_Action() { }
void KLVWndw::PreviewBtn_Action() { }
void KLVWndw::SaveBtn_Action() { }
void KLVWndw::PatientDatabaseBtn_Action() { }
void KLVWndw::PatientName_TextChange() { }
void KLVWndw::PatientID_TextChange() { }
void KLVWndw::PatientSite_TextChange() { }
void KLVWndw::PatientMisc_TextChange() { }
void KLVWndw::PatientRevision_TextChange() { }
void KLVWndw::DoctorName_TextChange() { }
void KLVWndw::ResidentName_TextChange() { }
void KLVWndw::PlannerName_TextChange() { }
bool KLVWndw::PatientPopupArrow_ConstructContextualMenu(QMenu *)
{
    return true;
}
bool KLVWndw::PatientPopupArrow_ContextualMenuAction(QAction *)
{
    return false;
}
bool KLVWndw::PatientSitePopup_ConstructContextualMenu(QMenu *)
{
    return true;
}
bool KLVWndw::PatientSitePopup_ContextualMenuAction(QAction *)
{
    return false;
}
bool KLVWndw::DoctorPopupArrow_ConstructContextualMenu(QMenu *)
{
    return true;
}
bool KLVWndw::DoctorPopupArrow_ContextualMenuAction(QAction *)
{
    return false;
}
bool KLVWndw::UserPopupArrow_ConstructContextualMenu(QMenu *)
{
    return true;
}
bool KLVWndw::UserPopupArrow_ContextualMenuAction(QAction *)
{
    return false;
}
bool KLVWndw::ResidentPopupArrow_ConstructContextualMenu(QMenu *)
{
    return true;
}
bool KLVWndw::ResidentPopupArrow_ContextualMenuAction(QAction *)
{
    return false;
}

bool KLVWndw::OpenFile(const QString &)
{
    return false;
}

void KLVWndw::DoNew() { }
void KLVWndw::DoOpenFile() { }
void KLVWndw::DoExport() { }
bool KLVWndw::DoOpenPatient(const QString &)
{
    return false;
}
void KLVWndw::UpdateName() { }
void KLVWndw::UpdateID() { }
void KLVWndw::UpdateRevision() { }
void KLVWndw::UpdateMisc() { }
void KLVWndw::UpdateSite() { }
void KLVWndw::UpdateGender() { }
void KLVWndw::UpdateDoctorName() { }
void KLVWndw::UpdateResidentName() { }
void KLVWndw::UpdatePlannerName() { }

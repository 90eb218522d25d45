#include "patientdb/PatientDatabaseWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowHooks.h"
#include "patientdb/core/PlanRows.h"

PatientDatabaseWndw::PatientDatabaseWndw()
{
    setObjectName(QStringLiteral("PatientDatabaseWndw"));
    setWindowTitle(QStringLiteral("KLV Patient Database"));
    PatientDatabaseMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 1000, 670, true);

    WindowHooks::DatabaseWindow &hooks = WindowHooks::database();
    hooks.savePlan = WindowFrame::hook(this, &PatientDatabaseWndw::savePlan);
    hooks.position = WindowFrame::positionHooks(this, false);
}

PatientDatabaseWndw::~PatientDatabaseWndw()
{
    WindowHooks::database() = {};
}

bool PatientDatabaseWndw::handleMenuItem(const QString &, int)
{
    return false;
}

void PatientDatabaseWndw::UpdateWeekLists() { }

void PatientDatabaseWndw::savePlan()
{
    PlanRows::SavePatientToDatabase();
}

#include "patientdb/PatientDatabaseWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowsStateClass.h"

PatientDatabaseWndw::PatientDatabaseWndw()
{
    setObjectName(QStringLiteral("PatientDatabaseWndw"));
    setWindowTitle(QStringLiteral("KLV Patient Database"));
    PatientDatabaseMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 1000, 670, true);
    WindowFrame::registerPositionHooks(this, WindowsStateClass::kDatabaseWindow, false);
}

PatientDatabaseWndw::~PatientDatabaseWndw()
{
    WindowFrame::unregisterPositionHooks(WindowsStateClass::kDatabaseWindow);
}

bool PatientDatabaseWndw::handleMenuItem(const QString &, int)
{
    return false;
}

#include "patientdb/PatientDatabaseWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowsStateClass.h"

namespace {
PatientDatabaseWndw *gInstance = nullptr;
}

PatientDatabaseWndw *PatientDatabaseWndw::instance()
{
    if (!gInstance)
        new PatientDatabaseWndw();
    return gInstance;
}

bool PatientDatabaseWndw::exists()
{
    return gInstance != nullptr;
}

PatientDatabaseWndw::PatientDatabaseWndw()
{
    gInstance = this;
    setObjectName(QStringLiteral("PatientDatabaseWndw"));
    setWindowTitle(QStringLiteral("KLV Patient Database"));
    PatientDatabaseMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 1000, 670, true);
    WindowFrame::registerPositionHooks(this, WindowsStateClass::kDatabaseWindow, false);
}

PatientDatabaseWndw::~PatientDatabaseWndw()
{
    WindowFrame::unregisterPositionHooks(WindowsStateClass::kDatabaseWindow);
    gInstance = nullptr;
}

bool PatientDatabaseWndw::handleMenuItem(const QString &, int)
{
    return false;
}

#include "app/App.h"

#include "model/Module1.h"
#include "model/Version.h"
#include "planwindow/KLVWndw.h"

#include <QFont>

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Kalvora"));
    setOrganizationName(QStringLiteral("Kalvora"));
    setApplicationVersion(VersionText());
    // Metric-compatible with Arial and Helvetica, so the pixel layouts fit.
    setFont(QFont(QStringLiteral("Liberation Sans"), 10));
}

void App::Open()
{
    Module1::InitGlobals();
    KLVWndw::instance()->show();
}

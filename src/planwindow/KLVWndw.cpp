#include "planwindow/KLVWndw.h"

#include "app/App.h"
#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowsStateClass.h"

#include <QCloseEvent>

namespace {
KLVWndw *gInstance = nullptr;
}

KLVWndw *KLVWndw::instance()
{
    if (!gInstance)
        new KLVWndw();
    return gInstance;
}

bool KLVWndw::exists()
{
    return gInstance != nullptr;
}

KLVWndw::KLVWndw()
{
    gInstance = this;
    setObjectName(QStringLiteral("KLVWndw"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Kalvora"));
    KLVMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 1000, 680, true);
    WindowFrame::registerPositionHooks(this, WindowsStateClass::kPlanWindow, false);
    // Visible from its creation.
    show();
}

KLVWndw::~KLVWndw()
{
    WindowFrame::unregisterPositionHooks(WindowsStateClass::kPlanWindow);
    gInstance = nullptr;
}

bool KLVWndw::OpenFile(const QString &)
{
    return false;
}

bool KLVWndw::handleMenuItem(const QString &, int)
{
    return false;
}

void KLVWndw::closeEvent(QCloseEvent *event)
{
    App::instance()->setQuitting(true);
    event->accept();
    App::instance()->quit();
}

#include "esc/ESCWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowsStateClass.h"

namespace {
ESCWndw *gInstance = nullptr;
}

ESCWndw *ESCWndw::instance()
{
    if (!gInstance)
        new ESCWndw();
    return gInstance;
}

bool ESCWndw::exists()
{
    return gInstance != nullptr;
}

ESCWndw::ESCWndw()
{
    gInstance = this;
    setObjectName(QStringLiteral("ESCWndw"));
    setWindowTitle(QStringLiteral("Equivalent Single Course (ESC)"));
    ESCMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 466, 680, true);
    WindowFrame::registerPositionHooks(this, WindowsStateClass::kESCWindow, false);
}

ESCWndw::~ESCWndw()
{
    WindowFrame::unregisterPositionHooks(WindowsStateClass::kESCWindow);
    gInstance = nullptr;
}

bool ESCWndw::handleMenuItem(const QString &, int)
{
    return false;
}

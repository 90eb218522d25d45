#include "esc/ESCWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowsStateClass.h"

ESCWndw::ESCWndw()
{
    setObjectName(QStringLiteral("ESCWndw"));
    setWindowTitle(QStringLiteral("Equivalent Single Course (ESC)"));
    ESCMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 466, 680, true);
    WindowFrame::registerPositionHooks(this, WindowsStateClass::kESCWindow, false);
}

ESCWndw::~ESCWndw()
{
    WindowFrame::unregisterPositionHooks(WindowsStateClass::kESCWindow);
}

bool ESCWndw::handleMenuItem(const QString &, int)
{
    return false;
}

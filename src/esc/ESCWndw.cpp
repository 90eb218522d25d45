#include "esc/ESCWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/Module1.h"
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

void ESCWndw::CalcAltRegimen() { }

void ESCWndw::UpdateAlt(bool, bool, bool, bool, bool, bool) { }

void ESCWndw::UpdateAltPresetMenu() { }

bool ESCWndw::_EditCopyCourse_Action()
{
    Module1::gAlt.Copy(Module1::gRegimenClipboard, true);
    Module1::gRegimenClipboard.EBRTLockedField = 1;
    Module1::gRegimenClipboardValid = true;
    return true;
}

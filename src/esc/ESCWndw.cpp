#include "esc/ESCWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/Module1.h"
#include "model/WindowHooks.h"

ESCWndw::ESCWndw()
{
    setObjectName(QStringLiteral("ESCWndw"));
    setWindowTitle(QStringLiteral("Equivalent Single Course (ESC)"));
    ESCMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 466, 680, true);

    WindowHooks::ESCWindow &hooks = WindowHooks::esc();
    hooks.calcAltRegimen = WindowFrame::hook(this, &ESCWndw::CalcAltRegimen);
    hooks.updateAlt = [w = QPointer<ESCWndw>(this)] {
        if (w)
            w->UpdateAlt(true, true, true, true, true, true);
    };
    hooks.position = WindowFrame::positionHooks(this, false);
}

ESCWndw::~ESCWndw()
{
    WindowHooks::esc() = {};
}

bool ESCWndw::handleMenuItem(const QString &, int)
{
    return false;
}

void ESCWndw::CalcAltRegimen()
{
    ++m_calcAltRegimenRuns;
}

void ESCWndw::UpdateAlt(bool, bool, bool, bool, bool, bool)
{
    ++m_updateAltRuns;
}

void ESCWndw::UpdateAltCourseBtns() { }

void ESCWndw::UpdateAltPresetMenu() { }

bool ESCWndw::_EditCopyCourse_Action()
{
    Module1::gAlt.Copy(Module1::gRegimenClipboard, true);
    Module1::gRegimenClipboard.EBRTLockedField = 1;
    Module1::gRegimenClipboardValid = true;
    return true;
}

#include "printing/PreviewWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowsStateClass.h"

PreviewWndw::PreviewWndw()
{
    setObjectName(QStringLiteral("PreviewWndw"));
    setWindowTitle(QStringLiteral("KLV Document Preview"));
    PreviewMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 640, 480, false, QSize(590, 200));
    setMaximumSize(32000, 32000);
    WindowFrame::registerPositionHooks(this, WindowsStateClass::kPreviewWindow, false);
}

PreviewWndw::~PreviewWndw()
{
    WindowFrame::unregisterPositionHooks(WindowsStateClass::kPreviewWindow);
}

bool PreviewWndw::handleMenuItem(const QString &, int)
{
    return false;
}

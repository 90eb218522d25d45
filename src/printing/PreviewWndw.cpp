#include "printing/PreviewWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowsStateClass.h"

namespace {
PreviewWndw *gInstance = nullptr;
}

PreviewWndw *PreviewWndw::instance()
{
    if (!gInstance)
        new PreviewWndw();
    return gInstance;
}

bool PreviewWndw::exists()
{
    return gInstance != nullptr;
}

PreviewWndw::PreviewWndw()
{
    gInstance = this;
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
    gInstance = nullptr;
}

bool PreviewWndw::handleMenuItem(const QString &, int)
{
    return false;
}

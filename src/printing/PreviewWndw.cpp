#include "printing/PreviewWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowHooks.h"

PreviewWndw::PreviewWndw()
{
    setObjectName(QStringLiteral("PreviewWndw"));
    setWindowTitle(QStringLiteral("KLV Document Preview"));
    PreviewMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 640, 480, false, QSize(590, 200));
    setMaximumSize(32000, 32000);

    WindowHooks::PreviewWindow &hooks = WindowHooks::preview();
    hooks.visible = WindowFrame::visibleHook(this);
    hooks.validate = WindowFrame::hook(this, &PreviewWndw::Validate);
    hooks.update = WindowFrame::hook<QWidget>(this, &QWidget::update);
    hooks.position = WindowFrame::positionHooks(this, false);
}

PreviewWndw::~PreviewWndw()
{
    WindowHooks::preview() = {};
}

bool PreviewWndw::handleMenuItem(const QString &, int)
{
    return false;
}

void PreviewWndw::Validate()
{
    ++m_validateRuns;
}

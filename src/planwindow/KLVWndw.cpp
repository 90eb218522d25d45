#include "planwindow/KLVWndw.h"

#include "app/App.h"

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
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Kalvora"));
    setFixedSize(1000, 680);
}

KLVWndw::~KLVWndw()
{
    gInstance = nullptr;
}

void KLVWndw::closeEvent(QCloseEvent *event)
{
    App::instance()->setQuitting(true);
    event->accept();
    App::instance()->quit();
}

#include "tolerance/ToleranceWndw.h"

#include "planwindow/KLVWndw.h"

namespace {
ToleranceWndw *gInstance = nullptr;
}

ToleranceWndw *ToleranceWndw::instance()
{
    if (!gInstance)
        new ToleranceWndw();
    return gInstance;
}

bool ToleranceWndw::exists()
{
    return gInstance != nullptr;
}

ToleranceWndw::ToleranceWndw() : QDialog(KLVWndw::instance())
{
    gInstance = this;
    setObjectName(QStringLiteral("ToleranceWndw"));
    setWindowTitle(QStringLiteral("Tolerance Doses"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(950, 604);
}

ToleranceWndw::~ToleranceWndw()
{
    gInstance = nullptr;
}

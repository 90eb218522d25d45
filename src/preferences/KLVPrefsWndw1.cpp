#include "preferences/KLVPrefsWndw1.h"

#include "planwindow/KLVWndw.h"

namespace {
KLVPrefsWndw1 *gInstance = nullptr;
}

KLVPrefsWndw1 *KLVPrefsWndw1::instance()
{
    if (!gInstance)
        new KLVPrefsWndw1();
    return gInstance;
}

bool KLVPrefsWndw1::exists()
{
    return gInstance != nullptr;
}

KLVPrefsWndw1::KLVPrefsWndw1() : QDialog(KLVWndw::instance())
{
    gInstance = this;
    setObjectName(QStringLiteral("KLVPrefsWndw1"));
    setWindowTitle(QStringLiteral("KLV Preferences"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(800, 600);
}

KLVPrefsWndw1::~KLVPrefsWndw1()
{
    gInstance = nullptr;
}

#include "preferences/KLVPrefsWndw1.h"

#include "planwindow/KLVWndw.h"

KLVPrefsWndw1::KLVPrefsWndw1() : QDialog(KLVWndw::instance())
{
    setObjectName(QStringLiteral("KLVPrefsWndw1"));
    setWindowTitle(QStringLiteral("KLV Preferences"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(800, 600);
}

KLVPrefsWndw1::~KLVPrefsWndw1() { }

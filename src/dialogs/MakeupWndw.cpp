#include "dialogs/MakeupWndw.h"

#include "planwindow/KLVWndw.h"

MakeupWndw::MakeupWndw() : QDialog(KLVWndw::instance())
{
    setObjectName(QStringLiteral("MakeupWndw"));
    setWindowTitle(QStringLiteral("Makeup"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(700, 350);
}

MakeupWndw::~MakeupWndw() { }

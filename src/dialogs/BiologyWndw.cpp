#include "dialogs/BiologyWndw.h"

#include "planwindow/KLVWndw.h"

BiologyWndw::BiologyWndw() : QDialog(KLVWndw::instance())
{
    setObjectName(QStringLiteral("BiologyWndw"));
    setWindowTitle(QStringLiteral("LQ and KLV Parameters"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(640, 539);
}

BiologyWndw::~BiologyWndw() { }

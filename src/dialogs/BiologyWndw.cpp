#include "dialogs/BiologyWndw.h"

BiologyWndw::BiologyWndw(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BiologyWndw"));
    setWindowTitle(QStringLiteral("LQ and KLV Parameters"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(640, 539);
}

BiologyWndw::~BiologyWndw() { }

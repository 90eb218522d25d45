#include "dialogs/MakeupWndw.h"

MakeupWndw::MakeupWndw(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MakeupWndw"));
    setWindowTitle(QStringLiteral("Makeup"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(700, 350);
}

MakeupWndw::~MakeupWndw() { }

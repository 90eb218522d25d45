#include "preferences/KLVPrefsWndw1.h"

KLVPrefsWndw1::KLVPrefsWndw1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KLVPrefsWndw1"));
    setWindowTitle(QStringLiteral("KLV Preferences"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(800, 600);
}

KLVPrefsWndw1::~KLVPrefsWndw1() { }

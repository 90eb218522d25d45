#include "tolerance/ToleranceWndw.h"

ToleranceWndw::ToleranceWndw(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ToleranceWndw"));
    setWindowTitle(QStringLiteral("Tolerance Doses"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(950, 604);
}

ToleranceWndw::~ToleranceWndw() { }

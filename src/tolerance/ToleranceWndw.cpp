#include "tolerance/ToleranceWndw.h"

#include "planwindow/KLVWndw.h"

ToleranceWndw::ToleranceWndw() : QDialog(KLVWndw::instance())
{
    setObjectName(QStringLiteral("ToleranceWndw"));
    setWindowTitle(QStringLiteral("Tolerance Doses"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(950, 604);
}

ToleranceWndw::~ToleranceWndw()
{
}

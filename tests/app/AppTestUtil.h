#pragma once

#include "widgets/MenuBar.h"

// The bars load their icons once, from the data root beside the program: build them before a
// test points the data root at a folder of its own.
inline void buildMenuBars()
{
    AppMenuBar::instance();
    KLVMenuBar::instance();
    ESCMenuBar::instance();
    PreviewMenuBar::instance();
    CalendarMenuBar::instance();
    PatientDatabaseMenuBar::instance();
    PlotMenuBar::instance();
}

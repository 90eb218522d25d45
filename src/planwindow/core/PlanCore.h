#pragma once

// The plan window's widget-free core: the recalculation chain and the texts it shows.
#include "planwindow/core/PlanCalc.h"
#include "planwindow/core/PlanTexts.h"

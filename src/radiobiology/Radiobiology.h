#pragma once

// The radiobiological models in one include.
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/CourseBED.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/InverseSolvers.h"
#include "radiobiology/ModelParameters.h"
#include "radiobiology/ToleranceAlpha.h"

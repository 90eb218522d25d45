#include "model/PresetClass.h"

// A plain record: everything lives in the header.

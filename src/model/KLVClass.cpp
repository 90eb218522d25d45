#include "model/KLVClass.h"

// A plain record: everything lives in the header.

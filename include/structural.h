// Structural array functions.
#pragma once

#include "ostrel.h"

// Gives the target the shape of the shape point's extents; 0 on success, 1 after an error.
int reshape(point *target, point *shape, point *instr);

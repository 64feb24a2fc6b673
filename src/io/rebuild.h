// Program text for the values that no literal holds as they are.
#pragma once

#include <cstdio>

#include "disass.h"
#include "ostrel.h"

// Writes the data value in source form as program text that rebuilds it,
// followed by the end of a unit, when no literal would read back as the very
// value; false, writing nothing, when a literal does.
bool rebuildvalue(const writer &w, const point &p);

// The machine's shared state as a fresh start leaves it, for a test that runs
// words on the main thread alone: one processor, no job out, every
// processor's record clear and collected, no operations or floating-point
// operations counted, no problem noted.
#pragma once

#include "coprocessor.h"
#include "exception.h"
#include "globals.h"

inline void resetmachine() {
    processors = 1;
    thisprocessor = 0;
    to_coprocessors = job{};
    for (cpustate &c : from_coprocessor) {
        c = cpustate{};
        c.collected = 1;
    }
    crowded = false;
    operations = 0;
    flopos = 0;
    A_Problem = 0;
}

// Tracing of records, the step prompt, and the words that switch them.
#pragma once

#include <atomic>

#include "exception.h"
#include "machine.h"

extern bool Trace; // every activation traces its records (TRACEALL, STEPALL)
extern bool Step;  // every activation stops at the step prompt (STEPALL)
// How deep the running step unit's own level 0 stands among the activations,
// 0 when none runs: what is indexed by nesting (translation areas, the depth
// bound) counts from the outermost activation, not from the unit's level 0.
extern int steplevel;

// Set for good by the first TRACE or STEP: until then no activation traces or
// steps, and the run loop tests this alone before each record.
extern bool watching;
// Whether the run loop must trace or stop before the next record.
inline bool watched(const activation &a) {
    return ((a.tracelocal | a.steplocal | Trace | Step) & stepping.load(std::memory_order_relaxed)) != 0;
}
// Prints the trace line and shows the step prompt, as the switches say.
void watch(activation &a, point *rec);

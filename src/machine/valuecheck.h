// The value check: whether a value's depth and flags describe what it holds.
// A build with OSTREL_VALUECHECK (the sanitizer build) makes it after every
// record the machine runs, on the values the record left, and ends the run
// loudly at the first value that does not tell the truth about itself; in
// any other build the hook is empty.
#pragma once

#include <cstddef>

#include "machine.h"
#include "ostrel.h"

// What is wrong with a value, or nothing (`field` null): the field that
// does not follow from its elements, and where and how, as text.
struct valuefault {
    const char *field = nullptr; // "depth", "STRUCTURED", "HAS bits", "ISSCALAR" ...
    char text[320] = {};
};

// Checks p and the values nested in it (as far down as valuecheck.cpp says:
// a check must not cost as much as the work it follows). A data point's depth must be one
// more than the deepest nested element's (an empty one's 0 or 1, a simple
// scalar's 0, a simple array's 1); STRUCTURED exactly when an element is
// nested; its HAS bits the union of its element types, HASFILE when it
// holds a file, nested or not (an empty value keeps the kind it was made
// of); one type alone unless COMPLEXED or STRUCTURED say otherwise;
// ISSCALAR, ISVECTOR, ISARRAY, ISONEELEMENT and ISEMPTY from its rank and count (the one-element record of ATOM and the
// backquoted literal carries ISSCALAR at rank 1); and its count within its
// data block and its shape's. Records and functions are not values to check.
// It walks without allocating, so that it never changes what the injected
// faults of an allocation count meet.
valuefault checkvalue(const point &p);

#ifdef OSTREL_VALUECHECK
// After record `rec` ran: the values it pushed above `from`, or the top it
// left when it pushed none. A fault ends the process with a message that
// names the record, the slot and the field.
void checkleft(const activation &a, const point *from, const point *rec);
#else
inline void checkleft(const activation &, const point *, const point *) {}
#endif

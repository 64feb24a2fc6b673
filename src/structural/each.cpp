// EACH: a monadic user function applied to every element of a value, one
// nested call per element, the results assembled in the value's shape. The
// call and the taking of its result serve MASK's windows too.

#include "exception.h"
#include "globals.h"
#include "machine.h"
#include "machinewords.h"
#include "scalar.h"
#include "structural.h"

namespace {

// The value in the slot as an element; until it is one, the slot's value is
// loose.
element elementin(point *slot) {
    const size_t mark = loose(slot, droppoint);
    const element e = elementof(*slot);
    stored(mark);
    return e;
}

// What the call left on top, from the working slot w on.
taken take(activation &a, point *w, point *instr) {
    if (a.sp < w || a.sp->rank < 0) {      // nothing, or no data: a nested empty vector
        point *slot = a.sp < w ? w : a.sp; // what stays below a record on top stays
        if (a.sp >= w)
            discard(a);
        *slot = emptyvector();
        a.sp = slot;
        return {elementin(slot), 0, slot};
    }
    point *top = a.sp;
    if (heldepth(*top) > MAXDEPTH) { // refused with what the call left, as a refused element is
        while (a.sp >= w)
            discard(a);
        abandoninput(TOODEEP, &a.sp, instr);
    }
    return {elementin(top), top->flags & ~SHAPEFLAGS, top};
}

} // namespace

element *freshresults(uint32_t n) {
    element *block = newelements(n);
    for (uint32_t i = 0; i < n; i++)
        block[i].element_type = ET::INTEGER;
    return block;
}

taken callon(activation &a, const point &f, point *w, point *instr) {
    a.sp = w;
    point call = f;
    referencepoint(&call);
    if (!pushpoint(a, call, instr) || callfunction(a, instr) == outcome::error)
        abandon(); // reported: the locals did not fit
    return take(a, w, instr);
}

void holdresults(point as, element *results) {
    as.flags |= OWNINGPARTS;
    as.shape_pointer = nullptr;
    as.data_pointer = results;
    holdpoint(as);
}

void gather(activation &a, const point &f, gathering &g, uint32_t i, point *instr, bool over) {
    const taken t = callon(a, f, g.w, instr);
    g.produced |= t.flags;
    if (over)
        dereferencedataelems(&g.results[i], 1); // read: the result replaces it
    g.results[i] = t.result;
    g.w = t.next;
}

void settleresults(point &value, const gathering &g) {
    constexpr uint32_t CONTENTS = CONTENTFLAGS | ISSTRUCTURE;
    const element *e = elems(&value);
    const uint32_t n = value.elements;
    const uint32_t kinds = contentflags(e, n) & ~COMPLEXED;
    value.flags = (value.flags & ~CONTENTS) | (g.produced & ~CONTENTS) | kinds | complexed(kinds, n);
    value.depth = depthof(value.rank, e, n);
}

point *monadiceach(activation &a, const point &f, point *slot, point *instr) {
    point value = *slot;
    *slot = point{};
    const uint32_t n = value.elements;
    // Held until the last element is read (in place: until the results are
    // in), flagged as owning elements: results may be nested by then.
    point held = value;
    held.flags |= OWNINGPARTS;
    holdpoint(held);
    const bool inplace = refr(value.data_pointer) == 1;
    element *results = inplace ? elems(&value) : freshresults(n);
    if (!inplace)
        holdresults(value, results);
    gathering g{results, slot};
    for (uint32_t i = 0; i < n; i++) {
        const element &e = elems(&value)[i];
        if ((value.flags & STRUCTURED) && (e.element_type < ET::SUBARRAY || e.element_type > ET::OCTONION)) {
            a.sp = g.w - 1; // the working slot is empty
            abandoninput(994, &a.sp, instr);
        }
        *g.w = elementpoint(e);
        gather(a, f, g, i, instr, inplace);
    }
    if (!inplace)
        unholdpoint(); // the fresh block becomes the result's
    unholdpoint();
    if (!inplace) { // the old block goes; its shape block stays the result's
        point old = value;
        old.shape_pointer = nullptr;
        dereferencepoint(&old);
    }
    operations += n;
    value.data_pointer = results;
    settleresults(value, g);
    *g.w = value;
    return g.w;
}

outcome eachword(activation &a, point *instr) {
    point *fp = a.sp, *arg = a.sp - 1;
    if ((fp->flags | arg->flags) & ISEMPTY) {
        discard(a);
        return outcome::next;
    }
    if (fp->rank != Rank::FUNCTION) {
        return refuse(a, 990, instr);
    }
    if (fp->arguments != 1 && fp->arguments != 2) {
        return refuse(a, 989, instr);
    }
    if (arg->rank < 0) { // a function or another record has no elements to run on
        return refuse(a, 994, instr);
    }
    const point f = *fp;
    *fp = point{};
    a.sp--;
    const size_t mark = holdpoint(f);
    if (f.arguments == 1)
        a.sp = monadiceach(a, f, arg, instr);
    releaseheld(mark);
    return outcome::next;
}

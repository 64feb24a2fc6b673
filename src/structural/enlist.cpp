// ENLIST: a value becomes the vector of its simple elements. A simple value is
// ravelled in place; a nested one is flattened depth first into a fresh vector
// of its leaves.
#include "arraywords.h"
#include "exception.h"
#include "globals.h"
#include "machinewords.h"

namespace {

// A nested point whose elements are leaves to flatten: a data value. A record
// held as a nested element (a function, an address) is a leaf itself.
const point *flattened(const element &e) {
    if (e.element_type != ET::SUBARRAY || e.value.subarray->rank < 0)
        return nullptr;
    return e.value.subarray;
}

uint32_t count(const point *p) { return p->data_pointer ? p->elements : 0; }

} // namespace

uint64_t enlist1(uint32_t *accumulator, const element *data, uint32_t n) {
    uint64_t leaves = 0;
    if (!nestingroom())
        return leaves;
    for (uint32_t i = 0; i < n; i++) {
        const point *sub = flattened(data[i]);
        if (!sub) {
            leaves += 1;
            continue;
        }
        *accumulator |= sub->flags;
        leaves += enlist1(accumulator, elems(sub), count(sub));
    }
    return leaves;
}

element *enlist2(element *to, const element *data, uint32_t n, bool scalar) {
    if (!nestingroom())
        return to;
    for (uint32_t i = 0; i < n; i++) {
        const point *sub = flattened(data[i]);
        if (sub)
            to = enlist2(to, elems(sub), count(sub), sub->rank == 0);
        else
            takeelement(to++, data[i], scalar);
    }
    return to;
}

void ravelinplace(point *p) {
    if (p->rank == 1 || p->rank < 0)
        return;
    // What the vector needs is had before the value changes.
    element *shape = newshape(1);
    const size_t mark = loose(shape);
    if (p->rank == 0 && p->data_pointer) {
        // A scalar's data block owns what its element holds, an array's holders
        // own it each: the vector gets a block of its own.
        element *data = newelements(1);
        loose(data, dropcells);
        takeelement(data, elems(p)[0], true);
        point old = *p;
        dereferencepoint(&old);
        p->shape_pointer = nullptr;
        p->data_pointer = data;
    }
    stored(mark);
    releasefield(p->shape_pointer);
    p->shape_pointer = shape;
    p->shape_pointer[0].value.integer = p->elements;
    p->rank = 1;
    if (p->depth == 0)
        p->depth = 1;
    uint32_t nested = p->flags & STRUCTURED ? ISSTRUCTURE : 0;
    p->flags = (p->flags & ~SHAPEFLAGS) | shapeflags(1, p->elements) | nested;
}

outcome enlistword(activation &a, point *instr) {
    if (refusedrecord(a, instr))
        return outcome::error;
    point *p = a.sp;
    if (!(p->flags & STRUCTURED)) {
        ravelinplace(p);
        return outcome::next;
    }
    uint32_t flags = p->flags;
    uint64_t n = enlist1(&flags, elems(p), count(p));
    if (n > UINT32_MAX) {
        return refuse(a, 1100, instr);
    }
    auto leaves = static_cast<uint32_t>(n);
    element *shape = newshape(1);
    const size_t mark = loose(shape);
    element *data = leaves ? newelements(leaves) : nullptr;
    if (data)
        loose(data, dropcells);
    enlist2(data, elems(p), count(p), p->rank == 0);
    stored(mark);
    shape[0].value.integer = leaves;
    dereferenceslot(p);
    makevalue(p, 1, shape, data, leaves, flags);
    operations += leaves;
    return outcome::next;
}

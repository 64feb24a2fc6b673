// RESHAPE: an array takes the shape held by another value, repeating its
// elements in order or cutting them short. The translator calls it for the
// shapes written after literals, the machine for the word RESHAPE.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "arraywords.h"
#include "exception.h"
#include "globals.h"
#include "machine.h"
#include "ostrel.h"
#include "structural.h"

namespace {

int refuse(int code, point *target, point *instr) {
    point *a = target;
    exception(code, &a, instr);
    return 1;
}

bool copyable(int32_t type) { return type >= ET::SUBARRAY && type <= ET::OCTONION; }

// Gives up the target's hold on a data block it no longer uses, as a stored
// copy of an array holding it drops it: with what its elements own, but for
// a scalar's, whose element is its block's alone.
void giveup(void *block, uint32_t count, int32_t rank, uint32_t flags) {
    point held{};
    held.rank = 1;
    held.flags = rank == 0 ? 0 : flags & OWNINGPARTS;
    held.elements = count;
    held.data_pointer = block;
    dereferencepoint(&held);
}

// Plain records after the first `count` of a block of `room` repeat those
// in order, a doubling run at a time.
void repeatplain(element *to, uint32_t count, uint32_t room) {
    for (uint32_t had = count; had < room; had += std::min(had, room - had))
        memcpy(static_cast<void *>(to + had), to, size_t{std::min(had, room - had)} * sizeof(element));
}

// The first `count` elements, repeated in order, fill a fresh block of `room`;
// should storage for one fail (an octonion's copy has a component block of its
// own), the block goes with every copy in it.
element *copies(const element *from, uint32_t count, uint32_t room, uint32_t flags) {
    element *to = room ? elementsfor(room, flags) : newelements(0); // an empty block stays a block
    const size_t mark = looseelements(to, flags);
    if (plainelements(flags)) {
        copyelements(to, from, count, flags);
        repeatplain(to, count, room);
    } else {
        for (uint32_t i = 0; i < room; i++)
            takeelement(&to[i], from[i % count], false);
    }
    stored(mark);
    return to;
}

// The first `count` of the target's elements, repeated to `room`, in a fresh
// block, the target's hold on its shared block given up (as of rank `rank`).
element *copied(point *target, uint32_t count, uint32_t room, int32_t rank) {
    element *fresh = copies(elems(target), count, room, target->flags);
    giveup(target->data_pointer, target->elements, rank, target->flags);
    return fresh;
}

bool zero(const double *parts, int n) {
    for (int i = 0; i < n; i++)
        if (parts[i] != 0)
            return false;
    return true;
}

// The extent an element of the shape stands for: a whole number, also when
// written as a real or as a hypercomplex number without imaginary parts.
bool extentof(const element *e, int64_t &extent) {
    double re;
    switch (e->element_type) {
    case ET::INTEGER:
        extent = e->value.integer;
        return true;
    case ET::REAL:
        re = e->value.real;
        break;
    case ET::COMPLEX:
        if (e->value.complex_[1] != 0)
            return false;
        re = e->value.complex_[0];
        break;
    case ET::QUATERNION:
        if (!zero(e->value.quaternion, 3))
            return false;
        re = e->real;
        break;
    case ET::OCTONION:
        if (!zero(e->value.octonion + 1, 7))
            return false;
        re = e->value.octonion[0];
        break;
    default:
        return false;
    }
    if (!std::isfinite(re) || re != std::trunc(re) || std::fabs(re) > 9.0e18)
        return false;
    extent = static_cast<int64_t>(re);
    return true;
}

// Turns the shape's numbers into integer extents, in its own data block when
// it holds that alone, else in a private one. Returns an error code or 0.
int integershape(point *shape) {
    element *e = elems(shape);
    uint32_t n = shape->elements;
    auto *extents = static_cast<int64_t *>(newblock(size_t{n} * sizeof(int64_t)));
    const size_t mark = loose(extents);
    bool whole = true;
    int code = 0;
    for (uint32_t i = 0; i < n && !code; i++) {
        if (e[i].element_type == ET::ASCII)
            code = 1102;
        else
            whole = extentof(&e[i], extents[i]) && whole;
    }
    if (!code && !whole)
        code = 113;
    void *scratch = extents;
    if (code) {
        stored(mark);
        release(scratch);
        return code;
    }
    if (refr(shape->data_pointer) == 1) {
        for (uint32_t i = 0; i < n; i++)
            if (e[i].element_type == ET::OCTONION) {
                if (!(e[i].attributes & NAMED))
                    releasefield(e[i].name);
                releasefield(e[i].value.octonion);
            }
    } else {
        element *fresh = newelements(n); // had before the shared block is given up
        giveup(shape->data_pointer, n, shape->rank, shape->flags);
        shape->data_pointer = e = fresh;
    }
    stored(mark);
    for (uint32_t i = 0; i < n; i++) {
        if (e[i].element_type == ET::QUATERNION)
            e[i].name = nullptr;
        e[i].element_type = ET::INTEGER;
        e[i].value.integer = extents[i];
    }
    release(scratch);
    shape->flags = (shape->flags & ~(HASTYPES | HASFILE)) | HASINTEGER;
    return 0;
}

// Whether the target's data block holds elements: a function's body or the
// bound point of an address or label is not an array to make private.
bool holdselements(const point *target) {
    return target->data_pointer && !(target->flags & ISFUNCTION) && target->rank >= 0;
}

// An empty shape leaves the array as it is, made private to its holder.
int emptyshape(point *target, point *shape, point *instr) {
    bool shared = holdselements(target) && refr(target->data_pointer) != 1;
    if (shared)
        for (uint32_t i = 0; i < target->elements; i++)
            if (!copyable(elems(target)[i].element_type))
                return refuse(994, target, instr);
    releasefield(shape->shape_pointer);
    shape->shape_pointer = nullptr;
    if (!holdselements(target))
        return 0;
    if (!shared) {
        target->flags |= INOUT;
        return 0;
    }
    privateblock(target);
    return 0;
}

// Whether the elements that must be copied can be: 0, or the code refusing them.
int copycheck(const point *target, uint64_t product, bool alone) {
    uint32_t n = target->elements;
    bool grows = product > n;
    uint32_t copied = grows ? n : (!alone && product < n ? static_cast<uint32_t>(product) : 0);
    bool uniform = !(target->flags & (COMPLEXED | STRUCTURED));
    if (uniform && copied)
        copied = 1;
    for (uint32_t i = 0; i < copied; i++)
        if (!copyable(elems(target)[i].element_type))
            return uniform && grows ? 991 : 994;
    return 0;
}

// Whether a scalar's element carries a NAMED name that each of the scalar's
// holders references (an array's holders do not).
bool heldname(const element &e) {
    int32_t t = e.element_type;
    return (e.attributes & NAMED) && t != ET::QUATERNION && t != ET::OCTONION && t != ET::FILE;
}

// A scalar that becomes an array gives up its holding of the scalar's block and
// name and takes a block of its own, whose element is no NAMED value.
void ownblock(point *target) {
    point old{};
    old.flags = target->flags;
    old.elements = 1;
    old.data_pointer = target->data_pointer;
    element *data = newelements(1);
    takeelement(data, elems(target)[0], true);
    dereferencepoint(&old);
    target->data_pointer = data;
}

// The copies refill adds to a block held once beyond the elements it had:
// should storage for one of them fail, they go, and the target holds what it
// had, so that the abandoned word gives back what it made.
struct refilling {
    point *target;
    uint32_t had;
};
refilling refilled;

void dropadded(void *r) {
    const refilling &f = *static_cast<const refilling *>(r);
    point *t = f.target;
    if (t->elements > f.had)
        dereferencedataelems(elems(t) + f.had, t->elements - f.had);
    t->elements = f.had;
}

// The target's elements, repeated or cut to the product of the new extents.
// A shared block is copied whole before the target gives it up; a block held
// once grows in place, the target counting the elements it holds at every
// step, so that storage failing part way leaves it whole.
void refill(point *target, uint32_t product, int32_t oldrank, bool alone) {
    const uint32_t n = target->elements;
    if (!alone) {
        target->data_pointer = copied(target, std::min(n, product), product, oldrank);
        return;
    }
    auto *data = elems(target);
    if (product <= n) {
        if (oldrank != 0 && (target->flags & OWNINGPARTS))
            dereferencedataelems(&data[product], n - product);
        target->elements = product;
    }
    data = static_cast<element *>(Reallocate(data, product * sizeof(element)));
    target->data_pointer = data;
    if (product <= n)
        return;
    if (plainelements(target->flags)) { // records that own nothing: copied as runs, and no copy fails
        repeatplain(data, n, product);
        target->elements = product;
        return;
    }
    refilled = {target, n};
    const size_t mark = loose(&refilled, dropadded);
    for (uint32_t i = n; i < product; i++) {
        takeelement(&data[i], data[i % n], false);
        target->elements = i + 1;
    }
    stored(mark);
}

} // namespace

void privateblock(point *p) {
    if (!p->data_pointer || refr(p->data_pointer) == 1)
        return;
    p->data_pointer = copied(p, p->elements, p->elements, p->rank);
}

int reshape(point *target, point *shape, point *instr) {
    if (shape->rank > 1)
        return refuse(10, target, instr);
    if (shape->rank < 0) // an address, a function ...: no extents to read
        return refuse(113, target, instr);
    if (shape->flags & ISEMPTY)
        return emptyshape(target, shape, instr);
    if (shape->flags & STRUCTURED)
        return refuse(1101, target, instr);
    if ((shape->flags & (HASTYPES | HASFILE)) != HASINTEGER)
        if (int code = integershape(shape))
            return refuse(code, target, instr);
    if (target->rank < 0)
        return refuse(994, target, instr);

    const element *extents = elems(shape);
    uint64_t product = 1;
    for (uint32_t i = 0; i < shape->elements; i++)
        if (extents[i].value.integer < 0)
            return refuse(113, target, instr);
    // Every extent and the product within the integer range; the product is
    // saturated beyond it, so that a long shape cannot wrap round to a small one.
    bool toolarge = false;
    for (uint32_t i = 0; i < shape->elements; i++) {
        auto extent = static_cast<uint64_t>(extents[i].value.integer);
        toolarge = toolarge || extent > MAXINT;
        product = product > MAXINT ? (extent ? product : 0) : product * extent;
    }
    if (toolarge || product > MAXINT)
        return refuse(1100, target, instr);
    if (product > 0 && target->elements == 0)
        return refuse(11, target, instr);
    bool alone = refr(target->data_pointer) == 1;
    if (int code = copycheck(target, product, alone))
        return refuse(code, target, instr);

    int32_t oldrank = target->rank;
    releasefield(target->shape_pointer);
    releasefield(shape->shape_pointer);
    shape->shape_pointer = nullptr;
    target->shape_pointer = static_cast<element *>(shape->data_pointer);
    shape->data_pointer = nullptr;
    target->rank = static_cast<int32_t>(shape->elements);
    uint32_t kind = target->rank < 2 ? ISVECTOR : ISARRAY;

    if (product == 0) {
        point old{};
        old.rank = oldrank;
        old.flags = target->flags;
        old.elements = target->elements;
        old.data_pointer = target->data_pointer;
        dereferencepoint(&old);
        target->data_pointer = nullptr;
        target->elements = 0;
        target->depth = 1;
        target->flags = ISEMPTY | kind;
        return 0;
    }
    const uint32_t had = target->elements;
    if (oldrank == 0 && heldname(elems(target)[0])) {
        ownblock(target);
        alone = true;
    }
    if (product != target->elements)
        refill(target, static_cast<uint32_t>(product), oldrank, alone);
    target->flags = (target->flags & ~SHAPEFLAGS) | kind | (product == 1 ? ISONEELEMENT : 0);
    // the elements left out may take kinds and nesting with them, but for a
    // value of one kind of element
    if (product < had && (target->flags & (COMPLEXED | STRUCTURED))) {
        const auto kept = static_cast<uint32_t>(product);
        target->flags = (target->flags & ~CONTENTFLAGS) | contentflags(elems(target), kept);
        target->depth = depthof(target->rank, elems(target), kept);
    } else if (target->depth == 0) { // a simple scalar's
        target->depth = 1;
    }
    target->elements = static_cast<uint32_t>(product);
    target->first = 0;
    target->last = static_cast<int32_t>(product) - 1;
    return 0;
}

outcome reshapeword(activation &a, point *instr) {
    if (reshape(a.sp - 1, a.sp, instr))
        return outcome::error;
    *a.sp = point{}; // reshape has released what the extents owned
    a.sp--;
    operations += a.sp->elements;
    return outcome::next;
}

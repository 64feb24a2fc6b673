// The combining and selecting words of the machine: CATENATE, DEAL, COMPRESS,
// COMPRESSLASTAXIS and REPLICATE. Each takes the second point from the top as
// its left argument and the top as its right one, and leaves its result in the
// left one's slot; an error leaves both arguments where they were.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "wordtable.h"
#include "arraywords.h"
#include "exception.h"
#include "globals.h"
#include "machinewords.h"
#include "mathroutines.h"
#include "structural.h"

namespace {

uint32_t count(const point *p) { return p->data_pointer ? p->elements : 0; }

bool single(const point *p) { return (p->flags & (ISSCALAR | ISONEELEMENT)) && count(p) >= 1; }

// Both arguments give way to the result.
void replaceboth(activation &a, const point &result) {
    discard(a);
    dereferenceslot(a.sp);
    *a.sp = result;
}

// The empty vector that a mask or count of nothing leaves.
point nothing(int16_t depth) {
    point p = emptyvector();
    p.depth = depth;
    return p;
}

element *vectorshape(uint32_t n) {
    element *shape = newshape(1);
    shape[0].value.integer = n;
    return shape;
}

// ---- CATENATE -----------------------------------------------------------------

// 0, or the code refusing an element of the argument that cannot be joined.
int joinable(const point *p) {
    bool mixed = p->flags & (STRUCTURED | COMPLEXED);
    int32_t low = mixed ? ET::SUBARRAY : ET::ASCII;
    for (uint32_t i = 0; i < count(p); i++) {
        int32_t t = elems(p)[i].element_type;
        if (t < low || t > ET::OCTONION)
            return mixed ? 994 : 991;
    }
    return 0;
}

// What the result holds of an argument's elements: the depth a vector holding
// them has, and their content flags. A plain vector's depth is that already;
// the one element of a scalar or a one-element record tells it itself.
int32_t joineddepth(const point *p) {
    if (p->rank == 0)
        return heldepth(*p);
    if (p->flags & ISSCALAR)
        return elementsdepth(elems(p), count(p));
    return p->depth;
}

// The result's flags: the union of the arguments' content flags and of their
// other flags, with the shape flags of a vector of n elements.
uint32_t joinedflags(const point *l, const point *r, uint32_t n) {
    uint32_t both = l->flags | r->flags;
    uint32_t content = both & (HASTYPES | HASFILE | STRUCTURED);
    if (content & STRUCTURED)
        content |= ISSTRUCTURE;
    if (n >= 2 && std::popcount(content & (HASTYPES | STRUCTURED)) > 1)
        content |= COMPLEXED;
    return (both & ~(SHAPEFLAGS | CONTENTFLAGS)) | shapeflags(1, n) | content;
}

// An argument's elements from `to` on, each record written once: a scalar's
// element may be NAMED, which only the scalar holds.
void takerun(element *to, const point *p) {
    if (p->rank != 0) {
        copyelements(to, elems(p), p->elements, p->flags);
        return;
    }
    for (uint32_t i = 0; i < p->elements; i++)
        takeelement(&to[i], elems(p)[i], true);
}

// The right argument's elements from `to` on: moved when it is a vector held
// once, whose block then goes without them, else copied.
void takeright(activation &a, element *to) {
    point *r = a.sp;
    if (r->rank == 1 && refr(r->data_pointer) == 1) {
        memcpy(static_cast<void *>(to), r->data_pointer, r->elements * sizeof(element));
        freecounted(r->data_pointer);
        r->data_pointer = nullptr;
    } else {
        takerun(to, r);
    }
    discard(a);
}

// A vector held once grows in place: its block is extended by the shared
// growth rule, so that catenating onto it element by element costs as much as
// the elements, and what its elements own stays where it is.
bool extendable(const point *l) {
    return l->rank == 1 && !(l->flags & (ISSCALAR | HASFILE)) && refr(l->data_pointer) == 1 &&
           capacity(l->data_pointer, l->elements) == l->elements;
}

} // namespace

outcome catenateword(activation &a, point *instr) {
    point *l = a.sp - 1, *r = a.sp;
    if (l->rank < 0 || r->rank < 0) // records are not joined
        return refuse(a, 994, instr);
    if (!l->data_pointer) { // whatever the other is: an array too
        if (r->data_pointer)
            rightword(a, instr);
        else
            discard(a);
        return outcome::next;
    }
    if (l->rank > 1 || r->rank > 1) // nor are arrays
        return refuse(a, 994, instr);
    if (count(r) == 0) {
        discard(a);
        ravelinplace(a.sp);
        return outcome::next;
    }
    // the elements of a vector that grows in place are not looked at again:
    // only a file, which its flags tell, cannot be joined
    const bool inplace = extendable(l);
    if (int code = inplace ? joinable(r) : joinable(l) ? joinable(l) : joinable(r))
        return refuse(a, code, instr);
    uint64_t n = static_cast<uint64_t>(l->elements) + r->elements;
    if (n > UINT32_MAX)
        return refuse(a, 1100, instr);
    const int32_t depth = std::max({joineddepth(l), joineddepth(r), 1});
    if (depth > MAXDEPTH)
        return refuse(a, TOODEEP, instr);
    auto total = static_cast<uint32_t>(n);
    const uint32_t flags = joinedflags(l, r, total);
    const uint32_t kept = l->elements;
    element *data;
    // a shape of its own is had before anything changes
    element *shape = inplace && refr(l->shape_pointer) == 1 ? nullptr : vectorshape(total);
    const size_t mark = loose(shape);
    if (inplace) {
        data = static_cast<element *>(Extend(l->data_pointer, total * sizeof(element)));
        l->data_pointer = data;
        takeright(a, data + kept);
        stored(mark);
        if (shape) {
            releasefield(l->shape_pointer);
            l->shape_pointer = shape;
        }
        l->shape_pointer[0].value.integer = total;
    } else {
        data = elementsfor(total, l->flags | r->flags);
        looseelements(data, l->flags | r->flags);
        takerun(data, l);
        takeright(a, data + kept);
        stored(mark);
        dereferenceslot(l);
        *l = point{};
        l->rank = 1;
        l->shape_pointer = shape;
        l->data_pointer = data;
    }
    l->flags = flags;
    l->depth = static_cast<int16_t>(depth);
    l->elements = total;
    l->first = 0;
    l->last = static_cast<int32_t>(total) - 1;
    operations += total;
    return outcome::next;
}

// ---- DEAL -----------------------------------------------------------------------

namespace {

// The whole number a real within the tolerance of one stands for.
bool wholereal(double x, double tolerance, int64_t &v) {
    if (!(x >= 0) || !std::isfinite(x) || x > 9.0e18)
        return false;
    double below = std::floor(x), above = std::ceil(x);
    if (x <= 2147483647.0 && below == std::ceil(x - tolerance)) {
        v = static_cast<int64_t>(below);
        return true;
    }
    if (above == std::floor(x + tolerance)) {
        v = static_cast<int64_t>(above);
        return true;
    }
    return false;
}

// A DEAL argument as a count: 0, or the code refusing it.
int dealcount(const point *p, double tolerance, int64_t &v) {
    const element &e = elems(p)[0];
    switch (e.element_type) {
    case ET::INTEGER:
        v = e.value.integer;
        return v >= 0 ? 0 : 144;
    case ET::REAL:
        return wholereal(e.value.real, tolerance, v) ? 0 : 42;
    default: // characters, nested values and hypercomplex numbers are no counts
        return 144;
    }
}

// The values dealt so far, in an open-addressed table of one counted block
// (its storage had at once, so that an input abandoned while dealing leaves nothing
// behind): the slot of a value holds its offset from the origin plus one, an
// empty slot 0.
struct dealt {
    uint64_t *slots;
    int bits;

    explicit dealt(uint32_t total) : slots(nullptr), bits(1) {
        while ((uint64_t{1} << bits) < 2 * uint64_t{total})
            bits++;
        slots = static_cast<uint64_t *>(newblock(sizeof(uint64_t) << bits));
    }
    // True when the value was not dealt before.
    bool add(uint64_t key) {
        const uint64_t mask = (uint64_t{1} << bits) - 1;
        for (uint64_t i = (key * 0x9E3779B97F4A7C15ull) >> (64 - bits);; i = (i + 1) & mask) {
            if (slots[i] == key)
                return false;
            if (slots[i] == 0) {
                slots[i] = key;
                return true;
            }
        }
    }
};

} // namespace

outcome dealword(activation &a, point *instr) {
    point *l = a.sp - 1, *r = a.sp;
    if (!single(l) || !single(r))
        return refuse(a, 42, instr);
    double tolerance = readtolerance(a.quads);
    int64_t range = 0, n = 0;
    if (int code = dealcount(l, tolerance, range) ? dealcount(l, tolerance, range) : dealcount(r, tolerance, n))
        return refuse(a, code, instr);
    if (n > range)
        return refuse(a, 43, instr);
    if (range > MAXINT) // the generator draws no more values, and no integer holds them
        return refuse(a, 994, instr);
    if (n > UINT32_MAX)
        return refuse(a, 1100, instr);
    auto total = static_cast<uint32_t>(n);
    int64_t origin = readorigin(a.quads);
    // A smaller divisor than the generator's modulus would reach past the range.
    double divisor = static_cast<double>(origin > 0 ? origin + MAXINT : MAXINT);
    element *data = total ? newelements(total) : nullptr;
    const size_t mark = loose(data);
    dealt drawn(total);
    loose(drawn.slots);
    for (uint32_t i = 0; i < total; i++) {
        safepoint(); // a large deal takes seconds; what it drew so far is loose
        int64_t v;
        do {
            int64_t draw = PRNGS(&prngs_seed);
            auto r64 = static_cast<double>(static_cast<uint64_t>(draw));
            v = origin + static_cast<int64_t>(std::trunc(r64 * static_cast<double>(range) / divisor));
        } while (!drawn.add(static_cast<uint64_t>(v - origin) + 1));
        data[i].element_type = ET::INTEGER;
        data[i].form = Form::NUMBER;
        data[i].value.integer = v;
    }
    element *shape = vectorshape(total);
    stored(mark);
    void *table = drawn.slots;
    release(table);
    point result;
    makevalue(&result, 1, shape, data, total, ISPROBABLE);
    replaceboth(a, result);
    operations += total;
    return outcome::next;
}

// ---- COMPRESS and COMPRESSLASTAXIS ------------------------------------------------

namespace {

bool integerflags(const point *mask) {
    return mask->rank >= 0 && (mask->flags & (HASTYPES | HASFILE | STRUCTURED)) == HASINTEGER;
}

// The entries a mask of integers keeps (those above 0), in the one pass that
// checks it; -1 when it holds anything else.
int64_t keptbymask(const point *mask) {
    if (!integerflags(mask))
        return -1;
    const element *m = elems(mask);
    int64_t kept = 0;
    for (uint32_t i = 0; i < count(mask); i++) {
        if (m[i].element_type != ET::INTEGER)
            return -1;
        kept += m[i].value.integer > 0;
    }
    return kept;
}

// A vector of plain elements by a mask of its length, in one pass over
// both: the block has room for every element, and is cut to those kept
// when they are fewer than half (a block at most twice what it holds stays,
// as a growing one does, and is reused whole when it goes).
outcome compressvector(activation &a, point *instr) {
    point *data = a.sp - 1, *mask = a.sp;
    const uint32_t n = count(data);
    element *shape = newshape(1);
    const size_t mark = loose(shape);
    element *out = elementsfor(n, data->flags);
    loose(out);
    const element *m = elems(mask), *from = elems(data);
    uint32_t w = 0;
    bool integers = true;
    for (uint32_t i = 0; i < n; i++) {
        integers &= m[i].element_type == ET::INTEGER;
        out[w] = from[i];
        w += m[i].value.integer > 0;
    }
    if (!integers) {
        droploose(mark);
        return refuse(a, 4, instr);
    }
    if (w < n / 2) {
        auto *fit = static_cast<element *>(w ? Reallocate(out, size_t{w} * sizeof(element)) : nullptr);
        if (!w) {
            void *none = out;
            release(none);
        }
        moved(out, fit);
        out = fit;
    }
    stored(mark);
    shape[0].value.integer = w;
    point result;
    makefrom(&result, 1, shape, out, w, *data, false);
    replaceboth(a, result);
    return outcome::next;
}

} // namespace

outcome compressword(activation &a, point *instr) {
    point *data = a.sp - 1, *mask = a.sp;
    if (data->rank < 0) // a record: no array to select from
        return refuse(a, 994, instr);
    operations += data->elements;
    if (data->rank == 1 && mask->rank == 1 && count(data) > 1 && mask->elements == count(data) &&
        plainelements(data->flags) && integerflags(mask))
        return compressvector(a, instr);
    const int64_t selected = keptbymask(mask);
    if (selected < 0)
        return refuse(a, 4, instr);
    if (single(mask)) {
        if (elems(mask)[0].value.integer < 1)
            replaceboth(a, nothing(0));
        else
            discard(a);
        return outcome::next;
    }
    if (mask->rank != 1)
        return refuse(a, 4, instr);
    bool last = instr->opcode == Op::COMPRESSLASTAXIS;
    if (data->rank < 1 || !data->shape_pointer)
        return refuse(a, 31, instr);
    int32_t axis = last ? data->rank - 1 : 0;
    int64_t length = data->shape_pointer[axis].value.integer;
    if (length != mask->elements)
        return refuse(a, 31, instr);

    const element *m = elems(mask);
    const auto kept = static_cast<uint32_t>(selected);
    // COMPRESS selects along the first axis, which varies fastest; the last
    // axis divides the data into consecutive cells, one per mask entry.
    uint32_t cell = length ? count(data) / static_cast<uint32_t>(length) : 0;
    uint32_t n = last ? kept * cell : (length ? count(data) / static_cast<uint32_t>(length) * kept : 0);
    element *shape = newshape(data->rank);
    const size_t mark = loose(shape);
    element *out = elementsfor(n, data->flags);
    looseelements(out, data->flags);
    const element *from = elems(data);
    element *to = out;
    const bool plain = plainelements(data->flags);
    if (last) { // an entry kept is a run of `cell` consecutive records
        for (uint32_t j = 0; n && j < mask->elements; j++)
            if (m[j].value.integer > 0) {
                copyelements(to, from + size_t{j} * cell, cell, data->flags);
                to += cell;
            }
    } else { // in every row of `length` records, the entries kept
        for (uint32_t row = 0; n && row < cell; row++, from += length)
            for (uint32_t j = 0; j < mask->elements; j++)
                if (m[j].value.integer > 0) {
                    if (plain)
                        *to = from[j];
                    else
                        takeelement(to, from[j], false);
                    to++;
                }
    }
    stored(mark);
    for (int32_t k = 0; k < data->rank; k++)
        shape[k].value.integer = k == axis ? kept : data->shape_pointer[k].value.integer;
    point result;
    makefrom(&result, data->rank, shape, out, n, *data, false);
    replaceboth(a, result);
    return outcome::next;
}

// ---- REPLICATE --------------------------------------------------------------------

outcome replicateword(activation &a, point *instr) {
    point *value = a.sp - 1, *counter = a.sp;
    if (!single(counter) || elems(counter)[0].element_type != ET::INTEGER)
        return refuse(a, 994, instr);
    int64_t k = elems(counter)[0].value.integer;
    if (k == 0) {
        replaceboth(a, nothing(1));
        return outcome::next;
    }
    if (k == 1) {
        operations += count(value); // the result's elements, as for any count
        discard(a);
        return outcome::next;
    }
    // The value's elements repeat k times in order: a vector of k times as many
    // (beyond the integer range a count RESHAPE refuses, without overflow).
    const int64_t n = value->elements;
    point extents = newscalar(ET::INTEGER, Form::NUMBER, HASINTEGER);
    elems(&extents)->value.integer = k < 0 ? -1 : n && k > MAXINT / n ? MAXINT + 1 : k * n;
    int failed = reshape(value, &extents, instr);
    dereferencepoint(&extents);
    if (failed)
        return outcome::error;
    discard(a);
    operations += a.sp->elements;
    return outcome::next;
}

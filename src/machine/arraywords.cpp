// The one-argument structural words of the machine, and the building blocks
// that every array result of the machine's own words is made of.
#include <cstring>

#include "arraywords.h"
#include "exception.h"
#include "globals.h"
#include "machinewords.h"
#include "opcodenames.h"

// ---- building blocks ------------------------------------------------------------

uint32_t shapeflags(int32_t rank, uint32_t elements) {
    uint32_t f = rank == 0 ? ISSCALAR : rank == 1 ? ISVECTOR : ISARRAY;
    if (elements == 0)
        f |= ISEMPTY;
    else if (elements == 1 && rank != 0)
        f |= ISONEELEMENT;
    return f;
}

element *newshape(int32_t rank) {
    element *shape = newelements(static_cast<size_t>(rank));
    for (int32_t i = 0; shape && i < rank; i++) { // null only while the recovery runs
        shape[i].element_type = ET::INTEGER;
        shape[i].form = Form::NUMBER;
    }
    return shape;
}

void takeelement(element *to, const element &from, bool fromscalar) {
    if (from.element_type == ET::OCTONION) { // its block is had before the copy holds anything
        auto *parts = static_cast<double *>(newrawblock(8 * sizeof(double)));
        memcpy(parts, from.value.octonion, 8 * sizeof(double));
        *to = from;
        reference(from.name);
        to->value.octonion = parts;
        return;
    }
    *to = from;
    switch (from.element_type) {
    case ET::QUATERNION: // the name slot holds the real part
        return;
    case ET::SUBARRAY:
    case ET::FILE:
        referencedataelems(to, 1);
        return;
    default:
        if (fromscalar && (from.attributes & NAMED)) {
            to->attributes &= ~NAMED;
            to->name = nullptr;
        }
        return;
    }
}

namespace {

// A value's point with its rank, shape and elements; depth and flags to come.
point laidout(int32_t rank, element *shape, element *data, uint32_t n) {
    point p{};
    p.rank = rank;
    p.shape_pointer = shape;
    p.elements = n;
    p.last = static_cast<int32_t>(n) - 1;
    p.data_pointer = data;
    return p;
}

} // namespace

void makevalue(point *slot, int32_t rank, element *shape, element *data, uint32_t n, uint32_t kept) {
    if (n == 0 && data) {
        void *block = data;
        release(block);
        data = nullptr;
    }
    point p = laidout(rank, shape, data, n);
    p.depth = depthof(rank, data, n);
    p.flags = (kept & ~(SHAPEFLAGS | CONTENTFLAGS)) | shapeflags(rank, n) | contentflags(data, n);
    *slot = p;
}

// ---- values made of another's elements -----------------------------------------
// A word that only moves or selects elements writes each record once: plain
// ones (numbers and characters, which own nothing) are copied as records into
// a block not cleared first, runs of them as runs; and the new value takes
// its depth and flags from its source where they cannot have changed.

bool plainelements(uint32_t flags) { return !(flags & (STRUCTURED | HASOCTONION | HASFILE)); }

element *elementsfor(uint32_t n, uint32_t flags) {
    if (n == 0)
        return nullptr;
    // a copy of owning elements may fail halfway, and its cells are dropped then
    return plainelements(flags) ? static_cast<element *>(newrawblock(size_t{n} * sizeof(element))) : newelements(n);
}

size_t looseelements(element *data, uint32_t flags) {
    return loose(data, plainelements(flags) || !data ? nullptr : dropcells);
}

void copyelements(element *to, const element *from, uint32_t n, uint32_t flags) {
    if (plainelements(flags)) {
        if (n)
            memcpy(to, from, size_t{n} * sizeof(element));
        return;
    }
    for (uint32_t i = 0; i < n; i++)
        takeelement(&to[i], from[i], false);
}

void makefrom(point *slot, int32_t rank, element *shape, element *data, uint32_t n, const point &source, bool all) {
    // a part of a value of one kind of element is of that kind too; a
    // rearrangement holds every element, and has every kind and depth
    if (n == 0 || !(all || !(source.flags & (COMPLEXED | STRUCTURED)))) {
        makevalue(slot, rank, shape, data, n, source.flags);
        return;
    }
    point p = laidout(rank, shape, data, n);
    const bool nested = source.flags & STRUCTURED;
    p.depth = nested ? source.depth : static_cast<int16_t>(rank == 0 ? 0 : 1);
    p.flags = (source.flags & ~(SHAPEFLAGS | CONTENTFLAGS)) | shapeflags(rank, n) | (source.flags & CONTENTFLAGS) |
              (nested ? ISSTRUCTURE : 0);
    *slot = p;
}

point newscalar(int32_t element_type, uint16_t form, uint32_t hasflag) {
    point p = summation;
    p.flags = ISSCALAR | hasflag;
    p.elements = 1;
    element *e = newelements(1);
    e->element_type = element_type;
    e->form = form;
    p.data_pointer = e;
    return p;
}

// ---- the words ------------------------------------------------------------------

namespace {

uint32_t count(const point *p) { return p->data_pointer && p->rank >= 0 ? p->elements : 0; }

// A scalar holding a copy of an array's element: the scalar's own data block
// holds what the element refers to, and the scalar the name of a named one.
point scalarfrom(const element &e) {
    point p = summation;
    p.elements = 1;
    element *data = newelements(1);
    const size_t mark = loose(data); // an octonion's copy may find no storage
    takeelement(data, e, false);
    stored(mark);
    if ((data->attributes & NAMED) && data->element_type >= ET::ASCII && data->element_type <= ET::COMPLEX)
        reference(data->name);
    p.data_pointer = data;
    p.flags = ISSCALAR | contentflags(data, 1);
    if (e.element_type == ET::SUBARRAY)
        p.depth = depthof(1, data, 1);
    return p;
}

// The slot's value gives way to one made of its own elements (all of them:
// `all`).
void replacefrom(point *slot, int32_t rank, element *shape, element *data, uint32_t n, bool all) {
    const point source = *slot; // its flags and depth, read after it is gone
    dereferenceslot(slot);
    makefrom(slot, rank, shape, data, n, source, all);
}

void replacebypoint(point *slot, const point &p) {
    dereferenceslot(slot);
    *slot = p;
}

// The nested value an element holds, with references of its own.
point nestedvalue(const element &e) {
    point p = *e.value.subarray;
    if (!localaddress(&p))
        referencepoint(&p);
    return p;
}

element *copyrun(const point *p, uint32_t from, uint32_t n) {
    if (p->rank != 0) { // a scalar's element may be NAMED, which only the scalar holds
        element *data = elementsfor(n, p->flags);
        const size_t mark = looseelements(data, p->flags);
        copyelements(data, elems(p) + from, n, p->flags);
        stored(mark);
        return data;
    }
    element *data = n ? newelements(n) : nullptr;
    const size_t mark = loose(data, dropcells);
    for (uint32_t i = 0; i < n; i++)
        takeelement(&data[i], elems(p)[from + i], true);
    stored(mark);
    return data;
}

element *copyshape(const point *p, int32_t rank) {
    element *shape = newshape(rank);
    for (int32_t i = 0; i < rank; i++)
        shape[i].value.integer = p->shape_pointer[i].value.integer;
    return shape;
}

bool copiable(const point *p, uint32_t n) {
    if (plainelements(p->flags)) // its flags tell its element types: numbers and characters
        return true;
    for (uint32_t i = 0; i < n; i++)
        if (elems(p)[i].element_type < ET::SUBARRAY || elems(p)[i].element_type > ET::OCTONION)
            return false;
    return true;
}

int64_t lastextent(const point *p) { return p->rank > 0 ? p->shape_pointer[p->rank - 1].value.integer : 1; }

} // namespace

bool refusedrecord(activation &a, point *instr) {
    if (a.sp->rank >= 0)
        return false;
    refuse(a, 994, instr);
    return true;
}

outcome ravelword(activation &a, point *instr) {
    if (refusedrecord(a, instr))
        return outcome::error;
    ravelinplace(a.sp);
    return outcome::next;
}

outcome encloseword(activation &a, point *instr) {
    if (refusedrecord(a, instr))
        return outcome::error;
    bool atom = instr->modifier == Op::NUMBER;
    if (!atom && a.sp->rank == 0)
        return outcome::next;
    if (nesteddepth(*a.sp) > MAXDEPTH)
        return refuse(a, TOODEEP, instr);
    auto *held = static_cast<point *>(newblock(sizeof(point)));
    const size_t mark = loose(held);
    element *data = newelements(1);
    loose(data);
    element *shape = newshape(1);
    stored(mark);
    *held = *a.sp; // its references move along
    data->element_type = ET::SUBARRAY;
    data->value.subarray = held;
    shape[0].value.integer = 1;
    makevalue(a.sp, 1, shape, data, 1, held->flags & ISPROBABLE);
    if (atom) // a one-element record that stands for a scalar, a level deeper than what it holds
        a.sp->flags = (a.sp->flags & ~(ISVECTOR | ISONEELEMENT)) | ISSCALAR;
    return outcome::next;
}

outcome discloseword(activation &a, point *instr) {
    if (refusedrecord(a, instr))
        return outcome::error;
    point *p = a.sp;
    if (!(p->flags & STRUCTURED))
        return outcome::next;
    if (count(p) > 1)
        return refuse(a, 973, instr);
    if (count(p) == 1 && elems(p)[0].element_type == ET::SUBARRAY)
        replacebypoint(p, nestedvalue(elems(p)[0]));
    return outcome::next;
}

outcome firstword(activation &a, point *instr) {
    if (refusedrecord(a, instr))
        return outcome::error;
    point *p = a.sp;
    if (p->rank <= 0)
        return outcome::next;
    bool whole = instr->modifier == Op::FIRST;
    if ((p->flags & ISEMPTY) || count(p) == 0) {
        bool blank = p->flags & HASASCII;
        point s = newscalar(blank ? ET::ASCII : ET::INTEGER, 0, blank ? HASASCII : HASINTEGER);
        if (blank)
            elems(&s)->value.ascii = ' ';
        replacebypoint(p, s);
        return outcome::next;
    }
    const element &e0 = elems(p)[0];
    if (whole && e0.element_type == ET::SUBARRAY) {
        replacebypoint(p, nestedvalue(e0));
        return outcome::next;
    }
    if (!whole && p->rank >= 2) {
        int64_t last = lastextent(p);
        auto n = static_cast<uint32_t>(count(p) / last);
        if (!copiable(p, n))
            return refuse(a, 994, instr);
        element *shape = copyshape(p, p->rank - 1);
        const size_t mark = loose(shape);
        element *data = copyrun(p, 0, n);
        stored(mark);
        replacefrom(p, p->rank - 1, shape, data, n, false);
        operations += n;
        return outcome::next;
    }
    if (!copiable(p, 1))
        return refuse(a, 994, instr);
    replacebypoint(p, scalarfrom(e0));
    operations += 1;
    return outcome::next;
}

outcome restword(activation &a, point *instr) {
    if (refusedrecord(a, instr))
        return outcome::error;
    point *p = a.sp;
    bool reducing = instr->modifier == Op::REDUCE;
    int64_t m = lastextent(p);
    uint32_t n = count(p);
    if (!(p->flags & ISEMPTY) && n > 1 && m > 1) {
        auto c = static_cast<uint32_t>(n / m);
        uint32_t kept = n - c;
        if (!copiable(p, n))
            return refuse(a, 994, instr);
        bool dropaxis = reducing && m - 1 == 1;
        int32_t rank = dropaxis ? p->rank - 1 : p->rank;
        if (rank == 0) { // one element left, as a scalar
            replacebypoint(p, scalarfrom(elems(p)[c]));
            operations += 1;
            return outcome::next;
        }
        element *shape = copyshape(p, rank);
        if (!dropaxis)
            shape[rank - 1].value.integer = m - 1;
        const size_t mark = loose(shape);
        element *data = copyrun(p, c, kept);
        stored(mark);
        replacefrom(p, rank, shape, data, kept, false);
        operations += kept;
        return outcome::next;
    }
    int32_t rank = reducing ? 1 : p->rank;
    uint32_t kept = (p->flags & ~(SHAPEFLAGS | CONTENTFLAGS)) | (p->flags & HASASCII);
    dereferenceslot(p);
    point empty{};
    empty.rank = rank;
    empty.shape_pointer = rank ? newshape(rank) : nullptr;
    empty.flags = kept | shapeflags(rank, 0);
    *p = empty;
    return outcome::next;
}

outcome reverseword(activation &a, point *instr) {
    if (refusedrecord(a, instr))
        return outcome::error;
    point *p = a.sp;
    uint32_t n = count(p);
    if (n <= 1)
        return outcome::next;
    element *data = elementsfor(n, p->flags);
    const size_t mark = looseelements(data, p->flags);
    const element *from = elems(p);
    if (plainelements(p->flags))
        for (uint32_t k = 0; k < n; k++)
            data[k] = from[n - 1 - k];
    else
        for (uint32_t k = 0; k < n; k++)
            takeelement(&data[k], from[n - 1 - k], false);
    stored(mark);
    reference(p->shape_pointer);
    replacefrom(p, p->rank, p->shape_pointer, data, n, true);
    operations += n;
    return outcome::next;
}

outcome transposeword(activation &a, point *instr) {
    if (!(a.sp->flags & ISADDRESS) && refusedrecord(a, instr)) // an address is told apart below
        return outcome::error;
    point *p = a.sp;
    if (!p->data_pointer)
        return outcome::next;
    if (p->flags & ISADDRESS)
        return refuse(a, 159, instr);
    if (p->rank <= 1)
        return outcome::next;
    if (p->rank > 8)
        return refuse(a, 970, instr);
    int32_t r = p->rank;
    uint32_t n = count(p);
    int64_t extent[8], stride[8], index[8] = {};
    for (int32_t k = 0; k < r; k++) {
        extent[k] = p->shape_pointer[k].value.integer;
        stride[k] = k ? stride[k - 1] * extent[k - 1] : 1;
    }
    element *shape = newshape(r);
    const size_t mark = loose(shape);
    for (int32_t k = 0; k < r; k++)
        shape[k].value.integer = extent[r - 1 - k];
    element *data = elementsfor(n, p->flags);
    looseelements(data, p->flags);
    // The argument's last axis varies fastest here, as the result's first
    // does: along it a run of the argument's records, a stride apart.
    const element *source = elems(p);
    const bool plain = plainelements(p->flags);
    const int64_t along = extent[r - 1], step = stride[r - 1];
    int64_t from = 0; // the index's offset in the argument
    for (uint32_t w = 0; w < n; w += static_cast<uint32_t>(along)) {
        element *to = data + w;
        if (plain)
            for (int64_t i = 0; i < along; i++)
                to[i] = source[from + i * step];
        else
            for (int64_t i = 0; i < along; i++)
                takeelement(&to[i], source[from + i * step], false);
        for (int32_t k = r - 2; k >= 0; k--) { // the next run: the index carried upward
            from += stride[k];
            if (++index[k] < extent[k])
                break;
            from -= extent[k] * stride[k];
            index[k] = 0;
        }
    }
    stored(mark);
    replacefrom(p, r, shape, data, n, true);
    operations += n;
    return outcome::next;
}

// POSITION is recognised and refused.
outcome positionword(activation &a, point *instr) { return refuse(a, 994, instr); }

outcome shapeword(activation &a, point *) {
    point *p = a.sp;
    if ((p->flags & ISADDRESS) && p->rank < 0 && p->name) {
        auto length = static_cast<uint32_t>(strlen(p->name));
        element *data = length ? newelements(length) : nullptr;
        const size_t mark = loose(data);
        for (uint32_t i = 0; i < length; i++) {
            data[i].element_type = ET::ASCII;
            data[i].value.ascii = p->name[i];
        }
        element *shape = newshape(1);
        stored(mark);
        shape[0].value.integer = length;
        dereferenceslot(p);
        makevalue(p, 1, shape, data, length, 0);
        operations += length;
        return outcome::next;
    }
    // An array's extents are its shape block, which becomes the data.
    int32_t rank = p->rank > 0 ? p->rank : 0;
    element *shape = newshape(1);
    element *extents = rank ? p->shape_pointer : nullptr;
    reference(extents);
    uint32_t kept = p->rank >= 0 ? p->flags : 0;
    shape[0].value.integer = rank;
    dereferenceslot(p);
    makevalue(p, 1, shape, extents, static_cast<uint32_t>(rank), kept);
    return outcome::next;
}

outcome rankword(activation &a, point *) {
    point s = newscalar(ET::INTEGER, 0, HASINTEGER);
    elems(&s)->value.integer = a.sp->rank;
    replacebypoint(a.sp, s);
    return outcome::next;
}

// A record's slot is read as it stands, as RANK reads its kind: 1 for a name
// record, the opcode of an OPERATOR record, a function's argument count.
outcome depthword(activation &a, point *) {
    point s = newscalar(ET::INTEGER, 0, HASINTEGER);
    elems(&s)->value.integer = a.sp->depth;
    replacebypoint(a.sp, s);
    return outcome::next;
}

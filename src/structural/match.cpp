// MATCH: how far two values agree, as a degree of truth between 0 and 1, and,
// qualified by EXACT, whether they are equal.
#include <cmath>
#include <cstring>

#include "arraywords.h"
#include "coprocessor.h"
#include "globals.h"
#include "machinewords.h"
#include "opcodenames.h"

namespace {

uint32_t count(const point *p) { return p->data_pointer && p->rank >= 0 ? p->elements : 0; }

// A record on the stack or held as a nested element (a function, an address,
// a mark) has no elements to compare: it agrees only with itself.
bool isrecord(const point *p) { return p->rank < 0; }

bool identical(const point *a, const point *b) {
    bool samename = a->name == b->name || (a->name && b->name && strcmp(a->name, b->name) == 0);
    return a->rank == b->rank && a->data_pointer == b->data_pointer && a->opcode == b->opcode && samename;
}

// Two NaNs are equal; infinities equal only those of the same sign.
bool samereal(double x, double y, double &flopcount) {
    flopcount += 1;
    return x == y || (std::isnan(x) && std::isnan(y));
}

bool samecomponents(const double *x, const double *y, int n) {
    double unused = 0;
    for (int k = 0; k < n; k++)
        if (!samereal(x[k], y[k], unused))
            return false;
    return true;
}

// Two elements of one type hold the same value.
bool samevalue(const element &x, const element &y, double &flopcount) {
    switch (x.element_type) {
    case ET::ASCII:
        return x.value.ascii == y.value.ascii;
    case ET::UNICODE:
        return x.value.unicode == y.value.unicode;
    case ET::INTEGER:
        return x.value.integer == y.value.integer;
    case ET::REAL:
        return samereal(x.value.real, y.value.real, flopcount);
    case ET::COMPLEX:
        return samecomponents(x.value.complex_, y.value.complex_, 2);
    case ET::QUATERNION:
        return samecomponents(&x.real, &y.real, 1) && samecomponents(x.value.quaternion, y.value.quaternion, 3);
    case ET::OCTONION:
        return samecomponents(x.value.octonion, y.value.octonion, 8);
    default: // files never compare equal, not even with themselves
        return false;
    }
}

matchcount matchfrom(const point *a, const point *b, double &flopcount);

// Adds what one pair of elements at the same position gives.
void matchpair(const element &x, const element &y, matchcount &c, double &flopcount) {
    bool xs = x.element_type == ET::SUBARRAY, ys = y.element_type == ET::SUBARRAY;
    if (xs && ys) {
        const point *px = x.value.subarray, *py = y.value.subarray;
        if (isrecord(px) || isrecord(py)) {
            c.matches += identical(px, py) ? 2 : 0;
            return;
        }
        matchcount inner = matchfrom(px, py, flopcount);
        c.total += inner.total - 2;
        c.matches += inner.matches;
    } else if (xs) {
        c.total += 2 * static_cast<int64_t>(count(x.value.subarray));
    } else if (ys) {
        c.total += 2 * static_cast<int64_t>(count(y.value.subarray));
    } else if (x.element_type == y.element_type) {
        c.matches += samevalue(x, y, flopcount) ? 2 : 1;
    }
}

matchcount matchfrom(const point *a, const point *b, double &flopcount) {
    if (!nestingroom())
        return {};
    uint32_t na = count(a), nb = count(b);
    matchcount c{2 * static_cast<int64_t>(na > nb ? na : nb), 0};
    uint32_t n = na < nb ? na : nb;
    for (uint32_t i = 0; i < n; i++)
        matchpair(elems(a)[i], elems(b)[i], c, flopcount);
    return c;
}

int64_t extent(const point *p, int32_t axis) { return p->shape_pointer[axis].value.integer; }

// Equal depth, rank and extents, as the element comparison alone cannot tell.
bool sameshape(const point *a, const point *b) {
    if (a->depth != b->depth || a->rank != b->rank)
        return false;
    for (int32_t i = 0; i < a->rank; i++)
        if (!a->shape_pointer || !b->shape_pointer || extent(a, i) != extent(b, i))
            return false;
    return true;
}

int exactfrom(const point *a, const point *b, double &flopcount);

// Nested values are equal only with equal shapes too.
bool exactly(const point *a, const point *b, double &flopcount) {
    if (isrecord(a) || isrecord(b))
        return identical(a, b);
    return a->elements == b->elements && sameshape(a, b) && exactfrom(a, b, flopcount);
}

int exactfrom(const point *a, const point *b, double &flopcount) {
    if (!nestingroom())
        return 0;
    uint32_t n = count(a);
    if (n != count(b))
        return 0;
    for (uint32_t i = 0; i < n; i++) {
        const element &x = elems(a)[i], &y = elems(b)[i];
        if (x.element_type != y.element_type)
            return 0;
        bool same = x.element_type == ET::SUBARRAY ? exactly(x.value.subarray, y.value.subarray, flopcount)
                                                   : samevalue(x, y, flopcount);
        if (!same)
            return 0;
    }
    return 1;
}

// The degree of agreement of two data values.
double degree(const point *l, const point *r) {
    matchcount c = match(l, r);
    operations += static_cast<double>(c.total) / 2;
    int32_t common = l->rank < r->rank ? l->rank : r->rank;
    int64_t extents = 0;
    for (int32_t i = 0; i < common; i++)
        extents += l->shape_pointer && r->shape_pointer && extent(l, i) == extent(r, i);
    int64_t agree = c.matches + (l->depth == r->depth) + (l->rank == r->rank) + extents;
    int64_t points = c.total + (l->rank > r->rank ? l->rank : r->rank) + 2;
    return static_cast<double>(agree) / static_cast<double>(points);
}

} // namespace

matchcount match(const point *left, const point *right) {
    double &flopcount = from_coprocessor[0].opflops;
    flopcount = 1;
    return matchfrom(left, right, flopcount);
}

int exactmatch(const point *left, const point *right) {
    double &flopcount = from_coprocessor[0].opflops;
    flopcount = 0;
    return exactfrom(left, right, flopcount);
}

outcome matchword(activation &a, point *instr) {
    point *l = a.sp - 1, *r = a.sp;
    point result;
    bool records = isrecord(l) || isrecord(r);
    if (instr->modifier == Op::EXACT) {
        operations += l->elements > r->elements ? l->elements : r->elements;
        bool same = records ? identical(l, r) : l->elements == r->elements && sameshape(l, r) && exactmatch(l, r);
        result = newscalar(ET::INTEGER, Form::BOOLEAN, HASINTEGER);
        elems(&result)->value.integer = same;
    } else {
        const double agreement =
            records ? identical(l, r) : degree(l, r); // before the result: it may abandon the input
        result = newscalar(ET::REAL, Form::LOGICAL, HASREAL);
        elems(&result)->value.real = agreement;
    }
    discard(a);
    dereferenceslot(a.sp);
    *a.sp = result;
    return outcome::next;
}

// The scalar functions as the machine calls them.
#pragma once

#include <bit>
#include <cstdint>

#include "ostrel.h"
#include "scalarlist.h"

// Dyadic: the left operand is the second point from the top, the right the top;
// the result replaces the left operand and the stack shrinks by one point.
using dyadicfunction = void (*)(point **sp, point *instr, point *quadblock, int8_t copyflag);
// Monadic: the result replaces the argument point.
using monadicfunction = void (*)(point *arg, point *instr, point *quadblock, int8_t copyflag);

struct monadicmember;
struct dyadicmember;

// The functions and member records of the list of scalar words (scalarlist.h),
// with the signatures of their family: a word that draws takes the caller's
// random state. Slice kernels compute coprocessor k's slice of the job in
// to_coprocessors; a dyadic one is handed its target's address.
#define OSTREL_DECLARE_MONADIC_NODRAW(member, whole, kernel) \
    extern const monadicmember member; \
    void whole(point *arg, point *instr, point *quadblock, int8_t copyflag); \
    void kernel(point *target, point *instr, point *quadblock, int k);
#define OSTREL_DECLARE_MONADIC_DRAWS(member, whole, kernel) \
    extern const monadicmember member; \
    void whole(point *arg, point *instr, point *quadblock, int8_t copyflag, int64_t *seed); \
    void kernel(point *target, point *instr, point *quadblock, int k, int64_t *seed);
#define OSTREL_DECLARE_DYADIC_NODRAW(member, whole, kernel) \
    extern const dyadicmember member; \
    void whole(point **sp, point *instr, point *quadblock, int8_t copyflag); \
    void kernel(point **target, point *instr, point *quadblock, int k);
#define OSTREL_DECLARE_FIXEDBASE_NODRAW(member, whole, kernel) // the handler is a machine word's
#define X(num, op, cls, key1, key2, family, member, whole, kernel, draws, infallible) \
    OSTREL_DECLARE_##family##_##draws(member, whole, kernel)
OSTREL_SCALARS(X)
#undef X

// The whole-array function of a dyadic scalar word by opcode, or null.
dyadicfunction dyadicwordof(int op);

// ---- shared by the monadic and the dyadic pattern ----------------------------

constexpr int REPORTED = -1;  // a rule's result: it has reported its error itself
constexpr int RULETYPES = 12; // element types 0 .. 11, by which rule tables are indexed

// ---- the components of a number ----------------------------------------------
// A number as its components, the real part first: 1 (an integer or a real),
// 2 (complex), 4 (quaternion, its real part in the element's name slot) or 8
// (octonion, in a counted block of its own).

constexpr int components(int32_t type) {
    return type == ET::COMPLEX ? 2 : type == ET::QUATERNION ? 4 : type == ET::OCTONION ? 8 : 1;
}

template <int32_t T> inline void loadcomponents(const element &e, double c[8]) {
    if constexpr (T == ET::INTEGER) {
        c[0] = static_cast<double>(e.value.integer);
    } else if constexpr (T == ET::REAL) {
        c[0] = e.value.real;
    } else if constexpr (T == ET::COMPLEX) {
        c[0] = e.value.complex_[0];
        c[1] = e.value.complex_[1];
    } else if constexpr (T == ET::QUATERNION) {
        c[0] = e.real;
        for (int k = 0; k < 3; k++)
            c[k + 1] = e.value.quaternion[k];
    } else {
        static_assert(T == ET::OCTONION, "loadcomponents takes a number type (INTEGER to OCTONION): "
                                         "a rule for characters, files or nested values reads its element itself");
        for (int k = 0; k < 8; k++)
            c[k] = e.value.octonion[k];
    }
}

// The components of a number of any type; returns their count, 0 for an
// element that is no number. Inline, so that a loop of one type keeps only
// its own case.
inline int loadnumber(const element &e, double c[8]) {
    switch (e.element_type) {
    case ET::INTEGER:
        loadcomponents<ET::INTEGER>(e, c);
        return 1;
    case ET::REAL:
        loadcomponents<ET::REAL>(e, c);
        return 1;
    case ET::COMPLEX:
        loadcomponents<ET::COMPLEX>(e, c);
        return 2;
    case ET::QUATERNION:
        loadcomponents<ET::QUATERNION>(e, c);
        return 4;
    case ET::OCTONION:
        loadcomponents<ET::OCTONION>(e, c);
        return 8;
    default:
        c[0] = 0;
        return 0;
    }
}

// Component storage for an octonion result: the replaced element's block when
// it is an octonion block held once, else a fresh one (null after a reported
// allocation failure on a coprocessor). A replaced block is the caller's to release.
inline double *octonionstorage(const element &result) {
    if (result.element_type == ET::OCTONION && result.value.octonion && refr(result.value.octonion) == 1)
        return result.value.octonion;
    return static_cast<double *>(newblock(8 * sizeof(double)));
}

// Writes the components of a real, complex, quaternion or octonion result;
// an octonion in a fresh block drops the replaced element's name. Returns 0
// or REPORTED.
template <int32_t T> inline int storecomponents(element &r, const double c[8]) {
    if constexpr (T == ET::REAL) {
        r.value.real = c[0];
    } else if constexpr (T == ET::COMPLEX) {
        r.value.complex_[0] = c[0];
        r.value.complex_[1] = c[1];
    } else if constexpr (T == ET::QUATERNION) {
        r.real = c[0];
        for (int k = 0; k < 3; k++)
            r.value.quaternion[k] = c[k + 1];
    } else {
        static_assert(T == ET::OCTONION, "storecomponents writes a REAL to OCTONION result: an integer or "
                                         "a character result is stored by the rule itself (storereal, ...)");
        double *block = octonionstorage(r);
        if (!block)
            return REPORTED;
        for (int k = 0; k < 8; k++)
            block[k] = c[k];
        if (block != r.value.octonion || r.element_type != ET::OCTONION)
            r.name = nullptr;
        r.value.octonion = block;
    }
    r.element_type = T;
    return 0;
}

// The same for a type known only at run time; 991 for one that is no such result.
inline int storenumber(element &out, int32_t type, const double c[8]) {
    switch (type) {
    case ET::REAL:
        return storecomponents<ET::REAL>(out, c);
    case ET::COMPLEX:
        return storecomponents<ET::COMPLEX>(out, c);
    case ET::QUATERNION:
        return storecomponents<ET::QUATERNION>(out, c);
    case ET::OCTONION:
        return storecomponents<ET::OCTONION>(out, c);
    default:
        return 991;
    }
}

// A scalar that holds its one element in a block of its own, with no shape
// and none of the flags `refused` names: what the families' scalar steps take.
inline bool plainscalar(const point *p, uint32_t refused = 0) {
    return p->rank == Rank::SCALAR &&
           (p->flags & (ISSCALAR | ISONEELEMENT | ISEMPTY | COMPLEXED | STRUCTURED | refused)) == ISSCALAR &&
           p->elements == 1 && p->data_pointer && !p->shape_pointer;
}

// Gives up a point block held by a nested element, with the value it holds.
inline void releasepointblock(point *p) {
    dereferencepoint(p);
    void *field = p;
    release(field);
}

// An element whose rule failed, put back as it was prepared (`empty`: left
// empty), without a component block the rule may have made.
inline void undorule(element &out, const element &prepared, bool empty = false) {
    if (out.element_type == ET::OCTONION &&
        !(prepared.element_type == ET::OCTONION && out.value.octonion == prepared.value.octonion))
        releasefield(out.value.octonion);
    out = empty ? element{} : prepared;
}

// What a computed element of a fresh block owns, given up when the block goes
// after an error.
inline void dropresult(element &e) {
    if (e.element_type == ET::SUBARRAY)
        releasepointblock(e.value.subarray);
    else if (e.element_type == ET::OCTONION)
        releasefield(e.value.octonion);
}

// COMPLEXED for a value of two elements or more whose HAS bits name more than one type.
inline uint32_t complexed(uint32_t flags, uint32_t elements) {
    return elements >= 2 && std::popcount(flags & HASTYPES) > 1 ? COMPLEXED : 0;
}

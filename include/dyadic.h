// The dyadic scalar dispatcher: what a member (ADD, SUBTRACT, ...) plugs in.
//
// A member supplies its element rules, one per pair of element types, its
// refused flags and whether it reads "#CT"; conformability, the storage
// choice, nesting, job posting, the finishing flags and the counting are the
// dispatcher's, shared with the slice kernels so the two cannot disagree.
#pragma once

#include <array>
#include <cstdint>

#include "globals.h"
#include "ostrel.h"
#include "scalar.h"

// What an element rule may consult besides its two elements.
struct pairstate {
    double tolerance;   // "#CT" when the member reads it, else 0
    double *opflops;    // the running processor's count of floating-point operations
    bool intoright;     // two arrays whose results go into the right operand's block
};

// One element pair. The result element arrives with NAMED cleared and its
// form and attributes "kept" (from the replaced element, or in a fresh block
// from the attribute source less NAMED and HIDDEN); the rule writes type,
// value and, where its row says so, form and attributes. Returns 0, an error
// code for the dispatcher to report (162, 994 ...), or REPORTED.
using pairrule = int (*)(element &result, const element &left, const element &right, pairstate &s);
constexpr int REPORTED = -1; // the rule has reported its error itself

constexpr int RULETYPES = 12; // element types 0 .. 11
using ruletable = std::array<std::array<pairrule, RULETYPES>, RULETYPES>;

struct dyadicmember {
    dyadicfunction whole; // the member's whole-array function, for nesting calls
    dyadickernelfunction kernel; // its slice kernel, carried by the jobs it posts
    uint32_t refused;     // combined flags that make error 17
    bool readstolerance;  // reads "#CT" at entry
    ruletable rules;      // by left and right element type; null: not provided (162)
};

// The whole-array function of every member (called as the member is).
void dyadic(const dyadicmember &m, point **sp, point *instr, point *quads, int8_t copyflag);
// The slice kernel of every member: computes coprocessor k's slice of the job.
void dyadickernel(const dyadicmember &m, point **target, point *instr, point *quads, int k);

// ---- helpers for element rules --------------------------------------------

// Number of real components of a numeric element type.
constexpr int components(int32_t type) {
    return type == ET::COMPLEX ? 2 : type == ET::QUATERNION ? 4 : type == ET::OCTONION ? 8 : 1;
}

// The components of a numeric element, real part first.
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
        static_assert(T == ET::OCTONION);
        for (int k = 0; k < 8; k++)
            c[k] = e.value.octonion[k];
    }
}

// Component storage for an octonion result: the replaced element's block when
// it is an octonion block held once, else a fresh one (null after a reported
// allocation failure on a coprocessor). The dispatcher releases a replaced block.
double *octonionstorage(const element &result);

// Writes the components of a real, complex, quaternion or octonion result.
// Returns 0 or REPORTED.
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
        static_assert(T == ET::OCTONION);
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

// Combines two numbers component by component into the wider type: `both`
// where each has the component, `leftalone` and `rightalone` where only one
// does. Returns 0 or REPORTED.
template <int32_t L, int32_t R, class Both, class Leftalone, class Rightalone>
inline int componentwise(element &r, const element &l, const element &rt, Both both, Leftalone leftalone,
                         Rightalone rightalone) {
    constexpr int32_t T = L > R ? L : R;
    constexpr int nl = components(L), nr = components(R);
    double a[8], b[8], c[8];
    loadcomponents<L>(l, a);
    loadcomponents<R>(rt, b);
    for (int k = 0; k < components(T); k++)
        c[k] = k < nl && k < nr ? both(a[k], b[k]) : k < nl ? leftalone(a[k]) : rightalone(b[k]);
    return storecomponents<T>(r, c);
}

// An integer result within 2147483647 in magnitude stays an integer; any
// other value (NaN included) is delivered as a real. Returns 1 for a real.
inline int deliverinteger(element &r, double s) {
    if (s >= -static_cast<double>(MAXINT) && s <= static_cast<double>(MAXINT) && s == static_cast<double>(static_cast<int64_t>(s))) {
        r.element_type = ET::INTEGER;
        r.value.integer = static_cast<int64_t>(s);
        return 0;
    }
    r.element_type = ET::REAL;
    r.value.real = s;
    return 1;
}

// The table of a member whose rules cover every pair of numeric types
// (integer to octonion): Rules::pair<L, R> for each.
template <class Rules, int32_t L, int32_t... R> constexpr void numericrow(ruletable &t) {
    ((t[L][R] = &Rules::template pair<L, R>), ...);
}
template <class Rules> constexpr ruletable numerictable() {
    ruletable t{};
    using namespace ET;
    numericrow<Rules, INTEGER, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    numericrow<Rules, REAL, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    numericrow<Rules, COMPLEX, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    numericrow<Rules, QUATERNION, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    numericrow<Rules, OCTONION, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    return t;
}

// Form and attributes of a sum or difference (ADD, SUBTRACT): a complex result
// takes them from its complex operand (from both: the left one, or the right
// one when `fromright`); every other result is a NUMBER without attributes.
template <int32_t L, int32_t R>
inline void additiveform(element &r, const element &l, const element &rt, bool fromright) {
    if constexpr ((L > R ? L : R) != ET::COMPLEX) {
        r.form = Form::NUMBER;
        r.attributes = 0;
    } else if constexpr (L == ET::COMPLEX && R == ET::COMPLEX) {
        const element &from = fromright ? rt : l;
        r.form = from.form;
        r.attributes = from.attributes & 0x3fff;
    } else {
        const element &from = L == ET::COMPLEX ? l : rt;
        r.form = from.form;
        r.attributes = from.attributes & ~NAMED;
    }
}

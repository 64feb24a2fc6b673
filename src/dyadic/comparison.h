// The comparisons: one pattern of element rules that each relation plugs its
// test into. Characters meet only characters and compare by their unsigned
// codes, integers compare exactly, every other pair of numbers compares
// within the tolerance "#CT"; unicode characters are never compared.
//
// The order comparisons (LESS, NOTGREATER, NOTLESS, GREATER) give Booleans
// from the difference of the two order values; the equivalences (EQUIVALENT,
// NOTEQUIVALENT) give degrees of truth from the distance of the two numbers.
#pragma once

#include <cmath>

#include "dyadic.h"
#include "mathroutines.h"

namespace comparison {

constexpr bool isnumber(int32_t t) { return t >= ET::INTEGER && t <= ET::OCTONION; }

inline void degreeresult(element &r, double v) {
    r.element_type = ET::REAL;
    r.value.real = v;
    r.form = Form::LOGICAL;
    r.attributes = 0;
}

// The modulus with the sign of the first component that is not zero, real
// part first (a NaN counts as not zero, and makes the modulus NaN).
template <int32_t T> double signedmagnitude(const element &e, double &flopcount) {
    constexpr int n = components(T);
    double c[8];
    loadcomponents<T>(e, c);
    flopcount += 2 * n;
    double sign;
    if constexpr (T == ET::COMPLEX) {
        const double first = c[0] != 0 ? c[0] : c[1];
        sign = first == 0 ? 0 : first < 0 ? -1 : 1;
        flopcount += c[0] == 0 && c[1] == 0 ? 2 : 3;
    } else if constexpr (T == ET::QUATERNION) {
        sign = csgnquat(c); // counts its own tests
    } else {
        sign = csgnocto(c);
    }
    return hypotenuse(c, n) * sign;
}

// The real a number is ordered by.
template <int32_t T> double ordervalue(const element &e, double &flopcount) {
    if constexpr (T == ET::INTEGER)
        return static_cast<double>(e.value.integer);
    else if constexpr (T == ET::REAL)
        return e.value.real;
    else
        return signedmagnitude<T>(e, flopcount);
}

// The error of a pair of a character with anything but a character, or of
// a unicode character with anything: 994 when the element the dispatch reads
// first is unicode, or when the other one is and the first is a character
// (except against a single operand on the homogeneous path); else 162.
inline int characterrefusal(int32_t lt, int32_t rt, const pairstate &s) {
    const bool rightfirst = s.order & RIGHTFIRST;
    const int32_t first = rightfirst ? rt : lt, other = rightfirst ? lt : rt;
    if (first == ET::UNICODE)
        return 994;
    const bool singlehomogeneous = (s.order & (HOMOGENEOUS | TWOARRAYS)) == HOMOGENEOUS;
    if (other == ET::UNICODE && first == ET::ASCII && !singlehomogeneous)
        return 994;
    return 162;
}

// ---- the order comparisons ----------------------------------------------------

// Test supplies exact(a, b) for two codes or two integers, tolerant(d, t)
// for the difference d of two order values, and the flops of that test.
template <class Test> struct orderrules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        if constexpr (L == ET::ASCII && R == ET::ASCII) {
            booleanresult(
                r, Test::exact(static_cast<unsigned char>(l.value.ascii), static_cast<unsigned char>(rt.value.ascii)));
        } else if constexpr (L == ET::INTEGER && R == ET::INTEGER) {
            booleanresult(r, Test::exact(l.value.integer, rt.value.integer));
        } else {
            double flopcount = Test::testflops;
            const double d = ordervalue<L>(l, flopcount) - ordervalue<R>(rt, flopcount);
            booleanresult(r, Test::tolerant(d, s.tolerance));
            *s.opflops += flopcount;
        }
        return 0;
    }
};

// ---- the equivalences -------------------------------------------------------

// A number's real view: an integer or real, or a hypercomplex value whose
// other components are all zero.
template <int32_t T> bool realview(const element &e, double &x) {
    double c[8];
    loadcomponents<T>(e, c);
    for (int k = 1; k < components(T); k++)
        if (c[k] != 0)
            return false;
    x = c[0];
    return true;
}

// Two NaNs, or two infinities of one sign, are no distance apart.
inline double realdistance(double x, double y) {
    if ((std::isnan(x) && std::isnan(y)) || (std::isinf(x) && x == y))
        return 0;
    return std::fabs(x - y);
}

// The distance of two numbers that are not both integers: by their real
// views against an integer or real, else by their order values.
template <int32_t L, int32_t R> double distance(const element &l, const element &rt, double &flopcount) {
    if constexpr (L <= ET::REAL || R <= ET::REAL) {
        double x, y;
        if (realview<L>(l, x) && realview<R>(rt, y))
            return realdistance(x, y);
    }
    if constexpr (L == ET::COMPLEX && R == ET::COMPLEX) {
        // parts that are NaN on both sides leave the other parts to decide
        const double *a = l.value.complex_, *b = rt.value.complex_;
        if (std::isnan(a[0]) && std::isnan(b[0]))
            return realdistance(a[1], b[1]);
        if (std::isnan(a[1]) && std::isnan(b[1]))
            return realdistance(a[0], b[0]);
    }
    return std::fabs(ordervalue<L>(l, flopcount) - ordervalue<R>(rt, flopcount));
}

// Degree supplies exact(equal) for two codes or two integers and degree(d, t)
// for the distance d of any other two numbers.
template <class Degree> struct equivalencerules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        if constexpr (L == ET::ASCII && R == ET::ASCII) {
            booleanresult(r, Degree::exact(l.value.ascii == rt.value.ascii));
        } else if constexpr (L == ET::INTEGER && R == ET::INTEGER) {
            booleanresult(r, Degree::exact(l.value.integer == rt.value.integer));
        } else {
            double flopcount = 0;
            degreeresult(r, Degree::degree(distance<L, R>(l, rt, flopcount), s.tolerance));
            *s.opflops += flopcount;
        }
        return 0;
    }
};

// ---- the tables ---------------------------------------------------------------

// Every pair of numbers (octonions only when `octonions`) and of characters.
template <class Rules, bool octonions = true> constexpr ruletable comparisontable() {
    ruletable t = numerictable<Rules>();
    t[ET::ASCII][ET::ASCII] = &Rules::template pair<ET::ASCII, ET::ASCII>;
    if (!octonions)
        for (int32_t k = 0; k < RULETYPES; k++)
            t[ET::OCTONION][k] = t[k][ET::OCTONION] = nullptr;
    return t;
}

// The member of one relation: only addresses are refused as a whole, and
// "#CT" is read at entry. REDUCE folds characters with it too.
template <class Rules, bool octonions = true> constexpr dyadicmember
comparisonmember(uint16_t word, pairrefusal refusal = characterrefusal, reducefold reduces = reducefold::right) {
    return listedmember({.word = word,
                         .refused = ISADDRESS,
                         .readstolerance = true,
                         .rules = comparisontable<Rules, octonions>(),
                         .loops = characterloops<Rules>(),
                         .refusal = refusal,
                         .folds = numberfolds<Rules>(),
                         .reduces = reduces,
                         .reducescharacters = true});
}

} // namespace comparison

// What the product and the quotient (MULTIPLY, DIVIDE) share in their element
// rules: the form a result takes and the zero parts whose terms are left out.
#pragma once

#include <cmath>

#include "dyadic.h"

// Form and attributes of a product or quotient with a hypercomplex operand: a
// complex result takes them from its complex operand (from the left one of
// two, less NAMED and HIDDEN); two quaternions give a NUMBER without
// attributes; every other result keeps the receiving element's.
template <int32_t L, int32_t R> inline void productform(element &r, const element &l, const element &rt) {
    using namespace ET;
    if constexpr (L == COMPLEX && R == COMPLEX) {
        r.form = l.form;
        r.attributes = l.attributes & WITHOUTNAMED;
    } else if constexpr (L == COMPLEX && R < COMPLEX) {
        r.form = l.form;
        r.attributes = l.attributes & ~NAMED;
    } else if constexpr (R == COMPLEX && L < COMPLEX) {
        r.form = rt.form;
        r.attributes = rt.attributes & ~NAMED;
    } else if constexpr (L == QUATERNION && R == QUATERNION) {
        r.form = Form::NUMBER;
        r.attributes = 0;
    }
}

// For two quaternion operands the k part is tested: a zero one has its terms
// left out (two complex ones have theirs left out by complexproduct).
// Returns the bit to leave out (0 for none) of the components c. A NaN part
// counts as non-zero.
template <int32_t L, int32_t R> inline unsigned knownzero(const double *c) {
    if constexpr (L == R && L == ET::QUATERNION) {
        constexpr int last = components(L) - 1;
        return c[last] == 0 ? 1u << last : 0;
    } else {
        return 0;
    }
}

// (a + bi) / (u + vi), the terms of a zero imaginary part left out; returns
// its floating-point operations. c may be a or b. Where u^2 + v^2 would
// overflow or lose its digits, the divisor is scaled by its larger part
// (Smith's way): 1e200i1e200 over itself is 1.
inline int complexquotient(double c[2], const double a[2], const double b[2]) {
    double re = a[0], im = a[1], u = b[0], v = b[1];
    const double squares = u * u + v * v;
    if (v != 0 && !(squares >= 0x1p-900 && squares <= 0x1p1000) && std::isfinite(u) && std::isfinite(v)) {
        const bool byreal = std::fabs(u) >= std::fabs(v);
        const double t = byreal ? v / u : u / v, d = byreal ? u + v * t : u * t + v;
        c[0] = (byreal ? re + im * t : re * t + im) / d;
        c[1] = (byreal ? im - re * t : im * t - re) / d;
        return im != 0 ? 11 : 7;
    }
    if (im != 0 && v != 0) {
        double t = 1 / squares;
        c[0] = (re * u + im * v) * t;
        c[1] = (im * u - re * v) * t;
        return 11;
    }
    if (im != 0) {
        double t = 1 / (u * u);
        c[0] = re * u * t;
        c[1] = im * u * t;
        return 5;
    }
    if (v != 0) {
        double t = 1 / squares;
        c[0] = re * u * t;
        c[1] = -re * v * t;
        return 7;
    }
    c[0] = re / u;
    c[1] = 0.0;
    return 1;
}

// What POWER, LOGARITHM and BINOMIAL share beside the dispatcher: the complex
// logarithm and the refusal of quaternion and octonion operands.
#pragma once

#include <cmath>

#include "dyadic.h"
#include "mathroutines.h"

// The logarithm of a number as (ln r, angle): a real's own natural logarithm
// (NaN for a negative value, so that no angle is invented for it), a
// complex's modulus and angle.
template <int32_t T> inline void logarithmparts(const element &e, double z[2]) {
    double c[8];
    loadcomponents<T>(e, c);
    if constexpr (T == ET::COMPLEX) {
        z[0] = std::log(hypotenuse(c[0], c[1]));
        z[1] = angle(c[1], c[0]);
    } else {
        z[0] = std::log(c[0]);
        z[1] = 0;
    }
}

// Quaternion and octonion operands have no power, logarithm or coefficient:
// 994 when one operand is single, and for such a left operand with an
// integer right one; 162 for two arrays otherwise (in a slice too).
template <int32_t L, int32_t R> inline int refusehypercomplex(const pairstate &s) {
    if (s.leftsingle || s.rightsingle)
        return 994;
    return L >= ET::QUATERNION && R == ET::INTEGER ? 994 : 162;
}

// The complex result (re, im).
inline void complexresult(element &r, double re, double im) {
    r.element_type = ET::COMPLEX;
    r.value.complex_[0] = re;
    r.value.complex_[1] = im;
}

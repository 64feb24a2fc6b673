// RESIDUE: the remainder of the left element (dividend) divided by the right
// one (divisor), L - R * floor(L / R); the dispatcher does the rest.
//
// The floor is exact, with no tolerance, so the result has the divisor's
// sign or is 0. A zero divisor gives the dividend unchanged, as it is.
#include <cmath>

#include "dyadic.h"
#include "mathroutines.h"

namespace {

// The complex floor: the floors of both parts, the real or the imaginary one
// raised by 1 when the two fractions make 1 or more.
void complexfloor(double f[2], const double q[2]) {
    double fa = std::floor(q[0]), fb = std::floor(q[1]);
    double x = q[0] - fa, y = q[1] - fb;
    if (x + y < 1) {
        f[0] = fa;
        f[1] = fb;
    } else if (x >= y) {
        f[0] = fa + 1;
        f[1] = fb;
    } else {
        f[0] = fa;
        f[1] = fb + 1;
    }
}

template <int32_t T> bool iszero(const element &e) {
    if constexpr (T == ET::INTEGER)
        return e.value.integer == 0;
    else if constexpr (T == ET::REAL)
        return e.value.real == 0;
    else
        return e.value.complex_[0] == 0 && e.value.complex_[1] == 0;
}

// L - R * f for a complex pair; counts 2 (real divisor) or 11 for the
// quotient, 5 for the floor, 6 for the product and 2 for the difference.
template <int32_t L, int32_t R> void complexresidue(element &r, const element &l, const element &rt, pairstate &s) {
    double a[2] = {0, 0}, u[2] = {0, 0}, q[2], f[2];
    loadcomponents<L>(l, a);
    loadcomponents<R>(rt, u);
    if constexpr (R == ET::COMPLEX) {
        double n = u[0] * u[0] + u[1] * u[1];
        q[0] = (a[0] * u[0] + a[1] * u[1]) / n;
        q[1] = (a[1] * u[0] - a[0] * u[1]) / n;
        *s.opflops += 11;
    } else {
        q[0] = a[0] / u[0];
        q[1] = a[1] / u[0];
        *s.opflops += 2;
    }
    complexfloor(f, q);
    double p[2];
    fullcomplexproduct(u, f, p);
    r.value.complex_[0] = a[0] - p[0];
    r.value.complex_[1] = a[1] - p[1];
    r.element_type = ET::COMPLEX;
    *s.opflops += 13;
}

struct residuerules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        if constexpr (L >= ET::QUATERNION || R >= ET::QUATERNION) {
            return 994;
        } else {
            if (iszero<R>(rt)) { // the dividend, keeping its type
                r.element_type = L;
                r.value = l.value;
            } else if constexpr (L == ET::INTEGER && R == ET::INTEGER) {
                // exact: the floor of a quotient in doubles can miss for large integers
                int64_t a = l.value.integer, b = rt.value.integer;
                int64_t m = b == -1 ? 0 : a % b;
                r.element_type = ET::INTEGER;
                r.value.integer = m != 0 && (m < 0) != (b < 0) ? m + b : m;
            } else if constexpr (L == ET::COMPLEX || R == ET::COMPLEX) {
                complexresidue<L, R>(r, l, rt, s);
            } else {
                double a = L == ET::INTEGER ? static_cast<double>(l.value.integer) : l.value.real;
                double b = R == ET::INTEGER ? static_cast<double>(rt.value.integer) : rt.value.real;
                r.element_type = ET::REAL;
                r.value.real = a - b * std::floor(a / b);
            }
            return 0;
        }
    }
};

} // namespace

constexpr dyadicmember residuemember = listedmember({.word = Op::RESIDUE,
                                                     .refused = ISADDRESS | HASASCII | HASUNICODE,
                                                     .rules = numerictable<residuerules>(),
                                                     .loops = numericloops<residuerules>(),
                                                     .arithmetic = true,
                                                     .folds = numberfolds<residuerules>()});

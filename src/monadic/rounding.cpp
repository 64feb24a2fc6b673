// The rounding members: FLOOR, CEILING and TRUNCATE; each gives its element
// rules, the monadic pattern does the rest.
#include <cmath>

#include "monadic.h"

namespace {

// Floors the components of a complex, quaternion or octonion value; when
// their fractions add up to the limit or more, the one with the largest
// fraction (the first of equals) is raised by one. A complex value compares
// with 1 and a tie raises the real part; the others compare with 1 - "#CT".
void floorcomponents(double *c, int n, double tolerance) {
    double f[8], sum = 0;
    for (int k = 0; k < n; k++) {
        double fl = std::floor(c[k]);
        f[k] = c[k] - fl;
        c[k] = fl;
        sum += f[k];
    }
    if (n == 2) {
        if (sum < 1.0)
            return;
        if (f[0] < f[1] || std::isnan(f[0]) || std::isnan(f[1]))
            c[1] += 1;
        else
            c[0] += 1;
        return;
    }
    if (!(sum >= 1 - tolerance))
        return;
    int largest = 0;
    for (int k = 1; k < n; k++)
        if (f[k] > f[largest])
            largest = k;
    c[largest] += 1;
}

// FLOOR and CEILING of a real and of a hypercomplex value: CEILING(z) is
// -FLOOR(-z). Form kept; attributes without NAMED.
template <bool CEIL> int roundreal(element &out, const element &in, monadicstate &) {
    storeintegral(out, CEIL ? std::ceil(in.value.real) : std::floor(in.value.real));
    out.attributes = in.attributes & WITHOUTNAMED;
    return 0;
}

template <bool CEIL> int roundhyper(element &out, const element &in, monadicstate &s) {
    double c[8];
    int n = loadnumber(in, c);
    double sign = CEIL ? -1.0 : 1.0;
    for (int k = 0; k < n; k++)
        c[k] *= sign;
    floorcomponents(c, n, s.tolerance);
    for (int k = 0; k < n; k++)
        c[k] = c[k] * sign + 0.0; // + 0.0: a ceiling of -0.5 is 0, not -0
    out.attributes = in.attributes & WITHOUTNAMED;
    return storenumber(out, in.element_type, c);
}

// TRUNCATE: toward zero, two operations a component; attributes without RPREFIX.
int truncateinteger(element &out, const element &in, monadicstate &) {
    out.attributes = in.attributes & WITHOUTRPREFIX;
    return 0;
}

int truncatereal(element &out, const element &in, monadicstate &s) {
    storeintegral(out, std::trunc(in.value.real));
    out.attributes = in.attributes & WITHOUTRPREFIX;
    *s.opflops += 2;
    return 0;
}

int truncatehyper(element &out, const element &in, monadicstate &s) {
    out.attributes = in.attributes & WITHOUTRPREFIX;
    int code = mapcomponents(out, in, [&s](double x) {
        *s.opflops += 2;
        return std::trunc(x);
    });
    return code;
}

constexpr monadictable floorrules = numbertable(keep, roundreal<false>, roundhyper<false>);
constexpr monadictable ceilingrules = numbertable(keep, roundreal<true>, roundhyper<true>);
constexpr monadictable truncaterules = numbertable(truncateinteger, truncatereal, truncatehyper);

} // namespace

constexpr monadicmember floormember =
    memberof<floorrules>({.word = Op::FLOOR, .readstolerance = true, .keepsintegers = true});
constexpr monadicmember ceilingmember =
    memberof<ceilingrules>({.word = Op::CEILING, .readstolerance = true, .keepsintegers = true});
constexpr monadicmember truncatemember = memberof<truncaterules>({.word = Op::TRUNCATE, .keepsintegers = true});

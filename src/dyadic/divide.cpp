// DIVIDE: the element rules of the quotient; the dispatcher does the rest.
// No divisor is tested for zero: IEEE arithmetic gives the infinities and
// NaN. Hypercomplex divisors give the right quotient L R* / |R|^2.
#include <cmath>

#include "dyadic.h"
#include "mathroutines.h"
#include "products.h"

namespace {

// An integer quotient stays an integer only when it is whole and between 0
// and the integer limit (negative zero included); otherwise it is a real.
int deliverquotient(element &r, double q) {
    if (q >= 0 && q <= static_cast<double>(MAXINT) && q == std::floor(q)) {
        r.element_type = ET::INTEGER;
        r.value.integer = static_cast<int64_t>(q);
        return 0;
    }
    r.element_type = ET::REAL;
    r.value.real = q;
    return 1;
}

// Floating-point operations of a quotient by a hypercomplex divisor, `zeros`
// telling which of two quaternions' k parts were left out (1 the dividend's, 2 the divisor's).
template <int32_t L, int32_t R> constexpr double quotientflops(int zeros) {
    using namespace ET;
    constexpr int32_t S = INTEGER; // integers and reals count alike
    constexpr int32_t l = L <= REAL ? S : L;
    if constexpr (R == QUATERNION) {
        if constexpr (l == QUATERNION) {
            constexpr double byzeros[4] = {42, 34, 31, 26};
            return byzeros[zeros];
        }
        return l == S ? 18 : l == COMPLEX ? 26 : 74;
    } else if constexpr (R == OCTONION) {
        return l == S ? 38 : l == COMPLEX ? 54 : l == QUATERNION ? 86 : 150;
    } else {
        static_assert(R == COMPLEX);
        return l == QUATERNION ? 20 : 37;
    }
}

template <int32_t L, int32_t R>
int hypercomplexquotient(element &r, const element &l, const element &rt, pairstate &s) {
    using namespace ET;
    constexpr int32_t T = L > R ? L : R;
    constexpr int nl = components(L);
    double a[8], b[8], c[8];
    loadcomponents<L>(l, a);
    loadcomponents<R>(rt, b);
    double flopcount;
    if constexpr (R <= REAL) {
        for (int k = 0; k < nl; k++)
            c[k] = a[k] / b[0];
        flopcount = nl;
    } else if constexpr (L <= REAL && R == COMPLEX) {
        double d = b[0] * b[0] + b[1] * b[1];
        c[0] = a[0] * b[0] / d;
        c[1] = -a[0] * b[1] / d;
        flopcount = 8;
    } else if constexpr (L == COMPLEX && R == COMPLEX) {
        flopcount = complexquotient(c, a, b);
    } else {
        unsigned aout = knownzero<L, R>(a), bout = knownzero<L, R>(b);
        hyperquotient<nl, components(R)>(a, b, c, aout, bout);
        flopcount = quotientflops<L, R>((aout ? 1 : 0) + (bout ? 2 : 0));
    }
    if (int code = storecomponents<T>(r, c))
        return code;
    productform<L, R>(r, l, rt);
    *s.opflops += flopcount;
    return 0;
}

// Integer and real quotients keep the receiving element's form and attributes.
struct dividerules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        using namespace ET;
        if constexpr (L == INTEGER && R == INTEGER) {
            double q = static_cast<double>(l.value.integer) / static_cast<double>(rt.value.integer);
            *s.opflops += deliverquotient(r, q);
            return 0;
        } else if constexpr (L <= REAL && R <= REAL) {
            double a, b;
            loadcomponents<L>(l, &a);
            loadcomponents<R>(rt, &b);
            r.value.real = std::isnan(a) && std::isnan(b) ? 1.0 : a / b;
            r.element_type = REAL;
            *s.opflops += 1;
            return 0;
        } else {
            return hypercomplexquotient<L, R>(r, l, rt, s);
        }
    }
};

constexpr ruletable dividetable() {
    using namespace ET;
    ruletable t = numerictable<dividerules>();
    restrictunicode(t);
    return t;
}

} // namespace

constexpr dyadicmember dividemember = listedmember({.word = Op::DIVIDE,
                                                    .refused = ISADDRESS | HASASCII | HASUNICODE,
                                                    .rules = dividetable(),
                                                    .loops = numericloops<dividerules>(),
                                                    .arithmetic = true});

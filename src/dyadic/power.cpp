// POWER and ROOT: the element rules of the power, the base left and the
// exponent right, and of the root, the radicand left and the degree right;
// the dispatcher does the rest.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "mathroutines.h"
#include "opcodenames.h"
#include "powerlog.h"
#include "products.h"

namespace {

constexpr double ONETHIRD = 1.0 / 3.0; // CBRT's exponent, compared exactly

// m(cos phi + i sin phi), its cosine and sine trimmed.
void polarresult(element &r, double m, double phi) {
    complexresult(r, m * trimmed(std::cos(phi)), m * trimmed(std::sin(phi)));
}

void realresult(element &r, double v) {
    r.element_type = ET::REAL;
    r.value.real = v;
}

// A real exponent of a real base: the cube root for 1/3, also of a negative
// base; the principal complex value for a negative base and an exponent with
// a fraction; the square root for 0.5. Returns true for a complex result.
bool realpower(element &r, double base, double exponent) {
    if (exponent == ONETHIRD) {
        realresult(r, std::cbrt(base));
    } else if (base < 0 && exponent != std::floor(exponent)) {
        polarresult(r, std::exp(exponent * std::log(std::fabs(base))), exponent * std::numbers::pi);
        return true;
    } else if (exponent == 0.5) {
        realresult(r, std::sqrt(base));
    } else {
        realresult(r, std::pow(base, exponent));
    }
    return false;
}

// 2 to an integer power up to 30 exactly, without pow.
double poweroftwo(int64_t exponent) { return std::ldexp(1.0, static_cast<int>(std::max<int64_t>(exponent, -1100))); }

// A complex base or exponent: the exponential of log(base) times the
// exponent, the terms with parts that an operand lacks left out.
template <int32_t L, int32_t R> void complexpower(element &r, const element &l, const element &rt, pairstate &s) {
    double z[2], e[8];
    logarithmparts<L>(l, z);
    loadcomponents<R>(rt, e);
    if constexpr (L == ET::COMPLEX && R == ET::COMPLEX) {
        polarresult(r, std::exp(z[0] * e[0] - z[1] * e[1]), z[0] * e[1] + z[1] * e[0]);
        *s.opflops += 18;
    } else if constexpr (L == ET::COMPLEX) {
        polarresult(r, std::exp(e[0] * z[0]), e[0] * z[1]);
        *s.opflops += 14;
    } else {
        polarresult(r, std::exp(z[0] * e[0]), z[0] * e[1]);
        *s.opflops += 8;
    }
}

struct powerrules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        using namespace ET;
        if constexpr (L >= QUATERNION || R >= QUATERNION) {
            return refusehypercomplex<L, R>(s);
        } else if constexpr (L == COMPLEX || R == COMPLEX) {
            complexpower<L, R>(r, l, rt, s); // form and attributes kept
            return 0;
        } else {
            // A right single operand (a fixed exponent) costs nothing for a
            // real result; its attributes stay with the receiving element.
            double a[8], b[8];
            loadcomponents<L>(l, a);
            loadcomponents<R>(rt, b);
            bool shortcut = L == INTEGER && R == INTEGER && l.value.integer == 2 && rt.value.integer <= 30;
            bool complex = false;
            if (shortcut)
                realresult(r, poweroftwo(rt.value.integer));
            else if constexpr (R == INTEGER)
                realresult(r, std::pow(a[0], b[0]));
            else
                complex = realpower(r, a[0], b[0]);
            *s.opflops += complex ? 9 : shortcut || s.rightsingle ? 0 : 1;
            if ((L == INTEGER && R == INTEGER) || (!(L == REAL && R == REAL) && !s.rightsingle)) {
                r.form = Form::NUMBER;
                r.attributes = (s.rightsingle ? rt : l).attributes & WITHOUTRPREFIX;
            }
            return 0;
        }
    }
};

// The root of degree d is the power 1 / d: the reciprocal of the right
// element as RECIPROCAL makes it (so that a degree of 3 takes the cube root),
// then the power's rule.
struct rootrules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        using namespace ET;
        if constexpr (L >= QUATERNION || R >= QUATERNION) {
            return refusehypercomplex<L, R>(s);
        } else {
            double d[8];
            loadcomponents<R>(rt, d);
            element exponent = rt;
            exponent.attributes &= WITHOUTRPREFIX;
            if constexpr (R == COMPLEX) {
                const double one[2] = {1, 0};
                *s.opflops += complexquotient(d, one, d);
                complexresult(exponent, d[0], d[1]);
                return powerrules::pair<L, COMPLEX>(r, l, exponent, s);
            } else {
                realresult(exponent, 1.0 / d[0]);
                *s.opflops += 1;
                return powerrules::pair<L, REAL>(r, l, exponent, s);
            }
        }
    }
};

} // namespace

constexpr dyadicmember powermember = listedmember({.word = Op::POWER,
                                                   .refused = ISADDRESS | HASASCII | HASUNICODE,
                                                   .rules = numerictable<powerrules>(),
                                                   .loops = numericloops<powerrules>(),
                                                   .arithmetic = true,
                                                   .folds = numberfolds<powerrules>()});
constexpr dyadicmember rootmember = listedmember({.word = Op::ROOT,
                                                  .refused = ISADDRESS | HASASCII | HASUNICODE,
                                                  .rules = numerictable<rootrules>(),
                                                  .loops = numericloops<rootrules>(),
                                                  .arithmetic = true,
                                                  .folds = numberfolds<rootrules>()});

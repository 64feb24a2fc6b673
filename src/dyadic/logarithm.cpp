// LOGARITHM: the element rules of the logarithm of the left operand to the
// base of the right one; the dispatcher does the rest. Every result keeps
// the receiving element's form and attributes.
#include "powerlog.h"

namespace {

struct logarithmrules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        using namespace ET;
        if constexpr (L >= QUATERNION || R >= QUATERNION) {
            return refusehypercomplex<L, R>(s);
        } else {
            double x[2], y[2]; // log L = x[0] + i x[1], log R = y[0] + i y[1]
            logarithmparts<L>(l, x);
            logarithmparts<R>(rt, y);
            if constexpr (L != COMPLEX && R != COMPLEX) {
                r.element_type = REAL;
                r.value.real = x[0] / y[0];
                *s.opflops += 3;
            } else if constexpr (R != COMPLEX) {
                complexresult(r, x[0] / y[0], x[1] / y[0]);
                *s.opflops += 15;
            } else {
                // the complex quotient, the terms of an imaginary part L lacks left out
                double d = y[0] * y[0] + y[1] * y[1];
                if constexpr (L == COMPLEX) {
                    complexresult(r, (x[0] * y[0] + x[1] * y[1]) / d, (x[1] * y[0] - x[0] * y[1]) / d);
                    *s.opflops += 25;
                } else {
                    complexresult(r, x[0] * y[0] / d, -x[0] * y[1] / d);
                    *s.opflops += 13;
                }
            }
            return 0;
        }
    }
};

} // namespace

constexpr dyadicmember logarithmmember = listedmember({.word = Op::LOGARITHM,
                                                       .refused = ISADDRESS | HASASCII | HASUNICODE,
                                                       .rules = numerictable<logarithmrules>(),
                                                       .loops = numericloops<logarithmrules>(),
                                                       .arithmetic = true,
                                                       .folds = numberfolds<logarithmrules>()});

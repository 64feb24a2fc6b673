// BINOMIAL: the element rules of the generalised binomial coefficient, the
// right operand over the left one; the dispatcher does the rest. Complex
// coefficients pass "#CT" to the complex gamma function as its tolerance.
// A coefficient the routines find undefined (40) or too close to a pole of
// the gamma function (130) is an error, as for FACTORIAL.
#include "mathroutines.h"
#include "powerlog.h"

namespace {

struct binomialrules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        using namespace ET;
        if constexpr (L >= QUATERNION || R >= QUATERNION) {
            return refusehypercomplex<L, R>(s);
        } else {
            double k[8] = {}, n[8] = {}; // the imaginary part of a real operand is 0
            loadcomponents<L>(l, k);
            loadcomponents<R>(rt, n);
            if constexpr (L != COMPLEX && R != COMPLEX) {
                r.element_type = REAL;
                r.value.real = binom(k[0], n[0]);
                r.form = Form::NUMBER;
                r.attributes = 0;
            } else {
                double c[2];
                binomC(k, n, c, s.tolerance);
                complexresult(r, c[0], c[1]);
                bool number = L == COMPLEX && R == COMPLEX ? !s.rightsingle : s.leftsingle;
                if (number) {
                    r.form = Form::NUMBER;
                    r.attributes = 0;
                }
            }
            return aplerr == 40 || aplerr == 130 ? aplerr : 0;
        }
    }
};

} // namespace

constexpr dyadicmember binomialmember = listedmember({.word = Op::BINOMIAL,
                                                      .refused = ISADDRESS | HASASCII | HASUNICODE,
                                                      .readstolerance = true,
                                                      .rules = numerictable<binomialrules>(),
                                                      .loops = numericloops<binomialrules>(),
                                                      .arithmetic = true,
                                                      .folds = numberfolds<binomialrules>()});

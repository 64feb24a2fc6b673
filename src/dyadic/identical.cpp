// IDENTICAL and NOTIDENTICAL: exact equality element by element, across
// numeric types, without the comparison tolerance; a NaN is identical to a NaN.
#include <cmath>

#include "dyadic.h"

namespace {

int isident(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// What IDENTICAL counts for a pair of numeric types (NOTIDENTICAL counts nothing).
constexpr double identityflops(int32_t l, int32_t r) {
    int32_t wide = l > r ? l : r, narrow = l > r ? r : l;
    switch (wide) {
    case ET::INTEGER:
        return 0;
    case ET::REAL:
        return 1;
    case ET::COMPLEX:
        return narrow == ET::COMPLEX ? 0 : 2;
    case ET::QUATERNION:
        return narrow == ET::QUATERNION ? 0 : 4;
    default:
        return 8;
    }
}

template <bool NEGATED> struct identityrules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        if constexpr (L == ET::ASCII && R == ET::ASCII) {
            booleanresult(r, (l.value.ascii == rt.value.ascii) != NEGATED);
        } else if constexpr ((L == ET::UNICODE && ischaracter(R)) || (R == ET::UNICODE && ischaracter(L))) {
            return 994;
        } else if constexpr (ischaracter(L) || ischaracter(R)) {
            return 162; // a character against a number
        } else if constexpr (L == ET::INTEGER && R == ET::INTEGER) {
            booleanresult(r, (l.value.integer == rt.value.integer) != NEGATED);
        } else {
            // the components the narrower type lacks count as 0
            double a[8] = {}, b[8] = {};
            loadcomponents<L>(l, a);
            loadcomponents<R>(rt, b);
            constexpr int n = components(L > R ? L : R);
            bool same = true;
            for (int k = 0; k < n; k++)
                same = same && isident(a[k], b[k]);
            booleanresult(r, same != NEGATED);
            if constexpr (!NEGATED)
                *s.opflops += identityflops(L, R);
        }
        return 0;
    }
};

template <bool NEGATED> constexpr dyadicmember identitymember(uint16_t word) {
    return listedmember({.word = word,
                         .refused = ISADDRESS,
                         .rules = charactertable<identityrules<NEGATED>>(),
                         .loops = characterloops<identityrules<NEGATED>>(),
                         .folds = numberfolds<identityrules<NEGATED>>(),
                         .reducescharacters = true});
}

} // namespace

constexpr dyadicmember identicalmember = identitymember<false>(Op::IDENTICAL);
constexpr dyadicmember notidenticalmember = identitymember<true>(Op::NOTIDENTICAL);

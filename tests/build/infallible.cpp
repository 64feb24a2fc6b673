// Compiled, not run, by the tests build.infallible-*: a member whose line's
// infallible column names an element type it refuses must stop the build,
// and the same members with their rules whole must build. WRONG chooses the
// fault: 1 a monadic member without a rule for reals, 2 a dyadic member that
// refuses integers (17), 3 a dyadic member without a rule for integer and
// real; 0 none of them.
#include "dyadic.h"
#include "monadic.h"

namespace {

int anyelement(element &out, const element &in, monadicstate &) {
    out = in;
    return 0;
}

struct anypair {
    template <int32_t L, int32_t R> static int pair(element &r, const element &, const element &, pairstate &) {
        r.form = Form::NUMBER;
        return 0;
    }
};

#if WRONG == 1
constexpr monadictable rules = numbertable(anyelement, nullptr, anyelement);
#else
constexpr monadictable rules = numbertable(anyelement, anyelement, anyelement);
#endif
// NEGATIVE's line says it cannot fail on integers, reals, complex numbers and quaternions.
[[maybe_unused]] constexpr monadicmember negatives = memberof<rules>({.word = Op::NEGATIVE});

constexpr ruletable pairs() {
    ruletable t = numerictable<anypair>();
    if (WRONG == 3)
        t[ET::INTEGER][ET::REAL] = nullptr;
    return t;
}
// So does ADD's.
[[maybe_unused]] constexpr dyadicmember sums =
    listedmember({.word = Op::ADD, .refused = ISADDRESS | HASASCII | (WRONG == 2 ? HASINTEGER : 0), .rules = pairs()});

} // namespace

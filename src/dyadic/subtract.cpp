// SUBTRACT: the element rules of the difference; the dispatcher does the rest.
#include "dyadic.h"

namespace {

struct subtractrules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        if constexpr (L == ET::INTEGER && R == ET::INTEGER) {
            int64_t d;
            // When the 64-bit difference overflows, both operands are converted to doubles and
            // subtracted there, so the result becomes a real; for example, the lowest integer
            // minus 1 gives about -9.22e18.
            if (__builtin_sub_overflow(l.value.integer, rt.value.integer, &d)) {
                r.element_type = ET::REAL;
                r.value.real = static_cast<double>(l.value.integer) - static_cast<double>(rt.value.integer);
            } else {
                deliverexact(r, d);
            }
            // An integer pair always gives a NUMBER with no attributes, whether or not it
            // overflowed; other pairs take their form from additiveform.
            r.form = Form::NUMBER;
            r.attributes = 0;
            return 0;
        } else {
            constexpr int32_t T = L > R ? L : R;
            constexpr int nl = components(L), nr = components(R);
            // components the left operand lacks are the right one's negated
            if (int code = componentwise<L, R>(
                    r, l, rt, [](double x, double y) { return x - y; }, [](double x) { return x; },
                    [](double y) { return -y; }))
                return code;
            additiveform<L, R>(r, l, rt, false);
            // Octonion minus octonion counts 8 operations. Otherwise a complex or octonion result
            // counts the smaller component count: complex minus real counts 1. Real and quaternion
            // results add nothing here.
            if constexpr (T == ET::OCTONION && R == ET::OCTONION)
                *s.opflops += 8;
            else if constexpr (T == ET::COMPLEX || T == ET::OCTONION)
                *s.opflops += nl < nr ? nl : nr;
            return 0;
        }
    }
};

} // namespace

constexpr dyadicmember subtractmember = listedmember({.word = Op::SUBTRACT,
                                                      .refused = ISADDRESS | HASASCII | HASUNICODE,
                                                      .rules = numerictable<subtractrules>(),
                                                      .loops = numericloops<subtractrules>()});

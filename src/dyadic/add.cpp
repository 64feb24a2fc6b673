// ADD: the element rules of the sum; the dispatcher does the rest.
#include "dyadic.h"

namespace {

bool exactdouble(int64_t v) { return v >= -(int64_t{1} << 53) && v <= int64_t{1} << 53; }

struct addrules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        if constexpr (L == ET::INTEGER && R == ET::INTEGER) {
            // The sum in doubles; integers within 2^53 are doubles exactly, so
            // their sum in 64 bits rounds to the same double, and costs less.
            int64_t a = l.value.integer, b = rt.value.integer;
            if (exactdouble(a) && exactdouble(b))
                *s.opflops += deliverexact(r, a + b);
            else
                *s.opflops += deliverinteger(r, static_cast<double>(a) + static_cast<double>(b));
            r.form = Form::NUMBER;
            r.attributes = 0;
            return 0;
        } else {
            constexpr int nl = components(L), nr = components(R);
            auto same = [](double x) { return x; };
            if (int code = componentwise<L, R>(
                    r, l, rt, [](double x, double y) { return leftnan(x + y, x); }, same, same))
                return code;
            additiveform<L, R>(r, l, rt, s.intoright);
            *s.opflops += nl < nr ? nl : nr;
            return 0;
        }
    }
};

} // namespace

constexpr dyadicmember addmember = listedmember({.word = Op::ADD,
                                                 .refused = ISADDRESS | HASASCII | HASUNICODE,
                                                 .rules = numerictable<addrules>(),
                                                 .loops = numericloops<addrules>(),
                                                 .reduces = reducefold::left});

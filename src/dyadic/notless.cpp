// NOTLESS: 0 where the left element lies below the right one by more than the
// tolerance: the complement of LESS, also for a NaN difference.
#include "comparison.h"

namespace {

struct notlesstest {
    static constexpr double testflops = 0;
    template <class T> static bool exact(T a, T b) { return a >= b; }
    static bool tolerant(double d, double t) { return d >= 0 || t >= -d; }
};

} // namespace

constexpr dyadicmember notlessmember =
    comparison::comparisonmember<comparison::orderrules<notlesstest>>(notless, vec_notless);

void notless(point **sp, point *instr, point *quads, int8_t copyflag) {
    dyadic(notlessmember, sp, instr, quads, copyflag);
}

void vec_notless(point **target, point *instr, point *quads, int k) {
    dyadickernel(notlessmember, target, instr, quads, k);
}

// NOTGREATER: 0 where the left element lies above the right one by more than the
// tolerance: the complement of GREATER, also for a NaN difference.
#include "comparison.h"

namespace {

struct notgreatertest {
    static constexpr double testflops = 0;
    template <class T> static bool exact(T a, T b) { return a <= b; }
    static bool tolerant(double d, double t) { return d <= 0 || t >= d; }
};

} // namespace

constexpr dyadicmember notgreatermember =
    comparison::comparisonmember<comparison::orderrules<notgreatertest>>(notgreater, vec_notgreater);

void notgreater(point **sp, point *instr, point *quads, int8_t copyflag) {
    dyadic(notgreatermember, sp, instr, quads, copyflag);
}

void vec_notgreater(point **target, point *instr, point *quads, int k) {
    dyadickernel(notgreatermember, target, instr, quads, k);
}

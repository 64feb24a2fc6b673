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
    comparison::comparisonmember<comparison::orderrules<notgreatertest>>(Op::NOTGREATER);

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

constexpr dyadicmember notlessmember = comparison::comparisonmember<comparison::orderrules<notlesstest>>(Op::NOTLESS);

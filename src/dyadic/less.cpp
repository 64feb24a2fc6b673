// LESS: 1 where the left element lies below the right one by more than the
// tolerance. A NaN difference passes both tests and gives 1.
#include "comparison.h"

namespace {

struct lesstest {
    static constexpr double testflops = 3; // the difference and its two tests
    template <class T> static bool exact(T a, T b) { return a < b; }
    static bool tolerant(double d, double t) { return !(d >= 0) && !(t >= -d); }
};

} // namespace

constexpr dyadicmember lessmember = comparison::comparisonmember<comparison::orderrules<lesstest>>(Op::LESS);

// GREATER: 1 where the left element lies above the right one by more than the
// tolerance. A NaN difference passes both tests and gives 1.
#include "comparison.h"

namespace {

struct greatertest {
    static constexpr double testflops = 0;
    template <class T> static bool exact(T a, T b) { return a > b; }
    static bool tolerant(double d, double t) { return !(d <= 0) && !(t >= d); }
};

} // namespace

constexpr dyadicmember greatermember = comparison::comparisonmember<comparison::orderrules<greatertest>>(
    Op::GREATER, comparison::characterrefusal, reducefold::left);

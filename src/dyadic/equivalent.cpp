// EQUIVALENT and NOTEQUIVALENT: exact Booleans for characters and integers;
// for other numbers 1 minus their distance (EQUIVALENT) or the distance
// itself (NOTEQUIVALENT) when it is below the tolerance and below 1, else 0
// or 1.
#include "comparison.h"

namespace {

using namespace comparison;

// A degree lies within 0..1 whatever the tolerance: a distance of 1 or more
// is no equality at all.
inline bool within(double d, double t) { return d < t && d < 1; }

struct equivalentdegree {
    static bool exact(bool equal) { return equal; }
    static double degree(double d, double t) { return within(d, t) ? 1 - d : 0; }
};

struct notequivalentdegree {
    static bool exact(bool equal) { return !equal; }
    static double degree(double d, double t) { return within(d, t) ? d : 1; }
};

// NOTEQUIVALENT compares no octonions: 994, but for two arrays on the
// homogeneous path 162 unless the left one meets an integer.
int notequivalentrefusal(int32_t lt, int32_t rt, const pairstate &s) {
    if (!isnumber(lt) || !isnumber(rt))
        return characterrefusal(lt, rt, s);
    if ((s.order & (HOMOGENEOUS | TWOARRAYS)) == (HOMOGENEOUS | TWOARRAYS))
        return rt == ET::INTEGER ? 994 : 162;
    return 994;
}

using equivalentrules = equivalencerules<equivalentdegree>;
using notequivalentrules = equivalencerules<notequivalentdegree>;

} // namespace

constexpr dyadicmember equivalentmember = comparisonmember<equivalentrules>(Op::EQUIVALENT);

constexpr dyadicmember notequivalentmember =
    comparisonmember<notequivalentrules, false>(Op::NOTEQUIVALENT, notequivalentrefusal);

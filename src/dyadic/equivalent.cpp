// EQUIVALENT and NOTEQUIVALENT: exact Booleans for characters and integers;
// for other numbers 1 minus their distance (EQUIVALENT) or the distance
// itself (NOTEQUIVALENT) when it is below the tolerance, else 0 or 1.
#include "comparison.h"

namespace {

using namespace comparison;

struct equivalentdegree {
    static bool exact(bool equal) { return equal; }
    static double degree(double d, double t) { return d < t ? 1 - d : 0; }
};

struct notequivalentdegree {
    static bool exact(bool equal) { return !equal; }
    static double degree(double d, double t) { return d < t ? d : 1; }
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

constexpr dyadicmember equivalentmember = comparisonmember<equivalentrules>(equivalent, vec_equivalent);

constexpr dyadicmember notequivalentmember =
    comparisonmember<notequivalentrules, false>(notequivalent, vec_notequivalent, notequivalentrefusal);

void equivalent(point **sp, point *instr, point *quads, int8_t copyflag) {
    dyadic(equivalentmember, sp, instr, quads, copyflag);
}

void vec_equivalent(point **target, point *instr, point *quads, int k) {
    dyadickernel(equivalentmember, target, instr, quads, k);
}

void notequivalent(point **sp, point *instr, point *quads, int8_t copyflag) {
    dyadic(notequivalentmember, sp, instr, quads, copyflag);
}

void vec_notequivalent(point **target, point *instr, point *quads, int k) {
    dyadickernel(notequivalentmember, target, instr, quads, k);
}

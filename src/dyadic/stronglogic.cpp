// STRONGAND, STRONGOR, STRONGNAND and STRONGNOR: the bounded conjunction
// max(0, p + q - 1) and disjunction min(1, p + q) of truth degrees and their
// complements. A NaN sum passes the bound of the conjunction and meets that
// of the disjunction.
#include "logic.h"

namespace {

constexpr double conjunction(double p, double q) {
    double s = p + q - 1;
    return s < 0 ? 0 : s;
}
constexpr double disjunction(double p, double q) {
    double s = p + q;
    return s < 1 ? s : 1;
}

struct strongandword : logic::strongword {
    static constexpr double combine(double p, double q) { return conjunction(p, q); }
};

struct strongorword : logic::strongword {
    static constexpr double combine(double p, double q) { return disjunction(p, q); }
};

struct strongnandword : logic::strongword {
    static constexpr double combine(double p, double q) { return 1 - conjunction(p, q); }
};

struct strongnorword : logic::strongword {
    static constexpr double combine(double p, double q) { return 1 - disjunction(p, q); }
};

} // namespace

constexpr dyadicmember strongandmember = logic::member<strongandword>(Op::STRONGAND);
constexpr dyadicmember strongormember = logic::member<strongorword>(Op::STRONGOR);
constexpr dyadicmember strongnandmember = logic::member<strongnandword>(Op::STRONGNAND);
constexpr dyadicmember strongnormember = logic::member<strongnorword>(Op::STRONGNOR);

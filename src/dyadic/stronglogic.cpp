// STRONGAND, STRONGOR, STRONGNAND and STRONGNOR: the bounded conjunction
// max(0, p + q - 1) and disjunction min(1, p + q) of truth degrees and their
// complements. A NaN sum passes the bound of the conjunction and meets that
// of the disjunction.
#include "logic.h"

namespace {

double conjunction(double p, double q) {
    double s = p + q - 1;
    return s < 0 ? 0 : s;
}
double disjunction(double p, double q) {
    double s = p + q;
    return s < 1 ? s : 1;
}

struct strongandword : logic::strongword {
    static double combine(double p, double q) { return conjunction(p, q); }
};

struct strongorword : logic::strongword {
    static double combine(double p, double q) { return disjunction(p, q); }
};

struct strongnandword : logic::strongword {
    static double combine(double p, double q) { return 1 - conjunction(p, q); }
};

struct strongnorword : logic::strongword {
    static double combine(double p, double q) { return 1 - disjunction(p, q); }
};

} // namespace

constexpr dyadicmember strongandmember = logic::member<strongandword>(strongand, vec_strongand);
constexpr dyadicmember strongormember = logic::member<strongorword>(strongor, vec_strongor);
constexpr dyadicmember strongnandmember = logic::member<strongnandword>(strongnand, vec_strongnand);
constexpr dyadicmember strongnormember = logic::member<strongnorword>(strongnor, vec_strongnor);

void strongand(point **sp, point *instr, point *quads, int8_t copyflag) {
    dyadic(strongandmember, sp, instr, quads, copyflag);
}
void strongor(point **sp, point *instr, point *quads, int8_t copyflag) {
    dyadic(strongormember, sp, instr, quads, copyflag);
}
void strongnand(point **sp, point *instr, point *quads, int8_t copyflag) {
    dyadic(strongnandmember, sp, instr, quads, copyflag);
}
void strongnor(point **sp, point *instr, point *quads, int8_t copyflag) {
    dyadic(strongnormember, sp, instr, quads, copyflag);
}

void vec_strongand(point **target, point *instr, point *quads, int k) {
    dyadickernel(strongandmember, target, instr, quads, k);
}
void vec_strongor(point **target, point *instr, point *quads, int k) {
    dyadickernel(strongormember, target, instr, quads, k);
}
void vec_strongnand(point **target, point *instr, point *quads, int k) {
    dyadickernel(strongnandmember, target, instr, quads, k);
}
void vec_strongnor(point **target, point *instr, point *quads, int k) {
    dyadickernel(strongnormember, target, instr, quads, k);
}

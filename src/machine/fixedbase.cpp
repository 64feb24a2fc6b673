// The words of a fixed operand (fixedoperand.h): each puts its constant beside
// its argument and runs its dyadic word on the pair, all in its one record,
// so that every word that takes, skips, folds, traces or steps a record takes
// the whole word.
#include <iterator>
#include <utility>

#include "dyadic.h"
#include "fixedoperand.h"
#include "machinewords.h"

namespace {

// The constants, one never-counted block each, made at their first use: the
// dyadic word never computes into the block of its constant, and no call
// makes one.
struct constantblock {
    blockheader h{-1, sizeof(element)};
    element e{};
};
constantblock constants[std::size(fixedoperands)];

point constantof(const fixedoperand &f) {
    constantblock &c = constants[&f - fixedoperands];
    if (c.e.element_type == 0)
        c.e = fixedelement(f);
    point p{};
    p.flags = ISSCALAR | hasbit(c.e.element_type);
    p.elements = 1;
    p.last = 0;
    p.data_pointer = &c.e;
    return p;
}

} // namespace

outcome fixedoperandword(activation &a, point *instr) {
    if (a.sp->flags & ISEMPTY) // an empty argument is its own result, as beside any operand
        return outcome::next;
    const fixedoperand &f = *fixedoperandof(instr->opcode);
    if (!pushpoint(a, constantof(f), instr))
        return outcome::error;
    if (f.below)
        std::swap(a.sp[0], a.sp[-1]);
    dyadic(*dyadicmemberof(f.runs), &a.sp, instr, a.quads, 0);
    return outcome::next;
}

// The words of fixed base (POW2, POWE, POW10, LD, LOG10): each puts a
// constant beside its argument and runs POWER or LOGARITHM on the pair.
#include <numbers>

#include "arraywords.h"
#include "machinewords.h"
#include "opcodenames.h"
#include "scalar.h"

namespace {

// The real scalar constant of a fixed-base word.
point realscalar(double v) {
    point p = newscalar(ET::REAL, Form::NUMBER, HASREAL);
    elems(&p)->value.real = v;
    return p;
}

} // namespace

// POW2, POWE, POW10: the base below the argument, raised to it.
outcome powerofbase(activation &a, point *instr) {
    int op = instr->opcode;
    if (!pushpoint(a, point{}, instr))
        return outcome::error;
    a.sp[0] = a.sp[-1];
    a.sp[-1] = realscalar(op == Op::POW2 ? 2.0 : op == Op::POWE ? std::numbers::e : 10.0);
    power(&a.sp, instr, a.quads, 0);
    return outcome::next;
}

// LD, LOG10: the argument's logarithm to the base above it.
outcome logarithmofbase(activation &a, point *instr) {
    if (!pushpoint(a, point{}, instr))
        return outcome::error;
    *a.sp = realscalar(instr->opcode == Op::LD ? 2.0 : 10.0);
    logarithm(&a.sp, instr, a.quads, 0);
    return outcome::next;
}

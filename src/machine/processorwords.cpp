// SEED, RANDOMISE, PARALLEL and SERIAL: the random generators and how many
// processors share element-wise work, from which size on.
#include <cstdio>

#include "coprocessor.h"
#include "exception.h"
#include "globals.h"
#include "machinewords.h"
#include "mathroutines.h"

namespace {
bool single(const point *p, uint32_t types) {
    return (p->flags & (ISSCALAR | ISONEELEMENT)) && (p->flags & types) && p->data_pointer;
}

// The integer of a single-element integer value, or of its first element.
int64_t integerof(const point *p) {
    const element &e = elems(p)[0];
    return e.element_type == ET::INTEGER ? e.value.integer : 0;
}
} // namespace

outcome seedword(activation &a, point *instr) {
    if (!single(a.sp, HASINTEGER | HASREAL)) {
        return refuse(a, 850, instr);
    }
    SEED_PRNGS(a.cpu, &prngs_seed, seedof(a.sp));
    seedcoprocessors(instr, a.sp);
    discard(a);
    return outcome::next;
}

outcome randomiseword(activation &a, point *instr) {
    seedcoprocessors(instr, nullptr);
    SEED_PRNGS(a.cpu, &prngs_seed, -1);
    return outcome::next;
}

outcome parallelword(activation &a, point *instr) {
    if (!single(a.sp, HASINTEGER)) {
        return refuse(a, 202, instr);
    }
    if (setparallel(integerof(a.sp))) {
        fprintf(stderr, "WARNING: 204 - requested more than started processors (%ld):", static_cast<long>(started));
        exception(204, &a.sp, instr);
    }
    discard(a);
    return outcome::next;
}

outcome serialword(activation &a, point *instr) {
    if (!single(a.sp, HASINTEGER)) {
        return refuse(a, 203, instr);
    }
    setserial(static_cast<uint32_t>(static_cast<uint64_t>(integerof(a.sp))));
    discard(a);
    return outcome::next;
}

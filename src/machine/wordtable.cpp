// The word table, and the words the run loop provides itself: the routine of
// every opcode, generated from the opcode list, with thin wrappers for the
// routines that take the stack rather than the activation.
#include <type_traits>

#include "coprocessor.h"
#include "dyadic.h"
#include "exception.h"
#include "globals.h"
#include "machinewords.h"
#include "monadic.h"
#include "scalar.h"
#include "structural.h"
#include "trace.h"
#include "wordtable.h"

outcome nothingword(activation &, point *) { return outcome::next; }

outcome notprovided(activation &a, point *instr) { return refuse(a, 993, instr); }

outcome positionword(activation &a, point *instr) { return refuse(a, 994, instr); }

outcome returnword(activation &, point *) { return outcome::leave; } // RETURN and FUNCTIONEND

outcome reshapeword(activation &a, point *instr) {
    if (reshape(a.sp - 1, a.sp, instr))
        return outcome::error;
    *a.sp = point{}; // reshape has released what the extents owned
    a.sp--;
    operations += a.sp->elements;
    return outcome::next;
}

outcome noopword(activation &, point *instr) {
    if (instr->data_pointer)
        operators--; // a comment is not counted
    else
        operations += 1;
    return outcome::next;
}

outcome endprocessword(activation &a, point *instr) {
    if (a.level > 0)
        return outcome::end;
    if (steplevel == 0) // typed at the step prompt it ends only the inspection
        endcoprocessors();
    exception(999, &a.sp, instr); // ends the run through the recovery point
    return outcome::end;
}

outcome groupword(activation &a, point *instr) {
    group(&a.sp, instr); // refused: it does not return
}

namespace {

// A routine on the stack (it reports its own errors and goes on) as a word.
template <void (*routine)(point **, point *, point *)> outcome onstack(activation &a, point *instr) {
    routine(&a.sp, instr, a.quads);
    return outcome::next;
}

} // namespace

outcome intervalword(activation &a, point *instr) { return onstack<interval>(a, instr); }
outcome enasciiword(activation &a, point *instr) { return onstack<enascii>(a, instr); }
outcome deasciiword(activation &a, point *instr) { return onstack<deascii>(a, instr); }
outcome encapsulateword(activation &a, point *instr) { return onstack<encapsulate>(a, instr); }
outcome decapsulateword(activation &a, point *instr) { return onstack<decapsulate>(a, instr); }
outcome reduceword(activation &a, point *instr) { return onstack<reduce>(a, instr); }
outcome reducelastaxisword(activation &a, point *instr) { return onstack<reducelastaxis>(a, instr); }

namespace {

// A monadic scalar word on the top point. FLOOR, CEILING and TRUNCATE leave
// integers as they are (not those nested in a value: their own elements may
// be reals); PROBABLY, ROLL and RANDOM make a value that depends on the
// random generator; the words that draw are handed the main thread's state.
template <class F> outcome monadicword(const monadicmember &m, F whole, activation &a, point *instr) {
    point *arg = a.sp;
    if (m.keepsintegers) {
        if (processors > 1) // slices still to come may add types to the flags tested
            wait_for_coprocessors(nullptr, 0);
        if ((arg->flags & (HASINTEGER | COMPLEXED | STRUCTURED)) == HASINTEGER)
            return outcome::next;
    }
    if (m.marksprobable)
        arg->flags |= ISPROBABLE;
    if constexpr (std::is_invocable_v<F, point *, point *, point *, int8_t, int64_t *>)
        whole(arg, instr, a.quads, 0, &prngs_seed);
    else
        whole(arg, instr, a.quads, 0);
    return outcome::next;
}

// Each row's routine at its number; a scalar word's row gets its family's
// call of the member its line names.
constexpr std::array<wordhandler, OPCODES> buildhandlers() {
    std::array<wordhandler, OPCODES> t{};
    for (wordhandler &h : t)
        h = &notprovided; // a number no row has
#define X(num, name, cls, a, b, h) t[num] = OSTREL_HANDLER(h);
    OSTREL_MACHINEWORDS(X)
#undef X
#define X(num, op, cls, key1, key2, family, member, whole, ...)                                                \
    OSTREL_FAMILY(MONADIC, family,                                                                             \
                  t[num] = [](activation &a, point *instr) { return monadicword(member, whole, a, instr); };)   \
    OSTREL_FAMILY(FIXEDBASE, family, t[num] = &whole;)                                                         \
    OSTREL_FAMILY(DYADIC, family, t[num] = [](activation &a, point *instr) {                                  \
        dyadic(member, &a.sp, instr, a.quads, 0);                                                              \
        return outcome::next;                                                                                  \
    };)
    OSTREL_SCALARS(X)
#undef X
    return t;
}

} // namespace

constinit const std::array<wordhandler, OPCODES> wordhandlers = buildhandlers();

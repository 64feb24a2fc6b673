// The word table: the record of every opcode, made from the opcode list at
// compile time.
#include <type_traits>

#include "coprocessor.h"
#include "dyadic.h"
#include "machinewords.h"
#include "monadic.h"
#include "opcodes.h"
#include "scalar.h"
#include "wordtable.h"

namespace {

// The marks of the handler column. A mark is told from a routine's name by
// pasting: OSTREL_MARK_<column> is a macro for a mark, a plain name for a routine.
// (probe, what it stands for)
#define OSTREL_MARK_NOTHING ~, &nothingword
#define OSTREL_MARK_NOTPROVIDED ~, &notprovided
#define OSTREL_PICKVALUE(...) OSTREL_PICKVALUE_(__VA_ARGS__, ~)
#define OSTREL_PICKVALUE_(probe, value, ...) value
// A column's routine (its address), or what its mark stands for.
#define OSTREL_HANDLER(h) OSTREL_PICKVALUE(OSTREL_MARK_##h, &h)

// A slice kernel of either family, called with the fields of the job.
template <auto Kernel> void slicekernelof(int k) {
    const job &j = to_coprocessors;
    using K = decltype(Kernel);
    if constexpr (std::is_invocable_v<K, point **, point *, point *, int>) {
        point *target = j.target;
        Kernel(&target, j.instr, j.quads, k);
    } else if constexpr (std::is_invocable_v<K, point *, point *, point *, int, int64_t *>) {
        Kernel(j.target, j.instr, j.quads, k, &thread_seed);
    } else {
        Kernel(j.target, j.instr, j.quads, k);
    }
}

// A row's name, class and address code; it fails the build when its number
// is another row's already (a throw is no constant expression).
constexpr void describe(std::array<opcodeinfo, OPCODES> &t, std::array<bool, OPCODES> &numbered, int num,
                        const char *name, uint8_t cls, char a, char b) {
    if (numbered[num])
        throw "opcode: its number is another row's already";
    numbered[num] = true;
    opcodeinfo &w = t[num];
    w.typeclass = cls;
    w.address[0] = a;
    w.address[1] = b;
    for (unsigned k = 0; name[k]; k++)
        w.name[k] = name[k];
}

constexpr std::array<opcodeinfo, OPCODES> buildtable() {
    std::array<opcodeinfo, OPCODES> t{};
    std::array<bool, OPCODES> numbered{};
    for (opcodeinfo &w : t)
        w.run = &notprovided; // a number no row has
#define X(num, name, cls, a, b, ...) \
    static_assert(num >= 0 && num <= UINT16_MAX, "opcode " #name ": its number must fit a record's opcode field"); \
    static_assert(sizeof(#name) <= 32, "opcode " #name ": a name has at most 31 characters"); \
    describe(t, numbered, num, #name, TypeClass::cls, a, b);
    OSTREL_OPCODES(X)
#undef X
#define X(num, name, cls, a, b, h) t[num].run = OSTREL_HANDLER(h);
    OSTREL_MACHINEWORDS(X)
#undef X
#define X(num, op, cls, key1, key2, family, m, whole, k, draws, cannotfail) \
    t[num].leavesjob = true; \
    t[num].kernel = &slicekernelof<k>; \
    t[num].infallible = cannotfail; \
    OSTREL_FAMILY(MONADIC, family, t[num].run = &monadicword<m, whole>;) \
    OSTREL_FAMILY(FIXEDBASE, family, t[num].run = &whole;) \
    OSTREL_FAMILY(DYADIC, family, t[num].run = &dyadicword; t[num].dyadic = &m;)
    OSTREL_SCALARS(X)
#undef X
    t[Op::INTERVAL].leavesjob = true; // it posts jobs of its own, which later words may leave running
    return t;
}

} // namespace

// A row whose number is another's stops the build here. Give it a number of its own.
constinit const std::array<opcodeinfo, OPCODES> wordtable = buildtable();

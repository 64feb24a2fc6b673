#include "opcodes.h"

#include <cstdint>

namespace {

struct opcodetables {
    char names[OPCODES][32];
    int types[OPCODES];
    char addresses[OPCODES][2];
    bool numbered[OPCODES];
};

// The tables filled by each row's own number; a number no row has stays
// zero: no name, class FREE, no address code.
constexpr opcodetables buildtables() {
    opcodetables t{};
#define X(num, name, cls, a, b, ...)                                                                                 \
    static_assert(num >= 0 && num <= UINT16_MAX, "opcode " #name ": its number must fit a record's opcode field"); \
    static_assert(sizeof(#name) <= 32, "opcode " #name ": a name has at most 31 characters");                     \
    if (t.numbered[num])                                                                                          \
        throw "opcode " #name ": its number is another row's already";                                            \
    t.numbered[num] = true;                                                                                       \
    for (unsigned k = 0; k < sizeof(#name); k++)                                                                  \
        t.names[num][k] = #name[k];                                                                               \
    t.types[num] = TypeClass::cls;                                                                                \
    t.addresses[num][0] = a;                                                                                      \
    t.addresses[num][1] = b;
    OSTREL_OPCODES(X)
#undef X
    return t;
}

// A row whose number is another's stops the build here: the throw above is
// not a constant expression. Give the new row a number of its own.
constexpr opcodetables tables = buildtables();

} // namespace

const char (&Instructions)[OPCODES][32] = tables.names;
const int (&Types)[OPCODES] = tables.types;
const char (&Addressnames)[OPCODES][2] = tables.addresses;

int Instructionlengths[OPCODES];

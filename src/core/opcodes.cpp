#include "opcodes.h"

// Opcode 269 has no entry in the list: its name, class and code stay zero.
const char Instructions[OPCODES][32] = {
#define X(num, name, cls, a, b) #name,
    OSTREL_OPCODES(X)
#undef X
};

const int Types[OPCODES] = {
#define X(num, name, cls, a, b) TypeClass::cls,
    OSTREL_OPCODES(X)
#undef X
};

const char Addressnames[OPCODES][2] = {
#define X(num, name, cls, a, b) {a, b},
    OSTREL_OPCODES(X)
#undef X
};

int Instructionlengths[OPCODES];

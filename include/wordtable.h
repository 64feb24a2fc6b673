// The word table: one record per opcode, made from the opcode list
// (opcodes.h and scalarlist.h): the word's name, type class and address
// code, what runs it, and what the scalar families look up by opcode.
#pragma once

#include <array>
#include <cstdint>

#include "machine.h"
#include "opcodes.h"

struct dyadicmember;

// Every word the machine runs takes the activation and its record.
using wordhandler = outcome (*)(activation &a, point *instr);

struct opcodeinfo {
    wordhandler run;     // what runs it once its class's checks have passed
    uint8_t typeclass;   // its checks (typeclasses.h)
    bool leavesjob;      // a shared job may stay out while it runs: the scalar words and INTERVAL
    char address[2];     // the two characters from which address keys are built
    // a scalar word's: the HAS bits of the element types it cannot fail on,
    // so that shared work on them runs on while the interpreter goes on
    uint32_t infallible;
    void (*kernel)(int k);          // a scalar word's: the slice kernel of its jobs
    const dyadicmember *dyadic;     // the member that runs a dyadic scalar word
    uint8_t namelength;             // the name's length plus one, 0 for a number no row has
    char name[32];                  // its name in messages and listings
};

// By opcode; a number no row has is nameless, of class FREE and not provided.
extern const std::array<opcodeinfo, OPCODES> wordtable;

// What runs the rows that name no routine of their own.
outcome nothingword(activation &a, point *instr); // NOTHING: the stack stays, no message
outcome notprovided(activation &a, point *instr); // NOTPROVIDED: reports 993
outcome dyadicword(activation &a, point *instr);  // a dyadic scalar word: its member (dyadic.cpp)

// The marks of the handler column. A mark is told from a routine's name by
// pasting: OSTREL_MARK_<column> is a macro for a mark, a plain name for a routine.
// (probe, what it stands for, nothing to declare)
#define OSTREL_MARK_NOTHING ~, &nothingword,
#define OSTREL_MARK_NOTPROVIDED ~, &notprovided,
#define OSTREL_MARK_SPELLEDCIRCULAR ~, &notprovided,
#define OSTREL_MARK_SPELLEDPOWER ~, &notprovided,
#define OSTREL_PICK(...) OSTREL_PICK_(__VA_ARGS__, ~, ~)
#define OSTREL_PICK_(probe, value, declared, ...) declared
#define OSTREL_PICKVALUE(...) OSTREL_PICKVALUE_(__VA_ARGS__, ~, ~)
#define OSTREL_PICKVALUE_(probe, value, ...) value
// A column's routine (its address), or what its mark stands for.
#define OSTREL_HANDLER(h) OSTREL_PICKVALUE(OSTREL_MARK_##h, &h)
// A column's routine declared; nothing for a mark.
#define OSTREL_DECLARE(h) OSTREL_PICK(OSTREL_MARK_##h, ~, outcome h(activation &, point *);)

#define X(num, name, cls, a, b, h) OSTREL_DECLARE(h)
OSTREL_MACHINEWORDS(X)
#undef X

// The word table: one record per opcode, made from the opcode list
// (opcodes.h and scalarlist.h): the word's name, type class and address
// code, what runs it, and what the scalar families look up by opcode. It
// needs none of the list but its names (opcodenames.h, opcoderoutines.h).
#pragma once

#include <array>
#include <cstdint>

#include "machine.h"
#include "opcodenames.h"
#include "opcoderoutines.h"

struct dyadicmember;

// Every word the machine runs takes the activation and its record.
using wordhandler = outcome (*)(activation &a, point *instr);

// One cache line a record, at a shift of its opcode.
struct alignas(64) opcodeinfo {
    wordhandler run;   // what runs it once its class's checks have passed
    uint8_t typeclass; // its checks (typeclasses.h)
    bool leavesjob;    // a shared job may stay out while it runs: the scalar words and INTERVAL
    char address[2];   // the two characters from which address keys are built
    // a scalar word's: the HAS bits of the element types it cannot fail on,
    // so that shared work on them runs on while the interpreter goes on
    uint32_t infallible;
    void (*kernel)(int k);      // a scalar word's: the slice kernel of its jobs
    const dyadicmember *dyadic; // the member that runs a dyadic scalar word
    char name[32];              // its name in messages and listings
};

// By opcode; a number no row has is nameless, of class FREE and not provided.
static_assert(sizeof(opcodeinfo) == 64);
extern const std::array<opcodeinfo, OPCODES> wordtable;

// What runs the rows that name no routine of their own.
outcome nothingword(activation &a, point *instr); // NOTHING: the stack stays, no message
outcome notprovided(activation &a, point *instr); // NOTPROVIDED: reports 993
outcome dyadicword(activation &a, point *instr);  // a dyadic scalar word: its member (dyadic.cpp)

// The routines that the handler column names, declared from it.
#define X(h) outcome h(activation &, point *);
OSTREL_LISTEDROUTINES(X)
#undef X

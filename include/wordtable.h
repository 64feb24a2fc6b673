// The word table: the routine that runs each opcode once its type-class
// checks have passed, generated from the handler column of the machine's own
// words and the lines of the list of scalar words.
#pragma once

#include <array>

#include "machine.h"
#include "opcodes.h"

// Every word of the machine's own takes the activation and its record.
using wordhandler = outcome (*)(activation &a, point *instr);

// The marks of the handler column. A mark is told from a routine's name by
// pasting: OSTREL_MARK_<column> is a macro for a mark, a plain name for a routine.
outcome nothingword(activation &a, point *instr); // NOTHING: the stack stays, no message
outcome notprovided(activation &a, point *instr); // NOTPROVIDED: reports 993
// (probe, what it stands for, nothing to declare)
#define OSTREL_MARK_NOTHING ~, &nothingword,
#define OSTREL_MARK_NOTPROVIDED ~, &notprovided,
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

// By opcode: every number of the table has its routine (a number no row has
// is not provided).
extern const std::array<wordhandler, OPCODES> wordhandlers;

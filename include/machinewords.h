// What the units of the machine's own words share: the words themselves are
// declared from the opcode list (wordtable.h).
#pragma once

#include <cstdio>

#include "machine.h"
#include "ostrel.h"

// ---- building blocks the three units share -------------------------------
// An empty vector: rank 1, one extent 0, no data block.
point emptyvector();
// A scalar integer with a fresh one-element data block.
point integerscalar(int64_t v);
// Sets a run-time mark on the header record of the function being run, if any.
inline void markheader(point *header, uint32_t mark) {
    if (header)
        header->flags |= mark;
}
// A LOCAL ADDRESS point names a frame slot and owns nothing: it must not be
// stored where the reference walkers would treat it as an ordinary ADDRESS.
inline bool localaddress(const point *p) { return p->rank == Rank::ADDRESS && (p->flags & ISLOCAL); }
// Pushes a point that already holds its references; 806 when the stack is full.
bool pushpoint(activation &a, const point &p, point *instr);
struct entry;
// Looks a name up in one table, entering it when new; the caller keeps its
// own reference on the name.
entry *enterhash(entry **table, char *name);
// The table a new name of SAIL (the current scope's) or SAIG (the global one) goes into.
entry **newnametable(const activation &a, uint16_t word);
// Gives up a binding of a name held by each of `holders` (the holders of a
// function's body share its records); the last reference takes the value's
// contents along. The field is left null.
void unbind(void *&binding, int64_t holders = 1);
// Binds a record or ADDRESS point, for each of its holders, to the value a
// name has as seen from `scope`, giving the old binding up.
void rebind(point *p, symtab *scope, point *value, int64_t holders = 1);
// Runs the top value as EXECUTE does: a FUNCTION is called, a character text
// is translated and run, anything else reports 995.
outcome executetop(activation &a, point *instr);
// The top level has recovered: the records of every abandoned executed text are dropped.
void releasetextareas();
// The translation area of the activation at the given level, for the nested
// input it translates; records an abandoned run left in it are dropped first.
point *translationarea(int level);
// One unit of a running program's own input (an executed or assembled text,
// a file, a line typed for INPUT), translated as fill does with the signals
// of a read around it. A unit lost to a fault abandons the whole input, as
// the fault would have done while the input ran.
int64_t programunit(point *area, symtab *scope, point *quadblock, FILE *stream, const char **text, int mode);

// ---- EACH and MASK (their words are in the opcode list) --------------------
// A fresh block of n results, plain integers until the results come, so
// that giving it up part way is safe.
element *freshresults(uint32_t n);
// What one call of a monadic function left on top, as a result element: a
// scalar's element, any other value nested, a nested empty vector for
// nothing; and the slot where the next argument goes (others left stay below).
struct taken {
    element result;
    uint32_t flags; // for the union of the results, without shape flags
    point *next;
};
// Calls f, as a call instruction does, on the argument point in the working
// slot w; the result is taken out of its slot.
taken callon(activation &a, const point &f, point *w, point *instr);
// The results of the calls as they come into their block: the union of
// their flags and the working slot of the next call.
struct gathering {
    element *results;
    point *w;
    uint32_t produced = 0;
};
// Holds the results' block until it is the result value's, as `as` with
// that block, owning what its elements hold.
void holdresults(point as, element *results);
// Calls f on the argument in the working slot and puts its result at
// position i of the results, over the element there with `over` (one the
// argument was read from).
void gather(activation &a, const point &f, gathering &g, uint32_t i, point *instr, bool over = false);
// The flags and depth of a value whose elements are the results, from those
// elements: the kinds they are (a nested result is STRUCTURED, whatever it
// holds), COMPLEXED when the types of its plain ones are mixed, and one
// level more than the deepest nested one; its other flags are its own and
// what the results' flags bring.
void settleresults(point &value, const gathering &g);
// Runs the monadic function f once per element of the value in `slot`;
// returns the slot that holds the result value, the new top.
point *monadiceach(activation &a, const point &f, point *slot, point *instr);
// Runs the monadic function f once per data position on the window of the
// mask in `slot` around it (the data lies below); returns the result's slot.
point *mask(activation &a, const point &f, point *slot, point *instr);

// ---- words of a fixed operand (fixedbase.cpp) ---------------------------------
// SIN, SQRT, POW2, LD and the others of fixedoperand.h: their dyadic word on the
// top value and their constant.
outcome fixedoperandword(activation &a, point *instr);

// Whole seconds and microseconds of a SLEEP of d >= 0 seconds; huge and
// infinite values clamp to the largest whole number of seconds.
struct sleeptime {
    uint32_t seconds;
    uint32_t microseconds;
};
sleeptime sleepspan(double d);

// The virtual machine: one activation over an instruction sequence.
#pragma once

#include <cstdio>

#include "ostrel.h"

struct symtab;

point *machine(point *program, symtab *scope, point *frame, point *stackbottom, point *sp, point *quadblock, int level,
               int cpu);

// The state of one activation; the units whose words `machine` runs receive it.
struct activation {
    point *program;
    symtab *scope;
    symtab *entryscope;  // the scope at entry, to tell at return whether it changed
    int64_t entrypushes; // its count of pushes at entry
    point *frame;        // first slot of the locals, then the arguments
    point *stackbottom;  // lowest slot of the working stack
    point *sp;           // the top point
    point *entrysp;      // what lies up to it the activation did not make: the top at entry, lowered
                         // below each value a word took since and each value dropped
    point *quads;
    int level;
    int cpu;
    point *header;   // header record of the function body being run, or null
    point *pc;       // the record being run
    int checkstate;  // the last CHECK's outcome: -1 none yet, 0 or 1
    bool tracelocal; // TRACE or STEP ran in this activation
    bool steplocal;  // STEP ran in this activation
    double entrytime;
    double recordstart; // time of day at the start of the running record
    double recordops;   // `operations` at its start
};

// A nested activation of the caller over a function body, readied once for
// the passes of a loop. `runpasses` runs it n times, each from the body's
// first record as a fresh call of `machine` would, its frame and working stack
// from `bottom` up; the caller's top follows each pass, whose time is kept out
// of the caller's record.
activation nestedactivation(const activation &caller, point *header);
void runpasses(activation &a, activation &caller, point *bottom, int64_t n);

// What a word's handler asks of the run loop.
enum class outcome {
    next,  // go on with the next record
    error, // the error has been reported: take the error exit
    leave, // end the activation as RETURN does
    end,   // end the activation as its END record does
};

// Reports the error of a word (its message names the record) and takes the
// error exit: `return refuse(a, code, instr);`.
outcome refuse(activation &a, int code, point *instr);

// Set just before `machine` is entered for a function body: that body's header
// record, so that the activation can mark the function it runs. `machine`
// takes it (and clears it) before anything else.
extern point *calledheader;

// Points on the activation's working stack.
inline long stackdepth(const activation &a) { return a.sp - a.stackbottom + 1; }
// Pushes a copy of p with its references; 806 when the stack is full.
bool pushcopy(activation &a, point *p, point *instr);
// Drops what a stack slot's point owns (a LOCAL ADDRESS point owns nothing)
// and leaves the slot empty.
void dereferenceslot(point *p);
// Drops the top point with its references.
void discard(activation &a);
// Calls the FUNCTION point on top of the stack.
outcome callfunction(activation &a, point *instr);
// A word about to abandon the input names the top of its stack, which may
// lie above the top its record began with (it pushed an operand): the
// recovery gives up what a nested activation left up to there.
void abandoningat(point *top);
// What a word holds while a nested activation runs (a counted block, or a
// point with its references): an abandoned input releases it. Each
// hold returns its mark; `releaseheld` releases what was held from the mark on,
// and `unholdpoint` hands the newest held point back with its references.
size_t holdblock(void *block);
size_t holdpoint(const point &p);
// A stream a word uses itself, closed when released with nothing more of
// what it buffers written, and a temporary file (or null), dropped when
// released so that no path leaves it behind. An append under way is ended
// and cut back when released: an abandoned append adds nothing.
// `unholdfile` gives up the hold: the caller has the stream, the temporary
// file or the append back.
struct temporaryfile;
struct appendfile;
size_t holdfile(FILE *stream, temporaryfile *temporary = nullptr);
size_t holdappend(appendfile *append);
FILE *unholdfile(size_t mark);
// A change a word has under way, to be undone should the input be abandoned:
// `undo` runs on `state` once the abandoned activations' points are gone,
// given the top level's stack top, and returns the top it leaves (the
// points it puts back, or fewer). `unholdundo` gives the hold up without
// undoing and hands the state back.
size_t holdundo(point *(*undo)(void *, point *), void *state);
void *unholdundo(size_t mark);
void releaseheld(size_t mark);
point unholdpoint();
// The mark the next hold (holdundo) would return: what an abandoned input
// releases (undoes) from on.
size_t holdmark();
size_t undomark();
// Undoes the changes held from the mark on, innermost first; returns the top they leave.
point *undoabandoned(size_t mark, point *top);

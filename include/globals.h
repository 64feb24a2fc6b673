// Global state of the interpreter: contexts, stacks, counters and switches.
#pragma once

#include <atomic>
#include <cstdint>

#include "ostrel.h"

struct entry;
struct symtab;

constexpr int CONTEXTS = 2;
constexpr int STACKSLOTS = 16584; // slot 0 is the empty position
constexpr int QUADPOINTS = 8;
constexpr int QUAD_IO = 2; // "#IO", the index origin
constexpr int QUAD_CT = 6; // "#CT", the comparison tolerance
constexpr int64_t MAXINT = 2147483647;

// The quad variables as every word that depends on them reads them. "#CT": an
// integer converted, a complex or quaternion value by its first value slot,
// an octonion by its first component; with no number in it (no element, a
// character, a nested value) the start-up 1e-15.
constexpr double STARTTOLERANCE = 1e-15;
// "#IO": its integer, the start-up 1 when it holds none.
element *valueelement(const point *p); // a data value's first element, if it holds one
double readtolerance(const point *quadblock);
// The tolerance a value gives as "#CT" (its first number), as readtolerance reads it.
double tolerancein(const point *value);
int64_t readorigin(const point *quadblock);

extern point *stack[CONTEXTS];      // each context's stack area
extern point *stacktops[CONTEXTS];  // each context's last slot
extern point *stacktop;             // the running context's last slot
extern point *quads[CONTEXTS];      // each context's quad block of 8 points
extern entry **memory[CONTEXTS];    // each context's global (large) table
extern symtab *variables[CONTEXTS]; // each context's base scope record
extern point summation;             // template of a scalar point

extern int64_t operators; // instructions executed in this run
extern double operations; // scalar operations
extern double flopos;     // floating-point operations of the instruction being run
extern double verbs;      // instructions executed over all runs
extern int endprocess;
extern int64_t prngs_seed; // the main thread's random state
extern int constraindirectories;

// Settings of the command line and the clocks of the run.
extern int32_t thrds;                       // threads per processor (-th)
extern int64_t MHz;                         // processor clock for the per-clock figures (-pp)
extern unsigned char timing;                // -t: time line after each top-level run
extern unsigned char performance;           // -p: performance line after each top-level run
extern unsigned char processor_performance; // -pp
extern unsigned char opstime;               // -i: per-opcode timing
extern unsigned char flops;                 // -if, -it: floating-point columns at exit
extern unsigned char terse_ops;             // -it
extern unsigned char just_summary;          // -is
extern double physmem;                      // physical memory in bytes
extern uint64_t maxdatamem, maxstackmem;
extern double starttime; // seconds: start of the run
extern double tval;      // seconds: the last time read
double now();            // the time of day in seconds, as tval holds it
extern double prevtime;  // seconds: start of the running top-level input
extern double duration;  // seconds: the last nested activation's run
extern int32_t argsc;
extern char **argsv;

struct opstat {
    double time, sumsq, ops, fpops;
};
extern opstat InstructionTiming[]; // by opcode, OPCODES of them

// The interpreter's named globals.
#include "globals.h"

#include <sys/time.h>

#include "coprocessor.h"
#include "opcodenames.h"

const char *const Ranks[12] = {"END",      "LOCAL VARIABLE", "LOCAL ADDRESS", "ADDRESS", "OPERATOR", "FUNCTION",
                               "VARIABLE", "LABEL",          "UNUSED",        "INVALID", "SCALAR",   "ARRAY"};

// Each of these arrays holds one slot per context, indexed 0 to CONTEXTS-1.
point *stack[CONTEXTS];
point *stacktops[CONTEXTS];
point *stacktop;
point *quads[CONTEXTS];
entry **memory[CONTEXTS];
symtab *variables[CONTEXTS];
point summation;

int64_t operators;
double operations;
double flopos;
double verbs;
int endprocess;
int64_t prngs_seed;
int constraindirectories = 1;
// Each thread keeps its own index, set to 0 before any code runs. The flop counter adds work only
// when this index lies in 0 to MAXPROCESSORS-1, so no lock guards it.
constinit thread_local int thisprocessor = 0;
bool jobout;

int32_t thrds = 1;
int64_t MHz;
unsigned char timing;
unsigned char performance;
unsigned char processor_performance;
unsigned char opstime;
unsigned char flops;
unsigned char terse_ops;
unsigned char just_summary;
double physmem = 16777216.0;
uint64_t maxdatamem, maxstackmem;
double starttime;
double tval;

// Gives wall-clock seconds since the epoch with microsecond resolution: tv_sec 10 and tv_usec
// 250000 give 10.25. The status of gettimeofday is not checked.
double now() {
    timeval t;
    gettimeofday(&t, nullptr);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1000000.0;
}
double prevtime;
double duration;
int32_t argsc;
char **argsv;
opstat InstructionTiming[OPCODES];

int processors = 1;
int started = 1;
int64_t MIN_PARALLEL = 1001;
job to_coprocessors;
cpustate from_coprocessor[MAXPROCESSORS];
sem_t *coprocess;
sem_t *mainprocess;

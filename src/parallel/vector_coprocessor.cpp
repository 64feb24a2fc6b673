// The coprocessor threads: each waits for a job, runs the kernel of the
// function that posted it on its own slice, and reports completion.
#include <atomic>
#include <csignal>
#include <pthread.h>

#include "coprocessor.h"
#include "exception.h"
#include "globals.h"
#include "mathroutines.h"
#include "monadic.h"
#include "opcodes.h"
#include "scalar.h"
#include "structural.h"

// Each thread's own random state.
thread_local int64_t thread_seed;

namespace {

// Signals belong to the main thread, which owns the recovery point.
void blocksignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGQUIT, SIGFPE, SIGBUS})
        sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// The function whose kernel runs a job posted under this record: reductions
// name it in their modifier, MASK runs MULTIPLY's, the fixed-base powers and
// logarithms run POWER's and LOGARITHM's.
int workof(const point *instr) {
    int op = instr->opcode;
    switch (op) {
    case OUTERPRODUCT:
    case SCAN: case SCANAXIS: case SCANLASTAXIS: case REDUCE: case REDUCEAXIS: case REDUCELASTAXIS:
    case REDUCENWISE: case REDUCENWISEAXIS: case REDUCENWISELASTAXIS:
        return instr->modifier;
    case MASK:
        return MULTIPLY;
    case POW2: case POWE: case POW10:
        return POWER;
    case LD: case LOG10:
        return LOGARITHM;
    default:
        return op;
    }
}

// The dyadic kernels by opcode; each member adds its line.
dyadickernelfunction dyadickernelof(int op) {
    switch (op) {
    case ADD:
        return vec_add;
    case SUBTRACT:
        return vec_subtract;
    case RESIDUE:
        return vec_residue;
    case MINIMUM:
        return vec_minimum;
    case MAXIMUM:
        return vec_maximum;
    case MULTIPLY:
        return vec_multiply;
    case DIVIDE:
        return vec_divide;
    case POWER:
        return vec_power;
    case LOGARITHM:
        return vec_logarithm;
    case BINOMIAL:
        return vec_binomial;
    case AND:
        return vec_and;
    case OR:
        return vec_or;
    case NAND:
        return vec_nand;
    case NOR:
        return vec_nor;
    case STRONGAND:
        return vec_strongand;
    case STRONGOR:
        return vec_strongor;
    case STRONGNAND:
        return vec_strongnand;
    case STRONGNOR:
        return vec_strongnor;
    case IDENTICAL:
        return vec_identical;
    case NOTIDENTICAL:
        return vec_notidentical;
    case LESS:
        return vec_less;
    case NOTGREATER:
        return vec_notgreater;
    case EQUIVALENT:
        return vec_equivalent;
    case NOTLESS:
        return vec_notless;
    case GREATER:
        return vec_greater;
    case NOTEQUIVALENT:
        return vec_notequivalent;
    case CIRCULAR:
        return vec_circular;
    default:
        return nullptr;
    }
}

// The monadic kernels by opcode; each member adds its line.
using monadickernelfunction = void (*)(point *target, point *instr, point *quads, int k);
monadickernelfunction monadickernelof(int op) {
    switch (op) {
    case CONJUGATE:
        return vec_conjugate;
    case NEGATIVE:
        return vec_negative;
    case SIGNUM:
        return vec_signum;
    case DIRECTION:
        return vec_direction;
    case RECIPROCAL:
        return vec_reciprocal;
    case MAGNITUDE:
        return vec_magnitude;
    case EXPONENTIAL:
        return vec_exponential;
    case NATURALLOG:
        return vec_naturallog;
    case PITIMES:
        return vec_pitimes;
    case FACTORIAL:
        return vec_factorial;
    case BINARY:
        return vec_binary;
    case NUMBER:
        return vec_number;
    case POLAR:
        return vec_polar;
    case DEG:
        return vec_deg;
    case RAD:
        return vec_rad;
    case CARTESIAN:
        return vec_cartesian;
    case FLOOR:
        return vec_flooring;
    case CEILING:
        return vec_ceiling;
    case TRUNCATE:
        return vec_Truncate;
    case NOT:
        return vec_not;
    case LOGICAL:
        return vec_logical;
    case CONTRADICTION:
        return vec_contradiction;
    case ISBOOLEAN:
        return vec_isboolean;
    case ISLOGICAL:
        return vec_islogical;
    case ISBINARY:
        return vec_isbinary;
    case ISNUMBER:
        return vec_isnumber;
    case ISCARTESIAN:
        return vec_iscartesian;
    case ISPOLAR:
        return vec_ispolar;
    default:
        return nullptr;
    }
}

// The kernels that draw from the coprocessor's own random state.
using randomkernelfunction = void (*)(point *target, point *instr, point *quads, int k, int64_t *seed);
randomkernelfunction randomkernelof(int op) {
    switch (op) {
    case BOOLEAN:
        return vec_boolean;
    case PROBABLY:
        return vec_probably;
    case ROLL:
        return vec_roll;
    case RANDOM:
        return vec_Random;
    default:
        return nullptr;
    }
}

// Opcodes whose jobs have no work.
bool idleopcode(int op) {
    return (op >= 86 && op <= 94) || op == 96 || (op >= 98 && op <= 101) || (op >= 105 && op <= 111) ||
           op == 114 || (op >= 160 && op <= 190) || op == 192 || (op >= 205 && op <= 211) || op == 217 ||
           op == 218 || op == 220 || (op >= 222 && op <= 224) || (op >= 235 && op <= 237) || op == 239 ||
           op == 240 || op == 247 || op == 259 || op == 260;
}

void notimplemented(const job &j) {
    point *top = j.target;
    exception(993, &top, j.instr);
}

// Runs the work of the current job for processor k; false for the end job.
bool work(int k) {
    const job &j = to_coprocessors;
    if (j.instr->rank != Rank::OPERATOR)
        return true;
    int op = workof(j.instr);
    if (op == ENDPROCESS)
        return false;
    dyadickernelfunction f = j.kind == JOB_SCALAR && j.kernel ? j.kernel : dyadickernelof(op);
    monadickernelfunction g = j.kind == JOB_SCALAR ? monadickernelof(op) : nullptr;
    randomkernelfunction r = j.kind == JOB_SCALAR ? randomkernelof(op) : nullptr;
    if (f) {
        point *target = j.target;
        f(&target, j.instr, j.quads, k);
    } else if (g) {
        g(j.target, j.instr, j.quads, k);
    } else if (r) {
        r(j.target, j.instr, j.quads, k, &thread_seed);
    } else if (op == INTERVAL) {
        vec_interval(k);
    } else if (op == SEED) {
        SEED_PRNGS(k, &thread_seed, seedof(j.target));
    } else if (op == RANDOMISE) {
        SEED_PRNGS(k, &thread_seed, -1);
    } else if (!idleopcode(op)) {
        notimplemented(j);
    }
    return true;
}

void vector_coprocessor(point *, int, int k) {
    thisprocessor = k;
    blocksignals();
    SEED_PRNGS(k, &thread_seed, -1);
    cpustate &me = from_coprocessor[k];
    for (;;) {
        me.busy = 0;
        do
            awaitpost(&coprocess[k]);
        while (!to_coprocessors.instr); // a post without a job is ignored
        me.instr = to_coprocessors.instr;
        me.opflops = 0;
        me.target = to_coprocessors.target;
        me.busy = 1;
        bool goon = work(k);
        if (heldreport report = takeheldreport(); report.code) {
            me.failed = 1;
            me.report = report;
        }
        if (!goon)
            me.ended = 1;
        sem_post(&mainprocess[k]);
        if (!goon)
            return;
    }
}

} // namespace

void *vector_coprocessor_thread(void *index) {
    vector_coprocessor(nullptr, 0, static_cast<int>(*static_cast<uint32_t *>(index)));
    return nullptr;
}

// The coprocessor threads: each waits for a job, runs the kernel of the
// function that posted it on its own slice, and reports completion.
#include <atomic>
#include <csignal>
#include <pthread.h>

#include "coprocessor.h"
#include "exception.h"
#include "globals.h"
#include "mathroutines.h"
#include "opcodenames.h"

// Each thread's own random state.
thread_local int64_t thread_seed;

namespace {

// Signals belong to the main thread, which owns the recovery point and the
// temporary files that a signal ending the run removes.
void blocksignals() {
    sigset_t set = endingset();
    for (int sig : {SIGINT, SIGQUIT, SIGFPE, SIGBUS})
        sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Runs the work of the current job for processor k; false for the end job.
bool work(int k) {
    const job &j = to_coprocessors;
    if (j.instr->rank != Rank::OPERATOR)
        return true;
    if (j.instr->opcode == Op::ENDPROCESS)
        return false;
    j.kernel(k); // every poster names the kernel of its slices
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
        // its own slice taken, the parts left of the others'
        if (goon && to_coprocessors.kind == JOB_SCALAR && to_coprocessors.helped)
            helpslices(k);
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

void seedslice(int k) {
    const job &j = to_coprocessors;
    SEED_PRNGS(k, &thread_seed, j.target ? seedof(j.target) : -1);
}

void *vector_coprocessor_thread(void *index) {
    vector_coprocessor(nullptr, 0, static_cast<int>(*static_cast<uint32_t *>(index)));
    endwalks();
    return nullptr;
}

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

// Slice k of the job, and what error it ended with.
void runslice(int k) {
    computeslice(k);
    if (heldreport report = takeheldreport(); report.code) {
        from_coprocessor[k].failed = 1;
        from_coprocessor[k].report = report;
    }
}

// The work of the job that processor k has entered: the slices it claims of a
// claimable job, then its help with the parts left; else its own slice.
void work(int k) {
    const job &j = to_coprocessors;
    if (j.instr->rank != Rank::OPERATOR)
        return;
    if (!j.claimable) {
        if (k < processors) // a thread left out by PARALLEL has no slice
            runslice(k);
        return;
    }
    for (int s; (s = claimslice()) > 0;)
        runslice(s);
    if (j.kind == JOB_SCALAR && j.helped)
        helpslices(k);
}

void vector_coprocessor(point *, int, int k) {
    thisprocessor = k;
    blocksignals();
    SEED_PRNGS(k, &thread_seed, -1);
    cpustate &me = from_coprocessor[k];
    uint32_t seen = 0;
    for (;;) {
        me.busy = 0;
        uint32_t number;
        do
            awaitpost(&coprocess[k]);
        while (!(number = enterjob(seen))); // a post left over from a closed job is ignored
        seen = number;
        const job &j = to_coprocessors;
        me.instr = j.instr;
        me.target = j.target;
        me.busy = 1;
        const bool ending = j.instr && j.instr->rank == Rank::OPERATOR && j.instr->opcode == Op::ENDPROCESS;
        // the main thread waits for the posts of a job whose slices are the threads' own
        const bool reports = !j.claimable && (k < processors || ending);
        if (!ending)
            work(k);
        else
            me.ended = 1;
        leavejob();
        if (reports)
            sem_post(&mainprocess[k]);
        if (ending)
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

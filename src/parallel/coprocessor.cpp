// The main thread's side of shared work: the split test, slice bounds, posting
// and collecting a job, and the processor words' settings.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sched.h>

#include "coprocessor.h"
#include "exception.h"
#include "globals.h"
#include "opcodenames.h"
#include "scalar.h"

// On a crowded machine waking a sleeping thread costs more than a small job
// gains: such a job stays on the main thread, but for one in PROBEEVERY,
// which finds out whether the machine is crowded still.
constexpr uint32_t CROWDEDSHARE = 1u << 17, PROBEEVERY = 16;

bool splittest(uint32_t n, bool draws) {
    if (processors < 2 || n < static_cast<uint32_t>(processors) ||
        static_cast<int64_t>(static_cast<int32_t>(n)) <= MIN_PARALLEL)
        return false;
    static uint32_t probes;
    if (draws || !crowded.load(std::memory_order_relaxed) || n >= CROWDEDSHARE || ++probes % PROBEEVERY == 0)
        return true;
    // Work of the same size as a job still out would share, and collect it
    // first: the job may still be writing what this work reads.
    if (jobout)
        wait_for_coprocessors(nullptr, 0);
    return false;
}

// ---- slice bounds ------------------------------------------------------------
// The slices of one job cover 0 to n - 1 once: every upper bound is capped at
// n - 1, and a lower bound at or beyond n gives an empty slice.

namespace {

// When each processor's share passes MIN_PARALLEL (and there are more than
// two), the main thread keeps a short first slice and the others share the rest
// (a threshold below 2 would leave the main slice empty).
bool bigjob(uint32_t n, uint32_t P) {
    return P > 2 && MIN_PARALLEL >= 2 && static_cast<double>(n) / P > static_cast<double>(MIN_PARALLEL);
}
int64_t share(uint32_t n, uint32_t P) { return static_cast<int64_t>(static_cast<double>(n) / P + 0.25); }
int64_t bigshare(uint32_t n, uint32_t P) {
    return static_cast<int64_t>((static_cast<double>(n) - static_cast<double>(MIN_PARALLEL)) / (P - 1) + 0.25);
}

} // namespace

uint32_t UPPER(uint32_t n, uint32_t P, uint32_t k) {
    if (n == 0)
        return 0;
    int64_t last;
    if (k + 1 >= P)
        last = static_cast<int64_t>(n) - 1;
    else if (bigjob(n, P))
        last = k == 0 ? MIN_PARALLEL - 2 : MIN_PARALLEL + static_cast<int64_t>(k) * bigshare(n, P) - 2;
    else
        last = static_cast<int64_t>(k + 1) * share(n, P) - 1;
    if (last < 0)
        last = 0;
    return static_cast<uint32_t>(last < n ? last : n - 1);
}

uint32_t LOWER(uint32_t n, uint32_t P, uint32_t k) {
    if (k == 0)
        return 0;
    int64_t first = bigjob(n, P) ? MIN_PARALLEL - 1 + static_cast<int64_t>(k - 1) * bigshare(n, P)
                                 : static_cast<int64_t>(k) * share(n, P);
    return static_cast<uint32_t>(first < n ? first : n);
}

// ---- posting and collection --------------------------------------------------

// A job's slices are often done within microseconds, and a thread asleep on a
// semaphore takes tens of them to wake: both sides poll a little first. The
// poll yields the core between rounds, since on a machine with more threads
// than cores a spinner would take it from the thread it waits for; on a
// crowded machine it is not worth even that, and the thread sleeps at once.
void awaitpost(sem_t *s) {
    using clock = std::chrono::steady_clock;
    if (!crowded.load(std::memory_order_relaxed)) {
        const auto until = clock::now() + std::chrono::microseconds(100);
        do {
            for (int i = 0; i < 16; i++) {
                if (sem_trywait(s) == 0)
                    return;
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
            sched_yield();
        } while (clock::now() < until);
    }
    while (sem_wait(s) != 0 && errno == EINTR) {
    }
}

// ---- taking part ---------------------------------------------------------------
// The job's state in one word, so that entering is one compare-and-swap:
// the job's number in the high half, then whether it is closed, then how
// many coprocessors are inside it.
namespace {

constexpr uint64_t CLOSED = uint64_t{1} << 31, INSIDE = CLOSED - 1;
std::atomic<uint64_t> jobstate{CLOSED}; // job 0, closed: nothing posted yet
std::atomic<int> nextslice;             // the next slice of a claimable job
uint32_t jobnumber;                     // the main thread's count of jobs posted

// A new job open to entries; its record is written by then, and seen by
// whoever enters it (the release pairs with the entry's acquire).
void openjob() {
    if (++jobnumber == 0) // 0 stands for none
        jobnumber = 1;
    nextslice.store(1, std::memory_order_relaxed);
    jobstate.store(uint64_t{jobnumber} << 32, std::memory_order_release);
}

// No more entries; returns when every coprocessor inside has left. Those
// inside are running (they entered since the post), so this waits only on
// work under way.
void closejob() {
    uint64_t s = jobstate.fetch_or(CLOSED, std::memory_order_acq_rel) | CLOSED;
    while (s & INSIDE) {
        jobstate.wait(s, std::memory_order_acquire);
        s = jobstate.load(std::memory_order_acquire);
    }
}

} // namespace

std::atomic<bool> crowded;

uint32_t enterjob(uint32_t seen) {
    uint64_t s = jobstate.load(std::memory_order_acquire);
    for (;;) {
        const auto number = static_cast<uint32_t>(s >> 32);
        if ((s & CLOSED) || number == seen)
            return 0;
        if (jobstate.compare_exchange_weak(s, s + 1, std::memory_order_acquire, std::memory_order_acquire))
            return number;
    }
}

void leavejob() {
    const uint64_t s = jobstate.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if ((s & CLOSED) && !(s & INSIDE)) // the last one out of a closed job: collection waits for it
        jobstate.notify_one();
}

int claimslice() {
    const int s = nextslice.fetch_add(1, std::memory_order_relaxed);
    return s < processors ? s : 0;
}

slicecounter slicenext[MAXPROCESSORS];

job &newjob(slicekernel kernel, unsigned char kind, point *target, uint32_t elements) {
    job &j = to_coprocessors;
    j = job{};
    j.kernel = kernel;
    j.kind = kind;
    j.target = target;
    j.elements = elements;
    return j;
}

void postjob(point *instr) {
    // A word may run from a copy of its record that is gone before its job is
    // collected (a conditional mark's, on the C stack of its step): the slices
    // read the job's own copy instead.
    job &j = to_coprocessors;
    j.record = *instr;
    j.instr = &j.record;
    jobout = true;
    // each slice's record starts empty, whoever computes the slice
    for (int k = processors - 1; k >= 1; k--) {
        cpustate &c = from_coprocessor[k];
        c.collected = 0;
        c.failed = 0;
        c.typeflags = 0;
        c.opflops = 0;
    }
    openjob();
    for (int k = processors - 1; k >= 1; k--)
        sem_post(&coprocess[k]);
}

namespace {

// The stored copies a posting function kept alive for the slices.
void releaseparked() {
    point *&parked = from_coprocessor[0].parked;
    if (!parked)
        return;
    size_t count = header(parked)->size / sizeof(point);
    for (size_t i = 0; i < count; i++)
        if (parked[i].flags)
            dereferencepoint(&parked[i]);
    releasefield(parked);
    parked = nullptr;
}

} // namespace

// The parts of the other slices that no processor has taken yet, computed
// here by the job's kernel, one part of each unfinished slice in turn until
// none is left: taken slice by slice, the first slices would be done early
// and their coprocessors idle while the last ones still ran. What each slice
// had is counted to it at collection. (On the main thread an interrupt is
// only noted meanwhile: the run takes it between records.)
void helpslices(int self) {
    const int P = processors;
    bool done[MAXPROCESSORS] = {};
    for (bool left = true; left;) {
        left = false;
        for (int step = 1; step < P; step++) {
            const int k = (self + P - step) % P; // the main thread goes from the last slice down
            if (k == 0 || done[k])
                continue;
            double counted = 0;
            helpedflops = &counted;
            to_coprocessors.kernel(k);
            helpedflops = nullptr;
            cpustate &c = from_coprocessor[k];
            if (helpedcall.took) {
                std::atomic_ref<double>(c.otherflops).fetch_add(counted, std::memory_order_relaxed);
                std::atomic_ref<uint32_t>(c.othertypes).fetch_or(helpedcall.types, std::memory_order_relaxed);
            }
            done[k] = !helpedcall.took;
            left |= helpedcall.took;
        }
    }
}

namespace {

// Waits for every slice not yet collected and finishes the job; the slices'
// type flags go into the target of a scalar job only `intotarget`. `first`
// receives the report of the first failed slice in storage order.
uint32_t collectslices(heldreport *first, bool intotarget) {
    if (!jobout) { // nothing posted since the last collection
        if (first)
            *first = {};
        return 0;
    }
    uint32_t fl = 0;
    heldreport report{};
    const bool mainthread = thisprocessor == 0;
    const bool helped = to_coprocessors.kind == JOB_SCALAR && to_coprocessors.helped && mainthread;
    if (to_coprocessors.claimable && mainthread) {
        // the slices no coprocessor came for, then the parts left of the others
        int took = 0;
        for (int k; (k = claimslice()) > 0; took++)
            computeslice(k);
        crowded.store(2 * took > processors - 1, std::memory_order_relaxed); // most threads did not come in time
    }
    if (helped)
        helpslices(0);
    if (!to_coprocessors.claimable || !mainthread)
        for (int k = processors - 1; k >= 1; k--)
            if (!from_coprocessor[k].collected)
                awaitpost(&mainprocess[k]);
    closejob();
    for (int k = processors - 1; k >= 1; k--) {
        cpustate &c = from_coprocessor[k];
        c.collected = 1;
        fl |= c.typeflags;
        if (c.failed) // the last one met is the first in storage order
            report = c.report.code ? c.report : heldreport{991, to_coprocessors.instr};
        c.failed = 0;
        c.report = {};
    }
    fflush(stdout);
    const bool any = processors > 1;
    if (helped) // every processor is done: what each computed of the others' slices is theirs now
        for (int k = 1; k < processors; k++) {
            cpustate &c = from_coprocessor[k];
            c.typeflags |= c.othertypes;
            fl |= c.othertypes;
            c.totalflops += c.otherflops;
            std::atomic_ref<double>(InstructionTiming[to_coprocessors.instr->opcode].fpops).fetch_add(c.otherflops);
            c.otherflops = 0;
            c.othertypes = 0;
        }
    jobout = false;
    if (first)
        *first = report;
    job &j = to_coprocessors;
    if (!any || !j.instr)
        return fl;
    if (j.kind == JOB_SCALAR) {
        if (point *t = intotarget ? j.target : nullptr) {
            // decided on the target's flags after the merge, so the main
            // slice's types count too
            t->flags |= fl;
            t->flags |= complexed(t->flags, t->elements);
        }
        releaseparked();
    }
    if (j.params) {
        release(j.params);
        j.params = nullptr;
    }
    j.kind = JOB_NONE;
    j.kernel = nullptr; // the next poster names its own
    return fl;
}

} // namespace

uint32_t collectquietly(bool *failed) {
    heldreport report{};
    uint32_t fl = collectslices(&report, true);
    if (failed)
        *failed = report.code != 0;
    return fl;
}

uint32_t collectwithouttarget(bool *failed) {
    heldreport report{};
    uint32_t fl = collectslices(&report, false);
    if (failed)
        *failed = report.code != 0;
    to_coprocessors.target = nullptr;
    return fl;
}

// A slice that failed after its job was left running abandons the input with
// the first failed slice's error, printed once.
void wait_for_coprocessors(point *, int) {
    point *target = to_coprocessors.target;
    heldreport report{};
    collectslices(&report, true);
    if (report.code && thisprocessor == 0) {
        stackexhausted = report.stack;
        abandoninput(report.code, &target, report.instr);
    }
}

element *keepcopy(const element *block, uint32_t n, bool parts) {
    auto *copy = static_cast<element *>(newrawblock(size_t{n} * sizeof(element)));
    if (copy && parts) {
        std::memcpy(copy, block, size_t{n} * sizeof(element));
        referencedataelems(copy, n);
    }
    return copy;
}

void keeprange(element *copy, const element *block, uint32_t lo, uint32_t hi) {
    if (copy && lo <= hi)
        std::memcpy(copy + lo, block + lo, (size_t{hi} - lo + 1) * sizeof(element));
}

void endcopy(element *copy, element *block, uint32_t n, bool parts, bool restore) {
    if (restore) {
        if (parts)
            dereferencedataelems(block, n);
        std::memcpy(block, copy, size_t{n} * sizeof(element));
    } else if (parts) {
        dereferencedataelems(copy, n);
    }
    freecounted(copy);
}

void endcoprocessors() {
    collectquietly(nullptr);
    static point endrecord = [] {
        point p{};
        p.rank = Rank::OPERATOR;
        p.flags = ISOPERATOR;
        p.opcode = Op::ENDPROCESS;
        return p;
    }();
    newjob(nullptr, JOB_OTHER).instr = &endrecord;
    // the threads still running, told before the job opens: a thread woken
    // by a post left over may enter it at once, and end
    int posted = 0;
    for (int k = started - 1; k >= 1; k--)
        if (!from_coprocessor[k].ended) {
            from_coprocessor[k].collected = 0;
            posted++;
        }
    openjob();
    for (int k = started - 1; k >= 1; k--)
        if (!from_coprocessor[k].collected)
            sem_post(&coprocess[k]);
    for (int k = started - 1; k >= 1 && posted; k--) {
        if (from_coprocessor[k].collected)
            continue;
        awaitpost(&mainprocess[k]);
        from_coprocessor[k].collected = 1;
    }
    closejob();
    to_coprocessors.instr = nullptr;
}

// ---- the processor words ---------------------------------------------------------

uint32_t seedof(const point *p) {
    const element &e = elems(p)[0];
    // by the element's own type: a printed real may have become an integer in place
    if (e.element_type != ET::REAL)
        return static_cast<uint32_t>(static_cast<uint64_t>(e.value.integer));
    double v = e.value.real * 1000000.0;
    if (!std::isfinite(v))
        return 0;
    // modulo 2^32, as an unsigned conversion of the integral part
    double wrapped = std::fmod(std::trunc(v), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return static_cast<uint32_t>(wrapped);
}

void seedcoprocessors(point *instr, point *target) {
    if (processors < 2)
        return;
    wait_for_coprocessors(nullptr, 0);
    newjob(seedslice, JOB_OTHER, target);
    postjob(instr);
    wait_for_coprocessors(nullptr, 0);
}

bool setparallel(int64_t n) {
    wait_for_coprocessors(nullptr, 0);
    int32_t count = static_cast<int32_t>(static_cast<uint32_t>(n));
    bool capped = count > started;
    processors = count < 1 ? 1 : capped ? started : count;
    return capped;
}

void setserial(uint32_t n) {
    wait_for_coprocessors(nullptr, 0);
    MIN_PARALLEL = n > static_cast<uint32_t>(processors) ? n : static_cast<uint32_t>(processors);
}

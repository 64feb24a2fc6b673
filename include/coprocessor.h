// Coprocessor threads: the job record, the per-processor records and slice bounds.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <semaphore.h>

#include "exception.h"
#include "ostrel.h"

// The work of a job on coprocessor k: every job carries the kernel of the
// function that posted it.
using slicekernel = void (*)(int k);

struct job {
    point *instr;    // record of the word being executed: `record`, once posted
    point *target;   // point that receives the result
    int8_t copyflag; // 1 when the result goes to a fresh block
    int pairmode;    // which operand is single, or whose block receives the result
    uint32_t pairflags;
    uint8_t pairorder;    // how the dispatch reaches the pairs (pairstate::order)
    uint32_t leftflags;   // the left operand's own flags (CIRCULAR tells a mixed one by them)
    int64_t element_type; // INTERVAL's kind of element
    uint16_t form;        // INTERVAL's form
    int32_t rank;         // INTERVAL's rank of the value made
    uint32_t elements;
    void *params; // INTERVAL's counted parameter block
    element *source2;
    element *source;
    element *result;
    point *quads;
    unsigned char kind; // a JOB_ value: what collection finishes
    double tolerance;   // "#CT" as read when the job was posted
    slicekernel kernel; // null only for the end job
    element *kept;      // a safe job's copy of the block worked in place, which each slice fills for its range
    bool helped;        // its slices are taken in parts, which the main thread helps with at collection
    // Any processor may compute any of its slices: each is claimed from a
    // counter, and the main thread computes those no coprocessor claimed.
    // Otherwise slice k is coprocessor k's (a seeding job's, a kernel that
    // draws from its thread's own state or works through nested storage).
    bool claimable;
    point record; // the poster's record as it was posted, read by the slices until collection
};

// Kinds of job: collection merges the slices' flags only into a scalar job's target.
constexpr unsigned char JOB_NONE = 0, JOB_SCALAR = 1, JOB_INTERVAL = 2, JOB_OTHER = 3;

struct cpustate {
    point *instr;
    point *target;
    uint32_t typeflags;
    point *parked; // record 0: a counted block of stored copies, given up at collection
    double opflops;
    double totalflops;
    unsigned char collected;
    unsigned char busy;
    unsigned char failed; // the slice ended after an error
    heldreport report;    // the error it ended with, printed only if it decides the input's end
    unsigned char ended;  // the thread has had the end job
    // What other processors computed of this slice of a helped job, added
    // to it at collection (written by them with atomic operations)
    double otherflops;
    uint32_t othertypes;
};

constexpr int MAXPROCESSORS = 1024;

extern int processors;       // processors sharing work (1 without coprocessors)
extern int started;          // processors started at start-up, the main thread included
extern int64_t MIN_PARALLEL; // a job is shared only above this many elements
extern job to_coprocessors;
extern cpustate from_coprocessor[MAXPROCESSORS]; // one record per processor
extern sem_t *coprocess;
extern sem_t *mainprocess;

// ---- helping with the slices ------------------------------------------------------
// A job that cannot fail is left running while the interpreter goes on, and
// the main thread keeps only a short first slice of a large one. Its slices
// are taken in parts: each slice k SLICEPART elements at a time from
// slicenext[k]. A coprocessor that has taken all of its own slice, and the
// main thread when it comes to collect the job, take parts of the other
// slices, one of each in turn, until none is left anywhere: so the slices
// end together, also when a core is slow. What a processor computes of
// another's slice is counted to that slice at collection, so the record of
// each slice ends as if its coprocessor had done it all.
// Small enough that the slices end within a short part of each other, large
// enough that taking a part costs nothing beside computing it.
constexpr uint32_t SLICEPART = 16384;
// A slice's next part, alone in its cache line: the processors taking parts
// of different slices do not contend.
struct alignas(64) slicecounter {
    std::atomic<uint64_t> next;
};
extern slicecounter slicenext[MAXPROCESSORS];
// Set while the running thread computes a part of another slice (it is
// helping, and its kernel takes one part): that part's count.
inline thread_local double *helpedflops = nullptr;
// Where the running thread counts the floating-point operations of slice k.
inline double &sliceflops(int k) { return helpedflops ? *helpedflops : from_coprocessor[k].opflops; }
// The slice of a claimable job that the running thread computes, whichever
// it claimed (-1: none, its own processor's count), and where the numeric
// routines it calls count.
inline thread_local int runningslice = -1;
inline double &flopshere() { return sliceflops(runningslice >= 0 ? runningslice : thisprocessor); }
// Slice k of the posted job computed by this thread, its counts its own.
inline void computeslice(int k) {
    struct restore {
        int outer;
        ~restore() { runningslice = outer; }
    } keep{runningslice};
    runningslice = k;
    to_coprocessors.kernel(k);
}
// The next part of slice k, from slicenext[k] on up to hi; false when none was left.
template <class Range> bool takepart(int k, uint32_t hi, Range range) {
    const uint64_t first = slicenext[k].next.fetch_add(SLICEPART, std::memory_order_relaxed);
    if (first > hi)
        return false;
    range(static_cast<uint32_t>(first), static_cast<uint32_t>(std::min<uint64_t>(hi, first + SLICEPART - 1)));
    return true;
}
// What a kernel run to help with another slice took of it: whether a part
// was left, and the type flags that part produced.
struct helpedpart {
    bool took;
    uint32_t types;
};
inline thread_local helpedpart helpedcall;
// Processor `self`'s help with the slices of the posted job other than its own.
void helpslices(int self);

// Whether work of n elements (the larger operand's count) is shared. Work
// kept on the main thread only because the machine is crowded collects a job
// still out first, as sharing it would. Work that `draws` random numbers is
// shared by size alone: its numbers depend on the split, which a run with
// the same processors must repeat.
bool splittest(uint32_t n, bool draws = false);
uint32_t LOWER(uint32_t n, uint32_t P, uint32_t k);
uint32_t UPPER(uint32_t n, uint32_t P, uint32_t k);
void wait_for_coprocessors(point *p, int number);
// Collects without abandoning the input for a failed slice; returns the slices'
// type flags, or with `failed` whether any slice failed (for error paths).
// The slices' reports are dropped.
uint32_t collectquietly(bool *failed);
// The same for a job whose result its poster finishes itself (or drops after
// an error): the slices' type flags are returned, not merged into the target.
// (The job record is not written before the slices are done: they read it.)
uint32_t collectwithouttarget(bool *failed = nullptr);
// ---- jobs whose slices may fail ----------------------------------------------
// Such a job must end as a serial run would: it is collected at once, and
// after a failure in any slice the work is done again serially, which reports
// the first failing element and leaves the operands as a serial run leaves
// them. So the operands must survive the shared attempt: the results go to a
// fresh block, or a block worked in place is kept in a copy until the slices
// are done. Work that cannot fail keeps running in place while the
// interpreter goes on.

// Whether work on a value of these flags fails in no element: no nested or
// file elements, and only element types among `infallible` (HAS bits); a real
// counts as an integer too, since printing may store one back as one.
inline bool cannotfail(uint32_t infallible, uint32_t flags) {
    uint32_t types = flags & HASTYPES;
    if (types & HASREAL)
        types |= HASINTEGER;
    return !(flags & (STRUCTURED | HASFILE)) && (types & ~infallible) == 0;
}
// Room for a copy of the n elements of a block about to be worked in place;
// null when it cannot be had. With `parts` the copy is made at once, holding
// its own references to what the elements own; otherwise every slice copies
// its own range before it works on it (keeprange), so that the copy is
// shared out and walks nothing.
element *keepcopy(const element *block, uint32_t n, bool parts);
void keeprange(element *copy, const element *block, uint32_t lo, uint32_t hi);
// After the attempt: the block's present elements given up and the copy put
// back, or (`restore` false) the copy given up.
void endcopy(element *copy, element *block, uint32_t n, bool parts, bool restore);

// Each coprocessor's own random state, which the kernels that draw advance.
extern thread_local int64_t thread_seed;

// Posts the job described in to_coprocessors, for the word of record `instr`,
// to coprocessors processors-1 .. 1.
// The job record for a new job, every field of the one before cleared: its
// slices' kernel, what collection finishes, the point that receives the
// result and the count of elements. The poster fills in its own fields, then
// posts the job with postjob.
job &newjob(slicekernel kernel, unsigned char kind, point *target = nullptr, uint32_t elements = 0);
void postjob(point *instr);
// Waits for a post of the semaphore, spinning briefly before it sleeps
// (straight to sleep while the machine is crowded).
void awaitpost(sem_t *s);
// ---- taking part in a job -------------------------------------------------------
// A coprocessor woken for a job enters it before it reads the job record,
// and leaves it when its work is done; collection closes the job to new
// entries and waits only for those inside. So a job never waits on a thread
// that is not running: one that wakes after its job was closed finds
// nothing to do, and slices no one claimed are the main thread's.
// The job coprocessor k may enter (its number), or 0 when the job posted
// last is closed or was `seen` already (a post left over from it).
uint32_t enterjob(uint32_t seen);
void leavejob();
// The next slice of a claimable job, or 0 when every one is claimed.
int claimslice();
// Whether the last collection found most slices unclaimed, no coprocessor
// having come for them: the machine has more running threads than cores.
extern std::atomic<bool> crowded;
void *vector_coprocessor_thread(void *index);
// Shut-down, before the joins: the end job to every started coprocessor that
// has not had it (PARALLEL may have lowered `processors` below `started`).
void endcoprocessors();
// The processor words' work: seeding jobs (SEED with its target, RANDOMISE
// with none), PARALLEL's and SERIAL's settings. Each collects first.
void seedcoprocessors(point *instr, point *target);
// A seeding job's kernel: the target's seed (SEED), or without one the clock (RANDOMISE).
void seedslice(int k);
// The seed a one-element integer or real value gives (reals times 1000000).
uint32_t seedof(const point *p);
// Returns true when n exceeded the processors started (the caller warns with 204).
bool setparallel(int64_t n);
void setserial(uint32_t n);

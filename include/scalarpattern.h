// The skeleton both scalar families share: the monadic pattern and the
// dyadic dispatcher plug their work records into it. It holds the copy
// flag's reading, the failure of a run, the range of elements with its
// homogeneous loops, the storage of nesting calls, the whole call with its
// shared attempt that must end as a serial run, and a kernel's slice with
// its abandonment after an error.
//
// A family F gives, as static members of a record:
//   work, call, args     its work record (one run of elements), its call
//                        record and the whole-array function's arguments
//   stack(w)             the stack an error report is given
//   walked(w, lo, hi)    true when the member walked the range with loops of its own
//   decide(w, lo)        the homogeneous path's one decision (a `loop`, null
//                        when there is none, and what computeone needs), from element lo
//   computeone(w, i, d)  element i by itself, with decision d
//   runof(w), merge(w, run)  the run record a loop takes, and what it gives back
//   endrange(w)          what a range adds when it is done
//   clearnesting(w)      gives up the points a failed nesting call left
//   dropreplaced(w, old, now)  what a replaced element of a reused block owned
//   holders(c)           the points whose block a failed call may have rewritten
//   rewritten(c)         what the elements it rewrote owe to every holder of the block
//   count(a)             the element count of the split test
//   cannotfail(a)        whether the call fails in no element
//   save(a), restore(a, s)  what a safe attempt that failed must put back
//   prepare(a), run(c, a, share)  a call record, and the call
//   abandoning(a)        what the main thread does before it abandons the input
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "coprocessor.h"
#include "exception.h"
#include "globals.h"
#include "ostrel.h"
#include "scalar.h"
#include "wordtable.h"

// Thrown after an error has been reported; the outermost call on the main
// thread turns it into an abandoned input, a slice kernel ends its slice.
struct scalarfailure {};
// A slice of a safe job failed; the work is done again serially.
struct slicefailure {};

// Reports the error (unless REPORTED) and ends the run.
[[noreturn]] inline void failscalar(int code, point **sp, point *instr) {
    if (code != REPORTED)
        exception(code, sp, instr);
    throw scalarfailure{};
}

// ---- the copy flag -------------------------------------------------------------
// Not negative: the copy demand u of a call (0 allows in-place work, 1 demands
// a fresh block). Negative: a nesting call, which never shares its work, with
// u - 2 less the bits of the operands it lends: copies of nested points that
// take no references, so that a deep value is not walked once per level. A
// lent operand never receives the result, and the call gives up nothing of it.
constexpr int LENTLEFT = 4, LENTRIGHT = 8; // a monadic argument is lent as LENTLEFT
constexpr int8_t nestingcopyflag(int8_t u, int lent) { return static_cast<int8_t>(u - 2 - lent); }

struct copydemand {
    int8_t u;
    bool nesting;
    int lent;
};
constexpr copydemand copydemandof(int8_t copyflag) {
    if (copyflag >= 0)
        return {copyflag, false, 0};
    const int8_t u = static_cast<int8_t>((copyflag + 2) & 3);
    return {u, true, u - (copyflag + 2)};
}

// ---- nesting storage -------------------------------------------------------------
// Nesting calls put their points above the argument: on the main thread on
// the value stack, up to its last slot; on a coprocessor, whose value stack
// the main thread keeps running on, in storage of the kernel's own.
inline thread_local point *nestinglast; // null: the value stack's last slot
inline point *nestinglimit() { return nestinglast ? nestinglast : stacktop; }

constexpr int KERNELNESTSLOTS = 512;
inline thread_local point kernelslots[KERNELNESTSLOTS];
// A kernel's nesting storage, which the nesting calls of its slice use too.
inline point *kernelnesting() {
    nestinglast = &kernelslots[KERNELNESTSLOTS - 1];
    return kernelslots;
}

// ---- nested levels worked in place --------------------------------------------------
// Below a value held once, a call may work its nested levels where they are
// instead of on lent copies into fresh blocks, when nothing below can fail:
// then no level is left half done, and no block is made or given up.

// A nested point that may be worked where it is: held once (its point and
// its data), of rank 0 or more, with data for its elements.
inline bool alone(const point &q) {
    return refr(&q) == 1 && q.rank >= Rank::SCALAR && (q.elements == 0 || q.data_pointer) &&
           (!q.data_pointer || refr(q.data_pointer) == 1);
}

// Whether the work below the elements of p may go in place: every nested
// value within `levels` levels of it alone and admitted by `admits` by its
// flags (element types the work cannot fail on, nothing that owns a block of
// its own). Every level whose elements the work takes one by one (STRUCTURED
// or COMPLEXED) is looked into, as a nested element there goes in place too;
// one met in place all the same (a homogeneous level's flags do not tell it)
// is refused there as impossible, as the old way refuses it.
template <class Admits> bool inplacebelow(const point &p, size_t levels, const Admits &admits) {
    const element *e = elems(&p);
    for (uint32_t i = 0; i < p.elements; i++) {
        if (e[i].element_type != ET::SUBARRAY)
            continue;
        const point *q = e[i].value.subarray;
        if (levels == 0 || !alone(*q) || !admits(*q))
            return false;
        if ((q->flags & (STRUCTURED | COMPLEXED)) && q->data_pointer && !inplacebelow(*q, levels - 1, admits))
            return false;
    }
    return true;
}

// How many levels below a call's operands may go in place: as many as the
// nesting slots from `nest` to `last` hold, at `slots` a level, and as the C
// stack holds, at `perlevel` bytes a level.
inline size_t inplacelevels(const point *nest, const point *last, size_t slots, size_t perlevel) {
    const size_t free = nest <= last + 1 ? static_cast<size_t>(last + 1 - nest) : 0;
    return std::min(free / slots, stacklevels(perlevel));
}

// ---- a range of elements ---------------------------------------------------------

// Elements from w.at on, up to hi, by the decided type's own loop. Returns
// false when it computed them all, else true with w.at at the first element
// it left (of another type, or one for the element path). Out of line, so
// that its run record is no part of the frame that a deep value's nesting
// calls keep at every level.
template <class F, class Loop> [[gnu::noinline]] bool runloop(typename F::work &w, Loop loop, uint32_t hi) {
    auto run = F::runof(w);
    const uint64_t next = loop(run, w.at, hi);
    F::merge(w, run);
    if (next > hi)
        return false;
    w.at = static_cast<uint32_t>(next);
    if (run.code)
        failscalar(run.code, F::stack(w), w.instr);
    return true;
}

// Elements lo to hi. The homogeneous path decides once, from the first
// element, and runs the type's loop; an element the loop leaves is decided
// for itself, and the loop goes on after it. When the range is done, w.at
// says so, however the loops left it: after a failed slice elsewhere, what
// this thread wrote is given up from there on.
template <class F> void computerange(typename F::work &w, uint32_t lo, uint32_t hi) {
    if (!F::walked(w, lo, hi)) {
        const auto once = F::decide(w, lo);
        for (w.at = lo; w.at <= hi; w.at++) {
            if (once.loop && !runloop<F>(w, once.loop, hi))
                break;
            F::computeone(w, w.at, once);
        }
    }
    w.at = hi + 1;
    F::endrange(w);
}

// ---- a kernel's slice ------------------------------------------------------------

// After an error a slice still holds a valid value in every element of its
// range: integer 0 from the failing element on.
template <class F> void abandonslice(typename F::work &w, uint32_t hi) {
    F::clearnesting(w);
    for (uint32_t i = w.at; i <= hi; i++) {
        element &out = w.result[i];
        element old = out;
        out = element{};
        out.element_type = ET::INTEGER;
        out.form = Form::NUMBER;
        F::dropreplaced(w, old, out);
    }
    w.produced |= HASINTEGER;
}

// Coprocessor k's slice of the job, into the work record the family has
// filled from it; `range` computes elements lo to hi. A helped job's slice is
// taken in parts; by a thread helping with it, the next part left of it (a
// helped job cannot fail, and holds nothing nested).
template <class F, class Range> void runslice(typename F::work &w, int k, point *instr, Range range) {
    const job &j = to_coprocessors;
    cpustate &cpu = from_coprocessor[k];
    const uint32_t n = j.elements;
    const uint32_t lo = LOWER(n, processors, k), hi = UPPER(n, processors, k);
    auto part = [&](uint32_t first, uint32_t last) { range(w, first, last); };
    if (helpedflops) { // helping
        helpedcall.took = takepart(k, hi, part);
        helpedcall.types = w.produced;
        return;
    }
    if (n && lo < n && lo <= hi) {
        // the main thread computing a slice no coprocessor claimed keeps its own limit
        struct restorelimit {
            point *outer;
            ~restorelimit() { nestinglast = outer; }
        } keep{nestinglast};
        w.nest = kernelnesting();
        w.nestlast = nestinglast;
        try {
            if (j.helped)
                while (takepart(k, hi, part)) {
                }
            else
                range(w, lo, hi);
        } catch (const scalarfailure &) {
            abandonslice<F>(w, hi);
            F::endrange(w);
            cpu.failed = 1;
        }
    }
    cpu.typeflags = w.produced;
    cpu.totalflops += cpu.opflops;
    std::atomic_ref<double>(InstructionTiming[instr->opcode].fpops).fetch_add(cpu.opflops);
}

// ---- the whole call --------------------------------------------------------------
// A call record has: block (the result block, or null), n, mainhi (the last
// element this thread computes), posted, safe (shared, but a slice may fail:
// collected at once), kept (the block's elements while a safe job works in
// place), keptparts (they own blocks: the copy was made whole, with
// references), keptwhole (every element of the copy is filled) and its work
// record w.

// A safe job must leave the operands as they were: before a block is worked
// in place, its elements are kept aside; owners of blocks at once with their
// references, others by each slice for its range, so that the copy is
// shared out and walks nothing.
template <class Call> void keepblock(Call &c, bool parts) {
    c.keptparts = c.keptwhole = parts;
    c.kept = keepcopy(c.block, c.n, parts);
    if (!c.kept)
        throw scalarfailure{}; // reported by the allocation
    if (!parts)                // this thread's range, before a member's own loops try its first element
        keeprange(c.kept, c.block, 0, UPPER(c.n, processors, 0));
}

// The job for the coprocessors with what every family's has; the family
// fills in its own fields (copyflag, pairmode, pairflags, source, source2,
// kept ...) and posts it by postscalar.
template <class Call> job &scalarjob(Call &c, point *target) {
    job &j = newjob(wordtable[c.w.m->word].kernel, JOB_SCALAR, target, c.n);
    j.result = c.block;
    j.quads = c.w.quads;
    j.tolerance = c.w.s.tolerance;
    j.helped = !c.safe;
    if (j.helped)
        for (int k = 1; k < processors; k++)
            slicenext[k].next.store(LOWER(c.n, processors, k), std::memory_order_relaxed); // published by the posts
    return j;
}

// The job posted; the main thread then computes slice 0.
template <class Call> void postscalar(Call &c) {
    postjob(c.w.instr);
    c.posted = true;
    c.mainhi = UPPER(c.n, processors, 0);
    c.keptwhole = c.kept != nullptr; // the slices copy their ranges before they start
}

// After this thread's range: a safe job is collected at once; when a slice
// failed, the work is done again serially.
template <class Call> void collectsafe(Call &c) {
    if (!c.safe)
        return;
    bool failed = false;
    c.w.produced |= collectwithouttarget(&failed);
    c.posted = false;
    if (failed)
        throw slicefailure{};
    if (c.kept)
        endcopy(c.kept, c.block, c.n, c.keptparts, false);
    c.kept = nullptr;
}

// After an error: every operand still owns what it holds. A kept block is
// put back; a fresh one goes, with what this thread wrote in it; a reused one
// may be partly rewritten, so its holders' flags tell what it now holds; when
// storage ran out, the octonion blocks written into it go (giveupoctonions).
template <class F> void recover(typename F::call &c, bool nostorage) {
    F::clearnesting(c.w);
    if (!c.block)
        return;
    if (c.kept) { // the operands as they were; the serial run redoes the work
        endcopy(c.kept, c.block, c.n, c.keptparts, c.keptwhole);
        c.kept = nullptr;
        return;
    }
    if (c.w.fresh) {
        // from the failing element on, this thread's part was never written
        for (uint32_t i = c.w.at; i <= c.mainhi; i++)
            c.block[i] = element{};
        for (uint32_t i = 0; i < c.n; i++)
            dropresult(c.block[i]);
        void *field = c.block;
        release(field);
        c.block = nullptr;
        return;
    }
    if (nostorage)
        c.w.produced = giveupoctonions(c.block, std::min(c.w.at, c.mainhi + 1), c.w.produced);
    F::rewritten(c);
    for (point *holder : F::holders(c))
        if (holder->data_pointer == c.block)
            addwritten(*holder, c.w.produced);
}

// One try of the call; false after an error, with the operands as the
// family leaves them after one.
template <class F> bool attempt(typename F::call &c, const typename F::args &a, bool share) {
    const unsigned failures = storagefailures();
    try {
        F::run(c, a, share);
        return true;
    } catch (const scalarfailure &) {
    } catch (const slicefailure &) {
    }
    if (c.posted) // the slices write the result block: collect them before it goes
        c.w.produced |= collectwithouttarget();
    recover<F>(c, storagefailures() != failures);
    return false;
}

// Work that may fail in a slice, shared in a safe attempt: true when it was
// done; false after a failure, with the operands put back. (Out of line: a
// nesting call never shares, and its frame need not hold this call record.)
template <class F> [[gnu::noinline]] bool safeattempt(const typename F::args &a) {
    const auto before = F::save(a);
    const bool done = [&] {
        reportholding held;
        typename F::call c = F::prepare(a);
        c.safe = true;
        return attempt<F>(c, a, true);
    }();
    if (!done)
        F::restore(a, before);
    return done;
}

// The whole call. Work that may fail in a slice is shared in a safe attempt:
// an error in any slice must end the input as it does serially, so after one
// the operands are put back and the call is made again unshared, which
// reports the first failing element.
template <class F> void wholecall(const typename F::args &a) {
    const copydemand d = copydemandof(a.copyflag);
    bool share = !d.nesting && splittest(F::count(a), F::draws(a));
    if (share)
        wait_for_coprocessors(nullptr, 0);
    if (share && !F::cannotfail(a)) {
        if (safeattempt<F>(a))
            return;
        share = false;
    }
    typename F::call c = F::prepare(a);
    if (attempt<F>(c, a, share))
        return;
    if (d.nesting || thisprocessor != 0)
        throw scalarfailure{};
    F::abandoning(a);
    abandon();
}

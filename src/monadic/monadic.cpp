// The monadic scalar pattern that every monadic scalar function follows: the
// block that receives the results, the homogeneous and mixed paths, nested
// values, the finishing flags, counting and the sharing of large work with
// the coprocessors. The skeleton it shares with the dyadic dispatcher is in
// scalarpattern.h.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "arraywords.h"
#include "coprocessor.h"
#include "dyadic.h"
#include "exception.h"
#include "globals.h"
#include "monadic.h"
#include "scalar.h"
#include "scalarpattern.h"

namespace {

// A level of a descent in place: its point, the element the walk is at,
// and the kinds its elements have produced so far.
struct inplacelevel {
    point *level;
    uint32_t at;
    uint32_t produced;
};

// One run of elements: what the whole-array function and the kernels share.
struct monadicwork {
    const monadicmember *m;
    point *instr, *quads;
    point *arg; // for error reports
    int64_t *seed;
    const element *source;
    element *result;
    bool fresh;  // the result block is fresh
    bool mixed;  // decide the rule for every element
    bool scalar; // the block is a scalar's, whose point owns a NAMED name
    int8_t u;    // the copy demand
    monadicstate s;
    point *nest;     // the slot for a nesting call
    point *nestlast; // the last slot nesting calls may use
    uint32_t produced = 0;
    bool pushed = false;           // the nesting slot holds a point owned here
    bool lent = false;             // the nesting slot holds a lent copy, which owns nothing
    bool borrowed = false;         // the argument is such a copy
    bool downinplace = false;      // the levels below are worked in place (see nest)
    inplacelevel *trail = nullptr; // the records of such a walk, one a level
    size_t traillength = 0;
    uint32_t at = 0; // the element being computed
};

[[noreturn]] void fail(const monadicwork &w, int code) {
    point *sp = w.arg;
    failscalar(code, &sp, w.instr);
}

// A work record with the member, its records, the point an error reports
// and the random state.
monadicwork memberwork(const monadicmember &m, point *arg, point *instr, point *quads, int64_t *seed) {
    monadicwork w{};
    w.m = &m;
    w.instr = instr;
    w.quads = quads;
    w.arg = arg;
    w.seed = seed;
    return w;
}

// The work record of a call on an argument point (not a kernel's slice):
// besides the member's, the argument's path by its flags, its count and
// the nesting slots above it.
monadicwork argumentwork(const monadicmember &m, point *arg, point *instr, point *quads, int64_t *seed,
                         double tolerance) {
    monadicwork w = memberwork(m, arg, instr, quads, seed);
    w.mixed = arg->flags & (COMPLEXED | STRUCTURED);
    w.scalar = arg->rank == Rank::SCALAR;
    w.s = {tolerance, &from_coprocessor[thisprocessor].opflops, seed, arg, 0};
    w.nest = arg + 1;
    w.nestlast = nestinglimit();
    return w;
}

monadicrule lookup(const monadicwork &w, int32_t type) {
    return type >= 0 && type < RULETYPES ? w.m->rules[type] : nullptr;
}

// The rule for every element of a value of one type: a nested element cannot
// be one (991), a type without a rule is refused as the member says.
monadicrule homogeneousrule(const monadicwork &w, int32_t type) {
    if (type == ET::SUBARRAY)
        fail(w, 991);
    monadicrule rule = lookup(w, type);
    if (!rule) {
        int code = type >= 0 && type < RULETYPES ? w.m->homogeneousrefusal[type] : 0;
        fail(w, code ? code : 994);
    }
    return rule;
}

// A fresh block's element before its rule: a copy of the argument's that
// owns nothing of the argument's.
void detach(element &out, const element &in) {
    out = in;
    if (in.element_type == ET::OCTONION) {
        out.value.octonion = nullptr;
        out.name = nullptr;
        out.attributes &= ~NAMED;
    }
}

// After a rule: in place, what the replaced element owned and the result no
// longer holds is given up; in a fresh block a scalar's kept name is taken.
void settle(const monadicwork &w, const element &in, element &out) {
    if (w.fresh) {
        if (w.scalar && namedslot(&out) && out.element_type != ET::OCTONION)
            reference(out.name);
        return;
    }
    if (in.element_type == ET::OCTONION) {
        bool same = out.element_type == ET::OCTONION;
        void *block = in.value.octonion, *name = in.name;
        if (!(same && out.value.octonion == in.value.octonion))
            release(block);
        if (!(same && out.name == in.name))
            release(name);
        return;
    }
    if (w.scalar && namedslot(&in) && !(namedslot(&out) && out.name == in.name)) {
        void *name = in.name;
        release(name);
    }
}

void nestinplace(monadicwork &outer, point *top);

// Whether a nested level may be worked in place by its flags: types the
// member cannot fail on, no octonion (a fresh component block may fail).
bool admitted(const monadicwork &w, const point &q) {
    return cannotfail(wordtable[w.m->word].infallible, q.flags & ~STRUCTURED) && !(q.flags & HASOCTONION);
}

// A nested element: the member applied to a copy of its point in the slot
// above the argument, the result held in a fresh point block. A copy of a
// value with elements is lent: it takes no references, the call builds its
// result in a fresh block and leaves the copy's blocks to their holder
// (taking and dropping the copy's references at every level would walk
// everything below it: quadratic in the depth). Below a value whose levels
// are all held once and cannot fail, the work goes in place instead.
// Out of line, and reading its element by index, so that the frames each
// level of a deep value keeps on the C stack are small.
[[gnu::noinline]] void nest(monadicwork &w, uint32_t i) {
    element &out = w.result[i];
    point *const old = w.source[i].value.subarray; // in place, out is the element itself
    if (w.fresh)
        out = element{};
    if (w.downinplace) {
        if (!alone(*old) || !admitted(w, *old))
            fail(w, 991);
        return nestinplace(w, old);
    }
    point *slot = w.nest;
    if (slot > w.nestlast)
        fail(w, 806);
    if (!nestingroom())
        fail(w, REPORTED);
    *slot = *old;
    // an empty value is given back as it is: its copy must own what it holds
    const bool lend = slot->data_pointer && slot->elements != 0;
    if (lend) {
        w.lent = true;
    } else {
        referencepoint(slot);
        w.pushed = true;
    }
    const int8_t copyflag = lend ? nestingcopyflag(1, LENTLEFT) : nestingcopyflag(w.u, 0);
    monadic(*w.m, slot, w.instr, w.quads, copyflag, w.seed);
    w.pushed = true; // the slot holds the nested result now, its own
    w.lent = false;
    auto *held = static_cast<point *>(newblock(sizeof(point)));
    if (!held)
        fail(w, REPORTED);
    *held = *slot;
    *slot = point{};
    w.pushed = w.lent = false;
    if (!w.fresh)
        releasepointblock(old);
    out.element_type = ET::SUBARRAY;
    out.value.subarray = held;
    w.produced |= STRUCTURED;
}

// How deep the levels below an argument may go in place: no deeper than the
// nesting calls could go (one slot a level above it), so that the way taken
// never changes an answer, and as the C stack holds the check that they may,
// which recurses (generously: a sanitised build's frames are several times a
// plain one's). The work itself keeps a record a level.
size_t nestinglevels(const monadicwork &w) { return inplacelevels(w.nest, w.nestlast, 1, 8192); }

// The homogeneous path's one decision: the first element's type, its rule
// and its loop (a scalar's element goes by itself: its point owns a NAMED name).
struct monadicdecision {
    int32_t type = -1;
    monadicrule rule = nullptr;
    monadicloop loop = nullptr;
};

// Out of line: the mixed path calls it for each element, and a nested one's
// call below it then keeps none of this frame.
[[gnu::noinline]] void computeone(monadicwork &w, uint32_t i, const monadicdecision &d) {
    if (w.source[i].element_type == ET::SUBARRAY) {
        if (!w.mixed)
            fail(w, 991);
        return nest(w, i);
    }
    const element in = w.source[i]; // a copy: in place the result replaces it
    element &out = w.result[i];
    if (w.fresh)
        detach(out, in);
    const element prepared = out;
    monadicrule rule = in.element_type == d.type ? d.rule : lookup(w, in.element_type);
    int code = rule ? rule(out, in, w.s) : 994;
    if (code) {
        undorule(out, prepared, w.fresh);
        fail(w, code);
    }
    if (w.fresh && out.element_type == ET::OCTONION && !out.value.octonion) {
        // a rule that keeps an octonion as it is: a fresh block takes a copy
        double c[8];
        loadcomponents<ET::OCTONION>(in, c);
        if (storecomponents<ET::OCTONION>(out, c))
            fail(w, REPORTED);
    }
    settle(w, in, out);
    if (out.element_type >= ET::ASCII && out.element_type <= ET::OCTONION)
        w.produced |= hasbit(out.element_type);
}

struct monadiccall {
    element *block = nullptr; // the result block: fresh, or the argument's own
    uint32_t n = 0;
    uint32_t mainhi = 0;
    bool nesting = false;
    bool posted = false;
    point *parked = nullptr; // where the old block waits for collection, had before the result is finished
    bool safe = false;
    element *kept = nullptr;
    bool keptparts = false, keptwhole = false;
    monadicwork w;
};

// The whole-array function's arguments.
struct monadicargs {
    const monadicmember &m;
    point *arg, *instr, *quads;
    int8_t copyflag;
    int64_t *seed;
    double tolerance;
};

// What the skeleton of scalarpattern.h asks of the family.
struct family {
    using work = monadicwork;
    using call = monadiccall;
    using args = monadicargs;

    static point **stack(monadicwork &w) { return &w.arg; }
    static bool walked(monadicwork &, uint32_t, uint32_t) { return false; }
    static monadicdecision decide(const monadicwork &w, uint32_t lo) {
        if (w.mixed)
            return {};
        const int32_t t = w.source[lo].element_type;
        monadicrule rule = homogeneousrule(w, t);
        return {t, rule, w.scalar ? nullptr : w.m->loops[t]};
    }
    static void computeone(monadicwork &w, uint32_t i, const monadicdecision &d) { ::computeone(w, i, d); }
    static monadicrun runof(const monadicwork &w) { return {w.source, w.result, w.fresh, w.s, 0, 0}; }
    static void merge(monadicwork &w, const monadicrun &run) {
        w.produced |= run.produced;
        w.s.marks = run.s.marks;
    }
    static void endrange(monadicwork &w) { w.produced |= w.s.marks; }

    // The nesting slot given up after an error.
    static void clearnesting(monadicwork &w) {
        if (w.pushed)
            dereferencepoint(w.nest);
        if (w.pushed || w.lent)
            *w.nest = point{};
        w.pushed = w.lent = false;
    }
    static void dropreplaced(monadicwork &w, const element &old, element &now) {
        if (w.fresh)
            return;
        if (old.element_type == ET::SUBARRAY)
            releasepointblock(old.value.subarray);
        else if (old.element_type == ET::OCTONION)
            settle(w, old, now);
    }
    static std::array<point *, 1> holders(monadiccall &c) { return {c.w.arg}; }
    static void rewritten(monadiccall &) {} // one holder: the argument

    static uint32_t count(const monadicargs &a) { return a.arg->elements; }
    static bool draws(const monadicargs &a) { return a.seed != nullptr; }
    static bool cannotfail(const monadicargs &a) { return ::cannotfail(wordtable[a.m.word].infallible, a.arg->flags); }
    struct saved {
        uint32_t flags;
        double flops;
        int64_t state;
    };
    static saved save(const monadicargs &a) {
        return {a.arg->flags, from_coprocessor[thisprocessor].opflops, a.seed ? *a.seed : 0};
    }
    static void restore(const monadicargs &a, const saved &s) {
        a.arg->flags = s.flags;
        from_coprocessor[thisprocessor].opflops = s.flops;
        if (a.seed)
            *a.seed = s.state;
    }
    static monadiccall prepare(const monadicargs &a);
    static void run(monadiccall &c, const monadicargs &a, bool share);
    static void abandoning(const monadicargs &) {}
};

void monadicrange(monadicwork &w, uint32_t lo, uint32_t hi) { computerange<family>(w, lo, hi); }

// "#CT" put in order: one real between 0 and 1 (NaN stays). A real is only
// clamped, in a block of its own: others may hold the value. A number of
// another type becomes a plain real; without a number (removed, nested, a
// file) "#CT" is made anew as at start-up, the real STARTTOLERANCE named "#CT".
double ordertolerance(point *quadblock) {
    if (!quadblock)
        return readtolerance(quadblock);
    point &q = quadblock[QUAD_CT];
    auto clamp = [](double v) { return v > 1 ? 1.0 : v < 0 ? 0.0 : v; };
    const element *e = valueelement(&q);
    int32_t type = e ? e->element_type : 0;
    if (type == ET::REAL) {
        double v = clamp(e->value.real);
        if (v != e->value.real && !std::isnan(v)) {
            privateblock(&q);
            element &first = elems(&q)[0];
            dropname(first, q.rank == Rank::SCALAR); // no longer the named value
            first.value.real = v;
        }
        return readtolerance(quadblock);
    }
    double v = STARTTOLERANCE;
    bool rebuilt = false;
    switch (type) {
    case ET::INTEGER:
        v = e->value.integer > 0 ? 1.0 : 0.0;
        break;
    case ET::OCTONION:
        v = clamp(e->value.octonion[0]);
        break;
    case ET::ASCII:
    case ET::UNICODE:
    case ET::COMPLEX:
    case ET::QUATERNION:
        v = clamp(e->value.complex_[0]); // the first value slot, whatever its type
        break;
    default:
        rebuilt = true;
    }
    point fresh = newscalar(ET::REAL, Form::LOGICAL, HASREAL);
    element &t = elems(&fresh)[0];
    t.value.real = v;
    if (rebuilt) {
        t.attributes = NAMED;
        t.name = stringdup("#CT");
    }
    dereferencepoint(&q);
    q = fresh;
    return v;
}

void post(monadiccall &c, point *arg) {
    job &j = scalarjob(c, arg);
    j.copyflag = c.w.fresh ? 1 : 0;
    j.pairflags = arg->flags; // the kernels choose their path from these
    // a draw is from the thread's own state, a nested element worked in its
    // own storage: such slices stay with their coprocessors
    j.claimable = !c.w.seed && !(arg->flags & (STRUCTURED | HASOCTONION | HASFILE));
    j.source = elems(arg);
    postscalar(c);
}

// The old data block given up, now or, while slices still read it, at collection.
void releaseold(const monadiccall &c, const point &old) {
    point gone = old;
    if (gone.rank != Rank::SCALAR)
        gone.shape_pointer = nullptr;
    if (!c.posted) {
        dereferencepoint(&gone);
        return;
    }
    point *parked = c.parked;
    parked[0] = gone;
    from_coprocessor[0].parked = parked;
}

// Out of line, so that its copies are no part of the frame a deep value keeps
// at every level.
[[gnu::noinline]] void finish(monadiccall &c, point *arg) {
    const point old = *arg;
    const uint32_t flags = resultflags(old.flags, c.w.produced, c.n);
    if (c.w.fresh)
        arg->data_pointer = c.block;
    std::atomic_ref<uint32_t>(arg->flags).store(flags); // BOOLEAN's slices mark it too
    if (c.w.borrowed && old.rank != Rank::SCALAR)
        reference(old.shape_pointer); // the result keeps the lent shape
    else if (c.w.fresh && !c.w.borrowed)
        releaseold(c, old);
    cpustate &cpu = from_coprocessor[thisprocessor];
    if (!c.nesting && thisprocessor == 0) { // a nesting call's count is its caller's
        operations += c.n;
        flopos = cpu.opflops;
        cpu.totalflops += cpu.opflops;
    }
}

void family::run(monadiccall &c, const monadicargs &a, bool share) {
    point *arg = a.arg;
    monadicwork &w = c.w;
    if (arg->rank < Rank::SCALAR) // a function or a record: no elements to work on
        fail(w, 994);
    softstoragescope handled; // until the result is finished, failures are given up here
    // A safe job must leave the argument as it was; elements that own nothing
    // come out of a fresh block exactly as in place, so only owners are kept aside.
    w.fresh = !(w.u == 0 && refr(arg->data_pointer) == 1) || (c.safe && !(arg->flags & OWNINGPARTS));
    if (!c.nesting && !share && !w.fresh && (arg->flags & STRUCTURED) && thisprocessor == 0)
        w.downinplace = inplacebelow(*arg, nestinglevels(w), [&w](const point &q) { return admitted(w, q); });
    // the walk in place keeps a record a level: without room for them the levels go the other way
    std::unique_ptr<inplacelevel, decltype(&free)> trail(nullptr, &free);
    if (w.downinplace) {
        w.traillength = static_cast<size_t>(arg->depth) + 1;
        trail.reset(static_cast<inplacelevel *>(malloc(w.traillength * sizeof(inplacelevel))));
        w.trail = trail.get();
        w.downinplace = w.trail != nullptr;
    }
    w.source = elems(arg);
    c.block = w.fresh ? newelements(c.n) : elems(arg);
    if (!c.block)
        fail(w, REPORTED);
    if (c.safe && !w.fresh)
        keepblock(c, true);
    w.result = c.block;
    c.mainhi = c.n - 1;
    if (share) {
        if (!w.mixed) // an element type without a rule is reported once, before any slice runs
            homogeneousrule(w, w.source[0].element_type);
        post(c, arg);
    }
    computerange<family>(w, 0, c.mainhi);
    collectsafe(c);
    if (c.posted && w.fresh && !w.borrowed && !(c.parked = static_cast<point *>(newblock(sizeof(point)))))
        fail(w, REPORTED);
    handled.end();
    finish(c, arg);
}

// A plain scalar (a character or a number up to a quaternion, not NAMED, not
// nested) on the main thread: its rule at once, with the storage choice,
// flags and counts the whole call gives it, but none of its records. False,
// with nothing changed, for anything else and for an element its rule
// refuses: the whole call then decides and reports it.
bool scalarone(const monadicmember &m, point *arg, int8_t copyflag, double tolerance, int64_t *seed) {
    if (!plainscalar(arg) || thisprocessor != 0)
        return false;
    const element in = elems(arg)[0]; // a copy: in place the result replaces it
    if (in.element_type < ET::ASCII || in.element_type > ET::QUATERNION || (in.attributes & NAMED))
        return false;
    monadicrule rule = m.rules[in.element_type];
    if (!rule)
        return false;
    cpustate &cpu = from_coprocessor[0];
    const double flopcount = cpu.opflops;
    const int64_t state = seed ? *seed : 0;
    const bool fresh = copyflag != 0 || refr(arg->data_pointer) != 1;
    element *out = elems(arg);
    if (fresh) {
        out = static_cast<element *>(newrawblock(sizeof(element)));
        *out = in; // the copy owns nothing: these types hold no blocks
    }
    monadicstate s{tolerance, &cpu.opflops, seed, arg, 0};
    if (rule(*out, in, s) != 0) {
        undorule(*out, in);
        if (fresh)
            freecounted(out);
        cpu.opflops = flopcount;
        if (seed)
            *seed = state;
        return false;
    }
    if (fresh && namedslot(out) && out->element_type != ET::OCTONION)
        reference(out->name); // as a fresh scalar block takes a kept name
    uint32_t produced = s.marks;
    if (out->element_type >= ET::ASCII && out->element_type <= ET::OCTONION)
        produced |= hasbit(out->element_type);
    std::atomic_ref<uint32_t>(arg->flags).store((arg->flags & KEPTFLAGS) | produced);
    if (fresh) {
        point old = *arg;
        arg->data_pointer = out;
        dereferencepoint(&old);
    }
    operations += 1;
    flopos = cpu.opflops;
    cpu.totalflops += cpu.opflops;
    return true;
}

monadiccall family::prepare(const monadicargs &a) {
    const copydemand d = copydemandof(a.copyflag);
    monadiccall c{};
    c.nesting = d.nesting;
    c.n = a.arg->elements;
    monadicwork &w = c.w;
    w = argumentwork(a.m, a.arg, a.instr, a.quads, a.seed, a.tolerance);
    w.borrowed = d.lent != 0;
    w.u = d.u;
    return c;
}

// The work record of a level in place: the walk's own record with the
// level's point, source and kinds so far.
void enterlevel(monadicwork &w, const monadicwork &walk, point *level, uint32_t produced) {
    w = walk;
    w.arg = w.s.target = level;
    w.mixed = level->flags & (COMPLEXED | STRUCTURED);
    w.scalar = level->rank == Rank::SCALAR;
    w.source = w.result = elems(level);
    w.produced = produced;
}

// The elements of a level in place from `at` on. True, with `at` at it, when
// the walk comes to a nested element; false when the level is done.
bool workfrom(monadicwork &w, uint32_t &at) {
    const uint32_t n = w.arg->elements;
    if (n == 0 || !w.arg->data_pointer)
        return false;
    if (!w.mixed) { // a homogeneous level holds nothing nested
        computerange<family>(w, 0, n - 1);
        return false;
    }
    for (; at < n; at++) {
        if (w.source[at].element_type == ET::SUBARRAY)
            return true;
        computeone(w, at, monadicdecision{});
    }
    w.produced |= w.s.marks;
    return false;
}

// A level in place whose elements are done: its flags from what they produced.
void finishlevel(point &level, uint32_t produced) {
    if (level.elements != 0 && level.data_pointer)
        std::atomic_ref<uint32_t>(level.flags).store(resultflags(level.flags, produced, level.elements));
}
constexpr uint32_t LEVELDONE = UINT32_MAX; // a level's place in the trail once it is finished

// The levels below a value whose levels are all held once and cannot fail
// (see nest), from the nested point `top` down: each level's elements worked
// where they are, with none of the whole call's records; no block is made or
// given up. The walk goes depth first by a loop over the records of the
// call's trail, not by recursion, so that a deep value keeps a few bytes a
// level, not the C frames of a call. Should the work fail all the same, each
// level is left with flags that tell what it now holds.
void nestinplace(monadicwork &outer, point *top) {
    const double tolerance = outer.m->readstolerance ? ordertolerance(outer.quads) : 0; // in order already
    inplacelevel *trail = outer.trail;
    size_t d = 0;
    trail[0] = {top, 0, 0};
    monadicwork walk = argumentwork(*outer.m, top, outer.instr, outer.quads, outer.seed, tolerance), w = walk;
    walk.downinplace = true;
    walk.nest = outer.nest; // no level takes a slot: nothing nests a call
    walk.nestlast = outer.nestlast;
    try {
        for (;;) {
            point *level = trail[d].level;
            enterlevel(w, walk, level, trail[d].produced);
            if (workfrom(w, trail[d].at)) {
                inplacelevel &t = trail[d];
                point *below = w.source[t.at].value.subarray;
                if (!alone(*below) || !admitted(w, *below) || d + 1 >= outer.traillength)
                    fail(w, 991);
                t.produced = w.produced | w.s.marks;
                if (t.at + 1 == level->elements) { // its last element: the level is done, and is not met again
                    finishlevel(*level, t.produced | STRUCTURED);
                    t.at = LEVELDONE;
                }
                trail[++d] = {below, 0, 0};
                continue;
            }
            finishlevel(*level, w.produced);
            // back to the nearest level above with elements left
            while (d > 0 && trail[d - 1].at == LEVELDONE)
                d--;
            if (d == 0)
                break;
            d--;
            trail[d].produced |= STRUCTURED;
            trail[d].at++;
        }
    } catch (const scalarfailure &) {
        trail[d].produced |= w.produced | w.s.marks;
        for (size_t k = d + 1; k-- > 0;)
            addwritten(*trail[k].level, trail[k].produced | (k < d ? STRUCTURED : 0));
        throw;
    }
    outer.produced |= STRUCTURED;
}

// The whole call: kept out of line, so that a plain scalar's entry stays short.
[[gnu::noinline]] void wholemonadic(const monadicmember &m, point *arg, point *instr, point *quadblock, int8_t copyflag,
                                    int64_t *seed, double tolerance) {
    wholecall<family>({m, arg, instr, quadblock, copyflag, seed, tolerance});
}

} // namespace

void monadic(const monadicmember &m, point *arg, point *instr, point *quadblock, int8_t copyflag, int64_t *seed) {
    double tolerance = m.readstolerance ? ordertolerance(quadblock) : 0;
    if (arg->elements == 0 || !arg->data_pointer)
        return;
    if (copyflag >= 0 && scalarone(m, arg, copyflag, tolerance, seed))
        return;
    wholemonadic(m, arg, instr, quadblock, copyflag, seed, tolerance);
}

void monadickernel(const monadicmember &m, point *target, point *instr, point *quadblock, int k, int64_t *seed) {
    const job &j = to_coprocessors;
    // A draw marks this slice's own point: the target is the main thread's
    // until collection, which merges the marks with the slices' types.
    point marked{};
    marked.flags = j.pairflags & ISPROBABLE;
    monadicwork w = memberwork(m, target, instr, quadblock, seed);
    w.source = j.source;
    w.result = j.result;
    w.fresh = j.copyflag == 1;
    w.mixed = j.pairflags & (COMPLEXED | STRUCTURED);
    w.scalar = false; // a shared value has two elements or more
    w.u = j.copyflag;
    w.s = {j.tolerance, &sliceflops(k), seed, &marked, 0};
    runslice<family>(w, k, instr, monadicrange);
}

// The whole-array functions and slice kernels of the list's monadic words.
#define OSTREL_MONADIC_NODRAW(member, whole, kernel) \
    void whole(point *arg, point *instr, point *quadblock, int8_t copyflag) { \
        monadic(member, arg, instr, quadblock, copyflag); \
    } \
    void kernel(point *target, point *instr, point *quadblock, int k) { \
        monadickernel(member, target, instr, quadblock, k); \
    }
#define OSTREL_MONADIC_DRAWS(member, whole, kernel) \
    void whole(point *arg, point *instr, point *quadblock, int8_t copyflag, int64_t *seed) { \
        monadic(member, arg, instr, quadblock, copyflag, seed); \
    } \
    void kernel(point *target, point *instr, point *quadblock, int k, int64_t *seed) { \
        monadickernel(member, target, instr, quadblock, k, seed); \
    }
#define X(draws, member, whole, kernel) OSTREL_MONADIC_##draws(member, whole, kernel)
OSTREL_LISTEDMONADIC(X)
#undef X

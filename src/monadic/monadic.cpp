// The monadic scalar pattern that every monadic scalar function follows: the
// block that receives the results, the homogeneous and mixed paths, nested
// values, the finishing flags, counting and the sharing of large work with
// the coprocessors.
#include <atomic>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "arraywords.h"
#include "coprocessor.h"
#include "dyadic.h"
#include "exception.h"
#include "globals.h"
#include "monadic.h"
#include "opcodes.h"
#include "scalar.h"

namespace {

// Thrown after an error has been reported; the outermost call on the main
// thread turns it into the jump to the recovery point, a slice kernel ends its slice.
struct monadicfailure {};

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
    bool pushed = false; // the nesting slot holds a point owned here
    bool lent = false;   // the nesting slot holds a lent copy, which owns nothing
    bool borrowed = false; // the argument is such a copy
    uint32_t at = 0;     // the element being computed
};

[[noreturn]] void fail(const monadicwork &w, int code) {
    if (code != RULEREPORTED) {
        point *sp = w.arg;
        exception(code, &sp, w.instr);
    }
    throw monadicfailure{};
}

monadicrule lookup(const monadicwork &w, int32_t type) {
    return type >= 0 && type < MONADICTYPES ? w.m->rules[type] : nullptr;
}

// The rule for every element of a value of one type: a nested element cannot
// be one (991), a type without a rule is refused as the member says.
monadicrule homogeneousrule(const monadicwork &w, int32_t type) {
    if (type == ET::SUBARRAY)
        fail(w, 991);
    monadicrule rule = lookup(w, type);
    if (!rule) {
        int code = type >= 0 && type < MONADICTYPES ? w.m->homogeneousrefusal[type] : 0;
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

// A nesting call on a lent copy of a nested point: the copy takes no
// references, the call builds its result in a fresh block and leaves the
// copy's blocks to their holder. Taking and dropping the copy's references
// at every level would walk everything below it: quadratic in the depth.
constexpr int8_t LENT = -3;

// A nested element: the member applied to a copy of its point in the slot
// above the argument, the result held in a fresh point block.
void nest(monadicwork &w, element &out, const element &in) {
    point *slot = w.nest;
    if (slot > w.nestlast)
        fail(w, 806);
    *slot = *in.value.subarray;
    // an empty value is given back as it is: its copy must own what it holds
    const bool lend = slot->data_pointer && slot->elements != 0;
    if (lend) {
        w.lent = true;
    } else {
        referencepoint(slot);
        w.pushed = true;
    }
    monadic(*w.m, slot, w.instr, w.quads, lend ? LENT : static_cast<int8_t>(w.u - 2), w.seed);
    auto *held = static_cast<point *>(newblock(sizeof(point)));
    if (!held)
        fail(w, RULEREPORTED);
    *held = *slot;
    *slot = point{};
    w.pushed = w.lent = false;
    if (!w.fresh)
        releasepointblock(in.value.subarray);
    out.element_type = ET::SUBARRAY;
    out.value.subarray = held;
    w.produced |= STRUCTURED;
}

void computeone(monadicwork &w, uint32_t i, monadicrule rule) {
    const element in = w.source[i]; // a copy: in place the result replaces it
    element &out = w.result[i];
    if (in.element_type == ET::SUBARRAY) {
        if (!w.mixed)
            fail(w, 991);
        if (w.fresh)
            out = element{};
        nest(w, out, in);
        return;
    }
    if (w.fresh)
        detach(out, in);
    const element prepared = out;
    int code = rule ? rule(out, in, w.s) : 994;
    if (code) {
        undorule(out, prepared, w.fresh);
        fail(w, code);
    }
    if (w.fresh && out.element_type == ET::OCTONION && !out.value.octonion) {
        // a rule that keeps an octonion as it is: a fresh block takes a copy
        double c[8];
        loadnumber(in, c);
        if (storenumber(out, ET::OCTONION, c))
            fail(w, RULEREPORTED);
    }
    settle(w, in, out);
    if (out.element_type >= ET::ASCII && out.element_type <= ET::OCTONION)
        w.produced |= hasbit(out.element_type);
}

// Elements from w.at on, up to hi, by the type's own loop. Returns false when
// it computed them all, else true with w.at at the first element it left.
bool runloop(monadicwork &w, monadicloop loop, uint32_t hi) {
    monadicrun run{w.source, w.result, w.fresh, w.s, 0, 0};
    uint64_t next = loop(run, w.at, hi);
    w.produced |= run.produced;
    w.s.marks = run.s.marks;
    if (next > hi)
        return false;
    w.at = static_cast<uint32_t>(next);
    if (run.code)
        fail(w, run.code);
    return true;
}

// Elements lo to hi. The homogeneous path decides the rule once, from the
// first element, and runs the type's loop (a scalar's element goes by
// itself: its point owns a NAMED name); an element of another type (as a
// printed value normalised in place holds) is decided for itself, and the
// loop goes on after it.
void computerange(monadicwork &w, uint32_t lo, uint32_t hi) {
    monadicrule cached = nullptr;
    monadicloop loop = nullptr;
    int32_t t0 = -1;
    w.at = lo;
    if (!w.mixed) {
        t0 = w.source[lo].element_type;
        cached = homogeneousrule(w, t0);
        loop = w.scalar ? nullptr : w.m->loops[t0];
    }
    for (; w.at <= hi; w.at++) {
        if (loop && !runloop(w, loop, hi))
            break;
        int32_t t = w.source[w.at].element_type;
        computeone(w, w.at, t == t0 ? cached : lookup(w, t));
    }
    w.at = hi + 1; // done, however the loop left it: recover gives up what is written
    w.produced |= w.s.marks;
}

// The nesting slots' limit on this thread: the value stack on the main
// thread, a kernel's own storage on a coprocessor.
thread_local point *nestinglast;

// "#CT" put in order: one real between 0 and 1 (NaN stays). A real is only
// clamped, in a block of its own: others may hold the value. A number of
// another type becomes a plain real; without a number (removed, nested, a
// file) "#CT" is made anew as at start-up, the real 1e-15 named "#CT".
double ordertolerance(point *quads) {
    if (!quads)
        return readtolerance(quads);
    point &q = quads[QUAD_CT];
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
        return readtolerance(quads);
    }
    double v = 1e-15;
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

struct monadiccall {
    element *block = nullptr;
    uint32_t n = 0;
    uint32_t mainhi = 0; // the last element this thread computes
    bool nesting = false;
    bool posted = false;
    bool safe = false;        // shared, but a slice may fail: collected at once
    element *kept = nullptr;  // the argument's elements while a safe job works in place (they own blocks)
    monadicwork w;
};

// A slice of a safe job failed; the work is done again serially.
struct slicefailure {};

void post(monadiccall &c, point *arg) {
    const monadicwork &w = c.w;
    job &j = to_coprocessors;
    j.instr = w.instr;
    j.target = arg;
    j.copyflag = w.fresh ? 1 : 0;
    j.pairmode = 0;
    j.pairflags = arg->flags; // the kernels choose their path from these
    j.elements = c.n;
    j.params = nullptr;
    j.source2 = nullptr;
    j.source = elems(arg);
    j.result = w.result;
    j.quads = w.quads;
    j.kind = JOB_SCALAR;
    j.tolerance = w.s.tolerance;
    j.kernel = scalarwords[w.m->word].kernel;
    j.kept = nullptr;
    postjob();
    c.posted = true;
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
    auto *parked = static_cast<point *>(newblock(sizeof(point)));
    parked[0] = gone;
    from_coprocessor[0].parked = parked;
}

void finish(monadiccall &c, point *arg) {
    const point old = *arg;
    uint32_t produced = c.w.produced;
    produced |= complexed(produced, c.n);
    uint32_t flags = (old.flags & KEPTFLAGS) | produced;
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

// The nesting slot given up after an error.
void clearslot(monadicwork &w) {
    if (w.pushed)
        dereferencepoint(w.nest);
    if (w.pushed || w.lent)
        *w.nest = point{};
    w.pushed = w.lent = false;
}

// After an error: the argument keeps its block; a fresh one goes, a reused
// one may be partly rewritten, so the argument's flags tell what it now holds.
void recover(monadiccall &c, point *arg) {
    monadicwork &w = c.w;
    clearslot(w);
    if (c.kept) {
        endcopy(c.kept, elems(arg), c.n, true, true);
        c.kept = nullptr;
        return;
    }
    if (w.fresh) {
        if (!c.block)
            return;
        for (uint32_t i = w.at; i <= c.mainhi; i++)
            c.block[i] = element{};
        for (uint32_t i = 0; i < c.n; i++)
            dropresult(c.block[i]);
        void *field = c.block;
        release(field);
        return;
    }
    arg->flags |= w.produced & (STRUCTURED | HASTYPES);
    arg->flags |= complexed(arg->flags, arg->elements);
}

void run(monadiccall &c, point *arg, bool share) {
    monadicwork &w = c.w;
    if (arg->rank < Rank::SCALAR) // a function or a record: no elements to work on
        fail(w, 994);
    // A safe job must leave the argument as it was; elements that own nothing
    // come out of a fresh block exactly as in place, so only owners are kept aside.
    w.fresh = !(w.u == 0 && refr(arg->data_pointer) == 1) || (c.safe && !(arg->flags & OWNINGPARTS));
    w.source = elems(arg);
    if (c.safe && !w.fresh) {
        c.kept = keepcopy(w.source, c.n, true);
        if (!c.kept)
            fail(w, RULEREPORTED);
    }
    if (w.fresh) {
        c.block = newelements(c.n);
        if (!c.block)
            fail(w, RULEREPORTED);
    }
    w.result = w.fresh ? c.block : elems(arg);
    uint32_t hi = c.n - 1;
    c.mainhi = hi;
    if (share) {
        if (!w.mixed) // an element type without a rule is reported once, before any slice runs
            homogeneousrule(w, w.source[0].element_type);
        post(c, arg);
        hi = UPPER(c.n, processors, 0);
        c.mainhi = hi;
    }
    computerange(w, 0, hi);
    if (c.safe) {
        bool failed = false;
        w.produced |= collectwithouttarget(&failed);
        c.posted = false;
        if (failed)
            throw slicefailure{};
        if (c.kept)
            endcopy(c.kept, elems(arg), c.n, true, false);
        c.kept = nullptr;
    }
    finish(c, arg);
}

// One try of the whole call; false after an error, with the argument as it
// was before the failing element.
bool attempt(monadiccall &c, point *arg, bool share) {
    try {
        run(c, arg, share);
        return true;
    } catch (const monadicfailure &) {
    } catch (const slicefailure &) {
    }
    if (c.posted) // the slices write the result block: collect them before it goes
        c.w.produced |= collectwithouttarget();
    recover(c, arg);
    return false;
}

// Storage of a kernel's own for its nesting calls: one point a level.
constexpr int NESTSLOTS = 512;
thread_local point kernelslots[NESTSLOTS];

// After an error a slice still holds a valid value in every element of its
// range: integer 0 from the failing element on.
void abandonslice(monadicwork &w, uint32_t hi) {
    clearslot(w);
    for (uint32_t i = w.at; i <= hi; i++) {
        element &out = w.result[i];
        element old = out;
        out = element{};
        out.element_type = ET::INTEGER;
        out.form = Form::NUMBER;
        if (w.fresh)
            continue;
        if (old.element_type == ET::SUBARRAY)
            releasepointblock(old.value.subarray);
        else if (old.element_type == ET::OCTONION)
            settle(w, old, out);
    }
    w.produced |= HASINTEGER;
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
    const double flops = cpu.opflops;
    const int64_t state = seed ? *seed : 0;
    const bool fresh = copyflag != 0 || refr(arg->data_pointer) != 1;
    element *out = elems(arg);
    if (fresh) {
        out = static_cast<element *>(newrawblock(sizeof(element)));
        *out = in; // the copy owns nothing: these types hold no blocks
    }
    monadicstate s{tolerance, &cpu.opflops, seed, arg, 0};
    if (rule(*out, in, s) != 0) {
        undorule(*out, in, false);
        if (fresh)
            freecounted(out);
        cpu.opflops = flops;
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

monadiccall prepare(const monadicmember &m, point *arg, point *instr, point *quads, int8_t copyflag, int64_t *seed,
                    double tolerance) {
    bool nesting = copyflag < 0;
    monadiccall c{};
    c.nesting = nesting;
    c.n = arg->elements;
    cpustate &cpu = from_coprocessor[thisprocessor];
    monadicwork &w = c.w;
    w.m = &m;
    w.instr = instr;
    w.quads = quads;
    w.arg = arg;
    w.seed = seed;
    w.mixed = arg->flags & (COMPLEXED | STRUCTURED);
    w.scalar = arg->rank == Rank::SCALAR;
    w.borrowed = copyflag == LENT;
    w.u = w.borrowed ? 1 : nesting ? static_cast<int8_t>(copyflag + 2) : copyflag;
    w.s = {tolerance, &cpu.opflops, seed, arg, 0};
    if (!nesting && thisprocessor == 0)
        nestinglast = stacktop;
    w.nest = arg + 1;
    w.nestlast = nestinglast ? nestinglast : stacktop;
    return c;
}

} // namespace

int storenumber(element &out, int32_t type, const double c[8]) {
    switch (type) {
    case ET::REAL:
        out.value.real = c[0];
        break;
    case ET::COMPLEX:
        out.value.complex_[0] = c[0];
        out.value.complex_[1] = c[1];
        break;
    case ET::QUATERNION:
        out.real = c[0];
        std::memcpy(out.value.quaternion, c + 1, 3 * sizeof(double));
        break;
    case ET::OCTONION: {
        bool own = out.element_type == ET::OCTONION && out.value.octonion && refr(out.value.octonion) == 1;
        auto *block = own ? out.value.octonion : static_cast<double *>(newblock(8 * sizeof(double)));
        if (!block)
            return RULEREPORTED;
        std::memcpy(block, c, 8 * sizeof(double));
        if (out.element_type != ET::OCTONION)
            out.name = nullptr;
        out.value.octonion = block;
        break;
    }
    default:
        return 991;
    }
    out.element_type = type;
    return 0;
}

namespace {

// The whole call: kept out of line, so that a plain scalar's entry stays short.
[[gnu::noinline]] void wholecall(const monadicmember &m, point *arg, point *instr, point *quads, int8_t copyflag,
                                 int64_t *seed, double tolerance) {
    bool nesting = copyflag < 0;
    cpustate &cpu = from_coprocessor[thisprocessor];
    bool share = !nesting && splittest(arg->elements);
    if (share)
        wait_for_coprocessors(nullptr, 0);
    if (share && !cannotfail(scalarwords[m.word].infallible, arg->flags)) {
        // an error in any slice must end the input as it does serially
        const uint32_t flags = arg->flags;
        const double flops = cpu.opflops;
        const int64_t state = seed ? *seed : 0;
        holdreports(true);
        monadiccall c = prepare(m, arg, instr, quads, copyflag, seed, tolerance);
        c.safe = true;
        bool done = attempt(c, arg, true);
        holdreports(false);
        if (done)
            return;
        arg->flags = flags;
        cpu.opflops = flops;
        if (seed)
            *seed = state;
        share = false;
    }
    monadiccall c = prepare(m, arg, instr, quads, copyflag, seed, tolerance);
    if (attempt(c, arg, share))
        return;
    if (nesting || thisprocessor != 0)
        throw monadicfailure{};
    siglongjmp(error_jump, -1);
}

} // namespace

void monadic(const monadicmember &m, point *arg, point *instr, point *quads, int8_t copyflag, int64_t *seed) {
    double tolerance = m.readstolerance ? ordertolerance(quads) : 0;
    if (arg->elements == 0 || !arg->data_pointer)
        return;
    if (copyflag >= 0 && scalarone(m, arg, copyflag, tolerance, seed))
        return;
    wholecall(m, arg, instr, quads, copyflag, seed, tolerance);
}

void monadickernel(const monadicmember &m, point *target, point *instr, point *quads, int k, int64_t *seed) {
    const job &j = to_coprocessors;
    cpustate &cpu = from_coprocessor[k];
    uint32_t n = j.elements;
    uint32_t lo = LOWER(n, processors, k), hi = UPPER(n, processors, k);
    monadicwork w{};
    // A draw marks this slice's own point: the target is the main thread's
    // until collection, which merges the marks with the slices' types.
    point marked{};
    marked.flags = j.pairflags & ISPROBABLE;
    if (n && lo < n && lo <= hi) {
        w.m = &m;
        w.instr = instr;
        w.quads = quads;
        w.arg = target;
        w.seed = seed;
        w.source = j.source;
        w.result = j.result;
        w.fresh = j.copyflag == 1;
        w.mixed = j.pairflags & (COMPLEXED | STRUCTURED);
        w.scalar = false; // a shared value has two elements or more
        w.u = j.copyflag;
        w.s = {j.tolerance, &cpu.opflops, seed, &marked, 0};
        w.nest = kernelslots;
        w.nestlast = &kernelslots[NESTSLOTS - 1];
        nestinglast = w.nestlast;
        try {
            computerange(w, lo, hi);
        } catch (const monadicfailure &) {
            abandonslice(w, hi);
            w.produced |= w.s.marks;
            cpu.failed = 1;
        }
    }
    cpu.typeflags = w.produced;
    cpu.totalflops += cpu.opflops;
    std::atomic_ref<double>(InstructionTiming[instr->opcode].fpops).fetch_add(cpu.opflops);
}

// The whole-array functions and slice kernels of the list's monadic words.
#define OSTREL_MONADIC_NODRAW(member, whole, kernel)                                                           \
    void whole(point *arg, point *instr, point *quads, int8_t copyflag) {                                      \
        monadic(member, arg, instr, quads, copyflag);                                                          \
    }                                                                                                          \
    void kernel(point *target, point *instr, point *quads, int k) { monadickernel(member, target, instr, quads, k); }
#define OSTREL_MONADIC_DRAWS(member, whole, kernel)                                                            \
    void whole(point *arg, point *instr, point *quads, int8_t copyflag, int64_t *seed) {                       \
        monadic(member, arg, instr, quads, copyflag, seed);                                                    \
    }                                                                                                          \
    void kernel(point *target, point *instr, point *quads, int k, int64_t *seed) {                             \
        monadickernel(member, target, instr, quads, k, seed);                                                  \
    }
#define X(op, family, member, whole, kernel, draws, infallible)                                                \
    OSTREL_FAMILY(MONADIC, family, OSTREL_MONADIC_##draws(member, whole, kernel))
OSTREL_SCALARS(X)
#undef X

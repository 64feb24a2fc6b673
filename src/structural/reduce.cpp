// REDUCE and REDUCELASTAXIS fold a value along its first or last axis with a
// dyadic scalar function. Sums, differences, products and quotients of plain
// numbers are folded here in one pass; every other case goes element pair by
// element pair through the function itself, so that the results are exactly
// that function's. GROUP is recognised and refused.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "arraywords.h"
#include "coprocessor.h"
#include "dyadic.h"
#include "exception.h"
#include "globals.h"
#include "machine.h"
#include "mathroutines.h"
#include "opcodenames.h"
#include "products.h"
#include "scalar.h"
#include "structural.h"

namespace {

constexpr uint32_t NUMERICTYPES = HASINTEGER | HASREAL | HASCOMPLEX | HASQUATERNION | HASOCTONION;

enum class fold { left, right };

struct reduction {
    uint16_t op; // the function's opcode, 0: refused with 79
    fold direction;
    bool characters; // character values allowed
};

// The member named by the modifier says whether and how REDUCE folds with it.
reduction reductionof(uint16_t modifier) {
    const dyadicmember *m = dyadicmemberof(modifier);
    if (!m || m->reduces == reducefold::refused)
        return {0, fold::left, false};
    return {modifier, m->reduces == reducefold::left ? fold::left : fold::right, m->reducescharacters};
}

// The four words whose folds of plain numbers are made here in one pass.
bool foldedhere(uint16_t op) { return op == Op::ADD || op == Op::SUBTRACT || op == Op::MULTIPLY || op == Op::DIVIDE; }

// The call and its runs: run j of r runs of m elements each.
struct foldcall {
    point **sp;
    point *instr;
    point *quads;
    point *p; // the value, reduced in place
    bool lastaxis;
    uint32_t m, r, n;
    uint32_t oldflags;
    element *source;   // the value's old data block
    element *result;   // the fresh one, r elements
    point original;    // the value as it came, put back when the fold is abandoned
    bool scratch;      // the fold uses the two slots above the value
    bool shared;       // a run is out with the coprocessors
    uint32_t produced; // the rule pass: the HAS bits of its results
    double calls;      // the rule pass: the function calls it stands for
    double callflops;  // and their floating-point counts
};

uint64_t at(const foldcall &c, uint32_t j, uint32_t i) {
    return c.lastaxis ? j + static_cast<uint64_t>(i) * c.r : static_cast<uint64_t>(j) * c.m + i;
}

double &mainflops() { return from_coprocessor[0].opflops; }

// ---- preparation -------------------------------------------------------------------

// The runs of the call, from the value's shape.
void runsof(foldcall &c) {
    const int32_t k = c.p->rank;
    c.m = static_cast<uint32_t>(c.p->shape_pointer[c.lastaxis ? k - 1 : 0].value.integer);
    c.r = c.m ? c.n / c.m : 0;
}

// The reduced rank, count and shape.
void reshapeforfold(foldcall &c) {
    point *p = c.p;
    const element *shape = p->shape_pointer;
    const int32_t k = p->rank;
    element *kept = nullptr;
    if (k > 1) {
        kept = newelements(static_cast<size_t>(k - 1));
        memcpy(kept, shape + (c.lastaxis ? 0 : 1), static_cast<size_t>(k - 1) * sizeof(element));
    }
    p->shape_pointer = kept; // the old shape block goes with the old data
    p->rank = k - 1;
    if (p->rank == 0)
        p->depth = 0;
    p->elements = c.r;
    p->first = 0;
    p->last = static_cast<int32_t>(c.r) - 1;
    p->flags = (p->flags & ~SHAPEFLAGS) | shapeflags(p->rank, c.r);
}

// The old data block goes once the result is in place, with what its
// elements own when it has no other holder.
void install(foldcall &c) {
    point old = c.original;
    old.rank = 1;
    c.p->data_pointer = c.result;
    dereferencepoint(&old);
}

// ---- the inline loops ----------------------------------------------------------------

// One step of a right fold: e f acc, for SUBTRACT, MULTIPLY and DIVIDE of
// numbers of `count` components.
void subtractstep(const double e[8], double acc[8], int count) {
    for (int k = 0; k < count; k++)
        acc[k] = e[k] - acc[k];
    mainflops() += count == 1 ? 0 : count;
}

void multiplystep(const double e[8], double acc[8], int count) {
    if (count == 1) {
        acc[0] = e[0] * acc[0];
    } else if (count == 2) {
        mainflops() += complexproduct(e, acc, acc);
    } else if (count == 4) { // every term taken: no known zero is left out
        hyperproduct<4, 4>(e, acc, acc);
        mainflops() += 28;
    } else {
        hyperproduct<8, 8>(e, acc, acc);
        mainflops() += 120;
    }
}

void dividestep(const double e[8], double acc[8], int count) {
    if (count == 1) {
        acc[0] = e[0] / acc[0];
    } else if (count == 2) {
        mainflops() += complexquotient(acc, e, acc);
    } else if (count == 4) {
        hyperquotient<4, 4>(e, acc, acc);
        mainflops() += 42;
    } else {
        hyperquotient<8, 8>(e, acc, acc);
        mainflops() += 150;
    }
}

using foldstep = void (*)(const double e[8], double acc[8], int count);

// The one element type of the whole value, or -1 when the elements differ
// (printing may have normalised some in place, whatever the flags say).
int32_t onetype(const foldcall &c) {
    const int32_t t = c.source[0].element_type;
    for (uint32_t i = 1; i < c.n; i++)
        if (c.source[i].element_type != t)
            return -1;
    return t;
}

// The form and attributes of a fold's result: a plain number for integers and
// reals, the run's first element's for the others.
void resultform(element &out, const element &first, int32_t type) {
    if (type == ET::INTEGER || type == ET::REAL) {
        out.form = Form::NUMBER;
        out.attributes = 0;
    } else {
        out.form = first.form;
        out.attributes = first.attributes & WITHOUTNAMED;
    }
}

// An integer fold's result, computed in double precision: the integer, or the
// real past 2147483647 (or NaN).
void integerresult(element &out, double v) {
    if (std::fabs(v) <= static_cast<double>(MAXINT)) {
        out.element_type = ET::INTEGER;
        out.value.integer = static_cast<int64_t>(v);
        return;
    }
    out.element_type = ET::REAL;
    out.value.real = v;
}

void settypes(foldcall &c, uint32_t produced);

// The value's type flags after an inline fold of one type, from its results:
// integer quotients are reals, and an integer fold may give reals.
void onetypeflags(foldcall &c) { settypes(c, contentflags(c.result, c.r) & HASTYPES); }

// ADD, SUBTRACT, MULTIPLY or DIVIDE of a value of one numeric type.
void homogeneousfold(foldcall &c, uint16_t op, int32_t type) {
    double v[8];
    int count = 0;
    const foldstep step = op == Op::SUBTRACT ? subtractstep : op == Op::MULTIPLY ? multiplystep : dividestep;
    for (uint32_t j = 0; j < c.r; j++) {
        double acc[8] = {};
        const element &first = c.source[at(c, j, 0)];
        if (op == Op::ADD) {
            for (uint32_t i = 0; i < c.m; i++) {
                count = loadnumber(c.source[at(c, j, i)], v);
                for (int k = 0; k < count; k++)
                    acc[k] += v[k];
            }
            mainflops() += count == 1 ? 0.0 : static_cast<double>(count) * (c.m - 1);
        } else {
            count = loadnumber(c.source[at(c, j, c.m - 1)], acc);
            for (uint32_t i = c.m - 1; i-- > 0;) {
                count = loadnumber(c.source[at(c, j, i)], v);
                step(v, acc, count);
            }
        }
        element &out = c.result[j];
        resultform(out, first, type == ET::INTEGER && op == Op::DIVIDE ? ET::REAL : type);
        if (type == ET::INTEGER && op != Op::DIVIDE)
            integerresult(out, acc[0]);
        else
            storenumber(out, type == ET::INTEGER ? ET::REAL : type, acc);
    }
    onetypeflags(c);
}

// ---- a run in its fold's order ---------------------------------------------------------

// Position k of run j in the order its fold takes the elements is at[k * step]:
// a right fold starts from the run's last element.
struct foldorder {
    const element *at;
    int64_t step;
};

foldorder orderof(const foldcall &c, uint32_t j, bool left) {
    const element *first = c.source + (c.lastaxis ? j : static_cast<uint64_t>(j) * c.m);
    const int64_t stride = c.lastaxis ? c.r : 1;
    if (left)
        return {first, stride};
    return {first + static_cast<int64_t>(c.m - 1) * stride, -stride};
}

// ---- sharing a run with the coprocessors ---------------------------------------------
// A run whose fold gives the same result however its steps are grouped, on
// the elements at hand, is cut into parts of some SLICEPART elements (at
// least one a processor), which every processor, the main thread with them,
// takes in turn from a shared counter: so no processor idles while another,
// on a slow core, still folds a share fixed in advance. Each part is folded
// into its own record, and the main thread folds the parts' results in
// order. When a part meets an element that the shared fold does not admit,
// the run is folded serially after all, so that every result, count and
// error is the serial fold's.

struct foldpart {
    element acc;  // a ruled part's result
    double value; // an inline part's
    double weight;
    double calls, flops;
    bool whole; // every element was admitted
};

struct sharedrun {
    foldorder order;
    uint32_t m;
    int parts;
    void (*fold)(const sharedrun &s, foldpart &part, uint32_t lo, uint32_t hi);
    foldloop steps;  // a ruled fold's member steps,
    foldsteps start; // with its direction and the state of its calls
};

// The run the coprocessors work on: written only while no job is out.
sharedrun sharing;
constexpr int MAXPARTS = 1024;
foldpart parts[MAXPARTS];
std::atomic<int> nextpart; // the next part to be taken

// Where part k of `count` equal parts of m elements begins.
uint32_t partstart(uint32_t m, int count, int k) {
    return static_cast<uint32_t>(static_cast<uint64_t>(m) * static_cast<uint64_t>(k) / static_cast<uint64_t>(count));
}

// The parts of a run of m elements: SLICEPART elements or so, at least one a
// processor, at most MAXPARTS.
int partsof(uint32_t m) {
    const uint64_t bysize = (uint64_t{m} + SLICEPART - 1) / SLICEPART;
    return static_cast<int>(
        std::min<uint64_t>(MAXPARTS, std::max<uint64_t>(bysize, static_cast<uint64_t>(processors))));
}

// Every processor's kernel: the parts not yet taken, one at a time.
void foldpartsof(int) {
    const sharedrun &s = sharing;
    for (int p; (p = nextpart.fetch_add(1, std::memory_order_relaxed)) < s.parts;)
        s.fold(s, parts[p], partstart(s.m, s.parts, p), partstart(s.m, s.parts, p + 1) - 1);
}

// Folds the parts; false when the run is not shared or a part did not
// admit its elements.
bool shareout(foldcall &c, const sharedrun &s) {
    if (!splittest(s.m))
        return false;
    wait_for_coprocessors(nullptr, 0);
    sharing = s;
    sharing.parts = partsof(s.m);
    nextpart.store(0, std::memory_order_relaxed); // published by the posts
    newjob(foldpartsof, JOB_OTHER, nullptr, s.m).claimable = true;
    c.shared = true;
    postjob(c.instr);
    foldpartsof(0);
    collectwithouttarget();
    c.shared = false;
    for (int k = 0; k < sharing.parts; k++)
        if (!parts[k].whole)
            return false;
    return true;
}

// ---- the typed pass ------------------------------------------------------------------
// Integers and reals, the common case, are folded in one pass over the block
// that also checks every element's type: the first element of another type
// gives up the pass, before the value has changed, for the general route.

template <int32_t T> double numberof(const element &e) {
    if constexpr (T == ET::INTEGER)
        return static_cast<double>(e.value.integer);
    else
        return e.value.real;
}

// The element rules of the inline folds, and what lets coprocessors share a
// fold of integers: its steps are exact, in whatever grouping, while the
// weights of its elements add up to less than `limit` (0: never shared).
struct inlineadd {
    static constexpr bool left = true; // from the left, starting at 0
    static double apply(double a, double b) { return a + b; }
    // a partial sum is at most the sum of the magnitudes
    static constexpr double limit = 0x1p53;
    static double weight(const element &x) { return std::fabs(static_cast<double>(x.value.integer)); }
};
struct inlinesubtract {
    static constexpr bool left = false;
    static double apply(double a, double b) { return a - b; }
    static constexpr double limit = 0;
};
struct inlinemultiply {
    static constexpr bool left = false;
    static double apply(double a, double b) { return a * b; }
    // a partial product is at most 2 to the sum of its factors' ceil(log2 |x|)
    static constexpr double limit = 54;
    static double weight(const element &x) {
        const int64_t v = x.value.integer;
        const uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        return u <= 1 ? 0 : 64 - std::countl_zero(u - 1);
    }
};
struct inlinedivide {
    static constexpr bool left = false;
    static double apply(double a, double b) { return a / b; }
    static constexpr double limit = 0;
};

// Positions lo to hi of a run of T elements folded by Rule, onto 0 from the
// left, else from the right starting at position lo; false at an element of
// another type. With WEIGH, `weight` receives the elements' weights, and the
// fold stops once they reach the limit.
template <int32_t T, class Rule, bool WEIGH>
bool inlinepart(foldorder o, uint32_t lo, uint32_t hi, double &out, double &weight) {
    bool other = false;
    double acc = 0, w = 0;
    uint64_t i = lo;
    if constexpr (!Rule::left) {
        const element &x = o.at[static_cast<int64_t>(i) * o.step];
        other = x.element_type != T;
        acc = numberof<T>(x);
        if constexpr (WEIGH)
            w = Rule::weight(x);
        i++;
    }
    for (; i <= hi; i++) {
        const element &x = o.at[static_cast<int64_t>(i) * o.step];
        other |= x.element_type != T;
        acc = Rule::left ? Rule::apply(acc, numberof<T>(x)) : Rule::apply(numberof<T>(x), acc);
        if constexpr (WEIGH) {
            w += Rule::weight(x);
            if (!(w < Rule::limit)) // the shared fold is given up: no need to go on
                break;
        }
    }
    out = acc;
    weight = w;
    return !other;
}

// The run with the coprocessors, when its fold is exact in any grouping.
template <int32_t T, class Rule> bool sharedinline(foldcall &c, foldorder o, double &v) {
    if constexpr (T != ET::INTEGER || Rule::limit == 0) {
        return false;
    } else {
        sharedrun s{};
        s.order = o;
        s.m = c.m;
        s.fold = [](const sharedrun &shared, foldpart &p, uint32_t lo, uint32_t hi) {
            p.whole = inlinepart<T, Rule, true>(shared.order, lo, hi, p.value, p.weight);
        };
        if (!shareout(c, s))
            return false;
        double acc = Rule::left ? Rule::apply(0, parts[0].value) : parts[0].value, weight = parts[0].weight;
        for (int k = 1; k < sharing.parts; k++) {
            acc = Rule::left ? Rule::apply(acc, parts[k].value) : Rule::apply(parts[k].value, acc);
            weight += parts[k].weight;
        }
        if (!(weight < Rule::limit))
            return false;
        v = acc;
        return true;
    }
}

template <int32_t T, class Rule> bool typedruns(foldcall &c, uint16_t op) {
    const bool quotient = T == ET::INTEGER && op == Op::DIVIDE;
    for (uint32_t j = 0; j < c.r; j++) {
        const foldorder o = orderof(c, j, Rule::left);
        double v, unweighed;
        if (!sharedinline<T, Rule>(c, o, v) && !inlinepart<T, Rule, false>(o, 0, c.m - 1, v, unweighed))
            return false;
        element &out = c.result[j];
        out.form = Form::NUMBER;
        out.attributes = 0;
        if (T == ET::INTEGER && !quotient) {
            integerresult(out, v);
        } else {
            out.element_type = ET::REAL;
            out.value.real = v;
        }
    }
    return true;
}

template <int32_t T> bool typedfold(foldcall &c, uint16_t op) {
    switch (op) {
    case Op::ADD:
        return typedruns<T, inlineadd>(c, op);
    case Op::SUBTRACT:
        return typedruns<T, inlinesubtract>(c, op);
    case Op::MULTIPLY:
        return typedruns<T, inlinemultiply>(c, op);
    default:
        return typedruns<T, inlinedivide>(c, op);
    }
}

// The typed pass into a fresh result block, the value unchanged; false when
// the value is not one of integers or reals alone.
bool typedpass(foldcall &c, uint16_t op) {
    constexpr uint32_t OTHERS = STRUCTURED | COMPLEXED | HASASCII | HASUNICODE;
    const bool inlined = foldedhere(op);
    const int32_t t = c.source[0].element_type;
    if (!inlined || (c.oldflags & OTHERS) || (t != ET::INTEGER && t != ET::REAL))
        return false;
    runsof(c);
    if (c.m == 0)
        return false;
    c.result = newelements(c.r);
    if (t == ET::INTEGER ? typedfold<ET::INTEGER>(c, op) : typedfold<ET::REAL>(c, op))
        return true;
    releasefield(c.result);
    c.result = nullptr;
    return false;
}

// The value's type flags from what the runs produced: mixed numeric results
// of two or more runs make it COMPLEXED.
void settypes(foldcall &c, uint32_t produced) {
    c.p->flags = (c.p->flags & ~(CONTENTFLAGS | ISSTRUCTURE)) | produced;
    if (c.r >= 2 && std::popcount(produced & NUMERICTYPES) > 1)
        c.p->flags |= COMPLEXED;
}

// The smallest numeric type that holds the components (a NaN counts as nonzero).
int32_t narrowest(const double v[8]) {
    for (int k = 4; k < 8; k++)
        if (v[k] != 0)
            return ET::OCTONION;
    if (v[2] != 0 || v[3] != 0)
        return ET::QUATERNION;
    if (v[1] != 0)
        return ET::COMPLEX;
    if (v[0] == std::trunc(v[0]) && std::fabs(v[0]) <= static_cast<double>(MAXINT))
        return ET::INTEGER;
    return ET::REAL;
}

// ADD of a value of mixed numeric types: each run's sum in eight components,
// delivered in the smallest type that holds it.
void mixedadd(foldcall &c) {
    uint32_t produced = 0;
    for (uint32_t j = 0; j < c.r; j++) {
        double acc[8] = {}, v[8];
        int count = 0;
        for (uint32_t i = 0; i < c.m; i++) {
            const element &e = c.source[at(c, j, i)];
            count = loadnumber(e, v);
            for (int k = 0; k < count; k++)
                acc[k] += v[k];
        }
        const int32_t type = narrowest(acc);
        element &out = c.result[j];
        resultform(out, c.source[at(c, j, 0)], type);
        if (type == ET::INTEGER)
            integerresult(out, acc[0]);
        else
            storenumber(out, type, acc);
        produced |= hasbit(type);
    }
    settypes(c, produced);
}

// ---- the pairwise path ---------------------------------------------------------------

// What a run's last scratch point gives the result: its element, and the
// flags it brings, the kind of that element in place of its own contents'.
uint32_t takerun(foldcall &c, uint32_t j, point *s) {
    if (processors > 1)
        wait_for_coprocessors(nullptr, 0);
    const uint32_t flags = s->flags & ~(SHAPEFLAGS | CONTENTFLAGS);
    c.result[j] = elementof(*s);
    return flags | contentflags(&c.result[j], 1);
}

void foldrun(foldcall &c, const dyadicmember &m, fold direction, uint32_t j) {
    point *acc = c.p + 1;
    point *sp;
    if (direction == fold::left) {
        *acc = elementpoint(c.source[at(c, j, 0)]);
        for (uint32_t i = 1; i < c.m; i++) {
            acc[1] = elementpoint(c.source[at(c, j, i)]);
            sp = acc + 1;
            dyadic(m, &sp, c.instr, c.quads, 0);
            acc[1] = point{}; // what the call left there belongs to its result
            mainflops() = 0;
        }
    } else {
        *acc = elementpoint(c.source[at(c, j, c.m - 1)]);
        for (uint32_t i = c.m - 1; i-- > 0;) {
            const point e = elementpoint(c.source[at(c, j, i)]);
            acc[1] = *acc;
            *acc = e;
            sp = acc + 1;
            dyadic(m, &sp, c.instr, c.quads, 0);
            acc[1] = point{};
            mainflops() = 0;
        }
    }
}

// The value's flags after the function's folds, from the flags of what the
// runs made, and its depth from the results.
void pairwiseflags(foldcall &c, uint32_t produced) {
    settypes(c, produced);
    c.p->depth = depthof(c.p->rank, c.result, c.r);
}

// The runs one after the other (a right fold from the last). A member's fold
// from the left stands for its fold from the right only on elements of one
// type: between types, the parts that only the wider one has make it another
// (3i4 0 1j1 of OR).
void foldruns(foldcall &c, const reduction &how) {
    const dyadicmember &m = *dyadicmemberof(how.op);
    const bool onekind = !(c.oldflags & (STRUCTURED | COMPLEXED)) && onetype(c) >= 0;
    const fold direction = onekind ? how.direction : fold::right;
    uint32_t produced = 0;
    for (uint32_t k = 0; k < c.r; k++) {
        const uint32_t j = direction == fold::left ? k : c.r - 1 - k;
        foldrun(c, m, direction, j);
        produced |= takerun(c, j, c.p + 1);
    }
    pairwiseflags(c, produced);
}

// ---- the rule pass -------------------------------------------------------------------
// The other functions fold integers or reals alone by their own element
// rules, applied as the pairwise path's call on two scalars applies them
// (the right operand's element receives), in one pass and with the same
// counts. A pair the function refuses or has no rule for, a failing rule or a
// result beyond quaternions gives the pass up, before the value has changed,
// for the pairwise path, which reports what it meets.

// An element as a scratch scalar holds it: no NAMED value.
element unnamed(const element &e) {
    element x = e;
    if (x.attributes & NAMED) {
        x.attributes &= ~NAMED;
        x.name = nullptr;
    }
    return x;
}

bool plainnumber(int32_t t) { return t == ET::INTEGER || t == ET::REAL; }

// The step with element x by the rule table; false when the pairwise call
// would not give it.
bool rulestep(const dyadicmember &m, foldsteps &run, const element &x) {
    const element &l = run.left ? run.acc : x, &r = run.left ? x : run.acc;
    const int32_t lt = l.element_type, rt = r.element_type;
    if (lt < 0 || lt >= RULETYPES || rt < 0 || rt >= RULETYPES)
        return false;
    const pairrule rule = m.rules[lt][rt];
    if (!rule || ((ISSCALAR | SAMERANK | hasbit(lt) | hasbit(rt)) & m.refused))
        return false;
    double flopcount = 1; // a call starts its count at 1
    run.s.opflops = &flopcount;
    element out;
    copyfields(out, r);
    const int code = rule(out, l, r, run.s);
    if (code || out.element_type < ET::ASCII || out.element_type > ET::QUATERNION) {
        if (out.element_type == ET::OCTONION && !code)
            releasefield(out.value.octonion);
        return false;
    }
    if (run.s.truthonly01)
        fittruthform(out);
    run.acc = out;
    run.calls += 1;
    run.flops += flopcount;
    return true;
}

// The member's own loop for the steps on elements of type t, when it has one
// and its call would take them.
foldloop typedsteps(const dyadicmember &m, int32_t t) {
    return (ISSCALAR | SAMERANK | hasbit(t)) & m.refused ? nullptr : m.folds[t];
}

// The steps from position run.k to the end: by the member's loop while it
// takes them, else one by the rule table; false when the pairwise call would
// not give them.
bool foldon(const dyadicmember &m, foldsteps &run) {
    while (run.k < run.end) {
        const element &at = run.at[run.k * run.step];
        if (plainnumber(run.acc.element_type))
            if (foldloop steps = typedsteps(m, at.element_type)) {
                steps(run);
                if (run.k == run.end)
                    break;
            }
        const element x = unnamed(run.at[run.k * run.step]);
        if (!plainnumber(x.element_type) || !rulestep(m, run, x))
            return false;
        run.k++;
    }
    return true;
}

// The fold of the positions 0 to end - 1 from o, from the first one on.
foldsteps startof(foldorder o, uint32_t end, bool left, const pairstate &s) {
    foldsteps run{};
    run.at = o.at;
    run.step = o.step;
    run.k = 1;
    run.end = end;
    run.left = left;
    run.acc = unnamed(o.at[0]);
    run.s = s;
    return run;
}

// The run with the coprocessors, when the member's rule is exactly
// associative on its elements; `run` then holds the result and all the steps'
// counts.
bool sharedrule(foldcall &c, const dyadicmember &m, foldsteps &run) {
    const foldloop steps = m.sharedfolds[run.acc.element_type];
    // the fold's first element gives the result its form, and one that keeps
    // BOOLEAN only on 0 and 1 depends on every step's result
    if (!steps || (m.arithmetic && run.acc.form == Form::BOOLEAN))
        return false;
    sharedrun s{};
    s.order = {run.at, run.step};
    s.m = c.m;
    s.steps = steps;
    s.start = run;
    s.fold = [](const sharedrun &shared, foldpart &p, uint32_t lo, uint32_t hi) {
        foldsteps part = startof({shared.order.at + lo * shared.order.step, shared.order.step}, hi - lo + 1,
                                 shared.start.left, shared.start.s);
        shared.steps(part);
        p.whole = part.k == part.end;
        p.acc = part.acc;
        p.calls = part.calls;
        p.flops = part.flops;
    };
    if (!shareout(c, s))
        return false;
    static element results[MAXPARTS];
    double calls = 0, flopcount = 0;
    for (int k = 0; k < sharing.parts; k++) {
        results[k] = parts[k].acc;
        calls += parts[k].calls;
        flopcount += parts[k].flops;
    }
    foldsteps whole = startof({results, 1}, static_cast<uint32_t>(sharing.parts), run.left, run.s);
    if (!foldon(m, whole))
        return false;
    whole.calls += calls;
    whole.flops += flopcount;
    run = whole;
    return true;
}

// Run j into `acc`, with the counts in `tally`; false when the pairwise call
// would not give it.
bool rulerun(foldcall &c, const dyadicmember &m, const pairstate &s, fold direction, uint32_t j, element &acc,
             foldsteps &tally) {
    const bool left = direction == fold::left;
    foldsteps run = startof(orderof(c, j, left), c.m, left, s);
    if (!plainnumber(run.acc.element_type))
        return false;
    if (!sharedrule(c, m, run) && !foldon(m, run))
        return false;
    acc = run.acc;
    tally.calls += run.calls;
    tally.flops += run.flops;
    return true;
}

bool rulepass(foldcall &c, const reduction &how) {
    constexpr uint32_t OTHERS = STRUCTURED | COMPLEXED | HASASCII | HASUNICODE | HASFILE;
    const dyadicmember *m = how.op && !foldedhere(how.op) ? dyadicmemberof(how.op) : nullptr;
    if (!m || m->walk || (c.oldflags & OTHERS) || !plainnumber(c.source[0].element_type) || c.p + 2 > stacktop)
        return false;
    runsof(c);
    if (c.m == 0)
        return false;
    pairstate s{m->readstolerance ? readtolerance(c.quads) : 0, nullptr, false, false, true};
    s.order = HOMOGENEOUS;
    s.truthonly01 = m->arithmetic;
    foldsteps tally{};
    c.result = newelements(c.r);
    uint32_t produced = 0;
    for (uint32_t j = 0; j < c.r; j++) {
        if (!rulerun(c, *m, s, how.direction, j, c.result[j], tally)) {
            releasefield(c.result);
            c.result = nullptr;
            return false;
        }
        produced |= hasbit(c.result[j].element_type);
    }
    c.produced = produced;
    c.calls = tally.calls;
    c.callflops = tally.flops;
    return true;
}

// ---- the two words -------------------------------------------------------------------

enum class route { typed, ruled, mixedadd, homogeneous, pairwise };

// An input abandoned in the fold (an error in a function call, storage
// running out, an interrupt) collects a shared run, gives up the scratch
// points and the fresh blocks and puts the value back as it came.
void giveupfold(foldcall &c) {
    if (c.shared) // its parts still read the value
        collectwithouttarget();
    if (c.scratch)
        for (point *s = c.p + 1; s <= c.p + 2; s++) {
            dereferencepoint(s);
            *s = point{};
        }
    if (c.result) {
        for (uint32_t j = 0; j < c.r; j++)
            if (c.result[j].element_type != 0) // the runs not reached are still unset
                dereferencedataelems(&c.result[j], 1);
        releasefield(c.result);
    }
    if (c.p->shape_pointer != c.original.shape_pointer)
        releasefield(c.p->shape_pointer);
    *c.p = c.original;
}

void fold(foldcall &c, const reduction &how, route r) {
    runsof(c);
    reshapeforfold(c);
    mainflops() = 0;
    operations += c.n;
    if (!c.result)
        c.result = newelements(c.r);
    switch (r) {
    case route::typed: // its results are in already
        onetypeflags(c);
        break;
    case route::ruled: // so are these, and the calls they stand for are counted
        settypes(c, c.produced);
        operations += c.calls;
        from_coprocessor[0].totalflops += c.callflops;
        break;
    case route::mixedadd:
        mixedadd(c);
        break;
    case route::homogeneous:
        homogeneousfold(c, how.op, onetype(c));
        break;
    case route::pairwise:
        foldruns(c, how);
        break;
    }
}

route routeof(const foldcall &c, uint16_t op) {
    if (!foldedhere(op) || (c.oldflags & STRUCTURED))
        return route::pairwise;
    const bool mixed = (c.oldflags & COMPLEXED) || onetype(c) < 0;
    if (!mixed)
        return route::homogeneous;
    return op == Op::ADD ? route::mixedadd : route::pairwise;
}

// Every check comes before the value changes, so that an error leaves it whole.
route check(const foldcall &c, const reduction &how) {
    if (!how.op)
        abandoninput(79, c.sp, c.instr);
    if ((c.oldflags & (HASASCII | HASUNICODE)) && !how.characters)
        abandoninput(75, c.sp, c.instr);
    const route r = routeof(c, how.op);
    if (r == route::pairwise) {
        if (c.p + 2 > stacktop)
            abandoninput(806, c.sp, c.instr);
        return r;
    }
    for (uint32_t i = 0; i < c.n; i++) {
        const int32_t t = c.source[i].element_type;
        if (t == ET::SUBARRAY)
            abandoninput(991, c.sp, c.instr);
        if (t < ET::INTEGER || t > ET::OCTONION)
            abandoninput(994, c.sp, c.instr);
    }
    return r;
}

// The route and the fold.
void guardedfold(foldcall &c, const reduction &how) {
    try {
        const route r = typedpass(c, how.op) ? route::typed : rulepass(c, how) ? route::ruled : check(c, how);
        if (r == route::pairwise) {
            c.scratch = true;
            c.p[1] = c.p[2] = point{}; // free slots: what is left there is no one's
        }
        fold(c, how, r);
    } catch (...) {
        giveupfold(c);
        throw;
    }
}

void reduceon(point **sp, point *instr, point *quadblock, bool lastaxis) {
    point *p = *sp;
    if (!p->data_pointer)
        return; // no identity elements: an empty value stays as it is
    foldcall c{sp,      instr, quadblock, p,     lastaxis, 0, 0, p->elements, p->flags, elems(p),
               nullptr, *p,    false,     false, 0,        0, 0};
    if (p->flags & ISADDRESS)
        abandoninput(145, c.sp, c.instr);
    if (p->rank < 0)
        abandoninput(994, c.sp, c.instr); // a function or another record: nothing to fold
    if (p->rank == 0)
        return;
    const reduction how = reductionof(instr->modifier);
    guardedfold(c, how);
    install(c);
    flopos = mainflops();
    from_coprocessor[0].totalflops += mainflops();
}

} // namespace

void reduce(point **sp, point *instr, point *quadblock) { reduceon(sp, instr, quadblock, false); }

void reducelastaxis(point **sp, point *instr, point *quadblock) { reduceon(sp, instr, quadblock, true); }

outcome reduceword(activation &a, point *instr) {
    reduce(&a.sp, instr, a.quads);
    return outcome::next;
}

outcome reducelastaxisword(activation &a, point *instr) {
    reducelastaxis(&a.sp, instr, a.quads);
    return outcome::next;
}

outcome groupword(activation &a, point *instr) {
    abandoninput(994, &a.sp, instr); // GROUP is recognised and refused: it does not return
}

// The dyadic scalar dispatcher that every dyadic scalar function follows:
// conformability, the block that receives the results, the element pairs
// (homogeneous and mixed), nesting calls, the finishing flags, counting and
// the sharing of large work with the coprocessors. The skeleton it shares
// with the monadic pattern is in scalarpattern.h.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>

#include "coprocessor.h"
#include "dyadic.h"
#include "exception.h"
#include "globals.h"
#include "machine.h"
#include "opcodenames.h"
#include "scalar.h"
#include "scalarpattern.h"

namespace {

constexpr uint32_t SINGLE = ISSCALAR | ISONEELEMENT;
constexpr uint32_t TYPEBITS = HASTYPES | HASFILE; // what a nesting scalar inherits

const element &leftof(const pairwork &w, uint32_t i) { return w.lefts[w.leftsingle ? 0 : i]; }

const element &rightof(const pairwork &w, uint32_t i) { return w.rights[w.rightsingle ? 0 : i]; }

pairrule lookup(const pairwork &w, int32_t lt, int32_t rt) {
    if (lt < 0 || lt >= RULETYPES || rt < 0 || rt >= RULETYPES)
        return nullptr;
    return w.m->rules[lt][rt];
}

// The error of a pair without a rule.
int refused(const pairwork &w, int32_t lt, int32_t rt) { return w.m->refusal ? w.m->refusal(lt, rt, w.s) : 162; }

// The flags of a nesting call's scalar copy of an element.
uint32_t scalarcopyflags(const pairwork &w) { return ISSCALAR | (w.pairflags & TYPEBITS); }

// One operand of a nesting call: the nested point, lent (an empty one,
// which the call may give back as it is, referenced), or a scalar holding a
// copy of the element.
void contribute(pairwork &w, point &slot, const element &e, int lentbit) {
    if (e.element_type == ET::SUBARRAY) {
        slot = *e.value.subarray;
        if (slot.data_pointer && slot.elements != 0)
            w.lent |= lentbit;
        else
            referencepoint(&slot);
        return;
    }
    // a block of its own on every thread: the nesting call may take it for
    // its result, and where the result goes decides the result's form
    element *block = newelements(1);
    if (!block)
        pairfailure(w, REPORTED);
    slot = scalarholding(block, e, scalarcopyflags(w));
}

// The homogeneous path's one decision: the types of the run's first
// elements, their rule and their loop.
struct pairdecision {
    int32_t lt = -1, rt = -1;
    pairrule rule = nullptr;
    pairloop loop = nullptr;
};

void nestedinplace(pairwork &w, uint32_t i);

// Out of line: the mixed path calls it for each element, and a nested one's
// work in place below it then keeps none of this frame.
[[gnu::noinline]] void computepair(pairwork &w, uint32_t i, const pairdecision &d) {
    const element l = leftof(w, i), r = rightof(w, i); // copies: the result may replace either
    element &out = w.result[i];
    element old = out;
    bool nested = l.element_type == ET::SUBARRAY || r.element_type == ET::SUBARRAY;
    if (nested) { // refused before the receiving element gives up its name
        if (!w.mixed)
            pairfailure(w, w.twoarrays ? 162 : 991);
        const element &other = l.element_type == ET::SUBARRAY ? r : l;
        if (w.twoarrays && other.element_type != ET::SUBARRAY && (w.m->unnestable & hasbit(other.element_type)))
            pairfailure(w, 162);
    }
    preparereceiving(w, out, w.twoarrays || w.leftsingle ? l : r);
    if (nested) {
        nestedpair(w, out, l, r);
    } else {
        pairrule rule = !w.mixed && l.element_type == d.lt && r.element_type == d.rt
                            ? d.rule
                            : lookup(w, l.element_type, r.element_type);
        element prepared = out;
        int code = rule ? rule(out, l, r, w.s) : refused(w, l.element_type, r.element_type);
        if (code) {
            undorule(out, prepared);
            pairfailure(w, code);
        }
        if (w.s.truthonly01)
            fittruthform(out);
        if (out.element_type >= ET::ASCII && out.element_type <= ET::OCTONION)
            w.produced |= hasbit(out.element_type);
    }
    releasereplaced(w, old, out);
}

// The element of the operand whose levels go in place.
const element &nestedof(const pairwork &w, uint32_t i) { return w.nestedright ? rightof(w, i) : leftof(w, i); }

void computeone(pairwork &w, uint32_t i, const pairdecision &d) {
    if (w.downinplace && nestedof(w, i).element_type == ET::SUBARRAY)
        return nestedinplace(w, i);
    computepair(w, i, d);
}

// The homogeneous path's one decision, from the run's first elements.
pairrule homogeneousrule(pairwork &w, uint32_t lo, int32_t &lt0, int32_t &rt0) {
    lt0 = leftof(w, lo).element_type;
    rt0 = rightof(w, lo).element_type;
    if (lt0 == ET::SUBARRAY || rt0 == ET::SUBARRAY)
        pairfailure(w, w.twoarrays ? 162 : 991);
    pairrule rule = lookup(w, lt0, rt0);
    if (!rule)
        pairfailure(w, refused(w, lt0, rt0));
    return rule;
}

enum class receiver { fresh, left, right, both };

// One call of the whole-array function.
struct dyadiccall {
    point *L, *R;
    uint32_t combined;
    bool twoarrays, rightsingle, leftsingle;
    bool widen = false; // a scalar left operand takes the one-element right's shape
    uint32_t n;
    receiver rcv = receiver::fresh;
    int pairmode = 0;
    point *resultop; // the operand whose point becomes the result
    element *block = nullptr;
    uint32_t mainhi = 0;
    bool posted = false;
    point *parked = nullptr; // where the operands wait for collection, had before the result is finished
    bool safe = false;
    element *kept = nullptr;
    bool keptparts = false, keptwhole = false;
    int lent = 0; // operands lent by a nesting caller (LENTLEFT, LENTRIGHT)
    bool nesting = false;
    pairwork w;
};

// The whole-array function's arguments.
struct dyadicargs {
    const dyadicmember &m;
    point **sp;
    point *instr, *quads;
    int8_t copyflag;
    double tolerance;
};

bool islent(const dyadiccall &c, const point *p) { return c.lent & (p == c.L ? LENTLEFT : LENTRIGHT); }

// Whether the operand's block may receive the result.
bool receives(const dyadiccall &c, const point *p) { return !islent(c, p) && holdsonce(p); }

void conform(dyadiccall &c) {
    point *L = c.L, *R = c.R;
    c.combined = L->flags | R->flags | (L->rank == R->rank ? SAMERANK : 0);
    // a function or another record holds no elements: its body is not data
    bool records = L->rank < Rank::SCALAR || R->rank < Rank::SCALAR;
    if (records || !(c.combined & (SAMERANK | SINGLE)) || (c.combined & c.w.m->refused))
        pairfailure(c.w, 17);
    c.rightsingle = R->flags & SINGLE;
    c.leftsingle = !c.rightsingle && (L->flags & SINGLE);
    c.twoarrays = !c.rightsingle && !c.leftsingle;
    if (!c.twoarrays)
        return;
    for (int a = R->rank - 1; a >= 0; a--) {
        if (!L->shape_pointer || !R->shape_pointer)
            break;
        if (L->shape_pointer[a].value.integer != R->shape_pointer[a].value.integer)
            pairfailure(c.w, 17);
    }
}

// Which block receives the results.
void choosestorage(dyadiccall &c) {
    point *L = c.L, *R = c.R;
    bool u0 = c.w.u == 0;
    if (c.twoarrays) {
        c.n = R->elements;
        c.resultop = R;
        bool lonce = receives(c, L), ronce = receives(c, R);
        if (u0 && (lonce || ronce))
            c.rcv = lonce && ronce ? ((R->flags & (STRUCTURED | HASOCTONION)) ? receiver::right : receiver::left)
                                   : (lonce ? receiver::left : receiver::right);
        else if (u0 && !c.safe && !c.lent && L->data_pointer && L->data_pointer == R->data_pointer &&
                 refr(L->data_pointer) == 2)
            c.rcv = receiver::both; // (a copy kept for a safe job could not give each holder its own)
        c.pairmode = c.rcv == receiver::right;
    } else if (c.rightsingle) {
        c.n = L->elements;
        c.resultop = L;
        c.pairmode = 1;
        if (u0 && (L->flags & SINGLE) && receives(c, R))
            c.rcv = receiver::right;
        else if (u0 && receives(c, L))
            c.rcv = receiver::left;
        c.widen = c.n && (R->flags & ISONEELEMENT) && (L->flags & ISSCALAR) && !(L->flags & ISONEELEMENT);
    } else {
        c.n = R->elements;
        c.resultop = R;
        if (u0 && receives(c, R))
            c.rcv = receiver::right;
    }
}

// How the pairs of a run are reached (pairstate::order), by its case and the
// operands' flags.
uint8_t pairorder(const pairwork &w, uint32_t leftflags, uint32_t rightflags) {
    if (!w.mixed)
        return HOMOGENEOUS | (w.twoarrays ? TWOARRAYS | RIGHTFIRST : w.leftsingle ? RIGHTFIRST : 0);
    if (!w.twoarrays)
        return w.rightsingle ? RIGHTFIRST : 0;
    constexpr uint32_t MIXED = COMPLEXED | STRUCTURED;
    return TWOARRAYS | ((leftflags & MIXED) && !(rightflags & MIXED) ? RIGHTFIRST : 0);
}

void setupwork(dyadiccall &c, point **sp) {
    pairwork &w = c.w;
    point *L = c.L, *R = c.R;
    w.lefts = elems(L);
    w.rights = elems(R);
    w.leftsingle = c.leftsingle;
    w.rightsingle = c.rightsingle;
    w.twoarrays = c.twoarrays;
    w.mixed = c.combined & (COMPLEXED | STRUCTURED);
    w.pairflags = c.combined;
    w.leftflags = L->flags;
    w.s.intoright = c.twoarrays && c.pairmode == 1;
    w.s.leftsingle = c.leftsingle;
    w.s.rightsingle = c.rightsingle;
    w.s.mixed = w.mixed;
    w.s.order = pairorder(w, L->flags, R->flags);
    w.nest = *sp + 1;
    w.nestlast = nestinglimit();
    switch (c.rcv) {
    case receiver::fresh:
        // left unset: every element is prepared whole before its rule, and
        // the slices touch their own pages first
        c.block = static_cast<element *>(newrawblock(size_t{c.n} * sizeof(element)));
        if (!c.block)
            pairfailure(w, REPORTED);
        w.u = 1;
        break;
    case receiver::left:
    case receiver::both:
        c.block = elems(L);
        break;
    case receiver::right:
        c.block = elems(R);
        break;
    }
    w.result = c.block;
    w.fresh = c.rcv == receiver::fresh;
    w.holders = c.rcv == receiver::both ? 2 : 1;
    point *holder = c.rcv == receiver::right ? R : L;
    w.scalarholder = !w.fresh && holder->rank == Rank::SCALAR;
}

// Whether a nested level may be worked in place beside a single element of
// type t, by its flags: nothing the member refuses, types it cannot fail on
// beside t, no octonion (a fresh component block may fail), and one element
// where its flags say single.
bool admitted(const dyadicmember &m, int32_t t, const point &q) {
    return !(q.flags & (m.refused | HASOCTONION)) &&
           cannotfail(wordtable[m.word].infallible, (q.flags & ~STRUCTURED) | hasbit(t)) &&
           (!(q.flags & SINGLE) || q.elements == 1);
}

// A single operand whose element owns no block (no octonion, file or nested value).
bool plainsingle(const point *p) {
    const int32_t t = elems(p)[0].element_type;
    return (p->flags & SINGLE) && t >= ET::ASCII && t <= ET::QUATERNION;
}

// The operand whose nested levels go in place, or null: in a call of the
// main thread that shares nothing, one operand single and plain, the other
// one's results going into its own block (or, when it is the left one, into
// the single one's), that operand's block and every level below held once,
// with flags that tell types the member cannot fail on beside the single
// element, and no more levels than the nesting slots and the C stack hold (a
// nesting call takes two slots a level).
point *nestsinplace(const dyadiccall &c) {
    const dyadicmember &m = *c.w.m;
    if (c.nesting || c.safe || thisprocessor != 0 || c.twoarrays || m.walk)
        return nullptr;
    point *nested, *single;
    if (c.rightsingle && plainsingle(c.R) && (c.rcv == receiver::left || c.rcv == receiver::right)) {
        nested = c.L;
        single = c.R;
    } else if (plainsingle(c.L) && c.rcv == receiver::right) {
        nested = c.R;
        single = c.L;
    } else {
        return nullptr;
    }
    if (!(nested->flags & STRUCTURED) || !holdsonce(nested))
        return nullptr;
    auto admits = [&m, t = elems(single)[0].element_type](const point &q) { return admitted(m, t, q); };
    if (!admits(*nested) || !inplacebelow(*nested, inplacelevels(c.w.nest, c.w.nestlast, 2, 8192), admits))
        return nullptr;
    return nested;
}

// The stored copies of the operands that the result does not take over.
void releaseoperands(dyadiccall &c) {
    point gl = *c.L, gr = *c.R;
    // the result keeps this operand's shape, and a lent one's it takes a reference on
    if (point *kept = c.widen ? c.R : c.resultop; islent(c, kept))
        reference(kept->shape_pointer);
    (c.resultop == c.L ? gl : gr).shape_pointer = nullptr;
    if (c.widen)
        gr.shape_pointer = nullptr;
    switch (c.rcv) {
    case receiver::fresh:
        break;
    case receiver::left:
        gl.data_pointer = nullptr;
        break;
    case receiver::right:
        gr.data_pointer = nullptr;
        break;
    case receiver::both:
        gl.data_pointer = nullptr;
        release(gr.data_pointer);
        gr.data_pointer = nullptr;
        break;
    }
    if (!c.posted) {
        if (!islent(c, c.L))
            dereferencepoint(&gl);
        if (!islent(c, c.R))
            dereferencepoint(&gr);
        return;
    }
    // the slices still read these blocks: collection gives them up
    point *parked = c.parked;
    parked[0] = gl;
    parked[1] = gr;
    from_coprocessor[0].parked = parked;
}

// The result point in the left slot, the rest given up, the counts.
void finish(dyadiccall &c, point **sp, cpustate &cpu) {
    // The operands go first, as their slots hold them; the result is then
    // written into the left slot field by field (a point built aside and
    // copied in waits on its own stores).
    if (c.n) {
        releaseoperands(c);
    } else { // an empty array operand passes through; the single one goes
        point *other = c.resultop == c.L ? c.R : c.L;
        if (!islent(c, other))
            dereferencepoint(other);
    }
    point *res = c.L;
    if (c.resultop != c.L)
        *res = *c.resultop;
    if (c.widen) {
        const point *R = c.R;
        if (res->shape_pointer && !islent(c, c.resultop))
            releasefield(res->shape_pointer);
        res->rank = R->rank;
        res->shape_pointer = R->shape_pointer;
        res->flags = (res->flags & ~ISSCALAR) | ISONEELEMENT | (R->flags & (ISVECTOR | ISARRAY));
    }
    res->flags = resultflags(res->flags, c.w.produced, res->elements) | (c.combined & ISPROBABLE);
    if (c.n) {
        res->data_pointer = c.block;
        // from the nested results, which the slices have finished (work on
        // nested values is collected before its result is): as deep as the
        // deeper operand's element, but a nested empty one passes through
        // beside a deeper one
        res->depth = res->flags & STRUCTURED ? depthof(res->rank, c.block, c.n) : res->rank != Rank::SCALAR;
    } else if (islent(c, c.resultop))
        referencepoint(res);
    *sp = c.L;
    cpu.totalflops += cpu.opflops;
    if (thisprocessor == 0) { // a coprocessor's nesting calls leave the main thread's counters alone
        flopos = cpu.opflops;
        operations += res->elements;
    }
}

// The job for the coprocessors; the main thread then computes slice 0.
void post(dyadiccall &c) {
    const pairwork &w = c.w;
    job &j = scalarjob(c, c.L);
    j.copyflag = w.u;
    j.pairmode = c.pairmode;
    j.pairflags = c.combined;
    j.claimable = !(c.combined & (STRUCTURED | HASOCTONION | HASFILE)); // nested slices stay with their coprocessors
    j.pairorder = w.s.order;
    j.leftflags = c.L->flags;
    j.source2 = c.twoarrays ? elems(c.L) : const_cast<element *>(c.rightsingle ? w.rights : w.lefts);
    j.source = c.twoarrays ? elems(c.R) : const_cast<element *>(c.rightsingle ? w.lefts : w.rights);
    j.kept = c.keptparts ? nullptr : c.kept;
    postscalar(c);
}

// What the skeleton of scalarpattern.h asks of the family.
struct family {
    using work = pairwork;
    using call = dyadiccall;
    using args = dyadicargs;

    static point **stack(pairwork &w) { return w.sp; }
    static pairdecision decide(pairwork &w, uint32_t lo) {
        if (w.mixed)
            return {};
        pairdecision d;
        d.rule = homogeneousrule(w, lo, d.lt, d.rt);
        const pairloops *loops = w.m->loops[d.lt][d.rt];
        d.loop = loops ? loops->run : nullptr;
        return d;
    }
    static void computeone(pairwork &w, uint32_t i, const pairdecision &d) { ::computeone(w, i, d); }
    static pairrun runof(const pairwork &w) {
        return {w.lefts, w.rights, w.result, w.leftsingle, w.rightsingle, w.fresh, w.s, 0, 0};
    }
    static void merge(pairwork &w, const pairrun &run) { w.produced |= run.produced; }
    // A member with element loops of its own (CIRCULAR) walks the range itself.
    static bool walked(pairwork &w, uint32_t lo, uint32_t hi) {
        if (!w.m->walk)
            return false;
        w.at = lo;
        w.m->walk(w, lo, hi);
        return true;
    }
    static void endrange(pairwork &) {}

    // The points pushed for a nesting call given up after an error.
    static void clearnesting(pairwork &w) {
        for (int k = w.pushed - 1; k >= 0; k--)
            if (w.lent & (k == 0 ? LENTLEFT : LENTRIGHT))
                w.nest[k] = point{};
            else
                dereferencepoint(&w.nest[k]);
        w.pushed = 0;
        w.lent = 0;
    }
    static void dropreplaced(const pairwork &w, element &old, const element &now) { releasereplaced(w, old, now); }
    static std::array<point *, 2> holders(dyadiccall &c) { return {c.L, c.R}; }
    // Both operands hold the block and stay on the stack, each owning what
    // its elements own: the elements rewritten before the failing one take a
    // second reference on what their results own (their old parts were given
    // up once for each holder).
    static void rewritten(dyadiccall &c) {
        if (c.rcv == receiver::both)
            referencedataelems(c.block, c.w.at);
    }

    static uint32_t count(const dyadicargs &a) { return std::max(a.sp[0][-1].elements, a.sp[0][0].elements); }
    static bool draws(const dyadicargs &) { return false; }
    static bool cannotfail(const dyadicargs &a) {
        const point &l = a.sp[0][-1], &r = a.sp[0][0];
        return ::cannotfail(wordtable[a.m.word].infallible, l.flags | r.flags) &&
               (!a.m.infallibleon || a.m.infallibleon(l, r));
    }
    // (the counts need no saving: a call starts them afresh)
    static std::array<uint32_t, 2> save(const dyadicargs &a) { return {a.sp[0][-1].flags, a.sp[0][0].flags}; }
    static void restore(const dyadicargs &a, const std::array<uint32_t, 2> &flags) {
        a.sp[0][-1].flags = flags[0];
        a.sp[0][0].flags = flags[1];
    }
    static dyadiccall prepare(const dyadicargs &a) {
        cpustate &cpu = from_coprocessor[thisprocessor];
        const copydemand d = copydemandof(a.copyflag);
        cpu.opflops = d.nesting ? (a.m.nestingcountsone ? 1 : 0) : 1;
        dyadiccall c{};
        c.R = *a.sp;
        c.L = *a.sp - 1;
        c.lent = d.lent;
        c.nesting = d.nesting;
        c.w.m = &a.m;
        c.w.instr = a.instr;
        c.w.quads = a.quads;
        c.w.sp = a.sp;
        c.w.u = d.u;
        c.w.s = {a.tolerance, &cpu.opflops, false, false, false, false};
        c.w.s.truthonly01 = a.m.arithmetic;
        return c;
    }
    static void run(dyadiccall &c, const dyadicargs &a, bool share);
    // The operands stay: a word may have pushed one of them.
    static void abandoning(const dyadicargs &a) { abandoningat(*a.sp); }
};

void pairrange(pairwork &w, uint32_t lo, uint32_t hi) { computerange<family>(w, lo, hi); }

void family::run(dyadiccall &c, const dyadicargs &a, bool share) {
    point **sp = a.sp;
    cpustate &cpu = from_coprocessor[thisprocessor];
    conform(c);
    choosestorage(c);
    if (c.n == 0) {
        finish(c, sp, cpu);
        return;
    }
    softstoragescope handled; // until the result is finished, failures are given up here
    setupwork(c, sp);
    element single; // while the levels below go in place
    if (const point *nested = share ? nullptr : nestsinplace(c)) {
        c.w.nestedright = nested == c.R;
        single = unnamedcopy(elems(c.w.nestedright ? c.L : c.R)[0]);
        c.w.single = &single;
        c.w.downinplace = true;
    }
    if (c.safe && !c.w.fresh)
        keepblock(c, c.combined & OWNINGPARTS);
    uint32_t lo = 0;
    c.mainhi = c.n - 1;
    if (share) {
        // an error that every slice would meet is reported once, before any slice runs
        if (c.w.m->walk) { // a member's own loops: by computing the first element
            pairrange(c.w, 0, 0);
            lo = 1;
        } else if (!c.w.mixed) { // the rule tables: by the impossible pair
            int32_t lt0, rt0;
            homogeneousrule(c.w, 0, lt0, rt0);
        }
        post(c);
    }
    pairrange(c.w, lo, c.mainhi);
    if (c.w.downinplace && !c.w.nestedright && c.rcv == receiver::right) {
        // the left operand's one element, given up with its block, no longer
        // holds the nested value the result now holds
        element &moved = elems(c.L)[0];
        moved = element{};
        moved.element_type = ET::INTEGER;
    }
    collectsafe(c);
    if (c.posted && c.n && !(c.parked = static_cast<point *>(newblock(2 * sizeof(point)))))
        pairfailure(c.w, REPORTED);
    handled.end();
    finish(c, sp, cpu);
}

// The whole call: kept out of line, so that a scalar pair's entry stays short.
[[gnu::noinline]] void wholedyadic(const dyadicmember &m, point **sp, point *instr, point *quadblock, int8_t copyflag,
                                   double tolerance) {
    wholecall<family>({m, sp, instr, quadblock, copyflag, tolerance});
}

} // namespace

void dyadickernel(const dyadicmember &m, point **, point *instr, point *quadblock, int k) {
    const job &j = to_coprocessors;
    const bool single = j.pairflags & SINGLE;
    pairwork w{};
    w.m = &m;
    w.instr = instr;
    w.quads = quadblock;
    w.twoarrays = !single;
    w.rightsingle = single && j.pairmode == 1;
    w.leftsingle = single && j.pairmode == 0;
    w.lefts = w.rightsingle ? j.source : j.source2;
    w.rights = w.rightsingle ? j.source2 : j.source;
    w.mixed = j.pairflags & (COMPLEXED | STRUCTURED);
    w.pairflags = j.pairflags;
    w.leftflags = j.leftflags;
    w.result = j.result;
    w.fresh = j.copyflag == 1;
    w.u = j.copyflag;
    w.holders = !w.fresh && w.twoarrays && j.source == j.source2 ? 2 : 1;
    w.s = {j.tolerance, &sliceflops(k), w.twoarrays && j.pairmode == 1};
    w.s.leftsingle = w.leftsingle;
    w.s.rightsingle = w.rightsingle;
    w.s.mixed = w.mixed;
    w.s.truthonly01 = m.arithmetic;
    w.s.order = j.pairorder;
    runslice<family>(w, k, instr, [](pairwork &slice, uint32_t lo, uint32_t hi) {
        keeprange(to_coprocessors.kept, to_coprocessors.result, lo, hi);
        pairrange(slice, lo, hi);
    });
}

void pairfailure(const pairwork &w, int code) { failscalar(code, w.sp, w.instr); }

void preparereceiving(const pairwork &w, element &out, const element &source) {
    if (w.fresh) {
        preparefresh(out, source);
        return;
    }
    dropname(out, w.scalarholder);
}

// What a replaced element of a reused block owned, given up by every holder.
void releasereplaced(const pairwork &w, element &old, const element &now) {
    if (w.fresh)
        return;
    for (int h = 0; h < w.holders; h++) {
        switch (old.element_type) {
        case ET::SUBARRAY:
            if (!(now.element_type == ET::SUBARRAY && now.value.subarray == old.value.subarray))
                releasepointblock(old.value.subarray); // (a level worked in place stays)
            break;
        case ET::OCTONION: {
            bool same = now.element_type == ET::OCTONION && now.value.octonion == old.value.octonion;
            void *block = old.value.octonion, *name = old.name;
            if (!same)
                release(block);
            if (name && !(same && now.name == old.name))
                release(name);
            break;
        }
        case ET::FILE:
            dereferencedataelems(&old, 1);
            break;
        default:
            return;
        }
    }
}

// A pair with a subarray: the member on two points above the operands.
void nestedpair(pairwork &w, element &out, const element &l, const element &r) {
    point *base = w.nest;
    if (base + 1 > w.nestlast)
        pairfailure(w, 806);
    if (!nestingroom())
        pairfailure(w, REPORTED);
    contribute(w, base[0], l, LENTLEFT);
    w.pushed = 1;
    contribute(w, base[1], r, LENTRIGHT);
    w.pushed = 2;
    point *nsp = base + 1;
    dyadic(*w.m, &nsp, w.instr, w.quads, nestingcopyflag(w.u, w.lent));
    w.pushed = 1; // the nested result stands in base[0]
    w.lent = 0;
    auto *held = static_cast<point *>(newblock(sizeof(point)));
    if (!held)
        pairfailure(w, REPORTED);
    *held = base[0];
    w.pushed = 0;
    out.element_type = ET::SUBARRAY;
    out.name = nullptr;
    out.value.subarray = held;
    w.produced |= STRUCTURED;
}

namespace {

// The work record of a level worked in place: what a nesting call on a lent
// copy of the level and a scalar copy of the single element would have, its
// results going where that call's would go (the copy's block, here `aside`,
// for a single level of a call that may reuse blocks; else a fresh block,
// here the level's own). On the right, a single level is that call's single
// operand (the copy beside it is single too); elsewhere the copy is.
pairwork levelwork(const pairwork &outer, point *level, element *aside) {
    pairwork w{};
    w.m = outer.m;
    w.instr = outer.instr;
    w.quads = outer.quads;
    w.sp = outer.sp;
    w.single = outer.single;
    w.nestedright = outer.nestedright;
    w.lefts = w.nestedright ? w.single : elems(level);
    w.rights = w.nestedright ? elems(level) : w.single;
    const bool single = level->flags & SINGLE;
    w.rightsingle = !w.nestedright || single;
    w.leftsingle = !w.rightsingle;
    const uint32_t copyflags = scalarcopyflags(outer);
    w.pairflags = level->flags | copyflags | (level->rank == Rank::SCALAR ? SAMERANK : 0);
    w.leftflags = w.nestedright ? copyflags : level->flags;
    w.mixed = level->flags & (COMPLEXED | STRUCTURED);
    w.aside = outer.u == 0 && single;
    w.u = w.aside ? 0 : 1;
    w.fresh = !w.aside;
    w.result = w.aside ? aside : elems(level);
    w.holders = 1;
    w.scalarholder = w.aside;
    w.s = {outer.s.tolerance, &from_coprocessor[0].opflops, false};
    w.s.leftsingle = w.leftsingle;
    w.s.rightsingle = w.rightsingle;
    w.s.mixed = w.mixed;
    w.s.truthonly01 = outer.m->arithmetic;
    w.s.order = pairorder(w, 0, 0); // (one operand single: the flags do not count)
    w.nest = outer.nest + 2;
    w.nestlast = outer.nestlast;
    w.downinplace = true;
    return w;
}

// A single level of the right operand, as a nesting call leaves its result:
// the point of the left operand's scalar copy over the level's data, in the
// level's shape when it is one element of an array. A scalar's shape slot
// goes, as it goes with the level it replaces.
void asleftcopy(point &level, uint32_t copyflags, uint32_t produced) {
    point result = summation;
    result.flags = copyflags;
    result.depth = level.depth; // worked in place: its nesting stays as it was
    if (level.flags & ISONEELEMENT) {
        result.rank = level.rank;
        result.shape_pointer = level.shape_pointer;
        result.flags = (result.flags & ~ISSCALAR) | ISONEELEMENT | (level.flags & (ISVECTOR | ISARRAY));
    } else {
        releasefield(level.shape_pointer);
    }
    result.flags = resultflags(result.flags, produced, result.elements) | (level.flags & ISPROBABLE);
    result.data_pointer = level.data_pointer;
    level = result;
}

// A nested level worked in place (see nestedinplace), with the counts and
// the flags a nesting call gives its result. Should the work fail all the
// same, the level keeps flags that tell what it now holds.
void worklevel(const pairwork &outer, point *level) {
    cpustate &cpu = from_coprocessor[0];
    cpu.opflops = outer.m->nestingcountsone ? 1 : 0; // as a nesting call starts its count
    const uint32_t n = level->elements;
    uint32_t produced = 0;
    if (n != 0) {
        element aside = *outer.single;
        pairwork w = levelwork(outer, level, &aside);
        element &first = elems(level)[0];
        // the name a scalar's point owns goes with the element it names, as
        // the lent level goes with its block
        void *name = level->rank == Rank::SCALAR && namedslot(&first) ? first.name : nullptr;
        try {
            computerange<family>(w, 0, n - 1);
        } catch (const scalarfailure &) {
            addwritten(*level, w.produced);
            throw;
        }
        if (w.aside)
            first = aside;
        release(name);
        produced = w.produced;
    }
    if (outer.nestedright && (level->flags & SINGLE))
        asleftcopy(*level, scalarcopyflags(outer), produced);
    else
        level->flags = resultflags(level->flags, produced, n);
    cpu.totalflops += cpu.opflops;
    flopos = cpu.opflops;
    operations += n;
}

// A nested element below a value whose levels are all held once and cannot
// fail: the nested point is worked where it is, as a nesting call works a
// lent copy of it, and stays the result element's. Out of line, and reading
// its element by index, so that the frames each level of a deep value keeps
// on the C stack are small. (The replaced element owns nothing the result
// does not keep.)
[[gnu::noinline]] void nestedinplace(pairwork &w, uint32_t i) {
    point *const level = nestedof(w, i).value.subarray;
    if (!w.mixed || !alone(*level) || !admitted(*w.m, w.single->element_type, *level))
        pairfailure(w, 991);
    const element source = w.leftsingle ? leftof(w, i) : rightof(w, i); // as computepair prepares
    element &out = w.result[i];
    preparereceiving(w, out, source);
    if (w.nest + 1 > w.nestlast)
        pairfailure(w, 806);
    if (!nestingroom())
        pairfailure(w, REPORTED);
    worklevel(w, level);
    out.element_type = ET::SUBARRAY;
    out.name = nullptr;
    out.value.subarray = level;
    w.produced |= STRUCTURED;
}

} // namespace

void dyadic(const dyadicmember &m, point **sp, point *instr, point *quadblock, int8_t copyflag) {
    double tolerance = m.readstolerance ? readtolerance(quadblock) : 0;
    if (copyflag >= 0 && scalarpair(m, sp, tolerance, copyflag))
        return;
    wholedyadic(m, sp, instr, quadblock, copyflag, tolerance);
}

// A dyadic scalar word's record: its member on the two top points.
outcome dyadicword(activation &a, point *instr) {
    dyadic(*wordtable[instr->opcode].dyadic, &a.sp, instr, a.quads, 0);
    return outcome::next;
}

// The whole-array functions and slice kernels of the list's dyadic words.
#define X(draws, member, whole, kernel) \
    void whole(point **sp, point *instr, point *quadblock, int8_t copyflag) { \
        dyadic(member, sp, instr, quadblock, copyflag); \
    } \
    void kernel(point **target, point *instr, point *quadblock, int k) { \
        dyadickernel(member, target, instr, quadblock, k); \
    }
OSTREL_LISTEDDYADIC(X)
#undef X

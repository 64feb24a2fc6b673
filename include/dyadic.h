// The dyadic scalar dispatcher: what a member (ADD, SUBTRACT, ...) plugs in.
//
// A member supplies its element rules, one per pair of element types, its
// refused flags and whether it reads "#CT"; conformability, the storage
// choice, nesting, job posting, the finishing flags and the counting are the
// dispatcher's, shared with the slice kernels so the two cannot disagree.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "coprocessor.h"
#include "globals.h"
#include "opcodeinfallible.h"
#include "ostrel.h"
#include "scalar.h"
#include "wordtable.h"

// What an element rule may consult besides its two elements.
struct pairstate {
    double tolerance;         // "#CT" when the member reads it, else 0
    double *opflops;          // the running processor's count of floating-point operations
    bool intoright;           // two arrays whose results go into the right operand's block
    bool leftsingle = false;  // the left operand alone is single
    bool rightsingle = false; // the right operand is single (the left one may be too)
    bool mixed = false;       // the type pair is decided for every element
    bool truthonly01 = false; // a kept BOOLEAN form stays only on the results 0 and 1
    uint8_t order = 0;        // how the dispatch reached the pair: RIGHTFIRST, HOMOGENEOUS, TWOARRAYS
};

// How the dispatch reaches an element pair. Which element it reads first
// decides the error of some refused pairs: on the homogeneous path the right
// one for two arrays, the array's with a single operand; on the mixed path
// the one of an operand that is not mixed (the left one when both are), and
// a single operand's.
constexpr uint8_t RIGHTFIRST = 0x1;  // the right element is read first
constexpr uint8_t HOMOGENEOUS = 0x2; // the type pair is decided once for the run
constexpr uint8_t TWOARRAYS = 0x4;   // neither operand is single

// One element pair. The result element arrives with NAMED cleared and its
// form and attributes "kept" (from the replaced element, or in a fresh block
// from the attribute source less NAMED and HIDDEN); the rule writes type,
// value and, where its row says so, form and attributes. Returns 0, an error
// code for the dispatcher to report (162, 994 ...), or REPORTED.
using pairrule = int (*)(element &result, const element &left, const element &right, pairstate &s);
// The error of a type pair the member does not provide (162 when it has none).
using pairrefusal = int (*)(int32_t left, int32_t right, const pairstate &s);
// A pair a member recognises but does not provide: 994.
inline int restrictedpair(element &, const element &, const element &, pairstate &) { return 994; }

using ruletable = std::array<std::array<pairrule, RULETYPES>, RULETYPES>;

// A run of elements on the homogeneous path, handed to the loop of its type
// pair. Single operands point at their one element.
struct pairrun {
    const element *lefts, *rights;
    element *result;
    bool leftsingle, rightsingle;
    bool fresh; // the result block is fresh
    pairstate s;
    uint32_t produced; // the loop adds the HAS bits of what it made
    int code;          // the rule's error code when the loop stopped on one, else 0
};
// Computes elements lo to hi of one type pair with the member's rule inlined;
// returns the first element it left (hi + 1 when none). It leaves an element
// that is not of its pair or, in a reused block, receives into a NAMED one,
// for the dispatcher's per-element path; it stops on a rule's error with
// `code` set and the element as it was prepared.
using pairloop = uint64_t (*)(pairrun &run, uint32_t lo, uint32_t hi);
struct dyadicmember;
// Two single scalars of the pair (the body of a scalar loop): the one pair
// with the rule inlined, with the storage choice, flags and counts the whole
// call gives it. False, with nothing changed, for a pair the rule refuses:
// the whole call then decides and reports it.
using scalarstep = bool (*)(const dyadicmember &m, point **sp, double tolerance, int8_t copyflag);
// A type pair's loop, and its step for two single scalars.
struct pairloops {
    pairloop run;
    scalarstep one;
};
using looptable = std::array<std::array<const pairloops *, RULETYPES>, RULETYPES>;

// A run folded by REDUCE with a member's rule, as its call on two scalars
// computes each pair: the right operand's element receives the result. The
// run's elements are taken in the fold's order: position k is at[k * step].
struct foldsteps {
    const element *at; // the element the fold starts from
    int64_t step;
    uint32_t k, end; // the next position, and the one the steps stop at
    bool left;       // from the left: the element is the right operand
    element acc;     // the running result
    pairstate s;
    double calls, flops; // the steps taken, with their calls' counts
};
// Takes the steps of a run of elements of one type with the member's rule
// inlined, while the running result is an integer or a real and the elements
// are of that type and not NAMED; stops before a step it does not take (the
// caller takes it). A shared part's steps also stop at an element the shared
// fold does not admit, and leave k at 0 when the part's first one is not.
using foldloop = void (*)(foldsteps &run);

struct pairwork;
// A member that walks its elements with loops of its own (CIRCULAR) computes
// elements lo to hi of a run with this in place of the rule tables.
using elementwalk = void (*)(pairwork &w, uint32_t lo, uint32_t hi);

// How REDUCE folds a run with a member: from the right, as its definition
// says; from the left where that gives the same result; or not at all (79).
enum class reducefold : uint8_t { right, left, refused };

struct dyadicmember {
    uint16_t word;                 // the member's opcode: its line in the list of scalar words
    uint32_t refused;              // combined flags that make error 17
    bool readstolerance = false;   // reads "#CT" at entry
    ruletable rules{};             // by left and right element type; null: not provided (162)
    looptable loops{};             // the homogeneous loops of the same rules; null: per element only
    pairrefusal refusal = nullptr; // the error of a pair that `rules` lacks; null: 162
    elementwalk walk = nullptr;    // the member's own element loops, in place of the tables
    // what the operands must be besides their element types (the list of
    // scalar words has those) for a call that cannot fail; null: nothing
    bool (*infallibleon)(const point &left, const point &right) = nullptr;
    bool nestingcountsone = false;           // a nesting call, too, starts its count at 1
    uint32_t unnestable = 0;                 // HAS bits of the element types that a nested element of one of
                                             // two arrays may not meet (162); a single operand is nested into
    bool arithmetic = false;                 // a result that keeps a BOOLEAN form keeps it only when 0 or 1
    std::array<foldloop, RULETYPES> folds{}; // REDUCE's steps by element type; null: by the rule table
    // REDUCE's steps for a part of a fold that coprocessors share, by element
    // type: null where folding the parts and then their results in order may
    // not give what the serial fold gives
    std::array<foldloop, RULETYPES> sharedfolds{};
    reducefold reduces = reducefold::right; // REDUCE's fold with the member
    bool reducescharacters = false;         // REDUCE admits character values
};

// The member of a dyadic scalar word, by opcode; null for other words.
// A member as its definition gives it, checked against its line's infallible
// column: no type the column names may make 17 (`refused`), and every pair of
// them has a rule, unless the member walks its elements itself. On a type it
// refuses, shared work would run on past the failure. A wrong column stops the
// build here (a throw is no constant expression).
constexpr dyadicmember listedmember(dyadicmember m) {
    const uint32_t types = listedinfallible(m.word);
    if (types & m.refused)
        throw "scalar word: its infallible column names a type its member refuses (17)";
    for (int l = 0; CHECKINFALLIBLE && l < RULETYPES && !m.walk; l++)
        for (int r = 0; r < RULETYPES; r++)
            if ((types & hasbit(l)) && (types & hasbit(r)) && !m.rules[l][r])
                throw "scalar word: its infallible column names a pair of types its member has no rule for";
    return m;
}

inline const dyadicmember *dyadicmemberof(int op) { return op >= 0 && op < OPCODES ? wordtable[op].dyadic : nullptr; }

// Two scalars of plain numbers (the body of a scalar loop): the pair's own
// step, none of the whole call's records. False, with nothing changed, for
// anything else and for a pair the rule refuses: the whole call then decides
// and reports it (a rule has no effect besides its result element and counts,
// which the whole call starts afresh).
inline bool scalarpair(const dyadicmember &m, point **sp, double tolerance, int8_t copyflag) {
    point *L = *sp - 1, *R = *sp;
    if (!plainscalar(L, m.refused) || !plainscalar(R, m.refused) || m.walk || thisprocessor != 0) [[unlikely]]
        return false;
    const element &l = elems(L)[0], &r = elems(R)[0];
    // a scalar of a plain number that is not NAMED owns its block alone
    if (l.element_type < ET::INTEGER || l.element_type > ET::QUATERNION || r.element_type < ET::INTEGER ||
        r.element_type > ET::QUATERNION || ((l.attributes | r.attributes) & NAMED)) [[unlikely]]
        return false;
    // a pair the homogeneous loops take: the rule they inline, with no part
    // a per-element path would add
    const pairloops *loops = m.loops[l.element_type][r.element_type];
    if (!m.rules[l.element_type][r.element_type] || !loops) [[unlikely]]
        return false;
    return loops->one(m, sp, tolerance, copyflag);
}

// A word's record on two plain scalars, inline in the run loop: their pair's
// step, as `dyadic` with copyflag 0 takes it. False, with nothing changed,
// for anything else.
inline bool dyadicscalars(const dyadicmember &m, point **sp, point *quadblock) {
    return scalarpair(m, sp, m.readstolerance ? readtolerance(quadblock) : 0, 0);
}

// The whole-array function of every member (called as the member is).
void dyadic(const dyadicmember &m, point **sp, point *instr, point *quadblock, int8_t copyflag);
// The slice kernel of every member: computes coprocessor k's slice of the job.
void dyadickernel(const dyadicmember &m, point **target, point *instr, point *quadblock, int k);

// One run of element pairs: what the whole-array function and the kernels
// share, and what a member's own element loops walk.
struct pairwork {
    const dyadicmember *m;
    point *instr, *quads;
    point **sp; // for error reports
    const element *lefts, *rights;
    bool leftsingle, rightsingle, twoarrays;
    bool mixed; // decide the type pair for every element
    element *result;
    bool fresh;        // the result block is fresh
    int holders;       // holders of a reused block, each owning what its elements own
    bool scalarholder; // the reused block is a scalar's, whose point owns a NAMED name
    uint32_t pairflags;
    uint32_t leftflags; // the left operand's own flags
    int8_t u;
    pairstate s;
    point *nest;     // first free slot for a nesting call's two points
    point *nestlast; // the last slot they may use
    uint32_t produced = 0;
    int pushed = 0;  // points pushed for a nesting call and still owned here
    int lent = 0;    // of those, the lent ones (LENTLEFT, LENTRIGHT), which own nothing
    uint32_t at = 0; // the element being computed
    // The nested levels of one operand below a call whose other one is
    // single go in place (see nestedinplace): whether the nested one is the
    // right one, the single element as a nesting call's scalar copy holds
    // it, and whether this level's one result is built aside, as such a
    // call builds it in that copy's block.
    bool downinplace = false;
    bool nestedright = false;
    const element *single = nullptr;
    bool aside = false;
};

// ---- services for a member's own element loops --------------------------------
// (w.at must name the element being computed when one of them fails.)

// Reports the error (unless REPORTED) and ends the run.
[[noreturn]] void pairfailure(const pairwork &w, int code);
// Prepares the receiving element: NAMED cleared; in a fresh block the form and
// attributes of `source`, less NAMED and HIDDEN.
void preparereceiving(const pairwork &w, element &out, const element &source);
// Gives up what the replaced element `old` of a reused block owned, unless `now` keeps it.
void releasereplaced(const pairwork &w, element &old, const element &now);
// Computes the pair by a nesting call of the member: `out` becomes a nested element.
void nestedpair(pairwork &w, element &out, const element &l, const element &r);

// ---- helpers for element rules --------------------------------------------

constexpr bool ischaracter(int32_t type) { return type == ET::ASCII || type == ET::UNICODE; }

// A Boolean result: an integer 0 or 1 of form BOOLEAN without attributes.
inline void booleanresult(element &r, bool v) {
    r.element_type = ET::INTEGER;
    r.value.integer = v;
    r.form = Form::BOOLEAN;
    r.attributes = 0;
}

// Combines two numbers component by component into the wider type: `both`
// where each has the component, `leftalone` and `rightalone` where only one
// does. Returns 0 or REPORTED.
template <int32_t L, int32_t R, class Both, class Leftalone, class Rightalone> inline int
componentwise(element &r, const element &l, const element &rt, Both both, Leftalone leftalone, Rightalone rightalone) {
    constexpr int32_t T = L > R ? L : R;
    constexpr int nl = components(L), nr = components(R);
    double a[8], b[8], c[8];
    loadcomponents<L>(l, a);
    loadcomponents<R>(rt, b);
    for (int k = 0; k < components(T); k++)
        c[k] = k < nl && k < nr ? both(a[k], b[k]) : k < nl ? leftalone(a[k]) : rightalone(b[k]);
    return storecomponents<T>(r, c);
}

// A sum or product z of x and y with the NaN of x when both are NaN. IEEE
// leaves open which NaN such a result carries; the processor gives its first
// operand's, and the compiler may put either factor first, one way in a
// loop and the other in a call: so the sign of a NaN would depend on the
// path. The left operand's on every path, as a difference or a quotient has.
inline double leftnan(double z, double x) { return z == z || x == x ? z : x; }

// An integer result within 2147483647 in magnitude stays an integer; any
// other value (NaN included) is delivered as a real. Returns 1 for a real.
inline int deliverinteger(element &r, double s) {
    if (s >= -static_cast<double>(MAXINT) && s <= static_cast<double>(MAXINT) &&
        s == static_cast<double>(static_cast<int64_t>(s))) {
        r.element_type = ET::INTEGER;
        r.value.integer = static_cast<int64_t>(s);
        return 0;
    }
    r.element_type = ET::REAL;
    r.value.real = s;
    return 1;
}

// The same for an exact integer result: the real nearest to it past the
// limit. Returns 1 for a real.
inline int deliverexact(element &r, int64_t v) {
    if (v >= -MAXINT && v <= MAXINT) {
        r.element_type = ET::INTEGER;
        r.value.integer = v;
        return 0;
    }
    r.element_type = ET::REAL;
    r.value.real = static_cast<double>(v);
    return 1;
}

// ---- the homogeneous loops ----------------------------------------------------

// A number that keeps the form BOOLEAN of an operand is shown as a truth
// value: any value but 0 and 1 becomes a NUMBER instead.
inline void fittruthform(element &r) {
    if (r.form != Form::BOOLEAN)
        return;
    bool truth = (r.element_type == ET::INTEGER && (r.value.integer == 0 || r.value.integer == 1)) ||
                 (r.element_type == ET::REAL && (r.value.real == 0 || r.value.real == 1));
    if (!truth)
        r.form = Form::NUMBER;
}

// Prepares a fresh block's receiving element for its rule: the attribute
// source's form and attributes, less NAMED and HIDDEN. Written in place: an
// element built aside and copied in goes through memory on every element.
inline void preparefresh(element &out, const element &source) {
    out = element{};
    out.element_type = ET::INTEGER;
    out.form = source.form;
    out.attributes = source.attributes & WITHOUTNAMED;
}

// The first of two elements when `FIRST`, else the second: chosen at compile
// time, so that the copy not taken need not live in memory.
template <bool FIRST> constexpr const element &chosen(const element &first, const element &second) {
    if constexpr (FIRST)
        return first;
    else
        return second;
}

// One case of a run (which operand is single, whether the block is fresh), so
// that the single element and the preparation are settled outside the loop.
template <class Rules, int32_t L, int32_t R, bool LS, bool RS, bool FRESH>
uint64_t pairloopcase(pairrun &run, uint32_t lo, uint32_t hi) {
    const element *lefts = run.lefts, *rights = run.rights;
    element *result = run.result;
    if ((LS && lefts[0].element_type != L) || (RS && rights[0].element_type != R))
        return lo;
    double flopcount = 0; // counted here, so that it can stay in a register
    pairstate s = run.s;
    s.opflops = &flopcount;
    if constexpr (RS) // as the case says, so that a rule's test of it is decided here
        s.rightsingle = true;
    else if constexpr (!LS)
        s.rightsingle = false;
    uint32_t produced = 0;
    // copies, since the result may replace either; a single one's once, not
    // once an element (the copies are most of a run's stores)
    const element lone = LS ? lefts[0] : element{}, rone = RS ? rights[0] : element{};
    uint64_t i = lo;
    for (; i <= hi; i++) {
        element lcopy, rcopy;
        if constexpr (!LS)
            lcopy = lefts[i];
        if constexpr (!RS)
            rcopy = rights[i];
        const element &l = chosen<LS>(lone, lcopy), &r = chosen<RS>(rone, rcopy);
        if ((!LS && l.element_type != L) || (!RS && r.element_type != R))
            break;
        element &out = result[i];
        if constexpr (FRESH)
            preparefresh(out, RS ? r : l); // the left one of two arrays, else the single one
        else if (out.attributes & NAMED)
            break;
        const element prepared = out;
        if (int code = Rules::template pair<L, R>(out, l, r, s)) {
            run.code = code;
            out = prepared;
            break;
        }
        if (s.truthonly01)
            fittruthform(out);
        produced |= hasbit(out.element_type);
    }
    *run.s.opflops += flopcount;
    run.produced |= produced;
    return i;
}

// Aligned to a cache line: where the linker happens to place it moved a
// short integer loop by a fifth of its time with every change elsewhere.
template <class Rules, int32_t L, int32_t R>
[[gnu::aligned(64)]] uint64_t pairloopof(pairrun &run, uint32_t lo, uint32_t hi) {
    if (run.leftsingle)
        return run.fresh ? pairloopcase<Rules, L, R, true, false, true>(run, lo, hi)
                         : pairloopcase<Rules, L, R, true, false, false>(run, lo, hi);
    if (run.rightsingle)
        return run.fresh ? pairloopcase<Rules, L, R, false, true, true>(run, lo, hi)
                         : pairloopcase<Rules, L, R, false, true, false>(run, lo, hi);
    return run.fresh ? pairloopcase<Rules, L, R, false, false, true>(run, lo, hi)
                     : pairloopcase<Rules, L, R, false, false, false>(run, lo, hi);
}

inline bool holdsonce(const point *p) { return p->data_pointer && refr(p->data_pointer) == 1; }

template <class Rules, int32_t LT, int32_t RT>
bool scalarstepof(const dyadicmember &m, point **sp, double tolerance, int8_t copyflag) {
    point *L = *sp - 1, *R = *sp;
    const uint32_t combined = L->flags | R->flags;
    const element l = elems(L)[0], r = elems(R)[0]; // copies: the result may replace either
    // the right operand is the single one: it is the attribute source, and
    // its block receives before the left one's
    element *block = nullptr;
    if (copyflag == 0)
        block = holdsonce(R) ? elems(R) : holdsonce(L) ? elems(L) : nullptr;
    const bool fresh = !block;
    if (fresh) {
        block = static_cast<element *>(newrawblock(sizeof(element)));
        preparefresh(*block, r);
    }
    cpustate &cpu = from_coprocessor[0];
    cpu.opflops = 1; // some rules count into it themselves
    double flopcount = 0;
    pairstate s{tolerance, &flopcount, false, false, true, false, m.arithmetic, HOMOGENEOUS};
    if (Rules::template pair<LT, RT>(*block, l, r, s) != 0) { // written in place, as the loops write
        if (fresh)
            freecounted(block);
        else // a reused block held the operand's element, as its copy still does
            *block = block == elems(R) ? r : l;
        [[unlikely]] return false;
    }
    if (s.truthonly01)
        fittruthform(*block);
    if (block != elems(L))
        release(L->data_pointer);
    if (block != elems(R))
        release(R->data_pointer);
    L->flags = (L->flags & KEPTFLAGS) | hasbit(block->element_type) | (combined & ISPROBABLE);
    L->data_pointer = block;
    *sp = L;
    cpu.opflops += flopcount;
    cpu.totalflops += cpu.opflops;
    flopos = cpu.opflops;
    operations += 1;
    return true;
}

// The loops of a pair of one member's rules, for its loop table.
template <class Rules, int32_t L, int32_t R>
inline constexpr pairloops pairloopsof{&pairloopof<Rules, L, R>, &scalarstepof<Rules, L, R>};

// A copy field by field: `from` was just written so by a rule, and a copy
// in wider pieces would wait for those stores to reach the cache.
inline void copyfields(element &to, const element &from) {
    to.element_type = from.element_type;
    to.form = from.form;
    to.attributes = from.attributes;
    to.name = from.name;
    for (int k = 0; k < 3; k++)
        memcpy(to.value.bytes + 8 * k, from.value.bytes + 8 * k, 8);
    to.pad = from.pad;
}

// The running result of a fold while it is an integer or a real: the fields
// a rule reads and writes, kept apart so that they can stay in registers (a
// whole record rewritten field by field and read back at once would wait on
// its stores at every step). The rest of the record is the receiving
// element's, which no rule on integers and reals writes.
struct foldacc {
    int32_t type;
    uint16_t form, attributes;
    int64_t integer; // the number, by its type: kept apart, so that a real
    double real;     // stays in a floating-point register
    static foldacc of(const element &e) {
        foldacc a{e.element_type, e.form, e.attributes, 0, 0};
        if (a.type == ET::REAL)
            a.real = e.value.real;
        else
            a.integer = e.value.integer;
        return a;
    }
    void into(element &e) const {
        e.element_type = type;
        e.form = form;
        e.attributes = attributes;
        if (type == ET::REAL)
            e.value.real = real;
        else
            e.value.integer = integer;
    }
};

// One step of a fold on the running result `acc` (of type A) and an element x
// of type T; false, with acc as it was, when the step gives an error or a
// result that is not an integer or a real.
template <class Rules, int32_t T, int32_t A, bool LEFT>
inline bool foldstep(foldacc &acc, const element &x, pairstate &s, double &flopcount) {
    element a, out;
    acc.into(a);
    if (LEFT) // the right operand's element receives
        foldacc::of(x).into(out);
    else
        acc.into(out);
    double counted = 1; // a call starts its count at 1
    s.opflops = &counted;
    const int code = LEFT ? Rules::template pair<A, T>(out, a, x, s) : Rules::template pair<T, A>(out, x, a, s);
    if (code || (out.element_type != ET::INTEGER && out.element_type != ET::REAL))
        return false; // (a step that gives a complex is taken again by the rule table)
    if (s.truthonly01)
        fittruthform(out);
    acc = foldacc::of(out);
    flopcount += counted;
    return true;
}

// The step with a running integer that is a truth value told apart by a
// branch, which the processor predicts: the rule then has the number as a
// constant, and a step whose result is a truth value too (a comparison, a
// logic word) does not wait for the step before it. So is a running real of
// rules whose results are truth degrees (Rules::degrees), told by its bits.
template <class Rules> constexpr bool givesdegrees = requires { requires Rules::degrees; };

template <class Rules, int32_t T, int32_t A, bool LEFT>
inline bool truthstep(foldacc &acc, const element &x, pairstate &s, double &flopcount) {
    if constexpr (A == ET::INTEGER) {
        if (acc.integer == 0) {
            acc.integer = 0; // known here
            return foldstep<Rules, T, A, LEFT>(acc, x, s, flopcount);
        }
        if (acc.integer == 1) {
            acc.integer = 1;
            return foldstep<Rules, T, A, LEFT>(acc, x, s, flopcount);
        }
    } else if constexpr (givesdegrees<Rules>) {
        if (std::bit_cast<uint64_t>(acc.real) == 0) { // (not -0)
            acc.real = 0;
            return foldstep<Rules, T, A, LEFT>(acc, x, s, flopcount);
        }
        if (acc.real == 1) {
            acc.real = 1;
            return foldstep<Rules, T, A, LEFT>(acc, x, s, flopcount);
        }
    }
    return foldstep<Rules, T, A, LEFT>(acc, x, s, flopcount);
}

// Every element, for the serial steps.
struct everyelement {
    template <int32_t T> static bool admits(const element &) { return true; }
};

// The steps from position k on while the running result stays of type A,
// which, known, keeps its number in a register with no test of its type at
// each step; returns the next position, with `stop` set when the step there
// is not taken. The running result, the state and the count are the loop's
// own while it runs: where the compiler does not inline it into its caller,
// the caller's, reached by reference, were stored and read back at every
// step, a chain of waits on those stores.
template <class Rules, int32_t T, int32_t A, class Admit, bool LEFT>
uint32_t foldwhile(foldacc &acc, const foldsteps &run, uint32_t k, pairstate &s, double &flopcount, bool &stop) {
    foldacc a = acc;
    pairstate state = s;
    // every step is a pair of single elements, as REDUCE calls them: said
    // here, so that a rule's choice between its operands is decided at once
    state.rightsingle = true;
    state.leftsingle = false;
    double counted = 0;
    const int64_t step = run.step;
    const uint32_t end = run.end;
    for (const element *x = run.at + k * step; k < end; k++, x += step) {
        if (x->element_type != T || (x->attributes & NAMED) || !Admit::template admits<T>(*x) ||
            !truthstep<Rules, T, A, LEFT>(a, *x, state, counted)) {
            stop = true;
            break;
        }
        if (a.type != A) {
            k++;
            break;
        }
    }
    acc = a;
    flopcount += counted;
    return k;
}

template <class Rules, int32_t T, class Admit, bool LEFT> void foldloopfrom(foldsteps &run) {
    foldacc acc = foldacc::of(run.acc);
    pairstate s = run.s;
    double flopcount = 0;
    const uint32_t from = run.k;
    uint32_t k = from;
    bool stop = false;
    while (!stop && k < run.end) {
        if (acc.type == ET::INTEGER)
            k = foldwhile<Rules, T, ET::INTEGER, Admit, LEFT>(acc, run, k, s, flopcount, stop);
        else if (acc.type == ET::REAL)
            k = foldwhile<Rules, T, ET::REAL, Admit, LEFT>(acc, run, k, s, flopcount, stop);
        else
            break;
    }
    if (LEFT && k > from) // the last element taken received the result
        run.acc = run.at[(k - 1) * run.step];
    acc.into(run.acc);
    run.k = k;
    run.calls += k - from;
    run.flops += flopcount;
}

template <class Rules, int32_t T, class Admit> void foldloopof(foldsteps &run) {
    (run.left ? foldloopfrom<Rules, T, Admit, true> : foldloopfrom<Rules, T, Admit, false>)(run);
}

// A shared part's steps, from its own first element, which must be admitted too.
template <class Rules, int32_t T, class Admit> void sharedpartof(foldsteps &run) {
    if (run.acc.element_type != T || !Admit::template admits<T>(run.acc)) {
        run.k = 0;
        return;
    }
    foldloopof<Rules, T, Admit>(run);
}

// The fold steps of a member whose rules cover integers and reals.
template <class Rules> constexpr std::array<foldloop, RULETYPES> numberfolds() {
    std::array<foldloop, RULETYPES> t{};
    t[ET::INTEGER] = &foldloopof<Rules, ET::INTEGER, everyelement>;
    t[ET::REAL] = &foldloopof<Rules, ET::REAL, everyelement>;
    return t;
}

// The shared fold steps on the types T..., of a member whose rule is exactly
// associative on the elements of those types that Admit admits.
template <class Rules, class Admit, int32_t... T> constexpr std::array<foldloop, RULETYPES> sharedfoldsof() {
    std::array<foldloop, RULETYPES> t{};
    ((t[T] = &sharedpartof<Rules, T, Admit>), ...);
    return t;
}

// ---- the tables of a numeric member ----------------------------------------------

// The table of a member whose rules cover every pair of numeric types
// (integer to octonion): Rules::pair<L, R> for each.
template <class Rules, int32_t L, int32_t... R> constexpr void numericrow(ruletable &t) {
    ((t[L][R] = &Rules::template pair<L, R>), ...);
}
template <class Rules> constexpr ruletable numerictable() {
    ruletable t{};
    using namespace ET;
    numericrow<Rules, INTEGER, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    numericrow<Rules, REAL, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    numericrow<Rules, COMPLEX, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    numericrow<Rules, QUATERNION, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    numericrow<Rules, OCTONION, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    return t;
}

// Its homogeneous loops: every pair up to quaternions (an octonion result
// owns a component block, which the per-element path looks after).
template <class Rules, int32_t L, int32_t... R> constexpr void looprow(looptable &t) {
    ((t[L][R] = &pairloopsof<Rules, L, R>), ...);
}
template <class Rules> constexpr looptable numericloops() {
    looptable t{};
    using namespace ET;
    looprow<Rules, INTEGER, INTEGER, REAL, COMPLEX, QUATERNION>(t);
    looprow<Rules, REAL, INTEGER, REAL, COMPLEX, QUATERNION>(t);
    looprow<Rules, COMPLEX, INTEGER, REAL, COMPLEX, QUATERNION>(t);
    looprow<Rules, QUATERNION, INTEGER, REAL, COMPLEX, QUATERNION>(t);
    return t;
}

// A member that does not take unicode characters with any character or
// number (994): refused before the elements, unless a value's flags hide it.
constexpr void restrictunicode(ruletable &t) {
    for (int32_t k = ET::ASCII; k <= ET::OCTONION; k++) {
        t[ET::UNICODE][k] = restrictedpair;
        t[k][ET::UNICODE] = restrictedpair;
    }
}

// The tables of a member whose rules also cover ascii and unicode elements,
// paired with each other and with every numeric type.
template <class Rules> constexpr ruletable charactertable() {
    ruletable t = numerictable<Rules>();
    using namespace ET;
    numericrow<Rules, ASCII, ASCII, UNICODE, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    numericrow<Rules, UNICODE, ASCII, UNICODE, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION>(t);
    numericrow<Rules, INTEGER, ASCII, UNICODE>(t);
    numericrow<Rules, REAL, ASCII, UNICODE>(t);
    numericrow<Rules, COMPLEX, ASCII, UNICODE>(t);
    numericrow<Rules, QUATERNION, ASCII, UNICODE>(t);
    numericrow<Rules, OCTONION, ASCII, UNICODE>(t);
    return t;
}
template <class Rules> constexpr looptable characterloops() {
    looptable t = numericloops<Rules>();
    looprow<Rules, ET::ASCII, ET::ASCII>(t);
    return t;
}

// Form and attributes of a sum or difference (ADD, SUBTRACT): a complex result
// takes them from its complex operand (from both: the left one, or the right
// one when `fromright`); every other result is a NUMBER without attributes.
template <int32_t L, int32_t R>
inline void additiveform(element &r, const element &l, const element &rt, bool fromright) {
    if constexpr ((L > R ? L : R) != ET::COMPLEX) {
        r.form = Form::NUMBER;
        r.attributes = 0;
    } else if constexpr (L == ET::COMPLEX && R == ET::COMPLEX) {
        const element &from = fromright ? rt : l;
        r.form = from.form;
        r.attributes = from.attributes & WITHOUTNAMED;
    } else {
        const element &from = L == ET::COMPLEX ? l : rt;
        r.form = from.form;
        r.attributes = from.attributes & ~NAMED;
    }
}

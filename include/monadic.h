// The monadic scalar pattern: what a member (NEGATIVE, FLOOR, NOT, ...) plugs in.
//
// A member supplies one element rule per element type and whether it reads
// "#CT"; the storage choice, the homogeneous and mixed paths, nested values,
// the sharing of large work with the coprocessors, the finishing flags and the
// counting are the pattern's, shared with the slice kernels so the two cannot
// disagree.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <type_traits>

#include "coprocessor.h"
#include "globals.h"
#include "opcodeinfallible.h"
#include "ostrel.h"
#include "scalar.h"
#include "wordtable.h"

// What an element rule may consult besides its element.
struct monadicstate {
    double tolerance; // "#CT" when the member reads it, else 0
    double *opflops;  // the running processor's count of floating-point operations
    int64_t *seed;    // the caller's random state (the random members), else null
    point *target;    // the point being computed (BOOLEAN marks it ISPROBABLE)
    uint32_t marks;   // flags a rule adds to the result besides the type bits (ISPROBABLE)
};

// One element. `out` arrives as the element to replace: the argument's own
// element in place, or in a fresh block a copy of it that owns nothing (an
// octonion's component block not yet made). The rule writes type, value,
// form and attributes as its row says. Returns 0, an error code for the
// pattern to report (164, 811, 994 ...), or REPORTED.
using monadicrule = int (*)(element &out, const element &in, monadicstate &s);

using monadictable = std::array<monadicrule, RULETYPES>;

// A run of one element type on the homogeneous path, handed to the loop that
// the member's rule for that type is inlined into.
struct monadicrun {
    const element *source;
    element *result;
    bool fresh; // the result block is fresh
    monadicstate s;
    uint32_t produced; // the loop adds the HAS bits of what it made
    int code;          // the rule's error code when the loop stopped on one, else 0
};
// Computes elements lo to hi of one type with the member's rule inlined;
// returns the first element it left (hi + 1 when none): one of another type,
// or one whose rule failed, with `code` set and the element as it was prepared.
using monadicloop = uint64_t (*)(monadicrun &run, uint32_t lo, uint32_t hi);
using monadicloops = std::array<monadicloop, RULETYPES>;

struct monadicmember {
    uint16_t word;               // the member's opcode: its line in the list of scalar words
    monadictable rules{};        // by element type; null: "994 - implementation restriction."
    bool readstolerance = false; // puts "#CT" in order and reads it at entry
    // What a value all of one type without a rule reports instead of 994, by type (0: 994).
    std::array<int16_t, RULETYPES> homogeneousrefusal{};
    bool keepsintegers = false; // the word leaves a value of integers alone as it is
    bool marksprobable = false; // the word marks its argument ISPROBABLE first
    monadicloops loops{};       // the homogeneous loops of the same rules; null: element by element
};

// The loop of one element type and storage case, the rule a constant.
template <monadicrule Rule, int32_t T, bool FRESH> uint64_t monadicloopcase(monadicrun &run, uint32_t lo, uint32_t hi) {
    const element *source = run.source;
    element *result = run.result;
    double flopcount = 0; // counted here, so that it can stay in a register
    monadicstate s = run.s;
    s.opflops = &flopcount;
    uint32_t produced = 0;
    uint64_t i = lo;
    for (; i <= hi; i++) {
        const element in = source[i]; // a copy: in place the result replaces it
        if (in.element_type != T)
            break;
        element &out = result[i];
        if constexpr (FRESH)
            out = in; // owns nothing of the argument's: these types hold no blocks
        const element prepared = out;
        if (int code = Rule(out, in, s)) {
            undorule(out, prepared, FRESH);
            run.code = code;
            break;
        }
        if (out.element_type >= ET::ASCII && out.element_type <= ET::OCTONION)
            produced |= hasbit(out.element_type);
    }
    *run.s.opflops += flopcount;
    run.s.marks = s.marks;
    run.produced |= produced;
    return i;
}

// Aligned to a cache line, as the dyadic loops are: so that where the linker
// places it does not move its time with every change elsewhere.
template <monadicrule Rule, int32_t T>
[[gnu::aligned(64)]] uint64_t monadicloopof(monadicrun &run, uint32_t lo, uint32_t hi) {
    return run.fresh ? monadicloopcase<Rule, T, true>(run, lo, hi) : monadicloopcase<Rule, T, false>(run, lo, hi);
}

// The loops of a member's table: characters and the numbers up to quaternions
// (an octonion owns a component block, which the element path looks after).
// The pattern runs a type's loop only where the type has a rule; a loop is
// made for every type, since a constant test of a rule's address against
// null is no constant expression where the address is sanitised.
template <const monadictable &Rules, int32_t... T> constexpr monadicloops loopsfor() {
    monadicloops l{};
    ((l[T] = &monadicloopof<Rules[T], T>), ...);
    return l;
}
template <const monadictable &Rules> constexpr monadicloops loopsof() {
    using namespace ET;
    return loopsfor<Rules, ASCII, UNICODE, INTEGER, REAL, COMPLEX, QUATERNION>();
}

// A member whose rules are the table `Rules`, with their loops. Its line's
// infallible column may name only element types it has a rule for: on a type
// it refuses, shared work would run on past the failure. A wrong column stops
// the build here (a throw is no constant expression).
template <const monadictable &Rules> constexpr monadicmember memberof(monadicmember m) {
    m.rules = Rules;
    m.loops = loopsof<Rules>();
    for (int t = 0; CHECKINFALLIBLE && t < RULETYPES; t++)
        if ((listedinfallible(m.word) & hasbit(t)) && !m.rules[t])
            throw "scalar word: its infallible column names a type its member refuses";
    return m;
}

// A monadic scalar word as the machine runs it: the member's whole-array
// function on the top point. FLOOR, CEILING and TRUNCATE leave integers as
// they are (not those nested in a value: their own elements may be reals);
// PROBABLY, ROLL and RANDOM make a value that depends on the random
// generator; the words that draw are handed the main thread's state.
template <const monadicmember &m, auto whole> outcome monadicword(activation &a, point *instr) {
    point *arg = a.sp;
    if (m.keepsintegers) {
        if (processors > 1) // slices still to come may add types to the flags tested
            wait_for_coprocessors(nullptr, 0);
        if ((arg->flags & (HASINTEGER | COMPLEXED | STRUCTURED)) == HASINTEGER)
            return outcome::next;
    }
    if (m.marksprobable)
        arg->flags |= ISPROBABLE;
    if constexpr (std::is_invocable_v<decltype(whole), point *, point *, point *, int8_t, int64_t *>)
        whole(arg, instr, a.quads, 0, &prngs_seed);
    else
        whole(arg, instr, a.quads, 0);
    return outcome::next;
}

// The whole-array function of every member (called as the member is).
void monadic(const monadicmember &m, point *arg, point *instr, point *quadblock, int8_t copyflag,
             int64_t *seed = nullptr);
// The slice kernel of every member: computes coprocessor k's slice of the job.
void monadickernel(const monadicmember &m, point *target, point *instr, point *quadblock, int k,
                   int64_t *seed = nullptr);

// ---- helpers for element rules --------------------------------------------

// Every component of a hypercomplex element through `f`, the type kept.
template <class F> inline int mapcomponents(element &out, const element &in, F f) {
    double c[8];
    int n = loadnumber(in, c);
    for (int k = 0; k < n; k++)
        c[k] = f(c[k]);
    return storenumber(out, in.element_type, c);
}

// The rule of an element that stays as it is.
inline int keep(element &, const element &, monadicstate &) { return 0; }

// An integral double within 2147483647 in magnitude becomes an integer, any
// other (NaN included) stays a real.
inline void storeintegral(element &out, double y) {
    if (std::fabs(y) <= 2147483647.0) {
        out.element_type = ET::INTEGER;
        out.value.integer = static_cast<int64_t>(y);
    } else {
        out.element_type = ET::REAL;
        out.value.real = y;
    }
}

inline void storeinteger(element &out, int64_t v) {
    out.element_type = ET::INTEGER;
    out.value.integer = v;
}

inline void storereal(element &out, double v) {
    out.element_type = ET::REAL;
    out.value.real = v;
}

// The sign of a number as -1, 0 or 1 (NaN gives 0).
inline int64_t signof(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// Form of a hypercomplex result: CARTESIAN when the argument's form is exactly
// CARTESIAN, else NUMBER; or the argument's form when it has the CARTESIAN or
// POLAR bit, else NUMBER.
inline uint16_t cartesianornumber(uint16_t form) { return form == Form::CARTESIAN ? Form::CARTESIAN : Form::NUMBER; }
inline uint16_t keptifcartesianorpolar(uint16_t form) {
    return form & (Form::CARTESIAN | Form::POLAR) ? form : Form::NUMBER;
}

// A table with one rule for integers, one for reals and one for complex,
// quaternion and octonion elements, and one for ascii characters when given;
// the rest refused (994).
constexpr monadictable numbertable(monadicrule integer, monadicrule real, monadicrule hyper,
                                   monadicrule ascii = nullptr) {
    monadictable t{};
    t[ET::ASCII] = ascii;
    t[ET::INTEGER] = integer;
    t[ET::REAL] = real;
    t[ET::COMPLEX] = t[ET::QUATERNION] = t[ET::OCTONION] = hyper;
    return t;
}

// ---- helpers of the truth-value members --------------------------------------

// The Boolean rounding of a degree of truth, drawing at 0.5 (and NaN), which
// marks `target` ISPROBABLE; and one Bernoulli trial, counted into `count`.
int BOOL_R(double x, point *target, int64_t *seed);
int probable_r(double p, double *count, int64_t *seed);

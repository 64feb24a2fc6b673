// REDUCE and REDUCELASTAXIS fold a value along its first or last axis with a
// dyadic scalar function. Sums, differences, products and quotients of plain
// numbers are folded here in one pass; every other case goes element pair by
// element pair through the function itself, so that the results are exactly
// that function's. GROUP is recognised and refused.
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <utility>

#include "coprocessor.h"
#include "dyadic.h"
#include "exception.h"
#include "globals.h"
#include "opcodes.h"
#include "scalar.h"
#include "structural.h"

namespace {

constexpr uint32_t SHAPEFLAGS = ISSCALAR | ISONEELEMENT | ISVECTOR | ISARRAY | ISSTRUCTURE | ISEMPTY;
constexpr uint32_t NUMERICTYPES = HASINTEGER | HASREAL | HASCOMPLEX | HASQUATERNION | HASOCTONION;

enum class fold { left, right };

struct reduction {
    uint16_t op;          // the function's opcode, 0: refused with 79
    fold direction;
    bool characters;      // character values allowed
};

reduction reductionof(uint16_t modifier) {
    if (modifier < ADD || modifier > NOTEQUIVALENT || modifier == NAND || modifier == NOR)
        return {0, fold::left, false};
    switch (modifier) {
    case ADD:
    case AND:
    case OR:
    case STRONGAND:
    case STRONGOR:
    case STRONGNAND:
    case STRONGNOR:
        return {modifier, fold::left, false};
    case GREATER:
        return {modifier, fold::left, true};
    case MINIMUM:
    case MAXIMUM:
    case IDENTICAL:
    case NOTIDENTICAL:
    case LESS:
    case NOTGREATER:
    case EQUIVALENT:
    case NOTLESS:
    case NOTEQUIVALENT:
        return {modifier, fold::right, true};
    default:
        return {modifier, fold::right, false};
    }
}

// The call and its runs: run j of r runs of m elements each.
struct foldcall {
    point **sp;
    point *instr;
    point *quads;
    point *p;          // the value, reduced in place
    bool lastaxis;
    uint32_t m, r, n;
    uint32_t oldflags;
    element *source;   // the value's old data block
    element *result;   // the fresh one, r elements
    point original;    // the value as it came, put back when the fold is abandoned
    bool scratch;      // the fold uses the two slots above the value
    bool widened;      // an integer fold gave a real
    uint32_t produced; // the rule pass: the HAS bits of its results
    double calls;      // the rule pass: the function calls it stands for
    double callflops;  // and their floating-point counts
};

uint64_t at(const foldcall &c, uint32_t j, uint32_t i) {
    return c.lastaxis ? j + static_cast<uint64_t>(i) * c.r : static_cast<uint64_t>(j) * c.m + i;
}

[[noreturn]] void abandon(const foldcall &c, int code) {
    exception(code, c.sp, c.instr);
    siglongjmp(error_jump, -1);
}

double &mainflops() { return from_coprocessor[0].opflops; }

// ---- preparation -------------------------------------------------------------------

void setshapeflags(point *p) {
    p->flags &= ~SHAPEFLAGS;
    p->flags |= p->rank == 0 ? ISSCALAR : p->rank == 1 ? ISVECTOR : ISARRAY;
}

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
    setshapeflags(p);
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

} // namespace

void loadany(const element &e, double v[8], int &count) {
    switch (e.element_type) {
    case ET::INTEGER:
        loadcomponents<ET::INTEGER>(e, v);
        count = 1;
        return;
    case ET::REAL:
        loadcomponents<ET::REAL>(e, v);
        count = 1;
        return;
    case ET::COMPLEX:
        loadcomponents<ET::COMPLEX>(e, v);
        count = 2;
        return;
    case ET::QUATERNION:
        loadcomponents<ET::QUATERNION>(e, v);
        count = 4;
        return;
    default:
        loadcomponents<ET::OCTONION>(e, v);
        count = 8;
    }
}

void storeany(element &out, int32_t type, const double v[8]) {
    switch (type) {
    case ET::REAL:
        storecomponents<ET::REAL>(out, v);
        break;
    case ET::COMPLEX:
        storecomponents<ET::COMPLEX>(out, v);
        break;
    case ET::QUATERNION:
        storecomponents<ET::QUATERNION>(out, v);
        break;
    default: {
        auto *block = static_cast<double *>(newblock(8 * sizeof(double)));
        memcpy(block, v, 8 * sizeof(double));
        out.element_type = ET::OCTONION;
        out.name = nullptr;
        out.value.octonion = block;
    }
    }
}

namespace {

// The product x·y of two numbers of n components (4: quaternions, 8:
// octonions), by the multiplication table of the octonion units, whose first
// four rows and columns are the quaternions'.
struct unitproduct {
    int8_t index; // which component of the product
    int8_t sign;
};
constexpr unitproduct UNITS[8][8] = {
    {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}},
    {{1, 1}, {0, -1}, {3, 1}, {2, -1}, {5, 1}, {4, -1}, {7, -1}, {6, 1}},
    {{2, 1}, {3, -1}, {0, -1}, {1, 1}, {6, 1}, {7, 1}, {4, -1}, {5, -1}},
    {{3, 1}, {2, 1}, {1, -1}, {0, -1}, {7, 1}, {6, -1}, {5, 1}, {4, -1}},
    {{4, 1}, {5, -1}, {6, -1}, {7, -1}, {0, -1}, {1, 1}, {2, 1}, {3, 1}},
    {{5, 1}, {4, 1}, {7, -1}, {6, 1}, {1, -1}, {0, -1}, {3, -1}, {2, 1}},
    {{6, 1}, {7, 1}, {4, 1}, {5, -1}, {2, -1}, {3, 1}, {0, -1}, {1, -1}},
    {{7, 1}, {6, -1}, {5, 1}, {4, 1}, {3, -1}, {2, -1}, {1, 1}, {0, -1}},
};

void unitmultiply(const double x[8], const double y[8], double out[8], int n) {
    double sum[8] = {};
    bool begun[8] = {};
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const unitproduct u = UNITS[i][j];
            const double term = u.sign * x[i] * y[j];
            sum[u.index] = begun[u.index] ? sum[u.index] + term : term;
            begun[u.index] = true;
        }
    memcpy(out, sum, static_cast<size_t>(n) * sizeof(double));
}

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
    } else {
        unitmultiply(e, acc, acc, count);
        mainflops() += count == 4 ? 28 : 120;
    }
}

void dividestep(const double e[8], double acc[8], int count) {
    if (count == 1) {
        acc[0] = e[0] / acc[0];
    } else if (count == 2) {
        const double a = e[0], b = e[1], c = acc[0], d = acc[1];
        if (b == 0 && d == 0) {
            acc[0] = a / c;
            acc[1] = 0;
            mainflops() += 1;
        } else if (d == 0) {
            const double q = 1 / (c * c);
            acc[0] = a * c * q;
            acc[1] = b * c * q;
            mainflops() += 5;
        } else {
            const double k = 1 / (c * c + d * d);
            acc[0] = (a * c + b * d) * k;
            acc[1] = (b * c - a * d) * k;
            mainflops() += b == 0 ? 7 : 11;
        }
    } else {
        double conjugate[8] = {}, norm = 0;
        for (int i = 0; i < count; i++) {
            conjugate[i] = i == 0 ? acc[0] : -acc[i];
            norm += acc[i] * acc[i];
        }
        unitmultiply(e, conjugate, acc, count);
        const double inverse = 1 / norm;
        for (int i = 0; i < count; i++)
            acc[i] *= inverse;
        mainflops() += count == 4 ? 42 : 150;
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
        out.attributes = first.attributes & KEPTATTRIBUTES;
    }
}

// An integer fold's result, computed in double precision: the integer, or the
// real past 2147483647 (or NaN). Returns whether it became a real.
bool integerresult(element &out, double v) {
    if (std::fabs(v) <= static_cast<double>(MAXINT)) {
        out.element_type = ET::INTEGER;
        out.value.integer = static_cast<int64_t>(v);
        return false;
    }
    out.element_type = ET::REAL;
    out.value.real = v;
    return true;
}

// The value's type flags after an inline fold of one type: integer quotients
// are reals; an integer fold that gave a real widens the value, and a lone
// real result carries HASREAL alone.
void onetypeflags(foldcall &c, uint16_t op, int32_t type) {
    if (type == ET::INTEGER && op == DIVIDE)
        c.p->flags = (c.p->flags & ~HASINTEGER) | HASREAL;
    if (c.widened)
        c.p->flags |= c.r == 1 ? HASREAL : HASREAL | COMPLEXED;
    if (c.widened && c.r == 1)
        c.p->flags &= ~(HASINTEGER | COMPLEXED);
}

// ADD, SUBTRACT, MULTIPLY or DIVIDE of a value of one numeric type.
void homogeneousfold(foldcall &c, uint16_t op, int32_t type) {
    double v[8];
    int count = 0;
    const foldstep step = op == SUBTRACT ? subtractstep : op == MULTIPLY ? multiplystep : dividestep;
    bool &widened = c.widened;
    for (uint32_t j = 0; j < c.r; j++) {
        double acc[8] = {};
        const element &first = c.source[at(c, j, 0)];
        if (op == ADD) {
            for (uint32_t i = 0; i < c.m; i++) {
                loadany(c.source[at(c, j, i)], v, count);
                for (int k = 0; k < count; k++)
                    acc[k] += v[k];
            }
            mainflops() += count == 1 ? 0.0 : static_cast<double>(count) * (c.m - 1);
        } else {
            loadany(c.source[at(c, j, c.m - 1)], acc, count);
            for (uint32_t i = c.m - 1; i-- > 0;) {
                loadany(c.source[at(c, j, i)], v, count);
                step(v, acc, count);
            }
        }
        element &out = c.result[j];
        resultform(out, first, type == ET::INTEGER && op == DIVIDE ? ET::REAL : type);
        if (type == ET::INTEGER && op != DIVIDE)
            widened = integerresult(out, acc[0]) || widened;
        else
            storeany(out, type == ET::INTEGER ? ET::REAL : type, acc);
    }
    onetypeflags(c, op, type);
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

// Folds run j of T elements by `step` (ADD from the left, starting at 0; the
// others from the right); false at an element of another type.
template <int32_t T, class Step> bool typedrun(const foldcall &c, uint32_t j, bool left, Step step, double &out) {
    const element *e = c.source + (c.lastaxis ? j : static_cast<uint64_t>(j) * c.m);
    const uint64_t stride = c.lastaxis ? c.r : 1;
    bool other = false;
    double acc;
    if (left) {
        acc = 0;
        for (uint32_t i = 0; i < c.m; i++) {
            const element &x = e[i * stride];
            other |= x.element_type != T;
            acc = step(acc, numberof<T>(x));
        }
    } else {
        acc = numberof<T>(e[(c.m - 1) * stride]);
        other = e[(c.m - 1) * stride].element_type != T;
        for (uint32_t i = c.m - 1; i-- > 0;) {
            const element &x = e[i * stride];
            other |= x.element_type != T;
            acc = step(numberof<T>(x), acc);
        }
    }
    out = acc;
    return !other;
}

template <int32_t T, class Step> bool typedruns(foldcall &c, uint16_t op, Step step) {
    const bool quotient = T == ET::INTEGER && op == DIVIDE;
    for (uint32_t j = 0; j < c.r; j++) {
        double v;
        if (!typedrun<T>(c, j, op == ADD, step, v))
            return false;
        element &out = c.result[j];
        out.form = Form::NUMBER;
        out.attributes = 0;
        if (T == ET::INTEGER && !quotient) {
            c.widened = integerresult(out, v) || c.widened;
        } else {
            out.element_type = ET::REAL;
            out.value.real = v;
        }
    }
    return true;
}

template <int32_t T> bool typedfold(foldcall &c, uint16_t op) {
    switch (op) {
    case ADD:
        return typedruns<T>(c, op, [](double a, double b) { return a + b; });
    case SUBTRACT:
        return typedruns<T>(c, op, [](double a, double b) { return a - b; });
    case MULTIPLY:
        return typedruns<T>(c, op, [](double a, double b) { return a * b; });
    default:
        return typedruns<T>(c, op, [](double a, double b) { return a / b; });
    }
}

// The typed pass into a fresh result block, the value unchanged; false when
// the value is not one of integers or reals alone.
bool typedpass(foldcall &c, uint16_t op) {
    constexpr uint32_t OTHERS = STRUCTURED | COMPLEXED | HASASCII | HASUNICODE;
    const bool inlined = op == ADD || op == SUBTRACT || op == MULTIPLY || op == DIVIDE;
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
    c.widened = false;
    return false;
}

// The value's type flags from what the runs produced: mixed numeric results
// of two or more runs make it COMPLEXED.
void settypes(foldcall &c, uint32_t produced) {
    c.p->flags = (c.p->flags & ~(COMPLEXED | HASTYPES)) | produced;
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
            loadany(e, v, count);
            for (int k = 0; k < count; k++)
                acc[k] += v[k];
        }
        const int32_t type = narrowest(acc);
        element &out = c.result[j];
        resultform(out, c.source[at(c, j, 0)], type);
        if (type == ET::INTEGER)
            integerresult(out, acc[0]);
        else
            storeany(out, type, acc);
        produced |= hasbit(type);
    }
    settypes(c, produced);
}

// ---- the pairwise path ---------------------------------------------------------------

// What a run's last scratch point gives the result.
uint32_t takerun(foldcall &c, uint32_t j, point *s) {
    if (processors > 1)
        wait_for_coprocessors(nullptr, 0);
    const uint32_t flags = s->flags & ~SHAPEFLAGS;
    c.result[j] = elementof(*s);
    return flags;
}

void foldrun(foldcall &c, dyadicfunction f, fold direction, uint32_t j) {
    point *acc = c.p + 1;
    point *sp;
    if (direction == fold::left) {
        *acc = elementpoint(c.source[at(c, j, 0)]);
        for (uint32_t i = 1; i < c.m; i++) {
            acc[1] = elementpoint(c.source[at(c, j, i)]);
            sp = acc + 1;
            f(&sp, c.instr, c.quads, 0);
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
            f(&sp, c.instr, c.quads, 0);
            acc[1] = point{};
            mainflops() = 0;
        }
    }
}

// The value's flags after the function's folds, from the flags of what the
// runs made.
void pairwiseflags(foldcall &c, const reduction &how, uint32_t produced) {
    settypes(c, produced);
    point *p = c.p;
    if (how.direction == fold::right) {
        p->flags &= ~SHAPEFLAGS;
        if (c.r <= 1)
            p->flags |= p->rank == 0 ? ISSCALAR : ISONEELEMENT | ISVECTOR;
        else
            p->flags |= p->rank == 1 ? ISVECTOR : ISARRAY;
    }
}

// The runs one after the other (a right fold from the last).
void foldruns(foldcall &c, const reduction &how) {
    const dyadicfunction f = dyadicwordof(how.op);
    uint32_t produced = 0;
    for (uint32_t k = 0; k < c.r; k++) {
        const uint32_t j = how.direction == fold::left ? k : c.r - 1 - k;
        foldrun(c, f, how.direction, j);
        produced |= takerun(c, j, c.p + 1);
    }
    pairwiseflags(c, how, produced);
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

// l f r into `out`; false when the pairwise call would not give it.
bool rulestep(const dyadicmember &m, foldsteps &run, const element &l, const element &r, element &out) {
    const int32_t lt = l.element_type, rt = r.element_type;
    if (lt < 0 || lt >= RULETYPES || rt < 0 || rt >= RULETYPES)
        return false;
    const pairrule rule = m.rules[lt][rt];
    if (!rule || ((ISSCALAR | SAMERANK | hasbit(lt) | hasbit(rt)) & m.refused))
        return false;
    double flops = 1; // a call starts its count at 1
    run.s.opflops = &flops;
    copyfields(out, r);
    const int code = rule(out, l, r, run.s);
    if (code || out.element_type < ET::ASCII || out.element_type > ET::QUATERNION) {
        if (out.element_type == ET::OCTONION && !code)
            releasefield(out.value.octonion);
        return false;
    }
    run.calls += 1;
    run.flops += flops;
    return true;
}

// The member's own loop for the steps on elements of type t, when it has one
// and its call would take them.
foldloop typedsteps(const dyadicmember &m, int32_t t) {
    return (ISSCALAR | SAMERANK | hasbit(t)) & m.refused ? nullptr : m.folds[t];
}

// Run j into `acc`, with the counts in `run`; false when the pairwise call
// would not give it.
bool rulerun(const foldcall &c, const dyadicmember &m, foldsteps &run, fold direction, uint32_t j, element &acc) {
    run.first = c.source + (c.lastaxis ? j : static_cast<uint64_t>(j) * c.m);
    run.stride = c.lastaxis ? c.r : 1;
    run.m = c.m;
    run.left = direction == fold::left;
    // the running result and the next one swap places, not copied
    element spare;
    run.now = &acc;
    run.next = &spare;
    acc = unnamed(run.first[run.left ? 0 : (c.m - 1) * run.stride]);
    if (!plainnumber(acc.element_type))
        return false;
    for (run.k = 1; run.k < c.m; run.k++) {
        if (plainnumber(run.now->element_type))
            if (foldloop steps = typedsteps(m, run.now->element_type)) {
                steps(run);
                if (run.k == c.m)
                    break;
            }
        const element x = unnamed(run.first[(run.left ? run.k : c.m - 1 - run.k) * run.stride]);
        if (!plainnumber(x.element_type) || !(run.left ? rulestep(m, run, *run.now, x, *run.next)
                                                       : rulestep(m, run, x, *run.now, *run.next)))
            return false;
        std::swap(run.now, run.next);
    }
    if (run.now != &acc)
        copyfields(acc, *run.now);
    return true;
}

bool rulepass(foldcall &c, const reduction &how) {
    constexpr uint32_t OTHERS = STRUCTURED | COMPLEXED | HASASCII | HASUNICODE | HASFILE;
    const bool inlined = how.op == ADD || how.op == SUBTRACT || how.op == MULTIPLY || how.op == DIVIDE;
    const dyadicmember *m = how.op && !inlined ? dyadicmemberof(how.op) : nullptr;
    if (!m || m->walk || (c.oldflags & OTHERS) || !plainnumber(c.source[0].element_type) || c.p + 2 > stacktop)
        return false;
    runsof(c);
    if (c.m == 0)
        return false;
    foldsteps run{};
    run.s = {m->readstolerance ? readtolerance(c.quads) : 0, nullptr, false, false, true};
    run.s.order = HOMOGENEOUS;
    c.result = newelements(c.r);
    uint32_t produced = 0;
    for (uint32_t j = 0; j < c.r; j++) {
        if (!rulerun(c, *m, run, how.direction, j, c.result[j])) {
            releasefield(c.result);
            c.result = nullptr;
            return false;
        }
        produced |= hasbit(c.result[j].element_type);
    }
    c.produced = produced;
    c.calls = run.calls;
    c.callflops = run.flops;
    return true;
}

// ---- the two words -------------------------------------------------------------------

enum class route { typed, ruled, mixedadd, homogeneous, pairwise };

// The fold runs under a recovery point of its own: a jump out of it (an error
// in a function call, storage running out) gives up the scratch points and
// the fresh blocks and puts the value back as it came, then goes on to the
// recovery point.
foldcall *folding;
sigjmp_buf outer;

void giveupfold() {
    foldcall &c = *folding;
    folding = nullptr;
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
        onetypeflags(c, how.op, c.source[0].element_type);
        break;
    case route::ruled: // so are these, and the calls they stand for are counted
        pairwiseflags(c, how, c.produced);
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

void guardedfold(foldcall &c, const reduction &how, route r) {
    if (r == route::pairwise) {
        c.scratch = true;
        c.p[1] = c.p[2] = point{}; // free slots: what is left there is no one's
    }
    memcpy(outer, error_jump, sizeof outer);
    folding = &c;
    if (sigsetjmp(error_jump, 1) != 0) {
        memcpy(error_jump, outer, sizeof outer);
        giveupfold();
        siglongjmp(error_jump, -1);
    }
    fold(c, how, r);
    memcpy(error_jump, outer, sizeof outer);
    folding = nullptr;
}

route routeof(const foldcall &c, uint16_t op) {
    const bool inlined = op == ADD || op == SUBTRACT || op == MULTIPLY || op == DIVIDE;
    if (!inlined || (c.oldflags & STRUCTURED))
        return route::pairwise;
    const bool mixed = (c.oldflags & COMPLEXED) || onetype(c) < 0;
    if (!mixed)
        return route::homogeneous;
    return op == ADD ? route::mixedadd : route::pairwise;
}

// Every check comes before the value changes, so that an error leaves it whole.
route check(const foldcall &c, const reduction &how) {
    if (!how.op)
        abandon(c, 79);
    if ((c.oldflags & (HASASCII | HASUNICODE)) && !how.characters)
        abandon(c, 75);
    const route r = routeof(c, how.op);
    if (r == route::pairwise) {
        if (c.p + 2 > stacktop)
            abandon(c, 806);
        return r;
    }
    for (uint32_t i = 0; i < c.n; i++) {
        const int32_t t = c.source[i].element_type;
        if (t == ET::SUBARRAY)
            abandon(c, 991);
        if (t < ET::INTEGER || t > ET::OCTONION)
            abandon(c, 994);
    }
    return r;
}

void reduceon(point **sp, point *instr, point *quads, bool lastaxis) {
    point *p = *sp;
    if (!p->data_pointer)
        return; // no identity elements: an empty value stays as it is
    foldcall c{sp, instr, quads, p, lastaxis, 0, 0, p->elements, p->flags, elems(p), nullptr, *p, false, false, 0, 0, 0};
    if (p->flags & ISADDRESS)
        abandon(c, 145);
    if (p->rank < 0)
        abandon(c, 994); // a function or another record: nothing to fold
    if (p->rank == 0)
        return;
    const reduction how = reductionof(instr->modifier);
    const route r = typedpass(c, how.op) ? route::typed : rulepass(c, how) ? route::ruled : check(c, how);
    guardedfold(c, how, r);
    install(c);
    flopos = mainflops();
    from_coprocessor[0].totalflops += mainflops();
}

} // namespace

int complexproduct(const double x[2], const double y[2], double out[2]) {
    const double a = x[0], b = x[1], c = y[0], d = y[1];
    if (b != 0 && d != 0) {
        double re = a * c - b * d, im = a * d + b * c;
        out[0] = std::isnan(re) ? INFINITY : re;
        out[1] = std::isnan(im) ? INFINITY : im;
        return 6;
    }
    out[0] = a * c;
    out[1] = d == 0 && b != 0 ? b * c : b == 0 && d != 0 ? a * d : 0;
    return b == 0 && d == 0 ? 1 : 2;
}

point elementpoint(const element &e) {
    if (e.element_type == ET::SUBARRAY) {
        point p = *e.value.subarray;
        referencepoint(&p);
        return p;
    }
    const int32_t t = e.element_type;
    const uint32_t type = t == ET::FILE ? HASFILE : t >= ET::ASCII && t <= ET::OCTONION ? hasbit(t) : 0;
    return scalarholding(newelements(1), e, ISSCALAR | type, true);
}

element elementof(point &p) {
    element out{};
    if (p.rank == 0) {
        out = elems(&p)[0];
        referencedataelems(&out, 1);
        dereferencepoint(&p);
    } else {
        auto *held = static_cast<point *>(newblock(sizeof(point)));
        *held = p;
        out.element_type = ET::SUBARRAY;
        out.value.subarray = held;
    }
    p = point{};
    return out;
}

void reduce(point **sp, point *instr, point *quads) { reduceon(sp, instr, quads, false); }

void reducelastaxis(point **sp, point *instr, point *quads) { reduceon(sp, instr, quads, true); }

void group(point **sp, point *instr) {
    exception(994, sp, instr);
    siglongjmp(error_jump, -1);
}

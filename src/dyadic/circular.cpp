// CIRCULAR: the circle function that each circle number (the right operand)
// selects, applied to each argument (the left operand). Conformability, the
// storage choice, sharing, nesting calls and the finishing flags are the
// dispatcher's; the elements are walked by loops of CIRCULAR's own, chosen by
// the operands' shapes and type mix.
#include <array>
#include <utility>

#include "circlefunctions.h"
#include "dyadic.h"

namespace {

constexpr int BADCIRCLE = 85;

bool numeric(int32_t t) { return t >= ET::INTEGER && t <= ET::OCTONION; }

bool validcircle(const element &r) {
    return r.element_type == ET::INTEGER && r.value.integer >= MINCIRCLE && r.value.integer <= MAXCIRCLE;
}

// The error a position meets by its two element types alone, or 0.
int positioncode(const element &x, const element &r, bool nestedcircles) {
    bool worked = numeric(x.element_type) || x.element_type == ET::SUBARRAY;
    if (r.element_type == ET::INTEGER)
        return !validcircle(r) ? BADCIRCLE : worked ? 0 : 994;
    if (r.element_type == ET::SUBARRAY)
        return !nestedcircles ? BADCIRCLE : worked ? 0 : 162;
    return BADCIRCLE;
}

// The function of circle number n for arguments of type T.
template <int32_t T> auto circlefunction(int64_t n) {
    if constexpr (T == ET::INTEGER || T == ET::REAL)
        return realcirclefunction(static_cast<int>(n));
    else
        return complexcirclefunction(static_cast<int>(n));
}

// The circle function f on an argument of type T: an integer or real gives a
// real; a hypercomplex argument keeps its type, f acting on its first two
// components and the others staying the argument's. Returns 0 or REPORTED.
template <int32_t T, class F> int circleof(element &out, const element &x, F f, double &flopcount) {
    if constexpr (T == ET::INTEGER || T == ET::REAL) {
        double v = T == ET::INTEGER ? static_cast<double>(x.value.integer) : x.value.real;
        out.value.real = f(v, flopcount);
        out.element_type = ET::REAL;
    } else {
        double c[8];
        loadcomponents<T>(x, c);
        cnumber z = f(cnumber{c[0], c[1]}, flopcount);
        c[0] = z.re;
        c[1] = z.im;
        if (int code = storecomponents<T>(out, c))
            return code;
    }
    out.form = x.form;
    return 0;
}

int circleofnumber(element &out, const element &x, int64_t n, double &flopcount) {
    switch (x.element_type) {
    case ET::INTEGER:
        return circleof<ET::INTEGER>(out, x, circlefunction<ET::INTEGER>(n), flopcount);
    case ET::REAL:
        return circleof<ET::REAL>(out, x, circlefunction<ET::REAL>(n), flopcount);
    case ET::COMPLEX:
        return circleof<ET::COMPLEX>(out, x, circlefunction<ET::COMPLEX>(n), flopcount);
    case ET::QUATERNION:
        return circleof<ET::QUATERNION>(out, x, circlefunction<ET::QUATERNION>(n), flopcount);
    default:
        return circleof<ET::OCTONION>(out, x, circlefunction<ET::OCTONION>(n), flopcount);
    }
}

// A walk's floating-point count and produced flags, added to the run's also
// when an error ends the walk.
struct walktally {
    pairwork &w;
    double flops = 0;
    uint32_t produced = 0;
    ~walktally() {
        *w.s.opflops += flops;
        w.produced |= produced;
    }
};

// One position by the whole rule: any element types, nesting calls and errors.
void position(pairwork &w, uint32_t i, bool nestedcircles, double &flopcount) {
    w.at = i;
    const element x = w.lefts[w.leftsingle ? 0 : i],
                  r = w.rights[w.rightsingle ? 0 : i]; // the result may replace either
    element &out = w.result[i];
    element old = out;
    if (int code = positioncode(x, r, nestedcircles)) // before the receiving element gives up its name
        pairfailure(w, code);
    preparereceiving(w, out, x);
    if (x.element_type == ET::SUBARRAY || r.element_type == ET::SUBARRAY) {
        nestedpair(w, out, x, r);
        out.form = x.form;
    } else {
        if (int code = circleofnumber(out, x, r.value.integer, flopcount))
            pairfailure(w, code);
        w.produced |= hasbit(out.element_type);
    }
    releasereplaced(w, old, out);
}

void generalwalk(pairwork &w, uint32_t lo, uint32_t hi, bool nestedcircles) {
    walktally tally{w};
    for (uint32_t i = lo; i <= hi; i++)
        position(w, i, nestedcircles, tally.flops);
}

// One position of an argument of type T: the circle function (a single
// circle number's, `single`, decided once), or the whole rule where the
// position does not fit (another type, a circle number to be refused or
// nested, a NAMED element to be replaced).
template <int32_t T, bool LS, bool RS, class F>
void typedposition(pairwork &w, uint32_t i, F single, bool nestedcircles, walktally &tally) {
    const element x = w.lefts[LS ? 0 : i]; // a copy: the result may replace it
    const element &r = w.rights[RS ? 0 : i];
    element &out = w.result[i];
    if (x.element_type != T || !validcircle(r) || (!w.fresh && (out.attributes & NAMED))) {
        position(w, i, nestedcircles, tally.flops);
        return;
    }
    auto f = RS ? single : circlefunction<T>(r.value.integer);
    if (w.fresh)
        preparefresh(out, x);
    circleof<T>(out, x, f, tally.flops);
    tally.produced |= hasbit(out.element_type);
}

// Where a walk's results go: a fresh block, the argument's own elements, or
// another operand's block.
enum class cells { fresh, inplace, reused };

// Integers or reals with one circle number (SIN, COS and the other words):
// one pass with the function F inlined, writing only what changes; a position
// that does not fit (another type, a NAMED element to be replaced) is taken by
// the whole rule.
template <int32_t T, realcircle F, cells C>
void realrunwalk(pairwork &w, uint32_t lo, uint32_t hi, bool nestedcircles, walktally &tally) {
    const element *lefts = w.lefts;
    element *result = w.result;
    // Counted here, not in the tally, so that they stay in registers: a call's
    // count is a whole number, and as an integer it survives the library's
    // call there. The tally has them before a position that may fail.
    int64_t flops = 0;
    uint32_t produced = 0;
    for (uint64_t i = lo; i <= hi; i++) {
        const element &x = lefts[i];
        element &out = result[i];
        if (x.element_type != T || (C != cells::fresh && (out.attributes & NAMED))) {
            tally.flops += static_cast<double>(std::exchange(flops, 0));
            tally.produced |= produced;
            typedposition<T, false, true>(w, static_cast<uint32_t>(i), F, nestedcircles, tally);
            continue;
        }
        const double v = T == ET::INTEGER ? static_cast<double>(x.value.integer) : x.value.real;
        if constexpr (C == cells::fresh)
            preparefresh(out, x);
        else if constexpr (C == cells::reused)
            out.form = x.form;
        if constexpr (C != cells::inplace || T != ET::REAL)
            out.element_type = ET::REAL;
        double count = 0;
        out.value.real = F(v, count);
        flops += static_cast<int64_t>(count);
        produced = HASREAL;
    }
    tally.flops += static_cast<double>(flops);
    tally.produced |= produced;
}

// The walks of every real circle function, by circle number - MINCIRCLE.
using realwalk = void (*)(pairwork &, uint32_t, uint32_t, bool, walktally &);
template <int32_t T, cells C, size_t... N>
constexpr std::array<realwalk, sizeof...(N)> realwalks(std::index_sequence<N...>) {
    return {realrunwalk<T, REALCIRCLES[N], C>...};
}
template <int32_t T, cells C>
constexpr auto REALWALKS = realwalks<T, C>(std::make_index_sequence<REALCIRCLES.size()>());
template <int32_t T> realwalk realwalkof(const pairwork &w, int64_t circle) {
    const size_t n = static_cast<size_t>(circle - MINCIRCLE);
    if (w.fresh)
        return REALWALKS<T, cells::fresh>[n];
    return w.result == w.lefts ? REALWALKS<T, cells::inplace>[n] : REALWALKS<T, cells::reused>[n];
}

// Arguments of one type T (up to quaternions, which own no blocks): the type
// is decided once, and with a single circle number its function too.
template <int32_t T, bool LS, bool RS> void typedwalk(pairwork &w, uint32_t lo, uint32_t hi, bool nestedcircles) {
    walktally tally{w};
    decltype(circlefunction<T>(0)) single = nullptr;
    if (RS && validcircle(w.rights[0])) {
        if constexpr (RS && !LS && (T == ET::INTEGER || T == ET::REAL))
            return realwalkof<T>(w, w.rights[0].value.integer)(w, lo, hi, nestedcircles, tally);
        single = circlefunction<T>(w.rights[0].value.integer);
    }
    for (uint32_t i = lo; i <= hi; i++)
        typedposition<T, LS, RS>(w, i, single, nestedcircles, tally);
}

template <bool LS, bool RS> void walkbytype(pairwork &w, uint32_t lo, uint32_t hi, int32_t t, bool nestedcircles) {
    switch (t) {
    case ET::INTEGER:
        return typedwalk<ET::INTEGER, LS, RS>(w, lo, hi, nestedcircles);
    case ET::REAL:
        return typedwalk<ET::REAL, LS, RS>(w, lo, hi, nestedcircles);
    case ET::COMPLEX:
        return typedwalk<ET::COMPLEX, LS, RS>(w, lo, hi, nestedcircles);
    case ET::QUATERNION:
        return typedwalk<ET::QUATERNION, LS, RS>(w, lo, hi, nestedcircles);
    default:
        return generalwalk(w, lo, hi, nestedcircles);
    }
}

// The five element loops.
void circular_LvRs(pairwork &w, uint32_t lo, uint32_t hi) {
    walkbytype<false, true>(w, lo, hi, w.lefts[lo].element_type, true);
}
void circular_LvcRs(pairwork &w, uint32_t lo, uint32_t hi) { generalwalk(w, lo, hi, true); }
void circular_LsRvs(pairwork &w, uint32_t lo, uint32_t hi) {
    walkbytype<true, false>(w, lo, hi, w.lefts[0].element_type, true);
}
// A left operand of one element type is not walked against nested circle numbers.
void circular_LvRvs(pairwork &w, uint32_t lo, uint32_t hi) {
    walkbytype<false, false>(w, lo, hi, w.lefts[lo].element_type, false);
}
void circular_LvcRvs(pairwork &w, uint32_t lo, uint32_t hi) { generalwalk(w, lo, hi, true); }

bool mixed(uint32_t flags) { return flags & (COMPLEXED | STRUCTURED); }

// One valid circle number leaves nothing to fail on numbers that own no blocks.
bool onecircle(const point &, const point &circles) {
    return circles.elements == 1 && circles.data_pointer && validcircle(elems(&circles)[0]);
}

void circularwalk(pairwork &w, uint32_t lo, uint32_t hi) {
    if (lo > hi)
        return;
    if (w.rightsingle)
        (w.mixed ? circular_LvcRs : circular_LvRs)(w, lo, hi);
    else if (w.leftsingle)
        circular_LsRvs(w, lo, hi);
    else
        (mixed(w.leftflags) ? circular_LvcRvs : circular_LvRvs)(w, lo, hi);
}

} // namespace

constexpr dyadicmember circularmember = listedmember({.word = Op::CIRCULAR,
                                                      .refused = ISADDRESS | HASASCII | HASUNICODE,
                                                      .walk = circularwalk,
                                                      .infallibleon = onecircle,
                                                      .nestingcountsone = true});

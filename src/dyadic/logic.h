// The logic words (AND, OR, NAND, NOR and their strong forms): each reads
// both operands as truth degrees and combines them by its own rule; the
// reading, the result types and the refusals are shared here.
//
// A word is a struct deriving from `weakword` or `strongword` with
//   static double combine(double p, double q);  // two degrees
// and, where they differ from the family's, its floating-point counts and an
// `own` rule that takes some pairs over (OR's bit patterns).
#pragma once

#include "dyadic.h"

namespace logic {

// The degree of a real component: clamped to [0, 1]; NaN passes unchanged.
// An integer read as a double gets 0 or 1 from the same clamp.
constexpr double degree(double x) { return x > 1 ? 1 : x < 0 ? 0 : x; }

// A character is true above blank, its code read unsigned.
constexpr double degree(char c) { return static_cast<unsigned char>(c) > 0x20 ? 1 : 0; }

// The element a word compares first (p) and second (q): the single operand's
// first (the right one when both are single), else the left one's.
inline const element &firstof(const element &l, const element &rt, const pairstate &s) {
    return s.rightsingle ? rt : l;
}
inline const element &secondof(const element &l, const element &rt, const pairstate &s) {
    return s.rightsingle ? l : rt;
}

struct basicword {
    // per combination of two real components, and of an integer with one
    static constexpr double realflops = 1, integerflops = 1;

    // REDUCE's steps for a part of a fold shared with the coprocessors: none.
    template <class Rules> static constexpr std::array<foldloop, RULETYPES> sharedfolds() { return {}; }

    // A word's own rule for a pair, before the pair is read as degrees: true
    // when it has written the result.
    template <int32_t L, int32_t R> static bool own(element &, const element &, const element &, pairstate &) {
        return false;
    }
};

// AND, OR, NAND, NOR: two ascii characters combine as Booleans; a unicode
// element examined first (q) is refused as not provided, and so is one on the
// left of two arrays beside ascii; every other character pair is incompatible.
struct weakword : basicword {
    static constexpr bool readscharacters = true;
    static int refuse(int32_t lt, int32_t rt, const pairstate &s) {
        int32_t p = s.rightsingle ? rt : lt, q = s.rightsingle ? lt : rt;
        bool twoarrays = !s.leftsingle && !s.rightsingle;
        return q == ET::UNICODE || (p == ET::UNICODE && q == ET::ASCII && twoarrays) ? 994 : 162;
    }
};

// The strong words read numbers only; a single unicode operand beside an
// array of mixed types is refused as not provided.
struct strongword : basicword {
    static constexpr bool readscharacters = false;
    static int refuse(int32_t lt, int32_t rt, const pairstate &s) {
        int32_t p = s.rightsingle ? rt : lt;
        bool single = s.leftsingle || s.rightsingle;
        return p == ET::UNICODE && single && s.mixed ? 994 : 162;
    }
};

// Numbers of different types give the wider type; components that only the
// wider one has are 0 in the result.
template <class W, int32_t L, int32_t R> int numbers(element &r, const element &l, const element &rt, pairstate &s) {
    constexpr int32_t T = L > R ? L : R;
    if constexpr (T == ET::INTEGER) {
        // an integer's degree is 0 or 1: the two give one of four results,
        // looked up rather than computed in doubles
        constexpr auto truth = [](int p, int q) { return (W::combine(p, q) != 0) << (2 * p + q); };
        constexpr unsigned table = truth(0, 0) | truth(0, 1) | truth(1, 0) | truth(1, 1);
        booleanresult(r, table >> (2 * (l.value.integer >= 1) + (rt.value.integer >= 1)) & 1);
        return 0;
    } else {
        constexpr int nl = components(L), nr = components(R), shared = nl < nr ? nl : nr;
        double a[8] = {}, b[8] = {}, c[8];
        loadcomponents<L>(l, a);
        loadcomponents<R>(rt, b);
        // the components chosen by value: chosen by address, both would
        // have to go through memory
        for (int k = 0; k < components(T); k++)
            c[k] =
                k < shared ? W::combine(degree(s.rightsingle ? b[k] : a[k]), degree(s.rightsingle ? a[k] : b[k])) : 0;
        if (int code = storecomponents<T>(r, c))
            return code;
        // two quaternions are tagged as numbers, every other degree as logical
        r.form = L == ET::QUATERNION && R == ET::QUATERNION ? Form::NUMBER : Form::LOGICAL;
        r.attributes = 0;
        *s.opflops += shared * (L == ET::INTEGER || R == ET::INTEGER ? W::integerflops : W::realflops);
        return 0;
    }
}

template <class W> struct rules {
    static constexpr bool degrees = true; // a fold's running real is mostly 0 or 1

    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        if (W::template own<L, R>(r, l, rt, s))
            return 0;
        if constexpr (L == ET::ASCII && R == ET::ASCII && W::readscharacters) {
            booleanresult(r, W::combine(degree(l.value.ascii), degree(rt.value.ascii)) != 0);
            return 0;
        } else if constexpr (ischaracter(L) || ischaracter(R)) {
            return W::refuse(L, R, s);
        } else {
            return numbers<W, L, R>(r, l, rt, s);
        }
    }
};

// A logic word as a member of the dyadic family: only addresses are refused
// before the cells; characters reach them. REDUCE folds from the left, or
// refuses a word whose left and right folds differ.
template <class W> constexpr dyadicmember member(uint16_t word, reducefold reduces = reducefold::left) {
    return listedmember({.word = word,
                         .refused = ISADDRESS,
                         .rules = charactertable<rules<W>>(),
                         .loops = characterloops<rules<W>>(),
                         .folds = numberfolds<rules<W>>(),
                         .sharedfolds = W::template sharedfolds<rules<W>>(),
                         .reduces = reduces});
}

} // namespace logic

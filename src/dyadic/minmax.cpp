// MINIMUM and MAXIMUM: one element rule for both, the dispatcher does the rest.
//
// Each pair is decided as a candidate against a default: the candidate wins
// only when it is strictly smaller (larger), so a tie or a failed comparison
// gives the default. Characters, integers and reals compare directly; once a
// complex or quaternion takes part, the order values (signed magnitudes) are
// compared through their difference, which lets a NaN difference pick the
// candidate. Comparisons are exact: "#CT" plays no part.
#include <cmath>
#include <type_traits>

#include "dyadic.h"
#include "mathroutines.h"

namespace {

enum class extreme { minimum, maximum };

// The signed magnitude of a number, the sign from its first non-zero
// component, with its count of floating-point operations.
template <int32_t T> double ordervalue(const element &e, pairstate &s) {
    if constexpr (T == ET::INTEGER) {
        return static_cast<double>(e.value.integer);
    } else if constexpr (T == ET::REAL) {
        return e.value.real;
    } else if constexpr (T == ET::COMPLEX) {
        double a = e.value.complex_[0], b = e.value.complex_[1];
        double sign = a > 0 ? 1 : a < 0 || std::isnan(a) ? -1 : b > 0 ? 1 : b < 0 || std::isnan(b) ? -1 : 0;
        *s.opflops += a == 0 && b == 0 ? 6 : 7;
        return sign * hypotenuse(a, b);
    } else {
        static_assert(T == ET::QUATERNION);
        double c[4];
        loadcomponents<T>(e, c);
        *s.opflops += 8; // csgnquat counts its own tests
        return csgnquat(c) * hypotenuse(c, 4);
    }
}

// The winner's type and value; integers and reals together give a real.
template <int32_t T, int32_t Other> void takewinner(element &r, const element &w) {
    constexpr bool ordered = T >= ET::COMPLEX || Other >= ET::COMPLEX;
    if constexpr (T == ET::ASCII) {
        r.value.ascii = w.value.ascii;
        r.element_type = ET::ASCII;
    } else if constexpr (ordered) {
        if constexpr (T == ET::QUATERNION)
            r.real = w.real;
        r.value = w.value;
        r.element_type = T;
    } else if constexpr (T == ET::INTEGER && Other == ET::INTEGER) {
        r.value.integer = w.value.integer;
        r.element_type = ET::INTEGER;
    } else {
        r.value.real = T == ET::INTEGER ? static_cast<double>(w.value.integer) : w.value.real;
        r.element_type = ET::REAL;
    }
}

template <int32_t T, class V> V directvalue(const element &e) {
    if constexpr (T == ET::ASCII)
        return static_cast<unsigned char>(e.value.ascii);
    else if constexpr (T == ET::INTEGER)
        return static_cast<V>(e.value.integer);
    else
        return e.value.real;
}

template <extreme X> struct extremerules {
    template <class V> static bool beats(V candidate, V otherwise) {
        return X == extreme::minimum ? candidate < otherwise : candidate > otherwise;
    }

    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        constexpr bool ordered = L >= ET::COMPLEX || R >= ET::COMPLEX;
        // The candidate: the single operand's element (both single: the
        // right one), else the left one; but MAXIMUM of characters, integers
        // and reals takes the array operand's (two arrays: the right one).
        bool leftcandidate = X == extreme::minimum || ordered ? !s.rightsingle : s.rightsingle;
        // A NaN wins on either side, whatever the shapes: the extreme of an
        // unknown number is unknown.
        bool leftwins;
        if constexpr (ordered) {
            double lv = ordervalue<L>(l, s), rv = ordervalue<R>(rt, s);
            double d = leftcandidate ? lv - rv : rv - lv;
            const bool candidatewins = X == extreme::minimum ? d < 0 : d > 0;
            leftwins = std::isnan(lv) || (!std::isnan(rv) && candidatewins == leftcandidate);
        } else {
            // integers compare as integers, so that no precision is lost
            using V = std::conditional_t<L == ET::REAL || R == ET::REAL, double, int64_t>;
            V a = directvalue<L, V>(l), b = directvalue<R, V>(rt);
            const bool candidatewins = leftcandidate ? beats(a, b) : beats(b, a);
            if constexpr (std::is_same_v<V, double>)
                leftwins = std::isnan(a) || (!std::isnan(b) && candidatewins == leftcandidate);
            else
                leftwins = candidatewins == leftcandidate;
        }
        if (leftwins)
            takewinner<L, R>(r, l);
        else
            takewinner<R, L>(r, rt);
        return 0;
    }
};

// The candidate wins only strictly, so on integers and on reals without NaN a
// fold keeps the extreme met first from the side it starts on (a tie, signed
// zeros too, keeps that one) however its steps are grouped; a fold with a NaN
// is left to the serial steps.
struct withoutnan {
    template <int32_t T> static bool admits(const element &e) { return T != ET::REAL || !std::isnan(e.value.real); }
};

int unimplemented(element &, const element &, const element &, pairstate &) { return 994; }

template <class Rules, int32_t L, int32_t... R> constexpr void providerow(ruletable &t, looptable &loops) {
    ((t[L][R] = &Rules::template pair<L, R>, loops[L][R] = &pairloopsof<Rules, L, R>), ...);
}

// The pairs each provides, and those recognised but not implemented (994):
// unicode characters, octonions and, in MAXIMUM, quaternions.
template <extreme X> constexpr dyadicmember extrememember(uint16_t word) {
    using Rules = extremerules<X>;
    using namespace ET;
    ruletable t{};
    looptable loops{};
    providerow<Rules, ASCII, ASCII>(t, loops);
    providerow<Rules, INTEGER, INTEGER, REAL, COMPLEX>(t, loops);
    providerow<Rules, REAL, INTEGER, REAL, COMPLEX>(t, loops);
    providerow<Rules, COMPLEX, INTEGER, REAL, COMPLEX>(t, loops);
    if constexpr (X == extreme::minimum) {
        providerow<Rules, INTEGER, QUATERNION>(t, loops);
        providerow<Rules, REAL, QUATERNION>(t, loops);
        providerow<Rules, COMPLEX, QUATERNION>(t, loops);
        providerow<Rules, QUATERNION, INTEGER, REAL, COMPLEX, QUATERNION>(t, loops);
    } else {
        t[QUATERNION][INTEGER] = unimplemented;
    }
    t[OCTONION][INTEGER] = unimplemented;
    t[UNICODE][ASCII] = unimplemented;
    for (auto &row : t)
        row[UNICODE] = unimplemented;
    return listedmember({.word = word,
                         .refused = ISADDRESS,
                         .rules = t,
                         .loops = loops,
                         .arithmetic = true,
                         .folds = numberfolds<Rules>(),
                         .sharedfolds = sharedfoldsof<Rules, withoutnan, INTEGER, REAL>(),
                         .reducescharacters = true});
}

} // namespace

constexpr dyadicmember minimummember = extrememember<extreme::minimum>(Op::MINIMUM);
constexpr dyadicmember maximummember = extrememember<extreme::maximum>(Op::MAXIMUM);

// MULTIPLY: the element rules of the product; the dispatcher does the rest.
// Hypercomplex values multiply by the Cayley-Dickson product, left operand
// first; characters may be multiplied by the booleans 0 and 1.
#include "dyadic.h"
#include "mathroutines.h"
#include "products.h"

namespace {

// A real or integer product is a NUMBER with the attribute source's attributes.
void numberform(element &r, uint16_t attributes) {
    r.form = Form::NUMBER;
    r.attributes = attributes & WITHOUTRPREFIX;
}

// Floating-point operations of a hypercomplex product: one per multiplication
// and per addition of its terms, those of a known zero left out (`zeros` of
// the two tested parts); an octonion times a complex or a quaternion counts 26 and 59.
template <int32_t L, int32_t R> constexpr double productflops(int zeros) {
    using namespace ET;
    if constexpr (L == OCTONION && R == COMPLEX)
        return 26;
    else if constexpr (L == OCTONION && R == QUATERNION)
        return 59;
    else if constexpr (L == QUATERNION && R == QUATERNION)
        return zeros == 0 ? 28 : zeros == 1 ? 20 : 14;
    else
        return 2 * components(L) * components(R) - (components(L) > components(R) ? components(L) : components(R));
}

template <int32_t L, int32_t R> int hypercomplexproduct(element &r, const element &l, const element &rt, pairstate &s) {
    constexpr int32_t T = L > R ? L : R;
    double a[8], b[8], c[8];
    loadcomponents<L>(l, a);
    loadcomponents<R>(rt, b);
    double flopcount;
    if constexpr (L == ET::COMPLEX && R == ET::COMPLEX) {
        flopcount = complexproduct(a, b, c);
    } else {
        unsigned aout = knownzero<L, R>(a), bout = knownzero<L, R>(b);
        hyperproduct<components(L), components(R)>(a, b, c, aout, bout);
        flopcount = productflops<L, R>((aout != 0) + (bout != 0));
    }
    if (int code = storecomponents<T>(r, c))
        return code;
    productform<L, R>(r, l, rt);
    *s.opflops += flopcount;
    return 0;
}

// A character times 0 is a blank, times 1 the character; the receiving
// element keeps its form and attributes.
template <int32_t L, int32_t R> int characterproduct(element &r, const element &l, const element &rt) {
    const element &character = L == ET::ASCII ? l : rt, &truth = L == ET::ASCII ? rt : l;
    int64_t v = truth.value.integer;
    if (v != 0 && v != 1)
        return 149;
    r.value = {};
    r.value.ascii = v ? character.value.ascii : ' ';
    r.element_type = ET::ASCII;
    return 0;
}

struct multiplyrules {
    template <int32_t L, int32_t R> static int pair(element &r, const element &l, const element &rt, pairstate &s) {
        using namespace ET;
        if constexpr (L == ASCII || R == ASCII) {
            return characterproduct<L, R>(r, l, rt);
        } else if constexpr (L == INTEGER && R == INTEGER) {
            // in doubles, never in 64-bit integers: a product past the limit is a real
            double p = static_cast<double>(l.value.integer) * static_cast<double>(rt.value.integer);
            *s.opflops += deliverinteger(r, p);
            numberform(r, s.rightsingle ? rt.attributes : l.attributes);
            return 0;
        } else if constexpr (L <= REAL && R <= REAL) {
            double a, b;
            loadcomponents<L>(l, &a);
            loadcomponents<R>(rt, &b);
            // Zero times anything, infinity and NaN too, is +0. A product
            // that is neither 0 nor NaN had no zero factor, so only those
            // few are looked at again: the common case tests nothing more.
            double p = a * b;
            if (!(p < 0 || p > 0)) [[unlikely]]
                p = a == 0 || b == 0 ? 0.0 : leftnan(p, a);
            setheader(r, REAL, Form::NUMBER, (s.rightsingle ? rt.attributes : l.attributes) & WITHOUTRPREFIX);
            r.value.real = p;
            *s.opflops += 1;
            return 0;
        } else {
            return hypercomplexproduct<L, R>(r, l, rt, s);
        }
    }
};

constexpr ruletable multiplytable() {
    using namespace ET;
    ruletable t = numerictable<multiplyrules>();
    t[ASCII][INTEGER] = &multiplyrules::pair<ASCII, INTEGER>;
    t[INTEGER][ASCII] = &multiplyrules::pair<INTEGER, ASCII>;
    restrictunicode(t);
    return t;
}

constexpr looptable multiplyloops() {
    looptable t = numericloops<multiplyrules>();
    t[ET::ASCII][ET::INTEGER] = &pairloopsof<multiplyrules, ET::ASCII, ET::INTEGER>;
    t[ET::INTEGER][ET::ASCII] = &pairloopsof<multiplyrules, ET::INTEGER, ET::ASCII>;
    return t;
}

} // namespace

constexpr dyadicmember multiplymember = listedmember({.word = Op::MULTIPLY,
                                                      .refused = ISADDRESS | HASUNICODE,
                                                      .rules = multiplytable(),
                                                      .loops = multiplyloops(),
                                                      .unnestable = HASASCII});

// The truth-value members: NOT, BOOLEAN, LOGICAL, PROBABLY and CONTRADICTION,
// with the Boolean rounding and the Bernoulli trial they draw through; each
// gives its element rules, the monadic pattern does the rest.
#include <atomic>
#include <cmath>
#include <cstring>

#include "mathroutines.h"
#include "monadic.h"

namespace {

// A number as a degree of truth: clamped to [0, 1], NaN stays NaN.
double degree(double x) { return x > 1 ? 1.0 : x < 0 ? 0.0 : x; }

double draw(int64_t *seed) { return static_cast<double>(PRNGS(seed)) * PRNGSCALE; }

bool truthform(uint16_t form) { return form == Form::BOOLEAN || form == Form::LOGICAL; }

unsigned char code(const element &e) { return static_cast<unsigned char>(e.value.ascii); }

// A Boolean integer with the given attributes.
int boolean01(element &out, bool v, uint16_t attributes) {
    storeinteger(out, v ? 1 : 0);
    out.form = Form::BOOLEAN;
    out.attributes = attributes;
    return 0;
}

// Characters as BOOLEAN and LOGICAL read them: a BINARY one is true when not
// 0, any other when above the blank.
int charactertruth(element &out, const element &in, monadicstate &) {
    return boolean01(out, in.form == Form::BINARY ? code(in) != 0 : code(in) > 0x20, 0);
}

// An integer as BOOLEAN and LOGICAL read it: a BOOLEAN one is kept.
int integertruth(element &out, const element &in, monadicstate &) {
    if (in.form == Form::BOOLEAN)
        return 0;
    return boolean01(out, in.value.integer >= 1, in.attributes & WITHOUTRPREFIX);
}

// ---- NOT --------------------------------------------------------------------

int notascii(element &out, const element &in, monadicstate &) {
    if (in.form == Form::BINARY) {
        out.value.ascii = static_cast<char>(~code(in));
        return 0;
    }
    return boolean01(out, code(in) <= 0x20, 0);
}

int notinteger(element &out, const element &in, monadicstate &) {
    if (in.form == Form::BINARY) {
        out.value.integer = ~in.value.integer;
        return 0;
    }
    return boolean01(out, in.value.integer < 1, 0);
}

int notreal(element &out, const element &in, monadicstate &) {
    if (in.form == Form::BINARY) {
        uint64_t bits;
        std::memcpy(&bits, &in.value.real, sizeof bits);
        bits = ~bits;
        std::memcpy(&out.value.real, &bits, sizeof bits);
        out.attributes = in.attributes & WITHOUTRPREFIX;
        return 0;
    }
    out.value.real = 1 - degree(in.value.real);
    out.form = Form::LOGICAL;
    out.attributes = 0;
    return 0;
}

// Quaternions and octonions already holding truth values are complemented
// unclamped; every other hypercomplex value by its degrees.
int nothyper(element &out, const element &in, monadicstate &) {
    bool unclamped = in.element_type != ET::COMPLEX && truthform(in.form);
    out.form = unclamped ? in.form : Form::LOGICAL;
    out.attributes = in.attributes & WITHOUTNAMED;
    return mapcomponents(out, in, [unclamped](double c) { return 1 - (unclamped ? c : degree(c)); });
}

// ---- BOOLEAN and LOGICAL ---------------------------------------------------------

// Attributes of a rounded element: cleaned, and RANDOMISED once the point
// being computed depends on a draw.
uint16_t roundedattributes(const element &in, const monadicstate &s) {
    uint32_t flags = std::atomic_ref<uint32_t>(s.target->flags).load();
    return (in.attributes & WITHOUTRPREFIX) | (flags & ISPROBABLE ? RANDOMISED : 0);
}

int booleanround(double x, monadicstate &s) {
    uint32_t before = std::atomic_ref<uint32_t>(s.target->flags).load();
    int v = BOOL_R(x, s.target, s.seed);
    if (!(before & ISPROBABLE) && (std::atomic_ref<uint32_t>(s.target->flags).load() & ISPROBABLE))
        s.marks |= ISPROBABLE;
    return v;
}

int booleanreal(element &out, const element &in, monadicstate &s) {
    if (in.form == Form::BOOLEAN)
        return 0;
    int v = booleanround(in.value.real, s);
    storeinteger(out, v);
    out.form = Form::BOOLEAN;
    out.attributes = roundedattributes(in, s);
    return 0;
}

int booleanhyper(element &out, const element &in, monadicstate &s) {
    if (in.form == Form::BOOLEAN) {
        if (in.element_type == ET::OCTONION)
            out.attributes = in.attributes & WITHOUTRPREFIX;
        return 0;
    }
    int code = mapcomponents(out, in, [&s](double c) { return static_cast<double>(booleanround(c, s)); });
    out.form = Form::BOOLEAN;
    out.attributes = roundedattributes(in, s);
    return code;
}

// Reals and hypercomplex values already holding truth values are kept (an
// octonion is tagged LOGICAL); every other one becomes its degrees.
int logicalnumber(element &out, const element &in, monadicstate &) {
    bool octonion = in.element_type == ET::OCTONION;
    if (truthform(in.form) && !octonion)
        return 0;
    bool kept = truthform(in.form);
    out.form = Form::LOGICAL;
    out.attributes = in.attributes & WITHOUTRPREFIX;
    return mapcomponents(out, in, [kept](double c) { return kept ? c : degree(c); });
}

// ---- PROBABLY ---------------------------------------------------------------

int probablyascii(element &out, const element &in, monadicstate &) { return boolean01(out, code(in) > 0x20, 0); }

int probablyinteger(element &out, const element &in, monadicstate &) {
    return boolean01(out, in.value.integer >= 1, 0);
}

int probablyreal(element &out, const element &in, monadicstate &s) {
    s.marks |= ISPROBABLE;
    return boolean01(out, probable_r(in.value.real, s.opflops, s.seed), RANDOMISED);
}

int probablyhyper(element &out, const element &in, monadicstate &s) {
    s.marks |= ISPROBABLE;
    out.form = Form::BOOLEAN;
    out.attributes = RANDOMISED;
    return mapcomponents(out, in, [&s](double c) { return static_cast<double>(probable_r(c, s.opflops, s.seed)); });
}

// ---- CONTRADICTION ---------------------------------------------------------------

int consistent(element &out, const element &in, monadicstate &) {
    return boolean01(out, false, in.attributes & WITHOUTRPREFIX);
}

// How far the components disagree: |S - n/2| / (n/2) over the components
// present (trailing NaN components of a quaternion or octonion are absent).
int contradictionhyper(element &out, const element &in, monadicstate &) {
    double c[8];
    int n = loadnumber(in, c);
    int dropmost = n == 8 ? 3 : n == 4 ? 1 : 0;
    for (int d = 0; d < dropmost && std::isnan(c[n - 1]); d++)
        n--;
    bool asis = truthform(in.form);
    double sum = 0;
    for (int k = 0; k < n; k++)
        sum += asis ? c[k] : degree(c[k]);
    double half = n / 2.0;
    storereal(out, std::fabs(sum - half) / half);
    out.form = in.element_type == ET::COMPLEX && asis ? in.form : Form::LOGICAL;
    out.attributes = in.attributes & WITHOUTRPREFIX;
    return 0;
}

constexpr monadictable notrules = numbertable(notinteger, notreal, nothyper, notascii);
constexpr monadictable booleanrules = numbertable(integertruth, booleanreal, booleanhyper, charactertruth);
constexpr monadictable logicalrules = numbertable(integertruth, logicalnumber, logicalnumber, charactertruth);
constexpr monadictable probablyrules = numbertable(probablyinteger, probablyreal, probablyhyper, probablyascii);
constexpr monadictable contradictionrules = numbertable(consistent, consistent, contradictionhyper, consistent);

} // namespace

constexpr monadicmember notmember = memberof<notrules>({.word = Op::NOT});
constexpr monadicmember booleanmember = memberof<booleanrules>({.word = Op::BOOLEAN});
constexpr monadicmember logicalmember = memberof<logicalrules>({.word = Op::LOGICAL});
constexpr monadicmember probablymember = memberof<probablyrules>({.word = Op::PROBABLY, .marksprobable = true});
constexpr monadicmember contradictionmember = memberof<contradictionrules>({.word = Op::CONTRADICTION});

int BOOL_R(double x, point *target, int64_t *seed) {
    double a = degree(x);
    if (a < 0.5)
        return 0;
    if (a > 0.5)
        return 1;
    double u;
    do
        u = draw(seed);
    while (u == a);
    std::atomic_ref<uint32_t>(target->flags).fetch_or(ISPROBABLE);
    return u < a;
}

int probable_r(double p, double *count, int64_t *seed) {
    *count += 1;
    if (p >= 1)
        return 1;
    if (p <= 0)
        return 0;
    double u;
    do {
        u = draw(seed);
        *count += 1;
    } while (u == p);
    return u < p;
}

// The arithmetic monadic members: CONJUGATE, NEGATIVE, SIGNUM, DIRECTION,
// RECIPROCAL, MAGNITUDE, EXPONENTIAL, NATURALLOG, PITIMES and FACTORIAL; each
// gives its element rules, the monadic pattern does the rest.
#include <cmath>

#include "mathroutines.h"
#include "monadic.h"

namespace {

// ---- CONJUGATE ----------------------------------------------------------------

int conjugatehyper(element &out, const element &in, monadicstate &) {
    double c[8];
    int n = loadnumber(in, c);
    // Component 0 is kept and every later one is negated; a complex 3 4 loads with n of 2 and
    // becomes 3 ¯4.
    for (int k = 1; k < n; k++)
        c[k] = -c[k];
    out.form = keptifcartesianorpolar(in.form);
    out.attributes = in.attributes & WITHOUTNAMED;
    return storenumber(out, in.element_type, c);
}

// ---- NEGATIVE -----------------------------------------------------------------

int negativeascii(element &out, const element &in, monadicstate &) {
    // Only a character of BINARY form can be negated; any other form fails with error code 164.
    if (in.form != Form::BINARY)
        return 164;
    // The character is negated as a signed 8-bit number, so 1 becomes ¯1, and the stored char's
    // bits are those of ¯1.
    out.value.ascii = static_cast<char>(-static_cast<int8_t>(in.value.ascii));
    return 0;
}

int negativeinteger(element &out, const element &in, monadicstate &) {
    // Negating through uint64_t wraps instead of overflowing, so the smallest int64_t negates to
    // itself and every other value to its exact opposite.
    out.value.integer = static_cast<int64_t>(0ULL - static_cast<uint64_t>(in.value.integer));
    // A BINARY form survives negation; any other form becomes NUMBER.
    out.form = in.form == Form::BINARY ? Form::BINARY : Form::NUMBER;
    out.attributes = in.attributes & WITHOUTRPREFIX;
    return 0;
}

int negativereal(element &out, const element &in, monadicstate &s) {
    out.value.real = -in.value.real;
    out.form = in.form == Form::BINARY ? Form::BINARY : Form::NUMBER;
    out.attributes = in.attributes & WITHOUTRPREFIX;
    *s.opflops += 1;
    return 0;
}

// A number written in polar notation holds cartesian components: negated
// alike, it is still shown in polar notation.
int negativehyper(element &out, const element &in, monadicstate &s) {
    double c[8];
    int n = loadnumber(in, c);
    for (int k = 0; k < n; k++)
        c[k] = -c[k];
    *s.opflops += n;
    // Every component is negated, one flop each, so a quaternion counts 4.
    out.form = in.form == Form::POLAR ? Form::POLAR : cartesianornumber(in.form);
    out.attributes = in.attributes & WITHOUTNAMED;
    return storenumber(out, in.element_type, c);
}

// ---- SIGNUM and DIRECTION ----------------------------------------------------

int signumnumber(element &out, const element &in, monadicstate &s) {
    double c[8];
    int n = loadnumber(in, c);
    int64_t sign;
    // An integer's sign is taken through a double and counts no flop.
    if (in.element_type == ET::INTEGER) {
        sign = signof(static_cast<double>(in.value.integer));
    } else if (n == 1) {
        sign = signof(c[0]);
        *s.opflops += 1;
    } else if (n == 2) {
        // The sign of a complex is that of its first nonzero component: 0 ¯5 skips c[0], finds
        // c[1] below 0, and gives ¯1 at a cost of 3 flops; 0 0 gives 0 at a cost of 2.
        bool decided = c[0] != 0 || c[1] != 0; // NaN is not 0
        sign = c[0] != 0 ? (c[0] > 0 ? 1 : -1) : c[1] != 0 ? (c[1] > 0 ? 1 : -1) : 0;
        *s.opflops += decided ? 3 : 2;
    } else {
        // Quaternions and octonions go to their own routines, whose double result is cast to an
        // integer.
        sign = static_cast<int64_t>(n == 4 ? csgnquat(c) : csgnocto(c));
    }
    // Whatever the input type, signum leaves an integer of NUMBER form.
    storeinteger(out, sign);
    out.form = Form::NUMBER;
    out.attributes = in.attributes & WITHOUTRPREFIX;
    return 0;
}

int directionreal(element &out, const element &in, monadicstate &s) {
    double c[8];
    loadnumber(in, c);
    // Integers share this routine but count no flop.
    if (in.element_type == ET::REAL)
        *s.opflops += 1;
    storeinteger(out, signof(c[0]));
    out.attributes = in.attributes & WITHOUTNAMED;
    return 0;
}

int directionhyper(element &out, const element &in, monadicstate &s) {
    double c[8];
    int n = loadnumber(in, c);
    // One division for the scale, then one multiplication per component, counted as 2 per
    // component.
    double scale = 1 / hypotenuse(c, n);
    for (int k = 0; k < n; k++)
        c[k] *= scale;
    *s.opflops += 2 * n;
    // Octonions keep their form through keptifcartesianorpolar; complex and quaternion values go
    // through cartesianornumber.
    out.form = n == 8 ? keptifcartesianorpolar(in.form) : cartesianornumber(in.form);
    out.attributes = in.attributes & WITHOUTNAMED;
    return storenumber(out, in.element_type, c);
}

// ---- RECIPROCAL and MAGNITUDE ------------------------------------------------

int reciprocalreal(element &out, const element &in, monadicstate &) {
    double c[8];
    loadnumber(in, c);
    // Integers arrive here as well; loadnumber puts them in c[0] as doubles, so the reciprocal is
    // always a real.
    storereal(out, 1.0 / c[0]);
    out.attributes = in.attributes & WITHOUTRPREFIX;
    return 0;
}

int reciprocalhyper(element &out, const element &in, monadicstate &s) {
    double c[8];
    int n = loadnumber(in, c);
    // conj(c) / |c|^2; where |c|^2 would overflow or lose its digits, as
    // (conj(c) / |c|) / |c|
    double squares = 0;
    for (int k = 0; k < n; k++)
        squares += c[k] * c[k];
    // Inside 2^-900 to 2^1000 the sum of squares is used directly: m is 1 and scale is 1/squares,
    // so each component is divided by |c|^2. For 3 4, squares is 25, scale 0.04, and the result is
    // 0.12 ¯0.16. Outside that range each component is divided by the hypotenuse twice.
    const bool plain = squares >= 0x1p-900 && squares <= 0x1p1000;
    const double m = plain ? 1 : hypotenuse(c, n);
    const double scale = plain ? 1 / squares : 1 / m;
    c[0] = c[0] * scale / m;
    for (int k = 1; k < n; k++)
        c[k] = -c[k] * scale / m;
    *s.opflops += 2 * n - 1;
    // A complex keeps its form and masks with WITHOUTRPREFIX; quaternions and octonions take
    // cartesianornumber and mask with WITHOUTNAMED.
    if (n == 2) {
        out.attributes = in.attributes & WITHOUTRPREFIX;
    } else {
        out.form = cartesianornumber(in.form);
        out.attributes = in.attributes & WITHOUTNAMED;
    }
    return storenumber(out, in.element_type, c);
}

int magnitudeinteger(element &out, const element &in, monadicstate &) {
    uint64_t v = static_cast<uint64_t>(in.value.integer);
    storeinteger(out, static_cast<int64_t>(in.value.integer < 0 ? 0 - v : v)); // the smallest integer stays as it is
    out.form = Form::NUMBER;
    out.attributes = in.attributes & WITHOUTRPREFIX;
    return 0;
}

int magnitudereal(element &out, const element &in, monadicstate &) {
    out.value.real = std::fabs(in.value.real);
    out.form = Form::NUMBER;
    out.attributes = in.attributes & WITHOUTRPREFIX;
    return 0;
}

int magnitudehyper(element &out, const element &in, monadicstate &s) {
    double c[8];
    int n = loadnumber(in, c);
    // The magnitude of any hypercomplex value is stored as a real, at 2 flops per component.
    storereal(out, hypotenuse(c, n));
    *s.opflops += 2 * n;
    out.form = Form::NUMBER;
    out.attributes = in.attributes & WITHOUTNAMED;
    return 0;
}

// ---- EXPONENTIAL and NATURALLOG ------------------------------------------------

int exponentialreal(element &out, const element &in, monadicstate &) {
    double c[8];
    loadnumber(in, c);
    const double v = std::exp(c[0]);
    // setheader makes the result a real of NUMBER form before the value is written, even for an
    // integer input.
    setheader(out, ET::REAL, Form::NUMBER, in.attributes & WITHOUTNAMED);
    out.value.real = v;
    return 0;
}

// A hypercomplex value whose vector part is 0 gives a real.
int tovectorless(element &out, const element &in, double v) {
    // Shared by exponentialhyper and naturalloghyper when the vector part's length is exactly 0.
    storereal(out, v);
    out.form = Form::NUMBER;
    out.attributes = in.attributes & WITHOUTRPREFIX;
    return 0;
}

int exponentialhyper(element &out, const element &in, monadicstate &s) {
    double c[8];
    int n = loadnumber(in, c);
    double ea = std::exp(c[0]);
    out.attributes = in.attributes & WITHOUTNAMED;
    out.form = cartesianornumber(in.form);
    if (n == 2) {
        // A complex a b gives e^a times cos b and sin b.
        c[0] = ea * trimmed(std::cos(c[1]));
        c[1] = ea * trimmed(std::sin(c[1]));
        *s.opflops += 2;
        return storenumber(out, in.element_type, c);
    }
    // r is the length of components 1 through n−1, the vector part.
    double r = hypotenuse(c + 1, n - 1);
    *s.opflops += 2 * n - 3;
    // Leaving here avoids dividing by an r of 0 below; the result is the real e^a.
    if (r == 0)
        return tovectorless(out, in, ea);
    *s.opflops += 2;
    // The vector part is scaled by e^a·sin(r)/r and component 0 becomes e^a·cos(r).
    double scale = ea * trimmed(std::sin(r)) / r;
    c[0] = ea * trimmed(std::cos(r));
    for (int k = 1; k < n; k++)
        c[k] *= scale;
    return storenumber(out, in.element_type, c);
}

int naturallogreal(element &out, const element &in, monadicstate &) {
    double c[8];
    loadnumber(in, c);
    storereal(out, std::log(c[0]));
    out.form = Form::NUMBER;
    out.attributes = in.attributes & WITHOUTNAMED;
    return 0;
}

int naturalloghyper(element &out, const element &in, monadicstate &s) {
    double c[8];
    int n = loadnumber(in, c);
    out.attributes = in.attributes & WITHOUTNAMED;
    out.form = cartesianornumber(in.form);
    // A complex gives the log of its hypotenuse and angle(b, a), and is stored as COMPLEX.
    if (n == 2) {
        double a = c[0], b = c[1];
        c[0] = std::log(hypotenuse(a, b));
        c[1] = angle(b, a);
        *s.opflops += 6;
        return storenumber(out, ET::COMPLEX, c);
    }
    // m is the full length, L its log, and r the length of the vector part.
    double m = hypotenuse(c, n), L = std::log(m), r = hypotenuse(c + 1, n - 1);
    *s.opflops += 4 * n - 3;
    if (r != 0) { // NaN is not 0
        *s.opflops += 3;
        double t = std::atan2(r, c[0]);
        // Since sin(t) equals r/m, t/(sin(t)·m) equals t/r: the vector part is rescaled to length
        // t while component 0 becomes L.
        double scale = t / (trimmed(std::sin(t)) * m);
        c[0] = L;
        for (int k = 1; k < n; k++)
            c[k] *= scale;
        return storenumber(out, in.element_type, c);
    }
    // With no vector part, a component 0 that is not below 0 (NaN included) gives the real L.
    if (!(c[0] < 0))
        return tovectorless(out, in, L);
    // A negative real with no vector part gives the complex L, π, whatever type it came in as.
    double z[8] = {L, std::numbers::pi};
    return storenumber(out, ET::COMPLEX, z);
}

// ---- PITIMES and FACTORIAL ------------------------------------------------------

int pitimesreal(element &out, const element &in, monadicstate &s) {
    double c[8];
    loadnumber(in, c);
    storereal(out, c[0] * std::numbers::pi);
    out.attributes = in.attributes & WITHOUTRPREFIX;
    *s.opflops += 1;
    return 0;
}

int pitimeshyper(element &out, const element &in, monadicstate &s) {
    out.attributes = in.attributes & WITHOUTNAMED;
    *s.opflops += in.element_type == ET::COMPLEX ? 2 : in.element_type == ET::QUATERNION ? 4 : 8;
    return mapcomponents(out, in, [](double x) { return x * std::numbers::pi; });
}

int factorialinteger(element &out, const element &in, monadicstate &) {
    int64_t v = in.value.integer;
    out.form = Form::NUMBER;
    out.attributes = in.attributes & WITHOUTRPREFIX;
    // 0 through 12 are read exactly from the factorials table and stay integers; any other
    // integer, negatives included, goes through factor as a double and becomes a real.
    if (v >= 0 && v <= 12) {
        out.value.integer = factorials[v];
        return 0;
    }
    double f = factor(static_cast<double>(v));
    // factor reports failure through aplerr, and any nonzero value is returned as this element's
    // error.
    if (aplerr)
        return aplerr;
    storereal(out, f);
    return 0;
}

int factorialreal(element &out, const element &in, monadicstate &) {
    double f = factor(in.value.real);
    if (aplerr)
        return aplerr;
    out.value.real = f;
    out.form = Form::NUMBER;
    out.attributes = in.attributes & WITHOUTRPREFIX;
    return 0;
}

int factorialcomplex(element &out, const element &in, monadicstate &s) {
    // g is zeroed over 8 components; gammax is called with 1 and fills it, using the tolerance the
    // member asks to read.
    double z[2] = {in.value.complex_[0], in.value.complex_[1]}, g[8] = {};
    gammax(z, g, 1, s.tolerance);
    if (aplerr)
        return aplerr;
    out.form = Form::NUMBER;
    out.attributes = in.attributes & WITHOUTRPREFIX;
    return storenumber(out, ET::COMPLEX, g);
}

// Only the integer, real and complex slots are filled; every other slot stays value-initialised.
constexpr monadictable factorialtable() {
    monadictable t{};
    t[ET::INTEGER] = factorialinteger;
    t[ET::REAL] = factorialreal;
    t[ET::COMPLEX] = factorialcomplex;
    return t;
}

// Integers and reals are their own conjugates and are kept as they are.
constexpr monadictable conjugaterules = numbertable(keep, keep, conjugatehyper);
constexpr monadictable negativerules = numbertable(negativeinteger, negativereal, negativehyper, negativeascii);
constexpr monadictable signumrules = numbertable(signumnumber, signumnumber, signumnumber);
constexpr monadictable directionrules = numbertable(directionreal, directionreal, directionhyper);
constexpr monadictable reciprocalrules = numbertable(reciprocalreal, reciprocalreal, reciprocalhyper);
constexpr monadictable magnituderules = numbertable(magnitudeinteger, magnitudereal, magnitudehyper);
constexpr monadictable exponentialrules = numbertable(exponentialreal, exponentialreal, exponentialhyper);
constexpr monadictable naturallogrules = numbertable(naturallogreal, naturallogreal, naturalloghyper);
constexpr monadictable pitimesrules = numbertable(pitimesreal, pitimesreal, pitimeshyper);
// Quaternions and octonions have no factorial: impossible in a value of one type.
constexpr std::array<int16_t, RULETYPES> factorialrefusal() {
    std::array<int16_t, RULETYPES> r{};
    // Both types are refused with error code 991; every other type keeps 0.
    r[ET::QUATERNION] = r[ET::OCTONION] = 991;
    return r;
}

constexpr monadictable factorialrules = factorialtable();

} // namespace

// Each member binds its rule table to the word it runs for; the monadic pattern chooses the rule
// by element type.
constexpr monadicmember conjugatemember = memberof<conjugaterules>({.word = Op::CONJUGATE});
constexpr monadicmember negativemember = memberof<negativerules>({.word = Op::NEGATIVE});
constexpr monadicmember signummember = memberof<signumrules>({.word = Op::SIGNUM});
constexpr monadicmember directionmember = memberof<directionrules>({.word = Op::DIRECTION});
constexpr monadicmember reciprocalmember = memberof<reciprocalrules>({.word = Op::RECIPROCAL});
constexpr monadicmember magnitudemember = memberof<magnituderules>({.word = Op::MAGNITUDE});
constexpr monadicmember exponentialmember = memberof<exponentialrules>({.word = Op::EXPONENTIAL});
constexpr monadicmember naturallogmember = memberof<naturallogrules>({.word = Op::NATURALLOG});
constexpr monadicmember pitimesmember = memberof<pitimesrules>({.word = Op::PITIMES});
// FACTORIAL is the only member here that reads the tolerance, which factorialcomplex passes to
// gammax, and the only one that refuses whole types.
constexpr monadicmember factorialmember =
    memberof<factorialrules>({.word = Op::FACTORIAL, .readstolerance = true, .homogeneousrefusal = factorialrefusal()});

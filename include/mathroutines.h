// Numeric routines: random generator, hypercomplex conversions, factorial and binomial.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "ostrel.h"

// Error code left by factor, binom, gammax and binomC (36, 40, 130 or 0).
extern thread_local constinit int aplerr;

int64_t PRNGS(int64_t *state);
int64_t *SEED_PRNGS(int k, int64_t *state, int64_t seed);
void GetSeed(int64_t *destination, const int64_t *source);
constexpr double PRNGSCALE = 4.656612875245797e-10;

// Radians to degrees and back. The conversion is rounded two ways, and
// printed digits and saved texts depend on which: by the reciprocal, x (1/pi)
// 180 and x (1/180) pi (DEG, RAD, the listed angles of quaternions and
// octonions, a quaternion literal's), or by the divisor, x / pi 180 and
// x / 180 pi (the listed angle of a complex, a complex or octonion literal's).
enum class anglerounding { reciprocal, divisor };

inline double degreesof(double radians, anglerounding r = anglerounding::reciprocal) {
    return r == anglerounding::divisor ? radians / std::numbers::pi * 180 : radians * std::numbers::inv_pi * 180;
}

inline double radiansof(double degrees, anglerounding r = anglerounding::reciprocal) {
    return r == anglerounding::divisor ? degrees / 180 * std::numbers::pi
                                       : degrees * 0.005555555555555556 * std::numbers::pi;
}

void polarcomplex(double *destination, const double *source);
void cartesiancomplex(double *destination, const double *source);
void polarquat(double *destination, const double *source);
void cartesianquat(double *destination, const double *source);
void polarocto(double *destination, const double *source);
void cartesianocto(double *destination, const double *source);
// The n cartesian components (2, 4 or 8) of a number written in polar form,
// its magnitude and angles in c, the angles in degrees with `degrees`: what
// the translator makes of the literal, in place.
void polarliteral(double *c, int n, bool degrees);
double csgnquat(const double *x);
double csgnocto(const double *x);
double contradict_c(const element *e);
double contradict_q(const element *e);
double contradict_o(const element *e);
double NaN();

double factor(double x);
double binom(double a, double b);
void gammax(const double *z, double *result, int form, double tolerance);
void binomC(const double *a, const double *b, double *result, double tolerance);
extern const int64_t factorials[13];

// The length of n components, sqrt(c0^2 + ... ). Where the sum of squares
// would overflow or lose its digits below the normal range, the components
// are scaled by the largest one first (1e200i1e200 has the magnitude
// 1.414e200); elsewhere the plain sum, to the last bit. Infinite when a
// component is, NaN when one is NaN.
inline double hypotenuse(const double *c, int n) {
    double sum = 0;
    for (int k = 0; k < n; k++)
        sum += c[k] * c[k];
    if (sum >= 0x1p-900 && sum <= 0x1p1000) // NaN is neither
        return std::sqrt(sum);
    double largest = 0;
    for (int k = 0; k < n; k++) {
        const double a = std::fabs(c[k]);
        if (std::isnan(a))
            return a;
        largest = a > largest ? a : largest;
    }
    if (largest == 0 || std::isinf(largest))
        return largest;
    sum = 0;
    for (int k = 0; k < n; k++) {
        const double q = c[k] / largest;
        sum += q * q;
    }
    return largest * std::sqrt(sum);
}
inline double hypotenuse(double a, double b) {
    const double c[2] = {a, b};
    return hypotenuse(c, 2);
}

// The angle of re + im i: atan2 off the real axis (an imaginary part of NaN
// counts as off it), and on it pi for a negative real part, else 0.
inline double angle(double im, double re) { return im != 0 ? std::atan2(im, re) : re < 0 ? std::numbers::pi : 0.0; }

// A cosine or sine below 1e-15 in magnitude counts as 0, so that the angles of
// the axes give exact components.
inline double trimmed(double v) { return std::fabs(v) < 1e-15 ? 0.0 : v; }

// ---- hypercomplex products -------------------------------------------------
//
// Numbers as their components, the real part first: 1 (a real), 2 (complex),
// 4 (quaternion) or 8 (octonion). Each doubling is a pair of the half-size
// numbers with (p, q)(r, s) = (pr - s*q, sp + qr*), * the conjugate; with it
// the basis units multiply as e(i) e(j) = sign(i, j) e(i ^ j).
namespace cayleydickson {

constexpr int conjugatesign(int unit) { return unit == 0 ? 1 : -1; }

constexpr int unitsign(int n, int i, int j) {
    if (n == 1)
        return 1;
    int h = n / 2;
    if (i < h && j < h) // (p, 0)(r, 0) = (pr, 0)
        return unitsign(h, i, j);
    if (i < h) // (p, 0)(0, s) = (0, sp)
        return unitsign(h, j - h, i);
    if (j < h) // (0, q)(r, 0) = (0, qr*)
        return unitsign(h, i - h, j) * conjugatesign(j);
    return -conjugatesign(j - h) * unitsign(h, j - h, i - h); // (0, q)(0, s) = (-s*q, 0)
}

struct unittable {
    signed char sign[8][8];
};
constexpr unittable units = [] {
    unittable t{};
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++)
            t.sign[i][j] = static_cast<signed char>(unitsign(8, i, j));
    return t;
}();

} // namespace cayleydickson

// The product a b of an NA- and an NB-component number, left operand first,
// into r (max(NA, NB) components). Terms with a component the operand does not
// have, or one marked in its `leftout` bits (a known zero), are left out
// rather than multiplied by zero, so that an infinity meets no zero there; a
// component without any term is +0.0. All components are read before r is
// written, so r may be a or b.
template <int NA, int NB>
inline void hyperproduct(const double *a, const double *b, double *r, unsigned aleftout = 0, unsigned bleftout = 0) {
    constexpr int N = NA > NB ? NA : NB;
    double out[N];
    for (int k = 0; k < N; k++) {
        double sum = 0.0;
        bool any = false;
        for (int i = 0; i < NA; i++) {
            int j = i ^ k;
            if (j >= NB || (aleftout >> i & 1) || (bleftout >> j & 1))
                continue;
            double term = a[i] * b[j];
            bool minus = cayleydickson::units.sign[i][j] < 0;
            sum = any ? (minus ? sum - term : sum + term) : (minus ? -term : term);
            any = true;
        }
        out[k] = sum;
    }
    for (int k = 0; k < N; k++)
        r[k] = out[k];
}

// The complex product x y, in full; a part that comes out NaN (infinity less
// infinity) is taken as infinity.
inline void fullcomplexproduct(const double x[2], const double y[2], double out[2]) {
    const double re = x[0] * y[0] - x[1] * y[1], im = x[0] * y[1] + x[1] * y[0];
    out[0] = std::isnan(re) ? INFINITY : re;
    out[1] = std::isnan(im) ? INFINITY : im;
}

// The complex product of MULTIPLY: in full when neither imaginary part is
// zero, else with the terms of a zero one left out (a NaN part counts as
// non-zero). Returns its floating-point operations; out may be x or y.
inline int complexproduct(const double x[2], const double y[2], double out[2]) {
    const double a = x[0], b = x[1], c = y[0], d = y[1];
    if (b != 0 && d != 0) {
        fullcomplexproduct(x, y, out);
        return 6;
    }
    out[0] = a * c;
    out[1] = d == 0 && b != 0 ? b * c : b == 0 && d != 0 ? a * d : 0;
    return b == 0 && d == 0 ? 1 : 2;
}

// The right quotient a / b = a b* / |b|^2 (b* the conjugate), the reciprocal
// of the squared norm formed once; the leftout bits as for hyperproduct.
template <int NA, int NB>
inline void hyperquotient(const double *a, const double *b, double *r, unsigned aleftout = 0, unsigned bleftout = 0) {
    constexpr int N = NA > NB ? NA : NB;
    double conjugate[NB];
    double norm = 0;
    for (int j = 0; j < NB; j++) {
        if (!(bleftout >> j & 1))
            norm += b[j] * b[j];
        conjugate[j] = j == 0 ? b[0] : -b[j];
    }
    double t = 1 / norm;
    hyperproduct<NA, NB>(a, conjugate, r, aleftout, bleftout);
    for (int k = 0; k < N; k++)
        r[k] *= t;
}

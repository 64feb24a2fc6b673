// Numeric routines: the random generator and its seeding,
// polar and cartesian forms of complex, quaternion and octonion values, the
// hypercomplex sign, the contradiction measures, NaN, and factorial, gamma and
// binomial. They raise no errors: factor, binom, gammax and binomC leave a code
// in the calling thread's `aplerr`. Floating-point operations are counted into
// the calling thread's own processor record, so no lock is needed.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <numbers>

#include "coprocessor.h"
#include "globals.h"
#include "mathroutines.h"

constinit thread_local int aplerr = 0;

const int64_t factorials[13] = {1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880, 3628800, 39916800, 479001600};

namespace {

constexpr int64_t MODULUS = 2147483647;

inline void count(double n) {
    if (thisprocessor >= 0 && thisprocessor < MAXPROCESSORS)
        flopshere() += n;
}

} // namespace

// ---- random generator ----------------------------------------------------

int64_t PRNGS(int64_t *state) {
    constexpr int64_t A = 48271, Q = 44488, R = 3399;
    int64_t s = *state;
    int64_t next = A * (s % Q) - R * (s / Q);
    if (next <= 0)
        next += MODULUS;
    *state = next;
    return next;
}

// The state 0 (a multiple of the modulus) is one the generator never leaves,
// drawing 2147483647 for ever: a base or a processor's state that would be
// 0 is that of the seed 0 instead, so every draw lies strictly between 0 and
// 2147483647. The state is kept below the modulus, which changes no draw.
int64_t *SEED_PRNGS(int k, int64_t *state, int64_t seed) {
    constexpr int64_t SEEDZERO = 123456789;
    int64_t base = SEEDZERO;
    if (seed > 0)
        base = seed % MODULUS;
    else if (seed < 0)
        base = static_cast<int64_t>(time(nullptr)) % MODULUS;
    if (base == 0)
        base = SEEDZERO;
    const auto offset = static_cast<int64_t>(static_cast<uint32_t>(static_cast<int64_t>(k) * 22925));
    *state = (base + offset) % MODULUS;
    if (*state == 0)
        *state = (SEEDZERO + offset) % MODULUS;
    return state;
}

void GetSeed(int64_t *destination, const int64_t *source) { *destination = *source; }

// ---- complex -------------------------------------------------------------

void polarcomplex(double *destination, const double *source) {
    double a = source[0], b = source[1];
    destination[0] = hypotenuse(a, b);
    destination[1] = angle(b, a);
    count(6);
}

void cartesiancomplex(double *destination, const double *source) {
    double m = source[0], t = source[1];
    double c = trimmed(std::cos(t)), s = trimmed(std::sin(t));
    destination[0] = m * c;
    destination[1] = m * s;
    count(4);
}

// ---- quaternion ----------------------------------------------------------

void polarquat(double *destination, const double *source) {
    double x0 = source[0], x1 = source[1], x2 = source[2], x3 = source[3];
    double rho = hypotenuse(source, 3);
    double m = hypotenuse(source, 4);
    double flopcount = 9;
    double t1 = angle(x1, x0);
    flopcount += 2;
    double t2 = 0;
    if (rho != 0) {
        t2 = std::asin(x2 / rho);
        flopcount += 2;
    }
    double t3 = 0;
    if (x3 != 0) {
        t3 = std::asin(x3 / m);
        flopcount += 2;
    }
    destination[0] = m;
    destination[1] = t1;
    destination[2] = t2;
    destination[3] = t3;
    count(flopcount);
}

void cartesianquat(double *destination, const double *source) {
    double m = source[0], t1 = source[1], t2 = source[2], t3 = source[3];
    double c1 = trimmed(std::cos(t1)), s1 = trimmed(std::sin(t1));
    double c2 = trimmed(std::cos(t2)), s2 = trimmed(std::sin(t2));
    double x0, x1, x2, x3;
    if (t3 == 0) {
        x0 = m * c1 * c2;
        x1 = m * s1 * c2;
        x2 = m * s2;
        x3 = 0;
        count(9);
    } else {
        double c3 = trimmed(std::cos(t3)), s3 = trimmed(std::sin(t3));
        x0 = m * c1 * c2 * c3;
        x1 = m * s1 * c2 * c3;
        x2 = m * s2 * c3;
        x3 = m * s3;
        count(15);
    }
    destination[0] = x0;
    destination[1] = x1;
    destination[2] = x2;
    destination[3] = x3;
}

// ---- octonion ------------------------------------------------------------

namespace {
// Components in use: 8 when x7 is not 0, else 7, 6, or at least 5 (NaN counts as not 0).
inline int inuse(const double *x) {
    if (x[7] != 0)
        return 8;
    if (x[6] != 0)
        return 7;
    if (x[5] != 0)
        return 6;
    return 5;
}

// The n components in use written out, the rest zero, and the count taken:
// `out` is apart from `destination`, which may be the source.
inline void deliver(double *destination, double out[8], int n, double flopcount) {
    for (int k = n; k < 8; k++)
        out[k] = 0;
    for (int i = 0; i < 8; i++)
        destination[i] = out[i];
    count(flopcount);
}
} // namespace

void polarocto(double *destination, const double *source) {
    double x[8];
    for (int i = 0; i < 8; i++)
        x[i] = source[i];
    int n = inuse(x);
    double flopcount = 2.0 * n; // squares and sums
    double out[8];
    out[0] = hypotenuse(x, n);
    flopcount += 1;
    for (int k = 1; k <= n - 2; k++) {
        double rho = hypotenuse(x + k, n - k); // of x(k) .. x(n-1)
        out[k] = angle(rho, x[k - 1]);
        flopcount += 3;
    }
    out[n - 1] = angle(x[n - 1], x[n - 2]);
    flopcount += 2;
    deliver(destination, out, n, flopcount);
}

void cartesianocto(double *destination, const double *source) {
    double m = source[0];
    double a[8];
    for (int i = 0; i < 8; i++)
        a[i] = source[i];
    int n = inuse(a);
    double c[8], s[8];
    for (int k = 1; k <= n - 1; k++) {
        c[k] = trimmed(std::cos(a[k]));
        s[k] = trimmed(std::sin(a[k]));
    }
    double flopcount = 2.0 * (n - 1);
    double out[8];
    out[0] = m * c[1];
    double product = m; // m s1 ... sk
    for (int k = 1; k <= n - 2; k++) {
        product *= s[k];
        out[k] = product * c[k + 1];
        flopcount += 2;
    }
    out[n - 1] = product * s[n - 1];
    flopcount += 2;
    deliver(destination, out, n, flopcount);
}

void polarliteral(double *c, int n, bool degrees) {
    if (degrees)
        for (int k = 1; k < n; k++)
            c[k] = radiansof(c[k], n == 4 ? anglerounding::reciprocal : anglerounding::divisor);
    switch (n) {
    case 2:
        cartesiancomplex(c, c);
        break;
    case 4:
        cartesianquat(c, c);
        break;
    default:
        cartesianocto(c, c);
        break;
    }
}

// ---- sign ----------------------------------------------------------------

namespace {
double hypersign(const double *x, int n) {
    for (int k = 1; k <= n; k++) {
        double v = x[k - 1];
        if (v < 0) {
            count(2 * k - 1);
            return -1;
        }
        if (v != 0) {
            count(2 * k);
            return 1;
        }
    }
    count(2 * n);
    return 0;
}
} // namespace

double csgnquat(const double *x) { return hypersign(x, 4); }
double csgnocto(const double *x) { return hypersign(x, 8); }

// ---- contradiction -------------------------------------------------------

namespace {
double measure(const double *v, int n) {
    double sum = 0;
    for (int i = 0; i < n; i++) {
        double c = v[i];
        if (c > 1)
            c = 1;
        else if (c < 0)
            c = 0;
        sum += c;
    }
    double half = n / 2.0;
    return std::fabs(sum - half) / half;
}
} // namespace

double contradict_c(const element *e) {
    count(5);
    return measure(e->value.complex_, 2);
}

double contradict_q(const element *e) {
    double v[4] = {e->real, e->value.quaternion[0], e->value.quaternion[1], e->value.quaternion[2]};
    if (std::isnan(v[3])) {
        count(8);
        return measure(v, 3);
    }
    count(11);
    return measure(v, 4);
}

double contradict_o(const element *e) {
    const double *v = e->value.octonion;
    if (!v)
        return NaN();
    int n = 8;
    if (std::isnan(v[7]))
        n = !std::isnan(v[6]) ? 7 : !std::isnan(v[5]) ? 6 : 5;
    count(2.0 * n + 2);
    return measure(v, n);
}

double NaN() { return std::strtod("nan", nullptr); }

// ---- factorial -----------------------------------------------------------

double factor(double x) {
    aplerr = 0;
    if (x == 0 || x == 1)
        return 1;
    if (std::isnan(x))
        return x;
    double m, y;
    if (x < 0) {
        if (x == std::floor(x)) { // a pole (infinity and every value beyond 2^52 included)
            aplerr = 36;
            return -0.0;
        }
        double b = 1;
        y = x + 1;
        for (;;) {
            b *= y;
            if (std::isinf(b)) {
                // The true value underflows: give 0 with the sign of gamma(x + 1),
                // which is (-1)^(k+1) on (-(k+1), -k).
                double k = std::floor(-(x + 1));
                return std::fmod(k, 2.0) == 0 ? -0.0 : 0.0;
            }
            if (y < 0)
                y += 1;
            else
                break;
        }
        m = 1 / b;
    } else {
        if (x > 171) // beyond the range of doubles
            return HUGE_VAL;
        double p = x;
        y = x - 1;
        while (y > 1) {
            p *= y;
            y -= 1;
        }
        if (y == 1)
            return p;
        m = p;
        if (x < 1) { // the approximation holds for y in (0, 1): x! = (x + 1)! / (x + 1)
            y = x;
            m = 1;
        }
    }
    static const double a[7] = {-0.7567002385928,  11.2029121505218,  5.2381653641874,  -62.7275543027149,
                                1089.094443338165, 3132.869061049572, 232.6453044878145};
    static const double bb[7] = {-10.3125739380508,   14.3853048828456,  201.4965441739693, -629.3447351061687,
                                 -1421.6453534644902, 4597.142440656356, 7194.088849193596};
    double t = y - 0.5;
    double num = a[0], den = 1;
    for (int i = 1; i < 7; i++)
        num = num * t + a[i];
    num *= t;
    for (int i = 0; i < 7; i++)
        den = den * t + bb[i];
    return m * (0.886226925452758 + num / den);
}

// ---- binomial ------------------------------------------------------------

namespace {

inline bool integral(double v) { return !std::isnan(v) && (std::fabs(v) >= 4503599627370496.0 || v == std::floor(v)); }

constexpr double PRODUCTLIMIT = 1030; // beyond it the other side of the coefficient is taken

// b over a for an integer a >= 1: the product of the a factors (b - k) / (k + 1),
// each step the coefficient so far, in extended precision, so that the steps'
// roundings stay below the last place of the result and no step overflows
// before the result does. The factors are counted: from 2^53 on, b - 1
// rounds to b.
double productform(double a, double b) {
    long double r = 1;
    for (double k = 0; k < a; k += 1)
        r = r * (static_cast<long double>(b) - k) / (k + 1);
    return static_cast<double>(r);
}

// The product form, bounded: of 0 < a < b the shorter side is taken, and one
// beyond the bound is a coefficient beyond every double; a huge `a` over a
// negative b is turned into the coefficient of the other side.
double boundedproduct(double a, double b) {
    if (b >= 0) {
        const double side = b - a < a ? b - a : a;
        return side <= PRODUCTLIMIT ? productform(side, b) : HUGE_VAL;
    }
    if (a <= PRODUCTLIMIT)
        return productform(a, b);
    // b < 0 <= a: b over a = (-1)^a (a - b - 1 over -b - 1)
    double other = -b - 1;
    double sign = std::fmod(a, 2.0) == 0 ? 1.0 : -1.0;
    if (other > PRODUCTLIMIT)
        return sign * HUGE_VAL;
    return sign * (other == 0 ? 1.0 : productform(other, a - b - 1));
}

// ln(gamma(x) / gamma(x - d)) for x and x - d from 10 up, by Stirling's series
// taken as differences, so that nothing large cancels (x - d may round to x):
// with y = x - d, (x - 1/2) ln(1 + d / y) + d ln y - d and the difference of
// the series' terms.
double lngammaratio(double x, double d) {
    auto series = [](double t) {
        const double s = 1 / (t * t);
        return (1.0 / 12 + s * (-1.0 / 360 + s * (1.0 / 1260 + s * (-1.0 / 1680)))) / t;
    };
    const double y = x - d;
    return (x - 0.5) * std::log1p(d / y) + d * std::log(y) - d + (series(x) - series(y));
}

// b over a for non-integers whose factorials overflow while the coefficient
// need not: b! / (b - a)! over a!, the side a the smaller one (b over a is b
// over b - a), all through logarithms, the signs of the factorials kept.
double binomialbylogarithms(double a, double b) {
    if (b - a < a)
        a = b - a;
    int sa = 1, sx = 1, sy = 1;
    const double x = b + 1, y = b - a + 1;
    double ratio;
    if (x >= 10 && y >= 10) {
        ratio = lngammaratio(x, a);
    } else {
        ratio = lgamma_r(x, &sx) - lgamma_r(y, &sy);
    }
    const double la = lgamma_r(a + 1, &sa);
    return static_cast<double>(sa * sx * sy) * std::exp(ratio - la);
}

} // namespace

double binom(double a, double b) {
    aplerr = 0;
    bool ai = integral(a), bi = integral(b);
    if (ai && bi) {
        if (a == b || a == 0)
            return 1;
        if (b >= 0) {
            if (a > b || a < 0)
                return 0;
            return boundedproduct(a, b);
        }
        if (a < b) {
            double r = binom(-(b + 1), -(a + 1));
            count(6);
            double d = b - a;
            return d - 2 * std::floor(d / 2) == 0 ? r : -r;
        }
        if (a < 0) // b < a < 0
            return 0;
        return boundedproduct(a, b);
    }
    if (!ai && bi && b < 0) {
        aplerr = 40;
        return 0;
    }
    if ((ai && a < 0) || (integral(b - a) && b - a < 0)) // 1 / a! or 1 / (b - a)! is 0 at a pole of the factorial
        return 0;
    double fb = factor(b);
    double fa = factor(a);
    double fd = factor(b - a);
    const double r = fb / (fa * fd);
    if (std::isfinite(r) || std::isnan(a) || std::isnan(b))
        return r;
    return binomialbylogarithms(a, b); // a factorial overflowed on the way
}

// ---- complex gamma -------------------------------------------------------

namespace {

struct cplx {
    double re, im;
};
inline cplx mul(cplx a, cplx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
// a / b; where the squares of b's parts would overflow or lose their digits,
// scaled by the larger part of b (Smith's way).
inline cplx dvd(cplx a, cplx b) {
    double d = b.re * b.re + b.im * b.im;
    if ((d >= 0x1p-900 && d <= 0x1p1000) || !std::isfinite(b.re) || !std::isfinite(b.im))
        return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
    if (std::fabs(b.re) >= std::fabs(b.im)) {
        const double t = b.im / b.re, e = b.re + b.im * t;
        return {(a.re + a.im * t) / e, (a.im - a.re * t) / e};
    }
    const double t = b.re / b.im, e = b.re * t + b.im;
    return {(a.re * t + a.im) / e, (a.im * t - a.re) / e};
}
inline cplx expc(cplx a) {
    double e = std::exp(a.re);
    return {e * std::cos(a.im), e * std::sin(a.im)};
}

} // namespace

void gammax(const double *z, double *result, int form, double tolerance) {
    aplerr = 0;
    double x = z[0], y = z[1];
    double flopcount = 0;
    cplx out{0, 0};
    auto finish = [&](cplx r) {
        result[0] = r.re;
        result[1] = r.im;
        count(flopcount);
    };
    if (std::fabs(y) < tolerance) {
        double f = factor(x);
        int code = aplerr;
        finish({f, 0});
        aplerr = code;
        return;
    }
    bool negative = y < 0;
    y = std::fabs(y);
    double u = x + 1;    // real part of w = z + 1
    const double u0 = u; // before any reflection
    bool reflected = false;
    double C = 0, S = 0;
    if (u < 0 || std::isnan(u)) {
        double v = -2 * std::numbers::pi * y;
        double e;
        if (v >= -0.1054) {
            double v2 = v * v;
            double q = -v * (20.0012308218942 * v2 + 840.0738529605262);
            e = 1 - 2 * q / ((v2 + 180.01477047052043) * v2 + 1680.1477059210524 + q);
            flopcount += 14;
        } else if (v > -39.15) {
            e = std::exp(v);
            flopcount += 1;
        } else {
            e = 0;
        }
        double n = std::trunc(u - 0.5);
        double f = u - n;
        double sp = std::sin(std::numbers::pi * f);
        S = e * std::sin(2 * std::numbers::pi * f);
        C = (1 - e) + 2 * e * sp * sp;
        flopcount += 14;
        if (!(std::fabs(S) + C - 2 * std::numbers::pi * e * tolerance > 0)) {
            aplerr = 130;
            finish(out);
            aplerr = 130;
            return;
        }
        u = 1 - u;
        reflected = true;
    }
    cplx w{u, y};
    // Shift the argument up so that Stirling's series converges.
    double L = 14.142 - y;
    if (L < 0.1)
        L = 0.1;
    if (L > 10)
        L = 10;
    cplx P{1, 0};
    cplx ws = w;
    bool shifted = false;
    if (L - u > 0) {
        double N = std::trunc(L - u) + 1;
        ws = {u + N, y};
        double direct = std::trunc(6 - 0.6 * y - u);
        if (direct < 0)
            direct = 0;
        for (double k = 0; k < N; k += 1) {
            cplx factor_;
            if (k < direct)
                factor_ = dvd({u + k, y}, ws);
            else
                factor_ = {1 - (N - k) * ws.re / (ws.re * ws.re + ws.im * ws.im),
                           (N - k) * ws.im / (ws.re * ws.re + ws.im * ws.im)};
            P = mul(P, factor_);
            flopcount += 17;
        }
        shifted = true;
        if ((direct >= 1 && !(u + y - tolerance > 0)) || P.re * P.re + P.im * P.im == 0) {
            aplerr = 130;
            finish(out);
            aplerr = 130;
            return;
        }
    }
    // Stirling: (w - 1/2) ln w' - w' + ln sqrt(2 pi) + T
    double absw2 = ws.re * ws.re + ws.im * ws.im;
    cplx lnw{0.5 * std::log(absw2), angle(ws.im, ws.re)};
    cplx first = mul({w.re - 0.5, w.im}, lnw);
    cplx lg{first.re - ws.re + 0.9189385332046728, first.im - ws.im};
    flopcount += 14;
    if (absw2 <= 1e18) {
        cplx inv = dvd({1, 0}, ws);
        cplx s = mul(inv, inv);
        static const double c[7] = {0.08333333333333333,    -0.002777777777777778, 0.0007936507936507937,
                                    -0.0005952380952380953, 0.0008417508417508417, -0.0019175269175269176,
                                    0.00641025641025641};
        cplx series{c[6], 0};
        for (int i = 5; i >= 0; i--) {
            series = mul(series, s);
            series.re += c[i];
        }
        cplx T = mul(inv, series);
        lg.re += T.re;
        lg.im += T.im;
        flopcount += 70;
    }
    if (form == 0) {
        double angleP = std::atan2(P.im, P.re);
        if (angleP < 0)
            angleP += 2 * std::numbers::pi;
        lg.re -= 0.5 * std::log(P.re * P.re + P.im * P.im);
        lg.im -= angleP;
        flopcount += 8;
    }
    if (!reflected) {
        if (form == 0)
            out = lg;
        else
            out = dvd(expc(lg), P);
        flopcount += 12;
    } else {
        double CS2 = C * C + S * S;
        if (CS2 == 0) {
            aplerr = 130;
            finish({0, 0});
            aplerr = 130;
            return;
        }
        double argCS = std::atan2(S, C);
        if (form == 0) {
            out.re = 1.8378770664093456 - std::numbers::pi * y - 0.5 * std::log(CS2) - lg.re;
            out.im = std::numbers::pi * (0.5 - u0) - argCS - lg.im;
        } else {
            out = expc({1.8378770664093456 - std::numbers::pi * y - lg.re, std::numbers::pi * (0.5 - u0) - lg.im});
            out = dvd(out, {C, S});
            if (shifted)
                out = mul(out, P);
        }
        flopcount += 24;
    }
    if (negative != reflected)
        out.im = -out.im;
    finish(out);
}

namespace {

// ln z!: gammax's form 0, which gives the factorial itself, not its
// logarithm, of a number on the real axis; there the real logarithm, and pi
// as the angle of a negative factorial.
void lnfactorial(const double *z, double *result, double tolerance) {
    if (std::fabs(z[1]) < tolerance) {
        int sign = 1;
        aplerr = 0;
        result[0] = lgamma_r(z[0] + 1, &sign);
        result[1] = sign < 0 ? std::numbers::pi : 0;
        return;
    }
    gammax(z, result, 0, tolerance);
}

} // namespace

void binomC(const double *a, const double *b, double *result, double tolerance) {
    const double A0[2] = {a[0], a[1]};
    const double B0[2] = {b[0], b[1]};
    double d[2] = {B0[0] - A0[0], B0[1] - A0[1]};
    double G1[2], A[2], B[2];
    gammax(d, G1, 1, tolerance);
    gammax(A0, A, 1, tolerance);
    double Q[2] = {A[0] * G1[0] - A[1] * G1[1], A[0] * G1[1] + A[1] * G1[0]};
    gammax(B0, B, 1, tolerance);
    int code = aplerr;
    count(8);
    if (Q[0] == 0 && Q[1] == 0) {
        result[0] = 0;
        result[1] = 0;
        aplerr = code;
        return;
    }
    const cplx r = dvd({B[0], B[1]}, {Q[0], Q[1]});
    result[0] = r.re;
    result[1] = r.im;
    count(11);
    aplerr = code;
    if (code == 0 && !(std::isfinite(r.re) && std::isfinite(r.im))) {
        // A factorial overflowed on the way: the same through their logarithms.
        double LG1[2], LA[2], LB[2];
        lnfactorial(d, LG1, tolerance);
        lnfactorial(A0, LA, tolerance);
        lnfactorial(B0, LB, tolerance);
        if (aplerr == 0) {
            const cplx e = expc({LB[0] - LA[0] - LG1[0], LB[1] - LA[1] - LG1[1]});
            result[0] = e.re;
            result[1] = e.im;
            count(8);
        }
        aplerr = code;
    }
}

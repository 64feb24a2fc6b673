// The circle functions on reals and complex numbers. A complex part counts as
// zero when it compares equal to 0, so -0 is zero and a NaN is not.
#include <array>
#include <cmath>

#include "circlefunctions.h"

namespace {

// Any NaN becomes positive infinity, so an overflow's sign is not kept.
double infinitenan(double v) { return std::isnan(v) ? HUGE_VAL : v; }

cnumber plus(cnumber a, cnumber b) { return {a.re + b.re, a.im + b.im}; }

// The arc cosines take the root with a non-negative real part, and on the
// imaginary axis the one with a non-negative imaginary part.
cnumber normalised(cnumber r) {
    // Negating both parts gives the other root, which has the same cosine and hyperbolic cosine:
    // (-1, 2) becomes (1, -2), and (0, -3) becomes (0, 3).
    if (r.re < 0)
        return {-r.re, -r.im};
    if (r.re == 0)
        return {0.0, std::fabs(r.im)};
    return r;
}

// ---- complex numbers ---------------------------------------------------------

cnumber csin(cnumber z, double &flopcount) {
    flopcount += 6;
    return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}
cnumber ccos(cnumber z, double &flopcount) {
    flopcount += 7;
    return {std::cos(z.re) * std::cosh(z.im), -(std::sin(z.re) * std::sinh(z.im))};
}
cnumber ctan(cnumber z, double &flopcount) {
    cnumber s = csin(z, flopcount), c = ccos(z, flopcount);
    return cxquotient(s, c, flopcount);
}
cnumber csinh(cnumber z, double &flopcount) {
    flopcount += 6;
    return {std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im)};
}
cnumber ccosh(cnumber z, double &flopcount) {
    flopcount += 6;
    return {std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im)};
}
cnumber ctanh(cnumber z, double &flopcount) {
    cnumber s = csinh(z, flopcount), c = ccosh(z, flopcount);
    return cxquotient(s, c, flopcount);
}

// The root of 1 - z*z, of z*z + 1 and of z*z - 1.
cnumber root1mz2(cnumber z, double &flopcount) {
    // Each squares z, shifts the real part by 1 and takes the root cxsqrt chooses: for z = 2, 1 -
    // z*z is (-3, 0) and the root is (0, 1.732).
    cnumber p = cxsquare(z, flopcount);
    flopcount += 1;
    return cxsqrt({1 - p.re, -p.im}, flopcount);
}
cnumber rootz2p1(cnumber z, double &flopcount) {
    cnumber p = cxsquare(z, flopcount);
    flopcount += 1;
    return cxsqrt({p.re + 1, p.im}, flopcount);
}
cnumber rootz2m1(cnumber z, double &flopcount) {
    cnumber p = cxsquare(z, flopcount);
    flopcount += 1;
    return cxsqrt({p.re - 1, p.im}, flopcount);
}

// -i times the logarithm of u: (angle of u, minus its log modulus).
cnumber minusilog(cnumber u, double &flopcount) {
    // -i(log |u| + i angle) is (angle, -log |u|); only cxlog's real part is kept.
    double m = cxlog(u, flopcount).re;
    return {angle(u.im, u.re), -m};
}

cnumber casin(cnumber z, double &flopcount) {
    cnumber s = root1mz2(z, flopcount);
    flopcount += 2;
    // asin z is -i log(iz + root(1 - z*z)); iz is (-z.im, z.re), which gives the sum's two parts.
    return minusilog({s.re - z.im, s.im + z.re}, flopcount);
}
cnumber cacos(cnumber z, double &flopcount) {
    cnumber s = rootz2m1(z, flopcount);
    flopcount += 2;
    // acos z is -i log(z + root(z*z - 1)), with the root then normalised.
    return normalised(minusilog(plus(z, s), flopcount));
}
cnumber catan(cnumber z, double &flopcount) {
    flopcount += 3;
    // The quotient is (1 + iz)/(1 - iz); the log of its root is half its log, and -i times that is
    // atan z.
    cnumber w = cxquotient({1 - z.im, z.re}, {1 + z.im, -z.re}, flopcount);
    cnumber l = cxlog(cxsqrt(w, flopcount), flopcount);
    return {l.im, -l.re};
}
cnumber crootz2m1(cnumber z, double &flopcount) {
    // A root of z*z - 1 is (z + 1) root((z - 1)/(z + 1)); at z = -1 the divisor is 0, so the
    // answer 0 is given directly.
    if (z.re == -1 && z.im == 0)
        return {0, 0};
    flopcount += 3;
    cnumber up = {z.re + 1, z.im};
    return cxproduct(up, cxsqrt(cxquotient({z.re - 1, z.im}, up, flopcount), flopcount), flopcount);
}
cnumber casinh(cnumber z, double &flopcount) {
    cnumber s = rootz2p1(z, flopcount);
    flopcount += 2;
    return cxlog(plus(z, s), flopcount);
}
cnumber cacosh(cnumber z, double &flopcount) {
    cnumber s = rootz2m1(z, flopcount);
    flopcount += 2;
    return normalised(cxlog(plus(z, s), flopcount));
}
cnumber catanh(cnumber z, double &flopcount) {
    cnumber a = cxlog({1 + z.re, z.im}, flopcount), b = cxlog({1 - z.re, -z.im}, flopcount);
    flopcount += 6;
    return {(a.re - b.re) / 2, (a.im - b.im) / 2};
}

// Indexed by circle number + 7.
constexpr std::array<complexcircle, 15> COMPLEXES = {
    catanh, cacosh, casinh, crootz2m1, catan, cacos, casin, root1mz2, csin, ccos, ctan, rootz2p1, csinh, ccosh, ctanh,
};

} // namespace

// n must lie in MINCIRCLE .. MAXCIRCLE: -7 gives catanh, 0 gives root1mz2 and 7 gives ctanh.
complexcircle complexcirclefunction(int n) { return COMPLEXES[n - MINCIRCLE]; }

cnumber cxsquare(cnumber z, double &flopcount) {
    double a = z.re, b = z.im;
    // With no imaginary part the square is real, and a*b, which is NaN when a is infinite, is
    // never formed.
    if (b == 0) {
        flopcount += 1;
        return {a * a, 0};
    }
    flopcount += 6;
    // a part that overflows into infinity minus infinity is taken as infinite
    return {infinitenan(a * a - b * b), infinitenan(a * b + a * b)};
}

cnumber cxsqrt(cnumber w, double &flopcount) {
    double x = w.re, y = w.im;
    // With both parts nonzero, the result is the root of the modulus at half the angle; w = (3, 4)
    // gives modulus 5, root 2.236, half angle 0.4636, so (2, 1).
    if (y != 0 && x != 0) {
        flopcount += 9;
        double m = std::sqrt(hypotenuse(x, y));
        double t = std::atan2(y, x) / 2;
        return {m * trimmed(std::cos(t)), m * trimmed(std::sin(t))};
    }
    // On the imaginary axis both parts have size root(|y|/2), the imaginary one with y's sign: (0,
    // 8) gives (2, 2).
    if (y != 0) {
        flopcount += 2;
        double h = std::sqrt(y > 0 ? y * 0.5 : y * -0.5);
        return {h, y > 0 ? h : -h};
    }
    flopcount += 1;
    return x > 0 ? cnumber{std::sqrt(x), 0} : cnumber{0, std::sqrt(-x)};
}

cnumber cxlog(cnumber u, double &flopcount) {
    flopcount += 6;
    return {std::log(hypotenuse(u.re, u.im)), angle(u.im, u.re)};
}

cnumber cxproduct(cnumber a, cnumber b, double &flopcount) {
    double x1 = a.re, y1 = a.im, x2 = b.re, y2 = b.im;
    // A real factor skips the products with a zero part, which with an infinite part would be NaN.
    if (y1 == 0 && y2 == 0) {
        flopcount += 1;
        return {x1 * x2, 0};
    }
    if (y1 == 0) {
        flopcount += 2;
        return {x1 * x2, x1 * y2};
    }
    if (y2 == 0) {
        flopcount += 2;
        return {x1 * x2, y1 * x2};
    }
    flopcount += 6;
    return {infinitenan(x1 * x2 - y1 * y2), infinitenan(x1 * y2 + y1 * x2)};
}

cnumber cxquotient(cnumber a, cnumber b, double &flopcount) {
    double x1 = a.re, y1 = a.im, x2 = b.re, y2 = b.im;
    if (y1 == 0 && y2 == 0) {
        flopcount += 1;
        return {x1 / x2, 0};
    }
    if (y2 == 0) {
        flopcount += 4;
        double d = 1 / (x2 * x2);
        return {x1 * x2 * d, y1 * x2 * d};
    }
    // Otherwise a is multiplied by the conjugate of b and divided by |b| squared: (1, 1)/(0, 1)
    // gives (1, -1).
    flopcount += 7;
    double d = 1 / (x2 * x2 + y2 * y2);
    return {(x1 * x2 + y1 * y2) * d, (y1 * x2 - x1 * y2) * d};
}

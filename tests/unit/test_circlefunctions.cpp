// The circle functions on reals and complex numbers: known values, the
// snapping of sines and cosines, the branches of the building blocks, the
// normalised arc cosines, agreement with the library away from branch cuts,
// and the operation counts.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>

#include "circlefunctions.h"

namespace {

constexpr double PI = 3.141592653589793;
const double INF = std::numeric_limits<double>::infinity();

double realof(int n, double x, double *flopcount = nullptr) {
    double f = 0;
    double v = realcirclefunction(n)(x, f);
    if (flopcount)
        *flopcount = f;
    return v;
}

cnumber complexof(int n, cnumber z, double *flopcount = nullptr) {
    double f = 0;
    cnumber v = complexcirclefunction(n)(z, f);
    if (flopcount)
        *flopcount = f;
    return v;
}

// Bit-exact comparison that also matches NaN with NaN and tells -0 from 0.
void expectsame(double got, double want) {
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << got;
    else
        EXPECT_EQ(got, want);
}

} // namespace

TEST(CircleReal, KnownValues) {
    struct row {
        int n;
        double x, want;
    } rows[] = {
        {0, 0.6, 0.8},
        {0, 2, NAN}, // outside the domain: the library's NaN
        {1, 0.5, std::sin(0.5)},
        {1, PI, 0}, // 1.2246467991473532e-16 snapped
        {1, -PI, 0},
        {2, PI / 2, 0}, // 6.123233995736766e-17 snapped
        {2, 0, 1},
        {3, PI / 2, std::tan(PI / 2)}, // large, finite, never snapped
        {3, PI, std::tan(PI)},         // -1.2246467991473532e-16 stays
        {4, 3, std::sqrt(10.0)},
        {5, 1, std::sinh(1.0)},
        {6, 1, std::cosh(1.0)},
        {7, 0.5, std::tanh(0.5)},
        {-1, 1, PI / 2},
        {-1, 2, NAN},
        {-2, -1, PI},
        {-3, 1, PI / 4},
        {-4, -1, 0},
        {-4, 0.5, NAN},
        {-5, 1, std::asinh(1.0)},
        {-6, 1, 0},
        {-6, 0.5, NAN},
        {-7, 1, INF}, // the library's pole, no error
        {-7, -1, -INF},
        {1, NAN, NAN}, // a NaN is not snapped
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "circle " << r.n << " of " << r.x);
        expectsame(realof(r.n, r.x), r.want);
    }
    EXPECT_EQ(std::fabs(realof(1, 1e-16)), 0.0); // below the trim: 0
    EXPECT_EQ(realof(1, 2e-15), std::sin(2e-15));
}

TEST(CircleReal, OnlySineAndCosineCount) {
    for (int n = MINCIRCLE; n <= MAXCIRCLE; n++) {
        double f = -1;
        realof(n, 0.25, &f);
        EXPECT_EQ(f, n == 1 || n == 2 ? 1 : 0) << "circle " << n;
    }
}

TEST(CircleComplex, BuildingBlocks) {
    double f = 0;
    // square: an imaginary part of 0 keeps the result real; overflowing parts are infinite
    cnumber s = cxsquare({3, 0}, f);
    EXPECT_EQ(s.re, 9);
    EXPECT_EQ(s.im, 0);
    s = cxsquare({1e200, 1e200}, f);
    EXPECT_EQ(s.re, INF); // inf - inf
    EXPECT_EQ(s.im, INF);
    s = cxsquare({1, 2}, f);
    EXPECT_EQ(s.re, -3);
    EXPECT_EQ(s.im, 4);

    // square root: each branch
    cnumber r = cxsqrt({-4, 0}, f);
    EXPECT_EQ(r.re, 0);
    EXPECT_EQ(r.im, 2);
    r = cxsqrt({-4, -0.0}, f); // -0 counts as zero
    EXPECT_EQ(r.im, 2);
    r = cxsqrt({0, 8}, f);
    EXPECT_EQ(r.re, 2);
    EXPECT_EQ(r.im, 2);
    r = cxsqrt({0, -8}, f);
    EXPECT_EQ(r.re, 2);
    EXPECT_EQ(r.im, -2);
    r = cxsqrt({-3, 4}, f);
    EXPECT_NEAR(r.re, 1, 1e-15);
    EXPECT_NEAR(r.im, 2, 1e-15);
    r = cxsqrt({-1, 1e-300}, f); // the angle's cosine is snapped to 0
    EXPECT_EQ(r.re, 0);
    EXPECT_EQ(r.im, 1);

    // logarithm: the angle off and on the real axis
    cnumber l = cxlog({-1, 0}, f);
    EXPECT_EQ(l.re, 0);
    EXPECT_EQ(l.im, PI);
    l = cxlog({0, -1}, f);
    EXPECT_EQ(l.im, -PI / 2);
    l = cxlog({NAN, 0}, f);
    EXPECT_TRUE(std::isnan(l.re));
    EXPECT_EQ(l.im, 0);

    // product and quotient: the parts with a zero imaginary part are left out
    cnumber p = cxproduct({INF, 0}, {0, 2}, f);
    EXPECT_TRUE(std::isnan(p.re)); // inf * 0, not replaced
    EXPECT_EQ(p.im, INF);
    p = cxproduct({1, 2}, {3, 4}, f);
    EXPECT_EQ(p.re, -5);
    EXPECT_EQ(p.im, 10);
    p = cxproduct({INF, 1}, {INF, -1}, f);
    EXPECT_EQ(p.re, INF);
    EXPECT_EQ(p.im, INF); // -inf + inf
    cnumber q = cxquotient({1, 0}, {0, 0}, f);
    EXPECT_EQ(q.re, INF);
    EXPECT_EQ(q.im, 0);
    q = cxquotient({2, 4}, {2, 0}, f);
    EXPECT_EQ(q.re, 1);
    EXPECT_EQ(q.im, 2);
    q = cxquotient({-5, 10}, {3, 4}, f);
    EXPECT_NEAR(q.re, 1, 1e-15);
    EXPECT_NEAR(q.im, 2, 1e-15);
}

TEST(CircleComplex, KnownValues) {
    struct row {
        const char *what;
        int n;
        cnumber z, want;
    } rows[] = {
        {"sine of pi keeps its tiny real part", 1, {PI, 0}, {1.2246467991473532e-16, 0}},
        {"root of 1 - 4 is imaginary", 0, {2, 0}, {0, 1.7320508075688772}},
        {"arc cosine of 2, normalised", -2, {2, 0}, {0, 1.3169578969248166}},
        {"inverse cosh of -2, both parts negated", -6, {-2, 0}, {1.3169578969248164, -PI}},
        {"-4 of -1 is 0", -4, {-1, 0}, {0, 0}},
        {"-4 of 3 is the real root of 8", -4, {3, 0}, {4 * std::sqrt(0.5), 0}},
        {"cosine of 0", 2, {0, 0}, {1, -0.0}},
        {"tangent of i", 3, {0, 1}, {0, std::tanh(1.0)}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        cnumber v = complexof(r.n, r.z);
        EXPECT_NEAR(v.re, r.want.re, 1e-15);
        EXPECT_NEAR(v.im, r.want.im, 1e-15);
    }
    // exact where the formula leaves no rounding to chance
    EXPECT_EQ(complexof(1, {PI, 0}).re, 1.2246467991473532e-16);
    EXPECT_EQ(complexof(-2, {2, 0}).im, 1.3169578969248166);
    EXPECT_EQ(complexof(-6, {-2, 0}).re, 1.3169578969248164);
    EXPECT_EQ(complexof(-6, {-2, 0}).im, -PI);
    // an arc cosine on the imaginary axis has +0 and a non-negative imaginary part
    cnumber a = complexof(-2, {1, 0});
    EXPECT_FALSE(std::signbit(a.re));
    EXPECT_EQ(a.re, 0);
    EXPECT_GE(a.im, 0);
}

// Away from the branch cuts every function agrees with the library's.
TEST(CircleComplex, AgreesWithTheLibrary) {
    using C = std::complex<double>;
    const std::function<C(C)> library[15] = {
        [](C z) { return std::atanh(z); }, [](C z) { return std::acosh(z); },
        [](C z) { return std::asinh(z); }, [](C z) { return (z + 1.0) * std::sqrt((z - 1.0) / (z + 1.0)); },
        [](C z) { return std::atan(z); },  [](C z) { return std::acos(z); },
        [](C z) { return std::asin(z); },  [](C z) { return std::sqrt(1.0 - z * z); },
        [](C z) { return std::sin(z); },   [](C z) { return std::cos(z); },
        [](C z) { return std::tan(z); },   [](C z) { return std::sqrt(z * z + 1.0); },
        [](C z) { return std::sinh(z); },  [](C z) { return std::cosh(z); },
        [](C z) { return std::tanh(z); },
    };
    const C points[] = {{0.3, 0.4}, {1.5, -0.7}, {-0.6, 0.2}, {0.1, -0.9}, {-1.2, -0.5}};
    for (int n = MINCIRCLE; n <= MAXCIRCLE; n++) {
        for (C z : points) {
            SCOPED_TRACE(testing::Message() << "circle " << n << " of " << z);
            C want = library[n - MINCIRCLE](z);
            cnumber got = complexof(n, {z.real(), z.imag()});
            double scale = std::max(1.0, std::abs(want));
            EXPECT_NEAR(got.re, want.real(), 1e-13 * scale);
            EXPECT_NEAR(got.im, want.imag(), 1e-13 * scale);
        }
    }
}

TEST(CircleComplex, OperationCounts) {
    struct row {
        int n;
        double flops;
    } rows[] = {{1, 6}, {2, 7}, {3, 20}, {5, 6}, {6, 6}, {7, 19}};
    for (const row &r : rows) {
        double f = -1;
        complexof(r.n, {0.3, 0.4}, &f);
        EXPECT_EQ(f, r.flops) << "circle " << r.n;
    }
    for (int n = MINCIRCLE; n <= MAXCIRCLE; n++) {
        double f = 0;
        complexof(n, {0.3, 0.4}, &f);
        EXPECT_GT(f, 0) << "circle " << n;
    }
}

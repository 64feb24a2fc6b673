// Numeric routines: the generator's check values, seeding, polar and cartesian
// round trips, the sign and contradiction measures, factorial, gamma, binomial.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "coprocessor.h"
#include "globals.h"
#include "mathroutines.h"

namespace {
// A literal double that tests compare with EXPECT_EQ, so an angle such as the one for -2 must
// round to exactly this value.
constexpr double PI = 3.141592653589793;
}

// PRNGS steps the state and returns it. From 1 the first draw is 48271, and the second is 48271
// squared mod 2147483647: 2330089441 - 2147483647 = 182605794.
TEST(Random, CheckValuesFromStateOne) {
    int64_t s = 1;
    EXPECT_EQ(PRNGS(&s), 48271);
    EXPECT_EQ(PRNGS(&s), 182605794);
    EXPECT_EQ(PRNGS(&s), 1291394886);
    // The last draw and the state are the same number, so the state alone carries the sequence.
    EXPECT_EQ(s, 1291394886);
    // The minimal standard's check value: state 10000 steps on from 1.
    s = 1;
    for (int i = 0; i < 10000; i++)
        PRNGS(&s);
    EXPECT_EQ(s, 399268537);
}

// SEED_PRNGS returns the state pointer it was given. Seed 0 becomes 123456789, and processor k
// adds 22925 times k: processor 1 gives 123479714, and processor 2 with seed 5 gives 5 + 45850.
TEST(Random, Seeding) {
    int64_t s = 0;
    EXPECT_EQ(SEED_PRNGS(0, &s, 0), &s);
    EXPECT_EQ(s, 123456789);
    EXPECT_EQ(PRNGS(&s), 115541394);
    SEED_PRNGS(1, &s, 0);
    EXPECT_EQ(s, 123479714);
    EXPECT_EQ(PRNGS(&s), 1222154069);
    SEED_PRNGS(2, &s, 5);
    EXPECT_EQ(s, 5 + 2 * 22925);
    SEED_PRNGS(0, &s, -1); // from the clock
    EXPECT_GT(s, 0);
    EXPECT_LT(s, 2147483647);
    int64_t t = 0;
    // GetSeed copies the state s into t, so both go on to draw the same sequence.
    GetSeed(&t, &s);
    EXPECT_EQ(t, s);
    // Scaled by PRNGSCALE, a draw lies strictly between 0 and 1.
    double u = PRNGS(&t) * PRNGSCALE;
    EXPECT_GT(u, 0);
    EXPECT_LT(u, 1);
}

// A seed that would leave a processor in the state 0 (a multiple of the
// modulus once its offset is added) would draw 2147483647 for ever: every
// processor starts from a state it leaves, and draws within range.
TEST(Random, DegenerateSeeds) {
    constexpr int64_t M = 2147483647;
    for (int k = 0; k < 9; k++) {
        const int64_t offset = 22925LL * k;
        // M, 2M and 3M are multiples of the modulus outright. M - offset and 2M - offset become
        // multiples once processor k's offset is added, and 4294967295 is 2M + 1.
        for (int64_t seed : {M, 2 * M, 3 * M, M - offset, 2 * M - offset, int64_t{4294967295}}) {
            SCOPED_TRACE(testing::Message() << "processor " << k << ", seed " << seed);
            int64_t s = 0;
            SEED_PRNGS(k, &s, seed);
            EXPECT_GT(s, 0);
            EXPECT_LT(s, M);
            // changed counts draws unequal to the first; a stuck generator would leave it at 0.
            int64_t first = PRNGS(&s), changed = 0;
            for (int i = 0; i < 100; i++) {
                int64_t d = PRNGS(&s);
                EXPECT_GT(d, 0);
                EXPECT_LT(d, M);
                changed += d != first;
            }
            EXPECT_GT(changed, 90);
        }
    }
    // a multiple of the modulus seeds as 0 does, on the main thread
    int64_t a = 0, b = 0;
    SEED_PRNGS(0, &a, 2147483647);
    SEED_PRNGS(0, &b, 0);
    EXPECT_EQ(a, b);
    // a state above the modulus is kept below it: the draws are those it gave
    SEED_PRNGS(3, &a, M - 1);
    // M - 1 + 68775 is M + 68774, so the kept state is 68774. Because the generator works mod M,
    // both states draw the same next value.
    int64_t unreduced = M - 1 + 3 * 22925;
    EXPECT_EQ(a, unreduced - M);
    EXPECT_EQ(PRNGS(&a), PRNGS(&unreduced));
}

TEST(Hypercomplex, ComplexConversions) {
    double v[2] = {-2, 0};
    // Destination and source may be the same array; -2 + 0i becomes modulus 2 and angle pi.
    polarcomplex(v, v);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], PI);
    double z[2] = {0, 0}, r[2];
    // The origin gives modulus 0 and angle 0, not NaN.
    polarcomplex(r, z);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 0);
    double c[2] = {1, PI / 2};
    cartesiancomplex(c, c);
    EXPECT_EQ(c[0], 0); // the cosine below 1e-15 counts as 0
    EXPECT_EQ(c[1], 1);
    double w[2] = {3, -4}, p[2], back[2];
    // 3 - 4i has modulus 5, and the cartesian round trip returns it within 1e-14.
    polarcomplex(p, w);
    EXPECT_DOUBLE_EQ(p[0], 5);
    cartesiancomplex(back, p);
    EXPECT_NEAR(back[0], 3, 1e-14);
    EXPECT_NEAR(back[1], -4, 1e-14);
}

// The polar quaternion puts the modulus first and angles after it. 5j gives (5, 0, pi/2, 0) and
// converts back exactly.
TEST(Hypercomplex, QuaternionConversions) {
    double q[4] = {0, 0, 5, 0};
    polarquat(q, q);
    EXPECT_EQ(q[0], 5);
    EXPECT_EQ(q[1], 0);
    EXPECT_DOUBLE_EQ(q[2], PI / 2);
    EXPECT_EQ(q[3], 0);
    cartesianquat(q, q);
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[1], 0);
    EXPECT_DOUBLE_EQ(q[2], 5);
    EXPECT_EQ(q[3], 0);
    const double cases[][4] = {{1, 2, 3, 4}, {-1, 0.5, -2, 3}, {-3, 0, 0, 0}, {0.25, -0.75, 0, -1}, {2, -2, 1, 0}};
    for (auto &x : cases) {
        double p[4], b[4];
        polarquat(p, x);
        EXPECT_NEAR(p[0], std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3]), 1e-14);
        // Angles in positions 2 and 3 stay within plus or minus pi/2; the round trip must still
        // recover every sign.
        EXPECT_LE(std::fabs(p[2]), PI / 2);
        EXPECT_LE(std::fabs(p[3]), PI / 2);
        cartesianquat(b, p);
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(b[i], x[i], 1e-13) << i;
    }
}

// The octonion polar form also leads with the modulus; zero trailing components give zero angles
// and come back as exact zeros.
TEST(Hypercomplex, OctonionConversions) {
    const double x[8] = {1, -2, 3, 0.5, -1, 0, 0, 0}; // five components in use
    double p[8], b[8];
    polarocto(p, x);
    EXPECT_NEAR(p[0], std::sqrt(1 + 4 + 9 + 0.25 + 1), 1e-14);
    EXPECT_EQ(p[5], 0);
    EXPECT_EQ(p[6], 0);
    EXPECT_EQ(p[7], 0);
    cartesianocto(b, p);
    for (int i = 0; i < 8; i++)
        EXPECT_NEAR(b[i], x[i], 1e-13) << i;
    EXPECT_EQ(b[5], 0);
    EXPECT_EQ(b[6], 0);
    EXPECT_EQ(b[7], 0);
    const double cases[][8] = {{1, 2, 3, 4, 5, 6, 7, 8},
                               {-1, 0, 0, 0, 0, 0, -2, 0},
                               {0, 0, 0, 0, 0, 3, 0, 0},
                               {-4, 0, 0, 0, 0, 0, 0, 0},
                               {0.5, -0.5, 2, -2, 1, -1, 0.1, -0.1}};
    for (auto &y : cases) {
        double q[8];
        for (int i = 0; i < 8; i++)
            q[i] = y[i];
        polarocto(q, q); // in place
        cartesianocto(q, q);
        for (int i = 0; i < 8; i++)
            EXPECT_NEAR(q[i], y[i], 1e-13) << i;
    }
    // Exact zeros from angles that are multiples of pi/2.
    double a[8] = {2, PI / 2, PI / 2, PI / 2, PI / 2, 0, 0, 0};
    cartesianocto(a, a);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(a[3], 0);
    // Four angles of pi/2 carry the whole modulus 2 onto the fifth component, and the cosines are
    // flushed to exact zeros.
    EXPECT_EQ(a[4], 2);
}

// opflops accumulates across calls, so each expectation is a running total: 5, then +2, +8, +16
// and +14 per call.
TEST(Hypercomplex, SignAndItsCount) {
    from_coprocessor[0].opflops = 0;
    double a[4] = {0, 0, -3, 7};
    EXPECT_EQ(csgnquat(a), -1);
    EXPECT_EQ(from_coprocessor[0].opflops, 5);
    double b[4] = {NaN(), -1, 0, 0};
    EXPECT_EQ(csgnquat(b), 1);
    EXPECT_EQ(from_coprocessor[0].opflops, 7);
    double c[4] = {0, 0, 0, 0};
    EXPECT_EQ(csgnquat(c), 0);
    EXPECT_EQ(from_coprocessor[0].opflops, 15);
    double o[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(csgnocto(o), 0);
    EXPECT_EQ(from_coprocessor[0].opflops, 31);
    o[6] = 2;
    EXPECT_EQ(csgnocto(o), 1);
    EXPECT_EQ(from_coprocessor[0].opflops, 45);
}

// The thread sets thisprocessor to 3, and the ten counted operations of the round trip must land
// in record 3 while record 0 stays at 0.
TEST(Hypercomplex, CountsGoToTheCallingThreadsRecord) {
    from_coprocessor[0].opflops = 0;
    from_coprocessor[3].opflops = 0;
    std::thread t([] {
        thisprocessor = 3;
        double v[2] = {1, 1};
        polarcomplex(v, v);
        cartesiancomplex(v, v);
    });
    t.join();
    EXPECT_EQ(from_coprocessor[3].opflops, 10);
    EXPECT_EQ(from_coprocessor[0].opflops, 0);
}

// The measure is |sum - n/2| / (n/2) over the components. For 1 + 1i that is |2 - 1| / 1 = 1, and
// for 0.5 + 0.5i it is 0. Unlike the quaternion and octonion cases below, a NaN in a complex gives
// NaN.
TEST(Hypercomplex, Contradiction) {
    element e{};
    e.element_type = ET::COMPLEX;
    e.value.complex_[0] = 0.5;
    e.value.complex_[1] = 0.5;
    EXPECT_EQ(contradict_c(&e), 0);
    e.value.complex_[0] = e.value.complex_[1] = 1;
    EXPECT_EQ(contradict_c(&e), 1);
    e.value.complex_[0] = e.value.complex_[1] = 0;
    EXPECT_EQ(contradict_c(&e), 1);
    e.value.complex_[0] = 2;
    e.value.complex_[1] = -1;
    EXPECT_EQ(contradict_c(&e), 0);
    e.value.complex_[0] = NaN();
    EXPECT_TRUE(std::isnan(contradict_c(&e)));

    element q{};
    q.element_type = ET::QUATERNION;
    // real holds the quaternion's first component; the quaternion array holds the other three.
    q.real = 1;
    q.value.quaternion[0] = 1;
    q.value.quaternion[1] = 1;
    q.value.quaternion[2] = NaN(); // three components: |3 - 1.5| / 1.5 = 1
    EXPECT_EQ(contradict_q(&q), 1);
    q.value.quaternion[2] = 0; // four: |3 - 2| / 2
    EXPECT_EQ(contradict_q(&q), 0.5);

    double comps[8] = {1, 0, 1, 0, 1, NaN(), NaN(), NaN()};
    element o{};
    o.element_type = ET::OCTONION;
    // The element points at comps itself, so the changes to comps below change what contradict_o
    // reads.
    o.value.octonion = comps; // five counted: |3 - 2.5| / 2.5
    EXPECT_DOUBLE_EQ(contradict_o(&o), 0.2);
    comps[5] = comps[6] = comps[7] = 0.5; // eight: |4.5 - 4| / 4
    EXPECT_DOUBLE_EQ(contradict_o(&o), 0.125);
}

TEST(Hypercomplex, NaNIsUnequalToItself) {
    double n = NaN();
    EXPECT_NE(n, n);
    EXPECT_TRUE(std::isnan(n));
}

// factorials holds exact values up to 12! = 479001600; factor(5) returns the table value and
// leaves aplerr at 0.
TEST(Factorial, TableAndEdgeValues) {
    EXPECT_EQ(factorials[0], 1);
    EXPECT_EQ(factorials[5], 120);
    EXPECT_EQ(factorials[12], 479001600);
    EXPECT_EQ(factor(5), 120);
    EXPECT_EQ(aplerr, 0);
    EXPECT_EQ(factor(0), 1);
    EXPECT_EQ(factor(1), 1);
    // Between 0 and 1 the rational form is taken where it holds, through
    // x! = (x + 1)! / (x + 1), to the printed digits also next to 0.
    EXPECT_NEAR(factor(0.5), 0.886226925452758, 1e-15);
    for (double x : {1e-300, 1e-12, 0.001, 0.1, 0.25, 0.75, 0.999, 0.9999999})
        EXPECT_NEAR(factor(x) / std::tgamma(x + 1), 1, 1e-10) << x;
    EXPECT_NEAR(factor(-0.5), std::sqrt(PI), 1e-9);
    EXPECT_NEAR(factor(1.5), 1.329340388179137, 1e-9);
    EXPECT_NEAR(factor(-1.5), -2 * std::sqrt(PI), 1e-8);
    for (double x : {1.2, 2.7, 6.25, 10.5, 33.3, -0.2, -0.9, -2.5, -3.7, -20.01})
        EXPECT_NEAR(factor(x) / std::tgamma(x + 1), 1, 1e-9) << x;
    // Negative integers are poles: the result is negative zero with aplerr 36.
    double p = factor(-1);
    EXPECT_EQ(aplerr, 36);
    EXPECT_EQ(p, 0);
    EXPECT_TRUE(std::signbit(p));
    p = factor(-2);
    EXPECT_EQ(aplerr, 36);
    EXPECT_TRUE(std::signbit(p));
    factor(3);
    EXPECT_EQ(aplerr, 0); // cleared on entry
}

TEST(Factorial, UnboundedArgumentsEnd) {
    EXPECT_TRUE(std::isnan(factor(NaN())));
    EXPECT_EQ(factor(INFINITY), INFINITY);
    // 170! is about 7.3e306, still below the double maximum, but 171.5! overflows to infinity.
    EXPECT_EQ(factor(171.5), INFINITY);
    EXPECT_EQ(factor(1e300), INFINITY);
    EXPECT_NEAR(factor(170) / std::tgamma(171.0), 1, 1e-13);
    factor(-INFINITY);
    EXPECT_EQ(aplerr, 36);
    factor(-1e300); // every double beyond 2^52 is an integer: a pole
    EXPECT_EQ(aplerr, 36);
    double tiny = factor(-1000.5); // underflows: 0 with gamma's sign
    EXPECT_EQ(tiny, 0);
    EXPECT_EQ(aplerr, 0);
    EXPECT_FALSE(std::signbit(factor(-1000.5))); // gamma(-999.5) > 0
    // factor(-1001.5) is gamma(-1000.5), which lies between -1001 and -1000, so its sign is odd
    // and the underflowed zero is negative.
    EXPECT_TRUE(std::signbit(factor(-1001.5)));
}

TEST(Binomial, EdgeValues) {
    // The left argument is the count chosen and the right is the pool: 2 over 5 is 10, and 5 over
    // 2 is 0.
    EXPECT_EQ(binom(2, 5), 10);
    EXPECT_EQ(binom(5, 2), 0);
    EXPECT_EQ(binom(-1, 5), 0);
    // For a negative pool the product form holds: 2 over -3 is (-3)(-4)/2 = 6.
    EXPECT_EQ(binom(2, -3), 6);
    EXPECT_EQ(binom(-3, -1), 1);
    EXPECT_EQ(binom(-2, -1), -1);
    EXPECT_EQ(binom(-3, -2), -2);
    EXPECT_EQ(binom(-1, -3), 0);
    EXPECT_EQ(binom(0, 7), 1);
    EXPECT_EQ(binom(4, 4), 1);
    EXPECT_EQ(binom(1, 9), 9);
    EXPECT_EQ(binom(10, 52), 15820024220.0);
    EXPECT_EQ(aplerr, 0);
    EXPECT_EQ(binom(0.5, -2), 0);
    // Here a non-integer left with a negative integer right gives 0 and code 40.
    EXPECT_EQ(aplerr, 40);
    // The gamma form gives 1.5! / (0.5! 1!) = 1.5, and code 40 is cleared again.
    EXPECT_NEAR(binom(0.5, 1.5), 1.5, 1e-8);
    EXPECT_EQ(aplerr, 0);
    EXPECT_EQ(binom(-2, 2.5), 0);   // 1 / (-2)! is 0
    EXPECT_EQ(binom(0.5, -1.5), 0); // and so is 1 / (b - a)! for b - a = -2
    // Here b - a is -2, which is a pole, so the reciprocal and the coefficient are 0.
    EXPECT_EQ(binom(2.5, 0.5), 0);
    EXPECT_NEAR(binom(0.0365126, 5.453001), 1.0887863476522468, 1e-9);
}

TEST(Binomial, ReflectionCountsSix) {
    from_coprocessor[0].opflops = 0;
    binom(-3, -1);
    // The negative-integer case counts exactly six operations in record 0.
    EXPECT_EQ(from_coprocessor[0].opflops, 6);
}

TEST(Binomial, HugeIntegersEnd) {
    EXPECT_EQ(binom(1e300, 1e300), 1);
    EXPECT_EQ(binom(1e5, 1e5 + 2), 5000150001.0); // the other side
    // 5002 times 5001 over 2 is 12507501, taken from the shorter side.
    EXPECT_EQ(binom(5000, 5002), 12507501);
    EXPECT_EQ(binom(1e15, 4e15), INFINITY);
    EXPECT_EQ(binom(3000, -1), 1); // (-1) over 3000 = (-1)^3000
    EXPECT_EQ(binom(3001, -1), -1);
    // -2 over 3000 is (-1)^3000 times 3001 over 3000, which is 3001.
    EXPECT_EQ(binom(3000, -2), 3001);
    EXPECT_EQ(std::fabs(binom(1e15, -1e15)), INFINITY);
    EXPECT_EQ(binom(1e300, -1e300), INFINITY);
}

// From 2^53 on n - 1 rounds to n: the product form counts its factors, and
// no part of it overflows before the coefficient does.
TEST(Binomial, NAt2To53AndBeyond) {
    EXPECT_EQ(binom(1, 1e17), 1e17);
    EXPECT_NEAR(binom(2, 1e17), 5e33, 5e33 * 1e-15);
    EXPECT_NEAR(binom(2, 1e16), 5e31, 5e31 * 1e-15);
    EXPECT_NEAR(binom(16, 1e17 + 16), binom(16, 1e17), binom(16, 1e17) * 1e-14); // the shorter side
    // The coefficient itself overflows here, so the result is infinity and not NaN.
    EXPECT_EQ(binom(1030, 1e17), INFINITY);
    EXPECT_NEAR(binom(200, 1000), 6.6171555606593036e215, 6.6171555606593036e215 * 1e-15);
    EXPECT_EQ(binom(1990, 2000), 2.7589878594600562e26);
    EXPECT_EQ(binom(20, 60), 4191844505805495.0);
    EXPECT_EQ(binom(25, 50), 126410606437752.0);
}

// gammax with mode 1 gives gamma(z + 1). Its imaginary part 0 takes the real factor path, so 3
// gives exactly 6.
TEST(Gamma, RealPathThroughFactor) {
    double z[2] = {3, 0}, r[2];
    gammax(z, r, 1, 1e-15);
    EXPECT_EQ(r[0], 6);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(aplerr, 0);
    // An imaginary part of 1e-20 is below the tolerance, so -3 is treated as real and gives code
    // 36 with negative zero.
    double p[2] = {-3, 1e-20};
    gammax(p, r, 1, 1e-15);
    EXPECT_EQ(aplerr, 36);
    EXPECT_EQ(r[0], 0);
    EXPECT_TRUE(std::signbit(r[0]));
    EXPECT_EQ(r[1], 0);
}

TEST(Gamma, ComplexValues) {
    double z[2] = {0, 1}, r[2];
    // Conjugate arguments give conjugate results, so 1 - i mirrors 1 + i.
    gammax(z, r, 1, 1e-15); // gamma(1 + i)
    EXPECT_NEAR(r[0], 0.4980156681183560, 1e-12);
    EXPECT_NEAR(r[1], -0.1549498283018107, 1e-12);
    EXPECT_EQ(aplerr, 0);
    double c[2] = {0, -1};
    gammax(c, r, 1, 1e-15);
    EXPECT_NEAR(r[0], 0.4980156681183560, 1e-12);
    EXPECT_NEAR(r[1], 0.1549498283018107, 1e-12);
    // In place, and the logarithm form: ln gamma(1 + i).
    double l[2] = {0, 1};
    gammax(l, l, 0, 1e-15);
    EXPECT_NEAR(l[0], std::log(std::hypot(0.4980156681183560, 0.1549498283018107)), 1e-12);
    EXPECT_NEAR(l[1], std::atan2(-0.1549498283018107, 0.4980156681183560), 1e-12);
    // Values of gamma(z + 1), through the shift, the reflection, or neither.
    struct {
        double re, im, gre, gim;
    } cases[] = {{-2.5, 0.5, 0.937916662787885, 0.349205668147805},
                 {-0.5, 0.25, 1.38511359198867, -0.6731815357597},
                 {-4.3, 0.7, 0.00115104247611541, 0.0835380454892963},
                 {11.5, -3, 33950246.6521705, -88115224.6576531}};
    for (auto &k : cases) {
        double a[2] = {k.re, k.im};
        gammax(a, r, 1, 1e-15);
        EXPECT_EQ(aplerr, 0);
        double scale = std::hypot(k.gre, k.gim);
        EXPECT_NEAR(r[0], k.gre, 1e-10 * scale) << k.re;
        EXPECT_NEAR(r[1], k.gim, 1e-10 * scale) << k.re;
    }
    // The logarithm form, its imaginary part up to a multiple of 2 pi.
    struct {
        double re, im, lre, lim;
    } logs[] = {{2, 20, -23.0014337132824, 43.6878422257166}, {-4.3, 0.7, -2.48235819954218, -11.0093520774956}};
    for (auto &k : logs) {
        double a[2] = {k.re, k.im};
        gammax(a, r, 0, 1e-15);
        EXPECT_EQ(aplerr, 0);
        EXPECT_NEAR(r[0], k.lre, 1e-10);
        // The logarithm's imaginary part is defined only up to whole turns, so the turn count must
        // be close to an integer.
        double turns = (r[1] - k.lim) / (2 * PI);
        EXPECT_NEAR(turns, std::round(turns), 1e-10) << k.re;
    }
}

// Tolerance 0 sends -3 down the complex path, where the reflection reports code 130 and a zero
// result.
TEST(Gamma, PoleGives130) {
    double r[2];
    double z[2] = {-3, 0}; // a pole with no tolerance: the reflection finds it
    gammax(z, r, 1, 0);
    EXPECT_EQ(aplerr, 130);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 0);
    double w[2] = {-1, 1e-15}; // w = z + 1 at the tolerance from the pole 0
    gammax(w, r, 1, 1e-15);
    EXPECT_EQ(aplerr, 130);
    // An imaginary part below 1e-15 counts as real, so the factorial's pole code 36 applies
    // instead.
    double real[2] = {-1, 1e-16}; // below the tolerance: the real factorial's 36
    gammax(real, r, 1, 1e-15);
    EXPECT_EQ(aplerr, 36);
    gammax(z, r, 1, 1e-15);
    EXPECT_EQ(aplerr, 36);
}

// binomC(a, b, r, tol) gives b over a, so 2 over 4 is 6 with a zero imaginary part.
TEST(Gamma, ComplexBinomial) {
    double a[2] = {2, 0}, b[2] = {4, 0}, r[2];
    binomC(a, b, r, 1e-15);
    EXPECT_NEAR(r[0], 6, 1e-12);
    EXPECT_EQ(r[1], 0);
    // With imaginary parts: the result may be one of the arguments.
    double x[2] = {1, 1}, y[2] = {3, 1};
    double d[2], g1[2], ga[2], gb[2];
    // Expected value gamma(y + 1) / (gamma(x + 1) gamma(y - x + 1)), built from gammax in mode 1.
    d[0] = y[0] - x[0];
    d[1] = y[1] - x[1];
    gammax(d, g1, 1, 1e-15);
    gammax(x, ga, 1, 1e-15);
    gammax(y, gb, 1, 1e-15);
    double qre = ga[0] * g1[0] - ga[1] * g1[1], qim = ga[0] * g1[1] + ga[1] * g1[0];
    double q2 = qre * qre + qim * qim;
    // Complex division gb / q, formed by multiplying by the conjugate of q and dividing by its
    // squared modulus.
    double ere = (gb[0] * qre + gb[1] * qim) / q2, eim = (gb[1] * qre - gb[0] * qim) / q2;
    // The expectation is formed first because binomC writes its result into x.
    binomC(x, y, x, 1e-15);
    EXPECT_NEAR(x[0], ere, 1e-12);
    EXPECT_NEAR(x[1], eim, 1e-12);
    // (3 + i) over (1 + i) = (3 + i)(2 + i) / 2 = (5 + 5i) / 2
    EXPECT_NEAR(x[0], 2.5, 1e-10);
    EXPECT_NEAR(x[1], 2.5, 1e-10);
}

// POWER, LOGARITHM and BINOMIAL: the form, attributes, HAS bits and
// floating-point count of every row in each of the three cases (two arrays,
// right single, left single), the refusal of hypercomplex operands, and the
// comparison tolerance that BINOMIAL passes to the complex coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dyadicstack.h"
#include "mathroutines.h"

namespace {

// Distinct forms and attributes on each side, so that a result shows where
// its own come from: the left operand CARTESIAN with DEGREES, RPREFIX and
// HIDDEN, the right one BINARY with RANDOMISED and RPREFIX.
constexpr uint16_t LFORM = Form::CARTESIAN, LATTR = DEGREES | RPREFIX | HIDDEN;
constexpr uint16_t RFORM = Form::BINARY, RATTR = RANDOMISED | RPREFIX;
// L and R give an element the left or right side's form and attributes; the rows then expect
// either NUMBER with masked attributes or one side's full pair.
element L(element e) { return withform(e, LFORM, LATTR); }
element R(element e) { return withform(e, RFORM, RATTR); }

// Says which operand is pushed as a one-element scalar: in twoarrays both are two-element vectors,
// in rightsingle the right one is a scalar, and in leftsingle the left one is.
enum class shape { twoarrays, rightsingle, leftsingle };

constexpr double UNCOUNTED = -1; // the numeric routines count for themselves

// One expected outcome of a word on a pushed pair: the result's element type, its components (one
// for a real, two for a complex), and the form, attributes and flop figure that every result
// element must carry.
struct row {
    const char *what;
    dyadicfunction f;
    shape k;
    element left, right;
    int32_t type;
    std::vector<double> value;
    uint16_t form, attributes;
    double flops; // per element
};

// DyadicStack provides sp and call. This fixture also releases the #CT slot on teardown, because
// the tolerance test replaces it.
class PowerLog : public DyadicStack {
  protected:
    void TearDown() override {
        DyadicStack::TearDown();
        // Runs after the base teardown and drops whatever scalar quadblock[QUAD_CT] holds at the
        // end, including the last one the tolerance test assigned.
        dereferencepoint(&quadblock[QUAD_CT]);
    }

    // Pushes the pair in the given case: an array holds the element twice,
    // the second copy with references of its own (an octonion's block).
    void operands(shape k, const element &l, const element &r) {
        auto twice = [](const element &e) {
            point p = vectorof({e, e});
            referencedataelems(&elems(&p)[1], 1);
            return p;
        };
        *++sp = k == shape::leftsingle ? scalar(l) : twice(l);
        *++sp = k == shape::rightsingle ? scalar(r) : twice(r);
    }

    // Each row in its case: every element of the result, its flags and its count.
    void checkrows(const std::vector<row> &rows) {
        // Rows share one stack. Each row pushes its pair, calls the word, checks the result and
        // pops it, so the next row starts at the same sp.
        for (const row &r : rows) {
            SCOPED_TRACE(r.what);
            operands(r.k, r.left, r.right);
            // The call must consume both operands and leave exactly one point, the result, in the
            // slot the left operand held.
            point *left = sp - 1;
            ASSERT_TRUE(call(r.f));
            ASSERT_EQ(sp, left);
            // At least one side is always a two-element vector, so the result has two elements and
            // both copies are checked, including the one with its own references.
            for (uint32_t i = 0; i < sp->elements; i++) {
                const element &e = elems(sp)[i];
                EXPECT_EQ(e.element_type, r.type);
                std::vector<double> got = componentsof(e);
                ASSERT_EQ(got.size(), r.value.size());
                for (size_t c = 0; c < got.size(); c++) {
                    // NaN never compares equal, so it only has to come back as NaN. An infinity
                    // must match exactly. Finite values are allowed a relative 1e-12 with a floor
                    // of 1: 1024 allows 1.024e-9, and 0.5 allows 1e-12.
                    if (std::isnan(r.value[c]))
                        EXPECT_TRUE(std::isnan(got[c])) << c;
                    else if (std::isinf(r.value[c]))
                        EXPECT_EQ(got[c], r.value[c]) << c;
                    else
                        EXPECT_NEAR(got[c], r.value[c], 1e-12 * std::max(1.0, std::fabs(r.value[c]))) << c;
                }
                // NUMBER rows show the result converted, with the side's attributes masked; kept
                // rows show one side's own form and attributes passed through unchanged.
                EXPECT_EQ(e.form, r.form);
                EXPECT_EQ(e.attributes, r.attributes);
            }
            // every element flagged by its type, a complex with a zero imaginary part too
            EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), hasbit(r.type));
            // For counted rows the total is twice the per-element figure plus one more, since the
            // result has two elements: 9 gives 19, and 0 gives 1.
            if (r.flops != UNCOUNTED) {
                EXPECT_EQ(from_coprocessor[0].opflops, 1 + 2 * r.flops);
            }
            dereferencepoint(sp--);
        }
    }
};

constexpr uint16_t N = Form::NUMBER;
// The masks give the attributes that rows converted to NUMBER expect; rows that keep a form expect
// LATTR or RATTR whole.
constexpr uint16_t LNUM = LATTR & 0x3eff, RNUM = RATTR & 0x3eff; // "NUMBER" rows' attributes
// Read left then right, A is an array operand and S a single one.
const shape AA = shape::twoarrays, AS = shape::rightsingle, SA = shape::leftsingle;

TEST_F(PowerLog, EveryRowOfPower) {
    const element i0i1 = cmplx(0, 1), one1 = cmplx(1, 1);
    // Since 8^1.5 is cube, the rows expect (-8)^1.5 as the pure imaginary 0 - cube·i.
    const double cube = std::exp(1.5 * std::log(8.0)); // of -8 to the 1.5
    // The flop figure is per element. It is 0 in several right-single rows and in exact cases such
    // as 2^10, while a negative base with a fraction costs 9 and i^i costs 18.
    std::vector<row> rows = {
        {"2^10 exactly", power, AA, L(integer(2)), R(integer(10)), ET::REAL, {1024}, N, LNUM, 0},
        {"2^-1 exactly", power, AS, L(integer(2)), R(integer(-1)), ET::REAL, {0.5}, N, RNUM, 0},
        {"2^31 by pow", power, AA, L(integer(2)), R(integer(31)), ET::REAL, {2147483648.0}, N, LNUM, 1},
        {"int^int", power, AA, L(integer(3)), R(integer(2)), ET::REAL, {9}, N, LNUM, 1},
        {"int^int, right single", power, AS, L(integer(3)), R(integer(2)), ET::REAL, {9}, N, RNUM, 0},
        {"int^int, left single", power, SA, L(integer(3)), R(integer(2)), ET::REAL, {9}, N, LNUM, 1},
        {"real^int", power, AA, L(real(2.5)), R(integer(2)), ET::REAL, {6.25}, N, LNUM, 1},
        {"real^int, right single: kept", power, AS, L(real(2.5)), R(integer(2)), ET::REAL, {6.25}, LFORM, LATTR, 0},
        {"real^int, left single", power, SA, L(real(2.5)), R(integer(2)), ET::REAL, {6.25}, N, LNUM, 1},
        {"int^real by the square root", power, AA, L(integer(4)), R(real(0.5)), ET::REAL, {2}, N, LNUM, 1},
        {"int^real, right single: kept", power, AS, L(integer(4)), R(real(0.5)), ET::REAL, {2}, LFORM, LATTR, 0},
        {"negative int^fraction: complex",
         power,
         AA,
         L(integer(-8)),
         R(real(1.5)),
         ET::COMPLEX,
         {0, -cube},
         N,
         LNUM,
         9},
        {"negative int^fraction, right single",
         power,
         AS,
         L(integer(-8)),
         R(real(1.5)),
         ET::COMPLEX,
         {0, -cube},
         LFORM,
         LATTR,
         9},
        {"negative base^integral real: real", power, AA, L(integer(-8)), R(real(2.0)), ET::REAL, {64}, N, LNUM, 1},
        {"real^real: kept", power, AA, L(real(2.25)), R(real(0.5)), ET::REAL, {1.5}, LFORM, LATTR, 1},
        {"real^real, left single: kept", power, SA, L(real(2.25)), R(real(0.5)), ET::REAL, {1.5}, RFORM, RATTR, 1},
        {"real^real, right single", power, AS, L(real(2.25)), R(real(0.5)), ET::REAL, {1.5}, LFORM, LATTR, 0},
        {"cube root of a negative real", power, AS, L(real(-8)), R(real(1.0 / 3.0)), ET::REAL, {-2}, LFORM, LATTR, 0},
        {"complex^int, the sine flushed", power, AA, L(i0i1), R(integer(2)), ET::COMPLEX, {-1, 0}, LFORM, LATTR, 14},
        {"complex^real",
         power,
         SA,
         L(one1),
         R(real(0.5)),
         ET::COMPLEX,
         {std::sqrt(std::sqrt(2.0)) * std::cos(M_PI / 8), std::sqrt(std::sqrt(2.0)) * std::sin(M_PI / 8)},
         RFORM,
         RATTR,
         14},
        {"int^complex",
         power,
         AA,
         L(integer(2)),
         R(one1),
         ET::COMPLEX,
         {2 * std::cos(std::log(2.0)), 2 * std::sin(std::log(2.0))},
         LFORM,
         LATTR,
         8},
        {"negative int^complex: NaN",
         power,
         AS,
         L(integer(-2)),
         R(cmplx(1, 0)),
         ET::COMPLEX,
         {NAN, NAN},
         LFORM,
         LATTR,
         8},
        {"complex^complex: i^i", power, AA, L(i0i1), R(i0i1), ET::COMPLEX, {std::exp(-M_PI / 2), 0}, LFORM, LATTR, 18},
    };
    checkrows(rows);
}

TEST_F(PowerLog, EveryRowOfLogarithm) {
    const double l2 = std::log(2.0);
    // log(1+i) is log 2 / 2 + i·π/4, so the denominator is its squared modulus and q is minus the
    // imaginary part of its reciprocal.
    const double q = (M_PI / 4) / (l2 * l2 / 4 + M_PI * M_PI / 16); // 1 over log(1 + i), its parts
    // The left operand is the argument and the right one the base. 8 log 2 gives 3. Base 1 divides
    // log 2 by log 1 = 0, giving +infinity. 2 log (1+i) is l2 / log(1+i), and i log -i is
    // (iπ/2)/(-iπ/2) = -1.
    std::vector<row> rows = {
        {"int log int: kept", logarithm, AA, L(integer(8)), R(integer(2)), ET::REAL, {3}, LFORM, LATTR, 3},
        {"int log int, left single: kept", logarithm, SA, L(integer(8)), R(integer(2)), ET::REAL, {3}, RFORM, RATTR, 3},
        {"base 1: IEEE", logarithm, AS, L(real(2)), R(integer(1)), ET::REAL, {INFINITY}, LFORM, LATTR, 3},
        {"complex log real", logarithm, AA, L(cmplx(-1, 0)), R(real(M_E)), ET::COMPLEX, {0, M_PI}, LFORM, LATTR, 15},
        {"real log complex",
         logarithm,
         AS,
         L(integer(2)),
         R(cmplx(1, 1)),
         ET::COMPLEX,
         {l2 * (l2 / 2) / (l2 * l2 / 4 + M_PI * M_PI / 16), -l2 * q},
         LFORM,
         LATTR,
         13},
        {"complex log complex", logarithm, SA, L(cmplx(0, 1)), R(cmplx(0, -1)), ET::COMPLEX, {-1, 0}, RFORM, RATTR, 25},
    };
    checkrows(rows);
}

TEST_F(PowerLog, EveryRowOfBinomial) {
    double c[2];
    const double k[2] = {1, 1}, n[2] = {3, 0};
    // The expected (1+i) over 3 comes from the complex routine at zero tolerance, which the
    // default #CT of the fixture is taken to match for these rows.
    binomC(k, n, c, 0);
    // The left operand is the lower index: 2 over 4 gives 6. For 2 over 4+i the product
    // (4+i)(3+i)/2 gives 5.5+3.5i, and (1+i) over (2+i) gives 2+i.
    std::vector<row> rows = {
        {"int over int", binomial, AA, L(integer(2)), R(integer(4)), ET::REAL, {6}, N, 0, 0},
        {"real over int", binomial, SA, L(real(0.5)), R(integer(2)), ET::REAL, {binom(0.5, 2)}, N, 0, 0},
        {"complex over int: kept",
         binomial,
         AA,
         L(cmplx(1, 1)),
         R(integer(3)),
         ET::COMPLEX,
         {c[0], c[1]},
         LFORM,
         LATTR,
         UNCOUNTED},
        {"complex over int, left single",
         binomial,
         SA,
         L(cmplx(1, 1)),
         R(integer(3)),
         ET::COMPLEX,
         {c[0], c[1]},
         N,
         0,
         UNCOUNTED},
        {"int over complex, right single: kept",
         binomial,
         AS,
         L(integer(2)),
         R(cmplx(4, 1)),
         ET::COMPLEX,
         {5.5, 3.5},
         LFORM,
         LATTR,
         UNCOUNTED},
        {"complex over complex", binomial, AA, L(cmplx(1, 1)), R(cmplx(2, 1)), ET::COMPLEX, {2, 1}, N, 0, UNCOUNTED},
        {"complex over complex, right single: kept",
         binomial,
         AS,
         L(cmplx(1, 1)),
         R(cmplx(2, 1)),
         ET::COMPLEX,
         {2, 1},
         LFORM,
         LATTR,
         UNCOUNTED},
    };
    checkrows(rows);
}

TEST_F(PowerLog, HypercomplexOperandsAreRefused) {
    struct refusal {
        const char *what;
        dyadicfunction f;
        shape k;
        element left, right;
        const char *text;
    };
    const char *R994 = "994 - implementation restriction.";
    const char *R162 = "162 - Incompatible data types for the dyadic operator.";
    // The message depends on the case as well as the types. Quaternion ^ real gives 162 with two
    // arrays but 994 with a single right operand, and int ^ quaternion gives 162 or 994 in the
    // same way.
    const refusal cases[] = {
        {"quaternion ^ int, two arrays", power, AA, quat(1, 2, 3, 4), integer(2), R994},
        {"quaternion ^ real, two arrays", power, AA, quat(1, 2, 3, 4), real(0.5), R162},
        {"quaternion ^ complex, two arrays", power, AA, quat(1, 2, 3, 4), cmplx(1, 1), R162},
        {"int ^ quaternion, two arrays", power, AA, integer(2), quat(1, 2, 3, 4), R162},
        {"quaternion ^ real, right single", power, AS, quat(1, 2, 3, 4), real(0.5), R994},
        {"int ^ quaternion, left single", power, SA, integer(2), quat(1, 2, 3, 4), R994},
        {"octonion log int, two arrays", logarithm, AA, octo({1, 2}), integer(2), R994},
        {"int log octonion, two arrays", logarithm, AA, integer(2), octo({1, 2}), R162},
        {"complex over quaternion, right single", binomial, AS, cmplx(1, 1), quat(1, 2, 3, 4), R994},
        {"real over quaternion, two arrays", binomial, AA, real(2), quat(1, 2, 3, 4), R162},
    };
    for (const refusal &k : cases) {
        SCOPED_TRACE(k.what);
        operands(k.k, k.left, k.right);
        // A refused call must leave the stack as it found it, with both operands still on top.
        point *top = sp;
        EXPECT_FALSE(call(k.f));
        EXPECT_NE(report.find(k.text), std::string::npos) << report;
        EXPECT_EQ(sp, top); // both operands stay, each owning what it holds
        // Because the refused word leaves both operands in place, the test pops and releases them
        // here.
        dereferencepoint(sp--);
        dereferencepoint(sp--);
    }
}

// BINOMIAL hands "#CT" to the complex factorials: near a pole of the gamma
// function the coefficient follows the tolerance; a real one does not.
TEST_F(PowerLog, BinomialPassesTheComparisonTolerance) {
    // The coefficient's top argument is -1 + 1e-9i, which lies next to the gamma function's pole
    // at -1. There, the two tolerances tried below lead to different values.
    const double k[2] = {-1, 1e-9}, n[2] = {2, 0};
    std::vector<std::vector<double>> seen;
    for (double tolerance : {1e-15, 1e-6}) {
        SCOPED_TRACE(tolerance);
        // The previous scalar in #CT is released before being overwritten; TearDown releases the
        // last one.
        dereferencepoint(&quadblock[QUAD_CT]);
        quadblock[QUAD_CT] = scalar(real(tolerance));
        double expected[2];
        // The expected value is computed at the same tolerance, and the word's components must
        // then match it bit for bit.
        binomC(k, n, expected, tolerance);
        operands(AS, cmplx(k[0], k[1]), integer(2));
        ASSERT_TRUE(call(binomial));
        seen.push_back(componentsof(elems(sp)[0]));
        EXPECT_EQ(seen.back(), (std::vector<double>{expected[0], expected[1]}));
        dereferencepoint(sp--);
        // A real coefficient gives 6 at either tolerance, so the setting has no effect on the real
        // path.
        operands(AS, integer(2), integer(4));
        ASSERT_TRUE(call(binomial));
        EXPECT_EQ(elems(sp)[0].value.real, 6);
        dereferencepoint(sp--);
    }
    // Different results under the two tolerances show that BINOMIAL really passed #CT on to the
    // complex routine.
    EXPECT_NE(seen[0], seen[1]);
}

} // namespace

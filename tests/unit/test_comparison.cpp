// The comparisons: the result of every pair of element types, the tolerance
// as "#CT" holds it, and the errors of refused pairs, which depend on the
// element the dispatch reads first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dyadicstack.h"

namespace {

// The comparisons read the tolerance from the quad block.
class Comparison : public DyadicStack {
  protected:
    // Each test starts with a tolerance of 1e-15, so 1 and 1+2^-52 (about 2.2e-16 apart) fall
    // within it while 1 and 1.00001 do not.
    void SetUp() override {
        DyadicStack::SetUp();
        tolerance(real(1e-15));
    }
    void TearDown() override {
        DyadicStack::TearDown();
        // Releases the last value tolerance() stored, after the base teardown, so the test's final
        // #CT scalar is freed once.
        dereferencepoint(&quadblock[QUAD_CT]);
    }

    void tolerance(const element &e) {
        // Releases the value already in the slot before overwriting it, so that calling this once
        // per case in ToleranceAsHeld frees each earlier scalar.
        dereferencepoint(&quadblock[QUAD_CT]);
        quadblock[QUAD_CT] = scalar(e);
    }
};

// One table row: a comparison, its two scalar operands, and the result type, value and flop count
// expected.
struct row {
    const char *what;
    dyadicfunction f;
    element left, right;
    int32_t type; // of the result
    // Compared exactly, so NaN rows expect 0 or 1, never NaN.
    double value;
    double flops; // beyond the call's own 1
};

// Short names for the table; NAN itself is a macro from <cmath>.
constexpr double NAN_ = NAN, INF = INFINITY;

TEST_F(Comparison, EveryPairOfElementTypes) {
    // Builds an octonion with first component e0 and fifth e4 and the rest zero; "octonion l-2"
    // passes e4 = -2.
    const auto O = [](double e0, double e4 = 0) { return octo({e0, 0, 0, 0, e4}); };
    // An integer carrying DEGREES and HIDDEN; the row that uses it expects 2 < 1 to give 0 and, at
    // the attributes check, no attributes on the result.
    element named = integer(1);
    named.attributes = DEGREES | HIDDEN;
    // Shorthand for the result-type column.
    const int32_t I = ET::INTEGER, R = ET::REAL;
    std::vector<row> rows = {
        // characters by unsigned code, integers exactly; neither counts
        {"a < b", less, ascii('a'), ascii('b'), I, 1, 0},
        {"233 < z", less, ascii('\xe9'), ascii('z'), I, 0, 0},
        {"233 > z", greater, ascii('\xe9'), ascii('z'), I, 1, 0},
        {"a <= a", notgreater, ascii('a'), ascii('a'), I, 1, 0},
        {"a >= b", notless, ascii('a'), ascii('b'), I, 0, 0},
        {"a = a", equivalent, ascii('a'), ascii('a'), I, 1, 0},
        {"a # b", notequivalent, ascii('a'), ascii('b'), I, 1, 0},
        {"2 < 2", less, integer(2), named, I, 0, 0},
        {"beyond 2^53, exactly", less, integer((int64_t{1} << 60) + 1), integer((int64_t{1} << 60) + 2), I, 1, 0},
        {"3 = 3", equivalent, integer(3), integer(3), I, 1, 0},
        {"3 # 4", notequivalent, integer(3), integer(4), I, 1, 0},
        // within the tolerance; LESS alone counts its test
        {"1 < 1+2^-52", less, integer(1), real(1.0000000000000002), I, 0, 3},
        {"1 < 1.00001", less, real(1), real(1.00001), I, 1, 3},
        {"1+2^-52 <= 1", notgreater, real(1.0000000000000002), integer(1), I, 1, 0},
        {"1.00001 <= 1", notgreater, real(1.00001), integer(1), I, 0, 0},
        {"1 >= 1+2^-52", notless, integer(1), real(1.0000000000000002), I, 1, 0},
        {"1+2^-52 > 1", greater, real(1.0000000000000002), integer(1), I, 0, 0},
        {"NaN < 1", less, real(NAN_), integer(1), I, 1, 3},
        {"Inf > Inf", greater, real(INF), real(INF), I, 1, 0},
        {"Inf <= Inf", notgreater, real(INF), real(INF), I, 0, 0},
        {"-Inf < 5", less, real(-INF), integer(5), I, 1, 3},
        // signed magnitudes: modulus 4, 8 or 16, sign 3 (2 for zero) or csgn's own
        {"-3+4i < 0", less, cmplx(-3, 4, Form::CARTESIAN, DEGREES), integer(0), I, 1, 4 + 3 + 3},
        {"0-4i >= -4", notless, cmplx(0, -4), integer(-4), I, 1, 4 + 3},
        {"3-4i <= 4.9", notgreater, cmplx(3, -4), real(4.9), I, 0, 4 + 3},
        {"0+0i >= 0+0i", notless, cmplx(0, 0), cmplx(0, 0), I, 1, 2 * (4 + 2)},
        {"0i-1 quaternion < 0", less, quat(0, -1, 0, 0), integer(0), I, 1, 8 + 3 + 3},
        {"quaternion > 1", greater, quat(1, 2, 3, 4), integer(1), I, 1, 8 + 2},
        {"zero octonion > 0", greater, O(0), real(0), I, 0, 16 + 16},
        {"octonion l-2 < -1", less, O(0, -2), integer(-1), I, 1, 16 + 9 + 3},
        {"NaN component < 5", less, cmplx(NAN_, 1), integer(5), I, 1, 4 + 3 + 3},
        // degrees of truth: 1 - d or d below the tolerance, else 0 or 1
        {"1 = 1.0", equivalent, integer(1), real(1), R, 1, 0},
        {"1 = 1+2^-52", equivalent, integer(1), real(1.0000000000000002), R, 1 - 0x1p-52, 0},
        {"1 # 1+2^-52", notequivalent, integer(1), real(1.0000000000000002), R, 0x1p-52, 0},
        {"1.0 = 1.5", equivalent, real(1), real(1.5), R, 0, 0},
        {"1.0 # 1.5", notequivalent, real(1), real(1.5), R, 1, 0},
        {"NaN = NaN", equivalent, real(NAN_), real(NAN_), R, 1, 0},
        {"NaN = 5", equivalent, real(NAN_), real(5), R, 0, 0},
        {"Inf = Inf", equivalent, real(INF), real(INF), R, 1, 0},
        {"Inf = -Inf", equivalent, real(INF), real(-INF), R, 0, 0},
        {"5+0i = 5, by its real view", equivalent, cmplx(5, 0), integer(5), R, 1, 0},
        {"quaternion 5 = 5.0, by its real view", equivalent, quat(5, 0, 0, 0), real(5), R, 1, 0},
        {"3+4i = 5", equivalent, cmplx(3, 4), integer(5), R, 1, 4 + 3},
        {"3+4i = -5", equivalent, cmplx(3, 4), integer(-5), R, 0, 4 + 3},
        {"3+4i = 4+3i", equivalent, cmplx(3, 4), cmplx(4, 3), R, 1, 2 * (4 + 3)},
        {"3+4i # 4+3i", notequivalent, cmplx(3, 4), cmplx(4, 3), R, 0, 2 * (4 + 3)},
        {"octonion = octonion", equivalent, O(2), O(2), R, 1, 2 * (16 + 2)},
        {"NaN+1i = NaN+1i", equivalent, cmplx(NAN_, 1), cmplx(NAN_, 1), R, 1, 0},
        {"NaN+1i = NaN+2i", equivalent, cmplx(NAN_, 1), cmplx(NAN_, 2), R, 0, 0},
        {"1+NaNi # 1+NaNi", notequivalent, cmplx(1, NAN_), cmplx(1, NAN_), R, 0, 0},
    };
    // Every row runs on fresh scalars and pops its result, so each row starts from the same stack
    // depth.
    for (const row &k : rows) {
        SCOPED_TRACE(k.what);
        push(scalar(k.left));
        push(scalar(k.right));
        // After the two pushes, the slot holding the left operand; the result replaces both
        // operands, so sp must end here.
        point *left = sp - 1;
        // ASSERT stops at the first failing call; report holds the text of any error.
        ASSERT_TRUE(call(k.f)) << report;
        ASSERT_EQ(sp, left);
        const element &r = elems(sp)[0];
        EXPECT_EQ(r.element_type, k.type);
        // Order comparisons give BOOLEAN integers; equivalences give LOGICAL reals, e.g. 1 - 2^-52
        // for "1 = 1+2^-52".
        if (k.type == ET::INTEGER) {
            EXPECT_EQ(r.value.integer, k.value);
            EXPECT_EQ(r.form, Form::BOOLEAN);
        } else {
            EXPECT_EQ(r.value.real, k.value);
            EXPECT_EQ(r.form, Form::LOGICAL);
        }
        // Operand attributes such as DEGREES never pass to the result.
        EXPECT_EQ(r.attributes, 0);
        // A single scalar result sets only the flag of its own type, never COMPLEXED.
        EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), hasbit(k.type));
        // The call counts 1 of its own, plus the row's flops: "-3+4i < 0" expects 1 + 4 + 3 + 3 =
        // 11.
        EXPECT_EQ(from_coprocessor[0].opflops, 1 + k.flops);
        dereferencepoint(sp--);
    }
}

// "#CT" is read at every call, whatever number it holds.
TEST_F(Comparison, ToleranceAsHeld) {
    // Sets #CT to ct, then compares two reals under it; only the field that matches the result
    // type is checked.
    struct tcase {
        const char *what;
        // Any element type, including a character, complex, quaternion or octonion, to show which
        // value each is read by.
        element ct;
        dyadicfunction f;
        double left, right;
        int64_t boolean; // for the order comparisons
        double degree;   // for the equivalences
    };
    // Worked case: with #CT integer 1, 1 = 1.25 differs by 0.25, below the tolerance, so the
    // degree is 1 - 0.25 = 0.75.
    std::vector<tcase> cases = {
        {"0: equal reals are not equivalent", real(0), equivalent, 2, 2, 0, 0},
        {"0: and are not equivalent", real(0), notequivalent, 2, 2, 0, 1},
        {"negative: plain less-than", real(-0.5), less, 1.5, 1.6, 1, 0},
        {"negative: equal is not less", real(-0.5), less, 1.5, 1.5, 0, 0},
        {"negative: plain greater-or-equal", real(-0.5), notless, 1.5, 1.5, 1, 0},
        {"integer 10", integer(10), greater, 13, 2, 1, 0},
        {"integer 10, within", integer(10), notgreater, 11, 2, 1, 0},
        {"integer 1, equivalent", integer(1), equivalent, 1, 1.25, 0, 0.75},
        {"complex, by its real part", cmplx(0.5, 7), equivalent, 1, 1.25, 0, 0.75},
        {"a character: the start-up tolerance", ascii('x'), notless, 1, 1 + 0x1p-52, 1, 0},
        {"a quaternion, by its first value slot", quat(0, 0.5, 7, 7), equivalent, 1, 1.25, 0, 0.75},
        {"an octonion, by its first component", octo({0.5, 7, 7, 7, 7, 7, 7, 7}), equivalent, 1, 1.25, 0, 0.75},
    };
    for (const tcase &k : cases) {
        SCOPED_TRACE(k.what);
        // Frees the previous case's #CT before storing this one; TearDown frees the last.
        tolerance(k.ct);
        push(scalar(real(k.left)));
        push(scalar(real(k.right)));
        ASSERT_TRUE(call(k.f)) << report;
        const element &r = elems(sp)[0];
        // Branches on the actual result type, so a case needs no separate flag for which field
        // applies.
        if (r.element_type == ET::INTEGER)
            EXPECT_EQ(r.value.integer, k.boolean);
        else
            EXPECT_EQ(r.value.real, k.degree);
        dereferencepoint(sp--);
    }
}

// Each case pairs element kinds the comparisons refuse; all six functions must fail with the code
// picked by the element the dispatch reads first.
TEST_F(Comparison, RefusedPairsByTheElementReadFirst) {
    // U is a unicode element, A an ascii one, N an integer.
    const element U = unicode(0x263a), A = ascii('a'), N = integer(1);
    // Wraps one element as a scalar point, the "single" operand of the cases.
    const auto single = [](const element &e) { return scalar(e); };
    // The two codes the refusals report; which one a case expects depends only on the element read
    // first.
    constexpr int UNI = 994, INC = 162;
    struct rcase {
        const char *what;
        point left, right;
        int code;
    };
    // Built once and shared by all six functions, so each call pushes extra references to these
    // points.
    std::vector<rcase> cases = {
        {"character and number", vectorof({A, A}), vectorof({N, N}), INC},
        {"number and character, single", single(N), vectorof({A, A}), INC},
        // two arrays, homogeneous: the right element first
        {"unicode, numbers", vectorof({U, U}), vectorof({N, N}), INC},
        {"numbers, unicode", vectorof({N, N}), vectorof({U, U}), UNI},
        {"unicode, characters", vectorof({U, U}), vectorof({A, A}), UNI},
        // exactly one mixed: the other operand's element first
        {"unicode, mixed", vectorof({U, U}), vectorof({N, A}), UNI},
        {"mixed, unicode", vectorof({N, A}), vectorof({U, U}), UNI},
        {"mixed unicode, numbers", vectorof({U, A}), vectorof({N, N}), INC},
        // both mixed: the left element first
        {"mixed unicode, mixed", vectorof({U, A}), vectorof({N, A}), UNI},
        {"mixed, mixed unicode", vectorof({N, A}), vectorof({U, A}), INC},
        {"mixed character, mixed unicode", vectorof({A, N}), vectorof({U, A}), UNI},
        // a single operand, homogeneous: the array's element first
        {"unicode single, numbers", single(U), vectorof({N, N}), INC},
        {"unicode, number single", vectorof({U, U}), single(N), UNI},
        {"characters, unicode single", vectorof({A, A}), single(U), INC},
        {"unicode single, characters", single(U), vectorof({A, A}), INC},
        // a single operand, mixed: the single one first
        {"unicode single, mixed", single(U), vectorof({N, A}), UNI},
        {"mixed, unicode single", vectorof({N, A}), single(U), UNI},
        {"number single, mixed unicode", single(N), vectorof({U, A}), INC},
        {"character single, mixed unicode", single(A), vectorof({U, A}), UNI},
    };
    for (dyadicfunction f : {less, notgreater, equivalent, notless, greater, notequivalent}) {
        for (const rcase &k : cases) {
            SCOPED_TRACE(k.what);
            point l = k.left, r = k.right;
            // The extra references let the pops after each refused call leave the case's own
            // points alive for the next function.
            referencepoint(&l);
            referencepoint(&r);
            push(l);
            push(r);
            // A refused call must leave both operands in place, so sp is unchanged and two pops
            // follow.
            point *top = sp;
            EXPECT_FALSE(call(f));
            EXPECT_EQ(reportedcode(), k.code) << report;
            EXPECT_EQ(sp, top);
            dereferencepoint(sp--);
            dereferencepoint(sp--);
        }
    }
    // Drops the cases' own references once every function has run.
    for (rcase &k : cases) {
        dereferencepoint(&k.left);
        dereferencepoint(&k.right);
    }
}

// NOTEQUIVALENT compares no octonions; EQUIVALENT does.
TEST_F(Comparison, NotequivalentRefusesOctonions) {
    // Each call builds a fresh octonion with components 1 to 8.
    const auto O = [] { return octo({1, 2, 3, 4, 5, 6, 7, 8}); };
    struct ocase {
        const char *what;
        point left, right;
        int code;
    };
    // As in the test above, the expected code follows the element the dispatch reads first.
    std::vector<ocase> cases = {
        {"octonions, integers", vectorof({O(), O()}), vectorof({integer(1), integer(1)}), 994},
        {"octonions, reals", vectorof({O(), O()}), vectorof({real(1), real(1)}), 162},
        {"integers, octonions", vectorof({integer(1), integer(1)}), vectorof({O(), O()}), 162},
        {"octonions, integer single", vectorof({O(), O()}), scalar(integer(1)), 994},
        {"real single, octonions", scalar(real(1)), vectorof({O(), O()}), 994},
        {"mixed octonions, reals", vectorof({O(), integer(1)}), vectorof({real(1), real(1)}), 994},
    };
    for (ocase &k : cases) {
        SCOPED_TRACE(k.what);
        // Extra references keep the case's points alive through the refused call and its two pops,
        // for the equivalent call that follows.
        point l = k.left, r = k.right;
        referencepoint(&l);
        referencepoint(&r);
        push(l);
        push(r);
        EXPECT_FALSE(call(notequivalent));
        EXPECT_EQ(reportedcode(), k.code) << report;
        dereferencepoint(sp--);
        dereferencepoint(sp--);
        // Pushes the case's own references: the successful call replaces both operands with its
        // result, so the single pop releases everything and no release loop follows.
        push(k.left);
        push(k.right);
        // The same pair that notequivalent refused must succeed here.
        EXPECT_TRUE(call(equivalent)) << report;
        dereferencepoint(sp--);
    }
}

} // namespace

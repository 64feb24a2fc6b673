// MULTIPLY and DIVIDE through the dispatcher: every pair of element types with
// its value, form, attributes and floating-point count; the zero and NaN
// rules; where the attributes come from; octonion component blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dyadicstack.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

using Products = DyadicStack;

// Short names for the forms used in the row tables.
const uint16_t N = Form::NUMBER, C = Form::CARTESIAN, P = Form::POLAR, B = Form::BOOLEAN;

// Builds an octonion element from eight components.
element O(std::initializer_list<double> c) { return octo(c); }

// Two scalars: the right one's block receives the result, so a result that
// keeps its form and attributes keeps the right operand's.
TEST_F(Products, EveryPairOfMultiply) {
    // Worked values in the rows: 46341² = 2147488281 is above 2147483647, so the product becomes a
    // real. -65536·32768 = -2147483648 exactly, yet that is a real too. The Hamilton product of
    // 1,2,3,4 and 5,6,7,8 is -60,12,30,24. In "i*i", the left's CARTESIAN form and DEGREES survive
    // while HIDDEN is dropped. In the first BOOLEAN integer row, the result is a NUMBER with
    // RPREFIX removed from the right's attributes.
    const std::vector<pairrow> rows = {
        {"int*int", multiply, integer(6), integer(7), ET::INTEGER, {42}, N, 0, 0},
        {"int*int at the limit", multiply, integer(-2147483647), integer(1), ET::INTEGER, {-2147483647}, N, 0, 0},
        {"int*int past the limit", multiply, integer(46341), integer(46341), ET::REAL, {2147488281.0}, N, 0, 1},
        {"exactly -2^31 is a real", multiply, integer(-65536), integer(32768), ET::REAL, {-2147483648.0}, N, 0, 1},
        {"int*int: a NUMBER, the source's attributes less RPREFIX",
         multiply,
         withform(integer(1), B),
         withform(integer(1), B, RANDOMISED | RPREFIX),
         ET::INTEGER,
         {1},
         N,
         RANDOMISED,
         0},
        {"real*int", multiply, real(1.5), integer(2), ET::REAL, {3}, N, 0, 1},
        {"int*real", multiply, integer(-2), real(INF), ET::REAL, {-INF}, N, 0, 1},
        {"real*0", multiply, real(2.5), integer(0), ET::REAL, {0}, N, 0, 1},
        {"0*infinity", multiply, real(0), real(INF), ET::REAL, {0}, N, 0, 1},
        {"character*1", multiply, ascii('a'), integer(1), ET::ASCII, {'a'}, N, 0, 0},
        {"0*character", multiply, integer(0), ascii('a', Form::BINARY), ET::ASCII, {' '}, Form::BINARY, 0, 0},
        {"complex*int", multiply, cmplx(1, 2, C, DEGREES), integer(3), ET::COMPLEX, {3, 6}, C, DEGREES, 2},
        {"real*complex", multiply, real(0.5), cmplx(2, 4, P, RPREFIX), ET::COMPLEX, {1, 2}, P, RPREFIX, 2},
        {"i*i", multiply, cmplx(0, 1, C, DEGREES | HIDDEN), cmplx(0, 1, P), ET::COMPLEX, {-1, 0}, C, DEGREES, 6},
        {"real complexes", multiply, cmplx(2, 0), cmplx(3, 0), ET::COMPLEX, {6, 0}, N, 0, 1},
        {"one real complex", multiply, cmplx(2, 0), cmplx(3, 1), ET::COMPLEX, {6, 2}, N, 0, 2},
        {"the other real complex", multiply, cmplx(2, 1), cmplx(3, 0), ET::COMPLEX, {6, 3}, N, 0, 2},
        {"NaN part replaced", multiply, cmplx(0, 1), cmplx(INF, 1), ET::COMPLEX, {INF, INF}, N, 0, 6},
        {"infinity minus infinity", multiply, cmplx(INF, INF), cmplx(1, 1), ET::COMPLEX, {INF, INF}, N, 0, 6},
        {"quaternion*int",
         multiply,
         quat(1, 2, 3, 4),
         withform(integer(2), B, RANDOMISED),
         ET::QUATERNION,
         {2, 4, 6, 8},
         B,
         RANDOMISED,
         4},
        {"complex*quaternion", multiply, cmplx(1, 2), quat(1, 2, 3, 4), ET::QUATERNION, {-3, 4, -5, 10}, N, 0, 12},
        {"quaternion*complex",
         multiply,
         quat(1, 2, 3, 4),
         cmplx(1, 2, C, DEGREES),
         ET::QUATERNION,
         {-3, 4, 11, -2},
         C,
         DEGREES,
         12},
        {"Hamilton product",
         multiply,
         quat(1, 2, 3, 4),
         withform(quat(5, 6, 7, 8), C, DEGREES),
         ET::QUATERNION,
         {-60, 12, 30, 24},
         N,
         0,
         28},
        {"ij = k, no k parts", multiply, quat(0, 1, 0, 0), quat(0, 0, 1, 0), ET::QUATERNION, {0, 0, 0, 1}, N, 0, 14},
        {"ji = -k", multiply, quat(0, 0, 1, 0), quat(0, 1, 0, 0), ET::QUATERNION, {0, 0, 0, -1}, N, 0, 14},
        {"one k part", multiply, quat(1, 2, 3, 0), quat(1, 1, 1, 1), ET::QUATERNION, {-4, 6, 2, 0}, N, 0, 20},
        {"octonion*int",
         multiply,
         O({1, 2, 3, 4, 5, 6, 7, 8}),
         integer(2),
         ET::OCTONION,
         {2, 4, 6, 8, 10, 12, 14, 16},
         N,
         0,
         8},
        {"real*octonion",
         multiply,
         real(0.5),
         O({2, 4, 6, 8, 10, 12, 14, 16}),
         ET::OCTONION,
         {1, 2, 3, 4, 5, 6, 7, 8},
         N,
         0,
         8},
        {"complex*octonion",
         multiply,
         cmplx(1, 2),
         O({1, 2, 3, 4, 5, 6, 7, 8}),
         ET::OCTONION,
         {-3, 4, -5, 10, -7, 16, 23, -6},
         N,
         0,
         24},
        {"octonion*complex",
         multiply,
         O({1, 2, 3, 4, 5, 6, 7, 8}),
         cmplx(1, 2),
         ET::OCTONION,
         {-3, 4, 11, -2, 17, -4, -9, 22},
         N,
         0,
         26},
        {"quaternion*octonion",
         multiply,
         quat(1, 2, 3, 4),
         O({1, 2, 3, 4, 5, 6, 7, 8}),
         ET::OCTONION,
         {-28, 4, 6, 8, -60, 20, 14, 32},
         N,
         0,
         56},
        {"octonion*quaternion",
         multiply,
         O({1, 2, 3, 4, 5, 6, 7, 8}),
         quat(1, 2, 3, 4),
         ET::OCTONION,
         {-28, 4, 6, 8, 70, -8, 0, -16},
         N,
         0,
         59},
        {"octonion*octonion",
         multiply,
         O({1, 2, 3, 4, 5, 6, 7, 8}),
         O({8, 7, 6, 5, 4, 3, 2, 1}),
         ET::OCTONION,
         {-104, 14, 12, 10, 152, 42, 4, 74},
         N,
         0,
         120},
    };
    for (const pairrow &row : rows) {
        SCOPED_TRACE(row.what);
        push(scalar(row.left));
        push(scalar(row.right));
        // The left operand's slot is where the single result must end up once both operands are
        // consumed.
        point *left = sp - 1;
        ASSERT_TRUE(call(row.f)) << report;
        // Two operands in, one result out: the stack is one point shorter.
        ASSERT_EQ(sp, left);
        const element &r = elems(sp)[0];
        EXPECT_EQ(r.element_type, row.type);
        // Components are compared exactly; none of these rows expects a NaN.
        EXPECT_EQ(componentsof(r), row.value);
        EXPECT_EQ(r.form, row.form);
        EXPECT_EQ(r.attributes, row.attributes);
        // Every row expects the floating-point counter to read one more than the row's own count.
        EXPECT_EQ(flopos, 1 + row.flops);
        EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED | ISSCALAR), ISSCALAR | hasbit(row.type));
        dereferencepoint(sp--);
    }
}

TEST_F(Products, EveryPairOfDivide) {
    // Worked values in the rows: 7/2 gives the real 3.5. -6/3 gives the real -2 although the
    // quotient is whole, while 6/3, 0/-5 and -2147483647/-1 stay integers. 1/4 is 0.25, which
    // cannot keep the divisor's BOOLEAN form, so the result is a NUMBER. In quaternion/quaternion,
    // 1,2,3,4 times 1,1,1,1 is -8,2,6,4, so the quotient q satisfies q·divisor = dividend.
    const std::vector<pairrow> rows = {
        {"6/3", divide, integer(6), integer(3), ET::INTEGER, {2}, N, 0, 0},
        {"7/2", divide, integer(7), integer(2), ET::REAL, {3.5}, N, 0, 1},
        {"-6/3 is a real", divide, integer(-6), integer(3), ET::REAL, {-2}, N, 0, 1},
        {"0/-5 is the integer 0", divide, integer(0), integer(-5), ET::INTEGER, {0}, N, 0, 0},
        {"at the limit", divide, integer(-2147483647), integer(-1), ET::INTEGER, {2147483647}, N, 0, 0},
        {"1/0", divide, integer(1), integer(0), ET::REAL, {INF}, N, 0, 1},
        {"-1/0", divide, integer(-1), integer(0), ET::REAL, {-INF}, N, 0, 1},
        {"the receiving element keeps its form",
         divide,
         withform(integer(1), B),
         withform(integer(1), B, RANDOMISED),
         ET::INTEGER,
         {1},
         B,
         RANDOMISED,
         0},
        {"a kept truth form fits only 0 and 1", divide, real(1), withform(integer(4), B), ET::REAL, {0.25}, N, 0, 1},
        {"complex/int", divide, cmplx(6, 4, C, DEGREES), integer(2), ET::COMPLEX, {3, 2}, C, DEGREES, 2},
        {"int/complex", divide, integer(2), cmplx(0, 1, P, RPREFIX), ET::COMPLEX, {0, -2}, P, RPREFIX, 8},
        {"1/i", divide, cmplx(1, 0, C, DEGREES | HIDDEN), cmplx(0, 1, P), ET::COMPLEX, {0, -1}, C, DEGREES, 7},
        {"i/i", divide, cmplx(0, 1), cmplx(0, 1), ET::COMPLEX, {1, 0}, N, 0, 11},
        {"real complexes", divide, cmplx(6, 0), cmplx(3, 0), ET::COMPLEX, {2, 0}, N, 0, 1},
        {"by a real complex", divide, cmplx(4, 2), cmplx(2, 0), ET::COMPLEX, {2, 1}, N, 0, 5},
        {"quaternion/int", divide, quat(2, 4, 6, 8), integer(2), ET::QUATERNION, {1, 2, 3, 4}, N, 0, 4},
        {"int/quaternion", divide, integer(4), quat(1, 1, 1, 1), ET::QUATERNION, {1, -1, -1, -1}, N, 0, 18},
        {"quaternion/complex", divide, quat(1, 2, 3, 4), cmplx(1, 1), ET::QUATERNION, {1.5, 0.5, -0.5, 3.5}, N, 0, 20},
        {"complex/quaternion",
         divide,
         cmplx(1, 2),
         quat(1, 1, 1, 1),
         ET::QUATERNION,
         {0.75, 0.25, 0.25, -0.75},
         N,
         0,
         26},
        {"quaternion/quaternion",
         divide,
         quat(-8, 2, 6, 4),
         withform(quat(1, 1, 1, 1), C),
         ET::QUATERNION,
         {1, 2, 3, 4},
         N,
         0,
         42},
        {"dividend without k", divide, quat(1, 2, 3, 0), quat(1, 1, 1, 1), ET::QUATERNION, {1.5, -0.5, 1, 0}, N, 0, 34},
        {"divisor without k",
         divide,
         quat(1, 2, 3, 4),
         quat(1, 1, 0, 0),
         ET::QUATERNION,
         {1.5, 0.5, -0.5, 3.5},
         N,
         0,
         31},
        {"j/i = k", divide, quat(0, 0, 1, 0), quat(0, 1, 0, 0), ET::QUATERNION, {0, 0, 0, 1}, N, 0, 26},
        {"i/j = -k", divide, quat(0, 1, 0, 0), quat(0, 0, 1, 0), ET::QUATERNION, {0, 0, 0, -1}, N, 0, 26},
        {"octonion/int",
         divide,
         O({2, 4, 6, 8, 10, 12, 14, 16}),
         integer(2),
         ET::OCTONION,
         {1, 2, 3, 4, 5, 6, 7, 8},
         N,
         0,
         8},
        {"octonion/complex",
         divide,
         O({1, 2, 3, 4, 5, 6, 7, 8}),
         cmplx(1, 1),
         ET::OCTONION,
         {1.5, 0.5, -0.5, 3.5, -0.5, 5.5, 7.5, 0.5},
         N,
         0,
         37},
        {"octonion/quaternion",
         divide,
         O({1, 2, 3, 4, 5, 6, 7, 8}),
         quat(1, 1, 1, 1),
         ET::OCTONION,
         {2.5, 0.5, 0, 1, -4, 2.5, 3.5, 3},
         N,
         0,
         74},
        {"int/octonion",
         divide,
         integer(8),
         O({1, 1, 1, 1, 1, 1, 1, 1}),
         ET::OCTONION,
         {1, -1, -1, -1, -1, -1, -1, -1},
         N,
         0,
         38},
        {"complex/octonion",
         divide,
         cmplx(1, 2),
         O({1, 1, 1, 1, 1, 1, 1, 1}),
         ET::OCTONION,
         {0.375, 0.125, 0.125, -0.375, 0.125, -0.375, -0.375, 0.125},
         N,
         0,
         54},
        {"quaternion/octonion",
         divide,
         quat(1, 2, 3, 4),
         O({1, 1, 1, 1, 1, 1, 1, 1}),
         ET::OCTONION,
         {1.25, 0.25, 0, 0.5, 1, -0.5, -0.25, -0.75},
         N,
         0,
         86},
        {"octonion/octonion",
         divide,
         O({1, 2, 3, 4, 5, 6, 7, 8}),
         O({1, 1, 1, 1, 1, 1, 1, 1}),
         ET::OCTONION,
         {4.5, 0.25, 0.5, 0.75, -1, 0.75, 1.5, 0.75},
         N,
         0,
         150},
    };
    // Unlike multiply, the stack height is not checked here; only the result's value, form,
    // attributes and count are.
    for (const pairrow &row : rows) {
        SCOPED_TRACE(row.what);
        push(scalar(row.left));
        push(scalar(row.right));
        ASSERT_TRUE(call(row.f)) << report;
        const element &r = elems(sp)[0];
        EXPECT_EQ(r.element_type, row.type);
        EXPECT_EQ(componentsof(r), row.value);
        EXPECT_EQ(r.form, row.form);
        EXPECT_EQ(r.attributes, row.attributes);
        EXPECT_EQ(flopos, 1 + row.flops);
        dereferencepoint(sp--);
    }
}

// A zero real product is +0 whatever the signs; quotients of NaNs.
TEST_F(Products, SignedZerosAndNaNs) {
    // Every case must yield a REAL. Where a number is expected, it must be +0 or the exact value,
    // never a negative zero.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct signcase {
        const char *what;
        dyadicfunction f;
        element left, right;
        double expect; // NaN: a NaN
    };
    // Per the cases: 0 times NaN is 0, NaN times 2 is NaN, NaN divided by NaN is 1, and 0/0 is
    // NaN.
    const signcase cases[] = {
        {"-2.5 times 0", multiply, real(-2.5), integer(0), 0.0},
        {"-0.0 times -3", multiply, real(-0.0), integer(-3), 0.0},
        {"0 times NaN", multiply, integer(0), real(nan), 0.0},
        {"NaN times 2", multiply, real(nan), integer(2), nan},
        {"NaN by NaN", divide, real(nan), real(nan), 1.0},
        {"NaN by 2.0", divide, real(nan), real(2.0), nan},
        {"0 by 0", divide, integer(0), integer(0), nan},
    };
    for (const signcase &k : cases) {
        SCOPED_TRACE(k.what);
        push(scalar(k.left));
        push(scalar(k.right));
        ASSERT_TRUE(call(k.f));
        const element &r = elems(sp)[0];
        EXPECT_EQ(r.element_type, ET::REAL);
        if (std::isnan(k.expect)) {
            EXPECT_TRUE(std::isnan(r.value.real));
        } else {
            EXPECT_EQ(r.value.real, k.expect);
            EXPECT_FALSE(std::signbit(r.value.real));
        }
        dereferencepoint(sp--);
    }
}

// The attribute source of an integer product is the single operand, also when
// the array operand's block receives the results.
TEST_F(Products, IntegerAttributesComeFromTheSingleOperand) {
    // Both array elements are BOOLEAN integers with DEGREES, and the scalar is a NUMBER with
    // RANDOMISED. The products 10 and 15 come back in the array's own block with the scalar's form
    // and attributes.
    push(vectorof({withform(integer(2), B, DEGREES), withform(integer(3), B, DEGREES)}));
    element *block = elems(sp);
    push(scalar(withform(integer(5), N, RANDOMISED)));
    ASSERT_TRUE(call(multiply));
    ASSERT_EQ(elems(sp), block);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(elems(sp)[i].value.integer, 10 + 5 * i);
        EXPECT_EQ(elems(sp)[i].form, N);
        EXPECT_EQ(elems(sp)[i].attributes, RANDOMISED);
    }
}

// An octonion times an integer rewrites the component blocks of a value held
// once; a shared value keeps its blocks and the result gets fresh ones.
TEST_F(Products, OctonionComponentBlocksInPlaceOnlyWhenHeldOnce) {
    // Runs once with the vector held only by the stack and once with `other` as a counted second
    // holder.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "held once");
        push(vectorof({O({1, 2, 3, 4, 5, 6, 7, 8}), O({8, 7, 6, 5, 4, 3, 2, 1})}));
        // The copy counts as a holder only when referencepoint is called on it. In the held-once
        // case it is just an unused copy.
        point other = *sp;
        if (shared)
            referencepoint(&other);
        element *block = elems(sp);
        double *parts = block[0].value.octonion;
        push(scalar(integer(2)));
        ASSERT_TRUE(call(multiply));
        const element &r = elems(sp)[0];
        EXPECT_EQ(componentsof(r), std::vector<double>({2, 4, 6, 8, 10, 12, 14, 16}));
        // The result's component block is the old one exactly when the vector was held once.
        EXPECT_EQ(r.value.octonion == parts, !shared);
        if (shared) {
            // In the shared case, `other` still sees the original 1 in a block that now has a
            // single reference.
            EXPECT_EQ(parts[0], 1);
            EXPECT_EQ(refr(parts), 1);
            dereferencepoint(&other);
        }
        dereferencepoint(sp--);
    }
}

TEST_F(Products, Errors) {
    struct errorcase {
        const char *what;
        dyadicfunction f;
        point left, right;
        const char *message;
    };
    std::vector<errorcase> cases;
    // Per the messages: a character times 2 is refused with 149 and times 1.0 with 162. Unicode
    // and characters in divide get 17.
    cases.push_back({"character times 2", multiply, scalar(ascii('a')), scalar(integer(2)),
                     "149 - characters may be multiplied only by boolean values."});
    cases.push_back({"character times 1.0", multiply, scalar(ascii('a')), scalar(real(1.0)),
                     "162 - Incompatible data types for the dyadic operator."});
    cases.push_back({"two characters", multiply, scalar(ascii('a')), scalar(ascii('b')),
                     "162 - Incompatible data types for the dyadic operator."});
    cases.push_back({"unicode", multiply, scalar(unicode(0x263A)), scalar(integer(1)),
                     "17 - dyadic function arguments are not conformable."});
    cases.push_back({"characters in DIVIDE", divide, scalar(ascii('a')), scalar(integer(1)),
                     "17 - dyadic function arguments are not conformable."});
    // The point's flags still tell an integer, but its element is overwritten with a unicode
    // character. divide meets that type unannounced and refuses it with 994.
    point hidden = scalar(integer(1)); // a unicode element whose flags do not tell it
    elems(&hidden)[0] = unicode(0x263A);
    cases.push_back(
        {"a hidden unicode element", divide, hidden, scalar(integer(1)), "994 - implementation restriction."});
    for (errorcase &k : cases) {
        SCOPED_TRACE(k.what);
        push(k.left);
        push(k.right);
        point *top = sp;
        EXPECT_FALSE(call(k.f));
        EXPECT_NE(report.find(k.message), std::string::npos) << report;
        EXPECT_EQ(sp, top); // the stack as it was: both operands still there
        // Both operands are still on the stack after a refusal, so both are released here.
        dereferencepoint(sp--);
        dereferencepoint(sp--);
    }
}

} // namespace

// MINIMUM and MAXIMUM: which element wins for every kind of pair, with two
// arrays and with single operands, the forms kept, the counts and the
// refused pairs.
#include <cmath>

#include "dyadicstack.h"

namespace {

using MinMax = DyadicStack;

// One NaN shared by every row; since NaN is unequal to itself, the fixture has to compare such
// rows on something other than ==.
const double NAN_ = std::nan("");

// One table row for expectresult: function, operands and expected result, with a single-element
// vector passed as a scalar.
struct winrow {
    const char *what;
    dyadicfunction f;
    std::vector<element> left, right, result; // one element: a scalar
    double flops;                             // beyond the call's 1
};

// A complex order value costs 7 flops here, 0+0i costs 6, and quaternion rows add 8 each plus
// their comparison; the row sums show this.
TEST_F(MinMax, TheWinnerOfEveryPair) {
    const std::vector<winrow> rows = {
        {"characters by code", minimum, {ascii('a')}, {ascii('B')}, {ascii('B')}, 0},
        {"characters by code", maximum, {ascii('a')}, {ascii('B')}, {ascii('a')}, 0},
        {"codes above 127 are large", maximum, {ascii('a')}, {ascii('\xDB')}, {ascii('\xDB')}, 0},
        {"integer and real give a real", minimum, {integer(3)}, {real(2.5)}, {real(2.5)}, 0},
        {"integer and real give a real", maximum, {integer(3)}, {real(2.5)}, {real(3)}, 0},
        {"integers stay integers", maximum, {integer(-4)}, {integer(-9)}, {integer(-4)}, 0},
        {"integers beyond 2^53 compare exactly",
         minimum,
         {integer((int64_t{1} << 60) + 1)},
         {integer(int64_t{1} << 60)},
         {integer(int64_t{1} << 60)},
         0},

        // ties with a complex yield the default: right for two arrays, left for scalars
        {"two arrays, tie", minimum, {integer(2), integer(5)}, {cmplx(2, 0), integer(1)}, {cmplx(2, 0), integer(1)}, 7},
        {"two arrays, tie", maximum, {integer(2), integer(5)}, {cmplx(2, 0), integer(1)}, {cmplx(2, 0), integer(5)}, 7},
        {"scalars, tie", minimum, {integer(2)}, {cmplx(2, 0)}, {integer(2)}, 7},
        {"scalars, tie", maximum, {integer(2)}, {cmplx(2, 0)}, {integer(2)}, 7},

        // a NaN wins on either side, whatever the shapes
        {"two arrays, NaN", minimum, {real(NAN_), real(3)}, {integer(1), integer(1)}, {real(NAN_), real(1)}, 0},
        {"two arrays, NaN", maximum, {real(NAN_), real(3)}, {integer(1), integer(1)}, {real(NAN_), real(3)}, 0},
        {"scalars, NaN", minimum, {real(NAN_)}, {integer(1)}, {real(NAN_)}, 0},
        {"scalars, NaN", maximum, {real(NAN_)}, {integer(1)}, {real(NAN_)}, 0},
        {"scalars, NaN right", maximum, {integer(1)}, {real(NAN_)}, {real(NAN_)}, 0},
        {"left single, NaN", minimum, {real(NAN_)}, {integer(1), integer(2)}, {real(NAN_), real(NAN_)}, 0},
        {"left single, NaN", maximum, {real(NAN_)}, {integer(1), integer(2)}, {real(NAN_), real(NAN_)}, 0},
        {"right single, NaN", minimum, {integer(1), integer(2)}, {real(NAN_)}, {real(NAN_), real(NAN_)}, 0},
        {"right single, NaN", maximum, {integer(1), integer(2)}, {real(NAN_)}, {real(NAN_), real(NAN_)}, 0},
        // ... and so does a NaN order value
        {"two arrays, NaN order value",
         minimum,
         {cmplx(NAN_, 0), integer(0)},
         {integer(1), integer(1)},
         {cmplx(NAN_, 0), integer(0)},
         7},
        {"scalars, NaN order value", minimum, {cmplx(NAN_, 0)}, {integer(1)}, {cmplx(NAN_, 0)}, 7},
        {"scalars, NaN order value", maximum, {integer(1)}, {cmplx(NAN_, 0)}, {cmplx(NAN_, 0)}, 7},
        {"scalars, NaN order value right", minimum, {integer(1)}, {cmplx(NAN_, 0)}, {cmplx(NAN_, 0)}, 7},

        // order values: the modulus signed by the first non-zero component
        {"complex and integer keep their types", minimum, {cmplx(-3, 4)}, {integer(1)}, {cmplx(-3, 4)}, 7},
        {"complex and integer keep their types", maximum, {cmplx(-3, 4)}, {integer(1)}, {integer(1)}, 7},
        {"0+2i is above 1.5", maximum, {cmplx(0, 2)}, {real(1.5)}, {cmplx(0, 2)}, 7},
        {"0+2i is below 3-4i", minimum, {cmplx(0, 2)}, {cmplx(3, -4)}, {cmplx(0, 2)}, 14},
        {"-0-1i is -1", minimum, {cmplx(-0.0, -1)}, {real(-0.5)}, {cmplx(-0.0, -1)}, 7},
        {"0+0i counts 6", maximum, {cmplx(0, 0)}, {integer(-1)}, {cmplx(0, 0)}, 6},
        {"quaternion above 2", minimum, {quat(1, 0, 0, 2)}, {integer(2)}, {integer(2)}, 8 + 2},
        {"quaternion below 3", minimum, {quat(1, 0, 0, 2)}, {integer(3)}, {quat(1, 0, 0, 2)}, 8 + 2},
        {"quaternion signed by its third component",
         minimum,
         {quat(0, 0, -1, 0)},
         {cmplx(0, -0.5)},
         {quat(0, 0, -1, 0)},
         8 + 5 + 7},
        {"quaternion against quaternion",
         minimum,
         {quat(0, 0, 0, 0)},
         {quat(0, 0, 0, 3)},
         {quat(0, 0, 0, 0)},
         (8 + 8) + (8 + 8)},

        // a mixed array against a real: reals and the complex elements that win
        {"mixed left, real single",
         minimum,
         {integer(1), cmplx(5, 0), cmplx(-3, 4)},
         {real(2.5)},
         {real(1), real(2.5), cmplx(-3, 4)},
         14},
    };
    // The trace names the row and tells MINIMUM from MAXIMUM by comparing function pointers.
    for (const winrow &row : rows) {
        SCOPED_TRACE(std::string(row.what) + (row.f == minimum ? " (MINIMUM)" : " (MAXIMUM)"));
        expectresult(row.f, row.left, row.right, row.result, row.flops);
    }
}

// The result element keeps the form and attributes of the element it
// replaces (less NAMED); in a fresh block those of the single operand.
TEST_F(MinMax, FormsAndAttributesAreKept) {
    // The left complex carries CARTESIAN and DEGREES. When integer 0 wins that slot, the result
    // must keep both, while slot 1 keeps NUMBER.
    push(operand({cmplx(1, 1, Form::CARTESIAN, DEGREES), integer(5)}));
    push(scalar(integer(0)));
    ASSERT_TRUE(call(minimum));
    EXPECT_TRUE(sameelement(at(0), integer(0)));
    EXPECT_EQ(at(0).form, Form::CARTESIAN);
    EXPECT_EQ(at(0).attributes, DEGREES);
    EXPECT_EQ(at(1).form, Form::NUMBER);
    // Pops the result so the second case starts from an empty stack.
    dereferencepoint(sp--);

    push(operand({integer(7), integer(9)}));
    push(scalar(cmplx(8, 0, Form::POLAR, RPREFIX | HIDDEN)));
    ASSERT_TRUE(call(maximum, 1)); // a fresh block
    EXPECT_TRUE(sameelement(at(0), cmplx(8, 0)));
    EXPECT_TRUE(sameelement(at(1), integer(9)));
    for (uint32_t i = 0; i < 2; i++) {
        EXPECT_EQ(at(i).form, Form::POLAR);
        // Of RPREFIX | HIDDEN, only RPREFIX survives, in both elements.
        EXPECT_EQ(at(i).attributes, RPREFIX);
    }
    // The fresh block's flags list both the integer and the complex type, and mark it COMPLEXED.
    EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), HASINTEGER | HASCOMPLEX | COMPLEXED);
}

// A pair the function must refuse, and the code it must report. The code depends on types and
// side: a left octonion gives 994 against integers and 162 against reals.
struct refusal {
    const char *what;
    dyadicfunction f;
    std::vector<element> left, right;
    int code;
};

TEST_F(MinMax, RefusedPairsLeaveTheOperands) {
    const std::vector<refusal> rows = {
        {"integer against character", minimum, {integer(1), integer(2)}, {ascii('a'), ascii('b')}, 162},
        {"character against real", maximum, {ascii('a'), ascii('b')}, {real(1), real(2)}, 162},
        {"right unicode", minimum, {integer(1), integer(2)}, {unicode(0x263a), unicode(0x263a)}, 994},
        {"left unicode against ascii", maximum, {unicode(0x263a), unicode(0x263a)}, {ascii('a'), ascii('b')}, 994},
        {"right octonion", minimum, {integer(1), integer(2)}, {octo({1, 2}), octo({3})}, 162},
        {"left octonion against integer", minimum, {octo({1, 2}), octo({3})}, {integer(1), integer(2)}, 994},
        {"left octonion against real", maximum, {octo({1, 2}), octo({3})}, {real(1), real(2)}, 162},
        {"MAXIMUM, left quaternion against integer",
         maximum,
         {quat(1, 2, 3, 4), quat(1, 0, 0, 0)},
         {integer(1), integer(2)},
         994},
        {"MAXIMUM, left quaternion against complex",
         maximum,
         {quat(1, 2, 3, 4), quat(1, 0, 0, 0)},
         {cmplx(1, 0), cmplx(1, 1)},
         162},
        {"MAXIMUM, right quaternion", maximum, {integer(1), integer(2)}, {quat(1, 2, 3, 4), quat(1, 0, 0, 0)}, 162},
        {"at the second position of a mixed array", minimum, {integer(1), ascii('a')}, {integer(0), integer(0)}, 162},
    };
    for (const refusal &row : rows) {
        SCOPED_TRACE(row.what);
        push(operand(row.left));
        push(operand(row.right));
        // Remembered so the test can check that a refused call consumed no operand.
        point *right = sp;
        EXPECT_FALSE(call(row.f));
        EXPECT_EQ(reportedcode(), row.code) << report;
        EXPECT_EQ(sp, right);
        // The right operand must keep its element count, so it is left unaltered by the refusal.
        EXPECT_EQ(sp->elements, row.right.size());
        // Both operands are popped so every row starts on the same stack.
        dereferencepoint(sp--);
        dereferencepoint(sp--);
    }
}

} // namespace

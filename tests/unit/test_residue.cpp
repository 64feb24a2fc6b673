// RESIDUE: the remainder with the divisor's sign for integers, reals and
// complex numbers, a zero divisor giving the dividend, and the refusals.
#include <cmath>

#include "dyadicstack.h"

namespace {

using Residue = DyadicStack;

struct residuerow {
    const char *what;
    std::vector<element> left, right, result; // one element: a scalar
    double flops;                             // beyond the call's 1
};

// Each row is one dyadic call checked by expectresult against its result and flop count. In the
// sign row, -7 by 3 gives -7 - 3 × floor(-7/3) = -7 + 9 = 2, and 7 by -3 gives 7 - (-3)(-3) = -2,
// so the result takes the divisor's sign.
TEST_F(Residue, EveryRow) {
    const double INF = INFINITY;
    const std::vector<residuerow> rows = {
        {"7 by 3", {integer(7)}, {integer(3)}, {integer(1)}, 0},
        {"signs follow the divisor",
         {integer(-7), integer(7), integer(-7), integer(0)},
         {integer(3), integer(-3), integer(-3), integer(5)},
         {integer(2), integer(-2), integer(-1), integer(0)},
         0},
        {"integers beyond 2^53, exactly",
         {integer((int64_t{1} << 62) + 1), integer(INT64_MIN)},
         {integer(3), integer(-1)},
         {integer(2), integer(0)},
         0},
        {"zero divisors give the dividend",
         {integer(5), integer(5), real(-2.5), cmplx(1, 2), integer(4)},
         {integer(0), real(0), real(-0.0), integer(0), cmplx(0, 0)},
         {integer(5), integer(5), real(-2.5), cmplx(1, 2), integer(4)},
         0},
        {"reals",
         {real(-7.5), real(7.5), integer(7)},
         {integer(2), integer(-2), real(2)},
         {real(0.5), real(-0.5), real(1)},
         0},
        {"a quotient beyond 2^52 is its own floor", {real(1e300)}, {integer(3)}, {real(0)}, 0},
        {"infinite dividend", {real(INF)}, {integer(3)}, {real(NAN)}, 0},
        {"complex by an integer", {cmplx(5, 5)}, {integer(3)}, {cmplx(-1, 2)}, 2 + 13},
        {"complex by a complex", {cmplx(7, 3)}, {cmplx(2, 1)}, {cmplx(1, 0)}, 11 + 13},
        {"real by a complex", {real(3)}, {cmplx(0, 2)}, {cmplx(-1, 0)}, 11 + 13},
        {"the imaginary floor raised", {cmplx(0.25, 0.75)}, {integer(1)}, {cmplx(0.25, -0.25)}, 2 + 13},
        {"a NaN product part becomes infinite", {cmplx(1, 0)}, {cmplx(INF, 0)}, {cmplx(-INF, -INF)}, 11 + 13},
        {"integers and reals in one result", {integer(5), integer(7)}, {real(0), real(2)}, {integer(5), real(1)}, 0},
    };
    for (const residuerow &row : rows) {
        // Failures reported inside expectresult carry the row's label, so a failing row can be
        // found in the table.
        SCOPED_TRACE(row.what);
        expectresult(residue, row.left, row.right, row.result, row.flops);
    }
}

// The result's first element keeps the BOOLEAN form of the dividend element it replaces, while its
// value becomes 7 residue 3 = 1.
TEST_F(Residue, KeepsTheFormOfTheReplacedElement) {
    element boolean = integer(7);
    boolean.form = Form::BOOLEAN;
    push(operand({boolean, integer(8)}));
    push(scalar(integer(3)));
    ASSERT_TRUE(call(residue));
    EXPECT_EQ(at(0).form, Form::BOOLEAN);
    EXPECT_EQ(at(0).value.integer, 1);
}

// A refused call must return false, report the row's code, and leave the stack pointer on the
// right operand. The two pops after each row then release both operands, so every row starts from
// the same stack depth.
TEST_F(Residue, HypercomplexIsNotImplementedAndCharactersDoNotConform) {
    struct refusal {
        std::vector<element> left, right;
        int code;
    };
    const std::vector<refusal> rows = {
        {{quat(1, 2, 3, 4)}, {integer(2)}, 994},
        {{integer(2)}, {quat(1, 2, 3, 4)}, 994},
        {{octo({1, 2})}, {cmplx(1, 1)}, 994},
        {{integer(1), integer(2)}, {ascii('a'), ascii('b')}, 17},
    };
    for (const refusal &row : rows) {
        push(operand(row.left));
        push(operand(row.right));
        // This records where the right operand sits after both pushes, so the check below can show
        // that a refusal leaves both operands on the stack.
        point *right = sp;
        EXPECT_FALSE(call(residue));
        EXPECT_EQ(reportedcode(), row.code) << report;
        EXPECT_EQ(sp, right);
        dereferencepoint(sp--);
        dereferencepoint(sp--);
    }
}

} // namespace

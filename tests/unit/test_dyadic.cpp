// The dyadic scalar dispatcher through its first members, ADD and SUBTRACT:
// operands are built on a small stack by hand and the results inspected.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "dyadicstack.h"
#include "wordtable.h"

namespace {

// An array of the given extents, the elements in order.
point array(std::vector<int64_t> shape, const std::vector<element> &es) {
    // Builds the point as a vector first, then overwrites its rank and extents. Only a rank of two
    // or more swaps ISVECTOR for ISARRAY, so array({1, 1}, ...) is flagged an array while a rank-1
    // call keeps the vector flag.
    point p = vectorof(es);
    p.rank = static_cast<int32_t>(shape.size());
    if (p.rank >= 2)
        p.flags = (p.flags & ~ISVECTOR) | ISARRAY;
    // The shape block made by vectorof is given up before the new extents go in, so the point ends
    // up holding only the block of shape.size() entries written below.
    releasefield(p.shape_pointer);
    p.shape_pointer = newelements(shape.size());
    for (size_t a = 0; a < shape.size(); a++)
        p.shape_pointer[a] = integer(shape[a]);
    return p;
}
// An integer vector of the listed values; an empty list gives a vector of no elements, which the
// empty-operand test relies on.
point ints(std::initializer_list<int64_t> vs) {
    std::vector<element> es;
    for (int64_t v : vs)
        es.push_back(integer(v));
    return vectorof(es);
}

using Dyadic = DyadicStack;

// Reports are searched with find, so any text around this message in report does not matter.
constexpr const char *NOTCONFORMABLE = "17 - dyadic function arguments are not conformable.";

// ---- the element rules ------------------------------------------------------

TEST_F(Dyadic, EveryRowOfAddAndSubtract) {
    // Short names for the three forms the rows below expect in their results.
    const uint16_t C = Form::CARTESIAN, P = Form::POLAR, N = Form::NUMBER;
    // O(a) is an octonion whose first component is a and whose other seven are 1 to 7, so a row
    // only has to say what happens to the first component.
    const auto O = [](double a) { return octo({a, 1, 2, 3, 4, 5, 6, 7}); };
    const std::vector<double> o8{1, 2, 3, 4, 5, 6, 7};
    // Each row gives a name, the member, the left and right elements, the expected type, the
    // expected components, form and attributes, and the floating-point operations expected beyond
    // the one every call counts. For example, 2147483647 + 1 leaves the integer range and gives
    // REAL 2147483648 with one extra flop. (2^60 + 1) + (-2^60) gives INTEGER 0 rather than 1,
    // because 2^60 + 1 rounds to 2^60 as a double.
    std::vector<pairrow> rows = {
        {"int+int", add, integer(2), integer(3), ET::INTEGER, {5}, N, 0, 0},
        {"int+int at the limit", add, integer(2147483647), integer(0), ET::INTEGER, {2147483647}, N, 0, 0},
        {"int+int past the limit", add, integer(2147483647), integer(1), ET::REAL, {2147483648.0}, N, 0, 1},
        {"negative past the limit", add, integer(-2147483647), integer(-1), ET::REAL, {-2147483648.0}, N, 0, 1},
        {"int+int beyond 2^53, added as doubles",
         add,
         integer((int64_t{1} << 60) + 1),
         integer(-(int64_t{1} << 60)),
         ET::INTEGER,
         {0},
         N,
         0,
         0},
        {"int+int at 2^53, rounded",
         add,
         integer(int64_t{1} << 53),
         integer(1),
         ET::REAL,
         {9007199254740992.0},
         N,
         0,
         1},
        {"int+real", add, integer(1), real(2.5), ET::REAL, {3.5}, N, 0, 1},
        {"int+complex", add, integer(1), cmplx(2, 3, C, DEGREES | HIDDEN), ET::COMPLEX, {3, 3}, C, DEGREES | HIDDEN, 1},
        {"complex+real", add, cmplx(2, 3, P, RPREFIX), real(0.5), ET::COMPLEX, {2.5, 3}, P, RPREFIX, 1},
        {"complex+complex",
         add,
         cmplx(1, 2, C, HIDDEN | DEGREES),
         cmplx(3, 4, P, RPREFIX),
         ET::COMPLEX,
         {4, 6},
         C,
         DEGREES,
         2},
        {"int+quaternion", add, integer(1), quat(1, 2, 3, 4), ET::QUATERNION, {2, 2, 3, 4}, N, 0, 1},
        {"complex+quaternion", add, cmplx(1, 2, C, DEGREES), quat(1, 2, 3, 4), ET::QUATERNION, {2, 4, 3, 4}, N, 0, 2},
        {"quaternion+complex", add, quat(1, 2, 3, 4), cmplx(1, 2), ET::QUATERNION, {2, 4, 3, 4}, N, 0, 2},
        {"quaternion+quaternion", add, quat(1, 2, 3, 4), quat(1, 1, 1, 1), ET::QUATERNION, {2, 3, 4, 5}, N, 0, 4},
        {"real+octonion", add, real(0.5), O(0), ET::OCTONION, {0.5, 1, 2, 3, 4, 5, 6, 7}, N, 0, 1},
        {"octonion+int", add, O(0), integer(2), ET::OCTONION, {2, 1, 2, 3, 4, 5, 6, 7}, N, 0, 1},
        {"complex+octonion", add, cmplx(1, 1), O(0), ET::OCTONION, {1, 2, 2, 3, 4, 5, 6, 7}, N, 0, 2},
        {"quaternion+octonion", add, quat(1, 1, 1, 1), O(0), ET::OCTONION, {1, 2, 3, 4, 4, 5, 6, 7}, N, 0, 4},
        {"octonion+octonion", add, O(1), O(1), ET::OCTONION, {2, 2, 4, 6, 8, 10, 12, 14}, N, 0, 8},

        {"int-int", subtract, integer(3), integer(5), ET::INTEGER, {-2}, N, 0, 0},
        {"0-2147483647", subtract, integer(0), integer(2147483647), ET::INTEGER, {-2147483647}, N, 0, 0},
        {"-2147483647-1", subtract, integer(-2147483647), integer(1), ET::REAL, {-2147483648.0}, N, 0, 0},
        {"64-bit overflow", subtract, integer(INT64_MIN), integer(1), ET::REAL, {-9223372036854775808.0}, N, 0, 0},
        {"int-real", subtract, integer(3), real(0.5), ET::REAL, {2.5}, N, 0, 0},
        {"complex-int", subtract, cmplx(5, 3, P, DEGREES), integer(2), ET::COMPLEX, {3, 3}, P, DEGREES, 1},
        {"int-complex", subtract, integer(1), cmplx(2, 3, C, RPREFIX), ET::COMPLEX, {-1, -3}, C, RPREFIX, 1},
        {"complex-complex",
         subtract,
         cmplx(5, 5, C, DEGREES | HIDDEN),
         cmplx(1, 2, P),
         ET::COMPLEX,
         {4, 3},
         C,
         DEGREES,
         2},
        {"quaternion-int", subtract, quat(5, 2, 3, 4), integer(1), ET::QUATERNION, {4, 2, 3, 4}, N, 0, 0},
        {"real-quaternion", subtract, real(1), quat(5, 2, 3, 4), ET::QUATERNION, {-4, -2, -3, -4}, N, 0, 0},
        {"quaternion-complex", subtract, quat(5, 2, 3, 4), cmplx(1, 1), ET::QUATERNION, {4, 1, 3, 4}, N, 0, 0},
        {"complex-quaternion", subtract, cmplx(1, 1), quat(5, 2, 3, 4), ET::QUATERNION, {-4, -1, -3, -4}, N, 0, 0},
        {"quaternion-quaternion", subtract, quat(5, 2, 3, 4), quat(1, 1, 1, 1), ET::QUATERNION, {4, 1, 2, 3}, N, 0, 0},
        {"octonion-int", subtract, O(3), integer(1), ET::OCTONION, {2, 1, 2, 3, 4, 5, 6, 7}, N, 0, 1},
        {"octonion-complex", subtract, O(3), cmplx(1, 1), ET::OCTONION, {2, 0, 2, 3, 4, 5, 6, 7}, N, 0, 2},
        {"octonion-quaternion", subtract, O(3), quat(1, 1, 1, 1), ET::OCTONION, {2, 0, 1, 2, 4, 5, 6, 7}, N, 0, 4},
        {"int-octonion", subtract, integer(1), O(3), ET::OCTONION, {-2, -1, -2, -3, -4, -5, -6, -7}, N, 0, 8},
        {"complex-octonion", subtract, cmplx(1, 1), O(3), ET::OCTONION, {-2, 0, -2, -3, -4, -5, -6, -7}, N, 0, 8},
        {"quaternion-octonion",
         subtract,
         quat(1, 1, 1, 1),
         O(3),
         ET::OCTONION,
         {-2, 0, -1, -2, -4, -5, -6, -7},
         N,
         0,
         8},
        {"octonion-octonion", subtract, O(3), O(1), ET::OCTONION, {2, 0, 0, 0, 0, 0, 0, 0}, N, 0, 8},
    };
    // Each row starts from the same stack depth, because the result is dropped at the end of the
    // loop.
    for (const pairrow &row : rows) {
        SCOPED_TRACE(row.what);
        push(scalar(row.left));
        push(scalar(row.right));
        // Two operands go in and one result comes out, so the result must land in the left
        // operand's slot.
        point *left = sp - 1;
        // ASSERT rather than EXPECT: after a refusal the top of the stack holds no result to
        // inspect.
        ASSERT_TRUE(call(row.f));
        ASSERT_EQ(sp, left);
        const element &r = at(sp, 0);
        EXPECT_EQ(r.element_type, row.type);
        EXPECT_EQ(componentsof(r), row.value);
        EXPECT_EQ(r.form, row.form);
        EXPECT_EQ(r.attributes, row.attributes);
        // Every call counts one operation, and the row's figure is added to it. For example,
        // int+int expects 1 and octonion+octonion expects 1 + 8 = 9.
        EXPECT_EQ(from_coprocessor[0].opflops, 1 + row.flops);
        EXPECT_EQ(flopos, 1 + row.flops);
        // A scalar result carries only ISSCALAR and the single type bit of its element, and never
        // COMPLEXED.
        EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED | ISSCALAR), ISSCALAR | hasbit(row.type));
        // Dropping the result brings sp back to where the row began.
        dereferencepoint(sp--);
    }
}

// Two complex arrays whose results go into the right operand's block: ADD
// takes that operand's form, SUBTRACT always the left one's.
TEST_F(Dyadic, ComplexFormFollowsTheReceivingBlockForAddOnly) {
    // The same two operands run through both members, so the only difference checked is which
    // operand's form survives.
    for (dyadicfunction f : {add, subtract}) {
        push(vectorof({cmplx(1, 1, Form::CARTESIAN), cmplx(2, 2, Form::CARTESIAN)}));
        // The extra reference on the left block keeps it from receiving the results, so the right
        // block must take them.
        reference(sp->data_pointer); // held by a record too
        element *shared = elems(sp);
        push(vectorof({cmplx(1, 0, Form::POLAR), cmplx(1, 0, Form::POLAR)}));
        element *right = elems(sp);
        ASSERT_TRUE(call(f));
        // The result is written into the right operand's own element block.
        EXPECT_EQ(elems(sp), right);
        // Element 1 is 2+2i under ADD and 1+2i under SUBTRACT. Its form is POLAR only under ADD.
        EXPECT_EQ(at(sp, 1).form, f == add ? Form::POLAR : Form::CARTESIAN);
        // After the call only the extra reference remains on the left block: the consumed operand
        // has given up its own.
        EXPECT_EQ(refr(shared), 1);
        // The extra reference is given up through a void pointer copy of the block address.
        void *held = shared;
        release(held);
        dereferencepoint(sp--);
    }
}

// ---- storage ----------------------------------------------------------------

TEST_F(Dyadic, SharedVectorGetsAFreshBlockAndStaysUnchanged) {
    push(ints({1, 2, 3}));
    // The operand's element block, which must come through the call unchanged.
    element *constant = elems(sp);
    // With a second reference on the block, ADD may not write into it.
    reference(constant); // the instruction record's reference
    // The shape is referenced as well, because the copy in record below owns both blocks once the
    // operand is consumed.
    reference(sp->shape_pointer);
    // A copy of the point taken before the call; it stands in for the second holder and is
    // released at the end.
    point record = *sp;
    push(scalar(integer(10)));
    ASSERT_TRUE(call(add));
    // Only the result is left on the stack, in slots + 1.
    ASSERT_EQ(sp, slots + 1);
    // The results go to a block of their own, never into the shared one.
    EXPECT_NE(elems(sp), constant);
    for (uint32_t i = 0; i < 3; i++) {
        // Each element is its original plus 10: 11, 12, 13, while the shared block still reads 1,
        // 2, 3.
        EXPECT_EQ(at(sp, i).value.integer, 11 + static_cast<int64_t>(i));
        EXPECT_EQ(constant[i].value.integer, 1 + static_cast<int64_t>(i));
    }
    // The call gave up the operand's reference, leaving only the record's.
    EXPECT_EQ(refr(constant), 1);
    // All three sums stay integers, so only HASINTEGER is set and COMPLEXED is not.
    EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), HASINTEGER);
    // One operation is counted per element of the vector.
    EXPECT_EQ(operations, 3);
    dereferencepoint(&record);
}

// Which block receives ADD's results depends on the operands' shapes, on whether the right one is
// nested, and on the copy flag.
TEST_F(Dyadic, UnsharedBlocksAreReused) {
    struct storagecase {
        const char *what;
        bool leftscalar, rightscalar, rightstructured;
        int8_t copyflag;
        int expect; // 0 fresh, 1 the left block, 2 the right block
    };
    // A vector takes precedence over a scalar, and the left vector over the right one, unless the
    // right one is nested. Copy flag 1 always gives a fresh block.
    const storagecase cases[] = {
        {"vector and scalar", false, true, false, 0, 1},
        {"scalar and vector", true, false, false, 0, 2},
        {"two vectors", false, false, false, 0, 1},
        {"two vectors, the right one nested", false, false, true, 0, 2},
        {"copy flag 1", false, false, false, 1, 0},
    };
    for (const storagecase &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<element> right = {integer(1), integer(2)};
        // A nested second element makes the right vector structured; its first element stays 2 so
        // that element 0 still sums to 11.
        if (k.rightstructured)
            right[1] = subarrayof(ints({5, 6}));
        push(k.leftscalar ? scalar(integer(10)) : ints({10, 20}));
        element *lb = elems(sp);
        push(k.rightscalar ? scalar(integer(1)) : vectorof(right));
        element *rb = elems(sp);
        // The second argument is the copy flag.
        ASSERT_TRUE(call(add, k.copyflag));
        element *got = elems(sp);
        // Which block receives is judged by comparing addresses with those taken before the call.
        if (k.expect == 1)
            EXPECT_EQ(got, lb);
        else if (k.expect == 2)
            EXPECT_EQ(got, rb);
        else
            EXPECT_TRUE(got != lb && got != rb);
        // Whichever block receives holds exactly one reference afterwards.
        EXPECT_EQ(refr(got), 1);
        EXPECT_EQ(sp->rank, 1);
        // 10 + 1 in every case, whichever side was the scalar.
        EXPECT_EQ(at(sp, 0).value.integer, 11);
        dereferencepoint(sp--);
    }
}

TEST_F(Dyadic, OneBlockHeldTwiceIsReusedOnlyWithCopyFlag0) {
    for (int8_t copyflag : {0, 1}) {
        push(ints({1, 2}));
        // A second point on the same blocks; referencepoint gives it its own references, so both
        // stack slots own the block.
        point dup = *sp;
        referencepoint(&dup);
        push(dup); // the value and its duplicate
        element *b = elems(sp);
        ASSERT_TRUE(call(add, copyflag));
        // With copy flag 0 the doubly held block is reused; with 1 a fresh one is taken.
        EXPECT_EQ(elems(sp) == b, copyflag == 0);
        // Element 1 is 2 + 2 = 4, read from the same block as both operands.
        EXPECT_EQ(at(sp, 1).value.integer, 4);
        // The two references the operands held end as one on the result.
        EXPECT_EQ(refr(elems(sp)), 1);
        dereferencepoint(sp--);
    }
}

TEST_F(Dyadic, SharedBlockLeftUnchangedWhenDuplicatedBelow) {
    // (1 2 3) DUPLICATE 10 ADD SWAP: the value below still reads 1 2 3
    push(ints({1, 2, 3}));
    // The duplicate shares the blocks and takes its own references on them, as a stack DUPLICATE
    // would.
    point dup = *sp;
    referencepoint(&dup);
    push(dup);
    push(scalar(integer(10)));
    // The top copy is consumed, but the block is still held by the copy below, so it may not be
    // written.
    ASSERT_TRUE(call(add));
    // The result on top reads 1 + 10.
    EXPECT_EQ(at(sp, 0).value.integer, 11);
    // The value below still reads 1, its original.
    EXPECT_EQ(at(sp - 1, 0).value.integer, 1);
    // The two stack entries no longer share an element block.
    EXPECT_NE(elems(sp), elems(sp - 1));
}

// ---- shapes and conformability ----------------------------------------------

TEST_F(Dyadic, ScalarExtensionShapes) {
    // Each case gives the operands, the rank the result must have, and its shape flags.
    struct shapecase {
        const char *what;
        point left, right;
        int32_t rank;
        uint32_t shapebits;
    };
    std::vector<shapecase> cases;
    cases.push_back({"scalar and scalar", scalar(integer(1)), scalar(integer(2)), 0, ISSCALAR});
    // A scalar against a one-element vector gives rank 1 and keeps the vector's one-element flags.
    cases.push_back({"scalar and one-element vector", scalar(integer(1)), ints({2}), 1, ISONEELEMENT | ISVECTOR});
    cases.push_back({"one-element vector and scalar", ints({1}), scalar(integer(2)), 1, ISONEELEMENT | ISVECTOR});
    // A scalar against a 1-by-1 matrix gives rank 2, so the scalar takes the array's shape.
    cases.push_back(
        {"scalar and 1-by-1 matrix", scalar(integer(1)), array({1, 1}, {integer(2)}), 2, ISONEELEMENT | ISARRAY});
    // A 1-by-1 matrix against a one-element vector also conforms. The ranks differ, but each holds
    // one element, and the result takes the higher rank, 2.
    cases.push_back(
        {"1-by-1 matrix and one-element vector", array({1, 1}, {integer(1)}), ints({2}), 2, ISONEELEMENT | ISARRAY});
    for (shapecase &k : cases) {
        SCOPED_TRACE(k.what);
        // Taken before the push, to check afterwards that the result uses the right operand's
        // shape block.
        element *rightshape = k.right.shape_pointer;
        push(k.left);
        push(k.right);
        ASSERT_TRUE(call(add));
        // One result remains, in slots + 1.
        EXPECT_EQ(sp, slots + 1);
        EXPECT_EQ(sp->rank, k.rank);
        EXPECT_EQ(sp->flags & (ISSCALAR | ISONEELEMENT | ISVECTOR | ISARRAY), k.shapebits);
        // 1 + 2 in every case.
        EXPECT_EQ(at(sp, 0).value.integer, 3);
        // When the left operand was a scalar and the result is not, the result keeps the right
        // operand's shape block and has a depth of at least 1.
        if (k.left.rank == 0 && k.rank > 0) {
            EXPECT_EQ(sp->shape_pointer, rightshape);
            EXPECT_GE(sp->depth, 1);
        }
        dereferencepoint(sp--);
    }
}

TEST_F(Dyadic, NotConformableLeavesTheStackAsItWas) {
    struct badcase {
        const char *what;
        point left, right;
    };
    // A scalar marked with ISADDRESS, which SUBTRACT must refuse like the shape mismatches.
    point address = scalar(integer(1));
    address.flags |= ISADDRESS;
    std::vector<badcase> cases;
    // Both operands hold three elements, but a rank-1 and a rank-2 operand do not conform here.
    cases.push_back({"ranks differ", ints({1, 2, 3}), array({1, 3}, {integer(1), integer(2), integer(3)})});
    // 2-by-3 against 3-by-2: the counts agree at six, but the extents do not.
    cases.push_back({"last axis differs", array({2, 3}, std::vector<element>(6, integer(1))),
                     array({3, 2}, std::vector<element>(6, integer(1)))});
    cases.push_back({"lengths differ", ints({1, 2, 3}), ints({1, 2})});
    // Characters against a number are refused with the same not-conformable text.
    cases.push_back({"characters", vectorof({ascii('a'), ascii('b')}), scalar(integer(1))});
    cases.push_back({"an address", address, scalar(integer(1))});
    for (badcase &k : cases) {
        SCOPED_TRACE(k.what);
        push(k.left);
        push(k.right);
        point *top = sp;
        // Byte copies of both operand points, for comparison after the refused call.
        point before[2] = {sp[-1], sp[0]};
        // SUBTRACT, whose refusal must leave everything in place.
        EXPECT_FALSE(call(subtract));
        EXPECT_NE(report.find(NOTCONFORMABLE), std::string::npos) << report;
        // Neither operand is consumed on refusal.
        EXPECT_EQ(sp, top);
        // Both points are byte-identical to before, so the refused call changed no flag, count or
        // pointer in them.
        EXPECT_EQ(memcmp(before, sp - 1, sizeof before), 0);
        // Both operands are still owned by the stack and are dropped here.
        dereferencepoint(sp--);
        dereferencepoint(sp--);
    }
}

// ---- flags --------------------------------------------------------------------

TEST_F(Dyadic, OverflowMakesAComplexedVectorOfIntegersAndReals) {
    // 2147483647 + 1 and -2147483647 + -1 both leave the integer range, while 1 + 1 stays an
    // integer.
    push(ints({2147483647, 1, -2147483647}));
    push(ints({1, 1, -1}));
    ASSERT_TRUE(call(add));
    // 2147483648 becomes a REAL.
    EXPECT_EQ(at(sp, 0).element_type, ET::REAL);
    EXPECT_EQ(at(sp, 1).element_type, ET::INTEGER);
    // -2147483648 is a REAL too, as in the element rows: it counts as outside the range as well.
    EXPECT_EQ(at(sp, 2).element_type, ET::REAL);
    // Integers and reals in one vector give both type bits plus COMPLEXED.
    EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), HASINTEGER | HASREAL | COMPLEXED);
    // One counted operation for the call plus one for each of the two overflowing elements.
    EXPECT_EQ(flopos, 1 + 2);
}

TEST_F(Dyadic, ProbableFromEitherOperandAndTypeBitsReplaced) {
    // side 0 marks the left vector probable, side 1 the right scalar.
    for (int side = 0; side < 2; side++) {
        push(vectorof({real(1.5), real(2.5)}));
        if (side == 0)
            sp->flags |= ISPROBABLE;
        push(scalar(real(0.5)));
        if (side == 1)
            sp->flags |= ISPROBABLE;
        ASSERT_TRUE(call(add));
        // The result is probable whichever operand carried the flag.
        EXPECT_TRUE(sp->flags & ISPROBABLE);
        EXPECT_EQ(at(sp, 0).element_type, ET::REAL);
        dereferencepoint(sp--);
    }
    // T ADD T: integers of form BOOLEAN give a NUMBER without attributes
    element t = integer(1);
    // A truth value whose attributes are to be dropped by the sum.
    t.form = Form::BOOLEAN;
    t.attributes = RANDOMISED;
    push(scalar(t));
    push(scalar(t));
    ASSERT_TRUE(call(add));
    // 1 + 1 = 2, which is no longer a truth value.
    EXPECT_EQ(at(sp, 0).value.integer, 2);
    // The result's form is NUMBER and none of the operands' attributes survive.
    EXPECT_EQ(at(sp, 0).form, Form::NUMBER);
    EXPECT_EQ(at(sp, 0).attributes, 0);
}

// A vector flagged for one type may hold smaller types after printing
// normalised it in place; every element still follows its own type.
TEST_F(Dyadic, NormalisedElementsOnTheHomogeneousPath) {
    // The vector is flagged for reals, but element 1 is overwritten with an integer without
    // changing the flags.
    push(vectorof({real(1.5), real(2.0)}));
    elems(sp)[1] = integer(2);
    push(scalar(real(1.0)));
    ASSERT_TRUE(call(add));
    // The integer 2 plus the real 1.0 is treated as a REAL sum: 3.0.
    EXPECT_EQ(at(sp, 1).element_type, ET::REAL);
    EXPECT_EQ(at(sp, 1).value.real, 3.0);
}

// The homogeneous path's loops against the per-element path, which COMPLEXED
// on an operand selects without changing the result: for every storage case
// and type pair the two give the same bytes in every element, the same flags
// and the same floating-point count.
TEST_F(Dyadic, HomogeneousLoopsEqualThePerElementPath) {
    // Each type case makes the element at index i for either side.
    struct typecase {
        const char *what;
        std::function<element(int)> left, right;
    };
    // In the first case, odd indices sit just below the integer limit. Against a single operand
    // taken at index 3 some sums pass it: 2147483646 + 3 = 2147483649. So overflow arises only in
    // the single-operand storages.
    const typecase types[] = {
        {"int, int overflowing", [](int i) { return integer(i % 2 ? 2147483647 - i : -i); },
         [](int i) { return integer(i); }},
        {"real, int", [](int i) { return real(i + 0.5); }, [](int i) { return integer(-i); }},
        {"int, complex", [](int i) { return integer(i); },
         [](int i) { return cmplx(i, 1, Form::POLAR, DEGREES | HIDDEN); }},
        {"complex, complex", [](int i) { return cmplx(i, 2, Form::CARTESIAN, RPREFIX | HIDDEN); },
         [](int i) { return cmplx(1, i, Form::POLAR, DEGREES); }},
        {"quaternion, complex", [](int i) { return quat(i, 1, 2, 3); }, [](int i) { return cmplx(i, -1); }},
        {"real, quaternion", [](int i) { return real(-i); }, [](int i) { return quat(1, i, 2, 3); }},
    };
    // The storage case chooses whether each side is a single scalar, whether each side has a
    // second holder, and whether both sides share one block.
    struct storagecase {
        const char *what;
        bool leftsingle, rightsingle, leftheld, rightheld, sameblock;
    };
    // Holding a side with a second reference steers the results to the other block or, with both
    // held, to a fresh one.
    const storagecase storages[] = {
        {"two arrays into the left block", false, false, false, false, false},
        {"two arrays into the right block", false, false, true, false, false},
        {"two arrays into a fresh block", false, false, true, true, false},
        {"one block held twice", false, false, false, false, true},
        {"right single into the left block", false, true, false, false, false},
        {"right single into a fresh block", false, true, true, false, false},
        {"left single into the right block", true, false, false, false, false},
        {"left single into a fresh block", true, false, false, true, false},
    };
    // Seven elements per array operand.
    constexpr int N = 7;
    // A single operand is the scalar of the index-3 element, so it matches one element of the
    // other side's pattern.
    auto operand = [](const std::function<element(int)> &at, bool single) {
        if (single)
            return scalar(at(3));
        std::vector<element> es;
        for (int i = 0; i < N; i++)
            es.push_back(at(i));
        return vectorof(es);
    };
    for (dyadicfunction f : {add, subtract}) {
        for (const typecase &t : types) {
            for (const storagecase &k : storages) {
                SCOPED_TRACE(std::string(f == add ? "ADD " : "SUBTRACT ") + t.what + ", " + k.what);
                std::vector<element> results[2];
                uint32_t flags[2];
                double flopcount[2];
                // Run 0 takes the homogeneous path; run 1 marks the right operand COMPLEXED and so
                // takes the per-element path on the same values.
                for (int mixed : {0, 1}) {
                    // Zeroed points mark sides with no second holder; only those with flags set
                    // are released after the call.
                    point held[2] = {};
                    push(operand(t.left, k.leftsingle));
                    // The copy takes its own references, so the operand's block is held twice
                    // during the call.
                    if (k.leftheld)
                        referencepoint(&(held[0] = *sp));
                    // The right operand is a referenced duplicate of the left, so one block is
                    // held twice.
                    if (k.sameblock) {
                        point dup = *sp;
                        referencepoint(&dup);
                        push(dup);
                    } else {
                        push(operand(t.right, k.rightsingle));
                    }
                    if (k.rightheld)
                        referencepoint(&(held[1] = *sp));
                    // Only the top operand is marked, and only in the second run.
                    sp->flags |= mixed ? COMPLEXED : 0;
                    ASSERT_TRUE(call(f));
                    // The element bytes are copied out before the result is dropped.
                    results[mixed].assign(elems(sp), elems(sp) + sp->elements);
                    flags[mixed] = sp->flags;
                    flopcount[mixed] = from_coprocessor[0].opflops;
                    dereferencepoint(sp--);
                    // Second holders are released only after the result, so the blocks they hold
                    // stay alive through the call.
                    for (point &h : held)
                        if (h.flags)
                            dereferencepoint(&h);
                }
                ASSERT_EQ(results[0].size(), results[1].size());
                for (size_t i = 0; i < results[0].size(); i++)
                    EXPECT_EQ(memcmp(&results[0][i], &results[1][i], sizeof(element)), 0) << "element " << i;
                // Type bits and COMPLEXED must come out the same from both paths.
                EXPECT_EQ(flags[0], flags[1]);
                EXPECT_EQ(flopcount[0], flopcount[1]);
            }
        }
    }
}

// Two scalars take a shorter path than a scalar against a one-element
// array: for every member, every pair of plain numbers and every choice of
// the receiving block, the two give the same element, type bits, counts and
// errors, and an error leaves both operands as they were.
TEST_F(Dyadic, TwoScalarsEqualAScalarAgainstAOneElementArray) {
    // Integers at zero, negative and at the limit, a truth value, reals, a polar complex and a
    // quaternion, tried in every pairing.
    const element values[] = {integer(3),
                              integer(0),
                              integer(-2),
                              integer(2147483647),
                              withform(integer(1), Form::BOOLEAN),
                              real(2.5),
                              real(-0.5),
                              real(0),
                              cmplx(1, 2, Form::POLAR, DEGREES | HIDDEN),
                              quat(1, 0, 2, 0)};
    // The 27 members checked for the two-scalar path.
    const dyadicfunction members[] = {
        add,       subtract,     multiply, divide,     residue,    minimum,   maximum,  power,         logarithm,
        binomial,  and_,         or_,      nand,       nor,        strongand, strongor, strongnand,    strongnor,
        identical, notidentical, less,     notgreater, equivalent, notless,   greater,  notequivalent, circular};
    struct storagecase {
        const char *what;
        bool leftheld, rightheld;
        int8_t copyflag;
    };
    // A second holder on the right steers the results to the left block; holders on both sides
    // force a fresh block; copy flag 1 copies.
    const storagecase storages[] = {{"into the right block", false, false, 0},
                                    {"into the left block", false, true, 0},
                                    {"into a fresh block", true, true, 0},
                                    {"copied", false, false, 1}};
    struct outcome {
        bool returned;
        std::string report;
        element result, left, right;
        uint32_t flags;
        int receiver; // 0 fresh, 1 the left block, 2 the right one
        double opflops, flopos, operations;
    };
    for (size_t f = 0; f < std::size(members); f++) {
        for (const element &l : values) {
            for (const element &r : values) {
                for (const storagecase &k : storages) {
                    SCOPED_TRACE(std::string("member ") + std::to_string(f) + ", types " +
                                 std::to_string(l.element_type) + " and " + std::to_string(r.element_type) + ", " +
                                 k.what);
                    outcome o[2];
                    // Run 0 pushes the left value as a scalar, run 1 as a one-element vector; the
                    // right is always a scalar.
                    for (int array : {0, 1}) {
                        point held[2] = {};
                        push(array ? vectorof({l}) : scalar(l));
                        if (k.leftheld)
                            referencepoint(&(held[0] = *sp));
                        push(scalar(r));
                        if (k.rightheld)
                            referencepoint(&(held[1] = *sp));
                        // Block addresses taken before the call, to tell which block received the
                        // result.
                        element *lb = elems(sp - 1), *rb = elems(sp);
                        // The counters are zeroed so both runs are measured from nothing.
                        from_coprocessor[0].opflops = flopos = operations = 0;
                        outcome &out = o[array];
                        out.returned = call(members[f], k.copyflag);
                        out.report = report;
                        out.opflops = from_coprocessor[0].opflops;
                        out.flopos = flopos;
                        out.operations = operations;
                        if (out.returned) {
                            // The result's single element on top of the stack.
                            out.result = at(0);
                            // Only these flag bits are compared between the two paths; shape flags
                            // necessarily differ.
                            out.flags = sp->flags & (HASTYPES | COMPLEXED | STRUCTURED | ISPROBABLE);
                            // Receiver coding as in outcome: 1 the left block, 2 the right one, 0
                            // fresh.
                            out.receiver = elems(sp) == lb ? 1 : elems(sp) == rb ? 2 : 0;
                            dereferencepoint(sp--);
                        } else {
                            // On failure both operands stay on the stack, so their elements are
                            // read before both are dropped.
                            out.right = at(0);
                            out.left = at(sp - 1, 0);
                            dereferencepoint(sp--);
                            dereferencepoint(sp--);
                        }
                        for (point &h : held)
                            if (h.flags)
                                dereferencepoint(&h);
                    }
                    // Both reports are printed if only one run fails.
                    ASSERT_EQ(o[0].returned, o[1].returned) << o[0].report << o[1].report;
                    EXPECT_EQ(o[0].report, o[1].report);
                    EXPECT_EQ(o[0].opflops, o[1].opflops);
                    EXPECT_EQ(o[0].flopos, o[1].flopos);
                    EXPECT_EQ(o[0].operations, o[1].operations);
                    if (!o[0].returned) {
                        // An error must leave each operand's element byte for byte as the value it
                        // was built from.
                        EXPECT_EQ(memcmp(&o[0].left, &l, sizeof(element)), 0);
                        EXPECT_EQ(memcmp(&o[0].right, &r, sizeof(element)), 0);
                        // A failed pair has no result to compare.
                        continue;
                    }
                    EXPECT_EQ(memcmp(&o[0].result, &o[1].result, sizeof(element)), 0);
                    EXPECT_EQ(o[0].flags, o[1].flags);
                    EXPECT_EQ(o[0].receiver, o[1].receiver);
                }
            }
        }
    }
}

// A NAMED element to be replaced in the middle of a run is prepared by the
// per-element path, and the loop goes on after it.
TEST_F(Dyadic, NamedElementsInsideARunLoseTheirName) {
    // A name owned by the test; the call must drop it from the elements without releasing it.
    char name[] = "x";
    push(ints({1, 2, 3, 4, 5}));
    // Elements 1 and 3 are marked NAMED in the middle of an otherwise plain integer run.
    for (uint32_t i : {1u, 3u}) {
        elems(sp)[i].attributes |= NAMED;
        elems(sp)[i].name = name; // not a scalar's: the name is not the block's to release
    }
    push(scalar(integer(10)));
    ASSERT_TRUE(call(add));
    for (uint32_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        // Every element is its original plus 10, named or not.
        EXPECT_EQ(at(sp, i).value.integer, 11 + static_cast<int64_t>(i));
        // The named elements come out with no attributes and no name.
        EXPECT_EQ(at(sp, i).attributes, 0);
        EXPECT_EQ(at(sp, i).name, nullptr);
    }
    // The named elements add no floating-point operations: only the call's one.
    EXPECT_EQ(from_coprocessor[0].opflops, 1);
}

// An error part way through a fresh block gives up what was computed and
// leaves both operands as they were. The block is large enough to reuse a
// kept mapping, left here holding what would be subarrays, so the part never
// computed must not be read as results.
TEST_F(Dyadic, ErrorInAFreshBlockGivesUpItsPart) {
    constexpr uint32_t N = 50000; // past the size of a block of its own
    // All elements are 4 except element 0, a nested (1 2), and element 2, a nested pair of
    // characters that cannot take the addition.
    std::vector<element> es(N, integer(4));
    es[0] = subarrayof(ints({1, 2}));
    es[2] = subarrayof(vectorof({ascii('a'), ascii('b')}));
    push(vectorof(es));
    // A raw block of the same size is filled with subarray elements that point back at themselves,
    // then released. A later block of this size may therefore start with these bytes.
    void *stale = newrawblock(N * sizeof(element));
    for (uint32_t i = 0; i < N; i++) {
        element &e = static_cast<element *>(stale)[i];
        e.element_type = ET::SUBARRAY;
        e.value.subarray = reinterpret_cast<point *>(&e); // no block at all
    }
    // Given back so that the call's fresh block can be this one.
    release(stale);
    point held = *sp;
    // A second holder on the operand makes the results go to a fresh block rather than the
    // operand's.
    referencepoint(&held); // so that the results go to a fresh block
    element *operand = elems(sp);
    push(scalar(integer(1)));
    // The character subarray at element 2 makes the call fail.
    EXPECT_FALSE(call(add));
    EXPECT_NE(report.find(NOTCONFORMABLE), std::string::npos);
    // The left operand keeps its own block; nothing replaced it.
    EXPECT_EQ(elems(sp - 1), operand);
    // The nested element still reads (1 2): its second entry is 2, not 2 + 1.
    EXPECT_EQ(at(at(sp - 1, 0).value.subarray, 1).value.integer, 2);
    // Element 1 is still 4; the partial result was not written back.
    EXPECT_EQ(at(sp - 1, 1).value.integer, 4);
    dereferencepoint(&held);
}

// ---- octonion component blocks ------------------------------------------------

TEST_F(Dyadic, OctonionBlocksWrittenInPlaceOnlyWhenHeldOnce) {
    // The same two octonions are added with their vector held once, then held a second time.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "unshared");
        // All-ones and all-twos octonions, whose components live in separate component blocks.
        push(vectorof({octo({1, 1, 1, 1, 1, 1, 1, 1}), octo({2, 2, 2, 2, 2, 2, 2, 2})}));
        point keep = *sp;
        // A second holder keeps the component blocks from being written.
        if (shared)
            referencepoint(&keep);
        // Address of the first octonion's component block before the call.
        double *component = at(sp, 0).value.octonion;
        push(scalar(integer(1)));
        ASSERT_TRUE(call(add));
        // The result uses the same component block only when the vector was held once.
        EXPECT_EQ(at(sp, 0).value.octonion == component, !shared);
        // The first component is 1 + 1; the others are untouched, so component 1 stays 1.
        EXPECT_EQ(at(sp, 0).value.octonion[0], 2);
        EXPECT_EQ(at(sp, 0).value.octonion[1], 1);
        // Held once, the original block was overwritten to 2; shared, it still reads 1.
        EXPECT_EQ(component[0], shared ? 1 : 2);
        dereferencepoint(sp--);
        if (shared)
            dereferencepoint(&keep);
    }
}

// ---- nested values -------------------------------------------------------------

TEST_F(Dyadic, NestedElementsByNestingCalls) {
    // ((1 2) 3) ADD 10
    push(vectorof({subarrayof(ints({1, 2})), integer(3)}));
    reference(sp->data_pointer); // shared with a record, which keeps its values
    // The record copies the point; its element references come from referencedataelems below, its
    // shape reference from the next line.
    point record = *sp;
    // References the nested values of both elements, so the record owns what it holds at every
    // level.
    referencedataelems(record.data_pointer, 2);
    reference(record.shape_pointer);
    push(scalar(integer(10)));
    // The nested element is handled by a further call on (1 2) against 10.
    ASSERT_TRUE(call(add));
    // Only the result remains on the stack.
    ASSERT_EQ(sp, slots + 1);
    const element &inner = at(sp, 0);
    ASSERT_EQ(inner.element_type, ET::SUBARRAY);
    // 1 + 10 and 2 + 10 inside the nested level, and 3 + 10 beside it.
    EXPECT_EQ(at(inner.value.subarray, 0).value.integer, 11);
    EXPECT_EQ(at(inner.value.subarray, 1).value.integer, 12);
    EXPECT_EQ(at(sp, 1).value.integer, 13);
    // The result keeps STRUCTURED for its nested element and reports integers only.
    EXPECT_EQ(sp->flags & (STRUCTURED | HASTYPES | COMPLEXED), STRUCTURED | HASINTEGER);
    // Four operations: two for each of the two levels.
    EXPECT_EQ(operations, 2 + 2);
    // The record's nested value still reads 1, so the nested block was not written in place.
    EXPECT_EQ(at(elems(&record)[0].value.subarray, 0).value.integer, 1);
    // Gives up the record's references to every level.
    dereferencepoint(&record);
}

TEST_F(Dyadic, NestedOctonionAndNestedPairs) {
    // (octonion (1 2)) SUBTRACT ((1 1) 1): a scalar octonion meets a nested
    // vector, a nested vector meets an integer
    push(vectorof({octo({8, 7, 6, 5, 4, 3, 2, 1}), subarrayof(ints({1, 2}))}));
    // Marks the left vector as holding an octonion, beside its nested element.
    sp->flags |= HASOCTONION;
    // The right operand ((1 1) 1).
    push(vectorof({subarrayof(ints({1, 1})), integer(1)}));
    // The octonion meets the nested (1 1) and becomes a nested pair of octonions; the nested (1 2)
    // meets the integer 1.
    ASSERT_TRUE(call(subtract));
    const element &first = at(sp, 0);
    ASSERT_EQ(first.element_type, ET::SUBARRAY);
    const point *fp = first.value.subarray;
    // The octonion against the two-element (1 1) gives two elements.
    EXPECT_EQ(fp->elements, 2u);
    EXPECT_EQ(at(fp, 1).element_type, ET::OCTONION);
    // 8 - 1 = 7 for the first component of the second result; the last component keeps its 1.
    EXPECT_EQ(at(fp, 1).value.octonion[0], 7);
    EXPECT_EQ(at(fp, 1).value.octonion[7], 1);
    const point *sec = at(sp, 1).value.subarray;
    // (1 2) - 1 gives (0 1).
    EXPECT_EQ(at(sec, 0).value.integer, 0);
    EXPECT_EQ(at(sec, 1).value.integer, 1);
}

TEST_F(Dyadic, EmptyOperandPassesTheArrayThrough) {
    // An empty vector against a scalar.
    push(ints({}));
    push(scalar(integer(1)));
    ASSERT_TRUE(call(add));
    EXPECT_EQ(sp, slots + 1);
    // The result stays empty: no elements and no type bits, with ISEMPTY set.
    EXPECT_EQ(sp->elements, 0u);
    EXPECT_EQ(sp->flags & HASTYPES, 0u);
    EXPECT_TRUE(sp->flags & ISEMPTY);
    dereferencepoint(sp--);
    // the same through a nesting call: ((1 2) ()) ADD 1
    push(vectorof({subarrayof(ints({1, 2})), subarrayof(ints({}))}));
    push(scalar(integer(1)));
    ASSERT_TRUE(call(add));
    const point *second = at(sp, 1).value.subarray;
    EXPECT_EQ(second->elements, 0u);
    // The empty nested result keeps rank 1.
    EXPECT_EQ(second->rank, 1);
}

// Below an operand held once at every level, beside a single one on which no
// member can fail (on either side), the nested levels are worked in place:
// every point and data block stays, and the value, its flags and the counts
// are those of nesting calls on lent copies (the work when any level is shared).
TEST_F(Dyadic, NestedLevelsHeldOnceGoInPlaceAsNestingCallsWouldWork) {
    using builder = std::function<point()>;
    // Wraps a point as the single nested element of a one-element vector.
    auto enclosed = [](point p) { return vectorof({subarrayof(p)}); };
    // A scalar whose one element is given, with extra flags added to it.
    auto scalarholding = [](const element &e, uint32_t flags) {
        point p = scalar(e);
        p.flags |= flags;
        return p;
    };
    // as ENCLOSE and the scalars holding nested values make them: nested
    // levels are told apart in their flags, and their depths counted
    auto told = [](point p, int16_t depth) {
        p.flags |= ISSTRUCTURE;
        p.depth = depth;
        return p;
    };
    // Each tree builds a fresh nested operand, so every run starts from unshared blocks.
    const std::vector<std::pair<const char *, builder>> trees = {
        {"enclosed four times",
         [&] {
             return enclosed(enclosed(enclosed(enclosed(ints({1, 2})))));
         }},
        {"enclosed as ENCLOSE encloses",
         [&] {
             // A two-deep enclosure held in a structured scalar, the levels given depths 2 and 3
             // going outward.
             point inner = told(scalarholding(subarrayof(told(enclosed(ints({1, 2})), 2)), STRUCTURED), 3);
             // Two more enclosures, with depths 4 and 5.
             return told(enclosed(told(enclosed(inner), 4)), 5);
         }},
        {"levels of several elements",
         [&] {
             // A middle level with a real beside a nested pair.
             point middle = vectorof({real(3), subarrayof(ints({4, 5}))});
             return vectorof({subarrayof(ints({1, 2})), subarrayof(middle), integer(6)});
         }},
        {"a single level holding a number",
         [&] {
             // One nested level holds a single number (5), the other a pair.
             return vectorof({subarrayof(ints({5})), subarrayof(ints({1, 2}))});
         }},
        {"an empty level",
         [&] {
             // One of the nested levels is empty.
             return enclosed(vectorof({subarrayof(ints({1, 2})), subarrayof(ints({}))}));
         }},
        {"integers and reals",
         [&] {
             return enclosed(vectorof({integer(1), real(2.5)}));
         }},
        {"scalars holding a value and a named number",
         [&] { return enclosed(scalarholding(subarrayof(scalarholding(named(real(4), "#X"), 0)), STRUCTURED)); }},
        {"complex numbers",
         [&] {
             // A polar complex beside a real inside one enclosure.
             return enclosed(vectorof({cmplx(1, 2, Form::POLAR, DEGREES), real(1)}));
         }},
    };
    // A truth value with HIDDEN, as a single operand.
    element boolean = integer(1);
    boolean.form = Form::BOOLEAN;
    boolean.attributes = HIDDEN;
    // The single operands set against each tree, from an integer to a quaternion.
    const std::vector<std::pair<const char *, element>> singles = {
        {"an integer", integer(2)},
        {"a hidden truth value", boolean},
        {"a named real", withform(real(0.5), Form::NUMBER, NAMED)}, // named as it is pushed
        {"a complex", cmplx(0.5, -1, Form::CARTESIAN, RPREFIX)},
        {"a quaternion", quat(1, 0, 2, 0)},
    };
    // every level a level deeper than the deepest it holds, as the words make them
    std::function<point(point)> deepened = [&](point p) {
        // Works from the inside out: each nested point is replaced by its deepened self before
        // this level's depth is computed.
        for (uint32_t i = 0; p.data_pointer && i < p.elements; i++)
            if (element &e = elems(&p)[i]; e.element_type == ET::SUBARRAY)
                *e.value.subarray = deepened(*e.value.subarray);
        // A point with no data block counts as having no elements.
        p.depth = depthof(p.rank, elems(&p), p.data_pointer ? p.elements : 0);
        return p;
    };
    // the blocks of every level below p, depth first
    std::function<void(const point *, std::vector<const void *> &)> blocks = [&](const point *p, auto &b) {
        // Collects the address of each nested point and of its data block, level by level, depth
        // first.
        for (uint32_t i = 0; p->data_pointer && i < p->elements; i++)
            if (const point *q = at(p, i).value.subarray; at(p, i).element_type == ET::SUBARRAY) {
                // Both the point and its block must stay for the work to count as in place.
                b.insert(b.end(), {q, q->data_pointer});
                blocks(q, b);
            }
    };
    // two values alike in every field but the addresses of their blocks
    std::function<void(const point &, const point &)> same = [&](const point &a, const point &b) {
        EXPECT_EQ(a.rank, b.rank);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.depth, b.depth);
        EXPECT_EQ(a.modifier, b.modifier);
        EXPECT_EQ(a.first, b.first);
        EXPECT_EQ(a.last, b.last);
        EXPECT_EQ(memcmp(a.spare, b.spare, sizeof a.spare), 0);
        // Both values have a shape block or neither has.
        ASSERT_EQ(a.shape_pointer == nullptr, b.shape_pointer == nullptr);
        for (int32_t k = 0; a.shape_pointer && k < a.rank; k++)
            EXPECT_EQ(a.shape_pointer[k].value.integer, b.shape_pointer[k].value.integer);
        ASSERT_EQ(a.elements, b.elements);
        for (uint32_t i = 0; a.data_pointer && i < a.elements; i++) {
            const element &x = at(&a, i), &y = at(&b, i);
            SCOPED_TRACE(i);
            // Nested elements are compared by form, attributes and their nested values, because
            // their subarray pointers differ between the runs.
            if (x.element_type == ET::SUBARRAY && y.element_type == ET::SUBARRAY) {
                EXPECT_EQ(x.form, y.form);
                EXPECT_EQ(x.attributes, y.attributes);
                same(*x.value.subarray, *y.value.subarray);
            } else {
                // Any other element must match byte for byte.
                EXPECT_EQ(memcmp(&x, &y, sizeof x), 0) << "types " << x.element_type << ", " << y.element_type;
            }
        }
    };
    struct counts {
        double operations, flopos, total, op;
    };
    // A snapshot of the four counters read after a call.
    auto counted = [] {
        return counts{operations, flopos, from_coprocessor[0].totalflops, from_coprocessor[0].opflops};
    };
    // Every member from ADD to NOTEQUIVALENT that has a member record, except CIRCULAR.
    for (int op = Op::ADD; op <= Op::NOTEQUIVALENT; op++) {
        const dyadicmember *m = dyadicmemberof(op);
        if (!m || op == Op::CIRCULAR)
            continue;
        for (const auto &[tree, make] : trees)
            for (const auto &[what, single] : singles)
                for (int variant = 0; variant < 4; variant++) {
                    // the nested operand on the left or the right; the single
                    // one's block held by a record too, or not
                    const bool nestedright = variant & 1, held = variant & 2;
                    SCOPED_TRACE(std::string(wordtable[op].name) + ", " + tree + ", " + what +
                                 (nestedright ? ", on the right" : "") + (held ? ", held" : ""));
                    point results[2];
                    counts got[2];
                    std::string reports[2];
                    // Run 0 has every level held once; run 1 gives the first nested element a
                    // second holder, so the levels below go to nesting calls.
                    for (int shared = 0; shared < 2; shared++) {
                        // Both operands are built anew for each run.
                        point nested = deepened(make()), lone = scalar(single);
                        // A named single gets its own name string, owned by the scalar.
                        if (single.attributes & NAMED)
                            elems(&lone)[0].name = stringdup("#X"); // the scalar's own
                        // The copy shares the first element's nested value; it owns a reference
                        // only in the shared run.
                        element holder = elems(&nested)[0]; // a second holder: the levels below go to nesting calls
                        // Adds the holder's reference to the nested value.
                        if (shared)
                            referencedataelems(&holder, 1);
                        // Records the nested blocks before the call, to compare with the result's
                        // afterwards.
                        std::vector<const void *> before;
                        blocks(&nested, before);
                        push(nestedright ? lone : nested);
                        push(nestedright ? nested : lone);
                        point kept = lone;
                        // The single operand's block is held by kept as well during the call.
                        if (held)
                            referencepoint(&kept);
                        resetmachine();
                        // The member is called through its record.
                        const bool done = call(*m);
                        got[shared] = counted();
                        reports[shared] = report;
                        // The extra references are given up after the call in either outcome.
                        if (held)
                            dereferencepoint(&kept);
                        if (shared)
                            dereferencedataelems(&holder, 1);
                        if (!done) { // refused alike: no work went in place
                            // Both operands are dropped, leaving the stack as the next run expects
                            // it.
                            while (sp > slots)
                                dereferencepoint(sp--);
                            // An empty point marks the refused run.
                            results[shared] = point{};
                            continue;
                        }
                        std::vector<const void *> after;
                        blocks(sp, after);
                        // Block identity is checked only where it is asserted: always when shared,
                        // and for ADD when held once.
                        if (shared || op == Op::ADD) {
                            // Held once, the result's nested points and blocks are exactly those
                            // of before; shared, they differ.
                            EXPECT_EQ(after == before, !shared) << "in place";
                        }
                        // The result is taken off the stack but kept for comparison, and released
                        // only after it.
                        results[shared] = *sp--;
                    }
                    // Both ways give the same report, so a refusal or error is the same either
                    // way.
                    EXPECT_EQ(reports[0], reports[1]);
                    // Passes only if both runs were refused; if one was, neither has a value to
                    // compare.
                    if (!results[0].data_pointer || !results[1].data_pointer) {
                        EXPECT_EQ(results[0].data_pointer, results[1].data_pointer);
                        continue;
                    }
                    // The in-place result equals the one built by nesting calls in every field but
                    // block addresses.
                    same(results[0], results[1]);
                    // The counts match as well, so working in place counts the same work.
                    EXPECT_EQ(got[0].operations, got[1].operations);
                    EXPECT_EQ(got[0].flopos, got[1].flopos);
                    EXPECT_EQ(got[0].total, got[1].total);
                    EXPECT_EQ(got[0].op, got[1].op);
                    // Both results are released only after they were compared.
                    dereferencepoint(&results[0]);
                    dereferencepoint(&results[1]);
                }
    }
}

// A level whose flags tell its nested element only as COMPLEXED is looked
// into too: a shared value there keeps the old way, and keeps its elements.
TEST_F(Dyadic, LevelsBelowAComplexedLevelAreLookedInto) {
    // The same value is run held once and with its nested level given a second holder.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "held once");
        // A middle level holding an integer and a nested pair, its flags saying COMPLEXED instead
        // of STRUCTURED.
        point middle = vectorof({integer(1), subarrayof(ints({2, 3}))});
        middle.flags = (middle.flags & ~STRUCTURED) | COMPLEXED;
        // The middle level is itself enclosed, so it is reached through a nested element.
        push(vectorof({subarrayof(middle)}));
        // The address of the innermost point, to check whether the result reuses it.
        const point *const inner = at(at(sp, 0).value.subarray, 1).value.subarray;
        // A copy of the element holding the innermost pair, usable as a second holder.
        element other = at(at(sp, 0).value.subarray, 1);
        // With the second holder, the innermost pair may not be written in place.
        if (shared)
            referencedataelems(&other, 1);
        push(scalar(integer(10)));
        reference(sp->data_pointer); // held by a record too: the left block receives
        // The record's copy of the scalar, released once the call has returned.
        point kept = *sp;
        ASSERT_TRUE(call(add)) << report;
        dereferencepoint(&kept);
        point *level = at(sp, 0).value.subarray;
        const point *result = at(level, 1).value.subarray;
        // 2 + 10 and 3 + 10 in the innermost pair.
        EXPECT_EQ(at(result, 0).value.integer, 12);
        EXPECT_EQ(at(result, 1).value.integer, 13);
        // The innermost point is reused only when held once.
        EXPECT_EQ(result == inner, !shared) << "in place when held once";
        if (shared) {
            // The second holder still reads the original 2.
            EXPECT_EQ(at(other.value.subarray, 0).value.integer, 2) << "the other holder's value is unchanged";
            // Gives up the reference taken for the second holder.
            dereferencedataelems(&other, 1);
            // the level given up by the old way did not give up what its
            // flags do not tell: its reference goes here
            dereferencedataelems(&other, 1);
        }
        level->flags |= STRUCTURED; // so that dropping it gives up the nested point
        // Drops the result, now that its flags let every nested level be given up.
        dereferencepoint(sp--);
    }
}

// ---- errors ----------------------------------------------------------------------

TEST_F(Dyadic, ErrorInANestingCallLeavesEveryOperandOwned) {
    // 5 ((1 2) 'ab') ADD, then the stack is cleared
    push(scalar(integer(5)));
    // A character pair that cannot take the addition.
    point ab = vectorof({ascii('a'), ascii('b')});
    // The right operand ((1 2) 'ab'), whose second nested element fails.
    push(vectorof({subarrayof(ints({1, 2})), subarrayof(ab)}));
    point *top = sp;
    EXPECT_FALSE(call(add));
    EXPECT_NE(report.find(NOTCONFORMABLE), std::string::npos);
    // Both operands remain on the stack after the error.
    EXPECT_EQ(sp, top);
    // The left scalar 5 is untouched.
    EXPECT_EQ(at(sp - 1, 0).value.integer, 5);
    // the unshared right block received the first result before the error
    EXPECT_EQ(at(at(sp, 0).value.subarray, 0).value.integer, 6);
    // The character level is unchanged.
    EXPECT_EQ(at(at(sp, 1).value.subarray, 0).value.ascii, 'a');
    // and again, the reused block now the left operand's
    push(scalar(integer(1)));
    // A second ADD on the partly written value against 1.
    EXPECT_FALSE(call(add));
    // 6 + 1 = 7: the first nested block was written again before the character pair failed.
    EXPECT_EQ(at(at(sp - 1, 0).value.subarray, 0).value.integer, 7);
    // The second nested level still reads 'a' 'b'.
    EXPECT_EQ(at(at(sp - 1, 1).value.subarray, 1).value.ascii, 'b');
}

TEST_F(Dyadic, IncompatibleAndImpossibleElements) {
    struct errcase {
        const char *what;
        point left, right;
        const char *text;
    };
    // A zeroed element whose type is FILLER.
    element filler{};
    filler.element_type = ET::FILLER;
    // An integer beside a filler in a COMPLEXED vector, a type pair the dispatcher has no rule
    // for.
    point mixedfiller = vectorof({integer(1), filler});
    mixedfiller.flags |= COMPLEXED;
    // A nested element in a vector whose flags do not say it is structured.
    point hidden = vectorof({subarrayof(ints({1})), integer(2)});
    hidden.flags &= ~STRUCTURED; // flags that do not tell the nested element
    // A second, separate operand of the same shape, so each case owns its own blocks.
    point hidden2 = vectorof({subarrayof(ints({1})), integer(2)});
    hidden2.flags &= ~STRUCTURED;
    std::vector<errcase> cases;
    // An integer against the filler gives the incompatible-types report.
    cases.push_back(
        {"a pair not provided", mixedfiller, ints({1, 2}), "162 - Incompatible data types for the dyadic operator."});
    // With a single right operand, the hidden subarray gives the impossible-case report.
    cases.push_back({"hidden subarray, one single", hidden, scalar(integer(1)),
                     "991 - an impossible case occured -- something is not as it should be."});
    // Against another array, the same hidden subarray gives the incompatible-types report instead.
    cases.push_back({"hidden subarray, two arrays", hidden2, ints({1, 2}),
                     "162 - Incompatible data types for the dyadic operator."});
    for (errcase &k : cases) {
        SCOPED_TRACE(k.what);
        push(k.left);
        push(k.right);
        point *top = sp;
        // Each case is refused, and both operands stay where they were.
        EXPECT_FALSE(call(add));
        EXPECT_NE(report.find(k.text), std::string::npos) << report;
        EXPECT_EQ(sp, top);
        sp[-1].flags |= STRUCTURED; // so that dropping it gives up the nested point
        dereferencepoint(sp--);
        dereferencepoint(sp--);
    }
}

TEST_F(Dyadic, NestingBeyondTheStackIsRefused) {
    // A vector whose first element is nested, so the call must go a level deeper.
    push(vectorof({subarrayof(ints({1, 2})), integer(3)}));
    // Pushes the scalar right operand, 1.
    push(scalar(integer(1)));
    stacktop = sp + 1; // room for one more point only
    // The nested level needs more stack room than is left, so the call is refused with the
    // stack-full report.
    EXPECT_FALSE(call(add));
    EXPECT_NE(report.find("806 - stack full."), std::string::npos);
    // Both operands remain on the stack after the refusal.
    EXPECT_EQ(sp, slots + 2);
}

} // namespace

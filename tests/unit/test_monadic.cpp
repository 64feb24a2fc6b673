// The monadic scalar pattern and its members: arguments are built on a small
// stack by hand and the results inspected; and the Boolean rounding and the
// Bernoulli trial that the truth-value members draw through.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "abandonment.h"
#include "capture.h"
#include "coprocessor.h"
#include "elements.h"
#include "exception.h"
#include "globals.h"
#include "machinereset.h"
#include "mathroutines.h"
#include "monadic.h"

namespace {

// The fixture keeps a 16-slot stack whose first slot is never filled: push pre-increments `sp`, so
// `sp == slots` means the stack is empty. Members are run through `call`, which reports whether
// they returned or abandoned. `quadblock` carries the tolerance entry that rounding members read
// and may rewrite.
class Monadic : public ::testing::Test {
  protected:
    // Slot 0 is a floor only: with pre-increment pushes, at most 15 points fit, in slots 1 to 15.
    point slots[16]{};
    point *sp = slots;
    // The system block handed to every member; only its QUAD_CT entry, the tolerance, is set up
    // and inspected here.
    point quadblock[QUADPOINTS]{};
    // The draw state for the Boolean member; BooleanMarksWhatItDecidesByChance relies on it
    // staying 12345 when no element needs a draw.
    int64_t seed = 12345;

    void SetUp() override {
        // `stacktop` is set to the last slot, `slots[15]`, the highest one that push can reach.
        stacktop = &slots[15];
        resetmachine();
        // The default tolerance of 1e-15 is the value ToleranceIsPutInOrder expects the member to
        // rebuild when the entry is removed.
        quadblock[QUAD_CT] = scalar(real(1e-15));
    }
    void TearDown() override {
        // Releases every point still on the stack, top first. Tests that leave a result or a
        // refused argument on the stack therefore need not pop it.
        while (sp > slots)
            dereferencepoint(sp--);
        // Tests that replace QUAD_CT release the old point first, so exactly one reference is left
        // here to give up.
        dereferencepoint(&quadblock[QUAD_CT]);
    }

    // There is no bounds check: a test must not push more than 15 points.
    void push(const point &p) { *++sp = p; }

    // Runs f on the top point; false when it jumped to the recovery point
    // (after an error report, which goes to `report`).
    template <class F> bool call(F f) {
        // stderr is captured for the whole call so that an error report written before the jump
        // can be matched against an expected message.
        Capture err(stderr);
        // `abandons` is true when `f` jumped to the recovery point instead of returning, so
        // `returned` is its negation.
        const bool returned = !abandons([&] { f(sp); });
        report = err.text();
        return returned;
    }
    // A `copyflag` of 1 asks the member for a fresh result block even when the argument is held
    // once, as InPlaceWhenHeldOnceElseFresh shows.
    bool call(monadicfunction f, int8_t copyflag = 0) {
        return call([&](point *p) { f(p, nullptr, quadblock, copyflag); });
    }

    std::string report;
};

// ---- element rules -----------------------------------------------------------

struct rulerow {
    const char *what;
    monadicfunction f;
    element in;
    int32_t type;
    // `componentsof` returns an integer, a real or a character as one component, a complex as two,
    // a quaternion as four.
    std::vector<double> value; // components, real part first
    uint16_t form, attributes;
    // The expected count in `from_coprocessor[0].opflops` after the member runs: for example 2 for
    // negating a complex (one per part) and 4 for the magnitude of 3i4.
    double flops;
};

// Each row puts one scalar on the stack and runs one member on it. The row then checks the
// result's type, components, form, attributes and flop count, and that the point's flags carry
// ISSCALAR plus exactly the result type's bit.
TEST_F(Monadic, ElementRules) {
    const uint16_t N = Form::NUMBER, C = Form::CARTESIAN, P = Form::POLAR, B = Form::BOOLEAN, L = Form::LOGICAL;
    const uint16_t BIN = Form::BINARY;
    // Overwrites both the form and the attributes, so any attributes the constructor set are
    // replaced, not merged.
    auto withform = [](element e, uint16_t form, uint16_t attributes = 0) {
        e.form = form;
        e.attributes = attributes;
        return e;
    };
    const double nan = std::nan("");
    // Worked values in the rows: direction of 3i4 divides by the magnitude 5, giving 0.6i0.8. The
    // magnitude of -(2^32)-7 is 4294967303, which needs all 64 bits. 12! = 479001600 still comes
    // out as an integer, while 13! = 6227020800 comes out as a real. Floor of 2147483648.5 stays a
    // real at 2147483648. deg of 1 is 1/pi times 180. The quaternion reciprocal of 1,1,1,1 is the
    // conjugate divided by the norm 4.
    std::vector<rulerow> rows = {
        {"negative of a BOOLEAN integer", negative, withform(integer(5), B), ET::INTEGER, {-5}, N, 0, 0},
        {"negative of a BINARY integer",
         negative,
         withform(integer(5), BIN, RPREFIX | DEGREES),
         ET::INTEGER,
         {-5},
         BIN,
         DEGREES,
         0},
        {"negative of a real", negative, real(2.5), ET::REAL, {-2.5}, N, 0, 1},
        {"negative of a cartesian complex",
         negative,
         cmplx(1, 2, C, RPREFIX | HIDDEN),
         ET::COMPLEX,
         {-1, -2},
         C,
         RPREFIX,
         2},
        {"negative of a polar complex", negative, cmplx(1, 2, P), ET::COMPLEX, {-1, -2}, P, 0, 2},
        {"negative of a quaternion", negative, quat(1, 2, 3, 4), ET::QUATERNION, {-1, -2, -3, -4}, N, 0, 4},
        {"conjugate of a polar complex", conjugate, cmplx(1, 2, P), ET::COMPLEX, {1, -2}, P, 0, 0},
        {"conjugate of a LOGICAL complex", conjugate, cmplx(1, 2, L), ET::COMPLEX, {1, -2}, N, 0, 0},
        {"signum of NaN", signum, real(nan), ET::INTEGER, {0}, N, 0, 1},
        {"signum of a complex with a NaN real part", signum, cmplx(nan, 1), ET::INTEGER, {-1}, N, 0, 3},
        {"signum of 0i0", signum, cmplx(0, 0), ET::INTEGER, {0}, N, 0, 2},
        {"signum keeps DEGREES alone",
         signum,
         withform(real(-3), N, NAMED | RPREFIX | DEGREES),
         ET::INTEGER,
         {-1},
         N,
         DEGREES,
         1},
        {"direction of a real keeps its form", direction, withform(real(2.5), L), ET::INTEGER, {1}, L, 0, 1},
        {"direction of 3i4", direction, cmplx(3, 4, N), ET::COMPLEX, {3 * 0.2, 4 * 0.2}, N, 0, 4},
        {"reciprocal of 0", reciprocal, integer(0), ET::REAL, {INFINITY}, N, 0, 0},
        {"reciprocal of a quaternion",
         reciprocal,
         quat(1, 1, 1, 1),
         ET::QUATERNION,
         {0.25, -0.25, -0.25, -0.25},
         N,
         0,
         7},
        {"magnitude of all 64 bits", magnitude, integer(-(int64_t{1} << 32) - 7), ET::INTEGER, {4294967303.0}, N, 0, 0},
        {"magnitude of 3i4", magnitude, cmplx(3, 4), ET::REAL, {5}, N, 0, 4},
        {"exponential of 0i pi, sine trimmed", exponential, cmplx(0, std::numbers::pi), ET::COMPLEX, {-1, 0}, N, 0, 2},
        {"exponential of a real quaternion", exponential, quat(0, 0, 0, 0), ET::REAL, {1}, N, 0, 5},
        {"naturallog of -1i0", naturallog, cmplx(-1, 0), ET::COMPLEX, {0, std::numbers::pi}, N, 0, 6},
        {"naturallog of the quaternion -1",
         naturallog,
         quat(-1, 0, 0, 0),
         ET::COMPLEX,
         {0, std::numbers::pi},
         N,
         0,
         13},
        {"pitimes of an integer", pitimes, integer(2), ET::REAL, {2 * std::numbers::pi}, N, 0, 1},
        {"factorial from the table", factorial, integer(12), ET::INTEGER, {479001600}, N, 0, 0},
        {"factorial of 13 as a real", factorial, integer(13), ET::REAL, {6227020800.0}, N, 0, 0},
        {"floor of -2.5", flooring, real(-2.5), ET::INTEGER, {-3}, N, 0, 0},
        {"floor of 2147483648.5", flooring, real(2147483648.5), ET::REAL, {2147483648.0}, N, 0, 0},
        {"floor of NaN", flooring, real(nan), ET::REAL, {nan}, N, 0, 0},
        {"floor of 1.7i2.6", flooring, cmplx(1.7, 2.6, P), ET::COMPLEX, {2, 2}, P, 0, 0},
        {"floor of 0.5i0.5, a tie", flooring, cmplx(0.5, 0.5), ET::COMPLEX, {1, 0}, N, 0, 0},
        {"floor of four 0.3", flooring, quat(0.3, 0.3, 0.3, 0.3), ET::QUATERNION, {1, 0, 0, 0}, N, 0, 0},
        {"ceiling of 1.7i2.6", ceiling, cmplx(1.7, 2.6), ET::COMPLEX, {2, 3}, N, 0, 0},
        {"ceiling of a quaternion", ceiling, quat(0.9, 0.8, 0.4, 0.7), ET::QUATERNION, {1, 1, 0, 1}, N, 0, 0},
        {"truncate of -2.7", Truncate, withform(real(-2.7), L, RPREFIX), ET::INTEGER, {-2}, L, 0, 2},
        {"not of a BINARY integer", Not, withform(integer(0), BIN), ET::INTEGER, {-1}, BIN, 0, 0},
        {"not of NaN", Not, real(nan), ET::REAL, {nan}, L, 0, 0},
        {"not of a NUMBER quaternion clamps", Not, quat(1.5, 0, 0, 0), ET::QUATERNION, {0, 1, 1, 1}, L, 0, 0},
        {"not of a LOGICAL quaternion does not",
         Not,
         withform(quat(1.5, 0, 0, 0), L),
         ET::QUATERNION,
         {-0.5, 1, 1, 1},
         L,
         0,
         0},
        {"not of a blank", Not, ascii(' '), ET::INTEGER, {1}, B, 0, 0},
        {"logical of the integer 5", logical, integer(5), ET::INTEGER, {1}, B, 0, 0},
        {"logical of the real 5", logical, real(5), ET::REAL, {1}, L, 0, 0},
        {"contradiction of a LOGICAL 1i1", contradiction, cmplx(1, 1, L), ET::REAL, {1}, L, 0, 0},
        {"contradiction of a quaternion without its last", contradiction, quat(1, 1, 1, nan), ET::REAL, {1}, L, 0, 0},
        {"contradiction of an integer", contradiction, integer(7), ET::INTEGER, {0}, B, 0, 0},
        {"isboolean of 1i0", isboolean, cmplx(1, 0), ET::INTEGER, {1}, B, 0, 0},
        {"islogical of a BINARY character", islogical, ascii(1, BIN), ET::INTEGER, {0}, B, 0, 0},
        {"isboolean of a BINARY character", isboolean, ascii(1, BIN), ET::INTEGER, {1}, B, 0, 0},
        {"ispolar of a converted complex", ispolar, cmplx(5, 1, P | N), ET::INTEGER, {0}, B, 0, 0},
        {"ispolar of a polar number", ispolar, cmplx(5, 1, P), ET::INTEGER, {1}, B, 0, 0},
        {"number of a BINARY character", number, ascii(static_cast<char>(0xff), BIN), ET::INTEGER, {255}, N, 0, 0},
        {"polar of a NUMBER complex",
         polar,
         cmplx(3, 4, N, DEGREES),
         ET::COMPLEX,
         {5, 0.9272952180016122},
         P | N,
         DEGREES,
         0},
        {"polar of a converted complex retags", polar, cmplx(5, 1, P | N), ET::COMPLEX, {5, 1}, P, 0, 0},
        {"cartesian of a NUMBER complex",
         cartesian,
         cmplx(3, 4),
         ET::COMPLEX,
         {3 * std::cos(4.0), 3 * std::sin(4.0)},
         C | N,
         0,
         0},
        {"deg of 1", deg, integer(1), ET::REAL, {1 * 0.3183098861837907 * 180.0}, N, 0, 2},
        {"rad clears DEGREES", rad, cmplx(1, 1, C, DEGREES | RPREFIX), ET::COMPLEX, {1, 1}, C, RPREFIX, 0},
        {"binary of 2.5", binary, real(2.5), ET::REAL, {2.5}, BIN, 0, 0},
    };
    for (const rulerow &row : rows) {
        SCOPED_TRACE(row.what);
        push(scalar(row.in));
        // The counter is zeroed before each call, so the row's expected count covers this member
        // alone.
        from_coprocessor[0].opflops = 0;
        // ASSERT stops at the first refusal, so the checks below never read an element from a
        // failed call.
        ASSERT_TRUE(call(row.f)) << report;
        const element &r = elems(sp)[0];
        EXPECT_EQ(r.element_type, row.type);
        std::vector<double> got = componentsof(r);
        ASSERT_EQ(got.size(), row.value.size());
        for (size_t k = 0; k < got.size(); k++) {
            // NaN never compares equal, so an expected NaN component is checked with isnan instead
            // of EXPECT_DOUBLE_EQ.
            if (std::isnan(row.value[k]))
                EXPECT_TRUE(std::isnan(got[k]));
            else
                EXPECT_DOUBLE_EQ(got[k], row.value[k]) << "component " << k;
        }
        EXPECT_EQ(r.form, row.form);
        EXPECT_EQ(r.attributes, row.attributes);
        EXPECT_EQ(from_coprocessor[0].opflops, row.flops);
        // No COMPLEXED and no second type bit are allowed: a scalar result must be flagged with
        // exactly its one type.
        EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED | ISSCALAR), ISSCALAR | hasbit(row.type));
        // The result is popped, so every row starts from the same empty stack.
        dereferencepoint(sp--);
    }
}

// Each row must abandon with a report containing its message. The argument must still be on the
// stack with the same data block, so a refusal leaves nothing half-replaced.
TEST_F(Monadic, Refusals) {
    struct row {
        const char *what;
        monadicfunction f;
        point arg;
        const char *message;
    };
    std::vector<row> rows = {
        {"a plain character", negative, scalar(ascii('a')), "164 - Mathematical operations"},
        {"unicode", negative, vectorof({unicode(0x3b1), unicode(0x3b2)}), "994 - implementation restriction."},
        {"a character for a form test", ispolar, scalar(ascii('a')), "994 - implementation restriction."},
        {"a pole of the factorial", factorial, scalar(integer(-1)), "36 - invalid argument to factorial."},
        {"an ordinary character to NUMBER", number, scalar(ascii('a')), "811 - NUMBER can convert only"},
        {"a complex value to BINARY", binary, vectorof({integer(1), cmplx(1, 2)}), "994 - implementation restriction."},
    };
    for (row &r : rows) {
        SCOPED_TRACE(r.what);
        push(r.arg);
        // The block is recorded before the call, to show afterwards that a refused member did not
        // swap in a new one.
        void *block = sp->data_pointer;
        EXPECT_FALSE(call(r.f));
        EXPECT_NE(report.find(r.message), std::string::npos) << report;
        EXPECT_EQ(sp->data_pointer, block) << "the argument keeps its block";
        dereferencepoint(sp--);
    }
}

// ---- storage -------------------------------------------------------------------

TEST_F(Monadic, InPlaceWhenHeldOnceElseFresh) {
    // A vector of an integer and a real, held only by this stack slot, so negative may write into
    // the same block.
    push(vectorof({integer(1), real(2.5)}));
    void *block = sp->data_pointer;
    ASSERT_TRUE(call(negative));
    EXPECT_EQ(sp->data_pointer, block);
    EXPECT_EQ(elems(sp)[0].value.integer, -1);
    EXPECT_EQ(elems(sp)[1].value.real, -2.5);
    // A vector holding two element types is expected to carry COMPLEXED along with both type bits.
    EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), HASINTEGER | HASREAL | COMPLEXED);

    // The copied point shares the data block, and referencepoint counts it as a second holder, so
    // the next negative may not write in place.
    point other = *sp; // a second holder
    referencepoint(&other);
    ASSERT_TRUE(call(negative));
    // With the block shared, the result goes to a fresh block. The second holder still sees the
    // earlier -1, and the new result is 1.
    EXPECT_NE(sp->data_pointer, block);
    EXPECT_EQ(elems(&other)[0].value.integer, -1) << "the other holder's value is unchanged";
    EXPECT_EQ(elems(sp)[0].value.integer, 1);
    // After the stack slot's reference moves to the fresh block, the old block is held only by
    // `other`.
    EXPECT_EQ(refr(block), 1);
    dereferencepoint(&other);

    // The block is now held once, yet a copyflag of 1 still gives a fresh block. The value flips
    // from 1 to -1.
    ASSERT_TRUE(call(negative, 1)); // a demand for a fresh block
    EXPECT_EQ(elems(sp)[0].value.integer, -1);
}

// An octonion keeps its eight components in a separate, reference-counted block. That block is
// copied or reused by the same held-once rule as the element block.
TEST_F(Monadic, OctonionComponentBlocks) {
    element o = octo({1, 2, 3, 4, 5, 6, 7, 8});
    push(vectorof({o, integer(2)}));
    double *components = o.value.octonion;
    ASSERT_TRUE(call(negative));
    EXPECT_EQ(elems(sp)[0].value.octonion, components) << "a block held once is written in place";
    EXPECT_EQ(components[7], -8);

    // This extra reference stands for a second holder of the component block, so the negated
    // result must get its own components.
    reference(components); // shared with another holder: the result gets its own
    ASSERT_TRUE(call(negative));
    EXPECT_NE(elems(sp)[0].value.octonion, components);
    // The result has moved to a new block, so only the reference taken just above is left on the
    // old one, which still holds the earlier -8.
    EXPECT_EQ(refr(components), 1);
    EXPECT_EQ(components[7], -8);
    void *field = components;
    release(field);

    // The magnitude of the octonion 1..8 is sqrt(1+4+9+...+64) = sqrt(204), a real. The integer 2
    // stays an integer, so the flags now tell REAL and INTEGER.
    ASSERT_TRUE(call(magnitude)); // no longer an octonion: its block goes
    EXPECT_EQ(elems(sp)[0].element_type, ET::REAL);
    EXPECT_DOUBLE_EQ(elems(sp)[0].value.real, std::sqrt(204.0));
    EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), HASREAL | HASINTEGER | COMPLEXED);
}

TEST_F(Monadic, NestedValues) {
    point inner = vectorof({integer(3), real(0.5)});
    push(vectorof({integer(1), subarrayof(inner)}));
    // STRUCTURED is set by hand so the point's flags tell that an element holds a nested value.
    sp->flags |= STRUCTURED;
    point *innerblock = elems(sp)[1].value.subarray;
    // Holding the outer point twice also shares the inner value reached through it, so Not must
    // copy both levels.
    point held = *sp; // a second holder of the outer block and, through it, of the inner one
    referencepoint(&held);
    ASSERT_TRUE(call(Not));
    const element &r = elems(sp)[1];
    ASSERT_EQ(r.element_type, ET::SUBARRAY);
    EXPECT_NE(r.value.subarray, innerblock);
    EXPECT_EQ(refr(r.value.subarray), 1);
    // Not turns the integer 3 into 0 and the real 0.5 into 1 - 0.5 = 0.5.
    EXPECT_EQ(elems(r.value.subarray)[0].value.integer, 0);
    EXPECT_DOUBLE_EQ(elems(r.value.subarray)[1].value.real, 0.5);
    EXPECT_EQ(elems(innerblock)[0].value.integer, 3) << "the other holder's nested value is unchanged";
    // The outer level is left with one integer, 1 turned to 0, plus its nested element, so its
    // flags tell STRUCTURED and INTEGER only.
    EXPECT_EQ(sp->flags & (STRUCTURED | HASTYPES | COMPLEXED), STRUCTURED | HASINTEGER);
    dereferencepoint(&held);

    // Without STRUCTURED in its flags, this vector's second element is overwritten with a nested
    // value. The member meets that element unannounced and refuses it with the 991 report.
    push(vectorof({integer(1), integer(2)})); // a homogeneous value holds no nested element
    elems(sp)[1] = subarrayof(vectorof({integer(5)}));
    EXPECT_FALSE(call(negative));
    EXPECT_NE(report.find("991 - an impossible case"), std::string::npos) << report;
    // The point stays on the stack for TearDown. Without STRUCTURED, its release would not reach
    // the nested vector.
    sp->flags |= STRUCTURED; // so that its release finds the nested element
}

// Below a value held once at every level, on which the member cannot fail,
// the nested levels are worked in place: no point or data block changes. A
// level that another holder shares, or one that may fail, keeps the levels
// below it as they were: the work there goes to fresh blocks.
TEST_F(Monadic, NestedLevelsHeldOnceGoInPlace) {
    // Builds outer [1, (middle)], middle [2.5, (inner)], inner [3, deepest], each nested value in
    // element 1.
    auto threelevels = [](const element &deepest) {
        point inner = vectorof({integer(3), deepest});
        point middle = vectorof({real(2.5), subarrayof(inner)});
        return vectorof({integer(1), subarrayof(middle)});
    };
    // Collects, level by level, the point's address and its data block by following element 1
    // while it is nested. For three levels that gives six pointers, where index 2 is the middle
    // point.
    auto blocks = [](const point *p) {
        std::vector<const void *> b;
        for (; p;
             p = p->elements > 1 && elems(p)[1].element_type == ET::SUBARRAY ? elems(p)[1].value.subarray : nullptr)
            b.insert(b.end(), {p, p->data_pointer});
        return b;
    };
    push(threelevels(integer(4)));
    const std::vector<const void *> before = blocks(sp);
    ASSERT_TRUE(call(negative));
    // Every point and every data block is the same as before the call, at all three levels.
    EXPECT_EQ(blocks(sp), before) << "every level in place";
    const point *middle = elems(sp)[1].value.subarray, *inner = elems(middle)[1].value.subarray;
    EXPECT_EQ(elems(sp)[0].value.integer, -1);
    EXPECT_EQ(elems(middle)[0].value.real, -2.5);
    EXPECT_EQ(elems(inner)[1].value.integer, -4);
    // The middle level holds a real and a nested element, so its flags tell STRUCTURED and REAL.
    EXPECT_EQ(middle->flags & (STRUCTURED | HASTYPES), STRUCTURED | HASREAL);

    // Sharing only the inner point still sends the middle level to a fresh point. The fresh inner
    // level holds 4, the earlier -4 negated again.
    point held = *inner; // the deepest level shared: the levels below the first go fresh
    referencepoint(&held);
    ASSERT_TRUE(call(negative));
    EXPECT_EQ(elems(&held)[1].value.integer, -4) << "the other holder's level is unchanged";
    middle = elems(sp)[1].value.subarray;
    EXPECT_NE(middle, before[2]);
    EXPECT_EQ(elems(elems(middle)[1].value.subarray)[1].value.integer, 4);
    dereferencepoint(&held);

    // A second three-level value is pushed over the first; TearDown releases both. The deepest
    // element is a plain character, which negative refuses with 164.
    push(threelevels(ascii('a'))); // the deepest level fails: nothing below the first changes
    const std::vector<const void *> failing = blocks(sp);
    EXPECT_FALSE(call(negative));
    EXPECT_NE(report.find("164"), std::string::npos) << report;
    // After the refusal, every level's point and block are unchanged, and the middle and inner
    // values keep 2.5 and 3.
    EXPECT_EQ(blocks(sp), failing);
    middle = elems(sp)[1].value.subarray;
    EXPECT_EQ(elems(middle)[0].value.real, 2.5);
    EXPECT_EQ(elems(elems(middle)[1].value.subarray)[0].value.integer, 3);
}

// The walk in place comes back to a level after each nested element but its
// last; a level whose flags hide a nested element is met only by the walk,
// which refuses it as impossible: each level above is left with flags that
// tell what it now holds, its elements before the refused one worked.
TEST_F(Monadic, NestedLevelsInPlaceResumeAndRefuseWhatTheirFlagsHide) {
    // The middle level holds a nested value, a real and another nested value, and the outer level
    // has an integer after its nested element. The checks show the walk resumes after each nested
    // element.
    point deepest = vectorof({integer(7)});
    point inner = vectorof({subarrayof(vectorof({integer(3)})), real(4.5), subarrayof(deepest)});
    push(vectorof({integer(1), subarrayof(inner), integer(2)}));
    // Only the outer data block and the middle point are compared; both must survive the in-place
    // walk.
    std::vector<const void *> before = {sp->data_pointer, elems(sp)[1].value.subarray};
    ASSERT_TRUE(call(negative)) << report;
    point *middle = elems(sp)[1].value.subarray;
    EXPECT_EQ((std::vector<const void *>{sp->data_pointer, middle}), before) << "in place";
    EXPECT_EQ(elems(sp)[2].value.integer, -2) << "after the nested element";
    EXPECT_EQ(elems(middle)[1].value.real, -4.5) << "between two nested elements";
    EXPECT_EQ(elems(elems(middle)[0].value.subarray)[0].value.integer, -3);
    EXPECT_EQ(elems(elems(middle)[2].value.subarray)[0].value.integer, -7);
    EXPECT_EQ(middle->flags & (STRUCTURED | HASTYPES), STRUCTURED | HASREAL);

    // `hiding` really holds a nested value, but after clearing STRUCTURED and COMPLEXED its flags
    // describe a level with no nested element.
    point hiding = vectorof({integer(5), subarrayof(vectorof({integer(6)}))});
    hiding.flags &= ~(STRUCTURED | COMPLEXED); // a homogeneous level, by its flags
    push(vectorof({integer(1), subarrayof(vectorof({real(2.5), subarrayof(hiding)}))}));
    EXPECT_FALSE(call(negative));
    EXPECT_NE(report.find("991 - an impossible case"), std::string::npos) << report;
    // The middle level's real was negated before the walk reached the refused level, and the
    // refused level's flags were rewritten to tell STRUCTURED and INTEGER.
    point *level = elems(sp)[1].value.subarray, *refused = elems(level)[1].value.subarray;
    EXPECT_EQ(elems(level)[0].value.real, -2.5);
    EXPECT_EQ(refused->flags & (STRUCTURED | HASTYPES), STRUCTURED | HASINTEGER) << "its flags tell it now";
    EXPECT_EQ(level->flags & (STRUCTURED | HASTYPES), STRUCTURED | HASREAL);
}

// A level whose flags tell its nested element only as COMPLEXED is looked
// into too: a shared value there keeps the old way, and keeps its elements.
TEST_F(Monadic, LevelsBelowAComplexedLevelAreLookedInto) {
    // Runs once with the nested value held only through this structure and once with an extra
    // reference taken on it.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "held once");
        point middle = vectorof({integer(1), subarrayof(vectorof({integer(2), integer(3)}))});
        // The middle level announces its nested element only through COMPLEXED, with STRUCTURED
        // cleared.
        middle.flags = (middle.flags & ~STRUCTURED) | COMPLEXED;
        push(vectorof({subarrayof(middle)}));
        const point *const inner = elems(elems(sp)[0].value.subarray)[1].value.subarray;
        // A copy of the nested element; it becomes a real second holder only when
        // `referencedataelems` counts it.
        element other = elems(elems(sp)[0].value.subarray)[1];
        if (shared)
            referencedataelems(&other, 1);
        ASSERT_TRUE(call(negative)) << report;
        point *level = elems(sp)[0].value.subarray;
        const point *result = elems(level)[1].value.subarray;
        EXPECT_EQ(elems(result)[1].value.integer, -3);
        // Held once, the nested point itself is reused; shared, a new point replaces it and the
        // old one keeps 3.
        EXPECT_EQ(result == inner, !shared) << "in place when held once";
        if (shared) {
            EXPECT_EQ(elems(other.value.subarray)[1].value.integer, 3) << "the other holder's value is unchanged";
            // Gives up the reference this test took on the nested value.
            dereferencedataelems(&other, 1);
            // the level given up by the old way did not give up what its
            // flags do not tell: its reference goes here
            dereferencedataelems(&other, 1);
        }
        level->flags |= STRUCTURED; // so that dropping it gives up the nested point
        dereferencepoint(sp--);
    }
}

// A named real is held twice, by the stack and by `copy`, so results go to fresh blocks. conjugate
// leaves a real unchanged and copies the element with its name, bringing the name's count to 2.
// negative yields an unnamed value, and the name's count drops back to 1.
TEST_F(Monadic, NamedScalars) {
    element pi = real(std::numbers::pi);
    pi.attributes = NAMED;
    pi.name = stringdup("#PI");
    push(scalar(pi));
    point copy = *sp;
    referencepoint(&copy);
    ASSERT_TRUE(call(conjugate));
    EXPECT_EQ(elems(sp)[0].attributes, NAMED) << "copied unchanged, name and all";
    EXPECT_EQ(elems(sp)[0].name, pi.name);
    EXPECT_EQ(refr(pi.name), 2);
    ASSERT_TRUE(call(negative));
    EXPECT_EQ(elems(sp)[0].attributes, 0);
    EXPECT_EQ(refr(pi.name), 1) << "the negated value no longer holds the name";
    dereferencepoint(&copy);
}

TEST_F(Monadic, ToleranceIsPutInOrder) {
    struct row {
        element ct;
        double tolerance;
    };
    for (const row &r : std::vector<row>{{integer(5), 1.0}, {real(-2), 0.0}, {real(0.25), 0.25}}) {
        // The previous tolerance point is released before it is overwritten, so each row's entry
        // holds one reference.
        dereferencepoint(&quadblock[QUAD_CT]);
        quadblock[QUAD_CT] = scalar(r.ct);
        push(scalar(quat(0.3, 0.3, 0.2, 0.0))); // fractions add up to 0.8
        ASSERT_TRUE(call(flooring));
        const element &ct = elems(&quadblock[QUAD_CT])[0];
        EXPECT_EQ(ct.element_type, ET::REAL);
        EXPECT_EQ(ct.value.real, r.tolerance);
        EXPECT_EQ(elems(sp)[0].real, r.tolerance >= 0.2 ? 1 : 0);
        dereferencepoint(sp--);
    }
    dereferencepoint(&quadblock[QUAD_CT]);
    // An empty point stands for a removed tolerance. The member recreates it as the named real
    // 1e-15 under the name "#CT".
    quadblock[QUAD_CT] = point{}; // removed: made again
    push(scalar(real(1.5)));
    ASSERT_TRUE(call(ceiling));
    const element &ct = elems(&quadblock[QUAD_CT])[0];
    EXPECT_EQ(ct.value.real, 1e-15);
    EXPECT_EQ(ct.attributes, NAMED);
    EXPECT_STREQ(ct.name, "#CT");
}

TEST_F(Monadic, ToleranceInOrderLeavesOtherHoldersAlone) {
    // "#CT" shares a named real with a variable: clamping copies the block,
    // and the name reference that "#CT" held goes with its own copy.
    element pi = real(std::numbers::pi);
    pi.attributes = NAMED;
    pi.name = stringdup("#PI");
    point other = scalar(pi);
    // The tolerance entry now shares `other`'s block; referencepoint makes two holders and the
    // name's count is 2.
    dereferencepoint(&quadblock[QUAD_CT]);
    quadblock[QUAD_CT] = other;
    referencepoint(&quadblock[QUAD_CT]);
    EXPECT_EQ(refr(pi.name), 2);
    push(scalar(real(1.5)));
    ASSERT_TRUE(call(flooring));
    const element &ct = elems(&quadblock[QUAD_CT])[0];
    // pi is clamped to 1.0 in a fresh block that drops NAMED. The variable keeps pi, with its
    // block and name each held once.
    EXPECT_EQ(ct.value.real, 1.0);
    EXPECT_EQ(ct.attributes & NAMED, 0) << "no longer the named value";
    EXPECT_NE(quadblock[QUAD_CT].data_pointer, other.data_pointer);
    EXPECT_EQ(elems(&other)[0].value.real, std::numbers::pi);
    EXPECT_EQ(refr(other.data_pointer), 1);
    EXPECT_EQ(refr(pi.name), 1);
    dereferencepoint(&other);
    dereferencepoint(sp--);
}

TEST_F(Monadic, BooleanMarksWhatItDecidesByChance) {
    // 0.49 and 0.51 are near enough to 0 and 1 to be rounded, so no draw is made, the seed is
    // unchanged and nothing is flagged.
    push(vectorof({real(0.49), real(0.51)}));
    ASSERT_TRUE(call([&](point *p) { boolean(p, nullptr, quadblock, 0, &seed); }));
    EXPECT_EQ(seed, 12345) << "nothing was drawn";
    EXPECT_FALSE(sp->flags & ISPROBABLE);
    EXPECT_EQ(elems(sp)[1].attributes, 0);
    dereferencepoint(sp--);

    // 0.5 needs a draw. The point gets ISPROBABLE; 0.2, decided before the draw, carries no mark,
    // while the element after it is marked RANDOMISED.
    push(vectorof({real(0.2), real(0.5), real(0.9)}));
    ASSERT_TRUE(call([&](point *p) { boolean(p, nullptr, quadblock, 0, &seed); }));
    EXPECT_TRUE(sp->flags & ISPROBABLE);
    EXPECT_EQ(elems(sp)[0].attributes, 0) << "decided before the draw";
    EXPECT_EQ(elems(sp)[2].attributes, RANDOMISED);
}

// ---- the routines of the truth-value members -------------------------------------

TEST(TruthRoutines, BooleanRounding) {
    point target{};
    int64_t seed = 777;
    struct row {
        double x;
        int result; // -1: decided by a draw
    };
    // In these rows only NaN changes the seed and sets ISPROBABLE. 0.49 and 0.51 round to 0 and 1,
    // 7 gives 1 and -3 gives 0, all without a draw.
    for (const row &r : std::vector<row>{{0.49, 0}, {0.51, 1}, {7, 1}, {-3, 0}, {std::nan(""), 0}}) {
        // The flags are cleared for each row, so an ISPROBABLE seen belongs to that row alone.
        target.flags = 0;
        int64_t before = seed;
        EXPECT_EQ(BOOL_R(r.x, &target, &seed), r.result) << r.x;
        bool drew = std::isnan(r.x);
        EXPECT_EQ(seed != before, drew) << r.x;
        EXPECT_EQ((target.flags & ISPROBABLE) != 0, drew) << r.x;
    }
    // 0.5 is decided by a draw each time: 4000 draws should give about 2000 ones. The allowed 200
    // is about six standard deviations, since sqrt(4000·0.25) ≈ 32.
    int ones = 0;
    for (int i = 0; i < 4000; i++)
        ones += BOOL_R(0.5, &target, &seed);
    EXPECT_NEAR(ones, 2000, 200);
}

TEST(TruthRoutines, BernoulliTrial) {
    int64_t seed = 99;
    double count = 0;
    // Probabilities at or above 1 give 1 and those at or below 0 give 0, each without a draw. Each
    // of the four calls still adds one to `count`.
    EXPECT_EQ(probable_r(1.0, &count, &seed), 1);
    EXPECT_EQ(probable_r(2.0, &count, &seed), 1);
    EXPECT_EQ(probable_r(0.0, &count, &seed), 0);
    EXPECT_EQ(probable_r(-1.0, &count, &seed), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(seed, 99) << "certain outcomes draw nothing";
    count = 0;
    // At 0.3, 4000 trials should give about 1200 ones, with sqrt(4000·0.21) ≈ 29 as the spread.
    // Each uncertain trial adds at least two to `count`, one for the trial and one for the draw.
    int ones = 0;
    for (int i = 0; i < 4000; i++)
        ones += probable_r(0.3, &count, &seed);
    EXPECT_NEAR(ones, 1200, 150);
    EXPECT_GE(count, 8000) << "a trial and a draw each";
    // A NaN probability yields 0.
    EXPECT_EQ(probable_r(std::nan(""), &count, &seed), 0);
}

} // namespace

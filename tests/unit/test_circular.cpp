// CIRCULAR on operands built by hand: result elements by the block that
// receives them, octonion component blocks, counts, flags, nested circle
// numbers and arguments, and the state an error leaves.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "circlefunctions.h"
#include "dyadicstack.h"

namespace {

const char *const BADCIRCLE = "85 - right value to circular function must be integer -7 thru 7.";

element circle(int64_t n, uint16_t attributes = 0) { return withform(integer(n), Form::CIRCLE, attributes); }

using Circular = DyadicStack;

} // namespace

// Every result takes the argument's form; its attributes are those of the
// element it overwrites (less NAMED), or in a fresh block the argument's
// less NAMED and HIDDEN. Components beyond the first two stay the argument's.
TEST_F(Circular, ResultElementsByReceivingBlock) {
    enum storage { FRESH, LEFT, RIGHT };
    const uint16_t C = Form::CARTESIAN, N = Form::NUMBER;
    const element z = cmplx(0.5, 0, C, DEGREES | HIDDEN);
    const double s = std::sin(0.5);
    struct row {
        const char *what;
        element x, r;
        storage into;
        int32_t type;
        std::vector<double> value;
        uint16_t form, attributes;
    } rows[] = {
        {"integer into its own block", integer(3), circle(4), LEFT, ET::REAL, {std::sqrt(10.0)}, N, 0},
        {"integer into the circle number's",
         integer(3),
         circle(4, RANDOMISED),
         RIGHT,
         ET::REAL,
         {std::sqrt(10.0)},
         N,
         RANDOMISED},
        {"complex, fresh", z, circle(1, HIDDEN), FRESH, ET::COMPLEX, {s, 0}, C, DEGREES},
        {"complex in place", z, circle(1, HIDDEN), LEFT, ET::COMPLEX, {s, 0}, C, DEGREES | HIDDEN},
        {"complex into the circle number's", z, circle(1, HIDDEN), RIGHT, ET::COMPLEX, {s, 0}, C, HIDDEN},
        {"quaternion, fresh", quat(0.5, 0, 2, 3), circle(1), FRESH, ET::QUATERNION, {s, 0, 2, 3}, N, 0},
        {"quaternion into the circle number's",
         quat(0.5, 0, 2, 3),
         circle(1),
         RIGHT,
         ET::QUATERNION,
         {s, 0, 2, 3},
         N,
         0},
        {"real arc cosine", real(-1), circle(-2), LEFT, ET::REAL, {M_PI}, N, 0},
    };
    for (const row &k : rows) {
        SCOPED_TRACE(k.what);
        push(scalar(k.x));
        void *lb = sp->data_pointer;
        push(scalar(k.r));
        void *rb = sp->data_pointer;
        std::vector<void *> extra; // the blocks held elsewhere too, so not reused
        if (k.into != RIGHT)
            extra.push_back(rb);
        if (k.into == FRESH)
            extra.push_back(lb);
        for (void *b : extra)
            reference(b);
        point *left = sp - 1;
        ASSERT_TRUE(call(circular));
        ASSERT_EQ(sp, left);
        void *got = sp->data_pointer;
        EXPECT_EQ(got, k.into == LEFT ? lb : k.into == RIGHT ? rb : got);
        if (k.into == FRESH) {
            EXPECT_TRUE(got != lb && got != rb);
        }
        const element &e = at(sp, 0);
        EXPECT_EQ(e.element_type, k.type);
        EXPECT_EQ(componentsof(e), k.value);
        EXPECT_EQ(e.form, k.form);
        EXPECT_EQ(e.attributes, k.attributes);
        EXPECT_EQ(sp->flags & (HASTYPES | ISSCALAR), ISSCALAR | hasbit(k.type));
        dereferencepoint(sp--);
        for (void *b : extra)
            release(b);
    }
}

TEST_F(Circular, OctonionComponentBlocksInPlaceOnlyWhenHeldOnce) {
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "held once");
        push(vectorof({octo({0.5, 0, 1, 2, 3, 4, 5, 6}), octo({0, 1, 0, 0, 0, 0, 0, 9})}));
        point keep = *sp;
        if (shared)
            referencepoint(&keep);
        double *first = at(sp, 0).value.octonion;
        push(scalar(circle(1)));
        ASSERT_TRUE(call(circular));
        const element &a = at(sp, 0), &b = at(sp, 1);
        EXPECT_EQ(a.element_type, ET::OCTONION);
        EXPECT_EQ(a.value.octonion == first, !shared);
        EXPECT_EQ(componentsof(a), (std::vector<double>{std::sin(0.5), 0, 1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(componentsof(b), (std::vector<double>{0, std::sinh(1.0), 0, 0, 0, 0, 0, 9}));
        EXPECT_EQ(refr(a.value.octonion), 1);
        if (shared) {
            EXPECT_EQ(first[0], 0.5); // the other holder's value is unchanged
            dereferencepoint(&keep);
        }
        dereferencepoint(sp--);
    }
}

// The count starts at 1; reals count 1 a sine or cosine, complex numbers
// their formula's operations.
TEST_F(Circular, FloatingPointCounts) {
    struct row {
        const char *what;
        point x;
        element r;
        double flops;
    } rows[] = {
        {"three real sines", vectorof({real(1), real(2), real(3)}), circle(1), 1 + 3},
        {"a real tangent", scalar(real(1)), circle(3), 1},
        {"a complex tangent", scalar(cmplx(0.3, 0.4)), circle(3), 1 + 20},
        {"a quaternion's hyperbolic tangent", scalar(quat(0.3, 0.4, 1, 1)), circle(7), 1 + 19},
    };
    for (const row &k : rows) {
        SCOPED_TRACE(k.what);
        push(k.x);
        push(scalar(k.r));
        ASSERT_TRUE(call(circular));
        EXPECT_EQ(flopos, k.flops);
        EXPECT_EQ(from_coprocessor[0].totalflops, k.flops);
        from_coprocessor[0].totalflops = 0;
        dereferencepoint(sp--);
    }
}

TEST_F(Circular, ResultFlagsAndShapes) {
    // integers beside nested values: reals and nested results, not COMPLEXED
    push(vectorof({integer(0), subarrayof(vectorof({real(0), real(1)}))}));
    push(scalar(circle(2)));
    ASSERT_TRUE(call(circular));
    EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED | STRUCTURED), HASREAL | STRUCTURED);
    EXPECT_EQ(at(sp, 0).value.real, 1.0);
    const point *inner = at(sp, 1).value.subarray;
    EXPECT_EQ(inner->elements, 2u);
    EXPECT_EQ(at(inner, 1).value.real, std::cos(1.0));
    dereferencepoint(sp--);

    // reals and complex numbers: COMPLEXED
    push(vectorof({real(1), cmplx(1, 1)}));
    push(scalar(circle(1)));
    ASSERT_TRUE(call(circular));
    EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), HASREAL | HASCOMPLEX | COMPLEXED);
    dereferencepoint(sp--);

    // a single circle number marked ISPROBABLE makes the result ISPROBABLE
    push(vectorof({real(1), real(2)}));
    push(scalar(circle(1)));
    sp->flags |= ISPROBABLE;
    ASSERT_TRUE(call(circular));
    EXPECT_TRUE(sp->flags & ISPROBABLE);
    dereferencepoint(sp--);

    // a scalar argument and a one-element vector of circle numbers: a one-element vector
    push(scalar(real(0.5)));
    push(vectorof({circle(1)}));
    element *shape = sp->shape_pointer;
    ASSERT_TRUE(call(circular));
    EXPECT_EQ(sp->rank, 1);
    EXPECT_EQ(sp->depth, 1);
    EXPECT_EQ(sp->shape_pointer, shape);
    EXPECT_EQ(sp->flags & (ISSCALAR | ISONEELEMENT), ISONEELEMENT);
    EXPECT_EQ(at(sp, 0).value.real, std::sin(0.5));
}

// Nested circle numbers are worked beside a single or mixed argument, and
// refused with 85 beside an array of one element type.
TEST_F(Circular, NestedCircleNumbers) {
    auto circles = [] { return vectorof({circle(1), subarrayof(vectorof({circle(2), circle(-3)}))}); };
    push(scalar(real(1)));
    push(circles());
    ASSERT_TRUE(call(circular));
    EXPECT_EQ(at(sp, 0).value.real, std::sin(1.0));
    const point *inner = at(sp, 1).value.subarray;
    EXPECT_EQ(at(inner, 0).value.real, std::cos(1.0));
    EXPECT_EQ(at(inner, 1).value.real, std::atan(1.0));
    dereferencepoint(sp--);

    push(vectorof({real(1), subarrayof(vectorof({real(1), real(1)}))}));
    push(circles());
    ASSERT_TRUE(call(circular));
    EXPECT_EQ(at(at(sp, 1).value.subarray, 1).value.real, std::atan(1.0));
    dereferencepoint(sp--);

    push(vectorof({real(1), real(1)}));
    push(circles());
    EXPECT_FALSE(call(circular));
    EXPECT_NE(report.find(BADCIRCLE), std::string::npos);
    EXPECT_EQ(sp, slots + 2);
}

// An argument that no circle function takes: 994 with an integer circle
// number, 162 with a nested one; the circle number is judged first.
TEST_F(Circular, ArgumentsWithoutARule) {
    element file{};
    file.element_type = ET::FILE;
    struct row {
        element r;
        const char *message;
    } rows[] = {
        {circle(1), "994 - implementation restriction."},
        {subarrayof(vectorof({circle(1)})), "162 - Incompatible data types for the dyadic operator."},
        {circle(8), BADCIRCLE},
        {real(1), BADCIRCLE},
    };
    for (const row &k : rows) {
        push(vectorof({real(1), file}));
        sp->flags |= COMPLEXED;
        push(vectorof({circle(1), k.r}));
        EXPECT_FALSE(call(circular));
        EXPECT_NE(report.find(k.message), std::string::npos) << report;
        EXPECT_EQ(sp, slots + 2);
        dereferencepoint(sp--);
        dereferencepoint(sp--);
    }
}

// An error part-way through the argument's own block: the positions before
// it hold their results and the operand's flags say so; both slots still own
// their values.
TEST_F(Circular, ErrorPartWayKeepsEarlierResults) {
    push(vectorof({integer(1), integer(2), integer(3)}));
    element *block = elems(sp);
    push(vectorof({circle(1), circle(2), circle(-8)}));
    EXPECT_FALSE(call(circular));
    EXPECT_NE(report.find(BADCIRCLE), std::string::npos);
    ASSERT_EQ(sp, slots + 2);
    EXPECT_EQ(elems(sp - 1), block);
    EXPECT_EQ(block[0].element_type, ET::REAL);
    EXPECT_EQ(block[0].value.real, std::sin(1.0));
    EXPECT_EQ(block[1].value.real, std::cos(2.0));
    EXPECT_EQ(block[2].element_type, ET::INTEGER);
    EXPECT_TRUE((sp - 1)->flags & HASREAL);
}

// Integers or reals with one circle number are taken in groups of positions:
// every result is the circle function of its own argument, with its own form,
// in place and in a fresh block, across groups and around NAMED elements that
// the whole rule takes.
TEST_F(Circular, OneCircleNumberOverGroupsOfPositions) {
    constexpr uint32_t N = 150; // more than two groups
    char name[] = "x";
    for (int32_t type : {ET::INTEGER, ET::REAL})
        for (int n : {1, 2, 3, -1})
            for (bool fresh : {false, true})
                for (bool named : {false, true}) {
                    if (fresh && named)
                        continue; // a fresh block replaces no name
                    SCOPED_TRACE(std::to_string(type) + " circle " + std::to_string(n) + (fresh ? " fresh" : "") +
                                 (named ? " named" : ""));
                    std::vector<element> xs;
                    for (uint32_t i = 0; i < N; i++) {
                        // multiples of pi/4 for reals, so that some sines and cosines are trimmed
                        element x = type == ET::INTEGER ? integer(static_cast<int64_t>(i % 7) - 3)
                                                        : real(static_cast<double>(i) * M_PI / 4 - 2);
                        xs.push_back(withform(x, i % 3 ? Form::NUMBER : Form::LOGICAL, i % 5 ? 0 : DEGREES | HIDDEN));
                    }
                    push(vectorof(xs));
                    point held = *sp;
                    if (fresh)
                        referencepoint(&held);
                    const std::vector<uint32_t> names = {63, 64, 149};
                    if (named)
                        for (uint32_t i : names) {
                            elems(sp)[i].attributes |= NAMED;
                            elems(sp)[i].name = name; // not a scalar's: not the block's to release
                        }
                    push(scalar(circle(n)));
                    ASSERT_TRUE(call(circular)) << report;
                    double flopcount = 0;
                    for (uint32_t i = 0; i < N; i++) {
                        SCOPED_TRACE(i);
                        const element &e = at(sp, i), &x = xs[i];
                        const double v = type == ET::INTEGER ? static_cast<double>(x.value.integer) : x.value.real;
                        EXPECT_EQ(e.element_type, ET::REAL);
                        // bit for bit: the NaNs outside the domain, and 0 against -0
                        EXPECT_EQ(std::bit_cast<uint64_t>(e.value.real),
                                  std::bit_cast<uint64_t>(realcirclefunction(n)(v, flopcount)));
                        EXPECT_EQ(e.form, x.form);
                        EXPECT_EQ(e.attributes, fresh ? x.attributes & ~HIDDEN : x.attributes);
                        EXPECT_EQ(e.name, nullptr);
                    }
                    EXPECT_EQ(flopos, 1 + flopcount);
                    EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), HASREAL);
                    if (fresh)
                        dereferencepoint(&held);
                    dereferencepoint(sp--);
                }
}

// The machine's array words on a hand-built working stack: what the listing
// form does not show (flags, depth) and what the language cannot write
// (NaN, infinities, unicode characters, the index origin 0).
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "wordtable.h"
#include "arraywords.h"
#include "elements.h"
#include "globals.h"
#include "machinewords.h"

namespace {

// A working stack for one word. a.sp starts at slots[0], below the frame's bottom at slots[1], so
// stackdepth is 0 and the first push lands in slots[1]. stacktop, the limit the words check, is
// moved to the last slot for as long as the Stack lives and put back by the destructor.
struct Stack {
    point slots[8]{};
    point quadblock[QUADPOINTS]{};
    activation a{};
    // Read from the global before the constructor body moves stacktop, so it holds the caller's
    // limit and the destructor can restore it.
    point *previoustop = stacktop;
    explicit Stack(int64_t origin = 1) {
        a.frame = a.stackbottom = &slots[1];
        a.sp = &slots[0];
        a.quads = quadblock;
        // The words take the index origin and comparison tolerance from these scalars; passing 0
        // here reaches the origin that the language itself cannot write.
        quadblock[QUAD_IO] = scalar(integer(origin));
        quadblock[QUAD_CT] = scalar(real(1e-15));
        stacktop = &slots[7];
    }
    ~Stack() {
        // Whatever the word left is discarded before the two quad scalars the constructor made are
        // released, so every block is freed once.
        while (stackdepth(a) > 0)
            discard(a);
        dereferencepoint(&quadblock[QUAD_IO]);
        dereferencepoint(&quadblock[QUAD_CT]);
        stacktop = previoustop;
    }
    void push(const point &p) { *++a.sp = p; }
};

// A fixed seed makes each call draw the same values. The range goes on first and the count on top,
// so the deal word sees n on top of range. Each drawn integer is also put into `values`, so the
// caller can check distinctness and bounds.
point dealt(int64_t origin, int64_t range, int64_t n, std::set<int64_t> &values) {
    prngs_seed = 12345;
    Stack s(origin);
    point instr{};
    s.push(scalar(integer(range)));
    s.push(scalar(integer(n)));
    EXPECT_EQ(dealword(s.a, &instr), outcome::next);
    // r is a copy of the top point that shares its blocks; the Stack's destructor will discard the
    // stack's own hold on them when this function returns.
    point r = *s.a.sp;
    for (uint32_t i = 0; i < r.elements; i++)
        values.insert(elems(&r)[i].value.integer);
    referencepoint(&r); // the caller keeps a copy of what the stack held
    return r;
}

// Dealing 40 from a range of 40 must give a permutation: 40 distinct values, the least equal to
// the origin and the greatest 39 above it, e.g. 0…39 or 1…40.
TEST(Deal, DistinctValuesFromTheOrigin) {
    for (int64_t origin : {0, 1}) {
        std::set<int64_t> values;
        point r = dealt(origin, 40, 40, values);
        EXPECT_EQ(values.size(), 40u);
        EXPECT_EQ(*values.begin(), origin);
        EXPECT_EQ(*values.rbegin(), origin + 39);
        EXPECT_EQ(r.flags, ISVECTOR | HASINTEGER | ISPROBABLE);
        EXPECT_EQ(r.depth, 1);
        dereferencepoint(&r);
    }
}

// With a count of 0 the result is an empty vector with no data block, yet the expected flags still
// include ISPROBABLE.
TEST(Deal, NothingDrawnIsStillProbable) {
    std::set<int64_t> values;
    point r = dealt(1, 5, 0, values);
    EXPECT_EQ(r.flags, ISVECTOR | ISEMPTY | ISPROBABLE);
    EXPECT_EQ(r.data_pointer, nullptr);
    dereferencepoint(&r);
}

// Pushes two scalars and runs the match word, then reads the real it leaves on top. The read
// happens before the Stack's destructor discards that result.
double degree(const element &x, const element &y) {
    point l = scalar(x), r = scalar(y);
    Stack s;
    point instr{};
    s.push(l);
    s.push(r);
    matchword(s.a, &instr);
    return elems(s.a.sp)->value.real;
}

// exactmatch gives 1 or 0; the match word scores an exact match 1.0 and these mismatched scalars
// 0.75. A NaN matches a NaN, and an infinity matches only the infinity of the same sign.
TEST(Match, RealsNaNsAndInfinities) {
    const double inf = INFINITY, nan = NAN;
    struct row {
        double x, y;
        bool same;
    } rows[] = {{nan, nan, true},   {inf, inf, true},  {-inf, -inf, true}, {inf, -inf, false},
                {-inf, inf, false}, {nan, 1.0, false}, {1.0, nan, false}};
    for (const row &r : rows) {
        point a = scalar(real(r.x)), b = scalar(real(r.y));
        EXPECT_EQ(exactmatch(&a, &b), r.same ? 1 : 0) << r.x << " " << r.y;
        EXPECT_DOUBLE_EQ(degree(real(r.x), real(r.y)), r.same ? 1.0 : 0.75) << r.x << " " << r.y;
        dereferencepoint(&a);
        dereferencepoint(&b);
    }
}

// Two unicode characters whose codes differ by one score 0.75, so the comparison goes by code.
TEST(Match, UnicodeCharactersCompareByCode) {
    EXPECT_DOUBLE_EQ(degree(unicode(0x263A), unicode(0x263A)), 1.0);
    EXPECT_DOUBLE_EQ(degree(unicode(0x263A), unicode(0x263B)), 0.75);
    point a = scalar(unicode(0x263A)), b = scalar(unicode(0x263A));
    EXPECT_EQ(exactmatch(&a, &b), 1);
    dereferencepoint(&a);
    dereferencepoint(&b);
}

// Comparison goes component by component: a NaN in the same place in both operands still gives
// 1.0, while a single differing last component gives 0.75.
TEST(Match, HypercomplexComponentsWithNaN) {
    EXPECT_DOUBLE_EQ(degree(cmplx(NAN, 1), cmplx(NAN, 1)), 1.0);
    EXPECT_DOUBLE_EQ(degree(quat(1, 2, NAN, 4), quat(1, 2, NAN, 4)), 1.0);
    EXPECT_DOUBLE_EQ(degree(quat(1, 2, 3, 4), quat(1, 2, 3, 5)), 0.75);
}

// The vector holding the vector (1 2.5) and the integer 3.
point mixednest() {
    // The shape block that emptyvector makes is reused by writing the length 2 into it. The flags
    // are set by hand, with COMPLEXED because an integer and a real are mixed.
    point inner = emptyvector();
    inner.elements = 2;
    inner.depth = 1;
    inner.shape_pointer[0].value.integer = 2;
    element *d = newelements(2);
    d[0] = integer(1);
    d[1] = real(2.5);
    inner.data_pointer = d;
    inner.flags = ISVECTOR | HASINTEGER | HASREAL | COMPLEXED;
    // The inner point is moved into a counted block so that a SUBARRAY element can hold it; the
    // outer vector then owns inner's references.
    auto *held = static_cast<point *>(newblock(sizeof(point)));
    *held = inner;
    point outer = emptyvector();
    outer.elements = 2;
    outer.depth = 2;
    outer.shape_pointer[0].value.integer = 2;
    element *o = newelements(2);
    o[0].element_type = ET::SUBARRAY;
    o[0].value.subarray = held;
    o[1] = integer(3);
    outer.data_pointer = o;
    outer.flags = ISVECTOR | STRUCTURED | ISSTRUCTURE | HASINTEGER | COMPLEXED | ISPROBABLE;
    return outer;
}

// Enlisting flattens the nest to its three leaves 1 2.5 3 at depth 1. The integers and the real
// still mix, so COMPLEXED remains in the result.
TEST(Enlist, LeavesOfMixedKindsAreComplexed) {
    Stack s;
    point instr{};
    s.push(mixednest());
    enlistword(s.a, &instr);
    EXPECT_EQ(s.a.sp->flags, ISVECTOR | HASINTEGER | HASREAL | COMPLEXED | ISPROBABLE);
    EXPECT_EQ(s.a.sp->depth, 1);
    EXPECT_EQ(s.a.sp->elements, 3u);
    EXPECT_EQ(elems(s.a.sp)[1].value.real, 2.5);
}

// The two scalars on the stack become one two-element vector. It carries both HAS bits and
// COMPLEXED because an integer and a real are mixed.
TEST(Catenate, ScalarsMakeASimpleVector) {
    Stack s;
    point instr{};
    s.push(scalar(integer(1)));
    s.push(scalar(real(2)));
    catenateword(s.a, &instr);
    EXPECT_EQ(stackdepth(s.a), 1);
    EXPECT_EQ(s.a.sp->flags, ISVECTOR | HASINTEGER | HASREAL | COMPLEXED);
    EXPECT_EQ(s.a.sp->depth, 1);
    EXPECT_EQ(s.a.sp->shape_pointer[0].value.integer, 2);
}

// Held once, the left grows in its own block with room to spare, and a right
// vector held once gives its nested value over instead of a copy of it.
TEST(Catenate, OntoAVectorHeldOnceInPlace) {
    Stack s;
    point instr{};
    s.push(vectorof({integer(0)}));
    // Each pass catenates one more scalar, so five passes grow the one-element vector to 0 1 2 3 4
    // 5.
    for (int64_t k = 1; k < 6; k++) {
        s.push(scalar(integer(k)));
        ASSERT_EQ(catenateword(s.a, &instr), outcome::next);
    }
    ASSERT_EQ(s.a.sp->elements, 6u);
    for (int64_t k = 0; k < 6; k++)
        EXPECT_EQ(elems(s.a.sp)[k].value.integer, k);
    // A block larger than six elements shows that room to spare was taken for later growth.
    EXPECT_GT(header(s.a.sp->data_pointer)->size, 6 * sizeof(element));
    s.push(mixednest());
    // The nested point's address is taken before the catenation; finding the same address at index
    // 6 with a count of 1 shows it was handed over, not copied.
    point *inner = elems(s.a.sp)[0].value.subarray;
    ASSERT_EQ(catenateword(s.a, &instr), outcome::next);
    EXPECT_EQ(stackdepth(s.a), 1);
    EXPECT_EQ(s.a.sp->elements, 8u);
    EXPECT_EQ(elems(s.a.sp)[6].value.subarray, inner);
    EXPECT_EQ(refr(inner), 1);
    EXPECT_EQ(s.a.sp->shape_pointer[0].value.integer, 8);
    // Depth 2 and STRUCTURED come from the nested value on the right; ISPROBABLE appears in the
    // expected flags as well.
    EXPECT_EQ(s.a.sp->depth, 2);
    EXPECT_EQ(s.a.sp->flags, ISVECTOR | STRUCTURED | ISSTRUCTURE | HASINTEGER | COMPLEXED | ISPROBABLE);
}

} // namespace

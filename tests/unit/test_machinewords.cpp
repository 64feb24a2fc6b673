// The machine's own words on a hand-built working stack: what the listing form
// does not show (flags, depth, rank of collected values) and the sleep span.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "wordtable.h"
#include "globals.h"
#include "machinewords.h"

namespace {

// Working stack built by hand for one test. Its eight slots are used directly, and the global
// stacktop is borrowed for the test's lifetime.
struct Stack {
    point slots[8]{};
    activation a{};
    // Initialised before the constructor body overwrites the global stacktop, because members
    // start in declaration order. This lets the destructor put the caller's value back.
    point *previoustop = stacktop;
    Stack() {
        // Frame and bottom sit at slot 1 with sp one slot below them. The tests therefore read an
        // untouched stack as depth 0, and the first push lands in slot 1.
        a.frame = a.stackbottom = &slots[1];
        a.sp = &slots[0];
        stacktop = &slots[7];
    }
    ~Stack() {
        // Pops whatever the words under test left on the stack before the global top is restored.
        while (stackdepth(a) > 0)
            discard(a);
        stacktop = previoustop;
    }
    // Pre-increment keeps sp pointing at the top value itself rather than one past it.
    void push(const point &p) { *++a.sp = p; }
};

point character(char c) {
    point p = integerscalar(0);
    // Flags are replaced outright, so nothing set by integerscalar survives; the element is then
    // retyped to a character.
    p.flags = ISSCALAR | HASASCII;
    elems(&p)->element_type = ET::ASCII;
    elems(&p)->value.ascii = c;
    return p;
}

// The vector (1 2) of depth 1.
point pair() {
    point v = emptyvector();
    v.flags = ISVECTOR | HASINTEGER;
    v.elements = 2;
    v.depth = 1;
    // The first shape entry holds the length 2, which must match elements.
    v.shape_pointer[0].value.integer = 2;
    element *data = newelements(2);
    for (int i = 0; i < 2; i++) {
        data[i].element_type = ET::INTEGER;
        data[i].value.integer = i + 1;
    }
    v.data_pointer = data;
    return v;
}

// An operator point with opcode MARK; collectword treats it as the lower boundary of what it
// gathers.
point mark() {
    point m{};
    m.rank = Rank::OPERATOR;
    m.flags = ISOPERATOR;
    m.opcode = Op::MARK;
    return m;
}

// The record collectword receives; only the opcode and the modifier differ from a mark.
point collectrecord(uint16_t modifier) {
    point r = mark();
    r.opcode = Op::COLLECT;
    r.modifier = modifier;
    return r;
}

// With no mark below, both scalars are gathered into one rank 1 vector of two. Mixing integer and
// character sets both type flags plus COMPLEXED.
TEST(Collect, MixedScalarsGiveAComplexedVector) {
    Stack s;
    s.push(integerscalar(1));
    s.push(character('a'));
    point r = collectrecord(0);
    ASSERT_EQ(collectword(s.a, &r), outcome::next);
    ASSERT_EQ(stackdepth(s.a), 1);
    EXPECT_EQ(s.a.sp->rank, 1);
    EXPECT_EQ(s.a.sp->elements, 2u);
    EXPECT_EQ(s.a.sp->depth, 1);
    EXPECT_EQ(s.a.sp->flags, ISVECTOR | HASINTEGER | HASASCII | COMPLEXED);
    EXPECT_EQ(elems(s.a.sp)[1].value.ascii, 'a');
}

// The vector (1 2) becomes a SUBARRAY element of the result, which raises the depth from 1 to 2.
TEST(Collect, AVectorAmongScalarsNestsOneLevelDeeper) {
    Stack s;
    s.push(mark());
    s.push(integerscalar(1));
    s.push(pair());
    point r = collectrecord(0);
    ASSERT_EQ(collectword(s.a, &r), outcome::next);
    ASSERT_EQ(stackdepth(s.a), 1); // in the mark's slot
    EXPECT_EQ(s.a.sp->depth, 2);
    EXPECT_EQ(s.a.sp->flags, ISVECTOR | HASINTEGER | STRUCTURED | ISSTRUCTURE | COMPLEXED);
    EXPECT_EQ(elems(s.a.sp)[1].element_type, ET::SUBARRAY);
    EXPECT_EQ(elems(s.a.sp)[1].value.subarray->elements, 2u);
}

// With modifier Op::MARK, a single value after the mark comes back as the scalar 7 rather than a
// one-element vector.
TEST(Collect, OnePointAfterAMarkStaysAScalar) {
    Stack s;
    s.push(mark());
    s.push(integerscalar(7));
    point r = collectrecord(Op::MARK);
    ASSERT_EQ(collectword(s.a, &r), outcome::next);
    ASSERT_EQ(stackdepth(s.a), 1);
    EXPECT_EQ(s.a.sp->rank, 0);
    EXPECT_EQ(elems(s.a.sp)->value.integer, 7);
}

// An empty stack with no mark still yields a result: an empty vector with zero elements.
TEST(Collect, NothingWithoutAMarkPushesAnEmptyVector) {
    Stack s;
    point r = collectrecord(0);
    ASSERT_EQ(collectword(s.a, &r), outcome::next);
    ASSERT_EQ(stackdepth(s.a), 1);
    EXPECT_EQ(s.a.sp->flags, ISVECTOR | ISEMPTY);
    EXPECT_EQ(s.a.sp->elements, 0u);
}

// checkword pops its argument, leaving depth 0, and records the verdict in checkstate: 7 gives 1,
// 0 gives 0, and the vector from emptyvector gives 1.
TEST(Check, DegreesWithoutChanceAndTheEmptyValue) {
    struct Case {
        point value;
        int state;
    } cases[] = {{integerscalar(7), 1}, {integerscalar(0), 0}, {emptyvector(), 1}};
    for (auto &c : cases) {
        Stack s;
        s.push(c.value);
        point r{};
        ASSERT_EQ(checkword(s.a, &r), outcome::next);
        EXPECT_EQ(s.a.checkstate, c.state);
        EXPECT_EQ(stackdepth(s.a), 0);
    }
    Stack s;
    point bare{}; // flags exactly ISEMPTY: the only value that checks false unread
    bare.rank = 1;
    bare.flags = ISEMPTY;
    s.push(bare);
    point r{};
    ASSERT_EQ(checkword(s.a, &r), outcome::next);
    EXPECT_EQ(s.a.checkstate, 0);
}

// sleepspan splits a duration into whole seconds and microseconds, clamping to the uint32 range.
// For example, 1.5 gives 1 and 500000, 1e300 and infinity give UINT32_MAX and 0, and NaN gives 0
// and 0.
TEST(Sleep, SpansNeverOverflow) {
    struct Case {
        double d;
        uint32_t seconds, microseconds;
    } cases[] = {
        {1.5, 1, 500000},          {0, 0, 0},   {4294967295.5, 4294967295u, 500000}, {1e300, UINT32_MAX, 0},
        {INFINITY, UINT32_MAX, 0}, {NAN, 0, 0},
    };
    for (const auto &c : cases) {
        sleeptime t = sleepspan(c.d);
        // Streaming c.d labels any failure with the duration that caused it.
        EXPECT_EQ(t.seconds, c.seconds) << c.d;
        EXPECT_EQ(t.microseconds, c.microseconds) << c.d;
    }
}

} // namespace

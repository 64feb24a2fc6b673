// INTERVAL on every kind of argument, its errors with the argument left in
// place, and large intervals shared with the coprocessors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "abandonment.h"
#include "capture.h"
#include "coprocessor.h"
#include "coprocessorthreads.h"
#include "elements.h"
#include "exception.h"
#include "globals.h"
#include "machinereset.h"
#include "opcodenames.h"
#include "structural.h"

namespace {

// Everything of a value that INTERVAL sets, exactly enough to compare two results.
std::string describe(const point *p) {
    // Holds one component printed with %.17g, which gives enough significant digits to tell any
    // two different doubles apart. Equal descriptions therefore mean bit-equal components as well
    // as equal rank, flags, depth, count, first, last, shape, type, form and attributes.
    char buf[64];
    std::string s = "rank " + std::to_string(p->rank) + " flags " + std::to_string(p->flags) + " depth " +
                    std::to_string(p->depth) + " n " + std::to_string(p->elements) + " first " +
                    std::to_string(p->first) + " last " + std::to_string(p->last) + " shape";
    for (int a = 0; a < p->rank; a++)
        s += " " + std::to_string(p->shape_pointer[a].value.integer);
    s += ":";
    for (uint32_t i = 0; i < p->elements; i++) {
        const element &e = elems(p)[i];
        s += " " + std::to_string(e.element_type) + "/" + std::to_string(e.form) + "/" + std::to_string(e.attributes) +
             "=";
        for (double v : componentsof(e)) {
            snprintf(buf, sizeof buf, "%.17g,", v);
            s += buf;
        }
    }
    return s;
}

// Gives one inner vector per element holding that element's components, in element order. Tests
// compare it against tables such as {{1}, {2}} or {{1, 1}, {2, 1}}.
std::vector<std::vector<double>> valuesof(const point *p) {
    std::vector<std::vector<double>> vs;
    for (uint32_t i = 0; i < p->elements; i++)
        vs.push_back(componentsof(elems(p)[i]));
    return vs;
}

using builder = std::function<point()>;

// The elements are captured by value, so every call of the builder makes a new vector point. That
// matters because each case pushes a new argument and later dereferences either the result or the
// argument left in place.
builder ints(std::initializer_list<int64_t> vs) {
    std::vector<element> es;
    for (int64_t v : vs)
        es.push_back(integer(v));
    return [es] { return vectorof(es); };
}
// Same as ints, but each value becomes a real element.
builder reals(std::initializer_list<double> vs) {
    std::vector<element> es;
    for (double v : vs)
        es.push_back(real(v));
    return [es] { return vectorof(es); };
}
// Makes the elements only when the builder is called. Elements that own storage, such as a
// subarray, are then made afresh for each argument instead of being shared between calls.
builder vecof(std::function<std::vector<element>()> es) {
    return [es] { return vectorof(es()); };
}
// Wraps one element as a scalar argument, again built anew on each call.
builder one(std::function<element()> e) {
    return [e] { return scalar(e()); };
}

// slots is the operand stack, with stacktop at its last point. sp starts at slots[0], which is
// never filled: every push is *++sp, so the first argument sits at slots + 1. quadblock holds the
// system values that INTERVAL reads, here the origin and a tolerance.
class Interval : public ::testing::Test {
  protected:
    point slots[16]{};
    point *sp = slots;
    point instr{};
    point quadblock[QUADPOINTS]{};
    // The processor count and the sharing threshold are globals that some tests lower. They are
    // saved at construction and restored in TearDown so later tests see the defaults.
    int savedprocessors = processors;
    int64_t savedmin = MIN_PARALLEL;

    void SetUp() override {
        stacktop = &slots[15];
        instr.rank = Rank::OPERATOR;
        instr.flags = ISOPERATOR;
        instr.opcode = Op::INTERVAL;
        // The origin defaults to 1. Cases change it through origin() before calling.
        quadblock[QUAD_IO] = scalar(integer(1));
        // The tolerance is the real 1e-15 with its form set to LOGICAL, stored as a scalar under
        // QUAD_CT. The "tolerant" cases below depend on it.
        element ct = real(1e-15);
        ct.form = Form::LOGICAL;
        quadblock[QUAD_CT] = scalar(ct);
        resetmachine();
    }
    void TearDown() override {
        // Dereferences sp, then moves down, stopping at slots. Whatever a test leaves on the stack
        // is released, and slots[0] is never touched.
        while (sp > slots)
            dereferencepoint(sp--);
        for (point &q : quadblock)
            dereferencepoint(&q);
        processors = savedprocessors;
        MIN_PARALLEL = savedmin;
    }

    // Overwrites the integer inside the existing origin scalar in place, so no new point is made
    // and the one in quadblock is still released in TearDown.
    void origin(int64_t io) { elems(&quadblock[QUAD_IO])[0].value.integer = io; }

    // Runs INTERVAL on the top point; false when it jumped to the recovery
    // point (the report goes to `report`).
    bool call() {
        // Everything INTERVAL writes to stderr during the call is captured, so an error report can
        // be searched for its message text.
        Capture err(stderr);
        // True only when interval came back normally. A jump to the recovery point counts as
        // abandoning, and the result is false.
        const bool returned = !abandons([&] { interval(&sp, &instr, quadblock); });
        report = err.text();
        return returned;
    }

    // INTERVAL of a fresh argument; the result stays on the stack.
    point *of(const builder &argument) {
        *++sp = argument();
        EXPECT_TRUE(call()) << report;
        return sp;
    }

    // Releases the top point and pops it. Each case calls this once per point it pushed, so the
    // stack is empty again before the next case.
    void drop() { dereferencepoint(sp--); }

    std::string report;
};

// ---- results ---------------------------------------------------------------------

struct resultcase {
    const char *what;
    builder argument;
    int64_t io;
    int32_t type;
    std::vector<std::vector<double>> values;
    uint16_t form;
};

// Intervals and runs are vectors whose shape is their count.
void expectvector(const point *p, const resultcase &k) {
    uint32_t n = static_cast<uint32_t>(k.values.size());
    EXPECT_EQ(p->rank, 1);
    EXPECT_EQ(p->flags, ISVECTOR | hasbit(k.type) | (n == 1 ? ISONEELEMENT : 0));
    EXPECT_EQ(p->depth, 1);
    EXPECT_EQ(p->elements, n);
    EXPECT_EQ(p->first, 0);
    EXPECT_EQ(p->last, static_cast<int32_t>(n) - 1);
    EXPECT_EQ(p->shape_pointer[0].value.integer, n);
    for (uint32_t i = 0; i < p->elements; i++) {
        const element &e = elems(p)[i];
        EXPECT_EQ(e.element_type, k.type) << i;
        EXPECT_EQ(e.form, k.form) << i;
        EXPECT_EQ(e.attributes, 0) << i;
    }
    EXPECT_EQ(valuesof(p), k.values);
}

// One element gives a count counted from the origin, and a negative count runs downward. Two
// elements give start and end. Three give start, end and step, and the run stops at the last value
// not past the end, as in 1 10 4 → 1 5 9. One-element results have form NUMBER; longer ones have
// CARTESIAN.
TEST_F(Interval, IndexVectorsAndRuns) {
    const uint16_t C = Form::CARTESIAN, N = Form::NUMBER;
    const int32_t I = ET::INTEGER, R = ET::REAL;
    const resultcase cases[] = {
        {"5", one([] { return integer(5); }), 1, I, {{1}, {2}, {3}, {4}, {5}}, C},
        {"-3", one([] { return integer(-3); }), 1, I, {{-1}, {-2}, {-3}}, C},
        {"1", one([] { return integer(1); }), 1, I, {{1}}, N},
        {"a one-element vector", ints({2}), 1, I, {{1}, {2}}, C},
        {"a tolerant real", one([] { return real(3.0000000000000004); }), 1, I, {{1}, {2}, {3}}, C},
        {"just below an integer", one([] { return real(2.9999999999999996); }), 1, I, {{1}, {2}, {3}}, C},
        {"3 from #IO 0", one([] { return integer(3); }), 0, I, {{0}, {1}, {2}}, C},
        {"-3 from #IO 0", one([] { return integer(-3); }), 0, I, {{0}, {-1}, {-2}}, C},
        {"2 5", ints({2, 5}), 1, I, {{2}, {3}, {4}, {5}}, C},
        {"5 2", ints({5, 2}), 1, I, {{5}, {4}, {3}, {2}}, C},
        {"1 10 3", ints({1, 10, 3}), 1, I, {{1}, {4}, {7}, {10}}, C},
        {"1 10 4", ints({1, 10, 4}), 1, I, {{1}, {5}, {9}}, C},
        {"10 1 -3", ints({10, 1, -3}), 1, I, {{10}, {7}, {4}, {1}}, C},
        {"4 4 1", ints({4, 4, 1}), 1, I, {{4}}, N},
        {"tolerant reals stay integers",
         reals({2.0000000000000004, 8, 1.9999999999999998}),
         1,
         I,
         {{2}, {4}, {6}, {8}},
         C},
        {"1.5 4", reals({1.5, 4}), 1, R, {{1.5}, {2.5}, {3.5}}, C},
        {"1 3.5",
         vecof([] {
             return std::vector<element>{integer(1), real(3.5)};
         }),
         1,
         R,
         {{1}, {2}, {3}},
         C},
        {"4 1.5",
         vecof([] {
             return std::vector<element>{integer(4), real(1.5)};
         }),
         1,
         R,
         {{4}, {3}, {2}},
         C},
        {"0 1 0.25",
         vecof([] {
             return std::vector<element>{integer(0), integer(1), real(0.25)};
         }),
         1,
         R,
         {{0}, {0.25}, {0.5}, {0.75}, {1}},
         C},
        {"1 -1 -0.5",
         vecof([] {
             return std::vector<element>{integer(1), integer(-1), real(-0.5)};
         }),
         1,
         R,
         {{1}, {0.5}, {0}, {-0.5}, {-1}},
         C},
        {"'e'", one([] { return ascii('e', Form::NUMBER); }), 1, ET::ASCII, {}, N},
        {"' '", one([] { return ascii(' ', Form::NUMBER); }), 1, ET::ASCII, {{32}}, N},
        {"'a' 'e'",
         vecof([] {
             return std::vector<element>{ascii('a', Form::NUMBER), ascii('e', Form::NUMBER)};
         }),
         1,
         ET::ASCII,
         {{'a'}, {'b'}, {'c'}, {'d'}, {'e'}},
         N},
        {"'e' 'a'",
         vecof([] {
             return std::vector<element>{ascii('e', Form::NUMBER), ascii('a', Form::NUMBER)};
         }),
         1,
         ET::ASCII,
         {{'e'}, {'d'}, {'c'}, {'b'}, {'a'}},
         N},
        {"Latin-1 bytes",
         vecof([] {
             return std::vector<element>{ascii('\xfe', Form::NUMBER), ascii('\xfc', Form::NUMBER)};
         }),
         1,
         ET::ASCII,
         {{0xfe}, {0xfd}, {0xfc}},
         N},
        {"3i0", one([] { return cmplx(3, 0); }), 1, I, {{1}, {2}, {3}}, C},
        {"-2.7i0 truncates", one([] { return cmplx(-2.7, 0); }), 1, I, {{-1}, {-2}}, C},
        {"quaternion 3 0 0 0", one([] { return quat(3, 0, 0, 0); }), 1, I, {{1}, {2}, {3}}, C},
        {"1i0 3i0",
         vecof([] {
             return std::vector<element>{cmplx(1, 0), cmplx(3, 0)};
         }),
         1,
         I,
         {{1}, {2}, {3}},
         C},
        {"1.5i0 3i0 0.5i0",
         vecof([] {
             return std::vector<element>{cmplx(1.5, 0), cmplx(3, 0), cmplx(0.5, 0)};
         }),
         1,
         R,
         {{1.5}, {2}, {2.5}, {3}},
         C},
        {"octonion pair with real parts only",
         vecof([] {
             return std::vector<element>{octo({2}), octo({4})};
         }),
         1,
         I,
         {{2}, {3}, {4}},
         C},
    };
    for (const resultcase &k : cases) {
        SCOPED_TRACE(k.what);
        origin(k.io);
        point *p = of(k.argument);
        // 'e' is character 101 and the blank is 32, so the run has 101 − 32 + 1 = 70 elements. The
        // full expected run is built here and checked like any other case.
        if (std::string(k.what) == "'e'") { // the run from the blank
            EXPECT_EQ(p->elements, 70u);
            EXPECT_EQ(elems(p)[0].value.ascii, ' ');
            EXPECT_EQ(elems(p)[69].value.ascii, 'e');
            std::vector<std::vector<double>> run;
            for (int c = ' '; c <= 'e'; c++)
                run.push_back({static_cast<double>(c)});
            resultcase full = k;
            full.values = run;
            expectvector(p, full);
        } else {
            expectvector(p, k);
        }
        drop();
    }
}

// The count is the truncated span over the step, plus one. Here 0.7 / 0.1 evaluates just below 7,
// so it truncates to 6 and the count is 7.
TEST_F(Interval, RealRunsCountByTruncation) {
    // 0.7 / 0.1 lies just below 7: seven elements, the last near 0.6
    point *p = of(reals({0, 0.7, 0.1}));
    ASSERT_EQ(p->elements, 7u);
    // Seven elements, so ISONEELEMENT is absent. The type bit is HASREAL.
    EXPECT_EQ(p->flags, ISVECTOR | HASREAL);
    for (int i = 0; i < 7; i++) // start + i x step, bit for bit
        EXPECT_EQ(elems(p)[i].value.real, 0 + i * 0.1) << i;
    EXPECT_NEAR(elems(p)[6].value.real, 0.6, 1e-15);
}

// Like resultcase, but shape lists the expected length of each axis and there is no origin; every
// grid case runs under origin 1.
struct gridcase {
    const char *what;
    builder argument;
    int32_t type;
    std::vector<int64_t> shape;
    std::vector<std::vector<double>> values;
    uint16_t form;
};

// A hypercomplex count gives one axis per component, with length equal to the component's
// magnitude. Elements are listed with the first component changing fastest: 3i2 gives shape 3 2
// and the order 1i1 2i1 3i1 1i2. A negative component counts that axis downward.
TEST_F(Interval, HypercomplexGrids) {
    const uint16_t C = Form::CARTESIAN, N = Form::NUMBER, P = Form::POLAR;
    const gridcase cases[] = {
        {"3i2",
         one([] { return cmplx(3, 2); }),
         ET::COMPLEX,
         {3, 2},
         {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}},
         N},
        {"-2i1", one([] { return cmplx(-2, 1); }), ET::COMPLEX, {2, 1}, {{-1, 1}, {-2, 1}}, N},
        {"the argument's form", one([] { return cmplx(1, -2, P); }), ET::COMPLEX, {1, 2}, {{1, -1}, {1, -2}}, P},
        {"tolerant components",
         one([] { return cmplx(1.9999999999999998, 1.0000000000000002); }),
         ET::COMPLEX,
         {2, 1},
         {{1, 1}, {2, 1}},
         N},
        {"1i1 is one element", one([] { return cmplx(1, 1, P); }), ET::COMPLEX, {1, 1}, {{1, 1}}, N},
        {"quaternion 2 2 2 0",
         one([] { return quat(2, 2, 2, 0); }),
         ET::QUATERNION,
         {2, 2, 2},
         {{1, 1, 1, 0},
          {2, 1, 1, 0},
          {1, 2, 1, 0},
          {2, 2, 1, 0},
          {1, 1, 2, 0},
          {2, 1, 2, 0},
          {1, 2, 2, 0},
          {2, 2, 2, 0}},
         N},
        {"quaternion 2 2 0 0 is complex",
         one([] { return quat(2, 2, 0, 0); }),
         ET::COMPLEX,
         {2, 2},
         {{1, 1}, {2, 1}, {1, 2}, {2, 2}},
         N},
        {"quaternion 1 1 1 -2",
         one([] { return quat(1, 1, 1, -2); }),
         ET::QUATERNION,
         {1, 1, 1, 2},
         {{1, 1, 1, -1}, {1, 1, 1, -2}},
         N},
        {"octonion with components 4 to 7 zero",
         one([] {
             return octo({2, 1, 1});
         }),
         ET::QUATERNION,
         {2, 1, 1},
         {{1, 1, 1, 0}, {2, 1, 1, 0}},
         N},
        {"octonion of rank 5",
         one([] {
             return octo({2, 1, 1, 1, 2});
         }),
         ET::OCTONION,
         {2, 1, 1, 1, 2},
         {{1, 1, 1, 1, 1, 0, 0, 0}, {2, 1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 2, 0, 0, 0}, {2, 1, 1, 1, 2, 0, 0, 0}},
         N},
        {"octonion of rank 8",
         one([] {
             return octo({1, 1, 1, 1, 1, 1, 1, -2});
         }),
         ET::OCTONION,
         {1, 1, 1, 1, 1, 1, 1, 2},
         {{1, 1, 1, 1, 1, 1, 1, -1}, {1, 1, 1, 1, 1, 1, 1, -2}},
         N},
        {"1i1 3i2",
         vecof([] {
             return std::vector<element>{cmplx(1, 1), cmplx(3, 2)};
         }),
         ET::COMPLEX,
         {3, 2},
         {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}},
         C},
        {"downward pair",
         vecof([] {
             return std::vector<element>{cmplx(2, 0.5), cmplx(1, -0.5)};
         }),
         ET::COMPLEX,
         {2, 2},
         {{2, 0.5}, {1, 0.5}, {2, -0.5}, {1, -0.5}},
         C},
        {"triple",
         vecof([] {
             return std::vector<element>{cmplx(0, 1), cmplx(1, 0), cmplx(0.5, -0.5)};
         }),
         ET::COMPLEX,
         {3, 3},
         {{0, 1}, {0.5, 1}, {1, 1}, {0, 0.5}, {0.5, 0.5}, {1, 0.5}, {0, 0}, {0.5, 0}, {1, 0}},
         C},
        {"quaternion pair",
         vecof([] {
             return std::vector<element>{quat(0, 0, 0, 1), quat(1, 0, 0, 1)};
         }),
         ET::QUATERNION,
         {2, 1, 1, 1},
         {{0, 0, 0, 1}, {1, 0, 0, 1}},
         C},
        {"a step's component raises the rank",
         vecof([] {
             return std::vector<element>{quat(0, 0, 0, 0), quat(1, 0, 0, 0), quat(1, 1, 1, 0)};
         }),
         ET::QUATERNION,
         {2, 1, 1},
         {{0, 0, 0, 0}, {1, 0, 0, 0}},
         C},
    };
    for (const gridcase &k : cases) {
        SCOPED_TRACE(k.what);
        point *p = of(k.argument);
        uint32_t n = static_cast<uint32_t>(k.values.size());
        ASSERT_EQ(p->rank, static_cast<int32_t>(k.shape.size()));
        for (size_t a = 0; a < k.shape.size(); a++) {
            EXPECT_EQ(p->shape_pointer[a].element_type, ET::INTEGER);
            EXPECT_EQ(p->shape_pointer[a].value.integer, k.shape[a]) << a;
        }
        // A rank-1 grid is flagged as a vector; higher ranks are flagged as arrays.
        EXPECT_EQ(p->flags, (p->rank == 1 ? ISVECTOR : ISARRAY) | hasbit(k.type) | (n == 1 ? ISONEELEMENT : 0));
        EXPECT_EQ(p->depth, 1);
        EXPECT_EQ(p->elements, n);
        EXPECT_EQ(p->last, static_cast<int32_t>(n) - 1);
        for (uint32_t i = 0; i < p->elements; i++) {
            EXPECT_EQ(elems(p)[i].element_type, k.type) << i;
            EXPECT_EQ(elems(p)[i].form, k.form) << i;
            EXPECT_EQ(elems(p)[i].attributes, 0) << i;
        }
        EXPECT_EQ(valuesof(p), k.values);
        drop();
    }
}

// A large result reuses a kept mapping without clearing it first, so every
// byte of every element must be written: here the mapping is left holding a
// pattern that no element has.
TEST_F(Interval, LargeResultsAreWrittenWholeIntoReusedStorage) {
    // 50000 elements is sized to need a block of its own rather than a small allocation.
    constexpr int64_t N = 50000; // past the size of a block of its own
    struct largecase {
        const char *what;
        builder argument;
        std::function<element(int64_t)> expected;
    };
    auto made = [](element e) {
        e.form = Form::CARTESIAN;
        return e;
    };
    const largecase cases[] = {
        {"integers", ints({N}), [&](int64_t i) { return made(integer(i + 1)); }},
        {"reals", reals({0.5, N - 0.5}), [&](int64_t i) { return made(real(static_cast<double>(i) + 0.5)); }},
    };
    for (const largecase &k : cases) {
        SCOPED_TRACE(k.what);
        // A block of exactly the result's size is filled with a byte pattern and released, so
        // INTERVAL's allocation can take it back still holding that pattern.
        void *stale = newrawblock(N * sizeof(element));
        memset(stale, 0xa5, N * sizeof(element));
        release(stale);
        point *p = of(k.argument);
        ASSERT_EQ(p->elements, N);
        int64_t wrong = 0;
        for (int64_t i = 0; i < N; i++) {
            element want = k.expected(i);
            // memcmp compares every byte, padding included. Any byte that INTERVAL leaves
            // unwritten shows up as a wrong element.
            wrong += memcmp(&elems(p)[i], &want, sizeof(element)) != 0;
        }
        EXPECT_EQ(wrong, 0);
        drop();
    }
}

TEST_F(Interval, EmptyArgumentsAndEmptyResults) {
    // an empty argument gives the integer scalar 0
    point *p = of(ints({}));
    EXPECT_EQ(p->rank, 0);
    EXPECT_EQ(p->flags, ISSCALAR | HASINTEGER);
    EXPECT_EQ(p->shape_pointer, nullptr);
    EXPECT_EQ(p->depth, 0);
    EXPECT_EQ(p->elements, 1u);
    EXPECT_EQ(p->last, 0);
    EXPECT_EQ(elems(p)[0].element_type, ET::INTEGER);
    EXPECT_EQ(elems(p)[0].form, Form::NUMBER);
    EXPECT_EQ(elems(p)[0].value.integer, 0);
    drop();

    // every empty result is a proper empty vector, whatever the argument's rank
    const builder zeros[] = {one([] { return integer(0); }),    ints({0}),
                             one([] { return real(1e-16); }),   one([] { return cmplx(0, 0); }),
                             one([] { return cmplx(0.5, 2); }), one([] { return quat(2, 0, 2, 0); })};
    for (const builder &b : zeros) {
        p = of(b);
        // Even a hypercomplex argument that would give a rank-2 or rank-3 grid yields a rank-1
        // vector of shape 0 once the result is empty.
        EXPECT_EQ(p->rank, 1);
        EXPECT_EQ(p->flags, ISEMPTY | ISVECTOR);
        ASSERT_NE(p->shape_pointer, nullptr);
        EXPECT_EQ(p->shape_pointer[0].element_type, ET::INTEGER);
        EXPECT_EQ(p->shape_pointer[0].value.integer, 0);
        EXPECT_EQ(p->elements, 0u);
        EXPECT_EQ(p->first, 0);
        // last is 0 here, not n − 1 as for non-empty vectors, and there is no data block.
        EXPECT_EQ(p->last, 0);
        EXPECT_EQ(p->data_pointer, nullptr);
        drop();
    }
}

TEST_F(Interval, ArgumentsHeldElsewhereAreNotChanged) {
    // a constant's block is also held by its instruction record
    point constant = ints({1, 4})();
    point copy = constant;
    referencepoint(&copy);
    *++sp = copy;
    ASSERT_TRUE(call());
    EXPECT_EQ(valuesof(sp), (std::vector<std::vector<double>>{{1}, {2}, {3}, {4}}));
    EXPECT_NE(sp->data_pointer, constant.data_pointer);
    EXPECT_EQ(valuesof(&constant), (std::vector<std::vector<double>>{{1}, {4}}));
    // Both counts are back to 1, so INTERVAL released the stack's hold on the argument while
    // leaving its contents alone. The final dereference frees the constant.
    EXPECT_EQ(refr(constant.data_pointer), 1);
    EXPECT_EQ(refr(constant.shape_pointer), 1);
    dereferencepoint(&constant);
}

// The flop count charged is one per element for reals, two per element for complex grids and one
// per axis per element for higher hypercomplex grids. Integer and character runs cost nothing.
// Operations grow by the element count.
TEST_F(Interval, CountsOperationsAndFloatingPoint) {
    struct countcase {
        const char *what;
        builder argument;
        double flops;
    };
    const countcase cases[] = {
        {"integers", ints({1, 100}), 0},
        {"reals", reals({1.5, 4}), 3},
        {"one real", reals({1.5, 1.5}), 1},
        {"characters", one([] { return ascii('e', Form::NUMBER); }), 0},
        {"complex grid", one([] { return cmplx(3, 2); }), 12},
        {"one complex", one([] { return cmplx(1, 1); }), 2},
        {"quaternion rank 3", one([] { return quat(2, 2, 2, 0); }), 24},
        {"octonion rank 5", one([] {
             return octo({2, 1, 1, 1, 2});
         }),
         20},
    };
    for (const countcase &k : cases) {
        SCOPED_TRACE(k.what);
        // Nonzero starting values show that INTERVAL adds to operations and to totalflops instead
        // of overwriting them, while flopos and opflops hold only this call's count.
        operations = 10;
        from_coprocessor[0].totalflops = 5;
        point *p = of(k.argument);
        EXPECT_EQ(flopos, k.flops);
        EXPECT_EQ(from_coprocessor[0].opflops, k.flops);
        EXPECT_EQ(from_coprocessor[0].totalflops, 5 + k.flops);
        EXPECT_EQ(operations, 10 + p->elements);
        drop();
    }
}

// ---- errors ------------------------------------------------------------------------

struct errorcase {
    const char *what;
    builder argument;
    int code;
};

TEST_F(Interval, ErrorsLeaveTheArgumentInPlace) {
    const errorcase cases[] = {
        {"2.5", one([] { return real(2.5); }), 153},
        {"NaN", one([] { return real(NAN); }), 153},
        {"beyond the integer limit", one([] { return real(2147483647.0); }), 153},
        {"a hypercomplex component at the limit", one([] { return cmplx(2, 3e9); }), 153},
        {"a NaN component", one([] { return quat(2, 2, NAN, 0); }), 153},
        {"four elements", ints({1, 2, 3, 4}), 154},
        {"nested", vecof([] {
             return std::vector<element>{subarrayof(ints({1, 2})())};
         }),
         154},
        {"unicode", one([] { return unicode(0x263a); }), 142},
        {"a character after a number", vecof([] {
             return std::vector<element>{integer(1), ascii('a', Form::NUMBER)};
         }),
         142},
        {"1 10 0", ints({1, 10, 0}), 158},
        {"1 10 -1", ints({1, 10, -1}), 158},
        {"10 1 3", ints({10, 1, 3}), 158},
        {"4 4 -1", ints({4, 4, -1}), 158},
        {"real step 0", reals({0, 1.5, 0}), 158},
        {"real step away", reals({0, 1.5, -0.5}), 158},
        {"real step NaN", reals({0, 1.5, NAN}), 158},
        {"a control character", one([] { return ascii('\n', Form::NUMBER); }), 158},
        {"'a' 'e' 'x'", vecof([] {
             return std::vector<element>{ascii('a', Form::NUMBER), ascii('e', Form::NUMBER), ascii('x', Form::NUMBER)};
         }),
         155},
        {"'a' 1", vecof([] {
             return std::vector<element>{ascii('a', Form::NUMBER), integer(1)};
         }),
         156},
        {"1 2i3", vecof([] {
             return std::vector<element>{integer(1), cmplx(2, 3)};
         }),
         157},
        {"1 5 1i1", vecof([] {
             return std::vector<element>{integer(1), integer(5), cmplx(1, 1)};
         }),
         157},
        {"1i1 2", vecof([] {
             return std::vector<element>{cmplx(1, 1), integer(2)};
         }),
         157},
        {"complex and quaternion", vecof([] {
             return std::vector<element>{cmplx(1, 1), quat(2, 2, 2, 2)};
         }),
         157},
        {"a real span past the count limit", reals({0, 5e9}), 146},
        {"an integer span past the count limit", ints({-2000000000, 2000000000}), 146},
        {"a huge integer", one([] { return integer(3000000000); }), 146},
        {"an infinite span", reals({0, INFINITY}), 146},
        {"a grid too big", one([] { return cmplx(100000, 100000); }), 146},
        {"a pair grid too big", vecof([] {
             return std::vector<element>{cmplx(0, 0), cmplx(70000, 70000)};
         }),
         146},
        {"too big before a wrong step", vecof([] {
             return std::vector<element>{cmplx(0, 0), cmplx(70000, 70000), cmplx(-1, 1)};
         }),
         146},
        {"a grid step away on axis 1", vecof([] {
             return std::vector<element>{cmplx(1, 1), cmplx(3, 0), cmplx(1, 1)};
         }),
         158},
        {"a grid step of 0", vecof([] {
             return std::vector<element>{cmplx(1, 1), cmplx(1, 3), cmplx(0, 1)};
         }),
         158},
        {"a NaN grid", vecof([] {
             return std::vector<element>{cmplx(1, NAN), cmplx(1, 3)};
         }),
         146},
    };
    for (const errorcase &k : cases) {
        SCOPED_TRACE(k.what);
        *++sp = k.argument();
        // A copy of the point and its full description are kept so that, after the failure, the
        // argument can be shown to be the same point with the same blocks and unchanged contents.
        point before = *sp;
        std::string text = describe(sp);
        EXPECT_FALSE(call());
        EXPECT_NE(report.find(errors(k.code)), std::string::npos) << report;
        EXPECT_NE(report.find("Instruction:"), std::string::npos);
        // The argument is still the only point on the stack. INTERVAL neither popped it nor pushed
        // anything over it.
        EXPECT_EQ(sp, slots + 1);
        EXPECT_EQ(sp->data_pointer, before.data_pointer);
        EXPECT_EQ(sp->shape_pointer, before.shape_pointer);
        EXPECT_EQ(describe(sp), text);
        drop();
    }
}

// ---- large intervals shared with the coprocessors ---------------------------------------

// Arguments whose results exceed a lowered threshold, of every kind of job.
struct bigcase {
    const char *what;
    builder argument;
    int64_t kind;
    bool exact; // real runs started by multiplication may differ in the last bits
};

std::vector<bigcase> bigcases() {
    return {
        {"integers", one([] { return integer(1000); }), ET::INTEGER, true},
        {"integers downward from #IO", one([] { return integer(-999); }), ET::INTEGER, true},
        {"integers with a step", ints({5, 10000, 7}), ET::INTEGER, true},
        {"reals, binary step", reals({0.5, 300, 0.25}), ET::REAL, true},
        {"reals, decimal step", reals({0, 100, 0.1}), ET::REAL, true},
        {"complex grid", one([] { return cmplx(17, -40); }), ET::COMPLEX, true},
        {"complex pair", vecof([] {
             return std::vector<element>{cmplx(1, 1), cmplx(30, 40)};
         }),
         ET::COMPLEX, true},
        {"quaternion rank 3", one([] { return quat(7, 6, 9, 0); }), ET::QUATERNION, true},
        {"quaternion rank 4", vecof([] {
             return std::vector<element>{quat(0, 0, 0, 0), quat(3, -4, 5, 6)};
         }),
         ET::QUATERNION, true},
        {"octonion rank 5", one([] {
             return octo({3, 3, 3, 3, 2});
         }),
         ET::OCTONION, true},
        {"octonion rank 8", one([] {
             return octo({2, 2, 2, -2, 2, 2, 2, 3});
         }),
         ET::OCTONION, true},
    };
}

// Exact cases require identical descriptions. Otherwise the counts and flags must match, and each
// real may differ by up to 1e-11.
void expectalike(const point *shared, const point *serial, bool exact) {
    if (exact) {
        EXPECT_EQ(describe(shared), describe(serial));
        return;
    }
    ASSERT_EQ(shared->elements, serial->elements);
    EXPECT_EQ(shared->flags, serial->flags);
    for (uint32_t i = 0; i < serial->elements; i++)
        EXPECT_NEAR(elems(shared)[i].value.real, elems(serial)[i].value.real, 1e-11) << i;
}

// Number of processors in the shared cases. The main thread fills slice 0, and slices 1 to P − 1
// belong to the coprocessors.
constexpr int P = 4;

// The coprocessors played by the test: the job is posted, then each slice is
// filled by calling the slice fill for k = 1 .. P-1 directly.
class IntervalSlices : public Interval {
  protected:
    coprocessorsemaphores<P> semaphores;

    // Reads the value of coprocessor k's semaphore, which is the number of posts it has not yet
    // waited for.
    int posts(int k) {
        int v = 0;
        sem_getvalue(&coprocess[k], &v);
        return v;
    }
};

// Each case first builds the serial result with one processor. It then lowers the threshold to 10
// and raises the count to P, so the same argument is shared.
TEST_F(IntervalSlices, SlicesFillWhatTheSerialRunFills) {
    for (const bigcase &k : bigcases()) {
        SCOPED_TRACE(k.what);
        processors = 1;
        point *serial = of(k.argument);
        processors = P;
        MIN_PARALLEL = 10;
        if (k.kind == ET::OCTONION) {
            // a fill that may run out of storage is collected before INTERVAL
            // returns: the slices run beside it
            std::thread slices([this] {
                for (int c = 1; c < P; c++) {
                    sem_wait(&coprocess[c]);
                    vec_interval(c);
                    sem_post(&mainprocess[c]);
                }
            });
            point *shared = of(k.argument);
            slices.join();
            // No parameters remain after INTERVAL returns, showing the job was already collected.
            EXPECT_EQ(to_coprocessors.params, nullptr);
            expectalike(shared, serial, k.exact);
            drop();
            drop();
            // Coprocessor flop counts are cleared so the next case's sum starts from zero.
            for (int c = 1; c < P; c++)
                from_coprocessor[c].opflops = 0;
            continue;
        }
        point *shared = of(k.argument);
        job &j = to_coprocessors;
        ASSERT_EQ(j.kind, JOB_INTERVAL);
        EXPECT_EQ(j.instr, &j.record); // the job's own copy of the word's record
        EXPECT_EQ(j.record.opcode, instr.opcode);
        EXPECT_EQ(j.target, shared);
        EXPECT_EQ(j.element_type, k.kind);
        // Element 1 is used for the form because the serial result always has several elements,
        // and element 0 has the same form.
        EXPECT_EQ(j.form, elems(serial)[1].form);
        EXPECT_EQ(j.elements, serial->elements);
        EXPECT_EQ(j.result, elems(shared));
        ASSERT_NE(j.params, nullptr);
        // the point is final, the main thread's slice filled, the others not yet
        EXPECT_EQ(shared->flags, serial->flags);
        // main is taken as the last index the main thread fills. That element already has its
        // type, while the next one is still zero.
        uint32_t main = UPPER(j.elements, P, 0);
        EXPECT_EQ(elems(shared)[main].element_type, k.kind);
        EXPECT_EQ(elems(shared)[main + 1].element_type, 0);
        double mainflops = from_coprocessor[0].opflops;
        for (int c = 1; c < P; c++) {
            // INTERVAL posted each coprocessor exactly once and collected nothing before
            // returning.
            EXPECT_EQ(posts(c), 1);
            EXPECT_EQ(from_coprocessor[c].collected, 0);
            sem_wait(&coprocess[c]);
            // coprocessor c enters the job and claims the next slice, its own here
            ASSERT_NE(enterjob(0), 0u);
            ASSERT_EQ(claimslice(), c);
            vec_interval(c);
            leavejob();
            EXPECT_EQ(from_coprocessor[c].typeflags, hasbit(static_cast<int32_t>(k.kind)));
            EXPECT_EQ(from_coprocessor[c].failed, 0);
        }
        double sliceflops = 0;
        for (int c = 1; c < P; c++)
            sliceflops += from_coprocessor[c].opflops;
        EXPECT_EQ(flopos, mainflops); // the main thread counts its own slice only
        // The expected total matches the counts test: 0 for integers, one per element for reals,
        // two per element for complex and the rank times the element count otherwise.
        double serialflops = k.kind == ET::INTEGER   ? 0
                             : k.kind == ET::REAL    ? serial->elements
                             : k.kind == ET::COMPLEX ? 2.0 * serial->elements
                                                     : 1.0 * serial->rank * serial->elements;
        EXPECT_EQ(mainflops + sliceflops, serialflops);
        // Collects every slice; afterwards the job's parameters are gone.
        wait_for_coprocessors(nullptr, 0);
        EXPECT_EQ(j.params, nullptr);
        expectalike(shared, serial, k.exact);
        drop();
        drop();
        for (int c = 1; c < P; c++)
            from_coprocessor[c].opflops = 0;
    }
}

TEST_F(IntervalSlices, SmallRunsAndCharacterRunsAreNotShared) {
    processors = P;
    MIN_PARALLEL = 10;
    // A count of 10 does not exceed a threshold of 10. A character run of 26 is never shared, so
    // neither case posts a job.
    const builder small[] = {one([] { return integer(10); }), vecof([] {
                                 return std::vector<element>{ascii('a', Form::NUMBER), ascii('z', Form::NUMBER)};
                             })};
    for (const builder &b : small) {
        point *p = of(b);
        EXPECT_EQ(to_coprocessors.instr, nullptr);
        for (int c = 1; c < P; c++)
            EXPECT_EQ(posts(c), 0);
        // The last element is already filled when INTERVAL returns, so the main thread wrote the
        // whole result itself.
        EXPECT_NE(elems(p)[p->elements - 1].element_type, 0); // filled by the main thread
        drop();
    }
}

TEST_F(IntervalSlices, AnArgumentStillBeingWrittenIsCollectedFirst) {
    processors = P;
    *++sp = ints({1, 3})();
    // an outstanding job whose target is the argument; slice 1 has finished
    newjob(nullptr, JOB_OTHER, sp).instr = &instr;
    from_coprocessor[1].collected = 0;
    jobout = true; // as posting leaves it
    sem_post(&mainprocess[1]);
    ASSERT_TRUE(call());
    // The collection shows up as slice 1's collected flag. The result is computed from the
    // argument once it is complete.
    EXPECT_EQ(from_coprocessor[1].collected, 1);
    EXPECT_EQ(valuesof(sp), (std::vector<std::vector<double>>{{1}, {2}, {3}}));
}

// The coprocessor threads themselves fill the slices posted by INTERVAL.
class IntervalThreads : public Interval {
  protected:
    // Real coprocessor threads are started after the base setup and ended before the base
    // teardown, so no thread is still running when the stack and system values are released.
    coprocessorthreads<P> threads;

    void SetUp() override {
        Interval::SetUp();
        threads.start();
    }
    void TearDown() override {
        threads.end();
        Interval::TearDown();
    }
};

TEST_F(IntervalThreads, SharedIntervalsEqualTheSerialOnes) {
    // The threshold of 10 splits a result into the largest shares; 100 gives a different split.
    // Both must match the serial result.
    for (int64_t threshold : {10, 100}) { // the big split and the even one
        for (const bigcase &k : bigcases()) {
            SCOPED_TRACE(std::string(k.what) + " above " + std::to_string(threshold));
            processors = 1;
            point *serial = of(k.argument);
            processors = P;
            MIN_PARALLEL = threshold;
            // The crowded flag set by the previous case's collection is cleared, so every case
            // decides afresh whether to share.
            crowded = false; // what the last case's collection found of this machine's load is not this case's
            point *shared = of(k.argument);
            // an octonion fill, which may fail, is collected before INTERVAL returns
            EXPECT_EQ(to_coprocessors.kind, k.kind == ET::OCTONION ? JOB_NONE : JOB_INTERVAL);
            // Collects the outstanding job, if any, before the results are compared.
            wait_for_coprocessors(nullptr, 0);
            EXPECT_EQ(to_coprocessors.params, nullptr);
            expectalike(shared, serial, k.exact);
            drop();
            drop();
        }
    }
}

} // namespace

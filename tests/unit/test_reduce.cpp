// REDUCE's results as values: element types, shapes and flags, which the
// printed form does not show.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "abandonment.h"
#include "capture.h"
#include "dyadic.h"
#include "coprocessor.h"
#include "elements.h"
#include "exception.h"
#include "globals.h"
#include "machinereset.h"
#include "wordtable.h"
#include "structural.h"

namespace {

// A value of the given elements and shape (first axis first).
point array(const std::vector<element> &es, const std::vector<int64_t> &shape) {
    point p{};
    p.rank = static_cast<int32_t>(shape.size());
    p.elements = static_cast<uint32_t>(es.size());
    p.depth = 1;
    p.last = static_cast<int32_t>(es.size()) - 1;
    p.flags = (p.rank == 1 ? ISVECTOR : ISARRAY) | typeflags(es);
    p.shape_pointer = newelements(shape.size());
    for (size_t k = 0; k < shape.size(); k++)
        p.shape_pointer[k] = integer(shape[k]);
    element *b = newelements(es.size());
    for (size_t i = 0; i < es.size(); i++)
        b[i] = es[i];
    p.data_pointer = b;
    return p;
}

class Reduce : public ::testing::Test {
  protected:
    point slots[16]{};
    point *sp = slots;
    point instr{};

    void SetUp() override {
        stacktop = &slots[15];
        instr.rank = Rank::OPERATOR;
        instr.flags = ISOPERATOR;
        resetmachine();
    }
    void TearDown() override {
        while (sp > slots)
            dereferencepoint(sp--);
    }

    // Folds a fresh value with the function `op`; the result stays on top.
    point *fold(const point &value, uint16_t op, bool lastaxis = false) {
        *++sp = value;
        instr.opcode = lastaxis ? Op::REDUCELASTAXIS : Op::REDUCE;
        instr.modifier = op;
        Capture err(stderr);
        if (abandons([&] { (lastaxis ? reducelastaxis : reduce)(&sp, &instr, nullptr); }))
            ADD_FAILURE() << err.text();
        return sp;
    }

    // The function `op` on the two top points, as a word calls it.
    bool pair(uint16_t op) {
        Capture err(stderr);
        return !abandons([&] { dyadic(*dyadicmemberof(op), &sp, &instr, nullptr, 0); });
    }
};

TEST_F(Reduce, IntegerSumsPastTheLimitBecomeReals) {
    point *p = fold(array({integer(2147483647), integer(0)}, {2}), Op::ADD);
    EXPECT_EQ(p->rank, 0);
    EXPECT_EQ(p->shape_pointer, nullptr);
    EXPECT_EQ(p->depth, 0);
    EXPECT_EQ(p->flags, ISSCALAR | HASINTEGER);
    EXPECT_EQ(elems(p)[0].element_type, ET::INTEGER);

    p = fold(array({integer(2147483647), integer(1)}, {2}), Op::ADD);
    EXPECT_EQ(p->flags, ISSCALAR | HASREAL); // a lone real result carries HASREAL alone
    EXPECT_EQ(elems(p)[0].element_type, ET::REAL);
    EXPECT_EQ(elems(p)[0].value.real, 2147483648.0);

    // first run beyond the limit, second not: a real and an integer
    p = fold(array({integer(2147483647), integer(1), integer(1), integer(2)}, {2, 2}), Op::ADD);
    EXPECT_EQ(p->rank, 1);
    EXPECT_EQ(p->shape_pointer[0].value.integer, 2);
    EXPECT_EQ(p->flags, ISVECTOR | HASINTEGER | HASREAL | COMPLEXED);
    EXPECT_EQ(elems(p)[0].element_type, ET::REAL);
    EXPECT_EQ(elems(p)[1].element_type, ET::INTEGER);
    EXPECT_EQ(elems(p)[1].value.integer, 3);
}

TEST_F(Reduce, MixedSumsComeBackInTheSmallestType) {
    point v = array({cmplx(1, 2), cmplx(3, -2), integer(1)}, {3});
    point *p = fold(v, Op::ADD);
    EXPECT_EQ(p->flags, ISSCALAR | HASINTEGER);
    EXPECT_EQ(elems(p)[0].element_type, ET::INTEGER);
    EXPECT_EQ(elems(p)[0].value.integer, 5);

    // runs of a real and a complex result: both kinds flagged, COMPLEXED
    p = fold(array({real(0.5), integer(1), cmplx(1, 1), integer(1)}, {2, 2}), Op::ADD);
    EXPECT_EQ(p->flags, ISVECTOR | HASREAL | HASCOMPLEX | COMPLEXED);
    EXPECT_EQ(elems(p)[0].value.real, 1.5);
    EXPECT_EQ(elems(p)[1].element_type, ET::COMPLEX);
}

TEST_F(Reduce, QuotientsOfIntegersAreReals) {
    point *p = fold(array({integer(8), integer(4), integer(2)}, {3}), Op::DIVIDE);
    EXPECT_EQ(p->flags, ISSCALAR | HASREAL);
    EXPECT_EQ(elems(p)[0].element_type, ET::REAL);
    EXPECT_EQ(elems(p)[0].value.real, 4.0); // 8 / (4 / 2)
}

TEST_F(Reduce, HypercomplexProductsFollowTheUnitTable) {
    struct productcase {
        int i, j, index;
        double sign;
    };
    // e1·e2 = e3, e2·e1 = -e3, e1·e4 = e5, e4·e1 = -e5, e3·e7 = -e4 ...
    for (productcase k : std::vector<productcase>{
             {1, 2, 3, 1}, {2, 1, 3, -1}, {1, 4, 5, 1}, {4, 1, 5, -1}, {3, 7, 4, -1}, {6, 6, 0, -1}, {0, 5, 5, 1}}) {
        std::vector<double> x(8), y(8);
        x[k.i] = 1;
        y[k.j] = 1;
        point *p = fold(array({octo({x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]}),
                               octo({y[0], y[1], y[2], y[3], y[4], y[5], y[6], y[7]})},
                              {2}),
                        Op::MULTIPLY);
        ASSERT_EQ(elems(p)[0].element_type, ET::OCTONION);
        for (int c = 0; c < 8; c++)
            EXPECT_EQ(elems(p)[0].value.octonion[c], c == k.index ? k.sign : 0) << k.i << k.j << c;
        dereferencepoint(sp--);
    }
    // the quaternions i·j = k
    point *p = fold(array({quat(0, 1, 0, 0), quat(0, 0, 1, 0)}, {2}), Op::MULTIPLY);
    EXPECT_EQ(elems(p)[0].element_type, ET::QUATERNION);
    EXPECT_EQ(elems(p)[0].value.quaternion[2], 1);
}

TEST_F(Reduce, TheLastAxisTakesStridedRuns) {
    std::vector<element> es;
    for (int v = 1; v <= 6; v++)
        es.push_back(integer(v));
    point *p = fold(array(es, {2, 3}), Op::ADD, true);
    EXPECT_EQ(p->rank, 1);
    EXPECT_EQ(p->shape_pointer[0].value.integer, 2);
    ASSERT_EQ(p->elements, 2u);
    EXPECT_EQ(elems(p)[0].value.integer, 9);  // 1 + 3 + 5
    EXPECT_EQ(elems(p)[1].value.integer, 12); // 2 + 4 + 6
}

// REDUCE takes its function from the dyadic members: any word with one
// folds, unless the member refuses (79); no other word does.
TEST_F(Reduce, TheWordsThatFoldAreThoseWithADyadicMember) {
    for (int op = 0; op < OPCODES; op++) {
        SCOPED_TRACE(std::string(wordtable[op].name) + " " + std::to_string(op));
        const dyadicmember *m = dyadicmemberof(op);
        const bool refused = !m || m->reduces == reducefold::refused;
        *++sp = array({integer(6), integer(3)}, {2});
        instr.opcode = Op::REDUCE;
        instr.modifier = static_cast<uint16_t>(op);
        const std::string text = [&] {
            Capture err(stderr);
            abandons([&] { reduce(&sp, &instr, nullptr); });
            return err.text();
        }();
        EXPECT_EQ(text.find("79 - ") != std::string::npos, refused) << text;
        while (sp > slots)
            dereferencepoint(sp--);
    }
}

// The functions folded by their rules give each run of integers or reals
// what the function gives its pairs as scalars, counts included: also where
// a run's result changes type part way (a power past the integers, a truth
// value among reals), a run holds a NAMED element, where a member's typed
// steps hand over to the rule table, or a run's result starts as or keeps
// changing between the truth values.
TEST_F(Reduce, RuleFoldsEqualTheFunctionOnScalars) {
    char name[] = "n";
    element named = integer(4);
    named.attributes = NAMED;
    named.name = name;
    element truth = integer(1); // a result that keeps its form BOOLEAN keeps it only on 0 and 1
    truth.form = Form::BOOLEAN;
    const std::vector<std::vector<element>> runs = {
        {integer(3), integer(1), integer(2), integer(5), integer(4)},
        {real(1.5), real(-2), real(0.5), real(3), real(0.25)},
        {integer(2), integer(3), integer(2), integer(40), integer(2)},
        {real(0.5), real(1), real(0.25), real(0), real(1)},
        {integer(7), named, integer(9), integer(2)},
        {truth, integer(5), integer(3), truth},
        // truth values that change from step to step, against integers and reals
        {integer(0), integer(1), integer(1), integer(0), integer(1), integer(0), integer(0)},
        {real(0.5), real(-0.2), real(0.9), real(1), real(0.1), real(0), real(0.7)},
        // zeros of both signs, which a running truth value told apart must keep
        {real(-0.0), real(0), real(-0.0), real(0), real(-0.0)},
    };
    const uint16_t ops[] = {Op::MAXIMUM,   Op::MINIMUM,    Op::LESS,          Op::NOTGREATER, Op::GREATER,
                            Op::NOTLESS,   Op::EQUIVALENT, Op::NOTEQUIVALENT, Op::IDENTICAL,  Op::NOTIDENTICAL,
                            Op::AND,       Op::OR,         Op::STRONGAND,     Op::STRONGOR,   Op::STRONGNAND,
                            Op::STRONGNOR, Op::POWER,      Op::RESIDUE,       Op::BINOMIAL,   Op::LOGARITHM};
    for (uint16_t op : ops) {
        const bool left = op == Op::GREATER || op == Op::AND || op == Op::OR || op == Op::STRONGAND ||
                          op == Op::STRONGOR || op == Op::STRONGNAND || op == Op::STRONGNOR;
        for (size_t k = 0; k < runs.size(); k++) {
            SCOPED_TRACE(std::string(wordtable[op].name) + ", run " + std::to_string(k));
            const std::vector<element> &es = runs[k];
            // by hand: the function on two scalars, pair after pair
            from_coprocessor[0].totalflops = 0;
            const size_t n = es.size();
            *++sp = scalar(es[left ? 0 : n - 1]);
            elems(sp)[0].attributes &= ~NAMED;
            for (size_t i = 1; i < n; i++) {
                element x = es[left ? i : n - 1 - i];
                x.attributes &= ~NAMED;
                *++sp = scalar(x);
                if (!left) // x f acc
                    std::swap(sp[0], sp[-1]);
                ASSERT_TRUE(pair(op));
            }
            const element want = elems(sp)[0];
            const double wantflops = from_coprocessor[0].totalflops;
            dereferencepoint(sp--);
            from_coprocessor[0].totalflops = 0;
            point *p = fold(array(es, {static_cast<int64_t>(n)}), op);
            ASSERT_EQ(p->elements, 1u);
            const element &got = elems(p)[0];
            EXPECT_EQ(got.element_type, want.element_type);
            const std::vector<double> g = componentsof(got), w = componentsof(want);
            ASSERT_EQ(g.size(), w.size());
            for (size_t c = 0; c < g.size(); c++) // a NaN matching a NaN, a zero its sign
                EXPECT_TRUE((g[c] == w[c] && std::signbit(g[c]) == std::signbit(w[c])) ||
                            (g[c] != g[c] && w[c] != w[c]))
                    << g[c] << " against " << w[c];
            EXPECT_EQ(got.form, want.form);
            EXPECT_EQ(got.attributes, want.attributes);
            EXPECT_EQ(from_coprocessor[0].totalflops, wantflops);
            dereferencepoint(sp--);
        }
    }
}

// The inline folds of complex, quaternion and octonion values step by the
// quotient's and the product's own arithmetic: a run gives, bit for bit, what
// DIVIDE and MULTIPLY give its pairs, x f acc from the right, with the same
// counts (the words' calls count one each besides), signed zeros, the
// infinities, NaN and a zero divisor included. The quaternions' k parts are
// nonzero: of a zero one the words leave the terms out, the fold takes them.
TEST_F(Reduce, InlineHypercomplexFoldsEqualTheWords) {
    const double inf = INFINITY, nan = NAN;
    const auto make = [](const std::vector<double> &c) {
        if (c.size() == 2)
            return cmplx(c[0], c[1]);
        if (c.size() == 4)
            return quat(c[0], c[1], c[2], c[3]);
        return octo({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]});
    };
    const std::vector<std::vector<std::vector<double>>> runs = {
        {{1, 0}, {0, inf}},         // the divisor's imaginary part infinite, the dividend's zero
        {{-1, 0}, {0, 1}},          // a zero real part times a negative real one
        {{0, 0}, {inf, 1}},         // zero over an infinite real part
        {{-0.0, 0}, {2, -0.0}},     // signed zeros on both sides
        {{1, 2}, {0, 0}},           // a zero divisor
        {{0, 1}, {2, 0}, {nan, 1}}, // NaN in the last element, folded first
        {{3, -2}, {1, 0}, {-0.0, 4}, {0.5, 0.25}},
        {{1, 2, -1, 1}, {inf, 0, 0, 1}},
        {{inf, 1, 1, 1}, {1, 1, 1, 1}},
        {{0, -0.0, 2, 1}, {inf, 0, -1, 3}, {nan, 1, 0, -2}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {{inf, 1, 0, 1, 1, 0, 1, 1}, {0, 0, 1, 1, 0, 0, 0, 1}, {-0.0, 2, -1, 0, 3, 0, 0, nan}},
    };
    for (uint16_t op : {Op::MULTIPLY, Op::DIVIDE})
        for (size_t k = 0; k < runs.size(); k++) {
            SCOPED_TRACE(std::string(wordtable[op].name) + ", run " + std::to_string(k));
            const std::vector<std::vector<double>> &run = runs[k];
            const size_t n = run.size();
            // by hand: the word on two scalars, from the right
            double wantflops = 0;
            *++sp = scalar(make(run[n - 1]));
            for (size_t i = n - 1; i-- > 0;) {
                *++sp = scalar(make(run[i]));
                std::swap(sp[0], sp[-1]);
                ASSERT_TRUE(pair(op));
                wantflops += flopos - 1;
            }
            const std::vector<double> want = componentsof(elems(sp)[0]);
            dereferencepoint(sp--);
            std::vector<element> es;
            for (const std::vector<double> &c : run)
                es.push_back(make(c));
            point *p = fold(array(es, {static_cast<int64_t>(n)}), op);
            const std::vector<double> got = componentsof(elems(p)[0]);
            ASSERT_EQ(got.size(), want.size());
            for (size_t c = 0; c < got.size(); c++) // a NaN's sign is the compiler's choice of operand order
                EXPECT_TRUE(std::isnan(got[c]) ? std::isnan(want[c])
                                               : got[c] == want[c] && std::signbit(got[c]) == std::signbit(want[c]))
                    << c << ": " << got[c] << " against " << want[c];
            EXPECT_EQ(flopos, wantflops);
            dereferencepoint(sp--);
        }
}

} // namespace

// The hypercomplex product and quotient by Cayley-Dickson doubling: the unit
// table against the octonion product written out, the quaternion units, the
// embedding of the smaller types, terms left out, and quotients that undo products.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "mathroutines.h"

namespace {

using comps = std::vector<double>;

// The product or quotient of two numbers whose widths are their sizes.
template <int NA, int NB> comps widths(bool divide, const comps &a, const comps &b, unsigned aout, unsigned bout) {
    comps r(NA > NB ? NA : NB);
    if (divide)
        hyperquotient<NA, NB>(a.data(), b.data(), r.data(), aout, bout);
    else
        hyperproduct<NA, NB>(a.data(), b.data(), r.data(), aout, bout);
    return r;
}
template <int NA> comps rightwidth(bool divide, const comps &a, const comps &b, unsigned aout, unsigned bout) {
    switch (b.size()) {
    case 1:
        return widths<NA, 1>(divide, a, b, aout, bout);
    case 2:
        return widths<NA, 2>(divide, a, b, aout, bout);
    case 4:
        return widths<NA, 4>(divide, a, b, aout, bout);
    default:
        return widths<NA, 8>(divide, a, b, aout, bout);
    }
}
comps combine(bool divide, const comps &a, const comps &b, unsigned aout, unsigned bout) {
    switch (a.size()) {
    case 1:
        return rightwidth<1>(divide, a, b, aout, bout);
    case 2:
        return rightwidth<2>(divide, a, b, aout, bout);
    case 4:
        return rightwidth<4>(divide, a, b, aout, bout);
    default:
        return rightwidth<8>(divide, a, b, aout, bout);
    }
}
comps product(const comps &a, const comps &b, unsigned aout = 0, unsigned bout = 0) {
    return combine(false, a, b, aout, bout);
}
comps quotient(const comps &a, const comps &b, unsigned aout = 0, unsigned bout = 0) {
    return combine(true, a, b, aout, bout);
}

comps unit(int n, int k, double sign = 1) {
    comps u(n, 0.0);
    u[k] = sign;
    return u;
}

// The octonion product term by term, as the multiplication table has it.
comps writtenout(const comps &a, const comps &b) {
    return {
        a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3] - a[4] * b[4] - a[5] * b[5] - a[6] * b[6] - a[7] * b[7],
        a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2] + a[4] * b[5] - a[5] * b[4] - a[6] * b[7] + a[7] * b[6],
        a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1] + a[4] * b[6] + a[5] * b[7] - a[6] * b[4] - a[7] * b[5],
        a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0] + a[4] * b[7] - a[5] * b[6] + a[6] * b[5] - a[7] * b[4],
        a[0] * b[4] - a[1] * b[5] - a[2] * b[6] - a[3] * b[7] + a[4] * b[0] + a[5] * b[1] + a[6] * b[2] + a[7] * b[3],
        a[0] * b[5] + a[1] * b[4] - a[2] * b[7] + a[3] * b[6] - a[4] * b[1] + a[5] * b[0] - a[6] * b[3] + a[7] * b[2],
        a[0] * b[6] + a[1] * b[7] + a[2] * b[4] - a[3] * b[5] - a[4] * b[2] + a[5] * b[3] + a[6] * b[0] - a[7] * b[1],
        a[0] * b[7] - a[1] * b[6] + a[2] * b[5] + a[3] * b[4] - a[4] * b[3] - a[5] * b[2] + a[6] * b[1] + a[7] * b[0],
    };
}

double norm(const comps &a) {
    double s = 0;
    for (double v : a)
        s += v * v;
    return std::sqrt(s);
}

void expectnear(const comps &got, const comps &want, double tolerance = 1e-12) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); k++)
        EXPECT_NEAR(got[k], want[k], tolerance) << "component " << k;
}

} // namespace

TEST(HyperProduct, OctonionUnitsFollowTheWrittenTable) {
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++) {
            SCOPED_TRACE(testing::Message() << "e" << i << " e" << j);
            EXPECT_EQ(product(unit(8, i), unit(8, j)), writtenout(unit(8, i), unit(8, j)));
        }
    // and a general pair, bit for bit: the terms are summed in the same order
    comps a{1.5, -2, 3.25, 4, -5, 6.5, 7, -8}, b{-0.5, 7, 6, -5.75, 4, 3, -2.5, 1};
    EXPECT_EQ(product(a, b), writtenout(a, b));
}

TEST(HyperProduct, QuaternionUnitsAndHamiltonProduct) {
    const comps one = unit(4, 0), i = unit(4, 1), j = unit(4, 2), k = unit(4, 3);
    EXPECT_EQ(product(i, j), k);
    EXPECT_EQ(product(j, k), i);
    EXPECT_EQ(product(k, i), j);
    EXPECT_EQ(product(j, i), unit(4, 3, -1));
    for (const comps &u : {i, j, k})
        EXPECT_EQ(product(u, u), unit(4, 0, -1));
    EXPECT_EQ(product(product(i, j), k), unit(4, 0, -1)); // ijk = -1
    EXPECT_EQ(product(one, {1, 2, 3, 4}), comps({1, 2, 3, 4}));
    EXPECT_EQ(product({1, 2, 3, 4}, {5, 6, 7, 8}), comps({-60, 12, 30, 24}));
    EXPECT_EQ(product({1, 2}, {3, 4}), comps({-5, 10}));
}

// A complex is the quaternion (a, b, 0, 0), a quaternion p the octonion (p, 0),
// a real the number with one component: the narrower products agree.
TEST(HyperProduct, SmallerTypesEmbed) {
    comps c{1.5, -2}, q{2, 3, -4, 0.5}, o{1, -2, 3, -4, 5, -6, 7, -8};
    comps cq{1.5, -2, 0, 0}, co{1.5, -2, 0, 0, 0, 0, 0, 0}, qo{2, 3, -4, 0.5, 0, 0, 0, 0};
    EXPECT_EQ(product(c, q), product(cq, q));
    EXPECT_EQ(product(q, c), product(q, cq));
    EXPECT_EQ(product(c, o), product(co, o));
    EXPECT_EQ(product(o, c), product(o, co));
    EXPECT_EQ(product(q, o), product(qo, o));
    EXPECT_EQ(product(o, q), product(o, qo));
    EXPECT_EQ(product({3}, o), comps({3, -6, 9, -12, 15, -18, 21, -24}));
    EXPECT_EQ(product(q, {-2}), comps({-4, -6, 8, -1}));
}

TEST(HyperProduct, OctonionsKeepTheNormButNotTheGrouping) {
    comps a{1, -2, 3, -4, 5, -6, 7, -8}, b{0.5, 1, 1.5, 2, -2.5, 3, -3.5, 4};
    EXPECT_NEAR(norm(product(a, b)), norm(a) * norm(b), 1e-12);
    const comps e1 = unit(8, 1), e2 = unit(8, 2), e4 = unit(8, 4);
    comps left = product(product(e1, e2), e4), right = product(e1, product(e2, e4));
    EXPECT_EQ(left, product(right, unit(1, 0, -1)));
    EXPECT_NE(left, right);
}

// A term with a left-out (known zero) part is not formed, so an infinity there
// gives no NaN; a component without any term is +0.
TEST(HyperProduct, LeftOutTermsAndAliasing) {
    const double inf = std::numeric_limits<double>::infinity();
    comps full = product({2, 0}, {inf, 1});
    EXPECT_EQ(full[0], inf);
    EXPECT_TRUE(std::isnan(full[1]));
    EXPECT_EQ(product({2, 0}, {inf, 1}, 2), comps({inf, 2}));
    comps none = product({-1, 0}, {0, 0}, 2, 2);
    EXPECT_TRUE(std::signbit(none[0]));  // -1 times 0, formed
    EXPECT_FALSE(std::signbit(none[1])); // no term at all
    EXPECT_EQ(none[1], 0.0);
    comps q{1, 2, 3, 0}, r{5, 6, 7, 0};
    EXPECT_EQ(product(q, r, 8, 8), product(q, r)); // finite values: the same product
    double a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    hyperproduct<4, 4>(a, b, a);
    EXPECT_EQ(comps(a, a + 4), comps({-60, 12, 30, 24}));
}

TEST(HyperQuotient, UndoesTheProduct) {
    comps q{1, 2, 3, 4}, p{5, -6, 7, 0.5};
    expectnear(quotient(product(q, p), p), q);
    comps a{1, -2, 3, -4, 5, -6, 7, -8}, b{0.5, 1, 1.5, 2, -2.5, 3, -3.5, 4};
    expectnear(quotient(product(a, b), b), a); // octonions: (ab)/b = a still holds
    comps c{3, -1};
    expectnear(quotient(product(a, c), c), a);
    expectnear(quotient(product(c, p), p), {3, -1, 0, 0});
    expectnear(quotient({2}, b), product({2 / 51.0}, {0.5, -1, -1.5, -2, 2.5, -3, 3.5, -4}));
}

TEST(HyperQuotient, RightDivisionOfUnits) {
    const comps i = unit(4, 1), j = unit(4, 2);
    EXPECT_EQ(quotient(j, i), unit(4, 3));     // j / i = k
    EXPECT_EQ(quotient(i, j), unit(4, 3, -1)); // i / j = -k
    EXPECT_EQ(quotient({1}, i), unit(4, 1, -1));
    comps byzero = quotient({1, 0, 0, 0}, {0, 0, 0, 0});
    EXPECT_TRUE(std::isnan(byzero[0])); // no trap: 0 times the infinite reciprocal
}

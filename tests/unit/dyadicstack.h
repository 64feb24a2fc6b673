// A small value stack for calling dyadic scalar functions by hand, with the
// builders of operands and the readers of results the member tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "abandonment.h"
#include "capture.h"
#include "coprocessor.h"
#include "dyadic.h"
#include "elements.h"
#include "exception.h"
#include "globals.h"
#include "machinereset.h"
#include "scalar.h"

// A vector of the elements; one element makes a scalar, as a lone constant does.
inline point operand(const std::vector<element> &es) {
    if (es.size() == 1)
        return scalar(es[0]);
    point p{};
    p.rank = 1;
    p.depth = 1;
    p.elements = static_cast<uint32_t>(es.size());
    p.flags = ISVECTOR | typeflags(es);
    p.shape_pointer = newelements(1);
    p.shape_pointer[0] = integer(static_cast<int64_t>(es.size()));
    element *b = newelements(es.size());
    for (size_t i = 0; i < es.size(); i++)
        b[i] = es[i];
    p.data_pointer = b;
    return p;
}

// Same type and components, a NaN matching a NaN.
inline ::testing::AssertionResult sameelement(const element &got, const element &want) {
    if (got.element_type != want.element_type)
        return ::testing::AssertionFailure() << "type " << got.element_type << ", wanted " << want.element_type;
    std::vector<double> g = componentsof(got), w = componentsof(want);
    for (size_t k = 0; k < w.size(); k++)
        if (!(g[k] == w[k] || (g[k] != g[k] && w[k] != w[k])))
            return ::testing::AssertionFailure() << "component " << k << " is " << g[k] << ", wanted " << w[k];
    return ::testing::AssertionSuccess();
}

// One row of an element rule: the operands, the result's type, components
// (real part first), form and attributes, and the floating-point count.
struct pairrow {
    const char *what;
    dyadicfunction f;
    element left, right;
    int32_t type;
    std::vector<double> value;
    uint16_t form, attributes;
    double flops;
};

class DyadicStack : public ::testing::Test {
  protected:
    point slots[64]{};
    point *sp = slots;
    point quadblock[QUADPOINTS]{};
    std::string report;

    void SetUp() override {
        stacktop = &slots[63];
        summation = point{};
        summation.flags = ISSCALAR;
        summation.elements = 1;
        resetmachine();
    }
    void TearDown() override {
        while (sp > slots)
            dereferencepoint(sp--);
    }

    void push(const point &p) { *++sp = p; }

    // Runs f on the two top points; returns false when it jumped to the
    // recovery point (after an error report, kept in `report`).
    bool call(dyadicfunction f, int8_t copyflag = 0) {
        return calling([&] { f(&sp, nullptr, quadblock, copyflag); });
    }
    // The member's function, as the machine runs a word.
    bool call(const dyadicmember &m, int8_t copyflag = 0) {
        return calling([&] { dyadic(m, &sp, nullptr, quadblock, copyflag); });
    }
    template <class F> bool calling(F run) {
        Capture err(stderr);
        const bool returned = !abandons(run);
        report = err.text();
        return returned;
    }

    // Runs f on operands built from the two lists (one element: a scalar) and
    // checks every result element, the result's HAS bits and the count of
    // floating-point operations beyond the call's own one.
    void expectresult(dyadicfunction f, const std::vector<element> &left, const std::vector<element> &right,
                      const std::vector<element> &result, double flopcount) {
        push(operand(left));
        push(operand(right));
        point *below = sp - 1;
        ASSERT_TRUE(call(f)) << report;
        ASSERT_EQ(sp, below);
        ASSERT_EQ(sp->elements, result.size());
        for (uint32_t i = 0; i < result.size(); i++)
            EXPECT_TRUE(sameelement(at(i), result[i])) << "at " << i;
        EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), typeflags(result));
        EXPECT_EQ(from_coprocessor[0].opflops, 1 + flopcount);
        dereferencepoint(sp--);
    }

    const element &at(uint32_t i) const { return elems(sp)[i]; }
    static const element &at(const point *p, uint32_t i) { return elems(p)[i]; }

    // The number of the error reported last, 0 when there was none.
    int reportedcode() const {
        size_t start = report.find_first_not_of('\n');
        return start == std::string::npos ? 0 : std::atoi(report.c_str() + start);
    }
};

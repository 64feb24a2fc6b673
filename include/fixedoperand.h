// The words of a fixed operand: each is one record that runs a dyadic scalar
// word with a constant beside its argument. The trigonometric and hyperbolic
// words bring their circle number and the square and cube words their
// exponent, both above the argument; the words of fixed base bring their base
// (POW2, POWE, POW10, below it) or the base of their logarithm (LD, LOG10,
// above it).
#pragma once

#include <cstdint>
#include <numbers>

#include "opcodenames.h"
#include "ostrel.h"

struct fixedoperand {
    uint16_t word; // the word's own opcode
    uint16_t runs; // the dyadic word it runs
    bool below;    // the constant is the left operand
    bool integer;  // an integer circle number, else a real
    double value;
    // a circle number or an exponent that a user's meaning of the word's text
    // receives as well, above its argument (the bases are the words' own)
    bool handedon;
};

inline constexpr fixedoperand fixedoperands[] = {
    {Op::SIN, Op::CIRCULAR, false, true, 1, true},       {Op::COS, Op::CIRCULAR, false, true, 2, true},
    {Op::TAN, Op::CIRCULAR, false, true, 3, true},       {Op::ASIN, Op::CIRCULAR, false, true, -1, true},
    {Op::ACOS, Op::CIRCULAR, false, true, -2, true},     {Op::ATAN, Op::CIRCULAR, false, true, -3, true},
    {Op::SINH, Op::CIRCULAR, false, true, 5, true},      {Op::COSH, Op::CIRCULAR, false, true, 6, true},
    {Op::TANH, Op::CIRCULAR, false, true, 7, true},      {Op::ASINH, Op::CIRCULAR, false, true, -5, true},
    {Op::ACOSH, Op::CIRCULAR, false, true, -6, true},    {Op::ATANH, Op::CIRCULAR, false, true, -7, true},
    {Op::SQUARE, Op::POWER, false, false, 2, true},      {Op::CUBE, Op::POWER, false, false, 3, true},
    {Op::SQRT, Op::POWER, false, false, 0.5, true},      {Op::CBRT, Op::POWER, false, false, 0.3333333333333333, true},
    {Op::POW2, Op::POWER, true, false, 2, false},        {Op::POWE, Op::POWER, true, false, std::numbers::e, false},
    {Op::POW10, Op::POWER, true, false, 10, false},      {Op::LD, Op::LOGARITHM, false, false, 2, false},
    {Op::LOG10, Op::LOGARITHM, false, false, 10, false},
};

// The fixed operand of a word, or null for a word without one.
constexpr const fixedoperand *fixedoperandof(int op) {
    for (const fixedoperand &f : fixedoperands)
        if (f.word == op)
            return &f;
    return nullptr;
}

// The constant as its word puts it beside the argument: a scalar that
// printing skips and that the word takes with it when it fails. A circle
// number or exponent has form 0x1000 (the circle-number form), a base is a
// plain number.
inline element fixedelement(const fixedoperand &f) {
    element e{};
    e.element_type = f.integer ? ET::INTEGER : ET::REAL;
    e.form = f.handedon ? Form::CIRCLE : Form::NUMBER;
    e.attributes = HIDDEN;
    if (f.integer)
        e.value.integer = static_cast<int64_t>(f.value);
    else
        e.value.real = f.value;
    return e;
}

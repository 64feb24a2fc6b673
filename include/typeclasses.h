// The type classes: what the machine checks before a word runs. Each row of
// the opcode list names its word's class, and this table is the one place
// that says what a class checks; the machine reads it, and so does the word
// reference (scripts/docs), for the values a word takes. A class's columns:
//   number  its number, which the word table's record of the word holds
//   name    TypeClass::name, as the rows of the opcode list name it
//   need    the values the word finds on its stack, else "800 - not enough arguments ..."
//   checks  ANY: nothing more; VALUES: none of them is an OPERATOR point, such
//           as a MARK (200); PAIR: as VALUES, and an empty one of the two is
//           dropped, the other being the result, without the word running
// Classes of the same checks hold words of different kinds. A shared job is
// collected before every word but the scalar words and INTERVAL, whatever
// its class, so a class collects nothing itself.
#pragma once

#include <array>
#include <cstdint>

// clang-format off
#define OSTREL_TYPECLASSES(X)                                                                 \
    X( 0, FREE,         0, ANY)    /* counts of the stack, contexts, the scope words */       \
    X( 1, COLLECTED,    0, ANY)    /* words that move or drop values */                       \
    X( 2, TRACING,      0, ANY)    /* TRACE, RUN */                                           \
    X( 3, STEPPING,     0, ANY)    /* STEP */                                                 \
    X( 4, SOURCE,       0, ANY)    /* words that make a value from nothing */                 \
    X( 6, BARE,         0, ANY)    /* NIHIL, WAIT, RETURN and the like */                     \
    X( 7, WIPING,       0, ANY)    /* WIPE */                                                 \
    X(10, MONADIC,      1, VALUES) /* the monadic scalar words */                             \
    X(12, ONE,          1, ANY)    /* words of one value */                                   \
    X(13, COLLECTEDONE, 1, ANY)    /* array, file and printing words of one value */          \
    X(14, CONTROLONE,   1, ANY)    /* control words of one value */                           \
    X(15, NAMEONE,      1, ANY)    /* name and stack words of one value */                    \
    X(18, DYADIC,       2, PAIR)   /* the dyadic scalar words */                              \
    X(20, TWO,          2, ANY)    /* words of two values */                                  \
    X(21, SHAREDTWO,    2, ANY)    /* array and file words of two values */                   \
    X(22, CONTROLTWO,   2, ANY)    /* control words of two values */                          \
    X(23, ASSIGNING,    2, ANY)    /* ASSIGN, SET, POKE */                                    \
    X(28, THREE,        3, ANY)    /* words of three values */                                \
    X(30, CONTROLTHREE, 3, ANY)    /* MASK, DEEP */                                           \
    X(35, OPTIMISING,   0, ANY)    /* OPTIMISED */                                            \
    X(36, MODIFIER,     0, ANY)    /* WRAP, REFLECT, EXACT, IF_YES and the other modifiers */
// clang-format on

namespace TypeClass {
enum : uint8_t {
#define X(num, name, need, checks) name = num,
    OSTREL_TYPECLASSES(X)
#undef X
};
} // namespace TypeClass

// What a class checks besides the number of values it needs.
enum class operands : uint8_t {
    ANY,    // nothing
    VALUES, // no OPERATOR point among them
    PAIR,   // as VALUES, and an empty one of the two passes the other through
};

struct typeclass {
    uint8_t need = 0;
    operands checks = operands::ANY;
};

// One past the highest class number.
constexpr int TYPECLASSES = [] {
    int top = -1;
#define X(num, name, need, checks) top = num > top ? num : top;
    OSTREL_TYPECLASSES(X)
#undef X
    return top + 1;
}();

// By class number; a number no row has checks nothing, and no word has it.
inline constexpr std::array<typeclass, TYPECLASSES> typeclasses = [] {
    std::array<typeclass, TYPECLASSES> t{};
#define X(num, name, need, checks) \
    static_assert(operands::checks == operands::ANY || need == 1 || need == 2, \
                  "type class " #name ": the checks of the values are made on one or two values"); \
    static_assert(operands::checks != operands::PAIR || need == 2, "type class " #name ": a pair is two values"); \
    t[num] = {need, operands::checks};
    OSTREL_TYPECLASSES(X)
#undef X
    return t;
}();

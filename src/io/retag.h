// How an element is written in source form so that it reads back as itself:
// its own literal where that holds its type, value, form and tags; otherwise
// a literal of its value followed by built-in words that give it the rest.
#pragma once

#include <cstdint>

#include "ostrel.h"

// A form as the words that test forms tell it apart: the type and form
// predicates, the form words and the rules of the members, which ask whether
// a form is exactly one tag, or holds the bit of BOOLEAN, LOGICAL, BINARY,
// CARTESIAN or POLAR. Two forms of one class behave alike everywhere (a
// circle number's, TIME's and no form at all, say). POLAR and CARTESIAN
// leave a converted NUMBER with their tag beside NUMBER, a class of its own;
// no word makes a form with two of those five tags.
enum class formclass : uint8_t {
    none,
    number,
    boolean,
    logical,
    binary,
    cartesian,
    polar,
    cartesianconverted,
    polarconverted
};
formclass classof(uint16_t form);

// Whether the element's own text in source form reads back as the very
// element: in a string (`instring`, characters) or as an element of a vector
// literal or a scalar literal.
bool plain(const element &e, bool instring);

// How an element that is not plain is rebuilt: the element the literal holds
// (its type and value, with the literal's form and tags) and the records that
// follow it, each a built-in word or a literal. Elements alike in these are
// rebuilt together, their literals in one vector (characters in one string).
struct retagging {
    element base;
    const char *words[12];
    int count;
};
retagging retaggingof(const element &e);
bool alike(const retagging &a, const retagging &b);

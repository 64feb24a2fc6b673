// Elements in source form with their form and tags: which literal holds an
// element as it is, and the words that rebuild one that no literal holds.
#include "retag.h"

#include <cmath>
#include <cstring>

#include "disass.h"
#include "globals.h"

namespace {

constexpr uint16_t TAGBITS = Form::BOOLEAN | Form::LOGICAL | Form::BINARY | Form::CARTESIAN | Form::POLAR;

bool truth(int64_t v) { return v == 0 || v == 1; }

// The integers a literal writes: in decimal within the integer range, in 32
// binary digits (BINARY) from 0 to 2^32 - 1.
bool decimal(int64_t v) { return v >= -MAXINT && v <= MAXINT; }
bool binarydigits(int64_t v) { return v >= 0 && v <= 0xffffffffLL; }

bool negativenan(double x) { return std::isnan(x) && std::signbit(x); }

struct words {
    retagging &r;
    words &operator<<(const char *w) {
        r.words[r.count++] = w;
        return *this;
    }
};

// A value of the class: the literal and the words that make it, in RPREFIX
// too (`rprefix`) where a literal of a complex number can carry it.
void tagged(words w, formclass c, bool rprefix) {
    switch (c) {
    case formclass::none:
        w << " #SIN";
        break; // the circle number 1, whose form no word tests
    case formclass::number:
        w << (rprefix ? " #r1i0" : " 1");
        break;
    case formclass::boolean:
        w << " T";
        break;
    case formclass::logical:
        w << " 0.5"
          << " ::LOGICAL"
          << " ::FLOOR";
        break;
    case formclass::binary:
        w << " 1"
          << " ::BINARY";
        break;
    case formclass::cartesian:
        w << (rprefix ? " r1i0" : " 1i0");
        break;
    case formclass::polar:
        w << (rprefix ? " r1p0" : " 1p0");
        break;
    case formclass::cartesianconverted:
        w << (rprefix ? " #r1i0" : " #1i0") << " ::CARTESIAN";
        break;
    case formclass::polarconverted:
        w << (rprefix ? " #r1i0" : " #1i0") << " ::POLAR";
        break;
    }
}

// The donors whose form (and tags) a word gives the element it keeps: MAXIMUM
// keeps the larger value in the form of its single right operand, MINIMUM the
// smaller one. An integer 2^32 - 1 and a real infinity of the class are no
// smaller than any value beside them.
void largest(words w, formclass c) {
    w << " 0#11111111111111111111111111111111";
    tagged(w, c, false);
    w << " ::MAXIMUM";
}

void infinite(words w, formclass c, bool rprefix) {
    w << " Inf";
    tagged(w, c, rprefix);
    w << " ::MAXIMUM";
}

// An integer or a real takes the form of the donor beside it. MINIMUM, whose
// results keep BOOLEAN only on 0 and 1, is given the truth value itself for
// a real from 0 to 1; to another value (PITIMES of T makes one) no word gives
// BOOLEAN, and it stays a NUMBER.
void integerform(words w, formclass c) {
    if (c == formclass::boolean)
        return;
    largest(w, c);
    w << " ::MINIMUM";
}

void realform(words w, formclass c, double x) {
    if (c == formclass::boolean) {
        if (x >= 0 && x <= 1)
            w << " T"
              << " ::MINIMUM";
        return;
    }
    infinite(w, c, false);
    w << " ::MINIMUM";
}

// A complex number is added to a complex -0 of the class on its left, whose
// form and tags the sum takes (no such -0 is BOOLEAN: the number stays a
// NUMBER); a quaternion or an octonion is multiplied by a real 1 of the
// class, whose form and tags the product keeps.
void hypercomplexform(words w, int32_t type, formclass c, bool rprefix) {
    if (type == ET::COMPLEX) {
        if (c == formclass::boolean) {
            w << " ::NUMBER";
            return;
        }
        w << " -0i-0";
        infinite(w, c, rprefix);
        w << " ::MINIMUM"
          << " ::SWAP"
          << " ::ADD";
        return;
    }
    w << " 1.0";
    if (c == formclass::boolean)
        w << " T";
    else
        infinite(w, c, rprefix);
    w << " ::MINIMUM"
      << " ::MULTIPLY";
}

void integerwords(retagging &r, formclass c) {
    words w{r};
    element &b = r.base;
    const int64_t v = b.value.integer;
    formclass has = formclass::number;
    if (!decimal(v) && (binarydigits(v) || binarydigits(~v))) {
        // beyond the range no decimal literal reads back as an integer
        b.form = Form::BINARY;
        has = formclass::binary;
        if (v < 0) { // the complement of its bits
            b.value.integer = ~v;
            w << " ::NOT";
        }
    }
    if (c == has)
        return;
    if (c == formclass::binary)
        w << " ::BINARY";
    else if (c == formclass::number)
        w << " ::NUMBER";
    else
        integerform(w, c);
}

void realwords(retagging &r, formclass c, double x) {
    words w{r};
    if (negativenan(x)) {
        r.base.value.real = std::fabs(x); // read back without its sign
        w << " ::NEGATIVE";
    }
    if (c == formclass::number)
        return;
    if (c == formclass::binary)
        w << " ::BINARY";
    else if (c == formclass::logical && x >= 0 && x <= 1)
        w << " ::LOGICAL";
    else
        realform(w, c, x);
}

void hypercomplexwords(retagging &r, formclass c, uint16_t attributes) {
    words w{r};
    if (c == formclass::number)
        r.base.form = Form::NUMBER;
    else if (c == formclass::polar)
        w << " ::POLAR";
    else if (c != formclass::cartesian)
        hypercomplexform(w, r.base.element_type, c, attributes & RPREFIX);
    if (attributes & DEGREES)
        w << " ::DEG";
}

} // namespace

formclass classof(uint16_t form) {
    const uint16_t tags = form & TAGBITS;
    if (tags == 0)
        return form == Form::NUMBER ? formclass::number : formclass::none;
    const uint16_t tag = tags & static_cast<uint16_t>(-tags); // (one at most, as the words make them)
    switch (tag) {
    case Form::BOOLEAN:
        return formclass::boolean;
    case Form::LOGICAL:
        return formclass::logical;
    case Form::BINARY:
        return formclass::binary;
    case Form::CARTESIAN:
        return form == tag ? formclass::cartesian : formclass::cartesianconverted;
    default:
        return form == tag ? formclass::polar : formclass::polarconverted;
    }
}

bool plain(const element &e, bool instring) {
    if (e.attributes & HIDDEN) // a word's own operand, which is not written
        return true;
    const formclass c = classof(e.form);
    switch (e.element_type) {
    case ET::ASCII:
        // A string holds it as it is, or in binary digits, which a vector's
        // element cannot; neither holds a zero byte (written in binary digits
        // it is BINARY), nor a vector a newline.
        if (c == formclass::boolean)
            return false;
        if (c == formclass::binary)
            return instring;
        return e.value.ascii != 0 && (instring || e.value.ascii != '\n');
    case ET::INTEGER:
        if (e.attributes & NAMED) // a named constant, written by its name
            return true;
        return c == formclass::boolean  ? truth(e.value.integer)
               : c == formclass::binary ? binarydigits(e.value.integer)
                                        : c == formclass::number && decimal(e.value.integer);
    case ET::REAL:
        return (e.attributes & NAMED) || (c == formclass::number && !negativenan(e.value.real));
    case ET::COMPLEX:
        if (e.attributes & NAMED)
            return true;
        [[fallthrough]];
    case ET::QUATERNION:
    case ET::OCTONION:
        if (c == formclass::polar)
            return polarreadsback(e);
        return (c == formclass::cartesian || c == formclass::number) && !(e.attributes & DEGREES);
    default:
        return true; // nested values, unicode characters, files: written as they are
    }
}

retagging retaggingof(const element &e) {
    retagging r; // (its words are read up to its count)
    r.count = 0;
    r.base = e;
    r.base.attributes = 0;
    const formclass c = classof(e.form);
    switch (e.element_type) {
    case ET::ASCII:
        if (c == formclass::binary) { // its binary digits, in a string
            r.base.form = Form::BINARY;
            break;
        }
        r.base.form = 0;
        if (e.value.ascii == 0) { // the code 0 made a character
            r.base.element_type = ET::INTEGER;
            r.base.form = Form::NUMBER;
            r.base.value = {};
            words{r} << " ::ENASCII";
        }
        if (c == formclass::boolean)
            words{r} << " T"
                     << " ::MULTIPLY";
        break;
    case ET::INTEGER:
        r.base.form = Form::NUMBER;
        integerwords(r, c);
        break;
    case ET::REAL:
        r.base.form = Form::NUMBER;
        realwords(r, c, e.value.real);
        break;
    default: // a complex, quaternion or octonion number
        r.base.form = Form::CARTESIAN;
        r.base.attributes = e.attributes & RPREFIX;
        hypercomplexwords(r, c, e.attributes);
        break;
    }
    return r;
}

bool alike(const retagging &a, const retagging &b) {
    if (a.base.element_type != b.base.element_type || a.base.form != b.base.form ||
        a.base.attributes != b.base.attributes || a.count != b.count)
        return false;
    for (int k = 0; k < a.count; k++)
        if (a.words[k] != b.words[k] && strcmp(a.words[k], b.words[k]) != 0) // (the same texts, as a rule)
            return false;
    return true;
}

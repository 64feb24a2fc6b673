// The value printer: listing form and source form.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ostrel.h"

// What a writer writes: a listing, for people; source text, which the
// translator reads back as the very value; or source text inside a listing
// (a function's body, a string in a nested value), which is for people too.
enum class textform : uint8_t { listing, source, sourceinlisting };

// One print under way. It stands for the value being printed until an empty
// value is written, which ends that: an input abandoned inside a print that
// still stands neither reports the exception processing nor gives up the top.
struct printing {
    bool on = true;
};

// The printer's state, passed down: where, in which form, and whether the
// value is a string inside a vector.
struct writer {
    FILE *stream;
    textform form;
    printing *print;
    bool invector = false;
    bool source() const { return form != textform::listing; }
    bool readback() const { return form == textform::source; }
    // The writer of a nested value in listing or source form: source text
    // inside a listing stays for people.
    writer nested(bool sourceform, bool instring = false) const {
        const textform f = !sourceform                ? textform::listing
                           : form == textform::source ? textform::source
                                                      : textform::sourceinlisting;
        return {stream, f, print, instring};
    }
};

// Writes the value whole, with the prefix in front, as one print: an input
// abandoned inside it says whether the print still stood.
void print(FILE *stream, textform form, const char *prefix, point *p);
// One value of a print under way.
void disass(const writer &w, const char *prefix, point *p, int indent);
// A listing under a title, as the reports and the trace show a point.
void dump(FILE *stream, const char *title, point *p);
// Saved text ends a unit (".\n") after this many values or names, so that a
// unit read back stays within the records a unit may hold.
constexpr int SAVEDPERUNIT = 257;
void dumpstack(FILE *stream, point *first, point *last);
// The kinds of empty value by how source form writes them: a literal that
// reads back as the value ('' for characters and () for integers, of depth 1;
// an untyped one of depth 1 in its shape, "( 0 ) [ 0 3 ]"; #NIL, of depth
// 0, where it stands alone), or what REST makes of a scalar or of one element
// (depth 0, every extent 0, characters or nothing), which no literal holds.
enum class emptykind { chars, integers, shaped, nil, rest };
emptykind emptykindof(const point &p);
// Whether a number tagged exactly POLAR reads back as itself from its text
// in source form, its magnitude and angles: turned back into components,
// they may come out a unit in the last place off.
bool polarreadsback(const element &e);
// An element in source form as it stands in a vector literal; characters as
// the string literal that holds them.
void sourceelement(const writer &w, const element &e);
void sourcestring(FILE *s, const element *e, uint32_t n);
// Whether element k of n characters is a plain backquote that a string
// literal would read, with what follows it, as a character in binary digits
// (which a string is written with: no string literal holds that text as it is).
bool opensbinary(const element *e, uint32_t k, uint32_t n);
// Whether a vector literal reads the character back as itself, between quotes.
bool quotable(const element &e);
// Whether a string of these n characters, inside a vector, is written with
// its first character in binary digits (it begins with a quote, or with one
// character and a quote): a plain one reads back BINARY then.
bool firstinbinary(const element *e, uint32_t n);
// Rewrites a whole real strictly inside the integer range (but a -0) as an
// integer element; true when it did. A listing and address keys normalise
// mixed and nested values so.
bool normalisereal(element *e);

// The value printer: listing form and source form.
#pragma once

#include <cstdio>

#include "ostrel.h"

void disass(FILE *stream, const char *prefix, point *p, int indent, int source);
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
void sourceelement(FILE *s, const element &e);
void sourcestring(FILE *s, const element *e, uint32_t n);
// What writing the value in source form makes of its elements in place
// (integral reals become integers, hypercomplex numbers without imaginary
// parts smaller ones): done first, so that what is written is judged on it.
void normaliseforsource(const point &p);
// Whether a vector literal reads the character back as itself, between quotes.
bool quotable(const element &e);
// Whether a string of these n characters, inside a vector, is written with
// its first character in binary digits (it begins with a quote, or with one
// character and a quote): a plain one reads back BINARY then.
bool firstinbinary(const element *e, uint32_t n);
// Rewrites a whole real strictly inside the integer range as an integer element;
// true when it did. Printing and address keys normalise mixed and nested values so.
bool normalisereal(element *e);

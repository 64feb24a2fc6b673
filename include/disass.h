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
void initinstrlens();
// The kinds of empty value by how source form writes them: a literal that
// reads back as the value ('' for characters and () for integers, of depth 1;
// an untyped one of depth 1 in its shape, "( 0 ) [ 0 3 ]"; #NIL, of depth
// 0, where it stands alone), or what REST makes of a scalar or of one element
// (depth 0, every extent 0, characters or nothing), which no literal holds.
enum class emptykind { chars, integers, shaped, nil, rest };
emptykind emptykindof(const point &p);
// Whether the element's text in source form reads back as the very element:
// not so for every number tagged exactly POLAR, whose magnitude and angles,
// turned back into components, may come out a unit in the last place off.
bool readsback(const element &e);
// A complex, quaternion or octonion element in source form as its cartesian
// components (" 1i1", "r" first for RPREFIX), whatever its form.
void cartesiantext(FILE *s, const element &e);
// Whether a vector literal reads the character back as itself, between quotes.
bool quotable(const element &e);
// Rewrites a whole real strictly inside the integer range as an integer element;
// true when it did. Printing and address keys normalise mixed and nested values so.
bool normalisereal(element *e);

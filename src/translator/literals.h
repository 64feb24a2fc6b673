// The literals written in a unit: numbers, named constants, strings, vectors
// and their shapes (literals.cpp). The scanner's rule actions call these with
// the matched text; the scanner says where it is and is told where to go on.
#pragma once

#include <cstddef>
#include <cstdint>

// The start conditions of the scanner that the literal routines read and set.
enum class Scan : uint8_t { top, vector, string, topshape, subshape, other };
// ---- provided by the scanner (fill.l) ----
Scan scanstate();
void scanenter(Scan condition); // any but other

// Every high minus (0xAF) of text becomes "-".
void fixsign(char *text);

// ---- scalars: at top level a record of their own, in a vector its next element ----
void nilliteral();
void namedliteral(const char *text);
// "0#" and binary digits; "`0#...`", a character.
void binarynumber(const char *text);
void binarycharacter(const char *text, size_t length);
// The texts below may be written with high minuses, which become "-".
void integer(char *text);
void real(char *text);
// letters: the separators of the components after the first ("ijk" for a quaternion).
void hypercomplex(char *text, int32_t type, const char *letters);
void polar(char *text, int32_t type, const char *letters);

// ---- vectors, strings and shapes ----
// "(" or "'" at top level; "`(" is the backquoted one-element form.
void openvector(bool backquote);
// "(" or "'" inside a vector: false when a bound kept the level from opening.
bool opennested(uint32_t enclosing);
// The record of a nested level, had before "`(" opens two levels at once.
void makespare();
void openbackquoted();
// ")": true when it completed the top-level record.
bool closevector();
void closestring();
// ")[" or "'[": the extents of a shape follow.
void shapedclose();
void addcharacter(char c, uint16_t form);
void extent(char *text);
void endshape();
// ")[]": the vector being built is marked INOUT.
void markinout();

// ---- a unit given up or ended with a literal open ----
void dropliteral();
// The closers the literal being built still waits for.
int literalclosers();
// The top-level literal is a backquoted form.
bool backquotedform();

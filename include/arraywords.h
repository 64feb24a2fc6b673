// The array words that the machine works itself: the one-argument structural
// words, the combining and selecting words, ENLIST and MATCH, with the
// building blocks their results share.
#pragma once

#include <cstdint>

#include "machine.h"
#include "ostrel.h"

// ---- building blocks of array results ------------------------------------

// The shape flags of a value of the given rank and element count.
uint32_t shapeflags(int32_t rank, uint32_t elements);
// A fresh shape block of `rank` integer extents, all 0.
element *newshape(int32_t rank);
// Copies one element into an array's data block, taking the references the
// array owns for it: a nested point gains a holder, an octonion gets its own
// components. A plain element taken from a scalar loses its NAMED name, which
// only the scalar held.
void takeelement(element *to, const element &from, bool fromscalar);
// Fills `slot` with a value built from fresh blocks whose element references
// are already taken: its shape and content flags and depth follow the
// elements; `kept` are the other flags it carries over. With no elements the
// data block, if any, is released.
void makevalue(point *slot, int32_t rank, element *shape, element *data, uint32_t n, uint32_t kept);
// ---- values made of another's elements: each record written once ---------
// Whether the elements of a value of these flags own nothing (numbers and
// characters), so that copies of them are plain copies of their records.
bool plainelements(uint32_t flags);
// A block for n elements taken from a value of these flags (null for none):
// not cleared for plain ones, which are written whole; cleared otherwise, so
// that a copy failing halfway leaves cells that can be dropped.
element *elementsfor(uint32_t n, uint32_t flags);
// The block noted loose as a block of such elements (see loose).
size_t looseelements(element *data, uint32_t flags);
// Copies n elements of a value of these flags (not a scalar) as takeelement
// does: a run of plain ones as one run.
void copyelements(element *to, const element *from, uint32_t n, uint32_t flags);
// makevalue for a value made of elements of `source` (which may be gone by
// now: only its flags and depth are read): all of them when `all`. Its depth
// and content flags are the source's where they cannot have changed (a
// rearrangement, or a part of a value of one kind), else found from the elements.
void makefrom(point *slot, int32_t rank, element *shape, element *data, uint32_t n, const point &source, bool all);
// Gives a value whose data block others hold too a block of its own, holding
// copies of the same elements.
void privateblock(point *p);
// A scalar of one fresh element of the given type and form, value bits zero.
point newscalar(int32_t element_type, uint16_t form, uint32_t hasflag);

// ---- routines of the structural functions ----------------------------------
// The number of leaves below the n elements of `data`; ORs the flags of every
// nested point met into `accumulator`.
uint64_t enlist1(uint32_t *accumulator, const element *data, uint32_t n);
// Copies the leaves of the n elements of `data` (of a scalar when `scalar`),
// depth first, from `to` on; returns the element after the last one written.
element *enlist2(element *to, const element *data, uint32_t n, bool scalar);
// Ravels a value that holds no nested elements in place.
void ravelinplace(point *p);

// Comparison points and agreements of two values (degree of MATCH).
struct matchcount {
    int64_t total;
    int64_t matches;
};
matchcount match(const point *left, const point *right);
// 1 when both values are equal element by element, also within nested values.
int exactmatch(const point *left, const point *right);

// ---- the one-argument array words -------------------------------------------
// ENLIST, RAVEL, ENCLOSE (ATOM), DISCLOSE, FIRST, REST, MIRROR, REVERSE and
// TRANSPOSE work on arrays only: a record on top (a mark, a function, an
// address, a label) is refused (994) and left as it was. True when it was.
bool refusedrecord(activation &a, point *instr);

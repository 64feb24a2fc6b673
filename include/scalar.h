// The scalar functions as the machine calls them.
#pragma once

#include <bit>
#include <cstdint>

#include "ostrel.h"

// Dyadic: the left operand is the second point from the top, the right the top;
// the result replaces the left operand and the stack shrinks by one point.
using dyadicfunction = void (*)(point **sp, point *instr, point *quads, int8_t copyflag);
// Monadic: the result replaces the argument point.
using monadicfunction = void (*)(point *arg, point *instr, point *quads, int8_t copyflag);

void add(point **sp, point *instr, point *quads, int8_t copyflag);
void subtract(point **sp, point *instr, point *quads, int8_t copyflag);
void residue(point **sp, point *instr, point *quads, int8_t copyflag);
void minimum(point **sp, point *instr, point *quads, int8_t copyflag);
void maximum(point **sp, point *instr, point *quads, int8_t copyflag);
void multiply(point **sp, point *instr, point *quads, int8_t copyflag);
void divide(point **sp, point *instr, point *quads, int8_t copyflag);
void power(point **sp, point *instr, point *quads, int8_t copyflag);
void logarithm(point **sp, point *instr, point *quads, int8_t copyflag);
void binomial(point **sp, point *instr, point *quads, int8_t copyflag);
// AND and OR (`and` and `or` are C++ operator words)
void and_(point **sp, point *instr, point *quads, int8_t copyflag);
void or_(point **sp, point *instr, point *quads, int8_t copyflag);
void nand(point **sp, point *instr, point *quads, int8_t copyflag);
void nor(point **sp, point *instr, point *quads, int8_t copyflag);
void strongand(point **sp, point *instr, point *quads, int8_t copyflag);
void strongor(point **sp, point *instr, point *quads, int8_t copyflag);
void strongnand(point **sp, point *instr, point *quads, int8_t copyflag);
void strongnor(point **sp, point *instr, point *quads, int8_t copyflag);
void identical(point **sp, point *instr, point *quads, int8_t copyflag);
void notidentical(point **sp, point *instr, point *quads, int8_t copyflag);
void less(point **sp, point *instr, point *quads, int8_t copyflag);
void notgreater(point **sp, point *instr, point *quads, int8_t copyflag);
void equivalent(point **sp, point *instr, point *quads, int8_t copyflag);
void notless(point **sp, point *instr, point *quads, int8_t copyflag);
void greater(point **sp, point *instr, point *quads, int8_t copyflag);
void notequivalent(point **sp, point *instr, point *quads, int8_t copyflag);
void circular(point **sp, point *instr, point *quads, int8_t copyflag);

// The whole-array function of a dyadic scalar word by opcode, or null.
dyadicfunction dyadicwordof(int op);

// Dyadic slice kernels: coprocessor k's slice of the job in to_coprocessors.
using dyadickernelfunction = void (*)(point **target, point *instr, point *quads, int k);
void vec_add(point **target, point *instr, point *quads, int k);
void vec_subtract(point **target, point *instr, point *quads, int k);
void vec_residue(point **target, point *instr, point *quads, int k);
void vec_minimum(point **target, point *instr, point *quads, int k);
void vec_maximum(point **target, point *instr, point *quads, int k);
void vec_multiply(point **target, point *instr, point *quads, int k);
void vec_divide(point **target, point *instr, point *quads, int k);
void vec_power(point **target, point *instr, point *quads, int k);
void vec_logarithm(point **target, point *instr, point *quads, int k);
void vec_binomial(point **target, point *instr, point *quads, int k);
void vec_and(point **target, point *instr, point *quads, int k);
void vec_or(point **target, point *instr, point *quads, int k);
void vec_nand(point **target, point *instr, point *quads, int k);
void vec_nor(point **target, point *instr, point *quads, int k);
void vec_strongand(point **target, point *instr, point *quads, int k);
void vec_strongor(point **target, point *instr, point *quads, int k);
void vec_strongnand(point **target, point *instr, point *quads, int k);
void vec_strongnor(point **target, point *instr, point *quads, int k);
void vec_identical(point **target, point *instr, point *quads, int k);
void vec_notidentical(point **target, point *instr, point *quads, int k);
void vec_less(point **target, point *instr, point *quads, int k);
void vec_notgreater(point **target, point *instr, point *quads, int k);
void vec_equivalent(point **target, point *instr, point *quads, int k);
void vec_notless(point **target, point *instr, point *quads, int k);
void vec_greater(point **target, point *instr, point *quads, int k);
void vec_notequivalent(point **target, point *instr, point *quads, int k);
void vec_circular(point **target, point *instr, point *quads, int k);

// ---- shared by the monadic and the dyadic pattern ----------------------------

// A scalar that holds its one element in a block of its own, with no shape
// and none of the flags `refused` names: what the families' scalar steps take.
inline bool plainscalar(const point *p, uint32_t refused = 0) {
    return p->rank == Rank::SCALAR &&
           (p->flags & (ISSCALAR | ISONEELEMENT | ISEMPTY | COMPLEXED | STRUCTURED | refused)) == ISSCALAR &&
           p->elements == 1 && p->data_pointer && !p->shape_pointer;
}

// Gives up a point block held by a nested element, with the value it holds.
inline void releasepointblock(point *p) {
    dereferencepoint(p);
    void *field = p;
    release(field);
}

// What a computed element of a fresh block owns, given up when the block goes
// after an error.
inline void dropresult(element &e) {
    if (e.element_type == ET::SUBARRAY)
        releasepointblock(e.value.subarray);
    else if (e.element_type == ET::OCTONION)
        releasefield(e.value.octonion);
}

// COMPLEXED for a value of two elements or more whose HAS bits name more than one type.
inline uint32_t complexed(uint32_t flags, uint32_t elements) {
    return elements >= 2 && std::popcount(flags & HASTYPES) > 1 ? COMPLEXED : 0;
}

// The scalar functions as the machine calls them.
#pragma once

#include <cstdint>

#include "ostrel.h"

// Dyadic: the left operand is the second point from the top, the right the top;
// the result replaces the left operand and the stack shrinks by one point.
using dyadicfunction = void (*)(point **sp, point *instr, point *quads, int8_t copyflag);
// Monadic: the result replaces the argument point.
using monadicfunction = void (*)(point *arg, point *instr, point *quads, int8_t copyflag);

void add(point **sp, point *instr, point *quads, int8_t copyflag);
void subtract(point **sp, point *instr, point *quads, int8_t copyflag);
void circular(point **sp, point *instr, point *quads, int8_t copyflag);

// Dyadic slice kernels: coprocessor k's slice of the job in to_coprocessors.
using dyadickernelfunction = void (*)(point **target, point *instr, point *quads, int k);
void vec_add(point **target, point *instr, point *quads, int k);
void vec_subtract(point **target, point *instr, point *quads, int k);
void vec_circular(point **target, point *instr, point *quads, int k);

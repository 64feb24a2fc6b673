// Structural array functions.
#pragma once

#include "ostrel.h"

// Gives the target the shape of the shape point's extents; 0 on success, 1 after an error.
int reshape(point *target, point *shape, point *instr);
// Replaces the top value by an index vector counted from #IO (or a grid).
void interval(point **sp, point *instr, point *quadblock);
// Coprocessor k's slice of the INTERVAL job in to_coprocessors (opcode 95).
void vec_interval(int k);
// The top value converted in place, at every depth: ENASCII turns integers and
// nearly integral reals from 0 to 255 into characters, DEASCII characters into
// their codes; ENCAPSULATE packs vectors of two to eight numbers into one
// complex number, quaternion or octonion, DECAPSULATE unpacks numbers into the
// vectors of their components.
void enascii(point **sp, point *instr, point *quadblock);
void deascii(point **sp, point *instr, point *quadblock);
void encapsulate(point **sp, point *instr, point *quadblock);
void decapsulate(point **sp, point *instr, point *quadblock);
// Fold the top value along its first or last axis with the dyadic function
// the record's modifier names.
void reduce(point **sp, point *instr, point *quadblock);
void reducelastaxis(point **sp, point *instr, point *quadblock);

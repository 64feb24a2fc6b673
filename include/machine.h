// The virtual machine: one activation over an instruction sequence.
#pragma once

#include "ostrel.h"

struct symtab;

point *machine(point *program, symtab *scope, point *frame, point *stackbottom, point *sp, point *quads,
               int level, int cpu);

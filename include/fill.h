// The translator: one unit of language text into instruction records.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ostrel.h"

struct symtab;

constexpr int PROGRAMRECORDS = 1024;

int64_t fill(point *area, symtab *scope, point *quads, FILE *stream, const char **text, int mode);

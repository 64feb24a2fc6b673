// Address keys: the compact text by which any value serves as an address.
#pragma once

#include <cstdint>

#include "ostrel.h"

char *TOAddr(point *p, int depth);
// Writes the key into a buffer that grows as it must; a loose buffer stays so.
int64_t TOAddr1(point *p, int depth, char **buffer, int64_t *size, int64_t position);
// The key under which RESULT remembers what a call left: unlike an address
// key it tells apart any two values, records or functions that differ at all
// (types, forms, bits, shapes, every word and text); appended as TOAddr1 does.
int64_t resultkey1(const point *p, char **buffer, int64_t *size, int64_t position);
int itox(char *text, int64_t v);
int rtox(char *text, double x);
int realtox(char *text, double x);

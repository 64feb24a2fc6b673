// Version and build texts, the timing line, type dumps and the exit timing report.
#pragma once

#include <cstdint>
#include <cstdio>

struct point;

char *version();
char *system_architecture();
void internals();
void writetime(int rank, int opcode);
void detail_type(const char *prefix, uint32_t flags);
void type(uint32_t flags);
void at(point *p);
void DumpAll();
// The per-opcode report at exit; prints nothing when no opcode ran.
void timingreport();
// The same with the process's user and system seconds given.
void writetimingreport(FILE *out, double utime, double stime);

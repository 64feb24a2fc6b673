// Version and build texts, the timing line, type dumps and the exit timing report.
#pragma once

#include <cstdint>

char *version();
char *system_architecture();
void internals();
void writetime(int rank, int opcode);
void detail_type(const char *prefix, uint32_t flags);
void type(uint32_t flags);

// Numbered errors and warnings, signals and the recovery point.
#pragma once

#include <atomic>
#include <csetjmp>

#include "ostrel.h"

// The recovery point of the running top-level activation (or of fill while it translates).
extern sigjmp_buf error_jump;
extern std::atomic<int> A_Problem;
extern std::atomic<int> stepping;
extern std::atomic<int> violations; // segmentation faults and bus errors caught
extern int PrintOut;                // set while a value is being printed

const char *errors(int code);
// Report a numbered error or warning; returns except for 999 and signal codes.
void exception(int code, point **sp, point *instr);
// Report with neither stack nor instruction, then jump to the recovery point with -1.
[[noreturn]] void exceptionjump(int code);
void signalexception(int sig);
void ignoresignal(int sig);
// Signal settings around the reading of an input, and around its run.
void readingsignals();
void runningsignals();

// One run of the interpreter: start-up, the read-translate-execute loop and shut-down.
#pragma once

#include <cstdio>

extern bool quiet; // -q: no banner, prompt, report or good-bye text
extern bool smp;   // -c was given: coprocessor records, semaphores and threads are made

// Builds what a run needs from the settings of the command line; storage
// that cannot be had is reported as 27 and ends the run.
void startup();
// Translates and runs the inputs of `in` until the run ends.
void mainloop(FILE *in);
// Collects the threads, prints the closing texts and releases what start-up built.
void shutdown();

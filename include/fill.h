// The translator: one unit of language text into instruction records.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ostrel.h"

struct symtab;

constexpr int PROGRAMRECORDS = 1024;

int64_t fill(point *area, symtab *scope, point *quadblock, FILE *stream, const char **text, int mode);
// The scope the last unit is to run in: the caller's, or a scope entered on it
// for the unit's own names; the caller leaves it (leavescopes) after the run.
symtab *unitscope();
// Whether the last unit was abandoned for a fault (storage that could not be
// had, a signal, an impossible case) rather than for BREAK; its text was
// read to its end all the same.
bool unitfaulted();
// Whether the last unit reached the end of its input (also when it was
// abandoned there, say because even the end record could not be stored).
bool endofinputreached();
// The next character of a stream the translator reads: what it read ahead
// of the stream comes first. EOF at the end; a read that fails reports 105
// and abandons the input.
int readchar(FILE *stream);
// The run has ended: what was read ahead of `stream` is dropped.
void endinput(FILE *stream);
// A read of a stream the translator reads failed (105 was reported): it has
// ended there, and the unit it was reading was abandoned. The run then ends
// with a status that says so.
bool inputfailed();

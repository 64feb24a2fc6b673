// Files and text input and output: the words that read, write, run and edit
// files, the file values of OPEN, and the words that exchange text with the
// command input and the printer.
#pragma once

#include <cstdio>

#include "machine.h"
#include "ostrel.h"

// The stream the command loop translates from: INPUT and QUOTEDIN read it too.
extern FILE *commandinput;

// ---- file routines (files.cpp) ---------------------------------------------
// Opens the file named by the top point in `mode`. The name is checked (706,
// 707, 720) and a failed open reports 712; each error is reported and then
// abandons the input through the recovery point. When `name` is given it
// receives the counted name, else the name is released. The stack is unchanged.
FILE *openfile(point *instr, point **sp, const char *mode, char **name);
// CLOSE and REWIND on the file a file value (or a value nesting one first)
// holds; 727 and 728 abandon the input. A stream already closed is left so.
void closefile(point **p, point *instr);
void rewindfile(point **p, point *instr);
// 1 when a relative name stays within the current directory, else 0.
int checkpath(const char *name);
// fopen, or with no name the platform's anonymous temporary file; storage
// that the open could not have is a 27 (nostorage).
FILE *openstream(const char *name, const char *mode);
// A file value in a data block of one element: the element owns the counted
// name, the stream and the counted `parameter` point (or none); `attributes`
// adds to NAMED.
point filevalue(element *block, char *name, FILE *stream, point *parameter, uint16_t attributes);
// A stream a word uses itself, held until `unholdstream`, so that an input
// abandoned meanwhile still closes it.
struct ownstream {
    FILE *stream;
    size_t mark;
};
ownstream holdstream(FILE *stream);
// Gives up the hold and hands the stream back to the caller, who closes it.
FILE *unholdstream(ownstream &s);
// The bytes of a file read to its end, a zero byte after them: a counted
// block, held until `forgettext`.
struct filetext {
    char *bytes;
    size_t length;
    size_t hold;
};
// Reads the rest of a held stream and closes it. False when a read failed:
// nothing of it is kept. A stream that cannot seek is read as any other;
// a wait for what a pipe brings ends with an interrupt.
bool readclose(ownstream &s, filetext &t);
void forgettext(filetext &t);
// Translates and runs the units of a file's text one after another on the
// working stack, until the unit its end gives. With `whole` it stops at the
// first unit whose translation or run reports an error, and says so (false).
bool runtext(activation &a, const char *text, bool whole);

// ---- text input and output (textio.cpp) ------------------------------------
// A character vector of the bytes given; one character makes a scalar, none
// an empty character vector.
point textvalue(const char *bytes, size_t n);
// The next line of the command input as a character vector (the newline is
// not kept).
point readline(FILE *stream);


// Files and text input and output: the words that read, write, run and edit
// files, the file values of OPEN, and the words that exchange text with the
// command input and the printer.
#pragma once

#include <cstdio>
#include <sys/types.h>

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
// fopen, or with no name the platform's anonymous temporary file; storage
// that the open could not have is a 27 (nostorage). For a file the system
// names itself: a name a program gives is opened with `openbyname`.
FILE *openstream(const char *name, const char *mode);
// Opens the file a program names, in a mode of fopen's ("r", "a", "r+b"):
// 0, ACCESSREFUSED when the name leads outside the working directory
// (placeof), or -1 (errno) when it cannot be opened. Storage as openstream.
int openbyname(const char *name, const char *mode, FILE *&f);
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

// ---- file names (filenames.cpp) ---------------------------------------------
// The code of a name that may not be used: without -u a name may neither say
// nor lead (through a link) outside the working directory.
constexpr int ACCESSREFUSED = 720;
// 1 when a relative name stays within the current directory, else 0.
int checkpath(const char *name);
// Where a file name leads, as `path` (counted): with -u the name itself (with
// `throughlink`, the file a link leads to, for a word that replaces it);
// without, the name relative to the working directory that holds no link,
// "." or "..", every link on the way followed, its directory's too, also one
// that leads to no file yet: a word that writes makes that file. What says or
// lies outside the working directory gives ACCESSREFUSED; -1 (errno) when
// the name leads nowhere that can be found. Returns 0 when found.
int placeof(const char *name, bool throughlink, char *&path);
// The last component of a path placeof gave (the whole of it with -u).
const char *leafof(const char *path);
// Opens the directory that holds the file of such a path: every directory on
// the way without following a link, so that a link made meanwhile leads
// nowhere (AT_FDCWD with -u); false (errno) when it cannot.
bool opendirectory(const char *path, int &directory);
// Closes an open directory (not AT_FDCWD) and keeps errno.
void closedirectory(int directory);
// The flags every open of such a path adds: close on exec, and without -u
// not through a link.
int namedflags();
// Opens such a path's file with open's flags (mode 0666 for a new file).
int openpath(const char *path, int flags);

// ---- temporary files (temporaries.cpp) --------------------------------------
// A temporary file a word makes: beside the file it will replace, or for the
// editor. It exists from `maketemporary` until `settletemporary` gives it its
// final name or `droptemporary` removes it; meanwhile a signal that ends the
// run removes it too (removetemporaries), so that no path leaves it behind.
struct temporaryfile {
    temporaryfile *next; // the chain of those that exist
    int directory;       // where the name is: owned, AT_FDCWD, or -1 for none yet
    bool made;           // the file exists and is in the chain
    char *name;          // the name within the directory, in the same block
};
// A counted block naming `base` and a fresh suffix ("base.XXXXXX"); no file
// yet. Storage as newblock.
temporaryfile *newtemporary(const char *base);
// Makes the file under a name no file has, in its directory, with `mode`
// (less the umask); the descriptor, open to read and write, or -1 (errno).
int maketemporary(temporaryfile *t, mode_t mode);
// Renames the file to `target` in the same directory: true when it took it.
bool settletemporary(temporaryfile *t, const char *target);
// Removes the file if it still exists, closes its directory and releases the
// block (a drop for `loose`).
void droptemporary(void *t);
// Removes every temporary file that exists: for the handler of a signal that
// ends the run, which may come at any point of the main thread.
void removetemporaries();

// ---- text input and output (textio.cpp) ------------------------------------
// A character vector of the bytes given; one character makes a scalar, none
// an empty character vector.
point textvalue(const char *bytes, size_t n);
// The next line of the command input as a character vector (the newline is
// not kept).
point readline(FILE *stream);


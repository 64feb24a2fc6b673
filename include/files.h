// Files and text input and output: the words that read, write, run and edit
// files, the file values of OPEN, and the words that exchange text with the
// command input and the printer.
#pragma once

#include <atomic>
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
// name, the counted stream record and the counted `parameter` point (or
// none); `attributes` adds to NAMED.
point filevalue(element *block, char *name, filestream *stream, point *parameter, uint16_t attributes);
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
// The last component of a path placeof gave (with -u the whole of a path
// that ends in a slash).
const char *leafof(const char *path);
// Opens the directory that holds the file of such a path: every directory on
// the way without following a link, so that a link made meanwhile leads
// nowhere; with -u the directory as its name finds it, so that what is done
// in it stays there should the name lead elsewhere meanwhile (AT_FDCWD for
// a leaf that is the whole path). False (errno) when it cannot.
bool opendirectory(const char *path, int &directory);
// Closes an open directory (not AT_FDCWD) and keeps errno.
void closedirectory(int directory);
// The flags every open of such a path adds: close on exec, and without -u
// not through a link.
int namedflags();
// Opens such a path's file with open's flags (mode 0666 for a new file).
int openpath(const char *path, int flags);

// ---- writes under way (temporaries.cpp) ---------------------------------------
// A temporary file a word makes: beside the file it will replace, or for the
// editor. It is made unnamed where the file system allows it, so that not even
// a kill leaves it; `nametemporary` gives it a fresh name ("base.XXXXXX") when
// it needs one, and where it cannot be made unnamed it has that name from the
// start. Once named it exists until `settletemporary` gives it its final name
// or `droptemporary` removes it; meanwhile a signal that ends the run removes
// it too (undowritesunderway), so that no path leaves it behind.
struct temporaryfile {
    temporaryfile *next; // the chain of those that have a name
    int directory;       // where it is made: owned, AT_FDCWD, or -1 for none yet
    bool unnamed;        // made without a name, linked to one only by nametemporary
    bool made;           // the file has its fresh name and is in the chain
    char *name;          // the fresh name within the directory, in the same block
};
// A counted block naming `base` and a fresh suffix ("base.XXXXXX"); no file
// yet. Storage as newblock.
temporaryfile *newtemporary(const char *base);
// Makes the file in its directory with `mode` (less the umask): unnamed, or
// under a name no file has. The descriptor, open to read and write, or -1
// (errno).
int maketemporary(temporaryfile *t, mode_t mode);
// Links an unnamed file (open as `fd`) to a fresh name; one that has its name
// keeps it. False (errno) when it could have none.
bool nametemporary(temporaryfile *t, int fd);
// Renames the named file to `target` in the same directory: true when it took it.
bool settletemporary(temporaryfile *t, const char *target);
// Removes the file if it still has its name, closes its directory and
// releases the block (a drop for `loose`).
void droptemporary(void *t);
// An append under way (APPEND, TEXTAPPEND): its writes go through `stream`,
// which counts them as they go, so that the file can be cut back to where
// the append began, by a signal's handler too, on every path that does not
// end it whole; unless another writer added to the file after or among what
// the append wrote, whose text is never cut.
struct appendfile {
    appendfile *next; // the chain of those under way
    FILE *stream;     // what the word writes to
    FILE *file;       // the file opened to append to, which `stream` closes
    int fd;
    std::atomic<off_t> start;   // where what the append wrote begins (-1: no file to cut)
    std::atomic<off_t> end;     // where it ends
    std::atomic<off_t> writing; // the bytes of the write in flight
    std::atomic<bool> mixed;    // another writer's text came in between
};
// A record for an append, its storage had before the file is opened (a
// counted block, loose until `beginappend`).
appendfile *newappend();
// Takes over a file opened to append to ("a"): the writes under way now hold it.
// Storage for the stream that cannot be had is a 27 (nostorage).
void beginappend(appendfile *a, FILE *file);
// Ends the append and releases the record: true when every write, the flush
// and the close succeeded. Otherwise, or when `abandoned` (nothing more of
// what is buffered is written), the file is cut back to where it was.
bool endappend(appendfile *a, bool abandoned);
// Removes every named temporary file and cuts back every append under way:
// for the handler of a signal that ends the run, which may come at any point
// of the main thread.
void undowritesunderway();

// ---- text input and output (textio.cpp) ------------------------------------
// A character vector of the bytes given; one character makes a scalar, none
// an empty character vector.
point textvalue(const char *bytes, size_t n);
// The next line of the command input as a character vector (the newline is
// not kept).
point readline(FILE *stream);

// Files written whole or not at all, and the mark that tells a whole saved
// state from one cut short.
#pragma once

#include <cstddef>
#include <cstdio>

// A file that replaces the one of its name: the words write to a temporary
// file beside it, which takes the name only when every write, the flush and
// the sync succeeded; until then the old file stays as it was. A name that
// is a link replaces the file it leads to, and one that leads to no file yet
// makes that file (the link stays); one that names no plain file (a device,
// a pipe) is written in place. The new file keeps the old one's mode, and its
// owner where the user may give it; a file the user may not write is not
// replaced. Without -u the name, and where it leads, must lie inside the
// working directory. The stream and the temporary file are held, so that an
// input abandoned meanwhile removes the temporary file.
struct replacement {
    FILE *stream;
    char *target;             // counted: where the file goes (placeof)
    temporaryfile *temporary; // or null when written in place
    size_t hold;
    bool marked;
};

// Opens the replacement for `name`; `marked` begins it with the mark of a
// saved state. 0 when opened; ACCESSREFUSED for a name that may not be used;
// -1 when no file could be opened (errno tells why). Storage that cannot be
// had is a 27.
int openreplacement(replacement &r, const char *name, bool marked);
// Ends the writing: true when the file took the name. Otherwise the
// temporary file is removed and the old file left as it was.
bool closereplacement(replacement &r);

// Whether the text of a file is a saved state that cannot be trusted: it
// begins with the mark (or with a part of it, when it ends there) and what
// follows is not as long as the mark says or has another checksum; or its
// first line, or the mark's second, is a damaged mark line. A text without
// the mark is whole for all that can be told, and so is one with a mark of
// the older form (its length alone) whose length agrees.
bool savedbroken(const char *text, size_t length);

// Whether the text begins with the mark of a saved state.
bool savedstate(const char *text, size_t length);

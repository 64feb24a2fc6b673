// Files written whole or not at all, and the mark that tells a whole saved
// state from one cut short.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine.h"
#include "ostrel.h"
#include "savedfile.h"

namespace {

// The mark, a comment that older readers pass over: the length of what
// follows it, in bytes, with a fixed number of digits so that it can be
// written before the length is known and filled in after.
constexpr char MARKHEAD[] = "\"Ostrel saved state: ";
constexpr char MARKTAIL[] = " bytes follow\"\n";
constexpr int MARKDIGITS = 20;
constexpr size_t HEADLENGTH = sizeof MARKHEAD - 1;
constexpr size_t MARKLENGTH = HEADLENGTH + MARKDIGITS + sizeof MARKTAIL - 1;

bool writemark(FILE *stream, unsigned long long length) {
    return fprintf(stream, "%s%0*llu%s", MARKHEAD, MARKDIGITS, length, MARKTAIL) == static_cast<int>(MARKLENGTH);
}

// The length of what follows a whole mark, or -1 when the text is no mark.
long long marklength(const char *text) {
    if (memcmp(text, MARKHEAD, HEADLENGTH) != 0 ||
        memcmp(text + HEADLENGTH + MARKDIGITS, MARKTAIL, sizeof MARKTAIL - 1) != 0)
        return -1;
    long long length = 0;
    for (int i = 0; i < MARKDIGITS; i++) {
        const char c = text[HEADLENGTH + static_cast<size_t>(i)];
        if (c < '0' || c > '9' || length > (LLONG_MAX - 9) / 10)
            return -1;
        length = length * 10 + (c - '0');
    }
    return length;
}

// Every write and the flush succeeded, and, for a file that must last, the
// sync; the stream is closed either way. What a failed stream still buffers
// is dropped, not written at the close; an append is cut back to `start`.
bool closewritten(FILE *stream, bool sync, long start = -1) {
    bool ok = fflush(stream) == 0 && !ferror(stream) && (!sync || fsync(fileno(stream)) == 0);
    if (!ok) {
        __fpurge(stream);
        if (start >= 0 && ftruncate(fileno(stream), start) != 0) {
            // the failure is reported all the same
        }
    }
    return fclose(stream) == 0 && ok;
}

// The name a replacement takes: that of the file a link leads to.
char *targetof(const char *name) {
    struct stat st;
    if (lstat(name, &st) != 0 || !S_ISLNK(st.st_mode))
        return stringdup(name);
    char *resolved = realpath(name, nullptr);
    if (!resolved) // a dangling link is written through, as fopen would
        return stringdup(name);
    const size_t mark = loose(resolved, free);
    char *target = stringdup(resolved);
    stored(mark);
    free(resolved);
    return target;
}

// The mode the replacement gets: the old file's, or a new file's.
mode_t modefor(const struct stat &old, bool exists) {
    if (exists)
        return old.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The rename itself lasts: best effort, and with no storage to be had.
void syncdirectory(const char *target) {
    char directory[PATH_MAX] = ".";
    if (const char *slash = strrchr(target, '/')) {
        const size_t n = slash == target ? 1 : static_cast<size_t>(slash - target);
        if (n >= sizeof directory)
            return;
        memcpy(directory, target, n);
        directory[n] = 0;
    }
    const int fd = open(directory, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// A temporary file beside the target, with the mode the target will keep.
FILE *opentemporary(replacement &r, const struct stat &old, bool exists) {
    r.temporary = stringcat(r.target, ".XXXXXX");
    const int fd = mkstemp(r.temporary);
    FILE *stream = fd >= 0 && fchmod(fd, modefor(old, exists)) == 0 ? fdopen(fd, "w") : nullptr;
    if (!stream) {
        const int failure = errno;
        if (fd >= 0) {
            close(fd);
            remove(r.temporary);
        }
        releasefield(r.temporary);
        errno = failure;
    }
    return stream;
}

} // namespace

bool openreplacement(replacement &r, const char *name, bool marked) {
    r = replacement{};
    r.target = targetof(name);
    r.hold = holdblock(r.target);
    struct stat old;
    const bool exists = stat(r.target, &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) { // no plain file: written in place, and no mark to fill in
        r.stream = fopen(r.target, "w");
    } else {
        r.stream = opentemporary(r, old, exists);
        r.marked = marked;
    }
    if (!r.stream) {
        const int failure = errno;
        releaseheld(r.hold);
        if (failure == ENOMEM)
            nostorage();
        errno = failure;
        return false;
    }
    holdfile(r.stream, r.temporary);
    if (r.marked)
        writemark(r.stream, 0); // a failed write is seen at the close
    return true;
}

bool closereplacement(replacement &r) {
    FILE *stream = unholdfile(r.hold + 1);
    bool ok = true;
    if (r.marked) {
        const long end = ftell(stream);
        ok = end >= static_cast<long>(MARKLENGTH) && fseek(stream, 0, SEEK_SET) == 0 &&
             writemark(stream, static_cast<unsigned long long>(end) - MARKLENGTH);
    }
    ok = closewritten(stream, r.temporary != nullptr) && ok;
    if (r.temporary) {
        ok = ok && rename(r.temporary, r.target) == 0;
        if (ok)
            syncdirectory(r.target);
        else
            remove(r.temporary);
    }
    releasefield(r.temporary);
    releaseheld(r.hold);
    r.target = nullptr;
    return ok;
}

bool savedcut(FILE *stream) {
    char text[MARKLENGTH];
    size_t n = 0;
    for (int c; n < MARKLENGTH && (c = getc(stream)) != EOF;)
        text[n++] = static_cast<char>(c);
    rewind(stream);
    if (memcmp(text, MARKHEAD, n < HEADLENGTH ? n : HEADLENGTH) != 0)
        return false; // no mark: nothing tells
    if (n < MARKLENGTH)
        return true; // the end came within the mark
    const long long length = marklength(text);
    if (length < 0)
        return true;
    struct stat st;
    if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode))
        return false; // no length to compare with
    return st.st_size != static_cast<off_t>(MARKLENGTH) + length;
}

long appendstart(FILE *stream) { return fseek(stream, 0, SEEK_END) == 0 ? ftell(stream) : -1; }

bool closeappend(FILE *stream, long start) { return closewritten(stream, false, start); }

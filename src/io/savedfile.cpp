// Files written whole or not at all, and the mark that tells a whole saved
// state from one cut short.
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exception.h"
#include "files.h"
#include "globals.h"
#include "machine.h"
#include "ostrel.h"
#include "savedfile.h"

namespace {

// The mark: two comment lines, which older readers pass over. The first
// holds the length of what follows it in bytes (the second line included),
// the second the CRC-32 of what follows that. Their numbers have fixed
// widths, so that the lines can be written before the body and filled in
// after it. A file of an older version may have the first line alone.
struct markline {
    const char *head;
    int digits;
    int base;
    const char *tail;
    constexpr size_t size() const {
        return std::char_traits<char>::length(head) + static_cast<size_t>(digits) +
               std::char_traits<char>::length(tail);
    }
};
constexpr markline LENGTHLINE{"\"Ostrel saved state: ", 20, 10, " bytes follow\"\n"};
constexpr markline CHECKLINE{"\"Ostrel saved state checksum: ", 8, 16, "\"\n"};
constexpr size_t MARKLENGTH = LENGTHLINE.size() + CHECKLINE.size();
// A first or second line that differs from the mark's in no more places than
// this is a damaged mark, not text of its own.
constexpr int DAMAGED = 8;

bool writeline(FILE *stream, const markline &line, unsigned long long value) {
    const char *format = line.base == 10 ? "%s%0*llu%s" : "%s%0*llx%s";
    return fprintf(stream, format, line.head, line.digits, value, line.tail) == static_cast<int>(line.size());
}

bool writemark(FILE *stream, unsigned long long length, uint32_t checksum) {
    return writeline(stream, LENGTHLINE, length) && writeline(stream, CHECKLINE, checksum);
}

// How the first `n` bytes of a text (at most the line's size) agree with a
// mark line: the places that differ, and the number the line holds.
struct reading {
    int differences;
    unsigned long long value;
};

reading readline(const char *text, size_t n, const markline &line) {
    reading r{0, 0};
    const size_t head = std::char_traits<char>::length(line.head);
    for (size_t i = 0; i < n && i < line.size(); i++) {
        const char c = text[i];
        if (i < head || i >= head + static_cast<size_t>(line.digits)) {
            const char want = i < head ? line.head[i] : line.tail[i - head - static_cast<size_t>(line.digits)];
            r.differences += c != want;
            continue;
        }
        const int digit = c >= '0' && c <= '9' ? c - '0' : line.base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            r.differences++;
        else
            r.value = r.value * static_cast<unsigned>(line.base) + static_cast<unsigned>(digit);
    }
    return r;
}

constexpr std::array<uint32_t, 256> crctable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();

// CRC-32 (the common one): every change of a single byte, and every burst of
// changes within 32 bits, changes it.
uint32_t crc32(uint32_t crc, const char *bytes, size_t n) {
    crc = ~crc;
    for (size_t i = 0; i < n; i++)
        crc = crctable[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The checksum of what a flushed file holds from `from` to `to`, read back;
// false when it could not be read.
bool checksumof(int fd, long from, long to, uint32_t &crc) {
    char piece[65536];
    crc = 0;
    for (long at = from; at < to;) {
        const auto want = static_cast<size_t>(std::min<long>(to - at, sizeof piece));
        const ssize_t got = pread(fd, piece, want, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        crc = crc32(crc, piece, static_cast<size_t>(got));
        at += got;
    }
    return true;
}

// Every write and the flush succeeded, and, for a file that must last, the
// sync.
bool flushed(FILE *stream, bool sync) {
    return fflush(stream) == 0 && !ferror(stream) && (!sync || fsync(fileno(stream)) == 0);
}

// Closes the stream; what a failed one still buffers is dropped, not written
// at the close. True when it was `ok` and the close succeeded.
bool closewritten(FILE *stream, bool ok) {
    if (!ok)
        __fpurge(stream);
    return fclose(stream) == 0 && ok;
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
void syncdirectory(int directory) {
    const int fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The replacement of a file keeps its owner where the user may give it (root
// may; another user only a group he is in) and its mode, set after the
// owner, which would clear the set-id bits.
int keepowner(int fd, const struct stat &old, bool exists) {
    if (exists && fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // the file is the user's own then, as a new one would be
    }
    return fchmod(fd, modefor(old, exists));
}

// The open itself, in the directory of `t`: in place for a file that is no
// plain file, else the temporary file, with the owner and mode the target
// will keep. A file the user may not write is not replaced, though the
// directory would allow it.
int openin(temporaryfile *t, const char *leaf) {
    struct stat old;
    const int follow = constraindirectories ? AT_SYMLINK_NOFOLLOW : 0;
    const bool exists = fstatat(t->directory, leaf, &old, follow) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        int fd = -1;
        waitonfile([&] {
            fd = openat(t->directory, leaf, O_WRONLY | O_CREAT | O_TRUNC | namedflags(), 0666);
            return fd >= 0 || errno != EINTR;
        });
        return fd;
    }
    if (exists && faccessat(t->directory, leaf, W_OK, AT_EACCESS | follow) != 0)
        return -1;
    const int fd = maketemporary(t, 0600);
    if (fd >= 0 && keepowner(fd, old, exists) != 0) {
        const int failure = errno;
        close(fd);
        errno = failure;
        return -1;
    }
    return fd;
}

} // namespace

int openreplacement(replacement &r, const char *name, bool marked) {
    r = replacement{};
    if (int code = placeof(name, true, r.target))
        return code;
    r.hold = holdblock(r.target);
    const char *leaf = leafof(r.target);
    temporaryfile *t = newtemporary(leaf);
    const size_t mark = loose(t, droptemporary);
    const int fd = opendirectory(r.target, t->directory) ? openin(t, leaf) : -1;
    FILE *stream = fd >= 0 ? fdopen(fd, "w") : nullptr;
    const int failure = errno;
    if (!stream && fd >= 0)
        close(fd);
    stored(mark);
    if (stream && (t->made || t->unnamed))
        r.temporary = t;
    else
        droptemporary(t); // written in place, or not at all: no directory is needed
    if (!stream) {
        releaseheld(r.hold);
        if (failure == ENOMEM)
            nostorage();
        errno = failure;
        return -1;
    }
    r.stream = stream;
    r.marked = marked && r.temporary; // no mark to fill in on a file written in place
    holdfile(r.stream, r.temporary);
    if (r.marked)
        writemark(r.stream, 0, 0); // a failed write is seen at the close
    return 0;
}

bool closereplacement(replacement &r) {
    FILE *stream = unholdfile(r.hold + 1);
    bool ok = true;
    if (r.marked) {
        const long end = ftell(stream);
        uint32_t crc = 0;
        ok = end >= static_cast<long>(MARKLENGTH) && fflush(stream) == 0 &&
             checksumof(fileno(stream), static_cast<long>(MARKLENGTH), end, crc) && fseek(stream, 0, SEEK_SET) == 0 &&
             writemark(stream, static_cast<unsigned long long>(end) - LENGTHLINE.size(), crc);
    }
    ok = flushed(stream, r.temporary != nullptr) && ok;
    ok = ok && (!r.temporary || nametemporary(r.temporary, fileno(stream)));
    ok = closewritten(stream, ok);
    if (r.temporary) {
        const char *leaf = leafof(r.target);
        ok = ok && settletemporary(r.temporary, leaf);
        if (ok)
            syncdirectory(r.temporary->directory);
        droptemporary(r.temporary); // removes it unless it took the name
        r.temporary = nullptr;
    }
    releaseheld(r.hold);
    r.target = nullptr;
    return ok;
}

bool savedbroken(const char *text, size_t length) {
    const size_t first = LENGTHLINE.size();
    const reading mark = readline(text, length, LENGTHLINE);
    if (length < first)
        return mark.differences == 0; // the end came within the mark
    if (mark.differences > DAMAGED)
        return false; // no mark: nothing tells
    if (mark.differences > 0 || mark.value != length - first)
        return true;
    const char *rest = text + first;
    const size_t left = length - first;
    if (left < CHECKLINE.size())
        return false; // a mark of the older form, with a body too short for the second line
    const reading check = readline(rest, left, CHECKLINE);
    if (check.differences > DAMAGED)
        return false; // the older form: the length alone tells
    return check.differences > 0 || check.value != crc32(0, rest + CHECKLINE.size(), left - CHECKLINE.size());
}

bool savedstate(const char *text, size_t length) {
    return length >= LENGTHLINE.size() && readline(text, length, LENGTHLINE).differences == 0;
}

// The writes under way: temporary files, each made unnamed where the file
// system allows it and otherwise under a fresh name in its directory, and
// removed on every path but the one that gives it its final name; and the
// appends, cut back to where they began on every path that does not end
// them whole. A signal that ends the run undoes them all.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <stdio_ext.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exception.h"
#include "files.h"

namespace {

constexpr char SUFFIX[] = ".XXXXXX";
constexpr size_t FRESH = 6; // the characters of the suffix chosen afresh
constexpr int TRIES = 100;
constexpr size_t APPENDBUFFER = 65536;

// The named temporary files and the appends under way, newest first. Only the
// main thread changes the chains, and only with the signals that end the run
// blocked; their handler undoes them only on the main thread (the
// coprocessors block those signals), so it never meets a chain half changed.
temporaryfile *chain;
appendfile *appends;

sigset_t blockending() {
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &endingset(), &before);
    return before;
}

void unblockending(const sigset_t &before) {
    const int failure = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = failure;
}

void unchain(temporaryfile *t) {
    for (temporaryfile **p = &chain; *p; p = &(*p)->next)
        if (*p == t) {
            *p = t->next;
            break;
        }
    t->made = false;
}

// Removes the file, or the empty directory an editor may have left in its
// place, as remove does; async-signal-safe.
void removein(const temporaryfile *t) {
    if (unlinkat(t->directory, t->name, 0) != 0 && errno == EISDIR)
        unlinkat(t->directory, t->name, AT_REMOVEDIR);
}

// Six characters no other run is likely to choose: from the system's random
// source, or from the clock and the process when it has none to give.
void freshsuffix(char *at) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static uint64_t drawn;
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        bits = (static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32)) +
               ++drawn * 0x9E3779B97F4A7C15u;
    }
    for (size_t i = 0; i < FRESH; i++, bits /= sizeof letters - 1)
        at[i] = letters[bits % (sizeof letters - 1)];
}

// Gives the file a fresh name: opened under it (fd -1), or an unnamed file
// linked to it. 0 when it has one; the call's errno otherwise.
int freshname(temporaryfile *t, mode_t mode, int fd, int &opened) {
    char *suffix = t->name + strlen(t->name) - FRESH;
    char linkname[32];
    snprintf(linkname, sizeof linkname, "/proc/self/fd/%d", fd);
    for (int i = 0; i < TRIES; i++) {
        freshsuffix(suffix);
        const sigset_t before = blockending();
        const bool named = fd < 0 ? (opened = openat(t->directory, t->name,
                                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode)) >= 0
                                  : linkat(AT_FDCWD, linkname, t->directory, t->name, AT_SYMLINK_FOLLOW) == 0;
        if (named) {
            t->next = chain;
            chain = t;
            t->made = true;
        }
        const int failure = errno;
        unblockending(before);
        if (named)
            return 0;
        if (failure != EEXIST)
            return failure;
    }
    return EEXIST;
}

// An unnamed file in the directory, which a kill leaves nowhere, when it can
// later be linked to a name (through /proc); -1 otherwise.
int unnamedin(int directory, mode_t mode) {
    const int fd = openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    char linkname[32];
    snprintf(linkname, sizeof linkname, "/proc/self/fd/%d", fd);
    if (faccessat(AT_FDCWD, linkname, F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The appends' writes, counted as they go (see appendfile).
ssize_t appendwrite(void *cookie, const char *bytes, size_t n) {
    auto *a = static_cast<appendfile *>(cookie);
    a->writing.store(static_cast<off_t>(n), std::memory_order_relaxed);
    ssize_t got;
    do
        got = write(a->fd, bytes, n);
    while (got < 0 && errno == EINTR);
    if (got > 0) {
        const off_t now = lseek(a->fd, 0, SEEK_CUR); // just past what this write added
        const off_t where = now - got;
        if (now < 0 || where != a->end.load(std::memory_order_relaxed)) {
            if (a->end.load(std::memory_order_relaxed) == a->start.load(std::memory_order_relaxed) && now >= 0)
                a->start.store(where, std::memory_order_relaxed); // another writer added first: ours begins here
            else
                a->mixed.store(true, std::memory_order_relaxed);
        }
        a->end.store(now, std::memory_order_relaxed);
    }
    a->writing.store(0, std::memory_order_relaxed);
    return got < 0 ? 0 : got; // a cookie's write tells a failure by 0
}

int appendclose(void *cookie) {
    auto *a = static_cast<appendfile *>(cookie);
    a->fd = -1;
    return fclose(a->file);
}

// Cuts the file back to where the append began, unless another writer added
// to it after or among what the append wrote; async-signal-safe.
void cutappend(const appendfile *a) {
    struct stat st;
    const off_t start = a->start.load(std::memory_order_relaxed);
    if (a->fd < 0 || start < 0 || a->mixed.load(std::memory_order_relaxed) || fstat(a->fd, &st) != 0 ||
        !S_ISREG(st.st_mode))
        return;
    const off_t end = a->end.load(std::memory_order_relaxed) + a->writing.load(std::memory_order_relaxed);
    if (st.st_size > start && st.st_size <= end && ftruncate(a->fd, start) != 0) {
        // nothing more can be done for the file
    }
}

} // namespace

temporaryfile *newtemporary(const char *base) {
    const size_t n = strlen(base);
    auto *t = static_cast<temporaryfile *>(newblock(sizeof(temporaryfile) + n + sizeof SUFFIX));
    t->directory = -1;
    t->unnamed = false;
    t->made = false;
    t->name = reinterpret_cast<char *>(t + 1);
    memcpy(t->name, base, n);
    memcpy(t->name + n, SUFFIX, sizeof SUFFIX);
    return t;
}

int maketemporary(temporaryfile *t, mode_t mode) {
    const int fd = unnamedin(t->directory, mode);
    if (fd >= 0) {
        t->unnamed = true;
        return fd;
    }
    int opened = -1;
    if (const int failure = freshname(t, mode, -1, opened)) {
        errno = failure;
        return -1;
    }
    return opened;
}

bool nametemporary(temporaryfile *t, int fd) {
    if (!t->unnamed || t->made)
        return true;
    int unused;
    if (const int failure = freshname(t, 0, fd, unused)) {
        errno = failure;
        return false;
    }
    return true;
}

bool settletemporary(temporaryfile *t, const char *target) {
    const sigset_t before = blockending();
    const bool settled = renameat(t->directory, t->name, t->directory, target) == 0;
    if (settled)
        unchain(t);
    unblockending(before);
    return settled;
}

void droptemporary(void *p) {
    auto *t = static_cast<temporaryfile *>(p);
    if (t->made) {
        const sigset_t before = blockending();
        removein(t);
        unchain(t);
        unblockending(before);
    }
    closedirectory(t->directory);
    releasefield(t);
}

appendfile *newappend() {
    auto *a = static_cast<appendfile *>(newblock(sizeof(appendfile)));
    a->file = a->stream = nullptr;
    a->fd = -1;
    return a;
}

void beginappend(appendfile *a, FILE *file) {
    a->file = file;
    a->fd = fileno(file);
    const off_t start = lseek(a->fd, 0, SEEK_END); // -1 for a pipe or a device: nothing to cut back
    a->start.store(start, std::memory_order_relaxed);
    a->end.store(start, std::memory_order_relaxed);
    a->writing.store(0, std::memory_order_relaxed);
    a->mixed.store(false, std::memory_order_relaxed);
    a->stream = fopencookie(a, "w", cookie_io_functions_t{nullptr, appendwrite, nullptr, appendclose});
    if (!a->stream) {
        fclose(file);
        a->fd = -1;
        nostorage();
        return;
    }
    setvbuf(a->stream, nullptr, _IOFBF, APPENDBUFFER);
    const sigset_t before = blockending();
    a->next = appends;
    appends = a;
    unblockending(before);
}

bool endappend(appendfile *a, bool abandoned) {
    bool ok = false;
    if (a->stream) {
        if (abandoned) // what the stream buffers is the abandoned word's: it goes unwritten
            __fpurge(a->stream);
        ok = !abandoned && fflush(a->stream) == 0 && !ferror(a->stream);
        if (!ok) {
            __fpurge(a->stream);
            cutappend(a);
        }
        const sigset_t before = blockending();
        for (appendfile **p = &appends; *p; p = &(*p)->next)
            if (*p == a) {
                *p = a->next;
                break;
            }
        unblockending(before);
        ok = fclose(a->stream) == 0 && ok;
    }
    releasefield(a);
    return ok;
}

void undowritesunderway() {
    for (const temporaryfile *t = chain; t; t = t->next)
        removein(t);
    for (const appendfile *a = appends; a; a = a->next)
        cutappend(a);
}

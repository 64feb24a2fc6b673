// Temporary files: each made under a fresh name in its directory, and
// removed on every path but the one that gives it its final name, a signal
// that ends the run included.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include "exception.h"
#include "files.h"

namespace {

constexpr char SUFFIX[] = ".XXXXXX";
constexpr size_t FRESH = 6; // the characters of the suffix chosen afresh
constexpr int TRIES = 100;

// The temporary files that exist, newest first. Only the main thread changes
// the chain, and only with the signals that end the run blocked; their
// handler runs on the main thread (the coprocessors block them), so it never
// meets the chain half changed.
temporaryfile *chain;

sigset_t blockending() {
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int sig : ENDINGSIGNALS)
        sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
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
        bits = (static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32)) + ++drawn * 0x9E3779B97F4A7C15u;
    }
    for (size_t i = 0; i < FRESH; i++, bits /= sizeof letters - 1)
        at[i] = letters[bits % (sizeof letters - 1)];
}

} // namespace

temporaryfile *newtemporary(const char *base) {
    const size_t n = strlen(base);
    auto *t = static_cast<temporaryfile *>(newblock(sizeof(temporaryfile) + n + sizeof SUFFIX));
    t->directory = -1;
    t->name = reinterpret_cast<char *>(t + 1);
    memcpy(t->name, base, n);
    memcpy(t->name + n, SUFFIX, sizeof SUFFIX);
    return t;
}

int maketemporary(temporaryfile *t, mode_t mode) {
    char *suffix = t->name + strlen(t->name) - FRESH;
    for (int i = 0; i < TRIES; i++) {
        freshsuffix(suffix);
        const sigset_t before = blockending();
        const int fd = openat(t->directory, t->name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            t->next = chain;
            chain = t;
            t->made = true;
        }
        unblockending(before);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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

void removetemporaries() {
    for (const temporaryfile *t = chain; t; t = t->next)
        removein(t);
}

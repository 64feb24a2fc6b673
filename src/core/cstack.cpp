// The C stack as storage: how much of it a thread has used, and how much a
// walk that recurses over the levels of a value may still take.
#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <sys/resource.h>

#include "exception.h"
#include "ostrel.h"

namespace {

// Where the thread marked its stack, its lowest usable address (the main
// thread's) and its size, SIZE_MAX for none known.
struct cstack {
    const char *first = nullptr;
    const char *lowest = nullptr;
    size_t size = 0;
};
thread_local cstack mine;
std::atomic<size_t> mainsize; // the main thread's, once it has marked its stack

// A walk on the main thread leaves this much below it for the leaf work of
// its last level (a report, a formatted number, the library's own frames).
size_t reserveof(size_t size) {
    constexpr size_t LEAST = size_t{64} << 10;
    return size / 8 > LEAST ? size / 8 : LEAST;
}

// The main thread's size is its resource limit; another thread has the size
// threads are made with, or the main thread's when that is less.
size_t limitof(bool main) {
    if (main) {
        rlimit r;
        if (getrlimit(RLIMIT_STACK, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
            return r.rlim_cur;
        return SIZE_MAX;
    }
    pthread_attr_t attr;
    size_t size = 0;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    const size_t ofmain = mainsize.load(std::memory_order_relaxed);
    return ofmain && ofmain < size ? ofmain : size;
}

// The stack began above the main thread's mark, by what the arguments and
// the environment took: its lowest address tells what is really left.
const char *lowestof(const char *first, size_t size) {
    pthread_attr_t attr;
    void *low = nullptr;
    size_t length = 0;
    const char *lowest = nullptr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        if (pthread_attr_getstack(&attr, &low, &length) == 0 && length != 0)
            lowest = static_cast<const char *>(low);
        pthread_attr_destroy(&attr);
    }
    return lowest && lowest < first ? lowest : first - size;
}

const char *here() { return static_cast<const char *>(__builtin_frame_address(0)); }

const cstack &known() {
    if (!mine.first)
        stackstart();
    return mine;
}

// The bytes a walk may still take: on the main thread all but the reserve;
// on another, well within what the main thread has left, so that a slice
// never goes deeper than a serial run would.
size_t walkroom() {
    const cstack &s = known();
    if (s.size == SIZE_MAX)
        return SIZE_MAX;
    const char *now = here();
    const ptrdiff_t left = thisprocessor == 0 ? now - s.lowest - static_cast<ptrdiff_t>(reserveof(s.size))
                                              : static_cast<ptrdiff_t>(s.size / 8) - (s.first - now);
    return left > 0 ? static_cast<size_t>(left) : 0;
}

} // namespace

void stackstart() {
    const bool main = thisprocessor == 0;
    mine.first = here();
    mine.size = limitof(main);
    if (main) {
        mainsize.store(mine.size, std::memory_order_relaxed);
        if (mine.size != SIZE_MAX)
            mine.lowest = lowestof(mine.first, mine.size);
    }
}

size_t stackused() {
    const ptrdiff_t used = known().first - here();
    return used > 0 ? static_cast<size_t>(used) : 0;
}

size_t stacklevels(size_t perlevel) {
    const size_t room = walkroom();
    return room == SIZE_MAX ? SIZE_MAX : room / perlevel;
}

bool nestingroom() {
    if (walkroom() > 0)
        return true;
    nostack();
    return false;
}

void *nostack() {
    stackexhausted = true;
    return nostorage();
}

// Counted blocks and counted strings, and the one way storage that cannot
// be had is met.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <mutex>
#include <new>
#include <sys/mman.h>

#include "exception.h"
#include "globals.h"
#include "ostrel.h"

namespace {
thread_local unsigned failures;
}

unsigned storagefailures() { return failures; }

void *nostorage() {
    failures++;
    if (!reportsheld() && !recovering && !softstorage)
        exceptionjump(27);
    exception(27, nullptr, nullptr);
    return nullptr;
}

namespace {
struct looseblock {
    void *block;
    void (*drop)(void *);
};
// No maker holds more than a few at a time; the list itself never grows.
looseblock loosed[8];
size_t loosecount;
} // namespace

size_t loose(void *block, void (*drop)(void *)) {
    if (loosecount == std::size(loosed))
        abort(); // a maker that forgot to store what it made
    loosed[loosecount] = {block, drop};
    return loosecount++;
}

void moved(void *from, void *to) {
    for (size_t i = loosecount; i-- > 0;)
        if (loosed[i].block == from) {
            loosed[i].block = to;
            return;
        }
}

size_t loosemark() { return loosecount; }

void stored(size_t mark) { loosecount = mark; }

void droploose(size_t mark) {
    while (loosecount > mark) {
        looseblock b = loosed[--loosecount];
        if (b.drop)
            b.drop(b.block);
        else
            release(b.block);
    }
}

// The standard containers fail as a counted block does: where nostorage does
// not abandon the input (reports held, a coprocessor), with bad_alloc.
namespace {
void *storage(void *p) {
    if (p)
        return p;
    nostorage();
    throw std::bad_alloc();
}

// aligned_alloc wants a multiple of the alignment.
void *alignedblock(size_t size, std::align_val_t align) {
    const auto a = static_cast<size_t>(align);
    return aligned_alloc(a, (std::max<size_t>(size, 1) + a - 1) / a * a);
}
} // namespace

void *operator new(size_t size) { return storage(malloc(size ? size : 1)); }
void *operator new[](size_t size) { return operator new(size); }
void *operator new(size_t size, std::align_val_t align) { return storage(alignedblock(size, align)); }
void *operator new[](size_t size, std::align_val_t align) { return operator new(size, align); }
// Who asks for no exception handles null itself.
void *operator new(size_t size, const std::nothrow_t &) noexcept { return malloc(size ? size : 1); }
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return malloc(size ? size : 1); }
void *operator new(size_t size, std::align_val_t align, const std::nothrow_t &) noexcept {
    return alignedblock(size, align);
}
void *operator new[](size_t size, std::align_val_t align, const std::nothrow_t &n) noexcept {
    return operator new(size, align, n);
}
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
void operator delete(void *p, std::align_val_t) noexcept { free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { free(p); }
void operator delete(void *p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void *p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { free(p); }

// Large blocks are mapped on their own, with transparent huge pages, and a few
// freed ones are kept for reuse: touching fresh 4 KiB pages one by one costs far
// more than the arithmetic done on them. A mapping's length lies in front of its
// block header; the header keeps the payload size, which tells the two kinds apart.
namespace {
constexpr size_t LARGEBLOCK = size_t{1} << 21;
constexpr size_t HUGEPAGE = size_t{1} << 21;
constexpr size_t MAPPINGHEAD = 64; // mapping length, padding, then the block header
constexpr int KEPTMAPPINGS = 4;

struct mapping {
    void *base;
    size_t length;
};
std::mutex mappingslock;
mapping kept[KEPTMAPPINGS];

bool islarge(size_t size) { return size >= LARGEBLOCK; }

size_t mappinglength(size_t size) { return (size + MAPPINGHEAD + HUGEPAGE - 1) / HUGEPAGE * HUGEPAGE; }

// The mappings kept for reuse go (true when there were any): address space
// they hold may be wanted in other sizes.
bool dropkeptmappings() {
    std::lock_guard<std::mutex> lock(mappingslock);
    bool dropped = false;
    for (auto &m : kept)
        if (m.base) {
            munmap(m.base, m.length);
            m = mapping{};
            dropped = true;
        }
    return dropped;
}

// A kept mapping big enough and not wastefully big, or a fresh one (zero-filled).
void *takemapping(size_t length, bool &fresh) {
    {
        std::lock_guard<std::mutex> lock(mappingslock);
        for (auto &m : kept)
            if (m.base && m.length >= length && m.length <= 2 * length) {
                void *base = m.base; // its first word still holds its length
                m = mapping{};
                fresh = false;
                return base;
            }
    }
    void *base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED && dropkeptmappings()) // kept ones of other sizes are no reason for a 27
        base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    madvise(base, length, MADV_HUGEPAGE);
    *static_cast<size_t *>(base) = length;
    fresh = true;
    return base;
}

void givemapping(void *base) {
    size_t length = *static_cast<size_t *>(base);
    {
        std::lock_guard<std::mutex> lock(mappingslock);
        for (auto &m : kept)
            if (!m.base) {
                m = mapping{base, length};
                return;
            }
    }
    munmap(base, length);
}

blockheader *newlarge(size_t size, bool zeroed) {
    bool fresh = false;
    void *base = takemapping(mappinglength(size), fresh);
    if (!base)
        return nullptr;
    auto *h = reinterpret_cast<blockheader *>(static_cast<char *>(base) + MAPPINGHEAD - sizeof(blockheader));
    if (zeroed && !fresh)
        memset(h + 1, 0, size);
    return h;
}

void *makeblock(size_t size, bool zeroed) {
    if (size > SIZE_MAX - HUGEPAGE - MAPPINGHEAD)
        return nostorage();
    blockheader *h =
        islarge(size) ? newlarge(size, zeroed) : static_cast<blockheader *>(calloc(1, sizeof(blockheader) + size));
    if (!h && !islarge(size) && dropkeptmappings())
        h = static_cast<blockheader *>(calloc(1, sizeof(blockheader) + size));
    if (!h)
        return nostorage();
    h->refcount = 1;
    h->size = size;
    return h + 1;
}
} // namespace

// After storage ran out, what the heap holds free goes too: what an abandoned
// word gave back lies there in pieces too small for anything else.
void givebackstorage() {
    dropkeptmappings();
    malloc_trim(0);
}

void *newblock(size_t size) { return makeblock(size, true); }

void *newrawblock(size_t size) { return makeblock(size, false); }

void freecounted(void *payload) {
    blockheader *h = header(payload);
    if (islarge(h->size))
        givemapping(reinterpret_cast<char *>(h + 1) - MAPPINGHEAD);
    else
        free(h);
}

element *newelements(size_t n) {
    if (n > SIZE_MAX / sizeof(element))
        return static_cast<element *>(nostorage());
    return static_cast<element *>(newblock(n * sizeof(element)));
}

void *refer(const void *block) { return block ? header(block) : nullptr; }

namespace {
// The mapping a large block lies in, and its length.
char *mappingof(blockheader *h) { return reinterpret_cast<char *>(h + 1) - MAPPINGHEAD; }
size_t &mappedlength(blockheader *h) { return *reinterpret_cast<size_t *>(mappingof(h)); }

// An unshared large block that stays large is resized in its own mapping: the
// kernel moves the pages (none is copied or cleared again), growth clears the
// new bytes, shrinking gives back whole pages.
bool resizeinplace(blockheader *&h, size_t size) {
    size_t have = mappedlength(h), want = mappinglength(size);
    if (want != have) {
        void *base = mremap(mappingof(h), have, want, MREMAP_MAYMOVE);
        if (base == MAP_FAILED)
            return false;
        *static_cast<size_t *>(base) = want;
        h = reinterpret_cast<blockheader *>(static_cast<char *>(base) + MAPPINGHEAD - sizeof(blockheader));
    }
    const size_t valid = std::min(size, have - MAPPINGHEAD); // pages beyond were mapped fresh, all zero
    if (valid > h->size)
        memset(reinterpret_cast<char *>(h + 1) + h->size, 0, valid - h->size);
    h->size = size;
    return true;
}
} // namespace

void *Reallocate(void *block, size_t size) {
    if (!block)
        return newblock(size);
    blockheader *h = header(block);
    if (refr(block) == 1 && !islarge(size) && !islarge(h->size)) {
        if (size > SIZE_MAX - sizeof(blockheader))
            return nostorage();
        auto *n = static_cast<blockheader *>(realloc(h, sizeof(blockheader) + size));
        if (!n)
            return nostorage();
        if (size > n->size)
            memset(reinterpret_cast<char *>(n + 1) + n->size, 0, size - n->size);
        n->size = size;
        return n + 1;
    }
    if (refr(block) == 1 && islarge(size) && islarge(h->size) && resizeinplace(h, size))
        return h + 1;
    void *fresh = newblock(size);
    if (fresh) {
        memcpy(fresh, block, size < h->size ? size : h->size);
        if (refr(block) == 1)
            freecounted(block); // an unshared block is resized, so the old one goes
    }
    return fresh;
}

void *Extend(void *block, size_t size) {
    size_t have = block ? header(block)->size : 0;
    if (block && refr(block) == 1 && have >= size)
        return block;
    return Reallocate(block, std::max(size, have + have / 2));
}

char *stringdup(const char *text) {
    size_t n = strlen(text);
    auto *s = static_cast<char *>(newblock(n + 1));
    if (s)
        memcpy(s, text, n + 1);
    return s;
}

char *stringcat(const char *first, const char *second) {
    size_t a = strlen(first), b = strlen(second);
    if (a > SIZE_MAX - 1 - b)
        return static_cast<char *>(nostorage());
    auto *s = static_cast<char *>(newblock(a + b + 1));
    if (s) {
        memcpy(s, first, a);
        memcpy(s + a, second, b + 1);
    }
    return s;
}

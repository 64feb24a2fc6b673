// Counted blocks and counted strings.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "exception.h"
#include "globals.h"
#include "ostrel.h"

// Every increment and decrement below runs with this lock held, so two threads adjusting one
// block's count cannot lose an update.
std::mutex mp1; // guards every change of a reference count

namespace {
// On processor 0 this calls exceptionjump(27); on any other it reports code 27 and returns
// nullptr, so callers there must handle a null block.
void *allocfailed() {
    if (thisprocessor == 0)
        exceptionjump(27);
    exception(27, nullptr, nullptr);
    return nullptr;
}
} // namespace

// The first check keeps header plus size from wrapping round; calloc zeroes the bytes, the count
// starts at 1, and the caller gets the address just past the header.
void *newblock(size_t size) {
    if (size > SIZE_MAX - sizeof(blockheader))
        return allocfailed();
    auto *h = static_cast<blockheader *>(calloc(1, sizeof(blockheader) + size));
    if (!h)
        return allocfailed();
    h->refcount = 1;
    h->size = size;
    return h + 1;
}

element *newelements(size_t n) {
    if (n > SIZE_MAX / sizeof(element))
        return static_cast<element *>(allocfailed());
    return static_cast<element *>(newblock(n * sizeof(element)));
}

void reference(const void *block) {
    if (!block)
        return;
    std::lock_guard<std::mutex> lock(mp1);
    blockheader *h = header(block);
    // A negative count is left unchanged, so such a block is never counted up.
    if (h->refcount >= 0)
        h->refcount++;
}

// Frees the block and nulls the caller's field only when the count ends at zero, including a count
// already at zero; a negative count is neither changed nor freed.
void release(void *&field) {
    if (!field)
        return;
    bool freeit = false;
    {
        std::lock_guard<std::mutex> lock(mp1);
        blockheader *h = header(field);
        if (h->refcount > 0)
            h->refcount--;
        freeit = h->refcount == 0;
    }
    if (freeit) {
        free(header(field));
        field = nullptr;
    }
}

// -777 for null keeps an absent block apart from any count.
int64_t refr(const void *block) { return block ? header(block)->refcount : -777; }

void *refer(const void *block) { return block ? header(block) : nullptr; }

// A block held once is resized in place with its new bytes zeroed, e.g. 48 to 96 bytes clears
// bytes 48 to 95; a shared one is copied into a fresh block, its own count unchanged.
void *Reallocate(void *block, size_t size) {
    if (!block)
        return newblock(size);
    blockheader *h = header(block);
    if (h->refcount == 1) {
        if (size > SIZE_MAX - sizeof(blockheader))
            return allocfailed();
        auto *n = static_cast<blockheader *>(realloc(h, sizeof(blockheader) + size));
        if (!n)
            return allocfailed();
        if (size > n->size)
            memset(reinterpret_cast<char *>(n + 1) + n->size, 0, size - n->size);
        n->size = size;
        return n + 1;
    }
    void *fresh = newblock(size);
    if (fresh)
        memcpy(fresh, block, size < h->size ? size : h->size);
    return fresh;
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
        return static_cast<char *>(allocfailed());
    auto *s = static_cast<char *>(newblock(a + b + 1));
    if (s) {
        memcpy(s, first, a);
        memcpy(s + a, second, b + 1);
    }
    return s;
}

// The scalar functions as the machine calls them.
#pragma once

#include <bit>
#include <cstdint>

#include "opcoderoutines.h"
#include "ostrel.h"
#include "values.h"

// Dyadic: the left operand is the second point from the top, the right the top;
// the result replaces the left operand and the stack shrinks by one point.
using dyadicfunction = void (*)(point **sp, point *instr, point *quadblock, int8_t copyflag);
// Monadic: the result replaces the argument point.
using monadicfunction = void (*)(point *arg, point *instr, point *quadblock, int8_t copyflag);

struct monadicmember;
struct dyadicmember;

// The functions and member records of the list of scalar words (scalarlist.h),
// declared from its names (opcoderoutines.h), with the signatures of their
// family: a word that draws takes the caller's random state. Slice kernels
// compute coprocessor k's slice of the job in to_coprocessors; a dyadic one
// is handed its target's address. The words of fixed base have none of their
// own: their routines are machine words'.
#define OSTREL_DECLARE_MONADIC_NODRAW(member, whole, kernel) \
    extern const monadicmember member; \
    void whole(point *arg, point *instr, point *quadblock, int8_t copyflag); \
    void kernel(point *target, point *instr, point *quadblock, int k);
#define OSTREL_DECLARE_MONADIC_DRAWS(member, whole, kernel) \
    extern const monadicmember member; \
    void whole(point *arg, point *instr, point *quadblock, int8_t copyflag, int64_t *seed); \
    void kernel(point *target, point *instr, point *quadblock, int k, int64_t *seed);
#define X(draws, member, whole, kernel) OSTREL_DECLARE_MONADIC_##draws(member, whole, kernel)
OSTREL_LISTEDMONADIC(X)
#undef X
#define X(draws, member, whole, kernel) \
    extern const dyadicmember member; \
    void whole(point **sp, point *instr, point *quadblock, int8_t copyflag); \
    void kernel(point **target, point *instr, point *quadblock, int k);
OSTREL_LISTEDDYADIC(X)
#undef X

// ---- shared by the monadic and the dyadic pattern ----------------------------

constexpr int RULETYPES = 12; // element types 0 .. 11, by which rule tables are indexed

// Whether the members check their rules against their lines' infallible
// columns when they are compiled (memberof, listedmember). GCC cannot compare
// a function's address with null in a constant expression under its null
// pointer sanitizer: that build leaves the check to the release build, which
// `make test` compiles first.
#if defined(OSTREL_NULLSANITIZER)
constexpr bool CHECKINFALLIBLE = false;
#else
constexpr bool CHECKINFALLIBLE = true;
#endif

// A scalar that holds its one element in a block of its own, with no shape
// and none of the flags `refused` names: what the families' scalar steps take.
inline bool plainscalar(const point *p, uint32_t refused = 0) {
    return p->rank == Rank::SCALAR &&
           (p->flags & (ISSCALAR | ISONEELEMENT | ISEMPTY | COMPLEXED | STRUCTURED | refused)) == ISSCALAR &&
           p->elements == 1 && p->data_pointer && !p->shape_pointer;
}

// Gives up a point block held by a nested element, with the value it holds.
inline void releasepointblock(point *p) {
    dereferencepoint(p);
    void *field = p;
    release(field);
}

// An element whose rule failed, put back as it was prepared (`empty`: left
// empty), without a component block the rule may have made.
inline void undorule(element &out, const element &prepared, bool empty = false) {
    if (out.element_type == ET::OCTONION &&
        !(prepared.element_type == ET::OCTONION && out.value.octonion == prepared.value.octonion))
        releasefield(out.value.octonion);
    out = empty ? element{} : prepared;
}

// What a computed element of a fresh block owns, given up when the block goes
// after an error.
inline void dropresult(element &e) {
    if (e.element_type == ET::SUBARRAY)
        releasepointblock(e.value.subarray);
    else if (e.element_type == ET::OCTONION)
        releasefield(e.value.octonion);
}

// The elements a call rewrote in a block it reused, up to the one that failed,
// when storage ran out: an octonion among them gives its component block up
// (most were made by the call, and what it made must come back for the next
// input) and holds integer 0, as an abandoned slice's elements do. Returns
// the HAS bits of what the elements now hold, from those the call produced.
inline uint32_t giveupoctonions(element *block, uint32_t count, uint32_t produced) {
    bool given = false;
    for (uint32_t i = 0; i < count; i++) {
        element &e = block[i];
        if (e.element_type != ET::OCTONION)
            continue;
        releasefield(e.value.octonion);
        e = element{};
        e.element_type = ET::INTEGER;
        e.form = Form::NUMBER;
        given = true;
    }
    return given ? (produced & ~HASOCTONION) | HASINTEGER : produced;
}

// COMPLEXED for a value of two elements or more whose HAS bits name more
// than one type (a file's among them).
inline uint32_t complexed(uint32_t flags, uint32_t elements) {
    return elements >= 2 && std::popcount(flags & (HASTYPES | HASFILE)) > 1 ? COMPLEXED : 0;
}

// A result's flags: what its point keeps of its old ones, and the bits of what
// its n elements were given, with COMPLEXED for more than one type.
inline uint32_t resultflags(uint32_t old, uint32_t produced, uint32_t n) {
    return (old & KEPTFLAGS) | produced | complexed(produced, n);
}

// After an error partway through a block worked in place: its holder's flags
// and depth tell what the block now holds, what was written into it beside
// what it held (a nested result may stand where a plain element stood). Only
// when something was written: the block is walked, on this path alone.
inline void addwritten(point &holder, uint32_t produced) {
    if (!(produced & (STRUCTURED | HASTYPES)) || !holder.data_pointer)
        return;
    const element *e = elems(&holder);
    const uint32_t kinds = contentflags(e, holder.elements) & ~COMPLEXED;
    holder.flags = (holder.flags & ~(CONTENTFLAGS | ISSTRUCTURE)) | kinds | complexed(kinds, holder.elements);
    holder.depth = depthof(holder.rank, e, holder.elements);
}

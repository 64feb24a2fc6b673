// The value check (valuecheck.h): a value's depth and flags against its
// elements, level by level, and the hook that makes it after every record
// in a build that has it.
#include "valuecheck.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "wordtable.h"

namespace {

// What the elements of one value say of it.
struct contents {
    uint32_t kinds = 0;  // STRUCTURED, the HAS bits of the element types met, HASFILE of a file held
    int32_t deepest = 0; // the depth a nested element gives its holder (0: none nested)
    int32_t badtype = 0; // an element type no word makes, when one is met
    uint32_t badat = 0;  // its index
};

contents contentsof(const point &p) {
    contents c;
    const element *e = elems(&p);
    for (uint32_t i = 0; i < p.elements; i++) {
        const int32_t t = e[i].element_type;
        if (t == ET::SUBARRAY && e[i].value.subarray) {
            c.kinds |= STRUCTURED | (e[i].value.subarray->flags & HASFILE); // a file held at any depth
            c.deepest = std::max(c.deepest, nesteddepth(*e[i].value.subarray));
        } else if (t >= ET::ASCII && t <= ET::OCTONION) {
            c.kinds |= hasbit(t);
        } else if (t == ET::FILE) {
            c.kinds |= HASFILE;
        } else if (!c.badtype) {
            c.badtype = t == ET::SUBARRAY ? -1 : t; // -1: a nested element without its point
            c.badat = i;
        }
    }
    return c;
}

// The one-element record that ATOM makes and the backquoted literal reads
// as: rank 1, flagged as a scalar.
bool enclosedrecord(const point &p) { return p.rank == 1 && p.elements == 1 && (p.flags & ISSCALAR); }

// The shape flags a value of its rank and count carries.
uint32_t shapebits(const point &p) {
    if (enclosedrecord(p))
        return ISSCALAR;
    uint32_t f = p.rank == 0 ? ISSCALAR : p.rank == 1 ? ISVECTOR : ISARRAY;
    if (p.elements == 0)
        f |= ISEMPTY;
    else if (p.elements == 1 && p.rank > 0)
        f |= ISONEELEMENT;
    return f;
}

constexpr uint32_t CHECKEDSHAPE = ISSCALAR | ISONEELEMENT | ISVECTOR | ISARRAY | ISEMPTY;
constexpr uint32_t KINDS = STRUCTURED | HASTYPES | HASFILE;

const char *shapename(uint32_t bit) {
    switch (bit) {
    case ISSCALAR:
        return "ISSCALAR";
    case ISONEELEMENT:
        return "ISONEELEMENT";
    case ISVECTOR:
        return "ISVECTOR";
    case ISARRAY:
        return "ISARRAY";
    default:
        return "ISEMPTY";
    }
}

// Printing turns a whole real into an integer in the data block every holder
// shares, and leaves the holders' flags as they were; words then carry those
// flags on into the values they make of such elements. So HASREAL may stand
// for integer elements, whose own bit is then missing: true when the flags
// `kinds` tell the element types `types` so.
bool narrowedbyprinting(uint32_t kinds, uint32_t types) {
    const uint32_t missing = types & ~kinds, extra = kinds & ~types;
    return (missing & ~HASINTEGER) == 0 && (extra & ~HASREAL) == 0 && (!missing || (kinds & HASREAL));
}

// The count its shape gives (saturated), for a value of rank 1 or more with a shape block.
uint64_t shapecount(const point &p) {
    uint64_t n = 1;
    for (int32_t a = 0; a < p.rank; a++) {
        const int64_t extent = p.shape_pointer[a].value.integer;
        if (extent < 0)
            return UINT64_MAX;
        n = extent && n > UINT64_MAX / static_cast<uint64_t>(extent) ? UINT64_MAX : n * static_cast<uint64_t>(extent);
    }
    return n;
}

// The fault of one value by its own fields and elements (its nested values
// apart), or null; the text says how.
const char *ownfault(const point &p, char *text, size_t size) {
    if (p.elements > 0 && (!p.data_pointer || capacity(p.data_pointer, p.elements) < p.elements)) {
        snprintf(text, size, "%u elements, but a data block of %u", p.elements,
                 p.data_pointer ? capacity(p.data_pointer, p.elements) : 0);
        return "elements";
    }
    if (p.rank == 0 ? p.elements > 1 : p.shape_pointer && shapecount(p) != p.elements) {
        snprintf(text, size, "%u elements at rank %d, which its shape does not hold", p.elements, p.rank);
        return "elements";
    }
    const uint32_t shape = shapebits(p);
    if (const uint32_t wrong = (p.flags ^ shape) & CHECKEDSHAPE) {
        const uint32_t bit = wrong & -wrong;
        snprintf(text, size, "%s %s at rank %d with %u elements", shapename(bit), (p.flags & bit) ? "set" : "clear",
                 p.rank, p.elements);
        return shapename(bit);
    }
    const contents c = contentsof(p);
    if (c.badtype) {
        snprintf(text, size, "element %u is of type %d, which no word makes", c.badat, c.badtype);
        return "element type";
    }
    const uint32_t kinds = p.flags & KINDS;
    if ((kinds & STRUCTURED) != (c.kinds & STRUCTURED)) {
        snprintf(text, size, "STRUCTURED %s, but %s element is nested", kinds & STRUCTURED ? "set" : "clear",
                 c.kinds & STRUCTURED ? "an" : "no");
        return "STRUCTURED";
    }
    // an empty value keeps the kind of element it was made of ('' and () differ)
    const uint32_t types = c.kinds & (HASTYPES | HASFILE);
    if (p.elements > 0 && (kinds & ~STRUCTURED) != types && !narrowedbyprinting(kinds & ~STRUCTURED, types)) {
        snprintf(text, size, "HAS bits 0x%x, but the elements' types give 0x%x", kinds & ~STRUCTURED, types);
        return "HAS bits";
    }
    // the elements of a value neither COMPLEXED nor STRUCTURED are of one
    // type, or were before printing narrowed some: its one bit tells it
    if (!(p.flags & (COMPLEXED | STRUCTURED)) && std::popcount(types) > 1 && std::popcount(kinds) != 1) {
        snprintf(text, size, "elements of types 0x%x, neither COMPLEXED nor STRUCTURED", types);
        return "COMPLEXED";
    }
    const int32_t depth = c.deepest ? c.deepest : p.rank == 0 ? 0 : 1;
    if (p.elements == 0 ? p.depth != 0 && p.depth != 1 : p.depth != depth) {
        snprintf(text, size, "depth %d, but its elements make it %d", p.depth, p.elements == 0 ? 1 : depth);
        return "depth";
    }
    return nullptr;
}

// The levels of the walk: a value and the next of its elements to look into.
struct level {
    const point *p;
    uint32_t next;
};
// How far a check looks below the value: so many levels down, and so many
// nested values in all. A word that nests one level more is checked after
// every level, and a value whose nested values share blocks may reach the
// same ones by many ways: with no bound a check would cost as much as all
// the work before it. What lies beyond was checked as it was made.
constexpr int CHECKEDLEVELS = 256;
constexpr uint32_t CHECKEDVALUES = 1 << 20;
level levels[CHECKEDLEVELS + 1];

// The path from the checked value to the level `top`: "element 3 of element 0".
void pathof(int top, char *text, size_t size) {
    size_t at = 0;
    text[0] = 0;
    for (int k = top; k > 0 && at < size; k--) {
        const int written = snprintf(text + at, size - at, "%selement %u", at ? " of " : "", levels[k - 1].next - 1);
        at += written > 0 ? static_cast<size_t>(written) : 0;
    }
}

} // namespace

valuefault checkvalue(const point &p) {
    valuefault f;
    if (p.rank < 0)
        return f;
    // depth first, each value after what it holds: a fault is told where it
    // lies, not at a holder whose depth follows from a wrong one below
    int top = 0;
    uint32_t budget = CHECKEDVALUES;
    levels[0] = {&p, 0};
    while (top >= 0) {
        level &l = levels[top];
        const element *e = elems(l.p);
        const uint32_t n = e ? l.p->elements : 0; // (no data for its elements is a fault of its own)
        while (l.next < n && !(e[l.next].element_type == ET::SUBARRAY && e[l.next].value.subarray &&
                               e[l.next].value.subarray->rank >= 0))
            l.next++;
        if (l.next < n && top < CHECKEDLEVELS && budget > 0) {
            levels[top + 1] = {e[l.next++].value.subarray, 0};
            top++;
            budget--;
            continue;
        }
        char own[160];
        if ((f.field = ownfault(*l.p, own, sizeof own))) {
            char path[96];
            pathof(top, path, sizeof path);
            snprintf(f.text, sizeof f.text, "%s%s%s", path, top ? ": " : "", own);
            return f;
        }
        top--;
    }
    return f;
}

#ifdef OSTREL_VALUECHECK

namespace {

// The record by what it is: a word by its name, a name by its own.
void describe(const point *rec, char *text, size_t size) {
    if (rec->rank == Rank::OPERATOR && rec->opcode < OPCODES)
        snprintf(text, size, "the word %s", wordtable[rec->opcode].name);
    else if (rec->rank >= Rank::SCALAR)
        snprintf(text, size, "a constant");
    else if (rec->rank == Rank::FUNCTION)
        snprintf(text, size, "a function");
    else
        snprintf(text, size, "the name %s", rec->name ? rec->name : "?");
}

} // namespace

void checkleft(const activation &a, const point *from, const point *rec) {
    // the slices of a job still write its target's elements and flags
    if (jobout || a.sp < a.stackbottom)
        return;
    for (const point *p = std::max<const point *>(a.sp > from ? from + 1 : a.sp, a.stackbottom); p <= a.sp; p++) {
        const valuefault f = checkvalue(*p);
        if (!f.field)
            continue;
        char word[64];
        describe(rec, word, sizeof word);
        fprintf(stderr, "\nvalue check: after %s, the value %ld below the top: %s: %s\n", word, a.sp - p, f.field,
                f.text);
        abort();
    }
}

#endif

// The data element, the point and the counted block: the value model every unit shares.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- element types -------------------------------------------------------
namespace ET {
constexpr int32_t SUBARRAY = 1;
constexpr int32_t ASCII = 2;
constexpr int32_t UNICODE = 3;
constexpr int32_t INTEGER = 4;
constexpr int32_t REAL = 5;
constexpr int32_t COMPLEX = 6;
constexpr int32_t QUATERNION = 7;
constexpr int32_t OCTONION = 8;
constexpr int32_t CONTINUATION = 9;
constexpr int32_t FILLER = 10;
constexpr int32_t FILE = 11;
} // namespace ET

// ---- form tags (a bit set) -----------------------------------------------
namespace Form {
constexpr uint16_t BOOLEAN = 0x1;
constexpr uint16_t LOGICAL = 0x2;
constexpr uint16_t BINARY = 0x4;
constexpr uint16_t NUMBER = 0x8;
constexpr uint16_t CARTESIAN = 0x10;
constexpr uint16_t POLAR = 0x40;
constexpr uint16_t TIME = 0x200;    // the values TIME delivers
constexpr uint16_t CIRCLE = 0x1000; // a circle number selecting a CIRCULAR function
} // namespace Form

// ---- element attributes --------------------------------------------------
constexpr uint16_t RANDOMISED = 0x1;
constexpr uint16_t DEGREES = 0x20;
constexpr uint16_t RPREFIX = 0x100;
constexpr uint16_t NAMED = 0x4000;
constexpr uint16_t HIDDEN = 0x8000;
constexpr uint16_t WITHOUTNAMED = 0x3fff;   // attributes less NAMED and HIDDEN
constexpr uint16_t WITHOUTRPREFIX = 0x3eff; // also less RPREFIX

// ---- point flags ---------------------------------------------------------
constexpr uint32_t ISVARIABLE = 0x1;
constexpr uint32_t ISLOCAL = 0x2;
constexpr uint32_t ISADDRESS = 0x4;
constexpr uint32_t ISFUNCTION = 0x8;
constexpr uint32_t ISOPERATOR = 0x10;
constexpr uint32_t INOUT = 0x20;
constexpr uint32_t COMPLEXED = 0x40;
constexpr uint32_t STRUCTURED = 0x80;
constexpr uint32_t HASASCII = 0x100;
constexpr uint32_t HASUNICODE = 0x200;
constexpr uint32_t HASINTEGER = 0x400;
constexpr uint32_t HASREAL = 0x800;
constexpr uint32_t HASCOMPLEX = 0x1000;
constexpr uint32_t HASQUATERNION = 0x2000;
constexpr uint32_t HASOCTONION = 0x4000;
constexpr uint32_t HASFUNCTION = 0x8000;
constexpr uint32_t ISSCALAR = 0x10000;
constexpr uint32_t ISONEELEMENT = 0x20000;
constexpr uint32_t ISVECTOR = 0x40000;
constexpr uint32_t ISARRAY = 0x80000;
constexpr uint32_t ISSTRUCTURE = 0x100000;
constexpr uint32_t ISEMPTY = 0x200000;
constexpr uint32_t HASFILE = 0x400000;
constexpr uint32_t ISPROBABLE = 0x800000;
constexpr uint32_t SAMERANK = 0x1000000;
constexpr uint32_t LEFTSCALAR = 0x2000000;
constexpr uint32_t CONDITIONAL = 0x10000000;
constexpr uint32_t YES = 0x20000000;
constexpr uint32_t GLOBAL = 0x40000000;
constexpr uint32_t GLOBALCHANGE = 0x80000000;

// The flags a scalar word's result keeps of its operand's: all but the HAS
// bits of the element types, HASFILE and COMPLEXED, which its elements decide.
constexpr uint32_t KEPTFLAGS = 0xffbf80ffu & ~COMPLEXED;

// The flags that tell a value's shape.
constexpr uint32_t SHAPEFLAGS = ISSCALAR | ISONEELEMENT | ISVECTOR | ISARRAY | ISSTRUCTURE | ISEMPTY;
// A value whose elements own blocks of their own (nested values, octonion
// components, files): its holder gives them up with it.
constexpr uint32_t OWNINGPARTS = STRUCTURED | HASOCTONION | HASFILE;

// The HAS bits of element types 2 (ascii) to 8 (octonion).
constexpr uint32_t HASTYPES = 0x7F00;
constexpr uint32_t hasbit(int32_t element_type) { return 0x40u << element_type; }
// The HAS bits of the numbers an element holds in itself (an octonion's
// components need a block of their own).
constexpr uint32_t PLAINNUMBERS = HASINTEGER | HASREAL | HASCOMPLEX | HASQUATERNION;
// The HAS bits of integers, reals and complex numbers.
constexpr uint32_t UPTOCOMPLEX = HASINTEGER | HASREAL | HASCOMPLEX;

// ---- rank kinds ----------------------------------------------------------
namespace Rank {
constexpr int32_t END = -10;
constexpr int32_t LOCALVARIABLE = -9;
constexpr int32_t LOCALADDRESS = -8;
constexpr int32_t ADDRESS = -7;
constexpr int32_t OPERATOR = -6;
constexpr int32_t FUNCTION = -5;
constexpr int32_t VARIABLE = -4;
constexpr int32_t LABEL = -3;
constexpr int32_t UNUSED = -2;
constexpr int32_t INVALID = -1;
constexpr int32_t SCALAR = 0;
constexpr int32_t ARRAY = 1;
} // namespace Rank

// Names of the rank kinds, indexed by rank + 10 (-10 .. 1).
extern const char *const Ranks[12];

struct point;

// ---- the data element ----------------------------------------------------
// The 48 bytes of an element by element type (- unused):
//
//   bytes        0..3          4..5  6..7        8..15 name slot   16..39 value                 40..47
//                element_type  form  attributes                                                 pad
//   SUBARRAY     1             -     -           -                 subarray: counted block of
//                                                                  one point, the nested value
//   ASCII        2             form  attributes  name if NAMED     ascii (one byte)
//   UNICODE      3             form  attributes  name if NAMED     unicode
//   INTEGER      4             form  attributes  name if NAMED     integer (int64)
//   REAL         5             form  attributes  name if NAMED     real
//   COMPLEX      6             form  attributes  name if NAMED     complex_[0] real, [1] i
//   QUATERNION   7             form  attributes  real: real part   quaternion[0..2]: i, j, k
//   OCTONION     8             form  attributes  name (counted)    octonion: counted block of
//                                                                  eight doubles, real part first
//   FILE         11            -     attributes  the file's name   file: stream (counted record),
//                                                (its count tells  extra (counted), parameter
//                                                the last holder)  (counted point OPEN took
//                                                                  from above the name)
//
// The NAMED rule: an element whose attributes hold NAMED (a named constant,
// a quad variable) has its name, a counted string, in the name slot, which a
// quaternion cannot have: its real part lies there. Printing shows the name
// in place of the value; an element a word computes loses NAMED.

// The stream of an opened file: one record that every copy of its element
// shares, so that a CLOSE or a reopen through any copy is seen by all.
struct filestream {
    FILE *file; // null once closed
};
struct fileparts {
    filestream *stream; // counted; its last holder closes a file left open
    void *extra;        // a counted pointer, null
    point *parameter;   // the counted point OPEN took from above the name
};

struct element {
    int32_t element_type;
    uint16_t form;
    uint16_t attributes;
    union {
        char *name;  // a counted string when NAMED; an octonion's or file's name
        double real; // a quaternion's real part
    };
    union {
        char ascii;
        uint16_t unicode;
        int64_t integer;
        double real;
        double complex_[2];
        double quaternion[3]; // i, j, k; the real part lies in the name slot
        double *octonion;     // counted block of eight doubles
        point *subarray;      // counted block holding one point
        fileparts file;
        unsigned char bytes[24];
    } value;
    uint64_t pad;
};
static_assert(sizeof(element) == 48, "an element is 48 bytes");
static_assert(offsetof(element, name) == 8 && offsetof(element, value) == 16);

// ---- the point: stack entry, instruction record, value -------------------
// The 48 bytes of a point by kind of record (- unused; "counted": a counted
// block the point holds one reference on):
//
//   bytes      0..3   4..7   8..15           16..17     18..19    20..23    24..31         32..39        40..47
//              rank   flags  shape_pointer   depth      modifier  elements  first, last    data_pointer  spare
//                            / name          / opcode   / locals            / link
//   data       0: a   HAS    shape: counted  depth      -         elements  first, last    data block:   copied
//   point      scalar bits,  block of rank   (0 for a                       (0, elements   `elements`    only
//              n>0:   shape  integers, null  scalar)                        - 1)           elements
//              rank   bits   for a scalar
//   OPERATOR   -6     ISOP-  name: the       opcode     modifier: elements: FUNCTIONEND:   a comment
//   record            ERATOR word's text                qualify-  0; in a   link: the      (NOOP)
//                                                       ing op-   ?Y or ?N  function's
//                                                       code      record    scope record
//                                                                 the word's
//                                                                 modifier
//   FUNCTION   -5     ISFUNC name: the       arguments  locals    records   link: YIELD's  body block:
//   point             -TION  definition's    (-1: any)            of the    snapshot of a  header record,
//                            text                                 body      suspended run  records, END
//   VARIABLE,  -4,    ISVAR- name (no        -          scope     the       link: the      the bound
//   ADDRESS    -7     IABLE, sigil)                     word      name's    scope record   point
//   record            ISADD-                            (SGIG,    length    (cache)        (counted)
//                     RESS                              SAIG ...)
//   (a LABEL record, -3, holds its name and bound point as these do)
//   LOCAL      -9,    ISLO-  -               -          -         1         -              one integer
//   record     -8     CAL                                                                  element: the
//                                                                                          local's index
//   a LOCAL    -7     ISLO-  -               0          -         1         -              the frame
//   ADDRESS           CAL,                                                                 slot (owns
//   value             ISADD.                                                               nothing)
struct point {
    int32_t rank;
    uint32_t flags;
    union {
        element *shape_pointer; // data block of `rank` integer elements
        char *name;             // counted string of a record's text or name
    };
    union {
        int16_t depth;
        uint16_t opcode;
        int16_t arguments;
    };
    union {
        uint16_t modifier;
        uint16_t locals;
    };
    uint32_t elements;
    union {
        struct {
            int32_t first;
            int32_t last;
        };
        void *link;
    };
    void *data_pointer;
    unsigned char spare[8];
};
static_assert(sizeof(point) == 48, "a point is 48 bytes");
static_assert(offsetof(point, depth) == 16 && offsetof(point, elements) == 20 && offsetof(point, link) == 24 &&
              offsetof(point, data_pointer) == 32);

// The element records of a point's data block.
inline element *elems(const point *p) { return static_cast<element *>(p->data_pointer); }

// The operand a word of fixed operand brings with it (the circle number of SIN,
// the exponent of SQRT): a scalar that printing skips and that is never left
// as a value of its own.
inline bool hiddenoperand(const point &p) { return p.rank == 0 && p.data_pointer && (elems(&p)->attributes & HIDDEN); }

// ---- depth ---------------------------------------------------------------
// A value nests at most this deep, as far as its 16-bit depth field holds: a
// word that would nest a level more refuses it with TOODEEP, so that no depth
// ever wraps round.
constexpr int32_t MAXDEPTH = INT16_MAX;
constexpr int TOODEEP = 994; // "implementation restriction."
// The depth of a value that holds q as a nested element (a record holds none).
inline int32_t nesteddepth(const point &q) { return q.rank < 0 ? 1 : q.depth + 1; }
// The depth a value takes on from the element that p becomes in it: a scalar
// gives its own element, which adds nothing unless it is nested; any other
// point is held as a nested element.
inline int32_t heldepth(const point &p) {
    if (p.rank != 0)
        return nesteddepth(p);
    const element *e = p.data_pointer ? elems(&p) : nullptr;
    return e && e->element_type == ET::SUBARRAY ? nesteddepth(*e->value.subarray) : 0;
}

// What the elements say of the value that holds them, by the one rule every
// word that makes a value follows. The flags that tell a value's contents
// (SHAPEFLAGS tell its shape):
constexpr uint32_t CONTENTFLAGS = HASTYPES | HASFILE | STRUCTURED | COMPLEXED;
// What one element tells of the value holding it: the HAS bit of its type,
// HASFILE for a file, and for a nested one STRUCTURED and ISSTRUCTURE, with
// HASFILE when it holds a file at any depth (the words that find a file in
// a value follow its first elements down).
uint32_t elementflags(const element &e);
// The content flags of n elements: theirs, and COMPLEXED for two kinds or
// more among n >= 2 (element types, files and nested values).
uint32_t contentflags(const element *data, uint32_t n);
// The depth that n elements give the value holding them: one more than the
// deepest nested one, 0 when none is nested.
int32_t elementsdepth(const element *data, uint32_t n);
// The depth of a value of the given rank whose n elements are these: that
// depth, or with none nested 0 for a scalar and 1 for an array.
int16_t depthof(int32_t rank, const element *data, uint32_t n);

// ---- counted blocks ------------------------------------------------------
// 16-byte header in front of the payload; the payload address is what is stored.
struct blockheader {
    int64_t refcount;
    uint64_t size; // payload bytes, so that copies know how much to take
};
static_assert(sizeof(blockheader) == 16);

inline blockheader *header(const void *payload) {
    return reinterpret_cast<blockheader *>(const_cast<char *>(static_cast<const char *>(payload)) - 16);
}

// Storage that cannot be had, whatever asked for it (a counted block, a
// standard container, the scanner, a stream): reported as 27. On the main
// thread the input is abandoned through the recovery point; on a coprocessor
// thread, while reports are held, and while the recovery itself runs, it
// returns null instead.
void *nostorage();
// The same for the C stack, whose report then names the stack's limit.
void *nostack();
// How many times storage could not be had on the calling thread: a routine
// that handles its own failures tells by it whether one was a 27.
unsigned storagefailures();
// The C stack is storage too. The main thread marks where its stack begins
// at start-up, once its limit is raised; another thread at its first question.
void stackstart();
// The bytes of C stack the calling thread has used since it marked its stack.
size_t stackused();
// How many levels of a walk that takes `perlevel` bytes of it a level the C
// stack has room for: for a word that refuses a value too deep for it before
// it changes anything.
size_t stacklevels(size_t perlevel);
// Whether a walk that recurses over the levels of a value may go one level
// deeper. When the C stack has no room left for it, that is met as storage
// that cannot be had: nostorage reports 27 and, where it returns, so does
// this, with false.
bool nestingroom();
// A block made on the main thread and not yet stored where an owner will
// give it up: should storage for what comes next fail, the recovery that
// abandons the input drops it (with `drop`, or a plain release). Blocks are
// stored in the order they were made; `stored` takes back those made since
// the mark, `droploose` is the recovery's.
size_t loose(void *block, void (*drop)(void *) = nullptr);
// A loose block has moved (it grew or shrank); one that is not loose is
// left alone.
void moved(void *from, void *to);
size_t loosemark();
void stored(size_t mark);
void droploose(size_t mark);
// Once an input has been abandoned for storage that could not be had: what
// the process holds but does not use goes back to the system.
void givebackstorage();
// A fresh counted block of `size` payload bytes, zeroed, count 1. On failure
// as nostorage.
void *newblock(size_t size);
// The same, its payload left unset: for callers that write every byte.
void *newrawblock(size_t size);
// Frees a counted block whatever its count (the last holder's release does this).
void freecounted(void *payload);
// A fresh data block of n zeroed elements.
element *newelements(size_t n);

// Index of the processor the calling thread is (0: the main thread).
extern thread_local constinit int thisprocessor; // constinit: read with no TLS wrapper call
// A job is out, from its posting to its collection: only then may a
// coprocessor change a reference count. Written by the main thread alone.
extern bool jobout;

// While a job is out the main thread and the slices may count the same blocks
// at once, and counts change atomically, with no lock; otherwise the main
// thread alone counts (the semaphores order the slices' changes before it).
// A negative count marks a block that is never counted, and no count changes
// its sign, so testing it first is safe. Inline: a scalar loop counts a few
// blocks at every word.
inline bool countsshared() { return thisprocessor != 0 || jobout; }
inline std::atomic_ref<int64_t> countof(const void *block) { return std::atomic_ref<int64_t>(header(block)->refcount); }

// Take one reference (no change for a negative count).
inline void reference(const void *block) {
    if (!block)
        return;
    if (!countsshared()) [[likely]] {
        int64_t &count = header(block)->refcount;
        count += count >= 0;
        return;
    }
    auto count = countof(block);
    if (count.load(std::memory_order_relaxed) >= 0)
        count.fetch_add(1, std::memory_order_relaxed);
}
// Drop one reference on a non-null block; true when its count reached 0 (or
// was 0), for the caller to empty and free it. A negative count never changes.
inline bool dropreference(void *block) {
    if (!countsshared()) [[likely]] {
        int64_t &count = header(block)->refcount;
        if (count > 0)
            count--;
        return count == 0;
    }
    auto count = countof(block);
    int64_t was = count.load(std::memory_order_acquire);
    if (was <= 0)
        return was == 0;
    // the last holder's drop sees every other holder's writes before it frees
    return count.fetch_sub(1, std::memory_order_acq_rel) == 1;
}
// Drop one reference held in `field`; frees the block at 0 and nulls the field.
inline void release(void *&field) {
    if (field && dropreference(field)) {
        freecounted(field);
        field = nullptr;
    }
}
template <class T> inline void releasefield(T *&field) {
    if (!field) // nothing held: the field is not even rewritten, since other threads may read it
        return;
    void *v = const_cast<void *>(static_cast<const void *>(field));
    release(v);
    if (!v) // written only when freed: other holders may be reading the field
        field = nullptr;
}
// A block's count, -777 for none.
inline int64_t refr(const void *block) {
    if (!block)
        return -777;
    return countsshared() ? countof(block).load(std::memory_order_relaxed) : header(block)->refcount;
}
void *refer(const void *block);
void *Reallocate(void *block, size_t size);
// Room for at least `size` payload bytes, for a block grown piece by piece: it
// grows by half again at a time, so n small steps cost O(n) in all; the caller
// shrinks it to what it holds with Reallocate once it is complete.
void *Extend(void *block, size_t size);
char *stringdup(const char *text);
char *stringcat(const char *first, const char *second);

// ---- reference walkers ---------------------------------------------------
// How many whole elements a counted data block can hold.
inline uint32_t capacity(const void *block, uint32_t elements) {
    uint64_t fit = header(block)->size / sizeof(element);
    return fit < elements ? static_cast<uint32_t>(fit) : elements;
}
// An element whose name field holds a reference of its own.
inline bool namedslot(const element *e) { return (e->attributes & NAMED) && e->element_type != ET::QUATERNION; }
void referenceother(point *p); // every point but a scalar with data
void endwalks();               // a thread that ends frees what its walks kept
// Inline for the commonest, a scalar with data: every literal pushed is one.
inline void referencepoint(point *p) {
    if (!p || p->rank != Rank::SCALAR || !p->data_pointer) {
        referenceother(p);
        return;
    }
    if (capacity(p->data_pointer, 1) && namedslot(elems(p)))
        reference(elems(p)->name);
    reference(p->shape_pointer);
    reference(p->data_pointer);
}
void dereferencepoint(point *p);
// Drops a reference on a name's value block (a counted block holding one
// point); the last holder drops the value too.
void releasebinding(void *&field);
void referencefun(point *body);
void dereferencefun(point *body);
void referencedataelems(void *cells, uint32_t count);
// A block of cells being filled, given up whole (a drop for `loose`): cells
// not filled yet (kind 0) hold nothing.
void dropcells(void *block);
// A point in a place of its own (a slot above the stack) while it is worked,
// given up (a drop for `loose`): its references go and the point is emptied.
void droppoint(void *p);
void dereferencedataelems(void *cells, uint32_t count);
void cleanup(point *sequence);
point *copyfun(point *function);
void referencestructa(point *counted);
void referencestruct(point *p);

// ---- elements as points and back ---------------------------------------------
// A scalar point with the given flags over a one-element block holding a copy
// of e (no NAMED value); the block takes references on what an octonion or
// file element holds.
point scalarholding(element *block, const element &e, uint32_t flags);
// The element as such a copy holds it: no NAMED value, no name of one.
element unnamedcopy(const element &e);
// A point for one element of a value: the nested point it holds, referenced,
// or a scalar flagged with the element's own type over a copy of it.
point elementpoint(const element &e);
// The element a result point gives a value: a scalar's one element, with
// references taken on what it owns, or the point itself as a nested element.
// The point is taken over and its slot cleared.
element elementof(point &p);

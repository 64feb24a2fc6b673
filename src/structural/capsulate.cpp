// ENASCII and DEASCII turn numbers into characters and back; ENCAPSULATE packs
// a short vector of numbers into one complex number, quaternion or octonion,
// and DECAPSULATE unpacks numbers into the vectors of their components. All
// four change the top value in place, at every depth, and never a block that
// others hold: such a block is left to them and the work goes on in a copy.
//
// A nested value is worked in the stack slot just above the point that holds
// it; the slots above the top belong to the main thread, which runs these.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "arraywords.h"
#include "dyadic.h"
#include "exception.h"
#include "globals.h"
#include "machine.h"
#include "monadic.h"
#include "structural.h"

namespace {

constexpr uint32_t KINDS = HASTYPES | STRUCTURED; // what the COMPLEXED rule counts
constexpr uint32_t NESTED = STRUCTURED | ISSTRUCTURE;
// A vector with any of these is not packed.
constexpr uint32_t UNPACKABLE = HASASCII | HASUNICODE | HASCOMPLEX | HASQUATERNION | HASOCTONION | HASFILE;

struct call {
    point **sp;
    point *instr;
    double tolerance; // "#CT", for ENASCII
};

// ---- what the four share ------------------------------------------------------------

// The elements the point's data block really holds.
uint32_t cells(const point *p) {
    uint64_t fit = header(p->data_pointer)->size / sizeof(element);
    return fit < p->elements ? static_cast<uint32_t>(fit) : p->elements;
}

// A value with elements to work; records, empty values and unset points stay as they are.
bool workable(const point *p) { return p->rank >= 0 && !(p->flags & ISEMPTY) && p->data_pointer && cells(p) > 0; }

// A nested element holding a value (a record held as an element is left alone).
bool nestedvalue(const element &e) { return e.element_type == ET::SUBARRAY && e.value.subarray->rank >= 0; }

// Whether the nesting below p fits in the `room` slots above it.
bool fits(const point *p, ptrdiff_t room) {
    if (!workable(p))
        return true;
    const element *e = elems(p);
    for (uint32_t i = 0, n = cells(p); i < n; i++)
        if (nestedvalue(e[i]) && (room < 1 || !fits(e[i].value.subarray, room - 1)))
            return false;
    return true;
}

// The C stack one level of the work takes, generously: an optimised build
// takes less than 300 bytes, one under the sanitizers about three times that.
constexpr size_t WORKLEVEL = 1024;

// A nesting deeper than the free slots, or than the C stack has room for, is
// refused before anything changes.
void checkroom(const call &c) {
    const ptrdiff_t slots = stacktop - *c.sp;
    const ptrdiff_t levels = static_cast<ptrdiff_t>(std::min<size_t>(stacklevels(WORKLEVEL), PTRDIFF_MAX));
    if (fits(*c.sp, std::min(slots, levels)))
        return;
    if (levels < slots)
        nostack();
    abandoninput(806, c.sp, c.instr);
}

// The point's own data block: one that others hold is left to them, and the
// point goes on in a copy that holds, for it, what the elements own.
element *ownblock(point *p) {
    if (refr(p->data_pointer) == 1)
        return elems(p);
    uint32_t n = cells(p);
    element *copy = newelements(n);
    memcpy(copy, p->data_pointer, n * sizeof(element));
    // An array's holders hold what its elements own each, and the point's
    // share moves along; a scalar's block holds it itself.
    if (p->rank == 0)
        referencedataelems(copy, 1);
    void *shared = p->data_pointer;
    p->data_pointer = copy;
    release(shared);
    return copy;
}

// Works the value of a nested element in `slot` and puts the result back,
// into the element's counted block when that block is held once, else into a
// fresh one; with `unwrap` a result of rank 0 gives its element instead
// (without a name: an array's holders own none). Returns the flags of a
// result that gave its element, else 0.
// The element's value is moved to a block of its own first when other
// holders share its block, so that the element names its own value at every
// moment; while it is worked the value stands in the slot, where an
// abandoned input gives it up with those of the levels around it (droplevels).
template <class Work> uint32_t worknested(element &e, point *slot, bool unwrap, Work work) {
    point *held = e.value.subarray;
    if (refr(held) != 1) {
        auto *fresh = static_cast<point *>(newblock(sizeof(point)));
        *fresh = *held; // this element's share of the value goes with it
        void *shared = held;
        release(shared);
        e.value.subarray = held = fresh;
    }
    *slot = *held;
    *held = point{};
    if (slot < stacktop)
        slot[1] = point{}; // the next level's, in use from when a nested value is worked
    work(slot);
    if (unwrap && slot->rank == 0) {
        const uint32_t flags = slot->flags;
        void *emptied = held;
        release(emptied);
        e = elementof(*slot);
        dropname(e, false);
        return flags;
    }
    *held = *slot;
    *slot = point{};
    return 0;
}

void complexedrule(point *p) {
    if (p->elements >= 2 && std::popcount(p->flags & KINDS) > 1)
        p->flags |= COMPLEXED;
}

// A vector of fresh blocks over n elements, with the given flags.
point freshvector(element *shape, element *data, uint32_t n, uint32_t flags) {
    point v{};
    v.rank = 1;
    v.depth = 1;
    v.flags = flags;
    v.elements = n;
    v.last = static_cast<int32_t>(n) - 1;
    v.shape_pointer = shape;
    v.shape_pointer[0].value.integer = n;
    v.data_pointer = data;
    return v;
}

// The walk of ENASCII and DEASCII: the point's own block, every element by
// the rule, every nested value by the whole function.
template <class Rule> void convertelements(point *p, const call &c, void (*whole)(point *, const call &), Rule rule) {
    element *e = ownblock(p);
    for (uint32_t i = 0, n = cells(p); i < n; i++) {
        element &x = e[i];
        if (nestedvalue(x))
            worknested(x, p + 1, false, [&c, whole](point *s) { whole(s, c); });
        else
            rule(x);
    }
    p->depth = depthof(p->rank, elems(p), cells(p));
}

// ---- ENASCII ---------------------------------------------------------------------------

// An integer code, or a real at or just above one (by less than the tolerance).
bool enasciiable(const element &x, double tolerance) {
    switch (x.element_type) {
    case ET::INTEGER:
        return x.value.integer >= 0 && x.value.integer <= 255;
    case ET::REAL: {
        const double r = x.value.real;
        return r >= 0 && r <= 255 && r - std::floor(r) < tolerance;
    }
    default:
        return false;
    }
}

void enasciiwork(point *p, const call &c) {
    if (!workable(p))
        return;
    uint32_t left = 0; // the HAS bits of characters, integers and reals at this level
    convertelements(p, c, enasciiwork, [&](element &x) {
        if (enasciiable(x, c.tolerance)) {
            const auto code = static_cast<unsigned>(x.element_type == ET::INTEGER ? x.value.integer : x.value.real);
            dropname(x, p->rank == 0);
            x.element_type = ET::ASCII;
            x.form = 0;
            x.attributes = 0;
            x.value = {};
            x.value.ascii = static_cast<char>(code);
        }
        left |= elementflags(x) & (HASASCII | HASINTEGER | HASREAL);
    });
    p->flags = (p->flags & ~(HASASCII | HASINTEGER | HASREAL)) | left;
    complexedrule(p);
    operations += p->elements;
}

// ---- DEASCII ---------------------------------------------------------------------------

void deasciiwork(point *p, const call &c) {
    if (!workable(p))
        return;
    bool converted = false;
    convertelements(p, c, deasciiwork, [&](element &x) {
        if (x.element_type != ET::ASCII)
            return;
        const auto code = static_cast<unsigned char>(x.value.ascii);
        x.element_type = ET::INTEGER;
        x.form = Form::NUMBER;
        x.value = {};
        x.value.integer = code;
        converted = true;
    });
    if (converted)
        p->flags = (p->flags & ~HASASCII) | HASINTEGER;
    complexedrule(p);
    operations += p->elements;
}

// ---- ENCAPSULATE -----------------------------------------------------------------------

void warn(const call &c, point *p, int code) {
    point *at = p;
    exception(code, &at, c.instr);
}

// A vector of two to eight integers and reals becomes one number: a complex
// number of two, a quaternion of three or four, an octonion of five to
// eight, the missing components 0. Any other vector stays as it is.
void packvector(point *p) {
    const uint32_t n = p->elements;
    if ((p->flags & UNPACKABLE) || n < 2 || n > 8 || cells(p) < n)
        return;
    const element *e = elems(p);
    double v[8] = {};
    for (uint32_t k = 0; k < n; k++) {
        if (e[k].element_type == ET::INTEGER)
            v[k] = static_cast<double>(e[k].value.integer);
        else if (e[k].element_type == ET::REAL)
            v[k] = e[k].value.real;
        else
            return;
    }
    element *data = newelements(1);
    const size_t mark = loose(data);
    element &out = data[0];
    out.form = Form::NUMBER;
    if (n == 2)
        storecomponents<ET::COMPLEX>(out, v);
    else if (n <= 4)
        storecomponents<ET::QUATERNION>(out, v);
    else
        storecomponents<ET::OCTONION>(out, v);
    stored(mark);
    point old = *p;
    *p = point{};
    p->flags = ISSCALAR | hasbit(out.element_type);
    p->elements = 1;
    p->data_pointer = data;
    dereferencepoint(&old);
}

void encapsulatework(point *p, const call &c);

// A structured value mixed with plain elements, whether or not its flags say
// COMPLEXED (a literal's say so only for two kinds of plain element).
bool mixednesting(const point *p) {
    const element *e = elems(p);
    const uint32_t n = cells(p);
    return (p->flags & COMPLEXED) ||
           !std::all_of(e, e + n, [](const element &x) { return x.element_type == ET::SUBARRAY; });
}

// Every nested value of a structured value is packed; one that became a
// scalar gives its element in place of the nested one.
void packnested(point *p, const call &c) {
    element *e = ownblock(p);
    uint32_t flags = 0;
    for (uint32_t i = 0, n = cells(p); i < n; i++) {
        element &x = e[i];
        if (nestedvalue(x)) {
            const uint32_t brought = worknested(x, p + 1, true, [&c](point *s) { encapsulatework(s, c); });
            flags |= brought & ~(SHAPEFLAGS | COMPLEXED | NESTED);
            if (x.element_type == ET::SUBARRAY) {
                x.form = Form::NUMBER;
                x.attributes = 0;
            }
        }
        flags |= elementflags(x);
    }
    p->flags = (p->flags & ~NESTED) | flags;
    p->depth = depthof(p->rank, elems(p), cells(p));
    complexedrule(p);
}

void encapsulatework(point *p, const call &c) {
    if (!workable(p))
        return;
    if (p->flags & STRUCTURED) {
        if (mixednesting(p))
            warn(c, p, 1003);
        else
            packnested(p, c);
    } else if (p->rank != 1) {
        warn(c, p, 1004);
    } else {
        packvector(p);
    }
    operations += p->elements;
}

// ---- DECAPSULATE -----------------------------------------------------------------------

// The vector of an element's components without trailing zero ones (at least
// one): reals for a hypercomplex number, the integer or real itself, and any
// other element itself. The vector holds its own references.
point componentvector(const element &e, bool fromscalar) {
    double v[8];
    const int k = loadnumber(e, v);
    element *shape = newshape(1);
    const size_t mark = loose(shape);
    if (k == 0) {
        element *data = newelements(1);
        loose(data, dropcells);
        takeelement(data, e, fromscalar);
        stored(mark);
        return freshvector(shape, data, 1, ISVECTOR | ISONEELEMENT | elementflags(e));
    }
    int kept = k;
    while (kept > 1 && v[kept - 1] == 0)
        kept--;
    element *data = newelements(static_cast<size_t>(kept));
    stored(mark);
    for (int j = 0; j < kept; j++) {
        data[j].form = Form::NUMBER;
        if (e.element_type == ET::INTEGER) {
            data[j].element_type = ET::INTEGER;
            data[j].value.integer = e.value.integer;
        } else {
            data[j].element_type = ET::REAL;
            data[j].value.real = v[j];
        }
    }
    const uint32_t type = e.element_type == ET::INTEGER ? HASINTEGER : HASREAL;
    return freshvector(shape, data, static_cast<uint32_t>(kept), ISVECTOR | type | (kept == 1 ? ISONEELEMENT : 0));
}

void decapsulatework(point *p, const call &c);

// Every element becomes the nested vector of its components; a nested value
// is unpacked within, and one that stays a scalar gives its element.
void unpackelements(point *p, const call &c) {
    element *e = ownblock(p);
    p->flags |= STRUCTURED; // the vectors made so far are the point's at every moment
    uint32_t flags = 0;
    for (uint32_t i = 0, n = cells(p); i < n; i++) {
        element &x = e[i];
        if (x.element_type != ET::SUBARRAY || nestedvalue(x)) {
            if (nestedvalue(x)) {
                worknested(x, p + 1, true, [&c](point *s) { decapsulatework(s, c); });
            } else {
                auto *held = static_cast<point *>(newblock(sizeof(point)));
                const size_t mark = loose(held);
                point v = componentvector(x, false);
                stored(mark);
                dereferencedataelems(&x, 1); // the array's hold on the element it replaces
                *held = v;
                x = element{};
                x.element_type = ET::SUBARRAY;
                x.value.subarray = held;
            }
            x.form = Form::NUMBER;
            x.attributes = 0;
        }
        flags |= elementflags(x);
    }
    p->depth = depthof(p->rank, elems(p), cells(p));
    p->flags = (p->flags & ~(NESTED | HASTYPES | HASFILE)) | flags;
}

void decapsulatework(point *p, const call &c) {
    if (!workable(p))
        return;
    element *e = elems(p);
    if (p->rank == 0 && e[0].element_type != ET::SUBARRAY) {
        point old = *p;
        *p = componentvector(e[0], true);
        dereferencepoint(&old);
    } else if ((p->flags & STRUCTURED) && (p->flags & ISONEELEMENT) && cells(p) == 1 && nestedvalue(e[0])) {
        e = ownblock(p);
        worknested(e[0], p + 1, false, [&c](point *s) { decapsulatework(s, c); });
        p->depth = depthof(p->rank, e, 1);
    } else {
        unpackelements(p, c);
    }
    operations += p->elements;
}

// The values of the levels being worked stand in the slots above the
// argument, a level a slot, up to the first empty one.
bool filled(const point *p) { return p->rank != 0 || p->flags != 0 || p->data_pointer; }

void droplevels(void *first) {
    for (auto *p = static_cast<point *>(first); p <= stacktop && filled(p); p++)
        droppoint(p);
}

template <void (*Work)(point *, const call &)> void run(point **sp, point *instr, double tolerance) {
    const call c{sp, instr, tolerance};
    checkroom(c);
    point *levels = *sp + 1;
    if (levels <= stacktop)
        *levels = point{};
    const size_t mark = loose(levels, droplevels);
    Work(*sp, c);
    stored(mark);
}

} // namespace

void enascii(point **sp, point *instr, point *quadblock) { run<enasciiwork>(sp, instr, readtolerance(quadblock)); }

void deascii(point **sp, point *instr, point *) { run<deasciiwork>(sp, instr, 0); }

void encapsulate(point **sp, point *instr, point *) { run<encapsulatework>(sp, instr, 0); }

void decapsulate(point **sp, point *instr, point *) { run<decapsulatework>(sp, instr, 0); }

outcome enasciiword(activation &a, point *instr) {
    enascii(&a.sp, instr, a.quads);
    return outcome::next;
}

outcome deasciiword(activation &a, point *instr) {
    deascii(&a.sp, instr, a.quads);
    return outcome::next;
}

outcome encapsulateword(activation &a, point *instr) {
    encapsulate(&a.sp, instr, a.quads);
    return outcome::next;
}

outcome decapsulateword(activation &a, point *instr) {
    decapsulate(&a.sp, instr, a.quads);
    return outcome::next;
}

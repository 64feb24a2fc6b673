// Reference walkers: take or drop every reference that one stored
// copy of a point, a function body or a run of cells owns.
//
// The ownership model, one for the whole interpreter:
// - A point owns its shape or name, its `link` block when it is a named record
//   or a FUNCTION point, and its data block.
// - A value of any rank other than 0 whose flags have STRUCTURED, HASOCTONION or
//   HASFILE owns, for every stored copy, the references its elements own (the
//   nested point and its block, the octonion's name and block, the file's name,
//   stream record, `extra` and the references of its `parameter` point).
// - A scalar owns, per stored copy, the name of its element when that element is
//   NAMED (never a quaternion's name slot, which holds its real part). What else
//   the element holds (nested point, octonion block, file parts) belongs to the
//   scalar's data block: the walkers do not take it per copy, and it is dropped
//   once, when the data block itself is freed by `dereferencepoint`.
// - A FUNCTION point owns, per stored copy, the references of its body's
//   records as referencefun takes them; a nested FUNCTION record's name, link
//   and body block, and the scope record in the FUNCTIONEND record's link,
//   belong to the body block that holds the record, and go when that block is
//   freed by dereferencepoint.
// - A file element's `parameter` block belongs to the element as a whole: it
//   is given up by the drop of the element's last holder, known by its name's
//   count reaching 0. Every copy of the element shares one stream record, so
//   that a CLOSE through any copy is seen by all; the last drop of the record
//   closes a stream that CLOSE has not closed, whether the element is an
//   array's or a scalar's.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "exception.h"
#include "globals.h"
#include "ostrel.h"
#include "opcodenames.h"
#include "symtab.h"

namespace {

template <class T> void freeblock(T *&field) {
    freecounted(const_cast<void *>(static_cast<const void *>(field)));
    field = nullptr;
}

// Release a field and tell whether this drop was its last holder's.
template <class T> bool releaselast(T *&field) {
    if (!field)
        return false;
    if (!dropreference(field))
        return false;
    freeblock(field);
    return true;
}

// Error 991: on the main thread the input is abandoned; elsewhere, and
// while the recovery runs, return (the caller stops walking).
void impossible() {
    exception(991, nullptr, nullptr);
    if (thisprocessor == 0 && !recovering)
        abandon();
}

bool isnamedrecord(int32_t rank) {
    switch (rank) {
    case Rank::LOCALVARIABLE:
    case Rank::LOCALADDRESS:
    case Rank::ADDRESS:
    case Rank::OPERATOR:
    case Rank::VARIABLE:
    case Rank::LABEL:
        return true;
    default:
        return false;
    }
}

// A file element's parts but its name: the last copy of the stream record
// closes a stream nobody closed; the last holder (`last`, its name's count
// reaching 0) gives up the parameter block.
void dropfileparts(element *e, bool last) {
    if (filestream *&s = e->value.file.stream; s && dropreference(s)) {
        if (s->file)
            fclose(s->file);
        freeblock(s);
    }
    releasefield(e->value.file.extra);
    dereferencepoint(e->value.file.parameter);
    if (last)
        releasefield(e->value.file.parameter);
}

// What a scalar's element holds besides a NAMED name, but for a nested value
// (a level of the walk): dropped when the scalar's data block is freed.
// `namelast` tells whether the holder's drop of the name was the last one
// (for a file element: its parameter block goes with it).
void dropscalarelement(element *e, bool namelast) {
    switch (e->element_type) {
    case ET::OCTONION:
        if (!(e->attributes & NAMED))
            releasefield(e->name);
        releasefield(e->value.octonion);
        break;
    case ET::FILE:
        dropfileparts(e, e->attributes & NAMED ? namelast : releaselast(e->name));
        break;
    default:
        break;
    }
}

// The `link` of a VARIABLE or ADDRESS is a scope record, held also while the
// record is bound to nothing (the translator takes it for every name record).
bool scopedrecord(int32_t rank) { return rank == Rank::VARIABLE || rank == Rank::ADDRESS; }

// The last holder of a scope record takes its table with it.
void releaselink(point *p) {
    auto *scope = static_cast<symtab *>(p->link);
    releasescope(scope);
    if (!scope)
        p->link = nullptr;
}

bool isfunctionend(const point *r) { return r->rank == Rank::OPERATOR && r->opcode == Op::FUNCTIONEND; }

// The records of a body whose block is being freed: a nested FUNCTION record's
// name, link and body block, and the FUNCTIONEND record's scope record, belong
// to the containing body block (the walkers pass them by), so they go with it.
void bodyfreed(point *body) {
    uint64_t records = header(body)->size / sizeof(point);
    for (uint64_t i = 1; i < records && body[i].flags != 0; i++) {
        point *r = &body[i];
        if (isfunctionend(r)) {
            auto *scope = static_cast<symtab *>(r->link);
            releasescope(scope);
            r->link = nullptr;
        }
        if (r->rank != Rank::FUNCTION)
            continue;
        releasefield(r->link);
        releasefield(r->name);
        if (r->data_pointer && dropreference(r->data_pointer)) {
            bodyfreed(static_cast<point *>(r->data_pointer));
            freeblock(r->data_pointer);
        }
    }
}

// A fresh copy of a body block takes the references its block owns.
void bodycopied(point *body) {
    uint64_t records = header(body)->size / sizeof(point);
    for (uint64_t i = 1; i < records && body[i].flags != 0; i++) {
        point *r = &body[i];
        if (isfunctionend(r))
            reference(r->link);
        if (r->rank != Rank::FUNCTION)
            continue;
        reference(r->link);
        reference(r->name);
        reference(r->data_pointer);
    }
}

// ---- one walker, taking or dropping ------------------------------------------
// A policy says what is done with each kind of reference the walker meets:
// taking adds one holder, dropping removes one and frees what has no holder
// left, with what it owns.

struct taking {
    static constexpr bool drops = false;
    template <class T> static void field(T *&f) { reference(f); }
    static void binding(void *&f) { reference(f); }
    static void scope(point *p) { reference(p->link); }
    static void record(point *r) { referencepoint(r); }
    static void body(point *body);
    static void bodyblock(void *&block) { reference(block); }
    static void file(element *e) {
        reference(e->name);
        reference(e->value.file.stream);
        reference(e->value.file.extra);
        referencepoint(e->value.file.parameter);
    }
};

struct dropping {
    static constexpr bool drops = true;
    template <class T> static void field(T *&f) { releasefield(f); }
    static void binding(void *&f) { releasebinding(f); }
    static void scope(point *p) { releaselink(p); }
    static void record(point *r) { dereferencepoint(r); }
    static void body(point *body);
    static void bodyblock(void *&block) {
        if (dropreference(block)) {
            bodyfreed(static_cast<point *>(block));
            freeblock(block);
        }
    }
    static void file(element *e) { dropfileparts(e, e->name ? releaselast(e->name) : false); }
};

// The references of a function body's records (a nested FUNCTION record's
// through its own body) and of its header's scope link.
template <class P> void walkfun(point *body) {
    if (!body)
        return;
    P::field(body[0].link);
    uint64_t records = header(body)->size / sizeof(point);
    for (uint64_t i = 1; i < records && body[i].flags != 0; i++) {
        point *r = &body[i];
        if (r->rank == Rank::FUNCTION)
            walkfun<P>(static_cast<point *>(r->data_pointer));
        else
            P::record(r);
    }
}

void taking::body(point *body) { walkfun<taking>(body); }
void dropping::body(point *body) { walkfun<dropping>(body); }

// ---- the levels of a value, without recursion ----------------------------------
// Values nest 32767 deep, and a stack of a megabyte holds no recursion that
// deep: the walk keeps the levels it has yet to finish in storage of its own.
// A level is a run of cells being walked; when its last cell is done, what
// holds the run is given up: an array's shape and data block, or a scalar's
// data block that its last holder dropped, and then the point block of the
// nested element (`owner`) that held the level.
struct level {
    point *p;       // the array or scalar whose cells these are; null for a bare run
    element *owner; // the nested element whose point is p, or null
    element *cells; // the next cell
    uint32_t left;  // cells still to walk
    bool freed;     // p is a scalar whose data block has no holder left
};

// The levels a walk has suspended, per thread. A walk begun inside another
// (a name's value, a file's parameter, a function's constants) puts its own
// above them. When no room can be had, the walk goes on below the level it
// could not suspend, on the C stack. It has no destructor: a thread-local
// object with one registers it at its first use, which allocates, and the C
// library ends the process when that fails; a thread frees it as it ends.
struct levelstack {
    level *levels = nullptr;
    size_t top = 0, room = 0;
    bool push(const level &l) {
        if (top == room) {
            const size_t more = room ? 2 * room : 1024;
            auto *grown = static_cast<level *>(realloc(levels, more * sizeof(level)));
            if (!grown)
                return false;
            levels = grown;
            room = more;
        }
        levels[top++] = l;
        return true;
    }
};
static_assert(std::is_trivially_destructible_v<levelstack>);
constinit thread_local levelstack suspended;

template <class P> void walkpoint(point *p);

} // namespace

void endwalks() {
    free(suspended.levels);
    suspended = levelstack{};
}

namespace {

// An array whose cells own what a stored copy takes or drops.
bool ownscells(const point *p) { return p->rank > 0 && p->data_pointer && (p->flags & OWNINGPARTS); }
level cellsof(point *p, element *owner) {
    return {p, owner, static_cast<element *>(p->data_pointer), capacity(p->data_pointer, p->elements), false};
}

template <class P> void finish(level &l) {
    if (l.p && l.freed) {
        freeblock(l.p->data_pointer);
    } else if (l.p) {
        P::field(l.p->shape_pointer);
        P::field(l.p->data_pointer);
    }
    if (l.owner)
        P::field(l.owner->value.subarray);
}

// A scalar with data dropped by one holder: its name and shape at once; when
// its data block has no holder left, what the element holds goes with it. A
// nested value held there is a level of its own (true, in `next`).
bool dropscalar(point *p, element *owner, level &next) {
    const bool hasone = capacity(p->data_pointer, 1) == 1;
    bool namelast = false;
    element *e = hasone ? elems(p) : nullptr;
    if (e && namedslot(e))
        namelast = releaselast(e->name);
    releasefield(p->shape_pointer);
    if (dropreference(p->data_pointer)) {
        if (e && e->element_type == ET::SUBARRAY) {
            next = {p, owner, e, 1, true};
            return true;
        }
        if (e)
            dropscalarelement(e, namelast);
        freeblock(p->data_pointer);
    }
    if (owner)
        releasefield(owner->value.subarray);
    return false;
}

enum class cell { done, deeper, impossible };

// What one cell owns; a nested value is a level of its own (`deeper`, in `next`).
template <class P> cell walkcell(element *e, level &next) {
    switch (e->element_type) {
    case ET::SUBARRAY: {
        point *sub = e->value.subarray;
        if (sub && ownscells(sub)) {
            next = cellsof(sub, e);
            return cell::deeper;
        }
        if (sub && sub->rank > 0 && sub->data_pointer) { // an array whose elements own nothing
            P::field(sub->shape_pointer);
            P::field(sub->data_pointer);
        } else if (P::drops && sub && sub->rank == Rank::SCALAR && sub->data_pointer) {
            return dropscalar(sub, e, next) ? cell::deeper : cell::done;
        } else {
            P::record(sub);
        }
        P::field(e->value.subarray);
        return cell::done;
    }
    case ET::OCTONION:
        P::field(e->name);
        P::field(e->value.octonion);
        return cell::done;
    case ET::FILE:
        P::file(e);
        return cell::done;
    case ET::ASCII:
    case ET::UNICODE:
    case ET::INTEGER:
    case ET::REAL:
    case ET::COMPLEX:
    case ET::QUATERNION:
    case ET::FILLER:
        return cell::done;
    case Rank::LOCALVARIABLE:
    case Rank::LOCALADDRESS:
    case Rank::ADDRESS:
    case Rank::VARIABLE:
    case Rank::LABEL: {
        auto *r = reinterpret_cast<point *>(e);
        P::field(r->name);
        P::binding(r->data_pointer);
        return cell::done;
    }
    case Rank::FUNCTION:
        walkpoint<P>(reinterpret_cast<point *>(e));
        return cell::done;
    default:
        impossible();
        return cell::impossible;
    }
}

// A level and every level below it, deepest first.
template <class P> void walklevels(level l) {
    const size_t base = suspended.top;
    for (;;) {
        if (l.left == 0) {
            finish<P>(l);
            if (suspended.top == base)
                return;
            l = suspended.levels[--suspended.top];
            continue;
        }
        element *e = l.cells++;
        l.left--;
        level next;
        const cell c = walkcell<P>(e, next);
        if (c == cell::impossible) // ends its run
            l.left = 0;
        if (c != cell::deeper)
            continue;
        if (suspended.push(l))
            l = next;
        else
            walklevels<P>(next);
    }
}

// What an array held with its data owns.
template <class P> void walkarray(point *p) {
    if (ownscells(p)) {
        walklevels<P>(cellsof(p, nullptr));
        return;
    }
    P::field(p->shape_pointer);
    P::field(p->data_pointer);
}

// What one stored copy of a point owns, but for a scalar with data (whose
// element the walkers treat on their own).
template <class P> void walkpoint(point *p) {
    if (scopedrecord(p->rank)) {
        P::scope(p);
        P::field(p->name);
        P::binding(p->data_pointer);
        return;
    }
    if (!p->data_pointer) {
        P::field(p->name);
        return;
    }
    if (p->rank == Rank::FUNCTION) {
        P::body(static_cast<point *>(p->data_pointer));
        P::field(p->link);
        P::field(p->name);
        P::bodyblock(p->data_pointer);
        return;
    }
    if (isnamedrecord(p->rank)) {
        P::field(p->link);
        P::field(p->name);
        P::binding(p->data_pointer);
        return;
    }
    walkarray<P>(p);
}

} // namespace

// ---- points --------------------------------------------------------------

void releasebinding(void *&field) {
    if (field && refr(field) == 1) // a name already forgotten: its value goes with the block
        dereferencepoint(static_cast<point *>(field));
    releasefield(field);
}

void referenceother(point *p) {
    if (p)
        walkpoint<taking>(p);
}

void dereferencepoint(point *p) {
    if (!p)
        return;
    if (p->rank == Rank::SCALAR && p->data_pointer) { // the commonest, first
        level next;
        if (dropscalar(p, nullptr, next))
            walklevels<dropping>(next);
        return;
    }
    walkpoint<dropping>(p);
}

// ---- function bodies and runs of cells ---------------------------------------

void referencefun(point *body) { walkfun<taking>(body); }
void dereferencefun(point *body) { walkfun<dropping>(body); }
void referencedataelems(void *cells, uint32_t count) {
    walklevels<taking>({nullptr, nullptr, static_cast<element *>(cells), count, false});
}
void dereferencedataelems(void *cells, uint32_t count) {
    walklevels<dropping>({nullptr, nullptr, static_cast<element *>(cells), count, false});
}

void droppoint(void *p) {
    dereferencepoint(static_cast<point *>(p));
    *static_cast<point *>(p) = point{};
}

void dropcells(void *block) {
    auto *e = static_cast<element *>(block);
    for (uint64_t i = 0, n = header(block)->size / sizeof(element); i < n; i++)
        if (e[i].element_type != 0)
            dereferencedataelems(&e[i], 1);
    release(block);
}

// ---- instruction sequences and function copies ---------------------------

void cleanup(point *sequence) {
    if (!sequence)
        return;
    for (point *r = sequence; r->flags != 0; r++)
        dereferencepoint(r);
}

// A referenced copy of the point's body: every record copied; the references
// of the copy taken as referencefun takes them, and those the block owns (the
// name, link and body block of a nested FUNCTION record); the copied header
// record names the new body. The point and the old body are not changed.
//
// A caller that puts the copy in place of the point's body keeps the point's
// name and link and gives up its hold on the old body:
//     point old = *f; f->data_pointer = copyfun(f);
//     reference(old.link); reference(old.name); dereferencepoint(&old);
// (A bare release of the old block would leave the old records' references.)
point *copyfun(point *function) {
    auto *old = static_cast<point *>(function->data_pointer);
    if (!old)
        return nullptr;
    size_t n = function->elements;
    size_t bytes = (n + 1) * sizeof(point);
    auto *body = static_cast<point *>(newblock(bytes));
    if (!body)
        return nullptr;
    size_t have = header(old)->size;
    memcpy(body, old, bytes < have ? bytes : have);
    body[0].data_pointer = body;
    bodycopied(body);
    referencefun(body);
    return body;
}

// ---- inspection ------------------------------------------------------------

void referencestruct(point *p) {
    if (!p || !p->data_pointer || !(p->flags & (STRUCTURED | HASOCTONION)) || !nestingroom())
        return;
    element *e = elems(p);
    uint32_t n = capacity(p->data_pointer, p->elements);
    for (uint32_t i = 0; i < n; i++) {
        if (e[i].element_type == ET::SUBARRAY)
            referencestructa(e[i].value.subarray);
        else if (e[i].element_type == ET::OCTONION)
            reference(e[i].value.octonion);
    }
}

void referencestructa(point *counted) {
    if (!counted)
        return;
    reference(counted);
    reference(counted->data_pointer);
    reference(counted->shape_pointer);
    referencestruct(counted);
}

// ---- what elements say of their value ------------------------------------------

uint32_t elementflags(const element &e) {
    const int32_t t = e.element_type;
    if (t == ET::SUBARRAY)
        return STRUCTURED | ISSTRUCTURE | (e.value.subarray->flags & HASFILE);
    return t == ET::FILE ? HASFILE : t >= ET::ASCII && t <= ET::OCTONION ? hasbit(t) : 0;
}

uint32_t contentflags(const element *data, uint32_t n) {
    uint32_t f = 0, held = 0;
    for (uint32_t i = 0; i < n; i++) {
        if (data[i].element_type == ET::SUBARRAY)
            held |= elementflags(data[i]);
        else
            f |= elementflags(data[i]);
    }
    // the kinds of the value's own elements, a file among them (not one a nested value holds)
    if (n >= 2 && std::popcount((f & (HASTYPES | HASFILE)) | (held & STRUCTURED)) > 1)
        f |= COMPLEXED;
    return f | held;
}

int32_t elementsdepth(const element *data, uint32_t n) {
    int32_t depth = 0;
    for (uint32_t i = 0; i < n; i++)
        if (data[i].element_type == ET::SUBARRAY)
            depth = std::max(depth, nesteddepth(*data[i].value.subarray));
    return depth;
}

// Words refuse a level beyond MAXDEPTH before they build, so it fits.
int16_t depthof(int32_t rank, const element *data, uint32_t n) {
    int32_t depth = elementsdepth(data, n);
    return static_cast<int16_t>(depth ? depth : rank == 0 ? 0 : 1);
}

// ---- elements as points and back ---------------------------------------------

element unnamedcopy(const element &e) {
    element copy = e;
    copy.attributes &= ~NAMED;
    // an octonion's and a file's name slot is theirs, a quaternion's its real part
    if ((e.attributes & NAMED) && e.element_type != ET::OCTONION && e.element_type != ET::FILE &&
        e.element_type != ET::QUATERNION)
        copy.name = nullptr;
    return copy;
}

point scalarholding(element *block, const element &e, uint32_t flags) {
    // The copy is no NAMED value; the block takes its own references on what
    // an octonion or file element holds.
    block[0] = unnamedcopy(e);
    if (e.element_type == ET::OCTONION || e.element_type == ET::FILE)
        referencedataelems(block, 1);
    point slot = summation;
    slot.flags = flags;
    slot.data_pointer = block;
    return slot;
}

point elementpoint(const element &e) {
    if (e.element_type == ET::SUBARRAY) {
        point p = *e.value.subarray;
        referencepoint(&p);
        return p;
    }
    return scalarholding(newelements(1), e, ISSCALAR | elementflags(e));
}

element elementof(point &p) {
    element out{};
    if (p.rank == 0) {
        out = elems(&p)[0];
        referencedataelems(&out, 1);
        dereferencepoint(&p);
    } else {
        auto *held = static_cast<point *>(newblock(sizeof(point)));
        *held = p;
        out.element_type = ET::SUBARRAY;
        out.value.subarray = held;
    }
    p = point{};
    return out;
}

// Hash tables of names, the scope chain, and the saved-state text.
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include "arraywords.h"
#include "disass.h"
#include "exception.h"
#include "globals.h"
#include "symtab.h"

entry fixedsyms[8];

namespace {

// Pearson substitution table.
constexpr unsigned char rand8[256] = {
    0x83, 0x7F, 0x70, 0x43, 0xF1, 0x16, 0x4A, 0xBF, 0x79, 0xDC, 0xCD, 0x82, 0xA2, 0x98, 0x8B, 0x2C, 0xED, 0xF9, 0x32,
    0x57, 0x89, 0x24, 0x36, 0xCA, 0x9C, 0x71, 0x91, 0x88, 0xFE, 0x0F, 0x07, 0x6E, 0x52, 0x84, 0xB8, 0x86, 0x80, 0x1B,
    0x1F, 0x0B, 0x48, 0x0C, 0x05, 0x7A, 0x63, 0x8E, 0x9F, 0x9A, 0x59, 0x7C, 0x37, 0xCB, 0x0D, 0xC3, 0x53, 0xD2, 0x5B,
    0x54, 0xFF, 0xC1, 0x3A, 0x94, 0x7E, 0x56, 0xB3, 0x8A, 0xC0, 0x8F, 0x1A, 0x1E, 0xB9, 0x78, 0xF6, 0x44, 0x97, 0x50,
    0x8C, 0xF2, 0xB0, 0x46, 0x72, 0xC9, 0xAD, 0xE8, 0x47, 0x04, 0x9B, 0xD1, 0xA3, 0x5C, 0x61, 0xBD, 0x81, 0x77, 0x40,
    0xF8, 0x3C, 0xF0, 0xD3, 0x42, 0x7D, 0xC5, 0x2D, 0xD8, 0xA0, 0x60, 0xA1, 0x4D, 0x51, 0xE4, 0xBA, 0xF4, 0x41, 0xB2,
    0xC2, 0x2A, 0x03, 0xD0, 0xA4, 0xA7, 0x69, 0x19, 0xD5, 0x76, 0x75, 0xD6, 0x92, 0x7B, 0x14, 0x09, 0xBC, 0xEE, 0xE6,
    0x0A, 0xBE, 0x6F, 0xF7, 0x17, 0xAF, 0x26, 0xCE, 0xAE, 0x3B, 0x00, 0x25, 0xE7, 0x28, 0xA8, 0xA5, 0x6D, 0xFB, 0x2E,
    0xF3, 0x55, 0xE1, 0x6A, 0xAB, 0xEF, 0xD4, 0xEA, 0xEB, 0x30, 0xD9, 0x49, 0xA6, 0xC8, 0x68, 0xFC, 0x4B, 0xE5, 0x27,
    0xFA, 0x74, 0x18, 0x34, 0x87, 0x39, 0x58, 0x3E, 0xD7, 0x96, 0x9D, 0x08, 0x21, 0xE2, 0x45, 0xB6, 0x1D, 0x8D, 0xB7,
    0xE3, 0xBB, 0xFD, 0xB4, 0x2F, 0x67, 0x1C, 0x66, 0x13, 0x2B, 0x4E, 0x23, 0x33, 0x93, 0x22, 0xDD, 0x99, 0xE9, 0x5A,
    0xB1, 0x62, 0xC6, 0xF5, 0x10, 0x29, 0xCC, 0xAC, 0x3D, 0x90, 0x3F, 0xCF, 0x5E, 0x65, 0x02, 0x11, 0x9E, 0x06, 0x12,
    0x20, 0x73, 0x85, 0x31, 0xE0, 0x15, 0xAA, 0xA9, 0x4C, 0x01, 0x6C, 0xEC, 0x95, 0xDF, 0xC7, 0x35, 0xDE, 0xDB, 0xDA,
    0x38, 0x4F, 0xB5, 0x6B, 0x5F, 0x64, 0x5D, 0x0E, 0xC4,
};

constexpr uint16_t SMALLMARKER = 4;
constexpr uint16_t LARGEMARKER = 0;

// The empty text of every sentinel: a permanent counted block, so that a
// stray release can never free it.
struct {
    blockheader h{-1, 8};
    char text[8]{};
} permanentempty;
char *const emptyname = permanentempty.text;

bool unnamed(const entry *e) { return !e->name || !e->name[0]; }

bool issmall(entry **table) { return buckets(table)[0].marker == SMALLMARKER; }

int bucketcount(entry **table) { return issmall(table) ? SMALLTABLE : LARGETABLE; }

unsigned smallhash(const char *name) {
    auto *s = reinterpret_cast<const unsigned char *>(name);
    unsigned h = s[0];
    do
        h = rand8[h ^ *++s];
    while (*s);
    return h;
}

unsigned largehash(const char *name) {
    auto *s = reinterpret_cast<const unsigned char *>(name);
    unsigned a = s[0], b = (s[0] + 1) & 0xFF;
    do {
        ++s;
        a = rand8[a ^ *s];
        b = rand8[b ^ *s];
    } while (*s);
    return a * 256 + b;
}

entry *bucketof(entry **table, const char *name) {
    return &buckets(table)[issmall(table) ? smallhash(name) : largehash(name)];
}

entry *searchchain(entry *e, const char *name) {
    for (; !unnamed(e); e = e->next)
        if (strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

entry *search(entry **table, const char *name) {
    if (!name || !name[0])
        return nullptr;
    return searchchain(bucketof(table, name), name);
}

void makesentinel(entry *e, uint16_t marker) {
    e->name = emptyname;
    e->value = nullptr;
    e->next = nullptr;
    e->marker = marker;
}

// Every table alive, so that shut-down can break reference cycles through
// names (an address of a name stored in a name of the same table). Ordered,
// so that an entry needs one allocation, had or not before anything changes.
std::set<entry **> livetables;

entry **maketable(int count, uint16_t marker) {
    auto *table = static_cast<entry *>(newblock(count * sizeof(entry)));
    for (int i = 0; i < count; i++)
        makesentinel(&table[i], marker);
    auto **t = reinterpret_cast<entry **>(table);
    const size_t mark = loose(table);
    livetables.insert(t);
    stored(mark);
    return t;
}

// The quad variables live in context 0's quad block, not in tables. The 16
// bytes in front of quad points 2 and 6 are the tails of the unused points 1
// and 5, which serve as their block headers.
entry *fixedentry(int index, char *name) {
    entry *e = &fixedsyms[index];
    point *q = &quads[0][index];
    char *previous = e->name; // the entry keeps the latest name, as a new entry would
    e->name = name;
    reference(name);
    releasefield(previous);
    // The quad point owns its value for the whole run: a lookup takes no
    // reference on it, which no holder of the binding would give back.
    e->value = q;
    header(q)->refcount = 999999999;
    return e;
}

void checktolerance(point *ct) {
    const element *first = valueelement(ct);
    if (!first || first->element_type == ET::OCTONION) {
        if (!reportsmuted)
            fprintf(stderr, "WARNING/ERROR: The #CT value is not numerically specified, unspecified results can be "
                            "expected from verbs depending on the Comparison Tolerance");
    } else if (first->element_type == ET::INTEGER && !(ct->flags & (ISSCALAR | ISONEELEMENT)))
        ct->flags |= COMPLEXED;
}

// The table's own marker decides hash and marker, so that a table handed to
// the wrong one of hashtab and smallhashtab is still used consistently.
entry *lookuporinsert(entry **table, char *name) {
    if (name && strcmp(name, "#CT") == 0) {
        entry *e = fixedentry(QUAD_CT, name);
        checktolerance(e->value);
        return e;
    }
    if (name && strcmp(name, "#IO") == 0)
        return fixedentry(QUAD_IO, name);
    if (!name || !name[0])
        return nullptr;
    entry *e = bucketof(table, name);
    if (entry *hit = searchchain(e, name)) {
        releasefield(name);
        return hit;
    }
    while (!unnamed(e))
        e = e->next;
    const uint16_t marker = buckets(table)[0].marker;
    auto *next = static_cast<entry *>(newblock(sizeof(entry)));
    makesentinel(next, marker);
    const size_t mark = loose(next);
    auto *value = static_cast<point *>(newblock(sizeof(point)));
    stored(mark);
    value->rank = Rank::ADDRESS;
    e->name = name;
    reference(name);
    e->next = next;
    e->value = value;
    e->marker = marker;
    return e;
}

// Drop what a named entry owns of its name and value, leaving the fields null.
void dropbinding(entry *e) {
    // Holders of the name's address keep the block: they find it unset.
    dereferencepoint(e->value);
    if (e->value)
        *e->value = point{};
    releasefield(e->value);
    e->value = nullptr;
    releasefield(e->name);
    e->name = nullptr;
}

bool isfixed(const entry *e) { return e >= fixedsyms && e < fixedsyms + 8; }

// Walk the scope chain; ends after `stop` (or the global table) has been
// searched. Reports the last table searched in *last.
entry *walk(symtab *scope, const char *name, entry **stop, entry ***last) {
    *last = nullptr;
    for (symtab *s = scope; s; s = s->outer) {
        if (!s->table)
            continue;
        *last = s->table;
        if (entry *e = search(s->table, name))
            return e;
        if (s->table == stop)
            break;
    }
    return nullptr;
}

entry **globaltable(symtab *scope) { return scope->bottom ? scope->bottom->table : nullptr; }

// A name that reads back as itself between the bytes 2 and 3: one that
// begins with no sigil (which would make it a name of that scope) and holds
// no byte 3 (which would end it).
bool quotable(const char *name) { return !quotedsigil(name[0]) && !strchr(name, 3); }

// The binding of a name: its value, then its address. True when the address
// is the string AT turns into it.
bool writebinding(FILE *stream, entry *e) {
    print(stream, textform::source, "", e->value);
    const bool made = writeaddress(stream, e->name);
    fputs(" SET\n", stream);
    return made;
}

// Each table ends its own unit, so that the names of two tables never add up
// beyond what a unit holds. A binding that AT makes is a unit of its own: a
// quoted name is entered as its unit is translated, AT as it runs, and the
// names are to come back in the order in which they were written. True when
// it wrote a name (its last line is then a dot line).
bool remembertable(FILE *stream, entry **table) {
    bool wrote = false;
    int counter = 0;
    entry *bucket = buckets(table);
    for (int i = 0, n = bucketcount(table); i < n; i++)
        for (entry *e = &bucket[i]; !unnamed(e); e = e->next) {
            if (!e->value || !e->value->flags)
                continue;
            if (counter > 0 && !quotable(e->name)) {
                fprintf(stream, ".\n");
                counter = 0;
            }
            const bool alone = writebinding(stream, e);
            wrote = true;
            if (alone || ++counter == SAVEDPERUNIT) {
                fprintf(stream, ".\n");
                counter = 0;
            }
        }
    if (counter > 0)
        fprintf(stream, ".\n");
    return wrote;
}

// One listed name: a character vector of the name's bytes.
point *namevector(const char *name) {
    auto length = static_cast<uint32_t>(strlen(name));
    auto *v = static_cast<point *>(newblock(sizeof(point)));
    const size_t mark = loose(v, [](void *made) {
        dereferencepoint(static_cast<point *>(made));
        release(made);
    });
    v->rank = 1;
    v->flags = shapeflags(1, length) | HASASCII;
    v->shape_pointer = newelements(1);
    v->shape_pointer[0].element_type = ET::INTEGER;
    v->shape_pointer[0].value.integer = length;
    v->depth = 1;
    v->first = 0;
    v->last = static_cast<int32_t>(length);
    v->elements = length;
    element *data = newelements(length);
    stored(mark);
    for (uint32_t i = 0; i < length; i++) {
        data[i].element_type = ET::ASCII;
        data[i].value.ascii = name[i];
    }
    v->data_pointer = data;
    return v;
}

// The list's room and the name's vector are had before the list changes.
void appendname(point *list, const char *name) {
    uint32_t count = list->elements + 1;
    list->data_pointer = Extend(list->data_pointer, count * sizeof(element));
    point *vector = namevector(name);
    list->elements = count;
    list->shape_pointer[0].value.integer = count;
    list->depth = 2;
    list->flags = (list->flags & ~SHAPEFLAGS) | shapeflags(1, count) | STRUCTURED | ISSTRUCTURE;
    element &last = elems(list)[count - 1];
    last = element{};
    last.element_type = ET::SUBARRAY;
    last.value.subarray = vector;
}

} // namespace

element *valueelement(const point *p) {
    return p && p->rank >= Rank::SCALAR && p->elements && p->data_pointer ? elems(p) : nullptr;
}

double readtolerance(const point *quadblock) { return tolerancein(quadblock ? &quadblock[QUAD_CT] : nullptr); }

double tolerancein(const point *value) {
    const element *e = valueelement(value);
    switch (e ? e->element_type : 0) {
    case ET::INTEGER:
        return static_cast<double>(e->value.integer);
    case ET::REAL:
        return e->value.real;
    case ET::COMPLEX:
    case ET::QUATERNION: // the first value slot: a quaternion's i part, as putting it in order takes
        return e->value.complex_[0];
    case ET::OCTONION:
        return e->value.octonion[0];
    default:
        return STARTTOLERANCE;
    }
}

int64_t readorigin(const point *quadblock) {
    const element *e = valueelement(quadblock ? &quadblock[QUAD_IO] : nullptr);
    return e && e->element_type == ET::INTEGER ? e->value.integer : 1;
}

entry **makehashtab() { return maketable(LARGETABLE, LARGEMARKER); }

entry **makesmallhashtab() { return maketable(SMALLTABLE, SMALLMARKER); }

symtab *makemeaning(entry **globaltable) {
    auto *base = static_cast<symtab *>(newblock(sizeof(symtab)));
    base->table = globaltable;
    base->pushes = -1;
    base->outer = nullptr;
    base->inner = base;
    base->bottom = base;
    return base;
}

entry *hashtab(entry **table, char *name) { return lookuporinsert(table, name); }

entry *smallhashtab(entry **table, char *name) { return lookuporinsert(table, name); }

entry *checkhash(entry **table, const char *name) { return search(table, name); }

entry *checksmallhash(entry **table, const char *name) { return search(table, name); }

entry *meaning(symtab *scope, char *name, entry ***table) {
    entry **first = nullptr;
    for (symtab *s = scope; s && !first; s = s->outer)
        first = s->table;
    if (entry *e = walk(scope, name, globaltable(scope), table))
        return e;
    // A record without a table of its own enters new names into the
    // innermost table of the chain.
    entry **home = scope->table ? scope->table : first;
    *table = home;
    if (!home)
        return nullptr;
    return lookuporinsert(home, name);
}

entry *checkmeaning(symtab *scope, const char *name) {
    entry **last;
    return walk(scope, name, globaltable(scope), &last);
}

entry *checksym_until(symtab *scope, const char *name, entry **stop) {
    entry **last;
    return walk(scope, name, stop, &last);
}

entry *getsymandtab(symtab *scope, const char *name, entry ***table, entry **stop) {
    return walk(scope, name, stop, table);
}

symtab *pushtable(symtab *scope, entry **table) {
    if (table == scope->table) {
        if (scope->pushes >= 0)
            scope->pushes++;
        return scope;
    }
    auto *s = static_cast<symtab *>(newblock(sizeof(symtab)));
    reference(table); // a pushed record holds its table; the base record borrows its context's
    s->table = table;
    s->pushes = 1;
    s->outer = scope;
    s->inner = nullptr;
    s->bottom = scope->bottom;
    scope->inner = s;
    return s;
}

symtab *pushsymtabs(symtab *a, symtab *b) {
    if (a != b)
        a->inner = b;
    if (b->pushes >= 0)
        b->pushes++;
    return b;
}

// The fresh table is loose until the record holds it.
symtab *pushnewtable(symtab *scope, entry **table) {
    const size_t mark = loose(table, [](void *made) {
        auto **t = static_cast<entry **>(made);
        releasetable(t);
    });
    symtab *s = pushtable(scope, table);
    stored(mark);
    releasetable(table); // the new record is now its only holder
    return s;
}

// A base record never leaves.
symtab *popsymtabs(symtab *scope) {
    if (scope->pushes != 0) {
        if (scope->pushes > 0)
            scope->pushes--;
        return scope;
    }
    symtab *outer = scope->outer;
    scope->inner = nullptr;
    if (outer && outer->inner == scope) // `inner` never names a record that has left
        outer->inner = nullptr;
    releasescope(scope);
    return outer;
}

symtab *innermostscope(symtab *scope) {
    while (scope->inner && scope->inner != scope && scope->inner->outer == scope)
        scope = scope->inner;
    return scope;
}

symtab *leavescopes(symtab *scope, symtab *to, int64_t pushes) {
    while ((scope != to || scope->pushes > pushes) && scope->pushes >= 0)
        scope = popsymtabs(scope);
    return scope;
}

void releasetable(entry **&table) {
    if (refr(table) == 1)
        livetables.erase(table);
    releasefield(table);
}

void releasescope(symtab *&scope) {
    if (!scope)
        return;
    if (refr(scope) == 1 && scope->pushes >= 0 && scope->table) {
        if (refr(scope->table) == 1)
            hashwipe(scope->table);
        releasetable(scope->table);
    }
    releasefield(scope);
}

// Every table is held while the tables are wiped, so that no wipe frees or
// forgets one still to be wiped; shut-down needs no storage for it.
void wipelivetables() {
    for (entry **t : livetables)
        reference(t);
    for (entry **t : livetables)
        hashwipe(t);
    for (auto at = livetables.begin(); at != livetables.end();) {
        entry **t = *at++; // its release forgets it alone
        releasetable(t);
    }
}

void forgethash(entry *e) {
    if (unnamed(e) || isfixed(e))
        return;
    dropbinding(e);
    entry *successor = e->next;
    e->name = successor->name;
    e->value = successor->value;
    e->next = successor->next;
    releasefield(successor);
}

void subwipe(entry *e) {
    if (unnamed(e))
        return;
    dropbinding(e);
    e->name = emptyname;
    entry *n = e->next;
    e->next = nullptr;
    // Iterative, so that a long chain cannot exhaust the stack.
    while (n) {
        entry *after = n->next;
        if (!unnamed(n)) {
            dropbinding(n);
            n->name = emptyname;
        }
        n->next = nullptr;
        releasefield(n);
        n = after;
    }
}

void hashwipe(entry **table) {
    entry *bucket = buckets(table);
    for (int i = 0, n = bucketcount(table); i < n; i++)
        subwipe(&bucket[i]);
}

void list_symbols(point **sp, symtab *scope, char c) {
    if (!scope->table)
        return;
    point *list = *sp;
    entry *bucket = buckets(scope->table);
    for (int i = 0, n = bucketcount(scope->table); i < n; i++)
        for (entry *e = &bucket[i]; !unnamed(e); e = e->next)
            if (e->name[0] == c)
                appendname(list, e->name);
    if (list->elements)
        list->data_pointer = Reallocate(list->data_pointer, list->elements * sizeof(element));
}

bool writeaddress(FILE *stream, const char *name) {
    if (quotable(name)) {
        fprintf(stream, " @\002%s\003", name);
        return false;
    }
    // A quote is doubled and a backquote written in binary digits: with what
    // follows it, it might read as a character written so. The byte 1 with
    // "@" or "A" is how a key holds the character 0 or 1 (toaddr.cpp): that
    // character, so that AT makes the same key of it again.
    fputs(" '", stream);
    for (const char *c = name; *c; c++) {
        if (*c == '\'')
            fputs("''", stream);
        else if (*c == '`')
            fputs("`0#1100000`", stream);
        else if (*c == 1 && (c[1] == '@' || c[1] == 'A'))
            fputs(*++c == '@' ? "`0#0`" : "`0#1`", stream);
        else
            fputc(*c, stream);
    }
    fputs("' ::AT", stream);
    return true;
}

// Write errors stay marked on the stream, for its writer to see.
void remember(FILE *stream, symtab *scope) {
    bool wrote = false;
    for (symtab *s = scope; s; s = s->outer)
        if (s->table && remembertable(stream, s->table))
            wrote = true;
    if (!wrote)
        fprintf(stream, ".\n");
}

namespace {

// A plain number written in source form, as a value of the state is.
void writenumber(FILE *stream, const element &e) {
    struct {
        blockheader h{-1, sizeof(element)};
        element e;
    } block;
    block.e = e;
    point p{};
    p.flags = ISSCALAR | hasbit(e.element_type);
    p.elements = 1;
    p.data_pointer = &block.e;
    print(stream, textform::source, "", &p);
}

} // namespace

void rememberquads(FILE *stream, const point *quadblock) {
    element origin{};
    origin.element_type = ET::INTEGER;
    origin.form = Form::NUMBER;
    origin.value.integer = readorigin(quadblock);
    writenumber(stream, origin);
    fputs(" @#IO SET\n", stream);
    const double tolerance = readtolerance(quadblock);
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, tolerance); // the shortest that reads back
    if (std::isfinite(tolerance) && written.ec == std::errc()) {
        fprintf(stream, " %.*s", static_cast<int>(written.ptr - digits), digits);
    } else {
        element e{};
        e.element_type = ET::REAL;
        e.form = Form::NUMBER;
        e.value.real = tolerance;
        writenumber(stream, e);
    }
    fputs(" @#CT SET\n.\n", stream);
}

int strcomp(const char *a, const char *b) {
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return static_cast<signed char>(*a) - static_cast<signed char>(*b);
}

int stringcmp(const char *a, const char *b) { return strcmp(a, b) == 0 ? 1 : 0; }

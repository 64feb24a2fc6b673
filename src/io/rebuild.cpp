// Source form of the values that no literal holds as they are: nested deeper
// than a literal may open levels, holding a function or another record, a
// nested scalar or a nested empty value of depth 0, a character vector of one
// character that cannot stand between quotes, a scalar holding a nested value,
// enclosed by ATOM, or holding an element whose form or tags no literal gives
// (retag.h). Such a value is written as program text that rebuilds it from
// literals and built-in words (ENCLOSE, ATOM, FIRST, RAVEL, CATENATE,
// COLLECT, COMPRESS, RESHAPE, and the words of retag.h), so that a saved
// value loads back as it was.
#include "rebuild.h"

#include <algorithm>
#include <map>

#include "disass.h"
#include "fill.h"
#include "retag.h"
#include "translator.h"

namespace {

// How a literal would hold a value: the levels its text opens (0 for a
// scalar) and whether it reads back as the very value.
struct literalform {
    int32_t height;
    bool exact;
};

// The records of the rebuilding text between the unit ends it puts in: what a
// unit holds less its END record and the saved values or names that may share
// the unit with it (three records each: the value, the address and SET).
constexpr int UNITRECORDS = PROGRAMRECORDS - 1 - 3 * SAVEDPERUNIT;

// Records COLLECT gathers at a time, so that a vector of many functions never
// fills the stack.
constexpr uint32_t COLLECTED = 100;

bool nested(const element &e) { return e.element_type == ET::SUBARRAY; }

bool isrecord(const element &e) { return nested(e) && e.value.subarray->rank < 0; }

bool empty(const point &p) { return p.rank >= 0 && ((p.flags & ISEMPTY) || !p.data_pointer); }

bool characters(const point &p) { return (p.flags & HASASCII) && !(p.flags & (COMPLEXED | STRUCTURED)); }

// A character scalar, which is written as a string of one character.
bool charstring(const point &p) {
    const element &e = elems(&p)[0];
    return characters(p) && e.element_type == ET::ASCII && !(e.attributes & NAMED);
}

// A character vector of one character that no literal holds: as a string it
// would be read back as a scalar.
bool onecharacter(const point &p) { return p.rank == 1 && p.elements == 1 && characters(p) && !quotable(elems(&p)[0]); }

// A nested scalar that a literal would read back as a plain element: all but
// a character.
bool readasplain(const point &sub) { return sub.rank == 0 && !empty(sub) && !charstring(sub); }

// A string that, inside a vector literal, would have a plain first character
// written in binary digits, and so read back with another form: outside one,
// it is written as it is.
bool instringbinary(const point &sub) {
    return sub.rank == 1 && sub.elements > 1 && characters(sub) && firstinbinary(elems(&sub), sub.elements);
}

// The one-element record that ATOM makes and the backquoted literal writes
// (the literal encloses a vector).
bool enclosedform(const point &p) {
    return p.rank == 1 && (p.flags & ISSCALAR) && (p.flags & STRUCTURED) && p.elements == 1 && nested(elems(&p)[0]);
}

struct rebuilder {
    writer w; // of the literals it writes, each a value of its own
    FILE *s;
    // The forms found so far. Ordered, so that an entry needs one
    // allocation, had or not before anything changes.
    std::map<const point *, literalform> forms;
    int records;
};

literalform formof(rebuilder &b, const point &p);

// Whether a literal holds the element as it is, at any level (so many as a
// literal may open below its top).
bool holds(rebuilder &b, const element &e) {
    if (!nested(e))
        return plain(e, false);
    const point &sub = *e.value.subarray;
    if (readasplain(sub) || instringbinary(sub))
        return false;
    literalform f = formof(b, sub);
    return f.exact && f.height <= LITERALLEVELS;
}

// Whether an element can stand in a vector literal beside others: a nested
// one only when it holds no nested values, whose depth a literal reckons on
// its own (literaldepths).
bool inrun(rebuilder &b, const element &e) {
    return holds(b, e) && (!nested(e) || formof(b, *e.value.subarray).height <= 1);
}

// Whether a vector's characters read back as themselves written one by one,
// as the backquoted literal writes the vector it encloses: a string's own
// forms (binary digits, a newline) are not read so.
bool elementwise(const point &v) {
    const element *e = elems(&v);
    for (uint32_t k = 0; characters(v) && k < v.elements; k++)
        if (!plain(e[k], false))
            return false;
    return true;
}

// Whether a plain backquote of the string, with what follows it, would be
// read back as a character in binary digits: the string is cut after it.
bool cutafter(const point &p, uint32_t k) { return characters(p) && opensbinary(elems(&p), k, p.elements); }

bool spellsbinary(const point &p) {
    for (uint32_t k = 0; k < p.elements; k++)
        if (cutafter(p, k))
            return true;
    return false;
}

// The backquoted literal reads the vector it encloses as a vector of its
// own: one of elements (not empty, whose literal would be a vector of
// integers, nor a one-element record that ATOM made, which it would read as
// a vector holding a vector) whose characters read back one by one.
bool enclosesplainvector(const point &inner) {
    return inner.rank == 1 && !(inner.flags & ISSCALAR) && !empty(inner) && elementwise(inner);
}

literalform arrayform(rebuilder &b, const point &p) {
    literalform f{1, true};
    const element *e = elems(&p);
    const bool string = characters(p);
    for (uint32_t k = 0; k < p.elements; k++) {
        if (e[k].element_type == ET::FILE) // written as its name, a string a level down
            f.height = std::max(f.height, 2);
        if (!nested(e[k])) {
            f.exact = f.exact && plain(e[k], string);
            continue;
        }
        literalform g = formof(b, *e[k].value.subarray);
        f.height = std::max(f.height, g.height + 1);
        f.exact = f.exact && holds(b, e[k]);
    }
    if (string && spellsbinary(p))
        f.exact = false;
    if (enclosedform(p))
        f.exact = f.exact && enclosesplainvector(*e[0].value.subarray);
    return f;
}

// The depths a vector literal gives its levels: each level one more than
// its deepest nested one (one of no nested values 1, a string of one
// character, which is a scalar, 0), as every value has them. Whether they are
// the value's own at every level: then the literal reads back with them, and
// otherwise it must not be written as one literal. (A named value is written
// by its name, a file by its name, which reads back as characters: either is
// taken as it is.)
bool agrees(const point &q) {
    const element *e = q.data_pointer && q.rank >= 0 ? elems(&q) : nullptr;
    const uint32_t n = e ? q.elements : 0;
    for (uint32_t k = 0; k < n; k++)
        if (nested(e[k]) && !(e[k].attributes & NAMED) && !agrees(*e[k].value.subarray))
            return false;
    return q.depth == depthof(q.rank, e, n);
}

bool literaldepths(const point &p) { return p.rank < 1 || agrees(p); }

// Whether the value is written as one literal.
bool literalholds(rebuilder &b, const point &p) { return formof(b, p).exact && literaldepths(p); }

// Every nested value is judged once: a value is written level by level.
literalform formof(rebuilder &b, const point &p) {
    if (!nestingroom() || p.rank < 0)
        return {0, false};
    if (empty(p)) { // only its literal reads back as it, and #NIL not inside a vector
        const emptykind k = emptykindof(p);
        return {p.rank > 0 ? 1 : 0, (p.flags & ISEMPTY) && k != emptykind::nil && k != emptykind::rest};
    }
    if (p.rank == 0) {
        if (!nested(elems(&p)[0])) // a string opens a level
            return {charstring(p) ? 1 : 0, plain(elems(&p)[0], charstring(p))};
        // a scalar holding a nested value: a literal would read it as a vector
        return {formof(b, *elems(&p)[0].value.subarray).height + 1, false};
    }
    if (onecharacter(p))
        return {1, false};
    auto known = b.forms.find(&p);
    if (known != b.forms.end())
        return known->second;
    return b.forms[&p] = arrayform(b, p);
}

void unitend(rebuilder &b) {
    fputs("\n.\n", b.s);
    b.records = 0;
}

// One record more; a unit end where the unit would grow too long.
void counted(rebuilder &b) {
    if (++b.records >= UNITRECORDS)
        unitend(b);
}

// Records that must run in one unit: the words that give an element its
// form take it from operands that their unit's records still hold, so that
// the result goes to a block of its own.
void together(rebuilder &b, int records) {
    if (b.records + records >= UNITRECORDS)
        unitend(b);
}

// A built-in word, whatever the saved names mean.
void word(rebuilder &b, const char *text) {
    fprintf(b.s, " ::%s", text);
    counted(b);
}

void text(rebuilder &b, const char *literal) {
    fputs(literal, b.s);
    counted(b);
}

void literal(rebuilder &b, point *p) {
    disass(b.w, "", p, 0);
    counted(b);
}

// Elements from..to-1 as one literal: a vector, or the string of characters
// alone.
void run(rebuilder &b, const point &p, uint32_t from, uint32_t to) {
    point part{};
    part.rank = 1;
    // the value's own flags, by which its elements were normalised (a run of
    // characters alone is written as a string)
    part.flags = ISVECTOR | (p.flags & (HASTYPES | HASFILE | COMPLEXED | STRUCTURED));
    part.depth = 1;
    part.elements = to - from;
    part.last = static_cast<int32_t>(part.elements) - 1;
    part.data_pointer = elems(&p) + from;
    disass(b.w, "", &part, 1);
    counted(b);
}

// Nested records from..to-1 (functions, addresses), gathered by COLLECT: a
// single one beside a filler that COMPRESS drops again.
void collect(rebuilder &b, const point &p, uint32_t from, uint32_t to) {
    word(b, "MARK");
    for (uint32_t k = from; k < to; k++) {
        point *record = elems(&p)[k].value.subarray;
        literal(b, record);
        if (record->rank == Rank::ADDRESS)
            counted(b); // an address may be written as the string AT turns into it
    }
    if (to - from > 1) {
        word(b, "COLLECT");
        return;
    }
    text(b, " 0");
    word(b, "COLLECT");
    text(b, " ( 1 0 )");
    word(b, "COMPRESS");
}

void value(rebuilder &b, const point &p);

void retagwords(rebuilder &b, const retagging &r) {
    for (int k = 0; k < r.count; k++)
        text(b, r.words[k]);
}

// An element that no literal holds as it is: the literal of its value, then
// the words that give it its form and tags.
void retagged(rebuilder &b, const element &e) {
    const retagging r = retaggingof(e);
    together(b, 1 + r.count);
    if (r.base.element_type == ET::ASCII)
        sourcestring(b.s, &r.base, 1);
    else
        sourceelement(b.w, r.base);
    counted(b);
    retagwords(b, r);
}

bool retaggedelement(const element &e) { return !nested(e) && !plain(e, false); }

// The elements from `from` on that are rebuilt alike, as one vector
// (characters as one string), to which the words apply element by element;
// returns the end of the run.
uint32_t retaggedrun(rebuilder &b, const point &p, uint32_t from) {
    const element *e = elems(&p);
    const uint32_t n = p.elements;
    const retagging r = retaggingof(e[from]);
    together(b, 1 + r.count);
    uint32_t end = from + 1;
    if (r.base.element_type == ET::ASCII) { // a string reads its characters together
        while (end < n && retaggedelement(e[end]) && alike(retaggingof(e[end]), r))
            end++;
        element *bases = newelements(end - from);
        const size_t mark = loose(bases);
        for (uint32_t k = from; k < end; k++)
            bases[k - from] = retaggingof(e[k]).base;
        sourcestring(b.s, bases, end - from);
        stored(mark);
        void *held = bases;
        release(held);
    } else {
        fputs(" (", b.s);
        sourceelement(b.w, r.base);
        for (; end < n && retaggedelement(e[end]); end++) {
            const retagging next = retaggingof(e[end]);
            if (!alike(next, r))
                break;
            sourceelement(b.w, next.base);
        }
        fputs(" )", b.s);
    }
    counted(b);
    retagwords(b, r);
    return end;
}

// A nested value as the one element of a vector (ATOM for a scalar, which
// ENCLOSE leaves as it is).
void enclosed(rebuilder &b, const point &sub) {
    value(b, sub);
    word(b, sub.rank == 0 ? "ATOM" : "ENCLOSE");
}

// The end of the run of elements from k on that one literal holds: as far as
// they stand in a vector literal, a string only up to a backquote that would
// open a character in binary digits.
uint32_t runend(rebuilder &b, const point &p, uint32_t k) {
    const element *e = elems(&p);
    while (k < p.elements && inrun(b, e[k]))
        if (cutafter(p, k++))
            break;
    return k;
}

// The elements of the value as a vector, piece by piece. The first piece that
// no literal holds is built first and what stands before it is put in front,
// so that the pieces waiting on the stack do not pile up level by level.
void elementvector(rebuilder &b, const point &p) {
    const uint32_t n = p.elements;
    const element *e = elems(&p);
    const uint32_t first = runend(b, p, 0);
    if (first == n) // no piece but its depth is amiss (which no text holds): the nearest literal
        run(b, p, 0, n);
    for (uint32_t k = first; k < n;) {
        uint32_t end = k + 1;
        if (inrun(b, e[k])) {
            end = runend(b, p, k);
            run(b, p, k, end);
        } else if (isrecord(e[k])) {
            while (end < n && end - k < COLLECTED && isrecord(e[end]))
                end++;
            collect(b, p, k, end);
        } else if (!nested(e[k])) {
            end = retaggedrun(b, p, k);
        } else {
            enclosed(b, *e[k].value.subarray);
        }
        if (k == first && first > 0) {
            run(b, p, 0, first);
            word(b, "SWAP");
        }
        if (k > first || first > 0)
            word(b, "CATENATE");
        k = end;
    }
    // a nested scalar alone: ATOM made a one-element record, not a vector
    if (first == 0 && n == 1 && nested(e[0]) && !isrecord(e[0]) && e[0].value.subarray->rank == 0) {
        text(b, " ( 0 )");
        word(b, "SWAP");
        word(b, "CATENATE");
        text(b, " ( 0 1 )");
        word(b, "COMPRESS");
    }
}

void extents(rebuilder &b, const point &p) {
    fputs(" (", b.s);
    for (int32_t d = 0; d < p.rank; d++)
        fprintf(b.s, " %ld", static_cast<long>(p.shape_pointer[d].value.integer));
    text(b, " )");
}

// What REST makes of a scalar or of an array of one element: an empty value
// of depth 0 in the rank of its argument, every extent 0.
void restof(rebuilder &b, const point &p) {
    const char *one = p.flags & HASASCII ? "'a'" : "0";
    if (p.rank == 0) {
        fprintf(b.s, " %s", one);
    } else {
        fprintf(b.s, " ( %s )", one);
        if (p.rank >= 2) {
            fputs(" [", b.s);
            for (int32_t d = 0; d < p.rank; d++)
                fputs(" 1", b.s);
            fputs(" ]", b.s);
        }
    }
    counted(b);
    word(b, "REST");
}

void value(rebuilder &b, const point &p) {
    if (!nestingroom())
        return;
    if (empty(p)) {
        const emptykind k = emptykindof(p);
        if (k == emptykind::rest)
            restof(b, p);
        else if (k == emptykind::nil)
            text(b, " #NIL");
        else
            literal(b, const_cast<point *>(&p));
        return;
    }
    if (p.rank < 0 || literalholds(b, p)) {
        literal(b, const_cast<point *>(&p));
        return;
    }
    if (onecharacter(p)) { // RAVEL of the scalar
        point character = p;
        character.rank = 0;
        character.flags = ISSCALAR | (p.flags & HASTYPES);
        character.shape_pointer = nullptr;
        literal(b, &character);
        word(b, "RAVEL");
        return;
    }
    if (p.rank == 0 && !nested(elems(&p)[0])) {
        retagged(b, elems(&p)[0]);
        return;
    }
    if (p.rank == 0) { // a scalar holding a nested value: FIRST of a vector holding it
        const point &sub = *elems(&p)[0].value.subarray;
        if (sub.rank < 0) {
            elementvector(b, p);
        } else {
            value(b, sub);
            word(b, "ATOM");
        }
        word(b, "FIRST");
        return;
    }
    if (enclosedform(p)) {
        value(b, *elems(&p)[0].value.subarray);
        word(b, "ATOM");
        return;
    }
    elementvector(b, p);
    if (p.rank >= 2) {
        extents(b, p);
        word(b, "RESHAPE");
    }
}

} // namespace

bool rebuildvalue(const writer &w, const point &p) {
    rebuilder b{w, w.stream, {}, 0};
    b.w.invector = false;
    if (empty(p) ? emptykindof(p) != emptykind::rest : literalholds(b, p))
        return false;
    value(b, p);
    // the text ends its last unit, so that what follows has a whole unit
    fputs("\n.\n", b.s);
    fflush(b.s);
    return true;
}

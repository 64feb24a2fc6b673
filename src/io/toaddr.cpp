// Address keys: the compact text by which any value, record or function serves
// as a name for AT, GET, DO, FORGET, RESULT and REEVALUATE.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "disass.h"
#include "globals.h"
#include "mathroutines.h"
#include "wordtable.h"
#include "toaddr.h"

namespace {

constexpr int64_t PERELEMENT = 136; // buffer bytes reserved per element
constexpr int64_t GROWTH = 1024;    // growth once half the buffer is used
constexpr int64_t NUMBERROOM = 40;  // more than any one itox, rtox or realtox writes

// The key being written: the caller's buffer, its size and the position reached.
struct Key {
    char **buffer;
    int64_t *size;
    int64_t position;
};

void grow(Key &k, int64_t by) {
    char *old = *k.buffer;
    *k.buffer = static_cast<char *>(Extend(*k.buffer, static_cast<size_t>(*k.size + by)));
    moved(old, *k.buffer);
    *k.size = static_cast<int64_t>(header(*k.buffer)->size);
}

// Makes room for n more characters and the zero byte behind them.
void room(Key &k, int64_t n) {
    int64_t needed = k.position + n + 1 - *k.size;
    if (needed > 0)
        grow(k, needed);
}

void put(Key &k, const char *text, size_t n) {
    room(k, static_cast<int64_t>(n));
    memcpy(*k.buffer + k.position, text, n);
    k.position += static_cast<int64_t>(n);
    (*k.buffer)[k.position] = 0;
}

void put(Key &k, const char *text) { put(k, text, strlen(text)); }
void put(Key &k, char c) { put(k, &c, 1); }

// A character of a value. A key is a name, which its zero byte ends: a zero
// character is written as the byte 1 and "@", and the byte 1 itself as 1 and
// "A", so that no two texts share a key.
constexpr char ESCAPE = 1;
void putcharacter(Key &k, char c) {
    if (c == 0 || c == ESCAPE) {
        const char escaped[2] = {ESCAPE, static_cast<char>('@' + c)};
        put(k, escaped, 2);
    } else {
        put(k, c);
    }
}

// Appends one of itox, rtox or realtox.
void putnumber(Key &k, int (*write)(char *, double), double x) {
    room(k, NUMBERROOM);
    k.position += write(*k.buffer + k.position, x);
}

void putinteger(Key &k, int64_t v) {
    room(k, NUMBERROOM);
    k.position += itox(*k.buffer + k.position, v);
}

// The two-letter code of an opcode; numbers beyond the table get the zero
// pair of the unnamed opcodes.
void putcode(Key &k, uint32_t opcode) {
    static const char none[2] = {0, 0};
    put(k, opcode < OPCODES ? wordtable[opcode].address : none, 2);
}

bool integral(double x) { return std::isfinite(x) && std::fabs(x) < MAXINT && x == std::trunc(x); }

void operatorkey(Key &k, const point *p) {
    if (k.position % 2)
        put(k, ' ');
    switch (p->opcode) {
    case Op::OUTERPRODUCT:
    case Op::SCAN:
    case Op::SCANAXIS:
    case Op::SCANLASTAXIS:
    case Op::REDUCE:
        // The reductions of the four commonest functions share one short key.
        switch (p->modifier) {
        case Op::ADD:
            put(k, "sU");
            return;
        case Op::MULTIPLY:
            put(k, "pR");
            return;
        case Op::AND:
            put(k, "aL");
            return;
        case Op::OR:
            put(k, "aN");
            return;
        default:
            break;
        }
        putcode(k, p->modifier);
        putcode(k, p->opcode);
        return;
    case Op::REDUCEAXIS:
    case Op::REDUCENWISE:
    case Op::REDUCENWISEAXIS:
    case Op::REDUCENWISELASTAXIS:
        putcode(k, p->modifier);
        putcode(k, p->opcode);
        return;
    case Op::MASK:
        if (p->modifier)
            putcode(k, p->modifier);
        putcode(k, p->opcode);
        return;
    case Op::CHECK:
        putcode(k, p->opcode);
        [[fallthrough]];
    case Op::NOOP:
        if (p->data_pointer)
            put(k, static_cast<const char *>(p->data_pointer), p->elements);
        return;
    case Op::IF_YES:
    case Op::IF_NO:
        if (p->modifier != 65531) { // -5: a condition after a function
            if (p->elements)
                putcode(k, p->elements);
            putcode(k, p->modifier);
        }
        putcode(k, p->opcode);
        return;
    default:
        putcode(k, p->opcode);
    }
}

void functionkey(Key &k, const point *p, int depth) {
    if (p->locals) {
        put(k, "vA");
        putinteger(k, p->locals);
    }
    switch (p->arguments) {
    case 0:
        put(k, "nI");
        break;
    case 1:
        put(k, "mO");
        break;
    case 2:
        put(k, "dY");
        break;
    case 3:
        put(k, "tR");
        break;
    default:
        if (p->arguments < 0) {
            put(k, "fU");
        } else {
            put(k, "aR");
            putinteger(k, p->arguments);
            put(k, "fU");
        }
    }
    if (auto *body = static_cast<point *>(p->data_pointer)) {
        for (point *r = body + 1; r->flags; r++) {
            k.position = TOAddr1(r, depth + 1, k.buffer, k.size, k.position);
            if (k.position > *k.size / 2)
                grow(k, GROWTH);
        }
    }
    put(k, ';');
    if (p->flags & ISOPERATOR)
        put(k, "oP");
}

// The parts of a complex, quaternion or octonion: the first always, the others
// up to the last non-zero one, each behind its letter.
void putparts(Key &k, const double *parts, int n, const char *letters) {
    int last = n - 1;
    while (last > 0 && parts[last] == 0)
        last--;
    putnumber(k, realtox, parts[0]);
    for (int i = 1; i <= last; i++) {
        put(k, letters[i - 1]);
        putnumber(k, realtox, parts[i]);
    }
}

// Complex, quaternion and octonion elements: cartesian or, for form exactly
// POLAR, magnitude and angles.
void hypercomplexkey(Key &k, const element *e) {
    double parts[8];
    int n;
    switch (e->element_type) {
    case ET::COMPLEX:
        n = 2;
        memcpy(parts, e->value.complex_, sizeof(double) * 2);
        break;
    case ET::QUATERNION:
        n = 4;
        parts[0] = e->real;
        memcpy(parts + 1, e->value.quaternion, sizeof(double) * 3);
        break;
    default:
        n = 8;
        memcpy(parts, e->value.octonion, sizeof(double) * 8);
    }
    bool polar = e->form == Form::POLAR;
    if (polar) {
        switch (n) {
        case 2:
            polarcomplex(parts, parts);
            break;
        case 4:
            polarquat(parts, parts);
            break;
        default:
            polarocto(parts, parts);
        }
    }
    put(k, '\\');
    if (e->form == Form::NUMBER)
        put(k, '#');
    putparts(k, parts, n, polar ? "pqrstuv" : "ijklmno");
}

void elementkey(Key &k, element *e, int depth, bool normalise) {
    switch (e->element_type) {
    case ET::SUBARRAY: {
        point *nested = e->value.subarray;
        int64_t reserve = PERELEMENT * nested->elements;
        if (*k.size <= k.position + 1 + reserve)
            grow(k, reserve);
        put(k, '(');
        k.position = TOAddr1(nested, depth + 1, k.buffer, k.size, k.position);
        put(k, ')');
        if (k.position > *k.size / 2)
            grow(k, GROWTH);
        return;
    }
    case ET::ASCII:
        put(k, '\'');
        putcharacter(k, e->value.ascii);
        put(k, '\'');
        return;
    case ET::UNICODE: {
        char text[8];
        snprintf(text, sizeof text, "'%X'", e->value.unicode);
        put(k, text);
        return;
    }
    case ET::INTEGER:
        put(k, '\\');
        putinteger(k, e->value.integer);
        return;
    case ET::REAL: {
        double x = e->value.real;
        put(k, '\\');
        if (std::isnan(x)) {
            put(k, 'X');
        } else if (std::isinf(x)) {
            put(k, x > 0 ? "Z" : "-Z");
        } else if (integral(x)) {
            // Mixed and nested values keep integral reals as integers, as printing does.
            if (normalise)
                normalisereal(e);
            putinteger(k, static_cast<int64_t>(x));
        } else {
            putnumber(k, rtox, x);
        }
        return;
    }
    case ET::COMPLEX:
    case ET::QUATERNION:
    case ET::OCTONION:
        hypercomplexkey(k, e);
        return;
    default:
        put(k, "??? ");
    }
}

void datakey(Key &k, point *p, int depth) {
    if (!p->data_pointer) {
        put(k, "$.");
        return;
    }
    element *e = elems(p);
    bool scalar = p->flags & ISSCALAR;
    bool mixed = p->flags & (COMPLEXED | STRUCTURED);
    if ((p->flags & HASASCII) && !mixed) {
        // Characters at the top level are the name they spell.
        if (depth)
            put(k, '\'');
        for (uint32_t i = 0; i < p->elements; i++)
            putcharacter(k, e[i].value.ascii);
        if (depth)
            put(k, '\'');
    } else {
        if (scalar)
            put(k, '`');
        else if (p->depth)
            put(k, '(');
        for (uint32_t i = 0; i < p->elements; i++)
            elementkey(k, e + i, depth, mixed);
        if (scalar)
            put(k, ")`");
        else if (p->depth)
            put(k, ')');
    }
    if (!scalar && p->rank > 1) {
        put(k, '[');
        for (int32_t i = 0; i < p->rank; i++) {
            put(k, '$');
            putinteger(k, p->shape_pointer ? p->shape_pointer[i].value.integer : 0);
        }
        put(k, ']');
    }
    if (p->flags & CONDITIONAL)
        put(k, p->flags & YES ? "?y" : "?n");
}

void namekey(Key &k, const char *prefix, const point *p) {
    put(k, prefix);
    if (p->name)
        put(k, p->name);
    put(k, ' ');
}

const char *sigil(uint16_t scope) {
    switch (scope) {
    case Op::SAIG:
        return "_";
    case Op::SAIL:
        return "$";
    case Op::SLIL:
        return ".";
    default:
        return "";
    }
}

int64_t localindex(const point *p) { return p->data_pointer ? elems(p)->value.integer + 1 : 0; }

// ---- the keys of remembered results ------------------------------------------
// RESULT remembers a function's result under a key of its arguments and of the
// function. Two calls whose results may differ must never share one, so this
// key tells what an address key leaves out: each element's type, form,
// attributes and exact bits, each value's shape and flags, each record's
// opcode, modifier and text, labels and comments included. Every number ends
// with a comma and every text stands behind its length, so no key begins
// another's and joined keys stay apart.

void exactnumber(Key &k, int64_t v) {
    putinteger(k, v);
    put(k, ',');
}

void exacttext(Key &k, const char *text, size_t n) {
    exactnumber(k, static_cast<int64_t>(n));
    for (size_t i = 0; i < n; i++)
        putcharacter(k, text[i]);
}

void exactreal(Key &k, double x) {
    int64_t bits;
    memcpy(&bits, &x, sizeof bits);
    exactnumber(k, bits);
}

void exactreals(Key &k, const double *parts, int n) {
    for (int i = 0; i < n; i++)
        exactreal(k, parts[i]);
}

void exactpoint(Key &k, const point *p);

void exactelement(Key &k, const element &e) {
    exactnumber(k, e.element_type);
    exactnumber(k, e.form);
    exactnumber(k, e.attributes);
    if (namedslot(&e))
        exacttext(k, e.name, e.name ? strlen(e.name) : 0);
    switch (e.element_type) {
    case ET::SUBARRAY:
        if (e.value.subarray)
            exactpoint(k, e.value.subarray);
        return;
    case ET::ASCII:
        putcharacter(k, e.value.ascii);
        return;
    case ET::UNICODE:
        exactnumber(k, e.value.unicode);
        return;
    case ET::INTEGER:
        exactnumber(k, e.value.integer);
        return;
    case ET::REAL:
        exactreal(k, e.value.real);
        return;
    case ET::COMPLEX:
        exactreals(k, e.value.complex_, 2);
        return;
    case ET::QUATERNION:
        exactreal(k, e.real);
        exactreals(k, e.value.quaternion, 3);
        return;
    case ET::OCTONION:
        if (e.value.octonion)
            exactreals(k, e.value.octonion, 8);
        return;
    // a file by its open's shared record: the same for every copy, closed or reopened
    case ET::FILE:
        exactnumber(k, reinterpret_cast<intptr_t>(e.value.file.stream));
        return;
    default:
        return;
    }
}

void exactpoint(Key &k, const point *p) {
    if (!nestingroom())
        return;
    put(k, '(');
    exactnumber(k, p->rank);
    // less the marks that running a function sets on it and on its values
    exactnumber(k, p->flags & ~(GLOBAL | GLOBALCHANGE | ISPROBABLE));
    switch (p->rank) {
    case Rank::OPERATOR:
        exactnumber(k, p->opcode);
        exactnumber(k, p->modifier);
        exactnumber(k, p->elements);
        exacttext(k, p->name ? p->name : "", p->name ? strlen(p->name) : 0);
        if (p->opcode == Op::NOOP && p->data_pointer)
            exacttext(k, static_cast<const char *>(p->data_pointer), p->elements);
        break;
    case Rank::FUNCTION:
        exactnumber(k, p->arguments);
        exactnumber(k, p->locals);
        if (auto *body = static_cast<const point *>(p->data_pointer))
            for (const point *r = body + 1; r->flags; r++)
                exactpoint(k, r);
        break;
    case Rank::VARIABLE:
    case Rank::ADDRESS:
    case Rank::LABEL:
        exactnumber(k, p->modifier);
        exacttext(k, p->name ? p->name : "", p->name ? strlen(p->name) : 0);
        break;
    case Rank::LOCALVARIABLE:
    case Rank::LOCALADDRESS:
        exactnumber(k, localindex(p));
        break;
    default:
        if (p->rank < 0)
            break;
        exactnumber(k, p->elements);
        for (int32_t i = 0; i < p->rank; i++)
            exactnumber(k, p->shape_pointer ? p->shape_pointer[i].value.integer : -1);
        if (const element *e = p->data_pointer ? elems(p) : nullptr)
            for (uint32_t i = 0; i < p->elements; i++)
                exactelement(k, e[i]);
        else
            put(k, '$');
    }
    put(k, ')');
}

} // namespace

int itox(char *text, int64_t v) {
    int n = 0;
    uint64_t m = static_cast<uint64_t>(v);
    if (v < 0) {
        text[n++] = '-';
        m = 0 - m;
    }
    int digits = 0;
    do {
        text[n++] = static_cast<char>('@' + (m & 0xF));
        m >>= 4;
    } while (m && ++digits < 16);
    text[n] = 0;
    return n;
}

int rtox(char *text, double x) {
    double a = std::fabs(x);
    if (a == 0 || !std::isfinite(a))
        return realtox(text, x);
    auto e = static_cast<int64_t>(static_cast<double>(static_cast<int64_t>(std::log(a))) / std::log(2.0));
    int n = itox(text, e);
    text[n++] = ':';
    if (x < 0)
        text[n++] = '-';
    // ldexp scales exactly, where a division by 2^(e+4) would overflow near the largest reals.
    double m = std::ldexp(a, -static_cast<int>(e + 4));
    for (int i = 0; i < 16; i++) {
        m *= 16;
        double d = std::trunc(m);
        text[n++] = static_cast<char>('@' + static_cast<int>(d));
        m -= d;
        if (m == 0)
            break;
    }
    text[n] = 0;
    return n;
}

int realtox(char *text, double x) {
    if (std::isnan(x)) {
        strcpy(text, "X");
        return 1;
    }
    if (std::isinf(x)) {
        strcpy(text, x > 0 ? "" : "-");
        return x > 0 ? 0 : 1;
    }
    if (integral(x))
        return itox(text, static_cast<int64_t>(x));
    return rtox(text, x);
}

int64_t TOAddr1(point *p, int depth, char **buffer, int64_t *size, int64_t position) {
    if (!nestingroom())
        return position;
    Key k{buffer, size, position};
    if (p->flags & ISEMPTY) {
        put(k, '.');
        return k.position;
    }
    switch (p->rank) {
    case Rank::LOCALVARIABLE:
        put(k, '&');
        putinteger(k, localindex(p));
        break;
    case Rank::LOCALADDRESS:
        put(k, "@&");
        putinteger(k, localindex(p));
        break;
    case Rank::ADDRESS:
    case Rank::LABEL:
        namekey(k, "@", p);
        break;
    case Rank::VARIABLE:
        namekey(k, sigil(p->modifier), p);
        break;
    case Rank::UNUSED:
        put(k, 'X');
        break;
    case Rank::INVALID:
        put(k, 'Y');
        break;
    case Rank::OPERATOR:
        operatorkey(k, p);
        break;
    case Rank::FUNCTION:
        functionkey(k, p, depth);
        break;
    default:
        datakey(k, p, depth);
    }
    return k.position;
}

int64_t resultkey1(const point *p, char **buffer, int64_t *size, int64_t position) {
    Key k{buffer, size, position};
    exactpoint(k, p);
    return k.position;
}

char *TOAddr(point *p, int depth) {
    int64_t size = PERELEMENT * p->elements;
    auto *buffer = static_cast<char *>(newblock(static_cast<size_t>(size)));
    const size_t mark = loose(buffer);
    int64_t length = TOAddr1(p, depth, &buffer, &size, 0);
    auto *key = static_cast<char *>(Reallocate(buffer, static_cast<size_t>(length + 1)));
    stored(mark);
    return key;
}

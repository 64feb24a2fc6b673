// The value printer: listing form for people, source form for the translator.
#include "disass.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "coprocessor.h"
#include "exception.h"
#include "globals.h"
#include "mathroutines.h"
#include "rebuild.h"
#include "symtab.h"
#include "values.h"
#include "wordtable.h"
#include "words.h"

namespace {

void blanks(FILE *s, int levels) {
    for (int i = 0; i < levels; i++)
        fputs("   ", s);
}

const char *text(const char *s) { return s ? s : ""; }

const char *opname(unsigned op) { return op < OPCODES ? wordtable[op].name : ""; }

// The bits of v, most significant first.
void bits(FILE *s, uint64_t v, int count) {
    for (int i = count - 1; i >= 0; i--)
        fputc((v >> i) & 1 ? '1' : '0', s);
}

// A NaN is read back only without a sign.
void number(FILE *s, double x, bool source) {
    if (source && std::isnan(x))
        fputs("NaN", s);
    else
        fprintf(s, "%.*lg", source ? 17 : 10, x);
}

bool integral(double x, double bound) { return !std::isnan(x) && std::fabs(x) <= bound && x == std::trunc(x); }

// A real in source form: a whole number within the integer range is written
// with a fraction, which the translator reads back as a real, not an integer.
void realnumber(FILE *s, double x, bool source) {
    number(s, x, source);
    if (source && integral(x, MAXINT))
        fputs(".0", s);
}

void setinteger(element &e, double x) {
    e.element_type = ET::INTEGER;
    e.value.integer = static_cast<int64_t>(x);
}

// The narrowing a listing makes in place: a whole real within the bound
// becomes an integer. A -0 is left as it is: as an integer it would lose its
// sign, and print otherwise the next time.
bool narrowable(double x, double bound) { return integral(x, bound) && !(x == 0 && std::signbit(x)); }

// ---- records --------------------------------------------------------------

const char *baresigil(uint16_t modifier) {
    switch (modifier) {
    case Op::SAIL:
        return "$";
    case Op::SAIG:
        return "_";
    case Op::SLIL:
        return ".";
    default:
        return "";
    }
}

void spacedsigil(FILE *s, uint16_t modifier) {
    const char *sigil = baresigil(modifier);
    if (*sigil)
        fprintf(s, " %s", sigil);
}

void scopetext(FILE *s, const point &p) {
    switch (p.modifier) {
    case Op::SLIL:
        fputs(" . LOCAL", s);
        break;
    case Op::SAIL:
        fputs(" . SAIL", s);
        break;
    case Op::SAIG:
        fputs(" . SAIG", s);
        [[fallthrough]];
    case Op::SGIG:
        fputs(p.flags & ISOPERATOR ? " . GLOBAL" : " .", s);
        break;
    default:
        break;
    }
}

long localindex(const point &p) { return static_cast<long>(elems(&p)[0].value.integer) + 1; }

// A name of letters, digits and underscores that begins with a letter (after
// a sigil also with an underscore): written bare, it reads back whole.
bool barename(const char *name, bool aftersigil) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name[0]) && !(aftersigil && name[0] == '_'))
        return false;
    for (const char *c = name + 1; *c; c++)
        if (!letter(*c) && !(*c >= '0' && *c <= '9') && *c != '_')
            return false;
    return true;
}

// A variable in source form: its sigil and its name, between the bytes 2 and
// 3 where bare they would not read back (with no sigil, a name spelt like a
// word would be read as that word). The translator made the name from either
// form, so it holds no byte 3 and, with no sigil, begins with none.
void sigilsource(FILE *s, const point &p) {
    const char *sigil = baresigil(p.modifier), *name = text(p.name);
    const bool bare = !*name || (*sigil ? barename(name, true) : barename(name, false) && !spellsword(name));
    fprintf(s, bare ? "%s%s" : "\002%s%s\003", sigil, name);
}

// The source form of an address, read back as the address of that very name.
void addresssource(FILE *s, const point &p) {
    if (*baresigil(p.modifier)) {
        fputs(" @", s);
        sigilsource(s, p);
    } else if (!p.name || barename(p.name[0] == '#' ? p.name + 1 : p.name, false)) { // after "@", "#CT" too
        fprintf(s, " @%s", text(p.name));
    } else {
        writeaddress(s, p.name);
    }
}

void namerecord(FILE *s, const point &p, int indent, bool top, bool source) {
    switch (p.rank) {
    case Rank::LOCALVARIABLE:
        fprintf(s, top ? " . STACK VARIABLE:\t&%ld" : " &%ld", localindex(p));
        break;
    case Rank::LOCALADDRESS:
        fprintf(s, top ? " . STACK ADDRESS:\t&%ld" : " @&%ld", localindex(p));
        break;
    case Rank::ADDRESS:
        if (source) {
            addresssource(s, p);
            break;
        }
        if (top) {
            scopetext(s, p);
            fputs(" ADDRESS:\t", s);
        } else {
            fputs(" @", s);
        }
        fprintf(s, "%s%s", baresigil(p.modifier), text(p.name));
        break;
    case Rank::VARIABLE:
        if (top) {
            scopetext(s, p);
            fputs(" VARIABLE:\t", s);
        } else {
            fputs("\n", s);
            blanks(s, indent);
        }
        if (source) {
            if (*baresigil(p.modifier))
                fputc(' ', s);
            sigilsource(s, p);
            break;
        }
        spacedsigil(s, p.modifier);
        fprintf(s, "%s", text(p.name));
        break;
    case Rank::LABEL:
        if (top) {
            fprintf(s, " . LABEL:\t\t%s", text(p.name));
        } else {
            fputs("\n", s);
            blanks(s, indent);
            fprintf(s, " @%s", text(p.name));
        }
        break;
    case Rank::UNUSED:
        fputs(" . Unused name!\n", s);
        break;
    case Rank::INVALID:
        fputs(" . Unused symbol!\n", s);
        break;
    }
}

constexpr uint16_t AFTERHEADER = 0xfffb; // the modifier of ?Y and ?N right after a function header

void operatorrecord(FILE *s, const point &p, int indent, bool top) {
    const char *word = p.name ? p.name : opname(p.opcode);
    switch (p.opcode) {
    case Op::PRINT:
        fprintf(s, top ? " . OPERATOR:\t\t%s\n" : " %s", word);
        return;
    case Op::JUMP:
    case Op::CHECK:
        if (top) {
            fprintf(s, " . OPERATOR:\t\t%s", word);
        } else {
            fprintf(s, " %s\n", word);
            blanks(s, indent);
        }
        return;
    case Op::OUTERPRODUCT:
    case Op::SCAN:
    case Op::SCANAXIS:
    case Op::SCANLASTAXIS:
    case Op::REDUCE:
    case Op::REDUCEAXIS:
    case Op::REDUCELASTAXIS:
    case Op::REDUCENWISE:
    case Op::REDUCENWISEAXIS:
    case Op::REDUCENWISELASTAXIS:
        if (top)
            fprintf(s, " . OPERATOR:\t\t%s", opname(p.modifier));
        break;
    case Op::IF_YES:
    case Op::IF_NO:
        if (p.modifier == AFTERHEADER)
            break;
        if (top) {
            if (p.elements)
                fprintf(s, " . OPERATOR:\t\t%s %s", opname(p.elements), opname(p.modifier));
            else
                fprintf(s, " . OPERATOR:\t\t%s", opname(p.modifier));
            break;
        }
        if (p.name) {
            fprintf(s, " %s", p.name);
        } else {
            if (p.elements)
                fprintf(s, " %s", opname(p.elements));
            fprintf(s, " %s", opname(p.modifier));
        }
        return;
    case Op::NOOP:
        if (p.data_pointer) { // a local label
            const char *label = static_cast<const char *>(p.data_pointer);
            if (top) {
                fprintf(s, " . LOCAL LABEL:\t%s", label);
            } else {
                fputs("\n ", s);
                blanks(s, indent - 1);
                fprintf(s, " %s", label);
            }
            return;
        }
        if (p.name && p.modifier == Op::CONTEXT) { // a comment
            fprintf(s, top ? " . COMMENT:\t\t%s" : " \"%s\"\n", p.name);
            return;
        }
        if (p.name) {
            fprintf(s, top ? " . OPERATOR:\t\t%s" : " %s\n", p.name);
            return;
        }
        break;
    default:
        break;
    }
    fprintf(s, top ? " . OPERATOR:\t\t%s" : " %s", word);
}

// A function's header line and body; the body is always in source form.
void function(const writer &w, const point &p, int indent) {
    static const char *const adicity[] = {" NILADIC", " MONADIC", " DYADIC", " TRIADIC"};
    FILE *s = w.stream;
    fputs("\n", s);
    blanks(s, indent);
    if (p.arguments < 0) {
        fprintf(s, " %s", p.name ? p.name : ":");
    } else {
        if (p.locals > 0)
            fprintf(s, " VARS %d", p.locals);
        if (p.arguments <= 3)
            fputs(adicity[p.arguments], s);
        else
            fprintf(s, " ARGS %d", p.arguments);
        fputs("\n", s);
        blanks(s, indent + 1);
    }
    if (auto *body = static_cast<point *>(p.data_pointer))
        for (point *r = body + 1; r->flags != 0; r++)
            disass(w.nested(true), "", r, indent + 1);
    if (p.flags & ISOPERATOR)
        fputs(" OPERATOR", s);
    fputs("\n", s);
    blanks(s, indent);
}

// ---- numbers ----------------------------------------------------------------

// The parts of a hypercomplex element as its text shows them: its components,
// or, tagged exactly POLAR, its magnitude and angles (in degrees with DEGREES,
// when an angle is shown), up to the last part that is not 0. `whole` keeps
// the letter that tells the type, so that the text reads back as a number of
// that type and not as one of a smaller type or a word.
struct shownparts {
    double c[8];
    int n;    // 2, 4 or 8
    int last; // the last part written
    bool polar, degrees;
};

shownparts partsof(const element &e, bool whole) {
    shownparts p{};
    p.n = loadnumber(e, p.c);
    p.polar = e.form == Form::POLAR;
    if (p.polar) {
        switch (p.n) {
        case 2:
            polarcomplex(p.c, p.c);
            break;
        case 4:
            polarquat(p.c, p.c);
            break;
        default:
            polarocto(p.c, p.c);
            break;
        }
    }
    p.last = p.n - 1;
    const int least = whole ? p.n / 2 : 0;
    while (p.last > least && p.c[p.last] == 0)
        p.last--;
    p.degrees = p.polar && p.last > 0 && (e.attributes & DEGREES);
    for (int k = 1; p.degrees && k <= p.last; k++)
        p.c[k] = degreesof(p.c[k], p.n == 2 ? anglerounding::divisor : anglerounding::reciprocal);
    return p;
}

// " ", the prefixes, then the parts joined by their letters.
void hypercomplex(FILE *s, const element &e, bool source, bool whole) {
    const shownparts p = partsof(e, whole);
    fputc(' ', s);
    if (source && e.form == Form::NUMBER)
        fputc('#', s);
    // The translator reads the prefixes in the order d, r; the listing keeps r, d.
    if (source && p.degrees)
        fputc('d', s);
    if (e.attributes & RPREFIX)
        fputc('r', s);
    if (!source && p.degrees)
        fputc('d', s);
    const char *letters = p.polar ? "pqrstuv" : "ijklmno";
    number(s, p.c[0], source);
    for (int k = 1; k <= p.last; k++) {
        fputc(letters[k - 1], s);
        number(s, p.c[k], source);
    }
}

// ---- data values --------------------------------------------------------------

struct elementwriter {
    const writer &call; // the value's writer
    FILE *s;
    bool source; // element texts in source form
    int nest;    // indent of nested values
    bool run;    // the last thing written was a character
};

// In a vector, binary digits would be read back as an integer, and a newline
// or a zero byte cannot stand between quotes as one element: the character is
// written as the one-character string the translator makes of it then.
void character(elementwriter &w, const element &e) {
    if (w.source) {
        char c = e.value.ascii;
        if (e.element_type == ET::UNICODE)
            fprintf(w.s, " '%X'", e.value.unicode);
        else if (c == 0)
            fputs(" '`0#00000000`'", w.s);
        else
            fprintf(w.s, " '%c'", c);
        return;
    }
    if (!w.run)
        fputc(' ', w.s);
    w.run = true;
    if (e.element_type == ET::UNICODE)
        fprintf(w.s, "%X", e.value.unicode);
    else
        fputc(e.value.ascii, w.s);
}

// A string inside a vector is written as one only where it is read back.
void subarray(elementwriter &w, const element &e) {
    point *sub = e.value.subarray;
    if (sub->flags & HASASCII) {
        disass(w.call.nested(true, w.call.readback()), "", sub, w.nest);
        w.run = true;
    } else if (w.source) {
        disass(w.call.nested(true, w.call.readback()), "", sub, w.nest);
    } else {
        disass(w.call.nested(false), " ", sub, w.nest);
        fputc(' ', w.s);
    }
}

void integer(elementwriter &w, const element &e) {
    if (w.source && e.form == Form::BINARY) {
        fputs(" 0#", w.s);
        bits(w.s, static_cast<uint64_t>(e.value.integer), 32);
    } else if (e.form == Form::BOOLEAN) {
        fputs(e.value.integer ? " T" : " F", w.s);
    } else {
        fprintf(w.s, " %ld", static_cast<long>(e.value.integer));
    }
}

void filename(FILE *s, const char *name, bool invector);

void writeelement(elementwriter &w, const element &e) {
    if (e.element_type == ET::ASCII || e.element_type == ET::UNICODE) {
        character(w, e);
        return;
    }
    w.run = false;
    bool nameable = e.element_type == ET::SUBARRAY || e.element_type == ET::INTEGER || e.element_type == ET::REAL ||
                    e.element_type == ET::COMPLEX;
    if (nameable && (e.attributes & NAMED)) {
        fprintf(w.s, " %s", text(e.name));
        return;
    }
    switch (e.element_type) {
    case ET::SUBARRAY:
        subarray(w, e);
        break;
    case ET::INTEGER:
        integer(w, e);
        break;
    case ET::REAL:
        fputc(' ', w.s);
        realnumber(w.s, e.value.real, w.source);
        break;
    case ET::COMPLEX:
    case ET::QUATERNION:
    case ET::OCTONION:
        hypercomplex(w.s, e, w.source, w.source && w.call.readback());
        break;
    case ET::FILE:
        if (w.source) {
            filename(w.s, text(e.name), true);
            break;
        }
        [[fallthrough]];
    default:
        fputs(" ???", w.s);
        break;
    }
}

// A row break for each running product of the extents that divides the
// element index. A product too large to hold divides no element index, and
// neither does the largest integer; products beyond the index divide none.
void rowbreaks(FILE *s, const point &p, uint32_t k) {
    if (k == 0 || !p.shape_pointer)
        return;
    int64_t product = 1;
    for (int d = 0; d < p.rank && product <= k; d++) {
        if (__builtin_mul_overflow(product, p.shape_pointer[d].value.integer, &product))
            product = INT64_MAX;
        if (product > 0 && k % product == 0)
            fputc('\n', s);
    }
}

void flushevery100(FILE *s, uint32_t k) {
    if ((k + 1) % 100 == 0)
        fflush(s);
}

// A character that source form writes in binary digits ("`0#...`").
bool inbinary(const element &e) {
    return e.element_type == ET::ASCII && (e.form == Form::BINARY || e.value.ascii == 0);
}

bool plainchar(const element &e, char c) { return e.element_type == ET::ASCII && !inbinary(e) && e.value.ascii == c; }

void binarycharacter(FILE *s, char c) {
    fputs("`0#", s);
    bits(s, static_cast<unsigned char>(c), 8);
    fputc('`', s);
}

// The characters of a string in source form: each reads back as itself.
void sourcetext(FILE *s, const element *e, uint32_t n, bool invector) {
    fputs(" '", s);
    for (uint32_t k = 0; k < n; k++) {
        if (e[k].element_type == ET::UNICODE) {
            fprintf(s, "%X", e[k].value.unicode);
        } else if (e[k].element_type == ET::ASCII) {
            char c = e[k].value.ascii;
            if (inbinary(e[k]) || opensbinary(e, k, n) || (k == 0 && invector && firstinbinary(e, n)))
                binarycharacter(s, c);
            else if (c == '\'')
                fputs("''", s); // read back as one quote
            else
                fputc(c, s);
        }
        flushevery100(s, k);
    }
    fputc('\'', s);
}

void charactervalue(const writer &w, const point &p, bool top) {
    FILE *s = w.stream;
    const bool source = w.source();
    element *e = elems(&p);
    if (w.readback() && p.rank == 1 && p.elements == 1 && quotable(e[0])) {
        // as a string, one character would be read back as a scalar
        fprintf(s, " ( '%c' )", e[0].value.ascii);
        return;
    }
    if (source) {
        sourcetext(s, e, p.elements, w.invector);
        return;
    }
    fputs(top ? "" : " ", s);
    for (uint32_t k = 0; k < p.elements; k++) {
        rowbreaks(s, p, k);
        if (e[k].element_type == ET::UNICODE)
            fprintf(s, "%X", e[k].value.unicode);
        else if (e[k].element_type == ET::ASCII)
            fputc(e[k].value.ascii, s);
        flushevery100(s, k);
    }
}

// A file value in source form is its name in quotes: read back, it is the
// name as a character value, which OPEN opens again.
void filename(FILE *s, const char *name, bool invector) {
    std::vector<element> chars(strlen(name));
    for (size_t k = 0; k < chars.size(); k++) {
        chars[k].element_type = ET::ASCII;
        chars[k].value.ascii = name[k];
    }
    sourcetext(s, chars.data(), static_cast<uint32_t>(chars.size()), invector);
}

void writeelements(elementwriter &w, const point &p) {
    // a listing narrows the whole reals of a mixed value; source text writes
    // every number as the type it holds, so that it reads back as it
    const bool narrows = !w.call.readback() && (p.flags & (COMPLEXED | STRUCTURED));
    element *e = elems(&p);
    for (uint32_t k = 0; k < p.elements; k++) {
        if (!w.source)
            rowbreaks(w.s, p, k);
        if (narrows)
            normalisereal(&e[k]);
        writeelement(w, e[k]);
        flushevery100(w.s, k);
        // A long listing of a value can be interrupted between its elements;
        // a file being written and an error report are written whole.
        if (!w.source && w.s == stdout)
            safepoint(w.call.print->on);
    }
}

void shapeandmarks(FILE *s, const point &p) {
    if (!(p.flags & ISSCALAR) && p.rank >= 2 && p.shape_pointer) {
        fputs(" [", s);
        for (int d = 0; d < p.rank; d++)
            fprintf(s, " %d", static_cast<int>(p.shape_pointer[d].value.integer));
        fputs(" ]", s);
    }
    if (p.flags & CONDITIONAL)
        fputs(p.flags & YES ? " IF_YES" : " IF_NO", s);
}

// The backquoted form reads its elements as those of the enclosed vector, so
// in source form the enclosed vector is written without parentheses of its own.
bool enclosesvector(const point &p) {
    const element &e = elems(&p)[0];
    return p.elements == 1 && e.element_type == ET::SUBARRAY && !(e.attributes & NAMED) && e.value.subarray->rank >= 1;
}

void elementsvalue(const writer &call, const point &p, int indent, bool top) {
    FILE *s = call.stream;
    const bool source = call.source();
    bool enclosed = (p.flags & ISSCALAR) && (p.flags & STRUCTURED);
    if (enclosed && source && enclosesvector(p)) {
        const point &inner = *elems(&p)[0].value.subarray;
        elementwriter w{call, s, true, indent + 1, false};
        fputs(" `(", s);
        writeelements(w, inner);
        fputs(" )`", s);
        shapeandmarks(s, inner);
        return;
    }
    // Otherwise an enclosed scalar's content is written as a top listing, whatever the mode.
    elementwriter w{call, s, source && !enclosed, enclosed ? 0 : indent + 1, false};
    if (enclosed)
        fputs(" `(", s);
    else if (!top && p.depth != 0)
        fputs(" (", s);
    writeelements(w, p);
    if (enclosed)
        fputs(" )`", s);
    else if (!top && p.depth != 0)
        fputs(" )", s);
}

// Returns false when the text ends without a flush.
bool datavalue(const writer &w, const point &p, int indent) {
    FILE *s = w.stream;
    const bool source = w.source();
    bool top = !source && indent == 0;
    if (p.rank == 0 && p.data_pointer) {
        element &e = elems(&p)[0];
        if (e.attributes & HIDDEN)
            return false;
        if (source && e.element_type == ET::FILE) {
            filename(s, text(e.name), w.invector);
            return false;
        }
        if (e.attributes & NAMED) {
            fprintf(s, " %s", text(e.name));
            return false;
        }
        if (!w.readback() && (p.flags & HASREAL) && e.element_type == ET::REAL && narrowable(e.value.real, MAXINT))
            setinteger(e, e.value.real);
    }
    if (!p.data_pointer) {
        fputs(top ? " ." : " #NIL", s);
        w.print->on = false;
        return false;
    }
    bool enclosed = (p.flags & ISSCALAR) && (p.flags & STRUCTURED);
    if ((p.flags & HASASCII) && !(p.flags & (COMPLEXED | STRUCTURED)))
        charactervalue(w, p, top);
    else
        elementsvalue(w, p, indent, top);
    if (!top || enclosed)
        shapeandmarks(s, p);
    return true;
}

// An empty value's literal; in a vector, and where what REST makes is met
// in a function's constant, the nearest literal a vector may hold.
void emptyliteral(FILE *s, const point &p, int indent, bool invector) {
    switch (emptykindof(p)) {
    case emptykind::chars:
        fputs(" ''", s);
        return;
    case emptykind::integers:
        fputs(" ()", s);
        return;
    case emptykind::nil:
    case emptykind::rest:
        if (!invector) {
            blanks(s, indent);
            fputs("#NIL\n", s);
            return;
        }
        break;
    case emptykind::shaped:
        break;
    }
    fputs(" ( 0 ) [", s);
    for (int d = 0; d < p.rank || d == 0; d++)
        fprintf(s, " %d", p.shape_pointer && d < p.rank ? static_cast<int>(p.shape_pointer[d].value.integer) : 0);
    fputs(" ]", s);
}

} // namespace

void sourceelement(const writer &call, const element &e) {
    elementwriter w{call, call.stream, true, 0, false};
    writeelement(w, e);
}

void sourcestring(FILE *s, const element *e, uint32_t n) { sourcetext(s, e, n, false); }

bool polarreadsback(const element &e) {
    if (e.form != Form::POLAR || e.element_type < ET::COMPLEX || e.element_type > ET::OCTONION)
        return true;
    double &flopcount = from_coprocessor[thisprocessor].opflops; // a check of the text, not a word's work
    const double counted = flopcount;
    shownparts p = partsof(e, true);
    polarliteral(p.c, p.n, p.degrees); // 17 digits read back as the very doubles
    double c[8];
    loadnumber(e, c);
    flopcount = counted;
    for (int k = 0; k < p.n; k++)
        if (p.c[k] != c[k] && !(std::isnan(p.c[k]) && std::isnan(c[k])))
            return false;
    return true;
}

emptykind emptykindof(const point &p) {
    const uint32_t types = p.flags & HASTYPES;
    if (p.rank == 1 && p.depth == 1 && types == HASASCII)
        return emptykind::chars;
    if (p.rank == 1 && p.depth == 1 && types == HASINTEGER)
        return emptykind::integers;
    if (p.rank == 1 && p.depth == 0 && types == 0)
        return emptykind::nil;
    bool zeros = true;
    for (int32_t d = 0; d < p.rank && p.shape_pointer; d++)
        zeros = zeros && p.shape_pointer[d].value.integer == 0;
    return p.rank == 0 || (p.depth == 0 && zeros) ? emptykind::rest : emptykind::shaped;
}

// Inside a vector, a string whose text begins with one character and a quote
// would be read back as a character element: its first character is written
// in binary digits then, and so is a first quote.
bool firstinbinary(const element *e, uint32_t n) {
    if (e[0].element_type != ET::ASCII || inbinary(e[0]) || e[0].value.ascii == '\n')
        return false;
    return e[0].value.ascii == '\'' || n == 1 || plainchar(e[1], '\'');
}

bool opensbinary(const element *e, uint32_t k, uint32_t n) {
    if (k + 2 >= n || !plainchar(e[k], '`') || !plainchar(e[k + 1], '0') || !plainchar(e[k + 2], '#'))
        return false;
    uint32_t i = k + 3;
    while (i < n && (plainchar(e[i], '0') || plainchar(e[i], '1') || plainchar(e[i], '|')))
        i++;
    return i > k + 3 && i < n && (inbinary(e[i]) || plainchar(e[i], '`'));
}

bool quotable(const element &e) { return e.element_type == ET::ASCII && !inbinary(e) && e.value.ascii != '\n'; }

// Strictly below the integer bound, unlike a printed scalar, which may reach it.
bool normalisereal(element *e) {
    if (e->element_type != ET::REAL || !narrowable(e->value.real, MAXINT - 1))
        return false;
    setinteger(*e, e->value.real);
    return true;
}

void disass(const writer &w, const char *prefix, point *p, int indent) {
    if (!nestingroom()) // a nested value one level too deep for the C stack
        return;
    FILE *stream = w.stream;
    const point pt = *p; // the caller's point stays as it is; only its elements may be rewritten
    const bool source = w.source();
    bool top = !source && indent == 0;
    fprintf(stream, "%s", prefix);
    if (pt.flags & ISEMPTY) {
        if (top) {
            fputs(".\n", stream);
        } else if (w.readback()) { // the text that rebuilds its shape and type
            if (indent != 0 || emptykindof(pt) != emptykind::rest || !rebuildvalue(w, pt))
                emptyliteral(stream, pt, indent, w.invector);
        } else {
            blanks(stream, indent);
            fputs("#NIL\n", stream);
        }
        w.print->on = false;
        return;
    }
    switch (pt.rank) {
    case Rank::LOCALVARIABLE:
    case Rank::LOCALADDRESS:
    case Rank::ADDRESS:
    case Rank::VARIABLE:
    case Rank::LABEL:
    case Rank::UNUSED:
    case Rank::INVALID:
        namerecord(stream, pt, indent, top, source);
        break;
    case Rank::OPERATOR:
        operatorrecord(stream, pt, indent, top);
        break;
    case Rank::FUNCTION:
        function(w, pt, indent);
        break;
    default:
        // rebuilding words are for the translator, never in a text for people
        if (w.readback() && indent == 0 && rebuildvalue(w, pt))
            return;
        if (!datavalue(w, pt, indent))
            return;
        break;
    }
    fflush(stream);
}

void print(FILE *stream, textform form, const char *prefix, point *p) {
    printing here;
    try {
        disass(writer{stream, form, &here}, prefix, p, 0);
    } catch (abandonedinput &given) {
        given.printing = here.on;
        throw;
    }
}

void dump(FILE *stream, const char *title, point *p) { print(stream, textform::listing, title, p); }

void dumpstack(FILE *stream, point *first, point *last) {
    int inunit = 0;
    for (point *p = first; p <= last; p++) {
        print(stream, textform::source, "", p);
        fputs("\n", stream);
        if (++inunit == SAVEDPERUNIT && p < last) {
            fputs(".\n", stream);
            inunit = 0;
        }
    }
    fputs(".\n", stream);
}

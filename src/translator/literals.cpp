// The literals of a unit: the records that numbers, named constants, strings,
// vectors and their shapes are built in as the scanner reads them. A literal
// nested in a vector opens a level of the translator's returnstack.
#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "exception.h"
#include "globals.h"
#include "literals.h"
#include "mathroutines.h"
#include "structural.h"
#include "translator.h"

namespace {

point *lit;     // the record the next element of a literal goes to
point toplevel; // the top-level literal being built; empty when none is
// The records, by level (0 the top-level one), that are backquoted
// one-element forms: each closes with the vector it encloses.
std::bitset<LITERALLEVELS + 1> backquoted;
int refused;    // nested levels a bound kept from opening, still unclosed
bool skipshape; // the shape being read belongs to such a level

enum class Named { REAL, CIRCLE, TRUTH };
struct namedvalue {
    const char *spelling;
    Named kind;
    double value;
};
constexpr namedvalue namedvalues[] = {
    {"#PI", Named::REAL, 3.141592653589793},
    {"#pi", Named::REAL, 3.141592653589793},
    {"#2PI", Named::REAL, 6.283185307179586},
    {"#2pi", Named::REAL, 6.283185307179586},
    {"#PI_2", Named::REAL, 1.5707963267948966},
    {"#pi_2", Named::REAL, 1.5707963267948966},
    {"#PI_4", Named::REAL, 0.7853981633974483},
    {"#pi_4", Named::REAL, 0.7853981633974483},
    {"#1_PI", Named::REAL, 0.3183098861837907},
    {"#1_pi", Named::REAL, 0.3183098861837907},
    {"#2_PI", Named::REAL, 0.6366197723675814},
    {"#2_pi", Named::REAL, 0.6366197723675814},
    {"#2_SQRTPI", Named::REAL, 1.1283791670955126},
    {"#2_SQRTpi", Named::REAL, 1.1283791670955126},
    {"#SQRT2", Named::REAL, 1.4142135623730951},
    {"#SQRT3", Named::REAL, 1.7320508075688772},
    {"#1_SQRT2", Named::REAL, 0.7071067811865476},
    {"#SQRT1_2", Named::REAL, 0.7071067811865476},
    {"#E", Named::REAL, 2.718281828459045},
    {"#e", Named::REAL, 2.718281828459045},
    {"#EULER", Named::REAL, 2.718281828459045},
    {"#NAPIER", Named::REAL, 2.718281828459045},
    {"#LOG2E", Named::REAL, 1.4426950408889634},
    {"#LOG2e", Named::REAL, 1.4426950408889634},
    {"#LOG10E", Named::REAL, 0.4342944819032518},
    {"#LOG10e", Named::REAL, 0.4342944819032518},
    {"#LN2", Named::REAL, 0.6931471805599453},
    {"#LOGE2", Named::REAL, 0.6931471805599453},
    {"#LOGe2", Named::REAL, 0.6931471805599453},
    {"#LN10", Named::REAL, 2.302585092994046},
    {"#LOGE10", Named::REAL, 2.302585092994046},
    {"#LOGe10", Named::REAL, 2.302585092994046},
    {"#ATANH", Named::CIRCLE, -7},
    {"#ACOSH", Named::CIRCLE, -6},
    {"#ASINH", Named::CIRCLE, -5},
    {"#SQRTX2m1", Named::CIRCLE, -4},
    {"#ATAN", Named::CIRCLE, -3},
    {"#ACOS", Named::CIRCLE, -2},
    {"#ASIN", Named::CIRCLE, -1},
    {"#SQRT1mX2", Named::CIRCLE, 0},
    {"#END", Named::CIRCLE, 0},
    {"#SIN", Named::CIRCLE, 1},
    {"#COS", Named::CIRCLE, 2},
    {"#TAN", Named::CIRCLE, 3},
    {"#SQRTX2p1", Named::CIRCLE, 4},
    {"#SINH", Named::CIRCLE, 5},
    {"#COSH", Named::CIRCLE, 6},
    {"#TANH", Named::CIRCLE, 7},
    {"F", Named::TRUTH, 0},
    {"#F", Named::TRUTH, 0},
    {"#FALSE", Named::TRUTH, 0},
    {"T", Named::TRUTH, 1},
    {"#T", Named::TRUTH, 1},
    {"#TRUE", Named::TRUTH, 1},
};

// A fresh vector literal record: rank 1, extent 0, no elements yet. The
// record is not touched before its shape is had.
void startvector(point *p, uint32_t flags) {
    element *shape = newelements(1);
    shape->element_type = ET::INTEGER;
    shape->form = Form::NUMBER;
    *p = point{};
    p->rank = 1;
    p->flags = flags;
    p->shape_pointer = shape;
    p->depth = 1;
    p->last = -1;
}

// The top-level literal starts afresh; what a rule that failed part way left
// of one goes first.
void freshtoplevel() {
    if (toplevel.data_pointer || toplevel.shape_pointer)
        dereferencepoint(&toplevel);
    toplevel = point{};
}

// Room for one more element, had before anything changes.
void roomforone(point *record) {
    record->data_pointer = Extend(record->data_pointer, (record->elements + 1) * sizeof(element));
}

// Grows the vector literal by one element; a type it holds beside another
// makes it COMPLEXED.
element *addelement(point *record, uint32_t has) {
    if (has) {
        if (record->flags & (HASTYPES | HASFILE) & ~has)
            record->flags |= COMPLEXED;
        record->flags |= has;
    }
    uint32_t n = record->elements + 1;
    record->data_pointer = Extend(record->data_pointer, n * sizeof(element));
    record->elements = n;
    record->last++;
    record->shape_pointer->value.integer++;
    return &elems(record)[n - 1];
}

// A literal's elements are complete: its block gives back the room it grew by.
void fitelements(point *record) {
    if (record->data_pointer && header(record->data_pointer)->size > record->elements * sizeof(element))
        record->data_pointer = Reallocate(record->data_pointer, record->elements * sizeof(element));
}

// The element a literal fills: that of a fresh scalar record at top level,
// the next element of the open vector inside one.
element *literal(int32_t type, uint32_t has, uint16_t form, uint16_t attributes, const char *name = nullptr) {
    element *e;
    if (scanstate() == Scan::top) {
        freshtoplevel();
        if (name)
            named_constant(&toplevel, type, form, attributes, name);
        else
            constant(&toplevel, type);
        toplevel.flags = ISSCALAR | has;
        e = elems(&toplevel);
    } else if (name) {
        named_vector_constant(lit, has, type, form, attributes, name);
        e = &elems(lit)[lit->elements - 1];
    } else {
        e = addelement(lit, has);
        e->element_type = type;
    }
    e->form = form;
    e->attributes = attributes;
    return e;
}

// The top-level literal is complete: into the area, or dropped after 807.
void storeliteral() {
    if (!storerecord(toplevel))
        dereferencepoint(&toplevel);
    toplevel = point{};
}

// A scalar literal written at top level is complete as soon as it is read.
void scalardone() {
    if (scanstate() == Scan::top)
        storeliteral();
}

// Every record a closing level goes into gets its room first, so that no
// level is given up before what it goes into can hold it: the record around
// it and, when that one is a backquoted form, the record around that too.
void roomforclose() {
    for (int level = subvector - 1, at = pcsp - 1;; level--, at--) {
        roomforone(returnstack[at].pc);
        if (!backquoted[level] || level == 0)
            return;
    }
}

// The inner record is complete: it becomes a subarray element of the record
// around it.
void closelevel() {
    roomforclose();
    pcsp--;
    subvector--;
    point *nested = returnstack[pcsp].start;
    lit = returnstack[pcsp].pc;
    element *e = addelement(lit, 0);
    e->element_type = ET::SUBARRAY;
    e->value.subarray = nested;
    // a level deeper than the deepest level it holds, as every value is
    lit->depth = static_cast<int16_t>(std::max<int32_t>(lit->depth, nesteddepth(*nested)));
    if (backquoted[subvector]) {
        backquoted[subvector] = false;
        if (subvector > 0) {
            closelevel();
            return;
        }
        storeliteral();
        scanenter(Scan::top);
    } else {
        scanenter(Scan::vector);
    }
}

// Binary digits, most significant first; leading zeros do not count
// against the limit.
uint64_t binaryvalue(const char *digits, size_t n, size_t limit, int warning) {
    for (; n > 0 && *digits == '0'; n--)
        digits++;
    if (n > limit) {
        exception(warning, nullptr, nullptr);
        n = limit;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; i++)
        v = v << 1 | (digits[i] == '1');
    return v;
}

// Splits a hypercomplex text at its separator letters: the first part is
// component 0, the part after letters[k] component k + 1; missing ones are 0.
// The parts are read as reals, so the letters of Inf and NaN never separate.
void components(const char *text, const char *letters, double *c, int n) {
    std::fill(c, c + n, 0.0);
    char *end;
    c[0] = strtod(text, &end);
    for (const char *p = end; *p;) {
        const char *l = strchr(letters, *p);
        if (!l)
            break;
        c[l - letters + 1] = strtod(p + 1, &end);
        if (end == p + 1)
            break;
        p = end;
    }
}

// A quaternion's four components lie together: the real part in the name
// slot, then the three of the value.
double *quaternionparts(element *e) { return &e->real; }

void setcomponents(element *e, int32_t type, const double *c) {
    switch (type) {
    case ET::COMPLEX:
        std::copy(c, c + 2, e->value.complex_);
        break;
    case ET::QUATERNION:
        std::copy(c, c + 4, quaternionparts(e));
        break;
    default:
        e->value.octonion = static_cast<double *>(newblock(8 * sizeof(double)));
        std::copy(c, c + 8, e->value.octonion);
        break;
    }
}

} // namespace

void nilliteral() {
    freshtoplevel();
    startvector(&toplevel, ISVECTOR | ISEMPTY);
    toplevel.depth = 0;
    toplevel.last = 0;
    storeliteral();
}

void namedliteral(const char *text) {
    bool minus = text[0] == '-';
    const char *spelling = text + minus;
    const namedvalue *v = std::find_if(std::begin(namedvalues), std::end(namedvalues),
                                       [spelling](const namedvalue &n) { return !strcmp(n.spelling, spelling); });
    double value = minus ? -v->value : v->value;
    switch (v->kind) {
    case Named::REAL:
        literal(ET::REAL, HASREAL, Form::NUMBER, NAMED, text)->value.real = value;
        break;
    case Named::CIRCLE:
        literal(ET::INTEGER, HASINTEGER, Form::CIRCLE, NAMED, text)->value.integer = static_cast<int64_t>(value);
        break;
    case Named::TRUTH:
        literal(ET::INTEGER, HASINTEGER, Form::BOOLEAN, NAMED, text)->value.integer = static_cast<int64_t>(value);
        break;
    }
    scalardone();
}

// "0#" and binary digits: up to 8 digits written make a character at top
// level; inside a vector, and from 9 digits on, an integer.
void binarynumber(const char *text) {
    const char *digits = text + 2;
    uint64_t v = binaryvalue(digits, strlen(digits), 32, 809);
    if (scanstate() == Scan::top && strlen(digits) <= 8)
        literal(ET::ASCII, HASASCII, Form::BINARY, 0)->value.ascii = static_cast<char>(v & 0xFF);
    else
        literal(ET::INTEGER, HASINTEGER, Form::BINARY, 0)->value.integer = static_cast<int64_t>(v);
    scalardone();
}

// A character written in binary digits between backquotes.
void binarycharacter(const char *text, size_t length) {
    char c = static_cast<char>(binaryvalue(text + 3, length - 4, 8, 810));
    if (scanstate() == Scan::string) {
        addcharacter(c, Form::BINARY);
        return;
    }
    literal(ET::ASCII, HASASCII, Form::BINARY, 0)->value.ascii = c;
    scalardone();
}

// Whole numbers within 2147483647 in magnitude are integers, the rest reals.
void integer(char *text) {
    fixsign(text);
    double v = strtod(text, nullptr);
    if (std::fabs(v) <= MAXINT)
        literal(ET::INTEGER, HASINTEGER, Form::NUMBER, 0)->value.integer = static_cast<int64_t>(v);
    else
        literal(ET::REAL, HASREAL, Form::NUMBER, 0)->value.real = v;
    scalardone();
}

void real(char *text) {
    fixsign(text);
    literal(ET::REAL, HASREAL, Form::NUMBER, 0)->value.real = strtod(text, nullptr);
    scalardone();
}

// Cartesian parts: "#" makes the form NUMBER, "r" only marks the display.
void hypercomplex(char *written, int32_t type, const char *letters) {
    fixsign(written);
    const char *text = written;
    uint16_t form = Form::CARTESIAN, attributes = 0;
    if (*text == '#') {
        form = Form::NUMBER;
        text++;
    }
    if (*text == 'r') {
        attributes = RPREFIX;
        text++;
    }
    double c[8];
    components(text, letters, c, static_cast<int>(strlen(letters)) + 1);
    setcomponents(literal(type, hasbit(type), form, attributes), type, c);
    scalardone();
}

// A magnitude and angles, kept as cartesian components of form POLAR; "d"
// gives the angles in degrees, "r" only marks the display.
void polar(char *written, int32_t type, const char *letters) {
    fixsign(written);
    const char *text = written;
    uint16_t attributes = 0;
    if (*text == 'd') {
        attributes |= DEGREES;
        text++;
    }
    if (*text == 'r') {
        attributes |= RPREFIX;
        text++;
    }
    int n = static_cast<int>(strlen(letters)) + 1;
    double c[8];
    components(text, letters, c, n);
    polarliteral(c, n, attributes & DEGREES);
    setcomponents(literal(type, hasbit(type), Form::POLAR, attributes), type, c);
    scalardone();
}

// A nested level's record, made ahead by the rules that open two levels at
// once, so that storage fails, if it must, before either has opened.
static point *spare;

// A fresh record for a nested level: nothing holds it yet.
static point *levelrecord() {
    auto *p = static_cast<point *>(newblock(sizeof(point)));
    const size_t mark = loose(p);
    startvector(p, ISVECTOR);
    stored(mark);
    return p;
}

void makespare() {
    if (!spare)
        spare = levelrecord();
}

static void dropspare() {
    if (!spare)
        return;
    dereferencepoint(spare);
    void *block = spare;
    release(block);
    spare = nullptr;
}

// "(" or "'" at top level; the backquoted form is a one-element record whose
// element is the vector that opens with it.
void openvector(bool backquote) {
    if (backquote)
        makespare();
    freshtoplevel();
    startvector(&toplevel, ISVECTOR);
    lit = &toplevel;
    backquoted.reset();
    scanenter(Scan::vector);
    if (backquote)
        openbackquoted();
}

// At a bound no level opens: 807, and what the level holds goes to the
// record around it.
static bool levelbound() {
    if (pcsp < LEVELS && subvector < LITERALLEVELS)
        return false;
    storagefull();
    refused++;
    return true;
}

// The level of record p opens inside the record being built.
static void openlevel(point *p, uint32_t enclosing) {
    returnstack[pcsp] = {lit, pctop, funcvars, scope, p};
    pcsp++;
    subvector++;
    lit->flags |= enclosing;
    lit = p;
}

// The record being opened is the backquoted one-element form: the vector
// that it holds opens with it, in the record its rule made ahead. Where no
// level may open, it is that vector.
void openbackquoted() {
    lit->flags = ISSCALAR;
    backquoted[subvector] = true;
    if (levelbound()) {
        refused--;
        backquoted[subvector] = false;
        lit->flags = ISVECTOR;
        return;
    }
    openlevel(spare, ISSTRUCTURE | STRUCTURED);
    spare = nullptr;
}

// Opens a literal nested in the record being built.
bool opennested(uint32_t enclosing) {
    if (levelbound())
        return false;
    openlevel(levelrecord(), enclosing);
    return true;
}

// A vector's elements are complete: no element leaves it empty, one marks it.
static void finishvector() {
    fitelements(lit);
    if (lit->elements == 0) {
        lit->flags |= ISEMPTY | HASINTEGER;
        lit->last = 0;
    } else if (lit->elements == 1) {
        if (!(lit->flags & ISSCALAR))
            lit->flags |= ISONEELEMENT;
        lit->last = 1;
    }
}

// A string's characters are complete: none leaves it empty, and one makes it
// a scalar unless a shape follows.
static void finishstring(bool shaped) {
    fitelements(lit);
    lit->flags |= HASASCII;
    if (lit->elements == 0) {
        lit->flags |= ISEMPTY;
        lit->last = 0;
    } else if (lit->elements == 1 && !shaped) {
        releasefield(lit->shape_pointer);
        lit->flags = (lit->flags & ~ISVECTOR) | ISSCALAR;
        lit->rank = 0;
        lit->depth = 0;
        lit->last = 0;
    }
}

// The literal being built is complete: an element of the one around it, or
// the top-level record. True when it was the top-level record.
static bool closeliteral() {
    if (subvector > 0) {
        closelevel();
        return false;
    }
    storeliteral();
    scanenter(Scan::top);
    return true;
}

// ")": true when it completed the top-level record.
bool closevector() {
    if (refused) {
        refused--;
        return false;
    }
    finishvector();
    return closeliteral();
}

// The closing "'".
void closestring() {
    if (refused) {
        refused--;
        scanenter(Scan::vector);
        return;
    }
    finishstring(false);
    closeliteral();
}

// The extents written in the brackets after a literal, gathered apart from
// it: a shape that is refused leaves the literal as it is without one.
namespace {
element *extents; // a counted block of `extentcount` integers, null before the first
uint32_t extentcount;
bool extentrefused; // an extent had no value (1100): the shape is refused
bool shapedstring;  // the literal that takes the shape is a string
// The extents handed to reshape, which takes their block over: kept here, so
// that storage failing while it works leaves their block to be dropped.
point shapegiven;
} // namespace

static void dropextents() {
    releasefield(extents);
    extents = nullptr;
    extentcount = 0;
    extentrefused = false;
}

// A string or vector closed by "[": its extents follow.
void shapedclose() {
    if (refused) {
        skipshape = true;
        scanenter(Scan::subshape);
        return;
    }
    shapedstring = scanstate() == Scan::string;
    if (shapedstring)
        finishstring(true);
    else
        finishvector();
    dropextents();
    scanenter(subvector > 0 ? Scan::subshape : Scan::topshape);
}

void addcharacter(char c, uint16_t form) {
    element *e = addelement(lit, HASASCII);
    e->element_type = ET::ASCII;
    e->form = form;
    e->value.ascii = c;
}

// One extent; one beyond 2147483647 in magnitude has no value and refuses the shape.
void extent(char *text) {
    fixsign(text);
    double v = strtod(text, nullptr);
    if (skipshape)
        return;
    if (!(std::fabs(v) <= MAXINT)) {
        exception(1100, nullptr, nullptr);
        extentrefused = true;
        return;
    }
    extents = static_cast<element *>(Extend(extents, (size_t{extentcount} + 1) * sizeof(element)));
    element *e = &extents[extentcount++];
    e->element_type = ET::INTEGER;
    e->form = Form::NUMBER;
    e->value.integer = static_cast<int64_t>(v);
}

// "]": the record takes the shape of its extents; reshape takes their block
// over as the record's shape. A refused shape leaves the record as it would be
// without one, so that its shape fits its elements.
void endshape() {
    if (skipshape) {
        skipshape = false;
        refused--;
        scanenter(Scan::vector);
        return;
    }
    point &shape = shapegiven;
    shape = point{};
    shape.rank = 1;
    shape.elements = extentcount;
    shape.data_pointer = extents;
    shape.flags = extents ? HASINTEGER : ISEMPTY;
    bool refusedshape = extentrefused;
    extents = nullptr;
    dropextents();
    if (refusedshape || reshape(lit, &shape, lit) != 0) {
        release(shape.data_pointer);
        if (shapedstring)
            finishstring(false);
    }
    shape = point{};
    closeliteral();
}

// Drops a literal left open by the end of the input or an abandoned unit,
// with every level nested in it.
void dropliteral() {
    while (subvector > 0) {
        pcsp--;
        subvector--;
        point *nested = returnstack[pcsp].start;
        dereferencepoint(nested);
        void *block = nested;
        release(block);
    }
    freshtoplevel();
    dropspare();
    lit = nullptr;
    refused = 0;
    skipshape = false;
    dropextents();
    dereferencepoint(&shapegiven);
    shapegiven = point{};
    backquoted.reset();
}

// The closers the literal being built still waits for: one a level, a
// backquoted form closing with the vector it holds, and one for each level a
// bound kept from opening.
int literalclosers() {
    int n = subvector + 1 + refused;
    for (int level = 0; level < subvector; level++)
        n -= backquoted[level];
    return n;
}

// The name a named constant shows: one permanent counted string per spelling,
// which no release frees, so that a constant's name needs no owner wherever
// its element is copied (the walkers pass over the elements of plain vectors).
// The map lives to the very end; it is made outside any static
// initialisation, which a failure in it would leave half done.
static std::map<std::string, char *, std::less<>> *constantnames;

static char *constantname(const char *text) {
    if (!constantnames)
        constantnames = new std::map<std::string, char *, std::less<>>;
    auto &names = *constantnames;
    auto it = names.find(text);
    if (it == names.end())
        it = names.emplace(text, nullptr).first;
    if (!it->second) { // also after the storage for it could not be had
        it->second = stringdup(text);
        header(it->second)->refcount = -1;
    }
    return it->second;
}

void named_vector_constant(point *record, uint32_t has, int32_t element_type, uint16_t form, uint16_t attributes,
                           const char *text) {
    char *name = constantname(text);
    element *e = addelement(record, has);
    e->element_type = element_type;
    e->form = form;
    e->attributes = attributes;
    e->name = name;
}

void constant(point *record, int32_t element_type) {
    element *e = newelements(1);
    e->element_type = element_type;
    e->form = Form::NUMBER;
    record->rank = 0;
    record->shape_pointer = nullptr;
    record->depth = 0;
    record->elements = 1;
    record->first = 0;
    record->last = 0;
    record->data_pointer = e;
}

void named_constant(point *record, int32_t element_type, uint16_t form, uint16_t attributes, const char *text) {
    char *name = constantname(text);
    constant(record, element_type);
    element *e = elems(record);
    e->form = form;
    e->attributes = attributes;
    e->name = name;
}

void markinout() { lit->flags |= INOUT; }

bool backquotedform() { return backquoted[0]; }

void fixsign(char *text) {
    for (char *c = text; *c; c++)
        if (static_cast<unsigned char>(*c) == 0xAF)
            *c = '-';
}

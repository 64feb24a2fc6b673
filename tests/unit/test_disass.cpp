// The value printer: listing and source form of values and records built by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "disass.h"
#include "elements.h"
#include "exception.h"
#include "opcodenames.h"

namespace {

// Every block a test builds, freed when the test ends (the printer allocates nothing).
std::vector<void *> arena;

// Records a test-made block in `arena` and returns it unchanged, so an allocation can be wrapped
// in place; Printer::TearDown frees everything recorded.
template <class T> T *own(T *block) {
    arena.push_back(block);
    return block;
}

// A copy of `s` that the arena frees when the test ends.
char *str(const char *s) { return own(stringdup(s)); }

// An element of a type the shared builders leave out (elements.h).
element el(int32_t type, uint16_t form = Form::NUMBER, uint16_t attributes = 0) {
    // Zero-initialised, so every field but the type is zero before withform sets the form and
    // attributes.
    element e{};
    e.element_type = type;
    return withform(e, form, attributes);
}

// The shared builders in short, with the forms the printer tells apart.
element I(int64_t v, uint16_t form = Form::NUMBER) { return withform(integer(v), form); }
// Like I, the real builder takes the NUMBER form unless the test gives another.
element R(double v, uint16_t form = Form::NUMBER) { return withform(real(v), form); }
element A(char c, uint16_t form = 0) { return ascii(c, form); }
element U(uint16_t code) { return unicode(code); }
// Complex and hypercomplex builders default to the CARTESIAN form; attributes such as RPREFIX or
// DEGREES change how the printer writes them.
element C(double re, double im, uint16_t form = Form::CARTESIAN, uint16_t attributes = 0) {
    return cmplx(re, im, form, attributes);
}
element Q(std::array<double, 4> c, uint16_t form = Form::CARTESIAN, uint16_t attributes = 0) {
    return withform(quat(c[0], c[1], c[2], c[3]), form, attributes);
}
element O(std::array<double, 8> c, uint16_t form = Form::CARTESIAN, uint16_t attributes = 0) {
    // The octonion value is a pointer to eight doubles: the 64 bytes of `c` are copied there, and
    // the block goes to the arena.
    element e = withform(octo({}), form, attributes);
    memcpy(own(e.value.octonion), c.data(), sizeof c);
    return e;
}
// A named element whose name the test owns.
element N(element e, const char *name) {
    // The name block is handed to the arena, so it is freed when the test ends.
    e = named(e, name);
    own(e.name);
    return e;
}

element sub(const point &p) {
    // A SUBARRAY element whose value points to a new point block holding a copy of `p`. The copy
    // shares p's data and shape blocks, which stay in the arena.
    element e = el(ET::SUBARRAY, 0);
    e.value.subarray = static_cast<point *>(own(newblock(sizeof(point))));
    *e.value.subarray = p;
    return e;
}

// A data point with the flags and depth the translator would give it.
point value(std::vector<int64_t> shape, std::vector<element> es) {
    // Rank is the number of extents: 0 is a scalar, 1 a vector, more an array.
    point p{};
    p.rank = static_cast<int32_t>(shape.size());
    p.flags = p.rank == 0 ? ISSCALAR : p.rank == 1 ? ISVECTOR : ISARRAY;
    p.elements = static_cast<uint32_t>(es.size());
    p.last = p.elements - 1;
    int16_t deepest = 0;
    uint32_t types = 0;
    // Collects flags from the elements: STRUCTURED and the greatest inner depth for subarrays,
    // HASFILE for files, and the HAS flag of each type from ASCII to OCTONION.
    for (const element &e : es) {
        if (e.element_type == ET::SUBARRAY) {
            p.flags |= STRUCTURED;
            deepest = std::max<int16_t>(deepest, e.value.subarray->depth);
        } else if (e.element_type == ET::FILE) {
            types |= HASFILE;
        } else if (e.element_type >= ET::ASCII && e.element_type <= ET::OCTONION) {
            types |= hasbit(e.element_type);
        }
    }
    p.flags |= types;
    // COMPLEXED needs more than one element and more than one type flag; vec({I(1), A('a')}) gets
    // it, vec({I(1), I(2)}) does not.
    if (es.size() > 1 && __builtin_popcount(types) > 1)
        p.flags |= COMPLEXED;
    // A vector of plain elements has depth 1. vec({sub(iota({2}))}) has depth 2, because the inner
    // vector has depth 1.
    p.depth = p.rank == 0 ? 0 : deepest + 1;
    if (p.rank > 0) {
        // Each extent is stored as an integer element.
        p.shape_pointer = own(newelements(shape.size()));
        for (size_t d = 0; d < shape.size(); d++)
            p.shape_pointer[d] = I(shape[d]);
    }
    // With no elements the point keeps a null data_pointer.
    if (!es.empty()) {
        element *data = own(newelements(es.size()));
        std::copy(es.begin(), es.end(), data);
        p.data_pointer = data;
    }
    return p;
}

// A scalar or a vector of the elements, as the translator would make it.
point one(element e) { return value({}, {e}); }
// The vector's single extent is its element count.
point vec(std::vector<element> es) { return value({static_cast<int64_t>(es.size())}, es); }

// A character vector, or an array when a shape is given; the shape is used as given, so
// chars("abcd", {2, 2}) is a 2 by 2 matrix.
point chars(const char *s, std::vector<int64_t> shape = {}) {
    std::vector<element> es;
    for (const char *c = s; *c; c++)
        es.push_back(A(*c));
    if (shape.empty())
        shape = {static_cast<int64_t>(es.size())};
    return value(shape, es);
}

// Fills the shape with 1, 2, … in order; iota({2, 3}) holds 1 to 6.
point iota(std::vector<int64_t> shape) {
    std::vector<element> es;
    int64_t n = 1;
    for (int64_t extent : shape)
        n *= extent;
    for (int64_t k = 1; k <= n; k++)
        es.push_back(I(k));
    return value(shape, es);
}

point empty() {
    // value() gave the rank-1 empty vector depth 1; #NIL is made depth 0 here.
    point p = value({0}, {});
    p.flags |= ISEMPTY;
    p.depth = 0;
    return p;
}

point enclosed(const point &inner) {
    // The vector's flags are replaced, so the one-element holder is marked as a scalar structure.
    point p = vec({sub(inner)});
    p.flags = ISSCALAR | ISSTRUCTURE | STRUCTURED;
    return p;
}

point record(int32_t rank, uint32_t flags, const char *name = nullptr, uint16_t opcode = 0, uint16_t modifier = 0) {
    // A record that is not data: no elements, and a name copied into the arena when one is given.
    point p{};
    p.rank = rank;
    p.flags = flags;
    p.name = name ? str(name) : nullptr;
    p.opcode = opcode;
    p.modifier = modifier;
    return p;
}

point op(uint16_t opcode, const char *name = nullptr, uint16_t modifier = 0) {
    return record(Rank::OPERATOR, ISOPERATOR, name, opcode, modifier);
}

point local(int32_t rank, int64_t index) {
    // LOCALVARIABLE gets ISVARIABLE|ISLOCAL and other ranks get ISLOCAL|ISADDRESS. The single
    // integer element is the stack index, which the printer shows one higher (index 0 prints as
    // &1).
    point p = record(rank, rank == Rank::LOCALVARIABLE ? ISVARIABLE | ISLOCAL : ISLOCAL | ISADDRESS);
    p.elements = 1;
    element *data = own(newelements(1));
    data[0] = I(index);
    p.data_pointer = data;
    return p;
}

// A FUNCTION point whose body is the header record, the records, FUNCTIONEND and END.
point function(const char *name, int16_t arguments, uint16_t locals, std::vector<point> records,
               uint32_t flags = ISFUNCTION) {
    // The body is the header copy, the records, a FUNCTIONEND record and one more slot; for one
    // ADD record that is a block of 4 points with elements = 3 (header, ADD and FUNCTIONEND).
    point f = record(Rank::FUNCTION, flags, name);
    f.arguments = arguments;
    f.locals = locals;
    records.push_back(op(Op::FUNCTIONEND, ";"));
    point *body = static_cast<point *>(own(newblock((records.size() + 2) * sizeof(point))));
    f.elements = static_cast<uint32_t>(records.size() + 1);
    f.data_pointer = body;
    // The header is copied after data_pointer is set, so body[0] points to the body too.
    body[0] = f;
    std::copy(records.begin(), records.end(), body + 1);
    return f;
}

// One value of a print at the given indent, in listing or source form; the
// print's state is left in `state`.
std::string print(point p, int indent, int source, const char *prefix = "", printing *state = nullptr) {
    // A fresh printing state for callers that don't need to look at it afterwards.
    printing here;
    const textform form = source ? textform::source : textform::listing;
    // written returns, as a string, everything the lambda writes to the FILE it is given.
    return written([&](FILE *s) { disass(writer{s, form, state ? state : &here}, prefix, &p, indent); });
}

class Printer : public ::testing::Test {
  protected:
    // Frees every block the test recorded, including blocks made inside checkgolden's lambdas,
    // which must live until the test ends.
    void TearDown() override {
        for (void *block : arena)
            freecounted(block);
        arena.clear();
    }
};

struct Golden {
    const char *what;
    // A builder rather than a point, because a listing can change a point in place; each print
    // gets a fresh one.
    std::function<point()> make;
    const char *listing; // top listing
    const char *source;
};

// Prints each case at indent 0, first as a listing and then in source form, with the case name in
// the failure trace.
void checkgolden(const std::vector<Golden> &cases) {
    for (const Golden &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(print(c.make(), 0, 0), c.listing);
        EXPECT_EQ(print(c.make(), 0, 1), c.source);
    }
}

TEST_F(Printer, ScalarsOfEveryElementType) {
    // Source form writes reals with 17 significant digits and keeps ".0" on whole ones. A form
    // that a literal cannot carry is written as a literal, then words, then ".\n". Binary integers
    // are written as 32 binary digits, so -1 falls back to ::BINARY. A quote inside a character is
    // doubled.
    checkgolden({
        {"integer", [] { return one(I(-42)); }, " -42", " -42"},
        {"real", [] { return one(R(0.1)); }, " 0.1", " 0.10000000000000001"},
        // a listing narrows it (in place); source form writes it as the real it holds
        {"whole real", [] { return one(R(3.0)); }, " 3", " 3.0"},
        {"large real", [] { return one(R(1e20)); }, " 1e+20", " 1e+20"},
        {"NaN", [] { return one(R(std::nan(""))); }, " nan", " NaN"},
        // a literal is a NUMBER: other forms are given by words (retag.h)
        {"logical real", [] { return one(R(0.25, Form::LOGICAL)); }, " 0.25", " 0.25 ::LOGICAL\n.\n"},
        {"true", [] { return one(I(1, Form::BOOLEAN)); }, " T", " T"},
        {"false", [] { return one(I(0, Form::BOOLEAN)); }, " F", " F"},
        {"logical integer", [] { return one(I(1, Form::LOGICAL)); }, " 1",
         " 1 0#11111111111111111111111111111111 0.5 ::LOGICAL ::FLOOR ::MAXIMUM ::MINIMUM\n.\n"},
        {"binary integer", [] { return one(I(5, Form::BINARY)); }, " 5", " 0#00000000000000000000000000000101"},
        {"binary integer of 32 bits", [] { return one(I(4294967295, Form::BINARY)); }, " 4294967295",
         " 0#11111111111111111111111111111111"},
        {"negative binary integer", [] { return one(I(-1, Form::BINARY)); }, " -1", " -1 ::BINARY\n.\n"},
        {"character", [] { return one(A('a')); }, "a", " 'a'"},
        {"quote", [] { return one(A('\'')); }, "'", " ''''"},
        {"binary character", [] { return one(A(5, Form::BINARY)); }, "\x05", " '`0#00000101`'"},
        {"unicode", [] { return one(U(0x263A)); }, " 263A", " '263A'"},
        {"named real", [] { return one(N(R(3.141592653589793), "#PI")); }, " #PI", " #PI"},
        {"named integer", [] { return one(N(I(1, Form::CIRCLE), "#SIN")); }, " #SIN", " #SIN"},
        {"continuation", [] { return one(el(ET::CONTINUATION)); }, " ???", " ???"},
    });
}

TEST_F(Printer, Hypercomplex) {
    // Listings drop trailing zero parts: 2i0 prints 2 and 7i0j0j0 prints 7. Inner zeros are kept
    // (1i0j2). Source form prefixes the NUMBER form with # and keeps i0 and, for quaternions, j0
    // as shown.
    checkgolden({
        {"complex", [] { return one(C(3, 4)); }, " 3i4", " 3i4"},
        {"complex of form NUMBER", [] { return one(C(3, 4, Form::NUMBER)); }, " 3i4", " #3i4"},
        {"complex without imaginary part", [] { return one(C(2, 0)); }, " 2", " 2i0"},
        {"r prefix", [] { return one(C(1, 2, Form::CARTESIAN, RPREFIX)); }, " r1i2", " r1i2"},
        {"fractions", [] { return one(C(0.1, -0.5, Form::NUMBER)); }, " 0.1i-0.5", " #0.10000000000000001i-0.5"},
        {"quaternion, inner zero kept",
         [] {
             return one(Q({1, 0, 2, 0}));
         },
         " 1i0j2", " 1i0j2"},
        {"quaternion, all parts",
         [] {
             return one(Q({1, 2, 3, 4}, Form::NUMBER));
         },
         " 1i2j3k4", " #1i2j3k4"},
        {"quaternion, real only",
         [] {
             return one(Q({7, 0, 0, 0}));
         },
         " 7", " 7i0j0"},
        {"octonion",
         [] {
             return one(O({1, 0, 0, 0, 2, 0, 0, 0}));
         },
         " 1i0j0k0l2", " 1i0j0k0l2"},
        {"octonion, all parts",
         [] {
             return one(O({1, 2, 3, 4, 5, 6, 7, 8}, Form::NUMBER, RPREFIX));
         },
         " r1i2j3k4l5m6n7o8", " #r1i2j3k4l5m6n7o8"},
        {"octonion, trailing NaN",
         [] {
             return one(O({1, 0, 0, 0, 0, 0, 0, std::nan("")}));
         },
         " 1i0j0k0l0m0n0onan", " 1i0j0k0l0m0n0oNaN"},
        {"named complex",
         [] {
             return vec({N(C(0, 1), "#I"), I(1)});
         },
         " #I 1", " ( #I 1 )"},
    });
}

TEST_F(Printer, Polar) {
    const uint16_t P = Form::POLAR;
    // Listings write angles to 10 significant digits and source form to 17; DEGREES writes the
    // angle in degrees after a d prefix. Where the polar literal would not read back exactly,
    // source form writes the cartesian value followed by ::POLAR.
    checkgolden({
        {"angle 0", [=] { return one(C(2, 0, P)); }, " 2", " 2p0"},
        {"angle pi/2", [=] { return one(C(0, 2, P)); }, " 2p1.570796327", " 2p1.5707963267948966"},
        {"degrees", [=] { return one(C(0, 2, P, DEGREES)); }, " d2p90", " d2p90"},
        {"degrees without angle", [=] { return one(C(2, 0, P, DEGREES)); }, " 2", " d2p0"},
        // The listing keeps r before d; the source puts d first so that it reads back.
        {"degrees and r", [=] { return one(C(0, 2, P, DEGREES | RPREFIX)); }, " rd2p90", " dr2p90"},
        {"r alone", [=] { return one(C(-2, 0, P, RPREFIX)); }, " r2p3.141592654", " r2p3.1415926535897931"},
        {"quaternion",
         [=] {
             return one(Q({0, 0, 5, 0}, P));
         },
         " 5p0q1.570796327", " 5p0q1.5707963267948966"},
        {"quaternion in degrees",
         [=] {
             return one(Q({0, 0, 5, 0}, P, DEGREES));
         },
         " d5p0q90", " d5p0q90"},
        {"octonion",
         [=] {
             return one(O({0, 3, 0, 0, 0, 0, 0, 0}, P));
         },
         " 3p1.570796327", " 3p1.5707963267948966q0r0s0"},
        {"octonion in degrees with r",
         [=] {
             return one(O({0, 3, 0, 0, 0, 0, 0, 0}, P, DEGREES | RPREFIX));
         },
         " rd3p90", " dr3p90q0r0s0"},
        // what POLAR leaves of a NUMBER it converted takes its form from a donor
        {"polar is not NUMBER", [=] { return one(C(3, 4, P | Form::NUMBER)); }, " 3i4",
         " 3i4 -0i-0 Inf #1i0 ::POLAR ::MAXIMUM ::MINIMUM ::SWAP ::ADD\n.\n"},
        // 1.4142135623730951p0.78539816339744828 reads back as 1.0000000000000002i1
        {"a unit off", [=] { return one(C(1, 1, P)); }, " 1.414213562p0.7853981634", " 1i1 ::POLAR\n.\n"},
        {"a unit off, degrees and r", [=] { return one(C(1, 1, P, DEGREES | RPREFIX)); }, " rd1.414213562p45",
         " r1i1 ::POLAR ::DEG\n.\n"},
        {"a unit off in a vector",
         [=] {
             return vec({I(1), C(1, 1, P), C(1, 2, P), C(2, 0, P)});
         },
         " 1 1.414213562p0.7853981634 2.236067977p1.107148718 2",
         // the last one stays the complex it is, which its own literal holds
         " ( 1i1 1i2 ) ::POLAR ( 1 ) ::SWAP ::CATENATE ( 2p0 ) ::CATENATE\n.\n"},
    });
}

TEST_F(Printer, RanksAndRowBreaks) {
    // A listing ends a row after each last-axis extent and adds one more blank line for each
    // higher axis: a blank line between the planes of rank 3 and two for rank 4. Source form
    // writes the ravel and then, above rank 1, the shape in brackets.
    checkgolden({
        {"vector", [] { return iota({3}); }, " 1 2 3", " ( 1 2 3 )"},
        {"one element", [] { return iota({1}); }, " 1", " ( 1 )"},
        {"matrix",
         [] {
             return iota({2, 3});
         },
         " 1 2\n 3 4\n 5 6", " ( 1 2 3 4 5 6 ) [ 2 3 ]"},
        {"rank 3",
         [] {
             return iota({2, 2, 2});
         },
         " 1 2\n 3 4\n\n 5 6\n 7 8", " ( 1 2 3 4 5 6 7 8 ) [ 2 2 2 ]"},
        {"rank 4",
         [] {
             return iota({1, 2, 1, 2});
         },
         " 1\n 2\n\n\n 3\n 4", " ( 1 2 3 4 ) [ 1 2 1 2 ]"},
        {"boolean vector",
         [] {
             return vec({I(1, Form::BOOLEAN), I(0, Form::BOOLEAN)});
         },
         " T F", " ( T F )"},
        {"real vector",
         [] {
             return vec({R(3.0), R(0.5)});
         },
         " 3 0.5", " ( 3.0 0.5 )"},
    });
}

TEST_F(Printer, CharacterValues) {
    // Listings write characters unquoted with no blanks between them, so a run of characters among
    // numbers joins into one word; source form quotes them and doubles any quote.
    checkgolden({
        {"abc", [] { return chars("abc"); }, "abc", " 'abc'"},
        // a string of one character would be read back as a scalar
        {"one character", [] { return chars("a"); }, "a", " ( 'a' )"},
        {"quote doubled in source only", [] { return chars("it's"); }, "it's", " 'it''s'"},
        {"character matrix",
         [] {
             return chars("abcd", {2, 2});
         },
         "ab\ncd", " 'abcd' [ 2 2 ]"},
        {"binary character inside",
         [] {
             return vec({A('a'), A('A', Form::BINARY)});
         },
         "aA", " 'a`0#01000001`'"},
        {"mixed with integers",
         [] {
             return vec({I(1), A('a'), A('b'), I(2)});
         },
         " 1 ab 2", " ( 1 'a' 'b' 2 )"},
        // The translator reads a quote between quotes inside a vector as one quote.
        {"quote among numbers",
         [] {
             return vec({I(1), A('\'')});
         },
         " 1 '", " ( 1 ''' )"},
        {"unicode vector",
         [] {
             return vec({U(0x41), U(0x3A9)});
         },
         " 413A9", " ( '41' '3A9' )"},
        // Binary digits in a vector read back as an integer: the character is quoted.
        // in a vector, binary digits are an integer: the character is catenated from a string
        {"binary character among numbers",
         [] {
             return vec({I(1), A(3, Form::BINARY)});
         },
         " 1 \x03", " '`0#00000011`' ( 1 ) ::SWAP ::CATENATE\n.\n"},
    });
    point abc = chars("abc");
    // A nested character listing gets a leading blank, while source form writes the same text at
    // indent 2 as at the top.
    EXPECT_EQ(print(abc, 1, 0), " abc");
    EXPECT_EQ(print(abc, 2, 1), " 'abc'");
}

TEST_F(Printer, Nesting) {
    // At the top level a listing sets a nested value off with parentheses and an extra blank on
    // each side; source form writes plain parentheses.
    checkgolden({
        {"nested vector",
         [] {
             return vec({I(1), sub(iota({2}))});
         },
         " 1  ( 1 2 ) ", " ( 1 ( 1 2 ) )"},
        {"nested strings",
         [] {
             return vec({sub(chars("ab")), sub(chars("cd"))});
         },
         " 'ab' 'cd'", " ( 'ab' 'cd' )"},
        // A nested string counts as a run of characters: no blank before the next one.
        {"string then character",
         [] {
             return vec({sub(chars("ab")), A('c'), I(1)});
         },
         " 'ab'c 1", " ( 'ab' 'c' 1 )"},
        {"nested matrix",
         [] {
             return vec({I(1), sub(iota({2, 2}))});
         },
         " 1  ( 1 2\n 3 4 ) [ 2 2 ] ", " ( 1 ( 1 2 3 4 ) [ 2 2 ] )"},
        // each level a level deeper than the one it holds, as the literal gives them
        {"two levels",
         [] {
             return vec({sub(vec({sub(iota({2})), I(3)})), I(4)});
         },
         "  (  ( 1 2 )  3 )  4", " ( ( ( 1 2 ) 3 ) 4 )"},
        {"matrix of nested values",
         [] {
             return value({2, 2}, {sub(iota({2})), I(1), I(2), sub(chars("xy"))});
         },
         "  ( 1 2 )  1\n 2 'xy'", " ( ( 1 2 ) 1 2 'xy' ) [ 2 2 ]"},
        {"named nested value",
         [] {
             return vec({N(sub(iota({2})), "#X"), I(1)});
         },
         " #X 1", " ( #X 1 )"},
        {"enclosed scalar", [] { return enclosed(iota({3})); }, " `(  1 2 3  )`", " `( 1 2 3 )`"},
        {"enclosed string", [] { return enclosed(chars("ab")); }, " `( 'ab' )`", " `( 'a' 'b' )`"},
        // a vector holds no #NIL, of depth 0, which is rebuilt; an untyped
        // empty vector of depth 1 is written in its shape: "()" holds integers
        {"nested empty",
         [] {
             return vec({I(1), sub(empty())});
         },
         " 1    #NIL\n ", " #NIL ::ENCLOSE ( 1 ) ::SWAP ::CATENATE\n.\n"},
        {"nested empty vector",
         [] {
             point e = empty();
             e.depth = 1;
             return vec({I(1), sub(e)});
         },
         " 1    #NIL\n ", " ( 1 ( 0 ) [ 0 ] )"},
    });
    point nested = vec({I(1), sub(iota({2}))});
    // At indent 1 the listing puts the whole vector in parentheses as well.
    EXPECT_EQ(print(nested, 1, 0), " ( 1  ( 1 2 )  )");
}

// An empty value of a shape, depth or type of its own, with the flags the words give it.
point emptyof(std::vector<int64_t> shape, int16_t depth, uint32_t types) {
    // Starts from value(), whose flags for an empty list carry no type, then adds ISEMPTY, the
    // given types and the given depth.
    point p = value(shape, {});
    p.flags |= ISEMPTY | types;
    p.depth = depth;
    return p;
}

TEST_F(Printer, EmptyValuesAndMissingData) {
    // Every empty value lists as ".\n" at the top level. Source form tells empties apart by type,
    // shape and depth, and rebuilds with words any it cannot write as a literal.
    checkgolden({
        {"#NIL", [] { return empty(); }, ".\n", "#NIL\n"},
        {"characters", [] { return emptyof({0}, 1, HASASCII); }, ".\n", " ''"},
        {"integers", [] { return emptyof({0}, 1, HASINTEGER); }, ".\n", " ()"},
        {"untyped, in its shape",
         [] {
             return emptyof({0, 3}, 1, 0);
         },
         ".\n", " ( 0 ) [ 0 3 ]"},
        {"what REST makes",
         [] {
             return emptyof({0, 0}, 0, HASASCII);
         },
         ".\n", " ( 'a' ) [ 1 1 ] ::REST\n.\n"},
        {"what REST makes of a scalar", [] { return emptyof({}, 0, 0); }, ".\n", " 0 ::REST\n.\n"},
        {"nested",
         [] {
             return vec({I(1), sub(emptyof({0, 3}, 1, 0)), sub(emptyof({0}, 1, HASASCII))});
         },
         " 1    #NIL\n    #NIL\n", " ( 1 ( 0 ) [ 0 3 ] '' )"},
        {"no data block",
         [] {
             point p = vec({I(1)});
             p.data_pointer = nullptr;
             return p;
         },
         " .", " #NIL"},
    });
    // At indent 2, nested #NIL is set off by more blanks than at the top.
    EXPECT_EQ(print(empty(), 2, 0), "      #NIL\n");
    EXPECT_EQ(print(empty(), 1, 1, "x"), "x   #NIL\n");
    // Emptiness decides before the kind of the point.
    point rec = op(Op::ADD, "ADD");
    rec.flags |= ISEMPTY;
    EXPECT_EQ(print(rec, 0, 0), ".\n");

    // After an empty value, alone or nested, is printed, the printing state's `on` is false.
    for (auto make : std::vector<std::function<point()>>{[] { return empty(); },
                                                         [] {
                                                             return vec({I(1), sub(empty())});
                                                         }}) {
        printing state;
        print(make(), 0, 0, "", &state);
        EXPECT_FALSE(state.on);
    }
}

TEST_F(Printer, HiddenNamedAndFiles) {
    // A HIDDEN element prints nothing: the listing shows only the prefix and source form shows
    // nothing at all.
    element circle = I(1, Form::CIRCLE);
    circle.attributes = HIDDEN;
    EXPECT_EQ(print(one(circle), 0, 0, "P"), "P");
    EXPECT_EQ(print(one(circle), 0, 1), "");

    element file = el(ET::FILE, Form::BINARY, NAMED);
    file.name = str("data.txt");
    point f = one(file);
    EXPECT_EQ(f.flags, ISSCALAR | HASFILE);
    EXPECT_EQ(print(f, 0, 0), " data.txt");
    EXPECT_EQ(print(f, 0, 1), " 'data.txt'"); // read back as the name, not as a word
    EXPECT_EQ(print(vec({I(1), file}), 0, 0), " 1 ???");
    EXPECT_EQ(print(vec({I(1), file}), 0, 1), " ( 1 'data.txt' )");
}

TEST_F(Printer, ConditionalMarks) {
    // IF_YES or IF_NO follows the value in source form and in nested listings. A plain scalar at
    // the top of a listing shows neither, but the enclosed value does.
    point yes = one(I(5));
    yes.flags |= CONDITIONAL | YES;
    EXPECT_EQ(print(yes, 0, 0), " 5");
    EXPECT_EQ(print(yes, 0, 1), " 5 IF_YES");
    EXPECT_EQ(print(yes, 1, 0), " 5 IF_YES");
    point no = iota({2, 2});
    no.flags |= CONDITIONAL;
    EXPECT_EQ(print(no, 0, 1), " ( 1 2 3 4 ) [ 2 2 ] IF_NO");
    point text = chars("ab");
    text.flags |= CONDITIONAL;
    EXPECT_EQ(print(text, 0, 1), " 'ab' IF_NO");
    point box = enclosed(iota({2}));
    box.flags |= CONDITIONAL | YES;
    EXPECT_EQ(print(box, 0, 0), " `(  1 2  )` IF_YES");
}

TEST_F(Printer, NormalisesInPlace) {
    // A listing makes a whole real scalar an integer, up to the bound itself.
    point three = one(R(3.0));
    // The element becomes an integer, but the point keeps HASREAL in its flags.
    print(three, 0, 0);
    EXPECT_EQ(elems(&three)[0].element_type, ET::INTEGER);
    EXPECT_EQ(elems(&three)[0].value.integer, 3);
    EXPECT_EQ(three.flags, ISSCALAR | HASREAL);
    point bound = one(R(2147483647.0));
    // 2147483647.0 converts to an integer in a scalar, while in the mixed vector below, and in
    // normalisereal, only values strictly inside the range do.
    print(bound, 0, 0);
    EXPECT_EQ(elems(&bound)[0].element_type, ET::INTEGER);
    point beyond = one(R(2147483648.0));
    EXPECT_EQ(print(beyond, 0, 0), " 2147483648");
    EXPECT_EQ(elems(&beyond)[0].element_type, ET::REAL);

    // A simple real vector keeps its reals.
    point reals = vec({R(3.0), R(4.0)});
    print(reals, 0, 0);
    EXPECT_EQ(elems(&reals)[0].element_type, ET::REAL);

    // In a mixed value: reals strictly inside the range become integers, and
    // nothing else changes: no -0 loses its sign, no hypercomplex number its type.
    point mixed = vec({I(1), R(3.0), R(2147483647.0), R(-0.5), R(-0.0), C(2, 0), C(-0.0, -0.0), Q({4, 0, 0, 0}),
                       Q({1, 3, 0, 0}), O({5, 0, 0, 0, 0, 0, 0, 0})});
    ASSERT_TRUE(mixed.flags & COMPLEXED);
    uint32_t flags = mixed.flags;
    const char *listing = " 1 3 2147483647 -0.5 -0 2 -0 4 1i3 5";
    EXPECT_EQ(print(mixed, 0, 0), listing);
    // Conversion is done once: the second print sees the integers left by the first and writes the
    // same text.
    EXPECT_EQ(print(mixed, 0, 0), listing); // the same the second time
    EXPECT_EQ(mixed.flags, flags);
    element *e = elems(&mixed);
    std::vector<int32_t> types;
    for (uint32_t k = 0; k < mixed.elements; k++)
        types.push_back(e[k].element_type);
    using namespace ET;
    EXPECT_EQ(types, (std::vector<int32_t>{INTEGER, INTEGER, REAL, REAL, REAL, COMPLEX, COMPLEX, QUATERNION, QUATERNION,
                                           OCTONION}));
    EXPECT_EQ(e[1].value.integer, 3);
    EXPECT_TRUE(std::signbit(e[4].value.real));
    EXPECT_TRUE(std::signbit(e[6].value.complex_[0]) && std::signbit(e[6].value.complex_[1]));

    // A scalar -0 keeps its sign too.
    point negzero = one(R(-0.0));
    EXPECT_EQ(print(negzero, 0, 0), " -0");
    EXPECT_EQ(print(negzero, 0, 0), " -0");
    EXPECT_EQ(elems(&negzero)[0].element_type, ET::REAL);

    // A nested value is normalised too; the holders share its data block.
    point nested = vec({sub(iota({1})), R(6.0)});
    point holder = nested;
    EXPECT_EQ(print(nested, 1, 0), " (  ( 1 )  6 )");
    // holder shares nested's data block, so the change made while printing nested shows through
    // holder.
    EXPECT_EQ(elems(&holder)[1].element_type, ET::INTEGER);

    // Source form writes every number as the type it holds, scalar or
    // element alike, and changes nothing.
    point source = vec({sub(iota({1})), R(6.0)});
    point scalar = one(R(8.0));
    EXPECT_EQ(print(source, 0, 1), " ( ( 1 ) 6.0 )");
    EXPECT_EQ(print(scalar, 0, 1), " 8.0");
    EXPECT_EQ(elems(&source)[1].element_type, ET::REAL);
    EXPECT_EQ(elems(&scalar)[0].element_type, ET::REAL);

    element whole = R(-7.0), half = R(0.5), top = R(2147483647.0), zero = R(-0.0);
    // normalisereal returns true only when it turns the real into an integer: -7.0 does, while
    // 0.5, 2147483647.0 and -0.0 do not.
    EXPECT_TRUE(normalisereal(&whole));
    EXPECT_EQ(whole.value.integer, -7);
    EXPECT_FALSE(normalisereal(&half));
    EXPECT_FALSE(normalisereal(&top));
    EXPECT_FALSE(normalisereal(&zero));
}

TEST_F(Printer, NameRecords) {
    // The listing names the scope taken from the opcode (SAIL, SAIG, LOCAL, GLOBAL) and writes the
    // name with its sigil. Source form writes addresses with @ and variables on a new, indented
    // line. A name that would not read back whole is wrapped in the two control bytes shown, or
    // written as a string followed by ::AT.
    struct Case {
        const char *what;
        point p;
        const char *top;
        const char *source; // at indent 1
    };
    std::vector<Case> cases = {
        {"local variable", local(Rank::LOCALVARIABLE, 0), " . STACK VARIABLE:\t&1", " &1"},
        {"local address", local(Rank::LOCALADDRESS, 2), " . STACK ADDRESS:\t&3", " @&3"},
        {"address $", record(Rank::ADDRESS, ISADDRESS, "x", 1, Op::SAIL), " . SAIL ADDRESS:\t$x", " @$x"},
        {"address _", record(Rank::ADDRESS, ISADDRESS, "x", 1, Op::SAIG), " . SAIG . ADDRESS:\t_x", " @_x"},
        {"address .", record(Rank::ADDRESS, ISADDRESS, "x", 1, Op::SLIL), " . LOCAL ADDRESS:\t.x", " @.x"},
        {"address of a word", record(Rank::ADDRESS, ISADDRESS | ISOPERATOR, "x", 1, Op::SGIG), " . GLOBAL ADDRESS:\tx",
         " @x"},
        {"variable $", record(Rank::VARIABLE, ISVARIABLE, "v", 1, Op::SAIL), " . SAIL VARIABLE:\t $v", "\n    $v"},
        {"variable _", record(Rank::VARIABLE, ISVARIABLE, "v", 1, Op::SAIG), " . SAIG . VARIABLE:\t _v", "\n    _v"},
        {"variable .", record(Rank::VARIABLE, ISVARIABLE, "v", 1, Op::SLIL), " . LOCAL VARIABLE:\t .v", "\n    .v"},
        {"plain word", record(Rank::VARIABLE, ISVARIABLE | ISOPERATOR, "w", 1, Op::SGIG), " . GLOBAL VARIABLE:\tw",
         "\n   w"},
        {"global without word mark", record(Rank::VARIABLE, ISVARIABLE, "w", 1, Op::SGIG), " . VARIABLE:\tw", "\n   w"},
        {"other scope word", record(Rank::VARIABLE, ISVARIABLE, "w", 1, 0), " VARIABLE:\tw", "\n   w"},
        {"label", record(Rank::LABEL, ISADDRESS, "%L"), " . LABEL:\t\t%L", "\n    @%L"},
        // In source form a name that bare would not read back whole is quoted,
        // and the address of one that AT made is the string AT turns into it.
        {"address _ quoted", record(Rank::ADDRESS, ISADDRESS, "a b", 1, Op::SAIG), " . SAIG . ADDRESS:\t_a b",
         " @\x02_a b\x03"},
        {"address $ quoted", record(Rank::ADDRESS, ISADDRESS, "1x", 1, Op::SAIL), " . SAIL ADDRESS:\t$1x",
         " @\x02$1x\x03"},
        {"variable . quoted", record(Rank::VARIABLE, ISVARIABLE, "a.b", 1, Op::SLIL), " . LOCAL VARIABLE:\t .a.b",
         "\n    \x02.a.b\x03"},
        {"address of a word quoted", record(Rank::ADDRESS, ISADDRESS | ISOPERATOR, "_", 1, Op::SGIG),
         " . GLOBAL ADDRESS:\t_", " '_' ::AT"},
        {"address AT made", record(Rank::ADDRESS, ISADDRESS, ".a", 1, 0), " ADDRESS:\t.a", " '.a' ::AT"},
        {"address AT made, quoted", record(Rank::ADDRESS, ISADDRESS, "a.b", 1, 0), " ADDRESS:\ta.b",
         " @\x02"
         "a.b\x03"},
        // With no sigil, a name spelt like a word (or beginning with END) is
        // quoted, or it would be read back as that word.
        {"variable spelt as a word", record(Rank::VARIABLE, ISVARIABLE, "SHAPE", 1, Op::SGIG), " . VARIABLE:\tSHAPE",
         "\n   \x02SHAPE\x03"},
        {"variable spelt as a truth value", record(Rank::VARIABLE, ISVARIABLE, "T", 1, Op::SGIG), " . VARIABLE:\tT",
         "\n   \x02T\x03"},
        {"variable beginning with END", record(Rank::VARIABLE, ISVARIABLE, "ENDX", 1, Op::SGIG), " . VARIABLE:\tENDX",
         "\n   \x02"
         "ENDX\x03"},
        {"variable with a blank", record(Rank::VARIABLE, ISVARIABLE, "a b", 1, 0), " VARIABLE:\ta b",
         "\n   \x02"
         "a b\x03"},
        {"variable spelt as a word, sigil", record(Rank::VARIABLE, ISVARIABLE, "SHAPE", 1, Op::SAIL),
         " . SAIL VARIABLE:\t $SHAPE", "\n    $SHAPE"},
        {"unused", record(Rank::UNUSED, ISADDRESS), " . Unused name!\n", " . Unused name!\n"},
        {"invalid", record(Rank::INVALID, ISADDRESS), " . Unused symbol!\n", " . Unused symbol!\n"},
    };
    // Each record is printed as a top-level listing and in source form at indent 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(print(c.p, 0, 0), c.top);
        EXPECT_EQ(print(c.p, 1, 1), c.source);
    }
    // Nested listing writes what the source form writes, but for the names
    // that source form quotes.
    EXPECT_EQ(print(record(Rank::VARIABLE, ISVARIABLE, "v", 1, Op::SAIL), 2, 0), "\n       $v");
    EXPECT_EQ(print(record(Rank::ADDRESS, ISADDRESS, ".a", 1, 0), 2, 0), " @.a");
}

TEST_F(Printer, OperatorRecords) {
    // An IF record's elements field holds its first opcode, and its modifier holds the second.
    auto ifrecord = [](uint16_t opcode, const char *name, uint32_t first, uint16_t modifier) {
        point p = op(opcode, name, modifier);
        p.elements = first;
        return p;
    };
    point locallabel = op(Op::NOOP);
    locallabel.data_pointer = str("%L");
    struct Case {
        const char *what;
        point p;
        const char *top;
        const char *source; // at indent 2
    };
    // The listing writes a modifier or the IF opcodes as an OPERATOR record of their own before
    // the record itself. In source form JUMP and CHECK end the line, and a comment is quoted and
    // ends the line.
    std::vector<Case> cases = {
        {"word", op(Op::ADD, "+"), " . OPERATOR:\t\t+", " +"},
        {"word without text", op(Op::ADD), " . OPERATOR:\t\tADD", " ADD"},
        {"PRINT", op(Op::PRINT, "PRINT"), " . OPERATOR:\t\tPRINT\n", " PRINT"},
        {"JUMP", op(Op::JUMP, "JUMP"), " . OPERATOR:\t\tJUMP", " JUMP\n      "},
        {"CHECK", op(Op::CHECK), " . OPERATOR:\t\tCHECK", " CHECK\n      "},
        {"REDUCE with modifier", op(Op::REDUCE, "REDUCE", Op::ADD), " . OPERATOR:\t\tADD . OPERATOR:\t\tREDUCE",
         " REDUCE"},
        {"OUTERPRODUCT", op(Op::OUTERPRODUCT, "OUTERPRODUCT", Op::MULTIPLY),
         " . OPERATOR:\t\tMULTIPLY . OPERATOR:\t\tOUTERPRODUCT", " OUTERPRODUCT"},
        {"IF_YES with two opcodes", ifrecord(Op::IF_YES, nullptr, Op::NEGATIVE, Op::PRINT),
         " . OPERATOR:\t\tNEGATIVE PRINT . OPERATOR:\t\tIF_YES", " NEGATIVE PRINT"},
        {"IF_NO with one opcode", ifrecord(Op::IF_NO, nullptr, 0, Op::PRINT),
         " . OPERATOR:\t\tPRINT . OPERATOR:\t\tIF_NO", " PRINT"},
        {"IF_YES with text", ifrecord(Op::IF_YES, "?Y", Op::NEGATIVE, Op::PRINT),
         " . OPERATOR:\t\tNEGATIVE PRINT . OPERATOR:\t\t?Y", " ?Y"},
        {"IF_YES after a header", ifrecord(Op::IF_YES, "?Y", Op::NEGATIVE, 0xfffb), " . OPERATOR:\t\t?Y", " ?Y"},
        {"local label", locallabel, " . LOCAL LABEL:\t%L", "\n     %L"},
        {"comment", op(Op::NOOP, "a note", Op::CONTEXT), " . COMMENT:\t\ta note", " \"a note\"\n"},
        {"label definition", op(Op::NOOP, "%L"), " . OPERATOR:\t\t%L", " %L\n"},
        {"bare NOOP", op(Op::NOOP), " . OPERATOR:\t\tNOOP", " NOOP"},
        {"FUNCTIONEND", op(Op::FUNCTIONEND, ";"), " . OPERATOR:\t\t;", " ;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(print(c.p, 0, 0), c.top);
        EXPECT_EQ(print(c.p, 2, 1), c.source);
    }
    // A local label begins a new line indented by two blanks whether the indent is 0 or 1.
    EXPECT_EQ(print(locallabel, 1, 1), "\n  %L");
    EXPECT_EQ(print(locallabel, 0, 1), "\n  %L");
    EXPECT_EQ(print(op(Op::JUMP), 0, 1), " JUMP\n");
}

TEST_F(Printer, Functions) {
    // The same text in every mode; bodies are in source form.
    point dyadic = function("VARS 1 DYADIC", 2, 1, {op(Op::ADD, "ADD")});
    // At indent 0 a function prints the same in listing and source form.
    for (int source : {0, 1})
        EXPECT_EQ(print(dyadic, 0, source), "\n VARS 1 DYADIC\n    ADD ;\n");

    point anyargs = function(":", -1, 0, {iota({2}), local(Rank::LOCALVARIABLE, 0), op(Op::ADD, "+")});
    EXPECT_EQ(print(anyargs, 0, 0), "\n : ( 1 2 ) &1 + ;\n");
    EXPECT_EQ(print(function(nullptr, -1, 0, {}), 0, 0), "\n : ;\n");

    struct Case {
        const char *what;
        point f;
        const char *text;
    };
    // The header line comes from the name and counts as the expected texts show; for example,
    // arguments 5 and locals 2 print as "VARS 2 ARGS 5". A function that is also ISOPERATOR ends
    // with "; OPERATOR".
    std::vector<Case> cases = {
        {"niladic", function("NILADIC", 0, 0, {one(R(0.1))}), "\n NILADIC\n    0.10000000000000001 ;\n"},
        {"monadic", function("MONADIC", 1, 0, {op(Op::NEGATIVE, "NEGATIVE")}), "\n MONADIC\n    NEGATIVE ;\n"},
        {"triadic", function("TRIADIC", 3, 0, {}), "\n TRIADIC\n    ;\n"},
        {"args", function("ARGS 5 VARS 2 FUNCTION", 5, 2, {}), "\n VARS 2 ARGS 5\n    ;\n"},
        {"operator", function("MONADIC", 1, 0, {}, ISFUNCTION | ISOPERATOR), "\n MONADIC\n    ; OPERATOR\n"},
        {"names and labels",
         function("VARS 1 MONADIC", 1, 1,
                  {record(Rank::VARIABLE, ISVARIABLE, "x", 1, Op::SAIL), record(Rank::LABEL, ISADDRESS, "%L"),
                   op(Op::JUMP, "JUMP"), chars("it's")}),
         "\n VARS 1 MONADIC\n   \n    $x\n    @%L JUMP\n    'it''s' ;\n"},
        {"nested definition", function(":", -1, 0, {function("MONADIC", 1, 0, {op(Op::NEGATIVE, "NEGATIVE")})}),
         "\n :\n    MONADIC\n       NEGATIVE ;\n    ;\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(print(c.f, 0, 1), c.text);
    }
    // At indent 1 the header and body are indented three blanks more, and three blanks follow the
    // last line.
    EXPECT_EQ(print(dyadic, 1, 1), "\n    VARS 1 DYADIC\n       ADD ;\n   ");
}

TEST_F(Printer, DumpAndDumpstack) {
    // dump writes the heading and then the value as a listing.
    point v = iota({3});
    EXPECT_EQ(written([&](FILE *s) { dump(s, "Top of stack:\n", &v); }), "Top of stack:\n 1 2 3");

    point slots[3] = {point{}, iota({3}), chars("ab")};
    // dumpstack prints each slot from the first pointer up to the second, inclusive, in source
    // form, one per line, then ".\n"; when the second pointer is below the first it writes only
    // ".\n".
    EXPECT_EQ(written([&](FILE *s) { dumpstack(s, slots + 1, slots + 2); }), " ( 1 2 3 )\n 'ab'\n.\n");
    EXPECT_EQ(written([&](FILE *s) { dumpstack(s, slots + 1, slots); }), ".\n");
}

} // namespace

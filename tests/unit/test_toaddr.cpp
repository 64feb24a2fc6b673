/*
 * Tests the routines that turn values into key text: the letter-hex writers itox, rtox and
 * realtox, and TOAddr and TOAddr1, which write a key for a whole value record. The helpers build
 * values by hand from elements, shapes, names and operator codes. key() then passes a copy of the
 * record to TOAddr, checks that the returned string holds a single reference, copies it, and frees
 * both the string and every block the value owns. The cases cover scalars, hypercomplex numbers,
 * text, shaped and conditional arrays, empty values, names, operator words, function bodies,
 * buffer growth and polar forms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "elements.h"
#include "globals.h"
#include "wordtable.h"
#include "toaddr.h"

namespace {

// Each writer returns the count of bytes it wrote; the three wrappers check that count against the
// terminated text. The 24 bytes are enough for INT64_MIN, the longest integer, which takes a sign
// and sixteen digits.
std::string hex(int64_t v) {
    char text[24];
    int n = itox(text, v);
    EXPECT_EQ(n, static_cast<int>(strlen(text)));
    return text;
}

std::string realtext(double x) {
    char text[48];
    int n = rtox(text, x);
    EXPECT_EQ(n, static_cast<int>(strlen(text)));
    return text;
}

std::string part(double x) {
    char text[48];
    int n = realtox(text, x);
    EXPECT_EQ(n, static_cast<int>(strlen(text)));
    return text;
}

// ---- building values by hand --------------------------------------------

// A scalar of the element with these flags (its own and what a record adds).
point scalarwith(const element &e, uint32_t flags) {
    // The element's own flags are replaced, not merged: the result carries ISSCALAR plus exactly
    // the flags passed in.
    point p = scalar(e);
    p.flags = ISSCALAR | flags;
    return p;
}

// A value of the given shape (a vector for one extent).
point array(const std::vector<element> &items, uint32_t flags, std::vector<int64_t> shape = {}, int depth = 1) {
    // With no shape given, the value is a vector whose single extent is the item count. Rank
    // follows the number of extents, so one extent sets ISVECTOR and more set ISARRAY. No items
    // leaves data_pointer null.
    if (shape.empty())
        shape = {static_cast<int64_t>(items.size())};
    point p{};
    p.rank = static_cast<int32_t>(shape.size());
    p.flags = flags | (shape.size() == 1 ? ISVECTOR : ISARRAY);
    p.depth = static_cast<int16_t>(depth);
    p.elements = static_cast<uint32_t>(items.size());
    p.shape_pointer = newelements(shape.size());
    for (size_t i = 0; i < shape.size(); i++)
        p.shape_pointer[i] = integer(shape[i]);
    if (!items.empty()) {
        p.data_pointer = newelements(items.size());
        for (size_t i = 0; i < items.size(); i++)
            elems(&p)[i] = items[i];
    }
    return p;
}

// Builds a character vector with one ASCII element per byte, stopping before the terminating NUL.
point text(const char *s, uint32_t flags = 0) {
    std::vector<element> items;
    for (const char *c = s; *c; c++)
        items.push_back(ascii(*c));
    return array(items, HASASCII | flags);
}

// An empty vector record with no shape block, no data and zero elements; drop() has nothing of its
// own to free here.
point empty() {
    point p{};
    p.rank = 1;
    p.flags = ISEMPTY | ISVECTOR;
    return p;
}

// Only a given name is duplicated; drop() frees that name for records of rank zero or below.
point record(int32_t rank, uint32_t flags, const char *name = nullptr) {
    point p{};
    p.rank = rank;
    p.flags = flags;
    if (name)
        p.name = stringdup(name);
    return p;
}

point operatorrecord(uint16_t opcode, uint16_t modifier = 0) {
    point p = record(Rank::OPERATOR, ISOPERATOR);
    p.opcode = opcode;
    p.modifier = modifier;
    return p;
}

// Frees what the helpers above allocated (the tests own every block once).
void drop(point &p) {
    // Elements are walked only for records of rank zero or above, freeing nested subarrays and
    // boxed octonions depth-first. Any other data block, such as a function body, is freed as one
    // block.
    if (p.data_pointer && p.rank >= 0) {
        for (uint32_t i = 0; i < p.elements; i++) {
            element &e = elems(&p)[i];
            if (e.element_type == ET::SUBARRAY) {
                drop(*e.value.subarray);
                releasefield(e.value.subarray);
            } else if (e.element_type == ET::OCTONION) {
                releasefield(e.value.octonion);
            }
        }
    }
    releasefield(p.data_pointer);
    if (p.rank > 0)
        releasefield(p.shape_pointer);
    else
        releasefield(p.name);
}

std::string key(point p, int depth = 0) {
    char *k = TOAddr(&p, depth);
    EXPECT_EQ(refr(k), 1);
    std::string s(k);
    releasefield(k);
    drop(p);
    return s;
}

} // namespace

// Digits 0 to 15 are written as the letters '@' to 'O', least significant first, with a leading
// '-' for negatives. For example, 16 gives "@A", and INT64_MIN's magnitude 0x8000000000000000
// gives fifteen '@' followed by 'H'.
TEST(ToAddrLetterHex, Integers) {
    struct {
        int64_t v;
        const char *text;
    } cases[] = {{0, "@"},
                 {1, "A"},
                 {15, "O"},
                 {16, "@A"},
                 {255, "OO"},
                 {-1, "-A"},
                 {-16, "-@A"},
                 {2147483647, "OOOOOOOG"},
                 {INT64_MAX, "OOOOOOOOOOOOOOOG"},
                 {INT64_MIN, "-@@@@@@@@@@@@@@@H"}};
    for (auto &c : cases)
        EXPECT_EQ(hex(c.v), c.text) << c.v;
}

TEST(ToAddrLetterHex, RealForm) {
    // After the colon the digits read most significant first. For example, 2.5 is hex 2.8 and
    // gives "BH", and 1000.5 is hex 3E8.8 and gives "CNHH".
    EXPECT_EQ(realtext(0.5), "@:@H");
    EXPECT_EQ(realtext(2.5), "@:BH");
    EXPECT_EQ(realtext(1000.5), "H:CNHH");
    EXPECT_EQ(realtext(-0.5), "@:-@H");
    EXPECT_EQ(realtext(3e9).substr(0, 3), "NA:");
    // A negative exponent; the digits end where the double's fraction does.
    std::string third = realtext(1.0 / 3);
    EXPECT_EQ(third.substr(0, 10), "-A:@JJJJJJ");
    // The fraction digits are bounded by the double's precision, so no more than sixteen follow
    // the exponent and colon.
    EXPECT_LE(third.size(), 3u + 16);
    // The extremes of the doubles still give digits of the range '@' to 'O'.
    for (double x : {1.7976931348623157e308, 4.9406564584124654e-324, 1e-300}) {
        std::string t = realtext(x);
        std::string digits = t.substr(t.find(':') + 1);
        ASSERT_FALSE(digits.empty()) << x;
        for (char c : digits)
            EXPECT_TRUE(c >= '@' && c <= 'O') << x << " " << t;
        EXPECT_NE(digits, "@") << x;
    }
}

TEST(ToAddrLetterHex, RealParts) {
    // NaN becomes "X" and the infinities become a bare sign. Integral values below 2147483647 use
    // the integer form, so -3.0 gives "-C".
    EXPECT_EQ(part(NAN), "X");
    EXPECT_EQ(part(INFINITY), "");
    EXPECT_EQ(part(-INFINITY), "-");
    EXPECT_EQ(part(1.0), "A");
    EXPECT_EQ(part(-3.0), "-C");
    EXPECT_EQ(part(-0.0), "@");
    EXPECT_EQ(part(0.5), "@:@H");
    EXPECT_EQ(part(2147483646.0), "NOOOOOOG");
    // From 2147483647 on, integral reals take the real form.
    EXPECT_EQ(part(2147483647.0), realtext(2147483647.0));
    EXPECT_NE(part(2147483647.0).find(':'), std::string::npos);
}

TEST(ToAddrKeys, Scalars) {
    // Numeric scalars are wrapped in backquotes, with a backslash before the number and ")" before
    // the closing quote. A real infinity gains 'Z' after its sign. An ASCII scalar is the bare
    // character.
    EXPECT_EQ(key(scalarwith(integer(1), HASINTEGER)), "`\\A)`");
    EXPECT_EQ(key(scalarwith(real(1.0), HASREAL)), "`\\A)`");
    EXPECT_EQ(key(scalarwith(real(0.5), HASREAL)), "`\\@:@H)`");
    EXPECT_EQ(key(scalarwith(real(-0.5), HASREAL)), "`\\@:-@H)`");
    EXPECT_EQ(key(scalarwith(real(NAN), HASREAL)), "`\\X)`");
    EXPECT_EQ(key(scalarwith(real(INFINITY), HASREAL)), "`\\Z)`");
    EXPECT_EQ(key(scalarwith(real(-INFINITY), HASREAL)), "`\\-Z)`");
    EXPECT_EQ(key(scalarwith(ascii('a'), HASASCII)), "a");
    element u{};
    u.element_type = ET::UNICODE;
    u.value.unicode = 0x3B1;
    EXPECT_EQ(key(scalarwith(u, HASUNICODE)), "`'3B1')`");
    element filler{};
    filler.element_type = ET::FILLER;
    EXPECT_EQ(key(scalarwith(filler, 0)), "`??? )`");
}

TEST(ToAddrKeys, HypercomplexCartesian) {
    // A '#' follows the backslash when the form is NUMBER. Later parts are marked with the letters
    // i to o. An all-zero quaternion reduces to its real part "@".
    EXPECT_EQ(key(scalarwith(cmplx(3, 0, Form::NUMBER), HASCOMPLEX)), "`\\#C)`");
    EXPECT_EQ(key(scalarwith(cmplx(3, 4, Form::NUMBER), HASCOMPLEX)), "`\\#CiD)`");
    EXPECT_EQ(key(scalarwith(cmplx(0.5, -1, 0), HASCOMPLEX)), "`\\@:@Hi-A)`");
    EXPECT_EQ(key(scalarwith(cmplx(1, NAN, Form::CARTESIAN), HASCOMPLEX)), "`\\AiX)`");
    // Inner zero parts are written, trailing ones left out.
    EXPECT_EQ(key(scalarwith(withform(quat(1, 0, 2, 0), Form::NUMBER), HASQUATERNION)), "`\\#Ai@jB)`");
    EXPECT_EQ(key(scalarwith(withform(quat(0, 0, 0, 0), 0), HASQUATERNION)), "`\\@)`");
    EXPECT_EQ(key(scalarwith(withform(octo({1, 0, 0, 0, 0, 0, 0, 3}), 0), HASOCTONION)), "`\\Ai@j@k@l@m@n@oC)`");
    EXPECT_EQ(key(scalarwith(withform(octo({0, 0, 0, 2.5, 0, 0, 0, 0}), Form::NUMBER), HASOCTONION)),
              "`\\#@i@j@k@:BH)`");
}

TEST(ToAddrKeys, CharacterValues) {
    // Flat text is written bare. Each nesting level adds parentheses, and text below the top level
    // is quoted. Passing depth 1 quotes even a flat string.
    EXPECT_EQ(key(text("abc")), "abc");
    // The same text nested: between apostrophes, inside the parentheses of both levels.
    point outer = array({subarrayof(text("abc"))}, STRUCTURED, {}, 2);
    EXPECT_EQ(key(outer), "(('abc'))");
    EXPECT_EQ(key(text("abc"), 1), "'abc'");
    // A shape of more than one extent is appended as "[...]", with '$' before each extent in
    // letter hex: 2 by 3 gives "[$B$C]".
    point matrix = array({ascii('a'), ascii('b'), ascii('c'), ascii('d'), ascii('e'), ascii('f')}, HASASCII, {2, 3});
    EXPECT_EQ(key(matrix), "abcdef[$B$C]");
    // Characters mixed with numbers are keyed element by element.
    EXPECT_EQ(key(array({ascii('a'), integer(2)}, COMPLEXED | HASASCII | HASINTEGER)), "('a'\\B)");
}

TEST(ToAddrKeys, ArraysAndSuffixes) {
    // At depth 0 the surrounding parentheses are left out. A CONDITIONAL value gains "?y" when YES
    // is set and "?n" otherwise.
    EXPECT_EQ(key(array({integer(1), integer(2)}, HASINTEGER)), "(\\A\\B)");
    EXPECT_EQ(key(array({integer(1), integer(2)}, HASINTEGER, {}, 0)), "\\A\\B");
    EXPECT_EQ(key(array({integer(1), integer(2), integer(3), integer(4)}, HASINTEGER, {2, 2})), "(\\A\\B\\C\\D)[$B$B]");
    EXPECT_EQ(key(array({integer(1)}, HASINTEGER | CONDITIONAL | YES)), "(\\A)?y");
    EXPECT_EQ(key(scalarwith(integer(1), HASINTEGER | CONDITIONAL)), "`\\A)`?n");
    EXPECT_EQ(key(text("ab", CONDITIONAL)), "ab?n");
}

TEST(ToAddrKeys, EmptyAndMissingData) {
    // ISEMPTY is checked before the record's kind, so even a two-argument function keys as ".". A
    // counted vector with null data gives "$.".
    EXPECT_EQ(key(empty()), ".");
    EXPECT_EQ(key(array({subarrayof(empty())}, STRUCTURED, {}, 2)), "((.))");
    // ISEMPTY wins over every kind.
    point f = record(Rank::FUNCTION, ISFUNCTION | ISEMPTY);
    f.arguments = 2;
    EXPECT_EQ(key(f), ".");
    point nodata{};
    nodata.rank = 1;
    nodata.flags = HASINTEGER | ISVECTOR;
    nodata.depth = 1;
    nodata.elements = 3;
    EXPECT_EQ(key(nodata), "$.");
}

TEST(ToAddrKeys, NormalisesMixedValuesInPlace) {
    // In a COMPLEXED value, reals that are integral and fit the integer range are rewritten in
    // place as INTEGER elements. For example, 2.0 becomes 2, while 2.5 and 3e9 stay REAL. The
    // record's flags are left as they were.
    point mixed = array({real(2.0), ascii('a'), real(2.5), real(3e9)}, COMPLEXED | HASREAL | HASASCII);
    uint32_t flags = mixed.flags;
    char *k = TOAddr(&mixed, 0);
    EXPECT_EQ(std::string(k), "(\\B'a'\\@:BH\\" + realtext(3e9) + ")");
    releasefield(k);
    element *e = elems(&mixed);
    EXPECT_EQ(e[0].element_type, ET::INTEGER);
    EXPECT_EQ(e[0].value.integer, 2);
    EXPECT_EQ(e[2].element_type, ET::REAL);
    EXPECT_EQ(e[3].element_type, ET::REAL); // beyond the integer range
    EXPECT_EQ(mixed.flags, flags);
    drop(mixed);

    // In a plain HASREAL vector the element stays REAL, yet its key still uses the integer form
    // "\B".
    point plain = array({real(2.0)}, HASREAL);
    k = TOAddr(&plain, 0);
    EXPECT_EQ(std::string(k), "(\\B)");
    releasefield(k);
    EXPECT_EQ(elems(&plain)[0].element_type, ET::REAL);
    drop(plain);
}

TEST(ToAddrKeys, NamesAndLocals) {
    struct {
        uint16_t scope;
        const char *text;
    } scopes[] = {{Op::SAIG, "_x "}, {Op::SAIL, "$x "}, {Op::SLIL, ".x "}, {Op::SGIG, "x "}, {0, "x "}};
    // The scope modifier chooses the prefix: "_" for SAIG, "$" for SAIL, "." for SLIL, and none
    // for SGIG or zero. A trailing blank ends each name.
    for (auto &s : scopes) {
        point v = record(Rank::VARIABLE, ISVARIABLE, "x");
        v.modifier = s.scope;
        EXPECT_EQ(key(v), s.text);
    }
    EXPECT_EQ(key(record(Rank::ADDRESS, ISADDRESS, "here")), "@here ");
    EXPECT_EQ(key(record(Rank::LABEL, ISADDRESS, "L1")), "@L1 ");
    EXPECT_EQ(key(record(Rank::UNUSED, 1)), "X");
    EXPECT_EQ(key(record(Rank::INVALID, 1)), "Y");

    // Local variables and addresses are keyed by their slot number in letter hex, taken from the
    // single data element: slot 0 gives "&A", and slot 2 after '@' gives "@&C".
    point local = record(Rank::LOCALVARIABLE, ISVARIABLE | ISLOCAL);
    local.elements = 1;
    local.data_pointer = newelements(1);
    elems(&local)[0] = integer(0);
    EXPECT_EQ(key(local), "&A");
    point address = record(Rank::LOCALADDRESS, ISADDRESS | ISLOCAL);
    address.elements = 1;
    address.data_pointer = newelements(1);
    elems(&address)[0] = integer(2);
    EXPECT_EQ(key(address), "@&C");
}

TEST(ToAddrKeys, OperatorRecords) {
    struct {
        uint16_t opcode, modifier;
        const char *text;
    } cases[] = {
        {Op::ADD, 0, " -"},
        {Op::REDUCE, Op::ADD, "sU"},
        {Op::SCAN, Op::ADD, "sU"},
        {Op::SCANAXIS, Op::ADD, "sU"},
        {Op::SCANLASTAXIS, Op::ADD, "sU"},
        {Op::OUTERPRODUCT, Op::MULTIPLY, "pR"},
        {Op::REDUCE, Op::AND, "aL"},
        {Op::REDUCE, Op::OR, "aN"},
        {Op::REDUCE, Op::SUBTRACT, " */a"},
        {Op::REDUCEAXIS, Op::ADD, " -/l"},
        {Op::REDUCENWISELASTAXIS, Op::ADD, " -qq"},
        {Op::MASK, 0, "ea"},
        {Op::MASK, Op::MULTIPLY, " /ea"},
        {Op::IF_YES, Op::LESS, "~>?n"},
        {Op::IF_NO, 65531, "__"},
        {Op::NOOP, 0, ""},
    };
    // Reductions and scans over ADD share the code "sU", and OR and AND reductions have their own
    // codes. Other pairings write the modifier's code before the opcode's. An unknown modifier on
    // IF_NO gives "__", and NOOP alone writes nothing.
    for (auto &c : cases)
        EXPECT_EQ(key(operatorrecord(c.opcode, c.modifier)), c.text) << wordtable[c.opcode].name;

    // A conditional word after another word: that word's modifier, its opcode, then the IF code.
    point cond = operatorrecord(Op::IF_YES, Op::LESS);
    // A conditional word keeps the preceding word's opcode in its elements field; that word's code
    // is written first.
    cond.elements = Op::ADD;
    EXPECT_EQ(key(cond), " -~>?n");

    // CHECK writes "wp" followed by its data text. NOOP with data writes only that text.
    point check = operatorrecord(Op::CHECK);
    check.data_pointer = stringdup("ab");
    check.elements = 2;
    EXPECT_EQ(key(check), "wpab");
    point noop = operatorrecord(Op::NOOP);
    noop.data_pointer = stringdup("xyz");
    noop.elements = 3;
    EXPECT_EQ(key(noop), "xyz");
}

TEST(ToAddrKeys, OperatorCodesStartAtEvenOffsets) {
    point add = operatorrecord(Op::ADD);
    int64_t size = 4;
    auto *buffer = static_cast<char *>(newblock(static_cast<size_t>(size)));
    buffer[0] = 'x';
    // Writing starts at offset 1, after the caller's 'x'. ADD's two-byte code must begin at an
    // even offset, so a blank pads offset 1, the code fills offsets 2 and 3, and the returned
    // position is 4.
    int64_t position = TOAddr1(&add, 0, &buffer, &size, 1);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(std::string(buffer), "x  -");
    // The unnamed opcodes write two zero bytes, which end the key text.
    point large = operatorrecord(Op::LARGE);
    // The two zero bytes still advance the position to 6, and the buffer is grown so that one more
    // byte fits.
    position = TOAddr1(&large, 0, &buffer, &size, position);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(std::string(buffer), "x  -");
    EXPECT_GE(size, position + 1);
    releasefield(buffer);
    drop(add);
    drop(large);
}

namespace {
// A function of `arguments` arguments whose body is ADD.
point function(int16_t arguments, uint16_t locals, uint32_t extraflags = 0) {
    // The body is a four-point block: a copy of the record taken before its data pointer is set,
    // then ADD, then FUNCTIONEND.
    point f = record(Rank::FUNCTION, ISFUNCTION | extraflags);
    f.arguments = arguments;
    f.locals = locals;
    auto *body = static_cast<point *>(newblock(4 * sizeof(point)));
    body[0] = f;
    body[1] = operatorrecord(Op::ADD);
    body[2] = operatorrecord(Op::FUNCTIONEND);
    f.data_pointer = body;
    return f;
}
} // namespace

TEST(ToAddrKeys, Functions) {
    // Two arguments give "dY", and the body's ADD ends in "||;". An ISOPERATOR flag appends "oP".
    // One local adds "vA" plus the count "A" before the argument code.
    EXPECT_EQ(key(function(2, 0)), "dY -||;");
    EXPECT_EQ(key(function(2, 0, ISOPERATOR)), "dY -||;oP");
    // "vAA" and "dY" leave the body at an odd offset: a blank aligns ADD's code.
    EXPECT_EQ(key(function(2, 1)), "vAAdY  -||;");
    struct {
        int16_t arguments;
        const char *start;
    } kinds[] = {{-1, "fU"}, {0, "nI"}, {1, "mO"}, {3, "tR"}, {4, "aRDfU"}, {17, "aRAAfU"}};
    for (auto &k : kinds) {
        std::string text = key(function(k.arguments, 0));
        EXPECT_EQ(text.substr(0, strlen(k.start)), k.start) << k.arguments;
        EXPECT_EQ(text.back(), ';');
    }
}

namespace {
// The key text expected of one cartesian octonion element.
std::string octonionkey(const std::vector<double> &parts) {
    // These parts are all nonzero, so no trailing part is dropped and every letter from i to o
    // appears.
    std::string s = "\\" + part(parts[0]);
    const char *letters = "ijklmno";
    for (int i = 1; i < 8; i++)
        s += letters[i - 1] + part(parts[i]);
    return s;
}
} // namespace

TEST(ToAddrKeys, BufferGrowsForLargeValues) {
    // Eight real-form parts per element need far more than 136 bytes each.
    std::vector<element> items;
    std::string expected = "(";
    for (int i = 0; i < 2000; i++) {
        std::vector<double> parts;
        for (int j = 0; j < 8; j++)
            parts.push_back((i + 1) * 1.1 + j / 3.0);
        items.push_back(withform(octo(parts), 0));
        expected += octonionkey(parts);
    }
    expected += ")";
    char *k = nullptr;
    {
        // Two thousand octonions, each written as eight real-form parts, force TOAddr to enlarge
        // its working buffer many times.
        point big = array(items, HASOCTONION);
        k = TOAddr(&big, 0);
        drop(big);
    }
    EXPECT_EQ(std::string(k), expected);
    // The returned block is sized to the key plus its terminator, with no spare room.
    EXPECT_EQ(header(k)->size, expected.size() + 1);
    releasefield(k);

    // Nested octonion vectors, appended to a caller's one-byte buffer.
    std::vector<element> outer;
    std::string nestedexpected = "(";
    for (int i = 0; i < 300; i++) {
        std::vector<double> parts(8, 0.1 * (i + 1));
        outer.push_back(subarrayof(array({withform(octo(parts), 0)}, HASOCTONION)));
        nestedexpected += "((" + octonionkey(parts) + "))";
    }
    nestedexpected += ")";
    point structure = array(outer, STRUCTURED, {}, 2);
    int64_t size = 1;
    auto *buffer = static_cast<char *>(newblock(1));
    // TOAddr1 returns the key length and grows the caller's one-byte buffer through the pointers
    // passed in, leaving room for the terminator.
    int64_t length = TOAddr1(&structure, 0, &buffer, &size, 0);
    EXPECT_EQ(length, static_cast<int64_t>(nestedexpected.size()));
    EXPECT_GT(size, length);
    EXPECT_EQ(std::string(buffer), nestedexpected);
    releasefield(buffer);
    drop(structure);
}

// Polar keys need the conversions of the numeric routines.
TEST(ToAddrKeys, PolarForms) {
    // A POLAR form writes the magnitude, then 'p', then the angle in real form: 2i gives magnitude
    // 2 and angle pi/2, and -2 gives angle pi.
    EXPECT_EQ(key(scalarwith(cmplx(0, 2, Form::POLAR), HASCOMPLEX)), "`\\Bp" + realtext(M_PI / 2) + ")`");
    EXPECT_EQ(key(scalarwith(cmplx(-2, 0, Form::POLAR), HASCOMPLEX)), "`\\Bp" + realtext(M_PI) + ")`");
    // Only a form of exactly POLAR is shown in polar notation.
    EXPECT_EQ(key(scalarwith(cmplx(0, 2, Form::POLAR | Form::NUMBER), HASCOMPLEX)), "`\\@iB)`");
    // For a quaternion, the part after "p@q" is the angle in real form.
    EXPECT_EQ(key(scalarwith(withform(quat(0, 0, 5, 0), Form::POLAR), HASQUATERNION)),
              "`\\Ep@q" + realtext(M_PI / 2) + ")`");
    EXPECT_EQ(key(scalarwith(withform(octo({0, 3, 0, 0, 0, 0, 0, 0}), Form::POLAR), HASOCTONION)),
              "`\\Cp" + realtext(M_PI / 2) + ")`");
}

// The translator's driver and its literals: text in, instruction records out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "disass.h"
#include "exception.h"
#include "fill.h"
#include "literals.h"
#include "opcodenames.h"
#include "structural.h"
#include "symtab.h"
#include "translator.h"

namespace {

symtab *testscope_;
symtab *testscope() { return testscope_; }

// Every test translates against a global table of its own, wiped at its end.
class Translating : public ::testing::Test {
  protected:
    void SetUp() override {
        global = makehashtab();
        testscope_ = makemeaning(global);
        stepping = 0;
    }
    void TearDown() override {
        hashwipe(global);
        releasefield(global);
        void *base = testscope_;
        release(base);
        testscope_ = nullptr;
    }
    entry **global = nullptr;
};
using FillLiterals = Translating;
using FillLimits = Translating;
using FillDriver = Translating;
using Reshape = Translating;

std::string trimmed(const std::string &s) {
    size_t a = s.find_first_not_of(" \n"), b = s.find_last_not_of(" \n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string shown(point *p, int source) {
    char *buf = nullptr;
    size_t n = 0;
    FILE *f = open_memstream(&buf, &n);
    print(f, source ? textform::source : textform::listing, "", p);
    fclose(f);
    std::string s(buf, n);
    free(buf);
    return trimmed(s);
}

// One unit translated into an area of its own.
struct Unit {
    std::vector<point> area = std::vector<point>(PROGRAMRECORDS);
    int64_t count;
    Unit(const char **text, int mode = 0) : count(fill(area.data(), testscope(), nullptr, nullptr, text, mode)) {}
    Unit(FILE *stream, int mode = 0) : count(fill(area.data(), testscope(), nullptr, stream, nullptr, mode)) {}
    ~Unit() { cleanup(area.data()); }
    point &operator[](size_t i) { return area[i]; }
    bool isop(size_t i, uint16_t opcode) { return area[i].rank == Rank::OPERATOR && area[i].opcode == opcode; }
    bool isend(size_t i) { return area[i].flags == 0; }
};

Unit translate(const char *text, int mode = 0) { return Unit(&text, mode); }

// ---- literals: text -> one record, shown in both forms --------------------

struct LiteralCase {
    const char *text;
    uint32_t flags;
    const char *listing;
    const char *source;
};

const std::vector<LiteralCase> literals = {
    // integers and reals
    {"2147483647", 0x10400, "2147483647", "2147483647"},
    {"-2147483647", 0x10400, "-2147483647", "-2147483647"},
    {"2147483648", 0x10800, "2147483648", "2147483648"},
    {"-2147483648", 0x10800, "-2147483648", "-2147483648"},
    {"1e5", 0x10400, "100000", "100000"},
    {"1E+2", 0x10400, "100", "100"},
    {"1e-5", 0x10800, "1e-05", "1.0000000000000001e-05"},
    {"1e\xAF"
     "5",
     0x10800, "1e-05", "1.0000000000000001e-05"},
    {"\xAF"
     "7",
     0x10400, "-7", "-7"},
    {".5", 0x10800, "0.5", "0.5"},
    {"NaN", 0x10800, "nan", "NaN"},
    {"nan", 0x10800, "nan", "NaN"},
    {"Inf", 0x10800, "inf", "inf"},
    {"-inf", 0x10800, "-inf", "-inf"},
    {"Infinity", 0x10800, "inf", "inf"},
    // binary digits
    {"0#101", 0x10100, "\x05", "'`0#00000101`'"},
    {"0#1|1", 0x10100, "\x05", "'`0#00000101`'"},
    {"0#00000101", 0x10100, "\x05", "'`0#00000101`'"},
    {"0#000000101", 0x10400, "5", "0#00000000000000000000000000000101"},
    {"`0#1000001`", 0x10100, "A", "'`0#01000001`'"},
    // cartesian hypercomplex numbers
    {"1i2", 0x11000, "1i2", "1i2"},
    {"#1i2", 0x11000, "1i2", "#1i2"},
    {"r1i2", 0x11000, "r1i2", "r1i2"},
    {"1j2", 0x12000, "1i0j2", "1i0j2"},
    {"1i2j3k4", 0x12000, "1i2j3k4", "1i2j3k4"},
    {"1l2", 0x14000, "1i0j0k0l2", "1i0j0k0l2"},
    {"1i2j3k4l5m6n7o8", 0x14000, "1i2j3k4l5m6n7o8", "1i2j3k4l5m6n7o8"},
    {"Infinityi1", 0x11000, "infi1", "infi1"},
    // polar numbers
    {"d1p90", 0x11000, "d1p90", "d1p90"},
    {"r2p1q0.5", 0x12000, "r2p1q0.5", "r2p1q0.5"},
    {"dr1p180", 0x11000, "rd1p180", "dr1p180"},
    // named constants
    {"#PI", 0x10800, "#PI", "#PI"},
    {"-#pi", 0x10800, "-#pi", "-#pi"},
    {"#SIN", 0x10400, "#SIN", "#SIN"},
    {"#ATANH", 0x10400, "#ATANH", "#ATANH"},
    {"#END", 0x10400, "#END", "#END"},
    {"T", 0x10400, "T", "T"},
    {"#FALSE", 0x10400, "#FALSE", "#FALSE"},
    {"#LOGE2", 0x10800, "#LOGE2", "#LOGE2"},
    {"#NIL", 0x240000, ".", "#NIL"},
    // strings
    {"'a'", 0x10100, "a", "'a'"},
    {"''", 0x240100, ".", "''"},
    {"'it''s'", 0x40100, "it's", "'it''s'"},
    {"'a\"b'", 0x40100, "a\"b", "'a\"b'"},
    {"'`0#1000010`c'", 0x40100, "Bc", "'`0#01000010`c'"},
    // vectors
    {"()", 0x240400, ".", "()"},
    {"(5)", 0x60400, "5", "( 5 )"},
    {"(1 2 3)", 0x40400, "1 2 3", "( 1 2 3 )"},
    {"(1 2.5)", 0x40c40, "1 2.5", "( 1 2.5 )"},
    {"(T F #PI_2)", 0x40c40, "T F #PI_2", "( T F #PI_2 )"},
    {"(0#101 'a' '''' 1i2)", 0x41540, "5 a' 1i2", "( 0#00000000000000000000000000000101 'a' ''' 1i2 )"},
    {"(1 'ab')", 0x40480, "1 'ab'", "( 1 'ab' )"},
    {"((1 2) 3)", 0x140480, "( 1 2 )  3", "( ( 1 2 ) 3 )"},
    {"(((1)))", 0x160080, "(  ( 1 )  )", "( ( ( 1 ) ) )"},
    {"`(1 2 3)", 0x110080, "`(  1 2 3  )`", "`( 1 2 3 )`"},
    {"`(1 2 3)`", 0x110080, "`(  1 2 3  )`", "`( 1 2 3 )`"},
    // shapes
    {"(1 2 3 4)[2 2]", 0x80400, "1 2\n 3 4", "( 1 2 3 4 ) [ 2 2 ]"},
    {"(1 2 3)[2 4]", 0x80400, "1 2\n 3 1\n 2 3\n 1 2", "( 1 2 3 1 2 3 1 2 ) [ 2 4 ]"},
    {"(1 2 3) [ 2 ]", 0x40400, "1 2", "( 1 2 )"},
    {"(2)[1 1 1]", 0xa0400, "2", "( 2 ) [ 1 1 1 ]"},
    {"'abcd'[2 2]", 0x80100, "ab\ncd", "'abcd' [ 2 2 ]"},
    {"((1 2 3 4) [ 2\n2 ] 5)", 0x140480, "( 1 2\n 3 4 ) [ 2 2 ]  5", "( ( 1 2 3 4 ) [ 2 2 ] 5 )"},
    {"(1 2 3)[0]", 0x240000, ".", "( 0 ) [ 0 ]"},
    {"(1 2 3)[0 3]", 0x280000, ".", "( 0 ) [ 0 3 ]"},
};

TEST_F(FillLiterals, EachTextGivesItsRecord) {
    for (const LiteralCase &c : literals) {
        std::string text = std::string(c.text) + " .";
        Unit u = translate(text.c_str());
        SCOPED_TRACE(c.text);
        ASSERT_EQ(u.count, 2);
        EXPECT_EQ(u[0].flags, c.flags);
        EXPECT_EQ(shown(&u[0], 0), c.listing);
        EXPECT_EQ(shown(&u[0], 1), c.source);
        EXPECT_TRUE(u.isend(1));
    }
}

// What the printer writes as source form reads back as the same value.
TEST_F(FillLiterals, SourceFormTranslatesBack) {
    for (const LiteralCase &c : literals) {
        std::string again = std::string(c.source) + " .";
        Unit u = translate(again.c_str());
        SCOPED_TRACE(c.text);
        ASSERT_EQ(u.count, 2);
        EXPECT_EQ(shown(&u[0], 1), c.source);
    }
}

TEST_F(FillLiterals, ElementFields) {
    Unit u = translate("1j2 1l2 d1p90 0#101 #SIN T -#pi (5) #NIL 1e5 .");
    ASSERT_EQ(u.count, 11);
    element *q = elems(&u[0]);
    EXPECT_EQ(q->element_type, ET::QUATERNION);
    EXPECT_EQ(q->form, Form::CARTESIAN);
    EXPECT_EQ(q->real, 1);
    EXPECT_EQ(q->value.quaternion[0], 0);
    EXPECT_EQ(q->value.quaternion[1], 2);
    EXPECT_EQ(q->value.quaternion[2], 0);
    const double *o = elems(&u[1])->value.octonion;
    EXPECT_EQ(std::vector<double>(o, o + 8), (std::vector<double>{1, 0, 0, 0, 2, 0, 0, 0}));
    element *p = elems(&u[2]);
    EXPECT_EQ(p->form, Form::POLAR);
    EXPECT_EQ(p->attributes, DEGREES);
    EXPECT_EQ(p->value.complex_[0], 0); // the cosine below 1e-15 counts as 0
    EXPECT_EQ(p->value.complex_[1], 1);
    element *b = elems(&u[3]);
    EXPECT_EQ(b->element_type, ET::ASCII);
    EXPECT_EQ(b->form, Form::BINARY);
    EXPECT_EQ(b->value.ascii, 5);
    element *circle = elems(&u[4]);
    EXPECT_EQ(circle->form, Form::CIRCLE);
    EXPECT_EQ(circle->attributes, NAMED);
    EXPECT_EQ(circle->value.integer, 1);
    EXPECT_EQ(elems(&u[5])->form, Form::BOOLEAN);
    EXPECT_EQ(elems(&u[5])->value.integer, 1);
    EXPECT_STREQ(elems(&u[6])->name, "-#pi");
    EXPECT_EQ(elems(&u[6])->value.real, -3.141592653589793);
    EXPECT_EQ(u[7].last, 1);
    EXPECT_EQ(u[7].flags & ISONEELEMENT, ISONEELEMENT);
    EXPECT_EQ(u[8].depth, 0);
    EXPECT_EQ(elems(&u[9])->value.integer, 100000);
}

// A vector's walkers pass over its plain elements, so a constant's name is
// owned by no holder: every copy shares one name that no release frees.
TEST_F(FillLiterals, NamedConstantsShareAPermanentName) {
    Unit u = translate("(#PI 1) #PI (T (#PI 2)) .");
    char *name = elems(&u[0])[0].name;
    EXPECT_STREQ(name, "#PI");
    EXPECT_EQ(refr(name), -1);
    EXPECT_EQ(elems(&u[1])->name, name);
    point *nested = elems(&u[2])[1].value.subarray;
    EXPECT_EQ(elems(nested)[0].name, name);
    point copy = u[0];
    referencepoint(&copy);
    dereferencepoint(&copy);
    EXPECT_EQ(refr(name), -1);
}

TEST_F(FillLiterals, BinaryInsideVectorsIsAnIntegerAndQuiet) {
    Capture out(stdout);
    Unit u = translate("(0#101) .");
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(elems(&u[0])->element_type, ET::INTEGER);
    EXPECT_EQ(elems(&u[0])->form, Form::BINARY);
    EXPECT_EQ(elems(&u[0])->value.integer, 5);
}

TEST_F(FillLiterals, BinaryWarnings) {
    Capture err(stderr);
    Unit u = translate("0#111111111111111111111111111111111 `0#111111111` .");
    std::string text = err.text();
    EXPECT_NE(text.find("809 - the binary number is too long"), std::string::npos);
    EXPECT_NE(text.find("810 - the binary number representing a character"), std::string::npos);
    ASSERT_EQ(u.count, 3);
    EXPECT_EQ(elems(&u[0])->value.integer, 4294967295);
    EXPECT_EQ(static_cast<unsigned char>(elems(&u[1])->value.ascii), 0xFF);
}

// Texts that look like literals but are not single ones.
TEST_F(FillLiterals, NearMisses) {
    Unit five = translate("5.");
    ASSERT_EQ(five.count, 2); // the number, then the full stop that ends the unit
    EXPECT_EQ(elems(&five[0])->value.integer, 5);

    Unit nan = translate("-NaN .");
    ASSERT_EQ(nan.count, 3);
    EXPECT_TRUE(nan.isop(0, Op::SUBTRACT));
    EXPECT_TRUE(std::isnan(elems(&nan[1])->value.real));

    Unit word = translate("#PI5 .");
    ASSERT_EQ(word.count, 2);
    EXPECT_EQ(word[0].flags & ISSCALAR, 0u);

    Unit lower = translate("infinity ."); // "inf" and a word
    ASSERT_EQ(lower.count, 3);
    EXPECT_TRUE(std::isinf(elems(&lower[0])->value.real));

    Unit top = translate("#LOGE2 ."); // known at top level only
    ASSERT_EQ(top.count, 2);
    EXPECT_EQ(top[0].flags & ISSCALAR, ISSCALAR);
}

TEST_F(FillLiterals, NestedDepths) {
    Unit u = translate("((1 2) 3) (1 ((2))) `((1) 2) .");
    EXPECT_EQ(u[0].depth, 2);
    EXPECT_EQ(u[1].depth, 3);
    // each level a level deeper than the deepest it holds, the backquoted record too
    EXPECT_EQ(u[2].depth, 3);
    EXPECT_EQ(elems(&u[2])->value.subarray->depth, 2);
}

TEST_F(FillLiterals, ReshapeErrorsKeepTheLiteral) {
    Capture err(stderr);
    Unit u = translate("()[2] (1 2)[-1] (1 2)[ 99999999999 ] .");
    std::string text = err.text();
    EXPECT_NE(text.find("11 - can't reshape something from nothing."), std::string::npos);
    EXPECT_NE(text.find("113 - right argument to reshape"), std::string::npos);
    EXPECT_NE(text.find("1100 - A shape of an object can not be so big."), std::string::npos);
    ASSERT_EQ(u.count, 4);
    EXPECT_EQ(u[1].elements, 2u);
}

// ---- limits ---------------------------------------------------------------

std::string repeated(const char *piece, int n) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += piece;
    return s;
}

TEST_F(FillLimits, TheAreaHolds1023RecordsAndTheEndAndALongerUnitIsRefusedWhole) {
    std::string full = repeated("1 ", 1023) + ".";
    {
        Capture err(stderr);
        Unit u = translate(full.c_str());
        EXPECT_EQ(u.count, 1024);
        EXPECT_EQ(err.text(), "");
    }
    std::string over = repeated("1 ", 1023) + "(1 2) 'ab' 3 . 4 .";
    const char *rest = over.c_str();
    Capture err(stderr);
    Unit u(&rest);
    EXPECT_EQ(u.count, 0); // nothing of it runs
    EXPECT_TRUE(u.isend(0));
    Unit next(&rest); // what follows its end is the next unit
    ASSERT_EQ(next.count, 2);
    EXPECT_EQ(elems(&next[0])->value.integer, 4);
    // once for the unit, however many records had no room
    EXPECT_EQ(err.text(), "\n807 - programme storage full.\na unit of 1026 records\n\n");
}

TEST_F(FillLimits, A255LevelLiteralOpensAndAUnitWithADeeperOneIsRefused) {
    std::string deepest = repeated("(", 256) + "1" + repeated(")", 256) + " .";
    {
        Capture err(stderr);
        Unit u = translate(deepest.c_str());
        EXPECT_EQ(err.text(), "");
        ASSERT_EQ(u.count, 2);
        EXPECT_EQ(u[0].depth, 256);
    }
    std::string deeper = repeated("(", 257) + "1" + repeated(")", 257) + " 5 .";
    Capture err(stderr);
    Unit u = translate(deeper.c_str());
    EXPECT_NE(err.text().find("807 - programme storage full."), std::string::npos);
    EXPECT_EQ(u.count, 0); // read to its end, and refused
    EXPECT_TRUE(u.isend(0));
    EXPECT_EQ(subvector, 0);
    EXPECT_EQ(pcsp, 1);
}

// ---- the driver -----------------------------------------------------------

TEST_F(FillDriver, AFullStopAloneIsTheEndRecord) {
    Unit u = translate(".");
    EXPECT_EQ(u.count, 1);
    EXPECT_TRUE(u.isend(0));
}

TEST_F(FillDriver, NewlineModes) {
    const char *text = "1 2 ADD\n3 .";
    Unit blank(&text, 0);
    EXPECT_EQ(blank.count, 5);

    text = "1 2 ADD\n3 .";
    Unit input(&text, 1);
    EXPECT_EQ(input.count, 4);
    EXPECT_TRUE(input.isop(2, Op::ADD));
    EXPECT_STREQ(text, "3 .");

    stepping = 1;
    text = "\n";
    Unit step(&text, 2);
    stepping = 0;
    ASSERT_EQ(step.count, 2);
    EXPECT_TRUE(step.isop(0, Op::ENDPROCESS));

    text = "\n1 .";
    Unit notstepping(&text, 2);
    EXPECT_EQ(notstepping.count, 2);
}

TEST_F(FillDriver, EndOfTextEndsTheProcessAndAWordItCutsOff) {
    const char text[] = "1 2 ADD\0after";
    const char *cursor = text;
    Unit u(&cursor);
    ASSERT_EQ(u.count, 5);
    EXPECT_TRUE(u.isop(2, Op::ADD)); // the end of the input ends the word like a blank
    EXPECT_TRUE(u.isop(3, Op::ENDPROCESS));
    EXPECT_TRUE(u.isend(4));
    EXPECT_EQ(cursor, text + 8);
}

// What the end of the input leaves unfinished would be dropped: the unit is
// refused, naming what was left open at its top level and the line it was
// opened on, and nothing of it stays open. Text refused before is no reason
// to leave the open one unsaid: it is what took in the rest of the input.
TEST_F(FillDriver, UnfinishedTextRefusesTheUnitAtTheEnd) {
    const std::string refused = "\n12 - invalid constant.\n";
    struct {
        const char *text;
        std::string said;
    } cases[] = {
        {"(1 (2 'ab", "the ( opened on line 1 is not closed"},
        {"'abc", "the ' opened on line 1 is not closed"},
        {"(1 2)[2", "the [ opened on line 1 is not closed"},
        {"(1 2)\n\n[2", "the [ opened on line 3 is not closed"},
        {"`(1", "the ( opened on line 1 is not closed"},
        {"1.5\n 2 (3\n4", "the ( opened on line 2 is not closed"},
        {"7 \"no\ncloser", "the \" opened on line 1 is not closed"},
        {"'a\nb' \"c\nd\" ((1)[1] \n'e\n", "the ( opened on line 3 is not closed"},
        {"(1 2 3 SUM.\n10 @aa SET.\n", "SUM.\n\n" + refused + "the ( opened on line 1 is not closed"},
    };
    for (const auto &[text, said] : cases) {
        SCOPED_TRACE(text);
        Capture out(stdout), err(stderr);
        Unit u = translate(text);
        EXPECT_EQ(u.count, 0);
        EXPECT_EQ(err.text(), refused + said + "\n\n");
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(subvector, 0);
        EXPECT_EQ(pcsp, 1);
    }
}

// Lines are counted from one unit of a text or a stream to the next, so that
// the line named is the line of the whole file.
TEST_F(FillDriver, TheLineNamedIsTheLineOfTheWholeText) {
    const char text[] = "1 2 ADD.\n3.\n\n'abc\n";
    const char *cursor = text;
    {
        Unit first(&cursor);
        EXPECT_EQ(first.count, 4);
        Unit second(&cursor);
        EXPECT_EQ(second.count, 2);
    }
    Capture err(stderr);
    Unit last(&cursor);
    EXPECT_EQ(last.count, 0);
    EXPECT_EQ(err.text(), "\n12 - invalid constant.\nthe ' opened on line 4 is not closed\n\n");

    const char other[] = "(1\n2";
    const char *fresh = other; // another text counts from its own first line
    Capture again(stderr);
    Unit u(&fresh);
    EXPECT_EQ(again.text(), "\n12 - invalid constant.\nthe ( opened on line 1 is not closed\n\n");
}

TEST_F(FillDriver, ReadAheadGoesToTheNextUnitOfAText) {
    const char *text = "1 2 ADD.(3 4) 5 ADD.";
    Unit first(&text);
    EXPECT_EQ(first.count, 4);
    Unit second(&text);
    ASSERT_EQ(second.count, 4);
    EXPECT_EQ(second[0].elements, 2u);
    EXPECT_TRUE(second.isop(2, Op::ADD));
    Unit last(&text); // the end of the text is not lost either
    EXPECT_EQ(last.count, 2);
    EXPECT_TRUE(last.isop(0, Op::ENDPROCESS));

    text = "1 ADD.3 .";
    Unit real(&text);
    ASSERT_EQ(real.count, 4);
    EXPECT_EQ(elems(&real[2])->value.real, 0.3);
}

TEST_F(FillDriver, ReadAheadGoesToTheNextUnitOfAStream) {
    FILE *f = tmpfile();
    fputs("1 2 ADD.(3 4) 5 ENDX.", f);
    rewind(f);
    Unit first(f);
    EXPECT_EQ(first.count, 4);
    Unit second(f);
    ASSERT_EQ(second.count, 3); // END needs nothing after it: "X." is the next unit
    EXPECT_EQ(second[0].elements, 2u);
    Unit third(f);
    EXPECT_EQ(third.count, 2);
    Unit last(f);
    EXPECT_EQ(last.count, 2);
    EXPECT_TRUE(last.isop(0, Op::ENDPROCESS));
    fclose(f);
}

TEST_F(FillDriver, EveryByteButZeroIsACharacter) {
    Unit u = translate("'\xFF' .");
    ASSERT_EQ(u.count, 2);
    EXPECT_EQ(static_cast<unsigned char>(elems(&u[0])->value.ascii), 0xFF);
}

// Text inside a vector or a shape that begins no literal, and a character
// that cannot stand in a word, refuse the unit with the run of text they
// begin; nothing is echoed, and the next unit of the text is translated as
// if the refused one had not been there.
TEST_F(FillDriver, TextThatNoRuleTakesRefusesTheUnit) {
    struct {
        const char *text, *named;
    } cases[] = {
        {"(1 x 2)", "x"},      {"(1 2 ADD)", "ADD"},         {"('a' b)", "b"},
        {"(1,2)", ",2"},       {"(#NIL 1)", "#NIL"},         {"(1 2.)", "."},
        {"(1 2)[2 nn]", "nn"}, {"(1 2)[2,1]", ",1"},         {"((1 2)[2 v] 3)", "v"},
        {"((1 2)[x]) 5", "x"}, {"ab(c 1", "ab(c"},           {"f(x) 1", "f(x)"},
        {"@ab|c 1", "ab|c"},   {"x\"note\" 1", "x\"note\""}, {"(1 ADD 2 SUB)", "ADD"},
    };
    for (auto [text, named] : cases) {
        SCOPED_TRACE(text);
        std::string both = std::string(text) + " . 5 .";
        const char *cursor = both.c_str();
        Capture out(stdout), err(stderr);
        Unit refused(&cursor);
        Unit next(&cursor);
        EXPECT_EQ(refused.count, 0);
        EXPECT_EQ(err.text(), std::string("\n12 - invalid constant.\n") + named + "\n\n");
        EXPECT_EQ(out.text(), "");
        ASSERT_EQ(next.count, 2);
        EXPECT_EQ(elems(&next[0])->value.integer, 5);
    }
}

// Layout that no rule takes is still echoed: it changes nothing that runs.
TEST_F(FillDriver, LayoutThatNoRuleTakesIsEchoed) {
    Capture out(stdout);
    Unit u = translate("7 @\nx WRAP\nMASK .");
    EXPECT_EQ(out.text(), "\n\n");
    ASSERT_EQ(u.count, 4);
    EXPECT_EQ(u[1].rank, Rank::ADDRESS);
    EXPECT_TRUE(u.isop(2, Op::MASK));
}

TEST_F(FillDriver, AnAbandonedUnitIsNotRunAndTheNextOneStartsCleanly) {
    const char *text = "1 (2 3) BREAK 4 (5) .";
    Unit broken(&text);
    EXPECT_EQ(broken.count, 0);
    EXPECT_EQ(pcsp, 1);
    EXPECT_EQ(subvector, 0);
    Unit next(&text);
    ASSERT_EQ(next.count, 3);
    EXPECT_EQ(elems(&next[0])->value.integer, 4);
    EXPECT_EQ(next[1].rank, 1);
}

// A unit refused where it stands (a quoted name with no character) is read on
// to where it would have ended, making nothing: each text below follows either
// a quoted name that is kept or one that is refused, and the next unit begins
// at the same place after both.
TEST_F(FillDriver, TheRestOfARefusedUnitIsReadToItsOwnEnd) {
    struct rest {
        const char *text;
        int mode;
    };
    const rest rests[] = {
        {" 'a. b' 1 .", 0},
        {" (1 'x. y' (2 (3 '.'))) 1 .", 0},
        {" ('ab'[2 1] (1 2 3 4)[2 2] 5)[3] 1 .", 0},
        {" `(1 `(2 '.')) 1 .", 0},
        {" `(1 2)`'a. b' 1 .", 0},
        {" (1 2)`'a. b' 1 .", 0},
        {" (1 (2)`'a.' 3) 1 .", 0},
        {" `(1 2)[2] 1 .", 0},
        {" 'ab' [2 1] 'a. b' 1 .", 0},
        {" \"a. comment\" 1 .", 0},
        {" 1 2 WRAP. 1 .", 0},
        {" REFLECT MASK 'a. b' 1 .", 0},
        {" FRIEND 1 .", 0},
        {" x'a. b' 1 .", 0},
        {" T'a. b' 1 .", 0},
        {" +'a. b' 1 .", 0},
        {" 5'a. b' 1 .", 0},
        {" #'a.' 1 .", 0},
        {" @\x02a. b\x03 1 .", 0},
        {" @x. 1 .", 0},
        {" @\n_x 1 .", 0},
        {" MONADIC 'x. y' SHAPE ; 1 .", 0},
        {" 1 ENDX 2 .", 0},
        {" 'a\nb' (1\n2) 3\n4 .", 1},
        {" 1\n2 .", 0},
    };
    for (const rest &r : rests) {
        SCOPED_TRACE(r.text);
        const std::string kept = std::string("\x02k\x03") + r.text;
        const std::string refused = std::string("\x02.\x03") + r.text;
        const char *k = kept.c_str(), *f = refused.c_str();
        Unit first(&k, r.mode);
        EXPECT_GT(first.count, 0);
        Capture err(stderr);
        Unit abandoned(&f, r.mode);
        EXPECT_EQ(err.text(), "\n58 - syntax error.\n\n");
        EXPECT_EQ(abandoned.count, 0);
        EXPECT_EQ(abandoned[0].flags, 0u);                // nothing of it stays in the area
        EXPECT_EQ(f - refused.c_str(), k - kept.c_str()); // the next unit begins at the same place
        EXPECT_EQ(pcsp, 1);
        EXPECT_EQ(subvector, 0);
    }
    Capture err(stderr);
    Unit named = translate("\x02.\x03 unmade @alsounmade 1 .");
    EXPECT_EQ(named.count, 0);
    EXPECT_EQ(checkmeaning(testscope(), "unmade"), nullptr); // its words were never entered
    EXPECT_EQ(checkmeaning(testscope(), "alsounmade"), nullptr);
}

TEST_F(FillDriver, FixsignTurnsHighMinusIntoMinus) {
    char text[] = "\xAF"
                  "1e\xAF"
                  "2";
    fixsign(text);
    EXPECT_STREQ(text, "-1e-2");
}

// ---- reshape --------------------------------------------------------------

// Reshapes the value of one literal by the value of another; the code reshape
// returned, with what it reported and the array in source form.
struct Reshaped {
    int code;
    std::string report;
    std::string source;
};

Reshaped reshaped(const char *array, const char *shape) {
    std::string a = std::string(array) + " .", s = std::string(shape) + " .";
    Unit target = translate(a.c_str()), by = translate(s.c_str());
    Capture err(stderr);
    int code = reshape(&target[0], &by[0], nullptr);
    std::string report = err.text();
    return {code, report, shown(&target[0], 1)};
}

TEST_F(Reshape, ExtentsAndTheirErrors) {
    struct Case {
        const char *array, *shape;
        int code;
        const char *result; // the array afterwards, or the start of the report
    };
    const std::vector<Case> cases = {
        {"(1 2 3)", "(2 4)", 0, "( 1 2 3 1 2 3 1 2 ) [ 2 4 ]"},
        {"(1 2 3)", "2", 0, "( 1 2 )"},
        {"(1 2 3)", "5", 0, "( 1 2 3 1 2 )"},
        {"(1 2 3)", "3", 0, "( 1 2 3 )"},
        {"(1 2 3)", "(2.0 3.0)", 0, "( 1 2 3 1 2 3 ) [ 2 3 ]"},
        {"(1 2 3)", "(2i0 1j0)", 0, "( 1 2 ) [ 2 1 ]"},
        {"(1 2 3)", "0", 0, "( 0 ) [ 0 ]"},
        {"(1 2 3)", "(0 3)", 0, "( 0 ) [ 0 3 ]"},
        {"()", "0", 0, "( 0 ) [ 0 ]"},
        {"(1 2 3)", "#NIL", 0, "( 1 2 3 )"},
        {"((1 2) 'ab')", "3", 0, "( ( 1 2 ) 'ab' ( 1 2 ) )"},
        {"(1 2 3)", "2.5", 1, "113 - "},
        {"(1 2 3)", "-2", 1, "113 - "},
        {"(1 2 3)", "'a'", 1, "1102 - "},
        {"(1 2 3)", "((1) 2)", 1, "1101 - "},
        {"(1 2 3)", "(1 2 3 4)[2 2]", 1, "10 - "},
        {"()", "3", 1, "11 - "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.array) + " by " + c.shape);
        Reshaped r = reshaped(c.array, c.shape);
        EXPECT_EQ(r.code, c.code);
        if (c.code == 0)
            EXPECT_EQ(r.source, c.result);
        else
            EXPECT_EQ(r.report.find(std::string("\n") + c.result), 0u) << r.report;
    }
}

TEST_F(Reshape, CopiesOwnTheirOctonions) {
    Unit a = translate("(1l2 3) ."), s = translate("5 .");
    ASSERT_EQ(reshape(&a[0], &s[0], nullptr), 0);
    ASSERT_EQ(a[0].elements, 5u);
    const element *e = elems(&a[0]);
    EXPECT_NE(e[0].value.octonion, e[2].value.octonion);
    EXPECT_NE(e[0].value.octonion, e[4].value.octonion);
    EXPECT_EQ(e[4].value.octonion[4], 2);
}

TEST_F(Reshape, AnArrayHeldTwiceIsCopiedAndTheOtherHolderKeepsIt) {
    Unit a = translate("(1 2 3) ."), s = translate("(2.0 2.0) .");
    point other = a[0];
    referencepoint(&other);
    point shapeholder = s[0];
    referencepoint(&shapeholder);
    ASSERT_EQ(reshape(&a[0], &s[0], nullptr), 0);
    EXPECT_EQ(shown(&a[0], 1), "( 1 2 3 1 ) [ 2 2 ]");
    EXPECT_EQ(shown(&other, 1), "( 1 2 3 )");
    EXPECT_EQ(elems(&shapeholder)[0].element_type, ET::REAL);
    dereferencepoint(&other);
    dereferencepoint(&shapeholder);
}

} // namespace

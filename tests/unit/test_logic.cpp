// The logic words and the identity comparisons: every pair of element types
// with its result type, form, attributes and count; the order in which a word
// compares its degrees (which decides where a NaN survives and OR's reading
// of a LOGICAL real); the refusal of characters by path and orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dyadicstack.h"

namespace {

// Quiet NaN, used both as an operand degree and as an expected component; near lets a wanted NaN
// match only a NaN.
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
// Infinity for the identity rows, where equal infinities compare identical and opposite ones do
// not.
constexpr double INF = std::numeric_limits<double>::infinity();

// A copy that owns its own octonion component block.
element copyof(const element &e) {
    // Anything but an octonion is returned as a plain copy.
    if (e.element_type != ET::OCTONION)
        return e;
    // The copy starts out with the source's pointer. The next line replaces it, so the two
    // elements of a two-element array never share one block.
    element c = e;
    c.value.octonion = static_cast<double *>(newblock(8 * sizeof(double)));
    // Copies all eight components into the new block.
    for (int k = 0; k < 8; k++)
        c.value.octonion[k] = e.value.octonion[k];
    return c;
}

// Components equal up to rounding, NaN matching NaN.
bool near(const std::vector<double> &got, const std::vector<double> &want) {
    // A different component count fails at once, so a result of the wrong width cannot pass on a
    // matching prefix.
    if (got.size() != want.size())
        return false;
    // A wanted NaN needs a NaN. Any other wanted value accepts a result within 1e-12, so
    // 0.30000000000000004 passes for 0.3.
    for (size_t k = 0; k < got.size(); k++)
        if (std::isnan(want[k]) ? !std::isnan(got[k]) : std::fabs(got[k] - want[k]) > 1e-12)
            return false;
    return true;
}

// Builds the failure text for a component list, each component formatted by std::to_string and
// followed by a space.
std::string show(const std::vector<double> &cs) {
    std::string s;
    for (double c : cs)
        s += std::to_string(c) + " ";
    return s;
}

// How the two operands stand: both scalars (the right one counts as the
// single one), or two arrays of two elements each.
enum class stand { scalars, arrays };

// One expected outcome: the word f applied to left and right, with the element type, components
// and form each result element must carry, and the count per element.
struct row {
    const char *what;
    dyadicfunction f;
    element left, right;
    // Compared with element_type, and passed through hasbit to predict the result's type flags.
    int32_t type;
    // Components as componentsof reports them, compared with near.
    std::vector<double> value;
    uint16_t form;
    double flops; // beyond the call's own 1
    // Defaults to scalars, so a row tests two single operands unless it asks for arrays, where
    // each side gets two elements.
    stand how = stand::scalars;
};

// An operand pair that a word must refuse, with a code of 162 or 994 choosing which report text to
// look for.
struct refusal {
    const char *what;
    dyadicfunction f;
    point left, right;
    // Any code other than 162 is matched against the 994 text.
    int code;
};

// Fixture over DyadicStack, whose push, call, elems, sp, report and from_coprocessor these helpers
// drive.
class Logic : public DyadicStack {
  protected:
    // Each row on a fresh pair of operands: every result element and the count.
    void checkrows(const std::vector<row> &rows) {
        // Rows run one after another on the same stack; each pops its result before the next row
        // pushes.
        for (const row &r : rows) {
            SCOPED_TRACE(r.what);
            if (r.how == stand::scalars) {
                // Two scalars: after the call, one result element is checked.
                push(scalar(r.left));
                push(scalar(r.right));
            } else {
                // Two arrays: each side repeats its element, the second through copyof so that
                // octonion blocks stay distinct, and both result elements must match the row.
                push(vectorof({r.left, copyof(r.left)}));
                push(vectorof({r.right, copyof(r.right)}));
            }
            // ASSERT ends the whole test on a refused call, since elems(sp) would then hold no
            // result.
            ASSERT_TRUE(call(r.f));
            // Count of result elements: 1 for scalars, 2 for arrays.
            uint32_t n = r.how == stand::scalars ? 1 : 2;
            for (uint32_t i = 0; i < n; i++) {
                const element &e = elems(sp)[i];
                EXPECT_EQ(e.element_type, r.type);
                std::vector<double> got = componentsof(e);
                EXPECT_TRUE(near(got, r.value)) << show(got);
                EXPECT_EQ(e.form, r.form);
                // Every result must have its attributes cleared.
                EXPECT_EQ(e.attributes, 0);
            }
            // The count on coprocessor 0 is the call's own 1 plus the row's flops for each
            // element. A real AND row with flops 4, run as arrays, expects 1 + 2*4 = 9.
            EXPECT_EQ(from_coprocessor[0].opflops, 1 + n * r.flops);
            // The result's type flags must be exactly the bit for the row's type, with no bits
            // left over from the operands.
            EXPECT_EQ(sp->flags & HASTYPES, hasbit(r.type));
            // Pops and releases the result, so the stack is back to its depth before the row.
            dereferencepoint(sp--);
        }
    }

    // Each case reports its code and leaves both operands on the stack.
    void checkrefusals(const std::vector<refusal> &cases) {
        // Each case pushes its own two operands and removes them, so the stack is unchanged
        // between cases.
        for (const refusal &k : cases) {
            SCOPED_TRACE(k.what);
            push(k.left);
            push(k.right);
            // Remembers the slot of the right operand; a refusal must leave sp there.
            point *top = sp;
            EXPECT_FALSE(call(k.f));
            // Only these two texts are told apart; the report must contain the one the code
            // selects.
            std::string text = k.code == 162 ? "162 - Incompatible data types for the dyadic operator."
                                             : "994 - implementation restriction.";
            EXPECT_NE(report.find(text), std::string::npos) << report;
            // Nothing is popped and nothing is pushed: both operands remain in place after the
            // refusal.
            EXPECT_EQ(sp, top);
            // The operands are released here because the word left them on the stack.
            dereferencepoint(sp--);
            dereferencepoint(sp--);
        }
    }
};

// Short names for the forms the rows expect; they combine as bits, as in BIN | N.
const uint16_t B = Form::BOOLEAN, LG = Form::LOGICAL, N = Form::NUMBER, BIN = Form::BINARY;

TEST_F(Logic, WeakWordsOnEveryPairOfTypes) {
    // An octonion whose first component is a. The other seven are fixed: 2 and -1 test clamping to
    // [0, 1], while 0.5, 0.25 and 0.75 pass unchanged.
    const auto O = [](double a) { return octo({a, 0.5, 2, -1, 0.25, 0, 1, 0.75}); };
    // Integers and characters give INTEGER Booleans with no count: positive integers and
    // characters above the blank (codes from 0x80 included) are true. Reals clamp to [0, 1]; AND
    // takes the smaller, OR the larger, NAND and NOR one minus these. So 1.7 AND 0.4 gives 0.4,
    // and 0.3 NOR 0.9 gives 0.1. Components the narrower operand lacks come out 0, so 0.5+2i AND
    // 0.8 gives 0.5 and 0. In O(0.1) AND O(0.9), 2 clamps to 1 and -1 to 0.
    std::vector<row> rows = {
        {"integers", and_, integer(3), integer(1), ET::INTEGER, {1}, B, 0},
        {"a negative integer is false", and_, integer(-2), integer(1), ET::INTEGER, {0}, B, 0},
        {"OR of integers", or_, integer(-2), integer(0), ET::INTEGER, {0}, B, 0},
        {"characters", and_, ascii('a'), ascii(' '), ET::INTEGER, {0}, B, 0},
        {"OR of characters", or_, ascii('a'), ascii(' '), ET::INTEGER, {1}, B, 0},
        {"a control character is false", or_, ascii('\x1f'), ascii(' '), ET::INTEGER, {0}, B, 0},
        {"codes from 0x80 are true", and_, ascii('\x80'), ascii('\xff'), ET::INTEGER, {1}, B, 0},
        {"AND of BINARY characters is Boolean", and_, ascii(0x61, BIN), ascii(0x62, BIN), ET::INTEGER, {1}, B, 0},
        {"AND of BINARY integers is Boolean",
         and_,
         withform(integer(5), BIN),
         withform(integer(2), BIN),
         ET::INTEGER,
         {1},
         B,
         0},
        {"reals", and_, real(1.7), real(0.4), ET::REAL, {0.4}, LG, 4},
        {"OR of reals", or_, real(-3.0), real(0.2), ET::REAL, {0.2}, LG, 1},
        {"OR of reals above 1", or_, real(1.7), real(0.4), ET::REAL, {1}, LG, 1},
        {"integer and real", and_, integer(2), real(0.3), ET::REAL, {0.3}, LG, 3},
        {"OR of integer and real", or_, integer(2), real(0.3), ET::REAL, {1}, LG, 1},
        {"complex and real: the imaginary part is dropped",
         and_,
         cmplx(0.5, 2, Form::CARTESIAN, DEGREES),
         real(0.8),
         ET::COMPLEX,
         {0.5, 0},
         LG,
         4},
        {"OR of complex and real", or_, cmplx(0.5, 2), real(0.8), ET::COMPLEX, {0.8, 0}, LG, 1},
        {"integer and complex", and_, integer(1), cmplx(0.5, 2), ET::COMPLEX, {0.5, 0}, LG, 3},
        {"quaternion and real", and_, quat(1, 1, 1, 1), real(0.6), ET::QUATERNION, {0.6, 0, 0, 0}, LG, 4},
        {"complex and complex", and_, cmplx(0.5, 2), cmplx(0.7, 0.1), ET::COMPLEX, {0.5, 0.1}, LG, 8},
        {"complex and quaternion", or_, cmplx(0.5, 2), quat(0.7, 0.1, 1, 1), ET::QUATERNION, {0.7, 1, 0, 0}, LG, 2},
        {"two quaternions are NUMBER",
         and_,
         quat(0.5, 2, -1, 0.2),
         quat(0.7, 0.1, 1, 1),
         ET::QUATERNION,
         {0.5, 0.1, 0, 0.2},
         N,
         16},
        {"two octonions", and_, O(0.1), O(0.9), ET::OCTONION, {0.1, 0.5, 1, 0, 0.25, 0, 1, 0.75}, LG, 32},
        {"real and octonion", or_, real(0.3), O(0.1), ET::OCTONION, {0.3, 0, 0, 0, 0, 0, 0, 0}, LG, 1},
        {"quaternion and octonion", and_, quat(1, 1, 1, 1), O(0.1), ET::OCTONION, {0.1, 0.5, 1, 0, 0, 0, 0, 0}, LG, 16},
        {"NAND of integers", nand, integer(3), integer(1), ET::INTEGER, {0}, B, 0},
        {"NAND with a false integer", nand, integer(0), integer(1), ET::INTEGER, {1}, B, 0},
        {"NOR of false integers", nor, integer(0), integer(-1), ET::INTEGER, {1}, B, 0},
        {"NOR with a true integer", nor, integer(2), integer(0), ET::INTEGER, {0}, B, 0},
        {"NAND of characters", nand, ascii('a'), ascii('b'), ET::INTEGER, {0}, B, 0},
        {"NOR of blank and control", nor, ascii(' '), ascii('\x01'), ET::INTEGER, {1}, B, 0},
        {"NAND of BINARY integers", nand, withform(integer(5), BIN), withform(integer(2), BIN), ET::INTEGER, {0}, B, 0},
        {"NAND of reals", nand, real(0.3), real(0.9), ET::REAL, {0.7}, LG, 1},
        {"NOR of reals", nor, real(0.3), real(0.9), ET::REAL, {0.1}, LG, 1},
        {"NAND clamps", nand, real(1.5), real(2), ET::REAL, {0}, LG, 1},
        {"NOR of integer and real", nor, integer(0), real(0.25), ET::REAL, {0.75}, LG, 1},
        {"NAND of complex: other parts 0, not 1", nand, cmplx(0.5, 0.2), real(0.8), ET::COMPLEX, {0.5, 0}, LG, 1},
        {"NAND of quaternion and real", nand, quat(1, 1, 1, 1), real(0.6), ET::QUATERNION, {0.4, 0, 0, 0}, LG, 1},
        {"NAND of quaternions", nand, quat(1, 1, 1, 1), quat(0, 0, 0, 0), ET::QUATERNION, {1, 1, 1, 1}, N, 4},
        {"NOR of octonions", nor, O(0.1), O(0.1), ET::OCTONION, {0.9, 0.5, 0, 1, 0.75, 1, 0, 0.25}, LG, 8},
    };
    // Each row's result is checked element by element, together with its count and flags.
    checkrows(rows);
}

// OR joins two characters or integers that are both BINARY, or both BOOLEAN,
// bit by bit, the result tagged with the forms they share.
TEST_F(Logic, OrJoinsBitPatterns) {
    // Bits are joined only when both operands share BINARY or BOOLEAN, and the result keeps only
    // the forms common to both: BIN | N with BIN gives BIN, and 5 OR 2 gives 7. Plain integers, or
    // ones where only one side is BINARY, fall back to a Boolean 1.
    std::vector<row> rows = {
        {"BINARY characters", or_, ascii(0x05, BIN), ascii(0x42, BIN), ET::ASCII, {0x47}, BIN, 0},
        {"BINARY integers", or_, withform(integer(5), BIN), withform(integer(2), BIN), ET::INTEGER, {7}, BIN, 0},
        {"shared forms", or_, withform(integer(5), BIN | N), withform(integer(2), BIN), ET::INTEGER, {7}, BIN, 0},
        {"BOOLEAN integers", or_, withform(integer(0), B), withform(integer(1), B), ET::INTEGER, {1}, B, 0},
        {"plain integers", or_, integer(5), integer(2), ET::INTEGER, {1}, B, 0},
        {"one BINARY only", or_, withform(integer(5), BIN), integer(0), ET::INTEGER, {1}, B, 0},
    };
    checkrows(rows);
}

// p is the left operand's degree for two arrays and the single operand's (the
// right one's for two scalars) otherwise: AND and NAND keep a NaN p, OR and NOR
// a NaN q; OR reads an integer p against a real q by the real's form.
TEST_F(Logic, OrderOfTheDegrees) {
    // A real tagged LOGICAL, which changes how OR reads an integer p against it.
    const element L3 = withform(real(0.3), LG);
    // Arrays rows make the left operand p; scalar rows make the right one p. As arrays, 5 OR a
    // LOGICAL 0.3 keeps 5 unclamped, while 0.3 OR 5 clamps to 1. A BOOLEAN integer with a BOOLEAN
    // real gives an INTEGER Boolean, with a NaN counting as true. If the real is also LOGICAL, the
    // result is the real 0.25.
    std::vector<row> rows = {
        {"AND keeps a NaN p", and_, real(NAN_), real(0.5), ET::REAL, {NAN_}, LG, 4, stand::arrays},
        {"AND drops a NaN q", and_, real(0.5), real(NAN_), ET::REAL, {0.5}, LG, 4, stand::arrays},
        {"OR drops a NaN p", or_, real(NAN_), real(0.5), ET::REAL, {0.5}, LG, 1, stand::arrays},
        {"OR keeps a NaN q", or_, real(0.5), real(NAN_), ET::REAL, {NAN_}, LG, 1, stand::arrays},
        {"NAND", nand, real(NAN_), real(0.5), ET::REAL, {NAN_}, LG, 1, stand::arrays},
        {"NOR", nor, real(NAN_), real(0.5), ET::REAL, {0.5}, LG, 1, stand::arrays},
        {"scalars: the right one is p", and_, real(0.5), real(NAN_), ET::REAL, {NAN_}, LG, 4},
        {"NaN in a component",
         and_,
         cmplx(NAN_, 0.5),
         cmplx(0.5, NAN_),
         ET::COMPLEX,
         {NAN_, 0.5},
         LG,
         8,
         stand::arrays},
        {"OR of integer p, LOGICAL real q", or_, integer(5), L3, ET::REAL, {5}, LG, 1, stand::arrays},
        {"unclamped, a NaN q passing",
         or_,
         integer(5),
         withform(real(NAN_), LG),
         ET::REAL,
         {NAN_},
         LG,
         1,
         stand::arrays},
        {"the mirror pair is ordinary", or_, L3, integer(5), ET::REAL, {1}, LG, 1, stand::arrays},
        {"scalars: the single right integer is p", or_, L3, integer(5), ET::REAL, {5}, LG, 1},
        {"scalars: the mirror", or_, integer(5), L3, ET::REAL, {1}, LG, 1},
        {"BOOLEAN integer and real give a Boolean",
         or_,
         withform(integer(0), B),
         withform(real(0.25), B),
         ET::INTEGER,
         {1},
         B,
         0,
         stand::arrays},
        {"a NaN counts as not 0",
         or_,
         withform(integer(0), B),
         withform(real(NAN_), B),
         ET::INTEGER,
         {1},
         B,
         0,
         stand::arrays},
        {"both 0", or_, withform(integer(0), B), withform(real(0), B), ET::INTEGER, {0}, B, 0, stand::arrays},
        {"a LOGICAL real comes first",
         or_,
         withform(integer(0), B),
         withform(real(0.25), B | LG),
         ET::REAL,
         {0.25},
         LG,
         1,
         stand::arrays},
        {"otherwise ordinary", or_, integer(-4), real(-0.5), ET::REAL, {0}, LG, 1, stand::arrays},
    };
    // The mixed cases below leave their results on the stack for the fixture to clear.
    checkrows(rows);

    // one single operand: the single integer is p, on either side
    push(scalar(integer(5)));
    // With one scalar integer beside an array, the integer is p on either side, so both orders
    // keep 5 in every element instead of clamping it.
    push(vectorof({L3, L3}));
    ASSERT_TRUE(call(or_));
    // Element 1 is read as a real 5: the result type is REAL even though the value was not
    // clamped.
    EXPECT_EQ(elems(sp)[1].value.real, 5);
    push(vectorof({L3, L3}));
    push(scalar(integer(5)));
    ASSERT_TRUE(call(or_));
    // Here element 0 is read, since the integer was pushed second.
    EXPECT_EQ(elems(sp)[0].value.real, 5);
}

TEST_F(Logic, StrongWords) {
    // After clamping, STRONGAND is max(0, p + q - 1) and STRONGOR is min(1, p + q). So 0.7 and 0.6
    // give 0.3 and 1, and 0.3 and 0.4 give 0 and 0.7. 1.5 with 0.2 clamps to 1 first, giving 0.2.
    // STRONGNAND and STRONGNOR are one minus these: 0.7 and 0.6 give 0.7, 0.3 and 0.4 give 0.3. A
    // NaN passes STRONGAND and STRONGNAND but yields the bound in STRONGOR and STRONGNOR.
    std::vector<row> rows = {
        {"integers", strongand, integer(3), integer(1), ET::INTEGER, {1}, B, 0},
        {"a false integer", strongand, integer(-2), integer(1), ET::INTEGER, {0}, B, 0},
        {"STRONGOR of integers", strongor, integer(0), integer(4), ET::INTEGER, {1}, B, 0},
        {"reals", strongand, real(0.7), real(0.6), ET::REAL, {0.3}, LG, 1},
        {"bounded at 0", strongand, real(0.3), real(0.4), ET::REAL, {0}, LG, 1},
        {"STRONGOR", strongor, real(0.3), real(0.4), ET::REAL, {0.7}, LG, 1},
        {"bounded at 1", strongor, real(0.7), real(0.6), ET::REAL, {1}, LG, 1},
        {"clamped before the sum", strongand, real(1.5), real(0.2), ET::REAL, {0.2}, LG, 1},
        {"clamped below", strongor, real(-1), real(0.3), ET::REAL, {0.3}, LG, 1},
        {"integer and real", strongand, integer(2), real(0.25), ET::REAL, {0.25}, LG, 1},
        {"STRONGOR of integer and real", strongor, integer(0), real(0.25), ET::REAL, {0.25}, LG, 1},
        {"complex and real", strongor, cmplx(0.5, 0.7), real(0.8), ET::COMPLEX, {1, 0}, LG, 1},
        {"quaternion and real", strongand, quat(1, 1, 1, 1), real(0.9), ET::QUATERNION, {0.9, 0, 0, 0}, LG, 1},
        {"two quaternions are NUMBER",
         strongor,
         quat(0.1, 0.2, 0.3, 0.4),
         quat(0.1, 0.2, 0.3, 0.9),
         ET::QUATERNION,
         {0.2, 0.4, 0.6, 1},
         N,
         4},
        {"NaN passes the conjunction", strongand, real(NAN_), real(0.5), ET::REAL, {NAN_}, LG, 1},
        {"NaN meets the disjunction's bound", strongor, real(NAN_), real(0.5), ET::REAL, {1}, LG, 1},
        {"STRONGNAND of integers", strongnand, integer(3), integer(1), ET::INTEGER, {0}, B, 0},
        {"STRONGNAND, a false integer", strongnand, integer(0), integer(1), ET::INTEGER, {1}, B, 0},
        {"STRONGNOR of false integers", strongnor, integer(0), integer(-1), ET::INTEGER, {1}, B, 0},
        {"STRONGNOR, a true integer", strongnor, integer(2), integer(0), ET::INTEGER, {0}, B, 0},
        {"STRONGNAND of reals", strongnand, real(0.3), real(0.4), ET::REAL, {1}, LG, 1},
        {"STRONGNAND above the bound", strongnand, real(0.7), real(0.6), ET::REAL, {0.7}, LG, 1},
        {"STRONGNOR of reals", strongnor, real(0.3), real(0.4), ET::REAL, {0.3}, LG, 1},
        {"STRONGNOR at the bound", strongnor, real(0.7), real(0.6), ET::REAL, {0}, LG, 1},
        {"STRONGNOR of integer and real", strongnor, integer(0), real(0.25), ET::REAL, {0.75}, LG, 1},
        {"STRONGNAND of complex: other parts 0", strongnand, cmplx(0.9, 0.9), real(0.5), ET::COMPLEX, {0.6, 0}, LG, 1},
        {"STRONGNOR with NaN", strongnor, real(0.5), real(NAN_), ET::REAL, {0}, LG, 1},
        {"STRONGNAND with NaN", strongnand, real(0.5), real(NAN_), ET::REAL, {NAN_}, LG, 1},
    };
    checkrows(rows);
}

// Builds an array of ascii elements, one per character up to the terminator.
point chars(const char *s) {
    std::vector<element> es;
    for (; *s; s++)
        es.push_back(ascii(*s));
    return vectorof(es);
}
// An array of n identical unicode elements for the refusal cases.
point unis(int n) { return vectorof(std::vector<element>(n, unicode(0x263a))); }
point mixed() { return vectorof({integer(1), real(0.5)}); } // COMPLEXED

// The unicode element compared second is refused as not provided, so is one
// on the left of two arrays beside ascii; the rest is incompatible.
TEST_F(Logic, CharactersRefusedByPathAndOrder) {
    // Ascii beside a number is refused with 162 in either order. Unicode beside ascii or numbers
    // gets 994 or 162 depending on its side, whether it is single, and whether the other array is
    // mixed. The strong words refuse characters with 162, except a single unicode beside a mixed
    // array, which gets 994.
    std::vector<refusal> cases = {
        {"a character and a number", and_, scalar(ascii('a')), scalar(integer(1)), 162},
        {"a number and a character", or_, vectorof({integer(1), integer(2)}), chars("ab"), 162},
        {"two arrays, unicode right", and_, chars("ab"), unis(2), 994},
        {"two arrays, unicode left beside ascii", nand, unis(2), chars("ab"), 994},
        {"two arrays, unicode left beside numbers", nor, unis(2), mixed(), 162},
        {"two arrays, unicode right beside numbers", or_, mixed(), unis(2), 994},
        {"single unicode beside ascii", and_, chars("ab"), scalar(unicode(0x263a)), 162},
        {"single unicode left beside ascii", or_, scalar(unicode(0x263a)), chars("ab"), 162},
        {"unicode array beside single ascii", and_, unis(2), scalar(ascii('a')), 994},
        {"characters in a mixed array", nor, vectorof({integer(1), ascii('a')}), scalar(integer(1)), 162},
        {"STRONGAND of characters", strongand, chars("ab"), chars("ab"), 162},
        {"STRONGOR of a character", strongor, scalar(integer(1)), scalar(ascii('a')), 162},
        {"STRONGNAND of unicode", strongnand, unis(2), unis(2), 162},
        {"single unicode beside a homogeneous array", strongnor, vectorof({integer(1), integer(2)}),
         scalar(unicode(0x263a)), 162},
        {"single unicode beside a mixed array", strongnor, mixed(), scalar(unicode(0x263a)), 994},
        {"single unicode left beside a mixed array", strongand, scalar(unicode(0x263a)), mixed(), 994},
    };
    checkrefusals(cases);
}

// A reused octonion block receives the degrees in place; the result's flags
// name the types produced, not those of the operands.
TEST_F(Logic, OctonionBlocksReusedAndFlagsReplaced) {
    // Octonions built from two values and from one. STRONGOR with 0.5 gives 0.2 + 0.5 = 0.7 and
    // min(1, 0.9 + 0.5) = 1 as first components, with the rest 0.
    push(vectorof({octo({0.2, 0.4}), octo({0.9})}));
    push(scalar(real(0.5)));
    // The block pointer of the left operand's first element, read before the call.
    double *first = elems(sp - 1)[0].value.octonion;
    ASSERT_TRUE(call(strongor));
    // The result's first element must use that same block, with the degrees written into it in
    // place.
    EXPECT_EQ(elems(sp)[0].value.octonion, first);
    EXPECT_TRUE(near(componentsof(elems(sp)[0]), {0.7, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(near(componentsof(elems(sp)[1]), {1, 0, 0, 0, 0, 0, 0, 0}));
    // Only the octonion type bit may remain, and COMPLEXED must be cleared.
    EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), HASOCTONION);

    // A mixed integer and real array ANDed with a single complex: the result flags name complex
    // alone, with none of the array's bits.
    push(vectorof({integer(1), real(0.5)}));
    push(scalar(cmplx(0.5, 0.5)));
    ASSERT_TRUE(call(and_));
    EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED), HASCOMPLEX);
}

// ---- IDENTICAL and NOTIDENTICAL ------------------------------------------------

TEST_F(Logic, IdentityOfEveryPair) {
    // Wraps a truth value as the single component a Boolean result carries.
    const auto I = [](bool v) { return std::vector<double>{v ? 1.0 : 0.0}; };
    // Expected counts: 1 for a real against an integer or a real; 2 for a complex against a
    // number; 4 for a quaternion beside a narrower type; 8 whenever an octonion is involved; 0 for
    // two complex, two quaternions, integers or characters. NOTIDENTICAL expects 0 throughout. NaN
    // matches NaN, 0 matches -0, and parts that one side lacks must be 0. 2^60 + 1 and 2^60 round
    // to the same double yet must come out unequal.
    std::vector<row> rows = {
        {"3 and 3.0", identical, integer(3), real(3.0), ET::INTEGER, I(1), B, 1},
        {"3 and 3.5", identical, integer(3), real(3.5), ET::INTEGER, I(0), B, 1},
        {"NOTIDENTICAL counts nothing", notidentical, integer(3), real(3.0), ET::INTEGER, I(0), B, 0},
        {"NaN and NaN", identical, real(NAN_), real(NAN_), ET::INTEGER, I(1), B, 1},
        {"NaN and 1", identical, real(NAN_), integer(1), ET::INTEGER, I(0), B, 1},
        {"1 and NaN", identical, integer(1), real(NAN_), ET::INTEGER, I(0), B, 1},
        {"0 and -0", identical, integer(0), real(-0.0), ET::INTEGER, I(1), B, 1},
        {"equal infinities", identical, real(INF), real(INF), ET::INTEGER, I(1), B, 1},
        {"opposite infinities", identical, real(INF), real(-INF), ET::INTEGER, I(0), B, 1},
        {"opposite infinities, NOTIDENTICAL", notidentical, real(-INF), real(INF), ET::INTEGER, I(1), B, 0},
        {"an infinity and a number", identical, real(INF), real(1e308), ET::INTEGER, I(0), B, 1},
        {"complex (1, 0) and 1", identical, cmplx(1, 0), integer(1), ET::INTEGER, I(1), B, 2},
        {"complex (1, NaN) and 1", identical, cmplx(1, NAN_), integer(1), ET::INTEGER, I(0), B, 2},
        {"complex (1, -0) and 1", identical, integer(1), cmplx(1, -0.0), ET::INTEGER, I(1), B, 2},
        {"two complex", identical, cmplx(1, NAN_), cmplx(1, NAN_), ET::INTEGER, I(1), B, 0},
        {"quaternion and complex", identical, quat(2, 0, 0, 0), cmplx(2, 0), ET::INTEGER, I(1), B, 4},
        {"quaternion with a part the real lacks", identical, real(2), quat(2, 0, 1, 0), ET::INTEGER, I(0), B, 4},
        {"two quaternions", identical, quat(1, 2, 3, 4), quat(1, 2, 3, 4), ET::INTEGER, I(1), B, 0},
        {"octonion and quaternion", identical, octo({1, 2, 3, 4}), quat(1, 2, 3, 4), ET::INTEGER, I(1), B, 8},
        {"octonion with a NaN part beyond", identical, integer(1), octo({1, 0, 0, 0, 0, 0, 0, NAN_}), ET::INTEGER, I(0),
         B, 8},
        {"two octonions", identical, octo({1, 2}), octo({1, 2}), ET::INTEGER, I(1), B, 8},
        {"two octonions, NOTIDENTICAL", notidentical, octo({1, 2}), octo({1, 3}), ET::INTEGER, I(1), B, 0},
        {"integers in 64 bits", identical, integer((int64_t{1} << 60) + 1), integer(int64_t{1} << 60), ET::INTEGER,
         I(0), B, 0},
        {"characters", identical, ascii('a'), ascii('a'), ET::INTEGER, I(1), B, 0},
        {"different characters", notidentical, ascii('a'), ascii('b'), ET::INTEGER, I(1), B, 0},
        {"arrays", identical, real(NAN_), integer(2), ET::INTEGER, I(0), B, 1, stand::arrays},
    };
    checkrows(rows);

    // Identity refuses ascii against numbers with 162. Unicode beside characters gets 994, even
    // unicode against unicode, while unicode against a number gets 162.
    std::vector<refusal> cases = {
        {"a character and a number", identical, scalar(ascii('a')), scalar(integer(97)), 162},
        {"a number and a character", notidentical, vectorof({integer(1), integer(2)}), chars("ab"), 162},
        {"unicode and ascii", identical, unis(2), chars("ab"), 994},
        {"ascii and unicode", identical, chars("ab"), scalar(unicode(0x41)), 994},
        {"unicode and unicode", notidentical, unis(2), unis(2), 994},
        {"unicode and a number", identical, unis(2), scalar(integer(1)), 162},
        {"a number and unicode", identical, scalar(real(1)), unis(2), 162},
    };
    checkrefusals(cases);
}

// Octonions compared in their own unshared block leave integers there and
// give up their component blocks; the count is one per real pair.
TEST_F(Logic, IdentityReusesOctonionBlocks) {
    // Octonion arrays compared element by element: {1, 2} against {1, 2} gives 1, and {3} against
    // {4} gives 0.
    push(vectorof({octo({1, 2}), octo({3})}));
    push(vectorof({octo({1, 2}), octo({4})}));
    ASSERT_TRUE(call(identical));
    // The result elements are integers, not octonions.
    EXPECT_EQ(elems(sp)[0].element_type, ET::INTEGER);
    EXPECT_EQ(elems(sp)[0].value.integer, 1);
    EXPECT_EQ(elems(sp)[1].value.integer, 0);
    // Among the type, COMPLEXED and STRUCTURED flags, only HASINTEGER may remain.
    EXPECT_EQ(sp->flags & (HASTYPES | COMPLEXED | STRUCTURED), HASINTEGER);

    // Ten equal reals on each side.
    std::vector<element> tens(10, real(0.5));
    for (dyadicfunction f : {identical, notidentical}) {
        push(vectorof(tens));
        push(vectorof(tens));
        ASSERT_TRUE(call(f));
        // IDENTICAL counts the call's 1 plus one per real pair, 1 + 10 = 11. NOTIDENTICAL counts
        // only the call.
        EXPECT_EQ(from_coprocessor[0].opflops, f == identical ? 11 : 1);
        // The last element shows the answer reached the end of the array: 1 for IDENTICAL of equal
        // values, 0 for NOTIDENTICAL.
        EXPECT_EQ(elems(sp)[9].value.integer, f == identical ? 1 : 0);
    }
}

} // namespace

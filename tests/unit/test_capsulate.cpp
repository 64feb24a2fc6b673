// ENASCII, DEASCII, ENCAPSULATE and DECAPSULATE as values: element types,
// forms, flags, depths and the blocks other holders keep, which the printed
// form does not show.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "abandonment.h"
#include "capture.h"
#include "elements.h"
#include "exception.h"
#include "globals.h"
#include "structural.h"

namespace {

using convert = void (*)(point **, point *, point *);

// A copy of a value as a second holder (a variable, a constant) keeps it.
point heldcopy(const point &p) {
    // The copy shares every block, and referencepoint adds one holder to them, so the work sees a
    // value held twice. TearDown drops this hold through `kept`.
    point copy = p;
    referencepoint(&copy);
    return copy;
}

// Starts at depth 1 from vectorof and raises it to one more than the deepest nested point; a
// nested plain vector of depth 1 gives 2.
point structured(const std::vector<element> &es) {
    point p = vectorof(es);
    p.flags |= ISSTRUCTURE;
    for (const element &e : es)
        if (e.element_type == ET::SUBARRAY && e.value.subarray->depth + 1 > p.depth)
            p.depth = static_cast<int16_t>(e.value.subarray->depth + 1);
    return p;
}

// Keeps vectorof's data block and swaps its one-entry shape for a rows-by-columns one. rows times
// columns must equal the element count, and nothing checks it.
point matrix(const std::vector<element> &es, int64_t rows, int64_t columns) {
    point p = vectorof(es);
    p.rank = 2;
    p.flags = (p.flags & ~(ISVECTOR | ISONEELEMENT)) | ISARRAY;
    releasefield(p.shape_pointer);
    p.shape_pointer = newelements(2);
    p.shape_pointer[0] = integer(rows);
    p.shape_pointer[1] = integer(columns);
    return p;
}

// Element i must be a SUBARRAY; the result is the point that element holds.
const point *nestedat(const point *p, uint32_t i) { return elems(p)[i].value.subarray; }

class Capsulate : public ::testing::Test {
  protected:
    // Values go in from slots[1] up; sp at slots[0] means an empty stack, and stacktop is set to
    // the last slot.
    point slots[16]{};
    point *sp = slots;
    point instr{};
    point quadblock[QUADPOINTS]{};
    std::vector<point> kept; // other holders, released at the end
    std::string warnings;

    void SetUp() override {
        stacktop = &slots[15];
        instr.rank = Rank::OPERATOR;
        instr.flags = ISOPERATOR;
        summation = point{};
        summation.flags = ISSCALAR;
        summation.elements = 1;
        quadblock[QUAD_CT] = scalar(real(1e-15));
        // Counted work starts from zero in each test, so a check such as 9 after nine elements
        // counts only that run.
        operations = 0;
    }
    // The stack's values go first, then the kept holders, then the tolerance scalar. ASan reports
    // any block this order misses or frees twice.
    void TearDown() override {
        while (sp > slots)
            dereferencepoint(sp--);
        for (point &p : kept)
            dereferencepoint(&p);
        dereferencepoint(&quadblock[QUAD_CT]);
    }

    // Converts a value put on top of the stack; the result stays on top.
    point *run(convert f, const point &value, bool tolerance = true) {
        *++sp = value;
        // Capture collects stderr during the call. A jump to the recovery point fails the test
        // with the captured text; otherwise the text stays in `warnings`. A false tolerance passes
        // no quad block, so the work falls back on its start-up tolerance.
        Capture err(stderr);
        if (abandons([&] { f(&sp, &instr, tolerance ? quadblock : nullptr); }))
            ADD_FAILURE() << err.text();
        warnings = err.text();
        return sp;
    }
    // Converts the top value; whether the work abandoned the input.
    bool jumps(convert f) {
        Capture err(stderr);
        // The value must already be on the stack. Unlike run, a jump here is the outcome under
        // test, not a failure.
        const bool jumped = abandons([&] { f(&sp, &instr, quadblock); });
        warnings = err.text();
        return jumped;
    }
    // The same with a second holder of the value, which is returned.
    const point &runheld(convert f, const point &value) {
        // The second holder is made before the run, so the work must leave that holder's blocks
        // alone. The returned reference points into `kept`.
        kept.push_back(heldcopy(value));
        run(f, value);
        return kept.back();
    }
};

// ---- ENASCII -------------------------------------------------------------------

TEST_F(Capsulate, EnasciiConvertsCodesAndLeavesTheRest) {
    // 65, 72.0, 255.0 and 0 become characters; 300 and -1 lie outside 0..255 and stay integers.
    // 72.5 and 64.99999999999999 stay reals, the latter though it lies within about 1.4e-14 of 65.
    point *p = run(enascii, vectorof({integer(65), integer(300), integer(-1), real(72.0), real(72.5),
                                      real(64.99999999999999), real(255.0), integer(0), cmplx(65, 0)}));
    const element *e = elems(p);
    const std::vector<int32_t> types = {ET::ASCII, ET::INTEGER, ET::INTEGER, ET::ASCII,  ET::REAL,
                                        ET::REAL,  ET::ASCII,   ET::ASCII,   ET::COMPLEX};
    for (size_t i = 0; i < types.size(); i++)
        EXPECT_EQ(e[i].element_type, types[i]) << i;
    EXPECT_EQ(e[0].value.ascii, 'A');
    EXPECT_EQ(e[0].form, 0);
    EXPECT_EQ(e[3].value.ascii, 'H');
    EXPECT_EQ(static_cast<unsigned char>(e[6].value.ascii), 255);
    EXPECT_EQ(e[7].value.ascii, 0);
    // Integers, reals and the complex element are all left, so every HAS bit stays and COMPLEXED
    // with them.
    EXPECT_EQ(p->flags, ISVECTOR | HASASCII | HASINTEGER | HASREAL | HASCOMPLEX | COMPLEXED);
    // One operation for each of the nine elements, converted or not.
    EXPECT_EQ(operations, 9);
}

TEST_F(Capsulate, EnasciiOfRealsFollowsTheTolerance) {
    // With a tolerance of 0 no real converts; an integer still does.
    elems(&quadblock[QUAD_CT])[0].value.real = 0;
    point *p = run(enascii, vectorof({real(72.0), integer(72)}));
    EXPECT_EQ(elems(p)[0].element_type, ET::REAL);
    // The integer converts even with a tolerance of 0.
    EXPECT_EQ(elems(p)[1].element_type, ET::ASCII);
    // Without a quad block: the start-up tolerance.
    p = run(enascii, vectorof({real(72.0)}), false);
    EXPECT_EQ(elems(p)[0].element_type, ET::ASCII);

    elems(&quadblock[QUAD_CT])[0].value.real = 0.25;
    // With a tolerance of 0.25, a real converts only when it lies at or above an integer by less
    // than that: 72.2 gives 'H', 72.3 lies 0.3 above and stays a real, and 71.9, though 0.1 from
    // 72, lies below it and stays a real.
    p = run(enascii, vectorof({real(72.2), real(72.3), real(71.9)}));
    EXPECT_EQ(elems(p)[0].element_type, ET::ASCII);
    EXPECT_EQ(elems(p)[0].value.ascii, 'H');
    EXPECT_EQ(elems(p)[1].element_type, ET::REAL);
    EXPECT_EQ(elems(p)[2].element_type, ET::REAL); // just below an integer: no
    EXPECT_EQ(p->flags, ISVECTOR | HASASCII | HASREAL | COMPLEXED);
}

TEST_F(Capsulate, EnasciiFlagsTellWhatIsLeft) {
    // Every number converts: HASINTEGER and HASREAL go, COMPLEXED stays.
    point v = vectorof({integer(72), real(105.0)});
    ASSERT_EQ(v.flags, ISVECTOR | HASINTEGER | HASREAL | COMPLEXED);
    point *p = run(enascii, v);
    EXPECT_EQ(p->flags, ISVECTOR | HASASCII | COMPLEXED);

    // A scalar holds one kind, so it gets no COMPLEXED.
    p = run(enascii, scalar(integer(72)));
    EXPECT_EQ(p->flags, ISSCALAR | HASASCII);
    EXPECT_EQ(elems(p)[0].value.ascii, 'H');
}

// The value is held twice, so the outer block and the nested point are copied before conversion.
// The other holder keeps its integers and flags, and its counts fall back to 1 once the copy gives
// up its hold.
TEST_F(Capsulate, EnasciiOfAValueHeldElsewhereLeavesItsBlocks) {
    point inner = vectorof({integer(72), integer(105)});
    const point &other = runheld(enascii, structured({subarrayof(inner), integer(33)}));
    EXPECT_NE(sp->data_pointer, other.data_pointer);
    const point *mine = nestedat(sp, 0), *theirs = nestedat(&other, 0);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(elems(mine)[0].element_type, ET::ASCII);
    EXPECT_EQ(mine->flags, ISVECTOR | HASASCII);
    EXPECT_EQ(elems(theirs)[0].element_type, ET::INTEGER);
    EXPECT_EQ(theirs->flags, ISVECTOR | HASINTEGER);
    EXPECT_EQ(elems(&other)[1].element_type, ET::INTEGER);
    // The top level loses HASINTEGER because 33 converted too; COMPLEXED stays.
    EXPECT_EQ(sp->flags, ISVECTOR | ISSTRUCTURE | STRUCTURED | HASASCII | COMPLEXED);
    EXPECT_EQ(refr(other.data_pointer), 1);
    EXPECT_EQ(refr(theirs), 1);
}

TEST_F(Capsulate, EnasciiOfASharedNestedValueCopiesOnlyThatValue) {
    // The outer block is the top value's alone; the nested point block is
    // also held by another array.
    point inner = vectorof({integer(72)});
    element sub = subarrayof(inner);
    point outer = structured({sub, integer(1)});
    point second = structured({sub});
    // The second array holds the same SUBARRAY element; referencing its elements adds a holder to
    // the nested point block, giving it two while outer's own block stays single.
    referencedataelems(second.data_pointer, 1);
    kept.push_back(second);
    element *block = elems(&outer);
    point *p = run(enascii, outer);
    // Held once, the outer block is changed in place, while the nested point, held twice, is
    // replaced by a converted copy.
    EXPECT_EQ(p->data_pointer, block); // changed in place
    EXPECT_NE(nestedat(p, 0), nestedat(&second, 0));
    EXPECT_EQ(elems(nestedat(&second, 0))[0].element_type, ET::INTEGER);
    EXPECT_EQ(elems(nestedat(p, 0))[0].element_type, ET::ASCII);
    EXPECT_EQ(refr(nestedat(&second, 0)), 1);
}

TEST_F(Capsulate, EnasciiDropsTheNameOfWhatItConverts) {
    // A named scalar held twice: the converted copy gives up its hold on the
    // name, the other holder keeps the named number.
    point value = scalar(named(integer(1), "#T"));
    char *name = elems(&value)[0].name;
    const point &other = runheld(enascii, value);
    EXPECT_EQ(elems(sp)[0].element_type, ET::ASCII);
    EXPECT_EQ(elems(sp)[0].attributes, 0);
    EXPECT_EQ(elems(&other)[0].element_type, ET::INTEGER);
    EXPECT_EQ(elems(&other)[0].attributes, NAMED);
    // A count of 1 means only the other holder's element still holds the name.
    EXPECT_EQ(refr(name), 1);
    // What is not converted keeps its name, worked in place or in a copy.
    point *p = run(enascii, scalar(named(real(3.25), "#X")));
    EXPECT_EQ(elems(p)[0].attributes, NAMED);
    EXPECT_STREQ(elems(p)[0].name, "#X");
}

TEST_F(Capsulate, EnasciiDepthCoversTheNestedValues) {
    point deep = structured({subarrayof(vectorof({integer(65)}))});
    point top = structured({subarrayof(deep), integer(66)});
    // The work must recompute depth: top holds deep, which holds the vector, giving 3.
    top.depth = 1; // understated: the work sets it
    point *p = run(enascii, top);
    EXPECT_EQ(p->depth, 3);
    EXPECT_EQ(elems(nestedat(nestedat(p, 0), 0))[0].element_type, ET::ASCII);
    // The count equals the four elements over the three levels: two in top, one in deep and one in
    // the innermost vector.
    EXPECT_EQ(operations, 4);
}

// ---- DEASCII -------------------------------------------------------------------

TEST_F(Capsulate, DeasciiGivesUnsignedCodesOfFormNumber) {
    point *p =
        run(deascii, vectorof({ascii('A', Form::BINARY), ascii(static_cast<char>(0xE9)), unicode(0x263A), real(1.5)}));
    const element *e = elems(p);
    EXPECT_EQ(e[0].element_type, ET::INTEGER);
    EXPECT_EQ(e[0].value.integer, 65);
    EXPECT_EQ(e[0].form, Form::NUMBER);
    EXPECT_EQ(e[1].value.integer, 233);
    EXPECT_EQ(e[2].element_type, ET::UNICODE);
    EXPECT_EQ(p->flags, ISVECTOR | HASINTEGER | HASUNICODE | HASREAL | COMPLEXED);

    p = run(deascii, vectorof({ascii('A'), ascii('B')}));
    EXPECT_EQ(p->flags, ISVECTOR | HASINTEGER); // one kind: no COMPLEXED
}

TEST_F(Capsulate, DeasciiKeepsOtherAttributes) {
    element c = ascii('a');
    c.attributes = RPREFIX | HIDDEN;
    // Only the type changes; RPREFIX and HIDDEN are kept.
    point *p = run(deascii, scalar(c));
    EXPECT_EQ(elems(p)[0].attributes, RPREFIX | HIDDEN);
    EXPECT_EQ(p->flags, ISSCALAR | HASINTEGER);
}

TEST_F(Capsulate, DeasciiOfANestedValueHeldElsewhere) {
    point inner = vectorof({ascii('x')});
    const point &other = runheld(deascii, structured({subarrayof(inner), ascii('y')}));
    EXPECT_EQ(elems(nestedat(sp, 0))[0].element_type, ET::INTEGER);
    // The nested copy keeps its ISONEELEMENT; the other holder keeps its characters at both
    // levels.
    EXPECT_EQ(nestedat(sp, 0)->flags, ISVECTOR | ISONEELEMENT | HASINTEGER);
    EXPECT_EQ(elems(nestedat(&other, 0))[0].element_type, ET::ASCII);
    EXPECT_EQ(elems(&other)[1].element_type, ET::ASCII);
    EXPECT_EQ(sp->flags, ISVECTOR | ISSTRUCTURE | STRUCTURED | HASINTEGER | COMPLEXED);
    EXPECT_EQ(sp->depth, 2);
}

// ---- ENCAPSULATE ---------------------------------------------------------------

TEST_F(Capsulate, EncapsulatePacksByCount) {
    // Two elements pack into one complex scalar of rank 0 with no shape block and depth 0.
    point *p = run(encapsulate, vectorof({integer(1), real(2.5)}));
    EXPECT_EQ(p->rank, 0);
    EXPECT_EQ(p->shape_pointer, nullptr);
    EXPECT_EQ(p->depth, 0);
    EXPECT_EQ(p->elements, 1u);
    EXPECT_EQ(p->flags, ISSCALAR | HASCOMPLEX);
    element e = elems(p)[0];
    EXPECT_EQ(e.element_type, ET::COMPLEX);
    EXPECT_EQ(e.form, Form::NUMBER);
    EXPECT_EQ(e.value.complex_[0], 1);
    EXPECT_EQ(e.value.complex_[1], 2.5);

    // Three elements fill a quaternion, with the missing fourth component set to 0.
    p = run(encapsulate, vectorof({integer(1), integer(2), integer(3)}));
    e = elems(p)[0];
    EXPECT_EQ(p->flags, ISSCALAR | HASQUATERNION);
    EXPECT_EQ(e.element_type, ET::QUATERNION);
    EXPECT_EQ(e.real, 1);
    EXPECT_EQ(e.value.quaternion[0], 2);
    EXPECT_EQ(e.value.quaternion[1], 3);
    EXPECT_EQ(e.value.quaternion[2], 0);

    // Five elements fill an octonion. Its components live in a fresh block counted once, padded to
    // eight with zeros; the element has no name, and no warning is written.
    p = run(encapsulate, vectorof({integer(1), integer(2), integer(3), integer(4), integer(5)}));
    e = elems(p)[0];
    EXPECT_EQ(p->flags, ISSCALAR | HASOCTONION);
    ASSERT_EQ(e.element_type, ET::OCTONION);
    EXPECT_EQ(e.name, nullptr);
    EXPECT_EQ(refr(e.value.octonion), 1);
    const std::vector<double> want = {1, 2, 3, 4, 5, 0, 0, 0};
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(e.value.octonion[k], want[k]) << k;
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Capsulate, EncapsulateLeavesWhatItCannotPack) {
    // One element, nine, a character, a complex number: unchanged, no message.
    const std::vector<std::vector<element>> cases = {
        {integer(1)},
        {integer(1), integer(2), integer(3), integer(4), integer(5), integer(6), integer(7), integer(8), integer(9)},
        {integer(1), ascii('a')},
        {real(1), cmplx(1, 2)},
    };
    // Counts of 1 and 9 lie outside the packable sizes, and a character or complex element cannot
    // be packed: each value comes back in its own data block with its flags, and nothing is
    // written to stderr.
    for (const auto &es : cases) {
        point v = vectorof(es);
        const uint32_t flags = v.flags;
        element *block = elems(&v);
        point *p = run(encapsulate, v);
        EXPECT_EQ(p->rank, 1);
        EXPECT_EQ(p->flags, flags);
        EXPECT_EQ(p->data_pointer, block);
        EXPECT_TRUE(warnings.empty()) << warnings;
    }
}

TEST_F(Capsulate, EncapsulateWarnsOfOtherRanks) {
    point m = matrix({integer(1), integer(2), integer(3), integer(4)}, 2, 2);
    element *block = elems(&m);
    // A matrix is returned untouched with warning 1004, and so is a scalar.
    point *p = run(encapsulate, m);
    EXPECT_EQ(p->rank, 2);
    EXPECT_EQ(p->data_pointer, block);
    EXPECT_NE(warnings.find("1004 - Warning: ENCAPSULATE can not work on multidimensional spaces."), std::string::npos);
    p = run(encapsulate, scalar(integer(5)));
    EXPECT_EQ(p->flags, ISSCALAR | HASINTEGER);
    EXPECT_NE(warnings.find("1004"), std::string::npos);
}

TEST_F(Capsulate, EncapsulatePacksNestedVectors) {
    // Each nested pair becomes one complex element, so the result is a plain vector at depth 1
    // without STRUCTURED or ISSTRUCTURE.
    point *p = run(encapsulate, structured({subarrayof(vectorof({integer(1), integer(2)})),
                                            subarrayof(vectorof({integer(3), integer(4)}))}));
    EXPECT_EQ(p->flags, ISVECTOR | HASCOMPLEX);
    EXPECT_EQ(p->depth, 1);
    EXPECT_EQ(elems(p)[0].element_type, ET::COMPLEX);
    EXPECT_EQ(elems(p)[1].value.complex_[1], 4);
    EXPECT_EQ(operations, 2 + 1 + 1);
}

TEST_F(Capsulate, EncapsulateKeepsNestedWhatStaysAnArray) {
    // An octonion, a nested matrix (1004) and a nine-element vector that stay nested.
    point nine = vectorof(
        {integer(1), integer(2), integer(3), integer(4), integer(5), integer(6), integer(7), integer(8), integer(9)});
    point m = matrix({integer(1), integer(2), integer(3), integer(4)}, 2, 2);
    point *p =
        run(encapsulate, structured({subarrayof(vectorof({integer(1), integer(2), integer(3), integer(4), integer(5)})),
                                     subarrayof(m), subarrayof(nine)}));
    EXPECT_EQ(elems(p)[0].element_type, ET::OCTONION);
    EXPECT_EQ(elems(p)[1].element_type, ET::SUBARRAY);
    // A subarray kept nested takes form NUMBER.
    EXPECT_EQ(elems(p)[1].form, Form::NUMBER);
    EXPECT_EQ(nestedat(p, 1)->rank, 2);
    EXPECT_EQ(nestedat(p, 2)->elements, 9u);
    EXPECT_EQ(p->flags, ISVECTOR | ISSTRUCTURE | STRUCTURED | HASOCTONION | COMPLEXED);
    EXPECT_EQ(p->depth, 2);
    EXPECT_NE(warnings.find("1004"), std::string::npos);
}

TEST_F(Capsulate, EncapsulateRefusesComplexedStructuredValues) {
    point v = structured({subarrayof(vectorof({integer(1), integer(2)})), integer(3)});
    // COMPLEXED is added by hand to a structured vector. The whole value is refused with warning
    // 1003, leaving its block and its nested vector as they were.
    v.flags |= COMPLEXED;
    element *block = elems(&v);
    point *p = run(encapsulate, v);
    EXPECT_EQ(p->data_pointer, block);
    EXPECT_EQ(nestedat(p, 0)->rank, 1);
    EXPECT_NE(warnings.find("1003 - Warning: ENCAPSULATE can not work on COMLPLEXED STRUCTURED spaces."),
              std::string::npos);
}

TEST_F(Capsulate, EncapsulateOfAValueHeldElsewhere) {
    point a = vectorof({integer(1), integer(2)});
    point b = vectorof({integer(3), integer(4)});
    // The other holder's outer block and nested vectors are unchanged, and their counts are back
    // to 1.
    const point &other = runheld(encapsulate, structured({subarrayof(a), subarrayof(b)}));
    EXPECT_EQ(elems(sp)[0].element_type, ET::COMPLEX);
    EXPECT_EQ(other.flags & STRUCTURED, STRUCTURED);
    EXPECT_EQ(nestedat(&other, 0)->rank, 1);
    EXPECT_EQ(elems(nestedat(&other, 0))[1].value.integer, 2);
    EXPECT_EQ(refr(other.data_pointer), 1);
    EXPECT_EQ(refr(nestedat(&other, 0)), 1);

    // A shared plain vector is packed into fresh blocks.
    point v = vectorof({integer(5), integer(6)});
    const point &held = runheld(encapsulate, v);
    // The packed result is a scalar, while the held value keeps rank 1; its data and shape blocks
    // are left to it alone.
    EXPECT_EQ(sp->rank, 0);
    EXPECT_EQ(held.rank, 1);
    EXPECT_EQ(refr(held.data_pointer), 1);
    EXPECT_EQ(refr(held.shape_pointer), 1);
}

TEST_F(Capsulate, EncapsulateOfAStructuredScalar) {
    // A scalar holding a nested pair packs into a plain complex scalar of depth 0.
    point s = scalar(subarrayof(vectorof({integer(1), integer(2)})));
    s.flags |= ISSTRUCTURE;
    s.depth = 2;
    point *p = run(encapsulate, s);
    EXPECT_EQ(p->rank, 0);
    EXPECT_EQ(p->flags, ISSCALAR | HASCOMPLEX);
    EXPECT_EQ(p->depth, 0);
    EXPECT_EQ(elems(p)[0].element_type, ET::COMPLEX);
}

// ---- DECAPSULATE ---------------------------------------------------------------

TEST_F(Capsulate, DecapsulateOfScalarsByType) {
    struct row {
        element e;
        std::vector<double> components;
        int32_t type;
        uint32_t flags;
    };
    const double nan = std::nan("");
    // Integers and reals give one-element vectors of themselves. Complex, quaternion and octonion
    // elements give reals of their components with trailing zeros dropped: cmplx(3,0) gives 3,
    // quat(1,0,2,0) gives 1 0 2, and an all-zero octonion keeps one 0. -0.0 counts as a zero, and
    // a NaN counts as not zero, so (0,0,0,NaN) keeps all four.
    const std::vector<row> rows = {
        {integer(5), {5}, ET::INTEGER, ISVECTOR | ISONEELEMENT | HASINTEGER},
        {real(2.5), {2.5}, ET::REAL, ISVECTOR | ISONEELEMENT | HASREAL},
        {cmplx(1, 2), {1, 2}, ET::REAL, ISVECTOR | HASREAL},
        {cmplx(3, 0), {3}, ET::REAL, ISVECTOR | ISONEELEMENT | HASREAL},
        {cmplx(0, -0.0), {0}, ET::REAL, ISVECTOR | ISONEELEMENT | HASREAL},
        {quat(1, 0, 2, 0), {1, 0, 2}, ET::REAL, ISVECTOR | HASREAL},
        {quat(0, 0, 0, nan), {0, 0, 0, nan}, ET::REAL, ISVECTOR | HASREAL},
        {octo({1, 0, 0, 4}), {1, 0, 0, 4}, ET::REAL, ISVECTOR | HASREAL},
        {octo({}), {0}, ET::REAL, ISVECTOR | ISONEELEMENT | HASREAL},
    };
    for (const row &r : rows) {
        point *p = run(decapsulate, scalar(r.e));
        ASSERT_EQ(p->rank, 1);
        EXPECT_EQ(p->depth, 1);
        EXPECT_EQ(p->flags, r.flags);
        ASSERT_EQ(p->elements, r.components.size());
        EXPECT_EQ(p->shape_pointer[0].value.integer, static_cast<int64_t>(r.components.size()));
        for (size_t k = 0; k < r.components.size(); k++) {
            const element &c = elems(p)[k];
            EXPECT_EQ(c.element_type, r.type);
            EXPECT_EQ(c.form, Form::NUMBER);
            EXPECT_EQ(c.attributes, 0);
            // Integer results are read from the integer field, all others from the real field.
            const double got = r.type == ET::INTEGER ? static_cast<double>(c.value.integer) : c.value.real;
            if (std::isnan(r.components[k]))
                EXPECT_TRUE(std::isnan(got));
            else
                EXPECT_EQ(got, r.components[k]) << k;
        }
    }
}

TEST_F(Capsulate, DecapsulateOfACharacterAndOfANamedNumber) {
    point *p = run(decapsulate, scalar(ascii('q')));
    EXPECT_EQ(p->flags, ISVECTOR | ISONEELEMENT | HASASCII);
    EXPECT_EQ(elems(p)[0].value.ascii, 'q');

    // The components come out as stored, 1 and 2, whatever the form. The copy holds no attributes,
    // while the other holder keeps NAMED, DEGREES and the only hold on the name.
    const point &other = runheld(decapsulate, scalar(named(cmplx(1, 2, Form::POLAR, DEGREES), "#Z")));
    EXPECT_EQ(elems(sp)[1].value.real, 2);
    EXPECT_EQ(elems(sp)[0].attributes, 0);
    EXPECT_EQ(elems(&other)[0].attributes, NAMED | DEGREES);
    EXPECT_STREQ(elems(&other)[0].name, "#Z");
    EXPECT_EQ(refr(elems(&other)[0].name), 1);
}

TEST_F(Capsulate, DecapsulateOfASharedOctonion) {
    point o = scalar(octo({1, 2, 3, 4, 5, 6, 7, 8}));
    double *components = elems(&o)[0].value.octonion;
    // The component block is read, not taken: the other holder keeps the same block, counted once,
    // with all eight values.
    const point &other = runheld(decapsulate, o);
    EXPECT_EQ(sp->elements, 8u);
    EXPECT_EQ(elems(&other)[0].value.octonion, components);
    EXPECT_EQ(refr(components), 1);
    EXPECT_EQ(components[7], 8);
}

TEST_F(Capsulate, DecapsulateOfFileValues) {
    // A file element nested by DECAPSULATE keeps its stream and name; the
    // other holder of the vector keeps its own hold on both.
    element f{};
    f.element_type = ET::FILE;
    f.form = Form::BINARY;
    f.name = stringdup("data.txt");
    FILE *stream = tmpfile();
    // The stream record and the parameter live in counted blocks, so copies of the element can
    // share them.
    f.value.file.stream = static_cast<filestream *>(newblock(sizeof(filestream)));
    f.value.file.stream->file = stream;
    auto *parameter = static_cast<point *>(newblock(sizeof(point)));
    *parameter = scalar(integer(3));
    f.value.file.parameter = parameter;
    point files = vectorof({f, integer(1)});
    files.flags |= HASFILE;
    const point &other = runheld(decapsulate, files);
    EXPECT_EQ(sp->flags, ISVECTOR | ISSTRUCTURE | STRUCTURED | HASFILE); // it holds a file, a level down
    const point *nested = nestedat(sp, 0);
    EXPECT_EQ(nested->flags, ISVECTOR | ISONEELEMENT | HASFILE);
    EXPECT_EQ(elems(nested)[0].value.file.stream, f.value.file.stream); // one record for both copies
    // One record, counted for the nested copy and for the other holder.
    EXPECT_EQ(refr(f.value.file.stream), 2);
    EXPECT_EQ(elems(&other)[0].element_type, ET::FILE);
    EXPECT_EQ(refr(f.name), 2);
    // The nested copy and the other holder each count a hold on the parameter's data block.
    EXPECT_EQ(refr(parameter->data_pointer), 2);

    // A scalar file value becomes a one-element vector of it.
    point single = scalar(elems(&other)[0]);
    single.flags |= HASFILE;
    referencedataelems(single.data_pointer, 1); // a scalar's block holds its own
    point *p = run(decapsulate, single);
    EXPECT_EQ(p->flags, ISVECTOR | ISONEELEMENT | HASFILE);
    EXPECT_EQ(elems(p)[0].name, f.name);
}

TEST_F(Capsulate, DecapsulateOfAnArrayNestsEveryElement) {
    // Each element is nested as its own vector: the integer as one element, the complex as two,
    // and the octonion as 4 0 5 once its trailing zeros are dropped.
    point *p = run(decapsulate, vectorof({integer(1), cmplx(2, 3), octo({4, 0, 5})}));
    EXPECT_EQ(p->flags, ISVECTOR | ISSTRUCTURE | STRUCTURED | COMPLEXED);
    EXPECT_EQ(p->depth, 2);
    ASSERT_EQ(elems(p)[0].element_type, ET::SUBARRAY);
    EXPECT_EQ(elems(p)[0].form, Form::NUMBER);
    EXPECT_EQ(nestedat(p, 0)->flags, ISVECTOR | ISONEELEMENT | HASINTEGER);
    EXPECT_EQ(nestedat(p, 1)->elements, 2u);
    EXPECT_EQ(nestedat(p, 2)->elements, 3u);
    EXPECT_EQ(elems(nestedat(p, 2))[2].value.real, 5);
}

TEST_F(Capsulate, DecapsulateOfAStructuredValue) {
    // A nested vector is unpacked within; a plain scalar beside it is nested.
    point pair = vectorof({cmplx(1, 2), integer(3)});
    point *p = run(decapsulate, structured({subarrayof(pair), subarrayof(scalar(cmplx(4, 0)))}));
    EXPECT_EQ(p->flags & (STRUCTURED | HASTYPES), STRUCTURED);
    const point *first = nestedat(p, 0);
    EXPECT_EQ(first->flags & STRUCTURED, STRUCTURED);
    EXPECT_EQ(nestedat(first, 0)->elements, 2u);
    EXPECT_EQ(nestedat(p, 1)->rank, 1);
    EXPECT_EQ(nestedat(p, 1)->elements, 1u);
    EXPECT_EQ(p->depth, 3);
}

TEST_F(Capsulate, DecapsulateOfOneNestedValueKeepsItNested) {
    point inner = vectorof({cmplx(1, 2)});
    point one = structured({subarrayof(inner)});
    one.flags |= ISONEELEMENT;
    const point &other = runheld(decapsulate, one);
    // A single nested value keeps the outer flags; the complex inside is unpacked a level down,
    // which makes the depth 3.
    EXPECT_EQ(sp->flags, one.flags);
    const point *nested = nestedat(sp, 0);
    EXPECT_EQ(nested->flags & STRUCTURED, STRUCTURED);
    EXPECT_EQ(nestedat(nested, 0)->elements, 2u);
    EXPECT_EQ(sp->depth, 3);
    EXPECT_EQ(elems(nestedat(&other, 0))[0].element_type, ET::COMPLEX);
}

TEST_F(Capsulate, DecapsulateUndoesEncapsulate) {
    // 1 2 0 0 packs into a quaternion, and decapsulating it drops the trailing zeros, leaving the
    // reals 1 2. p still addresses the top slot, which now holds that result.
    point *p = run(encapsulate, vectorof({integer(1), integer(2), integer(0), integer(0)}));
    decapsulate(&sp, &instr, quadblock);
    EXPECT_EQ(p->elements, 2u);
    EXPECT_EQ(p->flags, ISVECTOR | HASREAL);
}

// ---- all four --------------------------------------------------------------------

TEST_F(Capsulate, EmptyValuesAndRecordsStayAsTheyAre) {
    // For each of the four words, an empty vector and an operator record come back unchanged, with
    // no warnings.
    for (convert f : {enascii, deascii, encapsulate, decapsulate}) {
        point empty = vectorof({});
        point *p = run(f, empty);
        EXPECT_EQ(p->flags, ISVECTOR | ISEMPTY);
        EXPECT_EQ(p->data_pointer, nullptr);
        point record{};
        record.rank = Rank::OPERATOR;
        record.flags = ISOPERATOR;
        p = run(f, record);
        EXPECT_EQ(p->rank, Rank::OPERATOR);
        EXPECT_EQ(p->flags, ISOPERATOR);
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Capsulate, NestingDeeperThanTheFreeSlotsIsRefused) {
    // Two levels of nesting need two slots above the value; one is free.
    stacktop = &slots[2];
    for (convert f : {enascii, deascii, encapsulate, decapsulate}) {
        point deep = structured({subarrayof(structured({subarrayof(vectorof({integer(65), integer(66)}))}))});
        *++sp = deep;
        element *block = elems(sp);
        EXPECT_TRUE(jumps(f));
        EXPECT_NE(warnings.find("806 - stack full."), std::string::npos);
        // The refusal comes before any change: the same block, and integers still at the bottom
        // level.
        EXPECT_EQ(sp->data_pointer, block);
        EXPECT_EQ(elems(nestedat(nestedat(sp, 0), 0))[0].element_type, ET::INTEGER);
        dereferencepoint(sp--);
    }
    // One level fits.
    point *p = run(enascii, structured({subarrayof(vectorof({integer(65)}))}));
    EXPECT_EQ(elems(nestedat(p, 0))[0].element_type, ET::ASCII);
}

} // namespace

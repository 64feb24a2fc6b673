// The value check on values built by hand: values as the words make them
// pass, and each field that does not follow from the elements is found, at
// the level where it is wrong.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "elements.h"
#include "valuecheck.h"

namespace {

// A value nested in a vector beside an integer: ((1 2) 3), depth 2.
point nestedpair() {
    // The subarray element makes the outer vector hold one nested value beside one integer. Depth
    // is set by hand to 2, one level for the outer vector and one for the nested (1 2), because
    // checkvalue compares it against that nesting.
    point v = vectorof({subarrayof(vectorof({integer(1), integer(2)})), integer(3)});
    v.depth = 2;
    return v;
}

// A scalar holding the vector (4 6), as FIRST takes it from a nested vector.
point enclosedscalar() {
    // The scalar's one element is a subarray. ISSTRUCTURE and depth 2 are set to match what it
    // encloses; the broken case that sets depth 0 on this value shows the check reading depth
    // here.
    point s = scalar(subarrayof(vectorof({integer(4), integer(6)})));
    s.flags |= ISSTRUCTURE;
    s.depth = 2;
    return s;
}

// Pairs a label, printed only on failure, with a builder. Each value is built fresh, checked and
// released in turn, so no case sees another's value.
struct made {
    const char *what;
    std::function<point()> make;
};

TEST(ValueCheck, ValuesAsWordsMakeThemPass) {
    const made values[] = {
        {"an integer scalar", [] { return scalar(integer(7)); }},
        {"a vector of reals",
         [] {
             return vectorof({real(1.5), real(2)});
         }},
        {"a mixed vector",
         [] {
             return vectorof({integer(1), real(2.5)});
         }},
        {"a nested vector", nestedpair},
        {"a scalar holding a vector", enclosedscalar},
        {"ATOM's one-element record",
         [] {
             // This is a one-element vector whose element is a subarray. Its flags are replaced
             // whole, not or'ed, so it carries ISSCALAR, STRUCTURED and ISSTRUCTURE at once and no
             // ISVECTOR.
             point a = vectorof({subarrayof(vectorof({integer(4), integer(6)}))});
             a.flags = ISSCALAR | STRUCTURED | ISSTRUCTURE;
             a.depth = 2;
             return a;
         }},
        {"#NIL",
         [] {
             // #NIL is an empty vector held at depth 0, and the check accepts it at that depth.
             point p = vectorof({});
             p.depth = 0;
             return p;
         }},
        {"an empty string, which keeps its kind",
         [] {
             // An empty vector has no element for HASASCII to disagree with, so the check lets the
             // empty value keep the bit.
             point p = vectorof({});
             p.flags |= HASASCII;
             return p;
         }},
        {"a real scalar that printing made an integer",
         [] {
             // The element is an integer while the flags claim only HASREAL. The check must accept
             // this, since printing a real can leave an integer behind.
             point p = scalar(integer(2));
             p.flags = ISSCALAR | HASREAL;
             return p;
         }},
        {"a vector of reals, one of which printing made an integer",
         [] {
             // The integer 2 sits among reals under HASREAL alone, and the check accepts it.
             point p = vectorof({real(1.5), integer(2)});
             p.flags = ISVECTOR | HASREAL;
             return p;
         }},
        {"a mixed vector whose real printing made an integer",
         [] {
             point p = vectorof({integer(1), integer(2), cmplx(1, 2)});
             // Only HASINTEGER is masked out and HASREAL added. The other bits vectorof set for
             // this mixed vector stay as they were, so the value still passes with no integer bit.
             p.flags = (p.flags & ~HASINTEGER) | HASREAL;
             return p;
         }},
        {"a 2 by 2 matrix",
         [] {
             // Four elements become a 2 by 2 matrix: rank 2, ISARRAY in place of ISVECTOR, and a
             // shape grown to two entries. Their product 2 × 2 = 4 matches the element count the
             // check compares against.
             point p = vectorof({integer(1), integer(2), integer(3), integer(4)});
             p.rank = 2;
             p.flags = (p.flags & ~ISVECTOR) | ISARRAY;
             p.shape_pointer = static_cast<element *>(Reallocate(p.shape_pointer, 2 * sizeof(element)));
             p.shape_pointer[0] = integer(2);
             p.shape_pointer[1] = integer(2);
             return p;
         }},
    };
    for (const made &m : values) {
        point p = m.make();
        const valuefault f = checkvalue(p);
        // A null field means no fault was found; otherwise f.text names the level and the reason,
        // and it is printed with the label.
        EXPECT_EQ(f.field, nullptr) << m.what << ": " << f.text;
        dereferencepoint(&p);
    }
}

// One case: a builder for a value that passes, a change that spoils exactly one field, the field
// name the check must report, and the prefix its text must start with.
struct broken {
    const char *what;
    std::function<point()> make;
    std::function<void(point &)> breakit;
    const char *field;
    const char *where; // the start of the text: the path to the level, or ""
};

TEST(ValueCheck, FindsTheFieldThatLiesWhereItLies) {
    const broken cases[] = {
        {"a nested vector of depth 1", nestedpair, [](point &p) { p.depth = 1; }, "depth", ""},
        {"a simple vector of depth 2", [] { return vectorof({integer(1)}); }, [](point &p) { p.depth = 2; }, "depth",
         ""},
        {"a scalar holding a vector, depth 0", enclosedscalar, [](point &p) { p.depth = 0; }, "depth", ""},
        {"a nested vector without STRUCTURED", nestedpair, [](point &p) { p.flags &= ~STRUCTURED; }, "STRUCTURED", ""},
        {"a simple vector with STRUCTURED",
         [] {
             return vectorof({integer(1), integer(2)});
         },
         [](point &p) { p.flags |= STRUCTURED; }, "STRUCTURED", ""},
        {"an empty vector with STRUCTURED", [] { return vectorof({}); }, [](point &p) { p.flags |= STRUCTURED; },
         "STRUCTURED", ""},
        {"the HAS bits of what a nested value holds", nestedpair, [](point &p) { p.flags |= HASASCII; }, "HAS bits",
         ""},
        {"a real vector flagged as integers",
         [] {
             return vectorof({real(1.5), real(2.5)});
         },
         [](point &p) { p.flags = (p.flags & ~HASREAL) | HASINTEGER; }, "HAS bits", ""},
        {"an integer vector flagged as characters too",
         [] {
             return vectorof({integer(1), integer(2)});
         },
         [](point &p) { p.flags |= HASASCII | COMPLEXED; }, "HAS bits", ""},
        {"mixed types, not COMPLEXED",
         [] {
             return vectorof({integer(1), real(2.5)});
         },
         [](point &p) { p.flags &= ~COMPLEXED; }, "COMPLEXED", ""},
        {"a scalar flagged as a vector", [] { return scalar(integer(1)); },
         [](point &p) { p.flags = (p.flags & ~ISSCALAR) | ISVECTOR; }, "ISSCALAR", ""},
        {"a one-element vector without ISONEELEMENT", [] { return vectorof({integer(1)}); },
         [](point &p) { p.flags &= ~ISONEELEMENT; }, "ISONEELEMENT", ""},
        {"a vector of two with ISONEELEMENT",
         [] {
             return vectorof({integer(1), integer(2)});
         },
         [](point &p) { p.flags |= ISONEELEMENT; }, "ISONEELEMENT", ""},
        {"an empty vector without ISEMPTY", [] { return vectorof({}); }, [](point &p) { p.flags &= ~ISEMPTY; },
         "ISEMPTY", ""},
        {"more elements than the shape holds",
         [] {
             return vectorof({integer(1), integer(2)});
         },
         [](point &p) { p.shape_pointer[0] = integer(3); }, "elements", ""},
        {"a nested level of the wrong depth", nestedpair, [](point &p) { elems(&p)[0].value.subarray->depth = 2; },
         "depth", "element 0: "},
        {"a level two down without ISVECTOR",
         [] {
             // nestedpair becomes element 1 behind an integer, so the outer depth is 3, and the
             // level broken below is reached as element 0 of element 1.
             point v = vectorof({integer(0), subarrayof(nestedpair())});
             v.depth = 3;
             return v;
         },
         [](point &p) { elems(elems(&p)[1].value.subarray)[0].value.subarray->flags &= ~ISVECTOR; }, "ISVECTOR",
         "element 0 of element 1: "},
    };
    for (const broken &b : cases) {
        point p = b.make();
        // Each value must pass before it is broken, so any fault found afterwards can only come
        // from breakit.
        ASSERT_EQ(checkvalue(p).field, nullptr) << b.what << ", before it was broken";
        // The flags are saved before breaking so they can be put back before the release.
        const uint32_t flags = p.flags;
        b.breakit(p);
        const valuefault f = checkvalue(p);
        ASSERT_NE(f.field, nullptr) << b.what;
        EXPECT_STREQ(f.field, b.field) << b.what << ": " << f.text;
        // rfind(where, 0) == 0 holds only when the text starts with where; an empty where matches
        // any text, which is how the faults at the top level are given.
        EXPECT_EQ(std::string(f.text).rfind(b.where, 0), 0u) << b.what << ": " << f.text;
        p.flags = flags; // the release walks what the flags say the value owns
        dereferencepoint(&p);
    }
}

TEST(ValueCheck, RecordsAreNoValuesToCheck) {
    // A zero-initialised point given only the FUNCTION rank and flags holds no elements, yet
    // checkvalue reports no field for it: records of this rank are not checked as values.
    point f{};
    f.rank = Rank::FUNCTION;
    f.flags = ISFUNCTION | HASASCII;
    EXPECT_EQ(checkvalue(f).field, nullptr);
}

} // namespace

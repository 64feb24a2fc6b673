// The list of scalar words and the member records it names agree: each
// member belongs to its line's word, and a word run by another word's member
// (POW2 by POWER's) carries that member's kernel and failure types. Each
// line's type class is its family's: the checks its pattern relies on.
#include <gtest/gtest.h>

#include "dyadic.h"
#include "monadic.h"
#include "opcodes.h"
#include "wordtable.h"

namespace {

TEST(ScalarWords, EachLineNamesTheMemberOfItsWord) {
#define X(num, op, cls, key1, key2, family, member, ...) \
    { \
        SCOPED_TRACE(#op); \
        EXPECT_EQ(num, Op::op); \
        EXPECT_EQ(TypeClass::cls, \
                  OSTREL_FAMILY(DYADIC, family, TypeClass::DYADIC) OSTREL_FAMILY(MONADIC, family, TypeClass::MONADIC) \
                      OSTREL_FAMILY(FIXEDBASE, family, TypeClass::MONADIC)); \
        const opcodeinfo &own = wordtable[member.word]; \
        EXPECT_EQ(own.kernel, wordtable[Op::op].kernel); \
        EXPECT_EQ(own.infallible, wordtable[Op::op].infallible); \
        OSTREL_FAMILY(MONADIC, family, EXPECT_EQ(member.word, Op::op);) \
        OSTREL_FAMILY(DYADIC, family, EXPECT_EQ(member.word, Op::op); EXPECT_EQ(dyadicmemberof(Op::op), &member);) \
        OSTREL_FAMILY(FIXEDBASE, family, EXPECT_NE(member.word, Op::op); EXPECT_EQ(dyadicmemberof(Op::op), nullptr);) \
    }
    OSTREL_SCALARS(X)
#undef X
}

} // namespace

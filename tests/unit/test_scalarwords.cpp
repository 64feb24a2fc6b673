// The list of scalar words and the member records it names agree: each
// member belongs to its line's word, and a word run by another word's member
// (POW2 by POWER's) carries that member's kernel and failure types.
#include <gtest/gtest.h>

#include "dyadic.h"
#include "monadic.h"
#include "scalarwords.h"

namespace {

TEST(ScalarWords, EachLineNamesTheMemberOfItsWord) {
#define X(op, family, member, ...)                                                                             \
    {                                                                                                          \
        SCOPED_TRACE(#op);                                                                                     \
        const scalarword &own = scalarwords[member.word];                                                     \
        EXPECT_EQ(own.kernel, scalarwords[op].kernel);                                                        \
        EXPECT_EQ(own.infallible, scalarwords[op].infallible);                                                \
        OSTREL_FAMILY(MONADIC, family, EXPECT_EQ(member.word, op);)                                            \
        OSTREL_FAMILY(DYADIC, family, EXPECT_EQ(member.word, op); EXPECT_EQ(dyadicmemberof(op), &member);)     \
        OSTREL_FAMILY(FIXEDBASE, family, EXPECT_NE(member.word, op); EXPECT_EQ(dyadicmemberof(op), nullptr);) \
    }
    OSTREL_SCALARS(X)
#undef X
}

TEST(ScalarWords, TheScalarWordsAndIntervalLeaveAJobRunning) {
    for (int op = -1; op <= OPCODES; op++) {
        bool scalar = (op >= CONJUGATE && op <= ISPOLAR) || op == ROLL || op == RANDOM ||
                      (op >= POW2 && op <= LOG10) || (op >= ADD && op <= NOTEQUIVALENT);
        EXPECT_EQ(leavesjobrunning(op), scalar || op == INTERVAL) << op;
    }
}

} // namespace

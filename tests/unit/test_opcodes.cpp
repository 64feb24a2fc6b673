// The word table holds each row at its own number, whatever gaps the list
// leaves: a word's name in messages and its stack checks are its own.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "opcodes.h"
#include "wordtable.h"

namespace {

TEST(Opcodes, EachRowSitsAtItsOwnNumber) {
    std::set<int> listed;
#define X(num, word, cls, a, b, ...) \
    listed.insert(num); \
    EXPECT_STREQ(wordtable[num].name, #word); \
    EXPECT_EQ(wordtable[num].typeclass, TypeClass::cls) << #word; \
    EXPECT_EQ(wordtable[num].address[0], a) << #word; \
    EXPECT_EQ(wordtable[num].address[1], b) << #word;
    OSTREL_OPCODES(X)
#undef X
    EXPECT_EQ(OPCODES, *listed.rbegin() + 1);
    for (int op = 0; op < OPCODES; op++)
        if (!listed.count(op)) {
            EXPECT_STREQ(wordtable[op].name, "") << op;
            EXPECT_EQ(wordtable[op].typeclass, TypeClass::FREE) << op;
            EXPECT_EQ(wordtable[op].run, &notprovided) << op;
        }
}

} // namespace

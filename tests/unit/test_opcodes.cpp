// The opcode tables hold each row at its own number, whatever gaps the list
// leaves: a word's name in messages and its stack checks are its own.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "opcodes.h"

namespace {

TEST(Opcodes, EachRowSitsAtItsOwnNumber) {
    std::set<int> listed;
#define X(num, name, cls, a, b, ...)                                                                                 \
    listed.insert(num);                                                                                       \
    EXPECT_STREQ(Instructions[num], #name);                                                                   \
    EXPECT_EQ(Types[num], TypeClass::cls) << #name;                                                           \
    EXPECT_EQ(Addressnames[num][0], a) << #name;                                                              \
    EXPECT_EQ(Addressnames[num][1], b) << #name;
    OSTREL_OPCODES(X)
#undef X
    EXPECT_EQ(OPCODES, *listed.rbegin() + 1);
    for (int op = 0; op < OPCODES; op++)
        if (!listed.count(op)) {
            EXPECT_STREQ(Instructions[op], "") << op;
            EXPECT_EQ(Types[op], TypeClass::FREE) << op;
        }
}

} // namespace

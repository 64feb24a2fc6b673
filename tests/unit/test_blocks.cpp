/*
 * Tests the reference-counted blocks. newblock gives a count of 1, reference adds one, and release
 * drops one, setting the holder to null only when the last reference goes; a count of -1 is never
 * changed by either call. Reallocate keeps a block's contents, and for a block held twice it makes
 * a new block and leaves the old one's count alone. Large blocks freed and then requested again
 * read as zero.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ostrel.h"

TEST(CountedBlocks, ReferenceAndRelease) {
    void *b = newblock(32);
    EXPECT_EQ(refr(b), 1);
    reference(b);
    EXPECT_EQ(refr(b), 2);
    void *holder = b;
    release(holder);
    EXPECT_EQ(holder, b);
    EXPECT_EQ(refr(b), 1);
    release(holder);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(refr(nullptr), -777);
}

TEST(CountedBlocks, PermanentBlockNeverChanges) {
    void *b = newblock(8);
    header(b)->refcount = -1;
    for (int i = 0; i < 3; i++) {
        reference(b);
        void *h = b;
        release(h);
        EXPECT_EQ(h, b);
    }
    EXPECT_EQ(refr(b), -1);
    freecounted(b);
}

TEST(CountedBlocks, ReallocateKeepsOrCopies) {
    char *s = stringdup("abc");
    s = static_cast<char *>(Reallocate(s, 10));
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(refr(s), 1);
    reference(s);
    char *t = static_cast<char *>(Reallocate(s, 2));
    EXPECT_NE(t, s);
    EXPECT_EQ(refr(s), 2);
    EXPECT_EQ(refr(t), 1);
    EXPECT_EQ(memcmp(t, "ab", 2), 0);
    releasefield(t);
    releasefield(s);
    releasefield(s);
    EXPECT_EQ(s, nullptr);
}

TEST(CountedStrings, DupAndCat) {
    char *e = stringdup("");
    EXPECT_EQ(e[0], 0);
    char *c = stringcat("", "");
    EXPECT_EQ(c[0], 0);
    char *j = stringcat("ab", "cd");
    EXPECT_STREQ(j, "abcd");
    releasefield(e);
    releasefield(c);
    releasefield(j);
}

TEST(CountedBlocks, LargeBlocksAreZeroedWhenReused) {
    const size_t big = size_t{3} << 20;
    auto *a = static_cast<unsigned char *>(newblock(big));
    EXPECT_EQ(refr(a), 1);
    memset(a, 0xAB, big);
    void *ha = a;
    release(ha);
    EXPECT_EQ(ha, nullptr);
    // A request 4096 bytes smaller than the freed block, which had been filled with 0xAB, must
    // still read zero at its first and last bytes.
    auto *b = static_cast<unsigned char *>(newblock(big - 4096));
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[big - 4097], 0);
    releasefield(b);
}

TEST(CountedBlocks, ReallocateAcrossTheLargeThreshold) {
    char *s = stringdup("keep");
    s = static_cast<char *>(Reallocate(s, size_t{4} << 20));
    EXPECT_STREQ(s, "keep");
    // The last byte of the grown block reads zero, so growth beyond the old size is zero-filled.
    EXPECT_EQ(s[(size_t{4} << 20) - 1], 0);
    s = static_cast<char *>(Reallocate(s, 16));
    EXPECT_STREQ(s, "keep");
    EXPECT_EQ(refr(s), 1);
    releasefield(s);
}

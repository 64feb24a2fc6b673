// The check that keeps file names inside the current directory.
#include <gtest/gtest.h>

#include "files.h"

namespace {

TEST(Files, CheckpathKeepsNamesInsideTheDirectory) {
    struct {
        const char *name;
        int allowed;
    } cases[] = {
        {"a/b", 1},   {"a/..", 1},       {".x", 1},          {"...", 1},    {"a/./b", 1}, {"", 1},
        {"a//b/", 1}, {"a/b/../../c", 1}, {"/etc", 0},        {"..", 0},     {"../x", 0},  {"./../x", 0},
        {"a/../../x", 0}, {"a//../../x", 0}, {"a/../..", 0}, {"../a/b/c", 0},
    };
    for (auto c : cases)
        EXPECT_EQ(checkpath(c.name), c.allowed) << c.name;
}

} // namespace

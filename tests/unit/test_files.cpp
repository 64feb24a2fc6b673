// The check that keeps file names inside the current directory, and what
// the mark of a saved state tells of the text after it.
#include <gtest/gtest.h>

#include <string>

#include "files.h"
#include "savedfile.h"

namespace {

TEST(Files, CheckpathKeepsNamesInsideTheDirectory) {
    struct {
        const char *name;
        int allowed;
    } cases[] = {
        {"a/b", 1},       {"a/..", 1},        {".x", 1},      {"...", 1},      {"a/./b", 1}, {"", 1},
        {"a//b/", 1},     {"a/b/../../c", 1}, {"/etc", 0},    {"..", 0},       {"../x", 0},  {"./../x", 0},
        {"a/../../x", 0}, {"a//../../x", 0},  {"a/../..", 0}, {"../a/b/c", 0},
    };
    for (auto c : cases)
        EXPECT_EQ(checkpath(c.name), c.allowed) << c.name;
}

// The body "123456789" has the CRC-32 cbf43926, the check value of the code.
TEST(Files, SavedStateMarkTellsWholeFromCutChangedOrDamaged) {
    const std::string length = "\"Ostrel saved state: 00000000000000000049 bytes follow\"\n";
    const std::string check = "\"Ostrel saved state checksum: cbf43926\"\n";
    const std::string older = "\"Ostrel saved state: 00000000000000000009 bytes follow\"\n";
    struct {
        std::string text;
        bool broken;
    } cases[] = {
        {length + check + "123456789", false},
        {length + check + "123456780", true},  // a byte of the body changed
        {length + check + "12345678", true},   // cut short
        {length + check + "1234567890", true}, // longer than the mark says
        {length + "\"Ostrel saved state checksum: cbf43927\"\n123456789", true},
        {length + "\"Ostrel saved state checksum: cbf4392g\"\n123456789", true}, // damaged second line
        {"\"Ostrel saved state: 0000000000000000004Q bytes follow\"\n" + check + "123456789", true},
        {"XOstrel saved state: 00000000000000000049 bytes follow\"\n" + check + "123456789", true},
        {older + "123456789", false}, // the older form: its length alone
        {older + "12345678", true},
        {"\"Ostrel saved state: 00000000000000000002 bytes follow\"\n.\n", false},
        {"", true}, // a cut within the mark
        {"\"Ostrel saved st", true},
        {"1 2 ADD .\n", false}, // no mark: program text
        {"\"a comment of one's own, which is no mark of a state at all\"\n 1 .\n", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(savedbroken(c.text.data(), c.text.size()), c.broken) << c.text;
}

} // namespace

/*
 * Unit tests for the diagnostic printers: flag dumps, the elapsed-time line, the version and
 * architecture texts, the size listing, the execution timing report and the point report. Each
 * test captures what a routine writes, either through Capture on stdout or through `written` on a
 * FILE. It then compares the whole text, its head, or a slice cut out with `between`. The
 * timing-report tests all read the same global statistics and switches, so a fixture resets them
 * before and after each test and no counts leak from one test into the next. The time-line test
 * sets prevtime and tval itself and restores the `performance` switch it changes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <sys/time.h>

#include "capture.h"
#include "coprocessor.h"
#include "diagnostics.h"
#include "globals.h"
#include "opcodenames.h"

namespace {
// Returns text from the first `from` up to, but not including, the next `to` after it, or up to
// the end when no `to` follows; for example between("a:1\nb", "a:", "\n") gives "a:1". A missing
// `from` gives a marker naming it, so a failed EXPECT shows what was absent instead of matching an
// empty slice.
std::string between(const std::string &text, const std::string &from, const std::string &to) {
    size_t a = text.find(from);
    if (a == std::string::npos)
        return "<" + from + " missing>";
    // The search for `to` begins after the whole of `from`, so a `to` that also occurs inside
    // `from` cannot cut the slice short.
    size_t b = text.find(to, a + from.size());
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}
} // namespace

// detail_type writes flag names in its own fixed order, not in the order of the bits passed:
// ISSCALAR|HASINTEGER prints HASINTEGER first. Zero flags print END. YES alone prints nothing but
// the prefix blank, and CONDITIONAL without YES prints NO. A prefix is written after one blank.
TEST(DiagnosticsFlags, DumpOrder) {
    struct {
        const char *prefix;
        uint32_t flags;
        const char *text;
    } cases[] = {
        {"", 0, "  END\n"},
        {"", ISSCALAR | HASINTEGER, "  HASINTEGER ISSCALAR\n"},
        {"", CONDITIONAL | ISOPERATOR, "  CONDITIONAL NO ISOPERATOR\n"},
        {"", CONDITIONAL | YES, "  CONDITIONAL YES\n"},
        {"", YES, " \n"},
        {"x:", GLOBALCHANGE | STRUCTURED | COMPLEXED | GLOBAL | ISVARIABLE,
         " x: ISVARIABLE COMPLEXED GLOBAL GLOBALCHANGE STRUCTURED\n"},
        {"", 0xFFFFFFFF,
         "  ISVARIABLE ISLOCAL ISADDRESS ISFUNCTION INOUT COMPLEXED GLOBAL GLOBALCHANGE STRUCTURED HASASCII "
         "HASUNICODE HASINTEGER HASREAL HASCOMPLEX HASQUATERNION HASOCTONION HASFUNCTION ISSCALAR ISONEELEMENT "
         "ISVECTOR ISARRAY ISSTRUCTURE ISEMPTY HASFILE ISPROBABLE SAMERANK LEFTSCALAR CONDITIONAL YES ISOPERATOR\n"},
    };
    // A fresh Capture for each case keeps the output of earlier cases out of the compared text.
    for (auto &c : cases) {
        Capture out(stdout);
        detail_type(c.prefix, c.flags);
        EXPECT_EQ(out.text(), c.text) << std::hex << c.flags;
    }
    // type() must print exactly what detail_type prints with an empty prefix.
    Capture out(stdout);
    type(ISSCALAR | HASINTEGER);
    EXPECT_EQ(out.text(), "  HASINTEGER ISSCALAR\n");
}

// writetime prints tval - prevtime as minutes.seconds, then milliseconds and microseconds; for
// example 75.5 s gives 01.15 500mS 000uS. A negative interval prints as all zeros. Rank -6 with
// opcode -1 adds no line, Op::ADD adds an OPERATOR line, and rank 0 adds a SCALAR line.
TEST(DiagnosticsTimeLine, Formats) {
    struct {
        double interval;
        int rank, opcode;
        const char *text;
    } cases[] = {
        // The fraction of a microsecond is dropped: just short of a minute.
        {59.9999995, -6, -1, "\n--> \t\xE4t = 00.59 999mS 999uS\n"},
        {75.5, -6, Op::ADD, "\n--> \t\xE4t = 01.15 500mS 000uS\n\nOPERATOR:  ADD"},
        {0.001953125, 0, 5, "\n--> \t\xE4t = 00.00 001mS 953uS\n\nSCALAR:  "},
        {-1, -6, -1, "\n--> \t\xE4t = 00.00 000mS 000uS\n"},
    };
    // `performance` is global state that other code reads, so it is put back at the end of the
    // test.
    unsigned char saved = performance;
    performance = 1; // the time was read already, as for the performance line
    for (auto &c : cases) {
        // Both times are reset for each case, so the printed interval is exactly c.interval.
        prevtime = 1000;
        tval = 1000 + c.interval;
        Capture out(stdout);
        writetime(c.rank, c.opcode);
        EXPECT_EQ(out.text(), c.text) << c.interval;
        // After the call prevtime equals tval, so the next time line measures from this one.
        EXPECT_EQ(prevtime, tval);
        EXPECT_GT(tval, 1e9); // the clock was read at the end
    }
    // Without -p the clock is read first: the interval runs from 75.5 s back to
    // the call, however long the call takes.
    performance = 0;
    // `before` is taken before the call, so the interval writetime prints can only be 75.5 s or
    // longer.
    timeval t;
    gettimeofday(&t, nullptr);
    double before = static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6;
    prevtime = before - 75.5;
    tval = 0;
    Capture out(stdout);
    writetime(-6, -1);
    // std::min keeps substr from throwing on output shorter than 11 characters, so the ASSERTs
    // below report the text instead.
    std::string text = out.text(), interval = text.substr(std::min<size_t>(11, text.size()));
    std::smatch shown;
    ASSERT_EQ(text.substr(0, 11), "\n--> \t\xE4t = ");
    ASSERT_TRUE(std::regex_match(interval, shown, std::regex(R"((\d\d)\.(\d\d) (\d{3})mS (\d{3})uS\n)"))) << text;
    // Rebuilds the seconds from the printed fields as mm*60 + ss + ms/1e3 + us/1e6.
    double seconds =
        std::stoi(shown[1]) * 60 + std::stoi(shown[2]) + std::stoi(shown[3]) * 1e-3 + std::stoi(shown[4]) * 1e-6;
    // The 1e-6 margin allows for the fraction of a microsecond that the format drops.
    EXPECT_GE(seconds, 75.5 - 1e-6) << text;
    // prevtime is moved to a clock reading no earlier than the one taken before the call.
    EXPECT_GE(prevtime, before);
    performance = saved;
}

// version() returns a heap string that the caller frees with free(). The test checks the fixed
// head, that some text follows it, and that the banner ends in a blank line.
TEST(DiagnosticsBuildTexts, VersionAndArchitecture) {
    char *v = version();
    std::string banner = v;
    free(v);
    const char *head = "\n\n-- Ostrel 0.8 version n0.0 smp0.7 [build 4] 64-bit --\n\n";
    EXPECT_EQ(banner.substr(0, strlen(head)), head);
    EXPECT_GT(banner.size(), strlen(head) + 2);
    EXPECT_EQ(banner.substr(banner.size() - 2), "\n\n");

    // system_architecture() is also freed by the caller. The pattern needs three dot-separated
    // fields, then " at " with a hh:mm.ss time, a dd/dd/dd date, "with" and a new line followed by
    // a non-blank character.
    char *a = system_architecture();
    EXPECT_TRUE(std::regex_search(a, std::regex(R"(^\S+\.\S+\.\S+ at \d\d:\d\d\.\d\d \d\d/\d\d/\d\d with\n \S)"))) << a;
    free(a);
}

// The expected sizes assume a 64-bit platform with an 8-byte unsigned long. 2147483647 is the
// largest 32-bit signed integer, 9007199254740991 is 2^53-1, the largest integer a double holds
// exactly, and 1.11022e-16 is 2^-53.
TEST(DiagnosticsBuildTexts, Internals) {
    Capture out(stdout);
    internals();
    std::string text = out.text();
    for (const char *line :
         {"Structure sizes:\n\n\t data element (common size): 48\n\t ascii: 1\n", "\t complex: 16\n\t quaternion: 32\n",
          "\nIndividual element sizes (precisions):\n\n\t character: 1\n",
          "\t octonion: 64\n\nComputer internal integer sizes:\n\n\t unsigned char: 1\n",
          "\t unsigned long int: 8\n\n(All sizes are in bytes.)\n\n",
          "Computer implementation precision data:\n\n\tGreatest INTEGER value = 2147483647\n\n",
          "\tGreatest integer REAL value = 9007199254740991\n\tREAL value precision = 1e-15\n",
          "\t\tprecision in decimal numbers = 15.59 digits\n\t\teps = 1.11022e-16\n", "\t\tomega = 1.79769e+308\n\n\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The listing ends with two blank lines.
    EXPECT_EQ(text.substr(text.size() - 3), "\n\n\n");
}

namespace {
// The 80-dash rule the report writes between the per-opcode lines and the summary.
const std::string DASHES(80, '-');

// Clears the statistics and the report switches around each test.
class DiagnosticsReport : public ::testing::Test {
  protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Zeroes every opcode's timing record, the flop totals of the four coprocessor slots, the
    // report switches and the verb count. One processor keeps the per-processor block out of the
    // report, and MHz 0 keeps the cycle columns out.
    static void clear() {
        for (int op = 0; op < OPCODES; op++)
            InstructionTiming[op] = {};
        for (int k = 0; k < 4; k++)
            from_coprocessor[k].totalflops = 0;
        flops = terse_ops = just_summary = processor_performance = 0;
        MHz = 0;
        processors = 1;
        verbs = 0;
    }
    // From RAW, the two arguments are the user and system times, 1.5 s and 0.5 s, which add up to
    // the 2.000 S proc time.
    static std::string report() {
        return written([](FILE *out) { writetimingreport(out, 1.5, 0.5); });
    }
};

// Worked for ADD = {2.0, 1.25, 4, 0}, read as total time, sum of squared times, count and flops:
// avg = 2.0/4 = 500 mS, sdev = sqrt(1.25/4 - 0.5^2) = sqrt(0.0625) = 250 mS, and 4 ops over 2 s =
// 2.000 op/S.
const char *const SUMMARY = "Summary:\t500.000 mS   avg, 250.000 mS   sdev, n=4\n"
                            "\t\t  2.000    op/S,     0.000    flop/S,   0.000    fpops\n";
// The raw rate divides the 4 operations by the 2 s of proc time, which gives 2.000 op/S.
const char *const RAW = "\nRaw timing:\t\n\t\t  2.000    op/S,     0.000    flop/S\t(proc time)\n\t"
                        "proc:\t  2.000 S (utime:   1.500 S, stime:   0.500 S)\n\treal:\t  2.000 S\n\n";
// 3000 verbs over 2 s gives 1.500 Kv/S, and 3.000 Kverbs in all.
const char *const VERBS = "\n\tOstrel verbs per second:     1.500   Kv/S,   3.000   Kverbs\n";
} // namespace

TEST_F(DiagnosticsReport, NothingWhenNoOpcodeRan) {
    InstructionTiming[Op::ADD].time = 1; // time without operations is not activity
    EXPECT_EQ(report(), "");
    Capture out(stdout);
    timingreport();
    EXPECT_EQ(out.text(), "");
}

// just_summary drops the per-opcode lines, and the heading becomes "Execution timing:" over a
// shorter rule.
TEST_F(DiagnosticsReport, SummaryOnly) {
    InstructionTiming[Op::ADD] = {2.0, 1.25, 4, 0};
    verbs = 3000;
    just_summary = 1;
    EXPECT_EQ(report(),
              std::string("\n\nExecution timing:\n-------------------------------\n") + SUMMARY + RAW + VERBS);
}

// ADD takes all 2 s of the recorded time, hence 100 %t.
TEST_F(DiagnosticsReport, PerOpcodeLines) {
    InstructionTiming[Op::ADD] = {2.0, 1.25, 4, 0};
    verbs = 3000;
    std::string text = report();
    EXPECT_EQ(text, std::string("\n\nExecution timing per operation:\n\n") +
                        "ADD:\t\t  2.000    op/S\t\t\t   2.000 S,\t 100.000 %t\n"
                        "\t 500.000 mS   avg, 250.000 mS   sdev,  4.000    ops\n" +
                        DASHES + "\n" + SUMMARY + RAW + VERBS);
    // A single processor: no per-processor block, but the dashes before the summary.
    EXPECT_EQ(text.find("Per processor"), std::string::npos);
}

// ADD: 75.5 s prints as 1:15.500, and 5700.25 = 75.5^2, so its one run has no spread. MULTIPLY:
// 1000 ops in 1 s is 1.000 Kop/S, 2 flops in 1 s is 2.000 flop/S, and 1/(75.5+1+1+1) = 1.274 %t.
// fp/op is 2/1000 = 0.002 for MULTIPLY, 2/2e6 = 1e-6 for DIVIDE (shown as 1.000 u.fp/op) and 3/1
// for SUBTRACT.
TEST_F(DiagnosticsReport, LongTimesAndSmallFloatingRatios) {
    InstructionTiming[Op::ADD] = {75.5, 5700.25, 1, 0};
    InstructionTiming[Op::MULTIPLY] = {1.0, 0.001, 1000, 2};
    InstructionTiming[Op::DIVIDE] = {1.0, 0.001, 2e6, 2};
    InstructionTiming[Op::SUBTRACT] = {1.0, 1.0, 1, 3};
    flops = 1;
    std::string text = report();
    EXPECT_NE(between(text, "ADD:", "\n").find("       1:15.500 m:S,"), std::string::npos) << text;
    std::string multiply = between(text, "MULTIPLY:", "DIVIDE:");
    std::string first = "MULTIPLY:\t  1.000   Kop/S\t  2.000  flop/S\t   1.000 S,\t   1.274 %t\n";
    EXPECT_EQ(multiply.substr(0, first.size()), first);
    EXPECT_EQ(multiply.substr(multiply.rfind("\n\t")), "\n\t   0.002  fp/op\t\t        2.000    fpops\n");
    EXPECT_NE(between(text, "DIVIDE:", DASHES).find("\t  1.000  u.fp/op\t\t"), std::string::npos) << text;
    EXPECT_NE(between(text, "SUBTRACT:", "MULTIPLY:").find("\t   3.000  fp/op\t\t"), std::string::npos) << text;
}

// With terse_ops each opcode keeps one line, and fp/op moves onto it. ADD has 8 flops over 2 s
// (4.000 flop/S) and 8/4 = 2 fp/op. Each opcode has 2 s of the 4 s total, so each shows 50 %t.
// SUBTRACT has no flops and so no flop columns.
TEST_F(DiagnosticsReport, TerseKeepsOneLinePerOpcode) {
    InstructionTiming[Op::ADD] = {2.0, 1.25, 4, 8};
    InstructionTiming[Op::SUBTRACT] = {2.0, 1.25, 4, 0};
    flops = terse_ops = 1;
    std::string text = report();
    EXPECT_EQ(between(text, "ADD:", DASHES),
              "ADD:\t\t  2.000    op/S\t\t  4.000    flop/S\t   2.000 S,\t  50.000 %t\t   2.000  fp/op\n"
              "SUBTRACT:\t  2.000    op/S\t\t\t   2.000 S,\t  50.000 %t\n");
}

// Processor 0 gets 8 flops over 2 s = 4.000 flop/S and 8/4 ops = 2 fp/op; it is the only processor
// line expected. At MHz 1000, a 500 mS average is 5e8 cycles = 500.00 Mcy/op, and at 2 flops per
// op that is 250.00 Mcy/fp.
TEST_F(DiagnosticsReport, ProcessorBlockAndCycles) {
    InstructionTiming[Op::ADD] = {2.0, 1.25, 4, 8};
    from_coprocessor[0].totalflops = 8;
    processors = 2;
    flops = 1;
    processor_performance = 1;
    MHz = 1000;
    std::string text = report();
    EXPECT_EQ(between(text, DASHES + "\nPer", "Summary"), DASHES +
                                                              "\nPer processor (thread) floating point perfomance:\n"
                                                              "Processor 0:\t\t  4.000    flop/S\t   2.000  fp/op\n" +
                                                              DASHES + "\n");
    EXPECT_NE(text.find("\n\t500.00  Mcy/op    500.000 mS   avg,"), std::string::npos) << text;
    EXPECT_NE(text.find("\t250.00  Mcy/fp      2.000  fp/op\t\t"), std::string::npos) << text;
    EXPECT_NE(text.find("Summary:\t500.00  Mcy/op\t500.000 mS   avg,"), std::string::npos) << text;
    EXPECT_NE(text.find("\nRaw timing:\t500.00  Mcy/op\t\n"), std::string::npos) << text;
}

namespace {
// `p` is a copy, so at() gets the address of this local, and anything at() changes in the point
// itself does not reach the caller.
std::string report(point p) {
    Capture out(stdout);
    at(&p);
    return out.text();
}
} // namespace

// at() prints the flag line, then rank (or its name), depth, elements and shape, then one
// reference-count line. -777 is printed for the scalar's null shape_pointer and the unset
// address's null data_pointer.
TEST(DiagnosticsPointReport, DataPointsAndRecords) {
    point s{};
    s.flags = ISSCALAR | HASINTEGER;
    s.elements = 1;
    s.data_pointer = newelements(1);
    elems(&s)->element_type = ET::INTEGER;
    elems(&s)->value.integer = 7;
    std::string text = report(s);
    const char *head = "  HASINTEGER ISSCALAR\nSCALAR depth 0, elements 1  shape: [ ]\n"
                       "refr(data_pointer) 1, refr(shape_pointer) -777\n";
    EXPECT_EQ(text.substr(0, strlen(head)), head);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

    // m shares s's data block and gets a shape block of its own, so each block is released exactly
    // once below: the shape through m, the data through s.
    point m = s;
    m.rank = 2;
    m.flags = ISARRAY | HASINTEGER;
    m.depth = 1;
    m.shape_pointer = newelements(2);
    m.shape_pointer[0].element_type = m.shape_pointer[1].element_type = ET::INTEGER;
    m.shape_pointer[0].value.integer = 1;
    m.shape_pointer[1].value.integer = 1;
    text = report(m);
    EXPECT_NE(text.find("\nrank 2 depth 1, elements 1  shape: [ 1 1 ]\nrefr(data_pointer) 1, refr(shape_pointer) 1\n"),
              std::string::npos)
        << text;
    releasefield(m.shape_pointer);
    releasefield(s.data_pointer);

    // An unset address: flags 0, its name but no data block.
    point unset{};
    unset.rank = Rank::ADDRESS;
    unset.name = stringdup("x");
    text = report(unset);
    head = "  END\nADDRESS depth 0, elements 0  shape: [ ]\n"
           "refr(data_pointer) -777, refr(shape_pointer) 1, refr(shape_pointer) 1\n";
    EXPECT_EQ(text.substr(0, strlen(head)), head);
    releasefield(unset.name);

    point f{};
    f.rank = Rank::FUNCTION;
    f.flags = ISFUNCTION;
    f.arguments = 2;
    f.locals = 1;
    f.name = stringdup("sum");
    // body[0] is copied from f before f gets its data_pointer, so the header record inside the
    // body has no body of its own.
    auto *body = static_cast<point *>(newblock(3 * sizeof(point)));
    body[0] = f;
    body[1].rank = Rank::OPERATOR;
    body[1].flags = ISOPERATOR;
    body[1].opcode = Op::FUNCTIONEND;
    f.data_pointer = body;
    text = report(f);
    head = "  ISFUNCTION\nFUNCTION arguments 2, locals 1, elements 0 sum\n"
           "refr(data_pointer) 1, refr(shape_pointer) 1\n";
    EXPECT_EQ(text.substr(0, strlen(head)), head) << text;
    releasefield(f.data_pointer);
    releasefield(f.name);
}

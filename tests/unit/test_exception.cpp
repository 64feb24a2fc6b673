/*
 * Tests the message table and the reporting of errors and signals. `errors(code)` gives the text
 * for each code, and the code in front of each entry of `listed` is split off by `parselisted`.
 * `exception` writes a report to stderr and updates the globals `stepping`, `A_Problem`,
 * `endprocess` and `violations`. Some codes also abandon through the recovery point that
 * `jumpvalue` opens. A signal runs in two steps: `signalexception` notes it in `pendingsignal`,
 * then `takesignal` on the main thread reports it and jumps. The fixtures reset the shared globals
 * around every test, because each test reads them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "abandonment.h"
#include "capture.h"
#include "disass.h"
#include "exception.h"
#include "globals.h"
#include "opcodenames.h"

namespace {

// Every stored text, as the message table lists it: the code stands in front
// ("N: ") only where the text does not begin with it.
const char *const listed[] = {
    "0: --- Hello. (0) ---",
    "1 - non empty variables of dissimilar type are invalid to dyadic.",
    "2 - arguments to catenate aren't conformable.",
    "3 - invalid axis.",
    "4 - invalid left argument to compress/expand derived function.",
    "5 - arguments to matrix divide must have ranks <= 2.",
    "6 - # rows m/b >= # columns in right argument to matrix divide and inverse.",
    "7 - row dimension must match in the two arguments to matrix divide.",
    "8 - right argument to matrix divide or inverse isn't invertible.",
    "9 - invalid axis value",
    "10 - right argument to reshape must be of rank 0 or 1.",
    "11 - can't reshape something from nothing.",
    "12 - invalid constant.",
    "13 - an empty vector and undefined identity in reduce.",
    "14 - the arguments to format must be numeric.",
    "15 - the right argument to take or drop can't have rank > 1.",
    "16 - in take or drop, the right's count must equal left's rank.",
    "17 - dyadic function arguments are not conformable.",
    "18 - character-to-real conversion isn't supported.",
    "19 - character-to-integer conversion isn't supported.",
    "20 - an arithmetic (+-/) or math (sin, cos) function failed.",
    "21 - conversion from numeric to character is not supported.",
    "22 - ivalue has been passed an empty variable.",
    "23 - this name has no meaning yet. Please ASSIGN or SET it first.",
    "24 - dimensions must conform in inner product and decode.",
    "25 - the left argument to dyadic format has the wrong rank.",
    "26 - the left argument to format has incorrect length.",
    "27 - out of main storage.",
    "28 - a width is too large in format.",
    "29 - a width is too small in format.",
    "30 - no match, count of nonzero left items and right's axis in expand.",
    "31 - no match, left count and right's axis in compress/replicate.",
    "32 - no match, left count and right's rank in transpose.",
    "33 - left is missing a positive integer from 0 to n in transpose.",
    "34 - index out of range.",
    "35 - bad number of replacements in indexv.",
    "36 - invalid argument to factorial.",
    "37 - argument to iroll is less than 0.",
    "38 - integer division by 0.",
    "39 - real division by 0.",
    "40 - unsupported values to binom function.",
    "41 - arguments to deal must be 1 item long.",
    "42 - arguments to deal must be positive integers.",
    "43 - right must be <= left in deal.",
    "44 - null argument to quadout or execdyam.",
    "46 - error.",
    "47 - argument to grade can't be character",
    "48 - right argument to rotate has bad shape.",
    "49 - shapes of left and right excluding axis must match in rotate.",
    "50 - shapes of left and right must match in laminate.",
    "51 - axis must be positive in laminate.",
    "52 - axis too large in laminate.",
    "53 - wrong number of indices to indexm",
    "54 - index out of range in indexm.",
    "55 - error in assign - cannot assign to non-variable.",
    "56 - argument to execute has rank greater than one.",
    "57 - argument to execute must be character.",
    "58 - syntax error.",
    "59 - argument not found where expected during execute.",
    "60 - missing result during execute.",
    "61 - stack not empty at end of expression in execute.",
    "62 - invalid result from execute.",
    "63 - missing operator/function during execute processing.",
    "64 - unexpected bracketed value.",
    "65 - unknown function found during dyadic execute processing.",
    "66 - right argument to assignment must be a variable name.",
    "67 - missing monadic argument during execute processing.",
    "68 - scalar can't be indexed.",
    "69 - unknown argument type during execute.",
    "70 - missing right argument during execute.",
    "71 - null argument during monadic processing in module execmonb.",
    "72 - invalid scalar function used with reduce or scan.",
    "73 - unknown monadic function.",
    "74 - missing scalar function/operator to the left of OUTERPRODUCT operator.",
    "75 - only comparison / bitwise logic can be applied to character data.",
    "76 - scan does not accept a left argument.",
    "77 - apl null (jot) must be succeeded by a period.",
    "78 - null output from dot product.",
    "79 - missing scalar function/operator to the left of REDUCE/SCAN operator.",
    "80 - left bracket not found when expected in execute.",
    "81 - semicolon not found when expected in execute.",
    "82 - token expected to the left of left bracket.",
    "83 - axis must be a one-element vector or scalar.",
    "84 - artanh argument > 1.",
    "85 - right value to circular function must be integer -7 thru 7.",
    "86 - denominator of exponent must be odd if left negative to power.",
    "87 - exponent must approximate rational number if left negative to power.",
    "88 - system variable not yet implemented.",
    "89 - axis indicated where it's not accepted.",
    "90 - input to quad fx m/b character matrix, or nested vector.",
    "91 - can't assign to a label.",
    "92 - variable size is too big for this implementation.",
    "93 - invalid syntax in function header.",
    "94 - user function without result must stand alone.",
    "95 - invalid syntax = right arrow then cap_null in function.",
    "96 - a local name can't be repeated in a function header.",
    "97 - local variable names and labels can't be synonyms in a function.",
    "98 - no returned value from user function when expected.",
    "99 - unknown command.",
    "100 - file doesn't exist.",
    "101 - file can't be created.",
    "102 - file can't be opened.",
    "103 - file can't be written to.",
    "104 - file can't be closed.",
    "105 - file can't be read from.",
    "106 - workspace version not supported.",
    "107 - )save specifies an existing workspace which is not the current.",
    "108 - )save where?.",
    "109 - input to quadcr m/b a non-empty character vector.",
    "110 - input to quadcx or quadnc m/b character vector or matrix.",
    "111 - left argument to quadnl m/b character vector.",
    "112 - bad number of replacement values in indexm.",
    "113 - right argument to reshape must contain only zero or positive integers.",
    "114 - del editor expected a function name.",
    "115 - del editor found function name already in use.",
    "116 - del editor didn't find named function to edit.",
    "117 - quad nl accepts only values 1, 2, and 3 in the right argument.",
    "118 - not grouped, name in use..",
    "119 - group name is undefined.",
    "120 - no function is currently suspended to branch in.",
    "121 - left argument to replicate may contain only positive values.",
    "122 - ranks differ in disclose.",
    "123 - invalid axes.",
    "124 - arguments inconsistent in pick.",
    "125 - nested variable is argument to integer().",
    "126 - bad left argument to n-wise.",
    "127 - item out of place.",
    "128 - length error.",
    "129 - rank error.",
    "130 - argument of complex gamma function too close to a pole.",
    "131 - invalid data type for format by example.",
    "132 - invalid model for format by example.",
    "133 - domain error.",
    "134 - items of right to form m/b simple numeric scalar or character vector.",
    "135 - partition needs left to be simple vector of nonnegative integers.",
    "136 - real argument to acosh must not be less than 1.",
    "137 - dyadic function arguments are not of same rank.",
    "138 - argument to jump and goto must be NIL, 0 or positive integer.",
    "139 - can not use a non-initialized JUMP address.",
    "140 - can not use a non-initialized GOTO address.",
    "141 - reallocation failed - probably out of memory.",
    "142 - INTERVAL is not available for given data type.",
    "143 - monadic operator argument is not conformable.",
    "144 - DEAL is not available for given data type.",
    "145 - ADDRESS is not a valid argument to operator reduce/scan.",
    "146 - resulting array is too big for internal representation.",
    "147 - no CHECK before IF_YES in the sentence.",
    "148 - no CHECK before IF_NO in the sentence.",
    "149 - characters may be multiplied only by boolean values.",
    "150 - local variable names must be integers > 0.",
    "151 - local variables can only be used in functions declaring them.",
    "152 - local variable number greater then the number of local variables declared for this function.",
    "153 - a scalar argument to INTERVAL must consist only of INTEGER elements.",
    "154 - the argument to INTERVAL must be a scalar or a 1-, 2- or 3-element vector.",
    "155 - character INTERVAL can not have a step specified.",
    "156 - in character INTERVAL both from and to must be characters.",
    "157 - all arguments to INTERVAL shall be of the same dimensionality.",
    "158 - the specified INTERVAL would be infinite.",
    "159 - ADDRESS is not a valid argument to transpose.",
    "161 - DECAPSULATE can not work on character data. Use DEASCII instead.",
    "162 - Incompatible data types for the dyadic operator.",
    "163 - ENASCII can turn only INTEGERs into CHARACTERs.",
    "164 - Mathematical operations can not be executed on non-BINARY character data.",
    "200 - Scalar operations can not be executed on OPERATORs",
    "201 - COLLECTFROMMARK could not find the MARK on stack",
    "202 - PARALLEL can be specified only by a single element integer",
    "203 - SERIAL can be specified only by a single element integer",
    "204:  PARALLEL will cap the number of processors/threads to this amount",
    "205: 204 - the regular expression can only be defined by character data.",
    "206: 205 - the regular expression must be a vector or scalar.",
    "207 - ATOMs can not contain structured data.",
    "208: 207 - numeric ATOMs can have up to 8 elements.",
    "700 - Warning: INPUT returned more than 1 result on stack.\n      Discarding all but the last (topmost) element.",
    "701 - the file for READ can only be named by character data.",
    "702 - the file name for READ must be a vector or scalar.",
    "703 - the file for WRITE can only be named by character data.",
    "704 - the file name for WRITE must not be structured.",
    "705 - cannot open the file to APPEND to.",
    "706 - the file can only be named by character data.",
    "707 - the file name must not be structured.",
    "708 - the file for SAVE can only be named by character data.",
    "709 - the file name for SAVE must not be structured.",
    "710 - cannot open the file to READ.",
    "711 - cannot open the file to WRITE to.",
    "712 - cannot open the file requested.",
    "713 - cannot open the file to SAVE to.",
    "714 - cannot open the file to LOAD from.",
    "715 - the file for LOAD can only be named by character data.",
    "716 - the file name for LOAD must not be structured.",
    "720 - the access to files in this directory is not allowed.",
    "721 - the file for DUMPSTACK can only be named by character data.",
    "722 - the file name for DUMPSTACK must not be structured.",
    "723 - cannot open file to DUMP the STACK to.",
    "724 - the file for REMEMBER can only be named by character data.",
    "725 - the file name for REMEMBER must not be structured.",
    "726 - cannot open the file to REMEMBER to.",
    "727 - CLOSE can work only on structures of FILEs opened with OPEN.",
    "728 - REWIND can work only on structures of FILEs opened with OPEN.",
    "800 - not enough arguments on stack for the reqested operation.",
    "801 - argument to IF must be scalar or one element.",
    "802 - IF is not available for the given data type.",
    "803 - argument to CHECK must be scalar or one element.",
    "804 - CHECK is not available for the given data type.",
    "805 - multidimensional logic decisions not available with CHECK.",
    "806 - stack full.",
    "807 - programme storage full.",
    "808 - too many variables in a programme.",
    "809 - the binary number is too long for any internal representation. Using only the first (leftmost) 32 binary "
    "digits, after stripping leading zeros.",
    "810 - the binary number representing a character is too long for internal representation. Using only the first "
    "(leftmost) 8 binary digits.",
    "811 - NUMBER can convert only _BINARY_ character data into numeric (INTEGER) form. For the conversion of ASCII "
    "data use DEASCII.",
    "850 - The random number generator can be SEEDed only by single element integers or reals.",
    "949 - Presently time can not be reversed. For a time machine, please address us before several billenia.",
    "950 - the argument to YIELDTO must be a function.",
    "970 - TRANSPOSE works only on spaces of up to 8 dimensions - implementation restriction.",
    "971 - ENCAPSULATE can not work on structured spaces - implementation restriction.",
    "972 - DECAPSULATE can not work on structured spaces - implementation restriction.",
    "973 - DISCLOSE can not work on structured spaces - implementation restriction.",
    "974 - ENLIST can not work on structured spaces - implementation restriction.",
    "975 - RESULT and REEVALUATE work only on FUNCTIONs.",
    "976 - LOOP works only on FUNCTIONs.",
    "977 - LOOP count has to be a positive scalar integer.",
    "978 - The LOOPed function has to leave on stack one argument less than it takes.",
    "979 - LOOP can not work on NEADIC functions.",
    "980 - LOOPed NILADICs may not leave anything on the stack.",
    "981 - only ASCII vectors can be ASSEMBLEd.",
    "982 - WRAP/REFLECT modifier available only for MASK.",
    "983 - the length of the mask in each dimension may not be bigger than the appropriate data dimension + 1.",
    "984 - the length of each mask dimension must be odd.",
    "985 - the ranks of the mask and the data must be the same.",
    "986 - only FUNCTIONs can be MASKed for now - implementation restriction.",
    "987 - only monadic FUNCTIONs can be MASKed.",
    "988 - LOOP/REPEAT can not work with functions having local variables.",
    "989 - only monadic or dyadic FUNCTIONs can be EACHed.",
    "990 - only FUNCTIONs can be EACHed for now - implementation restriction.",
    "991 - an impossible case occured -- something is not as it should be.",
    "992 - reduction/scan instruction ignored -- not implemented yet.",
    "993 - instruction ignored -- not implemented yet.",
    "994 - implementation restriction.",
    "995 - only FUNCTIONs and ASCII vectors can be EXECUTEd.",
    "996 - Unused exception",
    "997 - clearing state indicator to last suspended function.",
    "999: --- Good bye. (999) ---",
    "1001 - Warning: ENASCII can turn only INTEGERs into CHARACTERs. The data will not be converted.",
    "1002 - Warning: ENCAPSULATE not implemented for given data type. The data will not be converted.",
    "1003 - Warning: ENCAPSULATE can not work on COMLPLEXED STRUCTURED spaces. The data will not be converted.",
    "1004 - Warning: ENCAPSULATE can not work on multidimensional spaces. The data will not be converted.",
    "1100 - A shape of an object can not be so big. Please use smaller spaces.",
    "1101 - Reshape can not make structured shapes. They do not exist.",
    "1102 - Reshape can not make spaces in the form of characters!",
};

// Splits a table line into its code and the text `errors` should return. Example: "0: --- Hello.
// (0) ---" gives 0 and "--- Hello. (0) ---". "17 - invalid..." keeps the whole line, because the
// code is part of the text. "205: 204 - the regular..." gives 205 and "204 - the regular...".
std::pair<int, std::string> parselisted(const char *line) {
    // `strspn` counts the leading digits, so `colon` points at the first character after the code,
    // whether or not that character is a colon.
    const char *colon = line + strspn(line, "0123456789");
    // Skips the colon and exactly one space. "204:  PARALLEL" has two spaces, so its text keeps a
    // leading space.
    if (*colon == ':')
        return {atoi(line), std::string(colon + 2)};
    // `atoi` stops at the first non-digit, so " - " after the code does not affect the number.
    return {atoi(line), std::string(line)};
}

// The codes without a text of their own, as ranges.
const std::pair<int, int> unlisted[] = {{45, 45},     {160, 160},   {165, 199},  {209, 699}, {717, 719},
                                        {729, 799},   {812, 849},   {851, 948},  {951, 969}, {998, 998},
                                        {1000, 1000}, {1005, 1099}, {1103, 5000}};

// The fallback text: `errors` returns it for every code without a text of its own. It is also the
// text of code 999 once its "999: " prefix is removed.
const std::string GOODBYE = "--- Good bye. (999) ---";

// `exception` and the signal functions change these globals. Resetting them both before and after
// each test keeps one test's leftovers from passing or failing the next.
struct ExceptionState : ::testing::Test {
    void SetUp() override {
        A_Problem = 0;
        stepping = 0;
        violations = 0;
        endprocess = 0;
        pendingsignal = 0;
    }
    void TearDown() override { SetUp(); }
};

// Runs `call` under a fresh recovery point; returns the abandonment's code,
// or 0 when `call` returned normally.
template <class Call> int jumpvalue(Call call) { return abandonment(call); }

} // namespace

// `seen` marks every listed code. Its 1103 slots cover codes 0 through 1102, the highest listed
// code.
TEST(ExceptionTexts, EveryListedCodeHasItsText) {
    std::vector<bool> seen(1103, false);
    for (const char *line : listed) {
        auto [code, text] = parselisted(line);
        SCOPED_TRACE(code);
        // `errors` must return exactly the parsed text, so a prefix such as "N: " must not appear
        // in it.
        EXPECT_EQ(errors(code), text);
        seen[code] = true;
    }
    // Pins the table at 249 entries, so an entry added or removed must be matched here and in
    // `unlisted`.
    EXPECT_EQ(std::size(listed), 249u);
    for (auto [from, to] : unlisted)
        for (int code = from; code <= to; code++) {
            // The last range runs to 5000. The `code > 1102` test short-circuits before `seen`
            // would be indexed past its 1103 slots.
            ASSERT_TRUE(code > 1102 || !seen[code]) << code;
            // Every code inside the `unlisted` ranges, up to 5000, must fall back to `GOODBYE`.
            EXPECT_EQ(errors(code), GOODBYE) << code;
        }
    // Together the two lists cover every slot.
    for (int code = 0; code <= 1102; code++) {
        // `gap` is true when no range contains `code`. Requiring `seen[code] == gap` means each
        // slot is either listed or unlisted, never both and never neither. Example: 45 lies in
        // {45, 45}, so `gap` is false and 45 must be unseen; 46 lies in no range, so it must be
        // listed.
        bool gap = std::none_of(std::begin(unlisted), std::end(unlisted),
                                [code](auto r) { return code >= r.first && code <= r.second; });
        EXPECT_EQ(seen[code], gap) << code;
    }
    // Negative codes, the extremes of `int`, and the first code past the table must also yield
    // `GOODBYE` rather than a neighbouring text.
    for (int code : {-1, -1000, INT_MIN, INT_MAX, 1103})
        EXPECT_EQ(errors(code), GOODBYE) << code;
}

// Pins texts whose spelling or numbering is irregular, so that changing them shows up as a
// failure.
TEST(ExceptionTexts, OddTextsStayAsWritten) {
    // The stored text for 204 begins with a space, not with its code.
    EXPECT_EQ(std::string(errors(204)).substr(0, 9), " PARALLEL");
    // The texts for 205, 206 and 208 begin with a number one lower than their own code.
    EXPECT_EQ(std::string(errors(205)).substr(0, 5), "204 -");
    EXPECT_EQ(std::string(errors(206)).substr(0, 5), "205 -");
    EXPECT_EQ(std::string(errors(208)).substr(0, 5), "207 -");
    EXPECT_NE(std::string(errors(800)).find("reqested"), std::string::npos);
    EXPECT_NE(std::string(errors(991)).find("occured"), std::string::npos);
    EXPECT_NE(std::string(errors(1003)).find("COMLPLEXED"), std::string::npos);
    // The text for 700 contains a newline followed by six spaces of indentation.
    EXPECT_NE(std::string(errors(700)).find(".\n      Discarding"), std::string::npos);
}

// With neither stack nor instruction given, the report is a newline, the text and two newlines,
// and `stepping` becomes 1. Unknown codes such as 45 and 5000 report `GOODBYE` the same way.
TEST_F(ExceptionState, ReportWithoutInstructionOrStack) {
    const std::pair<int, std::string> cases[] = {
        {17, "\n17 - dyadic function arguments are not conformable.\n\n"},
        {45, "\n" + GOODBYE + "\n\n"},
        {5000, "\n" + GOODBYE + "\n\n"},
        {204, "\n PARALLEL will cap the number of processors/threads to this amount\n\n"},
        {205, "\n204 - the regular expression can only be defined by character data.\n\n"},
    };
    for (const auto &[code, expected] : cases) {
        // `stepping` is cleared for every case, so each iteration proves that this call set it to
        // 1.
        stepping = 0;
        Capture err(stderr);
        exception(code, nullptr, nullptr);
        // `err.text()` returns what was written to stderr while `err` was alive, here only the
        // report.
        EXPECT_EQ(err.text(), expected) << code;
        EXPECT_EQ(stepping, 1) << code;
    }
    // None of these codes sets `A_Problem`.
    EXPECT_EQ(A_Problem, 0);
}

// A stack pointer is given, but `A_Problem` is 0, so the output equals the report with no stack at
// all.
TEST_F(ExceptionState, StackWithoutProblemIsNotDumped) {
    point top{};
    point *sp = &top;
    Capture err(stderr);
    exception(17, &sp, nullptr);
    EXPECT_EQ(err.text(), "\n17 - dyadic function arguments are not conformable.\n\n");
}

// For code 27 the report ends with a single newline. No instruction is dumped although one is
// given. `A_Problem` and `stepping` both become 1.
TEST_F(ExceptionState, OutOfStorageOnlySetsTheProblem) {
    point instr{};
    point top{};
    point *sp = &top;
    Capture err(stderr);
    exception(27, &sp, &instr);
    EXPECT_EQ(err.text(), "\n27 - out of main storage.\n");
    EXPECT_EQ(A_Problem, 1);
    EXPECT_EQ(stepping, 1);
}

// A coprocessor prints nothing and touches no shared state: it holds its
// first report for the main thread.
TEST_F(ExceptionState, CoprocessorHoldsItsReport) {
    // Filled inside the thread and read only after `join`, which orders the thread's writes before
    // the checks.
    std::string text;
    heldreport held{};
    point instr{};
    // The thread sets `thisprocessor` to 1 before either report, so both calls below run as a
    // coprocessor's.
    std::thread coprocessor([&] {
        thisprocessor = 1;
        Capture err(stderr);
        exception(27, nullptr, &instr);
        // A second report on the same thread does not replace the held one: `held.code` stays 27.
        exception(164, nullptr, nullptr);
        text = err.text();
        // Takes the held report on the coprocessor itself, after both calls.
        held = takeheldreport();
    });
    coprocessor.join();
    EXPECT_EQ(text, "");
    EXPECT_EQ(held.code, 27);
    // The instruction pointer is held as given and compared by address.
    EXPECT_EQ(held.instr, &instr);
    // On the main thread code 27 sets `A_Problem` to 1. Here it stays 0, as does `stepping`.
    EXPECT_EQ(A_Problem, 0);
    EXPECT_EQ(stepping, 0);
}

// Code 0 prints the greeting with no trailing newline. A negative code prints the text of its
// absolute value, also without trailing newlines. Neither sets `stepping`.
TEST_F(ExceptionState, GreetingAndNegativeCodes) {
    {
        Capture err(stderr);
        exception(0, nullptr, nullptr);
        EXPECT_EQ(err.text(), "\n--- Hello. (0) ---");
    }
    {
        Capture err(stderr);
        // -17 prints the text of 17, code prefix included.
        exception(-17, nullptr, nullptr);
        EXPECT_EQ(err.text(), "\n17 - dyadic function arguments are not conformable.");
    }
    EXPECT_EQ(stepping, 0);
}

// Code 999 prints nothing, sets `endprocess` and abandons with -1, the value `jumpvalue` returns.
TEST_F(ExceptionState, EndOfRunJumpsSilently) {
    Capture err(stderr);
    EXPECT_EQ(jumpvalue([] { exception(999, nullptr, nullptr); }), -1);
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(endprocess, 1);
    EXPECT_EQ(stepping, 0);
}

TEST_F(ExceptionState, ExceptionJumpReportsAndJumps) {
    Capture err(stderr);
    // `exceptionjump` writes the same report as `exception(27, ...)` and then abandons with -1.
    EXPECT_EQ(jumpvalue([] { exceptionjump(27); }), -1);
    EXPECT_EQ(err.text(), "\n27 - out of main storage.\n");
    EXPECT_EQ(A_Problem, 1);
}

// Taken inside a print, the notice begins on a line of its own, and the
// abandonment says that it left a print.
TEST_F(ExceptionState, InterruptNotice) {
    // Four cases: both interrupt signals, taken outside and inside a print.
    for (bool printing : {false, true}) {
        for (int sig : {SIGINT, SIGQUIT}) {
            // `takesignal` sets `A_Problem`, so it is cleared before each case.
            A_Problem = 0;
            // Sets the pending signal directly, as the handler would after noting it.
            pendingsignal = sig;
            Capture out(stdout);
            // Starts with code 0, so a missing throw fails the code check below.
            abandonedinput given{0};
            try {
                // Here the abandonment is caught directly as `abandonedinput`, rather than through
                // `jumpvalue`, so its `printing` flag can be read.
                takesignal(printing);
            } catch (const abandonedinput &a) {
                given = a;
            }
            std::string text = out.text();
            // The code is -1000 minus the signal number. Example: where SIGINT is 2, the code is
            // -1002.
            EXPECT_EQ(given.code, -1000 - sig);
            EXPECT_EQ(given.printing, printing);
            // The notice goes to stdout. Inside a print it gets one extra leading newline.
            EXPECT_EQ(text, std::string(printing ? "\n" : "") + "\n** User interrupt. **\n");
            EXPECT_EQ(A_Problem, 1);
        }
    }
}

// A code of -1000 minus a signal number reports that signal on stderr and abandons with the same
// code. SIGSEGV and SIGBUS share one text, and any other signal gets a generic text.
TEST_F(ExceptionState, SignalTexts) {
    const std::pair<int, std::string> cases[] = {
        {SIGFPE, "\nFloating point exception.\n"},
        {SIGSEGV, "\nSEGMENTATION VIOLATION\n"},
        {SIGBUS, "\nSEGMENTATION VIOLATION\n"},
        {SIGUSR1, "\nUNKNOWN SIGNAL CAUGHT\n"},
    };
    for (const auto &[sig, expected] : cases) {
        Capture err(stderr);
        EXPECT_EQ(jumpvalue([sig] { exception(-1000 - sig, nullptr, nullptr); }), -1000 - sig);
        EXPECT_EQ(err.text(), expected);
    }
    // Only the SIGSEGV and SIGBUS cases are counted in `violations`, which gives 2.
    EXPECT_EQ(violations, 2);
    // Unlike an interrupt, none of these signals sets `A_Problem`.
    EXPECT_EQ(A_Problem, 0);
}

namespace {
// Builds signal info with only `si_code` set. `SI_USER` stands for a signal sent to the process,
// and codes such as `SEGV_MAPERR` for a fault of the running instruction.
siginfo_t raisedby(int code) {
    siginfo_t info{};
    info.si_code = code;
    return info;
}

// The handler as the run installs it, for one signal, while the test runs.
struct caught {
    int sig;
    // The disposition in place before the constructor, restored by the destructor so later tests
    // see it unchanged.
    struct sigaction old {};
    explicit caught(int s) : sig(s) {
        struct sigaction handler {};
        // `SA_SIGINFO` makes the kernel call the three-argument `sa_sigaction`, which hands
        // `signalexception` the `si_code` it tests.
        handler.sa_sigaction = signalexception;
        handler.sa_flags = SA_SIGINFO | SA_RESTART;
        sigaction(sig, &handler, &old);
    }
    // Restoring on scope exit limits the handler to the block that declares it.
    ~caught() { sigaction(sig, &old, nullptr); }
};
} // namespace

// A signal sent to the process is only noted where it lands; the report and
// the jump come when the main thread takes it.
TEST_F(ExceptionState, SentSignalIsNotedThenTaken) {
    const std::pair<int, std::string> cases[] = {
        {SIGINT, "\n** User interrupt. **\n"},
        {SIGQUIT, "\n** User interrupt. **\n"},
        {SIGFPE, "\nFloating point exception.\n"},
    };
    for (const auto &[sig, expected] : cases) {
        A_Problem = 0;
        // Interrupt notices go to stdout, while the floating point report goes to stderr.
        Capture out(sig == SIGFPE ? stderr : stdout);
        {
            caught handler(sig);
            // `raise` runs the handler on this thread before it returns. The handler only notes
            // the signal, so no abandonment happens and `jumpvalue` returns 0.
            EXPECT_EQ(jumpvalue([sig] { raise(sig); }), 0);
        }
        // The signal is only recorded in `pendingsignal`. Nothing is printed yet, and `A_Problem`
        // stays unchanged.
        EXPECT_EQ(pendingsignal, sig);
        EXPECT_EQ(A_Problem, 0);
        // Taking the noted signal prints its report and abandons with -1000 minus the signal.
        EXPECT_EQ(jumpvalue([] { takesignal(); }), -1000 - sig);
        EXPECT_EQ(out.text(), expected);
        EXPECT_EQ(pendingsignal, 0);
        // Only the interrupts set `A_Problem`.
        EXPECT_EQ(A_Problem, sig == SIGFPE ? 0 : 1);
        EXPECT_EQ(jumpvalue([] { takesignal(); }), 0); // taken once
        // The handler returned: the signal can be caught again.
        sigset_t mask;
        // With a null new set, `sigprocmask` only reads the current mask. While a handler runs,
        // its own signal is blocked, so finding it unblocked shows that the handler returned.
        sigprocmask(SIG_BLOCK, nullptr, &mask);
        EXPECT_FALSE(sigismember(&mask, sig));
    }
}

// While `recovering` is true, `takesignal` neither jumps nor clears the pending signal.
// `forgetsignals` then drops it, so the next take does nothing.
TEST_F(ExceptionState, RecoveryAndNewInputsTakeNoSignal) {
    pendingsignal = SIGINT;
    recovering = true;
    EXPECT_EQ(jumpvalue([] { takesignal(); }), 0);
    recovering = false;
    EXPECT_EQ(pendingsignal, SIGINT);
    forgetsignals();
    EXPECT_EQ(jumpvalue([] { takesignal(); }), 0);
    EXPECT_EQ(A_Problem, 0);
}

// A fault raised by the instruction itself (`SEGV_MAPERR`) is not deferred. The handler reports
// and abandons at once, and `pendingsignal` stays 0. Two runs show that the second fault also
// abandons.
TEST_F(ExceptionState, FaultOfTheInstructionJumpsAtOnce) {
    Capture err(stderr);
    siginfo_t info = raisedby(SEGV_MAPERR);
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(jumpvalue([&] { signalexception(SIGSEGV, &info, nullptr); }), -1000 - SIGSEGV);
    EXPECT_EQ(pendingsignal, 0);
    // Reads and discards the two reports, leaving them out of the checks below.
    err.text();
    info = raisedby(BUS_ADRERR);
    // `EXPECT_EXIT` runs the call in a child process, whose exit status keeps only the low 8 bits.
    // Example: where SIGBUS is 7, -1007 & 0xFF is 17. The child starts with the state the two
    // faults above left, and here the handler ends the process with a serious-error notice instead
    // of abandoning.
    EXPECT_EXIT(signalexception(SIGBUS, &info, nullptr), ::testing::ExitedWithCode((-1000 - SIGBUS) & 0xFF),
                "SEGMENTATION VIOLATION\n\n--- SERIOUS INTERNAL ERROR ---\n--- PROCESSING STOPPED --- \n");
}

// A coprocessor never jumps for a signal: an interrupt that lands there is
// noted for the main thread, which alone takes it.
TEST_F(ExceptionState, InterruptOnCoprocessorIsTheMainThreads) {
    std::thread coprocessor([] {
        thisprocessor = 1;
        siginfo_t info = raisedby(SI_USER);
        // A sent interrupt on a coprocessor is only noted. The following `takesignal` on that
        // thread does not jump, so the thread finishes normally.
        signalexception(SIGINT, &info, nullptr);
        takesignal();
    });
    coprocessor.join();
    // After `join`, the main thread sees the interrupt still pending and no problem set.
    EXPECT_EQ(pendingsignal, SIGINT);
    EXPECT_EQ(A_Problem, 0);
    Capture out(stdout);
    // The main thread takes the same interrupt and abandons with -1000 - SIGINT.
    EXPECT_EQ(jumpvalue([] { takesignal(); }), -1000 - SIGINT);
    EXPECT_EQ(out.text(), "\n** User interrupt. **\n");
}

// A fault raised by an instruction on a coprocessor cannot abandon there. The process exits with
// the signal's code masked to 8 bits, after the serious-error notice.
TEST_F(ExceptionState, FaultOnCoprocessorEndsTheProcess) {
    EXPECT_EXIT(
        {
            std::thread coprocessor([] {
                thisprocessor = 1;
                siginfo_t info = raisedby(FPE_INTDIV);
                signalexception(SIGFPE, &info, nullptr);
            });
            coprocessor.join();
        },
        ::testing::ExitedWithCode((-1000 - SIGFPE) & 0xFF),
        "Floating point exception.\n\n--- SERIOUS INTERNAL ERROR ---");
}

// These print records through the value printer.
namespace {
// Returns as a string what `dump` writes for `p` under `title`. The expected output is built with
// the same printer that `exception` uses.
std::string dumped(const char *title, point *p) {
    return written([&](FILE *f) { dump(f, title, p); });
}

// Gives each test a one-element integer scalar as the stack top, holding the value 1, and an `ADD`
// operator as the instruction.
struct ExceptionDump : ExceptionState {
    // Only the first cell is reached, because the scalar's element count is 1.
    element cells[3]{};
    point vector{};
    point instr{};
    // `vector` is declared before `sp`, so its address is valid when `sp` is initialized.
    point *sp = &vector;
    void SetUp() override {
        ExceptionState::SetUp();
        for (int i = 0; i < 3; i++) {
            cells[i].element_type = ET::INTEGER;
            cells[i].value.integer = i + 1;
        }
        vector.rank = 0;
        vector.flags = ISSCALAR | HASINTEGER;
        vector.elements = 1;
        vector.data_pointer = cells;
        instr.rank = Rank::OPERATOR;
        instr.flags = ISOPERATOR;
        // The `name` field takes a non-const `char*`, so the literal's constness is cast away.
        instr.name = const_cast<char *>("ADD");
        instr.opcode = Op::ADD;
    }
};
} // namespace

// Without `A_Problem`, only the instruction is dumped, after the report, even though a stack is
// given.
TEST_F(ExceptionDump, InstructionWithoutProblem) {
    std::string expected =
        "\n17 - dyadic function arguments are not conformable.\n\n" + dumped("Instruction:\n", &instr);
    Capture err(stderr);
    exception(17, &sp, &instr);
    EXPECT_EQ(err.text(), expected);
}

// With `A_Problem` set, the instruction dump comes first and the top of the stack follows. Without
// an instruction only the top is dumped, and an unknown code such as 45 still dumps both after
// `GOODBYE`.
TEST_F(ExceptionDump, InstructionAndTopOfStackWithProblem) {
    A_Problem = 1;
    // Built once before any capture and reused in all three cases.
    std::string top = dumped("Top of stack:\n", sp);
    std::string text17 = "\n17 - dyadic function arguments are not conformable.\n\n";
    {
        Capture err(stderr);
        exception(17, &sp, &instr);
        EXPECT_EQ(err.text(), text17 + dumped("Instruction:\n", &instr) + top);
    }
    {
        Capture err(stderr);
        exception(17, &sp, nullptr);
        EXPECT_EQ(err.text(), text17 + top);
    }
    {
        Capture err(stderr);
        exception(45, &sp, &instr);
        EXPECT_EQ(err.text(), "\n" + GOODBYE + "\n\n" + dumped("Instruction:\n", &instr) + top);
    }
}

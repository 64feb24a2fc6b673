// Numbered errors and warnings, the reports of caught signals, and the
// abandoned inputs.
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/time.h>

#include "disass.h"
#include "exception.h"
#include "files.h"
#include "globals.h"

// The innermost recovery point of the main thread: a fault raised by the running instruction jumps
// here with its negative code as the value. While it is null, such a fault ends the process
// instead.
sigjmp_buf *faultlanding;
// Set to 1 by a user interrupt and by an out-of-storage report (27) on the main thread; while it
// is set, a report also dumps the top of the stack.
std::atomic<int> A_Problem;
std::atomic<int> stepping;
// Counts segmentation violations and bus errors reported from a signal; the third one ends the
// process.
std::atomic<int> violations;
// While set, a noted signal stays pending rather than being reported.
bool recovering;
// resetafterfault puts it back to 0, since a fault's jump skips whatever would otherwise restore
// it.
thread_local int softstorage;
// Set when the C stack ran out. A report of 27 then names the stack limit, or a held report
// records the fact; either way it is cleared afterwards.
thread_local bool stackexhausted;
// While set, positive codes produce no report at all, in exception and in exceptionnaming alike.
bool reportsmuted;
// Counts the reports that are not warnings; a warning leaves it unchanged.
long errorsreported;

namespace {

// The highest code that has a text; the table of texts has one slot for each code from 0 to it, so
// a new code above it needs this raised too.
constexpr int LASTCODE = 1102;
// What errors() gives for any code without a text, codes out of range included.
constexpr const char *GOODBYE = "--- Good bye. (999) ---";

// A code and its text; the list need be neither in order nor dense, since maketable places each
// text by its code.
struct message {
    int code;
    const char *text;
};

// Texts are kept exactly as users have always seen them, odd numbers included.
constexpr message messages[] = {
    {0, "--- Hello. (0) ---"},
    {1, "1 - non empty variables of dissimilar type are invalid to dyadic."},
    {2, "2 - arguments to catenate aren't conformable."},
    {3, "3 - invalid axis."},
    {4, "4 - invalid left argument to compress/expand derived function."},
    {5, "5 - arguments to matrix divide must have ranks <= 2."},
    {6, "6 - # rows m/b >= # columns in right argument to matrix divide and inverse."},
    {7, "7 - row dimension must match in the two arguments to matrix divide."},
    {8, "8 - right argument to matrix divide or inverse isn't invertible."},
    {9, "9 - invalid axis value"},
    {10, "10 - right argument to reshape must be of rank 0 or 1."},
    {11, "11 - can't reshape something from nothing."},
    {12, "12 - invalid constant."},
    {13, "13 - an empty vector and undefined identity in reduce."},
    {14, "14 - the arguments to format must be numeric."},
    {15, "15 - the right argument to take or drop can't have rank > 1."},
    {16, "16 - in take or drop, the right's count must equal left's rank."},
    {17, "17 - dyadic function arguments are not conformable."},
    {18, "18 - character-to-real conversion isn't supported."},
    {19, "19 - character-to-integer conversion isn't supported."},
    {20, "20 - an arithmetic (+-/) or math (sin, cos) function failed."},
    {21, "21 - conversion from numeric to character is not supported."},
    {22, "22 - ivalue has been passed an empty variable."},
    {23, "23 - this name has no meaning yet. Please ASSIGN or SET it first."},
    {24, "24 - dimensions must conform in inner product and decode."},
    {25, "25 - the left argument to dyadic format has the wrong rank."},
    {26, "26 - the left argument to format has incorrect length."},
    {27, "27 - out of main storage."},
    {28, "28 - a width is too large in format."},
    {29, "29 - a width is too small in format."},
    {30, "30 - no match, count of nonzero left items and right's axis in expand."},
    {31, "31 - no match, left count and right's axis in compress/replicate."},
    {32, "32 - no match, left count and right's rank in transpose."},
    {33, "33 - left is missing a positive integer from 0 to n in transpose."},
    {34, "34 - index out of range."},
    {35, "35 - bad number of replacements in indexv."},
    {36, "36 - invalid argument to factorial."},
    {37, "37 - argument to iroll is less than 0."},
    {38, "38 - integer division by 0."},
    {39, "39 - real division by 0."},
    {40, "40 - unsupported values to binom function."},
    {41, "41 - arguments to deal must be 1 item long."},
    {42, "42 - arguments to deal must be positive integers."},
    {43, "43 - right must be <= left in deal."},
    {44, "44 - null argument to quadout or execdyam."},
    {46, "46 - error."},
    {47, "47 - argument to grade can't be character"},
    {48, "48 - right argument to rotate has bad shape."},
    {49, "49 - shapes of left and right excluding axis must match in rotate."},
    {50, "50 - shapes of left and right must match in laminate."},
    {51, "51 - axis must be positive in laminate."},
    {52, "52 - axis too large in laminate."},
    {53, "53 - wrong number of indices to indexm"},
    {54, "54 - index out of range in indexm."},
    {55, "55 - error in assign - cannot assign to non-variable."},
    {56, "56 - argument to execute has rank greater than one."},
    {57, "57 - argument to execute must be character."},
    {58, "58 - syntax error."},
    {59, "59 - argument not found where expected during execute."},
    {60, "60 - missing result during execute."},
    {61, "61 - stack not empty at end of expression in execute."},
    {62, "62 - invalid result from execute."},
    {63, "63 - missing operator/function during execute processing."},
    {64, "64 - unexpected bracketed value."},
    {65, "65 - unknown function found during dyadic execute processing."},
    {66, "66 - right argument to assignment must be a variable name."},
    {67, "67 - missing monadic argument during execute processing."},
    {68, "68 - scalar can't be indexed."},
    {69, "69 - unknown argument type during execute."},
    {70, "70 - missing right argument during execute."},
    {71, "71 - null argument during monadic processing in module execmonb."},
    {72, "72 - invalid scalar function used with reduce or scan."},
    {73, "73 - unknown monadic function."},
    {74, "74 - missing scalar function/operator to the left of OUTERPRODUCT operator."},
    {75, "75 - only comparison / bitwise logic can be applied to character data."},
    {76, "76 - scan does not accept a left argument."},
    {77, "77 - apl null (jot) must be succeeded by a period."},
    {78, "78 - null output from dot product."},
    {79, "79 - missing scalar function/operator to the left of REDUCE/SCAN operator."},
    {80, "80 - left bracket not found when expected in execute."},
    {81, "81 - semicolon not found when expected in execute."},
    {82, "82 - token expected to the left of left bracket."},
    {83, "83 - axis must be a one-element vector or scalar."},
    {84, "84 - artanh argument > 1."},
    {85, "85 - right value to circular function must be integer -7 thru 7."},
    {86, "86 - denominator of exponent must be odd if left negative to power."},
    {87, "87 - exponent must approximate rational number if left negative to power."},
    {88, "88 - system variable not yet implemented."},
    {89, "89 - axis indicated where it's not accepted."},
    {90, "90 - input to quad fx m/b character matrix, or nested vector."},
    {91, "91 - can't assign to a label."},
    {92, "92 - variable size is too big for this implementation."},
    {93, "93 - invalid syntax in function header."},
    {94, "94 - user function without result must stand alone."},
    {95, "95 - invalid syntax = right arrow then cap_null in function."},
    {96, "96 - a local name can't be repeated in a function header."},
    {97, "97 - local variable names and labels can't be synonyms in a function."},
    {98, "98 - no returned value from user function when expected."},
    {99, "99 - unknown command."},
    {100, "100 - file doesn't exist."},
    {101, "101 - file can't be created."},
    {102, "102 - file can't be opened."},
    {103, "103 - file can't be written to."},
    {104, "104 - file can't be closed."},
    {105, "105 - file can't be read from."},
    {106, "106 - workspace version not supported."},
    {107, "107 - )save specifies an existing workspace which is not the current."},
    {108, "108 - )save where?."},
    {109, "109 - input to quadcr m/b a non-empty character vector."},
    {110, "110 - input to quadcx or quadnc m/b character vector or matrix."},
    {111, "111 - left argument to quadnl m/b character vector."},
    {112, "112 - bad number of replacement values in indexm."},
    {113, "113 - right argument to reshape must contain only zero or positive integers."},
    {114, "114 - del editor expected a function name."},
    {115, "115 - del editor found function name already in use."},
    {116, "116 - del editor didn't find named function to edit."},
    {117, "117 - quad nl accepts only values 1, 2, and 3 in the right argument."},
    {118, "118 - not grouped, name in use.."},
    {119, "119 - group name is undefined."},
    {120, "120 - no function is currently suspended to branch in."},
    {121, "121 - left argument to replicate may contain only positive values."},
    {122, "122 - ranks differ in disclose."},
    {123, "123 - invalid axes."},
    {124, "124 - arguments inconsistent in pick."},
    {125, "125 - nested variable is argument to integer()."},
    {126, "126 - bad left argument to n-wise."},
    {127, "127 - item out of place."},
    {128, "128 - length error."},
    {129, "129 - rank error."},
    {130, "130 - argument of complex gamma function too close to a pole."},
    {131, "131 - invalid data type for format by example."},
    {132, "132 - invalid model for format by example."},
    {133, "133 - domain error."},
    {134, "134 - items of right to form m/b simple numeric scalar or character vector."},
    {135, "135 - partition needs left to be simple vector of nonnegative integers."},
    {136, "136 - real argument to acosh must not be less than 1."},
    {137, "137 - dyadic function arguments are not of same rank."},
    {138, "138 - argument to jump and goto must be NIL, 0 or positive integer."},
    {139, "139 - can not use a non-initialized JUMP address."},
    {140, "140 - can not use a non-initialized GOTO address."},
    {141, "141 - reallocation failed - probably out of memory."},
    {142, "142 - INTERVAL is not available for given data type."},
    {143, "143 - monadic operator argument is not conformable."},
    {144, "144 - DEAL is not available for given data type."},
    {145, "145 - ADDRESS is not a valid argument to operator reduce/scan."},
    {146, "146 - resulting array is too big for internal representation."},
    {147, "147 - no CHECK before IF_YES in the sentence."},
    {148, "148 - no CHECK before IF_NO in the sentence."},
    {149, "149 - characters may be multiplied only by boolean values."},
    {150, "150 - local variable names must be integers > 0."},
    {151, "151 - local variables can only be used in functions declaring them."},
    {152, "152 - local variable number greater then the number of local variables declared for this function."},
    {153, "153 - a scalar argument to INTERVAL must consist only of INTEGER elements."},
    {154, "154 - the argument to INTERVAL must be a scalar or a 1-, 2- or 3-element vector."},
    {155, "155 - character INTERVAL can not have a step specified."},
    {156, "156 - in character INTERVAL both from and to must be characters."},
    {157, "157 - all arguments to INTERVAL shall be of the same dimensionality."},
    {158, "158 - the specified INTERVAL would be infinite."},
    {159, "159 - ADDRESS is not a valid argument to transpose."},
    {161, "161 - DECAPSULATE can not work on character data. Use DEASCII instead."},
    {162, "162 - Incompatible data types for the dyadic operator."},
    {163, "163 - ENASCII can turn only INTEGERs into CHARACTERs."},
    {164, "164 - Mathematical operations can not be executed on non-BINARY character data."},
    {200, "200 - Scalar operations can not be executed on OPERATORs"},
    {201, "201 - COLLECTFROMMARK could not find the MARK on stack"},
    {202, "202 - PARALLEL can be specified only by a single element integer"},
    {203, "203 - SERIAL can be specified only by a single element integer"},
    {204, " PARALLEL will cap the number of processors/threads to this amount"},
    {205, "204 - the regular expression can only be defined by character data."},
    {206, "205 - the regular expression must be a vector or scalar."},
    {207, "207 - ATOMs can not contain structured data."},
    {208, "207 - numeric ATOMs can have up to 8 elements."},
    {700, "700 - Warning: INPUT returned more than 1 result on stack.\n      Discarding all but the last (topmost) "
          "element."},
    {701, "701 - the file for READ can only be named by character data."},
    {702, "702 - the file name for READ must be a vector or scalar."},
    {703, "703 - the file for WRITE can only be named by character data."},
    {704, "704 - the file name for WRITE must not be structured."},
    {705, "705 - cannot open the file to APPEND to."},
    {706, "706 - the file can only be named by character data."},
    {707, "707 - the file name must not be structured."},
    {708, "708 - the file for SAVE can only be named by character data."},
    {709, "709 - the file name for SAVE must not be structured."},
    {710, "710 - cannot open the file to READ."},
    {711, "711 - cannot open the file to WRITE to."},
    {712, "712 - cannot open the file requested."},
    {713, "713 - cannot open the file to SAVE to."},
    {714, "714 - cannot open the file to LOAD from."},
    {715, "715 - the file for LOAD can only be named by character data."},
    {716, "716 - the file name for LOAD must not be structured."},
    {720, "720 - the access to files in this directory is not allowed."},
    {721, "721 - the file for DUMPSTACK can only be named by character data."},
    {722, "722 - the file name for DUMPSTACK must not be structured."},
    {723, "723 - cannot open file to DUMP the STACK to."},
    {724, "724 - the file for REMEMBER can only be named by character data."},
    {725, "725 - the file name for REMEMBER must not be structured."},
    {726, "726 - cannot open the file to REMEMBER to."},
    {727, "727 - CLOSE can work only on structures of FILEs opened with OPEN."},
    {728, "728 - REWIND can work only on structures of FILEs opened with OPEN."},
    {800, "800 - not enough arguments on stack for the reqested operation."},
    {801, "801 - argument to IF must be scalar or one element."},
    {802, "802 - IF is not available for the given data type."},
    {803, "803 - argument to CHECK must be scalar or one element."},
    {804, "804 - CHECK is not available for the given data type."},
    {805, "805 - multidimensional logic decisions not available with CHECK."},
    {806, "806 - stack full."},
    {807, "807 - programme storage full."},
    {808, "808 - too many variables in a programme."},
    {809, "809 - the binary number is too long for any internal representation. Using only the first (leftmost) 32 "
          "binary digits, after stripping leading zeros."},
    {810, "810 - the binary number representing a character is too long for internal representation. Using only the "
          "first (leftmost) 8 binary digits."},
    {811, "811 - NUMBER can convert only _BINARY_ character data into numeric (INTEGER) form. For the conversion of "
          "ASCII data use DEASCII."},
    {850, "850 - The random number generator can be SEEDed only by single element integers or reals."},
    {949, "949 - Presently time can not be reversed. For a time machine, please address us before several billenia."},
    {950, "950 - the argument to YIELDTO must be a function."},
    {970, "970 - TRANSPOSE works only on spaces of up to 8 dimensions - implementation restriction."},
    {971, "971 - ENCAPSULATE can not work on structured spaces - implementation restriction."},
    {972, "972 - DECAPSULATE can not work on structured spaces - implementation restriction."},
    {973, "973 - DISCLOSE can not work on structured spaces - implementation restriction."},
    {974, "974 - ENLIST can not work on structured spaces - implementation restriction."},
    {975, "975 - RESULT and REEVALUATE work only on FUNCTIONs."},
    {976, "976 - LOOP works only on FUNCTIONs."},
    {977, "977 - LOOP count has to be a positive scalar integer."},
    {978, "978 - The LOOPed function has to leave on stack one argument less than it takes."},
    {979, "979 - LOOP can not work on NEADIC functions."},
    {980, "980 - LOOPed NILADICs may not leave anything on the stack."},
    {981, "981 - only ASCII vectors can be ASSEMBLEd."},
    {982, "982 - WRAP/REFLECT modifier available only for MASK."},
    {983, "983 - the length of the mask in each dimension may not be bigger than the appropriate data dimension + 1."},
    {984, "984 - the length of each mask dimension must be odd."},
    {985, "985 - the ranks of the mask and the data must be the same."},
    {986, "986 - only FUNCTIONs can be MASKed for now - implementation restriction."},
    {987, "987 - only monadic FUNCTIONs can be MASKed."},
    {988, "988 - LOOP/REPEAT can not work with functions having local variables."},
    {989, "989 - only monadic or dyadic FUNCTIONs can be EACHed."},
    {990, "990 - only FUNCTIONs can be EACHed for now - implementation restriction."},
    {991, "991 - an impossible case occured -- something is not as it should be."},
    {992, "992 - reduction/scan instruction ignored -- not implemented yet."},
    {993, "993 - instruction ignored -- not implemented yet."},
    {994, "994 - implementation restriction."},
    {995, "995 - only FUNCTIONs and ASCII vectors can be EXECUTEd."},
    {996, "996 - Unused exception"},
    {997, "997 - clearing state indicator to last suspended function."},
    {999, "--- Good bye. (999) ---"},
    {1001, "1001 - Warning: ENASCII can turn only INTEGERs into CHARACTERs. The data will not be converted."},
    {1002, "1002 - Warning: ENCAPSULATE not implemented for given data type. The data will not be converted."},
    {1003, "1003 - Warning: ENCAPSULATE can not work on COMLPLEXED STRUCTURED spaces. The data will not be converted."},
    {1004, "1004 - Warning: ENCAPSULATE can not work on multidimensional spaces. The data will not be converted."},
    {1100, "1100 - A shape of an object can not be so big. Please use smaller spaces."},
    {1101, "1101 - Reshape can not make structured shapes. They do not exist."},
    {1102, "1102 - Reshape can not make spaces in the form of characters!"},
};

// Built at compile time: each text goes into the slot of its code, every code the list lacks stays
// null, and a code listed twice keeps the later text.
constexpr std::array<const char *, LASTCODE + 1> maketable() {
    std::array<const char *, LASTCODE + 1> table{};
    for (const message &m : messages)
        table[m.code] = m.text;
    return table;
}

// The texts indexed directly by code: texts[38] is the integer-division text, and texts[45] is
// null.
constexpr std::array<const char *, LASTCODE + 1> texts = maketable();

// A fault raised by the instruction that ran, which cannot be resumed; the
// same signal sent by another process (si_code not above 0) can.
bool synchronousfault(int sig, const siginfo_t *info) {
    // A signal raised by the kernel has a positive si_code, while one sent by kill or sigqueue has
    // 0 or less. A missing siginfo counts as raised by the instruction. Only SIGSEGV, SIGBUS and
    // SIGFPE qualify.
    return (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE) && (!info || info->si_code > 0);
}

// Ends the process at once, with the given code as its exit status, after the notice on stderr;
// nothing is unwound.
[[noreturn]] void seriouserror(int code) {
    fprintf(stderr, "\n--- SERIOUS INTERNAL ERROR ---\n--- PROCESSING STOPPED --- \n");
    exit(code);
}

// A signal's report. A fault that the running instruction raised cannot
// unwind through the handler's frame: it jumps to the innermost recovery
// point; every other signal abandons the input.
[[noreturn]] void signalreport(int code, bool printing, bool fault) {
    // Signal codes are carried as -1000 - sig, and this undoes that: code -1002 gives back signal
    // 2, which is SIGINT on Linux.
    int sig = -code - 1000;
    switch (sig) {
    case SIGINT:
    case SIGQUIT:
        // When output was being printed, the extra newline ends its partial line before the notice
        // appears.
        if (printing)
            fprintf(stdout, "\n");
        fprintf(stdout, "\n** User interrupt. **\n");
        // Marks the problem, so that a report following the interrupt also dumps the top of the
        // stack.
        A_Problem = 1;
        break;
    case SIGFPE:
        fprintf(stderr, "\nFloating point exception.\n");
        break;
    case SIGSEGV:
    case SIGBUS:
        fprintf(stderr, "\nSEGMENTATION VIOLATION\n");
        // fetch_add returns the count before this one, so the sum is the new count. The first and
        // second violations are survived; the third (3 > 2) ends the process.
        if (violations.fetch_add(1) + 1 > 2)
            seriouserror(code);
        break;
    default:
        fprintf(stderr, "\nUNKNOWN SIGNAL CAUGHT\n");
        break;
    }
    // The recovery points belong to the main thread; a fault on a coprocessor
    // cannot be resumed there.
    if (thisprocessor != 0 || (fault && !faultlanding))
        seriouserror(code);
    // The jump's value is the code, which is at most -1000 and so never the 0 that sigsetjmp
    // returns on its first entry.
    if (fault)
        siglongjmp(*faultlanding, code);
    // Any other signal unwinds by throwing. The exception carries the code and whether output was
    // being printed, for whoever catches the abandoned input.
    throw abandonedinput{code, printing};
}

// The codes after which the work goes on.
constexpr bool warning(int code) {
    // The work goes on after 204, 700, 809, 810 and 1001 to 1004; every other code counts as an
    // error.
    return code == 204 || code == 700 || code == 809 || code == 810 || (code >= 1001 && code <= 1004);
}

// Prints the text of a code, plus an optional line with a name, to stderr. For any code but 27 it
// then dumps the instruction and, while A_Problem is set, the top of the stack.
void errorreport(int code, point **sp, point *instr, const char *named = nullptr) {
    stepping = 1;
    if (!warning(code))
        errorsreported++;
    fprintf(stderr, "\n%s\n", errors(code));
    if (named)
        fprintf(stderr, "%s\n", named);
    // Out of storage returns before any dump. It names the stack limit only when the stack, not
    // the heap, ran out, and it clears that flag for the next report.
    if (code == 27) {
        if (stackexhausted)
            fprintf(stderr, "The C stack is used up: its limit (ulimit -s) is %llu KB.\n",
                    static_cast<unsigned long long>(maxstackmem >> 10));
        stackexhausted = false;
        // Only the main thread sets the problem flag here; a coprocessor's report leaves it as it
        // was.
        if (thisprocessor == 0)
            A_Problem = 1;
        return;
    }
    fprintf(stderr, "\n");
    if (instr)
        dump(stderr, "Instruction:\n", instr);
    // Both a stack pointer and the problem flag are needed; exceptionnaming passes no stack and so
    // never dumps.
    if (sp && A_Problem)
        dump(stderr, "Top of stack:\n", *sp);
}

// Calls that a noted signal interrupts go on (SA_RESTART), so that no stream
// sees a failure that is only the signal; a sleep ends early all the same.
// While a file is waited for, they end (waitonfile).
void catchsignal(int sig, bool restart = true) {
    // SA_SIGINFO makes signalexception receive the siginfo that synchronousfault inspects. The
    // empty mask blocks no further signals while the handler runs.
    struct sigaction action {};
    action.sa_sigaction = signalexception;
    action.sa_flags = SA_SIGINFO | (restart ? SA_RESTART : 0);
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// Installs a plain handler, SIG_IGN or SIG_DFL with no flags, so a call this handler interrupts is
// not restarted.
void setdisposition(int sig, void (*action)(int)) {
    struct sigaction a {};
    a.sa_handler = action;
    sigemptyset(&a.sa_mask);
    sigaction(sig, &a, nullptr);
}

// Reports held while a shared attempt runs: only the first is kept.
thread_local int holding;
thread_local heldreport held;
} // namespace

// Casting to unsigned turns every negative code into a value above LASTCODE, so one comparison
// rejects both ends. For example, -5 becomes 4294967291 and gives GOODBYE, as does a code without
// a text such as 45.
const char *errors(int code) {
    auto index = static_cast<uint32_t>(code);
    if (index > LASTCODE || !texts[index])
        return GOODBYE;
    return texts[index];
}

// Starting a hold and ending one both discard any report kept so far.
void holdreports(bool on) {
    holding = on;
    held = {};
}

// A coprocessor always holds its reports, whether or not a hold is on, so none of them prints from
// another thread.
bool reportsheld() { return holding || thisprocessor != 0; }

// Hands over the kept report and clears it, so that the next attempt starts without one.
heldreport takeheldreport() {
    heldreport h = held;
    held = {};
    return h;
}

void exception(int code, point **sp, point *instr) {
    // Signal codes never return from here: signalreport jumps, throws or ends the process.
    if (code <= -1000)
        signalreport(code, false, false);
    // 999 marks the process to end and abandons the input; it is neither muted nor held.
    if (code == 999) {
        endprocess = 1;
        abandon();
    }
    // Muting and holding apply only to positive codes; a negative code always prints.
    if (code > 0 && reportsmuted)
        return;
    if (code > 0 && reportsheld()) {
        // Only the first report of a hold is kept, along with whether a 27 came from the stack.
        // The stack flag is cleared even when the report is dropped, so it does not carry into a
        // later report.
        if (!held.code)
            held = {code, instr, code == 27 && stackexhausted};
        stackexhausted = false;
        return;
    }
    if (code > 0) {
        errorreport(code, sp, instr);
        return;
    }
    // A negative code above -1000 prints only the text of its positive counterpart, with no count,
    // no dumps and no trailing newline; code 0 prints the greeting.
    fprintf(stderr, "\n%s", errors(-code));
}

// For a report about a name: there is no instruction or stack to dump, and the report is never
// held, only muted.
void exceptionnaming(int code, const char *text) {
    if (!reportsmuted)
        errorreport(code, nullptr, nullptr, text);
}

// Unwinds the current input by throwing; whatever catches abandonedinput decides what follows.
void abandon(int code) { throw abandonedinput{code}; }

// Reports, then abandons even when the report was muted or held.
void exceptionjump(int code) {
    exception(code, nullptr, nullptr);
    abandon();
}

// The same, with the stack and the instruction handed to the report's dumps.
void abandoninput(int code, point **sp, point *instr) {
    exception(code, sp, instr);
    abandon();
}

// The guards over session state, whose destructors a fault's jump skips:
// the storage routines' own handling, the reports held for a shared attempt.
void resetafterfault() {
    // Called after landing from a fault: the hold is ended, its kept report discarded, and
    // softstorage cleared.
    softstorage = 0;
    holdreports(false);
}

// Written only by the handler and taken by the main thread in takesignal; 0 means no signal is
// pending.
std::atomic<int> pendingsignal;
// A signal handler may rely only on lock-free atomics, so a lock-based fallback could not be used
// here.
static_assert(std::atomic<int>::is_always_lock_free, "the handler only stores to it");

namespace {

// Set while the main thread waits on a file (waitonfile), where an interrupt
// or a quit is caught without SA_RESTART, so that the call waiting ends.
std::atomic<bool> waiting;
// The thread that began the wait; passalarm forwards the timer signal to it.
std::atomic<pthread_t> waiter;
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pthread_t>::is_always_lock_free,
              "the handlers read them");

// A signal noted just before the waiting call began, or on another thread,
// does not end the wait: from then on a timer signal comes to the waiting
// thread every 10 ms until the wait is over.
void wakewaiter() {
    // Both the first expiry and the interval are 10000 microseconds, so SIGALRM arrives every 10
    // ms until endwait stops the timer. Each arrival interrupts the waiting call, because the
    // alarm's handler is installed without SA_RESTART.
    const itimerval every{{0, 10000}, {0, 10000}};
    setitimer(ITIMER_REAL, &every, nullptr);
}

// The process timer's signal may be delivered to any thread. One that lands on a coprocessor is
// sent on to the waiter, because only an interruption on the waiting thread ends its call; on the
// main thread, running this handler is itself the interruption.
void passalarm(int) {
    if (thisprocessor != 0)
        pthread_kill(waiter, SIGALRM);
}

// True only while sig is handled by signalexception with siginfo, as catchsignal sets it.
bool caughthere(int sig) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    return (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == signalexception;
}

} // namespace

// Prepares the main thread to wait on a file: it installs the alarm forwarder and catches
// interrupt and quit without SA_RESTART. It refuses on a coprocessor and while the interrupt is
// not caught (as while input is read), and the returned result goes to endwait.
bool beginwait() {
    if (thisprocessor != 0 || !caughthere(SIGINT)) // while input is read the interrupt is ignored
        return false;
    // The waiter is stored before the forwarder is installed and before waiting is set, so a
    // forwarded alarm never goes to a stale thread.
    waiter = pthread_self();
    struct sigaction alarm {};
    alarm.sa_handler = passalarm;
    sigemptyset(&alarm.sa_mask);
    sigaction(SIGALRM, &alarm, nullptr);
    // Set before SA_RESTART is dropped: a signal noted from here on starts the timer, which keeps
    // interrupting until the wait ends.
    waiting = true;
    catchsignal(SIGINT, false);
    catchsignal(SIGQUIT, false);
    return true;
}

// Undoes beginwait in reverse order: SA_RESTART back on, the timer stopped, alarms ignored. A
// false from beginwait makes it do nothing.
void endwait(bool begun) {
    if (!begun)
        return;
    catchsignal(SIGINT);
    catchsignal(SIGQUIT);
    waiting = false;
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    // Setting SIG_IGN discards a SIGALRM already pending, so no stray alarm interrupts a later
    // call.
    setdisposition(SIGALRM, SIG_IGN); // one already sent goes with it
}

// Leaving the middle of whatever runs (a push, a release, a stdio call)
// would leave it half done: the handler only notes the signal, and the main
// thread takes it where what it holds is whole. Only a fault that cannot be
// resumed is reported from the handler itself.
void signalexception(int sig, siginfo_t *info, void *) {
    // si_code tells a fault raised by the instruction apart from the same signal sent by kill;
    // only the former leaves the handler, by its jump.
    if (synchronousfault(sig, info)) {
        signalreport(-1000 - sig, false, true);
    } else {
        // A later signal overwrites one not yet taken, so only the last of several is reported.
        pendingsignal.store(sig, std::memory_order_relaxed);
        // During a wait the timer starts, so the waiting call is interrupted even when this signal
        // came on another thread or before the call blocked.
        if (waiting.load(std::memory_order_relaxed))
            wakewaiter();
    }
}

void takesignal(bool printing) {
    if (thisprocessor != 0 || recovering) // the recovery must never land in itself
        return;
    // The exchange takes and clears the signal in one step, so each noted signal is reported once
    // even if another arrives meanwhile.
    if (int sig = pendingsignal.exchange(0))
        signalreport(-1000 - sig, printing, false);
}

// Does nothing. Unlike SIG_IGN, a caught signal still interrupts a blocking call when its handler
// is installed without SA_RESTART.
void ignoresignal(int) {}

namespace {

// SIGALRM is the run's own (a wait's wake-up), SIGXFSZ ignored (a write past
// the file-size limit fails), SIGCHLD and the like end nothing; the faults a
// running instruction raises (SIGILL among them) are not sent to end a run.
constexpr int ENDING[] = {SIGTERM, SIGHUP,  SIGPIPE, SIGUSR1, SIGUSR2,   SIGXCPU, SIGVTALRM,
                          SIGPROF, SIGTRAP, SIGSYS,  SIGABRT, SIGSTKFLT, SIGPOLL, SIGPWR};

// Set by endingsignals; endingsignal compares against it to tell the main thread apart.
pthread_t mainthread;

// Runs on whichever thread receives an ending signal; only the main thread undoes its writes under
// way before the process ends.
void endingsignal(int sig) {
    // abort() on a coprocessor ends the run here too, where the writes under
    // way may be changing: they are the main thread's alone.
    if (pthread_equal(pthread_self(), mainthread))
        undowritesunderway();
    // The default action is restored first, so the raised signal ends the process with that
    // signal's usual status.
    setdisposition(sig, SIG_DFL);
    raise(sig); // delivered as the handler returns: the run ends as by the signal itself
}

} // namespace

// Built once, on the first call: the signals of ENDING plus every real-time signal.
const sigset_t &endingset() {
    static const sigset_t set = [] {
        sigset_t s;
        sigemptyset(&s);
        for (int sig : ENDING)
            sigaddset(&s, sig);
        for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
            sigaddset(&s, sig);
        return s;
    }();
    return set;
}

// Installs endingsignal only for ending signals still at their default action, so a disposition
// the process inherited or set earlier (ignored or caught) stays as it is.
void endingsignals() {
    mainthread = pthread_self();
    const sigset_t &ending = endingset();
    for (int sig = 1; sig < NSIG; sig++) {
        struct sigaction now {};
        if (!sigismember(&ending, sig) || sigaction(sig, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) ||
            now.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = endingsignal;
        // Blocking every ending signal while the handler runs keeps a second one from interrupting
        // the undoing of writes.
        action.sa_mask = ending;
        sigaction(sig, &action, nullptr);
    }
}

// The signal settings while input is read and translated, and while it runs.
void readingsignals() {
    // While input is read, interrupt and quit are ignored; this is also what makes beginwait
    // refuse.
    setdisposition(SIGINT, SIG_IGN);
    setdisposition(SIGQUIT, SIG_IGN);
    catchsignal(SIGSEGV);
    // SIGBUS is left at its default while reading, and SIGFPE is not touched here.
    setdisposition(SIGBUS, SIG_DFL);
}

// While input runs, interrupt, quit, bus errors and floating-point faults are all noted by
// signalexception, with SA_RESTART.
void runningsignals() {
    catchsignal(SIGINT);
    catchsignal(SIGQUIT);
    catchsignal(SIGBUS);
    catchsignal(SIGFPE);
}

// Drops a signal that was noted but not yet taken, so it is never reported.
void forgetsignals() { pendingsignal = 0; }

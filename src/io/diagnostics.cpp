// Small diagnostic texts: the time line, the version and build texts, the
// internals report, flag and point dumps, and the per-opcode report at exit.
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/utsname.h>

#include "coprocessor.h"
#include "diagnostics.h"
#include "disass.h"
#include "exception.h"
#include "globals.h"
#include "wordtable.h"

#ifndef OSTREL_COMPILE_COMMAND
// Default compile-command text, used only when the build defines no OSTREL_COMPILE_COMMAND; the
// compiler's __VERSION__ string is joined to the literal by adjacent-literal concatenation.
#define OSTREL_COMPILE_COMMAND "c++ -std=c++20 -Wall -Wextra (" __VERSION__ ")"
#endif

namespace {

// A text printed into a fresh plain allocation.
template <class... Args> char *format(const char *fmt, Args... args) {
    // With a null buffer and size 0, snprintf writes nothing and returns the length the text needs
    // without its terminator, so the second call writes into exactly n + 1 bytes; the result comes
    // from malloc and is released with free.
    int n = snprintf(nullptr, 0, fmt, args...);
    auto *text = static_cast<char *>(malloc(static_cast<size_t>(n) + 1));
    // On a failed allocation exceptionjump is called before anything is written into the buffer.
    if (!text)
        exceptionjump(27);
    snprintf(text, static_cast<size_t>(n) + 1, fmt, args...);
    return text;
}

// "hh:mm.ss dd/mm/yy" from the compiler's __TIME__ and __DATE__.
const char *buildtime() {
    // Static buffer: every call rewrites the same text, and the returned pointer stays valid after
    // the call returns.
    static char text[48];
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char *date = __DATE__; // "Mmm dd yyyy"
    char month[4] = {date[0], date[1], date[2], 0};
    // strstr finds the three month letters in the packed list, and the offset divided by three,
    // plus one, gives 1 to 12; "Mar" sits at offset 6, giving 3.
    int m = static_cast<int>((strstr(months, month) - months) / 3) + 1;
    // A one-digit day in the date text is padded with a space, which atoi skips; the four-digit
    // year taken modulo 100 keeps its last two digits.
    int day = atoi(date + 4), year = atoi(date + 7) % 100;
    const char *time = __TIME__; // "hh:mm:ss"
    // Each %.2s takes two characters at offsets 0, 3 and 6 of "hh:mm:ss", giving hours, minutes
    // and seconds, with a dot before the seconds.
    snprintf(text, sizeof text, "%.2s:%.2s.%.2s %.2d/%.2d/%.2d", time, time + 3, time + 6, day, m, year);
    return text;
}

// ---- the scaling ladders of the exit report -------------------------------

// Formats of the four rungs, from the largest unit to the plain one for the
// count ladder, from the smallest unit up for the time and cycle ladders.
struct Rungs {
    // Each format holds exactly one double conversion, filled with the scaled value.
    const char *f[4];
};

// Picks the largest unit the value reaches: 2.5e6 uses f[1] and prints 2.500. Values below 1000,
// including zero, negatives and NaN (every comparison fails), use f[3] unscaled.
void countladder(FILE *out, double x, const Rungs &r) {
    if (x >= 1e9)
        fprintf(out, r.f[0], x / 1e9);
    else if (x >= 1e6)
        fprintf(out, r.f[1], x / 1e6);
    else if (x >= 1e3)
        fprintf(out, r.f[2], x / 1e3);
    else
        fprintf(out, r.f[3], x);
}

// x is in seconds; 0.0042 fails the first two tests and prints 4.200 through f[2]. Values of a
// second or more, and NaN, use f[3].
void timeladder(FILE *out, double x, const Rungs &r) {
    if (x < 1e-6)
        fprintf(out, r.f[0], x * 1e9);
    else if (x < 1e-3)
        fprintf(out, r.f[1], x * 1e6);
    else if (x < 1)
        fprintf(out, r.f[2], x * 1e3);
    else
        fprintf(out, r.f[3], x);
}

// x in millions of cycles.
void cycleladder(FILE *out, double x, const Rungs &r) {
    // 0.0005 million cycles prints 500 through f[0]; 2500 million prints 2.5 through f[3].
    if (x < 0.001)
        fprintf(out, r.f[0], x * 1e6);
    else if (x < 1)
        fprintf(out, r.f[1], x * 1e3);
    else if (x < 1000)
        fprintf(out, r.f[2], x);
    else
        fprintf(out, r.f[3], x / 1e3);
}

// Rung sets shared by several report lines; others are built in place at their calls.
constexpr Rungs OPRATE{{"%7.3lf Gop/S", "%7.3lf  Mop/S", "%7.3lf   Kop/S", "%7.3lf    op/S"}};
constexpr Rungs FLOPRATE{{"%7.3lf Gflop/S", "%7.3lf  Mflop/S", "%7.3lf   Kflop/S", "%7.3lf    flop/S"}};
constexpr Rungs SDEV{{" %7.3lf   nS sdev,", " %7.3lf  uS  sdev,", " %7.3lf mS   sdev,", " %7.3lf S    sdev,"}};
constexpr Rungs SUMMARYCYCLES{{"%6.2lf     cy/op\t", "%6.2lf   Kcy/op\t", "%6.2lf  Mcy/op\t", "%6.2lf Gcy/op\t"}};
const char *const DASHES = "--------------------------------------------------------------------------------\n";

// Sums over every opcode with at least one recorded operation.
struct Totals {
    double time = 0, sumsq = 0, ops = 0, fpops = 0;
};

Totals totals() {
    Totals t;
    // Opcode 0 is never counted, and entries with no operations are skipped even if they hold
    // time.
    for (int k = 1; k < OPCODES; k++) {
        const opstat &s = InstructionTiming[k];
        if (s.ops > 0) {
            t.time += s.time;
            t.sumsq += s.sumsq;
            t.ops += s.ops;
            t.fpops += s.fpops;
        }
    }
    return t;
}

// Called only when flops is set and the opcode has floating operations, so the divisions by fpops
// see a nonzero count.
void opcodefloats(FILE *out, const opstat &s) {
    fputs("\t", out);
    // Seconds per floating operation times MHz gives millions of cycles, the unit cycleladder
    // expects.
    if (!terse_ops && processor_performance)
        cycleladder(out, s.time / s.fpops * static_cast<double>(MHz),
                    {{"%6.2lf     cy/fp ", "%6.2lf   Kcy/fp  ", "%6.2lf  Mcy/fp   ", "%6.2lf Gcy/fp    "}});
    // r is floating operations per operation and ratio its inverse, which picks the scale when r
    // is below 1: one floating operation per 2000 operations gives ratio 2000 and prints 0.500
    // m.fp/op.
    double r = s.fpops / s.ops, ratio = s.ops / s.fpops;
    if (r >= 1)
        fprintf(out, " %7.3lf  fp/op", r);
    else if (ratio >= 1e9)
        fprintf(out, "%7.3lf n.fp/op", r * 1e9);
    else if (ratio >= 1e6)
        fprintf(out, "%7.3lf  u.fp/op", r * 1e6);
    else if (ratio >= 1e3)
        fprintf(out, "%7.3lf   m.fp/op", r * 1e3);
    else
        fprintf(out, " %7.3lf  fp/op", r);
    // The total floating count is shown only outside terse mode.
    if (!terse_ops) {
        fputs("\t\t", out);
        countladder(
            out, s.fpops,
            {{"      %7.3lf Gfpops  ", "      %7.3lf  Mfpops ", "      %7.3lf   Kfpops", "      %7.3lf    fpops"}});
    }
    fputs("\n", out);
}

// T is the summed time of all counted opcodes, used for the percentage; called only for entries
// with operations.
void opcodelines(FILE *out, int k, double T) {
    const opstat &s = InstructionTiming[k];
    double avg = s.time / s.ops;
    // Treats sumsq / ops as the mean square, so the variance is that minus the squared average.
    double sdev = std::sqrt(s.sumsq / s.ops - avg * avg);
    bool floats = flops && s.fpops != 0;

    fprintf(out, "%s:\t", wordtable[k].name);
    // Names shorter than seven characters get an extra tab so the columns line up.
    if (strlen(wordtable[k].name) < 7)
        fputs("\t", out);
    countladder(out, s.ops / s.time, {{"%7.3lf Gop/S", "%7.3lf  Mop/S", "%7.3lf   Kop/S", "%7.3lf    op/S"}});
    fputs("\t", out);
    if (floats) {
        if (terse_ops)
            countladder(out, s.fpops / s.time,
                        {{"\t%7.3lf Gflop/S  ", "\t%7.3lf  Mflop/S ", "\t%7.3lf   Kflop/S", "\t%7.3lf    flop/S"}});
        else
            countladder(out, s.fpops / s.time,
                        {{"%7.3lf Gflop/S", "%7.3lf Mflop/S", "%7.3lf Kflop/S", "%7.3lf  flop/S"}});
        fputs("\t", out);
    } else {
        fputs("\t\t", out);
    }
    // A minute or more prints whole minutes and the remaining seconds: 135.5 s prints 2:15.500.
    if (s.time >= 60) {
        int minutes = static_cast<int>(s.time / 60);
        fprintf(out, " %7d:%.3lf m:S,", minutes, s.time - 60.0 * minutes);
    } else {
        timeladder(out, s.time, {{" %7.3lf   nS,", " %7.3lf  uS,", " %7.3lf mS,", " %7.3lf S,"}});
    }
    fputs("\t", out);
    // This opcode's share of the total timed work, in percent.
    fprintf(out, " %7.3lf %%t", 100 * s.time / T);

    // Outside terse mode a second line follows: cycles per operation, average, deviation and
    // count.
    if (!terse_ops) {
        fputs("\n\t", out);
        if (processor_performance)
            cycleladder(out, avg * static_cast<double>(MHz),
                        {{"%6.2lf     cy/op ", "%6.2lf   Kcy/op  ", "%6.2lf  Mcy/op   ", "%6.2lf Gcy/op    "}});
        timeladder(out, avg, {{" %7.3lf   nS avg,", " %7.3lf  uS  avg,", " %7.3lf mS   avg,", " %7.3lf S    avg,"}});
        timeladder(out, sdev, SDEV);
        countladder(out, s.ops, {{"%7.3lf Gops", "%7.3lf  Mops", "%7.3lf   Kops", "%7.3lf    ops"}});
        fputs("\n", out);
    }
    // In terse mode an opcode without floats ends its line here, since no second line was written.
    if (floats)
        opcodefloats(out, s);
    else if (terse_ops)
        fputs("\n", out);
}

// The heading is printed even when flops is off, and the section then stops.
void processorlines(FILE *out, const Totals &t) {
    fputs(DASHES, out);
    fputs("Per processor (thread) floating point perfomance:\n", out);
    if (!flops)
        return;
    for (int k = 0; k < processors; k++) {
        double tf = from_coprocessor[k].totalflops;
        // Processors that counted no floating operations get no line.
        if (tf <= 0)
            continue;
        fprintf(out, "Processor %d:\t", k);
        fputs("\t", out);
        countladder(out, tf / t.time, FLOPRATE);
        fputs("\t", out);
        // Below one operation per floating operation the figure flips to floating operations per
        // operation, scaled.
        if (t.ops / tf >= 1)
            fprintf(out, " %7.3lf  op/fp", t.ops / tf);
        else
            countladder(out, tf / t.ops, {{"%7.3lf Gfp/op", "%7.3lf  Mfp/op", "%7.3lf   Kfp/op", " %7.3lf  fp/op"}});
        fputs("\n", out);
    }
}

// a is the average seconds per operation, so 1 / a below is operations per second.
void summary(FILE *out, const Totals &t) {
    double a = t.time / t.ops;
    double sd = std::sqrt(t.sumsq / t.ops - a * a);
    // The separator follows per-opcode lines only; in summary mode the heading already printed its
    // own underline.
    if (!just_summary)
        fputs(DASHES, out);
    fputs("Summary:\t", out);
    if (processor_performance)
        cycleladder(out, a * static_cast<double>(MHz), SUMMARYCYCLES);
    timeladder(out, a, {{"%7.3lf   nS avg,", "%7.3lf  uS  avg,", "%7.3lf mS   avg,", "%7.3lf S    avg,"}});
    timeladder(out, sd, SDEV);
    fprintf(out, " n=%.0lf\n", t.ops);
    fputs("\t\t", out);
    countladder(out, 1 / a, OPRATE);
    fputs(",   ", out);
    countladder(out, t.fpops / t.time, FLOPRATE);
    fputs(", ", out);
    countladder(out, t.fpops, {{"%7.3lf Gfpops", "%7.3lf  Mfpops", "%7.3lf   Kfpops", "%7.3lf    fpops"}});
    fputs("\n", out);
}

// P is CPU time, user plus system, so these rates differ from the summary's, which divide by the
// timed total printed as real.
void rawtiming(FILE *out, const Totals &t, double utime, double stime) {
    double P = utime + stime;
    fputs("\nRaw timing:\t", out);
    if (processor_performance)
        cycleladder(out, P / t.ops * static_cast<double>(MHz), SUMMARYCYCLES);
    fputs("\n\t\t", out);
    countladder(out, t.ops / P, OPRATE);
    fputs(",   ", out);
    countladder(out, t.fpops / P, FLOPRATE);
    fputs("\t(proc time)\n\t", out);
    fprintf(out, "proc:\t%7.3lf S", P);
    fprintf(out, " (utime: %7.3lf S, stime: %7.3lf S)", utime, stime);
    fprintf(out, "\n\treal:\t%7.3lf S", t.time);
    fputs("\n\n", out);
}

// Below one verb per second the reciprocal is shown: 0.25 verbs per second prints 4.000 S/v.
void verbrate(FILE *out, double T) {
    double v = verbs / T;
    fputs("\n\tOstrel verbs per second:   ", out);
    if (v >= 1e9)
        fprintf(out, "%7.3lf Gv/S", v / 1e9);
    else if (v >= 1e6)
        fprintf(out, "%7.3lf  Mv/S", v / 1e6);
    else if (v >= 1e3)
        fprintf(out, "%7.3lf   Kv/S", v / 1e3);
    else if (v >= 1)
        fprintf(out, "%7.3lf    v/S", v);
    else
        fprintf(out, "%7.3lf    S/v", 1 / v);
    fputs(", ", out);
    // Counts below 1000 print as a whole number.
    if (verbs >= 1e9)
        fprintf(out, "%7.3lf Gverbs", verbs / 1e9);
    else if (verbs >= 1e6)
        fprintf(out, "%7.3lf  Mverbs", verbs / 1e6);
    else if (verbs >= 1e3)
        fprintf(out, "%7.3lf   Kverbs", verbs / 1e3);
    else
        fprintf(out, "%7d    verbs", static_cast<int>(verbs));
    fputs("\n", out);
}

// 3 seconds and 250000 microseconds give 3.25.
double seconds(const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// The flag names in the order the dump shows them; CONDITIONAL and
// ISOPERATOR come last and are handled apart.
struct Flagname {
    uint32_t flag;
    // Each name starts with a space, so the printed names follow one another.
    const char *name;
};
// Table order is the order the dump prints set flags in.
constexpr Flagname FLAGNAMES[] = {
    {ISVARIABLE, " ISVARIABLE"},
    {ISLOCAL, " ISLOCAL"},
    {ISADDRESS, " ISADDRESS"},
    {ISFUNCTION, " ISFUNCTION"},
    {INOUT, " INOUT"},
    {COMPLEXED, " COMPLEXED"},
    {GLOBAL, " GLOBAL"},
    {GLOBALCHANGE, " GLOBALCHANGE"},
    {STRUCTURED, " STRUCTURED"},
    {HASASCII, " HASASCII"},
    {HASUNICODE, " HASUNICODE"},
    {HASINTEGER, " HASINTEGER"},
    {HASREAL, " HASREAL"},
    {HASCOMPLEX, " HASCOMPLEX"},
    {HASQUATERNION, " HASQUATERNION"},
    {HASOCTONION, " HASOCTONION"},
    {HASFUNCTION, " HASFUNCTION"},
    {ISSCALAR, " ISSCALAR"},
    {ISONEELEMENT, " ISONEELEMENT"},
    {ISVECTOR, " ISVECTOR"},
    {ISARRAY, " ISARRAY"},
    {ISSTRUCTURE, " ISSTRUCTURE"},
    {ISEMPTY, " ISEMPTY"},
    {HASFILE, " HASFILE"},
    {ISPROBABLE, " ISPROBABLE"},
    {SAMERANK, " SAMERANK"},
    {LEFTSCALAR, " LEFTSCALAR"},
};

} // namespace

// When performance is off the time is read here; otherwise tval is used as it stands.
void writetime(int rank, int opcode) {
    if (!performance)
        tval = now();
    printf("\n--> ");
    double interval = (tval - prevtime) * 1e6;
    // A negative interval is clamped to 0; 61234567 microseconds splits into 1 minute, 1 second,
    // 234 ms and 567 us.
    uint64_t u = interval > 0 ? static_cast<uint64_t>(interval) : 0;
    printf("\t\xE4"
           "t = %.2ld.%.2ld %.3ldmS %.3lduS",
           static_cast<long>(u / 60000000), static_cast<long>(u % 60000000 / 1000000),
           static_cast<long>(u % 1000000 / 1000), static_cast<long>(u % 1000));
    // Opcode -1 prints the time only.
    if (opcode == -1) {
        printf("\n");
    } else {
        // Ranks is indexed by the rank plus 10.
        printf("\n\n%s:  ", Ranks[rank + 10]);
        // The operator's name is printed only for an opcode inside the word table.
        if (rank == Rank::OPERATOR && opcode >= 0 && opcode < OPCODES)
            printf("%s", wordtable[opcode].name);
    }
    // Both marks are reset after printing, so the time spent printing is left out of the next
    // interval.
    prevtime = tval = now();
}

// Each call returns a fresh allocation.
char *version() {
    return format("\n\n-- %s version %s [build %d] %s --\n\n%s\n\n", "Ostrel 0.8", "n0.0 smp0.7", 4, "64-bit",
                  "Ostrel comes with ABSOLUTELY NO WARRANTY; use it at your own risk.");
}

char *system_architecture() {
    utsname u;
    // Room for three fields of the sysname size plus two dots and a terminator; it stays "unknown"
    // when uname fails, and snprintf cuts a longer text short.
    char platform[3 * sizeof u.sysname + 3] = "unknown";
    if (uname(&u) == 0)
        snprintf(platform, sizeof platform, "%s.%s.%s", u.sysname, u.release, u.machine);
    // Held here as well, so that the text -v prints and never releases stays reachable.
    static char *text;
    // Each call allocates anew; the static pointer keeps only the latest text.
    text = format("%s at %s with\n %s", platform, buildtime(), OSTREL_COMPILE_COMMAND);
    return text;
}

void internals() {
    element e;
    printf("Structure sizes:\n\n");
    printf("\t data element (common size): %d\n", static_cast<int>(sizeof(element)));
    printf("\t ascii: %d\n", static_cast<int>(sizeof e.value.ascii));
    printf("\t unicode: %d\n", static_cast<int>(sizeof e.value.unicode));
    printf("\t integer: %d\n", static_cast<int>(sizeof e.value.integer));
    printf("\t real: %d\n", static_cast<int>(sizeof e.value.real));
    printf("\t complex: %d\n", static_cast<int>(sizeof e.value.complex_));
    // The quaternion figure adds the separate real field to the quaternion member.
    printf("\t quaternion: %d\n", static_cast<int>(sizeof e.real + sizeof e.value.quaternion));
    printf("\t octonion: %d\n", static_cast<int>(sizeof e.value.octonion));
    printf("\t file: %d\n", static_cast<int>(sizeof e.value.file));
    // Continuations and fillers hold no number of their own: they occupy the whole value slot.
    printf("\t continuation: %d\n", static_cast<int>(sizeof e.value));
    printf("\t subarray: %d\n", static_cast<int>(sizeof e.value.subarray));
    printf("\t filler: %d\n", static_cast<int>(sizeof e.value));

    printf("\nIndividual element sizes (precisions):\n\n");
    // These precisions are fixed figures, not computed from the types.
    printf("\t character: %d\n", 1);
    printf("\t integer: %d\n", 8);
    printf("\t real: %d\n", 8);
    printf("\t complex: %d\n", 16);
    printf("\t quaternion: %d\n", 32);
    printf("\t octonion: %d\n", 64);
    printf("\n");

    printf("Computer internal integer sizes:\n\n");
    printf("\t unsigned char: %d\n", static_cast<int>(sizeof(uint8_t)));
    printf("\t unsigned short int: %d\n", static_cast<int>(sizeof(uint16_t)));
    printf("\t unsigned int: %d\n", static_cast<int>(sizeof(uint32_t)));
    printf("\t unsigned long int: %ld\n", static_cast<long>(sizeof(uint64_t)));
    printf("\n(All sizes are in bytes.)\n");
    printf("\n");

    printf("Computer implementation precision data:\n\n");
    // MAXINT is the interpreter's own integer bound.
    printf("\tGreatest INTEGER value = %ld\n\n", static_cast<long>(MAXINT));
    printf("\tGreatest integer REAL value = %.16lg\n", 9007199254740991.0);
    printf("\tREAL value precision = %.16lg\n", 1e-15);
    printf("\t\tprecision in decimal numbers = %lg digits\n", 15.59);
    printf("\t\teps = %lg\n", 1.110223025e-16);
    printf("\t\tomega = %lg\n", DBL_MAX);
    printf("\n\n");
}

// Zero flags print END alone; otherwise every set name is printed, and CONDITIONAL shows YES or NO
// after the YES bit. Output is flushed at once.
void detail_type(const char *prefix, uint32_t flags) {
    printf(" %s", prefix);
    if (!flags)
        printf(" END");
    for (const Flagname &f : FLAGNAMES)
        if (flags & f.flag)
            printf("%s", f.name);
    if (flags & CONDITIONAL)
        printf(" CONDITIONAL%s", flags & YES ? " YES" : " NO");
    if (flags & ISOPERATOR)
        printf(" ISOPERATOR");
    printf("\n");
    fflush(stdout);
}

void type(uint32_t flags) { detail_type("", flags); }

void at(point *p) {
    detail_type("", p->flags);
    // Ranks from END to ARRAY are named through Ranks; any other prints as a number.
    if (p->rank >= Rank::END && p->rank <= Rank::ARRAY)
        printf("%s", Ranks[p->rank + 10]);
    else
        printf("rank %d", p->rank);
    if (p->rank == Rank::FUNCTION)
        printf(" arguments %d, locals %d,", p->arguments, p->locals);
    else
        printf(" depth %d,", p->depth);
    printf(" elements %u ", p->elements);
    // Data points show their shape, with one extent per rank; variables, addresses, functions and
    // operators show their name instead.
    if (!(p->flags & (ISVARIABLE | ISADDRESS | ISFUNCTION | ISOPERATOR))) {
        printf(" shape: [ ");
        if (p->shape_pointer)
            for (int32_t i = 0; i < p->rank; i++)
                printf("%ld ", static_cast<long>(p->shape_pointer[i].value.integer));
        printf("]\n");
    } else if (p->name) {
        printf("%s\n", p->name);
    }
    // The shape reference count is read once and reused; with zero flags it is printed again, as
    // NONE when it is -777.
    int64_t shaperefs = refr(p->shape_pointer);
    printf("refr(data_pointer) %ld, refr(shape_pointer) %ld", static_cast<long>(refr(p->data_pointer)),
           static_cast<long>(shaperefs));
    if (!p->flags) {
        if (shaperefs == -777)
            printf(", refr(shape_pointer) NONE\n");
        else
            printf(", refr(shape_pointer) %ld\n", static_cast<long>(shaperefs));
    }
    // The point ends with its source-form text.
    print(stdout, textform::source, "\n", p);
    printf("\n\n");
}

void DumpAll() {}

// Prints nothing when no operation was recorded. Otherwise: heading, per-opcode lines unless
// just_summary, processor lines when more than one processor runs and not just_summary, then
// summary, raw timing and verb rate.
void writetimingreport(FILE *out, double utime, double stime) {
    Totals t = totals();
    if (t.ops <= 0)
        return;
    fputs("\n\nExecution timing", out);
    fputs(just_summary ? ":\n-------------------------------\n" : " per operation:\n\n", out);
    if (!just_summary)
        for (int k = 1; k < OPCODES; k++)
            if (InstructionTiming[k].ops > 0)
                opcodelines(out, k, t.time);
    if (processors > 1 && !just_summary)
        processorlines(out, t);
    summary(out, t);
    rawtiming(out, t, utime, stime);
    verbrate(out, t.time);
}

// CPU times of this process, user and system, converted to seconds.
void timingreport() {
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    writetimingreport(stdout, seconds(r.ru_utime), seconds(r.ru_stime));
}

// The virtual machine: one activation runs an instruction sequence on the value
// stack, from its first record up to its END record.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <semaphore.h>
#include <string>
#include <type_traits>
#include <vector>

#include "arraywords.h"
#include "coprocessor.h"
#include "diagnostics.h"
#include "disass.h"
#include "dyadic.h"
#include "exception.h"
#include "files.h"
#include "globals.h"
#include "machine.h"
#include "machinewords.h"
#include "structural.h"
#include "symtab.h"
#include "trace.h"
#include "typeclasses.h"
#include "valuecheck.h"
#include "withroom.h"
#include "wordtable.h"

point *calledheader;

namespace {

// The top of the innermost nested activation as of its running record, or null
// while the top level runs its own records: what an abandoned input leaves
// behind above the top-level activation.
point *nestedtop;

// Whether an activation reads the clock at its entry and end: the top level
// for its time and performance lines; a nested one only for the per-opcode
// times, which keep a callee's time out of its caller's record.
bool clocked(int level) { return opstime || (level == 0 && (timing || performance || processor_performance)); }

void takerefs(point *p) {
    if (!localaddress(p))
        referencepoint(p);
}

bool room(activation &a, point *instr) {
    if (a.sp < stacktop)
        return true;
    exception(806, &a.sp, instr);
    return false;
}

// What lies above `below` the activation has made or moved from now on.
void lowerentry(activation &a, point *below) {
    if (below < a.entrysp)
        a.entrysp = below;
}

// Drops the point below the top and moves the top into its slot (as RIGHT).
void dropsecond(activation &a) {
    dereferenceslot(a.sp - 1);
    a.sp[-1] = a.sp[0];
    *a.sp = point{};
    a.sp--;
}

point unsetlocal() {
    point p{};
    p.rank = Rank::VARIABLE;
    return p;
}

// ---- leaving an activation ---------------------------------------------------

// Drops the locals and moves the working stack down so that it starts at the frame.
void droplocals(activation &a) {
    for (point *p = a.frame; p < a.stackbottom; ++p)
        dereferenceslot(p);
    long n = stackdepth(a);
    if (n > 0)
        memmove(static_cast<void *>(a.frame), a.stackbottom, static_cast<size_t>(n) * sizeof(point));
    point *top = a.frame + n - 1;
    for (point *p = top + 1; p <= a.sp; ++p)
        *p = point{};
    a.sp = top;
    a.stackbottom = a.frame;
}

// Apart, so that a frame without locals (a loop body's) costs only the check.
void closeframe(activation &a) {
    if (a.frame < a.stackbottom)
        droplocals(a);
}

void performancelines() {
    tval = now();
    duration = tval - prevtime;
    printf("\n");
    if (operators != 0 && performance)
        printf("\n-->\tExecuted %.0lf operators, %.0lf operations.\n-->\tPerformance:\t%.2lf Ostrel operators/sec,\n"
               "\t\t\t%.2lf scalar operations/sec.\n",
               static_cast<double>(operators), operations, static_cast<double>(operators) / duration,
               operations / duration);
    if (processor_performance)
        printf("\n-->\tProcessor performance: %lg Ostrel operations per Mhz\n",
               (static_cast<double>(operators) + operations) / duration / static_cast<double>(MHz));
}

// Nothing to wait for while no job has been posted since the last collection.
void collect() {
    if (processors > 1 && jobout)
        wait_for_coprocessors(nullptr, 0);
}

// The scopes an activation entered last until it ends. Most bodies enter none,
// and the check here spares them the call.
void leavescope(activation &a) {
    if (a.scope != a.entryscope || a.scope->pushes > a.entrypushes)
        a.scope = leavescopes(a.scope, a.entryscope, a.entrypushes);
}

point *runend(activation &a) {
    leavescope(a);
    collect(); // a caller may move or drop what a job still writes
    if (a.level > 0) {
        if (clocked(a.level)) {
            tval = now();
            duration = tval - a.entrytime;
        }
        return a.sp;
    }
    // A signal noted while the last word ran takes effect before its result
    // is printed: the word ended, and its result is what is given up.
    safepoint();
    if (performance || processor_performance)
        performancelines();
    if (timing)
        writetime(Rank::OPERATOR, -1);
    if (a.sp < a.stackbottom)
        printf("\n-\n");
    else
        dump(stdout, "\n\n", a.sp);
    return a.sp;
}

point *leave(activation &a) {
    if (a.level == 0) // a level-0 frame is the main loop's or the inspected activation's
        return runend(a);
    leavescope(a);
    closeframe(a);
    if (opstime)
        duration = now() - a.entrytime;
    return a.sp;
}

point *errorexit(activation &a, bool printing = false) {
    leavescope(a);
    // A job posted before the error may still write into what the caller
    // keeps, and the next post would overwrite the job it still reads.
    if (processors > 1)
        collectquietly(nullptr);
    if (a.level > 0)
        closeframe(a); // the caller never sees the callee's locals
    // the word that failed takes the operand it brought with it, above its argument or below it
    if (a.sp >= a.stackbottom && hiddenoperand(*a.sp))
        discard(a);
    else if (a.sp > a.stackbottom && hiddenoperand(a.sp[-1]))
        dropsecond(a);
    const bool problem = A_Problem == 1;
    if (a.level == 0) // the input is over: no later error may take a value for one it made
        A_Problem = 0;
    if (printing) // the input ended in a print: the value printed is not the bad one
        return a.sp;
    // Only a value the abandoned input made can be the bad one; what earlier
    // inputs left stays as it was.
    if (endprocess || a.level != 0 || !problem || a.sp <= a.entrysp)
        return a.sp;
    printf("\n-- - Discarding the bad TOS value...\n");
    uint32_t ascii = a.sp->flags & HASASCII;
    dereferenceslot(a.sp);
    *a.sp = emptyvector(); // an empty character vector for a bad one of characters
    a.sp->flags |= ascii;
    if (!a.sp->shape_pointer) // not even that could be had: the slot goes
        a.sp--;
    return a.sp;
}

// ---- binding of named records ------------------------------------------------

// Every holder of a function's body owns what its records hold, so a binding
// made while the body runs is taken, and a replaced one dropped, once per holder.
int64_t holders(const activation &a) {
    int64_t n = a.header ? refr(a.header) : 1;
    return n > 0 ? n : 1;
}

void store(activation &a, point *rec, point *value) {
    for (int64_t i = holders(a); i > 0; i--)
        reference(value);
    rec->data_pointer = value;
}

// Enters the record's name for ASSIGN or SET to store into: SAIL in the current
// table, SAIG in the global one. The chain has just been searched, so this is
// a miss, on which the new entry takes a reference of its own on the name.
point *entername(activation &a, point *rec) {
    entry *e = enterhash(newnametable(a, rec->modifier), rec->name);
    if (!e)
        return nullptr;
    store(a, rec, e->value);
    return e->value;
}

// The point a VARIABLE (value form) or ADDRESS record (address form) names,
// or null after 23 has been reported.
point *bind(activation &a, point *rec, bool addressform) {
    uint16_t word = rec->modifier;
    if (word == Op::SGIG) { // bound by the translator: no cache to check
        if (addressform && rec->data_pointer)
            markheader(a.header, GLOBALCHANGE);
    } else {
        auto *cached = static_cast<symtab *>(rec->link);
        if (!cached || cached->table != a.scope->table) {
            entry *e = checkmeaning(a.scope, rec->name);
            if (!e) {
                unbind(rec->data_pointer, holders(a));
            } else if (e->value != rec->data_pointer) {
                rebind(rec, a.scope, e->value, holders(a));
                if (addressform && word == Op::SAIG)
                    markheader(a.header, GLOBALCHANGE);
            }
        }
    }
    auto *bound = static_cast<point *>(rec->data_pointer);
    if (!bound) {
        entry *e = checkmeaning(a.scope, rec->name);
        if (e) {
            bound = e->value;
            if (addressform) {
                markheader(a.header, GLOBALCHANGE);
                store(a, rec, bound);
            }
        } else if (addressform && (word == Op::SAIL || word == Op::SAIG)) {
            bound = entername(a, rec);
            if (word == Op::SAIG)
                markheader(a.header, GLOBALCHANGE);
        }
    }
    if (!bound || (!addressform && bound->flags == 0)) {
        exception(23, &a.sp, rec);
        return nullptr;
    }
    return bound;
}

// ---- records that push -----------------------------------------------------

enum class gate { run, skip, error };

// Whether a CONDITIONAL record runs after the activation's last CHECK. A
// word's hidden operand follows its word's condition; with no CHECK the word
// itself reports, and its operand goes with it.
gate conditional(activation &a, point *rec) {
    if (!(rec->flags & CONDITIONAL))
        return gate::run;
    bool yes = rec->flags & YES;
    if (a.checkstate < 0 && hiddenoperand(*rec))
        return gate::run;
    if (a.checkstate < 0) {
        exception(yes ? 147 : 148, &a.sp, rec);
        return gate::error;
    }
    return a.checkstate == (yes ? 1 : 0) ? gate::run : gate::skip;
}

// The frame slot a LOCAL record names, or null after 23: the index must lie
// within the running function's locals and arguments and below the top.
point *frameslot(activation &a, point *rec) {
    int64_t k = rec->data_pointer ? elems(rec)[0].value.integer : -1;
    int64_t limit = a.sp - a.frame + 1;
    if (a.header) {
        int64_t own = a.header->locals + (a.header->arguments > 0 ? a.header->arguments : 0);
        limit = own < limit ? own : limit;
    }
    if (k < 0 || k >= limit) {
        exception(23, &a.sp, rec);
        return nullptr;
    }
    return a.frame + k;
}

outcome pushlocal(activation &a, point *rec) {
    point *slot = frameslot(a, rec);
    if (!slot || !room(a, rec))
        return outcome::error;
    if (slot->flags == 0) {
        return refuse(a, 23, rec);
    }
    return pushcopy(a, slot, rec) ? outcome::next : outcome::error;
}

outcome pushlocaladdress(activation &a, point *rec) {
    point *slot = frameslot(a, rec);
    if (!slot || !room(a, rec))
        return outcome::error;
    point p{};
    p.rank = Rank::ADDRESS;
    p.flags = ISLOCAL | ISADDRESS;
    p.elements = 1;
    p.data_pointer = slot;
    *++a.sp = p;
    return outcome::next;
}

outcome pushvariable(activation &a, point *rec) {
    point *bound = bind(a, rec, false);
    if (!bound || !pushcopy(a, bound, rec))
        return outcome::error;
    if (a.sp->rank != Rank::FUNCTION)
        return outcome::next;
    a.sp->flags = static_cast<point *>(a.sp->data_pointer)->flags;
    return a.sp->flags & ISOPERATOR ? executetop(a, rec) : outcome::next;
}

outcome pushlabel(activation &a, point *rec) {
    auto *bound = static_cast<point *>(rec->data_pointer);
    if (!bound || bound->flags == 0) {
        return refuse(a, 23, rec);
    }
    return pushcopy(a, bound, rec) ? outcome::next : outcome::error;
}

outcome unusable(const char *text) {
    fprintf(stderr, "%s", text);
    return outcome::error;
}

// ---- type-class checks -------------------------------------------------------

// An empty operand of a dyadic scalar word passes the other one through. A
// word's hidden operand never does: beside an empty argument it goes, and the
// argument is the result.
gate dropempty(activation &a) {
    if (!((a.sp->flags | a.sp[-1].flags) & ISEMPTY))
        return gate::run;
    collect(); // either operand may be a job's target, which the slices still read
    if (a.sp->flags & ISEMPTY || hiddenoperand(*a.sp))
        discard(a);
    else
        dropsecond(a);
    return gate::skip;
}

// The checks of the word's type class (typeclasses.h), in their order: the
// values it needs, then what they may be (checked on one or two values).
gate classchecks(activation &a, point *instr, const typeclass &c) {
    if (stackdepth(a) < c.need) {
        exception(800, &a.sp, instr);
        return gate::error;
    }
    if (c.checks == operands::ANY)
        return gate::run;
    if (a.sp->rank == Rank::OPERATOR || (c.need == 2 && a.sp[-1].rank == Rank::OPERATOR)) {
        exception(200, &a.sp, instr);
        return gate::error;
    }
    return c.checks == operands::PAIR ? dropempty(a) : gate::run;
}

// ---- OPERATOR records ----------------------------------------------------------

void timerecord(activation &a, int op) {
    double t = now();
    double dt = t - a.recordstart;
    tval = t;
    opstat &s = InstructionTiming[op];
    s.time += dt;
    s.sumsq += dt * dt;
    double grown = operations - a.recordops;
    s.ops += grown > 0 ? grown : 1;
    std::atomic_ref<double>(s.fpops).fetch_add(flopos); // the coprocessors add theirs too
}

bool untimed(const point *instr, int op) {
    return (op == Op::NOOP && instr->data_pointer) || op == Op::TRACE || op == Op::STEP || op == Op::RUN;
}

// Every word's one path: the collect its kind asks for, its class's checks,
// then what its record runs. Two plain scalars pass every check of a dyadic
// word's class, and its member takes their pair at once.
outcome checkedrun(activation &a, point *instr, int op) {
    const opcodeinfo &w = wordtable[op];
    lowerentry(a, a.sp - typeclasses[w.typeclass].need); // what it takes is this input's doing from now on
    from_coprocessor[0].opflops = 0;
    if (jobout && !w.leavesjob) // the word's kind matters only while a job is out
        collect();
    outcome o = outcome::next;
    if (!w.dyadic || stackdepth(a) < 2 || !dyadicscalars(*w.dyadic, &a.sp, a.quads)) {
        gate g = classchecks(a, instr, typeclasses[w.typeclass]);
        if (g == gate::error)
            o = outcome::error;
        else if (g == gate::run)
            o = w.run(a, instr);
    }
    if (opstime && !untimed(instr, op))
        timerecord(a, op);
    return o;
}

} // namespace

// IF_YES and IF_NO: a word qualified by "?Y" or "?N", or after a FUNCTION record
// the decision whether that function runs. The run loop comes here before
// any check: the word it qualifies makes its own.
outcome conditionalword(activation &a, point *rec) {
    bool yes = rec->opcode == Op::IF_YES;
    if (a.checkstate < 0) {
        return refuse(a, yes ? 147 : 148, rec);
    }
    bool skipped = a.checkstate == (yes ? 0 : 1);
    if (static_cast<int16_t>(rec->modifier) == Rank::FUNCTION) {
        if (skipped) {
            if (stackdepth(a) > 0)
                discard(a);
            return outcome::next;
        }
        return stackdepth(a) > 0 ? executetop(a, rec) : checkedrun(a, rec, Op::EXECUTE);
    }
    if (skipped)
        return outcome::next;
    // The stored record keeps its conditional form: the word runs from a copy.
    point word = *rec;
    word.opcode = rec->modifier;
    word.modifier = static_cast<uint16_t>(rec->elements);
    word.elements = 0;
    word.flags &= ~(CONDITIONAL | YES);
    operators += 1;
    return checkedrun(a, &word, word.opcode);
}

namespace {

outcome act(activation &a, point *rec) {
    switch (rec->rank) {
    case Rank::OPERATOR:
        if (rec->opcode == Op::IF_YES || rec->opcode == Op::IF_NO)
            return conditionalword(a, rec);
        if (rec->opcode == Op::FUNCTIONEND && !jobout && !opstime) // every call reaches it: no dispatch
            return outcome::leave;
        return checkedrun(a, rec, rec->opcode);
    case Rank::FUNCTION:
        if (!pushcopy(a, rec, rec))
            return outcome::error;
        return rec->flags & ISOPERATOR ? callfunction(a, rec) : outcome::next;
    default:
        break;
    }
    gate g = conditional(a, rec);
    if (g != gate::run)
        return g == gate::error ? outcome::error : outcome::next;
    // A mark ?Y or ?N tells when the record runs: what it pushes is a value
    // like any other, without the mark.
    if (rec->rank >= Rank::SCALAR) { // a constant: never an address, which owns nothing
        if (!room(a, rec))
            return outcome::error;
        *++a.sp = *rec;
        referencepoint(a.sp);
        a.sp->flags &= ~(CONDITIONAL | YES);
        return outcome::next;
    }
    switch (rec->rank) {
    case Rank::LOCALVARIABLE:
        return pushlocal(a, rec);
    case Rank::LOCALADDRESS:
        return pushlocaladdress(a, rec);
    case Rank::ADDRESS:
        if (!bind(a, rec, true) || !pushcopy(a, rec, rec))
            return outcome::error;
        a.sp->flags &= ~(CONDITIONAL | YES);
        return outcome::next;
    case Rank::VARIABLE:
        return pushvariable(a, rec);
    case Rank::LABEL:
        return pushlabel(a, rec);
    case Rank::UNUSED:
        return unusable(" Unused type:");
    default:
        return unusable(" Unusable symbol:");
    }
}

// The stack top an abandoned input gives up to.
void marktop(const activation &a) { nestedtop = a.level > 0 ? a.sp : nullptr; }

// What every record starts with: that top, its flop count and its place in
// the operator count.
void startrecord(activation &a) {
    marktop(a);
    flopos = 0;
    operators += 1;
}

// The start of a record once records are traced, stepped or timed, or a
// signal waits: the trace line and the step prompt (whose units may change
// the stack), then the clock, then the signal.
[[gnu::noinline]] void watchedstart(activation &a, point *rec) {
    if (watched(a)) {
        marktop(a); // an interrupted trace line gives up what the last record left
        watch(a, rec);
    }
    startrecord(a);
    if (opstime) {
        a.recordstart = tval;
        a.recordops = operations;
    }
    safepoint(); // once the record's start says what an abandonment gives up
}

point *run(activation &a) {
    for (a.pc = a.program;; ++a.pc) {
        point *rec = a.pc;
        if (rec->flags == 0)
            return runend(a);
        if (watching || opstime || signalpending()) [[unlikely]]
            watchedstart(a, rec);
        else
            startrecord(a);
        const point *const from = a.sp;
        switch (act(a, rec)) {
        case outcome::next:
            checkleft(a, from, rec);
            lowerentry(a, a.sp);
            break;
        case outcome::error:
            return errorexit(a);
        case outcome::leave:
            return leave(a);
        case outcome::end:
            return runend(a);
        }
    }
}

// The calls in progress: what each holds until it is over, also when the
// input is abandoned in it.
struct callinprogress {
    point function;  // the popped FUNCTION point, with its references
    symtab *caller;  // the caller's scope
    symtab *entered; // the scope the callee runs in, when the call entered the function's table
    int64_t pushesbefore;
};
std::vector<callinprogress> calls = withroom<callinprogress>();

// Ends the calls from the given one on, innermost first.
void endcalls(size_t from) {
    while (calls.size() > from) {
        callinprogress &c = calls.back();
        if (c.entered) // back to the caller's scope, also from scopes an abandoned callee entered
            leavescopes(innermostscope(c.entered), c.caller, c.pushesbefore);
        dereferencepoint(&c.function);
        calls.pop_back();
    }
}

} // namespace

void abandoningat(point *top) {
    if (nestedtop && top > nestedtop)
        nestedtop = top;
}

namespace {

// ---- the top level and its recovery point ----------------------------------------

// An input abandoned in nested activations leaves the stack at the top
// level's own top; what they had pushed above it is released. Then the changes words had
// under way are undone, innermost first, on the stack as the top level has it.
void releaseabandoned(activation &top, size_t calling, size_t holding, size_t undoing) {
    if (processors > 1) {
        try {
            wait_for_coprocessors(nullptr, 0);
        } catch (const abandonedinput &) {
            // a slice of the abandoned input failed: its report is printed, and the input is over already
        }
    }
    endcalls(calling);
    releaseheld(holding);
    releasetextareas();
    if (nestedtop) {
        point *keep = nestedtop < top.sp ? nestedtop : top.sp;
        for (point *p = nestedtop; p > keep; --p)
            dereferenceslot(p);
        top.sp = keep;
        nestedtop = nullptr;
    }
    top.sp = undoabandoned(undoing, top.sp);
}

point *toplevel(const activation &entry) {
    activation top = entry;
    const size_t calling = calls.size();
    const size_t holding = holdmark();
    const size_t undoing = undomark();
    const size_t unstored = loosemark();
    const unsigned failures = storagefailures();
    const int base = steplevel;
    return recoverypoint(
        [&] {
            if (timing || performance || processor_performance) // the lines that measure the run
                prevtime = tval;
            return run(top);
        },
        [&](const abandonedinput &given) {
            steplevel = base; // also when the input left step units it enclosed
            recovering = true;
            droploose(unstored);
            releaseabandoned(top, calling, holding, undoing);
            top.scope = innermostscope(top.scope); // what abandoned nested activations entered goes too
            if (!endprocess && !given.printing)
                printf("\nException processing:...");
            point *result = errorexit(top, given.printing);
            if (storagefailures() != failures) // what the abandoned words gave back goes back further
                givebackstorage();
            recovering = false;
            return result;
        });
}

} // namespace

// The slot is left empty: a slot never names what it no longer owns, so that
// an abandonment before it is filled again cannot drop it twice.
outcome refuse(activation &a, int code, point *instr) {
    exception(code, &a.sp, instr);
    return outcome::error;
}

outcome nothingword(activation &, point *) { return outcome::next; }

outcome notprovided(activation &a, point *instr) { return refuse(a, 993, instr); }

void dereferenceslot(point *p) {
    if (!localaddress(p))
        dereferencepoint(p);
    *p = point{};
}

bool pushcopy(activation &a, point *p, point *instr) {
    if (!room(a, instr))
        return false;
    *++a.sp = *p;
    takerefs(a.sp);
    return true;
}

void discard(activation &a) {
    dereferenceslot(a.sp);
    a.sp--;
}

outcome callfunction(activation &a, point *instr) {
    if (opstime)
        a.recordstart = now(); // the call's own time counts from here
    point f = *a.sp;           // its references are held until the call is over
    *a.sp = point{};
    a.sp--;
    int arguments = f.arguments, locals = f.locals;
    if (arguments >= 0 && stackdepth(a) < arguments) {
        exception(800, &a.sp, instr);
        dereferencepoint(&f);
        return outcome::error;
    }
    if (locals > 0 && a.sp + locals > stacktop) {
        exception(806, &a.sp, instr);
        dereferencepoint(&f);
        return outcome::error;
    }
    point *frame = a.stackbottom, *bottom = a.stackbottom, *top = a.sp;
    if (locals > 0 || arguments >= 0) {
        frame = a.sp - (arguments > 0 ? arguments : 0) + 1;
        for (point *p = a.sp; p >= frame; --p)
            p[locals] = *p;
        for (int i = 0; i < locals; i++)
            frame[i] = unsetlocal();
        bottom = frame + locals;
        top = a.sp + locals;
        a.sp = frame - 1; // the arguments belong to the callee now
        lowerentry(a, a.sp);
    }
    nestedtop = top;
    auto *body = static_cast<point *>(f.data_pointer);
    point *functionend = f.elements >= 2 ? body + f.elements - 1 : nullptr;
    auto *own = functionend && functionend->rank == Rank::OPERATOR && functionend->opcode == Op::FUNCTIONEND
                    ? static_cast<symtab *>(functionend->link)
                    : nullptr;
    size_t call = calls.size();
    calls.push_back({f, a.scope, nullptr, a.scope->pushes});
    keeproom(calls);
    symtab *callee = a.scope;
    if (own && own->table)
        callee = calls[call].entered = pushtable(a.scope, own->table);
    calledheader = body;
    a.sp = machine(body + 1, callee, frame, bottom, top, a.quads, a.level + 1, a.cpu);
    endcalls(call);
    if (opstime)
        a.recordstart += duration; // the caller's time excludes the callee's
    return outcome::next;
}

namespace {

// Nested activations (function calls, executed texts) are bounded in number,
// since each executed text keeps a translation area, and by the C stack, half
// of which stays for the work of the deepest level. A deeper one abandons the
// input as if its storage could not be had.
constexpr int ACTIVATIONLEVELS = 4096;

void checkdepth(int level) {
    if (level == 0 && steplevel == 0)
        return;
    if (level + steplevel > ACTIVATIONLEVELS)
        exceptionjump(27);
    if (maxstackmem != 0 && stackused() > maxstackmem / 2) {
        stackexhausted = true;
        exceptionjump(27);
    }
}

} // namespace

point *machine(point *program, symtab *scope, point *frame, point *stackbottom, point *sp, point *quadblock, int level,
               int cpu) {
    // Taken before anything can abandon the input: a header left behind by a
    // call that never started would be marked by the next input's top level,
    // long after its function may have gone.
    point *header = calledheader;
    calledheader = nullptr;
    checkdepth(level);
    if (clocked(level))
        tval = now();
    activation a{};
    a.program = program;
    a.scope = a.entryscope = scope;
    a.entrypushes = scope->pushes;
    a.frame = frame;
    a.stackbottom = stackbottom;
    a.sp = a.entrysp = sp;
    a.quads = quadblock;
    a.level = level;
    a.cpu = cpu;
    a.header = header;
    a.checkstate = -1;
    a.entrytime = tval;
    point *result = level == 0 ? toplevel(a) : run(a);
    if (level > 0)
        nestedtop = result;
    return result;
}

activation nestedactivation(const activation &caller, point *header) {
    activation a{};
    a.program = header + 1;
    a.quads = caller.quads;
    a.level = caller.level + 1;
    a.cpu = caller.cpu;
    a.header = header;
    return a;
}

void runpasses(activation &a, activation &caller, point *bottom, int64_t n) {
    if (n > 0 && !a.pc) // later passes run at the first one's depth
        checkdepth(a.level);
    for (int64_t i = 0; i < n; i++) {
        if (opstime)
            tval = now();
        a.scope = a.entryscope = caller.scope;
        a.entrypushes = a.scope->pushes;
        a.frame = a.stackbottom = bottom;
        a.sp = caller.sp;
        a.checkstate = -1;
        a.tracelocal = a.steplocal = false;
        a.entrytime = tval;
        caller.sp = nestedtop = run(a);
        if (opstime)
            caller.recordstart += duration;
    }
}

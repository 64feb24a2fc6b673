// Control words: they decide what runs next and how often, take decisions on
// truth values, move within the instruction sequence and deal with time.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "arraywords.h"
#include "coprocessor.h"
#include "exception.h"
#include "fill.h"
#include "globals.h"
#include "machinewords.h"
#include "mathroutines.h"
#include "opcodenames.h"
#include "symtab.h"
#include "toaddr.h"
#include "trace.h"

namespace {

bool oneelement(const point *p) { return (p->flags & (ISSCALAR | ISONEELEMENT)) && p->data_pointer; }

point *bodyof(const point *f) { return static_cast<point *>(f->data_pointer); }

// Takes the top point off the stack; its references go with it.
point pop(activation &a) {
    point p = *a.sp;
    *a.sp-- = point{};
    return p;
}

// A degree of truth strictly between 0 and 1 decided by chance.
bool bychance(double d) {
    double r;
    do
        r = static_cast<double>(PRNGS(&prngs_seed)) / 2147483647.0;
    while (r == d);
    return r < d;
}

// A real clamped to [0, 1]; a degree that is no number counts as false.
double clamped(double d) { return std::isnan(d) ? 0 : d < 0 ? 0 : d > 1 ? 1 : d; }

std::vector<std::unique_ptr<point[]>> areas;

void dropabandoned(point *area) {
    if (area[0].flags != 0) {
        cleanup(area);
        area[0] = point{};
    }
}

// Runs a nested activation on the working stack from `bottom` up and keeps its
// duration out of the running record's time. The nested run's frame starts at
// its bottom: leaving it, also by an error, must never drop the caller's locals.
void nested(activation &a, point *program, point *bottom, point *header) {
    calledheader = header;
    a.sp = machine(program, a.scope, bottom, bottom, a.sp, a.quads, a.level + 1, a.cpu);
    if (opstime)
        a.recordstart += duration;
}

// The characters of a text value followed by " .", one unit after another.
void executetext(activation &a) {
    const uint32_t length = a.sp->data_pointer ? a.sp->elements : 0;
    // A counted block, held so that an input abandoned in the executed text
    // releases it; had before the text leaves the stack.
    auto *source = static_cast<char *>(newblock(size_t{length} + 3));
    const size_t hold = holdblock(source);
    point text = pop(a);
    for (uint32_t i = 0; i < length; i++)
        source[i] = elems(&text)[i].value.ascii;
    memcpy(source + length, " .", 3);
    dereferenceslot(&text);
    point *area = translationarea(a.level);
    const char *cursor = source;
    const char *end = cursor + length + 2;
    while (cursor < end && *cursor) {
        const char *before = cursor;
        int64_t records = programunit(area, a.scope, a.quads, nullptr, &cursor, 0);
        if (records != 0) {
            symtab *caller = a.scope;
            const int64_t pushes = caller->pushes;
            a.scope = unitscope();
            nested(a, area, a.stackbottom, nullptr);
            cleanup(area);
            area[0] = point{};
            a.scope = leavescopes(a.scope, caller, pushes);
        }
        if (cursor <= before)
            break;
    }
    releaseheld(hold);
}

bool istext(const point *p) {
    return !(p->flags & (COMPLEXED | STRUCTURED)) && (p->flags & HASASCII) && (p->rank == 0 || p->rank == 1);
}

// ---- RESULT and REEVALUATE -------------------------------------------------

// The key of a remembered result: the arguments' keys, lowest first, then the
// function's own, behind a mark that no address key has, so that no name a
// program binds is a remembered result.
char *resultkey(point *function, point *arguments, int count) {
    int64_t size = 256;
    auto *key = static_cast<char *>(newblock(static_cast<size_t>(size)));
    const size_t mark = loose(key);
    int64_t at = 2;
    key[0] = 1; // the byte an address key has only before "@" or "A"
    key[1] = 'R';
    for (int i = 0; i < count; i++)
        at = resultkey1(arguments + i, &key, &size, at);
    at = resultkey1(function, &key, &size, at);
    key = static_cast<char *>(Reallocate(key, static_cast<size_t>(at + 1)));
    stored(mark);
    return key;
}

entry *remembered(activation &a, char *key) { return enterhash(a.scope->bottom->table, key); }

void forgetresult(activation &a, char *key) {
    if (entry *e = checkhash(a.scope->bottom->table, key))
        forgethash(e);
}

// Calls F (on top) and remembers what it leaves under the key.
outcome evaluate(activation &a, point *instr, char *key, int arguments) {
    point function = *a.sp; // its header is marked after the call
    referencepoint(&function);
    const size_t mark = holdpoint(function);
    point *body = bodyof(&function);
    point *base = a.sp - 1 - arguments;
    outcome o = callfunction(a, instr);
    if (o == outcome::next) {
        long left = a.sp - base;
        if (left != 1) {
            forgetresult(a, key);
            markheader(body, GLOBALCHANGE);
        } else if (localaddress(a.sp)) { // names a slot of the ended call
            forgetresult(a, key);
        } else if (a.sp->flags & ISPROBABLE) {
            forgetresult(a, key);
            markheader(body, ISPROBABLE);
        } else if (entry *e = remembered(a, key)) {
            dereferenceslot(e->value);
            *e->value = *a.sp;
            referencepoint(e->value);
        }
    }
    releaseheld(mark);
    return o;
}

} // namespace

// One translation area per nesting level, counted from the outermost
// activation. An area whose run was abandoned still holds its records: they are dropped before the area is used again,
// or when the top level that recovers lies below it.
point *translationarea(int level) {
    const auto at = static_cast<size_t>(steplevel + level);
    if (areas.size() <= at)
        areas.resize(at + 1);
    auto &area = areas[at];
    if (!area)
        area = std::make_unique<point[]>(PROGRAMRECORDS);
    dropabandoned(area.get());
    return area.get();
}

int64_t programunit(point *area, symtab *scope, point *quadblock, FILE *stream, const char **text, int mode) {
    readingsignals();
    const int64_t records = fill(area, scope, quadblock, stream, text, mode);
    runningsignals();
    if (records == 0 && unitfaulted())
        abandon(); // reported: its 27 or signal was printed
    return records;
}

void releasetextareas() {
    for (size_t at = static_cast<size_t>(steplevel); at < areas.size(); at++)
        if (areas[at])
            dropabandoned(areas[at].get());
}

sleeptime sleepspan(double d) {
    if (!(d > 0))
        return {0, 0};
    if (d >= 4294967296.0)
        return {UINT32_MAX, 0};
    auto whole = static_cast<uint32_t>(d);
    auto micro = static_cast<uint32_t>((d - whole) * 1000000.0);
    return {whole, micro < 1000000 ? micro : 999999};
}

outcome executetop(activation &a, point *instr) {
    if (a.sp->rank == Rank::FUNCTION)
        return callfunction(a, instr);
    if (istext(a.sp)) {
        executetext(a);
        return outcome::next;
    }
    return refuse(a, 995, instr);
}

outcome executeword(activation &a, point *instr) { return executetop(a, instr); }

outcome timeword(activation &a, point *instr) {
    timeval t;
    gettimeofday(&t, nullptr);
    tval = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1000000.0;
    point p = newscalar(ET::REAL, Form::TIME, HASREAL);
    elems(&p)->value.real = tval / 86400.0 + 2440587.5;
    return pushpoint(a, p, instr) ? outcome::next : outcome::error;
}

outcome sleepword(activation &a, point *instr) {
    if (!oneelement(a.sp) || !(a.sp->flags & (HASINTEGER | HASREAL)))
        return outcome::next;
    const element &e = elems(a.sp)[0];
    bool real = e.element_type == ET::REAL;
    if (!real && e.element_type != ET::INTEGER)
        return outcome::next;
    if (real ? e.value.real < 0 : e.value.integer < 0) {
        return refuse(a, 949, instr);
    }
    sleeptime span = real ? sleepspan(e.value.real) : sleeptime{static_cast<uint32_t>(e.value.integer), 0};
    timespec left{static_cast<time_t>(span.seconds), static_cast<long>(span.microseconds) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR)
        takesignal(); // an interrupt ends the sleep with its argument on the stack
    discard(a);
    return outcome::next;
}

outcome waitword(activation &, point *) {
    fprintf(stderr, "\nWaiting... press ENTER to continue: ");
    readchar(stdin);
    return outcome::next;
}

namespace {

// The counter a pass pushes, which LOOP holds as its newest held point. A
// value of the last pass that still holds it keeps its count: the pass then
// has a fresh one.
void nextcount(point &counter, int64_t i) {
    if (refr(counter.data_pointer) != 1) {
        point fresh = newscalar(ET::INTEGER, Form::NUMBER, HASINTEGER);
        point kept = unholdpoint();
        holdpoint(fresh);
        dereferencepoint(&kept);
        counter = fresh;
    }
    elems(&counter)->value.integer = i;
}

// The passes of LOOP, and of REPEAT with arguments or locals, each after the
// checks that it may run.
outcome eachpass(activation &a, point *instr, activation &inner, int64_t n, const point &f, point &counter) {
    const bool repeat = instr->modifier == Op::DISCARD;
    const int arguments = f.arguments;
    outcome o = outcome::next;
    for (int64_t i = 1; i <= n && o == outcome::next; i++) {
        nextcount(counter, i);
        if (f.locals != 0) {
            exception(988, &a.sp, instr);
            o = outcome::error;
        } else if (arguments > 0 && stackdepth(a) < arguments - 1) {
            exception(800, &a.sp, instr);
            o = outcome::error;
        } else if (repeat) {
            runpasses(inner, a, a.stackbottom, 1);
        } else if (arguments < 0) {
            exception(979, &a.sp, instr);
            o = outcome::error;
        } else {
            point *before = a.sp;
            if (arguments > 0 && !pushcopy(a, &counter, instr)) {
                o = outcome::error;
                break;
            }
            point *window = a.sp - arguments + 1;
            runpasses(inner, a, window, 1);
            if (a.sp != before) {
                exception(978, &a.sp, instr);
                o = outcome::error;
            }
        }
    }
    return o;
}

} // namespace

outcome loopword(activation &a, point *instr) {
    if (a.sp->rank != Rank::FUNCTION) {
        return refuse(a, 976, instr);
    }
    point *count = a.sp - 1;
    if (count->rank != Rank::SCALAR || !count->data_pointer || elems(count)->element_type != ET::INTEGER ||
        elems(count)->value.integer < 0) {
        return refuse(a, 977, instr);
    }
    const int64_t n = elems(count)->value.integer;
    point counter = newscalar(ET::INTEGER, Form::NUMBER, HASINTEGER); // had before the function leaves the stack
    point f = pop(a);
    const size_t mark = holdpoint(f);
    holdpoint(counter);
    discard(a); // the count
    point *body = bodyof(&f);
    outcome o = outcome::next;
    activation inner = nestedactivation(a, body);
    // a REPEAT body that names no arguments or locals has nothing to check between passes
    if (instr->modifier == Op::DISCARD && f.arguments <= 0 && f.locals == 0)
        runpasses(inner, a, a.stackbottom, n);
    else
        o = eachpass(a, instr, inner, n, f, counter);
    releaseheld(mark);
    operations += static_cast<double>(n);
    return o;
}

outcome resultword(activation &a, point *instr) {
    if (a.sp->rank != Rank::FUNCTION) {
        return refuse(a, 975, instr);
    }
    point *body = bodyof(a.sp);
    const int arguments = a.sp->arguments;
    if (!body || (body->flags & (ISPROBABLE | INOUT)) || arguments < 0)
        return callfunction(a, instr);
    if (stackdepth(a) - 1 < arguments) {
        return refuse(a, 800, instr);
    }
    point *args = a.sp - arguments;
    for (int i = 0; i < arguments; i++)
        args[i].flags &= ~ISPROBABLE;
    char *key = resultkey(a.sp, args, arguments);
    const size_t hold = holdblock(key);
    entry *e = remembered(a, key);
    outcome o = outcome::next;
    if (!e || e->value->flags == 0 || instr->opcode == Op::REEVALUATE) {
        o = evaluate(a, instr, key, arguments);
    } else {
        point value = *e->value;
        referencepoint(&value);
        for (int i = 0; i <= arguments; i++)
            discard(a); // the function and its arguments
        pushpoint(a, value, instr);
    }
    releaseheld(hold);
    return o;
}

outcome ifword(activation &a, point *instr) {
    point t = a.sp[-1];
    a.sp[-1] = *a.sp;
    *a.sp = t;
    const point *condition = a.sp;
    if (!oneelement(condition)) {
        return refuse(a, 801, instr);
    }
    const element &e = elems(condition)[0];
    bool yes;
    if (e.element_type == ET::INTEGER) {
        yes = e.value.integer > 0;
    } else if (e.element_type == ET::REAL) {
        double d = clamped(e.value.real);
        yes = d >= 1 || (d > 0 && bychance(d));
    } else {
        return refuse(a, 802, instr);
    }
    discard(a);
    if (!yes) {
        dereferenceslot(a.sp);
        *a.sp = emptyvector();
        a.sp->depth = 1;
    }
    return outcome::next;
}

outcome checkword(activation &a, point *instr) {
    const point *p = a.sp;
    double d;
    if (!oneelement(p)) {
        d = p->flags == ISEMPTY ? 0 : 1;
    } else {
        const element &e = elems(p)[0];
        switch (e.element_type) {
        case ET::INTEGER:
            d = e.value.integer > 0 ? 1 : 0;
            break;
        case ET::REAL:
            d = clamped(e.value.real);
            break;
        case ET::COMPLEX:
            d = clamped(1 - contradict_c(&e));
            break;
        case ET::QUATERNION:
            d = clamped(1 - contradict_q(&e));
            break;
        case ET::OCTONION:
            d = clamped(1 - contradict_o(&e));
            break;
        default:
            return refuse(a, 804, instr);
        }
    }
    if (d > 0 && d < 1) {
        markheader(a.header, ISPROBABLE);
        a.checkstate = bychance(d) ? 1 : 0;
    } else {
        a.checkstate = d >= 1 ? 1 : 0;
    }
    discard(a);
    return outcome::next;
}

outcome jumpword(activation &a, point *instr) {
    const point *p = a.sp;
    if ((p->flags & ISVECTOR) && (p->flags & ISEMPTY)) {
        discard(a);
        return outcome::next;
    }
    bool first = p->rank == 0 || (p->rank > 0 && p->shape_pointer && p->shape_pointer[0].value.integer > 0);
    const element *e = first && p->data_pointer ? elems(p) : nullptr;
    int64_t n = e && e->element_type == ET::INTEGER ? e->value.integer : -1;
    int64_t length = 0;
    while (a.program[length].flags != 0)
        length++;
    if (n < 0 || n > length + 1) { // never beyond the sequence's END record
        return refuse(a, 138, instr);
    }
    discard(a);
    if (n == 0)
        return outcome::leave;
    a.pc = a.program + (n - 2); // the run loop advances to the n-th record
    return outcome::next;
}

outcome yieldword(activation &a, point *instr) {
    if (stackdepth(a) < 1 || a.sp->rank != Rank::FUNCTION) {
        return refuse(a, stackdepth(a) < 1 ? 800 : 950, instr);
    }
    point *f = a.sp;
    point old = *f;
    f->data_pointer = copyfun(f);
    reference(old.link);
    reference(old.name);
    dereferencepoint(&old);
    // The snapshot is a plain image of the frame: nothing reads it back, so it
    // holds no references.
    const long p = a.sp - a.frame + 1;
    auto *snapshot = static_cast<point *>(newblock(static_cast<size_t>(p + 1) * sizeof(point)));
    auto *tag = reinterpret_cast<unsigned char *>(snapshot);
    const int32_t fields[] = {Op::YIELD, static_cast<int32_t>(a.pc - a.program), static_cast<int32_t>(p - 1),
                              static_cast<int32_t>(a.stackbottom - a.frame),
                              static_cast<int32_t>(a.stackbottom - a.frame)};
    memcpy(tag, &fields[0], sizeof(int32_t));
    memcpy(tag + 8, &a.frame, sizeof(point *));
    memcpy(tag + 16, &instr, sizeof(point *));
    memcpy(tag + 24, &fields[1], 4 * sizeof(int32_t));
    memcpy(static_cast<void *>(snapshot + 1), a.frame, static_cast<size_t>(p) * sizeof(point));
    point *header = bodyof(f);
    release(header->link); // the copy's hold on the old header's link
    header->link = snapshot;
    return outcome::leave;
}

// The call and the return are one word: a skipped YIELDTO neither calls nor returns.
outcome yieldtoword(activation &a, point *instr) {
    if (a.sp->rank != Rank::FUNCTION) {
        return refuse(a, 950, instr);
    }
    return callfunction(a, instr) == outcome::error ? outcome::error : outcome::leave;
}

outcome returnword(activation &, point *) { return outcome::leave; } // RETURN and FUNCTIONEND

outcome noopword(activation &, point *instr) {
    if (instr->data_pointer)
        operators--; // a comment is not counted
    else
        operations += 1;
    return outcome::next;
}

outcome endprocessword(activation &a, point *instr) {
    if (a.level > 0)
        return outcome::end;
    if (steplevel == 0) // typed at the step prompt it ends only the inspection
        endcoprocessors();
    exception(999, &a.sp, instr); // ends the run through the recovery point
    return outcome::end;
}

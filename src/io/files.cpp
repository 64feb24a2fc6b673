// Files: the words that read, run, write and save files, and the file values
// of OPEN with CLOSE and REWIND.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

#include "disass.h"
#include "exception.h"
#include "fill.h"
#include "files.h"
#include "globals.h"
#include "machinewords.h"
#include "opcodenames.h"
#include "savedfile.h"
#include "symtab.h"

namespace {

// The codes a word reports for a name that is no character data, for one of
// rank above 1, and for a file it cannot open.
struct namecodes {
    int character, rank, open;
};
constexpr namecodes READCODES{701, 702, 710};
constexpr namecodes WRITECODES{703, 704, 711};
constexpr namecodes SAVECODES{708, 709, 713};
constexpr namecodes LOADCODES{715, 716, 714};
constexpr namecodes DUMPCODES{721, 722, 723};
constexpr namecodes REMEMBERCODES{724, 725, 726};
constexpr namecodes OPENCODES{706, 707, 712};

// The file name a point holds as a counted string (loose, so that an input
// abandoned while it is used releases it), or the code of what is wrong with it. Every
// element must be a character: a name is never made of the bytes of pointers,
// nor does a zero byte end it short of what the program named.
struct filename {
    char *text;
    size_t mark;
};

void forget(filename &name);

int nameof(const point *p, const namecodes &codes, filename &name) {
    name = {};
    if (!(p->flags & HASASCII) || (p->flags & (COMPLEXED | STRUCTURED)))
        return codes.character;
    if (p->rank < 0 || p->rank > 1)
        return codes.rank;
    uint32_t n = 0;
    const element *e = p->data_pointer && !(p->flags & ISEMPTY) ? elems(p) : nullptr;
    for (; e && n < p->elements; n++) {
        if (e[n].element_type != ET::ASCII || e[n].value.ascii == 0)
            return codes.character;
    }
    name.text = static_cast<char *>(newblock(size_t{n} + 1));
    name.mark = loose(name.text);
    for (uint32_t i = 0; i < n; i++)
        name.text[i] = e[i].value.ascii;
    return 0;
}

void forget(filename &name) {
    if (name.text) {
        stored(name.mark);
        releasefield(name.text);
    }
    name = {};
}

bool emptyname(const point *p) { return p->flags & ISEMPTY; }

// The code a word reports for a name it could not open: the access check's,
// or its own.
int openfailure(int code, const namecodes &codes) { return code == ACCESSREFUSED ? code : codes.open; }

// Opens the file a point names (and hands the counted name over when asked);
// returns the code of what is wrong, or 0.
int opennamed(const point *p, const namecodes &codes, const char *mode, FILE *&f, char **name = nullptr) {
    filename text;
    int code = nameof(p, codes, text);
    if (!code)
        if (int failed = openbyname(text.text, mode, f))
            code = openfailure(failed, codes);
    if (f && name) {
        reference(text.text);
        *name = text.text;
    }
    forget(text);
    return code;
}

// Checks and opens the name on top for a word that opens its file itself; an
// error is reported and ends the activation, the name left on the stack.
FILE *opentop(activation &a, point *instr, const namecodes &codes, const char *mode) {
    FILE *f = nullptr;
    if (int code = opennamed(a.sp, codes, mode, f))
        exception(code, &a.sp, instr);
    return f;
}

// The file element a value holds: its first element, followed through
// nested values; null when there is none.
element *fileof(point *p) {
    while (p && (p->flags & HASFILE) && p->data_pointer) {
        element *e = elems(p);
        if (e->element_type == ET::FILE)
            return e;
        if (e->element_type != ET::SUBARRAY)
            return nullptr;
        p = e->value.subarray;
    }
    return nullptr;
}

// A write or close that failed after the open.
outcome writefailed(activation &a, point *instr) { return refuse(a, 103, instr); }

// How a word replaces a file: its codes; whether it writes a saved state,
// which begins with the mark; whether an empty name writes to standard
// output; whether a name or open error abandons the input (the words that
// open through openfile) rather than end the activation.
struct replacing {
    namecodes codes;
    bool marked;
    bool toout;
    bool abandons;
};
constexpr replacing SAVING{SAVECODES, true, false, false};
constexpr replacing REMEMBERING{REMEMBERCODES, true, false, false};
constexpr replacing DUMPING{DUMPCODES, true, true, false};
constexpr replacing WRITING{WRITECODES, false, true, false};
constexpr replacing TEXTWRITING{OPENCODES, false, false, true};

outcome refused(activation &a, point *instr, const replacing &how, int code) {
    if (how.abandons)
        abandoninput(code, &a.sp, instr);
    return refuse(a, code, instr);
}

// The words that replace a file: the name on top is checked, dropped, and
// what `write` writes replaces the file, or leaves it as it was.
template <class Write> outcome replacefile(activation &a, point *instr, const replacing &how, Write write) {
    filename name;
    if (int code = nameof(a.sp, how.codes, name))
        return refused(a, instr, how, code);
    if (how.toout && emptyname(a.sp)) {
        forget(name);
        discard(a);
        write(stdout);
        fflush(stdout);
        return outcome::next;
    }
    replacement r;
    const int failed = openreplacement(r, name.text, how.marked);
    forget(name);
    if (failed)
        return refused(a, instr, how, openfailure(failed, how.codes));
    discard(a);
    write(r.stream);
    return closereplacement(r) ? outcome::next : writefailed(a, instr);
}

void printvalue(FILE *f, point *p, textform form) {
    print(f, form, "", p);
    operations += p->elements;
}

// What a word reads a file as: any text (TEXTREAD); a program, in which a
// saved state must be whole, and of which an empty file runs nothing (READ);
// a saved state, of which an empty file is one cut short (LOAD).
enum class readas { text, program, state };

// Opens the file named on top and reads it whole; an error is reported and
// ends the activation, the name left on the stack: the word's own codes, and
// 105 for a read that failed or for a saved state that is cut short or
// changed.
bool readtop(activation &a, point *instr, const namecodes &codes, readas as, filetext &t) {
    FILE *f = opentop(a, instr, codes, "r");
    if (!f)
        return false;
    ownstream s = holdstream(f);
    if (!readclose(s, t)) {
        exception(105, &a.sp, instr);
        return false;
    }
    const bool saved = as == readas::state || (as == readas::program && t.length > 0);
    if (saved && savedbroken(t.bytes, t.length)) {
        forgettext(t);
        exception(105, &a.sp, instr);
        return false;
    }
    return true;
}

// ---- LOAD's new state, made apart ---------------------------------------------

// A fresh table of the kind of `table`, and the exchange of what two such
// tables hold: the buckets hold the entries themselves, and no record names
// an entry, only its name and value.
entry **tablelike(entry **table) { return buckets(table)[0].marker == 4 ? makesmallhashtab() : makehashtab(); }

void exchangetables(entry **a, entry **b) {
    const int n = buckets(a)[0].marker == 4 ? SMALLTABLE : LARGETABLE;
    for (int i = 0; i < n; i++)
        std::swap(buckets(a)[i], buckets(b)[i]);
}

// What LOAD keeps aside while the file runs: the activation's points as they
// were (the name on top) and what the current table held.
struct aside {
    int level;
    point *bottom; // where the points stood
    point *points; // a counted block of `count` points
    int64_t count;
    entry **table; // the current table (null: none), and the fresh one that
    entry **names; // holds what it held
};

// The file's names go and the old ones come back; so do the old points in
// place of the new ones up to `top`, the top their owner keeps: all of them
// when `whole`, otherwise those below it (an abandoned activation's others
// go with it). Returns the top it leaves.
point *putback(aside &s, point *top, bool whole) {
    if (s.table) {
        hashwipe(s.table);
        exchangetables(s.table, s.names);
    }
    for (point *p = top; p >= s.bottom; --p)
        dereferenceslot(p);
    const int64_t room = top - s.bottom + 1;
    const int64_t back = whole ? s.count : std::clamp<int64_t>(room, 0, s.count);
    for (int64_t i = 0; i < s.count; i++)
        if (i < back)
            s.bottom[i] = s.points[i];
        else
            dereferenceslot(&s.points[i]);
    s.count = 0;
    return whole || room >= back ? s.bottom + back - 1 : top;
}

void dropaside(aside *s) {
    for (int64_t i = 0; i < s->count; i++)
        dereferenceslot(&s->points[i]);
    releasefield(s->points);
    if (s->names) {
        hashwipe(s->names);
        releasetable(s->names);
    }
    releasefield(s);
}

// The input is abandoned in the LOAD. At the top level the loading activation is the
// top level's own, which gets its points back; an activation below it keeps
// only what the top level keeps of its stack.
point *undoload(void *state, point *top) {
    auto *s = static_cast<aside *>(state);
    top = putback(*s, top, s->level == 0);
    dropaside(s);
    return top;
}

// Moves the activation's points and the current table's names aside; had
// whole before anything changes.
size_t setaside(activation &a) {
    auto *s = static_cast<aside *>(newblock(sizeof(aside)));
    const size_t mark = loose(s);
    s->level = a.level;
    s->bottom = a.stackbottom;
    s->count = stackdepth(a);
    s->points = static_cast<point *>(newblock(static_cast<size_t>(s->count) * sizeof(point)));
    loose(s->points);
    s->table = a.scope->table;
    s->names = s->table ? tablelike(s->table) : nullptr;
    stored(mark);
    const size_t hold = holdundo(undoload, s);
    for (int64_t i = 0; i < s->count; i++) {
        s->points[i] = a.stackbottom[i];
        a.stackbottom[i] = point{};
    }
    a.sp = a.stackbottom - 1;
    if (s->table)
        exchangetables(s->table, s->names);
    return hold;
}

// The file ran whole: the old state goes; otherwise the new one does.
void endload(activation &a, size_t hold, bool whole) {
    auto *s = static_cast<aside *>(unholdundo(hold));
    if (!whole)
        a.sp = putback(*s, a.sp, true);
    dropaside(s);
}

} // namespace

// ---- file routines -----------------------------------------------------------

FILE *openstream(const char *name, const char *mode) {
    FILE *f = nullptr;
    waitonfile([&] {
        f = name ? fopen(name, mode) : tmpfile();
        return f || errno != EINTR;
    });
    if (!f && errno == ENOMEM)
        nostorage();
    return f;
}

namespace {

// The open(2) flags of the modes of fopen that the words use on the files a
// program names.
struct openmode {
    const char *mode;
    int flags;
};
constexpr openmode OPENMODES[] = {
    {"r", O_RDONLY},
    {"a", O_WRONLY | O_CREAT | O_APPEND},
    {"r+b", O_RDWR},
};

int flagsof(const char *mode) {
    for (const openmode &m : OPENMODES)
        if (!strcmp(m.mode, mode))
            return m.flags;
    return O_RDONLY;
}

} // namespace

int openbyname(const char *name, const char *mode, FILE *&f) {
    f = nullptr;
    char *path;
    if (int code = placeof(name, false, path))
        return code;
    const size_t mark = loose(path);
    int fd = -1;
    waitonfile([&] {
        fd = openpath(path, flagsof(mode));
        return fd >= 0 || errno != EINTR;
    });
    stored(mark);
    releasefield(path);
    f = fd >= 0 ? fdopen(fd, mode) : nullptr;
    if (!f && fd >= 0) {
        const int failure = errno;
        close(fd);
        errno = failure;
    }
    if (!f && errno == ENOMEM)
        nostorage();
    return f ? 0 : -1;
}

FILE *openfile(point *instr, point **sp, const char *mode, char **name) {
    FILE *f = nullptr;
    if (int code = opennamed(*sp, OPENCODES, mode, f, name))
        abandoninput(code, sp, instr);
    return f;
}

void closefile(point **p, point *instr) {
    element *e = fileof(*p);
    if (!e)
        abandoninput(727, p, instr);
    if (FILE *&f = e->value.file.stream->file) { // every copy shares the record: closed once
        fclose(f);
        f = nullptr;
    }
}

void rewindfile(point **p, point *instr) {
    element *e = fileof(*p);
    if (!e || !e->value.file.stream->file) // a closed stream is never used again
        abandoninput(728, p, instr);
    rewind(e->value.file.stream->file);
}

point filevalue(element *e, char *name, filestream *stream, point *parameter, uint16_t attributes) {
    e->element_type = ET::FILE;
    e->form = Form::BINARY;
    e->attributes = NAMED | attributes;
    e->name = name;
    e->value.file = {stream, nullptr, parameter};
    point p = summation;
    p.rank = Rank::SCALAR;
    p.flags = HASFILE | ISSCALAR;
    p.elements = 1;
    p.data_pointer = e;
    return p;
}

ownstream holdstream(FILE *stream) { return {stream, holdfile(stream)}; }

FILE *unholdstream(ownstream &s) { return unholdfile(s.mark); }

bool readclose(ownstream &s, filetext &t) {
    constexpr size_t PIECE = 65536;
    auto *text = static_cast<char *>(newrawblock(PIECE + 1));
    const size_t mark = loose(text);
    size_t length = 0;
    bool failed = false, ended = false;
    while (!ended) {
        if (header(text)->size - 1 - length < PIECE / 2) {
            char *old = text;
            text = static_cast<char *>(Extend(text, length + PIECE + 1));
            moved(old, text);
        }
        waitonfile([&] {
            length += fread(text + length, 1, header(text)->size - 1 - length, s.stream);
            if (ferror(s.stream) && errno == EINTR) { // what came before the signal is kept
                clearerr(s.stream);
                return false;
            }
            failed = ferror(s.stream);
            ended = failed || feof(s.stream);
            return true;
        });
    }
    fclose(unholdstream(s));
    stored(mark);
    if (failed) {
        releasefield(text);
        t = {};
        return false;
    }
    text[length] = 0;
    t = {text, length, holdblock(text)};
    return true;
}

void forgettext(filetext &t) {
    if (t.bytes)
        releaseheld(t.hold);
    t = {};
}

namespace {

// A unit's records go, and the scopes it entered.
void dropunit(activation &a, point *area, symtab *caller, int64_t pushes) {
    cleanup(area);
    area[0] = point{};
    a.scope = leavescopes(a.scope, caller, pushes);
}

} // namespace

// A saved state holds values, addresses and bindings, none of them run on a
// condition: the marks ?Y and ?N that earlier versions wrote after a value
// set through a marked word are dropped, so that such a file loads.
void unmarkvalues(point *area) {
    for (point *r = area; r->flags != 0; r++)
        if (r->rank >= Rank::SCALAR)
            r->flags &= ~(CONDITIONAL | YES);
}

bool runtext(activation &a, const char *text, bool whole) {
    const char *cursor = text;
    const bool saved = savedstate(text, strlen(text));
    for (;;) {
        const long errors = errorsreported;
        point *area = translationarea(a.level);
        symtab *caller = a.scope;
        const int64_t pushes = caller->pushes;
        int64_t records = programunit(area, a.scope, a.quads, nullptr, &cursor, 0);
        if (records != 0)
            a.scope = unitscope();
        if (records != 0 && saved)
            unmarkvalues(area);
        if (whole && errorsreported != errors) { // its translation failed: not run
            if (records != 0)
                dropunit(a, area, caller, pushes);
            return false;
        }
        if (records == 0) { // abandoned (BREAK) or refused: not run
            if (endofinputreached())
                return true;
            continue;
        }
        const bool last = area[0].rank == Rank::OPERATOR && area[0].opcode == Op::ENDPROCESS;
        if (!last) {
            calledheader = nullptr;
            // The unit's frame starts at the bottom, as for an executed text:
            // its leaving must never drop the caller's locals.
            a.sp = machine(area, a.scope, a.stackbottom, a.stackbottom, a.sp, a.quads, a.level + 1, a.cpu);
            if (opstime)
                a.recordstart += duration;
        }
        dropunit(a, area, caller, pushes);
        if (last)
            return true;
        if (whole && errorsreported != errors)
            return false;
    }
}

// ---- the words -----------------------------------------------------------------

outcome readword(activation &a, point *instr) {
    filetext t;
    if (!readtop(a, instr, READCODES, readas::program, t))
        return outcome::error;
    discard(a);
    runtext(a, t.bytes, false);
    forgettext(t);
    return outcome::next;
}

outcome textreadword(activation &a, point *instr) {
    filetext t;
    if (!readtop(a, instr, READCODES, readas::text, t))
        return outcome::error;
    point text = textvalue(t.bytes, t.length);
    dereferenceslot(a.sp);
    *a.sp = text;
    forgettext(t);
    return outcome::next;
}

// The new stack and names are made apart from the old ones, which stay until
// the whole file has run without an error; otherwise they come back as they
// were, the name on top.
outcome loadword(activation &a, point *instr) {
    filetext t;
    if (!readtop(a, instr, LOADCODES, readas::state, t))
        return outcome::error;
    const size_t hold = setaside(a);
    const bool whole = runtext(a, t.bytes, true);
    endload(a, hold, whole);
    forgettext(t);
    if (whole)
        return outcome::next;
    return refuse(a, 105, instr);
}

outcome saveword(activation &a, point *instr) {
    return replacefile(a, instr, SAVING, [&](FILE *f) {
        remember(f, a.scope);
        dumpstack(f, a.frame, a.sp);
        rememberquads(f, a.quads);
    });
}

outcome rememberword(activation &a, point *instr) {
    return replacefile(a, instr, REMEMBERING, [&](FILE *f) {
        remember(f, a.scope);
        rememberquads(f, a.quads);
    });
}

outcome dumpstackword(activation &a, point *instr) {
    return replacefile(a, instr, DUMPING, [&](FILE *f) { dumpstack(f, a.frame, a.sp); });
}

outcome writeword(activation &a, point *instr) {
    return replacefile(a, instr, WRITING, [&](FILE *f) {
        printvalue(f, a.sp, textform::source);
        fputs("\n", f);
    });
}

// TEXTWRITE replaces its file; APPEND and TEXTAPPEND add to theirs, which a
// failed write leaves as it was.
outcome appendword(activation &a, point *instr) {
    const int op = instr->opcode;
    if (op == Op::TEXTWRITE)
        return replacefile(a, instr, TEXTWRITING, [&](FILE *f) { printvalue(f, a.sp, textform::listing); });
    appendfile *w = newappend();
    const size_t mark = loose(w);
    FILE *f = openfile(instr, &a.sp, "a", nullptr);
    beginappend(w, f);
    stored(mark);
    const size_t hold = holdappend(w);
    discard(a);
    printvalue(w->stream, a.sp, op == Op::APPEND ? textform::source : textform::listing);
    unholdfile(hold);
    return endappend(w, false) ? outcome::next : writefailed(a, instr);
}

outcome openword(activation &a, point *instr) {
    point *below = a.sp - 1;
    if (below->flags & HASFILE) {
        element *e = fileof(below);
        discard(a);
        if (!e) {
            return refuse(a, 712, instr);
        }
        FILE *&f = e->value.file.stream->file; // every copy sees the new stream
        if (f)
            fclose(f);
        f = nullptr;
        // the name is checked again: it may lead elsewhere now
        if (int failed = openbyname(e->name, "r+b", f))
            return refuse(a, openfailure(failed, OPENCODES), instr);
        return outcome::next;
    }
    // The value's storage is had before the file is opened: an open file is
    // never without its value.
    auto *parameter = static_cast<point *>(newblock(sizeof(point)));
    const size_t mark = loose(parameter);
    element *block = newelements(1);
    loose(block);
    auto *stream = static_cast<filestream *>(newblock(sizeof(filestream)));
    loose(stream);
    char *name = nullptr;
    stream->file = openfile(instr, &below, "r+b", &name);
    stored(mark);
    if (localaddress(a.sp)) { // a frame slot ends with its call: keep its value
        *parameter = *static_cast<point *>(a.sp->data_pointer);
        referencepoint(parameter);
    } else {
        *parameter = *a.sp;
    }
    *a.sp = point{};
    a.sp--;
    dereferenceslot(a.sp);
    *a.sp = filevalue(block, name, stream, parameter, instr->modifier == Op::SMALL ? RPREFIX : 0);
    return outcome::next;
}

outcome closeword(activation &a, point *instr) {
    closefile(&a.sp, instr);
    discard(a);
    return outcome::next;
}

outcome rewindword(activation &a, point *instr) {
    rewindfile(&a.sp, instr);
    discard(a);
    return outcome::next;
}

outcome streameditword(activation &a, point *instr) {
    int code = !(a.sp->flags & HASASCII) || (a.sp->flags & COMPLEXED) ? 205
               : a.sp->rank < 0 || a.sp->rank > 1                     ? 206
                                                                      : 0;
    if (code) {
        return refuse(a, code, instr);
    }
    return outcome::next;
}

// Files: the words that read, run, write and save files, the file values of
// OPEN with CLOSE and REWIND, and the check that keeps file names inside the
// current directory.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "disass.h"
#include "exception.h"
#include "fill.h"
#include "files.h"
#include "globals.h"
#include "machinewords.h"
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

// The file name a point holds, or the code of what is wrong with it. Every
// element must be a character: a name is never made of the bytes of pointers.
int nameof(const point *p, const namecodes &codes, std::string &name) {
    if (!(p->flags & HASASCII) || (p->flags & (COMPLEXED | STRUCTURED)))
        return codes.character;
    if (p->rank < 0 || p->rank > 1)
        return codes.rank;
    name.clear();
    if (p->data_pointer && !(p->flags & ISEMPTY)) {
        const element *e = elems(p);
        for (uint32_t i = 0; i < p->elements; i++) {
            if (e[i].element_type != ET::ASCII)
                return codes.character;
            if (e[i].value.ascii == 0) // the name ends where a C string would
                break;
            name.push_back(e[i].value.ascii);
        }
    }
    if (constraindirectories && !checkpath(name.c_str()))
        return 720;
    return 0;
}

bool emptyname(const point *p) { return p->flags & ISEMPTY; }

// Opens the file a point names (and copies the name when asked); returns the
// code of what is wrong, or 0. The name's text is gone when it returns, before
// a caller's error jump, which runs no destructor.
int opennamed(const point *p, const namecodes &codes, const char *mode, FILE *&f, char **name = nullptr) {
    std::string text;
    int code = nameof(p, codes, text);
    if (!code && !(f = fopen(text.c_str(), mode)))
        code = codes.open;
    if (f && name)
        *name = stringdup(text.c_str());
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

// Only the name check of a word that may also write to standard output.
bool checktop(activation &a, point *instr, const namecodes &codes) {
    std::string name;
    int code = nameof(a.sp, codes, name);
    if (code)
        exception(code, &a.sp, instr);
    return code == 0;
}

[[noreturn]] void abandon(int code, point **sp, point *instr) {
    exception(code, sp, instr);
    siglongjmp(error_jump, -1);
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

// Writes the top value to a stream of its own and closes it; a failed write
// or close is reported with `code`.
outcome finishwrite(activation &a, point *instr, ownstream &s, int code) {
    FILE *f = unholdstream(s);
    return closesaved(f, code, &a.sp, instr) ? outcome::error : outcome::next;
}

void printvalue(FILE *f, point *p, int source) {
    PrintOut = 1;
    disass(f, "", p, 0, source);
    PrintOut = 0;
    operations += p->elements;
}

// READ and LOAD: the file runs unit by unit on the caller's stack.
outcome runfile(activation &a, FILE *f) {
    ownstream s = holdstream(f);
    runstream(a, f);
    fclose(unholdstream(s));
    return outcome::next;
}

} // namespace

// ---- file routines -----------------------------------------------------------

int checkpath(const char *name) {
    if (name[0] == '/')
        return 0;
    long depth = 0;
    for (const char *c = name; *c;) {
        const char *end = strchr(c, '/');
        size_t n = end ? static_cast<size_t>(end - c) : strlen(c);
        if (n == 2 && c[0] == '.' && c[1] == '.')
            depth--;
        else if (n > 0 && !(n == 1 && c[0] == '.'))
            depth++;
        if (depth < 0)
            return 0;
        c += n;
        if (*c == '/')
            c++;
    }
    return 1;
}

FILE *openfile(point *instr, point **sp, const char *mode, char **name) {
    FILE *f = nullptr;
    if (int code = opennamed(*sp, OPENCODES, mode, f, name))
        abandon(code, sp, instr);
    return f;
}

void closefile(point **p, point *instr) {
    element *e = fileof(*p);
    if (!e)
        abandon(727, p, instr);
    if (e->value.file.stream) { // every copy shares the stream: it is closed once
        fclose(e->value.file.stream);
        e->value.file.stream = nullptr;
    }
}

void rewindfile(point **p, point *instr) {
    element *e = fileof(*p);
    if (!e || !e->value.file.stream) // a closed stream is never used again
        abandon(728, p, instr);
    rewind(e->value.file.stream);
}

point filevalue(char *name, FILE *stream, point *parameter, uint16_t attributes) {
    element *e = newelements(1);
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

ownstream holdstream(FILE *stream) {
    point v = filevalue(stringdup(""), stream, nullptr, 0);
    return {stream, elems(&v), holdpoint(v)};
}

FILE *unholdstream(ownstream &s) {
    s.file->value.file.stream = nullptr;
    releaseheld(s.mark);
    return s.stream;
}

void runstream(activation &a, FILE *stream) {
    endinput(stream); // a stream just opened has nothing read ahead
    for (;;) {
        point *area = translationarea(a.level);
        readingsignals();
        int64_t records = fill(area, a.scope, a.quads, stream, nullptr, 0);
        runningsignals();
        if (records == 0) { // abandoned: not run
            if (feof(stream))
                break;
            continue;
        }
        if (area[0].rank == Rank::OPERATOR && area[0].opcode == ENDPROCESS) {
            cleanup(area);
            area[0] = point{};
            break;
        }
        symtab *caller = a.scope;
        const int64_t pushes = caller->pushes;
        a.scope = unitscope();
        calledheader = nullptr;
        // The unit's frame starts at the bottom, as for an executed text: its
        // leaving must never drop the caller's locals.
        a.sp = machine(area, a.scope, a.stackbottom, a.stackbottom, a.sp, a.quads, a.level + 1, a.cpu);
        if (opstime)
            a.recordstart += duration;
        cleanup(area);
        area[0] = point{};
        a.scope = leavescopes(a.scope, caller, pushes);
    }
    endinput(stream);
}

// ---- the words -----------------------------------------------------------------

outcome readword(activation &a, point *instr) {
    FILE *f = opentop(a, instr, READCODES, "r");
    if (!f)
        return outcome::error;
    discard(a);
    return runfile(a, f);
}

outcome textreadword(activation &a, point *instr) {
    FILE *f = opentop(a, instr, READCODES, "r");
    if (!f)
        return outcome::error;
    ownstream s = holdstream(f);
    point text = readchars(f, -1, false);
    dereferenceslot(a.sp);
    *a.sp = text;
    fclose(unholdstream(s));
    return outcome::next;
}

outcome loadword(activation &a, point *instr) {
    FILE *f = opentop(a, instr, LOADCODES, "r");
    if (!f)
        return outcome::error;
    ownstream s = holdstream(f);
    while (stackdepth(a) > 0)
        discard(a);
    if (a.scope->table)
        hashwipe(a.scope->table);
    runstream(a, f);
    fclose(unholdstream(s));
    return outcome::next;
}

outcome saveword(activation &a, point *instr) {
    FILE *f = opentop(a, instr, SAVECODES, "w");
    if (!f)
        return outcome::error;
    ownstream s = holdstream(f);
    discard(a);
    remember(f, a.scope);
    dumpstack(f, a.frame, a.sp);
    return finishwrite(a, instr, s, SAVECODES.open);
}

outcome rememberword(activation &a, point *instr) {
    FILE *f = opentop(a, instr, REMEMBERCODES, "w");
    if (!f)
        return outcome::error;
    ownstream s = holdstream(f);
    discard(a);
    remember(f, a.scope);
    return finishwrite(a, instr, s, REMEMBERCODES.open);
}

outcome dumpstackword(activation &a, point *instr) {
    if (!checktop(a, instr, DUMPCODES))
        return outcome::error;
    if (emptyname(a.sp)) {
        discard(a);
        dumpstack(stdout, a.frame, a.sp);
        return outcome::next;
    }
    FILE *f = opentop(a, instr, DUMPCODES, "w");
    if (!f)
        return outcome::error;
    ownstream s = holdstream(f);
    discard(a);
    dumpstack(f, a.frame, a.sp);
    return finishwrite(a, instr, s, DUMPCODES.open);
}

outcome writeword(activation &a, point *instr) {
    if (!checktop(a, instr, WRITECODES))
        return outcome::error;
    if (emptyname(a.sp)) {
        discard(a);
        printvalue(stdout, a.sp, 1);
        fputs("\n", stdout);
        fflush(stdout);
        return outcome::next;
    }
    FILE *f = opentop(a, instr, WRITECODES, "w");
    if (!f)
        return outcome::error;
    ownstream s = holdstream(f);
    discard(a);
    printvalue(f, a.sp, 1);
    fputs("\n", f);
    return finishwrite(a, instr, s, WRITECODES.open);
}

outcome appendword(activation &a, point *instr) {
    const int op = instr->opcode;
    FILE *f = openfile(instr, &a.sp, op == TEXTWRITE ? "w" : "a", nullptr);
    ownstream s = holdstream(f);
    discard(a);
    printvalue(f, a.sp, op == APPEND);
    return finishwrite(a, instr, s, op == APPEND ? 705 : WRITECODES.open);
}

outcome openword(activation &a, point *instr) {
    point *below = a.sp - 1;
    if (below->flags & HASFILE) {
        element *e = fileof(below);
        discard(a);
        if (!e) {
            exception(712, &a.sp, instr);
            return outcome::error;
        }
        if (e->value.file.stream)
            fclose(e->value.file.stream);
        e->value.file.stream = fopen(e->name, "r+b");
        if (!e->value.file.stream) {
            exception(712, &a.sp, instr);
            return outcome::error;
        }
        return outcome::next;
    }
    char *name = nullptr;
    FILE *f = openfile(instr, &below, "r+b", &name);
    auto *parameter = static_cast<point *>(newblock(sizeof(point)));
    if (localaddress(a.sp)) { // a frame slot ends with its call: keep its value
        *parameter = *static_cast<point *>(a.sp->data_pointer);
        referencepoint(parameter);
    } else {
        *parameter = *a.sp;
    }
    *a.sp = point{};
    a.sp--;
    dereferenceslot(a.sp);
    *a.sp = filevalue(name, f, parameter, instr->modifier == SMALL ? RPREFIX : 0);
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
        exception(code, &a.sp, instr);
        return outcome::error;
    }
    return outcome::next;
}

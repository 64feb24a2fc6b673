// Text input and output: lines and units typed on the command input, the
// printing words, text turned into functions and values into text, and the
// editing of the top value in an editor.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "arraywords.h"
#include "disass.h"
#include "exception.h"
#include "fill.h"
#include "files.h"
#include "globals.h"
#include "machinewords.h"
#include "opcodenames.h"
#include "symtab.h"

FILE *commandinput = stdin;

namespace {

// Characters into a growing data block (Extend), so that reading a long text
// costs no copy per character.
// The characters read so far stay loose until they are the value's.
struct charbuilder {
    element *block;
    uint32_t count = 0;
    size_t mark;

    explicit charbuilder(size_t expected = 1) : block(newelements(expected ? expected : 1)), mark(loose(block)) {}

    void add(char c) {
        element *old = block;
        block = static_cast<element *>(Extend(block, (size_t{count} + 1) * sizeof(element)));
        moved(old, block);
        element &e = block[count++];
        e = element{};
        e.element_type = ET::ASCII;
        e.value.ascii = c;
    }

    point value() {
        if (count > 0) {
            element *old = block;
            block = static_cast<element *>(Reallocate(block, size_t{count} * sizeof(element)));
            moved(old, block);
        }
        point p{};
        p.rank = 1;
        p.flags = ISVECTOR | HASASCII;
        p.shape_pointer = newshape(1);
        stored(mark);
        p.shape_pointer[0].value.integer = count;
        p.depth = 1;
        p.elements = count;
        if (count == 0) {
            p.flags |= ISEMPTY;
            void *unused = block;
            release(unused);
            return p;
        }
        p.last = static_cast<int32_t>(count - 1);
        p.data_pointer = block;
        if (count == 1) {
            releasefield(p.shape_pointer);
            p.rank = 0;
            p.flags = ISSCALAR | HASASCII;
            p.depth = 0;
            p.last = 0;
        }
        return p;
    }
};

bool room(activation &a, point *instr) {
    if (a.sp < stacktop)
        return true;
    exception(806, &a.sp, instr);
    return false;
}

bool istext(const point *p) {
    return (p->flags & HASASCII) && !(p->flags & (COMPLEXED | STRUCTURED)) && (p->rank == 0 || p->rank == 1);
}

// ---- ASSEMBLE --------------------------------------------------------------

point operatorrecord(const char *text, int op) {
    point r{};
    r.rank = Rank::OPERATOR;
    r.flags = ISOPERATOR;
    r.name = stringdup(text);
    r.opcode = static_cast<uint16_t>(op);
    return r;
}

// The records of a unit (its END record left out) as the body of a function
// of any number of arguments; the records move into the body once its
// storage is had.
point unitfunction(point *records, size_t n) {
    char *name = stringdup(":");
    const size_t mark = loose(name);
    const point end = operatorrecord(";", Op::FUNCTIONEND);
    loose(end.name);
    auto *body = static_cast<point *>(newblock((n + 3) * sizeof(point)));
    stored(mark);
    point f{};
    f.rank = Rank::FUNCTION;
    f.flags = ISFUNCTION;
    f.name = name;
    f.arguments = -1;
    f.locals = 0;
    f.elements = static_cast<uint32_t>(n + 2);
    f.data_pointer = body;
    body[0] = f;
    memcpy(static_cast<void *>(body + 1), records, n * sizeof(point));
    body[n + 1] = end;
    return f;
}

// A unit's area, given up with the records it still holds.
void droparea(void *area) {
    cleanup(static_cast<point *>(area));
    release(area);
}

// One unit of the text into a fresh area, its result pushed; false when the
// stack is full.
bool assembleunit(activation &a, point *instr, const char **cursor) {
    if (!room(a, instr))
        return false;
    void *area = newblock(PROGRAMRECORDS * sizeof(point));
    const size_t mark = loose(area, droparea);
    auto *records = static_cast<point *>(area);
    symtab *caller = a.scope;
    const int64_t pushes = caller->pushes;
    int64_t count = programunit(records, caller, a.quads, nullptr, cursor, 0);
    leavescopes(unitscope(), caller, pushes);
    if (count > 0) {
        if (records[0].rank == Rank::FUNCTION) { // a definition: the function itself
            *++a.sp = records[0];
            cleanup(records + 1);
        } else {
            *++a.sp = unitfunction(records, static_cast<size_t>(count - 1));
        }
    }
    stored(mark); // what the records held is the pushed value's now
    release(area);
    return true;
}

// ---- EDIT ------------------------------------------------------------------

constexpr const char *EDITWITH = "/bin/sh -c 'SHELL=`which Ostrel`; export SHELL; $EDITOR %s'";
constexpr const char *EDITVI = "/bin/sh -c 'SHELL=`which Ostrel`; export SHELL; vi %s'";

// Runs the editor on the file. The command holds no text of the user: the
// file name is made here of safe characters, the editor named by EDITOR.
void runeditor(const char *file) {
    const char *format = getenv("EDITOR") ? EDITWITH : EDITVI;
    std::string command(strlen(format) + strlen(file), '\0');
    snprintf(command.data(), command.size(), format, file);
    fflush(stdout);
    fflush(stderr);
    if (system(command.c_str()) == -1)
        fprintf(stderr, "\nWarning: the editor could not be run.\n");
}

// The editor's files are made here, each under a name of safe characters.
constexpr char EDITDIRECTORY[] = "/tmp";
constexpr char EDITBASE[] = "ostrel-edit";

// A fresh file for the editor, made empty, and held: the user's text goes on
// every path. It stays unnamed while the value is written, where it can be.
// Null when none could be made; otherwise `fd` is open on it.
temporaryfile *editfile(size_t &hold, int &fd) {
    temporaryfile *t = newtemporary(EDITBASE);
    const size_t mark = loose(t, droptemporary);
    t->directory = open(EDITDIRECTORY, O_PATH | O_DIRECTORY | O_CLOEXEC);
    fd = t->directory >= 0 ? maketemporary(t, 0600) : -1;
    stored(mark);
    if (fd < 0) {
        droptemporary(t);
        return nullptr;
    }
    hold = holdfile(nullptr, t);
    return t;
}

} // namespace

point textvalue(const char *bytes, size_t n) {
    charbuilder b(n);
    for (size_t i = 0; i < n; i++)
        b.add(bytes[i]);
    return b.value();
}

// The command input, where the translator may have read ahead.
point readline(FILE *stream) {
    charbuilder b;
    for (int c; (c = readchar(stream)) != EOF && c != '\n';)
        b.add(static_cast<char>(c));
    return b.value();
}

outcome inputword(activation &a, point *instr) {
    if (!room(a, instr))
        return outcome::error;
    point *before = a.sp;
    point *area = translationarea(a.level);
    int64_t records = programunit(area, a.scope, a.quads, commandinput, nullptr, 1);
    if (records != 0) {
        symtab *caller = a.scope;
        const int64_t pushes = caller->pushes;
        a.scope = unitscope();
        calledheader = nullptr;
        a.sp = machine(area, a.scope, a.sp + 1, a.sp + 1, a.sp, a.quads, a.level + 1, a.cpu);
        if (opstime)
            a.recordstart += duration;
        cleanup(area);
        area[0] = point{};
        a.scope = leavescopes(a.scope, caller, pushes);
    }
    if (a.sp <= before)
        *++a.sp = emptyvector();
    return outcome::next;
}

outcome quotedinword(activation &a, point *instr) {
    if (!room(a, instr))
        return outcome::error;
    *++a.sp = readline(commandinput);
    return outcome::next;
}

outcome outputword(activation &a, point *instr) {
    const bool print = instr->modifier == Op::PRINT;
    if (!(a.sp->flags & ISEMPTY) || !print)
        dump(stdout, "", a.sp);
    if (print)
        fputs("\n", stdout);
    if (instr->opcode == Op::PRINT)
        discard(a);
    return outcome::next;
}

outcome assembleword(activation &a, point *instr) {
    if (!istext(a.sp)) {
        return refuse(a, 981, instr);
    }
    const uint32_t elements = a.sp->data_pointer ? a.sp->elements : 0;
    auto *source = static_cast<char *>(newblock(size_t{elements} + 3));
    const size_t hold = holdblock(source);
    uint32_t length = 0; // the text ends at a zero byte, as any input does
    while (length < elements && elems(a.sp)[length].value.ascii != 0) {
        source[length] = elems(a.sp)[length].value.ascii;
        length++;
    }
    memcpy(source + length, " .", 3);
    discard(a);
    const char *cursor = source;
    const char *end = source + length; // the appended " ." begins here
    outcome o = outcome::next;
    do {
        const char *before = cursor;
        if (!assembleunit(a, instr, &cursor)) {
            o = outcome::error;
            break;
        }
        if (cursor <= before)
            break;
    } while (cursor < end);
    releaseheld(hold);
    return o;
}

// What a word wrote to a temporary file of its own is all there.
bool allwritten(activation &a, point *instr, FILE *f) {
    if (fflush(f) == 0 && !ferror(f))
        return true;
    exception(103, &a.sp, instr);
    return false;
}

outcome disassembleword(activation &a, point *instr) {
    FILE *f = openstream(nullptr, "w+");
    if (!f) {
        return refuse(a, 711, instr);
    }
    ownstream s = holdstream(f);
    print(f, instr->modifier != Op::TEXTWRITE ? textform::source : textform::listing, "", a.sp);
    fputc(4, f); // the end mark
    const long length = ftell(f);
    if (!allwritten(a, instr, f)) {
        fclose(unholdstream(s));
        return outcome::error;
    }
    rewind(f);
    filetext t{};
    if (!readclose(s, t) || length <= 0 || t.length != static_cast<size_t>(length) || t.bytes[length - 1] != 4) {
        forgettext(t);
        return refuse(a, 105, instr);
    }
    point text = textvalue(t.bytes, t.length - 1);
    dereferenceslot(a.sp);
    *a.sp = text;
    forgettext(t);
    return outcome::next;
}

outcome editword(activation &a, point *instr) {
    size_t temporary;
    int fd;
    temporaryfile *edited = editfile(temporary, fd);
    if (!edited)
        return refuse(a, 711, instr);
    FILE *f = fdopen(fd, "w");
    if (!f) {
        close(fd);
        releaseheld(temporary);
        return refuse(a, 711, instr);
    }
    ownstream written = holdstream(f);
    const bool textread = instr->modifier == Op::TEXTREAD;
    const bool shown = stackdepth(a) > 0;
    if (shown) {
        if (textread)
            dump(f, "", a.sp);
        print(f, textform::source, "", a.sp);
        operations += a.sp->elements;
    }
    const bool whole = allwritten(a, instr, f);
    const bool named = whole && nametemporary(edited, fileno(f));
    fclose(unholdstream(written));
    if (!whole) {
        releaseheld(temporary);
        return outcome::error;
    }
    if (!named) {
        releaseheld(temporary);
        return refuse(a, 711, instr);
    }
    char name[sizeof EDITDIRECTORY + sizeof EDITBASE + 8];
    snprintf(name, sizeof name, "%s/%s", EDITDIRECTORY, edited->name);
    runeditor(name);
    f = openstream(name, "r");
    if (!f) {
        releaseheld(temporary);
        return refuse(a, 710, instr);
    }
    ownstream s = holdstream(f);
    filetext t{};
    if (!readclose(s, t)) { // what the editor left cannot be read: the value stays
        releaseheld(temporary);
        return refuse(a, 105, instr);
    }
    if (shown)
        discard(a);
    outcome o = outcome::next;
    if (!textread)
        runtext(a, t.bytes, false);
    else if (room(a, instr)) // without its last character, the final newline an editor leaves
        *++a.sp = textvalue(t.bytes, t.length > 0 ? t.length - 1 : 0);
    else
        o = outcome::error;
    forgettext(t);
    releaseheld(temporary);
    return o;
}

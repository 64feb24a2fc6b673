// Function definitions and the records of names: headers open a body, ";"
// closes it, and names, addresses, labels, locals and plain words become
// VARIABLE, ADDRESS, LABEL and local records bound at translation time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "exception.h"
#include "opcodenames.h"
#include "symtab.h"
#include "translator.h"
#include "words.h"

namespace {

bool indefinition() { return pcsp > 1; }

// The header record of the innermost open definition.
point &header() { return start[-1]; }

// Lookup-or-insert in one table, handing over the counted name; the entry
// holds the name it keeps once.
entry *lookup(entry **table, char *name) {
    entry *e = buckets(table)[0].marker == 4 ? smallhashtab(table, name) : hashtab(table, name);
    if (!e || e->name == name) // a new entry takes one more reference than it keeps
        releasefield(name);
    return e;
}

entry *enter(entry **table, const char *name) {
    char *counted = stringdup(name);
    const size_t mark = loose(counted);
    entry *e = lookup(table, counted);
    stored(mark);
    return e;
}

// The translator's own notices, not shown for the rest of an abandoned unit.
void notice(const char *text) {
    if (!reportsmuted)
        fputs(text, stderr);
}

entry **globaltable() { return scope->bottom->table; }
entry **currenttable() { return scope->table ? scope->table : globaltable(); }

// The names a definition keeps to itself go into a small table of its own,
// entered the first time one of them is written.
void owntable() {
    if (scope == returnstack[pcsp - 1].scope)
        scope = pushnewtable(scope, makesmallhashtab());
}

point namerecord(int32_t rank, uint32_t flags, uint16_t modifier, char *name, symtab *link, point *value) {
    point r{};
    r.rank = rank;
    r.flags = flags;
    r.modifier = modifier;
    r.name = name;
    r.opcode = 1;
    r.elements = static_cast<uint32_t>(strlen(name));
    r.link = link;
    reference(link);
    r.data_pointer = value;
    reference(value);
    return r;
}

// A record bound to an entry shares the entry's name.
point entryrecord(int32_t rank, uint32_t flags, uint16_t modifier, entry *e, symtab *link) {
    reference(e->name);
    return namerecord(rank, flags, modifier, e->name, link, e->value);
}

void opendefinition(const char *text, int16_t arguments, int16_t locals) {
    countrecord(); // the FUNCTION point, had it room or not
    if (pcsp >= LEVELS || pc >= pctop) {
        storagefull();
        return;
    }
    char *name = stringdup(text);
    const size_t mark = loose(name);
    auto *body = static_cast<point *>(newblock((BODYRECORDS + 1) * sizeof(point)));
    stored(mark);
    saved_area &level = returnstack[pcsp];
    level = {pc, pctop, funcvars, scope, nullptr};
    point f{};
    f.rank = Rank::FUNCTION;
    f.flags = ISFUNCTION;
    f.name = name;
    f.arguments = arguments;
    f.locals = static_cast<uint16_t>(locals);
    f.data_pointer = body;
    *pc = f;
    body[0] = f;
    funcvars = locals;
    pc = start = body + 1;
    pctop = start + (BODYRECORDS - 2); // FUNCTIONEND and END always fit
    level.start = start;
    pcsp++;
}

int16_t countafter(const char *text, const char *word) {
    const char *at = strstr(text, word);
    return at ? static_cast<int16_t>(strtol(at + strlen(word), nullptr, 10)) : 0;
}

} // namespace

void definition(const char *text) {
    static constexpr std::pair<std::string_view, int16_t> adic[] = {
        {"NILADIC", 0}, {"MONADIC", 1}, {"DYADIC", 2}, {"TRIADIC", 3}};
    std::string_view t(text);
    int16_t arguments = strstr(text, "ARGS") ? countafter(text, "ARGS") : -1;
    int16_t locals = countafter(text, "VARS");
    for (auto [word, count] : adic)
        if (t.ends_with(word))
            arguments = count;
    if (t.ends_with("NEADIC") && strstr(text, "VARS")) {
        notice("Warning, a NEADIC can not have local VARS!");
        locals = 0;
    }
    opendefinition(text, arguments, locals);
}

void closedefinition(const char *text) {
    if (!indefinition()) {
        notice("[Xlatr] error: No FUNCTION pending!\n");
        return;
    }
    saved_area &level = returnstack[pcsp - 1];
    const size_t n = static_cast<size_t>(pc - start);
    // What closing needs is had first: the body keeps room for FUNCTIONEND and END.
    char *name = stringdup(text);
    const size_t mark = loose(name);
    auto *body = static_cast<point *>(Reallocate(start - 1, (n + 3) * sizeof(point)));
    stored(mark);
    start = body + 1;
    pc = start + n;
    if (!scope->table) {
        scope->table = globaltable();
        reference(scope->table);
    }
    point end{};
    end.rank = Rank::OPERATOR;
    end.flags = ISOPERATOR;
    end.name = name;
    end.opcode = Op::FUNCTIONEND;
    end.link = scope;
    countrecord();
    reference(scope);
    pc[0] = end;
    // Leave the definition's own table; the FUNCTIONEND record keeps its scope record.
    scope = leavescopes(scope, level.scope, level.scope->pushes);
    pc[1] = point{};
    body[0].data_pointer = body;
    level.start = body + 1;
    pcsp--;
    funcvars = level.funcvars;
    pctop = level.pctop;
    pc = level.pc;
    pc->elements = static_cast<uint32_t>(n + 2);
    pc->data_pointer = body;
    pc->flags |= body[0].flags;
    body[0].flags = pc->flags;
    body[0].elements = static_cast<uint32_t>(n + 1);
    pc++;
    start = returnstack[pcsp - 1].start;
}

void finishpending(const char *text) {
    nofend = 1;
    while (indefinition()) {
        notice("\nFUNCTION definition pending, the FUNCTION is forcibly finished.\n");
        closedefinition(text);
    }
    nofend = 0;
}

void pushreference(unsigned char ref) {
    if (varsp < VARREFS)
        varstack[varsp++] = ref;
    else
        referencesfull();
}

void sigilname(char sigil, const char *name, bool address) {
    const int32_t rank = address ? Rank::ADDRESS : Rank::VARIABLE;
    const uint32_t flags = address ? ISADDRESS : ISVARIABLE;
    const char *text = name;
    point *value = nullptr;
    point r;
    switch (sigil) {
    case '_':
        if (indefinition()) {
            entry *e = address ? checksym_until(scope, text, globaltable()) : checkmeaning(scope, text);
            if (address && e)
                value = e->value;
            if (!e)
                markdefinition(GLOBAL);
            pushreference(!e && !address);
        }
        r = namerecord(rank, flags, Op::SAIG, stringdup(text), scope, value);
        break;
    case '$':
        if (indefinition()) {
            if (entry *e = checkmeaning(scope, text)) {
                value = e->value;
                pushreference(0);
            } else {
                owntable();
                if (!address) {
                    pushreference(1);
                    markdefinition(GLOBAL);
                }
            }
        }
        r = namerecord(rank, flags, Op::SAIL, stringdup(text), scope, value);
        break;
    default: // '.'
        if (address && indefinition())
            pushreference(0);
        owntable();
        r = entryrecord(rank, flags, Op::SLIL, enter(currenttable(), name), scope);
        break;
    }
    storeowned(r);
}

void labeluse(const char *label) {
    owntable();
    point r = entryrecord(Rank::LABEL, ISADDRESS, 0, enter(currenttable(), label), nullptr);
    storeowned(r);
}

void labeldefinition(const char *label) {
    owntable();
    entry *e = enter(currenttable(), label);
    point *v = e->value;
    if (v->flags)
        dereferencepoint(v);
    *v = point{};
    // JUMP with this value continues after the label's own NOOP record.
    constant(v, ET::INTEGER);
    v->flags = ISSCALAR | HASINTEGER;
    elems(v)->value.integer = (pc - start) + 2;
    point r{};
    r.rank = Rank::OPERATOR;
    r.flags = ISOPERATOR;
    r.name = e->name;
    reference(r.name);
    r.opcode = Op::NOOP;
    r.elements = static_cast<uint32_t>(strlen(e->name));
    storeowned(r);
}

void local(const char *digits, bool address) {
    const int64_t n = strtoll(digits, nullptr, 10);
    if (address && indefinition())
        pushreference(0);
    point r{};
    r.rank = address ? Rank::LOCALADDRESS : Rank::LOCALVARIABLE;
    r.flags = address ? (ISLOCAL | ISADDRESS) : (ISVARIABLE | ISLOCAL);
    r.elements = 1;
    element *e = newelements(1);
    e->element_type = ET::INTEGER;
    e->form = Form::NUMBER;
    e->value.integer = n - 1;
    r.data_pointer = e;
    // The frame holds the locals first, then the arguments: both are slots.
    const int64_t arguments = indefinition() ? std::max<int16_t>(header().arguments, 0) : 0;
    const int64_t slots = static_cast<uint16_t>(funcvars) + arguments;
    if (slots < 1)
        exception(151, nullptr, &r);
    else if (n < 1)
        exception(150, nullptr, &r);
    else if (n > slots)
        exception(152, nullptr, &r);
    storeowned(r);
}

void wordstart(const char *text, bool) {
    operat.length = 0;
    wordappend(text, strlen(text));
}

void wordappend(const char *text, size_t length) {
    operat.text = static_cast<char *>(Extend(operat.text, operat.length + length + 1));
    memcpy(operat.text + operat.length, text, length);
    operat.length += length;
    operat.text[operat.length] = 0;
}

void wordfinish(bool address) {
    char *word = operat.text;
    if (!word)
        return;
    // The buffer becomes the entry's name; the next word starts a fresh one.
    // Until the entry has it, the word stays the buffer's.
    entry *e = lookup(globaltable(), word);
    operat = {};
    if (!e)
        return;
    if (indefinition()) {
        markdefinition(GLOBAL);
        if (address)
            pushreference(1);
    }
    point r = address ? entryrecord(Rank::ADDRESS, ISADDRESS | ISOPERATOR, Op::SGIG, e, scope->bottom)
                      : entryrecord(Rank::VARIABLE, ISVARIABLE | ISOPERATOR, Op::SGIG, e, scope);
    storeowned(r);
}

void quotedword(const char *word, bool address) {
    operat.length = 0;
    wordappend(word, strlen(word));
    wordfinish(address);
}

void dropdefinition() {
    saved_area &level = returnstack[pcsp - 1];
    *pc = point{};
    cleanup(start);
    point *function = level.pc; // its copy in the header record holds nothing of its own
    releasefield(function->name);
    void *body = start - 1;
    release(body);
    *function = point{};
    scope = leavescopes(scope, level.scope, level.scope->pushes);
    pcsp--;
    funcvars = level.funcvars;
    pctop = level.pctop;
    pc = level.pc;
    start = returnstack[pcsp - 1].start;
}

// The emission of words: oper, which compiles a built-in word or a call of the
// user's meaning of its text, and the keyword actions with their modifiers,
// hidden operands, merges, conditional marks and marks. A built-in word is
// always one record, so that whatever takes, skips or folds a record takes
// the whole word.
#include <cstring>
#include <string>
#include <string_view>

#include "exception.h"
#include "fixedoperand.h"
#include "opcodenames.h"
#include "symtab.h"
#include "translator.h"
#include "words.h"

namespace {

// The reference keys a line by its first spelling, so no two lines may share one.
consteval bool uniquekeys() {
    for (size_t i = 0; i < std::size(wordrules); i++)
        for (size_t j = i + 1; j < std::size(wordrules); j++)
            if (std::string_view(wordrules[i].spellings[0]) == wordrules[j].spellings[0])
                return false;
    return true;
}
static_assert(uniquekeys());

// The call of a user's meaning: resolved at run time along the scope chain,
// with the entry's value as its cached binding.
void storecall(entry *e, symtab *within) {
    point r{};
    r.rank = Rank::VARIABLE;
    r.flags = ISVARIABLE | ISOPERATOR;
    r.name = e->name;
    reference(r.name);
    r.opcode = 1;
    r.elements = static_cast<uint32_t>(strlen(e->name));
    r.link = within;
    reference(within);
    r.data_pointer = e->value;
    reference(e->value);
    storeowned(r);
}

// The record just before pc in the area being written, or null.
point *previous() { return pc > start ? pc - 1 : nullptr; }

// Text of a combined record: the earlier text, a blank and the new word, made
// in one piece so that nothing is left half made when storage fails.
void jointext(point &p, const char *text) {
    const char *earlier = p.name ? p.name : "";
    const size_t a = strlen(earlier), b = strlen(text);
    auto *joined = static_cast<char *>(newblock(a + b + 2));
    memcpy(joined, earlier, a);
    joined[a] = ' ';
    memcpy(joined + a + 1, text, b + 1);
    releasefield(p.name);
    p.name = joined;
}

// The operand a word of fixed operand hands on to the user's meaning of its
// text, which printing skips.
void hidden(const fixedoperand &f) {
    point r{};
    const element e = fixedelement(f);
    constant(&r, e.element_type);
    *elems(&r) = e;
    r.flags = ISSCALAR | hasbit(e.element_type);
    storeowned(r);
}

void merge(uint16_t opcode, const char *text) {
    point *p = previous();
    if (!p || p->rank != Rank::OPERATOR) {
        exception(opcode == Op::OUTERPRODUCT ? 74 : 79, nullptr, nullptr);
        return;
    }
    jointext(*p, text);
    p->modifier = p->opcode;
    p->opcode = opcode;
}

void conditional(uint16_t opcode, const char *text) {
    const uint32_t marks = CONDITIONAL | (opcode == Op::IF_YES ? YES : 0);
    point *p = previous();
    if (!p && pcsp > 1)
        p = start - 1; // the header record of the body being written
    if (!p) {
        // Nothing precedes the mark in the unit, so no CHECK can have either.
        exception(opcode == Op::IF_YES ? 147 : 148, nullptr, nullptr);
        return;
    }
    if (p->rank == Rank::FUNCTION) {
        point r{};
        r.rank = Rank::OPERATOR;
        r.flags = ISFUNCTION;
        r.name = stringdup(text);
        r.opcode = opcode;
        r.modifier = static_cast<uint16_t>(Rank::FUNCTION);
        storeowned(r);
        return;
    }
    if (p->rank == Rank::OPERATOR) {
        jointext(*p, text);
        p->elements = p->modifier;
        p->modifier = p->opcode;
        p->opcode = opcode;
    }
    p->flags |= marks;
    // The user's meaning of a word of fixed operand receives its operand only when it runs.
    if (p > start && hiddenoperand(p[-1]))
        p[-1].flags |= marks;
}

// The word remembered by WRAP or REFLECT until MASK follows.
std::string wrapword;
uint16_t wrapmodifier;

// RUN and BREAK do nothing at all when the user has given their text a meaning.
bool usermeaning(const char *text) { return !ostrel_op && checkmeaning(scope, text); }

void builtin(const wordrule &w, const char *text) {
    if (!oper(&pc, scope, text, w.opcode))
        return;
    point &r = pc[-1];
    r.modifier = w.kind == Wordkind::OPENFILE ? (text[0] == 'L' ? Op::SMALL : 0) : w.modifier;
    markdefinition(w.mark);
}

} // namespace

bool spellsword(std::string_view name) {
    static constexpr std::string_view others[] = {"FUNCTION", "NEADIC",      "NILADIC", "MONADIC", "DYADIC",
                                                  "TRIADIC",  "FUNCTIONEND", "T",       "F"};
    if (name.starts_with("END"))
        return true;
    for (std::string_view o : others)
        if (name == o)
            return true;
    for (const wordrule &w : wordrules)
        for (const char *spelling : w.spellings)
            if (spelling && name == spelling)
                return true;
    return false;
}

bool storeowned(point &r) {
    if (storerecord(r))
        return true;
    releasefield(r.name);
    if (r.rank < 0) // a constant keeps `first` and `last` where others keep `link`
        release(r.link);
    release(r.data_pointer);
    return false;
}

// Records always go to the translation's emission position.
int oper(point **, symtab *within, const char *text, uint16_t opcode) {
    entry *e = checkmeaning(within, text);
    if (e && !ostrel_op) {
        storecall(e, within);
        return 0;
    }
    ostrel_op = 0;
    point r{};
    r.rank = Rank::OPERATOR;
    r.flags = ISOPERATOR;
    r.name = stringdup(text);
    r.opcode = opcode;
    return storeowned(r) ? 1 : 0;
}

void markdefinition(uint32_t mark) {
    if (pcsp > 1)
        start[-1].flags |= mark;
}

void keyword(int line, const char *text) {
    const wordrule &w = wordrules[line];
    switch (w.kind) {
    case Wordkind::PLAIN:
    case Wordkind::OPENFILE:
        builtin(w, text);
        break;
    case Wordkind::FIXED:
        if (usermeaning(text)) // stored before the call, which then runs with it above its argument
            hidden(*fixedoperandof(w.opcode));
        oper(&pc, scope, text, w.opcode);
        break;
    case Wordkind::MERGE:
        merge(w.opcode, text);
        break;
    case Wordkind::YESNO:
        conditional(w.opcode, text);
        break;
    case Wordkind::ASSIGNING:
        if (oper(&pc, scope, text, w.opcode) && varsp > 0 && varstack[--varsp] == 1)
            markdefinition(GLOBALCHANGE);
        break;
    case Wordkind::WRAPPING:
        wrapword = text;
        wrapmodifier = w.modifier;
        break;
    case Wordkind::RUNWORD:
        if (usermeaning(text))
            break;
        if (stepping)
            stepping = 0;
        else
            oper(&pc, scope, text, w.opcode);
        break;
    case Wordkind::BREAKWORD:
        if (usermeaning(text))
            break;
        stepping = 0;
        breakunit();
    }
}

void forcebuiltin() { ostrel_op = 1; }

void wrappedmask(const char *text) {
    if (oper(&pc, scope, text, Op::MASK)) {
        point &r = pc[-1];
        r.modifier = wrapmodifier;
        releasefield(r.name);
        r.name = stringdup(wrapword.c_str());
        jointext(r, text);
    }
    wrapword.clear();
}

void notmask() {
    exception(982, nullptr, nullptr);
    wrapword.clear();
}

bool commentopener(const char *text) {
    if (usermeaning(text)) {
        oper(&pc, scope, text, Op::NOOP);
        return false;
    }
    ostrel_op = 0;
    return true;
}

void comment(const char *text) {
    point r{};
    r.rank = Rank::OPERATOR;
    r.flags = ISOPERATOR;
    r.name = stringdup(text);
    r.opcode = Op::NOOP;
    r.modifier = Op::CONTEXT;
    storeowned(r);
}

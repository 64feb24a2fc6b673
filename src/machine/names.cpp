// Name and address words: they bind values to names and address keys, fetch,
// run and forget them, and enter and leave scopes.
#include <cstring>

#include "exception.h"
#include "globals.h"
#include "machinewords.h"
#include "opcodenames.h"
#include "symtab.h"
#include "toaddr.h"

namespace {

entry **globaltable(const activation &a) { return a.scope->bottom->table; }

// Looks a name up along the scope chain, entering it into the current table
// when it is found nowhere; the caller keeps its own reference on the name.
entry *lookup(activation &a, char *name) {
    entry **table;
    return meaning(a.scope, name, &table);
}

// The local slot a LOCAL ADDRESS names, when it lies among the locals of the
// running activation; an address that outlived its activation names none.
point *addressedslot(activation &a, point *addr, point *instr) {
    auto *slot = static_cast<point *>(addr->data_pointer);
    if (slot >= a.frame && slot < a.stackbottom)
        return slot;
    exception(23, &a.sp, instr);
    return nullptr;
}

// The point an ADDRESS on the stack is bound to, binding it as GET does, or
// null after 23 has been reported.
point *getbinding(activation &a, point *addr, point *instr) {
    if (addr->flags & ISLOCAL)
        return addressedslot(a, addr, instr);
    if (!addr->name) { // bound when it was made, or not at all
        if (!addr->data_pointer)
            exception(23, &a.sp, instr);
        return static_cast<point *>(addr->data_pointer);
    }
    auto *cached = static_cast<symtab *>(addr->link);
    if (!cached || cached->table != a.scope->table) {
        entry *e = checkmeaning(a.scope, addr->name);
        if (!e)
            unbind(addr->data_pointer);
        else if (e->value != addr->data_pointer)
            rebind(addr, a.scope, e->value);
    }
    if (addr->data_pointer)
        return static_cast<point *>(addr->data_pointer);
    uint16_t word = addr->modifier;
    entry *e = checkmeaning(a.scope, addr->name);
    if (e) {
        markheader(a.header, GLOBAL);
    } else if (word == Op::SAIL || word == Op::SAIG) {
        e = enterhash(newnametable(a, word), addr->name);
        if (e && word == Op::SAIG)
            markheader(a.header, GLOBAL);
    }
    if (!e) {
        exception(23, &a.sp, instr);
        return nullptr;
    }
    reference(e->value);
    addr->data_pointer = e->value;
    return e->value;
}

// A copy of a bound value with its references, or an empty vector when the
// value is unset.
point valueorempty(point *value) {
    if (!value || value->flags == 0)
        return emptyvector();
    point copy = *value;
    referencepoint(&copy);
    return copy;
}

// The entry the top value's address key names, found or entered along the
// scope chain; the value is dropped.
entry *keyentry(activation &a) {
    char *key = TOAddr(a.sp, 0);
    const size_t mark = loose(key);
    discard(a);
    entry *e = lookup(a, key);
    stored(mark);
    releasefield(key);
    return e;
}

// Whether the current scope, or one more entry into it, is this activation's.
bool enteredhere(const activation &a) { return a.scope != a.entryscope || a.scope->pushes > a.entrypushes; }

// Undoes the last entry into the current scope: a further entry into the same
// table only counts down; a record of its own, entered once, is left.
symtab *leavelast(symtab *s, symtab *entry) {
    if (s == entry || s->pushes > 1)
        return popsymtabs(s);
    return leavescopes(s, s->outer, s->outer->pushes);
}

} // namespace

// The table new names of the current scope go into, the global one for SAIG.
entry **newnametable(const activation &a, uint16_t word) {
    return word == Op::SAIG || !a.scope->table ? globaltable(a) : a.scope->table;
}

void unbind(void *&binding, int64_t holders) {
    void *block = binding;
    for (int64_t i = 1; i < holders && block; i++)
        release(block);
    releasebinding(block); // the last reference takes the value's contents along
    binding = nullptr;
}

void rebind(point *p, symtab *scope, point *value, int64_t holders) {
    for (int64_t i = 0; i < holders; i++)
        reference(scope);
    for (int64_t i = 0; i < holders; i++) {
        auto *old = static_cast<symtab *>(p->link);
        releasescope(old);
    }
    p->link = scope;
    for (int64_t i = 0; i < holders; i++)
        reference(value);
    unbind(p->data_pointer, holders);
    p->data_pointer = value;
}

entry *enterhash(entry **table, char *name) {
    if (entry *e = checkhash(table, name))
        return e;
    // A new entry takes a reference of its own on the name.
    return buckets(table)[0].marker == 4 ? smallhashtab(table, name) : hashtab(table, name);
}

outcome listnamesword(activation &a, point *instr) {
    point list = emptyvector();
    const size_t mark = loose(list.shape_pointer);
    list.data_pointer = newelements(1); // grown by every name appended
    stored(mark);
    if (!pushpoint(a, list, instr))
        return outcome::error;
    list_symbols(&a.sp, a.scope, instr->opcode == Op::VARIABLES ? '_' : '.');
    if (a.sp->elements == 0) {
        release(a.sp->data_pointer);
        a.sp->data_pointer = nullptr;
    }
    return outcome::next;
}

outcome operatorword(activation &a, point *) {
    point *f = a.sp;
    if (f->rank != Rank::FUNCTION || !f->data_pointer)
        return outcome::next;
    if (refr(f->data_pointer) > 1) { // the other holders keep the body as it was
        point old = *f;
        f->data_pointer = copyfun(f);
        reference(old.link);
        reference(old.name);
        dereferencepoint(&old);
    }
    static_cast<point *>(f->data_pointer)->flags |= ISOPERATOR;
    f->flags |= ISOPERATOR;
    return outcome::next;
}

outcome atword(activation &a, point *instr) {
    char *key = TOAddr(a.sp, 0);
    const size_t mark = loose(key);
    discard(a);
    bool scoped = key[0] && key[1] && strchr("._$", key[1]);
    entry *e = scoped ? lookup(a, key) : enterhash(globaltable(a), key);
    stored(mark);
    releasefield(key);
    if (!e) {
        return refuse(a, 23, instr);
    }
    point p{};
    p.rank = Rank::ADDRESS;
    p.flags = ISADDRESS;
    p.name = e->name;
    reference(p.name);
    p.elements = static_cast<uint32_t>(strlen(e->name));
    p.depth = 1;
    p.data_pointer = e->value;
    reference(p.data_pointer);
    return pushpoint(a, p, instr) ? outcome::next : outcome::error;
}

outcome getword(activation &a, point *instr) {
    if (a.sp->rank == Rank::ADDRESS) {
        point *bound = getbinding(a, a.sp, instr);
        if (!bound)
            return outcome::error;
        point value = valueorempty(bound);
        dereferenceslot(a.sp);
        *a.sp = value;
        return outcome::next;
    }
    entry *e = keyentry(a);
    return pushpoint(a, valueorempty(e ? e->value : nullptr), instr) ? outcome::next : outcome::error;
}

outcome doword(activation &a, point *instr) {
    entry *e = keyentry(a);
    point *value = e ? e->value : nullptr;
    if (!pushpoint(a, valueorempty(value), instr))
        return outcome::error;
    if (!value || value->flags == 0)
        return outcome::next;
    return executetop(a, instr);
}

outcome assignword(activation &a, point *instr) {
    point *addr = a.sp, *value = a.sp - 1;
    if (addr->rank != Rank::ADDRESS || localaddress(value)) {
        return refuse(a, 55, instr);
    }
    point *bound = localaddress(addr) ? addressedslot(a, addr, instr) : static_cast<point *>(addr->data_pointer);
    if (!bound) {
        if (!localaddress(addr)) // a local's slot has reported already
            exception(23, &a.sp, instr);
        return outcome::error;
    }
    if (bound == &a.quads[QUAD_CT] && tolerancein(value) < 0) // no number is closer than itself
        return refuse(a, 133, instr);
    dereferenceslot(bound);
    *bound = *value;
    if (instr->opcode == Op::ASSIGN)
        referencepoint(bound);
    else
        *value = point{}; // its references have moved into the bound point
    // The ADDRESS goes last: it may hold the only reference to the bound point
    // (a name whose scope has been left).
    discard(a);
    if (instr->opcode != Op::ASSIGN)
        --a.sp;
    return outcome::next;
}

outcome forgetword(activation &a, point *) {
    entry *e;
    if (a.sp->rank == Rank::ADDRESS) {
        e = localaddress(a.sp) || !a.sp->name ? nullptr : lookup(a, a.sp->name);
        discard(a);
    } else {
        e = keyentry(a);
    }
    if (e)
        forgethash(e);
    return outcome::next;
}

outcome wipeword(activation &a, point *) {
    if (a.scope->table)
        hashwipe(a.scope->table);
    return outcome::next;
}

outcome contextword(activation &a, point *instr) {
    switch (instr->modifier) {
    case Op::BASIC:
        a.scope = pushtable(a.scope, globaltable(a));
        break;
    case Op::PREVIOUS:
        if (a.scope->table != globaltable(a) && enteredhere(a))
            a.scope = leavelast(a.scope, a.entryscope);
        break;
    case Op::SMALL:
        a.scope = pushnewtable(a.scope, makesmallhashtab());
        break;
    case Op::LARGE:
        a.scope = pushnewtable(a.scope, makehashtab());
        break;
    default:
        if (stackdepth(a) < 1) {
            return refuse(a, 800, instr);
        }
    }
    return outcome::next;
}

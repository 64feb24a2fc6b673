// Hash tables of names and the scope chain.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ostrel.h"

struct entry {
    char *name;   // counted string
    point *value; // counted point
    entry *next;
    uint16_t marker; // 4 in a small table, 0 in a large one
};

struct symtab {
    entry **table;
    int64_t pushes;
    symtab *outer;
    symtab *inner;
    symtab *bottom;
};

constexpr int LARGETABLE = 65536;
constexpr int SMALLTABLE = 256;

extern entry fixedsyms[8];

entry **makehashtab();
entry **makesmallhashtab();
symtab *makemeaning(entry **globaltable);
entry *hashtab(entry **table, char *name);
entry *smallhashtab(entry **table, char *name);
entry *meaning(symtab *scope, char *name, entry ***table);
entry *checkmeaning(symtab *scope, const char *name);
entry *checksym_until(symtab *scope, const char *name, entry **stop);
symtab *pushtable(symtab *scope, entry **table);
// Enters a freshly made table, handing its reference to the new record.
symtab *pushnewtable(symtab *scope, entry **table);
symtab *popsymtabs(symtab *scope);
// The record entered last on top of the given one, following `inner`.
symtab *innermostscope(symtab *scope);
// Pops scopes until `to` is current again with its count of pushes back at `pushes`.
symtab *leavescopes(symtab *scope, symtab *to, int64_t pushes);
// Drops one reference on a scope record; the last one takes the record's hold
// on its table with it, and the table's last holder wipes and frees it.
void releasescope(symtab *&scope);
// Drops a reference on a table; the last one frees it.
void releasetable(entry **&table);
// Empties every table still alive, which frees what reference cycles through
// names keep; for shut-down, before the contexts' own tables go.
void wipelivetables();
void forgethash(entry *e);
void subwipe(entry *e);
void hashwipe(entry **table);
void list_symbols(point **sp, symtab *scope, char c);
void remember(FILE *stream, symtab *scope);
// The quad variables "#IO" and "#CT" as the state has them, by their numbers
// (a name would print as itself), in lines that set them when read back: the
// last unit of a saved state, so that a file whose load fails before it
// leaves them as they were, and one without it leaves them alone.
void rememberquads(FILE *stream, const point *quadblock);
// A first byte that makes the quoted form of a name (the bytes 2 and 3 around
// it) the name of that scope rather than a plain word.
inline bool quotedsigil(char c) { return c == '_' || c == '$' || c == '.'; }
// Writes the address of a name of the global table, or of one AT made, so
// that it reads back as that very name: " @" and the name between the bytes
// 2 and 3, or, for a name that form does not hold (a sigil first, byte 3),
// the string that AT turns into its address, which is two records. True for
// the second form.
bool writeaddress(FILE *stream, const char *name);

// Inspection routines.
entry *checkhash(entry **table, const char *name);
entry *checksmallhash(entry **table, const char *name);
entry *getsymandtab(symtab *scope, const char *name, entry ***table, entry **stop);
symtab *pushsymtabs(symtab *a, symtab *b);
int strcomp(const char *a, const char *b);
int stringcmp(const char *a, const char *b);

// A table block holds its bucket entries themselves, one after the other.
inline entry *buckets(entry **table) { return reinterpret_cast<entry *>(table); }

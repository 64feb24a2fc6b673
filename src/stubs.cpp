// Weak stand-ins for units still being written; a unit's real definitions
// override them at link time. Each unit removes its stand-ins when it lands.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "coprocessor.h"
#include "diagnostics.h"
#include "mathroutines.h"
#include "scalar.h"
#include "structural.h"
#include "toaddr.h"
#include "disass.h"
#include "exception.h"
#include "fill.h"
#include "machine.h"
#include "symtab.h"
#include "translator.h"

// Marks each definition below as a weak symbol, so a strong definition of the same name elsewhere
// in the link takes its place, and this one is used only when none exists.
#define WEAK __attribute__((weak))

// Names the function reached on standard error and aborts; being noreturn lets the non-void
// functions below end without a return statement.
[[noreturn]] static void missing(const char *what) {
    fprintf(stderr, "stand-in called: %s\n", what);
    abort();
}

// exception
WEAK sigjmp_buf error_jump;
WEAK std::atomic<int> A_Problem;
WEAK std::atomic<int> stepping;
WEAK std::atomic<int> violations;
WEAK int PrintOut;
WEAK const char *errors(int) { return "error"; }
WEAK void exception(int code, point **, point *) { fprintf(stderr, "\nerror %d\n", code); }
// Reports the code with no operands, then jumps back with -1 to wherever sigsetjmp last filled
// error_jump; that point must have been set before any call, or the jump is undefined.
WEAK void exceptionjump(int code) {
    exception(code, nullptr, nullptr);
    siglongjmp(error_jump, -1);
}
WEAK void signalexception(int) { missing("signalexception"); }

// symtab
WEAK entry fixedsyms[8];
WEAK entry **makehashtab() { missing("makehashtab"); }
WEAK entry **makesmallhashtab() { missing("makesmallhashtab"); }
WEAK symtab *makemeaning(entry **) { missing("makemeaning"); }
WEAK entry *hashtab(entry **, char *) { missing("hashtab"); }
WEAK entry *smallhashtab(entry **, char *) { missing("smallhashtab"); }
WEAK entry *meaning(symtab *, char *, entry ***) { missing("meaning"); }
WEAK entry *checkmeaning(symtab *, const char *) { missing("checkmeaning"); }
WEAK entry *checksym_until(symtab *, const char *, entry **) { missing("checksym_until"); }
WEAK symtab *pushtable(symtab *, entry **) { missing("pushtable"); }
WEAK symtab *popsymtabs(symtab *) { missing("popsymtabs"); }
WEAK void forgethash(entry *) { missing("forgethash"); }
WEAK void hashwipe(entry **) { missing("hashwipe"); }
WEAK void remember(FILE *, symtab *) { missing("remember"); }

// printer
WEAK void disass(FILE *, const char *, point *, int, int) { missing("disass"); }
WEAK void dump(FILE *, const char *, point *) { missing("dump"); }
WEAK void dumpstack(FILE *, point *, point *) { missing("dumpstack"); }
// This and wait_for_coprocessors do nothing and return, so callers carry on instead of aborting.
WEAK void initinstrlens() {}

// translator and machine
WEAK int64_t fill(point *, symtab *, point *, FILE *, const char **, int) { missing("fill"); }
WEAK point *machine(point *, symtab *, point *, point *, point *, point *, int, int) { missing("machine"); }

// coprocessors
WEAK void wait_for_coprocessors(point *, int) {}
WEAK uint32_t LOWER(uint32_t, uint32_t, uint32_t) { return 0; }
// For n = 5 the pair with LOWER gives 0 and 4; for n = 0 both give 0, the test keeping n - 1 from
// wrapping round to the largest uint32_t.
WEAK uint32_t UPPER(uint32_t n, uint32_t, uint32_t) { return n ? n - 1 : 0; }
WEAK void *vector_coprocessor_thread(void *) { missing("vector_coprocessor_thread"); }

// diagnostics and address keys
WEAK char *version() { missing("version"); }
WEAK char *system_architecture() { missing("system_architecture"); }
WEAK void internals() { missing("internals"); }
WEAK void writetime(int, int) { missing("writetime"); }
WEAK char *TOAddr(point *, int) { missing("TOAddr"); }

// scalar and structural functions
WEAK void add(point **, point *, point *, int8_t) { missing("add"); }
WEAK void subtract(point **, point *, point *, int8_t) { missing("subtract"); }
WEAK int reshape(point *, point *, point *) { missing("reshape"); }

// word, name and definition rules of the translator
WEAK int oper(point **, symtab *, const char *text, uint16_t opcode) {
    // Builds an operator record holding a counted copy of text and the opcode, with ostrel_op
    // cleared before the record is stored.
    point record{};
    record.rank = Rank::OPERATOR;
    record.flags = ISOPERATOR;
    record.name = stringdup(text);
    record.opcode = opcode;
    ostrel_op = 0;
    // A nonzero result from storerecord returns 1 with the copied name left in the record; on zero
    // that name is released here, so it does not leak, and 0 is returned.
    if (storerecord(record))
        return 1;
    releasefield(record.name);
    return 0;
}
WEAK void finishpending(const char *) {}

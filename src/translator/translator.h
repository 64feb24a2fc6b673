// The translator's own state and the helpers its rule actions share.
// One translation runs at a time, on the main thread; nothing here is locked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ostrel.h"

struct symtab;

constexpr int LEVELS = 16584;      // returnstack entries; a level opens only below this
constexpr int VARREFS = 512;       // pending name references per unit
constexpr int BODYRECORDS = 1024;  // records of a function body after its header record
constexpr int LITERALLEVELS = 255; // open levels below one top-level literal

// One open level: a definition or a literal nested in a vector.
struct saved_area {
    point *pc;        // the level's own record in the enclosing area
    point *pctop;     // the enclosing level's limit
    int64_t funcvars; // the enclosing level's count of locals
    symtab *scope;    // the scope record current when the level opened
    point *start;     // the first record of the level's own area
};

// The plain word being read: a counted block that grows as the word does.
struct wordbuffer {
    char *text;
    size_t length;
};

extern point *pc;     // emission position: the next record to write
extern point *start;  // first record of the area being written
extern point *pctop;  // records are stored only below this
extern symtab *scope; // the current scope record
extern uint16_t pcsp; // levels open; 1 means only the top level
extern saved_area returnstack[LEVELS];
extern int64_t funcvars;                // locals of the innermost open definition
extern unsigned char varstack[VARREFS]; // pending name references
extern uint16_t varsp;
extern int flag;                // newline mode of this translation: 0, 1 or 2
extern const char *string;      // the in-memory text being read, or null
extern unsigned char ostrel_op; // the next built-in word is compiled as the built-in
extern unsigned char nofend;    // set while the end of a unit finishes a definition
extern wordbuffer operat;
extern uint8_t subvector; // levels open below the top-level literal

extern char *yytext; // the text matched by the running rule
extern int yyleng;

// 807: a record or a level that has no room. The translation goes on to the
// end of the unit, which is then refused whole: nothing of it runs, and 807
// is reported once, with the number of records the unit had.
void storagefull();
// A record of the unit, stored or not, for that number.
void countrecord();
// Counts a record, stores it at pc and advances pc; at pctop stores nothing,
// notes 807 and returns false (the caller then still owns what the record
// holds).
bool storerecord(const point &record);
// 808: a pending name reference that has no room; reported once a unit.
void referencesfull();
// Writes the END record at pc and returns its position.
point *endunit();
// BREAK: the unit is abandoned where it stands; what follows is the next unit.
[[noreturn]] void breakunit();

// Scalar constants, shared with the virtual machine.
void constant(point *record, int32_t element_type);
void named_constant(point *record, int32_t element_type, uint16_t form, uint16_t attributes, const char *text);
// Adds a named element to the vector literal being built in record.
void named_vector_constant(point *record, uint32_t has, int32_t element_type, uint16_t form, uint16_t attributes,
                           const char *text);

// ---- provided by the word, name and definition rules ----
// Stores the OPERATOR record of a built-in or the call of the user's meaning of text.
int oper(point **pc, symtab *scope, const char *text, uint16_t opcode);
// Finishes every pending definition, innermost first, with the forced-finish
// message; text becomes each FUNCTIONEND record's text.
void finishpending(const char *text);

// The words of the language: the keyword table, from which the build writes
// the scanner's keyword rules, the emitting routines of words, and the rules
// for names, labels, locals and function definitions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "opcodes.h"
#include "ostrel.h"

struct symtab;

// What a keyword rule does beyond storing its OPERATOR record.
enum class Wordkind : uint8_t {
    PLAIN,       // the record, its modifier, its mark and its second record
    OPENFILE,    // OPEN, modifier SMALL for the "LSB" spelling
    CIRCLE,      // a hidden circle number, then CIRCULAR
    SQUARE,      // a hidden exponent 2 ("S...") or 3, then POWER
    ROOTS,       // a hidden exponent 0.5 ("S...") or 1/3, then POWER
    MERGE,       // qualifies the OPERATOR record before it
    YESNO,       // ?Y and ?N
    ASSIGNING,   // ASSIGN and SET consume a pending name reference
    WRAPPING,    // WRAP and REFLECT wait for MASK
    RUNWORD,
    BREAKWORD,
};

// Where a keyword's match may end.
enum class Ending : uint8_t {
    NONWORD, // before a character that is no letter, digit or underscore
    ANY,     // wherever its text ends: "+1" is ADD and 1
};

// One line of the keyword list, and the only place a spelling is written:
// the scanner's keyword rules are generated from the lines, in their order
// (keywordrules.cpp; the first rule wins a tie, so the order counts). A
// line's rule matches its spellings; a line whose rule is a flex pattern
// (blanks or separators between its words) carries the pattern and lists
// sample texts of it as its spellings.
struct wordrule {
    std::array<const char *, 6> spellings;
    uint16_t opcode;
    uint16_t modifier;
    uint32_t mark;   // function mark set on the definition being written
    int16_t circle;  // CIRCLE: the hidden circle number
    uint16_t second; // opcode of a second record with the empty text, 0 for none
    Wordkind kind;
    Ending ending = Ending::NONWORD;
    const char *pattern = nullptr; // the rule's pattern, where it is not the spellings
};

// clang-format off
inline constexpr wordrule wordrules[] = {
    {{"READ"}, Op::READ, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"WRITE"}, Op::WRITE, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"APPEND"}, Op::APPEND, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"FORMTEXT", "TEXTFORM"}, Op::DISASSEMBLE, Op::TEXTWRITE, INOUT, 0, 0, Wordkind::PLAIN},
    {{"READTEXT", "TEXTREAD"}, Op::TEXTREAD, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"TEXTWRITE", "WRITETEXT"}, Op::TEXTWRITE, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"APPENDTEXT", "TEXTAPPEND"}, Op::TEXTAPPEND, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"OPEN", "LSB OPEN", "MSB\nOPEN", "LSBOPEN"}, Op::OPEN, 0, INOUT, 0, 0, Wordkind::OPENFILE, Ending::NONWORD,
     R"rule(("OPEN"|("LSB"|"MSB"){BL}"OPEN"))rule"},
    {{"CLOSE"}, Op::CLOSE, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"DATAIN", "DATAREAD"}, Op::DATAIN, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"DATAOUT", "DATAWRITE"}, Op::DATAOUT, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"REWIND"}, Op::REWIND, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"REPOSITION", "SEEK"}, Op::SEEK, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"SAVE"}, Op::SAVE, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"LOAD"}, Op::LOAD, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"DUMP", "DUMPSTACK"}, Op::DUMPSTACK, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"REMEMBER"}, Op::REMEMBER, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"WIPE"}, Op::WIPE, 0, GLOBALCHANGE, 0, 0, Wordkind::PLAIN},
    {{"INPUT", "QUADIN", "\xCC"}, Op::INPUT, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"OUTPUT", "TOS", "\xCC\xCC"}, Op::OUTPUT, Op::PRINT, INOUT, 0, 0, Wordkind::PLAIN},
    {{"REVEAL"}, Op::OUTPUT, Op::NOOP, INOUT, 0, 0, Wordkind::PLAIN},
    {{"PRINT", "QUADOUT", "\xCCo"}, Op::PRINT, Op::PRINT, INOUT, 0, 0, Wordkind::PLAIN},
    {{"TELL"}, Op::PRINT, Op::NOOP, INOUT, 0, 0, Wordkind::PLAIN},
    {{"QUOTED", "QUOTEDIN", "QUOTEDINPUT", "QUOTEQUAD", "TEXTINPUT", "\xCD"},
     Op::QUOTEDIN, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"CONJUGATE", "\xB0+"}, Op::CONJUGATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"NEGATIVE", "\xB0-"}, Op::NEGATIVE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SIGN", "SIGNUM"}, Op::SIGNUM, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DIRECTION", "\xB0\xB9"}, Op::DIRECTION, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RECIPROCAL", "\xB0\xBA"}, Op::RECIPROCAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ABS", "ABSOLUTE", "MAGNITUDE", "\xB0|"}, Op::MAGNITUDE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"BINARY"}, Op::BINARY, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"NUMBER"}, Op::NUMBER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"POLAR"}, Op::POLAR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DEG", "DEGREES"}, Op::DEG, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RAD", "RADIANS"}, Op::RAD, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CARTESIAN"}, Op::CARTESIAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"FLOOR", "\xB0\xDB"}, Op::FLOOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CEIL", "CEILING", "\xB0\xDA"}, Op::CEILING, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INTEGER", "TRUNC", "TRUNCATE"}, Op::TRUNCATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXP", "EXPONENTIAL", "\xB0*", "eX"}, Op::EXPONENTIAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LN", "LOGE", "LOGe", "NATURALLOG", "\xB0\xA9"}, Op::NATURALLOG, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PI*", "PITIMES", "\xB0\xB1"}, Op::PITIMES, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"FACTORIAL", "\xB0!"}, Op::FACTORIAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SIN", "SINUS"}, Op::CIRCULAR, 0, 0, 1, 0, Wordkind::CIRCLE},
    {{"COS", "COSIN", "COSINUS"}, Op::CIRCULAR, 0, 0, 2, 0, Wordkind::CIRCLE},
    {{"TAN", "TANGENS"}, Op::CIRCULAR, 0, 0, 3, 0, Wordkind::CIRCLE},
    {{"COTAN", "COTANGENS", "CTG"}, Op::COTAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SEC", "SECANS"}, Op::SEC, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"COSEC", "COSECANS", "CSC"}, Op::COSEC, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ARCSIN", "ASIN"}, Op::CIRCULAR, 0, 0, -1, 0, Wordkind::CIRCLE},
    {{"ACOS", "ACOSIN", "ARCCOS"}, Op::CIRCULAR, 0, 0, -2, 0, Wordkind::CIRCLE},
    {{"ARCTAN", "ATAN"}, Op::CIRCULAR, 0, 0, -3, 0, Wordkind::CIRCLE},
    {{"ACOTAN", "ACTG", "ARCCOTAN"}, Op::ACOTAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ARCSEC", "ASEC"}, Op::ASEC, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ACOSEC", "ACSC", "ARCCOSEC"}, Op::ACOSEC, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SINH"}, Op::CIRCULAR, 0, 0, 5, 0, Wordkind::CIRCLE},
    {{"COSH", "COSINH"}, Op::CIRCULAR, 0, 0, 6, 0, Wordkind::CIRCLE},
    {{"TANH"}, Op::CIRCULAR, 0, 0, 7, 0, Wordkind::CIRCLE},
    {{"COTANH", "CTGH"}, Op::COTANH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SECH"}, Op::SECH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"COSECH", "CSCH"}, Op::COSECH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ARCSINH", "ASINH"}, Op::CIRCULAR, 0, 0, -5, 0, Wordkind::CIRCLE},
    {{"ACOSH", "ACOSINH", "ARCCOSH", "ARCCOSINH"}, Op::CIRCULAR, 0, 0, -6, 0, Wordkind::CIRCLE},
    {{"ARCTANH", "ATANH"}, Op::CIRCULAR, 0, 0, -7, 0, Wordkind::CIRCLE},
    {{"ACOTANH", "ACTGH"}, Op::ACOTANH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ASECH"}, Op::ASECH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ACOSECH", "ACSCH"}, Op::ACOSECH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CBR", "CUBE", "SQR", "SQUARE"}, Op::POWER, 0, 0, 0, 0, Wordkind::SQUARE},
    {{"CBRT", "SQRT"}, Op::POWER, 0, 0, 0, 0, Wordkind::ROOTS},
    {{"LOG10"}, Op::LOG10, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LD", "LOG2"}, Op::LD, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"B2POW", "PD", "POW2"}, Op::POW2, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"BEPOW", "BePOW", "POWE", "POWe"}, Op::POWE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"B10POW", "POW10"}, Op::POW10, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"NOT", "\xB0~", "~"}, Op::NOT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"BOOLEAN"}, Op::BOOLEAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LOGICAL"}, Op::LOGICAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PROBABLY"}, Op::PROBABLY, 0, ISPROBABLE, 0, 0, Wordkind::PLAIN},
    {{"CONTRADICTION"}, Op::CONTRADICTION, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISBOOLEAN"}, Op::ISBOOLEAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISLOGICAL"}, Op::ISLOGICAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISBINARY"}, Op::ISBINARY, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISNUMBER"}, Op::ISNUMBER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISCARTESIAN"}, Op::ISCARTESIAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISPOLAR"}, Op::ISPOLAR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SEED"}, Op::SEED, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RANDOMISE", "RANDOMIZE"}, Op::RANDOMISE, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"??", "RANDOM", "\xB0??"}, Op::RANDOM, 0, ISPROBABLE, 0, 0, Wordkind::PLAIN},
    {{"?", "ROLL", "\xB0?"}, Op::ROLL, 0, ISPROBABLE, 0, 0, Wordkind::PLAIN},
    {{"ENASCII"}, Op::ENASCII, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ENCAPSULATE"}, Op::ENCAPSULATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DEASCII"}, Op::DEASCII, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DECAPSULATE"}, Op::DECAPSULATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LENGTH", "SHAPE", "\xB0\xF2"}, Op::SHAPE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RAVEL", "\xB0,"}, Op::RAVEL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RAVELAXIS", "\xB0,[]"}, Op::RAVELAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TABLE", "\xB0\xB8"}, Op::TABLE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ENCLOSE", "\xB0\xEA"}, Op::ENCLOSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ATOM", "SCALAR"}, Op::ENCLOSE, Op::NUMBER, 0, 0, 0, Wordkind::PLAIN},
    {{"ENCLOSEAXIS", "\xB0\xEA[]"}, Op::ENCLOSEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DISCLOSE", "\xB0\xEB"}, Op::DISCLOSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DISCLOSEAXIS", "\xB0\xEB[]"}, Op::DISCLOSEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CAR", "FIRST", "\xB0\xC6"}, Op::FIRST, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"FIRSTONE", "FIRST ELEMENT", "FIRST\"|ELEMENT", "FIRSTELEMENT"}, Op::FIRST, Op::FIRST, 0, 0, 0, Wordkind::PLAIN, Ending::NONWORD,
     R"rule(("FIRSTONE"|"FIRST"{SEP}"ELEMENT"))rule"},
    {{"CDR", "REST", "\xB0\xC7"}, Op::REST, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RREST", "REDUCING REST", "REDUCING|\"REST"}, Op::REST, Op::REDUCE, 0, 0, 0, Wordkind::PLAIN, Ending::NONWORD,
     R"rule(("RREST"|"REDUCING"{SEP}"REST"))rule"},
    {{"..", "INTERVAL", "SPACE", "\xB0\xE9"}, Op::INTERVAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ENLIST", "\xB0\xE5"}, Op::ENLIST, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GROUP"}, Op::GROUP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GRADEUP", "\xB0\xB6"}, Op::GRADEUP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GRADEDOWN", "\xB0\xB7"}, Op::GRADEDOWN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MATRIXINVERSE", "\xB0\xCE"}, Op::MATRIXINVERSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DEPTH", "\xB0\xAD"}, Op::DEPTH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RANK"}, Op::RANK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ASSEMBLE"}, Op::ASSEMBLE, 0, GLOBAL, 0, 0, Wordkind::PLAIN},
    {{"DISASSEMBLE"}, Op::DISASSEMBLE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SLEEP"}, Op::SLEEP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TIME"}, Op::TIME, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"POSITION"}, Op::POSITION, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!", "EXEC", "EXECUTE", "\xB0\xF0"}, Op::EXECUTE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LOOP"}, Op::LOOP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LOOPING", "REPEAT"}, Op::LOOP, Op::DISCARD, 0, 0, 0, Wordkind::PLAIN},
    {{"RESULT"}, Op::RESULT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"REEVAL", "REEVALUATE"}, Op::REEVALUATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"OPERATOR", "VERB"}, Op::OPERATOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"AT"}, Op::AT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GET"}, Op::GET, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DO"}, Op::DO, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"FORMAT", "TEXT", "\xB0\xE0"}, Op::FORMAT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MIRROR"}, Op::MIRROR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"REVERSE", "REVERSEFIRSTAXIS", "\xB0\xDC"}, Op::REVERSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"REVERSEAXIS", "\xB0\xDC[]"}, Op::REVERSEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"REVERSELASTAXIS", "\xB0\xEC"}, Op::REVERSELASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TRANSPOSE", "\xB0\xED"}, Op::TRANSPOSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"+"}, Op::ADD, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"ADD"}, Op::ADD, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"-"}, Op::SUBTRACT, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"CENTER", "CENTRE", "SUBTRACT"}, Op::SUBTRACT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"*"}, Op::MULTIPLY, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"MULTIPLY", "TIMES", "\xB9"}, Op::MULTIPLY, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"/"}, Op::DIVIDE, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"DIVIDE", "\xBA"}, Op::DIVIDE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"|"}, Op::RESIDUE, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"MOD", "MODULO", "RESIDUE"}, Op::RESIDUE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MIN", "MINIMUM", "SMALLER", "\xDB"}, Op::MINIMUM, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LARGER", "MAX", "MAXIMUM", "\xDA"}, Op::MAXIMUM, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"**"}, Op::POWER, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"ROOT"}, Op::RECIPROCAL, 0, 0, 0, Op::POWER, Wordkind::PLAIN},
    {{"POW", "POWER"}, Op::POWER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LOG", "LOGARITHM", "\xA9"}, Op::LOGARITHM, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CIRCULAR", "TRIG", "TRIGONOMETRIC", "\xB1"}, Op::CIRCULAR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"BINOMIAL"}, Op::BINOMIAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"^"}, Op::AND, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"AND", "CONJUNCTION"}, Op::AND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"v"}, Op::OR, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"DISJUNCTION", "OR", "\xEF"}, Op::OR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"~^"}, Op::NAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"NAND", "\xDE"}, Op::NAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"~v"}, Op::NOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"NOR", "\xDF"}, Op::NOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!^"}, Op::STRONGAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"STRONGAND", "STRONGCONJUNCTION"}, Op::STRONGAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!v"}, Op::STRONGOR, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"!\xEF", "STRONGDISJUNCTION", "STRONGOR"}, Op::STRONGOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!~^"}, Op::STRONGNAND, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"!\xDE", "STRONGNAND"}, Op::STRONGNAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!~v"}, Op::STRONGNOR, 0, 0, 0, 0, Wordkind::PLAIN, Ending::ANY},
    {{"!\xDF", "STRONGNOR"}, Op::STRONGNOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"==", "IDENTICAL"}, Op::IDENTICAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"##", "NOTIDENTICAL", "~=="}, Op::NOTIDENTICAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"<", "LESS"}, Op::LESS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"<=", "=<", "NOTGREATER", "\xC8", "~>"}, Op::NOTGREATER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"=", "EQUAL", "EQUIVALENT"}, Op::EQUIVALENT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"=>", ">=", "NOTLESS", "\xC9", "~<"}, Op::NOTLESS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{">", "GREATER"}, Op::GREATER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"#", "<>", "NOTEQUAL", "NOTEQUIVALENT", "\xBD", "~="}, Op::NOTEQUIVALENT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RESHAPE", "\xF2"}, Op::RESHAPE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{",", "CAT", "CATENATE", "CONS"}, Op::CATENATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{",[]", "CATENATEAXIS"}, Op::CATENATEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CATENATELASTAXIS", "\xB8"}, Op::CATENATELASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{",[.]", "LAMINATE"}, Op::LAMINATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PARTITION", "\xEA"}, Op::PARTITION, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PARTITIONAXIS", "\xEA[]"}, Op::PARTITIONAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PICK", "\xEB"}, Op::PICK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DROP", "\xC7"}, Op::DROP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DROPAXIS", "\xC7[]"}, Op::DROPAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TAKE", "\xC6"}, Op::TAKE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TAKEAXIS", "\xC6[]"}, Op::TAKEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"WITHOUT", "~~"}, Op::WITHOUT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INDEXOF", "\xE9"}, Op::INDEXOF, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MEMBER", "\xE5"}, Op::MEMBER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GRADEUPCOLLATING", "\xB6"}, Op::GRADEUPCOLLATING, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GRADEDOWNCOLLATING", "\xB7"}, Op::GRADEDOWNCOLLATING, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!??", "DEAL"}, Op::DEAL, 0, ISPROBABLE, 0, 0, Wordkind::PLAIN},
    {{"FIND", "\xF5"}, Op::FIND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ENCODE", "\xC2"}, Op::ENCODE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DECODE", "\xC3"}, Op::DECODE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MATRIXDIVIDE", "\xCE"}, Op::MATRIXDIVIDE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MATCH", "\xAD"}, Op::MATCH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXACT MATCH", "EXACT\t\nMATCH", "EXACTMATCH"}, Op::MATCH, Op::EXACT, 0, 0, 0, Wordkind::PLAIN, Ending::NONWORD,
     R"rule("EXACT"{BL}"MATCH")rule"},
    {{"FORMATSPECIFIED", "\xE0"}, Op::FORMATSPECIFIED, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INDEXED", "\xCF"}, Op::INDEXED, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INDEXEDAXIS", "\xCF[]"}, Op::INDEXEDAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INDEX", "[]"}, Op::INDEX, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INDEXAXIS", "[][]"}, Op::INDEXAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXPAND", "\\"}, Op::EXPAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXPANDAXIS", "\\[]"}, Op::EXPANDAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXPANDLASTAXIS", "\xB2"}, Op::EXPANDLASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INNERPRODUCT", "\xAB.\xAB"}, Op::INNERPRODUCT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SUM"}, Op::REDUCE, Op::ADD, 0, 0, 0, Wordkind::PLAIN},
    {{"PRODUCT"}, Op::REDUCE, Op::MULTIPLY, 0, 0, 0, Wordkind::PLAIN},
    {{"ALL"}, Op::REDUCE, Op::AND, 0, 0, 0, Wordkind::PLAIN},
    {{"ANY"}, Op::REDUCE, Op::OR, 0, 0, 0, Wordkind::PLAIN},
    {{"SMALLEST"}, Op::REDUCE, Op::MINIMUM, 0, 0, 0, Wordkind::PLAIN},
    {{"LARGEST"}, Op::REDUCE, Op::MAXIMUM, 0, 0, 0, Wordkind::PLAIN},
    {{"SUMLASTAXIS", "SUMROWS"}, Op::REDUCELASTAXIS, Op::ADD, 0, 0, 0, Wordkind::PLAIN},
    {{"PRODUCTLASTAXIS", "PRODUCTROWS"}, Op::REDUCELASTAXIS, Op::MULTIPLY, 0, 0, 0, Wordkind::PLAIN},
    {{"ALLLASTAXIS", "ALLROWS"}, Op::REDUCELASTAXIS, Op::AND, 0, 0, 0, Wordkind::PLAIN},
    {{"ANYLASTAXIS", "ANYROW"}, Op::REDUCELASTAXIS, Op::OR, 0, 0, 0, Wordkind::PLAIN},
    {{"SMALLESTLASTAXIS", "SMALLESTROW"}, Op::REDUCELASTAXIS, Op::MINIMUM, 0, 0, 0, Wordkind::PLAIN},
    {{"LARGESTLASTAXIS", "LARGESTROW"}, Op::REDUCELASTAXIS, Op::MAXIMUM, 0, 0, 0, Wordkind::PLAIN},
    {{"COMPRESS"}, Op::COMPRESS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"COMPRESSAXIS", "COMPRESSCOLUMNS"}, Op::COMPRESSAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"COMPRESSLASTAXIS", "COMPRESSROWS"}, Op::COMPRESSLASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"/../", "REPLICATE"}, Op::REPLICATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"/../[]", "REPLICATEAXIS"}, Op::REPLICATEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"REPLICATELASTAXIS", "\xB3"}, Op::REPLICATELASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ROTATE", "\xDC"}, Op::ROTATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ROTATEAXIS", "\xDC[]"}, Op::ROTATEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ROTATELASTAXIS", "\xEC"}, Op::ROTATELASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TRANSPOSEGENERAL", "\xED"}, Op::TRANSPOSEGENERAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INTRODUCE"}, Op::INTRODUCE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXTRODUCE"}, Op::EXTRODUCE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MASK", "STENCIL"}, Op::MASK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EACH"}, Op::EACH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CONTEXT", "DICTIONARY"}, Op::CONTEXT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PREVIOUS CONTEXT", "PREVIOUSDICTIONARY"}, Op::CONTEXT, Op::PREVIOUS, 0, 0, 0, Wordkind::PLAIN, Ending::NONWORD,
     R"rule("PREVIOUS"{BL}("CONTEXT"|"DICTIONARY"))rule"},
    {{"BASIC CONTEXT", "GLOBAL\nDICTIONARY"}, Op::CONTEXT, Op::BASIC, 0, 0, 0, Wordkind::PLAIN, Ending::NONWORD,
     R"rule(("BASIC"|"GLOBAL"){BL}("CONTEXT"|"DICTIONARY"))rule"},
    {{"NEW CONTEXT", "NEW SMALL DICTIONARY", "NEWSMALLCONTEXT"}, Op::CONTEXT, Op::SMALL, 0, 0, 0, Wordkind::PLAIN, Ending::NONWORD,
     R"rule("NEW"{BL}("SMALL"{BL})?("CONTEXT"|"DICTIONARY"))rule"},
    {{"NEW LARGE CONTEXT", "NEWLARGEDICTIONARY"}, Op::CONTEXT, Op::LARGE, 0, 0, 0, Wordkind::PLAIN, Ending::NONWORD,
     R"rule("NEW"{BL}"LARGE"{BL}("CONTEXT"|"DICTIONARY"))rule"},
    {{"ASSIGN", "\xC4"}, Op::ASSIGN, 0, 0, 0, 0, Wordkind::ASSIGNING},
    {{"SET"}, Op::SET, 0, 0, 0, 0, Wordkind::ASSIGNING},
    {{"FORGET"}, Op::FORGET, 0, GLOBALCHANGE, 0, 0, Wordkind::PLAIN},
    {{"GOTO", "\xC5"}, Op::GOTO, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"?\xC5", "IF"}, Op::IF, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"JUMP", "\xC5%"}, Op::JUMP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CHECK"}, Op::CHECK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CLEAR"}, Op::CLEAR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DISCARD", "LEFT", "POP", "\xC1"}, Op::DISCARD, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RIGHT", "\xC0"}, Op::RIGHT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DUP", "DUPLICATE", "\xC0\xC0"}, Op::DUPLICATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXCH", "EXCHANGE", "SWAP", "\xC1\xC0"}, Op::SWAP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"..]", "COLLECT"}, Op::COLLECT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{":]", "COLLECTALL"}, Op::COLLECT, Op::DISCARD, 0, 0, 0, Wordkind::PLAIN},
    {{"DISPERSE"}, Op::DISPERSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MARK", "[."}, Op::MARK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{".]", "COLLECTFROMMARK"}, Op::COLLECT, Op::MARK, 0, 0, 0, Wordkind::PLAIN},
    {{".][.", "DISPERSEFROMMARK"}, Op::DISPERSE, Op::MARK, 0, 0, 0, Wordkind::PLAIN},
    {{"COUNTSTACK"}, Op::COUNTSTACK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"COUNTTOMARK"}, Op::COUNTTOMARK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CLEARTOMARK"}, Op::CLEARTOMARK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DIP"}, Op::DIP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DEEP"}, Op::DEEP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PEEK"}, Op::PEEK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"POKE"}, Op::POKE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PARALLEL"}, Op::PARALLEL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SERIAL"}, Op::SERIAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"OPTIMISED", "OPTIMIZED"}, Op::OPTIMISED, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RETURN"}, Op::RETURN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"YIELD"}, Op::YIELD, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"YIELDTO"}, Op::YIELDTO, 0, 0, 0, Op::RETURN, Wordkind::PLAIN},
    {{"NOOP", "POSTFIX"}, Op::NOOP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PREFIX"}, Op::PREFIX, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INFIX"}, Op::INFIX, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TRACE"}, Op::TRACE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TRACEALL"}, Op::TRACE, Op::REST, 0, 0, 0, Wordkind::PLAIN},
    {{"STEP"}, Op::STEP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"STEPALL"}, Op::STEP, Op::REST, 0, 0, 0, Wordkind::PLAIN},
    {{"RUNALL"}, Op::RUN, Op::REST, 0, 0, 0, Wordkind::PLAIN},
    {{"TEXTEDIT"}, Op::EDIT, Op::TEXTREAD, 0, 0, 0, Wordkind::PLAIN},
    {{"EDIT"}, Op::EDIT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CALL"}, Op::CALL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TEXTCALL"}, Op::CALL, Op::TEXTREAD, 0, 0, 0, Wordkind::PLAIN},
    {{"ENDPROCESS", "OFF", "QUIT"}, Op::ENDPROCESS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"OUTERPRODUCT", "\xB0.\xAB"}, Op::OUTERPRODUCT, 0, 0, 0, 0, Wordkind::MERGE},
    {{"SCAN", "\\\\", "\xB0\xAB\\"}, Op::SCAN, 0, 0, 0, 0, Wordkind::MERGE},
    {{"SCANAXIS", "\\\\[]", "\xB0\xAB\\[]"}, Op::SCANAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"SCANLASTAXIS", "\xB0\xAB\xB2"}, Op::SCANLASTAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"//", "REDUCE", "\xB0\xAB/"}, Op::REDUCE, 0, 0, 0, 0, Wordkind::MERGE},
    {{"//[]", "REDUCEAXIS", "\xB0\xAB/[]"}, Op::REDUCEAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"/-/", "REDUCELASTAXIS", "REDUCEROWS", "\xB0\xAB\xB3"}, Op::REDUCELASTAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"REDUCENWISE", "\xAB/"}, Op::REDUCENWISE, 0, 0, 0, 0, Wordkind::MERGE},
    {{"REDUCENWISEAXIS", "\xAB/[]"}, Op::REDUCENWISEAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"REDUCENWISELASTAXIS", "\xAB\xB3"}, Op::REDUCENWISELASTAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"WRAP"}, Op::MASK, Op::WRAP, 0, 0, 0, Wordkind::WRAPPING},
    {{"REFLECT"}, Op::MASK, Op::REFLECT, 0, 0, 0, Wordkind::WRAPPING},
    {{"?Y", "IF_YES"}, Op::IF_YES, 0, 0, 0, 0, Wordkind::YESNO},
    {{"?N", "IF_NO"}, Op::IF_NO, 0, 0, 0, 0, Wordkind::YESNO},
    {{"SED", "STREAMED", "STREAMEDIT"}, Op::STREAMEDIT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"VARS", "VARIABLES"}, Op::VARIABLES, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"FNS", "FUNCS", "FUNCTIONS"}, Op::FUNCTIONS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RUN"}, Op::RUN, 0, 0, 0, 0, Wordkind::RUNWORD},
    {{"BREAK"}, 0, 0, 0, 0, 0, Wordkind::BREAKWORD},
};
// clang-format on

// ---- words (oper.cpp) ----
// Whether a name written bare would be read as something else: a word of the
// list, a definition's opener, a truth value, or text that begins with END
// (which ends a unit wherever it stands).
bool spellsword(std::string_view name);
// The rule action of a keyword line; text is the matched text.
void keyword(int line, const char *text);
// "::": the next word compiled through oper is the built-in.
void forcebuiltin();
// MASK after WRAP or REFLECT; any other character there reports 982.
void wrappedmask(const char *text);
void notmask();
// A comment opener: true when a comment begins (no user meaning is called).
bool commentopener(const char *text);
// A closed comment: its text without the closer.
void comment(const char *text);
// Stores a record at pc; one that does not fit gives back what it holds.
bool storeowned(point &record);
// Sets a function mark on the innermost open definition.
void markdefinition(uint32_t mark);

// ---- names and definitions (definitions.cpp) ----
// A definition header (the whole matched text, high minus already fixed).
void definition(const char *text);
// ";" and FUNCTIONEND.
void closedefinition(const char *text);
// The innermost open definition is given up with its unit; needs no storage.
void dropdefinition();
// Pending name references for ASSIGN and SET.
void pushreference(unsigned char ref);
// "_", "$" and "." names, plain or after "@".
void sigilname(char sigil, const char *name, bool address);
// "%" label: its definition, or its use after "@".
void labeldefinition(const char *label);
void labeluse(const char *label);
// "&" n, plain or after "@"; digits is the text after "&".
void local(const char *digits, bool address);
// Plain words, read into the word buffer.
void wordstart(const char *text, bool address);
void wordappend(const char *text, size_t length);
void wordfinish(bool address);
void quotedword(const char *word, bool address);

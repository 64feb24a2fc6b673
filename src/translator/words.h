// The words of the language: the keyword table that the scanner rules consult,
// the emitting routines of words, and the rules for names, labels, locals and
// function definitions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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
    CONDITIONAL, // ?Y and ?N
    ASSIGNING,   // ASSIGN and SET consume a pending name reference
    WRAPPING,    // WRAP and REFLECT wait for MASK
    RUNWORD,
    BREAKWORD,
};

// One line of the keyword list. The scanner rule of a line matches its
// spellings; a line whose rule is a pattern (blanks or separators between its
// words) lists sample texts of the pattern.
struct wordrule {
    std::array<const char *, 6> spellings;
    uint16_t opcode;
    uint16_t modifier;
    uint32_t mark;   // function mark set on the definition being written
    int16_t circle;  // CIRCLE: the hidden circle number
    uint16_t second; // opcode of a second record with the empty text, 0 for none
    Wordkind kind;
};

// clang-format off
inline constexpr wordrule wordrules[] = {
    {{"READ"}, READ, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"WRITE"}, WRITE, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"APPEND"}, APPEND, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"FORMTEXT", "TEXTFORM"}, DISASSEMBLE, TEXTWRITE, INOUT, 0, 0, Wordkind::PLAIN},
    {{"READTEXT", "TEXTREAD"}, TEXTREAD, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"TEXTWRITE", "WRITETEXT"}, TEXTWRITE, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"APPENDTEXT", "TEXTAPPEND"}, TEXTAPPEND, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"OPEN", "LSB OPEN", "MSB\nOPEN", "LSBOPEN"}, OPEN, 0, INOUT, 0, 0, Wordkind::OPENFILE},
    {{"CLOSE"}, CLOSE, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"DATAIN", "DATAREAD"}, DATAIN, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"DATAOUT", "DATAWRITE"}, DATAOUT, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"REWIND"}, REWIND, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"REPOSITION", "SEEK"}, SEEK, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"SAVE"}, SAVE, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"LOAD"}, LOAD, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"DUMP", "DUMPSTACK"}, DUMPSTACK, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"REMEMBER"}, REMEMBER, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"WIPE"}, WIPE, 0, GLOBALCHANGE, 0, 0, Wordkind::PLAIN},
    {{"INPUT", "QUADIN", "\xCC"}, INPUT, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"OUTPUT", "TOS", "\xCC\xCC"}, OUTPUT, PRINT, INOUT, 0, 0, Wordkind::PLAIN},
    {{"REVEAL"}, OUTPUT, NOOP, INOUT, 0, 0, Wordkind::PLAIN},
    {{"PRINT", "QUADOUT", "\xCCo"}, PRINT, PRINT, INOUT, 0, 0, Wordkind::PLAIN},
    {{"TELL"}, PRINT, NOOP, INOUT, 0, 0, Wordkind::PLAIN},
    {{"QUOTED", "QUOTEDIN", "QUOTEDINPUT", "QUOTEQUAD", "TEXTINPUT", "\xCD"}, QUOTEDIN, 0, INOUT, 0, 0, Wordkind::PLAIN},
    {{"CONJUGATE", "\xB0+"}, CONJUGATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"NEGATIVE", "\xB0-"}, NEGATIVE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SIGN", "SIGNUM"}, SIGNUM, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DIRECTION", "\xB0\xB9"}, DIRECTION, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RECIPROCAL", "\xB0\xBA"}, RECIPROCAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ABS", "ABSOLUTE", "MAGNITUDE", "\xB0|"}, MAGNITUDE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"BINARY"}, BINARY, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"NUMBER"}, NUMBER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"POLAR"}, POLAR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DEG", "DEGREES"}, DEG, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RAD", "RADIANS"}, RAD, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CARTESIAN"}, CARTESIAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"FLOOR", "\xB0\xDB"}, FLOOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CEIL", "CEILING", "\xB0\xDA"}, CEILING, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INTEGER", "TRUNC", "TRUNCATE"}, TRUNCATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXP", "EXPONENTIAL", "\xB0*", "eX"}, EXPONENTIAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LN", "LOGE", "LOGe", "NATURALLOG", "\xB0\xA9"}, NATURALLOG, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PI*", "PITIMES", "\xB0\xB1"}, PITIMES, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"FACTORIAL", "\xB0!"}, FACTORIAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SIN", "SINUS"}, CIRCULAR, 0, 0, 1, 0, Wordkind::CIRCLE},
    {{"COS", "COSIN", "COSINUS"}, CIRCULAR, 0, 0, 2, 0, Wordkind::CIRCLE},
    {{"TAN", "TANGENS"}, CIRCULAR, 0, 0, 3, 0, Wordkind::CIRCLE},
    {{"COTAN", "COTANGENS", "CTG"}, COTAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SEC", "SECANS"}, SEC, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"COSEC", "COSECANS", "CSC"}, COSEC, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ARCSIN", "ASIN"}, CIRCULAR, 0, 0, -1, 0, Wordkind::CIRCLE},
    {{"ACOS", "ACOSIN", "ARCCOS"}, CIRCULAR, 0, 0, -2, 0, Wordkind::CIRCLE},
    {{"ARCTAN", "ATAN"}, CIRCULAR, 0, 0, -3, 0, Wordkind::CIRCLE},
    {{"ACOTAN", "ACTG", "ARCCOTAN"}, ACOTAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ARCSEC", "ASEC"}, ASEC, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ACOSEC", "ACSC", "ARCCOSEC"}, ACOSEC, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SINH"}, CIRCULAR, 0, 0, 5, 0, Wordkind::CIRCLE},
    {{"COSH", "COSINH"}, CIRCULAR, 0, 0, 6, 0, Wordkind::CIRCLE},
    {{"TANH"}, CIRCULAR, 0, 0, 7, 0, Wordkind::CIRCLE},
    {{"COTANH", "CTGH"}, COTANH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SECH"}, SECH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"COSECH", "CSCH"}, COSECH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ARCSINH", "ASINH"}, CIRCULAR, 0, 0, -5, 0, Wordkind::CIRCLE},
    {{"ACOSH", "ACOSINH", "ARCCOSH", "ARCCOSINH"}, CIRCULAR, 0, 0, -6, 0, Wordkind::CIRCLE},
    {{"ARCTANH", "ATANH"}, CIRCULAR, 0, 0, -7, 0, Wordkind::CIRCLE},
    {{"ACOTANH", "ACTGH"}, ACOTANH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ASECH"}, ASECH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ACOSECH", "ACSCH"}, ACOSECH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CBR", "CUBE", "SQR", "SQUARE"}, POWER, 0, 0, 0, 0, Wordkind::SQUARE},
    {{"CBRT", "SQRT"}, POWER, 0, 0, 0, 0, Wordkind::ROOTS},
    {{"LOG10"}, LOG10, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LD", "LOG2"}, LD, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"B2POW", "PD", "POW2"}, POW2, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"BEPOW", "BePOW", "POWE", "POWe"}, POWE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"B10POW", "POW10"}, POW10, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"NOT", "\xB0~", "~"}, NOT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"BOOLEAN"}, BOOLEAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LOGICAL"}, LOGICAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PROBABLY"}, PROBABLY, 0, ISPROBABLE, 0, 0, Wordkind::PLAIN},
    {{"CONTRADICTION"}, CONTRADICTION, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISBOOLEAN"}, ISBOOLEAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISLOGICAL"}, ISLOGICAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISBINARY"}, ISBINARY, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISNUMBER"}, ISNUMBER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISCARTESIAN"}, ISCARTESIAN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ISPOLAR"}, ISPOLAR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SEED"}, SEED, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RANDOMISE", "RANDOMIZE"}, RANDOMISE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"??", "RANDOM", "\xB0??"}, RANDOM, 0, ISPROBABLE, 0, 0, Wordkind::PLAIN},
    {{"?", "ROLL", "\xB0?"}, ROLL, 0, ISPROBABLE, 0, 0, Wordkind::PLAIN},
    {{"ENASCII"}, ENASCII, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ENCAPSULATE"}, ENCAPSULATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DEASCII"}, DEASCII, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DECAPSULATE"}, DECAPSULATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LENGTH", "SHAPE", "\xB0\xF2"}, SHAPE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RAVEL", "\xB0,"}, RAVEL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RAVELAXIS", "\xB0,[]"}, RAVELAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TABLE", "\xB0\xB8"}, TABLE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ENCLOSE", "\xB0\xEA"}, ENCLOSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ATOM", "SCALAR"}, ENCLOSE, NUMBER, 0, 0, 0, Wordkind::PLAIN},
    {{"ENCLOSEAXIS", "\xB0\xEA[]"}, ENCLOSEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DISCLOSE", "\xB0\xEB"}, DISCLOSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DISCLOSEAXIS", "\xB0\xEB[]"}, DISCLOSEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CAR", "FIRST", "\xB0\xC6"}, FIRST, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"FIRSTONE", "FIRST ELEMENT", "FIRST\"|ELEMENT", "FIRSTELEMENT"}, FIRST, FIRST, 0, 0, 0, Wordkind::PLAIN},
    {{"CDR", "REST", "\xB0\xC7"}, REST, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RREST", "REDUCING REST", "REDUCING|\"REST"}, REST, REDUCE, 0, 0, 0, Wordkind::PLAIN},
    {{"..", "INTERVAL", "SPACE", "\xB0\xE9"}, INTERVAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ENLIST", "\xB0\xE5"}, ENLIST, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GROUP"}, GROUP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GRADEUP", "\xB0\xB6"}, GRADEUP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GRADEDOWN", "\xB0\xB7"}, GRADEDOWN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MATRIXINVERSE", "\xB0\xCE"}, MATRIXINVERSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DEPTH", "\xB0\xAD"}, DEPTH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RANK"}, RANK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ASSEMBLE"}, ASSEMBLE, 0, GLOBAL, 0, 0, Wordkind::PLAIN},
    {{"DISASSEMBLE"}, DISASSEMBLE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SLEEP"}, SLEEP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TIME"}, TIME, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"POSITION"}, POSITION, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!", "EXEC", "EXECUTE", "\xB0\xF0"}, EXECUTE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LOOP"}, LOOP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LOOPING", "REPEAT"}, LOOP, DISCARD, 0, 0, 0, Wordkind::PLAIN},
    {{"RESULT"}, RESULT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"REEVAL", "REEVALUATE"}, REEVALUATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"OPERATOR", "VERB"}, OPERATOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"AT"}, AT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GET"}, GET, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DO"}, DO, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"FORMAT", "TEXT", "\xB0\xE0"}, FORMAT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MIRROR"}, MIRROR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"REVERSE", "REVERSEFIRSTAXIS", "\xB0\xDC"}, REVERSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"REVERSEAXIS", "\xB0\xDC[]"}, REVERSEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"REVERSELASTAXIS", "\xB0\xEC"}, REVERSELASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TRANSPOSE", "\xB0\xED"}, TRANSPOSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"+"}, ADD, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ADD"}, ADD, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"-"}, SUBTRACT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CENTER", "CENTRE", "SUBTRACT"}, SUBTRACT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"*"}, MULTIPLY, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MULTIPLY", "TIMES", "\xB9"}, MULTIPLY, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"/"}, DIVIDE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DIVIDE", "\xBA"}, DIVIDE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"|"}, RESIDUE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MOD", "MODULO", "RESIDUE"}, RESIDUE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MIN", "MINIMUM", "SMALLER", "\xDB"}, MINIMUM, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LARGER", "MAX", "MAXIMUM", "\xDA"}, MAXIMUM, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"**"}, POWER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ROOT"}, RECIPROCAL, 0, 0, 0, POWER, Wordkind::PLAIN},
    {{"POW", "POWER"}, POWER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"LOG", "LOGARITHM", "\xA9"}, LOGARITHM, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CIRCULAR", "TRIG", "TRIGONOMETRIC", "\xB1"}, CIRCULAR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"BINOMIAL"}, BINOMIAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"^"}, AND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"AND", "CONJUNCTION"}, AND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"v"}, OR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DISJUNCTION", "OR", "\xEF"}, OR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"~^"}, NAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"NAND", "\xDE"}, NAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"~v"}, NOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"NOR", "\xDF"}, NOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!^"}, STRONGAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"STRONGAND", "STRONGCONJUNCTION"}, STRONGAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!v"}, STRONGOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!\xEF", "STRONGDISJUNCTION", "STRONGOR"}, STRONGOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!~^"}, STRONGNAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!\xDE", "STRONGNAND"}, STRONGNAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!~v"}, STRONGNOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!\xDF", "STRONGNOR"}, STRONGNOR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"==", "IDENTICAL"}, IDENTICAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"##", "NOTIDENTICAL", "~=="}, NOTIDENTICAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"<", "LESS"}, LESS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"<=", "=<", "NOTGREATER", "\xC8", "~>"}, NOTGREATER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"=", "EQUAL", "EQUIVALENT"}, EQUIVALENT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"=>", ">=", "NOTLESS", "\xC9", "~<"}, NOTLESS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{">", "GREATER"}, GREATER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"#", "<>", "NOTEQUAL", "NOTEQUIVALENT", "\xBD", "~="}, NOTEQUIVALENT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RESHAPE", "\xF2"}, RESHAPE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{",", "CAT", "CATENATE", "CONS"}, CATENATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{",[]", "CATENATEAXIS"}, CATENATEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CATENATELASTAXIS", "\xB8"}, CATENATELASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{",[.]", "LAMINATE"}, LAMINATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PARTITION", "\xEA"}, PARTITION, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PARTITIONAXIS", "\xEA[]"}, PARTITIONAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PICK", "\xEB"}, PICK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DROP", "\xC7"}, DROP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DROPAXIS", "\xC7[]"}, DROPAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TAKE", "\xC6"}, TAKE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TAKEAXIS", "\xC6[]"}, TAKEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"WITHOUT", "~~"}, WITHOUT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INDEXOF", "\xE9"}, INDEXOF, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MEMBER", "\xE5"}, MEMBER, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GRADEUPCOLLATING", "\xB6"}, GRADEUPCOLLATING, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"GRADEDOWNCOLLATING", "\xB7"}, GRADEDOWNCOLLATING, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"!??", "DEAL"}, DEAL, 0, ISPROBABLE, 0, 0, Wordkind::PLAIN},
    {{"FIND", "\xF5"}, FIND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ENCODE", "\xC2"}, ENCODE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DECODE", "\xC3"}, DECODE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MATRIXDIVIDE", "\xCE"}, MATRIXDIVIDE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MATCH", "\xAD"}, MATCH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXACT MATCH", "EXACT\t\nMATCH", "EXACTMATCH"}, MATCH, EXACT, 0, 0, 0, Wordkind::PLAIN},
    {{"FORMATSPECIFIED", "\xE0"}, FORMATSPECIFIED, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INDEXED", "\xCF"}, INDEXED, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INDEXEDAXIS", "\xCF[]"}, INDEXEDAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INDEX", "[]"}, INDEX, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INDEXAXIS", "[][]"}, INDEXAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXPAND", "\\"}, EXPAND, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXPANDAXIS", "\\[]"}, EXPANDAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXPANDLASTAXIS", "\xB2"}, EXPANDLASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INNERPRODUCT", "\xAB.\xAB"}, INNERPRODUCT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SUM"}, REDUCE, ADD, 0, 0, 0, Wordkind::PLAIN},
    {{"PRODUCT"}, REDUCE, MULTIPLY, 0, 0, 0, Wordkind::PLAIN},
    {{"ALL"}, REDUCE, AND, 0, 0, 0, Wordkind::PLAIN},
    {{"ANY"}, REDUCE, OR, 0, 0, 0, Wordkind::PLAIN},
    {{"SMALLEST"}, REDUCE, MINIMUM, 0, 0, 0, Wordkind::PLAIN},
    {{"LARGEST"}, REDUCE, MAXIMUM, 0, 0, 0, Wordkind::PLAIN},
    {{"SUMLASTAXIS", "SUMROWS"}, REDUCELASTAXIS, ADD, 0, 0, 0, Wordkind::PLAIN},
    {{"PRODUCTLASTAXIS", "PRODUCTROWS"}, REDUCELASTAXIS, MULTIPLY, 0, 0, 0, Wordkind::PLAIN},
    {{"ALLLASTAXIS", "ALLROWS"}, REDUCELASTAXIS, AND, 0, 0, 0, Wordkind::PLAIN},
    {{"ANYLASTAXIS", "ANYROW"}, REDUCELASTAXIS, OR, 0, 0, 0, Wordkind::PLAIN},
    {{"SMALLESTLASTAXIS", "SMALLESTROW"}, REDUCELASTAXIS, MINIMUM, 0, 0, 0, Wordkind::PLAIN},
    {{"LARGESTLASTAXIS", "LARGESTROW"}, REDUCELASTAXIS, MAXIMUM, 0, 0, 0, Wordkind::PLAIN},
    {{"COMPRESS"}, COMPRESS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"COMPRESSAXIS", "COMPRESSCOLUMNS"}, COMPRESSAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"COMPRESSLASTAXIS", "COMPRESSROWS"}, COMPRESSLASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"/../", "REPLICATE"}, REPLICATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"/../[]", "REPLICATEAXIS"}, REPLICATEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"REPLICATELASTAXIS", "\xB3"}, REPLICATELASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ROTATE", "\xDC"}, ROTATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ROTATEAXIS", "\xDC[]"}, ROTATEAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"ROTATELASTAXIS", "\xEC"}, ROTATELASTAXIS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TRANSPOSEGENERAL", "\xED"}, TRANSPOSEGENERAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INTRODUCE"}, INTRODUCE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXTRODUCE"}, EXTRODUCE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MASK", "STENCIL"}, MASK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EACH"}, EACH, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CONTEXT", "DICTIONARY"}, CONTEXT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PREVIOUS CONTEXT", "PREVIOUSDICTIONARY"}, CONTEXT, PREVIOUS, 0, 0, 0, Wordkind::PLAIN},
    {{"BASIC CONTEXT", "GLOBAL\nDICTIONARY"}, CONTEXT, BASIC, 0, 0, 0, Wordkind::PLAIN},
    {{"NEW CONTEXT", "NEW SMALL DICTIONARY", "NEWSMALLCONTEXT"}, CONTEXT, SMALL, 0, 0, 0, Wordkind::PLAIN},
    {{"NEW LARGE CONTEXT", "NEWLARGEDICTIONARY"}, CONTEXT, LARGE, 0, 0, 0, Wordkind::PLAIN},
    {{"ASSIGN", "\xC4"}, ASSIGN, 0, 0, 0, 0, Wordkind::ASSIGNING},
    {{"SET"}, SET, 0, 0, 0, 0, Wordkind::ASSIGNING},
    {{"FORGET"}, FORGET, 0, GLOBALCHANGE, 0, 0, Wordkind::PLAIN},
    {{"GOTO", "\xC5"}, GOTO, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"?\xC5", "IF"}, IF, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"JUMP", "\xC5%"}, JUMP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CHECK"}, CHECK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CLEAR"}, CLEAR, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DISCARD", "LEFT", "POP", "\xC1"}, DISCARD, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RIGHT", "\xC0"}, RIGHT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DUP", "DUPLICATE", "\xC0\xC0"}, DUPLICATE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"EXCH", "EXCHANGE", "SWAP", "\xC1\xC0"}, SWAP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"..]", "COLLECT"}, COLLECT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{":]", "COLLECTALL"}, COLLECT, DISCARD, 0, 0, 0, Wordkind::PLAIN},
    {{"DISPERSE"}, DISPERSE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"MARK", "[."}, MARK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{".]", "COLLECTFROMMARK"}, COLLECT, MARK, 0, 0, 0, Wordkind::PLAIN},
    {{".][.", "DISPERSEFROMMARK"}, DISPERSE, MARK, 0, 0, 0, Wordkind::PLAIN},
    {{"COUNTSTACK"}, COUNTSTACK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"COUNTTOMARK"}, COUNTTOMARK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CLEARTOMARK"}, CLEARTOMARK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DIP"}, DIP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"DEEP"}, DEEP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PEEK"}, PEEK, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"POKE"}, POKE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PARALLEL"}, PARALLEL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"SERIAL"}, SERIAL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"OPTIMISED", "OPTIMIZED"}, OPTIMISED, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RETURN"}, RETURN, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"YIELD"}, YIELD, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"YIELDTO"}, YIELDTO, 0, 0, 0, RETURN, Wordkind::PLAIN},
    {{"NOOP", "POSTFIX"}, NOOP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"PREFIX"}, PREFIX, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"INFIX"}, INFIX, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TRACE"}, TRACE, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TRACEALL"}, TRACE, REST, 0, 0, 0, Wordkind::PLAIN},
    {{"STEP"}, STEP, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"STEPALL"}, STEP, REST, 0, 0, 0, Wordkind::PLAIN},
    {{"RUNALL"}, RUN, REST, 0, 0, 0, Wordkind::PLAIN},
    {{"TEXTEDIT"}, EDIT, TEXTREAD, 0, 0, 0, Wordkind::PLAIN},
    {{"EDIT"}, EDIT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"CALL"}, CALL, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"TEXTCALL"}, CALL, TEXTREAD, 0, 0, 0, Wordkind::PLAIN},
    {{"ENDPROCESS", "OFF", "QUIT"}, ENDPROCESS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"OUTERPRODUCT", "\xB0.\xAB"}, OUTERPRODUCT, 0, 0, 0, 0, Wordkind::MERGE},
    {{"SCAN", "\\\\", "\xB0\xAB\\"}, SCAN, 0, 0, 0, 0, Wordkind::MERGE},
    {{"SCANAXIS", "\\\\[]", "\xB0\xAB\\[]"}, SCANAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"SCANLASTAXIS", "\xB0\xAB\xB2"}, SCANLASTAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"//", "REDUCE", "\xB0\xAB/"}, REDUCE, 0, 0, 0, 0, Wordkind::MERGE},
    {{"//[]", "REDUCEAXIS", "\xB0\xAB/[]"}, REDUCEAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"/-/", "REDUCELASTAXIS", "REDUCEROWS", "\xB0\xAB\xB3"}, REDUCELASTAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"REDUCENWISE", "\xAB/"}, REDUCENWISE, 0, 0, 0, 0, Wordkind::MERGE},
    {{"REDUCENWISEAXIS", "\xAB/[]"}, REDUCENWISEAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"REDUCENWISELASTAXIS", "\xAB\xB3"}, REDUCENWISELASTAXIS, 0, 0, 0, 0, Wordkind::MERGE},
    {{"WRAP"}, MASK, WRAP, 0, 0, 0, Wordkind::WRAPPING},
    {{"REFLECT"}, MASK, REFLECT, 0, 0, 0, Wordkind::WRAPPING},
    {{"?Y", "IF_YES"}, IF_YES, 0, 0, 0, 0, Wordkind::CONDITIONAL},
    {{"?N", "IF_NO"}, IF_NO, 0, 0, 0, 0, Wordkind::CONDITIONAL},
    {{"SED", "STREAMED", "STREAMEDIT"}, STREAMEDIT, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"VARS", "VARIABLES"}, VARIABLES, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"FNS", "FUNCS", "FUNCTIONS"}, FUNCTIONS, 0, 0, 0, 0, Wordkind::PLAIN},
    {{"RUN"}, RUN, 0, 0, 0, 0, Wordkind::RUNWORD},
    {{"BREAK"}, 0, 0, 0, 0, 0, Wordkind::BREAKWORD},
};
// clang-format on

// The line whose first spelling is key; a key that no line has does not compile.
consteval int wordline(std::string_view key) {
    for (size_t i = 0; i < std::size(wordrules); i++)
        if (key == wordrules[i].spellings[0])
            return static_cast<int>(i);
    throw "no keyword line with this first spelling";
}

// ---- words (oper.cpp) ----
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

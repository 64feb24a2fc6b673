// The words of the language: the keyword table, from which the build writes
// the scanner's keyword rules, the emitting routines of words, and the rules
// for names, labels, locals and function definitions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "opcodenames.h"
#include "ostrel.h"

struct symtab;

// What a keyword rule does beyond storing its OPERATOR record.
enum class Wordkind : uint8_t {
    PLAIN,     // the record, its modifier and its mark
    OPENFILE,  // OPEN, modifier SMALL for the "LSB" spelling
    FIXED,     // a word of fixed operand (fixedoperand.h), which a user's meaning receives too
    MERGE,     // qualifies the OPERATOR record before it
    YESNO,     // ?Y and ?N
    ASSIGNING, // ASSIGN and SET consume a pending name reference
    WRAPPING,  // WRAP and REFLECT wait for MASK
    RUNWORD,
    BREAKWORD,
};

// Where a keyword's match may end.
enum class Ending : uint8_t {
    NONWORD, // before a character that is no letter, digit or underscore
    ANY,     // wherever its text ends: "+1" is ADD and 1
};

// What a line of the keyword list says beyond its spellings and its opcode;
// a plain line says nothing more.
struct wordoptions {
    Wordkind kind = Wordkind::PLAIN;
    uint16_t modifier = 0; // the record's modifier
    uint32_t mark = 0;     // function mark set on the definition being written
    Ending ending = Ending::NONWORD;
    const char *pattern = nullptr; // the rule's pattern, where it is not the spellings
};

// One line of the keyword list, and the only place a spelling is written:
// the scanner's keyword rules are generated from the lines, in their order
// (keywordrules.cpp; the first rule wins a tie, so the order counts). A
// line's rule matches its spellings; a line whose rule is a flex pattern
// (blanks or separators between its words) carries the pattern and lists
// sample texts of it as its spellings.
struct wordrule : wordoptions {
    std::array<const char *, 6> spellings;
    uint16_t opcode;
};

// A line: word({"RANK"}, Op::RANK), and what else it says by name:
// word({"SUM"}, Op::REDUCE, {.modifier = Op::ADD}).
constexpr wordrule word(std::array<const char *, 6> spellings, uint16_t opcode, wordoptions options = {}) {
    return {options, spellings, opcode};
}

// clang-format off
inline constexpr wordrule wordrules[] = {
    word({"READ"}, Op::READ, {.mark = INOUT}),
    word({"WRITE"}, Op::WRITE, {.mark = INOUT}),
    word({"APPEND"}, Op::APPEND, {.mark = INOUT}),
    word({"FORMTEXT", "TEXTFORM"}, Op::DISASSEMBLE, {.modifier = Op::TEXTWRITE, .mark = INOUT}),
    word({"READTEXT", "TEXTREAD"}, Op::TEXTREAD, {.mark = INOUT}),
    word({"TEXTWRITE", "WRITETEXT"}, Op::TEXTWRITE, {.mark = INOUT}),
    word({"APPENDTEXT", "TEXTAPPEND"}, Op::TEXTAPPEND, {.mark = INOUT}),
    word({"OPEN", "LSB OPEN", "MSB\nOPEN", "LSBOPEN"}, Op::OPEN, {.kind = Wordkind::OPENFILE, .mark = INOUT,
         .pattern = R"rule(("OPEN"|("LSB"|"MSB"){BL}"OPEN"))rule"}),
    word({"CLOSE"}, Op::CLOSE, {.mark = INOUT}),
    word({"DATAIN", "DATAREAD"}, Op::DATAIN, {.mark = INOUT}),
    word({"DATAOUT", "DATAWRITE"}, Op::DATAOUT, {.mark = INOUT}),
    word({"REWIND"}, Op::REWIND, {.mark = INOUT}),
    word({"REPOSITION", "SEEK"}, Op::SEEK, {.mark = INOUT}),
    word({"SAVE"}, Op::SAVE, {.mark = INOUT}),
    word({"LOAD"}, Op::LOAD, {.mark = INOUT}),
    word({"DUMP", "DUMPSTACK"}, Op::DUMPSTACK, {.mark = INOUT}),
    word({"REMEMBER"}, Op::REMEMBER, {.mark = INOUT}),
    word({"WIPE"}, Op::WIPE, {.mark = GLOBALCHANGE}),
    word({"INPUT", "QUADIN", "\xCC"}, Op::INPUT, {.mark = INOUT}),
    word({"OUTPUT", "TOS", "\xCC\xCC"}, Op::OUTPUT, {.modifier = Op::PRINT, .mark = INOUT}),
    word({"REVEAL"}, Op::OUTPUT, {.modifier = Op::NOOP, .mark = INOUT}),
    word({"PRINT", "QUADOUT", "\xCCo"}, Op::PRINT, {.modifier = Op::PRINT, .mark = INOUT}),
    word({"TELL"}, Op::PRINT, {.modifier = Op::NOOP, .mark = INOUT}),
    word({"QUOTED", "QUOTEDIN", "QUOTEDINPUT", "QUOTEQUAD", "TEXTINPUT", "\xCD"}, Op::QUOTEDIN, {.mark = INOUT}),
    word({"CONJUGATE", "\xB0+"}, Op::CONJUGATE),
    word({"NEGATIVE", "\xB0-"}, Op::NEGATIVE),
    word({"SIGN", "SIGNUM"}, Op::SIGNUM),
    word({"DIRECTION", "\xB0\xB9"}, Op::DIRECTION),
    word({"RECIPROCAL", "\xB0\xBA"}, Op::RECIPROCAL),
    word({"ABS", "ABSOLUTE", "MAGNITUDE", "\xB0|"}, Op::MAGNITUDE),
    word({"BINARY"}, Op::BINARY),
    word({"NUMBER"}, Op::NUMBER),
    word({"POLAR"}, Op::POLAR),
    word({"DEG", "DEGREES"}, Op::DEG),
    word({"RAD", "RADIANS"}, Op::RAD),
    word({"CARTESIAN"}, Op::CARTESIAN),
    word({"FLOOR", "\xB0\xDB"}, Op::FLOOR),
    word({"CEIL", "CEILING", "\xB0\xDA"}, Op::CEILING),
    word({"INTEGER", "TRUNC", "TRUNCATE"}, Op::TRUNCATE),
    word({"EXP", "EXPONENTIAL", "\xB0*", "eX"}, Op::EXPONENTIAL),
    word({"LN", "LOGE", "LOGe", "NATURALLOG", "\xB0\xA9"}, Op::NATURALLOG),
    word({"PI*", "PITIMES", "\xB0\xB1"}, Op::PITIMES),
    word({"FACTORIAL", "\xB0!"}, Op::FACTORIAL),
    word({"SIN", "SINUS"}, Op::SIN, {.kind = Wordkind::FIXED}),
    word({"COS", "COSIN", "COSINUS"}, Op::COS, {.kind = Wordkind::FIXED}),
    word({"TAN", "TANGENS"}, Op::TAN, {.kind = Wordkind::FIXED}),
    word({"COTAN", "COTANGENS", "CTG"}, Op::COTAN),
    word({"SEC", "SECANS"}, Op::SEC),
    word({"COSEC", "COSECANS", "CSC"}, Op::COSEC),
    word({"ARCSIN", "ASIN"}, Op::ASIN, {.kind = Wordkind::FIXED}),
    word({"ACOS", "ACOSIN", "ARCCOS"}, Op::ACOS, {.kind = Wordkind::FIXED}),
    word({"ARCTAN", "ATAN"}, Op::ATAN, {.kind = Wordkind::FIXED}),
    word({"ACOTAN", "ACTG", "ARCCOTAN"}, Op::ACOTAN),
    word({"ARCSEC", "ASEC"}, Op::ASEC),
    word({"ACOSEC", "ACSC", "ARCCOSEC"}, Op::ACOSEC),
    word({"SINH"}, Op::SINH, {.kind = Wordkind::FIXED}),
    word({"COSH", "COSINH"}, Op::COSH, {.kind = Wordkind::FIXED}),
    word({"TANH"}, Op::TANH, {.kind = Wordkind::FIXED}),
    word({"COTANH", "CTGH"}, Op::COTANH),
    word({"SECH"}, Op::SECH),
    word({"COSECH", "CSCH"}, Op::COSECH),
    word({"ARCSINH", "ASINH"}, Op::ASINH, {.kind = Wordkind::FIXED}),
    word({"ACOSH", "ACOSINH", "ARCCOSH", "ARCCOSINH"}, Op::ACOSH, {.kind = Wordkind::FIXED}),
    word({"ARCTANH", "ATANH"}, Op::ATANH, {.kind = Wordkind::FIXED}),
    word({"ACOTANH", "ACTGH"}, Op::ACOTANH),
    word({"ASECH"}, Op::ASECH),
    word({"ACOSECH", "ACSCH"}, Op::ACOSECH),
    word({"CBR", "CUBE"}, Op::CUBE, {.kind = Wordkind::FIXED}),
    word({"SQR", "SQUARE"}, Op::SQUARE, {.kind = Wordkind::FIXED}),
    word({"CBRT"}, Op::CBRT, {.kind = Wordkind::FIXED}),
    word({"SQRT"}, Op::SQRT, {.kind = Wordkind::FIXED}),
    word({"LOG10"}, Op::LOG10),
    word({"LD", "LOG2"}, Op::LD),
    word({"B2POW", "PD", "POW2"}, Op::POW2),
    word({"BEPOW", "BePOW", "POWE", "POWe"}, Op::POWE),
    word({"B10POW", "POW10"}, Op::POW10),
    word({"NOT", "\xB0~", "~"}, Op::NOT),
    word({"BOOLEAN"}, Op::BOOLEAN),
    word({"LOGICAL"}, Op::LOGICAL),
    word({"PROBABLY"}, Op::PROBABLY, {.mark = ISPROBABLE}),
    word({"CONTRADICTION"}, Op::CONTRADICTION),
    word({"ISBOOLEAN"}, Op::ISBOOLEAN),
    word({"ISLOGICAL"}, Op::ISLOGICAL),
    word({"ISBINARY"}, Op::ISBINARY),
    word({"ISNUMBER"}, Op::ISNUMBER),
    word({"ISCARTESIAN"}, Op::ISCARTESIAN),
    word({"ISPOLAR"}, Op::ISPOLAR),
    word({"SEED"}, Op::SEED),
    word({"RANDOMISE", "RANDOMIZE"}, Op::RANDOMISE, {.ending = Ending::ANY}),
    word({"??", "RANDOM", "\xB0??"}, Op::RANDOM, {.mark = ISPROBABLE}),
    word({"?", "ROLL", "\xB0?"}, Op::ROLL, {.mark = ISPROBABLE}),
    word({"ENASCII"}, Op::ENASCII),
    word({"ENCAPSULATE"}, Op::ENCAPSULATE),
    word({"DEASCII"}, Op::DEASCII),
    word({"DECAPSULATE"}, Op::DECAPSULATE),
    word({"LENGTH", "SHAPE", "\xB0\xF2"}, Op::SHAPE),
    word({"RAVEL", "\xB0,"}, Op::RAVEL),
    word({"RAVELAXIS", "\xB0,[]"}, Op::RAVELAXIS),
    word({"TABLE", "\xB0\xB8"}, Op::TABLE),
    word({"ENCLOSE", "\xB0\xEA"}, Op::ENCLOSE),
    word({"ATOM", "SCALAR"}, Op::ENCLOSE, {.modifier = Op::NUMBER}),
    word({"ENCLOSEAXIS", "\xB0\xEA[]"}, Op::ENCLOSEAXIS),
    word({"DISCLOSE", "\xB0\xEB"}, Op::DISCLOSE),
    word({"DISCLOSEAXIS", "\xB0\xEB[]"}, Op::DISCLOSEAXIS),
    word({"CAR", "FIRST", "\xB0\xC6"}, Op::FIRST),
    word({"FIRSTONE", "FIRST ELEMENT", "FIRST\"|ELEMENT", "FIRSTELEMENT"}, Op::FIRST, {.modifier = Op::FIRST,
         .pattern = R"rule(("FIRSTONE"|"FIRST"{SEP}"ELEMENT"))rule"}),
    word({"CDR", "REST", "\xB0\xC7"}, Op::REST),
    word({"RREST", "REDUCING REST", "REDUCING|\"REST"}, Op::REST, {.modifier = Op::REDUCE,
         .pattern = R"rule(("RREST"|"REDUCING"{SEP}"REST"))rule"}),
    word({"..", "INTERVAL", "SPACE", "\xB0\xE9"}, Op::INTERVAL),
    word({"ENLIST", "\xB0\xE5"}, Op::ENLIST),
    word({"GROUP"}, Op::GROUP),
    word({"GRADEUP", "\xB0\xB6"}, Op::GRADEUP),
    word({"GRADEDOWN", "\xB0\xB7"}, Op::GRADEDOWN),
    word({"MATRIXINVERSE", "\xB0\xCE"}, Op::MATRIXINVERSE),
    word({"DEPTH", "\xB0\xAD"}, Op::DEPTH),
    word({"RANK"}, Op::RANK),
    word({"ASSEMBLE"}, Op::ASSEMBLE, {.mark = GLOBAL}),
    word({"DISASSEMBLE"}, Op::DISASSEMBLE),
    word({"SLEEP"}, Op::SLEEP),
    word({"TIME"}, Op::TIME),
    word({"POSITION"}, Op::POSITION),
    word({"!", "EXEC", "EXECUTE", "\xB0\xF0"}, Op::EXECUTE),
    word({"LOOP"}, Op::LOOP),
    word({"LOOPING", "REPEAT"}, Op::LOOP, {.modifier = Op::DISCARD}),
    word({"RESULT"}, Op::RESULT),
    word({"REEVAL", "REEVALUATE"}, Op::REEVALUATE),
    word({"OPERATOR", "VERB"}, Op::OPERATOR),
    word({"AT"}, Op::AT),
    word({"GET"}, Op::GET),
    word({"DO"}, Op::DO),
    word({"FORMAT", "TEXT", "\xB0\xE0"}, Op::FORMAT),
    word({"MIRROR"}, Op::MIRROR),
    word({"REVERSE", "REVERSEFIRSTAXIS", "\xB0\xDC"}, Op::REVERSE),
    word({"REVERSEAXIS", "\xB0\xDC[]"}, Op::REVERSEAXIS),
    word({"REVERSELASTAXIS", "\xB0\xEC"}, Op::REVERSELASTAXIS),
    word({"TRANSPOSE", "\xB0\xED"}, Op::TRANSPOSE),
    word({"+"}, Op::ADD, {.ending = Ending::ANY}),
    word({"ADD"}, Op::ADD),
    word({"-"}, Op::SUBTRACT, {.ending = Ending::ANY}),
    word({"CENTER", "CENTRE", "SUBTRACT"}, Op::SUBTRACT),
    word({"*"}, Op::MULTIPLY, {.ending = Ending::ANY}),
    word({"MULTIPLY", "TIMES", "\xB9"}, Op::MULTIPLY),
    word({"/"}, Op::DIVIDE, {.ending = Ending::ANY}),
    word({"DIVIDE", "\xBA"}, Op::DIVIDE),
    word({"|"}, Op::RESIDUE, {.ending = Ending::ANY}),
    word({"MOD", "MODULO", "RESIDUE"}, Op::RESIDUE),
    word({"MIN", "MINIMUM", "SMALLER", "\xDB"}, Op::MINIMUM),
    word({"LARGER", "MAX", "MAXIMUM", "\xDA"}, Op::MAXIMUM),
    word({"**"}, Op::POWER, {.ending = Ending::ANY}),
    word({"ROOT"}, Op::ROOT),
    word({"POW", "POWER"}, Op::POWER),
    word({"LOG", "LOGARITHM", "\xA9"}, Op::LOGARITHM),
    word({"CIRCULAR", "TRIG", "TRIGONOMETRIC", "\xB1"}, Op::CIRCULAR),
    word({"BINOMIAL"}, Op::BINOMIAL),
    word({"^"}, Op::AND, {.ending = Ending::ANY}),
    word({"AND", "CONJUNCTION"}, Op::AND),
    word({"v"}, Op::OR, {.ending = Ending::ANY}),
    word({"DISJUNCTION", "OR", "\xEF"}, Op::OR),
    word({"~^"}, Op::NAND),
    word({"NAND", "\xDE"}, Op::NAND),
    word({"~v"}, Op::NOR),
    word({"NOR", "\xDF"}, Op::NOR),
    word({"!^"}, Op::STRONGAND),
    word({"STRONGAND", "STRONGCONJUNCTION"}, Op::STRONGAND),
    word({"!v"}, Op::STRONGOR, {.ending = Ending::ANY}),
    word({"!\xEF", "STRONGDISJUNCTION", "STRONGOR"}, Op::STRONGOR),
    word({"!~^"}, Op::STRONGNAND, {.ending = Ending::ANY}),
    word({"!\xDE", "STRONGNAND"}, Op::STRONGNAND),
    word({"!~v"}, Op::STRONGNOR, {.ending = Ending::ANY}),
    word({"!\xDF", "STRONGNOR"}, Op::STRONGNOR),
    word({"==", "IDENTICAL"}, Op::IDENTICAL),
    word({"##", "NOTIDENTICAL", "~=="}, Op::NOTIDENTICAL),
    word({"<", "LESS"}, Op::LESS),
    word({"<=", "=<", "NOTGREATER", "\xC8", "~>"}, Op::NOTGREATER),
    word({"=", "EQUAL", "EQUIVALENT"}, Op::EQUIVALENT),
    word({"=>", ">=", "NOTLESS", "\xC9", "~<"}, Op::NOTLESS),
    word({">", "GREATER"}, Op::GREATER),
    word({"#", "<>", "NOTEQUAL", "NOTEQUIVALENT", "\xBD", "~="}, Op::NOTEQUIVALENT),
    word({"RESHAPE", "\xF2"}, Op::RESHAPE),
    word({",", "CAT", "CATENATE", "CONS"}, Op::CATENATE),
    word({",[]", "CATENATEAXIS"}, Op::CATENATEAXIS),
    word({"CATENATELASTAXIS", "\xB8"}, Op::CATENATELASTAXIS),
    word({",[.]", "LAMINATE"}, Op::LAMINATE),
    word({"PARTITION", "\xEA"}, Op::PARTITION),
    word({"PARTITIONAXIS", "\xEA[]"}, Op::PARTITIONAXIS),
    word({"PICK", "\xEB"}, Op::PICK),
    word({"DROP", "\xC7"}, Op::DROP),
    word({"DROPAXIS", "\xC7[]"}, Op::DROPAXIS),
    word({"TAKE", "\xC6"}, Op::TAKE),
    word({"TAKEAXIS", "\xC6[]"}, Op::TAKEAXIS),
    word({"WITHOUT", "~~"}, Op::WITHOUT),
    word({"INDEXOF", "\xE9"}, Op::INDEXOF),
    word({"MEMBER", "\xE5"}, Op::MEMBER),
    word({"GRADEUPCOLLATING", "\xB6"}, Op::GRADEUPCOLLATING),
    word({"GRADEDOWNCOLLATING", "\xB7"}, Op::GRADEDOWNCOLLATING),
    word({"!??", "DEAL"}, Op::DEAL, {.mark = ISPROBABLE}),
    word({"FIND", "\xF5"}, Op::FIND),
    word({"ENCODE", "\xC2"}, Op::ENCODE),
    word({"DECODE", "\xC3"}, Op::DECODE),
    word({"MATRIXDIVIDE", "\xCE"}, Op::MATRIXDIVIDE),
    word({"MATCH", "\xAD"}, Op::MATCH),
    word({"EXACT MATCH", "EXACT\t\nMATCH", "EXACTMATCH"}, Op::MATCH, {.modifier = Op::EXACT,
         .pattern = R"rule("EXACT"{BL}"MATCH")rule"}),
    word({"FORMATSPECIFIED", "\xE0"}, Op::FORMATSPECIFIED),
    word({"INDEXED", "\xCF"}, Op::INDEXED),
    word({"INDEXEDAXIS", "\xCF[]"}, Op::INDEXEDAXIS),
    word({"INDEX", "[]"}, Op::INDEX),
    word({"INDEXAXIS", "[][]"}, Op::INDEXAXIS),
    word({"EXPAND", "\\"}, Op::EXPAND),
    word({"EXPANDAXIS", "\\[]"}, Op::EXPANDAXIS),
    word({"EXPANDLASTAXIS", "\xB2"}, Op::EXPANDLASTAXIS),
    word({"INNERPRODUCT", "\xAB.\xAB"}, Op::INNERPRODUCT),
    word({"SUM"}, Op::REDUCE, {.modifier = Op::ADD}),
    word({"PRODUCT"}, Op::REDUCE, {.modifier = Op::MULTIPLY}),
    word({"ALL"}, Op::REDUCE, {.modifier = Op::AND}),
    word({"ANY"}, Op::REDUCE, {.modifier = Op::OR}),
    word({"SMALLEST"}, Op::REDUCE, {.modifier = Op::MINIMUM}),
    word({"LARGEST"}, Op::REDUCE, {.modifier = Op::MAXIMUM}),
    word({"SUMLASTAXIS", "SUMROWS"}, Op::REDUCELASTAXIS, {.modifier = Op::ADD}),
    word({"PRODUCTLASTAXIS", "PRODUCTROWS"}, Op::REDUCELASTAXIS, {.modifier = Op::MULTIPLY}),
    word({"ALLLASTAXIS", "ALLROWS"}, Op::REDUCELASTAXIS, {.modifier = Op::AND}),
    word({"ANYLASTAXIS", "ANYROW"}, Op::REDUCELASTAXIS, {.modifier = Op::OR}),
    word({"SMALLESTLASTAXIS", "SMALLESTROW"}, Op::REDUCELASTAXIS, {.modifier = Op::MINIMUM}),
    word({"LARGESTLASTAXIS", "LARGESTROW"}, Op::REDUCELASTAXIS, {.modifier = Op::MAXIMUM}),
    word({"COMPRESS"}, Op::COMPRESS),
    word({"COMPRESSAXIS", "COMPRESSCOLUMNS"}, Op::COMPRESSAXIS),
    word({"COMPRESSLASTAXIS", "COMPRESSROWS"}, Op::COMPRESSLASTAXIS),
    word({"/../", "REPLICATE"}, Op::REPLICATE),
    word({"/../[]", "REPLICATEAXIS"}, Op::REPLICATEAXIS),
    word({"REPLICATELASTAXIS", "\xB3"}, Op::REPLICATELASTAXIS),
    word({"ROTATE", "\xDC"}, Op::ROTATE),
    word({"ROTATEAXIS", "\xDC[]"}, Op::ROTATEAXIS),
    word({"ROTATELASTAXIS", "\xEC"}, Op::ROTATELASTAXIS),
    word({"TRANSPOSEGENERAL", "\xED"}, Op::TRANSPOSEGENERAL),
    word({"INTRODUCE"}, Op::INTRODUCE),
    word({"EXTRODUCE"}, Op::EXTRODUCE),
    word({"MASK", "STENCIL"}, Op::MASK),
    word({"EACH"}, Op::EACH),
    word({"CONTEXT", "DICTIONARY"}, Op::CONTEXT),
    word({"PREVIOUS CONTEXT", "PREVIOUSDICTIONARY"}, Op::CONTEXT, {.modifier = Op::PREVIOUS,
         .pattern = R"rule("PREVIOUS"{BL}("CONTEXT"|"DICTIONARY"))rule"}),
    word({"BASIC CONTEXT", "GLOBAL\nDICTIONARY"}, Op::CONTEXT, {.modifier = Op::BASIC,
         .pattern = R"rule(("BASIC"|"GLOBAL"){BL}("CONTEXT"|"DICTIONARY"))rule"}),
    word({"NEW CONTEXT", "NEW SMALL DICTIONARY", "NEWSMALLCONTEXT"}, Op::CONTEXT, {.modifier = Op::SMALL,
         .pattern = R"rule("NEW"{BL}("SMALL"{BL})?("CONTEXT"|"DICTIONARY"))rule"}),
    word({"NEW LARGE CONTEXT", "NEWLARGEDICTIONARY"}, Op::CONTEXT, {.modifier = Op::LARGE,
         .pattern = R"rule("NEW"{BL}"LARGE"{BL}("CONTEXT"|"DICTIONARY"))rule"}),
    word({"ASSIGN", "\xC4"}, Op::ASSIGN, {.kind = Wordkind::ASSIGNING}),
    word({"SET"}, Op::SET, {.kind = Wordkind::ASSIGNING}),
    word({"FORGET"}, Op::FORGET, {.mark = GLOBALCHANGE}),
    word({"GOTO", "\xC5"}, Op::GOTO),
    word({"?\xC5", "IF"}, Op::IF),
    word({"JUMP", "\xC5%"}, Op::JUMP),
    word({"CHECK"}, Op::CHECK),
    word({"CLEAR"}, Op::CLEAR),
    word({"DISCARD", "LEFT", "POP", "\xC1"}, Op::DISCARD),
    word({"RIGHT", "\xC0"}, Op::RIGHT),
    word({"DUP", "DUPLICATE", "\xC0\xC0"}, Op::DUPLICATE),
    word({"EXCH", "EXCHANGE", "SWAP", "\xC1\xC0"}, Op::SWAP),
    word({"..]", "COLLECT"}, Op::COLLECT),
    word({":]", "COLLECTALL"}, Op::COLLECT, {.modifier = Op::DISCARD}),
    word({"DISPERSE"}, Op::DISPERSE),
    word({"MARK", "[."}, Op::MARK),
    word({".]", "COLLECTFROMMARK"}, Op::COLLECT, {.modifier = Op::MARK}),
    word({".][.", "DISPERSEFROMMARK"}, Op::DISPERSE, {.modifier = Op::MARK}),
    word({"COUNTSTACK"}, Op::COUNTSTACK),
    word({"COUNTTOMARK"}, Op::COUNTTOMARK),
    word({"CLEARTOMARK"}, Op::CLEARTOMARK),
    word({"DIP"}, Op::DIP),
    word({"DEEP"}, Op::DEEP),
    word({"PEEK"}, Op::PEEK),
    word({"POKE"}, Op::POKE),
    word({"PARALLEL"}, Op::PARALLEL),
    word({"SERIAL"}, Op::SERIAL),
    word({"OPTIMISED", "OPTIMIZED"}, Op::OPTIMISED),
    word({"RETURN"}, Op::RETURN),
    word({"YIELD"}, Op::YIELD),
    word({"YIELDTO"}, Op::YIELDTO),
    word({"NOOP", "POSTFIX"}, Op::NOOP),
    word({"PREFIX"}, Op::PREFIX),
    word({"INFIX"}, Op::INFIX),
    word({"TRACE"}, Op::TRACE),
    word({"TRACEALL"}, Op::TRACE, {.modifier = Op::REST}),
    word({"STEP"}, Op::STEP),
    word({"STEPALL"}, Op::STEP, {.modifier = Op::REST}),
    word({"RUNALL"}, Op::RUN, {.modifier = Op::REST}),
    word({"TEXTEDIT"}, Op::EDIT, {.modifier = Op::TEXTREAD}),
    word({"EDIT"}, Op::EDIT),
    word({"CALL"}, Op::CALL),
    word({"TEXTCALL"}, Op::CALL, {.modifier = Op::TEXTREAD}),
    word({"ENDPROCESS", "OFF", "QUIT"}, Op::ENDPROCESS),
    word({"OUTERPRODUCT", "\xB0.\xAB"}, Op::OUTERPRODUCT, {.kind = Wordkind::MERGE}),
    word({"SCAN", "\\\\", "\xB0\xAB\\"}, Op::SCAN, {.kind = Wordkind::MERGE}),
    word({"SCANAXIS", "\\\\[]", "\xB0\xAB\\[]"}, Op::SCANAXIS, {.kind = Wordkind::MERGE}),
    word({"SCANLASTAXIS", "\xB0\xAB\xB2"}, Op::SCANLASTAXIS, {.kind = Wordkind::MERGE}),
    word({"//", "REDUCE", "\xB0\xAB/"}, Op::REDUCE, {.kind = Wordkind::MERGE}),
    word({"//[]", "REDUCEAXIS", "\xB0\xAB/[]"}, Op::REDUCEAXIS, {.kind = Wordkind::MERGE}),
    word({"/-/", "REDUCELASTAXIS", "REDUCEROWS", "\xB0\xAB\xB3"}, Op::REDUCELASTAXIS, {.kind = Wordkind::MERGE}),
    word({"REDUCENWISE", "\xAB/"}, Op::REDUCENWISE, {.kind = Wordkind::MERGE}),
    word({"REDUCENWISEAXIS", "\xAB/[]"}, Op::REDUCENWISEAXIS, {.kind = Wordkind::MERGE}),
    word({"REDUCENWISELASTAXIS", "\xAB\xB3"}, Op::REDUCENWISELASTAXIS, {.kind = Wordkind::MERGE}),
    word({"WRAP"}, Op::MASK, {.kind = Wordkind::WRAPPING, .modifier = Op::WRAP}),
    word({"REFLECT"}, Op::MASK, {.kind = Wordkind::WRAPPING, .modifier = Op::REFLECT}),
    word({"?Y", "IF_YES"}, Op::IF_YES, {.kind = Wordkind::YESNO}),
    word({"?N", "IF_NO"}, Op::IF_NO, {.kind = Wordkind::YESNO}),
    word({"SED", "STREAMED", "STREAMEDIT"}, Op::STREAMEDIT),
    word({"VARS", "VARIABLES"}, Op::VARIABLES),
    word({"FNS", "FUNCS", "FUNCTIONS"}, Op::FUNCTIONS),
    word({"RUN"}, Op::RUN, {.kind = Wordkind::RUNWORD}),
    word({"BREAK"}, 0, {.kind = Wordkind::BREAKWORD}),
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

// The list of scalar words: each line is the word's whole row of the opcode
// list (opcodes.h takes these rows from here) and what runs it. The list
// itself needs nothing; its users give the columns meaning.
#pragma once

// The scalar words. Their columns:
//   number      its opcode, as in the opcode list (opcodes.h): one no other row has
//   opcode      Op::opcode, and its name in messages and listings
//   class       its type class (typeclasses.h): the checks the machine makes before the word runs
//   address     the two characters from which address keys are built
//   family      MONADIC, DYADIC, or FIXEDBASE: run by the dyadic member named, with a constant operand
//   member      its record of element rules (monadicmember or dyadicmember)
//   whole       the whole-array function
//   kernel      the slice kernel of its shared jobs
//   draws       DRAWS when it draws random numbers: its functions take the caller's random state
//   infallible  HAS bits of the element types it cannot fail on: shared work on those runs on
//               while the interpreter goes on (a dyadic member may ask more, see infallibleon)
// The word table's records of the scalar words (what runs each, its member,
// slice kernel and failure types; every one leaves a shared job running), the
// declarations and definitions of the functions (through opcoderoutines.h,
// which the build writes from the list) and the differential generator's word
// lists (scripts/docs words) are generated from it.
// clang-format off
#define OSTREL_SCALARS(X) \
    X(  7, CONJUGATE,     MONADIC, '`', '-', MONADIC,   conjugatemember,     conjugate,       vec_conjugate,     NODRAW, PLAINNUMBERS) \
    X(  8, NEGATIVE,      MONADIC, 's', 'g', MONADIC,   negativemember,      negative,        vec_negative,      NODRAW, PLAINNUMBERS) \
    X(  9, SIGNUM,        MONADIC, 'd', 'r', MONADIC,   signummember,        signum,          vec_signum,        NODRAW, PLAINNUMBERS) \
    X( 10, DIRECTION,     MONADIC, '`', '/', MONADIC,   directionmember,     direction,       vec_direction,     NODRAW, PLAINNUMBERS) \
    X( 11, RECIPROCAL,    MONADIC, '`', '|', MONADIC,   reciprocalmember,    reciprocal,      vec_reciprocal,    NODRAW, PLAINNUMBERS) \
    X( 12, MAGNITUDE,     MONADIC, 'b', 'i', MONADIC,   magnitudemember,     magnitude,       vec_magnitude,     NODRAW, PLAINNUMBERS) \
    X( 13, BINARY,        MONADIC, 'n', 'u', MONADIC,   binarymember,        binary,          vec_binary,        NODRAW, 0) \
    X( 14, NUMBER,        MONADIC, 'p', 'o', MONADIC,   numbermember,        number,          vec_number,        NODRAW, 0) \
    X( 15, POLAR,         MONADIC, 'd', 'G', MONADIC,   polarmember,         polar,           vec_polar,         NODRAW, 0) \
    X( 16, DEG,           MONADIC, 'r', 'D', MONADIC,   degmember,           deg,             vec_deg,           NODRAW, 0) \
    X( 17, RAD,           MONADIC, 'c', 'a', MONADIC,   radmember,           rad,             vec_rad,           NODRAW, 0) \
    X( 18, CARTESIAN,     MONADIC, 'f', 'l', MONADIC,   cartesianmember,     cartesian,       vec_cartesian,     NODRAW, 0) \
    X( 19, FLOOR,         MONADIC, 'c', 'e', MONADIC,   floormember,         flooring,        vec_flooring,      NODRAW, PLAINNUMBERS) \
    X( 20, CEILING,       MONADIC, 't', 'R', MONADIC,   ceilingmember,       ceiling,         vec_ceiling,       NODRAW, PLAINNUMBERS) \
    X( 21, TRUNCATE,      MONADIC, '`', '^', MONADIC,   truncatemember,      Truncate,        vec_Truncate,      NODRAW, PLAINNUMBERS) \
    X( 22, EXPONENTIAL,   MONADIC, 'l', 'n', MONADIC,   exponentialmember,   exponential,     vec_exponential,   NODRAW, PLAINNUMBERS) \
    X( 23, NATURALLOG,    MONADIC, 'p', 'i', MONADIC,   naturallogmember,    naturallog,      vec_naturallog,    NODRAW, PLAINNUMBERS) \
    X( 24, PITIMES,       MONADIC, '`', '!', MONADIC,   pitimesmember,       pitimes,         vec_pitimes,       NODRAW, PLAINNUMBERS) \
    X( 25, FACTORIAL,     MONADIC, '`', '~', MONADIC,   factorialmember,     factorial,       vec_factorial,     NODRAW, 0) \
    X( 26, NOT,           MONADIC, '`', 'b', MONADIC,   notmember,           Not,             vec_not,           NODRAW, 0) \
    X( 27, BOOLEAN,       MONADIC, '`', 'l', MONADIC,   booleanmember,       boolean,         vec_boolean,       DRAWS,  0) \
    X( 28, LOGICAL,       MONADIC, 'p', 'r', MONADIC,   logicalmember,       logical,         vec_logical,       NODRAW, 0) \
    X( 29, PROBABLY,      MONADIC, '>', '<', MONADIC,   probablymember,      probably,        vec_probably,      DRAWS,  0) \
    X( 30, CONTRADICTION, MONADIC, 'i', 'b', MONADIC,   contradictionmember, contradiction,   vec_contradiction, NODRAW, 0) \
    X( 31, ISBOOLEAN,     MONADIC, 'i', 'l', MONADIC,   isbooleanmember,     isboolean,       vec_isboolean,     NODRAW, 0) \
    X( 32, ISLOGICAL,     MONADIC, 'i', 'B', MONADIC,   islogicalmember,     islogical,       vec_islogical,     NODRAW, 0) \
    X( 33, ISBINARY,      MONADIC, 'i', 'N', MONADIC,   isbinarymember,      isbinary,        vec_isbinary,      NODRAW, 0) \
    X( 34, ISNUMBER,      MONADIC, 'i', 'c', MONADIC,   isnumbermember,      isnumber,        vec_isnumber,      NODRAW, 0) \
    X( 35, ISCARTESIAN,   MONADIC, 'i', 'P', MONADIC,   iscartesianmember,   iscartesian,     vec_iscartesian,   NODRAW, 0) \
    X( 36, ISPOLAR,       MONADIC, '=', '?', MONADIC,   ispolarmember,       ispolar,         vec_ispolar,       NODRAW, 0) \
    X( 39, ROLL,          MONADIC, '"', '?', MONADIC,   rollmember,          roll,            vec_roll,          DRAWS,  0) \
    X( 40, RANDOM,        MONADIC, 'c', '1', MONADIC,   randommember,        Random,          vec_Random,        DRAWS,  0) \
    X( 41, SIN,           MONADIC, 'c', '2', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 42, COS,           MONADIC, 'c', '3', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 43, TAN,           MONADIC, 'c', '4', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 47, ASIN,          MONADIC, 'c', '8', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 48, ACOS,          MONADIC, 'c', '9', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 49, ATAN,          MONADIC, 'c', 'A', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 53, SINH,          MONADIC, 'c', 'E', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 54, COSH,          MONADIC, 'c', 'F', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 55, TANH,          MONADIC, 'c', 'G', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 59, ASINH,         MONADIC, 'c', 'K', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 60, ACOSH,         MONADIC, 'c', 'L', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 61, ATANH,         MONADIC, 'c', 'M', FIXEDBASE, circularmember,      fixedoperandword, vec_circular,      NODRAW, PLAINNUMBERS) \
    X( 65, SQUARE,        MONADIC, 'c', 'b', FIXEDBASE, powermember,         fixedoperandword, vec_power,         NODRAW, 0) \
    X( 66, CUBE,          MONADIC, 's', 'r', FIXEDBASE, powermember,         fixedoperandword, vec_power,         NODRAW, 0) \
    X( 67, SQRT,          MONADIC, 'c', 'r', FIXEDBASE, powermember,         fixedoperandword, vec_power,         NODRAW, 0) \
    X( 68, CBRT,          MONADIC, 'p', '2', FIXEDBASE, powermember,         fixedoperandword, vec_power,         NODRAW, 0) \
    X( 69, POW2,          MONADIC, 'p', 'e', FIXEDBASE, powermember,         fixedoperandword, vec_power,         NODRAW, 0) \
    X( 70, POWE,          MONADIC, 'p', '1', FIXEDBASE, powermember,         fixedoperandword, vec_power,         NODRAW, 0) \
    X( 71, POW10,         MONADIC, 'l', 'd', FIXEDBASE, powermember,         fixedoperandword, vec_power,         NODRAW, 0) \
    X( 72, LD,            MONADIC, 'l', 'g', FIXEDBASE, logarithmmember,     fixedoperandword, vec_logarithm,     NODRAW, 0) \
    X( 73, LOG10,         MONADIC, 'o', 't', FIXEDBASE, logarithmmember,     fixedoperandword, vec_logarithm,     NODRAW, 0) \
    X(122, ADD,           DYADIC,  ' ', '-', DYADIC,    addmember,           add,             vec_add,           NODRAW, PLAINNUMBERS) \
    X(123, SUBTRACT,      DYADIC,  ' ', '*', DYADIC,    subtractmember,      subtract,        vec_subtract,      NODRAW, PLAINNUMBERS) \
    X(124, MULTIPLY,      DYADIC,  ' ', '/', DYADIC,    multiplymember,      multiply,        vec_multiply,      NODRAW, PLAINNUMBERS) \
    X(125, DIVIDE,        DYADIC,  ' ', '|', DYADIC,    dividemember,        divide,          vec_divide,        NODRAW, PLAINNUMBERS) \
    X(126, RESIDUE,       DYADIC,  'm', 'n', DYADIC,    residuemember,       residue,         vec_residue,       NODRAW, UPTOCOMPLEX) \
    X(127, MINIMUM,       DYADIC,  'm', 'x', DYADIC,    minimummember,       minimum,         vec_minimum,       NODRAW, UPTOCOMPLEX) \
    X(128, MAXIMUM,       DYADIC,  '*', '*', DYADIC,    maximummember,       maximum,         vec_maximum,       NODRAW, UPTOCOMPLEX) \
    X(129, POWER,         DYADIC,  ' ', 'l', DYADIC,    powermember,         power,           vec_power,         NODRAW, 0) \
    X(269, ROOT,          DYADIC,  'R', 'o', DYADIC,    rootmember,          root,            vec_root,          NODRAW, 0) \
    X(130, LOGARITHM,     DYADIC,  ' ', 'c', DYADIC,    logarithmmember,     logarithm,       vec_logarithm,     NODRAW, 0) \
    X(131, CIRCULAR,      DYADIC,  ' ', '!', DYADIC,    circularmember,      circular,        vec_circular,      NODRAW, PLAINNUMBERS) \
    X(132, BINOMIAL,      DYADIC,  ' ', '^', DYADIC,    binomialmember,      binomial,        vec_binomial,      NODRAW, 0) \
    X(133, AND,           DYADIC,  ' ', 'v', DYADIC,    andmember,           and_,            vec_and,           NODRAW, 0) \
    X(134, OR,            DYADIC,  '~', '^', DYADIC,    ormember,            or_,             vec_or,            NODRAW, 0) \
    X(135, NAND,          DYADIC,  '~', 'v', DYADIC,    nandmember,          nand,            vec_nand,          NODRAW, 0) \
    X(136, NOR,           DYADIC,  '!', '^', DYADIC,    normember,           nor,             vec_nor,           NODRAW, 0) \
    X(137, STRONGAND,     DYADIC,  '!', 'v', DYADIC,    strongandmember,     strongand,       vec_strongand,     NODRAW, 0) \
    X(138, STRONGOR,      DYADIC,  '!', 'n', DYADIC,    strongormember,      strongor,        vec_strongor,      NODRAW, 0) \
    X(139, STRONGNAND,    DYADIC,  '!', 'm', DYADIC,    strongnandmember,    strongnand,      vec_strongnand,    NODRAW, 0) \
    X(140, STRONGNOR,     DYADIC,  '=', '=', DYADIC,    strongnormember,     strongnor,       vec_strongnor,     NODRAW, 0) \
    X(141, IDENTICAL,     DYADIC,  '~', '=', DYADIC,    identicalmember,     identical,       vec_identical,     NODRAW, PLAINNUMBERS) \
    X(142, NOTIDENTICAL,  DYADIC,  ' ', '<', DYADIC,    notidenticalmember,  notidentical,    vec_notidentical,  NODRAW, PLAINNUMBERS) \
    X(143, LESS,          DYADIC,  '~', '>', DYADIC,    lessmember,          less,            vec_less,          NODRAW, PLAINNUMBERS) \
    X(144, NOTGREATER,    DYADIC,  ' ', '=', DYADIC,    notgreatermember,    notgreater,      vec_notgreater,    NODRAW, PLAINNUMBERS) \
    X(145, EQUIVALENT,    DYADIC,  '~', '<', DYADIC,    equivalentmember,    equivalent,      vec_equivalent,    NODRAW, PLAINNUMBERS) \
    X(146, NOTLESS,       DYADIC,  ' ', '>', DYADIC,    notlessmember,       notless,         vec_notless,       NODRAW, PLAINNUMBERS) \
    X(147, GREATER,       DYADIC,  'n', '=', DYADIC,    greatermember,       greater,         vec_greater,       NODRAW, PLAINNUMBERS) \
    X(148, NOTEQUIVALENT, DYADIC,  'w', 't', DYADIC,    notequivalentmember, notequivalent,   vec_notequivalent, NODRAW, PLAINNUMBERS)
// clang-format on

// For the list's users: OSTREL_FAMILY(F, family, ...) is what follows for a
// row of family F, nothing for a row of another.
#define OSTREL_FAMILY(want, family, ...) OSTREL_FAMILY_##want##_##family(__VA_ARGS__)
#define OSTREL_FAMILY_MONADIC_MONADIC(...) __VA_ARGS__
#define OSTREL_FAMILY_MONADIC_FIXEDBASE(...)
#define OSTREL_FAMILY_MONADIC_DYADIC(...)
#define OSTREL_FAMILY_FIXEDBASE_MONADIC(...)
#define OSTREL_FAMILY_FIXEDBASE_FIXEDBASE(...) __VA_ARGS__
#define OSTREL_FAMILY_FIXEDBASE_DYADIC(...)
#define OSTREL_FAMILY_DYADIC_MONADIC(...)
#define OSTREL_FAMILY_DYADIC_FIXEDBASE(...)
#define OSTREL_FAMILY_DYADIC_DYADIC(...) __VA_ARGS__

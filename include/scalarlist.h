// The list of scalar words: each row names an opcode of the opcode list
// (opcodes.h), whose handler column says SCALAR. Its users expand it with
// Op:: names and include opcodes.h themselves; the list itself needs nothing.
#pragma once

// The scalar words. Their columns:
//   opcode      the word's row in the opcode list
//   family      MONADIC, DYADIC, or FIXEDBASE: run by the dyadic member named, with a constant operand
//   member      its record of element rules (monadicmember or dyadicmember)
//   whole       the whole-array function
//   kernel      the slice kernel of its shared jobs
//   draws       DRAWS when it draws random numbers: its functions take the caller's random state
//   infallible  HAS bits of the element types it cannot fail on: shared work on those runs on
//               while the interpreter goes on (a dyadic member may ask more, see infallibleon)
// The word table's scalar rows, the "leaves the job running" test, the member
// table, the functions' declarations and the differential generator's word
// lists (scripts/docs words) are generated from it.
#define OSTREL_SCALARS(X) \
    X(CONJUGATE,     MONADIC,   conjugatemember,     conjugate,       vec_conjugate,     NODRAW, PLAINNUMBERS) \
    X(NEGATIVE,      MONADIC,   negativemember,      negative,        vec_negative,      NODRAW, PLAINNUMBERS) \
    X(SIGNUM,        MONADIC,   signummember,        signum,          vec_signum,        NODRAW, PLAINNUMBERS) \
    X(DIRECTION,     MONADIC,   directionmember,     direction,       vec_direction,     NODRAW, PLAINNUMBERS) \
    X(RECIPROCAL,    MONADIC,   reciprocalmember,    reciprocal,      vec_reciprocal,    NODRAW, PLAINNUMBERS) \
    X(MAGNITUDE,     MONADIC,   magnitudemember,     magnitude,       vec_magnitude,     NODRAW, PLAINNUMBERS) \
    X(BINARY,        MONADIC,   binarymember,        binary,          vec_binary,        NODRAW, 0) \
    X(NUMBER,        MONADIC,   numbermember,        number,          vec_number,        NODRAW, 0) \
    X(POLAR,         MONADIC,   polarmember,         polar,           vec_polar,         NODRAW, 0) \
    X(DEG,           MONADIC,   degmember,           deg,             vec_deg,           NODRAW, 0) \
    X(RAD,           MONADIC,   radmember,           rad,             vec_rad,           NODRAW, 0) \
    X(CARTESIAN,     MONADIC,   cartesianmember,     cartesian,       vec_cartesian,     NODRAW, 0) \
    X(FLOOR,         MONADIC,   floormember,         flooring,        vec_flooring,      NODRAW, PLAINNUMBERS) \
    X(CEILING,       MONADIC,   ceilingmember,       ceiling,         vec_ceiling,       NODRAW, PLAINNUMBERS) \
    X(TRUNCATE,      MONADIC,   truncatemember,      Truncate,        vec_Truncate,      NODRAW, PLAINNUMBERS) \
    X(EXPONENTIAL,   MONADIC,   exponentialmember,   exponential,     vec_exponential,   NODRAW, PLAINNUMBERS) \
    X(NATURALLOG,    MONADIC,   naturallogmember,    naturallog,      vec_naturallog,    NODRAW, PLAINNUMBERS) \
    X(PITIMES,       MONADIC,   pitimesmember,       pitimes,         vec_pitimes,       NODRAW, PLAINNUMBERS) \
    X(FACTORIAL,     MONADIC,   factorialmember,     factorial,       vec_factorial,     NODRAW, 0) \
    X(NOT,           MONADIC,   notmember,           Not,             vec_not,           NODRAW, 0) \
    X(BOOLEAN,       MONADIC,   booleanmember,       boolean,         vec_boolean,       DRAWS,  0) \
    X(LOGICAL,       MONADIC,   logicalmember,       logical,         vec_logical,       NODRAW, 0) \
    X(PROBABLY,      MONADIC,   probablymember,      probably,        vec_probably,      DRAWS,  0) \
    X(CONTRADICTION, MONADIC,   contradictionmember, contradiction,   vec_contradiction, NODRAW, 0) \
    X(ISBOOLEAN,     MONADIC,   isbooleanmember,     isboolean,       vec_isboolean,     NODRAW, 0) \
    X(ISLOGICAL,     MONADIC,   islogicalmember,     islogical,       vec_islogical,     NODRAW, 0) \
    X(ISBINARY,      MONADIC,   isbinarymember,      isbinary,        vec_isbinary,      NODRAW, 0) \
    X(ISNUMBER,      MONADIC,   isnumbermember,      isnumber,        vec_isnumber,      NODRAW, 0) \
    X(ISCARTESIAN,   MONADIC,   iscartesianmember,   iscartesian,     vec_iscartesian,   NODRAW, 0) \
    X(ISPOLAR,       MONADIC,   ispolarmember,       ispolar,         vec_ispolar,       NODRAW, 0) \
    X(ROLL,          MONADIC,   rollmember,          roll,            vec_roll,          DRAWS,  0) \
    X(RANDOM,        MONADIC,   randommember,        Random,          vec_Random,        DRAWS,  0) \
    X(POW2,          FIXEDBASE, powermember,         powerofbase,     vec_power,         NODRAW, 0) \
    X(POWE,          FIXEDBASE, powermember,         powerofbase,     vec_power,         NODRAW, 0) \
    X(POW10,         FIXEDBASE, powermember,         powerofbase,     vec_power,         NODRAW, 0) \
    X(LD,            FIXEDBASE, logarithmmember,     logarithmofbase, vec_logarithm,     NODRAW, 0) \
    X(LOG10,         FIXEDBASE, logarithmmember,     logarithmofbase, vec_logarithm,     NODRAW, 0) \
    X(ADD,           DYADIC,    addmember,           add,             vec_add,           NODRAW, PLAINNUMBERS) \
    X(SUBTRACT,      DYADIC,    subtractmember,      subtract,        vec_subtract,      NODRAW, PLAINNUMBERS) \
    X(MULTIPLY,      DYADIC,    multiplymember,      multiply,        vec_multiply,      NODRAW, PLAINNUMBERS) \
    X(DIVIDE,        DYADIC,    dividemember,        divide,          vec_divide,        NODRAW, PLAINNUMBERS) \
    X(RESIDUE,       DYADIC,    residuemember,       residue,         vec_residue,       NODRAW, UPTOCOMPLEX) \
    X(MINIMUM,       DYADIC,    minimummember,       minimum,         vec_minimum,       NODRAW, UPTOCOMPLEX) \
    X(MAXIMUM,       DYADIC,    maximummember,       maximum,         vec_maximum,       NODRAW, UPTOCOMPLEX) \
    X(POWER,         DYADIC,    powermember,         power,           vec_power,         NODRAW, 0) \
    X(LOGARITHM,     DYADIC,    logarithmmember,     logarithm,       vec_logarithm,     NODRAW, 0) \
    X(CIRCULAR,      DYADIC,    circularmember,      circular,        vec_circular,      NODRAW, PLAINNUMBERS) \
    X(BINOMIAL,      DYADIC,    binomialmember,      binomial,        vec_binomial,      NODRAW, 0) \
    X(AND,           DYADIC,    andmember,           and_,            vec_and,           NODRAW, 0) \
    X(OR,            DYADIC,    ormember,            or_,             vec_or,            NODRAW, 0) \
    X(NAND,          DYADIC,    nandmember,          nand,            vec_nand,          NODRAW, 0) \
    X(NOR,           DYADIC,    normember,           nor,             vec_nor,           NODRAW, 0) \
    X(STRONGAND,     DYADIC,    strongandmember,     strongand,       vec_strongand,     NODRAW, 0) \
    X(STRONGOR,      DYADIC,    strongormember,      strongor,        vec_strongor,      NODRAW, 0) \
    X(STRONGNAND,    DYADIC,    strongnandmember,    strongnand,      vec_strongnand,    NODRAW, 0) \
    X(STRONGNOR,     DYADIC,    strongnormember,     strongnor,       vec_strongnor,     NODRAW, 0) \
    X(IDENTICAL,     DYADIC,    identicalmember,     identical,       vec_identical,     NODRAW, PLAINNUMBERS) \
    X(NOTIDENTICAL,  DYADIC,    notidenticalmember,  notidentical,    vec_notidentical,  NODRAW, PLAINNUMBERS) \
    X(LESS,          DYADIC,    lessmember,          less,            vec_less,          NODRAW, PLAINNUMBERS) \
    X(NOTGREATER,    DYADIC,    notgreatermember,    notgreater,      vec_notgreater,    NODRAW, PLAINNUMBERS) \
    X(EQUIVALENT,    DYADIC,    equivalentmember,    equivalent,      vec_equivalent,    NODRAW, PLAINNUMBERS) \
    X(NOTLESS,       DYADIC,    notlessmember,       notless,         vec_notless,       NODRAW, PLAINNUMBERS) \
    X(GREATER,       DYADIC,    greatermember,       greater,         vec_greater,       NODRAW, PLAINNUMBERS) \
    X(NOTEQUIVALENT, DYADIC,    notequivalentmember, notequivalent,   vec_notequivalent, NODRAW, PLAINNUMBERS)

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

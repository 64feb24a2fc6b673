// The opcode list: number, name, type class, address code (two characters).
// Every opcode table is generated from this one list and filled by number:
// a number may be left out (269 is), never given twice.
#pragma once

// The type classes of the list: what the machine checks before a word runs.
// "Collect" waits for the shared work still out; "need n" refuses a word that
// finds fewer than n values on its stack (800); "not OPERATOR" refuses a MARK
// or any other OPERATOR point as an operand (200). Classes with the same
// checks hold words of different kinds; a few classes hold no word.
namespace TypeClass {
constexpr int FREE = 0;              // no checks: counts of the stack, contexts, the scope words
constexpr int COLLECTED = 1;         // collect when processors > 1: words that move or drop values
constexpr int TRACING = 2;           // no checks: TRACE, RUN
constexpr int STEPPING = 3;          // no checks: STEP
constexpr int SOURCE = 4;            // no checks: words that make a value from nothing
constexpr int COLLECTEDALIKE = 5;    // as COLLECTED (no word)
constexpr int BARE = 6;              // no checks: NIHIL, WAIT, RETURN and the like
constexpr int WIPING = 7;            // as COLLECTED: WIPE
constexpr int MONADIC = 10;          // need 1, not OPERATOR: the monadic scalar words
constexpr int MONADICSHARED = 11;    // collect when the top would be shared, then as MONADIC (no word)
constexpr int ONE = 12;              // need 1
constexpr int COLLECTEDONE = 13;     // collect when processors > 1, then need 1
constexpr int CONTROLONE = 14;       // need 1: control words
constexpr int NAMEONE = 15;          // as COLLECTEDONE: name and stack words
constexpr int DYADIC = 18;           // need 2, not OPERATOR, an empty operand dropped: the dyadic scalar words
constexpr int DYADICSHARED = 19;     // the collect of SHAREDTWO, then as DYADIC (no word)
constexpr int TWO = 20;              // need 2
constexpr int SHAREDTWO = 21;        // collect when the larger of the two top values would be shared, need 2
constexpr int CONTROLTWO = 22;       // need 2: control words
constexpr int ASSIGNING = 23;        // as SHAREDTWO: ASSIGN, SET, POKE
constexpr int SHARED = 25;           // the collect of SHAREDTWO alone (no word)
constexpr int THREE = 28;            // need 3
constexpr int SHAREDTHREE = 29;      // collect as SHAREDTWO over the three top values, need 3 (no word)
constexpr int CONTROLTHREE = 30;     // need 3: MASK, DEEP
constexpr int SHAREDTHREEALIKE = 31; // as SHAREDTHREE (no word)
constexpr int OPTIMISING = 35;       // no checks: OPTIMISED
constexpr int MODIFIER = 36;         // no checks: WRAP, REFLECT, EXACT, IF_YES and the other modifiers
} // namespace TypeClass

#define OSTREL_OPCODES(X) \
    X(  0, NIHIL,               BARE,         'i', 'n') \
    X(  1, INPUT,               SOURCE,       'q', 'i') \
    X(  2, QUOTEDIN,            SOURCE,       't', 'i') \
    X(  3, TIME,                SOURCE,       'v', 's') \
    X(  4, VARIABLES,           SOURCE,       'f', 's') \
    X(  5, FUNCTIONS,           SOURCE,       'p', 'n') \
    X(  6, POSITION,            MONADIC,      '`', '+') \
    X(  7, CONJUGATE,           MONADIC,      '`', '-') \
    X(  8, NEGATIVE,            MONADIC,      's', 'g') \
    X(  9, SIGNUM,              MONADIC,      'd', 'r') \
    X( 10, DIRECTION,           MONADIC,      '`', '/') \
    X( 11, RECIPROCAL,          MONADIC,      '`', '|') \
    X( 12, MAGNITUDE,           MONADIC,      'b', 'i') \
    X( 13, BINARY,              MONADIC,      'n', 'u') \
    X( 14, NUMBER,              MONADIC,      'p', 'o') \
    X( 15, POLAR,               MONADIC,      'd', 'G') \
    X( 16, DEG,                 MONADIC,      'r', 'D') \
    X( 17, RAD,                 MONADIC,      'c', 'a') \
    X( 18, CARTESIAN,           MONADIC,      'f', 'l') \
    X( 19, FLOOR,               MONADIC,      'c', 'e') \
    X( 20, CEILING,             MONADIC,      't', 'R') \
    X( 21, TRUNCATE,            MONADIC,      '`', '^') \
    X( 22, EXPONENTIAL,         MONADIC,      'l', 'n') \
    X( 23, NATURALLOG,          MONADIC,      'p', 'i') \
    X( 24, PITIMES,             MONADIC,      '`', '!') \
    X( 25, FACTORIAL,           MONADIC,      '`', '~') \
    X( 26, NOT,                 MONADIC,      '`', 'b') \
    X( 27, BOOLEAN,             MONADIC,      '`', 'l') \
    X( 28, LOGICAL,             MONADIC,      'p', 'r') \
    X( 29, PROBABLY,            MONADIC,      '>', '<') \
    X( 30, CONTRADICTION,       MONADIC,      'i', 'b') \
    X( 31, ISBOOLEAN,           MONADIC,      'i', 'l') \
    X( 32, ISLOGICAL,           MONADIC,      'i', 'B') \
    X( 33, ISBINARY,            MONADIC,      'i', 'N') \
    X( 34, ISNUMBER,            MONADIC,      'i', 'c') \
    X( 35, ISCARTESIAN,         MONADIC,      'i', 'P') \
    X( 36, ISPOLAR,             MONADIC,      '=', '?') \
    X( 37, SEED,                ONE,          'r', '?') \
    X( 38, RANDOMISE,           SOURCE,       '`', '?') \
    X( 39, ROLL,                MONADIC,      '"', '?') \
    X( 40, RANDOM,              MONADIC,      'c', '1') \
    X( 41, SIN,                 MONADIC,      'c', '2') \
    X( 42, COS,                 MONADIC,      'c', '3') \
    X( 43, TAN,                 MONADIC,      'c', '4') \
    X( 44, COTAN,               MONADIC,      'c', '5') \
    X( 45, SEC,                 MONADIC,      'c', '6') \
    X( 46, COSEC,               MONADIC,      'c', '7') \
    X( 47, ASIN,                MONADIC,      'c', '8') \
    X( 48, ACOS,                MONADIC,      'c', '9') \
    X( 49, ATAN,                MONADIC,      'c', 'A') \
    X( 50, ACOTAN,              MONADIC,      'c', 'B') \
    X( 51, ASEC,                MONADIC,      'c', 'C') \
    X( 52, ACOSEC,              MONADIC,      'c', 'D') \
    X( 53, SINH,                MONADIC,      'c', 'E') \
    X( 54, COSH,                MONADIC,      'c', 'F') \
    X( 55, TANH,                MONADIC,      'c', 'G') \
    X( 56, COTANH,              MONADIC,      'c', 'H') \
    X( 57, SECH,                MONADIC,      'c', 'I') \
    X( 58, COSECH,              MONADIC,      'c', 'J') \
    X( 59, ASINH,               MONADIC,      'c', 'K') \
    X( 60, ACOSH,               MONADIC,      'c', 'L') \
    X( 61, ATANH,               MONADIC,      'c', 'M') \
    X( 62, ACOTANH,             MONADIC,      'c', 'N') \
    X( 63, ASECH,               MONADIC,      'c', 'O') \
    X( 64, ACOSECH,             MONADIC,      's', 'q') \
    X( 65, SQUARE,              MONADIC,      'c', 'b') \
    X( 66, CUBE,                MONADIC,      's', 'r') \
    X( 67, SQRT,                MONADIC,      'c', 'r') \
    X( 68, CBRT,                MONADIC,      'p', '2') \
    X( 69, POW2,                MONADIC,      'p', 'e') \
    X( 70, POWE,                MONADIC,      'p', '1') \
    X( 71, POW10,               MONADIC,      'l', 'd') \
    X( 72, LD,                  MONADIC,      'l', 'g') \
    X( 73, LOG10,               MONADIC,      'o', 't') \
    X( 74, OUTPUT,              COLLECTEDONE, 'p', 't') \
    X( 75, PRINT,               COLLECTEDONE, 'r', 'd') \
    X( 76, READ,                ONE,          't', 'r') \
    X( 77, TEXTREAD,            ONE,          's', 'v') \
    X( 78, SAVE,                COLLECTEDONE, 'l', 'a') \
    X( 79, LOAD,                ONE,          'd', 's') \
    X( 80, DUMPSTACK,           COLLECTEDONE, 'r', 'e') \
    X( 81, REMEMBER,            COLLECTEDONE, 'e', 'A') \
    X( 82, ENASCII,             COLLECTEDONE, 'e', 'c') \
    X( 83, ENCAPSULATE,         COLLECTEDONE, 'd', 'A') \
    X( 84, DEASCII,             COLLECTEDONE, 'd', 'c') \
    X( 85, DECAPSULATE,         COLLECTEDONE, '`', ',') \
    X( 86, RAVEL,               ONE,          ',', 'a') \
    X( 87, RAVELAXIS,           COLLECTEDONE, 't', 'b') \
    X( 88, TABLE,               ONE,          'e', 'n') \
    X( 89, ENCLOSE,             ONE,          'e', 'm') \
    X( 90, ENCLOSEAXIS,         COLLECTEDONE, 'd', 'i') \
    X( 91, DISCLOSE,            COLLECTEDONE, 'd', 'j') \
    X( 92, DISCLOSEAXIS,        COLLECTEDONE, '`', '1') \
    X( 93, FIRST,               COLLECTEDONE, '`', 'r') \
    X( 94, REST,                COLLECTEDONE, '`', 'i') \
    X( 95, INTERVAL,            ONE,          '`', 'e') \
    X( 96, ENLIST,              COLLECTEDONE, 'g', 'r') \
    X( 97, GROUP,               TWO,          'g', 'u') \
    X( 98, GRADEUP,             COLLECTEDONE, 'g', 'd') \
    X( 99, GRADEDOWN,           COLLECTEDONE, 'm', 'i') \
    X(100, MATRIXINVERSE,       COLLECTEDONE, 'f', 'm') \
    X(101, FORMAT,              ONE,          'a', 's') \
    X(102, ASSEMBLE,            COLLECTEDONE, 'd', 'a') \
    X(103, DISASSEMBLE,         COLLECTEDONE, 'm', 'r') \
    X(104, MIRROR,              COLLECTEDONE, 'r', 'v') \
    X(105, REVERSE,             COLLECTEDONE, 'r', 'w') \
    X(106, REVERSEAXIS,         COLLECTEDONE, 'r', 'x') \
    X(107, REVERSELASTAXIS,     COLLECTEDONE, 't', 'p') \
    X(108, TRANSPOSE,           COLLECTEDONE, 's', 'p') \
    X(109, SHAPE,               ONE,          'r', 'k') \
    X(110, RANK,                ONE,          'd', 't') \
    X(111, DEPTH,               COLLECTEDONE, 's', 'l') \
    X(112, SLEEP,               CONTROLONE,   'W', 'T') \
    X(113, WAIT,                BARE,         'e', '!') \
    X(114, EXECUTE,             CONTROLONE,   'l', '!') \
    X(115, LOOP,                CONTROLTWO,   'r', '!') \
    X(116, RESULT,              CONTROLONE,   'v', '!') \
    X(117, REEVALUATE,          CONTROLONE,   'o', 'P') \
    X(118, OPERATOR,            CONTROLONE,   'a', 't') \
    X(119, AT,                  NAMEONE,      'g', 't') \
    X(120, GET,                 CONTROLONE,   'd', 'o') \
    X(121, DO,                  CONTROLONE,   ' ', '+') \
    X(122, ADD,                 DYADIC,       ' ', '-') \
    X(123, SUBTRACT,            DYADIC,       ' ', '*') \
    X(124, MULTIPLY,            DYADIC,       ' ', '/') \
    X(125, DIVIDE,              DYADIC,       ' ', '|') \
    X(126, RESIDUE,             DYADIC,       'm', 'n') \
    X(127, MINIMUM,             DYADIC,       'm', 'x') \
    X(128, MAXIMUM,             DYADIC,       '*', '*') \
    X(129, POWER,               DYADIC,       ' ', 'l') \
    X(130, LOGARITHM,           DYADIC,       ' ', 'c') \
    X(131, CIRCULAR,            DYADIC,       ' ', '!') \
    X(132, BINOMIAL,            DYADIC,       ' ', '^') \
    X(133, AND,                 DYADIC,       ' ', 'v') \
    X(134, OR,                  DYADIC,       '~', '^') \
    X(135, NAND,                DYADIC,       '~', 'v') \
    X(136, NOR,                 DYADIC,       '!', '^') \
    X(137, STRONGAND,           DYADIC,       '!', 'v') \
    X(138, STRONGOR,            DYADIC,       '!', 'n') \
    X(139, STRONGNAND,          DYADIC,       '!', 'm') \
    X(140, STRONGNOR,           DYADIC,       '=', '=') \
    X(141, IDENTICAL,           DYADIC,       '~', '=') \
    X(142, NOTIDENTICAL,        DYADIC,       ' ', '<') \
    X(143, LESS,                DYADIC,       '~', '>') \
    X(144, NOTGREATER,          DYADIC,       ' ', '=') \
    X(145, EQUIVALENT,          DYADIC,       '~', '<') \
    X(146, NOTLESS,             DYADIC,       ' ', '>') \
    X(147, GREATER,             DYADIC,       'n', '=') \
    X(148, NOTEQUIVALENT,       DYADIC,       'w', 't') \
    X(149, WRITE,               SHAREDTWO,    'a', 'd') \
    X(150, APPEND,              SHAREDTWO,    't', 'w') \
    X(151, TEXTWRITE,           SHAREDTWO,    't', 'a') \
    X(152, TEXTAPPEND,          SHAREDTWO,    'F', 'O') \
    X(153, OPEN,                TWO,          'F', 'C') \
    X(154, CLOSE,               COLLECTEDONE, 'F', 'I') \
    X(155, DATAIN,              TWO,          'F', 'W') \
    X(156, DATAOUT,             SHAREDTWO,    'F', 'S') \
    X(157, SEEK,                TWO,          'F', 'R') \
    X(158, REWIND,              ONE,          'S', 'D') \
    X(159, STREAMEDIT,          SHAREDTWO,    ' ', 'r') \
    X(160, RESHAPE,             SHAREDTWO,    ' ', ',') \
    X(161, CATENATE,            SHAREDTWO,    ',', 'a') \
    X(162, CATENATEAXIS,        SHAREDTWO,    ',', 'b') \
    X(163, CATENATELASTAXIS,    SHAREDTWO,    'l', 'm') \
    X(164, LAMINATE,            SHAREDTWO,    'p', 'T') \
    X(165, PARTITION,           SHAREDTWO,    'p', 'u') \
    X(166, PARTITIONAXIS,       SHAREDTWO,    'p', 'k') \
    X(167, PICK,                SHAREDTWO,    'd', 'p') \
    X(168, DROP,                SHAREDTWO,    'd', 'q') \
    X(169, DROPAXIS,            SHAREDTWO,    't', 'k') \
    X(170, TAKE,                SHAREDTWO,    't', 'l') \
    X(171, TAKEAXIS,            SHAREDTWO,    'w', 'h') \
    X(172, WITHOUT,             SHAREDTWO,    'i', 'o') \
    X(173, INDEXOF,             SHAREDTWO,    'm', 'm') \
    X(174, MEMBER,              SHAREDTWO,    'g', 'c') \
    X(175, GRADEUPCOLLATING,    SHAREDTWO,    'g', 'D') \
    X(176, GRADEDOWNCOLLATING,  SHAREDTWO,    'x', '?') \
    X(177, DEAL,                SHAREDTWO,    'f', 'd') \
    X(178, FIND,                SHAREDTWO,    'e', 'd') \
    X(179, ENCODE,              SHAREDTWO,    'd', 'd') \
    X(180, DECODE,              SHAREDTWO,    'm', 'd') \
    X(181, MATRIXDIVIDE,        SHAREDTWO,    'm', 'a') \
    X(182, MATCH,               SHAREDTWO,    'f', 'f') \
    X(183, FORMATSPECIFIED,     SHAREDTWO,    'i', 'g') \
    X(184, INDEXED,             TWO,          'i', 'h') \
    X(185, INDEXEDAXIS,         TWO,          'i', 'x') \
    X(186, INDEX,               TWO,          'i', 'y') \
    X(187, INDEXAXIS,           TWO,          'e', 'x') \
    X(188, EXPAND,              SHAREDTWO,    'e', 'y') \
    X(189, EXPANDAXIS,          SHAREDTWO,    'e', 'z') \
    X(190, EXPANDLASTAXIS,      SHAREDTWO,    'o', 'p') \
    X(191, OUTERPRODUCT,        SHAREDTWO,    'i', 'p') \
    X(192, INNERPRODUCT,        SHAREDTWO,    '\\', '\\') \
    X(193, SCAN,                COLLECTEDONE, '\\', 'a') \
    X(194, SCANAXIS,            SHAREDTWO,    '\\', 'l') \
    X(195, SCANLASTAXIS,        COLLECTEDONE, '/', '/') \
    X(196, REDUCE,              COLLECTEDONE, '/', 'a') \
    X(197, REDUCEAXIS,          SHAREDTWO,    '/', 'l') \
    X(198, REDUCELASTAXIS,      COLLECTEDONE, '/', 'n') \
    X(199, REDUCENWISE,         SHAREDTWO,    '/', 'm') \
    X(200, REDUCENWISEAXIS,     SHAREDTWO,    '/', 'o') \
    X(201, REDUCENWISELASTAXIS, SHAREDTWO,    'q', 'q') \
    X(202, COMPRESS,            SHAREDTWO,    'q', 'a') \
    X(203, COMPRESSAXIS,        SHAREDTWO,    'q', 'l') \
    X(204, COMPRESSLASTAXIS,    SHAREDTWO,    '/', 'p') \
    X(205, REPLICATE,           SHAREDTWO,    '/', 'q') \
    X(206, REPLICATEAXIS,       SHAREDTWO,    '/', 'r') \
    X(207, REPLICATELASTAXIS,   SHAREDTWO,    'r', 'o') \
    X(208, ROTATE,              SHAREDTWO,    'r', 'p') \
    X(209, ROTATEAXIS,          SHAREDTWO,    'r', 'q') \
    X(210, ROTATELASTAXIS,      SHAREDTWO,    't', 'g') \
    X(211, TRANSPOSEGENERAL,    SHAREDTWO,    'i', 't') \
    X(212, INTRODUCE,           THREE,        'e', 't') \
    X(213, EXTRODUCE,           THREE,        'm', 's') \
    X(214, MASK,                CONTROLTHREE, 'e', 'a') \
    X(215, EACH,                CONTROLTWO,   'c', 't') \
    X(216, CONTEXT,             FREE,         'a', 'S') \
    X(217, ASSIGN,              ASSIGNING,    's', 't') \
    X(218, SET,                 ASSIGNING,    'f', 'o') \
    X(219, FORGET,              NAMEONE,      'i', 'f') \
    X(220, IF,                  CONTROLTWO,   'c', 'l') \
    X(221, CLEAR,               COLLECTED,    'd', 'C') \
    X(222, DISCARD,             COLLECTED,    'r', 'i') \
    X(223, RIGHT,               COLLECTED,    's', 'w') \
    X(224, SWAP,                COLLECTED,    'm', 'k') \
    X(225, MARK,                COLLECTED,    'C', 't') \
    X(226, COLLECT,             COLLECTED,    'D', 's') \
    X(227, DISPERSE,            FREE,         't', 's') \
    X(228, COUNTSTACK,          FREE,         't', 't') \
    X(229, COUNTTOMARK,         FREE,         'c', 'm') \
    X(230, CLEARTOMARK,         COLLECTED,    'd', 'I') \
    X(231, DIP,                 CONTROLTWO,   'D', 'I') \
    X(232, DEEP,                CONTROLTHREE, 'P', 'I') \
    X(233, PEEK,                NAMEONE,      'P', 'O') \
    X(234, POKE,                ASSIGNING,    'g', 'o') \
    X(235, GOTO,                CONTROLONE,   'j', 'p') \
    X(236, JUMP,                CONTROLONE,   'c', 'h') \
    X(237, CHECK,               CONTROLONE,   'w', 'p') \
    X(238, WIPE,                WIPING,       'd', 'l') \
    X(239, DUPLICATE,           NAMEONE,      'r', 't') \
    X(240, RETURN,              BARE,         'y', 'i') \
    X(241, YIELD,               BARE,         'y', 't') \
    X(242, YIELDTO,             CONTROLONE,   ';', ' ') \
    X(243, FUNCTIONEND,         BARE,         '|', '|') \
    X(244, PARALLEL,            NAMEONE,      '!', '|') \
    X(245, SERIAL,              CONTROLONE,   '!', '!') \
    X(246, OPTIMISED,           OPTIMISING,   '-', '-') \
    X(247, NOOP,                BARE,         'p', 'F') \
    X(248, PREFIX,              BARE,         'i', 'F') \
    X(249, INFIX,               BARE,         ' ', ' ') \
    X(250, TRACE,               TRACING,      ' ', ' ') \
    X(251, STEP,                STEPPING,     ' ', ' ') \
    X(252, RUN,                 TRACING,      'E', 'D') \
    X(253, EDIT,                COLLECTED,    'C', 'A') \
    X(254, CALL,                COLLECTED,    'O', 'F') \
    X(255, ENDPROCESS,          COLLECTED,    'o', 'o') \
    X(256, WRAP,                MODIFIER,     'i', 'i') \
    X(257, REFLECT,             MODIFIER,     'x', 'x') \
    X(258, EXACT,               MODIFIER,     '?', 'y') \
    X(259, IF_YES,              MODIFIER,     '?', 'n') \
    X(260, IF_NO,               MODIFIER,     '_', '_') \
    X(261, BASIC,               MODIFIER,     '^', '^') \
    X(262, PREVIOUS,            MODIFIER,     's', 's') \
    X(263, SMALL,               MODIFIER,     'l', 'l') \
    X(264, LARGE,               MODIFIER,     '\0', '\0') \
    X(265, SGIG,                FREE,         '\0', '\0') \
    X(266, SAIG,                FREE,         '\0', '\0') \
    X(267, SAIL,                FREE,         '\0', '\0') \
    X(268, SLIL,                FREE,         '\0', '\0')

// The scalar words: opcode, family, member record, whole-array function,
// slice kernel, whether it draws random numbers (DRAWS: its functions take
// the caller's random state), and the HAS bits of the element types on which
// it cannot fail (shared work on those runs on while the interpreter goes on;
// on any other it is collected at once, so that an error ends the input as
// it does serially; a dyadic member may ask more of its operands, as
// CIRCULAR asks for one valid circle number). The dispatch, the "leaves the job running" test, the
// member table, the functions' declarations and definitions and the word
// lists of the differential generator are generated from it. A FIXEDBASE
// word is run by the dyadic member named, with a constant operand.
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

#include <cstdint>

// The opcodes, by name: Op::ADD. Their own namespace keeps them apart from
// the forms and ranks of the same names (Form::BOOLEAN, Rank::OPERATOR).
namespace Op {
enum opcode : uint16_t {
#define X(num, name, cls, a, b) name = num,
    OSTREL_OPCODES(X)
#undef X
};
} // namespace Op

// One past the highest number of the list: a row may leave a gap below it.
constexpr int OPCODES = [] {
    int top = -1;
#define X(num, name, cls, a, b) top = num > top ? num : top;
    OSTREL_OPCODES(X)
#undef X
    return top + 1;
}();

// 32-byte opcode names, indexed by opcode; a number no row has is nameless.
extern const char (&Instructions)[OPCODES][32];
// Type class of every opcode (how many points it takes, what is checked first).
extern const int (&Types)[OPCODES];
// The two-letter codes from which address keys are built.
extern const char (&Addressnames)[OPCODES][2];
// Name length plus one (0 for a number no row has), filled at start-up.
extern int Instructionlengths[OPCODES];

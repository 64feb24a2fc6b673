// The opcode list: number, name, type class, address code (two characters).
// Opcode 269 is unnamed and has no entry.
// Every opcode table is generated from this one list.
#pragma once

#define OSTREL_OPCODES(X) \
    X(  0, NIHIL,                6, 'i', 'n') \
    X(  1, INPUT,                4, 'q', 'i') \
    X(  2, QUOTEDIN,             4, 't', 'i') \
    X(  3, TIME,                 4, 'v', 's') \
    X(  4, VARIABLES,            4, 'f', 's') \
    X(  5, FUNCTIONS,            4, 'p', 'n') \
    X(  6, POSITION,            10, '`', '+') \
    X(  7, CONJUGATE,           10, '`', '-') \
    X(  8, NEGATIVE,            10, 's', 'g') \
    X(  9, SIGNUM,              10, 'd', 'r') \
    X( 10, DIRECTION,           10, '`', '/') \
    X( 11, RECIPROCAL,          10, '`', '|') \
    X( 12, MAGNITUDE,           10, 'b', 'i') \
    X( 13, BINARY,              10, 'n', 'u') \
    X( 14, NUMBER,              10, 'p', 'o') \
    X( 15, POLAR,               10, 'd', 'G') \
    X( 16, DEG,                 10, 'r', 'D') \
    X( 17, RAD,                 10, 'c', 'a') \
    X( 18, CARTESIAN,           10, 'f', 'l') \
    X( 19, FLOOR,               10, 'c', 'e') \
    X( 20, CEILING,             10, 't', 'R') \
    X( 21, TRUNCATE,            10, '`', '^') \
    X( 22, EXPONENTIAL,         10, 'l', 'n') \
    X( 23, NATURALLOG,          10, 'p', 'i') \
    X( 24, PITIMES,             10, '`', '!') \
    X( 25, FACTORIAL,           10, '`', '~') \
    X( 26, NOT,                 10, '`', 'b') \
    X( 27, BOOLEAN,             10, '`', 'l') \
    X( 28, LOGICAL,             10, 'p', 'r') \
    X( 29, PROBABLY,            10, '>', '<') \
    X( 30, CONTRADICTION,       10, 'i', 'b') \
    X( 31, ISBOOLEAN,           10, 'i', 'l') \
    X( 32, ISLOGICAL,           10, 'i', 'B') \
    X( 33, ISBINARY,            10, 'i', 'N') \
    X( 34, ISNUMBER,            10, 'i', 'c') \
    X( 35, ISCARTESIAN,         10, 'i', 'P') \
    X( 36, ISPOLAR,             10, '=', '?') \
    X( 37, SEED,                12, 'r', '?') \
    X( 38, RANDOMISE,            4, '`', '?') \
    X( 39, ROLL,                10, '"', '?') \
    X( 40, RANDOM,              10, 'c', '1') \
    X( 41, SIN,                 10, 'c', '2') \
    X( 42, COS,                 10, 'c', '3') \
    X( 43, TAN,                 10, 'c', '4') \
    X( 44, COTAN,               10, 'c', '5') \
    X( 45, SEC,                 10, 'c', '6') \
    X( 46, COSEC,               10, 'c', '7') \
    X( 47, ASIN,                10, 'c', '8') \
    X( 48, ACOS,                10, 'c', '9') \
    X( 49, ATAN,                10, 'c', 'A') \
    X( 50, ACOTAN,              10, 'c', 'B') \
    X( 51, ASEC,                10, 'c', 'C') \
    X( 52, ACOSEC,              10, 'c', 'D') \
    X( 53, SINH,                10, 'c', 'E') \
    X( 54, COSH,                10, 'c', 'F') \
    X( 55, TANH,                10, 'c', 'G') \
    X( 56, COTANH,              10, 'c', 'H') \
    X( 57, SECH,                10, 'c', 'I') \
    X( 58, COSECH,              10, 'c', 'J') \
    X( 59, ASINH,               10, 'c', 'K') \
    X( 60, ACOSH,               10, 'c', 'L') \
    X( 61, ATANH,               10, 'c', 'M') \
    X( 62, ACOTANH,             10, 'c', 'N') \
    X( 63, ASECH,               10, 'c', 'O') \
    X( 64, ACOSECH,             10, 's', 'q') \
    X( 65, SQUARE,              10, 'c', 'b') \
    X( 66, CUBE,                10, 's', 'r') \
    X( 67, SQRT,                10, 'c', 'r') \
    X( 68, CBRT,                10, 'p', '2') \
    X( 69, POW2,                10, 'p', 'e') \
    X( 70, POWE,                10, 'p', '1') \
    X( 71, POW10,               10, 'l', 'd') \
    X( 72, LD,                  10, 'l', 'g') \
    X( 73, LOG10,               10, 'o', 't') \
    X( 74, OUTPUT,              13, 'p', 't') \
    X( 75, PRINT,               13, 'r', 'd') \
    X( 76, READ,                12, 't', 'r') \
    X( 77, TEXTREAD,            12, 's', 'v') \
    X( 78, SAVE,                13, 'l', 'a') \
    X( 79, LOAD,                12, 'd', 's') \
    X( 80, DUMPSTACK,           13, 'r', 'e') \
    X( 81, REMEMBER,            13, 'e', 'A') \
    X( 82, ENASCII,             13, 'e', 'c') \
    X( 83, ENCAPSULATE,         13, 'd', 'A') \
    X( 84, DEASCII,             13, 'd', 'c') \
    X( 85, DECAPSULATE,         13, '`', ',') \
    X( 86, RAVEL,               12, ',', 'a') \
    X( 87, RAVELAXIS,           13, 't', 'b') \
    X( 88, TABLE,               12, 'e', 'n') \
    X( 89, ENCLOSE,             12, 'e', 'm') \
    X( 90, ENCLOSEAXIS,         13, 'd', 'i') \
    X( 91, DISCLOSE,            13, 'd', 'j') \
    X( 92, DISCLOSEAXIS,        13, '`', '1') \
    X( 93, FIRST,               13, '`', 'r') \
    X( 94, REST,                13, '`', 'i') \
    X( 95, INTERVAL,            12, '`', 'e') \
    X( 96, ENLIST,              13, 'g', 'r') \
    X( 97, GROUP,               20, 'g', 'u') \
    X( 98, GRADEUP,             13, 'g', 'd') \
    X( 99, GRADEDOWN,           13, 'm', 'i') \
    X(100, MATRIXINVERSE,       13, 'f', 'm') \
    X(101, FORMAT,              12, 'a', 's') \
    X(102, ASSEMBLE,            13, 'd', 'a') \
    X(103, DISASSEMBLE,         13, 'm', 'r') \
    X(104, MIRROR,              13, 'r', 'v') \
    X(105, REVERSE,             13, 'r', 'w') \
    X(106, REVERSEAXIS,         13, 'r', 'x') \
    X(107, REVERSELASTAXIS,     13, 't', 'p') \
    X(108, TRANSPOSE,           13, 's', 'p') \
    X(109, SHAPE,               12, 'r', 'k') \
    X(110, RANK,                12, 'd', 't') \
    X(111, DEPTH,               13, 's', 'l') \
    X(112, SLEEP,               14, 'W', 'T') \
    X(113, WAIT,                 6, 'e', '!') \
    X(114, EXECUTE,             14, 'l', '!') \
    X(115, LOOP,                22, 'r', '!') \
    X(116, RESULT,              14, 'v', '!') \
    X(117, REEVALUATE,          14, 'o', 'P') \
    X(118, OPERATOR,            14, 'a', 't') \
    X(119, AT,                  15, 'g', 't') \
    X(120, GET,                 14, 'd', 'o') \
    X(121, DO,                  14, ' ', '+') \
    X(122, ADD,                 18, ' ', '-') \
    X(123, SUBTRACT,            18, ' ', '*') \
    X(124, MULTIPLY,            18, ' ', '/') \
    X(125, DIVIDE,              18, ' ', '|') \
    X(126, RESIDUE,             18, 'm', 'n') \
    X(127, MINIMUM,             18, 'm', 'x') \
    X(128, MAXIMUM,             18, '*', '*') \
    X(129, POWER,               18, ' ', 'l') \
    X(130, LOGARITHM,           18, ' ', 'c') \
    X(131, CIRCULAR,            18, ' ', '!') \
    X(132, BINOMIAL,            18, ' ', '^') \
    X(133, AND,                 18, ' ', 'v') \
    X(134, OR,                  18, '~', '^') \
    X(135, NAND,                18, '~', 'v') \
    X(136, NOR,                 18, '!', '^') \
    X(137, STRONGAND,           18, '!', 'v') \
    X(138, STRONGOR,            18, '!', 'n') \
    X(139, STRONGNAND,          18, '!', 'm') \
    X(140, STRONGNOR,           18, '=', '=') \
    X(141, IDENTICAL,           18, '~', '=') \
    X(142, NOTIDENTICAL,        18, ' ', '<') \
    X(143, LESS,                18, '~', '>') \
    X(144, NOTGREATER,          18, ' ', '=') \
    X(145, EQUIVALENT,          18, '~', '<') \
    X(146, NOTLESS,             18, ' ', '>') \
    X(147, GREATER,             18, 'n', '=') \
    X(148, NOTEQUIVALENT,       18, 'w', 't') \
    X(149, WRITE,               21, 'a', 'd') \
    X(150, APPEND,              21, 't', 'w') \
    X(151, TEXTWRITE,           21, 't', 'a') \
    X(152, TEXTAPPEND,          21, 'F', 'O') \
    X(153, OPEN,                20, 'F', 'C') \
    X(154, CLOSE,               13, 'F', 'I') \
    X(155, DATAIN,              20, 'F', 'W') \
    X(156, DATAOUT,             21, 'F', 'S') \
    X(157, SEEK,                20, 'F', 'R') \
    X(158, REWIND,              12, 'S', 'D') \
    X(159, STREAMEDIT,          21, ' ', 'r') \
    X(160, RESHAPE,             21, ' ', ',') \
    X(161, CATENATE,            21, ',', 'a') \
    X(162, CATENATEAXIS,        21, ',', 'b') \
    X(163, CATENATELASTAXIS,    21, 'l', 'm') \
    X(164, LAMINATE,            21, 'p', 'T') \
    X(165, PARTITION,           21, 'p', 'u') \
    X(166, PARTITIONAXIS,       21, 'p', 'k') \
    X(167, PICK,                21, 'd', 'p') \
    X(168, DROP,                21, 'd', 'q') \
    X(169, DROPAXIS,            21, 't', 'k') \
    X(170, TAKE,                21, 't', 'l') \
    X(171, TAKEAXIS,            21, 'w', 'h') \
    X(172, WITHOUT,             21, 'i', 'o') \
    X(173, INDEXOF,             21, 'm', 'm') \
    X(174, MEMBER,              21, 'g', 'c') \
    X(175, GRADEUPCOLLATING,    21, 'g', 'D') \
    X(176, GRADEDOWNCOLLATING,  21, 'x', '?') \
    X(177, DEAL,                21, 'f', 'd') \
    X(178, FIND,                21, 'e', 'd') \
    X(179, ENCODE,              21, 'd', 'd') \
    X(180, DECODE,              21, 'm', 'd') \
    X(181, MATRIXDIVIDE,        21, 'm', 'a') \
    X(182, MATCH,               21, 'f', 'f') \
    X(183, FORMATSPECIFIED,     21, 'i', 'g') \
    X(184, INDEXED,             20, 'i', 'h') \
    X(185, INDEXEDAXIS,         20, 'i', 'x') \
    X(186, INDEX,               20, 'i', 'y') \
    X(187, INDEXAXIS,           20, 'e', 'x') \
    X(188, EXPAND,              21, 'e', 'y') \
    X(189, EXPANDAXIS,          21, 'e', 'z') \
    X(190, EXPANDLASTAXIS,      21, 'o', 'p') \
    X(191, OUTERPRODUCT,        21, 'i', 'p') \
    X(192, INNERPRODUCT,        21, '\\', '\\') \
    X(193, SCAN,                13, '\\', 'a') \
    X(194, SCANAXIS,            21, '\\', 'l') \
    X(195, SCANLASTAXIS,        13, '/', '/') \
    X(196, REDUCE,              13, '/', 'a') \
    X(197, REDUCEAXIS,          21, '/', 'l') \
    X(198, REDUCELASTAXIS,      13, '/', 'n') \
    X(199, REDUCENWISE,         21, '/', 'm') \
    X(200, REDUCENWISEAXIS,     21, '/', 'o') \
    X(201, REDUCENWISELASTAXIS, 21, 'q', 'q') \
    X(202, COMPRESS,            21, 'q', 'a') \
    X(203, COMPRESSAXIS,        21, 'q', 'l') \
    X(204, COMPRESSLASTAXIS,    21, '/', 'p') \
    X(205, REPLICATE,           21, '/', 'q') \
    X(206, REPLICATEAXIS,       21, '/', 'r') \
    X(207, REPLICATELASTAXIS,   21, 'r', 'o') \
    X(208, ROTATE,              21, 'r', 'p') \
    X(209, ROTATEAXIS,          21, 'r', 'q') \
    X(210, ROTATELASTAXIS,      21, 't', 'g') \
    X(211, TRANSPOSEGENERAL,    21, 'i', 't') \
    X(212, INTRODUCE,           28, 'e', 't') \
    X(213, EXTRODUCE,           28, 'm', 's') \
    X(214, MASK,                30, 'e', 'a') \
    X(215, EACH,                22, 'c', 't') \
    X(216, CONTEXT,              0, 'a', 'S') \
    X(217, ASSIGN,              23, 's', 't') \
    X(218, SET,                 23, 'f', 'o') \
    X(219, FORGET,              15, 'i', 'f') \
    X(220, IF,                  22, 'c', 'l') \
    X(221, CLEAR,                1, 'd', 'C') \
    X(222, DISCARD,              1, 'r', 'i') \
    X(223, RIGHT,                1, 's', 'w') \
    X(224, SWAP,                 1, 'm', 'k') \
    X(225, MARK,                 1, 'C', 't') \
    X(226, COLLECT,              1, 'D', 's') \
    X(227, DISPERSE,             0, 't', 's') \
    X(228, COUNTSTACK,           0, 't', 't') \
    X(229, COUNTTOMARK,          0, 'c', 'm') \
    X(230, CLEARTOMARK,          1, 'd', 'I') \
    X(231, DIP,                 22, 'D', 'I') \
    X(232, DEEP,                30, 'P', 'I') \
    X(233, PEEK,                15, 'P', 'O') \
    X(234, POKE,                23, 'g', 'o') \
    X(235, GOTO,                14, 'j', 'p') \
    X(236, JUMP,                14, 'c', 'h') \
    X(237, CHECK,               14, 'w', 'p') \
    X(238, WIPE,                 7, 'd', 'l') \
    X(239, DUPLICATE,           15, 'r', 't') \
    X(240, RETURN,               6, 'y', 'i') \
    X(241, YIELD,                6, 'y', 't') \
    X(242, YIELDTO,             14, ';', ' ') \
    X(243, FUNCTIONEND,          6, '|', '|') \
    X(244, PARALLEL,            15, '!', '|') \
    X(245, SERIAL,              14, '!', '!') \
    X(246, OPTIMISED,           35, '-', '-') \
    X(247, NOOP,                 6, 'p', 'F') \
    X(248, PREFIX,               6, 'i', 'F') \
    X(249, INFIX,                6, ' ', ' ') \
    X(250, TRACE,                2, ' ', ' ') \
    X(251, STEP,                 3, ' ', ' ') \
    X(252, RUN,                  2, 'E', 'D') \
    X(253, EDIT,                 1, 'C', 'A') \
    X(254, CALL,                 1, 'O', 'F') \
    X(255, ENDPROCESS,           1, 'o', 'o') \
    X(256, WRAP,                36, 'i', 'i') \
    X(257, REFLECT,             36, 'x', 'x') \
    X(258, EXACT,               36, '?', 'y') \
    X(259, IF_YES,              36, '?', 'n') \
    X(260, IF_NO,               36, '_', '_') \
    X(261, BASIC,               36, '^', '^') \
    X(262, PREVIOUS,            36, 's', 's') \
    X(263, SMALL,               36, 'l', 'l') \
    X(264, LARGE,               36, '\0', '\0') \
    X(265, SGIG,                 0, '\0', '\0') \
    X(266, SAIG,                 0, '\0', '\0') \
    X(267, SAIL,                 0, '\0', '\0') \
    X(268, SLIL,                 0, '\0', '\0')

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

constexpr int OPCODES = 270;

// 32-byte opcode names, indexed by opcode.
extern const char Instructions[OPCODES][32];
// Type class of every opcode (how many points it takes, what is checked first).
extern const int Types[OPCODES];
// The two-letter codes from which address keys are built.
extern const char Addressnames[OPCODES][2];
// Name length plus one, filled at start-up.
extern int Instructionlengths[OPCODES];

// The opcode list: the word table (wordtable.h), the record of every opcode,
// is made from it, and the build writes its names into the headers that most
// units read instead (opcodenames.h, the opcodes by name, and
// opcoderoutines.h, the routines it names: src/core/opcodenames.cpp). It is
// the rows of the machine's own words below and the lines of the list of
// scalar words (scalarlist.h), which begin with the same columns. The rows'
// columns:
//   number   the opcode and its index in the word table: a number may be left out, never given twice
//   name     Op::name, and the word's name in messages and listings
//   class    its type class (typeclasses.h): the checks the machine makes before the word runs
//   address  the two characters from which address keys are built
//   handler  what runs it (wordtable.h): its routine, taking the activation and the record;
//            NOTHING, it does nothing once its checks have passed; NOTPROVIDED, it reports 993
#pragma once

#include "scalarlist.h"
#include "typeclasses.h"

// clang-format off
#define OSTREL_MACHINEWORDS(X) \
    X(  0, NIHIL,               BARE,         'i', 'n',   NOTPROVIDED) \
    X(  1, INPUT,               SOURCE,       'q', 'i',   inputword) \
    X(  2, QUOTEDIN,            SOURCE,       't', 'i',   quotedinword) \
    X(  3, TIME,                SOURCE,       'v', 's',   timeword) \
    X(  4, VARIABLES,           SOURCE,       'f', 's',   listnamesword) \
    X(  5, FUNCTIONS,           SOURCE,       'p', 'n',   listnamesword) \
    X(  6, POSITION,            MONADIC,      '`', '+',   positionword) \
    X( 37, SEED,                ONE,          'r', '?',   seedword) \
    X( 38, RANDOMISE,           SOURCE,       '`', '?',   randomiseword) \
    X( 44, COTAN,               MONADIC,      'c', '5',   NOTPROVIDED) \
    X( 45, SEC,                 MONADIC,      'c', '6',   NOTPROVIDED) \
    X( 46, COSEC,               MONADIC,      'c', '7',   NOTPROVIDED) \
    X( 50, ACOTAN,              MONADIC,      'c', 'B',   NOTPROVIDED) \
    X( 51, ASEC,                MONADIC,      'c', 'C',   NOTPROVIDED) \
    X( 52, ACOSEC,              MONADIC,      'c', 'D',   NOTPROVIDED) \
    X( 56, COTANH,              MONADIC,      'c', 'H',   NOTPROVIDED) \
    X( 57, SECH,                MONADIC,      'c', 'I',   NOTPROVIDED) \
    X( 58, COSECH,              MONADIC,      'c', 'J',   NOTPROVIDED) \
    X( 62, ACOTANH,             MONADIC,      'c', 'N',   NOTPROVIDED) \
    X( 63, ASECH,               MONADIC,      'c', 'O',   NOTPROVIDED) \
    X( 64, ACOSECH,             MONADIC,      's', 'q',   NOTPROVIDED) \
    X( 74, OUTPUT,              COLLECTEDONE, 'p', 't',   outputword) \
    X( 75, PRINT,               COLLECTEDONE, 'r', 'd',   outputword) \
    X( 76, READ,                ONE,          't', 'r',   readword) \
    X( 77, TEXTREAD,            ONE,          's', 'v',   textreadword) \
    X( 78, SAVE,                COLLECTEDONE, 'l', 'a',   saveword) \
    X( 79, LOAD,                ONE,          'd', 's',   loadword) \
    X( 80, DUMPSTACK,           COLLECTEDONE, 'r', 'e',   dumpstackword) \
    X( 81, REMEMBER,            COLLECTEDONE, 'e', 'A',   rememberword) \
    X( 82, ENASCII,             COLLECTEDONE, 'e', 'c',   enasciiword) \
    X( 83, ENCAPSULATE,         COLLECTEDONE, 'd', 'A',   encapsulateword) \
    X( 84, DEASCII,             COLLECTEDONE, 'd', 'c',   deasciiword) \
    X( 85, DECAPSULATE,         COLLECTEDONE, '`', ',',   decapsulateword) \
    X( 86, RAVEL,               ONE,          ',', 'a',   ravelword) \
    X( 87, RAVELAXIS,           COLLECTEDONE, 't', 'b',   NOTHING) \
    X( 88, TABLE,               ONE,          'e', 'n',   NOTHING) \
    X( 89, ENCLOSE,             ONE,          'e', 'm',   encloseword) \
    X( 90, ENCLOSEAXIS,         COLLECTEDONE, 'd', 'i',   NOTHING) \
    X( 91, DISCLOSE,            COLLECTEDONE, 'd', 'j',   discloseword) \
    X( 92, DISCLOSEAXIS,        COLLECTEDONE, '`', '1',   NOTHING) \
    X( 93, FIRST,               COLLECTEDONE, '`', 'r',   firstword) \
    X( 94, REST,                COLLECTEDONE, '`', 'i',   restword) \
    X( 95, INTERVAL,            ONE,          '`', 'e',   intervalword) \
    X( 96, ENLIST,              COLLECTEDONE, 'g', 'r',   enlistword) \
    X( 97, GROUP,               TWO,          'g', 'u',   groupword) \
    X( 98, GRADEUP,             COLLECTEDONE, 'g', 'd',   NOTHING) \
    X( 99, GRADEDOWN,           COLLECTEDONE, 'm', 'i',   NOTHING) \
    X(100, MATRIXINVERSE,       COLLECTEDONE, 'f', 'm',   NOTHING) \
    X(101, FORMAT,              ONE,          'a', 's',   NOTHING) \
    X(102, ASSEMBLE,            COLLECTEDONE, 'd', 'a',   assembleword) \
    X(103, DISASSEMBLE,         COLLECTEDONE, 'm', 'r',   disassembleword) \
    X(104, MIRROR,              COLLECTEDONE, 'r', 'v',   reverseword) \
    X(105, REVERSE,             COLLECTEDONE, 'r', 'w',   reverseword) \
    X(106, REVERSEAXIS,         COLLECTEDONE, 'r', 'x',   NOTHING) \
    X(107, REVERSELASTAXIS,     COLLECTEDONE, 't', 'p',   NOTHING) \
    X(108, TRANSPOSE,           COLLECTEDONE, 's', 'p',   transposeword) \
    X(109, SHAPE,               ONE,          'r', 'k',   shapeword) \
    X(110, RANK,                ONE,          'd', 't',   rankword) \
    X(111, DEPTH,               COLLECTEDONE, 's', 'l',   depthword) \
    X(112, SLEEP,               CONTROLONE,   'W', 'T',   sleepword) \
    X(113, WAIT,                BARE,         'e', '!',   waitword) \
    X(114, EXECUTE,             CONTROLONE,   'l', '!',   executeword) \
    X(115, LOOP,                CONTROLTWO,   'r', '!',   loopword) \
    X(116, RESULT,              CONTROLONE,   'v', '!',   resultword) \
    X(117, REEVALUATE,          CONTROLONE,   'o', 'P',   resultword) \
    X(118, OPERATOR,            CONTROLONE,   'a', 't',   operatorword) \
    X(119, AT,                  NAMEONE,      'g', 't',   atword) \
    X(120, GET,                 CONTROLONE,   'd', 'o',   getword) \
    X(121, DO,                  CONTROLONE,   ' ', '+',   doword) \
    X(149, WRITE,               SHAREDTWO,    'a', 'd',   writeword) \
    X(150, APPEND,              SHAREDTWO,    't', 'w',   appendword) \
    X(151, TEXTWRITE,           SHAREDTWO,    't', 'a',   appendword) \
    X(152, TEXTAPPEND,          SHAREDTWO,    'F', 'O',   appendword) \
    X(153, OPEN,                TWO,          'F', 'C',   openword) \
    X(154, CLOSE,               COLLECTEDONE, 'F', 'I',   closeword) \
    X(155, DATAIN,              TWO,          'F', 'W',   NOTHING) \
    X(156, DATAOUT,             SHAREDTWO,    'F', 'S',   NOTHING) \
    X(157, SEEK,                TWO,          'F', 'R',   NOTHING) \
    X(158, REWIND,              ONE,          'S', 'D',   rewindword) \
    X(159, STREAMEDIT,          SHAREDTWO,    ' ', 'r',   streameditword) \
    X(160, RESHAPE,             SHAREDTWO,    ' ', ',',   reshapeword) \
    X(161, CATENATE,            SHAREDTWO,    ',', 'a',   catenateword) \
    X(162, CATENATEAXIS,        SHAREDTWO,    ',', 'b',   NOTHING) \
    X(163, CATENATELASTAXIS,    SHAREDTWO,    'l', 'm',   NOTHING) \
    X(164, LAMINATE,            SHAREDTWO,    'p', 'T',   NOTHING) \
    X(165, PARTITION,           SHAREDTWO,    'p', 'u',   NOTHING) \
    X(166, PARTITIONAXIS,       SHAREDTWO,    'p', 'k',   NOTHING) \
    X(167, PICK,                SHAREDTWO,    'd', 'p',   NOTHING) \
    X(168, DROP,                SHAREDTWO,    'd', 'q',   NOTHING) \
    X(169, DROPAXIS,            SHAREDTWO,    't', 'k',   NOTHING) \
    X(170, TAKE,                SHAREDTWO,    't', 'l',   NOTHING) \
    X(171, TAKEAXIS,            SHAREDTWO,    'w', 'h',   NOTHING) \
    X(172, WITHOUT,             SHAREDTWO,    'i', 'o',   NOTHING) \
    X(173, INDEXOF,             SHAREDTWO,    'm', 'm',   NOTHING) \
    X(174, MEMBER,              SHAREDTWO,    'g', 'c',   NOTHING) \
    X(175, GRADEUPCOLLATING,    SHAREDTWO,    'g', 'D',   NOTHING) \
    X(176, GRADEDOWNCOLLATING,  SHAREDTWO,    'x', '?',   NOTHING) \
    X(177, DEAL,                SHAREDTWO,    'f', 'd',   dealword) \
    X(178, FIND,                SHAREDTWO,    'e', 'd',   NOTPROVIDED) \
    X(179, ENCODE,              SHAREDTWO,    'd', 'd',   NOTPROVIDED) \
    X(180, DECODE,              SHAREDTWO,    'm', 'd',   NOTPROVIDED) \
    X(181, MATRIXDIVIDE,        SHAREDTWO,    'm', 'a',   NOTPROVIDED) \
    X(182, MATCH,               SHAREDTWO,    'f', 'f',   matchword) \
    X(183, FORMATSPECIFIED,     SHAREDTWO,    'i', 'g',   NOTPROVIDED) \
    X(184, INDEXED,             TWO,          'i', 'h',   NOTPROVIDED) \
    X(185, INDEXEDAXIS,         TWO,          'i', 'x',   NOTPROVIDED) \
    X(186, INDEX,               TWO,          'i', 'y',   NOTPROVIDED) \
    X(187, INDEXAXIS,           TWO,          'e', 'x',   NOTPROVIDED) \
    X(188, EXPAND,              SHAREDTWO,    'e', 'y',   NOTPROVIDED) \
    X(189, EXPANDAXIS,          SHAREDTWO,    'e', 'z',   NOTPROVIDED) \
    X(190, EXPANDLASTAXIS,      SHAREDTWO,    'o', 'p',   NOTPROVIDED) \
    X(191, OUTERPRODUCT,        SHAREDTWO,    'i', 'p',   NOTPROVIDED) \
    X(192, INNERPRODUCT,        SHAREDTWO,    '\\', '\\', NOTPROVIDED) \
    X(193, SCAN,                COLLECTEDONE, '\\', 'a',  NOTPROVIDED) \
    X(194, SCANAXIS,            SHAREDTWO,    '\\', 'l',  NOTPROVIDED) \
    X(195, SCANLASTAXIS,        COLLECTEDONE, '/', '/',   NOTPROVIDED) \
    X(196, REDUCE,              COLLECTEDONE, '/', 'a',   reduceword) \
    X(197, REDUCEAXIS,          SHAREDTWO,    '/', 'l',   NOTPROVIDED) \
    X(198, REDUCELASTAXIS,      COLLECTEDONE, '/', 'n',   reducelastaxisword) \
    X(199, REDUCENWISE,         SHAREDTWO,    '/', 'm',   NOTPROVIDED) \
    X(200, REDUCENWISEAXIS,     SHAREDTWO,    '/', 'o',   NOTPROVIDED) \
    X(201, REDUCENWISELASTAXIS, SHAREDTWO,    'q', 'q',   NOTPROVIDED) \
    X(202, COMPRESS,            SHAREDTWO,    'q', 'a',   compressword) \
    X(203, COMPRESSAXIS,        SHAREDTWO,    'q', 'l',   NOTPROVIDED) \
    X(204, COMPRESSLASTAXIS,    SHAREDTWO,    '/', 'p',   compressword) \
    X(205, REPLICATE,           SHAREDTWO,    '/', 'q',   replicateword) \
    X(206, REPLICATEAXIS,       SHAREDTWO,    '/', 'r',   NOTPROVIDED) \
    X(207, REPLICATELASTAXIS,   SHAREDTWO,    'r', 'o',   NOTPROVIDED) \
    X(208, ROTATE,              SHAREDTWO,    'r', 'p',   NOTPROVIDED) \
    X(209, ROTATEAXIS,          SHAREDTWO,    'r', 'q',   NOTPROVIDED) \
    X(210, ROTATELASTAXIS,      SHAREDTWO,    't', 'g',   NOTPROVIDED) \
    X(211, TRANSPOSEGENERAL,    SHAREDTWO,    'i', 't',   NOTPROVIDED) \
    X(212, INTRODUCE,           THREE,        'e', 't',   NOTPROVIDED) \
    X(213, EXTRODUCE,           THREE,        'm', 's',   NOTPROVIDED) \
    X(214, MASK,                CONTROLTHREE, 'e', 'a',   maskword) \
    X(215, EACH,                CONTROLTWO,   'c', 't',   eachword) \
    X(216, CONTEXT,             FREE,         'a', 'S',   contextword) \
    X(217, ASSIGN,              ASSIGNING,    's', 't',   assignword) \
    X(218, SET,                 ASSIGNING,    'f', 'o',   assignword) \
    X(219, FORGET,              NAMEONE,      'i', 'f',   forgetword) \
    X(220, IF,                  CONTROLTWO,   'c', 'l',   ifword) \
    X(221, CLEAR,               COLLECTED,    'd', 'C',   clearword) \
    X(222, DISCARD,             COLLECTED,    'r', 'i',   discardword) \
    X(223, RIGHT,               COLLECTED,    's', 'w',   rightword) \
    X(224, SWAP,                COLLECTED,    'm', 'k',   swapword) \
    X(225, MARK,                COLLECTED,    'C', 't',   markword) \
    X(226, COLLECT,             COLLECTED,    'D', 's',   collectword) \
    X(227, DISPERSE,            FREE,         't', 's',   NOTHING) \
    X(228, COUNTSTACK,          FREE,         't', 't',   countstackword) \
    X(229, COUNTTOMARK,         FREE,         'c', 'm',   counttomarkword) \
    X(230, CLEARTOMARK,         COLLECTED,    'd', 'I',   cleartomarkword) \
    X(231, DIP,                 CONTROLTWO,   'D', 'I',   dipword) \
    X(232, DEEP,                CONTROLTHREE, 'P', 'I',   dipword) \
    X(233, PEEK,                NAMEONE,      'P', 'O',   NOTPROVIDED) \
    X(234, POKE,                ASSIGNING,    'g', 'o',   NOTPROVIDED) \
    X(235, GOTO,                CONTROLONE,   'j', 'p',   NOTPROVIDED) \
    X(236, JUMP,                CONTROLONE,   'c', 'h',   jumpword) \
    X(237, CHECK,               CONTROLONE,   'w', 'p',   checkword) \
    X(238, WIPE,                WIPING,       'd', 'l',   wipeword) \
    X(239, DUPLICATE,           NAMEONE,      'r', 't',   duplicateword) \
    X(240, RETURN,              BARE,         'y', 'i',   returnword) \
    X(241, YIELD,               BARE,         'y', 't',   yieldword) \
    X(242, YIELDTO,             CONTROLONE,   ';', ' ',   yieldtoword) \
    X(243, FUNCTIONEND,         BARE,         '|', '|',   returnword) \
    X(244, PARALLEL,            NAMEONE,      '!', '|',   parallelword) \
    X(245, SERIAL,              CONTROLONE,   '!', '!',   serialword) \
    X(246, OPTIMISED,           OPTIMISING,   '-', '-',   NOTHING) \
    X(247, NOOP,                BARE,         'p', 'F',   noopword) \
    X(248, PREFIX,              BARE,         'i', 'F',   NOTPROVIDED) \
    X(249, INFIX,               BARE,         ' ', ' ',   NOTPROVIDED) \
    X(250, TRACE,               TRACING,      ' ', ' ',   traceword) \
    X(251, STEP,                STEPPING,     ' ', ' ',   stepword) \
    X(252, RUN,                 TRACING,      'E', 'D',   runword) \
    X(253, EDIT,                COLLECTED,    'C', 'A',   editword) \
    X(254, CALL,                COLLECTED,    'O', 'F',   NOTHING) \
    X(255, ENDPROCESS,          COLLECTED,    'o', 'o',   endprocessword) \
    X(256, WRAP,                MODIFIER,     'i', 'i',   NOTPROVIDED) \
    X(257, REFLECT,             MODIFIER,     'x', 'x',   NOTPROVIDED) \
    X(258, EXACT,               MODIFIER,     '?', 'y',   NOTPROVIDED) \
    X(259, IF_YES,              MODIFIER,     '?', 'n',   conditionalword) \
    X(260, IF_NO,               MODIFIER,     '_', '_',   conditionalword) \
    X(261, BASIC,               MODIFIER,     '^', '^',   NOTPROVIDED) \
    X(262, PREVIOUS,            MODIFIER,     's', 's',   NOTPROVIDED) \
    X(263, SMALL,               MODIFIER,     'l', 'l',   NOTPROVIDED) \
    X(264, LARGE,               MODIFIER,     '\0', '\0', NOTPROVIDED) \
    X(265, SGIG,                FREE,         '\0', '\0', NOTPROVIDED) \
    X(266, SAIG,                FREE,         '\0', '\0', NOTPROVIDED) \
    X(267, SAIL,                FREE,         '\0', '\0', NOTPROVIDED) \
    X(268, SLIL,                FREE,         '\0', '\0', NOTPROVIDED)
// clang-format on

// Every opcode, in the columns the two lists share: X(number, name, class, a, b, ...).
#define OSTREL_OPCODES(X) OSTREL_MACHINEWORDS(X) OSTREL_SCALARS(X)

// Words, names and definitions: texts translated by fill into records.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "disass.h"
#include "exception.h"
#include "fill.h"
#include "fixedoperand.h"
#include "globals.h"
#include "opcodes.h"
#include "symtab.h"
#include "translator.h"
#include "wordtable.h"
#include "words.h"

namespace {

// Lowercase hexadecimal with no prefix, so flags read as in "f11" or "f30000010".
std::string hex(uint64_t v) {
    char b[32];
    snprintf(b, sizeof b, "%" PRIx64, v);
    return b;
}

std::string opname(uint16_t op) {
    // Falls back to the decimal number when the opcode is out of the table or its name is empty,
    // which is why "IF_YES/65531" can appear.
    return op < OPCODES && wordtable[op].name[0] ? wordtable[op].name : std::to_string(op);
}

// Declared ahead because describe and describebody call each other for nested definitions.
std::string describe(const point &r);

std::string describebody(const point *body) {
    std::string s;
    // body[0] is the definition's own FUNCTION point, so records start at body + 1 and run until a
    // record with zero flags.
    for (const point *r = body + 1; r->flags; r++)
        s += (s.empty() ? "" : " | ") + describe(*r);
    return s;
}

// A compact, complete account of a record: kind, opcode and modifier, text,
// flags that are not the kind's own, and the value of a constant or local.
std::string describe(const point &r) {
    std::string s;
    auto name = [&] { return std::string(" \"") + (r.name ? r.name : "(null)") + "\""; };
    switch (r.rank) {
    case Rank::OPERATOR:
        s = opname(r.opcode);
        if (r.modifier)
            s += "/" + opname(r.modifier);
        // For IF_YES and IF_NO the elements field holds an opcode, printed as a name after "/";
        // for any other operator a nonzero count is printed after "#".
        if (r.elements && (r.opcode == Op::IF_YES || r.opcode == Op::IF_NO))
            s += "/" + opname(static_cast<uint16_t>(r.elements));
        else if (r.elements)
            s += " #" + std::to_string(r.elements);
        s += name();
        // Flags are shown only when they differ from plain ISOPERATOR, as f30000010 does for ADD
        // ?Y.
        if (r.flags != ISOPERATOR)
            s += " f" + hex(r.flags);
        break;
    case Rank::SCALAR: {
        const element *e = elems(&r);
        // Integer or real by element type. Form and attributes are printed only when they are not
        // the plain number's, as in "1 form1000 attr8000".
        s = e->element_type == ET::INTEGER ? std::to_string(e->value.integer) : std::to_string(e->value.real);
        if (e->form != Form::NUMBER)
            s += " form" + hex(e->form);
        if (e->attributes)
            s += " attr" + hex(e->attributes);
        if (r.flags & ~(ISSCALAR | HASINTEGER | HASREAL))
            s += " f" + hex(r.flags);
        break;
    }
    case Rank::LOCALVARIABLE:
    case Rank::LOCALADDRESS:
        // The stored index is printed as is. It is one less than the written number, so &1 prints
        // as &0.
        s = std::string(r.rank == Rank::LOCALVARIABLE ? "&" : "@&") + std::to_string(elems(&r)->value.integer);
        break;
    case Rank::FUNCTION:
        s = "FUNCTION" + name() + " args " + std::to_string(r.arguments) + " locals " + std::to_string(r.locals) +
            " elements " + std::to_string(r.elements);
        if (r.flags != ISFUNCTION)
            s += " f" + hex(r.flags);
        s += " [" + describebody(static_cast<point *>(r.data_pointer)) + "]";
        break;
    default:
        // Ranks is indexed at rank + 10, so its first slot is rank -10. The modifier gives the
        // sigil kind such as SGIG, and "bound" marks a record whose data_pointer is set.
        s = Ranks[r.rank + 10] + std::string(" ") + opname(r.modifier) + name() + " f" + hex(r.flags);
        if (r.data_pointer)
            s += " bound";
    }
    return s;
}

class Words : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every test starts from a fresh global table and base meaning. stepping and ostrel_op are
        // reset because tests change stepping and check it afterwards.
        global = makehashtab();
        base = makemeaning(global);
        stepping = 0;
        ostrel_op = 0;
    }
    void TearDown() override {
        // The records go first, since they keep the unit's scope alive; the tables are wiped and
        // released after.
        cleanup(area);
        hashwipe(global);
        releasefield(base);
        releasefield(global);
    }

    // A name given a meaning in the global table, as ASSIGN would leave it.
    entry *define(const char *name) {
        char *n = stringdup(name);
        entry *e = hashtab(global, n);
        if (e->name == n) // a new entry took one more reference than it keeps
            releasefield(n);
        return e;
    }

    // Translates one unit; the scope records and tables that names and
    // definitions create go with the last record that holds them.
    int64_t translate(const std::string &text, int mode = 0) {
        // The previous unit's records are released before the area is zeroed. Zero flags mark the
        // end of records, so a refused unit leaves area[0].flags at 0.
        cleanup(area);
        memset(area, 0, sizeof area);
        const char *t = text.c_str();
        // The capture collects everything fill writes to stderr, so tests can compare messages as
        // exact text.
        Capture err(stderr);
        // fill reads through &t. Tests show it returning 2 for a unit translated in full and 0 for
        // one refused or abandoned.
        int64_t n = fill(area, base, nullptr, nullptr, &t, mode);
        messages = err.text();
        // As a caller does after the run: the records keep the unit's scope alive.
        leavescopes(unitscope(), base, base->pushes);
        return n;
    }

    // The records of the unit before its END record, described.
    std::string records(const std::string &text) {
        translate(text);
        std::string s;
        for (point *r = area; r->flags; r++)
            s += (s.empty() ? "" : " | ") + describe(*r);
        return s;
    }

    std::string listing(const std::string &text) {
        translate(text);
        // written returns as a string what the lambda prints to f.
        return written([&](FILE *f) {
            for (point *r = area; r->flags; r++)
                print(f, textform::listing, "", r);
        });
    }

    entry **global = nullptr;
    symtab *base = nullptr;
    point area[2 * PROGRAMRECORDS] = {};
    std::string messages;
};

int count(const std::string &s, const std::string &what) {
    // The search resumes one past each match, so overlapping matches are counted too.
    int n = 0;
    for (size_t at = s.find(what); at != s.npos; at = s.find(what, at + 1))
        n++;
    return n;
}

// ---- the keyword table ---------------------------------------------------------

// Every spelling of every line, written at top level and in a definition,
// gives the line's records; inside the definition its mark lands on the function.
TEST_F(Words, EveryKeywordSpellingTranslatesAsItsLine) {
    for (const wordrule &w : wordrules) {
        // These kinds qualify or mark a neighbouring record or abandon the unit, so they cannot
        // stand as a line on their own; later tests cover them.
        if (w.kind == Wordkind::MERGE || w.kind == Wordkind::YESNO || w.kind == Wordkind::WRAPPING ||
            w.kind == Wordkind::BREAKWORD)
            continue;
        for (const char *spelling : w.spellings) {
            // A spelling list ends at its first null.
            if (!spelling)
                break;
            SCOPED_TRACE(spelling);
            std::string expected;
            // An OPENFILE spelling starting with 'L' carries SMALL, as "LSB OPEN" gives
            // OPEN/SMALL, while the other spellings take the rule's modifier.
            uint16_t modifier = w.kind == Wordkind::OPENFILE && spelling[0] == 'L' ? uint16_t{Op::SMALL} : w.modifier;
            expected += opname(w.opcode);
            if (modifier)
                expected.append("/").append(opname(modifier));
            expected.append(" \"").append(spelling).append("\"");
            // The word appears once at top level and once inside a definition, e.g. "READ : READ ;
            // .".
            std::string text = std::string(spelling) + " : " + spelling + " ; .";
            std::string got = records(text);
            // Only the prefix is compared; the FUNCTION record follows it.
            ASSERT_EQ(got.substr(0, expected.size()), expected) << got;
            point *f = area;
            while (f->flags && f->rank != Rank::FUNCTION)
                f++;
            ASSERT_EQ(f->rank, Rank::FUNCTION);
            // The word's mark must land on the function's flags and nothing else.
            EXPECT_EQ(f->flags, ISFUNCTION | w.mark);
            EXPECT_EQ(describebody(static_cast<point *>(f->data_pointer)), expected + " | FUNCTIONEND \";\"");
            EXPECT_EQ(messages, "");
        }
    }
}

// A word of fixed operand is one record of its own opcode, as every word is:
// the lines of that kind are exactly the words whose operand a user's meaning
// of their text receives, and each such word has a line.
TEST_F(Words, WordsOfFixedOperandAreOneRecordOfTheirOwn) {
    int lines = 0;
    for (const wordrule &w : wordrules) {
        const fixedoperand *f = fixedoperandof(w.opcode);
        SCOPED_TRACE(w.spellings[0]);
        // FIXED kind holds exactly when the opcode has a fixed-operand entry that hands its
        // operand on.
        EXPECT_EQ(w.kind == Wordkind::FIXED, f && f->handedon);
        lines += w.kind == Wordkind::FIXED;
    }
    int handedon = 0;
    for (const fixedoperand &f : fixedoperands)
        handedon += f.handedon;
    // With the check above, equal counts mean each handed-on entry has exactly one FIXED line.
    EXPECT_EQ(lines, handedon);
    EXPECT_EQ(handedon, 16); // the twelve circle words, and SQUARE, CUBE, SQRT, CBRT
}

// A few lines of the list, checked against the list rather than the table.
TEST_F(Words, SpotChecksOfTheKeywordList) {
    EXPECT_EQ(records("SED STREAMED STREAMEDIT ."),
              "STREAMEDIT \"SED\" | STREAMEDIT \"STREAMED\" | STREAMEDIT \"STREAMEDIT\"");
    EXPECT_EQ(records("TOS REVEAL TELL \xCC\xCC ."),
              "OUTPUT/PRINT \"TOS\" | OUTPUT/NOOP \"REVEAL\" | PRINT/NOOP \"TELL\" | OUTPUT/PRINT \"\xCC\xCC\"");
    EXPECT_EQ(records("LSB OPEN MSB OPEN FIRST|ELEMENT ATOM ."),
              "OPEN/SMALL \"LSB OPEN\" | OPEN \"MSB OPEN\" | FIRST/FIRST \"FIRST|ELEMENT\" | ENCLOSE/NUMBER \"ATOM\"");
    EXPECT_EQ(records("ROOT YIELDTO ANYROW :] ."),
              "ROOT \"ROOT\" | YIELDTO \"YIELDTO\" | REDUCELASTAXIS/OR \"ANYROW\" | COLLECT/DISCARD \":]\"");
    EXPECT_EQ(records("CBR SQR CBRT ACOSINH TANH ."),
              "CUBE \"CBR\" | SQUARE \"SQR\" | CBRT \"CBRT\" | ACOSH \"ACOSINH\" | TANH \"TANH\"");
}

TEST_F(Words, SymbolsWithAndWithoutTrailingContext) {
    struct {
        const char *text, *records;
    } cases[] = {
        {"+1 .", "ADD \"+\" | 1"},
        {"vab .", "OR \"v\" | VARIABLE SGIG \"ab\" f11 bound"},
        {"<5 .", "VARIABLE SGIG \"<5\" f11 bound"},
        {"< 5 .", "LESS \"<\" | 5"},
        {"ADDx .", "VARIABLE SGIG \"ADDx\" f11 bound"},
        {"RANDOMISEX .", "RANDOMISE \"RANDOMISE\" | VARIABLE SGIG \"X\" f11 bound"},
        {"!~v1 .", "STRONGNOR \"!~v\" | 1"},
        {"** * .", "POWER \"**\" | MULTIPLY \"*\""},
        {"ENDPROCESS .", "ENDPROCESS \"ENDPROCESS\""},
    };
    for (auto &c : cases)
        EXPECT_EQ(records(c.text), c.records) << c.text;
}

// ---- oper and the user's meanings ------------------------------------------------

TEST_F(Words, UserMeaningIsCalledAndDoubleColonForcesTheBuiltIn) {
    entry *e = define("ADD");
    // With ADD defined, a plain ADD calls the user's meaning, a VARIABLE record bound to the
    // entry's value. "::" forces the built-in whether or not a gap follows it.
    EXPECT_EQ(records("ADD ::ADD ADD :: SIN ."),
              "VARIABLE NIHIL \"ADD\" f11 bound | ADD \"ADD\" | VARIABLE NIHIL \"ADD\" f11 bound | SIN \"SIN\"");
    EXPECT_EQ(area[0].data_pointer, e->value);
    EXPECT_EQ(area[0].link, base);
    EXPECT_EQ(area[0].elements, 3u);
    EXPECT_EQ(area[0].opcode, 1);

    define("SIN");
    define("READ");
    // With SIN and READ defined, each is called as the user's word, inside the definition as well
    // as outside.
    EXPECT_EQ(records("SIN : READ ; ."), "1 form1000 attr8000 | VARIABLE NIHIL \"SIN\" f11 bound | "
                                         "FUNCTION \":\" args -1 locals 0 elements 3 [VARIABLE NIHIL \"READ\" "
                                         "f11 bound | FUNCTIONEND \";\"]");
}

TEST_F(Words, RunAndBreakWithAUserMeaningCompileNothing) {
    define("RUN");
    define("BREAK");
    // A user's RUN or BREAK compiles nothing and does not stop the unit; "::RUN" still reaches the
    // built-in.
    EXPECT_EQ(translate("1 RUN BREAK ."), 2);
    EXPECT_EQ(records("::RUN ."), "RUN \"RUN\"");
}

// ---- hidden operands, merges, conditional marks ------------------------------

TEST_F(Words, MergesQualifyTheOperatorBefore) {
    struct {
        const char *text, *records, *messages;
    } cases[] = {
        {"ADD REDUCE .", "REDUCE/ADD \"ADD REDUCE\"", ""},
        {"MULTIPLY \xB0.\xAB .", "OUTERPRODUCT/MULTIPLY \"MULTIPLY \xB0.\xAB\"", ""},
        {"MAX // SUM .", "REDUCE/MAXIMUM \"MAX //\" | REDUCE/ADD \"SUM\"", ""},
        {"1 REDUCE .", "1", "\n79 - missing scalar function/operator to the left of REDUCE/SCAN operator.\n\n"},
        {"OUTERPRODUCT 2 .", "2", "\n74 - missing scalar function/operator to the left of OUTERPRODUCT operator.\n\n"},
        {"_a SCAN .", "VARIABLE SAIG \"a\" f1",
         "\n79 - missing scalar function/operator to the left of REDUCE/SCAN operator.\n\n"},
        {": SCAN ; .", "FUNCTION \":\" args -1 locals 0 elements 2 [FUNCTIONEND \";\"]",
         "\n79 - missing scalar function/operator to the left of REDUCE/SCAN operator.\n\n"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(records(c.text), c.records) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }
}

TEST_F(Words, ConditionalMarks) {
    struct {
        const char *text, *records, *messages;
    } cases[] = {
        {"ADD ?Y .", "IF_YES/ADD \"ADD ?Y\" f30000010", ""},
        {"OUTPUT IF_NO .", "IF_NO/OUTPUT/PRINT \"OUTPUT IF_NO\" f10000010", ""},
        {"1 ?N .", "1 f10010400", ""},
        {"_a ?Y .", "VARIABLE SAIG \"a\" f30000001", ""},
        {": 1 ; ?Y .", "FUNCTION \":\" args -1 locals 0 elements 3 [1 | FUNCTIONEND \";\"] | IF_YES/65531 \"?Y\" f8",
         ""},
        {": ?N ; .", "FUNCTION \":\" args -1 locals 0 elements 3 [IF_NO/65531 \"?N\" f8 | FUNCTIONEND \";\"]", ""},
        {"?Y 1 .", "1", "\n147 - no CHECK before IF_YES in the sentence.\n\n"},
        {"?N .", "", "\n148 - no CHECK before IF_NO in the sentence.\n\n"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(records(c.text), c.records) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }
}

TEST_F(Words, WrapAndReflectQualifyMask) {
    EXPECT_EQ(records("WRAP MASK REFLECT   MASK STENCIL ."),
              "MASK/WRAP \"WRAP MASK\" | MASK/REFLECT \"REFLECT MASK\" | MASK \"STENCIL\"");
    EXPECT_EQ(messages, "");
    // A WRAP that is not followed by MASK is refused with message 982, and the text after it reads
    // on as the record shown.
    EXPECT_EQ(records("WRAP ADD ."), "VARIABLE SGIG \"DD\" f11 bound");
    EXPECT_EQ(messages, "\n982 - WRAP/REFLECT modifier available only for MASK.\n\n");
}

TEST_F(Words, RunWhileSteppingStopsIt) {
    stepping = 1;
    // RUNALL while stepping translates as RUN/REST and clears stepping, so the next RUN is plain.
    EXPECT_EQ(records("RUN RUNALL ."), "RUN/REST \"RUNALL\"");
    EXPECT_EQ(stepping, 0);
    EXPECT_EQ(records("RUN ."), "RUN \"RUN\"");
}

TEST_F(Words, BreakAbandonsTheUnit) {
    stepping = 1;
    // BREAK abandons the whole unit, with 0 and no records, and clears stepping; the next unit
    // translates from scratch.
    EXPECT_EQ(translate("1 2 ADD BREAK 3 ."), 0);
    EXPECT_EQ(stepping, 0);
    EXPECT_EQ(records("4 ."), "4");
}

TEST_F(Words, CommentsAndContextForms) {
    // A double-quoted text becomes NOOP/CONTEXT records around the words inside it.
    EXPECT_EQ(records("\"one ADD\xBC 1 \xBCtwo\" ."), "NOOP/CONTEXT \"one ADD\" | 1 | NOOP/CONTEXT \"two\"");
    EXPECT_EQ(records("NEW\n\tLARGE CONTEXT PREVIOUSDICTIONARY ."),
              "CONTEXT/LARGE \"NEW\n\tLARGE CONTEXT\" | CONTEXT/PREVIOUS \"PREVIOUSDICTIONARY\"");
    // Once '"' has a meaning it is called as a name, and the rest of the text reads on as code.
    define("\"");
    EXPECT_EQ(records("\"1 .\" ."), "VARIABLE NIHIL \"\"\" f11 bound | 1");
}

// ---- definitions ----------------------------------------------------------------

TEST_F(Words, DefinitionAndItsBodyLayout) {
    EXPECT_EQ(translate(": 1 ADD ; ."), 2);
    point &f = area[0];
    EXPECT_EQ(describe(f), "FUNCTION \":\" args -1 locals 0 elements 4 [1 | ADD \"ADD\" | FUNCTIONEND \";\"]");
    auto *body = static_cast<point *>(f.data_pointer);
    // The body holds five points: its FUNCTION point, 1, ADD, FUNCTIONEND and a zero-flag
    // terminator. Its own point counts 3 elements where the outer record counts 4.
    EXPECT_EQ(header(body)->size, 5 * sizeof(point));
    // The body's first point refers back to the body itself.
    EXPECT_EQ(body[0].data_pointer, body);
    EXPECT_EQ(body[0].elements, 3u);
    EXPECT_EQ(body[0].rank, Rank::FUNCTION);
    EXPECT_EQ(body[4].flags, 0u);
    EXPECT_EQ(body[3].link, base);
}

TEST_F(Words, HeaderForms) {
    struct {
        const char *text;
        int arguments, locals;
        const char *name, *messages;
    } cases[] = {
        {":", -1, 0, ":", ""},
        {"FUNCTION", -1, 0, "FUNCTION", ""},
        {"NEADIC", -1, 0, "NEADIC", ""},
        {"NILADIC", 0, 0, "NILADIC", ""},
        {"MONADIC", 1, 0, "MONADIC", ""},
        {"DYADIC", 2, 0, "DYADIC", ""},
        {"TRIADIC", 3, 0, "TRIADIC", ""},
        {"ARGS 2 FUNCTION", 2, 0, "ARGS 2 FUNCTION", ""},
        {"ARGS2FUNCTION", 2, 0, "ARGS2FUNCTION", ""},
        {"ARGS \n 2\t FUNCTION", 2, 0, "ARGS \n 2\t FUNCTION", ""},
        {"ARGS -1 FUNCTION", -1, 0, "ARGS -1 FUNCTION", ""},
        {"ARGS \xAF"
         "1 FUNCTION",
         -1, 0, "ARGS -1 FUNCTION", ""},
        {"VARS 3 DYADIC", 2, 3, "VARS 3 DYADIC", ""},
        {"VARS 2 NEADIC", -1, 0, "VARS 2 NEADIC", "Warning, a NEADIC can not have local VARS!"},
        {"VARS 0 NEADIC", -1, 0, "VARS 0 NEADIC", "Warning, a NEADIC can not have local VARS!"},
        {"ARGS 2 VARS 3 FUNCTION", 2, 3, "ARGS 2 VARS 3 FUNCTION", ""},
        {"VARS\n3 ARGS 2  FUNCTION", 2, 3, "VARS\n3 ARGS 2  FUNCTION", ""},
        {"ARGS2VARS3FUNCTION", 2, 3, "ARGS2VARS3FUNCTION", ""},
    };
    for (auto &c : cases) {
        translate(std::string(c.text) + " ; .");
        EXPECT_EQ(area[0].rank, Rank::FUNCTION) << c.text;
        EXPECT_EQ(area[0].arguments, c.arguments) << c.text;
        // locals is read as int16_t so that a negative count would show as negative.
        EXPECT_EQ(static_cast<int16_t>(area[0].locals), c.locals) << c.text;
        EXPECT_STREQ(area[0].name, c.name);
        EXPECT_EQ(messages, c.messages) << c.text;
    }
}

TEST_F(Words, ClosingWithoutDefinitionAndForcedFinishing) {
    const std::string forced = "\nFUNCTION definition pending, the FUNCTION is forcibly finished.\n";
    // A stray ";" is reported and dropped, and the rest of the unit translates.
    EXPECT_EQ(records("; 1 ."), "1");
    EXPECT_EQ(messages, "[Xlatr] error: No FUNCTION pending!\n");

    // A definition still open at the unit's end is forcibly finished. Its FUNCTIONEND takes the
    // text of the closing word, and each open level gives one message.
    EXPECT_EQ(records(": 1 ."), "FUNCTION \":\" args -1 locals 0 elements 3 [1 | FUNCTIONEND \".\"]");
    EXPECT_EQ(messages, forced);

    EXPECT_EQ(records(": : 1 END\n"), "FUNCTION \":\" args -1 locals 0 elements 3 [FUNCTION \":\" args -1 locals 0 "
                                      "elements 3 [1 | FUNCTIONEND \"END\n\"] | FUNCTIONEND \"END\n\"]");
    EXPECT_EQ(messages, forced + forced);

    // With no "." the last definition closes on an empty FUNCTIONEND, and an ENDPROCESS record
    // ends the unit.
    EXPECT_EQ(records("MONADIC 2 FUNCTIONEND : 3"),
              "FUNCTION \"MONADIC\" args 1 locals 0 elements 3 [2 | FUNCTIONEND \"FUNCTIONEND\"] | "
              "FUNCTION \":\" args -1 locals 0 elements 3 [3 | FUNCTIONEND \"\"] | ENDPROCESS \"\"");
    EXPECT_EQ(messages, forced);
}

TEST_F(Words, MarksOfWordsLandOnTheFunction) {
    // READ before the header stays outside the definition, so the function gets no mark from it.
    EXPECT_EQ(records("READ : 1 ; ."),
              "READ \"READ\" | FUNCTION \":\" args -1 locals 0 elements 3 [1 | FUNCTIONEND \";\"]");
    translate(": : ROLL ; WRITE ; .");
    auto *outer = static_cast<point *>(area[0].data_pointer);
    // WRITE in the outer body marks the outer function INOUT, and ROLL in the inner one marks that
    // one ISPROBABLE; each header copies its record's flags.
    EXPECT_EQ(area[0].flags, ISFUNCTION | INOUT);
    EXPECT_EQ(outer[0].flags, ISFUNCTION | INOUT);
    EXPECT_EQ(outer[1].flags, ISFUNCTION | ISPROBABLE);
}

// A record that has no room refuses the unit whole, reported once with the
// number of records the unit had, however many of them had no room.
TEST_F(Words, StorageBounds) {
    const auto full = [](int records) {
        return "\n807 - programme storage full.\na unit of " + std::to_string(records) + " records\n\n";
    };
    std::string text;
    for (int i = 0; i < 1024; i++)
        text += "1 ";
    // 1024 constants are refused whole, and the count in the message is the unit's own: 2048 for
    // the doubled text, still reported once.
    EXPECT_EQ(translate(text + "."), 0);
    EXPECT_EQ(messages, full(1024));
    EXPECT_EQ(area[0].flags, 0u);
    EXPECT_EQ(translate(text + text + "."), 0);
    EXPECT_EQ(messages, full(2048));

    std::string body = ": ";
    for (int i = 0; i < 1023; i++)
        body += "2 ";
    // 1023 constants plus the FUNCTION point and FUNCTIONEND make 1025 records, one too many.
    EXPECT_EQ(translate(body + "; ."), 0);
    EXPECT_EQ(messages, full(1025)); // the FUNCTION point and FUNCTIONEND are records too
    EXPECT_EQ(area[0].flags, 0u);
    std::string fits = ": ";
    for (int i = 0; i < 1022; i++)
        fits += "2 ";
    // 1022 constants fit: body indices 1 to 1022, FUNCTIONEND at 1023 and the terminator at 1024,
    // with elements 1022 + 2 = 1024.
    EXPECT_EQ(translate(fits + "; ."), 2);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(area[0].elements, 1024u);
    auto *b = static_cast<point *>(area[0].data_pointer);
    EXPECT_EQ(b[1023].opcode, Op::FUNCTIONEND);
    EXPECT_EQ(b[1024].flags, 0u);

    // No room for the FUNCTION point: the header opens nothing.
    std::string area1023;
    for (int i = 0; i < 1023; i++)
        area1023 += "1 ";
    // With 1023 records already used, the header finds no room, so ";" later finds no FUNCTION
    // pending; each message is given only once.
    EXPECT_EQ(translate(area1023 + ": 3 ; ."), 0);
    EXPECT_EQ(count(messages, "807 - programme storage full."), 1);
    EXPECT_EQ(count(messages, "a unit of 1025 records"), 1);
    EXPECT_EQ(count(messages, "No FUNCTION pending"), 1);
}

// ---- names, labels and locals -------------------------------------------------

TEST_F(Words, NameRecordsBySigil) {
    // "_" gives SAIG, "$" SAIL, "." SLIL and a plain word SGIG, and "@" makes each an ADDRESS.
    // Only the "." and plain names are bound. The bracketed forms let a name hold a space.
    EXPECT_EQ(records("_a $b .c foo @_a @$b @.c @foo @\x02x y\x03 \x02_p q\x03 \x02z w\x03 ."),
              "VARIABLE SAIG \"a\" f1 | VARIABLE SAIL \"b\" f1 | VARIABLE SLIL \"c\" f1 bound | "
              "VARIABLE SGIG \"foo\" f11 bound | ADDRESS SAIG \"a\" f4 | ADDRESS SAIL \"b\" f4 | "
              "ADDRESS SLIL \"c\" f4 bound | ADDRESS SGIG \"foo\" f14 bound | ADDRESS SGIG \"x y\" f14 bound | "
              "VARIABLE SAIG \"p q\" f1 | VARIABLE SGIG \"z w\" f11 bound");
    // The plain word lives in the global table; the "." name in the unit's own one.
    entry *foo = checkhash(global, "foo");
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(area[3].data_pointer, foo->value);
    EXPECT_EQ(area[3].name, foo->name);
    EXPECT_EQ(area[3].link, area[2].link); // the unit's own table is the current scope by then
    EXPECT_EQ(area[7].link, base);
    // The "." name never reaches the global table.
    EXPECT_EQ(checkhash(global, "c"), nullptr);
    EXPECT_NE(area[2].link, base);
    // A "." name and its address share one value.
    EXPECT_EQ(area[2].data_pointer, area[6].data_pointer);
    EXPECT_EQ(area[0].elements, 1u);
    EXPECT_EQ(area[0].opcode, 1);
    // The word buffer became the entry's name: held by the entry and the two records.
    EXPECT_EQ(header(foo->name)->refcount, 3);
}

TEST_F(Words, NamesInDefinitionsMarkGlobalUseAndChange) {
    struct {
        const char *text;
        uint32_t flags;
    } cases[] = {
        {": _x SET ;", ISFUNCTION | GLOBAL | GLOBALCHANGE},
        {": @_x SET ;", ISFUNCTION | GLOBAL},
        {": @w SET ;", ISFUNCTION | GLOBAL | GLOBALCHANGE},
        {": $y ASSIGN ;", ISFUNCTION | GLOBAL | GLOBALCHANGE},
        {": _x @&1 SET ;", ISFUNCTION | GLOBAL},
        {": .v SET ;", ISFUNCTION},
        {": @.v _x .v SET SET ;", ISFUNCTION | GLOBAL | GLOBALCHANGE},
    };
    for (auto &c : cases) {
        translate(std::string(c.text) + " .");
        // The outer record and the body's own point must carry the same flags. The cases show that
        // "_", "$" and an address of a plain word mark GLOBAL and GLOBALCHANGE, "@_x" marks GLOBAL
        // only, and "." names mark nothing.
        EXPECT_EQ(area[0].flags, c.flags) << c.text;
        EXPECT_EQ(static_cast<point *>(area[0].data_pointer)[0].flags, c.flags) << c.text;
    }
    // A name that has a meaning is no global use; "$" then binds to it.
    entry *e = define("known");
    translate(": _known $known SET ; .");
    EXPECT_EQ(area[0].flags, ISFUNCTION);
    // body[2] is $known, behind the header and _known.
    EXPECT_EQ(static_cast<point *>(area[0].data_pointer)[2].data_pointer, e->value);
}

TEST_F(Words, DefinitionKeepsItsOwnTableAndLeavesIt) {
    translate(": $x .y ; .z .");
    auto *body = static_cast<point *>(area[0].data_pointer);
    // body holds the header, $x, .y and FUNCTIONEND at 3, whose link is the definition's own
    // table.
    auto *own = static_cast<symtab *>(body[3].link);
    EXPECT_NE(own, base);
    EXPECT_EQ(buckets(own->table)[0].marker, 4);
    EXPECT_EQ(body[2].link, own);
    ASSERT_NE(checksmallhash(own->table, "y"), nullptr);
    // After the close the unit's own names go into a table of their own.
    auto *top = static_cast<symtab *>(area[1].link);
    EXPECT_NE(top, own);
    EXPECT_NE(top, base);
    EXPECT_EQ(checksmallhash(own->table, "z"), nullptr);
}

TEST_F(Words, LabelsDefineTheirIndexAndAddressesShareTheValue) {
    // The label's address record is bound to a value, and the label itself becomes NOOP #2.
    translate(": @%L JUMP 1 %L 2 ; .");
    auto *body = static_cast<point *>(area[0].data_pointer);
    EXPECT_EQ(describebody(body),
              "LABEL NIHIL \"%L\" f4 bound | JUMP \"JUMP\" | 1 | NOOP #2 \"%L\" | 2 | FUNCTIONEND \";\"");
    auto *value = static_cast<point *>(body[1].data_pointer);
    // A label's value is the body index of the record after it: %L sits at 4, so 5. In the next
    // unit %M sits at 3, so 4.
    EXPECT_EQ(describe(*value), "5");
    translate(": 1 2 %M ; .");
    // body[4] is FUNCTIONEND, whose link is the definition's table where %M lives.
    auto *m = checksmallhash(static_cast<symtab *>(static_cast<point *>(area[0].data_pointer)[4].link)->table, "%M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(describe(*m->value), "4");
}

TEST_F(Words, LocalsCountLocalsAndArguments) {
    const std::string m150 = "150 - local variable names must be integers > 0.";
    const std::string m151 = "151 - local variables can only be used in functions declaring them.";
    const std::string m152 =
        "152 - local variable number greater then the number of local variables declared for this function.";
    struct {
        const char *text, *body, *message;
    } cases[] = {
        {"VARS 2 MONADIC &2 @&1 ;", "&1 | @&0", ""},
        {"VARS 2 MONADIC &3 ;", "&2", ""},
        {"VARS 2 MONADIC &4 ;", "&3", "152"},
        {"VARS 2 MONADIC &0 ;", "&-1", "150"},
        {"VARS 2 MONADIC &\xAF"
         "1 ;",
         "&-1", "150"},
        {"MONADIC &1 ;", "&0", ""},
        {"DYADIC &2 ;", "&1", ""},
        {": &1 ;", "&0", "151"},
        {"ARGS 3 FUNCTION &3 ;", "&2", ""},
    };
    for (auto &c : cases) {
        translate(std::string(c.text) + " .");
        EXPECT_EQ(describebody(static_cast<point *>(area[0].data_pointer)),
                  std::string(c.body) + " | FUNCTIONEND \";\"")
            << c.text;
        // The message is picked by the code's third character: '0' for 150, '1' for 151, otherwise
        // 152.
        const std::string expect = !*c.message ? "" : c.message[2] == '0' ? m150 : c.message[2] == '1' ? m151 : m152;
        if (expect.empty())
            EXPECT_EQ(messages, "") << c.text;
        else
            EXPECT_EQ(messages.substr(0, expect.size() + 2), "\n" + expect + "\n") << c.text;
    }
    EXPECT_EQ(records("&1 ."), "&0");
    // At top level the 151 message is followed by an Instruction section.
    EXPECT_NE(messages.find(m151 + "\n\nInstruction:\n"), std::string::npos) << messages;
}

TEST_F(Words, PendingReferencesAreBoundedAndReportedOnceAUnit) {
    std::string text = ": ";
    for (int i = 0; i < 600; i++)
        text += "_x ";
    // 600 references to an unbound name exceed the 512 pending ones kept. Message 808 is given
    // once, yet every record is compiled: 600 plus the header and FUNCTIONEND make 602.
    translate(text + "; .");
    EXPECT_EQ(count(messages, "808 - too many variables in a programme."), 1);
    EXPECT_EQ(area[0].elements, 602u);
    EXPECT_EQ(varsp, 512);
}

// ---- listing form -------------------------------------------------------------

TEST_F(Words, ListingForm) {
    struct {
        const char *text, *listing;
    } cases[] = {
        {"ADD REDUCE .", " . OPERATOR:\t\tADD . OPERATOR:\t\tADD REDUCE"},
        {"SQRT .", " . OPERATOR:\t\tSQRT"},
        {"_v @.w %L .", " . SAIG . VARIABLE:\t _v . LOCAL ADDRESS:\t.w . OPERATOR:\t\t%L"},
    };
    // Listing lines are joined as print writes them, with no separator between records.
    for (auto &c : cases)
        EXPECT_EQ(listing(c.text), c.listing) << c.text;
}

} // namespace

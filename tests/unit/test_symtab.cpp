#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "disass.h"
#include "exception.h"
#include "globals.h"
#include "symtab.h"

namespace {

// Tables made by a test are wiped and freed at its end; context 0 gets a
// quad block of its own for the test.
struct Symtab : ::testing::Test {
    point *savedquads = nullptr;
    std::vector<entry **> tables;

    entry **small() { return tables.emplace_back(makesmallhashtab()); }
    entry **large() { return tables.emplace_back(makehashtab()); }

    // The quad block of context 0: "#IO" integer 1 and "#CT" real 1e-15.
    void SetUp() override {
        savedquads = quads[0];
        quads[0] = static_cast<point *>(newblock(QUADPOINTS * sizeof(point)));
        point &io = quads[0][QUAD_IO];
        io.flags = ISSCALAR | HASINTEGER;
        io.elements = 1;
        io.data_pointer = newelements(1);
        elems(&io)->element_type = ET::INTEGER;
        elems(&io)->attributes = NAMED;
        elems(&io)->value.integer = 1;
        point &ct = quads[0][QUAD_CT];
        ct.flags = ISSCALAR | HASREAL;
        ct.elements = 1;
        ct.data_pointer = newelements(1);
        elems(&ct)->element_type = ET::REAL;
        elems(&ct)->form = Form::LOGICAL;
        elems(&ct)->value.real = 1e-15;
    }

    void TearDown() override {
        for (entry **t : tables) {
            hashwipe(t);
            freecounted(t);
        }
        for (int q : {QUAD_IO, QUAD_CT})
            if (void *data = quads[0][q].data_pointer)
                freecounted(data);
        freecounted(quads[0]);
        quads[0] = savedquads;
        for (entry &e : fixedsyms) {
            releasefield(e.name);
            e = entry{};
        }
    }
};

// Lookups as the translator makes them: the caller keeps using its reference
// (a record's name) and drops it when done.
char *handover(entry *e, char *name) {
    if (e && e->name == name) // a miss: the entry took one more
        releasefield(name);
    return name;
}

entry *enter(entry **t, const char *text) {
    char *name = stringdup(text);
    entry *e = buckets(t)[0].marker == 4 ? smallhashtab(t, name) : hashtab(t, name);
    handover(e, name);
    return e;
}

entry *look(symtab *scope, const char *text, entry ***found) {
    char *name = stringdup(text);
    entry *e = meaning(scope, name, found);
    releasefield(name); // meaning never takes the caller's reference
    return e;
}

// Binds an integer scalar to an entry.
void bindinteger(entry *e, int64_t v) {
    point *p = e->value;
    p->rank = 0;
    p->flags = ISSCALAR | HASINTEGER;
    p->elements = 1;
    p->data_pointer = newelements(1);
    elems(p)->element_type = ET::INTEGER;
    elems(p)->form = Form::NUMBER; // as a literal makes it
    elems(p)->value.integer = v;
}

// Finds a name that lands in the same small bucket as `name`, chained behind it.
std::string collider(entry **scratch, const char *name, const std::set<std::string> &taken) {
    entry *home = enter(scratch, name);
    for (char a = 'a'; a <= 'z'; a++)
        for (char b = 'a'; b <= 'z'; b++)
            for (char c = 'a'; c <= 'z'; c++) {
                std::string candidate{a, b, c};
                if (taken.count(candidate))
                    continue;
                entry *e = enter(scratch, candidate.c_str());
                for (entry *chained = home->next; chained->name[0]; chained = chained->next)
                    if (chained == e)
                        return candidate;
            }
    return "";
}

} // namespace

TEST_F(Symtab, NewTablesHoldOnlySentinels) {
    entry **s = small();
    entry **l = large();
    EXPECT_EQ(header(s)->size, SMALLTABLE * sizeof(entry));
    EXPECT_EQ(header(l)->size, LARGETABLE * sizeof(entry));
    for (int i : {0, 100, 255}) {
        EXPECT_EQ(buckets(s)[i].marker, 4);
        EXPECT_STREQ(buckets(s)[i].name, "");
        EXPECT_EQ(buckets(s)[i].next, nullptr);
        EXPECT_EQ(buckets(s)[i].value, nullptr);
    }
    for (int i : {0, 40000, 65535}) {
        EXPECT_EQ(buckets(l)[i].marker, 0);
        EXPECT_STREQ(buckets(l)[i].name, "");
    }
}

TEST_F(Symtab, PlacementOfNames) {
    struct Case {
        const char *name;
        int smallbucket;
        int largebucket;
    };
    // One byte x: rand8[x] in a small table, rand8[x] * 256 + rand8[x + 1] in a large one.
    const Case cases[] = {
        {"a", 240, 240 * 256 + 211},
        {"\xFF", 0xC4, 0xC4 * 256 + 0x83}, // the second byte wraps to rand8[0]
        {"\x80", 0x14, 0x14 * 256 + 0x09},
    };
    entry **s = small();
    entry **l = large();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.smallbucket);
        entry *e = enter(s, c.name);
        EXPECT_EQ(e, &buckets(s)[c.smallbucket]);
        EXPECT_EQ(e->marker, 4);
        EXPECT_EQ(e->next->marker, 4);
        entry *f = enter(l, c.name);
        EXPECT_EQ(f, &buckets(l)[c.largebucket]);
        EXPECT_EQ(f->marker, 0);
        EXPECT_EQ(f->next->marker, 0);
        EXPECT_EQ(checksmallhash(s, c.name), e);
        EXPECT_EQ(checkhash(l, c.name), f);
    }
    // A longer name with high bytes is found again.
    const char *high = "\xE9t\xFE\x81";
    entry *e = enter(l, high);
    EXPECT_EQ(checkhash(l, high), e);
    EXPECT_EQ(checkhash(l, "\xE9t\xFE"), nullptr);
}

TEST_F(Symtab, InsertionMakesAnUnsetAddress) {
    entry **s = small();
    char *name = stringdup("x");
    entry *e = smallhashtab(s, name);
    EXPECT_EQ(e->name, name);
    EXPECT_EQ(refr(name), 2); // the handed-over reference and one more
    point *v = e->value;
    EXPECT_EQ(refr(v), 1);
    EXPECT_EQ(v->rank, Rank::ADDRESS);
    EXPECT_EQ(v->flags, 0u);
    EXPECT_EQ(v->name, nullptr);
    EXPECT_EQ(v->data_pointer, nullptr);
    EXPECT_EQ(v->elements, 0u);
    EXPECT_EQ(refr(e->next), 1);
    EXPECT_STREQ(e->next->name, "");

    // A second copy of the text finds the same entry and loses one reference.
    char *copy = stringdup("x");
    reference(copy);
    EXPECT_EQ(smallhashtab(s, copy), e);
    EXPECT_EQ(refr(copy), 1);
    EXPECT_EQ(e->name, name);
    releasefield(copy);
    releasefield(name);
}

TEST_F(Symtab, EmptyNameHasNoEntry) {
    entry **s = small();
    entry **l = large();
    char *empty = stringdup("");
    EXPECT_EQ(smallhashtab(s, empty), nullptr);
    EXPECT_EQ(hashtab(l, empty), nullptr);
    EXPECT_EQ(refr(empty), 1);
    symtab *base = makemeaning(l);
    entry **found = s;
    EXPECT_EQ(meaning(base, empty, &found), nullptr);
    EXPECT_EQ(checkmeaning(base, ""), nullptr);
    EXPECT_EQ(checksym_until(base, "", l), nullptr);
    EXPECT_EQ(refr(empty), 1);
    EXPECT_STREQ(buckets(s)[0].name, "");
    releasefield(empty);
    releasefield(base);
}

TEST_F(Symtab, ChainsKeepOrderAndForgetMovesTheSuccessorUp) {
    entry **s = small();
    std::string second = collider(s, "a", {});
    ASSERT_FALSE(second.empty());
    std::string third = collider(s, "a", {second});
    ASSERT_FALSE(third.empty());
    // The scratch inserts above went into `s`; start again in a fresh table.
    entry **t = small();
    entry *bucket = enter(t, "a");
    entry *two = enter(t, second.c_str());
    entry *three = enter(t, third.c_str());
    ASSERT_EQ(bucket, &buckets(t)[240]);
    EXPECT_EQ(bucket->next, two);
    EXPECT_EQ(two->next, three);
    EXPECT_STREQ(three->next->name, "");

    forgethash(two); // from the middle: the third takes its place
    EXPECT_STREQ(bucket->name, "a");
    EXPECT_EQ(bucket->next, two);
    EXPECT_EQ(two->name, std::string(third.c_str()));
    EXPECT_EQ(checksmallhash(t, second.c_str()), nullptr);
    EXPECT_EQ(checksmallhash(t, third.c_str()), two);

    forgethash(bucket); // the bucket entry takes over its successor
    EXPECT_EQ(bucket->name, third);
    EXPECT_EQ(checksmallhash(t, "a"), nullptr);
    EXPECT_EQ(checksmallhash(t, third.c_str()), bucket);
    EXPECT_EQ(bucket->marker, 4);

    forgethash(bucket); // the only name left: the bucket is a sentinel again
    EXPECT_STREQ(bucket->name, "");
    EXPECT_EQ(bucket->next, nullptr);
    EXPECT_EQ(bucket->value, nullptr);
    forgethash(bucket); // nothing to forget
    EXPECT_STREQ(bucket->name, "");
}

TEST_F(Symtab, WipeEmptiesEveryChain) {
    entry **s = small();
    std::vector<std::string> names;
    for (int i = 0; i < 600; i++)
        names.push_back(std::string("n").append(std::to_string(i)));
    for (const auto &n : names)
        enter(s, n.c_str());
    char *kept = stringdup("n7");
    reference(kept);
    entry *bound = smallhashtab(s, kept); // a hit: drops the extra reference
    bindinteger(bound, 5);
    void *data = bound->value->data_pointer;
    reference(data);
    EXPECT_NE(checksmallhash(s, "n599"), nullptr);
    hashwipe(s);
    EXPECT_EQ(refr(data), 1); // the bound value was dropped
    release(data);
    for (int i = 0; i < SMALLTABLE; i++) {
        ASSERT_STREQ(buckets(s)[i].name, "") << i;
        ASSERT_EQ(buckets(s)[i].next, nullptr) << i;
        ASSERT_EQ(buckets(s)[i].marker, 4) << i;
    }
    EXPECT_EQ(refr(kept), 1); // the table let go of its own reference
    releasefield(kept);
    for (const auto &n : names)
        EXPECT_EQ(checksmallhash(s, n.c_str()), nullptr);
}

TEST_F(Symtab, QuadNamesAnswerFromFixedEntries) {
    entry **g = large();
    symtab *base = makemeaning(g);
    char *io = stringdup("#IO");
    entry **found = nullptr;
    entry *e = meaning(base, io, &found);
    EXPECT_EQ(e, &fixedsyms[QUAD_IO]);
    EXPECT_EQ(found, g);
    EXPECT_EQ(e->name, io);
    EXPECT_EQ(e->value, &quads[0][QUAD_IO]);
    EXPECT_EQ(refr(io), 2);
    EXPECT_EQ(refr(quads[0][QUAD_IO].data_pointer), 1); // a lookup takes none on the value
    EXPECT_EQ(refr(&quads[0][QUAD_IO]), 999999999);
    EXPECT_EQ(checkmeaning(base, "#IO"), nullptr); // never entered
    EXPECT_EQ(checkhash(g, "#IO"), nullptr);

    // FORGET of a quad name leaves the fixed entry as it is.
    forgethash(e);
    EXPECT_EQ(e->name, io);
    EXPECT_EQ(e->value, &quads[0][QUAD_IO]);

    char *ct = stringdup("#CT");
    entry **s = small();
    EXPECT_EQ(smallhashtab(s, ct), &fixedsyms[QUAD_CT]);
    EXPECT_EQ(fixedsyms[QUAD_CT].value, &quads[0][QUAD_CT]);
    EXPECT_EQ(checksmallhash(s, "#CT"), nullptr);
    releasefield(io); // the fixed entries keep theirs until the fixture clears them
    releasefield(ct);
    releasefield(base);
}

TEST_F(Symtab, ToleranceValueIsChecked) {
    const std::string warning = "WARNING/ERROR: The #CT value is not numerically specified, unspecified results "
                                "can be expected from verbs depending on the Comparison Tolerance";
    entry **l = large();
    point &ct = quads[0][QUAD_CT];
    auto lookup = [&] {
        char *name = stringdup("#CT");
        Capture err(stderr);
        hashtab(l, name);
        std::string text = err.text();
        releasefield(name); // the fixed entry keeps its own reference
        return text;
    };
    EXPECT_EQ(lookup(), ""); // real
    elems(&ct)->element_type = ET::ASCII;
    EXPECT_EQ(lookup(), "");
    elems(&ct)->element_type = ET::OCTONION;
    EXPECT_EQ(lookup(), warning);
    EXPECT_EQ(lookup(), warning); // at every lookup
    elems(&ct)->element_type = ET::INTEGER;
    EXPECT_EQ(lookup(), "");
    EXPECT_EQ(ct.flags & COMPLEXED, 0u); // a scalar integer stays as it is
    ct.flags = ISVECTOR | HASINTEGER;
    EXPECT_EQ(lookup(), "");
    EXPECT_NE(ct.flags & COMPLEXED, 0u);
    void *data = ct.data_pointer;
    while (data) // the lookups took references on it
        release(data);
    ct.data_pointer = nullptr;
    EXPECT_EQ(lookup(), warning);
}

TEST_F(Symtab, LookupsAlongTheScopeChain) {
    entry **g = large();
    entry **f = small();
    symtab *base = makemeaning(g);
    EXPECT_EQ(base->pushes, -1);
    EXPECT_EQ(base->inner, base);
    EXPECT_EQ(base->bottom, base);
    EXPECT_EQ(base->outer, nullptr);
    EXPECT_EQ(refr(base), 1);

    entry *global = enter(g, "g");
    symtab *inner = pushtable(base, f);
    EXPECT_EQ(base->inner, inner);
    EXPECT_EQ(inner->outer, base);
    EXPECT_EQ(inner->bottom, base);

    entry **found = nullptr;
    EXPECT_EQ(look(inner, "g", &found), global);
    EXPECT_EQ(found, g);
    entry *local = look(inner, "x", &found); // a miss enters it here
    EXPECT_EQ(found, f);
    EXPECT_EQ(checksmallhash(f, "x"), local);
    EXPECT_EQ(checkhash(g, "x"), nullptr);
    EXPECT_EQ(local->marker, 4);
    EXPECT_EQ(look(inner, "x", &found), local);

    EXPECT_EQ(checkmeaning(inner, "g"), global);
    EXPECT_EQ(checkmeaning(inner, "x"), local);
    EXPECT_EQ(checkmeaning(base, "x"), nullptr);
    EXPECT_EQ(checkmeaning(inner, "nothing"), nullptr);
    EXPECT_EQ(checksym_until(inner, "g", f), nullptr); // stops after the small table
    EXPECT_EQ(checksym_until(inner, "g", g), global);
    entry **last = nullptr;
    EXPECT_EQ(getsymandtab(inner, "y", &last, f), nullptr);
    EXPECT_EQ(last, f);
    EXPECT_EQ(getsymandtab(inner, "y", &last, g), nullptr);
    EXPECT_EQ(last, g);

    // An inner binding hides the outer one until it is forgotten.
    entry *shadow = enter(f, "g");
    EXPECT_EQ(checkmeaning(inner, "g"), shadow);
    EXPECT_EQ(look(inner, "g", &found), shadow);
    EXPECT_EQ(found, f);
    forgethash(shadow);
    EXPECT_EQ(checkmeaning(inner, "g"), global);

    // A record without a table is passed over.
    symtab *bare = pushtable(inner, nullptr);
    EXPECT_EQ(checkmeaning(bare, "x"), local);
    EXPECT_EQ(look(bare, "g", &found), global);
    EXPECT_EQ(found, g);
    EXPECT_EQ(popsymtabs(popsymtabs(bare)), inner);
    EXPECT_EQ(popsymtabs(popsymtabs(inner)), base);
    releasefield(base);
}

TEST_F(Symtab, PushAndPopCounts) {
    entry **g = large();
    entry **f = small();
    symtab *base = makemeaning(g);
    symtab *s = pushtable(base, f);
    EXPECT_EQ(s->pushes, 1);
    EXPECT_EQ(pushtable(s, f), s);
    EXPECT_EQ(s->pushes, 2);
    EXPECT_EQ(pushtable(base, g), base); // the base record's count stays
    EXPECT_EQ(base->pushes, -1);

    enter(f, "kept");
    EXPECT_EQ(popsymtabs(s), s);
    EXPECT_EQ(s->pushes, 1);
    EXPECT_EQ(popsymtabs(s), s);
    EXPECT_EQ(s->pushes, 0);
    EXPECT_EQ(refr(f), 2);          // the test's and the record's
    EXPECT_EQ(popsymtabs(s), base); // leaves; the table's other holder keeps it whole
    EXPECT_EQ(refr(f), 1);
    EXPECT_NE(checksmallhash(f, "kept"), nullptr);

    // A record that something else holds leaves without giving up its table;
    // the last release takes the table, and the table's names, with it.
    entry **t = makesmallhashtab();
    s = pushnewtable(base, t);
    EXPECT_EQ(refr(t), 1);
    enter(t, "gone");
    reference(s);
    EXPECT_EQ(popsymtabs(popsymtabs(s)), base);
    EXPECT_EQ(refr(s), 1);
    EXPECT_NE(checksmallhash(t, "gone"), nullptr);
    EXPECT_EQ(popsymtabs(s), base); // pushes is 0: it leaves, freeing itself and the table

    // Leaving scopes pops every record above the one left to, and the pushes
    // that record itself took; the base record never leaves.
    s = pushtable(base, f);
    pushtable(s, f);
    symtab *top = pushnewtable(s, makesmallhashtab());
    EXPECT_EQ(leavescopes(top, s, 1), s);
    EXPECT_EQ(s->pushes, 1);
    EXPECT_EQ(leavescopes(s, base, -1), base);
    EXPECT_EQ(popsymtabs(base), base);
    EXPECT_EQ(refr(f), 1);

    symtab *a = pushtable(base, f);
    symtab *b = pushtable(base, small());
    EXPECT_EQ(pushsymtabs(a, b), b);
    EXPECT_EQ(a->inner, b);
    EXPECT_EQ(b->pushes, 2);
    EXPECT_EQ(pushsymtabs(base, base), base);
    EXPECT_EQ(base->pushes, -1);
    for (symtab *r : {a, b})
        releasefield(r);
    releasefield(base);
}

namespace {
// VARIABLES pushes an empty list before the names are appended.
point emptylist() {
    point list{};
    list.rank = 1;
    list.flags = ISVECTOR | ISEMPTY;
    list.shape_pointer = newelements(1);
    list.shape_pointer[0].element_type = ET::INTEGER;
    list.data_pointer = newelements(0);
    return list;
}

void droplist(point &list) {
    for (uint32_t i = 0; i < list.elements; i++) {
        point *v = elems(&list)[i].value.subarray;
        releasefield(v->shape_pointer);
        void *data = v->data_pointer;
        release(data);
        releasefield(v);
    }
    releasefield(list.shape_pointer);
    void *data = list.data_pointer;
    release(data);
}

std::string text(const point *v) {
    std::string s;
    for (uint32_t i = 0; i < v->elements; i++)
        s += elems(v)[i].value.ascii;
    return s;
}
} // namespace

TEST_F(Symtab, ListSymbolsAppendsMatchingNames) {
    entry **g = large();
    entry **f = small();
    symtab *base = makemeaning(g);
    for (const char *n : {"_alpha", "_b", "plain", ".fun", "_c"})
        enter(f, n);
    enter(g, "_global"); // not in the current record's table
    symtab *s = pushtable(base, f);

    point list = emptylist();
    point *sp = &list;
    list_symbols(&sp, s, '_');
    ASSERT_EQ(list.elements, 3u);
    EXPECT_EQ(list.shape_pointer[0].value.integer, 3);
    EXPECT_EQ(list.depth, 2);
    EXPECT_EQ(list.flags, ISVECTOR | STRUCTURED | ISSTRUCTURE);
    std::vector<std::string> got;
    for (uint32_t i = 0; i < 3; i++) {
        const element &e = elems(&list)[i];
        ASSERT_EQ(e.element_type, ET::SUBARRAY);
        const point *v = e.value.subarray;
        got.push_back(text(v));
        EXPECT_EQ(v->rank, 1);
        EXPECT_EQ(v->flags, ISVECTOR | HASASCII);
        EXPECT_EQ(v->depth, 1);
        EXPECT_EQ(v->first, 0);
        EXPECT_EQ(v->last, static_cast<int32_t>(v->elements));
        EXPECT_EQ(v->shape_pointer[0].value.integer, v->elements);
        EXPECT_EQ(elems(v)[0].element_type, ET::ASCII);
    }
    // Bucket order, each name once.
    std::vector<std::string> expected;
    for (int i = 0; i < SMALLTABLE; i++)
        for (entry *e = &buckets(f)[i]; e->name[0]; e = e->next)
            if (e->name[0] == '_')
                expected.push_back(e->name);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), (std::set<std::string>{"_alpha", "_b", "_c"}));
    droplist(list);

    point none = emptylist();
    sp = &none;
    list_symbols(&sp, s, '%');
    EXPECT_EQ(none.elements, 0u);
    EXPECT_EQ(none.flags, ISVECTOR | ISEMPTY);
    EXPECT_EQ(none.depth, 0);
    droplist(none);
    popsymtabs(popsymtabs(s));
    releasefield(base);
}

TEST_F(Symtab, StringComparisons) {
    EXPECT_EQ(strcomp("abc", "abc"), 0);
    EXPECT_EQ(strcomp("abd", "abc"), 1);
    EXPECT_EQ(strcomp("ab", "abc"), -'c');
    EXPECT_EQ(strcomp("\x80", "a"), static_cast<signed char>(0x80) - 'a'); // signed bytes
    EXPECT_EQ(stringcmp("x", "x"), 1);
    EXPECT_EQ(stringcmp("x", "y"), 0);
}

TEST_F(Symtab, RememberOfNoNamesWritesOneDotLine) {
    entry **g = large();
    symtab *base = makemeaning(g);
    enter(g, "unset"); // an unset binding is not written
    symtab *s = pushtable(base, small());
    EXPECT_EQ(written([&](FILE *f) { remember(f, s); }), ".\n");
    popsymtabs(popsymtabs(s));
    releasefield(base);
}

// These write values through the value printer.
namespace {

std::string source(point *p) {
    return written([&](FILE *f) { print(f, textform::source, "", p); });
}

std::vector<std::string> lines(const std::string &s) {
    std::vector<std::string> out;
    size_t start = 0, end;
    while ((end = s.find('\n', start)) != std::string::npos) {
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, s.size()); // every line ends with a newline
    return out;
}
} // namespace

// Each binding is written so that its name reads back as itself: quoted
// between the bytes 2 and 3, or, when it begins with a sigil or holds byte 3,
// as the string that AT turns into its address, in a unit of its own.
TEST_F(Symtab, RememberWritesEachBindingSoThatItsNameReadsBack) {
    entry **g = large();
    symtab *base = makemeaning(g);
    entry *plain = enter(g, "x");
    entry *sigil = enter(g, "$y");
    bindinteger(plain, 7);
    bindinteger(sigil, 8);
    for (const char *n : {"_u", ".f", ".", "%p", "_'`0#1`", "bad\003name", "q'`0#1`"})
        bindinteger(enter(g, n), 1);
    enter(g, "unset");

    Capture err(stderr);
    std::string text = written([&](FILE *f) { remember(f, base); });
    EXPECT_EQ(err.text(), ""); // no name is left out

    std::vector<std::string> got = lines(text);
    std::multiset<std::string> bindings;
    for (size_t i = 0; i < got.size(); i++) {
        if (got[i] == ".")
            continue;
        bindings.insert(got[i]);
        if (got[i].ends_with(" ::AT SET")) {
            ASSERT_LT(i + 1, got.size());
            EXPECT_EQ(got[i + 1], ".") << got[i];
        }
    }
    EXPECT_EQ(got.back(), ".");
    std::string one = source(enter(g, "_u")->value);
    std::multiset<std::string> expected = {source(plain->value) + " @\002x\003 SET",
                                           source(sigil->value) + " '$y' ::AT SET",
                                           one + " '_u' ::AT SET",
                                           one + " '.f' ::AT SET",
                                           one + " '.' ::AT SET",
                                           one + " @\002%p\003 SET",
                                           one + " '_''`0#1100000`0#1`0#1100000`' ::AT SET",
                                           one + " 'bad\003name' ::AT SET",
                                           one + " @\002q'`0#1`\003 SET"};
    EXPECT_EQ(bindings, expected);
    releasefield(base);
}

TEST_F(Symtab, RememberEndsAUnitAfterEvery257thNameAndAtEachTablesEnd) {
    entry **g = large();
    entry **f = small();
    symtab *base = makemeaning(g);
    for (int i = 0; i < 290; i++)
        bindinteger(enter(g, std::string("g").append(std::to_string(i)).c_str()), i);
    for (int i = 0; i < 10; i++)
        bindinteger(enter(f, std::string("s").append(std::to_string(i)).c_str()), i);
    symtab *s = pushtable(base, f);

    std::vector<std::string> got = lines(written([&](FILE *out) { remember(out, s); }));
    std::vector<size_t> dots;
    for (size_t i = 0; i < got.size(); i++)
        if (got[i] == ".")
            dots.push_back(i);
    // The small table's 10 names come first and end their own unit; the
    // global table's names follow, a unit after every 257th and at its end.
    ASSERT_EQ(got.size(), 303u);
    EXPECT_EQ(dots, (std::vector<size_t>{10, 268, 302}));
    for (size_t i = 0; i < 10; i++)
        EXPECT_NE(got[i].find(" @\002s"), std::string::npos) << got[i];
    for (size_t i = 11; i < 302; i++) {
        if (i != 268) {
            EXPECT_NE(got[i].find(" @\002g"), std::string::npos) << got[i];
        }
    }
    popsymtabs(popsymtabs(s));
    releasefield(base);
}

// Reference walkers: sharing, copy on write, release at 0, permanent blocks,
// nested, octonion, NAMED and file values, function bodies. ASan proves that
// every block is freed once.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <vector>

#include "abandonment.h"
#include "exception.h"
#include "globals.h"
#include "ostrel.h"

namespace {

point *newpoint() { return static_cast<point *>(newblock(sizeof(point))); }

// A stand-alone scalar of one integer (the point itself is not counted).
point scalarint(int64_t v) {
    point p{};
    p.rank = 0;
    p.flags = ISSCALAR | HASINTEGER;
    p.elements = 1;
    p.data_pointer = newelements(1);
    elems(&p)[0].element_type = ET::INTEGER;
    elems(&p)[0].form = Form::NUMBER;
    elems(&p)[0].value.integer = v;
    return p;
}

// A vector of n integers, with its shape block.
void makevector(point &p, uint32_t n, uint32_t flags) {
    p = point{};
    p.rank = 1;
    p.flags = flags | ISVECTOR;
    p.depth = 1;
    p.elements = n;
    p.last = static_cast<int32_t>(n) - 1;
    p.shape_pointer = newelements(1);
    p.shape_pointer[0].element_type = ET::INTEGER;
    p.shape_pointer[0].value.integer = n;
    p.data_pointer = newelements(n);
}

// A counted point holding a vector of n integers.
point *nestedints(uint32_t n) {
    point *q = newpoint();
    makevector(*q, n, HASINTEGER);
    for (uint32_t i = 0; i < n; i++) {
        elems(q)[i].element_type = ET::INTEGER;
        elems(q)[i].value.integer = i;
    }
    return q;
}

double *octoblock(double base) {
    auto *o = static_cast<double *>(newblock(8 * sizeof(double)));
    for (int i = 0; i < 8; i++)
        o[i] = base + i;
    return o;
}

} // namespace

TEST(Walkers, NullPointAndPointWithoutData) {
    referencepoint(nullptr);
    dereferencepoint(nullptr);
    point r{};
    r.rank = Rank::OPERATOR;
    r.flags = ISOPERATOR;
    r.name = stringdup("FUNCTIONEND");
    r.link = newblock(16); // a scope record: never touched without a data block
    referencepoint(&r);
    EXPECT_EQ(refr(r.name), 2);
    EXPECT_EQ(refr(r.link), 1);
    dereferencepoint(&r);
    EXPECT_EQ(refr(r.name), 1);
    dereferencepoint(&r);
    EXPECT_EQ(r.name, nullptr);
    EXPECT_EQ(refr(r.link), 1);
    releasefield(r.link);
}

TEST(Walkers, NamedScalarTakesNameAndBlock) {
    point q{};
    q.rank = 0;
    q.flags = ISSCALAR | HASREAL;
    q.elements = 1;
    q.data_pointer = newelements(1);
    element *e = elems(&q);
    e->element_type = ET::REAL;
    e->form = Form::LOGICAL;
    e->attributes = NAMED;
    e->value.real = 1e-15;
    e->name = stringdup("#CT");
    referencepoint(&q);
    EXPECT_EQ(refr(e->name), 2);
    EXPECT_EQ(refr(q.data_pointer), 2);
    dereferencepoint(&q);
    EXPECT_EQ(refr(e->name), 1);
    EXPECT_EQ(refr(q.data_pointer), 1);
    dereferencepoint(&q); // last holder: name and block freed
    EXPECT_EQ(q.data_pointer, nullptr);
}

TEST(Walkers, QuaternionNameSlotIsNeverAPointer) {
    point q{};
    q.rank = 0;
    q.flags = ISSCALAR | HASQUATERNION;
    q.elements = 1;
    q.data_pointer = newelements(1);
    element *e = elems(&q);
    e->element_type = ET::QUATERNION;
    e->attributes = NAMED; // even so, the name slot holds the real part
    e->real = 3.5;
    e->value.quaternion[0] = 1;
    referencepoint(&q);
    dereferencepoint(&q);
    EXPECT_EQ(e->real, 3.5);
    EXPECT_EQ(refr(q.data_pointer), 1);
    dereferencepoint(&q);
    EXPECT_EQ(q.data_pointer, nullptr);
}

TEST(Walkers, ScalarEnclosingANestedValueOwnsItThroughItsBlock) {
    point s{};
    s.rank = 0;
    s.flags = ISSCALAR | STRUCTURED;
    s.elements = 1;
    s.depth = 2;
    s.data_pointer = newelements(1);
    point *inner = nestedints(3);
    elems(&s)[0].element_type = ET::SUBARRAY;
    elems(&s)[0].value.subarray = inner;
    referencepoint(&s); // a copy: the nested point's count does not change
    EXPECT_EQ(refr(inner), 1);
    EXPECT_EQ(refr(inner->data_pointer), 1);
    EXPECT_EQ(refr(s.data_pointer), 2);
    dereferencepoint(&s);
    EXPECT_EQ(refr(inner), 1);
    dereferencepoint(&s); // the data block goes, and the nested value with it
    EXPECT_EQ(s.data_pointer, nullptr);
}

TEST(Walkers, StructuredArrayCopyRaisesEveryNestedBlock) {
    point a;
    makevector(a, 3, STRUCTURED);
    a.depth = 2;
    point *inner[3];
    for (int i = 0; i < 3; i++) {
        inner[i] = nestedints(2 + i);
        elems(&a)[i].element_type = ET::SUBARRAY;
        elems(&a)[i].value.subarray = inner[i];
    }
    referencepoint(&a);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(refr(inner[i]), 2);
        EXPECT_EQ(refr(inner[i]->data_pointer), 2);
        EXPECT_EQ(refr(inner[i]->shape_pointer), 2);
    }
    EXPECT_EQ(refr(a.data_pointer), 2);
    EXPECT_EQ(refr(a.shape_pointer), 2);
    dereferencepoint(&a);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(refr(inner[i]), 1);
    dereferencepoint(&a);
    EXPECT_EQ(a.data_pointer, nullptr);
    EXPECT_EQ(a.shape_pointer, nullptr);
}

TEST(Walkers, DeeplyNestedArraysAreWalkedRecursively) {
    point a;
    makevector(a, 1, STRUCTURED);
    point *mid = newpoint();
    makevector(*mid, 2, STRUCTURED);
    point *leaf = nestedints(4);
    elems(mid)[0].element_type = ET::SUBARRAY;
    elems(mid)[0].value.subarray = leaf;
    elems(mid)[1].element_type = ET::INTEGER;
    elems(&a)[0].element_type = ET::SUBARRAY;
    elems(&a)[0].value.subarray = mid;
    referencepoint(&a);
    EXPECT_EQ(refr(mid), 2);
    EXPECT_EQ(refr(leaf), 2);
    EXPECT_EQ(refr(leaf->data_pointer), 2);
    dereferencepoint(&a);
    dereferencepoint(&a);
}

TEST(Walkers, OctonionValues) {
    point a;
    makevector(a, 2, HASOCTONION);
    double *o[2] = {octoblock(0), octoblock(10)};
    for (int i = 0; i < 2; i++) {
        elems(&a)[i].element_type = ET::OCTONION;
        elems(&a)[i].value.octonion = o[i];
    }
    elems(&a)[1].name = stringdup("oct");
    referencepoint(&a);
    EXPECT_EQ(refr(o[0]), 2);
    EXPECT_EQ(refr(o[1]), 2);
    EXPECT_EQ(refr(elems(&a)[1].name), 2);
    dereferencepoint(&a);
    EXPECT_EQ(refr(o[0]), 1);
    dereferencepoint(&a);

    // A scalar octonion: the component block belongs to the data block.
    point s{};
    s.rank = 0;
    s.flags = ISSCALAR | HASOCTONION;
    s.elements = 1;
    s.data_pointer = newelements(1);
    double *c = octoblock(1);
    elems(&s)[0].element_type = ET::OCTONION;
    elems(&s)[0].value.octonion = c;
    referencepoint(&s);
    EXPECT_EQ(refr(c), 1);
    dereferencepoint(&s);
    dereferencepoint(&s);
    EXPECT_EQ(s.data_pointer, nullptr);
}

TEST(Walkers, CopyOnWriteOfASharedDataBlock) {
    point a;
    makevector(a, 2, STRUCTURED);
    point *inner = nestedints(2);
    elems(&a)[0].element_type = ET::SUBARRAY;
    elems(&a)[0].value.subarray = inner;
    elems(&a)[1].element_type = ET::INTEGER;
    point b = a; // a second holder
    referencepoint(&b);
    ASSERT_GT(refr(a.data_pointer), 1);
    // b changes its value: the shared block is replaced by a fresh one first.
    auto *fresh = static_cast<element *>(Reallocate(b.data_pointer, 2 * sizeof(element)));
    ASSERT_NE(fresh, b.data_pointer);
    referencedataelems(fresh, 2); // the fresh block's elements are a new stored copy
    dereferencedataelems(b.data_pointer, 2);
    releasefield(b.data_pointer);
    b.data_pointer = fresh;
    fresh[1].value.integer = 42;
    EXPECT_EQ(elems(&a)[1].value.integer, 0);
    EXPECT_EQ(refr(a.data_pointer), 1);
    EXPECT_EQ(refr(fresh), 1);
    EXPECT_EQ(refr(inner), 2);
    dereferencepoint(&b);
    EXPECT_EQ(refr(inner), 1);
    dereferencepoint(&a);
}

TEST(Walkers, ReleaseAtZeroFreesAndPermanentBlocksNeverChange) {
    point s = scalarint(5);
    header(s.data_pointer)->refcount = 0;
    dereferencepoint(&s);
    EXPECT_EQ(s.data_pointer, nullptr);

    point perm = scalarint(7);
    header(perm.data_pointer)->refcount = -1;
    for (int i = 0; i < 5; i++)
        referencepoint(&perm);
    for (int i = 0; i < 9; i++)
        dereferencepoint(&perm);
    ASSERT_NE(perm.data_pointer, nullptr);
    EXPECT_EQ(refr(perm.data_pointer), -1);
    EXPECT_EQ(elems(&perm)[0].value.integer, 7);
    freecounted(perm.data_pointer);
}

TEST(Walkers, RunOfZeroCellsDoesNothing) {
    referencedataelems(nullptr, 0);
    dereferencedataelems(nullptr, 0);
}

TEST(Walkers, ImpossibleCellJumpsOnTheMainThread) {
    element cells[2]{};
    cells[0].element_type = ET::CONTINUATION;
    thisprocessor = 0;
    EXPECT_TRUE(abandons([&] { referencedataelems(cells, 2); }));
    EXPECT_TRUE(abandons([&] { dereferencedataelems(cells, 1); }));
}

TEST(Walkers, ImpossibleCellStopsTheWalkOnACoprocessor) {
    element cells[2]{};
    cells[0].element_type = 0; // a record kind that no run may hold
    point *inner = nestedints(1);
    cells[1].element_type = ET::SUBARRAY;
    cells[1].value.subarray = inner;
    std::thread t([&] {
        thisprocessor = 1;
        referencedataelems(cells, 2); // returns; the walk ends at the bad cell
    });
    t.join();
    EXPECT_EQ(refr(inner), 1);
    dereferencedataelems(&cells[1], 1);
}

namespace {

// A function body: header, a constant, an OPERATOR record, FUNCTIONEND, END.
struct testfunction {
    point f{};   // the FUNCTION point
    point *body; // its body block
    void *yield; // the header's link
    void *scope; // FUNCTIONEND's link
    element *constant;
    char *opname, *endname;

    testfunction() {
        body = static_cast<point *>(newblock(5 * sizeof(point)));
        yield = newblock(8);
        scope = newblock(8);
        f.rank = Rank::FUNCTION;
        f.flags = ISFUNCTION;
        f.name = stringdup("square");
        f.elements = 4;
        f.data_pointer = body;
        body[0] = f;
        body[0].link = yield;
        point c = scalarint(2);
        body[1] = c;
        constant = elems(&c);
        body[2].rank = Rank::OPERATOR;
        body[2].flags = ISOPERATOR;
        body[2].opcode = 129;
        body[2].name = opname = stringdup("POWER");
        body[3].rank = Rank::OPERATOR;
        body[3].flags = ISOPERATOR;
        body[3].name = endname = stringdup("");
        body[3].link = scope;
        // body[4]: END, flags 0
    }
};

} // namespace

TEST(Walkers, FunctionBodyReferences) {
    testfunction t;
    referencepoint(&t.f);
    EXPECT_EQ(refr(t.body), 2);
    EXPECT_EQ(refr(t.f.name), 2);
    EXPECT_EQ(refr(t.yield), 2);
    EXPECT_EQ(refr(t.constant), 2);
    EXPECT_EQ(refr(t.opname), 2);
    EXPECT_EQ(refr(t.endname), 2);
    EXPECT_EQ(refr(t.scope), 1); // the scope record is never walked
    dereferencepoint(&t.f);
    EXPECT_EQ(refr(t.body), 1);
    EXPECT_EQ(refr(t.constant), 1);
    EXPECT_EQ(refr(t.yield), 1);
    void *scope = t.scope;
    dereferencepoint(&t.f); // the only holder: everything but the scope goes
    EXPECT_EQ(t.f.data_pointer, nullptr);
    EXPECT_EQ(t.f.name, nullptr);
    EXPECT_EQ(refr(scope), 1);
    releasefield(scope);
}

TEST(Walkers, CopyfunMakesAReferencedCopy) {
    testfunction t;
    point holder = t.f; // a second holder shares the body
    referencepoint(&holder);
    point *nb = copyfun(&t.f);
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(header(nb)->size, 5 * sizeof(point)); // k + 3 records for k = 2
    EXPECT_EQ(refr(nb), 1);
    EXPECT_EQ(nb[0].data_pointer, nb);
    EXPECT_EQ(nb[1].data_pointer, t.body[1].data_pointer);
    EXPECT_EQ(refr(t.constant), 3);
    EXPECT_EQ(refr(t.opname), 3);
    EXPECT_EQ(refr(t.yield), 3);
    EXPECT_EQ(nb[4].flags, 0u);
    // Put the copy in place of t.f's body.
    point old = t.f;
    t.f.data_pointer = nb;
    reference(old.link);
    reference(old.name);
    dereferencepoint(&old);
    EXPECT_EQ(refr(t.body), 1); // the other holder keeps the old body
    EXPECT_EQ(refr(t.constant), 2);
    nb[2].opcode = 124; // the copy may be changed in place
    EXPECT_EQ(t.body[2].opcode, 129);
    void *scope = t.scope;
    dereferencepoint(&holder);
    dereferencepoint(&t.f);
    EXPECT_EQ(refr(scope), 1);
    releasefield(scope);
}

TEST(Walkers, NestedFunctionRecordGoesWithItsBody) {
    testfunction outer;
    testfunction inner;
    // Replace the outer constant by the inner function as a FUNCTION record.
    dereferencepoint(&outer.body[1]);
    outer.body[1] = inner.f;
    referencepoint(&outer.f);
    EXPECT_EQ(refr(inner.constant), 2); // walked through the nested body
    EXPECT_EQ(refr(inner.body), 1);     // its block belongs to the outer body
    EXPECT_EQ(refr(inner.f.name), 1);
    point copy = outer.f;
    point *nb = copyfun(&copy);
    EXPECT_EQ(refr(inner.body), 2);
    EXPECT_EQ(refr(inner.constant), 3);
    point old = copy;
    copy.data_pointer = nb;
    reference(old.link);
    reference(old.name);
    dereferencepoint(&old);
    dereferencepoint(&copy); // the copy's block goes, and its hold on the nested body
    EXPECT_EQ(refr(inner.body), 1);
    EXPECT_EQ(refr(inner.constant), 1);
    void *s1 = outer.scope, *s2 = inner.scope;
    dereferencepoint(&outer.f); // the last holder: the nested function goes too
    EXPECT_EQ(outer.f.data_pointer, nullptr);
    releasefield(s1);
    releasefield(s2);
}

TEST(Walkers, RunOfRecordCells) {
    testfunction t;
    point cells[2]{};
    cells[0] = t.f;
    cells[1].rank = Rank::VARIABLE;
    cells[1].flags = ISVARIABLE;
    cells[1].name = stringdup("x");
    cells[1].link = newblock(8); // not touched by the run walkers
    cells[1].data_pointer = newpoint();
    referencedataelems(cells, 2);
    EXPECT_EQ(refr(t.body), 2);
    EXPECT_EQ(refr(t.constant), 2);
    EXPECT_EQ(refr(cells[1].name), 2);
    EXPECT_EQ(refr(cells[1].data_pointer), 2);
    EXPECT_EQ(refr(cells[1].link), 1);
    dereferencedataelems(cells, 2);
    dereferencedataelems(cells, 2);
    EXPECT_EQ(cells[1].name, nullptr);
    EXPECT_EQ(cells[0].data_pointer, nullptr);
    releasefield(cells[1].link);
    releasefield(t.scope);
}

TEST(Walkers, CleanupDropsASequence) {
    point seq[4]{};
    seq[0] = scalarint(1);
    seq[1].rank = Rank::OPERATOR;
    seq[1].flags = ISOPERATOR;
    seq[1].name = stringdup("ADD");
    makevector(seq[2], 3, HASINTEGER);
    // seq[3]: END
    cleanup(seq);
    EXPECT_EQ(seq[0].data_pointer, nullptr);
    EXPECT_EQ(seq[1].name, nullptr);
    EXPECT_EQ(seq[2].shape_pointer, nullptr);
    cleanup(seq); // the fields are null now: nothing more happens
}

namespace {

bool isopen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// The counted record every copy of a file element shares, on a fresh temporary file.
filestream *newstream(FILE *&stream) {
    auto *s = static_cast<filestream *>(newblock(sizeof(filestream)));
    s->file = stream = tmpfile();
    return s;
}

// A counted vector (HASFILE) of one file element opened on a temporary file.
point *filearray(FILE *&stream) {
    point *q = newpoint();
    makevector(*q, 1, HASFILE);
    element *e = elems(q);
    e->element_type = ET::FILE;
    e->form = Form::BINARY;
    e->attributes = NAMED;
    e->name = stringdup("tmp");
    e->value.file.stream = newstream(stream);
    point *param = newpoint();
    *param = scalarint(9);
    e->value.file.parameter = param;
    return q;
}

} // namespace

TEST(Walkers, FileStreamClosesAtTheLastHoldersDrop) {
    FILE *stream;
    point *inner = filearray(stream);
    int fd = fileno(stream);
    point outer;
    makevector(outer, 1, STRUCTURED);
    elems(&outer)[0].element_type = ET::SUBARRAY;
    elems(&outer)[0].value.subarray = inner;

    dereferencepoint(&outer); // the only holder: the stream closes
    EXPECT_FALSE(isopen(fd));

    point *inner2 = filearray(stream);
    fd = fileno(stream);
    point a;
    makevector(a, 1, STRUCTURED);
    elems(&a)[0].element_type = ET::SUBARRAY;
    elems(&a)[0].value.subarray = inner2;
    point b = a;
    referencepoint(&b); // two holders
    EXPECT_EQ(refr(elems(inner2)[0].name), 2);
    dereferencepoint(&a);
    EXPECT_TRUE(isopen(fd));
    EXPECT_EQ(elems(inner2)[0].value.file.stream->file, stream);
    dereferencepoint(&b);
    EXPECT_FALSE(isopen(fd));
}

// A word that copies a file element into a block of its own (REVERSE, RAVEL)
// makes a second element on the same record: a close through either copy is
// seen by the other, and the stream is closed once whichever copy goes last.
TEST(Walkers, CopiedFileElementsShareOneStream) {
    for (bool closefirst : {false, true}) {
        FILE *stream;
        point *a = filearray(stream);
        const int fd = fileno(stream);
        point b;
        makevector(b, 1, HASFILE);
        elems(&b)[0] = elems(a)[0];
        referencedataelems(b.data_pointer, 1);
        filestream *shared = elems(a)[0].value.file.stream;
        EXPECT_EQ(elems(&b)[0].value.file.stream, shared);
        EXPECT_EQ(refr(shared), 2);
        if (closefirst) { // as CLOSE does through the copy
            fclose(shared->file);
            shared->file = nullptr;
        }
        dereferencepoint(&b);
        EXPECT_EQ(shared->file, closefirst ? nullptr : stream);
        EXPECT_EQ(isopen(fd), !closefirst);
        dereferencepoint(a);
        releasefield(a);
        EXPECT_FALSE(isopen(fd));
    }
}

TEST(Walkers, ScalarFileValueClosesWithItsLastHolder) {
    point s{};
    s.rank = 0;
    s.flags = ISSCALAR | HASFILE;
    s.elements = 1;
    s.data_pointer = newelements(1);
    element *e = elems(&s);
    e->element_type = ET::FILE;
    e->form = Form::BINARY;
    e->attributes = NAMED;
    e->name = stringdup("data.txt");
    FILE *stream;
    e->value.file.stream = newstream(stream);
    point *param = newpoint();
    *param = scalarint(3);
    e->value.file.parameter = param;
    referencepoint(&s);
    EXPECT_EQ(refr(e->name), 2);
    EXPECT_EQ(refr(param), 1); // the parameter belongs to the data block
    int fd = fileno(stream);
    dereferencepoint(&s);
    EXPECT_TRUE(isopen(fd)); // another holder still uses the stream
    dereferencepoint(&s);
    EXPECT_EQ(s.data_pointer, nullptr);
    EXPECT_FALSE(isopen(fd)); // a file value nobody closed goes with its last holder
}

TEST(Walkers, InspectionWalkers) {
    point *q = newpoint();
    makevector(*q, 2, STRUCTURED | HASOCTONION);
    point *inner = nestedints(1);
    double *o = octoblock(0);
    elems(q)[0].element_type = ET::SUBARRAY;
    elems(q)[0].value.subarray = inner;
    elems(q)[1].element_type = ET::OCTONION;
    elems(q)[1].value.octonion = o;
    referencestructa(q);
    EXPECT_EQ(refr(q), 2);
    EXPECT_EQ(refr(q->data_pointer), 2);
    EXPECT_EQ(refr(q->shape_pointer), 2);
    EXPECT_EQ(refr(inner), 2);
    EXPECT_EQ(refr(inner->data_pointer), 2);
    EXPECT_EQ(refr(o), 2);
    referencestruct(q);
    EXPECT_EQ(refr(q), 2);
    EXPECT_EQ(refr(inner), 3);
    EXPECT_EQ(refr(o), 3);
    EXPECT_EQ(refer(nullptr), nullptr);
    EXPECT_EQ(refer(q), static_cast<void *>(header(q)));
    EXPECT_EQ(refr(nullptr), -777);
    // Undo by hand: referencestructa and referencestruct have no mirror.
    for (int i = 0; i < 2; i++) {
        double *oo = o;
        releasefield(oo);
        point *p = inner;
        releasefield(p);
        void *d = inner->data_pointer;
        releasefield(d);
        void *sh = inner->shape_pointer;
        releasefield(sh);
    }
    void *d = q->data_pointer, *sh = q->shape_pointer;
    releasefield(d);
    releasefield(sh);
    point *qq = q;
    releasefield(qq);
    dereferencepoint(q);
    releasefield(q);
}

TEST(Walkers, ThreadsWalkingSharedBlocksKeepCountsExact) {
    point a;
    makevector(a, 2, STRUCTURED);
    point *inner[2] = {nestedints(3), nestedints(1)};
    for (int i = 0; i < 2; i++) {
        elems(&a)[i].element_type = ET::SUBARRAY;
        elems(&a)[i].value.subarray = inner[i];
    }
    auto work = [&](int k) {
        thisprocessor = k;
        for (int i = 0; i < 20000; i++) {
            point copy = a;
            referencepoint(&copy);
            dereferencepoint(&copy);
        }
    };
    jobout = true; // as while the slices of a job run beside the main thread
    std::thread t1(work, 1), t2(work, 2);
    work(0);
    t1.join();
    t2.join();
    jobout = false;
    EXPECT_EQ(refr(a.data_pointer), 1);
    EXPECT_EQ(refr(inner[0]), 1);
    EXPECT_EQ(refr(inner[0]->data_pointer), 1);
    EXPECT_EQ(refr(inner[1]->shape_pointer), 1);
    dereferencepoint(&a);
}

// A value nested as deep as the depth field holds, below level 1000 every
// third level a scalar holding the next: a stack of 256 KB holds no recursion
// over its levels, so the walkers keep the levels in storage of their own.
TEST(Walkers, TheDeepestValueIsWalkedOnASmallStack) {
    point *level = nestedints(2);
    point *middle = nullptr, *leaf = level;
    for (int i = 1; i < MAXDEPTH; i++) {
        point *q = newpoint();
        if (i < 1000 && i % 3 == 0) {
            q->rank = 0;
            q->flags = ISSCALAR | STRUCTURED;
            q->elements = 1;
            q->data_pointer = newelements(1);
        } else {
            makevector(*q, 1, STRUCTURED);
        }
        q->depth = static_cast<int16_t>(i + 1);
        elems(q)[0].element_type = ET::SUBARRAY;
        elems(q)[0].value.subarray = level;
        level = q;
        if (i == 1001)
            middle = q;
    }
    point a;
    makevector(a, 1, STRUCTURED);
    elems(&a)[0].element_type = ET::SUBARRAY;
    elems(&a)[0].value.subarray = level;
    struct walk {
        point *a, *middle, *leaf;
        int64_t counts[3];
    } w{&a, middle, leaf, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 << 10);
    pthread_t t;
    auto body = [](void *arg) -> void * {
        auto *on = static_cast<walk *>(arg);
        point copy = *on->a;
        referencepoint(&copy); // down to the scalar at level 999: its block holds the rest
        on->counts[0] = refr(on->middle);
        on->counts[1] = refr(on->leaf->data_pointer);
        dereferencepoint(&copy);
        on->counts[2] = refr(on->middle);
        dereferencepoint(on->a); // the last holder: everything goes
        endwalks();              // as a coprocessor thread does when it ends
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&t, &attr, body, &w), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(w.counts[0], 2);
    EXPECT_EQ(w.counts[1], 1); // held by a scalar's block, which the copy shares
    EXPECT_EQ(w.counts[2], 1);
    EXPECT_EQ(a.data_pointer, nullptr);
}

// What elements tell of their holder, built by hand without blocks: a file
// sets HASFILE on every value above it, so that the words that look for a
// file in a value's first elements see it there; COMPLEXED counts the
// holder's own elements only.
TEST(ContentFlags, AFileAtAnyDepthAndTheKindsOfOwnElements) {
    element file{}, number{}, letter{};
    file.element_type = ET::FILE;
    number.element_type = ET::INTEGER;
    letter.element_type = ET::ASCII;
    point holder{}, plain{};
    holder.flags = ISVECTOR | HASFILE | HASINTEGER | COMPLEXED; // (file 5)
    plain.flags = ISVECTOR | HASINTEGER;
    element inholder{}, inplain{};
    inholder.element_type = inplain.element_type = ET::SUBARRAY;
    inholder.value.subarray = &holder;
    inplain.value.subarray = &plain;
    constexpr uint32_t NESTED = STRUCTURED | ISSTRUCTURE;
    struct Case {
        const char *what;
        std::vector<element> elements;
        uint32_t flags;
    };
    const Case cases[] = {
        {"a file alone", {file}, HASFILE},
        {"a file beside an integer", {file, number}, HASFILE | HASINTEGER | COMPLEXED},
        {"a value holding a file", {inholder}, NESTED | HASFILE},
        {"two values holding files", {inholder, inholder}, NESTED | HASFILE},
        {"a value holding a file beside one holding none", {inplain, inholder}, NESTED | HASFILE},
        {"a value holding a file beside a character", {inholder, letter}, NESTED | HASFILE | HASASCII | COMPLEXED},
        {"a value holding none", {inplain}, NESTED},
    };
    for (const Case &c : cases)
        EXPECT_EQ(contentflags(c.elements.data(), static_cast<uint32_t>(c.elements.size())), c.flags) << c.what;
    EXPECT_EQ(elementflags(inholder), NESTED | HASFILE);
    EXPECT_EQ(elementflags(inplain), NESTED);
}

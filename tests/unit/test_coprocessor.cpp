// Slice bounds, collection and the coprocessor threads running the dyadic
// kernels: shared work gives exactly the serial result.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include "abandonment.h"
#include "capture.h"
#include "coprocessor.h"
#include "coprocessorthreads.h"
#include "elements.h"
#include "exception.h"
#include "globals.h"
#include "machinereset.h"
#include "opcodenames.h"
#include "scalar.h"
#include "structural.h"

namespace {

struct bounds {
    uint32_t n, P;
    int64_t min;
    std::vector<std::pair<int64_t, int64_t>> slices; // lower > upper: empty
};

TEST(SliceBounds, CoverEveryElementOnceWithoutOverlap) {
    int64_t saved = MIN_PARALLEL;
    const bounds cases[] = {
        {150, 4, 100, {{0, 36}, {37, 73}, {74, 110}, {111, 149}}},
        {100, 4, 10, {{0, 8}, {9, 38}, {39, 68}, {69, 99}}},
        {10, 2, 2, {{0, 4}, {5, 9}}},
        {21,
         12,
         12,
         {{0, 1},
          {2, 3},
          {4, 5},
          {6, 7},
          {8, 9},
          {10, 11},
          {12, 13},
          {14, 15},
          {16, 17},
          {18, 19},
          {20, 20},
          {21, 20}}},
    };
    for (const bounds &b : cases) {
        SCOPED_TRACE(b.n);
        MIN_PARALLEL = b.min;
        for (uint32_t k = 0; k < b.P; k++) {
            EXPECT_EQ(LOWER(b.n, b.P, k), b.slices[k].first) << k;
            EXPECT_EQ(UPPER(b.n, b.P, k), b.slices[k].second) << k;
        }
    }
    // many shapes: the slices tile 0 .. n-1 exactly
    for (uint32_t P = 2; P <= 12; P++)
        for (int64_t min : {1, 5, 12, 100})
            for (uint32_t n = P; n < 400; n += 7) {
                MIN_PARALLEL = min;
                uint32_t next = 0;
                for (uint32_t k = 0; k < P; k++) {
                    uint32_t lo = LOWER(n, P, k), hi = UPPER(n, P, k);
                    if (lo > hi)
                        continue;
                    ASSERT_EQ(lo, next) << n << " " << P << " " << k;
                    ASSERT_LT(hi, n);
                    next = hi + 1;
                }
                ASSERT_EQ(next, n) << n << " " << P;
            }
    MIN_PARALLEL = saved;
}

TEST(SliceBounds, SplitOnlyAboveTheThreshold) {
    int saved = processors;
    int64_t savedmin = MIN_PARALLEL;
    processors = 4;
    MIN_PARALLEL = 4004;
    EXPECT_FALSE(splittest(4004));
    EXPECT_TRUE(splittest(4005));
    MIN_PARALLEL = 2;
    EXPECT_FALSE(splittest(3)); // fewer elements than processors
    processors = 1;
    EXPECT_FALSE(splittest(100000));
    processors = saved;
    MIN_PARALLEL = savedmin;
}

// ---- the threads --------------------------------------------------------------

point vec(const std::vector<element> &es, uint32_t extra = 0) {
    point p{};
    p.rank = 1;
    p.depth = 1;
    p.elements = static_cast<uint32_t>(es.size());
    p.flags = ISVECTOR | extra;
    for (const element &e : es)
        p.flags |= e.element_type == ET::SUBARRAY ? STRUCTURED : hasbit(e.element_type) & HASTYPES;
    if (__builtin_popcount(p.flags & HASTYPES) > 1)
        p.flags |= COMPLEXED;
    p.shape_pointer = newelements(1);
    p.shape_pointer[0] = integer(static_cast<int64_t>(es.size()));
    auto *b = newelements(es.size());
    for (size_t i = 0; i < es.size(); i++)
        b[i] = es[i];
    p.data_pointer = b;
    return p;
}
element octo(double a) {
    element e{};
    e.element_type = ET::OCTONION;
    e.form = Form::NUMBER;
    e.value.octonion = static_cast<double *>(newblock(8 * sizeof(double)));
    for (int k = 0; k < 8; k++)
        e.value.octonion[k] = a + k;
    return e;
}

// The listing of a value, enough to compare two results exactly.
std::string describe(const point *p) {
    std::string s = std::to_string(p->flags) + ":";
    for (uint32_t i = 0; i < p->elements; i++) {
        const element &e = elems(p)[i];
        s += " " + std::to_string(e.element_type) + "/" + std::to_string(e.form) + "/" + std::to_string(e.attributes) +
             "=";
        switch (e.element_type) {
        case ET::INTEGER:
            s += std::to_string(e.value.integer);
            break;
        case ET::REAL:
            s += std::to_string(e.value.real);
            break;
        case ET::OCTONION:
            for (int k = 0; k < 8; k++)
                s += std::to_string(e.value.octonion[k]) + ",";
            break;
        case ET::SUBARRAY:
            s += "(" + describe(e.value.subarray) + ")";
            break;
        default:
            break;
        }
    }
    return s;
}

class Coprocessors : public ::testing::Test {
  protected:
    static constexpr int P = 12;
    coprocessorthreads<P> threads;
    point slots[64]{};
    point *sp = slots;
    point instr{};
    int savedprocessors = processors;
    int64_t savedmin = MIN_PARALLEL;

    void SetUp() override {
        stacktop = &slots[63];
        summation = point{};
        summation.flags = ISSCALAR;
        summation.elements = 1;
        instr.rank = Rank::OPERATOR;
        instr.flags = ISOPERATOR;
        resetmachine();
        crowded = false; // what an earlier test's collection found of this machine's load is not this test's
        threads.start();
    }
    void TearDown() override {
        while (sp > slots)
            dereferencepoint(sp--);
        processors = 3; // the end job reaches the threads PARALLEL left idle too
        threads.end();
        processors = savedprocessors;
        MIN_PARALLEL = savedmin;
    }

    // Runs f on fresh operands with `count` processors and returns the
    // collected result's description; false in `ok` when it jumped. With
    // `shared` the left operand is also held elsewhere meanwhile.
    std::string run(dyadicfunction f, const std::function<point()> &left, const std::function<point()> &right,
                    int count, bool shared = false, bool *ok = nullptr) {
        processors = count;
        *++sp = left();
        point other{};
        if (shared) {
            other = *sp;
            referencepoint(&other);
        }
        *++sp = right();
        instr.opcode = f == add ? Op::ADD : Op::SUBTRACT;
        Capture err(stderr);
        const bool returned = !abandons([&] {
            f(&sp, &instr, nullptr, 0);
            wait_for_coprocessors(nullptr, 0);
        });
        report = err.text();
        if (ok)
            *ok = returned;
        std::string d = describe(sp);
        while (sp > slots)
            dereferencepoint(sp--);
        if (shared)
            dereferencepoint(&other);
        return d;
    }

    std::string report;
};

using builder = std::function<point()>;

builder ints40(std::function<element(int)> at, int n = 40) {
    return [at, n] {
        std::vector<element> es;
        for (int i = 0; i < n; i++)
            es.push_back(at(i));
        return vec(es);
    };
}
builder single(int64_t v) {
    return [v] { return scalar(integer(v)); };
}

TEST_F(Coprocessors, SharedWorkEqualsTheSerialResult) {
    struct sharecase {
        const char *what;
        dyadicfunction f;
        builder left, right;
        bool shared;
    };
    auto big = [](int i) { return integer(i % 3 ? i : 2147483647 - i % 2); }; // overflows in several slices
    auto late = [](int i) { return integer(i < 30 ? i : 2147483647); };       // reals only in the last slices
    auto octos = [](int i) { return i % 5 ? integer(i) : octo(i); };
    auto deep = [](int i) { return i % 4 ? integer(-i) : subarrayof(vec({integer(i), integer(2147483647)})); };
    const sharecase cases[] = {
        {"integers overflowing, reused block", add, ints40(big), single(1), false},
        {"integers overflowing, fresh block", add, ints40(big), single(1), true},
        {"reals only in coprocessor slices", add, ints40(late), single(1), false},
        {"two arrays", subtract, ints40(big), ints40(late), true},
        {"octonions in place", add, ints40(octos), single(2), false},
        {"octonions, fresh", subtract, ints40(octos), ints40(octos), true},
        {"nested", subtract, single(5), ints40(deep), false},
        {"12 processors over 21 elements", add, ints40(big, 21), single(3), false},
    };
    MIN_PARALLEL = 12;
    for (const sharecase &k : cases) {
        SCOPED_TRACE(k.what);
        std::string serial = run(k.f, k.left, k.right, 1, k.shared);
        std::string shared = run(k.f, k.left, k.right, P, k.shared);
        EXPECT_EQ(shared, serial);
        EXPECT_EQ(report, "");
    }
    // the reals of the late slices meet the main slice's integers
    std::string d = run(add, ints40(late), single(1), P);
    EXPECT_EQ(d.substr(0, d.find(':')), std::to_string(ISVECTOR | COMPLEXED | HASINTEGER | HASREAL));
}

// An error in a coprocessor's slice ends the call as the serial run does: one
// report, and the operands as the serial run leaves them.
TEST_F(Coprocessors, ASliceThatFailsEndsAsSerially) {
    auto withtext = [](int i) {
        if (i != 35) // in the last coprocessor's slice
            return integer(i);
        point ab = vec({element{}, element{}});
        elems(&ab)[0].element_type = elems(&ab)[1].element_type = ET::ASCII;
        ab.flags = ISVECTOR | HASASCII;
        return subarrayof(ab);
    };
    MIN_PARALLEL = 10;
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "fresh block" : "reused block");
        bool ok = true;
        std::string serial = run(add, ints40(withtext), single(1), 1, shared, &ok);
        std::string serialreport = report;
        EXPECT_FALSE(ok);
        std::string d = run(add, ints40(withtext), single(1), 4, shared, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(report, serialreport);
        EXPECT_EQ(d, serial);
    }
}

// The main thread's own slice fails while the others compute theirs: the job
// is collected and what the slices made is given up with the fresh block.
TEST_F(Coprocessors, TheMainSliceFailingCollectsTheJobFirst) {
    auto withtext = [](int i) {
        if (i != 2) // in the main thread's slice
            return i % 7 ? integer(i) : subarrayof(vec({integer(i)}));
        point ab = vec({ascii('a'), ascii('b')});
        return subarrayof(ab);
    };
    MIN_PARALLEL = 10;
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "fresh block" : "reused block");
        bool ok = true;
        run(add, ints40(withtext), single(1), 4, shared, &ok);
        EXPECT_FALSE(ok);
        EXPECT_NE(report.find("17 - dyadic function arguments are not conformable."), std::string::npos);
        for (int k = 1; k < 4; k++)
            EXPECT_EQ(from_coprocessor[k].collected, 1) << k;
    }
}

// A shared circle function runs on while the interpreter goes on, as
// EXPONENTIAL does, where it cannot fail: on numbers that own no blocks with
// one valid circle number. Anything else may fail in a slice and is
// collected at once; every result is the serial one.
TEST_F(Coprocessors, CircleFunctionsLeaveTheirJobRunningWhereTheyCannotFail) {
    auto reals = ints40([](int i) { return real(0.05 * i - 1); });
    auto withocto = ints40([](int i) { return i == 30 ? octo(0.5) : real(0.05 * i); });
    auto circles = ints40([](int i) { return integer(i % 7 - 3); });
    struct circlecase {
        const char *what;
        builder left, right;
        bool runson;
    };
    const circlecase cases[] = {
        {"SIN of reals", reals, single(1), true},
        {"ATANH of reals", reals, single(-7), true},
        {"an octonion among them", withocto, single(2), false},
        {"a circle number each", reals, circles, false},
    };
    MIN_PARALLEL = 12;
    for (const circlecase &k : cases) {
        SCOPED_TRACE(k.what);
        processors = 1;
        *++sp = k.left();
        *++sp = k.right();
        instr.opcode = Op::CIRCULAR;
        circular(&sp, &instr, nullptr, 0);
        const std::string serial = describe(sp);
        dereferencepoint(sp--);
        processors = P;
        crowded = false; // nor the last case's
        *++sp = k.left();
        *++sp = k.right();
        circular(&sp, &instr, nullptr, 0);
        EXPECT_EQ(jobout, k.runson);
        wait_for_coprocessors(nullptr, 0);
        EXPECT_EQ(describe(sp), serial);
        dereferencepoint(sp--);
    }
}

// The slices the main thread took a part of, helping, in the order it took them.
std::vector<int> helpedorder;
void recordingkernel(int k) {
    const uint32_t hi = UPPER(to_coprocessors.elements, processors, k);
    helpedcall.took = takepart(k, hi, [&](uint32_t, uint32_t) { helpedorder.push_back(k); });
    helpedcall.types = helpedcall.took ? HASINTEGER : 0;
}

// The slices that no coprocessor came for are the main thread's: collection
// never waits on a thread that is not running, only on one inside the job,
// and a thread that wakes after its job was closed finds nothing to enter.
std::atomic<int> ranby[8];
void markingkernel(int k) { ranby[k].store(thisprocessor + 1); }

TEST(TakingPart, CollectionWaitsOnlyForCoprocessorsInsideTheJob) {
    constexpr int P = 4;
    coprocessorsemaphores<P> semaphores;
    resetmachine();
    processors = P;
    point instr{};
    instr.rank = Rank::OPERATOR;
    instr.opcode = Op::NEGATIVE;
    struct row {
        const char *what;
        int claims; // slices a coprocessor claims before collection
    } rows[] = {{"one came and claimed none", 0}, {"one claimed a slice", 1}, {"they claimed all", P - 1}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        for (auto &k : ranby)
            k = 0;
        newjob(markingkernel, JOB_OTHER, nullptr, 100).claimable = true;
        postjob(&instr);
        const uint32_t number = enterjob(0);
        ASSERT_NE(number, 0u);
        EXPECT_EQ(enterjob(number), 0u); // a second post of the same job is left over
        // the coprocessor inside (a thread of its own) claims its slices, and
        // leaves only when told: until then collection waits for it
        std::atomic<bool> claimed{false}, go{false}, collected{false};
        std::thread inside([&] {
            thisprocessor = 1;
            for (int c = 0; c < r.claims; c++)
                markingkernel(claimslice());
            claimed = true;
            while (!go.load())
                sched_yield();
            leavejob();
        });
        while (!claimed.load())
            sched_yield();
        std::thread collect([&] {
            collectquietly(nullptr);
            collected = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(collected.load());
        go = true;
        collect.join();
        inside.join();
        for (int k = 1; k < P; k++)
            EXPECT_EQ(ranby[k].load(), k <= r.claims ? 2 : 1) << k; // 2: the coprocessor's, 1: the main thread's
        EXPECT_EQ(enterjob(0), 0u);                                 // closed: a thread waking late enters nothing
        for (int k = 1; k < P; k++)
            while (sem_trywait(&coprocess[k]) == 0) {
            }
    }
    resetmachine();
}

// Helping, the main thread takes one part of each unfinished slice in turn,
// so that the slices end together; a slice already collected, or one with
// nothing left, is not taken from.
TEST(Helping, EverySliceLosesAPartInTurn) {
    constexpr int P = 5;
    coprocessorsemaphores<P> semaphores;
    resetmachine();
    const int64_t savedmin = MIN_PARALLEL;
    processors = P;
    MIN_PARALLEL = 12;
    const uint32_t n = 3 * (P - 1) * SLICEPART;
    point instr{};
    instr.rank = Rank::OPERATOR;
    instr.opcode = Op::NEGATIVE;
    job &j = newjob(recordingkernel, JOB_SCALAR, nullptr, n);
    j.helped = true;
    postjob(&instr);
    for (int k = 1; k < P; k++) {
        slicenext[k].next = LOWER(n, P, k);
        sem_post(&mainprocess[k]); // every coprocessor is done at once, having taken nothing
    }
    slicenext[2].next = UPPER(n, P, 2) + 1;         // slice 2's coprocessor took all of it
    slicenext[3].next = UPPER(n, P, 3) - SLICEPART; // slice 3's took all but about one part
    helpedorder.clear();
    collectquietly(nullptr);
    // rounds of slices 4, 3 and 1 while each has parts, then 4 and 1 alone
    const size_t rest = (UPPER(n, P, 1) - LOWER(n, P, 1)) / SLICEPART + 1;
    std::vector<int> expected = {4, 3, 1, 4, 3, 1};
    for (size_t r = 2; r < rest; r++)
        expected.insert(expected.end(), {4, 1});
    EXPECT_EQ(helpedorder, expected);
    for (int k : {1, 3, 4}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(from_coprocessor[k].typeflags, HASINTEGER);
        EXPECT_EQ(from_coprocessor[k].collected, 1);
    }
    EXPECT_EQ(from_coprocessor[2].typeflags, 0u);
    resetmachine();
    MIN_PARALLEL = savedmin;
}

// A coprocessor done with its own slice takes parts of the others in turn,
// never of its own or of the main thread's; what it computed of each is
// counted to that slice, for collection to add to its record.
TEST(Helping, ACoprocessorTakesPartsOfTheOthersSlices) {
    constexpr int P = 4;
    resetmachine();
    const int64_t savedmin = MIN_PARALLEL;
    processors = P;
    MIN_PARALLEL = 12;
    const uint32_t n = 2 * (P - 1) * SLICEPART;
    job &j = newjob(recordingkernel, JOB_SCALAR, nullptr, n);
    j.helped = true;
    for (int k = 1; k < P; k++)
        slicenext[k].next = LOWER(n, P, k);
    slicenext[2].next = UPPER(n, P, 2) + 1; // its own slice is done
    helpedorder.clear();
    helpslices(2);
    EXPECT_EQ(helpedorder, (std::vector<int>{1, 3, 1, 3}));
    for (int k : {1, 3}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(from_coprocessor[k].othertypes, HASINTEGER);
        EXPECT_GT(slicenext[k].next.load(), UPPER(n, P, k));
    }
    EXPECT_EQ(from_coprocessor[2].othertypes, 0u);
    resetmachine();
    MIN_PARALLEL = savedmin;
}

// The main thread, come to collect a job that cannot fail, computes the parts
// of the slices that no coprocessor has taken: here no coprocessor runs, and
// each posts that it is done, so that every part is the main thread's. The
// result is the serial one, and each slice's record counts its own work, as
// if its coprocessor had done it.
TEST(Helping, TheMainThreadTakesThePartsLeft) {
    constexpr int P = 4;
    constexpr uint32_t N = 2 * P * SLICEPART + 7; // two parts or more in every slice
    coprocessorsemaphores<P> semaphores;
    point slots[8]{};
    point *sp = slots;
    stacktop = &slots[7];
    point instr{};
    instr.rank = Rank::OPERATOR;
    instr.flags = ISOPERATOR;
    instr.opcode = Op::CIRCULAR;
    const int savedprocessors = processors;
    const int64_t savedmin = MIN_PARALLEL;
    MIN_PARALLEL = 12;
    std::vector<element> ints;
    for (uint32_t i = 0; i < N; i++)
        ints.push_back(integer(i % 1000));
    auto sine = [&](int count) {
        processors = count;
        *++sp = vec(ints);
        *++sp = scalar(integer(1));
        circular(&sp, &instr, nullptr, 0);
    };
    to_coprocessors = job{};
    for (int k = 0; k < P; k++) {
        from_coprocessor[k] = cpustate{};
        from_coprocessor[k].collected = 1;
    }
    sine(1);
    const std::string serial = describe(sp);
    dereferencepoint(sp--);
    sine(P);
    ASSERT_TRUE(jobout);
    EXPECT_TRUE(to_coprocessors.helped);
    for (int k = 1; k < P; k++)
        sem_post(&mainprocess[k]);
    wait_for_coprocessors(nullptr, 0);
    EXPECT_EQ(describe(sp), serial);
    for (int k = 1; k < P; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(from_coprocessor[k].typeflags, HASREAL);
        EXPECT_EQ(from_coprocessor[k].totalflops, UPPER(N, P, k) - LOWER(N, P, k) + 1.0);
        EXPECT_EQ(from_coprocessor[k].collected, 1);
    }
    dereferencepoint(sp--);
    processors = savedprocessors;
    MIN_PARALLEL = savedmin;
}

// What a fold of `es` by `op` leaves (the flags, rank and every element's
// type, form, attributes and value bits) and counts, with `count` processors;
// whether it handed a job to the coprocessors in `posted`.
struct foldoutcome {
    std::string value;
    double operations, flops;
    bool posted;
};
foldoutcome foldwith(point *&sp, point &instr, const std::vector<element> &es, uint16_t op, bool lastaxis, int count) {
    processors = count;
    *++sp = vec(es);
    if (lastaxis) { // a 2 by n/2 matrix: runs of n/2 by steps of 2
        sp->rank = 2;
        sp->shape_pointer = static_cast<element *>(Reallocate(sp->shape_pointer, 2 * sizeof(element)));
        sp->shape_pointer[0] = integer(2);
        sp->shape_pointer[1] = integer(static_cast<int64_t>(es.size() / 2));
        sp->flags = (sp->flags & ~ISVECTOR) | ISARRAY;
    }
    instr.opcode = lastaxis ? Op::REDUCELASTAXIS : Op::REDUCE;
    instr.modifier = op;
    to_coprocessors.instr = nullptr;
    const double operations0 = operations, flops0 = from_coprocessor[0].totalflops;
    Capture err(stderr);
    if (abandons([&] { (lastaxis ? reducelastaxis : reduce)(&sp, &instr, nullptr); })) {
        ADD_FAILURE() << err.text();
        return {};
    }
    foldoutcome o{std::to_string(sp->flags) + "/" + std::to_string(sp->rank) + ":", operations - operations0,
                  from_coprocessor[0].totalflops - flops0, to_coprocessors.instr != nullptr};
    for (uint32_t i = 0; i < sp->elements; i++) {
        const element &e = elems(sp)[i];
        uint64_t bits;
        memcpy(&bits, &e.value, 8);
        o.value += " " + std::to_string(e.element_type) + "/" + std::to_string(e.form) + "/" +
                   std::to_string(e.attributes) + "=" + std::to_string(bits);
    }
    dereferencepoint(sp--);
    return o;
}

// A fold the coprocessors share gives exactly what the serial fold gives,
// counts included. The elements that decide whether it may be shared stand
// in other processors' parts than the first (and, along the last axis, in
// both runs); a fold whose parts refuse their elements is folded serially
// after all.
TEST_F(Coprocessors, SharedFoldsEqualTheSerialFold) {
    const double nan = std::nan("");
    auto boolean = [](int64_t v) {
        element e = integer(v);
        e.form = Form::BOOLEAN;
        return e;
    };
    struct foldcase {
        const char *what;
        uint16_t op;
        std::function<element(int)> at; // element i of 80
        bool posts;                     // a job goes out
    };
    const foldcase cases[] = {
        {"MAXIMUM of integers", Op::MAXIMUM, [](int i) { return integer((i * 37) % 101 - 50); }, true},
        {"MAXIMUM of signed zeros", Op::MAXIMUM, [](int i) { return real(i % 3 ? -0.0 : 0.0); }, true},
        {"MINIMUM of signed zeros", Op::MINIMUM, [](int i) { return real(i % 7 == 2 ? 0.0
                                                                         : i % 5    ? 1.5
                                                                                    : -0.0); },
         true},
        // a NaN is passed over, but a part that starts with one would keep it
        {"MAXIMUM with NaNs inside", Op::MAXIMUM, [&](int i) { return real(i % 3 ? -i : nan); }, true},
        {"MAXIMUM starting at a NaN", Op::MAXIMUM, [&](int i) { return real(i >= 78 ? nan : i % 9 - 4.5); }, true},
        // a NaN is taken, and the next element replaces it: what came before is lost
        {"MINIMUM with a NaN inside", Op::MINIMUM,
         [&](int i) { return real(i == 30 || i == 31 ? nan
                                  : i > 40           ? -100
                                                     : i % 9); }, true},
        {"MAXIMUM, a NAMED element", Op::MAXIMUM,
         [](int i) {
             element e = integer(i % 13);
             if (i == 44 || i == 45)
                 e.attributes = NAMED;
             return e;
         },
         true},
        {"MINIMUM keeping BOOLEAN", Op::MINIMUM, [&](int i) { return i >= 78 ? boolean(1) : integer(i % 2); }, false},
        {"AND of integers", Op::AND, [](int i) { return integer(i == 61 ? 0 : i % 4 + 1); }, true},
        {"OR of truth values", Op::OR, [&](int i) { return i == 66 ? integer(1) : boolean(0); }, true},
        {"OR of BINARY integers", Op::OR,
         [](int i) {
             element e = integer(i % 3);
             e.form = Form::BINARY;
             return e;
         },
         true},
        {"ADD past the integers", Op::ADD, [](int i) { return integer(2147483647 - i); }, true},
        {"MULTIPLY within 2^53", Op::MULTIPLY, [](int i) { return integer(i % 8 ? (i % 3 ? 1 : -1) : 2); }, true},
        {"MULTIPLY past 2^53", Op::MULTIPLY, [](int i) { return integer(i % 2 ? 3 : 1); }, true},
        {"ADD of reals", Op::ADD, [](int i) { return real(0.1 * i); }, false},
    };
    MIN_PARALLEL = 12;
    for (const foldcase &k : cases)
        for (bool lastaxis : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (lastaxis ? ", last axis" : ""));
            std::vector<element> es;
            for (int i = 0; i < 80; i++)
                es.push_back(k.at(i));
            const foldoutcome serial = foldwith(sp, instr, es, k.op, lastaxis, 1);
            crowded = false; // what the last case's collection found of this machine's load is not this case's
            const foldoutcome shared = foldwith(sp, instr, es, k.op, lastaxis, P);
            EXPECT_EQ(shared.value, serial.value);
            EXPECT_EQ(shared.operations, serial.operations);
            EXPECT_EQ(shared.flops, serial.flops);
            EXPECT_EQ(shared.posted, k.posts);
        }
}

// The coprocessors' share of an INTERVAL job: slices 1 to 3 of twelve elements.
TEST_F(Coprocessors, IntervalFillOfTheCoprocessorSlices) {
    struct gridcase {
        int64_t kind;
        int32_t rank;
        std::vector<std::pair<int, double>> slots;
        std::function<std::vector<double>(int)> expect;
    };
    const gridcase cases[] = {
        {ET::INTEGER, 1, {}, [](int e) { return std::vector<double>{static_cast<double>(5 + 3 * e)}; }},
        {ET::REAL, 1, {{2, 0.5}, {14, 0.25}}, [](int e) { return std::vector<double>{0.5 + 0.25 * e}; }},
        {ET::COMPLEX,
         2,
         {{2, 1}, {3, 10}, {14, 2}, {15, 5}, {20, 3}},
         [](int e) {
             return std::vector<double>{1.0 + (e % 3) * 2, 10.0 + (e / 3) * 5};
         }},
        {ET::QUATERNION,
         3,
         {{1, 1}, {2, 2}, {3, 3}, {13, 1}, {14, 10}, {15, 100}, {19, 2}, {20, 2}},
         [](int e) {
             return std::vector<double>{1.0 + e % 2, 2.0 + ((e / 2) % 2) * 10, 3.0 + (e / 4) * 100, 0};
         }},
    };
    processors = 4;
    MIN_PARALLEL = 2;
    instr.opcode = Op::INTERVAL;
    for (const gridcase &g : cases) {
        SCOPED_TRACE(g.kind);
        auto *params = static_cast<unsigned char *>(newblock(24 * 8));
        if (g.kind == ET::INTEGER) {
            int64_t start = 5, step = 3;
            memcpy(params + 2 * 8, &start, 8);
            memcpy(params + 14 * 8, &step, 8);
        }
        for (auto [slot, v] : g.slots)
            memcpy(params + slot * 8, &v, 8);
        point target{};
        target.rank = g.rank;
        target.elements = 12;
        job &j = newjob(vec_interval, JOB_INTERVAL, &target, 12);
        j.element_type = g.kind;
        j.rank = g.rank;
        j.form = Form::NUMBER;
        j.params = params;
        j.result = newelements(12);
        element *result = j.result;
        postjob(&instr);
        wait_for_coprocessors(nullptr, 0);
        EXPECT_EQ(j.params, nullptr);
        EXPECT_EQ(target.flags, 0u); // an INTERVAL job gets no flag merge
        for (int e = 3; e < 12; e++) {
            const element &x = result[e];
            EXPECT_EQ(x.element_type, g.kind) << e;
            std::vector<double> got;
            if (g.kind == ET::INTEGER)
                got = {static_cast<double>(x.value.integer)};
            else if (g.kind == ET::REAL)
                got = {x.value.real};
            else if (g.kind == ET::COMPLEX)
                got = {x.value.complex_[0], x.value.complex_[1]};
            else
                got = {x.real, x.value.quaternion[0], x.value.quaternion[1], x.value.quaternion[2]};
            EXPECT_EQ(got, g.expect(e)) << e;
        }
        releasefield(result);
    }
}

// The slices of a job read its record until it is collected, while the word
// may have run from a copy that is gone by then (a conditional mark's).
std::atomic<bool> recordgone;
uint16_t seenopcode[MAXPROCESSORS], seenmodifier[MAXPROCESSORS];

void readsrecordlate(int k) {
    while (!recordgone.load())
        sched_yield();
    seenopcode[k] = to_coprocessors.instr->opcode;
    seenmodifier[k] = to_coprocessors.instr->modifier;
}

TEST_F(Coprocessors, AJobOutlivesTheRecordItWasPostedFor) {
    processors = 4;
    recordgone = false;
    point word = instr;
    word.opcode = Op::REDUCE;
    word.modifier = Op::ADD;
    newjob(readsrecordlate, JOB_OTHER, nullptr, 100);
    postjob(&word);
    word = point{};
    recordgone = true;
    wait_for_coprocessors(nullptr, 0);
    for (int k = 1; k < processors; k++) {
        EXPECT_EQ(seenopcode[k], Op::REDUCE) << k;
        EXPECT_EQ(seenmodifier[k], Op::ADD) << k;
    }
}

TEST_F(Coprocessors, SeedingJobsAndParallel) {
    point seed = scalar(integer(3));
    instr.opcode = Op::SEED;
    seedcoprocessors(&instr, &seed);
    EXPECT_EQ(seedof(&seed), 3u);
    point half = scalar(element{});
    elems(&half)[0].element_type = ET::REAL;
    elems(&half)[0].value.real = 0.5;
    half.flags = ISSCALAR | HASREAL;
    EXPECT_EQ(seedof(&half), 500000u);
    EXPECT_FALSE(setparallel(3));
    EXPECT_EQ(processors, 3);
    EXPECT_TRUE(setparallel(99));
    EXPECT_EQ(processors, P);
    EXPECT_FALSE(setparallel(0));
    EXPECT_EQ(processors, 1);
    setserial(5);
    EXPECT_EQ(MIN_PARALLEL, 5);
    processors = 4;
    setserial(2);
    EXPECT_EQ(MIN_PARALLEL, 4);
    dereferencepoint(&seed);
    dereferencepoint(&half);
}

} // namespace

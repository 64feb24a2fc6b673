// The references of bench/run: the plain loops a user would write over the
// interpreter's 48-byte element records, each as fast as plain C++ makes it
// (every step inlined, no call through a pointer, integers kept as integers
// where the word keeps them), timed in-process, each the best of its runs.
//
// usage: plainloop N RUNS THREADS [NAME...]
//
// Times the loops named (all when none) and prints one "name seconds" line
// each; a name ending in _threads ran on THREADS threads, the main thread one
// of them, each over an equal part or over parts taken in turn, whichever is
// faster (a fold's parts are then folded in order).
// Only the records the named loops need are made, each filled before any
// loop runs: the integers 1 to N, and those times 1e-7 as reals, which are the
// interpreter's. A loop that changes its records in place is followed,
// untimed, by the inverse function that brings the reals back, so that every
// run takes the same arguments, as the word's units do; "fillfresh" fills a
// block freshly mapped in its run, as a process's first INTERVAL does, and
// runs before anything else is mapped.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <vector>

#include "mathroutines.h"
#include "ostrel.h"

namespace {
double seconds(const std::function<void()> &f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Records in memory mapped as the interpreter maps its large blocks (with
// transparent huge pages), so that the loops alone are compared.
element *records(size_t n) {
    size_t length = n * sizeof(element);
    void *p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        perror("mmap");
        exit(1);
    }
    madvise(p, length, MADV_HUGEPAGE);
    return static_cast<element *>(p);
}

// Every byte of each record, as INTERVAL writes them.
void fill(element *e, size_t n) {
    for (size_t i = 0; i < n; i++) {
        e[i].element_type = ET::INTEGER;
        e[i].form = Form::NUMBER;
        e[i].attributes = 0;
        e[i].name = nullptr;
        e[i].value.integer = static_cast<int64_t>(i) + 1;
        e[i].value.quaternion[1] = 0;
        e[i].value.quaternion[2] = 0;
        e[i].pad = 0;
    }
}

void toreals(element *e, size_t n) {
    for (size_t i = 0; i < n; i++) {
        e[i].element_type = ET::REAL;
        e[i].value.real = static_cast<double>(i + 1) * 1e-7;
    }
}

// ---- the threads ----------------------------------------------------------------

// Threads started once and woken for each run, as the interpreter's
// coprocessors are: a run costs no thread's start.
struct pool {
    int threads = 1;
    std::vector<std::thread> workers;
    std::function<void(int)> work;
    std::atomic<uint64_t> generation{0};
    std::atomic<int> pending{0};
    std::atomic<bool> ending{false};

    void start(int n) {
        threads = n;
        for (int t = 1; t < n; t++)
            workers.emplace_back([this, t] {
                uint64_t seen = 0;
                for (;;) {
                    generation.wait(seen);
                    seen = generation.load();
                    if (ending)
                        return;
                    work(t);
                    if (pending.fetch_sub(1) == 1)
                        pending.notify_one();
                }
            });
    }
    // f(t) for every thread t, the main thread taking t = 0.
    void run(const std::function<void(int)> &f) {
        work = f;
        pending = threads - 1;
        generation.fetch_add(1);
        generation.notify_all();
        f(0);
        for (int left = pending.load(); left != 0; left = pending.load())
            pending.wait(left);
    }
    void stop() {
        ending = true;
        generation.fetch_add(1);
        generation.notify_all();
        for (auto &w : workers)
            w.join();
    }
};
pool threads;

// ---- in place -------------------------------------------------------------------

template <void (*STEP)(element &)> void inplace(element *e, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; i++)
        STEP(e[i]);
}

void addone(element &e) { e.value.integer += 1; }
void mulreal(element &e) { e.value.real *= 1.0000001; }
// the words' sine and cosine: a result below 1e-15 counts as 0
double trimmed(double v) { return std::fabs(v) < 1e-15 ? 0 : v; }
template <double (*F)(double)> void apply(element &e) { e.value.real = F(e.value.real); }
double expof(double x) { return std::exp(x); }
double logof(double x) { return std::log(x); }
double sine(double x) { return trimmed(std::sin(x)); }
double cosine(double x) { return trimmed(std::cos(x)); }
double untrimmedsine(double x) { return std::sin(x); } // the library's alone, for reference
double arcsine(double x) { return std::asin(x); }
double arccosine(double x) { return std::acos(x); }

using range = void (*)(element *, size_t, size_t);
struct inplaceloop {
    const char *name;
    bool reals;
    range loop;
    range back; // brings the reals back, untimed; null: the records are filled again after the runs
};
const inplaceloop inplaceloops[] = {
    {"addone", false, inplace<addone>, nullptr},
    {"mulreal", true, inplace<mulreal>, nullptr},
    {"exp", true, inplace<apply<expof>>, inplace<apply<logof>>},
    {"sin", true, inplace<apply<sine>>, inplace<apply<arcsine>>},
    {"cos", true, inplace<apply<cosine>>, inplace<apply<arccosine>>},
    {"sinuntrimmed", true, inplace<apply<untrimmedsine>>, inplace<apply<arcsine>>},
};

// ---- folds ----------------------------------------------------------------------

// Each word's fold as a plain loop: the running result in a register, each
// step the word's arithmetic on two numbers (x the element, a the running
// result), from the left or, for most, from the right. A step's `integers`
// is the type it folds integers in: int64_t where the word's result stays an
// integer, double where it becomes a real (a sum past 2^31 or a product, a
// quotient, a power, a logarithm); reals fold as doubles.
volatile double tolerance = 1e-15; // "#CT", read once a fold as the words read it
double ct = 1e-15;

template <class N> N degree(N x) { return x > 1 ? 1 : x < 0 ? 0 : x; }
template <class N> N least(N p, N q) { return p > q ? q : p; }
template <class N> N most(N p, N q) { return p > q ? p : q; }
template <class N> N conjunction(N p, N q) { return std::max(N{0}, p + q - 1); }
template <class N> N disjunction(N p, N q) { return std::min(N{1}, p + q); }
// an integer's truth value is 0 or 1, a real's its degree
template <class N> N logic(N v) {
    if constexpr (std::is_integral_v<N>)
        return v != 0;
    else
        return v;
}
template <class N> N truth(bool b) { return static_cast<N>(b); }
double residue(double x, double a) { return a == 0 ? x : x - a * std::floor(x / a); }
int64_t residue(int64_t x, int64_t a) {
    if (a == 0)
        return x;
    const int64_t m = a == -1 ? 0 : x % a;
    return m != 0 && (m < 0) != (a < 0) ? m + a : m;
}

struct exact {
    using integers = int64_t;
    static constexpr bool truths = false;
};
struct inreals {
    using integers = double;
    static constexpr bool truths = false;
};
// a step whose result is a truth value (0 or 1) on these records
struct truthvalued : exact {
    static constexpr bool truths = true;
};
struct add : exact {
    template <class N> N operator()(N x, N a) const { return a + x; }
};
struct subtract : exact {
    template <class N> N operator()(N x, N a) const { return x - a; }
};
struct multiply : inreals {
    double operator()(double x, double a) const { return x * a; }
};
struct divide : inreals {
    double operator()(double x, double a) const { return x / a; }
};
struct residues : exact {
    template <class N> N operator()(N x, N a) const { return residue(x, a); }
};
struct minimum : exact {
    template <class N> N operator()(N x, N a) const { return a < x ? a : x; }
};
struct maximum : exact {
    template <class N> N operator()(N x, N a) const { return x > a ? x : a; }
};
struct power : inreals {
    double operator()(double x, double a) const { return std::pow(x, a); }
};
struct logarithm : inreals {
    double operator()(double x, double a) const { return std::log(x) / std::log(a); }
};
struct binomial : inreals {
    double operator()(double x, double a) const { return binom(x, a); }
};
struct both : truthvalued {
    template <class N> N operator()(N x, N a) const { return logic(least(degree(x), degree(a))); }
};
struct either : truthvalued {
    template <class N> N operator()(N x, N a) const { return logic(most(degree(x), degree(a))); }
};
struct strongand : truthvalued {
    template <class N> N operator()(N x, N a) const { return logic(conjunction(degree(x), degree(a))); }
};
struct strongor : truthvalued {
    template <class N> N operator()(N x, N a) const { return logic(disjunction(degree(x), degree(a))); }
};
struct strongnand : truthvalued {
    template <class N> N operator()(N x, N a) const { return logic(1 - conjunction(degree(x), degree(a))); }
};
struct strongnor : truthvalued {
    template <class N> N operator()(N x, N a) const { return logic(1 - disjunction(degree(x), degree(a))); }
};
struct identical : truthvalued {
    template <class N> N operator()(N x, N a) const { return truth<N>(x == a); }
};
struct notidentical : truthvalued {
    template <class N> N operator()(N x, N a) const { return truth<N>(x != a); }
};
// integers compare exactly (two integers differ by 0 or at least 1), reals within "#CT"
struct less : truthvalued {
    int64_t operator()(int64_t x, int64_t a) const { return x < a; }
    double operator()(double x, double a) const { return truth<double>(a - x > ct); }
};
struct notgreater : truthvalued {
    int64_t operator()(int64_t x, int64_t a) const { return x <= a; }
    double operator()(double x, double a) const { return truth<double>(x - a <= ct); }
};
struct notless : truthvalued {
    int64_t operator()(int64_t x, int64_t a) const { return x >= a; }
    double operator()(double x, double a) const { return truth<double>(a - x <= ct); }
};
struct greater : truthvalued {
    int64_t operator()(int64_t x, int64_t a) const { return a > x; }
    double operator()(double x, double a) const { return truth<double>(a - x > ct); }
};
struct equivalent : truthvalued {
    int64_t operator()(int64_t x, int64_t a) const { return x == a; }
    double operator()(double x, double a) const {
        const double d = std::fabs(x - a);
        return d < ct ? 1 - d : 0;
    }
};
struct notequivalent : truthvalued {
    int64_t operator()(int64_t x, int64_t a) const { return x != a; }
    double operator()(double x, double a) const {
        const double d = std::fabs(x - a);
        return d < ct ? d : 1;
    }
};

template <class Step, bool INTEGERS> using foldnumber = std::conditional_t<INTEGERS, typename Step::integers, double>;

// The fold of elements lo to hi - 1.
template <class Step, bool LEFT, bool INTEGERS> double foldrange(const element *e, size_t lo, size_t hi) {
    using N = foldnumber<Step, INTEGERS>;
    auto read = [](const element &x) -> N {
        if constexpr (INTEGERS)
            return static_cast<N>(x.value.integer);
        else
            return x.value.real;
    };
    ct = tolerance;
    const Step step{};
    // a running truth value is told apart by a branch, which the processor
    // predicts, so that a step does not wait for the one before it
    auto next = [&](N x, N a) -> N {
        if constexpr (Step::truths) {
            if (a == 0)
                return step(x, N{0});
            if (a == 1)
                return step(x, N{1});
        }
        return step(x, a);
    };
    // a record of another type ends the fold, as it ends the words': so a
    // fold whose result an element decides early still reads every record
    constexpr int32_t type = INTEGERS ? ET::INTEGER : ET::REAL;
    N a = read(e[LEFT ? lo : hi - 1]);
    if constexpr (LEFT) {
        for (size_t i = lo + 1; i < hi && e[i].element_type == type; i++)
            a = next(read(e[i]), a);
    } else {
        for (size_t i = hi - 1; i-- > lo && e[i].element_type == type;)
            a = next(read(e[i]), a);
    }
    return static_cast<double>(a);
}

// The parts' results (each exact in a double) folded in order with the same step.
template <class Step, bool LEFT, bool INTEGERS> double foldparts(const std::vector<double> &parts) {
    using N = foldnumber<Step, INTEGERS>;
    const Step step{};
    const size_t last = parts.size() - 1;
    N a = static_cast<N>(parts[LEFT ? 0 : last]);
    if constexpr (LEFT)
        for (size_t t = 1; t <= last; t++)
            a = step(static_cast<N>(parts[t]), a);
    else
        for (size_t t = last; t-- > 0;)
            a = step(static_cast<N>(parts[t]), a);
    return static_cast<double>(a);
}

using foldfunction = double (*)(const element *, size_t, size_t);
using partsfunction = double (*)(const std::vector<double> &);
struct foldloop {
    const char *word;
    foldfunction integers, reals;
    partsfunction integerparts, realparts;
};
template <class Step, bool LEFT> constexpr foldloop foldof(const char *word) {
    return {word, foldrange<Step, LEFT, true>, foldrange<Step, LEFT, false>, foldparts<Step, LEFT, true>,
            foldparts<Step, LEFT, false>};
}
const foldloop folds[] = {
    foldof<add, true>("ADD"),
    foldof<subtract, false>("SUBTRACT"),
    foldof<multiply, false>("MULTIPLY"),
    foldof<divide, false>("DIVIDE"),
    foldof<residues, false>("RESIDUE"),
    foldof<minimum, false>("MINIMUM"),
    foldof<maximum, false>("MAXIMUM"),
    foldof<power, false>("POWER"),
    foldof<logarithm, false>("LOGARITHM"),
    foldof<binomial, false>("BINOMIAL"),
    foldof<both, true>("AND"),
    foldof<either, true>("OR"),
    foldof<strongand, true>("STRONGAND"),
    foldof<strongor, true>("STRONGOR"),
    foldof<strongnand, true>("STRONGNAND"),
    foldof<strongnor, true>("STRONGNOR"),
    foldof<identical, false>("IDENTICAL"),
    foldof<notidentical, false>("NOTIDENTICAL"),
    foldof<less, false>("LESS"),
    foldof<notgreater, false>("NOTGREATER"),
    foldof<equivalent, false>("EQUIVALENT"),
    foldof<notless, false>("NOTLESS"),
    foldof<greater, true>("GREATER"),
    foldof<notequivalent, false>("NOTEQUIVALENT"),
};

// ---- the runs -------------------------------------------------------------------

struct timing {
    std::string name;
    double best = 1e30;
};
std::vector<std::string> named;
std::vector<timing> timings;
bool wanted(const std::string &name) {
    return named.empty() || std::find(named.begin(), named.end(), name) != named.end();
}
void time(const std::string &name, const std::function<void()> &f) {
    auto at = std::find_if(timings.begin(), timings.end(), [&](const timing &x) { return x.name == name; });
    if (at == timings.end())
        at = timings.insert(timings.end(), timing{name});
    at->best = std::min(at->best, seconds(f));
}
// The two ways a user splits a loop over threads: an equal part each, or
// parts of CHUNK elements taken from a shared counter, which keeps every
// thread busy when one is slowed. A threaded loop is timed both ways, and
// the faster counts.
constexpr size_t CHUNK = 16384;
// How many pieces n elements make, and where piece p begins.
size_t pieces(size_t n, bool chunked) { return chunked ? (n + CHUNK - 1) / CHUNK : threads.threads; }
size_t piecelower(size_t n, bool chunked, size_t p) {
    return chunked ? std::min(n, p * CHUNK) : n * p / static_cast<size_t>(threads.threads);
}
// f(p, lo, hi) for every piece p, elements lo to hi - 1, on the threads:
// thread t takes piece t, or the pieces not yet taken.
void onthreads(size_t n, bool chunked, const std::function<void(size_t, size_t, size_t)> &f) {
    const size_t count = pieces(n, chunked);
    std::atomic<size_t> next{0};
    threads.run([&](int t) {
        auto piece = [&](size_t p) { f(p, piecelower(n, chunked, p), piecelower(n, chunked, p + 1)); };
        if (!chunked)
            return piece(static_cast<size_t>(t));
        for (size_t p; (p = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            piece(p);
    });
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: plainloop N RUNS THREADS [NAME...]\n");
        return 2;
    }
    const size_t n = strtoull(argv[1], nullptr, 10);
    const int runs = atoi(argv[2]);
    named.assign(argv + 4, argv + argc);
    volatile double sink = 0;
    if (wanted("fillfresh")) // before anything else is mapped
        for (int k = 0; k < runs; k++) {
            element *f = nullptr;
            time("fillfresh", [&] {
                f = records(n);
                fill(f, n);
            });
            munmap(f, n * sizeof(element));
        }
    bool integers = false, reals = false;
    for (const inplaceloop &l : inplaceloops)
        if (wanted(l.name) || wanted(std::string(l.name) + "_threads"))
            (l.reals ? reals : integers) = true;
    for (const foldloop &f : folds)
        for (const char *suffix : {"", "_threads"}) {
            integers |= wanted(std::string("fold_") + f.word + "_integers" + suffix);
            reals |= wanted(std::string("fold_") + f.word + "_reals" + suffix);
        }
    element *a = integers ? records(n) : nullptr, *b = reals ? records(n) : nullptr;
    auto refill = [&](bool real) {
        fill(real ? b : a, n);
        if (real)
            toreals(b, n);
    };
    if (a)
        refill(false);
    if (b)
        refill(true);
    threads.start(atoi(argv[3]));
    for (const inplaceloop &l : inplaceloops) {
        element *e = l.reals ? b : a;
        for (const char *suffix : {"", "_threads"}) {
            const std::string name = std::string(l.name) + suffix;
            if (!wanted(name))
                continue;
            const bool wide = *suffix != 0;
            for (int k = 0; k < runs; k++)
                for (bool chunked : {false, true}) {
                    if (chunked && !wide)
                        continue;
                    time(name, [&] {
                        if (wide)
                            onthreads(n, chunked, [&](size_t, size_t lo, size_t hi) { l.loop(e, lo, hi); });
                        else
                            l.loop(e, 0, n);
                    });
                    if (l.back)
                        l.back(e, 0, n);
                }
            if (!l.back)
                refill(l.reals);
        }
    }
    for (const foldloop &f : folds)
        for (bool real : {false, true})
            for (const char *suffix : {"", "_threads"}) {
                const std::string name = std::string("fold_") + f.word + (real ? "_reals" : "_integers") + suffix;
                if (!wanted(name))
                    continue;
                const element *e = real ? b : a;
                const foldfunction fold = real ? f.reals : f.integers;
                const partsfunction inorder = real ? f.realparts : f.integerparts;
                for (int k = 0; k < runs; k++)
                    for (bool chunked : {false, true}) {
                        if (chunked && !*suffix)
                            continue;
                        std::vector<double> parts(pieces(n, chunked));
                        time(name, [&] {
                            if (!*suffix) {
                                sink = sink + fold(e, 0, n);
                                return;
                            }
                            onthreads(n, chunked, [&](size_t p, size_t lo, size_t hi) { parts[p] = fold(e, lo, hi); });
                            sink = sink + inorder(parts);
                        });
                    }
            }
    // The loops of the words that move records: from the integers into a
    // block of their own, mapped once and reused, as the interpreter reuses
    // its large blocks: REVERSE and REST of the vector, COMPRESS by the mask
    // 1 0 1 0 ... (records too), TRANSPOSE of its first MATRIX x MATRIX
    // records as a matrix.
    constexpr size_t MATRIX = 3000;
    element *mask = nullptr; // the integers modulo 2, as records
    if (wanted("compress")) {
        mask = records(n);
        fill(mask, n);
        for (size_t i = 0; i < n; i++)
            mask[i].value.integer = static_cast<int64_t>(i + 1) % 2;
    }
    const struct {
        const char *name;
        std::function<void(element *, const element *)> loop;
    } moves[] = {
        {"reverse",
         [n](element *to, const element *from) {
             for (size_t i = 0; i < n; i++)
                 to[i] = from[n - 1 - i];
         }},
        {"rest",
         [n](element *to, const element *from) {
             for (size_t i = 1; i < n; i++)
                 to[i - 1] = from[i];
         }},
        {"compress",
         [n, &mask](element *to, const element *from) {
             for (size_t i = 0, w = 0; i < n; i++)
                 if (mask[i].value.integer > 0)
                     to[w++] = from[i];
         }},
        {"transpose",
         [n](element *to, const element *from) {
             for (size_t i = 0; i < MATRIX && MATRIX * MATRIX <= n; i++)
                 for (size_t j = 0; j < MATRIX; j++)
                     to[j * MATRIX + i] = from[i * MATRIX + j];
         }},
    };
    element *moved = nullptr;
    for (const auto &m : moves) {
        if (!wanted(m.name))
            continue;
        if (!a) {
            a = records(n);
            refill(false);
        }
        if (!moved)
            moved = records(n);
        for (int k = 0; k < runs; k++)
            time(m.name, [&] { m.loop(moved, a); });
        sink = sink + static_cast<double>(moved[n / 2].value.integer);
    }
    threads.stop();
    for (const timing &x : timings)
        printf("%s %.6f\n", x.name.c_str(), x.best);
    return 0;
}

// The practical limit for the interpreter's layout: plain loops over the same
// 48-byte element records, timed in-process, each the best of its runs.
// Prints one "name seconds" line each; a name ending in _threads ran on the
// given number of threads.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <utility>
#include <vector>

#include "mathroutines.h"
#include "ostrel.h"

namespace {
double seconds(auto &&f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void fill(element *e, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; i++) {
        e[i].element_type = ET::INTEGER;
        e[i].form = Form::NUMBER;
        e[i].attributes = 0;
        e[i].value.integer = static_cast<int64_t>(i) + 1;
    }
}

void toreals(element *e, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; i++) {
        e[i].element_type = ET::REAL;
        e[i].value.real = static_cast<double>(i + 1) * 1e-7;
    }
}

void addone(element *e, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; i++)
        e[i].value.integer += 1;
}

void mulreal(element *e, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; i++)
        e[i].value.real *= 1.0000001;
}

void expreal(element *e, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; i++)
        e[i].value.real = std::exp(e[i].value.real);
}

void logreal(element *e, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; i++)
        e[i].value.real = std::log(e[i].value.real);
}

template <double (*F)(double)> void circlereal(element *e, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; i++)
        e[i].value.real = F(e[i].value.real);
}
// the words' sine and cosine: a result below 1e-15 counts as 0
double trimmed(double v) { return std::fabs(v) < 1e-15 ? 0 : v; }
double sine(double x) { return trimmed(std::sin(x)); }
double cosine(double x) { return trimmed(std::cos(x)); }
double untrimmedsine(double x) { return std::sin(x); } // the library's alone, for reference

double suminteger(const element *e, size_t lo, size_t hi) {
    double s = 0;
    for (size_t i = lo; i < hi; i++)
        s += static_cast<double>(e[i].value.integer);
    return s;
}

double sumreal(const element *e, size_t lo, size_t hi) {
    double s = 0;
    for (size_t i = lo; i < hi; i++)
        s += e[i].value.real;
    return s;
}

double maxreal(const element *e, size_t lo, size_t hi) {
    double m = e[hi - 1].value.real;
    for (size_t i = hi - 1; i-- > lo;)
        m = e[i].value.real > m ? e[i].value.real : m;
    return m;
}

// Each word's fold as a plain loop: the running result in a register, each
// step the word's arithmetic on two numbers (x the element, a the running
// result), from the left or, for most, from the right. Integers are read as
// doubles, which holds them exactly.
volatile double tolerance = 1e-15; // "#CT", read at run time as the words read it
double degree(double x) { return x > 1 ? 1 : x < 0 ? 0 : x; }
double least(double p, double q) { return p > q ? q : p; }
double most(double p, double q) { return p > q ? p : q; }
double conjunction(double p, double q) { return std::max(0.0, p + q - 1); }
double disjunction(double p, double q) { return std::min(1.0, p + q); }
double residue(double x, double a) {
    if (a == 0)
        return x;
    return x - a * std::floor(x / a);
}
double intresidue(double x, double a) {
    const int64_t l = static_cast<int64_t>(x), r = static_cast<int64_t>(a);
    if (r == 0)
        return x;
    const int64_t m = r == -1 ? 0 : l % r;
    return static_cast<double>(m != 0 && (m < 0) != (r < 0) ? m + r : m);
}

struct plainfold {
    const char *word;
    bool left;
    double (*integers)(double x, double a);
    double (*reals)(double x, double a); // null: as integers
};
// clang-format off
const plainfold folds[] = {
    {"ADD", true, [](double x, double a) { return a + x; }, nullptr},
    {"SUBTRACT", false, [](double x, double a) { return x - a; }, nullptr},
    {"MULTIPLY", false, [](double x, double a) { return x * a; }, nullptr},
    {"DIVIDE", false, [](double x, double a) { return x / a; }, nullptr},
    {"RESIDUE", false, intresidue, residue},
    {"MINIMUM", false, [](double x, double a) { return a < x ? a : x; }, nullptr},
    {"MAXIMUM", false, [](double x, double a) { return x > a ? x : a; }, nullptr},
    {"POWER", false, [](double x, double a) { return std::pow(x, a); }, nullptr},
    {"LOGARITHM", false, [](double x, double a) { return std::log(x) / std::log(a); }, nullptr},
    {"BINOMIAL", false, [](double x, double a) { return binom(x, a); }, nullptr},
    {"AND", true, [](double x, double a) { return least(degree(x), degree(a)) != 0 ? 1.0 : 0.0; },
     [](double x, double a) { return least(degree(x), degree(a)); }},
    {"OR", true, [](double x, double a) { return most(degree(x), degree(a)) != 0 ? 1.0 : 0.0; },
     [](double x, double a) { return most(degree(x), degree(a)); }},
    {"STRONGAND", true, [](double x, double a) { return conjunction(degree(x), degree(a)) != 0 ? 1.0 : 0.0; },
     [](double x, double a) { return conjunction(degree(x), degree(a)); }},
    {"STRONGOR", true, [](double x, double a) { return disjunction(degree(x), degree(a)) != 0 ? 1.0 : 0.0; },
     [](double x, double a) { return disjunction(degree(x), degree(a)); }},
    {"STRONGNAND", true, [](double x, double a) { return 1 - conjunction(degree(x), degree(a)) != 0 ? 1.0 : 0.0; },
     [](double x, double a) { return 1 - conjunction(degree(x), degree(a)); }},
    {"STRONGNOR", true, [](double x, double a) { return 1 - disjunction(degree(x), degree(a)) != 0 ? 1.0 : 0.0; },
     [](double x, double a) { return 1 - disjunction(degree(x), degree(a)); }},
    {"IDENTICAL", false, [](double x, double a) { return x == a ? 1.0 : 0.0; }, nullptr},
    {"NOTIDENTICAL", false, [](double x, double a) { return x != a ? 1.0 : 0.0; }, nullptr},
    {"LESS", false, [](double x, double a) { return a - x > tolerance ? 1.0 : 0.0; }, nullptr},
    {"NOTGREATER", false, [](double x, double a) { return x - a <= tolerance ? 1.0 : 0.0; }, nullptr},
    {"EQUIVALENT", false, [](double x, double a) { return x == a ? 1.0 : 0.0; },
     [](double x, double a) { double d = std::fabs(x - a); return d < tolerance ? 1 - d : 0; }},
    {"NOTLESS", false, [](double x, double a) { return a - x <= tolerance ? 1.0 : 0.0; }, nullptr},
    {"GREATER", true, [](double x, double a) { return a - x > tolerance ? 1.0 : 0.0; }, nullptr},
    {"NOTEQUIVALENT", false, [](double x, double a) { return x != a ? 1.0 : 0.0; },
     [](double x, double a) { double d = std::fabs(x - a); return d < tolerance ? d : 1; }},
};
// clang-format on

template <bool INTEGERS> double number(const element &e) {
    if constexpr (INTEGERS)
        return static_cast<double>(e.value.integer);
    else
        return e.value.real;
}

template <bool INTEGERS> double plain(const plainfold &f, const element *e, size_t n) {
    double (*step)(double, double) = INTEGERS || !f.reals ? f.integers : f.reals;
    if (f.left) {
        double a = number<INTEGERS>(e[0]);
        for (size_t i = 1; i < n; i++)
            a = step(number<INTEGERS>(e[i]), a);
        return a;
    }
    double a = number<INTEGERS>(e[n - 1]);
    for (size_t i = n - 1; i-- > 0;)
        a = step(number<INTEGERS>(e[i]), a);
    return a;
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

template <class F> void threaded(int threads, size_t n, F f) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++)
        pool.emplace_back([=] { f(t, n * t / threads, n * (t + 1) / threads); });
    for (auto &th : pool)
        th.join();
}

// A fold on the threads, each over its equal part, the parts' results then
// folded in order.
template <class Part, class Combine> double threadedfold(int threads, size_t n, Part part, Combine combine) {
    std::vector<double> results(static_cast<size_t>(threads));
    threaded(threads, n, [&](int t, size_t lo, size_t hi) { results[static_cast<size_t>(t)] = part(lo, hi); });
    double r = results[0];
    for (size_t t = 1; t < results.size(); t++)
        r = combine(r, results[t]);
    return r;
}

struct timing {
    std::string name;
    double best = 1e30;
};
} // namespace

int main(int argc, char **argv) {
    size_t n = argc > 1 ? strtoull(argv[1], nullptr, 10) : 10000000;
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    int threads = argc > 3 ? atoi(argv[3]) : 8;
    element *a = records(n), *b = records(n), *r = records(n);
    fill(a, 0, n);
    fill(b, 0, n);
    fill(r, 0, n);
    toreals(b, 0, n);
    volatile double sink = 0;
    std::vector<timing> t;
    auto time = [&](const std::string &name, auto &&f) {
        auto at = std::find_if(t.begin(), t.end(), [&](const timing &x) { return x.name == name; });
        if (at == t.end())
            at = t.insert(t.end(), timing{name});
        at->best = std::min(at->best, seconds(f));
    };
    for (int k = 0; k < runs; k++) {
        time("fill", [&] { fill(a, 0, n); });
        element *f = nullptr;
        time("fillfresh", [&] {
            f = records(n);
            fill(f, 0, n);
        });
        munmap(f, n * sizeof(element));
        time("addone", [&] { addone(a, 0, n); });
        time("addone_threads", [&] { threaded(threads, n, [&](int, size_t lo, size_t hi) { addone(a, lo, hi); }); });
        time("mulreal", [&] { mulreal(b, 0, n); });
        time("mulreal_threads", [&] { threaded(threads, n, [&](int, size_t lo, size_t hi) { mulreal(b, lo, hi); }); });
        // exp then log, so that every run takes the same arguments
        time("exp", [&] { expreal(b, 0, n); });
        logreal(b, 0, n);
        time("exp_threads", [&] { threaded(threads, n, [&](int, size_t lo, size_t hi) { expreal(b, lo, hi); }); });
        logreal(b, 0, n);
        // sin and cos on a copy, so that the reals stay as they are
        using loop = void (*)(element *, size_t, size_t);
        for (auto [name, f] : {std::pair<const char *, loop>{"sin", circlereal<sine>}, {"cos", circlereal<cosine>},
                               {"sinuntrimmed", circlereal<untrimmedsine>}}) {
            std::copy(b, b + n, r);
            time(name, [&] { f(r, 0, n); });
            std::copy(b, b + n, r);
            time(std::string(name) + "_threads",
                 [&] { threaded(threads, n, [&](int, size_t lo, size_t hi) { f(r, lo, hi); }); });
        }
        // the folds take the values the interpreter's take: 1 to n, and those times 1e-7
        fill(a, 0, n);
        toreals(b, 0, n);
        time("suminteger", [&] { sink = sink + suminteger(a, 0, n); });
        time("sumreal", [&] { sink = sink + sumreal(b, 0, n); });
        time("suminteger_threads", [&] {
            sink = sink + threadedfold(threads, n, [&](size_t lo, size_t hi) { return suminteger(a, lo, hi); },
                                       [](double x, double y) { return x + y; });
        });
        time("maxreal_threads", [&] {
            sink = sink + threadedfold(threads, n, [&](size_t lo, size_t hi) { return maxreal(b, lo, hi); },
                                       [](double x, double y) { return x > y ? x : y; });
        });
        for (const plainfold &pf : folds) {
            time(std::string("fold_") + pf.word + "_integers", [&] { sink = sink + plain<true>(pf, a, n); });
            time(std::string("fold_") + pf.word + "_reals", [&] { sink = sink + plain<false>(pf, b, n); });
        }
    }
    for (const timing &x : t)
        printf("%s %.6f\n", x.name.c_str(), x.best);
    return static_cast<int>(r[n / 2].value.integer & 0); // keep the loops
}

// The practical limit for the interpreter's layout: plain loops over the same
// 48-byte element records, timed in-process, each the best of its runs.
// Prints one "name seconds" line each; a name ending in _threads ran on the
// given number of threads.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <thread>
#include <vector>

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

double suminteger(const element *e, size_t n) {
    double s = 0;
    for (size_t i = 0; i < n; i++)
        s += static_cast<double>(e[i].value.integer);
    return s;
}

double sumreal(const element *e, size_t n) {
    double s = 0;
    for (size_t i = 0; i < n; i++)
        s += e[i].value.real;
    return s;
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
        pool.emplace_back([=] { f(n * t / threads, n * (t + 1) / threads); });
    for (auto &th : pool)
        th.join();
}

struct timing {
    const char *name;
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
    timing t[] = {{"fill"},    {"fillfresh"},     {"addone"},      {"addone_threads"}, {"mulreal"},
                  {"mulreal_threads"}, {"exp"}, {"exp_threads"}, {"suminteger"}, {"sumreal"}};
    auto keep = [](timing &x, double s) { x.best = std::min(x.best, s); };
    for (int k = 0; k < runs; k++) {
        keep(t[0], seconds([&] { fill(a, 0, n); }));
        element *f = nullptr;
        keep(t[1], seconds([&] {
                 f = records(n);
                 fill(f, 0, n);
             }));
        munmap(f, n * sizeof(element));
        keep(t[2], seconds([&] { addone(a, 0, n); }));
        keep(t[3], seconds([&] { threaded(threads, n, [&](size_t lo, size_t hi) { addone(a, lo, hi); }); }));
        keep(t[4], seconds([&] { mulreal(b, 0, n); }));
        keep(t[5], seconds([&] { threaded(threads, n, [&](size_t lo, size_t hi) { mulreal(b, lo, hi); }); }));
        // exp then log, so that every run takes the same arguments
        keep(t[6], seconds([&] { expreal(b, 0, n); }));
        logreal(b, 0, n);
        keep(t[7], seconds([&] { threaded(threads, n, [&](size_t lo, size_t hi) { expreal(b, lo, hi); }); }));
        logreal(b, 0, n);
        keep(t[8], seconds([&] { sink = sink + suminteger(a, n); }));
        keep(t[9], seconds([&] { sink = sink + sumreal(b, n); }));
    }
    for (const timing &x : t)
        printf("%s %.6f\n", x.name, x.best);
    return static_cast<int>(r[n / 2].value.integer & 0); // keep the loops
}

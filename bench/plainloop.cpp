// The practical limit for the interpreter's layout: plain loops over the same
// 48-byte element records, timed in-process. Prints one "name seconds" line each.
#include <algorithm>
#include <chrono>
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

// The best run: the loops' own cost, as the interpreter's units are taken.
double best(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

void fill(element *e, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; i++) {
        e[i].element_type = ET::INTEGER;
        e[i].form = Form::NUMBER;
        e[i].attributes = 0;
        e[i].value.integer = static_cast<int64_t>(i) + 1;
    }
}

void addone(element *e, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; i++)
        e[i].value.integer += 1;
}

void addtwo(element *r, const element *a, const element *b, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; i++) {
        r[i].element_type = ET::INTEGER;
        r[i].form = Form::NUMBER;
        r[i].value.integer = a[i].value.integer + b[i].value.integer;
    }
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
} // namespace

int main(int argc, char **argv) {
    size_t n = argc > 1 ? strtoull(argv[1], nullptr, 10) : 10000000;
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    int threads = argc > 3 ? atoi(argv[3]) : 8;
    element *a = records(n), *b = records(n), *r = records(n);
    fill(a, 0, n);
    fill(b, 0, n);
    fill(r, 0, n);
    std::vector<double> tf, ta, tt, tp;
    for (int k = 0; k < runs; k++) {
        tf.push_back(seconds([&] { fill(a, 0, n); }));
        ta.push_back(seconds([&] { addone(a, 0, n); }));
        tt.push_back(seconds([&] { addtwo(r, a, b, 0, n); }));
        tp.push_back(seconds([&] { threaded(threads, n, [&](size_t lo, size_t hi) { addone(a, lo, hi); }); }));
    }
    printf("fill %.6f\naddone %.6f\naddtwo %.6f\naddone_threads %.6f\n", best(tf), best(ta), best(tt), best(tp));
    return static_cast<int>(r[n / 2].value.integer & 0); // keep the loops
}

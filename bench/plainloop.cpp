// The practical limit for the interpreter's layout: plain loops over the same
// 48-byte element records, timed in-process. Prints one "name seconds" line each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ostrel.h"

namespace {
double seconds(auto &&f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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
    std::vector<element> a(n), b(n), r(n);
    fill(a.data(), 0, n);
    fill(b.data(), 0, n);
    fill(r.data(), 0, n);
    std::vector<double> tf, ta, tt, tp;
    for (int k = 0; k < runs; k++) {
        tf.push_back(seconds([&] { fill(a.data(), 0, n); }));
        ta.push_back(seconds([&] { addone(a.data(), 0, n); }));
        tt.push_back(seconds([&] { addtwo(r.data(), a.data(), b.data(), 0, n); }));
        tp.push_back(seconds([&] { threaded(threads, n, [&](size_t lo, size_t hi) { addone(a.data(), lo, hi); }); }));
    }
    printf("fill %.6f\naddone %.6f\naddtwo %.6f\naddone_threads %.6f\n", median(tf), median(ta), median(tt),
           median(tp));
    return static_cast<int>(r[n / 2].value.integer & 0); // keep the loops
}

// What the list of scalar words (scalarlist.h) gives each word besides its
// functions: the slice kernel its jobs carry and the element types it cannot
// fail on; and the words that leave a shared job running.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "coprocessor.h"
#include "opcodes.h"
#include "scalar.h"

// A slice kernel of either family, called with the fields of the job.
template <auto Kernel> void slicekernelof(int k) {
    const job &j = to_coprocessors;
    using K = decltype(Kernel);
    if constexpr (std::is_invocable_v<K, point **, point *, point *, int>) {
        point *target = j.target;
        Kernel(&target, j.instr, j.quads, k);
    } else if constexpr (std::is_invocable_v<K, point *, point *, point *, int, int64_t *>) {
        Kernel(j.target, j.instr, j.quads, k, &thread_seed);
    } else {
        Kernel(j.target, j.instr, j.quads, k);
    }
}

struct scalarword {
    slicekernel kernel = nullptr;
    uint32_t infallible = 0; // HAS bits of the element types on which it cannot fail
};

inline constexpr std::array<scalarword, OPCODES> scalarwords = [] {
    std::array<scalarword, OPCODES> t{};
#define X(num, op, cls, key1, key2, family, member, whole, kernel, draws, infallible) \
    t[num] = {&slicekernelof<kernel>, infallible};
    OSTREL_SCALARS(X)
#undef X
    return t;
}();

// The scalar words and INTERVAL leave a shared job running; every other word
// collects it first, so that nothing reads, moves or copies a job's target
// while coprocessors still write it.
inline constexpr std::array<bool, OPCODES> jobrunners = [] {
    std::array<bool, OPCODES> t{};
#define X(num, ...) t[num] = true;
    OSTREL_SCALARS(X)
#undef X
    t[Op::INTERVAL] = true;
    return t;
}();
inline bool leavesjobrunning(int op) { return op >= 0 && op < OPCODES && jobrunners[op]; }

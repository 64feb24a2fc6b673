// The lists of what calls and words hold always have room for one more, so
// that adding to them never needs storage while what is added would be lost
// should the input be abandoned: they grow after an addition instead.
#pragma once

#include <vector>

template <class T> std::vector<T> withroom() {
    std::vector<T> v;
    v.reserve(16);
    return v;
}

template <class T> void keeproom(std::vector<T> &v) {
    if (v.size() == v.capacity())
        v.reserve(2 * v.size());
}

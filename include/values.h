// Value helpers on one element, shared by the scalar families, the
// structural words and the printer: a number's components read and written,
// and the name a named element gives up when its value is computed anew.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ostrel.h"

constexpr int REPORTED = -1; // a rule's result: it has reported its error itself

// An element's type, form and attributes in one 8-byte store, where a loop
// would otherwise spend a store on each.
inline void setheader(element &e, int32_t type, uint16_t form, uint16_t attributes) {
    static_assert(std::endian::native == std::endian::little && offsetof(element, form) == 4 &&
                  offsetof(element, attributes) == 6);
    const uint64_t header = uint64_t{static_cast<uint32_t>(type)} | uint64_t{form} << 32 | uint64_t{attributes} << 48;
    std::memcpy(&e, &header, sizeof header);
}

// ---- the components of a number ----------------------------------------------
// A number as its components, the real part first: 1 (an integer or a real),
// 2 (complex), 4 (quaternion, its real part in the element's name slot) or 8
// (octonion, in a counted block of its own).

constexpr int components(int32_t type) {
    return type == ET::COMPLEX ? 2 : type == ET::QUATERNION ? 4 : type == ET::OCTONION ? 8 : 1;
}

template <int32_t T> inline void loadcomponents(const element &e, double c[8]) {
    if constexpr (T == ET::INTEGER) {
        c[0] = static_cast<double>(e.value.integer);
    } else if constexpr (T == ET::REAL) {
        c[0] = e.value.real;
    } else if constexpr (T == ET::COMPLEX) {
        c[0] = e.value.complex_[0];
        c[1] = e.value.complex_[1];
    } else if constexpr (T == ET::QUATERNION) {
        c[0] = e.real;
        for (int k = 0; k < 3; k++)
            c[k + 1] = e.value.quaternion[k];
    } else {
        static_assert(T == ET::OCTONION, "loadcomponents takes a number type (INTEGER to OCTONION): "
                                         "a rule for characters, files or nested values reads its element itself");
        for (int k = 0; k < 8; k++)
            c[k] = e.value.octonion[k];
    }
}

// The components of a number of any type; returns their count, 0 for an
// element that is no number. Inline, so that a loop of one type keeps only
// its own case.
inline int loadnumber(const element &e, double c[8]) {
    switch (e.element_type) {
    case ET::INTEGER:
        loadcomponents<ET::INTEGER>(e, c);
        return 1;
    case ET::REAL:
        loadcomponents<ET::REAL>(e, c);
        return 1;
    case ET::COMPLEX:
        loadcomponents<ET::COMPLEX>(e, c);
        return 2;
    case ET::QUATERNION:
        loadcomponents<ET::QUATERNION>(e, c);
        return 4;
    case ET::OCTONION:
        loadcomponents<ET::OCTONION>(e, c);
        return 8;
    default:
        c[0] = 0;
        return 0;
    }
}

// Component storage for an octonion result: the replaced element's block when
// it is an octonion block held once, else a fresh one (null after a reported
// allocation failure on a coprocessor). A replaced block is the caller's to release.
inline double *octonionstorage(const element &result) {
    if (result.element_type == ET::OCTONION && result.value.octonion && refr(result.value.octonion) == 1)
        return result.value.octonion;
    return static_cast<double *>(newblock(8 * sizeof(double)));
}

// Writes the components of a real, complex, quaternion or octonion result;
// an octonion in a fresh block drops the replaced element's name. Returns 0
// or REPORTED.
template <int32_t T> inline int storecomponents(element &r, const double c[8]) {
    if constexpr (T == ET::REAL) {
        r.value.real = c[0];
    } else if constexpr (T == ET::COMPLEX) {
        r.value.complex_[0] = c[0];
        r.value.complex_[1] = c[1];
    } else if constexpr (T == ET::QUATERNION) {
        r.real = c[0];
        for (int k = 0; k < 3; k++)
            r.value.quaternion[k] = c[k + 1];
    } else {
        static_assert(T == ET::OCTONION, "storecomponents writes a REAL to OCTONION result: an integer or "
                                         "a character result is stored by the rule itself (storereal, ...)");
        double *block = octonionstorage(r);
        if (!block)
            return REPORTED;
        for (int k = 0; k < 8; k++)
            block[k] = c[k];
        if (block != r.value.octonion || r.element_type != ET::OCTONION)
            r.name = nullptr;
        r.value.octonion = block;
    }
    r.element_type = T;
    return 0;
}

// The same for a type known only at run time; 991 for one that is no such result.
inline int storenumber(element &out, int32_t type, const double c[8]) {
    switch (type) {
    case ET::REAL:
        return storecomponents<ET::REAL>(out, c);
    case ET::COMPLEX:
        return storecomponents<ET::COMPLEX>(out, c);
    case ET::QUATERNION:
        return storecomponents<ET::QUATERNION>(out, c);
    case ET::OCTONION:
        return storecomponents<ET::OCTONION>(out, c);
    default:
        return 991;
    }
}

// Takes NAMED off an element about to be rewritten; a scalar's point owns
// the name, which then goes (`scalarholder`).
inline void dropname(element &e, bool scalarholder) {
    if (!(e.attributes & NAMED))
        return;
    int32_t t = e.element_type;
    if (t != ET::QUATERNION && t != ET::OCTONION) {
        if (scalarholder)
            releasefield(e.name);
        e.name = nullptr;
    }
    e.attributes &= ~NAMED;
}

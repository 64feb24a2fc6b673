// Elements and scalar points built by hand, as the unit tests need them.
#pragma once

#include <vector>

#include "ostrel.h"

inline element integer(int64_t v) {
    element e{};
    e.element_type = ET::INTEGER;
    e.form = Form::NUMBER;
    e.value.integer = v;
    return e;
}

inline element real(double v) {
    element e{};
    e.element_type = ET::REAL;
    e.form = Form::NUMBER;
    e.value.real = v;
    return e;
}

inline element ascii(char c, uint16_t form = 0) {
    element e{};
    e.element_type = ET::ASCII;
    e.form = form;
    e.value.ascii = c;
    return e;
}

inline element unicode(uint16_t c) {
    element e{};
    e.element_type = ET::UNICODE;
    e.value.unicode = c;
    return e;
}

inline element cmplx(double re, double im, uint16_t form = Form::NUMBER, uint16_t attributes = 0) {
    element e{};
    e.element_type = ET::COMPLEX;
    e.form = form;
    e.attributes = attributes;
    e.value.complex_[0] = re;
    e.value.complex_[1] = im;
    return e;
}

inline element quat(double w, double x, double y, double z) {
    element e{};
    e.element_type = ET::QUATERNION;
    e.form = Form::NUMBER;
    e.real = w;
    e.value.quaternion[0] = x;
    e.value.quaternion[1] = y;
    e.value.quaternion[2] = z;
    return e;
}

// An octonion with a fresh component block (the components not given are 0).
inline element octo(const std::vector<double> &c) {
    element e{};
    e.element_type = ET::OCTONION;
    e.form = Form::NUMBER;
    e.value.octonion = static_cast<double *>(newblock(8 * sizeof(double)));
    int k = 0;
    for (double v : c)
        e.value.octonion[k++] = v;
    return e;
}

// The element with this form and these attributes.
inline element withform(element e, uint16_t form, uint16_t attributes = 0) {
    e.form = form;
    e.attributes = attributes;
    return e;
}

// The element as a named constant holds it: NAMED, with a counted copy of the name.
inline element named(element e, const char *name) {
    e.attributes |= NAMED;
    e.name = stringdup(name);
    return e;
}

// The HAS bits, STRUCTURED and COMPLEXED that a value of these elements carries.
inline uint32_t typeflags(const std::vector<element> &es) {
    uint32_t f = 0;
    for (const element &e : es)
        f |= e.element_type == ET::SUBARRAY ? STRUCTURED : hasbit(e.element_type) & HASTYPES;
    if (es.size() > 1 && __builtin_popcount(f & HASTYPES) > 1)
        f |= COMPLEXED;
    return f;
}

// The components of a numeric element, real part first.
inline std::vector<double> componentsof(const element &e) {
    switch (e.element_type) {
    case ET::ASCII:
        return {static_cast<double>(static_cast<unsigned char>(e.value.ascii))};
    case ET::INTEGER:
        return {static_cast<double>(e.value.integer)};
    case ET::REAL:
        return {e.value.real};
    case ET::COMPLEX:
        return {e.value.complex_[0], e.value.complex_[1]};
    case ET::QUATERNION:
        return {e.real, e.value.quaternion[0], e.value.quaternion[1], e.value.quaternion[2]};
    case ET::OCTONION:
        return std::vector<double>(e.value.octonion, e.value.octonion + 8);
    default:
        return {};
    }
}

// A scalar holding e in a fresh one-element block.
inline point scalar(const element &e) {
    point p{};
    p.flags = ISSCALAR | typeflags({e});
    p.elements = 1;
    element *b = newelements(1);
    b[0] = e;
    p.data_pointer = b;
    return p;
}

// A vector of these elements in a fresh block (an empty one has no block).
inline point vectorof(const std::vector<element> &es) {
    point p{};
    p.rank = 1;
    p.depth = 1;
    p.elements = static_cast<uint32_t>(es.size());
    p.flags = ISVECTOR | typeflags(es) | (es.size() == 1 ? ISONEELEMENT : 0) | (es.empty() ? ISEMPTY : 0);
    p.shape_pointer = newelements(1);
    p.shape_pointer[0] = integer(static_cast<int64_t>(es.size()));
    if (!es.empty()) {
        element *b = newelements(es.size());
        for (size_t i = 0; i < es.size(); i++)
            b[i] = es[i];
        p.data_pointer = b;
    }
    return p;
}

// A subarray element holding the point, whose references it takes over.
inline element subarrayof(const point &p) {
    element e{};
    e.element_type = ET::SUBARRAY;
    auto *held = static_cast<point *>(newblock(sizeof(point)));
    *held = p;
    e.value.subarray = held;
    return e;
}

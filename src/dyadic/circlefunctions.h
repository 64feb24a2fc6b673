// The circle functions -7 .. 7 on real and complex numbers, and the complex
// building blocks they are made of. Nothing here raises an error: outside a
// function's domain the result is what the library or the formula yields.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "mathroutines.h"

struct cnumber {
    double re, im;
};

constexpr int MINCIRCLE = -7, MAXCIRCLE = 7;

// A real function of circle number n; its floating-point count goes to `flopcount`.
using realcircle = double (*)(double x, double &flopcount);
// The same on a complex number.
using complexcircle = cnumber (*)(cnumber z, double &flopcount);

// The real functions, here so that a loop over elements can have one inlined.
namespace realcircles {
inline double sqrt1mx2(double x, double &) { return std::sqrt(1 - x * x); }
inline double sqrtx2p1(double x, double &) { return std::sqrt(x * x + 1); }
inline double sqrtx2m1(double x, double &) { return std::sqrt(x * x - 1); }
inline double sine(double x, double &flopcount) {
    flopcount += 1;
    return trimmed(std::sin(x));
}
inline double cosine(double x, double &flopcount) {
    flopcount += 1;
    return trimmed(std::cos(x));
}
inline double tangent(double x, double &) { return std::tan(x); }
inline double hsine(double x, double &) { return std::sinh(x); }
inline double hcosine(double x, double &) { return std::cosh(x); }
inline double htangent(double x, double &) { return std::tanh(x); }
inline double arcsine(double x, double &) { return std::asin(x); }
inline double arccosine(double x, double &) { return std::acos(x); }
inline double arctangent(double x, double &) { return std::atan(x); }
inline double harcsine(double x, double &) { return std::asinh(x); }
inline double harccosine(double x, double &) { return std::acosh(x); }
inline double harctangent(double x, double &) { return std::atanh(x); }
} // namespace realcircles

// Indexed by circle number - MINCIRCLE.
inline constexpr std::array<realcircle, MAXCIRCLE - MINCIRCLE + 1> REALCIRCLES = {
    realcircles::harctangent, realcircles::harccosine, realcircles::harcsine, realcircles::sqrtx2m1,
    realcircles::arctangent,  realcircles::arccosine,  realcircles::arcsine,  realcircles::sqrt1mx2,
    realcircles::sine,        realcircles::cosine,     realcircles::tangent,  realcircles::sqrtx2p1,
    realcircles::hsine,       realcircles::hcosine,    realcircles::htangent,
};

// The functions of circle number n (MINCIRCLE .. MAXCIRCLE).
inline realcircle realcirclefunction(int n) { return REALCIRCLES[n - MINCIRCLE]; }
complexcircle complexcirclefunction(int n);

// The building blocks, each adding its own count to `flopcount`.
cnumber cxsquare(cnumber z, double &flopcount);
cnumber cxsqrt(cnumber w, double &flopcount);
cnumber cxlog(cnumber u, double &flopcount);
cnumber cxproduct(cnumber a, cnumber b, double &flopcount);
cnumber cxquotient(cnumber a, cnumber b, double &flopcount);

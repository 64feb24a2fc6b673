// The circle functions -7 .. 7 on real and complex numbers, and the complex
// building blocks they are made of. Nothing here raises an error: outside a
// function's domain the result is what the library or the formula yields.
#pragma once

#include <cstdint>

struct cnumber {
    double re, im;
};

constexpr int MINCIRCLE = -7, MAXCIRCLE = 7;

// A real function of circle number n; its floating-point count goes to `flopcount`.
using realcircle = double (*)(double x, double &flopcount);
// The same on a complex number.
using complexcircle = cnumber (*)(cnumber z, double &flopcount);

// The real function over n numbers at once, x[i] into out[i] (x may be out):
// one library call follows another, with nothing between them that waits on
// a result.
using realcirclerun = void (*)(const double *x, double *out, uint32_t n, double &flopcount);

// The functions of circle number n (MINCIRCLE .. MAXCIRCLE), chosen once for a run.
realcircle realcirclefunction(int n);
realcirclerun realcirclerunof(int n);
complexcircle complexcirclefunction(int n);

// The building blocks, each adding its own count to `flopcount`.
cnumber cxsquare(cnumber z, double &flopcount);
cnumber cxsqrt(cnumber w, double &flopcount);
cnumber cxlog(cnumber u, double &flopcount);
cnumber cxproduct(cnumber a, cnumber b, double &flopcount);
cnumber cxquotient(cnumber a, cnumber b, double &flopcount);

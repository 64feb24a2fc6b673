// Numeric routines: random generator, hypercomplex conversions, factorial and binomial.
#pragma once

#include <cstdint>

#include "ostrel.h"

// Error code left by factor, binom, gammax and binomC (36, 40, 130 or 0).
extern thread_local int aplerr;

int64_t PRNGS(int64_t *state);
int64_t *SEED_PRNGS(int k, int64_t *state, int64_t seed);
void GetSeed(int64_t *destination, const int64_t *source);
constexpr double PRNGSCALE = 4.656612875245797e-10;

void polarcomplex(double *destination, const double *source);
void cartesiancomplex(double *destination, const double *source);
void polarquat(double *destination, const double *source);
void cartesianquat(double *destination, const double *source);
void polarocto(double *destination, const double *source);
void cartesianocto(double *destination, const double *source);
double csgnquat(const double *x);
double csgnocto(const double *x);
double contradict_c(const element *e);
double contradict_q(const element *e);
double contradict_o(const element *e);
double NaN();

double factor(double x);
double binom(double a, double b);
void gammax(const double *z, double *result, int form, double tolerance);
void binomC(const double *a, const double *b, double *result, double tolerance);
extern const int64_t factorials[13];

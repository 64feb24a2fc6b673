// Coprocessor threads: the job record, the per-processor records and slice bounds.
#pragma once

#include <cstdint>
#include <semaphore.h>

#include "ostrel.h"

struct job {
    point *instr;   // record of the word being executed
    point *target;  // point that receives the result
    int8_t copyflag; // 1 when the result goes to a fresh block
    int pairmode;   // which operand is single, or whose block receives the result
    uint32_t pairflags;
    int64_t element_type; // INTERVAL's kind of element
    uint16_t form;        // INTERVAL's form
    uint32_t elements;
    void *params; // INTERVAL's counted parameter block
    element *source2;
    element *source;
    element *result;
    point *quads;
};

struct cpustate {
    point *instr;
    point *target;
    uint32_t typeflags;
    point *parked;
    double opflops;
    double totalflops;
    unsigned char collected;
    unsigned char busy;
};

constexpr int MAXPROCESSORS = 1024;

extern int processors;        // processors sharing work (1 without coprocessors)
extern int started;           // processors started at start-up, the main thread included
extern int64_t MIN_PARALLEL;  // a job is shared only above this many elements
extern job to_coprocessors;
extern cpustate from_coprocessor[MAXPROCESSORS]; // one record per processor
extern sem_t *coprocess;
extern sem_t *mainprocess;
extern element **scalaricus; // one permanent one-element block per processor

uint32_t LOWER(uint32_t n, uint32_t P, uint32_t k);
uint32_t UPPER(uint32_t n, uint32_t P, uint32_t k);
void wait_for_coprocessors(point *p, int number);
void *vector_coprocessor_thread(void *index);

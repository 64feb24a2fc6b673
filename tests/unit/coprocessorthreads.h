// The coprocessors of a test's own: the semaphores of N processors, the main
// thread's among them, and the threads that wait on them.
#pragma once

#include <pthread.h>
#include <semaphore.h>

#include "coprocessor.h"
#include "globals.h"

// The semaphores, made and put where the interpreter's are (coprocess,
// mainprocess) for as long as they live: a test without threads plays the
// coprocessors itself, posting mainprocess[k] for a slice done.
template <int N> class coprocessorsemaphores {
  public:
    coprocessorsemaphores() {
        for (int k = 1; k < N; k++) {
            sem_init(&cop[k], 0, 0);
            sem_init(&mainp[k], 0, 0);
        }
        coprocess = cop;
        mainprocess = mainp;
    }
    ~coprocessorsemaphores() {
        for (int k = 1; k < N; k++) {
            sem_destroy(&cop[k]);
            sem_destroy(&mainp[k]);
        }
        coprocess = mainprocess = nullptr;
    }
    coprocessorsemaphores(const coprocessorsemaphores &) = delete;
    coprocessorsemaphores &operator=(const coprocessorsemaphores &) = delete;

  private:
    sem_t cop[N], mainp[N];
};

// The threads, as the interpreter starts them: `start` makes `processors`
// and `started` N; `end` sends the end job to every thread started, whatever
// `processors` is by then, joins them and puts `started` back.
template <int N> class coprocessorthreads {
  public:
    void start() {
        savedstarted = started;
        processors = started = N;
        for (int k = 1; k < N; k++) {
            tids[k] = k;
            pthread_create(&threads[k], nullptr, vector_coprocessor_thread, &tids[k]);
        }
    }
    void end() {
        endcoprocessors();
        for (int k = 1; k < N; k++)
            pthread_join(threads[k], nullptr);
        started = savedstarted;
    }

  private:
    coprocessorsemaphores<N> semaphores;
    pthread_t threads[N];
    uint32_t tids[N];
    int savedstarted = 0;
};

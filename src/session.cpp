// Start-up, the read-translate-execute loop and shut-down of a run.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <unistd.h>

#include "coprocessor.h"
#include "diagnostics.h"
#include "disass.h"
#include "exception.h"
#include "fill.h"
#include "files.h"
#include "globals.h"
#include "machine.h"
#include "mathroutines.h"
#include "opcodenames.h"
#include "session.h"
#include "symtab.h"

bool quiet;
bool smp;

namespace {

// Indexed by processor number like the semaphores; slot 0 stands for the main thread and never
// holds a created thread, which is why every loop over threads starts at 1.
pthread_t *threads;
// Each created thread is handed a pointer to its own entry here, so the array must outlive the
// loop in startthreads instead of passing the loop variable's address.
uint32_t *tids;
pthread_attr_t thread_attributes;
point *instructions; // the top-level program area

// Storage comes zeroed, so the semaphore and thread arrays start as all-zero records.
void *startupstorage(size_t n, size_t size) {
    void *p = calloc(n, size);
    if (!p)
        exceptionjump(27);
    return p;
}

// With -c the count of records becomes processors times threads plus one for the main thread: 4
// processors of 2 threads give 9 records, index 0 the main thread and 1 to 8 coprocessors.
// `started` is set here to all of them and is lowered by startthreads only if a thread fails to
// start.
void processorrecords() {
    if (!smp) {
        processors = thrds = started = 1;
    } else {
        processors = processors * thrds + 1;
        int n = processors;
        threads = static_cast<pthread_t *>(startupstorage(n, sizeof(pthread_t)));
        coprocess = static_cast<sem_t *>(startupstorage(n, sizeof(sem_t)));
        mainprocess = static_cast<sem_t *>(startupstorage(n, sizeof(sem_t)));
        pthread_attr_init(&thread_attributes);
        started = n;
        for (int k = 1; k < n; k++) {
            sem_init(&coprocess[k], 0, 0);
            sem_init(&mainprocess[k], 0, 0);
        }
    }
}

// Raises the soft limit to the hard one and keeps in `kept` the limit taken to be in force; a soft
// limit already at the hard one is kept as it is.
void raiselimit(int resource, uint64_t &kept) {
    rlimit r;
    if (getrlimit(resource, &r) != 0) {
        fprintf(stderr, "Cannot set limits: %s\n", strerror(errno));
        return;
    }
    if (r.rlim_cur < r.rlim_max) {
        rlim_t hard = r.rlim_max;
        r.rlim_cur = hard;
        setrlimit(resource, &r);
        kept = hard;
    } else {
        kept = r.rlim_cur;
    }
}

// A page count or page size that gives no positive product falls back to 16777216 bytes, the value
// configurationreport takes as unknown memory.
void measurememory() {
    double pages = static_cast<double>(sysconf(_SC_PHYS_PAGES));
    double pagesize = static_cast<double>(sysconf(_SC_PAGESIZE));
    physmem = pages * pagesize;
    if (physmem <= 0)
        physmem = 16777216.0;
}

// The memory line is left out when measurememory fell back; otherwise it is capped at 2147483647
// bytes, so 8 GiB of memory prints as about 2048 MiB.
void configurationreport() {
    if (processors == 1) {
        printf("Single processor");
        if (thrds > 1) {
            printf(", Threads: %d", thrds);
            if (processor_performance)
                printf("\nCumulative clock: %ld MHz", static_cast<long>(MHz));
        } else if (processor_performance) {
            printf(", Clock: %ld MHz", static_cast<long>(MHz));
        }
    } else {
        printf("Processors: %d, Threads: %d", static_cast<unsigned>(processors - 1) / static_cast<unsigned>(thrds),
               processors);
        if (processor_performance)
            printf("\nCumulative clock: %ld MHz", static_cast<long>(MHz));
    }
    printf("\n\n");
    if (physmem != 16777216.0)
        printf("Available memory: %lg MiB\n", std::min(physmem, 2147483647.0) / 1048576.0);
    printf("\n");
}

// Built in place: entering the name makes the table's fixed entry look at the point.
void quadvariable(point &q, const char *name, entry **table, uint32_t flags, int32_t type, uint16_t form) {
    // The point is cleared first, so only the fields set below carry anything; the element starts
    // at 1 for an integer and at STARTTOLERANCE for a real.
    q = point{};
    q.flags = flags;
    q.elements = 1;
    element *e = newelements(1);
    e->element_type = type;
    e->form = form;
    e->attributes = NAMED;
    if (type == ET::INTEGER)
        e->value.integer = 1;
    else
        e->value.real = STARTTOLERANCE;
    e->name = stringdup(name);
    q.data_pointer = e;
    hashtab(table, e->name); // the table's fixed entry takes a reference of its own
}

// Each context gets its own table, scope, quad variables and stack; stacktops marks the last
// usable slot, which the main loop loads into `stacktop` before each run.
void buildcontext(int k) {
    memory[k] = makehashtab();
    variables[k] = makemeaning(memory[k]);
    quads[k] = static_cast<point *>(startupstorage(QUADPOINTS, sizeof(point)));
    quadvariable(quads[k][QUAD_IO], "#IO", memory[k], ISSCALAR | HASINTEGER, ET::INTEGER, Form::NUMBER);
    quadvariable(quads[k][QUAD_CT], "#CT", memory[k], ISSCALAR | HASREAL, ET::REAL, Form::LOGICAL);
    stack[k] = static_cast<point *>(startupstorage(STACKSLOTS, sizeof(point)));
    stacktops[k] = stack[k] + STACKSLOTS - 1;
}

void startthreads() {
    tids = static_cast<uint32_t *>(startupstorage(processors, sizeof(uint32_t)));
    // Only the main thread's counters are cleared here; each coprocessor record is reset whole in
    // the loop before its thread starts.
    from_coprocessor[0].opflops = from_coprocessor[0].totalflops = 0;
    for (int k = 1; k < processors; k++) {
        tids[k] = static_cast<uint32_t>(k);
        from_coprocessor[k] = cpustate{};
        from_coprocessor[k].collected = 1;
        if (pthread_create(&threads[k], &thread_attributes, vector_coprocessor_thread, &tids[k]) != 0) {
            // The run goes on with the processors that are running, as their
            // results are those of a serial run; that they are fewer is said.
            const int asked = processors;
            // Threads 1 to k-1 are running, so lowering `started` to k makes shutdown join just
            // those; with 9 records and a failure at k = 4 the warning reads 3 of 8.
            processors = started = k;
            if (!quiet)
                printf(", Succeeded to start %d threads.", k);
            fprintf(stderr, "\nWarning: only %d of the %d coprocessor threads could be started.\n", k - 1, asked - 1);
            return;
        }
    }
}

// A fixed entry holds the name of its latest lookup.
void releasefixedentries() {
    for (entry &f : fixedsyms) {
        releasefield(f.name);
        f = entry{};
    }
}

void releasecontexts() {
    releasefixedentries();
    wipelivetables();
    // Each scope chain is wiped level by level through `outer` before the outermost scope and its
    // table are released.
    for (int k = 0; k < CONTEXTS; k++) {
        for (symtab *s = variables[k]; s; s = s->outer)
            hashwipe(s->table);
        releasefield(variables[k]);
        releasetable(memory[k]);
        for (int q : {QUAD_IO, QUAD_CT}) // their values, assigned or as start-up made them
            dereferencepoint(&quads[k][q]);
        free(quads[k]);
        free(stack[k]);
    }
}

void releaseprocessors() {
    free(threads);
    free(coprocess);
    free(mainprocess);
    free(tids);
    // A later run in the same process (the fuzzing harness) starts from none.
    threads = nullptr;
    coprocess = mainprocess = nullptr;
    tids = nullptr;
}

// Hours, minutes and seconds come from the elapsed seconds: 3725.5 gives h = 1, w = 125, m = 2 and
// s = 3725.5 - 3720 = 5.5, printed as 01:02:05.500000.
void spent() {
    tval = now();
    double e = tval - starttime;
    int h = static_cast<int>(e / 3600);
    int w = static_cast<int>(e - 3600.0 * h);
    int m = w / 60;
    double s = e - 60.0 * static_cast<int>(e / 60);
    int seconds = static_cast<int>(s);
    int micro = static_cast<int>((s - seconds) * 1e6);
    printf("--- Spent: %.2d:%.2d:%.2d.%.06d ---\n\n", h, m, seconds, micro);
}

} // namespace

void startup() {
    // Before anything that takes time, the coprocessor threads above all.
    readingsignals();
    endingsignals();
    if (!quiet) {
        char *banner = version();
        printf("%s", banner);
        free(banner);
    }
    // The processor records must exist before the configuration report reads `processors` and
    // before startthreads uses the semaphores.
    processorrecords();
    // A write past the file-size limit fails and is reported; it does not end the run.
    signal(SIGXFSZ, SIG_IGN);
    raiselimit(RLIMIT_DATA, maxdatamem);
    raiselimit(RLIMIT_STACK, maxstackmem);
    stackstart();
    measurememory();
    if (!quiet)
        configurationreport();
    starttime = tval = now();
    for (int k = 0; k < CONTEXTS; k++)
        buildcontext(k);
    instructions = static_cast<point *>(startupstorage(PROGRAMRECORDS, sizeof(point)));
    summation = point{};
    summation.flags = ISSCALAR;
    summation.elements = 1;
    for (int op = 1; op < OPCODES; op++)
        InstructionTiming[op] = opstat{};
    A_Problem = 0;
    if (!quiet)
        exception(0, nullptr, nullptr);
    // The threshold grows with the record count: 9 records give 9009.
    MIN_PARALLEL = static_cast<uint32_t>(1001 * processors);
    if (processors > 1)
        startthreads();
    SEED_PRNGS(0, &prngs_seed, -1);
    verbs = 0;
}

void mainloop(FILE *in) {
    // Slot 0 of the main stack is a floor that holds no value, so sp - stack[0] is the number of
    // values left on the stack, shown in the prompt, and values run from stack[0] + 1.
    point *sp = stack[0];
    commandinput = in;
    while (!endprocess) {
        if (!quiet) {
            printf("\n\nOstrel [%ld]> ", static_cast<long>(sp - stack[0]));
            fflush(stdout);
        }
        readingsignals();
        forgetsignals(); // one that came after the last input ran is not this one's
        int64_t records = fill(instructions, variables[0], quads[0], in, nullptr, 0);
        runningsignals();
        // A zero record count with input still readable only means nothing was translated this
        // time, and the loop prompts again.
        if (records != 0) {
            operators = 0;
            operations = 0;
            stacktop = stacktops[0];
            symtab *unit = unitscope();
            // The returned sp keeps what the run left on the stack, so later inputs see those
            // values.
            sp = machine(instructions, unit, stack[0] + 1, stack[0] + 1, sp, quads[0], 0, 0);
            cleanup(instructions);
            leavescopes(unit, variables[0], variables[0]->pushes);
        } else if (endofinputreached()) {
            endprocess = 1; // nothing more can be read: the run ends as at its end record
        }
        fflush(stdout);
        verbs += static_cast<double>(operators);
    }
    // Values still on the stack when the run ends are released down to the floor slot.
    for (; sp > stack[0]; --sp)
        dereferenceslot(sp);
    endinput(in);
}

void shutdown() {
    // Every thread must leave its wait before the joins below can return.
    endcoprocessors(); // every thread started, also those PARALLEL left idle
    for (int k = 1; k < started; k++) {
        pthread_join(threads[k], nullptr);
        sem_destroy(&coprocess[k]);
        sem_destroy(&mainprocess[k]);
    }
    // The thread attributes were initialized only when -c was given.
    if (smp)
        pthread_attr_destroy(&thread_attributes);
    if (!quiet) {
        if (opstime)
            timingreport();
        printf("\n%s\n", errors(999));
    }
    printf("\n");
    // Contexts are released before the processor arrays and the program area, and the elapsed time
    // is printed last.
    releasecontexts();
    releaseprocessors();
    free(instructions);
    spent();
}

// The command line, start-up, the read-translate-execute loop and shut-down.
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include "coprocessor.h"
#include "diagnostics.h"
#include "disass.h"
#include "exception.h"
#include "fill.h"
#include "globals.h"
#include "machine.h"
#include "mathroutines.h"
#include "symtab.h"

namespace {

bool quiet;
bool smp; // -c was given: coprocessor records, semaphores and threads are made
pthread_t *threads;
uint32_t *tids;
pthread_attr_t thread_attributes;
point *instructions; // the top-level program area

constexpr const char *usagetext[] = {
    " -h -v -vv -q -u ", "-c<arg> ", "-c ", "-th<arg> ", "-t -p -pp<arg> ", "-i{f,t,s} ", "\n\n", "Where:\n",
    "\t-h \tThis usage message\n", "\t-v \tPrint version information.\n",
    "\t-vv \tPrint version and other (possibly) interesting information.\n\n",
    "\t-q \tQuiet, non-interactive mode:\n", "\t\tno copyright notice, or any other text,\n",
    "\t\texcept error messages.\n\n", "\t-u \tUnconstrain the access to files in directories of higher\n",
    "\t\thierarchical position. Any file the user has permissions\n",
    "\t\tto read/write/append to will be accepted.\n\n", "\t-c<number of processors>\n",
    "\t-c \tfor automatic selection of <number of processors>\n", "\t\tUse SMP with <number of processors>.\n",
    "\t-th<threads per processor>\n", "\t\tSpecify number of threads per processor (SMP only)\n",
    "\t\tThe default is 4.\n\n", "\t-t \tPrint process timing information.\n",
    "\t-p \tPrint performance information.\n", "\t-pp<processor speed in MHz>\n",
    "\t\tPrint processor performance information.\n",
    "\t-i \tPrint summary of instruction timings when exiting\n\t\t(if not quiet).\n",
    "\t-if \tPrint full summary of instruction timings,\n\t\tincluding floating point performance, when exiting\n"
    "\t\t(if not quiet).\n",
    "\t-it \tPrint terse operations/S per instruction,\n\t\twhen exiting (if not quiet).\n",
    "\t-is \tPrint just the summary of average operation timings\n\t\twhen exiting (if not quiet).\n", "\n",
};

[[noreturn]] void usage(int status) {
    printf("Usage: %s", argsv[0]);
    for (const char *piece : usagetext)
        printf("%s", piece);
    exit(status);
}

[[noreturn]] void unrecognised(char c) {
    printf("Unrecognised option: ");
    printf("-");
    printf("%c\n\n", c);
    usage(1); // nothing was run
}

constexpr const char *TOOMANY = "Too many processors and threads for -c and -th options\n";

[[noreturn]] void refuse(const char *message) {
    printf("%s", message);
    exit(1);
}

[[noreturn]] void versiontexts(bool alsointernals) {
    char *banner = version();
    printf("%s", banner);
    free(banner);
    char *build = system_architecture();
    printf("\n Compiled on: %s\n\n\n", build);
    free(build);
    if (alsointernals)
        internals();
    exit(0);
}

// A decimal count right after an option letter; `c` is left on its last digit.
long count(const char *&c) {
    char *end;
    long n = strtol(c + 1, &end, 10);
    c = end - 1;
    return n;
}

int configuredprocessors() {
    long n = sysconf(_SC_NPROCESSORS_CONF);
    return n > 0 ? static_cast<int>(n) : 1;
}

// Acts on one option letter of an armed scan; returns whether the scan stays armed.
bool option(const char *&c) {
    switch (*c) {
    case 'h':
        usage(0);
    case 'v':
        versiontexts(c[1] == 'v');
    case 'q':
        quiet = true;
        return false;
    case 'u':
        constraindirectories = 0;
        return false;
    case 'c': {
        smp = true;
        long n = count(c);
        if (n < 0)
            refuse("The number of processors must be positive for -c option\n");
        if (n > MAXPROCESSORS)
            refuse(TOOMANY);
        processors = static_cast<int>(n);
        if (n != 0)
            return false;
        processors = configuredprocessors();
        return true;
    }
    case 't':
        if (c[1] == '\0') {
            timing = 1;
        } else if (c[1] == 'h') {
            ++c;
            long n = count(c);
            if (n <= 0)
                refuse("The number of threads must be given for -th option\n");
            if (n > MAXPROCESSORS)
                refuse(TOOMANY);
            thrds = static_cast<int32_t>(n);
        } else {
            unrecognised(c[1]);
        }
        return false;
    case 'p':
        if (c[1] == '\0') {
            performance = 1;
        } else if (c[1] == 'p') {
            processor_performance = 1;
            ++c;
            char *end;
            MHz = strtoll(c + 1, &end, 10);
            c = end - 1;
            if (MHz == 0)
                refuse("Processor speed must be given for -pp option\n");
        } else {
            unrecognised(c[1]);
        }
        return false;
    case 'i':
        opstime = 1;
        switch (c[1]) {
        case '\0':
            break;
        case 'f':
            flops = 1;
            ++c;
            break;
        case 's':
            just_summary = 1;
            ++c;
            break;
        case 't':
            terse_ops = flops = 1;
            ++c;
            break;
        default:
            unrecognised(c[1]);
        }
        return false;
    default:
        return true;
    }
}

// The last argument is scanned first, so an option that ends the process acts
// before any argument in front of it is looked at.
void scan(int argc, char **argv) {
    argsc = argc;
    argsv = argv;
    bool armed = false;
    for (int i = argc - 1; i >= 1; --i)
        for (const char *c = argv[i]; *c; ++c) {
            if (*c == '-')
                armed = true;
            else if (armed && strchr("hvqcutpi", *c))
                armed = option(c);
        }
    if (smp && static_cast<int64_t>(processors) * thrds + 1 > MAXPROCESSORS)
        refuse(TOOMANY);
}

double now() {
    timeval t;
    gettimeofday(&t, nullptr);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

void *startupstorage(size_t n, size_t size) {
    void *p = calloc(n, size);
    if (!p)
        exceptionjump(27);
    return p;
}

element *permanentblock() {
    element *b = newelements(1);
    header(b)->refcount = -1;
    return b;
}

void freepermanent(element *b) {
    header(b)->refcount = 1;
    releasefield(b);
}

void processorrecords() {
    if (!smp) {
        processors = thrds = started = 1;
        scalaricus = static_cast<element **>(startupstorage(1, sizeof(element *)));
    } else {
        processors = processors * thrds + 1;
        int n = processors;
        scalaricus = static_cast<element **>(startupstorage(n, sizeof(element *)));
        threads = static_cast<pthread_t *>(startupstorage(n, sizeof(pthread_t)));
        coprocess = static_cast<sem_t *>(startupstorage(n, sizeof(sem_t)));
        mainprocess = static_cast<sem_t *>(startupstorage(n, sizeof(sem_t)));
        pthread_attr_init(&thread_attributes);
        started = n;
        for (int k = 1; k < n; k++) {
            sem_init(&coprocess[k], 0, 0);
            sem_init(&mainprocess[k], 0, 0);
            scalaricus[k] = permanentblock();
        }
    }
    scalaricus[0] = permanentblock();
}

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

void measurememory() {
    double pages = static_cast<double>(sysconf(_SC_PHYS_PAGES));
    double pagesize = static_cast<double>(sysconf(_SC_PAGESIZE));
    physmem = pages * pagesize;
    if (physmem <= 0)
        physmem = 16777216.0;
}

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
        e->value.real = 1e-15;
    e->name = stringdup(name);
    reference(e->name); // one for the point, one handed to the table
    q.data_pointer = e;
    hashtab(table, e->name);
}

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
    from_coprocessor[0].opflops = from_coprocessor[0].totalflops = 0;
    for (int k = 1; k < processors; k++) {
        tids[k] = static_cast<uint32_t>(k);
        from_coprocessor[k] = cpustate{};
        from_coprocessor[k].collected = 1;
        if (pthread_create(&threads[k], &thread_attributes, vector_coprocessor_thread, &tids[k]) != 0) {
            processors = started = k;
            if (!quiet)
                printf(", Succeeded to start %d threads.", k);
            return;
        }
    }
}

void startup() {
    if (!quiet) {
        char *banner = version();
        printf("%s", banner);
        free(banner);
    }
    processorrecords();
    raiselimit(RLIMIT_DATA, maxdatamem);
    raiselimit(RLIMIT_STACK, maxstackmem);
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
    initinstrlens();
    for (int op = 1; op < OPCODES; op++)
        InstructionTiming[op] = opstat{};
    A_Problem = 0;
    if (!quiet)
        exception(0, nullptr, nullptr);
    MIN_PARALLEL = static_cast<uint32_t>(1001 * processors);
    if (processors > 1)
        startthreads();
    SEED_PRNGS(0, &prngs_seed, -1);
    verbs = 0;
}

void readingsignals() {
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGSEGV, signalexception);
    signal(SIGBUS, SIG_DFL);
}

void runningsignals() {
    signal(SIGINT, signalexception);
    signal(SIGQUIT, signalexception);
    signal(SIGBUS, signalexception);
    signal(SIGFPE, signalexception);
}

void mainloop() {
    point *sp = stack[0];
    while (!endprocess) {
        if (!quiet) {
            printf("\n\nOstrel [%ld]> ", static_cast<long>(sp - stack[0]));
            fflush(stdout);
        }
        readingsignals();
        int64_t records = fill(instructions, variables[0], quads[0], stdin, nullptr, 0);
        runningsignals();
        if (records != 0) {
            operators = 0;
            operations = 0;
            stacktop = stacktops[0];
            sp = machine(instructions, variables[0], stack[0] + 1, stack[0] + 1, sp, quads[0], 0, 0);
            cleanup(instructions);
        }
        fflush(stdout);
        verbs += static_cast<double>(operators);
    }
    for (; sp > stack[0]; --sp)
        dereferenceslot(sp);
}

void releasecontexts() {
    for (int k = 0; k < CONTEXTS; k++) {
        for (symtab *s = variables[k]; s; s = s->outer)
            hashwipe(s->table);
        releasefield(variables[k]);
        releasefield(memory[k]);
        for (int q : {QUAD_IO, QUAD_CT}) {
            element *e = elems(&quads[k][q]);
            header(e->name)->refcount = 1;
            releasefield(e->name);
            header(e)->refcount = 1;
            releasefield(e);
        }
        free(quads[k]);
        free(stack[k]);
    }
}

void releaseprocessors() {
    for (int k = 0; k < started; k++)
        if (scalaricus[k])
            freepermanent(scalaricus[k]);
    free(scalaricus);
    free(threads);
    free(coprocess);
    free(mainprocess);
    free(tids);
}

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

void shutdown() {
    endcoprocessors(); // every thread started, also those PARALLEL left idle
    for (int k = 1; k < started; k++) {
        pthread_join(threads[k], nullptr);
        sem_destroy(&coprocess[k]);
        sem_destroy(&mainprocess[k]);
    }
    if (smp)
        pthread_attr_destroy(&thread_attributes);
    if (!quiet) {
        if (opstime)
            timingreport();
        printf("\n%s\n", errors(999));
    }
    printf("\n");
    releasecontexts();
    releaseprocessors();
    free(instructions);
    spent();
}

} // namespace

int main(int argc, char **argv) {
    scan(argc, argv);
    // Storage that cannot be had before the first run has no input to abandon:
    // 27 has been reported, and the run ends here.
    if (sigsetjmp(error_jump, 1) != 0)
        return EXIT_FAILURE;
    startup();
    mainloop();
    shutdown();
    return 0;
}

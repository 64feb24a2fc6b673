// An allocation-failure injector, preloaded into the interpreter
// (LD_PRELOAD): it counts every call of malloc, calloc, realloc, the aligned
// allocators (the interpreter's operator new calls malloc) and anonymous mmap
// and mremap made from the first read of standard input on, and fails the
// one whose number FAILALLOC_AT gives (1 is the first), as a full heap would:
// null with ENOMEM, or MAP_FAILED. At exit it writes "<counted> <failed>
// <marked> <writes> <reads> <threads>" to the file that FAILALLOC_LOG names,
// so that a driver knows how many calls there were, whether the chosen one
// came, and how many had been counted when the program first opened a file
// named "failalloc-mark" (fopen or openat; -1: never). With FAILALLOC_PERSIST set, every call
// from the chosen one on fails, as a heap that stays full would.
//
// With FAILWRITE_AT set, it fails the Nth call of fputc, fputs, fprintf and
// fwrite on a stream other than the standard ones, as a full disk would:
// ENOSPC, and the stream's error flag set; <writes> counts those calls.
//
// With FAILREAD_AT set, it fails the Nth read of any stream, as a bad disk
// would: EIO, and the stream's error flag set. A read is a call of fread, or
// one of getc, getc_unlocked, fgetc and __uflow that has to refill the
// stream's buffer; <reads> counts them, from the first read of standard
// input on, which is the first read counted.
//
// With FAILTHREAD_AT set, the Nth call of pthread_create fails with EAGAIN,
// as it does when the system has no more threads to give; <threads> counts
// the calls from the start of the process.
//
// A thread's own allocations count from the start of its start routine: what
// the runtime allocates to start it is not the program's. Standard output is
// unbuffered, so that what a driver reads from one pipe for both output
// streams comes in the order it was written.
//
// With FAILALLOC_TRACE set, the stack of the failed call goes to standard
// error, for a look at a failure the driver found.
//
// Under AddressSanitizer the sanitizer's allocator is the next one in the
// search order, so its checks stay in force (ASAN_OPTIONS must then carry
// verify_asan_link_order=0).
#include <atomic>
#include <cstdarg>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using mallocfn = void *(*)(size_t);
using callocfn = void *(*)(size_t, size_t);
using reallocfn = void *(*)(void *, size_t);
using freefn = void (*)(void *);
using memalignfn = int (*)(void **, size_t, size_t);
using alignedfn = void *(*)(size_t, size_t);
using mmapfn = void *(*)(void *, size_t, int, int, int, off_t);
using mremapfn = void *(*)(void *, size_t, size_t, int, ...);
using uflowfn = int (*)(FILE *);
using fopenfn = FILE *(*)(const char *, const char *);
using openatfn = int (*)(int, const char *, int, ...);
using startfn = void *(*)(void *);
using fputcfn = int (*)(int, FILE *);
using fputsfn = int (*)(const char *, FILE *);
using fwritefn = size_t (*)(const void *, size_t, size_t, FILE *);
using freadfn = size_t (*)(void *, size_t, size_t, FILE *);
using createfn = int (*)(pthread_t *, const pthread_attr_t *, startfn, void *);

mallocfn nextmalloc;
callocfn nextcalloc;
reallocfn nextrealloc;
freefn nextfree;
memalignfn nextmemalign;
alignedfn nextaligned;
mmapfn nextmmap;
mremapfn nextmremap;
uflowfn nextuflow, nextgetc, nextgetcunlocked, nextfgetc;
fopenfn nextfopen;
openatfn nextopenat;
createfn nextcreate;
fputcfn nextfputc;
fputsfn nextfputs;
fwritefn nextfwrite;
freadfn nextfread;

std::atomic<bool> started;
std::atomic<long> counted;
std::atomic<bool> failed;
std::atomic<long> marked{-1};
std::atomic<long> writes;
std::atomic<long> reads;
std::atomic<long> creations;
long failat = -1, failwriteat = -1, failreadat = -1;
bool persistent;

// dlsym may allocate before the next allocator is known: from here.
alignas(std::max_align_t) char bootstrap[1 << 16];
std::atomic<size_t> bootstrapused;

bool inbootstrap(const void *p) { return p >= bootstrap && p < bootstrap + sizeof bootstrap; }

void *frombootstrap(size_t n) {
    n = (n + 15) & ~size_t{15};
    size_t at = bootstrapused.fetch_add(n);
    return at + n <= sizeof bootstrap ? bootstrap + at : nullptr;
}

std::atomic<int> resolving;

void resolve() {
    if (nextmalloc || resolving.exchange(1))
        return;
    nextcalloc = reinterpret_cast<callocfn>(dlsym(RTLD_NEXT, "calloc"));
    nextrealloc = reinterpret_cast<reallocfn>(dlsym(RTLD_NEXT, "realloc"));
    nextfree = reinterpret_cast<freefn>(dlsym(RTLD_NEXT, "free"));
    nextmemalign = reinterpret_cast<memalignfn>(dlsym(RTLD_NEXT, "posix_memalign"));
    nextaligned = reinterpret_cast<alignedfn>(dlsym(RTLD_NEXT, "aligned_alloc"));
    nextmmap = reinterpret_cast<mmapfn>(dlsym(RTLD_NEXT, "mmap"));
    nextmremap = reinterpret_cast<mremapfn>(dlsym(RTLD_NEXT, "mremap"));
    nextuflow = reinterpret_cast<uflowfn>(dlsym(RTLD_NEXT, "__uflow"));
    nextgetc = reinterpret_cast<uflowfn>(dlsym(RTLD_NEXT, "getc"));
    nextgetcunlocked = reinterpret_cast<uflowfn>(dlsym(RTLD_NEXT, "getc_unlocked"));
    nextfgetc = reinterpret_cast<uflowfn>(dlsym(RTLD_NEXT, "fgetc"));
    nextfopen = reinterpret_cast<fopenfn>(dlsym(RTLD_NEXT, "fopen"));
    nextopenat = reinterpret_cast<openatfn>(dlsym(RTLD_NEXT, "openat"));
    nextcreate = reinterpret_cast<createfn>(dlsym(RTLD_NEXT, "pthread_create"));
    nextfputc = reinterpret_cast<fputcfn>(dlsym(RTLD_NEXT, "fputc"));
    nextfputs = reinterpret_cast<fputsfn>(dlsym(RTLD_NEXT, "fputs"));
    nextfwrite = reinterpret_cast<fwritefn>(dlsym(RTLD_NEXT, "fwrite"));
    nextfread = reinterpret_cast<freadfn>(dlsym(RTLD_NEXT, "fread"));
    nextmalloc = reinterpret_cast<mallocfn>(dlsym(RTLD_NEXT, "malloc"));
}

// Set for the main thread, and in every other from its start routine on. Of
// the initial-exec model: finding it must not allocate.
__thread bool counting __attribute__((tls_model("initial-exec")));

// True when this call is the one to fail.
bool refuse() {
    if (!started.load(std::memory_order_relaxed) || !counting)
        return false;
    const long n = counted.fetch_add(1) + 1;
    if (failat < 1 || (persistent ? n < failat : n != failat))
        return false;
    failed = true;
    if (getenv("FAILALLOC_TRACE") && n == failat) {
        void *frames[32];
        backtrace_symbols_fd(frames, backtrace(frames, 32), 2);
    }
    errno = ENOMEM;
    return true;
}

// The environment is read here: the sanitizer's start-up allocates before it is set.
void begin(FILE *stream) {
    if (stream != stdin || started)
        return;
    if (const char *at = getenv("FAILALLOC_AT"))
        failat = atol(at);
    persistent = getenv("FAILALLOC_PERSIST") != nullptr;
    if (const char *at = getenv("FAILWRITE_AT"))
        failwriteat = atol(at);
    if (const char *at = getenv("FAILREAD_AT"))
        failreadat = atol(at);
    started = true;
}

// True when this read is the one to fail; the stream then fails as a bad disk
// makes it fail.
bool refuseread(FILE *stream) {
    if (!started || reads.fetch_add(1) + 1 != failreadat)
        return false;
    stream->_flags |= _IO_ERR_SEEN;
    errno = EIO;
    return true;
}

bool empty(const FILE *stream) { return stream->_IO_read_ptr >= stream->_IO_read_end; }

// A character read from a stream: one of standard input starts the count,
// and one that refills the buffer is a read.
int readthrough(const uflowfn &next, FILE *stream, bool refills) {
    resolve();
    begin(stream);
    return refills && refuseread(stream) ? EOF : next(stream);
}

// True when this write is the one to fail.
bool refusewrite(FILE *stream) {
    if (!started || stream == stdout || stream == stderr || writes.fetch_add(1) + 1 != failwriteat)
        return false;
    stream->_flags |= _IO_ERR_SEEN;
    errno = ENOSPC;
    return true;
}

struct start {
    startfn routine;
    void *argument;
};

void *startthread(void *given) {
    const start s = *static_cast<start *>(given);
    counting = true;
    free(given);
    return s.routine(s.argument);
}

struct report {
    report() {
        counting = true;
        setvbuf(stdout, nullptr, _IONBF, 0);
    }
    ~report() {
        const char *log = getenv("FAILALLOC_LOG");
        if (!log)
            return;
        char line[128]; // written past the stdio functions that are counted here
        const int n = snprintf(line, sizeof line, "%ld %d %ld %ld %ld %ld\n", counted.load(), failed.load() ? 1 : 0,
                               marked.load(), writes.load(), reads.load(), creations.load());
        const int fd = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            if (write(fd, line, static_cast<size_t>(n)) != n) {
                // the driver finds no count and says so
            }
            close(fd);
        }
    }
} reporter;

void *counted_malloc(size_t n) {
    resolve();
    if (!nextmalloc)
        return frombootstrap(n);
    return refuse() ? nullptr : nextmalloc(n);
}

void *counted_aligned(size_t align, size_t n) {
    resolve();
    return refuse() ? nullptr : nextaligned(align, n);
}

} // namespace

extern "C" {

void *malloc(size_t n) { return counted_malloc(n); }

void *calloc(size_t n, size_t size) {
    resolve();
    if (!nextcalloc) {
        void *p = frombootstrap(n * size);
        return p; // the bootstrap area is zero
    }
    return refuse() ? nullptr : nextcalloc(n, size);
}

void *realloc(void *p, size_t n) {
    resolve();
    if (inbootstrap(p)) { // never freed: copied out
        void *q = counted_malloc(n);
        if (q)
            __builtin_memcpy(q, p, n);
        return q;
    }
    return refuse() ? nullptr : nextrealloc(p, n);
}

void free(void *p) {
    if (!p || inbootstrap(p))
        return;
    resolve();
    nextfree(p);
}

int posix_memalign(void **out, size_t align, size_t n) {
    resolve();
    return refuse() ? ENOMEM : nextmemalign(out, align, n);
}

void *aligned_alloc(size_t align, size_t n) { return counted_aligned(align, n); }

void *mmap(void *addr, size_t n, int prot, int flags, int fd, off_t off) {
    resolve();
    if ((flags & MAP_ANONYMOUS) && refuse())
        return MAP_FAILED;
    return nextmmap(addr, n, prot, flags, fd, off);
}

void *mremap(void *old, size_t oldsize, size_t newsize, int flags, ...) {
    resolve();
    if (newsize > oldsize && refuse())
        return MAP_FAILED;
    return nextmremap(old, oldsize, newsize, flags);
}

int __uflow(FILE *stream) { return readthrough(nextuflow, stream, true); }
int getc(FILE *stream) { return readthrough(nextgetc, stream, empty(stream)); }
int getc_unlocked(FILE *stream) { return readthrough(nextgetcunlocked, stream, empty(stream)); }
int fgetc(FILE *stream) { return readthrough(nextfgetc, stream, empty(stream)); }

size_t fread(void *data, size_t size, size_t count, FILE *stream) {
    resolve();
    begin(stream);
    return refuseread(stream) ? 0 : nextfread(data, size, count, stream);
}

// The program opens the mark by its name (fopen) or in its directory (openat).
void notemark(const char *name) {
    const char *base = strrchr(name, '/');
    if (!strcmp(base ? base + 1 : name, "failalloc-mark") && marked < 0)
        marked = counted.load();
}

FILE *fopen(const char *name, const char *mode) {
    resolve();
    notemark(name);
    return nextfopen(name, mode);
}

int openat(int directory, const char *name, int flags, ...) {
    resolve();
    notemark(name);
    va_list rest;
    va_start(rest, flags);
    const auto mode = static_cast<mode_t>(flags & (O_CREAT | O_TMPFILE) ? va_arg(rest, int) : 0);
    va_end(rest);
    if (!nextopenat) // called while the next functions are still being found
        return static_cast<int>(syscall(SYS_openat, directory, name, flags, mode));
    return nextopenat(directory, name, flags, mode);
}

int fputc(int c, FILE *stream) {
    resolve();
    return refusewrite(stream) ? EOF : nextfputc(c, stream);
}

int fputs(const char *text, FILE *stream) {
    resolve();
    return refusewrite(stream) ? EOF : nextfputs(text, stream);
}

size_t fwrite(const void *data, size_t size, size_t count, FILE *stream) {
    resolve();
    return refusewrite(stream) ? 0 : nextfwrite(data, size, count, stream);
}

int fprintf(FILE *stream, const char *format, ...) {
    resolve();
    if (refusewrite(stream))
        return -1;
    va_list arguments;
    va_start(arguments, format);
    const int n = vfprintf(stream, format, arguments);
    va_end(arguments);
    return n;
}

int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, startfn routine, void *argument) {
    resolve();
    const char *at = getenv("FAILTHREAD_AT");
    if (creations.fetch_add(1) + 1 == (at ? atol(at) : -1))
        return EAGAIN;
    auto *s = static_cast<start *>(malloc(sizeof(start)));
    if (!s)
        return EAGAIN;
    *s = {routine, argument};
    return nextcreate(thread, attributes, startthread, s);
}

} // extern "C"

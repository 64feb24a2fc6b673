// The command line and the run it starts.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "coprocessor.h"
#include "diagnostics.h"
#include "exception.h"
#include "fill.h"
#include "globals.h"
#include "session.h"

namespace {

constexpr const char *usagetext[] = {
    " -h -v -vv -q -u ",
    "-c<arg> ",
    "-c ",
    "-th<arg> ",
    "-t -p -pp<arg> ",
    "-i{f,t,s} ",
    "\n\n",
    "Where:\n",
    "\t-h \tThis usage message\n",
    "\t-v \tPrint version information.\n",
    "\t-vv \tPrint version and other (possibly) interesting information.\n\n",
    "\t-q \tQuiet, non-interactive mode:\n",
    "\t\tno copyright notice, or any other text,\n",
    "\t\texcept error messages.\n\n",
    "\t-u \tUnconstrain the access to files in directories of higher\n",
    "\t\thierarchical position. Any file the user has permissions\n",
    "\t\tto read/write/append to will be accepted.\n\n",
    "\t-c<number of processors>\n",
    "\t-c \tfor automatic selection of <number of processors>\n",
    "\t\tUse SMP with <number of processors>.\n",
    "\t-th<threads per processor>\n",
    "\t\tSpecify number of threads per processor (SMP only)\n",
    "\t\tThe default is 1.\n\n",
    "\t-t \tPrint process timing information.\n",
    "\t-p \tPrint performance information.\n",
    "\t-pp<processor speed in MHz>\n",
    "\t\tPrint processor performance information.\n",
    "\t-i \tPrint summary of instruction timings when exiting\n\t\t(if not quiet).\n",
    "\t-if \tPrint full summary of instruction timings,\n\t\tincluding floating point performance, when exiting\n"
    "\t\t(if not quiet).\n",
    "\t-it \tPrint terse operations/S per instruction,\n\t\twhen exiting (if not quiet).\n",
    "\t-is \tPrint just the summary of average operation timings\n\t\twhen exiting (if not quiet).\n",
    "\n",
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
            MHz = count(c);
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

// Output that could not be written is no success: said once, on the other
// of the two streams, whichever way the process ends, and the exit status
// shows it.
bool written(FILE *stream) { return fflush(stream) == 0 && !ferror(stream); }

void checkoutput() {
    const bool out = written(stdout), err = written(stderr);
    if (out && err)
        return;
    if (!out) {
        fputs("\nError: the standard output could not be written.\n", stderr);
        fflush(stderr);
    }
    if (!err) {
        fputs("\nError: the standard error could not be written.\n", stdout);
        fflush(stdout);
    }
    _exit(EXIT_FAILURE);
}

// A standard stream the run was started without is opened on a device, so
// that no file the run opens takes its number and receives the stream's
// text: input then reads nothing, output fails as on a full device, which is
// said as any failed output is.
void openstandardstreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int opened = fd == STDIN_FILENO ? open("/dev/null", O_RDONLY) : open("/dev/full", O_WRONLY);
        if (opened < 0)
            opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    readingsignals(); // an interrupt from the start on is the session's, not the end of the process
    openstandardstreams();
    atexit(checkoutput);
    scan(argc, argv);
    // Storage that cannot be had before the first run has no input to abandon:
    // 27 has been reported, and the run ends here.
    return recoverypoint(
        [] {
            startup();
            mainloop(stdin);
            shutdown();
            return inputfailed() ? EXIT_FAILURE : 0;
        },
        [](const abandonedinput &) { return EXIT_FAILURE; });
}

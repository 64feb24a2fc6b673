// libFuzzer target: each input is the standard input of one quiet run of the
// interpreter, from start-up to shut-down, in the same process.
//
// The first byte chooses the processors (odd: -c3, even: none), the rest is
// the language text. File words work in a scratch directory with the default
// constrained names. Set OSTREL_FUZZ_VERBOSE to see what the runs print.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "coprocessor.h"
#include "exception.h"
#include "globals.h"
#include "session.h"

// The interpreter installs handlers of its own for faults; the sanitizers
// must see them instead. A refused allocation is the interpreter's 27.
extern "C" const char *__asan_default_options() {
    return "allow_user_segv_handler=0:allocator_may_return_null=1:detect_leaks=1";
}

namespace {

constexpr int HANDLED[] = {SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE};
constexpr int COPROCESSORS = 3;

std::filesystem::path scratch;

void settle() {
    char name[] = "/tmp/ostrel-fuzz-XXXXXX";
    if (!mkdtemp(name)) {
        perror("ostrel fuzz: scratch directory");
        exit(1);
    }
    scratch = name;
    // EDIT starts the editor the environment names: here one that ends at
    // once, so that an input saying EDIT does not wait for a terminal.
    setenv("EDITOR", "true", 1);
    if (!getenv("OSTREL_FUZZ_VERBOSE")) {
        // The sanitizers and libFuzzer write to descriptor 2, not through `stderr`.
        if (!freopen("/dev/null", "w", stdout) || !(stderr = fopen("/dev/null", "w")))
            exit(1);
    }
}

// The run works in the scratch directory; libFuzzer's own relative names
// (corpus, artifacts) are read and written in the directory it was started in.
void enterscratch() {
    std::error_code failed;
    std::filesystem::current_path(scratch, failed);
    if (failed)
        exit(1);
}

void leavescratch(const std::filesystem::path &home) {
    std::error_code ignored;
    std::filesystem::current_path(home, ignored);
    for (const auto &e : std::filesystem::directory_iterator(scratch, ignored))
        std::filesystem::remove_all(e.path(), ignored);
}

// The settings a fresh process has after scanning "-q" (and "-c3").
void settings(bool coprocessors) {
    quiet = true;
    smp = coprocessors;
    processors = coprocessors ? COPROCESSORS : 1;
    thrds = 1;
    constraindirectories = 1;
    endprocess = 0;
    violations = 0;
    stepping = 0;
}

void run(const uint8_t *text, size_t size) {
    FILE *in = fmemopen(const_cast<uint8_t *>(text), size, "r");
    if (!in)
        return;
    recoverypoint(
        [&] {
            startup();
            mainloop(in);
            shutdown();
            return 0;
        },
        [](const abandonedinput &) { return 0; });
    fclose(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool settled = (settle(), true);
    (void)settled;
    if (size == 0)
        return 0;
    struct sigaction kept[std::size(HANDLED)];
    for (size_t k = 0; k < std::size(HANDLED); k++)
        sigaction(HANDLED[k], nullptr, &kept[k]);
    settings(data[0] & 1);
    const std::filesystem::path home = std::filesystem::current_path();
    enterscratch();
    static uint8_t none;
    run(size > 1 ? data + 1 : &none, size - 1);
    leavescratch(home);
    for (size_t k = 0; k < std::size(HANDLED); k++)
        sigaction(HANDLED[k], &kept[k], nullptr);
    return 0;
}

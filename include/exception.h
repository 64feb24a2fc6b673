// Numbered errors and warnings, signals and the recovery point.
#pragma once

#include <atomic>
#include <csetjmp>
#include <csignal>

#include "ostrel.h"

// An input given up: thrown where an input is abandoned and caught at the
// recovery points (the top-level activation, the translator, start-up), so
// that every guard on the way out gives back what it holds.
struct abandonedinput {
    int code;              // -1, or the code of the signal taken: -1000 minus its number
    bool printing = false; // it left a value being printed
};
[[noreturn]] void abandon(int code = -1);

// A fault signal (SIGSEGV, SIGBUS, SIGFPE) that the running instruction raised
// cannot unwind: its handler jumps to the innermost recovery point, which then
// puts back, in one list, the state of the guards the jump skipped.
extern sigjmp_buf *faultlanding;
void resetafterfault();

// Runs `body` under a recovery point: an abandoned input, or a fault, ends it
// in `recover`, given the abandonment; either returns what the point returns.
template <class Body, class Recover> auto recoverypoint(Body body, Recover recover) {
    sigjmp_buf here;
    sigjmp_buf *const enclosing = faultlanding;
    if (const int code = sigsetjmp(here, 1)) {
        faultlanding = enclosing;
        resetafterfault();
        return recover(abandonedinput{code});
    }
    faultlanding = &here;
    try {
        auto result = body();
        faultlanding = enclosing;
        return result;
    } catch (abandonedinput &given) {
        faultlanding = enclosing;
        return recover(given);
    }
}

extern std::atomic<int> A_Problem;
extern std::atomic<int> stepping;
extern std::atomic<int> violations; // segmentation faults and bus errors caught
// Set while the recovery point gives up what an abandoned input held: no
// report abandons it then, so that the recovery never lands in itself.
extern bool recovering;
// Counts the routines running on this thread that give up what they made
// themselves when storage cannot be had (the scalar families): nostorage
// then reports and comes back with null, as on a coprocessor.
extern thread_local int softstorage;
struct softstoragescope {
    bool ended = false;
    softstoragescope() { softstorage++; }
    ~softstoragescope() { end(); }
    void end() {
        if (!ended)
            softstorage--;
        ended = true;
    }
};
// Set when the storage that could not be had was the C stack: the next 27
// this thread reports names the stack's limit, which a run may have set too
// low for its work (ulimit -s).
extern thread_local bool stackexhausted;
// Set while the rest of an abandoned unit is read: nothing it would report
// is printed.
extern bool reportsmuted;

const char *errors(int code);

// Errors met in a slice are not printed where they happen: a coprocessor
// always holds its reports, and the main thread holds its own while it tries
// work that a serial run may have to redo. The first report is kept; the
// main thread decides which one, if any, the input ends with.
struct heldreport {
    int code;           // 0: none
    point *instr;       // the instruction it names
    bool stack = false; // a 27 for the C stack (stackexhausted)
};
// Holds (or prints again) this thread's reports; either way forgets a held one.
void holdreports(bool on);
struct reportholding {
    reportholding() { holdreports(true); }
    ~reportholding() { holdreports(false); }
    reportholding(const reportholding &) = delete;
    reportholding &operator=(const reportholding &) = delete;
};
bool reportsheld();
// This thread's first held report since the last take, then none.
heldreport takeheldreport();
// Report a numbered error or warning; returns except for 999 and signal codes.
void exception(int code, point **sp, point *instr);
// Report an error of the text being translated, naming that text on the line
// after the message.
void exceptionnaming(int code, const char *text);
// Report with neither stack nor instruction, then abandon the input.
[[noreturn]] void exceptionjump(int code);
// Reports the error and abandons the input.
[[noreturn]] void abandoninput(int code, point **sp, point *instr);
// The handler of the caught signals: it notes the signal for the main thread,
// and reports and jumps at once only for a fault the instruction that ran raised.
void signalexception(int sig, siginfo_t *info, void *context);
void ignoresignal(int sig);
// The signals that end the run by their default action, as they always did:
// every one a process may be sent, or gets from a limit (SIGXCPU), that the
// run does not catch for itself. Their handler first undoes the writes under
// way (writesunderway), so that no half-written file is left, nor a
// temporary one beside the file it was to replace.
const sigset_t &endingset();
// Installs that handler for each of them that the run was not started with
// ignored (nohup): one ignored stays so.
void endingsignals();
// The signal noted and not yet taken, or 0.
extern std::atomic<int> pendingsignal;
inline bool signalpending() { return pendingsignal.load(std::memory_order_relaxed) != 0; }
// On the main thread, reports a noted signal as it is caught (an interrupt's
// notice, A_Problem) and abandons the input with its code; returns when none
// is noted. The run loop calls it at the start of each record, words that may
// run long (SLEEP, DEAL, the listing of a value) between their steps; a
// listing says that a value is being printed, which the notice shows.
void takesignal(bool printing = false);
inline void safepoint(bool printing = false) {
    if (signalpending()) [[unlikely]]
        takesignal(printing);
}
// A signal that comes once an input is over belongs to no run.
void forgetsignals();
// A call that may wait on a file for ever (the open of a pipe that nobody
// writes to, a read of one that stays silent) is ended by an interrupt or a
// quit as a long computation is: `call` returns false when the signal
// interrupted it (EINTR); it is called again unless a signal was noted, which
// is then taken (the input is abandoned). On the main thread, while a run's
// signals are caught; elsewhere `call` runs as it is.
bool beginwait();
void endwait(bool begun);
template <class Call> void waitonfile(Call call) {
    for (;;) {
        const bool begun = beginwait();
        const bool done = !(begun && signalpending()) && call();
        endwait(begun);
        if (done)
            return;
        if (begun)
            safepoint();
    }
}
// Errors (not warnings) the main thread has reported so far: a word that runs
// a file whole or not at all tells by it whether anything went wrong.
extern long errorsreported;
// Signal settings around the reading of an input, and around its run.
void readingsignals();
void runningsignals();

// Tracing and stepping: the trace line printed before a record runs, the step
// prompt at which language text runs on the inspected activation's stack, and
// TRACE, STEP and RUN, which switch them for one activation or for all.
#include <cstdio>

#include "disass.h"
#include "exception.h"
#include "fill.h"
#include "globals.h"
#include "machinewords.h"
#include "opcodenames.h"
#include "symtab.h"
#include "trace.h"

bool Trace;
bool Step;
bool watching;
int steplevel;

namespace {

void traceline(const activation &a, point *rec) {
    printf("\nTrace (%2d:%3ld)", a.level, static_cast<long>(rec - a.program + 1));
    if (!a.steplocal)
        printf(" [%2ld]", stackdepth(a));
    if (rec->rank == Rank::SCALAR) {
        dump(stdout, ":\t . SCALAR:\t\t", rec);
    } else if (rec->rank == Rank::FUNCTION) {
        dump(stdout, ":\t . FUNCTION:\t\t", rec);
    } else if (rec->rank < 0) {
        dump(stdout, ":\t", rec);
    } else {
        print(stdout, textform::source, ":\t . SPACE:\t\t", rec);
    }
    if (rec->rank == Rank::OPERATOR && (rec->opcode == Op::INPUT || rec->opcode == Op::QUOTEDIN))
        printf("\n-> ");
    fflush(stdout);
}

void dropunit(point *area) {
    cleanup(area);
    area[0] = point{};
}

// Runs one typed unit as a top-level input over the inspected activation's
// frame and working stack. Its level 0 stands one deeper than the inspected
// activation, so that its own nested inputs use areas of their own.
void inspect(activation &a, point *area) {
    symtab *caller = a.scope;
    const int64_t pushes = caller->pushes;
    symtab *unit = unitscope();
    const int outer = steplevel;
    steplevel = outer + a.level + 1;
    stepping = 0;
    calledheader = nullptr; // the unit runs no function body
    a.sp = machine(area, unit, a.frame, a.stackbottom, a.sp, a.quads, 0, a.cpu);
    stepping = 1;
    steplevel = outer;
    dropunit(area);
    a.scope = leavescopes(unit, caller, pushes);
}

// Reads and runs units from standard input until a newline (ENDPROCESS) or
// RUN or BREAK leaves the prompt; the record waiting then runs.
void stepprompt(activation &a) {
    while (stepping && !endprocess) {
        printf("\nInspect [%ld]: ", stackdepth(a));
        fflush(stdout);
        point *area = translationarea(a.level);
        readingsignals();
        const int64_t records = fill(area, a.scope, a.quads, stdin, nullptr, 2);
        runningsignals();
        if (records != 0 && stepping)
            inspect(a, area);
        else
            dropunit(area); // RUN typed: nothing of the unit runs
    }
    endprocess = 0; // an ENDPROCESS typed here ended the inspection only
}

} // namespace

void watch(activation &a, point *rec) {
    if ((a.tracelocal || Trace) && stepping)
        traceline(a, rec);
    if ((a.steplocal || Step) && stepping && !endprocess)
        stepprompt(a);
}

outcome traceword(activation &a, point *instr) {
    if (instr->modifier == Op::REST)
        Trace = true;
    a.tracelocal = true;
    watching = true;
    stepping = 1;
    return outcome::next;
}

outcome stepword(activation &a, point *instr) {
    if (instr->modifier == Op::REST)
        Trace = Step = true;
    a.tracelocal = a.steplocal = true;
    watching = true;
    stepping = 1;
    return outcome::next;
}

outcome runword(activation &a, point *instr) {
    if (instr->modifier == Op::REST)
        Trace = Step = false;
    a.tracelocal = a.steplocal = false;
    stepping = 0;
    return outcome::next;
}

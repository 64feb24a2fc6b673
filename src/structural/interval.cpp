// INTERVAL: index vectors, runs of numbers and characters, and hypercomplex
// grids, with the slice fill the coprocessors run for a large one.
#include <atomic>
#include <cmath>

#include "coprocessor.h"
#include "exception.h"
#include "globals.h"
#include "machinewords.h"
#include "opcodenames.h"
#include "scalar.h"
#include "structural.h"

namespace {

constexpr double LIMIT = 2147483647.0;
constexpr int AXES = 8;

// What INTERVAL makes, settled from the argument before anything changes.
struct intervalplan {
    int32_t kind = ET::INTEGER; // element type made
    int rank = 1;               // 1 for runs, 2 to 8 for grids
    uint32_t count = 0;
    uint16_t form = Form::NUMBER;             // of every element made
    int64_t istart = 0, istep = 0;            // integer intervals and character runs
    double start[AXES] = {}, step[AXES] = {}; // real intervals (axis 0) and grids
    uint32_t extent[AXES] = {};
};

// The call's argument and settings, for the checks and the reports.
struct call {
    point **sp;
    point *instr;
    int64_t io;
    double ct;
};

// ---- reading the argument --------------------------------------------------------

// An integer or real bound: integral when it is an integer or a real within
// #CT of one (absolute tolerance), below the integer limit.
struct bound {
    bool integral;
    int64_t i; // the integer, when integral
    double x;  // the value as a real
};

bound ofreal(const call &c, double x) {
    if (std::fabs(x) < LIMIT) {
        double f = std::floor(x);
        if (x - f <= c.ct)
            return {true, static_cast<int64_t>(f), x};
        double u = std::ceil(x);
        if (u - x <= c.ct)
            return {true, static_cast<int64_t>(u), x};
    }
    return {false, 0, x};
}

bound ofelement(const call &c, const element &e) {
    if (e.element_type == ET::INTEGER)
        return {true, e.value.integer, static_cast<double>(e.value.integer)};
    return ofreal(c, e.value.real);
}

bool hypercomplex(int32_t type) { return type == ET::COMPLEX || type == ET::QUATERNION || type == ET::OCTONION; }

int lastnonzero(const double z[AXES], int last) {
    for (int a = AXES - 1; a > last; a--)
        if (z[a] != 0)
            return a;
    return last;
}

// ---- integer and real intervals ------------------------------------------------

intervalplan integerinterval(const call &c, __int128 count, int64_t start, int64_t step) {
    if (count > MAXINT)
        abandoninput(146, c.sp, c.instr);
    intervalplan f;
    f.form = Form::CARTESIAN;
    f.count = static_cast<uint32_t>(count);
    f.istart = start;
    f.istep = step;
    return f;
}

// One number n: |n| integers from #IO, downward for a negative n.
intervalplan counted(const call &c, const bound &n) {
    if (!n.integral)
        abandoninput(153, c.sp, c.instr);
    __int128 v = n.i;
    return n.i < 0 ? integerinterval(c, -v, -c.io, -1) : integerinterval(c, v, c.io, 1);
}

intervalplan realinterval(const call &c, double count, double start, double step) {
    if (!(count <= LIMIT)) // NaN and infinite spans too
        abandoninput(146, c.sp, c.instr);
    intervalplan f;
    f.kind = ET::REAL;
    f.form = Form::CARTESIAN;
    f.count = static_cast<uint32_t>(count);
    f.start[0] = start;
    f.step[0] = step;
    return f;
}

// From and to, with an optional step: integers while all three are integral.
intervalplan run(const call &c, const bound &from, const bound &to, const bound *step) {
    if (from.integral && to.integral && (!step || step->integral)) {
        __int128 span = static_cast<__int128>(to.i) - from.i;
        if (!step)
            return integerinterval(c, (span < 0 ? -span : span) + 1, from.i, span < 0 ? -1 : 1);
        if (step->i == 0 || (span < 0) != (step->i < 0))
            abandoninput(158, c.sp, c.instr);
        __int128 q = span / step->i;
        return integerinterval(c, (q < 0 ? -q : q) + 1, from.i, step->i);
    }
    if (!step)
        return realinterval(c, std::fabs(std::trunc(to.x - from.x)) + 1, from.x, to.x < from.x ? -1.0 : 1.0);
    double s = step->x;
    if (from.x > to.x ? !(s < 0) : !(s > 0))
        abandoninput(158, c.sp, c.instr);
    return realinterval(c, std::fabs(std::trunc((to.x - from.x) / s)) + 1, from.x, s);
}

intervalplan numbers(const call &c, const point *p) {
    const element *e = elems(p);
    if (p->elements == 1)
        return counted(c, ofelement(c, e[0]));
    for (uint32_t i = 1; i < p->elements; i++) {
        if (hypercomplex(e[i].element_type))
            abandoninput(157, c.sp, c.instr);
        if (e[i].element_type != ET::INTEGER && e[i].element_type != ET::REAL)
            abandoninput(142, c.sp, c.instr);
    }
    bound step = p->elements == 3 ? ofelement(c, e[2]) : bound{};
    return run(c, ofelement(c, e[0]), ofelement(c, e[1]), p->elements == 3 ? &step : nullptr);
}

// ---- character runs --------------------------------------------------------------

intervalplan characters(const call &c, const point *p) {
    const element *e = elems(p);
    if (p->elements == 3)
        abandoninput(155, c.sp, c.instr);
    intervalplan f;
    f.kind = ET::ASCII;
    auto a = static_cast<unsigned char>(e[0].value.ascii);
    if (p->elements == 1) {
        if (a < 0x20)
            abandoninput(158, c.sp, c.instr);
        f.istart = 0x20;
        f.istep = 1;
        f.count = a - 0x1f;
        return f;
    }
    if ((p->flags & COMPLEXED) || e[1].element_type != ET::ASCII)
        abandoninput(156, c.sp, c.instr);
    auto b = static_cast<unsigned char>(e[1].value.ascii);
    f.istart = a;
    f.istep = b >= a ? 1 : -1;
    f.count = (b >= a ? b - a : a - b) + 1;
    return f;
}

// ---- grids -----------------------------------------------------------------------

int32_t gridkind(int rank) { return rank == 2 ? ET::COMPLEX : rank <= 4 ? ET::QUATERNION : ET::OCTONION; }

intervalplan grid(int rank, const double extent[AXES], uint16_t form) {
    intervalplan f;
    f.kind = gridkind(rank);
    f.rank = rank;
    f.form = form;
    uint64_t count = 1;
    for (int a = 0; a < rank; a++) {
        f.extent[a] = static_cast<uint32_t>(extent[a]);
        count *= f.extent[a];
    }
    f.count = static_cast<uint32_t>(count);
    return f;
}

double product(int rank, const double extent[AXES]) {
    double p = 1;
    for (int a = 0; a < rank; a++)
        p *= extent[a];
    return p;
}

// One hypercomplex number: an extent per component, counted from #IO.
intervalplan onenumber(const call &c, const element &e) {
    double z[AXES] = {};
    loadnumber(e, z);
    for (double &v : z) {
        if (!(std::fabs(v) < LIMIT))
            abandoninput(153, c.sp, c.instr);
        bound b = ofreal(c, v);
        if (b.integral)
            v = static_cast<double>(b.i);
    }
    int rank = lastnonzero(z, -1) + 1;
    if (rank <= 1)
        return counted(c, {true, static_cast<int64_t>(std::trunc(z[0])), z[0]});
    double extent[AXES] = {};
    for (int a = 0; a < rank; a++)
        extent[a] = std::fabs(std::trunc(z[a]));
    if (product(rank, extent) > LIMIT)
        abandoninput(146, c.sp, c.instr);
    intervalplan f = grid(rank, extent, e.form);
    for (int a = 0; a < rank; a++) {
        f.start[a] = static_cast<double>(z[a] < 0 ? -c.io : c.io);
        f.step[a] = z[a] < 0 ? -1.0 : 1.0;
    }
    return f;
}

// From and to, with an optional step, component by component; all imaginary
// parts 0 make it the interval of the real parts.
intervalplan ranged(const call &c, const point *p) {
    const element *e = elems(p);
    int n = static_cast<int>(p->elements);
    double z[3][AXES] = {};
    int last = 0;
    for (int i = 0; i < n; i++) {
        loadnumber(e[i], z[i]);
        last = lastnonzero(z[i], last);
    }
    if (last == 0) {
        bound step = ofreal(c, z[2][0]);
        return run(c, ofreal(c, z[0][0]), ofreal(c, z[1][0]), n == 3 ? &step : nullptr);
    }
    int rank = last + 1;
    const double *from = z[0], *to = z[1], *step = z[2];
    double extent[AXES] = {};
    for (int a = 0; a < rank; a++)
        extent[a] = std::fabs(std::trunc(n == 3 ? (to[a] - from[a]) / step[a] : to[a] - from[a])) + 1;
    double size = product(rank, extent);
    if (size > LIMIT)
        abandoninput(146, c.sp, c.instr);
    for (int a = 0; a < rank && n == 3; a++)
        if (from[a] > to[a] ? !(step[a] < 0) : !(step[a] > 0))
            abandoninput(158, c.sp, c.instr);
    if (std::isnan(size))
        abandoninput(146, c.sp, c.instr);
    intervalplan f = grid(rank, extent, Form::CARTESIAN);
    for (int a = 0; a < rank; a++) {
        f.start[a] = from[a];
        f.step[a] = n == 3 ? step[a] : to[a] < from[a] ? -1.0 : 1.0;
    }
    return f;
}

intervalplan grids(const call &c, const point *p) {
    const element *e = elems(p);
    if (p->elements == 1)
        return onenumber(c, e[0]);
    for (uint32_t i = 1; i < p->elements; i++)
        if (e[i].element_type != e[0].element_type)
            abandoninput(157, c.sp, c.instr);
    return ranged(c, p);
}

// Every check, before the argument changes.
intervalplan settle(const call &c, const point *p) {
    if (p->elements > 3 || (p->flags & STRUCTURED))
        abandoninput(154, c.sp, c.instr);
    switch (elems(p)[0].element_type) {
    case ET::ASCII:
        return characters(c, p);
    case ET::INTEGER:
    case ET::REAL:
        return numbers(c, p);
    case ET::COMPLEX:
    case ET::QUATERNION:
    case ET::OCTONION:
        return grids(c, p);
    default:
        abandoninput(142, c.sp, c.instr);
    }
}

// ---- filling ---------------------------------------------------------------------

// Writes every byte of an element of a run but its value's first eight, which
// the caller sets. Field by field: an element built aside and copied in goes
// through memory on every element.
inline element &putscalar(element &e, int32_t kind, uint16_t form) {
    e.element_type = kind;
    e.form = form;
    e.attributes = 0;
    e.name = nullptr;
    e.value.quaternion[1] = 0;
    e.value.quaternion[2] = 0;
    e.pad = 0;
    return e;
}

// Elements lo to hi of the value: every component is its start plus its axis
// index times its step, the same in whichever slice the element falls.
// False when an octonion's block could not be had (only on a coprocessor,
// where the slice then ends).
bool fillrange(const intervalplan &f, element *out, uint32_t lo, uint32_t hi, double &flopcount) {
    uint64_t end = static_cast<uint64_t>(hi) + 1;
    switch (f.kind) {
    case ET::ASCII: {
        int64_t v = f.istart + static_cast<int64_t>(lo) * f.istep;
        for (uint64_t i = lo; i < end; i++, v += f.istep) {
            element &e = putscalar(out[i], ET::ASCII, f.form);
            e.value.integer = 0;
            e.value.ascii = static_cast<char>(v);
        }
        return true;
    }
    case ET::INTEGER: {
        int64_t v = f.istart + static_cast<int64_t>(lo) * f.istep;
        for (uint64_t i = lo; i < end; i++, v += f.istep)
            putscalar(out[i], ET::INTEGER, f.form).value.integer = v;
        return true;
    }
    case ET::REAL: {
        // by multiplication for every element: sums drift, so a running sum
        // would make the values depend on where the slices begin
        for (uint64_t i = lo; i < end; i++)
            putscalar(out[i], ET::REAL, f.form).value.real = f.start[0] + static_cast<double>(i) * f.step[0];
        flopcount += static_cast<double>(end - lo);
        return true;
    }
    default:
        break;
    }
    element t{};
    t.element_type = f.kind;
    t.form = f.form;
    uint32_t at[AXES] = {};
    double z[AXES] = {};
    uint32_t rest = lo;
    // The last axis runs on without wrapping, so its extent is never needed.
    int last = f.rank - 1;
    for (int a = 0; a < f.rank; a++) {
        at[a] = a == last ? rest : f.extent[a] ? rest % f.extent[a] : 0;
        rest = a == last || !f.extent[a] ? 0 : rest / f.extent[a];
        z[a] = f.start[a] + at[a] * f.step[a];
    }
    for (uint64_t i = lo; i < end; i++) {
        switch (f.kind) {
        case ET::COMPLEX:
            t.value.complex_[0] = z[0];
            t.value.complex_[1] = z[1];
            break;
        case ET::QUATERNION:
            t.real = z[0];
            for (int a = 0; a < 3; a++)
                t.value.quaternion[a] = z[a + 1];
            break;
        default:
            t.value.octonion = static_cast<double *>(newblock(AXES * sizeof(double)));
            if (!t.value.octonion) {
                flopcount += static_cast<double>(i - lo) * f.rank;
                return false;
            }
            for (int a = 0; a < AXES; a++)
                t.value.octonion[a] = z[a];
            break;
        }
        out[i] = t;
        for (int a = 0; a < f.rank; a++) {
            bool wraps = ++at[a] >= f.extent[a] && a != last;
            if (wraps)
                at[a] = 0;
            z[a] = f.start[a] + at[a] * f.step[a];
            if (!wraps)
                break;
        }
    }
    flopcount += static_cast<double>(end - lo) * (f.kind == ET::COMPLEX ? 2 : f.rank);
    return true;
}

// ---- the parameter block of a shared job -------------------------------------------
// Four groups: starts, one unread, steps, extents. Kinds 4 to 7 lay each group
// out as an element record of six 8-byte slots (a quaternion's real part in
// the name slot); octonions have eight slots a group, one per component.

union slot {
    int64_t i;
    double x;
};

constexpr int GROUP_START = 0, GROUP_STEP = 2, GROUP_EXTENT = 3;

int slotof(int32_t kind, int group, int axis) {
    if (kind == ET::OCTONION)
        return 8 * group + axis;
    return 6 * group + (kind == ET::QUATERNION ? 1 : 2) + axis;
}

void *writeparams(const intervalplan &f) {
    int slots = f.kind == ET::OCTONION ? 32 : 24;
    auto *s = static_cast<slot *>(newblock(slots * sizeof(slot)));
    if (f.kind == ET::INTEGER) {
        s[slotof(f.kind, GROUP_START, 0)].i = f.istart;
        s[slotof(f.kind, GROUP_STEP, 0)].i = f.istep;
        return s;
    }
    int axes = f.kind == ET::REAL ? 1 : f.rank;
    for (int a = 0; a < axes; a++) {
        s[slotof(f.kind, GROUP_START, a)].x = f.start[a];
        s[slotof(f.kind, GROUP_STEP, a)].x = f.step[a];
        if (a + 1 < axes)
            s[slotof(f.kind, GROUP_EXTENT, a)].x = f.extent[a];
    }
    return s;
}

intervalplan readparams(const job &j) {
    const auto *s = static_cast<const slot *>(j.params);
    intervalplan f;
    f.kind = static_cast<int32_t>(j.element_type);
    f.form = j.form;
    f.count = j.elements;
    switch (f.kind) {
    case ET::INTEGER:
        f.istart = s[slotof(f.kind, GROUP_START, 0)].i;
        f.istep = s[slotof(f.kind, GROUP_STEP, 0)].i;
        return f;
    case ET::REAL:
        f.rank = 1;
        break;
    case ET::COMPLEX:
        f.rank = 2;
        break;
    case ET::QUATERNION:
        f.rank = j.rank == 3 ? 3 : 4;
        break;
    default:
        f.rank = j.rank;
        break;
    }
    for (int a = 0; a < f.rank; a++) {
        f.start[a] = s[slotof(f.kind, GROUP_START, a)].x;
        f.step[a] = s[slotof(f.kind, GROUP_STEP, a)].x;
        if (a + 1 < f.rank)
            f.extent[a] = static_cast<uint32_t>(static_cast<uint64_t>(s[slotof(f.kind, GROUP_EXTENT, a)].x));
    }
    return f;
}

// ---- the result ------------------------------------------------------------------

element integer(int64_t v) {
    element e{};
    e.element_type = ET::INTEGER;
    e.form = Form::NUMBER;
    e.value.integer = v;
    return e;
}

// The argument's place gets the new value; what the argument owned is given up.
void replace(point *p, const point &value) {
    dereferencepoint(p);
    *p = value;
}

// An empty argument gives the integer scalar 0.
void zero(point *p) {
    point r{};
    r.flags = ISSCALAR | HASINTEGER;
    r.elements = 1;
    element *block = newelements(1);
    block[0] = integer(0);
    r.data_pointer = block;
    replace(p, r);
}

// The argument's place gets the empty vector.
void makeempty(point *p) {
    point r = emptyvector();
    r.depth = 1;
    replace(p, r);
}

void post(point *target, const intervalplan &f, element *block, void *params, point *instr) {
    job &j = newjob(vec_interval, JOB_INTERVAL, target, f.count);
    j.element_type = f.kind;
    j.rank = f.rank; // the target's slot is the main thread's while the slices run
    j.form = f.form;
    j.params = params;
    j.result = block;
    j.claimable = f.kind != ET::OCTONION; // an octonion's block is allocated in the slice
    postjob(instr);
}

void make(point *p, intervalplan f, point *instr) {
    if (f.count == 0) {
        makeempty(p);
        return;
    }
    if (f.count == 1)
        f.form = Form::NUMBER;
    bool share = f.kind != ET::ASCII && splittest(f.count);
    if (share)
        wait_for_coprocessors(nullptr, 0);
    // everything is allocated while the argument is still whole; the fill
    // writes every element whole, so the block need not be cleared first,
    // but for octonions, whose fill may end early
    element *block =
        f.kind == ET::OCTONION ? newelements(f.count) : static_cast<element *>(newrawblock(f.count * sizeof(element)));
    const size_t mark = loose(block);
    element *shape = newelements(f.rank);
    loose(shape);
    void *params = share ? writeparams(f) : nullptr;
    stored(mark);
    for (int a = 0; a < f.rank; a++)
        shape[a] = integer(f.rank == 1 ? f.count : f.extent[a]);
    point r{};
    r.rank = f.rank;
    r.flags = (f.rank == 1 ? ISVECTOR : ISARRAY) | hasbit(f.kind) | (f.count == 1 ? ISONEELEMENT : 0);
    r.shape_pointer = shape;
    r.depth = 1;
    r.elements = f.count;
    r.first = 0;
    r.last = static_cast<int32_t>(f.count - 1);
    r.data_pointer = block;
    // Octonions need a block each, which may not be had: their fill is done
    // and collected before the value replaces the argument, so that a
    // failure leaves the argument and nothing half made. Other kinds cannot
    // fail, and their slices go on filling the value in its slot.
    bool octonions = f.kind == ET::OCTONION;
    if (!octonions)
        replace(p, r);
    uint32_t hi = f.count - 1;
    if (share) {
        post(octonions ? &r : p, f, block, params, instr);
        hi = UPPER(f.count, processors, 0);
    }
    if (!octonions) {
        fillrange(f, block, 0, hi, from_coprocessor[0].opflops);
        return;
    }
    bool filled = [&] {
        reportholding held;
        return fillrange(f, block, 0, hi, from_coprocessor[0].opflops);
    }();
    bool failed = false;
    if (share)
        collectwithouttarget(&failed);
    if (!filled || failed) {
        for (uint32_t i = 0; i < f.count; i++)
            if (block[i].element_type == ET::OCTONION)
                releasefield(block[i].value.octonion);
        releasefield(block);
        releasefield(shape);
        exceptionjump(27);
    }
    replace(p, r);
}

} // namespace

void interval(point **sp, point *instr, point *quadblock) {
    cpustate &cpu = from_coprocessor[0];
    cpu.opflops = 0;
    call c{sp, instr, readorigin(quadblock), readtolerance(quadblock)};
    point *p = *sp;
    // A shared job may still be writing (or be about to free) the argument's block.
    if (processors > 1 && to_coprocessors.target == p)
        wait_for_coprocessors(nullptr, 0);
    if ((p->flags & ISEMPTY) || p->elements == 0)
        zero(p);
    else
        make(p, settle(c, p), instr);
    flopos = cpu.opflops;
    cpu.totalflops += cpu.opflops;
    operations += p->elements;
}

outcome intervalword(activation &a, point *instr) {
    interval(&a.sp, instr, a.quads);
    return outcome::next;
}

void vec_interval(int k) {
    const job &j = to_coprocessors;
    cpustate &cpu = from_coprocessor[k];
    uint32_t n = j.elements;
    uint32_t lo = LOWER(n, processors, k), hi = UPPER(n, processors, k);
    cpu.typeflags = 0;
    if (n && lo < n && lo <= hi) {
        if (!fillrange(readparams(j), j.result, lo, hi, cpu.opflops))
            cpu.failed = 1;
        cpu.typeflags = hasbit(static_cast<int32_t>(j.element_type));
    }
    cpu.totalflops += cpu.opflops;
    std::atomic_ref<double>(InstructionTiming[Op::INTERVAL].fpops).fetch_add(cpu.opflops);
}

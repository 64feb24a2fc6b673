// MASK: a stencil. For every position of the data, a window of the mask's
// shape (each mask element times the data element at its offset around the
// position) goes to a monadic user function, whose result is the result
// element there. Positions outside the data read 0, or wrap around (WRAP),
// or mirror at the edge without repeating it (REFLECT).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "wordtable.h"
#include "coprocessor.h"
#include "dyadic.h"
#include "exception.h"
#include "globals.h"
#include "machine.h"
#include "machinewords.h"
#include "mathroutines.h"
#include "scalar.h"
#include "structural.h"

namespace {

constexpr int BYMULTIPLY = -1; // the pair is computed by MULTIPLY

// One dimension of the data, with the mask's half width along it.
struct dimension {
    int64_t extent;
    int64_t half;
    int64_t stride; // of the data along it: the product of the lower extents
    int64_t at;     // the position's index, from 0
    int64_t offset; // the window element's offset
};

struct stencil {
    activation *a;
    point *instr;
    point data;  // stays on the stack below the window
    point shape; // the mask
    dimension *dims;
    double flops;
};

int64_t extentof(const point &p, int32_t i) { return p.shape_pointer[i].value.integer; }

// The checks before anything is taken off the stack: 0 or the error.
int refusal(const point &f, const point &m, const point &d) {
    if (f.rank != Rank::FUNCTION)
        return 986;
    if (f.arguments != 1)
        return 987;
    if (m.rank != d.rank)
        return 985;
    if (m.rank < 0)
        return 994; // records have no elements to window
    for (int32_t i = m.rank; i-- > 0;) {
        const int64_t e = extentof(m, i);
        if (e % 2 == 0)
            return 984;
        if (e > extentof(d, i) + 1)
            return 983;
    }
    return 0;
}

// ---- the window elements ---------------------------------------------------------------

bool unsetcharacter(unsigned char c) { return c <= ' '; }

double truth(double v) { return std::clamp(v, 0.0, 1.0); } // NaN stays NaN, and is not above 0.5

// A character element kept, or a blank in its place.
void characterresult(element &out, const element &c, bool keep) {
    out = c;
    out.attributes &= WITHOUTNAMED;
    out.name = nullptr;
    if (!keep) {
        out.value = {};
        out.value.ascii = ' ';
    }
}

// A character on either side: the character where the other side says so.
int characterpair(element &out, const element &m, const element &d) {
    const int32_t tm = m.element_type, td = d.element_type;
    if (tm == ET::ASCII && td == ET::ASCII)
        characterresult(out, d, !unsetcharacter(static_cast<unsigned char>(m.value.ascii)));
    else if (tm == ET::ASCII && td == ET::INTEGER)
        characterresult(out, m, d.value.integer != 0);
    else if (tm == ET::ASCII && td == ET::REAL)
        characterresult(out, m, truth(d.value.real) > 0.5);
    else if (tm == ET::INTEGER)
        characterresult(out, d, m.value.integer != 0);
    else if (tm == ET::REAL)
        characterresult(out, d, truth(m.value.real) > 0.5);
    else
        return 994;
    return 0;
}

bool zeromask(const element &m) {
    switch (m.element_type) {
    case ET::INTEGER:
        return m.value.integer == 0;
    case ET::REAL:
        return m.value.real == 0;
    case ET::COMPLEX:
        return m.value.complex_[0] == 0 && m.value.complex_[1] == 0;
    default:
        return false; // quaternions and octonions are always multiplied
    }
}

// The product d·m of two numbers of the given component counts (one of
// them 1, or complex and quaternion, or two quaternions), into c.
double numbertimes(const double d[8], int nd, const double m[8], int nm, double c[8]) {
    if (nd == 1 || nm == 1) { // a number scales every component in its place
        const double k = nd == 1 ? d[0] : m[0];
        const double *v = nd == 1 ? m : d;
        const int n = std::max(nd, nm);
        for (int i = 0; i < n; i++)
            c[i] = nd == 1 ? k * v[i] : v[i] * k;
        return n == 1 ? 0 : n;
    }
    if (nd == 2 && nm == 2)
        return complexproduct(d, m, c);
    if (nd == 2)
        hyperproduct<2, 4>(d, m, c);
    else if (nm == 2)
        hyperproduct<4, 2>(d, m, c);
    else
        hyperproduct<4, 4>(d, m, c);
    return nd == 4 && nm == 4 ? 28 : 12;
}

// Two numbers: the product's type (the wider one), an integer product kept
// within 2147483647 in magnitude, a zero mask element giving the zero.
int numberpair(element &out, const element &m, const element &d, double &flopcount) {
    const int32_t tm = m.element_type, td = d.element_type;
    if (tm == ET::OCTONION && td > ET::REAL)
        return 994;
    if ((tm == ET::COMPLEX || tm == ET::QUATERNION) && td == ET::OCTONION)
        return BYMULTIPLY;
    const int32_t type = std::max(tm, td);
    // the form of the operand of the product's type, the data's first, as products keep it
    const element &source = td == type ? d : m;
    out = element{};
    out.element_type = ET::INTEGER; // a whole element until the product is in it
    out.form = type <= ET::REAL ? Form::NUMBER : source.form;
    out.attributes = source.attributes & WITHOUTRPREFIX;
    double c[8] = {};
    if (type == ET::INTEGER) {
        deliverinteger(out, static_cast<double>(d.value.integer) * static_cast<double>(m.value.integer));
        return 0;
    }
    if (!zeromask(m)) {
        double dv[8], mv[8];
        const int nd = loadnumber(d, dv), nm = loadnumber(m, mv);
        flopcount += numbertimes(dv, nd, mv, nm, c);
    }
    storenumber(out, type, c);
    return 0;
}

// The window element m·d of a mask element over a data element, or the
// error; BYMULTIPLY for the pairs with a nested side, and the hypercomplex
// pairs MULTIPLY computes.
int windowpair(element &out, const element &m, const element &d, double &flopcount) {
    const int32_t tm = m.element_type, td = d.element_type;
    auto usable = [](int32_t t) { return t >= ET::SUBARRAY && t <= ET::OCTONION && t != ET::UNICODE; };
    if (!usable(tm) || !usable(td))
        return 994;
    if (tm == ET::SUBARRAY || td == ET::SUBARRAY)
        return tm == ET::ASCII ? 994 : BYMULTIPLY; // a character mask over a nested element is refused
    if (tm == ET::ASCII || td == ET::ASCII)
        return characterpair(out, m, d);
    return numberpair(out, m, d, flopcount);
}

// ---- the windows -----------------------------------------------------------------------

// The two points of a product in progress above the window slot are given
// up when the input is abandoned inside MULTIPLY.
void guardedmultiply(point *base, point *instr, point *quadblock) {
    try {
        point *sp = base + 1;
        multiply(&sp, instr, quadblock, 0);
    } catch (...) {
        for (point *s = base; s <= base + 1; s++) {
            dereferencepoint(s);
            *s = point{};
        }
        throw;
    }
    if (processors > 1)
        wait_for_coprocessors(nullptr, 0); // the product is taken over: its flags must be final
    base[1] = point{};                     // what MULTIPLY left there belongs to its result
}

// The product of a nested pair by MULTIPLY on two points above the working
// slot w (left: the data element, right: the mask element).
element multiplied(stencil &s, point *w, const element &m, const element &d) {
    if (w + 2 > stacktop)
        abandoninput(806, &s.a->sp, s.instr);
    // The operands above the stack are loose until their product is an element.
    w[1] = elementpoint(d);
    const size_t mark = loose(w + 1, droppoint);
    w[2] = elementpoint(m);
    loose(w + 2, droppoint);
    guardedmultiply(w + 1, s.instr, s.a->quads);
    const element result = elementof(w[1]);
    stored(mark);
    return result;
}

// The data element under window element j, or null outside the data when
// nothing stands in for it.
const element *neighbour(const stencil &s) {
    const uint16_t padding = s.instr->modifier;
    int64_t linear = 0;
    for (int32_t i = 0; i < s.data.rank; i++) {
        const dimension &d = s.dims[i];
        int64_t x = d.at + d.offset;
        if (x < 0 || x >= d.extent) {
            if (padding == Op::WRAP)
                x += x < 0 ? d.extent : -d.extent;
            else if (padding == Op::REFLECT)
                x = x < 0 ? -x : 2 * d.extent - x - 2;
            else
                return nullptr;
        }
        linear += x * d.stride;
    }
    return &elems(&s.data)[linear];
}

// Advances the offsets like an odometer, the first dimension fastest.
void nextoffset(stencil &s) {
    for (int32_t i = 0; i < s.data.rank; i++) {
        dimension &d = s.dims[i];
        if (++d.offset <= d.half)
            return;
        d.offset = -d.half;
    }
}

// Builds the window around the current position into w. While it is built
// it is held, so that an error in it gives it up.
void buildwindow(stencil &s, point *w) {
    const uint32_t k = s.shape.elements;
    element *block = freshresults(k);
    point window = s.shape;
    reference(window.shape_pointer);
    window.data_pointer = block;
    point holder = window;
    holder.flags |= OWNINGPARTS;
    holdpoint(holder);
    for (int32_t i = 0; i < s.data.rank; i++)
        s.dims[i].offset = -s.dims[i].half;
    operations += k;
    const element *masks = elems(&s.shape);
    uint32_t types = 0;
    for (uint32_t j = 0; j < k; j++, nextoffset(s)) {
        element &out = block[j];
        const element *d = neighbour(s);
        if (!d) {
            out.form = Form::NUMBER; // the integer 0
        } else if (int code = windowpair(out, masks[j], *d, s.flops)) {
            if (code != BYMULTIPLY)
                abandoninput(code, &s.a->sp, s.instr);
            out = multiplied(s, w, masks[j], *d);
        }
        types |= elementflags(out);
    }
    unholdpoint(); // the window's own now
    window.flags &= ~(COMPLEXED | HASFILE | HASTYPES | STRUCTURED | ISSTRUCTURE);
    window.flags |= types;
    if (k > 1) {
        window.flags &= ~(ISSCALAR | ISONEELEMENT);
        window.flags |= complexed(types, k);
    }
    window.depth = depthof(window.rank, block, k);
    *w = window;
}

// The positions' indexes, the first dimension fastest.
void nextposition(stencil &s) {
    for (int32_t i = 0; i < s.data.rank; i++) {
        dimension &d = s.dims[i];
        if (++d.at < d.extent)
            return;
        d.at = 0;
    }
}

void setdimensions(stencil &s) {
    int64_t stride = 1;
    for (int32_t i = 0; i < s.data.rank; i++) {
        dimension &d = s.dims[i];
        d.extent = extentof(s.data, i);
        d.half = (extentof(s.shape, i) - 1) / 2;
        d.stride = stride;
        d.at = 0;
        stride *= d.extent;
    }
}

} // namespace

point *mask(activation &a, const point &f, point *slot, point *instr) {
    stencil s{&a, instr, slot[-1], *slot, nullptr, 0};
    *slot = point{};
    const size_t mark = holdpoint(s.shape); // consumed: given up at the end
    const int32_t rank = std::max(s.data.rank, 1);
    s.dims = static_cast<dimension *>(newblock(static_cast<size_t>(rank) * sizeof(dimension)));
    holdblock(s.dims);
    setdimensions(s);
    const uint32_t n = s.data.elements;
    element *results = n ? freshresults(n) : nullptr;
    point block{};
    block.rank = 1;
    block.elements = n;
    holdresults(block, results);
    gathering g{results, slot};
    for (uint32_t p = 0; p < n; p++, nextposition(s)) {
        a.sp = g.w - 1; // the working slot is empty until the window is in it
        buildwindow(s, g.w);
        gather(a, f, g, p, instr);
    }
    unholdpoint(); // the results are the result value's
    releaseheld(mark);
    operations += n;
    flopos = s.flops;
    from_coprocessor[0].totalflops += s.flops;
    point result = s.data;
    reference(result.shape_pointer);
    result.data_pointer = results;
    settleresults(result, g);
    *g.w = result;
    a.sp = g.w;
    return g.w;
}

outcome maskword(activation &a, point *instr) {
    if (int code = refusal(*a.sp, a.sp[-1], a.sp[-2])) {
        return refuse(a, code, instr);
    }
    const point f = *a.sp;
    *a.sp = point{};
    a.sp--;
    const size_t mark = holdpoint(f);
    a.sp = mask(a, f, a.sp, instr);
    releaseheld(mark);
    return rightword(a, instr); // the result takes the data's place
}

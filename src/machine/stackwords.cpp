// Stack words: they rearrange, count, mark and collect the points of the
// running activation's working stack, never a point below its bottom.
#include <algorithm>

#include "arraywords.h"
#include "exception.h"
#include "globals.h"
#include "machinewords.h"
#include "opcodenames.h"

namespace {

bool ismark(const point *p) { return p->rank == Rank::OPERATOR && p->opcode == Op::MARK; }

// The topmost mark of the working stack, or null.
point *topmark(const activation &a) {
    for (point *p = a.sp; p >= a.stackbottom; --p)
        if (ismark(p))
            return p;
    return nullptr;
}

bool collectedwhole(const point *p) { return p->rank != Rank::SCALAR || !p->data_pointer; }

// The element a collected point gives to the vector, into the block made for
// it when it goes whole; the point is used up. A scalar gives its element as
// an array holds it: a plain element without its NAMED name, a file element
// with the name that tells its last holder.
element collected(point *p, point *held) {
    element e{};
    if (!collectedwhole(p)) {
        takeelement(&e, elems(p)[0], true);
        dereferenceslot(p);
    } else {
        *held = *p; // its references move along
        if (localaddress(held))
            held->data_pointer = nullptr; // the vector may outlive the frame
        e.element_type = ET::SUBARRAY;
        e.value.subarray = held;
    }
    *p = point{};
    return e;
}

// The depth of the vector the n points from `low` up would make.
int32_t collecteddepth(const point *low, uint32_t n) {
    int32_t depth = 1;
    for (uint32_t i = 0; i < n; i++)
        depth = std::max(depth, heldepth(low[i]));
    return depth;
}

// The n points from `low` up become one vector, stored at `low`. Its storage,
// and the blocks that points going whole move into, are had before any point
// moves; until the vector is made, what it holds so far is loose.
point collectvector(point *low, uint32_t n) {
    point v{};
    v.rank = 1;
    v.elements = n;
    v.shape_pointer = newshape(1);
    v.shape_pointer[0].value.integer = n;
    v.depth = static_cast<int16_t>(collecteddepth(low, n));
    const size_t mark = loose(v.shape_pointer);
    element *data = newelements(n);
    loose(data, dropcells);
    for (uint32_t i = 0; i < n; i++)
        if (collectedwhole(low + i)) {
            data[i].value.subarray = static_cast<point *>(newblock(sizeof(point)));
            data[i].element_type = ET::SUBARRAY;
        }
    uint32_t probable = 0;
    for (uint32_t i = 0; i < n; i++) {
        point *p = low + i;
        probable |= p->flags & ISPROBABLE;
        data[i] = collected(p, data[i].value.subarray);
    }
    stored(mark);
    // the kinds of the elements as collected: a point collected whole is
    // nested, whatever it holds
    v.flags = ISVECTOR | probable | contentflags(data, n);
    v.data_pointer = data;
    return v;
}

} // namespace

point emptyvector() {
    point p{};
    p.rank = 1;
    p.flags = ISVECTOR | ISEMPTY;
    p.shape_pointer = newshape(1);
    return p;
}

point integerscalar(int64_t v) {
    point p = newscalar(ET::INTEGER, Form::NUMBER, HASINTEGER);
    elems(&p)->value.integer = v;
    return p;
}

bool pushpoint(activation &a, const point &p, point *instr) {
    if (a.sp >= stacktop) {
        exception(806, &a.sp, instr);
        point dropped = p;
        dereferenceslot(&dropped);
        return false;
    }
    *++a.sp = p;
    return true;
}

outcome clearword(activation &a, point *) {
    while (stackdepth(a) > 0)
        discard(a);
    return outcome::next;
}

outcome discardword(activation &a, point *) {
    if (stackdepth(a) > 0)
        discard(a);
    return outcome::next;
}

outcome rightword(activation &a, point *) {
    if (stackdepth(a) >= 2) {
        dereferenceslot(a.sp - 1);
        a.sp[-1] = *a.sp;
        *a.sp-- = point{};
    }
    return outcome::next;
}

outcome swapword(activation &a, point *) {
    if (stackdepth(a) >= 2) {
        point t = a.sp[-1];
        a.sp[-1] = *a.sp;
        *a.sp = t;
    }
    return outcome::next;
}

outcome markword(activation &a, point *instr) { return pushcopy(a, instr, instr) ? outcome::next : outcome::error; }

outcome duplicateword(activation &a, point *instr) { return pushcopy(a, a.sp, instr) ? outcome::next : outcome::error; }

outcome countstackword(activation &a, point *instr) {
    return pushpoint(a, integerscalar(stackdepth(a)), instr) ? outcome::next : outcome::error;
}

outcome counttomarkword(activation &a, point *instr) {
    point *mark = topmark(a);
    long n = mark ? a.sp - mark : stackdepth(a);
    return pushpoint(a, integerscalar(n), instr) ? outcome::next : outcome::error;
}

outcome cleartomarkword(activation &a, point *) {
    while (stackdepth(a) > 0 && !ismark(a.sp))
        discard(a);
    return outcome::next;
}

outcome collectword(activation &a, point *instr) {
    point *mark = topmark(a);
    if (!mark && instr->modifier == Op::MARK) {
        return refuse(a, 201, instr);
    }
    point *low = mark ? mark + 1 : a.stackbottom;
    auto n = static_cast<uint32_t>(a.sp - low + 1);
    point *result = mark ? mark : low;
    if (n == 0 && !mark) {
        if (a.sp >= stacktop) {
            return refuse(a, 806, instr);
        }
        *++a.sp = emptyvector();
        return outcome::next;
    }
    if (n >= 2 && collecteddepth(low, n) > MAXDEPTH) {
        return refuse(a, TOODEEP, instr);
    }
    if (mark)
        dereferenceslot(mark);
    if (n == 0)
        *result = emptyvector();
    else if (n == 1)
        *result = *low; // the single point itself, moved down over the mark
    else
        *result = collectvector(low, n);
    for (point *p = result + 1; p <= a.sp; ++p)
        *p = point{};
    a.sp = result;
    return outcome::next;
}

// DIP and DEEP: the function on top runs on the stack below the second point,
// which is set aside and pushed back afterwards.
outcome dipword(activation &a, point *instr) {
    point x = a.sp[-1];
    a.sp[-1] = *a.sp;
    *a.sp-- = point{};
    const size_t mark = holdpoint(x);
    if (a.sp->rank != Rank::FUNCTION) {
        exception(995, &a.sp, instr);
        releaseheld(mark);
        return outcome::error;
    }
    if (callfunction(a, instr) == outcome::error) {
        releaseheld(mark);
        return outcome::error;
    }
    return pushpoint(a, unholdpoint(), instr) ? outcome::next : outcome::error;
}

// The held-values registry: what words hold while a nested activation runs,
// and the changes they have under way, released or undone when the input is
// abandoned.
#include <cstdio>
#include <stdio_ext.h>
#include <vector>

#include "files.h"
#include "machine.h"
#include "withroom.h"

namespace {

struct heldvalue {
    void *block; // or null for a point
    point value;
    FILE *stream;             // a stream to close, when not null
    temporaryfile *temporary; // a temporary file to drop, when not null
    appendfile *append;       // an append to cut back, when not null
};

// What the stream buffers is the abandoned word's: it goes unwritten.
void closeabandoned(FILE *stream) {
    __fpurge(stream);
    fclose(stream);
}
std::vector<heldvalue> held = withroom<heldvalue>();

// Changes words have under way (holdundo).
struct undoentry {
    point *(*undo)(void *, point *);
    void *state;
};
std::vector<undoentry> undos = withroom<undoentry>();

size_t hold(const heldvalue &h) {
    held.push_back(h);
    keeproom(held);
    return held.size() - 1;
}

} // namespace

size_t holdmark() { return held.size(); }

size_t holdblock(void *block) { return hold({block, point{}, nullptr, nullptr, nullptr}); }

size_t holdpoint(const point &p) { return hold({nullptr, p, nullptr, nullptr, nullptr}); }

size_t holdfile(FILE *stream, temporaryfile *temporary) { return hold({nullptr, point{}, stream, temporary, nullptr}); }

size_t holdappend(appendfile *append) { return hold({nullptr, point{}, nullptr, nullptr, append}); }

FILE *unholdfile(size_t mark) {
    FILE *stream = held[mark].stream;
    held[mark].stream = nullptr;
    held[mark].temporary = nullptr;
    held[mark].append = nullptr;
    releaseheld(mark);
    return stream;
}

// Each value leaves the list before it is released, so that a release that
// fails can never meet it again.
void releaseheld(size_t mark) {
    while (held.size() > mark) {
        heldvalue h = held.back();
        held.pop_back();
        if (h.stream)
            closeabandoned(h.stream);
        if (h.append)
            endappend(h.append, true);
        if (h.temporary)
            droptemporary(h.temporary);
        if (h.block)
            release(h.block);
        else
            dereferenceslot(&h.value);
    }
}

size_t holdundo(point *(*undo)(void *, point *), void *state) {
    undos.push_back({undo, state});
    keeproom(undos);
    return undos.size() - 1;
}

void *unholdundo(size_t mark) {
    void *state = undos[mark].state;
    undos.resize(mark);
    return state;
}

point unholdpoint() {
    const point p = held.back().value;
    held.pop_back();
    return p;
}

size_t undomark() { return undos.size(); }

// Innermost first, each on the stack as the one before left it.
point *undoabandoned(size_t mark, point *top) {
    while (undos.size() > mark) {
        const undoentry u = undos.back();
        undos.pop_back();
        top = u.undo(u.state, top);
    }
    return top;
}

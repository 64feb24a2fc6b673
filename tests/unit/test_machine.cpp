// The virtual machine on instruction sequences built by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "capture.h"
#include "coprocessor.h"
#include "coprocessorthreads.h"
#include "exception.h"
#include "globals.h"
#include "machine.h"
#include "wordtable.h"
#include "symtab.h"

namespace {

// A scalar point holding one INTEGER element of form NUMBER; every other field stays zero from
// point{}.
point integer(int64_t v) {
    point p{};
    p.flags = ISSCALAR | HASINTEGER;
    p.elements = 1;
    element *e = newelements(1);
    e->element_type = ET::INTEGER;
    e->form = Form::NUMBER;
    e->value.integer = v;
    p.data_pointer = e;
    return p;
}

// A rank-1 integer vector whose shape is one element holding the length. An empty list sets
// ISEMPTY and leaves data_pointer null.
point vector(std::initializer_list<int64_t> values) {
    point p{};
    p.rank = 1;
    p.depth = 1;
    p.flags = ISVECTOR | HASINTEGER | (values.size() == 0 ? ISEMPTY : 0);
    p.elements = static_cast<uint32_t>(values.size());
    element *shape = newelements(1);
    shape->element_type = ET::INTEGER;
    shape->value.integer = static_cast<int64_t>(values.size());
    p.shape_pointer = shape;
    // No data block is allocated for zero values, so an empty vector's elems is null.
    if (values.size()) {
        element *data = newelements(values.size());
        element *e = data;
        for (int64_t v : values) {
            e->element_type = ET::INTEGER;
            e->form = Form::NUMBER;
            (e++)->value.integer = v;
        }
        p.data_pointer = data;
    }
    return p;
}

// An operator record for the given opcode, named by a fresh copy of its wordtable name; extra is
// ORed into the flags.
point word(int op, uint32_t extra = 0) {
    point p{};
    p.rank = Rank::OPERATOR;
    p.flags = ISOPERATOR | extra;
    p.name = stringdup(wordtable[op].name);
    p.opcode = static_cast<uint16_t>(op);
    return p;
}

// A local reference: rank LOCALVARIABLE makes it a variable, and any other rank makes it an
// address. The frame index sits in its one element.
point local(int32_t rank, int64_t index) {
    point p{};
    p.rank = rank;
    p.flags = rank == Rank::LOCALVARIABLE ? ISVARIABLE | ISLOCAL : ISADDRESS | ISLOCAL;
    p.elements = 1;
    element *e = newelements(1);
    e->element_type = ET::INTEGER;
    e->value.integer = index;
    p.data_pointer = e;
    return p;
}

// A named variable whose modifier holds the scope word, such as Op::SLIL, which the machine reads
// when it looks up or enters the name.
point variable(const char *name, uint16_t scopeword) {
    point p{};
    p.rank = Rank::VARIABLE;
    p.flags = ISVARIABLE;
    p.name = stringdup(name);
    p.modifier = scopeword;
    return p;
}

// A FUNCTION record over a fresh body: header, the records, FUNCTIONEND, END.
point function(int arguments, int locals, std::vector<point> records, symtab *own = nullptr, bool call = true) {
    // The body holds n + 3 points; the header copy, the n records and FUNCTIONEND fill slots 0 to
    // n + 1.
    size_t n = records.size();
    auto *body = static_cast<point *>(newblock((n + 3) * sizeof(point)));
    point f{};
    f.rank = Rank::FUNCTION;
    // Without call the record lacks ISOPERATOR, which the address test relies on: it pushes the
    // function first, then calls it through a second holder.
    f.flags = ISFUNCTION | (call ? ISOPERATOR : 0);
    f.name = stringdup(":");
    f.arguments = static_cast<int16_t>(arguments);
    f.locals = static_cast<uint16_t>(locals);
    // The outer record counts n + 2 records in its body, while the header copy at body[0] counts n
    // + 1.
    f.elements = static_cast<uint32_t>(n + 2);
    f.data_pointer = body;
    body[0] = f;
    body[0].elements = static_cast<uint32_t>(n + 1);
    for (size_t i = 0; i < n; i++)
        body[i + 1] = records[i];
    body[n + 1] = word(Op::FUNCTIONEND);
    // The function's own scope, if there is one, is attached to the FUNCTIONEND record through
    // link.
    body[n + 1].link = own;
    return f;
}

// Expected echo of a top value: two newlines and a blank before the text.
std::string listing(const char *text) { return std::string("\n\n ") + text; }

class Machine : public ::testing::Test {
  protected:
    // Stack storage; slot 0 is never filled, so sp == area means an empty stack.
    point *area = nullptr;
    entry **table = nullptr;
    symtab *scope = nullptr;
    point *quadblock = nullptr;
    point *sp = nullptr;
    std::string out, err;

    // Each test gets a fresh stack, global table and scope, plus a quad block whose QUAD_IO is 1.
    void SetUp() override {
        area = static_cast<point *>(calloc(STACKSLOTS, sizeof(point)));
        // The global stacktop marks the last usable slot, which the full-stack test fills up to.
        stacktop = area + STACKSLOTS - 1;
        table = makehashtab();
        scope = makemeaning(table);
        quadblock = static_cast<point *>(calloc(QUADPOINTS, sizeof(point)));
        quadblock[QUAD_IO] = integer(1);
        sp = area;
        A_Problem = 0;
        endprocess = 0;
        // One processor, so no coprocessor jobs run unless a test raises the count.
        processors = 1;
    }

    void TearDown() override {
        // Releases whatever each test left above slot 0 before the stack is freed.
        for (; sp > area; --sp)
            dereferenceslot(sp);
        free(area);
        dereferencepoint(&quadblock[QUAD_IO]);
        free(quadblock);
        hashwipe(table);
        releasefield(scope);
        releasefield(table);
        A_Problem = 0;
        endprocess = 0;
    }

    // Copies a point into the next slot; no reference count is touched.
    void place(point p) { *++sp = p; }

    // Runs the records as a top-level input and drops them afterwards.
    void run(std::vector<point> records) {
        // A zero point ends the sequence.
        std::vector<point> program = records;
        program.push_back(point{});
        {
            Capture o(stdout), e(stderr);
            // The machine takes the records, the scope, the stack base and the current sp, and its
            // return value becomes the new top.
            sp = machine(program.data(), scope, area + 1, area + 1, sp, quadblock, 0, 0);
            out = o.text();
            err = e.text();
        }
        // Records are released after the run; values the machine pushed keep their own references.
        cleanup(program.data());
    }

    // Number of values on the stack.
    long depth() const { return sp - area; }
    // The integer value in the slot that lies below places under the top.
    int64_t top(int below = 0) const { return elems(sp - below)->value.integer; }
};

TEST_F(Machine, EmptySequenceEchoesTheTopOrADash) {
    // With an empty stack, an empty run echoes a dash; with a value on the stack, it echoes that
    // value.
    run({});
    EXPECT_EQ(out, "\n-\n");
    place(integer(5));
    run({});
    EXPECT_EQ(out, listing("5"));
    EXPECT_EQ(err, "");
}

TEST_F(Machine, ConstantsArePushedWithTheirReferences) {
    // Run without run() so that its data block can still be watched through the cleanup.
    point c = integer(7);
    element *data = elems(&c);
    std::vector<point> program{c, point{}};
    {
        Capture o(stdout);
        sp = machine(program.data(), scope, area + 1, area + 1, sp, quadblock, 0, 0);
    }
    EXPECT_EQ(refr(data), 2); // the record's and the slot's
    cleanup(program.data());
    // Cleanup drops only the record's reference; the pushed copy still holds the block.
    EXPECT_EQ(refr(data), 1);
    EXPECT_EQ(top(), 7);
}

TEST_F(Machine, ConditionalRecordsNeedACheck) {
    struct row {
        point record;
        const char *message;
    } rows[] = {
        {integer(1), "148 - no CHECK before IF_NO"},
        {integer(1), "147 - no CHECK before IF_YES"},
        {word(Op::IF_YES), "147 - no CHECK before IF_YES"},
        {word(Op::IF_NO), "148 - no CHECK before IF_NO"},
    };
    // A conditional constant counts as IF_NO unless YES is also set, as the expected messages
    // show.
    rows[0].record.flags |= CONDITIONAL;
    rows[1].record.flags |= CONDITIONAL | YES;
    rows[2].record.modifier = Op::ADD;
    // The IF words carry a modifier, a word or a function rank; either way the missing check is
    // reported first.
    rows[3].record.modifier = static_cast<uint16_t>(Rank::FUNCTION);
    for (auto &r : rows) {
        // The integer after the failing record must never be pushed, so the stack stays empty.
        run({r.record, integer(2)});
        EXPECT_NE(err.find(r.message), std::string::npos) << err;
        EXPECT_EQ(depth(), 0) << "nothing after the failing record runs";
        EXPECT_EQ(out, "");
    }
}

TEST_F(Machine, TypeClassChecks) {
    struct row {
        const char *what;
        std::vector<point> stack;
        int op;
        const char *message; // null: no report
        long depth;
        int64_t top;
    };
    // A bare operator point with nothing allocated, placed on the stack as an operand.
    point mark{};
    mark.rank = Rank::OPERATOR;
    mark.flags = ISOPERATOR;
    // Rows with a null message must pass the check and let integer(99) run. The others report and
    // stop with the stack at the given depth. An empty operand to ADD or SUBTRACT leaves the other
    // operand as the result.
    std::vector<row> rows = {
        {"one operand", {integer(1)}, Op::ADD, "800 - not enough arguments", 1, 1},
        {"an OPERATOR operand", {integer(1), mark}, Op::SUBTRACT, "200 - Scalar operations can not", 2, 0},
        {"empty right operand", {integer(5), vector({})}, Op::ADD, nullptr, 1, 5},
        {"empty left operand", {vector({}), integer(6)}, Op::SUBTRACT, nullptr, 1, 6},
        {"not provided", {integer(1), integer(2)}, Op::FIND, "993 - instruction ignored", 2, 2},
        {"not provided, empty stack", {}, Op::DECODE, "800 - not enough arguments", 0, 0},
        {"an opcode above IF_NO", {integer(3)}, Op::SGIG, "993 - instruction ignored", 1, 3},
        {"a monadic scalar word", {integer(3)}, Op::NEGATIVE, nullptr, 1, -3},
        {"passes and changes nothing", {integer(4)}, Op::TABLE, nullptr, 1, 4},
        {"restricted", {integer(4)}, Op::POSITION, "994 - implementation restriction.", 1, 4},
    };
    for (auto &r : rows) {
        for (point &p : r.stack)
            place(p);
        run({word(r.op), integer(99)});
        if (r.message) {
            EXPECT_NE(err.find(r.message), std::string::npos) << r.what << ": " << err;
            EXPECT_EQ(depth(), r.depth) << r.what;
        } else {
            EXPECT_EQ(err, "") << r.what;
            EXPECT_EQ(depth(), r.depth + 1) << r.what; // the next record ran
            // The pushed 99 is popped and released so the row's own top can be compared.
            --sp, dereferenceslot(sp + 1);
        }
        // The top is compared only when the row gives a depth and a nonzero top.
        if (r.depth && r.top) {
            EXPECT_EQ(top(), r.top) << r.what;
        }
        // Operator-rank slots are stepped over unreleased, since mark was built with nothing
        // allocated.
        for (; sp > area; --sp)
            if (sp->rank != Rank::OPERATOR)
                dereferenceslot(sp);
    }
}

// A shared job still out when a word other than the scalar words and
// INTERVAL runs is collected first: the word neither copies the job's target
// before the coprocessors' slices are merged into it nor moves it away from
// the slot they are merged into. Here the coprocessor's slice, already done,
// brings a real into the top value.
TEST_F(Machine, WordsThatMoveOrCopyAValueFindItsJobCollected) {
    // Semaphores for two processors, kept alive while the rows run.
    coprocessorsemaphores<2> semaphores;
    // The instruction recorded in the job; its name is released after the loop.
    point poster = word(Op::ADD);
    struct row {
        int op;
        int values;      // 1 .. values on the stack, the top the job's target
        int withreal[2]; // which of the two top slots must hold the slice's real after the word
    } rows[] = {
        {Op::DUPLICATE, 1, {1, 1}}, // both copies
        {Op::SWAP, 2, {0, 1}},      // the target, now below the top
        {Op::RIGHT, 2, {1, 0}},     // the target, moved down to the top
    };
    // Each row stacks the values 1 up to values and marks a scalar job as out on the top slot.
    // Coprocessor 1's slice is already done and carries HASREAL.
    for (const row &r : rows) {
        SCOPED_TRACE(wordtable[r.op].name);
        for (int v = 1; v <= r.values; v++)
            place(integer(v));
        to_coprocessors = job{};
        to_coprocessors.instr = &poster;
        to_coprocessors.kind = JOB_SCALAR;
        to_coprocessors.target = sp;
        from_coprocessor[1] = cpustate{};
        from_coprocessor[1].typeflags = HASREAL;
        processors = 2;
        jobout = true;
        // Posting the semaphore makes the slice look finished, so collecting it does not block.
        sem_post(&mainprocess[1]); // the slice is done, waiting to be collected
        run({word(r.op)});
        // The word must have collected the job before acting.
        EXPECT_FALSE(jobout);
        EXPECT_EQ(err, "");
        // Which of the top two slots carry HASREAL shows whether the target was copied or moved
        // after the merge.
        for (int i = 0; i < 2; i++)
            EXPECT_EQ((sp[-i].flags & HASREAL) != 0, r.withreal[i] == 1) << "slot " << i << " below the top";
        for (; sp > area; --sp)
            dereferenceslot(sp);
        // Back to one processor for the next row.
        processors = 1;
    }
    releasefield(poster.name);
}

TEST_F(Machine, PushOntoAFullStackIsRefused) {
    // Fills every slot up to stacktop with a scalar record that has no data, so the stack is full.
    for (point *p = area + 1; p <= stacktop; ++p) {
        p->flags = ISSCALAR;
        p->elements = 1;
    }
    sp = stacktop;
    run({integer(1)});
    EXPECT_NE(err.find("806 - stack full."), std::string::npos);
    // The refused push leaves both sp and the top slot untouched.
    EXPECT_EQ(sp, stacktop);
    EXPECT_EQ(elems(sp), nullptr);
}

TEST_F(Machine, FunctionSeesItsArgumentsAfterItsLocals) {
    // Two arguments and three locals: the arguments are locals 3 and 4.
    place(integer(10));
    place(integer(3));
    // Local 4 holds 3 and local 3 holds 10, so pushing them and subtracting gives 3 - 10 = -7,
    // with the arguments left below the result.
    run({function(2, 3, {local(Rank::LOCALVARIABLE, 4), local(Rank::LOCALVARIABLE, 3), word(Op::SUBTRACT)})});
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, listing("-7"));
    ASSERT_EQ(depth(), 3) << "the locals are gone, the working stack moved down";
    EXPECT_EQ(top(2), 10);
    EXPECT_EQ(top(1), 3);
    EXPECT_EQ(top(), -7);
}

TEST_F(Machine, FunctionConsumesItsArguments) {
    place(integer(1));
    place(integer(10));
    place(integer(3));
    // With no locals, the body's SUBTRACT takes both arguments, 10 - 3 = 7, leaving 1 below it;
    // integer(5) then runs in the caller.
    run({function(2, 0, {word(Op::SUBTRACT)}), integer(5)});
    ASSERT_EQ(depth(), 3);
    EXPECT_EQ(top(2), 1);
    EXPECT_EQ(top(1), 7);
    EXPECT_EQ(top(), 5);
}

TEST_F(Machine, LocalsOfAnyArgumentFunctionLieAboveTheTop) {
    place(integer(5));
    // An argument count of -1 takes nothing from the stack. The two locals vanish on return,
    // leaving 5 and 1.
    run({function(-1, 2, {integer(1)})});
    ASSERT_EQ(depth(), 2);
    EXPECT_EQ(top(1), 5);
    EXPECT_EQ(top(), 1);
}

TEST_F(Machine, UnsetLocalEndsOnlyTheCallee) {
    place(integer(4));
    // Local 0 is a local, not the argument, and was never set. The callee stops after pushing 8,
    // and the caller goes on to push 42.
    run({function(1, 2, {integer(8), local(Rank::LOCALVARIABLE, 0), integer(9)}), integer(42)});
    EXPECT_NE(err.find("23 - this name has no meaning yet."), std::string::npos);
    ASSERT_EQ(depth(), 3) << "locals dropped, the callee's stack moved down, the caller went on";
    EXPECT_EQ(top(2), 4);
    EXPECT_EQ(top(1), 8);
    EXPECT_EQ(top(), 42);
}

TEST_F(Machine, LocalIndexOutsideTheFrameIsRefused) {
    for (int32_t rank : {Rank::LOCALVARIABLE, Rank::LOCALADDRESS}) {
        place(integer(4));
        // One argument and one local give slots 0 and 1, so index 2 lies outside the frame for
        // both local kinds.
        run({function(1, 1, {local(rank, 2)}), integer(42)});
        EXPECT_NE(err.find("23 - this name has no meaning yet."), std::string::npos);
        ASSERT_EQ(depth(), 2);
        EXPECT_EQ(top(1), 4);
        EXPECT_EQ(top(), 42);
        for (; sp > area; --sp)
            dereferenceslot(sp);
    }
}

TEST_F(Machine, LocalAddressNamesTheSlotAndOwnsNothing) {
    place(integer(4));
    // The address of local 1, the argument, is returned.
    run({function(1, 1, {local(Rank::LOCALADDRESS, 1), word(Op::RETURN)})});
    ASSERT_EQ(depth(), 2);
    EXPECT_EQ(sp->rank, Rank::ADDRESS);
    // Exactly these two flags: the address holds no reference to the slot's value.
    EXPECT_EQ(sp->flags, ISLOCAL | ISADDRESS);
}

TEST_F(Machine, TooFewArgumentsLeaveThePoint) {
    place(integer(4));
    // Two arguments are wanted and only one is present, so the call is refused and 4 stays.
    run({function(2, 0, {word(Op::ADD)})});
    EXPECT_NE(err.find("800 - not enough arguments"), std::string::npos);
    ASSERT_EQ(depth(), 1);
    EXPECT_EQ(top(), 4);
}

TEST_F(Machine, CallEntersTheFunctionsTableForTheCalleeOnly) {
    // A table private to the function, reached through ownscope while the function runs.
    entry **own = makesmallhashtab();
    symtab *ownscope = pushnewtable(scope, own); // handed to the FUNCTIONEND record
    char *name = stringdup("v");
    entry *v = smallhashtab(own, name); // the entry takes a reference of its own
    releasefield(name);
    *v->value = integer(9);
    // The body's v finds 9 in the function's table; the caller's v afterwards finds nothing.
    run({function(0, 0, {variable("v", Op::SLIL)}, ownscope), variable("v", Op::SLIL)});
    ASSERT_EQ(depth(), 1);
    EXPECT_EQ(top(), 9);
    EXPECT_NE(err.find("23 - this name has no meaning yet."), std::string::npos)
        << "the caller no longer sees the function's names";
}

TEST_F(Machine, AddressOfANewNameEntersItWhereItsScopeWordSays) {
    struct row {
        uint16_t scopeword;
        bool global;       // entered into the global table, else into the function's
        bool globalchange; // the running function is marked
    } rows[] = {{Op::SAIL, false, false}, {Op::SAIG, true, true}};
    for (const row &r : rows) {
        entry **own = makesmallhashtab();
        symtab *ownscope = pushnewtable(scope, own); // handed to the FUNCTIONEND record
        point address = variable("w", r.scopeword);
        address.rank = Rank::ADDRESS;
        address.flags = ISADDRESS;
        // Built without ISOPERATOR, so the first record is pushed as a value and the copy after it
        // calls it.
        point f = function(0, 0, {address}, ownscope, false);
        auto *body = static_cast<point *>(f.data_pointer);
        point call = f; // a second holder, which calls
        call.flags |= ISOPERATOR;
        // The body now has two holders, which cleanup releases together.
        referencepoint(&call);
        std::vector<point> program{f, call, point{}};
        {
            Capture o(stdout), e(stderr);
            sp = machine(program.data(), scope, area + 1, area + 1, sp, quadblock, 0, 0);
        }
        // SAIL enters w into the function's own table. SAIG enters it into the global table and
        // marks the body's header with GLOBALCHANGE.
        EXPECT_EQ(checksmallhash(own, "w") != nullptr, !r.global);
        EXPECT_EQ(checkhash(table, "w") != nullptr, r.global);
        EXPECT_EQ((body->flags & GLOBALCHANGE) != 0, r.globalchange);
        // The pushed function and the address of w.
        ASSERT_EQ(depth(), 2);
        EXPECT_EQ(sp->rank, Rank::ADDRESS);
        for (; sp > area; --sp)
            dereferenceslot(sp);
        cleanup(program.data()); // the last holder of the body takes its scope and table with it
        // The global table is emptied so that the next row starts without w.
        hashwipe(table);
    }
}

TEST_F(Machine, ReturnAtTheTopLevelKeepsEveryValue) {
    // RETURN at the top level ends the run, so 3 is never pushed and the echo shows 2.
    run({integer(1), integer(2), word(Op::RETURN), integer(3)});
    EXPECT_EQ(out, listing("2"));
    EXPECT_EQ(depth(), 2);
}

TEST_F(Machine, JumpFromANestedActivationReleasesWhatItPushed) {
    place(integer(5));
    // Adding vectors of lengths 2 and 3 raises error 17 inside the function. The jump drops 6 and
    // both vectors, and the caller's 7 is never pushed.
    run({function(0, 0, {integer(6), vector({1, 2}), vector({1, 2, 3}), word(Op::ADD)}), integer(7)});
    EXPECT_NE(err.find("17 - "), std::string::npos) << err;
    EXPECT_EQ(out, "\nException processing:...");
    ASSERT_EQ(depth(), 1);
    EXPECT_EQ(top(), 5);
}

TEST_F(Machine, JumpAfterAProblemDiscardsTheTopValue) {
    place(integer(5));
    // A problem flagged before the run changes how the jump treats the top value.
    A_Problem = 1;
    run({vector({1, 2}), vector({1, 2, 3}), word(Op::ADD)});
    // Both messages are printed, and A_Problem is cleared.
    EXPECT_EQ(out, "\nException processing:...\n-- - Discarding the bad TOS value...\n");
    EXPECT_EQ(A_Problem, 0);
    // Three slots remain, the top an empty rank-1 vector with no data.
    ASSERT_EQ(depth(), 3);
    EXPECT_EQ(sp->rank, 1);
    EXPECT_EQ(sp->elements, 0u);
    EXPECT_EQ(sp->flags, ISVECTOR | ISEMPTY);
    EXPECT_EQ(elems(sp), nullptr);
}

TEST_F(Machine, EndProcessEndsTheRunSilently) {
    place(integer(5));
    // ENDPROCESS sets endprocess and stops without output, so 6 is never pushed.
    run({word(Op::ENDPROCESS), integer(6)});
    EXPECT_EQ(endprocess, 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(depth(), 1);
}

} // namespace

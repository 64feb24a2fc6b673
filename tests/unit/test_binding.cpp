// A name's binding, held once by an ADDRESS or once by every holder of a
// function's body: giving it up drops one reference per holder, and when no
// table holds the value any more (the name was forgotten) the last one takes
// the value's contents along. ASan proves that every block is freed once.
#include <gtest/gtest.h>

#include "machinewords.h"

namespace {

// A counted point holding a vector of three integers.
point *countedvector() {
    auto *q = static_cast<point *>(newblock(sizeof(point)));
    *q = point{};
    q->rank = 1;
    q->flags = ISVECTOR | HASINTEGER;
    q->depth = 1;
    q->elements = 3;
    q->last = 2;
    q->shape_pointer = newelements(1);
    q->shape_pointer[0].element_type = ET::INTEGER;
    q->shape_pointer[0].value.integer = 3;
    q->data_pointer = newelements(3);
    for (int i = 0; i < 3; i++) {
        elems(q)[i].element_type = ET::INTEGER;
        elems(q)[i].value.integer = i;
    }
    return q;
}

TEST(Binding, UnbindDropsOneReferencePerHolder) {
    for (int64_t holders : {1, 3}) {
        for (bool forgotten : {false, true}) {
            SCOPED_TRACE(testing::Message() << holders << " holders, forgotten " << forgotten);
            point *value = countedvector(); // the table's reference, or the first holder's
            for (int64_t i = forgotten ? 1 : 0; i < holders; i++)
                reference(value);
            void *contents = value->data_pointer;
            reference(contents); // watched: the value's own reference is the other
            void *field = value;
            unbind(field, holders);
            EXPECT_EQ(field, nullptr);
            if (forgotten) {
                EXPECT_EQ(refr(contents), 1); // the value went, and its contents' reference with it
            } else {
                EXPECT_EQ(refr(value), 1); // the table's own, and the value whole
                EXPECT_EQ(refr(contents), 2);
                void *table = value;
                releasebinding(table);
            }
            release(contents);
            EXPECT_EQ(contents, nullptr);
        }
    }
}

} // namespace

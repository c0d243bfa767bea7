// The one owning type of host handles: every handle is closed once, by its last owner.
#include "platform/handle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct CountedKind {
    using Value = int;
    static std::vector<int> closed;
    static bool refuse; // the close reports a failure
    static Value None() { return -1; }
    static bool Close(Value value) {
        closed.push_back(value);
        return !refuse;
    }
};
std::vector<int> CountedKind::closed;
bool CountedKind::refuse = false;

using Counted = host::Owned<CountedKind>;

TEST(OwnedHandle, EachHandleIsClosedOnceByItsLastOwner) {
    CountedKind::closed.clear();
    {
        Counted none;
        EXPECT_FALSE(none);
        Counted a{3};
        EXPECT_TRUE(a);
        Counted b = std::move(a); // moved: only b closes 3
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), 3);
        Counted c{5};
        c = std::move(b); // 5 is closed now, 3 moves on
        EXPECT_EQ(CountedKind::closed, std::vector<int>{5});
        c.reset(7); // 3 is closed
        Counted d{9};
        EXPECT_EQ(d.release(), 9); // given up, never closed here
        EXPECT_FALSE(d);
    }
    EXPECT_EQ(CountedKind::closed, (std::vector<int>{5, 3, 7}));
}

TEST(OwnedHandle, CloseReportsAFailedClose) {
    CountedKind::closed.clear();
    Counted none;
    EXPECT_TRUE(none.close()); // nothing held: nothing failed
    Counted a{4};
    CountedKind::refuse = true;
    EXPECT_FALSE(a.close());
    CountedKind::refuse = false;
    EXPECT_FALSE(a);
    EXPECT_EQ(CountedKind::closed, std::vector<int>{4}); // tried once, never again
}

} // namespace

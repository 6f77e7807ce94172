// Vertices cut from per-thread blocks: what a thread holds when it ends is
// handed back and used again by the threads that go on.
#include "caddoc/core/VertexNode.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

std::vector<CVertexNode*> Make(int count)
{
    std::vector<CVertexNode*> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(new (std::nothrow) CVertexNode(CPoint3D(i, 0, 0), 0.5));
    return nodes;
}

TEST(VertexNode, PlacesOfAnEndedThreadAreUsedByTheNextThread)
{
    std::set<void*> freed;
    std::thread([&] {
        for (CVertexNode* n : Make(100)) {
            ASSERT_NE(n, nullptr);
            freed.insert(n);
            delete n;
        }
    }).join();
    ASSERT_EQ(freed.size(), 100u);
    // A new thread starts without places of its own: it takes up those.
    std::vector<CVertexNode*> taken;
    std::thread([&] {
        taken = Make(100);
        for (CVertexNode* n : taken)
            delete n;
    }).join();
    for (CVertexNode* n : taken)
        EXPECT_EQ(freed.count(n), 1u) << n;
}

} // namespace

// Vertices cut from per-thread blocks: what a thread holds when it ends is
// handed back and used again by the threads that go on. Under the address
// sanitizer (and with the mechanism vertex-blocks off) vertices come from
// the heap, and these tests skip.
#include "caddoc/core/VertexNode.h"
#include "platform/threads/Mechanisms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <set>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBlocksBuilt = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kBlocksBuilt = false;
#else
constexpr bool kBlocksBuilt = true;
#endif
#else
constexpr bool kBlocksBuilt = true;
#endif
const bool kBlocks = kBlocksBuilt && mox::sys::MechanismOn(mox::sys::Mechanism::VertexBlocks);

std::vector<CVertexNode*> Make(int count)
{
    std::vector<CVertexNode*> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(new (std::nothrow) CVertexNode(CPoint3D(i, 0, 0), 0.5));
    return nodes;
}

TEST(VertexNode, PlacesOfAnEndedThreadAreUsedByTheNextThread)
{
    if (!kBlocks)
        GTEST_SKIP() << "vertices come from the heap under the address sanitizer";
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

// The unused rest of a thread's block given back: the vertices cut before
// keep their values, and the rest is cut from again.
TEST(VertexNode, AReleasedRestKeepsTheVerticesAndIsCutFromAgain)
{
    if (!kBlocks)
        GTEST_SKIP() << "vertices come from the heap under the address sanitizer";
    std::thread([] {
        // More than the process's small first block holds: the thread cuts from a huge page.
        std::vector<CVertexNode*> before = Make(5001);
        CVertexNode::ReleaseUnusedRest();
        std::vector<CVertexNode*> after = Make(5001);
        for (const std::vector<CVertexNode*>* nodes : {&before, &after})
            for (std::size_t i = 0; i < nodes->size(); ++i) {
                ASSERT_NE((*nodes)[i], nullptr);
                EXPECT_EQ((*nodes)[i]->Vertex().x, double(i));
                EXPECT_EQ((*nodes)[i]->Vertex().bulge, 0.5);
            }
        for (const std::vector<CVertexNode*>* nodes : {&before, &after})
            for (CVertexNode* n : *nodes)
                delete n;
    }).join();
}

// Chains handed back one after the other are joined whole: a thread that
// takes them up again gets every place of both, and hands on what it freed in
// turn.
TEST(VertexNode, ChainsHandedBackByThreadsAfterEachOtherAreJoinedWhole)
{
    if (!kBlocks)
        GTEST_SKIP() << "vertices come from the heap under the address sanitizer";
    // Both threads hold their vertices at the same time, so that neither takes
    // up the other's places; then each frees them and ends, one after the other.
    std::set<void*> freed;
    std::vector<CVertexNode*> first;
    std::vector<CVertexNode*> second;
    std::latch firstMade(1);
    std::latch secondMade(1);
    std::latch firstMayEnd(1);
    std::latch secondMayEnd(1);
    auto holder = [&](std::vector<CVertexNode*>& nodes, int count, std::latch& made, std::latch& mayEnd) {
        return std::thread([&nodes, count, &made, &mayEnd] {
            nodes = Make(count);
            made.count_down();
            mayEnd.wait();
            for (CVertexNode* n : nodes)
                delete n;
        });
    };
    std::thread a = holder(first, 100, firstMade, firstMayEnd);
    firstMade.wait();
    std::thread b = holder(second, 50, secondMade, secondMayEnd);
    secondMade.wait();
    for (const auto* nodes : {&first, &second})
        for (CVertexNode* n : *nodes) {
            EXPECT_NE(n, nullptr);
            freed.insert(n);
        }
    firstMayEnd.count_down();
    a.join();
    secondMayEnd.count_down();
    b.join();
    ASSERT_EQ(freed.size(), 150u);
    std::set<void*> again;
    std::vector<CVertexNode*> kept;
    std::thread([&] {
        std::vector<CVertexNode*> taken = Make(150);
        for (CVertexNode* n : taken)
            again.insert(n);
        // Ten go back to this thread's own chain, which it hands on when it ends.
        for (std::size_t i = 0; i < taken.size(); ++i)
            if (i % 15 == 0)
                delete taken[i];
            else
                kept.push_back(taken[i]);
    }).join();
    EXPECT_EQ(again, freed);
    std::vector<CVertexNode*> last;
    std::thread([&] { last = Make(10); }).join();
    for (CVertexNode* n : last) {
        EXPECT_EQ(freed.count(n), 1u) << n;
        EXPECT_EQ(std::count(kept.begin(), kept.end(), n), 0) << n;
        delete n;
    }
    for (CVertexNode* n : kept)
        delete n;
}

} // namespace

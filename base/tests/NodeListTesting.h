#pragma once
// Test support of the node lists: a list that owns its nodes, and the (key,
// id) pairs of a list read forwards, checked against the backward links and
// the count.

#include "base/NodeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace mox::testing {

struct OwningList : CNodeList {
    ~OwningList() override
    {
        first();
        deleteAll();
    }
};

template <class Node>
std::vector<std::pair<int, int>> listContents(const CNodeList& list)
{
    std::vector<std::pair<int, int>> out;
    for (CListNode* p = list.getHead(); p; p = p->getNext())
        out.emplace_back(static_cast<Node*>(p)->key, static_cast<Node*>(p)->id);
    std::vector<std::pair<int, int>> backward;
    for (CListNode* p = list.getTail(); p; p = p->getPrev())
        backward.emplace_back(static_cast<Node*>(p)->key, static_cast<Node*>(p)->id);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(out, backward);
    EXPECT_EQ(out.size(), list.getCount());
    return out;
}

} // namespace mox::testing

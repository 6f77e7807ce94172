/*
 * Supplies a node's default match and the step that detaches its follower, whose own link is
 * cleared.
 */
#include "base/SimpleNode.h"

std::int32_t CSimpleNode::match(CSimpleNode*, std::int32_t) { return 0; }

CSimpleNode* CSimpleNode::unlinkNext()
{
    CSimpleNode* following = next_;
    if (following == nullptr)
        return nullptr;
    next_ = following->next_;
    following->next_ = nullptr;
    return following;
}

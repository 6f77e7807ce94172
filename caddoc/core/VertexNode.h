#pragma once
// One vertex of a vertex contour: a list node carrying a bulge vertex (the
// point and the bulge of the segment that starts here).

#include "base/ListNode.h"
#include "cad/BulgeVertex.h"

class CVertexNode final : public CListNode, public CBulgeVertex {
public:
    CVertexNode(const CPoint3D& p, double bulge) : CBulgeVertex(p, bulge) {}
    const CBulgeVertex& Vertex() const { return *this; }
};

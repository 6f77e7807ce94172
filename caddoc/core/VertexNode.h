#pragma once
// One vertex of a vertex contour: a list node carrying a bulge vertex (the
// point and the bulge of the segment that starts here).

#include "base/ListNode.h"
#include "cad/BulgeVertex.h"

#include <cstddef>
#include <new>

class CVertexNode final : public CListNode, public CBulgeVertex {
public:
    CVertexNode(const CPoint3D& p, double bulge) : CBulgeVertex(p, bulge) {}
    const CBulgeVertex& Vertex() const { return *this; }

    // A large drawing's sampled curves make millions of vertices: they are cut
    // from blocks of one huge page each, without a heap header each, so that a
    // contour's vertices lie close together and a walk over them touches few
    // pages (the conversion walks every contour several times). The places of
    // deleted vertices are reused by new ones; the blocks are kept for the
    // life of the process. Each thread cuts from a block of its own and
    // reuses the places it freed, without a lock; what a thread holds when it
    // ends goes to the threads that go on. Null without memory.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* node) noexcept;
    // Gives the unused rest of the calling thread's block back to the system
    // (a huge page is present whole): after a drawing is read, its thread may
    // cut no more vertices for a long time. Cutting there again is as before.
    static void ReleaseUnusedRest() noexcept;
};

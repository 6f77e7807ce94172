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
    // from large blocks, without a heap header each (less memory to fault in
    // and no heap bookkeeping per vertex), and the places of deleted vertices
    // are reused by new ones. The blocks are kept for the life of the process.
    // Each thread cuts from a block of its own and reuses the places it
    // freed, without a lock. Null without memory.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* node) noexcept;
    // Hands the places the calling thread holds (freed ones and the rest of
    // its block) to the threads that go on; every thread that took places
    // does so by itself when it ends.
    static void HandBackPlaces() noexcept;
};
